// L2M's frame engine: parsing received frames, building uplink frames in their PH_DATA_REQ
// blocks and handing them to layer 1's transmit queues, the T200 slots, window 1 with its
// sequence variables, segmentation of long messages and reassembly of received ones.
//
// Layer 1 drains the queues in its frame interrupt: every change it must see whole (an I
// frame taking the place of a queued RR response, N(R) written into a queued I frame, the
// SACCH UI buffer replaced) happens with interrupts masked.
#include <cstring>

#include "init/defense.h"
#include "l2m_base.h"
#include "rr/rr.h"
#include "trace/trace.h"

t_l2m_based_data v_l2m_based_data[2];
t_l2m_based_data* v_l2m_BasedInstDataPtr = &v_l2m_based_data[0];
t_MsgHeader* v_l2m_FsmMsgPtr;
u8 v_l2m_sapi;
u8 v_l2m_error_cause;
u8 v_l2m_timer_count_occured;
u16 v_l2m_MemResRecReq;
bool vl_l2m_RejSentFb0;
t_RtkQueue l2_fifo_sapi0;
t_RtkQueue l2_fifo_sapi3;
t_RtkQueue* v_l2_save_MainSapi0Queue;
t_RtkQueue* v_l2_save_Sapi3Queue;

namespace {

t_MsgHeader* v_l2m_AllocSfPtr;  // last supervisory frame built
t_MsgHeader* v_l2m_AllocIfPtr;  // last I frame built
constexpr u8 kFrameBlock = 40;
constexpr u16 kReassemblyBlock = 264;
constexpr u8 kPhDataReqReceiver = 0x92;

t_l2m_based_data& cur() { return *v_l2m_BasedInstDataPtr; }
t_ProcessIdentity own() { return t_ProcessIdentity(cur().instance << 8 | L2M_PROCESS); }

Ph_DataReq_t* req_of(t_MsgHeader* m) { return reinterpret_cast<Ph_DataReq_t*>(m + 1); }
u8* frame_of(t_MsgHeader* m) {
  Ph_DataReq_t* r = req_of(m);
  return r->Data + (r->DataChanType == L2M_CHAN_SACCH ? 2 : 0);
}

t_RtkQueue* own_fifo() { return cur().l2m_fifo_id == 2 ? &l2_fifo_sapi3 : &l2_fifo_sapi0; }

u32 timer_id(u8 slot) { return u32(cur().instance) << 24 | 0x010100u | slot; }
u8 slot_index(u8 slot) { return u8((slot - L2M_SLOT_FIRST) & 3); }

// A fresh uplink block for a frame on `chan`, filled with 0x2B; null when the pool is dry.
t_MsgHeader* alloc_frame(u8 chan, u8** frame) {
  if (chan == 5) chan = L2M_CHAN_FACCH_F;  // a response to a repeated FACCH frame
  if (chan == 6) chan = L2M_CHAN_FACCH_H;
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemoryNoTrap(kFrameBlock));
  if (m == nullptr) return nullptr;
  std::memset(m, 0, kFrameBlock);
  m->v_Length = kFrameBlock;
  m->s_Transmitter = own();
  m->s_Receiver = kPhDataReqReceiver;
  m->v_OperationType = PH_DATA_REQ;
  Ph_DataReq_t* r = req_of(m);
  r->DataChanType = chan;
  std::memset(r->Data, 0x2B, sizeof r->Data);
  *frame = frame_of(m);
  return m;
}

void fifo_failed() {
  l2m10_02ClearQueueAndTransBuffer();
  l2m_MdlError(L2M_MDL_DM_OR_NO_FIFO);
}

bool takes_new_slot(u8 kind) {
  return kind == L2_SABM || kind == L2_DISC || kind == L2_RR_C || kind == L2_I_COMMAND || kind == L2_REJ_C;
}
bool reuses_slot(u8 kind) {
  return kind == L2_SABM_EXP || kind == L2_DISC_EXP || kind == L2_SABM_OR_DISC_EXP || kind == L2_I_COMMAND_EXP;
}

// Hands a built frame to layer 1 (l2m10_28SendUplinkMsg).
void queue_frame(t_MsgHeader* m, u8 kind) {
  t_l2m_based_data& d = cur();
  Ph_DataReq_t* r = req_of(m);
  u8 slot = L2M_NO_SLOT;
  u16 val = L2M_NO_T200;
  if (takes_new_slot(kind)) {
    if (!d.l2m_t200_started) d.l2m_timer_count = L2M_SLOT_FIRST;
    d.l2m_last_timer_count = d.l2m_timer_count;
    d.l2m_timer_count = u8(L2M_SLOT_FIRST + ((d.l2m_timer_count - L2M_SLOT_FIRST + 1) & 3));
    d.l2m_t200_started = true;
    slot = d.l2m_last_timer_count;
  } else if (reuses_slot(kind)) {
    slot = d.l2m_last_timer_count;
  }
  if (slot != L2M_NO_SLOT) val = l2m10_19ReturnT200Val();
  r->T200Ref = u16(d.instance << 8 | slot);
  r->T200Val = val;
  tra1_2TraceApplOutput(L2M_PROCESS, d.instance, 17, nullptr, kFrameBlock, m);
  const u8* f = frame_of(m);
  if ((kind == L2_I_COMMAND || kind == L2_I_COMMAND_EXP) || (kind == L2_SABM && (f[2] >> 2) != 0)) {
    tra1_3trace(L2M_PROCESS, "uplink %s on SAPI %u: message type 0x%02X", kind == L2_SABM ? "SABM" : "I",
                d.l2m_sapi, f[4]);
  }
  const bool piggy_before = d.l2m_rr_piggy;
  d.l2m_rr_piggy = kind == L2_RR_R && (f[1] & 0x10) == 0;
  if (kind == L2_UI) {
    const u32 s = mc_rtk_save_disable_int();
    t_MsgHeader* old = l1_AssocSapi0Buffer;
    l1_AssocSapi0Buffer = m;
    mc_rtk_restore_int(s);
    if (old != nullptr) RtkReleaseMemory(old);
    return;
  }
  t_RtkQueue* q = own_fifo();
  u32 rc = 0;
  if (kind == L2_I_COMMAND || kind == L2_I_COMMAND_EXP) {
    v_l2m_AllocIfPtr = m;
    const u32 s = mc_rtk_save_disable_int();
    t_RtkCluster* c = nullptr;
    t_MsgHeader* last = static_cast<t_MsgHeader*>(RtkEndQueue(q, &c));
    // The RR response still waiting is dropped: the I frame's N(R) acknowledges as well.
    const bool replace = piggy_before && last != nullptr && last == v_l2m_AllocSfPtr &&
                         (frame_of(last)[1] & 0x0F) == 0x01;
    if (replace) {
      rc = RtkInsertQueue(q, last, m);
      if (rc == RTK_OK) RtkDeleteQueue(q, last);
    } else {
      rc = RtkQueue(q, m);
    }
    mc_rtk_restore_int(s);
    if (replace && rc == RTK_OK) RtkReleaseMemory(last);
  } else {
    if (kind == L2_RR_R || kind == L2_RR_C || kind == L2_REJ_R) v_l2m_AllocSfPtr = m;
    rc = RtkQueue(q, m);
  }
  if (rc != RTK_OK) {
    RtkReleaseMemory(m);
    fifo_failed();
  }
}

u8 address(u8 cr) { return u8(cur().l2m_sapi << 2 | cr << 1 | 1); }

// Channel of a response: that of the frame it answers.
u8 answer_chan(u8 chan) { return chan == 5 ? L2M_CHAN_FACCH_F : chan == 6 ? L2M_CHAN_FACCH_H : chan; }

void release_head() {
  T_l3_queue& q = cur().l3_queue;
  if (q.num_of_entries == 0) return;
  RtkReleaseMemory(q.l3_msg_ptr[q.read_index]);
  q.l3_msg_ptr[q.read_index] = nullptr;
  q.read_index = u8((q.read_index + 1) % L2M_L3_QUEUE_MAX);
  --q.num_of_entries;
}

// The kept message's length and octets, bounded by its block.
u8 l3_length(const t_MsgHeader* m) {
  const u8* b = reinterpret_cast<const u8*>(m + 1);
  const u32 room = m->v_Length > 10 ? m->v_Length - 10u : 0u;
  u32 n = b[1];
  if (n > room) n = room;
  return u8(n > L2M_L3_MAX ? L2M_L3_MAX : n);
}

}  // namespace

// ---- the received frame ---------------------------------------------------------------------
u8 l2m_IndChannel(const t_MsgHeader* m) { return reinterpret_cast<const Ph_DataInd_t*>(m + 1)->DataChanType; }

const u8* l2m_Frame(const t_MsgHeader* m) {
  const auto* ind = reinterpret_cast<const Ph_DataInd_t*>(m + 1);
  return ind->Data + (ind->DataChanType == L2M_CHAN_SACCH ? 2 : 0);
}

u8 l2m09_12FrameType(const Ph_DataInd_t* ind) {
  const u8* f = ind->Data + (ind->DataChanType == L2M_CHAN_SACCH ? 2 : 0);
  if ((f[0] & 0x03) == 0) {
    v_l2m_sapi = 0;
    tra1_3trace(L2M_PROCESS, "short-header frame: type %u", (f[0] >> 2) & 0x1F);
    return L2_UI_S_L2_HEAD;
  }
  v_l2m_sapi = (f[0] >> 2) & 7;
  if (v_l2m_sapi != 0 && v_l2m_sapi != 3) return L2_IGNORE;
  const u8 n201 = ind->DataChanType == L2M_CHAN_SACCH ? 18 : 20;
  const u8 c = f[1];
  const bool command = (f[0] & 0x02) != 0;
  const u8 l = f[2] >> 2;
  const bool m = (f[2] & 0x02) != 0;
  u8 type = L2_IGNORE;
  u8 err = L2E_NO_ERROR_CODE_MATCH;
  bool error = false;
  auto fail = [&](u8 cause) {
    if (!error) err = cause;
    error = true;
  };
  if ((c & 0x01) == 0) {
    type = L2_I_COMMAND;
  } else if ((c & 0x03) == 0x03) {
    const u8 mm = (c >> 5) & 7;
    if ((c & 0x0C) == 0x00) {
      type = mm == 0 ? L2_UI : mm == 2 ? L2_DISC : mm == 3 ? L2_UA : L2_FRAME_ERROR;
    } else if ((c & 0x0C) == 0x0C) {
      type = mm == 0 ? L2_DM : mm == 1 ? L2_SABM : L2_FRAME_ERROR;
    } else {
      type = L2_FRAME_ERROR;
    }
    if (type == L2_FRAME_ERROR) fail(L2E_CONTROL_FIELD_ERROR);
  } else {
    const u8 ss = (c >> 2) & 3;
    if (ss == 0) type = command ? L2_RR_C : L2_RR_R;
    else if (ss == 1) return L2_IGNORE;  // RNR
    else if (ss == 2) type = command ? L2_REJ_C : L2_REJ_R;
    else {
      type = L2_FRAME_ERROR;
      fail(L2E_CONTROL_FIELD_ERROR);
    }
  }
  switch (type) {
    case L2_SABM:
    case L2_UA:
      if (l > 20 || m) fail(L2E_U_FRAME_ERROR);
      break;
    case L2_DISC:
    case L2_DM:
      if (l != 0 || m) fail(L2E_U_FRAME_ERROR);
      break;
    case L2_RR_C:
    case L2_RR_R:
      if (l != 0 || m) fail(L2E_S_FRAME_ERROR);
      break;
    case L2_I_COMMAND:
    case L2_UI:
      if (m && l < n201) fail(L2E_INCORRECT_M_BIT);
      else if (l > n201 || (type == L2_I_COMMAND && l == 0)) fail(L2E_I_FRAME_LENGTH);
      break;
    default:
      break;
  }
  const bool wants_command = type == L2_SABM || type == L2_DISC || type == L2_I_COMMAND || type == L2_UI;
  const bool wants_response = type == L2_UA || type == L2_DM;
  if ((wants_command && !command) || (wants_response && command)) fail(L2E_WRONG_CR_BIT);
  if ((f[0] & 0x01) == 0) fail(L2E_EA_BIT_EQ_0);
  if ((f[2] & 0x01) == 0 && type != L2_REJ_C && type != L2_REJ_R) fail(L2E_EL_BIT_EQ_0);
  if (error) {
    v_l2m_error_cause = err;
    return L2_FRAME_ERROR;
  }
  if (type == L2_I_COMMAND || type == L2_UI) {
    tra1_3trace(L2M_PROCESS, "downlink %s on SAPI %u: message type 0x%02X", type == L2_UI ? "UI" : "I", v_l2m_sapi,
                l > 1 ? f[4] : 0);
  }
  return type;
}

u8 l2m09_15CalcInstance(const Ph_DataInd_t* ind) {
  const u8* f = ind->Data + (ind->DataChanType == L2M_CHAN_SACCH ? 2 : 0);
  if ((f[0] & 0x03) == 0) return 0;  // short L2 header: SAPI 0
  const u8 sapi = (f[0] >> 2) & 7;
  if (sapi != 0 && sapi != 3) return 255;
  if (f[1] == 0x03 && f[2] == 0x01 && f[3] == 0x2B) return 255;  // empty UI fill frame
  return sapi == 0 ? 0 : 1;
}

u8 l2m09_17CalcInstanceForl1S(const Ph_DataInd_t* ind) { return l2m09_15CalcInstance(ind); }

void l2m08_31StartT200(const Ph_DataReq_t* sent) {
  if ((sent->T200Ref & 0xFF) == L2M_NO_SLOT) return;
  const u32 id = u32(sent->T200Ref >> 8) << 24 | 0x010100u | (sent->T200Ref & 0xFF);
  RtkStartTimer(id, Rtk06_3DetermineTaskNumber(L2M_PROCESS), (sent->T200Val + 1u) / 2u, 0, 0);
}

// ---- to RR ------------------------------------------------------------------------------------
void l2m_ToRr(t_OperationType op, const void* body, u16 length) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(u32(length) + sizeof(t_MsgHeader)));
  m->v_Length = u16(length + sizeof(t_MsgHeader));
  m->s_Transmitter = own();
  m->s_Receiver = RR_PROCESS;
  m->v_OperationType = op;
  if (length != 0) std::memcpy(m + 1, body, length);
  if (Rtk05_10SendFilledMsgToProcess(m) == 3) din3_0GeneralDefense(DIN_FATAL, 0x0F0B0901, 0, 0);
}

void l2m_ToRrSapi(t_OperationType op) { l2m_ToRr(op, &cur().l2m_sapi, 1); }

void l2m_MdlError(u8 cause) {
  const u8 body[2] = {cur().l2m_sapi, cause};
  tra1_3trace(L2M_PROCESS, "MDL error %u on SAPI %u", cause, cur().l2m_sapi);
  l2m_ToRr(MDL_ERROR_IND, body, 2);
}

void l2m12_01CheckFrameError() {
  static constexpr u8 kCause[] = {
      L2M_MDL_FRAME_NOT_IMPLEMENTED, L2M_MDL_FRAME_NOT_IMPLEMENTED, L2M_MDL_FRAME_NOT_IMPLEMENTED,
      L2M_MDL_FRAME_NOT_IMPLEMENTED, L2M_MDL_I_FRAME_LENGTH,         L2M_MDL_M_BIT,
      L2M_MDL_S_FRAME,               L2M_MDL_U_FRAME,
  };
  if (v_l2m_error_cause < sizeof kCause) l2m_MdlError(kCause[v_l2m_error_cause]);
}

void l2m_UnitDataInd(const u8* frame) {
  // The octets after the length octet, as many as the frame has (20 on SDCCH and FACCH, 18
  // on SACCH), the rest of the 21 filled.
  const bool sacch = v_l2m_FsmMsgPtr != nullptr && l2m_IndChannel(v_l2m_FsmMsgPtr) == L2M_CHAN_SACCH;
  u8 body[23];
  std::memset(body, 0x2B, sizeof body);
  body[0] = cur().l2m_sapi;
  body[1] = frame[2] >> 2;
  std::memcpy(body + 2, frame + 3, sacch ? 18 : 20);
  l2m_ToRr(DL_UNIT_DATA_IND, body, sizeof body);
}

// ---- uplink frames -------------------------------------------------------------------------------
void l2m_SendU(u8 kind, u8 pf, u8 chan) {
  t_l2m_based_data& d = cur();
  u8* f = nullptr;
  t_MsgHeader* m = alloc_frame(chan, &f);
  if (m == nullptr) return fifo_failed();
  f[2] = 0x01;
  switch (kind) {
    case L2_SABM:
    case L2_SABM_EXP:
      f[0] = address(0);
      f[1] = u8(0x2F | pf << 4);
      // A resumption's SABM carries nothing: its message follows as the first I frame.
      if (!d.l2m_resume_pending) {
        f[2] = u8(d.l2m_length << 2 | 1);
        std::memcpy(f + 3, d.l2m_info, d.l2m_length);
      }
      break;
    case L2_DISC:
    case L2_DISC_EXP:
      f[0] = address(0);
      f[1] = u8(0x43 | pf << 4);
      break;
    case L2_UA:
      f[0] = address(1);
      f[1] = u8(0x63 | pf << 4);
      break;
    default:  // DM
      f[0] = address(1);
      f[1] = u8(0x0F | pf << 4);
      break;
  }
  queue_frame(m, kind);
}

void l2m_SendS(u8 kind, u8 chan) {
  t_l2m_based_data& d = cur();
  u8* f = nullptr;
  t_MsgHeader* m = alloc_frame(chan, &f);
  if (m == nullptr) return fifo_failed();
  f[2] = 0x01;
  if (kind == L2_RR_C) {
    f[0] = address(0);
    f[1] = u8(d.l2m_vr << 5 | 0x11);
  } else {
    f[0] = address(1);
    f[1] = u8(d.l2m_vr << 5 | d.l2m_f_bit << 4 | (kind == L2_REJ_R ? 0x09 : 0x01));
  }
  queue_frame(m, kind);
}

void l2m_SendUi(const u8* data, u8 length) {
  if (length > 18) length = 18;
  u8* f = nullptr;
  t_MsgHeader* m = alloc_frame(L2M_CHAN_SACCH, &f);
  if (m == nullptr) return fifo_failed();
  f[0] = address(0);
  f[1] = 0x03;
  f[2] = u8(length << 2 | 1);
  std::memcpy(f + 3, data, length);
  queue_frame(m, L2_UI);
}

void l2m_SendShortHeader(const u8* frame, u8 length) {
  if (length > 21) length = 21;
  u8* f = nullptr;
  t_MsgHeader* m = alloc_frame(L2M_CHAN_SACCH, &f);
  if (m == nullptr) return fifo_failed();
  std::memcpy(f, frame, length);
  queue_frame(m, L2_UI);
}

bool l2m_CanSendIframe() {
  const t_l2m_based_data& d = cur();
  return d.l2m_vs == d.l2m_va && !l2m_InRecovery() && d.l3_queue.num_of_entries != 0;
}

void l2m08_27SendIframe() {
  t_l2m_based_data& d = cur();
  if (d.l3_queue.num_of_entries == 0) return;
  const t_MsgHeader* msg = d.l3_queue.l3_msg_ptr[d.l3_queue.read_index];
  const u8* text = reinterpret_cast<const u8*>(msg + 1) + 2;
  const u8 len = l3_length(msg);
  const u32 done = u32(d.l2m_n201) * d.l3_segment_index;
  const u32 rest = len > done ? len - done : 0;
  d.l2m_p_bit = 0;
  d.l2m_m_bit = rest > d.l2m_n201 ? 1 : 0;
  const u8 l = u8(d.l2m_m_bit ? d.l2m_n201 : rest);
  u8* f = nullptr;
  t_MsgHeader* m = alloc_frame(d.channel_type, &f);
  if (m == nullptr) return fifo_failed();
  f[0] = address(0);
  f[1] = u8(d.l2m_vr << 5 | d.l2m_p_bit << 4 | d.l2m_vs << 1);
  f[2] = u8(l << 2 | d.l2m_m_bit << 1 | 1);
  std::memcpy(f + 3, text + done, l);
  std::memcpy(d.v_l2m_RetrIfPtr, f, 23 - (d.channel_type == L2M_CHAN_SACCH ? 2 : 0));
  ++d.l3_segment_index;
  l2m_ClearRecovery(L2M_NEXT_T200);
  queue_frame(m, L2_I_COMMAND);
  d.l2m_vs = u8((d.l2m_vs + 1) & 7);
  if (d.l2m_m_bit == 0) d.l3_segment_index = 0;
}

void l2m08_29ResendIframe() {
  t_l2m_based_data& d = cur();
  u8* f = nullptr;
  t_MsgHeader* m = alloc_frame(d.channel_type, &f);
  if (m == nullptr) return fifo_failed();
  std::memcpy(f, d.v_l2m_RetrIfPtr, 23 - (d.channel_type == L2M_CHAN_SACCH ? 2 : 0));
  f[1] = u8(d.l2m_vr << 5 | d.l2m_p_bit << 4 | ((d.l2m_vs - 1) & 7) << 1);
  queue_frame(m, L2_I_COMMAND_EXP);
}

void l2m10_31SubstituteIframeForAck(u8 nr) {
  t_l2m_based_data& d = cur();
  bool done = false;
  const u32 s = mc_rtk_save_disable_int();
  t_RtkCluster* c = nullptr;
  t_MsgHeader* last = static_cast<t_MsgHeader*>(RtkEndQueue(own_fifo(), &c));
  if (last != nullptr && last == v_l2m_AllocIfPtr && (frame_of(last)[1] & 0x01) == 0) {
    u8* f = frame_of(last);
    f[1] = u8(d.l2m_vr << 5 | d.l2m_p_bit << 4 | ((d.l2m_vs - 1) & 7) << 1);
    done = true;
  }
  mc_rtk_restore_int(s);
  if (done) {
    l2m08_21CndToSetVAorAndDeallocBuff(nr);
  } else {
    l2m_SendS(L2_RR_R, answer_chan(l2m_IndChannel(v_l2m_FsmMsgPtr)));
    vl_l2m_RejSentFb0 = false;
  }
}

void l2m10_02ClearQueueAndTransBuffer() {
  t_l2m_based_data& d = cur();
  t_RtkQueue** l1 = d.l2m_fifo_id == 2 ? &l1_Sapi3Queue : &l1_MainSapi0Queue;
  t_RtkQueue* q = own_fifo();
  const u32 s = mc_rtk_save_disable_int();
  *l1 = nullptr;
  mc_rtk_restore_int(s);
  while (void* b = RtkDeQueue(q, 0)) RtkReleaseMemory(b);
  *l1 = q;
  if (d.l2m_sapi == 0) {
    const u32 s2 = mc_rtk_save_disable_int();
    t_MsgHeader* old = l1_AssocSapi0Buffer;
    l1_AssocSapi0Buffer = nullptr;
    mc_rtk_restore_int(s2);
    if (old != nullptr) RtkReleaseMemory(old);
  }
}

// ---- timers and counters ----------------------------------------------------------------------------
u16 l2m10_19ReturnT200Val() {
  const t_l2m_based_data& d = cur();
  const bool s3 = d.l2m_sapi == 3;
  switch (d.channel_type) {
    case L2M_CHAN_SACCH: return s3 ? 293 : 215;
    case L2M_CHAN_SDCCH: return s3 ? 98 : 48;
    case L2M_CHAN_FACCH_F: return s3 ? 48 : 36;
    case L2M_CHAN_FACCH_H: return s3 ? 48 : 40;
    default: return 48;
  }
}

void l2m08_08StopT200(u8 which) {
  t_l2m_based_data& d = cur();
  if (which == L2M_ALL_T200) {
    for (u8 i = 0; i < 4; ++i) RtkStopTimer(timer_id(u8(L2M_SLOT_FIRST + i)));
    d.l2m_t200_started = false;
  } else {
    RtkStopTimer(timer_id(which == L2M_LAST_T200 ? d.l2m_last_timer_count : d.l2m_timer_count));
  }
}

bool l2m_InRecovery() {
  const t_l2m_based_data& d = cur();
  return d.l2m_timer_recovery[slot_index(d.l2m_last_timer_count)];
}

void l2m_ClearRecovery(u8 which) {
  t_l2m_based_data& d = cur();
  for (u8 i = 0; i < 4; ++i) {
    const bool hit = which == L2M_ALL_T200 || (which == L2M_LAST_T200 && i == slot_index(d.l2m_last_timer_count)) ||
                     (which == L2M_NEXT_T200 && i == slot_index(d.l2m_timer_count));
    if (hit) {
      d.l2m_timer_recovery[i] = false;
      d.l2m_retranscount[i] = 0;
    }
  }
}

bool l2m08_05LastRetransCounterLTN200() {
  const t_l2m_based_data& d = cur();
  u8 n200 = 5;
  if (d.channel_type == L2M_CHAN_SDCCH) n200 = 23;
  else if (d.channel_type == L2M_CHAN_FACCH_F) n200 = 34;
  else if (d.channel_type == L2M_CHAN_FACCH_H) n200 = 29;
  return d.l2m_retranscount[slot_index(d.l2m_last_timer_count)] < n200;
}

bool l2m08_06RetrCtrEstRelLTN200() {
  const t_l2m_based_data& d = cur();
  return d.l2m_retranscount[slot_index(d.l2m_last_timer_count)] <= 4;
}

// ---- sequence, queue, reassembly ------------------------------------------------------------------------
bool l2m10_10VaLeNrLeVs(u8 nr) {
  const t_l2m_based_data& d = cur();
  const int diff = d.l2m_vs > d.l2m_va ? d.l2m_vs - d.l2m_va : d.l2m_va - d.l2m_vs;
  if (diff <= 1) return d.l2m_va <= nr && nr <= d.l2m_vs;
  if (diff == 7) return nr == d.l2m_vs || nr == d.l2m_va;
  return false;
}

void l2m08_21CndToSetVAorAndDeallocBuff(u8 nr) {
  t_l2m_based_data& d = cur();
  const bool moved = nr != d.l2m_va;
  d.l2m_va = nr;
  if (d.l2m_iframe_res_rec_just_sent) {
    d.l2m_iframe_res_rec_just_sent = false;
    return;
  }
  // Only an acknowledgement that moves V(A) completes the head message: the same N(R)
  // seen twice must not release the next message, which was never sent.
  if (moved && d.l2m_va == d.l2m_vs && d.l2m_m_bit == 0) release_head();
}

void l2m_QueueL3(t_MsgHeader* m) {
  T_l3_queue& q = cur().l3_queue;
  if (q.num_of_entries >= L2M_L3_QUEUE_MAX) {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x0F0A1004, 0, 0);
    return;
  }
  RtkLinkMemory(m);
  q.l3_msg_ptr[q.write_index] = m;
  q.write_index = u8((q.write_index + 1) % L2M_L3_QUEUE_MAX);
  ++q.num_of_entries;
}

void l2m_DiscardL3Queue() {
  t_l2m_based_data& d = cur();
  while (d.l3_queue.num_of_entries != 0) release_head();
  d.l3_queue.read_index = 0;
  d.l3_queue.write_index = 0;
  d.l3_segment_index = 0;
  d.l2m_m_bit = 0;
}

void l2m_ReleaseReassembly() {
  t_l2m_based_data& d = cur();
  if (d.l2m_msg_buff_alloc_flag && d.l2m_l3_msg_ptr != nullptr) RtkReleaseMemory(d.l2m_l3_msg_ptr);
  d.l2m_l3_msg_ptr = nullptr;
  d.l2m_l3_info_ptr = nullptr;
  d.l2m_msg_buff_alloc_flag = false;
  d.l3_msg_size_overflow_flag = false;
}

void l2m08_17RstRejCndCctMsgPmbDlDtInd(const u8* f) {
  t_l2m_based_data& d = cur();
  d.l2m_reject_cond = false;
  const u8 l = f[2] >> 2;
  const bool more = (f[2] & 0x02) != 0;
  if (!d.l2m_msg_buff_alloc_flag) {
    auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(kReassemblyBlock));
    std::memset(m, 0, kReassemblyBlock);
    m->s_Transmitter = own();
    m->s_Receiver = RR_PROCESS;
    m->v_OperationType = DL_DATA_IND;
    d.l2m_l3_msg_ptr = m;
    d.l2m_l3_info_ptr = reinterpret_cast<t_l3_message*>(m + 1);
    d.l2m_l3_info_ptr->sapi = d.l2m_sapi;
    d.l2m_msg_buff_alloc_flag = true;
    d.l3_msg_size_overflow_flag = false;
  }
  t_l3_message* body = d.l2m_l3_info_ptr;
  if (!d.l3_msg_size_overflow_flag) {
    if (body->length + l < 252) {
      std::memcpy(body->msg + body->length, f + 3, l);
      body->length = u8(body->length + l);
    } else {
      d.l3_msg_size_overflow_flag = true;
      din3_0GeneralDefense(DIN_NON_FATAL, 0x0F0A0F00, 0, 0);
    }
  }
  if (more) return;
  t_MsgHeader* m = d.l2m_l3_msg_ptr;
  const bool overflow = d.l3_msg_size_overflow_flag;
  d.l2m_l3_msg_ptr = nullptr;
  d.l2m_l3_info_ptr = nullptr;
  d.l2m_msg_buff_alloc_flag = false;
  d.l3_msg_size_overflow_flag = false;
  if (overflow) {
    RtkReleaseMemory(m);
    return;
  }
  m->v_Length = u16(body->length + 2 + sizeof(t_MsgHeader));
  if (Rtk05_10SendFilledMsgToProcess(m) == 3) din3_0GeneralDefense(DIN_FATAL, 0x0F0B0901, 0, 0);
}

u8 l2m10_30IframeCmdEntryCheck(const u8* f, u8 chan) {
  t_l2m_based_data& d = cur();
  const u8 ns = (f[1] >> 1) & 7;
  const u8 nr = f[1] >> 5;
  const u8 p = (f[1] >> 4) & 1;
  d.l2m_p_bit = p;
  d.l2m_f_bit = p;
  const bool nr_ok = l2m10_10VaLeNrLeVs(nr);
  if (ns == d.l2m_vr && nr_ok) {
    if (nr != d.l2m_va) {
      l2m08_21CndToSetVAorAndDeallocBuff(nr);
      if (!l2m_InRecovery()) l2m08_08StopT200(L2M_LAST_T200);
    }
    d.l2m_vr = u8((d.l2m_vr + 1) & 7);
    const bool recovery = l2m_InRecovery();
    if (d.l3_queue.num_of_entries != 0 && !recovery) {
      if (d.l2m_vs == d.l2m_va) {
        if (p == 1) l2m10_31SubstituteIframeForAck(nr);
        return L2M_SEND_I_FRAME;
      }
      l2m10_31SubstituteIframeForAck(nr);
      return L2M_SEND_NO_I_FRAME;
    }
    if (recovery) {
      if ((chan == L2M_CHAN_FACCH_F || chan == L2M_CHAN_FACCH_H) && d.l2m_vs != d.l2m_va) {
        l2m10_31SubstituteIframeForAck(nr);
      }
    } else {
      l2m10_31SubstituteIframeForAck(nr);
    }
    return L2M_SEND_NO_I_FRAME;
  }
  if (ns == d.l2m_vr) return L2M_NS_EQ_VR;
  if ((chan == 5 || chan == 6) && ns == ((d.l2m_vr - 1) & 7)) return L2M_REP_FACCH_R;
  if (nr_ok && nr != d.l2m_va) {
    l2m08_21CndToSetVAorAndDeallocBuff(nr);
    if (!l2m_InRecovery()) l2m08_08StopT200(L2M_LAST_T200);
  }
  const u8 rchan = answer_chan(chan);
  if (ns == ((d.l2m_vr - 1) & 7) && p == 1 && !vl_l2m_RejSentFb0) {
    d.l2m_f_bit = 1;
    l2m_SendS(L2_RR_R, rchan);
    vl_l2m_RejSentFb0 = false;
  } else {
    d.l2m_reject_cond = true;
    d.l2m_f_bit = p;
    l2m_SendS(L2_REJ_R, rchan);
    if (p == 0) vl_l2m_RejSentFb0 = true;
  }
  return L2M_NS_NE_VR;
}

void l2m_InitData() {
  for (t_l2m_based_data& d : v_l2m_based_data) d = t_l2m_based_data{};
  v_l2m_BasedInstDataPtr = &v_l2m_based_data[0];
  v_l2m_FsmMsgPtr = nullptr;
  v_l2m_AllocSfPtr = nullptr;
  v_l2m_AllocIfPtr = nullptr;
  vl_l2m_RejSentFb0 = false;
  v_l2m_MemResRecReq = 0;
  RtkInitQueue(&l2_fifo_sapi0);
  RtkInitQueue(&l2_fifo_sapi3);
}

void l2m08_03Init() {
  t_l2m_based_data& d = cur();
  const u8 instance = d.instance;
  if (d.v_l2m_RetrIfPtr != nullptr) RtkReleaseMemory(d.v_l2m_RetrIfPtr);
  l2m_DiscardL3Queue();
  l2m_ReleaseReassembly();
  d = t_l2m_based_data{};
  d.instance = instance;
  d.v_l2m_RetrIfPtr = static_cast<u8*>(RtkGetMemory(23));
  std::memset(d.v_l2m_RetrIfPtr, 0x2B, 23);
  d.l2m_timer_count = L2M_SLOT_FIRST;
  d.l2m_last_timer_count = L2M_SLOT_FIRST;
  d.channel_type = L2M_CHAN_SDCCH;
  d.l2m_n201 = 20;
  if (instance == 1) {
    d.l2m_sapi = 3;
    d.l2m_fifo_id = 2;
    l1_Sapi3Queue = nullptr;
    while (void* b = RtkDeQueue(&l2_fifo_sapi3, 0)) RtkReleaseMemory(b);
    RtkInitQueue(&l2_fifo_sapi3);
    l1_Sapi3Queue = &l2_fifo_sapi3;
    v_l2_save_Sapi3Queue = &l2_fifo_sapi3;
  } else {
    d.l2m_sapi = 0;
    d.l2m_fifo_id = 0;
    l1_MainSapi0Queue = nullptr;
    while (void* b = RtkDeQueue(&l2_fifo_sapi0, 0)) RtkReleaseMemory(b);
    RtkInitQueue(&l2_fifo_sapi0);
    l1_MainSapi0Queue = &l2_fifo_sapi0;
    v_l2_save_MainSapi0Queue = &l2_fifo_sapi0;
    const u32 s = mc_rtk_save_disable_int();
    t_MsgHeader* old = l1_AssocSapi0Buffer;
    l1_AssocSapi0Buffer = nullptr;
    mc_rtk_restore_int(s);
    if (old != nullptr) RtkReleaseMemory(old);
  }
}
