// The socket contexts and state words of the Java socket service (see aio/aio.h), shared
// by task 38 and the Java natives. Each helper makes its change with interrupts masked,
// which makes it one step for the other task: the kernel switches tasks only at kernel
// calls and interrupts, and no helper calls the kernel while the mask is held.
#include <cstring>

#include "aio/aio.h"
#include "aio_internal.h"
#include "tcpip/bsd.h"
#include "trace/trace.h"

AsyncSocketContext_t v_SocketContext[AIO_NB_SOCKET_CONTEXTS];
u8 netState = AIO_NET_CLOSED;
u16 v_kvm_aio_dcm_state = 0;
u8 kvm_InstDCM_id = 0;
u32 kvm_InstPPP_id = 0;
AsyncSocketInfo_t* openSocketInfo = nullptr;
u8 v_SocketOpenResourceStatus = 0;
u32 v_StoredSockFd = 0;

namespace {

constexpr u8 kOpenHeld = 0x01;

class Masked {
 public:
  Masked() : saved_(mc_rtk_save_disable_int()) {}
  ~Masked() { mc_rtk_restore_int(saved_); }
  Masked(const Masked&) = delete;
  Masked& operator=(const Masked&) = delete;

 private:
  u32 saved_;
};

void reset(AsyncSocketContext_t& c) {
  c = AsyncSocketContext_t{};
  c.socketId = AIO_NO_SOCKET;
  c.dnrReqId = AIO_NO_DNR_REQUEST;
}

bool valid(u8 index) { return index < AIO_NB_SOCKET_CONTEXTS; }

}  // namespace

bool aio2_8NetworkIsPending() { return netState != AIO_NET_CLOSED; }

void aio2_9SetNetState(u8 state) {
  Masked m;
  netState = state;
}
void aio2_10SetDcmState(u16 bits) {
  Masked m;
  v_kvm_aio_dcm_state = static_cast<u16>(v_kvm_aio_dcm_state | bits);
}
void aio2_11ClearDcmState(u16 bits) {
  Masked m;
  v_kvm_aio_dcm_state = static_cast<u16>(v_kvm_aio_dcm_state & ~bits);
}

u8 aio3_0GetFreeSocketContext(u32 socket_id) {
  Masked m;
  for (u8 i = 0; i < AIO_NB_SOCKET_CONTEXTS; ++i) {
    AsyncSocketContext_t& c = v_SocketContext[i];
    if (c.socketId != AIO_NO_SOCKET) continue;
    c.dnrReqId = AIO_NO_DNR_REQUEST;
    c.buffer = nullptr;
    c.socketId = socket_id;
    return i;
  }
  return AIO_NO_CONTEXT;
}

s8 aio3_1GetCurrentSocketContext(u8 by, u32 key) {
  Masked m;
  for (u8 i = 0; i < AIO_NB_SOCKET_CONTEXTS; ++i) {
    const AsyncSocketContext_t& c = v_SocketContext[i];
    switch (by) {
      case AIO_BY_DNR_REQUEST:
        if (c.socketId != AIO_NO_SOCKET && c.dnrReqId == key) return static_cast<s8>(i);
        break;
      case AIO_BY_SOCKET:
        if (c.socketId == key && key != AIO_NO_SOCKET) return static_cast<s8>(i);
        break;
      default:
        if (c.socketId != AIO_NO_SOCKET && c.socketState == key) return static_cast<s8>(i);
        break;
    }
  }
  return -1;
}

void aio3_2ClearSocketContext(u8 index) {
  if (!valid(index)) return;
  u8* buffer = nullptr;
  {
    Masked m;
    buffer = v_SocketContext[index].buffer;
    reset(v_SocketContext[index]);
  }
  if (buffer != nullptr) RtkReleaseMemory(buffer);
}

void aio3_11SetSockState(u8 index, u8 bits) {
  if (!valid(index)) return;
  Masked m;
  v_SocketContext[index].socketState = static_cast<u8>(v_SocketContext[index].socketState | bits);
}
void aio3_12ClearSockState(u8 index, u8 bits) {
  if (!valid(index)) return;
  Masked m;
  v_SocketContext[index].socketState = static_cast<u8>(v_SocketContext[index].socketState & ~bits);
}
bool aio3_10CheckSocketState(u8 index, u8 bits) {
  if (!valid(index)) return false;
  Masked m;
  return (v_SocketContext[index].socketState & bits) != 0;
}

void aio3_5SetPendingSocket(u8 index) {
  if (!valid(index)) return;
  Masked m;
  v_SocketContext[index].resourceStatus = static_cast<u8>(v_SocketContext[index].resourceStatus | AIO_RESOURCE_PENDING);
}
bool aio3_6ClearPendingSocket(u8 index) {
  if (!valid(index)) return false;
  Masked m;
  const bool was = (v_SocketContext[index].resourceStatus & AIO_RESOURCE_PENDING) != 0;
  v_SocketContext[index].resourceStatus = static_cast<u8>(v_SocketContext[index].resourceStatus & ~AIO_RESOURCE_PENDING);
  return was;
}

bool aio3_3SetupOpenSocketInfo(const AsyncSocketInfo_t* request) {
  aio3_4ReleaseOpenSocketInfo();
  const char* host = reinterpret_cast<const char*>(request->host);
  const u32 host_length = host != nullptr ? static_cast<u32>(std::strlen(host)) + 1 : 0;
  auto* copy = static_cast<AsyncSocketInfo_t*>(RtkGetMemoryNoTrap(sizeof(AsyncSocketInfo_t) + host_length));
  if (copy == nullptr) return false;
  std::memcpy(copy, request, sizeof *copy);
  copy->host = nullptr;
  if (host_length != 0) {
    u8* text = reinterpret_cast<u8*>(copy + 1);
    std::memcpy(text, host, host_length);
    copy->host = text;
  }
  Masked m;
  openSocketInfo = copy;
  v_SocketOpenResourceStatus = static_cast<u8>(v_SocketOpenResourceStatus | kOpenHeld);
  return true;
}

void aio3_4ReleaseOpenSocketInfo() {
  AsyncSocketInfo_t* held = nullptr;
  {
    Masked m;
    if ((v_SocketOpenResourceStatus & kOpenHeld) != 0) held = openSocketInfo;
    openSocketInfo = nullptr;
    v_SocketOpenResourceStatus = static_cast<u8>(v_SocketOpenResourceStatus & ~kOpenHeld);
  }
  if (held != nullptr) RtkReleaseMemory(held);
}

void aio3_8ClearRemainSniOperation() {
  aio3_4ReleaseOpenSocketInfo();
  for (u8 i = 0; i < AIO_NB_SOCKET_CONTEXTS; ++i) {
    const u32 socket = v_SocketContext[i].socketId;
    if (socket == AIO_NO_SOCKET) continue;
    if (bsd_close(static_cast<s32>(socket)) == -1 && _bsd_getlasterror(kvm_InstPPP_id) == BSD_ERR_IN_PROGRESS) {
      bsd_shutdown(static_cast<s32>(socket), BSD_SHUT_RDWR);
      bsd_close(static_cast<s32>(socket));
    }
    aio3_12ClearSockState(i, AIO_SOCK_CONNECT_PENDING | AIO_SOCK_READ_PENDING | AIO_SOCK_PENDING_04 |
                                 AIO_SOCK_CLOSE_PENDING | AIO_SOCK_DNS_PENDING);
    aio3_6ClearPendingSocket(i);
  }
  for (u8 i = 0; i < AIO_NB_SOCKET_CONTEXTS; ++i) aio3_2ClearSocketContext(i);
  tra1_3trace(AIO_PROCESS, "network operations cleared");
}

void aio3_13TakeCommand(u8 index, const t_MsgHeader& header, u8 command, u16 port) {
  if (!valid(index)) return;
  Masked m;
  AsyncSocketContext_t& c = v_SocketContext[index];
  c.s_MsgHeader = header;
  c.commandType = command;
  c.port = port;
}

void aio3_14CountReadInd(u8 index) {
  if (!valid(index)) return;
  Masked m;
  if (v_SocketContext[index].recvInd != 0xFF) ++v_SocketContext[index].recvInd;
}

bool aio3_15TakeReadInd(u8 index) {
  if (!valid(index)) return false;
  Masked m;
  if (v_SocketContext[index].recvInd == 0) return false;
  --v_SocketContext[index].recvInd;
  return true;
}

void aio3_16SetDnrRequest(u8 index, u8 request, u8* host_copy) {
  if (!valid(index)) return;
  Masked m;
  v_SocketContext[index].dnrReqId = request;
  v_SocketContext[index].buffer = host_copy;
}
