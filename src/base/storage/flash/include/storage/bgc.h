// The background clean process BGC (process 63, hosted by task 16): between a start and a
// stop request it asks the volume manager for the volumes and, every half minute, has the
// file services collect garbage on each volume marked for background cleaning.
//
//   a_bgc_Idle     --3F0B--> asks VOLMAN (6B53) for the volumes --> a_bgc_Progress
//   a_bgc_Progress --3F51 (the list), 3F06 (timer)--> the check, timer restarted
//                  --3F13--> timer stopped --> a_bgc_Idle
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "storage/volman.h"

constexpr t_ProcessName BGC_PROCESS = 63;

enum t_bgc_Operation : t_OperationType {
  MOBI_BGC_TIMER = 0x3F06,
  MOBI_BGC_START_REQ = 0x3F0B,  // header only
  MOBI_BGC_STOP_REQ = 0x3F13,   // header only
};
constexpr t_TimerID BGC_TIMER_ID = (t_TimerID(BGC_PROCESS) << 16) | MOBI_BGC_TIMER;  // 0x003F3F06
constexpr u32 BGC_PERIOD_TICKS = 3251;     // about 30 s
constexpr u32 BGC_PRECISION_TICKS = 542;
constexpr u32 BGC_OPTION_CLEAN = 1u << 5;  // volume option: cleaned in the background

extern const t_OperationDescriptor a_bgc_Idle[];
extern const t_OperationDescriptor a_bgc_Progress[];
extern const t_ProcessNames s_NAMES_BGC;

// The volume list the volume manager fills.
extern t_VolumeInfo a_VolList[VOLMAN_MAX_VOLUMES];
