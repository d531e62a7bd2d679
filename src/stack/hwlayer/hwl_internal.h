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
// Before a command word to the running DSP: its previous command acknowledged (bit 0 of
// FRU_dsp2, then cleared), its port ready, FRU_sc0 = 0x10, then the next change of TBU_qbc.
// False after the fatal report `no_ack` or `port_busy`.
bool hwl_DspCommandReady(u32 no_ack, u32 port_busy);
// The transfer block at DPRAM 0x08 {kind (2 into DSP data memory), count, 0, DSP data
// address, processor address} of the transfer command 0x4001.
void hwl_DspTransferBlock(u16 kind, u16 count, u16 dsp_address, u32 address);

// ---- the trace ------------------------------------------------------------------------------------
// One record into the trace output in use (the main buffer, or the side buffer of the
// context that writes). A record that would pass the end of its buffer is not written: the
// main buffer's overflow is reported fatal 0xE70201F2, the side buffers' as their own.
void hwl_Trace(std::initializer_list<u16> words);
// The same for a record built at run time (`count` words).
void hwl_TraceBlock(const u16* words, u32 count);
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
// Fields of the radio's calibration, read byte by byte (offsets of storage/param.h).
u8 hwl_CalU8(u32 at);
s8 hwl_CalS8(u32 at);
u16 hwl_CalU16(u32 at);
s16 hwl_CalS16(u32 at);
u32 hwl_CalU32(u32 at);
s32 hwl_CalS32(u32 at);
// The offset of a band's block: band 1 or 2 GSM 900, 4 DCS 1800, 8 PCS 1900, 16 GSM 850;
// false for any other band.
bool hwl_CalBand(u32 band, u32* at);
// The channel index of the band's ranges (GSM 900: channels from 975 counted first).
u32 hwl_ChannelIndex(u32 band, u32 arfcn);

// ---- the RF sequencer's slot positions, shared by the scheduling and the fills -------------------
// For one slot position, the USF outcomes in which it receives, transmits GMSK / 8PSK /
// an access burst, is bridged between two active slots, or is free.
struct t_hwlrf_TsMask {
  u16 v_Rx;
  u16 v_GMSK;
  u16 v_8PSK;
  u16 v_AB;
  u16 v_Dummy;
  u16 v_Free;
};
// Positions 0..5: slot -1, slots 0..3, slot 4.
extern t_hwlrf_TsMask a_hwlrf_TsMask[6];

struct t_hwlsyn_CtrlRfRx;
struct t_hwlsyn_CtrlRfTx;
struct t_hwlrf_FmwParam;
// A fill: the twenty words of one burst (80 for the multislot transmission, twenty per slot).
typedef void (*t_hwlrf_Fill)(u16* words, t_hwlsyn_CtrlRfRx* rx, t_hwlsyn_CtrlRfTx* tx, const t_hwlrf_FmwParam* p,
                             s16* gain_ref);
void hwlrf4_11FillRxNormal(u16* words, t_hwlsyn_CtrlRfRx* rx, t_hwlsyn_CtrlRfTx* tx, const t_hwlrf_FmwParam* p, s16* gain_ref);
void hwlrf4_12FillMultiRxGPRS(u16* words, t_hwlsyn_CtrlRfRx* rx, t_hwlsyn_CtrlRfTx* tx, const t_hwlrf_FmwParam* p, s16* gain_ref);
void hwlrf4_14FillRxSynth(u16* words, t_hwlsyn_CtrlRfRx* rx, t_hwlsyn_CtrlRfTx* tx, const t_hwlrf_FmwParam* p, s16* gain_ref);
void hwlrf4_15FillRxFixedAgc(u16* words, t_hwlsyn_CtrlRfRx* rx, t_hwlsyn_CtrlRfTx* tx, const t_hwlrf_FmwParam* p, s16* gain_ref);
void hwlrf4_16FillMultiRxFixedAgc(u16* words, t_hwlsyn_CtrlRfRx* rx, t_hwlsyn_CtrlRfTx* tx, const t_hwlrf_FmwParam* p, s16* gain_ref);
void hwlrf4_17FillMultiRxEGPRS(u16* words, t_hwlsyn_CtrlRfRx* rx, t_hwlsyn_CtrlRfTx* tx, const t_hwlrf_FmwParam* p, s16* gain_ref);
void hwlrf4_21FillTxNormal(u16* words, t_hwlsyn_CtrlRfRx* rx, t_hwlsyn_CtrlRfTx* tx, const t_hwlrf_FmwParam* p, s16* gain_ref);
void hwlrf4_22FillMultiTx(u16* words, t_hwlsyn_CtrlRfRx* rx, t_hwlsyn_CtrlRfTx* tx, const t_hwlrf_FmwParam* p, s16* gain_ref);
void hwlrf4_23FillTxCont(u16* words, t_hwlsyn_CtrlRfRx* rx, t_hwlsyn_CtrlRfTx* tx, const t_hwlrf_FmwParam* p, s16* gain_ref);
void hwlrf4_24FillTxSynth(u16* words, t_hwlsyn_CtrlRfRx* rx, t_hwlsyn_CtrlRfTx* tx, const t_hwlrf_FmwParam* p, s16* gain_ref);
// Temperature range 0..2 (1 when the radio's temperature cannot be read) of bounds at `at`.
u32 hwlrf4_4ReturnTempIndex(u32 bounds_at);
// Frequency range 0..4: the first of the four u16 bounds at `bounds_at` not below the channel.
u32 hwlrf4_5ReturnFreqIndex(u32 bounds_at, u32 channel_index);
struct t_hwlsyn_CtrlRfRx;
// The receive gain: gain word and gain reference of a reception; false (fatal reported)
// for an unknown band.
bool hwlrf4_3ComputeRxAgc(const t_hwlsyn_CtrlRfRx* rx, s16* gain_ref, u16* gain_word, bool packet);
// A calibrated value: the tuning (at `tuning`) of the band (at `band_at`) for a power level
// and the temperature and frequency ranges.
s32 hwlrf4_6CompensateParam(s32 value, u32 tuning, u32 band_at, u32 level, u32 t, u32 q);
s32 hwlrf4_7ComputeParamPwrIndep(u32 tuning, u32 t, u32 q);
// The AFC register back at the calibration's crystal tuning word (and to the transceiver
// in the factory-test mode).
void hwlrf1_4ResetAfc();
// The transceiver's crystal DAC (register 0x3A) back at the calibration's coarse word.
void hwlrf2_5UpdateCDAC();
// The event-list template the DSP holds (72 words; offsets of the list rows in words).
struct t_hwlrf_EventList {
  u16 s_StartRx[10];
  u16 s_StopRx[8];
  u16 s_StartTx_GMSK[10];
  u16 s_StopTx_GMSK[8];
  u16 s_StartTx_8PSK[12];
  u16 s_StopTx_8PSK[6];
  u16 s_InterTx_GMSK_8PSK[8];
  u16 s_InterTx_8PSK_GMSK[6];
  u16 s_InterTx_8PSK[2];
  u16 s_Start_TST[2];
};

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

