// The FM handler HFM (fm/hfm.h): control, automatic search, full scan and stop, driven by
// the user interface's requests and the poll timer.
//
// The audio side kept here is the audio device-state word and the chip's own mute, DAC
// and volume; the amplifier, the audio session and the output-path switching of the audio
// services join when those services are part of the image.
#include <cstring>

#include "audio/gaudio.h"
#include "drivers/dpw.h"
#include "fm/dfm.h"
#include "fm/hfm.h"
#include "init/defense.h"
#include "trace/trace.h"

u8 v_OnOffMode = 0;
u8 v_hfm_mode = 0;

static_assert(sizeof(t_hfm_FullSearchCnf) == 210);

namespace {

constexpr u32 kDeviceFmOn = 0x10000;
constexpr u32 kDeviceFmSpeaker = 0x20000;
constexpr u32 kDeviceEarJack = 1;
constexpr u32 kDeviceHeadset8 = 1u << 8;
constexpr u32 kDeviceHeadset9 = 1u << 9;

bool v_DriverInitialized = false;
bool v_bVariableInitialized = false;
bool v_bAudioInitialized = false;
bool v_SkipFreq1040 = false;  // 104.0 MHz was found once by this search
bool v_UserMute = false;
u8 v_OutputPath = 0;
u16 v_SearchStartFrequency = 0;
bool v_SearchJustEnded = false;
bool v_ScanJustEnded = false;
bool v_AudioDown = false;  // a search or scan muted the chip and switched its DAC off

void device_state_set(u32 bit) { gaudio5_4UpdateDeviceState(static_cast<s32>(bit)); }
void device_state_clear(u32 bit) { gaudio5_4UpdateDeviceState(static_cast<s32>(~bit)); }

template <class T>
T* new_message() {
  auto* m = static_cast<T*>(RtkGetMemory(sizeof(T)));
  std::memset(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), 0, sizeof(T) - sizeof(t_MsgHeader));
  return m;
}

template <class T>
void send_to_user(t_OperationType op, T* m) {
  if (Rtk05_2SendMsgToProcess(HFM_PROCESS, HFM_USER, op, m) != RTK_OK) RtkReleaseMemory(m);
}

void start_poll() {
  RtkStopTimer(HFM_POLL_TIMER);
  RtkStartTimer(HFM_POLL_TIMER, Rtk06_3DetermineTaskNumber(HFM_PROCESS), HFM_POLL_TICKS, 0, HFM_POLL_PRECISION);
}

void hfm1_06SendRadioOffCnf() { send_to_user(HFM_RADIO_OFF_CNF, new_message<t_MsgHeader>()); }

void hfm1_7SendRadioFreqTuneCnf(u16 frequency) {
  auto* m = new_message<t_hfm_TuneCnf>();
  m->v_Frequency = frequency;
  send_to_user(HFM_TUNE_CNF, m);
}

void hfm1_8SendRadioFullSearchCnf() {
  auto* m = new_message<t_hfm_FullSearchCnf>();
  m->v_Count = v_ChanList.count;
  m->v_Failed = v_ChanList.failed;
  std::memcpy(m->a_Frequency, v_ChanList.frequency, sizeof m->a_Frequency);
  send_to_user(HFM_FULL_SEARCH_CNF, m);
}

void restore_full_band() {
  dfm1_36SetBand(FM_BAND_LOW, FM_BAND_HIGH);
  gv_subBandScanOngoing = FM_NO_SUBBAND;
}

// The chip's audio off for a search or scan.
void audio_down() {
  dfm1_25SetMute(1);
  dfm1_53SetDACMode(0);
  v_AudioDown = true;
}

// The radio's audio back after a search or scan: DAC on, chip unmuted unless the user muted.
void audio_back() {
  dfm1_53SetDACMode(1);
  if (!v_UserMute) dfm1_25SetMute(0);
  v_AudioDown = false;
}

void dfm0_01RadioOnOff(u8 on) {
  if (on == 1) {
    dpw_SetSleepBits(HFM_SLEEP_BIT);
    device_state_set(kDeviceFmOn);
    dfm1_00RadioPowerOn(v_FMTuneStatus.requested_frequency);
    return;
  }
  dpw_ClearSleepBits(HFM_SLEEP_BIT);
  device_state_clear(kDeviceFmOn);
  device_state_clear(kDeviceFmSpeaker);
  if ((DeviceState & kDeviceHeadset9) != 0) device_state_set(kDeviceHeadset8);
  else device_state_clear(kDeviceHeadset8);
  v_bAudioInitialized = false;
  gv_radio_volume = 31;
  v_bVariableInitialized = false;
  dfm1_01RadioPowerOFF();
}

void dfm0_12SetVolume(u8 volume) {
  dfm1_25SetMute(volume == 0 ? 1 : 0);
  gv_radio_volume = volume == 0 ? 1 : volume;
}

void dfm0_13SetOutputPath(u8 path) {
  if ((DeviceState & kDeviceHeadset8) != 0) device_state_clear(kDeviceHeadset9);
  if (path == 1) {
    device_state_set(kDeviceFmSpeaker);
    device_state_clear(kDeviceEarJack);
  } else {
    device_state_clear(kDeviceFmSpeaker);
  }
  v_OutputPath = path;
}

void dfm0_06Setaudio(u8 volume, u8 output, u8) {
  if (!v_bAudioInitialized) {
    device_state_set(kDeviceFmOn);
    v_bAudioInitialized = true;
    dfm0_13SetOutputPath(output);
    dfm0_12SetVolume(volume);
    return;
  }
  if (output != v_OutputPath) dfm0_13SetOutputPath(output);
  else dfm0_12SetVolume(volume);
}

// Starts the scan of the current sub-band; false (and the operation ended) when it fails.
bool scan_sub_band() {
  static constexpr u16 kBands[3][2] = {{350, 488}, {490, 628}, {630, 760}};
  const u16 sub = gv_subBandScanOngoing;
  if (dfm1_36SetBand(kBands[sub][0], kBands[sub][1]) == FM_OK && dfm1_31PrepareScan(32) == FM_OK) {
    start_poll();
    return true;
  }
  v_ChanList.failed = 1;
  restore_full_band();
  v_hfm_mode = 0;
  hfm1_8SendRadioFullSearchCnf();
  return false;
}

void search_poll() {
  u16 found = 0;
  const t_hfm_Error e = dfm1_32GetSearchResult(&found);
  if (e == FM_RELOAD_WATCHDOG) {
    start_poll();
    return;
  }
  if (e != FM_OK) {
    v_hfm_mode = 0;
    v_SearchJustEnded = true;
    hfm1_7SendRadioFreqTuneCnf(v_SearchStartFrequency);
    return;
  }
  if (found != FM_FREQ_SKIPPED) {
    v_SkipFreq1040 = false;
    v_hfm_mode = 0;
    v_SearchJustEnded = true;
    v_FMTuneStatus.current_frequency = found;
    hfm1_7SendRadioFreqTuneCnf(found);
    return;
  }
  if (!v_SkipFreq1040) {
    // 104.0 MHz is passed over once: the search goes on in the same direction.
    v_SkipFreq1040 = true;
    if (dfm1_18PrepareSearch(v_FMTuneStatus.search_up) == FM_OK) {
      start_poll();
      return;
    }
  }
  v_SkipFreq1040 = false;
  v_hfm_mode = 0;
  v_SearchJustEnded = true;
  hfm1_7SendRadioFreqTuneCnf(v_SearchStartFrequency);
}

void scan_poll() {
  const t_hfm_Error e = dfm1_33GetScanResult();
  if (e == FM_RELOAD_WATCHDOG) {
    start_poll();
    return;
  }
  if ((e == FM_NO_CHANNEL_FOUND || e == FM_SWAP_SUBCHANNEL_SCANNING) && gv_subBandScanOngoing < 2) {
    ++gv_subBandScanOngoing;
    scan_sub_band();
    return;
  }
  if (e == FM_OK) {
    // Every sub-band done (the driver restored the full band).
    if (v_ChanList.count > 0) {
      if (dfm1_17PresetFreq(v_ChanList.frequency[0]) == FM_OK) v_FMTuneStatus.current_frequency = v_ChanList.frequency[0];
    } else {
      v_ChanList.failed = 1;
    }
  } else {
    if (!(gv_subBandScanOngoing < FM_NO_SUBBAND && v_ChanList.count > 0)) v_ChanList.failed = 1;
    restore_full_band();
  }
  v_hfm_mode = 0;
  v_ScanJustEnded = true;
  hfm1_8SendRadioFullSearchCnf();
}

// ---- handlers ------------------------------------------------------------------------------------
const t_OperationDescriptor* hfm1_00Control(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_hfm_ControlReq*>(obj->u_ReceivedObj.p_MessageAddress);
  dfm0_00InitVariable();
  if (m->v_OnOff != v_OnOffMode) {
    if (m->v_OnOff == 0) {
      const u8 was = v_OnOffMode;
      v_OnOffMode = 0;
      if (was != 2) dfm0_01RadioOnOff(0);
      hfm1_06SendRadioOffCnf();
      return nullptr;
    }
    if (m->v_OnOff == 2) {
      v_OnOffMode = 2;
      dfm0_01RadioOnOff(2);
      hfm1_06SendRadioOffCnf();
      return nullptr;
    }
    v_FMTuneStatus.requested_frequency = m->v_Frequency;
    dfm0_01RadioOnOff(1);
    v_OnOffMode = 1;
    if (m->v_TuningMode == 0) {
      v_FMTuneStatus.current_frequency = m->v_Frequency;
      v_hfm_mode = 0;
      return nullptr;
    }
  }
  if (m->v_TuningMode == 1) {
    v_hfm_mode = 1;
    v_SearchStartFrequency = m->v_Frequency;
    v_FMTuneStatus.search_up = m->v_Direction == 0 ? 1 : 0;
    if (v_FMTuneStatus.preset_in_progress != 0) {
      hfm1_7SendRadioFreqTuneCnf(v_SearchStartFrequency);
      return nullptr;
    }
    audio_down();
    if (dfm1_18PrepareSearch(v_FMTuneStatus.search_up) == FM_OK) {
      start_poll();
    } else {
      v_hfm_mode = 0;
      hfm1_7SendRadioFreqTuneCnf(v_SearchStartFrequency);
    }
    return nullptr;
  }
  const bool after_search = v_SearchJustEnded;
  const bool after_scan = v_ScanJustEnded;
  // A search or scan that ended, or was stopped, left the chip's audio off.
  if (v_AudioDown) audio_back();
  v_SearchJustEnded = v_ScanJustEnded = false;
  v_hfm_mode = 0;
  if ((after_search && m->v_Frequency == v_FMTuneStatus.current_frequency && m->v_Frequency != FM_FREQ_SKIPPED) ||
      after_scan) {
    return nullptr;
  }
  if (v_FMTuneStatus.preset_in_progress == 0) {
    v_FMTuneStatus.preset_in_progress = 1;
    const t_hfm_Error e = dfm1_17PresetFreq(m->v_Frequency);
    v_FMTuneStatus.preset_in_progress = 0;
    if (e == FM_OK) {
      v_FMTuneStatus.current_frequency =
          m->v_Frequency < FM_FREQ_MIN || m->v_Frequency > FM_FREQ_MAX ? FM_FREQ_MIN : m->v_Frequency;
    }
  }
  return nullptr;
}

}  // namespace

void dfm0_10Mute(u8 on) {
  v_UserMute = on != 0;
  dfm1_25SetMute(on);
}

namespace {

const t_OperationDescriptor* hfm1_01Setting(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_hfm_SettingReq*>(obj->u_ReceivedObj.p_MessageAddress);
  dfm0_06Setaudio(m->v_Volume, m->v_Output, m->v_Flag);
  return nullptr;
}

const t_OperationDescriptor* hfm1_02FullSearch(t_FsmObject*) {
  v_ChanList = t_ChanList{};
  v_FMTuneStatus.best_level = 0;
  if (v_FMTuneStatus.preset_in_progress != 0) {
    v_ChanList.failed = 1;
    hfm1_8SendRadioFullSearchCnf();
    return nullptr;
  }
  audio_down();
  v_hfm_mode = 2;
  gv_subBandScanOngoing = 0;
  scan_sub_band();
  return nullptr;
}

const t_OperationDescriptor* hfm1_03IntFunction(t_FsmObject*) {
  RtkStopTimer(HFM_POLL_TIMER);
  if (v_hfm_mode == 1) search_poll();
  else if (v_hfm_mode == 2) scan_poll();
  return nullptr;
}

const t_OperationDescriptor* hfm1_05SearchStop(t_FsmObject*) {
  RtkStopTimer(HFM_POLL_TIMER);
  if (v_hfm_mode == 2 && !v_UserMute) audio_back();
  restore_full_band();
  v_hfm_mode = 0;
  dfm1_24StopScanOrSearch();
  return nullptr;
}

const t_OperationDescriptor* hfm1_99ErrorMngt(t_FsmObject* obj) {
  tra1_3trace(HFM_PROCESS, "unexpected operation 0x%04X", RtkObjectOperation(obj));
  din3_0GeneralDefense(DIN_NON_FATAL, HFM_ERR_UNEXPECTED, 0, 0);
  return nullptr;
}

}  // namespace

void dfm0_00InitVariable() {
  if (!v_DriverInitialized) {
    dfm1_15InitFmDrv();
    dfm1_56SetOperationMode(1);
    dfm1_22Powerdown();
    v_DriverInitialized = true;
    return;
  }
  if (v_bVariableInitialized) return;
  v_FMTuneStatus = t_FMTuneStatus{};
  v_FMTuneStatus.rssi = QFR4310_FMRSSI;
  v_FMTuneStatus.auto_rssi = QFR4310_FMAUTORSSI;
  v_FMTuneStatus.noise_continuous = QFR4311_FMNOISECONTINUOUS;
  v_FMTuneStatus.noise_final = QFR4311_FMNOISEFINAL;
  v_SkipFreq1040 = false;
  v_bVariableInitialized = true;
}

void hfm0_0InitHfm() {
  dfm1_InitData();
  v_OnOffMode = 0;
  v_hfm_mode = 0;
  v_DriverInitialized = v_bVariableInitialized = v_bAudioInitialized = false;
  v_SkipFreq1040 = v_UserMute = false;
  v_OutputPath = 0;
  v_SearchStartFrequency = 0;
  v_SearchJustEnded = v_ScanJustEnded = v_AudioDown = false;
  dfm0_00InitVariable();
}

const t_OperationDescriptor s_hfm_Idle[] = {
    RTK_FSM_ROW(hfm1_00Control, nullptr, HFM_CONTROL_REQ),
    RTK_FSM_ROW(hfm1_01Setting, nullptr, HFM_SETTING_REQ),
    RTK_FSM_ROW(hfm1_02FullSearch, nullptr, HFM_FULL_SEARCH_REQ),
    RTK_FSM_ROW(hfm1_05SearchStop, nullptr, HFM_STOP_SEARCH_REQ),
    RTK_FSM_ROW(hfm1_03IntFunction, nullptr, HFM_POLL_TIMER_IND),
    RTK_FSM_ROW(hfm1_99ErrorMngt, nullptr, RTK_OP_DEFAULT),
};

namespace {
constexpr t_NameRow a_hfm_OperationNames[] = {
    {HFM_CONTROL_REQ, "HFM_CONTROL_REQ"},         {HFM_SETTING_REQ, "HFM_SETTING_REQ"},
    {HFM_TUNE_CNF, "HFM_TUNE_CNF"},               {HFM_FULL_SEARCH_REQ, "HFM_FULL_SEARCH_REQ"},
    {HFM_FULL_SEARCH_CNF, "HFM_FULL_SEARCH_CNF"}, {HFM_STOP_SEARCH_REQ, "HFM_STOP_SEARCH_REQ"},
    {HFM_POLL_TIMER_IND, "HFM_POLL_TIMER_IND"},   {HFM_RADIO_OFF_CNF, "HFM_RADIO_OFF_CNF"},
};
constexpr t_StateName a_hfm_StateNames[] = {{s_hfm_Idle, "s_hfm_Idle"}};
}  // namespace

const t_ProcessNames s_NAMES_HFM = {"HFM", a_hfm_StateNames, a_hfm_OperationNames, {}};
