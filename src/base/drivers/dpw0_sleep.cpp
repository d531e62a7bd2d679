// Power and sleep management: the sleep-veto bit field (see drivers/dpw.h).
#include "drivers/dpw.h"

u32 v_dpw_SleepBitField = 0;

void dpw_InitData() { v_dpw_SleepBitField = 0; }
