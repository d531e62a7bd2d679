// The RAM process table is filled from the configuration's constant table at start. Apart
// from the rest of the process table (rtk06ptb.cpp) because only a configuration, which
// defines the constant table, calls it.
#include "rtk_internal.h"

u32 Rtk06_1CreateRamProcessTable(u32 ignored) {
  trace_Rtk06_1CreateRamProcessTable(ignored);
  const u32 s = mc_rtk_save_disable_int();
  for (u32 i = 0; i < RTK_NB_PROCESS_ENTRIES; ++i) {
    s_ProcessImplementationTable[i] = s_ProcessImplementationTable_const[i];
  }
  mc_rtk_restore_int(s);
  return RTK_OK;
}
