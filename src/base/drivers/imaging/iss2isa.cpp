// The imaging block's register-list sequencer ISS2ISA (see imaging/iss.h).
//
// A write block carries a t_ISS2ISATransaction; its start loads trigger, list and control
// (with enable); the sequencer runs the list on its trigger events and its interrupt
// completes the block (done) or reports the list's errors to the error callback.
#include "drivers/cgu.h"
#include "drivers/intc.h"
#include "imaging/iss.h"
#include "iss_clock.h"
#include "platform/bus.h"
#include "platform/cpu.h"

namespace {

constexpr u32 kControl = 0x00, kStatus = 0x04, kTrigger = 0x08, kList = 0x0C, kIntStatus = 0x10, kIntClear = 0x18;
constexpr u32 kIntEnable = 0x1C, kErrorAddress = 0x20, kErrorExpected = 0x24, kErrorValue = 0x28;
constexpr u32 kReset = 1u << 0, kEnable = 1u << 1;
constexpr u32 kDone = 1u << 0, kVerifyError = 1u << 1, kBusError = 1u << 2, kAll = 7;
constexpr u64 kLoopTurnNs = 10;

u32 rd(u32 reg) { return hw_read32(ISS2ISA_BASE + reg); }
void wr(u32 reg, u32 v) { hw_write32(ISS2ISA_BASE + reg, v); }
void clock_in() { iss_ClockIn(0); }
void clock_out() { iss_ClockOut(0); }
t_kidIOServTblElm* elm() { return &atIOServTbl_ISS2ISA; }

void load(const t_kidIORB* b) {
  const auto* t = reinterpret_cast<const t_ISS2ISATransaction*>(b->pucDataStart);
  wr(kTrigger, t->usTriggerValues);
  wr(kList, bus_addr(t->ptLists));
  wr(kControl, t->usControlValues | kEnable);
}

}  // namespace

t_kidIOServTblElm atIOServTbl_ISS2ISA;

t_kidError ISS2ISA2_00Init(t_kidDevType, t_kidDevInst, const void* init_data) {
  RTB1_12ClearIOServTbl(elm(), ISS2ISA_BASE);
  clock_in();
  wr(kIntEnable, 0);
  wr(kIntClear, kAll);
  if (init_data != nullptr) {
    const auto* d = static_cast<const t_ISS2ISAInitData*>(init_data);
    wr(kControl, d->ulControl);
    wr(kTrigger, d->ulTrigger);
    wr(kList, d->ulList);
  }
  clock_out();
  return KID_OK;
}

t_kidError ISS2ISA2_01Reset(t_kidDevType type, t_kidDevInst inst, t_kidResetLevel, t_kidCancelAttrib) {
  ISS2ISA2_04Ioctl(type, inst, 2, 0);
  clock_in();
  wr(kControl, rd(kControl) | kReset);
  cpu_delay_ns(256 * kLoopTurnNs);
  wr(kControl, rd(kControl) & ~kReset);
  cpu_delay_ns(256 * kLoopTurnNs);
  wr(kControl, 0);
  wr(kTrigger, 0);
  wr(kList, 0);
  wr(kIntEnable, 0);
  clock_out();
  return KID_OK;
}

t_kidError ISS2ISA2_03Write(t_kidDevType, t_kidDevInst, t_kidIORB* first) {
  if (first == nullptr) return KID_ERR_BAD_FUNCTION;
  if ((first->ucMode & ISS2ISA_MODE_INTERRUPT) == 0) return KID_ERR_NOT_SUPPORTED;
  return RTB1_05AcceptIORB(first, elm()) == KID_ALL_ONES ? first->tErrorStatus : KID_OK;
}

t_kidIoctlResult ISS2ISA2_04Ioctl(t_kidDevType, t_kidDevInst, t_kidFuncCode code, t_kidArg arg) {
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
      INTC1_17RegisterIST(ISS2ISA_SOURCE, routing->pfnIST);
      break;
    }
    case 2:
      wr(kIntEnable, 0);
      wr(kIntClear, kAll);
      INTC1_18DeRegisterIST(ISS2ISA_SOURCE);
      RTB1_12ClearIOServTbl(elm(), ISS2ISA_BASE);
      break;
    case 3: r = RTB1_14SuspendIOService(elm()); break;
    case 4: r = RTB1_15ResumeIOService(elm()); break;
    case 5: elm()->pfnOnError = reinterpret_cast<t_KID1ERR>(arg); break;
    case 6:
      wr(kIntEnable, 0);
      wr(kIntClear, kAll);
      if (elm()->ptIORBRoot != nullptr) RTB1_18AbortService(elm());
      break;
    case 7:
    case 8: break;
    case 9: {
      auto* v = reinterpret_cast<t_ISS2ISAControlValues*>(arg);
      if (v == nullptr) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      v->usRegisterValue = static_cast<u16>((v->ucManualTrig & 1u) << 2 | (v->ucTriggerAnd & 1u) << 3 |
                                            (v->ucStopOnErr & 1u) << 4 | (v->ucResetErr & 1u) << 5);
      break;
    }
    case 10: {
      auto* v = reinterpret_cast<t_ISS2ISATriggerValues*>(arg);
      if (v == nullptr) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      const u8 flags[8] = {v->ucTrigOnCAM,  v->ucTrigOnJDU,  v->ucTrigOnVDE,  v->ucTrigOnIPP,
                           v->ucTrigOnADN0, v->ucTrigOnADN1, v->ucTrigOnADN2, v->ucTrigOnADN3};
      u16 value = 0;
      for (u32 i = 0; i < 8; ++i) value = static_cast<u16>(value | (flags[i] & 1u) << i);
      v->usRegisterValue = value;
      break;
    }
    case 11: {
      auto* e = reinterpret_cast<t_ISS2ISAErrorData*>(arg);
      if (e == nullptr) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      *e = t_ISS2ISAErrorData{rd(kErrorAddress), rd(kErrorExpected), rd(kErrorValue)};
      break;
    }
    case 12:
      if (arg == 0) r = KID_ERR_BAD_FUNCTION;
      else *reinterpret_cast<t_ISS2ISAStatus*>(arg) = rd(kStatus);
      break;
    case 13: wr(kControl, rd(kControl) | kEnable); break;
    default: r = KID_ERR_BAD_FUNCTION; break;
  }
  clock_out();
  return r;
}

void ISS2ISA1_05INTProgress(t_kidIOServTblElm* element, u32 progress) {
  if (progress == KID_PROGRESS_STOP) {
    const u32 saved = SC1_11SuspendInterrupts();
    INTC1_03DisableIID(ISS2ISA_SOURCE);
    wr(kIntEnable, 0);
    CGU1_38ResetDeviceBusy(CGU_DOMAIN_ISS, 0);
    SC1_12ResumeInterrupts(saved);
    CGU1_41CondDisableDeviceClock(CGU_DOMAIN_ISS, 0);
    return;
  }
  if (progress == KID_PROGRESS_START) {
    CGU1_44SetDeviceBusyEnabled(CGU_DOMAIN_ISS, 0);
    wr(kIntClear, kAll);
    wr(kIntEnable, kAll);
    INTC1_04EnableIID(ISS2ISA_SOURCE);
  }
  if (element->ptIORBRoot != nullptr) load(element->ptIORBRoot);
}

// Errors first (verification, then bus), the block's completion last. The status is not
// written back: reading it clears the unit's flags.
void ISS2ISA1_00IST(t_kidDevAddrTblElm* source) {
  t_kidIORB* b = elm()->ptIORBRoot;
  if (b == nullptr) {
    INTC1_19UnexpectedRequest(source, elm());
    return;
  }
  const u32 status = rd(kIntStatus);
  if ((status & kVerifyError) != 0) INTC1_23ExecOnError(source, elm(), ISS2ISA_ERR_VERIFY);
  if ((status & kBusError) != 0) INTC1_23ExecOnError(source, elm(), ISS2ISA_ERR_BUS);
  if ((status & kDone) != 0 && elm()->ptIORBRoot == b) RTB1_03WhenDoneProcessing(b, elm());
}
