// Application slot 19 (SG_TST): its least form, the initialiser and the callbacks
// the look's slot tables name. Requests, answers, indications, conditions, actions and
// menus join with the application; until then a condition is false and the routing
// callback claims nothing (2).
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_res.h"
#include "trace/trace.h"

void tst0_0init() { tra1_3trace(LK_PROCESS, "tst0_0init"); }
void tst0_1bs(const t_mcc* instruction) {
  tra1_3trace(LK_PROCESS, "SG_TST: request %u not built", instruction->v_attrib2);
}
void tst0_2rp(void*, u8) {}
void tst0_3ip(void*, const t_mcc*) {}
u8 tst0_4if(void*, const t_mcc*) { return 0; }
// Action 103: the vector fonts at power-on.
void tst0_5task(const t_mcc* instruction) {
  if (instruction->v_attrib2 == 103) lk_FontInit();
}
void tst0_6menu(const t_mcc*) {}
u8 tst0_7rout(t_mes*, u8*) { return 2; }
const t_ce_table ga_tst_cnf_err_tab{nullptr, 0};  // no request built yet
