// The power-level list (one byte per carrier: a search status in bits 7-6, a level or a
// re-attempt delay in bits 5-0) and the order in which cell selection and PLMN searches
// take carriers from it: strongest first, band by band, with per-band limits, and the US
// order that walks the PCS 1900 sub-bands from the last serving cell's.
#include <cstring>
#include <initializer_list>
#include <span>

#include "rrm_cells.h"

T_PowerLevelList a_rrm_PowerLevelList;
u16 v_rrm_searched_cells_850, v_rrm_searched_cells_900, v_rrm_searched_cells_1800, v_rrm_searched_cells_1900;
u8 s_rrm_SelectedPlmn[3];
u8 v_rrm_InSelection;
T_radio_freq_no v_lint_LastServingCell;

namespace {

constexpr u8 STATUS_NOT_SEARCHED = 0;
constexpr u8 STATUS_NON_GSM = 1;
constexpr u8 STATUS_SEARCHED = 2;
constexpr u8 STATUS_KNOWN_PLMN = 3;

inline u8 status(u8 b) { return u8(b >> 6); }
inline u8 value(u8 b) { return u8(b & 0x3F); }
inline u8 make(u8 st, u8 v) { return u8((st << 6) | (v & 0x3F)); }

bool no_plmn_requested() { return s_rrm_SelectedPlmn[0] == 0 && s_rrm_SelectedPlmn[1] == 0 && s_rrm_SelectedPlmn[2] == 0; }

// The bands in the order ties go: 900, 1800, 1900, 850.
struct Band {
  u8 code;
  u8 config;     // configuration bits that enable it
  u16 limit;
  u16* counter;
  std::span<u8> levels;
};
Band bands[4];
void set_up_bands() {
  bands[0] = {RRM_BAND_EGSM, RRM_CFG_EGSM | RRM_CFG_PGSM, 40, &v_rrm_searched_cells_900, a_rrm_PowerLevelList.rxlev_GSM900};
  bands[1] = {RRM_BAND_DCS, RRM_CFG_DCS, 40, &v_rrm_searched_cells_1800, a_rrm_PowerLevelList.rxlev_GSM1800};
  bands[2] = {RRM_BAND_PCS, RRM_CFG_PCS, 40, &v_rrm_searched_cells_1900, a_rrm_PowerLevelList.rxlev_GSM1900};
  bands[3] = {RRM_BAND_850, RRM_CFG_850, 30, &v_rrm_searched_cells_850, a_rrm_PowerLevelList.rxlev_GSM850};
}
constexpr u8 B900 = 0, B1800 = 1, B1900 = 2, B850 = 3;

T_radio_freq_no arfcn_of(u8 band, u16 index) {
  switch (band) {
    case B900: return index <= 124 ? index : u16(index + 850);
    case B1800: return u16(512 + index);
    case B1900: return u16((512 + index) | RRM_PCS_BIT);
    default: return u16(128 + index);
  }
}

u8* entry(T_radio_freq_no arfcn) {
  T_radio_freq_no index = arfcn;
  switch (rrm51_38ValidateArfcn(&index)) {
    case RRM_BAND_EGSM: return &a_rrm_PowerLevelList.rxlev_GSM900[index];
    case RRM_BAND_DCS: return &a_rrm_PowerLevelList.rxlev_GSM1800[index];
    case RRM_BAND_PCS: return &a_rrm_PowerLevelList.rxlev_GSM1900[index];
    case RRM_BAND_850: return &a_rrm_PowerLevelList.rxlev_GSM850[index];
    default: return nullptr;
  }
}

// The strongest not-searched entry of levels[first..last] at or above minLevel (never 0);
// the lowest index wins among equals. -1 when none.
int strongest(std::span<u8> levels, u16 first, u16 last, u8 minLevel) {
  int best = -1;
  for (u16 i = first; i <= last && i < levels.size(); ++i) {
    const u8 b = levels[i];
    if (status(b) != STATUS_NOT_SEARCHED || value(b) == 0 || value(b) < minLevel) continue;
    if (best < 0 || value(b) > value(levels[best])) best = i;
  }
  return best;
}

bool band_open(u8 band, u8 mode) {
  const Band& b = bands[band];
  return (v_rrm_ConfigFreqBand & b.config) != 0 && (mode == 1 || *b.counter < b.limit);
}

T_radio_freq_no take(u8 band, int index, u8* outLevel, u8 noMark) {
  u8& b = bands[band].levels[index];
  *outLevel = value(b);
  if (noMark == 0) {
    b = make(STATUS_SEARCHED, value(b));
    ++*bands[band].counter;
  }
  return arfcn_of(band, u16(index));
}

// First and last index of each PCS sub-band in rxlev_GSM1900, by sub-band number 1..6.
constexpr u16 kSubBand[7][2] = {{0, 0}, {0, 73}, {99, 173}, {224, 298}, {74, 98}, {174, 198}, {199, 223}};

}  // namespace

u8 rrm64_15ArfcnInWhichPCSSubBand(T_radio_freq_no arfcn) {
  if (arfcn == RRM_ARFCN_END || (arfcn & RRM_PCS_BIT) == 0) return 0xFF;
  const u16 ch = u16(arfcn & ~RRM_PCS_BIT);
  if (ch < 512 || ch > 810) return 0xFF;
  for (u8 s = 1; s <= 6; ++s) {
    if (ch - 512 >= kSubBand[s][0] && ch - 512 <= kSubBand[s][1]) return s;
  }
  return 0xFF;
}

u8 rrm51_38ValidateArfcn(T_radio_freq_no* arfcn) {
  const T_radio_freq_no a = *arfcn;
  if (a == RRM_ARFCN_END) {
    rrm_Defense(0x0C332603);
    return 0;
  }
  if ((a & RRM_PCS_BIT) != 0) {
    if ((v_rrm_ConfigFreqBand & RRM_CFG_PCS) == 0) return 0;
    const u16 ch = u16(a & ~RRM_PCS_BIT);
    if (ch >= 512 && ch - 512 < 299) {
      *arfcn = u16(ch - 512);
      return RRM_BAND_PCS;
    }
    rrm_Defense(0x0C332601);
    return 0;
  }
  if (a <= 124 || (a >= 975 && a <= 1023)) {
    if ((v_rrm_ConfigFreqBand & (RRM_CFG_EGSM | RRM_CFG_PGSM)) == 0) return 0;
    *arfcn = a <= 124 ? a : u16(a - 850);
    return RRM_BAND_EGSM;
  }
  if (a >= 512 && a <= 885) {
    if ((v_rrm_ConfigFreqBand & RRM_CFG_DCS) == 0) return 0;
    *arfcn = u16(a - 512);
    return RRM_BAND_DCS;
  }
  if (a >= 128 && a <= 251) {
    if ((v_rrm_ConfigFreqBand & RRM_CFG_850) == 0) return 0;
    *arfcn = u16(a - 128);
    return RRM_BAND_850;
  }
  rrm_Defense(0x0C332602);
  return 0;
}

void rrm51_34PutRxlevInLevelList(T_radio_freq_no arfcn, u8 level, u8 mode) {
  u8* b = entry(arfcn);
  if (b == nullptr) return;
  const bool weak = level == 0xFF || level < 2;
  if (status(*b) != STATUS_NON_GSM) {
    *b = make(status(*b), level);
    if (weak) {
      *b = make(STATUS_SEARCHED, level == 0xFF ? 0x3F : level);
    } else if (mode == 2 && status(*b) != STATUS_KNOWN_PLMN && rrm60_FindCell(arfcn) == nullptr) {
      *b = make(STATUS_NOT_SEARCHED, level);
    }
  } else if (mode == 2) {
    u8 delay = value(*b);
    if (v_rrm_CampedStatus == 0 && delay > 0) --delay;
    *b = (delay == 0 || weak) ? make(STATUS_SEARCHED, 0) : make(STATUS_NON_GSM, delay);
  }
}

u8 rrm51_35GetRxLevFromLevelList(T_radio_freq_no arfcn) {
  const u8* b = entry(arfcn);
  if (b == nullptr) return 0;
  if (status(*b) == STATUS_NON_GSM) rrm_Defense(0x0C332301);
  return value(*b);
}

void rrm51_36SetPowerLevListSearchStatus(T_radio_freq_no arfcn, u8 code) {
  u8* b = entry(arfcn);
  if (b == nullptr) return;
  switch (code) {
    case 1:
      if (status(*b) == STATUS_NON_GSM || status(*b) == STATUS_KNOWN_PLMN) rrm_Defense(0x0C332401);
      *b = make(STATUS_SEARCHED, value(*b));
      break;
    case 2:
      *b = make(STATUS_KNOWN_PLMN, value(*b));
      break;
    case 4: {
      if (!no_plmn_requested() && status(*b) != STATUS_SEARCHED && status(*b) != STATUS_KNOWN_PLMN) {
        rrm_Defense(0x0C332403);
      }
      u8 d = 1;
      if (v_rrm_CampedStatus != 0) {
        if (no_plmn_requested()) {
          d = 4;
        } else {
          const u8 level = value(*b);
          d = level < 11 ? 1 : level < 21 ? 2 : level < 26 ? 3 : 4;
        }
      }
      *b = make(STATUS_NON_GSM, d);
      if (arfcn == v_rrm_LastIdleCampedArfcn) v_rrm_LastIdleCampedArfcn = RRM_ARFCN_END;
      break;
    }
    default:
      rrm_Defense(0x0C332404);
      break;
  }
}

u8 rrm51_37IsAlreadySearched(T_radio_freq_no arfcn) {
  const u8* b = entry(arfcn);
  return b != nullptr && status(*b) != STATUS_NOT_SEARCHED ? 1 : 0;
}
u8 rrm51_42IsKnownPlmnCell(T_radio_freq_no arfcn) {
  const u8* b = entry(arfcn);
  return b != nullptr && status(*b) == STATUS_KNOWN_PLMN ? 1 : 0;
}
u8 rrm51_44IsNonGsmCell(T_radio_freq_no arfcn) {
  const u8* b = entry(arfcn);
  return b != nullptr && status(*b) == STATUS_NON_GSM ? 1 : 0;
}

void rrm51_41ResetAllPowerLevListSearchStatus(u8 mode) {
  if (no_plmn_requested()) return;
  set_up_bands();
  for (u8 band = 0; band < 4; ++band) {
    if ((v_rrm_ConfigFreqBand & bands[band].config) == 0) continue;
    for (u16 i = 0; i < bands[band].levels.size(); ++i) {
      u8& b = bands[band].levels[i];
      if ((mode & 4) != 0 && status(b) == STATUS_NON_GSM) {
        b = make(STATUS_SEARCHED, 0);
      } else if ((mode & 2) != 0 && status(b) == STATUS_KNOWN_PLMN) {
        const T_cell_info* cell = rrm60_FindCell(arfcn_of(band, i));
        if (cell == nullptr || !cell->v_Near) b = make(STATUS_SEARCHED, value(b));
      }
    }
  }
}

void rrm51_43UpdateNonGsmCellReattemptDelay() {
  set_up_bands();
  for (u8 band = 0; band < 4; ++band) {
    if ((v_rrm_ConfigFreqBand & bands[band].config) == 0) continue;
    for (u8& b : bands[band].levels) {
      if (status(b) != STATUS_NON_GSM) continue;
      const u8 d = value(b) > 0 ? u8(value(b) - 1) : 0;
      b = d == 0 ? make(STATUS_SEARCHED, 0) : make(STATUS_NON_GSM, d);
    }
  }
}

T_radio_freq_no rrm51_32GetNextHighestCell(u8 mode, u8 minLevel, u8* outLevel, u8 noMark) {
  set_up_bands();
  int bestBand = -1;
  int bestIndex = -1;
  for (u8 band = 0; band < 4; ++band) {
    if (!band_open(band, mode)) continue;
    const int i = strongest(bands[band].levels, 0, u16(bands[band].levels.size() - 1), minLevel);
    if (i < 0) continue;
    if (bestBand < 0 || value(bands[band].levels[i]) > value(bands[bestBand].levels[bestIndex])) {
      bestBand = band;
      bestIndex = i;
    }
  }
  if (bestBand < 0) {
    *outLevel = 0xFF;
    return RRM_ARFCN_END;
  }
  return take(u8(bestBand), bestIndex, outLevel, noMark);
}

T_radio_freq_no rrm51_48GetNextHighestCellInUSA(u8 mode, u8 minLevel, u8* outLevel, u8 noMark) {
  set_up_bands();
  int found[4] = {-1, -1, -1, -1};
  for (u8 band : {B900, B1800, B850}) {
    if (band_open(band, mode)) found[band] = strongest(bands[band].levels, 0, u16(bands[band].levels.size() - 1), minLevel);
  }
  if (band_open(B1900, mode)) {
    std::span<u8> pcs = bands[B1900].levels;
    if (v_lint_UsNwMode != 0 && v_rrm_InSelection != 0) {
      u8 order[7] = {0xFF, 1, 3, 4, 5, 2, 6};
      order[0] = rrm64_15ArfcnInWhichPCSSubBand(v_lint_LastServingCell);
      if (order[0] != 0xFF) {
        for (u8 k = 1; k < 7; ++k) {
          if (order[k] == order[0]) order[k] = 0xFF;
        }
      }
      for (u8 sub : order) {
        if (sub == 0xFF) continue;
        rrm_Defense(0x0C333000 | sub);
        found[B1900] = strongest(pcs, kSubBand[sub][0], kSubBand[sub][1], minLevel);
        if (found[B1900] >= 0) break;
      }
    }
    if (found[B1900] < 0) found[B1900] = strongest(pcs, 0, u16(pcs.size() - 1), minLevel);
  }
  for (u8 band : {B1900, B850, B1800, B900}) {
    if (found[band] >= 0) return take(band, found[band], outLevel, noMark);
  }
  *outLevel = 0xFF;
  return RRM_ARFCN_END;
}

u8 rrm51_40IsMobileInUSA(const u8* plmn) {
  if (plmn == nullptr) return 0;
  const u16 mcc = u16((plmn[0] & 0x0F) * 100 + (plmn[0] >> 4) * 10 + (plmn[1] & 0x0F));
  return mcc >= 310 && mcc <= 316 ? 1 : 0;
}

void rrm51_21RestorePointer(T_radio_freq_no camped, T_radio_freq_no searched, T_radio_freq_no actLev,
                            T_radio_freq_no target) {
  struct Pointer {
    T_cell_info** p;
    T_radio_freq_no arfcn;
    u32 code;
  };
  const Pointer pointers[] = {{&p_rrm_CampedCellPtr, camped, 0x0C331500},
                              {&p_rrm_SearchedCellPtr, searched, 0x0C331501},
                              {&p_rrm_ActLevPtr, actLev, 0x0C331502},
                              {&p_rrm_TargetCellPtr, target, 0x0C331503}};
  for (const Pointer& p : pointers) {
    if (p.arfcn == RRM_ARFCN_END) {
      *p.p = nullptr;
      continue;
    }
    T_cell_info* cell = rrm60_FindCell(p.arfcn);
    if (cell != nullptr) {
      *p.p = cell;
    } else {
      rrm_Defense(p.code);  // the cell left the list: the pointer keeps its value
    }
  }
}
