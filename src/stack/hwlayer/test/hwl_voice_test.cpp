// The voice service on the process kit: the speech file's silence frames, the answers of
// buffers and stops, the interrupt users, PCM frames through the DSP model's loudspeaker
// and microphone, and the tone generator's notes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hwl_audio_kit.h"
#include "hwl_trace_reader.h"
#include "hwlayer/hwlvf.h"
#include "hwl_voice_kit.h"

using hwla::Frames;

TEST(HwlVoice, ASpeechFilePlaybackStartsWithTheSilenceFramesOfItsFormat) {
  struct Case {
    u8 format;
    u32 frames;
    u16 first_word;
    u32 words;
    u16 trace;
  };
  for (const Case c : {Case{1, 16, 0x007C, 16, 0x2A12}, Case{2, 31, 0x007C, 31, 0x2A13}, Case{0, 17, 0xF5C9, 17, 0x2A11}}) {
    SCOPED_TRACE(c.format);
    ASSERT_TRUE(hwla::Boot());
    static t_hwlvf_IoctlData s_d;
    s_d = t_hwlvf_IoctlData{};
    s_d.v_LocalPlayback = 1;
    s_d.v_ScToDspSpeechFileFormat = c.format;
    EXPECT_EQ(hwlv::Ioctl(HWLVF_SPEECH_FILE, HWLVF_START, &s_d), HWLVF_OK);
    EXPECT_EQ(dsp_model_speech_file_queued(), c.frames);
    const std::vector<u16> frame = dsp_model_speech_file_frame(c.frames - 1);
    ASSERT_EQ(frame.size(), 31u);
    EXPECT_EQ(frame[0], c.first_word);
    if (c.format == 0) {
      EXPECT_EQ(frame[16], 0x0009) << "the FR silence frame's last bytes 09 00";
    }
    EXPECT_EQ(hwl_DpramPeek(0x6A) & 0x3FFF, c.format == 1 ? 0x1A00 : c.format == 2 ? 0x3A00 : 0x0200);
    std::string unknown;
    const std::vector<u16> codes = hwl_Codes(hwl_ReadTrace(&unknown));
    EXPECT_EQ(unknown, "");
    EXPECT_EQ(hwlk_Count(codes, c.trace), c.frames) << "each silence frame in the trace";
    ASSERT_TRUE(Frames(3));
    EXPECT_EQ(v_hwlaud_AudioSemaphore, 1);
    EXPECT_NE(hwl_DpramPeek(0x5C) & 0x8000, 0) << "the speech-file bit of the path";
    EXPECT_TRUE(kit_Defenses().empty());
  }
}

TEST(HwlVoice, BuffersAndStopsAnswerWhatTheServiceCanTake) {
  ASSERT_TRUE(hwla::Boot());
  static s16 s_pcm[160 * 4];
  static t_kidIORB s_a, s_b;
  s_a = hwlv::Buffer(s_pcm, 4);
  EXPECT_EQ(hwlv::Write(HWLVF_PCM_SAMPLES, &s_a), HWLVF_NOT_ACTIVE) << "before the start";
  EXPECT_EQ(hwlv::Write(3, &s_a), HWLVF_BAD_SERVICE);
  static t_hwlvf_IoctlData s_record{};
  s_record.v_LocalRecording = 1;
  ASSERT_EQ(hwlv::Ioctl(HWLVF_PCM_SAMPLES, HWLVF_START, &s_record), HWLVF_OK);
  EXPECT_EQ(hwlv::Write(HWLVF_PCM_SAMPLES, &s_a), HWLVF_NO_DIRECTION) << "playback not configured";
  EXPECT_EQ(hwlv::Ioctl(HWLVF_PCM_SAMPLES, HWLVF_STOP, nullptr), HWLVF_OK);

  static t_hwlvf_IoctlData s_bad{};
  s_bad.v_LocalPlayback = 1;
  s_bad.v_PcmRxFreq = 2;
  EXPECT_EQ(hwlv::Ioctl(HWLVF_PCM_SAMPLES, HWLVF_START, &s_bad), HWLVF_INVALID);

  static t_hwlvf_IoctlData s_play{};
  s_play.v_LocalPlayback = 1;
  ASSERT_EQ(hwlv::Ioctl(HWLVF_PCM_SAMPLES, HWLVF_START, &s_play), HWLVF_OK);
  s_a = hwlv::Buffer(s_pcm, 4);
  s_b = hwlv::Buffer(s_pcm, 4);
  EXPECT_EQ(hwlv::Write(HWLVF_PCM_SAMPLES, &s_a), HWLVF_OK);
  EXPECT_EQ(hwlv::Write(HWLVF_PCM_SAMPLES, &s_b), HWLVF_OK);
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(hwlv::Ioctl(HWLVF_PCM_SAMPLES, HWLVF_STOP, nullptr), HWLVF_QUEUED) << "buffers still queued";
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(v_hwlaud_AudioSemaphore, 0);
  EXPECT_EQ(v_hwlvf_SPEVoiceFeaturesSemaphore, 0);
  EXPECT_EQ(v_hwlvf_SPDVoiceFeaturesSemaphore, 0);
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST(HwlVoice, ANegativeInterruptUserCountIsFatal) {
  struct Case {
    u32 service;
    u32 code;
  };
  for (const Case c : {Case{HWLVF_SPEECH_COM, 0xEF040003}, Case{HWLVF_SPEECH_FILE, 0xEF040004}, Case{HWLVF_TONE, 0xEF040004}}) {
    SCOPED_TRACE(c.service);
    ASSERT_TRUE(hwla::Boot());
    (void)hwlv::Ioctl(c.service, HWLVF_STOP, nullptr);
    EXPECT_EQ(kit_FatalCode(), c.code);
  }
}

TEST(HwlVoice, PcmFramesPlayedReachTheLoudspeakerSampleForSample) {
  ASSERT_TRUE(hwla::Boot());
  constexpr u32 kFrames = 12;
  static std::vector<s16> s_pcm;
  s_pcm = hwlv::TestSignal(kFrames * 160);
  ASSERT_TRUE(hwlv::Play(s_pcm));
  EXPECT_EQ(hwlv::Find(dsp_model_speaker(), s_pcm), true);
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST(HwlVoice, AMicrophoneRecordedAndPlayedBackGivesTheSameSamples) {
  ASSERT_TRUE(hwla::Boot());
  const std::vector<s16> source = hwlv::TestSignal(60 * 160);
  dsp_model_set_microphone(source);
  const std::vector<s16> recorded = hwlv::Record(10);
  ASSERT_EQ(recorded.size(), 10u * 160);
  EXPECT_TRUE(hwlv::Find(source, recorded)) << "recorded from the microphone as it was";
  dsp_model_clear_speaker();
  ASSERT_TRUE(hwlv::Play(recorded));
  EXPECT_TRUE(hwlv::Find(dsp_model_speaker(), recorded));
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST(HwlVoice, NotesPlayForTheirFramesOneAfterAnotherAndTheToneFlagFollows) {
  ASSERT_TRUE(hwla::Boot());
  static t_hwlvf_Note s_notes[2] = {{3, 5710, 9904, 100, 100}, {2, 901, 0, 80, 0}};
  ASSERT_TRUE(hwlv::PlayNotes(s_notes, 2));
  EXPECT_EQ(dsp_model_notes_done(), 2u);
  const std::vector<s16>& out = dsp_model_speaker();
  u32 sounding = 0;
  for (s16 v : out) sounding += v != 0 ? 1 : 0;
  EXPECT_GE(sounding, 5u * 160 - 20) << "five frames of tone";
  EXPECT_LE(sounding, 5u * 160);
  EXPECT_EQ(hwl_DpramPeek(0x5C) & 0x2000, 0) << "the tone flag cleared at the end";
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST(HwlVoice, DownlinkSpeechFramesOfACallSoundOnTheLoudspeaker) {
  ASSERT_TRUE(hwla::Boot());
  constexpr u32 kFrames = 6;
  // Frames in the model's layout: word 0 speech present, words 1..18 one sample each.
  static u8 s_frames[kFrames * HWLVF_SPEECH_FRAME_BYTES];
  std::vector<s16> expected;
  for (u32 f = 0; f < kFrames; ++f) {
    u8* p = s_frames + f * HWLVF_SPEECH_FRAME_BYTES;
    p[0] = 0x07;
    p[1] = 0x01;
    for (u32 k = 1; k <= 18; ++k) {
      const s16 v = static_cast<s16>(1000 * (f + 1) - 97 * k * (f % 2 == 0 ? 1 : -1));
      p[2 * k] = static_cast<u8>(v);
      p[2 * k + 1] = static_cast<u8>(static_cast<u16>(v) >> 8);
      for (u32 i = 0; i < (k < 18 ? 9u : 160u - 17u * 9u); ++i) expected.push_back(v);
    }
  }
  static t_hwlvf_IoctlData s_call{};
  s_call.v_LocalPlayback = 1;
  ASSERT_EQ(hwlv::Ioctl(HWLVF_SPEECH_COM, HWLVF_START, &s_call), HWLVF_OK);
  static t_kidIORB s_b;
  s_b = hwlv::Buffer(s_frames, kFrames);
  hwlv::g_completed = 0;
  ASSERT_EQ(hwlv::Write(HWLVF_SPEECH_COM, &s_b), HWLVF_OK);
  ASSERT_TRUE(kit_RunUntil([] { return hwlv::g_completed == 1; }, (kFrames + 10) * 25 * VTIME_NS_PER_MS));
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(dsp_model_downlink_frames(), kFrames) << "each frame played once";
  EXPECT_TRUE(hwlv::Find(dsp_model_speaker(), expected)) << "each sample held for nine";
  EXPECT_EQ(hwlv::Ioctl(HWLVF_SPEECH_COM, HWLVF_STOP, nullptr), HWLVF_OK);
  ASSERT_TRUE(Frames(2));
  EXPECT_TRUE(kit_Defenses().empty());
}
