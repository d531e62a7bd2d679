#include "hwl_rf_double.h"

#include <cstring>

#include "hwl_internal.h"
#include "hwlayer/hwlsyn_ctrl.h"

std::vector<HwlRfReservation> g_rf_reservations;
s16 g_rf_gain = 0;
std::vector<u8> g_rf_dtx;
std::vector<u8> g_rf_reduced_paging;
u32 g_rf_afc_resets = 0;
u16 v_hwlrf_AfcReg = 0;

namespace {
bool is_transmit(u32 kind) { return kind == 0 || kind == 1 || kind == 7 || kind == 10 || kind == 12; }
}  // namespace

void hwlrf2_0PutResource(u32 kind, const void* rf, const t_hwlrf_FmwParam* param, s16* gain) {
  HwlRfReservation r{kind, param->v_RxWinNumber, 0xFFFF, 0, {}, param->v_TimingAdvance};
  if (rf != nullptr && is_transmit(kind)) {
    const auto* tx = static_cast<const t_hwlsyn_CtrlRfTx*>(rf);
    r.arfcn = tx->v_Arfcn;
    r.band = tx->v_FreqBand;
  } else if (rf != nullptr) {
    const auto* rx = static_cast<const t_hwlsyn_CtrlRfRx*>(rf);
    r.arfcn = rx->v_Arfcn;
    r.band = rx->v_FreqBand;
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
