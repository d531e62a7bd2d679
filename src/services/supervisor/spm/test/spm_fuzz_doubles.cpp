// What the fuzzer's own build of the coding needs from the rest of the image: error
// reports (a fatal one ends the run: decoding outside input must never report one), no
// parameter store, no visited network, no supervisor trace.
#include <cstdlib>

#include "init/defense.h"
#include "storage/param.h"
#include "supervisor/spn.h"
#include "supervisor/upv_trace.h"
#include "upv_internal.h"

void din3_0GeneralDefense(u8 kind, u32, u32, u32) {
  if (kind == DIN_FATAL) std::abort();
}
void upv_ReportNonFatal(u32) {}
void upv_ReportFatal(u32) { std::abort(); }
u8 upv_CurrentProcess() { return 0xFF; }
void upv2_1SpvTrace(u8, const char*, ...) {}
u16 spn1_141GetVisitedMcc() { return 0xFFFF; }
u8* hfd2_30ReadBlockNameInRamImage(t_hee_BlockNameId) { return nullptr; }
