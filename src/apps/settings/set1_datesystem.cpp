// Date systems: conversions and month lengths (see apps_settings/datesystem.h).
//
// The Arabic calendar works from two tables built at compile time from one anchor
// (1410/1/1 is 3 August 1989) and the month lengths: the Gregorian date of the first day
// of every Arabic month 1319/1 .. 1522/12, and the Arabic date of the first day of every
// Gregorian month 1900/1 .. 2100/12. A conversion takes the first day of the containing
// month from one table and counts the remaining days forward.
//
// The Farsi calendar is pure arithmetic: the 33-year cycle for conversions, the 2820-year
// cycle for the length of the last month.
#include "apps_settings/datesystem.h"

#include <array>

#include "mmi_core/lk.h"
#include "trace/trace.h"

u8 gv_DateSystem;

void datesys_InitData() { gv_DateSystem = DATE_SYSTEM_GREGORIAN; }

u8 GetCurrentDateSystem() {
  if (gv_DateSystem == DATE_SYSTEM_ARABIC || gv_DateSystem == DATE_SYSTEM_FARSI) return gv_DateSystem;
  return DATE_SYSTEM_GREGORIAN;
}

namespace {

// ---- Gregorian day numbers ----------------------------------------------------------------------
constexpr bool gregorian_leap(s32 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
constexpr u8 kGregorianDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr u8 gregorian_month_days(s32 y, s32 m) {
  return m == 2 && gregorian_leap(y) ? 29 : kGregorianDays[m - 1];
}

// Days since 1 January 1970 of a Gregorian date (proleptic).
constexpr s32 day_number(s32 y, s32 m, s32 d) {
  y -= m <= 2 ? 1 : 0;
  const s32 era = (y >= 0 ? y : y - 399) / 400;
  const s32 yoe = y - era * 400;
  const s32 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const s32 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Ymd {
  s32 y, m, d;
};
constexpr Ymd civil(s32 z) {
  z += 719468;
  const s32 era = (z >= 0 ? z : z - 146096) / 146097;
  const s32 doe = z - era * 146097;
  const s32 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const s32 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const s32 mp = (5 * doy + 2) / 153;
  const s32 d = doy - (153 * mp + 2) / 5 + 1;
  const s32 m = mp + (mp < 10 ? 3 : -9);
  return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

constexpr u32 yyyymmdd(s32 y, s32 m, s32 d) { return u32(y * 10000 + m * 100 + d); }

// ---- Arabic tables --------------------------------------------------------------------------
constexpr u16 kTabulatedFirst = 1410;
constexpr u16 kTabulatedLast = 1450;
// The lengths of the Arabic months of 1410..1450, twelve per year.
constexpr u8 ArabicDaysOfMonth[(kTabulatedLast - kTabulatedFirst + 1) * 12] = {
    29, 30, 30, 30, 29, 30, 29, 30, 29, 29, 30, 29,  // 1410
    30, 29, 30, 30, 29, 30, 30, 29, 30, 29, 29, 30,  // 1411
    29, 30, 29, 30, 29, 30, 30, 30, 29, 30, 29, 29,  // 1412
    30, 29, 30, 29, 29, 30, 30, 29, 30, 30, 29, 30,  // 1413
    30, 29, 29, 30, 29, 29, 30, 30, 29, 30, 30, 29,  // 1414
    30, 30, 29, 29, 30, 29, 29, 30, 29, 30, 30, 29,  // 1415
    30, 30, 29, 30, 29, 30, 29, 29, 30, 29, 30, 29,  // 1416
    30, 30, 30, 29, 29, 30, 30, 29, 30, 29, 29, 30,  // 1417
    29, 30, 30, 29, 30, 29, 30, 30, 29, 30, 29, 29,  // 1418
    30, 29, 30, 29, 30, 29, 30, 30, 30, 29, 30, 29,  // 1419
    29, 30, 29, 29, 30, 29, 30, 30, 30, 30, 29, 30,  // 1420
    29, 29, 30, 29, 29, 29, 30, 30, 30, 30, 29, 30,  // 1421
    30, 29, 29, 30, 29, 29, 29, 30, 30, 30, 29, 30,  // 1422
    30, 29, 30, 29, 30, 29, 29, 30, 29, 30, 29, 30,  // 1423
    30, 29, 30, 30, 29, 30, 29, 30, 29, 29, 30, 29,  // 1424
    30, 29, 30, 30, 29, 30, 29, 30, 30, 29, 30, 29,  // 1425
    29, 30, 29, 30, 29, 30, 30, 29, 30, 30, 29, 30,  // 1426
    29, 29, 30, 29, 30, 29, 30, 30, 29, 30, 30, 29,  // 1427
    30, 29, 29, 30, 29, 29, 30, 30, 30, 29, 30, 30,  // 1428
    29, 30, 29, 29, 30, 29, 29, 30, 30, 29, 30, 30,  // 1429
    29, 30, 30, 29, 29, 30, 29, 30, 29, 30, 29, 30,  // 1430
    29, 30, 30, 29, 30, 29, 30, 29, 30, 29, 29, 30,  // 1431
    29, 30, 30, 30, 29, 30, 29, 30, 29, 30, 29, 29,  // 1432
    30, 29, 30, 30, 29, 30, 30, 29, 30, 29, 30, 29,  // 1433
    29, 30, 29, 30, 29, 30, 30, 29, 30, 30, 29, 29,  // 1434
    30, 29, 30, 29, 30, 29, 30, 29, 30, 30, 29, 30,  // 1435
    29, 30, 29, 30, 29, 30, 29, 30, 29, 30, 29, 30,  // 1436
    30, 29, 30, 30, 29, 29, 30, 29, 30, 29, 29, 30,  // 1437
    30, 29, 30, 30, 30, 29, 29, 30, 29, 29, 30, 29,  // 1438
    30, 29, 30, 30, 30, 29, 30, 29, 30, 29, 29, 30,  // 1439
    29, 30, 29, 30, 30, 30, 29, 30, 29, 30, 29, 29,  // 1440
    30, 29, 30, 29, 30, 30, 29, 30, 30, 29, 30, 29,  // 1441
    29, 30, 29, 30, 29, 30, 29, 30, 30, 29, 30, 29,  // 1442
    30, 29, 30, 29, 30, 29, 30, 29, 30, 29, 30, 30,  // 1443
    29, 30, 29, 30, 30, 29, 29, 30, 29, 30, 29, 30,  // 1444
    29, 30, 30, 30, 29, 30, 29, 29, 30, 29, 29, 30,  // 1445
    29, 30, 30, 30, 29, 30, 30, 29, 29, 30, 29, 29,  // 1446
    30, 29, 30, 30, 30, 29, 30, 29, 30, 29, 30, 29,  // 1447
    29, 30, 29, 30, 30, 29, 30, 30, 29, 30, 29, 30,  // 1448
    29, 29, 30, 29, 30, 29, 30, 30, 29, 30, 30, 29,  // 1449
    30, 29, 30, 29, 29, 30, 29, 30, 29, 30, 30, 29,  // 1450
};
static_assert(sizeof ArabicDaysOfMonth == 492);

constexpr u8 arabic_month_days(s32 y, s32 m) {
  if (y < ARABIC_FIRST_YEAR || m < 1 || m > 12) return 0;
  if (y >= kTabulatedFirst && y <= kTabulatedLast) return ArabicDaysOfMonth[(y - kTabulatedFirst) * 12 + m - 1];
  return 30;
}

constexpr u32 kArabicMonths = (ARABIC_LAST_YEAR - ARABIC_FIRST_YEAR + 1) * 12;  // 2448
constexpr u32 kAnchorIndex = (kTabulatedFirst - ARABIC_FIRST_YEAR) * 12;        // 1410/1
constexpr s32 kAnchorDay = day_number(1989, 8, 3);

// Day number of the first day of every Arabic month of the table.
constexpr std::array<s32, kArabicMonths> make_arabic_starts() {
  std::array<s32, kArabicMonths> t{};
  t[kAnchorIndex] = kAnchorDay;
  for (u32 i = kAnchorIndex + 1; i < kArabicMonths; ++i)
    t[i] = t[i - 1] + arabic_month_days(ARABIC_FIRST_YEAR + (i - 1) / 12, (i - 1) % 12 + 1);
  for (u32 i = kAnchorIndex; i-- > 0;) t[i] = t[i + 1] - arabic_month_days(ARABIC_FIRST_YEAR + i / 12, i % 12 + 1);
  return t;
}
constexpr std::array<s32, kArabicMonths> kArabicStarts = make_arabic_starts();

// The Gregorian date of each Arabic month's first day, as yyyymmdd.
constexpr std::array<u32, kArabicMonths> make_gregorian_dates() {
  std::array<u32, kArabicMonths> t{};
  for (u32 i = 0; i < kArabicMonths; ++i) {
    const Ymd g = civil(kArabicStarts[i]);
    t[i] = yyyymmdd(g.y, g.m, g.d);
  }
  return t;
}
constexpr std::array<u32, kArabicMonths> arrGregorianDate = make_gregorian_dates();
static_assert(arrGregorianDate[0] == 18991123);
static_assert(arrGregorianDate[(1419 - ARABIC_FIRST_YEAR) * 12] == 19980427);
// The anchor and the 30-day months after 1450 put the last month at 2 April 2100, so that
// the Gregorian months June to December 2100 lie beyond the table.
static_assert(arrGregorianDate[kArabicMonths - 1] == 21000402);

constexpr u16 kGregorianFirstYear = 1900;
constexpr u32 kGregorianMonths = (2100 - kGregorianFirstYear + 1) * 12;  // 2412

// The Arabic date of each Gregorian month's first day, as yyyymmdd (0 beyond the Arabic
// table, June to December 2100, never read).
constexpr std::array<u32, kGregorianMonths> make_islamic_dates() {
  std::array<u32, kGregorianMonths> t{};
  u32 a = 0;
  for (u32 i = 0; i < kGregorianMonths; ++i) {
    const s32 day = day_number(kGregorianFirstYear + i / 12, i % 12 + 1, 1);
    while (a + 1 < kArabicMonths && kArabicStarts[a + 1] <= day) ++a;
    if (a + 1 == kArabicMonths && day >= kArabicStarts[a] + 30) continue;
    t[i] = yyyymmdd(ARABIC_FIRST_YEAR + a / 12, a % 12 + 1, day - kArabicStarts[a] + 1);
  }
  return t;
}
constexpr std::array<u32, kGregorianMonths> arrIslamicDate = make_islamic_dates();
static_assert(arrIslamicDate[(2000 - kGregorianFirstYear) * 12] == 14200924);
static_assert(arrIslamicDate[kGregorianMonths - 8] == 15221230 && arrIslamicDate[kGregorianMonths - 7] == 0);

struct Date3 {
  u16 y;
  u8 m, d;
};

// Counts `s` days (1 is the first day) from the first day of month (y, m), crossing as many
// month ends as needed.
template <typename LengthFn>
Date3 count_days(u16 y, u8 m, s32 s, LengthFn length) {
  for (s32 n = length(y, m); n > 0 && s > n; n = length(y, m)) {
    s -= n;
    if (++m > 12) {
      m = 1;
      ++y;
    }
  }
  return {y, m, u8(s)};
}

// Gregorian to Arabic; false (and the fallback date) out of range. `what` names the caller
// in the trace.
bool to_arabic(u16 gy, u8 gm, u8 gd, const char* what, Date3* out) {
  if (gy < kGregorianFirstYear || gy - kGregorianFirstYear > 198 || gm < 1 || gm > 12 || gd < 1 || gd > 31) {
    *out = {ARABIC_FALLBACK_YEAR, ARABIC_FALLBACK_MONTH, ARABIC_FALLBACK_DAY};
    tra1_3trace(LK_PROCESS, "::%s(%04d%02d%02d),Fail_to_cal->%04d%02d%02d,", what, gy, gm, gd, out->y, out->m,
                out->d);
    return false;
  }
  const u32 v = arrIslamicDate[12 * (gy - kGregorianFirstYear) + gm - 1];
  *out = count_days(u16(v / 10000), u8(v / 100 % 100), s32(v % 100) + gd - 1,
                    [](u16 y, u8 m) { return s32(arabic_month_days(y, m)); });
  tra1_3trace(LK_PROCESS, "::%s(%04d%02d%02d),First(%08u)->%04d%02d%02d,", what, gy, gm, gd, v, out->y, out->m,
              out->d);
  return true;
}

bool to_gregorian(u16 ay, u8 am, u8 ad, const char* what, Date3* out) {
  if (ay < ARABIC_FIRST_YEAR || ay > ARABIC_LAST_YEAR || am < 1 || am > 12 || ad < 1 || ad > 30) {
    *out = {GREGORIAN_FALLBACK_YEAR, GREGORIAN_FALLBACK_MONTH, GREGORIAN_FALLBACK_DAY};
    tra1_3trace(LK_PROCESS, "::%s(%04d%02d%02d),Fail_to_cal->%04d%02d%02d,", what, ay, am, ad, out->y, out->m,
                out->d);
    return false;
  }
  const u32 v = arrGregorianDate[12 * (ay - ARABIC_FIRST_YEAR) + am - 1];
  *out = count_days(u16(v / 10000), u8(v / 100 % 100), s32(v % 100) + ad - 1,
                    [](u16 y, u8 m) { return s32(gregorian_month_days(y, m)); });
  return true;
}

}  // namespace

u8 GetArabicDaysOfMonth(u16 year, u8 month) { return arabic_month_days(year, month); }

u16 GetArabicYear(u16 gy, u8 gm, u8 gd) {
  Date3 a{};
  to_arabic(gy, gm, gd, "GetAYear", &a);
  return a.y;
}
u8 GetArabicMonth(u16 gy, u8 gm, u8 gd) {
  Date3 a{};
  to_arabic(gy, gm, gd, "GetAMonth", &a);
  return a.m;
}
u8 GetArabicDay(u16 gy, u8 gm, u8 gd) {
  Date3 a{};
  to_arabic(gy, gm, gd, "GetADay", &a);
  return a.d;
}

void SetArabicDate(u16* year, u8* month, u8* day, u32 gregorian) {
  Date3 a{};
  to_arabic(u16(gregorian & 0xFFFF), u8(gregorian >> 16), u8(gregorian >> 24), "SetADate", &a);
  if (a.y < 1320) a = {1320, 1, 1};
  *year = a.y;
  *month = a.m;
  *day = a.d;
}

u16 GetGregorianYearFromArabicDate(u16 ay, u8 am, u8 ad) {
  Date3 g{};
  to_gregorian(ay, am, ad, "GetGYear", &g);
  return g.y;
}
u8 GetGregorianMonthFromArabicDate(u16 ay, u8 am, u8 ad) {
  Date3 g{};
  to_gregorian(ay, am, ad, "GetGMonth", &g);
  return g.m;
}
u8 GetGregorianDayFromArabicDate(u16 ay, u8 am, u8 ad) {
  Date3 g{};
  to_gregorian(ay, am, ad, "GetGDay", &g);
  return g.d;
}
void SetGregorianDateFromArabicDate(u16* year, u8* month, u8* day, u16 ay, u8 am, u8 ad) {
  Date3 g{};
  to_gregorian(ay, am, ad, "SetGDate", &g);
  *year = g.y;
  *month = g.m;
  *day = g.d;
}

// ---- Farsi ------------------------------------------------------------------------------------
namespace {
constexpr u8 j_days_in_month[12] = {31, 31, 31, 31, 31, 31, 30, 30, 30, 30, 30, 29};
}  // namespace

void GregorianToJalali(u16* year, u8* month, u8* day, u16 gy, u8 gm, u8 gd) {
  // A month outside 1..12 or a day outside 1..31 would walk off the tables: such a date
  // from outside takes the clamp like a date before the calendar's range.
  if (gm < 1 || gm > 12 || gd < 1 || gd > 31 || gy < 1600) {
    *year = 1279;
    *month = 1;
    *day = 1;
    return;
  }
  const s32 g = gy - 1600;
  s32 days = 365 * g + (g + 3) / 4 - (g + 99) / 100 + (g + 399) / 400;
  for (s32 i = 0; i < gm - 1; ++i) days += kGregorianDays[i];
  if (gm > 2 && gregorian_leap(gy)) ++days;
  days += gd - 1;
  s32 j = days - 79;
  const s32 np = j / 12053;
  j %= 12053;
  s32 jy = 979 + 33 * np + 4 * (j / 1461);
  j %= 1461;
  if (j >= 366) {
    jy += (j - 1) / 365;
    j = (j - 1) % 365;
  }
  s32 i = 0;
  for (; i < 11 && j >= j_days_in_month[i]; ++i) j -= j_days_in_month[i];
  if (jy <= 1278) {
    *year = 1279;
    *month = 1;
    *day = 1;
    return;
  }
  *year = u16(jy);
  *month = u8(i + 1);
  *day = u8(j + 1);
}

void JalaliToGregorian(u16* year, u8* month, u8* day, u16 jy, u8 jm, u8 jd) {
  // Months outside 1..12 count as month 1 and 12 (the sum of lengths is bounded).
  const s32 mm = jm < 1 ? 1 : jm > 12 ? 12 : jm;
  const s32 y = s32(jy) - 979;
  s32 days = 365 * y + 8 * (y / 33) + (y % 33 + 3) / 4;
  for (s32 i = 0; i < mm - 1; ++i) days += j_days_in_month[i];
  days += s32(jd) - 1;
  s32 g = days + 79;
  s32 gy = 1600 + 400 * (g / 146097);
  g %= 146097;
  bool leap = true;
  if (g >= 36525) {
    --g;
    gy += 100 * (g / 36524);
    g %= 36524;
    if (g >= 365)
      ++g;
    else
      leap = false;
  }
  gy += 4 * (g / 1461);
  g %= 1461;
  if (g >= 366) {
    leap = false;
    --g;
    gy += g / 365;
    g %= 365;
  }
  s32 i = 0;
  for (; i < 11; ++i) {
    const s32 n = kGregorianDays[i] + (i == 1 && leap ? 1 : 0);
    if (g < n) break;
    g -= n;
  }
  *year = u16(gy);
  *month = u8(i + 1);
  *day = u8(g + 1);
}

void SetFarsiDate(u16* year, u8* month, u8* day, u32 gregorian) {
  GregorianToJalali(year, month, day, u16(gregorian & 0xFFFF), u8(gregorian >> 16), u8(gregorian >> 24));
}

namespace {
using Convert = void (*)(u16*, u8*, u8*, u16, u8, u8);
Date3 convert(Convert fn, u16 y, u8 m, u8 d) {
  Date3 out{};
  fn(&out.y, &out.m, &out.d, y, m, d);
  return out;
}
}  // namespace

u16 GetFarsiYear(u16 gy, u8 gm, u8 gd) { return convert(GregorianToJalali, gy, gm, gd).y; }
u8 GetFarsiMonth(u16 gy, u8 gm, u8 gd) { return convert(GregorianToJalali, gy, gm, gd).m; }
u8 GetFarsiDay(u16 gy, u8 gm, u8 gd) { return convert(GregorianToJalali, gy, gm, gd).d; }
u16 GetGregorianYearFromFarsiDate(u16 jy, u8 jm, u8 jd) { return convert(JalaliToGregorian, jy, jm, jd).y; }
u8 GetGregorianMonthFromFarsiDate(u16 jy, u8 jm, u8 jd) { return convert(JalaliToGregorian, jy, jm, jd).m; }
u8 GetGregorianDayFromFarsiDate(u16 jy, u8 jm, u8 jd) { return convert(JalaliToGregorian, jy, jm, jd).d; }
void SetGregorianDateFromFarsiDate(u16* year, u8* month, u8* day, u16 jy, u8 jm, u8 jd) {
  JalaliToGregorian(year, month, day, jy, jm, jd);
}

u8 leap_persian(s32 year) {
  const s32 e = year > 0 ? year - 474 : year - 473;
  const s32 r = e % 2820;
  return ((r + 512) * 682) % 2816 < 682 ? 1 : 0;
}

u8 GetFarsiDaysOfMonth(u16 year, u8 month) {
  if (month < 1 || month > 12) return 0;
  return u8(j_days_in_month[month - 1] + (month == 12 && leap_persian(year) ? 1 : 0));
}
