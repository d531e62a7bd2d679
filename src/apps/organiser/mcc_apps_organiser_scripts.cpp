// The screen scripts of this application area that the look's root state machine starts,
// in their least form: each ends at once until its screen is built.
#include "mmi_core/lk_apps.h"

const t_mcc mcc_smo_vnote_complete_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_pim_read_ommi_req[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
