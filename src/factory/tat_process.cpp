// The factory test process TAT (process 68): first slice.
//
// The serial interface manager opens the factory port at power-on and confirms it here;
// the kernel messages a factory tool sends in framed-link frames (factory images only)
// arrive here too. Both are traced; the test commands join this process with the factory
// test modes.
#include "factory/tat.h"

#include "serial/mis.h"
#include "trace/trace.h"

namespace {

const t_OperationDescriptor* tat_PortOpen(t_FsmObject*) {
  tra1_3trace(TAT_PROCESS, "factory port open");
  return nullptr;
}

}  // namespace

const t_OperationDescriptor s_tat_Idle[] = {
    RTK_FSM_ROW(tat_PortOpen, nullptr, MIS_CONNECT_CNF),
    RTK_FSM_UNEXPECTED_ROW,
};

namespace {
constexpr t_StateName a_tat_StateNames[] = {{s_tat_Idle, "s_tat_Idle"}};
}
const t_ProcessNames s_NAMES_TAT = {"TAT", a_tat_StateNames, {}, a_mis_OperationNames};
