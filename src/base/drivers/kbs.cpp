// Keypad scanner driver (see drivers/kbs.h).
//
// The interrupt routine runs with IRQ and FIQ masked from its first register read to the
// re-arm of the flags, so that an event that comes meanwhile stays pending for the next
// interrupt (the source is level-sensitive).
#include "drivers/kbs.h"

#include "drivers/cgu.h"
#include "drivers/intc.h"
#include "platform/bus.h"

namespace {

constexpr u32 kCtrl = 0x0;
constexpr u32 kStatus = 0x4;
constexpr u32 kIrq = 0x8;
constexpr u8 kResetCtrl = 0x18;  // every interrupt off, debounce field 3
constexpr u8 kCtrlMask = 0x3F;

const t_KBSInstance& unit() { return katKBS_TableOfInstances[0]; }
u32 base() { return unit().ulBase; }
void rearm() { hw_write8(base() + kIrq, KBS_IRQ_REARM); }

void unregister_source() {
  INTC1_03DisableIID(unit().ulSource);
  INTC1_18DeRegisterIST(unit().ulSource);
}

}  // namespace

const t_KBSInstance katKBS_TableOfInstances[1] = {{KBS_BASE, KBS_SOURCE, CGU_SC_KBS}};
t_kidIOServTblElm atIOServTbl_KBS;

const s8 kacKBS_XlateKeyCode[32] = {
    -1, 0,  1,  -1, 2,  -1, -1, -1, 3,  -1, -1, -1, -1, -1, -1, -1,
    4,  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

void KBS1_01SetDebounceTime(u32 milliseconds) {
  if (milliseconds < 4) milliseconds = 4;
  if (milliseconds > 28) milliseconds = 28;
  const u8 field = static_cast<u8>(milliseconds / 4);
  const u32 saved = SC1_11SuspendInterrupts();
  const u8 ctrl = hw_read8(base() + kCtrl);
  hw_write8(base() + kCtrl, static_cast<u8>((ctrl & ~(7u << KBS_CTRL_DEBOUNCE_SHIFT)) | (field << KBS_CTRL_DEBOUNCE_SHIFT)));
  SC1_12ResumeInterrupts(saved);
}

s32 KBS1_02TranslateKeycode(t_KBSEvent* event) {
  if (event->ucRow == 0 && event->ucColumn == 0) return 0;
  const s8 row = event->ucRow < 32 ? kacKBS_XlateKeyCode[event->ucRow] : -1;
  const s8 column = event->ucColumn < 32 ? kacKBS_XlateKeyCode[event->ucColumn] : -1;
  if (row < 0 || column < 0) return -1;
  event->ucRow = static_cast<u8>(row);
  event->ucColumn = static_cast<u8>(column);
  return row * 5 + column + 1;
}

void KBS1_00IST(t_kidDevAddrTblElm* source) {
  t_kidIOServTblElm* e = &atIOServTbl_KBS;
  const u32 saved = SC1_11SuspendInterrupts();
  const u8 pending = static_cast<u8>(~hw_read8(base() + kIrq) & KBS_IRQ_REARM);
  const u16 status = hw_read16(base() + kStatus);
  const u8 ctrl = hw_read8(base() + kCtrl);
  t_kidIORB* block = e->ptIORBRoot;
  if (block == nullptr) {
    INTC1_19UnexpectedRequest(source, e);
  } else if ((ctrl & KBS_CTRL_ERROR) != 0 && (pending & KBS_IRQ_ERROR) != 0) {
    INTC1_23ExecOnError(source, e, KBS_ERR_SCANNER);
  } else {
    auto* event = reinterpret_cast<t_KBSEvent*>(block->pucDataWork);
    *event = t_KBSEvent{0, static_cast<u8>(status & 0x1F), static_cast<u8>((status >> 5) & 0x1F)};
    u16 kind = 0;
    bool empty_press = false;
    if ((pending & KBS_IRQ_PRESS) != 0 && (ctrl & KBS_CTRL_PRESS) != 0) {
      if (event->ucRow == 0 || event->ucColumn == 0) {
        empty_press = true;
      } else {
        kind = KBS_EVENT_PRESS;
      }
    }
    if (!empty_press && (pending & KBS_IRQ_RELEASE) != 0 && (ctrl & KBS_CTRL_RELEASE) != 0) {
      kind = static_cast<u16>(kind + KBS_EVENT_RELEASE);
    }
    // A press and a release together, or nothing enabled: the event is dropped.
    if (!empty_press && (kind == KBS_EVENT_PRESS || kind == KBS_EVENT_RELEASE)) {
      event->usKind = kind;
      if ((block->ucMode & KBS_MODE_RAW) != 0 || KBS1_02TranslateKeycode(event) >= 0) {
        RTB1_03WhenDoneProcessing(block, e);
      } else {
        INTC1_23ExecOnError(source, e, KBS_ERR_TRANSLATION);
      }
    }
  }
  rearm();
  SC1_12ResumeInterrupts(saved);
}

t_kidError KBS2_00Init(t_kidDevType, t_kidDevInst instance, const void* init_data) {
  if (instance != 0) return KID_ERR_BAD_FUNCTION;
  RTB1_12ClearIOServTbl(&atIOServTbl_KBS, base());
  CGU1_34DeviceClockEnable(CGU_DOMAIN_SC, unit().ulClockMask);
  rearm();
  if (init_data != nullptr) hw_write8(base() + kCtrl, static_cast<u8>(*static_cast<const u8*>(init_data) & kCtrlMask));
  return KID_OK;
}

t_kidError KBS2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel, t_kidCancelAttrib) {
  if (instance != 0) return KID_ERR_BAD_FUNCTION;
  KBS2_04Ioctl(type, instance, 2, 0);
  hw_write8(base() + kCtrl, kResetCtrl);
  CGU1_35DeviceClockDisable(CGU_DOMAIN_SC, unit().ulClockMask);
  return KID_OK;
}

t_kidError KBS2_02Read(t_kidDevType, t_kidDevInst instance, t_kidIORB* first) {
  if (instance != 0 || first == nullptr) return KID_ERR_BAD_FUNCTION;
  const u32 accepted = RTB1_05AcceptIORB(first, &atIOServTbl_KBS);
  if (accepted == KID_ALL_ONES) return first->tErrorStatus;
  if (accepted == 1) rearm();
  return KID_OK;
}

t_kidIoctlResult KBS2_04Ioctl(t_kidDevType, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg) {
  if (instance != 0) return KID_ERR_BAD_FUNCTION;
  t_kidIOServTblElm* e = &atIOServTbl_KBS;
  switch (code) {
    case 1: {
      const auto* r = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
      e->pfnOnError = r->pfnOnError;
      e->pfnProgress = r->pfnProgress;
      INTC1_17RegisterIST(unit().ulSource, r->pfnIST);
      INTC1_01SetPriorityLevel(unit().ulSource, r->usIMode, r->usILevel);
      INTC1_04EnableIID(unit().ulSource);
      return KID_OK;
    }
    case 2:
      unregister_source();
      return KID_OK;
    case 3: return RTB1_18AbortService(e);
    case 4: KBS1_01SetDebounceTime(static_cast<u32>(arg)); return KID_OK;
    case 5:
      *reinterpret_cast<u32*>(arg) = ((hw_read8(base() + kCtrl) >> KBS_CTRL_DEBOUNCE_SHIFT) & 7u) * 4u;
      return KID_OK;
    case 6: e->pfnOnError = reinterpret_cast<t_KID1ERR>(arg); return KID_OK;
    default: return KID_ERR_BAD_FUNCTION;
  }
}
