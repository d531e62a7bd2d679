// Test kit of the flash path (see flash_kit.h).
#include "flash_kit.h"

#include <cstring>

#include "board/board.h"
#include "init/msg_history.h"
#include "kernel/rtk.h"
#include "platform/nor_flash_chip.h"
#include "rtk_test_access.h"
#include "rtk_testkit.h"
#include "startup_kit.h"
#include "storage/bgc.h"
#include "storage/fmm.h"
#include "storage/qwrite.h"
#include "storage/tffsal.h"

std::vector<FkMessage> g_fk_messages;
std::vector<FkTrace> g_fk_traces;

namespace {

FkOptions g_opts;
std::function<void()> g_body_a;
std::function<void()> g_body_b;
u32 g_boot_tick = 0;

// ---- the processes -----------------------------------------------------------------------------------------
t_FsmCtx s_PROCESS_FMM;
t_FsmCtx s_PROCESS_QWRT;
t_FsmCtx s_PROCESS_BGC;

// The doubles of ENV and the volume manager: they record, and the volume manager's answers
// the volume-list request as the volume manager does.
u32 double_process(t_RtkObject* obj) {
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return 0;
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  const u8* b = reinterpret_cast<const u8*>(m);
  g_fk_messages.push_back(
      FkMessage{vtime_now_ns(), m->s_Receiver, m->s_Transmitter, m->v_OperationType, std::vector<u8>(b, b + m->v_Length)});
  if ((m->s_Receiver & 0xFF) == VOLMAN_PROCESS && m->v_OperationType == MOBI_VOLMAN_GETVOLINFO_REQ) {
    const auto* req = reinterpret_cast<const t_VM_GetVolInfoReq*>(m);
    for (u32 i = 0; i < VOLMAN_MAX_VOLUMES; i++) {
      req->p_data[i] = i < g_opts.volumes.size() ? g_opts.volumes[i] : t_VolumeInfo{};
    }
    auto* cnf = static_cast<t_VM_GetVolInfoReq*>(RtkGetMemory(sizeof(t_VM_GetVolInfoReq)));
    cnf->fp_callback = nullptr;
    cnf->p_data = req->p_data;
    cnf->p_result = nullptr;
    Rtk05_2SendMsgToProcess(VOLMAN_PROCESS, m->s_Transmitter, MOBI_VOLMAN_GETVOLINFO_CNF, cnf);
  }
  return 0;
}

const t_ProcessDescriptor a_Task12[] = {{{.p_FsmPointer = &s_PROCESS_FMM}, s_FMM_Init, RTK_PROCESS_FSM, FMM_PROCESS, &s_NAMES_FMM}};
const t_TaskDescriptor TaskDesc12 = {a_Task12, 12, 12, 1};
const t_ProcessDescriptor a_Task51[] = {
    {{.p_FsmPointer = &s_PROCESS_QWRT}, s_qwrite_init, RTK_PROCESS_FSM, QWRT_PROCESS, &s_NAMES_QWRT}};
const t_TaskDescriptor TaskDesc51 = {a_Task51, 51, 51, 1};
const t_ProcessDescriptor a_Task16[] = {{{.p_FsmPointer = &s_PROCESS_BGC}, a_bgc_Idle, RTK_PROCESS_FSM, BGC_PROCESS, &s_NAMES_BGC}};
const t_TaskDescriptor TaskDesc16 = {a_Task16, 16, 16, 1};
const t_ProcessDescriptor a_Task5[] = {
    {{.p_CFunction = double_process}, nullptr, RTK_PROCESS_FUNCTION, FMM_ENV_PROCESS, nullptr},
    {{.p_CFunction = double_process}, nullptr, RTK_PROCESS_FUNCTION, VOLMAN_PROCESS, nullptr},
};
const t_TaskDescriptor TaskDesc5 = {a_Task5, 5, 5, 2};

[[noreturn]] void loop(const t_TaskDescriptor* td) {
  for (;;) Rtk05_1RunProcess(td);
}
void task12() { loop(&TaskDesc12); }
void task51() { loop(&TaskDesc51); }
void task16() { loop(&TaskDesc16); }
void task5() { loop(&TaskDesc5); }

[[noreturn]] void park() {
  for (;;) RtkWaitEvents(1u << 15);
}
void task_a() {
  if (g_body_a) g_body_a();
  park();
}
void task_b() {
  if (g_body_b) g_body_b();
  park();
}

void setup() {
  s_PROCESS_FMM = t_FsmCtx{};
  s_PROCESS_QWRT = t_FsmCtx{};
  s_PROCESS_BGC = t_FsmCtx{};
  s_ProcessImplementationTable[FMM_PROCESS] = {&TaskDesc12, 0};
  s_ProcessImplementationTable[QWRT_PROCESS] = {&TaskDesc51, 0};
  s_ProcessImplementationTable[BGC_PROCESS] = {&TaskDesc16, 0};
  s_ProcessImplementationTable[FMM_ENV_PROCESS] = {&TaskDesc5, 0};
  s_ProcessImplementationTable[VOLMAN_PROCESS] = {&TaskDesc5, 1};
  for (t_ProcessName p : {FMM_PROCESS, QWRT_PROCESS, BGC_PROCESS}) {
    t_ProcessInstance instance;
    Rtk05_3CreateProcessInstance(p, &instance);
  }
  // The flash path's semaphores as the image's configuration sets them up.
  RtkInitSem(FMM_FLASH_SEMAPHORE, 1, 1);
  RtkInitSem(QWRITE_SEM_QUEUE, 1, 1);
  RtkInitSem(QWRITE_SEM_ROOM, 0, 1);
  RtkInitSem(QWRITE_SEM_PRODUCERS, 1, 1);
  RtkInitSem(QWRITE_SEM_SYNC_DONE, 0, 20);
  RtkInitSem(QWRITE_SEM_SYNCS, 1, 1);
  sk_StartFrames();
  // The file layer as the start-up and the volume manager's initialisation start it.
  tffs::InitFFS();
  tffs::InitFFS2();
  if (g_opts.start_mode >= 0) {
    auto* ind = static_cast<t_fmm_StartModeInd*>(RtkGetMemory(sizeof(t_fmm_StartModeInd)));
    ind->v_StartMode = u8(g_opts.start_mode);
    Rtk05_2SendMsgToProcess(FMM_ENV_PROCESS, FMM_PROCESS, MOBI_FMM_INIT_START_MODE_IND, ind);
  }
  g_boot_tick = Rtk80_14GetTickCounterValue();
}

void trace_sink(const char* source, const char* text) { g_fk_traces.push_back(FkTrace{vtime_now_ns(), source, text}); }

}  // namespace

MachineStop fk_Run(const FkOptions& options, std::function<void()> a, std::function<void()> b, u64 span_ns) {
  g_opts = options;
  g_body_a = std::move(a);
  g_body_b = std::move(b);
  g_fk_messages.clear();
  g_fk_traces.clear();
  board_init();
  if (options.wipe_flash) nor_flash_wipe(board_nor_flash());
  nor_flash_power_on(board_nor_flash());
  nor_chip_stick(board_nor_chip(), false);
  nor_chip_clear_stats(board_nor_chip());
  if (options.before_boot != nullptr) options.before_boot();
  machine_set_trace_sink(trace_sink);
  rtk_test_Boot({{12, 150, task12}, {51, 143, task51}, {16, 117, task16}, {5, 200, task5}, {FK_TASK_A, options.a_priority, task_a},
                 {FK_TASK_B, 85, task_b}},
                setup, sk_StartUpUnits);
  const MachineStop stop = rtk_test_Run(span_ns);
  machine_set_trace_sink(nullptr);
  return stop;
}

std::vector<u32> fk_NonFatalReports() { return sk_ErrorReports(); }

std::vector<std::string> fk_Traces(const std::string& source) {
  std::vector<std::string> out;
  for (const FkTrace& t : g_fk_traces) {
    if (t.source == source) out.push_back(t.text);
  }
  return out;
}

NorChip* fk_Chip() { return board_nor_chip(); }
NorFlash* fk_Flash() { return board_nor_flash(); }

u32 fk_Ticks() { return Rtk80_14GetTickCounterValue() - g_boot_tick; }

void fk_Sleep(u32 ticks) {
  const u8 task = RtkCurrentTask();
  const t_TimerID id = (0xFEu << 16) | task;
  RtkStartTimer(id, task, ticks, 0, 0);
  t_RtkObject obj{};
  RtkReceive(task, &obj);
}
