// The card side of the flash-card interface, scriptable by tests (the card model comes
// with the card handler).
#pragma once

#include <vector>

#include "base/types.h"

// The card's answer to a command: responded false is a command time-out; otherwise the
// response words (a short response in word 0).
struct FciCardAnswer {
  bool responded;
  u32 response[4];
};
// Called for each command sent (index = bits 0..5 of the command register).
typedef FciCardAnswer (*FciCardFn)(void* ctx, u32 index, u32 argument);
void fci_model_set_card(FciCardFn fn, void* ctx);
// Bytes the card gives to the next data reads; bytes data writes gave the card.
void fci_model_card_data(const std::vector<u8>& bytes);
const std::vector<u8>& fci_model_card_received();
// The card clock in Hz as the registers and the clock unit's divider set it (0 when off).
u32 fci_model_card_clock_hz();
// Fault knob: started commands never end (no status at all).
void fci_model_hang_commands(bool hang);
