// The recorder engine and camera services as the base sees them, in their first slice.
// Nothing records and no camera runs until they are built: the flags read 0.
#pragma once

#include "base/types.h"

// Busy wait of n steps of 100 us (with interrupts as they are).
void Dsys2_Delay100us(u32 n);
// Nonzero while the camera preview runs.
u8 Dcam1_IsPreview();
// Nonzero while the recorder engine runs in camcorder mode.
extern u8 gv_camcoerdermode;
// 1 while the camera services suspend the display handler's screen updates.
extern u8 gv_LcdUpdateOrNot;

// The multimedia trace queue: a ring of 163,840 characters (MultiTrace_Queue) into which
// the multimedia traces copy their lines while gvMultiTrace_On is 1; the oldest characters
// are overwritten once it is full. Saving it to a file joins with the engine.
constexpr u32 DSYS_MULTITRACE_SIZE = 0x28000;
constexpr u16 DSYS_MULTITRACE_PIECE = 1024;  // characters taken from one string

extern u8 gvMultiTrace_On;
extern char MultiTrace_Queue[DSYS_MULTITRACE_SIZE];
extern u32 Next_Save_Position;
extern u16 TraceCount;

void Dsys1_Add_Char_MultiTrace_Queue(char c);
// Appends up to 1,024 characters of the string, then CR LF when newline is non-zero.
u32 Dsys1_Add_String_MultiTrace_Queue(const char* text, u8 newline);

// The queue and its switch back to their power-on values (the start-up runs it with the
// other libraries' data).
void dsys_InitData();
