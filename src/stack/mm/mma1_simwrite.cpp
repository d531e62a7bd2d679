// The SIM-write service of mobility management (see mm/mmm.h): writes wait while a toolkit
// refresh is starting and go out when the flag clears or the wait has lasted too long, so
// that no location or forbidden-list update is lost when no refresh follows.
#include <cstring>

#include "mmm_internal.h"
#include "supervisor/upv_files.h"

u8 v_mma_ChkStkRefreshStart;

namespace {

constexpr u8 kKept = 8;
struct t_mma_KeptWrite {
  u8 v_Used;
  t_ProcessName v_Process;
  u8 v_Index;
  u16 v_Length;
  u8 a_Data[32];
};
t_mma_KeptWrite a_mma_Kept[kKept];
u8 v_mma_WaitRunning;

constexpr t_TimerID wait_timer() { return (u32(MMM_PROCESS) << 16) | MMA_T_REFRESH_WAIT; }

u8 send(t_ProcessName process, u8 index, u16 length, const u8* data) {
  return upv1_16SimAllowedBinaryUpdReq(process, index, length, data, length, 1);
}

}  // namespace

void mma00_PowerOnInit() {
  v_mma_ChkStkRefreshStart = 0;
  for (t_mma_KeptWrite& k : a_mma_Kept) k = t_mma_KeptWrite{};
  v_mma_WaitRunning = 0;
}

u8 mma01_SimBinaryUpdate(t_ProcessName process, u8 index, u16 length, const u8* data) {
  if (length > sizeof a_mma_Kept[0].a_Data) return 0;
  if (!upv_AccessMayBeMade(upv1_13TestAllAccessFiles(u16(index + 0x8000)))) return 0;
  if (v_mma_ChkStkRefreshStart == 0) return send(process, index, length, data);
  t_mma_KeptWrite* slot = nullptr;
  for (t_mma_KeptWrite& k : a_mma_Kept) {
    if (k.v_Used != 0 && k.v_Index == index) slot = &k;  // the newer write replaces it
  }
  for (t_mma_KeptWrite& k : a_mma_Kept) {
    if (slot == nullptr && k.v_Used == 0) slot = &k;
  }
  if (slot == nullptr) return send(process, index, length, data);  // no room: better now than never
  slot->v_Used = 1;
  slot->v_Process = process;
  slot->v_Index = index;
  slot->v_Length = length;
  std::memcpy(slot->a_Data, data, length);
  if (v_mma_WaitRunning == 0) {
    v_mma_WaitRunning = 1;
    RtkStartTimer(wait_timer(), Rtk06_3DetermineTaskNumber(MMM_PROCESS), MMA_REFRESH_WAIT_TICKS, 0, 0);
  }
  return 1;
}

void mma02_SetChkStkRefreshStart(u8 value) {
  v_mma_ChkStkRefreshStart = value;
  if (value != 0 || mma03_PendingWrites() == 0) return;
  // MMM sends them in its own task.
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  m->v_Length = sizeof(t_MsgHeader);
  Rtk05_2SendMsgToProcess(MMM_PROCESS, MMM_PROCESS, MMA_REFRESH_END_IND, m);
}

u8 mma03_PendingWrites() {
  u8 n = 0;
  for (const t_mma_KeptWrite& k : a_mma_Kept) n = u8(n + (k.v_Used != 0 ? 1 : 0));
  return n;
}

// The flag cleared, or the wait is over: every kept write goes out.
void mma04_SendKept() {
  if (v_mma_WaitRunning != 0) {
    v_mma_WaitRunning = 0;
    RtkStopTimer(wait_timer());
  }
  for (t_mma_KeptWrite& k : a_mma_Kept) {
    if (k.v_Used == 0) continue;
    k.v_Used = 0;
    send(k.v_Process, k.v_Index, k.v_Length, k.a_Data);
  }
}
