// Small layer-3 routines the stack's entities share (the guf5 group): PLMN comparison with
// the home-network rules, the equivalent-PLMN test, the IMEI and IMEISV mobile identities,
// the supported bands and speech codecs from the parameter store, a pseudo-random source
// and a display flag. Synchronous; they keep only the home PLMN and the band bit set.
//
// A PLMN is the 3-octet coding of 3GPP TS 24.008 (MCC2 MCC1, MNC3 MCC3, MNC2 MNC1; an MNC3
// of F: two-digit MNC).
#pragma once

#include "base/types.h"

// Same PLMN: MCC and the first two MNC digits equal; a three-digit MNC of A must equal B's
// third digit; with a two-digit A, B's third digit must be 0 for MCC 310 to 316 and is not
// compared for other MCCs.
bool guf5_20IsSamePlmn(const u8* a, const u8* b);
// Equal octets; otherwise the same in the sense above only when A is the home PLMN.
bool guf5_13CmpPlmn(const u8* a, const u8* b);
bool guf5_4IsHomePlmn(const u8* plmn);
// The home PLMN from the first five IMSI digits (one digit per octet), a two-digit MNC;
// written to `plmn` and kept.
void guf5_5StHomePlmn(const u8* imsiDigits, u8* plmn);
extern u8 s_guf_HomePlmn[3];

// An equivalent-PLMN list as MM keeps it: up to five entries of 4 octets (the PLMN, then a
// spare octet).
constexpr u8 GUF_EQUIVALENT_PLMNS = 5;
struct t_EquivalentPLMN {
  u8 v_ListLength;
  u8 a_Plmn[GUF_EQUIVALENT_PLMNS][4];
};
// Searched from the last entry to the first with guf5_13CmpPlmn.
bool guf5_14IsEquivalentPlmn(const t_EquivalentPLMN* list, const u8* plmn);

// The mobile identity contents (length octet first) of the IMEI (type 2: 8 octets, the
// check digit sent as 0) or IMEISV (type 3: 9 octets). `buffer` holds at least 10 octets.
// Returns the octets written (length octet included), 0 for another type.
constexpr u8 GUF_IDENTITY_IMEI = 2;
constexpr u8 GUF_IDENTITY_IMEISV = 3;
u8 guf5_1ReadImei(u8* buffer, u8 type);

// Codec flags of guf5_17IsCodecSupported: speech versions 0 (full rate 1), 1 (half rate 1),
// 2 (full rate 2), 4 (full rate 3, AMR), 5 (half rate 3, AMR).
constexpr u8 GUF_CODEC_FR1 = 0x01;
constexpr u8 GUF_CODEC_HR1 = 0x02;
constexpr u8 GUF_CODEC_EFR = 0x04;
constexpr u8 GUF_CODEC_AMR_FR = 0x08;
constexpr u8 GUF_CODEC_AMR_HR = 0x10;
// Whether the codec preference list (five 4-bit entries of the setup section's codec word,
// the first in the low bits; 9 ends it) holds a codec of `flags`.
bool guf5_17IsCodecSupported(u8 flags);

// The band bit set from the settings section's band word (word 40): bit 0 from its bit 16
// (DCS 1800), bit 1 from bit 18 (P-GSM 900), bit 2 from bit 17 (E-GSM 900), bit 3 from bit
// 20 (PCS 1900), bit 4 from bit 19 (GSM 850); customer option 18 removes the last two.
// Kept in v_guf_FreqBandSupported.
u8 guf5_7ReadBandCapability();
extern u8 v_guf_FreqBandSupported;
// 1, 2 or 3 for the band in use (v_lint_FreqBandInUse) E-GSM, DCS 1800 or PCS 1900; 0 otherwise.
u8 guf5_10GetCurrentFreqBand();
// Bit 18 of the word at octet 16 of the setup section.
u8 guf5_11GetPlmnSlowDisplay();

// A value from 0 to `maximum`, from the free-running counter through a linear congruence.
u32 guf5_16GenerateRandomNumber(u32 maximum);
u32 guf5_18ReadRandomValue();
