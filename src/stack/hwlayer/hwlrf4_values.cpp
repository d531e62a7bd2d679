// The RF register values: each burst's twenty register words (gain, synthesiser, AFC,
// transmit mode and gain), the calibration's compensation, and the companion chip's
// transmit power registers programmed once per frame.
//
// A register word is 24 bits, the register number in bits 16..23 and its value in bits
// 0..15; in a twenty-word area each register event takes two words: word 2k = the word
// shifted left 8 (low 16 bits), word 2k + 1 = the word shifted right 8.
#include <array>
#include <cstring>

#include "hwl_internal.h"
#include "hwlayer/hwlcsl.h"
#include "hwlayer/hwlrf.h"
#include "hwlayer/hwlsyn.h"
#include "storage/param.h"

u16 v_hwlrf_AfcReg = 0;
u8 v_hwlrf_ResetDac1Done = 0;
u32 a_hwlrf_SCI[13];
t_hwlcsl_IORB s_hwlrf_Fint0_IORB;
u32 v_hwlrf_Dac1Rst = 0;
t_hwlcsl_IORB s_hwlrf_Dac1Rst_IORB;

// ---- the calibration ---------------------------------------------------------------------------
u8 hwl_CalU8(u32 at) { return s_hee_EepromBaseBand[at]; }
s8 hwl_CalS8(u32 at) { return static_cast<s8>(s_hee_EepromBaseBand[at]); }
u16 hwl_CalU16(u32 at) { return static_cast<u16>(s_hee_EepromBaseBand[at] | s_hee_EepromBaseBand[at + 1] << 8); }
s16 hwl_CalS16(u32 at) { return static_cast<s16>(hwl_CalU16(at)); }
u32 hwl_CalU32(u32 at) { return hwl_CalU16(at) | static_cast<u32>(hwl_CalU16(at + 2)) << 16; }
s32 hwl_CalS32(u32 at) { return static_cast<s32>(hwl_CalU32(at)); }

bool hwl_CalBand(u32 band, u32* at) {
  u32 index = 0;
  switch (band) {
    case 1: case 2: index = 0; break;
    case 16: index = 1; break;
    case 4: index = 2; break;
    case 8: index = 3; break;
    default: return false;
  }
  *at = HEE_BB_BANDS + index * HEE_BB_BAND_BYTES;
  return true;
}

u32 hwl_ChannelIndex(u32 band, u32 arfcn) {
  if (band == 1 || band == 2) return arfcn < 125 ? arfcn + 49 : arfcn - 975;
  return arfcn & 0x7FFF;
}

namespace {

// The board has no reading of the radio's temperature nor of the battery for the radio
// yet: the middle temperature range applies and the battery terms are left out.
bool read_radio_temperature(s32*) { return false; }
bool read_battery_voltage(u32*) { return false; }

// ---- receive gain words by gain index -----------------------------------------------------------
constexpr std::array<u16, 96> make_best_gain() {
  std::array<u16, 96> g{};
  for (u32 i = 0; i < 96; ++i) {
    if (i <= 17) g[i] = 0x0600;
    else if (i <= 28) g[i] = static_cast<u16>(0x0601 + (i - 18));
    else if (i <= 40) g[i] = static_cast<u16>(0x0D00 + (i - 29));
    else if (i <= 79) g[i] = static_cast<u16>(0x0E02 + (i - 41));
    else if (i <= 83) g[i] = static_cast<u16>(0x0E65 + (i - 80));
    else if (i <= 87) g[i] = static_cast<u16>(0x0EA5 + (i - 84));
    else if (i <= 91) g[i] = 0x0EA8;
    else g[i] = 0x0FDA;
  }
  return g;
}
constexpr std::array<u16, 96> a_hwlrf_RxBestGain = make_best_gain();

void band_error(u32 band, u32 code) {
  hwl_Trace({0x2958, static_cast<u16>(band)});
  hwl_Fatal(code);
}

// A register event into words 2k, 2k + 1.
void put_register(u16* words, u32 k, u32 reg, u32 value) {
  const u32 w = (reg & 0xFF) << 16 | (value & 0xFFFF);
  words[2 * k] = static_cast<u16>(w << 8);
  words[2 * k + 1] = static_cast<u16>(w >> 8);
}

// The uplink frequency of a channel (MHz), false for an unknown band.
bool uplink_mhz(u32 band, u32 n, double* f) {
  switch (band) {
    case 1: case 2: *f = 890.0 + 0.2 * static_cast<double>(n >= 125 ? static_cast<s32>(n) - 1024 : static_cast<s32>(n)); return true;
    case 4: *f = 1710.2 + 0.2 * (static_cast<double>(n) - 512.0); return true;
    case 8: *f = 1850.2 + 0.2 * (static_cast<double>(n) - 512.0); return true;
    case 16: *f = 824.2 + 0.2 * (static_cast<double>(n) - 128.0); return true;
    default: return false;
  }
}

// The synthesiser value: 10 x f_up - 2, truncated, plus the receive offset of the band.
bool synthesiser(u32 band, u32 n, bool receive, bool multislot, s32* t) {
  double f = 0;
  if (!uplink_mhz(band, n, &f)) return false;
  *t = static_cast<s32>(10.0 * f - 2.0);
  if (receive) {
    *t += band == 4 ? 951 : band == 8 ? 801 : 451;
    if (multislot) *t -= 1;
  }
  return true;
}

void put_synthesiser(u16* words, s32 t) {
  words[2] = static_cast<u16>((t & 0xFF) << 8);
  words[3] = static_cast<u16>(0x100 | ((t >> 8) & 0xFF));
}

u16 band_bits(u32 band) {
  switch (band) {
    case 4: return 0x8000;
    case 8: return 0xC000;
    case 16: return 0;
    default: return 0x4000;
  }
}

bool known_band(u32 band) { return band == 1 || band == 2 || band == 4 || band == 8 || band == 16; }

// The receive fill: gain, synthesiser and AFC words.
void fill_rx(u16* words, const t_hwlsyn_CtrlRfRx* rx, u16 gain_word, bool multislot) {
  if (!known_band(rx->v_FreqBand)) {
    band_error(rx->v_FreqBand, 0xE9040A00);
    return;
  }
  put_register(words, 0, 0x10, (gain_word & 0xFFFu) | band_bits(rx->v_FreqBand));
  s32 t = 0;
  if (!synthesiser(rx->v_FreqBand, rx->v_Arfcn, true, multislot, &t)) {
    band_error(rx->v_FreqBand, 0xE9040AFD);
    return;
  }
  put_synthesiser(words, t);
  put_register(words, 2, 0x39, v_hwlrf_AfcReg & 0x3FFFu);
}

// Words 2, 3 and 18, 19 of a transmission.
bool fill_tx(u16* words, const t_hwlsyn_CtrlRfTx* tx, u32 code_band, u32 code_synth) {
  const u32 band = tx->v_FreqBand;
  if (!known_band(band)) {
    band_error(band, code_band);
    return false;
  }
  s32 t = 0;
  if (!synthesiser(band, tx->v_Arfcn, false, false, &t)) {
    band_error(band, code_synth);
    return false;
  }
  put_synthesiser(words, t);
  const bool high = band == 4 || band == 8;
  words[18] = static_cast<u16>(0x2000 | (high ? 0x200 : 0x100));
  words[19] = static_cast<u16>(0x2000 | (high ? 6 : 4));
  return true;
}

// A mode word of the band: {GSM 900, DCS 1800, PCS 1900, GSM 850}; 0 for another band.
u16 by_band(u32 band, const u16 (&w)[4]) {
  switch (band) {
    case 1: case 2: return w[0];
    case 4: return w[1];
    case 8: return w[2];
    case 16: return w[3];
    default: return 0;
  }
}

void put_mode(u16* words, u32 k, u16 mode) {
  words[2 * k] = static_cast<u16>(mode << 8);
  words[2 * k + 1] = static_cast<u16>(mode >> 8);
}

// The tuning's adjustment for the ranges (high or low power-level table).
s32 ft_adjust(u32 tuning, bool high, u32 t, u32 q) {
  return hwl_CalS8(tuning + (high ? 28 : 43) + 5 * t + q);
}

// The battery term of a tuning: 0 inside the thresholds or when the voltage is unknown.
bool volt_adjust(u32 tuning, u32 level, s32* adjust) {
  u32 mv = 0;
  if (!read_battery_voltage(&mv)) return false;
  const u32 half = level > hwl_CalU8(tuning + 63) ? 0 : 1;
  if (mv >= hwl_CalU16(HEE_BB_VBAT_HIGH_8PSK)) {
    *adjust = hwl_CalS8(tuning + 59 + half);
    return true;
  }
  if (mv <= hwl_CalU16(HEE_BB_VBAT_LOW_8PSK)) {
    *adjust = hwl_CalS8(tuning + 61 + half);
    return true;
  }
  return false;
}

}  // namespace

// ---- ranges and compensation ---------------------------------------------------------------------
u32 hwlrf4_4ReturnTempIndex(u32 bounds_at) {
  s32 t = 0;
  if (!read_radio_temperature(&t)) return 1;
  if (t > hwl_CalS32(bounds_at + 4)) return 2;
  return t >= hwl_CalS32(bounds_at) ? 1 : 0;
}

u32 hwlrf4_5ReturnFreqIndex(u32 bounds_at, u32 channel_index) {
  for (u32 i = 0; i < 4; ++i) {
    if (hwl_CalU16(bounds_at + 2 * i) >= channel_index) return i;
  }
  return 4;
}

// value += the reference of the level, then the range and battery adjustments, each only
// when it leaves the value non-negative. The reference table has fourteen levels: a level
// past them takes the last.
s32 hwlrf4_6CompensateParam(s32 value, u32 tuning, u32 band_at, u32 level, u32 t, u32 q) {
  const u32 offset = hwl_CalU8(band_at + HEE_BBB_TX_PCL_OFFSET);
  u32 k = (level > offset ? level : offset) - offset;
  if (k > 13) k = 13;
  value += hwl_CalU16(tuning + 2 * k);
  const s32 ft = ft_adjust(tuning, level > hwl_CalU8(tuning + 58), t, q);
  if (value + ft >= 0) value += ft;
  s32 volt = 0;
  if (volt_adjust(tuning, level, &volt) && value + volt >= 0) value += volt;
  return value;
}

s32 hwlrf4_7ComputeParamPwrIndep(u32 tuning, u32 t, u32 q) {
  s32 value = hwl_CalU16(tuning) + ft_adjust(tuning, false, t, q);
  s32 volt = 0;
  if (volt_adjust(tuning, 0, &volt)) value += volt;
  return value;
}

// ---- receive gain ---------------------------------------------------------------------------------
bool hwlrf4_3ComputeRxAgc(const t_hwlsyn_CtrlRfRx* rx, s16* gain_ref, u16* gain_word, bool packet) {
  u32 at = 0;
  if (!hwl_CalBand(rx->v_FreqBand, &at)) {
    band_error(rx->v_FreqBand, 0xE9040300);
    return false;
  }
  const u32 a = hwl_ChannelIndex(rx->v_FreqBand, rx->v_Arfcn);
  const s32 p = hwl_CalS16(at + HEE_BBB_PANT1 + (packet ? 2 : 0));
  const s32 b = rx->v_Agc > p ? rx->v_Agc : p;
  const s32 top = p + 190;
  s32 f = (top - (top < b ? top : b)) / 2;
  *gain_word = a_hwlrf_RxBestGain[static_cast<u32>(f) < 96 ? static_cast<u32>(f) : 95];
  const u32 t = hwlrf4_4ReturnTempIndex(HEE_BB_RF_TEMP_BOUND);
  const u32 q = hwlrf4_5ReturnFreqIndex(at + HEE_BBB_RX_CHAN_BOUND, a);
  const s32 fine = hwl_CalS8(at + (f > 28 ? HEE_BBB_FINE_GAIN : HEE_BBB_FINE_GAIN_LOW) + 5 * t + q);
  if (f < 17) f = 17;
  if (f > 87) f = 87;
  const s32 margin = hwl_CalU8(HEE_BB_RX_MARGIN + (packet ? 1 : 0));
  if (gain_ref != nullptr) *gain_ref = static_cast<s16>(fine / 4 + p + 190 + margin - 2 * f + 12);
  return true;
}

// ---- the fills -------------------------------------------------------------------------------------
void hwlrf4_11FillRxNormal(u16* words, t_hwlsyn_CtrlRfRx* rx, t_hwlsyn_CtrlRfTx*, const t_hwlrf_FmwParam*, s16* gain_ref) {
  u16 gain = 0;
  if (rx == nullptr || !hwlrf4_3ComputeRxAgc(rx, gain_ref, &gain, false)) return;
  fill_rx(words, rx, gain, false);
}

namespace {
void fill_multi_rx(u16* words, t_hwlsyn_CtrlRfRx* rx, s16* gain_ref) {
  u16 gain = 0;
  if (rx == nullptr || !hwlrf4_3ComputeRxAgc(rx, gain_ref, &gain, true)) return;
  fill_rx(words, rx, gain, true);
}
}  // namespace

void hwlrf4_12FillMultiRxGPRS(u16* words, t_hwlsyn_CtrlRfRx* rx, t_hwlsyn_CtrlRfTx*, const t_hwlrf_FmwParam*, s16* gain_ref) {
  fill_multi_rx(words, rx, gain_ref);
}

void hwlrf4_17FillMultiRxEGPRS(u16* words, t_hwlsyn_CtrlRfRx* rx, t_hwlsyn_CtrlRfTx*, const t_hwlrf_FmwParam*, s16* gain_ref) {
  fill_multi_rx(words, rx, gain_ref);
}

void hwlrf4_15FillRxFixedAgc(u16* words, t_hwlsyn_CtrlRfRx* rx, t_hwlsyn_CtrlRfTx*, const t_hwlrf_FmwParam* p, s16* gain_ref) {
  if (rx == nullptr) return;
  if (gain_ref != nullptr) *gain_ref = 0;
  fill_rx(words, rx, a_hwlrf_RxBestGain[p->v_FixedAttenuation % 96], false);
}

void hwlrf4_16FillMultiRxFixedAgc(u16* words, t_hwlsyn_CtrlRfRx* rx, t_hwlsyn_CtrlRfTx*, const t_hwlrf_FmwParam* p,
                                  s16* gain_ref) {
  if (rx == nullptr) return;
  if (gain_ref != nullptr) *gain_ref = 0;
  fill_rx(words, rx, a_hwlrf_RxBestGain[p->v_FixedAttenuation % 96], true);
}

void hwlrf4_14FillRxSynth(u16* words, t_hwlsyn_CtrlRfRx* rx, t_hwlsyn_CtrlRfTx*, const t_hwlrf_FmwParam*, s16*) {
  if (rx == nullptr) return;
  s32 t = 0;
  if (!known_band(rx->v_FreqBand) || !synthesiser(rx->v_FreqBand, rx->v_Arfcn, true, false, &t)) {
    band_error(rx->v_FreqBand, 0xE9040AFD);
    return;
  }
  put_register(words, 0, 0x10, band_bits(rx->v_FreqBand));
  put_synthesiser(words, t);
}

void hwlrf4_21FillTxNormal(u16* words, t_hwlsyn_CtrlRfRx*, t_hwlsyn_CtrlRfTx* tx, const t_hwlrf_FmwParam*, s16*) {
  if (tx == nullptr || !fill_tx(words, tx, 0xE9041400, 0xE90414FD)) return;
  put_mode(words, 0, by_band(tx->v_FreqBand, {0x70EB, 0xB0EB, 0xF0EB, 0x30EB}));
}

void hwlrf4_23FillTxCont(u16* words, t_hwlsyn_CtrlRfRx*, t_hwlsyn_CtrlRfTx* tx, const t_hwlrf_FmwParam*, s16*) {
  if (tx == nullptr || !fill_tx(words, tx, 0xE9041400, 0xE90414FD)) return;
  put_mode(words, 0, by_band(tx->v_FreqBand, {0x70EE, 0xB0EE, 0xF0EE, 0x30EE}));
  put_mode(words, 6, by_band(tx->v_FreqBand, {0x78FE, 0xB8FE, 0xF8FE, 0x38FE}));
}

void hwlrf4_24FillTxSynth(u16* words, t_hwlsyn_CtrlRfRx*, t_hwlsyn_CtrlRfTx* tx, const t_hwlrf_FmwParam*, s16*) {
  if (tx == nullptr) return;
  s32 t = 0;
  if (!synthesiser(tx->v_FreqBand, tx->v_Arfcn, false, false, &t)) {
    band_error(tx->v_FreqBand, 0xE90418FD);
    return;
  }
  put_synthesiser(words, t);
}

void hwlrf4_22FillMultiTx(u16* words, t_hwlsyn_CtrlRfRx*, t_hwlsyn_CtrlRfTx* tx, const t_hwlrf_FmwParam* p, s16*) {
  if (tx == nullptr) return;
  const u32 band = tx->v_FreqBand;
  u32 at = 0;
  if (!hwl_CalBand(band, &at)) {
    band_error(band, 0xE9041600);
    return;
  }
  const u32 t = hwlrf4_4ReturnTempIndex(HEE_BB_RF_TEMP_BOUND);
  const u32 q = hwlrf4_5ReturnFreqIndex(at + HEE_BBB_TX_CHAN_BOUND, hwl_ChannelIndex(band, tx->v_Arfcn));
  for (u32 slot = 0; slot < 4; ++slot) {
    u16* w = words + HWLRF_WORDS * slot;
    const t_hwlrf_TsMask& before = a_hwlrf_TsMask[slot];
    const t_hwlrf_TsMask& self = a_hwlrf_TsMask[slot + 1];
    if (self.v_Free == 0xFF) {
      if ((before.v_GMSK | before.v_8PSK) != 0) {
        w[4] = 0;
        w[5] = 0;
        w[8] = 0;
        w[9] = 0x1D00;
      }
      continue;
    }
    if (!fill_tx(w, tx, 0xE9041400, 0xE90414FD)) return;
    u16 mode = by_band(band, {0x70EB, 0xB0EB, 0xF0EB, 0x30EB});
    if (before.v_8PSK != 0 && self.v_GMSK != 0) mode = static_cast<u16>(mode + 0x0200);
    put_mode(w, 0, mode);
    u16 gain = by_band(band, {0x7800, 0xB800, 0xF800, 0x3800});
    if (self.v_8PSK != 0) {
      const u32 level = p->p_Pcl != nullptr ? p->p_Pcl[slot] : 0;
      const s32 g = hwlrf4_6CompensateParam(hwl_CalU16(at + HEE_BBB_TXAGC_MAX), at + HEE_BBB_TUNE_TXAGC, at, level, t, q);
      gain = static_cast<u16>(gain | ((255 - g) & 0xFF));
    }
    put_mode(w, 6, gain);
  }
}

// ---- the companion chip's transmit power registers, once per frame ---------------------------------
namespace {
void dac_reset_done(t_hwlcsl_IORB*) {}
}  // namespace

void hwlrf1_2Fint0Task(const t_hwlgpm_RadioInputData* ramp) {
  s32 first = -1;
  s32 last = -1;
  bool any_8psk = false;
  for (s32 s = 0; s < 4; ++s) {
    if (ramp->a_Type[s] == 0) continue;
    if (first < 0) first = s;
    last = s;
    any_8psk = any_8psk || ramp->a_Type[s] == 2;
  }
  if (first < 0) {
    if (v_hwlrf_ResetDac1Done == 0) {
      v_hwlrf_ResetDac1Done = 1;
      v_hwlrf_Dac1Rst = hwlcsl_Word(32, 0);
      s_hwlrf_Dac1Rst_IORB = t_hwlcsl_IORB{dac_reset_done, &v_hwlrf_Dac1Rst, 0, 1, HWLCSL_WRITE, 0};
      hwlcsl2_0Write(&s_hwlrf_Dac1Rst_IORB);
    }
  } else {
    u32 at = 0;
    if (!hwl_CalBand(ramp->v_FreqBand, &at)) {
      band_error(ramp->v_FreqBand, 0xE9030000);
      return;
    }
    const u32 t = hwlrf4_4ReturnTempIndex(HEE_BB_RF_TEMP_BOUND);
    const u32 q = hwlrf4_5ReturnFreqIndex(at + HEE_BBB_TX_CHAN_BOUND, hwl_ChannelIndex(ramp->v_FreqBand, ramp->v_Arfcn));
    const u32 gmsk_sign = (hwl_CalU32(HEE_BB_GMSK_BBT) >> 31) << 5;
    const u32 psk_sign = (hwl_CalU32(HEE_BB_8PSK_BBT) >> 31) << 5;
    const u32 gmsk = (hwl_CalU16(at + HEE_BBB_GMSK_BBT_GAIN) & 0x1Fu) | gmsk_sign;
    auto psk = [&](s32 slot) {
      const s32 v = hwlrf4_6CompensateParam(hwl_CalU16(at + HEE_BBB_8PSK_BBT_GAIN), at + HEE_BBB_TUNE_BBT, at,
                                            ramp->a_Pcl[slot], t, q);
      return (static_cast<u32>(v) & 0x1Fu) | psk_sign;
    };
    u32 l = 0;
    u32 fields = 0;
    u8 n = ramp->a_Type[last];
    for (s32 s = last; s >= first; --s) {
      const u8 type = ramp->a_Type[s];
      const u8 before = s > 0 ? ramp->a_Type[s - 1] : 0;
      bool add = false;
      u32 field = 0;
      if (type == 1 || type == 3) {
        if (s == first || before == 2) {
          add = true;
          field = type == 1 && n == 2 ? 0 : gmsk;
        }
      } else if (type == 2) {
        if (s == first || before != 0) {
          add = true;
          field = psk(s);
        }
      } else if (n == 1 || n == 3) {
        add = true;
        field = gmsk;
      } else if (n == 2) {
        add = true;
        field = psk(s);
      }
      if (add) {
        l = (l << 6) | (field & 0x3F);
        ++fields;
      }
      if (type != 0) n = type;
    }
    a_hwlrf_SCI[0] = hwlcsl_Word(23, a_hwlrf_Bien1[(last - first) & 3] & 0xFFFu);
    a_hwlrf_SCI[1] = hwlcsl_Word(12, l & 0xFFF);
    a_hwlrf_SCI[2] = hwlcsl_Word(13, (l >> 12) & 0xFFF);
    u32 reg32 = 0;
    if (any_8psk) {
      reg32 = static_cast<u32>(hwlrf4_7ComputeParamPwrIndep(at + HEE_BBB_TUNE_VREF, t, q)) & 0xFFF;
      v_hwlrf_ResetDac1Done = 0;
    } else {
      v_hwlrf_ResetDac1Done = 1;
    }
    a_hwlrf_SCI[3] = hwlcsl_Word(32, reg32);
    a_hwlrf_SCI[4] = hwlcsl_Word(15, 0);
    for (u32 i = 0; i < 2 * fields && 5 + i < 13; ++i) a_hwlrf_SCI[5 + i] = hwlcsl_Word(14, 0);
    const u16 length = static_cast<u16>(5 + 2 * fields);
    s_hwlrf_Fint0_IORB = t_hwlcsl_IORB{nullptr, a_hwlrf_SCI, 0, length, HWLCSL_WRITE, 0};
    hwlcsl2_0Write(&s_hwlrf_Fint0_IORB);
  }
  hwl_DpramWrite32(0x658, 0);
}

// ---- start-up --------------------------------------------------------------------------------------
void hwlrf_InitResources() {
  constexpr u16 kRxParam = 0x0080;
  constexpr u16 kTxParam = 0x0088;
  constexpr u16 kSpecialTxParam = 1;
  hwl_DpramWrite(0x6BC, 0x1FFF);
  hwl_DpramWrite(0x6BE, 0);
  hwl_DpramWrite(0x6C0, 0);
  v_hwlrf_AfcReg = static_cast<u16>(hwl_CalDcxoTune() & 0x3FFF);
  v_hwlrf_BaiPowReg1 = 0;
  v_hwlrf_BaiBbrSel = (kRxParam & 0x80) != 0 ? 0x20 : 0xA3;
  const u32 w = hwl_CalU32(HEE_BB_BBT_SEL);
  u16 bbt = static_cast<u16>(((w >> 27) & 7u) | ((w >> 30) & 1u) << 3 | ((w >> 31) & 1u) << 6);
  bbt = static_cast<u16>(bbt | ((kTxParam & 0x8000) != 0 ? 0x20 : 0x30) | 8);
  v_hwlrf_BaiBbtSel = bbt;
  v_hwlrf_BaiBien0 = hwl_CalU16(HEE_BB_BIEN0_DEFAULT);
  hwl_DpramWrite(0xD8, static_cast<u16>(hwl_DpramPeek(0xD8) | kRxParam | 8));
  hwl_DpramWrite(0xDA, kTxParam & 0x80EE);
  hwl_DpramWrite(0x74, kSpecialTxParam);
  std::memset(a_hwlrf_Bien1, 0, sizeof a_hwlrf_Bien1);
  std::memset(a_hwlrf_TsMask, 0, sizeof a_hwlrf_TsMask);
  v_hwlrf_DtxModeSet = 0;
  v_hwlrf_ReducePagingModeSet = 0;
  // The companion's register 32 is 0 from its own reset: nothing to reset until a frame
  // has used 8PSK. (Sending it at the first frame would add a fifth serial-link request to
  // the four the start-up's first frame already has in flight.)
  v_hwlrf_ResetDac1Done = 1;
}
