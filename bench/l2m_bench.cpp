// LAPDm frames per host second: the handset's L2M on the kernel against libosmocore's
// network-side entity over the harness's air (l2m_harness.h), beside two libosmocore
// entities (handset side and network side) linked directly, with no kernel between them.
// Each iteration moves a 251-octet message each way over an established SAPI 0 link on
// SDCCH (13 I frames each way and their acknowledgements); the rate counts every frame that
// crossed the air.
#include <benchmark/benchmark.h>

extern "C" {
#include <osmocom/core/application.h>
#include <osmocom/core/logging.h>
#include <osmocom/core/msgb.h>
#include <osmocom/core/timer.h>
#include <osmocom/gsm/lapdm.h>
#include <osmocom/gsm/protocol/gsm_08_58.h>
#include <osmocom/gsm/rsl.h>
}

#include <cstring>
#include <vector>

#include "l2m_harness.h"
#include "process_kit.h"
#include "rr/l2m_sap.h"

namespace {

std::vector<u8> pattern(u32 n, u8 seed) {
  std::vector<u8> v(n);
  for (u32 i = 0; i < n; ++i) v[i] = u8(seed + i * 7);
  return v;
}

void BM_L2mAgainstLibosmocoreOverTheHarness(benchmark::State& state) {
  l2mh::Boot();
  l2mh::Establish(pattern(20, 1));
  if (!l2mh::RunUntil([] { return !l2mh::Received(DL_ESTABLISH_CNF).empty(); })) {
    state.SkipWithError("no link");
    l2mh::Close();
    return;
  }
  const int start = l2mh::g_up_frames + l2mh::g_down_frames;
  for (auto _ : state) {
    kit_ClearLog();
    l2mh::g_net.clear();
    l2mh::DataReq(0, pattern(251, 3));
    l2mh::NetData(0x00, pattern(251, 5));
    l2mh::RunUntil([] { return !l2mh::Received(DL_DATA_IND).empty() && !l2mh::NetEvents(RSL_MT_DATA_IND).empty(); },
                   2000);
  }
  state.counters["frames_per_second"] =
      benchmark::Counter(double(l2mh::g_up_frames + l2mh::g_down_frames - start), benchmark::Counter::kIsRate);
  l2mh::Close();
}
BENCHMARK(BM_L2mAgainstLibosmocoreOverTheHarness)->Unit(benchmark::kMillisecond);

// ---- libosmocore alone: a handset-side and a network-side channel, frame for frame ------------
struct Pair {
  lapdm_channel ms;
  lapdm_channel net;
  int frames = 0;
  int ms_data = 0;
  int net_data = 0;
  bool ms_up = false;
};
Pair* s_pair;

int ms_l3(msgb* msg, lapdm_entity*, void*) {
  const u8* r = msg->l2h != nullptr ? msg->l2h : msg->data;
  if (r[1] == RSL_MT_EST_CONF) s_pair->ms_up = true;
  if (r[1] == RSL_MT_DATA_IND) ++s_pair->ms_data;
  msgb_free(msg);
  return 0;
}
int net_l3(msgb* msg, lapdm_entity*, void*) {
  const u8* r = msg->l2h != nullptr ? msg->l2h : msg->data;
  if (r[1] == RSL_MT_DATA_IND) ++s_pair->net_data;
  msgb_free(msg);
  return 0;
}
int no_l1(osmo_prim_hdr* oph, void*) {
  if (oph->msg != nullptr) msgb_free(oph->msg);
  return 0;
}

void rll(lapdm_channel* lc, u8 type, const std::vector<u8>* l3) {
  msgb* msg = msgb_alloc_headroom(512, 64, "rll");
  if (l3 != nullptr) {
    msg->l3h = msgb_put(msg, u32(l3->size()));
    std::memcpy(msg->l3h, l3->data(), l3->size());
    rsl_rll_push_l3(msg, type, 0x41, 0, 1);
  } else {
    rsl_rll_push_hdr(msg, type, 0x41, 0, 1);
  }
  msg->l2h = msg->data;
  lapdm_rslms_recvmsg(msg, lc);
}

// One block each way: a frame from `from`'s DCCH entity handed up to `to`'s.
void pass(lapdm_channel* from, lapdm_channel* to) {
  osmo_phsap_prim pp{};
  if (lapdm_phsap_dequeue_prim(&from->lapdm_dcch, &pp) != 0 || pp.oph.msg == nullptr) return;
  msgb* in = msgb_alloc_headroom(128, 32, "air");
  in->l2h = msgb_put(in, 23);
  const u8* f = pp.oph.msg->l2h != nullptr ? pp.oph.msg->l2h : pp.oph.msg->data;
  std::memcpy(in->l2h, f, 23);
  msgb_free(pp.oph.msg);
  ++s_pair->frames;
  osmo_phsap_prim up{};
  osmo_prim_init(&up.oph, SAP_GSM_PH, PRIM_PH_DATA, PRIM_OP_INDICATION, in);
  up.u.data.chan_nr = 0x41;
  up.u.data.link_id = 0;
  lapdm_phsap_up(&up.oph, &to->lapdm_dcch);
}

void block(Pair& p) {
  osmo_gettimeofday_override_add(0, 18461);
  osmo_timers_prepare();
  osmo_timers_update();
  pass(&p.net, &p.ms);
  pass(&p.ms, &p.net);
}

void BM_LibosmocoreEntitiesAlone(benchmark::State& state) {
  static const log_info info = {};
  if (osmo_log_info == nullptr) osmo_init_logging2(nullptr, &info);
  if (osmo_stderr_target != nullptr) {
    log_target_destroy(osmo_stderr_target);
    osmo_stderr_target = nullptr;
  }
  osmo_gettimeofday_override = true;
  osmo_gettimeofday_override_time = timeval{};
  Pair p{};
  s_pair = &p;
  static const int t200[] = {500, 1000};
  lapdm_channel_init3(&p.ms, LAPDM_MODE_MS, t200, t200, GSM_LCHAN_SDCCH, "ms");
  lapdm_channel_init3(&p.net, LAPDM_MODE_BTS, t200, t200, GSM_LCHAN_SDCCH, "net");
  for (lapdm_channel* lc : {&p.ms, &p.net}) {
    lapdm_channel_set_l1(lc, no_l1, nullptr);
    lapdm_channel_set_flags(lc, LAPDM_ENT_F_POLLING_ONLY);
  }
  lapdm_channel_set_l3(&p.ms, ms_l3, nullptr);
  lapdm_channel_set_l3(&p.net, net_l3, nullptr);
  const std::vector<u8> initial = pattern(20, 1);
  rll(&p.ms, RSL_MT_EST_REQ, &initial);
  for (int i = 0; i < 50 && !p.ms_up; ++i) block(p);
  if (!p.ms_up) state.SkipWithError("no link");
  const int start = p.frames;
  const std::vector<u8> up = pattern(251, 3), down = pattern(251, 5);
  for (auto _ : state) {
    if (!p.ms_up) break;
    const int ms0 = p.ms_data, net0 = p.net_data;
    rll(&p.ms, RSL_MT_DATA_REQ, &up);
    rll(&p.net, RSL_MT_DATA_REQ, &down);
    for (int i = 0; i < 2000 && (p.ms_data == ms0 || p.net_data == net0); ++i) block(p);
  }
  state.counters["frames_per_second"] = benchmark::Counter(double(p.frames - start), benchmark::Counter::kIsRate);
  lapdm_channel_exit(&p.ms);
  lapdm_channel_exit(&p.net);
  s_pair = nullptr;
}
BENCHMARK(BM_LibosmocoreEntitiesAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
