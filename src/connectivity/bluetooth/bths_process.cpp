// The first slice of the Bluetooth host's serial driver process (see bluetooth/bths.h).
#include "bluetooth/bths.h"

#include "serial/mis.h"

const t_OperationDescriptor s_bths_Idle[] = {RTK_FSM_UNEXPECTED_ROW};

namespace {
constexpr t_StateName a_bths_StateNames[] = {{s_bths_Idle, "s_bths_Idle"}};
}

const t_ProcessNames s_NAMES_BTHS = {"BTHS", a_bths_StateNames, {}, a_mis_OperationNames};
