// Start-up services: watchdog, GPIO, busy waits, polled serial bytes, unit set-up and the
// system clock's steps.
//
// Users: the start-up sequence, the fatal path, the background task (the watchdog kick),
// and drivers and handlers across the system. Load: the kick runs on every pass of the
// background loop; the rest at start or on the fatal path.
//
// Concurrency: the kick is one register write through the driver. The polled UART
// services run only while nothing else drives the UARTs.
#include "drivers/cgu.h"
#include "drivers/dmau.h"
#include "drivers/kid.h"
#include "imaging/iss.h"
#include "drivers/pdcu.h"
#include "drivers/pins.h"
#include "drivers/timers.h"
#include "drivers/uart.h"
#include "init/defense.h"
#include "init/din_status.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "startup/din_int.h"
#include "startup/din_services.h"
#include "startup/startup.h"
#include "startup_internal.h"

// The generated kernel configuration (image/): creates every kernel object and switches to
// the background task; never returns.
[[noreturn]] void Rtk00Go();

u8 v_din_FrameChecksum = 0;
u8 v_dinScClockStatus = 0;
u8 v_dinDeepChannel = 0;

namespace {

constexpr u32 kPollStepNs = 1000;  // a busy-wait poll lets virtual time move on by 1 us

// ---- constant init records of the units -------------------------------------------------------------------
const t_WDRUInitData din2_WDRUInitData = {0x5};  // counting, an expiry resets the chip
// GPIO ports 0..4: every line an input at 0 until its owner drives it.
const t_GPIOInitData din2_GPIOInitData[GPIO_BANKS] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
// System timers: stopped, prescaler for 1 us counts.
const t_SCTUInitData din2_SCTUInitData[SCTU_INSTANCES] = {{0, 0, 0, 0, 0, 0, 243}, {0, 0, 0, 0, 0, 0, 243}};
const t_DMAUInitData din2_DMAUInitData = {};
// UARTs: 8 data bits, no parity, one stop bit; FIFOs on with a 16-byte trigger; DTR and
// RTS on; the 26 MHz source through the fractional divider.
const t_UARTInitData din2_UARTInitData = {0x00, 0x47, 0x03, 0x03, 0, 0x02, 0x02, 0, 8, 24375, 13824, 0x82, 0};

// ---- the UARTs' registers, for polling --------------------------------------------------------------------
constexpr u32 kUartRbrThr = 0x00;  // receive buffer (read), transmit holding (write)
constexpr u32 kUartLsr = 0x14;     // line status
constexpr u8 kLsrDataReady = 0x01;
constexpr u8 kLsrTxEmpty = 0x20;
u32 uart_base(u8 uart) { return katUART_TableOfInstances[uart].ptThisInstance; }

}  // namespace

// ---- watchdog ---------------------------------------------------------------------------------------------
u32 din2_28InitWDRUnit(u8 enable) {
  const bool init_ok = kid3_00Init(WDRU, 0, &din2_WDRUInitData) == KID_OK;
  const bool bit_ok = kid3_04Ioctl(WDRU, 0, 6, enable != 0 ? 1 : 0) == KID_OK;
  bool kick_ok = false;
  if (init_ok) kick_ok = din2_29StartWDTimer() == 1;
  return init_ok && bit_ok && kick_ok ? 1 : 0;
}

u32 din2_29StartWDTimer() {
  const bool ok = kid3_04Ioctl(WDRU, 0, 2, DIN_WD_RELOAD) == KID_OK;
  t_din_Protected* p = din2_Protected();
  if (v_din_ErrorByMacro == 0 && p->v_din2_WatchdogExpired == 0) {
    for (u32& hit : p->v_dbg_process_hit) hit = 0;
  }
  return ok ? 1 : 0;
}

u32 din2_90StartWDTimerForOTPLock() { return kid3_04Ioctl(WDRU, 0, 2, DIN_WD_RELOAD_OTP) == KID_OK ? 1 : 0; }

void din2_WatchdogRestartForFatal() {
  if (kid3_04Ioctl(WDRU, 0, 2, DIN_WD_RELOAD_FATAL) != KID_OK) return;
  // Ten times the count: if the watchdog has not reset the chip by then, it cannot.
  for (u32 ms = 0; ms < 10u * DIN_WD_RELOAD_FATAL + 10u; ++ms) din2_04PassiveWait(1);
}

// ---- GPIO and waits ---------------------------------------------------------------------------------------
u32 din2_36Gpio(u32 line, u8 action) {
  kid3_04Ioctl(GPIO, 0, 13, 0);
  const u32 port = line / 32;
  const u32 bit = line % 32;
  // The driver's output controls take a mask of lines, its read control a line number.
  switch (action) {
    case DIN_GPIO_LOW: return kid3_04Ioctl(GPIO, port, 9, 1u << bit) == KID_OK ? 1 : 0;
    case DIN_GPIO_HIGH: return kid3_04Ioctl(GPIO, port, 8, 1u << bit) == KID_OK ? 1 : 0;
    case DIN_GPIO_READ: return kid3_04Ioctl(GPIO, port, 5, bit) == GPIO_HIGH ? 1 : 0;
    default: return 0;
  }
}

u32 din2_04PassiveWait(u32 milliseconds) {
  if (milliseconds != 0) TBU1_01ActiveWaitLoop(milliseconds);
  return 1;
}

namespace {
// The board check: 2 on this board (no autonomous GPIO pad set-up).
u32 din2_108CheckBoardVersion() { return 2; }
}  // namespace

u32 din2_105GpioAutonomie() {
  if (din2_108CheckBoardVersion() == 1) {
    t_SCONInitData pads{};
    kid3_04Ioctl(SCON, 0, 3, reinterpret_cast<t_kidArg>(&pads));
    kid3_04Ioctl(SCON, 0, 4, reinterpret_cast<t_kidArg>(&pads));
  }
  return 1;
}

// ---- polled serial bytes ----------------------------------------------------------------------------------
u32 din2_50SendByteOnUart(u8 byte, u8 uart) {
  if (uart > 1) {
    din3_0GeneralDefense(DIN_FATAL, DIN_ERR_SEND_UART, 0, 0);
    return 0;
  }
  const u32 base = uart_base(uart);
  while ((hw_read8(base + kUartLsr) & kLsrTxEmpty) == 0) cpu_delay_ns(kPollStepNs);
  hw_write8(base + kUartRbrThr, byte);
  return 1;
}

u32 din2_51SendByteToPC_ChecksumManagement(u8 byte, u8 uart) {
  v_din_FrameChecksum = static_cast<u8>(v_din_FrameChecksum + byte);
  return din2_50SendByteOnUart(byte, uart);
}

u32 din2_48SendU16ToPC_ChecksumManagement(u16 value, u8 uart) {
  din2_51SendByteToPC_ChecksumManagement(static_cast<u8>(value), uart);
  din2_51SendByteToPC_ChecksumManagement(static_cast<u8>(value >> 8), uart);
  return 1;
}

u32 din2_49SendU32ToPC_ChecksumManagement(u32 value, u8 uart) {
  din2_48SendU16ToPC_ChecksumManagement(static_cast<u16>(value), uart);
  din2_48SendU16ToPC_ChecksumManagement(static_cast<u16>(value >> 16), uart);
  return 1;
}

u32 din2_52InitStatusReceivedByte(u8 uart) {
  if (uart > 1) {
    din3_0GeneralDefense(DIN_FATAL, DIN_ERR_RECEIVE_UART, 0, 0);
    return 0;
  }
  const u32 base = uart_base(uart);
  if ((hw_read8(base + kUartLsr) & kLsrDataReady) == 0) return 0;
  const u8 byte = hw_read8(base + kUartRbrThr);
  if (uart == 0) {
    v_din_InitStatusUart0 = byte;
  } else {
    v_din_InitStatusUart1 = byte;
  }
  return 1;
}

u32 din2_96CheckToolConnected() {
  const u32 tool_bits = DIN_STATUS_TAT_MODE | DIN_STATUS_SSITT_MODE | DIN_STATUS_TAT_Y | DIN_STATUS_TAT_Z;
  if ((s_din_InitStatus & tool_bits) != 0) return 1;
  return v_din_PC_Tracer_Presence == 2 || v_din_PC_Tracer_Presence == 3 ? 1 : 0;
}

// ---- unit set-up -----------------------------------------------------------------------------------------------------
u32 din2_22InitGpioUnit() {
  kid3apiSetup(GPIO, GPIO2_00Init, GPIO2_01Reset, nullptr, nullptr, GPIO2_04Ioctl);
  for (u32 port = 0; port < GPIO_BANKS; ++port) {
    const t_kidError r = kid3_00Init(GPIO, port, &din2_GPIOInitData[port]);
    if (r != KID_OK && r != GPIO_NOT_USABLE) return 0;
  }
  return 1;
}

// The address decoder's windows: the flash (code in place), the external RAM, the DSP's
// shared RAM with the parallel port; the other windows are closed.
const t_ADECInitData dinAdecInitTab[ADEC_WINDOWS] = {
    {0x20000000, 0x21FFFFFF, 1}, {0x30000000, 0x31FFFFFF, 1}, {0x60000000, 0x601FFFFF, 1}, {0, 0, 0},
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
};
const t_PDCUInitData din2_PDCUInitData = {2945, 7, 7, 7};

u32 din2_21InitAdecUnit() {
  kid3apiSetup(ADEC, ADEC2_00Init, ADEC2_01Reset, nullptr, nullptr, ADEC2_04Ioctl);
  for (u32 w = 0; w < ADEC_WINDOWS; ++w) {
    if (kid3_00Init(ADEC, w, &dinAdecInitTab[w]) != KID_OK) return 0;
  }
  return 1;
}

// The arbiter's priorities of instances 0..5 (instance 6 keeps its reset value).
const t_ISS2ARBInitData din2_ISS2ARBInitData[6] = {{0, 0}, {5, 0}, {1, 0}, {3, 0}, {4, 0}, {2, 0}};

u32 din2_40InitISS2ARB() {
  if (kid3apiSetup(ISS2ARB, ISS2ARB2_00Init, ISS2ARB2_01Reset, nullptr, nullptr, ISS2ARB2_04Ioctl) != KID_OK) return 1;
  for (u32 i = 0; i < 6; ++i) {
    const t_kidError r = kid3_00Init(ISS2ARB, i, &din2_ISS2ARBInitData[i]);
    if (r != KID_OK && r != KID_ERR_NO_DMA) return r;
  }
  return 0;
}

u32 din2_23InitPDCUnit() {
  kid3apiSetup(PDCU, PDCU2_00Init, PDCU2_01Reset, nullptr, nullptr, PDCU2_04Ioctl);
  if (kid3_00Init(PDCU, 0, &din2_PDCUInitData) != KID_OK) return 0;
  din1_SetState(PDCU_SOURCE, DIN_INT_HOOKED);
  return 1;
}

u32 din2_27InitSCTUnit(u8 timer) {
  if (timer >= SCTU_INSTANCES) return 0;
  kid3apiSetup(SCTU, SCTU2_00Init, SCTU2_01Reset, nullptr, nullptr, SCTU2_04Ioctl);
  if (kid3_00Init(SCTU, timer, &din2_SCTUInitData[timer]) != KID_OK) return 0;
  din1_SetState(katSCTU_TableOfInstances[timer].ulSource, DIN_INT_UNIT_INIT);
  return 1;
}

u32 din2_30InitDMAUnit() {
  kid3_04Ioctl(CGU, CGU_DOMAIN_SC, 9, CGU_SC_DMAU);
  kid3apiSetup(DMAU, DMAU2_00Init, DMAU2_01Reset, DMAU2_02Read, DMAU2_03Write, DMAU2_04Ioctl);
  if (kid3_00Init(DMAU, 0, &din2_DMAUInitData) != KID_OK) return 0;
  din1_SetState(29, DIN_INT_HOOKED);
  return 1;
}

u32 din2_31InitUart(u8 uart, u8 kind) {
  if (uart >= UART_INSTANCES) return 0;
  kid3apiSetup(UART, UART2_00Init, UART2_01Reset, UART2_02Read, UART2_03Write, UART2_04Ioctl);
  if (kid3_00Init(UART, uart, &din2_UARTInitData) != KID_OK) return 0;
  a_din1_uartMode[uart] = kind;
  const u32 source = katUART_TableOfInstances[uart].ucIID;
  if (kind == DIN_UART_DMA || kind == DIN_UART_INTERRUPT) {
    din1_SetState(source, DIN_INT_HOOKED);
    return 1;
  }
  if (kind != DIN_UART_POLLED) return 0;
  din1_SetState(source, DIN_INT_UNIT_INIT);
  if (kid3_04Ioctl(UART, uart, UART_CTRL_SET_SPEED, UART_SPEED_115200) != KID_OK) return 0;
  t_kidSetRoutingServ polled{UART1_00PST, 0, 0, din1_33ErrIntUart1, UART1_05POLLProgress};
  return kid3_04Ioctl(UART, uart, UART_CTRL_ROUTE_POLL, reinterpret_cast<t_kidArg>(&polled)) == KID_OK ? 1 : 0;
}

u32 din2_07DisableDma() { return kid3_01Reset(DMAU, 0, LEVEL_DISABLE_INTS, CANCEL_BOTH) == KID_OK ? 1 : 0; }

void din2_01InitRtk() { Rtk00Go(); }

// ---- clock steps ------------------------------------------------------------------------------------------
namespace {

constexpr u32 kCguScCon = CGU_BASE + 0x04;
constexpr u32 kMultShift = 3;
constexpr u32 kMultMask = 0x7Fu << kMultShift;          // bits 3..9
constexpr u32 kKeptBits = (3u << 10) | ~((1u << 17) - 1);  // bits 10, 11 and 17 upward
constexpr u32 kStepBits = (1u << 12) | (1u << 16);
constexpr u32 kLocked = 1u << 30;

void din2_StepClock(s32 step) {
  const u32 sc = hw_read32(kCguScCon);
  const u32 mult = ((sc & kMultMask) >> kMultShift) + static_cast<u32>(step);
  hw_write32(kCguScCon, (sc & kKeptBits) | ((mult << kMultShift) & kMultMask) | kStepBits);
  while ((hw_read32(kCguScCon) & kLocked) == 0) cpu_delay_ns(kPollStepNs);
  hw_write32(kCguScCon, hw_read32(kCguScCon) & ~(1u << 16));
}

}  // namespace

void din2_128ScSwitchClock() {
  const u32 saved = SC1_11SuspendInterrupts();
  if (v_dinDeepChannel == 0) {
    v_dinScClockStatus = 1;
    din2_StepClock(-1);
  } else {
    v_dinScClockStatus = 2;
  }
  SC1_12ResumeInterrupts(saved);
}

void din2_129ScRestoreClock() {
  SC1_11SuspendInterrupts();
  if (v_dinDeepChannel == 0) din2_StepClock(+1);
  v_dinScClockStatus = 0;
}
