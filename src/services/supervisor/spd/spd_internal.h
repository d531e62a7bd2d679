// What the storage's files share: the sort arrays and the number-search state.
#pragma once

#include <string_view>

#include "base/types.h"

constexpr u32 SPD_MAX_DIGITS = 20;

struct t_spd_Sort {
  u8* p_NumArray;          // 4-byte entries in number order
  u8* p_NameArray;         // 2-byte entries in name order
  u8* p_ComparisonMethod;  // one byte per BDN record in RAM
  u16 v_Capacity;          // entries each array can hold
  u16 v_NbSortRecord;      // entries in both arrays
  // number substring search
  u8 v_Level;              // length of the current search string, 15 none
  u8 a_String[11];         // the search string (digits, '+', '*', '#'), zero-terminated
  u16 v_ListMask;          // the mask of that search
  u16 v_NbSubRecord;       // entries at the current level
};
extern t_spd_Sort s_spd_Sort;

bool spd_IsSortedList(u8 list);
u32 spd_NumberDigits(const u8* number, u8* digits);
u32 spd_NameToUcs2(const u8* name, u32 len, u16* out, u32 max);
u8* spd_NumEntry(u16 i);
u8* spd_NameEntryBytes(u16 i);
// The full number of a RAM record as text: "+" for an international number, then its
// digits and symbols (buf holds 1 + SPD_MAX_DIGITS characters).
std::string_view spd_FullNumber(const u8* rec, char* buf);
