// User data of a TPDU: header walks, the raw and decoded forms, and the encoding the SMS
// application asks for (see supervisor/spm_tpdu.h).
//
// Raw user data is bytes from the network or the SIM: the TP-UDL and the UDHL are checked
// against the bytes held before anything is read past them.
#include <cstring>

#include "sms/sms_udh.h"
#include "spm_codec_internal.h"
#include "supervisor/spm_tpdu.h"
#include "supervisor/upv_lib.h"
#include "supervisor/upv_ucs2.h"

namespace {

constexpr u8 kIeiSpecialInd = 0x01;
constexpr u8 kIeiPort8 = 0x04;
constexpr u8 kIeiPort16 = 0x05;
constexpr u8 kIeiWcmp = 0x09;

// Calls `visit(iei, data, length)` for each header element that lies inside the header
// and the bytes held; returns 1 when the walk ended exactly at the header's end.
template <class Visit>
u8 walk_header(const u8* raw, u32 size, Visit visit) {
  if (size < 2) return 0;
  const u32 end = 2u + raw[1];
  if (end > size) return 0;
  u32 at = 2;
  while (at + 2 <= end) {
    const u32 len = raw[at + 1];
    if (at + 2 + len > end) return 0;
    visit(raw[at], raw + at + 2, len);
    at += 2 + len;
  }
  return at == end ? 1 : 0;
}

void record_indication(u8 first, u8 count) {
  const u8 type = first & 0x7F;
  if (type > 3) return;
  t_spm_SpecialInd& slot = s_spm_Codec.a_Indications[type];
  slot.v_Indication = count != 0 ? 1 : 0;
  slot.v_Count = count;
  slot.v_Store = (first & 0x80) != 0 ? 1 : 2;
}

// The septets of 7-bit user data from `first` to `count` (exclusive), unpacked.
u32 unpack_septets(const u8* octets, u32 octet_count, u32 first, u32 count, u8* out, u32 max) {
  u32 n = 0;
  for (u32 i = first; i < count && n < max; ++i) {
    const u32 bit = 7 * i;
    const u32 byte = bit / 8;
    const u32 shift = bit % 8;
    if (byte >= octet_count) break;
    u32 v = octets[byte] >> shift;
    if (shift > 1 && byte + 1 < octet_count) v |= static_cast<u32>(octets[byte + 1]) << (8 - shift);
    out[n++] = static_cast<u8>(v & 0x7F);
  }
  return n;
}

}  // namespace

u32 spm_UserDataOctets(u8 udl, u8 alphabet) {
  if (alphabet == SPM_ALPHABET_GSM) return (static_cast<u32>(udl) * 7 + 7) / 8;
  return udl;
}

u8 spm4_152CheckUDHLValidity(const u8* raw, u32 size) {
  return walk_header(raw, size, [](u8, const u8*, u32) {});
}

u8 spm2_153CheckForPortAddressInUDH(const u8* raw, u32 size) {
  u8 found = 0;
  walk_header(raw, size, [&](u8 iei, const u8* d, u32 len) {
    if (iei == kIeiPort8 && len == 2) {
      s_spm_Codec.v_DestPort = d[0];
      s_spm_Codec.v_SourcePort = d[1];
      found = 1;
    } else if (iei == kIeiPort16 && len == 4) {
      s_spm_Codec.v_DestPort = static_cast<u16>(d[0] << 8 | d[1]);
      s_spm_Codec.v_SourcePort = static_cast<u16>(d[2] << 8 | d[3]);
      found = 1;
    }
  });
  s_spm_Codec.v_spm_PortAddressPresent = found;
  return found;
}

u8 spm2_154CheckForWCMPInUDH(const u8* raw, u32 size) {
  u8 found = 0;
  walk_header(raw, size, [&](u8 iei, const u8*, u32) {
    if (iei == kIeiWcmp) found = 1;
  });
  return found;
}

u8 spm4_100DecodeUDHAndUDInBasicFormat(const u8* raw, u32 size, u8 alphabet, u8 decode, u8 udhi,
                                       t_spm_ConcatInfo* concat, u8* text, u8 update) {
  std::memset(text, 0, SPM_USER_DATA_SIZE);
  if (size < 1) return 0;
  const u8 udl = raw[0];
  if (alphabet == SPM_ALPHABET_8BIT_ALT) alphabet = SPM_ALPHABET_8BIT;
  if (alphabet != SPM_ALPHABET_GSM && udl > SPM_USER_DATA_SIZE - 1) return 0;
  if (alphabet == SPM_ALPHABET_GSM && udl > 160) return 0;
  const u32 octets = spm_UserDataOctets(udl, alphabet);
  if (1 + octets > size) return 0;  // the user data is not all there
  const u32 held = 1 + octets;      // bytes of the raw form that belong to this message
  u32 header = 0;                   // octets of the header, its length byte included
  if (udhi != 0) {
    if (octets < 1 || 1u + raw[1] > octets) return 0;
    if (spm4_152CheckUDHLValidity(raw, held) == 0) return 0;
    header = 1u + raw[1];
    t_SmsUdhDecode udh;
    sms2_34DecodeSmsUdh(&udh, raw, held);
    if (concat != nullptr && udh.max_num > 1) {
      concat->v_ConcatFlag = 1;
      concat->v_ConcatMsgRef = static_cast<u8>(udh.ref_num);
      concat->v_MaxConcatMsg = udh.max_num;
      concat->v_ConcatSequencePos = udh.seq_num;
    }
    if (update != 0) {
      walk_header(raw, held, [](u8 iei, const u8* d, u32 len) {
        if (iei == kIeiSpecialInd && len >= 2) record_indication(d[0], d[1]);
      });
    }
  }
  if (decode == 0) {
    const u32 n = held < SPM_USER_DATA_SIZE ? held : SPM_USER_DATA_SIZE;
    std::memcpy(text, raw, n);
    return 1;
  }
  switch (alphabet) {
    case SPM_ALPHABET_GSM: {
      // The header takes whole septets: skip them with their fill bits.
      const u32 skip = (header * 8 + 6) / 7;
      u8 septets[160];
      const u32 n = unpack_septets(raw + 1, octets, skip, udl, septets, sizeof septets);
      upv0_12AllGsmFormatsToPCCFormat(septets, static_cast<u16>(n), text, 160, UPV_CODING_UNPACKED);
      return 1;
    }
    case SPM_ALPHABET_8BIT: {
      const u32 n = octets - header;
      const u32 room = SPM_USER_DATA_SIZE - 2;
      const u32 copy = n < room ? n : room;
      text[0] = 0;
      text[1] = static_cast<u8>(copy);
      std::memcpy(text + 2, raw + 1 + header, copy);
      return 1;
    }
    case SPM_ALPHABET_UCS2: {
      // The character bytes follow the header; the byte before them stands for the coding.
      const u32 bytes = octets - header;
      upv5_3Ucs2RecStrToUcs2AppiStr(text, raw + header, static_cast<u16>(bytes + 2), SPM_USER_DATA_SIZE,
                                    UPV_UCS2_80);
      return 1;
    }
    default: return 0;
  }
}

u8 spm4_005EncodeUDHAndUDFromBasicFormat(const u8* text, u8 alphabet, u8* raw) {
  std::memset(raw, 0, SPM_USER_DATA_SIZE);
  switch (alphabet) {
    case SPM_ALPHABET_8BIT:
    case SPM_ALPHABET_8BIT_ALT: {
      const u8 n = text[1] < 140 ? text[1] : 140;
      raw[0] = n;
      std::memcpy(raw + 1, text + 2, n);
      return n;
    }
    case SPM_ALPHABET_UCS2: {
      u8 form[SPM_USER_DATA_SIZE];
      const u8* appi = text;
      if (text[0] == UPV_UCS2_81 || text[0] == UPV_UCS2_82) {
        // A packed coding becomes 0x80 first: {0x80, count, characters}.
        u8 rec[SPM_USER_DATA_SIZE];
        const u16 count = upv5_2AllUcs2RecStrToUcs2RecStrType80(rec, text, sizeof rec, SPM_USER_DATA_SIZE);
        form[0] = UPV_UCS2_80;
        form[1] = static_cast<u8>(count);
        std::memcpy(form + 2, rec + 1, sizeof form - 2);
        appi = form;
      } else if (text[0] != UPV_UCS2_80) {
        spm_ReportFatal(SPM_ERR_UCS2_TYPE);
        return 0;
      }
      const u32 chars = appi[1] >= 70 ? 70 : appi[1];
      const u16 n = upv5_4AppiToUcs2WithoutTypeByte(raw + 1, appi, static_cast<u16>(chars * 2), SPM_USER_DATA_SIZE);
      raw[0] = static_cast<u8>(n);
      return raw[0];
    }
    default: {
      u8 gsm[2048];
      const u16 chars = upv0_15AsciiToGsmFormat(text, gsm, 160);
      upv0_17CodingAsciiTo7Bits(text, raw + 1, 140);
      raw[0] = static_cast<u8>(chars);
      return raw[0];
    }
  }
}
