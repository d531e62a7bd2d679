// The RF sequencer: for each burst of the next frame the event lists the DSP runs (in which
// USF outcomes, at which dates) with the burst's twenty register words, the length of that
// frame (stretched so that the latest list and the DSP's work after it fit, then given
// back), timing corrections and the DSP clock; once per frame the companion chip's transmit
// power registers.
//
// Dates are in the time base's frame units (quarter bits); the frame boundary is shifted
// by v_hwlrf_ShiftWidth (-377 at rest).
#pragma once

#include "base/types.h"

constexpr u32 HWLRF_DESCRIPTORS = 16;
constexpr u8 HWLRF_NO_RESOURCE = 255;
constexpr s16 HWLRF_NORMAL_SHIFT = -377;
constexpr u32 HWLRF_ERR_EARLY_LIST = 0xE9020401;
constexpr u32 HWLRF_ERR_DESCRIPTORS = 0xE9020402;

// The latest-ending list of the frame: its end delay, reference date and resource kind.
struct t_hwlrf_LastResource {
  s16 v_EndDate;
  s16 v_RefDate;
  u8 v_Type;  // HWLRF_NO_RESOURCE: none
};
extern t_hwlrf_LastResource s_hwlrf_LastResource;
extern s16 v_hwlrf_ShiftWidth;
extern s16 v_hwlrf_DeltaShift_stored;
extern u8 v_hwlrf_DescrCount;
extern u8 v_hwlrf_DspFreq;  // 1 high DSP clock, 0 low

// One descriptor of event list `list` (0..14) for register area `area`: reference date
// `date`, DTX flag, USF mask; `previous_end` the end of the previous list. A list that
// would start before the previous end is fatal 0xE9020401, a seventeenth descriptor in
// one frame 0xE9020402 (neither is written).
void hwlrf2_4BuildDescriptor(u32 list, u32 area, s16 date, u16 dtx, u16 usf_mask, s16 previous_end);
// End of every FINT0: the next frame's length from the latest list.
void hwlrf1_1TimingManagement();
// A timing correction: -1 and +1 one count out of or into this frame, others shift the
// frame boundary from the next frame on.
void hwlrf2_3AdjustToi(s16 offset);
void hwlrf6_0ToggleFreqUp();
void hwlrf6_1ToggleFreqDwn();
// The earliest start of a burst control of resource type `type` (0..5) at the DSP clock.
u16 hwlrf6_2GetStartLimit(u32 type);
// TBU_f1dsp after a clock change.
void hwlrf6_3UpdateDspFint1();
// Start-up of the frame timing (no resource, the boundary shift at rest, high DSP clock).
void hwlrf_InitTiming();

// ---- resources: the event lists of each burst ------------------------------------------------------
// Resource kinds.
constexpr u32 HWLRF_TX_NB = 0;            // normal burst transmission
constexpr u32 HWLRF_TX_AB = 1;            // access burst transmission
constexpr u32 HWLRF_RX_NB = 2;            // normal burst reception
constexpr u32 HWLRF_RX_PWR = 3;           // power measurement
constexpr u32 HWLRF_RX_SCH = 4;           // SCH reception
constexpr u32 HWLRF_FCH_START = 5;        // start of FCH search
constexpr u32 HWLRF_FCH_STOP = 6;         // stop of FCH search
constexpr u32 HWLRF_TX_MULTI = 7;         // multislot transmission
constexpr u32 HWLRF_RX_MULTI_GPRS = 8;    // multislot reception, GPRS
constexpr u32 HWLRF_RX_MULTI_EGPRS = 9;   // multislot reception, EGPRS
constexpr u32 HWLRF_TX_SYNTH = 10;        // transmit synthesiser test
constexpr u32 HWLRF_RX_SYNTH = 11;        // receive synthesiser test
constexpr u32 HWLRF_TX_CONT = 12;         // continuous transmission test
constexpr u32 HWLRF_RX_CONT = 13;         // continuous reception test
constexpr u32 HWLRF_TX_CONT_STOP = 14;    // stop of continuous transmission
constexpr u32 HWLRF_RX_FIXED = 15;        // reception with fixed gain (15 and 16)
constexpr u32 HWLRF_RX_MULTI_FIXED = 17;  // multislot reception with fixed gain
constexpr u32 HWLRF_RX_INTERF = 18;       // interference measurement
constexpr u32 HWLRF_RX_SCH_LATE = 21;     // SCH reception late in the frame
constexpr u32 HWLRF_KINDS = 22;

// Bands of the records: 1 and 2 GSM 900 (primary, extended), 4 DCS 1800, 8 PCS 1900,
// 16 GSM 850.
struct t_hwlsyn_CtrlRfRx {
  u16 v_Start;  // window start in the frame
  u16 v_Arfcn;
  s16 v_Agc;
  u8 v_FreqBand;
  u8 v_BurstNumber;
};
struct t_hwlsyn_CtrlRfTx {
  u16 v_Start;
  u16 v_Arfcn;
  u8 v_FreqBand;
};

// A burst's slot masks: for each of the four slots, the set of USF outcomes (bit o for
// outcome o) in which the slot receives / transmits GMSK / an access burst / 8PSK. Null
// pointers read as all zero; `p_Pcl` the power level of each slot.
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

// Schedules the event lists of one burst of kind `kind` in the next frame and writes its
// twenty register words. Receive kinds take `rx` (null for the kinds without a record),
// transmit kinds `tx`; bit 15 of the record's channel is cleared. `gain_ref` receives the
// gain reference of a windowed reception (may be null). Failures are fatal reports (a
// list before the previous end 0xE9020401, a seventeenth descriptor 0xE9020402, an
// unknown band of the fills).
void hwlrf2_0PutResource(u32 kind, t_hwlsyn_CtrlRfRx* rx, t_hwlsyn_CtrlRfTx* tx, const t_hwlrf_FmwParam* param,
                         s16* gain_ref);
void hwlrf2_1SetDtx(u8 on);
void hwlrf2_2SetReducePaging(u8 on);
extern u8 v_hwlrf_DtxModeSet;
extern u8 v_hwlrf_ReducePagingModeSet;
// Per-slot burst-enable words of the frame's transmission (companion register 23).
extern u16 a_hwlrf_Bien1[4];
// The AFC register value sent in every receive fill.
extern u16 v_hwlrf_AfcReg;
constexpr u32 HWLRF_WORDS = 20;

// ---- companion-chip frame programming ----------------------------------------------------------
struct t_hwlgpm_RadioInputData;
// At FINT0 start: the companion chip's transmit power registers for the frame's slots (one
// serial-link request), then the descriptor mask cleared.
void hwlrf1_2Fint0Task(const t_hwlgpm_RadioInputData* ramp);
// The start-up of the scheduling state and the companion-chip images (from the calibration).
void hwlrf_InitResources();
// The RF sequencer's start-up: frame timing, scheduling state and companion-chip images,
// the DSP's RF interface (command 0x1001), the transceiver's start sequence, the event-list
// template into DSP data memory (0x400). Hand-shake failures are fatal (0xE901008A the DSP
// did not acknowledge, 0xE901008B its port not ready).
void hwlrf1_0Init();
// One register word (register in bits 16..23, value in bits 0..15) to the transceiver
// through the DSP (command 0x1002); false after a fatal report (0xE903018A the DSP did not
// acknowledge, 0xE903018B its port not ready).
bool hwlrf3_1WriteDataRegister(u32 word);
// The test tools' register write: the word b | a << 4, as above but with the fatal codes
// 0xE903008A (no acknowledge) and 0xE903008B (port not ready).
bool hwlrf3_0WriteRegister(u32 a, u32 b);
// Power management: register 0x07 = 0x0000 before sleep, 0x0300 after it.
void hwlrf2_13WriteReg07BeforeSleep();
void hwlrf2_14WriteReg07AfterSleep();
// The transceiver's start sequence (after the AFC reset at start-up; alone at wake-up).
void hwlrf2_12WriteRegisterAfterSleep();
void hwlrf4_0WriteRfInitState();
// Data at their power-on values (the start-up's data initialisation).
void hwlrf_InitData();
