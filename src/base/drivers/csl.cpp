// Control serial link driver (see drivers/csl_iis.h).
#include "drivers/cgu.h"
#include "drivers/csl_iis.h"
#include "drivers/intc.h"
#include "platform/bus.h"

namespace {

constexpr u32 kControl = 0x000, kFlt0 = 0x004, kFlt1 = 0x008, kIntEnable = 0x00C, kStatus = 0x010, kIntStatus = 0x014;
constexpr u32 kReadReg0 = 0x018, kCtlFifo = 0x100, kRampFifo = 0x200;
constexpr u32 kRampFull = 1u << 0, kCtlFull = 1u << 1;
constexpr u32 kCtlEmptyEn = 1u << 0, kRampEmptyEn = 1u << 1, kCollision = 1u << 9;
constexpr u32 kSource = 9;
constexpr u8 kClockBit = 21;
constexpr u32 kClockMask = 1u << kClockBit;

u32 rd(u32 reg) { return hw_read32(CSL_BASE + reg); }
void wr(u32 reg, u32 v) { hw_write32(CSL_BASE + reg, v); }
void clock_in() { CGU1_39ResumeDeviceClock(CGU_DOMAIN_SC, kClockMask); }
void clock_out() {
  CGU1_40SuspendDeviceClock(CGU_DOMAIN_SC, kClockMask);
  CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, kClockMask);
}
u32 ack() {
  const u32 s = rd(kIntStatus);
  wr(kIntStatus, s ^ 0x3FC);
  return s;
}
t_kidIOServTblElm* elm() { return &atIOServTbl_CSL[0]; }

void CSL1_01WriteCtrlFifo(t_kidIORB* b) {
  auto* words = reinterpret_cast<u32*>(b->pucDataWork);
  while (b->slCount > 0 && (rd(kStatus) & kCtlFull) == 0) {
    wr(kCtlFifo, *words++);
    --b->slCount;
  }
  b->pucDataWork = reinterpret_cast<u8*>(words);
}

void CSL1_02WriteRampFifo(t_kidIORB* b) {
  auto* values = reinterpret_cast<u16*>(b->pucDataWork);
  while (b->slCount > 0 && (rd(kStatus) & kRampFull) == 0) {
    wr(kRampFifo, *values++);
    --b->slCount;
  }
  b->pucDataWork = reinterpret_cast<u8*>(values);
}

void CSL1_03Prepare4Read(t_kidIORB* b) {
  const auto* addrs = reinterpret_cast<const u32*>(b->pucDataStart);
  u32 f0 = 0, f1 = 0;
  for (u32 k = 0; k < 7; ++k) {
    const u32 a = k < static_cast<u32>(b->slLen) ? addrs[k] & 0x3F : 0;
    if (k < 4) f0 |= a << (8 * k);
    else f1 |= a << (8 * (k - 4));
  }
  wr(kFlt0, f0);
  wr(kFlt1, f1);
  auto* cursor = reinterpret_cast<u32*>(b->pucDataWork);
  while (b->slCount > 0 && (rd(kStatus) & kCtlFull) == 0) {
    wr(kCtlFifo, (*cursor++ & 0x3F) << 6);
    --b->slCount;
  }
  b->pucDataWork = reinterpret_cast<u8*>(cursor);
}

bool is_read(const t_kidIORB* b) { return b->ucDirection == KID_DIR_FROM_DEVICE; }

}  // namespace

t_kidIOServTblElm atIOServTbl_CSL[1];
t_kidIoctlFn pfnCSL_HWL = nullptr;

void CSL1_04ReadFilterRegs(u32, u32* out, u32 count) {
  if (count > 7) count = 7;
  for (u32 k = 0; k < count; ++k) {
    const u32 filter = k < 4 ? (rd(kFlt0) >> (8 * k)) & 0x3F : (rd(kFlt1) >> (8 * (k - 4))) & 0x3F;
    out[k] = ((rd(kReadReg0 + 4 * k) & 0xFFF) << 6) | filter;
  }
}

t_kidError CSL2_00Init(t_kidDevType, t_kidDevInst, const void* init_data) {
  RTB1_12ClearIOServTbl(elm(), CSL_BASE);
  RTB1_02ACGServiceElm(elm(), 0, kClockBit);
  pfnCSL_HWL = nullptr;
  clock_in();
  const auto* d = static_cast<const t_CSLInitData*>(init_data);
  wr(kControl, d != nullptr ? d->control : 2);
  wr(kIntEnable, d != nullptr ? d->intEnable : 0);
  wr(kFlt0, d != nullptr ? d->readFlt0 : 0);
  wr(kFlt1, d != nullptr ? d->readFlt1 : 0);
  clock_out();
  return KID_OK;
}

t_kidError CSL2_01Reset(t_kidDevType type, t_kidDevInst inst, t_kidResetLevel, t_kidCancelAttrib) {
  CSL2_04Ioctl(type, inst, 3, 0);
  clock_in();
  wr(kControl, 0);
  wr(kIntEnable, 0);
  wr(kFlt0, 0);
  wr(kFlt1, 0);
  clock_out();
  return KID_OK;
}

t_kidError CSL2_02Read(t_kidDevType, t_kidDevInst, t_kidIORB* first) {
  if (first == nullptr) return KID_ERR_BAD_FUNCTION;
  return RTB1_05AcceptIORB(first, elm()) == KID_ALL_ONES ? first->tErrorStatus : KID_OK;
}
t_kidError CSL2_03Write(t_kidDevType type, t_kidDevInst inst, t_kidIORB* first) { return CSL2_02Read(type, inst, first); }

t_kidIoctlResult CSL2_04Ioctl(t_kidDevType type, t_kidDevInst inst, t_kidFuncCode code, t_kidArg arg) {
  const auto* routing = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
  t_kidIoctlResult r = KID_OK;
  clock_in();
  switch (code) {
    case 1:
    case 2:
      if (routing == nullptr) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      if (code == 2) {
        INTC1_03DisableIID(kSource);
        wr(kIntEnable, 0);
      }
      elm()->pfnOnError = routing->pfnOnError;
      elm()->pfnProgress = routing->pfnProgress;
      INTC1_17RegisterIST(kSource, routing->pfnIST);
      if (code == 1) {
        INTC1_01SetPriorityLevel(kSource, routing->usIMode, routing->usILevel);
        INTC1_04EnableIID(kSource);
      }
      break;
    case 3:
      wr(kIntEnable, 0);
      INTC1_03DisableIID(kSource);
      INTC1_18DeRegisterIST(kSource);
      RTB1_12ClearIOServTbl(elm(), CSL_BASE);
      RTB1_02ACGServiceElm(elm(), 0, kClockBit);
      break;
    case 4:
      if (elm()->ptIORBRoot != nullptr) RTB1_18AbortService(elm());
      break;
    case 5: wr(kIntEnable, *reinterpret_cast<const u16*>(arg)); break;
    case 6: *reinterpret_cast<u16*>(arg) = static_cast<u16>(rd(kIntEnable)); break;
    case 7: wr(kControl, static_cast<u32>(arg)); break;
    case 8: *reinterpret_cast<u16*>(arg) = static_cast<u16>(rd(kControl)); break;
    case 9: {
      const auto* w = reinterpret_cast<const u32*>(arg);
      wr(kFlt0, (w[0] & 0xFF) | ((w[1] & 0xFF) << 8) | ((w[2] & 0xFF) << 16) | ((w[3] & 0xFF) << 24));
      wr(kFlt1, (w[4] & 0xFF) | ((w[5] & 0xFF) << 8) | ((w[6] & 0xFF) << 16));
      break;
    }
    case 10: {
      auto* w = reinterpret_cast<u32*>(arg);
      for (u32 k = 0; k < 7; ++k) w[k] = k < 4 ? (rd(kFlt0) >> (8 * k)) & 0x3F : (rd(kFlt1) >> (8 * (k - 4))) & 0x3F;
      break;
    }
    case 11: CSL1_04ReadFilterRegs(0, reinterpret_cast<u32*>(arg), 7); break;
    case 12: r = RTB1_14SuspendIOService(elm()); break;
    case 13: r = RTB1_15ResumeIOService(elm()); break;
    case 14: elm()->pfnOnError = reinterpret_cast<t_KID1ERR>(arg); break;
    case 15: pfnCSL_HWL = reinterpret_cast<t_kidIoctlFn>(arg); break;
    default: r = pfnCSL_HWL != nullptr ? pfnCSL_HWL(type, inst, code, arg) : KID_ERR_BAD_FUNCTION; break;
  }
  clock_out();
  return r;
}

void CSL1_05INTProgress(t_kidIOServTblElm* element, u32 progress) {
  t_kidIORB* b = element->ptIORBRoot;
  if (progress == KID_PROGRESS_START) CGU1_44SetDeviceBusyEnabled(CGU_DOMAIN_SC, kClockMask);
  if (progress != KID_PROGRESS_STOP && b != nullptr) {
    clock_in();
    if (is_read(b)) {
      CSL1_03Prepare4Read(b);
      wr(kIntEnable, 2u << b->slLen);
    } else if (b->ucParam1 == CSL_WRITE_CTL_FIFO) {
      CSL1_01WriteCtrlFifo(b);
      wr(kIntEnable, kCtlEmptyEn);
    } else {
      CSL1_02WriteRampFifo(b);
      wr(kIntEnable, kRampEmptyEn);
    }
    clock_out();
    return;
  }
  wr(kIntEnable, 0);
  ack();
  wr(kFlt0, 0);
  wr(kFlt1, 0);
  const u32 saved = SC1_11SuspendInterrupts();
  CGU1_38ResetDeviceBusy(CGU_DOMAIN_SC, kClockMask);
  SC1_12ResumeInterrupts(saved);
  CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, kClockMask);
}

void CSL1_00IST(t_kidDevAddrTblElm* source) {
  wr(kIntEnable, 0);
  const u32 status = ack();
  t_kidIORB* b = elm()->ptIORBRoot;
  if (b == nullptr || b->tErrorStatus != KID_ST_ACTIVE || (status & kCollision) != 0) {
    INTC1_19UnexpectedRequest(source, elm());
    return;
  }
  if (b->slCount > 0) {
    if (is_read(b)) {
      INTC1_19UnexpectedRequest(source, elm());
    } else if (b->ucParam1 == CSL_WRITE_CTL_FIFO) {
      CSL1_01WriteCtrlFifo(b);
      wr(kIntEnable, kCtlEmptyEn);
    } else {
      CSL1_02WriteRampFifo(b);
      wr(kIntEnable, kRampEmptyEn);
    }
    return;
  }
  if (is_read(b)) {
    CSL1_04ReadFilterRegs(0, reinterpret_cast<u32*>(b->pucDataStart), static_cast<u32>(b->slLen));
    wr(kFlt0, 0);
    wr(kFlt1, 0);
  }
  RTB1_03WhenDoneProcessing(b, elm());
}
