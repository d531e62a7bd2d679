// After the fatal path's frames: the reserved flash blocks, then (RAM-dump switch on) the
// halt screen, which blinks the error code and waits for a key or the PC tool.
//
//   halt pass: digits shown, keypad polled -> watchdog kick, one look at the first UART
//              -> digits hidden, keypad polled -> watchdog kick -> again
//   key 0x24 three times (counted across passes): restart
//   first UART: a speed command 0xAB..0xAE is confirmed with 0x11 and applied; 0xAB then
//               starts the serial RAM dump (docs/formats/ramdump-serial.md)
//
// Only a factory image answers the speed commands: the RAM image holds every secret in RAM.
// A shipped image reads the byte and drops it. The RAM image to the memory card (key 0x21)
// is not offered: the card's file layer needs the kernel, which the halt has stopped.
//
// Users: the fatal path (k_din_CrashEvidence) and the watchdog RAM dump, with interrupts
// off and the scheduler locked. Load: once per crash.
//
// Every wait is a busy wait: a polling round is DIN_HALT_ROUND_NS of virtual time, and the
// keypad is looked at every kRoundsPerLook rounds (its pending bit holds an event until
// acknowledged, so none is lost between looks).
#include <algorithm>
#include <array>
#include <cstring>

#include "display/lcd.h"
#include "drivers/kbs.h"
#include "drivers/kid.h"
#include "drivers/uart.h"
#include "init/din_status.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "power/dpw_pm.h"
#include "startup/din_crash.h"
#include "startup/din_fatal.h"
#include "startup/din_services.h"
#include "startup/startup.h"
#include "storage/dfd.h"
#include "env/env.h"
#include "hwlayer/hwltra.h"

// ---- the font of the halt screen ----------------------------------------------------------------
namespace {

// The hexadecimal digits drawn 5 x 7, each dot doubled into the 11 x 16 cell.
constexpr u8 kDigits5x7[16][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}, {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}, {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C},
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},
};

constexpr bool dot(u32 glyph, u32 row, u32 column) {
  if (row < 1 || row > 14 || column > 9) return false;  // a one-pixel margin
  return (kDigits5x7[glyph][(row - 1) / 2] & (0x10u >> (column / 2))) != 0;
}

constexpr std::array<std::array<u8, DIN_GLYPH_BYTES>, 16> make_font() {
  std::array<std::array<u8, DIN_GLYPH_BYTES>, 16> font{};
  for (u32 g = 0; g < 16; ++g) {
    for (u32 c = 0; c < DIN_DIGIT_W; ++c) {
      for (u32 r = 0; r < 8; ++r) {
        if (dot(g, r, c)) font[g][c] = static_cast<u8>(font[g][c] | (1u << r));
        if (dot(g, r + 8, c)) font[g][11 + c] = static_cast<u8>(font[g][11 + c] | (1u << r));
      }
    }
  }
  return font;
}
}  // namespace

const std::array<std::array<u8, DIN_GLYPH_BYTES>, 16> ResetFont9_12 = make_font();

const u32 v_din_Baudrate[5] = {0, UART_SPEED_115200, UART_SPEED_230400, UART_SPEED_460800, UART_SPEED_921600};

// ---- the halt screen ------------------------------------------------------------------------------
namespace {

constexpr u32 kGramWrite = 0x22;  // the display's memory-write register

// The display engine reads what it sends from RAM: the background and one digit's cell,
// laid out in RAM once per halt (a halt ends only in a restart).
u16* a_ClearBuff = nullptr;  // the background: black
u16* a_din3_DigitCell = nullptr;

void din3_LayOutScreenBuffers() {
  constexpr u32 kClear = DIN_HALT_W * DIN_HALT_H * sizeof(u16);
  constexpr u32 kCell = DIN_DIGIT_W * DIN_DIGIT_H * sizeof(u16);
  a_ClearBuff = static_cast<u16*>(arena_alloc(ARENA_HOST, kClear, 4));
  a_din3_DigitCell = static_cast<u16*>(arena_alloc(ARENA_HOST, kCell, 4));
  std::memset(a_ClearBuff, 0, kClear);
}

}  // namespace

void din3_DrawHaltScreen(u32 code, u8 digits) {
  if (a_ClearBuff == nullptr) din3_LayOutScreenBuffers();
  lcd_SetWindowSize(DIN_HALT_X, DIN_HALT_Y, DIN_HALT_X + DIN_HALT_W - 1, DIN_HALT_Y + DIN_HALT_H - 1);
  lcd_SetWindowStart(DIN_HALT_X, DIN_HALT_Y);
  lcd_SetGramWriteData(kGramWrite, a_ClearBuff, DIN_HALT_W, DIN_HALT_H);
  if (digits == 0) return;
  for (u32 i = 0; i < 8; ++i) {
    const auto& glyph = ResetFont9_12[(code >> (28 - 4 * i)) & 0xF];
    u16* const cell = a_din3_DigitCell;
    for (u32 r = 0; r < DIN_DIGIT_H; ++r) {
      for (u32 c = 0; c < DIN_DIGIT_W; ++c) {
        const u8 bits = r < 8 ? glyph[c] : glyph[11 + c];
        cell[r * DIN_DIGIT_W + c] = (bits & (1u << (r & 7))) != 0 ? DIN_DIGIT_COLOUR : 0;
      }
    }
    const u16 x = static_cast<u16>(DIN_DIGIT_X + DIN_DIGIT_W * i);
    lcd_SetWindowSize(x, DIN_DIGIT_Y, static_cast<u16>(x + DIN_DIGIT_W - 1), DIN_DIGIT_Y + DIN_DIGIT_H - 1);
    lcd_SetWindowStart(x, DIN_DIGIT_Y);
    lcd_SetGramWriteData(kGramWrite, cell, DIN_DIGIT_W, DIN_DIGIT_H);
  }
}

// ---- devices by polling ---------------------------------------------------------------------------
namespace {

constexpr u32 kRoundsPerLook = 4000;  // 1 ms of polling between two looks at the keypad
constexpr u32 kKbsStatus = KBS_BASE + 0x4;
constexpr u32 kKbsIrq = KBS_BASE + 0x8;
constexpr u8 kKbsPressPending = 0x1;  // reads 0 while pending
constexpr u8 kKbsAckAll = 7;
constexpr u32 kUartData = 0x00;
constexpr u32 kUartLsr = 0x14;
constexpr u8 kLsrDataReady = 0x01;
constexpr u64 kUartPollNs = 1000;

struct t_din3_Halt {
  u8 keys_restart;   // key 0x24 presses, kept across passes
  u8 keys_card;      // key 0x21 presses
  u8 speed_pending;  // a speed command was confirmed, 0xAB may follow
};
t_din3_Halt s_din3_Halt;

u32 uart0() { return katUART_TableOfInstances[0].ptThisInstance; }

bool din3_ByteWaiting() { return (hw_read8(uart0() + kUartLsr) & kLsrDataReady) != 0; }

// Waits for the PC's byte. No bound and no watchdog kick: a PC that stops answering lets
// the watchdog restart the phone.
u8 din3_ReceiveByte() {
  while (!din3_ByteWaiting()) cpu_spin_ns(kUartPollNs);
  return hw_read8(uart0() + kUartData);
}

void din3_SetSpeed(u32 code) { kid3_04Ioctl(UART, 0, UART_CTRL_SET_SPEED, code); }

// Until the pass's rounds are over, or a key has been pressed three times: true then.
bool din3_PollKeys(u32 rounds, bool count_card_key) {
  for (u32 done = 0; done < rounds; done += kRoundsPerLook) {
    cpu_spin_ns(kRoundsPerLook * DIN_HALT_ROUND_NS);
    if ((hw_read8(kKbsIrq) & kKbsPressPending) != 0) continue;
    const u16 key = hw_read16(kKbsStatus);
    hw_write8(kKbsIrq, kKbsAckAll);
    if (key == DIN_KEY_RESTART && s_din3_Halt.keys_restart < 3) ++s_din3_Halt.keys_restart;
    if (count_card_key && key == DIN_KEY_CARD_DUMP && s_din3_Halt.keys_card < 3) ++s_din3_Halt.keys_card;
    if (s_din3_Halt.keys_restart >= 3 || s_din3_Halt.keys_card >= 3) return true;
  }
  return false;
}

[[noreturn]] void din3_Restart(u32 cause) {
  din2_29StartWDTimer();
  din2_WatchdogRestartForFatal();
  machine_request_restart(cause);
  for (;;) cpu_idle();
}

// ---- the serial RAM dump --------------------------------------------------------------------------
constexpr u8 kLabel[DIN_DUMP_LABEL_SIZE] = {'H', 'N', 'X', '-', 'M', 'i', 'n', 't', 'o', 'r', 0, 0, 0, 0, 0};

enum t_din3_DumpEnd : u8 { DIN3_DUMP_RESTART, DIN3_DUMP_BACK_TO_HALT };

void put32(u8* p, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

u8 din3_SendChecked(const u8* bytes, u32 n) {
  u8 sum = 0;
  for (u32 i = 0; i < n; ++i) {
    din2_50SendByteOnUart(bytes[i], 0);
    sum = static_cast<u8>(sum + bytes[i]);
  }
  return sum;
}

// One check: the PC's byte against the sum; 'w' and a kick, or 'D'.
bool din3_Confirmed(u8 sum) {
  const bool ok = din3_ReceiveByte() == sum;
  din2_50SendByteOnUart(ok ? DIN_DUMP_ACK : DIN_DUMP_NAK, 0);
  if (ok) din2_29StartWDTimer();
  return ok;
}

t_din3_DumpEnd din3_SerialRamDump(u32 code) {
  u8 head[4 + DIN_DUMP_LABEL_SIZE];
  put32(head, code);
  std::memcpy(head + 4, kLabel, sizeof kLabel);
  if (!din3_Confirmed(din3_SendChecked(head, sizeof head))) return DIN3_DUMP_RESTART;
  u8 word[4];
  put32(word, DIN_DUMP_START);
  if (!din3_Confirmed(din3_SendChecked(word, 4))) return DIN3_DUMP_RESTART;
  put32(word, DIN_DUMP_LENGTH);
  if (!din3_Confirmed(din3_SendChecked(word, 4))) return DIN3_DUMP_RESTART;

  const u32* ram = static_cast<const u32*>(bus_ptr(DIN_DUMP_START));
  constexpr u32 kWords = DIN_DUMP_LENGTH / 4;
  // The words of a kept secret code go out as 0.
  auto word_at = [ram](u32 i) { return din_DumpHidesWord(DIN_DUMP_START + 4 * i) != 0 ? 0u : ram[i]; };
  u32 at = 0;
  while (at < kWords) {
    u8 sum = 0;
    for (u32 records = 0; records < DIN_DUMP_BLOCK_RECORDS && at < kWords; ++records) {
      const u32 value = word_at(at);
      u32 run = 1;
      while (run < 255 && at + run < kWords && word_at(at + run) == value) ++run;
      at += run;
      u8 record[5];
      put32(record, value);
      record[4] = at == kWords ? 0 : static_cast<u8>(run);  // 0: the run reaches the end of RAM
      sum = static_cast<u8>(sum + din3_SendChecked(record, sizeof record));
      din2_29StartWDTimer();
    }
    const bool last = at == kWords;
    if (!din3_Confirmed(sum)) {
      if (last) return DIN3_DUMP_RESTART;
      din3_SetSpeed(v_din_Baudrate[1]);
      return DIN3_DUMP_BACK_TO_HALT;
    }
  }
  return DIN3_DUMP_RESTART;
}

// One look at the first UART for the PC tool's commands. Only a factory image answers.
t_din3_DumpEnd din3_UartCommand(u32 code) {
  if (!din3_ByteWaiting()) return DIN3_DUMP_BACK_TO_HALT;
  const u8 byte = hw_read8(uart0() + kUartData);
  if (v_din_FactoryAccessBuild == 0) return DIN3_DUMP_BACK_TO_HALT;
  if (s_din3_Halt.speed_pending == 0) {
    if (byte < DIN_DUMP_SPEED_FIRST || byte > DIN_DUMP_SPEED_LAST) return DIN3_DUMP_BACK_TO_HALT;
    din2_50SendByteOnUart(DIN_DUMP_SPEED_OK, 0);
    din2_WaitUartTxIdle(0);
    din3_SetSpeed(v_din_Baudrate[byte - DIN_DUMP_SPEED_FIRST + 1]);
    s_din3_Halt.speed_pending = 1;
    return DIN3_DUMP_BACK_TO_HALT;
  }
  s_din3_Halt.speed_pending = 0;
  if (byte != DIN_DUMP_GO) {
    din3_SetSpeed(v_din_Baudrate[1]);
    return DIN3_DUMP_BACK_TO_HALT;
  }
  din2_50SendByteOnUart(DIN_DUMP_GO, 0);
  return din3_SerialRamDump(code);
}

}  // namespace

// ---- the halt loop of the fatal path --------------------------------------------------------------
extern u32 v_din_WatchdogRamdump;

namespace {

void din3_HaltLoop(u32 code) {
  s_din3_Halt = t_din3_Halt{};
  din3_LayOutScreenBuffers();
  u32 show = DIN_HALT_SHOW_ROUNDS;
  u32 blank = DIN_HALT_BLANK_ROUNDS;
  if (code == 0xFFFFFFFF) {
    v_din_WatchdogRamdump = 0xDEADDEAD;
    show = DIN_HALT_SHOW_ROUNDS_WD;
    blank = DIN_HALT_BLANK_ROUNDS_WD;
  }
  for (;;) {
    din3_DrawHaltScreen(code, 1);
    if (din3_PollKeys(show, false)) din3_Restart(code);
    din2_29StartWDTimer();
    if (din3_UartCommand(code) == DIN3_DUMP_RESTART) din3_Restart(code);
    din3_DrawHaltScreen(code, 0);
    if (din3_PollKeys(blank, false)) din3_Restart(code);
    din2_29StartWDTimer();
  }
}

// ---- the reserved flash blocks ---------------------------------------------------------------------
constexpr u32 kDpramWords = 1024;
u16 a_DPRAM_TraceBuffer[kDpramWords];
constexpr u32 kDpram = 0x60000000;

// Writes `words` 32-bit words little-endian into a flash block, a chunk at a time.
void din3_WriteWords(u32 block, const u32* words, u32 count) {
  u8 chunk[1024];
  for (u32 done = 0; done < count;) {
    const u32 n = std::min<u32>(count - done, sizeof chunk / 4);
    for (u32 i = 0; i < n; ++i) {
      for (u32 b = 0; b < 4; ++b) chunk[4 * i + b] = static_cast<u8>(words[done + i] >> (8 * b));
    }
    dfd0_1WriteDataFlash(block + 4 * done, chunk, 2 * n);
    done += n;
  }
}

// Writes `count` half-words little-endian into a flash block, a chunk at a time.
void din3_WriteHalfWords(u32 block, const u16* words, u32 count) {
  u8 chunk[1024];
  for (u32 done = 0; done < count;) {
    const u32 n = std::min<u32>(count - done, sizeof chunk / 2);
    for (u32 i = 0; i < n; ++i) {
      chunk[2 * i] = static_cast<u8>(words[done + i]);
      chunk[2 * i + 1] = static_cast<u8>(words[done + i] >> 8);
    }
    dfd0_1WriteDataFlash(block + 2 * done, chunk, n);
    done += n;
  }
}

u32 din3_KeepInFlash(u32 code) {
  // A block is written only when its erase succeeded: programming over old content would
  // leave a mix of both (the chip may still be busy with an operation the fault cut short).
  const bool hwl_erased = dfd0_4StartAndCheckEraseBlock(DIN_FLASH_HWL_RAM) == DFD_DONE;
  (void)dfd0_4StartAndCheckEraseBlock(DIN_FLASH_PLAYBACK);  // layer 1 keeps no playback buffer yet
  const bool dsp_erased = dfd0_4StartAndCheckEraseBlock(DIN_FLASH_DSP_TRACE) == DFD_DONE;
  const bool erased = dfd0_4StartAndCheckEraseBlock(DIN_FLASH_DPRAM) == DFD_DONE;
  if (hwl_erased) din3_WriteWords(DIN_FLASH_HWL_RAM, RAM_HWL_Base, HWLTRA_MAIN_WORDS);
  const u8 module = static_cast<u8>(code >> 24);
  if (module < 0xE7 || module > 0xF1) din2_29StartWDTimer();
  // The hardware layer's own steps may have read the DSP's data RAM out already; whatever
  // is left is read now, and the whole read-out is kept.
  while (hwltra1_1ExtractDram() != 0) din2_29StartWDTimer();
  const u32 dram_words = hwltra1_4DramWordsRead();
  if (dsp_erased && dram_words != 0) din3_WriteHalfWords(DIN_FLASH_DSP_TRACE, a_DSPDRAM_TraceBuffer, dram_words);
  if (erased && bus_is_memory(kDpram)) {
    std::memcpy(a_DPRAM_TraceBuffer, bus_ptr(kDpram), sizeof a_DPRAM_TraceBuffer);
    din3_WriteHalfWords(DIN_FLASH_DPRAM, a_DPRAM_TraceBuffer, kDpramWords);
  }
  static u8 trace[DPW_TRACE_WORDS * 2];
  for (u32 i = 0; i < DPW_TRACE_WORDS; ++i) {
    trace[2 * i] = static_cast<u8>(a_dpws_TraceBuffer[i]);
    trace[2 * i + 1] = static_cast<u8>(a_dpws_TraceBuffer[i] >> 8);
  }
  if (erased) dfd0_1WriteDataFlash(DIN_FLASH_PM_TRACE, trace, DPW_TRACE_WORDS);
  // The RAM-dump switch as the environment read it from its parameter block at the start.
  return v_hen_RamdumpOn;
}

}  // namespace

const t_din_CrashEvidence k_din_CrashEvidence = {din3_KeepInFlash, din3_HaltLoop};

// ---- the halt screen after a watchdog expiry ----------------------------------------------------------
void din3_10WatchdogRamDump() {
  constexpr u32 kGpioFatal = 0;
  constexpr u32 kGpioDisplay = 25;
  v_din_ErrorByMacro = 2;
  s_din3_Halt = t_din3_Halt{};
  din3_LayOutScreenBuffers();
  din2_31InitUart(0, DIN_UART_POLLED);
  din2_50SendByteOnUart(0xBD, 0);
  // The panel comes out of the reset unconfigured: the start-up's own display set-up, then
  // the display engine as the halt screen drives it.
  din0_60LCDInitForFastBoot();
  vde_initialize(0, 1, 0, 0, 7, 0, 0, 3, 2, 3);
  vde_set_display(0);
  din3_DrawHaltScreen(0xFFFFFFFF, 1);
  for (;;) {
    din2_36Gpio(kGpioFatal, DIN_GPIO_HIGH);
    din2_36Gpio(kGpioDisplay, DIN_GPIO_HIGH);
    if (din3_PollKeys(DIN_WD_DUMP_SHOW_ROUNDS, true)) break;
    if (din3_UartCommand(0xFFFFFFFF) == DIN3_DUMP_RESTART) break;
    din2_36Gpio(kGpioFatal, DIN_GPIO_LOW);
    din2_36Gpio(kGpioDisplay, DIN_GPIO_LOW);
    if (din3_PollKeys(DIN_WD_DUMP_BLANK_ROUNDS, true)) break;
  }
  din3_Restart(0xFFFFFFFF);
}
