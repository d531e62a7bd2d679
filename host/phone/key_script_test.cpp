// Key scripts: what a script does and when, and the lines refused before a run (a refused
// script must name its line and say what is wrong, or the run would go on without keys).
#include <gtest/gtest.h>

#include "key_script.h"

namespace {

constexpr u64 kMs = 1000000;

std::vector<KeyScriptEvent> parse_ok(const std::string& text) {
  std::vector<KeyScriptEvent> events;
  std::string error;
  EXPECT_TRUE(key_script_parse(text, "s.keys", &events, &error)) << error;
  return events;
}

TEST(KeyScript, ActionsBecomeTimedEventsInTimeOrder) {
  const auto e = parse_ok("# a comment\n\n3.0 tap up 150   # the up key\n1.5 press 5\n2 release 5\n4 png out.png\n3 tap Star\n");
  ASSERT_EQ(e.size(), 7u);
  const struct {
    u64 at;
    KeyScriptAction action;
    const char* key;
  } want[] = {
      {1500 * kMs, KEY_SCRIPT_PRESS, "5"},   {2000 * kMs, KEY_SCRIPT_RELEASE, "5"},
      {3000 * kMs, KEY_SCRIPT_PRESS, "UP"},  {3000 * kMs, KEY_SCRIPT_PRESS, "STAR"},
      {3100 * kMs, KEY_SCRIPT_RELEASE, "STAR"}, {3150 * kMs, KEY_SCRIPT_RELEASE, "UP"},
      {4000 * kMs, KEY_SCRIPT_PNG, nullptr},
  };
  for (size_t i = 0; i < e.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(e[i].at_ns, want[i].at);
    EXPECT_EQ(e[i].action, want[i].action);
    if (want[i].key != nullptr) {
      ASSERT_NE(e[i].key, nullptr);
      EXPECT_STREQ(e[i].key->name, want[i].key);
    }
  }
  EXPECT_EQ(e[6].file, "out.png");
}

TEST(KeyScript, LinesItCannotTakeAreRefusedWithTheirNumber) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"1 press 5\n2 press FOO\n", "s.keys:2: unknown key 'FOO' (keys: STAR 7 4 1 2"},
      {"x press 5\n", "s.keys:1: 'x' is not a time in seconds"},
      {"-1 press 5\n", "s.keys:1: '-1' is not a time in seconds"},
      {"1 hold 5\n", "s.keys:1: unknown action 'hold'"},
      {"1 press\n", "s.keys:1: press needs a key"},
      {"1 tap 5 0\n", "s.keys:1: tap takes a key and a hold time"},
      {"1 png\n", "s.keys:1: png takes one file name"},
      {"1\n", "s.keys:1: an action"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<KeyScriptEvent> events = {KeyScriptEvent{}};
    std::string error;
    EXPECT_FALSE(key_script_parse(c.text, "s.keys", &events, &error));
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    EXPECT_EQ(events.size(), 1u) << "nothing is returned from a refused script";
  }
}

}  // namespace
