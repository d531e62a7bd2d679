// The first slices of the USB processes (see usb/usb.h).
#include "usb/usb.h"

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

u32 usb0_Process(t_RtkObject* object) {
  if (object->v_TypeOfObj == RTK_OBJ_MESSAGE && mass_storage(object) != 0) return 0;
  return not_expected(USB_PROCESS, "USB", object);
}
u32 utr0_Process(t_RtkObject* object) { return not_expected(UTRACE_PROCESS, "UTRACE", object); }
