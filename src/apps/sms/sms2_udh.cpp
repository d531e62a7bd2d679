// The user-data header decoder (see sms/sms_udh.h).
#include "sms/sms_udh.h"

namespace {

constexpr u8 kIeiConcat8 = 0x00;
constexpr u8 kIeiSpecialInd = 0x01;
constexpr u8 kIeiSos = 0x02;
constexpr u8 kIeiPort8 = 0x04;
constexpr u8 kIeiPort16 = 0x05;
constexpr u8 kIeiConcat16 = 0x08;
constexpr u8 kIeiWcmp = 0x09;
constexpr u32 kMaxHeader = 160;

u16 be16(const u8* p) { return static_cast<u16>(p[0] << 8 | p[1]); }

}  // namespace

u8 sms2_34DecodeSmsUdh(t_SmsUdhDecode* out, const u8* user_data, u32 size) {
  *out = t_SmsUdhDecode{};
  if (user_data == nullptr || size < 2) return 0;
  const u32 udhl = user_data[1];
  if (udhl > kMaxHeader) return 0;
  // The header's end, in the bytes held: offset 2 + udhl.
  const u32 end = 2 + udhl;
  if (end > size) return 0;
  u32 at = 2;
  while (at + 2 <= end) {
    const u8 iei = user_data[at];
    const u32 len = user_data[at + 1];
    const u8* d = user_data + at + 2;
    if (at + 2 + len > end) return 0;  // the element runs past the header
    switch (iei) {
      case kIeiConcat8:
        if (len == 3) {
          out->flags |= SMS_UDH_CONCAT8;
          out->ref_num = d[0];
          out->max_num = d[1];
          out->seq_num = d[2];
        }
        break;
      case kIeiConcat16:
        if (len == 4) {
          out->flags |= SMS_UDH_CONCAT16;
          out->ref_num = be16(d);
          out->max_num = d[2];
          out->seq_num = d[3];
        }
        break;
      case kIeiPort8:
        if (len == 2) {
          out->flags |= SMS_UDH_PORT8;
          out->dest_port = d[0];
          out->source_port = d[1];
        }
        break;
      case kIeiPort16:
        if (len == 4) {
          out->flags |= SMS_UDH_PORT16;
          out->dest_port = be16(d);
          out->source_port = be16(d + 2);
        }
        break;
      case kIeiSpecialInd:
        if (len >= 2) {
          out->flags |= SMS_UDH_SPECIAL_IND;
          const u8 type = d[0] & 0x7F;
          if (type == 0) out->msg_wait_ind = d[0];
          if (type < 4) out->msg_count[type] = d[1];
        }
        break;
      case kIeiWcmp: out->flags |= SMS_UDH_WCMP; break;
      case kIeiSos:
        if (len >= 4) {
          out->flags |= SMS_UDH_SOS;
          out->dest_port = be16(d);
          out->source_port = be16(d + 2);
        }
        break;
      default: break;
    }
    at += 2 + len;
  }
  return at == end ? 1 : 0;
}
