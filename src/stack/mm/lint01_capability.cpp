// The handset's radio capabilities and their encodings (see mm/lint_cap.h). Read by RR,
// MM, GMM and SM in their tasks; the caches are filled on first use from the parameter
// store and only the setters write them.
//
// The encodings follow 3GPP TS 24.008: classmark 2 (10.5.1.6), classmark 3 (10.5.1.7,
// CSN.1), MS radio access capability (10.5.5.12a, CSN.1), MS network capability
// (10.5.5.12), DRX parameter (10.5.5.6). A5/2 is written as not supported everywhere.
#include "mm/lint_cap.h"

#include <cstring>

#include "init/defense.h"
#include "mm/guf_common.h"
#include "mm/lint_csn.h"
#include "mmi_core/lk_oem.h"
#include "storage/param.h"
#include "trace/trace.h"

u8 v_lint_FreqBandInUse;
u8 v_lint_MSCRelease = 1;
u8 v_lint_SGSNRelease = 1;
u8 v_lint_ChkMsRaCapa;
u8 vl_lint04_SimConfig = 1;
u8 v_lint_Ucs2;

namespace {

constexpr u8 kNotRead = 255;
constexpr u8 kTraceIndex = 191;
constexpr u8 kTraceRecord = 192;
constexpr u8 kModeTestSim = 2;
constexpr u16 kOptionNoUsBands = 18;  // customer option: the 850 and 1900 bands are not offered

u8 v_lint_FrequencyBands = kNotRead;
u8 a_lint_RfPowerCapability[8][2];  // per access technology type: GMSK class, 8-PSK class
bool s_PowerRead;
u8 a_lint_A5AlgoCapability = kNotRead;
u8 a_lint_GEAAlgoCapability = kNotRead;
u8 v_lint_MultiSlotClass = kNotRead;
u8 v_lint_EgprsMultiSlotClass = kNotRead;
s64 v_lint_FeatureList = -1;
u32 v_lint_ServingCell = 0xFFFFFFFF;
u8 v_lint_SplitPagingOnCcch;
u8 v_lint_T3190DuringTestMode;

u32 word_at(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

const u8* rr_section() { return hfd2_30ReadBlockNameInRamImage(0x1800); }
const u8* gprs_section() { return hfd2_30ReadBlockNameInRamImage(0x1600); }

void read_power() {
  if (s_PowerRead) return;
  const u8* s = rr_section();
  const u32 w = s != nullptr ? word_at(s + 84) : 0;
  for (u8 t = 0; t < 8; ++t) {
    const u8 cls = u8((w >> (4 * t)) & 0x0F);
    a_lint_RfPowerCapability[t][0] = cls == 0 ? kNotRead : cls;
    a_lint_RfPowerCapability[t][1] = 2;  // the 8-PSK power class reported
  }
  s_PowerRead = true;
}

u32 raw_features() {
  if (v_lint_FeatureList < 0) {
    const u8* s = gprs_section();
    const u32 w = s != nullptr ? word_at(s + 12) : 0;
    v_lint_FeatureList = w;
    for (u8 i = 0; i < 4; ++i) din3_0GeneralDefense(DIN_NON_FATAL, 0x50020A00 + u8(w >> (8 * i)), 0, 0);
  }
  return u32(v_lint_FeatureList);
}

// The feature list with its consistency rules applied.
u32 features() {
  u32 f = raw_features();
  if ((vl_lint04_SimConfig & kModeTestSim) != 0 &&
      (f & (LINT_F_PRE_R99_MSC | LINT_F_PRE_R99_SGSN)) != (LINT_F_PRE_R99_MSC | LINT_F_PRE_R99_SGSN)) {
    f &= ~(LINT_F_PRE_R99_MSC | LINT_F_PRE_R99_SGSN);
  }
  if ((f & LINT_F_PRE_R99_SGSN) != 0 && (f & ~(LINT_F_PRE_R99_SGSN | LINT_F_PRE_R99_MSC)) != 0) {
    f &= LINT_F_PRE_R99_SGSN | LINT_F_PRE_R99_MSC;
    din3_0GeneralDefense(DIN_NON_FATAL, 0x50020A01, 0, 0);
  }
  if ((f & (LINT_F_PRE_R99_SGSN | LINT_F_EGPRS)) == 0) {
    if ((f & LINT_F_8PSK_POWER) != 0) {
      f &= ~LINT_F_8PSK_POWER;
      din3_0GeneralDefense(DIN_NON_FATAL, 0x50020A02, 0, 0);
    }
    if ((f & LINT_F_0400) != 0) {
      f &= ~LINT_F_0400;
      din3_0GeneralDefense(DIN_NON_FATAL, 0x50020A03, 0, 0);
    }
  }
  return f;
}

bool pre_r99_sgsn() { return lint02_10SupportedFeature(LINT_F_PRE_R99_SGSN) != 0; }

// The access technology type of a band bit.
u8 access_type(u8 band) {
  switch (band) {
    case LINT_BAND_PGSM: return LINT_AT_PGSM;
    case LINT_BAND_EGSM: return LINT_AT_EGSM;
    case LINT_BAND_DCS: return LINT_AT_DCS;
    case LINT_BAND_PCS: return LINT_AT_PCS;
    case LINT_BAND_850: return LINT_AT_850;
    default: return kNotRead;
  }
}

// The GMSK class of the band in use (P/E-GSM give type 0's); 255 and a report for none.
u8 class_in_use() {
  const u8 b = v_lint_FreqBandInUse;
  u8 type = kNotRead;
  if (b == LINT_BAND_PGSM || b == LINT_BAND_EGSM) type = LINT_AT_PGSM;
  if (b == LINT_BAND_DCS) type = LINT_AT_DCS;
  if (b == LINT_BAND_PCS) type = LINT_AT_PCS;
  if (b == LINT_BAND_850) type = LINT_AT_850;
  if (type == kNotRead) {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x50011500, 0, 0);
    return kNotRead;
  }
  return lint02_08ReadRfPowerCapability(type, 0);
}

u8 revision_level() {
  if ((vl_lint04_SimConfig & kModeTestSim) != 0) {
    return lint02_10SupportedFeature(LINT_F_PRE_R99_MSC) == 0 && v_lint_MSCRelease != 0 ? 2 : 1;
  }
  return v_lint_MSCRelease != 0 ? 2 : 1;
}

// A bit writer over a buffer of `size` octets that remembers an overflow.
struct Bits {
  u8* buf;
  u32 pos;
  u16 size;
  bool full = false;
  void put(u32 value, u8 count) {
    const s32 r = lint03_04Put1to32Bits(buf, pos, value, count, size);
    if (r < 0) {
      full = true;
      return;
    }
    pos = u32(r);
  }
};

// The bands of the radio access capability, in their order.
u8 ra_bands(u8* out) {
  const u8 b = lint01_18GetFreqBandCapability();
  u8 n = 0;
  if ((b & LINT_BAND_EGSM) != 0) {
    out[n++] = LINT_BAND_EGSM;
  } else if ((b & LINT_BAND_PGSM) != 0) {
    out[n++] = LINT_BAND_PGSM;
  }
  const bool dcs = (b & LINT_BAND_DCS) != 0;
  const bool pcs = (b & LINT_BAND_PCS) != 0;
  if (dcs && !pcs) out[n++] = LINT_BAND_DCS;
  if (pcs && !dcs) out[n++] = LINT_BAND_PCS;
  if (dcs && pcs) out[n++] = v_lint_BandIndicator != 0 || v_lint_FreqBandInUse == LINT_BAND_PCS ? LINT_BAND_PCS : LINT_BAND_DCS;
  if ((b & LINT_BAND_850) != 0) out[n++] = LINT_BAND_850;
  return n;
}

void multislot_struct(Bits* w, bool preR99) {
  w->put(0, 1);  // HSCSD
  w->put(1, 1);
  w->put(lint02_01GetMultislotClass(), 5);
  w->put(lint02_10SupportedFeature(LINT_F_EXT_DYN_ALLOC), 1);
  w->put(1, 1);  // SMS_VALUE and SM_VALUE
  w->put(5, 4);
  w->put(2, 4);
  if (preR99) return;
  w->put(0, 1);  // ECSD
  if (lint02_10SupportedFeature(LINT_F_EGPRS) != 0) {
    w->put(1, 1);
    w->put(lint02_12GetEgprsMultislotClass(), 5);
    w->put(lint02_10SupportedFeature(LINT_F_EGPRS_EXT_DYN_ALLOC), 1);
  } else {
    w->put(0, 1);
  }
  w->put(0, 1);  // DTM
}

}  // namespace

void lint01_00ResetCache() {
  v_lint_FrequencyBands = kNotRead;
  s_PowerRead = false;
  a_lint_A5AlgoCapability = kNotRead;
  a_lint_GEAAlgoCapability = kNotRead;
  v_lint_MultiSlotClass = kNotRead;
  v_lint_EgprsMultiSlotClass = kNotRead;
  v_lint_FeatureList = -1;
  v_lint_ServingCell = 0xFFFFFFFF;
}

// ---- cached values ---------------------------------------------------------------------------
u8 lint01_18GetFreqBandCapability() {
  if (v_lint_FrequencyBands == kNotRead) {
    const u8* section = hfd2_30ReadBlockNameInRamImage(0x0F00);
    u32 w = section != nullptr ? word_at(section + 4 * 40) : 0;
    if (lkoem26_CommonBinaryCheckOption(kOptionNoUsBands) != 0) w &= ~(u32(0x100000) | u32(0x80000));
    u8 b = 0;
    if ((w & 0x40000) != 0) b |= LINT_BAND_PGSM;
    if ((w & 0x20000) != 0) b |= LINT_BAND_EGSM | LINT_BAND_PGSM;  // E-GSM includes P-GSM
    if ((w & 0x10000) != 0) b |= LINT_BAND_DCS;
    if ((w & 0x100000) != 0) b |= LINT_BAND_PCS;
    if ((w & 0x80000) != 0) b |= LINT_BAND_850;
    v_lint_FrequencyBands = b;
  }
  return v_lint_FrequencyBands;
}

void lint01_19SetFrequencyBands(u8 bands) { v_lint_FrequencyBands = bands; }

u8 lint02_08ReadRfPowerCapability(u8 accessType, u8 selector) {
  if (accessType >= 8 || selector > 1) return kNotRead;
  read_power();
  return a_lint_RfPowerCapability[accessType][selector];
}

u8 lint02_17GetA5AlgoSupport(u8 n) {
  if (n < 1 || n > 7 || n == 2) return 0;  // A5/2 is never offered
  if (a_lint_A5AlgoCapability == kNotRead) {
    const u8* s = rr_section();
    a_lint_A5AlgoCapability = u8((s != nullptr ? s[216] : 0) & 0x7F);
  }
  return u8((a_lint_A5AlgoCapability >> (n - 1)) & 1);
}

u8 lint02_18GetGEAAlgoSupport(u8 n) {
  if (n < 1 || n > 7) return 0;
  if (a_lint_GEAAlgoCapability == kNotRead) {
    const u8* s = rr_section();
    a_lint_GEAAlgoCapability = u8((s != nullptr ? s[220] : 0) & 0x7F);
  }
  return u8((a_lint_GEAAlgoCapability >> (n - 1)) & 1);
}

namespace {
u32 multislot_word() {
  const u8* s = gprs_section();
  return s != nullptr ? word_at(s + 8) : 0;
}
void write_multislot_word(u32 w) {
  const u8* s = gprs_section();
  const t_hee_BlockName* e = pmg_BlockEntry(0x1600);
  if (s == nullptr || e == nullptr) return;
  u8 image[256];
  const u16 n = e->v_BlockLength <= sizeof image ? e->v_BlockLength : u16(sizeof image);
  std::memcpy(image, s, n);
  for (u8 i = 0; i < 4; ++i) image[8 + i] = u8(w >> (8 * i));
  hfd2_31SaveBlockNameInRamImage(0x1600, image);
}
}  // namespace

u8 lint02_01GetMultislotClass() {
  if (v_lint_MultiSlotClass == kNotRead) v_lint_MultiSlotClass = u8((multislot_word() >> 6) & 0x1F);
  return v_lint_MultiSlotClass;
}

void lint02_02SetMultislotClass(u8 cls) {
  if (lint02_01GetMultislotClass() == (cls & 0x1F)) return;
  v_lint_MultiSlotClass = u8(cls & 0x1F);
  write_multislot_word((multislot_word() & ~(u32(0x1F) << 6)) | u32(cls & 0x1F) << 6);
}

u8 lint02_12GetEgprsMultislotClass() {
  if (v_lint_EgprsMultiSlotClass == kNotRead) v_lint_EgprsMultiSlotClass = u8((multislot_word() >> 1) & 0x1F);
  return v_lint_EgprsMultiSlotClass;
}

void lint02_13SetEgprsMultislotClass(u8 cls) {
  if (lint02_12GetEgprsMultislotClass() == (cls & 0x1F)) return;
  v_lint_EgprsMultiSlotClass = u8(cls & 0x1F);
  write_multislot_word((multislot_word() & ~(u32(0x1F) << 1)) | u32(cls & 0x1F) << 1);
}

u16 lint02_05ReadLastServingCell() {
  if (v_lint_ServingCell == 0xFFFFFFFF) {
    const u8* s = gprs_section();
    v_lint_ServingCell = s != nullptr ? u32(s[48] | s[49] << 8) : 0xFFFF;
  }
  return u16(v_lint_ServingCell);
}

void lint02_04SetLastServingCell(u16 arfcn) {
  if (lint02_05ReadLastServingCell() == arfcn) return;
  v_lint_ServingCell = arfcn;
  const u8* s = gprs_section();
  const t_hee_BlockName* e = pmg_BlockEntry(0x1600);
  if (s == nullptr || e == nullptr) return;
  u8 image[256];
  const u16 n = e->v_BlockLength <= sizeof image ? e->v_BlockLength : u16(sizeof image);
  std::memcpy(image, s, n);
  image[48] = u8(arfcn);
  image[49] = u8(arfcn >> 8);
  hfd2_31SaveBlockNameInRamImage(0x1600, image);
}

u8 lint02_07ReadUserGprsStackSection(u8 item) {
  if (item == 5) return v_lint_SplitPagingOnCcch;
  if (item == 6) return v_lint_T3190DuringTestMode;
  return 0;
}

u8 lint02_16GetMscRelease() { return v_lint_MSCRelease; }
void lint02_15SetMscRelease(u8 release) { v_lint_MSCRelease = release; }

u8 lint02_10SupportedFeature(u32 mask) {
  const u32 f = features();
  // The MM and CM processes take the pre-release-99 behaviour from the network's release.
  t_ProcessIdentityFields me{};
  Rtk05_12GetCurrentProcessIdentity(&me);
  const u8 p = me.v_ProcessName;
  // GMM (15) only outside the building of the radio access capability.
  const bool mmcm = p == 14 || p == 16 || p == 25 || p == 30 || (p == 15 && v_lint_ChkMsRaCapa == 0);
  if (mmcm && (vl_lint04_SimConfig & kModeTestSim) == 0 && (mask & (LINT_F_PRE_R99_MSC | LINT_F_PRE_R99_SGSN)) != 0) {
    if ((mask & LINT_F_PRE_R99_MSC) != 0 && v_lint_MSCRelease != 0) return 0;
    if ((mask & LINT_F_PRE_R99_SGSN) != 0 && v_lint_SGSNRelease != 0) return 0;
    const u32 rest = mask & ~(LINT_F_PRE_R99_MSC | LINT_F_PRE_R99_SGSN);
    return (f & rest) == rest ? 1 : 0;
  }
  return (f & mask) == mask ? 1 : 0;
}

void lint02_14TraceNetworkMessage(u8 source, u8 kind, u8 direction, u8 type, u16 length, const u8* data) {
  u8 record[4 + 44];
  record[0] = source;
  record[1] = kind;
  record[2] = direction;
  record[3] = type;
  const u16 n = length < 44 ? length : 44;
  if (data != nullptr && n != 0) std::memcpy(record + 4, data, n);
  tra1_2TraceApplOutput(kTraceIndex, 0, kTraceRecord, nullptr, u16(4 + (data != nullptr ? n : 0)), record);
}

void lint04_01SetSimMode(u8 simType) {
  switch (simType) {
    case 0:
    case 1: vl_lint04_SimConfig = 1; break;
    case 2: vl_lint04_SimConfig = 4; break;
    case 4: vl_lint04_SimConfig = 8; break;
    case 128:
    case 129:
      vl_lint04_SimConfig = kModeTestSim;
      tra1_3trace(kTraceIndex, "test SIM (type %u)", simType);
      break;
    default: vl_lint04_SimConfig = 16; break;
  }
}

u8 lint04_02IsSimMode(u8 mask) { return (vl_lint04_SimConfig & mask) != 0 ? 1 : 0; }

void lint01_04Trace() {}

// ---- classmarks ---------------------------------------------------------------------------------
u8 lint01_20MsClassmark1() {
  u8 cm2[4];
  lint01_21MsClassmark2(cm2);
  return cm2[1];
}

void lint01_21MsClassmark2(u8* out) {
  const u8 cls = class_in_use();
  const u8 rf = cls == kNotRead ? 0x07 : u8((cls - 1) & 0x07);
  out[0] = 3;
  out[1] = u8(revision_level() << 5 | 0x10 | (lint02_17GetA5AlgoSupport(1) == 0 ? 0x08 : 0) | rf);
  const bool gsm900 = v_lint_FreqBandInUse == LINT_BAND_PGSM || v_lint_FreqBandInUse == LINT_BAND_EGSM;
  out[2] = u8(0x58 | ((lint01_18GetFreqBandCapability() & LINT_BAND_EGSM) != 0 && gsm900 ? 0x01 : 0));
  // CM3, UCS2, A5/3; A5/2 (bit 1) stays 0.
  out[3] = u8(0x80 | (v_lint_Ucs2 != 0 ? 0x10 : 0) | (lint02_17GetA5AlgoSupport(3) != 0 ? 0x02 : 0));
}

u8 lint01_22MsClassmark3(u8* out, u8 room) {
  u8 value[12] = {};
  Bits w{value, 0, sizeof value};
  const u8 b = lint01_18GetFreqBandCapability();
  const bool g900 = (b & (LINT_BAND_PGSM | LINT_BAND_EGSM)) != 0;
  const bool pcsChosen = (b & LINT_BAND_PCS) != 0 && (v_lint_BandIndicator != 0 || v_lint_FreqBandInUse == LINT_BAND_PCS);
  const bool dcs = (b & LINT_BAND_DCS) != 0 && !((b & LINT_BAND_PCS) != 0 && pcsChosen);
  const bool pcs = (b & LINT_BAND_PCS) != 0 && !dcs;
  // Multiband supported: DCS 1800, E-GSM, P-GSM (E-GSM stands for both 900 bands).
  const u8 egsm = (b & LINT_BAND_EGSM) != 0 ? 1 : 0;
  const u8 pgsm = egsm == 0 && (b & LINT_BAND_PGSM) != 0 ? 1 : 0;
  const u8 multiband = u8((dcs ? 4 : 0) | egsm << 1 | pgsm);
  w.put(0, 1);  // spare
  w.put(multiband, 3);
  for (u8 n = 7; n >= 4; --n) w.put(lint02_17GetA5AlgoSupport(n), 1);
  const u8 c900 = lint02_08ReadRfPowerCapability(LINT_AT_PGSM, 0);
  const u8 c1800 = lint02_08ReadRfPowerCapability(LINT_AT_DCS, 0);
  if (multiband == 5 || multiband == 6) {
    w.put(c1800 == kNotRead ? 0 : c1800, 4);  // radio capability 2: the 1800 class
    w.put(c900 == kNotRead ? 0 : c900, 4);
  } else if (multiband != 0) {
    w.put(0, 4);
    const u8 c = g900 ? c900 : c1800;
    w.put(c == kNotRead ? 0 : c, 4);
  }
  w.put(0, 1);  // R-GSM
  w.put(0, 1);  // multislot
  w.put(v_lint_Ucs2, 1);
  w.put(0, 1);  // extended measurement capability
  w.put(0, 1);  // MS measurement capability
  w.put(0, 1);  // MS positioning
  w.put(0, 1);  // EDGE multislot
  w.put(0, 1);  // EDGE struct
  w.put(0, 1);  // GSM 400
  if ((b & LINT_BAND_850) != 0) {
    const u8 c = lint02_08ReadRfPowerCapability(LINT_AT_850, 0);
    w.put(1, 1);
    w.put(c == kNotRead ? 0 : c, 4);
  } else {
    w.put(0, 1);
  }
  if (pcs) {
    const u8 c = lint02_08ReadRfPowerCapability(LINT_AT_PCS, 0);
    w.put(1, 1);
    w.put(c == kNotRead ? 0 : c, 4);
  } else {
    w.put(0, 1);
  }
  w.put(0, 1);  // UMTS FDD
  w.put(0, 1);  // UMTS 3.84 Mcps TDD
  w.put(0, 1);  // CDMA 2000
  if (revision_level() >= 2) {
    w.put(0, 1);  // DTM GPRS multislot
    w.put(0, 1);  // single band support (GSM 750 and others)
  }
  const u8 octets = u8((w.pos + 7) / 8);
  if (w.full || u32(octets) + 2 > room || octets + 2 > 14) return 0;
  out[0] = 0x20;
  out[1] = octets;
  std::memcpy(out + 2, value, octets);
  return u8(octets + 2);
}

// ---- radio access capability ------------------------------------------------------------------
u8 lint01_09CalcAccessCapabilitiesStructLength(u8 first) {
  const bool pre = pre_r99_sgsn();
  u32 bits = first != 0 ? 11 : 4;
  if (first != 0) {
    bits += pre ? 22 : (lint02_10SupportedFeature(LINT_F_EGPRS) != 0 ? 31 : 25);
  } else {
    bits += 5;
  }
  if (!pre) bits += lint02_10SupportedFeature(LINT_F_8PSK_POWER) != 0 ? 8 : 6;
  return u8(bits);
}

u8 lint01_12MsRadioAccessCapapability(u8* buffer, u32* bitPosition, u16 maxOctets) {
  v_lint_ChkMsRaCapa = 1;
  u8 bands[4];
  const u8 n = ra_bands(bands);
  const bool pre = pre_r99_sgsn();
  Bits w{buffer, *bitPosition, maxOctets};
  u8 result = n == 0 ? LINT_NO_POWER_CLASS : LINT_OK;  // no band: nothing to describe
  for (u8 i = 0; i < n && result == LINT_OK; ++i) {
    const u8 type = access_type(bands[i]);
    const u8 cls = lint02_08ReadRfPowerCapability(type == LINT_AT_EGSM ? LINT_AT_PGSM : type, 0);
    if (cls == kNotRead) {
      result = LINT_NO_POWER_CLASS;
      break;
    }
    const u8 length = lint01_09CalcAccessCapabilitiesStructLength(i == 0 ? 1 : 0);
    const u32 need = (i == 0 ? 0 : 1) + 4 + 7 + length + 1;
    if (u64(w.pos) + need > u64(maxOctets) * 8) {
      din3_0GeneralDefense(DIN_NON_FATAL, 0x50010801, 0, 0);
      result = LINT_NO_ROOM;
      break;
    }
    if (i != 0) w.put(1, 1);
    w.put(type, 4);
    w.put(length, 7);
    w.put(cls & 7, 3);
    if (i == 0) {
      w.put(1, 1);
      for (u8 a = 1; a <= 7; ++a) w.put(lint02_17GetA5AlgoSupport(a), 1);
    } else {
      w.put(0, 1);
    }
    w.put(1, 1);  // ES IND
    w.put(1, 1);  // PS
    w.put(0, 1);  // VGCS
    w.put(0, 1);  // VBS
    if (i == 0) {
      w.put(1, 1);
      multislot_struct(&w, pre);
    } else {
      w.put(0, 1);
    }
    if (!pre) {
      if (lint02_10SupportedFeature(LINT_F_8PSK_POWER) != 0) {
        w.put(1, 1);
        w.put(lint02_08ReadRfPowerCapability(type == LINT_AT_EGSM ? LINT_AT_PGSM : type, 1) & 3, 2);
      } else {
        w.put(0, 1);
      }
      w.put(0, 1);  // COMPACT
      w.put(1, 1);  // revision level indicator: release 99 onwards
      w.put(0, 1);  // UMTS FDD
      w.put(0, 1);  // UMTS 3.84 Mcps TDD
      w.put(0, 1);  // CDMA 2000
    }
  }
  if (result == LINT_OK) w.put(0, 1);  // no further structure
  v_lint_ChkMsRaCapa = 0;
  if (result == LINT_OK && w.full) result = LINT_NO_ROOM;
  if (result == LINT_OK) *bitPosition = w.pos;
  return result;
}

// ---- network capability and DRX -------------------------------------------------------------
u8 lint01_11MsNetworkCapability(u8* out, u8 size) {
  if (size < 2) {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x50010B00 + size, 0, 0);
    return LINT_NO_ROOM;
  }
  const bool pre = pre_r99_sgsn();
  out[0] = u8(lint02_18GetGEAAlgoSupport(1) << 7 | 1 << 6 | (v_lint_Ucs2 != 0 ? 1 << 4 : 0) | 1 << 2 |
              (pre ? 0 : 1));
  const bool geaBits = lint02_10SupportedFeature(LINT_F_GEA_BITS) != 0;
  u8 o2 = u8(!pre && geaBits ? 0x80 : 0);
  if (geaBits) {
    for (u8 n = 2; n <= 7; ++n) o2 = u8(o2 | lint02_18GetGEAAlgoSupport(n) << (8 - n));
  }
  out[1] = o2;
  return 2;
}

u8 lint01_13MsDRXParameter(u8* out, u8 size) {
  if (size < 2) return LINT_NO_ROOM;
  out[0] = 8;  // split PG cycle code
  out[1] = u8((lint02_07ReadUserGprsStackSection(5) & 1) << 3);
  return 2;
}
