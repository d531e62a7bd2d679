// The call lists: the last 30 calls of six sub-lists (15 to 20), kept in the parameter
// store as an order table (block 3073) and one 57-byte record per call (blocks 3074 to
// 3103, the block of position p being 3073 + p). Layout: docs/formats/call-lists.md.
//
// The order table is newest first: entry 0 is the most recent call of any sub-list. A new
// call takes the entry after the last used one (the oldest, entry 29, when all are used)
// and moves it to the front; a call equal to one its sub-list holds moves that entry to
// the front instead, so a number dialled twice is listed once.
#pragma once

#include "base/types.h"

constexpr u8 SPD_NB_CALLS = 30;
constexpr u8 SPD_FIRST_SUBLIST = 15;
constexpr u8 SPD_NB_SUBLIST = 6;
constexpr u16 SPD_CALLS_ORDER_BLOCK = 3073;
constexpr u32 SPD_CALLS_ORDER_BYTES = 120;
constexpr u32 SPD_CALL_RECORD_BYTES = 57;
constexpr u8 SPD_CALL_POS_UNUSED = 127;
constexpr u8 SPD_LINK_NOT_LOOKED = 255;  // v_RamLink / v_ListType: not looked for yet

// One entry of the order table in RAM.
struct t_spd_RecordRAMEeprom {
  u8 v_RamLink;      // record of the linked phonebook entry
  u8 v_ListType;     // its list (255 not looked for, 254 looked for and none)
  u8 v_Ucs2Link;     // 1: the linked name is UCS-2 and needs the large font
  u8 v_PosInEeprom;  // record position 1..30, SPD_CALL_POS_UNUSED for an unused entry
  u8 v_SubListType;  // 15..20, 0xFF unused
};
extern t_spd_RecordRAMEeprom a_spd_CLIST[SPD_NB_CALLS];
extern u8 a_spd_EepromListConfig[SPD_NB_SUBLIST];   // calls per sub-list
extern u8 a_spd_CallsListUcs2Config[SPD_NB_SUBLIST];

// Empty lists.
void spd4_CallsInit();
// Takes an order table read from the store: invalid entries (position 0, above 30 other
// than unused, or repeated by a later entry) are dropped and the valid ones packed to the
// front, counts recomputed. Returns the number of entries dropped.
u8 spd4_CallsLoadOrderTable(const u8* block);
// The order table as it is stored (SPD_CALLS_ORDER_BYTES bytes).
void spd4_CallsEncodeOrderTable(u8* block);

// Entries in use, and the calls of one sub-list.
u8 spd4_CallsUsed();
u8 spd4_CallsCount(u8 sublist);

// Places a new call of the sub-list at entry 0. same(position, ctx) tells whether the
// stored call at that position equals the new one (same number and subaddress); the
// sub-list's calls are offered newest first. Returns the record position to write (1..30)
// and, through *bumped, the sub-list that lost its oldest call (0xFF none).
u8 spd4_CallsSave(u8 sublist, bool (*same)(u8 position, void* ctx), void* ctx, bool ucs2, u8* bumped);
// The record position of the rank-th call (1-based, newest first) of a sub-list, 0 none.
u8 spd4_CallsPosition(u8 sublist, u8 rank);
// Removes the rank-th call of a sub-list (rank 0: all of its calls); its record stays.
void spd4_CallsDelete(u8 sublist, u8 rank);
// Removes every call (a new SIM).
void spd4_CallsDeleteAll();
