// The fatal path: freeze the system, send the PC tracer what it can (the unsent trace
// data, the error frame, the saved exception, every queued kernel message), then halt on
// the code or restart, as the RAM-dump switch says.
//
// Every frame is 0xAA, 0xC2, the length L, the payload and a checksum byte that makes the
// 8-bit sum of every byte after the 0xAA zero (docs/formats/trace-frames.md). On a UART the
// frames are written byte by byte by polling, on the first UART when the tracer answered
// there, else on the second; over USB they go to the USB trace function in blocks.
//
// The path runs with IRQ and FIQ masked. Before it sends anything it stops the chip
// (t_din_FatalHardware, the start-up's services): GPIO 0 high, the UARTs' DMA
// transmissions in flight ended on the line, every interrupt source disabled, the DMA unit
// and the interrupt controller reset, the scheduler locked, and the UARTs re-initialised
// for polled output at 115,200 baud (the trace's UART keeps its speed when it is the
// second one). It ends only in a halt or a restart.
//
// Why the transmissions in flight end first: the trace link sends runs of frames by DMA.
// Stopping the channel mid-run, or emptying the UART's transmit FIFO when it is
// re-initialised, would leave a torn frame on the line just before the dump, and the
// tool would take the dump's first bytes as the rest of it. The run is still in the
// trace buffer (it is released only when the link confirms it), so it is sent again
// with the dump: the tool sees those frames twice, whole.
//
// The flash blocks and the halt screen are the start-up's (t_din_CrashEvidence).
//
// Not done here, because the image has no such parts yet: waking the display and its
// blocking flag, the power-management chip's register 5 over I2C, the serial-link
// layer's queued frames and the multimedia trace file.
#include <cstring>

#include "din3_internal.h"
#include "init/din_status.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "trace/trace.h"

static const t_din_TraceOutput* p_din3_TraceOutput = nullptr;
static t_din_MailboxWalker p_din3_MailboxWalker = nullptr;
u8 v_din3_Dumping = 0;  // 1 while the fatal path sends its frames

void din3_SetTraceOutput(const t_din_TraceOutput* output) { p_din3_TraceOutput = output; }

static t_din_WatchdogRestart p_din3_WatchdogRestart = nullptr;
void din3_SetWatchdogRestart(t_din_WatchdogRestart restart) { p_din3_WatchdogRestart = restart; }
void din3_SetMailboxWalker(t_din_MailboxWalker walker) { p_din3_MailboxWalker = walker; }

const t_din_FatalHardware* p_din3_FatalHardware = nullptr;
void din3_SetFatalHardware(const t_din_FatalHardware* hardware) { p_din3_FatalHardware = hardware; }

static const t_din_CrashEvidence* p_din3_CrashEvidence = nullptr;
void din3_SetCrashEvidence(const t_din_CrashEvidence* evidence) { p_din3_CrashEvidence = evidence; }

constexpr u8 DIN_FRAME_START = 0xAA;
constexpr u8 DIN_FRAME_TYPE = 0xC2;
constexpr u8 DIN_KIND_MESSAGE = 0x34;
constexpr u8 DIN_KIND_EXCEPTION = 0x1C;
constexpr u8 DIN_END_OF_DUMP = 0xBD;
constexpr u64 DIN_FRAME_WAIT_NS = 10 * 1000 * 1000;  // before each message frame on a UART
constexpr u32 DIN_ALL_SOURCES = 0xFFFFFFFF;
constexpr u32 DIN_GPIO_FATAL = 0;                // driven high on the fatal path
constexpr u32 DIN_UART_SPEED_DUMP = 6;            // the UART driver's speed code for 115,200 baud
constexpr u32 DIN_CLOCK_ACG_DISABLE = 11;         // clock unit control: automatic gating off
constexpr u32 DIN_CLOCK_UART0 = 0x80;             // the first UART's bit in the gating masks

// ---- the trace device, by polling -------------------------------------------------------------------
static void din3_Send(const u8* data, u32 length) {
  if (p_din3_TraceOutput == nullptr || length == 0) return;
  if (tra1_28GetActiveDevice() == DRV_USB) {
    if (p_din3_TraceOutput->UsbSendTrace != nullptr) p_din3_TraceOutput->UsbSendTrace(data, length);
    return;
  }
  if (p_din3_TraceOutput->SendByteOnUart == nullptr) return;
  const u8 uart = v_din_TraceOnUart0 == 1 ? 0 : 1;
  for (u32 i = 0; i < length; ++i) p_din3_TraceOutput->SendByteOnUart(data[i], uart);
}

static void put16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
static void put32(u8* p, u32 v) {
  put16(p, static_cast<u16>(v));
  put16(p + 2, static_cast<u16>(v >> 16));
}
static u8 sum8(const u8* p, u32 n, u8 sum) {
  for (u32 i = 0; i < n; ++i) sum = static_cast<u8>(sum + p[i]);
  return sum;
}

// ---- frames ---------------------------------------------------------------------------------------------
void sendError(const u8* record) {
  const u32 code = (static_cast<u32>(record[2]) << 24) | (static_cast<u32>(record[3]) << 16) |
                   (static_cast<u32>(record[4]) << 8) | record[5];
  u32 state = 0xFFFFFFFF;
  if (code != DIN_ERR_WATCHDOG_TO_PC) {
    t_ProcessIdentityFields current;
    Rtk05_12GetCurrentProcessIdentity(&current);
    state = tra7_ProcessStateWord(current.v_ProcessName);
  }
  u8 f[29];
  f[0] = DIN_FRAME_START;
  f[1] = DIN_FRAME_TYPE;
  put16(f + 2, 24);
  put16(f + 4, 20);                      // the record: a TRA_ERR_SEND_TO_PC
  put16(f + 6, TRA_PROCESS);
  put16(f + 8, TRA_RECORD_RECEIVER);
  put16(f + 10, TRA_ERR_SEND_TO_PC);
  put32(f + 12, 0);                      // frame number
  f[16] = DIN_TRACE_ID_ERROR;            // flag
  f[17] = 0;                             // fill byte
  f[18] = record[0];                     // the kind
  f[19] = 0;
  put32(f + 20, code);
  put32(f + 24, state);
  f[28] = static_cast<u8>(-sum8(f + 1, 27, 0));
  din3_Send(f, sizeof f);
}

// A message or exception frame: the record TRA_APPL_SEND_TO_PC with a kind byte and n
// bytes of data; the receiver field tells the PC tool which link carried it.
static void din3_SendDataFrame(u8 kind, const u8* data, u16 n) {
  const u16 l = static_cast<u16>(n + 13);
  u8 h[17];
  h[0] = DIN_FRAME_START;
  h[1] = DIN_FRAME_TYPE;
  put16(h + 2, l);
  put16(h + 4, l);
  put16(h + 6, TRA_PROCESS);
  put16(h + 8, tra1_28GetActiveDevice() == DRV_USB ? TRA_PROCESS : TRA_RECORD_RECEIVER);
  put16(h + 10, TRA_APPL_SEND_TO_PC);
  put32(h + 12, 0);
  h[16] = kind;
  const u8 checksum = static_cast<u8>(-sum8(data, n, sum8(h + 1, sizeof h - 1, 0)));
  if (tra1_28GetActiveDevice() != DRV_USB) cpu_delay_ns(DIN_FRAME_WAIT_NS);
  din3_Send(h, sizeof h);
  din3_Send(data, n);
  din3_Send(&checksum, 1);
}

void sendIllegalException() {
  din3_SendDataFrame(DIN_KIND_EXCEPTION, s_din_StructureError, DIN_EXCEPTION_RECORD_SIZE);
}

void sendRTKMessage(const t_MsgHeader* message) {
  // A message with a secret code shows its header alone.
  const u16 shown = tra_BodyHidden(message) ? static_cast<u16>(sizeof(t_MsgHeader)) : message->v_Length;
  din3_SendDataFrame(DIN_KIND_MESSAGE, reinterpret_cast<const u8*>(message), shown);
}

static void din3_SendQueued(const t_MsgHeader* message, void*) { sendRTKMessage(message); }

void sendMessageQueue(t_Mailbox_id task) {
  if (p_din3_MailboxWalker != nullptr) p_din3_MailboxWalker(task, din3_SendQueued, nullptr);
}

void sendAllMessageQueues() {
  const u8 tasks = RtkGetNbTasks();
  for (u8 task = 0; task + 1 < tasks; ++task) sendMessageQueue(task);
}

// The unsent trace data: at most two contiguous blocks, the second ending in the end mark
// that tra6_03SetEndBufferFlag appended. The end mark is for the RAM image; it is not
// sent, and every frame before it goes out whole.
static void din3_SendTraceBuffer() {
  tra6_03SetEndBufferFlag();
  u8* block[2];
  u32 size[2] = {0, 0};
  u32 count = 0;
  while (count < 2) {
    size[count] = tra6_04GetContiguousBlock(&block[count]);
    if (size[count] == 0) break;
    ++count;
  }
  if (count == 0) return;
  --size[count - 1];  // the end mark
  for (u32 i = 0; i < count; ++i) din3_Send(block[i], size[i]);
}

// ---- the path ---------------------------------------------------------------------------------------------
static bool din3_SwitchForcedOff(u32 code) {
  // The codes the parameter store raises after resetting its sections in flash.
  return (code >= 0xF30249A9 && code <= 0xF30249B4) || (code >= 0xBC0A01A9 && code <= 0xBC0A01BF);
}

static bool din3_EndsAReset(u32 code) {
  return code == 0xBC010501 || code == 0xBC0A01A9 || (code >= 0xBC0A01AE && code <= 0xBC0A01B6) ||
         code == 0xBC0A01BF;
}

static void din3_Kick() {
  if (p_din3_FatalHardware != nullptr) p_din3_FatalHardware->KickWatchdog();
}

// Steps 2 and 4 of the path: the chip stopped, the scheduler locked, the UARTs ready for
// polled output.
static void din3_StopTheChip() {
  const t_din_FatalHardware* hw = p_din3_FatalHardware;
  if (hw != nullptr) {
    hw->GpioHigh(DIN_GPIO_FATAL);
    hw->EndUartTransmissions();
    hw->DisableInterrupt(DIN_ALL_SOURCES);
    hw->ResetDma();
    hw->ResetInterruptController();
  }
  RtkEnterRegion();  // no task switch from here on
  if (hw == nullptr) return;
  if (tra1_28GetActiveDevice() == DRV_UART) {
    hw->InitUartPolled(0);
    hw->InitUartPolled(1);
    hw->SetUartSpeed(0, DIN_UART_SPEED_DUMP);
    hw->SetUartSpeed(1, v_din_Uart1_speed);
  }
  hw->SetUartSpeed(0, DIN_UART_SPEED_DUMP);
  hw->ClockControl(DIN_CLOCK_ACG_DISABLE, DIN_CLOCK_UART0);
}

// Switch on: the halt screen until a key or the PC tool restarts the phone.
[[noreturn]] static void din3_HaltOnTheCode(u32 code) {
  if (p_din3_CrashEvidence != nullptr) p_din3_CrashEvidence->HaltLoop(code);
  machine_halt(code);
}

void din3_FatalPath(const u8* record) {
  const u32 code = (static_cast<u32>(record[2]) << 24) | (static_cast<u32>(record[3]) << 16) |
                   (static_cast<u32>(record[4]) << 8) | record[5];
  v_din_ErrorByMacro = 1;
  din3_StopTheChip();
  din3_Kick();
  if (v_din3_Dumping == 0 && p_din3_FatalHardware != nullptr && p_din3_FatalHardware->HardwareLayerSteps != nullptr) {
    p_din3_FatalHardware->HardwareLayerSteps(code);
    din3_Kick();
  }

  // A fatal report raised while the output below runs starts the path again; that second
  // run goes straight to the halt or restart rather than into the same output again.
  if (v_din3_Dumping == 0 && tra1_27IsTraceAvailable() != 0) {
    v_din3_Dumping = 1;
    din3_SendTraceBuffer();
    sendError(record);
    din3_Kick();
    if ((code & 0xFFFFFF00u) == DIN_ERR_EXCEPTION) sendIllegalException();
    din3_Kick();
    if (v_din_RTKInitComplete != 0) sendAllMessageQueues();
  }
  v_din3_Dumping = 0;

  v_din_ErrorCode = code;
  // A reset of the parameter sections ends in a fatal report on purpose, to restart with the
  // defaults: it is not one of the fatal errors after which the environment powers off.
  if (v_din_NbGeneralDefense < 0xFF && !din3_EndsAReset(code)) ++v_din_NbGeneralDefense;
  if (p_din3_FatalHardware != nullptr) {
    p_din3_FatalHardware->ClockEnable(DIN_CLOCK_UART0);
    p_din3_FatalHardware->CleanDataCache();
  }
  if (p_din3_TraceOutput != nullptr && p_din3_TraceOutput->SendByteOnUart != nullptr) {
    p_din3_TraceOutput->SendByteOnUart(DIN_END_OF_DUMP, 0);
  }

  if (p_din3_CrashEvidence != nullptr) v_din3_RamDumpSwitch = p_din3_CrashEvidence->KeepInFlash(code);
  if (din3_RamDumpSwitchOn() && !din3_SwitchForcedOff(code)) din3_HaltOnTheCode(code);
  // Switch off: the watchdog restarts the phone at once.
  if (p_din3_WatchdogRestart != nullptr) p_din3_WatchdogRestart();
  machine_request_restart(code);
  for (;;) cpu_idle();
}

void din3_1Restart(u8 cause) {
  if (cause != DIN_RESTART_SOFTWARE) {
    din3_0GeneralDefense(DIN_FATAL, DIN_ERR_DEBUG, 0, 0);
    return;
  }
  v_din_RestartCause = cause;
  machine_request_restart(cause);
  for (;;) cpu_idle();
}
