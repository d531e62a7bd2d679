// Fuzz entry of the TPDU decoder and the header walkers: any bytes, as a received message,
// a SIM record, raw user data and a length-prefixed PDU for the in-place functions. A read
// past the bytes given is caught by AddressSanitizer (the bytes are copied into an
// allocation of exactly their size); the decoded records must stay terminated and inside
// their own sizes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sms/sms_udh.h"
#include "supervisor/spm_tpdu.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void terminated(const t_upv_ShortPhoneNumber& n) { check(strnlen(n.a_PhoneNumber, sizeof n.a_PhoneNumber) < sizeof n.a_PhoneNumber); }

void decode_as(const u8* data, u32 size, u8 status) {
  t_spm_Sms sms;
  const u8 got = spm2_5DecodeSms(data, size, &sms, status);
  check(got == sms.v_Status);
  if (got == SPM_STATUS_FREE) return;
  terminated(sms.s_ServCentAdd);
  const u8 mti = data[1u + data[0]] & 3;
  if (mti == 0) {
    terminated(sms.u_SmsTPDU.s_Deliver.s_OriAdd);
    // The raw user data kept must decode in every mode without reading past it.
    u8 text[SPM_USER_DATA_SIZE];
    const t_spm_DeliverMessageTPDU& d = sms.u_SmsTPDU.s_Deliver;
    check(spm4_100DecodeUDHAndUDInBasicFormat(d.a_UserData, SPM_USER_DATA_SIZE, d.s_DCS.v_Alphabet, 1,
                                              d.v_BitFieldByte1.v_UDHI, nullptr, text, 1) == 1);
  } else if (mti == 1) {
    terminated(sms.u_SmsTPDU.s_Submit.s_DestAdd);
  } else {
    terminated(sms.u_SmsTPDU.s_StatusReport.s_RecipAdd);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
  static bool ready = false;
  if (!ready) {
    spm2_0InitCodec();
    ready = true;
  }
  const u32 size = length > 400 ? 400 : static_cast<u32>(length);
  std::vector<u8> exact(bytes, bytes + size);  // exactly `size` bytes: ASan sees any overread
  const u8* data = exact.data();

  decode_as(data, size, SPM_STATUS_RECEIVED);
  decode_as(data, size, SPM_STATUS_TO_BE_SENT);
  decode_as(data, size, SPM_STATUS_READ);

  t_SmsUdhDecode udh;
  sms2_34DecodeSmsUdh(&udh, data, size);
  spm4_152CheckUDHLValidity(data, size);
  spm2_153CheckForPortAddressInUDH(data, size);
  spm2_154CheckForWCMPInUDH(data, size);
  u8 text[SPM_USER_DATA_SIZE];
  for (u8 alphabet = 0; alphabet < 3; ++alphabet) {
    for (u8 mode = 0; mode < 2; ++mode) {
      t_spm_ConcatInfo ci{};
      spm4_100DecodeUDHAndUDInBasicFormat(data, size, alphabet, mode, 1, &ci, text, 1);
      spm4_100DecodeUDHAndUDInBasicFormat(data, size, alphabet, mode, 0, &ci, text, 1);
    }
  }
  t_upv_ShortPhoneNumber address;
  if (spm2_10DecodeTPDUAddress(data, size, &address) != 0) terminated(address);
  spm2_108GetLengthOfTpduSms(data, size);
  spm2_157GetPosVPInSmsSubmitPDU(data, size);
  spm2_158GetPosUDLInSmsSubmitPDU(data, size);

  // The in-place functions work on the whole 177-byte buffer of a length-prefixed PDU.
  u8 pdu[SPM_LENGTH_AND_PDU];
  std::memset(pdu, 0xFF, sizeof pdu);
  std::memcpy(pdu, data, size < sizeof pdu ? size : sizeof pdu);
  u8 work[SPM_LENGTH_AND_PDU];
  t_upv_ShortPhoneNumber number{};
  std::strcpy(number.a_PhoneNumber, "+491710760000");
  number.v_TonNpi = UPV_TON_NPI_NONE;
  std::memcpy(work, pdu, sizeof work);
  if (spm2_101EncodeNewScaInLengthAndMsgPdu(work, &number) != 0) check(work[0] <= SPM_PDU_MAX);
  std::memcpy(work, pdu, sizeof work);
  if (spm2_112EncodeNewDaInLengthAndMsgPdu(work, &number) != 0) check(work[0] <= SPM_PDU_MAX);
  std::memcpy(work, pdu, SPM_PDU_MAX);
  spm2_110EncodeNewScaInStatusAndMsgPdu(work, &number);
  // Only the elements of the message's own type (another is our caller's fault).
  if (pdu[0] >= 1 && pdu[1] <= SPM_SCA_MAX && 2u + pdu[1] <= pdu[0] && pdu[0] <= SPM_PDU_MAX) {
    const u8 mti = pdu[2u + pdu[1]] & 3;
    static const u8 submit[] = {SPM_ELEMENT_FIRST_OCTET, SPM_ELEMENT_DCS, SPM_ELEMENT_MSG_REF,
                                SPM_ELEMENT_DESTINATION, SPM_ELEMENT_SCA};
    static const u8 deliver[] = {SPM_ELEMENT_FIRST_OCTET, SPM_ELEMENT_ORIGINATOR, SPM_ELEMENT_DCS,
                                 SPM_ELEMENT_SCA, SPM_ELEMENT_TIME_STAMP, SPM_ELEMENT_USER_DATA};
    union {
      u8 byte;
      t_upv_ShortPhoneNumber number;
      t_spm_TimeInfo time;
      u8 text[SPM_USER_DATA_SIZE];
    } out;
    if (mti == 1) {
      for (u8 e : submit) spm2_100ExtractElementInEncodedSms(pdu, &out, e);
    } else if (mti == 0) {
      for (u8 e : deliver) spm2_100ExtractElementInEncodedSms(pdu, &out, e);
    }
  }
  return 0;
}
