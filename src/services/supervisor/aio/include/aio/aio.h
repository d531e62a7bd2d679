// The asynchronous socket service of the Java runtime (process 98, alone on its own task
// 38): the Java network natives (process 97) send it their socket work so that the
// virtual machine never blocks. It calls the IP stack's socket interface, answers each
// request with MAPI_KVM_ASYNC_IO_CNF when the operation completes (at once, or on a later
// notification of the IP stack, the name resolver or the data connection manager), owns
// the packet-data bearer of the Java runtime and runs the virtual machine's periodic tick.
//
// The eight socket contexts, netState and the bearer state word are shared with the Java
// natives, which take contexts and mark them through the helpers below. Every change of
// a context or of a state word is one indivisible step: the helpers make it with
// interrupts masked (so neither task can be switched in the middle), and this task changes
// them only through the same helpers.
//
// Bearer state (v_kvm_aio_dcm_state):
//   0 --network connect, DCM accepts--> 0x02 --start confirm ok--> 0x04
//   0x02 --start confirm failed / start error--> 0
//   any --network close--> | 0x10 --stop confirm, stop error, call lost--> 0 (netState 3)
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName AIO_PROCESS = 98;
constexpr t_Mailbox_id AIO_TASK = 38;
constexpr t_ProcessName AIO_KVM_PROCESS = 97;

enum : t_OperationType {
  MAPI_KVM_ASYNC_IO_REQ = 0x6200,
  MAPI_KVM_ASYNC_IO_CNF = 0x6201,
  MAPI_ASYNC_SYSTEM_REQ = 0x6218,
};
constexpr t_OperationType AIO_TIMER_IDLE = 0x6206;
constexpr t_OperationType AIO_TIMER_TICK = 0x62EC;
constexpr u32 AIO_TICK_PERIOD = 2;  // kernel ticks

// commandType values.
enum : u8 {
  ASYNC_SOCKET = 1,  // connect
  ASYNC_SOCKET_CLOSE = 2,
  ASYNC_DNS_QUERY = 3,
  ASYNC_READ_TCP_DATA = 4,
  ASYNC_READ_UDP_DATA = 5,
  ASYNC_BIND = 6,
  ASYNC_WRITE_TCP_DATA = 7,
  ASYNC_WRITE_UDP_DATA = 8,
  ASYNC_NET_CLOSE = 9,
  ASYNC_PROTO_AVAIL = 10,  // bytes available
  ASYNC_NET_CONNECT = 11,
  ASYNC_NET_PPP_CLOSE = 13,  // in MAPI_ASYNC_SYSTEM_REQ
};

// Answer status values (otherwise the IP stack's event number).
constexpr u8 AIO_STATUS_READABLE = 4;
constexpr u8 AIO_STATUS_CONNECTED = 5;
constexpr u8 AIO_STATUS_CLOSED = 6;

// Answer results.
constexpr s32 AIO_RESULT_FAILED = -1;
constexpr s32 AIO_RESULT_IO_FAILED = -3;  // reads and writes

// The request's forms, chosen by commandType. Every form starts with the kernel header
// and the command, so the answer (the request's fields with result and status set) is one
// size for all.
struct AsyncSocketInfo_t {
  t_MsgHeader s_MsgHeader;
  u8 commandType;
  u32 sockFd;
  u16 port;
  s32 result;  // connect request: the IPv4 address; answers: the result
  u8* host;
  u8 stream;
  u8 status;
};
struct AsyncDnsInfo_t {
  t_MsgHeader s_MsgHeader;
  u8 commandType;
  u32 sockFd;
  u16 port;
  s32 result;
  char* host;  // the host name, a kernel block owned by the request: released by the service
  u8 status;
};
struct AsyncUserData_t {
  t_MsgHeader s_MsgHeader;
  u8 commandType;
  u32 sockFd;
  u16 length;
  s16 result;
  u32 ipnum;
  u32 port;
  u8* pUserData;
  u8 status;
};
struct AsyncNetCloseInfo_t {
  t_MsgHeader s_MsgHeader;
  u8 commandType;
  u8 relCode;
};
struct AsyncSystem_t {
  t_MsgHeader s_MsgHeader;
  u8 commandType;
  s16 result;
};
struct AsyncNothing_t {
  t_MsgHeader s_MsgHeader;
  u8 commandType;
};
union ASYNC_NetworkType_t {
  AsyncNothing_t s_Nothing;
  AsyncSocketInfo_t s_Socket;
  AsyncDnsInfo_t s_Dns;
  AsyncUserData_t s_UserData;
  AsyncNetCloseInfo_t s_NetClose;
  AsyncSystem_t s_System;
};

// ---- shared state ------------------------------------------------------------------------------
constexpr u8 AIO_NB_SOCKET_CONTEXTS = 8;
constexpr u32 AIO_NO_SOCKET = 0xFFFFFFFF;  // socketId of a free context (-1)
constexpr u8 AIO_NO_DNR_REQUEST = 255;
constexpr u8 AIO_NO_CONTEXT = 255;

// socketState bits.
constexpr u8 AIO_SOCK_CONNECT_PENDING = 0x01;
constexpr u8 AIO_SOCK_READ_PENDING = 0x02;
constexpr u8 AIO_SOCK_PENDING_04 = 0x04;
constexpr u8 AIO_SOCK_CLOSE_PENDING = 0x08;
constexpr u8 AIO_SOCK_DNS_PENDING = 0x10;
constexpr u8 AIO_SOCK_PEER_CLOSED = 0x20;
// resourceStatus bit: a request of the Java side is pending on this socket.
constexpr u8 AIO_RESOURCE_PENDING = 0x02;

struct AsyncSocketContext_t {
  t_MsgHeader s_MsgHeader;
  u8 commandType;
  u32 socketId;  // AIO_NO_SOCKET: free
  u16 port;
  u8 socketState;
  u8 resourceStatus;
  u8 recvInd;    // data notifications not yet claimed by a read
  u8 dnrReqId;   // AIO_NO_DNR_REQUEST: none
  u8* buffer;    // a kernel block (the host name of a lookup), or null
};
extern AsyncSocketContext_t v_SocketContext[AIO_NB_SOCKET_CONTEXTS];

// netState.
constexpr u8 AIO_NET_OPEN = 1;
constexpr u8 AIO_NET_CLOSING = 2;
constexpr u8 AIO_NET_CLOSED = 3;
extern u8 netState;

// v_kvm_aio_dcm_state bits.
constexpr u16 AIO_DCM_NET_CLOSING = 0x01;       // set by the Java side
constexpr u16 AIO_DCM_ACTIVATING = 0x02;
constexpr u16 AIO_DCM_ACTIVE = 0x04;
constexpr u16 AIO_DCM_RELEASE_BY_JAVA = 0x08;
constexpr u16 AIO_DCM_RELEASE_BY_SERVICE = 0x10;
extern u16 v_kvm_aio_dcm_state;

extern u8 kvm_InstDCM_id;        // the data connection manager's bearer instance
extern u32 kvm_InstPPP_id;       // the IP stack's handle of the bearer
extern AsyncSocketInfo_t* openSocketInfo;  // the held socket-open request (bit 0 below)
extern u8 v_SocketOpenResourceStatus;
extern u32 v_StoredSockFd;

// ---- the task ------------------------------------------------------------------------------------
// The task's entry (task 38): aio0_0Init, then aio0_1RunTask, which never returns.
void RtkTask41();
void aio0_0Init();
[[noreturn]] void aio0_1RunTask();
extern const t_ProcessNames s_NAMES_AIO;

// ---- services of other tasks --------------------------------------------------------------------
// True unless the Java network is closed.
bool aio2_8NetworkIsPending();
// netState and the Java side's bits of the bearer state word, each one indivisible step.
void aio2_9SetNetState(u8 state);
void aio2_10SetDcmState(u16 bits);
void aio2_11ClearDcmState(u16 bits);

// The context helpers: each takes or changes a context in one indivisible step.
// The first free context, taken for `socket_id` (dnrReqId none, no buffer); AIO_NO_CONTEXT
// when none is free.
u8 aio3_0GetFreeSocketContext(u32 socket_id);
enum : u8 { AIO_BY_DNR_REQUEST = 0, AIO_BY_SOCKET = 1, AIO_BY_STATE = 2 };
// The first context whose dnrReqId, socketId or exact socketState is `key`; -1 when none.
s8 aio3_1GetCurrentSocketContext(u8 by, u32 key);
// Releases the context's buffer and frees it.
void aio3_2ClearSocketContext(u8 index);
void aio3_11SetSockState(u8 index, u8 bits);
void aio3_12ClearSockState(u8 index, u8 bits);
bool aio3_10CheckSocketState(u8 index, u8 bits);  // any of `bits` set
void aio3_5SetPendingSocket(u8 index);
bool aio3_6ClearPendingSocket(u8 index);          // whether it was set
// Holds a copy of the Java side's socket-open request and its host name; false when no
// memory is left for it.
bool aio3_3SetupOpenSocketInfo(const AsyncSocketInfo_t* request);
void aio3_4ReleaseOpenSocketInfo();
// Ends the Java network: releases the held open request, closes every socket and clears
// every context.
void aio3_8ClearRemainSniOperation();
