// The power-control module's display state (see pmu/dpc.h).
#include "pmu/dpc.h"

u8 v_dpc_MainLcd_StandByModeStatus = 0;

void dpc_InitData() { v_dpc_MainLcd_StandByModeStatus = 0; }
