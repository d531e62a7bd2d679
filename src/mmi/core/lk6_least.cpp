// The calls of the look into the other share of the framework, in their least form until
// that share is built: the routing stage claims only MEA's messages (and follows the slide), the
// deferred store keeps messages in arrival order, the key tone is
// recorded, and every customer option reads off.
#include <cstring>

#include "mmi_core/lk.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_ops.h"
#include "storage/mea.h"
#include "trace/trace.h"

u8 gv_KeyToneKeyInfo = 0;
u8 gv_KeyToneTypeOfPress = 0;
u32 gv_lk_KeyTonesPlayed = 0;
u8 gv_lk_LastKeyTone = 0;

namespace {
// The deferred store: messages (with a reference each) and timers kept for replay.
constexpr u8 LK_DEFERRED_MAX = 16;
struct t_lk_Deferred {
  t_mes s_Mes;  // the object as it was current, its block referenced
};
t_lk_Deferred a_lk_Deferred[LK_DEFERRED_MAX];
u8 v_lk_DeferredCount;
}  // namespace

// ---- routing stage ---------------------------------------------------------------------------------
namespace {
// MEA's word on the applications' directories: they are noted; when they go the user
// interface lets them go at once, and at a power-off it has nothing to close.
u8 lk_MeaDirectories(t_mea_MapiAvailableDirInd* m) {
  const t_OperationType op = m->s_Header.s_FsmHeader.v_OperationType;
  tra1_3trace(LK_PROCESS, "volume %u: %u application directories %s", unsigned(m->v_VolumeId),
              unsigned(m->s_ApplicationIdList.v_ApplicationIdListNb),
              op == MAPI_MEA_AVAILABLE_DIR_IND ? "available" : "gone");
  if (m->s_ApplicationIdList.p_ApplicationIdList != nullptr) RtkReleaseMemory(m->s_ApplicationIdList.p_ApplicationIdList);
  m->s_ApplicationIdList.p_ApplicationIdList = nullptr;
  if (op == MAPI_MEA_REMOVE_DIR_IND) {
    auto* rsp = static_cast<t_mea_MapiHeaderOnly*>(RtkGetMemory(sizeof(t_mea_MapiHeaderOnly)));
    Rtk05_2SendMsgToProcess(LK_PROCESS, MEA_PROCESS, MAPI_MEA_REMOVE_DIR_RSP, rsp);
  }
  return 1;
}

u8 lk_MeaShutDown() {
  auto* cnf = static_cast<t_mea_MapiHeaderOnly*>(RtkGetMemory(sizeof(t_mea_MapiHeaderOnly)));
  Rtk05_2SendMsgToProcess(LK_PROCESS, MEA_PROCESS, MAPI_MEA_SHUT_DOWN_APPLI_CNF, cnf);
  return 1;
}
}  // namespace

// Claims (1) what the look's own services answer: MEA's directory indications and its
// shut-down request. The slide is followed for the root state machine.
u8 lk1_1rout_fsm() {
  if (p_mes->v_IsTimer) return 0;
  switch (p_mes->v_OperationType) {
    case MOBI_HECI_PHONE_OPEN_DETECTION_IND: gv_PhoneClosedFlag = 0; return 0;
    case MOBI_HECI_PHONE_CLOSE_DETECTION_IND: gv_PhoneClosedFlag = 1; return 0;
    case MAPI_MEA_AVAILABLE_DIR_IND:
    case MAPI_MEA_REMOVE_DIR_IND: return lk_MeaDirectories(static_cast<t_mea_MapiAvailableDirInd*>(p_mes->v_Inparam));
    case MAPI_MEA_SHUT_DOWN_APPLI_REQ: return lk_MeaShutDown();
    default: return 0;
  }
}

// ---- deferred and broadcast messages ---------------------------------------------------------------
u8 gv_lk_Replaying = 0;     // the current message is a replayed one
u8 gv_lk_StoredAgain = 0;  // ... and the script kept it again

u8 lk5_0StoreMsg(const t_mes* mes) {
  if (gv_lk_Replaying != 0) gv_lk_StoredAgain = 1;
  if (v_lk_DeferredCount == LK_DEFERRED_MAX) {
    tra1_3trace(LK_PROCESS, "deferred store full: 0x%04X not kept", mes->v_OperationType);
    return 0;
  }
  if (mes->v_Inparam != nullptr) RtkLinkMemory(mes->v_Inparam);
  a_lk_Deferred[v_lk_DeferredCount++].s_Mes = *mes;
  return 1;
}

// The first stored object that the filter lets through becomes the current message; its
// block is released by the dispatcher once replayed.
u8 lk5_1GetStoredMsg(u16 filter) {
  extern void* gv_lk_ReplayBlock;
  for (u8 i = 0; i < v_lk_DeferredCount; ++i) {
    const t_mes& m = a_lk_Deferred[i].s_Mes;
    const bool passes = m.v_IsTimer ? filter != 0 : (m.v_MessageType & filter) != 0;
    if (!passes) continue;
    s_mes = m;
    gv_lk_ReplayBlock = m.v_Inparam;
    std::memmove(&a_lk_Deferred[i], &a_lk_Deferred[i + 1], (v_lk_DeferredCount - i - 1) * sizeof a_lk_Deferred[0]);
    --v_lk_DeferredCount;
    return 1;
  }
  return 0;
}
u8 lk5_StoredCount() { return v_lk_DeferredCount; }
u8 lk5_IsStored(t_OperationType operation) {
  for (u8 i = 0; i < v_lk_DeferredCount; ++i)
    if (!a_lk_Deferred[i].s_Mes.v_IsTimer && a_lk_Deferred[i].s_Mes.v_OperationType == operation) return 1;
  return 0;
}
u8 lk5_11GetStoredBroadcastMsg() { return 0; }
void lk5_12DeleteAllStoredBroadcastMsg() {}

// ---- key tones, options, call state ----------------------------------------------------------------
void lkoem11_BlackUIPlayKeyTone(u8 kind, u8, u8) {
  ++gv_lk_KeyTonesPlayed;
  gv_lk_LastKeyTone = kind;
}
u8 lkoem26_CommonBinaryCheckOption(u16) { return 0; }
u8 CheckInCallState() { return (gs_look.v_flag & FL_INCALL) != 0 ? 1 : 0; }

void lk6_InitLeast() {
  // Blocks kept by an earlier run belong to a kernel that has been set up again.
  std::memset(a_lk_Deferred, 0, sizeof a_lk_Deferred);
  v_lk_DeferredCount = 0;
  gv_lk_Replaying = 0;
  gv_lk_StoredAgain = 0;
  gv_KeyToneKeyInfo = 0;
  gv_KeyToneTypeOfPress = 0;
  gv_lk_KeyTonesPlayed = 0;
  gv_lk_LastKeyTone = 0;
}
