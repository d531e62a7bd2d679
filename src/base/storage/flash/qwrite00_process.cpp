// The queued-write process QWRT (see storage/qwrite.h): one state; the start indication
// runs the queue until it is empty.
#include "init/defense.h"
#include "qwrite_internal.h"

namespace {

const t_OperationDescriptor* qwrite00_01start(t_FsmObject*) {
  qwrite00_02RunQueue();
  return nullptr;
}

// Anything else: traced, and reported non-fatal.
const t_OperationDescriptor* qwrite00_03invalid(t_FsmObject* obj) {
  Rtk05_UnexpectedOperation(obj);
  din3_0GeneralDefense(DIN_NON_FATAL, QWRITE_ERR_UNEXPECTED, 0, 0);
  return nullptr;
}

}  // namespace

const t_OperationDescriptor s_qwrite_init[] = {
    RTK_FSM_ROW(qwrite00_01start, nullptr, MOBI_QWRITE_START_IND),
    RTK_FSM_ROW(qwrite00_03invalid, nullptr, RTK_OP_DEFAULT),
};

namespace {
constexpr t_NameRow a_qwrite_OperationNames[] = {{MOBI_QWRITE_START_IND, "MOBI_QWRITE_START_IND"}};
constexpr t_StateName a_qwrite_StateNames[] = {{s_qwrite_init, "s_qwrite_init"}};
}  // namespace

const t_ProcessNames s_NAMES_QWRT = {"QWRT", a_qwrite_StateNames, a_qwrite_OperationNames, {}};
