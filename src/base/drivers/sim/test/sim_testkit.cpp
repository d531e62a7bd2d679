// Test kit of the SIM card path (see sim_testkit.h).
#include "sim_testkit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>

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
#include "sim/sap.h"
#include "sim/smcp.h"
#include "sim/smm.h"
#include "simcard/sim_card.h"
#include "startup_kit.h"
#include "supervisor/upv.h"

std::vector<StMessage> g_st_log;
std::function<void(const t_MsgHeader* m)> g_st_script;

namespace {

StOptions g_opts;
u32 g_history_start = 0;
MachineStop g_last_stop = MACHINE_STOP_TIME;
constexpr u32 kTaskStack = 256 * 1024;

u8* new_stack(u32 size) {
  u8* lo = static_cast<u8*>(arena_alloc(ARENA_HOST, size, 64));
  lo[0] = RTK_STACK_GUARD;
  return lo;
}

void record_report(u8, u32) {}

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

t_FsmCtx s_PROCESS_HA2D, s_PROCESS_HI2C, s_PROCESS_HECI, s_PROCESS_SMCPROC, s_PROCESS_SAP, s_PROCESS_SMM;

u32 double_process(t_RtkObject* obj) {
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return 0;
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  const u8* b = reinterpret_cast<const u8*>(m);
  g_st_log.push_back(StMessage{m->s_Transmitter, m->s_Receiver, m->v_OperationType, std::vector<u8>(b, b + m->v_Length)});
  if (g_st_script) g_st_script(m);
  return 0;
}

constexpr t_ProcessName kDoubles[] = {9, ST_ACC, ST_STK, ST_PMG, 54, 49, ST_CLIENT, SAP_PROCESS};
constexpr u8 kNbDoubles = sizeof kDoubles / sizeof kDoubles[0];
t_ProcessDescriptor a_Task15[kNbDoubles];
const t_TaskDescriptor TaskDesc15 = {a_Task15, 15, 15, kNbDoubles};

const t_ProcessDescriptor a_Task4[] = {{{.p_FsmPointer = &s_PROCESS_HA2D}, s_ha2d_Idle, RTK_PROCESS_FSM, HA2D_PROCESS, &s_NAMES_HA2D}};
const t_TaskDescriptor TaskDesc4 = {a_Task4, 4, 4, 1};
const t_ProcessDescriptor a_Task20[] = {{{.p_FsmPointer = &s_PROCESS_HI2C}, s_hi2c_Idle, RTK_PROCESS_FSM, HI2C_PROCESS, &s_NAMES_HI2C}};
const t_TaskDescriptor TaskDesc20 = {a_Task20, 20, 20, 1};
const t_ProcessDescriptor a_Task21[] = {{{.p_FsmPointer = &s_PROCESS_HECI}, s_heci_Idle, RTK_PROCESS_FSM, HECI_PROCESS, &s_NAMES_HECI}};
const t_TaskDescriptor TaskDesc21 = {a_Task21, 21, 21, 1};
// Task 8 as in the image: SMCPROC first (its user events), SAP in its place.
t_ProcessDescriptor a_Task8[2];
const t_TaskDescriptor TaskDesc8 = {a_Task8, 8, 8, 2};
const t_ProcessDescriptor a_Task14[] = {{{.p_FsmPointer = &s_PROCESS_SMM}, ar_smm_Init, RTK_PROCESS_FSM, SMM_PROCESS, &s_NAMES_SMM}};
const t_TaskDescriptor TaskDesc14 = {a_Task14, 14, 14, 1};

[[noreturn]] void loop(const t_TaskDescriptor* td) {
  for (;;) Rtk05_1RunProcess(td);
}
void task4() {
  ha2d1_0Init();
  loop(&TaskDesc4);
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
void task8() {
  smcp0_00Init();
  if (!g_opts.sap_double) sap0_0Initialisation();
  loop(&TaskDesc8);
}
void task14() {
  smm1_0InitProcess();
  loop(&TaskDesc14);
}
void task15() { loop(&TaskDesc15); }

void setup_processes() {
  for (auto& e : s_ProcessImplementationTable) e = t_ProcessTaskSpecification{};
  s_PROCESS_HA2D = s_PROCESS_HI2C = s_PROCESS_HECI = s_PROCESS_SMCPROC = s_PROCESS_SAP = s_PROCESS_SMM = t_FsmCtx{};
  s_ProcessImplementationTable[HA2D_PROCESS] = {&TaskDesc4, 0};
  s_ProcessImplementationTable[HI2C_PROCESS] = {&TaskDesc20, 0};
  s_ProcessImplementationTable[HECI_PROCESS] = {&TaskDesc21, 0};
  s_ProcessImplementationTable[SMM_PROCESS] = {&TaskDesc14, 0};
  a_Task8[0] = t_ProcessDescriptor{{.p_FsmPointer = &s_PROCESS_SMCPROC}, s_smcp_Off, RTK_PROCESS_FSM, SMCP_PROCESS, &s_NAMES_SMCPROC};
  a_Task8[1] = t_ProcessDescriptor{{.p_FsmPointer = &s_PROCESS_SAP}, s_sap_CardOff, RTK_PROCESS_FSM, SAP_PROCESS, &s_NAMES_SAP};
  s_ProcessImplementationTable[SMCP_PROCESS] = {&TaskDesc8, 0};
  const u8 doubles = g_opts.sap_double ? kNbDoubles : kNbDoubles - 1;
  if (!g_opts.sap_double) s_ProcessImplementationTable[SAP_PROCESS] = {&TaskDesc8, 1};
  for (u8 i = 0; i < doubles; ++i) {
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
  upv_InitData();
  setup_processes();
  struct T {
    u8 number;
    u8 priority;
    void (*entry)();
  };
  const T tasks[] = {{4, 210, task4}, {20, 228, task20}, {21, 225, task21}, {8, 170, task8}, {14, 121, task14},
                     {15, 100, task15}};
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

void post(t_ProcessIdentity from, t_ProcessIdentity to, t_OperationType op, u32 size, const std::function<void(u8*)>& fill) {
  u8* msg = static_cast<u8*>(RtkGetMemory(size));
  std::memset(msg + sizeof(t_MsgHeader), 0, size - sizeof(t_MsgHeader));
  if (fill) fill(msg);
  if (Rtk05_2SendMsgToProcess(from, to, op, msg) != RTK_OK) RtkReleaseMemory(msg);
}

}  // namespace

namespace {
}  // namespace

static void print_trace(const char* source, const char* text) {
  std::fprintf(stderr, "%12.6f %s: %s\n", static_cast<double>(vtime_now_ns()) / 1e9, source, text);
}

void st_Boot(const StOptions& options) {
  g_opts = options;
  // SIM_KIT_TRACE=1 in the environment shows every trace line of the run (debugging).
  if (std::getenv("SIM_KIT_TRACE") != nullptr) machine_set_trace_sink(print_trace);
  g_st_log.clear();
  g_st_script = nullptr;
  g_irq_work.clear();
  g_last_stop = MACHINE_STOP_TIME;
  board_init();
  sim_card_reset_knobs();
  std::string error;
  if (!sim_card_load_text(options.card.empty() ? sim_card_default_contents() : options.card, &error)) {
    machine_fatal("sim kit: card contents: %s", error.c_str());
  }
  sim_card_insert();
  sim_card_clear_apdus();
  arena_clear(ARENA_HOST);
  arena_clear(ARENA_EXT_RAM);
  g_history_start = 0;
  sk_SetTestSourceHandler(work_isr);
  MachineConfig cfg{};
  machine_power_on(&cfg, reset_entry);
  st_Run(20 * VTIME_NS_PER_MS);
  // HECI's initialisation, as ENV runs it.
  bool done = false;
  st_Send(9, 9, 0xEEE0, sizeof(t_MsgHeader));
  g_st_script = [&done](const t_MsgHeader* m) {
    if (m->v_OperationType == 0xEEE0) {
      heci0_0InitReq(23, 9);
      done = true;
    }
  };
  st_RunUntil([&] { return done; });
  g_st_script = nullptr;
  st_Run(1100 * VTIME_NS_PER_MS);
  g_st_log.clear();
  if (!options.sap_double && options.start_sap) {
    st_Send(9, SAP_PROCESS, MOBI_SAP_INIT_IND, sizeof(t_MsgHeader));
    st_RunUntil([] { return st_Count(ST_ACC, MOBI_SAP_SIM_CARD_IN_IND) + st_Count(ST_ACC, MOBI_SAP_SIM_CARD_OUT_IND) != 0; });
    st_Run(100 * VTIME_NS_PER_MS);
  }
}

MachineStop st_Run(u64 span_ns) {
  if (g_last_stop != MACHINE_STOP_TIME) return g_last_stop;
  g_last_stop = machine_run_for(span_ns);
  return g_last_stop;
}

bool st_RunUntil(const std::function<bool()>& cond, u64 max_ns) {
  constexpr u64 kSlice = 5 * VTIME_NS_PER_MS;
  for (u64 t = 0; t < max_ns; t += kSlice) {
    if (cond()) return true;
    if (st_Run(kSlice) != MACHINE_STOP_TIME) return cond();
  }
  return cond();
}

void st_Send(t_ProcessIdentity from, t_ProcessIdentity to, t_OperationType op, u32 size, std::function<void(u8*)> fill) {
  in_irq([=] { post(from, to, op, size, fill); });
}

void st_Post(t_ProcessIdentity from, t_ProcessIdentity to, t_OperationType op, u32 size, std::function<void(u8*)> fill) {
  post(from, to, op, size, fill);
}

StMessage st_Request(t_OperationType op, u32 size, std::function<void(u8*)> fill, u64 max_ns) {
  return st_RequestTo(SAP_PROCESS, op, op, size, std::move(fill), max_ns);
}

StMessage st_RequestTo(t_ProcessName to, t_OperationType req, t_OperationType op, u32 size,
                       std::function<void(u8*)> fill, u64 max_ns) {
  const size_t from = g_st_log.size();
  st_Send(ST_CLIENT, to, req, size, std::move(fill));
  StMessage found{0, 0, 0, {}};
  st_RunUntil(
      [&] {
        for (size_t i = from; i < g_st_log.size(); ++i) {
          const StMessage& m = g_st_log[i];
          if ((m.to & 0xFF) == ST_CLIENT && (m.op == op + 1 || m.op == op + 2)) {
            found = m;
            return true;
          }
        }
        return false;
      },
      max_ns);
  return found;
}

std::vector<StMessage> st_Received(t_ProcessName to, t_OperationType op) {
  std::vector<StMessage> out;
  for (const StMessage& m : g_st_log) {
    if ((m.to & 0xFF) == to && m.op == op) out.push_back(m);
  }
  return out;
}

u32 st_Count(t_ProcessName to, t_OperationType op) { return static_cast<u32>(st_Received(to, op).size()); }
void st_ClearLog() { g_st_log.clear(); }

std::vector<u32> st_Defenses() {
  std::vector<u32> codes;
  for (u32 i = g_history_start; i != v_dbg_MsgHistoryIdx; i = (i + 1) % DBG_MSG_HISTORY_SIZE) {
    if (v_dbg_MsgHistoryTx[i] == DBG_HISTORY_ERROR) codes.push_back(v_dbg_MsgHistoryTypeLen[i]);
  }
  return codes;
}

MachineStop st_LastStop() { return g_last_stop; }
u32 st_StopCode() {
  if (g_last_stop == MACHINE_STOP_HALT) return machine_halt_code();
  if (g_last_stop == MACHINE_STOP_RESTART) return machine_restart_cause();
  return 0;
}

std::string st_Card(const std::string& changes) {
  auto words = [](const std::string& line) {
    std::istringstream in(line);
    std::string a, b;
    in >> a >> b;
    return std::make_pair(a, b);
  };
  std::vector<std::string> lines;
  std::istringstream base(sim_card_default_contents());
  for (std::string l; std::getline(base, l);) lines.push_back(l);
  std::istringstream in(changes);
  for (std::string c; std::getline(in, c);) {
    if (c.empty()) continue;
    const auto [statement, path] = words(c);
    const bool single = statement == "ki" || statement == "atr" || statement == "characteristics" ||
                        statement == "chv1" || statement == "chv2";
    bool replaced = false;
    if (single || statement == "ef" || statement == "df") {
      for (std::string& l : lines) {
        const auto [ls, lp] = words(l);
        if (ls == statement && (single || lp == path)) {
          l = c;
          replaced = true;
        }
      }
      if (statement == "ef" && replaced) {  // the file's old contents go with it
        std::vector<std::string> kept;
        for (const std::string& l : lines) {
          const auto [ls, lp] = words(l);
          if (!((ls == "data" || ls == "record") && lp == path)) kept.push_back(l);
        }
        lines = kept;
      }
    }
    if (statement == "data") {  // a file's whole contents: its old data lines go
      std::vector<std::string> kept;
      for (const std::string& l : lines) {
        const auto [ls, lp] = words(l);
        if (ls == "data" && lp == path) {
          if (!replaced) kept.push_back(c);
          replaced = true;
        } else {
          kept.push_back(l);
        }
      }
      lines = kept;
    }
    if (!replaced) lines.push_back(c);
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}
