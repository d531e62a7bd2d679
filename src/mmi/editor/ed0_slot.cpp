// Application slot 8 (SG_ED): its least form, the initialiser and the callbacks
// the look's slot tables name. Requests, answers, indications, conditions, actions and
// menus join with the application; until then a condition is false and the routing
// callback claims nothing (2).
#include <cstring>

#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_editor/edp.h"
#include "trace/trace.h"

void ed0_0init() { tra1_3trace(LK_PROCESS, "ed0_0init"); }
// Selector 0: an action of the editor process on the code just typed (the instruction's
// first operand), APPI_EDP_ACTIVATION_EXT_IND.
void ed0_1bs(const t_mcc* instruction) {
  if (instruction->v_attrib2 != 0) {
    tra1_3trace(LK_PROCESS, "SG_ED: request %u not built", instruction->v_attrib2);
    return;
  }
  auto* ind = static_cast<t_edp_AppiActivationExt*>(RtkGetMemory(sizeof(t_edp_AppiActivationExt)));
  std::memset(reinterpret_cast<u8*>(ind) + sizeof(t_MsgHeader), 0, sizeof(t_edp_AppiActivationExt) - sizeof(t_MsgHeader));
  ind->v_Action = u8(instruction->v_attrib3);
  Rtk05_2SendMsgToProcess(LK_PROCESS, EDP_PROCESS, APPI_EDP_ACTIVATION_EXT_IND, ind);
}
void ed0_2rp(void*, u8) {}
void ed0_3ip(void*, const t_mcc*) {}
u8 ed0_4if(void*, const t_mcc*) { return 0; }
void ed0_5task(const t_mcc*) {}
void ed0_6menu(const t_mcc*) {}
u8 ed0_7rout(t_mes*, u8*) { return 2; }
// Selector 0 awaits the confirmation's answer (the other actions are answered by SPE to
// the security application).
constexpr t_ce ga_ed_cnf_err_rows[] = {{APPI_EDP_ACTIVATION_EXT_CNF, 0}};
const t_ce_table ga_ed_cnf_err_tab{ga_ed_cnf_err_rows, 1};
