// The screen-script interpreter: the opcode table, the interpreter loop, starting and
// transferring scripts, calls and returns, the request and answer instructions with their
// waiting state, and the key waits.
//
// Every opcode has its row from the start. A row whose instruction is not built yet ends the
// running script and takes the message (result 1), as an opcode outside the table stops the
// interpreter; it never leaves the script parked on an instruction that cannot move on.
#include <cstring>

#include "init/defense.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_idle_core.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_focus_mcc.h"
#include "mmi_core/lk_menu_mcc.h"
#include "mmi_core/lk_ops.h"
#include "mmi_core/lk_rout.h"
#include "mmi_core/lk_system.h"
#include "mmi_menus/lk_menu.h"
#include "trace/trace.h"

namespace {

void lk_Fatal(u32 code) { din3_0GeneralDefense(1, code, 0, 0); }

// The history of taken branches and calls: {tick, new instruction}.
constexpr u32 LK_MCC_HISTORY = 1024;
u32 v_dbg_MccHistoryRtkTick[LK_MCC_HISTORY];
const t_mcc* v_dbg_MccHistory[LK_MCC_HISTORY];
u32 v_dbg_MccHistoryIdx;


void lk_Next(t_me* me) { ++me->p_mcc; }

void lk_EditBufferWrite(const char* string) {
  t_InterfaceLookSg& sg = gs_look.s_me.s_InterfaceLookSg;
  std::memset(sg.a_EditBuffer, 0, sizeof sg.a_EditBuffer);
  std::strncpy(sg.a_EditBuffer, string, sizeof sg.a_EditBuffer - 1);
}

bool lk_SlotOk(u8 slot) {
  if (slot < LK_NB_SLOTS) return true;
  lk_Fatal(LK_FATAL_BAD_SLOT);
  return false;
}

// ---- instructions not built yet ---------------------------------------------------------------
u8 lk_NotBuilt(t_me* me) {
  tra1_3trace(LK_PROCESS, "script: %s not built, script ended", mcc_proc[me->v_State].p_name);
  lk2_ResetM(2, me);
  return 1;
}

// ---- start, calls, returns, ends ----------------------------------------------------------------
u8 MCFN_MCC_ZERO_S(t_me* me) {
  me->v_IfCondition = 0;
  me->v_OptIfCondition = 0;
  me->v_OpenedWithEditStart = 0;
  return 2;
}

u8 MCFN_MCC_START(t_me* me) {
  me->v_CallStackIndex = 0;
  return 0;
}

u8 MCFN_MCC_CALL(t_me* me) {
  if (me->v_CallStackIndex >= LK_CALL_STACK_DEPTH) {
    lk_Fatal(LK_FATAL_CALL_STACK);
    return 1;
  }
  if (CheckInCallState() == 0) {
    for (u8 i = 0; i < me->v_CallStackIndex; ++i) {
      if (me->a_CallStack[i].p_mcc == me->p_mcc) {
        me->v_CallStackIndex = i;
        break;
      }
    }
  }
  me->a_CallStack[me->v_CallStackIndex] = {me->p_mcc, me->v_IfCondition};
  ++me->v_CallStackIndex;
  me->p_mcc = me->p_mcc->p_link;
  lkdbg_MccHistory(me->p_mcc);
  return 0;
}

u8 MCFN_MCC_RETURN(t_me* me) {
  if (me->v_CallStackIndex == 0) {
    me->v_State = MCC_ZERO_S;
    me->v_MsgToBeRestored = 0x3F;
    return 1;
  }
  --me->v_CallStackIndex;
  const t_call_stack& entry = me->a_CallStack[me->v_CallStackIndex];
  me->p_mcc = entry.p_mcc + 1;
  me->v_IfCondition = entry.v_IfCondition;
  return 0;
}

// Ends the script whatever the call depth, and with it the screens on its menu stack
// (unless the SIM toolkit's flag keeps them).
u8 MCFN_MCC_EXIT(t_me* me) {
  me->v_CallStackIndex = 0;
  if ((gs_look.v_flag & FL_STK_SESSION_ACTIVE) != 0) {
    tra1_3trace(LK_PROCESS, "MCC_EXIT: DO NOTHING");
  } else if (me->v_NbMenuStack != 0) {
    lk_ReduceMenuStack(me, static_cast<u8>(me->v_NbMenuStack));
  }
  me->p_StackMcc = nullptr;
  me->v_State = MCC_ZERO_S;
  me->v_MsgToBeRestored = 0x3F;
  return 1;
}

u8 MCFN_MCC_REDUCE_CALL_STACK(t_me* me) {
  const u8 count = me->p_mcc->v_attrib1;
  if (count == 255) {
    me->v_CallStackIndex = 0;
  } else if (me->v_CallStackIndex >= count) {
    me->v_CallStackIndex = static_cast<u8>(me->v_CallStackIndex - count);
  }
  lk_Next(me);
  return 0;
}

const char* lk_StateName(u8 state) {
  switch (state) {
    case MMI_STATE_INIT: return "MMI_STATE_INIT";
    case MMI_STATE_WAIT: return "MMI_STATE_WAIT";
    case MMI_STATE_OPERATIONAL: return "MMI_STATE_OPERATIONAL";
    case MMI_STATE_FAILURE: return "MMI_STATE_FAILURE";
    case MMI_STATE_WAP: return "MMI_STATE_WAP";
    case MMI_STATE_JAVA: return "MMI_STATE_JAVA";
    default: return "MMI_STATE_UNKNOWN";
  }
}

u8 MCFN_MCC_STATE(t_me* me) {
  const u8 next = static_cast<u8>(me->p_mcc->v_attrib2);
  tra1_3trace(LK_PROCESS, "MCC_STATE:%s -> %s", lk_StateName(gs_look.v_State), lk_StateName(next));
  gs_look.v_State = next;
  lk_Next(me);
  return 0;
}

u8 MCFN_MCC_NEXT(t_me* me) {
  lk_Next(me);
  return 0;
}

// Skips to the block's OPT_END, which runs next.
void lk_SkipToOptEnd(t_me* me) {
  do {
    lk_Next(me);
  } while (me->p_mcc->v_ctrl_code != MCC_OPT_END);
}

u8 MCFN_MCC_OPT_ELSE(t_me* me) {
  if (me->v_OptIfCondition != 0) {
    lk_SkipToOptEnd(me);
  } else {
    me->v_OptIfCondition = 1;
    lk_Next(me);
  }
  return 0;
}

// ---- requests and answers -----------------------------------------------------------------------
// The answer row of a request instruction, or null when its slot has none for the selector.
const t_ce* lk_AnswerRow(const t_mcc* request) {
  if (request == nullptr || request->v_attrib1 >= LK_NB_SLOTS) return nullptr;
  const t_ce_table& table = ga_CnfErrTable[request->v_attrib1];
  if (table.p_rows == nullptr || request->v_attrib2 >= table.v_count) return nullptr;
  return &table.p_rows[request->v_attrib2];
}

u8 lk_Send(t_me* me) {
  const u8 slot = me->p_mcc->v_attrib1;
  if (!lk_SlotOk(slot)) return 0;
  if (bs_func_tab[slot] != nullptr) bs_func_tab[slot](me->p_mcc);
  return 1;
}

// The waiting variants: send, then wait in MCC_BSRP_S with their replay filter, cancel keys
// and kind.
u8 lk_SendAndWait(t_me* me, u16 replay, bool cancel_keys, u8 kind, bool send) {
  const u8 slot = me->p_mcc->v_attrib1;
  if (send) {
    if (!lk_SlotOk(slot)) return 1;
    if (bs_func_tab[slot] != nullptr) bs_func_tab[slot](me->p_mcc);
  }
  me->v_State = MCC_BSRP_S;
  me->v_MsgToBeRestored = replay;
  if (cancel_keys) me->v_KeyFilter = (static_cast<u32>(me->p_mcc->v_attrib4) << 16) | me->p_mcc->v_attrib5;
  me->v_BSRP = kind;
  return 1;
}

u8 MCFN_MCC_BS(t_me* me) {
  lk_Send(me);
  lk_Next(me);
  return 0;
}
u8 MCFN_MCC_BSRP(t_me* me) { return lk_SendAndWait(me, 0, false, MCC_BSRP, true); }
u8 MCFN_MCC_IBSRP(t_me* me) { return lk_SendAndWait(me, 4, false, MCC_IBSRP, true); }
u8 MCFN_MCC_CBSRP(t_me* me) { return lk_SendAndWait(me, 0, true, MCC_CBSRP, true); }
u8 MCFN_MCC_ICBSRP(t_me* me) { return lk_SendAndWait(me, 4, true, MCC_ICBSRP, true); }
u8 MCFN_MCC_ICFBSRP(t_me* me) { return lk_SendAndWait(me, 4, true, MCC_ICFBSRP, true); }
u8 MCFN_MCC_RP(t_me* me) { return lk_SendAndWait(me, 0, false, MCC_BSRP, false); }

void lk_Answer(t_me* me) {
  const u8 slot = me->p_mcc->v_attrib1;
  if (rp_func_tab[slot] != nullptr) rp_func_tab[slot](p_mes->v_Inparam, p_mes->v_MessageType);
}

// An error answer: to the error script, or with none the script ends and the root state
// machine gets the error.
u8 lk_ToErrorScript(t_me* me) {
  if (me->p_mcc->p_link == nullptr) {
    lk2_ResetM(1, me);
    return 2;
  }
  me->p_mcc = me->p_mcc->p_link;
  lkdbg_MccHistory(me->p_mcc);
  return 0;
}

bool lk_IsOneOf(t_OperationType op, std::initializer_list<t_OperationType> ops) {
  for (t_OperationType o : ops)
    if (o == op) return true;
  return false;
}

u8 lk_StoreMessage() {
  lk5_0StoreMsg(p_mes);
  return 1;
}

u8 lk_WaitIndication(t_me* me) {
  const t_OperationType op = p_mes->v_OperationType;
  if (me->v_BSRP == MCC_ICFBSRP) {
    if (op == MOBI_HECI_PHONE_CLOSE_DETECTION_IND || op == APPI_PAP_CONNECTION_STATUS_IND) {
      lk_Next(me);
      return 0;
    }
    if (lk_IsOneOf(op, {APPI_CALL_ASYNC_DISCONNECT_IND, APPI_CALL_DISCONNECT_IND, MOBI_CLK_ALARM_EVENT_IND,
                        APPI_CALL_MO_SETUP_IND, APPI_CALL_USER_ALERT_IND, MMI_SYNCML_SMPB_ACCESS_IND,
                        APPI_STK_NOTIFICATION_IND})) {
      lk5_0StoreMsg(p_mes);
      lk_Next(me);
      return 0;
    }
    if (op == APPI_MMI_LOW_BATTERY_IND && gv_LowBattery == 1) {
      lk6_0StoreContext(2, 1);
      lk2_ResetM(1, me);
      return 2;
    }
    return 1;
  }
  // IBSRP and ICBSRP
  if (op == APPI_MMI_LOW_BATTERY_IND) return lk_StoreMessage();
  if (op == APPI_NET_NO_REGISTRATION_IND || op == MOBI_HECI_PHONE_OPEN_DETECTION_IND) return 1;
  if (!(op == APPI_SS_UNSTRUCTURED_IND && me->v_BSRP == MCC_ICBSRP) &&
      lk_IsOneOf(op, {APPI_SS_GET_PASSWORD_IND, APPI_DIR_LIST_STATUS_IND, APPI_SMS_SERVICES_IND,
                      APPI_PAP_SERVICES_IND, APPI_STK_END_SESSION_IND,
                      APPI_CALL_SERVICES_IND, DCM_APPL_PDP_ACT_ICON_ON_IND, DCM_APPL_PDP_DEACT_ICON_OFF_IND,
                      APPI_STK_CONTROL_BY_SIM_IND})) {
    lk6_0StoreContext(2, 1);
  }
  lk2_ResetM(1, me);
  return 2;
}

u8 MCFN_MCC_BSRP_S(t_me* me) {
  if (p_mes->v_IsTimer) {
    if (p_mes->v_TimerID == LK_TIMER_BSRP_ABORT) {
      lk2_ResetM(1, me);
      return 1;
    }
    return lk_StoreMessage();
  }
  const t_OperationType op = p_mes->v_OperationType;
  const t_ce* row = lk_AnswerRow(me->p_mcc);
  if (row != nullptr && (op == row->v_cnf || op == row->v_err) && op != 0) {
    if (gv_KeyInfoSaved != 0) {
      gv_KeyInfoSaved = 0;
      lk2_ResetM(1, me);
      return 1;
    }
    lk_Answer(me);
    if (op == row->v_cnf) {
      lk_Next(me);
      return 0;
    }
    return lk_ToErrorScript(me);
  }
  if (op == APPI_EDP_KEY_INFO_IND) {
    const bool cancel = me->v_BSRP == MCC_CBSRP || me->v_BSRP == MCC_ICBSRP || me->v_BSRP == MCC_ICFBSRP;
    if (cancel && lkoem61_IsKeyInFilter(p_mes->v_KeyInfo, p_mes->v_DigitValue, me->v_KeyFilter, 0,
                                        p_mes->v_TypeOfPress == HKBD_LONG_PRESS) != 0) {
      lkoem11_BlackUIPlayKeyTone(0x4C, gv_KeyToneKeyInfo, gv_KeyToneTypeOfPress);
      lk_Next(me);
      return 0;
    }
    lkoem11_BlackUIPlayKeyTone(0x6C, gv_KeyToneKeyInfo, gv_KeyToneTypeOfPress);
    return 1;
  }
  if (op == APPI_CALL_ASYNC_DISCONNECT_IND && me->v_BSRP != MCC_ICFBSRP) {
    if (gs_look.v_State == MMI_STATE_JAVA || lk5_6IsStoredMsg(APPI_CALL_USER_ALERT_IND) != 0) return lk_StoreMessage();
    lk6_0StoreContext(2, 1);
    lk2_ResetM(1, me);
    return 2;
  }
  if ((p_mes->v_MessageType & LK_MSG_IND) != 0 &&
      (me->v_BSRP == MCC_IBSRP || me->v_BSRP == MCC_ICBSRP || me->v_BSRP == MCC_ICFBSRP)) {
    return lk_WaitIndication(me);
  }
  return lk_StoreMessage();
}

u8 MCFN_MCC_RSP(t_me* me) {
  const u8 slot = me->p_mcc->v_attrib1;
  if (!lk_SlotOk(slot)) return 1;
  lk_Answer(me);
  const t_ce* row = lk_AnswerRow(me->p_mcc);
  if (row != nullptr && p_mes->v_OperationType == row->v_cnf) {
    lk_Next(me);
    return 0;
  }
  return lk_ToErrorScript(me);
}

u8 MCFN_MCC_IP(t_me* me) {
  const u8 slot = me->p_mcc->v_attrib1;
  if (lk_SlotOk(slot) && ip_func_tab[slot] != nullptr) ip_func_tab[slot](p_mes->v_Inparam, me->p_mcc);
  lk_Next(me);
  return 0;
}

u8 MCFN_MCC_TASK(t_me* me) {
  const u8 slot = me->p_mcc->v_attrib1;
  if (lk_SlotOk(slot) && task_func_tab[slot] != nullptr) task_func_tab[slot](me->p_mcc);
  lk_Next(me);
  return 0;
}

// ---- key waits ------------------------------------------------------------------------------------
u8 MCFN_MCC_GETKEY(t_me* me) {
  me->v_KeyFilter = (static_cast<u32>(me->p_mcc->v_attrib2) << 16) | me->p_mcc->v_attrib3;
  me->v_State = MCC_GETKEY_S;
  me->v_MsgToBeRestored = 4;
  return 1;
}

u8 MCFN_MCC_GETKEY_S(t_me* me) {
  if (p_mes->v_IsTimer) {
    if (p_mes->v_TimerID == LK_TIMER_CALL_DTMF_STRING || p_mes->v_TimerID == LK_TIMER_STK_NO_RESP) {
      lk_Next(me);
      return 0;
    }
    return 1;
  }
  const t_OperationType op = p_mes->v_OperationType;
  if (op == APPI_EDP_KEY_INFO_IND) {
    if (lkoem61_IsKeyInFilter(p_mes->v_KeyInfo, p_mes->v_DigitValue, me->v_KeyFilter, me->v_LongKeyFlag,
                              p_mes->v_TypeOfPress == HKBD_LONG_PRESS) != 0) {
      lkoem11_BlackUIPlayKeyTone(0x4C, gv_KeyToneKeyInfo, gv_KeyToneTypeOfPress);
      RtkStopTimer(LK_TIMER_STK_NO_RESP);
      lk_Next(me);
      return 0;
    }
    lkoem11_BlackUIPlayKeyTone(0x6C, gv_KeyToneKeyInfo, gv_KeyToneTypeOfPress);
    return 1;
  }
  if ((p_mes->v_MessageType & LK_MSG_IND) == 0) {
    if (op >= 0x5C00 && op <= 0x5C07) return 1;
    return lk_StoreMessage();
  }
  if (op == MOBI_HECI_PHONE_CLOSE_DETECTION_IND) {
    lk2_ResetM(1, me);
    return 2;
  }
  // Any other indication interrupts the wait: the screen is kept as a context.
  RtkStopTimer(LK_TIMER_STK_NO_RESP);
  lk6_0StoreContext(2, 0);
  lk2_ResetM(1, me);
  return 2;
}

// ---- conditions and jumps -----------------------------------------------------------------------
// A taken branch: no link falls through, attrib4 0 jumps, otherwise the link is called and
// the chain goes on after this instruction, the condition still set, once it returns.
u8 lk_TakeBranch(t_me* me) {
  const t_mcc* link = me->p_mcc->p_link;
  if (link == nullptr) {
    lk_Next(me);
    return 0;
  }
  if (me->p_mcc->v_attrib4 == 0) {
    me->p_mcc = link;
    lkdbg_MccHistory(link);
    return 0;
  }
  return MCFN_MCC_CALL(me);
}

u8 MCFN_MCC_ELSEIF(t_me* me) {
  if (me->v_IfCondition != 0) {
    lk_Next(me);
    return 0;
  }
  const u8 slot = me->p_mcc->v_attrib1;
  if (!lk_SlotOk(slot)) return 1;
  const u8 holds = if_func_tab[slot] != nullptr ? if_func_tab[slot](p_mes->v_Inparam, me->p_mcc) : 0;
  if (holds == 1) {
    me->v_IfCondition = 1;
    return lk_TakeBranch(me);
  }
  me->v_IfCondition = 0;
  lk_Next(me);
  return 0;
}

u8 MCFN_MCC_IF(t_me* me) {
  me->v_IfCondition = 0;
  return MCFN_MCC_ELSEIF(me);
}

u8 MCFN_MCC_ELSE(t_me* me) {
  if (me->v_IfCondition != 0) {
    me->v_IfCondition = 0;
    lk_Next(me);
    return 0;
  }
  return lk_TakeBranch(me);
}

// Skips to the next OPT_ELSEIF, OPT_ELSE or OPT_END, which runs next.
void lk_SkipOptBranch(t_me* me) {
  do {
    lk_Next(me);
  } while (me->p_mcc->v_ctrl_code != MCC_OPT_ELSEIF && me->p_mcc->v_ctrl_code != MCC_OPT_ELSE &&
           me->p_mcc->v_ctrl_code != MCC_OPT_END);
}

u8 MCFN_MCC_OPT_ELSEIF(t_me* me) {
  if (me->v_OptIfCondition != 0) {
    lk_SkipToOptEnd(me);
    return 0;
  }
  if (lkmcc0_8optif(me->p_mcc) != 0) {
    me->v_OptIfCondition = 1;
    lk_Next(me);
  } else {
    me->v_OptIfCondition = 0;
    lk_SkipOptBranch(me);
  }
  return 0;
}

u8 MCFN_MCC_OPT_IF(t_me* me) {
  me->v_OptIfCondition = 0;
  return MCFN_MCC_OPT_ELSEIF(me);
}

u8 MCFN_MCC_TRANSF(t_me* me) {
  me->p_mcc = me->p_mcc->p_link;
  lkdbg_MccHistory(me->p_mcc);
  return 0;
}

u8 MCFN_MCC_CLEAR_CTX(t_me* me) {
  const u8 kind = me->p_mcc->v_attrib1;
  if (lk6_3IsContextStored(kind) != 0) {
    if (kind == 2) {
      lk6_ClearOneContext(2, 0);
    } else {
      lk6_ClearOneContext(kind, static_cast<u8>(me->p_mcc->v_attrib2));
    }
  }
  lk_Next(me);
  return 0;
}

// ---- key filters -----------------------------------------------------------------------------------
u8 MCFN_MCC_LONGFILTER(t_me* me) {
  me->v_LongKeyFlag = (static_cast<u32>(me->p_mcc->v_attrib3) << 16) | me->p_mcc->v_attrib4;
  lk_Next(me);
  return 0;
}

// ---- user-event blocks --------------------------------------------------------------------------------
constexpr t_TimerID LK_TIMER_USER_WAIT = 0x363632;
constexpr u32 LK_FATAL_USER_CALL_STACK = 0x86061400;
constexpr u8 LK_TONE_KEY = 0x4C, LK_TONE_REFUSED = 0x6C;

u32 lk_FilterOperand(u16 high, u16 low) {
  const u32 filter = (static_cast<u32>(high) << 16) | low;
  return filter == 0xFFFFFFFFu ? gs_look.s_me.s_InterfaceLookSg.v_VarU32 : filter;
}

u8 MCFN_MCC_USER_EVENT_WAIT(t_me* me) {
  const t_mcc* wait = me->p_mcc;
  me->v_KeyFilter = lk_FilterOperand(wait->v_attrib2, wait->v_attrib5);
  me->v_State = MCC_USER_EVENT_WAIT_S;
  me->v_MsgToBeRestored = 0x400;
  u32 ms = 0;
  if (wait->v_attrib3 == 0xFFFF) {
    ms = me->s_InterfaceLookSg.v_VarU32;
  } else {
    ms = 1000u * wait->v_attrib3;
  }
  RtkStopTimer(LK_TIMER_USER_WAIT);
  if (ms != 0) {
    const u32 ticks = lk2_MsToTicks(ms);
    RtkStartTimer(LK_TIMER_USER_WAIT, Rtk06_3DetermineTaskNumber(LK_PROCESS), ticks, 0, lk2_MsToTicks(ms / 100));
  }
  return 1;
}

// The declaration of the running block that the predicate picks, walking back from the wait
// to the block's start; null when none.
template <typename Pred>
const t_mcc* lk_FindDeclaration(const t_mcc* wait, u8 opcode, Pred matches) {
  for (const t_mcc* d = wait - 1; d->v_ctrl_code != MCC_USER_EVENT_START; --d)
    if (d->v_ctrl_code == opcode && matches(*d)) return d;
  return nullptr;
}

// Runs a declaration: its operation type, then its continuation. A non-zero result restarts
// the interpreter at the continuation; 0 goes on there.
u8 lk_RunDeclaration(t_me* me, const t_mcc* d) {
  const u8 result = lk6_RunUserOperation(static_cast<u8>(d->v_attrib1), p_mes);
  if (d->p_link != nullptr) {
    lkdbg_MccHistory(d->p_link);
    if (result != 0) {
      lk2_transfer_menu_edit_fsm(d->p_link, nullptr);
    } else {
      me->p_mcc = d->p_link;
    }
  }
  return result;
}

bool lk_KeyMatches(const t_mcc& d, const t_mes& m) {
  if (d.v_attrib2 != m.v_KeyInfo) return false;
  const u8 wanted = static_cast<u8>(d.v_attrib3 & 0x7F);
  if (m.v_KeyInfo == HKBD_KEY_DIGIT) return wanted == (m.v_DigitValue == 10 ? 0 : m.v_DigitValue);
  const u8 press = m.v_TypeOfPress == HKBD_REPEAT_PRESS ? HKBD_SHORT_PRESS : m.v_TypeOfPress;
  return wanted == press;
}

u8 lk_UserEventKey(t_me* me) {
  const t_mcc* wait = me->p_mcc;
  const t_mes m = *p_mes;
  const t_mcc* d = lk_FindDeclaration(wait, MCC_USER_KEY, [&](const t_mcc& x) { return lk_KeyMatches(x, m); });
  if (d != nullptr) {
    const u8 result = lk_RunDeclaration(me, d);
    if ((d->v_attrib3 & 0x80) == 0) lkoem11_BlackUIPlayKeyTone(LK_TONE_KEY, gv_KeyToneKeyInfo, gv_KeyToneTypeOfPress);
    return result;
  }
  const bool quiet = (me->v_KeyFilter & 0x80000000u) != 0;
  const bool long_press = m.v_TypeOfPress == HKBD_LONG_PRESS;
  if (lkoem61_IsKeyInFilter(m.v_KeyInfo, m.v_DigitValue, me->v_KeyFilter, me->v_LongKeyFlag, long_press) != 0) {
    if (!quiet) lkoem11_BlackUIPlayKeyTone(LK_TONE_KEY, gv_KeyToneKeyInfo, gv_KeyToneTypeOfPress);
    lk_Next(me);
    return 0;
  }
  if (!quiet && !long_press) lkoem11_BlackUIPlayKeyTone(LK_TONE_REFUSED, gv_KeyToneKeyInfo, gv_KeyToneTypeOfPress);
  return 1;
}

u8 MCFN_MCC_USER_EVENT_WAIT_S(t_me* me) {
  const t_mcc* wait = me->p_mcc;
  if (p_mes->v_IsTimer) {
    const t_TimerID id = p_mes->v_TimerID;
    const t_mcc* d = lk_FindDeclaration(wait, MCC_USER_TIMER, [id](const t_mcc& x) {
      return ((static_cast<u32>(x.v_attrib2) << 16) | x.v_attrib3) == id;
    });
    return d != nullptr ? lk_RunDeclaration(me, d) : 1;
  }
  if (p_mes->v_OperationType == APPI_EDP_KEY_INFO_IND) return lk_UserEventKey(me);
  u8 result = 0;
  if (lkmcc5_UserEvent(p_mes, me, &result) != 0) return result;
  if (p_mes->v_OperationType == MOBI_HECI_PHONE_CLOSE_DETECTION_IND && wait->v_attrib1 != 4) {
    lk2_ResetM(1, me);
    return 2;
  }
  return lk6_RunUserOperation(static_cast<u8>(wait->v_attrib1), p_mes);
}

// ---- look timers --------------------------------------------------------------------------------------
u8 MCFN_MCC_TIMER(t_me* me) {
  static constexpr u8 selectable[] = {0, 1, 2, 4, 5, 6, 7, 13, 18, 19, 20, 24, 27, 45, 53, 55, 57, 70, 71, 95};
  const t_mcc* in = me->p_mcc;
  t_TimerID id = 0x363603;
  for (u8 n : selectable)
    if (in->v_attrib1 == n) id = 0x363600u + n;
  if (id == 0x363637) tra1_3trace(LK_PROCESS, " - MMI_CB - MMI_SMS_CB_REDISPLAY_TIMER(%d/0-start,1-stop)", in->v_attrib2);
  if (id == 0x363647) tra1_3trace(LK_PROCESS, " - MMI_ST - MMI_ST_PLAY_TONE_TIMER(%d/0-start,1-stop)", in->v_attrib2);
  if (in->v_attrib2 == 1) {
    RtkStopTimer(id);
    lk_Next(me);
    return 0;
  }
  const u64 count = in->v_attrib4 == 0xFFFF ? me->s_InterfaceLookSg.v_VarU32 : in->v_attrib4;
  const u64 unit_ms = in->v_attrib3 == 0 ? 1000 : in->v_attrib3 == 1 ? 60000 : 1;
  const u64 ms = count * unit_ms;
  const u32 ticks = lk2_MsToTicks(ms);
  const u32 tolerance = id == 0x363600 || id == 0x363605 ? 0 : lk2_MsToTicks(ms / 100);
  RtkStartTimer(id, Rtk06_3DetermineTaskNumber(LK_PROCESS), ticks, 0, tolerance);
  switch (id) {
    case 0x363600: gs_look.p_AOCTimerSequence = in->p_link; break;
    case 0x363601: gs_look.p_SwitchOffTimerSequence = in->p_link; break;
    case 0x363604: gs_look.p_AutoAnswerTimerSequence = in->p_link; break;
    case 0x363605: gs_look.p_AOCHourTimerSequence = in->p_link; break;
    case 0x36362D: gs_look.p_CallDtmfStringTimerSequence = in->p_link; break;
    case 0x363635: gs_look.p_CallRetryTimerSequence = in->p_link; break;
    default: break;
  }
  lk_Next(me);
  return 0;
}

#define MCC_ROW(name, handler) {handler, #name}
#define MCC_NB(name) {lk_NotBuilt, #name}

}  // namespace

void lkdbg_MccHistory(const t_mcc* mcc) {
  v_dbg_MccHistoryRtkTick[v_dbg_MccHistoryIdx] = Rtk80_14GetTickCounterValue();
  v_dbg_MccHistory[v_dbg_MccHistoryIdx] = mcc;
  v_dbg_MccHistoryIdx = (v_dbg_MccHistoryIdx + 1) & (LK_MCC_HISTORY - 1);
}

u8 gv_KeyInfoSaved = 0;
const t_mcc* ga_DestroyMcc[LK_NB_DESTROY_MCC] = {};
u8 gv_DestroyMccIndex = 0;
u8 gv_LowBattery = 0;

const t_mcc_proc mcc_proc[NB_MCC_CMD] = {
    MCC_ROW(MCC_ZERO_S, MCFN_MCC_ZERO_S),
    MCC_ROW(MCC_START, MCFN_MCC_START),
    MCC_ROW(MCC_LONGFILTER, MCFN_MCC_LONGFILTER),
    MCC_NB(MCC_EBUF),
    MCC_NB(MCC_EDIT),
    MCC_NB(MCC_EDIT_CURRENT),
    MCC_NB(MCC_EDIT_TIMEOUT),
    MCC_NB(MCC_EDIT_START),
    MCC_NB(MCC_EDIT_S),
    MCC_NB(MCC_EDIT_END),
    MCC_NB(MCC_EDIT_START_S),
    MCC_ROW(MCC_BSRP, MCFN_MCC_BSRP),
    MCC_ROW(MCC_IBSRP, MCFN_MCC_IBSRP),
    MCC_ROW(MCC_CBSRP, MCFN_MCC_CBSRP),
    MCC_ROW(MCC_ICBSRP, MCFN_MCC_ICBSRP),
    MCC_ROW(MCC_ICFBSRP, MCFN_MCC_ICFBSRP),
    MCC_ROW(MCC_BSRP_S, MCFN_MCC_BSRP_S),
    MCC_ROW(MCC_RP, MCFN_MCC_RP),
    MCC_ROW(MCC_RSP, MCFN_MCC_RSP),
    MCC_ROW(MCC_BS, MCFN_MCC_BS),
    MCC_ROW(MCC_IP, MCFN_MCC_IP),
    MCC_ROW(MCC_TASK, MCFN_MCC_TASK),
    MCC_ROW(MCC_IF, MCFN_MCC_IF),
    MCC_ROW(MCC_ELSEIF, MCFN_MCC_ELSEIF),
    MCC_ROW(MCC_ELSE, MCFN_MCC_ELSE),
    MCC_ROW(MCC_CALL, MCFN_MCC_CALL),
    MCC_ROW(MCC_TRANSF, MCFN_MCC_TRANSF),
    MCC_NB(MCC_TPRESENT),
    MCC_ROW(MCC_SOFTKEY, MCFN_MCC_SOFTKEY),
    MCC_ROW(MCC_GETKEY, MCFN_MCC_GETKEY),
    MCC_ROW(MCC_GETKEY_S, MCFN_MCC_GETKEY_S),
    MCC_NB(MCC_GETKEY_INCALL),
    MCC_NB(MCC_GETKEY_INCALL_S),
    MCC_NB(MCC_GETKEY_ACCEPT_REJECT),
    MCC_NB(MCC_GETKEY_ACCEPT_REJECT_S),
    MCC_NB(MCC_TGETKEY),
    MCC_NB(MCC_TGETKEY_S),
    MCC_ROW(MCC_FLAG, MCFN_MCC_FLAG),
    MCC_ROW(MCC_2ND_FLAG, MCFN_MCC_2ND_FLAG),
    MCC_ROW(MCC_LOCK_FLAG, MCFN_MCC_LOCK_FLAG),
    MCC_ROW(MCC_MELODY, MCFN_MCC_MELODY),
    MCC_ROW(MCC_MUTE, MCFN_MCC_NEXT),
    MCC_ROW(MCC_SWITCH_OFF, MCFN_MCC_SWITCH_OFF),
    MCC_NB(MCC_CLEAR_STORED_CONTEXT),
    MCC_ROW(MCC_TIMER, MCFN_MCC_TIMER),
    MCC_ROW(MCC_STATE, MCFN_MCC_STATE),
    MCC_ROW(MCC_REDUCE_MENU_STACK, MCFN_MCC_REDUCE_MENU_STACK),
    MCC_ROW(MCC_REDUCE_CALL_STACK, MCFN_MCC_REDUCE_CALL_STACK),
    MCC_ROW(MCC_RETURN, MCFN_MCC_RETURN),
    MCC_ROW(MCC_EXIT, MCFN_MCC_EXIT),
    MCC_NB(MCC_DSPANIM),
    MCC_NB(MCC_FMTDISPLAY),
    MCC_NB(MCC_SETFMT),
    MCC_NB(MCC_PRESENTINVALID),
    MCC_NB(MCC_SCREEN_DISPLAY),
    MCC_ROW(MCC_ANIMATION, MCFN_MCC_ANIMATION),
    MCC_NB(MCC_SCREEN_NOSIM),
    MCC_NB(MCC_CLEAR_SCREEN),
    MCC_ROW(MCC_DISP_TITLE, MCFN_MCC_DISP_TITLE),
    MCC_NB(MCC_DISP_TIMER),
    MCC_NB(MCC_DISP_TIMER_S),
    MCC_NB(MCC_REPORT),
    MCC_NB(MCC_CONFIRM),
    MCC_NB(MCC_QUESTION),
    MCC_NB(MCC_SET_CONFIRM),
    MCC_NB(MCC_REPORT_S),
    MCC_NB(MCC_CONFIRM_S),
    MCC_NB(MCC_DISP_ALARM_OUT),
    MCC_NB(MCC_DISP_ALARM_OUT_S),
    MCC_NB(MCC_DISP_TIME_OUT),
    MCC_NB(MCC_DISP_TIME_OUT_S),
    MCC_NB(MCC_REPORT_MORE),
    MCC_NB(MCC_REPORT_M),
    MCC_NB(MCC_DISPLAY_VOLUME),
    MCC_NB(MCC_DISPLAY_VOLUME_S),
    MCC_NB(MCC_WAP_START),
    MCC_NB(MCC_WAP_END),
    MCC_NB(MCC_WAP_S),
    MCC_NB(MCC_CLEAR_STORED_CONTEXT_INCALL),
    MCC_NB(MCC_CLEAR_STORED_CONTEXT_NOCALL),
    MCC_NB(MCC_NOTICE),
    MCC_NB(MCC_INIT_RESTORE),
    MCC_NB(MCC_RESTORE_CTX),
    MCC_ROW(MCC_CLEAR_CTX, MCFN_MCC_CLEAR_CTX),
    MCC_NB(MCC_SCROLL_TEXT),
    MCC_NB(MCC_DISPLAY_TEXT),
    MCC_NB(MCC_SCROLL_TEXT_S),
    MCC_NB(MCC_SET_IMAGE),
    MCC_NB(MCC_GETKEY_IN_QB7),
    MCC_NB(MCC_GETKEY_IN_QB7_S),
    MCC_ROW(MCC_USER_EVENT_START, MCFN_MCC_NEXT),
    MCC_ROW(MCC_USER_EVENT, MCFN_MCC_NEXT),
    MCC_ROW(MCC_USER_TIMER, MCFN_MCC_NEXT),
    MCC_ROW(MCC_USER_KEY, MCFN_MCC_NEXT),
    MCC_ROW(MCC_USER_EVENT_WAIT, MCFN_MCC_USER_EVENT_WAIT),
    MCC_ROW(MCC_USER_EVENT_WAIT_S, MCFN_MCC_USER_EVENT_WAIT_S),
    MCC_NB(MCC_RESET_INIT_RESTORE),
    MCC_NB(MCC_SET_KEYBOARD),
    MCC_NB(MCC_SET_INDICATOR),
    MCC_NB(MCC_DISPLAY_INDICATOR),
    MCC_NB(MCC_GETKEY_IN_MMS),
    MCC_NB(MCC_GETKEY_IN_MMS_S),
    MCC_ROW(MCC_MENU_START, MCFN_MCC_MENU_START),
    MCC_ROW(MCC_DISPLAY_MENU, MCFN_MCC_DISPLAY_MENU),
    MCC_ROW(MCC_DISPLAY_MENU_S, MCFN_MCC_DISPLAY_MENU_S),
    MCC_ROW(MCC_SET_CURMENU, MCFN_MCC_SET_CURMENU),
    MCC_ROW(MCC_MENU_SELECT, MCFN_MCC_MENU_SELECT),
    MCC_ROW(MCC_RETURN_MENU, MCFN_MCC_RETURN_MENU),
    MCC_ROW(MCC_MENU_EVENT, MCFN_MCC_MENU_EVENT),
    MCC_ROW(MCC_MENU_CONFIG, MCFN_MCC_MENU_CONFIG),
    MCC_ROW(MCC_MENU_CHECK, MCFN_MCC_MENU_CHECK),
    MCC_NB(MCC_2ND_INDICATOR),
    MCC_ROW(MCC_FOCUS_START, MCFN_MCC_FOCUS_START),
    MCC_ROW(MCC_DISPLAY_FOCUS, MCFN_MCC_DISPLAY_FOCUS),
    MCC_ROW(MCC_DISPLAY_FOCUS_S, MCFN_MCC_DISPLAY_FOCUS_S),
    MCC_NB(MCC_DISPLAY_FOCUS_INPUTBOX),
    MCC_NB(MCC_DISPLAY_FOCUS_INPUTBOX_START_S),
    MCC_NB(MCC_DISPLAY_FOCUS_INPUTBOX_S),
    MCC_NB(MCC_DISPLAY_FOCUS_SPINBOX),
    MCC_NB(MCC_DISPLAY_FOCUS_SPINBOX_S),
    MCC_NB(MCC_DISPLAY_FOCUS_CHECKBOX),
    MCC_NB(MCC_DISPLAY_FOCUS_CHECKBOX_S),
    MCC_NB(MCC_DISPLAY_FOCUS_MENUBOX),
    MCC_NB(MCC_DISPLAY_FOCUS_MENUBOX_S),
    MCC_ROW(MCC_DISPLAY_FOCUS_USERBOX, MCFN_MCC_DISPLAY_FOCUS_USERBOX),
    MCC_ROW(MCC_DISPLAY_FOCUS_USERBOX_S, MCFN_MCC_DISPLAY_FOCUS_USERBOX_S),
    MCC_ROW(MCC_SET_CURFOCUS, MCFN_MCC_SET_CURFOCUS),
    MCC_ROW(MCC_FOCUS_SELECT, MCFN_MCC_FOCUS_SELECT),
    MCC_ROW(MCC_FOCUS_CHANGE, MCFN_MCC_FOCUS_CHANGE),
    MCC_ROW(MCC_FOCUS_CHANGE_S, MCFN_MCC_FOCUS_CHANGE_S),
    MCC_NB(MCC_KEYLOCK_REPORT_S),
    MCC_NB(MCC_KEYLOCK_CONFIRM_S),
    MCC_NB(MCC_STACK),
    MCC_NB(MCC_CALENDAR_VIEW),
    MCC_NB(MCC_MONTH_VIEW_S),
    MCC_NB(MCC_WEEK_VIEW_S),
    MCC_ROW(MCC_IDLE_POPUP, MCFN_MCC_IDLE_POPUP),
    MCC_ROW(MCC_IDLE_POPUP_S, MCFN_MCC_IDLE_POPUP_S),
    MCC_ROW(MCC_RESET_CONTINUOUS_BACKLIGHT, MCFN_MCC_RESET_CONTINUOUS_BACKLIGHT),
    MCC_NB(MCC_IDLE),
    MCC_NB(MCC_DISP_MY_MENU),
    MCC_ROW(MCC_DISP_MY_MENU_S, MCFN_MCC_DISP_MY_MENU_S),
    MCC_NB(MCC_DISP_MUSIC_STUDIO),
    MCC_NB(MCC_DISP_MUSIC_STUDIO_S),
    MCC_NB(MCC_MULTI_TRACKING),
    MCC_NB(MCC_LCD_DUMP),
    MCC_NB(MCC_DISPLAY_FOCUS_COMPOSERBOX),
    MCC_NB(MCC_DISPLAY_FOCUS_COMPOSERBOX_START_S),
    MCC_NB(MCC_DISPLAY_FOCUS_COMPOSERBOX_S),
    MCC_NB(MCC_SOFTKEY_DEBUG),
    MCC_NB(MCC_REPORT_DEBUG),
    MCC_NB(MCC_DISP_TITLE_DEBUG),
    MCC_NB(MCC_DISP_FM_MINI_PLAYER),
    MCC_NB(MCC_DISP_FM_MINI_PLAYER_S),
    MCC_ROW(MCC_OPT_IF, MCFN_MCC_OPT_IF),
    MCC_ROW(MCC_OPT_ELSEIF, MCFN_MCC_OPT_ELSEIF),
    MCC_ROW(MCC_OPT_ELSE, MCFN_MCC_OPT_ELSE),
    MCC_ROW(MCC_OPT_END, MCFN_MCC_NEXT),
    MCC_NB(MCC_CONFIRM_CHARGING_SUSPEND_S),
    MCC_NB(MCC_DISP_JAVA_BACKGROUND),
    MCC_NB(MCC_DISP_JAVA_BACKGROUND_S),
};

u8 lk1_2menu_edit_fsm() {
  t_me* me = &gs_look.s_me;
  u8 result = 0;
  while (result == 0) {
    if (me->v_State >= NB_MCC_CMD) {
      result = 1;
      break;
    }
    result = mcc_proc[me->v_State].p_func(me);
    if (result == 0) me->v_State = me->p_mcc->v_ctrl_code;
  }
  return result;
}

u8 lkmcc1_RunMccProc(u8 opcode, t_me* me) {
  if (opcode >= NB_MCC_CMD || me == nullptr) return 1;
  return mcc_proc[opcode].p_func(me);
}

u8 lk2_12start_menu_edit_fsm(const t_mcc* script, const char* string) {
  if (script == nullptr) return 0;
  gs_look.s_me.p_mcc = script;
  gs_look.s_me.v_State = MCC_START;
  if (string != nullptr) lk_EditBufferWrite(string);
  lkdbg_MccHistory(script);
  return lk1_2menu_edit_fsm();
}

u8 lk2_transfer_menu_edit_fsm(const t_mcc* instruction, const char* string) {
  if (instruction == nullptr) {
    tra1_3trace(LK_PROCESS, "lk2_transfer_menu_edit_fsm(NULL MCC)");
    return 0;
  }
  tra1_3trace(LK_PROCESS, "lk2_transfer_menu_edit_fsm(v_ctrl_code:%d, v_attrib1:%d, v_attrib2:%d, v_attrib3:%d, v_attrib4:%d, v_attrib5:%d)",
              instruction->v_ctrl_code, instruction->v_attrib1, instruction->v_attrib2, instruction->v_attrib3,
              instruction->v_attrib4, instruction->v_attrib5);
  gs_look.s_me.p_mcc = instruction;
  gs_look.s_me.v_State = instruction->v_ctrl_code;
  if (string != nullptr) lk_EditBufferWrite(string);
  return lk1_2menu_edit_fsm();
}

void lk2_11init_menu_edit_fsm() {
  gs_look.s_me.v_State = MCC_ZERO_S;
  std::memset(&gs_look.s_me.s_InterfaceLookSg, 0, sizeof gs_look.s_me.s_InterfaceLookSg);
}

void lk2_ResetM(u8 type, t_me* me) {
  if (type != 1 && type != 2) {
    tra1_3trace(LK_PROCESS, "lk2_ResetM : Wrong Reset Type");
    return;
  }
  tra1_3trace(LK_PROCESS, "lk2_ResetM : Reset Type [%d]", type);
  if (type == 1) lk6_ClearOneContext(3, 0);
  lk2_11init_menu_edit_fsm();
  me->v_OpenedWithEditStart = 0;
}

u8 lk6_RunUserOperation(u8 type, t_mes* mes) {
  t_me* me = &gs_look.s_me;
  u8 status = 1;
  switch (type) {
    case 0:
    case 1:
    case 2:
      lk6_0StoreContext(static_cast<u8>(2 - type), 1);
      lk2_ResetM(1, me);
      status = 2;
      break;
    case 3:
      lk2_ResetM(1, me);
      status = 2;
      break;
    case 4: lk5_0StoreMsg(mes); break;
    case 7: lk5_5StoreMsgPrio(mes); break;
    case 6:
    case 8:  // the menu stack the screen would join is not kept yet: the screen goes on
      lk_Next(me);
      status = 0;
      break;
    case 9: {
      if (me->v_CallStackIndex >= LK_CALL_STACK_DEPTH) {
        lk_Fatal(0x86061400);
        return 1;
      }
      const t_mcc* wait = me->p_mcc;
      me->a_CallStack[me->v_CallStackIndex++] = {wait, me->v_IfCondition};
      me->p_mcc = (wait - 1)->p_link;
      lkdbg_MccHistory(me->p_mcc);
      status = 0;
      break;
    }
    default: break;
  }
  tra1_3trace(LK_PROCESS, "lk6_RunUserOperation(Optype:%d, v_Status:%d)", type, status);
  return status;
}

u8 lkmcc5_UserEvent(t_mes* mes, t_me* me, u8* result) {
  const t_mcc* wait = me->p_mcc;
  const u8 before = (wait - 1)->v_ctrl_code;
  if (before != MCC_USER_EVENT && before != MCC_USER_TIMER && before != MCC_USER_KEY) return 0;
  for (const t_mcc* d = wait - 1; d->v_ctrl_code != MCC_USER_EVENT_START; --d) {
    if (d->v_ctrl_code != MCC_USER_EVENT) continue;
    const bool match = d->v_attrib5 == 1 ? lk_IsCommonEvent(mes->v_OperationType) != 0 : d->v_attrib2 == mes->v_OperationType;
    if (!match) continue;
    *result = lk_RunDeclaration(me, d);
    return 1;
  }
  return 0;
}

u8 lk_CheckBsrpMsg(const t_mes* mes, const t_mcc* request) {
  if (mes == nullptr) return 0;
  const t_ce* row = lk_AnswerRow(request);
  if (row == nullptr || mes->v_OperationType == 0) return 0;
  return mes->v_OperationType == row->v_cnf || mes->v_OperationType == row->v_err ? 1 : 0;
}

const t_mcc* lkdbg_GetLastMcc() { return v_dbg_MccHistory[(v_dbg_MccHistoryIdx + LK_MCC_HISTORY - 1) & (LK_MCC_HISTORY - 1)]; }

void lkmcc1_InitInterpreter() {
  std::memset(v_dbg_MccHistoryRtkTick, 0, sizeof v_dbg_MccHistoryRtkTick);
  std::memset(v_dbg_MccHistory, 0, sizeof v_dbg_MccHistory);
  v_dbg_MccHistoryIdx = 0;
  gv_KeyInfoSaved = 0;
  gv_LowBattery = 0;
}
