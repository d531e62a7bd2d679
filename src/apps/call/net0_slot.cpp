// Application slot 1 (SG_NET): its least form, the initialiser and the callbacks
// the look's slot tables name. Requests, answers, indications, conditions, actions and
// menus join with the application; until then a condition is false and the routing
// callback claims nothing (2).
#include "apps_call/net.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_events.h"
#include "mmi_core/lk_apps.h"
#include "trace/trace.h"

void net0_0init() {
  tra1_3trace(LK_PROCESS, "net0_0init");
  net1_InitNames();
  net1_SetPlmnForRegState(gv_RegState);
}
void net0_1bs(const t_mcc* instruction) {
  tra1_3trace(LK_PROCESS, "SG_NET: request %u not built", instruction->v_attrib2);
}
void net0_2rp(void*, u8) {}
void net0_3ip(void*, const t_mcc*) {}
u8 net0_4if(void*, const t_mcc*) { return 0; }
void net0_5task(const t_mcc*) {}
void net0_6menu(const t_mcc*) {}
u8 net0_7rout(t_mes*, u8*) { return 2; }
const t_ce_table ga_net_cnf_err_tab{nullptr, 0};  // no request built yet
