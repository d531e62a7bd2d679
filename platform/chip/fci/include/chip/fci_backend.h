// The card side of the flash-card interface: what plugs into the slot. A card model (the
// board's SD/MMC card, devices/sdcard.h) attaches a table of three functions; a test may
// instead script the command path alone with one function.
#pragma once

#include <vector>

#include "base/types.h"

// The card's answer to a command: responded false is a command time-out; otherwise the
// response words (a short response in word 0, a long one most significant word first) and
// whether its CRC fails.
struct FciCardAnswer {
  bool responded;
  u32 response[4];
  bool crc_error = false;
};

// A data phase: the bytes the card gave (a read) or took (a write) of those asked for
// (fewer is a data time-out), and whether the last block's CRC failed.
struct FciDataResult {
  u32 bytes;
  bool crc_error;
};

struct FciCardOps {
  // A command sent (index = bits 0..5 of the command register).
  FciCardAnswer (*command)(void* ctx, u32 index, u32 argument);
  // The host reads `length` bytes in blocks of `block` bytes into out.
  FciDataResult (*read)(void* ctx, u8* out, u32 length, u32 block);
  // The host wrote `length` bytes in blocks of `block` bytes.
  FciDataResult (*write)(void* ctx, const u8* data, u32 length, u32 block);
};

// Attaches a card (null: the slot is empty). Replaces a scripted command function.
void fci_model_attach_card(const FciCardOps* ops, void* ctx);
// Scripts the command path alone (no data): called for each command sent.
typedef FciCardAnswer (*FciCardFn)(void* ctx, u32 index, u32 argument);
void fci_model_set_card(FciCardFn fn, void* ctx);
// The card clock in Hz as the registers and the clock unit's divider set it (0 when off).
u32 fci_model_card_clock_hz();
// Fault knob: started commands never end (no status at all).
void fci_model_hang_commands(bool hang);
