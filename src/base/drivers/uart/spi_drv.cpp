// SPI driver: the chip's three SPI blocks through the driver table, in interrupt and DMA
// modes, on the same pattern as the UART driver (the element handling both share is in
// kid_duplex.cpp).
//
// A block runs one transfer: a receive block clocks slLen items in, a transmit block
// shifts slLen items out (items are bytes, or little-endian halfwords with 16-bit items).
// Transfers above 64 items use block mode: the FIFO threshold interrupt moves the items
// in batches (56 received, up to 64 sent); the end-of-transfer interrupt moves the rest
// and finishes the block. In single-item mode (ucParam1 bit 0) every item is a transfer
// of its own. One SPI block carries one direction at a time: its user does not start a
// receive while a transmit runs, or the reverse.
//
// The SPI block's own init, reset and control entries: init binds the elements, programs
// the record and enables the block; reset unroutes, aborts and clears the registers;
// control routes (interrupt or DMA mode), unroutes, aborts, suspends and resumes.
#include <array>

#include "drivers/cgu.h"
#include "drivers/dmau.h"
#include "drivers/intc.h"
#include "drivers/uart.h"
#include "kid_duplex.h"
#include "platform/bus.h"

namespace {

constexpr u32 SPI_global = 0x000;
constexpr u32 SPI_con = 0x004;
constexpr u32 SPI_frm = 0x008;
constexpr u32 SPI_ier = 0x00C;
constexpr u32 SPI_stat = 0x010;
constexpr u32 SPI_dat = 0x014;
constexpr u32 SPI_datMask = 0x018;
constexpr u32 SPI_mask = 0x01C;
constexpr u32 SPI_addr = 0x020;
constexpr u32 SPI_timerCtrl = 0x400;
constexpr u32 SPI_timerCount = 0x404;
constexpr u32 SPI_timerStatus = 0x408;

constexpr u32 CON_MODE7 = 1u << 7;
constexpr u32 CON_MODE8 = 1u << 8;
constexpr u32 CON_16BIT = 1u << 12;
constexpr u32 CON_BLOCK = 1u << 14;
constexpr u32 CON_TRANSMIT = 1u << 15;
constexpr u32 IER_THRESHOLD = 1u << 0;
constexpr u32 IER_MODE = 1u << 2;
constexpr u32 STAT_RX_READY = 1u << 0;
constexpr u32 STAT_THRESHOLD = 1u << 1;
constexpr u32 STAT_ERROR = 1u << 4;
constexpr u32 STAT_ERROR_KIND = 1u << 5;
constexpr u32 STAT_EOT = 1u << 7;
constexpr u32 STAT_CAUSES = STAT_THRESHOLD | STAT_ERROR | STAT_ERROR_KIND | STAT_EOT;  // cleared by writing
constexpr u32 TIMER_STOP = 0x02;
constexpr u32 TIMER_RUN = 0x04;
constexpr u32 TIMER_EXPIRED = 0x8000;

constexpr u32 kFifoItems = 64;
constexpr u32 kRxBatch = 56;
constexpr u32 kRx = DUPLEX_RX;
constexpr u32 kTx = DUPLEX_TX;

u32 base_of(t_kidDevInst inst) { return katSPI_TableOfInstances[inst].ptThisInstance; }
u32 clock_mask(t_kidDevInst inst) { return 1u << katSPI_TableOfInstances[inst].ucCGUEnableBit; }
u32 rd(t_kidDevInst inst, u32 reg) { return hw_read32(base_of(inst) + reg); }
void wr(t_kidDevInst inst, u32 reg, u32 v) { hw_write32(base_of(inst) + reg, v); }
DuplexPort port(t_kidDevInst inst) {
  return duplex_port(katSPI_TableOfInstances[inst], atIOServTbl_SPI[inst], inst);
}
t_kidIOServTblElm* element(t_kidDevInst inst, u32 dir) { return &atIOServTbl_SPI[inst][dir]; }
u32 dir_of(const t_kidIOServTblElm* elm) { return elm == element(elm->ucDevInst, kRx) ? kRx : kTx; }

void clock_in(t_kidDevInst inst) { duplex_clock_in(katSPI_TableOfInstances[inst].ucCGUEnableBit); }
void clock_out(t_kidDevInst inst) { duplex_clock_out(katSPI_TableOfInstances[inst].ucCGUEnableBit); }

bool wide(t_kidDevInst inst) { return (rd(inst, SPI_con) & CON_16BIT) != 0; }

// The direction of the transfer the block is set up for.
u32 active_dir(t_kidDevInst inst) { return (rd(inst, SPI_con) & CON_TRANSMIT) != 0 ? kTx : kRx; }

void read_item(t_kidDevInst inst, t_kidIORB* b, bool is_wide) {
  const u32 v = rd(inst, SPI_dat);
  *b->pucDataWork++ = static_cast<u8>(v);
  if (is_wide) *b->pucDataWork++ = static_cast<u8>(v >> 8);
  --b->slCount;
}

// Reads what has arrived, up to what the block still wants.
void drain_items(t_kidDevInst inst, t_kidIORB* b, bool is_wide) {
  while (b->slCount > 0 && (rd(inst, SPI_stat) & STAT_RX_READY) != 0) read_item(inst, b, is_wide);
}

void write_item(t_kidDevInst inst, t_kidIORB* b, bool is_wide) {
  u32 v = *b->pucDataWork++;
  if (is_wide) v |= static_cast<u32>(*b->pucDataWork++) << 8;
  wr(inst, (b->ucParam1 & SPI_PARAM_DAT_MASK) != 0 ? SPI_datMask : SPI_dat, v);
  --b->slCount;
}

void set_ier(t_kidDevInst inst, u32 set, u32 clear) { wr(inst, SPI_ier, (rd(inst, SPI_ier) & ~clear) | set); }

bool single(const t_kidIORB* b) { return (b->ucParam1 & SPI_PARAM_SINGLE) != 0; }

// Sets up the block for its transfer. In DMA mode the items are the channel's to move.
void setup_transfer(t_kidDevInst inst, t_kidIORB* b, u32 dir, bool dma) {
  u32 con = rd(inst, SPI_con);
  u32 ier = rd(inst, SPI_ier);
  if ((con & CON_MODE7) != 0) {
    ier &= ~IER_MODE;
    con |= CON_MODE8;
  } else {
    ier |= IER_MODE;
    con &= ~CON_MODE8;
  }
  const bool block = !dma && !single(b) && b->slCount > static_cast<s32>(kFifoItems);
  if (block) {
    con |= CON_BLOCK;
    ier |= IER_THRESHOLD;
  } else {
    con &= ~CON_BLOCK;
    ier &= ~IER_THRESHOLD;
  }
  if (dir == kRx) con &= ~CON_TRANSMIT;
  else con |= CON_TRANSMIT;
  wr(inst, SPI_con, con);
  wr(inst, SPI_ier, ier);
  if (dir == kRx) {
    if (b->usParam0 != 0) {
      wr(inst, SPI_timerCount, b->usParam0);
      wr(inst, SPI_timerCtrl, TIMER_RUN);
    } else {
      wr(inst, SPI_timerCtrl, TIMER_STOP);
    }
  }
  wr(inst, SPI_frm, single(b) ? 0 : static_cast<u32>(b->slCount));
  if (dir == kTx && !dma) {
    const bool is_wide = (con & CON_16BIT) != 0;
    u32 n = single(b) ? 1 : kFifoItems;
    while (n-- > 0 && b->slCount > 0) write_item(inst, b, is_wide);
  }
}

void stop_timer(t_kidDevInst inst) { wr(inst, SPI_timerCtrl, TIMER_STOP); }

void progress_stop(t_kidIOServTblElm* elm) { duplex_progress_stop(port(elm->ucDevInst), stop_timer); }

bool timer_expired(t_kidDevInst inst) {
  return (rd(inst, SPI_timerCtrl) & TIMER_RUN) != 0 && (rd(inst, SPI_timerStatus) & TIMER_EXPIRED) != 0;
}

void ack_timer(t_kidDevInst inst) { wr(inst, SPI_timerStatus, rd(inst, SPI_timerStatus) ^ TIMER_EXPIRED); }

// Error bit: acknowledged and escalated (an answer of 90, or no callback, aborts the
// stopped transfer's request).
void on_error(t_kidDevAddrTblElm* source, t_kidDevInst inst, u32 stat) {
  wr(inst, SPI_stat, STAT_ERROR | STAT_ERROR_KIND);
  INTC1_23ExecOnError(source, element(inst, active_dir(inst)),
                      (stat & STAT_ERROR_KIND) != 0 ? SPI_ERR_TRANSFER_KIND : SPI_ERR_TRANSFER);
}

bool valid(t_kidDevInst inst) { return inst < SPI_INSTANCES; }

void unroute(t_kidDevInst inst) {
  wr(inst, SPI_ier, 0);
  duplex_release(port(inst));
}

t_kidError queue(t_kidDevInst inst, t_kidIORB* first, u32 dir) {
  if (!valid(inst) || first == nullptr) return KID_ERR_BAD_FUNCTION;
  return duplex_queue(port(inst), first, dir);
}

t_kidIoctlResult control(t_kidDevInst inst, t_kidFuncCode code, t_kidArg arg) {
  const DuplexPort me = port(inst);
  const auto* routing = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
  switch (code) {
    case SPI_CTRL_ROUTE_INT:
    case SPI_CTRL_ROUTE_DMA:
      if (routing == nullptr) return KID_ERR_BAD_FUNCTION;
      duplex_set_routing(me, routing);
      duplex_enable_routine(me, routing);
      return KID_OK;
    case SPI_CTRL_UNROUTE: unroute(inst); return KID_OK;
    case SPI_CTRL_ABORT: duplex_abort_both(me); return KID_OK;
    case SPI_CTRL_SUSPEND:
    case SPI_CTRL_RESUME: return duplex_suspend_or_resume(me, code == SPI_CTRL_SUSPEND, arg);
    case SPI_CTRL_SET_CON: wr(inst, SPI_con, static_cast<u32>(arg) & ~CON_TRANSMIT); return KID_OK;
    default: return KID_ERR_BAD_FUNCTION;
  }
}

}  // namespace

// Register bases, interrupt sources, clock-gating bits and DMA configurations (receive,
// transmit) of the three blocks.
const t_ThisSPI katSPI_TableOfInstances[SPI_INSTANCES] = {
    {0x50400000, 26, 4, 7, 6},
    {0x50401000, 25, 5, 9, 8},
    {0x50402000, 24, 6, 11, 10},
};

t_kidIOServTblElm atIOServTbl_SPI[SPI_INSTANCES][2];

t_kidError SPI2_00Init(t_kidDevType /*type*/, t_kidDevInst inst, const void* init_data) {
  if (!valid(inst)) return KID_ERR_BAD_FUNCTION;
  duplex_bind(port(inst));
  clock_in(inst);
  wr(inst, SPI_global, 0);
  wr(inst, SPI_ier, 0);
  wr(inst, SPI_stat, STAT_CAUSES);
  wr(inst, SPI_timerCtrl, TIMER_STOP);
  ack_timer(inst);
  if (init_data != nullptr) {
    const auto* d = static_cast<const t_SPIInitData*>(init_data);
    wr(inst, SPI_con, d->con & ~CON_TRANSMIT);
    wr(inst, SPI_timerCount, d->timerCount);
    wr(inst, SPI_timerCtrl, d->timerCtrl);
    wr(inst, SPI_mask, d->mask);
    wr(inst, SPI_addr, d->addr);
  } else {
    wr(inst, SPI_con, 0);
  }
  wr(inst, SPI_global, 1);
  clock_out(inst);
  return KID_OK;
}

t_kidError SPI2_01Reset(t_kidDevType /*type*/, t_kidDevInst inst, t_kidResetLevel, t_kidCancelAttrib) {
  if (!valid(inst)) return KID_ERR_BAD_FUNCTION;
  clock_in(inst);
  unroute(inst);
  wr(inst, SPI_global, 0);
  wr(inst, SPI_con, 0);
  wr(inst, SPI_ier, 0);
  wr(inst, SPI_stat, STAT_CAUSES);
  wr(inst, SPI_mask, 0);
  wr(inst, SPI_addr, 0);
  wr(inst, SPI_timerCtrl, 0);
  wr(inst, SPI_timerCount, 0);
  ack_timer(inst);
  CGU1_38ResetDeviceBusy(CGU_DOMAIN_SC, clock_mask(inst));
  clock_out(inst);
  return KID_OK;
}

t_kidError SPI2_02Read(t_kidDevType /*type*/, t_kidDevInst inst, t_kidIORB* first) { return queue(inst, first, kRx); }

t_kidError SPI2_03Write(t_kidDevType /*type*/, t_kidDevInst inst, t_kidIORB* first) {
  return queue(inst, first, kTx);
}

t_kidIoctlResult SPI2_04Ioctl(t_kidDevType /*type*/, t_kidDevInst inst, t_kidFuncCode code, t_kidArg arg) {
  if (!valid(inst)) return KID_ERR_BAD_FUNCTION;
  clock_in(inst);
  const t_kidIoctlResult r = control(inst, code, arg);
  clock_out(inst);
  return r;
}

void SPI1_00IST(t_kidDevAddrTblElm* source) {
  const t_kidDevInst inst = source->ktDevInst;
  const u32 stat = rd(inst, SPI_stat);
  if ((stat & STAT_ERROR) != 0) {
    on_error(source, inst, stat);
    return;
  }
  const u32 dir = active_dir(inst);
  t_kidIOServTblElm* elm = element(inst, dir);
  t_kidIORB* root = elm->ptIORBRoot;
  const bool is_wide = wide(inst);
  if (root == nullptr || root->tErrorStatus != KID_ST_ACTIVE) {
    // Nothing to serve: the causes are acknowledged so that they do not come back.
    wr(inst, SPI_stat, STAT_THRESHOLD | STAT_EOT);
    set_ier(inst, 0, IER_THRESHOLD);
    if (timer_expired(inst)) ack_timer(inst);
    INTC1_19UnexpectedRequest(source, elm);
    return;
  }
  if ((stat & STAT_THRESHOLD) != 0 && (stat & STAT_EOT) == 0) {
    wr(inst, SPI_stat, STAT_THRESHOLD);
    if (dir == kRx) {
      for (u32 n = 0; n < kRxBatch && root->slCount > 0; ++n) read_item(inst, root, is_wide);
      if (root->slCount < static_cast<s32>(kRxBatch)) set_ier(inst, 0, IER_THRESHOLD);
    } else {
      for (u32 n = 0; n < kFifoItems && root->slCount > 0; ++n) write_item(inst, root, is_wide);
      if (root->slCount == 0) {
        wr(inst, SPI_con, rd(inst, SPI_con) & ~CON_BLOCK);
        set_ier(inst, 0, IER_THRESHOLD);
      }
    }
    return;
  }
  if ((stat & STAT_EOT) != 0) {
    wr(inst, SPI_stat, STAT_EOT);
    set_ier(inst, 0, IER_THRESHOLD);
    if (dir == kRx) {
      if (single(root)) {
        read_item(inst, root, is_wide);
      } else {
        drain_items(inst, root, is_wide);
      }
      if (root->slCount == 0) RTB1_03WhenDoneProcessing(root, elm);
      else if (single(root)) wr(inst, SPI_frm, 0);  // the next single item
    } else {
      if (root->slCount == 0) {
        RTB1_03WhenDoneProcessing(root, elm);
      } else {
        wr(inst, SPI_frm, 0);
        write_item(inst, root, is_wide);
      }
    }
    return;
  }
  if (dir == kRx && timer_expired(inst)) {
    ack_timer(inst);
    drain_items(inst, root, is_wide);
    if (root->slCount > 0) root->tErrorStatus = SPI_ST_RX_TIMEOUT;
    RTB1_03WhenDoneProcessing(root, elm);
  }
}

void SPI1_00DST(t_kidDevAddrTblElm* source) {
  const t_kidDevInst inst = source->ktDevInst;
  const u32 stat = rd(inst, SPI_stat);
  if ((stat & STAT_ERROR) != 0) {
    on_error(source, inst, stat);
    return;
  }
  if ((stat & STAT_EOT) != 0) {
    wr(inst, SPI_stat, STAT_EOT);
    // A receive block ends with its channel's terminal count; the transmit configurations
    // raise none, so a transmit block ends when its last item has left the block.
    if (active_dir(inst) == kTx) duplex_end_dma_transmit(port(inst));
  }
  if (timer_expired(inst)) {
    ack_timer(inst);
    duplex_end_dma_receive(port(inst), SPI_ST_RX_TIMEOUT);
  }
}

void SPI1_05INTProgress(t_kidIOServTblElm* elm, u32 progress) {
  const t_kidDevInst inst = elm->ucDevInst;
  if (progress == KID_PROGRESS_STOP) {
    progress_stop(elm);
    return;
  }
  clock_in(inst);
  if (progress == KID_PROGRESS_START) CGU1_44SetDeviceBusyEnabled(CGU_DOMAIN_SC, clock_mask(inst));
  if (elm->ptIORBRoot != nullptr) setup_transfer(inst, elm->ptIORBRoot, dir_of(elm), false);
  clock_out(inst);
}

void SPI1_05DMAProgress(t_kidIOServTblElm* elm, u32 progress) {
  const t_kidDevInst inst = elm->ucDevInst;
  if (progress == KID_PROGRESS_STOP) {
    progress_stop(elm);
    return;
  }
  clock_in(inst);
  if (progress == KID_PROGRESS_START) CGU1_44SetDeviceBusyEnabled(CGU_DOMAIN_SC, clock_mask(inst));
  t_kidIORB* root = elm->ptIORBRoot;
  if (root != nullptr) {
    const bool rx = dir_of(elm) == kRx;
    if (rx) wr(inst, SPI_global, 0);  // the block waits until its channel runs
    setup_transfer(inst, root, dir_of(elm), true);
    DMAU1_06TransferInChannel(root);
    if (rx) wr(inst, SPI_global, 1);
  }
  clock_out(inst);
}
