// The card's contents file: the default card read back as written, the faults a person's
// file can have (each refused with its line and reason, the card keeping what it had), and
// the card file of the state folder (written when absent, loaded when present, saved back,
// a broken one left alone).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "board/board.h"
#include "platform/machine.h"
#include "simcard/sim_card.h"
#include "test_support/temp_dir.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::trunc) << text; }

// The default card with the IMSI of another subscriber.
std::string other_card() {
  std::string text = sim_card_default_contents();
  const std::string imsi = "data 3F00/7F20/6F07 ";
  const size_t at = text.find(imsi);
  EXPECT_NE(at, std::string::npos);
  text.replace(at, text.find('\n', at) - at, imsi + "08 29 10 10 99 99 99 99 99");
  return text;
}

class SimCardContents : public ::testing::Test {
 protected:
  void SetUp() override {
    board_init();
    std::string error;
    ASSERT_TRUE(sim_card_load_text(sim_card_default_contents(), &error)) << error;
  }
  void TearDown() override {
    machine_set_state_dir(nullptr);
    sim_card_use_state();
  }
};

TEST_F(SimCardContents, TheDefaultCardReadsBackAsWritten) {
  const std::string text = sim_card_contents_text();
  std::string error;
  ASSERT_TRUE(sim_card_load_text(text, &error)) << error;
  EXPECT_EQ(sim_card_contents_text(), text);
  EXPECT_EQ(sim_card_file("3F00/7F20/6F07").size(), 9u);  // IMSI
  EXPECT_EQ(sim_card_file("3F00/7F20/6F48").size(), 600u);
  EXPECT_EQ(sim_card_chv_attempts(1), 3u);
  EXPECT_EQ(sim_card_unblock_attempts(2), 10u);
}

struct BadFile {
  const char* name;
  const char* text;   // appended to the default card (line numbers count from its end)
  const char* error;  // the reason the load gives
};

std::ostream& operator<<(std::ostream& o, const BadFile& b) { return o << b.name; }

class SimCardBadFiles : public SimCardContents, public ::testing::WithParamInterface<BadFile> {};

TEST_P(SimCardBadFiles, AreRefusedWithTheirLineAndTheCardKeepsItsContents) {
  const BadFile& b = GetParam();
  const std::string before = sim_card_contents_text();
  const std::string base = sim_card_default_contents();
  const size_t lines = static_cast<size_t>(std::count(base.begin(), base.end(), '\n'));
  std::string error;
  EXPECT_FALSE(sim_card_load_text(base + b.text, &error));
  EXPECT_NE(error.find("line " + std::to_string(lines + 1) + ": "), std::string::npos) << error;
  EXPECT_NE(error.find(b.error), std::string::npos) << error;
  EXPECT_EQ(sim_card_contents_text(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SimCardBadFiles,
    ::testing::Values(BadFile{"ShortKi", "ki 0011\n", "ki is 16 bytes"},
                      BadFile{"UnknownStatement", "frobnicate 1\n", "unknown statement 'frobnicate'"},
                      BadFile{"DataOfNoFile", "data 3F00/7F20/6F99 00\n", "no elementary file '3F00/7F20/6F99'"},
                      BadFile{"TooMuchData", "data 3F00/2F05 00 00 00 00 00\n", "more data than the file's size"},
                      BadFile{"RecordOfATransparentFile", "record 3F00/2FE2 1 00\n", "record is for record files"},
                      BadFile{"RecordPastTheEnd", "record 3F00/7F10/6F40 3 00\n", "no record '3'"},
                      BadFile{"FileWithoutDirectory", "ef 3F00/7F99/6F01 transparent size=1 read=always update=never\n",
                              "no directory for '3F00/7F99/6F01'"},
                      BadFile{"FileGivenTwice", "ef 3F00/2FE2 transparent size=10 read=always update=never\n",
                              "given twice"},
                      BadFile{"ShortCode", "chv1 code=12 attempts=3/3 unblock=12345678 unblock-attempts=10/10\n",
                              "a code has 4 to 8 digits"},
                      BadFile{"Chv2Disabled",
                              "chv2 code=5678 attempts=3/3 unblock=87654321 unblock-attempts=10/10 enabled=no\n",
                              "CHV2 cannot be disabled"}),
    [](const ::testing::TestParamInfo<BadFile>& i) { return std::string(i.param.name); });

// Without a card file in the state folder the card writes its contents there.
TEST_F(SimCardContents, AStateFolderWithoutACardFileGetsTheCardsContents) {
  const std::string dir = test_own_dir() + "/fresh";
  machine_set_state_dir(dir.c_str());
  EXPECT_TRUE(sim_card_use_state());
  EXPECT_EQ(read_file(machine_state_path(SIM_CARD_STATE_FILE)), sim_card_contents_text());
}

// A card file there is the card the handset gets, and what the card holds at the end is
// saved back to it.
TEST_F(SimCardContents, TheStateFoldersCardFileIsLoadedAndSavedBack) {
  const std::string dir = test_own_dir() + "/other";
  machine_set_state_dir(dir.c_str());
  const std::string path = machine_state_path(SIM_CARD_STATE_FILE);
  write_file(path, other_card());
  ASSERT_TRUE(sim_card_use_state());
  EXPECT_EQ(sim_card_file("3F00/7F20/6F07"), (std::vector<u8>{0x08, 0x29, 0x10, 0x10, 0x99, 0x99, 0x99, 0x99, 0x99}));
  std::string error;
  ASSERT_TRUE(sim_card_load_text(sim_card_default_contents(), &error)) << error;  // the card changed
  machine_state_save();
  EXPECT_EQ(read_file(path), sim_card_contents_text());
}

// A card file that does not load is left for the person to mend; the card keeps its
// contents and saves nothing over the file.
TEST_F(SimCardContents, ABrokenCardFileIsLeftAlone) {
  const std::string dir = test_own_dir() + "/broken";
  machine_set_state_dir(dir.c_str());
  const std::string path = machine_state_path(SIM_CARD_STATE_FILE);
  const std::string broken = other_card() + "ki 00\n";
  write_file(path, broken);
  const std::string before = sim_card_contents_text();
  EXPECT_FALSE(sim_card_use_state());
  EXPECT_EQ(sim_card_contents_text(), before);
  machine_state_save();
  EXPECT_EQ(read_file(path), broken);
}

}  // namespace
