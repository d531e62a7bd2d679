// UTF-8 and UTF-16 name conversion.
//
// File names are UTF-8 at the file-call interface. The NOR file system checks a new name
// with is_utf8(); the FAT module converts long names to and from the UTF-16 units of its
// directory entries. Lengths are counts of bytes (UTF-8) or of 16-bit units (UTF-16);
// nothing relies on or writes a terminating zero.
//
// Both converters accept only well-formed input (RFC 3629 UTF-8, RFC 2781 UTF-16): no
// overlong forms, no encoded surrogates, nothing above U+10FFFF, no truncated sequence,
// no unpaired surrogate. A name can therefore never carry a "/" or a NUL past a caller's
// check in a disguised form such as C0 AF or C0 80.
#pragma once

#include "base/types.h"

namespace tffs {

// 1 when the utf8_len bytes are a sequence of complete well-formed characters, else 0.
// A null pointer gives 0; a length of 0 gives 1.
int is_utf8(const u8* utf8, u32 utf8_len);

// Returns the number of UTF-16 units written, or -1 with errno FS_EINVAL (null pointer,
// no room at all, ill-formed input) or FS_ENOSPC (output full). Partial output may have
// been written on failure.
int utf8_utf16(const u8* utf8, u32 utf8_len, u16* utf16, u32 max_utf16_len);

// Returns the number of bytes written, or -1 with errno FS_EINVAL (null pointer, no room
// at all, unpaired surrogate) or FS_ENOSPC. A success always leaves at least one byte of
// the output free, for a terminator the caller adds.
int utf16_utf8(const u16* utf16, u32 utf16_len, u8* utf8, u32 max_utf8_len);

}  // namespace tffs
