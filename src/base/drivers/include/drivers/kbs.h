// Keypad scanner driver (device type KBS, one instance): each press or release interrupt
// of the scanner becomes a four-byte key event in the active request block.
//
// The keypad handler keeps a ring of request blocks queued for good; each event finishes
// one block and the next one of the ring becomes active. In raw mode (block mode bit
// 0x10) the event carries the scanner's one-hot row and column patterns; otherwise their
// indices 0..4, and a pattern of several keys goes to the element's error path with 15.
#pragma once

#include "drivers/kid.h"

constexpr u32 KBS_BASE = 0x50308000;
constexpr u32 KBS_SOURCE = 16;

// KBS_ctrl bits.
constexpr u8 KBS_CTRL_PRESS = 0x01;
constexpr u8 KBS_CTRL_RELEASE = 0x02;
constexpr u8 KBS_CTRL_ERROR = 0x04;
constexpr u8 KBS_CTRL_DEBOUNCE_SHIFT = 3;  // 3-bit field, in units of 4 ms
// KBS_irq bits (0 while the event is pending); writing 7 re-arms all three.
constexpr u8 KBS_IRQ_PRESS = 0x01;
constexpr u8 KBS_IRQ_RELEASE = 0x02;
constexpr u8 KBS_IRQ_ERROR = 0x04;
constexpr u8 KBS_IRQ_REARM = 0x07;

constexpr u8 KBS_MODE_RAW = 0x10;  // ucMode: the event keeps the one-hot patterns

// The key event at a block's working pointer.
struct t_KBSEvent {
  u16 usKind;     // KBS_EVENT_PRESS, KBS_EVENT_RELEASE
  u8 ucRow;       // one-hot pattern (raw) or index 0..4
  u8 ucColumn;
};
static_assert(sizeof(t_KBSEvent) == 4, "a key event is four bytes");
constexpr u16 KBS_EVENT_PRESS = 1;
constexpr u16 KBS_EVENT_RELEASE = 2;

// Errors given to the element's error path.
constexpr t_kidError KBS_ERR_SCANNER = 10;      // the scanner's error interrupt
constexpr t_kidError KBS_ERR_TRANSLATION = 15;  // several keys in one row or column

struct t_KBSInstance {
  u32 ulBase;
  u32 ulSource;
  u32 ulClockMask;  // domain 0 of the clock unit
};
extern const t_KBSInstance katKBS_TableOfInstances[1];
extern t_kidIOServTblElm atIOServTbl_KBS;
// Pattern (0..31) to index: 1 -> 0, 2 -> 1, 4 -> 2, 8 -> 3, 16 -> 4, any other -1.
extern const s8 kacKBS_XlateKeyCode[32];

// Init: argument a pointer to one control byte, or null.
t_kidError KBS2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError KBS2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidError KBS2_02Read(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
// Codes: 1 routing (t_kidSetRoutingServ, source 16), 2 unregister, 3 abort the service,
// 4 debounce time (argument: milliseconds), 5 read it (argument: u32* receiving the field
// times 4), 6 error callback (argument: the t_KID1ERR); others 64.
t_kidIoctlResult KBS2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);

// Clamps to 4..28 ms and writes the field (ms / 4) into the control register.
void KBS1_01SetDebounceTime(u32 milliseconds);
// 0 for an empty event, -1 when a pattern is not a single bit, else row x 5 + column + 1;
// the indices replace the patterns only on success.
s32 KBS1_02TranslateKeycode(t_KBSEvent* event);
void KBS1_00IST(t_kidDevAddrTblElm* source);
