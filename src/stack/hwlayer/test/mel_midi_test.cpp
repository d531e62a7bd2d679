// Multi-poly melody data: the format check, the size walk over a MIDI file's chunks with
// files that do not hold together, the XMF reader, playing times and the repeat rule.
#include <gtest/gtest.h>

#include "audio/gaudio_midi.h"
#include "hwlayer/mel_midi.h"
#include "mel_midi_kit.h"

namespace {

using melk::Bytes;

// A MIDI file whose header counts two tracks of the given lengths (their bytes zero).
Bytes TwoTracks(u32 a, u32 b, u16 count = 2) {
  Bytes f{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, static_cast<u8>(count >> 8), static_cast<u8>(count), 0, 96};
  for (u32 len : {a, b}) {
    f.insert(f.end(), {'M', 'T', 'r', 'k'});
    melk::Be(f, len, 4);
    f.resize(f.size() + len, 0);
  }
  return f;
}

TEST(MelMidi, TheSizeWalkCountsTheChunksAndRefusesFilesThatDoNotHoldTogether) {
  const Bytes two = TwoTracks(100, 50);
  Bytes smaf{'M', 'M', 'M', 'D', 0, 0, 0, 20};
  smaf.resize(28, 0);
  Bytes huge_len = TwoTracks(100, 50);
  huge_len[14 + 108 + 4] = 0xFF;  // the second track claims 4 GB
  const Bytes tiny{'M', 'T', 'h'};
  struct Case {
    const char* what;
    Bytes data;
    u32 file_size;
    u32 available;  // 0: the data's own size
    u32 size;
  };
  const Case cases[] = {
      {"two tracks of 100 and 50", two, 0, 0, 180},
      {"the file size when given", two, 400, 500, 400},
      {"a given size beyond the data", two, 400, 0, 0},
      {"the header counts three tracks", TwoTracks(100, 50, 3), 0, 0, 0},
      {"the data ends inside a track", two, 0, 170, 0},
      {"a track length beyond the data", huge_len, 0, 0, 0},
      {"SMAF: 8 + its header's size", smaf, 0, 0, 28},
      {"SMAF beyond the data", smaf, 0, 20, 0},
      {"three bytes", tiny, 0, 0, 0},
      {"unknown", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const u32 available = c.available != 0 ? c.available : static_cast<u32>(c.data.size());
    EXPECT_EQ(hmel6_45MultiPolySize(c.data.data(), c.file_size, available), c.size) << c.what;
  }
  EXPECT_EQ(hmel6_44SupportedMultipolyMelodyCheck(nullptr, 0), MEL_FILE_NULL_POINTER);
  EXPECT_EQ(hmel6_44SupportedMultipolyMelodyCheck(smaf.data(), 8), MEL_FILE_FORMAT_SMAF);
  EXPECT_EQ(hmel6_44SupportedMultipolyMelodyCheck(tiny.data(), 3), MEL_FILE_FORMAT_ERROR);
}

TEST(MelMidi, AnXmfFileGivesTheMidiFileAndTheSoundBankItCarries) {
  const Bytes smf = melk::Smf(0, 96, {melk::Track({{0, 96, 0}, {0, 48, 0}})});
  const Bytes dls = melk::Dls(40);
  const Bytes plain = melk::Xmf(smf);
  const Bytes banked = melk::Xmf(smf, dls);
  t_mfp_Result r{};
  ASSERT_EQ(mfp1_0ParseFile(0, plain.data(), static_cast<u32>(plain.size()), &r), GAUDIO_MIDI_OK);
  EXPECT_EQ(r.v_SmfSize, smf.size());
  EXPECT_EQ(Bytes(r.p_SmfPtr, r.p_SmfPtr + r.v_SmfSize), smf);
  EXPECT_EQ(r.p_DlsPtr, nullptr);
  ASSERT_EQ(mfp1_0ParseFile(0, banked.data(), static_cast<u32>(banked.size()), &r), GAUDIO_MIDI_OK);
  EXPECT_EQ(r.v_DlsSize, dls.size());
  EXPECT_EQ(hmel6_45MultiPolySize(banked.data(), 0, static_cast<u32>(banked.size())), smf.size());
  // Cut anywhere, the file is refused without a read past its end (ASan watches the copy).
  for (size_t n = 0; n < plain.size(); ++n) {
    const Bytes cut(plain.begin(), plain.begin() + static_cast<long>(n));
    EXPECT_NE(mfp1_0ParseFile(0, cut.data(), static_cast<u32>(cut.size()), &r), GAUDIO_MIDI_OK) << "cut at " << n;
  }
}

TEST(MelMidi, PlayingTimesFollowTheTempoMap) {
  struct Case {
    const char* what;
    Bytes file;
    u32 ms;
  };
  const Case cases[] = {
      {"one quarter at 120", melk::Smf(0, 96, {melk::Track({{0, 96, 0}})}), 500},
      {"tempo doubled after a quarter", melk::Smf(0, 96, {melk::Track({{0, 96, 0}, {0, 96, 250000}})}), 750},
      {"format 1: the longest track", melk::Smf(1, 480, {melk::Track({}, 0), melk::Track({{480, 960, 0}}, 480)}), 2000},
      {"time code, 25 frames of 40 ticks", melk::Smf(0, static_cast<u16>(0xE728), {melk::Track({{0, 2000, 0}})}), 2000},
  };
  for (const Case& c : cases) {
    u32 ms = 0;
    ASSERT_EQ(gaudio6_0MidiDuration(c.file.data(), static_cast<u32>(c.file.size()), &ms), GAUDIO_MIDI_OK) << c.what;
    EXPECT_EQ(ms, c.ms) << c.what;
    EXPECT_EQ(hmel8_18SWMidiGetTotalPlayTime(c.file.data(), 0, static_cast<u32>(c.file.size())), c.ms) << c.what;
    const Bytes x = melk::Xmf(c.file);
    EXPECT_EQ(hmel8_18SWMidiGetTotalPlayTime(x.data(), 0, static_cast<u32>(x.size())), c.ms) << c.what << " in XMF";
  }
  Bytes bad = melk::Smf(0, 96, {melk::Track({{0, 96, 0}})});
  bad[23] = 0x40;  // a data byte where the first status byte belongs
  u32 ms = 1;
  EXPECT_EQ(gaudio6_0MidiDuration(bad.data(), static_cast<u32>(bad.size()), &ms), GAUDIO_MIDI_BAD_EVENT);
}

TEST(MelMidi, TheEndOfDataRepeatsByThePlayMode) {
  struct Case {
    u16 mode;
    u32 plays;  // 0: repeats until stopped (checked for 50 ends)
  };
  const Case cases[] = {{0x0300, 3}, {0x0001, 0}, {0x0000, 1}, {0x0040, 1}, {0x0100, 1}, {0x0201, 2}};
  for (const Case& c : cases) {
    u16 mode = c.mode;
    u32 plays = 1;
    while (plays < 50 && hmel8_PlaysAgain(&mode)) ++plays;
    EXPECT_EQ(plays, c.plays == 0 ? 50u : c.plays) << std::hex << c.mode;
  }
}

}  // namespace
