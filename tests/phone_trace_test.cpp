// The `phone` program as a user runs it: headless for a span of virtual time, with its
// trace written to a file. Two runs with the same inputs must give the same bytes.
#include <gtest/gtest.h>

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
  const std::string cmd = std::string(PHONE_PATH) + " " + args + " --trace " + trace + " > /dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return read_file(trace);
}

TEST(PhoneProgram, TwoHeadlessRunsGiveIdenticalTraces) {
  const std::string dir = ::testing::TempDir();
  const std::string a = run_phone("--run 2", dir + "/first.trace");
  const std::string b = run_phone("--run 2", dir + "/second.trace");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  // The kernel configuration was made and each of tasks 1 to 87 reached its loop.
  EXPECT_NE(a.find("rtk: configured: 27 cluster pools, 5 dynamic pools, 487 semaphores, 126 timers, "
                   "862 envelopes, 88 tasks"),
            std::string::npos);
  size_t tasks = 0;
  for (size_t at = a.find(" rtk: task "); at != std::string::npos; at = a.find(" rtk: task ", at + 1)) ++tasks;
  EXPECT_EQ(tasks, 87u);
  EXPECT_NE(a.find("rtk: task 17 RtkTask17: 1 initialisers run, 0 not built; process loop\n"), std::string::npos);
}

// The boot as the trace tells it: from the reset entry through the handshake (nobody
// answers on UART0) and the kernel configuration to the background task's start message,
// which the environment process receives.
TEST(PhoneProgram, TraceShowsTheBootFromResetToTheStartMessage) {
  const std::string trace = run_phone("--run 1", ::testing::TempDir() + "/boot.trace");
  const char* chain[] = {
      " startup: reset: cold start\n",
      " startup: no answer to the handshake; start type 0x0910\n",
      " rtk: configured: ",
      " task0: sends ENV the start message 0x0910\n",
      " env: start message 0x0910 HARI_ENV_INIT_ON_REQ\n",
  };
  size_t at = 0;
  for (const char* line : chain) {
    const size_t found = trace.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line;
    at = found;
  }
}

TEST(PhoneProgram, RejectsABadRunLength) {
  const std::string cmd = std::string(PHONE_PATH) + " --run soon 2> /dev/null";
  EXPECT_NE(std::system(cmd.c_str()), 0);
}

}  // namespace
