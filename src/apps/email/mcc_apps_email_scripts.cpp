// The screen scripts of this application area that the look's root state machine starts,
// in their least form: each ends at once until its screen is built.
#include "mmi_core/lk_apps.h"

const t_mcc mcc_emctr_check_new_mail_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_emctr_emn_check_new_mail_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_emctr_information_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_emctr_retrieving_mail_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_emctr_secure_invalid_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_emctr_sending_mail_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_emctr_vvm_check_greeting_mail_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_emctr_vvm_check_greeting_upload_mail_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_emctr_vvm_check_new_mail_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
