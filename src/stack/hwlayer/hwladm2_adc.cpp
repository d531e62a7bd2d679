// The ADC manager's first slice (see hwlayer/hwladm.h).
//
// Waiting conversions are kept in two queues of the callers' blocks (due now, due at the
// next frame). One read block of the control serial link is in flight at a time. A
// conversion due at once starts at once when the link is free; otherwise, and after each
// completion, the next one starts at the following frame's slot (a new chain must not be
// handed to the link from inside the completion of the previous one).
#include <cstring>

#include "drivers/csl_iis.h"
#include "hwlayer/hwladm.h"
#include "startup/din_int.h"

namespace {

constexpr u32 kQueue = 16;
constexpr u32 kCompanionAdc0 = 0x30;

struct Queue {
  t_kidIORB* items[kQueue];
  u32 head = 0;
  u32 count = 0;
  bool push(t_kidIORB* b) {
    if (count == kQueue) return false;
    items[(head + count++) % kQueue] = b;
    return true;
  }
  t_kidIORB* pop() {
    if (count == 0) return nullptr;
    t_kidIORB* b = items[head];
    head = (head + 1) % kQueue;
    --count;
    return b;
  }
};

Queue g_now;
Queue g_slot;
t_kidIORB* g_current = nullptr;  // the caller's block being converted
t_kidIORB g_link;                // the link's read block
u32 g_word = 0;                  // its one address / result word

t_kidError hwladm_LinkDone(t_kidIORB* link);

void start_next() {
  if (g_current != nullptr) return;
  g_current = g_now.pop();
  if (g_current == nullptr) return;
  std::memset(static_cast<void*>(&g_link), 0, sizeof g_link);
  g_word = kCompanionAdc0 + g_current->ucParam1;
  g_link.pucDataStart = reinterpret_cast<u8*>(&g_word);
  g_link.slLen = 1;
  g_link.ucDirection = KID_DIR_FROM_DEVICE;
  g_link.ucDmaCfgIdx = KID_NONE;
  g_link.ucDmaChannelID = KID_NONE;
  g_link.pfnWhenDone = hwladm_LinkDone;
  kid3_02Read(CSL, 0, &g_link);
}

t_kidError hwladm_LinkDone(t_kidIORB*) {
  t_kidIORB* b = g_current;
  g_current = nullptr;
  if (b != nullptr) {
    const u16 raw = static_cast<u16>((g_word >> 6) & 0xFFF);
    std::memcpy(b->pucDataStart, &raw, sizeof raw);
    b->ucSpare = 0;
    if (b->pfnWhenDone != nullptr) b->pfnWhenDone(b);
  }
  return KID_OK;
}

}  // namespace

void hwladm_InitData() {
  g_now = Queue{};
  g_slot = Queue{};
  g_current = nullptr;
}

void hwladm1_0Init() {
  hwladm_InitData();
  kid3_00Init(CSL, 0, nullptr);
  din2_02EnableInterrupt(DIN_MASK_CSL);
}

u32 hwladm2_0Read(u32 instance, u32 channel, t_kidIORB* block) {
  if (instance != 0 || channel >= HWLADM_CHANNELS || block == nullptr) return 1;
  const u16 timing = block->usParam0;
  const bool ok = channel == 0 ? (timing == HWLADM_NEXT_SLOT || timing == HWLADM_BURST) : timing == HWLADM_AT_ONCE;
  if (!ok) return 3;
  block->ucParam1 = static_cast<u8>(channel);
  const u32 saved = SC1_11SuspendInterrupts();
  const bool queued = timing == HWLADM_AT_ONCE ? g_now.push(block) : g_slot.push(block);
  if (queued && timing == HWLADM_AT_ONCE) start_next();
  SC1_12ResumeInterrupts(saved);
  return queued ? 0 : 3;
}

void hwladm2_1FrameSlot() {
  const u32 saved = SC1_11SuspendInterrupts();
  for (t_kidIORB* b = g_slot.pop(); b != nullptr; b = g_slot.pop()) g_now.push(b);
  start_next();
  SC1_12ResumeInterrupts(saved);
}
