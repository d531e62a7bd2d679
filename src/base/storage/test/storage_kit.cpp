// Test kit of the storage processes (see storage_kit.h).
#include "storage/ffs.h"

#include "storage_kit.h"

#include <cstring>

#include "board/board.h"
#include "init/msg_history.h"
#include "kernel/rtk.h"
#include "mmi_files/gfl.h"
#include "platform/nor_flash_chip.h"
#include "rtk_test_access.h"
#include "rtk_testkit.h"
#include "startup/din_int.h"
#include "startup_kit.h"
#include "drivers/pins.h"
#include "storage/bgc.h"
#include "storage/fmm.h"
#include "storage/hdlfc.h"
#include "storage/mea.h"
#include "storage/nvmgr.h"
#include "storage/pmg.h"
#include "storage/qwrite.h"
#include "storage/spa.h"
#include "storage/tffsal.h"
#include "storage/volman.h"
#include "usb/usb.h"

std::vector<VkMessage> g_vk_messages;
std::vector<VkTrace> g_vk_traces;

namespace {

VkOptions g_opts;
std::function<void()> g_body_a;
std::function<void()> g_body_b;
u32 g_boot_tick = 0;
bool g_powered = false;  // the power-on the options asked for has ended

t_FsmCtx s_PROCESS_FMM;
t_FsmCtx s_PROCESS_QWRT;
t_FsmCtx s_PROCESS_BGC;
t_FsmCtx s_PROCESS_MEA;
t_FsmCtx s_PROCESS_SPA;
t_FsmCtx s_PROCESS_VOLMAN;
t_FsmCtx s_PROCESS_PMG;

void send_from_env(t_ProcessName to, t_OperationType op, void* m) { Rtk05_2SendMsgToProcess(FMM_ENV_PROCESS, to, op, m); }

void mount_category_1(s32) {
  auto* m = static_cast<t_VMMountVolMsgData*>(RtkGetMemory(sizeof(t_VMMountVolMsgData)));
  m->category = VOL_PARAM;
  send_from_env(VOLMAN_PROCESS, MOBI_VOLMAN_MOUNTVOL_REQ, m);
}

// ENV's double: records, and drives the power-on as ENV does.
u32 env_double(t_RtkObject* obj) {
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return 0;
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  const u8* b = reinterpret_cast<const u8*>(m);
  g_vk_messages.push_back(VkMessage{vtime_now_ns(), m->s_Receiver, m->s_Transmitter, m->v_OperationType,
                                    std::vector<u8>(b, b + m->v_Length)});
  if (!g_opts.power_on) return 0;
  if (m->v_OperationType == MOBI_VOLMAN_MOUNTVOL_CNF &&
      reinterpret_cast<const t_VMMountVolMsgData*>(m)->category == VOL_PARAM) {
    if (g_opts.sections == 0) {
      g_powered = true;
    } else {
      auto* req = static_cast<t_pmg_InitParamReq*>(RtkGetMemory(sizeof(t_pmg_InitParamReq)));
      req->v_SectionTable = g_opts.sections;
      send_from_env(PMG_PROCESS, MOBI_PMG_INIT_PARAM_REQ, req);
    }
  }
  if (m->v_OperationType == MOBI_PMG_INIT_PARAM_CNF) g_powered = true;
  return 0;
}

// The user interface's double: records what it receives and lets its directories go when
// MEA says their volume goes.
// MIS's and the factory test's doubles run the same function: they record what they receive.
u32 mmi_double(t_RtkObject* obj) {
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return 0;
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  const u8* b = reinterpret_cast<const u8*>(m);
  g_vk_messages.push_back(VkMessage{vtime_now_ns(), m->s_Receiver, m->s_Transmitter, m->v_OperationType,
                                    std::vector<u8>(b, b + m->v_Length)});
  if (m->v_OperationType == MAPI_MEA_REMOVE_DIR_IND && g_opts.mmi_lets_directories_go) {
    auto* rsp = static_cast<t_mea_MapiHeaderOnly*>(RtkGetMemory(sizeof(t_mea_MapiHeaderOnly)));
    Rtk05_2SendMsgToProcess(VK_MMI_PROCESS, MEA_PROCESS, MAPI_MEA_REMOVE_DIR_RSP, rsp);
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
const t_ProcessDescriptor a_Task22[] = {
    {{.p_FsmPointer = &s_PROCESS_SPA}, a_spa_Ready, RTK_PROCESS_FSM, SPA_PROCESS, &s_NAMES_SPA},
    {{.p_FsmPointer = &s_PROCESS_MEA}, a_mea_Idle, RTK_PROCESS_FSM, MEA_PROCESS, &s_NAMES_MEA}};
const t_TaskDescriptor TaskDesc22 = {a_Task22, 22, 22, 2};
const t_ProcessDescriptor a_Task46[] = {
    {{.p_FsmPointer = &s_PROCESS_VOLMAN}, s_volman_init, RTK_PROCESS_FSM, VOLMAN_PROCESS, &s_NAMES_VOLMAN}};
const t_TaskDescriptor TaskDesc46 = {a_Task46, 46, 46, 1};
const t_ProcessDescriptor a_Task50[] = {{{.p_FsmPointer = &s_PROCESS_PMG}, s_pmg_Init, RTK_PROCESS_FSM, PMG_PROCESS, &s_NAMES_PMG}};
const t_TaskDescriptor TaskDesc50 = {a_Task50, 50, 50, 1};
const t_ProcessDescriptor a_Task44[] = {{{.p_CFunction = nullptr}, nullptr, 0xFF, HDLFC_PROCESS, &s_NAMES_HDLFC}};
const t_TaskDescriptor TaskDesc44 = {a_Task44, 44, 44, 1};
const t_ProcessDescriptor a_Task5[] = {{{.p_CFunction = env_double}, nullptr, RTK_PROCESS_FUNCTION, FMM_ENV_PROCESS, nullptr}};
const t_TaskDescriptor TaskDesc5 = {a_Task5, 5, 5, 1};
t_ProcessDescriptor a_Task14[] = {
    {{.p_CFunction = mmi_double}, nullptr, RTK_PROCESS_FUNCTION, VK_MMI_PROCESS, nullptr},
    {{.p_CFunction = mmi_double}, nullptr, RTK_PROCESS_FUNCTION, VK_MIS_PROCESS, nullptr},
    {{.p_CFunction = mmi_double}, nullptr, RTK_PROCESS_FUNCTION, VK_TAT_PROCESS, nullptr},
    {}};  // the options' process under test, if any
t_TaskDescriptor TaskDesc14 = {a_Task14, 14, 14, 3};
const t_ProcessDescriptor a_Task39[] = {{{.p_CFunction = usb0_Process}, nullptr, RTK_PROCESS_FUNCTION, USB_PROCESS, nullptr}};
const t_TaskDescriptor TaskDesc39 = {a_Task39, 39, 39, 1};

[[noreturn]] void loop(const t_TaskDescriptor* td) {
  for (;;) Rtk05_1RunProcess(td);
}
void task12() { loop(&TaskDesc12); }
void task51() { loop(&TaskDesc51); }
void task16() { loop(&TaskDesc16); }
void task22() {
  spa0_0InitInstance();
  mea0_0InitInstance();
  loop(&TaskDesc22);
}
void task46() {
  vman0_0InitProcess();
  loop(&TaskDesc46);
}
void task50() { loop(&TaskDesc50); }
void task14() {
  if (g_opts.task14_init != nullptr) g_opts.task14_init();
  loop(&TaskDesc14);
}
void task39() { loop(&TaskDesc39); }
void task5() {
  // The external interrupts of group 1 (the card-detect line among them), hooked and
  // enabled as the power-management process does in the image.
  if (a_din1_AddrPtrInt[1].ulState == DIN_INT_UNIT_INIT) {
    din2_05SetInterruptFunction(DIN_MASK_EXTINT1, EXTINT1_00IST, a_din1_AddrPtrInt[1].usLevel, DIN_INT_MODE_TABLE, 0);
  }
  din2_57EnaIntEXTINT1();
  if (g_opts.power_on) {
    auto* ind = static_cast<t_fmm_StartModeInd*>(RtkGetMemory(sizeof(t_fmm_StartModeInd)));
    ind->v_StartMode = 0;
    send_from_env(FMM_PROCESS, MOBI_FMM_INIT_START_MODE_IND, ind);
    auto* init = static_cast<t_VolmanMsgData*>(RtkGetMemory(sizeof(t_VolmanMsgData)));
    init->fp_callback = mount_category_1;
    init->p_data = nullptr;
    send_from_env(VOLMAN_PROCESS, MOBI_VOLMAN_INIT_REQ, init);
  }
  loop(&TaskDesc5);
}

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
  for (t_FsmCtx* c : {&s_PROCESS_FMM, &s_PROCESS_QWRT, &s_PROCESS_BGC, &s_PROCESS_MEA, &s_PROCESS_SPA, &s_PROCESS_VOLMAN,
                    &s_PROCESS_PMG}) {
    *c = t_FsmCtx{};
  }
  s_ProcessImplementationTable[FMM_PROCESS] = {&TaskDesc12, 0};
  s_ProcessImplementationTable[QWRT_PROCESS] = {&TaskDesc51, 0};
  s_ProcessImplementationTable[BGC_PROCESS] = {&TaskDesc16, 0};
  s_ProcessImplementationTable[SPA_PROCESS] = {&TaskDesc22, 0};
  s_ProcessImplementationTable[MEA_PROCESS] = {&TaskDesc22, 1};
  s_ProcessImplementationTable[VOLMAN_PROCESS] = {&TaskDesc46, 0};
  s_ProcessImplementationTable[PMG_PROCESS] = {&TaskDesc50, 0};
  s_ProcessImplementationTable[HDLFC_PROCESS] = {&TaskDesc44, 0};
  s_ProcessImplementationTable[FMM_ENV_PROCESS] = {&TaskDesc5, 0};
  s_ProcessImplementationTable[VK_MMI_PROCESS] = {&TaskDesc14, 0};
  s_ProcessImplementationTable[VK_MIS_PROCESS] = {&TaskDesc14, 1};
  s_ProcessImplementationTable[VK_TAT_PROCESS] = {&TaskDesc14, 2};
  s_ProcessImplementationTable[USB_PROCESS] = {&TaskDesc39, 0};
  a_Task14[3] = g_opts.task14_process;
  TaskDesc14.v_NbProcessDescriptors = g_opts.task14_process.v_ProcessName != 0 ? 4 : 3;
  if (TaskDesc14.v_NbProcessDescriptors == 4) s_ProcessImplementationTable[g_opts.task14_process.v_ProcessName] = {&TaskDesc14, 3};
  for (t_ProcessName p : {FMM_PROCESS, QWRT_PROCESS, BGC_PROCESS, PMG_PROCESS}) {
    t_ProcessInstance instance;
    Rtk05_3CreateProcessInstance(p, &instance);
  }
  // The storage semaphores as the image's configuration sets them up.
  RtkInitSem(FMM_FLASH_SEMAPHORE, 1, 1);
  RtkInitSem(QWRITE_SEM_QUEUE, 1, 1);
  RtkInitSem(QWRITE_SEM_ROOM, 0, 1);
  RtkInitSem(QWRITE_SEM_PRODUCERS, 1, 1);
  RtkInitSem(QWRITE_SEM_SYNC_DONE, 0, 20);
  RtkInitSem(QWRITE_SEM_SYNCS, 1, 1);
  RtkInitSem(HDLFC_SEM_CLIENTS, 1, 1);
  RtkInitSem(HDLFC_SEM_DONE, 0, 1);
  RtkInitSem(VOLMAN_READY_SEMAPHORE, 0, 1);
  RtkInitSem(PMG_SEM_SYNC_WRITERS, 1, 1);
  RtkInitSem(PMG_SEM_SYNC_DONE, 0, 2);
  RtkInitSem(NVMGR_SEMAPHORE, 1, 1);
  sk_StartFrames();
  // The file layer and the application file layer as the start-up starts them.
  tffs::InitFFS();
  gfl00_01Initialisations();
  Nvmgr0_Init();
  g_boot_tick = Rtk80_14GetTickCounterValue();
}

void trace_sink(const char* source, const char* text) { g_vk_traces.push_back(VkTrace{vtime_now_ns(), source, text}); }

}  // namespace

MachineStop vk_Run(const VkOptions& options, std::function<void()> a, std::function<void()> b, u64 span_ns) {
  g_opts = options;
  g_body_a = std::move(a);
  g_body_b = std::move(b);
  g_vk_messages.clear();
  g_vk_traces.clear();
  g_powered = false;
  board_init();
  if (options.wipe_flash) nor_flash_wipe(board_nor_flash());
  nor_flash_power_on(board_nor_flash());
  nor_chip_stick(board_nor_chip(), false);
  nor_chip_clear_stats(board_nor_chip());
  if (options.before_boot != nullptr) options.before_boot();
  machine_set_trace_sink(trace_sink);
  rtk_test_Boot({{12, 150, task12},
                 {51, 143, task51},
                 {16, 117, task16},
                 {22, 132, task22},
                 {46, 90, task46},
                 {50, 122, task50},
                 {44, 153, HDLFCTask},
                 {5, 200, task5},
                 {14, 121, task14},
                 {39, 176, task39},
                 {VK_TASK_A, options.a_priority, task_a},
                 {VK_TASK_B, 85, task_b}},
                setup, sk_StartUpUnits);
  const MachineStop stop = rtk_test_Run(span_ns);
  machine_set_trace_sink(nullptr);
  return stop;
}

void vk_Sleep(u32 ticks) {
  const u8 task = RtkCurrentTask();
  const t_TimerID id = (0xFEu << 16) | task;
  RtkStartTimer(id, task, ticks, 0, 0);
  t_RtkObject obj{};
  RtkReceive(task, &obj);
}

void vk_WaitPowerOn() {
  while (!g_powered) vk_Sleep(1);
}

u32 vk_Ticks() { return Rtk80_14GetTickCounterValue() - g_boot_tick; }

std::vector<u32> vk_NonFatalReports() { return sk_ErrorReports(); }

std::vector<std::string> vk_Traces(const std::string& source) {
  std::vector<std::string> out;
  for (const VkTrace& t : g_vk_traces) {
    if (t.source == source) out.push_back(t.text);
  }
  return out;
}

std::vector<VkMessage> vk_Received(u16 operation) {
  std::vector<VkMessage> out;
  for (const VkMessage& m : g_vk_messages) {
    if (m.operation == operation) out.push_back(m);
  }
  return out;
}

std::vector<VkMessage> vk_ReceivedByMmi(u16 operation) {
  std::vector<VkMessage> out;
  for (const VkMessage& m : g_vk_messages) {
    if (m.operation == operation && m.receiver == VK_MMI_PROCESS) out.push_back(m);
  }
  return out;
}

VkMessage vk_Ask(u8 to, u16 operation, const void* record, u32 size, std::initializer_list<u16> answers,
                        u32 ticks) {
  auto count = [&] {
    size_t n = 0;
    for (u16 a : answers) n += vk_ReceivedByMmi(a).size();
    return n;
  };
  const size_t before = count();
  auto* m = static_cast<u8*>(RtkGetMemory(size));
  std::memcpy(m + sizeof(t_MsgHeader), static_cast<const u8*>(record) + sizeof(t_MsgHeader), size - sizeof(t_MsgHeader));
  Rtk05_2SendMsgToProcess(VK_MMI_PROCESS, to, operation, m);
  for (u32 t = 0; t <= ticks; ++t) {
    if (count() > before) {
      for (auto it = g_vk_messages.rbegin(); it != g_vk_messages.rend(); ++it) {
        if (it->receiver != VK_MMI_PROCESS) continue;
        for (u16 a : answers) {
          if (it->operation == a) return *it;
        }
      }
    }
    if (t < ticks) vk_Sleep(1);
  }
  return VkMessage{};
}

NorFlash* vk_Flash() { return board_nor_flash(); }

std::vector<u8> vk_ReadFile(const std::string& path) {
  std::vector<u8> out;
  const int fd = tffs::open(path.c_str(), tffs::FS_O_RDONLY);
  if (fd < 0) return out;
  u8 buf[512];
  for (int n; (n = tffs::read(fd, buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + n);
  tffs::close(fd);
  return out;
}

bool vk_WriteAt(const std::string& path, u32 offset, const std::vector<u8>& bytes) {
  const int fd = tffs::open(path.c_str(), tffs::FS_O_RDWR);
  if (fd < 0) return false;
  const bool ok = tffs::lseek(fd, static_cast<s32>(offset), tffs::FS_SEEK_SET) == static_cast<int>(offset) &&
                  tffs::write(fd, bytes.data(), static_cast<u32>(bytes.size())) == static_cast<int>(bytes.size());
  return tffs::close(fd) == 0 && ok;
}
