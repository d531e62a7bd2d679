// Shared data and routines of the connection-management entities in task 9: the router's
// tables and message builders, used by CC, SS and SMS on their own behalf.
#pragma once

#include "mm/cmr.h"
#include "mm/guf.h"
#include "mm/mm.h"

// ---- the router's tables ------------------------------------------------------------------------
constexpr u8 CM_FREE = 255;
extern u8 a_cm_process_trans_id[CC_NB_INSTANCES];  // per CC instance, the phone's view; 255 free
struct T_cm_inst_list {
  u8 v_NbCalls;
  u8 a_Data[CC_NB_INSTANCES];
  u8 a_Hold[CC_NB_INSTANCES];       // 0 idle, 1 hold requested, 2 held, 3 retrieve requested
  u8 a_Mpty[CC_NB_INSTANCES];       // 0 idle, 1 requested, 2 in multiparty, 3 split requested
  u8 a_CallState[CC_NB_INSTANCES];  // the 24.008 call state value
};
extern T_cm_inst_list s_cm_inst_list;
extern u8 v_cm_ss_send_ti, v_cm_ss_rec_ti;
extern u8 v_cm_sms_send_ti, v_cm_sms_send_old_ti, v_cm_sms_rec_ti, v_cm_sms_rec_ref_id;
extern u8 v_cm_info_mask_1_clr, v_cm_info_mask_2_clr, v_cm_cip_mask_1_clr;
extern u8 s_cmr_Sync_Ind_Param[3];
extern u8 v_cmr_CsConnectionEnded;

// ---- the message being handled (cmr07_08UpdateProcessInfo) ------------------------------------
struct T_cm_Current {
  const t_MsgHeader* p_Msg;   // null for a timer
  t_OperationType v_Op;
  u8 v_Instance;
  u8 v_Ti;                    // the transaction's identifier, the phone's view
  u8 v_Pd;
};
extern T_cm_Current s_cm_cur;
void cmr07_08UpdateProcessInfo(t_FsmObject* obj, u8 ti, u8 pd);
const u8* cm_Bytes();         // the current message's octets (header included)
u16 cm_Length();              // its length (0 for a timer)
// The CM message of a data or establishment indication and its length.
const u8* cm_L3(u16* length);

// ---- reports ---------------------------------------------------------------------------------------
void cmr_Report(u32 code);    // non-fatal

// ---- sending -----------------------------------------------------------------------------------------
u8* cm_New(u16 body);         // a kernel message of body octets after the header, zeroed
void cm_Send(t_ProcessName from, u8 from_instance, t_ProcessName to, u8 to_instance, t_OperationType op, u8* m);
// Forwards the current message to an entity's instance (an extra reference; the loop frees
// the original).
void cmr_Forward(t_ProcessName to, u8 instance);
// The MM primitives for transaction ti of protocol discriminator pd.
void cmr_MmEst(t_ProcessName from, u8 instance, u8 ti, u8 pd, u8 call_type, bool emergency);
void cmr_MmRel(t_ProcessName from, u8 instance, u8 ti, u8 pd);
void cmr_MmSimple(t_ProcessName from, u8 instance, t_OperationType op, u8 ti, u8 pd);
void cmr_MmData(t_ProcessName from, u8 instance, const u8* l3, u16 length);
// A CAPI primitive of params to the supervisor service its operation belongs to.
void cmr09_01BldCapiMsg(t_ProcessName from, u8 instance, t_OperationType op, const t_guf_EncodeParam* params, u8 count);
// The short call primitives {ti, a, b} and {ti, a, b, bytes}, from CC instance `instance`
// (CM_FREE: from the router itself).
void cmr_CapiCall3(u8 instance, t_OperationType op, u8 ti, u8 a, u8 b);
void cmr_CapiCall4(u8 instance, t_OperationType op, u8 ti, u8 a, u8 b, const u8* bytes, u8 n);

// ---- timers ----------------------------------------------------------------------------------------
constexpr u32 cm_Seconds(u32 s) { return s * 1000000u / 4615u / 2u + 1u; }
constexpr u32 cm_Millis(u32 ms) { return ms * 1000u / 4615u / 2u + 1u; }
void cmr07_06StartTimer(t_ProcessName process, u8 instance, t_OperationType op, u32 ticks);
void cmr07_07StopTimer(t_ProcessName process, u8 instance, t_OperationType op);
// Remaining ticks of a running timer (0 when not running).
u32 cmr_TimerLeft(t_ProcessName process, u8 instance, t_OperationType op);

// ---- CC helpers kept by the router ------------------------------------------------------------------
// The CC message of `type` for CC instance `inst` (transaction a_cm_process_trans_id[inst]),
// with the contents of the builders' table; sent with MMCM_DATA_REQ.
struct T_cc_MsgExtra {
  u8 v_Cause = 0;            // DISCONNECT, RELEASE, RELEASE COMPLETE, STATUS, MODIFY REJECT
  u8 v_CallState = 0;        // STATUS
  u8 v_Keypad = 0;           // START DTMF
  const u8* p_Facility = nullptr;  // FACILITY, DISCONNECT with a facility
  u8 v_FacilityLength = 0;
  const u8* p_Bearer = nullptr;    // CALL CONFIRMED, MODIFY COMPLETE / REJECT: contents
  u8 v_BearerLength = 0;
  bool v_UserBusy = false;   // CALL CONFIRMED: cause 17 for another call
  const u8* p_Raw = nullptr; // SETUP and EMERGENCY SETUP: the prepared message
  u16 v_RawLength = 0;
};
void cmr10_10CreateEntireMsg(u8 inst, u8 type, const T_cc_MsgExtra& extra);
// The SETUP prepared from CAPI_CALL_SETUP_REQ for transaction ti (octets at out); its length.
u16 cmr09_buildSetupReq(u8 ti, const t_guf_DecodeTable& t, u8* out, u16 room);
u16 cmr09_buildSetupEmergencyReq(u8 ti, u8* out, u16 room);
// The local cause reported when MM ends a connection (cmr09_10FillWithLocalCause).
u8 cmr09_10FillWithLocalCause(u8 mm_cause, bool accepted);
// Frees CC instance inst in the router's tables (cmr06_04DeallocEntityNr).
void cmr06_04DeallocEntityNr(u8 inst);
void cmr_WriteCause(u8* out, u8 cause);  // octets 3 and 4 of a cause element

// ---- the entities' state tables -----------------------------------------------------------------
extern const t_OperationDescriptor s_ss_Conn[];
extern const t_OperationDescriptor s_ss_Data[];
extern const t_OperationDescriptor s_sms_conpend[];
extern const t_OperationDescriptor s_sms_conest[];
extern const t_OperationDescriptor s_sms_mtend[];
// SMS: whether the terminating instance only waits for its final CP-ACK (sm03_14Test).
bool sm03_14Test();
