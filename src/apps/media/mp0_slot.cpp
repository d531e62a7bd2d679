// Application slot 31 (SG_MP): its least form, the initialiser and the callbacks
// the look's slot tables name. Requests, answers, indications, conditions, actions and
// menus join with the application; until then a condition is false and the routing
// callback claims nothing (2).
#include "apps_media/mp.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "trace/trace.h"

void mp0_0init() {
  tra1_3trace(LK_PROCESS, "mp0_0init");
  gv_FmPressKeyToRadioON = 0;
  NoKeyBeep = 0;
}
void mp0_1bs(const t_mcc* instruction) {
  tra1_3trace(LK_PROCESS, "SG_MP: request %u not built", instruction->v_attrib2);
}
void mp0_2rp(void*, u8) {}
void mp0_3ip(void*, const t_mcc*) {}
u8 mp0_4if(void*, const t_mcc*) { return 0; }
void mp0_5task(const t_mcc*) {}
void mp0_6menu(const t_mcc*) {}
u8 mp0_7rout(t_mes*, u8*) { return 2; }
const t_ce_table ga_mp_cnf_err_tab{nullptr, 0};  // no request built yet
