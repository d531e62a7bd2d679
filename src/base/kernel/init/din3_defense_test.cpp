// Error reports: non-fatal reports in the message history, their trace and their
// forwarding in test modes; the fatal path's frames on the trace device and its halt or
// restart; kernel misuse re-coded through the kernel's misuse entry.
#include <gtest/gtest.h>

#include "init/defense.h"
#include "init/din_status.h"
#include "init/msg_history.h"
#include "init_test_access.h"
#include "layer1/l1s.h"
#include "platform/machine.h"
#include "test/tra_testkit.h"
#include "trace/tra_bytes.h"
#include "trace/trace.h"

namespace {

constexpr u64 kMs = VTIME_NS_PER_MS;

// A task that never takes its messages: what is sent to it stays queued.
constexpr u8 kIdleTask = 30;
void idle_task() {
  for (;;) RtkSuspendTask(RtkCurrentTask());
}

// A task that runs the test's action once, when the test sets it.
constexpr u8 kActionTask = 31;
void (*g_action)() = nullptr;
void action_task() {
  for (;;) {
    if (g_action != nullptr) {
      void (*act)() = g_action;
      g_action = nullptr;
      act();
    }
    RtkSuspendTask(RtkCurrentTask());
  }
}
void run_in_task(void (*act)()) {
  g_action = act;
  ktk_InIrq([] { RtkResumeTask(kActionTask); });
}

KtkOptions with_tasks() {
  KtkOptions o;
  o.spare_tasks = {{kIdleTask, idle_task}, {kActionTask, action_task}};
  return o;
}

void report(u8 kind, u32 code) {
  ktk_InIrq([=] { din3_0GeneralDefense(kind, code, 0, 0); });
}

TEST(ErrorReport, NonFatalWithoutTraceOnlyWritesTheRing) {
  ktk_Boot(with_tasks());
  ktk_StartFrames();
  ASSERT_EQ(ktk_Run(100 * kMs), MACHINE_STOP_TIME);
  static u32 fn = 0, tick = 0;
  ktk_InIrq([] {
    fn = l1s9_43GetFn();
    tick = Rtk80_14GetTickCounterValue();
    din3_0GeneralDefense(DIN_NON_FATAL, 0x70012C01, 0, 0);
  });
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_TIME);

  ASSERT_EQ(v_dbg_MsgHistoryIdx, 1u);
  EXPECT_EQ(v_dbg_MsgHistoryTx[0], 0xDDDD0000u);
  EXPECT_EQ(v_dbg_MsgHistoryRx[0], 0u);
  EXPECT_EQ(v_dbg_MsgHistoryTypeLen[0], 0x70012C01u);
  EXPECT_EQ(v_dbg_MsgHistoryMsgPtr[0], 0u);
  EXPECT_EQ(v_dbg_MsgHistoryFrame[0], fn);
  EXPECT_EQ(v_dbg_MsgHistoryRtkTick[0], tick);
  EXPECT_GT(v_dbg_MsgHistoryFrame[0], 20u);
  EXPECT_EQ(v_din_BDRaised, 1);
  EXPECT_TRUE(g_ktk_pipe.empty());
  EXPECT_TRUE(g_ktk_mis_log.empty());
}

TEST(ErrorReport, The4097thReportOverwritesTheFirstEntry) {
  ktk_Boot();
  ktk_InIrq([] {
    for (u32 i = 0; i <= DBG_MSG_HISTORY_SIZE; ++i) din3_0GeneralDefense(DIN_NON_FATAL, 0x01000000 + i, 0, 0);
  });
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_TIME);
  EXPECT_EQ(v_dbg_MsgHistoryIdx, 1u);
  EXPECT_EQ(v_dbg_MsgHistoryTypeLen[0], 0x01000000u + DBG_MSG_HISTORY_SIZE);
  EXPECT_EQ(v_dbg_MsgHistoryTypeLen[1], 0x01000001u);
}

TEST(ErrorReport, TestModeForwardsEachNonFatalErrorToTheFactoryTestCode) {
  ktk_Boot();
  s_din_InitStatus |= DIN_STATUS_TAT_MODE;
  report(DIN_NON_FATAL, 0x12345678);
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_TIME);
  ASSERT_EQ(g_ktk_mis_log.size(), 1u);
  const KtkMessage& m = g_ktk_mis_log[0];
  EXPECT_EQ(m.op, 0x4250);
  EXPECT_EQ(m.from, TRA_PROCESS);
  ASSERT_EQ(m.bytes.size(), 20u);
  EXPECT_EQ(tra_get32(m.bytes.data() + 8), din3_FrameNumber());
  EXPECT_EQ(std::vector<u8>(m.bytes.begin() + 12, m.bytes.begin() + 16), (std::vector<u8>{10, 0, 2, 0}));
  EXPECT_EQ(tra_get32(m.bytes.data() + 16), 0x12345678u);
}

TEST(ErrorReport, NonFatalErrorIsTracedWhileATracerIsConnected) {
  ktk_BringUp();
  report(DIN_NON_FATAL, 0x0BADC0DE);
  ASSERT_EQ(ktk_Run(50 * kMs), MACHINE_STOP_TIME);
  std::vector<KtkFrame> f = ktk_Frames(g_ktk_pipe);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].operation(), TRA_ERR_SEND_TO_PC);
  const u8* p = f[0].payload.data();
  EXPECT_EQ(p[12], 10);  // flag
  EXPECT_EQ(p[14], 2);   // type: non-fatal
  EXPECT_EQ(tra_get32(p + 16), 0x0BADC0DEu);
}

// The fatal path with a tracer connected: unsent trace frames, the error frame, every
// queued kernel message, the end byte; then the restart.
TEST(FatalError, SendsTraceErrorFrameAndQueuedMessagesThenRestarts) {
  ktk_BringUp(with_tasks());
  ktk_Pc(TRA_APPL_ON_REQ, {5, 0, 0, 0, 0});
  g_ktk_pipe.clear();
  ktk_InIrq([] {
    for (u16 i = 0; i < 2; ++i) {
      auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(12));
      *m = t_MsgHeader{12, KTK_ENV, 0x20, static_cast<t_OperationType>(0x7770 + i)};
      RtkSend(kIdleTask, m);
    }
    tra1_3trace(5, "last words");
    din3_0GeneralDefense(DIN_FATAL, 0x47110815, 0, 0);
  });
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), 0x47110815u);
  EXPECT_EQ(v_din_ErrorCode, 0x47110815u);
  EXPECT_EQ(v_din_ErrorByMacro, 1u);

  ASSERT_FALSE(g_ktk_pipe.empty());
  EXPECT_EQ(g_ktk_pipe.back(), 0xBD) << "the end of the dump";
  u32 skipped = 0;
  std::vector<KtkFrame> f = ktk_Frames(g_ktk_pipe, &skipped);
  EXPECT_EQ(skipped, 1u);
  for (const KtkFrame& k : f) EXPECT_TRUE(k.checksum_ok);
  ASSERT_EQ(f.size(), 5u);
  EXPECT_EQ(f[0].operation(), TRA_APPL_SEND_TO_PC) << "the unsent trace first";
  const std::vector<u8> error_frame = {20, 0, 0x42, 0, 0x47, 0, 0x50, 0x42, 0, 0, 0, 0, 0x0A, 0, 1, 0,
                                       0x15, 0x08, 0x11, 0x47, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(f[1].payload, error_frame);
  // The trace process's pending send request, then the idle task's two messages.
  const u16 ops[3] = {MOBI_TRA_SEND_DATA_IND, 0x7770, 0x7771};
  for (u32 i = 0; i < 3; ++i) {
    const std::vector<u8>& p = f[2 + i].payload;
    const u16 n = tra_get16(p.data() + 13);
    EXPECT_EQ(p.size(), n + 13u);
    EXPECT_EQ(tra_get16(p.data()), n + 13u);
    EXPECT_EQ(tra_get16(p.data() + 4), 0x47) << "receiver: the tracer is on a UART";
    EXPECT_EQ(tra_get16(p.data() + 6), TRA_APPL_SEND_TO_PC);
    EXPECT_EQ(p[12], 0x34);
    EXPECT_EQ(tra_get16(p.data() + 19), ops[i]);
  }
}

// A queued message its owner registered as secret is dumped with its header alone.
constexpr u8 kSecretKinds[] = {0x20};
constexpr t_tra_HiddenBody kSecret[] = {{0x7770, 8, 1, kSecretKinds}};

TEST(FatalError, QueuedSecretMessagesAreDumpedWithoutTheirBodies) {
  ktk_BringUp(with_tasks());
  ktk_Pc(TRA_APPL_ON_REQ, {5, 0, 0, 0, 0});
  g_ktk_pipe.clear();
  ktk_InIrq([] {
    tra_RegisterHiddenBodies(kSecret, 1);
    const u8 kinds[] = {0x20, 0x21};  // the byte the table looks at: secret, then not
    for (u8 kind : kinds) {
      auto* m = static_cast<u8*>(RtkGetMemory(24));
      *reinterpret_cast<t_MsgHeader*>(m) = t_MsgHeader{24, KTK_ENV, 0x20, 0x7770};
      for (u32 i = 8; i < 24; ++i) m[i] = 0xC5;
      m[8] = kind;
      RtkSend(kIdleTask, m);
    }
    din3_0GeneralDefense(DIN_FATAL, 0x47110816, 0, 0);
  });
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_RESTART);
  std::vector<KtkFrame> f = ktk_Frames(g_ktk_pipe, nullptr);
  std::vector<u16> lengths;
  for (const KtkFrame& k : f) {
    const std::vector<u8>& p = k.payload;
    // 13 bytes of record header, then the message as dumped (its own header first).
    if (p.size() > 20 && tra_get16(p.data() + 19) == 0x7770) lengths.push_back(static_cast<u16>(p.size() - 13));
  }
  EXPECT_EQ(lengths, (std::vector<u16>{sizeof(t_MsgHeader), 24}));
  for (const KtkFrame& k : f) {
    const std::vector<u8>& p = k.payload;
    if (p.size() > 21 && tra_get16(p.data() + 19) == 0x7770 && p[21] == 0x20) ADD_FAILURE() << "a secret body";
  }
}

TEST(FatalError, HaltsOnTheCodeWhenTheRamDumpSwitchIsOn) {
  ktk_BringUp();
  v_din3_RamDumpSwitch = 1;
  report(DIN_FATAL, 0x01020304);
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_HALT);
  EXPECT_EQ(machine_halt_code(), 0x01020304u);
}

TEST(FatalError, ParameterStoreResetCodesRestartEvenWithTheSwitchOn) {
  ktk_Boot();
  v_din3_RamDumpSwitch = 1;
  report(DIN_FATAL, 0xBC0A01AE);
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), 0xBC0A01AEu);
}

// The environment powers the handset off after too many fatal errors in a row; the fatal
// reports that end a parameter reset on purpose are not counted among them.
TEST(FatalError, ResetEndingCodesAreNotCountedAmongTheFatalErrors) {
  struct Case {
    u32 code;
    u8 counted;
  };
  const Case cases[] = {{0xBC010501, 0}, {0xBC0A01A9, 0}, {0xBC0A01AE, 0}, {0xBC0A01B3, 0}, {0xBC0A01B6, 0},
                        {0xBC0A01BF, 0}, {0xBC0A01B7, 1}, {0xBC0A01AD, 1}, {0x01020304, 1}, {0xF30249A9, 1}};
  for (const Case& c : cases) {
    ktk_Boot();
    v_din_NbGeneralDefense = 1;
    report(DIN_FATAL, c.code);
    ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_RESTART) << std::hex << c.code;
    EXPECT_EQ(v_din_NbGeneralDefense, 1 + c.counted) << std::hex << c.code;
  }
}

TEST(FatalError, ExceptionSendsTheExceptionFrameAfterTheErrorFrame) {
  ktk_BringUp();
  for (u32 i = 0; i < DIN_EXCEPTION_RECORD_SIZE; ++i) s_din_StructureError[i] = static_cast<u8>(i);
  report(DIN_FATAL, 0x3D010017);
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_RESTART);
  std::vector<KtkFrame> f = ktk_Frames(g_ktk_pipe);
  ASSERT_GE(f.size(), 2u);
  EXPECT_EQ(f[0].operation(), TRA_ERR_SEND_TO_PC);
  const std::vector<u8>& p = f[1].payload;
  ASSERT_EQ(p.size(), 13u + 36u);
  EXPECT_EQ(p[12], 0x1C);
  EXPECT_EQ(p[13 + 35], 35);
}

TEST(FatalError, WithoutATracerOnlyTheEndByteIsSent) {
  ktk_Boot();
  report(DIN_FATAL, 0x55);
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_RESTART);
  EXPECT_EQ(g_ktk_pipe, std::vector<u8>{0xBD});
}

TEST(FatalError, KernelMisuseArrivesRecodedIntoModule22) {
  ktk_Boot(with_tasks());
  run_in_task([] { RtkSemProduce(600); });  // semaphore number out of range: error 66
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_RESTART);
  // 0x22, function 3 (produce), source task 31, error 66.
  EXPECT_EQ(machine_restart_cause(), 0x22031F42u) << std::hex << machine_restart_cause();
}

TEST(ErrorReport, NonFatalKernelReportGoesToTheRingAndTheRunGoesOn) {
  ktk_Boot(with_tasks());
  ktk_InIrq([] { RtkStartTimer(0x00420001, kIdleTask, 5, 0, 9); });  // precision above duration
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_TIME);

  ASSERT_EQ(v_dbg_MsgHistoryIdx, 1u);
  EXPECT_EQ(v_dbg_MsgHistoryTypeLen[0], 0x2201FF89u) << std::hex << v_dbg_MsgHistoryTypeLen[0];
}

TEST(ErrorReport, ErrorDebugIsFatalOnlyWhenTheSettingSaysSo) {
  ktk_Boot();
  ktk_InIrq([] { din3_6ErrorDebug(5); });
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_TIME);
  EXPECT_EQ(v_dbg_MsgHistoryTypeLen[0], 0x3D030105u);
  v_hee_ErrorDebugIsBlocking = 1;
  EXPECT_EQ(din3_9ErrorDebugType(), DIN_FATAL);
  ktk_InIrq([] { din3_6ErrorDebug(6); });
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), 0x3D030106u);
}

TEST(Restart, SoftwareRestartRecordsItsCause) {
  ktk_Boot();
  ktk_InIrq([] { din3_1Restart(DIN_RESTART_SOFTWARE); });
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), 4u);
  EXPECT_EQ(v_din_RestartCause, 4);
}

TEST(Restart, AnyOtherCauseIsAFatalError) {
  ktk_Boot();
  ktk_InIrq([] { din3_1Restart(3); });
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), 0x3D030100u);
}

}  // namespace
