// The burst and block control's frame state, as the frame interrupts keep it and the
// controls and reads of layer 1 use it.
#pragma once

#include "base/types.h"

// What is transmitted in the next frame, per transmit slot (type 0 none, 1 GMSK normal
// burst, 2 8PSK normal burst, 3 access burst).
struct t_hwlgpm_RadioInputData {
  u16 v_Arfcn;
  u8 a_Type[4];
  u8 a_Pcl[4];
  u8 v_FreqBand;
  u8 v_TimingAdvance;
  u8 v_MultiTxRequested;
};

extern u8 v_hwlsyn_LatchDone;           // FINT1 latched this frame's results
extern u16 v_hwlsyn_FruDsp3Saved;       // result-ready bits latched and not yet read
extern u16 v_hwlsyn_FruDsp3OnPIO;       // seen by the PIO interrupt before the latch
extern u16 v_hwlsyn_FruDsp2Saved;       // block result ready (0x2000)
extern s16 a_hwlsyn_DpramSavedPower[8];
extern s16 a_hwlsyn_DpramSavedNb[30];
extern t_hwlgpm_RadioInputData s_hwlsyn_RampData;
extern u8 a_hwlsyn_TxAlloc[4];
extern u8 a_hwlsyn_TxAllocGprs[4];
extern u8 v_hwlsyn_TxAllocWaitUsfResults;
extern u8 a_hwlsyn_TxAllocTableGmsk[8][4];
extern u8 a_hwlsyn_TxAllocTableAb[8][4];
extern u8 a_hwlsyn_TxAllocTable8Psk[8][4];
extern u8 v_hwlsyn_RampAction;
extern u8 v_hwlsyn_MultiTxProgrammed;
extern u8 v_hwlsyn_TxAbProgrammed;
extern u16 v_hwlsyn_CtrlId;             // bits 0..9 a counter, bits 12..15 the mode class
extern u8 v_hwlsyn_CchBurstRequestNumber;
extern u8 v_hwlsyn_CchBlockRequestNumber;
extern u8 v_hwlsyn_CchBlockResultsNumber;
extern u8 v_hwlsyn_PwrRequestNumber;
extern u8 v_hwlsyn_RxBurstCounter;
extern u8 v_hwlsyn_TxBlockCounter;
extern u8 a_hwlsyn_RxBurstIndex[8];
extern u8 a_hwlsyn_RxBurstNewIndex[8];
extern u8 v_hwlsyn_RxBurstNewIndexFlag;
extern u32 v_hwlsyn_FramesCountSinceRedStart;
extern u8 v_hwlsyn_gprs_auto_dis_req;
extern u8 v_hwlsyn_AudioSyncCounter;
extern u8 v_hwlsyn_T2;
extern u16 v_hwlsyn_Dac2;               // the AFC DAC word

// The deep channels: per band row (GSM 900, extended GSM 900, DCS 1800, PCS 1900, GSM 850)
// the receive channels a harmonic of the system clock falls on, 0xFFFF after the last.
constexpr u32 HWLSYN_DEEP_ROWS = 5;
constexpr u32 HWLSYN_DEEP_ENTRIES = 5;
extern u16 hwlsyn_deep_channel_table[HWLSYN_DEEP_ROWS][HWLSYN_DEEP_ENTRIES];
// Builds the table from the system clock's setting now.
void hwlsyn5_10InitDeepChannelLookUpTable();
// Data at their power-on values (the start-up's data initialisation).
void hwlsyn_InitData();
