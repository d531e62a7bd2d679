// The first slice of the melody process (see hwlayer/mel.h).
#include "hwlayer/mel.h"

const t_OperationDescriptor s_mel_Idle[] = {RTK_FSM_UNEXPECTED_ROW};

namespace {
constexpr t_StateName a_mel_StateNames[] = {{s_mel_Idle, "s_mel_Idle"}};
}

const t_ProcessNames s_NAMES_MEL = {"MEL", a_mel_StateNames, {}, {}};

void hmel1_22InstanceMelody() {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(MEL_PROCESS, &instance);
}
