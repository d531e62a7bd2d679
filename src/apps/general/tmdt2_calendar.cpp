// The calendar service's weekday and the alarm application's reload (see apps_general/tmdt.h).
#include "apps_general/tmdt.h"

#include <cstring>

u8 WeekStartDayFormat = 1;
u8 DateFormat = 0;
u8 TimeFormat = 0;
u8 SUN = 0, MON = 1, TUE = 2, WED = 3, THU = 4, FRI = 5, SAT = 6;

namespace {
char* g_strtok_next;  // where the next tmdt2_Strtok(null, ...) goes on
}  // namespace

void tmdt_InitData() {
  WeekStartDayFormat = 1;
  DateFormat = 0;
  TimeFormat = 0;
  g_strtok_next = nullptr;
  // 2 March 2008 was a Sunday.
  u8* const days[7] = {&SUN, &MON, &TUE, &WED, &THU, &FRI, &SAT};
  for (u8 i = 0; i < 7; ++i) *days[i] = tmdt2_GetWhatDay(2008, 3, u8(2 + i));
}

char* tmdt2_Strtok(char* text, const char* delimiters) {
  char* p = text != nullptr ? text : g_strtok_next;
  if (p == nullptr) return nullptr;
  p += std::strspn(p, delimiters);
  if (*p == '\0') {
    g_strtok_next = nullptr;
    return nullptr;
  }
  char* end = p + std::strcspn(p, delimiters);
  if (*end != '\0') {
    *end = '\0';
    g_strtok_next = end + 1;
  } else {
    g_strtok_next = nullptr;
  }
  return p;
}

namespace {

bool julian_leap(u32 y) { return y % 4 == 0; }
bool gregorian_leap(u32 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr u8 kMonthDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

u32 year_length(u32 y) {
  if (y < 1752) return julian_leap(y) ? 366 : 365;
  if (y == 1752) return 355;
  return gregorian_leap(y) ? 366 : 365;
}

// Days from 1 January of year 1 to 1 January of year y.
u64 days_before_year(u32 y) {
  if (y <= 1752) return 365ull * (y - 1) + (y - 1) / 4;
  const u64 to1753 = days_before_year(1752) + 355;
  u64 d = to1753 + 365ull * (y - 1753);
  auto leaps_upto = [](u32 n) { return n / 4 - n / 100 + n / 400; };  // Gregorian leap years in 1..n
  d += leaps_upto(y - 1) - leaps_upto(1752);
  return d;
}

// The position the setting gives Saturday.
u32 saturday_position() {
  switch (WeekStartDayFormat) {
    case 1: return 6;  // Sunday first
    case 2: return 1;  // Friday first
    case 3: return 0;  // Saturday first
    default: return 5;  // Monday first
  }
}

}  // namespace

u8 tmdt2_GetWhatDay(u16 year, u8 month, u8 day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return 0;
  (void)year_length;
  u64 d = days_before_year(year);
  for (u32 m = 1; m < month; ++m) {
    if (year == 1752 && m == 9) {
      d += 19;
    } else if (m == 2) {
      d += (year < 1752 ? julian_leap(year) : gregorian_leap(year)) ? 29 : 28;
    } else {
      d += kMonthDays[m];
    }
  }
  // 3..13 September 1752 do not exist: the 14th follows the 2nd.
  d += (year == 1752 && month == 9 && day >= 14) ? day - 12 : static_cast<u64>(day) - 1;
  return static_cast<u8>((saturday_position() + d) % 7);
}

void alarm4_31ReloadAlarm() {
  // The alarm application's ten settings join with the application; none to re-enter yet.
}
