// Test kit of the trace, error-handler and kernel-library tests (see tra_testkit.h).
#include "tra_testkit.h"

#include <cstring>
#include <deque>

#include "init/defense.h"
#include "init/din_status.h"
#include "klib/ost.h"
#include "layer1/l1s.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "rtk_test_access.h"
#include "rtk_testkit.h"
#include "startup_kit.h"
#include "trace/tra_link.h"
#include "trace/trace.h"
#include "trace/trace_process.h"
#include "trace_test_access.h"
#include "tra_process_internal.h"

std::vector<u8> g_ktk_pipe;
std::vector<KtkMessage> g_ktk_mis_log;
std::vector<KtkMessage> g_ktk_env_log;
std::vector<std::string> g_ktk_notes;
u32 g_ktk_open_requests = 0;
u8 g_ktk_open_object_type = 0;

namespace {

KtkOptions g_opts;

// ---- interrupt work --------------------------------------------------------------------------------------
std::deque<std::function<void()>> g_irq_work;

void isr() {
  while (!g_irq_work.empty()) {
    std::function<void()> fn = std::move(g_irq_work.front());
    g_irq_work.pop_front();
    fn();
  }
}

void raise_event(void*) { sk_RaiseTestSource(); }

// ---- the process loop: the kernel's own ----------------------------------------------------------------
[[noreturn]] void run_loop(const t_TaskDescriptor* td) {
  v_din_RTKInitComplete = 1;
  for (;;) Rtk05_1RunProcess(td);
}

// ---- the processes --------------------------------------------------------------------------------------
t_FsmCtx s_PROCESS_TD_SC;

KtkMessage copy_message(const t_MsgHeader* m) {
  const u8* b = reinterpret_cast<const u8*>(m);
  return KtkMessage{m->s_Transmitter, m->s_Receiver, m->v_OperationType, std::vector<u8>(b, b + m->v_Length)};
}

// The link driver: writes into the pipe and confirms each block after its time on the line.
const t_drv_ICbDriver* g_callback = nullptr;
const t_drv_Context g_drv_context = {84};
constexpr u64 kByteNs = 86806;  // a byte at 115,200 baud

void drv_SendData(const u8* data, u16 length) {
  g_ktk_pipe.insert(g_ktk_pipe.end(), data, data + length);
  vtime_schedule_in(length * kByteNs, [](void* arg) {
    const u32 len = static_cast<u32>(reinterpret_cast<uintptr_t>(arg));
    g_irq_work.push_back([len] {
      if (g_callback != nullptr) g_callback->TransmitComplete(len, g_opts.tx_status);
    });
    sk_RaiseTestSource();
  }, reinterpret_cast<void*>(static_cast<uintptr_t>(length)), "trace-link-tx");
}
void drv_RegisterCallback(const t_drv_ICbDriver* cb) { g_callback = cb; }
void drv_Release(const t_drv_IDriver*) {}
u16 drv_GetMaxSendLength() { return g_opts.max_send_length; }
void drv_DeregisterCallback() { g_callback = nullptr; }
const t_drv_IDriver g_driver = {&g_drv_context, drv_SendData, drv_RegisterCallback, drv_Release,
                                drv_GetMaxSendLength, drv_DeregisterCallback};

void frame_into_pipe(const u8* payload, u16 length) {
  u8 head[4] = {0xAA, 0xC2, static_cast<u8>(length), static_cast<u8>(length >> 8)};
  u8 sum = static_cast<u8>(head[1] + head[2] + head[3]);
  for (u32 i = 0; i < length; ++i) sum = static_cast<u8>(sum + payload[i]);
  g_ktk_pipe.insert(g_ktk_pipe.end(), head, head + 4);
  g_ktk_pipe.insert(g_ktk_pipe.end(), payload, payload + length);
  g_ktk_pipe.push_back(static_cast<u8>(-sum));
}

u32 mis_process(t_RtkObject* obj) {
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return 0;
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  switch (m->v_OperationType) {
    case MIS_CONNECT_REQ: {
      ++g_ktk_open_requests;
      g_ktk_open_object_type = reinterpret_cast<const t_mis_ConnectReq*>(m)->v_ObjectType;
      if (!g_opts.mis_answers_open) break;
      auto* cnf = static_cast<t_mis_ConnectCnf*>(RtkGetMemory(sizeof(t_mis_ConnectCnf)));
      std::memset(reinterpret_cast<u8*>(cnf) + sizeof(t_MsgHeader), 0, sizeof *cnf - sizeof(t_MsgHeader));
      cnf->v_ManTransactionId = KTK_LINK_ID;
      cnf->s_DeviceInfo.p_DrvInterface = &g_driver;
      Rtk05_2SendMsgToProcess(MIS_PROCESS, m->s_Transmitter, MIS_CONNECT_CNF, cnf);
      break;
    }
    case MIS_DATA_REQ: {
      const auto* req = reinterpret_cast<const t_mis_DataReq*>(m);
      frame_into_pipe(reinterpret_cast<const u8*>(m) + MIS_DATA_OFFSET, req->v_Length);
      break;
    }
    default: g_ktk_mis_log.push_back(copy_message(m)); break;
  }
  return 0;
}

u32 env_process(t_RtkObject* obj) {
  if (obj->v_TypeOfObj == RTK_OBJ_MESSAGE) g_ktk_env_log.push_back(copy_message(obj->u_ReceivedObj.p_MessageAddress));
  return 0;
}

u32 plain_71(t_RtkObject*) { return 1; }

const t_ProcessDescriptor a_Task17Processes[] = {
    {{.p_FsmPointer = &s_PROCESS_TD_SC}, s_tra_INIT, RTK_PROCESS_FSM, TRA_PROCESS, nullptr},
    {{.p_CFunction = plain_71}, nullptr, RTK_PROCESS_FUNCTION, TRA_RECORD_RECEIVER, nullptr},
};
const t_TaskDescriptor TaskDesc17 = {a_Task17Processes, 17, 17, 2};
const t_ProcessDescriptor a_Task8Processes[] = {{{.p_CFunction = mis_process}, nullptr, RTK_PROCESS_FUNCTION, MIS_PROCESS, nullptr}};
const t_TaskDescriptor TaskDesc8 = {a_Task8Processes, 8, 8, 1};
const t_ProcessDescriptor a_Task5Processes[] = {{{.p_CFunction = env_process}, nullptr, RTK_PROCESS_FUNCTION, KTK_ENV, nullptr}};
const t_TaskDescriptor TaskDesc5 = {a_Task5Processes, 5, 5, 1};

void task17() {
  tra12_1TraceInstanceInit();
  run_loop(&TaskDesc17);
}
void task8() { run_loop(&TaskDesc8); }
void task5() { run_loop(&TaskDesc5); }

// ---- the fatal path's view of the kernel and of the trace device ------------------------------------------------
void out_byte(u8 byte, u8) { g_ktk_pipe.push_back(byte); }
void out_usb(const u8* data, u32 length) { g_ktk_pipe.insert(g_ktk_pipe.end(), data, data + length); }
const t_din_TraceOutput g_out = {out_byte, out_usb};

void setup() {
  ExcptHandler = din4_1RtkException;
  p_RtkProcessTracePoint1 = tra0_7TraceSysP1;
  p_RtkProcessTracePoint2 = tra0_6TraceSysP2;
  s_PROCESS_TD_SC = t_FsmCtx{};
  s_ProcessImplementationTable[TRA_PROCESS] = {&TaskDesc17, 0};
  s_ProcessImplementationTable[TRA_RECORD_RECEIVER] = {&TaskDesc17, 1};
  s_ProcessImplementationTable[MIS_PROCESS] = {&TaskDesc8, 0};
  s_ProcessImplementationTable[KTK_ENV] = {&TaskDesc5, 0};
  din3_SetTraceOutput(&g_out);
  din3_SetMailboxWalker(Rtk70_12WalkMailbox);
  v_din_TraceOnUart0 = 1;
}

}  // namespace

// ---- host side -------------------------------------------------------------------------------------------------
void ktk_Boot(const KtkOptions& options) {
  g_opts = options;
  g_irq_work.clear();
  g_ktk_pipe.clear();
  g_ktk_mis_log.clear();
  g_ktk_env_log.clear();
  g_ktk_notes.clear();
  g_ktk_open_requests = 0;
  g_callback = nullptr;
  std::vector<RtkTestTask> tasks = {{17, 80, task17}, {8, 170, task8}, {5, 200, task5}};
  u8 priority = 100;
  for (const auto& [number, entry] : options.spare_tasks) tasks.push_back({number, priority++, entry});
  // The image's own start-up before the kernel (every library's data set up, the chip's
  // units, the interrupt table and its dispatcher); the kit's interrupt work comes on the
  // test source.
  sk_SetTestSourceHandler(isr);
  rtk_test_Boot(tasks, setup, sk_StartUpUnits);
  ktk_Run(VTIME_NS_PER_MS);
}

MachineStop ktk_Run(u64 span_ns) { return machine_run_for(span_ns); }

void ktk_InIrq(std::function<void()> fn) {
  g_irq_work.push_back(std::move(fn));
  vtime_schedule_in(0, raise_event, nullptr, "test-irq");
}

void ktk_Send(t_ProcessIdentity from, t_ProcessIdentity to, t_OperationType op, u32 size,
              std::function<void(u8* msg)> fill) {
  ktk_InIrq([=] {
    u8* msg = static_cast<u8*>(RtkGetMemory(size));
    if (fill) fill(msg);
    Rtk05_2SendMsgToProcess(from, to, op, msg);
  });
}

void ktk_StartFrames() { ktk_InIrq(sk_StartFrames); }

void ktk_InitTrace(u8 presence, u8 type) {
  ktk_Send(KTK_ENV, TRA_PROCESS, TRA_INIT_REQ, sizeof(t_tra_InitReq), [=](u8* msg) {
    auto* req = reinterpret_cast<t_tra_InitReq*>(msg);
    req->v_PCPresence = presence;
    req->v_PCPresence_byte = type;
  });
}

std::vector<u8> ktk_Command(u16 operation, const std::vector<u8>& fields) {
  const u16 length = static_cast<u16>(8 + fields.size());
  std::vector<u8> r = {static_cast<u8>(length), static_cast<u8>(length >> 8), 0, 0, TRA_PROCESS, 0,
                       static_cast<u8>(operation), static_cast<u8>(operation >> 8)};
  r.insert(r.end(), fields.begin(), fields.end());
  return r;
}

std::vector<u8> ktk_Frame(const std::vector<u8>& payload) {
  const u16 length = static_cast<u16>(payload.size());
  std::vector<u8> f = {0xAA, 0xC2, static_cast<u8>(length), static_cast<u8>(length >> 8)};
  f.insert(f.end(), payload.begin(), payload.end());
  u8 sum = 0;
  for (size_t i = 1; i < f.size(); ++i) sum = static_cast<u8>(sum + f[i]);
  f.push_back(static_cast<u8>(-sum));
  return f;
}

void ktk_PcWrite(const std::vector<u8>& bytes) {
  // The link (serial link and MIS) takes the frames apart and hands each well-formed
  // command to TD_SC as a data indication on the trace's link.
  for (const KtkFrame& f : ktk_Frames(bytes)) {
    if (!f.checksum_ok || f.payload.size() < 8) continue;
    const std::vector<u8> record = f.payload;
    ktk_Send(MIS_PROCESS, TRA_PROCESS, MIS_DATA_IND, MIS_DATA_OFFSET + static_cast<u32>(record.size()),
             [record](u8* msg) {
               auto* ind = reinterpret_cast<t_mis_DataInd*>(msg);
               ind->v_ManTransactionId = KTK_LINK_ID;
               ind->v_ControlByte = 0;
               ind->v_Length = static_cast<u16>(record.size());
               ind->v_ChannelNb = 0;
               std::memcpy(msg + MIS_DATA_OFFSET, record.data(), record.size());
             });
  }
}

void ktk_PcSend(const std::vector<u8>& record) { ktk_PcWrite(ktk_Frame(record)); }

u16 KtkFrame::operation() const {
  return payload.size() >= 8 ? static_cast<u16>(payload[6] | (payload[7] << 8)) : 0;
}

std::vector<KtkFrame> ktk_Frames(const std::vector<u8>& bytes, u32* skipped) {
  std::vector<KtkFrame> frames;
  u32 stray = 0;
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != 0xAA || i + 4 > bytes.size() || bytes[i + 1] != 0xC2) {
      ++stray;
      ++i;
      continue;
    }
    const u32 l = bytes[i + 2] | (bytes[i + 3] << 8);
    if (i + 5 + l > bytes.size()) {
      stray += static_cast<u32>(bytes.size() - i);
      break;
    }
    u8 sum = 0;
    for (size_t k = i + 1; k < i + 5 + l; ++k) sum = static_cast<u8>(sum + bytes[k]);
    frames.push_back(KtkFrame{std::vector<u8>(bytes.begin() + i + 4, bytes.begin() + i + 4 + l), sum == 0});
    i += 5 + l;
  }
  if (skipped != nullptr) *skipped = stray;
  return frames;
}

void ktk_BringUp(const KtkOptions& options) {
  ktk_Boot(options);
  ktk_InitTrace(2, 'a');
  ktk_Run(10 * VTIME_NS_PER_MS);
  ktk_PcSend(ktk_Command(TRA_SEQ_INIT_ON_TRACER_CNF));
  ktk_Run(10 * VTIME_NS_PER_MS);
  g_ktk_pipe.clear();
}

void ktk_Pc(u16 operation, const std::vector<u8>& fields) {
  ktk_PcSend(ktk_Command(operation, fields));
  ktk_Run(50 * VTIME_NS_PER_MS);
}
