// The look's dispatcher: the current message, and the fixed order in which each received
// object is offered to the routing stage, the context parser, the running script and the
// root state machine, followed by the replay of stored contexts and messages and the
// closing steps of every dispatch.
#include <cstring>

#include "mmi_core/lk.h"
#include "mmi_core/lk_idle_core.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_ops.h"
#include "mmi_core/lk_rout.h"
#include "mmi_draw/lk_idle.h"
#include "serial/mis.h"
#include "startup/din_services.h"
#include "trace/trace.h"

t_look gs_look{};
t_mes s_mes{};
t_mes* p_mes = &s_mes;
u8 gv_PhoneClosedFlag = 0;
u8 gv_MMIKeyEventFull = 0;
u8 gv_GetContextCountBefore = 0;
u8 gv_lk_StateAtEntry = 0;

namespace {
// The kind bit of each operation kind (the low three bits of the operation).
constexpr u8 a_lk_KindBit[8] = {LK_MSG_REQ, LK_MSG_CNF, LK_MSG_ERR, LK_MSG_IND, LK_MSG_RSP, LK_MSG_REJ, LK_MSG_CNF, LK_MSG_CNF};

// Operation names for the trace of the current message.
constexpr t_NameRow a_lk_MsgNames[] = {
    {APPI_EDP_KEY_INFO_IND, "APPI_EDP_KEY_INFO_IND"},
    {MOBI_HECI_PHONE_OPEN_DETECTION_IND, "MOBI_HECI_PHONE_OPEN_DETECTION_IND"},
    {MOBI_HECI_PHONE_CLOSE_DETECTION_IND, "MOBI_HECI_PHONE_CLOSE_DETECTION_IND"},
    {MOBI_CLK_EVENT_IND, "MOBI_CLK_EVENT_IND"},
    {MOBI_CLK_ALARM_EVENT_IND, "MOBI_CLK_ALARM_EVENT_IND"},
    {MIS_DEVICE_CONNECTED_IND, "MIS_DEVICE_CONNECTED_IND"},
};
const char* lk2_35GetMsgDebugString(t_OperationType op) {
  for (const t_NameRow& row : a_lk_MsgNames)
    if (row.v_Value == op) return row.p_Name;
  return nullptr;
}

bool lk_IsIdleState() { return gs_look.v_State == MMI_STATE_OPERATIONAL && gs_look.s_me.v_State == MCC_ZERO_S; }
}  // namespace

u8 lk2_34GetMsgType(t_OperationType operation) { return a_lk_KindBit[operation & 7]; }

void lk2_30SaveMessage(t_mes* mes, const t_FsmObject* object) {
  if (object->v_TypeOfObj == RTK_OBJ_TIMER) {
    mes->v_IsTimer = true;
    mes->v_TimerID = object->u_ReceivedObj.v_TimerID;
    mes->v_Inparam = nullptr;
    return;
  }
  const t_MsgHeader* header = object->u_ReceivedObj.p_MessageAddress;
  mes->v_IsTimer = false;
  mes->v_OperationType = header->v_OperationType;
  mes->s_Transmitter = header->s_Transmitter;
  mes->v_MessageType = lk2_34GetMsgType(header->v_OperationType);
  mes->p_DebugString = lk2_35GetMsgDebugString(header->v_OperationType);
  mes->v_Inparam = object->u_ReceivedObj.p_MessageAddress;
  if (header->v_OperationType == APPI_EDP_KEY_INFO_IND && header->v_Length >= 15) {
    const u8* bytes = reinterpret_cast<const u8*>(header);
    mes->v_KeyInfo = bytes[12];
    mes->v_TypeOfPress = bytes[13];
    mes->v_DigitValue = bytes[14];
    gv_KeyToneKeyInfo = mes->v_KeyInfo;
    gv_KeyToneTypeOfPress = mes->v_TypeOfPress;
    gv_MMIKeyEventFull = 1;
  }
}

const t_mes* lkcore_GetCurrentMessage() { return p_mes; }

extern u8 gv_lk_Replaying, gv_lk_StoredAgain;

// A replayed message that the waiting script keeps again ends the replay of this dispatch:
// offering it again would go round for ever; the next dispatch offers it once more.
const t_OperationDescriptor* lk1_0dispatch(t_FsmObject* object) {
  t_me& me = gs_look.s_me;
  gv_lk_StateAtEntry = me.v_State;
  gv_lk_Replaying = 0;
  gv_lk_StoredAgain = 0;
  lk2_30SaveMessage(&s_mes, object);
  for (;;) {
    gv_GetContextCountBefore = lk6_GetContextCount();
    const u8 routed = lk1_1rout_fsm();
    const u16 parsed = lk6_context_event_parser();
    if (routed != 1 && parsed == 0) {
      if (lk1_2menu_edit_fsm() != 1) lk1_3root_fsm();
    }
    bool broadcast = false;
    if (me.v_State == MCC_ZERO_S) {
      if (lk6_3IsContextStored(2) != 0) {
        while (lk6_3IsContextStored(2) != 0 && me.v_State == MCC_ZERO_S) {
          if (lk6_1RestoreContext(2, 0) == 0) break;
        }
        broadcast = lk5_11GetStoredBroadcastMsg(p_mes);
      } else {
        lk5_12DeleteAllStoredBroadcastMsg();
      }
    }
    u16 filter = me.v_MsgToBeRestored;
    if (!(lk_IsIdleState() && (gs_look.v_flag & (FL_INCALL | FL_AT_CALL)) == 0)) filter |= 0x200;
    if ((gs_look.v_flag & FL_NO_REPLAY) != 0) break;
    if (broadcast) continue;
    if (gv_lk_StoredAgain != 0) break;
    if (lk5_1GetStoredMsg(filter, p_mes) == nullptr) break;
    gv_lk_Replaying = 1;
  }
  gv_lk_Replaying = 0;
  // The idle screen, when it is to be redrawn and no script runs.
  if ((gs_look.v_flag & FL_NO_REPLAY) == 0 && lk_IsIdleState(me.v_State) &&
      (gs_look.v_UpdateIdleScreen != 0 || gs_look.v_UpdateIdleScreenStore != 0)) {
    lk1_4idle_screen();
    gs_look.v_UpdateIdleScreenStore = 0;
  }
  // A light decision kept for the end of the message goes now.
  lkoem51_BackLightOnInDispatch(&gs_BacklightInfo.s_MainBacklight);
  din2_29StartWDTimer();
  gv_MMIKeyEventFull = 0;
  return nullptr;
}

void lk1_InitDispatch() {
  s_mes = t_mes{};
  p_mes = &s_mes;
  gv_PhoneClosedFlag = 0;
  gv_MMIKeyEventFull = 0;
  gv_GetContextCountBefore = 0;
  gv_lk_StateAtEntry = 0;
}
