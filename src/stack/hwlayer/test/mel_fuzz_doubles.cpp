// What the fuzzer's own build of the melody data readers needs from the rest of the image:
// error reports (a fatal one ends the run: outside input must never cause one) and the
// trace (dropped).
#include <cstdlib>

#include "init/defense.h"
#include "trace/trace.h"

void din3_0GeneralDefense(u8 kind, u32, u32, u32) {
  if (kind == DIN_FATAL) std::abort();
}
u32 tra1_3trace(u8, const char*, ...) { return 0; }
