// `phone` switched off by a long press of the on-key from a key script: the trace shows the
// switch-off's steps and the program ends when the supply goes off; the next run of the
// same state folder finds the power-off cause and the parameter files the first one wrote.
#include <gtest/gtest.h>

#include "test_support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string run_phone(const std::string& state, const std::string& trace, const char* seconds, const std::string& keys,
                      const std::string& out) {
  std::string cmd = std::string(PHONE_PATH) + " --state " + state + " --run " + seconds + " --trace " + trace;
  if (!keys.empty()) cmd += " --keys " + keys;
  cmd += " > " + out;
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(trace);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every part appears in `text`, each after the one before.
void expect_in_order(const std::string& text, std::initializer_list<const char*> parts) {
  size_t at = 0;
  for (const char* p : parts) {
    const size_t i = text.find(p, at);
    ASSERT_NE(i, std::string::npos) << "\"" << p << "\"\n" << text.substr(at > 2000 ? at - 2000 : 0);
    at = i + 1;
  }
}

TEST(PhoneOnKey, ALongPressSwitchesOffAndTheNextRunFindsTheCause) {
  const std::string dir = test_own_dir();
  const std::string state = dir + "/state";
  const std::string keys = dir + "/onkey.keys";
  std::ofstream(keys) << "# the on-key held for a second and a half\n4.000 press ON\n5.500 release ON\n";
  const std::string first = run_phone(state, dir + "/first.trace", "20", keys, dir + "/first.out");
  expect_in_order(first, {"ENV: start announced", "phone: key ON down", "ENV: on-key pressed", "ENV: power-off cause 33",
                          "SPP: switch-off indication (type 0): confirmed", "VOLMAN: sysv unmounted",
                          "ENV: power-off cause 31", "FMM: FMM s_FMM_Idle -> s_FMM_SwitchOff", "phone: key ON up",
                          "ENV: switching the supply off", "machine: the supply is switched off"});
  EXPECT_NE(file(dir + "/first.out").find("phone: switched off at 5.5"), std::string::npos) << file(dir + "/first.out");

  const std::string second = run_phone(state, dir + "/second.trace", "4", "", dir + "/second.out");
  EXPECT_EQ(second.find("and its backup created"), std::string::npos) << "the parameter files are there";
  EXPECT_NE(second.find("ENV: last power-off cause 33"), std::string::npos) << second;
}

}  // namespace
