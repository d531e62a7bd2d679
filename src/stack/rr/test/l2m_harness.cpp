#include "l2m_harness.h"

extern "C" {
#include <osmocom/core/msgb.h>
#include <osmocom/core/prim.h>
#include <osmocom/core/application.h>
#include <osmocom/core/logging.h>
#include <osmocom/core/timer.h>
#include <osmocom/gsm/lapdm.h>
#include <osmocom/gsm/protocol/gsm_08_58.h>
#include <osmocom/gsm/rsl.h>
}

#include <cstring>

#include "l2m_base.h"
#include "layer1/l1a.h"
#include "process_kit.h"
#include "rr/l2m_sap.h"
#include "rr/rr.h"

namespace l2mh {

std::vector<NetEvent> g_net;
int g_up_frames;
int g_down_frames;
std::vector<std::vector<u8>> g_up_log;
std::vector<std::vector<u8>> g_down_log;
std::vector<std::pair<u16, u16>> g_up_t200;

namespace {

constexpr u8 kChanNr = 0x41;  // SDCCH/8 subchannel 0 on timeslot 1
constexpr u64 kBlockNs = 4 * 4615385;  // one SDCCH block per four TDMA frames here
t_FsmCtx s_fsm;
lapdm_channel s_net;
bool s_net_up = false;
Loss s_loss;
int s_up_seen;
int s_down_seen;
u32 s_block;

int net_l3(msgb* msg, lapdm_entity*, void*) {
  const u8* r = msg->l2h != nullptr ? msg->l2h : msg->data;
  const u32 n = msg->tail - r;
  NetEvent e{};
  if (n >= 6) {
    e.msg_type = r[1];
    e.link_id = r[5];
    for (u32 i = 6; i + 3 <= n;) {
      const u8 tag = r[i];
      if (tag == RSL_IE_L3_INFO) {
        const u32 len = u32(r[i + 1]) << 8 | r[i + 2];
        if (i + 3 + len <= n) e.l3.assign(r + i + 3, r + i + 3 + len);
        break;
      }
      if (tag == RSL_IE_RLM_CAUSE) {
        i += 2 + r[i + 1];
        continue;
      }
      break;
    }
  }
  g_net.push_back(e);
  if (getenv("L2MH_DEBUG")) fprintf(stderr, "NET type %02x link %02x l3 %zu\n", e.msg_type, e.link_id, e.l3.size());
  msgb_free(msg);
  return 0;
}

int net_l1(osmo_prim_hdr* oph, void*) {
  if (oph->msg != nullptr) msgb_free(oph->msg);
  return 0;
}

void to_net(u8 chan, const u8* data23) {
  msgb* msg = msgb_alloc_headroom(128, 32, "up");
  msg->l2h = msgb_put(msg, 23);
  std::memcpy(msg->l2h, data23, 23);
  osmo_phsap_prim pp{};
  osmo_prim_init(&pp.oph, SAP_GSM_PH, PRIM_PH_DATA, PRIM_OP_INDICATION, msg);
  pp.u.data.chan_nr = kChanNr;
  pp.u.data.link_id = chan == L2M_CHAN_SACCH ? 0x40 : 0x00;
  lapdm_phsap_up(&pp.oph, chan == L2M_CHAN_SACCH ? &s_net.lapdm_acch : &s_net.lapdm_dcch);
}

bool lose_up() {
  const int i = s_up_seen++;
  return s_loss.up.count(i) != 0 || (s_loss.all_up_after && i >= s_loss.up_from);
}
bool lose_down() { return s_loss.down.count(s_down_seen++) != 0; }

bool is_fill(const u8* f) { return f[0] == 0x01 && f[1] == 0x03 && f[2] == 0x01; }

// The handset's uplink block on `chan`, taken as layer 1 takes it, in its frame interrupt.
void uplink_now(u8 chan) {
  t_MsgHeader* m = nullptr;
  const u32 s = mc_rtk_save_disable_all_int();
  if (chan == L2M_CHAN_SACCH) {
    m = l1_AssocSapi0Buffer;
    l1_AssocSapi0Buffer = nullptr;
  } else {
    if (l1_MainSapi0Queue != nullptr) m = static_cast<t_MsgHeader*>(RtkDeQueue(l1_MainSapi0Queue, 0));
    if (m == nullptr && l1_Sapi3Queue != nullptr) m = static_cast<t_MsgHeader*>(RtkDeQueue(l1_Sapi3Queue, 0));
  }
  mc_rtk_restore_all_int(s);
  if (m == nullptr) return;
  const auto* req = reinterpret_cast<const Ph_DataReq_t*>(m + 1);
  if (p_l1s_StartTimer != nullptr) p_l1s_StartTimer(req);
  u8 data[23];
  std::memcpy(data, req->Data, 23);
  const std::pair<u16, u16> t200{req->T200Ref, req->T200Val};
  RtkReleaseMemory(m);
  const u8* f = data + (chan == L2M_CHAN_SACCH ? 2 : 0);
  if (chan == L2M_CHAN_SACCH) {
    data[0] = 5;
    data[1] = 0;
  }
  ++g_up_frames;
  if (getenv("L2MH_DEBUG")) { fprintf(stderr, "UP"); for (int i = 0; i < 23; ++i) fprintf(stderr, " %02x", data[i]); fprintf(stderr, "\n"); }
  g_up_log.emplace_back(f, f + (chan == L2M_CHAN_SACCH ? 21 : 23));
  g_up_t200.push_back(t200);
  if (lose_up()) return;
  to_net(chan, data);
}

void uplink(u8 chan) {
  kit_InIrq([chan] { uplink_now(chan); });
}

void downlink(u8 chan) {
  lapdm_entity* le = chan == L2M_CHAN_SACCH ? &s_net.lapdm_acch : &s_net.lapdm_dcch;
  osmo_phsap_prim pp{};
  if (lapdm_phsap_dequeue_prim(le, &pp) != 0 || pp.oph.msg == nullptr) return;
  msgb* msg = pp.oph.msg;
  const u8* from = msg->l2h != nullptr ? msg->l2h : msg->data;
  std::vector<u8> frame(from, static_cast<const u8*>(msg->tail));
  msgb_free(msg);
  if (chan == L2M_CHAN_SACCH && frame.size() == 21) frame.insert(frame.begin(), {5, 0});
  frame.resize(23, 0x2B);
  const u8* f = frame.data() + (chan == L2M_CHAN_SACCH ? 2 : 0);
  if (is_fill(f)) return;
  ++g_down_frames;
  g_down_log.emplace_back(f, f + (chan == L2M_CHAN_SACCH ? 21 : 23));
  if (getenv("L2MH_DEBUG")) { fprintf(stderr, "DN"); for (int i = 0; i < 23; ++i) fprintf(stderr, " %02x", frame[i]); fprintf(stderr, "\n"); }
  if (lose_down()) return;
  Inject(chan, std::vector<u8>(f, f + (chan == L2M_CHAN_SACCH ? 21 : 23)));
}

u64 s_net_ns;  // the network's clock: the machine's virtual time since the boot

void net_timers(u64 ns) {
  s_net_ns += ns;
  osmo_gettimeofday_override_time.tv_sec = time_t(s_net_ns / VTIME_NS_PER_S);
  osmo_gettimeofday_override_time.tv_usec = suseconds_t(s_net_ns % VTIME_NS_PER_S / 1000);
  osmo_timers_prepare();
  osmo_timers_update();
}

}  // namespace

void Boot(const Loss& loss) {
  Close();  // a test that stopped early left its network entity and timers
  KitOptions o;
  s_fsm = t_FsmCtx{};
  o.tasks = {{2, 230, l2m11_05InitTask,
              {{{.p_FsmPointer = &s_fsm}, s_l2m_NULL, RTK_PROCESS_FSM, L2M_PROCESS, &s_NAMES_L2M}}, {}},
             {3, 220, nullptr, {}, {kRr}}};
  kit_Boot(o);
  kit_Run(10 * VTIME_NS_PER_MS);
  s_net_ns = 0;
  osmo_gettimeofday_override = true;
  osmo_gettimeofday_override_time = timeval{};
  static const log_info info = {};
  if (osmo_log_info == nullptr) {
    osmo_init_logging2(nullptr, &info);
    if (getenv("L2MH_DEBUG") != nullptr) log_set_all_filter(osmo_stderr_target, 1);
  }
  if (getenv("L2MH_DEBUG") == nullptr && osmo_stderr_target != nullptr) {
    log_target_destroy(osmo_stderr_target);  // the network entity's log stays quiet
    osmo_stderr_target = nullptr;
  }
  static const int t200_dcch[] = {500, 1000};
  static const int t200_acch[] = {2000, 2000};
  lapdm_channel_init3(&s_net, LAPDM_MODE_BTS, t200_dcch, t200_acch, GSM_LCHAN_SDCCH, "net");
  lapdm_channel_set_l3(&s_net, net_l3, nullptr);
  lapdm_channel_set_l1(&s_net, net_l1, nullptr);
  lapdm_channel_set_flags(&s_net, LAPDM_ENT_F_POLLING_ONLY);  // frames wait for the block clock
  s_net_up = true;
  g_net.clear();
  g_up_frames = g_down_frames = 0;
  g_up_log.clear();
  g_down_log.clear();
  g_up_t200.clear();
  s_up_seen = s_down_seen = 0;
  s_block = 0;
  s_loss = loss;
  ToL2m(0, DL_CONNECT_REQ);
  ToL2m(1, DL_CONNECT_REQ);
  kit_Run(5 * VTIME_NS_PER_MS);
  kit_ClearLog();
  kit_ClearDefenses();
}

void Close() {
  if (s_net_up) lapdm_channel_exit(&s_net);
  s_net_up = false;
}

void SetLoss(const Loss& loss) {
  s_loss = loss;
  s_up_seen = s_down_seen = 0;
}

void RunBlocks(int blocks) {
  for (int i = 0; i < blocks; ++i) {
    kit_Run(kBlockNs);
    net_timers(kBlockNs);
    const bool sacch = s_block % 4 == 3;
    downlink(L2M_CHAN_SDCCH);
    if (sacch) downlink(L2M_CHAN_SACCH);
    kit_Run(VTIME_NS_PER_MS);
    uplink(L2M_CHAN_SDCCH);
    if (sacch) uplink(L2M_CHAN_SACCH);
    kit_Run(VTIME_NS_PER_MS);
    ++s_block;
  }
}

bool RunUntil(const std::function<bool()>& cond, int max_blocks) {
  for (int i = 0; i < max_blocks; ++i) {
    if (cond()) return true;
    RunBlocks(1);
  }
  return cond();
}

void ToL2m(u8 instance, t_OperationType op, const std::vector<u8>& body) {
  kit_Send(kRr, t_ProcessIdentity(instance << 8 | L2M_PROCESS), op, u32(8 + body.size()), [body](u8* m) {
    if (!body.empty()) std::memcpy(m + 8, body.data(), body.size());
  });
  kit_Run(VTIME_NS_PER_MS);
}

void Establish(const std::vector<u8>& initial) {
  std::vector<u8> b{L2M_CHAN_SDCCH, u8(initial.size())};
  b.insert(b.end(), initial.begin(), initial.end());
  ToL2m(0, DL_ESTABLISH_REQ, b);
}

void DataReq(u8 instance, const std::vector<u8>& l3) {
  std::vector<u8> b{u8(instance == 0 ? 0 : 3), u8(l3.size())};
  b.insert(b.end(), l3.begin(), l3.end());
  ToL2m(instance, DL_DATA_REQ, b);
}

namespace {
void net_rll(u8 type, u8 link_id, const std::vector<u8>* l3) {
  msgb* msg = msgb_alloc_headroom(512, 64, "dl");
  if (l3 != nullptr) {
    msg->l3h = msgb_put(msg, u32(l3->size()));
    std::memcpy(msg->l3h, l3->data(), l3->size());
    rsl_rll_push_l3(msg, type, kChanNr, link_id, 1);
  } else {
    rsl_rll_push_hdr(msg, type, kChanNr, link_id, 1);
  }
  msg->l2h = msg->data;
  lapdm_rslms_recvmsg(msg, &s_net);
}
}  // namespace

void NetData(u8 link_id, const std::vector<u8>& l3) { net_rll(RSL_MT_DATA_REQ, link_id, &l3); }
void NetUnitData(u8 link_id, const std::vector<u8>& l3) { net_rll(RSL_MT_UNIT_DATA_REQ, link_id, &l3); }
void NetEstablish(u8 link_id) { net_rll(RSL_MT_EST_REQ, link_id, nullptr); }

void Inject(u8 chan, const std::vector<u8>& frame) {
  Ph_DataInd_t ind{};
  ind.DataChanType = chan;
  std::memset(ind.Data, 0x2B, sizeof ind.Data);
  const u32 at = chan == L2M_CHAN_SACCH ? 2 : 0;
  std::memcpy(ind.Data + at, frame.data(), std::min<size_t>(frame.size(), 23 - at));
  const u8 instance = p_l1s_CalcInstance != nullptr ? p_l1s_CalcInstance(&ind) : 0;
  if (instance > 1) return;
  kit_Send(L1_PROCESS, t_ProcessIdentity(instance << 8 | L2M_PROCESS), PH_DATA_IND, 8 + sizeof ind,
           [ind](u8* m) { std::memcpy(m + 8, &ind, sizeof ind); });
  kit_Run(VTIME_NS_PER_MS);
}

std::vector<NetEvent> NetEvents(u8 msg_type) {
  std::vector<NetEvent> out;
  for (const NetEvent& e : g_net) {
    if (e.msg_type == msg_type) out.push_back(e);
  }
  return out;
}

std::vector<std::vector<u8>> Received(t_OperationType op) {
  std::vector<std::vector<u8>> out;
  for (const KitMessage& m : kit_Received(kRr, op)) out.emplace_back(m.bytes.begin() + 8, m.bytes.end());
  return out;
}

const t_OperationDescriptor* State(u8 instance) {
  const t_OperationDescriptor* s = nullptr;
  Rtk05_13GetCurrentInstanceState(L2M_PROCESS, instance, &s);
  return s;
}

}  // namespace l2mh
