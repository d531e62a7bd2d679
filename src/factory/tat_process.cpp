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

t_OperationType tat_Operation(const t_FsmObject* obj) {
  return obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? obj->u_ReceivedObj.p_MessageAddress->v_OperationType
                                             : static_cast<t_OperationType>(obj->u_ReceivedObj.v_TimerID);
}

const t_OperationDescriptor* tat_PortOpen(t_FsmObject*) {
  tra1_3trace(TAT_PROCESS, "TAT factory port open");
  return nullptr;
}

const t_OperationDescriptor* tat_NotHandled(t_FsmObject* obj) {
  tra1_3trace(TAT_PROCESS, "TAT{s_tat_Idle} 0x%04X not handled", tat_Operation(obj));
  return nullptr;
}

}  // namespace

const t_OperationDescriptor s_tat_Idle[] = {
    RTK_FSM_ROW(tat_PortOpen, nullptr, MIS_CONNECT_CNF),
    RTK_FSM_ROW(tat_NotHandled, nullptr, RTK_OP_DEFAULT),
};
