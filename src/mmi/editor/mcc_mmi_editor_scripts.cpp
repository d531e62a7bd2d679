// The screen scripts of this application area that the look's root state machine starts,
// in their least form: each ends at once until its screen is built.
#include "mmi_core/lk_apps.h"

const t_mcc mcc_ed_IndParser[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
