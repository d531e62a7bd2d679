// TPDU coding: first octets, addresses, protocol identifier, data coding scheme, time
// stamps and validity periods, whole messages, and the in-place PDU functions (see
// supervisor/spm_tpdu.h).
//
// Decoding walks the bytes with a cursor that knows how many remain: every field is
// checked to lie inside the message before it is read, so a cut or inconsistent PDU gives
// status 0 and never a read past its end.
#include <cstring>

#include "init/defense.h"
#include "spm_codec_internal.h"
#include "supervisor/spm_tpdu.h"
#include "supervisor/upv_lib.h"

t_spm_CodecState s_spm_Codec;

namespace {

constexpr u8 kMaxAddressDigits = 20;
constexpr u8 kTypeAlphanumeric = 0xD0;
constexpr u8 kTonAlphanumeric = 5;

// A read cursor over `n` bytes.
struct Cursor {
  const u8* p;
  u32 n;
  u32 at;
  bool has(u32 count) const { return at + count <= n; }
  const u8* here() const { return p + at; }
  u32 left() const { return n - at; }
};

void absent_time(t_spm_TimeInfo* t) { std::memset(t->a_Raw, 0xFF, sizeof t->a_Raw); }

void copy_short(t_upv_ShortPhoneNumber* to, const t_upv_PhoneNumber& from) {
  to->v_TonNpi = from.v_TonNpi;
  to->v_Config = from.v_Config;
  // The digits that fit, always ended.
  std::memset(to->a_PhoneNumber, 0, sizeof to->a_PhoneNumber);
  std::memcpy(to->a_PhoneNumber, from.a_PhoneNumber, strnlen(from.a_PhoneNumber, sizeof to->a_PhoneNumber - 1));
}

void to_long(t_upv_PhoneNumber* to, const t_upv_ShortPhoneNumber* from) {
  std::memset(to, 0, sizeof *to);
  to->v_TonNpi = from->v_TonNpi;
  to->v_Config = from->v_Config;
  std::memcpy(to->a_PhoneNumber, from->a_PhoneNumber, sizeof from->a_PhoneNumber);
  to->a_PhoneNumber[sizeof from->a_PhoneNumber - 1] = 0;
}

void empty_number(t_upv_ShortPhoneNumber* n) {
  std::memset(n, 0, sizeof *n);
  n->v_TonNpi = UPV_TON_NPI_NONE;
}

bool alphanumeric(const t_upv_ShortPhoneNumber* a) { return a->v_TonNpi == kTypeAlphanumeric && a->v_Config == 255; }

// Digits a numeric address carries on air (characters with a BCD code).
u32 digit_count(const char* text, u32 max) {
  u32 n = 0;
  for (u32 i = 0; i < max && text[i] != 0; ++i) {
    if (upv3_1AsciiToBcdArray(text[i]) != 0xFF) ++n;
  }
  return n;
}

// Two decimal digits of a swapped-BCD octet; false when a nibble is not a digit.
bool bcd_pair(u8 octet, u8 high_mask, char* out, u32* value) {
  const u8 lo = octet & 0x0F;
  const u8 hi = static_cast<u8>((octet >> 4) & high_mask);
  out[0] = static_cast<char>('0' + (lo <= 9 ? lo : 0));
  out[1] = static_cast<char>('0' + (hi <= 9 ? hi : 0));
  out[2] = 0;
  *value = lo * 10u + hi;
  return lo <= 9 && hi <= 9;
}

void repair(char* field, bool ok, u32 value, u32 low, u32 high, const char* replacement) {
  if (!ok || value < low || value > high) std::memcpy(field, replacement, 3);
}

u8 pair_to_octet(const char* two) {
  const u8 d0 = static_cast<u8>(two[0] >= '0' && two[0] <= '9' ? two[0] - '0' : 0);
  const u8 d1 = static_cast<u8>(two[1] >= '0' && two[1] <= '9' ? two[1] - '0' : 0);
  return static_cast<u8>(d1 << 4 | d0);
}

u32 vp_octets(u8 vpf) { return vpf == 0 ? 0 : vpf == 2 ? 1 : 7; }

// Service-centre address at the cursor: {L, type, digits}.
bool decode_sca(Cursor& c, t_upv_ShortPhoneNumber* out) {
  empty_number(out);
  if (!c.has(1)) return false;
  const u8 l = c.here()[0];
  if (l > SPM_SCA_MAX || !c.has(1u + l)) return false;
  if (l > 0) {
    t_upv_PhoneNumber number{};
    upv3_20BcdToPhoneNum(c.here(), &number, sizeof out->a_PhoneNumber - 1);
    copy_short(out, number);
  }
  c.at += 1u + l;
  return true;
}

void decode_first_deliver(u8 fo, t_spm_DelByte1* b) {
  b->v_RP = (fo >> 7) & 1;
  b->v_UDHI = (fo >> 6) & 1;
  b->v_SRI = (fo >> 5) & 1;
  b->v_MMS = (fo >> 2) & 1;
}

}  // namespace

void spm_ReportFatal(u32 code) { din3_0GeneralDefense(DIN_FATAL, code, 0, 0); }
void spm_ReportNonFatal(u32 code) { din3_0GeneralDefense(DIN_NON_FATAL, code, 0, 0); }

void spm2_2ClearIndications() {
  for (t_spm_SpecialInd& s : s_spm_Codec.a_Indications) s = {SPM_IND_UNTOUCHED, 0, 0};
}

void spm2_0InitCodec() {
  s_spm_Codec = t_spm_CodecState{};
  spm2_2ClearIndications();
}

// ---- addresses ---------------------------------------------------------------------------------------------
u32 spm2_47NbBytesForEncodedTPDUAdd(u8 semi_octets) { return (semi_octets + 1u) / 2 + 2; }

u32 spm2_46NbBytesForDecodedTPDUAdd(const t_upv_ShortPhoneNumber* address) {
  const u32 n = static_cast<u32>(strnlen(address->a_PhoneNumber, sizeof address->a_PhoneNumber));
  if (alphanumeric(address)) return n == 0 ? 2 : n - (n - 1) / 7 + 2;
  return (digit_count(address->a_PhoneNumber, sizeof address->a_PhoneNumber) + 1) / 2 + 2;
}

u32 spm2_10DecodeTPDUAddress(const u8* in, u32 avail, t_upv_ShortPhoneNumber* out) {
  empty_number(out);
  if (avail < 2) return 0;
  const u8 semi = in[0];
  const u8 type = in[1];
  const u32 octets = spm2_47NbBytesForEncodedTPDUAdd(semi);
  if (semi > kMaxAddressDigits || octets > avail) return 0;
  if (semi == 0) return octets;
  if (((type >> 4) & 7) == kTonAlphanumeric) {
    // Packed GSM text: semi x 4 / 7 characters.
    u8 septets[24];
    const u32 chars = semi * 4u / 7;
    const u8* packed = in + 2;
    const u32 packed_octets = octets - 2;
    u32 n = 0;
    for (u32 i = 0; i < chars && n < sizeof out->a_PhoneNumber - 1; ++i) {
      const u32 bit = 7 * i;
      const u32 byte = bit / 8;
      const u32 shift = bit % 8;
      if (byte >= packed_octets) break;
      u32 v = packed[byte] >> shift;
      if (shift > 1 && byte + 1 < packed_octets) v |= static_cast<u32>(packed[byte + 1]) << (8 - shift);
      septets[n++] = static_cast<u8>(v & 0x7F);
    }
    u8 text[sizeof out->a_PhoneNumber + 1];
    upv0_110AllGsmFormatsToPCCFormat(septets, static_cast<u16>(n), text, sizeof out->a_PhoneNumber - 1,
                                     UPV_CODING_UNPACKED);
    std::memcpy(out->a_PhoneNumber, text, sizeof out->a_PhoneNumber - 1);
    out->a_PhoneNumber[sizeof out->a_PhoneNumber - 1] = 0;
    out->v_TonNpi = type;
    out->v_Config = 255;
    return octets;
  }
  // {octets after the length, type, digits}, the form of the dialling-number records.
  u8 bcd[2 + 10];
  bcd[0] = static_cast<u8>(octets - 1);
  std::memcpy(bcd + 1, in + 1, octets - 1);
  t_upv_PhoneNumber number{};
  upv3_20BcdToPhoneNum(bcd, &number, sizeof out->a_PhoneNumber - 1);
  copy_short(out, number);
  return octets;
}

u32 spm2_38EncodeTPDUAddress(const t_upv_ShortPhoneNumber* address, u8* out, u32 max) {
  if (max < 2) return 0;
  if (alphanumeric(address)) {
    char text[sizeof address->a_PhoneNumber + 1] = {};
    std::memcpy(text, address->a_PhoneNumber, sizeof address->a_PhoneNumber);
    u8 gsm[64];
    const u16 chars = upv0_15AsciiToGsmFormat(reinterpret_cast<const u8*>(text), gsm, 11);
    const u32 octets = (chars * 7u + 7) / 8;
    if (2 + octets > max) return 0;
    u8 packed[16];
    upv0_17CodingAsciiTo7Bits(reinterpret_cast<const u8*>(text), packed, static_cast<u16>(octets));
    out[0] = static_cast<u8>((chars * 7u + 3) / 4);
    out[1] = kTypeAlphanumeric;
    std::memcpy(out + 2, packed, octets);
    return 2 + octets;
  }
  t_upv_PhoneNumber number;
  to_long(&number, address);
  const u32 digits = digit_count(number.a_PhoneNumber, sizeof number.a_PhoneNumber);
  u8 bcd[2 + 10];
  const u8 l = upv3_21PhoneNumToBcd(&number, bcd, sizeof bcd);
  if (l == 0) {
    out[0] = 0;
    out[1] = address->v_TonNpi == UPV_TON_NPI_NONE ? UPV_TON_NPI_UNKNOWN : address->v_TonNpi;
    return 2;
  }
  const u32 semi = digits < kMaxAddressDigits ? digits : kMaxAddressDigits;
  const u32 octets = spm2_47NbBytesForEncodedTPDUAdd(static_cast<u8>(semi));
  if (octets > max) return 0;
  out[0] = static_cast<u8>(semi);
  out[1] = bcd[1];
  std::memcpy(out + 2, bcd + 2, octets - 2);
  return octets;
}

u8 spm2_170EncodeNumber(const t_upv_ShortPhoneNumber* number, u8* out) {
  t_upv_PhoneNumber n;
  to_long(&n, number);
  const char* t = n.a_PhoneNumber;
  u8 l = upv3_21PhoneNumToBcd(&n, out, 1 + SPM_SCA_MAX);
  if (l > 0 && t[0] == '+' && strnlen(t, 4) <= 3) out[1] = UPV_TON_NPI_INTERNATIONAL;
  if (l == 0) out[0] = 0;
  return l;
}

// ---- protocol identifier and data coding scheme -----------------------------------------------------------
void spm2_11DecodePID(u8 pid, t_spm_ProtocolIdentifier* out) {
  out->v_MsgType = SPM_PID_NONE;
  out->v_TelematicDevice = SPM_PID_NONE;
  if ((pid & 0xC0) == 0x40) {
    const u8 t = pid & 0x3F;
    if (t <= 7 || t == 31 || (t >= 60 && t <= 63)) out->v_MsgType = t;
  } else if ((pid & 0xE0) == 0x20) {
    out->v_TelematicDevice = pid & 0x1F;
  }
}

u8 spm2_39EncodePID(const t_spm_ProtocolIdentifier* pid) {
  if (pid->v_TelematicDevice != SPM_PID_NONE) return static_cast<u8>(0x20 | (pid->v_TelematicDevice & 0x1F));
  if (pid->v_MsgType == SPM_PID_NONE) return 0x00;
  return static_cast<u8>(0x40 | (pid->v_MsgType & 0x3F));
}

void spm2_12DecodeDCS(u8 dcs, t_spm_DataCodingScheme* out, u8 update) {
  if (update != 0) s_spm_Codec.v_CompressedUserData = 0;
  out->v_Class = SPM_CLASS_NONE;
  if (dcs < 0x80) {
    if (update != 0 && (dcs & 0x20) != 0) s_spm_Codec.v_CompressedUserData = 1;
    if ((dcs & 0x10) != 0) out->v_Class = dcs & 0x03;
    const u8 alphabet = (dcs >> 2) & 0x03;
    out->v_Alphabet = alphabet == 3 ? SPM_ALPHABET_GSM : alphabet;
    out->v_CodingGroup = (dcs & 0x40) != 0 ? 1 : 0;
  } else if (dcs < 0xC0) {
    out->v_Alphabet = SPM_ALPHABET_GSM;
    out->v_CodingGroup = 0;
  } else if (dcs < 0xF0) {
    const u8 store = dcs < 0xD0 ? 2 : 1;
    if (update != 0) {
      const u8 type = dcs & 0x03;
      const u8 value = (dcs & 0x08) != 0 ? 1 : 0;
      t_spm_SpecialInd& slot = s_spm_Codec.a_Indications[type];
      // A voice indication from the header takes precedence over the coding scheme's.
      if (type != 0 || slot.v_Indication == SPM_IND_UNTOUCHED || slot.v_Indication == value) {
        slot.v_Indication = value;
        slot.v_Store = store;
      }
    }
    out->v_Alphabet = dcs >= 0xE0 ? SPM_ALPHABET_UCS2 : SPM_ALPHABET_GSM;
    out->v_CodingGroup = dcs < 0xD0 ? 2 : dcs < 0xE0 ? 3 : 4;
  } else {
    out->v_Alphabet = (dcs & 0x04) != 0 ? SPM_ALPHABET_8BIT : SPM_ALPHABET_GSM;
    out->v_Class = dcs & 0x03;
    out->v_CodingGroup = 5;
  }
}

u8 spm2_40EncodeDCS(const t_spm_DataCodingScheme* dcs) {
  const bool eight = dcs->v_Alphabet == SPM_ALPHABET_8BIT || dcs->v_Alphabet == SPM_ALPHABET_8BIT_ALT;
  if (dcs->v_Class >= 1 && dcs->v_Class <= 3) {
    if (dcs->v_Alphabet == SPM_ALPHABET_UCS2) return static_cast<u8>(0x18 | dcs->v_Class);
    return static_cast<u8>(0xF0 | dcs->v_Class | (eight ? 0x04 : 0x00));
  }
  if (eight) return 0x04;
  if (dcs->v_Alphabet == SPM_ALPHABET_UCS2) return 0x08;
  return 0x00;
}

// ---- time ------------------------------------------------------------------------------------------------------
void spm2_13DecodeTimeInfo(const u8* in, u8 format, t_spm_TimeInfo* out) {
  absent_time(out);
  if (format == SPM_TIME_RELATIVE) {
    const u8 v = in[0];
    t_spm_RelativeTime r{0, 0, 0, 0};
    if (v <= 143) {
      const u32 minutes = (v + 1u) * 5;
      r.v_NbHours = static_cast<u8>(minutes / 60);
      r.v_NbMinutes = static_cast<u8>(minutes % 60);
    } else if (v <= 167) {
      const u32 minutes = 720 + (v - 143u) * 30;
      r.v_NbHours = static_cast<u8>(minutes / 60);
      r.v_NbMinutes = static_cast<u8>(minutes % 60);
    } else if (v <= 196) {
      const u32 days = v - 166u;
      r.v_NbWeeks = static_cast<u8>(days / 7);
      r.v_NbDays = static_cast<u8>(days % 7);
    } else {
      r.v_NbWeeks = static_cast<u8>(v - 192);
    }
    out->s_Relative = r;
    return;
  }
  t_spm_AsoluteTime& a = out->s_Absolute;
  u32 value = 0;
  bool ok = bcd_pair(in[0], 0x0F, a.a_Year, &value);
  repair(a.a_Year, ok, value, 0, 99, "00");
  ok = bcd_pair(in[1], 0x0F, a.a_Month, &value);
  repair(a.a_Month, ok, value, 1, 12, "01");
  ok = bcd_pair(in[2], 0x0F, a.a_Day, &value);
  repair(a.a_Day, ok, value, 1, 31, "01");
  ok = bcd_pair(in[3], 0x0F, a.a_Hour, &value);
  repair(a.a_Hour, ok, value, 0, 23, "00");
  ok = bcd_pair(in[4], 0x0F, a.a_Minute, &value);
  repair(a.a_Minute, ok, value, 0, 59, "00");
  ok = bcd_pair(in[5], 0x0F, a.a_Second, &value);
  repair(a.a_Second, ok, value, 0, 59, "00");
  // Time zone: bit 3 of the octet is the sign, the rest two digits.
  bcd_pair(static_cast<u8>(in[6] & 0xF7), 0x0F, a.a_TimeZone, &value);
  a.a_DiffSign[0] = (in[6] & 0x08) != 0 ? '-' : '+';
  a.a_DiffSign[1] = 0;
}

u32 spm2_41EncodeTimeInfo(const t_spm_TimeInfo* time, u8 format, u8* out) {
  if (format == SPM_TIME_RELATIVE) {
    const t_spm_RelativeTime& r = time->s_Relative;
    u32 v;
    if (r.v_NbWeeks > 4 || (r.v_NbWeeks == 4 && r.v_NbDays > 2)) {
      v = r.v_NbWeeks + 192u;
    } else if (r.v_NbDays > 1 || r.v_NbWeeks > 0) {
      v = r.v_NbWeeks * 7u + r.v_NbDays + 166u;
    } else {
      const u32 t = r.v_NbHours * 60u + r.v_NbMinutes;
      if (r.v_NbHours > 12 || (r.v_NbHours == 12 && r.v_NbMinutes >= 30)) {
        v = (t - 720) / 30 + 143;
      } else {
        v = t >= 5 ? t / 5 - 1 : 0;
      }
    }
    out[0] = static_cast<u8>(v > 255 ? 255 : v);
    return 1;
  }
  const t_spm_AsoluteTime& a = time->s_Absolute;
  out[0] = pair_to_octet(a.a_Year);
  out[1] = pair_to_octet(a.a_Month);
  out[2] = pair_to_octet(a.a_Day);
  out[3] = pair_to_octet(a.a_Hour);
  out[4] = pair_to_octet(a.a_Minute);
  out[5] = pair_to_octet(a.a_Second);
  out[6] = pair_to_octet(a.a_TimeZone);
  if (a.a_DiffSign[0] == '-') out[6] |= 0x08;
  return 7;
}

// ---- whole TPDUs --------------------------------------------------------------------------------------------
u8 spm2_8DecodeDeliverTPDU(const u8* tpdu, u32 length, t_spm_DeliverMessageTPDU* out, u8 update) {
  std::memset(out, 0, sizeof *out);
  Cursor c{tpdu, length, 0};
  if (!c.has(1)) return 0;
  const u8 fo = tpdu[0];
  decode_first_deliver(fo, &out->v_BitFieldByte1);
  c.at = 1;
  const u32 a = spm2_10DecodeTPDUAddress(c.here(), c.left(), &out->s_OriAdd);
  if (a == 0) return 0;
  c.at += a;
  if (!c.has(2 + 7 + 1)) return 0;
  spm2_11DecodePID(c.here()[0], &out->s_PID);
  spm2_12DecodeDCS(c.here()[1], &out->s_DCS, update);
  c.at += 2;
  spm2_13DecodeTimeInfo(c.here(), SPM_TIME_ABSOLUTE, &out->u_SCTS);
  c.at += 7;
  return spm4_100DecodeUDHAndUDInBasicFormat(c.here(), c.left(), out->s_DCS.v_Alphabet, 0,
                                             out->v_BitFieldByte1.v_UDHI, &out->s_ConcatInfo, out->a_UserData,
                                             update);
}

u8 spm2_7DecodeSubmitTPDU(const u8* tpdu, u32 length, t_spm_SubmitMessageTPDU* out, u8 update) {
  std::memset(out, 0, sizeof *out);
  Cursor c{tpdu, length, 0};
  if (!c.has(2)) return 0;
  const u8 fo = tpdu[0];
  t_spm_SubByte1& b = out->v_BitFieldByte1;
  b.v_RP = (fo >> 7) & 1;
  b.v_UDHI = (fo >> 6) & 1;
  b.v_SRR = (fo >> 5) & 1;
  b.v_VPF = (fo >> 3) & 3;
  b.v_RD = (fo >> 2) & 1;
  out->v_MsgRef = tpdu[1];
  c.at = 2;
  const u32 a = spm2_10DecodeTPDUAddress(c.here(), c.left(), &out->s_DestAdd);
  if (a == 0) return 0;
  c.at += a;
  const u32 vp = vp_octets(b.v_VPF);
  if (!c.has(2 + vp + 1)) return 0;
  spm2_11DecodePID(c.here()[0], &out->s_PID);
  spm2_12DecodeDCS(c.here()[1], &out->s_DCS, update);
  c.at += 2;
  absent_time(&out->u_VP);
  if (b.v_VPF == 2) spm2_13DecodeTimeInfo(c.here(), SPM_TIME_RELATIVE, &out->u_VP);
  if (b.v_VPF == 3) spm2_13DecodeTimeInfo(c.here(), SPM_TIME_ABSOLUTE, &out->u_VP);
  c.at += vp;
  const u8 decode = out->s_DCS.v_Class == 0 ? 1 : 0;
  return spm4_100DecodeUDHAndUDInBasicFormat(c.here(), c.left(), out->s_DCS.v_Alphabet, decode, b.v_UDHI,
                                             &out->s_ConcatInfo, out->a_UserData, update);
}

u8 spm2_9DecodeStatusReportTPDU(const u8* tpdu, u32 length, t_spm_StatusReportTPDU* out) {
  std::memset(out, 0, sizeof *out);
  Cursor c{tpdu, length, 0};
  if (!c.has(2)) return 0;
  const u8 fo = tpdu[0];
  out->v_BitFieldByte1.v_SRQ = (fo >> 5) & 1;
  out->v_BitFieldByte1.v_MMS = (fo >> 2) & 1;
  out->v_MsgRef = tpdu[1];
  c.at = 2;
  const u32 a = spm2_10DecodeTPDUAddress(c.here(), c.left(), &out->s_RecipAdd);
  if (a == 0) return 0;
  c.at += a;
  if (!c.has(7 + 7 + 1)) return 0;
  spm2_13DecodeTimeInfo(c.here(), SPM_TIME_ABSOLUTE, &out->u_SCTS);
  spm2_13DecodeTimeInfo(c.here() + 7, SPM_TIME_ABSOLUTE, &out->u_DT);
  out->v_PreviousMsgStatus = c.here()[14];
  return 1;
}

u8 spm2_5DecodeSms(const u8* encoded, u32 length, t_spm_Sms* sms, u8 status) {
  std::memset(sms, 0, sizeof *sms);
  Cursor c{encoded, length, 0};
  if (!decode_sca(c, &sms->s_ServCentAdd) || !c.has(1)) return sms->v_Status = SPM_STATUS_FREE;
  u8 ok = 0;
  u8 result = SPM_STATUS_FREE;
  switch (encoded[c.at] & 0x03) {
    case 0:
      ok = spm2_8DecodeDeliverTPDU(c.here(), c.left(), &sms->u_SmsTPDU.s_Deliver, status == SPM_STATUS_RECEIVED);
      result = status == SPM_STATUS_RECEIVED ? SPM_STATUS_TO_BE_READ : status;
      break;
    case 1:
      ok = spm2_7DecodeSubmitTPDU(c.here(), c.left(), &sms->u_SmsTPDU.s_Submit, 1);
      result = status;
      break;
    case 2:
      ok = spm2_9DecodeStatusReportTPDU(c.here(), c.left(), &sms->u_SmsTPDU.s_StatusReport);
      result = status == SPM_STATUS_RECEIVED ? SPM_STATUS_REPORT_TO_BE_READ : static_cast<u8>(status | 0x18);
      break;
    default: ok = 0; break;  // reserved type
  }
  sms->v_Status = ok != 0 ? result : SPM_STATUS_FREE;
  return sms->v_Status;
}

u8 spm2_35EncodeSms(const t_spm_Sms* sms, u8* out, u32 out_size) {
  if (out_size < 2) return 0;
  u8 buf[1 + SPM_PDU_MAX + 8];
  u32 n = 0;
  u8 sca[1 + SPM_SCA_MAX];
  const u8 l = spm2_170EncodeNumber(&sms->s_ServCentAdd, sca);
  std::memcpy(buf, sca, 1u + l);
  n = 1u + l;
  const u32 room = SPM_PDU_MAX;
  const bool deliver = sms->v_Status == SPM_STATUS_READ || sms->v_Status == SPM_STATUS_TO_BE_READ;
  const u8* ud;
  u8 alphabet;
  if (deliver) {
    const t_spm_DeliverMessageTPDU& d = sms->u_SmsTPDU.s_Deliver;
    buf[n++] = static_cast<u8>(d.v_BitFieldByte1.v_RP << 7 | d.v_BitFieldByte1.v_UDHI << 6 |
                               d.v_BitFieldByte1.v_SRI << 5 | d.v_BitFieldByte1.v_MMS << 2);
    const u32 a = spm2_38EncodeTPDUAddress(&d.s_OriAdd, buf + n, room - n);
    if (a == 0) return 0;
    n += a;
    buf[n++] = spm2_39EncodePID(&d.s_PID);
    buf[n++] = spm2_40EncodeDCS(&d.s_DCS);
    n += spm2_41EncodeTimeInfo(&d.u_SCTS, SPM_TIME_ABSOLUTE, buf + n);
    ud = d.a_UserData;
    alphabet = d.s_DCS.v_Alphabet;
  } else {
    const t_spm_SubmitMessageTPDU& s = sms->u_SmsTPDU.s_Submit;
    // No validity-period octets are written for the enhanced format: the octet says none.
    const u8 vpf = s.v_BitFieldByte1.v_VPF == 1 ? 0 : s.v_BitFieldByte1.v_VPF;
    buf[n++] = static_cast<u8>(s.v_BitFieldByte1.v_RP << 7 | s.v_BitFieldByte1.v_UDHI << 6 |
                               s.v_BitFieldByte1.v_SRR << 5 | vpf << 3 | s.v_BitFieldByte1.v_RD << 2 | 0x01);
    buf[n++] = s.v_MsgRef;
    const u32 a = spm2_38EncodeTPDUAddress(&s.s_DestAdd, buf + n, room - n);
    if (a == 0) return 0;
    n += a;
    buf[n++] = spm2_39EncodePID(&s.s_PID);
    buf[n++] = spm2_40EncodeDCS(&s.s_DCS);
    if (vpf == 2) n += spm2_41EncodeTimeInfo(&s.u_VP, SPM_TIME_RELATIVE, buf + n);
    if (vpf == 3) n += spm2_41EncodeTimeInfo(&s.u_VP, SPM_TIME_ABSOLUTE, buf + n);
    ud = s.a_UserData;
    alphabet = s.s_DCS.v_Alphabet;
  }
  if (alphabet == SPM_ALPHABET_8BIT_ALT) alphabet = SPM_ALPHABET_8BIT;
  const u32 octets = spm_UserDataOctets(ud[0], alphabet);
  if (1 + octets > SPM_USER_DATA_SIZE || n + 1 + octets > room || 1 + n + 1 + octets > out_size) return 0;
  std::memcpy(buf + n, ud, 1 + octets);
  n += 1 + octets;
  out[0] = static_cast<u8>(n);
  std::memcpy(out + 1, buf, n);
  return out[0];
}

// ---- encoded PDUs in place ----------------------------------------------------------------------------------
u8 spm2_155GetTypePDU(u8 first_octet) {
  const u8 mti = first_octet & 0x03;
  return mti < 2 ? mti : SPM_TPDU_STATUS_REPORT;
}

u32 spm2_156GetLengthVPInSmsSubmitPDU(const u8* tpdu) { return ((tpdu[0] >> 3) & 3) == 2 ? 1 : 7; }

u32 spm2_157GetPosVPInSmsSubmitPDU(const u8* tpdu, u32 length) {
  if (length < 3 || ((tpdu[0] >> 3) & 3) == 0) return 0;
  const u32 pos = 4 + spm2_47NbBytesForEncodedTPDUAdd(tpdu[2]);
  return pos < length ? pos : 0;
}

u32 spm2_158GetPosUDLInSmsSubmitPDU(const u8* tpdu, u32 length) {
  if (length < 3) return 0;
  const u32 pos = 4 + spm2_47NbBytesForEncodedTPDUAdd(tpdu[2]) + vp_octets((tpdu[0] >> 3) & 3);
  return pos < length ? pos : 0;
}

u8 spm2_108GetLengthOfTpduSms(const u8* tpdu, u32 length) {
  if (length < 1) return 255;
  const u8 fo = tpdu[0];
  u32 n = 0;
  u32 pos_dcs = 0;
  u32 pos_udl = 0;
  switch (spm2_155GetTypePDU(fo)) {
    case SPM_TPDU_SUBMIT: {
      if (length < 3) return 255;
      const u32 da = spm2_47NbBytesForEncodedTPDUAdd(tpdu[2]);
      pos_dcs = 2 + da + 1;
      pos_udl = pos_dcs + 1 + vp_octets((fo >> 3) & 3);
      n = 5 + da + vp_octets((fo >> 3) & 3);
      break;
    }
    case SPM_TPDU_DELIVER: {
      if (length < 2) return 255;
      const u32 oa = spm2_47NbBytesForEncodedTPDUAdd(tpdu[1]);
      pos_dcs = 1 + oa + 1;
      pos_udl = pos_dcs + 1 + 7;
      n = 11 + oa;
      break;
    }
    default: spm_ReportNonFatal(SPM_ERR_STATUS_REPORT_LENGTH); return 255;
  }
  if (pos_udl >= length) return 255;
  t_spm_DataCodingScheme dcs;
  spm2_12DecodeDCS(tpdu[pos_dcs], &dcs, 0);
  n += spm_UserDataOctets(tpdu[pos_udl], dcs.v_Alphabet);
  return n > SPM_PDU_MAX ? 255 : static_cast<u8>(n);
}

namespace {

// Replaces the address of `old_len` octets at `at` in a message of `total` bytes held in
// a buffer of `cap` bytes by `add` (add_len octets); the end is cut when it no longer
// fits. Returns the new total.
u32 splice(u8* buf, u32 cap, u32 total, u32 at, u32 old_len, const u8* add, u32 add_len) {
  const u32 tail = total - (at + old_len);
  u32 keep = tail;
  if (at + add_len + keep > cap) keep = cap - (at + add_len);
  std::memmove(buf + at + add_len, buf + at + old_len, keep);
  std::memcpy(buf + at, add, add_len);
  return at + add_len + keep;
}

// The service-centre octets and TPDU length of the message at `msg` (`held` bytes);
// false when they do not fit.
bool measure(const u8* msg, u32 held, u32* sca_len, u32* tpdu_len) {
  if (held < 1 || msg[0] > SPM_SCA_MAX || 1u + msg[0] >= held) return false;
  *sca_len = 1u + msg[0];
  const u8 n = spm2_108GetLengthOfTpduSms(msg + *sca_len, held - *sca_len);
  if (n == 255 || *sca_len + n > held) return false;
  *tpdu_len = n;
  return true;
}

}  // namespace

u8 spm2_101EncodeNewScaInLengthAndMsgPdu(u8* pdu, const t_upv_ShortPhoneNumber* sca) {
  const u32 total = pdu[0];
  if (total > SPM_PDU_MAX || total < 1 || pdu[1] > SPM_SCA_MAX || 1u + pdu[1] > total) return 0;
  u8 add[1 + SPM_SCA_MAX];
  const u8 l = spm2_170EncodeNumber(sca, add);
  pdu[0] = static_cast<u8>(splice(pdu + 1, SPM_PDU_MAX, total, 0, 1u + pdu[1], add, 1u + l));
  return 1;
}

u8 spm2_110EncodeNewScaInStatusAndMsgPdu(u8* pdu, const t_upv_ShortPhoneNumber* sca) {
  u32 sca_len = 0;
  u32 tpdu_len = 0;
  if (!measure(pdu + 1, SPM_PDU_MAX - 1, &sca_len, &tpdu_len)) return 0;
  u8 add[1 + SPM_SCA_MAX];
  const u8 l = spm2_170EncodeNumber(sca, add);
  const u32 end = splice(pdu + 1, SPM_PDU_MAX - 1, sca_len + tpdu_len, 0, sca_len, add, 1u + l);
  std::memset(pdu + 1 + end, 0xFF, SPM_PDU_MAX - 1 - end);
  return 1;
}

u8 spm2_112EncodeNewDaInLengthAndMsgPdu(u8* pdu, const t_upv_ShortPhoneNumber* da) {
  const u32 total = pdu[0];
  if (total > SPM_PDU_MAX || total < 1 || pdu[1] > SPM_SCA_MAX) return 0;
  const u32 at = 1u + pdu[1] + 2;  // the destination, after first octet and message reference
  if (at + 2 > total || spm2_155GetTypePDU(pdu[1 + 1u + pdu[1]]) != SPM_TPDU_SUBMIT) return 0;
  const u32 old_len = spm2_47NbBytesForEncodedTPDUAdd(pdu[1 + at]);
  if (at + old_len > total) return 0;
  u8 add[2 + 10];
  const u32 add_len = spm2_38EncodeTPDUAddress(da, add, sizeof add);
  if (add_len == 0) return 0;
  pdu[0] = static_cast<u8>(splice(pdu + 1, SPM_PDU_MAX, total, at, old_len, add, add_len));
  return 1;
}

u8 spm2_100ExtractElementInEncodedSms(const u8* pdu, void* out, u8 element) {
  const u32 total = pdu[0] < SPM_PDU_MAX ? pdu[0] : SPM_PDU_MAX;
  const u8* msg = pdu + 1;
  Cursor c{msg, total, 0};
  t_upv_ShortPhoneNumber sca;
  if (!decode_sca(c, &sca) || !c.has(1)) return 0;
  if (element == SPM_ELEMENT_SCA) {
    *static_cast<t_upv_ShortPhoneNumber*>(out) = sca;
    return 1;
  }
  const u8 fo = c.here()[0];
  if (element == SPM_ELEMENT_FIRST_OCTET) {
    *static_cast<u8*>(out) = fo;
    return 1;
  }
  const u8 type = fo & 0x03;
  if (type == SPM_TPDU_SUBMIT) {
    t_spm_SubmitMessageTPDU s;
    if (!c.has(2)) return 0;
    if (element == SPM_ELEMENT_MSG_REF) {
      *static_cast<u8*>(out) = c.here()[1];
      return 1;
    }
    if (element == SPM_ELEMENT_DESTINATION) {
      return spm2_10DecodeTPDUAddress(c.here() + 2, c.left() - 2, static_cast<t_upv_ShortPhoneNumber*>(out)) != 0
                 ? 1
                 : 0;
    }
    if (element == SPM_ELEMENT_DCS) {
      const u32 a = spm2_10DecodeTPDUAddress(c.here() + 2, c.left() - 2, &s.s_DestAdd);
      if (a == 0 || !c.has(2 + a + 2)) return 0;
      *static_cast<u8*>(out) = c.here()[2 + a + 1];
      return 1;
    }
  } else if (type == SPM_TPDU_DELIVER) {
    t_spm_DeliverMessageTPDU d;
    if (element == SPM_ELEMENT_ORIGINATOR) {
      return spm2_10DecodeTPDUAddress(c.here() + 1, c.left() - 1, static_cast<t_upv_ShortPhoneNumber*>(out)) != 0
                 ? 1
                 : 0;
    }
    if (element == SPM_ELEMENT_DCS || element == SPM_ELEMENT_TIME_STAMP || element == SPM_ELEMENT_USER_DATA) {
      if (spm2_8DecodeDeliverTPDU(c.here(), c.left(), &d, 0) == 0) return 0;
      const u32 a = spm2_47NbBytesForEncodedTPDUAdd(c.here()[1]);
      if (element == SPM_ELEMENT_DCS) {
        *static_cast<u8*>(out) = c.here()[1 + a + 1];
      } else if (element == SPM_ELEMENT_TIME_STAMP) {
        *static_cast<t_spm_TimeInfo*>(out) = d.u_SCTS;
      } else {
        const u32 at = 1 + a + 2 + 7;
        spm4_100DecodeUDHAndUDInBasicFormat(c.here() + at, c.left() - at, d.s_DCS.v_Alphabet, 1,
                                            d.v_BitFieldByte1.v_UDHI, nullptr, static_cast<u8*>(out), 0);
      }
      return 1;
    }
  }
  spm_ReportFatal(SPM_ERR_ELEMENT);
  return 0;
}
