// The trace process's link through MIS and SL3 on UART 1: its link request, its records
// and its stream of trace frames reach a PC tool on the serial line, and the tool's
// commands reach it. (One test per run: the trace keeps its state in globals.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "serial/mis.h"
#include "serial/sl3.h"
#include "serial_testkit.h"
#include "trace/trace.h"
#include "trace/trace_process.h"

namespace {

std::vector<u8> command(u16 operation, const std::vector<u8>& fields = {}) {
  const u16 length = static_cast<u16>(8 + fields.size());
  std::vector<u8> r(length);
  const u8 header[8] = {static_cast<u8>(length), static_cast<u8>(length >> 8), 0, 0, TRA_PROCESS, 0,
                        static_cast<u8>(operation), static_cast<u8>(operation >> 8)};
  std::copy(header, header + 8, r.begin());
  std::copy(fields.begin(), fields.end(), r.begin() + 8);
  return r;
}

u16 operation_of(const StkFrame& f) {
  return f.payload.size() >= 8 ? static_cast<u16>(f.payload[6] | (f.payload[7] << 8)) : 0;
}

bool any_frame_holds(const std::vector<StkFrame>& frames, const std::string& text) {
  for (const StkFrame& f : frames) {
    if (std::string(f.payload.begin(), f.payload.end()).find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(TraceLink, TraceReachesThePcThroughMisAndTheFramedLink) {
  StkOptions o;
  o.real_trace = true;
  o.trace_on_uart0 = 0;  // the tracer answered on UART 1
  stk_Boot(o);
  stk_ClearHostReceived(1);

  // The environment starts the trace with a tool on the serial line.
  kit_Send(MIS_ENV_PROCESS, TRA_PROCESS, TRA_INIT_REQ, sizeof(t_tra_InitReq), [](u8* msg) {
    auto* req = reinterpret_cast<t_tra_InitReq*>(msg);
    req->v_PCPresence = 2;
    req->v_PCPresence_byte = 'a';
  });
  ASSERT_TRUE(kit_RunUntil([] { return !stk_Frames(stk_HostReceived(1)).empty(); }));
  auto frames = stk_Frames(stk_HostReceived(1));
  EXPECT_EQ(frames[0].type, SL3_FRAME_TRACE);
  EXPECT_EQ(operation_of(frames[0]), TRA_SEQ_INIT_ON_TRACER_REQ);

  // The tool answers the handshake: the trace confirms its initialisation.
  stk_HostSend(1, stk_Frame(SL3_FRAME_TRACE, command(TRA_SEQ_INIT_ON_TRACER_CNF)));
  ASSERT_TRUE(kit_RunUntil([] { return kit_Count(MIS_ENV_PROCESS, TRA_INIT_CNF) != 0; }));

  // The tool switches on MIS's application trace; MIS's next trace text travels in the
  // trace stream (raw blocks of trace frames through SL3's driver interface).
  stk_ClearHostReceived(1);
  stk_HostSend(1, stk_Frame(SL3_FRAME_TRACE, command(TRA_APPL_ON_REQ, {MIS_PROCESS, 0, 1, 0, 0})));
  kit_Run(100 * VTIME_NS_PER_MS);
  kit_Send(MIS_ATP_PROCESS, MIS_PROCESS, MIS_CONNECT_REQ, sizeof(t_mis_ConnectReq),
           [](u8* msg) { reinterpret_cast<t_mis_ConnectReq*>(msg)->v_ObjectType = 2; });
  ASSERT_TRUE(kit_RunUntil([] { return any_frame_holds(stk_Frames(stk_HostReceived(1)), "mis1_3ApplConnectReq"); }));
  u32 stray = 0;
  frames = stk_Frames(stk_HostReceived(1), &stray);
  EXPECT_EQ(stray, 0u);
  bool confirmed = false;
  for (const StkFrame& f : frames) {
    EXPECT_TRUE(f.checksum_ok);
    EXPECT_EQ(f.type, SL3_FRAME_TRACE);
    confirmed = confirmed || operation_of(f) == TRA_APPL_ON_CNF;
  }
  EXPECT_TRUE(confirmed);
  EXPECT_TRUE(stk_HostReceived(0).empty()) << "nothing of the trace on UART 0";
  EXPECT_TRUE(g_kit_reports.empty());
}

}  // namespace
