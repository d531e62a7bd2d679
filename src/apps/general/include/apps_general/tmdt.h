// General applications: what the device handlers call of the time-and-date and
// alarm-clock applications.
//
// First slice: the calendar service's weekday and the alarm application's reload; the
// applications' screens and settings join here.
#pragma once

#include "base/types.h"

// The week-start setting the calendar service read at its initialisation: 1 the week
// starts on Sunday, 2 on Friday, 3 on Saturday, any other value on Monday.
extern u8 WeekStartDayFormat;
// The date order (0 day first, 1 year first) and hour format (0 24-hour, 1 12-hour)
// settings of the time and date application; power-on values 0 and 0.
extern u8 DateFormat;
extern u8 TimeFormat;
// The week column (0..6, as tmdt2_GetWhatDay numbers them) of each week day, following the
// week-start setting.
extern u8 SUN, MON, TUE, WED, THU, FRI, SAT;
// Puts the settings back to their power-on values (the week starts on Sunday) and the week
// columns in line with the week-start setting.
void tmdt_InitData();

// A tokeniser in the manner of strtok: the first call names the text, later calls pass
// null and go on where the last one stopped (the position is kept in a static: calls on
// two texts must not interleave). Delimiters are written over with terminators. Null when
// no token is left.
char* tmdt2_Strtok(char* text, const char* delimiters);

// The day's position 0..6 in the week as the week-start setting orders it: the position the
// setting gives Saturday plus the days from 1 January of year 1 up to the day, modulo 7,
// counted in the Julian calendar up to 1751, with 1752 of 355 days (September has 19:
// 1, 2, 14..30) and in the Gregorian calendar from 1753. A year outside 1..9999 or a month
// outside 1..12 gives 0; the day is not checked.
u8 tmdt2_GetWhatDay(u16 year, u8 month, u8 day);

// The alarm application re-reads its ten alarm settings and enters them again in the
// clock's alarm list; the clock handler calls it after every accepted change of date and
// time. (Its settings join with the alarm application: none is stored yet.)
void alarm4_31ReloadAlarm();

// The clock styles of the idle clock: element 0 is the idle clock's style (0 the plain clock
// band; 1 to 4 large clocks under the indicator line; 5 and 6 small clocks in the band).
extern u8 ga_TmdtClockLocalTimeFormat[10];
// Draws the idle clock of style `style` into the idle screen's buffers.
void tmdt4_ClockIdleDisplay(u8 style);
// The number of days of a Gregorian month (0 for a month outside 1..12).
u8 tmdt2_GetDaysOneMonth(u16 year, u8 month);
// The week number of a day: weeks start on the week-start setting's first day; week 1 is
// the week that holds 1 January, so the last days of December can be in week 1.
u16 tmdt2_GetWeeks(u16 year, u8 month, u8 day);
