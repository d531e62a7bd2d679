// What the character files share inside the library.
#pragma once

#include "base/types.h"

// Decodes one UTF-8 character of at most `left` bytes into *c: its byte count (0 when left
// is 0). A sequence that is broken or cut by the end spends one byte and gives U+FFFD; a
// four-byte sequence (beyond UCS-2) spends its bytes and gives U+FFFD.
int ed3_DecodeUtf8(const u8* s, int left, u16* c);
