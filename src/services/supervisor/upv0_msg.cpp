// Messages, instances and unexpected events of the supervisor processes (see
// supervisor/upv_lib.h).
#include <cstdarg>
#include <cstring>

#include "init/defense.h"
#include "supervisor/upv.h"
#include "upv_internal.h"

t_MsgHeader* upv0_1BuildFsmMessage(u32 count, ...) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader) + count));
  u8* p = reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader);
  va_list args;
  va_start(args, count);
  for (u32 i = 0; i < count; ++i) p[i] = static_cast<u8>(va_arg(args, int));
  va_end(args);
  return m;
}

t_upv_AppiMsgHeader* upv0_2BuildSpvMessage(u32 count, ...) {
  // Room for every byte stored: the count rounded up to four, never taken modulo 256.
  const u32 room = (count + 3u) & ~3u;
  auto* m = static_cast<t_upv_AppiMsgHeader*>(RtkGetMemory(sizeof(t_upv_AppiMsgHeader) + room));
  m->v_Broadcasting = 0;
  m->v_rfu = 0;
  u8* p = reinterpret_cast<u8*>(m) + sizeof(t_upv_AppiMsgHeader);
  std::memset(p, 0, room);
  va_list args;
  va_start(args, count);
  for (u32 i = 0; i < count; ++i) p[i] = static_cast<u8>(va_arg(args, int));
  va_end(args);
  return m;
}

void upv0_4CreateInstance(t_ProcessName process) {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(process, &instance);
}

void upv0_22FreeBuffer(void** pointer) {
  if (*pointer != nullptr) RtkReleaseMemory(*pointer);
  *pointer = nullptr;
}

t_MsgHeader* upv0_30StoreRcvMsg(const t_FsmObject* object, t_upv_RcvObject* store) {
  t_MsgHeader* m = object->u_ReceivedObj.p_MessageAddress;
  store->v_OperationType = m->v_OperationType;
  store->v_ProcessName = static_cast<u8>(m->s_Transmitter & 0xFF);
  store->v_ProcessInst = static_cast<u8>((m->s_Transmitter >> 8) & 0x0F);
  store->v_Broadcast = 0;
  store->a_CurrentState = nullptr;
  Rtk05_9GetActiveProcessState(static_cast<t_ProcessName>(m->s_Receiver & 0xFF), &store->a_CurrentState);
  return m;
}

u8 upv0_71GetIndexFsmTable(t_ProcessName process, const t_upv_FsmTable* states) {
  const t_OperationDescriptor* current = nullptr;
  Rtk05_9GetActiveProcessState(process, &current);
  for (u32 i = 0; i < 255 && states[i].p_FsmPtr != nullptr; ++i) {
    if (states[i].p_FsmPtr == current) return static_cast<u8>(i);
  }
  return 255;
}

void upv0_70UnexpectedEvent(u8 module, t_ProcessName process, const t_upv_FsmTable* states, t_FsmObject* object) {
  const u32 position = upv0_71GetIndexFsmTable(process, states) | 0x80u;
  const u32 code = UPV_ERR_UNEXPECTED_EVENT | (static_cast<u32>(module) << 24) | (position << 16) |
                   RtkObjectOperation(object);
  din3_0GeneralDefense(DIN_NON_FATAL, code, 0, 0);
  Rtk05_UnexpectedOperation(object);  // the loop's trace line, by name
}

void upv_ReportNonFatal(u32 code) { din3_0GeneralDefense(DIN_NON_FATAL, code, 0, 0); }
void upv_ReportFatal(u32 code) { din3_0GeneralDefense(DIN_FATAL, code, 0, 0); }

u8 upv_CurrentProcess() {
  t_ProcessIdentityFields me{RTK_PROCESS_NONE, RTK_INSTANCE_NONE};
  Rtk05_12GetCurrentProcessIdentity(&me);
  return me.v_ProcessName;
}

void upv_InitLibraryData() {
  upv2_InitTraceData();
  upv3_InitNumberData();
  spn_InitData();
}
