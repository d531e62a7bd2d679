// Application slot 5 (SG_PAP): its least form, the initialiser and the callbacks
// the look's slot tables name. The routing callback relays the supervisor's battery and
// field-strength status to the battery and signal indicators; requests, answers, other
// indications, conditions, actions and menus join with the application (until then a
// condition is false and the routing callback claims nothing else: 2).
#include "apps_general/pap.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_draw/lk_indicator.h"
#include "supervisor/appi_ops.h"
#include "supervisor/spp.h"
#include "trace/trace.h"

u8 gv_InCharge = 0, gv_BatLevel = 255, gv_FieldStrength = 0;

namespace {
constexpr u8 PAP_CHARGING = 1, PAP_CHARGE_SUSPENDED = 2;
constexpr u8 PAP_BATTERY_STEPS = 7;
}  // namespace

// Levels below 5, 10, 15, 20, 25 and 30 show steps 0 to 5; 30 and above, and an unknown
// level, show the empty battery.
u8 pap_BatteryStep() { return gv_BatLevel < 30 ? u8(gv_BatLevel / 5) : 0; }

// Below 8 no bars; below 15, 20, 25, 30, 35 and 64 one to six bars; above, none.
u8 pap_FieldStrengthStep(u8 f) {
  constexpr u8 kLimits[] = {8, 15, 20, 25, 30, 35, 64};
  if (f < kLimits[0] || f >= kLimits[6]) return 0;
  u8 bars = 0;
  while (f >= kLimits[bars]) ++bars;
  return bars;
}

namespace {
// The status stored and shown: the battery indicator (charging and a suspended charge
// cycle through the steps, a low battery flashes) and the signal indicator.
void pap_ShowStatus(const t_spp_StatusInd& s) {
  gv_InCharge = s.v_InCharge;
  gv_LowBattery = s.v_LowBattery;
  gv_FieldStrength = s.v_FieldStrength;
  if (s.v_BatLevel != 255) gv_BatLevel = s.v_BatLevel;
  if (gv_InCharge == PAP_CHARGING || gv_InCharge == PAP_CHARGE_SUSPENDED)
    lk_SetIndicator(LK_IND_BATTERY, LK_IND_STATE_FLASH, pap_BatteryStep(), PAP_BATTERY_STEPS);
  else if (gv_LowBattery != 0)
    lk_SetIndicator(LK_IND_BATTERY, LK_IND_STATE_FLASH, 0, 2);
  else
    lk_SetIndicator(LK_IND_BATTERY, LK_IND_STATE_ON, pap_BatteryStep(), 0);
  lk_SetIndicator(LK_IND_RSSI, LK_IND_STATE_ON, pap_FieldStrengthStep(gv_FieldStrength), 0);
}
}  // namespace

void pap0_0init() {
  tra1_3trace(LK_PROCESS, "pap0_0init");
  gv_InCharge = gv_LowBattery = gv_FieldStrength = 0;
  gv_BatLevel = 255;
}
void pap0_1bs(const t_mcc* instruction) {
  tra1_3trace(LK_PROCESS, "SG_PAP: request %u not built", instruction->v_attrib2);
}
void pap0_2rp(void*, u8) {}
void pap0_3ip(void*, const t_mcc*) {}
u8 pap0_4if(void*, const t_mcc*) { return 0; }
void pap0_5task(const t_mcc*) {}
void pap0_6menu(const t_mcc*) {}
u8 pap0_7rout(t_mes* mes, u8*) {
  if (mes == nullptr || mes->v_IsTimer || mes->v_OperationType != APPI_PAP_BAT_FIELD_STATUS_IND ||
      mes->v_Inparam == nullptr)
    return 2;
  const auto& status = *static_cast<const t_spp_StatusInd*>(mes->v_Inparam);
  pap_ShowStatus(status);
  // A suspended charge goes on to the user interface's report.
  return status.v_InCharge == PAP_CHARGE_SUSPENDED ? 2 : 1;
}
const t_ce_table ga_pap_cnf_err_tab{nullptr, 0};  // no request built yet
