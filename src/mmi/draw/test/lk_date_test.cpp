// Date, time and number texts: the Gregorian layouts against Python's datetime formatting
// over a seeded table (date_format_reference.py, an outside program), the layouts' own
// cases, texts parsed back, the other date systems and languages, the clock read, and bad
// input that must write nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "apps_general/tmdt.h"
#include "apps_settings/arabic.h"
#include "apps_settings/datesystem.h"
#include "clock/hclk.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/lk_date.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_idle.h"
#include "process_kit.h"
#include "test_support/command.h"

namespace {

constexpr t_ProcessName kCaller = 42;

class DateTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    KitOptions o;
    o.frames = false;
    o.tasks = {{15, 100, nullptr, {}, {kCaller}}};
    kit_Boot(o);
    kit_Run(5 * VTIME_NS_PER_MS);
  }
  static Date_t date(int y, int m, int d) {
    Date_t t{};
    t.year = u16(y);
    t.month = u8(m);
    t.day = u8(d);
    t.weekday = tmdt2_GetWhatDay(t.year, t.month, t.day);
    return t;
  }
  static Time_t time24(int h, int m, int s) {
    Time_t t{};
    t.hrs = u8(h);
    t.mins = s8(m);
    t.seconds = u8(s);
    return t;
  }
  // The text a layout writes into a buffer that held "#"; "#" when nothing was written.
  static std::string date_text(const Date_t& d, u8 order, u8 layout, u8 src = 0, u8 dst = 0) {
    char buf[96] = "#";
    lk_GetDateStringByDateSystem(buf, &d, order, layout, src, dst);
    return buf;
  }
  static std::string time_text(const Time_t& t, u8 format, u8 layout) {
    char buf[64] = "#";
    lk_GetTimeString(buf, &t, format, layout);
    return buf;
  }
};

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

TEST_F(DateTexts, GregorianLayoutsAgreeWithPythonsDatetime) {
  const std::string table =
      test_run_command("/usr/bin/python3 " HANDSET_DRAW_TEST_DIR "/date_format_reference.py 35 300");
  std::istringstream in(table);
  int dates = 0, times = 0;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> f = split(line, '|');
    ASSERT_EQ(f.size(), 8u) << line;
    const int a = std::stoi(f[1]), b = std::stoi(f[2]), c = std::stoi(f[3]);
    const u8 format = u8(std::stoi(f[4])), layout = u8(std::stoi(f[5]));
    const std::string want = f[6] == "1" ? f[7] : "#";
    if (f[0] == "D") {
      ++dates;
      EXPECT_EQ(date_text(date(a, b, c), format, layout), want) << line;
    } else {
      ++times;
      EXPECT_EQ(time_text(time24(a, b, c), format, layout), want) << line;
    }
  }
  EXPECT_EQ(dates, 300) << "python3 date_format_reference.py";
  EXPECT_EQ(times, 300);
}

TEST_F(DateTexts, TheLayoutsOwnCases) {
  const Date_t d = date(2008, 3, 5);
  const struct {
    u8 order, layout;
    const char* want;
  } dates[] = {
      {0, D_TYPE_YMD_SLASH, "05/03/2008"}, {1, D_TYPE_YMD_SLASH, "2008/03/05"}, {0, D_TYPE_DMY_02, "05 Mar. 08"},
      {0, D_TYPE_YMD, "#"},                {1, D_TYPE_YMD, "20080305T"},        {0, D_TYPE_MY_FULL, "March 2008"},
      {1, D_TYPE_MDW2, " Mar 05 Wed"},     {0, D_TYPE_YMDW_04, "Wed 05 Mar 2008"},
  };
  for (const auto& c : dates) EXPECT_EQ(date_text(d, c.order, c.layout), c.want) << int(c.layout);

  // A non-Gregorian date system: the month is numeric and the year keeps its four digits.
  gv_DateSystem = DATE_SYSTEM_ARABIC;
  EXPECT_EQ(date_text(d, 0, D_TYPE_YM), "03/2008");
  gv_DateSystem = DATE_SYSTEM_GREGORIAN;

  const Time_t t = time24(13, 7, 9);
  const struct {
    u8 format, layout;
    const char* want;
  } times[] = {
      {1, 0, "1:07PM"},  {1, 4, "P01:07"},    {1, 5, "1:0709PM"}, {1, 10, "01PM"},
      {1, 13, "01:07"},  {0, 5, "13:07:09"},  {0, 11, "130709"},  {0, 0, "13:07"},
      {1, 14, "1:07PM"}, {3, 0, "#"},
  };
  for (const auto& c : times) EXPECT_EQ(time_text(t, c.format, c.layout), c.want) << int(c.format) << "/" << int(c.layout);

  // The stored settings stand for order and format 2.
  DateFormat = 1;
  TimeFormat = 1;
  EXPECT_EQ(date_text(d, LK_FORMAT_SETTING, D_TYPE_YMD_SLASH), "2008/03/05");
  EXPECT_EQ(time_text(t, LK_FORMAT_SETTING, 0), "1:07PM");
}

TEST_F(DateTexts, TwelveAndTwentyFourHourForms) {
  const struct {
    int h, m;
    int h12, pm;
  } cases[] = {{0, 30, 12, 0}, {12, 0, 12, 1}, {11, 59, 11, 0}, {13, 5, 1, 1}, {23, 0, 11, 1}};
  for (const auto& c : cases) {
    Time_t t = time24(c.h, c.m, 0);
    lk_ChangeTimeFormat(&t, 1);
    EXPECT_EQ(t.hrs, c.h12) << c.h;
    EXPECT_EQ(t.hrs_AM_PM, c.pm) << c.h;
    EXPECT_EQ(t.hrs_12_24, 1);
    lk_ChangeTimeFormat(&t, 1);  // already 12-hour: unchanged
    EXPECT_EQ(t.hrs, c.h12);
    lk_ChangeTimeFormat(&t, 0);
    EXPECT_EQ(t.hrs, c.h) << c.h;
    EXPECT_EQ(t.hrs_12_24, 0);
  }
  Time_t odd = time24(5, 0, 0);
  odd.hrs_12_24 = 1;
  odd.hrs_AM_PM = 7;
  lk_ChangeTimeFormat(&odd, 0);
  EXPECT_EQ(odd.hrs_12_24, 1);  // neither half: untouched
}

TEST_F(DateTexts, TextsParseBackToTheirDate) {
  const Date_t dates[] = {date(2008, 3, 5), date(1999, 12, 31), date(2024, 2, 29)};
  for (const Date_t& d : dates)
    for (u8 order = 0; order < 2; ++order)
      for (u8 layout : {D_TYPE_YMD_SLASH, D_TYPE_DMY_SLASH}) {
        const std::string text = date_text(d, order, layout);
        Date_t back{};
        lk_GetStringDate(&back, text.c_str(), order);
        EXPECT_EQ(back.year, d.year) << text;
        EXPECT_EQ(back.month, d.month) << text;
        EXPECT_EQ(back.day, d.day) << text;
      }
  // A missing piece leaves its field as it was.
  Date_t partial = date(2001, 1, 1);
  lk_GetStringDate(&partial, "17/6", 0);
  EXPECT_EQ(partial.day, 17);
  EXPECT_EQ(partial.month, 6);
  EXPECT_EQ(partial.year, 2001);

  const Time_t t = time24(13, 7, 9);
  std::string text = time_text(t, 0, 0);
  Time_t back = time24(0, 0, 42);
  lk_GetStringTime(text.data(), &back, 0, 0);
  EXPECT_EQ(back.hrs, 13);
  EXPECT_EQ(back.mins, 7);
  EXPECT_EQ(back.seconds, 42);
  char twelve[] = "1:07";
  lk_GetStringTime(twelve, &back, 1, 1);
  EXPECT_EQ(back.hrs, 1);
  EXPECT_EQ(back.hrs_12_24, 1);
  EXPECT_EQ(back.hrs_AM_PM, 1);
  char no_minutes[] = "9";
  lk_GetStringTime(no_minutes, &back, 0, 0);
  EXPECT_EQ(back.hrs, 9);
  EXPECT_EQ(back.mins, 7);  // no minutes piece: the minutes stay
}

TEST_F(DateTexts, OtherDateSystemsAndLanguages) {
  const Date_t d = date(2000, 1, 1);
  EXPECT_EQ(date_text(d, 1, D_TYPE_YMD_SLASH, 0, 1), "1420/09/24");
  EXPECT_EQ(date_text(d, 1, D_TYPE_YMD_SLASH, 0, 2), "1378/10/11");
  Date_t arabic = d;
  arabic.year = 1420;
  arabic.month = 9;
  arabic.day = 24;
  EXPECT_EQ(date_text(arabic, 1, D_TYPE_YMD_SLASH, 1, 0), "2000/01/01");
  EXPECT_EQ(date_text(arabic, 1, D_TYPE_YMD_SLASH, 1, 2), "1378/10/11");
  Date_t farsi = d;
  farsi.year = 1378;
  farsi.month = 10;
  farsi.day = 11;
  EXPECT_EQ(date_text(farsi, 1, D_TYPE_YMD_SLASH, 2, 1), "1420/09/24");
  // A date from outside the Arabic table takes the table's first whole year.
  EXPECT_EQ(date_text(date(1899, 12, 31), 1, D_TYPE_YMD_SLASH, 0, 1), "1320/01/01");

  gv_DateSystem = DATE_SYSTEM_FARSI;
  EXPECT_EQ(date_text(farsi, 0, D_TYPE_M_IDLE), "Day");
  EXPECT_EQ(date_text(farsi, 0, D_TYPE_MDY), "11/10/1378");

  const Time_t t = time24(13, 7, 9);
  const Time_t morning = time24(9, 5, 0);
  gv_TextLanguage = LK_LANG_ARABIC;
  EXPECT_EQ(time_text(t, 1, 0), "1:07\xD9\x85");       // PM mark U+0645
  EXPECT_EQ(time_text(morning, 1, 4), "09:05\xD8\xB5");  // AM mark U+0635
  EXPECT_EQ(time_text(t, 1, 12), "1:07PM");
  gv_TextLanguage = LK_LANG_FARSI;
  EXPECT_EQ(time_text(t, 1, 10), "1\xD8\xA8");          // PM mark U+0628
  EXPECT_EQ(time_text(morning, 1, 5), "9:0500\xD9\x82");  // AM mark U+0642
  gv_DateSystem = DATE_SYSTEM_GREGORIAN;
  EXPECT_EQ(date_text(date(2008, 3, 5), 0, D_TYPE_MD_IDLE), "Mar/05");
  gv_TextLanguage = LK_LANG_ARABIC;
  EXPECT_EQ(date_text(date(2008, 3, 5), 0, D_TYPE_MD_IDLE), "05/03");
  EXPECT_EQ(date_text(date(2008, 3, 5), 0, D_TYPE_WD_IDLE), "05 Wed");
}

// The idle calendar's month (its length, the column of its first day, today) against
// python3-convertdate for random dates in each date system. Arabic months are compared in
// the handset's tabulated years, except where the checked-in departures list says the
// handset's Umm al-Qura table and convertdate's arithmetic calendar disagree.
TEST_F(DateTexts, IdleCalendarMonthsAgreeWithConvertdate) {
  std::set<std::pair<int, int>> departing;
  std::ifstream list(SETTINGS_TEST_DIR "/calendar_departures.txt");
  for (std::string line; std::getline(list, line);) {
    std::istringstream f(line);
    std::string calendar, peer;
    int y = 0, m = 0;
    if (f >> calendar >> peer >> y >> m && calendar == "arabic" && peer == "convertdate-islamic") departing.insert({y, m});
  }
  ASSERT_FALSE(departing.empty());
  const std::string out =
      test_run_command("/usr/bin/python3 " HANDSET_DRAW_TEST_DIR "/idle_calendar_reference.py 11 80");
  const u8 columns[7] = {MON, TUE, WED, THU, FRI, SAT, SUN};
  std::istringstream in(out);
  int system = 0, gy = 0, gm = 0, gd = 0, y = 0, m = 0, d = 0, days = 0, weekday = 0;
  int compared[3] = {};
  while (in >> system >> gy >> gm >> gd >> y >> m >> d >> days >> weekday) {
    if (system == DATE_SYSTEM_ARABIC && (y < 1410 || y > 1450 || departing.count({y, m}) != 0)) continue;
    SCOPED_TRACE(std::to_string(system) + " " + std::to_string(gy) + "-" + std::to_string(gm) + "-" + std::to_string(gd));
    gv_DateSystem = u8(system);
    t_IdleCalendar cal{};
    cal.s_CurDate = date(u16(gy), u8(gm), u8(gd));
    const t_IdleMonth month = lk_IdleCalendarMonth(&cal);
    EXPECT_EQ(month.v_Year, y);
    EXPECT_EQ(month.v_Month, m);
    EXPECT_EQ(month.v_Today, d);
    EXPECT_EQ(month.v_Days, days);
    EXPECT_EQ(month.v_FirstColumn, columns[weekday]);
    EXPECT_EQ(month.v_Rows, (month.v_FirstColumn + days + 6) / 7);
    ++compared[system];
  }
  gv_DateSystem = DATE_SYSTEM_GREGORIAN;
  for (int k = 0; k < 3; ++k) EXPECT_GE(compared[k], 10) << "date system " << k;
}

// The week column and the week numbers of the grid.
TEST_F(DateTexts, IdleCalendarWeekColumn) {
  EXPECT_EQ(lk_IdleCalendarWeekColumnHeight(4, false), 108);
  EXPECT_EQ(lk_IdleCalendarWeekColumnHeight(5, false), 124);
  EXPECT_EQ(lk_IdleCalendarWeekColumnHeight(6, false), 142);
  EXPECT_EQ(lk_IdleCalendarWeekColumnHeight(6, true), 130);
  const u16 december[5] = {49, 50, 51, 52, 1};
  for (u8 r = 0; r < 5; ++r) EXPECT_EQ(lk_IdleCalendarWeekOfRow(49, 1, 5, r), december[r]) << int(r);
  EXPECT_EQ(lk_IdleCalendarWeekOfRow(10, 14, 5, 3), 13);
  // A February of 28 days starting in the first column spans four rows.
  gv_DateSystem = DATE_SYSTEM_GREGORIAN;
  for (u16 year = 2009; year < 2040; ++year) {
    if (tmdt2_GetWhatDay(year, 2, 1) != 0 || tmdt2_GetDaysOneMonth(year, 2) != 28) continue;
    t_IdleCalendar cal{};
    cal.s_CurDate = date(year, 2, 10);
    EXPECT_EQ(lk_IdleCalendarMonth(&cal).v_Rows, 4) << year;
    break;
  }
  EXPECT_FALSE(lk_IsIdleCalendarOn());
}

TEST_F(DateTexts, BadInputWritesNothing) {
  const Date_t d = date(2008, 3, 5);
  for (u8 layout : {u8(20), u8(21), u8(255)}) EXPECT_EQ(date_text(d, 0, layout), "#") << int(layout);
  for (u8 order : {u8(3), u8(200)}) EXPECT_EQ(date_text(d, order, 0), "#") << int(order);
  lk_GetDateString(nullptr, &d, 0, 0);
  lk_GetTimeString(nullptr, nullptr, 0, 0);
  lk_GetDateStringByDateSystem(nullptr, nullptr, 1, 0, 0, 1);
  Date_t untouched = d;
  lk_GetStringDate(&untouched, nullptr, 0);
  EXPECT_EQ(untouched.day, 5);
}

TEST_F(DateTexts, TheClockIsReadIntoTheRecords) {
  s_clk_DateTimeCurrent = t_hclk_Date_Time{9, 7, 13, 3, 5, 3, 2008};
  Date_t today{};
  lk_RtcGetDate(&today);
  EXPECT_EQ(today.year, 2008);
  EXPECT_EQ(today.month, 3);
  EXPECT_EQ(today.day, 5);
  EXPECT_EQ(today.weekday, WED);
  Time_t now{};
  now.hrs_12_24 = 1;
  lk_RtcGetTime(&now);
  EXPECT_EQ(now.hrs, 13);
  EXPECT_EQ(now.mins, 7);
  EXPECT_EQ(now.seconds, 9);
  EXPECT_EQ(now.hrs_12_24, 0);
  char buf[32];
  lk_GetDateString(buf, nullptr, 0, D_TYPE_YMD_SLASH);
  EXPECT_STREQ(buf, "05/03/2008");
  lk_GetTimeString(buf, nullptr, 0, 5);
  EXPECT_STREQ(buf, "13:07:09");
  EXPECT_EQ(RtcGetDateNTime32Bit(), 13u | 7u << 5 | 28u << 16 | 3u << 22 | 5u << 27);
  s_clk_DateTimeCurrent.v_Year = 8;  // a two-digit year
  lk_RtcGetDate(&today);
  EXPECT_EQ(today.year, 2008);
  EXPECT_EQ(RtcGetDateNTime32Bit(), 13u | 7u << 5 | 28u << 16 | 3u << 22 | 5u << 27);
  s_clk_DateTimeCurrent.v_Hour = 24;  // implausible
  EXPECT_EQ(RtcGetDateNTime32Bit(), 0u);
}

TEST_F(DateTexts, NumbersDatationsAndComparisons) {
  char buf[40];
  const struct {
    int v;
    const char* want;
  } ints[] = {{-42, "42"}, {0, "0"}, {7, "7"}, {2147483647, "2147483647"}, {-2147483647 - 1, "2147483648"}};
  for (const auto& c : ints) EXPECT_STREQ(itoa(c.v, buf), c.want) << c.v;
  EXPECT_STREQ(dtoa(255.9, buf, 16), "??");  // digits 15 come out as the character after '9' + 5
  EXPECT_STREQ(dtoa(-10, buf, 2), "1010");
  EXPECT_STREQ(dtoa(0, buf, 10), "0");
  EXPECT_STREQ(dtoa(5, buf, 1), "");  // no places to count in base 1

  const u32 word = (2008u << 20) | (3u << 16) | (9u << 11) | (10u << 6) | 15u;
  const char bytes[4] = {char(word & 0xFF), char(word >> 8 & 0xFF), char(word >> 16 & 0xFF), char(word >> 24)};
  Date_t d;
  Time_t t;
  std::memset(&d, 0xEE, sizeof d);
  std::memset(&t, 0xEE, sizeof t);
  lk_ChangeDatationToDateTime(bytes, &d, &t);
  EXPECT_EQ(d.year, 2008);
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.day, 9);
  EXPECT_EQ(d.weekday, 0);
  EXPECT_EQ(t.hrs, 10);
  EXPECT_EQ(t.mins, 15);
  EXPECT_EQ(t.seconds, 0);

  EXPECT_EQ(PhoneBookStrcmp("abc", "abc"), 0);
  EXPECT_EQ(PhoneBookStrcmp("ab", "abc"), -1);
  EXPECT_EQ(PhoneBookStrcmp("abc", "ab"), 1);
  EXPECT_EQ(PhoneBookStrcmp("a\xE9", "az"), 1);  // unsigned bytes
  EXPECT_FALSE(lk_IsSlowSliding());
  EXPECT_TRUE(CheckPopupTone());
}

}  // namespace

namespace {

// The direction request: the look process (a double here) receives from itself the
// opposite of the running direction; the toggle switch is kept in the record.
TEST(UIDirection, TheRequestAsksTheLookForTheOtherDirection) {
  KitOptions o;
  o.frames = false;
  o.tasks = {{15, 100, nullptr, {}, {kCaller, LK_PROCESS}}};
  kit_Boot(o);
  kit_Run(5 * VTIME_NS_PER_MS);
  ASSERT_TRUE(kit_Call(kCaller, [] { lk_SendChangeUIDirectionInd(nullptr); }));
  kit_Run(5 * VTIME_NS_PER_MS);
  std::vector<KitMessage> got = kit_Received(LK_PROCESS, APPI_MMI_CHANGE_UI_DIRECTION);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].from & 0xFF, LK_PROCESS);
  EXPECT_EQ(got[0].byte(sizeof(t_MsgHeader)), LK_UI_LANDSCAPE);

  EXPECT_FALSE(lk_GetUIDirectionToggleOn(nullptr));
  EXPECT_FALSE(lk_GetUIDirectionToggleOn(&gs_UIDirection));
  lk_SetUIDirectionToggleOn(&gs_UIDirection, true);
  EXPECT_TRUE(lk_GetUIDirectionToggleOn(&gs_UIDirection));
  lk_SetUIDirectionToggleOn(nullptr, true);  // nothing to set
}

}  // namespace
