// The first slices of the processes CMM and GMM (see mm/mm.h).
#include "mm/mm.h"

const t_OperationDescriptor s_gmm_Idle[] = {RTK_FSM_UNEXPECTED_ROW};

namespace {
constexpr t_StateName a_gmm_StateNames[] = {{s_gmm_Idle, "s_gmm_Idle"}};
}  // namespace

const t_ProcessNames s_NAMES_GMM = {"GMM", a_gmm_StateNames, {}, {}};

