// The hardware layer's trace buffers, call log and error report (see hwlayer/hwltra.h).
//
// Each output is a run of u16 words with its end; a record is written whole or, when it
// would pass the end of its output, not at all and the overflow is reported. (Checking
// only once per frame at the FINT0 start, as the buffer's margin would allow, lets one busy
// frame write past the buffer into whatever lies behind it.)
#include <cstring>

#include "hwl_internal.h"
#include "hwlayer/hwltra.h"
#include "init/defense.h"
#include "kernel/rtk.h"

u32 RAM_HWL_Base[HWLTRA_MAIN_WORDS];
u16* p_hwltra_BuffPtr = nullptr;
u16 v_hwltra_LocalFrameCounter = 0;
u16 v_hwltra_Radio_Id = 3;
u32 hwl_log[40][3];
u32 hwl_inx = 0;
u16 a_DSPDRAM_TraceBuffer[HWLTRA_DRAM_WORDS];
u8 a_hwltra_FatalCopy[HWLTRA_SAVED_BYTES];
u8 v_hwltra_FatalCopyDone = 0;

namespace {

constexpr u32 kMainWords = HWLTRA_MAIN_WORDS * 2;
constexpr u32 kWrapWord = HWLTRA_WRAP_BYTE / 2;
constexpr u32 kCslWords = 120;
constexpr u32 kIntWords = 2000;
constexpr u32 kFint1Words = 50;
constexpr u16 kEndMarker = 0x7C00;

u16 HWLTRA_CSL_Trace_Base[kCslWords];
u16 HWLTRA_Int_Trace_Base[kIntWords];
u16 HWLTRA_Fint1_Trace_Base[kFint1Words];
u16* p_hwltra_CSLBuffPtr = nullptr;
u16* p_hwltra_IntBuffPtr = nullptr;
u16* p_hwltra_Fint1BuffPtr = nullptr;
bool g_int_wrapped = false;
bool g_main_wrapped = false;  // the main buffer wrapped since the last frame record

// The output records go to: 0 the main buffer, 1 the serial link's, 2 FINT1's.
u32 g_output = 0;

u16* main_base() { return reinterpret_cast<u16*>(RAM_HWL_Base); }

struct Output {
  u16** ptr;
  u16* base;
  u32 words;
  u32 overflow;
};

Output output(u32 which) {
  switch (which) {
    case 1: return {&p_hwltra_CSLBuffPtr, HWLTRA_CSL_Trace_Base, kCslWords, HWLTRA_ERR_CSL_OVERFLOW};
    case 2: return {&p_hwltra_Fint1BuffPtr, HWLTRA_Fint1_Trace_Base, kFint1Words, HWLTRA_ERR_FINT1_OVERFLOW};
    default: return {&p_hwltra_BuffPtr, main_base(), kMainWords, HWLTRA_ERR_OVERFLOW};
  }
}

// An overflow is reported without a record (there is no room for one): the DSP is reset as
// for every fatal error of the layer.
void report_overflow(u32 code) {
  hwltra1_0DspReset();
  din3_0GeneralDefense(DIN_FATAL, code, 0, 0);
}

// Appends words to an output; false (nothing written) when they do not fit.
bool append(const Output& o, const u16* words, u32 n) {
  u16* p = *o.ptr;
  if (p < o.base || p > o.base + o.words || static_cast<u32>(o.base + o.words - p) < n) return false;
  for (u32 i = 0; i < n; ++i) p[i] = words[i];
  *o.ptr = p + n;
  return true;
}

// A record of the error path: dropped when it does not fit.
void quiet(std::initializer_list<u16> words) {
  (void)append(output(g_output), words.begin(), static_cast<u32>(words.size()));
}

void append_or_report(const Output& o, const u16* words, u32 n) {
  if (!append(o, words, n)) report_overflow(o.overflow);
}

// Moves a side buffer's words into the main buffer; empties it.
void move_in(u16* base, u16** ptr) {
  const u32 n = static_cast<u32>(*ptr - base);
  append_or_report(output(0), base, n);
  *ptr = base;
}

void move_interrupt_buffer() {
  const Output main = output(0);
  if (g_int_wrapped) {
    append_or_report(main, p_hwltra_IntBuffPtr, static_cast<u32>(HWLTRA_Int_Trace_Base + kIntWords - p_hwltra_IntBuffPtr));
  }
  append_or_report(main, HWLTRA_Int_Trace_Base, static_cast<u32>(p_hwltra_IntBuffPtr - HWLTRA_Int_Trace_Base));
  p_hwltra_IntBuffPtr = HWLTRA_Int_Trace_Base;
  g_int_wrapped = false;
  HWLTRA_Int_Trace_Base[kIntWords - 1] = 0xFFFF;
}

// All three side buffers into the main buffer (all interrupts off).
void merge_side_buffers() {
  if (p_hwltra_CSLBuffPtr - HWLTRA_CSL_Trace_Base >= static_cast<long>(kCslWords)) report_overflow(HWLTRA_ERR_CSL_OVERFLOW);
  move_in(HWLTRA_CSL_Trace_Base, &p_hwltra_CSLBuffPtr);
  move_interrupt_buffer();
  if (p_hwltra_Fint1BuffPtr - HWLTRA_Fint1_Trace_Base >= static_cast<long>(kFint1Words)) report_overflow(HWLTRA_ERR_FINT1_OVERFLOW);
  move_in(HWLTRA_Fint1_Trace_Base, &p_hwltra_Fint1BuffPtr);
}

u16 radio_word() {
  return static_cast<u16>(v_hwltra_Radio_Id | ((hw_read32(HWL_SCON) >> 8) & 0xF) << 4);
}

}  // namespace

// ---- writers ------------------------------------------------------------------------------------
void hwl_Trace(std::initializer_list<u16> words) {
  const u32 sr = mc_rtk_save_disable_all_int();
  append_or_report(output(g_output), words.begin(), static_cast<u32>(words.size()));
  mc_rtk_restore_all_int(sr);
}

void hwl_TraceBlock(const u16* words, u32 count) {
  const u32 sr = mc_rtk_save_disable_all_int();
  append_or_report(output(g_output), words, count);
  mc_rtk_restore_all_int(sr);
}

void hwl_Log(u32 operation, u32 exit) {
  const u32 i = hwl_inx % 40;
  hwl_log[i][0] = operation;
  hwl_log[i][1] = exit;
  hwl_log[i][2] = hwl_Qbc();
  hwl_inx = (hwl_inx + 1) % 40;
}

void hwltra_IntRecord(u16 code, u16 qbc) {
  const u32 sr = mc_rtk_save_disable_all_int();
  const u16 words[2] = {code, qbc};
  for (u16 w : words) {
    *p_hwltra_IntBuffPtr++ = w;
    if (p_hwltra_IntBuffPtr == HWLTRA_Int_Trace_Base + kIntWords) {
      p_hwltra_IntBuffPtr = HWLTRA_Int_Trace_Base;
      g_int_wrapped = true;
    }
  }
  mc_rtk_restore_all_int(sr);
}

void hwltra_CslOutput(bool on) { g_output = on ? 1 : 0; }
void hwltra_Fint1Output(bool on) { g_output = on ? 2 : 0; }

void hwltra_Start(u16 radio_id) {
  std::memset(RAM_HWL_Base, 0, sizeof RAM_HWL_Base);
  p_hwltra_BuffPtr = main_base();
  p_hwltra_CSLBuffPtr = HWLTRA_CSL_Trace_Base;
  p_hwltra_IntBuffPtr = HWLTRA_Int_Trace_Base;
  p_hwltra_Fint1BuffPtr = HWLTRA_Fint1_Trace_Base;
  HWLTRA_Int_Trace_Base[kIntWords - 1] = 0xFFFF;
  g_int_wrapped = false;
  g_main_wrapped = false;
  g_output = 0;
  v_hwltra_Radio_Id = radio_id;
  v_hwltra_LocalFrameCounter = 0;
  hwl_inx = 0;
  std::memset(hwl_log, 0, sizeof hwl_log);
  hwl_Trace({0x7807, v_hwltra_LocalFrameCounter, static_cast<u16>(hw_read32(HWL_CGU)),
             static_cast<u16>(hw_read32(HWL_CGU_SCCON)), hw_read16(HWL_TBU_FLR), 0, 0, 0x29F9, radio_word()});
}

void hwltra_Fint0Start() {
  const u32 sr = mc_rtk_save_disable_all_int();
  hwl_inx = 0;
  merge_side_buffers();
  u16* p = p_hwltra_BuffPtr;
  if (p >= main_base() + kMainWords) {
    mc_rtk_restore_all_int(sr);
    report_overflow(HWLTRA_ERR_OVERFLOW);
    return;
  }
  if (p >= main_base() + kWrapWord) {
    *p = kEndMarker;
    p_hwltra_BuffPtr = main_base();
    g_main_wrapped = true;
  }
  ++v_hwltra_LocalFrameCounter;
  mc_rtk_restore_all_int(sr);
  hwl_Trace({7, v_hwltra_LocalFrameCounter, static_cast<u16>(hw_read32(HWL_CGU)), static_cast<u16>(hw_read32(HWL_CGU_SCCON)),
             hw_read16(HWL_TBU_FLR), 0, 0});
  if (g_main_wrapped) {
    hwl_Trace({0x29F9, radio_word()});
    g_main_wrapped = false;
  }
  hwl_Trace({0x0807, hwl_Qbc()});
}

// ---- the error report ---------------------------------------------------------------------------
void hwltra1_2DinError(u32 kind, u32 code) {
  const u16 high = static_cast<u16>(code >> 16);
  const u16 low = static_cast<u16>(code);
  if (kind != 1) {
    hwl_Trace({0x2407, high, low});
    return;
  }
  const u32 sr = mc_rtk_save_disable_all_int();
  merge_side_buffers();
  mc_rtk_restore_all_int(sr);
  // base_TSR: the platform has no such unit; its word reads 0.
  hwl_Trace({0x2C03, hwl_Qbc(), 0});
  for (u32 i = 0; i < 2; ++i) {
    hwlgpm4_4InsertDelay(2000);
    hwl_Trace({0x2C03, hwl_Qbc(), 0});
  }
  hwl_Trace({0x2403, high, low});
  hwltra1_0DspReset();
}

void hwl_Error(u32 kind, u32 code) {
  hwltra1_2DinError(kind, code);
  din3_0GeneralDefense(kind == 1 ? DIN_FATAL : DIN_NON_FATAL, code, 0, 0);
}

void hwl_DspResetPulse() {
  hw_write32(HWL_WDRU_CON, hw_read32(HWL_WDRU_CON) & ~4u);
  volatile u32 turns = 0;
  while (turns < 100) turns = turns + 1;
  hw_write32(HWL_WDRU_CON, hw_read32(HWL_WDRU_CON) | 4u);
}

void hwltra1_0DspReset() {
  hwl_DspResetPulse();
  // The boot loader clears the version words once it runs; bounded, as a DSP that never
  // comes out of reset must not hang the error path.
  for (u32 polls = 0; polls < HWL_PIO_POLLS; ++polls) {
    const u16 lo = hwl_DpramPeek(0x00);
    const u16 hi = hwl_DpramPeek(0x02);
    quiet({0x9000, lo, hi});
    if (lo != 0x240D || hi != 0x9001) break;
  }
  hwl_DpramPoke(0x00, 0x240D);
  hwl_DpramPoke(0x02, 0x9001);
  quiet({0xD000, 0x240D, 0x9001});
}

// ---- the DSP's data RAM after a fatal error --------------------------------------------------------
namespace {
u32 vl_dram_start_addr = 0;
u8 vl_XYRAM_page_switch = 0;
u8 vl_XYRAM_page3_flag = 0;

// The read-out runs inside the fatal path: a port time-out is written to the trace as the
// error it is and ends the read-out, without a second report to the error handler.
bool timed_out(u32 code) {
  quiet({0x2403, static_cast<u16>(code >> 16), static_cast<u16>(code)});
  return false;
}

bool send(u16 word) { return hwl_PioWrite(word, 0) || timed_out(HWLTRA_ERR_EXTRACT_WRITE); }

bool read_words(u32 from, u32 count, u32 at) {
  if (!send(6) || !send(static_cast<u16>(from)) || !send(static_cast<u16>(count))) return false;
  for (u32 i = 0; i < count; ++i) {
    if (!hwl_PioRead(&a_DSPDRAM_TraceBuffer[at + i], 0)) return timed_out(HWLTRA_ERR_EXTRACT_READ);
  }
  return true;
}
}  // namespace

u32 hwltra1_1ExtractDram() {
  constexpr u32 kFirstPageEnd = 0x8000;
  constexpr u32 kSecondPageEnd = 0xA000;
  u32 read = 0;
  // Words the DSP sent before the error and nobody read (a read-back cut short) would pass
  // for the read-out's: they are dropped first.
  if (vl_dram_start_addr == 0) {
    for (u32 i = 0; i < 0x10000 && (hw_read32(HWL_PIO_POS) & 2u) != 0; ++i) (void)hw_read32(HWL_PIO_SPI);
  }
  if (vl_XYRAM_page3_flag == 0 && vl_dram_start_addr < kFirstPageEnd) {
    const u32 n = kFirstPageEnd - vl_dram_start_addr;
    if (!read_words(vl_dram_start_addr, n, vl_dram_start_addr)) return read;
    read += n;
    vl_dram_start_addr = kFirstPageEnd;
  }
  if (vl_XYRAM_page_switch == 0 && vl_dram_start_addr == kFirstPageEnd) {
    vl_XYRAM_page_switch = 1;
    if (!send(9) || !send(47) || !send(3)) return read;
    vl_XYRAM_page3_flag = 1;
    const u32 n = kSecondPageEnd - kFirstPageEnd;
    if (!read_words(kFirstPageEnd, n, kFirstPageEnd)) return read;
    read += n;
    vl_dram_start_addr = kSecondPageEnd;
  }
  return read;
}

u32 hwltra1_4DramWordsRead() { return vl_dram_start_addr; }

void hwltra1_3FatalSteps(u32 code) {
  std::memcpy(a_hwltra_FatalCopy, RAM_HWL_Base, HWLTRA_SAVED_BYTES);
  v_hwltra_FatalCopyDone = 1;
  const u32 module = code >> 24;
  if (module < 0xE7 || module > 0xF1) hwltra1_0DspReset();
  (void)hwltra1_1ExtractDram();
}

void hwltra_InitData() {
  p_hwltra_BuffPtr = main_base();
  p_hwltra_CSLBuffPtr = HWLTRA_CSL_Trace_Base;
  p_hwltra_IntBuffPtr = HWLTRA_Int_Trace_Base;
  p_hwltra_Fint1BuffPtr = HWLTRA_Fint1_Trace_Base;
  g_int_wrapped = false;
  g_main_wrapped = false;
  g_output = 0;
  hwl_inx = 0;
  v_hwltra_FatalCopyDone = 0;
  vl_dram_start_addr = 0;
  vl_XYRAM_page_switch = 0;
  vl_XYRAM_page3_flag = 0;
}
