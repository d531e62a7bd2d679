// Shared between the files of MIS; not a public interface (tests reach it through
// mis_test_access.h).
//
// Files (the second byte of MIS's error codes): 1 application side (mis1_appl.cpp),
// 2 driver side (mis2_drv.cpp), 3 port, UART and medium tables (mis3_ports.cpp),
// 4 macros: timers, escape detection, flow (mis4_macros.cpp), 6 start (mis6_init.cpp).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "serial/mis.h"

// ---- error codes: 0x48000000 + file << 16 + function << 8 + point ----------------------------------------
constexpr u32 mis_Code(u8 file, u8 function, u8 point) {
  return 0x48000000u | (static_cast<u32>(file) << 16) | (static_cast<u32>(function) << 8) | point;
}
// Reports a fault of the interface (bad port, closed port, impossible state) as a
// non-fatal defence and traces it; the caller drops the message.
void mis_Defense(u32 code, u32 value);
void mis_Fatal(u32 code);

// ---- the port table ---------------------------------------------------------------------------------------
enum t_mis_ConnectionState : u8 { MIS_CONNECTION_OPEN = 0, MIS_CONNECTION_CLOSE = 1 };
enum t_mis_AtMode : u8 {
  MIS_AT_COMMAND = 0,  // command mode, through the data service manager
  MIS_AT_PPP = 1,      // into the PPP server's read ring
  MIS_AT_DATA = 2,     // data indications to the port's process
  MIS_AT_DATA_SYNC = 3,
};
enum t_mis_PlusState : u8 {
  MIS_PLUS_STATE_INIT = 0,
  MIS_PLUS_STATE_PLUS1 = 1,  // a pause was seen: the next '+' is the first
  MIS_PLUS_STATE_PLUS2 = 2,
  MIS_PLUS_STATE_PLUS3 = 3,
  MIS_PLUS_STATE_FINAL = 4,
};
constexpr u32 MIS_ESCAPE_GUARD_TICKS = 100;

struct t_mis_PortCom {
  t_mis_DataToSendReq* p_MisDataToSendReq;  // pending send request, kept (linked) by MIS
  t_mis_CallBack ptr_Function;              // the application's copy routine
  u32 v_RemainingLength;                    // bytes of the send request still to copy
  u16 v_PacketSize;                         // largest data request (170 on DSL)
  u16 v_TxPacketSize;                       // largest copy per data-to-send pass on USB
  u8 v_ConnectionState;                     // MIS_CONNECTION_*; CLOSE while a connect is pending
  u8 v_ObjectType;                          // MIS_OBJECT_FREE: a free entry
  u8 v_Protocol;                            // the medium
  u8 v_Uart;
  u8 v_AppliProcess;
  u8 v_DriverProcess;
  u8 v_AppliInstance;
  u8 v_DriverInstance;
  u8 v_Overflow;                            // the driver said stop (status 20) and not yet go
  u8 v_AT_Mode;                             // t_mis_AtMode (used for the AT server's ports)
  u8 v_DsmRegistered;
  u8 v_Plus_State;                          // t_mis_PlusState
  u8 v_ChannelNb;
  u8 v_Profile;
  u32 v_EscSeqTickCount;                    // tick of the last data examined by the escape watch
  t_drv_DeviceInfo s_DeviceInfo;
  u8 v_DataToSendIfOverflow;                // a send request waits for the driver's go
  u8 v_RxFlowStopped;                       // the remote was told to stop (command-mode buffer full)
  u8 v_Reconnecting;                        // moved to another UART: the driver's confirm is not passed on
  u8 v_FromDriver;                          // opened on the driver's connect indication
};

extern t_mis_PortCom a_PortComEnv[MIS_NB_PORTS];

// ---- UARTs and media -----------------------------------------------------------------------------------
enum t_mis_UartStatus : u8 { MIS_UART_BOOKED = 0, MIS_UART_NOT_BOOKED = 1 };
struct t_mis_UartEnv {
  u8 v_UartStatus;
  u8 v_Medium;
};
extern t_mis_UartEnv a_mis_UartEnv[2];

enum t_mis_ActivationStatus : u8 { MEDIUM_INITIALIZED = 0, MEDIUM_NOT_INITIALIZED = 1 };
enum t_mis_DeinitCause : u8 {
  MMI_REQ_DEACT = 0,
  ATP_REQ_DEACT = 1,
  TIMER_MEDIUM_EXPIRE = 2,
  ACT_MUX_FAILURE = 3,
  MUX_DTR_OFF = 4,
};
struct t_mis_Medium {
  u8 v_ActivationStatus;      // t_mis_ActivationStatus
  u8 v_Medium;
  u8 v_Uart;
  u8 v_RemoteService;         // MIS_SERVICE_* bits
  u32 v_RemoteDeviceTimeout;  // seconds
  u8 v_DeinitCause;           // t_mis_DeinitCause
  u8 v_Initiator;             // t_mis_Initiator of the activation
  u8 v_Pending;               // activation asked, the driver's confirm not yet come
  u8 v_Requester;             // the process that asked for the activation
};
extern t_mis_Medium a_mis_MediumEnv[2];

extern u8 v_mis_TransactionId_sync;  // port parked for a synchronisation session, 255 none
extern u8 v_mis_ActiveMedium;
extern u8 v_mis_PrevActiveMedium;
extern u8 v_mis_RemoteService;
extern t_mis_PortCom s_mis_ParkedPort;      // the parked port's entry as it was
extern const t_mis_DataPathHooks* p_mis_DataPathHooks;

// ---- tables (mis3_ports.cpp) --------------------------------------------------------------------------
u8 mis3_1SetProtocol(u8 object_type);       // the medium, MIS_NO_PROTOCOL when none
u8 mis3_2SetAppliProcess(u8 object_type);   // MIS_NO_PROCESS when none
u8 mis3_3SetDriverProcess(u8 medium);       // MIS_NO_PROCESS when none
u8 mis3_FixedUart(u8 medium);               // a_mis_Uart_Medium_Ability: MIS_NO_UART when none

void mis3_0ClearPort(u8 port);
// Allocates the first free port for the object type (medium, processes from the tables);
// MIS_NO_PORT when none is free.
u8 mis3_5OpenPortCom(u8 object_type, u8 channel);
// Frees the port and its pending send request; the UART it booked is freed when no other
// port of the same medium uses it.
void mis3_7ClosePortComEnv(u8 port);
bool mis3_ValidPort(u8 port);          // below 20 and in use
u8 mis3_FindPort(u8 object_type, u8 driver, u8 channel, u8 state);  // MIS_NO_PORT when none
u8 mis3_FreePortCount();

// UART booking.
void mis3_BookUart(u8 uart, u8 medium);
void mis3_FreeUart(u8 uart);
bool mis3_UartAvailableFor(u8 uart, u8 medium);  // free, or booked by the same medium
u8 mis3_TraceUart();                  // the trace's UART after the start-up handshake
u8 mis3_TatUart();                    // the factory-test tool's UART

// Medium entries.
t_mis_Medium* mis3_FindMedium(u8 medium);     // null when not active nor pending
t_mis_Medium* mis3_34OpenUartAndMedium(u8 medium, u8 uart);  // null when no entry is free
void mis3_31FreeUartAndMedium(t_mis_Medium* entry);
// The medium that holds the service an object type needs, or MIS_NO_PROTOCOL.
u8 mis3_MediumInUse(u8 object_type);

// Port life on the driver side (mis3_ports.cpp).
void mis3_ConnectOnDriver(u8 port, const u8* remote_address);
void mis3_DisconnectOnDriver(u8 port);
// Closes a port: the driver disconnects it, its application gets 0x130B, the entry is freed.
void mis3_ClosePortAndTell(u8 port);
void mis3_11SwitchUart(u8 port, u8 new_uart);
void mis3_13CloseATPandDSL();
void mis3_32CloseTATorTrace(u8 uart);   // the factory-test port on the UART; a trace port moves or closes
void mis3_27CloseAllChannel(u8 medium);
u8 mis3_36FindPrevConnectedMedium();
// Opens the AT port on DSL and UART 0 and tells the AT server and the user interface.
void mis3_OpenAtPortOnDsl();
// Opens the factory-test port on SL3 (the tool's UART) and connects it. MIS_NO_PORT when
// it could not.
u8 mis3_OpenTatPort(u8 object_type);

// ---- messages out (mis3_ports.cpp) -----------------------------------------------------------------------
// Allocates a message of `size` bytes with its body cleared; null (traced) when no memory.
void* mis_NewMessage(u32 size);
// Sends a message from MIS; releases it when the receiver is no process.
void mis_Send(t_ProcessName to, t_OperationType operation, void* message);
// Sends a message MIS received on to another process (one more reference on it, so that
// the process loop's release after the handler leaves it to the receiver).
void mis_Forward(t_ProcessName to, t_OperationType operation, void* message);
void mis_SendConnectErr(t_ProcessName to, u8 object_type, u8 cause_select, u8 cause_value, u8 profile);
void mis_SendPortMsg(t_ProcessName to, t_OperationType operation, u8 port);
void mis_SendMediumMsg(t_ProcessName to, t_OperationType operation, u8 medium, u8 cause_select, u8 cause_value);
void mis_SendStatusInd(t_ProcessName to, u8 port, u8 select, u8 value);
void mis_SendDeviceConnected(u8 port);
void mis_SendConnectInd(u8 port);
void mis_SendConnectCnf(u8 port);

// ---- macros (mis4_macros.cpp) -----------------------------------------------------------------------------
// Timer identifier 0x130000 + operation; seconds become seconds * 1,000,000 / 4,615 / 2 + 1 ticks.
void mis4_3MacroStartTimer(t_OperationType timer, u32 seconds, u32 precision);
void mis4_StartTimerTicks(t_OperationType timer, u32 ticks);
void mis4_4MacroStopTimer(t_OperationType timer);
// Runs the escape watch over a chunk of received data; 1 when the chunk completed "+++".
u8 mis4_2MacroEscDetect(u8 port, const u8* data, u16 length);
// In AT mode 0: what the command-mode buffer's flow state asks of the remote.
void mis4_CommandModeFlow(u8 port);

// ---- handlers (mis1_appl.cpp, mis2_drv.cpp, mis6_init.cpp) --------------------------------------------------
const t_OperationDescriptor* mis1_3ApplConnectReq(t_FsmObject* obj);
const t_OperationDescriptor* mis1_4ApplConnectRsp(t_FsmObject* obj);
const t_OperationDescriptor* mis1_5ApplConnectRej(t_FsmObject* obj);
const t_OperationDescriptor* mis1_6ApplDisconnectReq(t_FsmObject* obj);
const t_OperationDescriptor* mis1_7ApplDataReq(t_FsmObject* obj);
const t_OperationDescriptor* mis1_8ApplDataToSendReq(t_FsmObject* obj);
const t_OperationDescriptor* mis1_9ApplStatusReq(t_FsmObject* obj);
const t_OperationDescriptor* mis1_10ApplActivateReq(t_FsmObject* obj);
const t_OperationDescriptor* mis1_11ApplAllOthersMessages(t_FsmObject* obj);
const t_OperationDescriptor* mis1_12ApplDeactivateReq(t_FsmObject* obj);
const t_OperationDescriptor* mis1_13MediumTimerExpired(t_FsmObject* obj);

const t_OperationDescriptor* mis2_1DrvConnectInd(t_FsmObject* obj);
const t_OperationDescriptor* mis2_2DrvConnectCnf(t_FsmObject* obj);
const t_OperationDescriptor* mis2_3DrvDisconnectInd(t_FsmObject* obj);
const t_OperationDescriptor* mis2_4DrvDataInd(t_FsmObject* obj);
const t_OperationDescriptor* mis2_5DrvStatusInd(t_FsmObject* obj);
const t_OperationDescriptor* mis2_6DrvDtrOnInd(t_FsmObject* obj);
const t_OperationDescriptor* mis2_7DrvDtrOffInd(t_FsmObject* obj);
const t_OperationDescriptor* mis2_8DrvDtrEscapeInd(t_FsmObject* obj);
const t_OperationDescriptor* mis2_9DrvInitCnf(t_FsmObject* obj);
const t_OperationDescriptor* mis2_10DrvInitErr(t_FsmObject* obj);
const t_OperationDescriptor* mis2_11DrvDeinitCnf(t_FsmObject* obj);
const t_OperationDescriptor* mis2_12DrvSpeedChangedInd(t_FsmObject* obj);
// A synchronisation tool's frames were seen on USB: data-to-send requests there are
// answered at once.
void mis_SetSyncToolSeen(bool seen);
// Deinitialises an active medium: every port on it closed, the driver asked (0x1388).
void mis2_DeinitMedium(t_mis_Medium* entry, u8 cause);

const t_OperationDescriptor* mis6_1InitReq(t_FsmObject* obj);
const t_OperationDescriptor* mis6_2InitTimeout(t_FsmObject* obj);
const t_OperationDescriptor* mis6_3InitDrvConnectCnf(t_FsmObject* obj);
