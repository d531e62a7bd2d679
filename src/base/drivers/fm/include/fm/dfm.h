// The FM radio chip's driver: the bus adaptor onto the I2C handler (I2C_BUS_), the chip's
// command layer (DFM_) and the operations the FM handler calls (dfm1_). Every call blocks
// the caller's task (the FM handler's) on the I2C handler and the driver's own polls.
//
// Frequencies are in 100 kHz (875 = 87.5 MHz .. 1080 = 108.0 MHz); a tuning channel counts
// 50-kHz steps from 87.5 MHz; band limits count 50-kHz steps above 70 MHz.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

// ---- bus adaptor --------------------------------------------------------------------------------
constexpr u8 I2C_BUS_ADDR_0 = 0;  // no register address
constexpr u8 I2C_BUS_ADDR_1 = 1;  // one byte
constexpr u8 I2C_BUS_ADDR_2 = 2;  // two bytes, high first
constexpr u32 I2C_BUS_MAX_WRITE = 16;
constexpr t_SemaphoreId DFM_I2C_SEMAPHORE = 22;

// Result codes of the bus adaptor and the command layer.
constexpr u8 DFM_OK = 0;
constexpr u8 DFM_ERR_BUS = 1;
constexpr u8 DFM_ERR_BUSY = 2;
constexpr u8 DFM_ERR_REPLY = 3;
constexpr u8 DFM_ERR_ARG = 4;

struct DFM_BUS_handle {
  u8 bus;
  u8 address;    // 8-bit slave address
  u8 addr_mode;  // I2C_BUS_ADDR_*
  u32 owner;
  bool busy;
};

u8 I2C_BUS_create(u8 bus, u8 address, u32 owner, u8 addr_mode, DFM_BUS_handle** out);
// Reads `length` bytes of register `reg` and swaps each 16-bit word to host order.
u8 I2C_BUS_read(DFM_BUS_handle* h, u16 reg, void* buffer, u32 length);
// Writes `length` bytes (1..16) of 16-bit words to register `reg`, big-endian on the bus
// (the words are swapped in the caller's buffer).
u8 I2C_BUS_write(DFM_BUS_handle* h, u16 reg, void* words, u32 length);
u16 I2C_swap_u16(u16 v);
void I2c_swap_u16_buffer(u16* words, u32 count);

// ---- command layer ------------------------------------------------------------------------------
typedef u8 (*DFM_BUS_read_func)(DFM_BUS_handle*, u16, void*, u32);
typedef u8 (*DFM_BUS_write_func)(DFM_BUS_handle*, u16, void*, u32);

struct DFM_DRIVER_handle {
  DFM_BUS_handle* bus;
  bool busy;
  DFM_BUS_read_func read;
  DFM_BUS_write_func write;
  u16 command[5];  // the command word and up to four parameters
};

struct DFM_GEN_version_struct {
  u16 manufacturer_id;
  u16 product_id;
  u16 hardware_version;
  u16 firmware_release;
  u16 firmware_version;
  u16 firmware_application;
};

constexpr u16 DFM_REG_COMMAND = 0;
constexpr u16 DFM_REG_RESPONSE = 8;
constexpr u16 DFM_REG_INTERRUPT = 16;
constexpr u16 DFM_INT_DONE = 1;
constexpr u16 DFM_INT_FAILED = 2;
constexpr u16 DFM_GEN_MODE_FMR = 1;

u8 DFM_DRIVER_create(DFM_BUS_handle* bus, DFM_DRIVER_handle** out);
u8 DFM_GEN_PowerUp(DFM_DRIVER_handle* d);
u8 DFM_GEN_GotoMode(DFM_DRIVER_handle* d, u16 mode);
u8 DFM_GEN_GotoStandby(DFM_DRIVER_handle* d);
u8 DFM_GEN_GotoPowerDown(DFM_DRIVER_handle* d);
u8 DFM_GEN_SetConfiguration(DFM_DRIVER_handle* d, u16 gpio, u16 interrupt);
u8 DFM_GEN_GetVersion(DFM_DRIVER_handle* d, DFM_GEN_version_struct* out);
u8 DFM_GEN_SetRegisterValue(DFM_DRIVER_handle* d, u16 reg, u16 value);
u8 DFM_AUP_SetVolume(DFM_DRIVER_handle* d, u16 volume);
u8 DFM_AUP_SetAudioDAC(DFM_DRIVER_handle* d, u16 mode);
u8 DFM_AUP_SetMute(DFM_DRIVER_handle* d, u16 mute);
u8 DFM_FMR_TN_SetBand(DFM_DRIVER_handle* d, u16 low, u16 high);
u8 DFM_FMR_SP_Tune_SetChannel(DFM_DRIVER_handle* d, u16 channel);
u8 DFM_FMR_SP_Search_Embedded_Start(DFM_DRIVER_handle* d, u16 up, u16 rssi, u16 noise_continuous, u16 noise_final);
u8 DFM_FMR_SP_Scan_Embedded_Start(DFM_DRIVER_handle* d, u16 count, u16 rssi, u16 noise_continuous, u16 noise_final);
// Up to three {channel, level} results from `first`; *count the number of results.
u8 DFM_FMR_SP_Scan_GetResult(DFM_DRIVER_handle* d, u16 first, u16* count, u16 pairs[6]);
u8 DFM_FMR_SP_Stop(DFM_DRIVER_handle* d);
u8 DFM_FMR_GetState(DFM_DRIVER_handle* d, u16* channel);
u8 DFM_DRIVER_get_interrupt_register(DFM_DRIVER_handle* d, u16* out);

// ---- operations ---------------------------------------------------------------------------------
enum t_hfm_Error : u8 {
  FM_OK = 0,
  FM_POWER_ON_FAIL = 1,
  FM_POWER_OFF_FAIL = 2,
  FM_TUNING_FAIL = 3,
  FM_SETDAC_FAIL = 6,
  FM_GOTOFMMODE_FAIL = 14,
  FM_SETREGISTER_FAIL = 16,
  FM_PRESET_FAIL = 17,
  FM_NEW_STATION_NOTFOUND = 20,
  FM_GETFREQ_FAIL = 21,
  FM_GETDFMVERSION_FAIL = 22,
  FM_SEARCHSTART_FAIL = 24,
  FM_GETISR_FAIL = 25,
  FM_ABORT_CHANNEL_OP_FAIL = 26,
  FM_MUTE_OP_FAIL = 27,
  FM_SETVOL_FAIL = 28,
  FM_SCAN_FAIL = 31,
  FM_FILL_SCAN_RESULTS_FAIL = 32,
  FM_CLEARISR_FAIL = 33,
  FM_RELOAD_WATCHDOG = 35,
  FM_SEARCH_FAIL = 37,
  FM_NO_CHANNEL_FOUND = 39,
  FM_SWAP_SUBCHANNEL_SCANNING = 40,
  FM_UNKNOWN_ERROR = 41,
};

constexpr u16 FM_FREQ_MIN = 875;
constexpr u16 FM_FREQ_MAX = 1080;
constexpr u16 FM_FREQ_SKIPPED = 1040;  // 104.0 MHz never makes a scan list
constexpr u16 FM_BAND_LOW = 350;
constexpr u16 FM_BAND_HIGH = 760;
constexpr u16 FM_NO_SUBBAND = 3;
constexpr u32 FM_MAX_STATIONS = 99;

struct t_FMTuneStatus {
  u8 preset_in_progress;
  u8 search_up;
  u8 last_result;
  u16 rssi;
  u16 auto_rssi;
  u16 noise_continuous;
  u16 noise_final;
  u16 current_frequency;
  u16 found_frequency;
  u16 requested_frequency;
  u16 best_level;
  u16 polls;
};

struct t_ChanList {
  u16 count;
  u16 failed;
  u16 frequency[FM_MAX_STATIONS];
};

extern t_FMTuneStatus v_FMTuneStatus;
extern t_ChanList v_ChanList;
extern u16 gv_subBandScanOngoing;
extern u16 gv_radio_volume;
extern DFM_GEN_version_struct v_DfmVersion;

// The tuning parameters' initial values.
constexpr u16 QFR4310_FMRSSI = 40;
constexpr u16 QFR4310_FMAUTORSSI = 40;
constexpr u16 QFR4311_FMNOISECONTINUOUS = 69;
constexpr u16 QFR4311_FMNOISEFINAL = 59;
constexpr u16 QFR4310_VOL = 0x2D6A;

// Resets the driver's data (handles, status, lists); run by the handler's initialisation.
void dfm1_InitData();
t_hfm_Error dfm1_15InitFmDrv();
t_hfm_Error dfm1_56SetOperationMode(u8 mode);
t_hfm_Error dfm1_21StartUp(u16 frequency);
t_hfm_Error dfm1_16GoToFmMode();
t_hfm_Error dfm1_17PresetFreq(u16 frequency);
t_hfm_Error dfm1_18PrepareSearch(u8 up);
t_hfm_Error dfm1_32GetSearchResult(u16* frequency);
t_hfm_Error dfm1_31PrepareScan(u16 count);
t_hfm_Error dfm1_33GetScanResult();
t_hfm_Error dfm1_34FillScanResult();
t_hfm_Error dfm1_19GetFreq(u16* frequency);
t_hfm_Error dfm1_24StopScanOrSearch();
t_hfm_Error dfm1_25SetMute(u8 mute);
t_hfm_Error dfm1_26SetVolume(u16 volume);
t_hfm_Error dfm1_35ClearInterruptFlags();
t_hfm_Error dfm1_36SetBand(u16 low, u16 high);
t_hfm_Error dfm1_53SetDACMode(u16 mode);
t_hfm_Error dfm1_22Powerdown();
t_hfm_Error dfm1_00RadioPowerOn(u16 frequency);
t_hfm_Error dfm1_01RadioPowerOFF();
