// SPA's name conversions (see storage/spa.h): UCS-2 names of the requests to the UTF-8
// names the file systems store, and back.
//
// Users: SPA for every named request and the file-name request; other processes that
// show the names. Load: one name per request.
#include <cstring>

#include "init/defense.h"
#include "storage/spa.h"
#include "storage/utf.h"

namespace {
bool surrogate(u16 c) { return c >= 0xD800 && c <= 0xDFFF; }
}  // namespace

u8 spa3_14ConvertUCS2ToUTF8(const u16* ucs2, char* utf8) {
  if (ucs2 == nullptr || utf8 == nullptr || ucs2[0] > SPA_NAME_MAX) return 2;
  const u16 n = ucs2[0];
  utf8[0] = '\0';
  // UCS-2 carries no pairs: a surrogate alone is not a character.
  for (u16 i = 1; i <= n; ++i) {
    if (surrogate(ucs2[i])) return 0;
  }
  if (n == 0) return 1;
  // Three bytes per character at most: 51 characters may not fit the stored name's 136.
  const int len = tffs::utf16_utf8(ucs2 + 1, n, reinterpret_cast<u8*>(utf8), SPA_POSIX_NAME);
  if (len < 0) {
    utf8[0] = '\0';
    return 3;
  }
  utf8[len] = '\0';
  return 1;
}

u8 spa3_15ConvertUTF8ToUCS2(const char* utf8, u16* ucs2) {
  if (utf8 == nullptr || ucs2 == nullptr) return 2;
  const u32 bytes = static_cast<u32>(std::strlen(utf8));
  if (tffs::is_utf8(reinterpret_cast<const u8*>(utf8), bytes) == 0) return 0;
  // A well-formed name has no more UTF-16 units than bytes.
  auto* units = static_cast<u16*>(RtkGetMemoryNoTrap((bytes + 1) * sizeof(u16)));
  if (units == nullptr) return 6;
  const int n = bytes == 0 ? 0 : tffs::utf8_utf16(reinterpret_cast<const u8*>(utf8), bytes, units, bytes + 1);
  u8 result = 1;
  if (n < 0) {
    result = 0;
  } else {
    for (int i = 0; i < n; ++i) {
      if (surrogate(units[i])) result = 0;  // a character beyond what UCS-2 can carry
    }
  }
  if (result == 1) {
    u32 count = static_cast<u32>(n);
    if (count > SPA_NAME_MAX) {
      din3_0GeneralDefense(DIN_NON_FATAL, SPA_ERR_NAME_CUT, 0, 0);
      count = SPA_NAME_MAX;
    }
    ucs2[0] = static_cast<u16>(count);
    std::memcpy(ucs2 + 1, units, count * sizeof(u16));
  }
  RtkReleaseMemory(units);
  return result;
}
