// The conversion framework: the generic loop, the string conversions built on it, the
// choice of the cheapest transfer form, and small helpers on UCS-2 strings.
//
// Every conversion is decode → change → encode, one character at a time, through the
// three functions of a t_str_UsedFunctions. The loop keeps the quoted-printable line
// position, appends a character only when all of its bytes fit, and keeps the most severe
// result it met.
#include <cstring>

#include "strings/str.h"

namespace {

constexpr u32 LOC_GENERIC = 0xC00000;

u8 worse(u8 a, u8 b) { return a > b ? a : b; }

u16 be16(const u8* p) { return u16(p[0] << 8 | p[1]); }

// The decoder for an input encoding, and whether the characters it reads are one byte
// (ISO 8859-1) or two (UCS-2) when no UTF-8 is involved.
t_str_DecodeChar decoder_for(u8 encoding, u8 charset) {
  switch (encoding) {
    case STR_ENC_NONE: return charset == STR_CHARSET_UCS2 ? str11_DecCharFromNone2 : str10_DecCharFromNone1;
    case 2: return str13_DecCharFromUtf8;
    case 4: return str14_DecCharFromQuoPrint;
    case 6: return str17_DecCharFromUtf8QuoPrint;
    case 16: return str16_DecCharFromVersit;
    case 18: return str18_DecCharFromUtf8Versit;
    case 20: return str19_DecCharFromQuoPrintVersit;
    case 22: return str1A_DecCharFromUtf8QuoPrintVersit;
    default: return nullptr;
  }
}

t_str_EncodeChar encoder_for(u8 encoding, u8 charset) {
  switch (encoding) {
    case STR_ENC_NONE: return charset == STR_CHARSET_UCS2 ? str31_EncCharToNone2 : str30_EncCharToNone1;
    case 2: return str33_EncCharToUtf8;
    case 4: return str34_EncCharToQuoPrint;
    case 6: return str37_EncCharToUtf8QuoPrint;
    case 16: return str36_EncCharToVersit;
    case 18: return str38_EncCharToUtf8Versit;
    case 20: return str39_EncCharToQuoPrintVersit;
    case 22: return str3A_EncCharToUtf8QuoPrintVersit;
    default: return nullptr;
  }
}

// Runs the loop into a UCS-2 with length string of outMax bytes.
u8 to_ucs2_with_len(const u8* in, u32 len, u8* out, u32 outMax, const t_str_UsedFunctions& f) {
  if (out == nullptr || outMax < 2) {
    stp1_00SysError(STR_INVALID_ARGUMENT, LOC_GENERIC | 1);
    return STR_INVALID_ARGUMENT;
  }
  u32 n = 0;
  // Whole characters only: an odd room would leave half a character.
  const u8 r = strC0_CnvGenericString(in, len, out + 2, &n, (outMax - 2) & ~1u, &f);
  str07_AddLenToUcs2WithLen(out, n);
  return r;
}

}  // namespace

const char* str_ResultName(u8 result) {
  switch (result) {
    case STR_OK: return "exact";
    case STR_APPROXIMATED: return "approximated";
    case STR_NOT_CONVERTIBLE: return "not convertible";
    case STR_NONE_CONVERTIBLE: return "none convertible";
    case STR_OUTPUT_FULL: return "output full";
    case STR_INVALID_INPUT_ENCODING: return "invalid input encoding";
    case STR_UNKNOWN_INPUT_ENCODING: return "unknown input encoding";
    case STR_UNKNOWN_OUTPUT_ENCODING: return "unknown output encoding";
    case STR_INVALID_CHAR: return "invalid character";
    case STR_UNKNOWN_INPUT_CHARSET: return "unknown input character set";
    case STR_UNKNOWN_OUTPUT_CHARSET: return "unknown output character set";
    case STR_INVALID_ARGUMENT: return "invalid argument";
    default: return "?";
  }
}

u32 str06_ExtractLenFromUcs2WithLen(const u8* string) { return string == nullptr ? 0 : u32(be16(string)) * 2; }

void str07_AddLenToUcs2WithLen(u8* string, u32 bytes) {
  const u32 count = bytes / 2;
  string[0] = u8(count >> 8);
  string[1] = u8(count);
}

u8 strA0_CnvGenericChar(const u8* pp_InputChar, u32 vp_NbLeftByte, u8* pp_OutputChar, u32* pp_OutputLength,
                        u32* pp_InputEncodedCharLen, u32* pp_OutStrPosition, const t_str_UsedFunctions* pp_UsedFct) {
  u8 ucs2[2] = {};
  u32 used = 0;
  u8 produced = 0;
  *pp_OutputLength = 0;
  *pp_InputEncodedCharLen = 0;
  const u8 r = pp_UsedFct->DecodeChar(pp_InputChar, vp_NbLeftByte, ucs2, &used, &produced);
  if (r > STR_NOT_CONVERTIBLE) return r;
  if (used == 0) {
    // A decoder that takes nothing would hold the loop forever.
    stp1_00SysError(STR_INVALID_INPUT_ENCODING, 0xA00000);
    return STR_INVALID_INPUT_ENCODING;
  }
  if (produced == 0) {
    *pp_InputEncodedCharLen = used;
    return r;
  }
  u8 changed[2] = {};
  const u8 c = pp_UsedFct->ChangeChar(ucs2, changed);
  if (c > STR_NOT_CONVERTIBLE) return c;
  *pp_InputEncodedCharLen = used;
  *pp_OutputLength = pp_UsedFct->EncodeChar(changed, pp_OutStrPosition, pp_OutputChar);
  return worse(r, c);
}

u8 strC0_CnvGenericString(const u8* pp_InputString, u32 vp_InputStringLength, u8* pp_OutputString,
                          u32* pp_OutputStringLength, u32 vp_OutputMaxLength, const t_str_UsedFunctions* pp_UsedFct) {
  if (pp_OutputStringLength != nullptr) *pp_OutputStringLength = 0;
  if (pp_InputString == nullptr || vp_InputStringLength == 0 || pp_OutputString == nullptr ||
      pp_OutputStringLength == nullptr || pp_UsedFct == nullptr) {
    stp1_00SysError(STR_INVALID_ARGUMENT, LOC_GENERIC);
    return STR_INVALID_ARGUMENT;
  }
  if (vp_OutputMaxLength == 0) return STR_OUTPUT_FULL;
  u32 in = 0;
  u32 out = 0;
  u32 line_pos = 0;
  u32 characters = 0;
  u32 lost = 0;  // characters that gave 2
  u8 result = STR_OK;
  while (in < vp_InputStringLength) {
    if (out >= vp_OutputMaxLength) {
      result = worse(result, STR_OUTPUT_FULL);
      break;
    }
    u8 buf[STR_MAX_ENCODED_CHAR];
    u32 written = 0;
    u32 used = 0;
    const u32 line_before = line_pos;
    const u8 r = strA0_CnvGenericChar(pp_InputString + in, vp_InputStringLength - in, buf, &written, &used, &line_pos,
                                      pp_UsedFct);
    if (r > STR_NOT_CONVERTIBLE) {
      *pp_OutputStringLength = 0;
      stp1_00SysError(r, LOC_GENERIC | 2);
      return r;
    }
    if (out + written > vp_OutputMaxLength) {
      line_pos = line_before;
      result = worse(result, STR_OUTPUT_FULL);
      break;
    }
    std::memcpy(pp_OutputString + out, buf, written);
    out += written;
    in += used;
    if (written != 0) {
      ++characters;
      if (r == STR_NOT_CONVERTIBLE) ++lost;
    }
    result = worse(result, r);
  }
  *pp_OutputStringLength = out;
  if (result == STR_NOT_CONVERTIBLE && lost == characters) result = STR_NONE_CONVERTIBLE;
  return result;
}

u8 strC2_CnvFromGsmExtToAscii(const u8* in, u32 len, u8* out, u32* outLen, u32 outMax) {
  const t_str_UsedFunctions f = {str10_DecCharFromNone1, strA7_CnvCharGsmExtToAscii, str30_EncCharToNone1};
  return strC0_CnvGenericString(in, len, out, outLen, outMax, &f);
}

u8 strC3_CnvFromGsmToAscii(const u8* in, u32 len, u8* out, u32* outLen, u32 outMax) {
  const t_str_UsedFunctions f = {str10_DecCharFromNone1, strA8_CnvCharGsmToAscii, str30_EncCharToNone1};
  return strC0_CnvGenericString(in, len, out, outLen, outMax, &f);
}

u8 strC4_CnvFromGsmat80ToUcs2WithLen(const u8* in, u8** out) {
  if (in == nullptr || out == nullptr) return STR_INVALID_ARGUMENT;
  *out = nullptr;
  const u32 len = u32(std::strlen(reinterpret_cast<const char*>(in)));
  const u32 size = 2 * len + 2;
  u8* buffer = static_cast<u8*>(stp1_01StrGetMemory(size));
  if (buffer == nullptr) return STR_INVALID_ARGUMENT;
  const t_str_UsedFunctions f = {str10_DecCharFromNone1, strA5_CnvCharGsmat80ToUcs2, str31_EncCharToNone2};
  *out = buffer;
  return to_ucs2_with_len(in, len, buffer, size, f);
}

u8 strC5_CnvFromUcs2WithLenToGsmat80(const u8* in, u8** out) {
  if (in == nullptr || out == nullptr) return STR_INVALID_ARGUMENT;
  *out = nullptr;
  const u32 bytes = str06_ExtractLenFromUcs2WithLen(in);
  u8* buffer = static_cast<u8*>(stp1_01StrGetMemory(bytes / 2 + 1));
  if (buffer == nullptr) return STR_INVALID_ARGUMENT;
  const t_str_UsedFunctions f = {str11_DecCharFromNone2, strA4_CnvCharUcs2ToGsmat80, str30_EncCharToNone1};
  u32 n = 0;
  const u8 r = strC0_CnvGenericString(in + 2, bytes, buffer, &n, bytes / 2, &f);
  buffer[n] = 0;
  *out = buffer;
  return r;
}

u8 strC6_CnvToUcs2WithLen(const u8* in, u32 len, u8 charset, u8 encoding, u32 outMax, u8* out) {
  if (charset == STR_CHARSET_UTF8) {
    charset = STR_CHARSET_UCS2;
    encoding |= STR_ENC_UTF8;
  }
  t_str_ChangeChar change = nullptr;
  if (charset == STR_CHARSET_UCS2) {
    change = strA2_CnvCharUcs2ToUcs2;
  } else if (charset == STR_CHARSET_ISO88591) {
    change = strA9_CnvCharIso88591ToUcs2;
  } else {
    stp1_00SysError(STR_UNKNOWN_INPUT_CHARSET, 0xC60000);
    return STR_UNKNOWN_INPUT_CHARSET;
  }
  const t_str_DecodeChar decode = decoder_for(encoding, charset);
  if (decode == nullptr) {
    stp1_00SysError(STR_UNKNOWN_INPUT_ENCODING, 0xC60001);
    return STR_UNKNOWN_INPUT_ENCODING;
  }
  const t_str_UsedFunctions f = {decode, change, str31_EncCharToNone2};
  return to_ucs2_with_len(in, len, out, outMax, f);
}

u8 strC7_CnvFromUcs2WithLen(const u8* in, u8 charset, u8 encoding, u32 outMax, u8* out, u32* outLen) {
  if (outLen != nullptr) *outLen = 0;
  if (charset == STR_CHARSET_UTF8) {
    charset = STR_CHARSET_UCS2;
    encoding |= STR_ENC_UTF8;
  }
  const t_str_EncodeChar encode = encoder_for(encoding, charset);
  t_str_ChangeChar change = nullptr;
  if (charset == STR_CHARSET_UCS2) {
    // The quoted-printable and escaping coders write one byte a character: without UTF-8
    // a character above U+00FF cannot pass them, and is reported as not convertible
    // instead of losing its high byte.
    const bool byte_coder = encoding != STR_ENC_NONE && (encoding & STR_ENC_UTF8) == 0;
    change = byte_coder ? strA3_CnvCharUcs2ToIso88591 : strA2_CnvCharUcs2ToUcs2;
  } else if (charset == STR_CHARSET_ISO88591) {
    change = strA3_CnvCharUcs2ToIso88591;
  } else {
    stp1_00SysError(STR_UNKNOWN_OUTPUT_CHARSET, 0xC70000);
    return STR_UNKNOWN_OUTPUT_CHARSET;
  }
  if (encode == nullptr) {
    stp1_00SysError(STR_UNKNOWN_OUTPUT_ENCODING, 0xC70001);
    return STR_UNKNOWN_OUTPUT_ENCODING;
  }
  if (in == nullptr) return STR_INVALID_ARGUMENT;
  const t_str_UsedFunctions f = {str11_DecCharFromNone2, change, encode};
  return strC0_CnvGenericString(in + 2, str06_ExtractLenFromUcs2WithLen(in), out, outLen, outMax, &f);
}

u8 strC8_CnvFromUcs2EncUtf8ToUcs2WithLen(const u8* in, u32 len, u8* out, u32 outMax) {
  const t_str_UsedFunctions f = {str13_DecCharFromUtf8, strA2_CnvCharUcs2ToUcs2, str31_EncCharToNone2};
  return to_ucs2_with_len(in, len, out, outMax, f);
}

u8 strC9_CnvFromUcs2WithLenToUcs2EncUtf8(const u8* in, u8* out, u32* outLen, u32 outMax) {
  if (in == nullptr) {
    if (outLen != nullptr) *outLen = 0;
    return STR_INVALID_ARGUMENT;
  }
  const t_str_UsedFunctions f = {str11_DecCharFromNone2, strA2_CnvCharUcs2ToUcs2, str33_EncCharToUtf8};
  return strC0_CnvGenericString(in + 2, str06_ExtractLenFromUcs2WithLen(in), out, outLen, outMax, &f);
}

u8 str57_SearchOptimumCharsetEncoding(const u8* pp_InputString, u8* pp_OptimumCharset, u8* pp_OptimumEncoding) {
  if (pp_InputString == nullptr || pp_OptimumCharset == nullptr || pp_OptimumEncoding == nullptr) return 1;
  u8 charset = STR_CHARSET_ISO88591;
  u8 encoding = STR_ENC_NONE;
  const u32 count = be16(pp_InputString);
  for (u32 i = 0; i < count && !(charset == STR_CHARSET_UTF8 && encoding == STR_ENC_QUOPRINT); ++i) {
    const u8* ch = pp_InputString + 2 + 2 * i;
    u8 bytes[3];
    u32 n = 0;
    if (ch[0] == 0) {
      bytes[0] = ch[1];
      n = 1;
    } else {
      u32 unused = 0;
      n = str33_EncCharToUtf8(ch, &unused, bytes);
      charset = STR_CHARSET_UTF8;
    }
    for (u32 b = 0; b < n; ++b)
      if (str81_CvtCharLenToQuoPrint(bytes[b]) == 3) encoding = STR_ENC_QUOPRINT;
  }
  *pp_OptimumCharset = charset;
  *pp_OptimumEncoding = encoding;
  return 0;
}

bool str08_Ucs2StringNeedZoom(const u16* string, u32 bytes) {
  if (string == nullptr) return false;
  for (u32 i = 0; i < bytes / 2; ++i) {
    const u16 c = string[i];
    if ((c >= 0x0E00 && c <= 0x0E70) || (c >= 0x3000 && c <= 0x303F) || (c >= 0x4E00 && c <= 0x9FAF)) return true;
  }
  return false;
}

u8 strD2_CnvUcs2CharToUCS2Word(const u8* in, u16* words) {
  if (in == nullptr || words == nullptr) return STR_INVALID_ARGUMENT;
  const u16 count = be16(in);
  if (count == 0) return STR_INVALID_ARGUMENT;
  words[0] = count;
  for (u32 i = 0; i < count; ++i) words[1 + i] = be16(in + 2 + 2 * i);
  return STR_OK;
}

u8 strD3_CnvUCS2WordToUcs2Char(const u16* words, u8* out) {
  if (words == nullptr || out == nullptr || words[0] == 0) return STR_INVALID_ARGUMENT;
  const u16 count = words[0];
  out[0] = u8(count >> 8);
  out[1] = u8(count);
  for (u32 i = 0; i < count; ++i) {
    out[2 + 2 * i] = u8(words[1 + i] >> 8);
    out[3 + 2 * i] = u8(words[1 + i]);
  }
  return STR_OK;
}

namespace str {

u8 strcasecmp(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? 0xFF : 1);
  for (u32 i = 0;; ++i) {
    auto lower = [](char c) { return u8(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    const u8 ca = lower(a[i]);
    const u8 cb = lower(b[i]);
    if (ca != cb) return ca > cb ? 1 : 0xFF;
    if (a[i] == 0) return 0;
  }
}

}  // namespace str
