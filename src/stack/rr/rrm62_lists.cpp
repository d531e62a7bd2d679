// The small lists RR keeps about location areas, PLMNs and bands: forbidden location areas
// for roaming, the per-PLMN band indicator ring (kept in parameter block 0x1801 across
// power cycles), the per-PLMN BA bit maps, the band of a carrier and the band
// configuration read at activation.
#include <cstring>
#include <initializer_list>

#include "rrm_cells.h"
#include "rrm_frame.h"
#include "rrm_lists.h"
#include "storage/param.h"

u8 a_rrm_ForbidenLaiList[RRM_FORBIDDEN_LAI][5];
T_rrm_PlmnBandIndList s_rrm_PlmnBandIndList;
T_plmn_ba_list s_rrm_plmn_ba_list[RRM_PLMN_BA_LISTS];
u8 v_rrm_BandCapability = RRM_CFG_EGSM | RRM_CFG_DCS | RRM_CFG_PCS | RRM_CFG_850;

namespace {
bool zero(const u8* bytes, u32 n) {
  for (u32 i = 0; i < n; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}
}  // namespace

// ---- forbidden location areas ----------------------------------------------------------------
u8 rr62_01LaiInForbidenList(const u8* lai) {
  for (const auto& entry : a_rrm_ForbidenLaiList) {
    if (zero(entry, 5)) return 0;
    if (std::memcmp(entry, lai, 5) == 0) return 1;
  }
  return 0;
}

void rr62_02AddForbLaiList(const u8* lai) {
  if (rr62_01LaiInForbidenList(lai) != 0) return;
  std::memmove(a_rrm_ForbidenLaiList[1], a_rrm_ForbidenLaiList[0], 5 * (RRM_FORBIDDEN_LAI - 1));
  std::memcpy(a_rrm_ForbidenLaiList[0], lai, 5);
}

void rr62_03ResetForbidenLaiListAndRestartTimer() {
  std::memset(a_rrm_ForbidenLaiList, 0, sizeof a_rrm_ForbidenLaiList);
  rrm51_09StartTimer(RRM_T_FORBIDDEN_LA_RESET);
}

// ---- bands -------------------------------------------------------------------------------------
u8 rrm64_06ArfcnInWhichBand(T_radio_freq_no arfcn) {
  const u8 cfg = v_rrm_ConfigFreqBand;
  if ((cfg & RRM_CFG_MULTI) == 0) {
    if ((cfg & RRM_CFG_DCS) != 0) return RRM_BAND_DCS;
    if ((cfg & RRM_CFG_PCS) != 0) return RRM_BAND_PCS;
    if ((cfg & RRM_CFG_850) != 0) return RRM_BAND_850;
    if ((cfg & RRM_CFG_PGSM) != 0) return RRM_BAND_PGSM;
    if ((cfg & RRM_CFG_EGSM) != 0) return RRM_BAND_EGSM;
    rrm_Defense(0x0C400602);
    return RRM_BAND_NONE;
  }
  const u16 ch = u16(arfcn & ~RRM_PCS_BIT);
  if ((cfg & RRM_CFG_PCS) != 0 && arfcn != RRM_ARFCN_END && (arfcn & RRM_PCS_BIT) != 0 && ch >= 512 && ch <= 810) {
    return RRM_BAND_PCS;
  }
  if ((cfg & RRM_CFG_850) != 0 && arfcn >= 128 && arfcn <= 251) return RRM_BAND_850;
  if ((cfg & RRM_CFG_EGSM) != 0 && (arfcn <= 124 || (arfcn >= 975 && arfcn <= 1023))) return RRM_BAND_EGSM;
  if ((cfg & RRM_CFG_DCS) != 0 && arfcn >= 512 && arfcn <= 885) return RRM_BAND_DCS;
  if ((cfg & RRM_CFG_PGSM) != 0 && arfcn >= 1 && arfcn <= 124) return RRM_BAND_PGSM;
  rrm_Defense(0x0C400601);
  rrm_Defense(0x0C000000u | arfcn);
  return RRM_BAND_NONE;
}

void rrm60_52InitSupportedFreqBand() {
  u8 cfg = 0;
  const u8 cap = v_rrm_BandCapability;
  if ((cap & RRM_CFG_EGSM) != 0) {
    cfg |= RRM_CFG_EGSM;
  } else if ((cap & RRM_CFG_PGSM) != 0) {
    cfg |= RRM_CFG_PGSM;
  }
  cfg |= u8(cap & (RRM_CFG_DCS | RRM_CFG_PCS | RRM_CFG_850));
  u8 bands = 0;
  for (u8 bit : {RRM_CFG_EGSM, RRM_CFG_PGSM, RRM_CFG_DCS, RRM_CFG_PCS, RRM_CFG_850}) bands += (cfg & bit) != 0;
  if (bands > 1) cfg |= RRM_CFG_MULTI;
  v_rrm_ConfigFreqBand = cfg;
  v_rrm_MaxNumberOfNeighbors = RRM_MAX_NEIGHBOURS;
  v_rrm_EmPowReqMinTim = 20;
  v_rrm_EmPowReqLowTim = 60;
  v_rrm_EmPowReqMedTim = 120;
  v_rrm_EmPowReqMaxTim = 180;
  rrm60_56InitPlmnBandIndList();
}

// ---- band indicators per PLMN ------------------------------------------------------------------
// Block 0x1801: 20 words (PLMN bytes 0, 1, 2 in bits 0-7, 8-15, 16-23), the 20 indicators
// at offset 80, the ring index at offset 100.
void rrm60_56InitPlmnBandIndList() {
  std::memset(&s_rrm_PlmnBandIndList, 0, sizeof s_rrm_PlmnBandIndList);
  const u8* block = hfd2_30ReadBlockNameInRamImage(RRM_BAND_IND_BLOCK);
  const t_hee_BlockName* entry = pmg_BlockEntry(RRM_BAND_IND_BLOCK);
  if (block == nullptr || entry == nullptr || entry->v_BlockLength < RRM_BAND_IND_BLOCK_SIZE) return;
  for (u8 i = 0; i < RRM_BAND_IND_PLMNS; ++i) {
    std::memcpy(s_rrm_PlmnBandIndList.plmn[i], block + 4 * i, 3);
    s_rrm_PlmnBandIndList.bandInd[i] = block[80 + i];
  }
  s_rrm_PlmnBandIndList.next = block[100] < RRM_BAND_IND_PLMNS ? block[100] : 0;
}

namespace {
void save_band_indicators() {
  u8 block[RRM_BAND_IND_BLOCK_SIZE] = {};
  for (u8 i = 0; i < RRM_BAND_IND_PLMNS; ++i) {
    std::memcpy(block + 4 * i, s_rrm_PlmnBandIndList.plmn[i], 3);
    block[80 + i] = s_rrm_PlmnBandIndList.bandInd[i];
  }
  block[100] = s_rrm_PlmnBandIndList.next;
  const t_hee_BlockName* entry = pmg_BlockEntry(RRM_BAND_IND_BLOCK);
  if (entry == nullptr || entry->v_BlockLength < RRM_BAND_IND_BLOCK_SIZE) return;
  hfd2_31SaveBlockNameInRamImage(RRM_BAND_IND_BLOCK, block);
}
}  // namespace

void rrm64_09UpdatePlmnBandIndList(const u8* plmn, u8 bandIndicator) {
  T_rrm_PlmnBandIndList& list = s_rrm_PlmnBandIndList;
  for (u8 i = 0; i < RRM_BAND_IND_PLMNS && !zero(list.plmn[i], 3); ++i) {
    if (std::memcmp(list.plmn[i], plmn, 3) == 0) {
      list.bandInd[i] = bandIndicator;
      return;
    }
  }
  if (p_rrm_CampedCellPtr != nullptr && std::memcmp(list.plmn[list.next], p_rrm_CampedCellPtr->lai, 3) == 0) {
    list.next = u8((list.next + 1) % RRM_BAND_IND_PLMNS);
  }
  std::memcpy(list.plmn[list.next], plmn, 3);
  list.bandInd[list.next] = bandIndicator;
  list.next = u8((list.next + 1) % RRM_BAND_IND_PLMNS);
  save_band_indicators();
}

u8 rrm64_10SearchPlmnInPlmnBandIndList(const u8* plmn, u8* bandIndicator) {
  *bandIndicator = (v_rrm_ConfigFreqBand & RRM_CFG_PCS) != 0 ? 1 : 0;
  const T_rrm_PlmnBandIndList& list = s_rrm_PlmnBandIndList;
  for (u8 i = 0; i < RRM_BAND_IND_PLMNS && !zero(list.plmn[i], 3); ++i) {
    if (std::memcmp(list.plmn[i], plmn, 3) == 0) {
      *bandIndicator = list.bandInd[i];
      return 1;
    }
  }
  return 0;
}

// ---- BA lists per PLMN ----------------------------------------------------------------------------
void rrm64_ClearPlmnBaLists() {
  std::memset(s_rrm_plmn_ba_list, 0, sizeof s_rrm_plmn_ba_list);
  for (T_plmn_ba_list& e : s_rrm_plmn_ba_list) e.plmn[0] = 0xFF;
}

u8 rrm64_98SearchPlmnInPlmnBaList(const u8* plmn) {
  u8 i = 0;
  for (; i < RRM_PLMN_BA_LISTS; ++i) {
    T_plmn_ba_list& e = s_rrm_plmn_ba_list[i];
    if (e.plmn[0] == 0xFF) break;
    if (std::memcmp(e.plmn, plmn, 3) == 0) return i;
  }
  if (i < RRM_PLMN_BA_LISTS - 1) {
    std::memset(&s_rrm_plmn_ba_list[i], 0, sizeof(T_plmn_ba_list));
    std::memcpy(s_rrm_plmn_ba_list[i].plmn, plmn, 3);
    return i;
  }
  // Nine in use: the oldest goes, the new PLMN takes entry 8 with an empty bit map.
  std::memmove(&s_rrm_plmn_ba_list[0], &s_rrm_plmn_ba_list[1], sizeof(T_plmn_ba_list) * (RRM_PLMN_BA_LISTS - 1));
  std::memset(&s_rrm_plmn_ba_list[8], 0, sizeof(T_plmn_ba_list));
  std::memcpy(s_rrm_plmn_ba_list[8].plmn, plmn, 3);
  s_rrm_plmn_ba_list[9].plmn[0] = 0xFF;
  return 8;
}

namespace {
// Byte and bit of a carrier in a PLMN BA bit map; false for a carrier in no band.
bool ba_bit(T_radio_freq_no arfcn, u8* byte, u8* bit) {
  const u8 band = rrm64_06ArfcnInWhichBand(arfcn);
  const u16 a = (v_rrm_ConfigFreqBand & RRM_CFG_PCS) != 0 ? u16(arfcn & ~RRM_PCS_BIT) : arfcn;
  switch (band) {
    case RRM_BAND_PGSM: *byte = u8((a - 1) / 8); *bit = u8(a % 8); return true;
    case RRM_BAND_EGSM:
      if (a < 975) {
        *byte = u8(a / 8);
        *bit = u8(a % 8);
      } else {
        *byte = u8(16 + (a - 975) / 8);
        *bit = u8((a + 1) % 8);
      }
      return true;
    case RRM_BAND_DCS:
    case RRM_BAND_PCS: *byte = u8(23 + (a - 512) / 8); *bit = u8(a % 8); return true;
    case RRM_BAND_850: *byte = u8(70 + (a - 128) / 8); *bit = u8(a % 8); return true;
    default: return false;
  }
}
}  // namespace

void rrm64_99StorePlmnBaList(T_radio_freq_no arfcn, u8 index) {
  u8 byte = 0, bit = 0;
  if (index >= RRM_PLMN_BA_LISTS || !ba_bit(arfcn, &byte, &bit) || byte >= sizeof s_rrm_plmn_ba_list[0].bit_map) {
    rrm_Defense(0x0C406303);
    return;
  }
  s_rrm_plmn_ba_list[index].bit_map[byte] = u8(s_rrm_plmn_ba_list[index].bit_map[byte] | (1u << bit));
}

u8 rrm64_97SearchArfcnInPlmnBaList(T_radio_freq_no arfcn, u8 index) {
  u8 byte = 0, bit = 0;
  if (index >= RRM_PLMN_BA_LISTS || !ba_bit(arfcn, &byte, &bit) || byte >= sizeof s_rrm_plmn_ba_list[0].bit_map) {
    return 0;
  }
  return (s_rrm_plmn_ba_list[index].bit_map[byte] >> bit) & 1;
}
