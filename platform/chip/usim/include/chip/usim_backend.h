// The SIM interface's card slot and inspection: the backend face.
//
// What sits in the slot is a card model (platform/simcard) or a test's own card: it is
// given the interface's contacts as callbacks (supply, reset, clock, characters on the I/O
// line) and answers on the I/O line with usim_model_card_char(). Characters on the line
// take virtual time: each side times its characters with its own elementary time unit
// (etu); when the two etus differ by more than 5 % the receiver sees a framing error
// instead of the character (a speed the two did not agree on).
#pragma once

#include "base/types.h"

struct UsimCardOps {
  void (*supply)(void* card, bool on);       // VCC switched
  void (*reset)(void* card, bool released);  // RST high (released) or low (held)
  void (*clock)(void* card, u32 hz);         // CLK frequency; 0 = stopped
  // A character from the interface, complete on the line now, sent at etu_ns per etu. The
  // card answers false to signal a parity error (it wants the character again).
  bool (*receive)(void* card, u8 byte, u64 etu_ns);
};

// Puts a card in the slot (null ops: the slot is empty). The card-presence line follows
// usim_model_set_presence(); a card is told the present state of the contacts at once.
void usim_model_attach_card(const UsimCardOps* ops, void* card);
// The card-presence switch of the slot: a change raises the presence interrupt.
void usim_model_set_presence(bool present);
bool usim_model_presence();

// The card sends a character; called when the character is complete on the line. A
// character with parity_error set arrives with a parity error.
void usim_model_card_char(u8 byte, u64 etu_ns, bool parity_error);

// ---- inspection ------------------------------------------------------------------------------
bool usim_model_vcc();
bool usim_model_reset_released();
u32 usim_model_card_clock_hz();  // 0 while the clock is stopped
bool usim_model_clock_stopped_high();
u64 usim_model_etu_ns();         // the interface's etu as programmed
u32 usim_model_guard_etu();      // extra guard time N
u32 usim_model_chars_sent();     // characters put on the line since reset
u32 usim_model_chars_received();
