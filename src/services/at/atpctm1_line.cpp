// The AT server's link process ATPCTM (process 56): first slice.
//
// The serial interface manager indicates the AT line when a computer raises DTR on the
// first UART; the process accepts it (connect response with the port) so that the line
// driver connects, and traces what arrives: data, status (escape sequence seen, DTR
// escape), disconnection and the medium's activation. The AT command interpreter, which
// answers the computer, joins this process.
#include "at/atp.h"

#include "kernel/rtk.h"
#include "serial/mis.h"
#include "trace/trace.h"

namespace {

const u8* atpctm_Bytes(const t_FsmObject* obj) {
  return reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress);
}

const t_OperationDescriptor* atpctm1_1ConnectInd(t_FsmObject* obj) {
  const auto* ind = reinterpret_cast<const t_mis_ConnectInd*>(atpctm_Bytes(obj));
  tra1_3trace(ATPCTM_PROCESS, "ATPCTM AT line on port %u (object type %u)", ind->v_ManTransactionId,
              ind->v_ObjectType);
  auto* rsp = static_cast<t_mis_ConnectRsp*>(RtkGetMemory(sizeof(t_mis_ConnectRsp)));
  rsp->v_ManTransactionId = ind->v_ManTransactionId;
  Rtk05_2SendMsgToProcess(ATPCTM_PROCESS, MIS_PROCESS, MIS_CONNECT_RSP, rsp);
  return nullptr;
}

const t_OperationDescriptor* atpctm1_2DataInd(t_FsmObject* obj) {
  const auto* ind = reinterpret_cast<const t_mis_DataInd*>(atpctm_Bytes(obj));
  tra1_3trace(ATPCTM_PROCESS, "ATPCTM %u bytes on port %u", ind->v_Length, ind->v_ManTransactionId);
  return nullptr;
}

const t_OperationDescriptor* atpctm1_3LineEvent(t_FsmObject* obj) {
  tra1_3trace(ATPCTM_PROCESS, "line event %s", mis_OperationName(RtkObjectOperation(obj)));
  return nullptr;
}

}  // namespace

const t_OperationDescriptor s_atpctm_Idle[] = {
    RTK_FSM_ROW(atpctm1_1ConnectInd, nullptr, MIS_CONNECT_IND),
    RTK_FSM_ROW(atpctm1_2DataInd, nullptr, MIS_DATA_IND),
    RTK_FSM_ROW(atpctm1_3LineEvent, nullptr, MIS_DISCONNECT_IND),
    RTK_FSM_ROW(atpctm1_3LineEvent, nullptr, MIS_STATUS_IND),
    RTK_FSM_ROW(atpctm1_3LineEvent, nullptr, MIS_ACTIVATE_IND),
    RTK_FSM_ROW(atpctm1_3LineEvent, nullptr, MIS_DEACTIVATE_CNF),
    RTK_FSM_ROW(atpctm1_3LineEvent, nullptr, MIS_DEACTIVATE_IND),
    RTK_FSM_UNEXPECTED_ROW,
};

namespace {
constexpr t_StateName a_atpctm_StateNames[] = {{s_atpctm_Idle, "s_atpctm_Idle"}};
}
const t_ProcessNames s_NAMES_ATPCTM = {"ATPCTM", a_atpctm_StateNames, {}, a_mis_OperationNames};

void atpctm1_0InitInstance() {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(ATPCTM_PROCESS, &instance);
}
