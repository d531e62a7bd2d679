// DMA unit driver: preparing request blocks as link items, starting channels,
// the terminal-count and error interrupts, and the driver entries.
//
// A block of at most 4092 items is one link item (its own, tDmaLli). A longer block uses
// the caller's link items when it has them (4092 items each, the remainder last), or else
// runs its own item several times: the terminal-count interrupt advances it 4092 items at
// a time. The last item of a block ends the list with a terminal-count interrupt, or,
// with KID_MODE_LINK_IORBS, points at the next block's own item.
#include <initializer_list>

#include "drivers/cgu.h"
#include "drivers/intc.h"
#include "dmau_internal.h"
#include "kid_internal.h"
#include "platform/bus.h"
#include "platform/cpu.h"

namespace {

constexpr u32 kUnitEnable = 1u << 0;
constexpr u32 kUnitClearAtInit = (1u << 1) | (1u << 2);
constexpr u32 kSyncBit15 = 1u << 15;
constexpr u32 kDmaSource = 29;
constexpr u32 kAllChannels = 0xFF;
constexpr u8 kCguBit = 20;

t_DMACHConfig& cfg_of(const t_kidIORB* b) { return atDMACHConfig[b->ucDmaCfgIdx]; }

u32 memory_side_start(const t_kidIORB* b) { return bus_addr(b->pucDataWork); }

// The block's own link item for the start of its buffer.
void build_own_item(t_kidIORB* b) {
  const t_DMACHConfig& c = cfg_of(b);
  const u32 mem = memory_side_start(b);
  if (b->ucDirection == KID_DIR_FROM_DEVICE) {
    b->tDmaLli.pucDmaLliSrcAddr = c.pucPeriBuf;
    b->tDmaLli.pucDmaLliDestAddr = mem;
  } else {
    b->tDmaLli.pucDmaLliSrcAddr = mem;
    b->tDmaLli.pucDmaLliDestAddr = c.pucPeriBuf;
  }
  b->tDmaLli.ulDmaLliControl = c.ulCfgCtrl;
  b->tDmaLli.ptDmaLliNext = bus_addr(b->ptDmaLli);
}

u32 with_size(u32 control, u32 items) { return (control & ~DMAU_CTRL_SIZE) | (items & DMAU_CTRL_SIZE); }

bool channel_enabled(u32 ch) { return (hw_read32(DMAU_REG_ENABLED) & (1u << ch)) != 0; }

void resume_clock() { CGU1_39ResumeDeviceClock(CGU_DOMAIN_SC, CGU_SC_DMAU); }
void release_clock() {
  CGU1_40SuspendDeviceClock(CGU_DOMAIN_SC, CGU_SC_DMAU);
  CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, CGU_SC_DMAU);
}

void release_channels(s32 ch1, s32 ch2) {
  if (ch2 >= 0 && ch2 != ch1) DMACH1_11ReleaseChannel(static_cast<u32>(ch2));
  if (ch1 >= 0) DMACH1_11ReleaseChannel(static_cast<u32>(ch1));
}

// Blocks of a chain, in order, up to the end or back at the first.
template <typename Fn>
void for_each_block(t_kidIORB* first, Fn fn) {
  t_kidIORB* b = first;
  do {
    t_kidIORB* next = b->ptIORBChain;
    fn(b);
    b = next;
  } while (b != nullptr && b != first);
}

t_kidIoctlResult register_routing(const t_kidSetRoutingServ* r) {
  for (t_kidIOServTblElm& e : atIOServTbl_DMAU) {
    e.pfnOnError = r->pfnOnError;
    e.pfnProgress = r->pfnProgress;
  }
  INTC1_17RegisterIST(kDmaSource, r->pfnIST);
  INTC1_01SetPriorityLevel(kDmaSource, r->usIMode, r->usILevel);
  INTC1_04EnableIID(kDmaSource);
  return KID_OK;
}

t_kidIoctlResult abort_element(u32 which) {
  if (which > 1) return KID_ERR_BAD_FUNCTION;
  t_kidIOServTblElm& e = atIOServTbl_DMAU[which];
  if (e.ptIORBRoot != nullptr) DMAU_14AbortTransfer(e.ptIORBRoot);
  RTB1_18AbortService(&e);
  return KID_OK;
}

}  // namespace

t_kidIOServTblElm atIOServTbl_DMAU[2];

// ---- preparing blocks ----------------------------------------------------------------------------

void DMAU1_LinkIORBs(t_kidIORB* block, t_kidDmaLli* last_item) {
  t_kidIORB* next = block->ptIORBChain;
  if ((block->ucMode & KID_MODE_LINK_IORBS) != 0 && next != nullptr) {
    last_item->ptDmaLliNext = bus_addr(&next->tDmaLli);
    if (block->pfnWhenDone != nullptr) {
      last_item->ulDmaLliControl |= DMAU_CTRL_TC_INT;
    } else {
      last_item->ulDmaLliControl &= ~DMAU_CTRL_TC_INT;
    }
    return;
  }
  last_item->ptDmaLliNext = 0;
  last_item->ulDmaLliControl |= DMAU_CTRL_TC_INT;
}

t_kidError DMAU1_ParseIORB(t_kidIORB* block) {
  const t_kidError err = DMACH1_22CheckAlignment(block);
  if (err != KID_OK) {
    block->tErrorStatus = static_cast<u16>(err);
    return err;
  }
  const t_DMACHConfig& c = cfg_of(block);
  const u32 len = static_cast<u32>(block->slLen);
  t_kidDmaLli* own = &block->tDmaLli;
  if (len <= static_cast<u32>(DMAU_MAX_ITEMS)) {
    own->ulDmaLliControl = with_size(c.ulCfgCtrl, len);
    own->ptDmaLliNext = 0;
    DMAU1_LinkIORBs(block, own);
    return KID_OK;
  }
  if (block->ptDmaLli == nullptr) {
    own->ulDmaLliControl = with_size(c.ulCfgCtrl, DMAU_MAX_ITEMS) | DMAU_CTRL_TC_INT;
    own->ptDmaLliNext = 0;
    return KID_OK;
  }
  const u32 src_step = DMACH1_18StepWidthSource(block->ucDmaCfgIdx);
  const u32 dst_step = DMACH1_19StepWidthDestination(block->ucDmaCfgIdx);
  own->ulDmaLliControl = with_size(c.ulCfgCtrl, DMAU_MAX_ITEMS) & ~DMAU_CTRL_TC_INT;
  own->ptDmaLliNext = bus_addr(&block->ptDmaLli[0]);
  const t_kidDmaLli* prev = own;
  u32 left = len - DMAU_MAX_ITEMS;
  for (u32 i = 0;; ++i) {
    t_kidDmaLli* item = &block->ptDmaLli[i];
    item->pucDmaLliSrcAddr = prev->pucDmaLliSrcAddr + src_step;
    item->pucDmaLliDestAddr = prev->pucDmaLliDestAddr + dst_step;
    const u32 n = left < static_cast<u32>(DMAU_MAX_ITEMS) ? left : DMAU_MAX_ITEMS;
    left -= n;
    if (left == 0) {
      item->ulDmaLliControl = with_size(c.ulCfgCtrl, n);
      DMAU1_LinkIORBs(block, item);
      return KID_OK;
    }
    item->ulDmaLliControl = with_size(c.ulCfgCtrl, n) & ~DMAU_CTRL_TC_INT;
    item->ptDmaLliNext = bus_addr(&block->ptDmaLli[i + 1]);
    prev = item;
  }
}

t_kidIORB* DMAU1_05AcceptIORB(t_kidIORB* first, t_kidIOServTblElm* element) {
  if (!dmau_valid_cfg(first->ucDmaCfgIdx)) {
    first->tErrorStatus = KID_ERR_DMA_INVALID_CFG;
    return nullptr;
  }
  const s32 ch1 = DMACH1_10SelectChannel(first->ucDmaCfgIdx, element);
  if (ch1 < 0) {
    first->tErrorStatus = KID_ERR_NO_DMA;
    return nullptr;
  }
  s32 ch2 = -1;
  t_kidIORB* second = first->ptIORBChain;
  if ((element->ucMode & KID_SERV_DMA_PAIR) != 0 && second != nullptr && second != first &&
      (second->ucMode & KID_MODE_DMA) != 0 && second->ucDmaCfgIdx != first->ucDmaCfgIdx) {
    ch2 = DMACH1_10SelectChannel(second->ucDmaCfgIdx, element);
    if (ch2 < 0) {
      DMACH1_11ReleaseChannel(static_cast<u32>(ch1));
      first->tErrorStatus = KID_ERR_NO_DMA;
      return nullptr;
    }
  }
  t_kidIORB* last = nullptr;
  t_kidError failed = KID_OK;
  for_each_block(first, [&](t_kidIORB* b) {
    if (failed != KID_OK) return;
    b->pucDataWork = b->pucDataStart;
    b->slCount = b->slLen;
    b->ptIORBDrvChain = nullptr;
    b->tErrorStatus = KID_ST_READY;
    b->ucDmaChannelID = dmau_valid_cfg(b->ucDmaCfgIdx) ? cfg_of(b).ucChnIndex : KID_NONE;
    if ((b->ucMode & KID_MODE_LLI_READY) == 0) {
      if (!dmau_valid_cfg(b->ucDmaCfgIdx)) {
        failed = KID_ERR_DMA_INVALID_CFG;
        b->tErrorStatus = KID_ERR_DMA_INVALID_CFG;
        return;
      }
      build_own_item(b);
      failed = DMAU1_ParseIORB(b);
    }
    last = b;
  });
  if (failed != KID_OK) {
    release_channels(ch1, ch2);
    first->tErrorStatus = static_cast<u16>(failed);
    return nullptr;
  }
  return last;
}

t_kidError DMAU_16ParseIORBAgain(t_kidIORB* block) {
  if (!dmau_valid_cfg(block->ucDmaCfgIdx)) return KID_ERR_DMA_INVALID_CFG;
  block->pucDataWork = block->pucDataStart;
  block->slCount = block->slLen;
  block->tErrorStatus = KID_ST_READY;
  if ((block->ucMode & KID_MODE_LLI_READY) != 0) return KID_OK;
  build_own_item(block);
  return DMAU1_ParseIORB(block);
}

u32 DMAU1_07SetupIORBConfig(t_kidIORB* chain, u8 read_cfg, u8 write_cfg) {
  for_each_block(chain, [&](t_kidIORB* b) {
    if (b->ucDmaCfgIdx == KID_NONE) b->ucDmaCfgIdx = b->ucDirection == KID_DIR_FROM_DEVICE ? read_cfg : write_cfg;
  });
  return 0;
}

u32 DMAU1_18SetupIORBVarConfig(t_kidIORB* chain, const t_DMAUVarCfg* var) {
  u32 result = 0;
  for_each_block(chain, [&](t_kidIORB* b) {
    if (b->ucDmaCfgIdx != KID_NONE || result != 0) return;
    const u32 misalign = bus_addr(b->pucDataStart) & 3u;
    const u32 pair = misalign == 0 ? 0 : misalign == 2 ? 1 : 2;
    const u8 cfg = var->aucCfg[2 * pair + (b->ucDirection == KID_DIR_FROM_DEVICE ? 0 : 1)];
    if (cfg == KID_NONE) {
      result = KID_ALL_ONES;
      return;
    }
    b->ucDmaCfgIdx = cfg;
  });
  return result;
}

void DMAU1_19ShutdownVarConfig(const t_DMAUVarCfg* var) {
  for (u8 cfg : var->aucCfg) DMACH1_20Shutdown(cfg);
}

// ---- running blocks --------------------------------------------------------------------------------

void DMAU1_06TransferInChannel(t_kidIORB* block) {
  if (!dmau_valid_cfg(block->ucDmaCfgIdx)) return;
  const t_DMACHConfig& c = cfg_of(block);
  if (c.ucChnIndex == KID_NONE) return;
  const u32 ch = c.ucChnIndex;
  atDMACHAdmin[ch].ucChnState = static_cast<u8>(atDMACHAdmin[ch].ucChnState & ~DMAU_STATE_STOPPED);
  CGU1_44SetDeviceBusyEnabled(CGU_DOMAIN_SC, CGU_SC_DMAU);
  hw_write32(DMAU_REG_TC_CLEAR, 1u << ch);
  hw_write32(DMAU_REG_ERR_CLEAR, 1u << ch);
  const u32 base = dmau_channel_base(ch);
  hw_write32(base + DMAU_CH_SRC, block->tDmaLli.pucDmaLliSrcAddr);
  hw_write32(base + DMAU_CH_DST, block->tDmaLli.pucDmaLliDestAddr);
  hw_write32(base + DMAU_CH_LLI, block->tDmaLli.ptDmaLliNext);
  hw_write32(base + DMAU_CH_CTRL, block->tDmaLli.ulDmaLliControl);
  block->ucDmaChannelID = static_cast<u8>(ch);
  hw_write32(base + DMAU_CH_CFG, c.ulCfgData | DMAU_CFG_ENABLE);
}

void DMAU1_05DMAProgress(t_kidIOServTblElm* element, u32 progress) {
  if (progress == KID_PROGRESS_STOP) return;
  t_kidIORB* root = element->ptIORBRoot;
  if (root == nullptr || !dmau_valid_cfg(root->ucDmaCfgIdx)) return;
  const u8 ch = cfg_of(root).ucChnIndex;
  if (ch != KID_NONE) {
    while (channel_enabled(ch)) cpu_delay_ns(KID_POLL_STEP_NS);
  }
  DMAU1_06TransferInChannel(root);
}

void DMAU1_08RemainingItemCount(t_kidIORB* block) {
  if (!dmau_valid_cfg(block->ucDmaCfgIdx)) return;
  const t_DMACHConfig& c = cfg_of(block);
  const u32 ch = c.ucChnIndex;
  if (ch == KID_NONE) return;
  const u32 base = dmau_channel_base(ch);
  if ((hw_read32(base + DMAU_CH_CTRL) & DMAU_CTRL_SIZE) == 0) return;
  // The memory side shows how far the transfer got.
  const bool to_memory = block->ucDirection == KID_DIR_FROM_DEVICE;
  const u32 width = to_memory ? c.ucDWidth : c.ucSWidth;
  const u32 current = hw_read32(base + (to_memory ? DMAU_CH_DST : DMAU_CH_SRC));
  const u32 end = bus_addr(block->pucDataStart) + static_cast<u32>(block->slLen) * width;
  block->slCount = static_cast<s32>((end - current) / width);
  atDMACHAdmin[ch].ucChnState |= DMAU_STATE_STOPPED;
}

void DMAU_14AbortTransfer(t_kidIORB* block) {
  if (!dmau_valid_cfg(block->ucDmaCfgIdx)) return;
  const u8 ch = cfg_of(block).ucChnIndex;
  if (ch == KID_NONE) return;
  atDMACHAdmin[ch].ucChnState |= DMAU_STATE_STOPPED;
  DMACH1_13DisableChannel(ch);
  DMACH1_11ReleaseChannel(ch);
  block->ucDmaCfgIdx = KID_NONE;
  block->ucDmaChannelID = KID_NONE;
  block->tErrorStatus = KID_ST_ABORTED;
}

// ---- interrupts -------------------------------------------------------------------------------------

void DMAU1_01IST_TerminalCount(u32 ch) {
  const u8 cfg = atDMACHAdmin[ch].ucCfgIndex;
  if (cfg == KID_NONE) return;
  t_kidIOServTblElm* element = atDMACHConfig[cfg].ptIOServTblElm;
  if (element == nullptr) return;
  t_kidIORB* root = element->ptIORBRoot;
  if (root == nullptr) {
    if (element->pfnOnError != nullptr) element->pfnOnError(DMAU, ch, KID_ERR_UNEXPECTED_REQUEST);
    return;
  }
  const u8 mode = root->ucMode;
  if ((mode & (KID_MODE_LINK_IORBS | KID_MODE_STREAM)) == (KID_MODE_LINK_IORBS | KID_MODE_STREAM)) {
    // A circular hardware list: report without moving the queue.
    t_kidIORB* reporter = nullptr;
    for_each_block(root, [&](t_kidIORB* b) {
      if (reporter == nullptr && b->pfnWhenDone != nullptr) reporter = b;
    });
    if (reporter == nullptr) return;
    root->slCount = 0;
    if (channel_enabled(ch)) {
      RTB1_04RawModeWhenDone(reporter);
    } else {
      reporter->tErrorStatus = KID_OK;
      reporter->pfnWhenDone(reporter);
    }
    return;
  }
  if ((mode & KID_MODE_STREAM) != 0 && root->ptIORBChain != nullptr) {
    // Ping-pong: the next block starts before the finished one is reported.
    t_kidIORB* next = root->ptIORBChain;
    const u32 saved = SC1_11SuspendInterrupts();
    element->ptIORBRoot = next;
    SC1_12ResumeInterrupts(saved);
    next->pucDataWork = next->pucDataStart;
    next->slCount = next->slLen;
    next->tErrorStatus = KID_ST_ACTIVE;
    if (element->pfnProgress != nullptr) {
      element->pfnProgress(element, KID_PROGRESS_NEXT);
    } else {
      DMAU1_06TransferInChannel(next);
    }
    root->slCount = 0;
    root->tErrorStatus = KID_ST_PARTIAL_DONE;
    if (root->pfnWhenDone != nullptr) root->pfnWhenDone(root);
    if (root->tErrorStatus == KID_ST_PARTIAL_DONE) root->tErrorStatus = KID_OK;
    return;
  }
  if (root->slCount <= DMAU_MAX_ITEMS || root->ptDmaLli != nullptr || (mode & KID_MODE_LLI_READY) != 0) {
    root->slCount = 0;
    RTB1_03WhenDoneProcessing(root, element);
    return;
  }
  // A long block without link items: the next 4092 items (or the rest).
  const u32 src_step = DMACH1_18StepWidthSource(root->ucDmaCfgIdx);
  const u32 dst_step = DMACH1_19StepWidthDestination(root->ucDmaCfgIdx);
  t_kidDmaLli& own = root->tDmaLli;
  own.pucDmaLliSrcAddr += src_step;
  own.pucDmaLliDestAddr += dst_step;
  root->slCount -= DMAU_MAX_ITEMS;
  if (root->slCount <= DMAU_MAX_ITEMS) own.ulDmaLliControl = with_size(own.ulDmaLliControl, root->slCount);
  DMAU1_06TransferInChannel(root);
  if (root->slCount <= DMAU_MAX_ITEMS) {
    // The last segment runs: a repeat must start from the beginning again.
    build_own_item(root);
    own.ulDmaLliControl = with_size(own.ulDmaLliControl, DMAU_MAX_ITEMS) | DMAU_CTRL_TC_INT;
    own.ptDmaLliNext = 0;
  }
}

void DMAU1_02IST_Error(u32 ch) {
  const u8 cfg = atDMACHAdmin[ch].ucCfgIndex;
  if (cfg == KID_NONE) return;
  t_kidIOServTblElm* element = atDMACHConfig[cfg].ptIOServTblElm;
  if (element == nullptr) return;
  const t_kidError answer =
      element->pfnOnError != nullptr ? element->pfnOnError(DMAU, ch, KID_ERR_DMA_TRANSFER) : KID_ST_ABORTED;
  if (answer != KID_ST_ABORTED) return;
  // The channel stopped on the error; the chain is aborted and the next one starts on
  // the same channel, or the channel is given back.
  DMACH1_13DisableChannel(ch);
  rtb_abort_active_and_continue(element);
  if (element->ptIORBRoot == nullptr) DMACH1_20Shutdown(cfg);
}

void DMAU1_01ISTCommon(t_kidDevAddrTblElm*, u32 tc_bits, u32 error_bits) {
  for (u32 ch = 0; ch < DMAU_CHANNELS; ++ch) {
    if ((tc_bits & (1u << ch)) != 0) DMAU1_01IST_TerminalCount(ch);
    if ((error_bits & (1u << ch)) != 0) DMAU1_02IST_Error(ch);
  }
}

void DMAU1_00IST(t_kidDevAddrTblElm* source) {
  u32 tc = hw_read32(DMAU_REG_TC_STATUS);
  u32 err = hw_read32(DMAU_REG_ERR_STATUS);
  hw_write32(DMAU_REG_TC_CLEAR, tc);
  hw_write32(DMAU_REG_ERR_CLEAR, err);
  for (u32 g = 0; atMcsElement[g].slMcsId >= 0 && (tc | err) != 0; ++g) {
    const t_McsElement& group = atMcsElement[g];
    const u32 mine = group.ulMcsMask & (tc | err);
    if (mine == 0 || group.pfnCoreSpec == nullptr) continue;
    group.pfnCoreSpec(source, tc & group.ulMcsMask, err & group.ulMcsMask);
    tc &= ~group.ulMcsMask;
    err &= ~group.ulMcsMask;
  }
}

// ---- driver entries ----------------------------------------------------------------------------------

t_kidError DMAU2_00Init(t_kidDevType, t_kidDevInst, const void* init_data) {
  for (u8 i = 0; i < 2; ++i) {
    RTB1_12ClearIOServTbl(&atIOServTbl_DMAU[i], DMAU_BASE);
    RTB1_02ACGServiceElm(&atIOServTbl_DMAU[i], 0, kCguBit);
  }
  resume_clock();
  const auto* init = static_cast<const t_DMAUInitData*>(init_data);
  hw_write32(DMAU_REG_CONFIG, init != nullptr ? init->configuration : 0);
  hw_write32(DMAU_REG_SYNC, init != nullptr ? init->sync : 0);
  hw_write32(DMAU_REG_TC_CLEAR, kAllChannels);
  hw_write32(DMAU_REG_ERR_CLEAR, kAllChannels);
  hw_write32(DMAU_REG_ENABLED, 0);
  hw_write32(DMAU_REG_20, 0);
  hw_write32(DMAU_REG_24, 0);
  hw_write32(DMAU_REG_CONFIG, hw_read32(DMAU_REG_CONFIG) & ~kUnitClearAtInit);
  DMACH1_00Init();
  RTB1_01EnableDMAServices(DMAU1_05AcceptIORB, DMACH1_16ReassignChannel, DMACH1_20Shutdown, DMAU_16ParseIORBAgain);
  hw_write32(DMAU_REG_CONFIG, hw_read32(DMAU_REG_CONFIG) | kUnitEnable);
  release_clock();
  return KID_OK;
}

t_kidError DMAU2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel, t_kidCancelAttrib) {
  DMAU2_04Ioctl(type, instance, 14, 1);
  DMAU2_04Ioctl(type, instance, 14, 0);
  DMAU2_04Ioctl(type, instance, 2, 0);
  resume_clock();
  for (u32 ch = 0; ch < DMAU_CHANNELS; ++ch) {
    const u32 base = dmau_channel_base(ch);
    for (u32 reg : {DMAU_CH_CFG, DMAU_CH_SRC, DMAU_CH_DST, DMAU_CH_LLI, DMAU_CH_CTRL}) hw_write32(base + reg, 0);
  }
  hw_write32(DMAU_REG_TC_CLEAR, kAllChannels);
  hw_write32(DMAU_REG_ERR_CLEAR, kAllChannels);
  hw_write32(DMAU_REG_CONFIG, 0);
  hw_write32(DMAU_REG_SYNC, 0);
  CGU1_35DeviceClockDisable(CGU_DOMAIN_SC, CGU_SC_DMAU);
  return KID_OK;
}

// Memory-to-memory transfers: reads through element 1, writes through element 0.
t_kidError DMAU2_02Read(t_kidDevType, t_kidDevInst, t_kidIORB* first) {
  return RTB1_05AcceptIORB(first, &atIOServTbl_DMAU[1]) == KID_ALL_ONES ? first->tErrorStatus : KID_OK;
}

t_kidError DMAU2_03Write(t_kidDevType, t_kidDevInst, t_kidIORB* first) {
  return RTB1_05AcceptIORB(first, &atIOServTbl_DMAU[0]) == KID_ALL_ONES ? first->tErrorStatus : KID_OK;
}

t_kidIoctlResult DMAU2_04Ioctl(t_kidDevType, t_kidDevInst, t_kidFuncCode code, t_kidArg arg) {
  resume_clock();
  t_kidIoctlResult result = KID_OK;
  const u32 value = static_cast<u32>(arg);
  switch (code) {
    case 1: result = register_routing(reinterpret_cast<const t_kidSetRoutingServ*>(arg)); break;
    case 2:
      INTC1_03DisableIID(kDmaSource);
      INTC1_18DeRegisterIST(kDmaSource);
      break;
    case 3: {
      auto* cfg = reinterpret_cast<t_DMACHConfig*>(arg);
      const s32 slot = DMACH1_01CreateConfiguration(cfg);
      if (slot < 0) {
        result = KID_ERR_BAD_FUNCTION;
      } else {
        cfg->usCfgID = static_cast<u16>(slot);  // the caller learns its index
      }
      break;
    }
    case 4: {
      auto* cfg = reinterpret_cast<t_DMACHConfig*>(arg);
      result = DMACH1_03ReadConfiguration(cfg->usCfgID, cfg) == 0 ? KID_OK : KID_ERR_BAD_FUNCTION;
      break;
    }
    case 5:
      result = DMACH1_04UpdateConfiguration(reinterpret_cast<const t_DMACHConfig*>(arg)) == 0 ? KID_OK
                                                                                                : KID_ERR_BAD_FUNCTION;
      break;
    case 6: DMACH1_02DeleteConfiguration(value); break;
    case 7: result = DMACH1_14SuspendChannel(value) == 0 ? KID_OK : KID_ERR_BAD_FUNCTION; break;
    case 8: result = DMACH1_15ResumeChannel(value) == 0 ? KID_OK : KID_ERR_BAD_FUNCTION; break;
    case 9: {
      auto* v = reinterpret_cast<t_DMACHLliValues*>(arg);
      if (v->slChnID < 0 || v->slChnID >= static_cast<s32>(DMAU_CHANNELS)) {
        result = KID_ERR_BAD_FUNCTION;
        break;
      }
      const u32 base = dmau_channel_base(static_cast<u32>(v->slChnID));
      v->tDmaLli.pucDmaLliSrcAddr = hw_read32(base + DMAU_CH_SRC);
      v->tDmaLli.pucDmaLliDestAddr = hw_read32(base + DMAU_CH_DST);
      v->tDmaLli.ptDmaLliNext = hw_read32(base + DMAU_CH_LLI);
      v->tDmaLli.ulDmaLliControl = hw_read32(base + DMAU_CH_CTRL);
      break;
    }
    case 10: *reinterpret_cast<u32*>(arg) = 7 - DMACH1_21NrOfUsedChannels(); break;
    case 11: result = value <= 1 ? RTB1_14SuspendIOService(&atIOServTbl_DMAU[value]) : KID_ERR_BAD_FUNCTION; break;
    case 12: result = value <= 1 ? RTB1_15ResumeIOService(&atIOServTbl_DMAU[value]) : KID_ERR_BAD_FUNCTION; break;
    case 13: {
      const auto fn = reinterpret_cast<t_KID1ERR>(SC1_30Int2ErrProc(arg));
      atIOServTbl_DMAU[0].pfnOnError = fn;
      atIOServTbl_DMAU[1].pfnOnError = fn;
      break;
    }
    case 14: result = abort_element(value); break;
    case 15: {
      const u32 v = hw_read32(DMAU_REG_SYNC);
      hw_write32(DMAU_REG_SYNC, value != 0 ? v | kSyncBit15 : v & ~kSyncBit15);
      break;
    }
    case 16: result = DMACH1_31SetMcs(reinterpret_cast<const t_McsElement*>(arg)); break;
    case 17: result = DMACH1_32GetMcs(reinterpret_cast<t_McsElement*>(arg)); break;
    case 18: result = DMACH1_33AssignMcsCfg(reinterpret_cast<const t_DmaMcsCfg*>(arg)); break;
    default: result = KID_ERR_BAD_FUNCTION; break;
  }
  release_clock();
  return result;
}
