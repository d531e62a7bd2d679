// The TCP/IP stack's socket interface as its callers see it: sockets addressed by number,
// calls that return -1 on failure with the reason kept for the PPP instance
// (_bsd_getlasterror), the caching name resolver, and the notifications the stack sends
// to the process that owns a socket.
//
// First slice: the stack has no network yet. A connect, a send and a name lookup fail
// (network down, lookup failure 9); a close, a shutdown and a bind succeed; no byte is
// ever readable. The notifications' layouts are those the stack will send.
#pragma once

#include "base/types.h"
#include "kernel/rtk_types.h"

constexpr t_ProcessName TCPIP_PROCESS = 41;  // the IP stack's own task
constexpr t_ProcessName DNR_PROCESS = 53;    // the name resolver

constexpr t_OperationType TCPIP_NOTIFICATION_IND = 0x2903;
constexpr t_OperationType DNR_NOTIFICATION_IND = 0x3503;

// Socket events of TCPIP_NOTIFICATION_IND.
constexpr u8 TCPIP_EV_READ = 4;       // data to read
constexpr u8 TCPIP_EV_CONNECTED = 5;
constexpr u8 TCPIP_EV_CLOSED = 6;
constexpr u8 TCPIP_EV_RESET = 7;
constexpr u8 TCPIP_EV_WRITTEN = 11;   // data written

struct t_tcpip_NotificationInd {
  t_MsgHeader s_MsgHeader;
  s32 v_Socket;
  u8 v_Event;
};

// Results of bsd_gethostbyname below 10; any other value is a request identifier.
constexpr s32 DNR_FAILED = 7;
constexpr s32 DNR_FOUND = 8;      // found in the cache: the answer area holds the addresses
constexpr s32 DNR_NO_ANSWER = 9;
constexpr u16 DNR_AREA_SIZE = 364;

// The later answer to a request identifier; v_Status DNR_FOUND when resolved.
struct t_dnr_NotificationInd {
  t_MsgHeader s_MsgHeader;
  u16 v_RequestId;
  u8 v_Status;
  u8 v_ErrorCause;
  u32 v_IpAddress;
};

// The answer area of a name found in the cache: a count, then the IPv4 addresses (each in
// the stack's u32 form), at most DNR_MAX_ADDRESSES.
struct t_dnr_HostAddresses {
  u32 v_NbAddresses;
  u32 a_Address[8];
};
constexpr u32 DNR_MAX_ADDRESSES = 8;

// Reasons of _bsd_getlasterror.
constexpr s32 BSD_ERR_IN_PROGRESS = 214;   // a close that completes later
constexpr s32 BSD_ERR_NETWORK_DOWN = 50;   // no bearer carries the stack

constexpr u16 BSD_AF_INET = 2;
constexpr u32 BSD_INADDR_ANY = 0;
constexpr u32 BSD_FIONREAD = 0x4004667F;
constexpr s32 BSD_SHUT_RDWR = 2;

struct t_bsd_SockAddrIn {
  u16 sin_family;
  u16 sin_port;   // network order (bsd_htons)
  u32 sin_addr;   // the stack's u32 form of the address
};

s32 bsd_connect(s32 socket, const t_bsd_SockAddrIn* address, s32 length);
s32 bsd_bind(s32 socket, const t_bsd_SockAddrIn* address, s32 length);
s32 bsd_close(s32 socket);
s32 bsd_shutdown(s32 socket, s32 how);
s32 bsd_send(s32 socket, const u8* data, s32 length, s32 flags);
s32 bsd_sendto(s32 socket, const u8* data, s32 length, s32 flags, const t_bsd_SockAddrIn* to, s32 to_length);
s32 bsd_ioctl(s32 socket, u32 command, u32* argument);
u16 bsd_htons(u16 value);
s32 _bsd_getlasterror(u32 ppp_instance);

// Resolves `name` into `area` (at least DNR_AREA_SIZE bytes): DNR_FOUND, DNR_FAILED,
// DNR_NO_ANSWER, or a request identifier answered later to the calling process.
s32 bsd_gethostbyname(const char* name, u8* area, u16 area_size, u32 ppp_instance, u32 flags);
void dnr_SetDnsAddress(u32 ppp_instance, u32 primary, u32 secondary);
