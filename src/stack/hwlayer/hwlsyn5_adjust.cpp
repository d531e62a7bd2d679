// The radio adjustments: transmit power levels and per-slot modulation, timing and
// frequency corrections, the AFC reset, the GSM time of the frame and the start limits of
// the burst controls (see hwlayer/hwlsyn_ctrl.h). The deep-channel table and the AFC DAC's
// first word are the start-up's (hwlsyn1_frame.cpp).
#include <cstring>

#include "hwl_internal.h"
#include "hwlayer/hwlrf.h"
#include "hwlayer/hwlsyn.h"
#include "hwlsyn_state.h"
#include "power/dpw_pm.h"
#include "storage/param.h"


namespace {

constexpr s16 kToiMin = -1;
constexpr s16 kToiLimit = 5000;

}  // namespace

void hwlsyn5_0CtrlSetTxPower(t_hwlsyn_CtrlSetTxPower* p) {
  std::memcpy(s_hwlsyn_RampData.a_Pcl, p->s_Input.a_TxLevel, sizeof s_hwlsyn_RampData.a_Pcl);
  s_hwlsyn_RampData.v_FreqBand = p->s_Input.v_FreqBand;
  v_hwlsyn_RampAction = 0;
}

void hwlsyn5_5CtrlSetTxType(t_hwlsyn_CtrlSetTxType* p) {
  u32 first = 0;
  while (first < 4 && p->s_Input.a_TxType[first] == 0) ++first;
  for (u32 i = first; i < 4; ++i) a_hwlsyn_TxType[i] = p->s_Input.a_TxType[i];
}

void hwlsyn5_1CtrlAdjustToi(t_hwlsyn_CtrlAdjustToi* p) {
  const s16 offset = p->s_Input.v_TimingOffset;
  hwl_Trace({0x0D2B});
  hwl_Trace({0x28E5, static_cast<u16>(offset)});
  if (offset < kToiMin || offset >= kToiLimit) {
    hwl_Trace({0x295D, static_cast<u16>(offset)});
    hwl_Fatal(0xEA050101);
  }
  hwlrf2_3AdjustToi(offset);
  // Two frame starts later the audio device is told to resynchronise.
  v_hwlsyn_AudioSyncCounter = 2;
}

void hwlsyn5_7CtrlAdjustFoi(t_hwlsyn_CtrlAdjustFoi* p) {
  const s32 offset = p->s_Input.v_FrequencyOffset;
  v_dpw_SumDeltaFoi += offset;
  u32 band_at = 0;
  s32 correction = 0;
  if (!hwl_CalBand(p->s_Input.v_FreqBand, &band_at)) {
    hwl_Trace({0x2958, p->s_Input.v_FreqBand});
    hwl_Fatal(0xEA050701);
  } else {
    // offset x the band's step / 65536, rounded away from zero.
    const s64 product = static_cast<s64>(offset) * hwl_CalU16(band_at + HEE_BBB_FOI_STEP);
    const s64 magnitude = ((product < 0 ? -product : product) + 65535) / 65536;
    correction = static_cast<s32>(product < 0 ? -magnitude : magnitude);
  }
  const s32 value = (static_cast<s32>(v_hwlrf_AfcReg & 0x3FFFu) + correction) & 0x3FFF;
  v_hwlrf_AfcReg = static_cast<u16>((v_hwlrf_AfcReg & 0xC000u) | static_cast<u32>(value));
}

void hwlsyn5_8CtrlResetAfc() {
  hwlrf2_5UpdateCDAC();
  hwlrf1_4ResetAfc();
}

void hwlsyn6_0CtrlGsmTime(t_hwlsyn_CtrlGsmTime* p) {
  hwl_Trace({0x0403, p->s_Input.v_FnDiv51, p->s_Input.v_FnMod51});
  v_hwlsyn_FrameNumber = p->s_Input.v_FnMod51 + 51u * p->s_Input.v_FnDiv51;
  v_hwlsyn_T2 = static_cast<u8>(v_hwlsyn_FrameNumber % 26);
}

void hwlsyn7_0CtrlGetStartLimit(t_hwlsyn_CtrlGetStartLimit* p) {
  hwl_Trace({0x0D2D});
  p->s_Output.v_ResourceLimit = hwlrf6_2GetStartLimit(p->s_Input.v_ResourceType);
}
