// The clock handler and its alarm list on the board's clock chip, through HECI and the
// I2C handler in their tasks (the power kit), with CLK in its own task and doubles of the
// environment process (9) and the user interface (54); and the counter conversion against
// Python's UTC conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "apps_settings/settings.h"
#include "clock/hclk.h"
#include "clock/rtc.h"
#include "dates_table.h"
#include "devices/pmu.h"
#include "power_testkit.h"
#include "storage/param.h"

namespace {

constexpr u64 kS = VTIME_NS_PER_S;
constexpr t_ProcessName kEnv = 9;
constexpr t_ProcessName kMmi = 54;
constexpr t_counter k2009 = 1230768000;  // 2009-01-01 00:00:00

t_gda_DateBitField D(u16 y, u8 m, u8 d, u8 h = 0, u8 mi = 0, u8 s = 0) {
  t_gda_DateBitField r{};
  r.v_YearBitField = y;
  r.v_MonthBitField = m;
  r.v_DayBitField = d;
  r.v_HourBitField = h;
  r.v_MinutesBitField = mi;
  r.v_SecondsBitField = s;
  return r;
}

t_counter counter_of(const t_gda_DateBitField& b) {
  t_hclk_Date_Time d{};
  hcl_53BitFieldToDateTime(&b, &d);
  t_counter c = 0;
  hclk2_0ConvertTimeToCounter(&d, &c);
  return c;
}

std::string text(const t_gda_DateBitField& d) {
  char b[40];
  std::snprintf(b, sizeof b, "%04u-%02u-%02u %02u:%02u:%02u", d.v_YearBitField, d.v_MonthBitField, d.v_DayBitField,
                d.v_HourBitField, d.v_MinutesBitField, d.v_SecondsBitField);
  return b;
}

template <class T>
T body(const KitMessage& m) {
  T t{};
  std::memcpy(&t, m.bytes.data(), std::min(sizeof t, m.bytes.size()));
  return t;
}

// The alarm list's parameter blocks emptied (they outlive a boot, as the parameter store
// keeps them).
void clear_alarm_blocks() {
  const u8 zero[64] = {};
  for (u16 b = RTC_ALARM_BLOCK; b <= RTC_ALARM_BLOCK + 20; ++b) pmg03_02WriteBlocknameInRam(b, zero);
  for (u16 b = RTC_RECORDING_BLOCK; b < RTC_RECORDING_BLOCK + 3; ++b) pmg03_02WriteBlocknameInRam(b, zero);
}

// Boots the kit with CLK, the clock chip at `counter`, and starts the clock (start type 1).
void boot_clock(t_counter counter, u8 start_type = 1) {
  clear_alarm_blocks();
  pk_Boot(PkOptions{}, {PkProcess{CLK_PROCESS, 11, 159, s_clk_INIT_CLK, &s_NAMES_CLK}});
  clock_chip_model_set_counter(counter);
  kit_Send(kEnv, CLK_PROCESS, CLK_INIT_REQ, sizeof(t_clk_InitReq),
          [start_type](u8* m) { reinterpret_cast<t_clk_InitReq*>(m)->v_clk_InitType = start_type; });
  kit_Run(3 * kS);
}

void ask_time() {
  kit_ClearLog();
  kit_Send(kEnv, CLK_PROCESS, MOBI_CLK_TIME_DATE_REQ, sizeof(t_MsgHeader));
  kit_RunUntil([] { return !kit_Received(kEnv, MOBI_CLK_TIME_DATE_CNF).empty(); });
}

void ask_set(const t_gda_DateBitField& d, u8 sign, u8 value) {
  kit_ClearLog();
  kit_Send(kEnv, CLK_PROCESS, MOBI_CLK_TIME_DATE_SETUP_REQ, sizeof(t_clk_SetupReq), [=](u8* m) {
    auto* r = reinterpret_cast<t_clk_SetupReq*>(m);
    r->s_DateTime = d;
    r->s_TimeZone.v_Sign = sign;
    r->s_TimeZone.v_Value = value;
  });
  kit_RunUntil([] {
    return !kit_Received(kEnv, MOBI_CLK_TIME_DATE_SETUP_CNF).empty() ||
           !kit_Received(kEnv, MOBI_CLK_TIME_DATE_SETUP_ERR).empty();
  }, 5 * kS);
}

// ---- counter and date -------------------------------------------------------------------------------
TEST(ClockConversion, CounterToDateAgreesWithPythonUpTo2099) {
  const std::vector<DatesRow> table = dates_table(1960);
  ASSERT_FALSE(table.empty()) << "python3 with dateutil must run test/dates_table.py";
  u32 rows = 0, failed = 0;
  u32 step = 1;
  for (const DatesRow& r : table) {
    if (r.op != "counter") continue;
    ++rows;
    const t_counter c = static_cast<t_counter>(std::stoul(r.words[0]));
    // Every other row first converts a counter 1..3600 s earlier, so that the row goes
    // through the incremental path.
    t_hclk_Date_Time d{};
    if (rows % 2 == 0 && c > 3600 && c < HCLK_COUNTER_LIMIT) {
      step = step * 7 % 3600 + 1;
      hclk2_1ConvertCounterToTime(c - step, &d);
    }
    const u32 rc = hclk2_1ConvertCounterToTime(c, &d);
    char got[80];
    std::snprintf(got, sizeof got, "%u %u %u %u %u %u %u", d.v_Year, d.v_Month, d.v_Date, d.v_Hour, d.v_Minute,
                  d.v_Second, d.v_Weekday);
    std::string want;
    for (size_t i = 1; i < r.words.size(); ++i) want += (i > 1 ? " " : "") + r.words[i];
    const bool limit = c >= HCLK_COUNTER_LIMIT;
    if ((got != want || rc != (limit ? HCLK_LIMIT_REACHED : 0u)) && ++failed <= 10) {
      ADD_FAILURE() << r.line << "\n  got " << got << " rc " << rc;
    }
    if (!limit) {
      t_counter back = 0;
      hclk2_0ConvertTimeToCounter(&d, &back);
      EXPECT_EQ(back, c) << r.line;
    }
  }
  EXPECT_GT(rows, 100u);
  EXPECT_EQ(failed, 0u);
}

TEST(ClockConversion, IncrementalStepsCrossMonthEnds) {
  t_hclk_Date_Time d{};
  const t_counter jan31 = counter_of(D(2009, 1, 31, 23, 59, 45));
  hclk2_1ConvertCounterToTime(jan31, &d);
  hclk2_1ConvertCounterToTime(jan31 + 30, &d);
  EXPECT_EQ(d.v_Month, 2);
  EXPECT_EQ(d.v_Date, 1);
  EXPECT_EQ(d.v_Hour, 0);
  EXPECT_EQ(d.v_Minute, 0);
  EXPECT_EQ(d.v_Second, 15);
  hclk2_1ConvertCounterToTime(counter_of(D(2096, 1, 1)) + 59 * 86400, &d);  // day 60 of 2096
  EXPECT_EQ(d.v_Month, 2);
  EXPECT_EQ(d.v_Date, 29);
}

// ---- the clock ----------------------------------------------------------------------------------------
TEST(ClockHandler, AnImplausibleChipDateAtStartGives2009NotValidated) {
  boot_clock(0);  // 1970-01-01
  ask_time();
  const auto cnf = kit_Received(kEnv, MOBI_CLK_TIME_DATE_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  const auto m = body<t_clk_DateTimeInd>(cnf[0]);
  EXPECT_EQ(m.v_Validation, 0) << "the clock was reset, not set";
  EXPECT_EQ(text(m.s_DateTime).substr(0, 16), "2009-01-01 00:00");
  EXPECT_GE(clock_chip_model_counter(), k2009);
  EXPECT_LT(clock_chip_model_counter(), k2009 + 10);
}

TEST(ClockHandler, APlausibleChipDateIsKept) {
  const t_counter c = counter_of(D(2012, 5, 6, 7, 8, 9));
  boot_clock(c);
  ask_time();
  const auto m = body<t_clk_DateTimeInd>(kit_Received(kEnv, MOBI_CLK_TIME_DATE_CNF).at(0));
  EXPECT_EQ(text(m.s_DateTime).substr(0, 16), "2012-05-06 07:08");
  EXPECT_EQ(m.v_Validation, 1);
}

TEST(ClockHandler, SettingTheTimeWithAZone) {
  boot_clock(0);
  ask_set(D(2012, 5, 6, 7, 8, 9), 0, 8);  // +2:00
  const auto cnf = kit_Received(kEnv, MOBI_CLK_TIME_DATE_SETUP_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  const auto m = body<t_clk_SetupCnf>(cnf[0]);
  EXPECT_EQ(text(m.s_DateTime), "2012-05-06 07:08:09");
  EXPECT_EQ(m.s_TimeZone.v_Sign, 0);
  EXPECT_EQ(m.s_TimeZone.v_Value, 8);
  EXPECT_EQ(m.s_TimeZoneDelta.v_Value, 8);
  EXPECT_EQ(m.v_DateTimeModify, 1);
  // The chip counts from the new date; the zone is in its parameter block (bit 7 the sign).
  const t_counter c = counter_of(D(2012, 5, 6, 7, 8, 9));
  EXPECT_GE(clock_chip_model_counter(), c);
  EXPECT_LT(clock_chip_model_counter(), c + 5);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(3933)[0], 8);
  ask_time();
  EXPECT_EQ(body<t_clk_DateTimeInd>(kit_Received(kEnv, MOBI_CLK_TIME_DATE_CNF).at(0)).v_Validation, 1);
  // West of UTC: -5:30.
  ask_set(D(2012, 5, 6, 7, 8, 9), 1, 22);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(3933)[0], 0x80 | 22);
  const auto west = body<t_clk_SetupCnf>(kit_Received(kEnv, MOBI_CLK_TIME_DATE_SETUP_CNF).at(0));
  EXPECT_EQ(west.s_TimeZoneDelta.v_Sign, 1);
  EXPECT_EQ(west.s_TimeZoneDelta.v_Value, 30) << "+2:00 to -5:30";
}

TEST(ClockHandler, SetRequestsAtTheLimits) {
  struct Case {
    const char* what;
    t_gda_DateBitField date;
    u8 sign, zone;
    bool accepted;
    const char* clock_after;  // the date the answer carries
  };
  const Case cases[] = {
      {"2099-01-01 is refused", D(2099, 1, 1), 0, 0, false, "2009-01-01"},
      {"1970-12-31 is refused", D(1970, 12, 31, 12), 0, 0, false, "2009-01-01"},
      {"30 February is refused", D(2010, 2, 30), 0, 0, false, "2009-01-01"},
      {"a zone beyond +14:00 is refused", D(2010, 2, 3), 0, 57, false, "2009-01-01"},
      {"2098-12-31 23:59:59 is accepted", D(2098, 12, 31, 23, 59, 59), 0, 0, true, "2098-12-31 23:59:59"},
      {"seconds 60 are taken as 0", D(2010, 3, 4, 5, 6, 60), 0, 0, true, "2010-03-04 05:06:00"},
      {"seconds 75 are taken as 0", D(2010, 3, 4, 5, 6, 75), 0, 0, true, "2010-03-04 05:06:00"},
  };
  for (const Case& c : cases) {
    boot_clock(k2009 + 5);
    const t_counter before = clock_chip_model_counter();
    ask_set(c.date, c.sign, c.zone);
    if (c.accepted) {
      const auto cnf = kit_Received(kEnv, MOBI_CLK_TIME_DATE_SETUP_CNF);
      ASSERT_EQ(cnf.size(), 1u) << c.what;
      EXPECT_EQ(text(body<t_clk_SetupCnf>(cnf[0]).s_DateTime), c.clock_after) << c.what;
      t_gda_DateBitField set = c.date;
      if (set.v_SecondsBitField > 59) set.v_SecondsBitField = 0;
      EXPECT_LT(clock_chip_model_counter() - counter_of(set), 5u) << c.what << ": the chip counts from the new date";
    } else {
      const auto err = kit_Received(kEnv, MOBI_CLK_TIME_DATE_SETUP_ERR);
      ASSERT_EQ(err.size(), 1u) << c.what;
      EXPECT_EQ(text(body<t_clk_SetupErr>(err[0]).s_DateTime).substr(0, 10), c.clock_after) << c.what;
      EXPECT_LT(clock_chip_model_counter() - before, 10u) << c.what << ": the clock is unchanged";
      EXPECT_TRUE(kit_Received(kEnv, MOBI_CLK_TIME_DATE_SETUP_CNF).empty()) << c.what;
    }
  }
}

TEST(ClockHandler, AMinuteIndicationReachesTheUserInterfaceEveryMinute) {
  boot_clock(counter_of(D(2011, 12, 31, 23, 57, 30)));
  kit_ClearLog();
  kit_Run(4 * 60 * kS);
  const auto inds = kit_Received(kMmi, MOBI_CLK_EVENT_IND);
  ASSERT_GE(inds.size(), 4u);
  const char* expected[] = {"2011-12-31 23:58", "2011-12-31 23:59", "2012-01-01 00:00", "2012-01-01 00:01"};
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(text(body<t_clk_DateTimeInd>(inds[i]).s_DateTime).substr(0, 16), expected[i]) << i;
    EXPECT_EQ(body<t_clk_DateTimeInd>(inds[i]).v_Validation, 0);
  }
  // The RAM copy and the estimate without the chip follow.
  t_hclk_Date_Time now{};
  RtcGetTimeAndDate(&now);
  EXPECT_EQ(now.v_Year, 2012);
  const t_counter estimate = hcl_64Time();
  EXPECT_LE(estimate, clock_chip_model_counter());
  EXPECT_GE(estimate + 60, clock_chip_model_counter());
}

TEST(ClockHandler, ACurrentClockRequestAnswersAtOnce) {
  boot_clock(counter_of(D(2011, 6, 1, 12, 0, 30)));
  kit_ClearLog();
  kit_Send(kEnv, CLK_PROCESS, RTC_CURCLK_REQ, sizeof(t_MsgHeader));
  kit_Run(50 * VTIME_NS_PER_MS);
  const auto inds = kit_Received(kMmi, MOBI_CLK_EVENT_IND);
  ASSERT_EQ(inds.size(), 1u);
  EXPECT_EQ(text(body<t_clk_DateTimeInd>(inds[0]).s_DateTime).substr(0, 16), "2011-06-01 12:00");
}

// ---- alarms ----------------------------------------------------------------------------------------------
RTC_Alarm_t alarm(u8 mode, u16 index, t_gda_DateBitField at, u8 days = 0, u8 autopower = 1) {
  RTC_Alarm_t a{};
  a.mode = mode;
  a.descIndex = index;
  a.enable = 1;
  a.state = 1;
  a.DayOfAlarm = days;
  a.autopowerflag = autopower;
  a.date.year = at.v_YearBitField;
  a.date.month = at.v_MonthBitField;
  a.date.day = at.v_DayBitField;
  a.time.hrs = at.v_HourBitField;
  a.time.mins = at.v_MinutesBitField;
  return a;
}

// The clock's RAM copy at a date and time (the alarm checker's "now").
void set_now(const t_gda_DateBitField& d) {
  hcl_53BitFieldToDateTime(&d, &s_clk_DateTimeCurrent);
  Rtc_GetDate(&s_RTC_Date);
  Rtc_GetTimeInRegister(&s_RTC_Time);
}

void check_now() {
  kit_Call(kEnv, [] { RTC_AlarmChecker(1, &s_RTC_Date, &s_RTC_Time); }, 10 * kS);
}

TEST(AlarmList, CasesOfTheDesign) {
  constexpr u8 kMonWed = (1u << 1) | (1u << 3);
  struct Case {
    const char* what;
    t_gda_DateBitField now;
    RTC_Alarm_t alarm;
    u8 start_cause;
    u32 entry;            // where the list keeps it
    bool event;           // an alarm event reached the user interface
    bool kept;            // still in the list after the check
    const char* next;     // its date and time after the check
  };
  const Case cases[] = {
      {"weekly Monday/Wednesday 07:30 checked Monday 08:00", D(2009, 1, 5, 8, 0),
       alarm(1, 0, D(2009, 1, 5, 7, 30), kMonWed), 0, 1, true, true, "2009-01-07 07:30"},
      {"weekly Monday/Wednesday 09:00 checked Monday 08:00", D(2009, 1, 5, 8, 0),
       alarm(1, 0, D(2009, 1, 5, 9, 0), kMonWed), 0, 1, false, true, "2009-01-05 09:00"},
      {"daily 23:59 checked 31 December 23:59", D(2009, 12, 31, 23, 59), alarm(1, 3, D(2009, 12, 31, 23, 59), 0x80), 0,
       4, true, true, "2010-01-01 23:59"},
      {"one-shot due after a charger start, no auto power", D(2009, 3, 1, 10, 0), alarm(2, 5, D(2009, 3, 1, 9, 0), 0, 0),
       66, 6, false, true, "2009-03-01 09:00"},
      {"one-shot due, compared to the minute", D(2009, 3, 1, 10, 15, 59), alarm(2, 5, D(2009, 3, 1, 10, 15)), 0, 6,
       true, false, ""},
      {"one-shot one minute ahead", D(2009, 3, 1, 10, 14, 59), alarm(2, 5, D(2009, 3, 1, 10, 15)), 0, 6, false, true,
       "2009-03-01 10:15"},
      {"one-shot of index 19 lands in entry 20", D(2009, 3, 1, 10, 0), alarm(2, 19, D(2009, 3, 1, 9, 0)), 0, 20, true,
       false, ""},
      {"radio recording due", D(2009, 3, 1, 10, 0), alarm(5, 2, D(2009, 3, 1, 10, 0)), 0, 24, true, false, ""},
      {"radio recording skipped after a charger start", D(2009, 3, 1, 10, 0), alarm(5, 2, D(2009, 3, 1, 10, 0)), 66,
       24, false, true, "2009-03-01 10:00"},
  };
  for (const Case& c : cases) {
    boot_clock(k2009 + 5);
    gv_StartupCause = c.start_cause;
    kit_Call(kEnv, [&c] {
      set_now(c.now);
      v_RtcInitFlag = 1;
      RTC_AddAlarm(&c.alarm);
    });
    kit_ClearLog();
    check_now();
    kit_Run(50 * VTIME_NS_PER_MS);
    EXPECT_EQ(kit_Received(kMmi, MOBI_CLK_ALARM_EVENT_IND).size(), c.event ? 1u : 0u) << c.what;
    const RTC_Alarm_t& e = AlarmListArray[c.entry];
    EXPECT_EQ(e.mode != 0, c.kept) << c.what;
    if (c.kept) {
      char b[40];
      std::snprintf(b, sizeof b, "%04u-%02u-%02u %02u:%02u", e.date.year, e.date.month, e.date.day, e.time.hrs,
                    e.time.mins);
      EXPECT_EQ(std::string(b), c.next) << c.what;
    }
  }
}

TEST(AlarmList, NextDayAcrossMonthAndCenturyEnds) {
  struct Case {
    RTC_Date_t from;
    u16 year;
    u8 month, day;
  };
  const Case cases[] = {{{{}, 2100, 2, 28, 0, 0, 0}, 2100, 3, 1},
                        {{{}, 2000, 2, 28, 0, 0, 0}, 2000, 2, 29},
                        {{{}, 2009, 12, 31, 4, 0, 0}, 2010, 1, 1},
                        {{{}, 2009, 4, 30, 4, 0, 0}, 2009, 5, 1}};
  for (const Case& c : cases) {
    RTC_Date_t d = c.from;
    ChangeNextDay(&d);
    EXPECT_EQ(d.year, c.year);
    EXPECT_EQ(d.month, c.month);
    EXPECT_EQ(d.day, c.day);
    EXPECT_EQ(d.weekday, (c.from.weekday + 1) % 7);
  }
}

// A repeating alarm, followed from occurrence to occurrence over a year, against the same
// rule in dateutil.rrule (test/dates_table.py).
TEST(AlarmList, RepeatingAlarmsFollowTheRecurrenceRule) {
  const std::vector<DatesRow> table = dates_table(31, 12);
  u32 rules = 0;
  for (const DatesRow& r : table) {
    if (r.op != "rrule") continue;
    ++rules;
    // rrule MASK HOUR MINUTE START(y m d) N then N occurrences (y m d)
    const u8 mask = static_cast<u8>(r.n(0));
    const u8 hour = static_cast<u8>(r.n(1)), minute = static_cast<u8>(r.n(2));
    const t_gda_DateBitField start = D(static_cast<u16>(r.n(3)), static_cast<u8>(r.n(4)), static_cast<u8>(r.n(5)), hour, minute);
    const u32 n = static_cast<u32>(r.n(6));
    // The alarm as the application enters it: its next occurrence from the start.
    set_now(D(start.v_YearBitField, start.v_MonthBitField, start.v_DayBitField, 0, 0));
    RTC_Alarm_t a = alarm(1, 0, start, mask);
    RTC_Alarm_t next{};
    ChangeNextAlarm(&next, &a);
    std::string got, want;
    for (u32 i = 0; i < n; ++i) {
      char b[20];
      std::snprintf(b, sizeof b, "%u-%u-%u ", next.date.year, next.date.month, next.date.day);
      got += b;
      want += r.words.at(7 + 3 * i) + "-" + r.words.at(8 + 3 * i) + "-" + r.words.at(9 + 3 * i) + " ";
      // At the occurrence: due, and moved on.
      set_now(D(next.date.year, next.date.month, next.date.day, hour, minute));
      a = next;
      ChangeNextAlarm(&next, &a);
    }
    EXPECT_EQ(got, want) << r.line.substr(0, 40);
  }
  EXPECT_GE(rules, 10u);
}

TEST(AlarmList, TheEarliestAlarmThatMayPowerOnIsInTheChip) {
  boot_clock(k2009 + 5);
  kit_ClearLog();
  kit_Send(kEnv, CLK_PROCESS, RTC_INIT_REQ, sizeof(t_MsgHeader));
  kit_Run(2 * kS);
  EXPECT_EQ(clock_chip_model_alarm(), RTC_NO_ALARM) << "no alarm: none in the chip";
  kit_Call(kEnv, [] {
    RTC_Alarm_t later = alarm(2, 1, D(2009, 1, 3, 8, 0), 0, 1);
    RTC_Alarm_t earliest_no_power = alarm(2, 2, D(2009, 1, 2, 8, 0), 0, 0);
    RTC_Alarm_t weekly = alarm(1, 3, D(2009, 1, 2, 9, 0), 1u << 6, 1);  // Saturdays
    RTC_AddAlarm(&later);
    RTC_AddAlarm(&earliest_no_power);
    RTC_AddAlarm(&weekly);
    RTC_ClearAlarm();
    RTC_AlarmChecker(1, &s_RTC_Date, &s_RTC_Time);
  }, 10 * kS);
  EXPECT_EQ(clock_chip_model_alarm(), counter_of(D(2009, 1, 3, 8, 0)))
      << "the one-shot of 3 January: the earlier one may not power on, the weekly is on Saturday 09:00";
  EXPECT_NE(pmu_model_reg(5) & 0x10, 0x10) << "power-on at the alarm is the application's switch";
  // Deleting the alarm and setting the clock leaves the weekly alarm.
  kit_Call(kEnv, [] { RTC_DeleteAlarm(2, 1); }, 10 * kS);
  ask_set(D(2009, 1, 1, 12, 0), 0, 0);
  EXPECT_EQ(clock_chip_model_alarm(), counter_of(D(2009, 1, 3, 9, 0)));
  kit_Call(kEnv, [] { RTC_DeleteAlarm(1, 3); }, 10 * kS);
  ask_set(D(2009, 1, 1, 12, 5), 0, 0);
  EXPECT_EQ(clock_chip_model_alarm(), RTC_NO_ALARM);
}

TEST(AlarmList, TheChipAlarmWakesTheClock) {
  boot_clock(counter_of(D(2010, 7, 7, 7, 6, 50)));
  kit_Send(kEnv, CLK_PROCESS, RTC_INIT_REQ, sizeof(t_MsgHeader));
  kit_Run(kS);
  kit_Call(kEnv, [] {
    RTC_Alarm_t a = alarm(2, 0, D(2010, 7, 7, 7, 8));
    RTC_AddAlarm(&a);
    RTC_AlarmChecker(1, &s_RTC_Date, &s_RTC_Time);
  }, 10 * kS);
  EXPECT_EQ(clock_chip_model_alarm(), counter_of(D(2010, 7, 7, 7, 8)));
  kit_ClearLog();
  kit_Run(120 * kS);
  EXPECT_EQ(kit_Received(kMmi, MOBI_CLK_ALARM_EVENT_IND).size(), 1u) << "generated at the minute";
  EXPECT_EQ(AlarmListArray[1].mode, 0) << "a one-shot alarm is deleted once generated";
}

}  // namespace
