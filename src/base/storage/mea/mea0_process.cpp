// The memory status process's first slice (see storage/mea.h).
//
// Load: one indication per volume mounted or unmounted.
#include "storage/mea.h"

#include "storage/volman.h"
#include "trace/trace.h"

t_mea_ApplicationContentTypeDefinition a_mea_ApplicationContentTypeDefinition[MEA_NB_APPLICATIONS];

namespace {

constexpr t_ProcessName kMmi = 54;

constexpr t_mea_ApplicationContentTypeDefinition kInitialTable[MEA_NB_APPLICATIONS] = {
    {"text/plain", 0x0000, 1, 1, {"TXT", nullptr, nullptr, nullptr}, nullptr, kMmi, 0},
    {"Application/octet-stream", 0x1C01, 0, 0, {}, "/", kMmi, 0},
    {"Application/octet-stream", 0x2001, 2, 0, {}, "/", kMmi, 0},
    {"Application/octet-stream", 0x2101, 3, 0, {}, "/", kMmi, 0},
    {"Application/octet-stream", 0x2201, 5, 0, {}, "/", kMmi, 0},
    {"Application/octet-stream", 0x2A01, 6, 0, {}, "/", kMmi, 0},
};

// The volume's entries become available. (Their owners' indication joins with the owners.)
const t_OperationDescriptor* mea_VolumeAdded(t_FsmObject* obj) {
  const u8 volume = reinterpret_cast<const t_VMVolAddIndMsgData*>(obj->u_ReceivedObj.p_MessageAddress)->v_VolumeId;
  u32 entries = 0;
  for (t_mea_ApplicationContentTypeDefinition& e : a_mea_ApplicationContentTypeDefinition) {
    if (e.v_VolumeId != volume || e.v_State != 0) continue;
    e.v_State = 1;
    ++entries;
  }
  tra1_3trace(MEA_PROCESS, "volume %u available: %u applications", unsigned(volume), unsigned(entries));
  return nullptr;
}

// The volume's entries become unavailable; the volume manager gets its answer at once.
const t_OperationDescriptor* mea_VolumeRemoved(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  const u8 volume = reinterpret_cast<const t_VMVolRmIndMsgData*>(m)->v_VolumeId;
  for (t_mea_ApplicationContentTypeDefinition& e : a_mea_ApplicationContentTypeDefinition) {
    if (e.v_VolumeId == volume) e.v_State = 0;
  }
  auto* rsp = static_cast<t_VMVolRmRspMsgData*>(RtkGetMemory(sizeof(t_VMVolRmRspMsgData)));
  rsp->v_VolumeId = volume;
  rsp->u_DeviceId = 0;
  Rtk05_2SendMsgToProcess(MEA_PROCESS, m->s_Transmitter, MOBI_VOLMAN_VOL_RM_RSP, rsp);
  return nullptr;
}

}  // namespace

const t_OperationDescriptor a_mea_Idle[] = {
    RTK_FSM_ROW(mea_VolumeAdded, nullptr, MOBI_VOLMAN_VOL_ADD_IND),
    RTK_FSM_ROW(mea_VolumeRemoved, nullptr, MOBI_VOLMAN_VOL_RM_IND),
    RTK_FSM_UNEXPECTED_ROW,
};

void mea0_0InitInstance() {
  for (u32 i = 0; i < MEA_NB_APPLICATIONS; ++i) a_mea_ApplicationContentTypeDefinition[i] = kInitialTable[i];
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(MEA_PROCESS, &instance);
}

namespace {
constexpr t_NameRow a_mea_OperationNames[] = {
    {MOBI_VOLMAN_VOL_ADD_IND, "MOBI_VOLMAN_VOL_ADD_IND"},
    {MOBI_VOLMAN_VOL_RM_IND, "MOBI_VOLMAN_VOL_RM_IND"},
};
constexpr t_StateName a_mea_StateNames[] = {{a_mea_Idle, "a_mea_Idle"}};
}  // namespace

const t_ProcessNames s_NAMES_MEA = {"MEA", a_mea_StateNames, a_mea_OperationNames, {}};
