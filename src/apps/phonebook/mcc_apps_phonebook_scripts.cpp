// The screen scripts of this application area that the look's root state machine starts,
// in their least form: each ends at once until its screen is built.
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_idle_core.h"

const t_mcc mcc_dir_services_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_pb_services_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
// Started by a key on the idle screen.
const t_mcc mcc_pb_before_contact_list[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
