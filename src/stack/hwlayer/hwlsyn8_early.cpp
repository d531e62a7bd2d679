// Early results: layer 1 may have burst and block results reported from the PIO interrupt
// as soon as the DSP has them, instead of waiting for the latch at FINT1 (see
// hwlayer/hwlsyn_ctrl.h). The call-back runs inside the PIO interrupt and reads the
// results with the ordinary read calls, which clear the ready bits.
#include "hwl_internal.h"
#include "hwlayer/hwlsyn.h"
#include "hwlsyn_state.h"


namespace {
constexpr u16 kBlockEvent = 0x2000;   // DPRAM 0x04 bit 13, FRU_dsp2 bit 13
constexpr u16 kBurstEvents = 0x00FF;  // DPRAM 0x06 bits 0..7, FRU_dsp3 bits 0..7
}  // namespace

void hwlsyn8_0CtrlInitDspResOnSPIF(t_hwlsyn_CtrlInitDspSPIFRes* p) {
  hwl_Trace({0x0D2F});
  p_hwlsyn_DspSPIFResFunction = p->s_Input.p_DspSPIFResFunction;
  hwl_Trace({0x112F});
}

void hwlsyn8_1CtrlSetDspResOnSPIF(t_hwlsyn_CtrlSetDspSPIFRes* p) {
  if (p->s_Input.v_DspSPIFResMode == 1) {
    if (p_hwlsyn_DspSPIFResFunction == nullptr) {
      hwl_Fatal(0xEA080101);
      return;
    }
    hwl_DpramWrite(0x04, static_cast<u16>(hwl_DpramPeek(0x04) | kBlockEvent));
    hwl_DpramWrite(0x06, static_cast<u16>(hwl_DpramPeek(0x06) | kBurstEvents));
  } else if (p->s_Input.v_DspSPIFResMode == 0) {
    hwl_DpramWrite(0x04, static_cast<u16>(hwl_DpramPeek(0x04) & ~kBlockEvent));
    hwl_DpramWrite(0x06, static_cast<u16>(hwl_DpramPeek(0x06) & ~kBurstEvents));
  }
}

void hwlsyn8_4CtrlResetFruOnSPIF(t_hwlsyn_CtrlResetFruOnSPIF* p) {
  if (p->s_Input.v_ResetFruOnSpif != 0) return;
  hw_write32(hwl_FruDsp(2), static_cast<u16>(~kBlockEvent));
  hwl_Trace({0x1782, kBlockEvent, hwl_Qbc()});
}

void hwlsyn8_2DspResOnSPIFBurstTreatment() {
  hwl_Log(0x131, 0);
  hwl_Trace({0x0D31});
  const u16 pending = v_hwlsyn_FruDsp3OnPIO;
  for (u32 w = 0; w < 8; ++w) {
    // A call-back may read several windows: one call per window still waiting.
    if ((pending & (1u << w)) == 0 || v_hwlsyn_FruDsp3OnPIO == 0) continue;
    if (p_hwlsyn_DspSPIFResFunction != nullptr) p_hwlsyn_DspSPIFResFunction(1);
  }
  hwl_Trace({0x1131});
  hwl_Log(0x131, 1);
}

void hwlsyn8_3DspResOnSPIFBlockTreatment() {
  hwl_Log(0x132, 0);
  hwl_Trace({0x0D32});
  if (v_hwlsyn_FruDsp2Saved != 0 && p_hwlsyn_DspSPIFResFunction != nullptr) p_hwlsyn_DspSPIFResFunction(2);
  hwl_Trace({0x1132});
  hwl_Log(0x132, 1);
}
