// Date arithmetic: every routine against Python's datetime and dateutil on a seeded random
// table (test/dates_table.py), the edge cases of the design as rows, and the errors that
// dates and texts from outside the handset get.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "clock/gda.h"
#include "dates_table.h"

namespace {

constexpr unsigned kSeed = 2009;

t_gda_DateBitField D(u16 y, u8 m, u8 d, u8 h = 0, u8 mi = 0) {
  t_gda_DateBitField r{};
  r.v_YearBitField = y;
  r.v_MonthBitField = m;
  r.v_DayBitField = d;
  r.v_HourBitField = h;
  r.v_MinutesBitField = mi;
  return r;
}

t_gda_TimeZone Z(u8 sign, u8 value) {
  t_gda_TimeZone z{};
  z.v_Sign = sign;
  z.v_Value = value;
  return z;
}

// The routine's answer for one row, as the words the script prints after the arguments.
std::string answer(const DatesRow& r, size_t* expected_from) {
  const std::string& op = r.op;
  if (op == "valid") {
    t_gda_DateBitField d = r.date(0);
    *expected_from = 5;
    return std::to_string(gda3_08DateBitFieldValidity(&d));
  }
  if (op == "cmp") {
    const t_gda_DateBitField a = r.date(0), b = r.date(5);
    *expected_from = 10;
    return std::to_string(gda3_01DateTimeComparison(&a, &b)) + " " + std::to_string(gda3_00DateComparison(a, b));
  }
  if (op == "mdays") {
    *expected_from = 2;
    return std::to_string(gda3_22NbDaysInMonth(D(static_cast<u16>(r.n(0)), static_cast<u8>(r.n(1)), 1)));
  }
  if (op == "between") {
    *expected_from = 10;
    return std::to_string(gda3_23NbDaysBetweenDates(r.date(0), r.date(5)));
  }
  if (op == "addp") {
    t_gda_DateBitField d = r.date(0);
    const t_gda_DateBitField p = r.date(5);
    gda3_14DateAddPeriod(p, &d);
    *expected_from = 10;
    return date_text(d);
  }
  if (op == "addd" || op == "subd" || op == "subh" || op == "submin") {
    t_gda_DateBitField d = r.date(0);
    const u8 n = static_cast<u8>(r.n(5));
    if (op == "addd") gda3_161DateAddDay(n, &d);
    if (op == "subd") gda3_16DateSubDay(n, &d);
    if (op == "subh") gda3_17DateSubHour(n, &d);
    if (op == "submin") gda3_18DateSubMinute(n, &d);
    *expected_from = 6;
    return date_text(d);
  }
  if (op == "utc2local" || op == "local2utc") {
    const t_gda_DateBitField d = r.date(0);
    const t_gda_TimeZone z = Z(static_cast<u8>(r.n(5)), static_cast<u8>(r.n(6)));
    *expected_from = 7;
    t_gda_DateBitField checked{};
    const u8 rc = op == "utc2local" ? gda3_43CheckedUTCToLocal(&d, z, &checked) : gda3_44CheckedLocalToUTC(&d, z, &checked);
    const t_gda_DateBitField plain =
        op == "utc2local" ? gda3_26UTCDateTimeToLocalDateTime(d, z) : gda3_25LocalDateTimeToUTCDateTime(d, z);
    if (rc != 0 || date_text(checked) != date_text(plain)) return "checked-differs";
    return date_text(plain);
  }
  if (op == "zdelta") {
    const t_gda_TimeZone z = gda3_29DeltaTimeZone(Z(static_cast<u8>(r.n(0)), static_cast<u8>(r.n(1))),
                                                  Z(static_cast<u8>(r.n(2)), static_cast<u8>(r.n(3))));
    *expected_from = 4;
    return std::to_string(z.v_Sign) + " " + std::to_string(z.v_Value);
  }
  if (op == "delta") {
    const t_gda_DateBitField a = r.date(0), b = r.date(5);
    const t_gda_DateBitField d = gda3_36DeltaDateTimeTemp(a, b);
    t_gda_DateBitField checked{};
    *expected_from = 10;
    if (gda3_41CheckedDeltaDateTime(&a, &b, &checked) != 0 || date_text(checked) != date_text(d)) return "checked-differs";
    return date_text(d);
  }
  if (op == "isoout") {
    const t_gda_DateBitField d = r.date(0);
    char text[17];
    u8 len = 0;
    const u8 rc = gda3_32DateBitFieldToIso8601(&d, static_cast<u8>(r.n(5)), text, &len);
    *expected_from = 6;
    if (rc != 0 || len != std::strlen(text)) return "rc " + std::to_string(rc);
    return text;
  }
  if (op == "isoin") {
    const std::string& text = r.words[0];
    const t_gda_DateBitField cur = D(static_cast<u16>(r.n(1)), static_cast<u8>(r.n(2)), static_cast<u8>(r.n(3)), 12, 34);
    const u8 len = static_cast<u8>(text.size());
    t_gda_DateBitField d{};
    u8 type = 9;
    const u8 rc = gda3_33Iso8601ToDateBitField(text.c_str(), &len, &cur, &d, &type);
    *expected_from = 4;
    if (rc != 0) return "rc " + std::to_string(rc);
    return date_text(d) + " " + std::to_string(type);
  }
  if (op == "isobad") {
    const std::string& text = r.words[0];
    const u8 len = static_cast<u8>(text.size());
    const t_gda_DateBitField cur = D(2009, 1, 1);
    t_gda_DateBitField d{};
    u8 type = 0;
    const u8 rc = gda3_33Iso8601ToDateBitField(text.c_str(), &len, &cur, &d, &type);
    *expected_from = 1;
    return rc == GDA_ISO_RANGE || rc == GDA_ISO_SYNTAX ? "" : "accepted with " + std::to_string(rc);
  }
  if (op == "zonein") {
    const std::string& text = r.words[0];
    const u8 len = static_cast<u8>(text.size());
    t_gda_TimeZone z = Z(1, 99);
    const u8 rc = gda3_35Iso8601ToTimeZone(text.c_str(), &len, &z);
    *expected_from = 1;
    return std::to_string(rc) + " " + std::to_string(z.v_Sign) + " " + std::to_string(z.v_Value);
  }
  *expected_from = r.words.size();
  return "";
}

TEST(DateArithmetic, AgreesWithPythonDatetimeAndDateutilOnASeededTable) {
  const std::vector<DatesRow> table = dates_table(kSeed);
  ASSERT_GT(table.size(), 1000u) << "python3 with dateutil (python3-dateutil) must run test/dates_table.py";
  u32 checked = 0, failed = 0;
  for (const DatesRow& r : table) {
    if (r.op == "counter") continue;  // the clock's conversion: clock_test
    size_t from = 0;
    const std::string got = answer(r, &from);
    std::string want;
    for (size_t i = from; i < r.words.size(); ++i) want += (want.empty() ? "" : " ") + r.words[i];
    ++checked;
    if (got != want && ++failed <= 20) ADD_FAILURE() << "seed " << kSeed << ": " << r.line << "\n  got " << got;
  }
  EXPECT_EQ(failed, 0u) << "of " << checked << " rows (seed " << kSeed << ")";
}

// ---- the design's edge cases --------------------------------------------------------------------
TEST(DateArithmetic, EdgeCasesOfTheDesign) {
  struct Validity {
    t_gda_DateBitField d;
    u8 valid;
  };
  for (const Validity& c : {Validity{D(1900, 2, 29), 0}, Validity{D(2000, 2, 29), 1}, Validity{D(2096, 2, 29), 1},
                            Validity{D(1899, 12, 31), 0}, Validity{D(2100, 1, 1), 0}}) {
    EXPECT_EQ(gda3_08DateBitFieldValidity(&c.d), c.valid) << date_text(c.d);
  }
  t_gda_DateBitField a = D(2009, 1, 1, 10, 15), b = a;
  a.v_SecondsBitField = 59;
  EXPECT_EQ(gda3_01DateTimeComparison(&a, &b), GDA_EQUAL);

  struct Step {
    const char* what;
    t_gda_DateBitField from;
    void (*op)(t_gda_DateBitField*);
    t_gda_DateBitField to;
  };
  const Step steps[] = {
      {"31 Jan 2008 + 1 day", D(2008, 1, 31), [](t_gda_DateBitField* d) { gda3_161DateAddDay(1, d); }, D(2008, 2, 1)},
      {"28 Feb 2008 + 2 days", D(2008, 2, 28), [](t_gda_DateBitField* d) { gda3_161DateAddDay(2, d); }, D(2008, 3, 1)},
      {"28 Feb 2007 + 2 days", D(2007, 2, 28), [](t_gda_DateBitField* d) { gda3_161DateAddDay(2, d); }, D(2007, 3, 2)},
      {"1 Mar 2008 - 30 days", D(2008, 3, 1), [](t_gda_DateBitField* d) { gda3_16DateSubDay(30, d); }, D(2008, 1, 31)},
      {"2 Mar 2007 - 30 days", D(2007, 3, 2), [](t_gda_DateBitField* d) { gda3_16DateSubDay(30, d); }, D(2007, 1, 31)},
      {"1 Mar 2008 - 29 days", D(2008, 3, 1), [](t_gda_DateBitField* d) { gda3_16DateSubDay(29, d); }, D(2008, 2, 1)},
      {"00:10 1 Jan 2009 - 15 min", D(2009, 1, 1, 0, 10), [](t_gda_DateBitField* d) { gda3_18DateSubMinute(15, d); },
       D(2008, 12, 31, 23, 55)},
      {"31 Jan 2008 + 1 month", D(2008, 1, 31, 7, 8),
       [](t_gda_DateBitField* d) { gda3_14DateAddPeriod(D(0, 1, 0), d); }, D(2008, 2, 29, 7, 8)},
      {"UTC 23:30 31 Dec 2008, zone +1:00", D(2008, 12, 31, 23, 30),
       [](t_gda_DateBitField* d) { *d = gda3_26UTCDateTimeToLocalDateTime(*d, Z(0, 4)); }, D(2009, 1, 1, 0, 30)},
      {"UTC 23:30 31 Dec 2008, zone -0:45", D(2008, 12, 31, 23, 30),
       [](t_gda_DateBitField* d) { *d = gda3_26UTCDateTimeToLocalDateTime(*d, Z(1, 3)); }, D(2008, 12, 31, 22, 45)},
  };
  for (const Step& s : steps) {
    t_gda_DateBitField d = s.from;
    s.op(&d);
    EXPECT_EQ(date_text(d), date_text(s.to)) << s.what;
  }

  const t_gda_TimeZone delta = gda3_29DeltaTimeZone(Z(0, 8), Z(1, 4));
  EXPECT_EQ(delta.v_Sign, 1);
  EXPECT_EQ(delta.v_Value, 12) << "+2:00 to -1:00 is -3:00";
  EXPECT_EQ(gda3_23NbDaysBetweenDates(D(2008, 1, 30), D(2008, 3, 2)), 32u);

  char text[17];
  u8 len = 0;
  const t_gda_DateBitField nine = D(2009, 1, 1, 9, 5);
  EXPECT_EQ(gda3_32DateBitFieldToIso8601(&nine, GDA_ISO_TYPE_UTC, text, &len), GDA_ISO_OK);
  EXPECT_STREQ(text, "20090101T090500Z");
  EXPECT_EQ(len, 16);

  struct Parse {
    const char* text;
    const t_gda_DateBitField* current;
    u8 result;
    t_gda_DateBitField date;
    u8 type;
  };
  const t_gda_DateBitField now2009 = D(2009, 6, 15, 12, 0);
  const Parse parses[] = {
      {"2009-01-01T09:05Z", nullptr, GDA_ISO_OK, nine, GDA_ISO_TYPE_UTC},
      {"0101T0905", &now2009, GDA_ISO_OK, nine, GDA_ISO_TYPE_LOCAL},
      {"0101T0905", nullptr, GDA_ISO_DEFAULTED, D(0, 1, 1, 9, 5), GDA_ISO_TYPE_LOCAL},
  };
  for (const Parse& p : parses) {
    t_gda_DateBitField d{};
    u8 type = 9;
    const u8 n = static_cast<u8>(std::strlen(p.text));
    EXPECT_EQ(gda3_33Iso8601ToDateBitField(p.text, &n, p.current, &d, &type), p.result) << p.text;
    EXPECT_EQ(date_text(d), date_text(p.date)) << p.text;
    EXPECT_EQ(type, p.type) << p.text;
  }
}

// ---- errors for dates from outside ----------------------------------------------------------------
TEST(DateArithmetic, InvalidDatesAndTextsGetAnError) {
  struct Text {
    const char* text;
    u8 result;
  };
  const t_gda_DateBitField cur = D(2009, 6, 15);
  const Text texts[] = {
      {"20090230T1200", GDA_ISO_RANGE},        {"18991231T2359", GDA_ISO_RANGE},  {"21000101T0000", GDA_ISO_RANGE},
      {"20091301T1200", GDA_ISO_RANGE},        {"20090101T2400", GDA_ISO_RANGE},  {"20090101T1260", GDA_ISO_RANGE},
      {"20090101 1200", GDA_ISO_SYNTAX},       {"2009010T1200", GDA_ISO_SYNTAX},  {"2009-01-01T0905", GDA_ISO_SYNTAX},
      {"20090101T12:00:00:00", GDA_ISO_SYNTAX}, {"200901011200", GDA_ISO_SYNTAX},  {"20a90101T1200", GDA_ISO_SYNTAX},
      {"2009-01-01T09:05:07.5Z", GDA_ISO_SYNTAX},
  };
  for (const Text& t : texts) {
    t_gda_DateBitField d = D(1, 2, 3);
    u8 type = 7;
    const u8 n = static_cast<u8>(std::strlen(t.text));
    EXPECT_EQ(gda3_33Iso8601ToDateBitField(t.text, &n, &cur, &d, &type), t.result) << t.text;
    EXPECT_EQ(date_text(d), date_text(D(1, 2, 3))) << t.text << ": the out date is untouched";
  }
  EXPECT_EQ(gda3_33Iso8601ToDateBitField(nullptr, nullptr, nullptr, nullptr, nullptr), GDA_ISO_NULL);

  // Zones beyond +14:00 and -12:00 are refused (and cleared), as are broken texts.
  const Text zones[] = {{"+14:15", GDA_ISO_RANGE}, {"-12:15", GDA_ISO_RANGE}, {"+23", GDA_ISO_RANGE},
                        {"+05:75", GDA_ISO_RANGE}, {"05:00", GDA_ISO_SYNTAX}, {"+5:00", GDA_ISO_SYNTAX},
                        {"+0530x", GDA_ISO_SYNTAX}, {"+14:00", GDA_ISO_OK},   {"-12:00", GDA_ISO_OK}};
  for (const Text& t : zones) {
    t_gda_TimeZone z = Z(1, 99);
    const u8 n = static_cast<u8>(std::strlen(t.text));
    EXPECT_EQ(gda3_35Iso8601ToTimeZone(t.text, &n, &z), t.result) << t.text;
    if (t.result != GDA_ISO_OK) {
      EXPECT_EQ(z.v_Value, 0) << t.text;
    }
  }
  EXPECT_EQ(gda3_40TimeZoneValidity(Z(0, 57)), 0);
  EXPECT_EQ(gda3_40TimeZoneValidity(Z(1, 49)), 0);
  EXPECT_EQ(gda3_40TimeZoneValidity(Z(1, 48)), 1);

  // Checked arithmetic: an error instead of a fatal report.
  t_gda_DateBitField out = D(7, 7, 7);
  const t_gda_DateBitField last = D(2099, 12, 31, 23, 30), first = D(1900, 1, 1, 0, 30);
  EXPECT_EQ(gda3_43CheckedUTCToLocal(&last, Z(0, 4), &out), GDA_ISO_RANGE) << "into 2100";
  EXPECT_EQ(gda3_44CheckedLocalToUTC(&first, Z(0, 4), &out), GDA_ISO_RANGE) << "into 1899";
  EXPECT_EQ(gda3_43CheckedUTCToLocal(&last, Z(0, 57), &out), GDA_ISO_RANGE) << "zone beyond +14:00";
  EXPECT_EQ(date_text(out), date_text(D(7, 7, 7)));
  t_gda_DateBitField sum = D(2099, 6, 1);
  EXPECT_EQ(gda3_42CheckedDateAddPeriod(D(1, 0, 0), &sum), GDA_ISO_RANGE) << "a year past 2099";
  EXPECT_EQ(gda3_42CheckedDateAddPeriod(D(0, 12, 0), &sum), GDA_ISO_RANGE) << "months above 11";
  EXPECT_EQ(date_text(sum), date_text(D(2099, 6, 1)));
  EXPECT_EQ(gda3_42CheckedDateAddPeriod(D(0, 5, 30, 23, 59), &sum), 0);
  EXPECT_EQ(date_text(sum), date_text(D(2099, 12, 1, 23, 59)));
  const t_gda_DateBitField b = D(2009, 1, 1), e60 = D(2009, 3, 2), e59 = D(2009, 3, 1);
  EXPECT_EQ(gda3_41CheckedDeltaDateTime(&b, &e60, &out), GDA_ISO_RANGE) << "remainder of 60 days";
  EXPECT_EQ(gda3_41CheckedDeltaDateTime(&e60, &b, &out), GDA_ISO_RANGE) << "begin after end";
  EXPECT_EQ(gda3_41CheckedDeltaDateTime(&b, &e59, &out), 0);
  EXPECT_EQ(date_text(out), date_text(D(0, 0, 30))) << "59 days read as 30";

  // ASCII fields: capping answers 0.
  t_gda_DateAscii ascii{"2009", "16", "01", "09", "05"};
  t_gda_DateBitField d{};
  EXPECT_EQ(gda3_05DateAsciiToBitField(&ascii, &d), 0);
  EXPECT_EQ(d.v_MonthBitField, 15);
  ascii = t_gda_DateAscii{"2009", "12", "31", "23", "59"};
  EXPECT_EQ(gda3_05DateAsciiToBitField(&ascii, &d), 1);
  EXPECT_EQ(date_text(d), date_text(D(2009, 12, 31, 23, 59)));
}

}  // namespace
