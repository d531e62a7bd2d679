// The background task Task0 (priority 0) and the initialisers the start-up runs around the
// kernel configuration.
//
// Task0 runs only when no other task is ready. Its first run finishes the initialisation,
// sends the environment process the start message (transmitter and receiver 9, operation
// the start type) and then loops for ever: a watchdog kick, then one pass of the background
// loop (the power manager's, dpw0_0BackgroundLoop, or the factory test's for mode 0xB0). In a factory-test or
// serial-link-test mode it only kicks the watchdog between interrupts; in the
// serial-link test the protocol processes are first redirected to the serial link process.
#include "drivers/scc.h"
#include "init/defense.h"
#include "init/din_status.h"
#include "factory/tat.h"
#include "kernel/rtk.h"
#include "klib/dmm.h"
#include "klib/ost.h"
#include "mm/mm.h"
#include "power/dpw_pm.h"
#include "rema/rema.h"
#include "mmi_files/gfl.h"
#include "trace/trace.h"
#include "startup/din_fatal.h"
#include "startup/din_services.h"
#include "startup/startup.h"
#include "startup_internal.h"
#include "storage/tffsal.h"
#include "supervisor/rap.h"

namespace {

constexpr u32 kStartMessageSize = 8;
constexpr t_ProcessName kSerialLinkProcess = 19;
// Radio resources, MAC, the trace process, SIM access, the call-manager router, call
// control, supplementary services, SMS control, circuit mobility management, LAPDm, the
// melody process and the user interface: served by the serial link process in the test.
constexpr t_ProcessName kSerialLinkTestProcesses[] = {3, 2, 66, 20, 25, 26, 27, 28, 14, 1, 11, 54};

// The dynamic memory manager's set-up for the packet-data path.
void din5_SetUpDmm() {
  dmm0_0Init();
  dmm0_1AssociatePool(2, 15, 40);
  dmm0_1AssociatePool(4, 55, 80);
  dmm0_7LimitAcces(2);
}

}  // namespace

void din5_10InitExternalComponentBeforeRTK() {
  // The default locale and the UCS hash table join with their subsystems.
  gfl00_01Initialisations();
  rap1_7Init();
}

void din5_11InitExternalComponentAfterRTK() {
  din5_SetUpDmm();  // for the packet-data layers
  din5_SetUpDmm();  // for the dynamic memory manager's own users
  ost0_0InitSysTime();
  ost1_0InitTaskTimers();
  rema0_00Init();
}

void din4_2InitSem() { tffs::InitFFS(); }

void din5_5InitCMR() {
  cmr_init_local_data();
  cmr_InitTask();
}

void din0_11SendWatchdogErrorToPC() {
  // The error frame of a fatal error, with the code that tells the tracer the phone was
  // restarted by its watchdog (and no process state).
  constexpr u32 code = DIN_ERR_WATCHDOG_TO_PC;
  const u8 record[DIN_FATAL_RECORD_SIZE] = {DIN_FATAL, 0, static_cast<u8>(code >> 24), static_cast<u8>(code >> 16),
                                            static_cast<u8>(code >> 8), static_cast<u8>(code)};
  sendError(record);
  // The frame goes out by polling; the serial link that opens the trace's UART next
  // empties the UART's FIFO, so the frame must have left it first.
  if (tra1_28GetActiveDevice() != DRV_USB) din2_WaitUartTxIdle(v_din_TraceOnUart0 == 1 ? 0 : 1);
  v_din_SendWatchDogError = 0;
}

void Task0() {
  v_din_RTKInitComplete = 1;
  din5_11InitExternalComponentAfterRTK();
  mc_rtk_enable_int();
  RtkLeaveRegion();  // the tasks started by the configuration run now, by priority
  if (v_din_SendWatchDogError != 0) din0_11SendWatchdogErrorToPC();

  void* start = RtkGetMemory(kStartMessageSize);
  if (start != nullptr) {
    // Logged first: ENV pre-empts the background task as soon as the message is sent.
    tra1_3trace(TRA_INDEX_STARTUP, "sends ENV the start message 0x%04X", v_din_EnvTypeMsg);
    Rtk05_2SendMsgToProcess(DIN_ENV_PROCESS, DIN_ENV_PROCESS, v_din_EnvTypeMsg, start);
  }
  dpw0_4InitContext();

  const bool test_mode = (s_din_InitStatus & (DIN_STATUS_TAT_MODE | DIN_STATUS_SSITT_MODE)) != 0;
  if (!test_mode || p_din_BackgroundPass == tat10_08BackGroundLoopInCustomerMode) {
    for (;;) {
      din2_29StartWDTimer();
      p_din_BackgroundPass();
    }
  }
  if ((s_din_InitStatus & DIN_STATUS_SSITT_MODE) != 0) {
    for (t_ProcessName p : kSerialLinkTestProcesses) Rtk06_2ReplaceProcess(p, kSerialLinkProcess);
  }
  // Test modes never enter the power manager's sleep. On the host the loop waits for the
  // next interrupt between kicks (virtual time moves only there).
  for (;;) {
    din2_29StartWDTimer();
    SCC_WaitForInterrupt();
  }
}
