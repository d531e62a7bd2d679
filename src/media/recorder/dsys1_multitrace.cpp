// The multimedia trace queue (see media_recorder/dsys.h).
#include <cstring>

#include "kernel/rtk.h"
#include "media_recorder/dsys.h"

u8 gvMultiTrace_On = 0;
char MultiTrace_Queue[DSYS_MULTITRACE_SIZE];
u32 Next_Save_Position = 0;
u16 TraceCount = 0;

void dsys_InitData() {
  gvMultiTrace_On = 0;
  std::memset(MultiTrace_Queue, 0, sizeof MultiTrace_Queue);
  Next_Save_Position = 0;
  TraceCount = 0;
}

void Dsys1_Add_Char_MultiTrace_Queue(char c) {
  // The check, the store and the advance in one step.
  const u32 saved = mc_rtk_save_disable_int();
  if (Next_Save_Position >= DSYS_MULTITRACE_SIZE) Next_Save_Position = 0;
  MultiTrace_Queue[Next_Save_Position++] = c;
  mc_rtk_restore_int(saved);
}

u32 Dsys1_Add_String_MultiTrace_Queue(const char* text, u8 newline) {
  for (const char* p = text; *p != 0 && TraceCount < DSYS_MULTITRACE_PIECE; ++p) {
    Dsys1_Add_Char_MultiTrace_Queue(*p);
    ++TraceCount;
  }
  if (newline != 0) {
    Dsys1_Add_Char_MultiTrace_Queue('\r');
    Dsys1_Add_Char_MultiTrace_Queue('\n');
  }
  TraceCount = 0;
  return 0;
}
