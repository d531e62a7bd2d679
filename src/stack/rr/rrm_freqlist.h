// Frequency lists of the air interface (cell channel descriptions, neighbour cell
// descriptions, frequency lists of assignments, reference frequency lists) turned into
// plain ARFCN lists: sorted, closed by 0xFFFF, PCS 1900 carriers marked with bit 15.
//
// A list of capacity N is an array of N + 1 entries: N ARFCNs and the end mark. Every
// decoder writes the end mark after its last entry, also when it stops at the capacity,
// and reads only the length of the value it is given.
#pragma once

#include "base/types.h"

typedef u16 T_radio_freq_no;
constexpr T_radio_freq_no RRM_ARFCN_END = 0xFFFF;
constexpr T_radio_freq_no RRM_PCS_BIT = 0x8000;
constexpr u32 RRM_W_MAX = 224;  // W values of one decoding (the work area)

// Format codes as the first octet masked with 0xCE (0x8E for a description 2) reads them.
constexpr u8 RRM_FMT_RANGE1024 = 0x80;
constexpr u8 RRM_FMT_RANGE512 = 0x88;
constexpr u8 RRM_FMT_RANGE256 = 0x8A;
constexpr u8 RRM_FMT_RANGE128 = 0x8C;
constexpr u8 RRM_FMT_VARIABLE = 0x8E;

// Any format into out (capacity entries + end mark), sorted, 1900 carriers marked with the
// serving cell's band code and the band indicator (0 DCS, 1 PCS).
void rrm57_22DecodeFreqList(const u8* value, u16 length, T_radio_freq_no* out, u16 capacity, u8 description2,
                            u8 servingBand, u8 bandIndicator);
// The same with the library's current band indicator.
void rrm57_47DecodeFreqListOnly(const u8* value, u16 length, T_radio_freq_no* out, u16 capacity, u8 description2,
                                u8 servingBand);
// Appends the decoded ARFCNs behind those already in list, then sorts and removes repeats.
void rrm57_28DecodeAndAddFreqList(const u8* value, u16 length, T_radio_freq_no* list, u16 capacity, u8 description2);
void rrm57_02CnvFreqBitPattToFreqList(const u8* value16, T_radio_freq_no* out, u16 capacity);
// W values from the value's octet `first` on; bitsLeft bits remain in that octet. The W
// list (at most RRM_W_MAX values) is closed by a 0; returns the number of W values.
u16 rrm57_25DecodeFormatInWList(const u8* value, u16 length, u16 first, u8 bitsLeft, u8 w1Bits, u16* w);
void rrm57_24BuildArfcnList(const u16* w, T_radio_freq_no* out, u16 capacity, u16 rangeMask);
void rrm57_26CorrectArfcnList(const u8* value, u16 length, T_radio_freq_no* list, u8 format, u16 capacity);
void rrm57_27DecodeVariableBitMap(const u8* value, u16 length, T_radio_freq_no* out, u16 capacity);
u32 rrm57_23GreatestPowerOf2LessOrEqual(u32 n);
void rrm57_34SortListByIncreasingArfcnOrder(T_radio_freq_no* list, u16 capacity, u16 first);
void rrm57_39RemoveDuplicatesFromBaList(T_radio_freq_no* list);
void rrm57_30RemoveRepeatedArfcnFromList(const T_radio_freq_no* list, u16 capacity, T_radio_freq_no* out64);
void rrm57_51Handle1900Freqs(T_radio_freq_no* list, u16 capacity, u8 servingBand, u8 bandIndicator);

// The band indicator of the common layer-3 library (0: 512..810 are DCS 1800, 1: PCS 1900).
extern u8 v_lint_BandIndicator;
