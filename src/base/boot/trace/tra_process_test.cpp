// The trace process TD_SC, driven as on the phone: the environment process initialises
// it, MIS (a double) opens the link, the PC tool's commands arrive through the trace
// device's pipe and what is traced comes back out of it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "init/din_status.h"
#include "init/msg_history.h"
#include "layer1/l1s.h"
#include "platform/machine.h"
#include "test/tra_testkit.h"
#include "trace/tra_bytes.h"
#include "trace_test_access.h"
#include "tra_process_internal.h"

namespace {

constexpr u64 kMs = VTIME_NS_PER_MS;

std::vector<KtkFrame> frames_with(u16 op) {
  std::vector<KtkFrame> out;
  for (const KtkFrame& f : ktk_Frames(g_ktk_pipe)) {
    EXPECT_TRUE(f.checksum_ok);
    if (f.operation() == op) out.push_back(f);
  }
  return out;
}

bool env_got(u16 op) {
  for (const KtkMessage& m : g_ktk_env_log) {
    if (m.op == op) return true;
  }
  return false;
}

bool history_has_error(u32 code) {
  for (u32 i = 0; i < DBG_MSG_HISTORY_SIZE; ++i) {
    if (v_dbg_MsgHistoryTx[i] == DBG_HISTORY_ERROR && v_dbg_MsgHistoryTypeLen[i] == code) return true;
  }
  return false;
}

// Power-on with a PC tool on the serial line: TRA_INIT_REQ from the environment process,
// the link opens, the PC answers the handshake.
void bring_up(const KtkOptions& options = KtkOptions{}) {
  ktk_Boot(options);
  ktk_InitTrace(2, 'a');
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  ASSERT_EQ(g_ktk_open_requests, 1u);
  ASSERT_EQ(g_ktk_open_object_type, MIS_OBJECT_TRACE_UART);
  ASSERT_EQ(frames_with(TRA_SEQ_INIT_ON_TRACER_REQ).size(), 1u);
  ASSERT_FALSE(env_got(TRA_INIT_CNF)) << "confirmed only once the PC answered";
  ktk_PcSend(ktk_Command(TRA_SEQ_INIT_ON_TRACER_CNF));
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  ASSERT_TRUE(env_got(TRA_INIT_CNF));
  g_ktk_pipe.clear();
}

void pc(u16 op, const std::vector<u8>& fields = {}) {
  ktk_PcSend(ktk_Command(op, fields));
  ASSERT_EQ(ktk_Run(50 * kMs), MACHINE_STOP_TIME);
}

// A message from the environment process to MIS (the two doubles), with an 8-byte body.
void env_to_mis(u16 op) {
  ktk_Send(KTK_ENV, MIS_PROCESS, op, 16, [](u8* msg) {
    for (u32 i = 8; i < 16; ++i) msg[i] = static_cast<u8>(0xB0 + i);
  });
  ASSERT_EQ(ktk_Run(50 * kMs), MACHINE_STOP_TIME);
}

struct SysRecord {
  u8 level;
  u16 tx, rx, op;
  u32 body;
  u32 state;
};
SysRecord sys(const KtkFrame& f) {
  const u8* p = f.payload.data();
  const u16 length = tra_get16(p);
  return SysRecord{p[12], tra_get16(p + 14), tra_get16(p + 16), tra_get16(p + 18), length - 20u,
                   tra_get32(p + length)};
}

std::vector<u16> traced_ops() {
  std::vector<u16> ops;
  for (const KtkFrame& f : frames_with(TRA_SYS_SEND_TO_PC)) ops.push_back(sys(f).op);
  return ops;
}

TEST(TraceProcess, PowerOnHandshakeOpensTheLinkAndConfirms) {
  bring_up();
  EXPECT_EQ(v_tra_TraceStopped, 0);
  EXPECT_EQ(v_TraManTransactionId, KTK_LINK_ID);
  EXPECT_EQ(tra1_28GetActiveDevice(), DRV_UART);
  const t_OperationDescriptor* state = nullptr;
  Rtk05_9GetActiveProcessState(TRA_PROCESS, &state);
  EXPECT_STREQ(tra_StateName(state), "s_tra_OPEN");
}

TEST(TraceProcess, FilterCommandsChangeWhatIsTraced) {
  bring_up();
  env_to_mis(0x1377);
  EXPECT_TRUE(traced_ops().empty()) << "no filter, nothing traced";

  // Receipts of MIS, whole messages.
  pc(TRA_SYS_ON_REQ, {MIS_PROCESS, 0, 0, 0x02, 0, 0});
  EXPECT_EQ(frames_with(TRA_SYS_ON_CNF).size(), 1u);
  g_ktk_pipe.clear();
  env_to_mis(0x1377);
  std::vector<KtkFrame> f = frames_with(TRA_SYS_SEND_TO_PC);
  ASSERT_EQ(f.size(), 1u);
  const SysRecord r = sys(f[0]);
  EXPECT_EQ(r.level, 2);
  EXPECT_EQ(r.tx, KTK_ENV);
  EXPECT_EQ(r.rx, MIS_PROCESS);
  EXPECT_EQ(r.op, 0x1377);
  EXPECT_EQ(r.body, 8u);
  EXPECT_EQ(f[0].payload[20], 0xB8);
  EXPECT_EQ(r.state, 0xFFFFFFFFu) << "the transmitter is no state machine";

  // Only the selected operation...
  pc(TRA_SELECT_EVENT_REQ, {MIS_PROCESS, 0, 0, 0, 0x78, 0x13, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  g_ktk_pipe.clear();
  env_to_mis(0x1377);
  env_to_mis(0x1378);
  EXPECT_EQ(traced_ops(), std::vector<u16>{0x1378});
  // ... or all but it.
  pc(TRA_SELECT_EVENT_REQ, {MIS_PROCESS, 0, 0, 1, 0x78, 0x13, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  g_ktk_pipe.clear();
  env_to_mis(0x1377);
  env_to_mis(0x1378);
  EXPECT_EQ(traced_ops(), std::vector<u16>{0x1377});

  // Off again.
  pc(TRA_SYS_OFF_REQ, {MIS_PROCESS, 0, 0});
  g_ktk_pipe.clear();
  env_to_mis(0x1377);
  EXPECT_TRUE(traced_ops().empty());
}

// A message its owner registered as secret is traced with its header only; the others
// of the same filter keep their bodies.
constexpr t_tra_HiddenBody kSecretOps[] = {{0x1377, 0, 0, nullptr}};

TEST(TraceProcess, ASecretMessageIsTracedWithoutItsBody) {
  bring_up();
  ktk_InIrq([] { tra_RegisterHiddenBodies(kSecretOps, 1); });
  pc(TRA_SYS_ON_REQ, {MIS_PROCESS, 0, 0, 0x02, 0, 0});
  g_ktk_pipe.clear();
  env_to_mis(0x1377);
  env_to_mis(0x1378);
  std::vector<KtkFrame> f = frames_with(TRA_SYS_SEND_TO_PC);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(sys(f[0]).op, 0x1377);
  EXPECT_EQ(sys(f[0]).body, 0u);
  for (u8 b : f[0].payload) EXPECT_NE(b, 0xB8) << "no byte of the body";
  EXPECT_EQ(sys(f[1]).op, 0x1378);
  EXPECT_EQ(sys(f[1]).body, 8u);
}

TEST(TraceProcess, SysOnForAnExistingFilterUpdatesIt) {
  bring_up();
  pc(TRA_SYS_ON_REQ, {MIS_PROCESS, 0, 0, 0x01, 0, 0});
  pc(TRA_SYS_ON_REQ, {MIS_PROCESS, 0, 0, 0x03, 1, 0});  // cut to one word
  u32 entries = 0;
  for (u32 off = a_tra0_TCTList[MIS_PROCESS]; off != 0; off = static_cast<t_tra_TCT*>(tra9_Block(off))->p_Next) ++entries;
  EXPECT_EQ(entries, 1u);
  g_ktk_pipe.clear();
  env_to_mis(0x1377);
  std::vector<KtkFrame> f = frames_with(TRA_SYS_SEND_TO_PC);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(sys(f[0]).level, 3);
  EXPECT_EQ(sys(f[0]).body, 4u);
}

TEST(TraceProcess, SendTracingAndAMessageTracedOnceWhenBothEndsFilter) {
  bring_up();
  pc(TRA_SYS_ON_REQ, {KTK_ENV, 0, 0, 0x04, 0, 0});  // sends of ENV, header only
  g_ktk_pipe.clear();
  env_to_mis(0x1377);
  std::vector<KtkFrame> f = frames_with(TRA_SYS_SEND_TO_PC);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(sys(f[0]).level, 4);
  EXPECT_EQ(sys(f[0]).body, 0u);
  // MIS now traces every receipt: the message is traced there, once.
  pc(TRA_SYS_ON_REQ, {MIS_PROCESS, 0, 0, 0x02, 0, 0});
  g_ktk_pipe.clear();
  env_to_mis(0x1377);
  f = frames_with(TRA_SYS_SEND_TO_PC);
  u32 count = 0;
  for (const KtkFrame& k : f) count += sys(k).op == 0x1377;
  EXPECT_EQ(count, 1u);
}

TEST(TraceProcess, FrameStateWordNamesTheStateOfTheTransmitter) {
  bring_up();
  pc(TRA_SYS_ON_REQ, {MIS_PROCESS, 0, 0, 0x01, 0, 0});
  // The confirms TD_SC sends through MIS are receipts of MIS from a state machine.
  pc(TRA_LOOK_REQ);
  pc(TRA_APPL_ON_REQ, {5, 0, 0, 0, 0});
  bool seen = false;
  for (const KtkFrame& k : frames_with(TRA_SYS_SEND_TO_PC)) {
    if (sys(k).tx != TRA_PROCESS) continue;
    EXPECT_EQ(sys(k).state, tra7_StateWord(s_tra_OPEN));
    seen = true;
  }
  EXPECT_TRUE(seen);
}

TEST(TraceProcess, ApplicationTextsFollowTheApplicationFilters) {
  bring_up();
  ktk_InIrq([] { tra1_3trace(5, "boot %d", 1); });
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  EXPECT_TRUE(frames_with(TRA_APPL_SEND_TO_PC).empty());
  pc(TRA_APPL_ON_REQ, {5, 0, 0, 0, 0});
  EXPECT_EQ(frames_with(TRA_APPL_ON_CNF).size(), 1u);
  ktk_InIrq([] {
    tra1_3trace(5, "boot %d", 2);
    tra1_3trace(6, "other index");
    tra1_3trace(5, "%s", std::string(1500, 'x').c_str());
  });
  ASSERT_EQ(ktk_Run(50 * kMs), MACHINE_STOP_TIME);
  std::vector<KtkFrame> f = frames_with(TRA_APPL_SEND_TO_PC);
  ASSERT_EQ(f.size(), 2u);
  const u8* p = f[0].payload.data();
  EXPECT_EQ(tra_get16(p + 2), 5) << "the trace index in the transmitter field";
  EXPECT_EQ(p[12], 255);
  EXPECT_EQ(p[13], 0) << "empty text";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 14), tra_get16(p) - 14u), "boot 2");
  EXPECT_EQ(tra_get16(f[1].payload.data()) - 14u, 999u) << "a long text is cut to 999 characters";
  pc(TRA_APPL_OFF_REQ, {5, 0, 0});
  g_ktk_pipe.clear();
  ktk_InIrq([] { tra1_3trace(5, "gone"); });
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  EXPECT_TRUE(frames_with(TRA_APPL_SEND_TO_PC).empty());
}

TEST(TraceProcess, TimeStampsAreFrameNumbersOrTicksAsThePcAsks) {
  bring_up();
  static u32 fn0 = 0, tick0 = 0;
  ktk_InIrq([] {
    fn0 = l1s9_43GetFn();
    tick0 = Rtk80_14GetTickCounterValue();
  });
  ktk_StartFrames();
  pc(TRA_APPL_ON_REQ, {5, 0, 0, 0, 0});
  ASSERT_EQ(ktk_Run(500 * kMs), MACHINE_STOP_TIME);
  ktk_InIrq([] { tra1_3trace(5, "fn"); });
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  pc(TRA_FRAME_NUMBER_REQ, {0});
  ktk_InIrq([] { tra1_3trace(5, "tick"); });
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  std::vector<KtkFrame> f = frames_with(TRA_APPL_SEND_TO_PC);
  ASSERT_EQ(f.size(), 2u);
  const u32 frames = tra_get32(f[0].payload.data() + 8) - fn0;
  const u32 ticks = tra_get32(f[1].payload.data() + 8) - tick0;
  EXPECT_NEAR(frames, 560 * kMs / (60 * kMs / 13), 3);  // ~121 frames since the start
  EXPECT_NEAR(ticks, frames / 2, 8);                     // a tick is two frames
}

TEST(TraceProcess, FullBufferLosesNothingSilently) {
  bring_up();
  pc(TRA_APPL_ON_REQ, {5, 0, 0, 0, 0});
  g_ktk_pipe.clear();
  // A burst far larger than the buffer, written before the line can drain any of it...
  ktk_InIrq([] {
    for (u32 i = 0; i < 300; ++i) tra1_3trace(5, "%05u %s", i, std::string(980, 'r').c_str());
  });
  ASSERT_EQ(ktk_Run(30 * VTIME_NS_PER_S), MACHINE_STOP_TIME);
  // ... then, once it has drained, a few more.
  ktk_InIrq([] {
    for (u32 i = 300; i < 310; ++i) tra1_3trace(5, "%05u", i);
  });
  ASSERT_EQ(ktk_Run(VTIME_NS_PER_S), MACHINE_STOP_TIME);
  u32 skipped = 0;
  std::vector<KtkFrame> frames = ktk_Frames(g_ktk_pipe, &skipped);
  EXPECT_EQ(skipped, 0u);
  std::vector<int> seen;  // sequence numbers, -1 for a saturation frame
  for (const KtkFrame& f : frames) {
    EXPECT_TRUE(f.checksum_ok);
    if (f.operation() == TRA_SATURATION_IND) seen.push_back(-1);
    if (f.operation() == TRA_APPL_SEND_TO_PC) {
      seen.push_back(std::stoi(std::string(f.payload.begin() + 14, f.payload.begin() + 19)));
    }
  }
  // In order; exactly one saturation frame where the run of lost records begins.
  int expect = 0;
  u32 saturations = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    if (seen[i] == -1) {
      ++saturations;
      ASSERT_LT(i + 1, seen.size());
      ASSERT_GT(seen[i + 1], expect) << "a saturation frame stands for lost records";
      expect = seen[i + 1];
      continue;
    }
    ASSERT_EQ(seen[i], expect) << "record lost without a saturation frame";
    ++expect;
  }
  EXPECT_EQ(saturations, 1u);
  EXPECT_EQ(seen.back(), 309);
  EXPECT_GT(seen.size(), 90u);
}

TEST(TraceProcess, StopAndRestartConfirmToWhoAsked) {
  bring_up();
  // The PC stops with an empty buffer: confirmed to the PC as a record.
  pc(MOBI_TRA_STOP_REQ);
  EXPECT_EQ(frames_with(MOBI_TRA_STOP_CNF).size(), 1u);
  EXPECT_EQ(v_tra_TraceStopped, 2);
  pc(MOBI_TRA_RESTART_REQ);
  EXPECT_EQ(frames_with(MOBI_TRA_RESTART_CNF).size(), 1u);
  EXPECT_EQ(v_tra_TraceStopped, 0);
  // The environment process stops: a message to it, and the PC presence is cleared.
  ktk_Send(KTK_ENV, TRA_PROCESS, MOBI_TRA_STOP_REQ);
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  EXPECT_TRUE(env_got(MOBI_TRA_STOP_CNF));
  EXPECT_EQ(v_tra_PCPresence, 0);
  ktk_Send(KTK_ENV, TRA_PROCESS, MOBI_TRA_RESTART_REQ);
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  EXPECT_TRUE(env_got(MOBI_TRA_RESTART_CNF));
  EXPECT_EQ(v_tra_PCPresence, 2);
  EXPECT_EQ(v_din_PC_Tracer_Presence, 2);
}

TEST(TraceProcess, InitWithoutPcToolConfirmsAtOnceAndStaysStopped) {
  ktk_Boot();
  ktk_InitTrace(0, 'a');
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  EXPECT_TRUE(env_got(TRA_INIT_CNF));
  EXPECT_EQ(g_ktk_open_requests, 0u);
  EXPECT_EQ(v_tra_TraceStopped, 1);
  EXPECT_TRUE(history_has_error(0x01020500));
}

TEST(TraceProcess, SecondInitRequestDoesNothing) {
  bring_up();
  g_ktk_env_log.clear();
  ktk_InitTrace(2, 'a');
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  EXPECT_EQ(g_ktk_open_requests, 1u);
  EXPECT_FALSE(env_got(TRA_INIT_CNF));
}

TEST(TraceProcess, NoAnswerFromThePcConfirmsAfterTheTimeout) {
  ktk_Boot();
  ktk_StartFrames();
  ktk_InitTrace(2, 'a');
  ASSERT_EQ(ktk_Run(1900 * kMs), MACHINE_STOP_TIME);
  EXPECT_FALSE(env_got(TRA_INIT_CNF));
  ASSERT_EQ(ktk_Run(300 * kMs), MACHINE_STOP_TIME);  // 217 ticks: about 2.0 s
  EXPECT_TRUE(env_got(TRA_INIT_CNF));
  EXPECT_TRUE(history_has_error(0x01020500));
}

TEST(TraceProcess, CommandOnAForeignLinkIsIgnored) {
  bring_up();
  const std::vector<u8> cmd = ktk_Command(TRA_APPL_ON_REQ, {5, 0, 0, 0, 0});
  ktk_Send(MIS_PROCESS, TRA_PROCESS, MIS_DATA_IND, MIS_DATA_OFFSET + static_cast<u32>(cmd.size()), [cmd](u8* msg) {
    auto* ind = reinterpret_cast<t_mis_DataInd*>(msg);
    ind->v_ManTransactionId = KTK_LINK_ID + 1;
    ind->v_Length = static_cast<u16>(cmd.size());
    std::memcpy(msg + MIS_DATA_OFFSET, cmd.data(), cmd.size());
  });
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  EXPECT_TRUE(frames_with(TRA_APPL_ON_CNF).empty());
  EXPECT_TRUE(history_has_error(0x010D0200));
}

TEST(TraceProcess, CorruptFrameFromThePcIsDroppedByTheLink) {
  bring_up();
  std::vector<u8> bytes = ktk_Frame(ktk_Command(TRA_APPL_ON_REQ, {5, 0, 0, 0, 0}));
  bytes.back() ^= 1;
  ktk_PcWrite(bytes);
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  EXPECT_TRUE(frames_with(TRA_APPL_ON_CNF).empty());
}

TEST(TraceProcess, SoftwareInfoAnswersTheVersionWords) {
  bring_up();
  pc(TRA_SOFT_INFO_REQ);
  std::vector<KtkFrame> f = frames_with(TRA_SOFT_INFO_CNF);
  ASSERT_EQ(f.size(), 1u);
  ASSERT_EQ(f[0].payload.size(), 24u);
  EXPECT_EQ(tra_get32(f[0].payload.data() + 8), 0x38000207u);
  EXPECT_EQ(tra_get32(f[0].payload.data() + 12), 0u);
  EXPECT_EQ(tra_get32(f[0].payload.data() + 16), 1u);
}

TEST(TraceProcess, LinkCloseEmptiesFiltersAndStopsTheTrace) {
  bring_up();
  pc(TRA_SYS_ON_REQ, {MIS_PROCESS, 0, 0, 0x02, 0, 0});
  ktk_Send(MIS_PROCESS, TRA_PROCESS, MIS_DISCONNECT_IND, sizeof(t_mis_DisconnectInd));
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  const t_OperationDescriptor* state = nullptr;
  Rtk05_9GetActiveProcessState(TRA_PROCESS, &state);
  EXPECT_STREQ(tra_StateName(state), "s_tra_INIT");
  EXPECT_EQ(v_tra_TraceStopped, 1);
  EXPECT_EQ(a_tra0_TCTList[MIS_PROCESS], 0u);
  EXPECT_EQ(p_tra_IDriver, nullptr);
  EXPECT_EQ(tra1_27IsTraceAvailable(), 0);
}

TEST(TraceProcess, DriverErrorStopsSendingWhileTheBufferKeepsFilling) {
  KtkOptions options;
  options.tx_status = TX_ERROR;
  bring_up(options);
  pc(TRA_APPL_ON_REQ, {5, 0, 0, 0, 0});
  ktk_InIrq([] { tra1_3trace(5, "first"); });
  ASSERT_EQ(ktk_Run(100 * kMs), MACHINE_STOP_TIME);
  EXPECT_EQ(frames_with(TRA_APPL_SEND_TO_PC).size(), 1u);
  EXPECT_EQ(v_tra_TX_Status, 2);
  EXPECT_EQ(p_tra_PtrRead, p_tra_PtrWrite) << "the block is released all the same";
  const size_t sent = g_ktk_pipe.size();
  ktk_InIrq([] { tra1_3trace(5, "after the error"); });
  ASSERT_EQ(ktk_Run(100 * kMs), MACHINE_STOP_TIME);
  EXPECT_EQ(g_ktk_pipe.size(), sent);
  EXPECT_NE(p_tra_PtrRead, p_tra_PtrWrite);
}

TEST(TraceProcess, FunctionTraceFollowsTheConfiguredLevels) {
  bring_up();
  ktk_InIrq([] { tra1_6TraceApplFunctionConfig(3, 0x0101); });
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  // Application 3, version, four functions with levels 1, 2, 0, 3.
  pc(TRA_APPL_FCT_CONFIGURATION_REQ, {3, 0, 1, 1, 4, 0, 0b11001001});
  g_ktk_pipe.clear();
  ktk_InIrq([] {
    const u8 data[3] = {1, 2, 3};
    tra1_20TraceApplFunction0(0x00030000);
    tra1_21TraceApplFunction1(0x00030001, 3, data);
    tra1_20TraceApplFunction0(0x00030002);
  });
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  std::vector<KtkFrame> f = frames_with(TRA_APPL_SEND_TO_PC);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(tra_get16(f[0].payload.data()), 17);
  EXPECT_EQ(f[0].payload[12], 3);
  EXPECT_EQ(tra_get32(f[0].payload.data() + 13), 0x00030000u);
  EXPECT_EQ(tra_get16(f[1].payload.data()), 25 + 3);
  EXPECT_EQ(tra_get16(f[1].payload.data() + 17), 3);
  EXPECT_EQ(f[1].payload[21], 3);
  ktk_InIrq([] {
    tra1_20TraceApplFunction0(0x00030003);
    tra1_20TraceApplFunction0(0x00030009);
  });
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  EXPECT_TRUE(history_has_error(0x01010403));
  EXPECT_TRUE(history_has_error(0x01010410));
}

}  // namespace

#include "tracedump.h"

namespace {

// A record that finds no memory is dropped and the caller goes on: no misuse report, and
// the next record that fits is written (it used to end in the kernel's fatal report 82).
TEST(TraceProcess, ARecordThatFindsNoMemoryIsDroppedWithoutAReport) {
  bring_up();
  pc(TRA_APPL_ON_REQ, {5, 0, 0, 0, 0});
  static u32 big = 1, small = 0;
  ktk_InIrq([] {
    // A text larger than the largest kernel pool: the record cannot be allocated.
    static char text[63100];
    std::memset(text, 'x', sizeof text - 1);
    text[sizeof text - 1] = '\0';
    big = tra1_2TraceApplOutput(5, 0, 255, text, 0, nullptr);
    small = tra1_2TraceApplOutput(5, 0, 255, "fits", 0, nullptr);
  });
  ASSERT_EQ(ktk_Run(50 * kMs), MACHINE_STOP_TIME);
  EXPECT_EQ(big, 0u);
  EXPECT_EQ(small, 1u);

  EXPECT_EQ(frames_with(TRA_APPL_SEND_TO_PC).size(), 1u);
}

// The host decoder, built from the format document alone, reads what the phone sends.
TEST(TraceProcess, HostDecoderReadsTheTraceStream) {
  bring_up();
  pc(TRA_APPL_ON_REQ, {5, 0, 0, 0, 0});
  pc(TRA_SYS_ON_REQ, {MIS_PROCESS, 0, 0, 0x01, 0, 0});
  static u32 fn = 0;  // no frames run: every record carries this frame number
  ktk_InIrq([] {
    fn = din3_FrameNumber();
    tra1_3trace(5, "env ready after %u ms", 42u);
  });
  ASSERT_EQ(ktk_Run(50 * kMs), MACHINE_STOP_TIME);
  env_to_mis(0x1377);
  TdDecoder d;
  std::vector<std::string> lines;
  td_feed(&d, g_ktk_pipe.data(), g_ktk_pipe.size(), &lines);
  td_finish(&d, &lines);
  const std::vector<std::string> want = {
      "TRA_APPL_ON_CNF 0x0042 -> 0x0047",
      "TRA_SYS_ON_CNF 0x0042 -> 0x0047",
      "t=" + std::to_string(fn) + " APPL index=5 \"env ready after 42 ms\"",
      "t=" + std::to_string(fn) + " MSG receipt level=1 0x0009 -> 0x0013 op=0x1377",
  };
  EXPECT_EQ(lines, want);
  EXPECT_EQ(d.bad, 0u);
}

}  // namespace
