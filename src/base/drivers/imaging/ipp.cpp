// The list-driven processing unit IPP of the imaging block (see imaging/iss.h): each
// write block reinitialises the unit, points it at the block's command list and starts
// it; endProcess completes the block, bus errors go to the error callback.
#include "drivers/cgu.h"
#include "drivers/intc.h"
#include "imaging/iss.h"
#include "iss_clock.h"
#include "platform/bus.h"

namespace {

constexpr u32 kControl = 0x000, kConfig = 0x004, kGlStartPtr = 0x00C, kIntClrEnable = 0xFD8, kIntSetEnable = 0xFDC;
constexpr u32 kIntStatus = 0xFE0, kIntClrStatus = 0xFE8, kReset = 0xFF4, kModuleId = 0xFFC;
constexpr u32 kEndProcess = 1u << 0, kErrorTarget = 1u << 1, kErrorInitiator = 1u << 2, kAll = 7;
constexpr u32 kConfigValue = 309;  // hprot 5, both error modes on, read_max_trans 4
constexpr u32 kClockMask = 1u << IPP_CLOCK_BIT;

u32 base() { return atIPP_TableOfInstances[0].ulBase; }
u32 rd(u32 reg) { return hw_read32(base() + reg); }
void wr(u32 reg, u32 v) { hw_write32(base() + reg, v); }
u32 source() { return atIPP_TableOfInstances[0].ulSource; }
void clock_in() { iss_ClockIn(kClockMask); }
void clock_out() { iss_ClockOut(kClockMask); }
t_kidIOServTblElm* elm() { return &atIOServTbl_IPP; }

}  // namespace

const t_IPPInstance atIPP_TableOfInstances[1] = {{0x50220000, 35, IPP_CLOCK_BIT}};
t_kidIOServTblElm atIOServTbl_IPP;

void IPP1_10DevInit(u32 unit) {
  hw_write32(unit + kReset, 1);
  hw_write32(unit + kReset, 0);
  hw_write32(unit + kConfig, kConfigValue);
  hw_write32(unit + kIntClrStatus, kAll);
  hw_write32(unit + kIntSetEnable, kAll);
}

t_kidError IPP2_00Init(t_kidDevType, t_kidDevInst, const void*) {
  RTB1_12ClearIOServTbl(elm(), base());
  RTB1_02ACGServiceElm(elm(), 0, IPP_CLOCK_BIT);
  clock_in();
  IPP1_10DevInit(base());
  clock_out();
  return KID_OK;
}

t_kidError IPP2_01Reset(t_kidDevType type, t_kidDevInst inst, t_kidResetLevel, t_kidCancelAttrib) {
  IPP2_04Ioctl(type, inst, 3, 0);
  clock_in();
  wr(kReset, 1);  // held until the next IPP1_10DevInit
  wr(kIntSetEnable, 0);
  wr(kIntClrEnable, kAll);
  clock_out();
  return KID_OK;
}

t_kidError IPP2_03Write(t_kidDevType, t_kidDevInst, t_kidIORB* first) {
  if (first == nullptr) return KID_ERR_BAD_FUNCTION;
  return RTB1_05AcceptIORB(first, elm()) == KID_ALL_ONES ? first->tErrorStatus : KID_OK;
}

t_kidIoctlResult IPP2_04Ioctl(t_kidDevType, t_kidDevInst, t_kidFuncCode code, t_kidArg arg) {
  t_kidIoctlResult r = KID_OK;
  clock_in();
  switch (code) {
    case 1: {
      const auto* routing = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
      if (routing == nullptr) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      elm()->pfnOnError = routing->pfnOnError;
      elm()->pfnProgress = routing->pfnProgress;
      INTC1_17RegisterIST(source(), routing->pfnIST);
      break;
    }
    case 2:
      wr(kIntSetEnable, kAll);
      INTC1_04EnableIID(source());
      break;
    case 3:
      INTC1_03DisableIID(source());
      INTC1_18DeRegisterIST(source());
      RTB1_12ClearIOServTbl(elm(), base());
      RTB1_02ACGServiceElm(elm(), 0, IPP_CLOCK_BIT);
      break;
    case 4:
      if (elm()->ptIORBRoot != nullptr) RTB1_18AbortService(elm());
      break;
    case 5:
      if (arg == 0) r = KID_ERR_BAD_FUNCTION;
      else *reinterpret_cast<u32*>(arg) = rd(kModuleId);
      break;
    case 6:
      wr(kIntClrEnable, kAll);
      INTC1_03DisableIID(source());
      break;
    case 7: r = RTB1_14SuspendIOService(elm()); break;
    case 8: r = RTB1_15ResumeIOService(elm()); break;
    case 9: elm()->pfnOnError = reinterpret_cast<t_KID1ERR>(arg); break;
    default: r = KID_ERR_BAD_FUNCTION; break;
  }
  clock_out();
  return r;
}

void IPP1_05INTProgress(t_kidIOServTblElm* element, u32 progress) {
  if (progress == KID_PROGRESS_STOP) {
    const u32 saved = SC1_11SuspendInterrupts();
    CGU1_38ResetDeviceBusy(CGU_DOMAIN_ISS, kClockMask);
    SC1_12ResumeInterrupts(saved);
    CGU1_41CondDisableDeviceClock(CGU_DOMAIN_ISS, kClockMask);
    return;
  }
  if (progress == KID_PROGRESS_START) CGU1_44SetDeviceBusyEnabled(CGU_DOMAIN_ISS, kClockMask);
  t_kidIORB* b = element->ptIORBRoot;
  if (b == nullptr) return;
  IPP1_10DevInit(base());
  wr(kGlStartPtr, bus_addr(b->pucDataStart));
  wr(kControl, 1);
}

// Target errors are reported before initiator errors; the block stays active until its
// user aborts it (control 4).
void IPP1_00IST(t_kidDevAddrTblElm* src) {
  t_kidIORB* b = elm()->ptIORBRoot;
  const u32 status = b != nullptr ? rd(kIntStatus) : 0;
  if ((status & kErrorTarget) != 0) {
    wr(kIntClrStatus, status);
    if (elm()->pfnOnError != nullptr) elm()->pfnOnError(IPP, 0, IPP_ERR_TARGET);
  } else if ((status & kErrorInitiator) != 0) {
    wr(kIntClrStatus, status);
    if (elm()->pfnOnError != nullptr) elm()->pfnOnError(IPP, 0, IPP_ERR_INITIATOR);
  } else if ((status & kEndProcess) != 0) {
    wr(kIntClrStatus, status);
    RTB1_03WhenDoneProcessing(b, elm());
  } else {
    if (b == nullptr) wr(kIntClrStatus, rd(kIntStatus));  // nothing to serve: the request drops
    INTC1_19UnexpectedRequest(src, elm());
  }
}
