// Frequency list decoding (see rrm_freqlist.h): bit map 0, the range 1024/512/256/128
// formats through their W trees, the variable bit map, sorting, repeats and the PCS 1900
// marking. Called for every received cell channel description, neighbour description and
// frequency list; each decoding reads only the octets of its value.
#include "rrm_freqlist.h"

#include <array>

#include "rrm_base.h"

u8 v_lint_BandIndicator;

namespace {

inline u16 channel(T_radio_freq_no arfcn) { return u16(arfcn & ~RRM_PCS_BIT); }

// Where ARFCN 0 sorts: after every other carrier when several bands or E-GSM are
// supported (the order of BA list indices), first otherwise.
inline u32 sort_key(T_radio_freq_no arfcn) {
  const u16 ch = channel(arfcn);
  if (ch == 0 && (v_rrm_ConfigFreqBand & (RRM_CFG_MULTI | RRM_CFG_EGSM)) != 0) return 0x10000;
  return ch;
}

u16 list_length(const T_radio_freq_no* list, u16 capacity) {
  u16 n = 0;
  while (n < capacity && list[n] != RRM_ARFCN_END) ++n;
  return n;
}

u16 orig_arfcn(const u8* value) {
  return u16((value[0] & 0x01) * 512 + value[1] * 2 + (value[2] >> 7));
}

// Decodes one value into out (capacity + 1 entries), unsorted and unmarked.
void decode_any(const u8* value, u16 length, T_radio_freq_no* out, u16 capacity, u8 description2) {
  out[0] = RRM_ARFCN_END;
  if (length == 0) return;
  const u8 format = u8(value[0] & (description2 != 0 ? 0x8E : 0xCE));
  std::array<u16, RRM_W_MAX + 1> w{};
  struct Range {
    u8 format;
    u8 w1Bits;
    u16 mask;
  };
  static constexpr Range ranges[] = {{RRM_FMT_RANGE512, 9, 511}, {RRM_FMT_RANGE256, 8, 255}, {RRM_FMT_RANGE128, 7, 127}};
  for (const Range& r : ranges) {
    if (format != r.format) continue;
    if (length < 3) return;  // no room for the origin
    rrm57_25DecodeFormatInWList(value, length, 2, 7, r.w1Bits, w.data());
    rrm57_24BuildArfcnList(w.data(), out, capacity, r.mask);
    rrm57_26CorrectArfcnList(value, length, out, r.format, capacity);
    return;
  }
  if (format == RRM_FMT_VARIABLE) {
    rrm57_27DecodeVariableBitMap(value, length, out, capacity);
  } else if ((format & 0xC0) == 0x80 && (format & 0x08) == 0) {
    rrm57_25DecodeFormatInWList(value, length, 0, 2, 10, w.data());
    rrm57_24BuildArfcnList(w.data(), out, capacity, 1023);
    rrm57_26CorrectArfcnList(value, length, out, RRM_FMT_RANGE1024, capacity);
  } else if ((format & 0xC0) == 0x00) {
    if ((v_rrm_ConfigFreqBand & (RRM_CFG_EGSM | RRM_CFG_PGSM | RRM_CFG_DCS | RRM_CFG_PCS | RRM_CFG_850)) != 0 &&
        length >= 16) {
      rrm57_02CnvFreqBitPattToFreqList(value, out, capacity);
    }
  }
  // Top bits 01 or 11: no format of ours, an empty contribution.
}

}  // namespace

u32 rrm57_23GreatestPowerOf2LessOrEqual(u32 n) {
  if (n == 0) return 0;
  u32 p = 1;
  while (p <= n / 2) p <<= 1;
  return p;
}

void rrm57_02CnvFreqBitPattToFreqList(const u8* value16, T_radio_freq_no* out, u16 capacity) {
  u16 n = 0;
  for (u16 arfcn = 1; arfcn <= 124 && n < capacity; ++arfcn) {
    const u8 octet = value16[15 - (arfcn - 1) / 8];
    if ((octet >> ((arfcn - 1) % 8)) & 1) out[n++] = arfcn;
  }
  out[n] = RRM_ARFCN_END;
}

u16 rrm57_25DecodeFormatInWList(const u8* value, u16 length, u16 first, u8 bitsLeft, u8 w1Bits, u16* w) {
  // Bit position counted from the most significant bit of value[0].
  u32 position = u32(first) * 8 + (8 - bitsLeft);
  const u32 end = u32(length) * 8;
  u16 count = 0;
  u8 bits = w1Bits;
  while (count < RRM_W_MAX && bits > 0 && position + bits <= end) {
    u16 v = 0;
    for (u8 k = 0; k < bits; ++k, ++position) v = u16((v << 1) | ((value[position / 8] >> (7 - position % 8)) & 1));
    if (v == 0) break;
    w[count++] = v;
    const u32 next = count + 1u;  // index of the next W
    if ((next & (next - 1)) == 0) --bits;
  }
  w[count] = 0;
  return count;
}

void rrm57_24BuildArfcnList(const u16* w, T_radio_freq_no* out, u16 capacity, u16 rangeMask) {
  // w is 0-based here: W(K) is w[K - 1].
  u16 n = 0;
  for (u32 k = 1; k <= RRM_W_MAX && n < capacity && w[k - 1] != 0; ++k) {
    const u32 j = rrm57_23GreatestPowerOf2LessOrEqual(k);
    u32 g = rangeMask / j;
    u32 value = w[k - 1] - 1u;
    u32 index = k;
    while (index > 1) {
      const u32 p = rrm57_23GreatestPowerOf2LessOrEqual(index);
      if (2 * index < 3 * p) {
        index -= p / 2;
        value = (value + g + w[index - 1]) % (2 * g + 1);
      } else {
        index -= p;
        value = (value + w[index - 1]) % (2 * g + 1);
      }
      g = 2 * g + 1;
    }
    out[n++] = T_radio_freq_no(value + 1);
  }
  out[n] = RRM_ARFCN_END;
}

void rrm57_26CorrectArfcnList(const u8* value, u16 length, T_radio_freq_no* list, u8 format, u16 capacity) {
  u16 n = list_length(list, capacity);
  if (format == RRM_FMT_RANGE1024) {
    if ((value[0] & 0x04) != 0 && (v_rrm_ConfigFreqBand & RRM_CFG_EGSM) != 0) {
      if (n < capacity) {
        list[n++] = 0;
      } else {
        rrm_Defense(0x0C391A00);
      }
    }
    list[n] = RRM_ARFCN_END;
    return;
  }
  if (length < 3) return;
  const u16 orig = orig_arfcn(value);
  for (u16 i = 0; i < n; ++i) list[i] = T_radio_freq_no((list[i] + orig) % 1024);
  if (n < capacity) list[n++] = orig;
  list[n] = RRM_ARFCN_END;
}

void rrm57_27DecodeVariableBitMap(const u8* value, u16 length, T_radio_freq_no* out, u16 capacity) {
  u16 n = 0;
  if (length >= 3 && capacity > 0) {
    const u16 orig = orig_arfcn(value);
    out[n++] = orig;
    u32 rrfcn = 1;
    for (u32 position = 2 * 8 + 1; position < u32(length) * 8 && n < capacity; ++position, ++rrfcn) {
      if ((value[position / 8] >> (7 - position % 8)) & 1) out[n++] = T_radio_freq_no((orig + rrfcn) % 1024);
    }
  }
  out[n] = RRM_ARFCN_END;
}

void rrm57_34SortListByIncreasingArfcnOrder(T_radio_freq_no* list, u16 capacity, u16 first) {
  const u16 n = list_length(list, capacity);
  if (n <= first + 1) return;
  for (u16 pass = first; pass + 1 < n; ++pass) {
    bool swapped = false;
    for (u16 i = first; i + 1 < n - (pass - first); ++i) {
      if (sort_key(list[i]) > sort_key(list[i + 1])) {
        const T_radio_freq_no t = list[i];
        list[i] = list[i + 1];
        list[i + 1] = t;
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

void rrm57_39RemoveDuplicatesFromBaList(T_radio_freq_no* list) {
  constexpr u16 kBa = 33;
  u16 kept = 0;
  for (u16 i = 0; i < kBa && list[i] != RRM_ARFCN_END; ++i) {
    if (kept == 0 || channel(list[kept - 1]) != channel(list[i])) list[kept++] = list[i];
  }
  if (kept < kBa) list[kept] = RRM_ARFCN_END;
}

void rrm57_30RemoveRepeatedArfcnFromList(const T_radio_freq_no* list, u16 capacity, T_radio_freq_no* out64) {
  constexpr u16 kOut = 64;
  for (u16 i = 0; i <= kOut; ++i) out64[i] = RRM_ARFCN_END;
  // Distinct channels in increasing order, ARFCN 0 last when the list held it.
  bool zero = false;
  u16 n = 0;
  const u16 length = list_length(list, capacity);
  for (u16 next = 1; next <= 1023 && n < kOut; ++next) {
    for (u16 i = 0; i < length; ++i) {
      if (channel(list[i]) == next) {
        out64[n++] = list[i];
        break;
      }
    }
  }
  for (u16 i = 0; i < length; ++i) zero = zero || channel(list[i]) == 0;
  if (zero && n < kOut) {
    if (sort_key(0) == 0) {  // a single band without E-GSM: 0 first
      for (u16 i = n; i > 0; --i) out64[i] = out64[i - 1];
      out64[0] = 0;
    } else {
      out64[n] = 0;
    }
  }
}

void rrm57_51Handle1900Freqs(T_radio_freq_no* list, u16 capacity, u8 servingBand, u8 bandIndicator) {
  if (servingBand == RRM_BAND_NONE) return;
  const bool pcs = servingBand == RRM_BAND_PCS || (servingBand != RRM_BAND_DCS && bandIndicator != 0);
  if (!pcs) return;
  for (u16 i = 0; i < capacity && list[i] != RRM_ARFCN_END; ++i) {
    const u16 ch = channel(list[i]);
    if (ch >= 512 && ch <= 810 && (list[i] & RRM_PCS_BIT) == 0) {
      list[i] = T_radio_freq_no(list[i] | RRM_PCS_BIT);
      if (v_lint_BandIndicator == 0) rrm_Defense(0x0C393300);
    }
  }
}

void rrm57_22DecodeFreqList(const u8* value, u16 length, T_radio_freq_no* out, u16 capacity, u8 description2,
                            u8 servingBand, u8 bandIndicator) {
  decode_any(value, length, out, capacity, description2);
  rrm57_34SortListByIncreasingArfcnOrder(out, capacity, 0);
  rrm57_51Handle1900Freqs(out, capacity, servingBand, bandIndicator);
}

void rrm57_47DecodeFreqListOnly(const u8* value, u16 length, T_radio_freq_no* out, u16 capacity, u8 description2,
                                u8 servingBand) {
  rrm57_22DecodeFreqList(value, length, out, capacity, description2, servingBand, v_lint_BandIndicator);
}

void rrm57_28DecodeAndAddFreqList(const u8* value, u16 length, T_radio_freq_no* list, u16 capacity, u8 description2) {
  const u16 present = list_length(list, capacity);
  rrm57_22DecodeFreqList(value, length, list + present, u16(capacity - present), description2, v_rrm_FreqBandInCell,
                         v_lint_BandIndicator);
  const bool multi = (v_rrm_ConfigFreqBand & RRM_CFG_MULTI) != 0;
  const u16 from = multi && description2 != 0 ? present : 0;
  rrm57_34SortListByIncreasingArfcnOrder(list, capacity, from);
  // Each entry equal to the one before it goes.
  u16 kept = 0;
  for (u16 i = 0; i < capacity && list[i] != RRM_ARFCN_END; ++i) {
    if (kept == 0 || channel(list[kept - 1]) != channel(list[i])) list[kept++] = list[i];
  }
  list[kept] = RRM_ARFCN_END;
}
