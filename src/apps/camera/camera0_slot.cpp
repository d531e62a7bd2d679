// Application slot 28 (SG_CAMERA): its least form, the initialiser and the callbacks
// the look's slot tables name. Requests, answers, indications, conditions, actions and
// menus join with the application; until then a condition is false and the routing
// callback claims nothing (2).
#include "apps_camera/camera.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "trace/trace.h"

void camera0_0init() {
  tra1_3trace(LK_PROCESS, "camera0_0init");
  gv_ArmStatus = 0;
}
void camera0_1bs(const t_mcc* instruction) {
  tra1_3trace(LK_PROCESS, "SG_CAMERA: request %u not built", instruction->v_attrib2);
}
void camera0_2rp(void*, u8) {}
void camera0_3ip(void*, const t_mcc*) {}
u8 camera0_4if(void*, const t_mcc*) { return 0; }
void camera0_5task(const t_mcc*) {}
void camera0_6menu(const t_mcc*) {}
u8 camera0_7rout(t_mes*, u8*) { return 2; }
const t_ce_table ga_camera_cnf_err_tab{nullptr, 0};  // no request built yet
