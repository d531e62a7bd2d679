// `phone`: the handset on the host.
//
//   phone [--run SECONDS] [--trace FILE] [--state DIR] [--realtime] [--wait-tool]
//         [--panel LDR6A|LDR2B] [--keys SCRIPT] [--png FILE] [--cell ADDR:PORT] [--radio-pcap FILE]
//
// Boots the image on the virtual processor from its reset entry: the start-up code sets the
// chip up, offers a PC tool the starting-mode handshake on the first UART and calls the
// kernel configuration, which creates every pool, task and semaphore and starts the tasks;
// the background task then sends the environment process its start message. Each UART is
// a pty whose path is printed at start. With --run it runs headless for that many
// seconds of virtual time (as fast as the host allows) and exits; without it, it runs in
// real time until interrupted (Ctrl-C). --trace writes the platform log: one line per
// step, stamped with virtual time, identical for identical inputs. --state names the
// folder where what outlives a run is kept (default "phone-state" in the current
// directory; "--state none" keeps nothing). A NOR flash that no earlier run kept is a new
// chip as the production line programs it: the file volume formatted, the font of
// "/a/font" in it (the factory image the build makes, host/phone/factory_nor_image.cpp).
//
// The screen: --png writes the main display's frame buffer as PNG when the run ends (and,
// in real time, on SIGUSR1 or the terminal's 'p'). Keys: a key script (--keys) presses and
// releases keys and takes screenshots at given virtual times; in real time without a
// script, keys typed on the terminal tap the handset's keys. A script with a line it
// cannot take is refused before the run. There is no window: the PNG is the screen.
//
// The radio: --cell names the network's UDP address (the test cell program, for example);
// the DSP model's radio port then exchanges GSMTAP datagrams with it from 127.0.0.1:4729,
// closing each frame with a marker that the cell answers. --radio-pcap records every
// datagram the port sends and takes.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "key_script.h"
#include "keyboard.h"
#include "keypad/keypad_backend.h"
#include "lcd/lcd_backend.h"
#include "screen_png.h"
#include "kernel/rtk.h"
#include "klib/ost.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "platform/vtime.h"
#include "radio/radio_port.h"
#include "startup/startup.h"

namespace {

struct Options {
  bool timed = false;
  double run_seconds = 0;
  bool realtime = false;
  bool wait_tool = false;
  std::string trace;
  std::string state = "phone-state";
  LcdKind panel = LCD_KIND_LDR6A;
  std::string keys;
  std::string png;
  std::string cell;        // the network's address, ADDR:PORT
  std::string radio_pcap;
};

void usage(FILE* out) {
  std::fprintf(out,
               "usage: phone [--run SECONDS] [--trace FILE] [--state DIR] [--realtime] [--wait-tool]\n"
               "             [--panel LDR6A|LDR2B] [--keys SCRIPT] [--png FILE] [--cell ADDR:PORT] [--radio-pcap FILE]\n"
               "  --run SECONDS  run for SECONDS of virtual time, then exit (headless)\n"
               "  --trace FILE   write the platform log to FILE\n"
               "  --state DIR    keep what outlives a run in DIR (default phone-state; none: keep nothing)\n"
               "  --realtime     pace virtual time to the wall clock (default without --run)\n"
               "  --wait-tool    switch on only once a program has opened UART0 (a PC tool)\n"
               "  --panel KIND   the main display's controller on the board: LDR6A (default) or LDR2B\n"
               "  --keys SCRIPT  press keys and take screenshots at given virtual times (a key script:\n"
               "                 lines of 'SECONDS press|release|tap KEY [MS]' or 'SECONDS png FILE')\n"
               "  --png FILE     write the screen (240 x 320) as PNG to FILE when the run ends\n"
               "  --cell ADDR:PORT  the network's GSMTAP address (the radio port listens on 127.0.0.1:4729)\n"
               "  --radio-pcap FILE record the radio port's datagrams in FILE (pcap)\n"
               "  key names: %s\n%s",
               key_script_key_names().c_str(), keyboard_help());
}

bool parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool has_value = i + 1 < argc;
    if (std::strcmp(a, "--run") == 0 && has_value) {
      char* end = nullptr;
      o->run_seconds = std::strtod(argv[++i], &end);
      if (end == argv[i] || *end != '\0' || !(o->run_seconds >= 0) || o->run_seconds > 1e9) {
        std::fprintf(stderr, "phone: --run needs a number of seconds, not '%s'\n", argv[i]);
        return false;
      }
      o->timed = true;
    } else if (std::strcmp(a, "--trace") == 0 && has_value) {
      o->trace = argv[++i];
    } else if (std::strcmp(a, "--state") == 0 && has_value) {
      o->state = argv[++i];
      if (o->state == "none") o->state.clear();
    } else if (std::strcmp(a, "--realtime") == 0) {
      o->realtime = true;
    } else if (std::strcmp(a, "--wait-tool") == 0) {
      o->wait_tool = true;
    } else if (std::strcmp(a, "--panel") == 0 && has_value) {
      const char* kind = argv[++i];
      if (std::strcmp(kind, "LDR6A") == 0) {
        o->panel = LCD_KIND_LDR6A;
      } else if (std::strcmp(kind, "LDR2B") == 0) {
        o->panel = LCD_KIND_LDR2B;
      } else {
        std::fprintf(stderr, "phone: --panel takes LDR6A or LDR2B, not '%s'\n", kind);
        return false;
      }
    } else if (std::strcmp(a, "--keys") == 0 && has_value) {
      o->keys = argv[++i];
    } else if (std::strcmp(a, "--png") == 0 && has_value) {
      o->png = argv[++i];
    } else if (std::strcmp(a, "--cell") == 0 && has_value) {
      o->cell = argv[++i];
      const size_t colon = o->cell.rfind(':');
      if (colon == std::string::npos || colon == 0 || std::atoi(o->cell.c_str() + colon + 1) <= 0) {
        std::fprintf(stderr, "phone: --cell takes ADDR:PORT, not '%s'\n", o->cell.c_str());
        return false;
      }
    } else if (std::strcmp(a, "--radio-pcap") == 0 && has_value) {
      o->radio_pcap = argv[++i];
    } else if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      usage(stdout);
      std::exit(0);
    } else {
      std::fprintf(stderr, "phone: unknown or incomplete option '%s'\n", a);
      usage(stderr);
      return false;
    }
  }
  if (!o->timed) o->realtime = true;
  return true;
}

volatile std::sig_atomic_t g_png_asked = 0;
volatile std::sig_atomic_t g_quit_asked = 0;

void on_signal(int) {
  g_quit_asked = 1;
  machine_interrupt_run();
}
void on_png_signal(int) {
  g_png_asked = 1;
  machine_interrupt_run();
}
void on_png_key() {
  g_png_asked = 1;
  machine_interrupt_run();
}
void on_quit_key() {
  g_quit_asked = 1;
  machine_interrupt_run();
}

// The screen as PNG; a failure is told, the run goes on.
bool write_screen(const std::string& path) {
  std::string error;
  if (!screen_write_png(path.c_str(), lcd_backend_frame(), LCD_WIDTH, LCD_HEIGHT, &error)) {
    std::fprintf(stderr, "phone: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  machine_log("phone", "screen written to %s (%s, %s)", path.c_str(), lcd_kind_name(lcd_backend_kind()),
              lcd_backend_showing() ? "showing" : "dark");
  return true;
}

// The key script plays as the machine's own events: a key goes down at its virtual time
// even while the handset runs a long stretch (a busy wait) without coming back to the
// host's loop. A restart empties the event queue; the player then schedules again.
struct KeyPlayer {
  const std::vector<KeyScriptEvent>* events = nullptr;
  size_t next = 0;
};
KeyPlayer g_key_player;

void apply_key_event(const KeyScriptEvent& e) {
  switch (e.action) {
    case KEY_SCRIPT_PRESS:
      machine_log("phone", "key %s down", e.key->name);
      keypad_press(e.key);
      break;
    case KEY_SCRIPT_RELEASE:
      machine_log("phone", "key %s up", e.key->name);
      keypad_release(e.key);
      break;
    case KEY_SCRIPT_PNG: write_screen(e.file); break;
  }
}

void schedule_next_key_event();

void fire_key_event(void*) {
  apply_key_event((*g_key_player.events)[g_key_player.next++]);
  schedule_next_key_event();
}

void schedule_next_key_event() {
  const KeyPlayer& p = g_key_player;
  if (p.events == nullptr || p.next >= p.events->size()) return;
  const u64 at = std::max((*p.events)[p.next].at_ns, vtime_now_ns());
  vtime_schedule_at(at, fire_key_event, nullptr, "key script");
}

// The script's events due by now that have not fired (the run ended at their time).
void apply_due_key_events() {
  KeyPlayer& p = g_key_player;
  while (p.events != nullptr && p.next < p.events->size() && (*p.events)[p.next].at_ns <= vtime_now_ns()) {
    apply_key_event((*p.events)[p.next++]);
  }
}

// The chip's UARTs, each on a pty for a terminal or a PC tool.
void attach_uarts() {
  for (u32 i = 0; i < UART_MODEL_COUNT; ++i) {
    const char* path = uart_backend_attach_pty(uart_model(i));
    std::printf("phone: UART%u on %s\n", i, path != nullptr ? path : "(no pty on this host)");
  }
  std::fflush(stdout);
}

// The DSP model's antenna: to the network named by --cell, recorded by --radio-pcap.
bool open_radio(const Options& o) {
  if (o.cell.empty() && o.radio_pcap.empty()) return true;
  radio_port_open({.lockstep = !o.cell.empty()});
  if (!o.radio_pcap.empty() && !radio_port_record(o.radio_pcap.c_str())) {
    std::fprintf(stderr, "phone: cannot write the radio capture '%s'\n", o.radio_pcap.c_str());
    return false;
  }
  if (o.cell.empty()) return true;
  const size_t colon = o.cell.rfind(':');
  const std::string address = o.cell.substr(0, colon);
  RadioPortSocket socket;
  socket.listen_address = "127.0.0.1";
  socket.send_address = address.c_str();
  socket.send_port = static_cast<u16>(std::atoi(o.cell.c_str() + colon + 1));
  if (!radio_port_attach_socket(socket)) {
    std::fprintf(stderr, "phone: cannot reach the network at '%s' (listening on 127.0.0.1:4729)\n", o.cell.c_str());
    return false;
  }
  std::printf("phone: radio to %s\n", o.cell.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, &opt)) return 2;
  std::vector<KeyScriptEvent> key_events;
  if (!opt.keys.empty()) {
    std::string error;
    if (!key_script_load(opt.keys, &key_events, &error)) {
      std::fprintf(stderr, "phone: the key script is refused: %s\n", error.c_str());
      return 2;
    }
  }
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  std::signal(SIGUSR1, on_png_signal);

  // The state folder first: the board's models load what they keep when they are installed.
  // A flash that no earlier run left there comes from the production line.
  machine_set_state_dir(opt.state.c_str());
  board_set_factory_image(HANDSET_FACTORY_NOR_IMAGE);
  board_init();
  lcd_backend_fit(opt.panel);
  attach_uarts();
  if (!open_radio(opt)) return 1;
  if (opt.wait_tool && !uart_backend_wait_terminal(uart_model(0), 60 * 1000)) {
    std::fprintf(stderr, "phone: no program opened UART0 within 60 s\n");
    return 1;
  }
  machine_log_open(opt.trace.c_str());
  // The handset's trace goes into the platform log beside the platform's own lines.
  if (!opt.trace.empty()) machine_set_trace_sink(machine_trace_to_log);
  MachineConfig cfg{};
  cfg.realtime = opt.realtime;
  machine_power_on(&cfg, SetStackPointers);
  const bool keyboard = opt.realtime && opt.keys.empty() && keyboard_start(0, on_png_key, on_quit_key);

  const u64 limit = opt.timed ? static_cast<u64>(opt.run_seconds * 1e9) : ~0ull;
  int status = 0;
  g_key_player.events = &key_events;
  schedule_next_key_event();
  for (;;) {
    const MachineStop why = machine_run_until(limit);
    if (g_png_asked != 0) {
      g_png_asked = 0;
      write_screen(opt.png.empty() ? "screen.png" : opt.png);
    }
    if (why == MACHINE_STOP_TIME && g_quit_asked == 0 && vtime_now_ns() < limit) continue;
    if (why == MACHINE_STOP_RESTART) {
      std::printf("phone: restart (cause 0x%08X) at %.6f s\n", machine_restart_cause(), vtime_now_ns() / 1e9);
      if (vtime_now_ns() >= limit) break;  // the run is over: no new start
      machine_reset(din0_RestartEntry(machine_restart_cause()));
      schedule_next_key_event();
      continue;
    }
    if (why == MACHINE_STOP_HALT && machine_powered_off()) {
      std::printf("phone: switched off at %.6f s\n", vtime_now_ns() / 1e9);
    } else if (why == MACHINE_STOP_HALT) {
      std::printf("phone: halted with code 0x%08X at %.6f s\n", machine_halt_code(), vtime_now_ns() / 1e9);
      status = 1;
    }
    break;
  }
  if (keyboard) keyboard_stop();
  apply_due_key_events();
  if (!opt.png.empty() && !write_screen(opt.png)) status = 1;
  std::printf("phone: stopped after %.6f s of virtual time\n", vtime_now_ns() / 1e9);
  radio_port_close();
  machine_state_save();
  // The handset's own clocks as its frame treatment keeps them, beside virtual time.
  machine_log("phone", "stopped: the handset's system time is %llu ms, its kernel tick %u",
              static_cast<unsigned long long>(ost0_1GetSysTime()), Rtk80_14GetTickCounterValue());
  machine_log_open(nullptr);
  return status;
}
