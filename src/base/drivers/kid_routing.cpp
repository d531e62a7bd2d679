// Request routing: queues chains of request blocks per service element, starts them,
// advances them as the hardware finishes each block and reports completions.
//
// An element is
//   IDLE       ptIORBRoot null;
//   BUSY       ptIORBRoot is the active block (status 52), or a held one (status 24);
//              further chains hang behind it through ptIORBDrvChain of each chain's
//              last block, ptIORBLiC is the last block of the last chain;
//   SUSPENDED  KID_SERV_SUSPENDED set: the running block finishes, the next one is held.
// A block goes: caller-owned -> 51 ready (queued) -> 52 active -> 0 or a driver's error
// code when finished, 24 held, or 90 aborted (no callback). A ring (last block pointing
// back to the first) runs until a callback answers 90 or the service is aborted.
// Every change of the root, the tail, the links and the mode bits is made with IRQ and
// FIQ masked; completion callbacks run in the interrupt routine that finished the block.
#include "drivers/kid.h"
#include "kid_internal.h"

namespace {

struct DmaHooks {
  t_kidDmaAcceptFn accept;
  t_kidDmaReassignFn reassign;
  t_kidDmaShutdownFn shutdown;
  t_kidDmaParseAgainFn parse_again;
};

DmaHooks g_dma_hooks = {};

void progress(t_kidIOServTblElm* element, u32 code) {
  if (element->pfnProgress != nullptr) element->pfnProgress(element, code);
}

bool held(const t_kidIORB* block, const t_kidIOServTblElm* element) {
  return (block->ucState & KID_STATE_HOLD) != 0 || (element->ucMode & KID_SERV_SUSPENDED) != 0;
}

// Prepares a non-DMA chain; returns its last block.
t_kidIORB* prepare_plain_chain(t_kidIORB* first) {
  t_kidIORB* last = first;
  t_kidIORB* b = first;
  do {
    b->pucDataWork = b->pucDataStart;
    b->slCount = b->slLen;
    b->ptIORBDrvChain = nullptr;
    b->tErrorStatus = KID_ST_READY;
    last = b;
    b = b->ptIORBChain;
  } while (b != nullptr && b != first);
  return last;
}

// Starts a chain that has just become the root (acceptance, or after an abort).
u32 start_root(t_kidIORB* first, t_kidIOServTblElm* element) {
  if (held(first, element)) {
    first->tErrorStatus = KID_ST_HELD;
    return 0;
  }
  first->tErrorStatus = KID_ST_ACTIVE;
  progress(element, KID_PROGRESS_START);
  return 1;
}

}  // namespace

void RTB1_12ClearIOServTbl(t_kidIOServTblElm* element, u32 register_base) {
  const u32 saved = SC1_11SuspendInterrupts();
  element->pfnOnError = nullptr;
  element->ptIORBRoot = nullptr;
  element->ptIORBLiC = nullptr;
  element->pfnProgress = nullptr;
  element->pvDeviceAddr = register_base;
  element->ucCGUEnableBit = 0;
  element->ucDevInst = 0;
  element->ucMode = 0;
  SC1_12ResumeInterrupts(saved);
}

void RTB1_02ACGServiceElm(t_kidIOServTblElm* element, u8 instance, u8 clock_bit) {
  element->ucDevInst = instance;
  element->ucCGUEnableBit = clock_bit;
}

void RTB1_06SetSeviceMode(t_kidIOServTblElm* element, u8 bits) {
  const u32 saved = SC1_11SuspendInterrupts();
  element->ucMode = static_cast<u8>(element->ucMode | bits);
  SC1_12ResumeInterrupts(saved);
}

void RTB1_07ClrSeviceMode(t_kidIOServTblElm* element, u8 bits) {
  const u32 saved = SC1_11SuspendInterrupts();
  element->ucMode = static_cast<u8>(element->ucMode & ~bits);
  SC1_12ResumeInterrupts(saved);
}

// The whole acceptance runs with interrupts masked, not only the queueing: a DMA chain's
// channel is chosen while it is prepared, and a chain of the same element that ended in
// between would give that channel back (it sees nothing queued) and strand the new chain.
u32 RTB1_05AcceptIORB(t_kidIORB* first, t_kidIOServTblElm* element) {
  if ((first->ucState & KID_STATE_HOLD) != 0 && element->pfnProgress == nullptr) return KID_ALL_ONES;
  const u32 saved = SC1_11SuspendInterrupts();
  t_kidIORB* last = nullptr;
  if ((first->ucMode & KID_MODE_DMA) != 0) {
    if (g_dma_hooks.accept == nullptr) {
      first->tErrorStatus = KID_ERR_NO_DMA;
    } else {
      last = g_dma_hooks.accept(first, element);  // sets the status when it refuses
    }
  } else {
    last = prepare_plain_chain(first);
  }
  if (last == nullptr) {
    SC1_12ResumeInterrupts(saved);
    return KID_ALL_ONES;
  }
  const bool became_root = element->ptIORBRoot == nullptr;
  if (became_root) {
    element->ptIORBRoot = first;
  } else {
    element->ptIORBLiC->ptIORBDrvChain = first;
  }
  element->ptIORBLiC = last;
  SC1_12ResumeInterrupts(saved);
  return became_root ? start_root(first, element) : 0;
}

t_kidIORB* RTB1_03WhenDoneProcessing(t_kidIORB* finished, t_kidIOServTblElm* element) {
  if (finished->tErrorStatus == KID_ST_ACTIVE) finished->tErrorStatus = KID_OK;
  const u8 finished_cfg = finished->ucDmaCfgIdx;
  s32 other_cfg = -1;
  t_kidIORB* following = finished->ptIORBChain;
  if ((finished->ucMode & KID_MODE_DMA) != 0 && (element->ucMode & KID_SERV_DMA_PAIR) != 0 && following != nullptr &&
      following->ucDmaCfgIdx != finished_cfg && (following->ucState & KID_STATE_SKIP) != 0) {
    other_cfg = following->ucDmaCfgIdx;
  }
  const bool repeat = (finished->ucMode & KID_MODE_REPEAT) != 0;
  t_kidIORB* candidate = repeat ? finished : finished->ptIORBChain;
  t_kidIORB* after = candidate != nullptr ? candidate->ptIORBChain : nullptr;
  t_kidIORB* queued = finished->ptIORBDrvChain;

  if (finished->pfnWhenDone != nullptr) {
    // The callback may end the chain early: find the queued chain first, on the chain's
    // last block.
    for (t_kidIORB* b = candidate; b != nullptr;) {
      if (b->ptIORBDrvChain != nullptr) queued = b->ptIORBDrvChain;
      b = b->ptIORBChain;
      if (b == finished) break;
    }
    const t_kidError answer = finished->pfnWhenDone(finished);
    if (answer == KID_ST_ABORTED) {
      candidate = nullptr;
      after = nullptr;
    } else if (answer == KID_WD_SKIP_NEXT && !repeat) {
      candidate = after;
      after = nullptr;
    }
  }
  if (candidate != nullptr && (candidate->ucState & KID_STATE_SKIP) != 0) candidate = after;
  if (candidate == nullptr) candidate = queued;

  const u32 saved = SC1_11SuspendInterrupts();
  element->ptIORBRoot = candidate;
  SC1_12ResumeInterrupts(saved);
  return RTB1_16IorbDispatcher(candidate, element, finished_cfg, other_cfg);
}

t_kidIORB* RTB1_16IorbDispatcher(t_kidIORB* next, t_kidIOServTblElm* element, u8 finished_cfg, s32 other_cfg) {
  if (next == nullptr) {
    if (g_dma_hooks.shutdown != nullptr) {
      g_dma_hooks.shutdown(finished_cfg);
      if (other_cfg != -1) g_dma_hooks.shutdown(static_cast<u8>(other_cfg));
    }
    progress(element, KID_PROGRESS_STOP);
    return nullptr;
  }
  next->pucDataWork = next->pucDataStart;
  next->slCount = next->slLen;
  if (held(next, element)) {
    next->tErrorStatus = KID_ST_HELD;
    progress(element, KID_PROGRESS_STOP);
    return nullptr;
  }
  next->tErrorStatus = KID_ST_ACTIVE;
  if ((next->ucMode & KID_MODE_DMA) != 0 && (element->ucMode & KID_SERV_DMA_PAIR) == 0 &&
      next->ucDmaCfgIdx != finished_cfg && g_dma_hooks.reassign != nullptr) {
    g_dma_hooks.reassign(finished_cfg, next->ucDmaCfgIdx);
  }
  progress(element, KID_PROGRESS_NEXT);
  return next;
}

t_kidError RTB1_04RawModeWhenDone(t_kidIORB* block) {
  if (block->pfnWhenDone == nullptr) return KID_OK;
  const u16 previous = block->tErrorStatus;
  block->tErrorStatus = KID_ST_RAW_DONE;
  const t_kidError answer = block->pfnWhenDone(block);
  if (block->tErrorStatus == KID_ST_RAW_DONE) block->tErrorStatus = previous;
  return answer;
}

t_kidError RTB1_14SuspendIOService(t_kidIOServTblElm* element) {
  if (element->pfnProgress == nullptr) return KID_ERR_NO_SERVICE;
  const u32 saved = SC1_11SuspendInterrupts();
  element->ucMode = static_cast<u8>(element->ucMode | KID_SERV_SUSPENDED);
  const t_kidIORB* root = element->ptIORBRoot;
  const bool linked_stream =
      root != nullptr && (root->ucMode & (KID_MODE_DMA | KID_MODE_STREAM)) == (KID_MODE_DMA | KID_MODE_STREAM);
  SC1_12ResumeInterrupts(saved);
  return linked_stream ? KID_ERR_SUSPEND_DMA_LINKED : KID_OK;
}

// Resuming restarts the root only when it was held: a block still running when the
// service is resumed must not be started a second time.
t_kidError RTB1_15ResumeIOService(t_kidIOServTblElm* element) {
  if (element->pfnProgress == nullptr) return KID_ERR_NO_SERVICE;
  const u32 saved = SC1_11SuspendInterrupts();
  element->ucMode = static_cast<u8>(element->ucMode & ~KID_SERV_SUSPENDED);
  t_kidIORB* root = element->ptIORBRoot;
  const bool restart = root != nullptr && root->tErrorStatus == KID_ST_HELD;
  if (restart) {
    if ((root->ucState & KID_STATE_HOLD_ALWAYS) == 0) root->ucState = static_cast<u8>(root->ucState & ~KID_STATE_HOLD);
    root->tErrorStatus = KID_ST_ACTIVE;
  }
  SC1_12ResumeInterrupts(saved);
  if (restart) progress(element, KID_PROGRESS_START);
  return KID_OK;
}

t_kidIORB* RTB1_17AbortIORBChain(t_kidIOServTblElm* element) {
  const u32 saved = SC1_11SuspendInterrupts();
  t_kidIORB* root = element->ptIORBRoot;
  t_kidIORB* queued = nullptr;
  if (root != nullptr) {
    t_kidIORB* b = root;
    do {
      b->tErrorStatus = KID_ST_ABORTED;
      b->ucDmaCfgIdx = KID_NONE;
      b->ucDmaChannelID = KID_NONE;
      if (b->ptIORBDrvChain != nullptr) queued = b->ptIORBDrvChain;
      b = b->ptIORBChain;
    } while (b != nullptr && b != root);
  }
  element->ptIORBRoot = queued;
  SC1_12ResumeInterrupts(saved);
  return queued;
}

t_kidError RTB1_18AbortService(t_kidIOServTblElm* element) {
  const u32 saved = SC1_11SuspendInterrupts();
  element->ucMode = static_cast<u8>(element->ucMode & ~KID_SERV_SUSPENDED);
  while (RTB1_17AbortIORBChain(element) != nullptr) {
  }
  SC1_12ResumeInterrupts(saved);
  progress(element, KID_PROGRESS_STOP);
  return KID_OK;
}

t_kidError RTB_20ParseIORBAgain(t_kidIORB* block) {
  if ((block->ucMode & KID_MODE_DMA) != 0) {
    if (g_dma_hooks.parse_again == nullptr) return KID_ERR_NO_DMA;
    return g_dma_hooks.parse_again(block) == KID_OK ? KID_OK : KID_ERR_DMA_REPARSE;
  }
  block->pucDataWork = block->pucDataStart;
  block->slCount = block->slLen;
  block->tErrorStatus = KID_ST_READY;
  return KID_OK;
}

void RTB1_01EnableDMAServices(t_kidDmaAcceptFn accept, t_kidDmaReassignFn reassign, t_kidDmaShutdownFn shutdown,
                              t_kidDmaParseAgainFn parse_again) {
  g_dma_hooks = DmaHooks{accept, reassign, shutdown, parse_again};
}

void rtb_abort_active_and_continue(t_kidIOServTblElm* element) {
  t_kidIORB* next = RTB1_17AbortIORBChain(element);
  if (next == nullptr) {
    progress(element, KID_PROGRESS_STOP);
    return;
  }
  next->pucDataWork = next->pucDataStart;
  next->slCount = next->slLen;
  start_root(next, element);
}
