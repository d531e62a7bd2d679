// The relay process HRT (see hrt/hrt.h).
#include "hrt/hrt.h"

#include "base/names.h"
#include "init/defense.h"

namespace {

const t_OperationDescriptor* hrt1_01SemHrtActivation(t_FsmObject*) { return nullptr; }

const t_OperationDescriptor* hrt1_00SemUnknownEvent(t_FsmObject*) {
  din3_0GeneralDefense(DIN_FATAL, HRT_ERR_UNKNOWN_EVENT, 0, 0);
  return nullptr;
}

// The message outlives the kernel's release after this handler: one more reference, and
// it goes on to MIS as it is but for the transmitter.
const t_OperationDescriptor* hrt1_02GenericTreatment(t_FsmObject* obj) {
  auto* message = static_cast<t_MsgHeader*>(obj->u_ReceivedObj.p_MessageAddress);
  if (RtkLinkMemory(message) != RTK_OK) {
    din3_0GeneralDefense(DIN_FATAL, HRT_ERR_LINK, 0, 0);
    return nullptr;
  }
  t_ProcessInstance instance = 0;
  Rtk05_7GetProcessInstance(HRT_PROCESS, &instance);
  const t_ProcessIdentity transmitter = static_cast<t_ProcessIdentity>(message->s_Transmitter | (instance << 8));
  Rtk05_2SendMsgToProcess(transmitter, HRT_MIS_PROCESS, message->v_OperationType, message);
  return nullptr;
}

constexpr t_NameRow kOperations[] = {{HRT_ACTIVATE, "HRT_ACTIVATE"}};

}  // namespace

const t_OperationDescriptor s_hrt_ON[] = {
    {{hrt1_02GenericTreatment}, nullptr, RTK_OP_DEFAULT},
};

const t_OperationDescriptor s_hrt_INIT[] = {
    {{hrt1_01SemHrtActivation}, s_hrt_ON, HRT_ACTIVATE},
    {{hrt1_00SemUnknownEvent}, nullptr, RTK_OP_DEFAULT},
};

namespace {
constexpr t_StateName kStates[] = {{s_hrt_INIT, "s_hrt_INIT"}, {s_hrt_ON, "s_hrt_ON"}};
}  // namespace

const t_ProcessNames s_NAMES_HRT = {"HRT", kStates, kOperations, {}};

void hrt1_03InstanceHrt() {
  for (t_ProcessInstance i = 1; i < HRT_INSTANCES; ++i) {
    t_ProcessInstance created = 0;
    Rtk05_3CreateProcessInstance(HRT_PROCESS, &created);
  }
}

void hrt0_00HrtInitReq() {
  for (t_ProcessInstance i = 0; i < HRT_INSTANCES; ++i) {
    void* activation = RtkGetMemory(sizeof(t_MsgHeader));
    Rtk05_2SendMsgToProcess(HRT_PROCESS, static_cast<t_ProcessIdentity>((i << 8) | HRT_PROCESS), HRT_ACTIVATE,
                            activation);
  }
}

void (*const p_tatmain_hrt_init_req)() = hrt0_00HrtInitReq;
