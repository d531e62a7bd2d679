// Date arithmetic on the packed date-and-time record: comparison, validity, adding and
// subtracting periods, time-zone shifts between UTC and local time, days between dates and
// ISO 8601 text both ways.
//
// Users: the clock handler (CLK) and every application that shows, stores or exchanges
// dates. All routines are pure functions of their arguments.
//
// Limits. Each routine has limits its callers respect (argument ranges, begin not after
// end, non-null pointers); an argument outside them is a fatal report (din3_0GeneralDefense
// kind 1), for it can only come from the handset's own logic. Dates from outside the
// handset (network time, message time stamps, calendar objects, synchronisation) must
// never restart it: such callers check first with the gda3_4x routines below, which answer
// an error instead. The same holds for the cases where a plain routine has no meaningful
// answer:
//   - a time zone beyond +14:00 (56 quarter hours east) or -12:00 (48 west): the zone
//     parser answers 3, gda3_40TimeZoneValidity 0; a shift with a zone of 24 hours or more
//     is fatal (0x6E031B00 adding, 0x6E031C00 subtracting);
//   - a year outside 1900..2099: invalid (gda3_08 answers 0, the ISO parser 3); the
//     correction of a date whose year lies outside is fatal (0x6E031F01), and so is a
//     period whose sum leaves the range (through the correction);
//   - a difference whose remainder after whole years is 60 days or more has no month and
//     day reading: fatal (0x6E032402); gda3_41CheckedDeltaDateTime answers 3.
#pragma once

#include "base/types.h"

// A date and time, or a period (years, months, days, hours, minutes). Passed by value in
// two machine words.
struct t_gda_DateBitField {
  u16 v_YearBitField;     // full year
  u8 v_MonthBitField;     // 1..12
  u8 v_DayBitField;       // 1..31
  u8 v_HourBitField;      // 0..23
  u8 v_MinutesBitField;   // 0..59
  u8 v_SecondsBitField;   // 0..59; ignored by comparison and validity
  u8 v_Spare;
};

// A time zone in one byte: bit 0 the sign (1 = west of UTC), bits 1..7 the offset in
// quarter hours.
struct t_gda_TimeZone {
  u8 v_Sign : 1;
  u8 v_Value : 7;
};

// A date as zero-terminated decimal fields.
struct t_gda_DateAscii {
  char v_YearAscii[5];
  char v_MonthAscii[3];
  char v_DayAscii[3];
  char v_HourAscii[3];
  char v_MinutesAscii[3];
};

struct t_gda_DateNumber {
  u16 v_Year;
  u8 v_Month, v_Day, v_Hour, v_Minutes;
};

// Month lengths, index 0 unused (0); February is 29 in leap years (Gregorian rule).
extern const u8 a_gda_MonthDayNumber[13];

// Comparison results.
constexpr u8 GDA_LATER = 1;
constexpr u8 GDA_EARLIER = 255;
constexpr u8 GDA_EQUAL = 0;

// Time-zone limits (quarter hours).
constexpr u8 GDA_ZONE_MAX_EAST = 56;  // +14:00
constexpr u8 GDA_ZONE_MAX_WEST = 48;  // -12:00

// ISO 8601 results.
constexpr u8 GDA_ISO_OK = 0;
constexpr u8 GDA_ISO_NOT_QUARTER = 1;  // zone minutes not a multiple of 15 (dropped)
constexpr u8 GDA_ISO_DEFAULTED = 2;    // parts the current date should give are 0
constexpr u8 GDA_ISO_RANGE = 3;        // out of range or invalid
constexpr u8 GDA_ISO_SYNTAX = 4;
constexpr u8 GDA_ISO_NULL = 5;
constexpr u8 GDA_ISO_TYPE_UTC = 0;     // the text ends with "Z"
constexpr u8 GDA_ISO_TYPE_LOCAL = 1;

// Fatal codes.
constexpr u32 GDA_ERR_PERIOD = 0x6E030E00;
constexpr u32 GDA_ERR_SUB_DAYS = 0x6E031000;
constexpr u32 GDA_ERR_SUB_HOURS = 0x6E031100;
constexpr u32 GDA_ERR_SUB_MINUTES = 0x6E031200;
constexpr u32 GDA_ERR_DAYS_ORDER = 0x6E031700;
constexpr u32 GDA_ERR_ADD_ZONE = 0x6E031B00;
constexpr u32 GDA_ERR_SUB_ZONE = 0x6E031C00;
constexpr u32 GDA_ERR_ZONE_DELTA = 0x6E031D00;
constexpr u32 GDA_ERR_CORRECT_NULL = 0x6E031F00;
constexpr u32 GDA_ERR_CORRECT_YEAR = 0x6E031F01;
constexpr u32 GDA_ERR_ISO_NULL = 0x6E032000;
constexpr u32 GDA_ERR_ZONE_NULL = 0x6E032300;
constexpr u32 GDA_ERR_DELTA_ORDER = 0x6E032400;
constexpr u32 GDA_ERR_DELTA_INVALID = 0x6E032401;
constexpr u32 GDA_ERR_DELTA_REMAINDER = 0x6E032402;
constexpr u32 GDA_ERR_ADD_DAYS = 0x6E03A100;

u8 gda3_01DateTimeComparison(const t_gda_DateBitField* a, const t_gda_DateBitField* b);  // to the minute
u8 gda3_00DateComparison(t_gda_DateBitField a, t_gda_DateBitField b);                     // to the day
u8 gda3_08DateBitFieldValidity(const t_gda_DateBitField* date);                          // 1 valid
u8 gda3_22NbDaysInMonth(t_gda_DateBitField date);  // 0 for a month outside 1..12
u32 gda3_23NbDaysBetweenDates(t_gda_DateBitField begin, t_gda_DateBitField end);
void gda3_14DateAddPeriod(t_gda_DateBitField period, t_gda_DateBitField* date);
void gda3_161DateAddDay(u8 days, t_gda_DateBitField* date);     // at most 30
void gda3_16DateSubDay(u8 days, t_gda_DateBitField* date);      // at most 30
void gda3_17DateSubHour(u8 hours, t_gda_DateBitField* date);    // at most 23
void gda3_18DateSubMinute(u8 minutes, t_gda_DateBitField* date);  // at most 59
t_gda_DateBitField gda3_27AddTimeZoneToDateTime(t_gda_TimeZone zone, t_gda_DateBitField date);
t_gda_DateBitField gda3_28SubTimeZoneToDateTime(t_gda_TimeZone zone, t_gda_DateBitField date);
t_gda_DateBitField gda3_26UTCDateTimeToLocalDateTime(t_gda_DateBitField utc, t_gda_TimeZone zone);
t_gda_DateBitField gda3_25LocalDateTimeToUTCDateTime(t_gda_DateBitField local, t_gda_TimeZone zone);
t_gda_TimeZone gda3_29DeltaTimeZone(t_gda_TimeZone zone1, t_gda_TimeZone zone2);  // zone 2 - zone 1
t_gda_DateBitField gda3_36DeltaDateTimeTemp(t_gda_DateBitField begin, t_gda_DateBitField end);
void gda3_31CorrectNoValidDateTime(t_gda_DateBitField* date);
u8 gda3_05DateAsciiToBitField(const t_gda_DateAscii* ascii, t_gda_DateBitField* date);  // 1 all in range
// Writes 15 characters (16 with "Z" for type 0) and a terminator: the buffer holds 17.
u8 gda3_32DateBitFieldToIso8601(const t_gda_DateBitField* date, u8 type, char* text, u8* length);
u8 gda3_33Iso8601ToDateBitField(const char* text, const u8* length, const t_gda_DateBitField* current,
                                t_gda_DateBitField* date, u8* type);
u8 gda3_35Iso8601ToTimeZone(const char* text, const u8* length, t_gda_TimeZone* zone);

// ---- checks for callers with dates from outside the handset --------------------------------------
// 1 when the zone lies within +14:00 and -12:00.
u8 gda3_40TimeZoneValidity(t_gda_TimeZone zone);
// The difference as gda3_36DeltaDateTimeTemp: 0, or 3 (nothing written) when a date is
// invalid, begin is after end or the remainder after whole years is 60 days or more.
u8 gda3_41CheckedDeltaDateTime(const t_gda_DateBitField* begin, const t_gda_DateBitField* end,
                               t_gda_DateBitField* difference);
// The period added as gda3_14DateAddPeriod: 0, or 3 (date unchanged) when the date is
// invalid, the period out of range (minutes above 59, hours above 23, months above 11) or
// the sum outside the years 1900..2099.
u8 gda3_42CheckedDateAddPeriod(t_gda_DateBitField period, t_gda_DateBitField* date);
// UTC to local time and back as gda3_26/gda3_25: 0, or 3 (out unchanged) when the date or
// the zone is invalid or the shifted date leaves the years 1900..2099.
u8 gda3_43CheckedUTCToLocal(const t_gda_DateBitField* utc, t_gda_TimeZone zone, t_gda_DateBitField* local);
u8 gda3_44CheckedLocalToUTC(const t_gda_DateBitField* local, t_gda_TimeZone zone, t_gda_DateBitField* utc);
