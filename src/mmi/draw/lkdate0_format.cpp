// Date, time and number texts (see mmi_draw/lk_date.h).
//
// Each date layout is a row of two printed forms (day first, year first), chosen further by
// the date system (S: not Gregorian), the text language zone (Z: right to left) and the
// language itself; the texts are printed into the caller's buffer.
#include "mmi_draw/lk_date.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apps_general/tmdt.h"
#include "apps_settings/arabic.h"
#include "apps_settings/settings.h"
#include "clock/hclk.h"
#include "kernel/rtk.h"
#include "mmi_core/lk_text.h"
#include "mms/mms_media.h"

namespace {

enum : u8 { LANG_ENGLISH = 1, LANG_ARABIC = 2, LANG_FARSI = 3, LANG_URDU = 4, LANG_FRENCH = 5 };

// Copies at most `max` bytes of a name (and a terminator).
void copy_name(char* out, const char* name, size_t max) {
  const size_t n = strnlen(name, max);
  std::memcpy(out, name, n);
  out[n] = '\0';
}

// Texts of the month and weekday names.
constexpr u16 kMonthText[12] = {6484, 6485, 6486, 6487, 6488, 6489, 6490, 6491, 6492, 6493, 6494, 6495};
constexpr u16 kFullMonthText[12] = {3458, 3459, 3460, 3461, 1070, 3462, 3463, 3464, 3465, 3466, 3467, 3468};
constexpr u16 kArabicMonthText = 6496;  // 6496..6507
constexpr u16 kFarsiMonthText = 6508;   // 6508..6519

// Marks of the 12-hour form in the Arabic-script languages, UTF-8.
constexpr const char* kFarsiAm = "\xD9\x82";   // U+0642
constexpr const char* kFarsiPm = "\xD8\xA8";   // U+0628
constexpr const char* kArabicAm = "\xD8\xB5";  // U+0635
constexpr const char* kArabicPm = "\xD9\x85";  // U+0645

// The AM and PM texts of the 12-hour form's last layout.
constexpr u16 kTextAm = 184;
constexpr u16 kTextPm = 1423;

}  // namespace

const char* GetMonthString(u8 Month) {
  return lk_get_text(Month >= 1 && Month <= 12 ? kMonthText[Month - 1] : 0);
}

const char* GetFullMonthString(u8 Month) {
  return lk_get_text(Month >= 1 && Month <= 12 ? kFullMonthText[Month - 1] : 0);
}

const char* GetMonthString_DateSystem(u8 Month) {
  if (Month < 1 || Month > 12) return lk_get_text(0);
  switch (GetCurrentDateSystem()) {
    case DATE_SYSTEM_ARABIC: return lk_get_text(u16(kArabicMonthText + Month - 1));
    case DATE_SYSTEM_FARSI: return lk_get_text(u16(kFarsiMonthText + Month - 1));
    default: return lk_get_text(kMonthText[Month - 1]);
  }
}

const char* GetWhatdayString(u8 Whatday) {
  struct Row {
    const u8* column;
    u16 text;
  };
  const Row rows[] = {{&MON, 1129}, {&TUE, 1897}, {&WED, 2014}, {&THU, 1849},
                      {&FRI, 776},  {&SAT, 1594}, {&SUN, 1786}};
  for (const Row& r : rows)
    if (*r.column == Whatday) return lk_get_text(r.text);
  return lk_get_text(0);
}

// ---- dates ------------------------------------------------------------------------------------

void lk_GetDateStringByDateSystem(char* p_Str, const void* t_Date, u8 v_Format, u8 v_Type, u8 DateSystemSrc,
                                  u8 DateSystemDst) {
  if (p_Str == nullptr) return;
  Date_t date{};
  if (t_Date != nullptr)
    std::memcpy(&date, t_Date, sizeof date);
  else
    lk_RtcGetDate(&date);
  if (v_Format == LK_FORMAT_SETTING) v_Format = DateFormat;
  if (v_Format > LK_DATE_YEAR_FIRST || v_Type >= D_TYPE_COUNT) return;

  const u32 packed = datesys_Pack(date.year, date.month, date.day);
  if (DateSystemSrc == DATE_SYSTEM_GREGORIAN && DateSystemDst == DATE_SYSTEM_ARABIC) {
    SetArabicDate(&date.year, &date.month, &date.day, packed);
  } else if (DateSystemSrc == DATE_SYSTEM_GREGORIAN && DateSystemDst == DATE_SYSTEM_FARSI) {
    SetFarsiDate(&date.year, &date.month, &date.day, packed);
  } else if (DateSystemSrc == DATE_SYSTEM_ARABIC && DateSystemDst != DATE_SYSTEM_ARABIC) {
    SetGregorianDateFromArabicDate(&date.year, &date.month, &date.day, date.year, date.month, date.day);
    if (DateSystemDst == DATE_SYSTEM_FARSI)
      SetFarsiDate(&date.year, &date.month, &date.day, datesys_Pack(date.year, date.month, date.day));
  } else if (DateSystemSrc == DATE_SYSTEM_FARSI && DateSystemDst != DATE_SYSTEM_FARSI) {
    SetGregorianDateFromFarsiDate(&date.year, &date.month, &date.day, date.year, date.month, date.day);
    if (DateSystemDst == DATE_SYSTEM_ARABIC)
      SetArabicDate(&date.year, &date.month, &date.day, datesys_Pack(date.year, date.month, date.day));
  }

  char W[31];
  char Mon[31];
  char Full[61] = "";
  copy_name(W, GetWhatdayString(date.weekday), 30);
  copy_name(Mon, GetMonthString_DateSystem(date.month), 30);
  if (v_Type == D_TYPE_MY_FULL) copy_name(Full, GetFullMonthString(date.month), 60);

  const bool S = GetCurrentDateSystem() != DATE_SYSTEM_GREGORIAN;
  const bool Z = GetTextLanguageZone() == 2;
  const bool N = S || Z;
  const u8 lang = GetCurrentTextLanguage();
  const bool farsi_or_urdu = lang == LANG_FARSI || lang == LANG_URDU;
  const int YYYY = date.year;
  const int YY = date.year % 100;
  const int MM = date.month;
  const int DD = date.day;
  const bool day_first = v_Format == LK_DATE_DAY_FIRST;
  char* const s = p_Str;

  switch (v_Type) {
    case D_TYPE_YMD_SLASH:
    case D_TYPE_DMY_SLASH:
      if (day_first) std::sprintf(s, "%02d/%02d/%04d", DD, MM, YYYY);
      else std::sprintf(s, "%04d/%02d/%02d", YYYY, MM, DD);
      break;
    case D_TYPE_YMD_POINT:
      if (day_first) std::sprintf(s, "%02d.%02d.%04d", DD, MM, YYYY);
      else std::sprintf(s, "%04d.%02d.%02d", YYYY, MM, DD);
      break;
    case D_TYPE_YMDW_02:
      if (day_first) {
        if (N) std::sprintf(s, "%s %02d/%02d/%02d", W, DD, MM, YY);
        else std::sprintf(s, "%s %02d %s %02d", W, DD, Mon, YY);
      } else {
        if (N) std::sprintf(s, "%s %02d%02d/%02d", W, YY, MM, DD);
        else std::sprintf(s, "%02d %s %02d %s", YY, Mon, DD, W);
      }
      break;
    case D_TYPE_YMDW_04:
      if (day_first) std::sprintf(s, "%s %02d %s %04d", W, DD, Mon, YYYY);
      else std::sprintf(s, "%04d %s %02d %s", YYYY, Mon, DD, W);
      break;
    case D_TYPE_MDW:
      if (day_first) {
        if (S && Z) std::sprintf(s, "%s %02d/%02d", W, MM, DD);
        else if (S) std::sprintf(s, "%s %02d/%02d", W, DD, MM);
        else if (Z) std::sprintf(s, "%s %s/%02d", W, Mon, DD);
        else std::sprintf(s, "%s %02d %s", W, DD, Mon);
      } else {
        if (S && Z) std::sprintf(s, "%s %02d/%02d", W, DD, MM);
        else if (S) std::sprintf(s, "%s %02d/%02d", W, MM, DD);
        else if (Z) std::sprintf(s, "%s %02d/%s", W, DD, Mon);
        else std::sprintf(s, "%s %s %02d", W, Mon, DD);
      }
      break;
    case D_TYPE_MDY:
      if (day_first) {
        if (N) std::sprintf(s, "%02d/%02d/%04d", DD, MM, YYYY);
        else std::sprintf(s, "%02d %s %04d", DD, Mon, YYYY);
      } else {
        if (N) std::sprintf(s, "%04d/%02d/%02d", YYYY, MM, DD);
        else std::sprintf(s, "%04d %s %02d", YYYY, Mon, DD);
      }
      break;
    case D_TYPE_MDY_02:
      if (day_first) {
        if (S && Z) std::sprintf(s, "%02d/%02d/%02d", DD, MM, YY);
        else std::sprintf(s, "%02d %s %02d", DD, Mon, YY);
      } else {
        if (N) std::sprintf(s, "%02d/%02d/%02d", YY, MM, DD);
        else std::sprintf(s, "%02d %s %02d", YY, Mon, DD);
      }
      break;
    case D_TYPE_WD_IDLE:
      if (Z) std::sprintf(s, "%02d %s", DD, W);
      else std::sprintf(s, "%s %02d", W, DD);
      break;
    case D_TYPE_M_IDLE: std::sprintf(s, "%s", Mon); break;
    case D_TYPE_MD_IDLE:
      if (day_first) {
        if (S && Z) std::sprintf(s, "%s/%02d", Mon, DD);
        else if (!S && lang == LANG_ARABIC) std::sprintf(s, "%02d/%02d", DD, MM);
        else if (!S && farsi_or_urdu) std::sprintf(s, "%s/%02d", Mon, DD);
        else std::sprintf(s, "%02d %s", DD, Mon);
      } else {
        if (S && Z) std::sprintf(s, "%02d/%s", DD, Mon);
        else if (!S && lang == LANG_ARABIC) std::sprintf(s, "%02d/%02d", MM, DD);
        else if (!S && farsi_or_urdu) std::sprintf(s, "%02d/%s", DD, Mon);
        else std::sprintf(s, "%s %02d", Mon, DD);
      }
      break;
    case D_TYPE_W_IDLE: std::sprintf(s, "%s", W); break;
    case D_TYPE_YM:
      if (day_first) {
        if (N) std::sprintf(s, "%02d/%02d", MM, YYYY);
        else std::sprintf(s, "%s %04d", Mon, YYYY);
      } else {
        if (N) std::sprintf(s, "%04d/%02d", YYYY, MM);
        else std::sprintf(s, "%04d %s", YYYY, Mon);
      }
      break;
    case D_TYPE_MDW2:
      if (day_first) {
        if (N) std::sprintf(s, "%s %02d/%02d", W, DD, MM);
        else std::sprintf(s, "%02d %s %s", DD, Mon, W);
      } else {
        if (N && lang == LANG_URDU) std::sprintf(s, " %s %02d/%02d", W, DD, MM);
        else if (N) std::sprintf(s, " %s %02d/%02d", W, MM, DD);
        else std::sprintf(s, " %s %02d %s", Mon, DD, W);
      }
      break;
    case D_TYPE_YMD:
      if (!day_first) std::sprintf(s, "%04d%02d%02dT", YYYY, MM, DD);
      break;
    case D_TYPE_MY_FULL:
      if (day_first) std::sprintf(s, "%s %04d", Full, YYYY);
      else std::sprintf(s, "%04d %s", YYYY, Full);
      break;
    case D_TYPE_DMY_02:
      if (day_first) {
        if (Z) std::sprintf(s, "%02d/%2s/%02d", DD, Mon, YY);
        else std::sprintf(s, "%02d %s. %02d", DD, Mon, YY);
      } else {
        if (Z) std::sprintf(s, "%02d/%2s/%02d", YY, Mon, DD);
        else std::sprintf(s, "%02d %s. %02d", YY, Mon, DD);
      }
      break;
    case D_TYPE_MD:
      if (day_first) {
        if (N) std::sprintf(s, "%02d/%02d", DD, MM);
        else std::sprintf(s, "%02d %s", DD, Mon);
      } else {
        if (N) std::sprintf(s, "%02d/%02d", MM, DD);
        else std::sprintf(s, "%s %02d", Mon, DD);
      }
      break;
    case D_TYPE_MD_SLASH:
      if (day_first) std::sprintf(s, "%02d/%02d", DD, MM);
      else std::sprintf(s, "%02d/%02d", MM, DD);
      break;
    case D_TYPE_YM_DATE_FORMAT:
      if (day_first) {
        if (S && Z) std::sprintf(s, "%04d/%s", YYYY, Mon);
        else if (S) std::sprintf(s, "%s %04d", Mon, YYYY);
        else if (lang == LANG_ARABIC) std::sprintf(s, "%02d/%04d", MM, YYYY);
        else if (farsi_or_urdu) std::sprintf(s, "%04d/%s", YYYY, Mon);
        else std::sprintf(s, "%s %04d", Mon, YYYY);
      } else {
        if (S && Z) std::sprintf(s, "%s/%04d", Mon, YYYY);
        else if (S) std::sprintf(s, "%04d %s", YYYY, Mon);
        else if (lang == LANG_ARABIC) std::sprintf(s, "%04d/%02d", YYYY, MM);
        else if (farsi_or_urdu) std::sprintf(s, "%s/%04d", Mon, YYYY);
        else std::sprintf(s, "%04d %s", YYYY, Mon);
      }
      break;
    default: break;
  }
}

void lk_GetDateString(char* p_Str, const void* t_Date, u8 v_Format, u8 v_Type) {
  lk_GetDateStringByDateSystem(p_Str, t_Date, v_Format, v_Type, DATE_SYSTEM_GREGORIAN, DATE_SYSTEM_GREGORIAN);
}

// ---- times ------------------------------------------------------------------------------------

void lk_GetTimeString(char* p_Str, const void* p_Time, u8 v_Format, u8 v_AmPmType) {
  if (p_Str == nullptr) return;
  Time_t t{};
  if (p_Time != nullptr)
    std::memcpy(&t, p_Time, sizeof t);
  else
    lk_RtcGetTime(&t);
  if (v_Format == LK_FORMAT_SETTING) v_Format = TimeFormat;
  char* const s = p_Str;
  if (v_Format == 0) {
    if (v_AmPmType == 5) std::sprintf(s, "%02d:%02d:%02d", t.hrs, t.mins, t.seconds);
    else if (v_AmPmType == 11) std::sprintf(s, "%02d%02d%02d", t.hrs, t.mins, t.seconds);
    else std::sprintf(s, "%02d:%02d", t.hrs, t.mins);
    return;
  }
  if (v_Format != 1) return;

  lk_ChangeTimeFormat(&t, 1);
  const bool pm = t.hrs_AM_PM != 0;
  const int h = t.hrs;
  const int m = t.mins;
  const int sec = t.seconds;
  const u8 lang = GetCurrentTextLanguage();
  if (lang == LANG_FARSI || lang == LANG_ARABIC) {
    const char* mark = lang == LANG_FARSI ? (pm ? kFarsiPm : kFarsiAm) : (pm ? kArabicPm : kArabicAm);
    switch (v_AmPmType) {
      case 0: case 1: case 2: case 3: std::sprintf(s, "%d:%02d%s", h, m, mark); break;
      case 4: std::sprintf(s, "%02d:%02d%s", h, m, mark); break;
      case 5: case 6: case 7: case 8: case 9: std::sprintf(s, "%d:%02d%02d%s", h, m, sec, mark); break;
      case 10: std::sprintf(s, "%d%s", h, mark); break;
      case 12: std::sprintf(s, "%d:%02d%s", h, m, pm ? "PM" : "AM"); break;
      default: std::sprintf(s, "%02d:%02d", h, m); break;
    }
    return;
  }
  const char* const big = pm ? "PM" : "AM";
  const char* const letter = pm ? "P" : "A";
  const char* const small = pm ? "pm" : "am";
  const char* const small_letter = pm ? "p" : "a";
  switch (v_AmPmType) {
    case 0: std::sprintf(s, "%d:%02d%s", h, m, big); break;
    case 1: std::sprintf(s, "%d:%02d%s", h, m, letter); break;
    case 2: std::sprintf(s, "%d:%02d%s", h, m, small); break;
    case 3: std::sprintf(s, "%d:%02d%s", h, m, small_letter); break;
    case 4: std::sprintf(s, "%s%02d:%02d", letter, h, m); break;
    case 5: case 6: std::sprintf(s, "%d:%02d%02d%s", h, m, sec, big); break;
    case 7: std::sprintf(s, "%d:%02d%02d%s", h, m, sec, letter); break;
    case 8: std::sprintf(s, "%d:%02d%02d%s", h, m, sec, small); break;
    case 9: std::sprintf(s, "%d:%02d%02d%s", h, m, sec, small_letter); break;
    case 10: std::sprintf(s, "%02d%s", h, big); break;
    case 11: std::sprintf(s, "%02d%02d%02d", h, m, sec); break;
    case 14: std::sprintf(s, "%d:%02d%s", h, m, lk_get_text(pm ? kTextPm : kTextAm)); break;
    default: std::sprintf(s, "%02d:%02d", h, m); break;
  }
}

void lk_ChangeTimeFormat(Time_t* p_Time, u8 v_Format) {
  if (p_Time == nullptr) return;
  if (v_Format == 1) {
    if (p_Time->hrs_12_24 != 0) return;
    if (p_Time->hrs < 12) {
      p_Time->hrs_AM_PM = 0;
      if (p_Time->hrs == 0) p_Time->hrs = 12;
    } else {
      p_Time->hrs_AM_PM = 1;
      if (p_Time->hrs > 12) p_Time->hrs = u8(p_Time->hrs - 12);
    }
    p_Time->hrs_12_24 = 1;
  } else if (v_Format == 0) {
    if (p_Time->hrs_12_24 != 1) return;
    if (p_Time->hrs_AM_PM == 0) {
      if (p_Time->hrs == 12) p_Time->hrs = 0;
    } else if (p_Time->hrs_AM_PM == 1) {
      if (p_Time->hrs < 12) p_Time->hrs = u8(p_Time->hrs + 12);
    } else {
      return;
    }
    p_Time->hrs_12_24 = 0;
  }
}

// ---- parsing ----------------------------------------------------------------------------------

void lk_GetStringDate(Date_t* p_Date, const char* p_Str, u8 v_Format) {
  if (p_Date == nullptr || p_Str == nullptr) return;
  constexpr size_t kMax = 21;
  char* copy = static_cast<char*>(RtkGetMemoryNoTrap(kMax + 1));
  if (copy == nullptr) return;
  copy_name(copy, p_Str, kMax);
  // The pieces between "/" in the order of the text; empty pieces are skipped.
  int values[3];
  int found = 0;
  for (char* p = copy; *p != '\0' && found < 3;) {
    char* end = std::strchr(p, '/');
    if (end != nullptr) *end = '\0';
    if (*p != '\0') values[found++] = std::atoi(p);
    if (end == nullptr) break;
    p = end + 1;
  }
  RtkReleaseMemory(copy);
  if (v_Format == 0) {
    if (found > 0) p_Date->day = u8(values[0]);
    if (found > 1) p_Date->month = u8(values[1]);
    if (found > 2) p_Date->year = u16(values[2]);
  } else {
    if (found > 0) p_Date->year = u16(values[0]);
    if (found > 1) p_Date->month = u8(values[1]);
    if (found > 2) p_Date->day = u8(values[2]);
  }
}

void lk_GetStringTime(char* p_Str, Time_t* p_Time, u8 v_Format, u8 v_AMPM) {
  if (p_Str == nullptr || p_Time == nullptr) return;
  const char* hours = tmdt2_Strtok(p_Str, ":");
  const char* minutes = tmdt2_Strtok(nullptr, ":");
  if (hours != nullptr) p_Time->hrs = u8(std::atoi(hours));
  if (minutes != nullptr) p_Time->mins = s8(std::atoi(minutes));
  p_Time->hrs_12_24 = v_Format;
  if (v_Format == 1) p_Time->hrs_AM_PM = v_AMPM;
}

void lk_ChangeDatationToDateTime(const char* p_Datation, Date_t* p_Date, Time_t* p_Time) {
  if (p_Datation == nullptr || p_Date == nullptr || p_Time == nullptr) return;
  *p_Date = Date_t{};
  *p_Time = Time_t{};
  const auto* b = reinterpret_cast<const u8*>(p_Datation);
  const u32 w = u32(b[0]) | u32(b[1]) << 8 | u32(b[2]) << 16 | u32(b[3]) << 24;
  p_Time->mins = s8(w & 0x3F);
  p_Time->hrs = u8(w >> 6 & 0x1F);
  p_Date->day = u8(w >> 11 & 0x1F);
  p_Date->month = u8(w >> 16 & 0x0F);
  p_Date->year = u16(w >> 20);
}

// ---- the clock --------------------------------------------------------------------------------

void lk_RtcGetDate(Date_t* p_Date) {
  if (p_Date == nullptr) return;
  t_hclk_Date_Time now{};
  RtcGetTimeAndDate(&now);
  p_Date->year = now.v_Year < 50 ? u16(now.v_Year + 2000) : now.v_Year;
  p_Date->month = now.v_Month;
  p_Date->day = now.v_Date;
  p_Date->weekday = tmdt2_GetWhatDay(p_Date->year, p_Date->month, p_Date->day);
}

void lk_RtcGetTime(Time_t* p_Time) {
  if (p_Time == nullptr) return;
  t_hclk_Date_Time now{};
  RtcGetTimeAndDate(&now);
  p_Time->seconds = now.v_Second;
  p_Time->mins = s8(now.v_Minute);
  p_Time->hrs = now.v_Hour;
  p_Time->hrs_12_24 = 0;
  p_Time->hrs_AM_PM = 0;
}

u32 RtcGetDateNTime32Bit() {
  t_hclk_Date_Time now{};
  RtcGetTimeAndDate(&now);
  // The clock's record holds the full year; a two-digit year (below 50: 20xx) or a year
  // counted from 1900 is widened as well.
  const u32 year = now.v_Year >= 1900 ? now.v_Year : now.v_Year < 50 ? now.v_Year + 2000u : now.v_Year + 1900u;
  if (now.v_Hour < 24 && now.v_Minute < 60 && year >= 1981 && year <= 2178 && now.v_Month < 13 && now.v_Date < 32)
    return u32(now.v_Hour) | u32(now.v_Minute) << 5 | (year - 1980) << 16 | u32(now.v_Month) << 22 |
           u32(now.v_Date) << 27;
  return 0;
}

// ---- numbers and strings ----------------------------------------------------------------------

char* itoa(int v_Cible, char* p_Chaine) {
  if (p_Chaine == nullptr) return p_Chaine;
  u32 v = v_Cible < 0 ? 0u - u32(v_Cible) : u32(v_Cible);
  char digits[10];
  int n = 0;
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v != 0 && n < 10);
  for (int i = 0; i < n; ++i) p_Chaine[i] = digits[n - 1 - i];
  p_Chaine[n] = '\0';
  return p_Chaine;
}

char* dtoa(double v_Cible, char* p_Chaine, int v_Radix) {
  if (p_Chaine == nullptr) return p_Chaine;
  // A radix below 2 has no places to count and one above 36 no digits to write.
  if (v_Radix < 2 || v_Radix > 36) {
    p_Chaine[0] = '\0';
    return p_Chaine;
  }
  double value = v_Cible < 0 ? -v_Cible : v_Cible;
  const double radix = v_Radix;
  int places = 0;
  double power = 1;
  while (power * radix <= value) {
    power *= radix;
    ++places;
  }
  int n = 0;
  for (int place = places; place >= 0; --place) {
    int d = 0;
    while ((d + 1) * power <= value) ++d;
    p_Chaine[n++] = char('0' + d);
    value -= d * power;
    power /= radix;
  }
  p_Chaine[n] = '\0';
  return p_Chaine;
}

int PhoneBookStrcmp(const char* p_S1, const char* p_S2) {
  const auto* a = reinterpret_cast<const unsigned char*>(p_S1);
  const auto* b = reinterpret_cast<const unsigned char*>(p_S2);
  for (;; ++a, ++b) {
    if (*a == 0 && *b == 0) return 0;
    if (*a == 0) return -1;
    if (*b == 0) return 1;
    if (*a != *b) return *a < *b ? -1 : 1;
  }
}

// ---- queries and adapters ---------------------------------------------------------------------

bool lk_IsSlowSliding() { return mmsmedia3_67CheckVideoPlaying(); }
bool CheckPopupTone() { return gv_Popup_tone == 0; }
bool GetAlertsOnCall() { return gv_alerts_on_call != 0; }

void* ZOZI_Malloc(int size) { return size <= 0 ? nullptr : RtkGetMemory(u32(size)); }
void ZOZI_Free(void* pMem) {
  if (pMem != nullptr) RtkReleaseMemory(pMem);
}
void* ZOZI_Memcpy(void* dest, const void* src, int count) {
  if (count > 0) std::memcpy(dest, src, size_t(count));
  return dest;
}
