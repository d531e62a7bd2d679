// What the hardware layer's files share and nobody else sees: the chip's registers as the
// radio side reaches them, the DPRAM words, the PIO primitives and the trace writers.
#pragma once

#include <initializer_list>

#include "base/types.h"
#include "drivers/pdcu.h"
#include "drivers/timers.h"
#include "platform/bus.h"

// ---- registers ----------------------------------------------------------------------------------
constexpr u32 HWL_TBU_QBC = TBU_BASE + 0x00;   // counter in the frame, four counts per quarter bit
constexpr u32 HWL_TBU_CON = TBU_BASE + 0x08;
constexpr u32 HWL_TBU_FLR = TBU_BASE + 0x0C;
constexpr u32 HWL_TBU_F1SC = TBU_BASE + 0x10;
constexpr u32 HWL_TBU_F1DSP = TBU_BASE + 0x14;
constexpr u16 TBU_con_fInt0scEn = 0x20;
constexpr u16 TBU_con_fInt1scEn = 0x40;
constexpr u16 TBU_con_fInt0sc = 0x80;    // FINT0 pending
constexpr u16 TBU_con_fInt1sc = 0x100;   // FINT1 pending
constexpr u16 TBU_con_fInt0DspEn = 0x200;
constexpr u16 TBU_con_fInt1DspEn = 0x400;

constexpr u32 HWL_FRU_BASE = 0x60101000;
inline u32 hwl_FruSc(u32 k) { return HWL_FRU_BASE + 4 * k; }
inline u32 hwl_FruDsp(u32 k) { return HWL_FRU_BASE + 0x10 + 4 * k; }

constexpr u32 HWL_PIO_POS = PIO_BASE + 0x00;  // status: bit 0 ready for a word, bit 1 a word waits
constexpr u32 HWL_PIO_SPI = PIO_BASE + 0x04;
constexpr u32 HWL_PIO_SPO = PIO_BASE + 0x08;
constexpr u32 HWL_PIO_READ_INT = 0x08;          // read interrupt enable

constexpr u32 HWL_INTC_BASE = 0x50302000;
constexpr u32 HWL_INTC_LEVEL = HWL_INTC_BASE + 0x04;  // level in service, 7 for none
constexpr u32 HWL_INTC_RAW = HWL_INTC_BASE + 0x1C;    // asserted lines, masked or not

constexpr u32 HWL_WDRU_CON = 0x50503000;  // bit 2 holds the DSP in reset while 0
constexpr u32 HWL_CGU = 0x50500000;
constexpr u32 HWL_CGU_SCCON = 0x50500004;
constexpr u32 HWL_SCON = 0x50504000;

constexpr u32 HWL_SRC_CSL = 9;
constexpr u32 HWL_SRC_PIO = 19;
constexpr u32 HWL_SRC_FINT0 = 20;
constexpr u32 HWL_SRC_FINT1 = 21;

inline u16 hwl_Qbc() { return hw_read16(HWL_TBU_QBC); }

// ---- the DPRAM (byte offsets from 0x60000000) ---------------------------------------------------------
constexpr u32 HWL_DPRAM = 0x60000000;
// Reads and writes, each traced (0x8800 + w / 0xC800 + w, the value; 0xD000 + w, both halves).
u16 hwl_DpramRead(u32 offset);
void hwl_DpramWrite(u32 offset, u16 value);
void hwl_DpramWrite32(u32 offset, u32 value);
// Untraced forms, for block copies and the error path.
inline volatile u16* hwl_Dpram() { return static_cast<volatile u16*>(bus_ptr(HWL_DPRAM)); }
inline u16 hwl_DpramPeek(u32 offset) { return hwl_Dpram()[(offset / 2) % 2048]; }
inline void hwl_DpramPoke(u32 offset, u16 value) { hwl_Dpram()[(offset / 2) % 2048] = value; }

// ---- the PIO port to the DSP ---------------------------------------------------------------------
constexpr u32 HWL_PIO_POLLS = 10000;
// A word to the DSP (mirrored at DPRAM 0x654); false after the time-out, which is reported
// with `timeout_code` (0: not reported).
bool hwl_PioWrite(u16 word, u32 timeout_code);
// A word from the DSP; false after the time-out, reported with `timeout_code`.
bool hwl_PioRead(u16* word, u32 timeout_code);
// The DSP's reset line (bit 2 of base_WDRU) low for 100 loop turns, then high again.
void hwl_DspResetPulse();
// Waits at most 10,000 polls for bit `bit` of FRU_dsp<reg>.
bool hwl_WaitFlag(u32 reg, u16 bit);

// ---- the trace ------------------------------------------------------------------------------------
// One record into the trace output in use (the main buffer, or the side buffer of the
// context that writes). A record that would pass the end of its buffer is not written: the
// main buffer's overflow is reported fatal 0xE70201F2, the side buffers' as their own.
void hwl_Trace(std::initializer_list<u16> words);
// The call log of the frame: {operation code, 0 entry or 1 exit, TBU_qbc}.
void hwl_Log(u32 operation, u32 exit);
// Reports an error: the error record, then the error handler (kind 1 fatal).
void hwl_Error(u32 kind, u32 code);
inline void hwl_Fatal(u32 code) { hwl_Error(1, code); }

// The side buffers moved into the main buffer, the main buffer checked and wrapped, the
// frame record written (the FINT0 start); the frame counter of the trace.
void hwltra_Fint0Start();
// The serial-link completion's output switch (on: the link's side buffer).
void hwltra_CslOutput(bool on);
// The FINT1 treatment's output switch.
void hwltra_Fint1Output(bool on);
// An interrupt entry or exit into the interrupt side buffer.
void hwltra_IntRecord(u16 code, u16 qbc);
// Resets the buffers and writes the start records (start-up).
void hwltra_Start(u16 radio_id);

// ---- base-band calibration (the working copy of the parameter store) -----------------------------
u16 hwl_CalDcxoTune();
u16 hwl_CalAdc1aDelay();

// The companion chip's start words of the RF sequencer (power register 1, receive and
// transmit base-band selections, interface enable).
extern u16 v_hwlrf_BaiPowReg1;
extern u16 v_hwlrf_BaiBbrSel;
extern u16 v_hwlrf_BaiBbtSel;
extern u16 v_hwlrf_BaiBien0;

// ---- modules' start-ups and frame steps used across files ------------------------------------------
void hwlcsl1_0Init();
void hwlsyn1_0Init();
void hwlsyn1_1DpramLatch();
void hwlsyn1_2Fint0Tasks();
void hwlsyn5_10InitDeepChannelLookUpTable();
void hwlgpm4_4InsertDelay(u32 units);
void hwlgpm_InitInterruptData();

// ---- the RF sequencer's scheduling, as the burst and block control calls it ---------------------
// What a burst reserves besides its RF record: the slot masks of a multislot burst (per
// slot, the USF outcomes in which it receives or transmits), the power levels, the timing
// advance, the receive window and a fixed attenuation.
struct t_hwlrf_FmwParam {
  const u8* p_TsMaskRx;
  const u8* p_TsMaskTxGMSK;
  const u8* p_TsMaskTxAB;
  const u8* p_TsMaskTx8PSK;
  const u8* p_Pcl;
  u8 v_TimingAdvance;
  u8 v_RxWinNumber;
  u8 v_FixedAttenuation;
};
// Schedules the event lists of one burst of resource kind `kind` in the next frame. `rf`
// is the burst's t_hwlsyn_CtrlRfRx (windowed receive kinds), t_hwlsyn_CtrlRfTx (transmit
// kinds) or null; `gain` receives the gain reference of a receive window.
void hwlrf2_0PutResource(u32 kind, const void* rf, const t_hwlrf_FmwParam* param, s16* gain);
void hwlrf2_1SetDtx(u8 on);
void hwlrf2_2SetReducePaging(u8 on);
// The crystal DAC word of the RF sequencer updated, and the AFC reset to its start value.
void hwlrf2_5UpdateCDAC();
void hwlrf1_4ResetAfc();
// The AFC register image: bits 0..13 the tuning value, bits 14..15 kept.
extern u16 v_hwlrf_AfcReg;

// ---- more base-band calibration -------------------------------------------------------------------
// The AFC step per unit of frequency offset of a band row (0 GSM 900, 1 DCS 1800, 2 PCS 1900,
// 3 GSM 850).
u16 hwl_CalFoiStep(u32 row);
