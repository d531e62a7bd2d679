// Test kit of the power-management chip's handlers (see power_testkit.h).
#include "power_testkit.h"

#include <cstring>
#include <deque>

#include "accessory/hacd.h"
#include "adc/ha2d.h"
#include "board/board.h"
#include "i2c/hi2c.h"
#include "init/din_status.h"
#include "init/msg_history.h"
#include "kernel/rtk_config.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "pmu/heci.h"
#include "rtk_test_access.h"
#include "rtk_testkit.h"
#include "startup_kit.h"

std::vector<PkMessage> g_pk_log;
extern MachineStop g_last_stop;

namespace {

PkOptions g_opts;
u32 g_history_start = 0;
constexpr u32 kTaskStack = 256 * 1024;
constexpr t_OperationType kCallOp = 0xEEE0;

u8* new_stack(u32 size) {
  u8* lo = static_cast<u8*>(arena_alloc(ARENA_HOST, size, 64));
  lo[0] = RTK_STACK_GUARD;
  return lo;
}

void record_report(u8, u32) {}

// ---- interrupt work ------------------------------------------------------------------------------------
std::deque<std::function<void()>> g_irq_work;
void work_isr() {
  while (!g_irq_work.empty()) {
    std::function<void()> fn = std::move(g_irq_work.front());
    g_irq_work.pop_front();
    fn();
  }
}
void raise_work(void*) { sk_RaiseTestSource(); }
void in_irq(std::function<void()> fn) {
  g_irq_work.push_back(std::move(fn));
  vtime_schedule_in(0, raise_work, nullptr, "test-irq");
}

// ---- processes ----------------------------------------------------------------------------------------
t_FsmCtx s_PROCESS_HA2D;
t_FsmCtx s_PROCESS_HACD;
t_FsmCtx s_PROCESS_HI2C;
t_FsmCtx s_PROCESS_HECI;

std::deque<std::function<void()>> g_calls;
bool g_call_done = false;

u32 double_process(t_RtkObject* obj) {
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return 0;
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  if (m->v_OperationType == kCallOp) {
    std::function<void()> fn = std::move(g_calls.front());
    g_calls.pop_front();
    fn();
    g_call_done = true;
    return 0;
  }
  const u8* b = reinterpret_cast<const u8*>(m);
  g_pk_log.push_back(PkMessage{m->s_Transmitter, m->s_Receiver, m->v_OperationType, std::vector<u8>(b, b + m->v_Length)});
  return 0;
}

constexpr t_ProcessName kDoubles[] = {9, 54, 65, 17, 3, 36};
constexpr u8 kNbDoubles = sizeof kDoubles / sizeof kDoubles[0];
t_ProcessDescriptor a_Task15[kNbDoubles];
const t_TaskDescriptor TaskDesc15 = {a_Task15, 15, 15, kNbDoubles};

const t_ProcessDescriptor a_Task4[] = {{{.p_FsmPointer = &s_PROCESS_HA2D}, s_ha2d_Idle, RTK_PROCESS_FSM, HA2D_PROCESS, &s_NAMES_HA2D}};
const t_TaskDescriptor TaskDesc4 = {a_Task4, 4, 4, 1};
const t_ProcessDescriptor a_Task5[] = {
    {{.p_FsmPointer = &s_PROCESS_HACD}, s_hacd_NotInitialised, RTK_PROCESS_FSM, HACD_PROCESS, &s_NAMES_HACD}};
const t_TaskDescriptor TaskDesc5 = {a_Task5, 5, 5, 1};
const t_ProcessDescriptor a_Task20[] = {{{.p_FsmPointer = &s_PROCESS_HI2C}, s_hi2c_Idle, RTK_PROCESS_FSM, HI2C_PROCESS, &s_NAMES_HI2C}};
const t_TaskDescriptor TaskDesc20 = {a_Task20, 20, 20, 1};
const t_ProcessDescriptor a_Task21[] = {{{.p_FsmPointer = &s_PROCESS_HECI}, s_heci_Idle, RTK_PROCESS_FSM, HECI_PROCESS, &s_NAMES_HECI}};
const t_TaskDescriptor TaskDesc21 = {a_Task21, 21, 21, 1};

[[noreturn]] void loop(const t_TaskDescriptor* td) {
  for (;;) Rtk05_1RunProcess(td);
}
void task4() {
  ha2d1_0Init();
  loop(&TaskDesc4);
}
void task5() {
  hacd1_00Init();
  loop(&TaskDesc5);
}
void task20() {
  hi2c0_0InitProcess();
  loop(&TaskDesc20);
}
void task21() {
  t_ProcessInstance i = 0;
  Rtk05_3CreateProcessInstance(HECI_PROCESS, &i);
  loop(&TaskDesc21);
}
void task15() { loop(&TaskDesc15); }

void setup_processes() {
  for (auto& e : s_ProcessImplementationTable) e = t_ProcessTaskSpecification{};
  s_PROCESS_HA2D = t_FsmCtx{};
  s_PROCESS_HACD = t_FsmCtx{};
  s_PROCESS_HI2C = t_FsmCtx{};
  s_PROCESS_HECI = t_FsmCtx{};
  s_ProcessImplementationTable[HA2D_PROCESS] = {&TaskDesc4, 0};
  s_ProcessImplementationTable[HACD_PROCESS] = {&TaskDesc5, 0};
  s_ProcessImplementationTable[HI2C_PROCESS] = {&TaskDesc20, 0};
  s_ProcessImplementationTable[HECI_PROCESS] = {&TaskDesc21, 0};
  for (u8 i = 0; i < kNbDoubles; ++i) {
    a_Task15[i] = t_ProcessDescriptor{{.p_CFunction = double_process}, nullptr, RTK_PROCESS_FUNCTION, kDoubles[i], nullptr};
    s_ProcessImplementationTable[kDoubles[i]] = {&TaskDesc15, i};
  }
}

u8* g_task0_top = nullptr;

void background() {
  v_din_RTKInitComplete = 1;
  mc_rtk_enable_int();
  RtkLeaveRegion();
  for (;;) cpu_idle();
}

void reset_entry() {
  sk_StartUpUnits();
  rtk_test_InitKernel(record_report);
  sk_StartFrames();
  setup_processes();
  struct T {
    u8 number;
    u8 priority;
    void (*entry)();
  };
  const T tasks[] = {{4, 210, task4}, {5, 200, task5}, {20, 228, task20}, {21, 225, task21}, {15, 100, task15}};
  u8* t0 = new_stack(RTK_HOST_MIN_STACK);
  g_task0_top = t0 + RTK_HOST_MIN_STACK;
  const t_rtk_TaskInit task0{nullptr, g_task0_top, {RTK_PROCESS_NONE, RTK_INSTANCE_CONFIGURING}, RTK_HOST_MIN_STACK, 0, 0};
  RtkInitTask(&task0);
  for (const T& t : tasks) {
    u8* lo = new_stack(kTaskStack);
    const t_rtk_TaskInit ti{t.entry, lo + kTaskStack, {RTK_PROCESS_NONE, RTK_INSTANCE_NONE}, kTaskStack, t.number, t.priority};
    RtkInitTask(&ti);
  }
  RtkEnterRegion();
  for (const T& t : tasks) RtkStartTask(t.number);
  v_RtkInitFlag = 0;
  Rtk07_ActivateTask0(g_task0_top, background);
}

}  // namespace

void pk_Boot(const PkOptions& options) {
  g_opts = options;
  g_pk_log.clear();
  g_irq_work.clear();
  g_calls.clear();
  g_last_stop = MACHINE_STOP_TIME;
  board_init();
  arena_clear(ARENA_HOST);
  arena_clear(ARENA_EXT_RAM);
  g_history_start = 0;
  sk_SetTestSourceHandler(work_isr);
  MachineConfig cfg{};
  machine_power_on(&cfg, reset_entry);
  pk_Run(20 * VTIME_NS_PER_MS);
  if (options.init_heci) pk_Call(9, [] { heci0_0InitReq(23, 9); });
  pk_Run(1100 * VTIME_NS_PER_MS);  // past the initial open/close report (109 ticks)
}

MachineStop g_last_stop = MACHINE_STOP_TIME;

MachineStop pk_Run(u64 span_ns) {
  if (g_last_stop != MACHINE_STOP_TIME) return g_last_stop;
  g_last_stop = machine_run_for(span_ns);
  return g_last_stop;
}

bool pk_RunUntil(const std::function<bool()>& cond, u64 max_ns) {
  constexpr u64 kSlice = 5 * VTIME_NS_PER_MS;
  for (u64 t = 0; t < max_ns; t += kSlice) {
    if (cond()) return true;
    if (pk_Run(kSlice) != MACHINE_STOP_TIME) return cond();
  }
  return cond();
}

void pk_Send(t_ProcessIdentity from, t_ProcessIdentity to, t_OperationType op, u32 size, std::function<void(u8*)> fill) {
  in_irq([=] {
    u8* msg = static_cast<u8*>(RtkGetMemory(size));
    std::memset(msg + sizeof(t_MsgHeader), 0, size - sizeof(t_MsgHeader));
    if (fill) fill(msg);
    if (Rtk05_2SendMsgToProcess(from, to, op, msg) != RTK_OK) RtkReleaseMemory(msg);
  });
}

bool pk_Call(t_ProcessName as, std::function<void()> fn, u64 max_ns) {
  g_calls.push_back(std::move(fn));
  g_call_done = false;
  pk_Send(0, as, kCallOp, sizeof(t_MsgHeader));
  return pk_RunUntil([] { return g_call_done; }, max_ns);
}

std::vector<PkMessage> pk_Received(t_ProcessName to, t_OperationType op) {
  std::vector<PkMessage> out;
  for (const PkMessage& m : g_pk_log) {
    if ((m.to & 0xFF) == to && m.op == op) out.push_back(m);
  }
  return out;
}

void pk_ClearLog() { g_pk_log.clear(); }

std::vector<u32> pk_Defenses() {
  std::vector<u32> codes;
  for (u32 i = g_history_start; i != v_dbg_MsgHistoryIdx; i = (i + 1) % DBG_MSG_HISTORY_SIZE) {
    if (v_dbg_MsgHistoryTx[i] == DBG_HISTORY_ERROR) codes.push_back(v_dbg_MsgHistoryTypeLen[i]);
  }
  return codes;
}

u32 pk_DefenseCount(u32 code) {
  u32 n = 0;
  for (u32 c : pk_Defenses()) n += c == code ? 1 : 0;
  return n;
}

void pk_ClearDefenses() { g_history_start = v_dbg_MsgHistoryIdx; }

u32 pk_FatalCode() {
  if (g_last_stop == MACHINE_STOP_HALT) return machine_halt_code();
  if (g_last_stop == MACHINE_STOP_RESTART) return machine_restart_cause();
  return 0;
}
