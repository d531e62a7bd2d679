// The music library's control calls (first slice): the user interface tells the library
// that a storage came or went; the library then knows that its database no longer matches
// the files of the memory card and must be brought back in step with them.
#pragma once

#include "base/types.h"

// The memory card was inserted.
void mmgrctr1_InsertStorage();
// The memory card was removed.
void mmgrctr1_RemoveStorage();
// 1 while a memory card is present as the library was told.
u8 mmgrctr1_IsCardStorage();
// 1 when the library's card entries must be resynchronised with the files.
u8 mmgrctr1_NeedsResync();
// Sets the library's storage state to its power-on values.
void mmgrctr0_Init();
