// The Java socket service's task (see aio/aio.h): its start, its loop over mailbox 38, the
// bearer of the Java runtime, the IP stack's socket events and the resolver's answers.
#include <cstring>

#include "aio/aio.h"
#include "aio_internal.h"
#include "apps_email/email_net.h"
#include "apps_java/jam.h"
#include "apps_mms/mms_net.h"
#include "at/dcm_msg.h"
#include "java_task/kvm.h"
#include "tcpip/bsd.h"
#include "trace/trace.h"

namespace {

constexpr t_NameRow a_aio_OperationNames[] = {
    {MAPI_KVM_ASYNC_IO_REQ, "MAPI_KVM_ASYNC_IO_REQ"},
    {MAPI_KVM_ASYNC_IO_CNF, "MAPI_KVM_ASYNC_IO_CNF"},
    {MAPI_ASYNC_SYSTEM_REQ, "MAPI_ASYNC_SYSTEM_REQ"},
    {TCPIP_NOTIFICATION_IND, "TCPIP_NOTIFICATION_IND"},
    {DNR_NOTIFICATION_IND, "DNR_NOTIFICATION_IND"},
    {MAPI_DCM_START_TRANSACTION_CNF, "MAPI_DCM_START_TRANSACTION_CNF"},
    {MAPI_DCM_START_TRANSACTION_ERR, "MAPI_DCM_START_TRANSACTION_ERR"},
    {MAPI_DCM_STOP_TRANSACTION_CNF, "MAPI_DCM_STOP_TRANSACTION_CNF"},
    {MAPI_DCM_STOP_TRANSACTION_ERR, "MAPI_DCM_STOP_TRANSACTION_ERR"},
    {MAPI_DCM_ASYNC_STOP_TRANSACTION_IND, "MAPI_DCM_ASYNC_STOP_TRANSACTION_IND"},
    {MAPI_DCM_STOP_COUNTER_IND, "MAPI_DCM_STOP_COUNTER_IND"},
};

constexpr u8 kPendingMarks = AIO_SOCK_CONNECT_PENDING | AIO_SOCK_READ_PENDING | AIO_SOCK_PENDING_04 | AIO_SOCK_CLOSE_PENDING;

// An answer to the network connect (command 11), which waited for the bearer.
void answer_network_connect(s32 result) {
  ASYNC_NetworkType_t r{};
  r.s_Socket.commandType = ASYNC_NET_CONNECT;
  r.s_Socket.result = result;
  aio1_1SendCnf(r);
}

// ---- the bearer ----------------------------------------------------------------------------------
void start_cnf(const t_RtkObject* object) {
  LCDUI_GprsIcon_Display(1, 1);
  if ((v_kvm_aio_dcm_state & AIO_DCM_ACTIVATING) == 0) return;
  t_ProcessInstance instance = 0;
  u32 ppp = 0;
  if (dcm5common_5PDPActConfirm(object, &instance, &ppp)) {
    kvm_InstDCM_id = instance;
    kvm_InstPPP_id = ppp;
    aio2_11ClearDcmState(AIO_DCM_ACTIVATING);
    aio2_10SetDcmState(AIO_DCM_ACTIVE);
    answer_network_connect(1);
  } else {
    kvm_InstDCM_id = 0;
    aio2_11ClearDcmState(AIO_DCM_ACTIVATING);
    answer_network_connect(0);
  }
}

void start_err() {
  aio2_11ClearDcmState(AIO_DCM_ACTIVATING);
  answer_network_connect(0);
}

void stopped() {
  KvmNet_Finalize(&v_kvm_NetLayer);
  aio2_11ClearDcmState(0xFFFF);
  aio2_9SetNetState(AIO_NET_CLOSED);
  kvm_InstDCM_id = 0;
  kvm_InstPPP_id = 0;
}

void call_lost() {
  auto* rsp = static_cast<t_dcm_MapiTransactionInfo*>(RtkGetMemory(sizeof(t_dcm_MapiTransactionInfo)));
  rsp->v_ApplicationId = 0;
  Rtk05_2SendMsgToProcess(AIO_PROCESS, static_cast<t_ProcessIdentity>(DCM_PROCESS | kvm_InstDCM_id << 8),
                          MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP, rsp);
  stopped();
}

// ---- the IP stack's events --------------------------------------------------------------------------
// The context of a socket that is not a name lookup.
s8 socket_context(u32 socket) {
  for (u8 i = 0; i < AIO_NB_SOCKET_CONTEXTS; ++i) {
    if (v_SocketContext[i].socketId == socket && !aio3_10CheckSocketState(i, AIO_SOCK_DNS_PENDING)) {
      return static_cast<s8>(i);
    }
  }
  return -1;
}

void socket_event(const t_tcpip_NotificationInd* ind) {
  const u32 socket = static_cast<u32>(ind->v_Socket);
  const s8 found = netState == AIO_NET_OPEN ? socket_context(socket) : -1;
  tra1_3trace(AIO_PROCESS, "TCPIP_NOTIFICATION_IND socket %d event %u%s", int(ind->v_Socket), ind->v_Event,
              found < 0 ? " ignored" : "");
  if (found < 0) return;
  const u8 index = static_cast<u8>(found);
  const AsyncSocketContext_t& c = v_SocketContext[index];
  switch (ind->v_Event) {
    case TCPIP_EV_READ:
      if (aio3_10CheckSocketState(index, AIO_SOCK_READ_PENDING)) {
        aio3_12ClearSockState(index, AIO_SOCK_READ_PENDING);
        aio1_4AnswerContext(index, c.commandType, 0, AIO_STATUS_READABLE);
      } else {
        aio3_14CountReadInd(index);
      }
      break;
    case TCPIP_EV_CONNECTED:
      if (aio3_10CheckSocketState(index, AIO_SOCK_CONNECT_PENDING)) {
        aio3_12ClearSockState(index, AIO_SOCK_CONNECT_PENDING);
        if (netState == AIO_NET_OPEN) {
          aio1_4AnswerContext(index, ASYNC_SOCKET, 0, AIO_STATUS_CONNECTED);
        } else {
          aio1_4AnswerContext(index, ASYNC_SOCKET, AIO_RESULT_FAILED, 0);
        }
      }
      break;
    case TCPIP_EV_CLOSED:
    case TCPIP_EV_RESET:
      if (aio3_10CheckSocketState(index, kPendingMarks)) {
        aio3_12ClearSockState(index, kPendingMarks);
        aio1_4AnswerContext(index, ASYNC_SOCKET_CLOSE, 0, ind->v_Event);
      } else {
        bsd_close(ind->v_Socket);
        aio3_11SetSockState(index, AIO_SOCK_PEER_CLOSED);
      }
      // A name lookup waiting alone on that socket ends with it.
      for (u8 i = 0; i < AIO_NB_SOCKET_CONTEXTS; ++i) {
        if (v_SocketContext[i].socketId == socket && v_SocketContext[i].socketState == AIO_SOCK_DNS_PENDING) {
          aio1_4AnswerContext(i, ASYNC_DNS_QUERY, AIO_RESULT_FAILED, 0);
          aio3_2ClearSocketContext(i);
        }
      }
      break;
    default:  // data written, and the rest: nothing
      break;
  }
}

// ---- the resolver's answers -------------------------------------------------------------------------
void lookup_done(const t_dnr_NotificationInd* ind) {
  s8 found = -1;
  for (u8 i = 0; i < AIO_NB_SOCKET_CONTEXTS && found < 0; ++i) {
    const AsyncSocketContext_t& c = v_SocketContext[i];
    if (c.socketId != AIO_NO_SOCKET && c.dnrReqId == static_cast<u8>(ind->v_RequestId) &&
        aio3_10CheckSocketState(i, AIO_SOCK_DNS_PENDING)) {
      found = static_cast<s8>(i);
    }
  }
  tra1_3trace(AIO_PROCESS, "DNR_NOTIFICATION_IND request %u status %u%s", ind->v_RequestId, ind->v_Status,
              found < 0 ? " ignored" : "");
  if (found < 0) return;
  const u8 index = static_cast<u8>(found);
  if (netState != AIO_NET_OPEN || ind->v_Status != DNR_FOUND) {
    aio1_4AnswerContext(index, ASYNC_DNS_QUERY, AIO_RESULT_FAILED, 0);
  } else {
    aio1_4AnswerContext(index, ASYNC_DNS_QUERY, static_cast<s32>(ind->v_IpAddress), 0);
  }
  aio3_2ClearSocketContext(index);
}

// ---- the system request ---------------------------------------------------------------------------
void system_request(const AsyncSystem_t* req) {
  if (req->commandType == ASYNC_NET_PPP_CLOSE) {
    aio1_10NetworkClose();
  } else {
    tra1_3trace(AIO_PROCESS, "system command %u not expected", req->commandType);
  }
  if (mms11_71CheckNetworkActivating() == 0 && email4_2EmailModeActive() == 0) dcm5common_8SendPdpDeActIconInd();
}

// ---- the loop ---------------------------------------------------------------------------------------
void on_timer(t_TimerID id) {
  if ((id & 0xFFFF) == AIO_TIMER_TICK) {
    RtkStartTimer(id, AIO_TASK, AIO_TICK_PERIOD, 0, 0);
    real_time_tick();
  }
}

void on_message(const t_RtkObject* object) {
  t_MsgHeader* m = object->u_ReceivedObj.p_MessageAddress;
  switch (m->v_OperationType) {
    case MAPI_KVM_ASYNC_IO_REQ: aio1_0Request(reinterpret_cast<ASYNC_NetworkType_t*>(m)); break;
    case MAPI_ASYNC_SYSTEM_REQ: system_request(reinterpret_cast<const AsyncSystem_t*>(m)); break;
    case TCPIP_NOTIFICATION_IND: socket_event(reinterpret_cast<const t_tcpip_NotificationInd*>(m)); break;
    case DNR_NOTIFICATION_IND: lookup_done(reinterpret_cast<const t_dnr_NotificationInd*>(m)); break;
    case MAPI_DCM_START_TRANSACTION_CNF: start_cnf(object); break;
    case MAPI_DCM_START_TRANSACTION_ERR: start_err(); break;
    case MAPI_DCM_STOP_TRANSACTION_CNF:
    case MAPI_DCM_STOP_TRANSACTION_ERR: stopped(); break;
    case MAPI_DCM_ASYNC_STOP_TRANSACTION_IND: call_lost(); break;
    case MAPI_DCM_STOP_COUNTER_IND: break;
    default: tra1_3trace(AIO_PROCESS, "0x%04X not expected", unsigned(m->v_OperationType)); break;
  }
}

}  // namespace

const t_ProcessNames s_NAMES_AIO = {"AIO", {}, a_aio_OperationNames, {}};

void aio0_0Init() {
  aio2_9SetNetState(AIO_NET_CLOSED);
  aio2_11ClearDcmState(0xFFFF);
  for (u8 i = 0; i < AIO_NB_SOCKET_CONTEXTS; ++i) aio3_2ClearSocketContext(i);
}

void aio0_1RunTask() {
  for (;;) {
    t_RtkObject object{};
    if (RtkReceive(AIO_TASK, &object) != RTK_OK) continue;
    if (object.v_TypeOfObj == RTK_OBJ_TIMER) {
      on_timer(object.u_ReceivedObj.v_TimerID);
    } else if (object.v_TypeOfObj == RTK_OBJ_MESSAGE) {
      on_message(&object);
      RtkReleaseMemory(object.u_ReceivedObj.p_MessageAddress);
    }
  }
}

void RtkTask41() {
  aio0_0Init();
  aio0_1RunTask();
}
