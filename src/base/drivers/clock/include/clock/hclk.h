// The clock handler CLK (process 36, task 11): the phone's date and time.
//
// The real-time clock is a free-running seconds counter (seconds since 1970-01-01, no
// leap seconds) with an alarm comparator, reached through the power-management chip's
// register service (pmu/heci.h): register 8 the counter and 12 the alarm compare value,
// four bytes little-endian each, register 5 bit 0x10 powers the phone on at the alarm.
// The chip's interrupts 1, 2 and 3 (masks 2, 4, 8) are its second tick, minute tick and
// alarm.
//
// CLK keeps a RAM copy of the date and time that every task reads without messages
// (RtcGetTimeAndDate, Rtc_GetDate, Rtc_GetTime), refreshes it at every minute of the
// chip, tells the user interface each new minute (MOBI_CLK_EVENT_IND to process 54), sets
// the clock on request with the time zone and answers time requests; after every change it
// checks the alarm list (clock/rtc.h).
//
// Dates the clock is given from outside (a set request) are checked, never fatal: a set
// request with an invalid date, a year outside 1971..2098 or a zone beyond +14:00 or
// -12:00 is refused with MOBI_CLK_TIME_DATE_SETUP_ERR and the clock unchanged.
#pragma once

#include "base/types.h"
#include "clock/gda.h"
#include "kernel/rtk.h"

constexpr t_ProcessName CLK_PROCESS = 36;
constexpr t_ProcessName CLK_MMI_PROCESS = 54;

// The clock's working record.
struct t_hclk_Date_Time {
  u8 v_Second;   // 0..59
  u8 v_Minute;   // 0..59
  u8 v_Hour;     // 0..23
  u8 v_Weekday;  // 0..6 as the week-start setting orders the week (Sunday first: 0 = Sunday)
  u8 v_Date;     // 1..31
  u8 v_Month;    // 1..12
  u16 v_Year;    // full year
};

typedef u32 t_counter;  // seconds since 1970-01-01 00:00:00
constexpr t_counter HCLK_COUNTER_LIMIT = 4102444800u;  // 2100-01-01 00:00:00
constexpr u32 HCLK_LIMIT_REACHED = 10;                 // hclk2_1ConvertCounterToTime at the limit

struct RTC_Date_t {
  t_MsgHeader s_MsgHeader;
  u16 year;
  u8 month;
  u8 day;
  u8 weekday;  // as v_Weekday
  u8 dummy8;
  u16 dummy16;
};

struct RTC_Time_t {
  t_MsgHeader s_MsgHeader;
  u8 seconds;
  u8 mins;
  u8 hrs;
  u8 hrs_12_24;  // always 0 (24-hour time)
  u8 hrs_AM_PM;  // always 0
  u8 dummy8;
  u16 dummy16;
};

// ---- messages ------------------------------------------------------------------------------------
enum t_clk_Operation : t_OperationType {
  MOBI_CLK_TIME_DATE_SETUP_REQ = 9216,   // 0x2400
  MOBI_CLK_TIME_DATE_SETUP_CNF = 9217,
  MOBI_CLK_TIME_DATE_SETUP_ERR = 9218,
  MOBI_CLK_EVENT_IND = 9243,             // 0x241B, to the user interface each minute
  MOBI_CLK_TIME_DATE_REQ = 9248,
  MOBI_CLK_TIME_DATE_CNF = 9249,
  MOBI_CLK_ALARM_SETUP_REQ = 9256,
  MOBI_CLK_ALARM_DEL_REQ = 9264,
  MOBI_CLK_ALARM_EVENT_IND = 9275,       // 0x243B, an alarm came due
  CLK_INIT_REQ = 9280,                   // 0x2440, from the environment process
  RTC_INIT_REQ = 9291,
  RTC_CURCLK_REQ = 9299,
  CLK_RTCC_CLOCK_INTERRUPT_IND = 9307,
  CLK_RTCC_ALARM_INTERRUPT_IND = 9315,
  OP_CLK_TIMER_MIN_INT_DELAY_IND = 9323,
  MOBI_CLK_RTC_RELOAD_IND = 9331,
  MOBI_CLK_RTC_SYNC_IND = 9339,
};
constexpr t_TimerID CLK_TIMER_MIN_INT_DELAY = (u32{CLK_PROCESS} << 16) | OP_CLK_TIMER_MIN_INT_DELAY_IND;
constexpr u32 CLK_MIN_INT_DELAY_TICKS = 109;

struct t_clk_InitReq {  // CLK_INIT_REQ
  t_MsgHeader s_Header;
  u8 v_clk_InitType;  // the start type: 1 a normal start
};
struct t_clk_SetupReq {  // MOBI_CLK_TIME_DATE_SETUP_REQ
  t_MsgHeader s_Header;
  t_gda_DateBitField s_DateTime;
  t_gda_TimeZone s_TimeZone;
};
struct t_clk_SetupCnf {  // MOBI_CLK_TIME_DATE_SETUP_CNF
  t_MsgHeader s_Header;
  t_gda_DateBitField s_DateTime;
  t_gda_TimeZone s_TimeZone;
  t_gda_TimeZone s_TimeZoneDelta;
  u8 v_DateTimeModify;
};
struct t_clk_SetupErr {  // MOBI_CLK_TIME_DATE_SETUP_ERR: the clock as it stands
  t_MsgHeader s_Header;
  t_gda_DateBitField s_DateTime;
  t_gda_TimeZone s_TimeZone;
};
struct t_clk_DateTimeInd {  // MOBI_CLK_TIME_DATE_CNF and MOBI_CLK_EVENT_IND
  t_MsgHeader s_Header;
  t_gda_DateBitField s_DateTime;
  t_gda_TimeZone s_TimeZone;
  u8 v_Validation;  // 0: the clock was reset at start and not set since
};
struct t_clk_AlarmSetupReq {  // MOBI_CLK_ALARM_SETUP_REQ
  t_MsgHeader s_Header;
  t_gda_DateBitField s_DateTime;
};
struct t_clk_AlarmInterruptInd {  // CLK_RTCC_ALARM_INTERRUPT_IND
  t_MsgHeader s_Header;
  u16 v_Year;
  u8 v_Month, v_Date, v_Hour, v_Minute;
};

// Defence codes.
constexpr u32 CLK_ERR_UNEXPECTED = 0x3E0000FF;
constexpr u32 CLK_ERR_BAD_SWITCH = 0x3E000400;
constexpr u32 CLK_ERR_IMPLAUSIBLE = 0x3E000A00;

// The process (instance 0 created by the kernel configuration) and its names.
extern const t_OperationDescriptor s_clk_INIT_CLK[];
extern const t_OperationDescriptor s_clk_IDLE[];
extern const t_ProcessNames s_NAMES_CLK;
// The clock's data back to its power-on values (the start-up's data initialisers).
void hcl_InitData();
// The conversion's kept counter and date back to counter 0 (with hcl_InitData).
void hclk2_InitData();

// ---- state (read by tests and the fatal dump) -----------------------------------------------------
extern t_hclk_Date_Time s_clk_DateTimeCurrent;
extern t_counter v_clk_RTCCount;
extern u64 v_clk_OSSystemCount;
extern u8 v_ClkInitState;  // 0 reset to the default date at start, 1 alarm interrupt on, 2 off, 255 set by the user
extern u8 v_clk_InitTypeResquested;
extern u8 v_hcl_RtcLockState;
extern t_counter v_hcl_RtcPendingValue;
extern u8 v_hcl_RtcUpdateDelayCnt;
extern u8 v_hcl_NumSecLeft;
extern RTC_Date_t s_RTC_Date;
extern RTC_Time_t s_RTC_Time;

// ---- direct calls (the caller's task) -------------------------------------------------------------
void RtcGetTimeAndDate(t_hclk_Date_Time* out);
void Rtc_GetDate(RTC_Date_t* out);
void Rtc_GetDateInRegister(RTC_Date_t* out);
void Rtc_GetTime(RTC_Time_t* out);
void Rtc_GetTimeInRegister(RTC_Time_t* out);
void hcl_06GetCurrentTimeAndDate(t_hclk_Date_Time* out);  // reads the chip now
t_counter hcl_GetCurrentCounterTimeAndDate();
t_counter hcl_39GetRTCCounter();
// The counter estimated without the chip: the last minute's counter plus the system time
// elapsed since, in whole seconds.
t_counter hcl_64Time();
t_gda_TimeZone hcl_13GetCurrentTimeZone();
void hcl_14WriteCurrentTimeZone(t_gda_TimeZone zone);
void hcl_54DateTimeToBitField(const t_hclk_Date_Time* in, t_gda_DateBitField* out);
void hcl_53BitFieldToDateTime(const t_gda_DateBitField* in, t_hclk_Date_Time* out);
void hcl_57copyData(const t_gda_DateBitField* from, t_gda_DateBitField* to);
u32 hclk2_0ConvertTimeToCounter(t_hclk_Date_Time* date_time, t_counter* out);  // also writes the weekday
u32 hclk2_1ConvertCounterToTime(t_counter counter, t_hclk_Date_Time* out);     // 0, or 10 at the limit
u8 hcl_51VerificationClock();
void RTC_SetAlarmAutoPowerOn(u8 flag);
u32 hcl_34ReadRTCRegister(u8 reg, u8 length, u8* buffer);
u32 hcl_35WriteRTCRegister(u8 reg, u8 length, const u8* buffer);
void hcl_04PeriodicalInterrupt(u8 on);
void hcl_07AlarmControlSetting(u8 on);
void hcl_67EnableSecondInt();
void hcl_68DisableSecondInt();
u8 hcl_15CheckAlarmEnabled();
void hcl_44FreezeRTC();
void hcl_45UnfreezeRTC();
