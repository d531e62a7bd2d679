// The time-and-date application's idle clock: the clock styles other than the plain band,
// drawn into the idle screen's text buffer over a darkened band of its composition, and the
// month facts the calendars use.
//
// Styles (element 0 of ga_TmdtClockLocalTimeFormat): 1 to 4 large clocks that take the room
// under the indicator line (the idle lines then start at y 163), 5 and 6 small clocks in the
// band under the indicator line.
#include "apps_general/tmdt.h"
#include "apps_settings/arabic.h"
#include "mmi_draw/lk_date.h"
#include "mmi_draw/lk_idle.h"
#include "mmi_draw/lk_prim.h"

#include <cstdio>

u8 ga_TmdtClockLocalTimeFormat[10] = {5};

namespace {
// One style: the band darkened in buffer 3, the time's box, font and format, the date's.
struct t_ClockStyle {
  Position_t band;
  Position_t time_box;
  u16 time_font;
  u16 time_format;
  Position_t date_box;
  u16 date_font;
  u16 date_format;
  u8 date_type;
};
constexpr u16 VEC = 0xF00;
constexpr t_ClockStyle a_ClockStyles[6] = {
    // 1: large digital clock, centred, date below
    {{0, 66, 240, 96}, {0, 70, 240, 60}, VEC | 56, 0x85, {0, 132, 240, 24}, 16, 0x85, D_TYPE_WD_IDLE},
    // 2: large clock on the left, date on the right
    {{0, 66, 240, 96}, {8, 74, 150, 60}, VEC | 52, 0x81, {150, 90, 84, 24}, 15, 0x181, D_TYPE_MD_IDLE},
    // 3: large clock with the full date above it
    {{0, 66, 240, 96}, {0, 96, 240, 60}, VEC | 56, 0x85, {0, 70, 240, 24}, 16, 0x85, D_TYPE_YMDW_04},
    // 4: large clock on the right, weekday on the left
    {{0, 66, 240, 96}, {82, 74, 150, 60}, VEC | 52, 0x181, {8, 90, 84, 24}, 15, 0x81, D_TYPE_W_IDLE},
    // 5: small clock on the right of the band, weekday and date on the left
    {{0, 23, 240, 43}, {120, 23, 113, 43}, 25, 0x181, {7, 23, 113, 43}, 15, 0x81, D_TYPE_WD_IDLE},
    // 6: small clock centred in the band
    {{0, 23, 240, 43}, {0, 23, 240, 43}, 25, 0x85, {0, 0, 0, 0}, 15, 0x85, D_TYPE_MD_IDLE},
};
}  // namespace

void tmdt4_ClockIdleDisplay(u8 style) {
  if (style == 0 || style > 6) return;
  const t_ClockStyle& c = a_ClockStyles[style - 1];
  const u8 comp = LCD_SCREEN4, text = LCD_SCREEN7;
  DrawFillBoxTempScreen(comp, c.band, 0, 0);
  lk_SetMMIAlphaPosition(&c.band, 96);
  Time_t t{};
  lk_RtcGetTime(&t);
  if (TimeFormat == 1) lk_ChangeTimeFormat(&t, 1);
  char time_text[12];
  std::snprintf(time_text, sizeof time_text, "%02d:%02d", t.hrs % 100, t.mins % 100);
  lk_IdleWrite(time_text, c.time_box, c.time_font, c.time_format, 0xFFFF, text, true);
  if (c.date_box.w > 0) {
    char date_text[40] = {};
    lk_GetDateStringByDateSystem(date_text, nullptr, LK_FORMAT_SETTING, c.date_type, 0, GetCurrentDateSystem());
    lk_IdleWrite(date_text, c.date_box, c.date_font, c.date_format, 0xFFFF, text, true);
  }
}

u8 tmdt2_GetDaysOneMonth(u16 year, u8 month) {
  static constexpr u8 days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return u8(days[month - 1] + (month == 2 && leap ? 1 : 0));
}

u16 tmdt2_GetWeeks(u16 year, u8 month, u8 day) {
  if (month < 1 || month > 12 || year == 0) return 0;
  u16 yday = day;
  for (u8 m = 1; m < month; ++m) yday = u16(yday + tmdt2_GetDaysOneMonth(year, m));
  const u8 first = tmdt2_GetWhatDay(year, 1, 1);  // column of 1 January
  const u16 week = u16((yday - 1 + first) / 7 + 1);
  // The days of the last week of December that share a week with the next 1 January.
  const u8 column = tmdt2_GetWhatDay(year, month, day);
  const u16 year_days = u16(365 + (tmdt2_GetDaysOneMonth(year, 2) == 29 ? 1 : 0));
  if (month == 12 && year_days - yday < u16(6 - column) + 1 && week > 1) return 1;
  return week;
}
