// Key scripts (docs/formats/key-script.md): what `phone --keys FILE` does to the keypad,
// and when, in virtual time.
//
//   # a comment; blank lines are skipped
//   2.000  press    5          the key goes down at 2 s
//   2.500  release  5
//   3.000  tap      UP 150     down at 3 s, up 150 ms later (100 ms when not given)
//   4.000  png      screen.png the screen as PNG at 4 s
//
// Times are seconds of virtual time since power-on; events run in the order of their
// times (for equal times, in the order of the file). Keys are the board's labels
// (keypad/keypad_backend.h), in any letter case.
#pragma once

#include <string>
#include <vector>

#include "base/types.h"
#include "keypad/keypad_backend.h"

enum KeyScriptAction : u8 { KEY_SCRIPT_PRESS, KEY_SCRIPT_RELEASE, KEY_SCRIPT_PNG };

struct KeyScriptEvent {
  u64 at_ns;
  KeyScriptAction action;
  const KeypadKey* key;  // press and release
  std::string file;      // png
  u32 line;
};

// Parses a script. False, with a message naming the script and its line, on the first
// line it cannot take; nothing is returned then.
bool key_script_parse(const std::string& text, const std::string& name, std::vector<KeyScriptEvent>* events,
                      std::string* error);
bool key_script_load(const std::string& path, std::vector<KeyScriptEvent>* events, std::string* error);
// The board's key labels, separated by spaces (for messages and --help).
std::string key_script_key_names();
