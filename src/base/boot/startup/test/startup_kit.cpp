// The start-up's part of a test image (see startup_kit.h).
#include "startup_kit.h"

#include "chip/intc.h"
#include "drivers/intc.h"
#include "drivers/kid.h"
#include "drivers/timers.h"
#include "hwlayer/hwlgpm.h"
#include "init/msg_history.h"
#include "layer1/l1s.h"
#include "startup/din_int.h"
#include "startup/din_ram.h"
#include "startup/din_services.h"
#include "startup/startup.h"

namespace {

constexpr u32 kTestSource = 12;  // no device drives it; lines 3, 4 and 7 stay masked for the power manager
void (*g_handler)() = nullptr;

void test_source_routine(t_kidDevAddrTblElm*) {
  intc_model_set_source(kTestSource, false);
  if (g_handler != nullptr) g_handler();
}

}  // namespace

void sk_SetTestSourceHandler(void (*handler)()) { g_handler = handler; }

namespace {
void start_up_units(u8 ram_mode) {
  din2_00InitRam(DIN_RAM_UNLOCK);
  din2_00InitRam(DIN_RAM_DRIVER_DATA);
  din2_00InitRam(ram_mode);
  din0_9HardwareInit();
  din2_28InitWDRUnit(0);
  intc_model_set_source(kTestSource, false);
  din2_99RegisterRawInteruptHandlerServiceTask(kTestSource, test_source_routine);
  INTC1_17RegisterIST(kTestSource, InterruptHandler_IRQ);
  INTC1_04EnableIID(kTestSource);
}
}  // namespace

void sk_StartUpUnits() { start_up_units(DIN_RAM_ALL); }
void sk_RestartUnits() { start_up_units(DIN_RAM_KEEP_PROTECTED); }

void sk_StartFrames() {
  l1s_InitData();
  din3_SetFrameNumberSource(l1s9_43GetFn);
  // As ENV: the frame interrupt first, then the hardware layer's start (its DSP boot),
  // which keeps a frame request pending over the start.
  kid3_04Ioctl(TBU, 0, 4, 0);
  din2_02EnableInterrupt(DIN_MASK_FRAME);
  hwlgpm1_0Init();
  p_hwlgpm_CurrentFint0Function = l1s58_9TdmaInterrupt;
}

void sk_RaiseTestSource() { intc_model_set_source(kTestSource, true); }

std::vector<u32> sk_ErrorReports(u32 from) {
  std::vector<u32> codes;
  for (u32 i = from; i != v_dbg_MsgHistoryIdx; i = (i + 1) % DBG_MSG_HISTORY_SIZE) {
    if (v_dbg_MsgHistoryTx[i] == DBG_HISTORY_ERROR) codes.push_back(v_dbg_MsgHistoryTypeLen[i]);
  }
  return codes;
}
