// Searches over the directory's lists: by record, by name (key order), by keypad digits
// and the number substring search that refines its previous subset while the user types
// or erases a digit.
#include <cstring>
#include <string_view>

#include "spd/spd_storage.h"
#include "spd/spd_write.h"
#include "spd_internal.h"
#include "supervisor/upv_numbers.h"

namespace {

const u8* name_rec(u16 i) {
  const u8* e = spd_NameEntryBytes(i);
  return spd4_RecordAddress(e[0], u8(e[1] + 1));
}

bool in_mask(u8 list, u16 mask) { return (spd_ListMask(list) & mask) != 0; }

// The name array entries of the mask, in order (indexes into the array).
u16 masked_names(u16 mask, u16* out) {
  u16 n = 0;
  for (u16 i = 0; i < spd4_NbSortRecord(); ++i)
    if (in_mask(spd_NameEntryBytes(i)[0], mask)) out[n++] = i;
  return n;
}

u16 found(u16 name_index, u8* list) {
  const u8* e = spd_NameEntryBytes(name_index);
  *list = e[0];
  return u16(e[1] + 1);
}

bool record_used(u8 list, u8 record) {
  const u8* rec = spd4_RecordAddress(list, record);
  return rec != nullptr && rec[SPD_OFF_NAME_INFO] != 0xFF;
}

// The one list a mask names, or SPD_NB_LIST.
u8 single_list(u16 mask) {
  for (u8 list = 0; list < SPD_CLIST; ++list)
    if (spd_ListMask(list) == mask) return list;
  return SPD_NB_LIST;
}

// Types 10..14: by record, moving over empty records for 11..14.
u16 by_record(const t_spd_Research* r, u8* list) {
  const u8 l = single_list(r->v_ListMask);
  if (l == SPD_NB_LIST) return SPD_NOT_FOUND;
  *list = l;
  const t_spd_ListConfig& c = a_spd_ListConfig[l];
  const u8 type = r->v_ResearchType;
  u32 id = r->v_RecordId;
  if (id == 0) return type == 13 && c.v_LastInList != 0 ? c.v_LastInList : SPD_NOT_FOUND;
  if (id == u32(c.v_VisibleSize) + 1 && type == 11) id = 1;
  if (id > c.v_VisibleSize) return SPD_NOT_FOUND;  // never past the records in RAM
  if (type == 10 || type == 0xFF || record_used(l, u8(id))) return u16(id);
  const u32 size = c.v_VisibleSize;
  for (u32 step = 1; step < size; ++step) {
    u32 next = 0;
    if (type == 11 || type == 12) {
      next = id + step;
      if (next > size) {
        if (type == 12) return SPD_NOT_FOUND;
        next -= size;
      }
    } else {
      if (step >= id) {
        if (type == 14) return SPD_NOT_FOUND;
        next = id + size - step;
      } else {
        next = id - step;
      }
    }
    if (record_used(l, u8(next))) return u16(next);
  }
  return SPD_NOT_FOUND;
}

// A number text into a number record, without its first '+', cut to `cut` characters.
void as_number(const char* text, u32 cut, t_upv_PhoneNumber* out) {
  *out = t_upv_PhoneNumber{};
  out->v_TonNpi = UPV_TON_NPI_NONE;
  if (*text == '+') ++text;
  u32 n = 0;
  while (text[n] != 0 && n < cut && n < sizeof out->a_PhoneNumber - 1) {
    out->a_PhoneNumber[n] = text[n];
    ++n;
  }
}

// Types 1..3 by number over the SIM lists of the mask (INFNB's records, of another layout,
// take no part): each used record's whole number (its overflow digits included) against
// the string, both without their first '+'. 1: the strongest match; 2: the strongest among
// the numbers that begin with the string (cut to its length); 3: the shortest number that
// the string begins with. Ties keep the first found, in list then record order.
u16 by_number(const t_spd_Research* r, u8* list) {
  if (r->p_String == nullptr || r->v_StringLength == 0) return SPD_NOT_FOUND;
  char wanted[SPD_MAX_NUMBER_DIGITS + 2] = {};
  for (u32 i = 0; i < r->v_StringLength && i < SPD_MAX_NUMBER_DIGITS + 1 && r->p_String[i] != 0; ++i)
    wanted[i] = char(r->p_String[i]);
  const char* w = wanted[0] == '+' ? wanted + 1 : wanted;
  const u32 wanted_len = u32(std::strlen(w));
  if (wanted_len == 0) return SPD_NOT_FOUND;
  u16 best = SPD_NOT_FOUND;
  u8 best_value = 0;
  u32 best_len = 0xFFFF;
  for (u8 l = 0; l <= SPD_BDN; ++l) {
    if (l == SPD_INFNB || !in_mask(l, r->v_ListMask)) continue;
    for (u8 rec = 1; rec <= a_spd_ListConfig[l].v_VisibleSize; ++rec) {
      if (!record_used(l, rec)) continue;
      char text[SPD_MAX_NUMBER_DIGITS + 2];
      if (spd4_ReadNumber(l, rec, text, nullptr, nullptr) == 0) continue;
      const char* t = text[0] == '+' ? text + 1 : text;
      const u32 len = u32(std::strlen(t));
      t_upv_PhoneNumber a, b;
      if (r->v_ResearchType == 2) {
        if (len < wanted_len) continue;
        as_number(t, wanted_len, &a);
        as_number(w, wanted_len, &b);
      } else if (r->v_ResearchType == 3) {
        if (len > wanted_len) continue;
        as_number(t, len, &a);
        as_number(w, len, &b);
      } else {
        as_number(t, len, &a);
        as_number(w, wanted_len, &b);
      }
      const u8 value = upv3_30CmpPhoneNumber(&a, &b, 0);
      if (value == 0) continue;
      const bool better = r->v_ResearchType == 3 ? len < best_len : value > best_value;
      if (!better) continue;
      best = rec;
      best_value = value;
      best_len = len;
      *list = l;
    }
  }
  return best;
}

// Types 16..19, one list, empty string: the first used record whose capability record
// (valid, its list ready) carries the information-transfer capability of the type (0, 3,
// 2, 6). Failing that, type 16 (any type when no record has a valid capability record)
// takes the first used record without one.
u16 by_capability(const t_spd_Research* r, u8* list) {
  const u8 l = single_list(r->v_ListMask);
  if (l == SPD_NB_LIST || l == SPD_INFNB || l > SPD_BDN) return SPD_NOT_FOUND;
  *list = l;
  static constexpr u8 wanted_itc[] = {0, 3, 2, 6};
  const u8 wanted = wanted_itc[r->v_ResearchType - 16];
  const t_spd_ListConfig& ccp = a_spd_ListConfig[SPD_CCP];
  u16 without = SPD_NOT_FOUND;
  bool any_valid = false;
  for (u8 rec = 1; rec <= a_spd_ListConfig[l].v_VisibleSize; ++rec) {
    if (!record_used(l, rec)) continue;
    const u8 id = spd4_RecordAddress(l, rec)[SPD_OFF_CCP];
    const u8* cap = ccp.v_InitFlag == SPD_FLAG_READY && id != 0 && id <= ccp.v_VisibleSize ? spd4_RecordAddress(SPD_CCP, id)
                                                                                          : nullptr;
    if (cap == nullptr || cap[0] == 0xFF || cap[0] == 0 || cap[0] > 15) {
      if (without == SPD_NOT_FOUND) without = rec;
      continue;
    }
    any_valid = true;
    t_upv_Bc bearer{};
    bearer.v_Length = cap[0];
    std::memcpy(bearer.a_Contents, cap + 1, cap[0]);
    if (upv3_60GetTransInfoElement(&bearer) == wanted) return rec;
  }
  return r->v_ResearchType == 16 || !any_valid ? without : SPD_NOT_FOUND;
}

// INFNB navigation (types 22..26) over the used records; the level is the flags' low nibble.
bool infnb_used(u8 r) {
  const u8* rec = spd4_RecordAddress(SPD_INFNB, r);
  return rec != nullptr && rec[SPD_INFNB_TYPE] != 0xFF;
}
u8 infnb_level(u8 r) { return spd4_RecordAddress(SPD_INFNB, r)[SPD_INFNB_FLAGS] & 0x0F; }

// The parent of record id: the nearest earlier record of a lower level, 0 none.
u8 infnb_parent(u8 id) {
  const u8 level = infnb_level(id);
  for (u8 r = u8(id - 1); r >= 1; --r)
    if (infnb_used(r) && infnb_level(r) < level) return r;
  return 0;
}

u16 by_infnb(const t_spd_Research* r, u8* list) {
  if (r->v_ListMask != spd_ListMask(SPD_INFNB)) return SPD_NOT_FOUND;
  *list = SPD_INFNB;
  const u8 size = a_spd_ListConfig[SPD_INFNB].v_VisibleSize;
  if (r->v_ResearchType == 22) {
    for (u8 x = 1; x <= size && x != 0; ++x)
      if (infnb_used(x) && infnb_level(x) == 1) return x;
    return SPD_NOT_FOUND;
  }
  if (r->v_RecordId == 0 || r->v_RecordId > size || !infnb_used(u8(r->v_RecordId))) return SPD_NOT_FOUND;
  const u8 id = u8(r->v_RecordId);
  const u8 level = infnb_level(id);
  switch (r->v_ResearchType) {
    case 25: {  // the first child: the next used record, exactly one level deeper
      for (u8 x = u8(id + 1); x <= size && x != 0; ++x)
        if (infnb_used(x)) return infnb_level(x) == level + 1 ? x : SPD_NOT_FOUND;
      return SPD_NOT_FOUND;
    }
    case 26: {
      const u8 p = infnb_parent(id);
      return p != 0 ? p : SPD_NOT_FOUND;
    }
    default: {  // 23 the next sibling, 24 the previous, wrapping among the parent's children
      u8 siblings[256];
      u32 n = 0, at = 0;
      for (u8 x = u8(infnb_parent(id) + 1); x <= size && x != 0; ++x) {
        if (!infnb_used(x)) continue;
        if (infnb_level(x) < level) break;
        if (infnb_level(x) > level) continue;
        if (x == id) at = n;
        siblings[n++] = x;
      }
      if (n == 0) return SPD_NOT_FOUND;
      return r->v_ResearchType == 23 ? siblings[(at + 1) % n] : siblings[(at + n - 1) % n];
    }
  }
}

// The search key of a request string and its length in bytes (2 a character, + 2 family).
void search_key(const t_spd_Research* r, u8* key, u32* key_len, u8* family, u32* chars) {
  u8 name[1 + 2 * SPD_NAME_MAX];
  name[0] = 0x80;
  u32 n = 0;
  if (r->v_Alphabet == 2) {
    for (u32 i = 0; i + 1 < r->v_StringLength && n < SPD_NAME_MAX; i += 2, ++n) {
      name[1 + 2 * n] = r->p_String[i];
      name[2 + 2 * n] = r->p_String[i + 1];
    }
  } else {
    for (u32 i = 0; i < r->v_StringLength && n < SPD_NAME_MAX; ++i, ++n) {
      name[1 + 2 * n] = 0;
      name[2 + 2 * n] = r->p_String[i];
    }
  }
  u8 info = 0;
  spd4_61ComputeChecksum(name, 1 + 2 * n, key, &info, family);
  *chars = n;
  *key_len = 2 * n + (*family != 0 ? 2 : 0);
}

u16 rank_at(const u8* key, u32 i) {
  const u8* r = key + (i / 2) * 3;
  return i % 2 == 0 ? u16(r[0] << 4 | r[1] >> 4) : u16((r[1] & 0x0F) << 8 | r[2]);
}

// Types 4..9 by name.
u16 by_name(const t_spd_Research* r, u8* list) {
  static u16 idx[256 * 6];
  const u16 count = masked_names(r->v_ListMask, idx);
  if (count == 0) return SPD_NOT_FOUND;
  const u8 type = r->v_ResearchType;
  const u32 start = r->v_RecordId == 0 || r->v_RecordId == 0xFFFF ? 0 : r->v_RecordId - 1u;
  if (r->v_StringLength == 0 || r->p_String == nullptr) {
    if (start < count) return found(idx[start], list);
    if (type == 6) return found(idx[0], list);
    if (type == 8 || type == 9) return found(idx[count - 1], list);
    return SPD_NOT_FOUND;
  }
  u8 key[SPD_KEY_SIZE];
  u32 key_len = 0, chars = 0;
  u8 family = 0;
  search_key(r, key, &key_len, &family, &chars);
  auto cmp = [&](u16 i) { return std::memcmp(name_rec(idx[i]) + SPD_OFF_KEY, key, SPD_KEY_SIZE); };
  switch (type) {
    case 4:
      for (u32 i = start; i < count; ++i)
        if (cmp(u16(i)) == 0) return found(idx[i], list);
      return SPD_NOT_FOUND;
    case 5:
      for (u32 i = start; i < count; ++i) {
        const u8* rec = name_rec(idx[i]);
        if (cmp(u16(i)) < 0 || (rec[SPD_OFF_NAME_INFO] >> 7) != family) continue;
        bool prefix = true;
        if (family != 0) {
          prefix = std::memcmp(rec + SPD_OFF_KEY, key, key_len) == 0;
        } else {
          for (u32 c = 0; c < chars && prefix; ++c) prefix = rank_at(rec + SPD_OFF_KEY, c) == rank_at(key, c);
        }
        if (prefix) return found(idx[i], list);
      }
      return SPD_NOT_FOUND;
    case 6:
    case 7:
      for (u32 i = start; i < count; ++i)
        if (cmp(u16(i)) >= 0) return found(idx[i], list);
      return type == 6 ? found(idx[0], list) : SPD_NOT_FOUND;
    default:  // 8, 9
      for (u32 i = count; i > start; --i)
        if (cmp(u16(i - 1)) <= 0) return found(idx[i - 1], list);
      return type == 8 ? found(idx[count - 1], list) : SPD_NOT_FOUND;
  }
}

// Type 20: the keypad digits typed against the digit tail of names without the family bit.
u16 by_keypad(const t_spd_Research* r, u8* list) {
  static u16 idx[256 * 6];
  const u16 count = masked_names(r->v_ListMask, idx);
  const u32 start = r->v_RecordId == 0 || r->v_RecordId == 0xFFFF ? 0 : r->v_RecordId - 1u;
  const u32 n = r->v_StringLength < SPD_NAME_MAX ? r->v_StringLength : SPD_NAME_MAX;
  for (u32 i = start; i < count; ++i) {
    const u8* rec = name_rec(idx[i]);
    if ((rec[SPD_OFF_NAME_INFO] >> 7) != 0 || rec[SPD_OFF_NAME_INFO] == 0xFF ||
        (rec[SPD_OFF_NAME_INFO] & 0x7F) == SPD_NAME_EMPTY)
      continue;
    bool equal = true;
    for (u32 c = 0; c < n && equal; ++c) {
      const u8 d = rec[SPD_OFF_KEY + 30 + c / 2];
      const u8 digit = c % 2 == 0 ? d >> 4 : d & 0x0F;
      equal = digit == u8(r->p_String[c] - '0');
    }
    if (equal) return found(idx[i], list);
  }
  return SPD_NOT_FOUND;
}

// ---- number substring search --------------------------------------------------------------

bool number_matches(const u8* rec, std::string_view s) {
  char buf[1 + SPD_MAX_DIGITS];
  const std::string_view num = spd_FullNumber(rec, buf);
  if (s.empty() || num.empty()) return false;
  if (s[0] == '+' && num.substr(0, 2) == "00") return num.substr(2).substr(0, s.size() - 1) == s.substr(1);
  if (s.substr(0, 2) == "00" && num[0] == '+') return num.substr(1).substr(0, s.size() - 2) == s.substr(2);
  return num.find(s) != std::string_view::npos;
}

u8 level_of(u16 i) { return spd_NumEntry(i)[3] >> 4; }
void set_level(u16 i, u8 level) { spd_NumEntry(i)[3] = u8((spd_NumEntry(i)[3] & 0x0F) | level << 4); }
const u8* num_rec(u16 i) { return spd4_RecordAddress(spd_NumEntry(i)[3] & 0x0F, u8(spd_NumEntry(i)[2] + 1)); }
bool num_in_mask(u16 i, u16 mask) { return in_mask(spd_NumEntry(i)[3] & 0x0F, mask); }

void mark(std::string_view s, u16 mask) {
  t_spd_Sort& st = s_spd_Sort;
  const std::string_view old(reinterpret_cast<const char*>(st.a_String), std::strlen(reinterpret_cast<const char*>(st.a_String)));
  const u8 L = u8(s.size());
  const bool fresh = st.v_Level == SPD_LEVEL_NONE || mask != st.v_ListMask || old.empty() || s.empty();
  if (!fresh && s == old) return;
  const u16 n = spd4_NbSortRecord();
  if (!fresh && s.substr(0, old.size()) == old) {
    // A digit typed: only the entries of the old subset are tested again.
    for (u16 i = 0; i < n; ++i)
      if (level_of(i) == st.v_Level && number_matches(num_rec(i), s)) set_level(i, L);
  } else if (!fresh && old.substr(0, s.size()) == s) {
    // A digit erased: the deeper subsets come back, with whatever matches the shorter string.
    for (u16 i = 0; i < n; ++i) {
      const u8 lv = level_of(i);
      if ((lv != SPD_LEVEL_NONE && lv >= L) || (num_in_mask(i, mask) && number_matches(num_rec(i), s))) set_level(i, L);
    }
  } else {
    for (u16 i = 0; i < n; ++i)
      set_level(i, num_in_mask(i, mask) && number_matches(num_rec(i), s) ? L : SPD_LEVEL_NONE);
  }
  std::memset(st.a_String, 0, sizeof st.a_String);
  std::memcpy(st.a_String, s.data(), s.size());
  st.v_ListMask = mask;
  st.v_Level = L;
  st.v_NbSubRecord = 0;
  for (u16 i = 0; i < n; ++i)
    if (level_of(i) == L) ++st.v_NbSubRecord;
}

u16 by_number_substring(const t_spd_Research* r, u8 operation, u8* list) {
  const t_spd_Sort& st = s_spd_Sort;
  u16 id = r->v_RecordId;
  if (operation == SPD_OP_READ) {
    if (r->p_String == nullptr || r->v_StringLength == 0 || r->v_StringLength > 10) return SPD_NOT_FOUND;
    mark(std::string_view(reinterpret_cast<const char*>(r->p_String), r->v_StringLength), r->v_ListMask);
  } else {
    // Next or previous: the subset of the last plain read; past its end comes its first.
    if (st.v_Level == SPD_LEVEL_NONE) return SPD_NOT_FOUND;
    if (operation == SPD_OP_READ_NEXT && id == u32(st.v_NbSubRecord) + 1) id = 1;
  }
  if (st.v_NbSubRecord == 0 || id > st.v_NbSubRecord) return SPD_NOT_FOUND;
  const u16 wanted = id == 0 ? st.v_NbSubRecord : id;
  u16 seen = 0;
  for (u16 i = 0; i < spd4_NbSortRecord(); ++i) {
    if (level_of(i) != st.v_Level) continue;
    if (++seen == wanted) {
      *list = spd_NumEntry(i)[3] & 0x0F;
      return u16(spd_NumEntry(i)[2] + 1);
    }
  }
  return SPD_NOT_FOUND;
}

// A save's record 0: the first empty record of the mask's lists, in list order.
u16 first_free(u16 mask, u8* list) {
  for (u8 l = 0; l <= SPD_BDN; ++l) {
    if (!spd_IsSortedList(l) || !in_mask(l, mask)) continue;
    const u8 free = a_spd_ListConfig[l].v_FirstFreeInList;
    if (free == 0 || free > a_spd_ListConfig[l].v_VisibleSize) continue;
    *list = l;
    return free;
  }
  return SPD_NOT_FOUND;
}

}  // namespace

u16 spd4_02ManageResearch(const t_spd_Research* r, u8* list) { return spd4_02ManageResearchFor(r, SPD_OP_READ, list); }

u16 spd4_02ManageResearchFor(const t_spd_Research* r, u8 operation, u8* list) {
  if (r == nullptr || list == nullptr) return SPD_NOT_FOUND;
  *list = SPD_NB_LIST;
  if (operation == SPD_OP_SAVE && r->v_RecordId == 0) return first_free(r->v_ListMask, list);
  switch (r->v_ResearchType) {
    case 1: case 2: case 3: return by_number(r, list);
    case 4: case 5: case 6: case 7: case 8: case 9: return by_name(r, list);
    case 10: case 11: case 12: case 13: case 14: case 0xFF: return by_record(r, list);
    case 20: return by_keypad(r, list);
    case 21: return by_number_substring(r, operation, list);
    case 16: case 17: case 18: case 19: return by_capability(r, list);
    case 22: case 23: case 24: case 25: case 26: return by_infnb(r, list);
    default: return SPD_NOT_FOUND;
  }
}

u8 spd4_PhoneNumLevel() { return s_spd_Sort.v_Level; }
u16 spd4_PhoneNumNbSubRecord() { return s_spd_Sort.v_NbSubRecord; }

u16 spd4_PhoneNumRank(u8 list, u8 record) {
  u16 rank = 0;
  for (u16 i = 0; i < spd4_NbSortRecord(); ++i) {
    if (level_of(i) != s_spd_Sort.v_Level) continue;
    ++rank;
    if ((spd_NumEntry(i)[3] & 0x0F) == list && spd_NumEntry(i)[2] == record - 1) return rank;
  }
  return SPD_NOT_FOUND;
}
