// Keys from the terminal while `phone` runs in real time: each key typed is a tap of a
// handset key (down, and up 150 ms of virtual time later).
#pragma once

// Takes the terminal on `fd` into raw mode and watches it; false when fd is no terminal.
// `on_png` runs for the key that asks for a screenshot, `on_quit` for the one that quits.
bool keyboard_start(int fd, void (*on_png)(), void (*on_quit)());
// Puts the terminal back as it was.
void keyboard_stop();
// The key map, for --help.
const char* keyboard_help();
