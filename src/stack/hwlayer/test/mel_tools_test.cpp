// What the melody process's converters make, read by outside programs: python3-mido reads
// the converted iMelody files with their notes, rests and tempi and measures MIDI files as
// the playing-time reader does; timidity renders the converted files without complaint.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "hwlayer/mel_imelody.h"
#include "hwlayer/mel_midi.h"
#include "mel_midi_kit.h"
#include "test_support/temp_dir.h"

namespace {

bool have(const char* program) { return std::system((std::string("command -v ") + program + " > /dev/null 2>&1").c_str()) == 0; }
bool have_mido() { return std::system("/usr/bin/python3 -c 'import mido' > /dev/null 2>&1") == 0; }

std::string Save(const std::string& name, const std::vector<u8>& bytes) {
  const std::string path = test_own_dir() + "/" + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}
std::vector<std::string> Lines(const std::string& command) {
  std::vector<std::string> out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char line[4096];
  while (fgets(line, sizeof line, p) != nullptr) {
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    out.push_back(s);
  }
  pclose(p);
  return out;
}
std::vector<u8> Convert(const std::string& text) {
  std::vector<u8> buf(HMEL_IMY_MIDI_BUFFER);
  u32 size = HMEL_IMY_MIDI_BUFFER;
  EXPECT_EQ(hmel5_0ImyToMidi(reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()), buf.data(), &size), 0) << text;
  buf.resize(size);
  return buf;
}

TEST(MelTools, MidoReadsTheConvertedNotesRestsAndTempi) {
  if (!have_mido()) GTEST_SKIP() << "python3-mido is not installed";
  struct Case {
    const char* header;
    const char* melody;
    const char* tempi;
    const char* notes;
  };
  const Case cases[] = {
      {"BEAT:10\r\n", "c4", "2400000", "72:0"},
      {"BEAT:0\r\n", "a4", "500000", "81:0"},
      {"BEAT:1000\r\nSTYLE:S1\r\n", "r2r3c4*0&c3", "66666", "72:96 23:0"},
      {"", "(c4@2)", "500000", "72:0 72:2 72:2"},
  };
  std::string files;
  std::vector<std::string> paths;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string text = std::string("BEGIN:IMELODY\r\nFORMAT:CLASS1.0\r\n") + cases[i].header + "MELODY:" + cases[i].melody +
                             "\r\nEND:IMELODY\r\n";
    paths.push_back(Save("imy" + std::to_string(i) + ".mid", Convert(text)));
    files += " " + paths.back();
  }
  const std::vector<std::string> lines = Lines(std::string("/usr/bin/python3 ") + MEL_MIDO_SCRIPT + files + " 2>&1");
  ASSERT_EQ(lines.size(), std::size(cases)) << (lines.empty() ? "" : lines[0]);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string want = std::string(" | ") + cases[i].tempi + " | " + cases[i].notes;
    EXPECT_NE(lines[i].find(want), std::string::npos) << cases[i].melody << ": mido says " << lines[i];
  }
  if (!have("timidity")) GTEST_SKIP() << "timidity is not installed";
  for (const std::string& p : paths) {
    const std::vector<std::string> out = Lines("timidity -Ow -o " + p + ".wav " + p + " 2>&1");
    for (const std::string& l : out) {
      EXPECT_EQ(l.find("rror"), std::string::npos) << p << ": " << l;
      EXPECT_EQ(l.find("arning"), std::string::npos) << p << ": " << l;
    }
    std::ifstream wav(p + ".wav", std::ios::binary | std::ios::ate);
    EXPECT_GT(static_cast<long>(wav.tellg()), 44) << p << " rendered";
  }
}

TEST(MelTools, PlayingTimesAgreeWithMidoWithinOneFrame) {
  if (!have_mido()) GTEST_SKIP() << "python3-mido is not installed";
  const std::vector<melk::Bytes> files = {
      melk::Smf(0, 96, {melk::Track({{0, 96, 0}, {10, 300, 600000}, {5, 77, 0}})}),
      melk::Smf(1, 480, {melk::Track({{0, 10, 0}, {1000, 10, 400000}}, 0), melk::Track({{480, 960, 0}, {33, 4000, 0}}, 480)}),
      melk::Smf(0, 192, {melk::Track({{0, 192, 1000000}, {0, 192, 300000}, {0, 192, 2000000}}, 17)}),
      Convert("BEGIN:IMELODY\r\nBEAT:90\r\nMELODY:(c4d3.e2;r1@3)f1\r\nEND:IMELODY\r\n"),
  };
  std::string paths;
  for (size_t i = 0; i < files.size(); ++i) paths += " " + Save("t" + std::to_string(i) + ".mid", files[i]);
  const std::vector<std::string> lines = Lines(std::string("/usr/bin/python3 ") + MEL_MIDO_SCRIPT + paths + " 2>&1");
  ASSERT_EQ(lines.size(), files.size()) << (lines.empty() ? "" : lines[0]);
  for (size_t i = 0; i < files.size(); ++i) {
    const long mido_ms = std::strtol(lines[i].c_str(), nullptr, 10);
    const melk::Bytes x = melk::Xmf(files[i]);
    for (const melk::Bytes* f : {&files[i], &x}) {
      const long ours = static_cast<long>(hmel8_18SWMidiGetTotalPlayTime(f->data(), 0, static_cast<u32>(f->size())));
      EXPECT_LE(std::labs(ours - mido_ms), 20) << "file " << i << (f == &x ? " in XMF" : "") << ": " << ours << " against " << mido_ms;
    }
  }
}

}  // namespace
