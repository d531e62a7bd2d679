// The first slice of the process SN (see gprs/sn.h).
#include "gprs/sn.h"

#include "trace/trace.h"

namespace {

constexpr u8 kFirstNsapi = 5, kLastNsapi = 15;

const t_OperationDescriptor* sn1_RegisterReq(t_FsmObject* obj) {
  const t_MsgHeader* h = obj->u_ReceivedObj.p_MessageAddress;
  if (h->v_Length < sizeof(t_sn_RegisterReq)) {
    tra1_3trace(SN_PROCESS, "registration of %u bytes dropped", unsigned(h->v_Length));
    return nullptr;
  }
  const auto* r = reinterpret_cast<const t_sn_RegisterReq*>(h);
  tra1_3trace(SN_PROCESS, "NSAPI %u registered for process %u/%u: RFC 1144 %u, V.42 bis %u", r->v_Nsapi,
              r->s_CompDesc.v_Process, r->s_CompDesc.v_Instance, r->s_CompDesc.v_UseRfc1144Comp,
              r->s_CompDesc.v_UseV42BisComp);
  return nullptr;
}

}  // namespace

const t_OperationDescriptor s_sn_Idle[] = {RTK_FSM_ROW(sn1_RegisterReq, nullptr, SN_REGISTER_REQ),
                                           RTK_FSM_UNEXPECTED_ROW};

namespace {
constexpr t_StateName a_sn_StateNames[] = {{s_sn_Idle, "s_sn_Idle"}};
constexpr t_NameRow a_sn_OperationNames[] = {{SN_REGISTER_REQ, "SN_REGISTER_REQ"}};
}  // namespace

const t_ProcessNames s_NAMES_SN = {"SN", a_sn_StateNames, a_sn_OperationNames, {}};

u32 sn3_03GetNbBytes(u8 nsapi, u32* sent, u32* received) {
  if (sent != nullptr) *sent = 0;
  if (received != nullptr) *received = 0;
  return nsapi >= kFirstNsapi && nsapi <= kLastNsapi ? 0 : 1;
}
