// The first slice of the Bluetooth host's serial driver process (see bluetooth/bths.h).
#include "bluetooth/bths.h"

#include "serial/mis.h"
#include "trace/trace.h"

namespace {
// The environment process's start request at power-on: taken and traced (the chip's start
// grows here).
const t_OperationDescriptor* bths_InitReq(t_FsmObject*) {
  tra1_3trace(BTHS_PROCESS, "start asked by the environment process");
  return nullptr;
}
}  // namespace

const t_OperationDescriptor s_bths_Idle[] = {RTK_FSM_ROW(bths_InitReq, nullptr, BTHS_ENV_INIT_REQ), RTK_FSM_UNEXPECTED_ROW};

namespace {
constexpr t_StateName a_bths_StateNames[] = {{s_bths_Idle, "s_bths_Idle"}};
constexpr t_NameRow a_bths_OperationNames[] = {{BTHS_ENV_INIT_REQ, "MOBI_ENV_BT_INIT_REQ"}};
}  // namespace

const t_ProcessNames s_NAMES_BTHS = {"BTHS", a_bths_StateNames, a_bths_OperationNames, a_mis_OperationNames};
