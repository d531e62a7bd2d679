// The power manager: each pass of the background task decides whether the processor may
// sleep, and how deeply.
//
//   - a deep sleep of several TDMA frames: the DSP put to sleep and the 13 MHz domain
//     stopped by the power-down unit (PDCU) for the frames layer 1 allows, shortened to the
//     next kernel timer, sleep timer or share-manager watchdog kick; a sleep mode, or after
//     more than 10 sleeps in layer-1 modes 1, 2 and 5 (and during a calibration) a stop mode;
//   - an idle: the processor waits for an interrupt with the system clock lowered (through
//     the PDCU: it wakes at the first interrupt the controller lets through);
//   - nothing.
//
// The decision combines the sleep-veto word (drivers/dpw.h), layer 1's mode and asked sleep
// time, running timers, DMA and audio, and the time left before the frame's DSP event. The
// pass masks every interrupt source but the PDCU's at the controller while it decides (the
// wake-up unit lets the sources through that were enabled) and restores the mask at its end.
// After a deep sleep the kernel timers, the system time, the sleep timers and the share
// manager's watchdog count are advanced by the frames slept.
//
// The module also keeps the reference-clock calibration up to date, chooses the DSP clock
// from the telecom and audio activity, counts wake-up sources and writes a compact trace of
// its decisions into a ring (a_dpws_TraceBuffer).
#pragma once

#include "base/types.h"

// ---- veto bits of the power manager's own --------------------------------------------------------
constexpr u32 DPW_VETO_START_UP = 1u << 0;    // start-up not finished
constexpr u32 DPW_VETO_CALIBRATING = 1u << 1;
constexpr u32 DPW_VETO_CALIBRATION_NEEDED = 1u << 2;
constexpr u32 DPW_VETO_CALIBRATION_CHECKED = 1u << 3;
constexpr u32 DPW_VETO_MELODY = 1u << 5;
constexpr u32 DPW_VETO_NO_PM = 1u << 12;
constexpr u32 DPW_VETO_FACTORY_SLEEP = 1u << 20;
constexpr u32 DPW_VETO_FORCE_STOP = 1u << 29;
constexpr u32 DPW_SKIP_PASS = 0x00103000;        // bits 12, 13, 20: no power management at all
constexpr u32 DPW_NO_SLEEP_NO_IDLE = 0x0C6EC680;  // bits 7, 9, 10, 14, 15, 17, 18, 19, 21, 22, 26, 27

constexpr u16 DPW_ASKED_NONE = 0xFFFF;       // layer 1 active: no sleep
constexpr u16 DPW_ASKED_NO_NETWORK = 0xFFFE;  // no network activity at all
constexpr u32 DPW_WAKEUP_SLEEP_MASK = 0x80110007;  // external interrupts 0..2, keypad, TDMA frame, PDCU

// Fatal and non-fatal codes.
constexpr u32 DPW_ERR_MASK_AT_START = 0x3B000011;
constexpr u32 DPW_ERR_MASK_AT_END = 0x3B000022;
constexpr u32 DPW_ERR_EARLY_WAKE_UP = 0x3B000201;
constexpr u32 DPW_ERR_NO_WAKE_UP = 0x3B000233;

// ---- sleep timing ---------------------------------------------------------------------------------
extern u16 v_dpw_AskedSleepTime;        // frames layer 1 allows (0xFFFF none, 0xFFFE no network)
extern u16 v_dpw_MaxSleepDuration;
extern u16 v_dpw_ProgrammedSleepTime;
extern u16 v_dpw_L1SleepTime;
extern u16 v_dpw_FrameInterruptInSleep;
extern u32 v_dpw_rtk_timer_red;         // sleeps a timer shortened
extern u32 v_dpw_awake_time;            // frames awake
extern u32 v_dpw_slept_time;            // frames slept
extern u32 v_dpw_L1_sleep;              // frames layer 1 skipped
extern u32 a_dpw_wakeup_source[7];      // external interrupts 0, 1, 2, -, keypad, -, TDMA frame

// ---- DSP and clocks -------------------------------------------------------------------------------
extern u8 v_dpw_DSPSleep;  // 1 awake, 0 asleep, 2 waking up, 3 woken
extern u8 v_dpws_DspFreq;  // 2 low, 3 high
extern u8 v_dpws_ScFreq;
extern u8 v_dpws_TelecomState;  // bit 0 telecom asks for the high frequency, bit 4 telecom off
extern u8 v_dpws_AudioState;    // 1 audio high, 2 audio low, 3 audio on, 16 audio off
extern u8 v_dpw_PWEN2_Value;
extern u8 v_dpws_DCD1_Level;
extern u32 v_dpw_mdsp_read_freq;  // the DSP clock's low 3 bits, saved around a sleep
extern u32 v_dpws_CGU_SleepSc;

// ---- run-time flags -------------------------------------------------------------------------------
extern u8 v_dpw_NumberSleepEntries;
extern u8 v_dpw_WakeUpInterrupt;
extern u8 v_dpw_StopDuringCali;
extern u8 v_dpw_PowerDownEntry;
extern u8 v_dpw_TATRequest;
extern u8 v_dpw_TAT_idle_request;
extern u8 v_dpw_ACG_Peripheral_Device_Busy_State;
extern u8 v_dpws_ChageOverUSB;
extern u8 v_dpw_ModePWSEntered;  // 1 stop mode, 0 sleep mode
extern u8 v_dpw_DownProg;        // sleeps programmed without a wake-up treatment
extern u16 v_dpw_SCounter;       // the PDCU count read at wake-up
extern s32 v_dpw_SumDeltaFoi;
extern s32 v_dpw_RadioTemp_Variation;
extern s32 v_dpw_PreviousRadioTemp;
extern s32 v_dpw_CurrentEnvTemp;
extern u32 v_dpws_save_intmask;
extern u32 v_dpw_QBC, v_dpw_QBCPSM, v_dpw_QBCWU;
// Called with the outcome of a deep-sleep attempt: -2 too late in the frame, -3 past the
// DSP's event, -4 the count ran out, -5 an interrupt woke the chip, or the pending sources.
extern void (*p_dpw_tat_treatment)(s32 outcome);

// Trace ring: element 0 the index of the next element, 1..4095 written in a circle.
constexpr u32 DPW_TRACE_WORDS = 4096;
extern u16 a_dpws_TraceBuffer[DPW_TRACE_WORDS];

// ---- calls ------------------------------------------------------------------------------------------
void dpw0_0BackgroundLoop();  // one pass, from the background task
void dpw0_41InitVar();        // at start-up: keeps only veto bit 12
void dpw0_4InitContext();     // once from the background task
void dpw0_1SetSleepTime(u16 frames);  // layer 1 (from its frame interrupt)
void dpw0_3L1SleepMode();             // the FINT0 routine while layer 1 sleeps
void dpw0_12WakeUpTreatment();        // the PDCU's wake-up interrupt
void dpw0_13WakeUp();
void dpw0_2PutMobileInSleepMode();
void dpw0_10StartCaliIfNeeded();
void dpw0_11DoCalibration();
void dpw0_20EndCalibration();  // when the calibration timer has run (the cyclic process)
void dpw0_26TelecomDspFreqLow();
void dpw0_27TelecomDspFreqHigh();
void dpw0_28SwitchAudioDspFrequencyHigh(void (*done)(u32 result));
void dpw0_29SwitchAudioDspFrequencyLow(void (*done)(u32 result));
void dpw0_37SwitchOnAudioDsp();
void dpw0_36SwitchOffAudioDsp();
void dpw0_32TelecomOff();
void dpw0_38TelecomOn();
void dpw0_23ToggleFrequencyDown();
void dpw0_24ToggleFrequencyUp();
u8 dpw0_30DspFreqMustChange();
void dpw0_31SetDspFreq(u8 frequency);
void dpw0_39ChargeOverUSBEnable();
void dpw0_40ChargeOverUSBDisable();
u8 dpw0_8TatAbortSleepMode();
void dpw0_6NullFunc();
u8 dpw0_7DIO_in_use();
u8 dpw0_14AnalyseDmaActivity();
void dpw0_21AcgSwitchedOn(u32 mask);
void dpw0_22AcgSwitchedOff(u32 mask);
void dpw0_41FillTraceBuffer(u16 marker, u16 function);
// The frame treatment's part (every TDMA frame): the awake counter and the DSP clock's
// return after a sleep.
void dpw0_50FrameTick();
