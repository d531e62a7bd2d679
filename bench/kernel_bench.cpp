// A message ping-pong between two kernel tasks through their mailboxes (allocate, send,
// receive, release, both ways), beside the same ping-pong between two host threads
// through a mutex and condition variable; one iteration is one round trip, in ns.
//
// Deterministic counters: messages per round trip (2) and misuse reports (0). The kernel
// runs on the virtual processor with the handset's cluster pools.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "bench_ratio.h"
#include "kernel/rtk.h"
#include "kernel/rtk_config.h"
#include "rtk_testkit.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

// ---- the ping-pong tasks, on the kernel test kit's configuration (the handset's pools) ----
constexpr u8 kPing = 1;
constexpr u8 kPong = 2;
constexpr u32 kMessageSize = sizeof(t_MsgHeader) + 8;

benchmark::State* g_state = nullptr;

void pong() {
  for (;;) {
    t_RtkObject obj{};
    RtkReceive(kPong, &obj);
    RtkReleaseMemory(obj.u_ReceivedObj.p_MessageAddress);
    RtkSend(kPing, RtkGetMemory(kMessageSize));
  }
}

void ping() {
  for (auto _ : *g_state) {
    RtkSend(kPong, RtkGetMemory(kMessageSize));  // pong pre-empts here and answers
    t_RtkObject obj{};
    RtkReceive(kPing, &obj);
    RtkReleaseMemory(obj.u_ReceivedObj.p_MessageAddress);
  }
  RtkWaitEvents(1);  // done: the machine idles and hands back to the host
}

void BM_KernelMessageRoundTrip(benchmark::State& state) {
  g_state = &state;
  rtk_test_Boot({{kPing, 50, ping}, {kPong, 60, pong}});
  rtk_test_Run(VTIME_NS_PER_S);  // the whole measurement runs inside the machine
  state.counters["messages"] = 2;
  state.counters["misuse_reports"] = static_cast<double>(g_rtk_reports.size());
}
BENCHMARK(BM_KernelMessageRoundTrip);

// ---- the same ping-pong between two host threads ------------------------------------------
struct HostMsg {
  u8 bytes[kMessageSize];
};

void BM_ThreadMessageRoundTrip(benchmark::State& state) {
  std::mutex m;
  std::condition_variable cv;
  std::deque<HostMsg*> to_pong;
  std::deque<HostMsg*> to_ping;
  bool stop = false;
  std::thread peer([&] {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      cv.wait(lock, [&] { return stop || !to_pong.empty(); });
      if (stop) return;
      delete to_pong.front();
      to_pong.pop_front();
      to_ping.push_back(new HostMsg{});
      cv.notify_all();
    }
  });
  {
    std::unique_lock<std::mutex> lock(m);
    for (auto _ : state) {
      to_pong.push_back(new HostMsg{});
      cv.notify_all();
      cv.wait(lock, [&] { return !to_ping.empty(); });
      delete to_ping.front();
      to_ping.pop_front();
    }
    stop = true;
    cv.notify_all();
  }
  peer.join();
  state.counters["messages"] = 2;
}
BENCHMARK(BM_ThreadMessageRoundTrip)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench_main(argc, argv, {{"BM_ThreadMessageRoundTrip", "BM_KernelMessageRoundTrip"}});
}
