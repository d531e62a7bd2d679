// The FM handler HFM (process 124, hosted by task 58): switches the radio on and off,
// tunes, searches up or down, scans the band in three sub-bands and confirms each request
// to the user interface (process 54). Long operations run on the chip while HFM polls it
// every 22 ticks.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName HFM_PROCESS = 124;
constexpr t_ProcessName HFM_USER = 54;

enum : t_OperationType {
  HFM_CONTROL_REQ = 0x7C00,
  HFM_SETTING_REQ = 0x7C08,
  HFM_TUNE_CNF = 0x7C11,
  HFM_FULL_SEARCH_REQ = 0x7C18,
  HFM_FULL_SEARCH_CNF = 0x7C21,
  HFM_STOP_SEARCH_REQ = 0x7C28,
  HFM_POLL_TIMER_IND = 0x7C3E,
  HFM_RADIO_OFF_CNF = 0x7C41,
};

constexpr t_TimerID HFM_POLL_TIMER = (u32{HFM_PROCESS} << 16) | HFM_POLL_TIMER_IND;
constexpr u32 HFM_POLL_TICKS = 22;
constexpr u32 HFM_POLL_PRECISION = 11;
constexpr u32 HFM_ERR_UNEXPECTED = 0x7A016363;  // non-fatal: an operation HFM does not know
constexpr u32 HFM_SLEEP_BIT = 1u << 29;         // of v_dpw_SleepBitField: the radio plays

struct t_hfm_ControlReq {
  t_MsgHeader s_Header;
  u8 v_OnOff;       // 0 off, 1 on, 2 off keeping the audio path for a recording
  u8 v_Pad;
  u16 v_Frequency;  // 100 kHz
  u8 v_TuningMode;  // 0 manual, 1 search
  u8 v_Direction;   // 0 up, other down
};

struct t_hfm_SettingReq {
  t_MsgHeader s_Header;
  u8 v_Volume;
  u8 v_Output;  // 0 headset, 1 loudspeaker
  u8 v_Flag;
};

struct t_hfm_TuneCnf {
  t_MsgHeader s_Header;
  u16 v_Frequency;
};

struct t_hfm_FullSearchCnf {  // 210 bytes
  t_MsgHeader s_Header;
  u16 v_Count;
  u16 v_Failed;
  u16 a_Frequency[99];
};

extern u8 v_OnOffMode;
extern u8 v_hfm_mode;  // 0 idle or manual, 1 automatic search, 2 full scan

// Initialisation at power-on (the environment process calls it).
void hfm0_0InitHfm();
void dfm0_00InitVariable();
// The user's mute: remembered (a search or scan leaves the chip muted after it) and set on the chip.
void dfm0_10Mute(u8 on);

extern const t_OperationDescriptor s_hfm_Idle[];
extern const t_ProcessNames s_NAMES_HFM;
