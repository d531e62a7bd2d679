// Application slot 4 (SG_ACC): the power-on SIM application's callbacks that the look's
// slot tables name. Indications, conditions, actions and the greeting timer are the
// power-on slice of acc1_poweron.cpp; requests, answers and menus join with the rest of
// the application.
#include "apps_call/acc_ui.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "trace/trace.h"

void acc0_0init() {
  tra1_3trace(LK_PROCESS, "acc0_0init");
  acc1_Init();
}
void acc0_1bs(const t_mcc* instruction) {
  tra1_3trace(LK_PROCESS, "SG_ACC: request %u not built", instruction->v_attrib2);
}
void acc0_2rp(void*, u8) {}
void acc0_3ip(void* message, const t_mcc* instruction) {
  switch (instruction->v_attrib2) {
    case ACC_IP_CARD_IN: acc1_RecordCardIn(); break;
    case ACC_IP_PIN_STATUS: acc1_RecordPinStatus(message); break;
    default: break;
  }
}
u8 acc0_4if(void*, const t_mcc* instruction) { return acc1_Condition(instruction->v_attrib2); }
void acc0_5task(const t_mcc* instruction) { acc1_Action(instruction->v_attrib2); }
void acc0_6menu(const t_mcc*) {}
u8 acc0_7rout(t_mes* mes, u8*) { return acc1_GreetingTimer(mes); }
const t_ce_table ga_acc_cnf_err_tab{nullptr, 0};  // no request built yet
