// Conversions between the chip's seconds counter and the clock's date-time record (see
// clock/hclk.h).
//
// The range is 1970-01-01 up to 2099-12-31 23:59:59; inside it a year is a leap year when
// it is divisible by 4. Counter to date keeps the last counter it converted and its date:
// a counter 1..3600 seconds later is converted by adding the difference to that date (the
// minute processing converts about once a minute), anything else from scratch.
#include "apps_general/tmdt.h"
#include "clock/hclk.h"

namespace {

constexpr u32 kSecondsPerDay = 86400;
constexpr u8 kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr u16 kMonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

t_counter old_counter = 0;
t_hclk_Date_Time old_date{0, 0, 0, 4, 1, 1, 1970};  // the date of counter 0 (a Thursday)

u32 hclk2_3is_leapyear(u32 year) { return year % 4 == 0 ? 1 : 0; }

u8 month_length(u32 year, u32 month) {
  return month == 2 && hclk2_3is_leapyear(year) != 0 ? 29 : kMonthDays[month - 1];
}

// Leap days from 1970 up to the start of the year.
u32 hclk2_2calc_leapyears(u32 year) { return (year - 1969) / 4; }

// Day of the year (1..366).
u32 hclk2_4dayinyear(const t_hclk_Date_Time& d) {
  const u32 month = d.v_Month >= 1 && d.v_Month <= 12 ? d.v_Month : 1;
  return kMonthStart[month - 1] + d.v_Date + (month > 2 ? hclk2_3is_leapyear(d.v_Year) : 0);
}

// Month and day from the day of the year.
void hclk2_5dayandmonth(u32 year, u32 day_of_year, t_hclk_Date_Time* d) {
  u32 month = 1;
  while (month < 12 && day_of_year > month_length(year, month)) {
    day_of_year -= month_length(year, month);
    ++month;
  }
  d->v_Month = static_cast<u8>(month);
  d->v_Date = static_cast<u8>(day_of_year);
}

void hclk2_6weekday(t_hclk_Date_Time* d) { d->v_Weekday = tmdt2_GetWhatDay(d->v_Year, d->v_Month, d->v_Date); }

void hclk2_10normal_ConvertCounterToTime(t_counter counter, t_hclk_Date_Time* d) {
  const u32 days = counter / kSecondsPerDay;
  const u32 blocks = days / 1461;
  const u32 r = days % 1461;
  const u32 in_block = r < 365 ? 0 : r < 730 ? 1 : r < 1096 ? 2 : 3;
  constexpr u32 kBlockStart[4] = {0, 365, 730, 1096};
  d->v_Year = static_cast<u16>(1970 + 4 * blocks + in_block);
  hclk2_5dayandmonth(d->v_Year, r - kBlockStart[in_block] + 1, d);
  const u32 seconds = counter % kSecondsPerDay;
  d->v_Hour = static_cast<u8>(seconds / 3600);
  d->v_Minute = static_cast<u8>(seconds / 60 % 60);
  d->v_Second = static_cast<u8>(seconds % 60);
}

// Carries minutes above 59 through hours, days, months and years.
void hclk2_8proof_hour_day_mon_year(t_hclk_Date_Time* d, u32 minutes) {
  u32 hours = d->v_Hour + minutes / 60;
  d->v_Minute = static_cast<u8>(minutes % 60);
  u32 days = hours / 24;
  d->v_Hour = static_cast<u8>(hours % 24);
  while (days-- > 0) {
    if (++d->v_Date > month_length(d->v_Year, d->v_Month)) {
      d->v_Date = 1;
      if (++d->v_Month > 12) {
        d->v_Month = 1;
        ++d->v_Year;
      }
    }
  }
}

void hclk2_9optimized_ConvertCounterToTime(u32 difference, t_hclk_Date_Time* d) {
  const u32 seconds = d->v_Second + difference;
  d->v_Second = static_cast<u8>(seconds % 60);
  hclk2_8proof_hour_day_mon_year(d, d->v_Minute + seconds / 60);
}

}  // namespace

u32 hclk2_1ConvertCounterToTime(t_counter counter, t_hclk_Date_Time* out) {
  if (counter >= HCLK_COUNTER_LIMIT) {
    // The last second of the range, with the fixed weekday of 31 December 2099 (a
    // Thursday, 4 in a week from Sunday) whatever the week-start setting.
    *out = t_hclk_Date_Time{59, 59, 23, 4, 31, 12, 2099};
    return HCLK_LIMIT_REACHED;
  }
  const u32 difference = counter - old_counter;
  t_hclk_Date_Time d = old_date;
  if (counter <= old_counter || difference > 3600) {
    hclk2_10normal_ConvertCounterToTime(counter, &d);
  } else {
    hclk2_9optimized_ConvertCounterToTime(difference, &d);
  }
  hclk2_6weekday(&d);
  old_counter = counter;
  old_date = d;
  *out = d;
  return 0;
}

u32 hclk2_0ConvertTimeToCounter(t_hclk_Date_Time* d, t_counter* out) {
  const u32 year = d->v_Year;
  *out = (year - 1970) * 31536000u + hclk2_2calc_leapyears(year) * kSecondsPerDay +
         (hclk2_4dayinyear(*d) - 1) * kSecondsPerDay + u32{d->v_Hour} * 3600 + u32{d->v_Minute} * 60 + d->v_Second;
  hclk2_6weekday(d);
  return 0;
}

void hclk2_InitData() {
  old_counter = 0;
  old_date = t_hclk_Date_Time{0, 0, 0, 4, 1, 1, 1970};
}
