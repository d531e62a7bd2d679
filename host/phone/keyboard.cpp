// Keys from the terminal (see keyboard.h).
#include "keyboard.h"

#include <termios.h>
#include <unistd.h>

#include "keypad/keypad_backend.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u64 kHoldNs = 150 * VTIME_NS_PER_MS;

struct Map {
  char c;
  const char* key;
};
constexpr Map kMap[] = {
    {'0', "0"}, {'1', "1"}, {'2', "2"}, {'3', "3"}, {'4', "4"}, {'5', "5"}, {'6', "6"}, {'7', "7"},
    {'8', "8"}, {'9', "9"}, {'*', "STAR"}, {'#', "HASH"}, {'\r', "OK"}, {'\n', "OK"}, {'s', "SEND"},
    {'e', "END"}, {'[', "SOFT_LEFT"}, {']', "SOFT_RIGHT"}, {'+', "VOL_UP"}, {'-', "VOL_DOWN"},
    {'c', "CAMERA"}, {'h', "HEADSET"},
};

int g_fd = -1;
termios g_saved{};
bool g_raw = false;
void (*g_on_png)() = nullptr;
void (*g_on_quit)() = nullptr;
int g_escape = 0;  // 0 none, 1 after ESC, 2 after ESC [

void release(void* arg) { keypad_release(static_cast<const KeypadKey*>(arg)); }

void tap(const char* name) {
  const KeypadKey* key = keypad_find(name);
  if (key == nullptr || keypad_is_down(key)) return;
  keypad_press(key);
  vtime_schedule_in(kHoldNs, release, const_cast<KeypadKey*>(key), "keyboard-release");
}

void on_byte(char c) {
  if (g_escape == 1) {
    g_escape = c == '[' ? 2 : 0;
    return;
  }
  if (g_escape == 2) {
    g_escape = 0;
    switch (c) {
      case 'A': tap("UP"); break;
      case 'B': tap("DOWN"); break;
      case 'C': tap("RIGHT"); break;
      case 'D': tap("LEFT"); break;
      default: break;
    }
    return;
  }
  if (c == 0x1B) {
    g_escape = 1;
    return;
  }
  if (c == 'p') {
    if (g_on_png != nullptr) g_on_png();
    return;
  }
  if (c == 'q' || c == 0x03) {
    if (g_on_quit != nullptr) g_on_quit();
    return;
  }
  for (const Map& m : kMap) {
    if (m.c == c) tap(m.key);
  }
}

void on_readable(void*, int fd) {
  char buf[64];
  const ssize_t n = read(fd, buf, sizeof buf);
  for (ssize_t i = 0; i < n; ++i) on_byte(buf[i]);
}

}  // namespace

bool keyboard_start(int fd, void (*on_png)(), void (*on_quit)()) {
  if (isatty(fd) == 0 || tcgetattr(fd, &g_saved) != 0) return false;
  termios raw = g_saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) return false;
  g_fd = fd;
  g_raw = true;
  g_on_png = on_png;
  g_on_quit = on_quit;
  machine_watch_fd(fd, on_readable, nullptr);
  return true;
}

void keyboard_stop() {
  if (!g_raw) return;
  machine_unwatch_fd(g_fd);
  tcsetattr(g_fd, TCSANOW, &g_saved);
  g_raw = false;
}

const char* keyboard_help() {
  return "  keys from the terminal (real time): 0-9 * # digits, star and hash; arrows UP DOWN LEFT RIGHT;\n"
         "    Enter OK; s SEND; e END; [ ] SOFT_LEFT SOFT_RIGHT; + - VOL_UP VOL_DOWN; c CAMERA;\n"
         "    h HEADSET; p the screen as PNG (the --png file, else screen.png); q or Ctrl-C quits\n";
}
