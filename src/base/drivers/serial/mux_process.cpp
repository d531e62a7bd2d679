// The multiplexer process MUX (85, task 28) beside the serial line's other drivers: its
// first slice, a plain-function process that traces every message it gets by name as not
// expected, so that the serial interface manager's requests for the multiplexer reach a
// process. The multiplexer's channels grow here.
#include "serial/mux.h"

#include "serial/mis.h"
#include "trace/trace.h"

u32 mux0_Process(t_RtkObject* object) {
  const t_OperationType op = RtkObjectOperation(object);
  tra1_3trace(MUX_PROCESS, "MUX %s (0x%04X) not expected", NameOf(a_mis_OperationNames, op), op);
  return 0;
}
