// The FM radio: the chip's driver called from a task, and HFM in its task answering the
// user interface, over HI2C and the board's FM chip with its stations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/gaudio.h"
#include "chip/iic_backend.h"
#include "devices/fm_radio.h"
#include "drivers/dpw.h"
#include "fm/dfm.h"
#include "fm/hfm.h"
#include "power_testkit.h"

namespace {

constexpr t_ProcessName kUi = HFM_USER;
constexpr t_ProcessName kEnv = 9;
constexpr u64 kS = VTIME_NS_PER_S;

// The stations of most cases: stations in each sub-band, two pairs 100 kHz apart (the upper
// one stronger, then weaker), 104.0 MHz, a weak one under the RSSI threshold.
const std::vector<FmStation> kStations = {{893, 55}, {917, 30}, {958, 62}, {959, 50}, {980, 45},
                                          {981, 60}, {1040, 70}, {1067, 51}};

void boot(const std::vector<FmStation>& stations = kStations) {
  fm_model_set_stations(stations);
  pk_Boot(PkOptions{}, {PkProcess{HFM_PROCESS, 58, 101, s_hfm_Idle, &s_NAMES_HFM}});
  ASSERT_TRUE(kit_Call(kEnv, [] { hfm0_0InitHfm(); }));
  kit_ClearLog();
}

void control(u8 on_off, u16 frequency, u8 tuning = 0, u8 direction = 0) {
  kit_Send(kUi, HFM_PROCESS, HFM_CONTROL_REQ, sizeof(t_hfm_ControlReq), [=](u8* m) {
    auto* r = reinterpret_cast<t_hfm_ControlReq*>(m);
    r->v_OnOff = on_off;
    r->v_Frequency = frequency;
    r->v_TuningMode = tuning;
    r->v_Direction = direction;
  });
}

// Runs until HFM answered `op` and returns the answers so far.
std::vector<KitMessage> answer(t_OperationType op, u64 max = 60 * kS) {
  kit_RunUntil([op] { return kit_Count(kUi, op) > 0; }, max, 50 * VTIME_NS_PER_MS);
  return kit_Received(kUi, op);
}

u16 tune_answer() {
  const auto a = answer(HFM_TUNE_CNF);
  if (a.size() != 1) return 0;
  kit_ClearLog();
  return static_cast<u16>(a[0].byte(8) | a[0].byte(9) << 8);
}

struct ScanList {
  u16 count;
  u16 failed;
  std::vector<u16> frequencies;
};

ScanList scan_answer() {
  const auto a = answer(HFM_FULL_SEARCH_CNF);
  EXPECT_EQ(a.size(), 1u);
  if (a.empty()) return {};
  EXPECT_EQ(a[0].bytes.size(), 210u);
  ScanList l{static_cast<u16>(a[0].word(8)), static_cast<u16>(a[0].word(10)), {}};
  for (u32 k = 0; k < l.count; ++k) l.frequencies.push_back(static_cast<u16>(a[0].byte(12 + 2 * k) | a[0].byte(13 + 2 * k) << 8));
  kit_ClearLog();
  return l;
}

u16 tuned_frequency() { return static_cast<u16>(fm_model_channel() / 2 + 875); }

// ---- the driver, called from a task -------------------------------------------------------------

TEST(FmDriver, PresetTunesItsChannelAndOutOfBandFrequenciesBecome875) {
  boot();
  struct Row {
    u16 frequency;
    u16 channel;
  };
  for (Row r : {Row{870, 0}, Row{875, 0}, Row{1080, 410}, Row{958, 166}, Row{1085, 0}}) {
    t_hfm_Error e = FM_UNKNOWN_ERROR;
    ASSERT_TRUE(kit_Call(kUi, [&] { e = dfm1_21StartUp(r.frequency); }, 10 * kS));
    EXPECT_EQ(e, FM_OK) << r.frequency;
    EXPECT_EQ(fm_model_channel(), r.channel) << r.frequency;
  }
  // The chip variant 0x4311 with firmware release 3 gets its two registers.
  EXPECT_EQ(fm_model_register(339), 42);
  EXPECT_EQ(fm_model_register(792), 1024);
  EXPECT_EQ(fm_model_volume(), QFR4310_VOL);
}

TEST(FmDriver, BusAdaptorRefusesBadWritesWithoutTouchingTheBusAndWrongRepliesGive3) {
  boot();
  iic_model_clear_wire(0);
  u8 refused = 0, empty = 0, reply = 0, busy = 0, created = 0;
  t_hfm_Error preset = FM_OK;
  ASSERT_TRUE(kit_Call(kUi, [&] {
    DFM_BUS_handle* h = nullptr;
    created = I2C_BUS_create(0, 0x22, HFM_PROCESS, I2C_BUS_ADDR_1, &h);  // the driver's two are made: none left
    u16 words[9] = {};
    DFM_BUS_handle own{0, 0x22, I2C_BUS_ADDR_1, HFM_PROCESS, false};
    refused = I2C_BUS_write(&own, 0, words, 17);
    empty = I2C_BUS_write(&own, 0, words, 0);
    own.busy = true;
    busy = I2C_BUS_read(&own, 8, words, 2);
  }));
  EXPECT_EQ(created, DFM_ERR_BUS);
  EXPECT_EQ(refused, DFM_ERR_ARG);
  EXPECT_EQ(empty, DFM_ERR_ARG);
  EXPECT_EQ(busy, DFM_ERR_BUSY);
  EXPECT_TRUE(iic_model_wire(0).empty());
  ASSERT_TRUE(kit_Call(kUi, [&] {
    dfm1_21StartUp(900);
    fm_model_fail_replies(1);
    preset = dfm1_17PresetFreq(958);
    fm_model_fail_replies(1);
    DFM_DRIVER_handle* none = nullptr;
    reply = DFM_GEN_GotoMode(none, 1);
  }, 10 * kS));
  EXPECT_EQ(preset, FM_PRESET_FAIL);
  EXPECT_EQ(reply, DFM_ERR_ARG);
  EXPECT_EQ(tuned_frequency(), 900);
}

// ---- HFM ---------------------------------------------------------------------------------------

TEST(FmHandler, SwitchingOnManuallySendsNothingAndTunes87_5AsChannel0) {
  boot();
  control(1, 875);
  kit_Run(3 * kS);
  EXPECT_TRUE(g_kit_log.empty());
  EXPECT_TRUE(fm_model_powered());
  EXPECT_EQ(fm_model_channel(), 0);
  EXPECT_NE(v_dpw_SleepBitField & HFM_SLEEP_BIT, 0u);
  EXPECT_NE(DeviceState & 0x10000, 0u);
  control(1, 958);  // a manual retune
  kit_Run(2 * kS);
  EXPECT_EQ(tuned_frequency(), 958);
  control(0, 958);
  EXPECT_EQ(answer(HFM_RADIO_OFF_CNF).size(), 1u);
  EXPECT_FALSE(fm_model_powered());
  EXPECT_EQ(v_dpw_SleepBitField & HFM_SLEEP_BIT, 0u);
  EXPECT_EQ(DeviceState & 0x10000, 0u);
}

TEST(FmHandler, SearchesUpAndDownToTheNextAudibleStationAndPass104Once) {
  boot();
  control(1, 875);
  kit_Run(3 * kS);
  struct Row {
    const char* what;
    u16 from;
    u8 direction;  // 0 up
    u16 want;
  };
  const Row rows[] = {
      {"up from 87.5 to the first station", 875, 0, 893},
      {"up past the weak 91.7 MHz", 893, 0, 958},
      {"up past 104.0 MHz to 106.7 MHz", 1000, 0, 1067},
      {"down from 106.7 past 104.0 MHz to 98.1", 1067, 1, 981},
      {"down to the first station", 958, 1, 893},
      {"down from the first station: nothing, the start frequency", 893, 1, 893},
  };
  for (const Row& r : rows) {
    control(1, r.from);  // tune the start manually
    kit_Run(2 * kS);
    kit_ClearLog();
    control(1, r.from, 1, r.direction);
    EXPECT_EQ(tune_answer(), r.want) << r.what;
    if (r.want != r.from) {
      EXPECT_EQ(tuned_frequency(), r.want) << r.what;
    }
  }
}

TEST(FmHandler, ASearchThatOnlyFinds104AnswersTheStartFrequency) {
  boot({{1040, 70}});
  control(1, 1000);
  kit_Run(3 * kS);
  control(1, 1000, 1, 0);
  EXPECT_EQ(tune_answer(), 1000);
}

TEST(FmHandler, FullScanCoversTheThreeSubBandsWithout104AndTunesTheFirstStation) {
  boot();
  control(1, 1000);
  kit_Run(3 * kS);
  kit_Send(kUi, HFM_PROCESS, HFM_FULL_SEARCH_REQ, sizeof(t_MsgHeader));
  const ScanList l = scan_answer();
  // 89.3 (sub-band 0); 95.8 keeping out the weaker 95.9 above it, 98.1 in place of the
  // weaker 98.0 (sub-band 1); 106.7 (sub-band 2). 91.7 is under the threshold, 104.0 never
  // listed.
  EXPECT_EQ(l.count, 4);
  EXPECT_EQ(l.failed, 0);
  EXPECT_EQ(l.frequencies, (std::vector<u16>{893, 958, 981, 1067}));
  EXPECT_EQ(tuned_frequency(), 893);
  u16 low = 0, high = 0;
  fm_model_band(&low, &high);
  EXPECT_EQ(low, FM_BAND_LOW);
  EXPECT_EQ(high, FM_BAND_HIGH);
  EXPECT_EQ(gv_subBandScanOngoing, FM_NO_SUBBAND);
  // The three sub-bands' band commands were given, in order.
  u32 bands = 0;
  for (u16 c : fm_model_commands()) bands += c == 0x011B ? 1 : 0;
  EXPECT_GE(bands, 4u);
}

TEST(FmHandler, AScanThatFindsNothingAnswersCount0WithTheFailureFlag) {
  boot({{1040, 70}, {917, 10}});
  control(1, 1000);
  kit_Run(3 * kS);
  kit_Send(kUi, HFM_PROCESS, HFM_FULL_SEARCH_REQ, sizeof(t_MsgHeader));
  const ScanList l = scan_answer();
  EXPECT_EQ(l.count, 0);
  EXPECT_EQ(l.failed, 1);
  u16 low = 0, high = 0;
  fm_model_band(&low, &high);
  EXPECT_EQ(low, FM_BAND_LOW);
  EXPECT_EQ(high, FM_BAND_HIGH);
}

TEST(FmHandler, AStopDuringAScanRestoresTheFullBandAndUnmutes) {
  boot();
  control(1, 1000);
  kit_Run(3 * kS);
  kit_Send(kUi, HFM_PROCESS, HFM_FULL_SEARCH_REQ, sizeof(t_MsgHeader));
  kit_Run(300 * VTIME_NS_PER_MS);
  u16 low = 0, high = 0;
  fm_model_band(&low, &high);
  EXPECT_EQ(high, 488);  // the first sub-band runs
  EXPECT_TRUE(fm_model_muted());
  kit_Send(kUi, HFM_PROCESS, HFM_STOP_SEARCH_REQ, sizeof(t_MsgHeader));
  kit_Run(5 * kS);
  fm_model_band(&low, &high);
  EXPECT_EQ(low, FM_BAND_LOW);
  EXPECT_EQ(high, FM_BAND_HIGH);
  EXPECT_EQ(gv_subBandScanOngoing, FM_NO_SUBBAND);
  EXPECT_EQ(v_hfm_mode, 0);
  EXPECT_FALSE(fm_model_muted());
  EXPECT_EQ(kit_Count(kUi, HFM_FULL_SEARCH_CNF), 0u);  // no answer after a stop
}

TEST(FmHandler, AStoppedSearchLeavesTheChipMutedUntilTheNextTune) {
  boot({{1067, 51}});
  control(1, 900);
  kit_Run(3 * kS);
  control(1, 900, 1, 0);
  kit_Run(60 * VTIME_NS_PER_MS);
  EXPECT_TRUE(fm_model_muted());
  kit_Send(kUi, HFM_PROCESS, HFM_STOP_SEARCH_REQ, sizeof(t_MsgHeader));
  kit_Run(2 * kS);
  EXPECT_EQ(kit_Count(kUi, HFM_TUNE_CNF), 0u);
  EXPECT_TRUE(fm_model_muted());
  control(1, 958);
  kit_Run(2 * kS);
  EXPECT_FALSE(fm_model_muted());
  EXPECT_EQ(tuned_frequency(), 958);
}

TEST(FmHandler, AudioSettingsSetTheDeviceStateAndTheChipsMute) {
  boot();
  control(1, 958);
  kit_Run(3 * kS);
  struct Row {
    const char* what;
    u8 volume;
    u8 output;
    bool speaker;  // device-state bit 0x20000
    bool muted;
  };
  const Row rows[] = {
      {"first setting: the path opens on the loudspeaker", 5, 1, true, false},
      {"same path, volume 0: the chip mutes", 0, 1, true, true},
      {"same path, a volume: the chip plays", 7, 1, true, false},
      {"to the headset", 7, 0, false, false},
  };
  for (const Row& r : rows) {
    kit_Send(kUi, HFM_PROCESS, HFM_SETTING_REQ, sizeof(t_hfm_SettingReq), [&r](u8* m) {
      auto* q = reinterpret_cast<t_hfm_SettingReq*>(m);
      q->v_Volume = r.volume;
      q->v_Output = r.output;
    });
    kit_Run(kS);
    EXPECT_NE(DeviceState & 0x10000, 0u) << r.what;
    EXPECT_EQ((DeviceState & 0x20000) != 0, r.speaker) << r.what;
    EXPECT_EQ(fm_model_muted(), r.muted) << r.what;
  }
}

TEST(FmHandler, AnUnknownOperationIsReportedNonFatal) {
  boot();
  kit_Send(kUi, HFM_PROCESS, 0x7C55, sizeof(t_MsgHeader));
  kit_Run(kS);
  EXPECT_TRUE(kit_Reported(HFM_ERR_UNEXPECTED));
}

}  // namespace
