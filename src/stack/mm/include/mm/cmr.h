// The connection-management entities as the rest of the stack and the tests see them: the
// call-manager router CMR (process 25), call control CC (26, seven instances, one per
// call), supplementary services SS (27, instance 0 phone-started, 1 network-started) and
// SMS control and relay (28, instance 0 originating, 1 terminating), all in task 9.
//
// The router is their single entry: the supervisor's call, SS and SMS primitives and the
// MM connection primitives of circuit MM arrive at process 25, which picks the entity and
// instance and forwards them; the entities answer through the router's builders.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

// ---- MM connection primitives (circuit MM, process 14, through the router) --------------------
// After the kernel header: v_TiPd (the transaction identifier as the phone sees it, 0-6
// phone-started and 8-14 network-started, in the high half; the protocol discriminator in
// the low half). Data primitives carry the whole CM message instead, its first octet the
// TI/PD octet as on the air. MMCM_REL_IND carries its release cause in the third octet,
// MMCM_ERR_IND in the second; MMCM_SYNC_IND the synchronisation, channel type and mode.
enum : t_OperationType {
  MMCM_DATA_REQ = 0x0E00,
  MMCM_DATA_IND = 0x0E03,
  MMCM_EST_EM_REQ = 0x0E08,
  MMCM_EST_REQ = 0x0E10,
  MMCM_EST_CNF = 0x0E11,
  MMCM_EST_IND = 0x0E13,
  MMCM_REEST_REQ = 0x0E18,
  MMCM_REEST_CNF = 0x0E19,
  MMCM_REL_REQ = 0x0E20,
  MMCM_REL_IND = 0x0E23,
  MMCM_ERR_IND = 0x0E2B,
  MMCM_SYNC_IND = 0x0E33,
  MMCM_CS_CONNECTION_REL_IND = 0x0E3B,
  MMCM_RADIO_PRIORITY_IND = 0x0F03,
  MMCM_REG_STATE_REQ = 0x0F08,
  MMCM_REG_STATE_CNF = 0x0F09,
  MMCM_REG_STATE_IND = 0x0F0B,
};

// ---- the application interface of calls, SS and SMS (coded by mm/guf.h) -------------------------
enum : t_OperationType {
  CAPI_CALL_ALERT_REQ = 0x1A00,
  CAPI_CALL_SETUP_REQ = 0x1A10,
  CAPI_CALL_SETUP_CNF = 0x1A11,
  CAPI_CALL_SETUP_IND = 0x1A13,
  CAPI_CALL_SETUP_RSP = 0x1A14,
  CAPI_CALL_SETUP_EMERGENCY_REQ = 0x1A18,
  CAPI_CALL_CONNECT_RSP = 0x1A34,
  CAPI_CALL_CONNECT_ACTIVE_IND = 0x1A3B,
  CAPI_CALL_DISCONNECT_REQ = 0x1A40,
  CAPI_CALL_DISCONNECT_CNF = 0x1A41,
  CAPI_CALL_DISCONNECT_IND = 0x1A43,
  CAPI_CALL_DTMF_START_REQ = 0x1A48,
  CAPI_CALL_DTMF_STOP_REQ = 0x1A50,
  CAPI_CALL_DTMF_SEND_REQ = 0x1A58,
  CAPI_CALL_DTMF_SEND_FINISH_IND = 0x1A63,
  CAPI_CALL_HOLD_REQ = 0x1A68,
  CAPI_CALL_HOLD_CNF = 0x1A69,
  CAPI_CALL_INFO_REQ = 0x1A70,
  CAPI_CALL_INFO_IND = 0x1A73,
  CAPI_CALL_LISTEN_REQ = 0x1A78,
  CAPI_CALL_RETRIEVE_REQ = 0x1A80,
  CAPI_CALL_RETRIEVE_CNF = 0x1A81,
  CAPI_CALL_CDUR_SUSPEND_IND = 0x1A8B,
  CAPI_CALL_CDUR_RESUME_IND = 0x1A93,
  CAPI_SS_FACILITY_REQ = 0x1B00,
  CAPI_SS_FACILITY_CNF = 0x1B01,  // the outcome of the phone's operation
  CAPI_SS_FACILITY_IND = 0x1B03,  // an invoke of the network
  CAPI_SS_FACILITY_RSP = 0x1B04,
  CAPI_SS_CLEAR_REQ = 0x1B08,
  CAPI_SS_END_IND = 0x1B13,
  CAPI_SMS_TRANSMIT_REQ = 0x1C00,
  CAPI_SMS_TRANSMIT_CNF = 0x1C01,
  CAPI_SMS_RECEIVE_IND = 0x1C0B,
  CAPI_SMS_RECEIVE_RSP = 0x1C0C,
  CAPI_SMS_MEMORY_AVAIL_REQ = 0x1C10,
  CAPI_SMS_MEMORY_AVAIL_CNF = 0x1C11,
};

// The supervisor's services the router answers: calls (SPC), SS (SPS) and SMS (SPM).
constexpr t_ProcessName CMR_SPC_PROCESS = 49;
constexpr t_ProcessName CMR_SPS_PROCESS = 47;
constexpr t_ProcessName CMR_SPM_PROCESS = 43;
constexpr u8 CC_NB_INSTANCES = 7;

// ---- the facility coder (components of SS operations in Facility elements) -------------------
// The outcome of a scanned component, and the parameters of the SS primitive it becomes.
struct t_cmr_Component {
  u8 v_Classification;   // 152 good result, 158 good error or reject, 162 good invoke, 16 USSD invoke, 159 ...
  u8 v_Type;             // 0xA1 Invoke, 0xA2 Return Result, 0xA3 Return Error, 0xA4 Reject (0 none)
  u8 v_InvokeId;         // 255 none
  u8 v_Code;             // operation, error or problem code
  u8 v_ProblemTag;       // of a Reject: 0x80 general, 0x81 invoke, 0x82 result, 0x83 error
  u8 v_Dcs;              // USSD data coding scheme (present when v_HasUssd)
  u8 v_HasUssd;
  u8 v_UssdLength;
  u8 a_Ussd[200];
};
// Scans one component (its tag first) of `length` octets; the classification (also in out).
// carrier: 2 a CC message, 1 a REGISTER, 0 another SS message.
u8 guf1_6Asn1ScanFacilityComponent(const u8* component, u16 length, u8 carrier, t_cmr_Component* out);
// Builders: each writes a whole component into out (room octets) and returns its length (0
// when it does not fit or cannot be built).
// An Invoke (invoke identity 1) of `operation`; for the unstructured operations (59 and 60)
// the argument sequence of the data coding scheme and string, for 19 the string alone.
u16 cmr08_17FillFacGsm(u8 operation, u8 dcs, const u8* string, u8 string_length, u8* out, u16 room);
// A Return Result for the network's invoke: for 60 and 61 the sequence of the data coding
// scheme and string; for other operations the sequence of the code alone.
u16 cmr08_18FillFacRsp(u8 invoke_id, u8 operation, u8 dcs, const u8* string, u8 string_length, u8* out, u16 room);
// The Return Error or Reject that answers a classification (153 ... 184, see the coder);
// invoke_id 255 codes a NULL identity.
u16 cmr08_19FillFacEnd(u8 classification, u8 invoke_id, u8 error_code, u8* out, u16 room);

// ---- the call messages' builders (also fed to tshark by the tests) ------------------------------
// The speech bearer capability element contents (without identifier and length) from the
// configured codec list; its length.
u8 cmr09_FillBearerIE(u8* out, bool mobile_originated, bool line2, bool ctm);
