// Charging control of the battery handler: the start and end of a charge through the
// charger driver; the backup-battery process HBACK's start.
#include "battery/dbt.h"
#include "battery/hbat.h"
#include "power/dpw_pm.h"
#include "init/defense.h"
#include "trace/trace.h"

// The charge starts with constant current, then constant voltage, under the chip's
// control; the handler enters s_hbat_CCCV_CHARGE.
const t_OperationDescriptor* hbt4_ChargeStart(u8 charger) {
  if (charger == DBT_USB) dpw0_39ChargeOverUSBEnable();
  if (charger != DBT_TRAVEL_CHARGER && charger != DBT_USB) {
    din3_0GeneralDefense(1, 0x70010700u, 0, 0);
    return s_hbat_SUSPENDED_CHARGE;
  }
  dbt1_01SetChargeMode(charger, 0, 0, 1);
  dbt1_02SetChargeHighCurrent(charger, 0, 0, 1);
  tra1_3trace(HBAT_PROCESS, "charging from the %s", charger == DBT_USB ? "USB supply" : "travel charger");
  return s_hbat_CCCV_CHARGE;
}

void hbt4_StopCharge() {
  dbt3_09DisableCCCVInterrupt();
  RtkStopTimer((static_cast<t_TimerID>(HBAT_PROCESS) << 16) | HBAT_END_OF_CHARGE_TIMER_OP);
}

namespace {
const t_OperationDescriptor* hback1_01StartInitialisation(t_FsmObject*) {
  Rtk05_2SendMsgToProcess(HBACK_PROCESS, HBAT_PROCESS, HBACK_STARTED_IND, RtkGetMemory(sizeof(t_MsgHeader)));
  return nullptr;
}
}  // namespace

const t_OperationDescriptor s_hback_INIT[] = {
    RTK_FSM_ROW(hback1_01StartInitialisation, nullptr, HBACK_START_REQ),
    RTK_FSM_UNEXPECTED_ROW,
};
const t_OperationDescriptor s_hback_CHARGE[] = {RTK_FSM_UNEXPECTED_ROW};
const t_OperationDescriptor s_hback_SUSPENDED_CHARGE[] = {RTK_FSM_UNEXPECTED_ROW};

namespace {
constexpr t_StateName a_hback_StateNames[] = {
    {s_hback_INIT, "s_hback_INIT"}, {s_hback_CHARGE, "s_hback_CHARGE"}, {s_hback_SUSPENDED_CHARGE, "s_hback_SUSPENDED_CHARGE"}};
constexpr t_NameRow a_hback_OperationNames[] = {{HBACK_START_REQ, "HBACK_START_REQ"}};
}  // namespace

const t_ProcessNames s_NAMES_HBACK = {"HBACK", a_hback_StateNames, a_hback_OperationNames, {}};
