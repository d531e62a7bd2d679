// What the network supervisor's files share: its status word, network values, requesters
// and the calls between its parts (registration, names and zones, packet and lists).
#pragma once

#include "env/env.h"
#include "mm/guf.h"
#include "supervisor/spn_process.h"
#include "supervisor/upv.h"
#include "supervisor/upv_appi.h"

constexpr u8 SPN_MODULE = 106;

struct t_spn_Status {
  u32 v_AbortPlmnStart : 1;
  u32 v_MmiRegStart : 1;
  u32 v_AccDeregStart : 1;
  u32 v_AccRegStart : 1;
  u32 v_PlmnMode : 2;
  u32 v_RegMode : 1;  // 1: radio-off mode
  u32 v_ConfStatus : 1;
  u32 v_ConfStatusSpn : 1;
  u32 v_ConfStatusOnsf : 1;
  u32 v_ConfStatusPlmnsel : 1;
  u32 v_ConfStatusHz : 1;
  u32 v_InitErr : 1;
  u32 v_RoamingValue : 1;
  u32 v_SpnInitPassed : 1;
  u32 v_OnsfInitPassed : 1;
  u32 v_TangorHomeZone : 1;
  u32 v_ZonalInitPassed : 1;
  u32 v_OutOfAllHomeZone : 1;
  u32 v_HomeZoneInitPassed : 1;
  u32 v_EmergencyRegRequested : 1;
  u32 v_StkRefresh : 1;
  u32 v_GprsSwClassReq : 1;
  u32 v_GprsPresence : 1;
  u32 v_NmoChange : 1;
  u32 v_DetachTimerStatus : 2;  // 0 idle, 1 running, 2 stopped
  u32 v_GsmOnlycard : 1;
  u32 v_GprsSwClassInProgress : 1;
  u32 v_RFU_1 : 3;
};
static_assert(sizeof(t_spn_Status) == 4);
extern t_spn_Status s_spn_Status;

// Registration values.
extern u8 v_spn_AccessPreviousRegState;  // 0..5, as ACC asked
extern u8 v_spn_CurrRegState;
extern u8 v_spn_CurrGprsState;
extern u8 v_spn_SimConfiguration;
extern u8 v_spn_SimPhase;
extern u16 v_spn_LacIdentity;
extern u16 v_spn_CellIdentity;
extern u8 v_spn_BandIndication;
extern u8 v_spn_EgprsAvailability;
extern t_upv_RcvObject s_spn_CurrCtxt;

constexpr u8 SPN_NO_SIM = 252;
constexpr u8 SPN_REFRESH_CONFIG = 128;
constexpr u8 SPN_GPRS_DETACHED = 7;
constexpr u8 SPN_STATE_UNCHANGED_1 = 16;
constexpr u8 SPN_STATE_UNCHANGED_2 = 128;
extern const u8 a_spn_RegStateTransform[6];

// ---- names -------------------------------------------------------------------------------------------
struct t_spn_SpnInfo {
  char a_SpName[26];
  u8 v_Coding;
  u8 v_DispCondition;
};
struct t_spn_OnsfInfo {
  char a_OnsfName[26];
  u8 v_Alphabet;
};
extern t_spn_SpnInfo s_spn_SpnInfo;
extern t_spn_OnsfInfo s_spn_OnsfInfo;

// ---- common calls ----
void spn_ReportNonFatal(u32 code);
void spn_InitPacketAvailabilities();
void spn_FreeClassSlots();
// A message to mobility management: the 8-byte header and the given parameter bytes.
void spn_SendToMm(t_OperationType op, const u8* bytes, u32 count);
void spn_ToMmi(t_OperationType op, void* message);
void spn_ToRequester(const t_upv_RcvObject& to, t_OperationType op, void* message);
void spn_StartCnf(u8 init_id);
void spn_StartErr(u8 select, u8 cause, u8 init_id);
bool spn_Registered();
void spn1_168BuildRegistrationIndOrCnf(t_spn_AppiRegistrationCnf* m);
void spn_SendRegistrationInd();
void spn_SendServicesInd();
void spn_ServicesFill(t_spn_AppiServicesCnf* m);

// Packet side (spn3_packet.cpp).
void spn_InitPacket();
void spn2_StopDetachTimer();
void spn1_164SendAvailability(bool forced);
bool spn_ClassSwitchPending();
void spn_ClassSwitchAfterPrimitive(t_OperationType op, u8 raw_ps, u8 seq);
u8 spn1_120GetAccCondition();
const t_OperationDescriptor* spn3_ClassReq(t_FsmObject* obj);
const t_OperationDescriptor* spn3_LastPdpDeact(t_FsmObject* obj);
const t_OperationDescriptor* spn3_DetachExpiry(t_FsmObject* obj);
const t_OperationDescriptor* spn3_EgprsInd(t_FsmObject* obj);
const t_OperationDescriptor* spn4_StartPlmnList(t_FsmObject* obj);
const t_OperationDescriptor* spn4_InitPlmnRead(t_FsmObject* obj);
const t_OperationDescriptor* spn4_InitPlmnErr(t_FsmObject* obj);
const t_OperationDescriptor* spn4_GetPlmnList(t_FsmObject* obj);
const t_OperationDescriptor* spn4_PlmnRead(t_FsmObject* obj);
const t_OperationDescriptor* spn4_PlmnReadErr(t_FsmObject* obj);
const t_OperationDescriptor* spn4_FplmnRead(t_FsmObject* obj);
const t_OperationDescriptor* spn4_FplmnReadErr(t_FsmObject* obj);
const t_OperationDescriptor* spn4_SavePlmnList(t_FsmObject* obj);
const t_OperationDescriptor* spn4_SaveCnf(t_FsmObject* obj);
const t_OperationDescriptor* spn4_SaveErr(t_FsmObject* obj);
const t_OperationDescriptor* spn5_AvailableReq(t_FsmObject* obj);
const t_OperationDescriptor* spn5_AbortAvailableReq(t_FsmObject* obj);
const t_OperationDescriptor* spn5_AvailableCnf(t_FsmObject* obj);
const t_OperationDescriptor* spn5_AvailableErr(t_FsmObject* obj);
void spn5_ForgetSearch();

// Names, network time and zones (spn2_names.cpp).
void spn_InitNames();
const t_OperationDescriptor* spn2_StartSpn(t_FsmObject* obj);
const t_OperationDescriptor* spn2_SpnRead(t_FsmObject* obj);
const t_OperationDescriptor* spn2_SpnReadErr(t_FsmObject* obj);
const t_OperationDescriptor* spn2_StartOnsf(t_FsmObject* obj);
const t_OperationDescriptor* spn2_OnsRead(t_FsmObject* obj);
const t_OperationDescriptor* spn2_OnsReadErr(t_FsmObject* obj);
const t_OperationDescriptor* spn2_OnsShortRead(t_FsmObject* obj);
const t_OperationDescriptor* spn2_OnsShortReadErr(t_FsmObject* obj);
const t_OperationDescriptor* spn2_NitzInd(t_FsmObject* obj);
const t_OperationDescriptor* spn2_StartHomeZone(t_FsmObject* obj);
const t_OperationDescriptor* spn2_HomeZoneRead(t_FsmObject* obj);
const t_OperationDescriptor* spn2_HomeZoneReadErr(t_FsmObject* obj);
const t_OperationDescriptor* spn2_CacheRecord(t_FsmObject* obj);
const t_OperationDescriptor* spn2_CacheRecordErr(t_FsmObject* obj);
const t_OperationDescriptor* spn2_CacheUpdated(t_FsmObject* obj);
const t_OperationDescriptor* spn2_CacheUpdateErr(t_FsmObject* obj);
const t_OperationDescriptor* spn2_ListInfo(t_FsmObject* obj);
const t_OperationDescriptor* spn2_SmscbData(t_FsmObject* obj);
// The zonal fields of the registration record; the zone of the current cell after a
// registration primitive.
void spn_FillZonal(t_spn_AppiRegistrationCnf* m);
void spn_ZoneAfterPrimitive();

extern const t_OperationDescriptor a_spn_Idle[];
extern const t_OperationDescriptor a_spn_AsynchronousEvents[];
extern const t_OperationDescriptor a_spn_InitSpn[];
extern const t_OperationDescriptor a_spn_WaitReadOpName[];
extern const t_OperationDescriptor a_spn_WaitReadOpNameShort[];
extern const t_OperationDescriptor a_spn_WaitInitHomeZone[];
extern const t_OperationDescriptor a_spn_UpdateCacheSimFile[];
extern const t_OperationDescriptor a_spn_WaitReadPlmn[];
extern const t_OperationDescriptor a_spn_WaitReadFplmn[];
extern const t_OperationDescriptor a_spn_WaitSavePlmn[];
extern const t_OperationDescriptor a_spn_WaitInitReadPlmn[];
extern const t_OperationDescriptor a_spn_WaitMMDereg[];
extern const t_OperationDescriptor a_spn_WaitMMDeregForRestart[];
extern const t_OperationDescriptor a_spn_WaitEnvRadio[];

// Parameter blocks: a copy of at most `n` bytes (zeros when the block is not in RAM), and a write.
void spn_ReadBlock(u16 block, u8* out, u32 n);
void spn_WriteBlock(u16 block, const u8* data, u32 n);
u32 spn_BlockLength(u16 block);
