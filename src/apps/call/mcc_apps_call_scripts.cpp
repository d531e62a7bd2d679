// The screen scripts of this application area that the look's root state machine starts,
// in their least form: each ends at once until its screen is built.
#include "apps_call/acc_ui.h"
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_rout.h"

const t_mcc mcc_acc_error_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_acc_pin_verify_rsp[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_acc_sim_card_out_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_aoc_call_cost_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_aoc_call_services_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_appl_pdp_act_icon_on_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_appl_pdp_deact_icon_off_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_answer_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_answer_ind_at[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_answer_rsp[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_async_disconnect_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_bc_reject_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_check_emergency_rsp[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_com_end_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_com_start_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_cost_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_disconnect_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_disconnect_rsp[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_disconnect_rsp_wap[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_ect_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_hold_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_hold_rsp[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_mo_alert_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_mo_connect_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_mo_proceed_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_mo_setup_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_mo_setup_rsp[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_mpty_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_mpty_rsp[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_notification_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_retrieve_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_retrieve_rsp[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_rsp_wap[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_services_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_setup_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_show_notification[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_sos_number[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_user_alert_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_int_pdp_deactivate_complete_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_int_pdp_modification_complete_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_net_no_registration_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_net_registration_rsp[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_net_registration_rsp_wap[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_ss_feature_ss_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_ss_get_password_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_ss_unstructured_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_ss_unstructured_notify_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_st_abort_session_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_st_display_text_ind_wait_state[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_st_get_input_ind_wait_state[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_st_language_notification_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_st_notification_ind_wait_state[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_stk_abort_session_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_stk_control_by_sim_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_stk_display_text_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_stk_end_call_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_stk_end_session_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_stk_get_inkey_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_stk_get_input_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_stk_language_notification_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_stk_notification_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_stk_play_tone_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_stk_refresh_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_stk_select_item_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_stk_set_up_idle_mode_text_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_stk_setup_call_ind[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_start_dtmf[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_stop_dtmf[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_finish_send_dtmf[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_net_disp_plmn[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};

// ---- power-on: the SIM application's way to the idle screen (acc1_poweron.cpp) ----------------------
// Operands: {opcode, slot, selector, a3, a4, link, a5}.
const t_mcc mcc_acc_sim_card_in_ind[] = {
    {MCC_IP, SG_ACC, ACC_IP_CARD_IN, 0, 0, nullptr, 0},
    {MCC_RETURN, 0, 0, 0, 0, nullptr, 0},
};
const t_mcc mcc_acc_pin_status_ind[] = {
    {MCC_IP, SG_ACC, ACC_IP_PIN_STATUS, 0, 0, nullptr, 0},
    {MCC_RETURN, 0, 0, 0, 0, nullptr, 0},
};
// The end of the power-on: the greeting, then the operational state.
const t_mcc mcc_acc_poweron_completion[] = {
    {MCC_CALL, 0, 0, 0, 0, mcc_tst_vector_font_init, 0},
    {MCC_TASK, SG_ACC, ACC_TASK_GREETING, 0, 0, nullptr, 0},
    {MCC_STATE, 0, MMI_STATE_OPERATIONAL, 0, 0, nullptr, 0},
    {MCC_RETURN, 0, 0, 0, 0, nullptr, 0},
};
// No code to enter: the waiting state, then the completion.
const t_mcc mcc_acc_lock_check[] = {
    {MCC_STATE, 0, MMI_STATE_WAIT, 0, 0, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_acc_poweron_completion, 0},
};
const t_mcc mcc_acc_enter_pin1[] = {
    {MCC_CALL, 0, 0, 0, 0, mcc_tst_vector_font_init, 0},
    {MCC_TASK, SG_ACC, ACC_TASK_PIN_SCREEN, 0, 0, nullptr, 0},
    {MCC_GETKEY, 0, 0, 0, 0, nullptr, 0},
    {MCC_RETURN, 0, 0, 0, 0, nullptr, 0},
};
const t_mcc mcc_acc_pin_status_check[] = {
    {MCC_IF, SG_ACC, ACC_IF_PIN1_ENABLED, 0, 0, mcc_acc_enter_pin1, 0},
    {MCC_ELSEIF, SG_ACC, ACC_IF_PIN1_PASSED, 0, 0, mcc_acc_lock_check, 0},
    {MCC_RETURN, 0, 0, 0, 0, nullptr, 0},
};
// The screens of the other lock codes and of the failure state, in their least form.
const t_mcc mcc_acc_phone_lock[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_acc_unblock_pin1[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_acc_unblock_pin1_new[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_acc_unblock_pin1_cnf[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_acc_state_failure[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_sec_unblock_pin1[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_sec_unblock_pin1_new[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_sec_unblock_pin1_cnf[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
// The call, data and AT screens the idle-screen handler returns to, in their least form.
const t_mcc mcc_call_back_to_call[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_sos[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_display_autoredial_mode[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_int_back_to_call[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_at_back_to_at_screen[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_st_display_text_ind_wait_state2[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_st_get_input_ind_wait_state2[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_st_notification_ind_wait_state2[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
