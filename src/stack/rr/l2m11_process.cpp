// L2M, the LAPDm process (process 1, task 2): two instances, 0 for SAPI 0 and 1 for SAPI 3,
// each a state machine over seven states.
//
//   NULL --DL_CONNECT_REQ--> IDLE --DL_ESTABLISH_REQ (SABM)--> EIP --UA--> MFES
//   IDLE --SABM from the network (UA)--> MFES
//   MFES --DL_SUSPEND_REQ--> SUSPEND --DL_RESUME_REQ / DL_RECONNECT_REQ (SABM)--> RESUME --UA--> MFES
//   MFES / SUSPEND --DL_RELEASE_REQ mode 0 (DISC)--> RELEASE --UA or DM--> IDLE
//
// Every state ends with a row that reports any other operation (0x0F130000 | state << 8 |
// operation) and drops it. The frames themselves are l2m10_frames.cpp's.
#include <cstring>

#include "init/defense.h"
#include "l2m_base.h"
#include "rr/rr.h"
#include "rrm_dedicated.h"
#include "supervisor/upv_trace.h"
#include "trace/trace.h"

namespace {

constexpr t_OperationType T200_EXP_0 = 0x01F0;
constexpr const t_OperationDescriptor* kStay = nullptr;

t_l2m_based_data& cur() { return *v_l2m_BasedInstDataPtr; }
u8* body() { return reinterpret_cast<u8*>(v_l2m_FsmMsgPtr + 1); }
const Ph_DataInd_t* ind() { return reinterpret_cast<const Ph_DataInd_t*>(v_l2m_FsmMsgPtr + 1); }
u8 pf_of(const u8* f) { return (f[1] >> 4) & 1; }
u8 l_of(const u8* f) { return f[2] >> 2; }
u8 nr_of(const u8* f) { return f[1] >> 5; }

// Sets the module variables for the object being handled.
void enter(t_FsmObject* obj) {
  v_l2m_FsmMsgPtr = obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? obj->u_ReceivedObj.p_MessageAddress : nullptr;
  v_l2m_BasedInstDataPtr = &v_l2m_based_data[obj->v_UserData & 1];
  if (obj->v_TypeOfObj == RTK_OBJ_TIMER) v_l2m_timer_count_occured = u8(obj->u_ReceivedObj.v_TimerID & 0xFF);
}

void take_channel(u8 chan) {
  cur().channel_type = chan;
  cur().l2m_n201 = chan == L2M_CHAN_SACCH ? 18 : 20;
}

// The layer-3 information of a t_l3_chn_msg request, bounded by its block and by N201.
void keep_info(u8 n201) {
  t_l2m_based_data& d = cur();
  const u8* b = body();
  const u32 room = v_l2m_FsmMsgPtr->v_Length > 10 ? v_l2m_FsmMsgPtr->v_Length - 10u : 0u;
  u32 n = b[1];
  if (n > room) n = room;
  if (n > n201) n = n201;
  d.l2m_length = u8(n);
  std::memcpy(d.l2m_info, b + 2, n);
}

void unit_data_req() {
  const u8* b = body();
  const u32 room = v_l2m_FsmMsgPtr->v_Length > 10 ? v_l2m_FsmMsgPtr->v_Length - 10u : 0u;
  l2m_SendUi(b + 2, u8(b[1] > room ? room : b[1]));
}

void short_header_req() {
  const u8* b = body();
  l2m_SendShortHeader(b + 1, b[0]);
}

void stop_last_and_clear() {
  l2m08_08StopT200(L2M_LAST_T200);
  l2m_ClearRecovery(L2M_LAST_T200);
}

// A SABM with P = 1 from the network: the link is (re-)established from its side.
void established_by_peer(const u8* f, u8 chan) {
  t_l2m_based_data& d = cur();
  l2m_DiscardL3Queue();
  l2m_ReleaseReassembly();
  l2m10_02ClearQueueAndTransBuffer();
  d.l2m_f_bit = pf_of(f);
  l2m_ClearRecovery(L2M_ALL_T200);
  d.l2m_reject_cond = false;
  take_channel(chan == 5 ? L2M_CHAN_FACCH_F : chan == 6 ? L2M_CHAN_FACCH_H : chan);
  l2m_SendU(L2_UA, d.l2m_f_bit, chan);
  d.l2m_vs = d.l2m_va = d.l2m_vr = 0;
  l2m_ToRrSapi(DL_ESTABLISH_IND);
}

// Expiry of the T200 slot of the last transmission; false for any other slot.
bool last_slot_expired() { return v_l2m_timer_count_occured == cur().l2m_last_timer_count; }
u8 last_index() { return u8((cur().l2m_last_timer_count - L2M_SLOT_FIRST) & 3); }

// First expiry: the counter cleared and the recovery state set.
void enter_recovery() {
  t_l2m_based_data& d = cur();
  const u8 i = last_index();
  if (!d.l2m_timer_recovery[i]) {
    d.l2m_retranscount[i] = 0;
    d.l2m_timer_recovery[i] = true;
  }
}

void suspend() {
  t_l2m_based_data& d = cur();
  d.l3_segment_index = 0;
  if (d.l2m_va != d.l2m_vs) d.l2m_m_bit = 1;
  l2m10_02ClearQueueAndTransBuffer();
  l2m_ToRr(DL_SUSPEND_CNF, nullptr, 0);
  d.l2m_channel_just_suspended = true;
}

void resume(u16 pending) {
  t_l2m_based_data& d = cur();
  v_l2m_MemResRecReq = pending;
  d.l2m_suspended_channel = false;
  d.channel_type = body()[0] & 0x0F;
  keep_info(d.channel_type == L2M_CHAN_SACCH ? 18 : 20);  // it goes as one I frame
  d.l2m_resume_pending = true;
  d.l2m_p_bit = 1;
  l2m_ClearRecovery(L2M_NEXT_T200);
  d.l2m_reject_cond = false;
  l2m_ReleaseReassembly();
  l2m_SendU(L2_SABM, 1, d.channel_type);
  d.l2m_channel_just_suspended = false;
}

void send_disc() {
  l2m_ClearRecovery(L2M_NEXT_T200);
  cur().l2m_p_bit = 1;
  l2m_SendU(L2_DISC, 1, cur().channel_type);
}

void default_report(t_FsmObject* obj, u8 state) {
  din3_0GeneralDefense(DIN_NON_FATAL, 0x0F130000u | u32(state) << 8 | RtkObjectOperation(obj), 0, 0);
}

// ---- NULL ------------------------------------------------------------------------------------------
const t_OperationDescriptor* null_connect(t_FsmObject* obj) {
  enter(obj);
  l2m08_03Init();
  return s_l2m_IDLE;
}
const t_OperationDescriptor* ignore(t_FsmObject*) { return kStay; }
const t_OperationDescriptor* null_default(t_FsmObject* obj) {
  default_report(obj, 0);
  return kStay;
}

// ---- IDLE ------------------------------------------------------------------------------------------
const t_OperationDescriptor* idle_frame(t_FsmObject* obj) {
  enter(obj);
  const u8* f = l2m_Frame(v_l2m_FsmMsgPtr);
  const u8 chan = ind()->DataChanType;
  switch (l2m09_12FrameType(ind())) {
    case L2_SABM:
      if (pf_of(f) == 0) return kStay;
      established_by_peer(f, chan);
      return s_l2m_MFES;
    case L2_DISC: l2m_SendU(L2_DM, pf_of(f), chan); break;
    case L2_RR_C:
    case L2_REJ_C:
    case L2_I_COMMAND:
      if (pf_of(f) == 1) l2m_SendU(L2_DM, 1, chan);
      break;
    case L2_UI:
      if (l_of(f) > 0) l2m_UnitDataInd(f);
      break;
    case L2_FRAME_ERROR: l2m12_01CheckFrameError(); break;
    default: break;
  }
  return kStay;
}

const t_OperationDescriptor* idle_establish(t_FsmObject* obj) {
  enter(obj);
  t_l2m_based_data& d = cur();
  d.l2m_p_bit = 1;
  take_channel(body()[0] & 0x0F);
  keep_info(d.l2m_n201);
  d.l2m_resume_pending = false;
  l2m_ClearRecovery(L2M_ALL_T200);
  d.l2m_reject_cond = false;
  l2m_DiscardL3Queue();
  l2m_SendU(L2_SABM, 1, d.channel_type);
  return s_l2m_EIP;
}

const t_OperationDescriptor* idle_release(t_FsmObject* obj) {
  enter(obj);
  l2m_ClearRecovery(L2M_ALL_T200);
  l2m_ToRrSapi(DL_RELEASE_CNF);
  return kStay;
}

const t_OperationDescriptor* to_null(t_FsmObject* obj) {
  enter(obj);
  return s_l2m_NULL;
}

const t_OperationDescriptor* idle_connect(t_FsmObject* obj) {
  enter(obj);
  l2m08_03Init();
  return kStay;
}

const t_OperationDescriptor* any_unit_data(t_FsmObject* obj) {
  enter(obj);
  unit_data_req();
  return kStay;
}

const t_OperationDescriptor* idle_default(t_FsmObject* obj) {
  default_report(obj, 1);
  return kStay;
}

// ---- EIP -------------------------------------------------------------------------------------------
const t_OperationDescriptor* eip_frame(t_FsmObject* obj) {
  enter(obj);
  t_l2m_based_data& d = cur();
  const u8* f = l2m_Frame(v_l2m_FsmMsgPtr);
  const u8 chan = ind()->DataChanType;
  switch (l2m09_12FrameType(ind())) {
    case L2_SABM:
      if (pf_of(f) == 1) l2m_SendU(L2_UA, 1, chan);
      return kStay;
    case L2_DISC:
      l2m08_08StopT200(L2M_LAST_T200);
      l2m_SendU(L2_DM, pf_of(f), chan);
      l2m_ToRrSapi(DL_RELEASE_IND);
      return s_l2m_IDLE;
    case L2_UA: {
      if (pf_of(f) == 0) return kStay;
      stop_last_and_clear();
      const u8 kept = d.l2m_length;
      const bool same = kept == 0 || (l_of(f) == kept && std::memcmp(f + 3, d.l2m_info, kept) == 0);
      d.l2m_length = 0;
      if (!same) {
        tra1_3trace(L2M_PROCESS, "contention resolution lost on SAPI %u", d.l2m_sapi);
        l2m_MdlError(L2M_MDL_CONTENTION_LOST);
        l2m_ToRrSapi(DL_RELEASE_IND);
        return s_l2m_IDLE;
      }
      d.l2m_vs = d.l2m_va = d.l2m_vr = 0;
      l2m_ToRrSapi(DL_ESTABLISH_CNF);
      return s_l2m_MFES;
    }
    case L2_DM:
      if (pf_of(f) == 0) return kStay;
      stop_last_and_clear();
      d.l2m_length = 0;
      l2m_ToRrSapi(DL_RELEASE_IND);
      return s_l2m_IDLE;
    case L2_UI:
      if (l_of(f) > 0) l2m_UnitDataInd(f);
      return kStay;
    case L2_FRAME_ERROR: l2m12_01CheckFrameError(); return kStay;
    default: return kStay;
  }
}

const t_OperationDescriptor* eip_t200(t_FsmObject* obj) {
  enter(obj);
  t_l2m_based_data& d = cur();
  if (!last_slot_expired()) return kStay;
  enter_recovery();
  const u8 i = last_index();
  if (l2m08_06RetrCtrEstRelLTN200()) {
    l2m_SendU(L2_SABM_EXP, 1, d.channel_type);
    ++d.l2m_retranscount[i];
    return kStay;
  }
  d.l2m_length = 0;
  l2m_ClearRecovery(L2M_LAST_T200);
  l2m_MdlError(L2M_MDL_T200_EXHAUSTED);
  l2m_ToRrSapi(DL_RELEASE_IND);
  return s_l2m_IDLE;
}

const t_OperationDescriptor* eip_release(t_FsmObject* obj) {
  enter(obj);
  l2m08_08StopT200(L2M_LAST_T200);
  cur().l2m_length = 0;
  l2m_ToRrSapi(DL_RELEASE_CNF);
  return s_l2m_IDLE;
}

const t_OperationDescriptor* eip_default(t_FsmObject* obj) {
  default_report(obj, 2);
  return kStay;
}

// ---- MFES ------------------------------------------------------------------------------------------
void send_next_if_possible() {
  if (l2m_CanSendIframe()) l2m08_27SendIframe();
}

void mfes_i_frame(const u8* f, u8 chan) {
  switch (l2m10_30IframeCmdEntryCheck(f, chan)) {
    case L2M_SEND_I_FRAME:
      l2m08_27SendIframe();
      l2m08_17RstRejCndCctMsgPmbDlDtInd(f);
      break;
    case L2M_SEND_NO_I_FRAME: l2m08_17RstRejCndCctMsgPmbDlDtInd(f); break;
    case L2M_NS_EQ_VR:
      if ((f[2] & 0x02) == 0 && pf_of(f) == 1) l2m08_17RstRejCndCctMsgPmbDlDtInd(f);
      l2m_MdlError(L2M_MDL_SEQUENCE_ERROR);
      break;
    case L2M_NS_NE_VR: send_next_if_possible(); break;
    default: break;
  }
}

void mfes_supervisory(u8 type, const u8* f, u8 chan) {
  t_l2m_based_data& d = cur();
  const u8 nr = nr_of(f);
  const u8 pf = pf_of(f);
  if (!l2m10_10VaLeNrLeVs(nr)) {
    l2m_MdlError(L2M_MDL_SEQUENCE_ERROR);
    return;
  }
  const bool recovery = l2m_InRecovery();
  const u8 rchan = chan == 5 ? L2M_CHAN_FACCH_F : chan == 6 ? L2M_CHAN_FACCH_H : chan;
  switch (type) {
    case L2_RR_C:
      if (nr != d.l2m_va) {
        l2m08_21CndToSetVAorAndDeallocBuff(nr);
        if (!recovery) l2m08_08StopT200(L2M_LAST_T200);
      }
      if (pf == 1) {
        d.l2m_f_bit = 1;
        l2m_SendS(L2_RR_R, rchan);
      }
      send_next_if_possible();
      break;
    case L2_RR_R:
      if (recovery) {
        if (pf == 0) return;
        l2m_ClearRecovery(L2M_LAST_T200);
        if (nr != d.l2m_va) {
          l2m08_08StopT200(L2M_LAST_T200);
          l2m08_21CndToSetVAorAndDeallocBuff(nr);
        }
      } else {
        if (nr != d.l2m_va) {
          l2m08_08StopT200(L2M_LAST_T200);
          l2m08_21CndToSetVAorAndDeallocBuff(nr);
        }
        if (pf == 1) l2m_MdlError(L2M_MDL_SUPERVISORY_F1);
      }
      send_next_if_possible();
      break;
    case L2_REJ_C:
      if (pf == 1) {
        d.l2m_f_bit = 1;
        l2m_SendS(L2_RR_R, rchan);
      }
      l2m08_21CndToSetVAorAndDeallocBuff(nr);
      if (!recovery) {
        l2m08_08StopT200(L2M_LAST_T200);
        if (nr != d.l2m_vs) l2m08_29ResendIframe();
      }
      break;
    case L2_REJ_R:
      if (!recovery) {
        l2m08_08StopT200(L2M_LAST_T200);
        l2m08_21CndToSetVAorAndDeallocBuff(nr);
        if (nr != d.l2m_vs) l2m08_29ResendIframe();
        else send_next_if_possible();
        if (pf == 1) l2m_MdlError(L2M_MDL_SUPERVISORY_F1);
      } else if (pf == 1) {
        l2m08_08StopT200(L2M_LAST_T200);
        l2m_ClearRecovery(L2M_LAST_T200);
        d.l2m_p_bit = 0;
        if (nr == d.l2m_va) {
          if (nr != d.l2m_vs) l2m08_29ResendIframe();
        } else {
          l2m08_21CndToSetVAorAndDeallocBuff(nr);
          send_next_if_possible();
        }
      }
      break;
    default: break;
  }
}

const t_OperationDescriptor* mfes_frame(t_FsmObject* obj) {
  enter(obj);
  t_l2m_based_data& d = cur();
  const u8* f = l2m_Frame(v_l2m_FsmMsgPtr);
  const u8 chan = ind()->DataChanType;
  const u8 type = l2m09_12FrameType(ind());
  switch (type) {
    case L2_SABM:
      if (pf_of(f) == 1) {
        d.l2m_reject_cond = false;
        established_by_peer(f, chan);
      }
      break;
    case L2_DISC:
      l2m08_08StopT200(L2M_ALL_T200);
      d.l2m_reject_cond = false;
      l2m_SendU(L2_UA, pf_of(f), chan);
      l2m_ToRrSapi(DL_RELEASE_IND);
      return s_l2m_IDLE;
    case L2_UA: l2m_MdlError(L2M_MDL_UNSOLICITED_UA); break;
    case L2_DM:
      if (pf_of(f) == 0) l2m_MdlError(L2M_MDL_DM_OR_NO_FIFO);
      else if (!l2m_InRecovery()) l2m_MdlError(L2M_MDL_UNSOLICITED_DM_F1);
      break;
    case L2_RR_C:
    case L2_RR_R:
    case L2_REJ_C:
    case L2_REJ_R: mfes_supervisory(type, f, chan); break;
    case L2_I_COMMAND: mfes_i_frame(f, chan); break;
    case L2_UI:
      if (l_of(f) > 0) l2m_UnitDataInd(f);
      break;
    case L2_UI_S_L2_HEAD: {
      u8 b[22];
      b[0] = 21;
      std::memcpy(b + 1, f, 21);
      l2m_ToRr(DL_SHORT_HEADER_UNIT_DATA_IND, b, sizeof b);
      break;
    }
    case L2_FRAME_ERROR: l2m12_01CheckFrameError(); break;
    default: break;
  }
  return kStay;
}

const t_OperationDescriptor* mfes_t200(t_FsmObject* obj) {
  enter(obj);
  t_l2m_based_data& d = cur();
  if (!last_slot_expired()) return kStay;
  const u8 i = last_index();
  if (!d.l2m_timer_recovery[i]) {
    if (d.l2m_vs == d.l2m_va) return kStay;
    enter_recovery();
    d.l2m_p_bit = 1;
    l2m08_29ResendIframe();
    ++d.l2m_retranscount[i];
    return kStay;
  }
  if (l2m08_05LastRetransCounterLTN200()) {
    const u8 count = u8(d.l2m_retranscount[i] + 1);
    if (d.l2m_vs == d.l2m_va) {
      // The poll takes a new slot: the recovery and its count go with it.
      l2m_ClearRecovery(L2M_NEXT_T200);
      d.l2m_f_bit = 1;
      l2m_SendS(L2_RR_C, d.channel_type);
      d.l2m_timer_recovery[i] = false;
      d.l2m_retranscount[i] = 0;
      d.l2m_timer_recovery[last_index()] = true;
      d.l2m_retranscount[last_index()] = count;
    } else {
      d.l2m_p_bit = 1;
      l2m08_29ResendIframe();
      d.l2m_retranscount[i] = count;
    }
    return kStay;
  }
  l2m_ClearRecovery(L2M_LAST_T200);
  l2m_MdlError(L2M_MDL_T200_EXHAUSTED);
  return kStay;
}

const t_OperationDescriptor* mfes_data(t_FsmObject* obj) {
  enter(obj);
  l2m_QueueL3(v_l2m_FsmMsgPtr);
  send_next_if_possible();
  return kStay;
}

const t_OperationDescriptor* mfes_establish(t_FsmObject* obj) {
  enter(obj);
  t_l2m_based_data& d = cur();
  if (body()[1] != 0) return kStay;
  l2m08_08StopT200(L2M_ALL_T200);
  take_channel(body()[0] & 0x0F);
  l2m_ClearRecovery(L2M_ALL_T200);
  d.l2m_reject_cond = false;
  l2m_DiscardL3Queue();
  d.l2m_vs = d.l2m_va = d.l2m_vr = 0;
  l2m_ToRrSapi(DL_ESTABLISH_CNF);
  return kStay;
}

const t_OperationDescriptor* mfes_suspend(t_FsmObject* obj) {
  enter(obj);
  stop_last_and_clear();
  suspend();
  return s_l2m_SUSPEND;
}

const t_OperationDescriptor* mfes_release(t_FsmObject* obj) {
  enter(obj);
  l2m08_08StopT200(L2M_ALL_T200);
  if (body()[1] == 0) {
    send_disc();
    return s_l2m_RELEASE;
  }
  l2m_ToRrSapi(DL_RELEASE_CNF);
  l2m_DiscardL3Queue();
  return s_l2m_IDLE;
}

const t_OperationDescriptor* mdl_release_ind(t_FsmObject* obj) {
  enter(obj);
  l2m08_08StopT200(L2M_ALL_T200);
  l2m_ToRrSapi(DL_RELEASE_IND);
  l2m_DiscardL3Queue();
  return s_l2m_NULL;
}

const t_OperationDescriptor* any_short_header(t_FsmObject* obj) {
  enter(obj);
  short_header_req();
  return kStay;
}

const t_OperationDescriptor* mfes_default(t_FsmObject* obj) {
  default_report(obj, 3);
  return kStay;
}

// ---- SUSPEND and RESUME ----------------------------------------------------------------------------
const t_OperationDescriptor* suspend_frame(t_FsmObject* obj) {
  enter(obj);
  const u8* f = l2m_Frame(v_l2m_FsmMsgPtr);
  const u8 type = l2m09_12FrameType(ind());
  if (type == L2_UI && l_of(f) > 0) l2m_UnitDataInd(f);
  else if (type == L2_FRAME_ERROR) l2m12_01CheckFrameError();
  return kStay;
}

const t_OperationDescriptor* suspend_resume(t_FsmObject* obj) {
  enter(obj);
  resume(DL_RESUME_REQ);
  return s_l2m_RESUME;
}

const t_OperationDescriptor* suspend_reconnect(t_FsmObject* obj) {
  enter(obj);
  t_l2m_based_data& d = cur();
  if (d.l2m_retranscount[last_index()] > 4 && d.l2m_va == d.l2m_vs && d.l2m_m_bit == 0 &&
      d.l3_queue.num_of_entries != 0) {
    RtkReleaseMemory(d.l3_queue.l3_msg_ptr[d.l3_queue.read_index]);
    d.l3_queue.l3_msg_ptr[d.l3_queue.read_index] = nullptr;
    d.l3_queue.read_index = u8((d.l3_queue.read_index + 1) % L2M_L3_QUEUE_MAX);
    --d.l3_queue.num_of_entries;
  }
  resume(DL_RECONNECT_REQ);
  return s_l2m_RESUME;
}

const t_OperationDescriptor* suspend_release(t_FsmObject* obj) {
  enter(obj);
  t_l2m_based_data& d = cur();
  if (body()[1] == 0) {
    d.l2m_suspended_channel = false;
    send_disc();
    d.l2m_channel_just_suspended = false;
    return s_l2m_RELEASE;
  }
  l2m08_08StopT200(L2M_ALL_T200);
  l2m_ToRrSapi(DL_RELEASE_CNF);
  return s_l2m_IDLE;
}

const t_OperationDescriptor* queue_data(t_FsmObject* obj) {
  enter(obj);
  l2m_QueueL3(v_l2m_FsmMsgPtr);
  return kStay;
}

const t_OperationDescriptor* suspend_again(t_FsmObject* obj) {
  enter(obj);
  din3_0GeneralDefense(DIN_NON_FATAL, 0x0F050709, 0, 0);
  l2m10_02ClearQueueAndTransBuffer();
  l2m_ToRr(DL_SUSPEND_CNF, nullptr, 0);
  cur().l2m_suspended_channel = true;
  return kStay;
}

const t_OperationDescriptor* suspend_default(t_FsmObject* obj) {
  default_report(obj, 5);
  return kStay;
}

const t_OperationDescriptor* resume_frame(t_FsmObject* obj) {
  enter(obj);
  t_l2m_based_data& d = cur();
  const u8* f = l2m_Frame(v_l2m_FsmMsgPtr);
  switch (l2m09_12FrameType(ind())) {
    case L2_UA:
      if (d.l2m_suspended_channel) {
        l2m08_08StopT200(L2M_LAST_T200);
        return s_l2m_SUSPEND;
      }
      if (pf_of(f) == 0) return kStay;
      stop_last_and_clear();
      d.l2m_vs = d.l2m_va = d.l2m_vr = 0;
      if (v_l2m_MemResRecReq == DL_RESUME_REQ) {
        l2m_ToRrSapi(DL_RESUME_CNF);
      } else if (v_l2m_MemResRecReq == DL_RECONNECT_REQ) {
        l2m_ToRrSapi(DL_RECONNECT_CNF);
      } else {
        din3_0GeneralDefense(DIN_NON_FATAL, 0x0F060109, 0, 0);
        l2m_ToRrSapi(DL_ESTABLISH_CNF);
      }
      {
        // The kept message goes first, alone, as I frame 0.
        u8* copy = d.v_l2m_RetrIfPtr;
        std::memset(copy, 0x2B, 23);
        copy[0] = u8(d.l2m_sapi << 2 | 1);
        copy[1] = u8(d.l2m_vr << 5);
        copy[2] = u8(d.l2m_length << 2 | 1);
        std::memcpy(copy + 3, d.l2m_info, d.l2m_length);
        d.l2m_resume_pending = false;
        d.l2m_length = 0;
        d.l2m_vs = 1;
        d.l2m_p_bit = 0;
        l2m_ClearRecovery(L2M_NEXT_T200);
        l2m08_29ResendIframe();  // built from the copy, N(S) = V(S) - 1 = 0
      }
      d.l2m_iframe_res_rec_just_sent = true;
      return s_l2m_MFES;
    case L2_DM:
      if (pf_of(f) == 0) return kStay;
      stop_last_and_clear();
      l2m_MdlError(L2M_MDL_DM_OR_NO_FIFO);
      return s_l2m_SUSPEND;
    case L2_UI:
      if (l_of(f) > 0) l2m_UnitDataInd(f);
      return kStay;
    case L2_FRAME_ERROR: {
      Ph_DataInd_t again = *ind();
      again.DataChanType = again.DataChanType == L2M_CHAN_SACCH ? L2M_CHAN_FACCH_F : L2M_CHAN_SACCH;
      const u8 t = l2m09_12FrameType(&again);
      din3_0GeneralDefense(DIN_NON_FATAL, 0x0F060100u + (t != L2_FRAME_ERROR ? again.DataChanType : 0), 0, 0);
      return kStay;
    }
    default: return kStay;
  }
}

const t_OperationDescriptor* resume_t200(t_FsmObject* obj) {
  enter(obj);
  t_l2m_based_data& d = cur();
  if (!last_slot_expired() || d.l2m_channel_just_suspended) return kStay;
  enter_recovery();
  if (l2m08_06RetrCtrEstRelLTN200()) {
    ++d.l2m_retranscount[last_index()];
    l2m_SendU(L2_SABM_EXP, 1, d.channel_type);
    return kStay;
  }
  l2m_MdlError(L2M_MDL_T200_EXHAUSTED);
  return s_l2m_SUSPEND;
}

const t_OperationDescriptor* resume_reconnect(t_FsmObject* obj) {
  suspend_reconnect(obj);
  return kStay;
}

const t_OperationDescriptor* resume_default(t_FsmObject* obj) {
  default_report(obj, 6);
  return kStay;
}

// ---- RELEASE ---------------------------------------------------------------------------------------
const t_OperationDescriptor* release_frame(t_FsmObject* obj) {
  enter(obj);
  const u8* f = l2m_Frame(v_l2m_FsmMsgPtr);
  const u8 chan = ind()->DataChanType;
  switch (l2m09_12FrameType(ind())) {
    case L2_SABM: l2m_SendU(L2_DM, pf_of(f), chan); return kStay;
    case L2_DISC:
    case L2_UA:
    case L2_DM:
      if (pf_of(f) == 0) return kStay;
      stop_last_and_clear();
      l2m_ToRrSapi(DL_RELEASE_CNF);
      l2m_DiscardL3Queue();
      return s_l2m_IDLE;
    case L2_UI:
      if (l_of(f) > 0) l2m_UnitDataInd(f);
      return kStay;
    case L2_FRAME_ERROR: l2m12_01CheckFrameError(); return kStay;
    default: return kStay;
  }
}

const t_OperationDescriptor* release_release(t_FsmObject* obj) {
  enter(obj);
  l2m08_08StopT200(L2M_ALL_T200);
  l2m_ClearRecovery(L2M_ALL_T200);
  l2m_ToRrSapi(DL_RELEASE_CNF);
  return s_l2m_IDLE;
}

const t_OperationDescriptor* release_mdl(t_FsmObject* obj) {
  enter(obj);
  l2m08_08StopT200(L2M_ALL_T200);
  l2m_ToRrSapi(DL_RELEASE_CNF);
  return s_l2m_NULL;
}

const t_OperationDescriptor* release_t200(t_FsmObject* obj) {
  enter(obj);
  t_l2m_based_data& d = cur();
  if (!last_slot_expired()) return kStay;
  enter_recovery();
  if (l2m08_06RetrCtrEstRelLTN200()) {
    d.l2m_p_bit = 1;
    l2m_SendU(L2_DISC_EXP, 1, d.channel_type);
    ++d.l2m_retranscount[last_index()];
    return kStay;
  }
  l2m_ToRrSapi(DL_RELEASE_CNF);
  l2m_DiscardL3Queue();
  return s_l2m_IDLE;
}

const t_OperationDescriptor* release_default(t_FsmObject* obj) {
  default_report(obj, 7);
  return kStay;
}

}  // namespace

#define L2M_ROW(handler, op) RTK_FSM_ROW(handler, RTK_NEXT_STATE_FROM_HANDLER, op)
#define L2M_T200_ROWS(handler)                                                                        \
  L2M_ROW(handler, T200_EXP_0), L2M_ROW(handler, T200_EXP_0 + 1), L2M_ROW(handler, T200_EXP_0 + 2), \
      L2M_ROW(handler, T200_EXP_0 + 3)

const t_OperationDescriptor s_l2m_NULL[] = {
    L2M_ROW(null_connect, DL_CONNECT_REQ),
    L2M_ROW(ignore, PH_DATA_IND),
    L2M_ROW(null_default, RTK_OP_DEFAULT),
};
const t_OperationDescriptor s_l2m_IDLE[] = {
    L2M_ROW(idle_frame, PH_DATA_IND),          L2M_ROW(idle_establish, DL_ESTABLISH_REQ),
    L2M_ROW(idle_release, DL_RELEASE_REQ),     L2M_ROW(to_null, MDL_RELEASE_REQ),
    L2M_T200_ROWS(ignore),                     L2M_ROW(idle_connect, DL_CONNECT_REQ),
    L2M_ROW(any_unit_data, DL_UNIT_DATA_REQ),  L2M_ROW(idle_default, RTK_OP_DEFAULT),
};
const t_OperationDescriptor s_l2m_EIP[] = {
    L2M_ROW(eip_frame, PH_DATA_IND),          L2M_T200_ROWS(eip_t200),
    L2M_ROW(eip_release, DL_RELEASE_REQ),     L2M_ROW(to_null, MDL_RELEASE_REQ),
    L2M_ROW(any_unit_data, DL_UNIT_DATA_REQ), L2M_ROW(eip_default, RTK_OP_DEFAULT),
};
const t_OperationDescriptor s_l2m_MFES[] = {
    L2M_ROW(mfes_frame, PH_DATA_IND),
    L2M_T200_ROWS(mfes_t200),
    L2M_ROW(mfes_data, DL_DATA_REQ),
    L2M_ROW(mfes_establish, DL_ESTABLISH_REQ),
    L2M_ROW(mfes_suspend, DL_SUSPEND_REQ),
    L2M_ROW(mfes_release, DL_RELEASE_REQ),
    L2M_ROW(mdl_release_ind, MDL_RELEASE_REQ),
    L2M_ROW(any_unit_data, DL_UNIT_DATA_REQ),
    L2M_ROW(any_short_header, DL_UNIT_DATA_SHORT_HEADER_REQ),
    L2M_ROW(mfes_default, RTK_OP_DEFAULT),
};
const t_OperationDescriptor s_l2m_SUSPEND[] = {
    L2M_ROW(suspend_frame, PH_DATA_IND),         L2M_ROW(suspend_resume, DL_RESUME_REQ),
    L2M_ROW(suspend_reconnect, DL_RECONNECT_REQ), L2M_ROW(suspend_release, DL_RELEASE_REQ),
    L2M_ROW(mdl_release_ind, MDL_RELEASE_REQ),   L2M_ROW(queue_data, DL_DATA_REQ),
    L2M_ROW(suspend_again, DL_SUSPEND_REQ),      L2M_ROW(suspend_default, RTK_OP_DEFAULT),
};
const t_OperationDescriptor s_l2m_RESUME[] = {
    L2M_ROW(resume_frame, PH_DATA_IND),         L2M_ROW(queue_data, DL_DATA_REQ),
    L2M_ROW(suspend_release, DL_RELEASE_REQ),   L2M_ROW(mdl_release_ind, MDL_RELEASE_REQ),
    L2M_ROW(suspend_again, DL_SUSPEND_REQ),     L2M_ROW(resume_reconnect, DL_RECONNECT_REQ),
    L2M_T200_ROWS(resume_t200),                 L2M_ROW(resume_default, RTK_OP_DEFAULT),
};
const t_OperationDescriptor s_l2m_RELEASE[] = {
    L2M_ROW(release_frame, PH_DATA_IND),      L2M_ROW(release_release, DL_RELEASE_REQ),
    L2M_ROW(release_mdl, MDL_RELEASE_REQ),    L2M_T200_ROWS(release_t200),
    L2M_ROW(any_unit_data, DL_UNIT_DATA_REQ), L2M_ROW(release_default, RTK_OP_DEFAULT),
};

namespace {
constexpr t_StateName a_l2m_StateNames[] = {
    {s_l2m_NULL, "s_l2m_NULL"},       {s_l2m_IDLE, "s_l2m_IDLE"},     {s_l2m_EIP, "s_l2m_EIP"},
    {s_l2m_MFES, "s_l2m_MFES"},       {s_l2m_SUSPEND, "s_l2m_SUSPEND"}, {s_l2m_RESUME, "s_l2m_RESUME"},
    {s_l2m_RELEASE, "s_l2m_RELEASE"},
};
constexpr t_NameRow a_l2m_OperationNames[] = {
    {DL_CONNECT_REQ, "DL_CONNECT_REQ"},     {DL_RECONNECT_REQ, "DL_RECONNECT_REQ"},
    {DL_RECONNECT_CNF, "DL_RECONNECT_CNF"}, {DL_ESTABLISH_REQ, "DL_ESTABLISH_REQ"},
    {DL_ESTABLISH_CNF, "DL_ESTABLISH_CNF"}, {DL_ESTABLISH_IND, "DL_ESTABLISH_IND"},
    {DL_RELEASE_REQ, "DL_RELEASE_REQ"},     {DL_RELEASE_CNF, "DL_RELEASE_CNF"},
    {DL_RELEASE_IND, "DL_RELEASE_IND"},     {MDL_RELEASE_REQ, "MDL_RELEASE_REQ"},
    {DL_SUSPEND_REQ, "DL_SUSPEND_REQ"},     {DL_SUSPEND_CNF, "DL_SUSPEND_CNF"},
    {DL_UNIT_DATA_REQ, "DL_UNIT_DATA_REQ"}, {DL_UNIT_DATA_IND, "DL_UNIT_DATA_IND"},
    {DL_DATA_REQ, "DL_DATA_REQ"},           {DL_DATA_IND, "DL_DATA_IND"},
    {DL_RESUME_REQ, "DL_RESUME_REQ"},       {DL_RESUME_CNF, "DL_RESUME_CNF"},
    {MDL_ERROR_IND, "MDL_ERROR_IND"},       {DL_UNIT_DATA_SHORT_HEADER_REQ, "DL_UNIT_DATA_SHORT_HEADER_REQ"},
    {DL_SHORT_HEADER_UNIT_DATA_IND, "DL_SHORT_HEADER_UNIT_DATA_IND"},
    {0x01F0, "T200_0"}, {0x01F1, "T200_1"}, {0x01F2, "T200_2"}, {0x01F3, "T200_3"},
};
}  // namespace

const t_ProcessNames s_NAMES_L2M = {"L2M", a_l2m_StateNames, a_l2m_OperationNames, {}};

void l2m11_05InitTask() {
  l2m_InitData();
  // The key RR gives layer 1 for ciphering stays out of the trace from the start on.
  rrm_RegisterHiddenBodies();
  for (u8 i = 0; i < 2; ++i) {
    t_ProcessInstance instance = 0;
    if (Rtk05_3CreateProcessInstance(L2M_PROCESS, &instance) != RTK_OK) {
      din3_0GeneralDefense(DIN_FATAL, 0x0F0B0502, 0, 0);
      return;
    }
    v_l2m_based_data[i & 1].instance = instance;
    Rtk05_6SetProcessInstanceUserData(L2M_PROCESS, instance, i);
  }
  upv2_5InitUpvTrace();  // the supervisor trace's RAM ring, once at start-up
  p_l1s_StartTimer = l2m08_31StartT200;
  p_l1s_CalcInstance = l2m09_15CalcInstance;
  l1s9_45SetCalcInstance(l2m09_17CalcInstanceForl1S);
}
