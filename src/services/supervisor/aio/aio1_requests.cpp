// The Java natives' requests to the socket service (MAPI_KVM_ASYNC_IO_REQ) and their
// answers (MAPI_KVM_ASYNC_IO_CNF, always to the Java task). A request is answered at once
// or left waiting in its socket's context for the IP stack's, the resolver's or the data
// connection manager's notification.
#include <cstring>

#include "aio/aio.h"
#include "aio_internal.h"
#include "apps_java/jam.h"
#include "at/dcm.h"
#include "storage/param.h"
#include "tcpip/bsd.h"
#include "trace/trace.h"

namespace {

constexpr u16 kDefaultBindPort = 6000;
constexpr t_hee_BlockNameId kCurrentProfile = 0x140C;  // byte 0: the current network profile
constexpr t_hee_BlockNameId kProfile0 = 5122;          // + the profile number
constexpr u32 kProfileText = 426;                      // the profile's DNS servers count only when this text is set
constexpr u32 kProfileDnsPrimary = 587;
constexpr u32 kProfileDnsSecondary = 591;

constexpr t_NameRow a_aio_CommandNames[] = {
    {ASYNC_SOCKET, "ASYNC_SOCKET"},
    {ASYNC_SOCKET_CLOSE, "ASYNC_SOCKET_CLOSE"},
    {ASYNC_DNS_QUERY, "ASYNC_DNS_QUERY"},
    {ASYNC_READ_TCP_DATA, "ASYNC_READ_TCP_DATA"},
    {ASYNC_READ_UDP_DATA, "ASYNC_READ_UDP_DATA"},
    {ASYNC_BIND, "ASYNC_BIND"},
    {ASYNC_WRITE_TCP_DATA, "ASYNC_WRITE_TCP_DATA"},
    {ASYNC_WRITE_UDP_DATA, "ASYNC_WRITE_UDP_DATA"},
    {ASYNC_NET_CLOSE, "ASYNC_NET_CLOSE"},
    {ASYNC_PROTO_AVAIL, "ASYNC_PROTO_AVAIL"},
    {ASYNC_NET_CONNECT, "ASYNC_NET_CONNECT"},
    {ASYNC_NET_PPP_CLOSE, "ASYNC_NET_PPP_CLOSE"},
};

bool user_data_form(u8 command) {
  return command == ASYNC_READ_TCP_DATA || command == ASYNC_READ_UDP_DATA || command == ASYNC_WRITE_TCP_DATA ||
         command == ASYNC_WRITE_UDP_DATA;
}

void answer(ASYNC_NetworkType_t& r, s32 result) {
  aio1_2SetResult(r, result);
  aio1_1SendCnf(r);
}

t_bsd_SockAddrIn address(u32 ip, u16 port) { return t_bsd_SockAddrIn{BSD_AF_INET, bsd_htons(port), ip}; }

s32 socket_of(const ASYNC_NetworkType_t& r) { return static_cast<s32>(r.s_Socket.sockFd); }
s8 context_of(const ASYNC_NetworkType_t& r) { return aio3_1GetCurrentSocketContext(AIO_BY_SOCKET, r.s_Socket.sockFd); }

// A parameter block of at least `need` bytes, or null.
const u8* block(t_hee_BlockNameId id, u32 need) {
  const t_hee_BlockName* entry = pmg_BlockEntry(id);
  if (entry == nullptr || entry->v_BlockLength < need) return nullptr;
  return hfd2_30ReadBlockNameInRamImage(id);
}

u32 word_at(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

// The DNS servers: the Java profile's, else the current network profile's when its text is
// set; false when neither names any.
bool dns_servers(u32* primary, u32* secondary) {
  if (JavaProfileListCur_LoadDns(primary, secondary) >= 0) return true;
  const u8* current = block(kCurrentProfile, 1);
  if (current == nullptr) return false;
  const u8* profile = block(static_cast<t_hee_BlockNameId>(kProfile0 + current[0]), kProfileDnsSecondary + 4);
  if (profile == nullptr || profile[kProfileText] == 0) return false;
  *primary = word_at(profile + kProfileDnsPrimary);
  *secondary = word_at(profile + kProfileDnsSecondary);
  return true;
}

// ---- the requests ----------------------------------------------------------------------------------
void connect(ASYNC_NetworkType_t& r) {
  const t_bsd_SockAddrIn to = address(static_cast<u32>(r.s_Socket.result), r.s_Socket.port);
  if (bsd_connect(socket_of(r), &to, sizeof to) == -1) {
    answer(r, AIO_RESULT_FAILED);
    return;
  }
  const s8 index = context_of(r);
  if (index < 0) {
    tra1_3trace(AIO_PROCESS, "connect: no context for socket %d", int(socket_of(r)));
    return;
  }
  aio3_13TakeCommand(static_cast<u8>(index), r.s_Nothing.s_MsgHeader, ASYNC_SOCKET, r.s_Socket.port);
  aio3_11SetSockState(static_cast<u8>(index), AIO_SOCK_CONNECT_PENDING);
}

void bind(ASYNC_NetworkType_t& r) {
  const t_bsd_SockAddrIn at = address(BSD_INADDR_ANY, r.s_Socket.port != 0 ? r.s_Socket.port : kDefaultBindPort);
  answer(r, bsd_bind(socket_of(r), &at, sizeof at));
}

void close(ASYNC_NetworkType_t& r) {
  const s8 index = context_of(r);
  aio1_3SetStatus(r, AIO_STATUS_CLOSED);
  if (index >= 0 && aio3_10CheckSocketState(static_cast<u8>(index), AIO_SOCK_PEER_CLOSED)) {
    aio3_12ClearSockState(static_cast<u8>(index), AIO_SOCK_PEER_CLOSED);
    answer(r, 0);
    return;
  }
  const s32 result = bsd_close(socket_of(r));
  if (result == -1 && _bsd_getlasterror(kvm_InstPPP_id) == BSD_ERR_IN_PROGRESS && index >= 0) {
    aio3_13TakeCommand(static_cast<u8>(index), r.s_Nothing.s_MsgHeader, ASYNC_SOCKET_CLOSE, r.s_Socket.port);
    aio3_11SetSockState(static_cast<u8>(index), AIO_SOCK_CLOSE_PENDING);
    return;
  }
  // The socket is gone: so is its context.
  if (index >= 0) aio3_2ClearSocketContext(static_cast<u8>(index));
  answer(r, result);
}

void lookup(ASYNC_NetworkType_t& r) {
  char* host = r.s_Dns.host;
  r.s_Dns.host = nullptr;
  u32 primary = 0, secondary = 0;
  if (dns_servers(&primary, &secondary)) dnr_SetDnsAddress(kvm_InstPPP_id, primary, secondary);
  alignas(u32) u8 area[DNR_AREA_SIZE] = {};
  const s32 result = host != nullptr ? bsd_gethostbyname(host, area, DNR_AREA_SIZE, kvm_InstPPP_id, 0) : DNR_FAILED;
  if (result == DNR_FOUND) {
    t_dnr_HostAddresses found;
    std::memcpy(&found, area, sizeof found);
    answer(r, found.v_NbAddresses != 0 ? static_cast<s32>(found.a_Address[0]) : AIO_RESULT_FAILED);
  } else if (result == DNR_FAILED || result == DNR_NO_ANSWER) {
    answer(r, AIO_RESULT_FAILED);
  } else {
    const u8 index = aio3_0GetFreeSocketContext(r.s_Dns.sockFd);
    if (index == AIO_NO_CONTEXT) {
      answer(r, AIO_RESULT_FAILED);
    } else {
      const u32 length = static_cast<u32>(std::strlen(host)) + 1;
      auto* copy = static_cast<u8*>(RtkGetMemory(length));
      std::memcpy(copy, host, length);
      aio3_13TakeCommand(index, r.s_Nothing.s_MsgHeader, ASYNC_DNS_QUERY, r.s_Dns.port);
      aio3_16SetDnrRequest(index, static_cast<u8>(result), copy);
      aio3_11SetSockState(index, AIO_SOCK_DNS_PENDING);
    }
  }
  if (host != nullptr) RtkReleaseMemory(host);
}

void read(ASYNC_NetworkType_t& r) {
  const s8 found = context_of(r);
  if (found < 0) {
    tra1_3trace(AIO_PROCESS, "read: no context for socket %d", int(socket_of(r)));
    return;
  }
  const u8 index = static_cast<u8>(found);
  if (aio3_10CheckSocketState(index, AIO_SOCK_PEER_CLOSED)) {
    aio3_12ClearSockState(index, AIO_SOCK_PEER_CLOSED);
    aio1_3SetStatus(r, AIO_STATUS_CLOSED);
    answer(r, 0);
  } else if (aio3_15TakeReadInd(index)) {
    aio1_3SetStatus(r, AIO_STATUS_READABLE);
    answer(r, 0);
  } else if (!aio3_10CheckSocketState(index, AIO_SOCK_READ_PENDING)) {
    aio3_13TakeCommand(index, r.s_Nothing.s_MsgHeader, r.s_Nothing.commandType, v_SocketContext[index].port);
    aio3_11SetSockState(index, AIO_SOCK_READ_PENDING);
  }
}

void write(ASYNC_NetworkType_t& r) {
  AsyncUserData_t& d = r.s_UserData;
  s32 result;
  if (d.commandType == ASYNC_WRITE_TCP_DATA) {
    result = bsd_send(socket_of(r), d.pUserData, d.length, 0);
  } else {
    const t_bsd_SockAddrIn to = address(d.ipnum, static_cast<u16>(d.port));
    result = bsd_sendto(socket_of(r), d.pUserData, d.length, 0, &to, sizeof to);
  }
  answer(r, result == -1 ? AIO_RESULT_IO_FAILED : result);
}

void available(ASYNC_NetworkType_t& r) {
  u32 count = 0;
  answer(r, bsd_ioctl(socket_of(r), BSD_FIONREAD, &count) == -1 ? AIO_RESULT_FAILED : static_cast<s32>(count));
}

void network_connect(ASYNC_NetworkType_t& r) {
  if (dcm5common_10GetCallStatus(DCM_ASK_BOTH) != 0 && dcm5common_3PDPActivationforApp(AIO_PROCESS)) {
    aio2_10SetDcmState(AIO_DCM_ACTIVATING);
    return;
  }
  answer(r, 0);
}

void not_handled(ASYNC_NetworkType_t& r) {
  tra1_3trace(AIO_PROCESS, "%s not handled", aio_CommandName(r.s_Nothing.commandType));
}

// The requests: the command, the answer while the Java side closes its network without a
// bearer (0: handled as usual), the handler.
struct t_aio_RequestRow {
  u8 v_Command;
  s8 v_GateResult;
  void (*p_Handler)(ASYNC_NetworkType_t& request);
};
constexpr t_aio_RequestRow a_aio_Requests[] = {
    {ASYNC_SOCKET, AIO_RESULT_FAILED, connect},
    {ASYNC_SOCKET_CLOSE, 0, close},
    {ASYNC_DNS_QUERY, AIO_RESULT_FAILED, lookup},
    {ASYNC_READ_TCP_DATA, AIO_RESULT_IO_FAILED, read},
    {ASYNC_READ_UDP_DATA, AIO_RESULT_IO_FAILED, read},
    {ASYNC_BIND, AIO_RESULT_FAILED, bind},
    {ASYNC_WRITE_TCP_DATA, AIO_RESULT_IO_FAILED, write},
    {ASYNC_WRITE_UDP_DATA, AIO_RESULT_IO_FAILED, write},
    {ASYNC_NET_CLOSE, 0, not_handled},
    {ASYNC_PROTO_AVAIL, AIO_RESULT_FAILED, available},
    {ASYNC_NET_CONNECT, AIO_RESULT_FAILED, network_connect},
};

}  // namespace

const char* aio_CommandName(u8 command) { return NameOf(a_aio_CommandNames, command); }

void aio1_2SetResult(ASYNC_NetworkType_t& r, s32 result) {
  const u8 command = r.s_Nothing.commandType;
  if (user_data_form(command)) {
    r.s_UserData.result = static_cast<s16>(result);
  } else if (command == ASYNC_NET_PPP_CLOSE) {
    r.s_System.result = static_cast<s16>(result);
  } else {
    r.s_Socket.result = result;  // the socket and lookup forms keep it at the same place
  }
}

void aio1_3SetStatus(ASYNC_NetworkType_t& r, u8 status) {
  const u8 command = r.s_Nothing.commandType;
  if (user_data_form(command)) {
    r.s_UserData.status = status;
  } else if (command == ASYNC_DNS_QUERY) {
    r.s_Dns.status = status;
  } else {
    r.s_Socket.status = status;
  }
}

void aio1_1SendCnf(const ASYNC_NetworkType_t& fields) {
  auto* cnf = static_cast<ASYNC_NetworkType_t*>(RtkGetMemory(sizeof(ASYNC_NetworkType_t)));
  std::memcpy(reinterpret_cast<u8*>(cnf) + sizeof(t_MsgHeader), reinterpret_cast<const u8*>(&fields) + sizeof(t_MsgHeader),
              sizeof(ASYNC_NetworkType_t) - sizeof(t_MsgHeader));
  tra1_3trace(AIO_PROCESS, "MAPI_KVM_ASYNC_IO_CNF %s socket %d result %d", aio_CommandName(fields.s_Nothing.commandType),
              int(fields.s_Socket.sockFd), user_data_form(fields.s_Nothing.commandType) ? int(fields.s_UserData.result)
                                                                                         : int(fields.s_Socket.result));
  Rtk05_2SendMsgToProcess(AIO_PROCESS, AIO_KVM_PROCESS, MAPI_KVM_ASYNC_IO_CNF, cnf);
}

void aio1_4AnswerContext(u8 index, u8 command, s32 result, u8 status) {
  const AsyncSocketContext_t& c = v_SocketContext[index];
  ASYNC_NetworkType_t r{};
  r.s_Nothing.s_MsgHeader = c.s_MsgHeader;
  if (user_data_form(command)) {
    r.s_UserData.commandType = command;
    r.s_UserData.sockFd = c.socketId;
  } else {
    r.s_Socket.commandType = command;
    r.s_Socket.sockFd = c.socketId;
    r.s_Socket.port = c.port;
  }
  aio1_2SetResult(r, result);
  aio1_3SetStatus(r, status);
  aio1_1SendCnf(r);
}

void aio1_0Request(ASYNC_NetworkType_t* request) {
  ASYNC_NetworkType_t& r = *request;
  const u8 command = r.s_Nothing.commandType;
  tra1_3trace(AIO_PROCESS, "MAPI_KVM_ASYNC_IO_REQ %s socket %d", aio_CommandName(command), int(r.s_Socket.sockFd));
  const t_aio_RequestRow* row = nullptr;
  for (const t_aio_RequestRow& x : a_aio_Requests) {
    if (x.v_Command == command) row = &x;
  }
  if (row == nullptr) {
    tra1_3trace(AIO_PROCESS, "command %u not expected", command);
    return;
  }
  const bool closing = (v_kvm_aio_dcm_state & AIO_DCM_ACTIVE) == 0 && (v_kvm_aio_dcm_state & AIO_DCM_NET_CLOSING) != 0;
  if (closing && row->v_GateResult != 0) {
    if (command == ASYNC_DNS_QUERY && r.s_Dns.host != nullptr) {
      RtkReleaseMemory(r.s_Dns.host);
      r.s_Dns.host = nullptr;
    }
    answer(r, row->v_GateResult);
    return;
  }
  row->p_Handler(r);
}

void aio1_10NetworkClose() {
  if (netState == AIO_NET_CLOSED) return;
  aio2_9SetNetState(AIO_NET_CLOSING);
  aio2_10SetDcmState(AIO_DCM_RELEASE_BY_SERVICE);
  dcm5common_4PDPDeactivationforApp(AIO_PROCESS, kvm_InstDCM_id);
}
