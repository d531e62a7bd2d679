// The `phone` program as a user runs it: headless for a span of virtual time, with its
// trace written to a file. Two runs with the same inputs must give the same bytes.
#include <gtest/gtest.h>

#include "test_support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string run_phone(const std::string& args, const std::string& trace) {
  const std::string cmd = std::string(PHONE_PATH) + " --state none " + args + " --trace " + trace + " > /dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return read_file(trace);
}

TEST(PhoneProgram, TwoHeadlessRunsGiveIdenticalTraces) {
  const std::string dir = test_own_dir();
  const std::string a = run_phone("--run 2", dir + "/first.trace");
  const std::string b = run_phone("--run 2", dir + "/second.trace");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  // The kernel configuration was made and each task without an entry of its own reached its loop.
  EXPECT_NE(a.find("startup: configured: 27 cluster pools, 5 dynamic pools, 487 semaphores, 126 timers, "
                   "862 envelopes, 88 tasks"),
            std::string::npos);
  size_t tasks = 0;
  for (size_t at = a.find(" startup: task "); at != std::string::npos; at = a.find(" startup: task ", at + 1)) {
    ++tasks;
  }
  EXPECT_EQ(tasks, 82u);  // tasks 1, 38, 44, 79 and 80 have entries of their own
  EXPECT_NE(a.find("startup: task 17 RtkTask17: 1 initialisers run, 0 not built; process loop\n"), std::string::npos);
}

// The boot as the log tells it, compared line by line with the checked-in golden log
// (tests/golden/boot.log): from the reset entry through the handshake (nobody answers on
// UART0) and the kernel configuration to the background task's start message, ENV's power-on
// steps and every change of state of the processes on the way. A difference fails with the
// diff; after a deliberate change, HANDSET_UPDATE_GOLDEN=1 rewrites the file.
TEST(PhoneProgram, BootLogMatchesTheGoldenLog) {
  const std::string actual_path = test_own_dir() + "/boot.log";
  const std::string actual = run_phone("--run 2", actual_path);
  const std::string golden_path = std::string(GOLDEN_DIR) + "/boot.log";
  if (std::getenv("HANDSET_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(golden_path, std::ios::binary) << actual;
  }
  const std::string golden = read_file(golden_path);
  if (actual != golden) {
    std::string diff;
    const std::string cmd = "diff -u " + golden_path + " " + actual_path;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[4096];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) diff.append(buf, n);
      pclose(p);
    }
    FAIL() << "the boot log differs from " << golden_path << ":\n" << diff;
  }
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The state folder keeps the NOR flash: a first run on an empty folder gets a new chip as
// the production line leaves it, whose parameter volume mounts as it is (formatted, with the
// font of "/a/font" in it), and creates every section's main and backup file beside the
// font (sequence words 3 and 2, 1 and 0 for sections 5 and 6); the next run mounts the
// volume as it is and loads every section from its main file.
TEST(PhoneProgram, TheStateFolderKeepsTheParameterFiles) {
  const std::string state = test_own_dir() + "/state";
  auto run = [&state](const std::string& trace) {
    const std::string cmd = std::string(PHONE_PATH) + " --state " + state + " --run 3 --trace " + trace + " > /dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return read_file(trace);
  };
  const std::string first = run(test_own_dir() + "/state-first.trace");
  EXPECT_EQ(count_of(first, "format"), 0u);
  EXPECT_EQ(count_of(first, "VOLMAN: sysv mounted"), 1u);
  EXPECT_EQ(count_of(first, "and its backup created"), 31u);
  EXPECT_EQ(count_of(first, "loaded from the main file (sequence words 3 and 2)"), 29u);
  EXPECT_EQ(count_of(first, "loaded from the main file (sequence words 1 and 0)"), 2u);
  EXPECT_EQ(read_file(state + "/nor.img").size(), 2u * 1024 * 1024);

  const std::string second = run(test_own_dir() + "/state-second.trace");
  EXPECT_EQ(count_of(second, "format"), 0u);
  EXPECT_EQ(count_of(second, "VOLMAN: sysv mounted"), 1u);
  EXPECT_EQ(count_of(second, "created"), 0u);
  EXPECT_EQ(count_of(second, "loaded from the main file (sequence words 3 and 2)"), 29u);
  EXPECT_EQ(count_of(second, "loaded from the main file (sequence words 1 and 0)"), 2u);
}

TEST(PhoneProgram, RejectsABadRunLength) {
  const std::string cmd = std::string(PHONE_PATH) + " --run soon 2> /dev/null";
  EXPECT_NE(std::system(cmd.c_str()), 0);
}

}  // namespace
