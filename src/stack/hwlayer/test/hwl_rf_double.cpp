#include "hwl_rf_double.h"

#include <cstring>

#include "hwl_internal.h"
#include "hwlayer/hwlrf.h"
#include "hwlayer/hwlsyn_ctrl.h"

std::vector<HwlRfReservation> g_rf_reservations;
s16 g_rf_gain = 0;
std::vector<u8> g_rf_dtx;
std::vector<u8> g_rf_reduced_paging;
u32 g_rf_afc_resets = 0;
u16 v_hwlrf_AfcReg = 0;

namespace {
bool is_transmit(u32 kind) { return kind == 0 || kind == 1 || kind == 7 || kind == 10 || kind == 12; }

// The radio's band bits (bits 14..15 of register 0x00's word) and synthesiser word of a
// channel, as the DSP model reads them back.
bool radio_words(u8 band_code, u16 arfcn, bool receive, u16* band_word, u16* synthesiser) {
  s32 tenths = 0;  // 10 x the frequency in MHz, minus 2
  u16 bits = 0;
  s32 rx = 0;
  const s32 n = arfcn & 0x7FFF;
  switch (band_code) {
    case 1: case 2: tenths = 8898 + 2 * (n >= 125 ? n - 1024 : n); bits = 1; rx = 451; break;
    case 4: tenths = 17100 + 2 * (n - 512); bits = 2; rx = 951; break;
    case 8: tenths = 18500 + 2 * (n - 512); bits = 3; rx = 801; break;
    case 16: tenths = 8240 + 2 * (n - 128); bits = 0; rx = 451; break;
    default: return false;
  }
  *band_word = static_cast<u16>(bits << 14 | 0x0600);
  *synthesiser = static_cast<u16>(tenths + (receive ? rx : 0));
  return true;
}

// The register words of `area` and one event list at quarter bit `date` of the next frame,
// for the DSP model to tune to the channel.
void program(u32 list, u8 area, u8 band_code, u16 arfcn, u16 date, bool receive, bool multislot = false) {
  u16 band_word = 0;
  u16 synthesiser = 0;
  if (!radio_words(band_code, arfcn, receive, &band_word, &synthesiser)) return;
  if (multislot) --synthesiser;  // a multislot reception tunes one lower
  if (v_hwlrf_DescrCount == 0) {
    hwl_DpramPoke(0x658, 0);
    hwl_DpramPoke(0x65A, 0);
  }
  const u32 a = 0x6BC + 40u * area;
  for (u32 i = 0; i < 20; ++i) hwl_DpramPoke(a + 2 * i, 0);
  hwl_DpramPoke(a + 0, static_cast<u16>(band_word << 8));
  hwl_DpramPoke(a + 2, static_cast<u16>(band_word >> 8 | 0x10));
  hwl_DpramPoke(a + 4, static_cast<u16>((synthesiser & 0xFF) << 8));
  hwl_DpramPoke(a + 6, static_cast<u16>(0x100 | synthesiser >> 8));
  constexpr s16 kListDelay[4] = {-304, -18, -340, -1};
  hwlrf2_4BuildDescriptor(list, area, static_cast<s16>(date - kListDelay[list]), 0, 0, -32768);
}
}  // namespace

void hwlrf2_0PutResource(u32 kind, const void* rf, const t_hwlrf_FmwParam* param, s16* gain) {
  HwlRfReservation r{kind, param->v_RxWinNumber, 0xFFFF, 0, {}, param->v_TimingAdvance};
  if (rf != nullptr && is_transmit(kind)) {
    const auto* tx = static_cast<const t_hwlsyn_CtrlRfTx*>(rf);
    r.arfcn = tx->v_Arfcn;
    r.band = tx->v_FreqBand;
    if (kind == 0 || kind == 1 || kind == 7) program(0, 2, tx->v_FreqBand, tx->v_Arfcn, tx->v_Start, false);
  } else if (rf != nullptr) {
    const auto* rx = static_cast<const t_hwlsyn_CtrlRfRx*>(rf);
    r.arfcn = rx->v_Arfcn;
    r.band = rx->v_FreqBand;
    const bool windowed = kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 21;
    if (windowed) program(2, param->v_RxWinNumber, rx->v_FreqBand, rx->v_Arfcn, rx->v_Start, true);
    if (kind == 6) program(3, 1, rx->v_FreqBand, rx->v_Arfcn, rx->v_Start, true);
    if (kind == 8 || kind == 9) program(2, param->v_RxWinNumber, rx->v_FreqBand, rx->v_Arfcn, rx->v_Start, true, true);
  }
  if (param->p_TsMaskRx != nullptr) std::memcpy(r.rx_mask, param->p_TsMaskRx, 4);
  g_rf_reservations.push_back(r);
  *gain = g_rf_gain;
}
void hwlrf2_1SetDtx(u8 on) { g_rf_dtx.push_back(on); }
void hwlrf2_2SetReducePaging(u8 on) { g_rf_reduced_paging.push_back(on); }
void hwlrf2_5UpdateCDAC() {}
void hwlrf1_4ResetAfc() { ++g_rf_afc_resets; }

void rf_double_reset() {
  g_rf_reservations.clear();
  g_rf_gain = 0;
  g_rf_dtx.clear();
  g_rf_reduced_paging.clear();
  g_rf_afc_resets = 0;
  v_hwlrf_AfcReg = 0;
}
