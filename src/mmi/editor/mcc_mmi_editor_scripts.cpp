// The screen scripts of this application area that the look's root state machine starts,
// in their least form: each ends at once until its screen is built.
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_idle_core.h"

const t_mcc mcc_ed_IndParser[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_ed_key_info_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_ed_key_pressed_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_ed_key_released_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_ed_editor_echo_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_ed_send_user_activity_ind_to_stk[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
// Started by a key on the idle screen.
const t_mcc mcc_ed_dial_prep[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
