// The root state machine: the last station of a dispatch. It turns unsolicited indications,
// unexpected confirms and errors and two look timers into screen scripts, chosen by the look
// state from the constant tables of lk2_root_tables.cpp.
//
//   states 1, 2  confirms and errors by ga_cnf_mmi / ga_err_mmi; the slide; indications by
//                ga_ind_init / ga_ind_wait
//   state 3      confirms and errors by the same tables, and indications by
//                ga_ind_operational then ga_ind_operational_no_disp; what no table names
//                ends the running screen (mcc_lk_exit)
//   state 4      confirms and errors as above (nothing when not found); keys refused;
//                indications by ga_ind_failure
//   state 5      the browser's tables, with the browser suspended first
//   state 8      the Java tables; an indication that needs the display waits in the
//                deferred store while the virtual machine holds the screen
//   0, 6, 7      everything ignored
// Keys on the idle screen of state 3 go to the idle-key rule (lk1_4idle.cpp).
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_idle_core.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_ops.h"
#include "trace/trace.h"

extern u8 gv_lk_StateAtEntry;

namespace {

void lk_Start(const t_mcc* script, const char* string) { lk2_12start_menu_edit_fsm(script, string); }

// What no table of the state names gets one trace line.
void lk_Ignored() {
  if (p_mes->p_DebugString != nullptr) {
    tra1_3trace(LK_PROCESS, "%s not handled in look state %u", p_mes->p_DebugString, gs_look.v_State);
  } else {
    tra1_3trace(LK_PROCESS, "0x%04X not handled in look state %u", p_mes->v_OperationType, gs_look.v_State);
  }
}

// Looks the operation up and starts the row's script; false when no row names it.
bool lk_StartFromTable(const t_lk_RootRow* table) {
  const t_lk_RootRow* row = lk_FindRootRow(table, p_mes->v_OperationType);
  if (row == nullptr) return false;
  lk_Start(row->p_Script, "");
  return true;
}
// The same, tracing an operation that no row names.
void lk_StartOrTrace(const t_lk_RootRow* table) {
  if (!lk_StartFromTable(table)) lk_Ignored();
}

bool lk_IsKeyInfo() { return p_mes->v_OperationType == APPI_EDP_KEY_INFO_IND; }
bool lk_IsSlide() {
  return p_mes->v_OperationType == MOBI_HECI_PHONE_OPEN_DETECTION_IND ||
         p_mes->v_OperationType == MOBI_HECI_PHONE_CLOSE_DETECTION_IND;
}

// The factory auto-test display takes the keys; true when it did.
bool lk_AutoTestRule() {
  if ((gs_look.v_flag & FL_AUTOTEST_DISPLAY) == 0) return false;
  lkoem11_BlackUIPlayKeyTone(0x6C, gv_KeyToneKeyInfo, gv_KeyToneTypeOfPress);
  return true;
}

void lk_StateInitWait(const t_lk_RootRow* indications, const char* name) {
  if (p_mes->v_MessageType == LK_MSG_CNF) {
    lk_StartOrTrace(ga_cnf_mmi);
  } else if (p_mes->v_MessageType == LK_MSG_ERR) {
    lk_StartOrTrace(ga_err_mmi);
  } else if (p_mes->v_MessageType != LK_MSG_IND) {
    lk_Ignored();
  } else if (lk_IsKeyInfo()) {
    if (gv_lk_StateAtEntry == MCC_ZERO_S) lk_AutoTestRule();
  } else if (lk_IsSlide()) {
    tra1_3trace(LK_PROCESS, "%s(MOBI_HECI_PHONE_OPEN_DETECTION_IND)--> gv_PhoneClosedFlag:%d", name, gv_PhoneClosedFlag);
    if (gv_PhoneClosedFlag == 1) lk_Start(mcc_lk_phone_close_root_init_wait, nullptr);
  } else {
    lk_StartOrTrace(indications);
  }
}

void lk_StateOperational() {
  if (p_mes->v_MessageType == LK_MSG_CNF) {
    if (!lk_StartFromTable(ga_cnf_mmi)) lk_Start(mcc_lk_exit, nullptr);
    return;
  }
  if (p_mes->v_MessageType == LK_MSG_ERR) {
    if (!lk_StartFromTable(ga_err_mmi)) lk_Start(mcc_lk_exit, nullptr);
    return;
  }
  if (lk_IsKeyInfo() && gv_lk_StateAtEntry == MCC_ZERO_S) {
    if (!lk_AutoTestRule()) lk1_IdleKey();
    return;
  }
  if (lk_IsSlide()) return;
  if (lk_StartFromTable(ga_ind_operational)) return;
  if (lk_StartFromTable(ga_ind_operational_no_disp)) return;
  lk_Start(mcc_lk_exit, nullptr);
}

void lk_StateFailure() {
  if (p_mes->v_MessageType == LK_MSG_CNF) {
    lk_StartOrTrace(ga_cnf_mmi);
  } else if (p_mes->v_MessageType == LK_MSG_ERR) {
    lk_StartOrTrace(ga_err_mmi);
  } else if (lk_IsKeyInfo()) {
    if (!lk_AutoTestRule()) {
      lkoem11_BlackUIPlayKeyTone(0x6C, gv_KeyToneKeyInfo, gv_KeyToneTypeOfPress);
      gs_look.v_UpdateIdleScreen = 0;
    }
  } else if (!lk_IsSlide() && p_mes->v_MessageType == LK_MSG_IND) {
    lk_StartOrTrace(ga_ind_failure);
  }
}

void lk_SuspendBrowserThen(const t_mcc* script) {
  lk_Start(mcc_wap_suspend_browser, nullptr);
  lk_Start(script, "");
}

bool lk_IsOp(std::initializer_list<t_OperationType> ops) {
  for (t_OperationType op : ops)
    if (op == p_mes->v_OperationType) return true;
  return false;
}

void lk_StateWap() {
  if (p_mes->v_MessageType == LK_MSG_CNF || p_mes->v_MessageType == LK_MSG_ERR) {
    const t_lk_RootRow* row =
        lk_FindRootRow(p_mes->v_MessageType == LK_MSG_CNF ? ga_cnf_wap : ga_err_wap, p_mes->v_OperationType);
    if (row != nullptr) lk_SuspendBrowserThen(row->p_Script);
    return;
  }
  if (lk_IsKeyInfo()) {
    if (gv_lk_StateAtEntry == MCC_ZERO_S) lk_AutoTestRule();
    return;
  }
  if (lk_IsSlide() || p_mes->v_MessageType != LK_MSG_IND) return;
  if (const t_lk_RootRow* row = lk_FindRootRow(ga_ind_wap_disp, p_mes->v_OperationType)) {
    if (!lk_IsOp({MOBI_BT_AUTHORISE_IND, MOBI_BT_OBEX_FTS_HOW_IND, MOBI_BT_OBEX_FTS_PUT_IND,
                  MOBI_BT_RECEIVE_OBJECT_COMPLETE_IND, MOBI_BT_AV_DISCONNECT_IND})) {
      lk6_0StoreContext(2, 1);
    }
    lk2_ResetM(1, &gs_look.s_me);
    lk_Start(mcc_wap_suspend_browser, nullptr);
    lk_Start(mcc_wap_screen_mode_check, nullptr);
    lk_Start(row->p_Script, "");
    return;
  }
  if (const t_lk_RootRow* row = lk_FindRootRow(ga_ind_wap_no_disp, p_mes->v_OperationType)) {
    if (lk_IsOp({APPI_CALL_MO_SETUP_IND, APPI_CALL_DISCONNECT_IND, APPI_CALL_MO_ALERT_IND, APPI_CALL_MO_CONNECT_IND,
                 APPI_CALL_SETUP_IND, APPI_CALL_USER_ALERT_IND, APPI_CALL_ASYNC_DISCONNECT_IND})) {
      lk2_ResetM(1, &gs_look.s_me);
      lk_Start(mcc_wap_suspend_browser, nullptr);
      lk_Start(mcc_wap_screen_mode_check, nullptr);
    }
    lk_Start(row->p_Script, "");
  }
}

void lk_StateJava() {
  if (p_mes->v_MessageType != LK_MSG_IND || lk_IsKeyInfo()) return;
  if (const t_lk_RootRow* row = lk_FindRootRow(ga_ind_java_disp, p_mes->v_OperationType)) {
    if (lk_IsOp({MAPI_ASYNC_REQ_MMI_POPUP_DISPLAY_IND, MAPI_KVM_REQ_INPUTMODE_LANGSEL_DISP_IND, MAPI_ASYNC_REQ_MMI_CONFIRM_IND})) {
      lk_Start(row->p_Script, "");
    } else {
      // The virtual machine holds the screen: the indication waits for it to give it back.
      lk5_0StoreMsg(p_mes);
    }
    return;
  }
  lk_StartOrTrace(ga_ind_java_no_disp);
}

}  // namespace

const t_lk_RootRow* lk_FindRootRow(const t_lk_RootRow* table, t_OperationType operation) {
  for (const t_lk_RootRow* row = table; row->v_Operation != 0; ++row)
    if (row->v_Operation == operation) return row;
  return nullptr;
}

void lk1_3root_fsm() {
  if (p_mes->v_IsTimer) {
    if (p_mes->v_TimerID == LK_TIMER_AUTO_ANSWER) {
      lk_Start(gs_look.p_AutoAnswerTimerSequence, nullptr);
    } else if (p_mes->v_TimerID == LK_TIMER_KEYPAD_LOCKED && gv_lk_StateAtEntry == MCC_KEYLOCK_CONFIRM_S) {
      lk_Start(mcc_lk_popup_keypad_locked, "");
    }
    return;
  }
  switch (gs_look.v_State) {
    case MMI_STATE_INIT: lk_StateInitWait(ga_ind_init, "MMI_STATE_INIT"); break;
    case MMI_STATE_WAIT: lk_StateInitWait(ga_ind_wait, "MMI_STATE_WAIT"); break;
    case MMI_STATE_OPERATIONAL: lk_StateOperational(); break;
    case MMI_STATE_FAILURE: lk_StateFailure(); break;
    case MMI_STATE_WAP: lk_StateWap(); break;
    case MMI_STATE_JAVA: lk_StateJava(); break;
    default: lk_Ignored(); break;
  }
}
