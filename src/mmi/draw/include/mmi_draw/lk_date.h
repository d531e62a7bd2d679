// Date, time and number texts that every screen shares: a date or a time as display text
// in one of twenty date layouts and fifteen time layouts, in the three date systems and
// the five text languages; date and time texts parsed back; the real-time clock read into
// the interface's date and time records; packed date-time words unpacked; integers as
// digits; and a few one-line queries of settings and of the message player.
//
// The texts are plain 8-bit text: ASCII digits and Latin letters, UTF-8 for the
// Arabic-script markers and localised names. Digit shaping is the caller's text drawing.
// The caller's buffer must hold the chosen layout: 80 bytes hold every one of them.
#pragma once

#include "apps_settings/datesystem.h"
#include "base/types.h"

struct Time_t {
  u8 seconds;
  s8 mins;
  u8 hrs;
  u8 hrs_12_24;   // 0: hrs is 0..23; 1: hrs is 1..12 and hrs_AM_PM says which half
  u8 hrs_AM_PM;   // 0 AM, 1 PM
  u8 pad1;
  u16 pad2;
};

// The date layouts (v_Type of the date texts).
enum DateStrType_t : u8 {
  D_TYPE_YMD_SLASH = 0,
  D_TYPE_YMD_POINT = 1,
  D_TYPE_YMDW_02 = 2,
  D_TYPE_YMDW_04 = 3,
  D_TYPE_MDW = 4,
  D_TYPE_MDY = 5,
  D_TYPE_MDY_02 = 6,
  D_TYPE_WD_IDLE = 7,
  D_TYPE_M_IDLE = 8,
  D_TYPE_MD_IDLE = 9,
  D_TYPE_W_IDLE = 10,
  D_TYPE_YM = 11,
  D_TYPE_MDW2 = 12,
  D_TYPE_YMD = 13,
  D_TYPE_MY_FULL = 14,
  D_TYPE_DMY_02 = 15,
  D_TYPE_MD = 16,
  D_TYPE_MD_SLASH = 17,
  D_TYPE_DMY_SLASH = 18,
  D_TYPE_YM_DATE_FORMAT = 19,
  D_TYPE_COUNT = 20,
};

// Date order (v_Format of the date texts): 0 day first, 1 year first, 2 the stored setting
// DateFormat. Hour format (v_Format of lk_GetTimeString): 0 24-hour, 1 12-hour, 2 the
// stored setting TimeFormat.
constexpr u8 LK_DATE_DAY_FIRST = 0;
constexpr u8 LK_DATE_YEAR_FIRST = 1;
constexpr u8 LK_FORMAT_SETTING = 2;

// The date at t_Date (a Date_t, or today for null), converted from date system `src` to
// `dst`, as text in layout v_Type. A null p_Str, an order other than 0..2 or a layout of
// 20 or more writes nothing.
void lk_GetDateStringByDateSystem(char* p_Str, const void* t_Date, u8 v_Format, u8 v_Type, u8 DateSystemSrc,
                                  u8 DateSystemDst);
void lk_GetDateString(char* p_Str, const void* t_Date, u8 v_Format, u8 v_Type);
// The time at p_Time (a Time_t, or now for null) as text; v_AmPmType picks the layout.
void lk_GetTimeString(char* p_Str, const void* p_Time, u8 v_Format, u8 v_AmPmType);

// Parses three numbers separated by "/" (day first for v_Format 0, else year first) into
// p_Date; a missing number leaves its field unchanged.
void lk_GetStringDate(Date_t* p_Date, const char* p_Str, u8 v_Format);
// Parses hours and minutes separated by ":" into p_Time, cutting p_Str in place; a missing
// minutes piece leaves the minutes unchanged.
void lk_GetStringTime(char* p_Str, Time_t* p_Time, u8 v_Format, u8 v_AMPM);
// Converts a time between the 24-hour (0) and 12-hour (1) forms in place.
void lk_ChangeTimeFormat(Time_t* p_Time, u8 v_Format);
// Unpacks a 4-byte datation (little-endian: minutes bits 0..5, hours 6..10, day 11..15,
// month 16..19, year 20..31).
void lk_ChangeDatationToDateTime(const char* p_Datation, Date_t* p_Date, Time_t* p_Time);

// Today's date and the time of day from the real-time clock.
void lk_RtcGetDate(Date_t* p_Date);
void lk_RtcGetTime(Time_t* p_Time);
// The clock packed as hours | minutes << 5 | (year - 1980) << 16 | month << 22 | day << 27,
// or 0 for an implausible clock.
u32 RtcGetDateNTime32Bit();

// The decimal digits of the magnitude (no sign), at most 10 digits and a terminator.
char* itoa(int v_Cible, char* p_Chaine);
// The digits of the integer part of the magnitude in base v_Radix (2..36).
char* dtoa(double v_Cible, char* p_Chaine, int v_Radix);
// Byte-wise unsigned comparison: -1, 0 or 1.
int PhoneBookStrcmp(const char* p_S1, const char* p_S2);

// Month and weekday names of the current text language.
const char* GetMonthString(u8 Month);            // "Jan".."Dec"
const char* GetFullMonthString(u8 Month);        // "January".."December"
const char* GetMonthString_DateSystem(u8 Month); // by the current date system
const char* GetWhatdayString(u8 Whatday);        // "Mon".."Sun" by week column

// True while the message player plays a video: the look's sliding timers slow down.
bool lk_IsSlowSliding();
// True when the pop-up tone setting is 0.
bool CheckPopupTone();
// The alerts-on-call setting.
bool GetAlertsOnCall();

// The image decoder's allocator and copier: kernel blocks, null for a size of 0 or less.
void* ZOZI_Malloc(int size);
void ZOZI_Free(void* pMem);
void* ZOZI_Memcpy(void* dest, const void* src, int count);
