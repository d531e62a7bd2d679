// The idle calendar (see mmi_draw/lk_idle.h): the current month as a grid under the clock
// band, with a column of week numbers, a row of weekday names and the days, today
// highlighted, days with organiser entries underlined and anniversaries in red. The month
// follows the date system (Gregorian, Arabic, Farsi) and the week-start setting; the
// columns run right to left in Arabic and Farsi.
#include <cstdio>
#include <cstring>

#include "apps_general/tmdt.h"
#include "apps_settings/arabic.h"
#include "apps_settings/datesystem.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/lk_date.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_idle.h"
#include "lk7_idle_internal.h"

t_IdleCalendar gs_IdleCalendar{};
u8 gv_IdleCalendarOn = 0;

namespace {
constexpr u8 LANG_ARABIC = 2, LANG_FARSI = 3;
constexpr u16 TEXT_WEEK = 2016;
constexpr t_ColorMain SKIN_COLOR_95 = 0xFFE0;   // today's cell
constexpr t_ColorMain SKIN_COLOR_284 = 0xF800;  // the day-mark line
constexpr u16 FMT_CALENDAR = 0xA5;

struct t_Layout {
  s16 space_y, week_num_y, week_num_h, week_num_bg_y, week_bg_y, day_y, day_h, cal_y, cal_h;
};
constexpr t_Layout kNormal = {4, 111, 16, 87, 87, 111, 16, 87, 140};
constexpr t_Layout kCompact = {3, 92, 15, 69, 69, 92, 15, 69, 128};

// The FM radio and the background music have no part of the image yet: the normal layout.
const t_Layout& layout() { return kNormal; }

s16 column_x(u8 column) {
  const u8 lang = GetCurrentTextLanguage();
  const u8 c = lang == LANG_ARABIC || lang == LANG_FARSI ? u8(6 - column) : column;
  return s16(34 + 30 * c);
}

// The weekday in column c as the week-start arrangement puts it.
const char* weekday_name(u8 column) { return GetWhatdayString(column); }

// The column after which a row ends: Sunday's with format 0, Saturday's with 1, Thursday's
// with 2, Friday's with 3.
u8 last_column() {
  switch (WeekStartDayFormat) {
    case 1: return SAT;
    case 2: return THU;
    case 3: return FRI;
    default: return SUN;
  }
}

void write(const char* text, Position_t box, u16 font, t_ColorMain colour, bool digits) {
  lk_IdleWrite(text, box, font, FMT_CALENDAR, colour, LK_IDLE_TEXT_BUF, digits);
}

void dark_box(const Position_t& r) {
  DrawFillBoxTempScreen(LK_IDLE_COMP_BUF, r, 0, 0);
  lk_SetMMIAlphaPosition(&r, 127);
}
}  // namespace

bool lk_IsIdleCalendarOn() { return gv_IdleCalendarOn == 1; }

t_IdleMonth lk_IdleCalendarMonth(t_IdleCalendar* c) {
  t_IdleMonth m{};
  if (c == nullptr) return m;
  const Date_t& g = c->s_CurDate;
  const u8 system = GetCurrentDateSystem();
  if (system == DATE_SYSTEM_GREGORIAN) {
    m.v_Year = g.year;
    m.v_Month = g.month;
    m.v_Today = g.day;
    m.v_Days = tmdt2_GetDaysOneMonth(g.year, g.month);
    m.v_FirstWeek = tmdt2_GetWeeks(g.year, g.month, 1);
    m.v_LastWeek = tmdt2_GetWeeks(g.year, g.month, m.v_Days);
    m.v_FirstColumn = tmdt2_GetWhatDay(g.year, g.month, 1);
  } else {
    Date_t& d = c->s_CurDateByDateSystem;
    d = g;
    const u32 packed = datesys_Pack(g.year, g.month, g.day);
    if (system == DATE_SYSTEM_ARABIC) SetArabicDate(&d.year, &d.month, &d.day, packed);
    else SetFarsiDate(&d.year, &d.month, &d.day, packed);
    m.v_Year = d.year;
    m.v_Month = d.month;
    m.v_Today = d.day;
    m.v_Days = system == DATE_SYSTEM_ARABIC ? GetArabicDaysOfMonth(d.year, d.month) : GetFarsiDaysOfMonth(d.year, d.month);
    c->v_DaysOfCurMonthByDateSystem = m.v_Days;
    // The week numbers of the Gregorian days of the month's first and last day.
    u16 gy = 0;
    u8 gm = 0, gd = 0;
    if (system == DATE_SYSTEM_ARABIC) SetGregorianDateFromArabicDate(&gy, &gm, &gd, d.year, d.month, 1);
    else SetGregorianDateFromFarsiDate(&gy, &gm, &gd, d.year, d.month, 1);
    m.v_FirstWeek = tmdt2_GetWeeks(gy, gm, gd);
    if (system == DATE_SYSTEM_ARABIC) SetGregorianDateFromArabicDate(&gy, &gm, &gd, d.year, d.month, m.v_Days);
    else SetGregorianDateFromFarsiDate(&gy, &gm, &gd, d.year, d.month, m.v_Days);
    m.v_LastWeek = tmdt2_GetWeeks(gy, gm, gd);
    // Today's column stepped back by the converted day - 1.
    const u8 today = tmdt2_GetWhatDay(g.year, g.month, g.day);
    m.v_FirstColumn = u8(((today - (d.day - 1)) % 7 + 7) % 7);
    c->v_StartWeekdayByDateSystem = m.v_FirstColumn;
  }
  m.v_Rows = u8((m.v_FirstColumn + m.v_Days + 6) / 7);
  return m;
}

s16 lk_IdleCalendarWeekColumnHeight(u8 rows, bool compact) {
  const t_Layout& l = compact ? kCompact : kNormal;
  if (rows == 6) return s16(l.cal_h + 2);
  if (rows == 4) return s16(l.cal_h - 2 * l.week_num_h);
  return s16(l.cal_h - l.week_num_h);
}

u16 lk_IdleCalendarWeekOfRow(u16 first, u16 last, u8 rows, u8 row) {
  if (first < last) return u16(first + row);
  // The month runs into week 1 of the next year: numbered from the last row upwards; when
  // that count reaches 0 the rows count on from the first week.
  int n = int(last) - (int(rows) - 1 - row);
  return n > 0 ? u16(n) : u16(first + row);
}

void lk_DisplayIdleCalendar(t_IdleCalendar* c) {
  if (c == nullptr) return;
  if (lk_GetUIDirection(&gs_UIDirection) == 1) {
    lk_DisplayIdleCalendarHolic(&gs_IdleCalendar);
    return;
  }
  const t_Layout& l = layout();
  const bool show_event = c->v_Status == IDLE_CALENDAR_STATUS_READY;
  lk_IdleClearText({0, 66, 240, 21});
  lk_IdleClearText({0, l.cal_y, 240, l.cal_h});
  const t_IdleMonth m = lk_IdleCalendarMonth(c);
  dark_box({4, l.week_num_bg_y, 23, lk_IdleCalendarWeekColumnHeight(m.v_Rows, &l == &kCompact)});
  // The week column's header: the first character of "week" ("W" in the Arabic-script zone).
  char header[10] = "W";
  if (GetTextLanguageZone() != 2) {
    const char* week = lk_get_text(TEXT_WEEK);
    size_t n = 1;
    while (week[n] != '\0' && (u8(week[n]) & 0xC0) == 0x80 && n < 8) ++n;
    std::memcpy(header, week, n);
    header[n] = '\0';
  }
  write(header, {4, s16(lk_GetCenterPos(u16(l.week_num_bg_y), 20, 16)), 23, 16}, 10, 0xFFFF, false);
  dark_box({34, l.week_num_bg_y, 203, 20});
  for (u8 col = 0; col < 7; ++col) {
    char name[10] = {};
    std::snprintf(name, sizeof name, "%s", weekday_name(col));
    write(name, {column_x(col), s16(lk_GetCenterPos(u16(l.week_bg_y), 20, 16)), 23, 16}, 10, 0xFFFF, false);
  }
  for (u8 r = 0; r < m.v_Rows; ++r) {
    char num[8];
    std::snprintf(num, sizeof num, "%u", lk_IdleCalendarWeekOfRow(m.v_FirstWeek, m.v_LastWeek, m.v_Rows, r));
    const s16 top = s16((l.week_num_h + l.space_y) * r + l.week_num_y);
    write(num, {4, s16(lk_GetCenterPos(u16(top), u16(l.week_num_h), 16)), 23, 16}, 9, 0xFFFF, true);
  }
  u8 column = m.v_FirstColumn, row = 0;
  const u8 end = last_column();
  for (u8 d = 1; d <= m.v_Days; ++d) {
    const Position_t cell = {column_x(column), s16((l.day_h + l.space_y) * row + l.day_y), 23, l.day_h};
    if (d == m.v_Today) {
      DrawFillBoxTempScreen(LK_IDLE_COMP_BUF, cell, SKIN_COLOR_95, 0);
      lk_SetMMIAlphaPosition(&cell, 255);
      DrawFillBoxTempScreen(LK_IDLE_TEXT_BUF, cell, 0, 0);
    }
    if (show_event && d < 32 && c->a_Events[d] != 0)
      lk_DrawLineScreen(u16(cell.x), u16(cell.y + l.day_h - 1), 23, 2, SKIN_COLOR_284, 0, LK_IDLE_COMP_BUF);
    char num[4];
    std::snprintf(num, sizeof num, "%u", d);
    const t_ColorMain colour = d < 32 && (c->a_Events[d] & 0x10) != 0 ? 0xF800 : 0x0000;
    write(num, {cell.x, s16(lk_GetCenterPos(u16(cell.y), u16(l.day_h), 16)), 23, 16}, 9, colour, true);
    if (column == end) ++row;
    column = u8((column + 1) % 7);
  }
}

void lk_DisplayIdleCalendarHolic(t_IdleCalendar* c) {
  if (c == nullptr) return;
  const bool show_event = c->v_Status == IDLE_CALENDAR_STATUS_READY;
  lk_IdleClearText({0, 47, 220, 79});
  const Date_t& g = c->s_CurDate;
  const u8 days = tmdt2_GetDaysOneMonth(g.year, g.month);
  const u16 first = tmdt2_GetWeeks(g.year, g.month, 1), last = tmdt2_GetWeeks(g.year, g.month, days);
  const u8 first_col = tmdt2_GetWhatDay(g.year, g.month, 1);
  const u8 rows = u8((first_col + days + 6) / 7);
  dark_box({49, 49, 15, s16(rows == 6 ? 79 : rows == 4 ? 59 : 68)});
  dark_box({65, 49, 103, 11});
  for (u8 r = 0; r < rows; ++r) {
    char num[8];
    std::snprintf(num, sizeof num, "%u", lk_IdleCalendarWeekOfRow(first, last, rows, r));
    write(num, {50, s16(lk_GetCenterPos(u16(61 + 11 * r), 9, 9)), 13, 9}, 1, 0xFFFF, false);
  }
  u8 column = first_col, row = 0;
  for (u8 d = 1; d <= days; ++d) {
    const Position_t cell = {s16(65 + 15 * column), s16(60 + 11 * row), 13, 9};
    if (d == g.day) {
      DrawFillBoxTempScreen(LK_IDLE_COMP_BUF, cell, SKIN_COLOR_95, 0);
      DrawFillBoxTempScreen(LK_IDLE_TEXT_BUF, cell, 0, 0);
    }
    if (show_event && c->a_Events[d] != 0)
      lk_DrawLineScreen(u16(cell.x), u16(cell.y), 13, 2, SKIN_COLOR_284, 0, LK_IDLE_COMP_BUF);
    char num[4];
    std::snprintf(num, sizeof num, "%u", d);
    write(num, {cell.x, s16(lk_GetCenterPos(u16(61 + 11 * row), 9, 9)), 15, 9}, 1,
          (c->a_Events[d] & 0x10) != 0 ? 0xF800 : 0x0000, false);
    if (column == 6) ++row;
    column = u8((column + 1) % 7);
  }
}

void lk_DisplayIdleCalendarPreview(t_IdleCalendar* c) {
  // The preview takes the live grid's geometry; it is drawn with the idle composition.
  lk_DisplayIdleCalendar(c);
}
