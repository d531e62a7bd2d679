// The first slices of the USB processes (see usb/usb.h).
#include "usb/usb.h"

#include "env/env.h"
#include "serial/mis.h"
#include "trace/trace.h"

namespace {
u32 not_expected(t_ProcessName process, const char* name, const t_RtkObject* object) {
  const t_OperationType op = RtkObjectOperation(object);
  tra1_3trace(process, "%s %s (0x%04X) not expected", name, NameOf(a_mis_OperationNames, op), op);
  return 0;
}
}  // namespace

// The environment process's requests at power-on and around charging: the initialisation
// is confirmed (no start-up handshake over USB: status 0, test mode 0); the charging and
// attach indications are taken and traced.
u32 usb0_Process(t_RtkObject* object) {
  switch (RtkObjectOperation(object)) {
    case ENV_USB_INIT_REQ: {
      auto* cnf = static_cast<t_env_UsbInitCnf*>(RtkGetMemory(sizeof(t_env_UsbInitCnf)));
      cnf->v_Status = 0;
      cnf->v_TestMode = 0;
      Rtk05_2SendMsgToProcess(USB_PROCESS, ENV_PROCESS, ENV_USB_INIT_CNF, cnf);
      return 0;
    }
    case ENV_USB_CHARGING_IND: {
      const auto* ind = reinterpret_cast<const t_env_UsbChargingInd*>(object->u_ReceivedObj.p_MessageAddress);
      tra1_3trace(USB_PROCESS, "USB charging %s", ind->v_Allowed != 0 ? "allowed" : "not allowed");
      return 0;
    }
    case ENV_USB_ATTACH_IND:
      tra1_3trace(USB_PROCESS, "USB attach indication");
      return 0;
    default:
      return not_expected(USB_PROCESS, "USB", object);
  }
}
u32 utr0_Process(t_RtkObject* object) { return not_expected(UTRACE_PROCESS, "UTRACE", object); }
