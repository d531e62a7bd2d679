// The keypad on the board: the labelled keys of the scanner's 5 x 5 matrix, the headset
// key on external interrupt line 12 (high at rest, low while pressed) and the on-key (ON)
// on the power-management chip, for tests and the `phone` program (key scripts and the
// keyboard).
//
// The labels are the board's: which key a label is reaches the handset only as its
// position in the matrix (the keypad handler's table gives it its meaning).
#pragma once

#include "base/types.h"

struct KeypadKey {
  const char* name;  // the label, as key scripts write it ("5", "STAR", "UP", "HEADSET")
  u8 row;            // matrix position (unused for the headset key)
  u8 column;
  bool headset;      // the headset key's line instead of the matrix
  bool onkey = false;  // the on-key, wired to the power-management chip
};

u32 keypad_key_count();
const KeypadKey* keypad_key(u32 index);
// The key of a label, whatever its letter case; null for none.
const KeypadKey* keypad_find(const char* name);

void keypad_press(const KeypadKey* key);
void keypad_release(const KeypadKey* key);
bool keypad_is_down(const KeypadKey* key);
// Opens every key (matrix and headset).
void keypad_release_all();

// Wires the headset key's line (high at rest). Called once by board_init.
void board_keypad_install();
