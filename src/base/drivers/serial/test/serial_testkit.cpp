// Test kit of the serial-line tests (see serial_testkit.h).
#include "board/board.h"
#include "serial_testkit.h"

#include "startup_kit.h"

#include "rtk_testkit.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "chip/chip.h"
#include "chip/intc.h"
#include "chip/dma.h"
#include "drivers/cgu.h"
#include "drivers/dmau.h"
#include "drivers/intc.h"
#include "drivers/kid.h"
#include "drivers/uart.h"
#include "init/din_status.h"
#include "init/msg_history.h"
#include "kernel/rtk_config.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "rtk_test_access.h"
#include "serial/dsl.h"
#include "serial/mis.h"
#include "serial/sl3.h"
#include "trace/trace.h"
#include "trace/trace_process.h"

std::vector<StkMessage> g_stk_log;
std::vector<StkReport> g_stk_reports;
std::function<void(const t_MsgHeader* m)> g_stk_script;
std::function<void(t_TimerID id)> g_stk_timer_script;

namespace {

StkOptions g_opts;
u32 g_history_start = 0;
std::vector<u8> g_host_rx[2];

constexpr u32 kTaskStack = 256 * 1024;

u8* new_stack(u32 size) {
  u8* lo = static_cast<u8*>(arena_alloc(ARENA_HOST, size, 64));
  lo[0] = RTK_STACK_GUARD;
  return lo;
}

void record_report(u8 fatal, u32 word) { g_stk_reports.push_back(StkReport{fatal, word}); }

// ---- interrupt work, on the start-up's test interrupt source ----------------------------------------------------
std::deque<std::function<void()>> g_irq_work;

void work_isr() {
  while (!g_irq_work.empty()) {
    std::function<void()> fn = std::move(g_irq_work.front());
    g_irq_work.pop_front();
    fn();
  }
}

void raise_work(void*) { sk_RaiseTestSource(); }

// ---- processes ----------------------------------------------------------------------------------------------
t_FsmCtx s_PROCESS_MIS;
t_FsmCtx s_PROCESS_DSL;
t_FsmCtx s_PROCESS_SL3;
t_FsmCtx s_PROCESS_TD_SC;

StkMessage copy_message(const t_MsgHeader* m) {
  const u8* b = reinterpret_cast<const u8*>(m);
  return StkMessage{m->s_Transmitter, m->s_Receiver, m->v_OperationType, std::vector<u8>(b, b + m->v_Length)};
}

// The Bluetooth driver double confirms initialisations and deinitialisations at once.
void bt_driver(const t_MsgHeader* m) {
  t_OperationType answer = 0;
  if (m->v_OperationType == MIS_DRV_INIT_REQ) answer = MIS_DRV_INIT_CNF;
  if (m->v_OperationType == MIS_DRV_DEINIT_REQ) answer = MIS_DRV_DEINIT_CNF;
  if (answer == 0) return;
  auto* cnf = static_cast<t_mis_DrvInitCnf*>(RtkGetMemory(sizeof(t_mis_DrvInitCnf)));
  cnf->v_Medium = reinterpret_cast<const t_mis_DrvInitReq*>(m)->v_Medium;
  Rtk05_2SendMsgToProcess(MIS_BT_PROCESS, MIS_PROCESS, answer, cnf);
}

u32 double_process(t_RtkObject* obj) {
  if (obj->v_TypeOfObj == RTK_OBJ_TIMER && g_stk_timer_script) g_stk_timer_script(obj->u_ReceivedObj.v_TimerID);
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return 0;
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  g_stk_log.push_back(copy_message(m));
  if ((m->s_Receiver & 0xFF) == MIS_BT_PROCESS) bt_driver(m);
  if (g_stk_script) g_stk_script(m);
  return 0;
}

u32 plain_71(t_RtkObject*) { return 1; }

constexpr t_ProcessName kDoubles[] = {MIS_ENV_PROCESS, MIS_OBEX_PROCESS, MIS_DSM_PROCESS, MIS_MMI_PROCESS,
                                      MIS_ATP_PROCESS, MIS_TAT_PROCESS,  MIS_BT_PROCESS,  MIS_TRACE_PROCESS};
constexpr u8 kNbDoubles = sizeof kDoubles / sizeof kDoubles[0];

t_ProcessDescriptor a_Task15[kNbDoubles];
const t_TaskDescriptor TaskDesc15 = {a_Task15, 15, 15, kNbDoubles};

const t_ProcessDescriptor a_Task8[] = {{{.p_FsmPointer = &s_PROCESS_MIS}, s_mis_Init, RTK_PROCESS_FSM, MIS_PROCESS, nullptr}};
const t_TaskDescriptor TaskDesc8 = {a_Task8, 8, 8, 1};
const t_ProcessDescriptor a_Task28[] = {
    {{.p_FsmPointer = &s_PROCESS_DSL}, s_dsl_Idle, RTK_PROCESS_FSM, MIS_DSL_PROCESS, nullptr},
    {{.p_FsmPointer = &s_PROCESS_SL3}, s_sl3_IDLE, RTK_PROCESS_FSM, MIS_SL3_PROCESS, nullptr},
};
const t_TaskDescriptor TaskDesc28 = {a_Task28, 28, 28, 2};
const t_ProcessDescriptor a_Task17[] = {
    {{.p_FsmPointer = &s_PROCESS_TD_SC}, s_tra_INIT, RTK_PROCESS_FSM, TRA_PROCESS, nullptr},
    {{.p_CFunction = plain_71}, nullptr, RTK_PROCESS_FUNCTION, TRA_RECORD_RECEIVER, nullptr},
};
const t_TaskDescriptor TaskDesc17 = {a_Task17, 17, 17, 2};

[[noreturn]] void loop(const t_TaskDescriptor* td) {
  for (;;) Rtk05_1RunProcess(td);
}
void task8() {
  mis6_0MisModuleInit();
  loop(&TaskDesc8);
}
void task28() {
  dsl1_0Init();
  sl300_00InitSl3Process();
  loop(&TaskDesc28);
}
void task15() { loop(&TaskDesc15); }
void task17() {
  tra12_1TraceInstanceInit();
  loop(&TaskDesc17);
}

void setup_processes() {
  for (auto& e : s_ProcessImplementationTable) e = t_ProcessTaskSpecification{};
  s_PROCESS_MIS = t_FsmCtx{};
  s_PROCESS_DSL = t_FsmCtx{};
  s_PROCESS_SL3 = t_FsmCtx{};
  s_PROCESS_TD_SC = t_FsmCtx{};
  s_ProcessImplementationTable[MIS_PROCESS] = {&TaskDesc8, 0};
  s_ProcessImplementationTable[MIS_DSL_PROCESS] = {&TaskDesc28, 0};
  s_ProcessImplementationTable[MIS_SL3_PROCESS] = {&TaskDesc28, 1};
  for (u8 i = 0; i < kNbDoubles; ++i) {
    a_Task15[i] = t_ProcessDescriptor{{.p_CFunction = double_process}, nullptr, RTK_PROCESS_FUNCTION, kDoubles[i], nullptr};
    s_ProcessImplementationTable[kDoubles[i]] = {&TaskDesc15, i};
  }
  if (g_opts.real_trace) {
    s_ProcessImplementationTable[TRA_PROCESS] = {&TaskDesc17, 0};
    s_ProcessImplementationTable[TRA_RECORD_RECEIVER] = {&TaskDesc17, 1};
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
  // The image's start-up before the kernel, as a cold start runs it: every library's data,
  // the chip's units, the interrupt table and its dispatcher.
  sk_StartUpUnits();
  // The handset's pools and counts, as the kernel's own test kit lays them out.
  rtk_test_InitKernel(record_report);
  // The frame interrupt as ENV starts it; the start-up records the handshake would have left.
  sk_StartFrames();
  v_din_tatUart = g_opts.tat_uart;
  v_din_InitStatusUSB = g_opts.init_status_usb;
  v_din_TraceOnUart0 = g_opts.trace_on_uart0;
  v_din_Uart0_speed = UART_SPEED_115200;
  v_din_Uart1_speed = UART_SPEED_115200;
  setup_processes();
  // (A plain array: the reset context never returns, so nothing here may own heap memory.)
  struct T {
    u8 number;
    u8 priority;
    void (*entry)();
  };
  const T all[] = {{8, 170, task8}, {28, 175, task28}, {15, 100, task15}, {17, 80, task17}};
  const u32 count = g_opts.real_trace ? 4 : 3;
  const T* tasks_begin = all;
  const T* tasks_end = all + count;
  struct Range {
    const T* b;
    const T* e;
    const T* begin() const { return b; }
    const T* end() const { return e; }
  } tasks{tasks_begin, tasks_end};
  u8* t0 = new_stack(RTK_HOST_MIN_STACK);
  g_task0_top = t0 + RTK_HOST_MIN_STACK;
  const t_rtk_TaskInit task0{nullptr, g_task0_top, {RTK_PROCESS_NONE, RTK_INSTANCE_CONFIGURING}, RTK_HOST_MIN_STACK,
                             0, 0};
  RtkInitTask(&task0);
  for (const T& t : tasks) {
    u8* lo = new_stack(kTaskStack);
    const t_rtk_TaskInit ti{t.entry, lo + kTaskStack, {RTK_PROCESS_NONE, RTK_INSTANCE_NONE}, kTaskStack, t.number,
                            t.priority};
    RtkInitTask(&ti);
  }
  RtkEnterRegion();
  for (const T& t : tasks) RtkStartTask(t.number);
  v_RtkInitFlag = 0;
  Rtk07_ActivateTask0(g_task0_top, background);
}

void collect_host_bytes() {
  for (u32 u = 0; u < 2; ++u) {
    u8 buf[4096];
    for (u32 n = uart_backend_receive(uart_model(u), buf, sizeof buf); n != 0;
         n = uart_backend_receive(uart_model(u), buf, sizeof buf)) {
      g_host_rx[u].insert(g_host_rx[u].end(), buf, buf + n);
    }
  }
}

}  // namespace

// ---- host side --------------------------------------------------------------------------------------------------
void stk_Boot(const StkOptions& options) {
  g_opts = options;
  g_stk_log.clear();
  g_stk_reports.clear();
  g_stk_script = nullptr;
  g_stk_timer_script = nullptr;
  g_irq_work.clear();
  g_host_rx[0].clear();
  g_host_rx[1].clear();
  board_init();
  if (options.attach_pipes) {
    for (u32 u = 0; u < 2; ++u) uart_backend_attach_pipe(uart_model(u));
    uart_backend_set_remote_lines(uart_model(0), UART_LINE_RTS);  // no PC holds DTR up on UART 0 yet
  }
  arena_clear(ARENA_HOST);
  arena_clear(ARENA_EXT_RAM);
  g_history_start = 0;  // the start-up's region initialiser empties the history
  sk_SetTestSourceHandler(work_isr);
  MachineConfig cfg{options.realtime};
  machine_power_on(&cfg, reset_entry);
  stk_Run(VTIME_NS_PER_MS);
  if (options.init_mis) {
    const u8 type = options.init_object_type;
    stk_Send(MIS_ENV_PROCESS, MIS_PROCESS, MIS_INIT_REQ, sizeof(t_mis_InitReq),
             [type](u8* msg) { reinterpret_cast<t_mis_InitReq*>(msg)->v_ObjectType = type; });
    stk_RunUntil([] { return stk_Count(MIS_ENV_PROCESS, MIS_INIT_CNF) != 0; });
    stk_Run(20 * VTIME_NS_PER_MS);
  }
}

MachineStop stk_Run(u64 span_ns) {
  const MachineStop s = machine_run_for(span_ns);
  collect_host_bytes();
  return s;
}

bool stk_RunUntil(const std::function<bool()>& cond, u64 max_ns, u64 slice_ns) {
  for (u64 t = 0; t < max_ns; t += slice_ns) {
    if (cond()) return true;
    stk_Run(slice_ns);
  }
  return cond();
}

void stk_InIrq(std::function<void()> fn) {
  g_irq_work.push_back(std::move(fn));
  vtime_schedule_in(0, raise_work, nullptr, "test-irq");
}

void stk_Post(t_ProcessIdentity from, t_ProcessIdentity to, t_OperationType op, u32 size,
              std::function<void(u8* msg)> fill) {
  u8* msg = static_cast<u8*>(RtkGetMemory(size));
  std::memset(msg + sizeof(t_MsgHeader), 0, size - sizeof(t_MsgHeader));
  if (fill) fill(msg);
  if (Rtk05_2SendMsgToProcess(from, to, op, msg) != RTK_OK) RtkReleaseMemory(msg);
}

void stk_Send(t_ProcessIdentity from, t_ProcessIdentity to, t_OperationType op, u32 size,
              std::function<void(u8* msg)> fill) {
  stk_InIrq([=] { stk_Post(from, to, op, size, fill); });
}

void stk_PostData(t_ProcessName from, u8 port, const std::string& data, u8 control) {
  stk_Post(from, MIS_PROCESS, MIS_DATA_REQ, MIS_DATA_OFFSET + static_cast<u32>(data.size()), [=](u8* msg) {
    auto* req = reinterpret_cast<t_mis_DataReq*>(msg);
    req->v_ManTransactionId = port;
    req->v_ControlByte = control;
    req->v_Length = static_cast<u16>(data.size());
    std::memcpy(msg + MIS_DATA_OFFSET, data.data(), data.size());
  });
}

void stk_SendData(t_ProcessName from, u8 port, const std::string& data, u8 control) {
  stk_InIrq([=] { stk_PostData(from, port, data, control); });
}

std::vector<StkMessage> stk_Received(t_ProcessName to, t_OperationType op) {
  std::vector<StkMessage> out;
  for (const StkMessage& m : g_stk_log) {
    if ((m.to & 0xFF) == to && m.op == op) out.push_back(m);
  }
  return out;
}

u32 stk_Count(t_ProcessName to, t_OperationType op) { return static_cast<u32>(stk_Received(to, op).size()); }

void stk_ClearLog() { g_stk_log.clear(); }

std::vector<u32> stk_Defenses() {
  std::vector<u32> codes;
  for (u32 i = g_history_start; i != v_dbg_MsgHistoryIdx; i = (i + 1) % DBG_MSG_HISTORY_SIZE) {
    if (v_dbg_MsgHistoryTx[i] == DBG_HISTORY_ERROR) codes.push_back(v_dbg_MsgHistoryTypeLen[i]);
  }
  return codes;
}

bool stk_Reported(u32 code) {
  for (u32 c : stk_Defenses()) {
    if (c == code) return true;
  }
  return false;
}

std::string stk_DataOf(const StkMessage& m) {
  if (m.bytes.size() < MIS_DATA_OFFSET) return "";
  const u16 length = static_cast<u16>(m.bytes[10] | (m.bytes[11] << 8));
  const size_t end = std::min<size_t>(m.bytes.size(), MIS_DATA_OFFSET + length);
  return std::string(m.bytes.begin() + MIS_DATA_OFFSET, m.bytes.begin() + end);
}

void stk_HostSend(u32 uart, const std::vector<u8>& bytes) {
  uart_backend_send(uart_model(uart), bytes.data(), static_cast<u32>(bytes.size()));
}

void stk_HostSend(u32 uart, const std::string& text) {
  stk_HostSend(uart, std::vector<u8>(text.begin(), text.end()));
}

std::vector<u8> stk_HostReceived(u32 uart) {
  collect_host_bytes();
  return g_host_rx[uart];
}

void stk_ClearHostReceived(u32 uart) {
  collect_host_bytes();
  g_host_rx[uart].clear();
}

void stk_ScriptAtServer() {
  g_stk_script = [](const t_MsgHeader* m) {
    if ((m->s_Receiver & 0xFF) != MIS_ATP_PROCESS) return;
    const u8 port = reinterpret_cast<const u8*>(m)[8];
    if (m->v_OperationType == MIS_CONNECT_IND) {
      stk_Post(MIS_ATP_PROCESS, MIS_PROCESS, MIS_CONNECT_RSP, sizeof(t_mis_ConnectRsp),
               [port](u8* msg) { msg[8] = port; });
    } else if (m->v_OperationType == MIS_CONNECT_CNF) {
      stk_Post(MIS_ATP_PROCESS, MIS_PROCESS, MIS_STATUS_REQ, sizeof(t_mis_StatusReq), [port](u8* msg) {
        auto* req = reinterpret_cast<t_mis_StatusReq*>(msg);
        req->v_ManTransactionId = port;
        req->v_Value = MIS_STATUS_HANDOVER;
        req->v_Process = MIS_ATP_PROCESS;
      });
    }
  };
}

void stk_SetRemoteDtr(u32 uart, bool on) {
  const u32 lines = uart_backend_remote_lines(uart_model(uart));
  uart_backend_set_remote_lines(uart_model(uart), on ? (lines | UART_LINE_DTR) : (lines & ~UART_LINE_DTR));
}

std::vector<u8> stk_Frame(u8 type, const std::vector<u8>& payload) {
  const u16 length = static_cast<u16>(payload.size());
  std::vector<u8> f(SL3_FRAME_OVERHEAD + length);
  f[0] = SL3_START_BYTE;
  f[1] = type;
  f[2] = static_cast<u8>(length);
  f[3] = static_cast<u8>(length >> 8);
  std::copy(payload.begin(), payload.end(), f.begin() + 4);
  u8 sum = 0;
  for (size_t i = 1; i < 4u + length; ++i) sum = static_cast<u8>(sum + f[i]);
  f[4 + length] = static_cast<u8>(-sum);
  return f;
}

std::vector<StkFrame> stk_Frames(const std::vector<u8>& bytes, u32* stray) {
  std::vector<StkFrame> frames;
  u32 skipped = 0;
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != SL3_START_BYTE || i + 4 > bytes.size()) {
      ++skipped;
      ++i;
      continue;
    }
    const u32 l = bytes[i + 2] | (bytes[i + 3] << 8);
    if (i + 5 + l > bytes.size()) {
      skipped += static_cast<u32>(bytes.size() - i);
      break;
    }
    u8 sum = 0;
    for (size_t k = i + 1; k < i + 5 + l; ++k) sum = static_cast<u8>(sum + bytes[k]);
    frames.push_back(StkFrame{bytes[i + 1], std::vector<u8>(bytes.begin() + i + 4, bytes.begin() + i + 4 + l), sum == 0});
    i += 5 + l;
  }
  if (stray != nullptr) *stray = skipped;
  return frames;
}
