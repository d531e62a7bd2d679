// The kernel configuration booted as the handset boots it: Rtk00Go on the reset context,
// then a second of virtual time. Checked against the configuration as the handset's
// design gives it (the numbers below are transcribed from it, not read from the image's
// tables): the pools, semaphores, timers and envelopes, every task with its priority, stack
// and place in the priority list, the process table and the first instances, and every
// task waiting in its loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "image/rtk00go.h"
#include "kernel/rtk.h"
#include "kernel/rtk_config.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/vtime.h"
#include "rtk_test_access.h"
#include "trace/trace.h"

extern t_FsmCtx s_PROCESS_TD_SC;

namespace {

// ---- the configuration as designed ---------------------------------------------------------------------
// Priority of tasks 0..87.
constexpr u8 kPriority[RTK_NB_TASKS] = {
    0,   240, 230, 220, 210, 200, 190, 180, 170, 166, 165, 159, 150, 144, 121, 100, 117, 80,  157, 169, 228, 225,
    132, 135, 128, 124, 112, 147, 175, 146, 145, 91,  118, 102, 111, 85,  95,  75,  108, 176, 72,  195, 114, 129,
    153, 123, 90,  119, 126, 138, 122, 143, 105, 104, 120, 173, 99,  106, 101, 183, 193, 192, 191, 189, 188, 187,
    186, 185, 184, 182, 113, 88,  177, 115, 172, 174, 171, 168, 35,  22,  15,  29,  56,  92,  36,  107, 37,  116,
};
// Tasks whose entry belongs to the subsystem that owns them (the others run the process loop).
constexpr u8 kOwnEntryTasks[] = {1,  13, 23, 37, 38, 44, 55, 59, 60, 61, 62, 63,
                                 64, 65, 66, 67, 68, 69, 78, 79, 80, 81, 83, 84};
// The task hosting process 0..144.
constexpr u8 kTaskOfProcess[RTK_NB_PROCESSES_IN_SYS] = {
    1,  2,  3,  3,  3,  3,  4,  4,  4,  5,  5,  5,  6,  6,  7,  7,  7,  8,  8,  8,  8,  8,  8,  8,  8,  9,  9,  9,  9,
    9,  9,  10, 10, 11, 11, 11, 11, 11, 12, 12, 12, 13, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 15, 15, 15, 15,
    15, 15, 15, 16, 16, 16, 17, 17, 17, 17, 17, 17, 17, 17, 18, 19, 20, 21, 22, 22, 23, 24, 25, 26, 27, 28, 28, 28, 29,
    30, 31, 32, 32, 32, 33, 33, 34, 35, 36, 37, 38, 39, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 48, 48, 49, 50, 51, 52,
    53, 53, 54, 54, 54, 55, 56, 57, 58, 59, 70, 71, 72, 73, 74, 75, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87,
};
// Cluster pools: usable bytes, clusters.
struct PoolRow {
  u32 bytes;
  u16 clusters;
};
constexpr PoolRow kPools[] = {
    {16, 30},    {60, 30},   {60, 80},   {83, 800}, {420, 3},   {512, 3},    {12, 480},  {20, 383},  {36, 535},
    {52, 1106},  {96, 1584}, {180, 200}, {288, 1056}, {512, 38}, {576, 3},   {750, 2},   {780, 1},   {800, 56},
    {1331, 6},   {1568, 30}, {2028, 1},  {2048, 4},  {4000, 16}, {9000, 30}, {12000, 10}, {20000, 5}, {63000, 2},
};
constexpr u32 kDynPoolBytes[] = {13250000, 2000000, 100000, 160000, 180000};
// Semaphores, as the design lists them.
constexpr const char* kSemaphores =
    "0-1 1/1; 2 0/1; 3 1/1; 4 0/1; 5-9 1/1; 10 0/1; 11-12 1/1; 13 0/1; 14-17 1/1; 18-40 0/1; 41-47 1/1; 48-49 0/1; "
    "50 1/1; 51 0/1; 52-68 1/1; 69-70 0/1; 71 0/255; 72-73 0/1; 74 1/1; 75-77 0/1; 78-85 1/1; 86-87 0/1; 88 1/1; "
    "89-178 0/128; 179 0/1; 180-299 1/1; 300-306 0/1; 307-308 0/2; 309-314 0/1; 315 1/1; 316-317 0/1; 318-342 1/1; "
    "343 0/1; 344-350 0/10; 351 0/1; 352 1/1; 353-354 0/10; 355-371 0/2; 372-380 1/1; 381-384 0/1; 385 1/10; "
    "386-387 0/1; 388 0/10; 389-390 0/1; 391 1/1; 392-394 0/10; 395-398 0/1; 399 1/1; 400 0/2; 401-423 1/1; 424 0/1; "
    "425-434 0/255; 435-444 1/255; 445-446 1/1; 447 0/1; 448 1/1; 449 0/1; 450 1/1; 451 0/20; 452 1/1; 453-454 0/1; "
    "455 1/1; 456-461 0/1; 462 1/1; 463 0/1; 464-465 1/1; 466-467 0/1; 468 1/1; 469 0/1; 470 1/1; 471 0/1; "
    "472-474 1/1; 475-480 0/1; 481-485 1/1; 486 0/1";
// State-machine processes whose instance 0 the configuration creates.
constexpr t_ProcessName kInitialInstances[] = {3,  9,  14, 15, 16, 21, 31, 35, 36,  38,  39,  59,  60,
                                               63, 64, 65, 67, 68, 69, 70, 73, 75, 82, 113, 114, 124};
constexpr t_ProcessName kTraceProcess = 66;  // TD_SC, built: hosted by task 17 as its third process

// ---- the boot ------------------------------------------------------------------------------------------------
void reset_entry() {
  arena_release_all(ARENA_HOST);
  Rtk00Go();
}

MachineStop g_boot_stop;

class KernelConfig : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    board_init();
    arena_clear(ARENA_HOST);
    MachineConfig cfg{};
    machine_power_on(&cfg, reset_entry);
    g_boot_stop = machine_run_for(VTIME_NS_PER_S);
  }
};

u32 list_length(const t_InstanceCtx* i) {
  u32 n = 0;
  for (; i != nullptr; i = i->p_Next) ++n;
  return n;
}

TEST_F(KernelConfig, BootsToIdleWithoutAReport) {
  EXPECT_EQ(g_boot_stop, MACHINE_STOP_TIME);
  EXPECT_EQ(RtkCurrentTask(), 0) << "the background task idles";
  // The configuration's region is left; the power manager's pass holds its own region while
  // the processor idles.
  EXPECT_LE(v_Rtk_RegionCount, 1) << "the background task left the configuration's region";
  EXPECT_EQ(v_RtkInitFlag, 0);
  EXPECT_EQ(v_Rtk_EnableTimer, 0);
  EXPECT_EQ(v_Rtk_EnableReplaceProcess, 1);
  EXPECT_EQ(v_Rtk_DebugLevel, RTK_DEBUG_LEVEL);
  EXPECT_EQ(p_RtkProcessTracePoint1, tra0_7TraceSysP1);
  EXPECT_EQ(p_RtkProcessTracePoint2, tra0_6TraceSysP2);
}

TEST_F(KernelConfig, EveryTaskHasItsPriorityAGuardedStackAndItsPlaceInThePriorityList) {
  ASSERT_EQ(RtkGetNbTasks(), RTK_NB_TASKS);
  for (u8 t = 0; t < RTK_NB_TASKS; ++t) {
    SCOPED_TRACE("task " + std::to_string(t));
    const t_RtkTaskDesc& d = a_Rtk_TaskDesc[t];
    EXPECT_EQ(d.v_Prio, kPriority[t]);
    // Every handset size is below the host's.
    EXPECT_EQ(d.s_Reg.v_StackSize, t == RTK00_FONT_ENGINE_TASK ? RTK00_FONT_ENGINE_HOST_STACK : RTK_HOST_MIN_STACK);
    ASSERT_NE(d.s_Reg.p_TopOfStack, nullptr);
    EXPECT_EQ(d.s_Reg.p_TopOfStack[0], RTK_STACK_GUARD);
    EXPECT_TRUE(cpu_is_stack_guard(d.s_Reg.p_TopOfStack - 1)) << "a guard page below the stack";
    EXPECT_EQ(d.v_Task_State & (RTK_TASK_CREATED | RTK_TASK_STARTED), RTK_TASK_CREATED | RTK_TASK_STARTED);
  }
  EXPECT_TRUE(cpu_is_stack_guard(InterruptStack - 1)) << "a guard page below the interrupt stack";
  std::vector<u8> order(RTK_NB_TASKS);
  for (u8 t = 0; t < RTK_NB_TASKS; ++t) order[t] = t;
  std::sort(order.begin(), order.end(), [](u8 a, u8 b) { return kPriority[a] > kPriority[b]; });
  std::vector<u8> list;
  for (const t_RtkTaskDesc* t = p_Rtk_PtrHighPrio; t != nullptr && list.size() <= RTK_NB_TASKS; t = t->p_PtrNext) {
    list.push_back(t->v_Id);
  }
  EXPECT_EQ(list, order);
  ASSERT_GE(list.size(), 5u);
  EXPECT_EQ((std::vector<u8>(list.begin(), list.begin() + 5)), (std::vector<u8>{1, 2, 20, 21, 3}));
  EXPECT_EQ(list.back(), 0);
}

// Every task waits in its loop, but tasks 79 and 80, whose entries suspend them at once.
TEST_F(KernelConfig, EveryTaskWaitsInItsLoop) {
  for (u8 t = 1; t < RTK_NB_TASKS; ++t) {
    SCOPED_TRACE("task " + std::to_string(t));
    const t_RtkTaskDesc& d = a_Rtk_TaskDesc[t];
    if (t == 79 || t == 80) {
      EXPECT_NE(d.v_Task_State & RTK_TASK_SUSPENDED, 0);
      continue;
    }
    EXPECT_NE(d.v_Task_State & RTK_TASK_WAITING, 0);
    const bool own = std::find(std::begin(kOwnEntryTasks), std::end(kOwnEntryTasks), t) != std::end(kOwnEntryTasks);
    // The process loop waits for its mailbox and all sixteen user events.
    if (!own) {
      EXPECT_EQ(d.v_Waited_Event, 0xFFFFFFFFu);
      EXPECT_EQ(d.s_CurrentProcess.v_ProcessName, RTK_PROCESS_NONE);
    } else {
      // An own-entry task reports the process it is (if any) as its identity.
      const u8* p = std::find(std::begin(kTaskOfProcess), std::end(kTaskOfProcess), t);
      const u8 identity = p != std::end(kTaskOfProcess) ? static_cast<u8>(p - kTaskOfProcess) : RTK_PROCESS_NONE;
      EXPECT_EQ(d.s_CurrentProcess.v_ProcessName, identity);
    }
  }
}

TEST_F(KernelConfig, PoolsAreTheHandsets) {
  ASSERT_EQ(Rtk50_27RtkGetNbPools(), std::size(kPools));
  for (u8 p = 0; p < std::size(kPools); ++p) {
    SCOPED_TRACE("pool " + std::to_string(p));
    t_RtkClustInfo info{};
    ASSERT_EQ(Rtk50_19GetPoolClustInfo(p, &info), RTK_OK);
    EXPECT_EQ(info.v_ClusterLength, (kPools[p].bytes + 3) & ~3u);
    EXPECT_EQ(info.v_NbCluster, kPools[p].clusters);
    EXPECT_EQ(p_Rtk_PoolDesc[p].v_ReservedOption, p < 6 ? 0 : 1);
  }
  EXPECT_EQ(v_ReservedPoolsNb, 6);
  EXPECT_EQ(v_NonReservedPoolsNb, 21);
  EXPECT_EQ(v_LogNonReservedPoolsNb, 5);
  ASSERT_EQ(v_RtkNbDynPool, std::size(kDynPoolBytes));
  for (u8 p = 0; p < std::size(kDynPoolBytes); ++p) {
    SCOPED_TRACE("dynamic pool " + std::to_string(p));
    // Less the two 64-byte headers and what aligning the start costs (at most 31 bytes).
    const u32 usable = Rtk50_14InitialDynPoolSize(p);
    EXPECT_LE(usable, kDynPoolBytes[p] - 128);
    EXPECT_GE(usable, kDynPoolBytes[p] - 128 - 32);
    EXPECT_EQ(rtk_test_CheckDynPool(p), "");
  }
  EXPECT_EQ(v_DefaultDynPool, 0);
  EXPECT_EQ(v_DefaultDynPoolSmallReq, 512u);
}

TEST_F(KernelConfig, SemaphoresTimersAndEnvelopesAreTheHandsets) {
  ASSERT_EQ(v_RtkNbSem, RTK_NB_SEMAPHORES);
  u32 checked = 0;
  for (const char* s = kSemaphores; *s != '\0';) {
    unsigned first = 0, last = 0, initial = 0, maximum = 0;
    int used = 0;
    if (std::sscanf(s, "%u-%u %u/%u%n", &first, &last, &initial, &maximum, &used) != 4) {
      ASSERT_EQ(std::sscanf(s, "%u %u/%u%n", &first, &initial, &maximum, &used), 3);
      last = first;
    }
    for (unsigned id = first; id <= last; ++id, ++checked) {
      SCOPED_TRACE("semaphore " + std::to_string(id));
      EXPECT_EQ(p_Rtk_Semaphores[id].v_CurrentValue, static_cast<s16>(initial));
      EXPECT_EQ(p_Rtk_Semaphores[id].v_MaxValue, static_cast<s16>(maximum));
    }
    s += used;
    while (*s == ';' || *s == ' ') ++s;
  }
  EXPECT_EQ(checked, RTK_NB_SEMAPHORES);

  EXPECT_EQ(v_RtkNbTimer, RTK_NB_TIMERS);
  EXPECT_EQ(rtk_test_CheckTimerLists(), "");
  EXPECT_EQ(v_RtkNbEnv, RTK_NB_ENVELOPES);
  u32 free_envelopes = 0;
  for (const t_RtkEnvelop* e = p_Rtk_PtrFirstFreeEnv; e != nullptr; e = e->p_PtrNext) ++free_envelopes;
  EXPECT_EQ(free_envelopes, RTK_NB_ENVELOPES) << "no task waits on a semaphore";
}

TEST_F(KernelConfig, ProcessTableHoldsTheBuiltProcessesInTheirTasks) {
  EXPECT_EQ(Rtk05_14GetNbProcesses(), RTK_NB_PROCESS_ENTRIES);
  EXPECT_EQ(Rtk05_15GetNbProcessesInSys(), RTK_NB_PROCESSES_IN_SYS);
  ASSERT_EQ(Rtk05_16RealProcess(kTraceProcess), 1) << "the trace process is built";
  EXPECT_EQ(s_ProcessImplementationTable[kTraceProcess].v_ProcessNumberInTask, 2);
  for (u32 p = 0; p < RTK_NB_PROCESS_ENTRIES; ++p) {
    SCOPED_TRACE("process " + std::to_string(p));
    if (p >= RTK_NB_PROCESSES_IN_SYS) {
      EXPECT_EQ(Rtk05_16RealProcess(static_cast<t_ProcessName>(p)), 0);
    } else if (Rtk05_16RealProcess(static_cast<t_ProcessName>(p)) != 0) {
      EXPECT_EQ(s_ProcessImplementationTable[p].p_TaskDescriptors->s_TaskMbx_id, kTaskOfProcess[p]);
    }
  }
}

TEST_F(KernelConfig, FirstInstancesExist) {
  // The trace process's initialiser, run by task 17's entry, created its instance 0.
  ASSERT_NE(s_PROCESS_TD_SC.p_InstanceCtxTop, nullptr);
  EXPECT_EQ(s_PROCESS_TD_SC.p_InstanceCtxTop->v_Instance_id, 0);
  EXPECT_EQ(list_length(s_PROCESS_TD_SC.p_InstanceCtxTop), 1u);
  // Of the processes given an instance 0 by the configuration, those that are built have it.
  for (t_ProcessName p : kInitialInstances) {
    if (Rtk05_16RealProcess(p) == 0) continue;
    SCOPED_TRACE("process " + std::to_string(p));
    const t_OperationDescriptor* state = nullptr;
    EXPECT_EQ(Rtk05_13GetCurrentInstanceState(p, 0, &state), RTK_OK);
  }
}

// ---- running code on the core after the boot: from an interrupt -------------------------------------------------
void run_in_interrupt(void (*body)()) {
  static void (*g_body)() = nullptr;
  g_body = body;
  p_Rtk_InterruptHandler_IRQ = [] {
    cpu_set_line(CPU_LINE_IRQ, false);
    g_body();
  };
  cpu_set_line(CPU_LINE_IRQ, true);
}

t_ProcessInstance g_new_instance = 99;

TEST_F(KernelConfig, ALaterInstanceOfAProcessStartedWithInstanceZeroIsOne) {
  run_in_interrupt([] { Rtk05_3CreateProcessInstance(kTraceProcess, &g_new_instance); });
  EXPECT_EQ(machine_run_for(VTIME_NS_PER_MS), MACHINE_STOP_TIME);
  EXPECT_EQ(g_new_instance, 1);
}

// ---- a message to a process that is not built --------------------------------------------------------------
t_ProcessName g_not_built = 0;

TEST_F(KernelConfig, MessageToAProcessNotBuiltIsTheOrdinaryMisuseReport) {
  // The first configured process whose subsystem has no entry in the process table yet.
  while (g_not_built < RTK_NB_PROCESSES_IN_SYS && Rtk05_16RealProcess(g_not_built) != 0) ++g_not_built;
  ASSERT_LT(g_not_built, RTK_NB_PROCESSES_IN_SYS);
  run_in_interrupt([] {
    t_MsgHeader* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
    Rtk05_2SendMsgToProcess(kTraceProcess, g_not_built, 0x0910, m);
  });
  const MachineStop why = machine_run_for(VTIME_NS_PER_MS);
  // The kernel's report (file 5, function 2, error 1, from an interrupt) re-coded by the
  // error handler, which then restarts the phone.
  EXPECT_EQ(why, MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), 0x2202FF01u);
}

}  // namespace
