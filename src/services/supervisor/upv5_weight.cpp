// Alphabetical weights of UCS-2 characters (see supervisor/upv_weights.h).
//
// The table is built at compile time from the letters' base forms: each Latin letter has
// a rank with room for eight variants after it, and every accented form takes its base
// letter's rank plus its place among the variants, so it sorts next to its base letter.
// Upper and lower case share a rank. Digits and punctuation come before the letters, the
// space before everything; Greek and Cyrillic letters follow the Latin ones in code order.
#include <array>

#include "supervisor/upv_weights.h"

namespace {

struct Row {
  u16 code;
  u16 weight;
};

constexpr u8 keypad_digit(char lower) {
  constexpr char keys[] = "22233344455566677778889999";
  return u8(keys[lower - 'a'] - '0');
}

// Base letter (lower case) and variant number of a Latin-1 or Latin Extended-A letter.
struct Variant {
  u16 code;
  char base;
  u8 variant;
};
constexpr Variant variants[] = {
    {0xC0, 'a', 1}, {0xC1, 'a', 2}, {0xC2, 'a', 3}, {0xC3, 'a', 4}, {0xC4, 'a', 5}, {0xC5, 'a', 6}, {0xC6, 'a', 7},
    {0xC7, 'c', 1}, {0xC8, 'e', 1}, {0xC9, 'e', 2}, {0xCA, 'e', 3}, {0xCB, 'e', 4}, {0xCC, 'i', 1}, {0xCD, 'i', 2},
    {0xCE, 'i', 3}, {0xCF, 'i', 4}, {0xD0, 'd', 1}, {0xD1, 'n', 1}, {0xD2, 'o', 1}, {0xD3, 'o', 2}, {0xD4, 'o', 3},
    {0xD5, 'o', 4}, {0xD6, 'o', 5}, {0xD8, 'o', 6}, {0xD9, 'u', 1}, {0xDA, 'u', 2}, {0xDB, 'u', 3}, {0xDC, 'u', 4},
    {0xDD, 'y', 1}, {0xDE, 't', 1}, {0xDF, 's', 1}, {0x100, 'a', 7}, {0x102, 'a', 7}, {0x104, 'a', 7}, {0x106, 'c', 2},
    {0x10C, 'c', 3}, {0x10E, 'd', 2}, {0x110, 'd', 3}, {0x112, 'e', 5}, {0x118, 'e', 6}, {0x11A, 'e', 7}, {0x11E, 'g', 1},
    {0x141, 'l', 1}, {0x143, 'n', 2}, {0x147, 'n', 3}, {0x150, 'o', 7}, {0x152, 'o', 7}, {0x158, 'r', 1}, {0x15A, 's', 2},
    {0x15E, 's', 3}, {0x160, 's', 4}, {0x162, 't', 2}, {0x164, 't', 3}, {0x16E, 'u', 5}, {0x170, 'u', 6}, {0x178, 'y', 2},
    {0x179, 'z', 1}, {0x17B, 'z', 2}, {0x17D, 'z', 3},
};

constexpr u16 letter_rank(char lower, u8 variant) { return u16(0x300 + (lower - 'a') * 8 + variant); }
constexpr u16 letter_weight(char lower, u8 variant) { return u16(keypad_digit(lower) << 12 | letter_rank(lower, variant)); }

constexpr u32 TABLE_END = 0x0458;  // U+000A..U+0457

// The weight of one code, or UPV_NO_WEIGHT.
constexpr u16 weight_of(u16 c) {
  switch (c) {
    case 0x0A: return 65530;
    case 0x0D: return 65531;
    case 0x11: return 65532;
    case 0x1B: return 65533;
    case 0x20: return 320;
    default: break;
  }
  if (c >= 'a' && c <= 'z') return letter_weight(char(c), 0);
  if (c >= 'A' && c <= 'Z') return letter_weight(char(c - 'A' + 'a'), 0);
  if (c >= '0' && c <= '9') return u16((c - '0') << 12 | (0x200 + (c - '0')));
  if ((c > 0x20 && c < 0x7F) || (c >= 0xA1 && c <= 0xBF) || c == 0xD7 || c == 0xF7)
    return u16(1 << 12 | (0x100 + (c < 0x80 ? c - 0x20 : c - 0x80)));  // punctuation, key 1
  for (const Variant& v : variants) {
    if (v.code == c) return letter_weight(v.base, v.variant);
    // The lower-case forms follow their capitals by 0x20 (Latin-1) or by one (Extended-A).
    if (v.code < 0x100 && v.code != 0xDF && v.code + 0x20 == c) return letter_weight(v.base, v.variant);
    if (v.code >= 0x100 && v.code + 1 == c && v.code != 0x178) return letter_weight(v.base, v.variant);
  }
  if (c == 0xFF) return letter_weight('y', 2);
  if (c >= 0x391 && c <= 0x3A9) return u16(0x600 + (c - 0x391));  // Greek capitals
  if (c >= 0x3B1 && c <= 0x3C9) return u16(0x600 + (c - 0x3B1));  // Greek small letters
  if (c >= 0x410 && c <= 0x42F) return u16(0x700 + (c - 0x410));  // Cyrillic capitals
  if (c >= 0x430 && c <= 0x44F) return u16(0x700 + (c - 0x430));  // Cyrillic small letters
  return UPV_NO_WEIGHT;
}

constexpr auto make_table() {
  std::array<u16, TABLE_END> t{};
  for (u32 c = 0; c < TABLE_END; ++c) t[c] = c < 0x0A ? UPV_NO_WEIGHT : weight_of(u16(c));
  return t;
}
constexpr auto ar_upv_AlphaUCS2Weights = make_table();

// {first, last, weight}; the last matching row counts.
constexpr u16 ar_upv_AlphaUCS2Ranges[][3] = {
    {0x0590, 0x05FF, 0x110}, {0x0600, 0x06FF, 0x120}, {0x0900, 0x097F, 0x130}, {0xE1F0, 0xE2FF, 0x130},
    {0x0E00, 0x0E7F, 0x100}, {0x3000, 0x303F, 0x10},  {0x4E00, 0x9FFF, 0},
};

}  // namespace

u16 upv5_13GetPCCAlphabeticalWeight(u16 ucs2) {
  if (ucs2 < 0x0A || ucs2 >= TABLE_END) return UPV_NO_WEIGHT;
  return ar_upv_AlphaUCS2Weights[ucs2];
}

u16 upv5_12IsUCS2CharInRange(u16 ucs2) {
  u16 weight = UPV_NO_WEIGHT;
  for (const auto& r : ar_upv_AlphaUCS2Ranges)
    if (ucs2 >= r[0] && ucs2 <= r[1]) weight = r[2];
  return weight;
}
