// Set by a new SIM (SPV_NEW_SIM_CARD_IN_IND): the phone database's SIM tables are emptied
// before the capability list is read, and the cell-broadcast supervisor's start resets the
// application's channel list rather than reloading it.
#pragma once

#include "base/types.h"

extern u8 gv_FlagNewSIM;
