// The date systems: the conversions' own cases, out-of-range dates from outside, and every
// month of the tables' ranges against two independent libraries (ICU through python3-icu,
// and python3-convertdate; calendar_reference.py). Where the handset's Arabic table or its
// Persian rules depart from a peer, the departure is listed with its reason in
// calendar_departures.txt and the test checks that the departures are exactly those.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "apps_settings/datesystem.h"
#include "platform/machine.h"
#include "test_support/command.h"

namespace {

struct Ymd {
  int y, m, d;
  bool operator==(const Ymd&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Ymd& v) { return o << v.y << "/" << v.m << "/" << v.d; }

Ymd to_arabic(int y, int m, int d) {
  return {GetArabicYear(u16(y), u8(m), u8(d)), GetArabicMonth(u16(y), u8(m), u8(d)), GetArabicDay(u16(y), u8(m), u8(d))};
}
Ymd from_arabic(int y, int m, int d) {
  u16 gy;
  u8 gm, gd;
  SetGregorianDateFromArabicDate(&gy, &gm, &gd, u16(y), u8(m), u8(d));
  return {gy, gm, gd};
}
Ymd to_farsi(int y, int m, int d) {
  u16 fy;
  u8 fm, fd;
  GregorianToJalali(&fy, &fm, &fd, u16(y), u8(m), u8(d));
  return {fy, fm, fd};
}
Ymd from_farsi(int y, int m, int d) {
  u16 gy;
  u8 gm, gd;
  JalaliToGregorian(&gy, &gm, &gd, u16(y), u8(m), u8(d));
  return {gy, gm, gd};
}

// Days since 1970-01-01 of a Gregorian date, for offsets between two dates.
int days(const Ymd& g) {
  int y = g.y - (g.m <= 2 ? 1 : 0);
  const int era = y / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (g.m + (g.m > 2 ? -3 : 9)) + 2) / 5 + g.d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

std::vector<std::string> g_traces;

class DateSystems : public ::testing::Test {
 protected:
  void SetUp() override {
    datesys_InitData();
    g_traces.clear();
    machine_set_trace_sink([](const char*, const char* text) { g_traces.emplace_back(text); });
  }
  void TearDown() override { machine_set_trace_sink(nullptr); }
};

TEST_F(DateSystems, ArabicCasesOfTheTables) {
  const struct {
    Ymd gregorian, arabic;
  } cases[] = {
      {{2000, 1, 1}, {1420, 9, 24}},  {{1989, 8, 3}, {1410, 1, 1}},  {{1998, 4, 27}, {1419, 1, 1}},
      {{1899, 11, 23}, {1319, 1, 1}}, {{2100, 4, 2}, {1522, 12, 1}},
  };
  for (const auto& c : cases) {
    if (c.gregorian.y >= 1900 && c.gregorian.y <= 2098) {
      EXPECT_EQ(to_arabic(c.gregorian.y, c.gregorian.m, c.gregorian.d), c.arabic) << c.gregorian;
    }
    EXPECT_EQ(from_arabic(c.arabic.y, c.arabic.m, c.arabic.d), c.gregorian) << c.arabic;
  }
  EXPECT_EQ(GetArabicDaysOfMonth(1409, 12), 30);
  EXPECT_EQ(GetArabicDaysOfMonth(1421, 1), 29);
  EXPECT_EQ(GetArabicDaysOfMonth(1430, 0), 0);
  EXPECT_EQ(GetArabicDaysOfMonth(1318, 5), 0);
  EXPECT_EQ(GetArabicDaysOfMonth(1600, 5), 30);
}

// Dates from outside (network time, message stamps) beyond the tables give the fallback
// dates with a trace, never a stop; so do days no month has.
TEST_F(DateSystems, OutOfRangeArabicDatesFallBackWithATrace) {
  const Ymd gregorian_out[] = {{1899, 12, 31}, {2099, 1, 1}, {2000, 13, 1}, {2000, 0, 1}, {2000, 1, 0}, {2000, 1, 32}};
  for (const Ymd& g : gregorian_out) {
    g_traces.clear();
    EXPECT_EQ(to_arabic(g.y, g.m, g.d), (Ymd{1319, 6, 27})) << g;
    ASSERT_EQ(g_traces.size(), 3u) << g;
    EXPECT_NE(g_traces[0].find("::GetAYear("), std::string::npos) << g_traces[0];
    EXPECT_NE(g_traces[0].find("Fail_to_cal->"), std::string::npos) << g_traces[0];
  }
  const Ymd arabic_out[] = {{1318, 1, 1}, {1523, 1, 1}, {1420, 13, 1}, {1420, 1, 0}, {1420, 1, 31}};
  for (const Ymd& a : arabic_out) {
    g_traces.clear();
    EXPECT_EQ(from_arabic(a.y, a.m, a.d), (Ymd{1989, 6, 27})) << a;
    ASSERT_EQ(g_traces.size(), 1u) << a;
    EXPECT_NE(g_traces[0].find("Fail_to_cal->"), std::string::npos) << g_traces[0];
  }
  // A whole date before 1320 becomes 1320/1/1.
  u16 y;
  u8 m, d;
  SetArabicDate(&y, &m, &d, datesys_Pack(1899, 12, 31));
  EXPECT_EQ((Ymd{y, m, d}), (Ymd{1320, 1, 1}));
  SetArabicDate(&y, &m, &d, datesys_Pack(2008, 3, 5));
  EXPECT_EQ((Ymd{y, m, d}), to_arabic(2008, 3, 5));
}

TEST_F(DateSystems, FarsiCasesOfTheRules) {
  EXPECT_EQ(to_farsi(2000, 1, 1), (Ymd{1378, 10, 11}));
  EXPECT_EQ(to_farsi(2024, 3, 20), (Ymd{1403, 1, 1}));
  EXPECT_EQ(to_farsi(2025, 3, 21), (Ymd{1404, 1, 1}));
  EXPECT_EQ(to_farsi(1600, 3, 21), (Ymd{1279, 1, 1}));
  EXPECT_EQ(to_farsi(1899, 3, 1), (Ymd{1279, 1, 1}));
  EXPECT_EQ(to_farsi(1500, 3, 1), (Ymd{1279, 1, 1}));
  EXPECT_EQ(to_farsi(2000, 13, 1), (Ymd{1279, 1, 1}));  // no such month: clamped, not walked off
  EXPECT_EQ(from_farsi(1378, 10, 11), (Ymd{2000, 1, 1}));
  EXPECT_EQ(from_farsi(1403, 1, 1), (Ymd{2024, 3, 20}));
  for (int y = 1395; y <= 1411; ++y) {
    const bool leap = y == 1395 || y == 1399 || y == 1404 || y == 1408;
    EXPECT_EQ(GetFarsiDaysOfMonth(u16(y), 12), leap ? 30 : 29) << y;
  }
  EXPECT_EQ(GetFarsiDaysOfMonth(1403, 12), 29);
  EXPECT_EQ(GetFarsiDaysOfMonth(1403, 0), 0);
  EXPECT_EQ(GetFarsiDaysOfMonth(1403, 13), 0);
  EXPECT_EQ(GetFarsiDaysOfMonth(1403, 1), 31);
  EXPECT_EQ(GetFarsiDaysOfMonth(1403, 7), 30);
  u16 y;
  u8 m, d;
  SetFarsiDate(&y, &m, &d, datesys_Pack(2000, 1, 1));
  EXPECT_EQ((Ymd{y, m, d}), (Ymd{1378, 10, 11}));
}

TEST_F(DateSystems, TheSelectionAnswersOnlyItsThreeSystems) {
  const struct {
    u8 stored, answer;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {255, 0}};
  for (const auto& c : cases) {
    gv_DateSystem = c.stored;
    EXPECT_EQ(GetCurrentDateSystem(), c.answer) << int(c.stored);
  }
}

// Every day of 1900..2098 converts to the Arabic calendar and back to itself, and to the
// Farsi calendar and back from 21 March 1900 (Farsi 1279/1/1) on.
TEST_F(DateSystems, EveryDayComesBack) {
  machine_set_trace_sink(nullptr);  // 72,000 conversions: no formatting of their traces
  for (int y = 1900; y <= 2098; ++y)
    for (int m = 1; m <= 12; ++m) {
      const int n = m == 2 ? ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0 ? 29 : 28)
                           : (m == 4 || m == 6 || m == 9 || m == 11 ? 30 : 31);
      for (int d = 1; d <= n; ++d) {
        const Ymd a = to_arabic(y, m, d);
        ASSERT_GE(a.d, 1) << Ymd{y, m, d};
        ASSERT_LE(a.d, GetArabicDaysOfMonth(u16(a.y), u8(a.m))) << Ymd{y, m, d} << " -> " << a;
        ASSERT_EQ(from_arabic(a.y, a.m, a.d), (Ymd{y, m, d})) << a;
        const Ymd f = to_farsi(y, m, d);
        if (y == 1900 && (m < 3 || (m == 3 && d < 21))) {  // Farsi 1278: clamped to 1279/1/1
          ASSERT_EQ(f, (Ymd{1279, 1, 1})) << Ymd{y, m, d};
          continue;
        }
        ASSERT_EQ(from_farsi(f.y, f.m, f.d), (Ymd{y, m, d})) << f;
      }
    }
}

struct PeerMonth {
  std::string peer;
  int y, m, length;
  Ymd start;
};

std::vector<PeerMonth> reference(const char* which, int first, int last) {
  const std::string out = test_run_command(std::string("/usr/bin/python3 " SETTINGS_TEST_DIR "/calendar_reference.py ") +
                                           which + " " + std::to_string(first) + " " + std::to_string(last));
  std::vector<PeerMonth> rows;
  std::istringstream in(out);
  PeerMonth r;
  while (in >> r.peer >> r.y >> r.m >> r.length >> r.start.y >> r.start.m >> r.start.d) rows.push_back(r);
  return rows;
}

// The listed departures of one calendar: "PEER YEAR MONTH START_OFFSET OUR_LENGTH
// PEER_LENGTH" (the offset in days, ours minus the peer's), each line ending in its reason.
std::set<std::string> listed_departures(const std::string& calendar) {
  std::set<std::string> out;
  std::ifstream f(SETTINGS_TEST_DIR "/calendar_departures.txt");
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string cal, peer, reason;
    int y, m, off, ours, theirs;
    if (!(in >> cal >> peer >> y >> m >> off >> ours >> theirs)) continue;
    std::getline(in, reason);
    EXPECT_NE(reason.find_first_not_of(' '), std::string::npos) << "no reason given: " << line;
    if (cal != calendar) continue;
    char key[96];
    std::snprintf(key, sizeof key, "%s %d %d %+d %d %d", peer.c_str(), y, m, off, ours, theirs);
    out.insert(key);
  }
  return out;
}

std::string departure(const PeerMonth& r, const Ymd& start, int length) {
  char key[96];
  std::snprintf(key, sizeof key, "%s %d %d %+d %d %d", r.peer.c_str(), r.y, r.m, days(start) - days(r.start), length,
                r.length);
  return key;
}

// Arabic months 1319/1 .. 1522/12. Inside the tabulated years 1410..1450 each departure
// is listed; outside them the handset counts every month 30 days (the lunar months
// alternate 29 and 30), so there its months drift from the observed calendar by design:
// the test checks the 30-day count itself instead of listing some 3,900 months.
TEST_F(DateSystems, ArabicMonthsAgainstIcuAndConvertdate) {
  machine_set_trace_sink(nullptr);
  const std::vector<PeerMonth> rows = reference("arabic", ARABIC_FIRST_YEAR, ARABIC_LAST_YEAR);
  ASSERT_EQ(rows.size(), 2u * 12 * (ARABIC_LAST_YEAR - ARABIC_FIRST_YEAR + 1)) << "python3-icu, python3-convertdate";
  std::set<std::string> found;
  for (const PeerMonth& r : rows) {
    const Ymd start = from_arabic(r.y, r.m, 1);
    const int length = GetArabicDaysOfMonth(u16(r.y), u8(r.m));
    if (r.y < 1410 || r.y > 1450) {
      EXPECT_EQ(length, 30) << r.y << "/" << r.m;
      continue;
    }
    if (start.y >= 1900 && start.y <= 2098) {
      EXPECT_EQ(to_arabic(start.y, start.m, start.d), (Ymd{r.y, r.m, 1}));
    }
    if (!(start == r.start) || length != r.length) found.insert(departure(r, start, length));
  }
  const std::set<std::string> listed = listed_departures("arabic");
  for (const std::string& k : found) EXPECT_TRUE(listed.count(k)) << "unlisted departure: " << k;
  for (const std::string& k : listed) EXPECT_TRUE(found.count(k)) << "listed but not found: " << k;
}

// Farsi months 1279/1 .. 1476/12: the conversions' 33-year arithmetic and the 2820-year
// rule of the last month's length.
TEST_F(DateSystems, FarsiMonthsAgainstIcuAndConvertdate) {
  const std::vector<PeerMonth> rows = reference("persian", 1279, 1476);
  ASSERT_EQ(rows.size(), 2u * 12 * (1476 - 1279 + 1)) << "python3-icu, python3-convertdate";
  std::set<std::string> found;
  for (const PeerMonth& r : rows) {
    const Ymd start = from_farsi(r.y, r.m, 1);
    const int length = GetFarsiDaysOfMonth(u16(r.y), u8(r.m));
    EXPECT_EQ(to_farsi(start.y, start.m, start.d), (Ymd{r.y, r.m, 1}));
    if (!(start == r.start) || length != r.length) found.insert(departure(r, start, length));
  }
  const std::set<std::string> listed = listed_departures("persian");
  for (const std::string& k : found) EXPECT_TRUE(listed.count(k)) << "unlisted departure: " << k;
  for (const std::string& k : listed) EXPECT_TRUE(found.count(k)) << "listed but not found: " << k;
}

}  // namespace
