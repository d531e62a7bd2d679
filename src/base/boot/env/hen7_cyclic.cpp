// The cyclic process CYC's first slice: the power amplifier's identity at power-on.
//
//   s_env_CycProc: 1F88 -> hen7_29SemCycReadPAIdentReq (reads parameter block 1793 and
//   hands it to itself as a block-read confirm, 2651) -> hen7_27ReadBlockDebugCnf (takes
//   the identity, answers ENV with 1F89).
#include <cstring>

#include "env/env.h"
#include "storage/param.h"
#include "storage/pmg.h"
#include "trace/trace.h"

u8 v_hen_PA_TypeSource2 = 0;

namespace {

const t_OperationDescriptor* hen7_29SemCycReadPAIdentReq(t_FsmObject*) {
  auto* cnf = static_cast<t_pmg_ReadBlockNameCnf*>(RtkGetMemory(sizeof(t_pmg_ReadBlockNameCnf)));
  std::memset(cnf->a_Data, 0, sizeof cnf->a_Data);
  cnf->v_BlockName = CYC_PA_IDENT_BLOCK;
  if (const u8* block = hfd2_30ReadBlockNameInRamImage(CYC_PA_IDENT_BLOCK)) cnf->a_Data[0] = block[0];
  Rtk05_2SendMsgToProcess(CYC_PROCESS, CYC_PROCESS, CYC_READ_BLOCKNAME_CNF, cnf);
  return nullptr;
}

// The debug blocks' confirms (the debug period and its saves) join with the debug saves.
const t_OperationDescriptor* hen7_27ReadBlockDebugCnf(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_pmg_ReadBlockNameCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  if (cnf->v_BlockName != CYC_PA_IDENT_BLOCK) return nullptr;
  v_hen_PA_TypeSource2 = (cnf->a_Data[0] & 0x80) != 0 ? 1 : 0;
  tra1_3trace(CYC_PROCESS, "power amplifier identity %u", unsigned(v_hen_PA_TypeSource2));
  Rtk05_2SendMsgToProcess(CYC_PROCESS, ENV_PROCESS, CYC_READ_PA_IDENT_CNF, RtkGetMemory(sizeof(t_MsgHeader)));
  return nullptr;
}

}  // namespace

const t_OperationDescriptor s_env_CycProc[] = {
    RTK_FSM_ROW(hen7_29SemCycReadPAIdentReq, nullptr, CYC_READ_PA_IDENT_REQ),
    RTK_FSM_ROW(hen7_27ReadBlockDebugCnf, nullptr, CYC_READ_BLOCKNAME_CNF),
    RTK_FSM_UNEXPECTED_ROW,
};

namespace {
constexpr t_NameRow a_cyc_OperationNames[] = {
    {CYC_READ_PA_IDENT_REQ, "CYC_READ_PA_IDENT_REQ"},
    {CYC_READ_PA_IDENT_CNF, "CYC_READ_PA_IDENT_CNF"},
    {CYC_READ_BLOCKNAME_CNF, "CYC_READ_BLOCKNAME_CNF"},
};
constexpr t_StateName a_cyc_StateNames[] = {{s_env_CycProc, "s_env_CycProc"}};
}  // namespace

const t_ProcessNames s_NAMES_CYC = {"CYC", a_cyc_StateNames, a_cyc_OperationNames, {}};
