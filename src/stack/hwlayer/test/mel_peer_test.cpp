// The digit key tones as an outside decoder hears them: the melody process plays the DTMF
// key tones of the digits pressed through the voice service on the DSP model's tone
// generator, and Debian's multimon-ng decodes the loudspeaker's WAV sink to those digits,
// in order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "chip/dsp_backend.h"
#include "mel_kit.h"
#include "test_support/command.h"
#include "test_support/temp_dir.h"

namespace {

bool have(const char* program) { return std::system((std::string("command -v ") + program + " > /dev/null 2>&1").c_str()) == 0; }

TEST(MelPeer, DigitKeyTonesDecodeAsTheDigitsPressedInOrder) {
  if (!have("multimon-ng")) GTEST_SKIP() << "multimon-ng is not installed (scripts/setup.sh)";
  ASSERT_TRUE(melt::Boot());
  dsp_model_clear_speaker();
  const std::string pressed = "0123456789*#";
  for (size_t i = 0; i < pressed.size(); ++i) {
    melt::Start(static_cast<u16>(114 + i), 5, 3);  // 114 to 123 the digits, 124 *, 125 #
    ASSERT_TRUE(melt::RunUntilQuiet(0, 2000)) << pressed[i];
  }
  EXPECT_EQ(melt::g_started.size(), pressed.size());
  const std::string wav = test_own_dir() + "/digits.wav";
  ASSERT_TRUE(dsp_model_write_speaker_wav(wav));
  const std::string decoded = test_run_command("multimon-ng -q -a DTMF -t wav " + wav + " 2>/dev/null");
  std::string digits;
  for (size_t at = decoded.find("DTMF: "); at != std::string::npos; at = decoded.find("DTMF: ", at + 6)) digits += decoded[at + 6];
  EXPECT_EQ(digits, pressed) << decoded;
  EXPECT_TRUE(kit_Defenses().empty());
}

}  // namespace
