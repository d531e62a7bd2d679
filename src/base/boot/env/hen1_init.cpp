// ENV's initialisation state: the start message and the power-on chain.
//
//   s_env_Init: every start message (0x0910, 0x0918, 0x0920, 0x0928, 0x0930) ->
//     hen1_41InitOnReq, stay. Any other operation: hen5_109SemError (traced, ignored).
//
// hen1_41InitOnReq enables the I2C interrupt groups, starts the TDMA frame interrupt with an
// empty frame routine (so that the kernel tick runs from here on) and asks the USB process
// to initialise. Its confirm chooses the start path; every path runs the common steps (the
// HECI link and the PMU driver, the count of fatal errors, the start cause, the imaging
// services and the display handler and, on the normal path, the LCD with its backlight,
// the flash manager's start mode, the volumes). Then, by confirms:
//
//   volume manager initialised (callback) -> mount category 1 (6B10)
//   6B11 category 1 mounted               -> parameters, section 15 first (7100, 0x8000)
//   7101 for 0x8000                        -> the other sections (7100, 0xFFFF7FFF),
//                                             Bluetooth, the amplifier identity (1F88)
//   7101 for the other sections            -> the keypad handler (2202)
//   1F89 identity read                     -> power manager, hardware layer, serial line
//   13E9 serial line configured            -> the trace link (C500)
//   C501 trace link ready                  -> the saved defence counters (7108, 3585)
//   7109 counters read                     -> the battery handler (4100)
//   4101 battery handler ready             -> the operational state; clock, SIM, PMU
//                                             interrupts, accessories, battery, melody,
//                                             radio temperature, volume category 2
//   6B11 category 2 mounted (operational)  -> MOBI_ENV_START_IND to 37, category 3
#include "env/env.h"

#include <cstring>

#include "accessory/hacd.h"
#include "battery/hbat.h"
#include "clock/hclk.h"
#include "display/hsc.h"
#include "display/lcd.h"
#include "fm/hfm.h"
#include "drivers/dpw.h"
#include "drivers/kid.h"
#include "env_internal.h"
#include "hwlayer/hwlgpm.h"
#include "imaging/gis.h"
#include "init/defense.h"
#include "init/din_status.h"
#include "kernel/rtk.h"
#include "keypad/hkbd.h"
#include "layer1/l1s.h"
#include "media_recorder/dsys.h"
#include "pmu/dpc.h"
#include "pmu/heci.h"
#include "power/dpw_pm.h"
#include "serial/mis.h"
#include "sim/sap.h"
#include "startup/din_int.h"
#include "startup/din_services.h"
#include "startup/startup.h"
#include "storage/fmm.h"
#include "storage/param.h"
#include "storage/pmg.h"
#include "storage/volman.h"
#include "trace/trace.h"
#include "trace/trace_process.h"

t_OperationType v_env_StartMsg = 0;
u32 v_hen_RamdumpOn = 0;
u8 s_env_MobileState = 0;
u8 v_env_PhaseSwitchoff = 0;
u32 v_hen_GCFTESTMODE = 0;

u8 v_env_InitMode = 0;
u8 v_env_VolCategory = 0;
u8 v_env_E2pInitialised = 0;
u8 v_hen_PMGInitialised = 0;
u8 v_env_InitType = 0;
u8 v_env_AccessStartType = 0;
u8 v_env_OnkeyInhibition = 0;
u32 v_hen_AccessoryPlugged = 0;
u8 v_hen_PowerOn_OffPlugged = 0;
u8 v_env_LowBattery = 0;
u8 v_hen_DefenseSaveMode = 0;
u8 v_hen_DBGNumberOfErrors = 0;
u8 v_hen_DBGLastErrorIndex = 0;
u8 v_env_UsbStatus = 0;
u8 v_env_UsbTestMode = 0;
u8 v_env_UsbTestModeNormal = 0;
t_Fint0Function p_env_Fint0Function = nullptr;

void hen_InitData() {
  v_env_StartMsg = 0;
  v_hen_RamdumpOn = 0;
  v_env_PhaseSwitchoff = 0;
  v_hen_GCFTESTMODE = 0;
  v_env_InitMode = 0;
  v_env_VolCategory = 0;
  v_env_E2pInitialised = 0;
  v_hen_PMGInitialised = 0;
  v_env_InitType = 0;
  v_env_AccessStartType = 0;
  v_env_OnkeyInhibition = 0;
  v_hen_AccessoryPlugged = 0;
  v_hen_PowerOn_OffPlugged = 0;
  v_env_LowBattery = 0;
  v_hen_DefenseSaveMode = 0;
  v_hen_DBGNumberOfErrors = 0;
  v_hen_DBGLastErrorIndex = 0;
  v_env_UsbStatus = 0;
  v_env_UsbTestMode = 0;
  v_env_UsbTestModeNormal = 0;
  p_env_Fint0Function = nullptr;
  hen0_InitData();
  hen3_InitData();
  hen7_InitData();
}

void hen_ClearProtected() { s_env_MobileState = 0; }

// ---- helpers used by every ENV file ---------------------------------------------------------------
void hen_Send(t_ProcessName to, t_OperationType op, void* message) { Rtk05_2SendMsgToProcess(ENV_PROCESS, to, op, message); }

void hen_SendEmpty(t_ProcessName to, t_OperationType op) { hen_Send(to, op, RtkGetMemory(sizeof(t_MsgHeader))); }

void hen_StartTimer(t_OperationType op, u32 ticks, u32 precision) {
  RtkStartTimer(ENV_TIMER(op), Rtk06_3DetermineTaskNumber(ENV_PROCESS), ticks, 0, precision);
}

void hen_StopTimer(t_OperationType op) { RtkStopTimer(ENV_TIMER(op)); }

u8 hen_ReadPmu(u8 reg) {
  u8 value = 0;
  heci1_5ReadRegister(ENV_SEMAPHORE, ENV_PROCESS, reg, &value, 1);
  return value;
}

void hen_WritePmu(u8 reg, u8 value) { heci1_6WriteRegister(ENV_SEMAPHORE, ENV_PROCESS, reg, &value, 1); }

void hen_MountCategory(u8 category) {
  v_env_VolCategory = category;
  auto* m = static_cast<t_VMMountVolMsgData*>(RtkGetMemory(sizeof(t_VMMountVolMsgData)));
  m->category = category;
  hen_Send(VOLMAN_PROCESS, MOBI_VOLMAN_MOUNTVOL_REQ, m);
}

u32 hen_ParamWord(t_hee_BlockNameId block) {
  const u8* b = hfd2_30ReadBlockNameInRamImage(block);
  if (b == nullptr) return 0;
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<u32>(b[3]) << 24);
}

u8 hen_ParamByte(t_hee_BlockNameId block) {
  const u8* b = hfd2_30ReadBlockNameInRamImage(block);
  return b != nullptr ? b[0] : 0;
}

void hen_SendStartInd() {
  auto* ind = static_cast<t_env_StartInd*>(RtkGetMemory(sizeof(t_env_StartInd)));
  ind->v_StartInfo = v_env_AccessStartType;
  hen_Send(ENV_ACC_PROCESS, MOBI_ENV_START_IND, ind);
  tra1_3trace(ENV_PROCESS, "start announced: start type %u", unsigned(v_env_AccessStartType));
}

namespace {

constexpr u32 kI2cGroups = 0x10000000 | 0x40;
constexpr u32 kPmuInterruptGroup = 0x40000000;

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
  hen_Send(MIS_PROCESS, MIS_INIT_REQ, req);
}

// Asks the clock handler to start (start type 1).
void hen1_StartClock() {
  auto* req = static_cast<t_clk_InitReq*>(RtkGetMemory(sizeof(t_clk_InitReq)));
  req->v_clk_InitType = 1;
  hen_Send(CLK_PROCESS, CLK_INIT_REQ, req);
}

// The flash manager's start mode (0 normal, 1 for the test starts).
void hen1_22StartModeAndInitParamReq() {
  auto* ind = static_cast<t_fmm_StartModeInd*>(RtkGetMemory(sizeof(t_fmm_StartModeInd)));
  ind->v_StartMode = v_env_InitMode;
  hen_Send(FMM_PROCESS, MOBI_FMM_INIT_START_MODE_IND, ind);
}

// The volume manager has initialised (runs in its task): category 1 comes next.
void hen1_32InitVolumeRspCallBack(s32 result) {
  tra1_3trace(ENV_PROCESS, "volumes initialised (%d)", int(result));
  hen_MountCategory(VOL_PARAM);
}

void hen1_29InitSystemInd() {
  auto* m = static_cast<t_VolmanMsgData*>(RtkGetMemory(sizeof(t_VolmanMsgData)));
  m->fp_callback = hen1_32InitVolumeRspCallBack;
  m->p_data = nullptr;
  hen_Send(VOLMAN_PROCESS, MOBI_VOLMAN_INIT_REQ, m);
}

// Asks the parameter manager to check and load the sections of the mask. (In the test
// modes the request goes in the factory-test process's name once ENV's test states take
// its confirm.)
void hen1_23SendInitParamReq(u32 mask) {
  auto* m = static_cast<t_pmg_InitParamReq*>(RtkGetMemory(sizeof(t_pmg_InitParamReq)));
  m->v_SectionTable = mask;
  hen_Send(PMG_PROCESS, MOBI_PMG_INIT_PARAM_REQ, m);
}

constexpr u32 kSettingsSection = 0x8000;  // section 15 first
constexpr u32 kOtherSections = 0xFFFF7FFF;

// ---- the start cause ----------------------------------------------------------------------------------
// PMU register 1 (status, cleared by reading), 5 and 6 as they were before the PMU driver
// started.
struct StartRegisters {
  u8 r1, r5, r6;
};

// Decides v_env_InitType and the handset state for a normal start; false when nothing
// valid started the handset (the caller switches off).
bool hen1_DecideNormalStart(const StartRegisters& regs) {
  const bool charger = hacd0_13ChargerState() != 0;
  if ((regs.r1 & 0x08) != 0 && (regs.r5 & 0x10) != 0) {
    v_env_InitType = 2;
    s_env_MobileState = ENV_MOBILE_ON | ENV_MOBILE_ALARM;
  } else if (din2_Protected()->v_din2_WatchdogExpired != 0) {
    v_env_InitType = 3;
    s_env_MobileState = static_cast<u8>(ENV_MOBILE_ON | (charger ? ENV_MOBILE_PLUGGED : 0));
  } else if (hacd0_14JigState() != 0) {
    v_env_InitType = 7;
    s_env_MobileState = ENV_MOBILE_ON;
  } else if (charger && (regs.r1 & 0x70) == 0) {
    v_env_InitType = 4;
    s_env_MobileState = ENV_MOBILE_PLUGGED;
  } else if ((regs.r1 & 0x70) == 0 && (regs.r6 & 0x01) != 0 && !charger) {
    return false;
  } else {
    v_env_InitType = 1;
    s_env_MobileState = ENV_MOBILE_ON;
  }
  return true;
}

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

// The common steps of every start path.
void hen1_CommonSteps(u8 init_mode) {
  // 1. The HECI link; the start cause is read before the PMU driver changes the chip.
  heci0_0InitReq(ENV_SEMAPHORE, ENV_PROCESS);
  StartRegisters regs{hen_ReadPmu(1), hen_ReadPmu(5), hen_ReadPmu(6)};
  dpc_0InitPMU();
  // 2. Too many fatal errors without a quiet minute: off at once.
  if (v_din_NbGeneralDefense > 3) {
    static constexpr t_OperationType kStarts[] = {HARI_ENV_INIT_ON_REQ, HARI_ENV_INIT_ERROR_REQ, HARI_ENV_INIT_RESTART_REQ,
                                                  HARI_ENV_INIT_TAT_REQ, HARI_ENV_INIT_SSITT_REQ};
    u8 cause = ENV_CAUSE_TOO_MANY_ERRORS_NORMAL;
    for (u8 i = 0; i < 5; ++i) {
      if (kStarts[i] == v_env_StartMsg) cause = static_cast<u8>(ENV_CAUSE_TOO_MANY_ERRORS_NORMAL + i);
    }
    tra1_3trace(ENV_PROCESS, "%u fatal errors since the last quiet minute: switching off", unsigned(v_din_NbGeneralDefense));
    v_PowerOffCause = cause;
    v_din_NbGeneralDefense = 0;
    hen3_17SwitchOffTooManyBlockingDefenses();
  }
  // 3.
  hen_WritePmu(54, 1);
  // 4. Start type and handset state.
  switch (v_env_StartMsg) {
    case HARI_ENV_INIT_ON_REQ:
      if (v_env_UsbTestModeNormal != 0) {
        v_env_InitType = 1;
        s_env_MobileState = ENV_MOBILE_ON | ENV_MOBILE_PLUGGED;
      } else if (!hen1_DecideNormalStart(regs)) {
        tra1_3trace(ENV_PROCESS, "no valid power-on cause: switching off");
        v_PowerOffCause = ENV_CAUSE_NO_VALID_START;
        din3_0GeneralDefense(DIN_NON_FATAL, 0x3C010100u, 0, 0);
        hen3_17SwitchOffTooManyBlockingDefenses();
      }
      break;
    case HARI_ENV_INIT_ERROR_REQ:
      v_env_InitType = 15;
      break;
    case HARI_ENV_INIT_RESTART_REQ:
      v_env_InitType = 5;
      s_env_MobileState = static_cast<u8>(s_env_MobileState | ENV_MOBILE_ON);
      break;
    default:  // the test starts
      v_env_InitType = 1;
      s_env_MobileState = static_cast<u8>(s_env_MobileState | ENV_MOBILE_ON);
      break;
  }
  const bool on = (s_env_MobileState & ENV_MOBILE_ON) != 0;
  const bool alarm = (s_env_MobileState & ENV_MOBILE_ALARM) != 0;
  p_env_Fint0Function = on && !alarm ? l1s58_9TdmaInterrupt : din0_5NullProcedure;
  tra1_3trace(ENV_PROCESS, "init type %u, handset state 0x%02X", unsigned(v_env_InitType), unsigned(s_env_MobileState));
  // 5.
  hen1_StartDisplay();
  v_env_InitMode = init_mode;
  hen1_22StartModeAndInitParamReq();
  hen1_29InitSystemInd();
}

const t_OperationDescriptor* hen1_41InitOnReq(t_FsmObject* obj) {
  v_env_StartMsg = RtkObjectOperation(obj);
  tra1_3trace(ENV_PROCESS, "start message 0x%04X %s", v_env_StartMsg, env_OperationName(v_env_StartMsg));
  din2_02EnableInterrupt(kI2cGroups);
  hen1_33StartFrameInt0();
  hen_SendEmpty(USB_PROCESS_FOR_ENV, ENV_USB_INIT_REQ);
  return nullptr;
}

// The USB process has initialised: the start path.
const t_OperationDescriptor* hen1_42UrtkInitCnf(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_env_UsbInitCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  v_env_UsbStatus = cnf->v_Status;
  v_env_UsbTestMode = cnf->v_TestMode;
  if (v_env_UsbStatus == 'O' && v_env_UsbTestMode == 0xB0) {
    v_env_UsbTestModeNormal = 1;
    v_env_StartMsg = HARI_ENV_INIT_ON_REQ;
  }
  switch (v_env_StartMsg) {
    case HARI_ENV_INIT_ON_REQ:
    case HARI_ENV_INIT_ERROR_REQ:
      hen1_CommonSteps(0);
      return s_env_Init;
    case HARI_ENV_INIT_RESTART_REQ:
      if (v_din_RestartCause != DIN_RESTART_SOFTWARE) din3_0GeneralDefense(DIN_FATAL, 0x3C010C00u | v_din_RestartCause, 0, 0);
      hen1_CommonSteps(0);
      return s_env_Init;
    case HARI_ENV_INIT_TAT_REQ:
    case HARI_ENV_INIT_SSITT_REQ:
      // The factory-test states join with the factory test; the test starts run the
      // common chain in test mode.
      hen1_CommonSteps(1);
      return s_env_Init;
    default:
      din3_0GeneralDefense(DIN_FATAL, 0x3C012A00u, 0, 0);
      return s_env_Init;
  }
}

// A category is mounted: category 1 lets the parameters come.
const t_OperationDescriptor* hen1_30InitSystemRsp(t_FsmObject* obj) {
  const u8 category = reinterpret_cast<const t_VMMountVolMsgData*>(obj->u_ReceivedObj.p_MessageAddress)->category;
  tra1_3trace(ENV_PROCESS, "volume category %u mounted", unsigned(category));
  if (category == VOL_PARAM) hen1_23SendInitParamReq(kSettingsSection);
  return nullptr;
}

// The parameters are there: section 15 first, then the others while Bluetooth starts and
// the cyclic process reads the amplifier identity.
const t_OperationDescriptor* hen1_07InitParamSettingsCnf(t_FsmObject* obj) {
  const u32 mask = reinterpret_cast<const t_pmg_InitParamReq*>(obj->u_ReceivedObj.p_MessageAddress)->v_SectionTable;
  tra1_3trace(ENV_PROCESS, "parameter sections 0x%08X loaded", unsigned(mask));
  if (mask != kSettingsSection) {
    v_hen_PMGInitialised = 1;
    hen1_StartKeypad();  // its section is loaded now
    return nullptr;
  }
  hen1_23SendInitParamReq(kOtherSections);
  hen_SendEmpty(ENV_BT_PROCESS, MOBI_ENV_BT_INIT_REQ);
  hen_SendEmpty(CYC_PROCESS, CYC_READ_PA_IDENT_REQ);
  v_env_E2pInitialised = 1;
  return nullptr;
}

// The amplifier identity is read: the power manager, the hardware layer with the frame
// function the start chose, then the serial line. (Audio joins with its process.)
const t_OperationDescriptor* hen1_09SemMobiPrmInitAllExceptStgCnf(t_FsmObject*) {
  switch (v_env_InitType) {
    case 1: case 2: case 3: case 4: case 5: case 7: case 15:
      v_dpw_FrameInterruptInSleep = 1;
      v_dpw_AskedSleepTime = DPW_ASKED_NONE;
      dpw_SetSleepBits(DPW_VETO_START_UP);
      break;
    default:
      din3_0GeneralDefense(DIN_FATAL, 0x3C010900u, 0, 0);
      break;
  }
  din2_29StartWDTimer();
  hwlgpm1_0Init();
  if (p_hwlgpm_CurrentFint0Function == din0_5NullProcedure && p_env_Fint0Function != nullptr) {
    p_hwlgpm_CurrentFint0Function = p_env_Fint0Function;
  }
  hen1_SendSerialConfiguration();
  return nullptr;
}

// The serial line is configured: the trace link comes next.
const t_OperationDescriptor* hen1_27AppServicesInit(t_FsmObject*) {
  tra1_3trace(ENV_PROCESS, "serial line configured");
  hen1_10SendTraceInitReq();
  return nullptr;
}

// The trace link is ready: the saved defence counters.
const t_OperationDescriptor* hen1_13SemPrmReadBlockReq(t_FsmObject*) {
  tra1_3trace(ENV_PROCESS, "trace link ready");
  auto* req = static_cast<t_pmg_ReadBlockNameReq*>(RtkGetMemory(sizeof(t_pmg_ReadBlockNameReq)));
  req->v_BlockName = ENV_DEFENCE_COUNT_BLOCK;
  hen_Send(PMG_PROCESS, MOBI_PMG_READ_BLOCKNAME_REQ, req);
  return nullptr;
}

// The defence counters: saving may begin; the battery handler starts.
const t_OperationDescriptor* hen1_11SemPrmReadBlockCnf(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_pmg_ReadBlockNameCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  hen5_TakeDefenceCounters(cnf->a_Data[0], cnf->a_Data[1]);
  if (v_env_InitType == 3 || v_env_InitType == 15) hen5_5ErrorCodeSaving();
  hen5_7SaveDefenses();
  if (v_din_NbGeneralDefense > 2) {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x3C010B00u, 0, 0);
    hen_StartTimer(ENV_SWOFF_TIMER_OP, ENV_SWOFF_TICKS, 2);
    return s_env_Switch_Off;
  }
  hen_StartTimer(ENV_RECONF_TIMER_OP, ENV_RECONF_TICKS, 109);
  auto* req = static_cast<t_hbat_InitReq*>(RtkGetMemory(sizeof(t_hbat_InitReq)));
  req->v_MobileStart = v_env_InitType == 3 || v_env_InitType == 15 ? 128 : 0;
  req->v_InitType = v_env_InitType;
  hen_Send(HBAT_PROCESS, MOBI_HBAT_INIT_REQ, req);
  return s_env_Init;
}

// The PMU's interrupts for the on-key and the low battery.
void hen1_28InitPMUIntTreatment(bool low_battery) {
  heci0_2DisableInterrupt(ENV_SEMAPHORE, ENV_PROCESS, 0x71);
  heci0_30SetInterruptFunction(ENV_SEMAPHORE, ENV_PROCESS, ENV_PMU_ONKEY_1S, hen0_5Onkey_1s_Interrupt);
  if (low_battery) heci0_30SetInterruptFunction(ENV_SEMAPHORE, ENV_PROCESS, ENV_PMU_LOWBAT, hen0_8LowBat_Interrupt);
  heci0_30SetInterruptFunction(ENV_SEMAPHORE, ENV_PROCESS, ENV_PMU_ONKEY_PRESSED, hen0_9OnKeyPressed);
  heci0_30SetInterruptFunction(ENV_SEMAPHORE, ENV_PROCESS, ENV_PMU_ONKEY_RELEASED, hen0_10OnKeyReleased);
  heci0_1EnableInterrupt(ENV_SEMAPHORE, ENV_PROCESS, low_battery ? 0x71 : 0x70);
}

}  // namespace

void hen1_ProgramPmuInterrupts(bool low_battery) {
  hen1_28InitPMUIntTreatment(low_battery);
  din2_02EnableInterrupt(kPmuInterruptGroup);
}

// Asks the trace process to open its link to the PC tracer found at start-up, or answers
// itself when the trace is not used.
void hen1_10SendTraceInitReq() {
  if (hen_ParamByte(ENV_TRACE_UNUSED_BLOCK) != 0) {
    hen_SendEmpty(ENV_PROCESS, TRA_INIT_CNF);
    return;
  }
  auto* req = static_cast<t_tra_InitReq*>(RtkGetMemory(sizeof(t_tra_InitReq)));
  req->v_PCPresence = v_din_PC_Tracer_Presence;
  req->v_PCPresence_byte = v_din_TraceType;
  hen_Send(TRA_PROCESS, TRA_INIT_REQ, req);
}

namespace {

// The battery handler is ready: the state and start type; the rest of the system starts.
const t_OperationDescriptor* hen1_12SemHbatInitCnf(t_FsmObject*) {
  v_hen_RamdumpOn = hen_ParamWord(ENV_RAMDUMP_BLOCK);
  const u8* causes = hfd2_30ReadBlockNameInRamImage(ENV_CAUSES_BLOCK);
  if (causes != nullptr) {
    tra1_3trace(ENV_PROCESS, "last power-off cause %u", unsigned(causes[(hen_ParamByte(ENV_CAUSE_NEXT_BLOCK) + 7) % 8]));
  }
  const bool on = (s_env_MobileState & ENV_MOBILE_ON) != 0;
  const bool charger = hacd0_13ChargerState() != 0;
  const t_OperationDescriptor* next = s_env_OnUnplugged;
  switch (v_env_InitType) {
    case 2:
      next = s_env_Wake_Up;
      v_env_AccessStartType = 65;
      break;
    case 3:
      v_env_AccessStartType = charger ? 0xA0 : 0x80;
      break;
    case 4:
      next = s_env_OffPlugged;
      v_env_AccessStartType = 66;
      break;
    case 15:
      next = on ? s_env_OnUnplugged : s_env_OffPlugged;
      if ((s_env_MobileState & ENV_MOBILE_ALARM) != 0) {
        v_env_AccessStartType = 0xC1;
      } else {
        v_env_AccessStartType = on ? (charger ? 0xA0 : 0x80) : 0xC2;
      }
      break;
    case 5:
      v_env_AccessStartType = 0;
      break;
    default:  // 1, 7
      v_env_AccessStartType = charger ? 32 : 0;
      break;
  }
  if (v_env_StartMsg == HARI_ENV_INIT_TAT_REQ) v_env_AccessStartType = 3;
  if (v_env_InitType == 1 || v_env_InitType == 7) {
    v_env_OnkeyInhibition = 1;
    hen_StartTimer(ENV_ONKEY_TIMER_OP, ENV_ONKEY_START_TICKS, 11);
  }
  hen1_StartClock();
  if (on) hen_SendEmpty(SAP_PROCESS, MOBI_SAP_INIT_IND);
  hen1_ProgramPmuInterrupts(v_env_AccessStartType != 66);
  hen_SendEmpty(HACD_PROCESS, MOBI_HACD_INIT_REQ);
  hen_SendEmpty(HBAT_PROCESS, MOBI_HBAT_START_DISCHARGE_REQ);
  hen_SendEmpty(ENV_MEL_PROCESS, ENV_MEL_INIT_REQ);
  Rtk05_2SendMsgToProcess(ENV_PROCESS, static_cast<t_ProcessIdentity>((1u << 8) | ENV_MEL_PROCESS), ENV_MEL_INIT_REQ,
                          RtkGetMemory(sizeof(t_MsgHeader)));
  hen_SendEmpty(CYC_PROCESS, CYC_START_RADIO_TEMP_TIMER_REQ);
  hen_MountCategory(VOL_SYSTEM);
  hfm0_0InitHfm();
  if (!on && (s_env_MobileState & ENV_MOBILE_PLUGGED) == 0) {
    v_PowerOffCause = ENV_CAUSE_NEITHER_ON_NOR_CHARGING;
    hen3_22AddToQueueForPowerOffCause();
    hen3_01SwitchOff();
    return s_env_Switch_Off;
  }
  tra1_3trace(ENV_PROCESS, "battery handler ready: start type %u", unsigned(v_env_AccessStartType));
  return next;
}

// The volume manager could not mount a category.
}  // namespace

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

// Category 2 is mounted in an operational state: the start is announced; category 3 next.
const t_OperationDescriptor* hen1_36MountOtherVolumes(t_FsmObject* obj) {
  const u8 category = reinterpret_cast<const t_VMMountVolMsgData*>(obj->u_ReceivedObj.p_MessageAddress)->category;
  tra1_3trace(ENV_PROCESS, "volume category %u mounted", unsigned(category));
  if (category != VOL_SYSTEM || v_env_VolCategory != VOL_SYSTEM) return nullptr;
  hen_SendStartInd();
  hen_MountCategory(VOL_APPLICATION);
  return nullptr;
}

const t_OperationDescriptor* hen5_108SemNull(t_FsmObject*) { return nullptr; }

const t_OperationDescriptor s_env_Init[] = {
    RTK_FSM_ROW(hen1_41InitOnReq, nullptr, HARI_ENV_INIT_ON_REQ),
    RTK_FSM_ROW(hen1_41InitOnReq, nullptr, HARI_ENV_INIT_ERROR_REQ),
    RTK_FSM_ROW(hen1_41InitOnReq, nullptr, HARI_ENV_INIT_RESTART_REQ),
    RTK_FSM_ROW(hen1_41InitOnReq, nullptr, HARI_ENV_INIT_TAT_REQ),
    RTK_FSM_ROW(hen1_41InitOnReq, nullptr, HARI_ENV_INIT_SSITT_REQ),
    RTK_FSM_ROW(hen1_42UrtkInitCnf, RTK_NEXT_STATE_FROM_HANDLER, ENV_USB_INIT_CNF),
    RTK_FSM_ROW(hen1_07InitParamSettingsCnf, nullptr, MOBI_PMG_INIT_PARAM_CNF),
    RTK_FSM_ROW(hen1_09SemMobiPrmInitAllExceptStgCnf, nullptr, CYC_READ_PA_IDENT_CNF),
    RTK_FSM_ROW(hen1_13SemPrmReadBlockReq, nullptr, TRA_INIT_CNF),
    RTK_FSM_ROW(hen1_11SemPrmReadBlockCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_PMG_READ_BLOCKNAME_CNF),
    RTK_FSM_ROW(hen1_12SemHbatInitCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_HBAT_INIT_CNF),
    RTK_FSM_ROW(hen2_26SemMobiEnvBatStatusInd, nullptr, MOBI_HBAT_CHARGE_LEVEL_IND),
    RTK_FSM_ROW(hen3_01EnvSwoffTim, nullptr, ENV_SWOFF_TIMER_OP),
    RTK_FSM_ROW(hen3_20SwitchOff, nullptr, MOBI_VOLMAN_UNMOUNTALL_CNF),
    RTK_FSM_ROW(hen5_108SemNull, nullptr, HARI_ENV_ONKEY_IND),
    RTK_FSM_ROW(hen0_11OnKeyDetectHandler, nullptr, HARI_ENV_ONKEY_DETECT_IND),
    RTK_FSM_ROW(hen1_27AppServicesInit, nullptr, MIS_INIT_CNF),
    RTK_FSM_ROW(hen1_30InitSystemRsp, nullptr, MOBI_VOLMAN_MOUNTVOL_CNF),
    RTK_FSM_ROW(hen1_35VolMountErrHandler, nullptr, MOBI_VOLMAN_MOUNTVOL_ERR),
    RTK_FSM_UNEXPECTED_ROW,
};
