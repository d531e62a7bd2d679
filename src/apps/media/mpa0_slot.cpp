// Application slot 32 (SG_MPA): its least form, the initialiser and the callbacks
// the look's slot tables name. Requests, answers, indications, conditions, actions and
// menus join with the application; until then a condition is false and the routing
// callback claims nothing (2).
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "trace/trace.h"

void mpa0_0init() { tra1_3trace(LK_PROCESS, "mpa0_0init"); }
void mpa0_1bs(const t_mcc* instruction) {
  tra1_3trace(LK_PROCESS, "SG_MPA: request %u not built", instruction->v_attrib2);
}
void mpa0_2rp(void*, u8) {}
void mpa0_3ip(void*, const t_mcc*) {}
u8 mpa0_4if(void*, const t_mcc*) { return 0; }
void mpa0_5task(const t_mcc*) {}
void mpa0_6menu(const t_mcc*) {}
u8 mpa0_7rout(t_mes*, u8*) { return 2; }
