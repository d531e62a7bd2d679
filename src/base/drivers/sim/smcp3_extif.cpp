// SMCPROC's external SIM interface: the power-management chip's SIM supply, reached with
// the chip's register calls through HECI on SMCPROC's semaphore, and its four interrupts
// (SIM ready, undervoltage, extraction, insertion), whose routines run in HECI's task and
// only set the cause and SMCPROC's task event. Also the battery measurement that decides
// what an undervoltage means.
#include <cstring>

#include "adc/ha2d.h"
#include "pmu/heci.h"
#include "sim/husim.h"
#include "smcp_internal.h"

namespace {

constexpr u8 kRegControl = 44;
constexpr u8 kRegStatus = 45;
constexpr u8 kPresent = 0x02;
constexpr u8 kLevel3V = 0x01;
constexpr u8 kEnabled = 0x10;
constexpr u8 kLowPower = 0x20;
constexpr u32 kIntReady = 0x200000, kIntUndervoltage = 0x10000, kIntExtracted = 0x40000, kIntInserted = 0x20000;

u8 read_reg(u8 reg) {
  u8 v = 0;
  heci1_5ReadRegister(SMCP_HECI_SEMAPHORE, SMCP_PROCESS, reg, &v, 1);
  return v;
}

void event(u32 cause) {
  g_smcp.interface_event_cause = cause;
  RtkSetEvent(g_smcp.own_task, 0);  // SMCPROC owns the task's first user events
}
void smcp3_1SimReady() { event(161); }
void smcp3_2SimUndervoltage() { event(162); }
void smcp3_3CardExtracted() { event(163); }
void smcp3_4CardInserted() { event(164); }

}  // namespace

t_smcp_InterfaceState smcp3_PowerInterface(u8 voltage) {
  if ((read_reg(kRegStatus) & kPresent) == 0) return SMCP_IF_ABSENT;
  const u8 control = read_reg(kRegControl);
  if ((control & kEnabled) != 0) {
    heci1_9ModifyBitRegister(SMCP_HECI_SEMAPHORE, SMCP_PROCESS, kRegControl, kLevel3V, voltage == 1 ? 1 : 0);
    return SMCP_IF_UP;
  }
  heci0_30SetInterruptFunction(SMCP_HECI_SEMAPHORE, SMCP_PROCESS, kIntReady, smcp3_1SimReady);
  heci0_30SetInterruptFunction(SMCP_HECI_SEMAPHORE, SMCP_PROCESS, kIntUndervoltage, smcp3_2SimUndervoltage);
  heci0_30SetInterruptFunction(SMCP_HECI_SEMAPHORE, SMCP_PROCESS, kIntExtracted, smcp3_3CardExtracted);
  heci0_30SetInterruptFunction(SMCP_HECI_SEMAPHORE, SMCP_PROCESS, kIntInserted, smcp3_4CardInserted);
  heci0_1EnableInterrupt(SMCP_HECI_SEMAPHORE, SMCP_PROCESS, kIntReady | kIntUndervoltage | kIntExtracted | kIntInserted);
  const u8 value = voltage == 1 ? 29 : 28;
  heci1_6WriteRegister(SMCP_HECI_SEMAPHORE, SMCP_PROCESS, kRegControl, &value, 1);
  return SMCP_IF_RAMPING;
}

void smcp3_InterfaceOff() {
  if ((read_reg(kRegControl) & kEnabled) == 0) return;
  heci1_9ModifyBitRegister(SMCP_HECI_SEMAPHORE, SMCP_PROCESS, kRegControl, kEnabled, 0);
  hUSIM_TimeDelay(15);
}

void smcp3_LowPowerOff() { heci1_9ModifyBitRegister(SMCP_HECI_SEMAPHORE, SMCP_PROCESS, kRegControl, kLowPower, 0); }

void smcp3_DisableUndervoltage() { heci0_2DisableInterrupt(SMCP_HECI_SEMAPHORE, SMCP_PROCESS, kIntUndervoltage); }

void smcp3_RequestBatteryVoltage() {
  auto* r = static_cast<t_Ha2dReadRequest*>(RtkGetMemory(sizeof(t_Ha2dReadRequest)));
  std::memset(reinterpret_cast<u8*>(r) + sizeof(t_MsgHeader), 0, sizeof *r - sizeof(t_MsgHeader));
  r->v_RequestedAdc = HA2D_BATTERY_VOLTAGE;
  r->v_RequestId = g_smcp.bat_request_id++;
  r->v_RequesterId = SMCP_PROCESS;
  r->v_AdcMode = 1;
  r->v_MeasTime = HA2D_TIME_NEXT_SLOT;
  Rtk05_2SendMsgToProcess(SMCP_PROCESS, HA2D_PROCESS, MOBI_HA2D_READ_REQ, r);
}
