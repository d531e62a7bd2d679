// The FM radio chip's driver (fm/dfm.h): bus adaptor, command layer and operations.
#include <array>
#include <cstring>

#include "fm/dfm.h"
#include "fm/hfm.h"
#include "i2c/hi2c.h"
#include "klib/ost.h"
#include "trace/trace.h"

t_FMTuneStatus v_FMTuneStatus;
t_ChanList v_ChanList;
u16 gv_subBandScanOngoing = FM_NO_SUBBAND;
u16 gv_radio_volume = 31;
DFM_GEN_version_struct v_DfmVersion;

namespace {

constexpr u32 kMaxBusHandles = 2;
std::array<DFM_BUS_handle, kMaxBusHandles> s_BusHandles;
u32 s_BusHandlesUsed = 0;
DFM_DRIVER_handle s_DriverHandle;
bool s_DriverHandleUsed = false;

DFM_BUS_handle* s_FmBus = nullptr;
DFM_BUS_handle* s_FmBus2 = nullptr;  // created with the driver, not used
DFM_DRIVER_handle* s_Fm = nullptr;

constexpr u8 kFmAddress = 0x22;
constexpr u8 kFmAddress2 = 0x0A;
constexpr u32 kScanTable = 32;
constexpr u32 kScanPollLimit = 150;
constexpr u32 kSearchPollLimit = 30;

// Sub-band base frequencies of the scan results.
constexpr u16 kSubBandBase[3] = {875, 945, 1015};

// ---- bus adaptor ----------------------------------------------------------------------------------
u32 register_bytes(const DFM_BUS_handle* h, u16 reg, u8* out) {
  if (h->addr_mode == I2C_BUS_ADDR_1) {
    out[0] = static_cast<u8>(reg);
    return 1;
  }
  if (h->addr_mode == I2C_BUS_ADDR_2) {
    out[0] = static_cast<u8>(reg >> 8);
    out[1] = static_cast<u8>(reg);
    return 2;
  }
  return 0;
}

// ---- command layer ----------------------------------------------------------------------------------
struct CommandRow {
  u16 word;
  u16 reply;       // the expected reply word
  u8 reply_bytes;  // bytes read from the response register (0: no reply)
  bool check;      // the reply word is compared
};

// Writes the command block (word and `n` parameters) and reads its reply into `reply`
// (at least row.reply_bytes bytes, the words in host order).
u8 command(DFM_DRIVER_handle* d, const CommandRow& row, std::initializer_list<u16> params, u16* reply = nullptr) {
  if (d == nullptr) return DFM_ERR_ARG;
  if (d->busy) return DFM_ERR_BUSY;
  d->busy = true;
  u32 n = 0;
  d->command[n++] = row.word;
  for (u16 p : params) d->command[n++] = p;
  u8 r = d->write(d->bus, DFM_REG_COMMAND, d->command, 2 * n);
  if (r == DFM_OK && row.reply_bytes > 0) {
    u16 local[8] = {};
    u16* into = reply != nullptr ? reply : local;
    r = d->read(d->bus, DFM_REG_RESPONSE, into, row.reply_bytes);
    if (r == DFM_OK && row.check && into[0] != row.reply) r = DFM_ERR_REPLY;
  }
  d->busy = false;
  return r;
}

constexpr CommandRow kPowerUp{0x0A09, 0, 0, false};
constexpr CommandRow kGotoMode{0x0209, 0x0208, 2, true};
constexpr CommandRow kStandby{0x0308, 0, 2, false};
constexpr CommandRow kPowerDown{0x0408, 0, 0, false};
constexpr CommandRow kConfiguration{0x050A, 0x0508, 2, true};
constexpr CommandRow kVersion{0x0608, 0x060E, 14, true};
constexpr CommandRow kRegister{0x080A, 0x0808, 2, true};
constexpr CommandRow kVolume{0x0111, 0x0110, 2, true};
constexpr CommandRow kDac{0x0411, 0x0410, 2, true};
constexpr CommandRow kMute{0x0312, 0x0310, 2, true};
constexpr CommandRow kBand{0x011B, 0x0118, 2, true};
constexpr CommandRow kTune{0x1E19, 0x1E18, 2, true};
constexpr CommandRow kSearch{0x1F1C, 0x1F18, 2, true};
constexpr CommandRow kScan{0x201C, 0x2018, 2, true};
constexpr CommandRow kScanResult{0x2119, 0x211F, 16, true};
constexpr CommandRow kStop{0x1C18, 0x1C18, 2, true};
constexpr CommandRow kState{0x2718, 0x271C, 10, true};

// ---- operations ----------------------------------------------------------------------------------
void sleep_ms(u32 ms) { ost1_1StartTaskTimer(ms, 0, 0); }

u16 channel_of(u16 frequency) { return static_cast<u16>(2 * frequency - 2 * FM_FREQ_MIN); }

bool read_interrupts(u16* value) { return DFM_DRIVER_get_interrupt_register(s_Fm, value) == DFM_OK; }

// Polls the interrupt register every `period` ms, at most `times` times, for bit 0.
bool poll_done(u32 period, u32 times) {
  for (u32 k = 0; k < times; ++k) {
    sleep_ms(period);
    u16 v = 0;
    if (read_interrupts(&v) && (v & DFM_INT_DONE) != 0) return true;
  }
  return false;
}

bool newer_chip() {
  return v_DfmVersion.product_id == 0x4311 || (v_DfmVersion.product_id == 0x4310 && v_DfmVersion.firmware_release > 3);
}

}  // namespace

// ---- bus adaptor ------------------------------------------------------------------------------------
u16 I2C_swap_u16(u16 v) { return static_cast<u16>((v >> 8) | (v << 8)); }

void I2c_swap_u16_buffer(u16* words, u32 count) {
  for (u32 k = 0; k < count; ++k) words[k] = I2C_swap_u16(words[k]);
}

u8 I2C_BUS_create(u8 bus, u8 address, u32 owner, u8 addr_mode, DFM_BUS_handle** out) {
  if (out == nullptr) return DFM_ERR_ARG;
  if (s_BusHandlesUsed >= kMaxBusHandles) return DFM_ERR_BUS;
  DFM_BUS_handle* h = &s_BusHandles[s_BusHandlesUsed++];
  *h = DFM_BUS_handle{bus, address, addr_mode, owner, false};
  *out = h;
  return DFM_OK;
}

u8 I2C_BUS_read(DFM_BUS_handle* h, u16 reg, void* buffer, u32 length) {
  if (h == nullptr || buffer == nullptr || length == 0) return DFM_ERR_ARG;
  if (h->busy) return DFM_ERR_BUSY;
  h->busy = true;
  u8 address[2];
  const u32 n = register_bytes(h, reg, address);
  u8* bytes = static_cast<u8*>(buffer);
  u8 result = 0;
  const u32 sr = mc_rtk_save_disable_int();
  hi2c3_4SendReadReqRepeatedStart(DFM_I2C_SEMAPHORE, static_cast<t_ProcessName>(h->owner), h->address, address, n,
                                  length, bytes, &result);
  mc_rtk_restore_int(sr);
  h->busy = false;
  if (result != 1) return DFM_ERR_BUS;
  // The chip sends its words high byte first.
  for (u32 k = 0; k + 1 < length; k += 2) {
    const u16 w = static_cast<u16>(bytes[k] << 8 | bytes[k + 1]);
    std::memcpy(bytes + k, &w, 2);
  }
  return DFM_OK;
}

u8 I2C_BUS_write(DFM_BUS_handle* h, u16 reg, void* words, u32 length) {
  if (h == nullptr || words == nullptr || length == 0 || length > I2C_BUS_MAX_WRITE) return DFM_ERR_ARG;
  if (h->busy) return DFM_ERR_BUSY;
  h->busy = true;
  u8 bytes[2 + I2C_BUS_MAX_WRITE];
  const u32 n = register_bytes(h, reg, bytes);
  auto* w = static_cast<u16*>(words);
  for (u32 k = 0; k < length / 2; ++k) {
    bytes[n + 2 * k] = static_cast<u8>(w[k] >> 8);
    bytes[n + 2 * k + 1] = static_cast<u8>(w[k]);
  }
  if (length % 2 != 0) bytes[n + length - 1] = static_cast<u8>(w[length / 2]);
  I2c_swap_u16_buffer(w, length / 2);  // the caller's buffer now holds the bus order
  u8* p = bytes;
  u8 result = 0;
  const u32 sr = mc_rtk_save_disable_int();
  hi2c3_1SendWriteReq(DFM_I2C_SEMAPHORE, static_cast<t_ProcessName>(h->owner), h->address, n + length, &p, &result);
  mc_rtk_restore_int(sr);
  h->busy = false;
  return result == 1 ? DFM_OK : DFM_ERR_BUS;
}

// ---- command layer ----------------------------------------------------------------------------------
u8 DFM_DRIVER_create(DFM_BUS_handle* bus, DFM_DRIVER_handle** out) {
  if (out == nullptr || bus == nullptr) return DFM_ERR_ARG;
  if (s_DriverHandleUsed) return DFM_ERR_BUS;
  s_DriverHandleUsed = true;
  s_DriverHandle = DFM_DRIVER_handle{bus, false, I2C_BUS_read, I2C_BUS_write, {}};
  *out = &s_DriverHandle;
  return DFM_OK;
}

u8 DFM_GEN_PowerUp(DFM_DRIVER_handle* d) { return command(d, kPowerUp, {0x375D}); }
u8 DFM_GEN_GotoMode(DFM_DRIVER_handle* d, u16 mode) { return command(d, kGotoMode, {mode}); }
u8 DFM_GEN_GotoStandby(DFM_DRIVER_handle* d) { return command(d, kStandby, {}); }
u8 DFM_GEN_GotoPowerDown(DFM_DRIVER_handle* d) { return command(d, kPowerDown, {}); }
u8 DFM_GEN_SetConfiguration(DFM_DRIVER_handle* d, u16 gpio, u16 interrupt) {
  return command(d, kConfiguration, {gpio, interrupt});
}
u8 DFM_GEN_GetVersion(DFM_DRIVER_handle* d, DFM_GEN_version_struct* out) {
  u16 r[7] = {};
  const u8 e = command(d, kVersion, {}, r);
  if (e == DFM_OK && out != nullptr) *out = DFM_GEN_version_struct{r[1], r[2], r[3], r[4], r[5], r[6]};
  return e;
}
u8 DFM_GEN_SetRegisterValue(DFM_DRIVER_handle* d, u16 reg, u16 value) { return command(d, kRegister, {reg, value}); }
u8 DFM_AUP_SetVolume(DFM_DRIVER_handle* d, u16 volume) { return command(d, kVolume, {volume}); }
u8 DFM_AUP_SetAudioDAC(DFM_DRIVER_handle* d, u16 mode) { return command(d, kDac, {mode}); }
u8 DFM_AUP_SetMute(DFM_DRIVER_handle* d, u16 mute) { return command(d, kMute, {mute, 1}); }
u8 DFM_FMR_TN_SetBand(DFM_DRIVER_handle* d, u16 low, u16 high) { return command(d, kBand, {3, low, high}); }
u8 DFM_FMR_SP_Tune_SetChannel(DFM_DRIVER_handle* d, u16 channel) { return command(d, kTune, {channel}); }
u8 DFM_FMR_SP_Search_Embedded_Start(DFM_DRIVER_handle* d, u16 up, u16 rssi, u16 noise_continuous, u16 noise_final) {
  return command(d, kSearch, {up, rssi, noise_continuous, noise_final});
}
u8 DFM_FMR_SP_Scan_Embedded_Start(DFM_DRIVER_handle* d, u16 count, u16 rssi, u16 noise_continuous, u16 noise_final) {
  return command(d, kScan, {count, rssi, noise_continuous, noise_final});
}
u8 DFM_FMR_SP_Scan_GetResult(DFM_DRIVER_handle* d, u16 first, u16* count, u16 pairs[6]) {
  u16 r[8] = {};
  const u8 e = command(d, kScanResult, {first}, r);
  if (e == DFM_OK) {
    *count = r[1];
    for (u32 k = 0; k < 6; ++k) pairs[k] = r[2 + k];
  }
  return e;
}
u8 DFM_FMR_SP_Stop(DFM_DRIVER_handle* d) { return command(d, kStop, {}); }
u8 DFM_FMR_GetState(DFM_DRIVER_handle* d, u16* channel) {
  u16 r[5] = {};
  const u8 e = command(d, kState, {}, r);
  if (e == DFM_OK) *channel = r[1];
  return e;
}

u8 DFM_DRIVER_get_interrupt_register(DFM_DRIVER_handle* d, u16* out) {
  if (d == nullptr || out == nullptr) return DFM_ERR_ARG;
  if (d->busy) return DFM_ERR_BUSY;
  d->busy = true;
  const u8 r = d->read(d->bus, DFM_REG_INTERRUPT, out, 2);
  d->busy = false;
  tra1_3trace(HFM_PROCESS, "interrupt register 0x%04X (read %u)", *out, r);
  return r;
}

// ---- operations ------------------------------------------------------------------------------------
void dfm1_InitData() {
  s_BusHandlesUsed = 0;
  s_DriverHandleUsed = false;
  s_FmBus = s_FmBus2 = nullptr;
  s_Fm = nullptr;
  v_FMTuneStatus = t_FMTuneStatus{};
  v_ChanList = t_ChanList{};
  gv_subBandScanOngoing = FM_NO_SUBBAND;
  gv_radio_volume = 31;
  v_DfmVersion = DFM_GEN_version_struct{};
}

t_hfm_Error dfm1_15InitFmDrv() {
  if (I2C_BUS_create(0, kFmAddress, HFM_PROCESS, I2C_BUS_ADDR_1, &s_FmBus) != DFM_OK) return FM_POWER_ON_FAIL;
  if (I2C_BUS_create(0, kFmAddress2, HFM_PROCESS, I2C_BUS_ADDR_2, &s_FmBus2) != DFM_OK) return FM_POWER_ON_FAIL;
  if (DFM_DRIVER_create(s_FmBus, &s_Fm) != DFM_OK) return FM_POWER_ON_FAIL;
  return FM_OK;
}

t_hfm_Error dfm1_56SetOperationMode(u8 mode) {
  u16 v = 0;
  switch (mode) {
    case 1:
      if (DFM_GEN_PowerUp(s_Fm) != DFM_OK) return FM_POWER_ON_FAIL;
      sleep_ms(200);
      return read_interrupts(&v) ? FM_OK : FM_GETISR_FAIL;
    case 2:
      return DFM_GEN_GotoStandby(s_Fm) == DFM_OK ? FM_OK : FM_POWER_OFF_FAIL;
    case 3:
      if (DFM_GEN_PowerUp(s_Fm) != DFM_OK) return FM_POWER_ON_FAIL;
      sleep_ms(100);
      return FM_OK;
    default:
      tra1_3trace(HFM_PROCESS, "operation mode %u not known", mode);
      return FM_OK;
  }
}

t_hfm_Error dfm1_16GoToFmMode() {
  if (DFM_GEN_GotoMode(s_Fm, DFM_GEN_MODE_FMR) != DFM_OK) return FM_GOTOFMMODE_FAIL;
  return poll_done(50, 20) ? FM_OK : FM_GOTOFMMODE_FAIL;
}

t_hfm_Error dfm1_35ClearInterruptFlags() {
  u16 v = 0;
  return read_interrupts(&v) ? FM_OK : FM_CLEARISR_FAIL;
}

t_hfm_Error dfm1_17PresetFreq(u16 frequency) {
  if (frequency < FM_FREQ_MIN || frequency > FM_FREQ_MAX) frequency = FM_FREQ_MIN;
  if (dfm1_35ClearInterruptFlags() != FM_OK) return FM_PRESET_FAIL;
  if (DFM_FMR_SP_Tune_SetChannel(s_Fm, channel_of(frequency)) != DFM_OK) return FM_PRESET_FAIL;
  return poll_done(50, 100) ? FM_OK : FM_PRESET_FAIL;
}

t_hfm_Error dfm1_21StartUp(u16 frequency) {
  if (dfm1_56SetOperationMode(1) != FM_OK) return FM_POWER_ON_FAIL;
  if (DFM_GEN_SetConfiguration(s_Fm, 0, 0) != DFM_OK) return FM_POWER_ON_FAIL;  // GPIO off, interrupt pulse low
  if (dfm1_35ClearInterruptFlags() != FM_OK) return FM_CLEARISR_FAIL;
  t_hfm_Error e = dfm1_16GoToFmMode();
  if (e != FM_OK) return e;
  e = dfm1_17PresetFreq(frequency);
  if (e != FM_OK) return e;
  v_FMTuneStatus.current_frequency =
      frequency < FM_FREQ_MIN || frequency > FM_FREQ_MAX ? FM_FREQ_MIN : frequency;
  e = dfm1_53SetDACMode(1);
  if (e != FM_OK) return e;
  e = dfm1_26SetVolume(QFR4310_VOL);
  if (e != FM_OK) return e;
  if (DFM_GEN_GetVersion(s_Fm, &v_DfmVersion) != DFM_OK) return FM_GETDFMVERSION_FAIL;
  if (v_DfmVersion.product_id == 0x4311 && v_DfmVersion.firmware_release == 3) {
    if (DFM_GEN_SetRegisterValue(s_Fm, 339, 42) != DFM_OK) return FM_SETREGISTER_FAIL;
    if (DFM_GEN_SetRegisterValue(s_Fm, 792, 1024) != DFM_OK) return FM_SETREGISTER_FAIL;
  }
  return FM_OK;
}

t_hfm_Error dfm1_18PrepareSearch(u8 up) {
  v_FMTuneStatus.polls = 0;
  v_FMTuneStatus.search_up = up;
  if (dfm1_35ClearInterruptFlags() != FM_OK) return FM_SEARCHSTART_FAIL;
  if (DFM_FMR_SP_Search_Embedded_Start(s_Fm, up != 0 ? 1 : 0, v_FMTuneStatus.auto_rssi, v_FMTuneStatus.noise_continuous,
                                       v_FMTuneStatus.noise_final) != DFM_OK) {
    return FM_SEARCHSTART_FAIL;
  }
  return FM_OK;
}

t_hfm_Error dfm1_19GetFreq(u16* frequency) {
  u16 channel = 0;
  if (DFM_FMR_GetState(s_Fm, &channel) != DFM_OK) return FM_GETFREQ_FAIL;
  *frequency = static_cast<u16>(channel / 2 + FM_FREQ_MIN);
  return FM_OK;
}

t_hfm_Error dfm1_32GetSearchResult(u16* frequency) {
  if (++v_FMTuneStatus.polls >= kSearchPollLimit) return FM_SEARCH_FAIL;
  u16 v = 0;
  if (!read_interrupts(&v)) return FM_GETISR_FAIL;
  if ((v & DFM_INT_DONE) != 0) {
    u16 f = 0;
    if (dfm1_19GetFreq(&f) != FM_OK) return FM_GETFREQ_FAIL;
    v_FMTuneStatus.found_frequency = f;
    *frequency = f;
    return FM_OK;
  }
  if ((v & DFM_INT_FAILED) != 0) return FM_NEW_STATION_NOTFOUND;
  return FM_RELOAD_WATCHDOG;
}

t_hfm_Error dfm1_31PrepareScan(u16 count) {
  v_FMTuneStatus.polls = 0;
  if (dfm1_35ClearInterruptFlags() != FM_OK) return FM_SCAN_FAIL;
  if (DFM_FMR_SP_Scan_Embedded_Start(s_Fm, count, v_FMTuneStatus.rssi, v_FMTuneStatus.noise_continuous,
                                     v_FMTuneStatus.noise_final) != DFM_OK) {
    return FM_SCAN_FAIL;
  }
  return FM_OK;
}

t_hfm_Error dfm1_33GetScanResult() {
  if (++v_FMTuneStatus.polls >= kScanPollLimit) return FM_SCAN_FAIL;
  u16 v = 0;
  if (!read_interrupts(&v)) return FM_GETISR_FAIL;
  if (v == 0) return FM_RELOAD_WATCHDOG;
  if ((v & DFM_INT_DONE) != 0) return dfm1_34FillScanResult();
  if ((v & DFM_INT_FAILED) != 0) return FM_NO_CHANNEL_FOUND;
  return FM_SCAN_FAIL;
}

t_hfm_Error dfm1_34FillScanResult() {
  struct Result {
    u16 channel;
    u16 level;
  };
  Result table[kScanTable] = {};
  u16 count = 0;
  for (s32 first = 30; first >= 0; first -= 3) {
    u16 pairs[6] = {};
    if (DFM_FMR_SP_Scan_GetResult(s_Fm, static_cast<u16>(first), &count, pairs) != DFM_OK) {
      return FM_FILL_SCAN_RESULTS_FAIL;
    }
    for (u32 k = 0; k < 3 && first + k < kScanTable; ++k) table[first + k] = Result{pairs[2 * k], pairs[2 * k + 1]};
  }
  if (count > kScanTable) count = kScanTable;
  const u16 sub = gv_subBandScanOngoing < 3 ? gv_subBandScanOngoing : 0;
  for (u32 k = 0; k < count; ++k) {
    const u16 f = static_cast<u16>(table[k].channel / 2 + kSubBandBase[sub]);
    if (f == FM_FREQ_SKIPPED) continue;
    t_ChanList& l = v_ChanList;
    if (l.count > 0 && f == l.frequency[l.count - 1] + 1) {
      // A neighbour 100 kHz above the last station: the stronger of the two stays.
      if (table[k].level > v_FMTuneStatus.best_level) {
        l.frequency[l.count - 1] = f;
        v_FMTuneStatus.best_level = table[k].level;
      }
      continue;
    }
    if (l.count >= FM_MAX_STATIONS) continue;
    l.frequency[l.count++] = f;
    v_FMTuneStatus.best_level = table[k].level;
  }
  if (gv_subBandScanOngoing < 2) {
    dfm1_35ClearInterruptFlags();
    return FM_SWAP_SUBCHANNEL_SCANNING;
  }
  gv_subBandScanOngoing = FM_NO_SUBBAND;
  dfm1_36SetBand(FM_BAND_LOW, FM_BAND_HIGH);
  return FM_OK;
}

t_hfm_Error dfm1_24StopScanOrSearch() {
  return DFM_FMR_SP_Stop(s_Fm) == DFM_OK ? FM_OK : FM_ABORT_CHANNEL_OP_FAIL;
}

t_hfm_Error dfm1_25SetMute(u8 mute) {
  const bool newer = newer_chip();
  if (newer) dfm1_35ClearInterruptFlags();
  if (DFM_AUP_SetMute(s_Fm, mute) != DFM_OK) return FM_MUTE_OP_FAIL;
  if (newer) poll_done(10, 20);
  return FM_OK;
}

t_hfm_Error dfm1_26SetVolume(u16 volume) {
  return DFM_AUP_SetVolume(s_Fm, volume) == DFM_OK ? FM_OK : FM_SETVOL_FAIL;
}

t_hfm_Error dfm1_36SetBand(u16 low, u16 high) {
  return DFM_FMR_TN_SetBand(s_Fm, low, high) == DFM_OK ? FM_OK : FM_TUNING_FAIL;
}

t_hfm_Error dfm1_53SetDACMode(u16 mode) {
  return DFM_AUP_SetAudioDAC(s_Fm, mode) == DFM_OK ? FM_OK : FM_SETDAC_FAIL;
}

t_hfm_Error dfm1_22Powerdown() { return DFM_GEN_GotoPowerDown(s_Fm) == DFM_OK ? FM_OK : FM_POWER_OFF_FAIL; }

t_hfm_Error dfm1_00RadioPowerOn(u16 frequency) {
  const t_hfm_Error e = dfm1_21StartUp(frequency);
  tra1_3trace(HFM_PROCESS, "radio on at %u: %u", frequency, e);
  return e;
}

t_hfm_Error dfm1_01RadioPowerOFF() {
  const t_hfm_Error e = dfm1_22Powerdown();
  tra1_3trace(HFM_PROCESS, "radio off: %u", e);
  return e;
}
