// Saving a SIM list record with its extension records (see spd/spd_write.h).
#include <cstring>

#include "spd/spd_storage.h"
#include "spd/spd_write.h"
#include "spd_internal.h"

namespace {

constexpr u8 EXT_SUBADDRESS = 1;
constexpr u8 EXT_OVERFLOW = 2;
constexpr u32 EXT_SIZE = 13;
constexpr u8 NONE = 0xFF;

bool ext_id_valid(u8 ext_list, u8 id) { return id != 0 && id != NONE && id <= a_spd_ListConfig[ext_list].v_VisibleSize; }

const u8* ext_rec(u8 ext_list, u8 id) { return spd4_RecordAddress(ext_list, id); }

// Lists whose numbers the extension list serves.
bool uses(u8 list, u8 ext_list) { return spd_IsSortedList(list) && spd4_ExtListOf(list) == ext_list; }

// Marks every record of the extension list that an entry reaches (following each chain; a
// record met twice ends the walk). An overflow record reached from an entry whose number
// needs none (length 10 or less) and that links nowhere further is stale: not marked.
void mark_referenced(u8 ext_list, bool* marked, u8 skip_list, u8 skip_record) {
  for (u8 list = 0; list < SPD_CLIST; ++list) {
    if (!uses(list, ext_list)) continue;
    for (u8 r = 1; r <= a_spd_ListConfig[list].v_VisibleSize; ++r) {
      if (list == skip_list && r == skip_record) continue;
      const u8* rec = spd4_RecordAddress(list, r);
      if (rec == nullptr || rec[SPD_OFF_NAME_INFO] == 0xFF) continue;
      u8 id = rec[SPD_OFF_EXT];
      bool seen[256] = {};
      bool first = true;
      while (ext_id_valid(ext_list, id) && !seen[id]) {
        seen[id] = true;
        const u8* e = ext_rec(ext_list, id);
        const bool stale = first && e[0] == EXT_OVERFLOW && rec[SPD_OFF_NUMBER] <= 10 && !ext_id_valid(ext_list, e[12]);
        if (!stale) marked[id] = true;
        first = false;
        id = e[12];
      }
    }
  }
}

bool record_free(u8 ext_list, u8 id) { return ext_rec(ext_list, id)[0] == 0xFF; }

// Marks every capability record an entry of the lists points to (but the one being saved).
void mark_ccp_referenced(bool* marked, u8 skip_list, u8 skip_record) {
  for (u8 list = 0; list < SPD_CLIST; ++list) {
    if (!spd_IsSortedList(list)) continue;
    for (u8 r = 1; r <= a_spd_ListConfig[list].v_VisibleSize; ++r) {
      if (list == skip_list && r == skip_record) continue;
      const u8* rec = spd4_RecordAddress(list, r);
      if (rec != nullptr && rec[SPD_OFF_NAME_INFO] != 0xFF && ext_id_valid(SPD_CCP, rec[SPD_OFF_CCP]))
        marked[rec[SPD_OFF_CCP]] = true;
    }
  }
}

// A place for the capability record: the one the entry points to when no other entry
// shares it, else a free one, else the first orphan (the others are listed for clearing).
// NONE when there is none.
u8 ccp_place(u8 pointed, u8 list, u8 record, u8* orphans, u8* nb_orphans) {
  bool marked[256] = {};
  mark_ccp_referenced(marked, list, record);
  if (ext_id_valid(SPD_CCP, pointed) && !marked[pointed]) return pointed;
  const u8 size = a_spd_ListConfig[SPD_CCP].v_VisibleSize;
  for (u8 r = 1; r <= size; ++r)
    if (record_free(SPD_CCP, r)) return r;
  u8 id = NONE;
  for (u8 r = 1; r <= size; ++r) {
    if (marked[r]) continue;
    if (id == NONE) {
      id = r;
    } else {
      orphans[(*nb_orphans)++] = r;
    }
  }
  return id;
}

// BCD digits of a number string: "*" A, "#" B, "P" C, "?" D.
u32 to_bcd_digits(const char* s, u8* digits) {
  u32 n = 0;
  for (; *s != 0 && n < SPD_MAX_NUMBER_DIGITS; ++s) {
    const char c = *s;
    digits[n++] = c == '*' ? 0xA : c == '#' ? 0xB : c == 'P' ? 0xC : c == '?' ? 0xD : u8(c - '0');
  }
  return n;
}

void pack(const u8* digits, u32 n, u8* out) {
  for (u32 i = 0; i < n; ++i) {
    u8& b = out[i / 2];
    b = i % 2 == 0 ? u8(0xF0 | digits[i]) : u8((b & 0x0F) | digits[i] << 4);
  }
}

void add_write(t_spd_SavePlan* plan, u8 list, u8 record, const u8* data, u8 length) {
  t_spd_SimWrite& w = plan->a_Writes[plan->v_NbWrites++];
  w.v_List = list;
  w.v_Record = record;
  w.v_Length = length;
  std::memcpy(w.a_Data, data, length);
}

}  // namespace

u8 spd4_ExtListOf(u8 list) {
  switch (list) {
    case SPD_FDN: return SPD_EXT2;
    case SPD_SDN: return SPD_EXT3;
    case SPD_BDN: return SPD_EXT4;
    default: return SPD_EXT1;
  }
}

u8 spd4_PlanSave(const t_spd_SaveRequest* req, t_spd_SavePlan* plan) {
  plan->v_NbWrites = 0;
  if (req == nullptr || !spd_IsSortedList(req->v_List) || req->p_Number == nullptr) return SPD_CAUSE_BAD_REQUEST;
  const t_spd_ListConfig& c = a_spd_ListConfig[req->v_List];
  u8 record = req->v_Record == 0 ? c.v_FirstFreeInList : req->v_Record;
  if (record == 0) return SPD_CAUSE_NO_FREE_RECORD;
  if (record > c.v_VisibleSize) return SPD_CAUSE_BAD_REQUEST;
  if (req->v_AlphaLength > c.v_SIMNameLength || req->v_SubAddressLength > SPD_MAX_SUBADDRESS) return SPD_CAUSE_BAD_REQUEST;
  // The main record must fit one write (its alpha identifier at most 49 bytes).
  if (c.v_SIMNameLength + 15u > sizeof plan->a_Writes[0].a_Data) return SPD_CAUSE_BAD_REQUEST;
  const u8* old = spd4_RecordAddress(req->v_List, record);

  // The number: TON/NPI and 20 digits in the main record, the rest in an overflow record.
  const bool international = req->p_Number[0] == '+';
  u8 digits[SPD_MAX_NUMBER_DIGITS];
  const u32 n = to_bcd_digits(req->p_Number + (international ? 1 : 0), digits);
  const bool overflow = n > 20;
  const bool has_sub = req->p_SubAddress != nullptr && req->v_SubAddressLength != 0;
  const bool two_subs = has_sub && req->v_SubAddressLength > 11;
  const u8 needed = u8((overflow ? 1 : 0) + (has_sub ? 1 : 0) + (two_subs ? 1 : 0));

  // Places: the record the entry points to, else a free one, else collected orphans.
  const u8 ext_list = spd4_ExtListOf(req->v_List);
  u8 places[3] = {NONE, NONE, NONE};
  bool chosen[256] = {};
  u8 orphans_cleared[256];
  u8 nb_cleared = 0;
  bool collected = false;
  for (u8 k = 0; k < needed; ++k) {
    u8 id = NONE;
    const u8 pointed = old != nullptr && old[SPD_OFF_NAME_INFO] != 0xFF ? old[SPD_OFF_EXT] : NONE;
    if (k == 0 && ext_id_valid(ext_list, pointed) && !chosen[pointed]) {
      bool elsewhere[256] = {};
      mark_referenced(ext_list, elsewhere, req->v_List, record);
      if (!elsewhere[pointed]) id = pointed;
    }
    for (u8 r = 1; id == NONE && r <= a_spd_ListConfig[ext_list].v_VisibleSize; ++r)
      if (!chosen[r] && record_free(ext_list, r)) id = r;
    if (id == NONE && !collected) {
      collected = true;
      bool marked[256] = {};
      mark_referenced(ext_list, marked, req->v_List, record);
      for (u8 r = 1; r <= a_spd_ListConfig[ext_list].v_VisibleSize; ++r)
        if (!marked[r] && !chosen[r] && !record_free(ext_list, r)) orphans_cleared[nb_cleared++] = r;
    }
    for (u8 i = 0; id == NONE && i < nb_cleared; ++i) {
      if (!chosen[orphans_cleared[i]]) id = orphans_cleared[i];
    }
    if (id == NONE) return SPD_CAUSE_NO_EXT_RECORD;  // nothing written
    chosen[id] = true;
    places[k] = id;
  }

  // The capability record: its length and contents, padded to the file's record length.
  const u8 ccp_length = a_spd_ListConfig[SPD_CCP].v_NameLength;
  const bool has_bearer = req->p_Bearer != nullptr && req->v_BearerLength != 0;
  // A bearer must fit the record whole (a cut one would read back wrong).
  if (has_bearer && a_spd_ListConfig[SPD_CCP].v_VisibleSize != 0 &&
      (req->v_BearerLength > 15 || req->v_BearerLength + 1u > ccp_length || req->v_BearerLength + 1u > spd_RecordSize(SPD_CCP)))
    return SPD_CAUSE_BAD_REQUEST;
  if (ccp_length > sizeof plan->a_Writes[0].a_Data) return SPD_CAUSE_BAD_REQUEST;
  const u8 old_ccp = old != nullptr && old[SPD_OFF_NAME_INFO] != 0xFF ? old[SPD_OFF_CCP] : NONE;
  u8 ccp_orphans[256];
  u8 nb_ccp_orphans = 0;
  // Places are found in the RAM copy: before the capability list is read none is known.
  const bool ccp_ready = a_spd_ListConfig[SPD_CCP].v_InitFlag == SPD_FLAG_READY;
  const u8 ccp_id = has_bearer && ccp_ready ? ccp_place(old_ccp, req->v_List, record, ccp_orphans, &nb_ccp_orphans) : NONE;
  if (has_bearer && ccp_id == NONE) return SPD_CAUSE_NO_CCP_RECORD;  // nothing written
  bool ccp_shared[256] = {};
  mark_ccp_referenced(ccp_shared, req->v_List, record);

  // The orphans are cleared on the SIM first (those not reused by this save).
  u8 blank[sizeof plan->a_Writes[0].a_Data];
  std::memset(blank, 0xFF, sizeof blank);
  for (u8 i = 0; i < nb_cleared; ++i) {
    bool reused = false;
    for (u8 p : places) reused = reused || p == orphans_cleared[i];
    if (!reused) add_write(plan, ext_list, orphans_cleared[i], blank, EXT_SIZE);
  }
  u8 k = 0;
  const u8 overflow_id = overflow ? places[k++] : NONE;
  const u8 sub1_id = has_sub ? places[k++] : NONE;
  const u8 sub2_id = two_subs ? places[k++] : NONE;
  if (overflow) {
    u8 e[EXT_SIZE];
    std::memset(e, 0xFF, sizeof e);
    e[0] = EXT_OVERFLOW;
    e[1] = u8((n - 20 + 1) / 2);
    pack(digits + 20, n - 20, e + 2);
    e[12] = sub1_id;
    add_write(plan, ext_list, overflow_id, e, EXT_SIZE);
  }
  if (has_sub) {
    for (u8 part = 0; part < (two_subs ? 2 : 1); ++part) {
      u8 e[EXT_SIZE];
      std::memset(e, 0xFF, sizeof e);
      e[0] = EXT_SUBADDRESS;
      const u32 from = part * 11u;
      const u32 len = req->v_SubAddressLength - from < 11 ? req->v_SubAddressLength - from : 11;
      std::memcpy(e + 1, req->p_SubAddress + from, len);
      e[12] = part == 0 ? sub2_id : NONE;
      add_write(plan, ext_list, part == 0 ? sub1_id : sub2_id, e, EXT_SIZE);
    }
  }
  for (u8 i = 0; i < nb_ccp_orphans; ++i) add_write(plan, SPD_CCP, ccp_orphans[i], blank, ccp_length);
  if (has_bearer) {
    u8 cap[sizeof plan->a_Writes[0].a_Data];
    std::memset(cap, 0xFF, sizeof cap);
    cap[0] = req->v_BearerLength;
    std::memcpy(cap + 1, req->p_Bearer, req->v_BearerLength);
    add_write(plan, SPD_CCP, ccp_id, cap, ccp_length);
  }
  // The capability record the entry no longer needs (and no other entry shares) is freed.
  if (ccp_ready && ext_id_valid(SPD_CCP, old_ccp) && old_ccp != ccp_id && !ccp_shared[old_ccp] &&
      !record_free(SPD_CCP, old_ccp))
    add_write(plan, SPD_CCP, old_ccp, blank, ccp_length);
  // The main record: alpha padded, then number, capability and extension identifiers.
  const u32 len = c.v_SIMNameLength + 14u + (req->v_List == SPD_BDN ? 1u : 0u);
  u8 main[sizeof plan->a_Writes[0].a_Data];
  std::memset(main, 0xFF, sizeof main);
  std::memcpy(main, req->p_Alpha, req->v_AlphaLength);
  u8* num = main + c.v_SIMNameLength;
  const u32 main_digits = overflow ? 20 : n;
  num[0] = n == 0 ? 0xFF : u8(overflow ? 11 : 1 + (main_digits + 1) / 2);
  num[1] = n == 0 ? 0xFF : (international ? 0x91 : 0x81);
  pack(digits, main_digits, num + 2);
  num[12] = ccp_id;
  num[13] = overflow ? overflow_id : sub1_id;
  add_write(plan, req->v_List, record, main, u8(len));
  return 0;
}

void spd4_ApplyPlan(const t_spd_SavePlan* plan) {
  for (u16 i = 0; i < plan->v_NbWrites; ++i) {
    const t_spd_SimWrite& w = plan->a_Writes[i];
    if (spd_IsSortedList(w.v_List)) {
      spd4_21RemoveRecordFromSort(w.v_List, w.v_Record);
      u8* rec = spd4_RecordAddress(w.v_List, w.v_Record);
      t_spd_ListConfig& c = a_spd_ListConfig[w.v_List];
      if (rec != nullptr && rec[SPD_OFF_NAME_INFO] != 0xFF) {
        --c.v_NbFull;
        if ((rec[SPD_OFF_NAME_INFO] & 0x7F) == 2) --c.v_NbUCS2;
      }
      if (c.v_FirstFreeInList == w.v_Record) c.v_FirstFreeInList = 0;
      spd4_10CopySimRecord(w.v_List, w.v_Record, w.a_Data, w.v_Length);
      if (c.v_FirstFreeInList == 0) {
        for (u8 r = 1; r <= c.v_VisibleSize && c.v_FirstFreeInList == 0; ++r) {
          const u8* x = spd4_RecordAddress(w.v_List, r);
          if (x[SPD_OFF_NAME_INFO] == 0xFF) c.v_FirstFreeInList = r;
        }
      }
      spd4_30SortByName();
      spd4_31SortByNumber();
    } else {
      // Extension and capability records: the bytes written, the rest of the RAM record free.
      u8* e = spd4_RecordAddress(w.v_List, w.v_Record);
      const u32 size = spd_RecordSize(w.v_List);
      if (e != nullptr) {
        std::memset(e, 0xFF, size);
        std::memcpy(e, w.a_Data, w.v_Length < size ? w.v_Length : size);
      }
    }
  }
}

u32 spd4_ReadNumber(u8 list, u8 record, char* out, u8* sub, u32* sub_len) {
  const u8* rec = spd4_RecordAddress(list, record);
  if (sub_len != nullptr) *sub_len = 0;
  if (rec == nullptr || rec[SPD_OFF_NAME_INFO] == 0xFF) return 0;
  char buf[1 + SPD_MAX_DIGITS];
  const std::string_view main = spd_FullNumber(rec, buf);
  u32 n = u32(main.size());
  std::memcpy(out, main.data(), n);
  const u8 ext_list = spd4_ExtListOf(list);
  u8 id = rec[SPD_OFF_EXT];
  bool seen[256] = {};
  static constexpr char symbol[] = "0123456789*#P?E";
  while (ext_id_valid(ext_list, id) && !seen[id]) {
    seen[id] = true;
    const u8* e = ext_rec(ext_list, id);
    if (e[0] == EXT_OVERFLOW) {
      for (u32 b = 0; b < e[1] && b < 10; ++b) {
        const u8 byte = e[2 + b];
        if ((byte & 0x0F) == 0x0F) break;
        out[n++] = symbol[byte & 0x0F];
        if ((byte >> 4) == 0x0F) break;
        out[n++] = symbol[byte >> 4];
      }
    } else if (e[0] == EXT_SUBADDRESS && sub != nullptr && sub_len != nullptr) {
      for (u32 b = 1; b < 12 && *sub_len < SPD_MAX_SUBADDRESS; ++b) {
        if (e[b] == 0xFF) break;
        sub[(*sub_len)++] = e[b];
      }
    }
    id = e[12];
  }
  out[n] = 0;
  return n;
}
