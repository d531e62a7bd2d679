// The first slices of the USB processes (see usb/usb.h).
#include "usb/usb.h"

#include "env/env.h"
#include "serial/mis.h"
#include "storage/volman.h"
#include "trace/trace.h"

namespace {
u32 not_expected(t_ProcessName process, const char* name, const t_RtkObject* object) {
  const t_OperationType op = RtkObjectOperation(object);
  tra1_3trace(process, "%s %s (0x%04X) not expected", name, NameOf(a_mis_OperationNames, op), op);
  return 0;
}
}  // namespace

// Mass storage: the volume manager's registrations and lent volumes are confirmed; the
// computer's side (its activation, the release of a volume) joins with the device stack.
static u32 mass_storage(const t_RtkObject* object) {
  const t_MsgHeader* m = object->u_ReceivedObj.p_MessageAddress;
  if (m->v_OperationType == MOBI_VOL_MS_REG_VOL_REQ) {
    const auto* req = reinterpret_cast<const t_VM_MsRegVolReq*>(m);
    auto* cnf = static_cast<t_VM_MsRegVolReq*>(RtkGetMemory(sizeof(t_VM_MsRegVolReq)));
    cnf->v_LunId = req->v_LunId;
    cnf->p_DevContext = req->p_DevContext;
    Rtk05_2SendMsgToProcess(USB_PROCESS, m->s_Transmitter, MOBI_VOL_MS_REG_VOL_CNF, cnf);
    return 1;
  }
  if (m->v_OperationType == MOBI_VOL_MS_UPDATE_VOL_REQ) {
    const auto* req = reinterpret_cast<const t_VM_MsUpdateVolReq*>(m);
    tra1_3trace(USB_PROCESS, "unit %u: %s", unsigned(req->v_LunId), req->p_VolContext != nullptr ? "medium" : "no medium");
    auto* cnf = static_cast<t_VM_MsUpdateVolReq*>(RtkGetMemory(sizeof(t_VM_MsUpdateVolReq)));
    *cnf = *req;
    Rtk05_2SendMsgToProcess(USB_PROCESS, m->s_Transmitter, MOBI_VOL_MS_UPDATE_VOL_CNF, cnf);
    return 1;
  }
  return 0;
}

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
      if (object->v_TypeOfObj == RTK_OBJ_MESSAGE && mass_storage(object) != 0) return 0;
      return not_expected(USB_PROCESS, "USB", object);
  }
}
u32 utr0_Process(t_RtkObject* object) { return not_expected(UTRACE_PROCESS, "UTRACE", object); }
