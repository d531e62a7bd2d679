// The classifier of received messages: before a DELIVER is stored or shown as text, messages
// meant for an application are taken here and sent to their engine: WAP push over SMS
// (text-marked, or to port 2948, whose segments are assembled here), provisioning pushes
// (which still reach the inbox) and the over-the-air settings port 49999 (acknowledged,
// never shown). A taken message is acknowledged by the receive path and stored nowhere.
#include <cstdio>
#include <cstring>

#include "sms/sms_store.h"
#include "sms/sms_udh.h"
#include "spm_codec_internal.h"
#include "spm_process_internal.h"
#include "spm_wap_ind.h"
#include "supervisor/upv.h"
#include "trace/trace.h"

namespace {

constexpr u16 kWapPushPort = 2948;
constexpr u16 kSettingsPushPort = 49999;
constexpr u32 kSlots = 5;
constexpr u8 kMaxSegments = 10;
constexpr u8 kWspPush = 6;
constexpr u8 kWspContentTypeField = 0xB6;  // application/vnd.wap.connectivity-wbxml, well-known

// One assembly of a segmented push: the segments by sequence number.
struct t_spm_Segments {
  u8 v_Used;
  u8 v_MaxFragments;
  u8 v_RefNumber;
  u8 v_ReceivedFragements;
  char a_TimeStamp[18];  // the first segment's service-centre time stamp, "yy/mm/dd/hh/mm/ss"
  t_upv_ShortPhoneNumber a_ServCentAdd;
  t_spm_DeliverMessageTPDU a_SegmentTpud[kMaxSegments];  // raw user data; filled when its TP-UDL is not 0
};

t_spm_Segments gs_spm_SegmentsInfo[kSlots];

// The raw user data of the message being classified: TP-UDL first, then the octets held.
struct t_spm_RawUserData {
  const u8* p;
  u32 size;  // bytes held, the TP-UDL included
};

t_spm_RawUserData raw_of(const t_spm_DeliverMessageTPDU& d) {
  const u32 octets = spm_UserDataOctets(d.a_UserData[0], d.s_DCS.v_Alphabet);
  const u32 size = 1u + octets < SPM_USER_DATA_SIZE ? 1u + octets : SPM_USER_DATA_SIZE;
  return {d.a_UserData, size};
}

// The WSP part after the user-data header: {the bytes, their count}; none without a header.
t_spm_RawUserData wsp_of(const t_spm_RawUserData& ud) {
  if (ud.size < 2 || 2u + ud.p[1] > ud.size) return {nullptr, 0};
  const u32 at = 2u + ud.p[1];
  return {ud.p + at, ud.size - at};
}

// A provisioning push: WSP push whose content type is the connectivity document, in its
// well-known or text form.
bool provisioning(const t_spm_RawUserData& wsp) {
  if (wsp.size < 4 || wsp.p[1] != kWspPush) return false;
  // The headers' length, a WSP uintvar (at most five octets).
  u32 at = 2;
  for (u32 n = 0; n < 5 && at < wsp.size && (wsp.p[at] & 0x80) != 0; ++n) ++at;
  if (++at >= wsp.size) return false;
  const u8 first = wsp.p[at];
  if (first >= 0x80) return first == kWspContentTypeField;
  static constexpr const char* kTypes[] = {"application/vnd.wap.connectivity-wbxml",
                                           "application/x-wap-prov.browser-settings"};
  for (const char* t : kTypes) {
    const u32 n = static_cast<u32>(std::strlen(t)) + 1;  // with its NUL
    if (at + n <= wsp.size && std::memcmp(wsp.p + at, t, n) == 0) return true;
  }
  return false;
}

bool user_data_empty(const t_spm_DeliverMessageTPDU& d) { return d.a_UserData[0] == 0 || d.a_UserData[0] == 0xFF; }

// APPI_SMS_RECEIVE_MSG_WAP_IND to the browser's network process: 8-bit data as received
// (header included), 7-bit data unpacked to one GSM character a byte.
void wap_ind(const t_spm_DeliverMessageTPDU& d, const t_SmsUdhDecode& udh) {
  const t_spm_RawUserData ud = raw_of(d);
  if (d.s_DCS.v_Alphabet == SPM_ALPHABET_GSM) {
    u8 text[SPM_USER_DATA_SIZE * 2];
    const u16 n = upv0_16Coding7BitsToAscii(ud.p + 1, d.a_UserData[0], text, sizeof text - 1);
    text[n] = 0;
    u8 gsm[SPM_USER_DATA_SIZE];
    const u16 l = upv0_15AsciiToGsmFormat(text, gsm, sizeof gsm);
    spm3_36SendAppiSmsReceiveMsgWapInd(gsm, l, udh.ref_num, udh.max_num, udh.seq_num);
  } else {
    spm3_36SendAppiSmsReceiveMsgWapInd(ud.p + 1, ud.size - 1, udh.ref_num, udh.max_num, udh.seq_num);
  }
}

// The provisioning push's segments, in order, to the SMS application's inbox while its phone
// memory has room.
void ota_to_inbox(const t_spm_Segments& slot, const t_spm_ClassifyInput& in, const t_SmsUdhDecode& udh) {
  u16 room = sms2_6GetNumOfMeFreeSlot();
  for (u8 i = 0; i < slot.v_MaxFragments && room != 0; ++i, --room) {
    auto* m = upv0_3NewMessage<t_spm_AppiReceiveMsgInd>();
    m->v_BearerType = in.v_Bearer;
    m->v_ExtendedMsg = 1;
    m->v_PosInSim = 0;
    m->v_MessageStatus = SPM_STATUS_TO_BE_READ;
    m->v_PortAddressSource = udh.source_port;
    m->v_PortAddressDestination = udh.dest_port;
    m->v_PortAddressPresent = 1;
    m->s_ServCentAdd = slot.a_ServCentAdd;
    m->u_MsgTPDU.s_Deliver = slot.a_SegmentTpud[i];
    m->u_MsgTPDU.s_Deliver.s_ConcatInfo = {1, slot.v_RefNumber, slot.v_MaxFragments, static_cast<u8>(i + 1)};
    spm_ToMmi(APPI_SMS_RECEIVE_MSG_IND, m);
  }
}

void time_stamp_text(const t_spm_AsoluteTime& t, char* out, u32 size) {
  std::snprintf(out, size, "%.2s/%.2s/%.2s/%.2s/%.2s/%.2s", t.a_Year, t.a_Month, t.a_Day, t.a_Hour, t.a_Minute,
                t.a_Second);
}

// A segment of a push to port 2948.
void assemble(const t_spm_ClassifyInput& in, const t_SmsUdhDecode& udh) {
  const t_spm_DeliverMessageTPDU& d = in.p_Sms->u_SmsTPDU.s_Deliver;
  const u8 total = udh.max_num;
  const u8 seq = udh.seq_num;
  const u8 ref = static_cast<u8>(udh.ref_num);
  // A sequence number of 0 or beyond the total cannot belong to the assembly: dropped
  // before any slot is touched.
  if (seq == 0 || seq > total) {
    tra1_3trace(SPM_PROCESS, "push segment %u of %u dropped", unsigned(seq), unsigned(total));
    return;
  }
  if (total > kMaxSegments) {  // too many parts to keep: the browser alone hears of it
    wap_ind(d, udh);
    return;
  }
  u32 at = kSlots;
  for (u32 i = 0; i < kSlots && at == kSlots; ++i) {
    const t_spm_Segments& s = gs_spm_SegmentsInfo[i];
    if (s.v_Used != 0 && s.v_MaxFragments == total && s.v_RefNumber == ref) at = i;
  }
  for (u32 i = 0; i < kSlots && at == kSlots; ++i) {
    if (gs_spm_SegmentsInfo[i].v_Used == 0) at = i;
  }
  if (at == kSlots) {  // every slot busy: the oldest assembly goes
    tra1_3trace(SPM_PROCESS, "push assembly of reference %u dropped", unsigned(gs_spm_SegmentsInfo[0].v_RefNumber));
    std::memmove(&gs_spm_SegmentsInfo[0], &gs_spm_SegmentsInfo[1], sizeof gs_spm_SegmentsInfo[0] * (kSlots - 1));
    at = kSlots - 1;
    gs_spm_SegmentsInfo[at] = t_spm_Segments{};
  }
  t_spm_Segments& slot = gs_spm_SegmentsInfo[at];
  t_spm_DeliverMessageTPDU& kept = slot.a_SegmentTpud[seq - 1];
  if (kept.a_UserData[0] != 0) {
    tra1_3trace(SPM_PROCESS, "push segment %u of reference %u repeated: dropped", unsigned(seq), unsigned(ref));
    return;
  }
  slot.v_Used = 1;
  slot.v_MaxFragments = total;
  slot.v_RefNumber = ref;
  ++slot.v_ReceivedFragements;
  slot.a_ServCentAdd = in.p_Sms->s_ServCentAdd;
  kept = d;
  if (seq == 1 || slot.a_TimeStamp[0] == 0) time_stamp_text(d.u_SCTS.s_Absolute, slot.a_TimeStamp, sizeof slot.a_TimeStamp);
  wap_ind(d, udh);
  if (slot.v_ReceivedFragements != total) return;
  const t_spm_DeliverMessageTPDU& first = slot.a_SegmentTpud[0];
  if (!user_data_empty(first) && provisioning(wsp_of(raw_of(first)))) ota_to_inbox(slot, in, udh);
  slot = t_spm_Segments{};
}

}  // namespace

void spm_ClassifierInit() {
  for (t_spm_Segments& s : gs_spm_SegmentsInfo) s = t_spm_Segments{};
}

u8 spm1_90ParsingOtherMessages(const t_spm_ClassifyInput& in) {
  const t_spm_DeliverMessageTPDU& d = in.p_Sms->u_SmsTPDU.s_Deliver;
  const t_spm_RawUserData ud = raw_of(d);
  // A push marked in its text.
  if (ud.size >= 6 && (std::memcmp(ud.p + 1, "//WD", 4) == 0 || std::memcmp(ud.p + 1, "//PP ", 5) == 0)) {
    wap_ind(d, t_SmsUdhDecode{});
    return 1;
  }
  if (d.v_BitFieldByte1.v_UDHI == 0) return 0;
  t_SmsUdhDecode udh;
  sms2_34DecodeSmsUdh(&udh, ud.p, ud.size);
  if ((udh.flags & (SMS_UDH_PORT8 | SMS_UDH_PORT16 | SMS_UDH_WCMP)) == 0) return 0;
  const u16 port = udh.dest_port;
  if (port == kWapPushPort) {
    if (udh.max_num < 2) {
      wap_ind(d, udh);
      // A provisioning message goes on to the inbox as well.
      return provisioning(wsp_of(ud)) ? 0 : 1;
    }
    assemble(in, udh);
    return 1;
  }
  if (port == kSettingsPushPort) {
    tra1_3trace(SPM_PROCESS, "settings push acknowledged and dropped");
    return 1;
  }
  return 0;
}
