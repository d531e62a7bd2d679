// The pieces the UART and SPI drivers share around their two service elements (see
// kid_duplex.h).
#include "kid_duplex.h"

#include "drivers/cgu.h"
#include "drivers/dmau.h"
#include "drivers/intc.h"

namespace {

u32 clock_mask(u8 clock_bit) { return 1u << clock_bit; }

}  // namespace

void duplex_clock_in(u8 clock_bit) { CGU1_39ResumeDeviceClock(CGU_DOMAIN_SC, clock_mask(clock_bit)); }

void duplex_clock_out(u8 clock_bit) {
  CGU1_40SuspendDeviceClock(CGU_DOMAIN_SC, clock_mask(clock_bit));
  CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, clock_mask(clock_bit));
}

void duplex_bind(const DuplexPort& port) {
  for (u32 dir = 0; dir < 2; ++dir) {
    RTB1_12ClearIOServTbl(&port.elements[dir], port.base);
    RTB1_02ACGServiceElm(&port.elements[dir], static_cast<u8>(port.inst), port.clock_bit);
  }
}

void duplex_set_routing(const DuplexPort& port, const t_kidSetRoutingServ* routing) {
  for (u32 dir = 0; dir < 2; ++dir) {
    port.elements[dir].pfnOnError = routing->pfnOnError;
    port.elements[dir].pfnProgress = routing->pfnProgress;
  }
}

void duplex_enable_routine(const DuplexPort& port, const t_kidSetRoutingServ* routing) {
  INTC1_17RegisterIST(port.iid, routing->pfnIST);
  INTC1_01SetPriorityLevel(port.iid, routing->usIMode, routing->usILevel);
  INTC1_04EnableIID(port.iid);
}

void duplex_abort(t_kidIOServTblElm* element) {
  if (element->ptIORBRoot == nullptr) return;
  if ((element->ptIORBRoot->ucMode & KID_MODE_DMA) != 0) DMAU_14AbortTransfer(element->ptIORBRoot);
  RTB1_18AbortService(element);
}

void duplex_abort_both(const DuplexPort& port) {
  duplex_abort(&port.elements[DUPLEX_RX]);
  duplex_abort(&port.elements[DUPLEX_TX]);
}

void duplex_release(const DuplexPort& port) {
  INTC1_03DisableIID(port.iid);
  INTC1_18DeRegisterIST(port.iid);
  duplex_abort_both(port);
  DMACH1_20Shutdown(port.dma_cfg[DUPLEX_RX]);
  DMACH1_20Shutdown(port.dma_cfg[DUPLEX_TX]);
  duplex_bind(port);
}

t_kidIoctlResult duplex_suspend_or_resume(const DuplexPort& port, bool suspend, t_kidArg which) {
  if (which > 1) return KID_ERR_BAD_FUNCTION;
  t_kidIOServTblElm* element = &port.elements[which];
  return suspend ? RTB1_14SuspendIOService(element) : RTB1_15ResumeIOService(element);
}

t_kidError duplex_queue(const DuplexPort& port, t_kidIORB* first, u32 dir) {
  t_kidIORB* b = first;
  do {
    if ((b->ucMode & KID_MODE_DMA) != 0) {
      if (b->ucDmaCfgIdx == KID_NONE) b->ucDmaCfgIdx = port.dma_cfg[dir];
      b->ucDirection = dir == DUPLEX_RX ? KID_DIR_FROM_DEVICE : 0;
    }
    b = b->ptIORBChain;
  } while (b != nullptr && b != first);
  if (RTB1_05AcceptIORB(first, &port.elements[dir]) == KID_ALL_ONES) return first->tErrorStatus;
  return KID_OK;
}

void duplex_progress_stop(const DuplexPort& port, void (*stop_timer)(t_kidDevInst inst)) {
  const u32 saved = SC1_11SuspendInterrupts();
  duplex_clock_in(port.clock_bit);
  if (port.elements[DUPLEX_RX].ptIORBRoot == nullptr) stop_timer(port.inst);
  if (port.elements[DUPLEX_RX].ptIORBRoot == nullptr && port.elements[DUPLEX_TX].ptIORBRoot == nullptr) {
    CGU1_38ResetDeviceBusy(CGU_DOMAIN_SC, clock_mask(port.clock_bit));
  }
  duplex_clock_out(port.clock_bit);
  SC1_12ResumeInterrupts(saved);
}

void duplex_end_dma_transmit(const DuplexPort& port) {
  t_kidIOServTblElm* element = &port.elements[DUPLEX_TX];
  t_kidIORB* root = element->ptIORBRoot;
  if (root == nullptr || root->tErrorStatus != KID_ST_ACTIVE || (root->ucMode & KID_MODE_DMA) == 0) return;
  root->slCount = 0;
  RTB1_03WhenDoneProcessing(root, element);
}

void duplex_end_dma_receive(const DuplexPort& port, t_kidError status) {
  t_kidIOServTblElm* element = &port.elements[DUPLEX_RX];
  t_kidIORB* root = element->ptIORBRoot;
  if (root == nullptr) return;
  if (root->ucDmaChannelID != KID_NONE) {
    DMACH1_13DisableChannel(root->ucDmaChannelID);
    DMAU1_08RemainingItemCount(root);
  }
  root->tErrorStatus = status;
  RTB1_03WhenDoneProcessing(root, element);
}
