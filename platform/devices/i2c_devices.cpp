// The devices on the board's first I2C bus (see devices/pmu.h).
//
// What drivers rely on: the register pointer set by the first byte written and moved by
// each byte, status registers 1..4 cleared by reading, the interrupt line following the
// unmasked status bits, registers 8..11 and 12..15 of the power code reaching registers
// 0..3 and 8..11 of the clock chip.
//
// The clock chip counts seconds in virtual time: registers 0..3 read the live counter
// byte by byte (a read that straddles a second may see the carry between two bytes, as on
// the chip); writing one of them sets that byte and restarts the second's prescaler. At
// every second it raises the power-management chip's interrupt 1 (second tick), at every
// counter multiple of 60 interrupt 2 (minute tick) and, when the counter equals the alarm
// registers 8..11, interrupt 3 (alarm). It is backed by its own battery: a reset of the
// machine leaves counter and alarm running, and with a state folder both outlive the run
// (the file "clock-chip": the counter, then the alarm, each four bytes little-endian).
// Without a kept state it starts at counter 0 (1970-01-01) with the alarm 0xFFFFFFFF.
// Registers 44 and 45 are the external SIM interface's (simcard/sim_supply.h): writes of
// register 44 reach the SIM supply model, register 45 reads as it says.
//
// Fault knob: the power-management chip refuses its address (pmu_model_refuse).
//
// Left out: what the regulator and charger values do (they are kept and logged).
#include <array>
#include <cstdio>
#include <cstring>

#include "chip/extint_backend.h"
#include "chip/iic_backend.h"
#include "devices/accessories.h"
#include "devices/pmu.h"
#include "devices_internal.h"
#include "platform/machine.h"
#include "platform/vtime.h"
#include "simcard/sim_supply.h"

namespace {

struct RegDevice {
  explicit RegDevice(const char* n) : name(n) {}
  const char* name;
  std::array<u8, 256> regs{};
  u32 size = 256;
  u32 pointer = 0;
  bool pointer_set = false;  // the first byte of a write selection is the register number
  bool has_registers = true;
  u32 refuse = 0;
  std::vector<u16> writes;
  std::vector<u8> raw;
  void (*on_read)(RegDevice* d, u32 reg) = nullptr;
  void (*on_write)(RegDevice* d, u32 reg) = nullptr;
  u8 (*read_reg)(RegDevice* d, u32 reg) = nullptr;  // a register whose value is live
};

RegDevice g_pmu{"pmu"};
RegDevice g_clock{"clock-chip"};
RegDevice g_amp{"amplifier"};
RegDevice g_raw{"raw"};

constexpr u32 kStatus0 = 1;
constexpr u32 kMask0 = 18;

bool irq_asserted() {
  for (u32 k = 0; k < 4; ++k) {
    if ((g_pmu.regs[kStatus0 + k] & ~g_pmu.regs[kMask0 + k]) != 0) return true;
  }
  return false;
}

// The chip's interrupt output: low (active) while an unmasked status bit is set.
void update_irq() { extint_model_set_line(PMU_IRQ_EXTINT_LINE, !irq_asserted()); }

void pmu_after_read(RegDevice* d, u32 reg) {
  if (reg >= kStatus0 && reg < kStatus0 + 4) d->regs[reg] = 0;
  update_irq();
}
constexpr u32 kSupplyReg = 5;
constexpr u8 kSupplyOff = 0x01;
constexpr u8 kAlarmStartFlag = 0x10;
constexpr u32 kOnkeyReg = 6;
constexpr u8 kOnkeyReleased = 0x01;
constexpr u8 kStatusOnkeyStart = 0x10;
constexpr u8 kStatusAlarmStart = 0x08;

struct Onkey {
  bool pressed = false;
  VtimeEventId held_event = 0;
};
Onkey g_onkey;
PmuStart g_start = PMU_START_ONKEY;

void pmu_after_write(RegDevice* d, u32 reg) {
  // The external SIM interface's control register drives the SIM supply model.
  if (reg == SIM_SUPPLY_REG_CONTROL) sim_supply_write(static_cast<u8>(reg), d->regs[reg]);
  // Register 5 bit 0: the chip switches the supply off.
  if (reg == kSupplyReg && (d->regs[reg] & kSupplyOff) != 0) machine_power_off();
  update_irq();
}

bool dev_select(void* ctx, bool read) {
  auto* d = static_cast<RegDevice*>(ctx);
  if (d->refuse > 0) {
    --d->refuse;
    return false;
  }
  if (!read) d->pointer_set = false;
  return true;
}

bool dev_write(void* ctx, u8 byte) {
  auto* d = static_cast<RegDevice*>(ctx);
  if (!d->has_registers) {
    d->raw.push_back(byte);
    return true;
  }
  if (!d->pointer_set) {
    d->pointer = byte;
    d->pointer_set = true;
    return true;
  }
  const u32 reg = d->pointer % d->size;
  d->regs[reg] = byte;
  d->writes.push_back(static_cast<u16>((reg << 8) | byte));
  d->pointer = reg + 1;
  if (d->on_write != nullptr) d->on_write(d, reg);
  return true;
}

u8 dev_read(void* ctx) {
  auto* d = static_cast<RegDevice*>(ctx);
  const u32 reg = d->pointer % d->size;
  const u8 v = d->read_reg != nullptr ? d->read_reg(d, reg) : d->regs[reg];
  d->pointer = reg + 1;
  if (d->on_read != nullptr) d->on_read(d, reg);
  return v;
}

void dev_stop(void*) {}

const IicDeviceOps kOps = {dev_select, dev_write, dev_read, dev_stop};

// ---- the clock chip's counter -----------------------------------------------------------------------
constexpr u32 kPmuSecondInterrupt = 1;
constexpr u32 kPmuMinuteInterrupt = 2;
constexpr u32 kPmuAlarmInterrupt = 3;
constexpr u32 kClockCounterReg = 0;
constexpr u32 kClockAlarmReg = 8;

struct ClockCounter {
  u32 base = 0;          // the counter at base_ns
  u64 base_ns = 0;       // when the second's prescaler last restarted
  u32 alarm = 0xFFFFFFFF;
  VtimeEventId tick = 0;
};
ClockCounter g_counter;

void raise_pmu(u32 interrupt);

u32 clock_live() {
  const u64 now = vtime_now_ns();
  if (now < g_counter.base_ns) return g_counter.base;
  return g_counter.base + static_cast<u32>((now - g_counter.base_ns) / VTIME_NS_PER_S);
}

void clock_on_tick(void*);

void clock_schedule() {
  if (g_counter.tick != 0) vtime_cancel(g_counter.tick);
  const u64 now = vtime_now_ns();
  const u64 done = now < g_counter.base_ns ? 0 : (now - g_counter.base_ns) / VTIME_NS_PER_S;
  g_counter.tick = vtime_schedule_at(g_counter.base_ns + (done + 1) * VTIME_NS_PER_S, clock_on_tick, nullptr,
                                     "clock-chip second");
}

void clock_on_tick(void*) {
  g_counter.tick = 0;
  const u32 count = clock_live();
  raise_pmu(kPmuSecondInterrupt);
  if (count % 60 == 0) raise_pmu(kPmuMinuteInterrupt);
  if (count == g_counter.alarm) raise_pmu(kPmuAlarmInterrupt);
  clock_schedule();
}

void clock_rebase(u32 count) {
  g_counter.base = count;
  g_counter.base_ns = vtime_now_ns();
  clock_schedule();
}

u8 clock_read_reg(RegDevice* d, u32 reg) {
  if (reg < kClockCounterReg + 4) return static_cast<u8>(clock_live() >> (8 * reg));
  if (reg >= kClockAlarmReg && reg < kClockAlarmReg + 4) return static_cast<u8>(g_counter.alarm >> (8 * (reg - kClockAlarmReg)));
  return d->regs[reg];
}

void clock_set_byte(u32 reg, u8 value) {
  if (reg < kClockCounterReg + 4) {
    const u32 shift = 8 * reg;
    clock_rebase((clock_live() & ~(0xFFu << shift)) | (static_cast<u32>(value) << shift));
  } else if (reg >= kClockAlarmReg && reg < kClockAlarmReg + 4) {
    const u32 shift = 8 * (reg - kClockAlarmReg);
    g_counter.alarm = (g_counter.alarm & ~(0xFFu << shift)) | (static_cast<u32>(value) << shift);
  }
}

void clock_after_write(RegDevice* d, u32 reg) { clock_set_byte(reg, d->regs[reg]); }

// The battery keeps the chip counting through a reset of the machine; the event queue was
// emptied, so the next second is scheduled again (a power-on starts the clock from 0).
void clock_reset(void*) {
  const u32 count = vtime_now_ns() < g_counter.base_ns ? g_counter.base : clock_live();
  g_counter.tick = 0;
  clock_rebase(count);
}

void put32(u8* b, u32 v) {
  for (u32 i = 0; i < 4; ++i) b[i] = static_cast<u8>(v >> (8 * i));
}
u32 get32(const u8* b) { return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<u32>(b[3]) << 24); }

void clock_save(void*) {
  const std::string path = machine_state_path("clock-chip");
  if (path.empty()) return;
  u8 bytes[8];
  put32(bytes, clock_live());
  put32(bytes + 4, g_counter.alarm);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(bytes, 1, sizeof bytes, f) != sizeof bytes) {
    machine_log("clock-chip", "cannot write %s", path.c_str());
  }
  if (f != nullptr) std::fclose(f);
}

void clock_load() {
  const std::string path = machine_state_path("clock-chip");
  if (path.empty()) return;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return;  // nothing kept yet
  u8 bytes[8];
  if (std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes) {
    g_counter.base = get32(bytes);
    g_counter.alarm = get32(bytes + 4);
  } else {
    machine_log("clock-chip", "%s: short file, counter starts at 0", path.c_str());
  }
  std::fclose(f);
}

void reset_devices(void*) {
  for (RegDevice* d : {&g_pmu, &g_clock, &g_amp, &g_raw}) {
    d->regs.fill(0);
    d->pointer = 0;
    d->pointer_set = false;
    d->refuse = 0;
    d->writes.clear();
    d->raw.clear();
  }
  for (u32 k = 0; k < 4; ++k) g_pmu.regs[kMask0 + k] = 0xFF;
  g_pmu.regs[SIM_SUPPLY_REG_STATUS] = sim_supply_read(SIM_SUPPLY_REG_STATUS);
  acc_model_reset_comparators();
  // What powered the chip up, as its status registers tell it; the on-key is let go.
  if (g_onkey.held_event != 0) vtime_cancel(g_onkey.held_event);
  g_onkey.held_event = 0;
  g_onkey.pressed = false;
  g_pmu.regs[kOnkeyReg] |= kOnkeyReleased;
  switch (g_start) {
    case PMU_START_ONKEY: g_pmu.regs[kStatus0] |= kStatusOnkeyStart; break;
    case PMU_START_ALARM:
      g_pmu.regs[kStatus0] |= kStatusAlarmStart;
      g_pmu.regs[kSupplyReg] |= kAlarmStartFlag;
      break;
    case PMU_START_OTHER: break;
  }
  update_irq();
}

void raise_pmu(u32 interrupt) { pmu_model_raise(interrupt); }

void onkey_held(void*) {
  g_onkey.held_event = 0;
  if (g_onkey.pressed) pmu_model_raise(PMU_IRQ_ONKEY_HELD_1S);
}

}  // namespace

// Shared with the accessory model (accessories.cpp).
void pmu_model_set_bits(u32 reg, u8 set, u8 clear) {
  g_pmu.regs[reg] = static_cast<u8>((g_pmu.regs[reg] | set) & ~clear);
}

void board_i2c_devices_install() {
  g_pmu.size = PMU_NB_REGS;
  g_pmu.on_read = pmu_after_read;
  g_pmu.on_write = pmu_after_write;
  g_raw.has_registers = false;
  g_clock.read_reg = clock_read_reg;
  g_clock.on_write = clock_after_write;
  iic_model_attach(0, PMU_I2C_ADDRESS, &kOps, &g_pmu);
  iic_model_attach(0, CLOCK_CHIP_I2C_ADDRESS, &kOps, &g_clock);
  iic_model_attach(0, AMP_I2C_ADDRESS, &kOps, &g_amp);
  iic_model_attach(0, RAW_I2C_ADDRESS, &kOps, &g_raw);
  machine_add_reset_hook(reset_devices, nullptr);
  reset_devices(nullptr);
  clock_load();
  machine_add_reset_hook(clock_reset, nullptr);
  machine_add_state_saver(clock_save, nullptr);
}

void pmu_model_set_start(PmuStart start) { g_start = start; }

void pmu_model_press_onkey() {
  if (g_onkey.pressed) return;
  g_onkey.pressed = true;
  g_pmu.regs[kOnkeyReg] &= static_cast<u8>(~kOnkeyReleased);
  pmu_model_raise(PMU_IRQ_ONKEY_PRESSED);
  g_onkey.held_event = vtime_schedule_in(VTIME_NS_PER_S, onkey_held, nullptr, "pmu-onkey");
}

void pmu_model_release_onkey() {
  if (!g_onkey.pressed) return;
  g_onkey.pressed = false;
  if (g_onkey.held_event != 0) vtime_cancel(g_onkey.held_event);
  g_onkey.held_event = 0;
  g_pmu.regs[kOnkeyReg] |= kOnkeyReleased;
  pmu_model_raise(PMU_IRQ_ONKEY_RELEASED);
}

u8 pmu_model_reg(u32 reg) { return reg < PMU_NB_REGS ? g_pmu.regs[reg] : 0; }
void pmu_model_set_reg(u32 reg, u8 value) {
  if (reg >= PMU_NB_REGS) machine_fatal("pmu: no register %u", reg);
  g_pmu.regs[reg] = value;
  update_irq();
}
void pmu_model_raise(u32 interrupt) {
  if (interrupt >= 32) machine_fatal("pmu: no interrupt %u", interrupt);
  g_pmu.regs[kStatus0 + interrupt / 8] |= static_cast<u8>(1u << (interrupt % 8));
  update_irq();
}
const std::vector<u16>& pmu_model_writes() { return g_pmu.writes; }
void pmu_model_clear_writes() { g_pmu.writes.clear(); }
void pmu_model_refuse(u32 n) { g_pmu.refuse = n; }
bool pmu_model_irq_asserted() { return irq_asserted(); }
u8 clock_chip_model_reg(u32 reg) { return clock_read_reg(&g_clock, reg & 0xFF); }
void clock_chip_model_set_reg(u32 reg, u8 value) {
  g_clock.regs[reg & 0xFF] = value;
  clock_set_byte(reg & 0xFF, value);
}
u32 clock_chip_model_counter() { return clock_live(); }
void clock_chip_model_set_counter(u32 count) { clock_rebase(count); }
u32 clock_chip_model_alarm() { return g_counter.alarm; }
void clock_chip_model_set_alarm(u32 alarm) { g_counter.alarm = alarm; }
u8 amp_model_reg(u32 reg) { return g_amp.regs[reg & 0xFF]; }
const std::vector<u8>& raw_device_model_bytes() { return g_raw.raw; }
