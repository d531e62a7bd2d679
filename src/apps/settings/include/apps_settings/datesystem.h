// Date systems: the Gregorian calendar (0), the Arabic lunar calendar (1, "Arabic") and the
// Persian solar calendar (2, "Farsi"). Conversions between the Gregorian calendar and the
// two others, their month lengths and the selected date system.
//
// Users: the drawing's date texts, the calendar views, the organiser, the lists that show a
// date. Load: a few conversions per drawn screen; everything is a plain calculation in the
// caller's context over constant tables.
//
// Dates reach these functions from outside (network time, message stamps, files): a date
// outside the tables never stops the caller. The Arabic conversions answer fixed fallback
// dates (Gregorian to Arabic 1319/6/27, Arabic to Gregorian 1989/6/27) and trace the
// failure; the Farsi conversions clamp to 1279/1/1.
#pragma once

#include "base/types.h"

// A date in any of the three systems.
struct Date_t {
  u16 year;     // full year
  u8 month;     // 1..12
  u8 day;       // 1..31
  u8 weekday;   // the week column the week-start setting gives the day
  u8 pad1;
  u16 pad2;
};

enum : u8 { DATE_SYSTEM_GREGORIAN = 0, DATE_SYSTEM_ARABIC = 1, DATE_SYSTEM_FARSI = 2 };

// The selected date system (the settings' stored byte); power-on value Gregorian.
extern u8 gv_DateSystem;
// 1 or 2 when gv_DateSystem holds 1 or 2, else 0.
u8 GetCurrentDateSystem();
// Puts the selection back to Gregorian.
void datesys_InitData();

// A date's first four bytes packed as the packed-date calls take them: year in bits 0..15,
// month in bits 16..23, day in bits 24..31.
constexpr u32 datesys_Pack(u16 year, u8 month, u8 day) {
  return u32(year) | u32(month) << 16 | u32(day) << 24;
}

// ---- Arabic calendar --------------------------------------------------------------------------
// The table covers the Arabic months 1319/1 .. 1522/12 and the Gregorian months
// 1900/1 .. 2100/5; month lengths are tabulated for 1410..1450 and 30 days elsewhere.
constexpr u16 ARABIC_FIRST_YEAR = 1319;
constexpr u16 ARABIC_LAST_YEAR = 1522;
constexpr u16 ARABIC_FALLBACK_YEAR = 1319;   // Gregorian to Arabic out of range: 1319/6/27
constexpr u8 ARABIC_FALLBACK_MONTH = 6;
constexpr u8 ARABIC_FALLBACK_DAY = 27;
constexpr u16 GREGORIAN_FALLBACK_YEAR = 1989;  // Arabic to Gregorian out of range: 1989/6/27
constexpr u8 GREGORIAN_FALLBACK_MONTH = 6;
constexpr u8 GREGORIAN_FALLBACK_DAY = 27;

// 0 for a year below 1319 or a month outside 1..12; the table's length for 1410..1450;
// else 30.
u8 GetArabicDaysOfMonth(u16 year, u8 month);
u16 GetArabicYear(u16 gy, u8 gm, u8 gd);
u8 GetArabicMonth(u16 gy, u8 gm, u8 gd);
u8 GetArabicDay(u16 gy, u8 gm, u8 gd);
// The Arabic date of a packed Gregorian date; a year below 1320 becomes 1320/1/1.
void SetArabicDate(u16* year, u8* month, u8* day, u32 gregorian);
u16 GetGregorianYearFromArabicDate(u16 ay, u8 am, u8 ad);
u8 GetGregorianMonthFromArabicDate(u16 ay, u8 am, u8 ad);
u8 GetGregorianDayFromArabicDate(u16 ay, u8 am, u8 ad);
void SetGregorianDateFromArabicDate(u16* year, u8* month, u8* day, u16 ay, u8 am, u8 ad);

// ---- Farsi calendar ---------------------------------------------------------------------------
// The Farsi date of a Gregorian date by the 33-year arithmetic; a year of 1278 or less
// becomes 1279/1/1.
void GregorianToJalali(u16* year, u8* month, u8* day, u16 gy, u8 gm, u8 gd);
void JalaliToGregorian(u16* year, u8* month, u8* day, u16 jy, u8 jm, u8 jd);
void SetFarsiDate(u16* year, u8* month, u8* day, u32 gregorian);
u16 GetFarsiYear(u16 gy, u8 gm, u8 gd);
u8 GetFarsiMonth(u16 gy, u8 gm, u8 gd);
u8 GetFarsiDay(u16 gy, u8 gm, u8 gd);
u16 GetGregorianYearFromFarsiDate(u16 jy, u8 jm, u8 jd);
u8 GetGregorianMonthFromFarsiDate(u16 jy, u8 jm, u8 jd);
u8 GetGregorianDayFromFarsiDate(u16 jy, u8 jm, u8 jd);
void SetGregorianDateFromFarsiDate(u16* year, u8* month, u8* day, u16 jy, u8 jm, u8 jd);
// 1 when the year is leap in the 2820-year cycle, else 0.
u8 leap_persian(s32 year);
// The month's length: 31 for months 1..6, 30 for 7..11, 29 for 12 (30 in a leap year of
// the 2820-year cycle); 0 for a month outside 1..12.
u8 GetFarsiDaysOfMonth(u16 year, u8 month);
