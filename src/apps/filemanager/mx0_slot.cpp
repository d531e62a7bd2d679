// Application slot 43 (SG_MX): its least form, the initialiser and the callbacks
// the look's slot tables name. Requests, answers, indications, conditions, actions and
// menus join with the application; until then a condition is false and the routing
// callback claims nothing (2).
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "trace/trace.h"

void mx0_0init() { tra1_3trace(LK_PROCESS, "mx0_0init"); }
void mx0_1bs(const t_mcc* instruction) {
  tra1_3trace(LK_PROCESS, "SG_MX: request %u not built", instruction->v_attrib2);
}
void mx0_2rp(void*, u8) {}
void mx0_3ip(void*, const t_mcc*) {}
u8 mx0_4if(void*, const t_mcc*) { return 0; }
void mx0_5task(const t_mcc*) {}
void mx0_6menu(const t_mcc*) {}
u8 mx0_7rout(t_mes*, u8*) { return 2; }
