// The serial interface manager MIS (process 19, task 8): what its clients and its driver
// processes need.
//
// Applications (the AT server, OBEX, the trace process, the factory test process, the PPP
// server) ask MIS for a connection of an object type; MIS derives the medium and its
// driver process from the type, books a UART where the medium needs one, keeps a table of
// twenty ports and relays data both ways. Port numbers (the "transaction identifier" of
// the messages) are indexes into that table.
//
//   application --0x13xx--> MIS --0x13Ax/0x13Bx--> driver process (SL3, DSL, USB, ...)
//                <--0x13xx--     <--0x13Ax/0x13Bx--
//
// Messages that carry a pointer are packed to 4 bytes: the usable bytes of a kernel
// cluster are only 4-byte aligned. Data travels after the fixed part of t_mis_DataReq at
// MIS_DATA_OFFSET from the start of the message.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

// ---- processes around MIS ------------------------------------------------------------------------
constexpr t_ProcessName MIS_PROCESS = 19;
constexpr t_ProcessName MIS_ENV_PROCESS = 9;
constexpr t_ProcessName MIS_OBEX_PROCESS = 22;
constexpr t_ProcessName MIS_DSM_PROCESS = 33;     // data service manager
constexpr t_ProcessName MIS_IP_PROCESS = 41;      // IP stack (its PPP server)
constexpr t_ProcessName MIS_MMI_PROCESS = 54;     // user interface
constexpr t_ProcessName MIS_ATP_PROCESS = 56;     // AT server
constexpr t_ProcessName MIS_TRACE_PROCESS = 66;
constexpr t_ProcessName MIS_TAT_PROCESS = 68;     // factory test
constexpr t_ProcessName MIS_BT_PROCESS = 73;
constexpr t_ProcessName MIS_DSL_PROCESS = 83;
constexpr t_ProcessName MIS_SL3_PROCESS = 84;
constexpr t_ProcessName MIS_MUX_PROCESS = 85;
constexpr t_ProcessName MIS_JAVA_PROCESS = 97;
constexpr t_ProcessName MIS_USB_PROCESS = 99;
constexpr t_ProcessName MIS_UTRACE_PROCESS = 100;
constexpr t_ProcessName MIS_IRDA_PROCESS = 148;   // configured nowhere: IrDA never has a driver
constexpr t_ProcessName MIS_NO_PROCESS = 255;

// ---- media, UARTs, object types ---------------------------------------------------------------------
enum t_mis_SelectedMedium : u8 {
  MIS_SL3 = 0,
  MIS_DSL = 1,
  MIS_USB = 2,
  MIS_UTRACE = 3,
  MIS_UTAT = 4,
  MIS_IRDA = 5,
  MIS_BT = 6,
  MIS_MUX = 7,
  MIS_NO_PROTOCOL = 8,
};
// The name of a medium ("MIS_SL3"), or "?".
const char* mis_MediumName(u8 medium);

enum t_mis_Uart : u8 { MIS_UART0 = 0, MIS_UART1 = 1, MIS_NO_UART = 2 };

// Object types (a byte given by applications and drivers).
constexpr u8 MIS_OBJECT_MESSAGES = 0;     // kernel messages over the framed link
constexpr u8 MIS_OBJECT_AT_DSL = 1;       // AT line on the serial driver handler
constexpr u8 MIS_OBJECT_TRACE_UART = 4;   // trace on the serial line
constexpr u8 MIS_OBJECT_IRDA = 5;
constexpr u8 MIS_OBJECT_OBEX_DSL = 6;
constexpr u8 MIS_OBJECT_BT = 11;
constexpr u8 MIS_OBJECT_TAT_UART = 12;    // factory test tool on the serial line
constexpr u8 MIS_OBJECT_MUX = 13;
constexpr u8 MIS_OBJECT_USB = 14;
constexpr u8 MIS_OBJECT_TRACE_USB = 15;   // trace over USB
constexpr u8 MIS_OBJECT_TAT_USB = 16;     // factory test tool over USB
constexpr u8 MIS_OBJECT_FREE = 254;       // a free port
constexpr u8 MIS_NB_PORTS = 20;
constexpr u8 MIS_NO_PORT = 20;            // mis3_4GetPortComId: none
constexpr u8 MIS_NO_CHANNEL = 255;
constexpr u16 MIS_DSL_PACKET_SIZE = 170;

// Values of status messages (v_Value of t_mis_StatusReq, t_mis_StatusInd, t_mis_DrvStatusInd).
constexpr u8 MIS_STATUS_COMMAND_MODE = 10;      // back to command mode
constexpr u8 MIS_STATUS_COMMAND_MODE_REG = 11;  // back to command mode, registering with the DSM
constexpr u8 MIS_STATUS_HANDOVER = 12;          // the port to v_Process, AT mode 2
constexpr u8 MIS_STATUS_STOP = 20;              // flow: stop sending
constexpr u8 MIS_STATUS_GO = 21;                // flow: go on
constexpr u8 MIS_STATUS_DTR_ESCAPE = 22;        // the driver saw the DTR escape
constexpr u8 MIS_STATUS_ESCAPE = 23;            // "+++" after a pause
constexpr u8 MIS_STATUS_SYNC = 24;              // park the port for a synchronisation session
constexpr u8 MIS_STATUS_SYNC_END = 32;          // restore the parked port

// Control byte of data requests to a driver (t_mis_DataReq::v_ControlByte).
constexpr u8 MIS_CTRL_DTR = 0x01;     // DSL: the DTR output on
constexpr u8 MIS_CTRL_RTS = 0x02;     // DSL: the RTS output on
constexpr u8 MIS_CTRL_URGENT = 0x04;  // DSL: ahead of what is queued
constexpr u8 MIS_CTRL_FLOW_STOP = 9;  // a zero-length request: stop the remote sender
constexpr u8 MIS_CTRL_FLOW_GO = 11;   // a zero-length request: let it send again

// ---- operations ---------------------------------------------------------------------------------------
enum t_mis_Operation : t_OperationType {
  // with applications
  MIS_CONNECT_REQ = 0x1300,
  MIS_CONNECT_CNF = 0x1301,
  MIS_CONNECT_ERR = 0x1302,
  MIS_CONNECT_IND = 0x1303,
  MIS_CONNECT_RSP = 0x1304,
  MIS_CONNECT_REJ = 0x1305,
  MIS_DISCONNECT_REQ = 0x1308,
  MIS_DISCONNECT_CNF = 0x1309,
  MIS_DISCONNECT_ERR = 0x130A,
  MIS_DISCONNECT_IND = 0x130B,
  MIS_DEVICE_CONNECTED_IND = 0x1313,  // to the user interface
  MIS_DATA_REQ = 0x1318,
  MIS_DATA_IND = 0x131B,
  MIS_DATA_TO_SEND_REQ = 0x1320,
  MIS_DATA_TO_SEND_CNF = 0x1321,
  MIS_STATUS_REQ = 0x1328,
  MIS_STATUS_IND = 0x132B,
  MIS_ACTIVATE_REQ = 0x1330,
  MIS_ACTIVATE_CNF = 0x1331,
  MIS_ACTIVATE_ERR = 0x1332,
  MIS_ACTIVATE_IND = 0x1333,
  MIS_DEACTIVATE_REQ = 0x1338,
  MIS_DEACTIVATE_CNF = 0x1339,
  MIS_DEACTIVATE_ERR = 0x133A,
  MIS_DEACTIVATE_IND = 0x133B,
  MIS_MEDIUM_IN_USE_IND = 0x1343,     // to the user interface
  // with the driver processes
  MIS_DRV_INIT_REQ = 0x1370,
  MIS_DRV_INIT_CNF = 0x1371,
  MIS_DRV_INIT_ERR = 0x1372,
  MIS_DRV_DEINIT_REQ = 0x1388,
  MIS_DRV_DEINIT_CNF = 0x1389,
  MIS_DRV_DEINIT_IND = 0x138B,
  MIS_DRV_CONNECT_REQ = 0x13A0,
  MIS_DRV_CONNECT_CNF = 0x13A1,
  MIS_DRV_CONNECT_IND = 0x13A3,
  MIS_DRV_CONNECT_RSP = 0x13A4,
  MIS_DRV_DISCONNECT_REQ = 0x13A8,
  MIS_DRV_DISCONNECT_IND = 0x13AB,
  MIS_DRV_DATA_REQ = 0x13B0,
  MIS_DRV_DATA_IND = 0x13B3,
  MIS_DRV_STATUS_IND = 0x13BB,
  MIS_DRV_DTR_ON_IND = 0x13C3,
  MIS_DRV_DTR_OFF_IND = 0x13CB,
  MIS_DRV_DTR_ESCAPE_IND = 0x13D3,
  MIS_DRV_SPEED_CHANGED_IND = 0x13F1,
  // timers (identifier 0x130000 + operation) and start-up
  MIS_MUX_TIMER = 0x13DE,
  MIS_IRDA_TIMER = 0x13E6,
  MIS_INIT_REQ = 0x13E8,  // from the environment process
  MIS_INIT_CNF = 0x13E9,
  MIS_INIT_TIMER = 0x13EE,
};
// The name of an operation of the interface ("MIS_CONNECT_REQ"), or "?".
const char* mis_OperationName(u16 operation);

// Requests to the data service manager (process 33).
constexpr t_OperationType MIS_DSM_REGISTER_REQ = 0x2130;

// ---- the link driver's interface (given to the trace process in the connect confirm) ----------------
enum TX_STATUS : u8 { TX_OK = 0, TX_ERROR = 1, TX_OVERFLOW = 2 };

typedef struct st_drv_Context {
  u8 v_ProcessID;  // the driver's process
} t_drv_Context;

typedef struct st_drv_CbContext {
  u8 v_ProcessID;  // the client's process (66 for the trace)
} t_drv_CbContext;

struct st_drv_IDriver;

// The client's side, registered with the driver. TransmitComplete runs in the driver's
// context (possibly an interrupt): it may only send a message or produce a semaphore.
typedef struct st_drv_ICbDriver {
  const t_drv_CbContext* p_Context;
  void (*TransmitComplete)(u32 length, u8 tx_status);
  void (*ReceiveData)(const u8* data, u16 length);
  void (*Release)(const st_drv_ICbDriver* callback);
} t_drv_ICbDriver;

// The driver's side. SendData starts the transmission of `length` bytes, which stay the
// caller's until TransmitComplete reports them sent.
typedef struct st_drv_IDriver {
  const t_drv_Context* p_Context;
  void (*SendData)(const u8* data, u16 length);
  void (*RegisterCallback)(const t_drv_ICbDriver* callback);
  void (*Release)(const st_drv_IDriver* driver);
  u16 (*GetMaxSendLength)();
  void (*DeregisterCallback)();
} t_drv_IDriver;

// ---- messages with applications ------------------------------------------------------------------------
typedef struct st_mis_ConnectReq {  // 0x1300
  t_MsgHeader s_Header;
  u8 v_ObjectType;
  u8 v_Profile;
  u8 a_RemoteDeviceAddress[6];
} t_mis_ConnectReq;

#pragma pack(push, 4)
typedef struct st_drv_DeviceInfo {
  u32 v_DeviceAddr;
  u16 s_HintBytes;
  u8 a_NickName[42];
  u8 a_ExtDeviceAddress[6];
  u8 v_CharSet;
  const t_drv_IDriver* p_DrvInterface;  // the link driver's interface, or null
} t_drv_DeviceInfo;

typedef struct st_mis_ConnectCnf {  // 0x1301
  t_MsgHeader s_Header;
  u8 v_ManTransactionId;  // the port
  u16 v_PacketSize;
  t_drv_DeviceInfo s_DeviceInfo;
  u8 v_Profile;
} t_mis_ConnectCnf;

typedef struct st_mis_DeviceConnectedInd {  // 0x1313, to the user interface
  t_MsgHeader s_Header;
  u8 v_Medium;
  u8 v_ServiceType;  // the port's object type
  t_drv_DeviceInfo s_DeviceInfo;
} t_mis_DeviceConnectedInd;
#pragma pack(pop)

typedef struct st_mis_ConnectErr {  // 0x1302
  t_MsgHeader s_Header;
  u8 v_ObjectType;
  u8 v_CauseSelect;
  u8 v_CauseValue;
  u8 v_Profile;
} t_mis_ConnectErr;

typedef struct st_mis_ConnectInd {  // 0x1303
  t_MsgHeader s_Header;
  u8 v_ManTransactionId;
  u8 v_ObjectType;
  u16 v_PacketSize;
  u8 v_ChannelNb;
  u8 v_Profile;
} t_mis_ConnectInd;

// 0x1304 connect response, 0x1305 connect reject, 0x1308 disconnect request, 0x1309
// disconnect confirm, 0x130B disconnect indication: the port alone.
typedef struct st_mis_PortMsg {
  t_MsgHeader s_Header;
  u8 v_ManTransactionId;
} t_mis_PortMsg;
typedef t_mis_PortMsg t_mis_ConnectRsp;
typedef t_mis_PortMsg t_mis_DisconnectReq;
typedef t_mis_PortMsg t_mis_DisconnectInd;

typedef struct st_mis_DisconnectErr {  // 0x130A
  t_MsgHeader s_Header;
  u8 v_ManTransactionId;
  u8 v_CauseSelect;
  u8 v_CauseValue;
} t_mis_DisconnectErr;

// Data request (0x1318 to MIS, 0x13B0 to a driver) and data indication (0x131B from MIS,
// 0x13B3 from a driver): v_Length bytes of data at MIS_DATA_OFFSET from the message start.
// Between MIS and an application the first byte is the port; between MIS and a driver it
// is the port's object type.
typedef struct st_mis_DataReq {
  t_MsgHeader s_Header;
  u8 v_ManTransactionId;
  u8 v_ControlByte;
  u16 v_Length;
  u8 v_ChannelNb;
} t_mis_DataReq;
typedef t_mis_DataReq t_mis_DataInd;
constexpr u32 MIS_DATA_OFFSET = (sizeof(t_mis_DataReq) + 3) & ~3u;

// The application's copy routine of a data-to-send request: copies at most `length`
// bytes of what it still has for the port into `buffer` and returns how many it copied.
typedef u16 (*t_mis_CallBack)(u8 port, u8* buffer, u16 length);

#pragma pack(push, 4)
typedef struct st_mis_DataToSendReq {  // 0x1320
  t_MsgHeader s_Header;
  u8 v_ManTransactionId;
  u32 v_Length;                          // bytes still to send
  t_mis_CallBack p_ReadFunctionToCall;
} t_mis_DataToSendReq;
#pragma pack(pop)

typedef t_mis_PortMsg t_mis_DataToSendCnf;  // 0x1321

typedef struct st_mis_StatusReq {  // 0x1328
  t_MsgHeader s_Header;
  u8 v_ManTransactionId;
  u8 v_Value;     // MIS_STATUS_*
  u8 v_Process;   // MIS_STATUS_HANDOVER, MIS_STATUS_SYNC: the process that takes the port
} t_mis_StatusReq;

typedef struct st_mis_StatusInd {  // 0x132B
  t_MsgHeader s_Header;
  u8 v_ManTransactionId;
  u8 v_StatusSelect;
  u8 v_Value;
} t_mis_StatusInd;

enum t_mis_Initiator : u8 { MIS_ATCMD = 0, MIS_MMI = 1, MIS_JAVA = 2 };
constexpr u8 MIS_SERVICE_AT = 0x01;    // remote service bits
constexpr u8 MIS_SERVICE_OBEX = 0x02;

typedef struct st_mis_ActivateReq {  // 0x1330
  t_MsgHeader s_Header;
  u8 v_SelectedMedium;
  u8 v_RemoteService;
  u8 v_Initiator;
  u32 v_RemoteDeviceTimeout;  // seconds
} t_mis_ActivateReq;

// 0x1331, 0x1332, 0x1333, 0x1339, 0x133A, 0x133B and 0x1343: a medium and, for errors, the cause.
typedef struct st_mis_MediumMsg {
  t_MsgHeader s_Header;
  u8 v_Medium;
  u8 v_CauseSelect;
  u8 v_CauseValue;
  u8 v_RemoteService;
} t_mis_MediumMsg;
typedef t_mis_MediumMsg t_mis_DesactivateReq;  // 0x1338: v_Medium

// 0x13E8 from the environment process: the factory-test port to open at start (12 on the
// serial line, 16 over USB; another value opens none). 0x13E9 is the header alone.
typedef struct st_mis_InitReq {
  t_MsgHeader s_Header;
  u8 v_ObjectType;
} t_mis_InitReq;

// ---- messages with the driver processes ---------------------------------------------------------------
typedef struct st_mis_DrvInitReq {  // 0x1370 init, 0x1388 deinit (v_Uart unused)
  t_MsgHeader s_Header;
  u8 v_Medium;
  u8 v_Uart;
} t_mis_DrvInitReq;

typedef struct st_mis_DrvInitCnf {  // 0x1371, 0x1372, 0x1389, 0x138B
  t_MsgHeader s_Header;
  u8 v_Medium;
} t_mis_DrvInitCnf;

typedef struct st_mis_DrvConnectReq {  // 0x13A0 connect, 0x13A8 disconnect
  t_MsgHeader s_Header;
  u8 v_ObjectType;
  u8 v_Uart;
  u8 v_ChannelNb;
  u8 v_Profile;
  u8 a_RemoteDeviceAddress[6];
} t_mis_DrvConnectReq;

#pragma pack(push, 4)
typedef struct st_mis_DrvConnectCnf {  // 0x13A1 confirm, 0x13A3 indication
  t_MsgHeader s_Header;
  u8 v_ObjectType;
  u8 v_Status;        // 0 connected
  u8 v_ChannelNb;
  u16 v_PacketSize;   // 0: the driver gives none
  t_drv_DeviceInfo s_DeviceInfo;
} t_mis_DrvConnectCnf;
#pragma pack(pop)
typedef t_mis_DrvConnectCnf t_mis_DrvConnectInd;

typedef struct st_mis_DrvConnectRsp {  // 0x13A4
  t_MsgHeader s_Header;
  u8 v_ObjectType;
  u8 v_ChannelNb;
  u8 v_Result;  // 0 accepted, 1 rejected
} t_mis_DrvConnectRsp;

typedef struct st_mis_DrvStatusInd {  // 0x13BB, and the DTR messages 0x13C3, 0x13CB, 0x13D3
  t_MsgHeader s_Header;
  u8 v_ObjectType;
  u8 v_StatusSelect;
  u8 v_ChannelNb;
  u8 v_Value;
} t_mis_DrvStatusInd;

typedef struct st_mis_DrvSpeedChangedInd {  // 0x13F1
  t_MsgHeader s_Header;
  u8 v_ObjectType;
  u8 v_StatusSelect;
  u8 v_NewSpeed;
} t_mis_DrvSpeedChangedInd;

// ---- calls of other processes ---------------------------------------------------------------------------
// The port of the first open port with that object type and channel (any channel with
// MIS_NO_CHANNEL), or MIS_NO_PORT. Reads the port table only.
u8 mis3_4GetPortComId(u8 object_type, u8 channel);
// A zero-length data request with the control byte 9 (stop) or 11 (go) to the port's
// driver; refused with a trace for a port above 19 or a closed one. Sends only.
void mis4_9MacroOverflowStart(u8 port);
void mis4_10MacroOverflowEnd(u8 port);

// ---- the data paths of the AT modes 0 and 1 ----------------------------------------------------------------
// In AT mode 0 the received bytes go to the data service manager's command-mode buffer,
// whose flow state then decides whether the remote must stop; in AT mode 1 they go to the
// PPP server's read ring. Those subsystems register their side here when they start;
// until they do, bytes in those modes are dropped with a trace.
typedef struct st_mis_DataPathHooks {
  u16 (*CommandModeWrite)(const u8* data, u16 length);  // bytes accepted
  u8 (*CommandModeFlowStopped)();                        // 1 when the buffer asks the remote to stop
  u16 (*PppWrite)(const u8* data, u16 length);          // bytes accepted into the read ring
} t_mis_DataPathHooks;
void mis_SetDataPathHooks(const t_mis_DataPathHooks* hooks);

// ---- configuration ------------------------------------------------------------------------------------------
// The initialiser task 8 runs before its loop: creates instance 0, clears the tables.
void mis6_0MisModuleInit();
extern const t_OperationDescriptor s_mis_Init[];  // initial state
extern const t_OperationDescriptor s_mis_Idle[];
const char* mis_StateName(const t_OperationDescriptor* state);
// MIS's names for the trace: its states and the operations of its interface (the
// processes that use MIS name their messages from MIS by the same table).
extern const t_ProcessNames s_NAMES_MIS;
inline constexpr t_NameRow a_mis_OperationNames[] = {
    {MIS_CONNECT_REQ, "MIS_CONNECT_REQ"},
    {MIS_CONNECT_CNF, "MIS_CONNECT_CNF"},
    {MIS_CONNECT_ERR, "MIS_CONNECT_ERR"},
    {MIS_CONNECT_IND, "MIS_CONNECT_IND"},
    {MIS_CONNECT_RSP, "MIS_CONNECT_RSP"},
    {MIS_CONNECT_REJ, "MIS_CONNECT_REJ"},
    {MIS_DISCONNECT_REQ, "MIS_DISCONNECT_REQ"},
    {MIS_DISCONNECT_CNF, "MIS_DISCONNECT_CNF"},
    {MIS_DISCONNECT_ERR, "MIS_DISCONNECT_ERR"},
    {MIS_DISCONNECT_IND, "MIS_DISCONNECT_IND"},
    {MIS_DEVICE_CONNECTED_IND, "MIS_DEVICE_CONNECTED_IND"},
    {MIS_DATA_REQ, "MIS_DATA_REQ"},
    {MIS_DATA_IND, "MIS_DATA_IND"},
    {MIS_DATA_TO_SEND_REQ, "MIS_DATA_TO_SEND_REQ"},
    {MIS_DATA_TO_SEND_CNF, "MIS_DATA_TO_SEND_CNF"},
    {MIS_STATUS_REQ, "MIS_STATUS_REQ"},
    {MIS_STATUS_IND, "MIS_STATUS_IND"},
    {MIS_ACTIVATE_REQ, "MIS_ACTIVATE_REQ"},
    {MIS_ACTIVATE_CNF, "MIS_ACTIVATE_CNF"},
    {MIS_ACTIVATE_ERR, "MIS_ACTIVATE_ERR"},
    {MIS_ACTIVATE_IND, "MIS_ACTIVATE_IND"},
    {MIS_DEACTIVATE_REQ, "MIS_DEACTIVATE_REQ"},
    {MIS_DEACTIVATE_CNF, "MIS_DEACTIVATE_CNF"},
    {MIS_DEACTIVATE_ERR, "MIS_DEACTIVATE_ERR"},
    {MIS_DEACTIVATE_IND, "MIS_DEACTIVATE_IND"},
    {MIS_MEDIUM_IN_USE_IND, "MIS_MEDIUM_IN_USE_IND"},
    {MIS_DRV_INIT_REQ, "MIS_DRV_INIT_REQ"},
    {MIS_DRV_INIT_CNF, "MIS_DRV_INIT_CNF"},
    {MIS_DRV_INIT_ERR, "MIS_DRV_INIT_ERR"},
    {MIS_DRV_DEINIT_REQ, "MIS_DRV_DEINIT_REQ"},
    {MIS_DRV_DEINIT_CNF, "MIS_DRV_DEINIT_CNF"},
    {MIS_DRV_DEINIT_IND, "MIS_DRV_DEINIT_IND"},
    {MIS_DRV_CONNECT_REQ, "MIS_DRV_CONNECT_REQ"},
    {MIS_DRV_CONNECT_CNF, "MIS_DRV_CONNECT_CNF"},
    {MIS_DRV_CONNECT_IND, "MIS_DRV_CONNECT_IND"},
    {MIS_DRV_CONNECT_RSP, "MIS_DRV_CONNECT_RSP"},
    {MIS_DRV_DISCONNECT_REQ, "MIS_DRV_DISCONNECT_REQ"},
    {MIS_DRV_DISCONNECT_IND, "MIS_DRV_DISCONNECT_IND"},
    {MIS_DRV_DATA_REQ, "MIS_DRV_DATA_REQ"},
    {MIS_DRV_DATA_IND, "MIS_DRV_DATA_IND"},
    {MIS_DRV_STATUS_IND, "MIS_DRV_STATUS_IND"},
    {MIS_DRV_DTR_ON_IND, "MIS_DRV_DTR_ON_IND"},
    {MIS_DRV_DTR_OFF_IND, "MIS_DRV_DTR_OFF_IND"},
    {MIS_DRV_DTR_ESCAPE_IND, "MIS_DRV_DTR_ESCAPE_IND"},
    {MIS_DRV_SPEED_CHANGED_IND, "MIS_DRV_SPEED_CHANGED_IND"},
    {MIS_MUX_TIMER, "MIS_MUX_TIMER"},
    {MIS_IRDA_TIMER, "MIS_IRDA_TIMER"},
    {MIS_INIT_REQ, "MIS_INIT_REQ"},
    {MIS_INIT_CNF, "MIS_INIT_CNF"},
    {MIS_INIT_TIMER, "MIS_INIT_TIMER"},
};
