// The first slice of the battery handler (see battery/hbat.h). The kernel configuration
// creates its instance.
#include "battery/hbat.h"

u8 v_hbat_BatteryDebugScreen = 0;

const t_OperationDescriptor s_hbat_Idle[] = {RTK_FSM_UNEXPECTED_ROW};

namespace {
constexpr t_StateName a_hbat_StateNames[] = {{s_hbat_Idle, "s_hbat_Idle"}};
}

const t_ProcessNames s_NAMES_HBAT = {"HBAT", a_hbat_StateNames, {}, {}};
