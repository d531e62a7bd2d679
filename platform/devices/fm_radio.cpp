// The FM radio chip (devices/fm_radio.h): its command interface on I2C and the stations it
// hears.
#include "devices/fm_radio.h"

#include <algorithm>
#include <array>

#include "chip/iic_backend.h"
#include "devices/pmu.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u8 kRegCommand = 0;
constexpr u8 kRegResponse = 8;
constexpr u8 kRegInterrupt = 16;
constexpr u16 kIntDone = 1;
constexpr u16 kIntFailed = 2;
constexpr u16 kProduct = 0x4311;
constexpr u16 kFirmwareRelease = 3;
constexpr u32 kMaxScan = 32;

// How long the long operations take on the chip.
constexpr u64 kModeNs = 60 * VTIME_NS_PER_MS;
constexpr u64 kTuneNs = 30 * VTIME_NS_PER_MS;
constexpr u64 kMuteNs = 5 * VTIME_NS_PER_MS;
constexpr u64 kSearchNs = 150 * VTIME_NS_PER_MS;
constexpr u64 kScanNs = 600 * VTIME_NS_PER_MS;

const std::vector<FmStation> kDefaultStations = {
    {893, 55}, {917, 48}, {958, 62}, {980, 44}, {1040, 70}, {1067, 51},
};

struct ScanEntry {
  u16 channel;
  u16 level;
};

struct Chip {
  u8 reg = 0;
  bool reg_set = false;
  bool read_selection = false;
  std::vector<u8> command;   // bytes written to the command register by this selection
  std::vector<u8> response;  // the response register's bytes
  u32 response_pos = 0;
  u16 interrupt = 0;
  u32 interrupt_pos = 0;
  bool interrupt_read = false;
  bool powered = false;
  bool muted = false;
  u16 volume = 0;
  u16 mode = 0;
  u16 channel = 0;
  u16 band_low = 350;
  u16 band_high = 760;
  std::array<u16, 4> thresholds{};  // RSSI, noise continuous, noise final (kept)
  std::vector<ScanEntry> scan;
  std::vector<std::array<u16, 2>> registers;  // {register, value}
  std::vector<u16> commands;
  u32 fail_replies = 0;
  VtimeEventId pending = 0;
  u16 pending_channel = 0;  // the channel a running search ends on
  bool pending_ok = false;
};

Chip g_chip;
// The stations on the air (not the chip's state: a reset of the machine keeps them).
std::vector<FmStation> g_stations = kDefaultStations;

u16 station_units(u16 frequency) { return static_cast<u16>(2 * frequency - 1400); }  // 50 kHz above 70 MHz
u16 tuning_channel(u16 frequency) { return static_cast<u16>(2 * frequency - 1750); }

void put16(std::vector<u8>& out, u16 v) {
  out.push_back(static_cast<u8>(v >> 8));
  out.push_back(static_cast<u8>(v));
}

void finish(void*) {
  g_chip.pending = 0;
  if (g_chip.pending_ok) g_chip.channel = g_chip.pending_channel;
  g_chip.interrupt |= g_chip.pending_ok ? kIntDone : kIntFailed;
}

void start_long(u64 ns, bool ok, u16 channel_after) {
  if (g_chip.pending != 0) vtime_cancel(g_chip.pending);
  g_chip.pending_ok = ok;
  g_chip.pending_channel = channel_after;
  g_chip.pending = vtime_schedule_in(ns, finish, nullptr, "fm-chip");
}

bool audible(const FmStation& s) {
  const u16 units = station_units(s.frequency);
  return units >= g_chip.band_low && units <= g_chip.band_high && s.level >= g_chip.thresholds[0];
}

void search(bool up) {
  std::vector<FmStation> sorted = g_stations;
  std::sort(sorted.begin(), sorted.end(), [](const FmStation& a, const FmStation& b) { return a.frequency < b.frequency; });
  const FmStation* found = nullptr;
  if (up) {
    for (const FmStation& s : sorted) {
      if (audible(s) && tuning_channel(s.frequency) > g_chip.channel) {
        found = &s;
        break;
      }
    }
  } else {
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
      if (audible(*it) && tuning_channel(it->frequency) < g_chip.channel) {
        found = &*it;
        break;
      }
    }
  }
  start_long(kSearchNs, found != nullptr, found != nullptr ? tuning_channel(found->frequency) : 0);
}

void scan(u16 count) {
  std::vector<FmStation> sorted = g_stations;
  std::sort(sorted.begin(), sorted.end(), [](const FmStation& a, const FmStation& b) { return a.frequency < b.frequency; });
  g_chip.scan.clear();
  for (const FmStation& s : sorted) {
    if (g_chip.scan.size() >= std::min<u32>(count, kMaxScan)) break;
    if (audible(s)) g_chip.scan.push_back({static_cast<u16>(station_units(s.frequency) - g_chip.band_low), s.level});
  }
  start_long(kScanNs, !g_chip.scan.empty(), g_chip.channel);
}

// Runs the command block of one write to the command register.
void run_command() {
  const std::vector<u8>& c = g_chip.command;
  if (c.size() < 2) return;
  const u16 word = static_cast<u16>(c[0] << 8 | c[1]);
  auto param = [&c](u32 n) -> u16 {
    const u32 at = 2 + 2 * n;
    return at + 1 < c.size() ? static_cast<u16>(c[at] << 8 | c[at + 1]) : 0;
  };
  g_chip.commands.push_back(word);
  std::vector<u8> r;
  u16 reply = 0;
  switch (word) {
    case 0x0A09:  // power up
      g_chip.powered = true;
      break;
    case 0x0209:  // go to mode
      reply = 0x0208;
      g_chip.mode = param(0);
      start_long(kModeNs, g_chip.powered, g_chip.channel);
      break;
    case 0x0308:  // standby
      reply = 0x0308;
      g_chip.mode = 0;
      break;
    case 0x0408:  // power down
      g_chip.powered = false;
      g_chip.mode = 0;
      if (g_chip.pending != 0) vtime_cancel(g_chip.pending);
      g_chip.pending = 0;
      break;
    case 0x050A:
      reply = 0x0508;
      break;
    case 0x0608:  // version
      reply = 0x060E;
      for (u16 v : {u16{0x0001}, kProduct, u16{1}, kFirmwareRelease, u16{2}, u16{1}}) put16(r, v);
      break;
    case 0x080A: {
      reply = 0x0808;
      auto& regs = g_chip.registers;
      auto it = std::find_if(regs.begin(), regs.end(), [&](const auto& e) { return e[0] == param(0); });
      if (it == regs.end()) regs.push_back({param(0), param(1)});
      else (*it)[1] = param(1);
      break;
    }
    case 0x0111:
      reply = 0x0110;
      g_chip.volume = param(0);
      break;
    case 0x0411:
      reply = 0x0410;
      break;
    case 0x0312:  // mute (the newer chips signal its end)
      reply = 0x0310;
      g_chip.muted = param(0) != 0;
      start_long(kMuteNs, true, g_chip.channel);
      break;
    case 0x011B:
      reply = 0x0118;
      g_chip.band_low = param(1);
      g_chip.band_high = param(2);
      break;
    case 0x1E19:  // tune
      reply = 0x1E18;
      start_long(kTuneNs, g_chip.mode == 1, param(0));
      break;
    case 0x1F1C:  // embedded search
      reply = 0x1F18;
      g_chip.thresholds = {param(1), param(2), param(3), 0};
      search(param(0) == 1);
      break;
    case 0x201C:  // embedded scan
      reply = 0x2018;
      g_chip.thresholds = {param(1), param(2), param(3), 0};
      scan(param(0));
      break;
    case 0x2119: {  // scan results from an index
      reply = 0x211F;
      put16(r, static_cast<u16>(g_chip.scan.size()));
      for (u32 k = 0; k < 3; ++k) {
        const u32 i = param(0) + k;
        put16(r, i < g_chip.scan.size() ? g_chip.scan[i].channel : 0);
        put16(r, i < g_chip.scan.size() ? g_chip.scan[i].level : 0);
      }
      break;
    }
    case 0x1C18:  // stop a search or scan
      reply = 0x1C18;
      if (g_chip.pending != 0) vtime_cancel(g_chip.pending);
      g_chip.pending = 0;
      break;
    case 0x2718:  // state
      reply = 0x271C;
      put16(r, g_chip.channel);
      put16(r, g_chip.mode);
      put16(r, g_chip.pending != 0 ? 1 : 0);
      put16(r, 0);
      break;
    default:
      machine_log("fm-chip", "unknown command 0x%04X", word);
      reply = 0xFFFF;
      break;
  }
  if (g_chip.fail_replies > 0) {
    --g_chip.fail_replies;
    reply ^= 0x8000;
  }
  g_chip.response.clear();
  put16(g_chip.response, reply);
  g_chip.response.insert(g_chip.response.end(), r.begin(), r.end());
  g_chip.response_pos = 0;
}

bool fm_select(void*, bool read) {
  if (!read) {
    g_chip.reg_set = false;
    g_chip.command.clear();
  } else if (g_chip.reg == kRegResponse) {
    g_chip.response_pos = 0;
  } else if (g_chip.reg == kRegInterrupt) {
    g_chip.interrupt_pos = 0;
  }
  g_chip.read_selection = read;
  return true;
}

bool fm_write(void*, u8 byte) {
  if (!g_chip.reg_set) {
    g_chip.reg = byte;
    g_chip.reg_set = true;
    return true;
  }
  if (g_chip.reg != kRegCommand) return false;
  g_chip.command.push_back(byte);
  return true;
}

u8 fm_read(void*) {
  if (g_chip.reg == kRegResponse) {
    const u32 i = g_chip.response_pos++;
    return i < g_chip.response.size() ? g_chip.response[i] : 0;
  }
  if (g_chip.reg == kRegInterrupt) {
    const u32 i = g_chip.interrupt_pos++;
    g_chip.interrupt_read = true;
    return i == 0 ? static_cast<u8>(g_chip.interrupt >> 8) : i == 1 ? static_cast<u8>(g_chip.interrupt) : 0;
  }
  return 0;
}

void fm_stop(void*) {
  if (!g_chip.read_selection && g_chip.reg_set && g_chip.reg == kRegCommand) run_command();
  if (g_chip.read_selection && g_chip.interrupt_read) {
    g_chip.interrupt = 0;
    g_chip.interrupt_read = false;
  }
  g_chip.command.clear();
}

const IicDeviceOps kFmOps = {fm_select, fm_write, fm_read, fm_stop};

void fm_reset(void*) {
  if (g_chip.pending != 0) vtime_cancel(g_chip.pending);
  g_chip = Chip{};
}

}  // namespace

void fm_model_install() {
  g_chip = Chip{};
  iic_model_attach(0, FM_I2C_ADDRESS, &kFmOps, nullptr);
  machine_add_reset_hook(fm_reset, nullptr);
}

void fm_model_set_stations(const std::vector<FmStation>& stations) { g_stations = stations; }
u16 fm_model_channel() { return g_chip.channel; }
void fm_model_band(u16* low, u16* high) {
  *low = g_chip.band_low;
  *high = g_chip.band_high;
}
bool fm_model_powered() { return g_chip.powered; }
bool fm_model_muted() { return g_chip.muted; }
u16 fm_model_volume() { return g_chip.volume; }
u16 fm_model_register(u16 reg) {
  for (const auto& e : g_chip.registers) {
    if (e[0] == reg) return e[1];
  }
  return 0;
}
const std::vector<u16>& fm_model_commands() { return g_chip.commands; }
void fm_model_clear_commands() { g_chip.commands.clear(); }
void fm_model_fail_replies(u32 n) { g_chip.fail_replies = n; }
