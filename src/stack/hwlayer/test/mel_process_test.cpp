// The melody process on the audio handler's kit: which melody plays after which as starts
// and stops arrive, repeat blocks, the toolkit melody's duration, the crescendo steps, the
// vibrator's pattern on GPIO 30 and the tone session's life.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/gaudio.h"
#include "audio/gaudio_midi.h"
#include "chip/dsp_backend.h"
#include "chip/gpio_backend.h"
#include "drivers/dpw.h"
#include "mel_kit.h"

namespace {

enum Act : u8 { START, STOP, RUN };
struct Step {
  Act act;
  u16 a;  // START: melody; STOP: selector; RUN: ms
  u8 b;   // START: priority; STOP: kind
  u8 level = 5;
};

TEST(MelProcess, StartsAndStopsPlayTheMelodiesInTheirOrder) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<u16> started;
  };
  const Case cases[] = {
      {"a priority-3 alert during a ring tone, then the ring tone again from its start",
       {{START, 1, 2}, {RUN, 300, 0}, {START, 70, 3}, {RUN, 2000, 0}},
       {1, 70, 1}},
      {"a second ring tone waits for the first to end",
       {{START, 1, 2}, {RUN, 300, 0}, {START, 2, 2}, {RUN, 1500, 0}},
       {1, 2}},
      {"a priority-1 request during a finite melody is dropped",
       {{START, 109, 3}, {RUN, 50, 0}, {START, 70, 1}, {RUN, 1000, 0}},
       {109}},
      {"a priority-2 request during a finite melody waits for it",
       {{START, 109, 3}, {RUN, 50, 0}, {START, 70, 2}, {RUN, 1500, 0}},
       {109, 70}},
      {"stop kind 0 lets the queued melody start",
       {{START, 1, 2}, {RUN, 300, 0}, {START, 2, 2}, {RUN, 20, 0}, {STOP, 0, 0}, {RUN, 500, 0}},
       {1, 2}},
      {"stop kind 1 empties the queues",
       {{START, 1, 2}, {RUN, 300, 0}, {START, 2, 2}, {RUN, 20, 0}, {STOP, 0, 1}, {RUN, 1500, 0}},
       {1}},
      {"a melody at level 0 never reaches the process", {{START, 70, 2, 0}, {RUN, 50, 0}}, {}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(melt::Boot()) << c.what;
    for (const Step& s : c.steps) {
      if (s.act == START) melt::Start(s.a, s.level, s.b);
      if (s.act == STOP) melt::Stop(static_cast<u8>(s.a), s.b);
      if (s.act == RUN) {
        ASSERT_TRUE(melt::Run(s.a)) << c.what;
      }
    }
    EXPECT_EQ(melt::g_started, c.started) << c.what;
    EXPECT_TRUE(kit_Defenses().empty()) << c.what;
  }
}

TEST(MelProcess, AStopOfKindOneEndsTheToneGenerationAndClosesTheSession) {
  ASSERT_TRUE(melt::Boot());
  melt::Start(1, 5, 2);
  ASSERT_TRUE(melt::Run(200));
  EXPECT_NE(s_hm_MelodyInProgress & HMEL_AUDIO_ON, 0) << "the tone session is open";
  EXPECT_NE(v_dpw_SleepBitField & DPW_SLEEP_MELODY, 0u) << "sleep is vetoed while tones play";
  melt::Stop(MEL_STOP_AUDIO, MEL_STOP_ALL);
  ASSERT_TRUE(melt::Run(200));
  EXPECT_EQ(a_hmel_Context[0].v_hm_CurrentMelody, 0);
  EXPECT_EQ(s_hm_MelodyInProgress & (HMEL_AUDIO_ON | HMEL_DSP), 0);
  EXPECT_EQ(a_hmel_Context[0].v_hm_IsHwlActive, 0);
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST(MelProcess, RepeatBlocksSoundTheirNotesRPlusOneTimesNestedBlocksToo) {
  struct Case {
    u16 melody;
    u32 notes;
  };
  // 21: two notes, FE 03 0002: four times. 20: a pair repeated once inside a block of five
  // words repeated twice: (1 + 2 + 2 + 1) x 3.
  const Case cases[] = {{21, 8}, {20, 18}};
  for (const Case& c : cases) {
    ASSERT_TRUE(melt::Boot());
    const u32 before = dsp_model_notes_done();
    const u32 written = v_hmel_TonesWritten;
    melt::Start(c.melody, 5, 3);
    ASSERT_TRUE(melt::RunUntilQuiet(0, 5000)) << c.melody;
    EXPECT_EQ(v_hmel_TonesWritten - written, c.notes) << "melody " << c.melody;
    EXPECT_EQ(dsp_model_notes_done() - before, c.notes) << "melody " << c.melody << " as the DSP played it";
    EXPECT_TRUE(kit_Defenses().empty());
  }
}

TEST(MelProcess, AToolkitMelodyLoopsForItsDurationAndIsConfirmed) {
  EXPECT_EQ(hmel_Ticks(10000), 1084u);
  EXPECT_EQ(hmel_Ticks(500), 55u);
  EXPECT_EQ(hmel_Ticks(10), 2u);
  EXPECT_EQ(hmel_Ticks(200), 22u);
  ASSERT_TRUE(melt::Boot());
  const u64 t0 = vtime_now_ns();
  kit_Call(54, [] { hmel1_20SendStkMelody(21, 5, 3000); });
  ASSERT_TRUE(melt::RunUntilQuiet(0, 5000));
  const double seconds = static_cast<double>(vtime_now_ns() - t0) / VTIME_NS_PER_S;
  // 326 ticks of 9.23 ms, then the tones in flight.
  EXPECT_GT(seconds, 326 * 0.00923);
  EXPECT_LT(seconds, 326 * 0.00923 + 0.4);
  EXPECT_GT(v_hmel_TonesWritten, 8u) << "the list looped";
  EXPECT_EQ(kit_Count(54, MOBI_MEL_MELODY_CNF), 2u) << "confirmed by the initialisation and by the end";
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST(MelProcess, TheCrescendoRaisesTheVolumeEveryTenSecondsUpToThree) {
  ASSERT_TRUE(melt::Boot());
  melt::Start(1, MEL_LEVEL_CRESCENDO, 2);
  ASSERT_TRUE(melt::Run(100));
  std::vector<u8> volumes{a_hmel_Context[0].v_hm_volume};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(melt::Run(1084 * 9230 / 1000 + 10));
    volumes.push_back(a_hmel_Context[0].v_hm_volume);
  }
  EXPECT_EQ(volumes, (std::vector<u8>{1, 2, 3, 3}));
  melt::Stop(MEL_STOP_AUDIO, MEL_STOP_ALL);
  ASSERT_TRUE(melt::Run(100));
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST(MelProcess, TheVibratorFollowsItsPatternsLengths) {
  ASSERT_TRUE(melt::Boot());
  melt::Start(13, 5, 2);  // on 300, off 200, on 300
  std::vector<std::pair<bool, u64>> edges;  // level, time in ms
  bool level = false;
  const u64 t0 = vtime_now_ns();
  for (int i = 0; i < 1200; ++i) {
    ASSERT_TRUE(melt::Run(1));
    const bool now = ((gpio_model_output(0) >> 30) & 1) != 0;
    if (now != level) edges.emplace_back(now, (vtime_now_ns() - t0) / VTIME_NS_PER_MS);
    level = now;
  }
  ASSERT_EQ(edges.size(), 4u) << "started: " << melt::g_started.size();
  const u64 on1 = edges[1].second - edges[0].second;
  const u64 off = edges[2].second - edges[1].second;
  const u64 on2 = edges[3].second - edges[2].second;
  // ((ms x 1000 / 4615) / 2) + 1 ticks of 9.23 ms: 33 and 22 ticks (a one-shot timer
  // ends at the n-th or n+1-th tick boundary).
  struct Length {
    u64 ms;
    u32 ticks;
  };
  for (const Length& l : {Length{on1, 33}, Length{off, 22}, Length{on2, 33}}) {
    EXPECT_GE(static_cast<double>(l.ms), l.ticks * 9.23 - 1.5) << l.ticks << " ticks";
    EXPECT_LE(static_cast<double>(l.ms), (l.ticks + 1) * 9.23 + 1.5) << l.ticks << " ticks";
  }
  EXPECT_EQ((gpio_model_output(0) >> 30) & 1, 0u) << "off at the end";
  EXPECT_EQ(a_hmel_Context[1].v_hm_CurrentMelody, 0);
  EXPECT_TRUE(kit_Defenses().empty());
}

}  // namespace

// ---- multi-poly melodies --------------------------------------------------------------------------
namespace {

std::vector<u8> g_smf;
// A short file: one quarter note at 120 (500 ms).
void MakeSmf() {
  g_smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 12,
           0, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0, 0xFF, 0x2F, 0};
}
void StartMidi(u16 mode, u32 size) {
  static u16 s_mode;
  static u32 s_size;
  s_mode = mode;
  s_size = size;
  kit_Call(54, [] { hmel1_20SendStartMessageExt(150, 5, MEL_MULTIPOLY_PRIORITY_MEDIUM, s_size, 0, s_mode, g_smf.data()); });
}
// The synthesiser's end of data, from the audio services' side.
void EndOfData() {
  kit_Call(GAUDIO_PROCESS, [] { gaudio3_7PlayerEvent(GAUDIO_STATUS_END_OF_DATA); });
}

TEST(MelMultiPoly, PlayModesRepeatByTheirCountAndReportTheEnd) {
  struct Case {
    u16 mode;
    u32 plays;
    u32 stop_ind;
  };
  // 0x0340: the repeats clear the low byte, so the end is not reported; 0x0040 reports it.
  const Case cases[] = {{0x0300, 3, 0}, {0x0340, 3, 0}, {0x0040, 1, 1}, {0x0000, 1, 0}, {0x0001, 7, 0}};
  MakeSmf();
  for (const Case& c : cases) {
    ASSERT_TRUE(melt::Boot());
    StartMidi(c.mode, static_cast<u32>(g_smf.size()));
    ASSERT_TRUE(melt::Run(50));
    ASSERT_EQ(multipoly_playing, 1) << std::hex << c.mode;
    EXPECT_EQ(v_gaudio_MidiPlayback.v_Duration, 500u);
    for (u32 end = 0; end < 6 && multipoly_playing != 0; ++end) {
      EndOfData();
      ASSERT_TRUE(melt::Run(50));
    }
    EXPECT_EQ(v_gaudio_MidiPlayback.v_Starts, c.plays) << std::hex << c.mode;
    EXPECT_EQ(multipoly_playing, c.mode & 1) << "repeats until stopped";
    EXPECT_EQ(kit_Count(54, MOBI_MEL_MIDI_STOP_IND), c.stop_ind) << std::hex << c.mode;
    for (u32 d : kit_Defenses()) ADD_FAILURE() << std::hex << "report 0x" << d;
    for (const std::string& t : hauk::g_hau_trace) if (t.find("error") != std::string::npos) ADD_FAILURE() << t;
  }
}

TEST(MelMultiPoly, RefusedDataAndStartsLeaveNothingPlaying) {
  MakeSmf();
  struct Case {
    const char* what;
    u32 size;
    bool break_track;
    u32 code;
  };
  const Case cases[] = {
      {"data above the shared buffer", 307201, false, 0x11000C12},
      {"a file the session cannot take", 0, true, 0x11080B13},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(melt::Boot());
    MakeSmf();
    if (c.break_track) g_smf[23] = 0x40;  // a data byte where a status byte belongs
    StartMidi(0x0001, c.size != 0 ? c.size : static_cast<u32>(g_smf.size()));
    ASSERT_TRUE(melt::Run(50));
    EXPECT_TRUE(kit_Reported(c.code)) << c.what;
    EXPECT_EQ(multipoly_playing, 0) << c.what;
    EXPECT_EQ(hmel8_27IsMidiPlaying(), 0) << c.what;
    EXPECT_EQ(v_gaudio_MidiPlayback.v_Playing, 0) << c.what;
  }
}

TEST(MelMultiPoly, AnIMelodyTextPlaysAsMelody231AndABadOneNotAtAll) {
  struct Case {
    const char* text;
    bool plays;
  };
  static const Case cases[] = {
      {"BEGIN:IMELODY\r\nBEAT:200\r\nMELODY:c3e3g3*5c2\r\nEND:IMELODY\r\n", true},
      {"BEGIN:IMELODY\r\nFORMAT:CLASS2.0\r\nMELODY:c3\r\nEND:IMELODY\r\n", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(melt::Boot());
    static const Case* s_case;
    s_case = &c;
    kit_Call(54, [] {
      hmel6_19IMelodyPlay(reinterpret_cast<const u8*>(s_case->text), static_cast<u32>(std::strlen(s_case->text)), 3, 1);
    });
    ASSERT_TRUE(melt::Run(50));
    EXPECT_EQ(multipoly_playing, c.plays ? 1 : 0) << c.text;
    EXPECT_EQ(hmel8_MelodyId(), c.plays ? 231 : 0) << c.text;
    if (c.plays) {
      EXPECT_GT(v_gaudio_MidiPlayback.v_Duration, 0u);
      EXPECT_EQ(v_gaudio_MidiPlayback.v_Volume, 6) << "level 3 doubled";
    }
    EXPECT_TRUE(kit_Defenses().empty()) << c.text;
  }
}

}  // namespace
