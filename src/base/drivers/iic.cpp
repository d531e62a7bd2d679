// I2C bus driver (see drivers/iic.h).
//
// A block's life on the controller:
//   start (progress 1 or 2): the address byte with START (and STOP for an address-only
//     write), nai enabled;
//   write: the transmit step queues up to 8 bytes at each drmi, the last with STOP unless
//     the block is a direction-3 block; a direction-3 block ends as soon as its bytes have
//     left (drmi again), so that the next block starts with a repeated START; a STOP-ended
//     block ends at tdi;
//   read: dummy entries clock the bytes in, the last with STOP; received bytes move to the
//     buffer on each interrupt, the block ends at tdi.
// Any error: soft reset, error callback, the chain aborted (its blocks read 90) and the
// next chain started.
#include "drivers/cgu.h"
#include "drivers/iic.h"
#include "drivers/intc.h"
#include "drivers/pins.h"
#include "kid_internal.h"
#include "platform/bus.h"
#include "platform/cpu.h"

namespace {

constexpr u32 IIC_tx = 0x00;
constexpr u32 IIC_sts = 0x04;
constexpr u32 IIC_ctl = 0x08;
constexpr u32 IIC_clkHi = 0x0C;
constexpr u32 IIC_clkLo = 0x10;
constexpr u32 IIC_adr = 0x14;
constexpr u32 IIC_holdDat = 0x18;

constexpr u16 kStart = 1u << 8;
constexpr u16 kStop = 1u << 9;
constexpr u16 kTdi = 1u << 0;
constexpr u16 kAfi = 1u << 1;
constexpr u16 kNai = 1u << 2;
constexpr u16 kDrmi = 1u << 3;
constexpr u16 kActive = 1u << 5;
constexpr u16 kRfe = 1u << 9;
constexpr u16 kTff = 1u << 10;
constexpr u16 kTfe = 1u << 11;
constexpr u16 kNaie = 1u << 2;
constexpr u16 kTdie = 1u << 0;
constexpr u16 kDrmie = 1u << 3;
constexpr u16 kDaie = 1u << 5;
constexpr u16 kSr = 1u << 8;
constexpr u16 kRoutedCtl = 0x2F;
constexpr u32 kQueueDepth = 8;

u32 base_of(u32 inst) { return katIIC_TableOfInstances[inst].ptThisInstance; }
u32 clock_mask(u32 inst) { return 1u << katIIC_TableOfInstances[inst].ucCGUEnableBit; }
u16 rd(u32 inst, u32 reg) { return hw_read16(base_of(inst) + reg); }
void wr(u32 inst, u32 reg, u16 v) { hw_write16(base_of(inst) + reg, v); }
void set_ctl(u32 inst, u16 set, u16 clear) { wr(inst, IIC_ctl, static_cast<u16>((rd(inst, IIC_ctl) | set) & ~clear)); }
bool valid(u32 inst) { return inst < IIC_INSTANCES; }

void clock_in(u32 inst) { CGU1_39ResumeDeviceClock(CGU_DOMAIN_SC, clock_mask(inst)); }
void clock_out(u32 inst) {
  CGU1_40SuspendDeviceClock(CGU_DOMAIN_SC, clock_mask(inst));
  CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, clock_mask(inst));
}

bool is_write(const t_kidIORB* b) { return (b->ucDirection & 2) != 0; }

void start_block(u32 inst, t_kidIORB* b) {
  b->usParam0 = static_cast<u16>(b->slLen);
  const u8 address = is_write(b) ? static_cast<u8>(b->ucAddr & 0xFE) : static_cast<u8>(b->ucAddr | 1);
  u16 entry = static_cast<u16>(address | kStart);
  if (b->slCount == 0 && b->ucDirection != IIC_DIR_WRITE_NO_STOP) entry |= kStop;
  wr(inst, IIC_tx, entry);
  // nai, and the queue causes an unexpected interrupt may have switched off.
  set_ctl(inst, kNaie | kDrmie | kDaie, 0);
}

// Dummy entries that clock the bytes of a read in, the last one with STOP.
void refill_dummies(u32 inst, t_kidIORB* b) {
  for (u32 n = 0; n < kQueueDepth && b->usParam0 != 0 && (rd(inst, IIC_sts) & kTff) == 0; ++n) {
    --b->usParam0;
    wr(inst, IIC_tx, b->usParam0 == 0 ? kStop : 0);
  }
}

t_kidError IIC1_01IST_TX(u32 inst, t_kidIORB* b, t_kidIOServTblElm* elm, u16 sts) {
  if ((sts & kTdi) != 0) {
    wr(inst, IIC_sts, kTdi);
    if (b->slCount != 0) return IIC_ERR_EARLY_END;
    RTB1_03WhenDoneProcessing(b, elm);
    return KID_OK;
  }
  if ((sts & kDrmi) != 0 && b->slCount != 0) {
    const u32 saved = SC1_11SuspendInterrupts();
    for (u32 n = 0; n < kQueueDepth && b->slCount != 0; ++n) {
      u16 entry = *b->pucDataWork++;
      --b->slCount;
      if (b->slCount == 0 && b->ucDirection != IIC_DIR_WRITE_NO_STOP) entry |= kStop;
      wr(inst, IIC_tx, entry);
    }
    SC1_12ResumeInterrupts(saved);
  }
  if (b->ucDirection == IIC_DIR_WRITE_NO_STOP && b->slCount == 0) {
    // The bytes have been queued: once they have left (drmi again) the block is over and
    // the chained read starts with its repeated START. The wait is bounded.
    u32 polls = 0;
    while ((rd(inst, IIC_sts) & kDrmi) == 0) {
      if ((rd(inst, IIC_sts) & (kNai | kAfi)) != 0) return KID_OK;  // the next interrupt reports it
      if (++polls > IIC_DRMI_WAIT_POLLS) return IIC_ERR_EARLY_END;
      cpu_delay_ns(KID_POLL_STEP_NS);
    }
    RTB1_03WhenDoneProcessing(b, elm);
  }
  return KID_OK;
}

t_kidError IIC1_02IST_RX(u32 inst, t_kidIORB* b, t_kidIOServTblElm* elm, u16 sts) {
  if ((sts & kRfe) != 0 && (sts & kTfe) != 0 && (sts & kTdi) == 0) {
    refill_dummies(inst, b);
    return KID_OK;
  }
  if ((sts & kTdi) != 0) {
    wr(inst, IIC_sts, kTdi);
    while (b->slCount != 0) {
      if ((rd(inst, IIC_sts) & kRfe) != 0) return IIC_ERR_EARLY_END;
      *b->pucDataWork++ = static_cast<u8>(rd(inst, IIC_tx));
      --b->slCount;
    }
    while ((rd(inst, IIC_sts) & kRfe) == 0) rd(inst, IIC_tx);
    RTB1_03WhenDoneProcessing(b, elm);
    return KID_OK;
  }
  for (u32 n = 0; n < kQueueDepth && b->slCount != 0 && (rd(inst, IIC_sts) & kRfe) == 0; ++n) {
    *b->pucDataWork++ = static_cast<u8>(rd(inst, IIC_tx));
    --b->slCount;
  }
  refill_dummies(inst, b);
  return KID_OK;
}

}  // namespace

const t_ThisIIC katIIC_TableOfInstances[IIC_INSTANCES] = {
    {0x50405000, 28, CGU_DOMAIN_SC, 6, 0},
    {0x5040F000, 6, CGU_DOMAIN_SC, 26, 0},
};

t_kidIOServTblElm atIOServTbl_IIC[IIC_INSTANCES];

t_kidError IIC2_00Init(t_kidDevType, t_kidDevInst inst, const void* init_data) {
  if (!valid(inst)) return KID_ERR_BAD_FUNCTION;
  t_kidIOServTblElm* elm = &atIOServTbl_IIC[inst];
  RTB1_12ClearIOServTbl(elm, base_of(inst));
  RTB1_02ACGServiceElm(elm, static_cast<u8>(inst), katIIC_TableOfInstances[inst].ucCGUEnableBit);
  IIC1_InitSpeedTable(inst);
  clock_in(inst);
  wr(inst, IIC_ctl, kSr);
  const auto* d = static_cast<const t_IICInitData*>(init_data);
  wr(inst, IIC_ctl, d != nullptr ? d->ctl : 0);
  hw_write8(base_of(inst) + IIC_adr, d != nullptr ? d->adr : 0);
  clock_out(inst);
  return (inst << 16) | KID_OK;
}

t_kidError IIC2_01Reset(t_kidDevType type, t_kidDevInst inst, t_kidResetLevel, t_kidCancelAttrib) {
  if (!valid(inst)) return KID_ERR_BAD_FUNCTION;
  IIC2_04Ioctl(type, inst, IIC_CTRL_ABORT, 0);
  IIC2_04Ioctl(type, inst, IIC_CTRL_UNROUTE, 0);
  clock_in(inst);
  wr(inst, IIC_clkHi, 0);
  wr(inst, IIC_clkLo, 0);
  wr(inst, IIC_ctl, 0);
  CGU1_35DeviceClockDisable(CGU_DOMAIN_SC, clock_mask(inst));
  clock_out(inst);
  return KID_OK;
}

t_kidError IIC2_02Read(t_kidDevType, t_kidDevInst inst, t_kidIORB* first) {
  if (!valid(inst) || first == nullptr) return KID_ERR_BAD_FUNCTION;
  return RTB1_05AcceptIORB(first, &atIOServTbl_IIC[inst]) == KID_ALL_ONES ? first->tErrorStatus : KID_OK;
}

t_kidError IIC2_03Write(t_kidDevType type, t_kidDevInst inst, t_kidIORB* first) { return IIC2_02Read(type, inst, first); }

t_kidIoctlResult IIC2_04Ioctl(t_kidDevType, t_kidDevInst inst, t_kidFuncCode code, t_kidArg arg) {
  if (!valid(inst)) return KID_ERR_BAD_FUNCTION;
  t_kidIOServTblElm* elm = &atIOServTbl_IIC[inst];
  const u32 source = katIIC_TableOfInstances[inst].ucSource;
  t_kidIoctlResult r = KID_OK;
  clock_in(inst);
  switch (code) {
    case IIC_CTRL_ROUTE: {
      const auto* routing = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
      if (routing == nullptr) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      wr(inst, IIC_ctl, kRoutedCtl);
      elm->pfnOnError = routing->pfnOnError;
      elm->pfnProgress = routing->pfnProgress;
      INTC1_17RegisterIST(source, routing->pfnIST);
      INTC1_01SetPriorityLevel(source, routing->usIMode, routing->usILevel);
      INTC1_04EnableIID(source);
      break;
    }
    case IIC_CTRL_NOT_SUPPORTED: r = KID_ERR_NOT_SUPPORTED; break;
    case IIC_CTRL_UNROUTE:
      wr(inst, IIC_ctl, 0);
      INTC1_03DisableIID(source);
      INTC1_18DeRegisterIST(source);
      RTB1_12ClearIOServTbl(elm, base_of(inst));
      RTB1_02ACGServiceElm(elm, static_cast<u8>(inst), katIIC_TableOfInstances[inst].ucCGUEnableBit);
      break;
    case IIC_CTRL_ABORT: r = RTB1_18AbortService(elm); break;
    case IIC_CTRL_SET_SPEED: r = IIC1_01SetSpeed(base_of(inst), inst, static_cast<u32>(arg)); break;
    case IIC_CTRL_SOFT_RESET: set_ctl(inst, kSr, 0); break;
    case IIC_CTRL_SUSPEND: r = RTB1_14SuspendIOService(elm); break;
    case IIC_CTRL_RESUME: r = RTB1_15ResumeIOService(elm); break;
    case IIC_CTRL_SET_ERROR_CALLBACK: elm->pfnOnError = reinterpret_cast<t_KID1ERR>(arg); break;
    case IIC_CTRL_SPEED_CONFIG:
      r = IIC1_02SetSpeedConfiguration(reinterpret_cast<const t_kidIICSpeedCfg*>(arg), inst);
      break;
    case IIC_CTRL_GET_SPEED: r = static_cast<t_kidIoctlResult>(static_cast<intptr_t>(IIC1_03GetSpeed(base_of(inst), inst))); break;
    case IIC_CTRL_ACTIVE:
      if (arg == 0) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      *reinterpret_cast<u32*>(arg) = (rd(inst, IIC_sts) & kActive) != 0 ? 1 : 0;
      break;
    default: r = KID_ERR_BAD_FUNCTION; break;
  }
  clock_out(inst);
  return r;
}

void IIC1_05INTProgress(t_kidIOServTblElm* elm, u32 progress) {
  const u32 inst = elm->ucDevInst;
  if (progress == KID_PROGRESS_STOP) {
    const u32 saved = SC1_11SuspendInterrupts();
    CGU1_38ResetDeviceBusy(CGU_DOMAIN_SC, clock_mask(inst));
    SC1_12ResumeInterrupts(saved);
    CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, clock_mask(inst));
    return;
  }
  if (progress == KID_PROGRESS_START) CGU1_44SetDeviceBusyEnabled(CGU_DOMAIN_SC, clock_mask(inst));
  if (elm->ptIORBRoot != nullptr) start_block(inst, elm->ptIORBRoot);
}

void IIC1_00IST(t_kidDevAddrTblElm* source) {
  const u32 inst = source->ktDevInst;
  if (!valid(inst)) return;
  t_kidIOServTblElm* elm = &atIOServTbl_IIC[inst];
  const u32 saved = SC1_11SuspendInterrupts();
  const u16 sts = rd(inst, IIC_sts);
  t_kidError error = KID_OK;
  t_kidIORB* b = elm->ptIORBRoot;
  if ((sts & kNai) != 0) {
    error = IIC_ERR_NO_ACK;
  } else if ((sts & kAfi) != 0) {
    error = IIC_ERR_ARBITRATION;
  } else if (b != nullptr && b->tErrorStatus == KID_ST_ACTIVE) {
    error = is_write(b) ? IIC1_01IST_TX(inst, b, elm, sts) : IIC1_02IST_RX(inst, b, elm, sts);
  } else {
    INTC1_19UnexpectedRequest(source, elm);
    if ((sts & kTdi) != 0) wr(inst, IIC_sts, kTdi);
    // Nothing to serve: the causes that stay set are switched off until the next block.
    set_ctl(inst, 0, kDrmie | kDaie);
  }
  if (error != KID_OK) {
    wr(inst, IIC_sts, kAfi | kNai);
    set_ctl(inst, 0, kNaie);
    set_ctl(inst, kSr, 0);
    wr(inst, IIC_sts, kTdi);
    if (elm->pfnOnError != nullptr) elm->pfnOnError(IIC, inst, error);
    rtb_abort_active_and_continue(elm);
  }
  SC1_12ResumeInterrupts(saved);
}

// ---- the fatal path's polled access ------------------------------------------------------
namespace {

constexpr u32 kPolls = 4096;
constexpr u8 kPmuWrite = 0x12;
constexpr u8 kPmuRead = 0x13;

void polled_setup() {
  wr(0, IIC_clkHi, 73);
  wr(0, IIC_clkLo, 148);
  hw_write8(base_of(0) + IIC_holdDat, 36);
  wr(0, IIC_ctl, 0);
}

void poll_tdi() {
  for (u32 n = 0; n < kPolls && (rd(0, IIC_sts) & kTdi) == 0; ++n) cpu_delay_ns(KID_POLL_STEP_NS);
}

void polled_end() {
  wr(0, IIC_ctl, 0);
  wr(0, IIC_sts, kTdi);
  wr(0, IIC_ctl, kSr);
  wr(0, IIC_ctl, 0);
  const u32 saved = SC1_11SuspendInterrupts();
  CGU1_35DeviceClockDisable(CGU_DOMAIN_SC, clock_mask(0));
  SC1_12ResumeInterrupts(saved);
}

void polled_begin() {
  const u32 saved = SC1_11SuspendInterrupts();
  CGU1_34DeviceClockEnable(CGU_DOMAIN_SC, clock_mask(0));
  SC1_12ResumeInterrupts(saved);
  polled_setup();
}

}  // namespace

void hi2c3_12WriteByPolling(u8 reg, const u8* byte) {
  polled_begin();
  wr(0, IIC_tx, static_cast<u16>(kStart | kPmuWrite));
  set_ctl(0, kTdie, 0);
  wr(0, IIC_tx, reg);
  wr(0, IIC_tx, static_cast<u16>(kStop | *byte));
  poll_tdi();
  polled_end();
}

void hi2c3_13ReadByPolling(u8 reg, u8* byte) {
  polled_begin();
  wr(0, IIC_tx, static_cast<u16>(kStart | kPmuWrite));
  if ((rd(0, IIC_sts) & kNai) == 0) {
    set_ctl(0, kTdie | kNaie, 0);
    wr(0, IIC_tx, static_cast<u16>(kStop | reg));
    poll_tdi();
  }
  wr(0, IIC_ctl, 0);
  wr(0, IIC_sts, kTdi);
  wr(0, IIC_tx, static_cast<u16>(kStart | kPmuRead));
  set_ctl(0, kTdie, 0);
  wr(0, IIC_tx, kStop);
  poll_tdi();
  *byte = static_cast<u8>(rd(0, IIC_tx));
  polled_end();
}

// ---- bus release --------------------------------------------------------------------------
void IIC1_99_Release_IIC() {
  constexpr u32 kMux = SCON_BASE + 0x18;  // pins 74 and 75: fields 10 and 11
  constexpr u32 kFields = (3u << 20) | (3u << 22);
  constexpr u32 kGpio = (1u << 20) | (1u << 22);
  constexpr u32 kBank = 2;
  constexpr u32 kScl = 1u << 10;
  constexpr u32 kSda = 1u << 11;
  const u32 before = hw_read32(kMux);
  hw_write32(kMux, (before & ~kFields) | kGpio);
  kid3_04Ioctl(GPIO, 0, 13, 0);  // the pins are usable as GPIOs now
  const u32 saved = SC1_11SuspendInterrupts();
  kid3_04Ioctl(GPIO, kBank, 6, kScl | kSda);  // outputs
  kid3_04Ioctl(GPIO, kBank, 8, kSda);
  for (u32 n = 0; n < 10; ++n) {
    kid3_04Ioctl(GPIO, kBank, 8, kScl);
    kid3_04Ioctl(GPIO, kBank, 9, kScl);
  }
  kid3_04Ioctl(GPIO, kBank, 8, kScl);
  SC1_12ResumeInterrupts(saved);
  hw_write32(kMux, before & ~kFields);
  kid3_04Ioctl(GPIO, 0, 13, 0);
}
