// The power-amplifier ramps (see hwlayer/hwlpa.h). Shape coefficients are 1024 for full
// scale; a scaling x * c / 1024 is computed as x * c * 4096 shifted right 22.
#include "hwlayer/hwlpa.h"

#include "hwl_internal.h"
#include "hwlayer/hwlcsl.h"
#include "storage/param.h"

u16 a_hwlpa_RampBuf[80];
u32 p_hwlpa_RampBuf = 0;
u32 a_hwlpa_CtrlBuf[13];
u32 p_hwlpa_CtrlBuf = 0;
u8 v_hwlpa_RampUsed = 0;
s16 v_hwlpa_StartTxon = 0;
t_hwlcsl_IORB s_hwlpa_Ctrl_IORB;
t_hwlcsl_IORB s_hwlpa_Ramp_IORB;

namespace {

constexpr u32 a_hwlpa_RampTimingBaiRegAddress[5] = {16, 17, 18, 19, 20};
constexpr u8 kNone = 0, kGmsk = 1, k8psk = 2, kAccess = 3;

// The slot being worked on and the calibration of its band.
struct t_hwlpa_TsSpec {
  u32 p_Band;  // the band's ramp calibration
  u32 v_Arfcn;  // channel index of the ranges
  u8 v_Type;
  u8 v_Pcl;
  u8 v_FreqBand;
  u8 v_TxonOffset;
  u8 v_TimingAdvance;
  u8 v_MultiTxRequested;
};

bool read_pa_temperature(s32*) { return false;  /* no reading on this board yet: middle range */ }
bool read_battery_voltage(u32*) { return false;  /* no reading for the ramps yet: no battery term */ }

s32 scale(s32 x, u32 c) { return static_cast<s32>((static_cast<s64>(x) * c * 4096) >> 22); }

u16 coef(u32 table_at, u32 i) { return hwl_CalU16(table_at + 2 * i); }

bool is_gmsk(u8 type) { return type == kGmsk || type == kAccess; }

void add_ctrl(u32 reg, u32 value) {
  if (p_hwlpa_CtrlBuf < 13) a_hwlpa_CtrlBuf[p_hwlpa_CtrlBuf++] = hwlcsl_Word(reg, value & 0xFFF);
}

// One ramp's control entry: its time (plus 624 per slot of the offset) to the next
// ramp-timing register.
void add_ramp_time(s32 time, u32 offset) {
  add_ctrl(a_hwlpa_RampTimingBaiRegAddress[v_hwlpa_RampUsed % 5], static_cast<u32>(time + 624 * static_cast<s32>(offset)));
  ++v_hwlpa_RampUsed;
}

u16* next_ramp() {
  u16* r = a_hwlpa_RampBuf + (p_hwlpa_RampBuf < 80 ? p_hwlpa_RampBuf : 64);
  p_hwlpa_RampBuf = p_hwlpa_RampBuf < 80 ? p_hwlpa_RampBuf + HWLPA_RAMP_SAMPLES : 80;
  return r;
}

u32 qc(const t_hwlpa_TsSpec& s, u32 table) { return s.p_Band + 32 * table; }
u32 square(const t_hwlpa_TsSpec& s, u32 table) { return s.p_Band + HEE_BBR_SQUARE + 32 * table; }
bool high_square(const t_hwlpa_TsSpec& s, u8 level) { return level > hwl_CalU8(s.p_Band + HEE_BBR_SQUARE_THRESH); }
bool high_qc(const t_hwlpa_TsSpec& s, u8 level) { return level < hwl_CalU8(s.p_Band + HEE_BBR_QC_THRESH); }
u16 dac3(const t_hwlpa_TsSpec& s, u32 i) { return hwl_CalU16(s.p_Band + HEE_BBR_DAC3 + 2 * i); }

void ctrl_done(t_hwlcsl_IORB*);
void ramp_done(t_hwlcsl_IORB*);

}  // namespace

// ---- reference values -------------------------------------------------------------------------------
void hwlpa2_0ComputeRefVal(const t_hwlpa_TsSpec& s, t_hwlpa_RefVal* out) {
  const u32 band = s.p_Band;
  const u8 offset = hwl_CalU8(band + HEE_BBR_PCL_OFFSET);
  u32 k = s.v_Pcl > offset ? s.v_Pcl - offset : 0;
  if (k > 15) k = 15;
  const u32 ref = band + HEE_BBR_REF_VALUES + k * HEE_BBR_REF_BYTES;
  s32 temp = 0;
  u32 t = 1;
  if (read_pa_temperature(&temp)) {
    t = temp < hwl_CalS32(HEE_BB_PA_TEMP_BOUND) ? 0 : temp > hwl_CalS32(HEE_BB_PA_TEMP_BOUND + 4) ? 2 : 1;
  }
  const u32 q = hwlrf4_5ReturnFreqIndex(band + HEE_BBR_FREQ_CHAN_BOUND, s.v_Arfcn);
  const u32 tt = band + HEE_BBR_TEMP;
  auto temp_adjust = [&](u32 threshold, u32 high_table) {
    const bool high = s.v_Pcl > hwl_CalU8(tt + threshold);
    return static_cast<s32>(hwl_CalS8(tt + 3 + 3 * (high_table + (high ? 0 : 1)) + t));
  };
  s32 peak = hwl_CalU16(ref) + temp_adjust(1, 2);
  u32 mv = 0;
  if (read_battery_voltage(&mv) && s.v_Pcl <= hwl_CalU8(band + HEE_BBR_PCL_BOUND)) {
    const u32 b = static_cast<s32>(mv) < hwl_CalS32(HEE_BB_PA_VBAT_BOUND) ? 0
                  : static_cast<s32>(mv) > hwl_CalS32(HEE_BB_PA_VBAT_BOUND + 4) ? 2 : 1;
    peak += hwl_CalS8(band + HEE_BBR_FREQ_PEAK_ADJUST + 5 * b + q);
  }
  const s32 ta = 4 * s.v_TimingAdvance;
  const bool access = s.v_Type == kAccess;
  out->v_PeakPow = static_cast<u16>(peak);
  out->v_Ramp1 = static_cast<u16>(hwl_CalU16(ref + 2) + temp_adjust(0, 0));
  out->v_Ramp30 = hwl_CalU16(ref + 4);
  out->v_MinPow = hwl_CalU16(ref + 6);
  out->v_TRU = static_cast<u16>(hwl_CalU16(HEE_BB_TX_TRU) + hwl_CalS8(ref + 8) + temp_adjust(2, 4) +
                                (access && s.v_MultiTxRequested != 0 ? ta : 0));
  out->v_TRM = static_cast<u16>(hwl_CalU16(HEE_BB_TX_TRM) + hwl_CalS8(ref + 10));
  s32 trd = hwl_CalS8(ref + 9);
  trd += access ? hwl_CalU16(HEE_BB_TX_TRD_AB) + (s.v_MultiTxRequested != 0 ? ta : 0) : hwl_CalU16(HEE_BB_TX_TRD_NB);
  out->v_TRD = static_cast<u16>(trd);
}

// ---- GMSK ramps ---------------------------------------------------------------------------------------
void hwlpa2_1ComputeRampUp(const t_hwlpa_TsSpec& s, const t_hwlpa_RefVal& r) {
  u16* out = next_ramp();
  const u32 table = qc(s, high_qc(s, s.v_Pcl) ? 0 : 1);
  out[0] = 30;
  for (u32 i = 1; i <= 14; ++i) {
    const s32 v = scale(r.v_PeakPow, coef(table, i));
    const s32 floor = r.v_Ramp1 & 0x3FF;
    out[i] = static_cast<u16>(v > floor ? v : floor);
  }
  out[15] = static_cast<u16>(r.v_PeakPow & 0x3FF);
  add_ramp_time(r.v_TRU, s.v_TxonOffset);
}

void hwlpa2_2ComputeRampDown(const t_hwlpa_TsSpec& s, const t_hwlpa_RefVal& r, u8 level) {
  u16* out = next_ramp();
  const u32 table = qc(s, high_qc(s, level) ? 2 : 3);
  for (u32 i = 0; i <= 13; ++i) {
    out[i] = static_cast<u16>((scale(r.v_PeakPow - r.v_Ramp30, coef(table, 15 - i)) + r.v_Ramp30) & 0x3FF);
  }
  out[14] = static_cast<u16>(r.v_Ramp30 & 0x3FF);
  out[15] = 0;
  add_ramp_time(r.v_TRD, s.v_TxonOffset);
}

void hwlpa2_3ComputeRampMid(const t_hwlpa_TsSpec& s, const t_hwlpa_RefVal& previous, const t_hwlpa_RefVal& next) {
  u16* out = next_ramp();
  const s32 p = previous.v_PeakPow;
  const s32 a = next.v_PeakPow;
  const u32 table = qc(s, a > p ? 4 : 5);
  for (u32 i = 0; i < 16; ++i) out[i] = static_cast<u16>((scale(a - p, coef(table, i)) + p) & 0x3FF);
  add_ramp_time(previous.v_TRM - 624, s.v_TxonOffset);
}

void hwlpa2_4UpdatePeakPower(const t_hwlpa_RefVal& r) {
  add_ctrl(34, v_hwlpa_RampUsed * 16u + 15);
  add_ctrl(35, r.v_PeakPow);
}

// ---- 8PSK ramps ---------------------------------------------------------------------------------------
namespace {
void copy_table(u16* out, u32 table) {
  for (u32 i = 0; i < 16; ++i) out[i] = static_cast<u16>(coef(table, i) & 0x3FF);
}
}  // namespace

void hwlpa3_1ComputeRampUp_EDGE(const t_hwlpa_TsSpec& s) {
  copy_table(next_ramp(), square(s, 0));
  add_ramp_time(dac3(s, 0), s.v_TxonOffset);
}

void hwlpa3_2ComputeRampDown_EDGE(const t_hwlpa_TsSpec& s) {
  copy_table(next_ramp(), square(s, 1));
  add_ramp_time(dac3(s, 2), s.v_TxonOffset);
}

void hwlpa3_4ComputeRampMid8PSK8PSK(const t_hwlpa_TsSpec& s) {
  copy_table(next_ramp(), square(s, 6));
  add_ramp_time(dac3(s, 1) - 624, s.v_TxonOffset);
}

// 8PSK to GMSK: the stored first part, then the GMSK slot's peak scaled.
void hwlpa3_0ComputeRampMid8PSKGMSK(const t_hwlpa_TsSpec& s, const t_hwlpa_RefVal& gmsk) {
  u16* out = next_ramp();
  const u32 table = square(s, high_square(s, s.v_Pcl) ? 2 : 3);
  const u32 first = hwl_CalU8(HEE_BB_COEF_8PSK_GMSK);
  for (u32 i = 0; i < 16; ++i) {
    out[i] = i < first ? coef(table, i) : static_cast<u16>(scale(gmsk.v_PeakPow, coef(table, i)));
  }
  add_ramp_time(dac3(s, 1) - 624, s.v_TxonOffset);
}

// GMSK to 8PSK: the previous GMSK slot's peak scaled, then the stored rest.
void hwlpa3_3ComputeRampMid_EDGE(const t_hwlpa_TsSpec& s, const t_hwlpa_RefVal& gmsk, u8 gmsk_level) {
  u16* out = next_ramp();
  const u32 table = square(s, high_square(s, gmsk_level) ? 4 : 5);
  const u32 first = hwl_CalU8(HEE_BB_COEF_GMSK_8PSK);
  for (u32 i = 0; i < 16; ++i) {
    out[i] = i < first ? static_cast<u16>(scale(gmsk.v_PeakPow, coef(table, i))) : coef(table, i);
  }
  add_ramp_time(gmsk.v_TRM - 624, s.v_TxonOffset);
}

// ---- the frame task ----------------------------------------------------------------------------------
void hwlpa1_0Init() {
  p_hwlpa_RampBuf = 0;
  p_hwlpa_CtrlBuf = 0;
  v_hwlpa_RampUsed = 0;
  v_hwlpa_StartTxon = 0;
}

void hwlpa1_4TxStartUpdate(s16 date) { v_hwlpa_StartTxon = date; }

void hwlpa1_1Fint0Task(u8 action, const t_hwlgpm_RadioInputData* ramp) {
  if (p_hwlpa_RampBuf != 0 || p_hwlpa_CtrlBuf != 0) {
    hwl_Fatal(0xEC010101);
    return;
  }
  u8 pos[6] = {kNone, ramp->a_Type[0], ramp->a_Type[1], ramp->a_Type[2], ramp->a_Type[3], kNone};
  u32 first = 0;
  for (u32 i = 1; i <= 4 && first == 0; ++i) {
    if (pos[i] != kNone) first = i;
  }
  if (first == 0) return;
  t_hwlpa_TsSpec s{};
  u32 block = 0;
  const u32 band = ramp->v_FreqBand;
  if (band != 1 && band != 2 && band != 4 && band != 8 && band != 16) {
    hwl_Trace({0x2958, static_cast<u16>(band)});
    hwl_Fatal(0xEC010102);
    return;
  }
  (void)hwl_CalBand(band, &block);
  s.p_Band = block + HEE_BBB_RAMP;
  s.v_Arfcn = hwl_ChannelIndex(band, ramp->v_Arfcn);
  s.v_FreqBand = static_cast<u8>(band);
  s.v_TimingAdvance = ramp->v_TimingAdvance;
  s.v_MultiTxRequested = ramp->v_MultiTxRequested;

  v_hwlpa_RampUsed = 0;
  v_hwlpa_StartTxon = static_cast<s16>(v_hwlpa_StartTxon + 625 * static_cast<s32>(first - 1));

  t_hwlpa_RefVal kept{};  // the last GMSK or access-burst slot's
  u8 kept_level = 0;
  if (action == 0) add_ctrl(34, 0);
  for (u32 i = 1; i <= 5; ++i) {
    const u8 c = pos[i - 1];
    const u8 n = pos[i];
    s.v_Pcl = i <= 4 ? ramp->a_Pcl[i - 1] : 0;
    s.v_Type = n;
    if (n > kAccess) {
      hwl_Trace({0x2958, n});
      hwl_Fatal(action == 0 ? 0xEC010104 : 0xEC010105);
      continue;
    }
    const u8 ending = static_cast<u8>(i - 1 >= first ? i - 1 - first : 0);
    const u8 leading = static_cast<u8>(i >= first ? i - first : 0);
    t_hwlpa_RefVal next = kept;
    if (is_gmsk(n)) {
      hwlpa2_0ComputeRefVal(s, &next);
    }
    if (action != 0) {
      if (is_gmsk(n)) hwlpa2_4UpdatePeakPower(next);
      if (n != kNone || c != kNone) ++v_hwlpa_RampUsed;
    } else if (n == kNone) {
      s.v_TxonOffset = ending;
      if (is_gmsk(c)) hwlpa2_2ComputeRampDown(s, kept, kept_level);
      if (c == k8psk) hwlpa3_2ComputeRampDown_EDGE(s);
    } else if (n == k8psk) {
      s.v_TxonOffset = leading;
      if (c == kNone) hwlpa3_1ComputeRampUp_EDGE(s);
      if (is_gmsk(c)) hwlpa3_3ComputeRampMid_EDGE(s, kept, kept_level);
      if (c == k8psk) hwlpa3_4ComputeRampMid8PSK8PSK(s);
    } else {
      s.v_TxonOffset = leading;
      if (c == kNone) hwlpa2_1ComputeRampUp(s, next);
      if (is_gmsk(c)) hwlpa2_3ComputeRampMid(s, kept, next);
      if (c == k8psk) hwlpa3_0ComputeRampMid8PSKGMSK(s, next);
    }
    if (is_gmsk(n)) {
      kept = next;
      kept_level = s.v_Pcl;
    }
  }
  if (action == 0 && v_hwlpa_RampUsed < 5) add_ctrl(a_hwlpa_RampTimingBaiRegAddress[v_hwlpa_RampUsed], 0);

  if (p_hwlpa_CtrlBuf != 0) {
    s_hwlpa_Ctrl_IORB = t_hwlcsl_IORB{ctrl_done, a_hwlpa_CtrlBuf, 0, static_cast<u16>(p_hwlpa_CtrlBuf), HWLCSL_WRITE, 0};
    hwlcsl2_0Write(&s_hwlpa_Ctrl_IORB);
  }
  if (p_hwlpa_RampBuf != 0) {
    s_hwlpa_Ramp_IORB = t_hwlcsl_IORB{ramp_done, nullptr, 0, static_cast<u16>(p_hwlpa_RampBuf), HWLCSL_WRITE, 0};
    hwlcsl2_2WriteRamp(&s_hwlpa_Ramp_IORB, a_hwlpa_RampBuf);
  }
}

namespace {

// Data that arrives after the transmission started is reported (not fatal).
void late_check(u16 code, u32 error) {
  const u16 qbc = hwl_Qbc();
  if (v_hwlpa_StartTxon < static_cast<s32>(qbc / 4)) {
    hwl_Trace({code, qbc});
    hwl_Trace({0x2949, static_cast<u16>(v_hwlpa_StartTxon)});
    hwl_Error(2, error);
  }
}

void ctrl_done(t_hwlcsl_IORB*) {
  late_check(0x0811, 0xEC010201);
  p_hwlpa_CtrlBuf = 0;
}

void ramp_done(t_hwlcsl_IORB*) {
  late_check(0x0812, 0xEC010301);
  p_hwlpa_RampBuf = 0;
}

}  // namespace
