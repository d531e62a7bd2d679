// The AT server's link process ATPCTM (process 56): first slice.
//
// The serial interface manager indicates the AT line when a computer raises DTR on the
// first UART; the process accepts it (connect response with the port) so that the line
// driver connects, and traces what arrives: data, status (escape sequence seen, DTR
// escape), disconnection and the medium's activation. The AT command interpreter, which
// answers the computer, joins this process. While the modem-trace switch is on, other modules'
// modem traces go out on the open AT line.
#include "at/atp.h"

#include <cstring>

#include "kernel/rtk.h"
#include "serial/mis.h"
#include "trace/trace.h"

namespace {

constexpr u8 kNoLine = 255;
u8 v_atpctm_Port = kNoLine;  // the AT line's port (MIS's transaction identifier)

const u8* atpctm_Bytes(const t_FsmObject* obj) {
  return reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress);
}

const t_OperationDescriptor* atpctm1_1ConnectInd(t_FsmObject* obj) {
  const auto* ind = reinterpret_cast<const t_mis_ConnectInd*>(atpctm_Bytes(obj));
  tra1_3trace(ATPCTM_PROCESS, "ATPCTM AT line on port %u (object type %u)", ind->v_ManTransactionId,
              ind->v_ObjectType);
  auto* rsp = static_cast<t_mis_ConnectRsp*>(RtkGetMemory(sizeof(t_mis_ConnectRsp)));
  rsp->v_ManTransactionId = ind->v_ManTransactionId;
  v_atpctm_Port = ind->v_ManTransactionId;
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
  if (RtkObjectOperation(obj) == MIS_DISCONNECT_IND) v_atpctm_Port = kNoLine;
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

u32 atp17_104TestForteKeyResp(u8* frame, const char* text) {
  const u32 n = static_cast<u32>(strnlen(text, ATP_TEST_TOOL_TEXT_MAX));
  frame[0] = 0x7F;
  frame[1] = static_cast<u8>(n + 1);
  frame[2] = 0x00;
  frame[3] = 0x04;
  std::memcpy(frame + 4, text, n);
  frame[4 + n] = 0x00;
  frame[5 + n] = 0x7E;
  frame[6 + n] = 0x00;
  return n + 7;
}

void atp17_101ModemTraceOutToPC(const char* text) {
  if (v_atpctm_Port == kNoLine) return;
  u8 bytes[2 + ATP_TEST_TOOL_FRAME_MAX + 4];
  u32 n = 0;
  bytes[n++] = '\r';
  bytes[n++] = '\n';
  n += atp17_104TestForteKeyResp(bytes + n, text);
  for (const char c : {'\r', '\n', 'O', 'K'}) bytes[n++] = static_cast<u8>(c);
  auto* req = static_cast<t_mis_DataReq*>(RtkGetMemory(MIS_DATA_OFFSET + n));
  req->v_ManTransactionId = v_atpctm_Port;
  req->v_ControlByte = 0;
  req->v_Length = static_cast<u16>(n);
  req->v_ChannelNb = 0;
  std::memcpy(reinterpret_cast<u8*>(req) + MIS_DATA_OFFSET, bytes, n);
  if (Rtk05_2SendMsgToProcess(ATPCTM_PROCESS, MIS_PROCESS, MIS_DATA_REQ, req) != RTK_OK) RtkReleaseMemory(req);
}

void atpctm1_0InitInstance() {
  v_atpctm_Port = kNoLine;
  gv_atp_TestForteEnable = 0;
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(ATPCTM_PROCESS, &instance);
}
