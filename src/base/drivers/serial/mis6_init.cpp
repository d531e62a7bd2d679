// MIS: its start and its two states.
//
//   s_mis_Init --0x13E8 init: tables cleared, the factory-test port opened, guard started-->
//   s_mis_Init --driver's connect confirm, or the guard (11 ticks) expired--> s_mis_Idle
//
// s_mis_Init: everything but the init request, the guard and the driver's confirm is saved
//   until the environment process has been answered (0x13E9).
// s_mis_Idle: every other message; unknown ones go to the factory test tool.
#include "mis_internal.h"
#include "init/din_status.h"
#include "trace/trace.h"

namespace {

constexpr u8 kFile = 6;
constexpr u32 kInitGuardTicks = 11;

t_ProcessName g_init_requester = MIS_ENV_PROCESS;

void clear_tables() {
  for (u8 i = 0; i < MIS_NB_PORTS; ++i) mis3_0ClearPort(i);
  for (u8 u = 0; u < 2; ++u) mis3_FreeUart(u);
  for (t_mis_Medium& m : a_mis_MediumEnv) {
    m = t_mis_Medium{};
    m.v_ActivationStatus = MEDIUM_NOT_INITIALIZED;
    m.v_Medium = MIS_NO_PROTOCOL;
    m.v_Uart = MIS_NO_UART;
    m.v_Requester = MIS_NO_PROCESS;
  }
  v_mis_TransactionId_sync = 255;
  v_mis_ActiveMedium = MIS_NO_PROTOCOL;
  v_mis_PrevActiveMedium = MIS_NO_PROTOCOL;
  v_mis_RemoteService = 0;
  mis_SetSyncToolSeen(false);
}

void answer_init_requester() {
  void* cnf = mis_NewMessage(sizeof(t_MsgHeader));
  mis_Send(g_init_requester, MIS_INIT_CNF, cnf);
}

}  // namespace

void mis6_0MisModuleInit() {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(MIS_PROCESS, &instance);
  clear_tables();
}

const t_OperationDescriptor* mis6_1InitReq(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_mis_InitReq*>(obj->u_ReceivedObj.p_MessageAddress);
  g_init_requester = static_cast<t_ProcessName>(req->s_Header.s_Transmitter & 0xFF);
  clear_tables();
  const u8 type = req->v_ObjectType;
  const bool no_tool = v_din_tatUart == 2 && v_din_InitStatusUSB == 2;
  if (!no_tool && (type == MIS_OBJECT_TAT_UART || type == MIS_OBJECT_TAT_USB)) mis3_OpenTatPort(type);
  tra1_3trace(MIS_PROCESS, "mis6_1InitReq: object type %u", type);
  mis4_StartTimerTicks(MIS_INIT_TIMER, kInitGuardTicks);
  return nullptr;
}

const t_OperationDescriptor* mis6_2InitTimeout(t_FsmObject*) {
  answer_init_requester();
  return nullptr;
}

const t_OperationDescriptor* mis6_3InitDrvConnectCnf(t_FsmObject* obj) {
  mis4_4MacroStopTimer(MIS_INIT_TIMER);
  mis2_2DrvConnectCnf(obj);  // the factory test process gets its confirm
  answer_init_requester();
  return nullptr;
}

static const t_OperationDescriptor* mis6_4UnexpectedInit(t_FsmObject* obj) {
  mis_Defense(mis_Code(kFile, 4, 1), obj->u_ReceivedObj.p_MessageAddress->s_Transmitter);
  return nullptr;
}

static const t_OperationDescriptor* mis6_5StaleTimer(t_FsmObject*) { return nullptr; }

// ---- the state tables ---------------------------------------------------------------------------------------------
const t_OperationDescriptor s_mis_Init[] = {
    RTK_FSM_ROW(mis6_1InitReq, nullptr, MIS_INIT_REQ),
    RTK_FSM_ROW(mis6_2InitTimeout, s_mis_Idle, MIS_INIT_TIMER),
    RTK_FSM_ROW(mis6_3InitDrvConnectCnf, s_mis_Idle, MIS_DRV_CONNECT_CNF),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},  // everything else waits
    RTK_FSM_ROW(nullptr, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor s_mis_Idle[] = {
    // with applications
    RTK_FSM_ROW(mis1_3ApplConnectReq, nullptr, MIS_CONNECT_REQ),
    RTK_FSM_ROW(mis1_4ApplConnectRsp, nullptr, MIS_CONNECT_RSP),
    RTK_FSM_ROW(mis1_5ApplConnectRej, nullptr, MIS_CONNECT_REJ),
    RTK_FSM_ROW(mis1_6ApplDisconnectReq, nullptr, MIS_DISCONNECT_REQ),
    RTK_FSM_ROW(mis1_7ApplDataReq, nullptr, MIS_DATA_REQ),
    RTK_FSM_ROW(mis1_8ApplDataToSendReq, nullptr, MIS_DATA_TO_SEND_REQ),
    RTK_FSM_ROW(mis1_9ApplStatusReq, nullptr, MIS_STATUS_REQ),
    RTK_FSM_ROW(mis1_10ApplActivateReq, nullptr, MIS_ACTIVATE_REQ),
    RTK_FSM_ROW(mis1_12ApplDeactivateReq, nullptr, MIS_DEACTIVATE_REQ),
    // with the drivers
    RTK_FSM_ROW(mis2_1DrvConnectInd, nullptr, MIS_DRV_CONNECT_IND),
    RTK_FSM_ROW(mis2_2DrvConnectCnf, nullptr, MIS_DRV_CONNECT_CNF),
    RTK_FSM_ROW(mis2_3DrvDisconnectInd, nullptr, MIS_DRV_DISCONNECT_IND),
    RTK_FSM_ROW(mis2_4DrvDataInd, nullptr, MIS_DRV_DATA_IND),
    RTK_FSM_ROW(mis2_5DrvStatusInd, nullptr, MIS_DRV_STATUS_IND),
    RTK_FSM_ROW(mis2_6DrvDtrOnInd, nullptr, MIS_DRV_DTR_ON_IND),
    RTK_FSM_ROW(mis2_7DrvDtrOffInd, nullptr, MIS_DRV_DTR_OFF_IND),
    RTK_FSM_ROW(mis2_8DrvDtrEscapeInd, nullptr, MIS_DRV_DTR_ESCAPE_IND),
    RTK_FSM_ROW(mis2_9DrvInitCnf, nullptr, MIS_DRV_INIT_CNF),
    RTK_FSM_ROW(mis2_10DrvInitErr, nullptr, MIS_DRV_INIT_ERR),
    RTK_FSM_ROW(mis2_11DrvDeinitCnf, nullptr, MIS_DRV_DEINIT_CNF),
    RTK_FSM_ROW(mis2_12DrvSpeedChangedInd, nullptr, MIS_DRV_SPEED_CHANGED_IND),
    // timers and start
    RTK_FSM_ROW(mis1_13MediumTimerExpired, nullptr, MIS_MUX_TIMER),
    RTK_FSM_ROW(mis1_13MediumTimerExpired, nullptr, MIS_IRDA_TIMER),
    RTK_FSM_ROW(mis6_5StaleTimer, nullptr, MIS_INIT_TIMER),
    RTK_FSM_ROW(mis6_4UnexpectedInit, nullptr, MIS_INIT_REQ),
    RTK_FSM_ROW(mis1_11ApplAllOthersMessages, nullptr, RTK_OP_DEFAULT),
};


