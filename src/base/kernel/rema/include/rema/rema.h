// The processor share manager REMA (process 108, task 47): shares the processor's
// capacity, in percent, between modules that need a guaranteed part of it (the audio
// services for a codec, the packet-data MAC layer), and takes over the watchdog while the
// shares add up to 96 % or more, when the background task that normally kicks it may not
// run.
//
// A module (0..14) asks with two request words, P in the low half and the module in the
// high half: equal minimum and maximum ask for a fixed ("hard") share, a range for a
// "soft" one, both 255 release it, both 0 keep the module's kind with a share of 0. Hard
// shares are served first; the rest is divided among the soft modules, the newest request
// preferred, and each soft module whose share changes is told through its callback, whose
// answer (or 255 to give up) becomes its share. Requests are handled in REMA's task in
// their order of arrival.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName REMA_PROCESS = 108;
constexpr u32 REMA_NB_MODULES = 15;
constexpr s32 REMA_WD_RELOAD = 3250;  // frames between the manager's watchdog kicks (about 15 s)
constexpr u8 REMA_RELEASE = 255;

enum t_rema_Operation : t_OperationType {
  MOBI_REMA_CALC_RESOURCE_DIST_IND = 0x6C03,
};

struct t_rema_resource_use {
  u16 P;           // percent
  u16 Capability;  // the module 0..14
};
struct t_rema_MobiRemaCalcResourceDistInd {
  t_MsgHeader s_Header;
  t_rema_resource_use res_minimum;
  t_rema_resource_use res_maximum;
};

// The module's callback: (module, proposed share) -> the accepted share, or 255 to give up.
typedef u8 (*t_rema_Callback)(u16 module, u8 proposed);

struct s_rema_module_entry {
  u16 us_Module;
  u8 uc_PMin, uc_PMax;  // the soft range
  u8 uc_PCurr;          // the share the module works with now (a hard module: its share)
  u8 uc_PNew;           // the share computed for it
  u8 b_Active;
  u8 b_hard_rt;
  t_rema_Callback p_CallbackFunc;
  s_rema_module_entry* pt_Next;  // the soft list, newest first
  s_rema_module_entry* pt_Prev;
};
typedef s_rema_module_entry t_rema_module_entry;

extern t_rema_module_entry rema_module_table[REMA_NB_MODULES];
extern u8 uc_P_HR, uc_P_SR_Min, uc_P_SR_Max, uc_P_SR_Curr;
extern t_rema_module_entry* p_SR_Active_List_First;
extern t_rema_module_entry* p_SR_Active_List_Last;
extern u8 uc_WD_Ctrl;         // 1: the manager does not kick the watchdog
extern s32 rema_WD_counter;   // frames until the manager's next kick

// Report codes (the current task in bits 8..15).
constexpr u32 REMA_ERR_NULL_CALLBACK = 0x12010100;
constexpr u32 REMA_ERR_MODULES_DIFFER = 0x12020201;
constexpr u32 REMA_ERR_ABOVE_100 = 0x12020206;
constexpr u32 REMA_ERR_RELEASE_INACTIVE = 0x12010002;
constexpr u32 REMA_ERR_HARD_ABOVE_100 = 0x12010003;
constexpr u32 REMA_ERR_MINIMA_UNMET = 0x12030204;
constexpr u32 REMA_ERR_NO_CALLBACK = 0x12010105;
constexpr u32 REMA_ERR_UNKNOWN_MESSAGE = 0x12070607;

void rema0_00Init();              // once at start-up, before any request
void rema0_06createInstance();    // the process instance (task 47's initialiser)
void rema0_01registerCallbackFunc(u16 module, t_rema_Callback callback);
void rema0_02allocateResource(u32 minimum, u32 maximum);
void rema0_03controlWatchdog();   // every TDMA frame, from the frame treatment
u32 rema0_05determineSleep();     // frames the system may sleep for the manager's sake
void rema0_04updateWdCountAfterSleep(u32 frames);

extern const t_OperationDescriptor s_rema_ResourceManaging[];
extern const t_ProcessNames s_NAMES_REMA;
