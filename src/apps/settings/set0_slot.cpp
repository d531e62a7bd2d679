// Application slot 9 (SG_SET): its least form, the initialiser and the callbacks
// the look's slot tables name. Requests, answers, indications, conditions, actions and
// menus join with the application; until then a condition is false and the routing
// callback claims nothing (2).
#include "apps_settings/idle_settings.h"
#include "mmi_core/lk.h"
#include "apps_settings/settings.h"
#include "mmi_core/lk_apps.h"
#include "trace/trace.h"

void set0_0init() {
  tra1_3trace(LK_PROCESS, "set0_0init");
  set05_InitIdleSettings();
}
void set0_1bs(const t_mcc* instruction) {
  tra1_3trace(LK_PROCESS, "SG_SET: request %u not built", instruction->v_attrib2);
}
void set0_2rp(void*, u8) {}
void set0_3ip(void*, const t_mcc*) {}
u8 set0_4if(void*, const t_mcc*) { return 0; }
void set0_5task(const t_mcc*) {}
void set0_6menu(const t_mcc*) {}
u8 set0_7rout(t_mes*, u8*) { return 2; }
const t_ce_table ga_set_cnf_err_tab{nullptr, 0};  // no request built yet

const t_mcc* set_ShortcutGetMccIndex(u8) { return nullptr; }
