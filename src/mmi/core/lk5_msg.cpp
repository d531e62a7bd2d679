// The deferred and broadcast message stores. A message the running screen cannot take yet
// is kept (with a reference on its block) and replayed by the dispatcher, one per pass,
// when the waiting instruction's replay filter lets it through; a replayed message is
// marked and freed at the next store or replay unless the screen keeps it again. The
// broadcast store keeps the slide-close indication for the contexts that come back.
#include <cstring>

#include "init/defense.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_ops.h"
#include "mmi_core/lk_rout.h"
#include "trace/trace.h"

t_StoredMsgInfo a_StoredMsgInfoTable[LK_STORED_MSG_ROWS + 1];
t_mes a_StoredBroadcastMsgTable[LK_STORED_MSG_ROWS + 1];
u8 gv_lk_Replaying = 0;     // the current message is a replayed one
u8 gv_lk_StoredAgain = 0;  // ... and the screen kept it again

namespace {
constexpr u8 N = LK_STORED_MSG_ROWS;
constexpr t_ProcessName LK_CALL_SERVICE = 0x31;
constexpr t_ProcessName LK_STK_PROCESS = 57;
constexpr t_ProcessName LK_BROWSER_PROCESS = 61;
constexpr t_ProcessName LK_PROCESS_149 = 149;

bool lk_Kept(const t_StoredMsgInfo& row) { return row.s_mes.v_Inparam != nullptr; }
bool lk_Waiting(const t_StoredMsgInfo& row) { return lk_Kept(row) && !row.v_Restored; }
t_ProcessName lk_Sender(const t_mes& m) { return static_cast<t_ProcessName>(m.s_Transmitter & 0xFF); }

void lk_TraceOp(const char* what, int index, const t_mes& m) {
  if (m.p_DebugString != nullptr) {
    tra1_3trace(LK_PROCESS, "%s[%d](OP:%s)", what, index, m.p_DebugString);
  } else {
    tra1_3trace(LK_PROCESS, "%s[%d](OP:0x%04x)", what, index, m.v_OperationType);
  }
}

void lk_FreeRow(t_StoredMsgInfo& row) {
  RtkReleaseMemory(row.s_mes.v_Inparam);
  row.s_mes.v_Inparam = nullptr;
  row.v_Restored = false;
}

// The replayed row of this message (same operation and block), or -1.
int lk_RestoredRowOf(const t_mes* mes) {
  for (int i = 0; i < N; ++i) {
    const t_StoredMsgInfo& row = a_StoredMsgInfoTable[i];
    if (lk_Kept(row) && row.v_Restored && row.s_mes.v_OperationType == mes->v_OperationType &&
        row.s_mes.v_Inparam == mes->v_Inparam)
      return i;
  }
  return -1;
}

// A full store never drops a message silently: the loss is reported with its operation.
u8 lk_Full(const t_mes* mes) {
  tra1_3trace(LK_PROCESS, "deferred store full: 0x%04X not kept", mes->v_OperationType);
  din3_0GeneralDefense(DIN_NON_FATAL, LK_ERR_DEFERRED_FULL | mes->v_OperationType, 0, 0);
  return 0;
}

// The event wait's declarations, walked back from the wait to its block start: true when
// the message may be replayed into it.
bool lk_PassesEventWait(const t_mes& m) {
  const t_mcc* wait = gs_look.s_me.p_mcc;
  if (wait == nullptr) return true;
  for (const t_mcc* d = wait - 1; d->v_ctrl_code != MCC_USER_EVENT_START; --d) {
    if (d->v_attrib1 == 4) continue;  // declared "keep": stays in the store
    switch (d->v_ctrl_code) {
      case MCC_USER_KEY:
        if (!m.v_IsTimer && m.v_OperationType == APPI_EDP_KEY_INFO_IND) return true;
        break;
      case MCC_USER_EVENT:
        if (!m.v_IsTimer && (d->v_attrib2 == m.v_OperationType || (d->v_attrib5 == 1 && lk_IsCommonEvent(m.v_OperationType) != 0)))
          return true;
        break;
      case MCC_USER_TIMER:
        if (m.v_IsTimer && ((static_cast<u32>(d->v_attrib2) << 16) | d->v_attrib3) == m.v_TimerID) return true;
        break;
      default: break;
    }
  }
  return wait->v_attrib1 != 4;
}

bool lk_PassesFilter(const t_mes& m, u16 filter) {
  const t_me& me = gs_look.s_me;
  const u16 f = filter & static_cast<u16>(~0x300u);
  bool pass;
  if (f == 1) {
    pass = m.v_MessageType == LK_MSG_CNF || m.v_MessageType == LK_MSG_ERR;
  } else if (f == 0x40) {
    pass = m.v_MessageType == LK_MSG_IND && lk_Sender(m) == LK_CALL_SERVICE;
    if (pass) tra1_3trace(LK_PROCESS, "lk5_1GetStoredMsg:: MES_IND_CALL");
  } else if (f == 0x400) {
    pass = lk_PassesEventWait(m);
  } else if (f == 0x800) {
    pass = true;
  } else {
    pass = (m.v_MessageType & f) != 0;
  }
  if (me.v_State == MCC_BSRP_S) pass = lk_CheckBsrpMsg(&m, me.p_mcc) != 0;
  if ((filter & 0x100) != 0 && lk_Sender(m) == LK_STK_PROCESS) pass = false;
  if ((filter & 0x200) != 0 && (lk_Sender(m) == LK_BROWSER_PROCESS || lk_Sender(m) == LK_PROCESS_149)) {
    const bool browser_wait = me.v_State == MCC_USER_EVENT_WAIT_S && me.p_mcc != nullptr && me.p_mcc->v_attrib4 == 56;
    if (!browser_wait) pass = false;
  }
  if (pass && gv_PhoneClosedFlag == 0 && lk_IsEmailUserWaitMsg(&m) != 0) {
    const bool email_wait = me.v_State == MCC_USER_EVENT_WAIT_S && me.p_mcc != nullptr && me.p_mcc->v_attrib4 == 10;
    if (!email_wait) {
      tra1_3trace(LK_PROCESS, ">>> Not Email State : do not restore. <0x%x>", m.v_OperationType);
      pass = false;
    }
  }
  return pass;
}
}  // namespace

void lk5_2FreeRestoredMsg() {
  for (int i = 0; i < N; ++i) {
    t_StoredMsgInfo& row = a_StoredMsgInfoTable[i];
    if (lk_Kept(row) && row.v_Restored) lk_FreeRow(row);
    if (!lk_Kept(row) && i < N - 1) {
      row = a_StoredMsgInfoTable[i + 1];
      a_StoredMsgInfoTable[i + 1].s_mes.v_Inparam = nullptr;
      a_StoredMsgInfoTable[i + 1].v_Restored = false;
    }
  }
}

void lk5_3DeleteAllStoredMsg() {
  for (int i = 0; i < N; ++i)
    if (lk_Kept(a_StoredMsgInfoTable[i])) lk_FreeRow(a_StoredMsgInfoTable[i]);
}

u8 lk5_0StoreMsg(const t_mes* mes) {
  if (mes->v_IsTimer || mes->v_Inparam == nullptr) return 0;
  const int again = lk_RestoredRowOf(mes);
  if (again >= 0) {
    a_StoredMsgInfoTable[again].v_Restored = false;
    if (gv_lk_Replaying != 0) gv_lk_StoredAgain = 1;
    return 1;
  }
  lk5_2FreeRestoredMsg();
  for (int i = 0; i < N; ++i) {
    t_StoredMsgInfo& row = a_StoredMsgInfoTable[i];
    if (lk_Kept(row)) continue;
    row.s_mes = *mes;
    row.v_Restored = false;
    RtkLinkMemory(mes->v_Inparam);
    lk_TraceOp("lk5_0StoreMsg", i, *mes);
    return 1;
  }
  return lk_Full(mes);
}

u8 lk5_5StoreMsgPrio(const t_mes* mes) {
  if (mes->v_IsTimer || mes->v_Inparam == nullptr) return 0;
  int from = lk_RestoredRowOf(mes);
  if (from < 0) {
    lk5_2FreeRestoredMsg();
    for (int i = 0; i < N && from < 0; ++i)
      if (!lk_Kept(a_StoredMsgInfoTable[i])) from = i;
    if (from < 0) return lk_Full(mes);
    RtkLinkMemory(mes->v_Inparam);
  } else if (gv_lk_Replaying != 0) {
    gv_lk_StoredAgain = 1;
  }
  std::memmove(&a_StoredMsgInfoTable[1], &a_StoredMsgInfoTable[0], static_cast<size_t>(from) * sizeof a_StoredMsgInfoTable[0]);
  a_StoredMsgInfoTable[0].s_mes = *mes;
  a_StoredMsgInfoTable[0].v_Restored = false;
  lk_TraceOp("lk5_5StoreMsgPrio", 0, *mes);
  return 1;
}

void* lk5_1GetStoredMsg(u16 filter, t_mes* out) {
  lk5_2FreeRestoredMsg();
  for (int i = 0; i < N; ++i) {
    t_StoredMsgInfo& row = a_StoredMsgInfoTable[i];
    if (!lk_Waiting(row) || !lk_PassesFilter(row.s_mes, filter)) continue;
    *out = row.s_mes;
    row.v_Restored = true;
    if (row.s_mes.p_DebugString != nullptr) {
      tra1_3trace(LK_PROCESS, "Message Restored(OP:%s)", row.s_mes.p_DebugString);
    } else {
      tra1_3trace(LK_PROCESS, "Message Restored(OP:0x%04x)", row.s_mes.v_OperationType);
    }
    if (gs_look.v_UpdateIdleScreen != 0) gs_look.v_UpdateIdleScreenStore = 1;
    return row.s_mes.v_Inparam;
  }
  return nullptr;
}

void lk5_4DeleteStoredMsg(t_OperationType operation) {
  for (int i = 0; i < N; ++i) {
    t_StoredMsgInfo& row = a_StoredMsgInfoTable[i];
    if (lk_Kept(row) && row.s_mes.v_OperationType == operation) lk_FreeRow(row);
  }
  lk5_2FreeRestoredMsg();
}

u8 lk5_6IsStoredMsg(t_OperationType operation) { return lk5_7GetNbStoredMsg(operation) != 0 ? 1 : 0; }

u8 lk5_7GetNbStoredMsg(t_OperationType operation) {
  u8 count = 0;
  for (int i = 0; i < N; ++i)
    if (lk_Waiting(a_StoredMsgInfoTable[i]) && a_StoredMsgInfoTable[i].s_mes.v_OperationType == operation) ++count;
  return count;
}

u8 lk5_8IsRestoredMsg(t_OperationType operation) {
  for (int i = 0; i < N; ++i) {
    const t_StoredMsgInfo& row = a_StoredMsgInfoTable[i];
    if (lk_Kept(row) && row.v_Restored && row.s_mes.v_OperationType == operation) return 1;
  }
  return 0;
}

void* lk5_13GetStoredMsgInfo(t_OperationType operation) {
  for (int i = 0; i < N; ++i) {
    const t_StoredMsgInfo& row = a_StoredMsgInfoTable[i];
    if (lk_Waiting(row) && row.s_mes.v_OperationType == operation) return row.s_mes.v_Inparam;
  }
  return nullptr;
}

u8 lk5_StoredCount() {
  u8 count = 0;
  for (int i = 0; i < N; ++i)
    if (lk_Waiting(a_StoredMsgInfoTable[i])) ++count;
  return count;
}

// ---- broadcast store ----------------------------------------------------------------------------
u8 lk5_10IsStoredBroadcastMsg(t_OperationType operation) {
  for (int i = 0; i < N; ++i) {
    const t_mes& m = a_StoredBroadcastMsgTable[i];
    if (m.v_Inparam != nullptr && m.v_OperationType == operation) {
      tra1_3trace(LK_PROCESS, "lk5_10IsStoredBroadcastMsg(%d) : Already Broadcasted", i);
      return 1;
    }
  }
  return 0;
}

void lk5_9BroadcastMsg(const t_mes* mes) {
  tra1_3trace(LK_PROCESS, "lk5_9BroadcastMsg");
  if (mes->v_Inparam == nullptr || lk5_10IsStoredBroadcastMsg(mes->v_OperationType) != 0) return;
  for (int i = 0; i < N; ++i) {
    t_mes& m = a_StoredBroadcastMsgTable[i];
    if (m.v_Inparam != nullptr) continue;
    m = *mes;
    RtkLinkMemory(mes->v_Inparam);
    lk_TraceOp("lk5_9BroadcastMsg", i, *mes);
    return;
  }
}

bool lk5_11GetStoredBroadcastMsg(t_mes* mes) {
  if (lk6_GetContextCount() == gv_GetContextCountBefore) return false;
  bool found = false;
  for (int i = 0; i < N; ++i) {
    const t_mes& m = a_StoredBroadcastMsgTable[i];
    if (m.v_Inparam == nullptr) continue;
    *mes = m;
    found = true;
    if (lk2_GetMMITraceLevel(LK5MSG) == 1) {
      if (m.p_DebugString != nullptr) {
        tra1_3trace(LK_PROCESS, "lk5_11GetStoredBroadcastMsg(OP:%s)", m.p_DebugString);
      } else {
        tra1_3trace(LK_PROCESS, "lk5_11GetStoredBroadcastMsg(OP: 0x%04x)", m.v_OperationType);
      }
    }
  }
  return found;
}

void lk5_12DeleteAllStoredBroadcastMsg() {
  int count = 0;
  for (int i = 0; i < N; ++i) {
    t_mes& m = a_StoredBroadcastMsgTable[i];
    if (m.v_Inparam == nullptr) continue;
    RtkReleaseMemory(m.v_Inparam);
    m.v_Inparam = nullptr;
    ++count;
  }
  if (count != 0) tra1_3trace(LK_PROCESS, "lk5_12DeleteAllStoredBroadcastMsg : v_Count(%d)", count);
}

// Blocks kept by an earlier run belong to a kernel that has been set up again.
void lk5_InitStores() {
  std::memset(a_StoredMsgInfoTable, 0, sizeof a_StoredMsgInfoTable);
  std::memset(a_StoredBroadcastMsgTable, 0, sizeof a_StoredBroadcastMsgTable);
  gv_lk_Replaying = 0;
  gv_lk_StoredAgain = 0;
}
