// The first slices of the USB processes (see usb/usb.h).
#include "usb/usb.h"

#include "serial/mis.h"
#include "trace/trace.h"

namespace {
u32 not_expected(t_ProcessName process, const char* name, const t_RtkObject* object) {
  const t_OperationType op = RtkObjectOperation(object);
  tra1_3trace(process, "%s %s (0x%04X) not expected", name, NameOf(a_mis_OperationNames, op), op);
  return 0;
}
}  // namespace

u32 usb0_Process(t_RtkObject* object) { return not_expected(USB_PROCESS, "USB", object); }
u32 utr0_Process(t_RtkObject* object) { return not_expected(UTRACE_PROCESS, "UTRACE", object); }
