// The backlight chip on a two-wire line driven by software: GPIO bank 0, pin 12 the clock
// and pin 13 the data line.
//
// The chip decodes what the pins do: a START (data falling while the clock is high and
// driven), then bytes of 8 bits, most significant first, each bit taken at the clock's
// rising edge, and a ninth clock during which it pulls the data line low (acknowledge)
// while the master has released it (an input); the END is the data line rising while the
// clock is high. A transaction whose first byte is not 0x64 is ignored. The bytes after the
// address are logged as one transaction at the END.
//
// Fault knob: the next n bytes are not acknowledged (backlight_model_refuse).
//
// Left out: what the bytes do to the lights and the camera supplies.
#include <vector>

#include "chip/gpio_backend.h"
#include "devices/pmu.h"
#include "devices_internal.h"
#include "platform/machine.h"

namespace {

constexpr u32 kBank = 0;
constexpr u32 kClock = 12;
constexpr u32 kData = 13;
constexpr u8 kAddress = 0x64;

struct Backlight {
  bool clock = true;
  bool data = true;
  bool in_transaction = false;
  u32 bits = 0;
  u8 byte = 0;
  bool ack_phase = false;
  std::vector<u8> bytes;
  std::vector<std::vector<u8>> transactions;
  u32 refuse = 0;
  bool pulling = false;
};

Backlight g_bl;

void release_data() {
  g_bl.pulling = false;
  gpio_model_set_input(kBank, kData, true);
}

void watch(void*, u32, u32 output, u32 direction) {
  Backlight& b = g_bl;
  const bool clock = ((direction >> kClock) & 1u) != 0 ? ((output >> kClock) & 1u) != 0 : true;
  const bool data_driven = ((direction >> kData) & 1u) != 0;
  const bool data = data_driven ? ((output >> kData) & 1u) != 0 : !b.pulling;
  if (clock && b.clock && data != b.data && data_driven) {
    if (!data) {  // START
      b.in_transaction = true;
      b.bits = 0;
      b.byte = 0;
      b.ack_phase = false;
      b.bytes.clear();
    } else if (b.in_transaction) {  // END
      b.in_transaction = false;
      if (!b.bytes.empty() && b.bytes[0] == kAddress) {
        b.transactions.emplace_back(b.bytes.begin() + 1, b.bytes.end());
      }
    }
  } else if (clock && !b.clock && b.in_transaction) {  // rising edge
    if (b.ack_phase) {
      b.ack_phase = false;
    } else {
      b.byte = static_cast<u8>((b.byte << 1) | (data ? 1 : 0));
      if (++b.bits == 8) {
        b.bytes.push_back(b.byte);
        b.bits = 0;
        b.byte = 0;
        b.ack_phase = true;
      }
    }
  } else if (!clock && b.clock && b.in_transaction) {  // falling edge
    if (b.ack_phase) {
      const bool ours = b.bytes.empty() || b.bytes[0] == kAddress;
      if (b.refuse > 0) {
        --b.refuse;
      } else if (ours) {
        b.pulling = true;
        gpio_model_set_input(kBank, kData, false);
      }
    } else if (b.pulling) {
      release_data();
    }
  }
  b.clock = clock;
  b.data = data_driven ? data : !b.pulling;
}

void reset(void*) {
  g_bl = Backlight{};
  release_data();
}

}  // namespace

void board_backlight_install() {
  gpio_model_watch(kBank, watch, nullptr);
  machine_add_reset_hook(reset, nullptr);
  reset(nullptr);
}

const std::vector<std::vector<u8>>& backlight_model_transactions() { return g_bl.transactions; }
void backlight_model_clear() { g_bl.transactions.clear(); }
void backlight_model_refuse(u32 n) { g_bl.refuse = n; }
