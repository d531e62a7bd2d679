// The phone's clock outlives a run of `phone` in its state folder: the chip's counter is
// kept when the program stops and found again when it starts, so the second run's clock
// starts from where the first one's stopped instead of from 2009-01-01.
#include <gtest/gtest.h>

#include "test_support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string run_phone(const std::string& state, const std::string& trace, const char* seconds) {
  const std::string cmd = std::string(PHONE_PATH) + " --state " + state + " --run " + seconds + " --trace " + trace +
                          " > /dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(trace);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string clock_start(const std::string& log) {
  const size_t at = log.find("CLK: start type 1:");
  if (at == std::string::npos) return "";
  return log.substr(at, log.find('\n', at) - at);
}

TEST(ClockState, TheTimeSurvivesARestartOfPhone) {
  const std::string dir = test_own_dir();
  const std::string state = dir + "/state";
  const std::string first = run_phone(state, dir + "/first.trace", "75");
  EXPECT_EQ(clock_start(first), "CLK: start type 1: implausible year 1970, the clock starts at 2009-01-01");
  // The first run's minute indication reached the user interface's routing stage.
  EXPECT_NE(first.find("MMI: [LOOK] minute tick"), std::string::npos);
  const std::string second = run_phone(state, dir + "/second.trace", "5");
  EXPECT_EQ(clock_start(second).substr(0, 37), "CLK: start type 1: 2009-01-01 00:01:1")
      << "the counter the first run left (75 s after 2009-01-01 00:00:00, less the start)";
  const std::string none = run_phone("none", dir + "/none.trace", "5");
  EXPECT_EQ(clock_start(none), "CLK: start type 1: implausible year 1970, the clock starts at 2009-01-01");
}

}  // namespace
