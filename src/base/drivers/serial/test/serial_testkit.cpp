// Test kit of the serial-line tests (see serial_testkit.h).
#include "serial_testkit.h"

#include <algorithm>
#include <cstring>

#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "drivers/uart.h"
#include "init/din_status.h"
#include "serial/dsl.h"
#include "serial/mis.h"
#include "serial/sl3.h"
#include "trace/trace.h"
#include "trace/trace_process.h"

namespace {

StkOptions g_opts;
std::vector<u8> g_host_rx[2];

t_FsmCtx s_PROCESS_MIS;
t_FsmCtx s_PROCESS_DSL;
t_FsmCtx s_PROCESS_SL3;
t_FsmCtx s_PROCESS_TD_SC;

// The Bluetooth driver double confirms initialisations and deinitialisations at once.
void bt_driver(const t_MsgHeader* m) {
  if ((m->s_Receiver & 0xFF) != MIS_BT_PROCESS) return;
  t_OperationType answer = 0;
  if (m->v_OperationType == MIS_DRV_INIT_REQ) answer = MIS_DRV_INIT_CNF;
  if (m->v_OperationType == MIS_DRV_DEINIT_REQ) answer = MIS_DRV_DEINIT_CNF;
  if (answer == 0) return;
  auto* cnf = static_cast<t_mis_DrvInitCnf*>(RtkGetMemory(sizeof(t_mis_DrvInitCnf)));
  cnf->v_Medium = reinterpret_cast<const t_mis_DrvInitReq*>(m)->v_Medium;
  Rtk05_2SendMsgToProcess(MIS_BT_PROCESS, MIS_PROCESS, answer, cnf);
}

u32 plain_71(t_RtkObject*) { return 1; }

void init_mis() {
  s_PROCESS_MIS = t_FsmCtx{};
  mis6_0MisModuleInit();
}
void init_serial_link() {
  s_PROCESS_DSL = t_FsmCtx{};
  s_PROCESS_SL3 = t_FsmCtx{};
  dsl1_0Init();
  sl300_00InitSl3Process();
}
void init_trace() {
  s_PROCESS_TD_SC = t_FsmCtx{};
  tra12_1TraceInstanceInit();
}

// The records the start-up's handshake would have left.
void handshake_records() {
  v_din_tatUart = g_opts.tat_uart;
  v_din_InitStatusUSB = g_opts.init_status_usb;
  v_din_TraceOnUart0 = g_opts.trace_on_uart0;
  v_din_Uart0_speed = UART_SPEED_115200;
  v_din_Uart1_speed = UART_SPEED_115200;
}

void attach_pipes() {
  if (!g_opts.attach_pipes) return;
  for (u32 u = 0; u < 2; ++u) uart_backend_attach_pipe(uart_model(u));
  uart_backend_set_remote_lines(uart_model(0), UART_LINE_RTS);  // no PC holds DTR up on UART 0 yet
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
  g_host_rx[0].clear();
  g_host_rx[1].clear();
  KitOptions kit;
  kit.tasks = {
      {8, 170, init_mis, {{{.p_FsmPointer = &s_PROCESS_MIS}, s_mis_Init, RTK_PROCESS_FSM, MIS_PROCESS, nullptr}}, {}},
      {28, 175, init_serial_link,
       {{{.p_FsmPointer = &s_PROCESS_DSL}, s_dsl_Idle, RTK_PROCESS_FSM, MIS_DSL_PROCESS, nullptr},
        {{.p_FsmPointer = &s_PROCESS_SL3}, s_sl3_IDLE, RTK_PROCESS_FSM, MIS_SL3_PROCESS, nullptr}},
       {}},
      {15, 100, nullptr, {},
       {MIS_ENV_PROCESS, MIS_OBEX_PROCESS, MIS_DSM_PROCESS, MIS_MMI_PROCESS, MIS_ATP_PROCESS, MIS_TAT_PROCESS,
        MIS_BT_PROCESS}},
  };
  if (options.real_trace) {
    kit.tasks.push_back(KitTask{17, 80, init_trace,
                                {{{.p_FsmPointer = &s_PROCESS_TD_SC}, s_tra_INIT, RTK_PROCESS_FSM, TRA_PROCESS, nullptr},
                                 {{.p_CFunction = plain_71}, nullptr, RTK_PROCESS_FUNCTION, TRA_RECORD_RECEIVER, nullptr}},
                                {}});
  } else {
    kit.tasks[2].doubles.push_back(MIS_TRACE_PROCESS);
  }
  kit.realtime = options.realtime;
  kit.before_power_on = attach_pipes;
  kit.before_tasks = handshake_records;
  kit.responder = bt_driver;
  kit_Boot(kit);
  kit_Run(VTIME_NS_PER_MS);
  if (options.init_mis) {
    const u8 type = options.init_object_type;
    kit_Send(MIS_ENV_PROCESS, MIS_PROCESS, MIS_INIT_REQ, sizeof(t_mis_InitReq),
             [type](u8* msg) { reinterpret_cast<t_mis_InitReq*>(msg)->v_ObjectType = type; });
    kit_RunUntil([] { return kit_Count(MIS_ENV_PROCESS, MIS_INIT_CNF) != 0; });
    kit_Run(20 * VTIME_NS_PER_MS);
  }
}

void stk_PostData(t_ProcessName from, u8 port, const std::string& data, u8 control) {
  kit_Post(from, MIS_PROCESS, MIS_DATA_REQ, MIS_DATA_OFFSET + static_cast<u32>(data.size()), [=](u8* msg) {
    auto* req = reinterpret_cast<t_mis_DataReq*>(msg);
    req->v_ManTransactionId = port;
    req->v_ControlByte = control;
    req->v_Length = static_cast<u16>(data.size());
    std::memcpy(msg + MIS_DATA_OFFSET, data.data(), data.size());
  });
}

void stk_SendData(t_ProcessName from, u8 port, const std::string& data, u8 control) {
  kit_InIrq([=] { stk_PostData(from, port, data, control); });
}

std::string stk_DataOf(const KitMessage& m) {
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
  g_kit_script = [](const t_MsgHeader* m) {
    if ((m->s_Receiver & 0xFF) != MIS_ATP_PROCESS) return;
    const u8 port = reinterpret_cast<const u8*>(m)[8];
    if (m->v_OperationType == MIS_CONNECT_IND) {
      kit_Post(MIS_ATP_PROCESS, MIS_PROCESS, MIS_CONNECT_RSP, sizeof(t_mis_ConnectRsp),
               [port](u8* msg) { msg[8] = port; });
    } else if (m->v_OperationType == MIS_CONNECT_CNF) {
      kit_Post(MIS_ATP_PROCESS, MIS_PROCESS, MIS_STATUS_REQ, sizeof(t_mis_StatusReq), [port](u8* msg) {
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
