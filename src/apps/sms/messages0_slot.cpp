// Application slot 44 (SG_MESSAGES): its least form, the initialiser and the callbacks
// the look's slot tables name. Requests, answers, indications, conditions, actions and
// menus join with the application; until then a condition is false and the routing
// callback claims nothing (2).
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "trace/trace.h"

void messages0_0init() { tra1_3trace(LK_PROCESS, "messages0_0init"); }
void messages0_1bs(const t_mcc* instruction) {
  tra1_3trace(LK_PROCESS, "SG_MESSAGES: request %u not built", instruction->v_attrib2);
}
void messages0_2rp(void*, u8) {}
void messages0_3ip(void*, const t_mcc*) {}
u8 messages0_4if(void*, const t_mcc*) { return 0; }
void messages0_5task(const t_mcc*) {}
void messages0_6menu(const t_mcc*) {}
u8 messages0_7rout(t_mes*, u8*) { return 2; }
