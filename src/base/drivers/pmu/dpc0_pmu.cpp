// The power-control module (see pmu/dpc.h): supplies and the microphone bias.
#include "accessory/hacd.h"
#include "drivers/kid.h"
#include "init/defense.h"
#include "pmu/dpc.h"
#include "pmu/heci.h"
#include "trace/trace.h"

u8 v_dpc_KeypadBacklightOn = 0;
u8 v_dpc_HAUMicBiasOn = 0;
u8 v_dpc_HACDAccDetOn = 0;

namespace {

struct t_dpc_CallerSem {
  t_ProcessName process;
  t_SemaphoreId sem;
};
constexpr t_dpc_CallerSem kCallers[] = {{9, 23}, {36, 24}, {65, 25}, {67, 33}, {10, 28}, {17, 29}, {68, 31}};
constexpr t_SemaphoreId kPowerCodeSem = 477;
constexpr t_ProcessName kPowerCodeRequester = 75;

t_ProcessName caller() {
  t_ProcessIdentityFields id{};
  Rtk05_12GetCurrentProcessIdentity(&id);
  return id.v_ProcessName;
}

void write(u8 reg, u8 value) { heci1_6WriteRegister(dpc_CallerSemaphore(), caller(), reg, &value, 1); }
void write_block(u8 reg, const u8* values, u8 n) { heci1_6WriteRegister(dpc_CallerSemaphore(), caller(), reg, values, n); }
void modify(u8 reg, u8 mask, u8 set) { heci1_9ModifyBitRegister(dpc_CallerSemaphore(), caller(), reg, mask, set); }

// The regulator values of this board; the reference board's variant is used only when the
// board check answers 1, which it never does here.
constexpr u8 kRegulators[14] = {0xF8, 0xE0, 0x94, 0xF1, 0xE0, 0x20, 0x93, 0x93, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00};
constexpr u8 kRegulatorsReference[14] = {0xF8, 0xE0, 0x29, 0x11, 0x20, 0x20, 0x93, 0x93, 0x03, 0x18, 0x0D, 0x01, 0x01, 0x00};
constexpr u8 kRegs61[3] = {0x13, 0xF8, 0x18};
constexpr u8 kRegs42[2] = {0x3F, 0x06};
constexpr u32 kBoardCheckReference = 1;
u32 board_check() { return 2; }

constexpr u32 kKeypadBacklightGpio = 25;

}  // namespace

t_SemaphoreId dpc_CallerSemaphore() {
  const t_ProcessName p = caller();
  for (const t_dpc_CallerSem& c : kCallers) {
    if (c.process == p) return c.sem;
  }
  return kPowerCodeSem;
}

void dpc_InitData() {
  v_dpc_CurrentMainLcdBacklightLevel = 255;
  for (u8& b : a_dpc_Backlight_Status) b = 255;
  v_dpc_MainLcdBacklightOn = 0;
  v_dpc_BacklightOn = 0;
  v_dpc_MainLcd_StandByModeStatus = 0;
  v_dpc_KeypadBacklightOn = 0;
  v_dpc_HAUMicBiasOn = 0;
  v_dpc_HACDAccDetOn = 0;
}

void dpc_0InitPMU() {
  write_block(22, board_check() == kBoardCheckReference ? kRegulatorsReference : kRegulators, 14);
  write_block(61, kRegs61, 3);
  write_block(42, kRegs42, 2);
  write(53, 0x55);
  const t_ProcessName me = caller() != RTK_PROCESS_NONE ? caller() : kPowerCodeRequester;
  heci0_30SetInterruptFunction(dpc_CallerSemaphore(), me, 1u << 7, dpc_57HighTempInt);
  heci0_1EnableInterrupt(dpc_CallerSemaphore(), me, 1u << 7);
  write(65, 0x80);
  modify(5, 0x20, 1);
  tra1_3trace(HECI_PROCESS, "PMU initialised");
}

void dpc_54AudioAmpOn() { write(25, 0x31); }
void dpc_55AudioAmpOff() { write(25, 0x11); }
void dpc_60BlueTooth_On() { write(26, 0xF8); }
void dpc_61BlueTooth_Off() { write(26, 0x38); }
void dpc_78SetUSBRegulatorON() { write(22, 0xF8); }
void dpc_77SetUSBRegulatorOff() { write(22, 0x38); }

void dpc_30KeypadBacklightOn() {
  write(63, 0xF8);
  kid3_04Ioctl(GPIO, kKeypadBacklightGpio / 32, 3, kKeypadBacklightGpio % 32);
  v_dpc_KeypadBacklightOn = 1;
}

void dpc_31KeypadBacklightOff() {
  write(63, 0x18);
  kid3_04Ioctl(GPIO, kKeypadBacklightGpio / 32, 4, kKeypadBacklightGpio % 32);
  v_dpc_KeypadBacklightOn = 0;
}

void dpc_46CameraSupply_OnOff(u8 kind, u8 on) {
  switch (kind) {
    case 0: write(61, on != 0 ? 0xE6 : 0x06); break;
    case 1: write(61, on != 0 ? 0xF3 : 0x13); break;
    case 2: write(22, on != 0 ? 0xE9 : 0x09); break;
    default: break;
  }
}

void dpc_58SwitchREC2Mode(u8 mode) {
  if (mode > 1) return;
  modify(5, 0x40, mode);
}

void dpc_52MicBiasOn(u8 owner) {
  modify(5, 0x40, 0);
  modify(5, 0x04, 1);
  if (owner == DPC_OWNER_AUDIO) v_dpc_HAUMicBiasOn = 1;
  if (owner == DPC_OWNER_ACCESSORY) v_dpc_HACDAccDetOn = 1;
  if (owner == DPC_OWNER_AUDIO) hacd0_34CheckAccessoryStatusAfterModeChange(HACD_RECHECK_ARG);
}

void dpc_53MicBiasOff(u8 owner) {
  if (owner == DPC_OWNER_AUDIO) v_dpc_HAUMicBiasOn = 0;
  if (owner == DPC_OWNER_ACCESSORY) v_dpc_HACDAccDetOn = 0;
  if (v_dpc_HAUMicBiasOn == 0 && v_dpc_HACDAccDetOn == 0) {
    modify(5, 0x04, 0);
    modify(5, 0x40, 1);
  }
  if (owner == DPC_OWNER_AUDIO) hacd0_34CheckAccessoryStatusAfterModeChange(HACD_RECHECK_ARG);
}

void dpc_57HighTempInt() { din3_0GeneralDefense(DIN_FATAL, DPC_ERR_HIGH_TEMPERATURE, 0, 0); }
