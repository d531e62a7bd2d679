// The look's requests to the editor process: starting an editor of a kind from the kind
// table with the script's text, ending it, answering the predictive-text menu; the DTMF
// tone held back while an in-call editor was open; the error texts of failed requests.
//
// Secrets: a request that starts a password editor carries its initial text; its body is
// registered as hidden, so the trace and the dump show its header alone, and the text of a
// password kind is never traced.
#include <cstdio>
#include <cstring>

#include "cal_dtmf.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_editreq.h"
#include "mmi_core/lk_events.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_menu_mcc.h"
#include "mmi_core/lk_rout.h"
#include "mmi_core/lk_text.h"
#include "trace/trace.h"

namespace {

constexpr t_ProcessName LK_EDP_PROCESS = 58;
constexpr u16 LK_SCRIPT_INT_FIRST = 0xFFF1, LK_SCRIPT_INT_LAST = 0xFFF3;
constexpr u16 LK_TEXT_CALL_ENDED = 352, LK_TEXT_UNKNOWN_ERROR = 1918;
constexpr t_OperationType APPI_CALL_ASYNC_DISCONNECT_IND = 0x31D3;

constexpr u8 a_PasswordMask[] = {ED_FORMAT_PASSWORD};
constexpr t_tra_HiddenBody a_lk_EditorHiddenBodies[] = {
    {APPI_EDP_INIT_EDITOR_REQ, 13, 1, a_PasswordMask},
};

void put_u16(u8* at, u16 v) {
  at[0] = u8(v & 0xFF);
  at[1] = u8(v >> 8);
}

// The length a kind's limit asks for: a script integer, the screen's own value, or itself.
u16 editor_limit(u16 table_value, u16 by_caller) {
  if (table_value >= LK_SCRIPT_INT_FIRST && table_value <= LK_SCRIPT_INT_LAST) {
    return u16(lk3_6ReadInteger(table_value));
  }
  if (table_value == ED_SIZE_BY_CALLER) return by_caller;
  return table_value;
}

bool is_puk_editor(u16 kind) {
  return kind == ED_PWD_PUK1 || kind == ED_PWD_PUK2 || kind == ED_ACC_PWD_PUK1 || kind == ED_ACC_PWD_PUK2 ||
         kind == ED_SEC_PWD_PUK1 || kind == ED_SEC_PWD_PUK2;
}
constexpr u16 LK_PUK_MAX_LENGTH = 8;

u8* short_request() {
  auto* m = static_cast<u8*>(RtkGetMemory(LK_EDITOR_SHORT_REQ_SIZE));
  std::memset(m + sizeof(t_MsgHeader), 0, LK_EDITOR_SHORT_REQ_SIZE - sizeof(t_MsgHeader));
  return m;
}

}  // namespace

u16 lk2_CopyEditorText(char* dst, const char* src) {
  u32 n = 0;
  if (src != nullptr) {
    while (n < LK_EDITED_MAX && src[n] != 0) ++n;
    // A cut inside a character would hand the editor invalid text: step back to the start
    // of the character that does not fit whole.
    if (n == LK_EDITED_MAX && src[n] != 0 && (u8(src[n]) & 0xC0) == 0x80) {
      while (n > 0 && (u8(src[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(dst, src, n);
  }
  dst[n] = 0;
  return u16(n);
}

void lk2_PutEditorParam(t_editor* editor) {
  const t_editor_info& row = ga_EditorInfoTable[editor->v_Editor];
  editor->p_EditorSpec = row.p_SpecInfo;
  editor->v_ExtInfo = *row.p_ExtInfo;
}

void lk2_20_init_editor(u16 kind) {
  tra_RegisterHiddenBodies(a_lk_EditorHiddenBodies, sizeof a_lk_EditorHiddenBodies / sizeof a_lk_EditorHiddenBodies[0]);
  auto* m = static_cast<u8*>(RtkGetMemory(LK_INIT_EDITOR_REQ_SIZE));
  std::memset(m + sizeof(t_MsgHeader), 0, LK_INIT_EDITOR_REQ_SIZE - sizeof(t_MsgHeader));
  const t_editor_spec* row = ga_EditorInfoTable[kind].p_SpecInfo;
  u16 max = editor_limit(row->v_MaxSize, gv_EditorMaxInputLength);
  const u16 min = editor_limit(row->v_MinSize, gv_EditorMinInputLength);
  gv_EditorMaxInputLength = 0;
  gv_EditorMinInputLength = 0;
  if (is_puk_editor(kind)) max = LK_PUK_MAX_LENGTH;
  m[12] = row->v_EditorType;
  m[13] = row->v_Format;
  put_u16(m + 14, max);
  put_u16(m + 16, min);
  m[18] = row->v_LeftEvt;
  m[19] = row->v_RightEvt;
  m[22] = row->v_ConvType;
  char* text = reinterpret_cast<char*>(m + LK_INIT_EDITOR_TEXT_AT);
  lk2_CopyEditorText(text, gs_look.s_me.s_InterfaceLookSg.a_EditBuffer);
  if (lk_IsSecretEditor(kind)) tra1_3trace(LK_PROCESS, "Input Init string: (code) Max:%d Min:%d", max, min);
  else tra1_3trace(LK_PROCESS, "Input Init string: %s Max:%d Min:%d", text, max, min);

  gs_Editor.v_Editor = kind;
  gs_Editor.p_EditorSpec = row;
  gs_Editor.v_EditorMode = row->v_EditorType;
  gs_Editor.v_MinSize = min;
  gs_Editor.v_MaxSize = max;
  gs_Editor.v_Started = false;  // the confirmation starts it
  gs_Editor.v_EdMode = 1;
  std::memcpy(gs_Editor.v_EditedString, text, sizeof gs_Editor.v_EditedString);
  gs_Editor.v_ExtInfo = *ga_EditorInfoTable[kind].p_ExtInfo;
  gs_Editor.s_Softkey = {gs_Softkey.v_Left, gs_Softkey.v_Right, gs_Softkey.v_Other};
  if (kind == ED_DIAL_PREP_IDLE) Rtk05_5SendMsgPrioToProcess(LK_PROCESS, LK_EDP_PROCESS, APPI_EDP_INIT_EDITOR_REQ, m);
  else Rtk05_2SendMsgToProcess(LK_PROCESS, LK_EDP_PROCESS, APPI_EDP_INIT_EDITOR_REQ, m);
}

void lk2_send_stop_editor(u8 id) {
  u8* m = short_request();
  m[12] = id;
  gs_look.v_flag |= FL_END_EDITOR_PENDING;
  Rtk05_2SendMsgToProcess(LK_PROCESS, LK_EDP_PROCESS, APPI_EDP_END_EDITOR_REQ, m);
}

void lk_destroy_editor() {
  gs_Editor.v_Started = false;
  InputBox_Destroy(&gs_Editor.s_InputBox);
  InputSym_Destroy(&gs_SymInput);
  gs_Editor.v_ExtInfo = t_editor_ext_info{};
  // The text may be a code: overwritten, not just forgotten.
  std::memset(gs_Editor.v_EditedString, 0, sizeof gs_Editor.v_EditedString);
  gv_EditorInPauseState = 0;
}

void lk2_21_stop_editor() {
  if (!gs_Editor.v_Started) return;
  if ((gs_Editor.v_Editor == ED_SCRATCHPAD_1 || gs_Editor.v_Editor == ED_SS_INCALL) && (gs_look.v_flag & FL_INCALL) != 0)
    lk2_ChaeckStartDTMF();
  lk2_send_stop_editor(gs_Editor.v_EditorId);
  lk_destroy_editor();
  if (gs_Editor.v_Editor == ED_BT_PIN || gs_Editor.v_Editor == ED_BT_FILE_NAME) gs_Editor.v_Editor = NB_ED_SPEC_INDEX;
  gs_Editor.s_Softkey = {};
}

bool_t lk2_CheckEditorId(u16 kind) {
  const bool found = gs_Editor.v_Editor == kind;
  tra1_3trace(LK_PROCESS, "LK2SUB::lk2_CheckEditorId::EditorId<%d>v_Found<%s>", kind, found ? "T" : "F");
  return found ? 1 : 0;
}

void lk2_20_qp2menu_rsp(u8 v_MenuType, u8 v_Select) {
  u8* m = short_request();
  m[12] = v_MenuType;
  m[13] = v_Select;
  tra1_3trace(LK_PROCESS, "SEND APPI_EDP_QP2_ENTERMENU_RSP Menutype:%d, select:%d", v_MenuType, v_Select);
  Rtk05_2SendMsgToProcess(LK_PROCESS, LK_EDP_PROCESS, APPI_EDP_QP2_ENTERMENU_RSP, m);
}

void lk2_ChaeckStartDTMF() {
  if (IsStartDTMF == 0) return;
  u8 code = 0;
  if (DigitType >= 1 && DigitType <= 9) code = u8(CAL_DTMF_1 + DigitType - 1);
  else if (DigitType == 10) code = CAL_DTMF_0;
  else if (DigitType == 11) code = CAL_DTMF_STAR;
  else if (DigitType == 12) code = CAL_DTMF_HASH;
  cal1_22DtmfReq(code);
  IsStartDTMF = 0;
}

const char* lk2_40DigitToString(u8 index) {
  static char s_Digit[2];
  static const char k_Digits[] = " 1234567890*#pw+?";
  s_Digit[0] = index < sizeof k_Digits - 1 ? k_Digits[index] : 0;
  s_Digit[1] = 0;
  return s_Digit;
}

// ---- error texts ----------------------------------------------------------------------------------
namespace {
// Operation codes of the default list whose senders are not built yet (the application
// interface numbers a request's error two above it).
constexpr u16 APPI_PAP_READ_PUCT_ERR = 0x2D4A, APPI_PAP_SAVE_PUCT_ERR = 0x2D52, APPI_PAP_SAVE_LANGUAGE_ERR = 0x2D3A;
constexpr u16 APPI_SS_REGISTRATION_ERR = 0x2F02, APPI_SS_ERASURE_ERR = 0x2F0A, APPI_SS_ACTIVATION_ERR = 0x2F12,
              APPI_SS_DEACTIVATION_ERR = 0x2F1A, APPI_SS_INTERROGATION_ERR = 0x2F22,
              APPI_SS_REGISTER_PASSWORD_ERR = 0x2F2A, APPI_SS_UNSTRUCTURED_SEND_ERR = 0x2F32;
constexpr u16 MAPI_ATP_KILL_COM_ERR = 0x375A;
}  // namespace

const t_lk_def_err_lst ga_DefaultErrorList[] = {
    {0x3102, 6095},  // APPI_CALL_ANSWER_ERR: "Failed to answer call"
    {0x3132, 351},   // APPI_CALL_DISCONNECT_ERR: "Call ended failed"
    {0x31D3, 352},   // APPI_CALL_ASYNC_DISCONNECT_IND: "Call ended"
    {0x3133, 352},   // APPI_CALL_DISCONNECT_IND
    {0x3162, 352},   // APPI_CALL_MO_SETUP_ERR
    {0x313A, 1887},  // APPI_CALL_ECT_ERR: "Transfer error"
    {0x3142, 6094},  // APPI_CALL_HOLD_ERR: "Unable to hold"
    {0x316A, 1054},  // APPI_CALL_MPTY_ERR: "Make multi impossible"
    {0x3182, 1569},  // APPI_CALL_RETRIEVE_ERR: "Retrieve refused"
    {0x31AA, 1795},  // APPI_CALL_SWAP_ERR: "Swap refused"
    {0x2C02, 1260},  // APPI_CB_ACTIVE_FILTER_ERR: "Not allowed"
    {0x2C0A, 1260},  // APPI_CB_READ_FILTER_ERR
    {0x2C22, 1260},  // APPI_CB_SAVE_FILTER_ERR
    {0x2E02, 1260},  // APPI_DIR_CHANGE_MODE_ERR
    {0x2E52, 1260},  // APPI_DIR_COMPAR_METHOD_READ_ERR
    {0x2E12, 1260},  // APPI_DIR_DELETE_ERR
    {0x2E1A, 1260},  // APPI_DIR_LIST_STATUS_ERR
    {0x2E42, 1260},  // APPI_DIR_SAVE_ERR
    {0x302A, 1260},  // APPI_NET_AVAILABLE_PLMN_ERR
    {0x304A, 1260},  // APPI_NET_GET_PLMN_LIST_ERR
    {0x300A, 1260},  // APPI_NET_REGISTRATION_ERR
    {0x3042, 1260},  // APPI_NET_SAVE_PLMN_LIST_ERR
    {0x3013, 1260},  // APPI_NET_NO_REGISTRATION_IND
    {0x2D1A, 1260},  // APPI_PAP_READ_CSP_ERR
    {APPI_PAP_READ_PUCT_ERR, 1260},
    {APPI_PAP_SAVE_LANGUAGE_ERR, 1260},
    {APPI_PAP_SAVE_PUCT_ERR, 1260},
    {0x2B6A, 1260},  // APPI_SMS_DELETE_MSG_ERR
    {0x2B62, 1260},  // APPI_SMS_READ_MSG_PDU_ERR
    {0x2B8A, 1260},  // APPI_SMS_READ_PARAM_ERR
    {0x2B72, 1260},  // APPI_SMS_SAVE_MSG_ERR
    {0x2BAA, 1260},  // APPI_SMS_SAVE_PARAM_ERR
    {0x2B0A, 1260},  // APPI_SMS_SEND_MSG_ERR
    {0x2B1A, 1260},  // APPI_SMS_SEND_MSG_PDU_ERR
    {0x2B82, 1260},  // APPI_SMS_STATUS_MSG_LIST_ERR
    {0x2BB2, 1260},  // APPI_SMS_STATUS_PARAM_LIST_ERR
    {APPI_SS_ACTIVATION_ERR, 1260},
    {APPI_SS_DEACTIVATION_ERR, 1260},
    {APPI_SS_ERASURE_ERR, 1260},
    {APPI_SS_INTERROGATION_ERR, 1260},
    {APPI_SS_REGISTER_PASSWORD_ERR, 1260},
    {APPI_SS_REGISTRATION_ERR, 1260},
    {APPI_SS_UNSTRUCTURED_SEND_ERR, 1260},
    {0x2A22, 1384},  // APPI_SEC_PIN_CHANGE_ERR: "PIN change error"
    {0x2A32, 1391},  // APPI_SEC_PIN_DISABLE_ERR: "PIN disable error"
    {0x2A2A, 1392},  // APPI_SEC_PIN_ENABLE_ERR: "PIN enable error"
    {0x2A1A, 1395},  // APPI_SEC_PIN_UNBLOCK_ERR: "PIN unblock error"
    {0x2A12, 1397},  // APPI_SEC_PIN_VERIFY_ERR: "PIN verify error"
    {0x397B, 346},   // APPI_STK_END_CALL_IND: "Call clearing"
    {0x3302, 1346},  // APPI_GCALL_PDP_ACTIVATE_ERR: "PDP activate error"
    {0x330A, 1347},  // APPI_GCALL_PDP_DEACTIVATE_ERR: "PDP de-activate error"
    {MAPI_ATP_KILL_COM_ERR, 727},  // "Failed to end call"
    {0, LK_ERR_LIST_END},
};

namespace {
// class 0x10: 73 rows
constexpr t_lk_err_lst ga_upv_cs_spv_cause[] = {
    {0, 1260, 255},  // Not allowed
    {1, 1260, 255},  // Not allowed
    {2, 1260, 255},  // Not allowed
    {33, 1260, 255},  // Not allowed
    {6, 1260, 255},  // Not allowed
    {7, 1260, 255},  // Not allowed
    {8, 1260, 255},  // Not allowed
    {14, 1260, 255},  // Not allowed
    {22, 1260, 255},  // Not allowed
    {30, 1260, 255},  // Not allowed
    {50, 1260, 255},  // Not allowed
    {61, 1260, 255},  // Not allowed
    {9, 6440, 255},  // No network found
    {13, 6441, 255},  // Only between 0 and 9 available
    {20, 1263, 255},  // Not available
    {23, 1263, 255},  // Not available
    {25, 1263, 255},  // Not available
    {90, 1263, 255},  // Not available
    {92, 1263, 255},  // Not available
    {140, 1263, 255},  // Not available
    {141, 1263, 255},  // Not available
    {142, 1263, 255},  // Not available
    {141, 1263, 255},  // Not available
    {146, 1263, 255},  // Not available
    {149, 1263, 255},  // Not available
    {152, 1263, 255},  // Not available
    {155, 1263, 255},  // Not available
    {156, 1263, 255},  // Not available
    {157, 1263, 255},  // Not available
    {158, 1263, 255},  // Not available
    {160, 1263, 255},  // Not available
    {161, 1263, 255},  // Not available
    {165, 1263, 255},  // Not available
    {166, 1263, 255},  // Not available
    {167, 1263, 255},  // Not available
    {21, 6442, 255},  // Calls blocked. Maximum amount of ACM reached. Reset ACM to unblock
    {24, 6443, 255},  // Call disconnected due to switch off
    {26, 6444, 255},  // CCBS activated
    {27, 6445, 255},  // CCBS failed
    {28, 6446, 255},  // Call barred
    {51, 6447, 255},  // Registering...
    {70, 6448, 255},  // List empty
    {71, 6449, 255},  // Record empty
    {72, 6450, 255},  // SIM memory full
    {73, 6451, 255},  // SIM(CCP) memory full
    {74, 6452, 255},  // Number too long
    {75, 6453, 255},  // Saving error
    {76, 6453, 255},  // Saving error
    {77, 6453, 255},  // Saving error
    {78, 6453, 255},  // Saving error
    {79, 6453, 255},  // Saving error
    {86, 6453, 255},  // Saving error
    {87, 6453, 255},  // Saving error
    {80, 6454, 255},  // List initialised
    {81, 6455, 255},  // Entry empty
    {82, 6456, 255},  // Phonebook initialising
    {83, 6456, 255},  // Phonebook initialising
    {84, 6457, 255},  // Number FDN restricted
    {85, 6457, 255},  // Number FDN restricted
    {88, 6458, 255},  // BDN file restricted
    {147, 6459, 255},  // Incorrect password
    {150, 6459, 255},  // Incorrect password
    {153, 6459, 255},  // Incorrect password
    {159, 6459, 255},  // Incorrect password
    {168, 6459, 255},  // Incorrect password
    {148, 6460, 255},  // Input password
    {151, 6461, 255},  // Input new password
    {154, 6461, 255},  // Input new password
    {162, 6462, 255},  // Invalid timer for call diverting
    {163, 6463, 255},  // Set timer for call diverting
    {164, 6464, 255},  // Unsupported timer for call diverting
    {201, 6465, 255},  // Memory full
    {202, 6466, 255},  // List initialising
    {0, LK_ERR_LIST_END, 255},
};
// class 0x18: 0 rows
constexpr t_lk_err_lst ga_upv_cs_spv_blk_cause[] = {
    {0, LK_ERR_LIST_END, 255},
};
// class 0x12: 13 rows
constexpr t_lk_err_lst ga_upv_cs_mmi_cause[] = {
    {1, 1263, 255},  // Not available
    {16, 1263, 255},  // Not available
    {17, 1263, 255},  // Not available
    {18, 1263, 255},  // Not available
    {32, 1263, 255},  // Not available
    {48, 1263, 255},  // Not available
    {72, 1263, 255},  // Not available
    {26, 1260, 255},  // Not allowed
    {49, 1260, 255},  // Not allowed
    {71, 1260, 255},  // Not allowed
    {34, 6095, 255},  // Failed to answer call
    {35, 352, 255},  // Call ended
    {50, 6467, 255},  // No network
    {0, LK_ERR_LIST_END, 255},
};
// class 0x47: 10 rows
constexpr t_lk_err_lst ga_upv_cs_sim_cause[] = {
    {0, 1263, 255},  // Not available
    {1, 1263, 255},  // Not available
    {2, 1263, 255},  // Not available
    {8, 1263, 255},  // Not available
    {13, 1263, 255},  // Not available
    {14, 1263, 255},  // Not available
    {4, 1260, 255},  // Not allowed
    {6, 1260, 255},  // Not allowed
    {7, 1260, 255},  // Not allowed
    {11, 1260, 255},  // Not allowed
    {0, LK_ERR_LIST_END, 255},
};
// class 0x49: 48 rows
constexpr t_lk_err_lst ga_upv_cs_ss_cause[] = {
    {1, 1260, 255},  // Not allowed
    {3, 1260, 255},  // Not allowed
    {6, 1260, 255},  // Not allowed
    {8, 1260, 255},  // Not allowed
    {16, 1260, 255},  // Not allowed
    {17, 1260, 255},  // Not allowed
    {18, 1260, 255},  // Not allowed
    {19, 1260, 255},  // Not allowed
    {21, 1260, 255},  // Not allowed
    {22, 1260, 255},  // Not allowed
    {26, 1260, 255},  // Not allowed
    {27, 1260, 255},  // Not allowed
    {28, 1260, 255},  // Not allowed
    {29, 1260, 255},  // Not allowed
    {30, 1260, 255},  // Not allowed
    {31, 1260, 255},  // Not allowed
    {34, 1260, 255},  // Not allowed
    {38, 1260, 255},  // Not allowed
    {41, 1260, 255},  // Not allowed
    {42, 1260, 255},  // Not allowed
    {43, 1260, 255},  // Not allowed
    {44, 1260, 255},  // Not allowed
    {47, 1260, 255},  // Not allowed
    {49, 1260, 255},  // Not allowed
    {50, 1260, 255},  // Not allowed
    {55, 1260, 255},  // Not allowed
    {57, 1260, 255},  // Not allowed
    {58, 1260, 255},  // Not allowed
    {63, 1260, 255},  // Not allowed
    {65, 1260, 255},  // Not allowed
    {68, 1260, 255},  // Not allowed
    {69, 1260, 255},  // Not allowed
    {70, 1260, 255},  // Not allowed
    {79, 1260, 255},  // Not allowed
    {81, 1260, 255},  // Not allowed
    {87, 1260, 255},  // Not allowed
    {88, 1260, 255},  // Not allowed
    {91, 1260, 255},  // Not allowed
    {95, 1260, 255},  // Not allowed
    {96, 1260, 255},  // Not allowed
    {97, 1260, 255},  // Not allowed
    {98, 1260, 255},  // Not allowed
    {99, 1260, 255},  // Not allowed
    {100, 1260, 255},  // Not allowed
    {101, 1260, 255},  // Not allowed
    {102, 1260, 255},  // Not allowed
    {111, 1260, 255},  // Not allowed
    {127, 1260, 255},  // Not allowed
    {0, LK_ERR_LIST_END, 255},
};
// class 0xA3: 26 rows
constexpr t_lk_err_lst ga_upv_cs_ss_ret_err[] = {
    {1, 1263, 255},  // Not available
    {9, 1263, 255},  // Not available
    {10, 1263, 255},  // Not available
    {11, 1263, 255},  // Not available
    {12, 1263, 255},  // Not available
    {16, 1263, 255},  // Not available
    {17, 1263, 255},  // Not available
    {18, 1263, 255},  // Not available
    {21, 1263, 255},  // Not available
    {27, 1263, 255},  // Not available
    {37, 1263, 255},  // Not available
    {72, 1263, 255},  // Not available
    {127, 1263, 255},  // Not available
    {13, 1260, 255},  // Not allowed
    {19, 1260, 255},  // Not allowed
    {20, 1260, 255},  // Not allowed
    {34, 1260, 255},  // Not allowed
    {35, 1260, 255},  // Not allowed
    {36, 1260, 255},  // Not allowed
    {71, 1260, 255},  // Not allowed
    {123, 1260, 255},  // Not allowed
    {125, 1260, 255},  // Not allowed
    {124, 1260, 255},  // Not allowed
    {38, 6459, 255},  // Incorrect password
    {43, 6468, 255},  // No attempts left
    {126, 6469, 255},  // Maximum number of multiparties exceeded
    {0, LK_ERR_LIST_END, 255},
};
// class 0x80: 3 rows
constexpr t_lk_err_lst ga_upv_cs_ss_rej_gen_pb[] = {
    {0, 1260, 255},  // Not allowed
    {1, 1260, 255},  // Not allowed
    {2, 1260, 255},  // Not allowed
    {0, LK_ERR_LIST_END, 255},
};
// class 0x81: 7 rows
constexpr t_lk_err_lst ga_upv_cs_ss_rej_invk_pb[] = {
    {0, 1260, 255},  // Not allowed
    {1, 1260, 255},  // Not allowed
    {2, 1260, 255},  // Not allowed
    {4, 1260, 255},  // Not allowed
    {5, 1260, 255},  // Not allowed
    {6, 1260, 255},  // Not allowed
    {7, 1260, 255},  // Not allowed
    {0, LK_ERR_LIST_END, 255},
};
// class 0x82: 3 rows
constexpr t_lk_err_lst ga_upv_cs_ss_rej_res_pb[] = {
    {0, 1260, 255},  // Not allowed
    {1, 1260, 255},  // Not allowed
    {2, 1260, 255},  // Not allowed
    {0, LK_ERR_LIST_END, 255},
};
// class 0x83: 5 rows
constexpr t_lk_err_lst ga_upv_cs_ss_rej_err_pb[] = {
    {0, 1260, 255},  // Not allowed
    {1, 1260, 255},  // Not allowed
    {2, 1260, 255},  // Not allowed
    {3, 1260, 255},  // Not allowed
    {4, 1260, 255},  // Not allowed
    {0, LK_ERR_LIST_END, 255},
};
// class 0x41: 24 rows
constexpr t_lk_err_lst ga_upv_cs_local_cause[] = {
    {1, 1260, 255},  // Not allowed
    {3, 1260, 255},  // Not allowed
    {20, 1260, 255},  // Not allowed
    {21, 1260, 255},  // Not allowed
    {32, 1260, 255},  // Not allowed
    {37, 1260, 255},  // Not allowed
    {61, 1260, 255},  // Not allowed
    {2, 1263, 255},  // Not available
    {4, 1263, 255},  // Not available
    {5, 1263, 255},  // Not available
    {6, 1263, 255},  // Not available
    {17, 1263, 255},  // Not available
    {18, 1263, 255},  // Not available
    {19, 1263, 255},  // Not available
    {38, 1263, 255},  // Not available
    {39, 1263, 255},  // Not available
    {41, 1263, 255},  // Not available
    {42, 1263, 255},  // Not available
    {22, 6470, 255},  // PLMN mode rejected
    {33, 6471, 255},  // PLMN not allowed
    {34, 6472, 255},  // Emergency call unavailable
    {35, 6473, 255},  // Authentication failed
    {43, 352, 255},  // Call ended
    {45, 6474, 255},  // Failed
    {0, LK_ERR_LIST_END, 255},
};
// class 0x43: 46 rows
constexpr t_lk_err_lst ga_upv_cs_cc_cause[] = {
    {1, 6475, 255},  // Wrong number
    {28, 6475, 255},  // Wrong number
    {3, 6476, 255},  // Network failure
    {22, 6476, 255},  // Network failure
    {27, 6476, 255},  // Network failure
    {38, 6476, 255},  // Network failure
    {41, 6476, 255},  // Network failure
    {6, 352, 255},  // Call ended
    {16, 352, 255},  // Call ended
    {26, 352, 255},  // Call ended
    {30, 352, 255},  // Call ended
    {31, 352, 255},  // Call ended
    {43, 352, 255},  // Call ended
    {49, 352, 255},  // Call ended
    {55, 352, 255},  // Call ended
    {57, 352, 255},  // Call ended
    {58, 352, 255},  // Call ended
    {63, 352, 255},  // Call ended
    {65, 352, 255},  // Call ended
    {69, 352, 255},  // Call ended
    {70, 352, 255},  // Call ended
    {79, 352, 255},  // Call ended
    {81, 352, 255},  // Call ended
    {88, 352, 255},  // Call ended
    {91, 352, 255},  // Call ended
    {95, 352, 255},  // Call ended
    {96, 352, 255},  // Call ended
    {97, 352, 255},  // Call ended
    {98, 352, 255},  // Call ended
    {99, 352, 255},  // Call ended
    {100, 352, 255},  // Call ended
    {101, 352, 255},  // Call ended
    {102, 352, 255},  // Call ended
    {111, 352, 255},  // Call ended
    {127, 352, 255},  // Call ended
    {8, 6446, 255},  // Call barred
    {17, 6477, 255},  // User busy
    {21, 6478, 255},  // Rejected
    {29, 6478, 255},  // Rejected
    {34, 6479, 255},  // Network busy
    {42, 6479, 255},  // Network busy
    {44, 6479, 255},  // Network busy
    {47, 6479, 255},  // Network busy
    {50, 6480, 255},  // Call unavailable. Check call settings as Send number
    {68, 6481, 255},  // No credit left
    {87, 1263, 255},  // Not available
    {0, LK_ERR_LIST_END, 255},
};
// class 0x45: 17 rows
constexpr t_lk_err_lst ga_upv_cs_rp_cause[] = {
    {22, 1260, 255},  // Not allowed
    {29, 1260, 255},  // Not allowed
    {95, 1260, 255},  // Not allowed
    {96, 1260, 255},  // Not allowed
    {97, 1260, 255},  // Not allowed
    {100, 1260, 255},  // Not allowed
    {111, 1260, 255},  // Not allowed
    {98, 1260, 255},  // Not allowed
    {127, 1260, 255},  // Not allowed
    {10, 6482, 255},  // SMS barred
    {21, 6482, 255},  // SMS barred
    {27, 1263, 255},  // Not available
    {47, 1263, 255},  // Not available
    {50, 1263, 255},  // Not available
    {69, 1263, 255},  // Not available
    {81, 1263, 255},  // Not available
    {99, 1263, 255},  // Not available
    {0, LK_ERR_LIST_END, 255},
};
// class 0x42: 9 rows
constexpr t_lk_err_lst ga_upv_cs_mm_cause[] = {
    {1, 1260, 255},  // Not allowed
    {2, 1260, 255},  // Not allowed
    {12, 1260, 255},  // Not allowed
    {11, 1260, 255},  // Not allowed
    {13, 1260, 255},  // Not allowed
    {3, 1263, 255},  // Not available
    {6, 1263, 255},  // Not available
    {17, 6476, 255},  // Network failure
    {38, 6476, 255},  // Network failure
    {0, LK_ERR_LIST_END, 255},
};
// class 0xB1: 0 rows
constexpr t_lk_err_lst ga_upv_cs_irmc_cause[] = {
    {0, LK_ERR_LIST_END, 255},
};
// class 0xB0: 0 rows
constexpr t_lk_err_lst ga_upv_cs_smartphone_cause[] = {
    {0, LK_ERR_LIST_END, 255},
};
// class 0xA1: 0 rows
constexpr t_lk_err_lst ga_upv_cs_ss_invk_msg[] = {
    {0, LK_ERR_LIST_END, 255},
};
}  // namespace

const t_lk_cause_sel_lst ga_CauseSelectList[] = {
    {0x10, ga_upv_cs_spv_cause},
    {0x18, ga_upv_cs_spv_blk_cause},
    {0x12, ga_upv_cs_mmi_cause},
    {0x47, ga_upv_cs_sim_cause},
    {0x49, ga_upv_cs_ss_cause},
    {0xA3, ga_upv_cs_ss_ret_err},
    {0x80, ga_upv_cs_ss_rej_gen_pb},
    {0x81, ga_upv_cs_ss_rej_invk_pb},
    {0x82, ga_upv_cs_ss_rej_res_pb},
    {0x83, ga_upv_cs_ss_rej_err_pb},
    {0x41, ga_upv_cs_local_cause},
    {0x43, ga_upv_cs_cc_cause},
    {0x45, ga_upv_cs_rp_cause},
    {0x42, ga_upv_cs_mm_cause},
    {0xB1, ga_upv_cs_irmc_cause},
    {0xB0, ga_upv_cs_smartphone_cause},
    {0xA1, ga_upv_cs_ss_invk_msg},
    {0, nullptr},
};

u16 lk2_13ErrorTextLabel(u16 operation, u8 v_CauseSelect, u8 v_Cause) {
  if (v_CauseSelect != 0) {
    for (const t_lk_cause_sel_lst* sel = ga_CauseSelectList; sel->p_ErrorList != nullptr; ++sel) {
      if (sel->v_CauseSelect != v_CauseSelect) continue;
      for (const t_lk_err_lst* row = sel->p_ErrorList; row->p_ErrorTextLabel != LK_ERR_LIST_END; ++row)
        if (row->v_Cause == v_Cause) return row->p_ErrorTextLabel;
    }
  } else {
    for (const t_lk_def_err_lst* row = ga_DefaultErrorList; row->v_TextLabel != LK_ERR_LIST_END; ++row)
      if (row->v_Operation == operation) return row->v_TextLabel;
  }
  return operation == APPI_CALL_ASYNC_DISCONNECT_IND ? LK_TEXT_CALL_ENDED : LK_TEXT_UNKNOWN_ERROR;
}

const char* lk2_13ErrorText(u16 operation, u8 v_CauseSelect, u8 v_Cause) {
  return lk_get_text(lk2_13ErrorTextLabel(operation, v_CauseSelect, v_Cause));
}
