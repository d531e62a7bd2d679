// GPIO model: five banks of 32 pins (bases 0x50304000, 0x50305000, 0x5030D000,
// 0x5030E000, 0x5030F000).
//
// Registers implemented per bank (32-bit): 0x00 input levels (read only), 0x04 output
// levels, 0x08 direction (1 = output). The input register shows, for each pin, the level
// it drives when it is an output, else the level the outside world applies (backend).
// Reset: outputs, directions and outside levels 0.
//
// What drivers rely on: read-back of outputs and directions for their read-modify-write
// under masked interrupts, and input levels.
//
// Devices on the board that are driven through pins (a two-wire line toggled by software)
// watch a bank: after every write of its output or direction register the watcher sees
// the bank's new output and direction words (gpio_model_watch).
//
// Left out: pin multiplexing (the system controller holds it, the driver checks it),
// pulls, open drain, GPIO interrupts (external interrupts are a model of their own).
#include <array>

#include "chip/gpio.h"
#include "chip/gpio_backend.h"
#include "chip/model_util.h"
#include "platform/bus.h"
#include "platform/machine.h"

namespace {

struct Bank {
  u32 output = 0;
  u32 direction = 0;
  u32 outside = 0;  // levels applied to the pins from outside
};

std::array<Bank, GPIO_MODEL_BANKS> g_banks;

struct Watcher {
  u32 bank;
  GpioWatchFn fn;
  void* ctx;
};
std::array<Watcher, 8> g_watchers{};
u32 g_nb_watchers = 0;

void notify(const Bank& b) {
  const u32 bank = static_cast<u32>(&b - g_banks.data());
  for (u32 i = 0; i < g_nb_watchers; ++i) {
    if (g_watchers[i].bank == bank) g_watchers[i].fn(g_watchers[i].ctx, bank, b.output, b.direction);
  }
}

u32 input_levels(const Bank& b) { return (b.output & b.direction) | (b.outside & ~b.direction); }

u32 gpio_read(void* model, u32 offset, u32 width) {
  const Bank& b = *static_cast<Bank*>(model);
  switch (offset) {
    case 0x00: return input_levels(b);
    case 0x04: return b.output;
    case 0x08: return b.direction;
    default: chip_bad_access("gpio", "read", offset, width);
  }
}

void gpio_write(void* model, u32 offset, u32 value, u32 width) {
  Bank& b = *static_cast<Bank*>(model);
  switch (offset) {
    case 0x00: return;  // input levels: read only
    case 0x04: b.output = value; notify(b); return;
    case 0x08: b.direction = value; notify(b); return;
    default: chip_bad_access("gpio", "write", offset, width);
  }
}

constexpr BusDeviceOps kGpioOps = {gpio_read, gpio_write};

void gpio_reset(void*) {
  for (Bank& b : g_banks) {
    b.output = 0;
    b.direction = 0;
  }
}

Bank& bank_of(u32 bank, u32 pin) {
  if (bank >= GPIO_MODEL_BANKS || pin > 31) machine_fatal("gpio: no pin %u of bank %u", pin, bank);
  return g_banks[bank];
}

}  // namespace

void gpio_model_init() {
  for (u32 i = 0; i < GPIO_MODEL_BANKS; ++i) bus_map(GPIO_MODEL_BASE[i], 0x1000, &kGpioOps, &g_banks[i], "gpio");
  machine_add_reset_hook(gpio_reset, nullptr);
}

void gpio_model_set_input(u32 bank, u32 pin, bool high) {
  Bank& b = bank_of(bank, pin);
  if (high) {
    b.outside |= 1u << pin;
  } else {
    b.outside &= ~(1u << pin);
  }
}

bool gpio_model_pin(u32 bank, u32 pin) { return ((input_levels(bank_of(bank, pin)) >> pin) & 1u) != 0; }
u32 gpio_model_output(u32 bank) { return bank_of(bank, 0).output; }
u32 gpio_model_direction(u32 bank) { return bank_of(bank, 0).direction; }

void gpio_model_watch(u32 bank, GpioWatchFn fn, void* ctx) {
  if (bank >= GPIO_MODEL_BANKS) machine_fatal("gpio: no bank %u", bank);
  for (u32 i = 0; i < g_nb_watchers; ++i) {
    if (g_watchers[i].bank == bank && g_watchers[i].fn == fn && g_watchers[i].ctx == ctx) return;
  }
  if (g_nb_watchers == g_watchers.size()) machine_fatal("gpio: too many watchers");
  g_watchers[g_nb_watchers++] = Watcher{bank, fn, ctx};
}
