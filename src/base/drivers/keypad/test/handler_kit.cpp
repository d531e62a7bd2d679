// Test kit of the keypad and display handlers (see handler_kit.h).
#include "handler_kit.h"

#include <deque>

#include "board/board.h"
#include "display/hsc.h"
#include "env/env.h"
#include "display/lcd.h"
#include "imaging/gis.h"
#include "init/defense.h"
#include "init/msg_history.h"
#include "keypad/hkbd.h"
#include "keypad/keypad_backend.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_editor/edp.h"
#include "rtk_internal.h"
#include "rtk_testkit.h"
#include "startup/din_services.h"
#include "storage/param.h"
#include "startup/startup.h"
#include "startup_kit.h"
#include "trace/trace.h"

std::vector<HkMessage> g_hk_edp;

namespace {

constexpr t_SemaphoreId kHoldSemaphore = 486;  // EDP's double waits on it while held
constexpr u8 kLockTask = 30;
constexpr u8 kActionTask = 12;

HkOptions g_opts;
std::deque<std::function<void()>> g_irq_work;
bool g_hold = false;

void isr() {
  while (!g_irq_work.empty()) {
    std::function<void()> fn = std::move(g_irq_work.front());
    g_irq_work.pop_front();
    fn();
  }
}

void raise_event(void*) { sk_RaiseTestSource(); }

t_FsmCtx s_ctx_hkbd;
t_FsmCtx s_ctx_hsc;

u32 none_33(t_RtkObject*) { return 0; }
const t_ProcessDescriptor a_Task11[] = {
    {{.p_CFunction = none_33}, nullptr, RTK_PROCESS_FUNCTION, 33, nullptr},
    {{.p_FsmPointer = &s_ctx_hkbd}, a_hkbd_Init, RTK_PROCESS_FSM, HKBD_PROCESS, &s_NAMES_HKBD},
    {{.p_FsmPointer = &s_ctx_hsc}, s_lcd_IDLE, RTK_PROCESS_FSM, HSC_PROCESS, &s_NAMES_HSC},
};
const t_TaskDescriptor TaskDesc11 = {a_Task11, 11, 11, 3};

u32 edp_double(t_RtkObject* obj) {
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return 0;
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  const u8* b = reinterpret_cast<const u8*>(m);
  g_hk_edp.push_back(HkMessage{vtime_now_ns(), Rtk80_14GetTickCounterValue(), m->s_Transmitter,
                               m->v_OperationType, std::vector<u8>(b, b + m->v_Length)});
  while (g_hold) RtkSemConsume(kHoldSemaphore);
  return 0;
}
const t_ProcessDescriptor a_Task15[] = {{{.p_CFunction = edp_double}, nullptr, RTK_PROCESS_FUNCTION, EDP_PROCESS, nullptr}};
const t_TaskDescriptor TaskDesc15 = {a_Task15, 15, 15, 1};

u32 sink(t_RtkObject*) { return 0; }
const t_ProcessDescriptor a_Task17[] = {{{.p_CFunction = sink}, nullptr, RTK_PROCESS_FUNCTION, 65, nullptr}};
const t_TaskDescriptor TaskDesc17 = {a_Task17, 17, 17, 1};
const t_ProcessDescriptor a_TaskLock[] = {{{.p_CFunction = sink}, nullptr, RTK_PROCESS_FUNCTION, 54, nullptr}};
const t_TaskDescriptor TaskDescLock = {a_TaskLock, kLockTask, kLockTask, 1};

[[noreturn]] void run_loop(const t_TaskDescriptor* td) {
  for (;;) Rtk05_1RunProcess(td);
}
void task11() {
  hkbd0_1Initialization();
  run_loop(&TaskDesc11);
}
void task15() { run_loop(&TaskDesc15); }
void task17() { run_loop(&TaskDesc17); }
void task_lock() { run_loop(&TaskDescLock); }

std::deque<std::function<void()>> g_task_work;
void task_action() {
  for (;;) {
    while (!g_task_work.empty()) {
      std::function<void()> fn = std::move(g_task_work.front());
      g_task_work.pop_front();
      fn();
    }
    RtkSuspendTask(RtkCurrentTask());
  }
}

void before_kernel() {
  sk_StartUpUnits();
  lk_InitDrawData();
  gs_look.v_State = 1;
  // The start-up's display step.
  din2_36Gpio(LCD_RESET_GPIO, DIN_GPIO_HIGH);
  lcd_MainInit();
  v_din_startup = 1;
}

void setup() {
  ExcptHandler = din4_1RtkException;
  s_ctx_hkbd = t_FsmCtx{};
  s_ctx_hsc = t_FsmCtx{};
  s_ProcessImplementationTable[33] = {&TaskDesc11, 0};
  s_ProcessImplementationTable[HKBD_PROCESS] = {&TaskDesc11, 1};
  s_ProcessImplementationTable[HSC_PROCESS] = {&TaskDesc11, 2};
  s_ProcessImplementationTable[EDP_PROCESS] = {&TaskDesc15, 0};
  s_ProcessImplementationTable[65] = {&TaskDesc17, 0};
  for (const u8 p : LockProcessListForLCD) s_ProcessImplementationTable[p] = {&TaskDescLock, 0};
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(HSC_PROCESS, &instance);
  GiSInit0_0InitGimaging(0);
  // The keypad's section as ENV's power-on gives it (its defaults, until the parameter
  // manager loads the sections).
  pmg03_00SetDefaultValueInRam(FMM_SECTION_KBD_INDEX);
}

}  // namespace

void hk_Boot(const HkOptions& options) {
  g_opts = options;
  g_irq_work.clear();
  g_task_work.clear();
  g_hk_edp.clear();
  g_hold = false;
  board_init();
  keypad_release_all();
  lcd_backend_fit(options.panel);
  lcd_backend_connect_esd_line(true);
  sk_SetTestSourceHandler(isr);
  rtk_test_Boot({{11, 159, task11}, {15, 100, task15}, {17, 80, task17}, {kLockTask, 145, task_lock}, {kActionTask, 150, task_action}},
                setup,
                before_kernel);
  hk_Run(VTIME_NS_PER_MS);
  hk_InIrq(sk_StartFrames);
  v_hen_BacklightOnOffStatus = 1;
  if (options.start_keypad) hk_Send(HK_ENV, HKBD_PROCESS, HKBD_START_REQ);
  if (options.start_display) hk_Send(HK_ENV, HSC_PROCESS, HSC_START_REQ);
  hk_Run(20 * VTIME_NS_PER_MS);
}

MachineStop hk_Run(u64 span_ns) { return machine_run_for(span_ns); }

void hk_InIrq(std::function<void()> fn) {
  g_irq_work.push_back(std::move(fn));
  vtime_schedule_in(0, raise_event, nullptr, "test-irq");
}

void hk_Send(t_ProcessIdentity from, t_ProcessIdentity to, t_OperationType op, u32 size,
             std::function<void(u8* msg)> fill) {
  hk_InIrq([=] {
    u8* msg = static_cast<u8*>(RtkGetMemory(size));
    for (u32 i = sizeof(t_MsgHeader); i < size; ++i) msg[i] = 0;
    if (fill) fill(msg);
    Rtk05_2SendMsgToProcess(from, to, op, msg);
  });
}

void hk_InTask(std::function<void()> fn) {
  g_task_work.push_back(std::move(fn));
  hk_InIrq([] { RtkResumeTask(kActionTask); });
}

void hk_HoldEdp(bool hold) {
  g_hold = hold;
  if (!hold) hk_InIrq([] { RtkSemProduce(kHoldSemaphore); });
}

u16 hk_QueuedAtEdp() { return RtkNumberMsgInMailBox(15, RTK_COUNT_NORMAL | RTK_COUNT_MEMORISED); }

std::vector<u32> hk_NonFatalErrors() { return sk_ErrorReports(); }
