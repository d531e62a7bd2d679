// The audio handler HAU on the process kit: sessions through the audio services' calls, the
// scenarios' effect on the audio device, the codec and the amplifier, and the refusals.
#include <gtest/gtest.h>

#include "fm/dfm.h"
#include "hau_kit.h"

namespace {

using hauk::Boot;
using hauk::ErrorOf;

constexpr u8 kSpeakerOutputs = 0x4;  // voice organ 0: the first earpiece
constexpr u8 kHeadsetOutputs = 0x3;  // voice organ 3: both headset outputs

u32 OutputsOf(u16 rx_control) { return rx_control & 0xF; }

// A table of sessions: each opens on a fresh boot and leaves the codec's mode, the DSP's
// mode and volume and the amplifier as its organ says.
struct OpenCase {
  const char* name;
  u8 type;
  u8 path;
  u8 organ;
  u16 bai_mode;     // the codec's mode after the open
  u8 outputs;       // receive outputs of the codec
  u16 volume;       // the DSP's receive volume (level - 1)
  u8 amp_output;    // amplifier register 4 after the path request (0: off)
};
constexpr OpenCase kOpenCases[] = {
    {"call on the earpiece", HAU_COM, HAU_DSP_IOM2, NORMAL_1_INNER_SPEAKER, 1, kSpeakerOutputs, 4, 0x81},
    {"call on the headset", HAU_COM, HAU_DSP_IOM2, HEADSET_SPEECH_2_CHANNELS, 1, kHeadsetOutputs, 4, 0x82},
    {"tone on the earpiece", HAU_TONE, HAU_DSP_IOM2, NORMAL_1_INNER_SPEAKER, 1, kSpeakerOutputs, 7, 0x81},
    {"AMR playback", HAU_AMR_PLAYBACK, HAU_DSP_IOM2, HEADSET_SPEECH_1_CHANNEL, 1, 0x1, 4, 0x82},
};

TEST(Hau, OpeningASessionRunsTheOrganScenarioAndLeavesTheOrgansSettings) {
  for (const OpenCase& c : kOpenCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Boot());
    EXPECT_EQ(hauk::Organ(c.organ).op, MOBI_HAU_CHANGE_ORGAN_CNF) << "no path in use: confirmed at once";
    const u32 id = hauk::Open(c.type, c.path);
    const KitMessage cnf = hauk::Last();
    EXPECT_EQ(cnf.op, MOBI_HAU_OPEN_CNF);
    EXPECT_EQ(cnf.bytes.size(), sizeof(t_MsgHeader)) << "a bare confirm";
    const std::vector<KitMessage> ind = kit_Received(HAU_UI_PROCESS, MOBI_HAU_OPEN_IND);
    ASSERT_EQ(ind.size(), 1u);
    EXPECT_EQ(ind[0].word(8), id & 0xFF) << "only the identifier's low byte";
    EXPECT_EQ(v_hwlaud_BaiMode, c.bai_mode);
    EXPECT_EQ(OutputsOf(csl_model_companion_reg(0x30)), c.outputs);
    EXPECT_EQ(v_hwlaud_CurrentVolume, c.volume);
    EXPECT_NE(DeviceState & (1u << 12), 0u) << "the codec's power is on";
    // The audio services report the path; the amplifier follows the organ.
    EXPECT_EQ(amp_model_reg(4), c.amp_output);
    // Closing the last session switches the codec off and the microphone bias with it.
    EXPECT_EQ(hauk::Close(id).op, MOBI_HAU_CLOSE_CNF);
    EXPECT_EQ(v_hwlaud_BaiMode, 5);
    EXPECT_EQ(DeviceState & (1u << 12), 0u);
    EXPECT_EQ(kit_Count(HAU_UI_PROCESS, MOBI_HAU_CLOSE_IND), 1u);
    EXPECT_EQ(kit_FatalCode(), 0u);
  }
}

// The scenarios step by step: a call's open runs the organ configuration with every step of
// the codec-and-DSP list (the codec's power-up delays the rest), a change of organ runs it
// again with the codec already on, the close runs the codec-off list.
TEST(Hau, OpenChangeAndCloseRunTheirScenariosStepByStep) {
  ASSERT_TRUE(Boot());
  size_t at = hauk::g_hau_trace.size();
  const u32 id = hauk::Open(HAU_COM, HAU_DSP_IOM2);
  EXPECT_EQ(hauk::Steps(at), (std::vector<std::string>{
                                 "SwitchBaiPower: started", "RxMute: done", "IisMuxConfig: done",
                                 "DspSetI2sPath: started", "BaiSetMode: started", "RxVolTabUpd: started",
                                 "DspSetMode: started", "TxRxPcmLoop: done", "SetVolume: started",
                                 "PcmDataPath: done", "AudioMute: started"}));
  at = hauk::g_hau_trace.size();
  EXPECT_EQ(hauk::Organ(HEADSET_SPEECH_2_CHANNELS).op, MOBI_HAU_CHANGE_ORGAN_CNF);
  EXPECT_EQ(hauk::Steps(at), (std::vector<std::string>{
                                 "SwitchBaiPower: done", "RxMute: done", "IisMuxConfig: done",
                                 "DspSetI2sPath: started", "BaiSetMode: started", "RxVolTabUpd: started",
                                 "DspSetMode: started", "TxRxPcmLoop: done", "SetVolume: started",
                                 "PcmDataPath: done", "AudioMute: started"}));
  at = hauk::g_hau_trace.size();
  EXPECT_EQ(hauk::Organ(HEADSET_SPEECH_2_CHANNELS).op, MOBI_HAU_CHANGE_ORGAN_CNF);
  EXPECT_EQ(hauk::Steps(at)[4], "BaiSetMode: done") << "the same codec words are not sent twice";
  at = hauk::g_hau_trace.size();
  EXPECT_EQ(hauk::Close(id).op, MOBI_HAU_CLOSE_CNF);
  EXPECT_EQ(hauk::Steps(at), (std::vector<std::string>{"SwitchBaiPower: done", "IisMuxConfig: done",
                                                       "TxRxPcmLoop: done", "BaiSetMode: started", "SetVolume: done"}));
  // A list whose every step completes at once still ends through a completion message.
  (void)hauk::Open(HAU_MIDI_IP, HAU_DSP_IIS, 2, 2, 3);
  at = hauk::g_hau_trace.size();
  EXPECT_EQ(hauk::Request(MOBI_HAU_AUDIO_MUTE_REQ).op, MOBI_HAU_AUDIO_MUTE_REQ + 1);
  EXPECT_EQ(hauk::Steps(at), (std::vector<std::string>{"AudioMute: done"}));
  EXPECT_EQ(v_commp_I2sPathOn, 0) << "the music stream's I2S path is off while muted";
  EXPECT_EQ(amp_model_reg(4), 0);
}

TEST(Hau, ASecondOpenDuringASequenceIsAnsweredAfterTheFirst) {
  ASSERT_TRUE(Boot());
  const u32 before = hauk::Answers();
  for (u32 id : {0x101u, 0x201u}) {
    kit_Send(GAUDIO_PROCESS, HAU_PROCESS, MOBI_HAU_OPEN_REQ, sizeof(t_hau_Mobi_OpenReq), [id](u8* m) {
      auto* q = reinterpret_cast<t_hau_Mobi_OpenReq*>(m);
      q->v_SessionId = id;
      q->v_AudioType = HAU_COM;
      q->v_AudioPath = HAU_DSP_IOM2;
      q->v_MicroStatus = 1;
      q->v_SpeakerStatus = 1;
    });
  }
  ASSERT_TRUE(hauk::Settle(before, 2));
  const std::vector<KitMessage> ind = kit_Received(HAU_UI_PROCESS, MOBI_HAU_OPEN_IND);
  ASSERT_EQ(ind.size(), 2u);
  EXPECT_EQ(ind[0].word(8), 0x01u);
  EXPECT_EQ(kit_Count(GAUDIO_PROCESS, MOBI_HAU_OPEN_CNF), 2u);
  // The first confirm came before the second request was served: its indication is first.
  u32 first_cnf = 0, second_ind = 0, k = 0;
  for (const KitMessage& m : g_kit_log) {
    ++k;
    if (m.op == MOBI_HAU_OPEN_CNF && first_cnf == 0) first_cnf = k;
    if (m.op == MOBI_HAU_OPEN_IND) second_ind = k;
  }
  EXPECT_LT(first_cnf, second_ind);
}

TEST(Hau, TheHeadsetChangesTheOrganAndMuteSilencesBothDirections) {
  ASSERT_TRUE(Boot());
  const u32 id = hauk::Open(HAU_COM, HAU_DSP_IOM2);
  EXPECT_EQ(OutputsOf(csl_model_companion_reg(0x30)), kSpeakerOutputs);
  // Plugging the headset in: the audio services pick the headset organ.
  kit_Call(9, [] { gaudio5_4UpdateDeviceState(1); });
  EXPECT_EQ(hauk::Do([] { gaudio5_9DefaultOrganSetting(); }).op, MOBI_HAU_CHANGE_ORGAN_CNF);
  EXPECT_EQ(OutputsOf(csl_model_companion_reg(0x30)), kHeadsetOutputs);
  const std::vector<KitMessage> ind = kit_Received(HAU_UI_PROCESS, MOBI_HAU_CHANGE_ORGAN_IND);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(ind[0].word(8), HEADSET_SPEECH_2_CHANNELS);
  // Mute: the DSP's speech control mutes both directions; the status reads off and off.
  EXPECT_EQ(hauk::Request(MOBI_HAU_AUDIO_MUTE_REQ).op, MOBI_HAU_AUDIO_MUTE_REQ + 1);
  EXPECT_EQ(v_hwlaud_SpeechControl & 0x600, 0x600);
  KitMessage st = hauk::Request(MOBI_HAU_GET_MUTE_STATUS_REQ);
  EXPECT_EQ(st.op, MOBI_HAU_GET_MUTE_STATUS_REQ + 1);
  EXPECT_EQ(st.byte(8), 0);
  EXPECT_EQ(st.byte(9), 0);
  EXPECT_EQ(hauk::Request(MOBI_HAU_AUDIO_UNMUTE_REQ).op, MOBI_HAU_AUDIO_UNMUTE_REQ + 1);
  st = hauk::Request(MOBI_HAU_GET_MUTE_STATUS_REQ);
  EXPECT_EQ(st.byte(8), 1);
  EXPECT_EQ(st.byte(9), 1);
  EXPECT_EQ(hauk::Close(id).op, MOBI_HAU_CLOSE_CNF);
}

TEST(Hau, VolumesOneToFourteenAreTakenZeroAndFifteenRefused) {
  ASSERT_TRUE(Boot());
  (void)hauk::Open(HAU_COM, HAU_DSP_IOM2);
  for (u8 v = 1; v <= 14; ++v) {
    EXPECT_EQ(hauk::Volume(v, v).op, MOBI_HAU_SET_VOLUME_REQ + 1) << unsigned(v);
    EXPECT_EQ(v_hwlaud_CurrentVolume, v - 1) << unsigned(v);
  }
  for (u8 v : {u8{0}, u8{15}}) {
    const KitMessage e = hauk::Volume(v, 5);
    EXPECT_EQ(e.op, MOBI_HAU_ERR) << unsigned(v);
    EXPECT_EQ(ErrorOf(e), INVALID_PARAMETER);
    EXPECT_EQ(e.word(8) & 0xFFFF, MOBI_HAU_SET_VOLUME_REQ);
    EXPECT_EQ(v_hwlaud_CurrentVolume, 13) << "unchanged";
  }
  const KitMessage g = hauk::Request(MOBI_HAU_GET_VOLUME_REQ);
  EXPECT_EQ(g.byte(8), 14);
  EXPECT_EQ(g.byte(10), 1);
  EXPECT_EQ(g.byte(11), 14);
}

TEST(Hau, AToneOutsideACallHoldsTheVolumeAtEightUntilTheLastToneCloses) {
  ASSERT_TRUE(Boot());
  const u32 media = hauk::Open(HAU_AMR_PLAYBACK, HAU_DSP_IOM2);
  EXPECT_EQ(hauk::Volume(3, 3).op, MOBI_HAU_SET_VOLUME_REQ + 1);
  EXPECT_EQ(v_hwlaud_CurrentVolume, 2);
  const u32 tone1 = hauk::Open(HAU_TONE, HAU_DSP_IOM2);
  EXPECT_EQ(v_hwlaud_CurrentVolume, 7) << "volume 8";
  const u32 tone2 = hauk::Open(HAU_TONE, HAU_DSP_IOM2);
  // A new volume during the tone only changes what comes back.
  EXPECT_EQ(hauk::Volume(4, 4).op, MOBI_HAU_SET_VOLUME_REQ + 1);
  EXPECT_EQ(v_hwlaud_CurrentVolume, 7);
  EXPECT_EQ(hauk::Request(MOBI_HAU_GET_VOLUME_REQ).byte(8), 4);
  EXPECT_EQ(hauk::Close(tone2).op, MOBI_HAU_CLOSE_CNF);
  EXPECT_EQ(v_hwlaud_CurrentVolume, 7) << "a tone remains";
  EXPECT_EQ(hauk::Close(tone1).op, MOBI_HAU_CLOSE_CNF);
  EXPECT_EQ(v_hwlaud_CurrentVolume, 3) << "volume 4 back";
  EXPECT_EQ(hauk::Close(media).op, MOBI_HAU_CLOSE_CNF);
}

// The voice call's session takes mute, unmute and the user's microphone as updates of its
// own microphone and speaker, where the current sessions are muted as a whole; an action
// that a session does not allow is refused at once and nothing reaches the handler.
TEST(Hau, TheCallSessionsActionsBecomeUpdatesAndActionsASessionDoesNotAllowAreRefused) {
  ASSERT_TRUE(Boot());
  static s32 call;
  call = s32(hauk::Open(HAU_COM, HAU_DSP_IOM2));
  struct Sent {
    u8 action;
    t_OperationType answer;
  };
  constexpr Sent kOnTheCall[] = {{GAUDIO_MUTE, MOBI_HAU_UPDATE_CNF},
                                 {GAUDIO_UNMUTE, MOBI_HAU_UPDATE_CNF},
                                 {GAUDIO_RESET_USER_MICRO, MOBI_HAU_UPDATE_CNF},
                                 {GAUDIO_SET_USER_MICRO, MOBI_HAU_UPDATE_CNF}};
  for (const Sent& c : kOnTheCall) {
    const u8 action = c.action;
    EXPECT_EQ(hauk::Do([action] { (void)gaudio5_0ControlAudioPath(call, nullptr, action, nullptr); }).op, c.answer)
        << "action " << unsigned(action);
  }
  EXPECT_EQ(hauk::Do([] { (void)gaudio5_0ControlAudioPath(-1, nullptr, GAUDIO_MUTE, nullptr); }).op,
            MOBI_HAU_AUDIO_MUTE_REQ + 1);
  static u8 micro;
  micro = 0xFF;
  EXPECT_EQ(hauk::Do([] { (void)gaudio5_0ControlAudioPath(-1, nullptr, GAUDIO_GET_USER_MICRO_STATUS, &micro); }).op,
            MOBI_HAU_GET_MUTE_STATUS_REQ + 1);
  EXPECT_LE(micro, 1u) << "the status byte is written";

  struct Refused {
    const char* name;
    s32 session;
    u8 action;
    bool with_result;
  };
  const s32 other = call + 0x100;
  const Refused kRefused[] = {
      {"the current sessions' microphone", -1, GAUDIO_SET_USER_MICRO, false},
      {"the current sessions' microphone reset", -1, GAUDIO_RESET_USER_MICRO, false},
      {"the call's default organ", call, GAUDIO_SET_DEFAULT_ORGAN, false},
      {"the call's microphone status", call, GAUDIO_GET_USER_MICRO_STATUS, true},
      {"another session's mute", other, GAUDIO_MUTE, false},
      {"another session's unmute", other, GAUDIO_UNMUTE, false},
      {"an unknown action", -1, 7, false},
      {"the status without its byte", -1, GAUDIO_GET_USER_MICRO_STATUS, false},
      {"an organ change without its organ", -1, GAUDIO_ORGAN_CHANGE, false},
  };
  for (const Refused& c : kRefused) {
    static Refused now;
    static u8 rc;
    now = c;
    const u32 before = hauk::Answers();
    ASSERT_TRUE(kit_Call(GAUDIO_PROCESS, [] {
      u8 out = 0;
      rc = gaudio5_0ControlAudioPath(now.session, nullptr, now.action, now.with_result ? &out : nullptr);
    }));
    kit_Run(50 * VTIME_NS_PER_MS);
    EXPECT_EQ(rc, GAUDIO_REFUSED) << c.name;
    EXPECT_EQ(hauk::Answers(), before) << c.name;
  }
  EXPECT_EQ(hauk::Close(u32(call)).op, MOBI_HAU_CLOSE_CNF);
}

TEST(Hau, ClosingAnUnknownSessionIsRefusedAndChangesNothing) {
  ASSERT_TRUE(Boot());
  (void)hauk::Open(HAU_COM, HAU_DSP_IOM2);
  const u16 mode = v_hwlaud_BaiMode;
  const u16 rx = csl_model_companion_reg(0x30);
  const u32 device = DeviceState;
  const u8 amp = amp_model_reg(4);
  csl_model_clear_log();
  const KitMessage e = hauk::Close(0x7777);
  EXPECT_EQ(e.op, MOBI_HAU_ERR);
  EXPECT_EQ(ErrorOf(e), INCOHERENT_ORDER);
  EXPECT_TRUE(kit_Reported(0x4A010B02));
  EXPECT_EQ(v_hwlaud_BaiMode, mode);
  EXPECT_EQ(csl_model_companion_reg(0x30), rx);
  EXPECT_TRUE(csl_model_control_words().empty());
  EXPECT_EQ(DeviceState, device);
  EXPECT_EQ(amp_model_reg(4), amp) << "the amplifier is left as it was";
  EXPECT_EQ(kit_Count(HAU_UI_PROCESS, MOBI_HAU_CLOSE_IND), 0u);
  EXPECT_EQ(hau1_84ActiveSessionType(), HAU_COM);
}

// Requests the handler cannot serve answer at once instead of leaving their client waiting
// or reading past a table.
TEST(Hau, WideBandActivationAndAnUnknownLoopModeAreRefused) {
  ASSERT_TRUE(Boot());
  KitMessage e = hauk::Request(MOBI_HAU_ACTIVATE_WBS_REQ);
  EXPECT_EQ(e.op, MOBI_HAU_ERR);
  EXPECT_EQ(ErrorOf(e), UNSUPPORTED_SERVICE);
  e = hauk::Request(MOBI_HAU_START_AUDIO_LOOP_REQ, 2);
  EXPECT_EQ(e.op, MOBI_HAU_ERR);
  EXPECT_EQ(ErrorOf(e), INVALID_PARAMETER);
  EXPECT_EQ(hauk::Request(MOBI_HAU_DEACTIVATE_WBS_REQ).op, MOBI_HAU_DEACTIVATE_WBS_REQ + 1);
  // Organs without a configuration on a path are refused when the sequence would run.
  (void)hauk::Open(HAU_COM, HAU_DSP_IOM2);
  e = hauk::Organ(MULTIMEDIA);
  EXPECT_EQ(e.op, MOBI_HAU_CHANGE_ORGAN_CNF) << "a voice organ on the DSP path";
  const u32 bad = hauk::Open(HAU_TONE, HAU_EXT_IOM2);
  (void)bad;
  EXPECT_EQ(ErrorOf(hauk::Last()), INCOHERENT_ORDER);
}

// ---- the amplifier ---------------------------------------------------------------------------

// Sends a path request as GAUDIO does, and runs a little.
void PathRequest(u8 path, u8 organ) {
  kit_Call(GAUDIO_PROCESS, [path, organ] { gaudio5_6PathSetUsingOrgan(path, HAU_UNUSED_AUDIOPATH, organ); });
  (void)kit_Run(20 * VTIME_NS_PER_MS);
}

TEST(HauAmplifier, ASettingIsWrittenAsItSaysAndADelayedOneOnlyWhenTheMelodyTimerExpires) {
  ASSERT_TRUE(Boot());
  (void)hauk::Open(HAU_COM, HAU_DSP_IOM2);
  // Setting 0 (no delay): speaker volume 20 in register 1, input and output words.
  PathRequest(HAU_DSP_IOM2, NORMAL_1_INNER_SPEAKER);
  EXPECT_EQ(amp_model_reg(1), 20);
  EXPECT_EQ(amp_model_reg(0), (1 << 6 | 1 << 5) & 0xFF);
  EXPECT_EQ(amp_model_reg(4), 0x80 | 1);
  // A Bluetooth voice path switches the amplifier off.
  PathRequest(HAU_DSP_IOM2, BLUETOOTH);
  EXPECT_EQ(amp_model_reg(4), 0);
  // Music on the headset: setting 9 waits 300 ms for the melody process's timer.
  kit_Call(9, [] { gaudio5_4UpdateDeviceState(-2); });
  (void)hauk::Open(HAU_MIDI_IP, HAU_DSP_IIS, 2, 2, 3);
  kit_Call(GAUDIO_PROCESS, [] { (void)hau7_0CtrlAudioAmp(4, 0); });
  PathRequest(HAU_DSP_IIS, HEADSET_SPEECH_2_CHANNELS);
  EXPECT_EQ(amp_model_reg(4), 0) << "not before the timer";
  EXPECT_EQ(gv_AudioAmp_OrganType, 10);
  EXPECT_EQ(gv_AudioAmp_OrganIndex, 0);
  const u32 ticks = hmel6_AmpOnTicks(300);
  EXPECT_EQ(ticks, (300u * 1000 / 4615) / 2 + 1);
  (void)kit_Run((ticks - 6) * RTK_TICK_US * VTIME_NS_PER_US);
  EXPECT_EQ(amp_model_reg(4), 0) << "still waiting";
  (void)kit_Run(8 * RTK_TICK_US * VTIME_NS_PER_US);
  EXPECT_EQ(amp_model_reg(4), 0x80 | 2);
  EXPECT_EQ(amp_model_reg(2), 22);
  EXPECT_EQ(amp_model_reg(3), 22);
}

TEST(HauAmplifier, TheFmRadioSettingsTakeTheRadiosVolume) {
  ASSERT_TRUE(Boot());
  struct Case {
    u32 earjack;
    u8 setting;
    const u8* table;
    u8 reg;
  };
  for (const Case& c : {Case{1, 15, gt_HeadsetFmRadioVol, 2}, Case{0, 16, gt_FmRadioVol, 1}}) {
    for (u16 level : {u16{3}, u16{12}}) {
      gv_radio_volume = level;
      kit_Call(9, [c] { gaudio5_4UpdateDeviceState(c.earjack != 0 ? 1 : -2); });
      kit_Call(GAUDIO_PROCESS, [] { hau7_AudioFMRadioAmpControl(1); });
      EXPECT_EQ(amp_model_reg(c.reg), c.table[level]) << "setting " << unsigned(c.setting) << " level " << level;
    }
  }
  kit_Call(GAUDIO_PROCESS, [] { hau7_AudioFMRadioAmpControl(0); });
  EXPECT_EQ(amp_model_reg(4), 0);
}

}  // namespace

namespace {

// With TTY on and a call open, unplugging the TTY device's plug state runs the TTY list;
// the change of plug is an indication and gets no answer.
TEST(Hau, AChangeOfPlugRunsTheTtyListWithoutAnswer) {
  ASSERT_TRUE(Boot());
  EXPECT_EQ(hauk::Request(MOBI_HAU_ACTIVATE_TTY_REQ).op, MOBI_HAU_ACTIVATE_TTY_REQ + 1);
  (void)hauk::Open(HAU_COM, HAU_DSP_IOM2);
  EXPECT_EQ(hauk::Last().op, MOBI_HAU_OPEN_CNF);
  const u32 before = hauk::Answers();
  const size_t at = hauk::g_hau_trace.size();
  kit_Send(GAUDIO_PROCESS, HAU_PROCESS, MOBI_HAU_CHANGE_PLUG_IND, 12, [](u8*) {});
  (void)kit_Run(200 * VTIME_NS_PER_MS);
  const std::vector<std::string> steps = hauk::Steps(at);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back(), "Tty: done");
  EXPECT_EQ(hauk::Answers(), before);
  EXPECT_EQ(kit_FatalCode(), 0u);
  // The handler is back in its idle state: the next request is served.
  EXPECT_EQ(hauk::Request(MOBI_HAU_GET_VOLUME_REQ).op, MOBI_HAU_GET_VOLUME_REQ + 1);
}

}  // namespace
