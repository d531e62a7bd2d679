// The start-up sequence: from the end of the reset code to the kernel configuration, with
// the starting-mode handshake on the first UART.
//
//   din0_0Startup: cold start or watchdog restart -> regions, hardware, build identity
//   din0_0Main:    handshake ('I' offered, one byte back) -> tracer -> starting mode ->
//                  watchdog -> components before the kernel -> Rtk00Go
//
// The handshake (docs/formats/startup-handshake.md): up to two attempts of up to four
// rounds each; a round sends 'I' on the first UART, waits 5 ms and polls the receiver
// once. The first attempt runs at 115,200 baud, the second at 460,800; the byte received
// is echoed; without a byte the UART ends at 115,200 and the start is normal.
//
// The starting mode: the byte selects a PC tracer ('a', 'b', 'c'), a normal start, or (in a
// factory build only, see v_din_FactoryAccessBuild) a factory-test or serial-link-test
// start, which open the phone's data to an unauthenticated tool.
//
// Runs once per reset on the reset context with IRQ and FIQ masked, without the kernel.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "cipher/cipher.h"
#include "imaging/iss.h"
#include "imaging/jdu.h"
#include "display/lcd.h"
#include "drivers/cgu.h"
#include "drivers/csl_iis.h"
#include "drivers/fci.h"
#include "drivers/iic.h"
#include "drivers/iss2int.h"
#include "drivers/kid.h"
#include "drivers/pdcu.h"
#include "power/dpw_pm.h"
#include "drivers/pins.h"
#include "drivers/timers.h"
#include "drivers/uart.h"
#include "drivers/vde.h"
#include "sim/usim.h"
#include "env/env.h"
#include "factory/tat.h"
#include "init/defense.h"
#include "init/din_status.h"
#include "kernel/rtk.h"
#include "klib/version.h"
#include "mmi_files/gfl.h"
#include "platform/bus.h"
#include "trace/trace.h"
#include "startup/din_crash.h"
#include "startup/din_fatal.h"
#include "startup/din_int.h"
#include "startup/din_ram.h"
#include "startup/din_services.h"
#include "startup/startup.h"
#include "startup_internal.h"

// ---- start-up state -----------------------------------------------------------------------------------
u8 v_din_InitMode = 0;
u8 v_din_UsbTatMode = 0;
u8 v_din_SendWatchDogError = 0;
u8 v_din_startup = 0;
u8 v_din_UsbTraceAppPresent = 0;
u8 v_din_InitStatusUart0 = DIN_NO_BYTE;
u8 v_din_InitStatusUart1 = DIN_NO_BYTE;
u16 v_din_EnvTypeMsg = DIN_START_NONE;
u32 v_din_WatchdogRamdump = 0;

char v_dbg_SoftwareVersion[16];
char v_dbg_BuildTime[16];
char v_dbg_BuildDate[16];
u32 v_dbg_BinaryChecksum = 0;
u32 v_dbg_TFSFileChecksum = 0;

t_din_BackgroundPass p_din_BackgroundPass = dpw0_0BackgroundLoop;

void din0_InitStartupData() {
  v_din_InitMode = 0;
  v_din_UsbTatMode = 0;
  v_din_SendWatchDogError = 0;
  v_din_startup = 0;
  v_din_UsbTraceAppPresent = 0;
  v_din_InitStatusUart0 = DIN_NO_BYTE;
  v_din_InitStatusUart1 = DIN_NO_BYTE;
  v_din_InitStatusUSB = 2;
  v_din_EnvTypeMsg = DIN_START_NONE;
  v_din_WatchdogRamdump = 0;
  v_din_Uart0_speed = UART_SPEED_115200;
  v_din_Uart1_speed = UART_SPEED_115200;
  v_din_tatUart = 0;
  std::memset(v_dbg_SoftwareVersion, 0, sizeof v_dbg_SoftwareVersion);
  std::memset(v_dbg_BuildTime, 0, sizeof v_dbg_BuildTime);
  std::memset(v_dbg_BuildDate, 0, sizeof v_dbg_BuildDate);
  v_dbg_BinaryChecksum = 0;
  v_dbg_TFSFileChecksum = 0;
  p_din_BackgroundPass = dpw0_0BackgroundLoop;
  v_din_FrameChecksum = 0;
  v_dinScClockStatus = 0;
  v_dinDeepChannel = 0;
}

void din0_5NullProcedure() {}

// ---- the start-up routine ---------------------------------------------------------------------------------
namespace {

constexpr u32 kTestModeBits = DIN_STATUS_TAT_MODE | DIN_STATUS_SSITT_MODE;
constexpr u32 kStartCleared = DIN_STATUS_TAT_Y | DIN_STATUS_TAT_Z | kTestModeBits;

// The fatal-error handler writes its frames with the polled UART service.
void din0_SendByteForFatalPath(u8 byte, u8 uart) { din2_50SendByteOnUart(byte, uart); }
const t_din_TraceOutput kFatalPathOutput = {din0_SendByteForFatalPath, nullptr};

void din0_FillBuildIdentity() {
  // A fixed field: the version's characters, zero-padded, a terminator only if they leave room.
  const char* version = GetBuildSoftwareVersion();
  std::memset(v_dbg_SoftwareVersion, 0, sizeof v_dbg_SoftwareVersion);
  std::memcpy(v_dbg_SoftwareVersion, version, std::min(std::strlen(version), sizeof v_dbg_SoftwareVersion));
  // The version record's build time and date and the two checksum words in flash are not
  // part of the host image: they stay empty.
}

}  // namespace

void din0_0Startup(u32 entry_register) {
  v_din_StackAtReset = entry_register;
  din3_SetTraceOutput(&kFatalPathOutput);
  din3_SetWatchdogRestart(din2_WatchdogRestartForFatal);
  din3_SetMailboxWalker(Rtk70_12WalkMailbox);
  din3_SetFatalHardware(&k_din2_FatalHardware);
  din3_SetCrashEvidence(&k_din_CrashEvidence);
  t_din_Protected* p = din2_Protected();
  if (p->gv_HWReset_OTP_Lock != 0) {
    // The flash driver restarted the phone through the watchdog: not an expiry.
    p->gv_HWReset_OTP_Lock = 0;
    p->v_din2_WatchdogExpired = 0;
    v_hen_RamdumpOn = 0;
  }
  din0_50TreatmentRamdumpByTarvik();
  if (p->v_din2_WatchdogExpired == 1) {
    const bool normal = v_din_ErrorByMacro == 1 || v_din_ErrorByMacro == 2 || v_hen_RamdumpOn == 0;
    if (normal) {
      din2_00InitRam(DIN_RAM_UNLOCK);
      din2_00InitRam(DIN_RAM_DRIVER_DATA);
      din0_9HardwareInit();
      din0_60LCDInitForFastBoot();
      din2_00InitRam(DIN_RAM_KEEP_PROTECTED);
      v_din_WatchdogRamdump = 1;
      // The start after a watchdog or fatal-error restart is reported to the environment
      // process as such (start type 0x0918).
      p->v_din_ErrorInit = 1;
      tra1_3trace(TRA_INDEX_STARTUP, "reset after a watchdog expiry; protected RAM kept (error code 0x%08X)",
                  v_din_ErrorCode);
    } else {
      v_din_WatchdogRamdump = 0;
      tra1_3trace(TRA_INDEX_STARTUP, "reset after a watchdog expiry; RAM kept for the dump");
    }
  } else {
    tra1_3trace(TRA_INDEX_STARTUP, "reset: cold start");
    din2_00InitRam(DIN_RAM_UNLOCK);
    din2_00InitRam(DIN_RAM_DRIVER_DATA);
    din2_00InitRam(DIN_RAM_ALL);
    din0_9HardwareInit();
    din0_60LCDInitForFastBoot();
  }
  v_din_PC_Tracer_Presence = 0;
  s_din_InitStatus &= ~kStartCleared;
  din0_FillBuildIdentity();
  din0_63InitMaximPmuI2cLine();
  if (p->v_din2_WatchdogExpired == 1 && v_din_WatchdogRamdump == 0) {
    din3_0GeneralDefense(DIN_FATAL, DIN_ERR_WATCHDOG, 0, 0);
  }
  din2_97EnableUtRamBurstMode();
  v_din_EnvTypeMsg = DIN_START_NONE;
  dpw0_41InitVar();
  din0_0Main();
}

// ---- the handshake and the kernel -------------------------------------------------------------------------
namespace {

void din0_SetUart0Speed(u32 code) {
  v_din_Uart0_speed = code;
  kid3_04Ioctl(UART, 0, UART_CTRL_SET_SPEED, code);
}

// Two attempts of four rounds; the received byte ends up in v_din_InitStatusUart0.
void din0_Handshake() {
  for (u32 attempt = 0; attempt < 2; ++attempt) {
    for (u32 round = 0; round < 4 && v_din_InitStatusUart0 == DIN_NO_BYTE; ++round) {
      din2_50SendByteOnUart(DIN_HANDSHAKE_OFFER, 0);
      din2_04PassiveWait(5);
      din2_52InitStatusReceivedByte(0);
    }
    if (v_din_InitStatusUart0 != DIN_NO_BYTE) {
      din2_50SendByteOnUart(v_din_InitStatusUart0, 0);  // the echo
      return;
    }
    din0_SetUart0Speed(attempt == 0 ? UART_SPEED_460800 : UART_SPEED_115200);
  }
}

bool din0_IsTracerByte(u8 byte) { return byte == 'a' || byte == 'b' || byte == 'c'; }

void din0_UpdateWatchdogReport() {
  const bool no_device = tra1_28GetActiveDevice() == DRV_NO;
  v_din_SendWatchDogError =
      (v_din_PC_Tracer_Presence == 2 || no_device) && din2_Protected()->v_din2_WatchdogExpired == 1 ? 1 : 0;
}

}  // namespace

u8 din0_16UartTraceStartingmodes(u8* status) {
  v_din_PC_Tracer_Presence = 2;
  if (din0_IsTracerByte(*status)) {
    v_din_TraceType = *status;
    return 1;
  }
  v_din_TraceType = 0;
  v_din_PC_Tracer_Presence = 0;
  return 0;
}

void din0_0Main() {
  const u16 kept = v_din_EnvTypeMsg;
  v_din_InitStatusUSB = 2;
  v_din_InitStatusUart0 = DIN_NO_BYTE;
  v_din_InitStatusUart1 = DIN_NO_BYTE;
  din0_SetUart0Speed(UART_SPEED_115200);
  v_din_Uart1_speed = UART_SPEED_115200;
  kid3_04Ioctl(UART, 1, UART_CTRL_SET_SPEED, UART_SPEED_115200);

  din0_Handshake();

  // Where the PC tracer is.
  v_din_TraceOnUart0 = din0_16UartTraceStartingmodes(&v_din_InitStatusUart0);
  din2_Protected()->v_din_TraceOnUart1 = 0;
  if (v_din_TraceOnUart0 == 0) {
    din2_Protected()->v_din_TraceOnUart1 = din0_16UartTraceStartingmodes(&v_din_InitStatusUart1);
    if (din2_Protected()->v_din_TraceOnUart1 == 0) {
      v_din_PC_Tracer_Presence = v_din_UsbTraceAppPresent != 0 ? 3 : 0;
      v_din_TraceType = 0;
    }
  }
  din0_UpdateWatchdogReport();

  din0_10StartingModes();
  if (v_din_InitStatusUart0 == DIN_NO_BYTE) {
    tra1_3trace(TRA_INDEX_STARTUP, "no answer to the handshake; start type 0x%04X", v_din_EnvTypeMsg);
  } else {
    tra1_3trace(TRA_INDEX_STARTUP, "handshake answered 0x%02X; start type 0x%04X, tracer presence %u",
                v_din_InitStatusUart0, v_din_EnvTypeMsg, v_din_PC_Tracer_Presence);
  }

  // The first UART's clock: gated automatically when no tool answered there.
  if (v_din_InitStatusUart0 == DIN_NO_BYTE) {
    kid3_04Ioctl(CGU, CGU_DOMAIN_SC, 9, 0x80);
    kid3_04Ioctl(CGU, CGU_DOMAIN_SC, 9, 0x100);
  } else {
    kid3_04Ioctl(CGU, CGU_DOMAIN_SC, 11, 0x80);
  }
  din2_28InitWDRUnit(1);
  if (kept == DIN_START_RESTART) v_din_EnvTypeMsg = DIN_START_RESTART;
  din0_UpdateWatchdogReport();
  din5_10InitExternalComponentBeforeRTK();
  din2_01InitRtk();
}

// ---- the starting mode --------------------------------------------------------------------------------------
namespace {

enum t_din0_ModeAction : u8 {
  DIN_MODE_SSITT,           // serial-link test
  DIN_MODE_TAT_Y,           // factory test of kind 'Y'
  DIN_MODE_TAT_Z,           // factory test of kind 'Z'
  DIN_MODE_BATTERY_TRACE,   // normal start with the battery handler's trace data on
  DIN_MODE_TAT_CUSTOMER,    // normal start in factory-test mode with the factory's own loop
};

struct t_din0_ModeRow {
  u8 byte;
  t_din0_ModeAction action;
  bool test_mode;  // opens a test mode: only in a factory build
};

constexpr t_din0_ModeRow kModes[] = {
    {'X', DIN_MODE_SSITT, true},
    {'Y', DIN_MODE_TAT_Y, true},
    {'Z', DIN_MODE_TAT_Z, true},
    {'i', DIN_MODE_BATTERY_TRACE, false},
    {0xB0, DIN_MODE_TAT_CUSTOMER, true},
};

bool din0_TestModesAllowed() { return v_din_FactoryAccessBuild != 0; }

}  // namespace

void din0_10StartingModes() {
  u8 byte = DIN_NO_BYTE;
  if (v_din_InitStatusUart0 != DIN_NO_BYTE && !din0_IsTracerByte(v_din_InitStatusUart0)) {
    byte = v_din_InitStatusUart0;
    v_din_tatUart = 0;
  } else if (v_din_InitStatusUart1 != DIN_NO_BYTE && !din0_IsTracerByte(v_din_InitStatusUart1)) {
    byte = v_din_InitStatusUart1;
    v_din_tatUart = 1;
  } else if (v_din_InitStatusUSB == 'O') {
    byte = v_din_UsbTatMode;
  } else {
    din0_1NormalInit();
    return;
  }
  if (byte == DIN_NO_BYTE) return;
  if (din0_TestModesAllowed() && tat10_14IsTATModes(byte) != 0) {
    din0_2TATInit();
    return;
  }
  for (const t_din0_ModeRow& row : kModes) {
    if (row.byte != byte) continue;
    if (row.test_mode && !din0_TestModesAllowed()) break;  // a shipped handset starts normally
    switch (row.action) {
      case DIN_MODE_SSITT: din0_6SSITTInit(); return;
      case DIN_MODE_TAT_Y:
        din0_2TATInit();
        s_din_InitStatus |= DIN_STATUS_TAT_Y;
        return;
      case DIN_MODE_TAT_Z:
        din0_2TATInit();
        s_din_InitStatus |= DIN_STATUS_TAT_Z;
        return;
      case DIN_MODE_BATTERY_TRACE:
        // The battery handler's trace switch joins with the battery handler.
        din0_1NormalInit();
        return;
      case DIN_MODE_TAT_CUSTOMER:
        din0_1NormalInit();
        s_din_InitStatus |= DIN_STATUS_TAT_MODE;
        p_din_BackgroundPass = tat10_08BackGroundLoopInCustomerMode;
        return;
    }
  }
  din0_1NormalInit();
}

void din0_1NormalInit() {
  t_din_Protected* p = din2_Protected();
  if (p->v_din_ErrorInit == 1) {
    p->v_din_ErrorInit = 0;  // reported once
    v_din_EnvTypeMsg = DIN_START_AFTER_ERROR;
    return;
  }
  v_din_EnvTypeMsg = DIN_START_NORMAL;
  v_din_InitMode = 1;
}

void din0_2TATInit() {
  din2_04PassiveWait(100);
  s_din_InitStatus |= DIN_STATUS_TAT_MODE;
  v_din_EnvTypeMsg = DIN_START_TAT;
  v_din_InitMode = 1;
}

void din0_6SSITTInit() {
  s_din_InitStatus |= DIN_STATUS_SSITT_MODE;
  v_din_EnvTypeMsg = DIN_START_SSITT;
  v_din_InitMode = 1;
}

// ---- the software restart -------------------------------------------------------------------------------------
void din0_4RestartInit() {
  SetStackPointers_AfterReconf();
  din3_SetTraceOutput(&kFatalPathOutput);
  din3_SetWatchdogRestart(din2_WatchdogRestartForFatal);
  din3_SetMailboxWalker(Rtk70_12WalkMailbox);
  din3_SetFatalHardware(&k_din2_FatalHardware);
  din3_SetCrashEvidence(&k_din_CrashEvidence);
  // On the host the restart went through a machine reset: the devices are back at their
  // reset values, so the start-up state and the interrupt table are set up again too.
  din2_00InitRam(DIN_RAM_DRIVER_DATA);
  din2_00InitRam(DIN_RAM_KEEP_PROTECTED);
  din0_9HardwareInit();
  tra1_3trace(TRA_INDEX_STARTUP, "software restart; protected RAM kept");
  v_din_EnvTypeMsg = DIN_START_RESTART;
  din0_0Main();
}

t_din_ResetEntry din0_RestartEntry(u32 cause) {
  return cause == DIN_RESTART_SOFTWARE ? din0_4RestartInit : SetStackPointers;
}

// ---- hardware initialisation ------------------------------------------------------------------------------------
u8 din0_9HardwareInit() {
  u32 ok = 1;
  auto step = [&ok](bool done) { ok &= done ? 1u : 0u; };
  kid3apiInit();
  // The drivers of the image; the others of the handset (USB, the camera) join with their
  // drivers.
  step(kid3apiSetup(SCON, SCON2_00Init, SCON2_01Reset, nullptr, nullptr, SCON2_04Ioctl) == KID_OK);
  step(kid3apiSetup(PIO, PIO2_00Init, PIO2_01Reset, PIO2_02Read, PIO2_03Write, PIO2_04Ioctl) == KID_OK);
  step(kid3apiSetup(USIM, USIM2_00Init, USIM2_01Reset, USIM2_02Read, USIM2_03Write, USIM2_04Ioctl) == KID_OK);
  step(kid3apiSetup(IIC, IIC2_00Init, IIC2_01Reset, IIC2_02Read, IIC2_03Write, IIC2_04Ioctl) == KID_OK);
  step(kid3apiSetup(CSL, CSL2_00Init, CSL2_01Reset, CSL2_02Read, CSL2_03Write, CSL2_04Ioctl) == KID_OK);
  step(kid3apiSetup(TBU, TBU2_00Init, TBU2_01Reset, nullptr, nullptr, TBU2_04Ioctl) == KID_OK);
  step(kid3apiSetup(WDRU, WDRU2_00Init, WDRU2_01Reset, nullptr, nullptr, WDRU2_04Ioctl) == KID_OK);
  step(kid3apiSetup(CGU, CGU2_00Init, CGU2_01Reset, nullptr, nullptr, CGU2_04Ioctl) == KID_OK);
  step(kid3_00Init(CGU, 0, nullptr) == KID_OK);
  step(kid3apiSetup(IIS, IIS2_00Init, IIS2_01Reset, nullptr, IIS2_03Write, IIS2_04Ioctl) == KID_OK);
  step(kid3apiSetup(FCI, FCI2_00Init, FCI2_01Reset, FCI2_02Read, FCI2_03Write, FCI2_04Ioctl) == KID_OK);
  step(kid3apiSetup(UCC, UCC2_00Init, UCC2_01Reset, UCC2_02Read, UCC2_03Write, UCC2_04Ioctl) == KID_OK);
  step(din2_28InitWDRUnit(1) == 1);
  step(kid3apiSetup(ISS2INT, ISS2INT2_00Init, ISS2INT2_01Reset, nullptr, nullptr, ISS2INT2_04Ioctl) == KID_OK);
  step(kid3apiSetup(VDE, VDE2_00Init, VDE2_01Reset, VDE2_02Read, VDE2_03Write, VDE2_04Ioctl) == KID_OK);
  step(kid3apiSetup(ISS2ARB, ISS2ARB2_00Init, ISS2ARB2_01Reset, nullptr, nullptr, ISS2ARB2_04Ioctl) == KID_OK);
  step(kid3apiSetup(ISS2ADN, ISS2ADN2_00Init, ISS2ADN2_01Reset, nullptr, nullptr, ISS2ADN2_04Ioctl) == KID_OK);
  step(kid3apiSetup(IPP, IPP2_00Init, IPP2_01Reset, nullptr, IPP2_03Write, IPP2_04Ioctl) == KID_OK);
  step(kid3apiSetup(JDU, JDU2_00Init, JDU2_01Reset, nullptr, nullptr, JDU2_04Ioctl) == KID_OK);
  step(kid3_00Init(CGU, 0, nullptr) == KID_OK);
  // Automatic clock gating of the system devices.
  step(kid3_04Ioctl(CGU, CGU_DOMAIN_SC, 7, 0x0631C1C0) == KID_OK);
  for (u32 mask : {0x40u, 0x4000000u, 0x4000u, 0x10000u, 0x2000000u}) {
    step(kid3_04Ioctl(CGU, CGU_DOMAIN_SC, 9, mask) == KID_OK);
  }
  step(din2_21InitAdecUnit() == 1);
  step(din2_25InitInterruptUnit() == 1);
  step(din2_30InitDMAUnit() == 1);
  step(din2_02EnableInterrupt(DIN_MASK_DMAU) == 1);
  step(din2_22InitGpioUnit() == 1);
  step(din2_105GpioAutonomie() == 1);
  step(din2_23InitPDCUnit() == 1);
  din2_26InitHwlInterrupts();
  // The imaging interrupt block: every unit on its low line, the two lines' states, the
  // low line enabled, the units' secondary sources with their drivers; the arbiter.
  step(din2_41InitISS2INT() == 1);
  din2_117InitISS2LowInterrupt();
  step(din2_118InitISS2HighInterrupt() == 1);
  step(kid3_00Init(VDE, 0, nullptr) == KID_OK);
  step(din2_119InitISS2Interrupts() == 1);
  step(din2_40InitISS2ARB() == 0);
  // Imaging clocks: gating set-up and enabled for the imaging devices. The display engine
  // and the JPEG decoder (bit 0) are gated too: left out, their clock would stay on from
  // their initialisation and the power manager would never allow a deep sleep.
  step(kid3_04Ioctl(CGU, CGU_DOMAIN_ISS, 8, 31) == KID_OK);
  for (u32 mask : {1u, 2u, 4u, 8u, 16u}) step(kid3_04Ioctl(CGU, CGU_DOMAIN_ISS, 10, mask) == KID_OK);
  step(din2_27InitSCTUnit(0) == 1);
  step(din2_27InitSCTUnit(1) == 1);
  step(din2_31InitUart(0, DIN_UART_POLLED) == 1);
  step(din2_31InitUart(1, DIN_UART_POLLED) == 1);
  din2_32InitI2CBus();
  step(din2_05SetInterruptFunction(DIN_MASK_TIMER0, din1_2Timer0Treatment, 5, DIN_INT_MODE_TABLE, 0) == 1);
  step(din2_05SetInterruptFunction(DIN_MASK_TIMER1, din1_3Timer1Treatment, 6, DIN_INT_MODE_TABLE, 0) == 1);
  step(din2_02EnableInterrupt(DIN_MASK_TIMER0 | DIN_MASK_TIMER1) == 1);
  step(kid3apiSetup(SCON, SCON2_00Init, SCON2_01Reset, nullptr, nullptr, SCON2_04Ioctl) == KID_OK);
  return static_cast<u8>(ok);
}

// ---- display and the power-management chip's I2C line --------------------------------------------------------------
// External-interrupt line 8 reads high when a main display is fitted. The display's
// backlight (the power-control module's backlight chip) joins with its driver.
u8 din0_60LCDInitForFastBoot() {
  constexpr u32 kDisplayPresentLine = 8;
  constexpr u32 kDisplayGpio = 25;
  din0_63InitMaximPmuI2cLine();
  din2_36Gpio(LCD_RESET_GPIO, DIN_GPIO_HIGH);
  if (kid3_04Ioctl(EXTINT, kDisplayPresentLine, 7, 0) == GPIO_HIGH) {
    lcd_MainInit();
    din2_36Gpio(kDisplayGpio, DIN_GPIO_HIGH);
    v_din_startup = 1;
  } else {
    v_din_startup = 0;
  }
  return v_din_startup;
}

void din0_63InitMaximPmuI2cLine() {
  constexpr u32 kMux4 = SCON_BASE + 0x18;
  constexpr u32 kPmuLine = 74;  // port 2, bit 10
  hw_write32(kMux4, hw_read32(kMux4) | (1u << 20));
  kid3_04Ioctl(GPIO, 0, 13, 0);                          // the line is usable as a GPIO now
  kid3_04Ioctl(GPIO, kPmuLine / 32, 1, kPmuLine % 32);  // an output
  for (u32 i = 0; i < 9; ++i) {
    din2_36Gpio(kPmuLine, DIN_GPIO_HIGH);
    din2_36Gpio(kPmuLine, DIN_GPIO_LOW);
  }
  din2_36Gpio(kPmuLine, DIN_GPIO_HIGH);
  hw_write32(kMux4, hw_read32(kMux4) & ~(1u << 20));
}
