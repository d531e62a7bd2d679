// The string library's two platform dependencies: the error hook and its memory.
#include "kernel/rtk.h"
#include "strings/str.h"

// Every error of the library passes here with its result and location; this build keeps
// the hook empty (callers see the result code).
void stp1_00SysError(u8, u32) {}

void* stp1_01StrGetMemory(u32 size) { return RtkGetMemory(size); }
