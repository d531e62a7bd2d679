// Application slot 7 (SG_SMS): its least form, the initialiser and the callbacks
// the look's slot tables name. Requests, answers, indications, conditions, actions and
// menus join with the application; until then a condition is false and the routing
// callback claims nothing (2).
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "sms/sms_store.h"
#include "trace/trace.h"

// The phone store: nothing to load yet, so it is loaded and empty.
void sms0_0init() {
  tra1_3trace(LK_PROCESS, "sms0_0init");
  sms2_0InitStore();
  gv_SmsServiceReadInitEnd = 1;
}
void sms0_1bs(const t_mcc* instruction) {
  tra1_3trace(LK_PROCESS, "SG_SMS: request %u not built", instruction->v_attrib2);
}
void sms0_2rp(void*, u8) {}
void sms0_3ip(void*, const t_mcc*) {}
u8 sms0_4if(void*, const t_mcc*) { return 0; }
void sms0_5task(const t_mcc*) {}
void sms0_6menu(const t_mcc*) {}
u8 sms0_7rout(t_mes*, u8*) { return 2; }
const t_ce_table ga_sms_cnf_err_tab{nullptr, 0};  // no request built yet
