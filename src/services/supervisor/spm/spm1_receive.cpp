// The SMS supervisor's receive path: a mobile-terminated message is decoded, handed to the
// SIM toolkit when it is a data download, stored on the SIM or left to the phone memory,
// refused for lack of memory, or only acknowledged; the network is answered exactly once
// (RP-ACK, RP-ERROR 22 or RP-ERROR 111), the applications hear of the message and the
// message-waiting indications keep EF-VMWI.
#include <cstring>

#include "at/stk.h"
#include "mm/guf.h"
#include "mmi_core/lk.h"
#include "sim/sap.h"
#include "sms/sms_store.h"
#include "sms/sms_udh.h"
#include "spm_codec_internal.h"
#include "spm_process_internal.h"
#include "supervisor/acc.h"
#include "supervisor/rap.h"
#include "supervisor/upv.h"
#include "supervisor/upv_files.h"
#include "trace/trace.h"

namespace {

constexpr u8 kSmsPpDownloadService = 72;  // the SIM service "data download via SMS-PP"
constexpr u16 kWapPushPort = 2948;
constexpr u8 kLastValidSegment = 12;

// One message-waiting slot per indication type: 0 voice mail, 1 fax, 2 e-mail, 3 other.
struct t_spm_SpecialMsg {
  u8 v_WaitingIndication;  // 0 none, 1 set, 2 clear
  u8 v_MsgToBeStored;      // 1 store, 2 discard, 3 discard (a CPHS indication of one space)
  u8 v_Line;
  u8 v_NbMsgWaiting;
};

t_spm_SpecialMsg a_spm_SpecialMsg[4];
// The message being served: the network's indication (one more reference) and its decoding.
T_capi_sms_ReceiveInd* p_spm_CapiSmsReceiveInd;
t_spm_Sms* p_spm_SmsReceived;
const u8* v_spm_RpUserData;  // the service-centre address and TPDU, inside the indication
u8 v_spm_RpUserDataLength;
u8 v_spm_BearerReceived;
u8 v_spm_EncodedPID;
u8 v_spm_EncodedDCS;
u8 v_spm_ExtendedMsg;
u8 v_spm_PosInSim;
u8 v_spm_NbConcatenatedSms;
u8 v_spm_ConcatenatedSmsRef;
u8 v_spm_ConcatenatedSmsSeq;
u8 v_spm_ConcatFlag;
u8 v_spm_MsgRejectedBeforeInitDone;
u8 v_spm_PortAddressPresent;
u16 v_spm_PortAddressSource;
u16 v_spm_PortAddressDestination;

const t_spm_DeliverMessageTPDU& deliver() { return p_spm_SmsReceived->u_SmsTPDU.s_Deliver; }

// ---- answers ------------------------------------------------------------------------------------------------------
void rp_answer(u8 select, u8 cause, const u8* report = nullptr, u8 report_length = 0) {
  auto* m = upv0_3NewMessage<T_capi_sms_ReceiveRsp>();
  m->v_CauseSelect = select;
  m->v_Cause = cause;
  m->a_CmMessage[0] = report_length;
  if (report_length != 0) std::memcpy(m->a_CmMessage + 1, report, report_length);
  Rtk05_2SendMsgToProcess(SPM_PROCESS, SPM_CMR_PROCESS, T_CAPI_SMS_RECEIVE_RSP, m);
}

void rp_ack() { rp_answer(0, 0); }
void rp_error(u8 cause) { rp_answer(SPM_RP_ERROR, cause); }

// APPI_SMS_RECEIVE_MSG_IND to the user interface, then the PDU to the AT server.
void indicate(u8 status) {
  auto* m = upv0_3NewMessage<t_spm_AppiReceiveMsgInd>();
  m->v_BearerType = v_spm_BearerReceived;
  m->v_ExtendedMsg = v_spm_ExtendedMsg;
  m->v_PosInSim = v_spm_PosInSim;
  m->v_MessageStatus = status;
  m->v_ReplacedATypeReplace = s_spm_Flags.v_ReplacedATypeReplace;
  m->v_PortAddressSource = v_spm_PortAddressSource;
  m->v_PortAddressDestination = v_spm_PortAddressDestination;
  m->v_PortAddressPresent = v_spm_PortAddressPresent;
  m->s_ServCentAdd = p_spm_SmsReceived->s_ServCentAdd;
  m->u_MsgTPDU = p_spm_SmsReceived->u_SmsTPDU;
  if (status != SPM_STATUS_REPORT_TO_BE_READ) {
    m->u_MsgTPDU.s_Deliver.s_ConcatInfo = {v_spm_ConcatFlag, v_spm_ConcatenatedSmsRef, v_spm_NbConcatenatedSms,
                                          v_spm_ConcatenatedSmsSeq};
  }
  spm_ToMmi(APPI_SMS_RECEIVE_MSG_IND, m);
  auto* p = upv0_3NewMessage<t_spm_AppiReceiveMsgPduInd>();
  p->v_BearerType = v_spm_BearerReceived;
  p->v_PosInSim = v_spm_PosInSim;
  p->v_MessageStatus = status;
  p->a_LengthAndMessagePdu[0] = v_spm_RpUserDataLength;
  std::memcpy(p->a_LengthAndMessagePdu + 1, v_spm_RpUserData, v_spm_RpUserDataLength);
  Rtk05_2SendMsgToProcess(SPM_PROCESS, SPM_AT_PROCESS, APPI_SMS_RECEIVE_MSG_PDU_IND, p);
}

// The SIM files a stored message may have changed, for the SIM-access supervisor.
void stored_ind() {
  auto* m = upv0_3NewMessage<t_acc_SpvSmsStoredInd>();
  m->v_NumFiles = 3;
  m->a_IndexId[0] = 137;
  m->a_IndexId[1] = 41;
  m->a_IndexId[2] = 40;
  Rtk05_2SendMsgToProcess(SPM_PROCESS, SPM_ACC_PROCESS, SPV_SMS_STORED_IND, m);
}

// ---- message waiting ----------------------------------------------------------------------------------------------
void clear_special() {
  for (t_spm_SpecialMsg& s : a_spm_SpecialMsg) {
    s.v_WaitingIndication = 0;
    s.v_MsgToBeStored = 0;
    s.v_NbMsgWaiting = 0;
  }
}

// The decoder's indications (coding scheme groups and the header's special-message
// element), then the CPHS voice-mail indication carried in an alphanumeric originator.
void collect_special(const u8* tpdu) {
  clear_special();
  for (u32 i = 0; i < 4; ++i) {
    const t_spm_SpecialInd& ind = s_spm_Codec.a_Indications[i];
    if (ind.v_Indication == SPM_IND_UNTOUCHED) continue;
    t_spm_SpecialMsg& slot = a_spm_SpecialMsg[i];
    slot.v_WaitingIndication = ind.v_Indication != 0 ? 1 : 2;
    slot.v_MsgToBeStored = ind.v_Store;
    slot.v_NbMsgWaiting = ind.v_Count;
    if (slot.v_Line == 0) slot.v_Line = 1;
  }
  // tpdu[1] the originator's digits, [2] its type, [3..] its value (decoding checked them).
  if (tpdu[1] == 4 && tpdu[2] == 0xD0 && ((tpdu[3] >> 1) & 0x3F) == 8 && tpdu[4] == 0) {
    t_spm_SpecialMsg& slot = a_spm_SpecialMsg[0];
    slot.v_WaitingIndication = (tpdu[3] & 0x01) != 0 ? 1 : 2;
    slot.v_Line = (tpdu[3] & 0x80) != 0 ? 2 : 1;
    // The TP-UDL follows the originator (2 + 2 octets), PID, DCS and the time stamp.
    const u8 udl = tpdu[1 + 4 + 2 + 7];
    const u8* text = deliver().a_UserData;
    const bool one_space = text[0] == ' ' && text[1] == 0;
    slot.v_MsgToBeStored = one_space ? 3 : udl >= 2 ? 1 : 2;
    t_upv_ShortPhoneNumber& from = p_spm_SmsReceived->u_SmsTPDU.s_Deliver.s_OriAdd;
    from = t_upv_ShortPhoneNumber{};
    from.v_TonNpi = 0xD0;
  }
}

bool store_marked() {
  for (const t_spm_SpecialMsg& s : a_spm_SpecialMsg) {
    if (s.v_WaitingIndication != 0 && s.v_MsgToBeStored == 1) return true;
  }
  return false;
}

bool discard_marked() {
  for (const t_spm_SpecialMsg& s : a_spm_SpecialMsg) {
    if (s.v_WaitingIndication != 0 && s.v_MsgToBeStored == 2) return true;
  }
  return a_spm_SpecialMsg[0].v_WaitingIndication != 0 && a_spm_SpecialMsg[0].v_MsgToBeStored == 3;
}

u8 waiting_icon(u8 mode) {
  switch (v_spm_VoiceWaitingIndicator) {
    case 0x5A: return 0;  // line 1 selected: the handset has no line selection
    case 0xA5: return 255;
    case 0xAA: return 0;
    default: return mode == 1 ? 0 : 255;
  }
}

// Changes the file's nibble of slot `i`; true when it changed.
bool set_nibble(u32 i) {
  const t_spm_SpecialMsg& slot = a_spm_SpecialMsg[i];
  const u8 value = slot.v_WaitingIndication == 1 ? 0x0A : 0x05;
  u8* byte = nullptr;
  bool high = false;
  if (i == 0) {
    byte = &v_spm_VoiceWaitingIndicator;
    high = slot.v_Line == 2;
  } else if (v_spm_VmwiFileLength >= 2) {
    byte = &v_spm_DataFaxWaitingIndicator;
    high = i == 2;
  } else {
    return false;
  }
  const u8 old = *byte;
  *byte = high ? static_cast<u8>((old & 0x0F) | value << 4) : static_cast<u8>((old & 0xF0) | value);
  return *byte != old;
}

// The waiting indications of the message just handled; true when EF-VMWI is being written.
bool send_waiting_indications() {
  bool changed = false;
  const bool file = s_spm_InitStatus.v_InitVmwi == SPM_INIT_DONE && v_spm_VmwiFileLength != 0 &&
                    upv_AccessMayBeMade(spm_Access(SPM_IDX_VMWI)) &&
                    upv_AccessMayBeMade(spm_Access(SPM_IDX_VMWI | UPV_UPDATE_ACCESS));
  for (u32 i = 0; i < 3; ++i) {
    const t_spm_SpecialMsg& slot = a_spm_SpecialMsg[i];
    if (slot.v_WaitingIndication == 0) continue;
    if (file && set_nibble(i)) changed = true;
    auto* m = upv0_3NewMessage<t_spm_AppiWaitingInd>();
    m->v_PosInSim = v_spm_PosInSim;
    m->v_TypeMsgWaiting = static_cast<u8>(i);
    m->v_NbMsgWaiting = slot.v_NbMsgWaiting;
    m->v_Line = slot.v_Line;
    m->v_IconStatus = waiting_icon(slot.v_WaitingIndication);
    m->v_MsgSendStep = 1;
    m->v_ModeWaitingInd = slot.v_WaitingIndication;
    spm_ToMmi(APPI_SMS_WAITING_IND, m);
  }
  clear_special();
  if (!changed) return false;
  if ((v_spm_VoiceWaitingIndicator & 0xF0) == 0) v_spm_VoiceWaitingIndicator |= 0x50;
  u8 data[256];
  const u16 length = v_spm_VmwiFileLength < sizeof data ? v_spm_VmwiFileLength : sizeof data;
  std::memset(data, 0xFF, length);
  data[0] = v_spm_VoiceWaitingIndicator;
  if (length > 1) data[1] = v_spm_DataFaxWaitingIndicator;
  return upv1_16SimAllowedBinaryUpdReq(SPM_PROCESS, SPM_IDX_VMWI, length, data, length, 0) != 0;
}

// ---- ending ---------------------------------------------------------------------------------------------------------
void release() {
  upv0_22FreeBuffer(&p_spm_SmsReceived);
  upv0_22FreeBuffer(&p_spm_CapiSmsReceiveInd);
  v_spm_RpUserData = nullptr;
  v_spm_RpUserDataLength = 0;
}

// Ends the handling without a SIM write of the message: the waiting indications, then the
// saved state (or the wait for EF-VMWI's write).
const t_OperationDescriptor* finish() {
  release();
  s_spm_Flags.v_ReplacedATypeReplace = 0;
  spm_EndAction();
  if (send_waiting_indications()) return a_spm_WaitUnusedSapCnfOnVmwi;
  return spm2_52GetBackRecepContext();
}

// ---- the decision ---------------------------------------------------------------------------------------------------
void decode_concat() {
  v_spm_ExtendedMsg = v_spm_NbConcatenatedSms = v_spm_ConcatenatedSmsRef = v_spm_ConcatenatedSmsSeq = 0;
  v_spm_ConcatFlag = 0;
  if (deliver().v_BitFieldByte1.v_UDHI == 0) return;
  // The raw user data: after the first octet, originator, PID, DCS and time stamp.
  const u8* tpdu = v_spm_RpUserData + 1 + v_spm_RpUserData[0];
  const u32 tpdu_length = v_spm_RpUserDataLength - 1u - v_spm_RpUserData[0];
  const u32 at = 1u + 2u + (tpdu[1] + 1u) / 2u + 2u + 7u;
  if (at >= tpdu_length) return;
  t_SmsUdhDecode udh;
  sms2_34DecodeSmsUdh(&udh, tpdu + at, tpdu_length - at);
  if ((udh.flags & (SMS_UDH_CONCAT8 | SMS_UDH_CONCAT16)) != 0) {
    v_spm_NbConcatenatedSms = udh.max_num;
    v_spm_ConcatenatedSmsRef = static_cast<u8>(udh.ref_num);
    v_spm_ConcatenatedSmsSeq = udh.seq_num;
    v_spm_ConcatFlag = udh.max_num >= 2 ? 1 : 0;
  }
  if ((udh.flags & (SMS_UDH_PORT8 | SMS_UDH_PORT16)) != 0) {
    v_spm_PortAddressPresent = 1;
    v_spm_PortAddressDestination = udh.dest_port;
    v_spm_PortAddressSource = udh.source_port;
  }
}

// A segment that cannot belong to an assembly: numbered 0, beyond its total or beyond 12.
bool invalid_segment() {
  return v_spm_ConcatFlag != 0 && (v_spm_ConcatenatedSmsSeq == 0 || v_spm_ConcatenatedSmsSeq > v_spm_NbConcatenatedSms ||
                                   v_spm_ConcatenatedSmsSeq > kLastValidSegment);
}

bool spm2_26StoreReceivedMsg() {
  const u8 cls = deliver().s_DCS.v_Class;
  const u8 type = deliver().s_PID.v_MsgType;
  if (cls == 1) return (type != 0 && a_spm_SpecialMsg[0].v_MsgToBeStored != 3) || (type == 0 && store_marked());
  return (cls != 0 && type != 0 && !discard_marked()) || ((cls == 0 || type == 0) && store_marked());
}

// The record a received message goes to: the message it replaces, else the first free one
// (0 when none).
u8 choose_record() {
  const t_spm_DeliverMessageTPDU& d = deliver();
  const u8 type = d.s_PID.v_MsgType;
  if (type >= 1 && type <= 7) {
    for (u8 r = 1; r <= v_spm_NbSmsRecords; ++r) {
      const t_spm_RecordImage& img = a_spm_RecordImage[r - 1];
      if ((img.v_WhichInfo & 0x01) == 0) continue;
      const t_spm_DeliverMessageTPDU& old = img.u_SmsTPDU.s_Deliver;
      if (old.s_PID.v_MsgType == type &&
          std::memcmp(&img.s_ServCentAdd, &p_spm_SmsReceived->s_ServCentAdd, sizeof img.s_ServCentAdd) == 0 &&
          std::memcmp(&old.s_OriAdd, &d.s_OriAdd, sizeof d.s_OriAdd) == 0) {
        s_spm_Flags.v_ReplacedATypeReplace = 1;
        return r;
      }
    }
  }
  for (u8 r = 1; r <= v_spm_NbSmsRecords; ++r) {
    if (a_spm_RecordImage[r - 1].v_Status == SPM_STATUS_FREE) return r;
  }
  return 0;
}

// Writes the received RP user data to record `record` with status 3.
void write_record(u8 record) {
  u8 data[SPM_SMS_RECORD_LENGTH];
  std::memset(data, 0xFF, sizeof data);
  data[0] = SPM_STATUS_TO_BE_READ;
  std::memcpy(data + 1, v_spm_RpUserData, v_spm_RpUserDataLength);
  v_spm_PosInSim = record;
  upv1_18SimAllowedRecordUpdReq(SPM_PROCESS, SPM_IDX_SMS, record, sizeof data, data, sizeof data, 0);
  stored_ind();
}

// Not kept on the SIM: the phone memory takes it (1) or there is no room (3).
const t_OperationDescriptor* for_the_phone(u8 extended) {
  v_spm_ExtendedMsg = extended;
  if (extended == 1) {
    rp_ack();
    if (!invalid_segment()) indicate(SPM_STATUS_TO_BE_READ);
  } else {
    rp_error(SPM_RP_MEMORY_EXCEEDED);
    spm2_85UpdateSmssFileExt(1);
    indicate(SPM_STATUS_TO_BE_READ);
  }
  return finish();
}

const t_OperationDescriptor* spm2_30StoreOrAckTheReceivedMsg() {
  s_spm_Flags.v_SmsReadRequired = 0;
  const u8 cls = deliver().s_DCS.v_Class;
  const u8 type = deliver().s_PID.v_MsgType;
  v_spm_PosInSim = 0;
  decode_concat();
  if (!spm2_26StoreReceivedMsg()) {
    rp_ack();
    bool discarded = type == 0;
    for (const t_spm_SpecialMsg& s : a_spm_SpecialMsg) {
      if (s.v_WaitingIndication != 0 && s.v_MsgToBeStored == 2) discarded = true;
    }
    if (discarded) {
      tra1_3trace(SPM_PROCESS, "received message discarded");
    } else {
      v_spm_ExtendedMsg = 1;
      indicate(SPM_STATUS_TO_BE_READ);
    }
    return finish();
  }
  const bool phone_full = sms2_5IsMeMemoryFull() != 0;
  if (!upv_AccessMayBeMade(spm2_4GetServiceStatus(1))) {
    if (cls == 2) {
      rp_error(SPM_RP_PROTOCOL_ERROR);
      return finish();
    }
    return for_the_phone(phone_full ? 3 : 1);
  }
  if (sms3_72InitDone() == 0) {
    v_spm_MsgRejectedBeforeInitDone = 1;
    rp_error(SPM_RP_PROTOCOL_ERROR);
    return finish();
  }
  const u8 record = choose_record();
  u8 extended = 0;
  if (record != 0) {
    const bool callback = std::memcmp(deliver().a_UserData, "//CBURL ", 8) == 0;
    if (cls == 1 || cls == 3 || callback) {
      extended = phone_full ? 0 : 1;
    } else {
      extended = v_spm_PortAddressDestination == kWapPushPort ? 1 : 0;
    }
  } else {
    extended = cls == 2 ? 2 : phone_full ? 3 : 1;
  }
  v_spm_ExtendedMsg = extended;
  switch (extended) {
    case 0:
      if (invalid_segment()) {
        rp_ack();
        return finish();
      }
      write_record(record);
      if (cls == 2) s_spm_Flags.v_SmsReadRequired = 1;
      return a_spm_WaitSapCnfForSms;
    case 2:
      if (phone_full) {
        rp_error(SPM_RP_MEMORY_EXCEEDED);
        spm2_85UpdateSmssFileExt(1);
      } else {
        rp_error(SPM_RP_PROTOCOL_ERROR);
      }
      indicate(SPM_STATUS_TO_BE_READ);
      return finish();
    default: return for_the_phone(extended);
  }
}

// A status report: stored in a free record when EF-SMS may be written, else left to the
// phone memory.
const t_OperationDescriptor* spm2_74StoreAndAckTheReceivedSR() {
  v_spm_PosInSim = 0;
  u8 record = 0;
  if (upv_AccessMayBeMade(spm2_4GetServiceStatus(1))) {
    for (u8 r = 1; r <= v_spm_NbSmsRecords && record == 0; ++r) {
      if (a_spm_RecordImage[r - 1].v_Status == SPM_STATUS_FREE) record = r;
    }
  }
  if (record == 0) {
    v_spm_ExtendedMsg = sms2_5IsMeMemoryFull() != 0 ? 3 : 1;
    if (v_spm_ExtendedMsg == 1) {
      rp_ack();
    } else {
      rp_error(SPM_RP_MEMORY_EXCEEDED);
      spm2_85UpdateSmssFileExt(1);
    }
    indicate(SPM_STATUS_REPORT_TO_BE_READ);
    return finish();
  }
  v_spm_ExtendedMsg = 0;
  write_record(record);
  return a_spm_WaitSapCnfForSms;
}

bool sms_pp_download() {
  if ((upv1_8ActivationStatus(kSmsPpDownloadService) & 0x7FFF) != UPV_AVAILABLE) return false;
  if (stk5_23ReadPPDownload() == 0) return false;
  const u8 type = deliver().s_PID.v_MsgType;
  if (type != 63 && type != 60) return false;
  const u8 dcs = v_spm_EncodedDCS;
  return (dcs < 0x40 && (dcs & 0xD3) == 0x12) || (dcs >= 0xF0 && (dcs & 0xFB) == 0xF2);
}

void download_ind() {
  auto* m = upv0_3NewMessage<t_spm_AppiSmsPpDownloadInd>();
  m->v_LengthPdu = v_spm_RpUserDataLength;
  const u32 sca = 1u + v_spm_RpUserData[0];
  std::memcpy(m->a_EncodedSca, v_spm_RpUserData, sca < sizeof m->a_EncodedSca ? sca : sizeof m->a_EncodedSca);
  const u32 tpdu = v_spm_RpUserDataLength - sca;
  std::memcpy(m->a_EncodedTpdu, v_spm_RpUserData + sca, tpdu < sizeof m->a_EncodedTpdu ? tpdu : sizeof m->a_EncodedTpdu);
  rap1_01SendAppiMessage(SPM_PROCESS, 0, SPM_STK_PROCESS, 0, APPI_SMS_PP_DATA_DOWNLOAD_IND, m);
}

}  // namespace

// ---- handlers -----------------------------------------------------------------------------------------------------
const t_OperationDescriptor* spm1_04CapiSmsReceiveInd(t_FsmObject* obj) {
  v_spm_PortAddressPresent = 0;
  v_spm_PortAddressSource = v_spm_PortAddressDestination = 0;
  spm2_51InitializeRecepContext(obj);
  spm_StartAction(SPM_ACTION_RECEIVE);
  auto* ind = const_cast<T_capi_sms_ReceiveInd*>(spm_Received<T_capi_sms_ReceiveInd>(obj));
  RtkLinkMemory(ind);
  p_spm_CapiSmsReceiveInd = ind;
  t_guf_DecodeTable table;
  const u8* bearer = nullptr;
  const u8* rp = nullptr;
  if (guf3_1CapiDecodeMsg(T_CAPI_SMS_RECEIVE_IND, &ind->s_MsgHeader, &table)) {
    bearer = guf3_3CapiGetParameter(0, &table);
    rp = guf3_3CapiGetParameter(1, &table);
  }
  v_spm_BearerReceived = bearer != nullptr ? *bearer : 0;
  p_spm_SmsReceived = static_cast<t_spm_Sms*>(RtkGetMemory(sizeof(t_spm_Sms)));
  std::memset(p_spm_SmsReceived, 0, sizeof *p_spm_SmsReceived);
  u8 status = SPM_STATUS_FREE;
  spm2_2ClearIndications();
  if (rp != nullptr && rp[0] >= 2 && rp[0] <= SPM_PDU_MAX) {
    v_spm_RpUserData = rp + 1;
    v_spm_RpUserDataLength = rp[0];
    status = spm2_5DecodeSms(v_spm_RpUserData, v_spm_RpUserDataLength, p_spm_SmsReceived, SPM_STATUS_RECEIVED);
  }
  if (status == SPM_STATUS_REPORT_TO_BE_READ) {
    spm_EndAction();
    spm_StartAction(SPM_ACTION_RECEIVE_SR);
    return spm2_74StoreAndAckTheReceivedSR();
  }
  if (status != SPM_STATUS_TO_BE_READ) {
    // Not a message: refused and stored nowhere.
    tra1_3trace(SPM_PROCESS, "received PDU does not decode: refused");
    rp_error(SPM_RP_PROTOCOL_ERROR);
    clear_special();
    return finish();
  }
  const u8* tpdu = v_spm_RpUserData + 1 + v_spm_RpUserData[0];
  const u32 oa = 2u + (tpdu[1] + 1u) / 2u;
  v_spm_EncodedPID = tpdu[1 + oa];
  v_spm_EncodedDCS = tpdu[2 + oa];
  collect_special(tpdu);
  if (sms_pp_download()) {
    if (gv_SOSMessage_wait_call_status != 0) {  // an emergency call is awaited: the SIM is left alone
      tra1_3trace(SPM_PROCESS, "data download during the emergency-call wait: acknowledged and dropped");
      rp_ack();
      return finish();
    }
    download_ind();
    return a_spm_WaitRsp;
  }
  if (spm1_90ParsingOtherMessages({p_spm_SmsReceived, v_spm_BearerReceived}) != 0) {
    rp_ack();
    return finish();
  }
  return spm2_30StoreOrAckTheReceivedMsg();
}

namespace {
const t_OperationDescriptor* stored();
}  // namespace

const t_OperationDescriptor* spm_SmsRecordUpdateCnf(t_FsmObject* obj) {
  if (v_spm_CurrentAction != SPM_ACTION_RECEIVE && v_spm_CurrentAction != SPM_ACTION_RECEIVE_SR) {
    return spm_StoreRecordUpdateCnf(obj);
  }
  const u8 record = v_spm_PosInSim;
  if (record == 0 || record > SPM_MAX_SMS_RECORDS) {  // no write of ours was running
    rp_error(SPM_RP_PROTOCOL_ERROR);
    return finish();
  }
  // A class-2 message is read back: the image is what the SIM keeps.
  if (s_spm_Flags.v_SmsReadRequired != 0 && v_spm_CurrentAction == SPM_ACTION_RECEIVE) {
    s_spm_Flags.v_SmsReadRequired = 0;
    if (upv1_17SimAllowedRecordReadReq(SPM_PROCESS, SPM_IDX_SMS, record, 0) != 0) return a_spm_WaitSapCnfForSms;
  }
  return stored();
}

const t_OperationDescriptor* spm_ReceivedRecordReadBack(const u8* data, u32 length) {
  t_spm_Sms sms{};
  if (length >= 2 && length <= SPM_SMS_RECORD_LENGTH &&
      spm2_5DecodeSms(data + 1, length - 1, &sms, static_cast<u8>(data[0] & 0x07)) == SPM_STATUS_TO_BE_READ) {
    p_spm_SmsReceived->s_ServCentAdd = sms.s_ServCentAdd;
    p_spm_SmsReceived->u_SmsTPDU = sms.u_SmsTPDU;
  }
  return stored();
}

namespace {

// The received message or status report is on the SIM: its image, RP-ACK, the indication.
const t_OperationDescriptor* stored() {
  const u8 record = v_spm_PosInSim;
  const bool report = v_spm_CurrentAction == SPM_ACTION_RECEIVE_SR;
  p_spm_SmsReceived->v_Status = report ? SPM_STATUS_REPORT_TO_BE_READ : SPM_STATUS_TO_BE_READ;
  u8 special = 0;  // the waiting indications the stored message carries
  for (u32 i = 0; i < 3; ++i) {
    if (a_spm_SpecialMsg[i].v_WaitingIndication != 0) special = static_cast<u8>(special | 1u << i);
  }
  if (!report) {
    p_spm_SmsReceived->u_SmsTPDU.s_Deliver.s_ConcatInfo = {v_spm_ConcatFlag, v_spm_ConcatenatedSmsRef,
                                                           v_spm_NbConcatenatedSms, v_spm_ConcatenatedSmsSeq};
  }
  spm_FillRecordImage(record, p_spm_SmsReceived, report ? 0 : special);
  const t_spm_RecordImage& img = a_spm_RecordImage[record - 1];
  spm_RecountRecords();
  rp_ack();
  indicate(img.v_Status);
  return finish();
}

}  // namespace

const t_OperationDescriptor* spm_ReceiveSimError(t_FsmObject* obj) {
  // The message is refused whether it was a message or a status report: the network
  // is answered once.
  rp_error(SPM_RP_PROTOCOL_ERROR);
  acc2_101ForwSimError(SPM_PROCESS, obj->u_ReceivedObj.p_MessageAddress);
  v_spm_PosInSim = 0;
  return finish();
}

const t_OperationDescriptor* spm_VmwiUpdateDone(t_FsmObject* obj) {
  const auto* m = obj->u_ReceivedObj.p_MessageAddress;
  const u8 index = reinterpret_cast<const u8*>(m)[sizeof(t_MsgHeader)];
  if (index != SPM_IDX_VMWI) {  // EF-SMSS's write
    if (m->v_OperationType == MOBI_SAP_BINARY_UPDATE_ERR) acc2_101ForwSimError(SPM_PROCESS, m);
    return nullptr;
  }
  if (m->v_OperationType == MOBI_SAP_BINARY_UPDATE_ERR) acc2_101ForwSimError(SPM_PROCESS, m);
  return spm2_52GetBackRecepContext();
}

// The toolkit's answers to a data download: RP-ACK with the SIM's acknowledgement, or
// RP-ERROR 111 with a SMS-DELIVER-REPORT.
const t_OperationDescriptor* spm_PpDownloadRsp(t_FsmObject* obj) {
  const t_spm_SimAck& ack = spm_Received<t_spm_AppiSmsPpDownloadRsp>(obj)->s_SimAck;
  const u8 l = ack.v_LengthAck <= sizeof ack.a_DataAck ? ack.v_LengthAck : sizeof ack.a_DataAck;
  if (l == 0) {
    rp_ack();
  } else {
    u8 report[5 + sizeof ack.a_DataAck] = {0x00, 0x07, v_spm_EncodedPID, v_spm_EncodedDCS, l};
    std::memcpy(report + 5, ack.a_DataAck, l);
    rp_answer(0, 0, report, static_cast<u8>(l + 5));
  }
  clear_special();
  return finish();
}

const t_OperationDescriptor* spm_PpDownloadRjt(t_FsmObject* obj) {
  const auto* rjt = spm_Received<t_spm_AppiSmsPpDownloadRjt>(obj);
  const t_spm_SimAck& ack = rjt->s_SimAck;
  const u8 l = ack.v_LengthAck <= sizeof ack.a_DataAck ? ack.v_LengthAck : sizeof ack.a_DataAck;
  u8 report[6 + sizeof ack.a_DataAck] = {0x00, static_cast<u8>(rjt->v_Cause == 13 ? 0xD4 : 0xD5),
                                         static_cast<u8>(l != 0 ? 0x07 : 0x03), v_spm_EncodedPID, v_spm_EncodedDCS};
  u8 n = 5;
  if (l != 0) {
    report[n++] = l;
    std::memcpy(report + n, ack.a_DataAck, l);
    n = static_cast<u8>(n + l);
  }
  rp_answer(SPM_RP_ERROR, SPM_RP_PROTOCOL_ERROR, report, n);
  clear_special();
  return finish();
}

void spm_ReceiveInit() {
  for (t_spm_SpecialMsg& s : a_spm_SpecialMsg) s = t_spm_SpecialMsg{};
  p_spm_CapiSmsReceiveInd = nullptr;
  p_spm_SmsReceived = nullptr;
  v_spm_RpUserData = nullptr;
  v_spm_RpUserDataLength = 0;
  v_spm_BearerReceived = v_spm_EncodedPID = v_spm_EncodedDCS = 0;
  v_spm_ExtendedMsg = v_spm_PosInSim = 0;
  v_spm_NbConcatenatedSms = v_spm_ConcatenatedSmsRef = v_spm_ConcatenatedSmsSeq = v_spm_ConcatFlag = 0;
  v_spm_MsgRejectedBeforeInitDone = 0;
  v_spm_PortAddressPresent = 0;
  v_spm_PortAddressSource = v_spm_PortAddressDestination = 0;
}
