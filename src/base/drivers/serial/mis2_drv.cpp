// MIS, driver side: connect indications and confirms of the driver processes, data and
// flow status from them, the DTR line of the AT line, medium initialisation and
// deinitialisation.
//
// Received data goes by port kind:
//   factory test on SL3 (12, 16)   the payload is a kernel message, sent on as it is
//   the AT server's ports          by AT mode: 0 escape watch then the command-mode buffer,
//                                  1 the PPP server's read ring, 2 and 3 escape watch then
//                                  data indications
//   any other port                 data indications to its application
#include <cstring>

#include "init/din_status.h"
#include "mis_internal.h"
#include "serial/dsl.h"
#include "trace/trace.h"

namespace {

constexpr u8 kFile = 2;

t_ProcessName sender_of(const t_FsmObject* obj) {
  return static_cast<t_ProcessName>(obj->u_ReceivedObj.p_MessageAddress->s_Transmitter & 0xFF);
}
u8* bytes_of(const t_FsmObject* obj) { return reinterpret_cast<u8*>(obj->u_ReceivedObj.p_MessageAddress); }

bool confirmed_type(u8 type) {
  switch (type) {
    case 1: case 3: case 4: case 5: case 11: case 12: case 15: case 16: return true;
    default: return false;
  }
}

// The port a driver message is for: the driver's port of that object type (and channel),
// pending ones first.
u8 port_of_driver(u8 type, t_ProcessName driver, u8 channel) {
  const u8 pending = mis3_FindPort(type, driver, channel, MIS_CONNECTION_CLOSE);
  return pending != MIS_NO_PORT ? pending : mis3_FindPort(type, driver, channel, 0xFF);
}

u16 get16(const u8* b) { return static_cast<u16>(b[0] | (b[1] << 8)); }

// A kernel message from the factory test tool, as the frame's payload carries it: the
// header little-endian, then the body. Sent on to its receiver when the header holds
// together and the receiver is a process; only in a factory build, since it lets the
// tool reach any process.
void send_tool_message(const u8* payload, u16 length) {
  if (v_din_FactoryAccessBuild == 0) {
    mis_Defense(mis_Code(kFile, 4, 3), length);
    return;
  }
  if (length < sizeof(t_MsgHeader) || get16(payload) != length ||
      Rtk05_16RealProcess(static_cast<t_ProcessName>(get16(payload + 4) & 0xFF)) == 0) {
    mis_Defense(mis_Code(kFile, 4, 4), length);
    return;
  }
  auto* msg = static_cast<u8*>(RtkGetMemory(length));
  if (msg == nullptr) return;
  auto* h = reinterpret_cast<t_MsgHeader*>(msg);
  h->v_Length = length;
  h->s_Transmitter = get16(payload + 2);
  h->s_Receiver = get16(payload + 4);
  h->v_OperationType = get16(payload + 6);
  std::memcpy(msg + sizeof(t_MsgHeader), payload + sizeof(t_MsgHeader), length - sizeof(t_MsgHeader));
  if (Rtk05_10SendFilledMsgToProcess(msg) != RTK_OK) RtkReleaseMemory(msg);
}

}  // namespace

// ---- connections -----------------------------------------------------------------------------------------------
const t_OperationDescriptor* mis2_1DrvConnectInd(t_FsmObject* obj) {
  const auto* ind = reinterpret_cast<const t_mis_DrvConnectInd*>(bytes_of(obj));
  const u8 type = ind->v_ObjectType;
  const t_ProcessName driver = sender_of(obj);
  tra1_3trace(MIS_PROCESS, "mis2_1DrvConnectInd ::  (pl_DrvConnectInd->v_ObjectType) : %d", type);
  auto answer = [&](u8 result) {
    auto* rsp = static_cast<t_mis_DrvConnectRsp*>(mis_NewMessage(sizeof(t_mis_DrvConnectRsp)));
    if (rsp == nullptr) return;
    rsp->v_ObjectType = type;
    rsp->v_ChannelNb = ind->v_ChannelNb;
    rsp->v_Result = result;
    mis_Send(driver, MIS_DRV_CONNECT_RSP, rsp);
  };
  const u8 held = mis3_MediumInUse(type);
  if (held != MIS_NO_PROTOCOL) {
    answer(1);
    mis_SendMediumMsg(MIS_MMI_PROCESS, MIS_MEDIUM_IN_USE_IND, held, 0, 0);
    return nullptr;
  }
  const u8 appli = mis3_2SetAppliProcess(type);
  if (appli == MIS_NO_PROCESS || mis3_FreePortCount() == 0) {
    answer(1);
    return nullptr;
  }
  if (type == MIS_OBJECT_USB) answer(0);  // USB is answered at once
  const u8 port = mis3_5OpenPortCom(type, ind->v_ChannelNb);
  t_mis_PortCom& p = a_PortComEnv[port];
  p.v_DriverProcess = driver;
  p.v_FromDriver = 1;
  p.s_DeviceInfo = ind->s_DeviceInfo;
  if (ind->v_PacketSize != 0) p.v_PacketSize = ind->v_PacketSize;
  mis_SendConnectInd(port);
  if (type == MIS_OBJECT_USB || type == MIS_OBJECT_TRACE_UART || type == MIS_OBJECT_TRACE_USB) {
    mis_SendDeviceConnected(port);
  }
  return nullptr;
}

const t_OperationDescriptor* mis2_2DrvConnectCnf(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_mis_DrvConnectCnf*>(bytes_of(obj));
  const u8 type = cnf->v_ObjectType;
  const u8 port = port_of_driver(type, sender_of(obj), MIS_NO_CHANNEL);
  if (!confirmed_type(type) || port == MIS_NO_PORT) {
    mis_Defense(mis_Code(kFile, 2, 1), type);
    return nullptr;
  }
  t_mis_PortCom& p = a_PortComEnv[port];
  p.v_ChannelNb = cnf->v_ChannelNb;
  if (p.v_Reconnecting != 0) {
    // Moved to the other UART: the application keeps its port and its driver.
    p.v_Reconnecting = 0;
    if (cnf->v_Status != 0) mis3_ClosePortAndTell(port);
    return nullptr;
  }
  if (cnf->v_Status != 0) {
    mis_SendConnectErr(p.v_AppliProcess, type, 0, 8, p.v_Profile);
    mis3_7ClosePortComEnv(port);  // and its UART when it was the last port there
    return nullptr;
  }
  p.s_DeviceInfo = cnf->s_DeviceInfo;
  if (p.v_Protocol == MIS_DSL) {
    p.v_PacketSize = MIS_DSL_PACKET_SIZE;
  } else if (cnf->v_PacketSize != 0) {
    p.v_PacketSize = cnf->v_PacketSize;
  }
  p.v_ConnectionState = MIS_CONNECTION_OPEN;
  mis_SendConnectCnf(port);
  return nullptr;
}

const t_OperationDescriptor* mis2_3DrvDisconnectInd(t_FsmObject* obj) {
  const auto* ind = reinterpret_cast<const t_mis_DrvConnectReq*>(bytes_of(obj));
  const u8 port = port_of_driver(ind->v_ObjectType, sender_of(obj), ind->v_ChannelNb);
  if (port == MIS_NO_PORT) {
    mis_Defense(mis_Code(kFile, 3, 1), ind->v_ObjectType);
    return nullptr;
  }
  const u8 appli = a_PortComEnv[port].v_AppliProcess;
  if (appli != MIS_NO_PROCESS) mis_SendPortMsg(appli, MIS_DISCONNECT_IND, port);
  mis3_7ClosePortComEnv(port);
  return nullptr;
}

// ---- data --------------------------------------------------------------------------------------------------------
static void deliver_to_application(u8 port, u8* msg) {
  const t_mis_PortCom& p = a_PortComEnv[port];
  auto* ind = reinterpret_cast<t_mis_DataInd*>(msg);
  ind->v_ManTransactionId = port;
  ind->v_ChannelNb = p.v_ChannelNb;
  mis_Forward(p.v_AppliProcess, MIS_DATA_IND, msg);
}

const t_OperationDescriptor* mis2_4DrvDataInd(t_FsmObject* obj) {
  u8* msg = bytes_of(obj);
  const auto* ind = reinterpret_cast<const t_mis_DataInd*>(msg);
  tra1_3trace(MIS_PROCESS, "MIS DRV Channel Number %d", ind->v_ChannelNb);
  const u8 port = mis3_FindPort(ind->v_ManTransactionId, sender_of(obj), ind->v_ChannelNb, MIS_CONNECTION_OPEN);
  if (port == MIS_NO_PORT) {
    mis_Defense(mis_Code(kFile, 4, 1), ind->v_ManTransactionId);
    return nullptr;
  }
  const u16 length = ind->v_Length;
  if (MIS_DATA_OFFSET + length > ind->s_Header.v_Length) {
    mis_Defense(mis_Code(kFile, 4, 2), length);
    return nullptr;
  }
  const u8* data = msg + MIS_DATA_OFFSET;
  t_mis_PortCom& p = a_PortComEnv[port];
  if (p.v_Protocol == MIS_USB && length >= 5 &&
      (std::memcmp(data, "#END>", 5) == 0 || std::memcmp(data, "#CRC>", 5) == 0)) {
    mis_SetSyncToolSeen(true);
  }
  if (p.v_Protocol == MIS_SL3 && (p.v_ObjectType == MIS_OBJECT_TAT_UART || p.v_ObjectType == MIS_OBJECT_TAT_USB)) {
    send_tool_message(data, length);
    return nullptr;
  }
  if (p.v_AppliProcess != MIS_ATP_PROCESS) {
    deliver_to_application(port, msg);
    return nullptr;
  }
  switch (p.v_AT_Mode) {
    case MIS_AT_COMMAND: {
      const u8 escape = mis4_2MacroEscDetect(port, data, length);
      const t_mis_DataPathHooks* hooks = p_mis_DataPathHooks;
      if (hooks == nullptr || hooks->CommandModeWrite == nullptr) {
        tra1_3trace(MIS_PROCESS, "MIS command mode: no data service, %u bytes dropped", length);
      } else {
        hooks->CommandModeWrite(data, length);
        mis4_CommandModeFlow(port);
      }
      if (escape != 0) mis_SendStatusInd(MIS_ATP_PROCESS, port, 1, MIS_STATUS_ESCAPE);
      break;
    }
    case MIS_AT_PPP: {
      const t_mis_DataPathHooks* hooks = p_mis_DataPathHooks;
      const u16 taken = hooks != nullptr && hooks->PppWrite != nullptr ? hooks->PppWrite(data, length) : 0;
      if (taken < length) tra1_3trace(MIS_PROCESS, "PPPCReadBuffer Overflow !!! ");
      break;
    }
    default: {
      const u8 escape = mis4_2MacroEscDetect(port, data, length);
      deliver_to_application(port, msg);
      if (escape != 0) mis_SendStatusInd(p.v_AppliProcess, port, 1, MIS_STATUS_ESCAPE);
      break;
    }
  }
  return nullptr;
}

const t_OperationDescriptor* mis2_5DrvStatusInd(t_FsmObject* obj) {
  const auto* ind = reinterpret_cast<const t_mis_DrvStatusInd*>(bytes_of(obj));
  const u8 port = port_of_driver(ind->v_ObjectType, sender_of(obj), ind->v_ChannelNb);
  if (port == MIS_NO_PORT) {
    mis_Defense(mis_Code(kFile, 5, 1), ind->v_ObjectType);
    return nullptr;
  }
  t_mis_PortCom& p = a_PortComEnv[port];
  if (ind->v_Value == MIS_STATUS_STOP) {
    p.v_Overflow = 1;
  } else if (ind->v_Value == MIS_STATUS_GO) {
    p.v_Overflow = 0;
    if (p.v_DataToSendIfOverflow != 0 && p.p_MisDataToSendReq != nullptr) {
      t_mis_DataToSendReq* req = p.p_MisDataToSendReq;
      p.p_MisDataToSendReq = nullptr;
      p.v_DataToSendIfOverflow = 0;
      if (Rtk05_2SendMsgToProcess(MIS_PROCESS, MIS_PROCESS, MIS_DATA_TO_SEND_REQ, req) != RTK_OK) {
        RtkReleaseMemory(req);
      }
    }
  }
  if (p.v_AppliProcess != MIS_NO_PROCESS) mis_SendStatusInd(p.v_AppliProcess, port, ind->v_StatusSelect, ind->v_Value);
  return nullptr;
}

// ---- the DTR line of the AT line --------------------------------------------------------------------------------
const t_OperationDescriptor* mis2_6DrvDtrOnInd(t_FsmObject*) {
  tra1_3trace(MIS_PROCESS, "MIS DTR on");
  mis3_OpenAtPortOnDsl();
  return nullptr;
}

const t_OperationDescriptor* mis2_7DrvDtrOffInd(t_FsmObject*) {
  tra1_3trace(MIS_PROCESS, "MIS DTR off");
  t_mis_Medium* mux = mis3_FindMedium(MIS_MUX);
  if (mux != nullptr && mux->v_ActivationStatus == MEDIUM_INITIALIZED) {
    mis3_27CloseAllChannel(MIS_MUX);
    mis2_DeinitMedium(mux, MUX_DTR_OFF);
    return nullptr;
  }
  mis3_13CloseATPandDSL();
  if (v_din_tatUart != 2) mis3_OpenTatPort(MIS_OBJECT_TAT_UART);
  return nullptr;
}

const t_OperationDescriptor* mis2_8DrvDtrEscapeInd(t_FsmObject*) {
  const u8 port = mis3_FindPort(MIS_OBJECT_AT_DSL, MIS_NO_PROCESS, MIS_NO_CHANNEL, MIS_CONNECTION_OPEN);
  if (port != MIS_NO_PORT) mis_SendStatusInd(MIS_ATP_PROCESS, port, 1, MIS_STATUS_DTR_ESCAPE);
  return nullptr;
}

const t_OperationDescriptor* mis2_12DrvSpeedChangedInd(t_FsmObject* obj) {
  const auto* ind = reinterpret_cast<const t_mis_DrvSpeedChangedInd*>(bytes_of(obj));
  tra1_3trace(MIS_PROCESS, "MIS speed of object type %u now %u", ind->v_ObjectType, ind->v_NewSpeed);
  return nullptr;
}

// ---- media ---------------------------------------------------------------------------------------------------------
static t_ProcessName requester_of(const t_mis_Medium* entry) {
  if (entry->v_Requester != MIS_NO_PROCESS) return entry->v_Requester;
  return entry->v_Initiator == MIS_ATCMD ? MIS_ATP_PROCESS : MIS_MMI_PROCESS;
}

const t_OperationDescriptor* mis2_9DrvInitCnf(t_FsmObject* obj) {
  const u8 medium = reinterpret_cast<const t_mis_DrvInitCnf*>(bytes_of(obj))->v_Medium;
  t_mis_Medium* entry = mis3_FindMedium(medium);
  if (entry == nullptr || entry->v_Pending == 0) {
    mis_Defense(mis_Code(kFile, 9, 1), medium);
    return nullptr;
  }
  entry->v_Pending = 0;
  entry->v_ActivationStatus = MEDIUM_INITIALIZED;
  v_mis_PrevActiveMedium = v_mis_ActiveMedium;
  v_mis_ActiveMedium = medium;
  mis_SendMediumMsg(requester_of(entry), MIS_ACTIVATE_CNF, medium, 0, 0);
  if ((entry->v_RemoteService & MIS_SERVICE_AT) != 0) mis_SendMediumMsg(MIS_ATP_PROCESS, MIS_ACTIVATE_IND, medium, 0, 0);
  if ((entry->v_RemoteService & MIS_SERVICE_OBEX) != 0) {
    mis_SendMediumMsg(MIS_OBEX_PROCESS, MIS_ACTIVATE_IND, medium, 0, 0);
  }
  return nullptr;
}

const t_OperationDescriptor* mis2_10DrvInitErr(t_FsmObject* obj) {
  const u8 medium = reinterpret_cast<const t_mis_DrvInitCnf*>(bytes_of(obj))->v_Medium;
  t_mis_Medium* entry = mis3_FindMedium(medium);
  if (entry == nullptr) {
    mis_Defense(mis_Code(kFile, 10, 1), medium);
    return nullptr;
  }
  const t_ProcessName to = requester_of(entry);
  mis3_31FreeUartAndMedium(entry);
  mis_SendMediumMsg(to, MIS_ACTIVATE_ERR, medium, 1, 16);
  return nullptr;
}

void mis2_DeinitMedium(t_mis_Medium* entry, u8 cause) {
  const u8 medium = entry->v_Medium;
  for (u8 i = 0; i < MIS_NB_PORTS; ++i) {
    if (a_PortComEnv[i].v_ObjectType == MIS_OBJECT_FREE || a_PortComEnv[i].v_Protocol != medium) continue;
    if (i == v_mis_TransactionId_sync) {
      a_PortComEnv[i] = s_mis_ParkedPort;
      v_mis_TransactionId_sync = 255;
    }
    mis3_ClosePortAndTell(i);
  }
  auto* req = static_cast<t_mis_DrvInitReq*>(mis_NewMessage(sizeof(t_mis_DrvInitReq)));
  if (req != nullptr) {
    req->v_Medium = medium;
    req->v_Uart = entry->v_Uart;
    mis_Send(mis3_3SetDriverProcess(medium), MIS_DRV_DEINIT_REQ, req);
  }
  entry->v_DeinitCause = cause;
  if (medium == MIS_IRDA) mis4_4MacroStopTimer(MIS_IRDA_TIMER);
  if (medium == MIS_MUX) mis4_4MacroStopTimer(MIS_MUX_TIMER);
}

const t_OperationDescriptor* mis2_11DrvDeinitCnf(t_FsmObject* obj) {
  const u8 medium = reinterpret_cast<const t_mis_DrvInitCnf*>(bytes_of(obj))->v_Medium;
  t_mis_Medium* entry = mis3_FindMedium(medium);
  if (entry == nullptr) {
    mis_Defense(mis_Code(kFile, 11, 1), medium);
    return nullptr;
  }
  if ((entry->v_RemoteService & MIS_SERVICE_AT) != 0) mis_SendMediumMsg(MIS_ATP_PROCESS, MIS_DEACTIVATE_IND, medium, 0, 0);
  if ((entry->v_RemoteService & MIS_SERVICE_OBEX) != 0) {
    mis_SendMediumMsg(MIS_OBEX_PROCESS, MIS_DEACTIVATE_IND, medium, 0, 0);
  }
  switch (entry->v_DeinitCause) {
    case MMI_REQ_DEACT:
      mis_SendMediumMsg(entry->v_Initiator == MIS_JAVA ? MIS_JAVA_PROCESS : MIS_MMI_PROCESS, MIS_DEACTIVATE_CNF, medium,
                        0, 0);
      break;
    case ATP_REQ_DEACT: mis_SendMediumMsg(MIS_ATP_PROCESS, MIS_DEACTIVATE_CNF, medium, 0, 0); break;
    case TIMER_MEDIUM_EXPIRE: mis_SendMediumMsg(MIS_MMI_PROCESS, MIS_DEACTIVATE_IND, medium, 0, 0); break;
    case ACT_MUX_FAILURE: mis_SendMediumMsg(MIS_ATP_PROCESS, MIS_ACTIVATE_ERR, medium, 8, 97); break;
    case MUX_DTR_OFF: mis_SendMediumMsg(MIS_ATP_PROCESS, MIS_DEACTIVATE_IND, medium, 0, 0); break;
    default: break;
  }
  const u8 uart = entry->v_Uart;
  mis3_31FreeUartAndMedium(entry);
  if (uart == MIS_UART0 && mis3_FreePortCount() != 0 && v_dsl_DsrState == 0) mis3_OpenAtPortOnDsl();
  return nullptr;
}
