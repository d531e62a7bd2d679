// The screen scripts of this application area that the look's root state machine starts,
// in their least form: each ends at once until its screen is built.
#include "mmi_core/lk_apps.h"

const t_mcc mcc_async_req_mmi_confirm_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_async_req_mmi_popup_display_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_kvm_mmi_install_end_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_kvm_mmi_send_sms_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_kvm_req_end_shutdown_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_kvm_req_inputmode_langsel_disp_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
