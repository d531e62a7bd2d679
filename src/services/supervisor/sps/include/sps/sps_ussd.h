// USSD texts on the air: the string parameter a USSD request or response carries, built
// from an application's text in its alphabet, and the network's string parameter decoded
// for the applications. Runs in the supervisor's task; no state.
#pragma once

#include "base/types.h"

constexpr u8 SPS_USSD_MAX_OCTETS = 160;  // the string parameter
constexpr u32 SPS_USSD_TEXT_SIZE = 230;  // the applications' text area
constexpr u32 SPS_ERR_USSD_ALPHABET = 0x6B026800;

struct t_sps_UssdString {
  u8 v_Alphabet;  // 0 GSM, 1 8-bit, 2 UCS-2, 0xFF other (bytes copied)
  u8 v_InitialDCS;
  u8 a_UssdString[SPS_USSD_TEXT_SIZE];  // 0xFF after the text
};

// The platform string (GSM codes, '@' as 0x80) packed in 7-bit septets, with the carriage
// return padding that keeps a last free septet from reading as '@'; returns the octets.
u8 sps2_101FormatPackedUssd(const char* text, u8* out, u8 max_out);
// One byte a character; returns the octets.
u8 sps2_100FormatDefaultUssd(const char* text, u8* out, u8 max_out);
// UCS-2 characters (high byte first, `size` bytes, 0xFFFF fillers at the end dropped);
// returns the octets (at most max_out, whole characters).
u8 sps2_102FormatUcs2Ussd(const u8* text, u32 size, u8* out, u8 max_out);
// By alphabet (0 packed, 1 and 0xFF one byte a character, 2 UCS-2 over `size` bytes); a
// null text is empty. Another alphabet reports SPS_ERR_USSD_ALPHABET and gives *valid
// false.
u8 sps2_104FormatUssd(u8 alphabet, const u8* text, u32 size, u8* out, u8 max_out, bool* valid);
// The network's string parameter with its coding scheme (has_dcs false: none) into a text
// for the applications; false when there is no string.
bool sps4_101UssdString(bool has_dcs, u8 dcs, const u8* string, u8 length, t_sps_UssdString* out);
