// ENV's initialisation state: the start message.
//
//   s_env_Init: every start message (0x0910, 0x0918, 0x0920, 0x0928, 0x0930) ->
//     hen1_41InitOnReq, stay. Any other operation: hen5_109SemError (traced, ignored).
//
// hen1_41InitOnReq enables the I2C interrupt groups and starts the TDMA frame interrupt
// with an empty frame routine, so that the kernel tick runs from here on; it starts the
// imaging services and the display handler and, on the normal path, the LCD with its
// backlight; it asks the keypad handler to start, initialises the hardware layer and
// installs layer 1's frame routine as its frame function, then asks MIS to configure the
// serial line. The requests between (USB, parameters, volumes, audio) join with those
// processes.
#include "env/env.h"

#include "display/hsc.h"
#include "display/lcd.h"
#include "drivers/kid.h"
#include "imaging/gis.h"
#include "keypad/hkbd.h"
#include "media_recorder/dsys.h"
#include "hwlayer/hwlgpm.h"
#include "layer1/l1s.h"
#include "startup/din_services.h"
#include "startup/startup.h"
#include "kernel/rtk.h"
#include "serial/mis.h"
#include "init/din_status.h"
#include "storage/param.h"
#include "trace/trace_process.h"
#include "startup/din_int.h"
#include "trace/trace.h"

t_OperationType v_env_StartMsg = 0;
u32 v_hen_RamdumpOn = 0;
u8 v_hen_BacklightOnOffStatus = 0;

void hen_InitData() {
  v_env_StartMsg = 0;
  v_hen_RamdumpOn = 0;
  v_hen_BacklightOnOffStatus = 0;
}

namespace {

constexpr u32 kI2cGroups = 0x10000000 | 0x40;

// The frame routine while nothing else is installed: the frame interrupt only drives the
// kernel tick.
void hen1_34DummyFINT0() {}

void hen1_33StartFrameInt0() {
  din2_8ResetFrameIntTo(hen1_34DummyFINT0);
  kid3_04Ioctl(TBU, 0, 4, 0);  // the time base raises the frame interrupt of the system processor
  din2_02EnableInterrupt(DIN_MASK_FRAME);
}

// Asks the serial interface manager to configure the serial line: for the factory tool on
// the serial line when the USB handshake found no tool there, otherwise over USB.
void hen1_SendSerialConfiguration() {
  auto* req = static_cast<t_mis_InitReq*>(RtkGetMemory(sizeof(t_mis_InitReq)));
  req->v_ObjectType = v_din_InitStatusUSB == 2 ? MIS_OBJECT_TAT_UART : MIS_OBJECT_TAT_USB;
  Rtk05_2SendMsgToProcess(ENV_PROCESS, MIS_PROCESS, MIS_INIT_REQ, req);
}

// Common step 5: the imaging services (mode 1 for the test starts) and the display
// handler. Step 6, on the normal path the first time since reset: GPIO 17, the LCD, 30 ms,
// the backlight (the backlight chip's calls join with the power-control module's driver).
void hen1_StartDisplay() {
  const bool test_start = v_env_StartMsg == HARI_ENV_INIT_TAT_REQ || v_env_StartMsg == HARI_ENV_INIT_SSITT_REQ;
  GiSInit0_0InitGimaging(test_start ? 1 : 0);
  Rtk05_2SendMsgToProcess(ENV_PROCESS, HSC_PROCESS, HSC_START_REQ, RtkGetMemory(sizeof(t_MsgHeader)));
  if (v_env_StartMsg != HARI_ENV_INIT_ON_REQ) return;
  if (v_din_startup == 0) {
    din2_36Gpio(LCD_RESET_GPIO, DIN_GPIO_HIGH);
    lcd_MainInit();
    Dsys2_Delay100us(300);
    v_din_startup = 1;
  }
  v_hen_BacklightOnOffStatus = 1;
}

// The keypad handler's start comes after the parameters: until the parameter manager loads
// the sections, the keypad's section takes its defaults here.
void hen1_StartKeypad() {
  pmg03_00SetDefaultValueInRam(FMM_SECTION_KBD_INDEX);
  Rtk05_2SendMsgToProcess(ENV_PROCESS, HKBD_PROCESS, HKBD_START_REQ, RtkGetMemory(sizeof(t_MsgHeader)));
}

const t_OperationDescriptor* hen1_41InitOnReq(t_FsmObject* obj) {
  v_env_StartMsg = RtkObjectOperation(obj);
  tra1_3trace(ENV_PROCESS, "start message 0x%04X %s", v_env_StartMsg, env_OperationName(v_env_StartMsg));
  din2_02EnableInterrupt(kI2cGroups);
  hen1_33StartFrameInt0();
  hen1_StartDisplay();
  hen1_StartKeypad();
  // The steps between (USB, parameters, volumes, keypad) join with their processes. The
  // hardware layer comes next in the order, with layer 1's frame routine as its frame
  // function (only while the frame function is still the empty procedure); then audio
  // (not yet), then the serial line, so that the trace link and the factory port open.
  din2_29StartWDTimer();
  hwlgpm1_0Init();
  if (p_hwlgpm_CurrentFint0Function == din0_5NullProcedure) p_hwlgpm_CurrentFint0Function = l1s58_9TdmaInterrupt;
  hen1_SendSerialConfiguration();
  return nullptr;
}

// Parameter block 3972: non-zero when the trace is not used.
constexpr t_hee_BlockNameId kTraceUnusedBlock = 3972;

// Asks the trace process to open its link to the PC tracer found at start-up, or answers
// itself when the trace is not used.
void hen1_10SendTraceInitReq() {
  const u8* unused = hfd2_30ReadBlockNameInRamImage(kTraceUnusedBlock);
  if (unused != nullptr && unused[0] != 0) {
    Rtk05_2SendMsgToProcess(ENV_PROCESS, ENV_PROCESS, TRA_INIT_CNF, RtkGetMemory(sizeof(t_MsgHeader)));
    return;
  }
  auto* req = static_cast<t_tra_InitReq*>(RtkGetMemory(sizeof(t_tra_InitReq)));
  req->v_PCPresence = v_din_PC_Tracer_Presence;
  req->v_PCPresence_byte = v_din_TraceType;
  Rtk05_2SendMsgToProcess(ENV_PROCESS, TRA_PROCESS, TRA_INIT_REQ, req);
}

// The serial line is configured: the trace link comes next (the application services'
// start, which comes first, joins with them).
const t_OperationDescriptor* hen1_27AppServicesInit(t_FsmObject*) {
  tra1_3trace(ENV_PROCESS, "serial line configured");
  hen1_10SendTraceInitReq();
  return nullptr;
}

const t_OperationDescriptor* hen1_TraceInitCnf(t_FsmObject*) {
  tra1_3trace(ENV_PROCESS, "trace link ready");
  return nullptr;
}

}  // namespace

const t_OperationDescriptor s_env_Init[] = {
    RTK_FSM_ROW(hen1_41InitOnReq, nullptr, HARI_ENV_INIT_ON_REQ),
    RTK_FSM_ROW(hen1_41InitOnReq, nullptr, HARI_ENV_INIT_ERROR_REQ),
    RTK_FSM_ROW(hen1_41InitOnReq, nullptr, HARI_ENV_INIT_RESTART_REQ),
    RTK_FSM_ROW(hen1_41InitOnReq, nullptr, HARI_ENV_INIT_TAT_REQ),
    RTK_FSM_ROW(hen1_41InitOnReq, nullptr, HARI_ENV_INIT_SSITT_REQ),
    RTK_FSM_ROW(hen1_27AppServicesInit, nullptr, MIS_INIT_CNF),
    RTK_FSM_ROW(hen1_TraceInitCnf, nullptr, TRA_INIT_CNF),
    RTK_FSM_UNEXPECTED_ROW,
};

// ---- names ------------------------------------------------------------------------------------------
namespace {
constexpr t_NameRow a_env_OperationNames[] = {
    {HARI_ENV_INIT_ON_REQ, "HARI_ENV_INIT_ON_REQ"},
    {HARI_ENV_INIT_ERROR_REQ, "HARI_ENV_INIT_ERROR_REQ"},
    {HARI_ENV_INIT_RESTART_REQ, "HARI_ENV_INIT_RESTART_REQ"},
    {HARI_ENV_INIT_TAT_REQ, "HARI_ENV_INIT_TAT_REQ"},
    {HARI_ENV_INIT_SSITT_REQ, "HARI_ENV_INIT_SSITT_REQ"},
    {TRA_INIT_CNF, "TRA_INIT_CNF"},
};
constexpr t_StateName a_env_StateNames[] = {{s_env_Init, "s_env_Init"}};
}  // namespace

const t_ProcessNames s_NAMES_ENV = {"ENV", a_env_StateNames, a_env_OperationNames, a_mis_OperationNames};

const char* env_OperationName(t_OperationType operation) { return NameOf(a_env_OperationNames, operation); }
