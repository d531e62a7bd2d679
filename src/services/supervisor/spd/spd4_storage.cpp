// The directory supervisor's RAM area: the split, record copy, sort keys and sort orders.
//
// Invariants:
// * every used record of lists 0..4 and 6 that lies in RAM has exactly one entry in each
//   sort array, and both arrays hold v_spd_NbSortRecord entries;
// * the name array is in ascending key order, equal keys in the order they were added;
// * the number array is in spd4_104PhoneNumRecordsCmp order;
// * nothing is written outside a list's visible records or the arrays' capacity.
#include <cstring>
#include <initializer_list>

#include "spd/spd_storage.h"
#include "spd/spd_write.h"
#include "spd_internal.h"
#include "strings/str.h"
#include "supervisor/upv_weights.h"

u8 a_spd_Phonebook[SPD_RAM_SIZE];
t_spd_ListConfig a_spd_ListConfig[SPD_NB_LIST];
u8 gv_EXT1MaxRecord, gv_EXT2MaxRecord, gv_EXT3MaxRecord, gv_EXT4MaxRecord;
t_spd_Sort s_spd_Sort;

namespace {

constexpr u16 ar_spd_SpvDirListToAppiList[SPD_NB_LIST] = {0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0040, 0x0020, 0,
                                                           0,      0,      0,      0,      0,      0,      0};

constexpr u32 NUM_ENTRY = 4;   // number array entry: digits mask (2), RAM index, list | level << 4
constexpr u32 NAME_ENTRY = 2;  // name array entry: list, RAM index

u8* num_entry(u16 i) { return s_spd_Sort.p_NumArray + u32(i) * NUM_ENTRY; }
void append_sort_entries(u8 list, u8 record);
u8* name_entry(u16 i) { return s_spd_Sort.p_NameArray + u32(i) * NAME_ENTRY; }

}  // namespace

u16 spd_ListMask(u8 list) { return list < SPD_NB_LIST ? ar_spd_SpvDirListToAppiList[list] : 0; }

u32 spd_RecordSize(u8 list) {
  switch (list) {
    case SPD_INFNB: return 35;
    case SPD_CCPE: case SPD_CCP: return 16;
    case SPD_EXTE: case SPD_EXT1: case SPD_EXT2: case SPD_EXT3: case SPD_EXT4: return 13;
    case SPD_CLIST: return 0;
    default: return SPD_RECORD_SIZE;
  }
}

bool spd_IsSortedList(u8 list) { return list <= SPD_SDN || list == SPD_BDN; }

void spd4_00InitStorage() {
  std::memset(a_spd_Phonebook, 0xFF, sizeof a_spd_Phonebook);
  for (t_spd_ListConfig& c : a_spd_ListConfig) {
    c = t_spd_ListConfig{};
    c.v_InitFlag = SPD_FLAG_NOT_INIT;
  }
  a_spd_ListConfig[SPD_CLIST].v_VisibleSize = 30;
  a_spd_ListConfig[SPD_CLIST].v_RealSize = 30;
  a_spd_ListConfig[SPD_CLIST].v_NameLength = 57;
  gv_EXT1MaxRecord = gv_EXT2MaxRecord = gv_EXT3MaxRecord = gv_EXT4MaxRecord = 0;
  s_spd_Sort = t_spd_Sort{};
  s_spd_Sort.p_NumArray = a_spd_Phonebook;
  s_spd_Sort.p_NameArray = a_spd_Phonebook;
  s_spd_Sort.v_Level = SPD_LEVEL_NONE;
  gv_SPDInitIsUnderProgress = 0;
}

// Rates are single-precision, every product truncated toward zero, as the handset does.
void spd4_01RamSplitAlgo() {
  auto R = [](u8 list) { return u32(a_spd_ListConfig[list].v_RealSize); };
  const u32 rm = R(SPD_ADN) + R(SPD_FDN) + R(SPD_MSISDN) + R(SPD_MBOXN);
  const u32 rs = R(SPD_SDN);
  const u32 rb = R(SPD_BDN);
  const u32 re = R(SPD_EXTE) + R(SPD_EXT1) + R(SPD_EXT2) + R(SPD_EXT3) + R(SPD_EXT4);
  const u32 rc = R(SPD_CCPE) + R(SPD_CCP);
  const u32 ri = R(SPD_INFNB);
  const u32 mandatory = 81 * rs + 13 * re + 16 * rc + 35 * ri;
  const u32 modifiable = 81 * rm + 13 * re;
  const u32 bdn = 82 * rb;
  float mandatory_rate = 1.0f, other_rate = 0.0f, bdn_rate = 0.0f;
  if (mandatory > SPD_RAM_SIZE) {
    mandatory_rate = float(SPD_RAM_SIZE) / float(mandatory);
  } else {
    const u32 free_bytes = SPD_RAM_SIZE - mandatory;
    other_rate = free_bytes >= modifiable ? 1.0f : float(free_bytes) / float(modifiable);
    if (other_rate >= 1.0f && bdn != 0) bdn_rate = float(free_bytes - modifiable) / float(bdn);
  }
  auto times = [](u32 r, float rate) { return u32(float(r) * rate); };
  auto visible = [&](u8 list, float rate) {
    const u32 v = rate >= 1.0f ? R(list) : times(R(list), rate);
    a_spd_ListConfig[list].v_VisibleSize = u8(v > R(list) ? R(list) : v);
  };
  for (u8 list : {SPD_SDN, SPD_CCPE, SPD_CCP, SPD_EXTE, SPD_EXT1, SPD_EXT2, SPD_EXT3, SPD_EXT4, SPD_INFNB})
    visible(list, mandatory_rate);
  for (u8 list : {SPD_ADN, SPD_FDN, SPD_MSISDN, SPD_MBOXN}) visible(list, other_rate);
  visible(SPD_BDN, bdn_rate > 1.0f ? 1.0f : bdn_rate);
  gv_EXT1MaxRecord = a_spd_ListConfig[SPD_EXT1].v_VisibleSize;
  gv_EXT2MaxRecord = a_spd_ListConfig[SPD_EXT2].v_VisibleSize;
  gv_EXT3MaxRecord = a_spd_ListConfig[SPD_EXT3].v_VisibleSize;
  gv_EXT4MaxRecord = a_spd_ListConfig[SPD_EXT4].v_VisibleSize;

  u32 num_bytes = 0, name_bytes = 0;
  if (other_rate >= 1.0f) {
    num_bytes = 4 * rm + 4 * rs;
    name_bytes = 2 * rm + 2 * rs;
  } else {
    num_bytes = times(4 * rm, other_rate) + times(4 * rs, mandatory_rate);
    name_bytes = times(2 * rm, other_rate) + times(2 * rs, mandatory_rate);
  }
  if (bdn_rate != 0.0f) {
    const float b = bdn_rate > 1.0f ? 1.0f : bdn_rate;
    num_bytes = times(4 * rm, other_rate) + times(4 * rs, mandatory_rate) + times(4 * rb, b);
    name_bytes = times(2 * rm, other_rate) + times(2 * rs, mandatory_rate) + times(2 * rb, b);
  }
  // The arrays hold whole entries, and never fewer than the visible records they index
  // (a truncated product could otherwise leave the last record without a place).
  u32 entries = num_bytes / NUM_ENTRY < name_bytes / NAME_ENTRY ? num_bytes / NUM_ENTRY : name_bytes / NAME_ENTRY;
  u32 sorted_visible = 0;
  for (u8 list = 0; list <= SPD_BDN; ++list)
    if (spd_IsSortedList(list)) sorted_visible += a_spd_ListConfig[list].v_VisibleSize;
  if (entries < sorted_visible) entries = sorted_visible;

  u8* p = a_spd_Phonebook;
  s_spd_Sort.p_NumArray = p;
  p += entries * NUM_ENTRY;
  s_spd_Sort.p_NameArray = p;
  p += entries * NAME_ENTRY;
  s_spd_Sort.v_Capacity = u16(entries);
  s_spd_Sort.p_ComparisonMethod = p;
  p += a_spd_ListConfig[SPD_BDN].v_VisibleSize;
  for (u8 list : {SPD_ADN, SPD_FDN, SPD_MSISDN, SPD_MBOXN, SPD_SDN, SPD_INFNB, SPD_BDN, SPD_CCPE, SPD_CCP, SPD_EXTE,
                  SPD_EXT1, SPD_EXT2, SPD_EXT3, SPD_EXT4}) {
    t_spd_ListConfig& c = a_spd_ListConfig[list];
    c.p_RamAddress = p;
    p += u32(c.v_VisibleSize) * spd_RecordSize(list);
  }
  // The rates keep the total within the area; a layout beyond it is a fault of ours.
  if (p > a_spd_Phonebook + SPD_RAM_SIZE) {
    for (u8 list = 0; list < SPD_CLIST; ++list) a_spd_ListConfig[list].v_VisibleSize = 0;
    s_spd_Sort.v_Capacity = 0;
  }
  a_spd_ListConfig[SPD_CLIST].v_VisibleSize = 30;
  a_spd_ListConfig[SPD_CLIST].v_RealSize = 30;
  a_spd_ListConfig[SPD_CLIST].v_NameLength = 57;
}

u16 spd4_SortCapacity() { return s_spd_Sort.v_Capacity; }

namespace {

// The area as it was before a later split: its records are moved from here.
u8 s_spd_Previous[SPD_RAM_SIZE];

void recount(u8 list) {
  t_spd_ListConfig& c = a_spd_ListConfig[list];
  c.v_NbFull = c.v_NbUCS2 = c.v_FirstFreeInList = c.v_FirstInList = c.v_LastInList = 0;
  for (u8 r = 1; r <= c.v_VisibleSize; ++r) {
    const u8* rec = spd4_RecordAddress(list, r);
    const bool used = spd_IsSortedList(list) ? rec[SPD_OFF_NAME_INFO] != 0xFF : rec[0] != 0xFF;
    if (!used) {
      if (c.v_FirstFreeInList == 0) c.v_FirstFreeInList = r;
      continue;
    }
    ++c.v_NbFull;
    if (spd_IsSortedList(list) && (rec[SPD_OFF_NAME_INFO] & 0x7F) == 2) ++c.v_NbUCS2;
    if (c.v_FirstInList == 0) c.v_FirstInList = r;
    c.v_LastInList = r;
  }
}

}  // namespace

void spd4_01RamSplitKeeping() {
  t_spd_ListConfig previous[SPD_NB_LIST];
  std::memcpy(previous, a_spd_ListConfig, sizeof previous);
  const u8* previous_methods = s_spd_Sort.p_ComparisonMethod;
  std::memcpy(s_spd_Previous, a_spd_Phonebook, SPD_RAM_SIZE);
  spd4_01RamSplitAlgo();
  std::memset(a_spd_Phonebook, 0xFF, SPD_RAM_SIZE);
  for (u8 list = 0; list < SPD_CLIST; ++list) {
    const t_spd_ListConfig& old = previous[list];
    t_spd_ListConfig& now = a_spd_ListConfig[list];
    if (old.p_RamAddress == nullptr || now.v_InitFlag == SPD_FLAG_NOT_INIT) {
      recount(list);  // nothing kept
      continue;
    }
    // The first records that still have a place keep their content.
    const u32 keep = old.v_VisibleSize < now.v_VisibleSize ? old.v_VisibleSize : now.v_VisibleSize;
    std::memcpy(now.p_RamAddress, s_spd_Previous + (old.p_RamAddress - a_spd_Phonebook), keep * spd_RecordSize(list));
    if (list == SPD_BDN && previous_methods != nullptr)
      std::memcpy(s_spd_Sort.p_ComparisonMethod, s_spd_Previous + (previous_methods - a_spd_Phonebook), keep);
    recount(list);
  }
  // Both orders again, from the records kept; any number search starts afresh.
  s_spd_Sort.v_NbSortRecord = 0;
  for (u8 list = 0; list < SPD_CLIST; ++list) {
    if (!spd_IsSortedList(list) || a_spd_ListConfig[list].v_InitFlag == SPD_FLAG_NOT_INIT) continue;
    for (u8 r = 1; r <= a_spd_ListConfig[list].v_VisibleSize; ++r)
      if (spd4_RecordAddress(list, r)[SPD_OFF_NAME_INFO] != 0xFF) append_sort_entries(list, r);
  }
  spd4_30SortByName();
  spd4_31SortByNumber();
  s_spd_Sort.v_Level = SPD_LEVEL_NONE;
  s_spd_Sort.v_NbSubRecord = 0;
  std::memset(s_spd_Sort.a_String, 0, sizeof s_spd_Sort.a_String);
}

u8* spd4_RecordAddress(u8 list, u8 record) {
  if (list >= SPD_CLIST || record == 0) return nullptr;
  const t_spd_ListConfig& c = a_spd_ListConfig[list];
  if (record > c.v_VisibleSize || c.p_RamAddress == nullptr) return nullptr;
  return c.p_RamAddress + u32(record - 1) * spd_RecordSize(list);
}

u8* spd4_ComparisonMethod(u8 record) {
  if (record == 0 || record > a_spd_ListConfig[SPD_BDN].v_VisibleSize || s_spd_Sort.p_ComparisonMethod == nullptr)
    return nullptr;
  return s_spd_Sort.p_ComparisonMethod + (record - 1);
}

// ---- names -----------------------------------------------------------------------------------

// The characters of a SIM alpha identifier as UCS-2 (at most max), their count.
u32 spd_NameToUcs2(const u8* name, u32 len, u16* out, u32 max) {
  u32 n = 0;
  if (len == 0) return 0;
  if (name[0] == 0x80) {
    for (u32 i = 1; i + 1 < len && n < max; i += 2) {
      const u16 c = u16(name[i] << 8 | name[i + 1]);
      if (c == 0xFFFF) break;
      out[n++] = c;
    }
    return n;
  }
  auto gsm = [](u8 code) -> u16 {
    if (code == 0x1B) return 0x0020;  // the escape shows as a space
    const u8 in[2] = {0, u8(code == 0 ? 0x80 : code)};
    u8 ch[2];
    strA5_CnvCharGsmat80ToUcs2(in, ch);
    return u16(ch[0] << 8 | ch[1]);
  };
  if (name[0] == 0x81 || name[0] == 0x82) {
    const u32 head = name[0] == 0x81 ? 3 : 4;
    if (len < head) return 0;
    const u32 count = name[1];
    const u16 base = name[0] == 0x81 ? u16(name[2] << 7) : u16(name[2] << 8 | name[3]);
    for (u32 i = 0; i < count && head + i < len && n < max; ++i) {
      const u8 b = name[head + i];
      out[n++] = (b & 0x80) != 0 ? u16(base + (b & 0x7F)) : gsm(b);
    }
    return n;
  }
  for (u32 i = 0; i < len && n < max && name[i] != 0xFF; ++i) out[n++] = gsm(name[i]);
  return n;
}

void spd4_61ComputeChecksum(const u8* name, u32 len, u8* key, u8* name_info, u8* is_family) {
  u16 chars[SPD_NAME_MAX] = {};
  const u32 n = spd_NameToUcs2(name, len, chars, SPD_NAME_MAX);
  if (n == 0) {
    std::memset(key, 0xFF, SPD_KEY_SIZE);
    *name_info = SPD_NAME_EMPTY;
    *is_family = 0;
    return;
  }
  *name_info = 1;
  if (len > 0 && name[0] >= 0x80 && name[0] <= 0x82) {
    if (str08_Ucs2StringNeedZoom(chars, n * 2)) *name_info = 2;
  }
  std::memset(key, 0, SPD_KEY_SIZE);
  const u16 range = upv5_12IsUCS2CharInRange(chars[0]);
  if (range != UPV_NO_WEIGHT) {
    *is_family = 1;
    key[0] = u8(range >> 8);
    key[1] = u8(range);
    for (u32 i = 0; i < n && i < 19; ++i) {
      key[2 + 2 * i] = u8(chars[i] >> 8);
      key[3 + 2 * i] = u8(chars[i]);
    }
    return;
  }
  *is_family = 0;
  for (u32 i = 0; i < n; ++i) {
    const u16 w = upv5_13GetPCCAlphabeticalWeight(chars[i]);
    const u16 rank = w & 0x0FFF;
    const u8 digit = u8(w >> 12);
    // Twelve-bit ranks, two characters in three bytes, big-endian.
    u8* r = key + (i / 2) * 3;
    if (i % 2 == 0) {
      r[0] = u8(rank >> 4);
      r[1] = u8((r[1] & 0x0F) | (rank & 0x0F) << 4);
    } else {
      r[1] = u8((r[1] & 0xF0) | rank >> 8);
      r[2] = u8(rank);
    }
    // Keypad digits, two a byte, the first character in the high nibble.
    u8& d = key[30 + i / 2];
    d = i % 2 == 0 ? u8((d & 0x0F) | digit << 4) : u8((d & 0xF0) | digit);
  }
}

// ---- records ---------------------------------------------------------------------------------

namespace {

// Empty alpha identifier: 0x80 then 0xFFFF, 0x81/0x82 with count 0, any other lead
// of 0x80 or more.
bool alpha_empty(const u8* alpha, u32 len) {
  if (len == 0) return true;
  switch (alpha[0]) {
    case 0x80: return len < 3 || (alpha[1] == 0xFF && alpha[2] == 0xFF);
    case 0x81: case 0x82: return len < 2 || alpha[1] == 0;
    default: return alpha[0] >= 0x80;
  }
}

// Digits mask of a RAM number: bit n digit n, 10 '*', 11 '#', 12 pause, 13 wild.
u16 digits_mask(const u8* number) {
  u16 mask = 0;
  u8 digits[SPD_MAX_DIGITS];
  const u32 n = spd_NumberDigits(number, digits);
  for (u32 i = 0; i < n; ++i) {
    const u8 d = digits[i];
    mask = u16(mask | (d <= 9 ? 1u << d : d == 0xA ? 1u << 10 : d == 0xB ? 1u << 11 : d == 0xC ? 1u << 12 : 1u << 13));
  }
  return mask;
}

void append_sort_entries(u8 list, u8 record) {
  if (s_spd_Sort.v_NbSortRecord >= s_spd_Sort.v_Capacity) return;  // the split keeps room
  const u16 i = s_spd_Sort.v_NbSortRecord++;
  const u8* rec = spd4_RecordAddress(list, record);
  const u16 mask = digits_mask(rec + SPD_OFF_NUMBER);
  u8* e = num_entry(i);
  e[0] = u8(mask >> 8);
  e[1] = u8(mask);
  e[2] = u8(record - 1);
  e[3] = u8(list | SPD_LEVEL_NONE << 4);
  name_entry(i)[0] = list;
  name_entry(i)[1] = u8(record - 1);
}

}  // namespace

// Digits of a RAM number field in dialling order (0x0..0xE), their count.
u32 spd_NumberDigits(const u8* number, u8* digits) {
  u32 len = number[0] == 0xFF ? 0 : number[0];
  if (len > 11) len = 11;
  u32 n = 0;
  for (u32 b = 1; b < len; ++b) {
    const u8 byte = number[1 + b];
    if ((byte & 0x0F) == 0x0F) break;
    digits[n++] = byte & 0x0F;
    if ((byte >> 4) == 0x0F) break;
    digits[n++] = byte >> 4;
  }
  return n;
}

std::string_view spd_FullNumber(const u8* rec, char* buf) {
  const u8* number = rec + SPD_OFF_NUMBER;
  u32 n = 0;
  if (number[0] != 0xFF && number[0] >= 1 && (number[1] & 0x70) == 0x10) buf[n++] = '+';
  u8 digits[SPD_MAX_DIGITS];
  const u32 count = spd_NumberDigits(number, digits);
  static constexpr char symbol[] = "0123456789*#P?E";
  for (u32 i = 0; i < count; ++i) buf[n++] = symbol[digits[i]];
  return std::string_view(buf, n);
}

u8 spd4_10CopySimRecord(u8 list, u8 record, const u8* sim, u32 len) {
  if (!spd_IsSortedList(list) || len < 14) return 0;
  t_spd_ListConfig& c = a_spd_ListConfig[list];
  u8* rec = spd4_RecordAddress(list, record);
  if (rec == nullptr) return 0;
  const u32 alpha_len = len - (list == SPD_BDN ? 15 : 14);
  const u8* number = sim + alpha_len;
  const bool empty = alpha_empty(sim, alpha_len) && (number[0] == 0 || number[0] == 0xFF);
  if (empty) {
    std::memset(rec, 0xFF, SPD_RECORD_SIZE);
    if (c.v_FirstFreeInList == 0) c.v_FirstFreeInList = record;
    return 0;
  }
  std::memset(rec, 0xFF, SPD_RECORD_SIZE);
  const u32 keep = alpha_len < c.v_NameLength ? alpha_len : c.v_NameLength;
  std::memcpy(rec + SPD_OFF_NAME, sim, keep);
  std::memcpy(rec + SPD_OFF_NUMBER, number, 12);
  rec[SPD_OFF_CCP] = number[12];
  rec[SPD_OFF_EXT] = number[13];
  if (list == SPD_BDN) s_spd_Sort.p_ComparisonMethod[record - 1] = sim[len - 1];
  u8 info = 0, family = 0;
  spd4_61ComputeChecksum(rec + SPD_OFF_NAME, keep, rec + SPD_OFF_KEY, &info, &family);
  rec[SPD_OFF_NAME_INFO] = u8(info | family << 7);
  ++c.v_NbFull;
  if (info == 2) ++c.v_NbUCS2;
  if (c.v_FirstInList == 0) c.v_FirstInList = record;
  c.v_LastInList = record;
  append_sort_entries(list, record);
  if (gv_SPDInitIsUnderProgress == 1) spd4_BridgeRecord(list, record);
  return 1;
}

u8 spd4_10CopyInfnbRecord(u8 record, const u8* sim, u32 len) {
  u8* rec = spd4_RecordAddress(SPD_INFNB, record);
  if (rec == nullptr) return 0;
  std::memset(rec, 0xFF, 35);
  if (len < 4 || sim[0] == 0xFF || u32(sim[0]) + 3 > len) return 0;
  t_spd_ListConfig& c = a_spd_ListConfig[SPD_INFNB];
  const u8 alpha = sim[0];
  c.v_SIMNameLength = alpha;
  c.v_NameLength = alpha < SPD_NAME_MAX ? alpha : u8(SPD_NAME_MAX);
  rec[SPD_INFNB_FLAGS] = sim[1];
  std::memcpy(rec + SPD_INFNB_ALPHA, sim + 2, alpha < SPD_NAME_MAX ? alpha : SPD_NAME_MAX);
  // The digit section runs from its length byte to the byte before the extension identifier.
  const u32 from = 2u + alpha;
  const u32 to = len - 1;
  const bool number = sim[from] != 0xFF && sim[from] != 0;
  rec[SPD_INFNB_TYPE] = number ? 1 : 0;
  if (number) std::memcpy(rec + SPD_INFNB_DIGITS, sim + from, to - from < 12 ? to - from : 12);
  rec[SPD_INFNB_EXT] = sim[len - 1];
  ++c.v_NbFull;
  if (c.v_FirstInList == 0) c.v_FirstInList = record;
  c.v_LastInList = record;
  return 1;
}

void spd4_12InfnbPropagateNetworkBit() {
  const t_spd_ListConfig& c = a_spd_ListConfig[SPD_INFNB];
  for (u8 r = 1; r <= c.v_VisibleSize; ++r) {
    const u8* rec = spd4_RecordAddress(SPD_INFNB, r);
    if (rec[SPD_INFNB_TYPE] == 0xFF || (rec[SPD_INFNB_FLAGS] & 0x10) == 0) continue;
    const u8 level = rec[SPD_INFNB_FLAGS] & 0x0F;
    for (u8 d = u8(r + 1); d <= c.v_VisibleSize && d != 0; ++d) {
      u8* x = spd4_RecordAddress(SPD_INFNB, d);
      if (x[SPD_INFNB_TYPE] == 0xFF) continue;
      if ((x[SPD_INFNB_FLAGS] & 0x0F) <= level) break;
      x[SPD_INFNB_FLAGS] |= 0x10;
    }
  }
}

void spd4_21RemoveListFromSort(u8 list) {
  u16 kept = 0;
  for (u16 i = 0; i < s_spd_Sort.v_NbSortRecord; ++i) {
    if (name_entry(i)[0] == list) continue;
    std::memmove(name_entry(kept), name_entry(i), NAME_ENTRY);
    ++kept;
  }
  u16 kept_num = 0;
  for (u16 i = 0; i < s_spd_Sort.v_NbSortRecord; ++i) {
    if ((num_entry(i)[3] & 0x0F) == list) continue;
    std::memmove(num_entry(kept_num), num_entry(i), NUM_ENTRY);
    ++kept_num;
  }
  s_spd_Sort.v_NbSortRecord = kept;
}

void spd4_21RemoveRecordFromSort(u8 list, u8 record) {
  u16 kept = 0;
  for (u16 i = 0; i < s_spd_Sort.v_NbSortRecord; ++i) {
    if (name_entry(i)[0] == list && name_entry(i)[1] == record - 1) continue;
    std::memmove(name_entry(kept++), name_entry(i), NAME_ENTRY);
  }
  u16 kept_num = 0;
  for (u16 i = 0; i < s_spd_Sort.v_NbSortRecord; ++i) {
    if ((num_entry(i)[3] & 0x0F) == list && num_entry(i)[2] == record - 1) {
      if ((num_entry(i)[3] >> 4) == s_spd_Sort.v_Level && s_spd_Sort.v_NbSubRecord != 0) --s_spd_Sort.v_NbSubRecord;
      continue;
    }
    std::memmove(num_entry(kept_num++), num_entry(i), NUM_ENTRY);
  }
  s_spd_Sort.v_NbSortRecord = kept;
}

// ---- orders ----------------------------------------------------------------------------------

namespace {

const u8* name_entry_record(u16 i) { return spd4_RecordAddress(name_entry(i)[0], u8(name_entry(i)[1] + 1)); }
const u8* num_entry_record(u16 i) { return spd4_RecordAddress(num_entry(i)[3] & 0x0F, u8(num_entry(i)[2] + 1)); }

int key_cmp(const u8* a, const u8* b) { return std::memcmp(a + SPD_OFF_KEY, b + SPD_OFF_KEY, SPD_KEY_SIZE); }

// Digit by digit in dialling order; a number that ends first sorts first.
int digits_cmp(const u8* a, u32 na, const u8* b, u32 nb) {
  for (u32 i = 0; i < na && i < nb; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return na == nb ? 0 : na < nb ? -1 : 1;
}

// The list whose RAM records hold rec (lists 0..4 and 6), SPD_NB_LIST when none does.
u8 list_holding(const u8* rec) {
  for (u8 list = 0; list <= SPD_BDN; ++list) {
    const t_spd_ListConfig& c = a_spd_ListConfig[list];
    if (!spd_IsSortedList(list) || c.p_RamAddress == nullptr || rec < c.p_RamAddress) continue;
    if (rec < c.p_RamAddress + u32(c.v_VisibleSize) * SPD_RECORD_SIZE) return list;
  }
  return SPD_NB_LIST;
}

// The digits of a record's overflow extension (the first record of its chain, of type 2),
// their count; 0 when it has none or its extension list is not in RAM yet.
u32 overflow_digits(const u8* rec, u8* digits) {
  const u8 list = list_holding(rec);
  if (list == SPD_NB_LIST) return 0;
  const u8* e = spd4_RecordAddress(spd4_ExtListOf(list), rec[SPD_OFF_EXT]);
  if (e == nullptr || e[0] != 2) return 0;
  u32 n = 0;
  for (u32 b = 0; b < e[1] && b < 10 && n < SPD_MAX_DIGITS; ++b) {
    const u8 byte = e[2 + b];
    if ((byte & 0x0F) == 0x0F) break;
    digits[n++] = byte & 0x0F;
    if ((byte >> 4) == 0x0F) break;
    digits[n++] = byte >> 4;
  }
  return n;
}

}  // namespace

void spd4_30SortByName() {
  // Stable: an entry moves only before entries whose key is strictly greater.
  for (u16 i = 1; i < s_spd_Sort.v_NbSortRecord; ++i) {
    u8 moving[NAME_ENTRY];
    std::memcpy(moving, name_entry(i), NAME_ENTRY);
    const u8* rec = spd4_RecordAddress(moving[0], u8(moving[1] + 1));
    u16 j = i;
    while (j > 0 && key_cmp(name_entry_record(u16(j - 1)), rec) > 0) {
      std::memcpy(name_entry(j), name_entry(u16(j - 1)), NAME_ENTRY);
      --j;
    }
    std::memcpy(name_entry(j), moving, NAME_ENTRY);
  }
}

int spd4_104PhoneNumRecordsCmp(const u8* a, const u8* b) {
  const u8* na = a + SPD_OFF_NUMBER;
  const u8* nb = b + SPD_OFF_NUMBER;
  const u32 la = na[0] == 0xFF ? 0 : na[0];
  const u32 lb = nb[0] == 0xFF ? 0 : nb[0];
  if (la == 0 || lb == 0) return la == 0 && lb == 0 ? 0 : la == 0 ? 1 : -1;
  if (na[1] != nb[1]) return na[1] < nb[1] ? -1 : 1;
  u8 da[SPD_MAX_DIGITS], db[SPD_MAX_DIGITS];
  const u32 ca = spd_NumberDigits(na, da);
  const u32 cb = spd_NumberDigits(nb, db);
  const int main = digits_cmp(da, ca, db, cb);
  if (main != 0) return main;
  // The same main number: the overflow digits decide, none first.
  const u32 xa = overflow_digits(a, da);
  const u32 xb = overflow_digits(b, db);
  if (xa == 0 || xb == 0) return xa == xb ? 0 : xa == 0 ? -1 : 1;
  return digits_cmp(da, xa, db, xb);
}

void spd4_31SortByNumber() {
  for (u16 i = 1; i < s_spd_Sort.v_NbSortRecord; ++i) {
    u8 moving[NUM_ENTRY];
    std::memcpy(moving, num_entry(i), NUM_ENTRY);
    const u8* rec = spd4_RecordAddress(moving[3] & 0x0F, u8(moving[2] + 1));
    u16 j = i;
    while (j > 0 && spd4_104PhoneNumRecordsCmp(num_entry_record(u16(j - 1)), rec) > 0) {
      std::memcpy(num_entry(j), num_entry(u16(j - 1)), NUM_ENTRY);
      --j;
    }
    std::memcpy(num_entry(j), moving, NUM_ENTRY);
  }
}

u16 spd4_NbSortRecord() { return s_spd_Sort.v_NbSortRecord; }

void spd4_NameEntry(u16 i, u8* list, u8* record) {
  *list = name_entry(i)[0];
  *record = u8(name_entry(i)[1] + 1);
}

void spd4_NumberEntry(u16 i, u8* list, u8* record, u8* level) {
  *list = num_entry(i)[3] & 0x0F;
  *record = u8(num_entry(i)[2] + 1);
  *level = num_entry(i)[3] >> 4;
}

u8* spd_NumEntry(u16 i) { return num_entry(i); }
u8* spd_NameEntryBytes(u16 i) { return name_entry(i); }
