// The analogue world of the board (see devices/accessories.h).
//
// What drivers rely on: the comparator bits of registers 6 and 7 changing together with
// the interrupt that announces the change, the jack's converter channel giving the
// headset's value while it is plugged and full scale while nothing is.
//
// The plugged state is the outside world's: it survives a power-on (a charger stays
// plugged over a restart); the comparator registers are set from it at every reset.
//
// Left out: the battery's discharge and the charge current following the charger's
// programming (tests set the converter values they want).
#include <array>

#include "chip/csl_backend.h"
#include "devices/accessories.h"
#include "devices/pmu.h"
#include "devices_internal.h"
#include "platform/machine.h"

namespace {

struct World {
  bool main_supply = false;
  bool second_supply = false;
  bool jig = false;
  bool headset = false;
  u16 headset_raw = 0;
  std::array<u16, 4> adc{{1500, 1000, 1182, 2047}};
};

World g_world;

constexpr u32 kReg6 = 6;
constexpr u32 kReg7 = 7;
constexpr u8 kJack = 0x04;
constexpr u8 kJigAbsent = 0x02;
constexpr u8 kMainPresent = 0x20;
constexpr u8 kSecondPresent = 0x08;
constexpr u8 kMainAbsent = 0x10;
constexpr u8 kSecondAbsent = 0x20;

u16 adc_value(void*, u32 channel) {
  if (channel == 3) return g_world.headset ? g_world.headset_raw : g_world.adc[3];
  return channel < 4 ? g_world.adc[channel] : 0;
}

}  // namespace

void acc_model_reset_comparators() {
  const World& w = g_world;
  pmu_model_set_bits(kReg6, static_cast<u8>((w.headset ? 0 : kJack) | (w.jig ? 0 : kJigAbsent) | (w.main_supply ? kMainPresent : 0)),
                     static_cast<u8>((w.headset ? kJack : 0) | (w.jig ? kJigAbsent : 0) | (w.main_supply ? 0 : kMainPresent)));
  pmu_model_set_bits(kReg7, static_cast<u8>((w.second_supply ? kSecondPresent : kSecondAbsent) | (w.main_supply ? 0 : kMainAbsent)),
                     static_cast<u8>((w.second_supply ? kSecondAbsent : kSecondPresent) | (w.main_supply ? kMainAbsent : 0)));
}

void board_accessories_install() { csl_model_set_adc_source(adc_value, nullptr); }

void acc_model_plug_supply(AccSupply input) {
  if (input == ACC_MAIN_INPUT) {
    g_world.main_supply = true;
    acc_model_reset_comparators();
    pmu_model_raise(22);
  } else {
    g_world.second_supply = true;
    acc_model_reset_comparators();
    pmu_model_raise(31);
  }
}

void acc_model_unplug_supply(AccSupply input) {
  if (input == ACC_MAIN_INPUT) {
    g_world.main_supply = false;
    acc_model_reset_comparators();
    pmu_model_raise(23);
  } else {
    g_world.second_supply = false;
    acc_model_reset_comparators();
    pmu_model_raise(30);
  }
}

void acc_model_plug_jig() {
  g_world.jig = true;
  acc_model_reset_comparators();
  pmu_model_raise(9);
}

void acc_model_unplug_jig() {
  g_world.jig = false;
  acc_model_reset_comparators();
  pmu_model_raise(8);
}

void acc_model_plug_headset(u16 raw) {
  g_world.headset = true;
  g_world.headset_raw = raw & 0xFFF;
  acc_model_reset_comparators();
  pmu_model_raise(10);
}

void acc_model_unplug_headset() {
  g_world.headset = false;
  acc_model_reset_comparators();
  pmu_model_raise(11);
}

void acc_model_set_adc(u32 channel, u16 raw) {
  if (channel >= 4) machine_fatal("accessories: no converter channel %u", channel);
  g_world.adc[channel] = raw & 0xFFF;
}

u16 acc_model_adc(u32 channel) { return adc_value(nullptr, channel); }
