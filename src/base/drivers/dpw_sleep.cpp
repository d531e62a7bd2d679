// The sleep-veto word (see drivers/dpw.h).
#include "drivers/dpw.h"

#include "drivers/kid.h"

volatile u32 v_dpw_SleepBitField = 0;

void dpw_SetSleepBits(u32 bits) {
  const u32 saved = SC1_11SuspendInterrupts();
  v_dpw_SleepBitField = v_dpw_SleepBitField | bits;
  SC1_12ResumeInterrupts(saved);
}

void dpw_ClearSleepBits(u32 bits) {
  const u32 saved = SC1_11SuspendInterrupts();
  v_dpw_SleepBitField = v_dpw_SleepBitField & ~bits;
  SC1_12ResumeInterrupts(saved);
}

void dpw_InitData() { v_dpw_SleepBitField = 0; }
