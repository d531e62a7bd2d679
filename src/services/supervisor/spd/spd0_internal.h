// What the process's files share: message building, the indications, the requests'
// handlers and the state a request returns to.
#pragma once

#include <cstring>

#include "kernel/rtk.h"
#include "spd/spd.h"

// A message of type T from the pool, its body cleared.
template <typename T>
T* spd_NewMsg() {
  auto* m = static_cast<T*>(RtkGetMemory(sizeof(T)));
  std::memset(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), 0, sizeof(T) - sizeof(t_MsgHeader));
  return m;
}
inline t_ProcessName spd_Sender(const t_FsmObject* obj) {
  return t_ProcessName(obj->u_ReceivedObj.p_MessageAddress->s_Transmitter & 0xFF);
}

// The status of one list (a SIM list of types 0..6 or a call sub-list, by its mask) into
// *cnf: 0, or the cause (75 not one supported list, or the list's flag when not ready).
u8 spd_ListStatusOf(u16 mask, t_spd_AppiListStatusCnf* cnf);
// The list-status indication of one list, to the user interface (nothing when not ready).
void spd_SendListStatusInd(u16 mask);
// The services indication to the user interface; it ends the phone database's mirroring.
void spd_SendServicesInd();
// The sixteen access bytes of the services answers.
void spd_FillServices(u8* access);

// The state an application request comes back to: the list initialisation's while a list
// is being read, else s_spd_Ready.
const t_OperationDescriptor* spd_StateAfterRequest();

// The application request under way: 0 none, 2 read, 3 save, 4 delete, 5 call-list reload.
// One at a time; another is refused with 79.
extern u8 v_spd_AppiReq;
// A list's SIM file index and its record length from the list information.
u8 spd_SimIndex(u8 list);
u8 spd_SimRecordLength(u8 list);
// The error answer of a read (op: the read's, next's or previous's error).
void spd_ReadError(t_ProcessName to, const t_spd_AppiReadReq& req, u8 cause, t_OperationType op = APPI_DIR_READ_ERR);
// The list being read (0xFF none) and the next record it asks for.
void spd_InitProgress(u8* list, u8* next_record);
// The error answer of a save or delete (op APPI_DIR_SAVE_ERR or APPI_DIR_DELETE_ERR).
void spd_SaveError(t_ProcessName to, t_OperationType op, u16 mask, u8 record, u8 cause_select, u8 cause);

// The requests on the SIM lists (spd2_simrequests.cpp).
void spd2_InitRequests();
const t_OperationDescriptor* spd2_SimRead(t_FsmObject* obj);
const t_OperationDescriptor* spd2_SimSave(t_FsmObject* obj);
const t_OperationDescriptor* spd2_SimDelete(t_FsmObject* obj);
// The name of a used record of lists 0..6 as the applications see it.
void spd2_NameOf(u8 list, u8 record, t_spd_RecordAppi* out);
// The record of lists 0..6 that a call's number and subaddress (its stored record) match
// best, 0 none; its list through *list.
u8 spd2_BestMatch(const u8* call, u8* list);
// Whether a record of lists 0..6 still matches a call's stored record.
bool spd2_Matches(u8 list, u8 record, const u8* call);
// A SIM write answered (obj null: no write could be sent); the request ends with the last.
const t_OperationDescriptor* spd2_SimWritten(t_FsmObject* obj);

// The requests on the call lists (spd1_requests.cpp).
void spd1_InitRequests();
const t_OperationDescriptor* spd1_ReadReq(t_FsmObject* obj);
const t_OperationDescriptor* spd1_SaveReq(t_FsmObject* obj);
const t_OperationDescriptor* spd1_DeleteReq(t_FsmObject* obj);
const t_OperationDescriptor* spd1_ActivationReq(t_FsmObject* obj);
const t_OperationDescriptor* spd1_BlockRead(t_FsmObject* obj);
const t_OperationDescriptor* spd1_NewSim(t_FsmObject* obj);
const t_OperationDescriptor* spd1_ServicesReq(t_FsmObject* obj);
const t_OperationDescriptor* spd1_NewStatus(t_FsmObject* obj);
// The number check of fixed-dialling mode (a call, a service string, a USSD string or both
// addresses of a short message), for supervisors and applications alike.
const t_OperationDescriptor* spd1_CheckNumber(t_FsmObject* obj);
// An order table read from the parameter store: its invalid entries dropped (traced), the
// counters set, the call lists ready.
void spd1_TakeOrderTable(const u8* table);
// The call lists' order table written back to the parameter store.
void spd1_WriteOrderTable();
