// The background clean process BGC (see storage/bgc.h).
//
// Load: one volume-list request per start, one check every 30 s (one garbage collection
// per marked volume).
#include "storage/bgc.h"

#include <cstring>

#include "mmi_files/gfl.h"
#include "trace/trace.h"

t_VolumeInfo a_VolList[VOLMAN_MAX_VOLUMES];

namespace {

s32 v_bgc_Result;  // the volume manager's result word, never read

const t_OperationDescriptor* bgc1_1StartReq(t_FsmObject*) {
  std::memset(a_VolList, 0, sizeof a_VolList);
  auto* req = static_cast<t_VM_GetVolInfoReq*>(RtkGetMemory(sizeof(t_VM_GetVolInfoReq)));
  req->fp_callback = nullptr;
  req->p_data = a_VolList;
  req->p_result = &v_bgc_Result;
  Rtk05_2SendMsgToProcess(BGC_PROCESS, VOLMAN_PROCESS, MOBI_VOLMAN_GETVOLINFO_REQ, req);
  return nullptr;
}

// Cleans every volume marked for it, then waits for the next period.
const t_OperationDescriptor* bgc1_4CheckStatus(t_FsmObject*) {
  for (const t_VolumeInfo& v : a_VolList) {
    if ((v.u_VolumeOption & BGC_OPTION_CLEAN) == 0) continue;
    char name[sizeof v.s_VolName + 1] = {};
    std::memcpy(name, v.s_VolName, sizeof v.s_VolName);
    const s32 r = gfl06_05Vclean(name);
    tra1_3trace(BGC_PROCESS, "clean %s: %d", name, int(r));
  }
  RtkStartTimer(BGC_TIMER_ID, RtkCurrentTask(), BGC_PERIOD_TICKS, 0, BGC_PRECISION_TICKS);
  return nullptr;
}

const t_OperationDescriptor* bgc1_2StopReq(t_FsmObject*) {
  RtkStopTimer(BGC_TIMER_ID);
  return nullptr;
}

}  // namespace

const t_OperationDescriptor a_bgc_Idle[] = {
    RTK_FSM_ROW(bgc1_1StartReq, a_bgc_Progress, MOBI_BGC_START_REQ),
    RTK_FSM_UNEXPECTED_ROW,
};

const t_OperationDescriptor a_bgc_Progress[] = {
    RTK_FSM_ROW(bgc1_4CheckStatus, nullptr, MOBI_VOLMAN_GETVOLINFO_CNF),
    RTK_FSM_ROW(bgc1_4CheckStatus, nullptr, MOBI_BGC_TIMER),
    RTK_FSM_ROW(bgc1_2StopReq, a_bgc_Idle, MOBI_BGC_STOP_REQ),
    RTK_FSM_UNEXPECTED_ROW,
};

namespace {
constexpr t_NameRow a_bgc_OperationNames[] = {
    {MOBI_BGC_TIMER, "MOBI_BGC_TIMER"},
    {MOBI_BGC_START_REQ, "MOBI_BGC_START_REQ"},
    {MOBI_BGC_STOP_REQ, "MOBI_BGC_STOP_REQ"},
    {MOBI_VOLMAN_GETVOLINFO_CNF, "MOBI_VOLMAN_GETVOLINFO_CNF"},
};
constexpr t_StateName a_bgc_StateNames[] = {{a_bgc_Idle, "a_bgc_Idle"}, {a_bgc_Progress, "a_bgc_Progress"}};
}  // namespace

const t_ProcessNames s_NAMES_BGC = {"BGC", a_bgc_StateNames, a_bgc_OperationNames, {}};
