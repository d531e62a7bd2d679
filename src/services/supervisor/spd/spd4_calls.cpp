// The call lists' order table: validation of what the store holds, placing a new call,
// deleting calls. See spd/spd_calls.h.
#include <cstring>

#include "spd/spd_calls.h"

t_spd_RecordRAMEeprom a_spd_CLIST[SPD_NB_CALLS];
u8 a_spd_EepromListConfig[SPD_NB_SUBLIST];
u8 a_spd_CallsListUcs2Config[SPD_NB_SUBLIST];

namespace {

constexpr t_spd_RecordRAMEeprom UNUSED = {SPD_LINK_NOT_LOOKED, SPD_LINK_NOT_LOOKED, 0, SPD_CALL_POS_UNUSED, 0xFF};

bool used(const t_spd_RecordRAMEeprom& e) { return e.v_PosInEeprom != SPD_CALL_POS_UNUSED; }
bool sublist_ok(u8 s) { return s >= SPD_FIRST_SUBLIST && s < SPD_FIRST_SUBLIST + SPD_NB_SUBLIST; }

void recount() {
  std::memset(a_spd_EepromListConfig, 0, sizeof a_spd_EepromListConfig);
  std::memset(a_spd_CallsListUcs2Config, 0, sizeof a_spd_CallsListUcs2Config);
  for (const t_spd_RecordRAMEeprom& e : a_spd_CLIST) {
    if (!used(e)) continue;
    ++a_spd_EepromListConfig[e.v_SubListType - SPD_FIRST_SUBLIST];
    if (e.v_Ucs2Link != 0) ++a_spd_CallsListUcs2Config[e.v_SubListType - SPD_FIRST_SUBLIST];
  }
}

// Moves entry from to the front, the entries before it one down.
void to_front(u8 from) {
  const t_spd_RecordRAMEeprom moving = a_spd_CLIST[from];
  std::memmove(&a_spd_CLIST[1], &a_spd_CLIST[0], from * sizeof(t_spd_RecordRAMEeprom));
  a_spd_CLIST[0] = moving;
}

// Takes entry i out, the following ones up, the last unused.
void remove_entry(u8 i) {
  std::memmove(&a_spd_CLIST[i], &a_spd_CLIST[i + 1], (SPD_NB_CALLS - 1 - i) * sizeof(t_spd_RecordRAMEeprom));
  a_spd_CLIST[SPD_NB_CALLS - 1] = UNUSED;
}

}  // namespace

void spd4_CallsInit() {
  for (t_spd_RecordRAMEeprom& e : a_spd_CLIST) e = UNUSED;
  recount();
}

u8 spd4_CallsLoadOrderTable(const u8* block) {
  spd4_CallsInit();
  u8 dropped = 0;
  u8 kept = 0;
  for (u8 i = 0; i < SPD_NB_CALLS; ++i) {
    const u8* e = block + 4 * i;
    const u8 pos = e[1] & 0x7F;
    if (pos == SPD_CALL_POS_UNUSED) continue;
    bool valid = pos != 0 && pos <= SPD_NB_CALLS && sublist_ok(e[0]);
    for (u8 later = u8(i + 1); later < SPD_NB_CALLS && valid; ++later) valid = (block[4 * later + 1] & 0x7F) != pos;
    if (!valid) {
      ++dropped;
      continue;
    }
    a_spd_CLIST[kept++] = {SPD_LINK_NOT_LOOKED, SPD_LINK_NOT_LOOKED, u8(e[1] >> 7), pos, e[0]};
  }
  recount();
  return dropped;
}

void spd4_CallsEncodeOrderTable(u8* block) {
  std::memset(block, 0xFF, SPD_CALLS_ORDER_BYTES);
  for (u8 i = 0; i < SPD_NB_CALLS; ++i) {
    const t_spd_RecordRAMEeprom& e = a_spd_CLIST[i];
    if (!used(e)) continue;
    block[4 * i] = e.v_SubListType;
    block[4 * i + 1] = u8(e.v_PosInEeprom | (e.v_Ucs2Link != 0 ? 0x80 : 0));
  }
}

u8 spd4_CallsUsed() {
  u8 n = 0;
  for (const t_spd_RecordRAMEeprom& e : a_spd_CLIST) n = u8(n + (used(e) ? 1 : 0));
  return n;
}

u8 spd4_CallsCount(u8 sublist) { return sublist_ok(sublist) ? a_spd_EepromListConfig[sublist - SPD_FIRST_SUBLIST] : 0; }

u8 spd4_CallsSave(u8 sublist, bool (*same)(u8 position, void* ctx), void* ctx, bool ucs2, u8* bumped) {
  *bumped = 0xFF;
  if (!sublist_ok(sublist)) return 0;
  // A call the sub-list already holds moves to the front.
  for (u8 i = 0; i < SPD_NB_CALLS && same != nullptr; ++i) {
    const t_spd_RecordRAMEeprom& e = a_spd_CLIST[i];
    if (!used(e) || e.v_SubListType != sublist || !same(e.v_PosInEeprom, ctx)) continue;
    to_front(i);
    if (a_spd_CLIST[0].v_ListType == 254) a_spd_CLIST[0].v_RamLink = a_spd_CLIST[0].v_ListType = SPD_LINK_NOT_LOOKED;
    a_spd_CLIST[0].v_Ucs2Link = ucs2 ? 1 : 0;
    recount();
    return a_spd_CLIST[0].v_PosInEeprom;
  }
  const u8 n = spd4_CallsUsed();
  const u8 entry = n < SPD_NB_CALLS ? n : SPD_NB_CALLS - 1;
  if (used(a_spd_CLIST[entry])) {
    *bumped = a_spd_CLIST[entry].v_SubListType;
  } else {
    // The lowest position no entry holds.
    for (u8 pos = 1; pos <= SPD_NB_CALLS; ++pos) {
      bool taken = false;
      for (const t_spd_RecordRAMEeprom& e : a_spd_CLIST) taken = taken || (used(e) && e.v_PosInEeprom == pos);
      if (!taken) {
        a_spd_CLIST[entry].v_PosInEeprom = pos;
        break;
      }
    }
  }
  to_front(entry);
  a_spd_CLIST[0].v_SubListType = sublist;
  a_spd_CLIST[0].v_RamLink = a_spd_CLIST[0].v_ListType = SPD_LINK_NOT_LOOKED;
  a_spd_CLIST[0].v_Ucs2Link = ucs2 ? 1 : 0;
  recount();
  return a_spd_CLIST[0].v_PosInEeprom;
}

u8 spd4_CallsPosition(u8 sublist, u8 rank) {
  u8 seen = 0;
  for (const t_spd_RecordRAMEeprom& e : a_spd_CLIST)
    if (used(e) && e.v_SubListType == sublist && ++seen == rank) return e.v_PosInEeprom;
  return 0;
}

void spd4_CallsDelete(u8 sublist, u8 rank) {
  u8 seen = 0;
  for (u8 i = 0; i < SPD_NB_CALLS;) {
    const t_spd_RecordRAMEeprom& e = a_spd_CLIST[i];
    if (used(e) && e.v_SubListType == sublist && (rank == 0 || ++seen == rank)) {
      remove_entry(i);
      if (rank != 0) break;
      continue;
    }
    ++i;
  }
  recount();
}

void spd4_CallsDeleteAll() { spd4_CallsInit(); }
