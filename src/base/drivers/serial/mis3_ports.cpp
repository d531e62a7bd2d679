// MIS: the port table, the UART and medium tables, the tables that derive a port's medium
// and processes from its object type, and the helpers that open, move and close ports.
//
// A port is free (object type 254), pending (CLOSE: a connect is under way at the driver
// or with the application) or open. A UART is booked by one medium at a time; SL3 may
// carry several ports on one UART. Users: every handler of MIS. Load: a connect or a
// close; a lookup per data message.
#include <cstring>

#include "init/defense.h"
#include "init/din_status.h"
#include "mis_internal.h"
#include "serial/dsl.h"
#include "trace/trace.h"

t_mis_PortCom a_PortComEnv[MIS_NB_PORTS];
t_mis_UartEnv a_mis_UartEnv[2];
t_mis_Medium a_mis_MediumEnv[2];
u8 v_mis_TransactionId_sync = 255;
u8 v_mis_ActiveMedium = MIS_NO_PROTOCOL;
u8 v_mis_PrevActiveMedium = MIS_NO_PROTOCOL;
u8 v_mis_RemoteService = 0;
t_mis_PortCom s_mis_ParkedPort;
const t_mis_DataPathHooks* p_mis_DataPathHooks = nullptr;

namespace {

constexpr u8 kFile = 3;
constexpr u8 NO = MIS_NO_PROCESS;

// What an object type means: its medium and the application process it serves.
struct t_mis_ObjectRow {
  u8 medium;
  u8 appli;
};
constexpr t_mis_ObjectRow kObjects[] = {
    {MIS_SL3, NO},                        // 0 kernel messages over the framed link
    {MIS_DSL, MIS_ATP_PROCESS},           // 1 AT line
    {MIS_NO_PROTOCOL, MIS_ATP_PROCESS},   // 2
    {MIS_NO_PROTOCOL, MIS_ATP_PROCESS},   // 3
    {MIS_SL3, MIS_TRACE_PROCESS},         // 4 trace on the serial line
    {MIS_NO_PROTOCOL, NO},                // 5 IrDA
    {MIS_DSL, MIS_OBEX_PROCESS},          // 6
    {MIS_NO_PROTOCOL, MIS_ATP_PROCESS},   // 7
    {MIS_BT, MIS_ATP_PROCESS},            // 8
    {MIS_NO_PROTOCOL, MIS_OBEX_PROCESS},  // 9
    {MIS_NO_PROTOCOL, NO},                // 10
    {MIS_BT, MIS_ATP_PROCESS},            // 11
    {MIS_SL3, MIS_TAT_PROCESS},           // 12 factory test on the serial line
    {MIS_MUX, MIS_ATP_PROCESS},           // 13
    {MIS_USB, MIS_ATP_PROCESS},           // 14
    {MIS_UTRACE, MIS_TRACE_PROCESS},      // 15 trace over USB
    {MIS_UTAT, MIS_TAT_PROCESS},          // 16 factory test over USB
    {MIS_BT, MIS_ATP_PROCESS},            // 17
};
constexpr u8 kNbObjects = sizeof kObjects / sizeof kObjects[0];

// The driver process of each medium (index = medium).
constexpr u8 kDrivers[MIS_NO_PROTOCOL + 1] = {
    MIS_SL3_PROCESS, MIS_DSL_PROCESS, MIS_USB_PROCESS, MIS_UTRACE_PROCESS, NO,
    MIS_IRDA_PROCESS, MIS_BT_PROCESS, MIS_MUX_PROCESS, NO,
};

// a_mis_Uart_Medium_Ability: the UART a medium always uses, rows ended by medium 8.
struct t_mis_UartAbility {
  u8 medium;
  u8 uart;
};
constexpr t_mis_UartAbility a_mis_Uart_Medium_Ability[] = {
    {MIS_SL3, MIS_NO_UART}, {MIS_DSL, MIS_UART0}, {MIS_MUX, MIS_UART0},
    {MIS_IRDA, MIS_UART1},  {MIS_BT, MIS_UART1},  {MIS_NO_PROTOCOL, MIS_NO_UART},
};

bool port_uses_uart(const t_mis_PortCom& p, u8 uart, u8 medium) {
  return p.v_ObjectType != MIS_OBJECT_FREE && p.v_Uart == uart && p.v_Protocol == medium;
}

}  // namespace

// ---- reports ----------------------------------------------------------------------------------------------
void mis_Defense(u32 code, u32 value) {
  tra1_3trace(MIS_PROCESS, "MIS defence 0x%08X (%u)", static_cast<unsigned>(code), static_cast<unsigned>(value));
  din3_0GeneralDefense(DIN_NON_FATAL, code, value, 0);
}

void mis_Fatal(u32 code) { din3_0GeneralDefense(DIN_FATAL, code, 0, 0); }

// ---- tables -----------------------------------------------------------------------------------------------
u8 mis3_1SetProtocol(u8 object_type) {
  return object_type < kNbObjects ? kObjects[object_type].medium : static_cast<u8>(MIS_NO_PROTOCOL);
}

u8 mis3_2SetAppliProcess(u8 object_type) { return object_type < kNbObjects ? kObjects[object_type].appli : NO; }

u8 mis3_3SetDriverProcess(u8 medium) { return medium <= MIS_NO_PROTOCOL ? kDrivers[medium] : NO; }

u8 mis3_FixedUart(u8 medium) {
  for (const t_mis_UartAbility* row = a_mis_Uart_Medium_Ability; row->medium != MIS_NO_PROTOCOL; ++row) {
    if (row->medium == medium) return row->uart;
  }
  return MIS_NO_UART;
}

// ---- ports ------------------------------------------------------------------------------------------------
void mis3_0ClearPort(u8 port) {
  t_mis_PortCom& p = a_PortComEnv[port];
  std::memset(&p, 0, sizeof p);
  p.v_ConnectionState = MIS_CONNECTION_CLOSE;
  p.v_ObjectType = MIS_OBJECT_FREE;
  p.v_Protocol = MIS_NO_PROTOCOL;
  p.v_Uart = MIS_NO_UART;
  p.v_AppliProcess = NO;
  p.v_DriverProcess = NO;
  p.v_AppliInstance = 0;
  p.v_DriverInstance = 0;
  p.v_AT_Mode = MIS_AT_PPP;
  p.v_Profile = 255;
  p.v_ChannelNb = MIS_NO_CHANNEL;
}

bool mis3_ValidPort(u8 port) { return port < MIS_NB_PORTS && a_PortComEnv[port].v_ObjectType != MIS_OBJECT_FREE; }

u8 mis3_FreePortCount() {
  u8 n = 0;
  for (const t_mis_PortCom& p : a_PortComEnv) n = static_cast<u8>(n + (p.v_ObjectType == MIS_OBJECT_FREE ? 1 : 0));
  return n;
}

u8 mis3_5OpenPortCom(u8 object_type, u8 channel) {
  for (u8 i = 0; i < MIS_NB_PORTS; ++i) {
    if (a_PortComEnv[i].v_ObjectType != MIS_OBJECT_FREE) continue;
    mis3_0ClearPort(i);
    t_mis_PortCom& p = a_PortComEnv[i];
    p.v_ObjectType = object_type;
    p.v_Protocol = mis3_1SetProtocol(object_type);
    p.v_AppliProcess = mis3_2SetAppliProcess(object_type);
    p.v_DriverProcess = mis3_3SetDriverProcess(p.v_Protocol);
    p.v_Uart = mis3_FixedUart(p.v_Protocol);
    p.v_ChannelNb = channel;
    if (p.v_Protocol == MIS_DSL) p.v_PacketSize = MIS_DSL_PACKET_SIZE;
    return i;
  }
  return MIS_NO_PORT;
}

void mis3_7ClosePortComEnv(u8 port) {
  if (port >= MIS_NB_PORTS) return;
  t_mis_PortCom& p = a_PortComEnv[port];
  if (p.p_MisDataToSendReq != nullptr) RtkReleaseMemory(p.p_MisDataToSendReq);
  const u8 uart = p.v_Uart;
  const u8 medium = p.v_Protocol;
  mis3_0ClearPort(port);
  if (uart >= MIS_NO_UART || a_mis_UartEnv[uart].v_UartStatus != MIS_UART_BOOKED ||
      a_mis_UartEnv[uart].v_Medium != medium) {
    return;
  }
  // The UART stays booked while another port of the medium or the active medium uses it.
  for (const t_mis_PortCom& other : a_PortComEnv) {
    if (port_uses_uart(other, uart, medium)) return;
  }
  for (const t_mis_Medium& m : a_mis_MediumEnv) {
    if (m.v_ActivationStatus == MEDIUM_INITIALIZED && m.v_Medium == medium && m.v_Uart == uart) return;
  }
  mis3_FreeUart(uart);
}

u8 mis3_FindPort(u8 object_type, u8 driver, u8 channel, u8 state) {
  for (u8 i = 0; i < MIS_NB_PORTS; ++i) {
    const t_mis_PortCom& p = a_PortComEnv[i];
    if (p.v_ObjectType != object_type) continue;
    if (driver != NO && p.v_DriverProcess != driver) continue;
    if (channel != MIS_NO_CHANNEL && p.v_ChannelNb != MIS_NO_CHANNEL && p.v_ChannelNb != channel) continue;
    if (state != 0xFF && p.v_ConnectionState != state) continue;
    return i;
  }
  return MIS_NO_PORT;
}

u8 mis3_4GetPortComId(u8 object_type, u8 channel) {
  for (u8 i = 0; i < MIS_NB_PORTS; ++i) {
    const t_mis_PortCom& p = a_PortComEnv[i];
    if (p.v_ObjectType == object_type && p.v_ConnectionState == MIS_CONNECTION_OPEN &&
        (channel == MIS_NO_CHANNEL || p.v_ChannelNb == channel)) {
      return i;
    }
  }
  return MIS_NO_PORT;
}

// ---- UARTs --------------------------------------------------------------------------------------------------
void mis3_BookUart(u8 uart, u8 medium) {
  if (uart >= MIS_NO_UART) return;
  a_mis_UartEnv[uart].v_UartStatus = MIS_UART_BOOKED;
  a_mis_UartEnv[uart].v_Medium = medium;
}

void mis3_FreeUart(u8 uart) {
  if (uart >= MIS_NO_UART) return;
  a_mis_UartEnv[uart].v_UartStatus = MIS_UART_NOT_BOOKED;
  a_mis_UartEnv[uart].v_Medium = MIS_NO_PROTOCOL;
}

bool mis3_UartAvailableFor(u8 uart, u8 medium) {
  if (uart >= MIS_NO_UART) return false;
  return a_mis_UartEnv[uart].v_UartStatus == MIS_UART_NOT_BOOKED || a_mis_UartEnv[uart].v_Medium == medium;
}

u8 mis3_TraceUart() { return v_din_TraceOnUart0 == 1 ? MIS_UART0 : MIS_UART1; }

u8 mis3_TatUart() { return v_din_tatUart == 1 ? MIS_UART1 : MIS_UART0; }

// ---- media --------------------------------------------------------------------------------------------------
t_mis_Medium* mis3_FindMedium(u8 medium) {
  for (t_mis_Medium& m : a_mis_MediumEnv) {
    if (m.v_Medium == medium && (m.v_ActivationStatus == MEDIUM_INITIALIZED || m.v_Pending != 0)) return &m;
  }
  return nullptr;
}

t_mis_Medium* mis3_34OpenUartAndMedium(u8 medium, u8 uart) {
  for (t_mis_Medium& m : a_mis_MediumEnv) {
    if (m.v_ActivationStatus == MEDIUM_INITIALIZED || m.v_Pending != 0) continue;
    m = t_mis_Medium{};
    m.v_ActivationStatus = MEDIUM_NOT_INITIALIZED;
    m.v_Medium = medium;
    m.v_Uart = uart;
    m.v_Pending = 1;
    m.v_Requester = MIS_NO_PROCESS;
    mis3_BookUart(uart, medium);
    return &m;
  }
  return nullptr;
}

void mis3_31FreeUartAndMedium(t_mis_Medium* entry) {
  if (entry == nullptr) return;
  if (entry->v_Uart < MIS_NO_UART && a_mis_UartEnv[entry->v_Uart].v_Medium == entry->v_Medium) {
    mis3_FreeUart(entry->v_Uart);
  }
  if (v_mis_ActiveMedium == entry->v_Medium) {
    v_mis_ActiveMedium = v_mis_PrevActiveMedium;
    v_mis_PrevActiveMedium = MIS_NO_PROTOCOL;
  }
  *entry = t_mis_Medium{};
  entry->v_ActivationStatus = MEDIUM_NOT_INITIALIZED;
  entry->v_Medium = MIS_NO_PROTOCOL;
  entry->v_Uart = MIS_NO_UART;
}

u8 mis3_36FindPrevConnectedMedium() {
  for (const t_mis_Medium& m : a_mis_MediumEnv) {
    if (m.v_ActivationStatus == MEDIUM_INITIALIZED) return m.v_Medium;
  }
  return MIS_NO_PROTOCOL;
}

// A medium holds a service while it is active or one of its ports is open.
static bool medium_holds(u8 medium) {
  for (const t_mis_Medium& m : a_mis_MediumEnv) {
    if (m.v_Medium == medium && m.v_ActivationStatus == MEDIUM_INITIALIZED) return true;
  }
  for (const t_mis_PortCom& p : a_PortComEnv) {
    if (p.v_ObjectType != MIS_OBJECT_FREE && p.v_Protocol == medium && p.v_ConnectionState == MIS_CONNECTION_OPEN) {
      return true;
    }
  }
  return false;
}

u8 mis3_MediumInUse(u8 object_type) {
  u8 first = MIS_NO_PROTOCOL;
  u8 second = MIS_NO_PROTOCOL;
  switch (object_type) {
    case 2: case 3: case 5: case 7: first = MIS_BT; second = MIS_USB; break;
    case 8: first = MIS_USB; second = MIS_IRDA; break;
    case 14: first = MIS_BT; second = MIS_IRDA; break;
    default: return MIS_NO_PROTOCOL;
  }
  if (medium_holds(first)) return first;
  if (medium_holds(second)) return second;
  return MIS_NO_PROTOCOL;
}

// ---- messages out -------------------------------------------------------------------------------------------
void* mis_NewMessage(u32 size) {
  void* msg = RtkGetMemory(size);
  if (msg == nullptr) {
    tra1_3trace(MIS_PROCESS, "MIS no memory for %u bytes", static_cast<unsigned>(size));
    return nullptr;
  }
  std::memset(static_cast<u8*>(msg) + sizeof(t_MsgHeader), 0, size - sizeof(t_MsgHeader));
  return msg;
}

void mis_Send(t_ProcessName to, t_OperationType operation, void* message) {
  if (message == nullptr) return;
  if (Rtk05_2SendMsgToProcess(MIS_PROCESS, to, operation, message) != RTK_OK) RtkReleaseMemory(message);
}

void mis_Forward(t_ProcessName to, t_OperationType operation, void* message) {
  RtkLinkMemory(message);
  if (Rtk05_2SendMsgToProcess(MIS_PROCESS, to, operation, message) != RTK_OK) RtkReleaseMemory(message);
}

void mis_SendConnectErr(t_ProcessName to, u8 object_type, u8 cause_select, u8 cause_value, u8 profile) {
  auto* err = static_cast<t_mis_ConnectErr*>(mis_NewMessage(sizeof(t_mis_ConnectErr)));
  if (err == nullptr) return;
  err->v_ObjectType = object_type;
  err->v_CauseSelect = cause_select;
  err->v_CauseValue = cause_value;
  err->v_Profile = profile;
  mis_Send(to, MIS_CONNECT_ERR, err);
}

void mis_SendPortMsg(t_ProcessName to, t_OperationType operation, u8 port) {
  auto* m = static_cast<t_mis_PortMsg*>(mis_NewMessage(sizeof(t_mis_PortMsg)));
  if (m == nullptr) return;
  m->v_ManTransactionId = port;
  mis_Send(to, operation, m);
}

void mis_SendMediumMsg(t_ProcessName to, t_OperationType operation, u8 medium, u8 cause_select, u8 cause_value) {
  auto* m = static_cast<t_mis_MediumMsg*>(mis_NewMessage(sizeof(t_mis_MediumMsg)));
  if (m == nullptr) return;
  m->v_Medium = medium;
  m->v_CauseSelect = cause_select;
  m->v_CauseValue = cause_value;
  const t_mis_Medium* entry = mis3_FindMedium(medium);
  m->v_RemoteService = entry != nullptr ? entry->v_RemoteService : 0;
  mis_Send(to, operation, m);
}

void mis_SendStatusInd(t_ProcessName to, u8 port, u8 select, u8 value) {
  auto* m = static_cast<t_mis_StatusInd*>(mis_NewMessage(sizeof(t_mis_StatusInd)));
  if (m == nullptr) return;
  m->v_ManTransactionId = port;
  m->v_StatusSelect = select;
  m->v_Value = value;
  mis_Send(to, MIS_STATUS_IND, m);
}

void mis_SendDeviceConnected(u8 port) {
  const t_mis_PortCom& p = a_PortComEnv[port];
  // The user interface shows the connection.
  auto* m = static_cast<t_mis_DeviceConnectedInd*>(mis_NewMessage(sizeof(t_mis_DeviceConnectedInd)));
  if (m == nullptr) return;
  m->v_Medium = p.v_Protocol;
  m->v_ServiceType = p.v_ObjectType;
  m->s_DeviceInfo = p.s_DeviceInfo;
  mis_Send(MIS_MMI_PROCESS, MIS_DEVICE_CONNECTED_IND, m);
}

void mis_SendConnectInd(u8 port) {
  const t_mis_PortCom& p = a_PortComEnv[port];
  auto* m = static_cast<t_mis_ConnectInd*>(mis_NewMessage(sizeof(t_mis_ConnectInd)));
  if (m == nullptr) return;
  m->v_ManTransactionId = port;
  m->v_ObjectType = p.v_ObjectType;
  m->v_PacketSize = p.v_PacketSize;
  m->v_ChannelNb = p.v_ChannelNb;
  m->v_Profile = p.v_Profile;
  mis_Send(p.v_AppliProcess, MIS_CONNECT_IND, m);
}

void mis_SendConnectCnf(u8 port) {
  const t_mis_PortCom& p = a_PortComEnv[port];
  auto* m = static_cast<t_mis_ConnectCnf*>(mis_NewMessage(sizeof(t_mis_ConnectCnf)));
  if (m == nullptr) return;
  m->v_ManTransactionId = port;
  m->v_PacketSize = p.v_PacketSize;
  m->s_DeviceInfo = p.s_DeviceInfo;
  m->v_Profile = p.v_Profile;
  mis_Send(p.v_AppliProcess, MIS_CONNECT_CNF, m);
}

// ---- ports on their drivers ------------------------------------------------------------------------------
void mis3_ConnectOnDriver(u8 port, const u8* remote_address) {
  const t_mis_PortCom& p = a_PortComEnv[port];
  if (p.v_DriverProcess == NO) return;
  auto* req = static_cast<t_mis_DrvConnectReq*>(mis_NewMessage(sizeof(t_mis_DrvConnectReq)));
  if (req == nullptr) return;
  req->v_ObjectType = p.v_ObjectType;
  req->v_Uart = p.v_Uart;
  req->v_ChannelNb = p.v_ChannelNb;
  req->v_Profile = p.v_Profile;
  if (remote_address != nullptr) std::memcpy(req->a_RemoteDeviceAddress, remote_address, 6);
  mis_Send(p.v_DriverProcess, MIS_DRV_CONNECT_REQ, req);
}

void mis3_DisconnectOnDriver(u8 port) {
  const t_mis_PortCom& p = a_PortComEnv[port];
  if (p.v_DriverProcess == NO || Rtk05_16RealProcess(p.v_DriverProcess) == 0) return;
  auto* req = static_cast<t_mis_DrvConnectReq*>(mis_NewMessage(sizeof(t_mis_DrvConnectReq)));
  if (req == nullptr) return;
  req->v_ObjectType = p.v_ObjectType;
  req->v_Uart = p.v_Uart;
  req->v_ChannelNb = p.v_ChannelNb;
  mis_Send(p.v_DriverProcess, MIS_DRV_DISCONNECT_REQ, req);
}

void mis3_ClosePortAndTell(u8 port) {
  if (!mis3_ValidPort(port)) return;
  const u8 appli = a_PortComEnv[port].v_AppliProcess;
  mis3_DisconnectOnDriver(port);
  if (appli != NO) mis_SendPortMsg(appli, MIS_DISCONNECT_IND, port);
  mis3_7ClosePortComEnv(port);
}

void mis3_11SwitchUart(u8 port, u8 new_uart) {
  t_mis_PortCom& p = a_PortComEnv[port];
  const u8 old_uart = p.v_Uart;
  tra1_3trace(MIS_PROCESS, "mis3_11SwitchUart port %u UART %u -> %u", port, old_uart, new_uart);
  mis3_DisconnectOnDriver(port);
  p.v_Uart = new_uart;
  bool old_in_use = false;
  for (const t_mis_PortCom& other : a_PortComEnv) old_in_use = old_in_use || port_uses_uart(other, old_uart, p.v_Protocol);
  if (!old_in_use && old_uart < MIS_NO_UART && a_mis_UartEnv[old_uart].v_Medium == p.v_Protocol) mis3_FreeUart(old_uart);
  mis3_BookUart(new_uart, p.v_Protocol);
  if (p.v_ObjectType == MIS_OBJECT_TRACE_UART) {
    if (new_uart == MIS_UART1) {
      v_din_Uart1_speed = v_din_Uart0_speed;
      v_din_TraceOnUart0 = 0;
    } else {
      v_din_TraceOnUart0 = 1;
    }
  }
  p.v_Reconnecting = 1;
  mis3_ConnectOnDriver(port, nullptr);
}

void mis3_13CloseATPandDSL() {
  for (u8 i = 0; i < MIS_NB_PORTS; ++i) {
    const t_mis_PortCom& p = a_PortComEnv[i];
    if (p.v_ObjectType == MIS_OBJECT_FREE || p.v_Protocol != MIS_DSL) continue;
    mis3_ClosePortAndTell(i);
  }
  if (a_mis_UartEnv[MIS_UART0].v_Medium == MIS_DSL) mis3_FreeUart(MIS_UART0);
}

void mis3_32CloseTATorTrace(u8 uart) {
  const u8 other = uart == MIS_UART0 ? MIS_UART1 : MIS_UART0;
  for (u8 i = 0; i < MIS_NB_PORTS; ++i) {
    const t_mis_PortCom& p = a_PortComEnv[i];
    if (p.v_ObjectType == MIS_OBJECT_FREE || p.v_Protocol != MIS_SL3 || p.v_Uart != uart) continue;
    if (p.v_ObjectType == MIS_OBJECT_TRACE_UART && mis3_UartAvailableFor(other, MIS_SL3)) {
      mis3_11SwitchUart(i, other);
    } else {
      mis3_ClosePortAndTell(i);
    }
  }
}

void mis3_27CloseAllChannel(u8 medium) {
  for (u8 i = 0; i < MIS_NB_PORTS; ++i) {
    if (a_PortComEnv[i].v_ObjectType != MIS_OBJECT_FREE && a_PortComEnv[i].v_Protocol == medium) {
      mis3_ClosePortAndTell(i);
    }
  }
}

void mis3_OpenAtPortOnDsl() {
  if (mis3_FindPort(MIS_OBJECT_AT_DSL, NO, MIS_NO_CHANNEL, 0xFF) != MIS_NO_PORT) return;  // already there
  if (!mis3_UartAvailableFor(MIS_UART0, MIS_DSL) && a_mis_UartEnv[MIS_UART0].v_Medium != MIS_SL3) {
    mis_Defense(mis_Code(kFile, 40, 1), a_mis_UartEnv[MIS_UART0].v_Medium);  // UART 0 held by an active medium
    return;
  }
  mis3_32CloseTATorTrace(MIS_UART0);
  const u8 port = mis3_5OpenPortCom(MIS_OBJECT_AT_DSL, MIS_NO_CHANNEL);
  if (port == MIS_NO_PORT) {
    mis_Defense(mis_Code(kFile, 40, 2), 0);
    return;
  }
  mis3_BookUart(MIS_UART0, MIS_DSL);
  a_PortComEnv[port].v_PacketSize = MIS_DSL_PACKET_SIZE;
  mis_SendConnectInd(port);
  mis_SendDeviceConnected(port);
}

u8 mis3_OpenTatPort(u8 object_type) {
  if (mis3_FindPort(object_type, NO, MIS_NO_CHANNEL, 0xFF) != MIS_NO_PORT) return MIS_NO_PORT;  // already there
  const u8 medium = mis3_1SetProtocol(object_type);
  const u8 uart = medium == MIS_SL3 ? mis3_TatUart() : static_cast<u8>(MIS_NO_UART);
  if (uart != MIS_NO_UART && !mis3_UartAvailableFor(uart, medium)) {
    mis_Defense(mis_Code(kFile, 41, 1), uart);
    return MIS_NO_PORT;
  }
  const u8 port = mis3_5OpenPortCom(object_type, MIS_NO_CHANNEL);
  if (port == MIS_NO_PORT) return MIS_NO_PORT;
  a_PortComEnv[port].v_Uart = uart;
  mis3_BookUart(uart, medium);
  mis3_ConnectOnDriver(port, nullptr);
  return port;
}

// ---- names --------------------------------------------------------------------------------------------------
constexpr t_NameRow a_mis_MediumNames[] = {
    {MIS_SL3, "MIS_SL3"},   {MIS_DSL, "MIS_DSL"}, {MIS_USB, "MIS_USB"}, {MIS_UTRACE, "MIS_UTRACE"},
    {MIS_UTAT, "MIS_UTAT"}, {MIS_IRDA, "MIS_IRDA"}, {MIS_BT, "MIS_BT"}, {MIS_MUX, "MIS_MUX"},
    {MIS_NO_PROTOCOL, "MIS_NO_PROTOCOL"},
};

const char* mis_MediumName(u8 medium) { return NameOf(a_mis_MediumNames, medium); }


const char* mis_OperationName(u16 operation) { return NameOf(a_mis_OperationNames, operation); }

constexpr t_StateName a_mis_StateNames[] = {{s_mis_Init, "s_mis_Init"}, {s_mis_Idle, "s_mis_Idle"}};
const t_ProcessNames s_NAMES_MIS = {"MIS", a_mis_StateNames, a_mis_OperationNames, {}};

const char* mis_StateName(const t_OperationDescriptor* state) {
  for (const t_StateName& s : a_mis_StateNames) {
    if (s.p_State == state) return s.p_Name;
  }
  return "?";
}
