// The alarm list of the real-time clock (see clock/rtc.h).
//
// The list functions run in process 36 and, directly, in the tasks of the alarm, organiser
// and radio applications; the list is not locked: every rebuild starts from the persisted
// blocks, so the last writer's block wins.
#include <cstring>

#include "apps_organiser/pim.h"
#include "apps_settings/settings.h"
#include "clock/rtc.h"
#include "init/defense.h"
#include "kernel/rtk.h"
#include "klib/ost.h"
#include "mmi_core/lk.h"
#include "storage/param.h"
#include "trace/trace.h"

RTC_Alarm_t AlarmListArray[RTC_NB_ALARMS];
u8 v_RtcInitFlag = 0;
u8 gv_DeleteAlarm = 0;
t_hclock_AlarmHistory alarmSettingHistoryLog[64];
u32 rtcAlarmHistoryIndex = 0;

namespace {

constexpr u32 kEntryEvent = 21;
constexpr u32 kFirstRecording = 22;
constexpr u32 kNbRecordings = 3;
constexpr u32 kLastAlarmEntry = 20;
constexpr u32 kOpSet = 1;
constexpr u32 kOpDeleteRecording = 20;
constexpr u32 kOpDelete = 21;
constexpr u32 kOpDeletedBeforeDue = 33;

u32 base_entry(u8 mode) { return mode == 1 || mode == 2 ? 1 : mode == 3 || mode == 4 ? kEntryEvent : 0; }

bool skipped_start_cause() {
  const u8 c = gv_StartupCause;
  return c == 65 || c == 66 || c == 193 || c == 194;
}

// The block of an entry of modes 1, 2 and the others (0..20), or of a recording slot (0..2);
// 0 for an index outside them: a write there would land in another owner's block.
t_hee_BlockNameId alarm_block(u32 entry) { return entry <= kLastAlarmEntry ? RTC_ALARM_BLOCK + entry : 0; }
t_hee_BlockNameId recording_block(u32 slot) { return slot < kNbRecordings ? RTC_RECORDING_BLOCK + slot : 0; }

void load(t_hee_BlockNameId block, RTC_Alarm_t* entry) {
  const u8* b = hfd2_30ReadBlockNameInRamImage(block);
  t_hee_Alarm_t stored{};
  if (b != nullptr) RTC_DecodeHeeAlarm(b, &stored);
  RTC_CopyAlarmHEEtoRTC(&stored, entry);
}

// The record into the first 24 bytes of its block; the rest of the block stays as it is.
void store(t_hee_BlockNameId block, const t_hee_Alarm_t* stored) {
  u8 bytes[64] = {};
  const t_hee_SectionTable& t = a_hee_BlockNameSectionsTables[HEE_SECTION(block)];
  if (t.p_Blocks == nullptr || HEE_BLOCK(block) >= t.v_NbBlocks) return;
  const u32 length = t.p_Blocks[HEE_BLOCK(block)].v_BlockLength;
  if (length < RTC_HEE_ALARM_SIZE || length > sizeof bytes) return;
  if (const u8* now = hfd2_30ReadBlockNameInRamImage(block); now != nullptr) std::memcpy(bytes, now, length);
  RTC_EncodeHeeAlarm(stored, bytes);
  hfd2_31SaveBlockNameInRamImage(block, bytes);
}

void log_history(const t_hee_Alarm_t& alarm, u32 operation) {
  t_hclock_AlarmHistory& h = alarmSettingHistoryLog[rtcAlarmHistoryIndex];
  h.alarm = alarm;
  RtcGetTimeAndDate(&h.dateTimeCurrent);
  h.systemTick = Rtk80_14GetTickCounterValue();
  h.systemSec = static_cast<u32>(ost0_1GetSysTime() / 1000);
  h.operation = operation;
  rtcAlarmHistoryIndex = (rtcAlarmHistoryIndex + 1) % 64;
}

// "Now" as an alarm record, from the given date and time.
RTC_Alarm_t now_of(const RTC_Date_t* date, const RTC_Time_t* time) {
  RTC_Alarm_t now{};
  now.date = *date;
  now.time = *time;
  return now;
}

bool same_occurrence(const RTC_Alarm_t& a, const RTC_Alarm_t& b) {
  return RTC_AlarmComp(&a, &b) == 0 && a.date.weekday == b.date.weekday;
}

bool leap(u32 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

t_counter counter_of(const RTC_Alarm_t& a) {
  t_hclk_Date_Time d{0, a.time.mins, a.time.hrs, 0, a.date.day, a.date.month, a.date.year};
  t_counter c = 0;
  hclk2_0ConvertTimeToCounter(&d, &c);
  return c;
}

}  // namespace

// ---- stored form -----------------------------------------------------------------------------------
void RTC_EncodeHeeAlarm(const t_hee_Alarm_t* a, u8 b[RTC_HEE_ALARM_SIZE]) {
  std::memset(b, 0, RTC_HEE_ALARM_SIZE);
  b[0] = static_cast<u8>(a->v_hee_Date.v_hee_year);
  b[1] = static_cast<u8>(a->v_hee_Date.v_hee_year >> 8);
  b[2] = a->v_hee_Date.v_hee_month;
  b[3] = a->v_hee_Date.v_hee_day;
  b[4] = a->v_hee_Date.v_hee_weekday;
  b[8] = a->v_hee_Time.v_hee_seconds;
  b[9] = a->v_hee_Time.v_hee_mins;
  b[10] = a->v_hee_Time.v_hee_hrs;
  b[11] = a->v_hee_Time.v_hee_hrs_12_24;
  b[12] = a->v_hee_Time.v_hee_hrs_AM_PM;
  b[13] = a->v_hee_Time.v_hee_dummy_u8;
  b[14] = static_cast<u8>(a->v_hee_Time.v_hee_dummy_u16);
  b[15] = static_cast<u8>(a->v_hee_Time.v_hee_dummy_u16 >> 8);
  b[16] = a->v_hee_enable;
  b[17] = a->v_hee_state;
  b[18] = a->v_hee_mode;
  b[19] = a->v_hee_DayOfAlarm;
  b[20] = static_cast<u8>(a->v_hee_descIndex);
  b[21] = static_cast<u8>(a->v_hee_descIndex >> 8);
  b[22] = a->snoozeflag;
  b[23] = a->autopowerflag;
}

void RTC_DecodeHeeAlarm(const u8 b[RTC_HEE_ALARM_SIZE], t_hee_Alarm_t* a) {
  a->v_hee_Date.v_hee_year = static_cast<u16>(b[0] | (b[1] << 8));
  a->v_hee_Date.v_hee_month = b[2];
  a->v_hee_Date.v_hee_day = b[3];
  a->v_hee_Date.v_hee_weekday = b[4];
  a->v_hee_Time.v_hee_seconds = b[8];
  a->v_hee_Time.v_hee_mins = b[9];
  a->v_hee_Time.v_hee_hrs = b[10];
  a->v_hee_Time.v_hee_hrs_12_24 = b[11];
  a->v_hee_Time.v_hee_hrs_AM_PM = b[12];
  a->v_hee_Time.v_hee_dummy_u8 = b[13];
  a->v_hee_Time.v_hee_dummy_u16 = static_cast<u16>(b[14] | (b[15] << 8));
  a->v_hee_enable = b[16];
  a->v_hee_state = b[17];
  a->v_hee_mode = b[18];
  a->v_hee_DayOfAlarm = b[19];
  a->v_hee_descIndex = static_cast<u16>(b[20] | (b[21] << 8));
  a->snoozeflag = b[22];
  a->autopowerflag = b[23];
}

void RTC_CopyAlarmRTCtoHEE(const RTC_Alarm_t* f, t_hee_Alarm_t* t) {
  const u8 snooze = t->snoozeflag;
  *t = t_hee_Alarm_t{};
  t->v_hee_Date = {f->date.year, f->date.month, f->date.day, f->date.weekday};
  t->v_hee_Time = {f->time.seconds, f->time.mins, f->time.hrs, f->time.hrs_12_24, f->time.hrs_AM_PM, f->time.dummy8,
                   f->time.dummy16};
  t->v_hee_enable = f->enable;
  t->v_hee_state = f->state;
  t->v_hee_mode = f->mode;
  t->v_hee_DayOfAlarm = f->DayOfAlarm;
  t->v_hee_descIndex = f->descIndex;
  t->snoozeflag = snooze;
  t->autopowerflag = f->autopowerflag;
}

void RTC_CopyAlarmHEEtoRTC(const t_hee_Alarm_t* f, RTC_Alarm_t* t) {
  t->date.year = f->v_hee_Date.v_hee_year;
  t->date.month = f->v_hee_Date.v_hee_month;
  t->date.day = f->v_hee_Date.v_hee_day;
  t->date.weekday = f->v_hee_Date.v_hee_weekday;
  t->time.seconds = f->v_hee_Time.v_hee_seconds;
  t->time.mins = f->v_hee_Time.v_hee_mins;
  t->time.hrs = f->v_hee_Time.v_hee_hrs;
  t->time.hrs_12_24 = f->v_hee_Time.v_hee_hrs_12_24;
  t->time.hrs_AM_PM = f->v_hee_Time.v_hee_hrs_AM_PM;
  t->enable = f->v_hee_enable;
  t->state = f->v_hee_state;
  t->mode = f->v_hee_mode;
  t->DayOfAlarm = f->v_hee_DayOfAlarm;
  t->descIndex = f->v_hee_descIndex;
  t->autopowerflag = f->autopowerflag;
}

void RTC_CopyAlarmCalendartoRTC(const RTC_Alarm_t* from, RTC_Alarm_t* to) {
  to->date = from->date;
  to->time = from->time;
  to->enable = from->enable;
  to->state = from->state;
  to->mode = from->mode;
  to->DayOfAlarm = from->DayOfAlarm;
  to->descIndex = from->descIndex;
  to->snoozeflag = from->snoozeflag;
  to->autopowerflag = from->autopowerflag;
}

// ---- comparison and the next occurrence ---------------------------------------------------------------
s8 RTC_DateComp(const RTC_Date_t* a, const RTC_Date_t* b) {
  const u32 ka = (u32{a->year} << 16) | (a->month << 8) | a->day;
  const u32 kb = (u32{b->year} << 16) | (b->month << 8) | b->day;
  return ka > kb ? 1 : ka < kb ? -1 : 0;
}

s8 RTC_TimeComp(const RTC_Time_t* a, const RTC_Time_t* b) {
  const u32 ka = (a->hrs << 8) | a->mins, kb = (b->hrs << 8) | b->mins;
  return ka > kb ? 1 : ka < kb ? -1 : 0;
}

s8 RTC_AlarmComp(const RTC_Alarm_t* a, const RTC_Alarm_t* b) {
  const s8 d = RTC_DateComp(&a->date, &b->date);
  return d != 0 ? d : RTC_TimeComp(&a->time, &b->time);
}

void ChangeNextDay(RTC_Date_t* date) {
  date->weekday = static_cast<u8>((date->weekday + 1) % 7);
  u32 last = 30;
  switch (date->month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: last = 31; break;
    case 2: last = leap(date->year) ? 29 : 28; break;
    default: break;
  }
  if (++date->day > last) {
    date->day = 1;
    if (++date->month > 12) {
      date->month = 1;
      ++date->year;
    }
  }
}

void ChangeNextAlarm(RTC_Alarm_t* out, const RTC_Alarm_t* alarm) {
  *out = *alarm;
  if (alarm->mode != 1 && alarm->mode != 2) return;
  RTC_Date_t day = s_RTC_Date;
  const bool later_today = RTC_TimeComp(&alarm->time, &s_RTC_Time) > 0;
  if (alarm->mode == 2 || (alarm->DayOfAlarm & 0x80) != 0) {
    if (!later_today) ChangeNextDay(&day);
  } else {
    u32 i = 0;
    for (; i < 7; ++i) {
      const u32 weekday = (s_RTC_Date.weekday + i) % 7;
      const bool selected = (alarm->DayOfAlarm & (1u << weekday)) != 0;
      if (selected && (i > 0 || later_today)) break;
      ChangeNextDay(&day);
    }
  }
  out->date.year = day.year;
  out->date.month = day.month;
  out->date.day = day.day;
  out->date.weekday = day.weekday;
}

// ---- the list ----------------------------------------------------------------------------------------
void RTC_AlarmInit() {
  for (u32 e = 0; e <= kLastAlarmEntry; ++e) load(alarm_block(e), &AlarmListArray[e]);
  if (gv_DeleteAlarm != 0) {
    gv_DeleteAlarm = 0;
  } else {
    RTC_Alarm_t event{}, task{};
    pim2_DBSearchAlarmCalendar(&event);
    pim2_DBSearchAlarmTask(&task);
    const RTC_Alarm_t* pick = &event;
    if (event.date.year == 0 && task.date.year != 0) {
      pick = &task;
    } else if (event.date.year != 0 && task.date.year != 0 && RTC_AlarmComp(&task, &event) < 0) {
      pick = &task;
    }
    RTC_CopyAlarmCalendartoRTC(pick, &AlarmListArray[kEntryEvent]);
  }
  for (u32 s = 0; s < kNbRecordings; ++s) load(recording_block(s), &AlarmListArray[kFirstRecording + s]);
}

void RTC_SetAlarm(const RTC_Alarm_t* alarm, u32 entry) {
  t_hee_Alarm_t stored{};
  RTC_CopyAlarmRTCtoHEE(alarm, &stored);
  log_history(stored, kOpSet);
  if (alarm->mode == 3 || alarm->mode == 4) {
    RTC_AlarmInit();
    return;
  }
  const t_hee_BlockNameId block = alarm->mode == 5 ? recording_block(entry) : alarm_block(entry);
  if (block == 0) {
    tra1_3trace(CLK_PROCESS, "alarm of mode %u: no entry %u, not stored", alarm->mode, entry);
    return;
  }
  store(block, &stored);
  if (const u8* back = hfd2_30ReadBlockNameInRamImage(block); back != nullptr) {
    tra1_3trace(CLK_PROCESS, "alarm stored in block %u: mode %u, %04u-%02u-%02u %02u:%02u", block, back[18],
                back[0] | (back[1] << 8), back[2], back[3], back[10], back[9]);
  }
  RTC_AlarmInit();
}

void RTC_AddAlarm(const RTC_Alarm_t* alarm) {
  u32 entry = 0;
  switch (alarm->mode) {
    case 0: return;
    case 3: case 4: entry = kEntryEvent; break;
    case 5: entry = alarm->descIndex; break;
    case 1: case 2: entry = alarm->descIndex + 1u; break;
    default: entry = alarm->descIndex; break;
  }
  if (alarm->mode != 3 && alarm->mode != 4) gv_DeleteAlarm = 1;
  RTC_SetAlarm(alarm, entry);
}

void RTC_ValidateAlarmB4Delete(const t_hee_Alarm_t* stored) {
  RTC_Alarm_t alarm{};
  RTC_CopyAlarmHEEtoRTC(stored, &alarm);
  const RTC_Alarm_t now = now_of(&s_RTC_Date, &s_RTC_Time);
  if (RTC_AlarmComp(&alarm, &now) > 0) {
    log_history(*stored, kOpDeletedBeforeDue);
    din3_0GeneralDefense(DIN_NON_FATAL, RTC_ERR_DELETED_BEFORE_DUE, kOpDeletedBeforeDue, 0);
  }
}

void RTC_DeleteAlarm(u8 mode, u16 index) {
  if (mode == 0) return;
  if (mode == 3 || mode == 4) {
    AlarmListArray[kEntryEvent] = RTC_Alarm_t{};
    gv_DeleteAlarm = 1;
    RTC_AlarmInit();
    return;
  }
  const t_hee_BlockNameId block = mode == 5 ? recording_block(index) : alarm_block(u32{index} + base_entry(mode));
  if (block == 0) {
    tra1_3trace(CLK_PROCESS, "delete of mode %u index %u: no such entry", mode, index);
    return;
  }
  t_hee_Alarm_t stored{};
  if (const u8* b = hfd2_30ReadBlockNameInRamImage(block); b != nullptr) RTC_DecodeHeeAlarm(b, &stored);
  log_history(stored, mode == 5 ? kOpDeleteRecording : kOpDelete);
  RTC_ValidateAlarmB4Delete(&stored);
  const t_hee_Alarm_t empty{};
  store(block, &empty);
  gv_DeleteAlarm = 1;
  RTC_AlarmInit();
}

void RTC_RemoveAlarm(u8 mode, u16 index) {
  tra1_3trace(CLK_PROCESS, "remove alarm: mode %u index %u", mode, index);
  RTC_DeleteAlarm(mode, index);
}

void RTC_GetAlarm(RTC_Alarm_t* out, u8 mode, u16 index) {
  if (mode == 0) return;
  const u32 entry = u32{index} + base_entry(mode);
  if (entry < RTC_NB_ALARMS) *out = AlarmListArray[entry];
}

void RTC_Gen_Alarm(const RTC_Alarm_t* alarm) {
  if ((alarm->mode == 1 || alarm->mode == 2) && GetLookState() == 1 && alarm->autopowerflag != 1) return;
  auto* m = static_cast<t_clk_AlarmEventInd*>(RtkGetMemory(sizeof(t_clk_AlarmEventInd)));
  m->Alarm = *alarm;
  tra1_3trace(CLK_PROCESS, "alarm due: mode %u index %u at %04u-%02u-%02u %02u:%02u", alarm->mode, alarm->descIndex,
              alarm->date.year, alarm->date.month, alarm->date.day, alarm->time.hrs, alarm->time.mins);
  if (Rtk05_2SendMsgToProcess(CLK_PROCESS, CLK_MMI_PROCESS, MOBI_CLK_ALARM_EVENT_IND, m) != RTK_OK) {
    RtkReleaseMemory(m);
  }
}

void RTC_AlarmChecker(u8, const RTC_Date_t* date, const RTC_Time_t* time) {
  if (v_RtcInitFlag == 0) return;
  const RTC_Date_t checked_date = *date;
  const RTC_Time_t checked_time = *time;
  const RTC_Alarm_t now = now_of(&checked_date, &checked_time);
  bool generated = false;
  for (u32 e = 1; e < RTC_NB_ALARMS; ++e) {
    const RTC_Alarm_t a = AlarmListArray[e];
    if (a.mode == 0) continue;
    RTC_Alarm_t hw{};
    RTC_ReadAlarm(&hw);
    const bool due = RTC_AlarmComp(&a, &now) <= 0;
    const bool before_hw = RTC_AlarmComp(&a, &hw) < 0;
    if (a.mode > 7) {
      if (!due) {
        if (before_hw) RTC_WriteAlarm(&a);
      } else {
        RTC_Gen_Alarm(&a);
        generated = true;
        RTC_DeleteAlarm(a.mode, a.descIndex);
        gv_DeleteAlarm = 1;
      }
      continue;
    }
    switch (a.mode) {
      case 1: {
        if (gv_SOSMessage_wait_call_status != 0) break;
        if (due) {
          RTC_Gen_Alarm(&a);
          generated = true;
        }
        RTC_Alarm_t next{};
        ChangeNextAlarm(&next, &a);
        if (!same_occurrence(next, a)) {
          RTC_SetAlarm(&next, e);
          gv_DeleteAlarm = 1;
        }
        if (RTC_AlarmComp(&next, &hw) < 0 && next.autopowerflag == 1) RTC_WriteAlarm(&next);
        break;
      }
      case 2:
        if (gv_SOSMessage_wait_call_status != 0) break;
        if (!due) {
          if (before_hw && a.autopowerflag == 1) RTC_WriteAlarm(&a);
        } else if (!(lk_IsChargingPowerOn() != 0 && a.autopowerflag == 0)) {
          RTC_Gen_Alarm(&a);
          generated = true;
          RTC_DeleteAlarm(a.mode, a.descIndex);
          gv_DeleteAlarm = 1;
        }
        break;
      case 3:
      case 4:
      case 5:
        if (skipped_start_cause() || !due) break;
        RTC_Gen_Alarm(&a);
        generated = true;
        RTC_DeleteAlarm(a.mode, a.descIndex);
        gv_DeleteAlarm = 1;
        break;
      default: break;  // 6 and 7
    }
  }
  if (generated) {
    RTC_Alarm_t last{};
    last.mode = 7;
    last.enable = 1;
    last.state = 1;
    last.date = checked_date;
    last.time = checked_time;
    t_hee_Alarm_t stored{};
    RTC_CopyAlarmRTCtoHEE(&last, &stored);
    store(alarm_block(0), &stored);
  }
}

void RTC_InitReq() {
  v_RtcInitFlag = 1;
  Rtc_GetDate(&s_RTC_Date);
  Rtc_GetTimeInRegister(&s_RTC_Time);
  RTC_AlarmInit();
  RTC_ClearAlarm();
  RTC_AlarmChecker(0, &s_RTC_Date, &s_RTC_Time);
}

void RTC_StopReq() { v_RtcInitFlag = 0; }
u8 RTC_InitState() { return v_RtcInitFlag; }

// ---- the chip's alarm register -----------------------------------------------------------------------
void RTC_ReadAlarm(RTC_Alarm_t* out) {
  u8 b[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  hcl_34ReadRTCRegister(12, 4, b);
  const t_counter c = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<u32>(b[3]) << 24);
  t_hclk_Date_Time d{};
  hclk2_1ConvertCounterToTime(c, &d);
  out->date.year = d.v_Year;
  out->date.month = d.v_Month;
  out->date.day = d.v_Date;
  out->date.weekday = d.v_Weekday;
  out->time.hrs = d.v_Hour;
  out->time.mins = d.v_Minute;
  out->time.seconds = 0;
}

void RTC_WriteAlarm(const RTC_Alarm_t* alarm) {
  const t_counter c = counter_of(*alarm);
  u8 b[4];
  for (u32 i = 0; i < 4; ++i) b[i] = static_cast<u8>(c >> (8 * i));
  // hcl_09WriteAlarmInRegisters: the chip's interrupts frozen around the write.
  hcl_44FreezeRTC();
  hcl_35WriteRTCRegister(12, 4, b);
  hcl_45UnfreezeRTC();
  hcl_07AlarmControlSetting(1);
}

void RTC_ClearAlarm() {
  // 0xFFFFFFFF: no alarm. (A cleared alarm set to a date inside the range would wake and
  // power the phone on at that date.)
  const u8 none[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  hcl_35WriteRTCRegister(12, 4, none);
}

void RTC_InitData() {
  for (RTC_Alarm_t& a : AlarmListArray) a = RTC_Alarm_t{};
  v_RtcInitFlag = 0;
  gv_DeleteAlarm = 0;
  rtcAlarmHistoryIndex = 0;
  for (t_hclock_AlarmHistory& h : alarmSettingHistoryLog) h = t_hclock_AlarmHistory{};
}
