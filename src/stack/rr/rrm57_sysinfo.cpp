// System information reception and storage: the serving cell's last copy of each BCCH
// message, what changed in it, the parameters the rest of RR reads, the idle BA list, the
// SI2quater instances, the target store, the set kept for a return to the old cell and the
// PLMN list of a search.
//
// Users: the selection, idle, limited-service and reselection handlers. Load: one call per
// BCCH block layer 1 reports (a few per second while selecting or reading a target, a few
// per minute while camped).
//
// Every block is read within its 23 octets; rest octets only through the truncating
// readers, so a message cut short reads as padding (L) and never beyond its end.
#include <cstring>

#include "init/defense.h"
#include "layer1/l1a.h"
#include "mm/lint_csn.h"
#include "rrm_cells.h"
#include "rrm_frame.h"
#include "rrm_l1req.h"
#include "rrm_lists.h"
#include "rrm_sysinfo.h"

u8 a_rrm_CampedSysinfo[RRM_SI_ROWS][RRM_SI_BLOCK];
t_rrm_SIRcvFlags v_rrm_ReceivedSysinfoFlags;
u8 a_rrm_CampedSI2Quater[RRM_SI2Q_INSTANCES][RRM_SI2Q_OCTETS];
t_rrm_OldCellSysInfo s_rrm_OldSysinfo;
u8 a_rrm_TargetSysinfo[RRM_SI_ROWS][RRM_SI_BLOCK];
t_rrm_SIRcvFlags v_rrm_TargetSysinfoFlags;
u8 a_rrm_TargetSI2Quater[RRM_SI2Q_INSTANCES][RRM_SI2Q_OCTETS];
T_rrm_BaState s_rrm_IdleBaState;
T_rrm_Si2q3gList s_rrm_Si2q3gFdd;
T_radio_freq_no s_rrm_BaCells[34];
u8 v_rrm_BaLength, v_rrm_UnfilteredBaLength;
u16 v_rrm_CellIdentity;
u8 v_rrm_Attach, v_rrm_T3212Value, v_rrm_PowerControl, v_rrm_Dtx, v_rrm_RadioLinkTimeOut, v_rrm_Neci,
    v_rrm_PlmnsPermitted;
u8 v_rrm_LaParamChanged, v_rrm_PagingParamChanged, v_rrm_CcchConfChanged;
u8 v_rrm_CellReselectHysteresisField;
u16 v_rrm_AccessControlClass;
T_rrm_PlmnEntry s_rrm_PlmnList[RRM_PLMN_LIST];
u8 v_rrm_PlmnListCount;

namespace {

constexpr u8 kPd = 0x06;
u8 s_Si2qMarker[3];  // the marker of the SI2quater set being assembled, per store (1 serving, 2 target)

u8 type_of(const u8* block) { return block[2]; }

// SI2bis and SI2ter are looked for only where several bands are configured.
bool bis_supported() { return (v_rrm_ConfigFreqBand & RRM_CFG_MULTI) != 0; }
bool ter_supported() { return (v_rrm_ConfigFreqBand & RRM_CFG_MULTI) != 0; }

bool camped_normally_or_limited() { return v_rrm_CampedStatus == 1 || v_rrm_CampedStatus == 2; }

// The neighbour cell description's EXT-IND and BA-IND (octet 3 of SI2, SI2bis).
u8 ext_ind(const u8* block) { return u8((block[3] >> 5) & 1); }
u8 ba_ind(const u8* block) { return u8((block[3] >> 4) & 1); }

void take_cell_selection(const u8* sel, T_cell_info* cell) {
  if (cell != nullptr) {
    cell->ms_txpwr_max_cch = u8((cell->ms_txpwr_max_cch & 0xE0) | (sel[0] & 0x1F));
    cell->rxlev_access_min = u8(sel[1] & 0x3F);
  }
  v_rrm_Neci = u8((sel[1] >> 6) & 1);
}

}  // namespace

void rrm57_InitSysinfo() {
  std::memset(s_Si2qMarker, 0, sizeof s_Si2qMarker);
  std::memset(a_rrm_CampedSysinfo, 0, sizeof a_rrm_CampedSysinfo);
  std::memset(a_rrm_CampedSI2Quater, 0, sizeof a_rrm_CampedSI2Quater);
  std::memset(a_rrm_TargetSysinfo, 0, sizeof a_rrm_TargetSysinfo);
  std::memset(a_rrm_TargetSI2Quater, 0, sizeof a_rrm_TargetSI2Quater);
  std::memset(&s_rrm_OldSysinfo, 0, sizeof s_rrm_OldSysinfo);
  rrm57_64ResetSysinfoFlags(&v_rrm_ReceivedSysinfoFlags);
  rrm57_64ResetSysinfoFlags(&v_rrm_TargetSysinfoFlags);
  s_rrm_IdleBaState = T_rrm_BaState{};
  s_rrm_Si2q3gFdd = T_rrm_Si2q3gList{};
  for (T_radio_freq_no& a : s_rrm_BaCells) a = RRM_ARFCN_END;
  v_rrm_BaLength = v_rrm_UnfilteredBaLength = 0;
  v_rrm_CellIdentity = 0;
  v_rrm_Attach = v_rrm_T3212Value = v_rrm_PowerControl = v_rrm_Dtx = v_rrm_RadioLinkTimeOut = v_rrm_Neci = 0;
  v_rrm_PlmnsPermitted = 0xFF;
  v_rrm_LaParamChanged = v_rrm_PagingParamChanged = v_rrm_CcchConfChanged = 0;
  v_rrm_CellReselectHysteresisField = 0;
  v_rrm_AccessControlClass = 0;
  std::memset(s_rrm_PlmnList, 0, sizeof s_rrm_PlmnList);
  v_rrm_PlmnListCount = 0;
}

void rrm57_64ResetSysinfoFlags(t_rrm_SIRcvFlags* flags) {
  std::memset(flags, 0, sizeof *flags);
  flags->SI1Required = flags->SI2Required = flags->SI3Required = flags->SI4Required = 1;
}

void rrm57_67SetSiFlagsForIdle() {
  t_rrm_SIRcvFlags& f = v_rrm_ReceivedSysinfoFlags;
  f.SI1Required = f.SI2Required = f.SI3Required = f.SI4Required = 1;
  const T_cell_info* cell = p_rrm_CampedCellPtr;
  if (bis_supported() && a_rrm_CampedSysinfo[RRM_ROW_SI2][2] == RRM_SI2 && ext_ind(a_rrm_CampedSysinfo[RRM_ROW_SI2]))
    f.SI2BisRequired = 1;
  if (ter_supported() && cell != nullptr && cell->si2terind) f.SI2TerRequired = 1;
  if (cell != nullptr && cell->Si2QuaterInd && !f.v_AllSi2QInstReceived) f.SI2QuaterRequired = 1;
}

u8 rrm57_17SysinfoCompleted() {
  const t_rrm_SIRcvFlags& f = v_rrm_ReceivedSysinfoFlags;
  return f.SI1Received && f.SI2Received && f.SI3Received && f.SI4Received ? 1 : 0;
}

u8 rrm57_01CheckBcchData() {
  const auto holds = [](u8 row, u8 type) {
    return a_rrm_CampedSysinfo[row][1] == kPd && a_rrm_CampedSysinfo[row][2] == type;
  };
  const bool si1 = holds(RRM_ROW_SI1, RRM_SI1) || (a_rrm_CampedSysinfo[RRM_ROW_SI1][1] == 0 &&
                                                   a_rrm_CampedSysinfo[RRM_ROW_SI1][2] == 0);
  return si1 && holds(RRM_ROW_SI2, RRM_SI2) && holds(RRM_ROW_SI3, RRM_SI3) && holds(RRM_ROW_SI4, RRM_SI4) ? 1 : 0;
}

u8 rrm57_03IdleReqParamChanged(u8 withPaging) {
  return v_rrm_CcchConfChanged != 0 || (withPaging != 0 && v_rrm_PagingParamChanged != 0) ? 1 : 0;
}

const u8* rrm57_RachControl(const u8* block) {
  switch (type_of(block)) {
    case RRM_SI1: return block + 19;
    case RRM_SI2BIS: return block + 19;
    case RRM_SI2: return block + 20;
    case RRM_SI3: return block + 16;
    case RRM_SI4: return block + 10;
    default: return nullptr;
  }
}

void rrm57_TakeRachControl(const u8* block, T_cell_info* cell) {
  const u8* rach = rrm57_RachControl(block);
  if (rach == nullptr || cell == nullptr) return;
  cell->v_CellBarred = (rach[0] & 0x02) != 0 ? 1 : 0;
  cell->acc15_barred = (rach[1] & 0x80) != 0 ? 1 : 0;
  if (cell == p_rrm_CampedCellPtr) v_rrm_AccessControlClass = u16(rach[1] << 8 | rach[2]);
}

// ---- rest octets ------------------------------------------------------------------------------
u8 rrm57_32DecodeSiRestOctets(const u8* first, T_cell_info* cell, u8 type, u8 count) {
  if (cell == nullptr) return 0;
  const u32 bits = u32(count) * 8;
  u32 pos = 0;
  const auto lh = [&] { return lint03_08GetLHValueWithTruncation(first, &pos, bits); };
  const auto get = [&](u8 n) { return lint03_09Get1to32BitsWithTruncation(first, &pos, n, bits); };
  u8 present = 0;
  if (lh()) {
    cell->cell_bar_qualify = u8(get(1));
    cell->cell_reselect_offset = u8(get(6));
    cell->temporary_offset = u8(get(3));
    cell->penalty_time = u8(get(5));
    present = 1;
  }
  if (lh()) (void)get(2);  // power offset
  if (type == RRM_SI3) {
    const u8 ter = lh();
    if (ter_supported()) cell->si2terind = ter;
    cell->ecsc = lh();
    if (lh()) (void)get(3);  // scheduling: where
  }
  const u8 gprs = lh();
  switch (type) {
    case RRM_SI3: cell->Si3GprsIndicatorFlag = gprs; break;
    case RRM_SI4: cell->Si4GprsIndicatorFlag = gprs; break;
    case RRM_SI7: cell->Si7GprsIndicatorFlag = gprs; break;
    default: cell->Si8GprsIndicatorFlag = gprs; break;
  }
  if (gprs) {
    cell->ra_colour = u8(get(3));
    (void)get(1);  // SI13 position: read by the packet side
  }
  cell->Si13PositionKnownFlag = (cell->Si3GprsIndicatorFlag || cell->Si4GprsIndicatorFlag ||
                                 cell->Si7GprsIndicatorFlag || cell->Si8GprsIndicatorFlag) ? 1 : 0;
  if (type == RRM_SI3) {
    (void)lh();  // 3G early classmark sending restriction
    cell->Si2QuaterInd = lh();
    if (cell->Si2QuaterInd) cell->si2q_location = u8(get(1));
  }
  return present;
}

namespace {
// Rest octets decoded into the cell; no selection parameters clears the C2 parameters.
void decode_rest(const u8* first, T_cell_info* cell, u8 type, u8 count) {
  if (rrm57_32DecodeSiRestOctets(first, cell, type, count) == 0) {
    cell->cell_reselect_offset = 0;
    cell->temporary_offset = 0;
    cell->penalty_time = 0;
  }
}

// Octets of an SI4 after its optional CBCH elements; the count left in the block.
u8 si4_rest_start(const u8* block, u8* left) {
  u8 at = 13;
  if (at < RRM_SI_BLOCK && block[at] == 0x64) at = u8(at + 4);
  if (at + 1 < RRM_SI_BLOCK && block[at] == 0x72) at = u8(at + 2 + block[at + 1]);
  *left = at < RRM_SI_BLOCK ? u8(RRM_SI_BLOCK - at) : 0;
  return at;
}
}  // namespace

// ---- SI1 ----------------------------------------------------------------------------------------
u8 rrm57_11Sysinfo1Changed(const u8* block) {
  if (std::memcmp(a_rrm_CampedSysinfo[RRM_ROW_SI1], block, RRM_SI_BLOCK) == 0) return RRM_SI_SAME;
  std::memcpy(a_rrm_CampedSysinfo[RRM_ROW_SI1], block, RRM_SI_BLOCK);
  // SI1 rest octets: { L | H NCH position (5) } then the band indicator (L DCS, H PCS).
  u32 pos = 0;
  if (lint03_08GetLHValueWithTruncation(block + 22, &pos, 8)) pos += 5;
  v_lint_BandIndicator = lint03_08GetLHValueWithTruncation(block + 22, &pos, 8);
  rrm57_TakeRachControl(block, p_rrm_CampedCellPtr);
  return RRM_SI_CHANGED;
}

// ---- SI2 and the BA list -------------------------------------------------------------------
namespace {
bool ba_complete() {
  const T_rrm_BaState& s = s_rrm_IdleBaState;
  return s.v_StateSI && (s.v_StateSIBis != 0 || !bis_supported()) && (s.v_StateSITer != 0 || !ter_supported());
}

void remove_unsupported() {
  u8 kept = 0;
  u8 examined = 0;
  for (u8 i = 0; i < 33 && s_rrm_UnfilteredIdleBaCells[i] != RRM_ARFCN_END; ++i) {
    ++examined;
    T_radio_freq_no a = s_rrm_UnfilteredIdleBaCells[i];
    T_radio_freq_no index = a;
    if (rrm51_38ValidateArfcn(&index) == RRM_BAND_NONE) continue;
    s_rrm_BaCells[kept++] = a;
  }
  for (u8 i = kept; i < 34; ++i) s_rrm_BaCells[i] = RRM_ARFCN_END;
  v_rrm_UnfilteredBaLength = examined;
  v_rrm_BaLength = kept;
}

void build_ba() {
  const u8* si2 = a_rrm_CampedSysinfo[RRM_ROW_SI2];
  rrm57_22DecodeFreqList(si2 + 3, 16, s_rrm_UnfilteredIdleBaCells, 32, 0, v_rrm_FreqBandInCell, v_lint_BandIndicator);
  if (bis_supported() && s_rrm_IdleBaState.v_StateSIBis == 1) {
    const u8* bis = a_rrm_CampedSysinfo[RRM_ROW_SI2BIS];
    if (ext_ind(bis) || ext_ind(si2)) {
      rrm57_28DecodeAndAddFreqList(bis + 3, 16, s_rrm_UnfilteredIdleBaCells, 32, 0);
    } else {
      rrm_Defense(0x0C392104);
    }
  }
  if (ter_supported() && s_rrm_IdleBaState.v_StateSITer == 1) {
    rrm57_28DecodeAndAddFreqList(a_rrm_CampedSysinfo[RRM_ROW_SI2TER] + 3, 16, s_rrm_UnfilteredIdleBaCells, 32, 1);
  }
  s_rrm_IdleBaState.v_Validity = 1;
  remove_unsupported();
}

void update_bis_state() {
  const u8* si2 = a_rrm_CampedSysinfo[RRM_ROW_SI2];
  const u8* bis = a_rrm_CampedSysinfo[RRM_ROW_SI2BIS];
  if (!ext_ind(si2)) {
    s_rrm_IdleBaState.v_StateSIBis = 2;
  } else if (bis[2] == RRM_SI2BIS) {
    s_rrm_IdleBaState.v_StateSIBis = ba_ind(bis) == ba_ind(si2) ? 1 : 0;
  } else {
    s_rrm_IdleBaState.v_StateSIBis = 0;
  }
}
}  // namespace

u8 rrm57_33ProcessBaListInfo(u8 type) {
  if (type == RRM_SI2) {
    s_rrm_IdleBaState.v_StateSI = 1;
    s_rrm_IdleBaState.ba_ind = ba_ind(a_rrm_CampedSysinfo[RRM_ROW_SI2]);
  }
  update_bis_state();
  if (type == RRM_SI2TER || !ter_supported()) {
    s_rrm_IdleBaState.v_StateSITer = ter_supported() ? 1 : 2;
  } else if (p_rrm_CampedCellPtr != nullptr && !p_rrm_CampedCellPtr->si2terind) {
    s_rrm_IdleBaState.v_StateSITer = 2;
  }
  if (!ba_complete()) {
    s_rrm_IdleBaState.v_Validity = 0;
    return RRM_SI_CHANGED;
  }
  build_ba();
  return RRM_SI_PACKET_READ;  // the list was rebuilt
}

u8 rrm57_12Sysinfo2Changed(const u8* block) {
  const u8 type = type_of(block);
  if (type == RRM_SI2QUATER) return rrm57_56Sysinfo2QuaterChanged(block);
  u8 row = RRM_ROW_SI2;
  u8 length = RRM_SI_BLOCK;
  if (type == RRM_SI2BIS) {
    if (!bis_supported()) return RRM_SI_SAME;
    row = RRM_ROW_SI2BIS;
    length = 22;
    v_rrm_ReceivedSysinfoFlags.SI2BisReceived = 1;
  } else if (type == RRM_SI2TER) {
    if (!ter_supported()) return RRM_SI_SAME;
    row = RRM_ROW_SI2TER;
    length = 19;
    v_rrm_ReceivedSysinfoFlags.SI2TerReceived = 1;
  }
  const bool changed = std::memcmp(a_rrm_CampedSysinfo[row], block, length) != 0;
  if (!changed && s_rrm_IdleBaState.v_Validity) return RRM_SI_SAME;
  u8 oldExt = a_rrm_CampedSysinfo[RRM_ROW_SI2][2] == RRM_SI2 ? ext_ind(a_rrm_CampedSysinfo[RRM_ROW_SI2]) : 0xFF;
  std::memcpy(a_rrm_CampedSysinfo[row], block, length);
  u8 code = RRM_SI_CHANGED;
  if (type == RRM_SI2) {
    v_rrm_PlmnsPermitted = block[19];
    rrm57_TakeRachControl(block, p_rrm_CampedCellPtr);
    const u8 ext = ext_ind(block);
    if (oldExt != 0xFF && oldExt != ext && bis_supported()) {
      v_rrm_ReceivedSysinfoFlags.SI2BisReceived = 0;
      v_rrm_ReceivedSysinfoFlags.SI2BisRequired = ext;
      if (camped_normally_or_limited()) code = RRM_SI_REREAD;
    }
  }
  const u8 ba = rrm57_33ProcessBaListInfo(type);
  if (ba == RRM_SI_PACKET_READ && code == RRM_SI_REREAD) return RRM_SI_BA_EXT;
  return ba == RRM_SI_PACKET_READ ? u8(RRM_SI_PACKET_READ) : code;
}

// ---- SI3 ----------------------------------------------------------------------------------------
u8 rrm57_13Sysinfo3Changed(const u8* block, T_cell_info* cell) {
  v_rrm_LaParamChanged = v_rrm_PagingParamChanged = v_rrm_CcchConfChanged = 0;
  u8* row = a_rrm_CampedSysinfo[RRM_ROW_SI3];
  const bool first = row[2] != RRM_SI3;
  bool changed = false;
  for (u8 i = 1; i <= 18; ++i) {
    if (!first && row[i] == block[i]) continue;
    changed = true;
    if (i == 3 || i == 4) {
      v_rrm_CellIdentity = u16(block[3] << 8 | block[4]);
    } else if (i >= 5 && i <= 9) {
      if (cell != nullptr) std::memcpy(cell->lai, block + 5, 5);
      v_rrm_LaParamChanged = 1;
    } else if (i >= 10 && i <= 12) {
      const u8 was10 = row[10], was11 = row[11], was12 = row[12];
      if (i == 10) {
        if (first || ((was10 ^ block[10]) & 0x40)) v_rrm_LaParamChanged = 1;        // ATT
        if (first || ((was10 ^ block[10]) & 0x80)) v_rrm_LaParamChanged = 1;        // MSCR
        if (first || ((was10 ^ block[10]) & 0x07)) v_rrm_CcchConfChanged = 1;       // CCCH_CONF
        if (first || ((was10 ^ block[10]) & 0x38)) v_rrm_PagingParamChanged = 1;    // BS_AG_BLKS_RES
        v_rrm_Attach = u8((block[10] >> 6) & 1);
        v_rrm_CcchConf = u8(block[10] & 7);
        v_rrm_BsAgBlksRes = u8((block[10] >> 3) & 7);
      } else if (i == 11) {
        if (first || ((was11 ^ block[11]) & 0x07)) v_rrm_PagingParamChanged = 1;   // BS_PA_MFRMS
        v_rrm_BaPaMfrms = u8(block[11] & 7);
      } else {
        if (first || was12 != block[12]) v_rrm_LaParamChanged = 1;                  // T3212
        v_rrm_T3212Value = block[12];
      }
    } else if (i == 13) {
      v_rrm_PowerControl = u8((block[13] >> 6) & 1);
      v_rrm_Dtx = u8((block[13] >> 4) & 3);
      v_rrm_RadioLinkTimeOut = u8(block[13] & 0x0F);
      s_rrm_Flags.dtx_on_tch_f = v_rrm_Dtx <= 1 ? 1 : 0;
      s_rrm_Flags.dtx_on_tch_h = 0;
    } else if (i == 14 || i == 15) {
      take_cell_selection(block + 14, cell);
      v_rrm_CellReselectHysteresisField = u8(block[14] >> 5);
    }
  }
  if (first) {
    // The first copy: every field above is taken, whatever the comparison found.
    v_rrm_CellIdentity = u16(block[3] << 8 | block[4]);
    if (cell != nullptr) std::memcpy(cell->lai, block + 5, 5);
    take_cell_selection(block + 14, cell);
    v_rrm_CellReselectHysteresisField = u8(block[14] >> 5);
  }
  std::memcpy(row, block, 19);
  u8 code = changed ? RRM_SI_CHANGED : RRM_SI_SAME;
  if (first || std::memcmp(row + 19, block + 19, 4) != 0) {
    std::memcpy(row + 19, block + 19, 4);
    if (cell != nullptr) {
      const u8 ter = cell->si2terind, quater = cell->Si2QuaterInd;
      decode_rest(block + 19, cell, RRM_SI3, 4);
      t_rrm_SIRcvFlags& f = v_rrm_ReceivedSysinfoFlags;
      const bool terChanged = ter != cell->si2terind;
      const bool quaterChanged = quater != cell->Si2QuaterInd;
      if (terChanged) {
        if (cell->si2terind) {
          f.SI2TerRequired = 1;
        } else {
          f.SI2TerReceived = f.SI2TerRequired = 0;
          s_rrm_IdleBaState.v_StateSITer = 2;
          std::memset(a_rrm_CampedSysinfo[RRM_ROW_SI2TER], 0, RRM_SI_BLOCK);
        }
      }
      if (quaterChanged) {
        if (!cell->Si2QuaterInd) {
          f.SI2QuaterRequired = f.v_AllSi2QInstReceived = f.v_Si2QuaterValid = 0;
          f.v_SI2QuaterBitmap = 0;
          f.v_SI2QuaterNumRcv = f.v_SI2QuaterCount = 0;
        } else if (!f.v_AllSi2QInstReceived) {
          f.SI2QuaterRequired = 1;
        }
      }
      if (!first && (terChanged || quaterChanged) && camped_normally_or_limited()) return RRM_SI_REREAD;
    }
    if (code == RRM_SI_SAME) code = RRM_SI_CHANGED;
  }
  return code;
}

// ---- SI4 ----------------------------------------------------------------------------------------
u8 rrm57_14Sysinfo4Changed(const u8* block, T_cell_info* cell) {
  u8* row = a_rrm_CampedSysinfo[RRM_ROW_SI4];
  const bool first = row[2] != RRM_SI4;
  u8 code = RRM_SI_SAME;
  if (first || std::memcmp(row + 3, block + 3, 10) != 0) {
    const bool selChanged = first || std::memcmp(row + 8, block + 8, 2) != 0;
    std::memcpy(row, block, 13);
    if (cell != nullptr) std::memcpy(cell->lai, block + 3, 5);
    if (selChanged && v_rrm_CampedStatus != 5) take_cell_selection(block + 8, cell);
    code = RRM_SI_CHANGED;
  }
  u8 leftNew = 0, leftOld = 0;
  const u8 atNew = si4_rest_start(block, &leftNew);
  const u8 atOld = si4_rest_start(row, &leftOld);
  const u8 n = leftNew < 10 ? leftNew : 10;
  const bool restChanged = first || leftNew != leftOld || std::memcmp(block + atNew, row + atOld, n) != 0;
  std::memcpy(row + 13, block + 13, 10);
  if (restChanged && cell != nullptr && leftNew > 0) {
    decode_rest(block + atNew, cell, RRM_SI4, leftNew);
    if (code == RRM_SI_SAME) code = RRM_SI_CHANGED;
  }
  return code;
}

// ---- SI2quater ----------------------------------------------------------------------------------
namespace {
// The instance marker (bit 2 of the rest octets), the index (bits 3..6) and the count (7..10).
void si2q_header(const u8* block, u8* marker, u8* index, u8* count) {
  const u8* rest = block + 3;
  u32 pos = 2;
  const u32 bits = RRM_SI2Q_OCTETS * 8;
  *marker = u8(lint03_09Get1to32BitsWithTruncation(rest, &pos, 1, bits));
  *index = u8(lint03_09Get1to32BitsWithTruncation(rest, &pos, 4, bits));
  *count = u8(lint03_09Get1to32BitsWithTruncation(rest, &pos, 4, bits));
}
}  // namespace

void rrm57_57HandleSI2QuaterInstReception(const u8* block, u8 store) {
  if (store != 1 && store != 2) {
    din3_0GeneralDefense(DIN_FATAL, 0x0C393900, 0, 0);
    return;
  }
  t_rrm_SIRcvFlags& f = store == 1 ? v_rrm_ReceivedSysinfoFlags : v_rrm_TargetSysinfoFlags;
  u8(*instances)[RRM_SI2Q_OCTETS] = store == 1 ? a_rrm_CampedSI2Quater : a_rrm_TargetSI2Quater;
  u8 marker = 0, index = 0, count = 0;
  si2q_header(block, &marker, &index, &count);
  if (f.v_SI2QuaterNumRcv == 0 || count != f.v_SI2QuaterCount || marker != s_Si2qMarker[store]) {
    f.v_SI2QuaterBitmap = 0;
    f.v_SI2QuaterNumRcv = 0;
    f.v_SI2QuaterCount = count;
    s_Si2qMarker[store] = marker;
  }
  // Only RRM_SI2Q_INSTANCES instances have room: a set announcing more is never complete.
  if (index <= count && index < RRM_SI2Q_INSTANCES && (f.v_SI2QuaterBitmap & (1u << index)) == 0) {
    std::memcpy(instances[index], block + 3, RRM_SI2Q_OCTETS);
    f.v_SI2QuaterBitmap = u16(f.v_SI2QuaterBitmap | (1u << index));
    f.v_SI2QuaterNumRcv = u8(f.v_SI2QuaterNumRcv + 1);
  }
  f.v_AllSi2QInstReceived = (count < RRM_SI2Q_INSTANCES && f.v_SI2QuaterNumRcv == count + 1) ? 1 : 0;
  if (f.v_AllSi2QInstReceived && v_rrm_CampedStatus == 4) f.SI2QuaterRequired = 0;
}

namespace {
// Bits of the FDD_CELL_INFORMATION field for 0 .. 16 cells.
constexpr u8 kFddCellBits[17] = {0, 10, 19, 28, 36, 44, 52, 60, 67, 74, 81, 88, 95, 102, 109, 116, 122};

// The UTRAN FDD neighbours of one instance (its rest octets) added to the list; false when
// the instance cannot be read here: one of the descriptions that precede the 3G neighbour
// cell description is present (their decoding is not built), or a repeated entry has a
// form this reader does not take.
bool read_instance_3g(const u8* rest, T_rrm_Si2q3gList* list) {
  const u32 bits = RRM_SI2Q_OCTETS * 8;
  u32 pos = 11;  // BA_IND, 3G_BA_IND, MP_CHANGE_MARK, the index and the count
  const auto get = [&](u8 n) { return lint03_09Get1to32BitsWithTruncation(rest, &pos, n, bits); };
  // Measurement parameters, GPRS real time difference, GPRS BSIC, GPRS report priority,
  // GPRS measurement parameters, NC measurement parameters, the extension.
  for (int i = 0; i < 7; ++i) {
    if (get(1) != 0) return false;
  }
  if (get(1) == 0) return true;  // no 3G neighbour cell description
  if (get(1) != 0) (void)get(7);  // Index_Start_3G
  if (get(1) != 0) (void)get(7);  // Absolute_Index_Start_EMR
  if (get(1) == 0) return true;  // no UTRAN FDD description
  if (get(1) != 0) (void)get(3);  // Bandwidth_FDD
  while (pos < bits && get(1) != 0) {
    if (get(1) != 0) return false;
    const u16 uarfcn = u16(get(14));
    (void)get(1);  // FDD_Indic0
    const u8 cells = u8(get(5));
    u32 skip = cells <= 16 ? kFddCellBits[cells] : 0;
    while (skip > 0) {
      const u8 n = skip > 32 ? 32 : u8(skip);
      (void)get(n);
      skip -= n;
    }
    if (pos > bits) return false;  // the entry runs past the instance
    if (list->n < RRM_3G_FREQUENCIES) {
      list->entries[list->n].uarfcn = uarfcn;
      list->entries[list->n].cells = cells;
      ++list->n;
    }
  }
  return true;
}
}  // namespace

u8 rrm57_55StoreSysinfo2Quater() {
  t_rrm_SIRcvFlags& f = v_rrm_ReceivedSysinfoFlags;
  T_rrm_Si2q3gList list{};
  for (u8 i = 0; i <= f.v_SI2QuaterCount && i < RRM_SI2Q_INSTANCES; ++i) {
    if (read_instance_3g(a_rrm_CampedSI2Quater[i], &list)) continue;
    if (p_rrm_CampedCellPtr != nullptr) p_rrm_CampedCellPtr->Si2QuaterInd = 0;
    f.v_SI2QuaterBitmap = 0;
    f.v_SI2QuaterNumRcv = f.v_SI2QuaterCount = 0;
    f.v_AllSi2QInstReceived = f.v_Si2QuaterValid = 0;
    s_rrm_Si2q3gFdd = T_rrm_Si2q3gList{};
    return 0;
  }
  s_rrm_Si2q3gFdd = list;
  f.v_Si2QuaterValid = 1;
  return 1;
}

u8 rrm57_56Sysinfo2QuaterChanged(const u8* block) {
  t_rrm_SIRcvFlags& f = v_rrm_ReceivedSysinfoFlags;
  u8 marker = 0, index = 0, count = 0;
  si2q_header(block, &marker, &index, &count);
  u8 code = RRM_SI_CHANGED;
  if (f.v_AllSi2QInstReceived) {
    if (marker == s_Si2qMarker[1] && count == f.v_SI2QuaterCount) return RRM_SI_SAME;
    std::memset(a_rrm_CampedSI2Quater, 0, sizeof a_rrm_CampedSI2Quater);
    f.v_SI2QuaterBitmap = 0;
    f.v_SI2QuaterNumRcv = 0;
    f.v_AllSi2QInstReceived = f.v_Si2QuaterValid = 0;
    f.SI2QuaterRequired = 1;
    code = RRM_SI_REREAD;
  }
  rrm57_57HandleSI2QuaterInstReception(block, 1);
  if (f.v_AllSi2QInstReceived) {
    f.SI2QuaterRequired = 0;
    (void)rrm57_55StoreSysinfo2Quater();
  }
  return code;
}

// ---- storing a block ------------------------------------------------------------------------
u8 rrm57_09StoreSysinfo(u8 serving, u8 chanType, u8 scn, const u8* block, T_radio_freq_no arfcn) {
  T_cell_info* cell = rrm60_FindCell(arfcn);
  if (cell == nullptr) return RRM_SI_SAME;
  cell->counters = u8(cell->counters & 0x0F);
  cell->sync_errs = u8((cell->sync_errs & 0xC0) | (cell->rx_level & 0x3F));
  const u8 type = type_of(block);
  t_rrm_SIRcvFlags& f = v_rrm_ReceivedSysinfoFlags;
  u8 code = RRM_SI_SAME;
  if (serving == 1) {
    p_rrm_CampedCellPtr = cell;
    if (p_rrm_SearchedCellPtr == nullptr) p_rrm_SearchedCellPtr = cell;
    switch (type) {
      case RRM_SI2BIS:
      case RRM_SI2TER:
      case RRM_SI2QUATER:
        code = rrm57_12Sysinfo2Changed(block);
        break;
      case RRM_SI1:
        f.SI1Received = 1;
        code = rrm57_11Sysinfo1Changed(block);
        break;
      case RRM_SI2:
        f.SI2Received = 1;
        if (bis_supported()) f.SI2BisRequired = ext_ind(block);
        code = rrm57_12Sysinfo2Changed(block);
        break;
      case RRM_SI3:
        f.SI3Received = 1;
        code = rrm57_13Sysinfo3Changed(block, cell);
        break;
      case RRM_SI4:
        f.SI4Received = 1;
        code = rrm57_14Sysinfo4Changed(block, cell);
        break;
      default:
        break;
    }
    // The block at TC 0 is SI1 where the cell sends one: another type there means no SI1.
    if (chanType == L1_CHAN_BCCH_NORM && scn == 0 && type != RRM_SI1 && !f.SI1Received) {
      std::memset(a_rrm_CampedSysinfo[RRM_ROW_SI1], 0, RRM_SI_BLOCK);
      v_lint_BandIndicator = 0;
      f.SI1Received = 1;
    }
  } else {
    if (type == RRM_SI3) {
      std::memcpy(cell->lai, block + 5, 5);
      take_cell_selection(block + 14, cell);
      decode_rest(block + 19, cell, RRM_SI3, 4);
    } else if (type == RRM_SI4) {
      std::memcpy(cell->lai, block + 3, 5);
      take_cell_selection(block + 8, cell);
      u8 left = 0;
      const u8 at = si4_rest_start(block, &left);
      if (left > 0) decode_rest(block + at, cell, RRM_SI4, left);
    }
  }
  if (type == RRM_SI7 || type == RRM_SI8) {
    if (type == RRM_SI7) f.SI7Received = 1; else f.SI8Received = 1;
    decode_rest(block + 3, cell, type, 20);
  }
  if (type == RRM_SI3 || type == RRM_SI4) {
    if (v_rrm_CampedStatus == 0 || v_rrm_CampedStatus == 2) {
      if (!rrm51_37IsAlreadySearched(arfcn)) rrm51_36SetPowerLevListSearchStatus(arfcn, 1);
    }
    rrm58_07CalculateC1(cell);
  }
  if (type == RRM_SI1 || type == RRM_SI2 || type == RRM_SI3 || type == RRM_SI4 ||
      (type == RRM_SI2BIS && bis_supported())) {
    rrm57_TakeRachControl(block, cell);
    if (serving != 1 && cell->v_CellBarred) rrm_Defense(0x0C390900);
  }
  return code;
}

// ---- PLMN list of a search --------------------------------------------------------------------
u8 rrm57_06PlmnFound(const u8* block, T_cell_info* cell) {
  if (cell == nullptr) {
    rrm_Defense(0x0C390600);
    return 0;
  }
  const u8* lai = type_of(block) == RRM_SI3 ? block + 5 : block + 3;
  if (lai[0] == 0 && lai[1] == 0 && lai[2] == 0) return 0;
  const u8* rach = rrm57_RachControl(block);
  const bool barred = rach != nullptr && (rach[0] & 0x02) != 0;
  const bool valid = !barred && !cell->v_C1BelowThreshold && rr62_01LaiInForbidenList(lai) == 0;
  for (u8 i = 0; i < v_rrm_PlmnListCount; ++i) {
    T_rrm_PlmnEntry& e = s_rrm_PlmnList[i];
    if (std::memcmp(e.plmn, lai, 3) != 0) continue;
    if (valid && (e.info == 0 || cell->rx_level > e.Rxlevel)) {
      e.Rxlevel = cell->rx_level;
      e.arfcn = cell->bcch_arfcn;
      e.lac = u16(lai[3] << 8 | lai[4]);
    }
    if (valid) e.info = 1;
    return 0;
  }
  if (barred || cell->v_C1BelowThreshold || v_rrm_PlmnListCount >= RRM_PLMN_LIST) return 0;
  T_rrm_PlmnEntry& e = s_rrm_PlmnList[v_rrm_PlmnListCount++];
  std::memcpy(e.plmn, lai, 3);
  e.Rxlevel = cell->rx_level;
  e.arfcn = cell->bcch_arfcn;
  e.info = valid ? 1 : 0;
  e.lac = u16(lai[3] << 8 | lai[4]);
  return 1;
}

// ---- the old cell ---------------------------------------------------------------------------
void rrm57_SaveOldSysinfo() {
  std::memcpy(s_rrm_OldSysinfo.a_OldSysinfo, a_rrm_CampedSysinfo, sizeof a_rrm_CampedSysinfo);
  s_rrm_OldSysinfo.s_SiFlags = v_rrm_ReceivedSysinfoFlags;
}

void rrm57_62RestoreOldSI() {
  u8 rows[RRM_SI_ROWS][RRM_SI_BLOCK];
  std::memcpy(rows, s_rrm_OldSysinfo.a_OldSysinfo, sizeof rows);
  const T_radio_freq_no arfcn = v_rrm_LastCampedArfcn;  // the cell left
  T_cell_info* cell = rrm60_FindCell(arfcn);
  if (cell == nullptr) {
    din3_0GeneralDefense(DIN_FATAL, 0x0C393E00, 0, 0);
    return;
  }
  p_rrm_CampedCellPtr = cell;
  // The rows are taken again as first copies: every parameter comes from them.
  std::memset(a_rrm_CampedSysinfo, 0, sizeof a_rrm_CampedSysinfo);
  s_rrm_IdleBaState = T_rrm_BaState{};
  if (rows[RRM_ROW_SI1][2] == RRM_SI1) {
    (void)rrm57_11Sysinfo1Changed(rows[RRM_ROW_SI1]);
  } else {
    v_lint_BandIndicator = 0;
  }
  std::memcpy(a_rrm_CampedSysinfo[RRM_ROW_SI2BIS], rows[RRM_ROW_SI2BIS], RRM_SI_BLOCK);
  std::memcpy(a_rrm_CampedSysinfo[RRM_ROW_SI2TER], rows[RRM_ROW_SI2TER], RRM_SI_BLOCK);
  std::memcpy(a_rrm_CampedSysinfo[RRM_ROW_SI13], rows[RRM_ROW_SI13], RRM_SI_BLOCK);
  if (rows[RRM_ROW_SI3][2] == RRM_SI3) (void)rrm57_13Sysinfo3Changed(rows[RRM_ROW_SI3], cell);
  if (rows[RRM_ROW_SI4][2] == RRM_SI4) (void)rrm57_14Sysinfo4Changed(rows[RRM_ROW_SI4], cell);
  if (rows[RRM_ROW_SI2][2] == RRM_SI2) (void)rrm57_12Sysinfo2Changed(rows[RRM_ROW_SI2]);
  v_rrm_ReceivedSysinfoFlags = s_rrm_OldSysinfo.s_SiFlags;
}
