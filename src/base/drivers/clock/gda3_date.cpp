// Date arithmetic (see clock/gda.h).
#include "clock/gda.h"

#include "init/defense.h"

const u8 a_gda_MonthDayNumber[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

namespace {

constexpr u16 kFirstYear = 1900;
constexpr u16 kLastYear = 2099;

[[noreturn]] void fatal(u32 code) {
  din3_0GeneralDefense(DIN_FATAL, code, 0, 0);
  __builtin_unreachable();
}

bool leap(u32 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

u8 month_length(u32 year, u32 month) {
  if (month < 1 || month > 12) return 0;
  return month == 2 && leap(year) ? 29 : a_gda_MonthDayNumber[month];
}

u8 compare(u32 a, u32 b) { return a > b ? GDA_LATER : a < b ? GDA_EARLIER : GDA_EQUAL; }

u32 day_key(const t_gda_DateBitField& d) { return (u32{d.v_YearBitField} << 16) | (d.v_MonthBitField << 8) | d.v_DayBitField; }
u64 minute_key(const t_gda_DateBitField& d) {
  return (u64{day_key(d)} << 16) | (u32{d.v_HourBitField} << 8) | d.v_MinutesBitField;
}

bool year_in_range(u32 year) { return year >= kFirstYear && year <= kLastYear; }

// Validity of a zone for the shifts: its whole hours below 24.
bool zone_shiftable(t_gda_TimeZone zone) { return zone.v_Value / 4 < 24; }

// The period of a zone: whole hours and minutes.
t_gda_DateBitField zone_period(t_gda_TimeZone zone) {
  t_gda_DateBitField p{};
  p.v_HourBitField = static_cast<u8>(zone.v_Value / 4);
  p.v_MinutesBitField = static_cast<u8>((zone.v_Value % 4) * 15);
  return p;
}

void sub_period(t_gda_DateBitField p, t_gda_DateBitField* date) {
  gda3_17DateSubHour(p.v_HourBitField, date);
  gda3_18DateSubMinute(p.v_MinutesBitField, date);
}

// ---- ISO 8601 text --------------------------------------------------------------------------------
bool digit(char c) { return c >= '0' && c <= '9'; }

// The decimal value of `n` digits at `s`.
u32 number(const char* s, u32 n) {
  u32 v = 0;
  for (u32 i = 0; i < n; ++i) v = v * 10 + static_cast<u32>(s[i] - '0');
  return v;
}

// Every character of s[0..n) a digit, except separators `sep` at the given positions.
bool digits_with(const char* s, u32 n, char sep, u32 sep1, u32 sep2) {
  for (u32 i = 0; i < n; ++i) {
    const bool is_sep = i == sep1 || i == sep2;
    if (is_sep ? s[i] != sep : !digit(s[i])) return false;
  }
  return true;
}

constexpr u32 kNone = 0xFF;

void put2(char* out, u32 v) {
  out[0] = static_cast<char>('0' + v / 10 % 10);
  out[1] = static_cast<char>('0' + v % 10);
}

// Writes v as a zero-terminated decimal field of at most `digits` digits.
void field(char* out, u32 v, u32 digits) {
  char tmp[8];
  u32 n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 && n < digits);
  for (u32 i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
  out[n] = '\0';
}

u32 parse_field(const char* s, u32 max_chars) {
  u32 v = 0;
  for (u32 i = 0; i < max_chars && digit(s[i]); ++i) v = v * 10 + static_cast<u32>(s[i] - '0');
  return v;
}

}  // namespace

// ---- comparison and validity ----------------------------------------------------------------------
u8 gda3_01DateTimeComparison(const t_gda_DateBitField* a, const t_gda_DateBitField* b) {
  const u64 ka = minute_key(*a), kb = minute_key(*b);
  return ka > kb ? GDA_LATER : ka < kb ? GDA_EARLIER : GDA_EQUAL;
}

u8 gda3_00DateComparison(t_gda_DateBitField a, t_gda_DateBitField b) { return compare(day_key(a), day_key(b)); }

u8 gda3_08DateBitFieldValidity(const t_gda_DateBitField* d) {
  if (!year_in_range(d->v_YearBitField)) return 0;
  if (d->v_MonthBitField < 1 || d->v_MonthBitField > 12) return 0;
  if (d->v_DayBitField < 1 || d->v_DayBitField > month_length(d->v_YearBitField, d->v_MonthBitField)) return 0;
  if (d->v_HourBitField > 23 || d->v_MinutesBitField > 59) return 0;
  return 1;
}

u8 gda3_22NbDaysInMonth(t_gda_DateBitField date) { return month_length(date.v_YearBitField, date.v_MonthBitField); }

u32 gda3_23NbDaysBetweenDates(t_gda_DateBitField begin, t_gda_DateBitField end) {
  if (begin.v_MonthBitField < 1 || begin.v_MonthBitField > 12) begin.v_MonthBitField = 1;
  if (end.v_MonthBitField < 1 || end.v_MonthBitField > 12) end.v_MonthBitField = 1;
  if (gda3_00DateComparison(begin, end) == GDA_LATER) fatal(GDA_ERR_DAYS_ORDER);
  s64 days = s64{end.v_DayBitField} - s64{begin.v_DayBitField};
  u32 year = begin.v_YearBitField, month = begin.v_MonthBitField;
  while (year < end.v_YearBitField || (year == end.v_YearBitField && month < end.v_MonthBitField)) {
    days += month_length(year, month);
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  return static_cast<u32>(days);
}

// ---- adding and subtracting --------------------------------------------------------------------
namespace {

// The period added (its range already checked): 0, or the correction's fatal code when the
// sum lies in a year outside the range (the date is then left as summed).
u32 add_period(t_gda_DateBitField period, t_gda_DateBitField* date) {
  const u32 minutes = u32{date->v_MinutesBitField} + period.v_MinutesBitField;
  date->v_MinutesBitField = static_cast<u8>(minutes % 60);
  const u32 hours = u32{date->v_HourBitField} + period.v_HourBitField + minutes / 60;
  date->v_HourBitField = static_cast<u8>(hours % 24);
  // The day sum, added to day 0 of the month in steps of at most 28 days, each step moving
  // into the next month when it passes the month's length.
  u32 left = u32{date->v_DayBitField} + period.v_DayBitField + hours / 24;
  u32 day = 0, month = date->v_MonthBitField, year = date->v_YearBitField;
  while (left > 0) {
    const u32 step = left < 28 ? left : 28;
    day += step;
    left -= step;
    const u32 length = month_length(year, month);
    if (day > length) {
      day -= length;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
  month += period.v_MonthBitField;
  if (month > 12) {
    month -= 12;
    ++year;
  }
  year += period.v_YearBitField;
  date->v_DayBitField = static_cast<u8>(day);
  date->v_MonthBitField = static_cast<u8>(month);
  date->v_YearBitField = static_cast<u16>(year);
  if (gda3_08DateBitFieldValidity(date) != 0) return 0;
  if (!year_in_range(date->v_YearBitField)) return GDA_ERR_CORRECT_YEAR;
  gda3_31CorrectNoValidDateTime(date);
  return 0;
}

}  // namespace

void gda3_14DateAddPeriod(t_gda_DateBitField period, t_gda_DateBitField* date) {
  if (period.v_MinutesBitField > 59 || period.v_HourBitField > 23 || period.v_MonthBitField > 11) fatal(GDA_ERR_PERIOD);
  const u32 code = add_period(period, date);
  if (code != 0) fatal(code);
}

void gda3_161DateAddDay(u8 days, t_gda_DateBitField* date) {
  if (days > 30) fatal(GDA_ERR_ADD_DAYS);
  const u32 sum = u32{date->v_DayBitField} + days;
  if (date->v_MonthBitField == 12 && sum > 31) ++date->v_YearBitField;
  const u32 length = gda3_22NbDaysInMonth(*date);
  if (sum > length) {
    date->v_MonthBitField = static_cast<u8>(date->v_MonthBitField == 12 ? 1 : date->v_MonthBitField + 1);
    date->v_DayBitField = static_cast<u8>(sum - length);
  } else {
    date->v_DayBitField = static_cast<u8>(sum);
  }
}

void gda3_16DateSubDay(u8 days, t_gda_DateBitField* date) {
  if (days > 30) fatal(GDA_ERR_SUB_DAYS);
  const u32 day = date->v_DayBitField;
  if (days < day) {
    date->v_DayBitField = static_cast<u8>(day - days);
    return;
  }
  if (date->v_MonthBitField <= 1) {
    date->v_MonthBitField = 12;
    --date->v_YearBitField;
  } else {
    --date->v_MonthBitField;
  }
  if (date->v_MonthBitField == 2 && 28 + day <= days) {
    // Even February is passed: the result lies in January.
    const s32 over = static_cast<s32>(28 + day) - days;
    u32 d = 31 - static_cast<u32>(over < 0 ? -over : over) + (leap(date->v_YearBitField) ? 1 : 0);
    if (d == 32) {
      d = 1;  // 1 February
    } else {
      date->v_MonthBitField = 1;
    }
    date->v_DayBitField = static_cast<u8>(d);
    return;
  }
  date->v_DayBitField = static_cast<u8>(day + gda3_22NbDaysInMonth(*date) - days);
}

void gda3_17DateSubHour(u8 hours, t_gda_DateBitField* date) {
  if (hours > 23) fatal(GDA_ERR_SUB_HOURS);
  if (hours <= date->v_HourBitField) {
    date->v_HourBitField = static_cast<u8>(date->v_HourBitField - hours);
    return;
  }
  date->v_HourBitField = static_cast<u8>(date->v_HourBitField + 24 - hours);
  gda3_16DateSubDay(1, date);
}

void gda3_18DateSubMinute(u8 minutes, t_gda_DateBitField* date) {
  if (minutes > 59) fatal(GDA_ERR_SUB_MINUTES);
  if (minutes <= date->v_MinutesBitField) {
    date->v_MinutesBitField = static_cast<u8>(date->v_MinutesBitField - minutes);
    return;
  }
  date->v_MinutesBitField = static_cast<u8>(date->v_MinutesBitField + 60 - minutes);
  gda3_17DateSubHour(1, date);
}

// ---- time zones -------------------------------------------------------------------------------------
t_gda_DateBitField gda3_27AddTimeZoneToDateTime(t_gda_TimeZone zone, t_gda_DateBitField date) {
  if (gda3_08DateBitFieldValidity(&date) == 0 || !zone_shiftable(zone)) fatal(GDA_ERR_ADD_ZONE);
  if (zone.v_Sign == 0) {
    gda3_14DateAddPeriod(zone_period(zone), &date);
  } else {
    sub_period(zone_period(zone), &date);
  }
  return date;
}

t_gda_DateBitField gda3_28SubTimeZoneToDateTime(t_gda_TimeZone zone, t_gda_DateBitField date) {
  if (gda3_08DateBitFieldValidity(&date) == 0 || !zone_shiftable(zone)) fatal(GDA_ERR_SUB_ZONE);
  if (zone.v_Sign == 0) {
    sub_period(zone_period(zone), &date);
  } else {
    gda3_14DateAddPeriod(zone_period(zone), &date);
  }
  return date;
}

t_gda_DateBitField gda3_26UTCDateTimeToLocalDateTime(t_gda_DateBitField utc, t_gda_TimeZone zone) {
  return gda3_27AddTimeZoneToDateTime(zone, utc);
}

t_gda_DateBitField gda3_25LocalDateTimeToUTCDateTime(t_gda_DateBitField local, t_gda_TimeZone zone) {
  return gda3_28SubTimeZoneToDateTime(zone, local);
}

t_gda_TimeZone gda3_29DeltaTimeZone(t_gda_TimeZone zone1, t_gda_TimeZone zone2) {
  u32 magnitude;
  u8 sign;
  if (zone1.v_Sign == zone2.v_Sign) {
    if (zone2.v_Value >= zone1.v_Value) {
      magnitude = zone2.v_Value - zone1.v_Value;
      sign = zone2.v_Sign;
    } else {
      magnitude = zone1.v_Value - zone2.v_Value;
      sign = static_cast<u8>(zone2.v_Sign ^ 1);
    }
  } else {
    magnitude = u32{zone1.v_Value} + zone2.v_Value;
    sign = zone2.v_Sign;
  }
  if (magnitude > 127) fatal(GDA_ERR_ZONE_DELTA);  // not representable in seven bits
  t_gda_TimeZone d{};
  d.v_Sign = magnitude == 0 ? 0 : sign;
  d.v_Value = static_cast<u8>(magnitude);
  return d;
}

// ---- difference and correction ----------------------------------------------------------------------
namespace {

// 0 and the difference, or the fatal code that the arguments deserve.
u32 delta(const t_gda_DateBitField& begin, const t_gda_DateBitField& end, t_gda_DateBitField* out) {
  if (gda3_01DateTimeComparison(&begin, &end) == GDA_LATER) return GDA_ERR_DELTA_ORDER;
  if (gda3_08DateBitFieldValidity(&begin) == 0 || gda3_08DateBitFieldValidity(&end) == 0) return GDA_ERR_DELTA_INVALID;
  t_gda_DateBitField moved = end;
  gda3_17DateSubHour(begin.v_HourBitField, &moved);
  gda3_18DateSubMinute(begin.v_MinutesBitField, &moved);
  const u32 days = gda3_00DateComparison(begin, moved) == GDA_EQUAL ? 0 : gda3_23NbDaysBetweenDates(begin, moved);
  const u32 remainder = days % 365;
  if (remainder >= 60) return GDA_ERR_DELTA_REMAINDER;
  t_gda_DateBitField d{};
  d.v_YearBitField = static_cast<u16>(days / 365);
  d.v_MonthBitField = 0;
  d.v_DayBitField = static_cast<u8>(remainder < 30 ? remainder : 30);
  d.v_HourBitField = moved.v_HourBitField;
  d.v_MinutesBitField = moved.v_MinutesBitField;
  *out = d;
  return 0;
}

}  // namespace

t_gda_DateBitField gda3_36DeltaDateTimeTemp(t_gda_DateBitField begin, t_gda_DateBitField end) {
  t_gda_DateBitField d{};
  const u32 code = delta(begin, end, &d);
  if (code != 0) fatal(code);
  return d;
}

void gda3_31CorrectNoValidDateTime(t_gda_DateBitField* date) {
  if (date == nullptr) fatal(GDA_ERR_CORRECT_NULL);
  // No stepping back by days reaches a valid date in a year outside the range.
  if (!year_in_range(date->v_YearBitField)) fatal(GDA_ERR_CORRECT_YEAR);
  if (date->v_MinutesBitField > 59) date->v_MinutesBitField = 59;
  if (date->v_HourBitField > 23) date->v_HourBitField = 23;
  if (date->v_DayBitField == 0) date->v_DayBitField = 1;
  if (date->v_MonthBitField == 0) date->v_MonthBitField = 1;
  if (date->v_MonthBitField > 12) date->v_MonthBitField = 12;
  if (date->v_DayBitField > a_gda_MonthDayNumber[date->v_MonthBitField]) {
    while (gda3_08DateBitFieldValidity(date) == 0) gda3_16DateSubDay(1, date);
  }
}

// ---- text ---------------------------------------------------------------------------------------------
u8 gda3_05DateAsciiToBitField(const t_gda_DateAscii* ascii, t_gda_DateBitField* date) {
  u8 result = 1;
  auto capped = [&result](u32 v, u32 cap) {
    if (v > cap) {
      result = 0;
      return cap;
    }
    return v;
  };
  date->v_YearBitField = static_cast<u16>(capped(parse_field(ascii->v_YearAscii, 4), 4500));
  date->v_MonthBitField = static_cast<u8>(capped(parse_field(ascii->v_MonthAscii, 2), 15));
  date->v_DayBitField = static_cast<u8>(capped(parse_field(ascii->v_DayAscii, 2), 31));
  date->v_HourBitField = static_cast<u8>(capped(parse_field(ascii->v_HourAscii, 2), 31));
  const u32 minutes = parse_field(ascii->v_MinutesAscii, 2);
  if (minutes > 63) {
    date->v_MinutesBitField = 63;
    return 0;
  }
  date->v_MinutesBitField = static_cast<u8>(minutes);
  date->v_SecondsBitField = 0;
  return result;
}

u8 gda3_32DateBitFieldToIso8601(const t_gda_DateBitField* date, u8 type, char* text, u8* length) {
  if (date == nullptr || text == nullptr || length == nullptr) fatal(GDA_ERR_ISO_NULL);
  u32 y = date->v_YearBitField % 10000;
  for (u32 i = 0; i < 4; ++i) {
    text[3 - i] = static_cast<char>('0' + y % 10);
    y /= 10;
  }
  put2(text + 4, date->v_MonthBitField % 100);
  put2(text + 6, date->v_DayBitField % 100);
  text[8] = 'T';
  put2(text + 9, date->v_HourBitField % 100);
  put2(text + 11, date->v_MinutesBitField % 100);
  text[13] = '0';
  text[14] = '0';
  u8 n = 15;
  if (type == GDA_ISO_TYPE_UTC) text[n++] = 'Z';
  text[n] = '\0';
  *length = n;
  return gda3_08DateBitFieldValidity(date) != 0 ? GDA_ISO_OK : GDA_ISO_RANGE;
}

u8 gda3_33Iso8601ToDateBitField(const char* text, const u8* length, const t_gda_DateBitField* current,
                                t_gda_DateBitField* date, u8* type) {
  if (text == nullptr || length == nullptr || date == nullptr || type == nullptr) return GDA_ISO_NULL;
  const u32 len = *length;
  if (len >= 21) return GDA_ISO_SYNTAX;
  u32 t = kNone;
  for (u32 i = 0; i < len; ++i) {
    if (text[i] == 'T') {
      t = i;
      break;
    }
  }
  if (t == kNone) return GDA_ISO_SYNTAX;
  const bool utc = len > t + 1 && text[len - 1] == 'Z';
  const char* d = text;
  const u32 dlen = t;
  const char* tm = text + t + 1;
  const u32 tlen = len - t - 1 - (utc ? 1 : 0);
  const bool extended = (t >= 4 && text[t - 3] == '-') || (t + 3 < len && text[t + 3] == ':');

  u32 year = kNone, month = kNone, day = kNone, century = kNone, hour = kNone, minutes = 0;
  if (extended) {
    switch (dlen) {
      case 2: if (!digits_with(d, 2, '-', kNone, kNone)) return GDA_ISO_SYNTAX; day = number(d, 2); break;
      case 5:
        if (!digits_with(d, 5, '-', 2, kNone)) return GDA_ISO_SYNTAX;
        month = number(d, 2), day = number(d + 3, 2);
        break;
      case 8:
        if (!digits_with(d, 8, '-', 2, 5)) return GDA_ISO_SYNTAX;
        century = 0, year = number(d, 2), month = number(d + 3, 2), day = number(d + 6, 2);
        break;
      case 10:
        if (!digits_with(d, 10, '-', 4, 7)) return GDA_ISO_SYNTAX;
        year = number(d, 4), month = number(d + 5, 2), day = number(d + 8, 2);
        break;
      default: return GDA_ISO_SYNTAX;
    }
    switch (tlen) {
      case 2: if (!digits_with(tm, 2, ':', kNone, kNone)) return GDA_ISO_SYNTAX; hour = number(tm, 2); break;
      case 5:
        if (!digits_with(tm, 5, ':', 2, kNone)) return GDA_ISO_SYNTAX;
        hour = number(tm, 2), minutes = number(tm + 3, 2);
        break;
      case 8:
        if (!digits_with(tm, 8, ':', 2, 5)) return GDA_ISO_SYNTAX;
        hour = number(tm, 2), minutes = number(tm + 3, 2);
        break;
      default: return GDA_ISO_SYNTAX;
    }
  } else {
    if (!digits_with(d, dlen, '-', kNone, kNone) || !digits_with(tm, tlen, ':', kNone, kNone)) return GDA_ISO_SYNTAX;
    switch (dlen) {
      case 2: day = number(d, 2); break;
      case 4: month = number(d, 2), day = number(d + 2, 2); break;
      case 6: century = 0, year = number(d, 2), month = number(d + 2, 2), day = number(d + 4, 2); break;
      case 8: year = number(d, 4), month = number(d + 4, 2), day = number(d + 6, 2); break;
      default: return GDA_ISO_SYNTAX;
    }
    switch (tlen) {
      case 2: hour = number(tm, 2); break;
      case 4: case 6: hour = number(tm, 2), minutes = number(tm + 2, 2); break;
      default: return GDA_ISO_SYNTAX;
    }
  }

  // The parts the text does not give come from the current date.
  const bool month_given = month != kNone;
  const bool year_given = year != kNone && century == kNone;
  const bool needs_current = !month_given || !year_given;
  const bool defaulted = needs_current && current == nullptr;
  if (century != kNone) year += current != nullptr ? current->v_YearBitField / 100 * 100 : 0;
  if (year == kNone) year = current != nullptr ? current->v_YearBitField : 0;
  if (month == kNone) month = current != nullptr ? current->v_MonthBitField : 0;

  t_gda_DateAscii ascii{};
  field(ascii.v_YearAscii, year, 4);
  field(ascii.v_MonthAscii, month, 2);
  field(ascii.v_DayAscii, day, 2);
  field(ascii.v_HourAscii, hour, 2);
  field(ascii.v_MinutesAscii, minutes, 2);
  t_gda_DateBitField parsed{};
  const u8 in_range = gda3_05DateAsciiToBitField(&ascii, &parsed);
  *type = utc ? GDA_ISO_TYPE_UTC : GDA_ISO_TYPE_LOCAL;
  if (defaulted) {
    // Only the parts the text gave can be checked.
    if (in_range == 0 || parsed.v_HourBitField > 23 || parsed.v_MinutesBitField > 59 || parsed.v_DayBitField < 1 ||
        (month_given && (parsed.v_MonthBitField < 1 || parsed.v_MonthBitField > 12 ||
                         parsed.v_DayBitField > month_length(year_given ? year : 2000, parsed.v_MonthBitField)))) {
      return GDA_ISO_RANGE;
    }
    *date = parsed;
    return GDA_ISO_DEFAULTED;
  }
  if (in_range == 0 || gda3_08DateBitFieldValidity(&parsed) == 0) return GDA_ISO_RANGE;
  *date = parsed;
  return GDA_ISO_OK;
}

u8 gda3_35Iso8601ToTimeZone(const char* text, const u8* length, t_gda_TimeZone* zone) {
  if (text == nullptr || length == nullptr || zone == nullptr) fatal(GDA_ERR_ZONE_NULL);
  const u32 len = *length;
  const bool shape = (len == 3 && digits_with(text + 1, 2, ':', kNone, kNone)) ||
                     (len == 5 && digits_with(text + 1, 4, ':', kNone, kNone)) ||
                     (len == 6 && digits_with(text + 1, 5, ':', 2, kNone));
  if (!shape || (text[0] != '+' && text[0] != '-')) {
    *zone = t_gda_TimeZone{};
    return GDA_ISO_SYNTAX;
  }
  const u32 hh = number(text + 1, 2);
  const u32 mm = len == 3 ? 0 : number(text + (len == 5 ? 3 : 4), 2);
  const u8 sign = text[0] == '-' ? 1 : 0;
  const u32 quarters = (hh * 60 + mm) / 15;
  if (mm > 59 || quarters > (sign == 0 ? GDA_ZONE_MAX_EAST : GDA_ZONE_MAX_WEST)) {
    *zone = t_gda_TimeZone{};
    return GDA_ISO_RANGE;
  }
  zone->v_Sign = quarters == 0 ? 0 : sign;
  zone->v_Value = static_cast<u8>(quarters);
  return mm % 15 != 0 ? GDA_ISO_NOT_QUARTER : GDA_ISO_OK;
}

// ---- checks for outside data -------------------------------------------------------------------------
u8 gda3_40TimeZoneValidity(t_gda_TimeZone zone) {
  return zone.v_Value <= (zone.v_Sign == 0 ? GDA_ZONE_MAX_EAST : GDA_ZONE_MAX_WEST) ? 1 : 0;
}

u8 gda3_41CheckedDeltaDateTime(const t_gda_DateBitField* begin, const t_gda_DateBitField* end,
                               t_gda_DateBitField* difference) {
  t_gda_DateBitField d{};
  if (delta(*begin, *end, &d) != 0) return GDA_ISO_RANGE;
  *difference = d;
  return 0;
}

u8 gda3_42CheckedDateAddPeriod(t_gda_DateBitField period, t_gda_DateBitField* date) {
  if (gda3_08DateBitFieldValidity(date) == 0) return GDA_ISO_RANGE;
  if (period.v_MinutesBitField > 59 || period.v_HourBitField > 23 || period.v_MonthBitField > 11) return GDA_ISO_RANGE;
  t_gda_DateBitField sum = *date;
  if (add_period(period, &sum) != 0) return GDA_ISO_RANGE;
  *date = sum;
  return 0;
}

namespace {

// The shifted date, or false when it would leave the years of the range.
bool shift_checked(const t_gda_DateBitField* in, t_gda_TimeZone zone, bool to_local, t_gda_DateBitField* out) {
  if (in == nullptr || out == nullptr || gda3_08DateBitFieldValidity(in) == 0 || gda3_40TimeZoneValidity(zone) == 0) {
    return false;
  }
  // A zone moves a date by less than a day: only the first and the last day of the range
  // can leave it.
  const bool adds = (zone.v_Sign == 0) == to_local;
  const t_gda_DateBitField& d = *in;
  if (zone.v_Value != 0) {
    if (adds && d.v_YearBitField == kLastYear && d.v_MonthBitField == 12 && d.v_DayBitField == 31) {
      const u32 minutes = u32{d.v_HourBitField} * 60 + d.v_MinutesBitField + u32{zone.v_Value} * 15;
      if (minutes >= 24 * 60) return false;
    }
    if (!adds && d.v_YearBitField == kFirstYear && d.v_MonthBitField == 1 && d.v_DayBitField == 1) {
      if (u32{d.v_HourBitField} * 60 + d.v_MinutesBitField < u32{zone.v_Value} * 15) return false;
    }
  }
  *out = to_local ? gda3_26UTCDateTimeToLocalDateTime(d, zone) : gda3_25LocalDateTimeToUTCDateTime(d, zone);
  return true;
}

}  // namespace

u8 gda3_43CheckedUTCToLocal(const t_gda_DateBitField* utc, t_gda_TimeZone zone, t_gda_DateBitField* local) {
  return shift_checked(utc, zone, true, local) ? 0 : GDA_ISO_RANGE;
}

u8 gda3_44CheckedLocalToUTC(const t_gda_DateBitField* local, t_gda_TimeZone zone, t_gda_DateBitField* utc) {
  return shift_checked(local, zone, false, utc) ? 0 : GDA_ISO_RANGE;
}
