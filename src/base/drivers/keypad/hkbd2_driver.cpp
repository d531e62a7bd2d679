// The keypad handler's interrupt side: its initialiser, the scanner's start with the ring
// of two request blocks, their completion, and the headset key's line. The completion
// and the line routine run in interrupt context and only send messages to HKBD.
#include "drivers/kbs.h"
#include "drivers/pins.h"
#include "env/env.h"
#include "init/defense.h"
#include "keypad/hkbd.h"
#include "startup/din_int.h"
#include "trace/trace.h"

u8 v_int_state = 0;
u16 v_prev_scancode = 0;
u16 v_multi_pressed_scancode = 0;
u8 v_bool_Key_Pressed_Continously = 0;
u8 v_IsHashKeyPress = 0;

namespace {

constexpr u8 hkbd_KBSInitData = 0x13;  // press and release interrupts, debounce field 2
constexpr u8 kRawMode = 0x12;          // raw events, interrupt mode
constexpr u16 kRamdumpKeys = 0x0511;
constexpr u16 kHashKey = 0x0104;
constexpr u16 kNotInTable = 0xFFFF;
constexpr u32 kEarKeyLine = 12;
constexpr u32 kEarKeyGroup = 1;  // external-interrupt group of the headset key's line

t_KBSEvent v_kbdEvent[2];
t_kidIORB v_kbdIORB[2];

void send_scan(t_OperationType op, u16 scan) {
  auto* m = static_cast<t_hkbd_Msg*>(RtkGetMemory(sizeof(t_hkbd_Msg)));
  m->a_Body[0] = static_cast<u8>(scan);
  m->a_Body[1] = static_cast<u8>(scan >> 8);
  m->a_Body[2] = 0;
  m->a_Body[3] = 0;
  Rtk05_2SendMsgToProcess(HKBD_PROCESS, HKBD_PROCESS, op, m);
}

void clear_interrupt_side() {
  v_int_state = 0;
  v_prev_scancode = 0;
  v_multi_pressed_scancode = 0;
  v_bool_Key_Pressed_Continously = 0;
  v_IsHashKeyPress = 0;
}

}  // namespace

void hkbd0_1Initialization() {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(HKBD_PROCESS, &instance);
  for (u8& m : a_hkbd_KeyMode) m = 0;
  v_hkbd_TooManyKeyMessages = 0;
  vp_SaveKey = nullptr;
  v_hkbd_Scancode_bufferized = 0;
  v_hdkb_u8Flags = 0;
  gv_IsKeyTraceOK = 0;
  gv_IsKeyTraceOnOff = 0;
  gv_IsEarKeyPressed = 0;
  gv_EdKeyPressed = 0;
  v_hkbd_ShortLong_Timeout = 103;
  v_hkbd_Repeat_Timeout = 22;
  clear_interrupt_side();
  for (u32 i = 0; i < 3; ++i) {
    v_hkb_Mailbox[i] = Rtk06_3DetermineTaskNumber(a_hkbd_ProcessToScan[i]);
    a_hkd_MsgInMailBox[i] = 0;
  }
  // The headset key's line reports both edges; its group is served by the external
  // interrupts' routine, hooked once and then enabled.
  if (a_din1_AddrPtrInt[kEarKeyGroup].ulState == DIN_INT_UNIT_INIT) {
    din2_05SetInterruptFunction(DIN_MASK_EXTINT1, EXTINT1_00IST, a_din1_AddrPtrInt[kEarKeyGroup].usLevel,
                                DIN_INT_MODE_TABLE, 0);
  }
  din2_57EnaIntEXTINT1();
  const t_EXTINTCFGInitData both_edges{2, 0, 1, 0};
  kid3_04Ioctl(EXTINT, kEarKeyLine, 4, reinterpret_cast<t_kidArg>(&both_edges));
  const t_kidRegisterFunc f{kEarKeyLine, hkbd1_18EarKeyExtInterruptFct};
  kid3_04Ioctl(EXTINT, kEarKeyGroup, 3, reinterpret_cast<t_kidArg>(&f));
}

bool hkbd2_0InitKidKeyboardDriver() {
  kid3apiSetup(KBS, KBS2_00Init, KBS2_01Reset, KBS2_02Read, nullptr, KBS2_04Ioctl);
  if (kid3_00Init(KBS, 0, &hkbd_KBSInitData) != KID_OK) return false;
  if (din2_34EnaIntKBSUnit() != 1) return false;
  clear_interrupt_side();
  for (u32 i = 0; i < 2; ++i) {
    t_kidIORB& b = v_kbdIORB[i];
    b = t_kidIORB{};
    b.pucDataStart = reinterpret_cast<u8*>(&v_kbdEvent[i]);
    b.slLen = sizeof(t_KBSEvent);
    b.ucMode = kRawMode;
    b.ucDirection = KID_DIR_FROM_DEVICE;
    b.pfnWhenDone = hkbd2_1WhenDone;
    b.ptIORBChain = &v_kbdIORB[1 - i];
    b.ucDmaCfgIdx = KID_NONE;
    b.ucDmaChannelID = KID_NONE;
  }
  return kid3_02Read(KBS, 0, &v_kbdIORB[0]) == KID_OK;
}

t_kidError hkbd2_1WhenDone(t_kidIORB* block) {
  const auto* event = reinterpret_cast<const t_KBSEvent*>(block->pucDataStart);
  const u16 scan = static_cast<u16>((event->ucColumn << 8) | event->ucRow);
  if (v_hen_RamdumpOn == 1 && (scan & kRamdumpKeys) == kRamdumpKeys) {
    din3_0GeneralDefense(DIN_FATAL, HKBD_ERR_RAMDUMP, 0, 0);  // a RAM dump asked from the keypad
  }
  if (event->usKind == KBS_EVENT_PRESS && v_int_state == 0) {
    v_IsHashKeyPress = scan == kHashKey ? 1 : 0;
    v_int_state = 1;
    v_prev_scancode = hkbd1_9CheckScanCode(scan) != nullptr ? scan : kNotInTable;
    send_scan(HKBD_KEY_PRESSED, scan);
  } else if (event->usKind == KBS_EVENT_RELEASE && v_int_state == 1) {
    v_IsHashKeyPress = 0;
    v_int_state = 0;
    if (scan != 0 && v_prev_scancode != kNotInTable) {
      // Another key is still held.
      v_multi_pressed_scancode = scan;
      if (scan != v_prev_scancode && hkbd1_9CheckScanCode(scan) != nullptr) {
        v_bool_Key_Pressed_Continously = 1;
      } else {
        v_int_state = 1;
      }
    }
    if (v_int_state == 0) send_scan(HKBD_KEY_RELEASED, scan);
    if (v_bool_Key_Pressed_Continously == 1) {
      v_bool_Key_Pressed_Continously = 0;
      v_int_state = 1;
      din3_0GeneralDefense(DIN_NON_FATAL, HKBD_ERR_CONTINUOUS, 0, 0);
      send_scan(HKBD_KEY_PRESSED, v_multi_pressed_scancode);
      v_prev_scancode = v_multi_pressed_scancode;
    }
  }
  return KID_OK;
}

void hkbd1_18EarKeyExtInterruptFct() {
  const bool released = kid3_04Ioctl(EXTINT, kEarKeyLine, 7, 0) == GPIO_HIGH;
  gv_IsEarKeyPressed = released ? 0 : 1;
  send_scan(released ? HKBD_KEY_RELEASED : HKBD_KEY_PRESSED, HKBD_SCAN_HEADSET);
}
