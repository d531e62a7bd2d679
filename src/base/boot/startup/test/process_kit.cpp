// Test kit of the processes (see process_kit.h).
#include "process_kit.h"

#include <array>
#include <cstring>
#include <deque>
#include <utility>

#include "board/board.h"
#include "init/din_status.h"
#include "init/msg_history.h"
#include "kernel/rtk_config.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "rtk_test_access.h"
#include "rtk_testkit.h"
#include "startup/din_services.h"
#include "startup/startup.h"
#include "startup_kit.h"

std::vector<KitMessage> g_kit_log;
std::vector<KitReport> g_kit_reports;
std::function<void(const t_MsgHeader* m)> g_kit_script;
std::function<void(t_TimerID id)> g_kit_timer_script;

namespace {

constexpr u32 kTaskStack = 256 * 1024;
constexpr t_OperationType kCallOp = 0xEEE0;  // a double runs the next queued call
constexpr size_t kMaxTasks = 12;

KitOptions g_opts;
MachineStop g_last_stop = MACHINE_STOP_TIME;
u32 g_history_start = 0;

// ---- interrupt work, on the start-up's test interrupt source -------------------------------------------
std::deque<std::function<void()>> g_irq_work;

void work_isr() {
  while (!g_irq_work.empty()) {
    std::function<void()> fn = std::move(g_irq_work.front());
    g_irq_work.pop_front();
    fn();
  }
}

void raise_work(void*) { sk_RaiseTestSource(); }

// ---- the doubles -----------------------------------------------------------------------------------------
std::deque<std::function<void()>> g_calls;
bool g_call_done = false;

u32 double_process(t_RtkObject* obj) {
  if (obj->v_TypeOfObj == RTK_OBJ_TIMER && g_kit_timer_script) g_kit_timer_script(obj->u_ReceivedObj.v_TimerID);
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return 0;
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  if (m->v_OperationType == kCallOp && !g_calls.empty()) {
    std::function<void()> fn = std::move(g_calls.front());
    g_calls.pop_front();
    fn();
    g_call_done = true;
    return 0;
  }
  const u8* b = reinterpret_cast<const u8*>(m);
  g_kit_log.push_back(KitMessage{m->s_Transmitter, m->s_Receiver, m->v_OperationType, std::vector<u8>(b, b + m->v_Length)});
  if (g_opts.responder != nullptr) g_opts.responder(m);
  if (g_kit_script) g_kit_script(m);
  return 0;
}

// ---- the tasks -------------------------------------------------------------------------------------------
// Each task's descriptors: the processes under test, then the doubles.
std::array<std::vector<t_ProcessDescriptor>, kMaxTasks> g_descriptors;
std::array<t_TaskDescriptor, kMaxTasks> g_task_descriptors;

template <size_t I>
void task_entry() {
  const KitTask& t = g_opts.tasks[I];
  if (t.init != nullptr) t.init();
  for (;;) Rtk05_1RunProcess(&g_task_descriptors[I]);
}

template <size_t... I>
constexpr std::array<void (*)(), sizeof...(I)> make_entries(std::index_sequence<I...>) {
  return {task_entry<I>...};
}
constexpr auto kEntries = make_entries(std::make_index_sequence<kMaxTasks>{});

// Fills the kernel's process table from the options (before power-on, on the host).
void lay_out_tasks() {
  if (g_opts.tasks.size() > kMaxTasks) machine_fatal("process kit: %zu tasks, at most %zu", g_opts.tasks.size(), kMaxTasks);
  for (size_t i = 0; i < g_opts.tasks.size(); ++i) {
    const KitTask& t = g_opts.tasks[i];
    std::vector<t_ProcessDescriptor>& d = g_descriptors[i];
    d = t.processes;
    for (t_ProcessName name : t.doubles) {
      d.push_back(t_ProcessDescriptor{{.p_CFunction = double_process}, nullptr, RTK_PROCESS_FUNCTION, name, nullptr});
    }
    g_task_descriptors[i] = t_TaskDescriptor{d.data(), t.number, t.number, static_cast<u8>(d.size())};
  }
}

void register_processes() {
  for (auto& e : s_ProcessImplementationTable) e = t_ProcessTaskSpecification{};
  for (size_t i = 0; i < g_opts.tasks.size(); ++i) {
    const std::vector<t_ProcessDescriptor>& d = g_descriptors[i];
    for (size_t k = 0; k < d.size(); ++k) {
      s_ProcessImplementationTable[d[k].v_ProcessName] = {&g_task_descriptors[i], static_cast<u8>(k)};
    }
  }
}

void record_report(u8 fatal, u32 word) { g_kit_reports.push_back(KitReport{fatal, word}); }

void background() {
  v_din_RTKInitComplete = 1;
  mc_rtk_enable_int();
  RtkLeaveRegion();
  if (g_opts.background_pass == nullptr) {
    for (;;) cpu_idle();
  }
  if (g_opts.background_init != nullptr) g_opts.background_init();
  for (;;) {
    din2_29StartWDTimer();
    g_opts.background_pass();
  }
}

u8* new_stack(u32 size) { return RtkNewStack(size); }

void reset_entry() {
  if (g_opts.keep_protected) {
    sk_RestartUnits();
  } else {
    sk_StartUpUnits();
  }
  rtk_test_InitKernel(record_report);
  if (g_opts.frames) sk_StartFrames();
  if (g_opts.before_tasks != nullptr) g_opts.before_tasks();
  register_processes();
  for (size_t i = 0; i < g_opts.initial_instances.size(); ++i) {
    t_ProcessInstance instance = 0;
    Rtk05_3CreateProcessInstance(g_opts.initial_instances[i], &instance);
  }
  u8* t0 = new_stack(kTaskStack);
  const t_rtk_TaskInit task0{nullptr, t0 + kTaskStack, {RTK_PROCESS_NONE, RTK_INSTANCE_CONFIGURING}, kTaskStack, 0, 0};
  RtkInitTask(&task0);
  // Indexes, not iterators: the reset context never returns, so it owns no heap memory.
  for (size_t i = 0; i < g_opts.tasks.size(); ++i) {
    const KitTask& t = g_opts.tasks[i];
    u8* lo = new_stack(kTaskStack);
    const t_rtk_TaskInit ti{kEntries[i], lo + kTaskStack, {RTK_PROCESS_NONE, RTK_INSTANCE_NONE}, kTaskStack, t.number,
                            t.priority};
    RtkInitTask(&ti);
  }
  RtkEnterRegion();
  for (size_t i = 0; i < g_opts.tasks.size(); ++i) RtkStartTask(g_opts.tasks[i].number);
  v_RtkInitFlag = 0;
  Rtk07_ActivateTask0(t0 + kTaskStack, background);
}

}  // namespace

void kit_Boot(const KitOptions& options) {
  g_opts = options;
  g_kit_log.clear();
  g_kit_reports.clear();
  g_kit_script = nullptr;
  g_kit_timer_script = nullptr;
  g_irq_work.clear();
  g_calls.clear();
  g_last_stop = MACHINE_STOP_TIME;
  lay_out_tasks();
  board_init();
  if (options.before_power_on != nullptr) options.before_power_on();
  std::vector<u8> kept;
  if (options.keep_protected) {
    const u8* area = static_cast<const u8*>(bus_ptr(DIN_PROTECTED_ADDR));
    kept.assign(area, area + DIN_PROTECTED_SIZE);
  }
  arena_clear(ARENA_HOST);
  arena_clear(ARENA_EXT_RAM);
  if (options.keep_protected) std::memcpy(bus_ptr(DIN_PROTECTED_ADDR), kept.data(), kept.size());
  g_history_start = 0;  // the start-up's region initialiser empties the history
  sk_SetTestSourceHandler(work_isr);
  MachineConfig cfg{};
  cfg.realtime = options.realtime;
  machine_power_on(&cfg, reset_entry);
}

MachineStop kit_Run(u64 span_ns) {
  if (g_last_stop != MACHINE_STOP_TIME) return g_last_stop;
  g_last_stop = machine_run_for(span_ns);
  return g_last_stop;
}

bool kit_RunUntil(const std::function<bool()>& cond, u64 max_ns, u64 slice_ns) {
  for (u64 t = 0; t < max_ns; t += slice_ns) {
    if (cond()) return true;
    if (kit_Run(slice_ns) != MACHINE_STOP_TIME) return cond();
  }
  return cond();
}

MachineStop kit_LastStop() { return g_last_stop; }

u32 kit_FatalCode() {
  if (g_last_stop == MACHINE_STOP_HALT) return machine_halt_code();
  if (g_last_stop == MACHINE_STOP_RESTART) return machine_restart_cause();
  return 0;
}

void kit_InIrq(std::function<void()> fn) {
  g_irq_work.push_back(std::move(fn));
  vtime_schedule_in(0, raise_work, nullptr, "test-irq");
}

void kit_Post(t_ProcessIdentity from, t_ProcessIdentity to, t_OperationType op, u32 size,
              std::function<void(u8* msg)> fill) {
  u8* msg = static_cast<u8*>(RtkGetMemory(size));
  std::memset(msg + sizeof(t_MsgHeader), 0, size - sizeof(t_MsgHeader));
  if (fill) fill(msg);
  if (Rtk05_2SendMsgToProcess(from, to, op, msg) != RTK_OK) RtkReleaseMemory(msg);
}

void kit_Send(t_ProcessIdentity from, t_ProcessIdentity to, t_OperationType op, u32 size,
              std::function<void(u8* msg)> fill) {
  kit_InIrq([=] { kit_Post(from, to, op, size, fill); });
}

bool kit_Call(t_ProcessName as, std::function<void()> fn, u64 max_ns) {
  g_calls.push_back(std::move(fn));
  g_call_done = false;
  kit_Send(0, as, kCallOp, sizeof(t_MsgHeader));
  return kit_RunUntil([] { return g_call_done; }, max_ns);
}

std::vector<KitMessage> kit_Received(t_ProcessName to, t_OperationType op) {
  std::vector<KitMessage> out;
  for (const KitMessage& m : g_kit_log) {
    if ((m.to & 0xFF) == to && m.op == op) out.push_back(m);
  }
  return out;
}

u32 kit_Count(t_ProcessName to, t_OperationType op) { return static_cast<u32>(kit_Received(to, op).size()); }

void kit_ClearLog() { g_kit_log.clear(); }

std::vector<u32> kit_Defenses() { return sk_ErrorReports(g_history_start); }

bool kit_Reported(u32 code) { return kit_DefenseCount(code) != 0; }

u32 kit_DefenseCount(u32 code) {
  u32 n = 0;
  for (u32 c : kit_Defenses()) n += c == code ? 1 : 0;
  return n;
}

void kit_ClearDefenses() { g_history_start = v_dbg_MsgHistoryIdx; }
