// The power-amplifier ramps: once per frame, the 16-sample ramps (10-bit DAC values) of the
// frame's transmitted slots and their start times, computed from the calibration and sent
// to the companion chip's ramp memory and timing registers over the serial link.
#pragma once

#include "base/types.h"
#include "hwlayer/hwlsyn.h"

// The reference values of one transmitted slot.
struct t_hwlpa_RefVal {
  u16 v_TRU;  // ramp-up time
  u16 v_TRM;  // mid-ramp time
  u16 v_TRD;  // ramp-down time
  u16 v_PeakPow;
  u16 v_Ramp1;
  u16 v_Ramp30;
  u16 v_MinPow;
};

constexpr u32 HWLPA_RAMP_SAMPLES = 16;
extern u16 a_hwlpa_RampBuf[80];
extern u32 p_hwlpa_RampBuf;  // samples written
extern u32 a_hwlpa_CtrlBuf[13];
extern u32 p_hwlpa_CtrlBuf;  // entries written
extern u8 v_hwlpa_RampUsed;
extern s16 v_hwlpa_StartTxon;

void hwlpa1_0Init();
// From the RF sequencer's transmit scheduling: the start of the first transmission.
void hwlpa1_4TxStartUpdate(s16 date);
// At FINT0 start: action 0 computes and sends the frame's ramps, action 1 only the peak
// powers. A previous frame's request not yet completed is fatal 0xEC010101; an unknown
// band 0xEC010102; an unknown slot type 0xEC010104 (full) or 0xEC010105 (peaks).
void hwlpa1_1Fint0Task(u8 action, const t_hwlgpm_RadioInputData* ramp);
