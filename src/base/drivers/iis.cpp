// Sound serial interface driver (see drivers/csl_iis.h).
#include "drivers/cgu.h"
#include "drivers/csl_iis.h"
#include "drivers/dmau.h"
#include "drivers/intc.h"
#include "platform/bus.h"

namespace {

constexpr u32 kCon = 0x00, kStat = 0x04;
constexpr u32 kEnable = 1u << 0, kMute = 1u << 1;
constexpr u32 kSioRq = 1u << 6, kUnderflow = 1u << 7;
constexpr u32 kConReset = 640;
constexpr u32 kSource = 11;
constexpr u8 kClockBit = 18;
constexpr u32 kClockMask = 1u << kClockBit;
constexpr u8 kWriteDmaCfg = 12;

u32 rd(u32 reg) { return hw_read32(IIS_BASE + reg); }
void wr(u32 reg, u32 v) { hw_write32(IIS_BASE + reg, v); }
void ack(u32 flag) { wr(kStat, rd(kStat) ^ flag); }
void ack_both() {
  ack(kSioRq);
  ack(kUnderflow);
}
void clock_in() { CGU1_39ResumeDeviceClock(CGU_DOMAIN_SC, kClockMask); }
void clock_out() {
  CGU1_40SuspendDeviceClock(CGU_DOMAIN_SC, kClockMask);
  CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, kClockMask);
}
t_kidIOServTblElm* elm() { return &atIOServTbl_IIS[0]; }

}  // namespace

t_kidIOServTblElm atIOServTbl_IIS[1];
t_kidIoctlFn pfnIIS_HWL = nullptr;

t_kidError IIS2_00Init(t_kidDevType, t_kidDevInst, const void* init_data) {
  RTB1_12ClearIOServTbl(elm(), IIS_BASE);
  RTB1_02ACGServiceElm(elm(), 0, kClockBit);
  pfnIIS_HWL = nullptr;
  clock_in();
  wr(kCon, kConReset);
  if (init_data != nullptr) {
    wr(kCon, *static_cast<const t_IISInitData*>(init_data));
    wr(kCon, rd(kCon) | kMute);
    wr(kCon, rd(kCon) & ~kEnable);
    ack(kSioRq);
  }
  clock_out();
  return KID_OK;
}

t_kidError IIS2_01Reset(t_kidDevType type, t_kidDevInst inst, t_kidResetLevel, t_kidCancelAttrib) {
  IIS2_04Ioctl(type, inst, 2, 0);
  clock_in();
  wr(kCon, kConReset);
  ack_both();
  clock_out();
  return KID_OK;
}

t_kidError IIS2_03Write(t_kidDevType, t_kidDevInst, t_kidIORB* first) {
  if (first == nullptr || first->slLen < 2 || (first->slLen & 1) != 0) return KID_ERR_DMA_LENGTH;
  if ((first->ucMode & KID_MODE_DMA) != 0) {
    const t_kidError r = DMAU1_07SetupIORBConfig(first, KID_NONE, kWriteDmaCfg);
    if (r != KID_OK) return r;
  }
  return RTB1_05AcceptIORB(first, elm()) == KID_ALL_ONES ? first->tErrorStatus : KID_OK;
}

t_kidIoctlResult IIS2_04Ioctl(t_kidDevType type, t_kidDevInst inst, t_kidFuncCode code, t_kidArg arg) {
  t_kidIoctlResult r = KID_OK;
  clock_in();
  switch (code) {
    case 1: {
      const auto* routing = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
      if (routing == nullptr) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      INTC1_03DisableIID(kSource);
      elm()->pfnOnError = routing->pfnOnError;
      elm()->pfnProgress = routing->pfnProgress;
      ack_both();
      INTC1_17RegisterIST(kSource, routing->pfnIST);
      break;
    }
    case 2:
      INTC1_03DisableIID(kSource);
      INTC1_18DeRegisterIST(kSource);
      RTB1_12ClearIOServTbl(elm(), IIS_BASE);
      RTB1_02ACGServiceElm(elm(), 0, kClockBit);
      break;
    case 3: {
      t_kidIORB* b = elm()->ptIORBRoot;
      if (b != nullptr) {
        if ((b->ucMode & KID_MODE_DMA) != 0) DMAU_14AbortTransfer(b);
        RTB1_18AbortService(elm());
      }
      break;
    }
    case 4: {
      if (arg > 15) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      const u32 con = rd(kCon);
      wr(kCon, con & ~kEnable);
      wr(kCon, ((con & ~kEnable) & ~(0xFu << 2)) | (static_cast<u32>(arg) << 2));
      wr(kCon, rd(kCon) | (con & kEnable));
      break;
    }
    case 5: *reinterpret_cast<u32*>(arg) = (rd(kCon) >> 2) & 0xF; break;
    case 6: wr(kCon, rd(kCon) | kMute); break;
    case 7: wr(kCon, rd(kCon) & ~kMute); break;
    case 8:
      *reinterpret_cast<u8*>(arg) = (rd(kStat) & kUnderflow) != 0 ? 1 : 0;
      ack(kUnderflow);
      break;
    case 9: r = RTB1_14SuspendIOService(elm()); break;
    case 10: r = RTB1_15ResumeIOService(elm()); break;
    case 11: elm()->pfnOnError = reinterpret_cast<t_KID1ERR>(arg); break;
    case 12: pfnIIS_HWL = reinterpret_cast<t_kidIoctlFn>(arg); break;
    default: r = pfnIIS_HWL != nullptr ? pfnIIS_HWL(type, inst, code, arg) : KID_ERR_BAD_FUNCTION; break;
  }
  clock_out();
  return r;
}

void IIS1_05DMAProgress(t_kidIOServTblElm* element, u32 progress) {
  if (progress == KID_PROGRESS_STOP) {
    wr(kCon, rd(kCon) & ~kEnable);
    ack_both();
    const u32 saved = SC1_11SuspendInterrupts();
    CGU1_38ResetDeviceBusy(CGU_DOMAIN_SC, kClockMask);
    SC1_12ResumeInterrupts(saved);
    CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, kClockMask);
    return;
  }
  if (progress == KID_PROGRESS_START) {
    CGU1_44SetDeviceBusyEnabled(CGU_DOMAIN_SC, kClockMask);
    ack_both();
    wr(kCon, rd(kCon) | kEnable);
  }
  if (element->ptIORBRoot != nullptr) DMAU1_06TransferInChannel(element->ptIORBRoot);
}

void IIS1_00DST(t_kidDevAddrTblElm* source) {
  if (elm()->ptIORBRoot != nullptr) {
    INTC1_23ExecOnError(source, elm(), KID_ERR_UNEXPECTED_REQUEST);
  } else {
    wr(kCon, rd(kCon) & ~kEnable);
    INTC1_19UnexpectedRequest(source, elm());
  }
  ack_both();
}
