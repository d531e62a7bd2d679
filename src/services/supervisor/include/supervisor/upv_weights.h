// Alphabetical weights of UCS-2 characters: the collation the phonebook sorts names by.
//
// A weight's low 12 bits are the letter's alphabetical rank (upper and lower case equal,
// accented letters next to their base letter), its high 4 bits the keypad digit that
// carries the letter. Characters of whole scripts (Hebrew, Arabic, Devanagari, Thai, CJK)
// have no letter weight; their range has a weight instead, and names starting with them
// sort by script, then by code point.
#pragma once

#include "base/types.h"

constexpr u16 UPV_NO_WEIGHT = 0xFFFE;

// The weight of a character from the table (U+000A..U+0457), UPV_NO_WEIGHT when none.
u16 upv5_13GetPCCAlphabeticalWeight(u16 ucs2);
// The weight of the script range holding the character, UPV_NO_WEIGHT when none.
u16 upv5_12IsUCS2CharInRange(u16 ucs2);
