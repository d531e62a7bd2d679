// The AT server's key test for a PC tool (see at/atp.h).
#include "at/atp.h"
#include "trace/trace.h"

u8 gv_atp_TestForteEnable = 0;

void atp17_105KeyPressOutToPCByFunctionCall(u8 kind, u8 first, u8 second) {
  tra1_3trace(ATPCTM_PROCESS, "key test: kind %u, key %u, %u", kind, first, second);
}
