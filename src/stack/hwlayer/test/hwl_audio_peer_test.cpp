// Peer checks with outside programs (Debian's sox and multimon-ng): PCM played through the
// voice service and written by the DSP model's loudspeaker sink as a WAV file is read back
// by sox sample for sample; a WAV file made by sox, recorded through the microphone and
// played back, is the same again; two notes of the tone generator at 697 and 1,209 Hz
// decode as the DTMF digit "1" for as long as sox measures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "hwl_voice_kit.h"
#include "test_support/command.h"
#include "test_support/temp_dir.h"

namespace {


bool have(const char* program) { return std::system((std::string("command -v ") + program + " > /dev/null 2>&1").c_str()) == 0; }

std::string own_dir() { return test_own_dir(); }

// The samples of a WAV file as sox reads them (16-bit little-endian raw).
std::vector<s16> sox_samples(const std::string& wav, const std::string& dir) {
  const std::string raw = dir + "/read.raw";
  if (std::system(("sox " + wav + " -t raw -e signed-integer -b 16 -L " + raw).c_str()) != 0) return {};
  const std::vector<char> bytes = test_file_bytes(raw);
  std::vector<s16> out(bytes.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<s16>(static_cast<u8>(bytes[2 * i]) | static_cast<u8>(bytes[2 * i + 1]) << 8);
  }
  return out;
}

}  // namespace

TEST(HwlAudioPeer, PcmPlayedReachesTheWavSinkSampleForSampleAsSoxReadsIt) {
  if (!have("sox")) GTEST_SKIP() << "sox is not installed (scripts/setup.sh)";
  ASSERT_TRUE(hwla::Boot());
  const std::vector<s16> pcm = hwlv::TestSignal(15 * 160);
  ASSERT_TRUE(hwlv::Play(pcm));
  const std::string dir = own_dir();
  ASSERT_FALSE(dir.empty());
  const std::string wav = dir + "/speaker.wav";
  ASSERT_TRUE(dsp_model_write_speaker_wav(wav));
  EXPECT_EQ(test_run_command("sox --i -r " + wav), "8000\n");
  EXPECT_EQ(test_run_command("sox --i -c " + wav), "1\n");
  const std::vector<s16> read = sox_samples(wav, dir);
  EXPECT_EQ(read, dsp_model_speaker()) << "the file as the sink holds it";
  EXPECT_TRUE(hwlv::Find(read, pcm)) << "the frames played, whole and in order";
}

TEST(HwlAudioPeer, AWavSourceRecordedAndPlayedBackGivesTheSameSamples) {
  if (!have("sox")) GTEST_SKIP() << "sox is not installed (scripts/setup.sh)";
  const std::string dir = own_dir();
  ASSERT_FALSE(dir.empty());
  const std::string source = dir + "/microphone.wav";
  ASSERT_EQ(std::system(("sox -n -r 8000 -c 1 -b 16 -e signed-integer " + source +
                         " synth 1.2 sine 300-3000 gain -3").c_str()),
            0);
  ASSERT_TRUE(hwla::Boot());
  ASSERT_TRUE(dsp_model_read_microphone_wav(source));
  const std::vector<s16> recorded = hwlv::Record(20);
  ASSERT_EQ(recorded.size(), 20u * 160);
  const std::vector<s16> made = sox_samples(source, dir);
  EXPECT_TRUE(hwlv::Find(made, recorded)) << "the microphone's samples as sox made them";
  dsp_model_clear_speaker();
  ASSERT_TRUE(hwlv::Play(recorded));
  const std::string wav = dir + "/speaker.wav";
  ASSERT_TRUE(dsp_model_write_speaker_wav(wav));
  EXPECT_TRUE(hwlv::Find(sox_samples(wav, dir), recorded)) << "played back unchanged";
}

TEST(HwlAudioPeer, ToneWordsOf697And1209HzDecodeAsDigitOneForTheirLength) {
  if (!have("sox") || !have("multimon-ng")) GTEST_SKIP() << "sox or multimon-ng is not installed (scripts/setup.sh)";
  ASSERT_TRUE(hwla::Boot());
  // f x 65,536 / 8,000, rounded: 697 Hz and 1,209 Hz; ten frames (200 ms).
  static const t_hwlvf_Note kNote[1] = {{10, 5710, 9904, 120, 120}};
  ASSERT_TRUE(hwlv::PlayNotes(kNote, 1));
  const std::string dir = own_dir();
  ASSERT_FALSE(dir.empty());
  const std::string wav = dir + "/tone.wav";
  ASSERT_TRUE(dsp_model_write_speaker_wav(wav));
  const std::string decoded = test_run_command("multimon-ng -q -a DTMF -t wav " + wav + " 2>/dev/null");
  EXPECT_NE(decoded.find("DTMF: 1"), std::string::npos) << decoded;
  EXPECT_EQ(decoded.find("DTMF: ", decoded.find("DTMF: 1") + 7), std::string::npos) << "one digit only: " << decoded;
  // The tone alone (the silence around it trimmed), as sox's stat measures it.
  const std::string stat = test_run_command("sox " + wav + " -n silence 1 1 1% reverse silence 1 1 1% reverse stat 2>&1");
  const size_t at = stat.find("Length (seconds):");
  ASSERT_NE(at, std::string::npos) << stat;
  const double seconds = std::atof(stat.c_str() + at + 17);
  EXPECT_NEAR(seconds, 0.200, 0.001) << stat;
}
