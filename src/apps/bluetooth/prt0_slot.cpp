// Application slot 46 (SG_PRT): its least form, the initialiser and the callbacks
// the look's slot tables name. Requests, answers, indications, conditions, actions and
// menus join with the application; until then a condition is false and the routing
// callback claims nothing (2).
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "trace/trace.h"

void prt0_0init() { tra1_3trace(LK_PROCESS, "prt0_0init"); }
void prt0_1bs(const t_mcc* instruction) {
  tra1_3trace(LK_PROCESS, "SG_PRT: request %u not built", instruction->v_attrib2);
}
void prt0_2rp(void*, u8) {}
void prt0_3ip(void*, const t_mcc*) {}
u8 prt0_4if(void*, const t_mcc*) { return 0; }
void prt0_5task(const t_mcc*) {}
void prt0_6menu(const t_mcc*) {}
u8 prt0_7rout(t_mes*, u8*) { return 2; }
