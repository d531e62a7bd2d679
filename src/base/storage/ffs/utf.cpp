// UTF-8 / UTF-16 conversion of file names.
//
// Users: name validation of the NOR module (is_utf8), long names of the FAT module (both
// converters), InvalidName() of the path layer. Load: one short name at a time.
//
// One routine, utf8_sequence() (base/utf8.h), decides whether the bytes at a position start a
// well-formed character and how long it is; is_utf8() and utf8_utf16() both use it, so
// the checker and the decoder can never disagree. The decoder checks every continuation
// byte: taking them on trust would turn the overlong C0 AF into "/" and C0 80 into NUL.
#include "storage/utf.h"

#include "base/utf8.h"

#include "storage/fs_errno.h"
#include "storage/tffsal.h"

namespace tffs {

// The sequence check is the image's one UTF-8 check (base/utf8.h), which the string
// conversion library shares.
using base::utf8_code_point;
using base::utf8_sequence;

int is_utf8(const u8* utf8, u32 utf8_len) {
  if (utf8 == nullptr) return 0;
  u32 i = 0;
  while (i < utf8_len) {
    const u32 len = utf8_sequence(utf8 + i, utf8_len - i);
    if (len == 0) return 0;
    i += len;
  }
  return 1;
}

int utf8_utf16(const u8* utf8, u32 utf8_len, u16* utf16, u32 max_utf16_len) {
  if (utf8 == nullptr || utf16 == nullptr || max_utf16_len == 0) {
    SetErrno(FS_EINVAL);
    return -1;
  }
  u32 in = 0;
  u32 out = 0;
  while (in < utf8_len) {
    const u32 len = utf8_sequence(utf8 + in, utf8_len - in);
    if (len == 0) {
      SetErrno(FS_EINVAL);
      return -1;
    }
    const u32 cp = utf8_code_point(utf8 + in, len);
    in += len;
    if (out >= max_utf16_len) {
      SetErrno(FS_ENOSPC);
      return -1;
    }
    if (cp < 0x10000) {
      utf16[out++] = u16(cp);
    } else {
      // plane (1..16) minus one in bits 6-9 of the high unit, then the next 6 bits;
      // the last 10 bits in the low unit.
      utf16[out++] = u16(0xD800 + ((cp - 0x10000) >> 10));
      if (out >= max_utf16_len) {
        SetErrno(FS_ENOSPC);
        return -1;
      }
      utf16[out++] = u16(0xDC00 + (cp & 0x3FF));
    }
  }
  return int(out);
}

int utf16_utf8(const u16* utf16, u32 utf16_len, u8* utf8, u32 max_utf8_len) {
  if (utf16 == nullptr || utf8 == nullptr || max_utf8_len == 0) {
    SetErrno(FS_EINVAL);
    return -1;
  }
  u32 in = 0;
  u32 out = 0;
  while (in < utf16_len) {
    const u32 unit = utf16[in++];
    u32 cp = unit;
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      // Only a high surrogate followed by a low one forms a character; anything else
      // is an unpaired surrogate, which no UTF-8 name may carry.
      if (unit >= 0xDC00 || in >= utf16_len || utf16[in] < 0xDC00 || utf16[in] > 0xDFFF) {
        SetErrno(FS_EINVAL);
        return -1;
      }
      cp = 0x10000 + ((unit - 0xD800) << 10) + (utf16[in++] - 0xDC00);
    }
    const u32 size = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    // Strictly below: a success always leaves room for the caller's terminator.
    if (out + size >= max_utf8_len) {
      SetErrno(FS_ENOSPC);
      return -1;
    }
    switch (size) {
      case 1:
        utf8[out++] = u8(cp);
        break;
      case 2:
        utf8[out++] = u8(0xC0 | (cp >> 6));
        utf8[out++] = u8(0x80 | (cp & 0x3F));
        break;
      case 3:
        utf8[out++] = u8(0xE0 | (cp >> 12));
        utf8[out++] = u8(0x80 | ((cp >> 6) & 0x3F));
        utf8[out++] = u8(0x80 | (cp & 0x3F));
        break;
      default:
        utf8[out++] = u8(0xF0 | (cp >> 18));
        utf8[out++] = u8(0x80 | ((cp >> 12) & 0x3F));
        utf8[out++] = u8(0x80 | ((cp >> 6) & 0x3F));
        utf8[out++] = u8(0x80 | (cp & 0x3F));
        break;
    }
  }
  return int(out);
}

}  // namespace tffs
