// ENV's initialisation state: the start message and the power-on chain.
//
//   s_env_Init: every start message (0x0910, 0x0918, 0x0920, 0x0928, 0x0930) ->
//     hen1_41InitOnReq, stay. Any other operation: hen5_109SemError (traced, ignored).
//
// hen1_41InitOnReq enables the I2C interrupt groups and starts the TDMA frame interrupt
// with an empty frame routine, so that the kernel tick runs from here on; it initialises
// the HECI link and the PMU driver (the first of the common steps of every start path),
// asks the clock handler to start (0x2440 with start type 1), gives the flash manager its
// start mode and asks the volume manager to initialise; between the PMU driver and the
// clock it starts the imaging services and the display handler and, on the normal path,
// the LCD with its backlight. Then, by confirms:
//
//   volume manager initialised (callback) -> mount category 1 (6B10)
//   6B11 category 1 mounted               -> parameters, section 15 first (7100, 0x8000)
//   7101 for 0x8000                        -> the other sections (7100, 0xFFFF7FFF); the
//                                             cyclic process reads the amplifier identity
//   7101 for the other sections            -> the keypad handler (2202)
//   1F89 identity read                     -> hardware layer, serial line (13E8)
//   13E9 serial line configured            -> the trace link (C500)
//
// The requests between (USB, audio, Bluetooth) join with those processes.
#include "env/env.h"

#include "clock/hclk.h"
#include "display/hsc.h"
#include "display/lcd.h"
#include "drivers/kid.h"
#include "imaging/gis.h"
#include "keypad/hkbd.h"
#include "media_recorder/dsys.h"
#include "hwlayer/hwlgpm.h"
#include "layer1/l1s.h"
#include "pmu/dpc.h"
#include "pmu/heci.h"
#include "startup/din_services.h"
#include "startup/startup.h"
#include "kernel/rtk.h"
#include "serial/mis.h"
#include "init/din_status.h"
#include "storage/fmm.h"
#include "storage/param.h"
#include "storage/pmg.h"
#include "storage/volman.h"
#include "trace/trace_process.h"
#include "startup/din_int.h"
#include "init/defense.h"
#include "trace/trace.h"

t_OperationType v_env_StartMsg = 0;
u32 v_hen_RamdumpOn = 0;
u8 s_env_MobileState = 0;
u8 v_env_PhaseSwitchoff = 0;
u32 v_hen_GCFTESTMODE = 0;

namespace {
s32 v_hen_RadioTemperature = 0;
u8 v_hen_RadioTemperatureMeasured = 0;
}  // namespace

u8 v_env_InitMode = 0;
u8 v_env_VolCategory = 0;
u8 v_env_E2pInitialised = 0;
u8 v_hen_PMGInitialised = 0;
u8 v_hen_BacklightOnOffStatus = 0;

void hen_InitData() {
  v_env_StartMsg = 0;
  v_hen_RamdumpOn = 0;
  s_env_MobileState = 0;
  v_env_PhaseSwitchoff = 0;
  v_hen_GCFTESTMODE = 0;
  v_hen_RadioTemperature = 0;
  v_hen_RadioTemperatureMeasured = 0;
  v_env_InitMode = 0;
  v_env_VolCategory = 0;
  v_env_E2pInitialised = 0;
  v_hen_PMGInitialised = 0;
  v_hen_BacklightOnOffStatus = 0;
}

u8 hen7_71ReturnRadioTemperatureInDegree(s32* out) {
  if (v_hen_RadioTemperatureMeasured == 0) return 0;
  *out = v_hen_RadioTemperature;
  return 1;
}

void hen7_74SetRadioTemperatureInDegree(s32 value) {
  v_hen_RadioTemperature = value;
  v_hen_RadioTemperatureMeasured = 1;
}

namespace {

constexpr u32 kI2cGroups = 0x10000000 | 0x40;
constexpr t_SemaphoreId kEnvSemaphore = 23;  // ENV's semaphore for the chip's registers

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

// Asks the clock handler to start (start type 1).
void hen1_StartClock() {
  auto* req = static_cast<t_clk_InitReq*>(RtkGetMemory(sizeof(t_clk_InitReq)));
  req->v_clk_InitType = 1;
  Rtk05_2SendMsgToProcess(ENV_PROCESS, CLK_PROCESS, CLK_INIT_REQ, req);
}

// The flash manager's start mode (0 normal, 1 for the test starts).
void hen1_22StartModeAndInitParamReq() {
  auto* ind = static_cast<t_fmm_StartModeInd*>(RtkGetMemory(sizeof(t_fmm_StartModeInd)));
  ind->v_StartMode = v_env_InitMode;
  Rtk05_2SendMsgToProcess(ENV_PROCESS, FMM_PROCESS, MOBI_FMM_INIT_START_MODE_IND, ind);
}

void hen1_MountCategory(u8 category) {
  v_env_VolCategory = category;
  auto* m = static_cast<t_VMMountVolMsgData*>(RtkGetMemory(sizeof(t_VMMountVolMsgData)));
  m->category = category;
  Rtk05_2SendMsgToProcess(ENV_PROCESS, VOLMAN_PROCESS, MOBI_VOLMAN_MOUNTVOL_REQ, m);
}

// The volume manager has initialised (runs in its task): category 1 comes next.
void hen1_32InitVolumeRspCallBack(s32 result) {
  tra1_3trace(ENV_PROCESS, "volumes initialised (%d)", int(result));
  hen1_MountCategory(VOL_PARAM);
}

void hen1_29InitSystemInd() {
  auto* m = static_cast<t_VolmanMsgData*>(RtkGetMemory(sizeof(t_VolmanMsgData)));
  m->fp_callback = hen1_32InitVolumeRspCallBack;
  m->p_data = nullptr;
  Rtk05_2SendMsgToProcess(ENV_PROCESS, VOLMAN_PROCESS, MOBI_VOLMAN_INIT_REQ, m);
}

// Asks the parameter manager to check and load the sections of the mask.
void hen1_23SendInitParamReq(u32 mask) {
  auto* m = static_cast<t_pmg_InitParamReq*>(RtkGetMemory(sizeof(t_pmg_InitParamReq)));
  m->v_SectionTable = mask;
  Rtk05_2SendMsgToProcess(ENV_PROCESS, PMG_PROCESS, MOBI_PMG_INIT_PARAM_REQ, m);
}

constexpr u32 kSettingsSection = 0x8000;            // section 15 first
constexpr u32 kOtherSections = 0xFFFF7FFF;

// Common step 5: the imaging services (mode 1 for the test starts) and the display
// handler. Step 6, on the normal path the first time since reset: GPIO 17, the LCD, 30 ms,
// the backlight.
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
  dpc_Backlight_SwitchOn();
  v_hen_BacklightOnOffStatus = 1;
}

// The keypad handler starts once the parameter sections are loaded (its own among them).
void hen1_StartKeypad() {
  Rtk05_2SendMsgToProcess(ENV_PROCESS, HKBD_PROCESS, HKBD_START_REQ, RtkGetMemory(sizeof(t_MsgHeader)));
}

const t_OperationDescriptor* hen1_41InitOnReq(t_FsmObject* obj) {
  v_env_StartMsg = RtkObjectOperation(obj);
  s_env_MobileState = static_cast<u8>(s_env_MobileState | 1u);  // on
  tra1_3trace(ENV_PROCESS, "start message 0x%04X %s", v_env_StartMsg, env_OperationName(v_env_StartMsg));
  din2_02EnableInterrupt(kI2cGroups);
  hen1_33StartFrameInt0();
  // The USB process's initialisation (0x6300) and the choice of the start path join with
  // USB; the common steps of every path begin with the HECI link and the PMU driver. The
  // start cause (PMU registers 1, 5 and 6), register 54 and the defence count join with
  // the start types.
  heci0_0InitReq(kEnvSemaphore, ENV_PROCESS);
  dpc_0InitPMU();
  hen1_StartDisplay();
  // The clock starts here until the power-on sequence's own step (after the battery
  // handler's confirm) takes its place.
  hen1_StartClock();
  v_env_InitMode = v_env_StartMsg == HARI_ENV_INIT_TAT_REQ || v_env_StartMsg == HARI_ENV_INIT_SSITT_REQ ? 1 : 0;
  hen1_22StartModeAndInitParamReq();
  hen1_29InitSystemInd();
  return nullptr;
}

// A category is mounted: category 1 lets the parameters come (0x092C, the measurement
// process's answer, joins with it).
const t_OperationDescriptor* hen1_30InitSystemRsp(t_FsmObject* obj) {
  const u8 category = reinterpret_cast<const t_VMMountVolMsgData*>(obj->u_ReceivedObj.p_MessageAddress)->category;
  tra1_3trace(ENV_PROCESS, "volume category %u mounted", unsigned(category));
  if (category == VOL_PARAM) hen1_23SendInitParamReq(kSettingsSection);
  return nullptr;
}

const t_OperationDescriptor* hen1_35VolMountErrHandler(t_FsmObject* obj) {
  const u8 category = reinterpret_cast<const t_VMMountVolMsgData*>(obj->u_ReceivedObj.p_MessageAddress)->category;
  tra1_3trace(ENV_PROCESS, "volume category %u not mounted", unsigned(category));
  if (category == VOL_PARAM || category == VOL_SYSTEM) {
    din3_0GeneralDefense(DIN_FATAL, 0x3C012300u + category, 0, 0);
  } else {
    din3_0GeneralDefense(DIN_NON_FATAL, category == VOL_APPLICATION ? 0x3C012303u : 0x3C0123FFu, 0, 0);
  }
  return nullptr;
}

// The parameters are there: section 15 first, then the others while the cyclic process
// reads the amplifier identity. (The clock's automatic power-on, Bluetooth, the band
// selection join with their processes.)
const t_OperationDescriptor* hen1_07InitParamSettingsCnf(t_FsmObject* obj) {
  const u32 mask = reinterpret_cast<const t_pmg_InitParamReq*>(obj->u_ReceivedObj.p_MessageAddress)->v_SectionTable;
  tra1_3trace(ENV_PROCESS, "parameter sections 0x%08X loaded", unsigned(mask));
  if (mask != kSettingsSection) {
    v_hen_PMGInitialised = 1;
    hen1_StartKeypad();  // its section is loaded now
    return nullptr;
  }
  hen1_23SendInitParamReq(kOtherSections);
  Rtk05_2SendMsgToProcess(ENV_PROCESS, CYC_PROCESS, CYC_READ_PA_IDENT_REQ, RtkGetMemory(sizeof(t_MsgHeader)));
  v_env_E2pInitialised = 1;
  return nullptr;
}

// The amplifier identity is read: the hardware layer with layer 1's frame routine as its
// frame function (only while the frame function is still the empty procedure), then the
// serial line, so that the trace link and the factory port open. (The power manager's
// preparation and audio join with their processes.)
const t_OperationDescriptor* hen1_09SemMobiPrmInitAllExceptStgCnf(t_FsmObject*) {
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
    RTK_FSM_ROW(hen1_07InitParamSettingsCnf, nullptr, MOBI_PMG_INIT_PARAM_CNF),
    RTK_FSM_ROW(hen1_09SemMobiPrmInitAllExceptStgCnf, nullptr, CYC_READ_PA_IDENT_CNF),
    RTK_FSM_ROW(hen1_27AppServicesInit, nullptr, MIS_INIT_CNF),
    RTK_FSM_ROW(hen1_30InitSystemRsp, nullptr, MOBI_VOLMAN_MOUNTVOL_CNF),
    RTK_FSM_ROW(hen1_35VolMountErrHandler, nullptr, MOBI_VOLMAN_MOUNTVOL_ERR),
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
    {MOBI_PMG_INIT_PARAM_CNF, "MOBI_PMG_INIT_PARAM_CNF"},
    {MOBI_VOLMAN_MOUNTVOL_CNF, "MOBI_VOLMAN_MOUNTVOL_CNF"},
    {MOBI_VOLMAN_MOUNTVOL_ERR, "MOBI_VOLMAN_MOUNTVOL_ERR"},
    {CYC_READ_PA_IDENT_CNF, "CYC_READ_PA_IDENT_CNF"},
};
constexpr t_StateName a_env_StateNames[] = {{s_env_Init, "s_env_Init"}};
}  // namespace

const t_ProcessNames s_NAMES_ENV = {"ENV", a_env_StateNames, a_env_OperationNames, a_mis_OperationNames};

const char* env_OperationName(t_OperationType operation) { return NameOf(a_env_OperationNames, operation); }
