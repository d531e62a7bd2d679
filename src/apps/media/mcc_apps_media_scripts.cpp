// The screen scripts of this application area that the look's root state machine starts,
// in their least form: each ends at once until its screen is built.
#include "mmi_core/lk_apps.h"

const t_mcc mcc_hply_autostop_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_mmi_bgm_event_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_mmi_fm_radio_sleep_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_mmi_music_auto_off_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_mmi_music_ctr_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_mmi_music_off_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_mmi_music_on_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_mp_auto_stop_set[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
