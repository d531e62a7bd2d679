// The screen scripts of this application area that the look's root state machine starts,
// in their least form: each ends at once until its screen is built.
#include "mmi_core/lk_apps.h"

const t_mcc mcc_bt_atcmd_dut_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_bt_audio_test_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_bt_authorise_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_bt_auto_activate_cnf[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_bt_auto_activate_err[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_bt_av_connect_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_bt_av_disconnect_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_bt_av_start_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_bt_avrcp_key_info_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_bt_avrcp_stop_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_bt_jsr82_offline_mode_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_bt_obex_fts_how_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_bt_obex_fts_put_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_bt_receive_object_complete_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_flash_icon_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
