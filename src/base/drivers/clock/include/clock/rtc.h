// The alarm list of the real-time clock: every timed event that must fire at a wall-clock
// time (alarm-clock alarms and snoozes, organiser events and to-dos, scheduled radio
// recordings), kept by the clock handler in one list of 25 entries and persisted in
// parameter blocks.
//
//   entry 0       the record of the last check (mode 7), block 6658
//   entries 1..20 modes 1 and 2, entry descIndex + 1 (the alarm clock's 0..9, snoozes 10..19),
//                 blocks 6659..6678
//   entry 21      the earliest organiser event or to-do (modes 3, 4), from the organiser
//   entries 22..24 mode 5 (radio recordings, descIndex 0..2), blocks 6879..6881
//
// The clock checks the list every minute and after every change of the clock: it sends
// MOBI_CLK_ALARM_EVENT_IND to the user interface (54) for each alarm come due, moves
// repeating alarms to their next occurrence, deletes one-shot alarms and programs the
// chip's alarm register with the earliest alarm allowed to power the phone on (or
// 0xFFFFFFFF, no alarm). The applications call the list functions from their own tasks.
//
// Modes: 0 empty, 1 repeating alarm-clock alarm (DayOfAlarm bit 7 every day, else bit n the
// weekday n), 2 one-shot, 3 organiser event, 4 to-do, 5 radio recording, 7 the last check,
// above 7 other one-shot alarms.
#pragma once

#include "base/types.h"
#include "clock/hclk.h"

struct RTC_Alarm_t {
  t_MsgHeader s_MsgHeader;
  RTC_Date_t date;
  RTC_Time_t time;
  u8 enable;
  u8 state;
  u8 mode;
  u8 DayOfAlarm;
  u16 descIndex;      // the owner's index
  u8 snoozeflag;
  u8 autopowerflag;   // 1: may power the phone on; programmed into the chip
};

// The stored form (24 bytes in the parameter block, little-endian, encoded field by field).
struct t_hee_Alarm_Time_t {
  u8 v_hee_seconds, v_hee_mins, v_hee_hrs, v_hee_hrs_12_24, v_hee_hrs_AM_PM, v_hee_dummy_u8;
  u16 v_hee_dummy_u16;
};
struct t_hee_Alarm_Date_t {
  u16 v_hee_year;
  u8 v_hee_month, v_hee_day, v_hee_weekday;
};
struct t_hee_Alarm_t {
  t_hee_Alarm_Date_t v_hee_Date;
  t_hee_Alarm_Time_t v_hee_Time;
  u8 v_hee_enable, v_hee_state, v_hee_mode, v_hee_DayOfAlarm;
  u16 v_hee_descIndex;
  u8 snoozeflag, autopowerflag;
};
constexpr u32 RTC_HEE_ALARM_SIZE = 24;
void RTC_EncodeHeeAlarm(const t_hee_Alarm_t* alarm, u8 bytes[RTC_HEE_ALARM_SIZE]);
void RTC_DecodeHeeAlarm(const u8 bytes[RTC_HEE_ALARM_SIZE], t_hee_Alarm_t* alarm);

constexpr u32 RTC_NB_ALARMS = 25;
constexpr u16 RTC_ALARM_BLOCK = 6658;        // entries 0..20
constexpr u16 RTC_RECORDING_BLOCK = 6879;    // mode 5, index 0..2
constexpr u32 RTC_NO_ALARM = 0xFFFFFFFF;     // the chip's alarm register when none is set

struct t_clk_AlarmEventInd {  // MOBI_CLK_ALARM_EVENT_IND
  t_MsgHeader s_Header;
  RTC_Alarm_t Alarm;
};

// History of list changes (diagnostics).
struct t_hclock_AlarmHistory {
  t_hee_Alarm_t alarm;
  t_hclk_Date_Time dateTimeCurrent;
  u32 systemTick;
  u32 systemSec;
  u32 operation;  // 1 set, 20 delete of a mode-5 alarm, 21 delete of any other, 33 deleted before due
};
extern t_hclock_AlarmHistory alarmSettingHistoryLog[64];
extern u32 rtcAlarmHistoryIndex;

extern RTC_Alarm_t AlarmListArray[RTC_NB_ALARMS];
extern u8 v_RtcInitFlag;
extern u8 gv_DeleteAlarm;
constexpr u32 RTC_ERR_DELETED_BEFORE_DUE = 0xFFFF0000;

void RTC_AddAlarm(const RTC_Alarm_t* alarm);
void RTC_SetAlarm(const RTC_Alarm_t* alarm, u32 entry);
void RTC_RemoveAlarm(u8 mode, u16 index);
void RTC_DeleteAlarm(u8 mode, u16 index);
void RTC_ValidateAlarmB4Delete(const t_hee_Alarm_t* stored);
void RTC_GetAlarm(RTC_Alarm_t* out, u8 mode, u16 index);
void RTC_AlarmInit();
// Checks the list against the date and time (the caller code is not used by the check).
void RTC_AlarmChecker(u8 caller, const RTC_Date_t* date, const RTC_Time_t* time);
void RTC_InitReq();
void RTC_StopReq();
u8 RTC_InitState();
void RTC_ReadAlarm(RTC_Alarm_t* out);
void RTC_WriteAlarm(const RTC_Alarm_t* alarm);
// No alarm in the chip: the alarm register 0xFFFFFFFF.
void RTC_ClearAlarm();
s8 RTC_DateComp(const RTC_Date_t* a, const RTC_Date_t* b);  // 1 a later, -1 earlier, 0 equal
s8 RTC_TimeComp(const RTC_Time_t* a, const RTC_Time_t* b);  // hours and minutes only
s8 RTC_AlarmComp(const RTC_Alarm_t* a, const RTC_Alarm_t* b);
void RTC_Gen_Alarm(const RTC_Alarm_t* alarm);
void ChangeNextAlarm(RTC_Alarm_t* out, const RTC_Alarm_t* alarm);
void ChangeNextDay(RTC_Date_t* date);
void RTC_CopyAlarmRTCtoHEE(const RTC_Alarm_t* from, t_hee_Alarm_t* to);
void RTC_CopyAlarmHEEtoRTC(const t_hee_Alarm_t* from, RTC_Alarm_t* to);
void RTC_CopyAlarmCalendartoRTC(const RTC_Alarm_t* from, RTC_Alarm_t* to);
// The alarm list's data back to its power-on values (with hcl_InitData).
void RTC_InitData();
