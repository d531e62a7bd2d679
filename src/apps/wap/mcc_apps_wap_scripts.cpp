// The screen scripts of this application area that the look's root state machine starts,
// in their least form: each ends at once until its screen is built.
#include "mmi_core/lk_apps.h"

const t_mcc mcc_launch_bookmark_by_browser_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_launch_email_by_mailto_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_launch_filemanager_by_browser_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_launch_ime_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_launch_inputdialog_by_browser_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_launch_messagebox_by_browser_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_launch_sms_or_mms_by_browser_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wap_deactivate_browser_cnf[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wctr_activate_ui_menu_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wctr_alert_aser_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wctr_common_browserscript_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wctr_common_download_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wctr_common_popup_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wctr_download_pre_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wctr_download_success_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wctr_jar_only_download_start_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wctr_push_msg_notify_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wctr_pushoff_aser_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wctr_pushon_aser_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wctr_request_client_cert_select_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wctr_request_server_cert_confirm_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wctr_start_streaming_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wctr_wapsar_post_message_sent_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wctr_wml_call_aser_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wnet_req_change_bearer_state_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wap_suspend_browser[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_wap_screen_mode_check[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
