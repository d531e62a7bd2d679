// MIS, application side: connections asked for by applications, their data, status and
// disconnection, medium activation and deactivation, and the messages MIS does not know
// (passed to the factory test tool).
//
// Refusals carry a cause select and value: (0, 5) another medium holds the service, (0, 9)
// no free port, (0, 8) the driver refused, (1, 4) and (1, 16) IrDA and Bluetooth not ready,
// (4, 15) not offered.
#include <cstring>

#include "init/din_status.h"
#include "mis_internal.h"
#include "trace/trace.h"

namespace {

constexpr u8 kFile = 1;

t_ProcessName sender_of(const t_FsmObject* obj) {
  return static_cast<t_ProcessName>(obj->u_ReceivedObj.p_MessageAddress->s_Transmitter & 0xFF);
}
u8* bytes_of(const t_FsmObject* obj) { return reinterpret_cast<u8*>(obj->u_ReceivedObj.p_MessageAddress); }

bool sync_tool_seen = false;  // a synchronisation tool's frames were seen on USB

// The UART a trace port takes: the trace's own one, or the other one when an other
// medium holds it (the start-up flags follow, as when a trace port moves).
u8 trace_uart_for_connect() {
  const u8 preferred = mis3_TraceUart();
  if (mis3_UartAvailableFor(preferred, MIS_SL3)) return preferred;
  const u8 other = preferred == MIS_UART0 ? MIS_UART1 : MIS_UART0;
  if (!mis3_UartAvailableFor(other, MIS_SL3)) return MIS_NO_UART;
  if (other == MIS_UART1) {
    v_din_Uart1_speed = v_din_Uart0_speed;
    v_din_TraceOnUart0 = 0;
  } else {
    v_din_TraceOnUart0 = 1;
  }
  return other;
}

// The pending send of a port goes on (it waited for the driver's go or a new owner).
void replay_pending_send(u8 port) {
  t_mis_PortCom& p = a_PortComEnv[port];
  t_mis_DataToSendReq* req = p.p_MisDataToSendReq;
  if (req == nullptr) return;
  p.p_MisDataToSendReq = nullptr;
  p.v_DataToSendIfOverflow = 0;
  // The kept reference travels with the message.
  if (Rtk05_2SendMsgToProcess(MIS_PROCESS, MIS_PROCESS, MIS_DATA_TO_SEND_REQ, req) != RTK_OK) RtkReleaseMemory(req);
}

void restore_parked_port() {
  const u8 port = v_mis_TransactionId_sync;
  if (port >= MIS_NB_PORTS) return;
  a_PortComEnv[port] = s_mis_ParkedPort;
  v_mis_TransactionId_sync = 255;
}

}  // namespace

void mis_SetSyncToolSeen(bool seen) { sync_tool_seen = seen; }

// ---- connections -------------------------------------------------------------------------------------------------
const t_OperationDescriptor* mis1_3ApplConnectReq(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_mis_ConnectReq*>(bytes_of(obj));
  const u8 type = req->v_ObjectType;
  const t_ProcessName from = sender_of(obj);
  tra1_3trace(MIS_PROCESS, "mis1_3ApplConnectReq ::  (pl_MisConnectReq->v_ObjectType) : %d", type);
  const u8 held = mis3_MediumInUse(type);
  if (held != MIS_NO_PROTOCOL) {
    mis_SendConnectErr(from, type, 0, 5, req->v_Profile);
    mis_SendMediumMsg(MIS_MMI_PROCESS, MIS_MEDIUM_IN_USE_IND, held, 0, 0);
    return nullptr;
  }
  const bool accepted = type == MIS_OBJECT_TRACE_UART || type == MIS_OBJECT_IRDA || type == MIS_OBJECT_BT ||
                        type == MIS_OBJECT_TRACE_USB;
  if (!accepted) {
    mis_SendConnectErr(from, type, 4, 15, req->v_Profile);
    return nullptr;
  }
  if (mis3_FreePortCount() == 0) {
    mis_SendConnectErr(from, type, 0, 9, req->v_Profile);
    return nullptr;
  }
  if (type == MIS_OBJECT_IRDA || type == MIS_OBJECT_BT) {
    const u8 medium = type == MIS_OBJECT_IRDA ? MIS_IRDA : MIS_BT;
    const t_mis_Medium* entry = mis3_FindMedium(medium);
    if (entry == nullptr || entry->v_ActivationStatus != MEDIUM_INITIALIZED ||
        (entry->v_RemoteService & MIS_SERVICE_OBEX) == 0) {
      mis_SendConnectErr(from, type, 1, type == MIS_OBJECT_IRDA ? 4 : 16, req->v_Profile);
      return nullptr;
    }
    const u8 port = mis3_5OpenPortCom(type, MIS_NO_CHANNEL);
    t_mis_PortCom& p = a_PortComEnv[port];
    p.v_Protocol = medium;
    p.v_DriverProcess = mis3_3SetDriverProcess(medium);
    p.v_Uart = entry->v_Uart;
    p.v_AppliProcess = from;
    p.v_Profile = req->v_Profile;
    mis3_ConnectOnDriver(port, req->a_RemoteDeviceAddress);
    return nullptr;
  }
  u8 uart = MIS_NO_UART;
  if (type == MIS_OBJECT_TRACE_UART) {
    uart = trace_uart_for_connect();
    if (uart == MIS_NO_UART) {
      mis_SendConnectErr(from, type, 0, 5, req->v_Profile);
      return nullptr;
    }
  }
  const u8 port = mis3_5OpenPortCom(type, MIS_NO_CHANNEL);
  t_mis_PortCom& p = a_PortComEnv[port];
  p.v_AppliProcess = from;
  p.v_AppliInstance = static_cast<u8>(obj->u_ReceivedObj.p_MessageAddress->s_Transmitter >> 8);
  p.v_Profile = req->v_Profile;
  if (uart != MIS_NO_UART) {
    p.v_Uart = uart;
    mis3_BookUart(uart, MIS_SL3);
  }
  mis3_ConnectOnDriver(port, nullptr);
  return nullptr;
}

static void answer_driver(u8 port, u8 result) {
  const t_mis_PortCom& p = a_PortComEnv[port];
  auto* rsp = static_cast<t_mis_DrvConnectRsp*>(mis_NewMessage(sizeof(t_mis_DrvConnectRsp)));
  if (rsp == nullptr) return;
  rsp->v_ObjectType = p.v_ObjectType;
  rsp->v_ChannelNb = p.v_ChannelNb;
  rsp->v_Result = result;
  mis_Send(p.v_DriverProcess, MIS_DRV_CONNECT_RSP, rsp);
}

const t_OperationDescriptor* mis1_4ApplConnectRsp(t_FsmObject* obj) {
  const u8 port = reinterpret_cast<const t_mis_ConnectRsp*>(bytes_of(obj))->v_ManTransactionId;
  if (!mis3_ValidPort(port) || a_PortComEnv[port].v_ConnectionState != MIS_CONNECTION_CLOSE) {
    mis_Defense(mis_Code(kFile, 4, 1), port);
    return nullptr;
  }
  t_mis_PortCom& p = a_PortComEnv[port];
  if (p.v_Protocol == MIS_DSL) {
    // The AT line: the driver connects now, on UART 0.
    mis3_BookUart(MIS_UART0, MIS_DSL);
    p.v_Uart = MIS_UART0;
    mis3_ConnectOnDriver(port, nullptr);
    return nullptr;
  }
  if (p.v_Protocol != MIS_MUX) mis_SendDeviceConnected(port);
  if (p.v_Protocol != MIS_USB) answer_driver(port, 0);  // a USB driver was answered at its indication
  p.v_ConnectionState = MIS_CONNECTION_OPEN;
  return nullptr;
}

const t_OperationDescriptor* mis1_5ApplConnectRej(t_FsmObject* obj) {
  const u8 port = reinterpret_cast<const t_mis_ConnectRsp*>(bytes_of(obj))->v_ManTransactionId;
  if (!mis3_ValidPort(port)) {
    mis_Defense(mis_Code(kFile, 5, 1), port);
    return nullptr;
  }
  if (a_PortComEnv[port].v_FromDriver != 0) answer_driver(port, 1);
  mis3_7ClosePortComEnv(port);
  return nullptr;
}

const t_OperationDescriptor* mis1_6ApplDisconnectReq(t_FsmObject* obj) {
  const u8 port = reinterpret_cast<const t_mis_DisconnectReq*>(bytes_of(obj))->v_ManTransactionId;
  const t_ProcessName from = sender_of(obj);
  if (!mis3_ValidPort(port)) {
    mis_Defense(mis_Code(kFile, 6, 1), port);
    return nullptr;
  }
  t_mis_PortCom& p = a_PortComEnv[port];
  if (p.v_Protocol == MIS_MUX) {
    auto* err = static_cast<t_mis_DisconnectErr*>(mis_NewMessage(sizeof(t_mis_DisconnectErr)));
    if (err != nullptr) {
      err->v_ManTransactionId = port;
      err->v_CauseSelect = 4;
      err->v_CauseValue = 15;
      mis_Send(from, MIS_DISCONNECT_ERR, err);
    }
    return nullptr;
  }
  if (p.v_Protocol == MIS_IRDA) {
    const t_mis_Medium* irda = mis3_FindMedium(MIS_IRDA);
    if (irda != nullptr) mis4_3MacroStartTimer(MIS_IRDA_TIMER, irda->v_RemoteDeviceTimeout, 0);
  }
  mis_SendPortMsg(from, MIS_DISCONNECT_CNF, port);
  if (port == v_mis_TransactionId_sync) {
    restore_parked_port();
    return nullptr;
  }
  // A pending connect is withdrawn at the driver too, so that the driver's side of the
  // service does not stay open with nobody behind it.
  mis3_DisconnectOnDriver(port);
  mis3_7ClosePortComEnv(port);
  return nullptr;
}

// ---- data ------------------------------------------------------------------------------------------------------
const t_OperationDescriptor* mis1_7ApplDataReq(t_FsmObject* obj) {
  u8* msg = bytes_of(obj);
  auto* req = reinterpret_cast<t_mis_DataReq*>(msg);
  const u8 port = req->v_ManTransactionId;
  if (!mis3_ValidPort(port) || a_PortComEnv[port].v_ConnectionState != MIS_CONNECTION_OPEN) {
    mis_Defense(mis_Code(kFile, 7, 1), port);
    return nullptr;
  }
  if (MIS_DATA_OFFSET + req->v_Length > req->s_Header.v_Length) {
    mis_Defense(mis_Code(kFile, 7, 2), req->v_Length);
    return nullptr;
  }
  const t_mis_PortCom& p = a_PortComEnv[port];
  const bool split = (p.v_Protocol == MIS_IRDA || p.v_Protocol == MIS_BT) && p.v_PacketSize != 0 &&
                     req->v_Length > p.v_PacketSize;
  if (split) {
    // The excess goes back to MIS as a request of its own.
    const u16 excess = static_cast<u16>(req->v_Length - p.v_PacketSize);
    auto* rest = static_cast<u8*>(mis_NewMessage(MIS_DATA_OFFSET + excess));
    if (rest == nullptr) return nullptr;
    auto* rest_req = reinterpret_cast<t_mis_DataReq*>(rest);
    rest_req->v_ManTransactionId = port;
    rest_req->v_ControlByte = req->v_ControlByte;
    rest_req->v_Length = excess;
    rest_req->v_ChannelNb = req->v_ChannelNb;
    std::memcpy(rest + MIS_DATA_OFFSET, msg + MIS_DATA_OFFSET + p.v_PacketSize, excess);
    mis_Send(MIS_PROCESS, MIS_DATA_REQ, rest);
    req->v_Length = p.v_PacketSize;
  }
  req->v_ManTransactionId = p.v_ObjectType;
  req->v_ChannelNb = p.v_ChannelNb;
  if (p.v_AppliProcess == MIS_ATP_PROCESS && p.v_AT_Mode == MIS_AT_PPP) req->v_ControlByte |= MIS_CTRL_RTS;
  mis_Forward(p.v_DriverProcess, MIS_DRV_DATA_REQ, msg);
  return nullptr;
}

const t_OperationDescriptor* mis1_8ApplDataToSendReq(t_FsmObject* obj) {
  auto* req = reinterpret_cast<t_mis_DataToSendReq*>(bytes_of(obj));
  const u8 port = req->v_ManTransactionId;
  if (!mis3_ValidPort(port) || a_PortComEnv[port].v_ConnectionState != MIS_CONNECTION_OPEN ||
      req->p_ReadFunctionToCall == nullptr) {
    mis_Defense(mis_Code(kFile, 8, 1), port);
    return nullptr;
  }
  t_mis_PortCom& p = a_PortComEnv[port];
  const bool continuation = sender_of(obj) == MIS_PROCESS;
  if (!continuation) {
    if (p.p_MisDataToSendReq != nullptr) {  // one send at a time per port
      mis_Defense(mis_Code(kFile, 8, 2), port);
      return nullptr;
    }
    p.v_RemainingLength = req->v_Length;
    p.ptr_Function = req->p_ReadFunctionToCall;
  } else if (req->v_Length > p.v_RemainingLength) {
    mis_Fatal(mis_Code(kFile, 8, 3));  // the remaining length grew
    return nullptr;
  }
  if (p.v_Protocol == MIS_USB && sync_tool_seen) {
    mis_SendPortMsg(p.v_AppliProcess, MIS_DATA_TO_SEND_CNF, port);
    return nullptr;
  }
  if (p.v_Overflow != 0) {
    // Parked until the driver says go.
    RtkLinkMemory(req);
    p.p_MisDataToSendReq = req;
    p.v_DataToSendIfOverflow = 1;
    return nullptr;
  }
  const u16 size = p.v_Protocol == MIS_USB && p.v_TxPacketSize != 0 ? p.v_TxPacketSize : p.v_PacketSize;
  const u16 chunk = static_cast<u16>(req->v_Length < size ? req->v_Length : size);
  auto* data = static_cast<u8*>(mis_NewMessage(MIS_DATA_OFFSET + chunk));
  if (data == nullptr) return nullptr;
  const u16 copied = chunk == 0 ? 0 : req->p_ReadFunctionToCall(port, data + MIS_DATA_OFFSET, chunk);
  if (copied > chunk) {
    RtkReleaseMemory(data);
    mis_Fatal(mis_Code(kFile, 8, 4));  // the application wrote beyond what was asked
    return nullptr;
  }
  auto* d = reinterpret_cast<t_mis_DataReq*>(data);
  d->v_ManTransactionId = p.v_ObjectType;
  d->v_Length = copied;
  d->v_ChannelNb = p.v_ChannelNb;
  if (copied != 0) {
    mis_Send(p.v_DriverProcess, MIS_DRV_DATA_REQ, data);
  } else {
    RtkReleaseMemory(data);
  }
  const u32 remaining = req->v_Length - copied;
  if (remaining != 0 && copied == 0) {
    // Nothing more from the application although it announced more: the send ends here.
    mis_Defense(mis_Code(kFile, 8, 5), remaining);
  }
  if (remaining == 0 || copied == 0) {
    p.v_RemainingLength = 0;
    mis_SendPortMsg(p.v_AppliProcess, MIS_DATA_TO_SEND_CNF, port);
    return nullptr;
  }
  req->v_Length = remaining;
  p.v_RemainingLength = remaining;
  mis_Forward(MIS_PROCESS, MIS_DATA_TO_SEND_REQ, req);
  return nullptr;
}

// ---- status ----------------------------------------------------------------------------------------------------
const t_OperationDescriptor* mis1_9ApplStatusReq(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_mis_StatusReq*>(bytes_of(obj));
  const u8 port = req->v_ManTransactionId;
  if (!mis3_ValidPort(port)) {
    mis_Defense(mis_Code(kFile, 9, 1), port);
    return nullptr;
  }
  t_mis_PortCom& p = a_PortComEnv[port];
  switch (req->v_Value) {
    case MIS_STATUS_SYNC:
      if (req->v_Process != MIS_NO_PROCESS && v_mis_TransactionId_sync == 255) {
        // Parked: the synchronisation application takes the port until it gives it back.
        s_mis_ParkedPort = p;
        v_mis_TransactionId_sync = port;
        p.v_AppliProcess = req->v_Process;
        p.v_AT_Mode = MIS_AT_DATA;
        mis_SendConnectInd(port);
        mis_SendDeviceConnected(port);
      } else {
        p.v_AT_Mode = MIS_AT_DATA_SYNC;
      }
      break;
    case MIS_STATUS_HANDOVER:
      p.v_AppliProcess = req->v_Process;
      p.v_AT_Mode = MIS_AT_DATA;
      replay_pending_send(port);
      break;
    case MIS_STATUS_COMMAND_MODE_REG: {
      p.v_AT_Mode = MIS_AT_COMMAND;
      auto* reg = static_cast<u8*>(mis_NewMessage(sizeof(t_MsgHeader) + 5));
      if (reg != nullptr) {
        const u8 body[5] = {100, 0, 0, MIS_PROCESS, 8};  // u16 100, then 0, 19, 8
        std::memcpy(reg + sizeof(t_MsgHeader), body, sizeof body);
        mis_Send(MIS_DSM_PROCESS, MIS_DSM_REGISTER_REQ, reg);
      }
      p.v_DsmRegistered = 1;
      mis4_CommandModeFlow(port);
      break;
    }
    case MIS_STATUS_COMMAND_MODE: p.v_AT_Mode = MIS_AT_COMMAND; break;
    case MIS_STATUS_SYNC_END: restore_parked_port(); break;
    default: mis_Defense(mis_Code(kFile, 9, 2), req->v_Value); break;
  }
  return nullptr;
}

// ---- media -----------------------------------------------------------------------------------------------------
const t_OperationDescriptor* mis1_10ApplActivateReq(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_mis_ActivateReq*>(bytes_of(obj));
  const u8 medium = req->v_SelectedMedium;
  const t_ProcessName from = sender_of(obj);
  const t_mis_Medium* existing = mis3_FindMedium(medium);
  if ((medium == MIS_IRDA || medium == MIS_BT) && existing != nullptr && existing->v_Pending != 0) {
    mis_SendMediumMsg(from, MIS_ACTIVATE_ERR, medium, 1, medium == MIS_IRDA ? 5 : 16);
    return nullptr;
  }
  const u8 driver = mis3_3SetDriverProcess(medium);
  if (driver == MIS_NO_PROCESS) {
    mis_SendMediumMsg(from, MIS_ACTIVATE_ERR, medium, 4, 15);
    return nullptr;
  }
  if (medium == MIS_MUX && existing != nullptr) {
    mis_Fatal(mis_Code(kFile, 10, 1));  // a second activation of the multiplexer
    return nullptr;
  }
  if (medium == MIS_BT && existing != nullptr) {
    mis_SendMediumMsg(MIS_MMI_PROCESS, MIS_ACTIVATE_ERR, medium, 1, 17);
    return nullptr;
  }
  const u8 uart = mis3_FixedUart(medium);
  if (uart != MIS_NO_UART) {
    // What uses the UART gives way: the AT line closes, the factory-test port closes, a
    // trace port moves to the other UART or closes.
    if (a_mis_UartEnv[uart].v_Medium == MIS_DSL) mis3_13CloseATPandDSL();
    mis3_32CloseTATorTrace(uart);
  }
  t_mis_Medium* entry = mis3_34OpenUartAndMedium(medium, uart);
  if (entry == nullptr) {
    mis_SendMediumMsg(from, MIS_ACTIVATE_ERR, medium, 4, 15);
    return nullptr;
  }
  entry->v_RemoteService = req->v_RemoteService;
  entry->v_RemoteDeviceTimeout = req->v_RemoteDeviceTimeout;
  entry->v_Initiator = req->v_Initiator;
  entry->v_Requester = from;
  v_mis_RemoteService = req->v_RemoteService;
  auto* init = static_cast<t_mis_DrvInitReq*>(mis_NewMessage(sizeof(t_mis_DrvInitReq)));
  if (init != nullptr) {
    init->v_Medium = medium;
    init->v_Uart = uart;
    mis_Send(driver, MIS_DRV_INIT_REQ, init);
  }
  if (medium == MIS_IRDA) {
    auto* bt = static_cast<t_mis_DrvInitReq*>(mis_NewMessage(sizeof(t_mis_DrvInitReq)));
    if (bt != nullptr) {
      bt->v_Medium = medium;
      bt->v_Uart = uart;
      mis_Send(MIS_BT_PROCESS, MIS_DRV_INIT_REQ, bt);
    }
    mis4_3MacroStartTimer(MIS_IRDA_TIMER, req->v_RemoteDeviceTimeout, 0);
  } else if (medium == MIS_MUX) {
    mis4_3MacroStartTimer(MIS_MUX_TIMER, req->v_RemoteDeviceTimeout, 0);
  }
  return nullptr;
}

const t_OperationDescriptor* mis1_12ApplDeactivateReq(t_FsmObject* obj) {
  const u8 medium = reinterpret_cast<const t_mis_DesactivateReq*>(bytes_of(obj))->v_Medium;
  const t_ProcessName from = sender_of(obj);
  const u8 driver = mis3_3SetDriverProcess(medium);
  if (driver == MIS_DSL_PROCESS || driver == MIS_SL3_PROCESS || driver == MIS_USB_PROCESS ||
      driver == MIS_UTRACE_PROCESS) {
    mis_Fatal(mis_Code(kFile, 12, 1));  // these media are never deactivated
    return nullptr;
  }
  t_mis_Medium* entry = mis3_FindMedium(medium);
  if (medium == MIS_MUX || driver == MIS_NO_PROCESS || entry == nullptr) {
    mis_SendMediumMsg(from, MIS_DEACTIVATE_ERR, medium, 4, 15);
    return nullptr;
  }
  entry->v_Requester = from;
  mis2_DeinitMedium(entry, from == MIS_ATP_PROCESS ? ATP_REQ_DEACT : MMI_REQ_DEACT);
  return nullptr;
}

const t_OperationDescriptor* mis1_13MediumTimerExpired(t_FsmObject* obj) {
  const u8 medium = (obj->u_ReceivedObj.v_TimerID & 0xFFFF) == MIS_IRDA_TIMER ? MIS_IRDA : MIS_MUX;
  t_mis_Medium* entry = mis3_FindMedium(medium);
  if (entry != nullptr) mis2_DeinitMedium(entry, TIMER_MEDIUM_EXPIRE);
  return nullptr;
}

// ---- everything else: the factory test tool's traffic -------------------------------------------------------
// The whole message, its header encoded byte by byte (little-endian), is sent to the PC
// tool on the first open factory-test port. Without one it is dropped with a trace (a
// defence report here would come back as factory-test traffic).
const t_OperationDescriptor* mis1_11ApplAllOthersMessages(t_FsmObject* obj) {
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE) {
    tra1_3trace(MIS_PROCESS, "MIS unexpected object %u", obj->v_TypeOfObj);
    return nullptr;
  }
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  u8 port = mis3_4GetPortComId(MIS_OBJECT_TAT_UART, MIS_NO_CHANNEL);
  if (port == MIS_NO_PORT) port = mis3_4GetPortComId(MIS_OBJECT_TAT_USB, MIS_NO_CHANNEL);
  if (port == MIS_NO_PORT || m->v_Length < sizeof(t_MsgHeader)) {
    tra1_3trace(MIS_PROCESS, "mis1_11ApplAllOthersMessages: 0x%04X dropped", m->v_OperationType);
    return nullptr;
  }
  const t_mis_PortCom& p = a_PortComEnv[port];
  auto* data = static_cast<u8*>(mis_NewMessage(MIS_DATA_OFFSET + m->v_Length));
  if (data == nullptr) return nullptr;
  auto* d = reinterpret_cast<t_mis_DataReq*>(data);
  d->v_ManTransactionId = p.v_ObjectType;
  d->v_Length = m->v_Length;
  d->v_ChannelNb = p.v_ChannelNb;
  u8* out = data + MIS_DATA_OFFSET;
  const u16 header[4] = {m->v_Length, m->s_Transmitter, m->s_Receiver, m->v_OperationType};
  for (u32 i = 0; i < 4; ++i) {
    out[2 * i] = static_cast<u8>(header[i]);
    out[2 * i + 1] = static_cast<u8>(header[i] >> 8);
  }
  std::memcpy(out + sizeof(t_MsgHeader), reinterpret_cast<const u8*>(m) + sizeof(t_MsgHeader),
              m->v_Length - sizeof(t_MsgHeader));
  mis_Send(p.v_DriverProcess, MIS_DRV_DATA_REQ, data);
  return nullptr;
}
