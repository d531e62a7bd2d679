// Key scripts (see key_script.h): parsed line by line, explicitly.
#include "key_script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr u64 kDefaultTapMs = 100;
constexpr double kMaxSeconds = 1e6;

bool fail(std::string* error, const std::string& name, u32 line, const std::string& what) {
  *error = name + ":" + std::to_string(line) + ": " + what;
  return false;
}

// A decimal number of seconds, not negative.
bool parse_seconds(const std::string& word, u64* ns) {
  if (word.empty() || word.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  const double s = std::strtod(word.c_str(), &end);
  if (errno != 0 || end == word.c_str() || *end != '\0' || !(s >= 0) || s > kMaxSeconds) return false;
  *ns = static_cast<u64>(std::llround(s * 1e9));
  return true;
}

bool parse_ms(const std::string& word, u64* ms) {
  if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos) return false;
  *ms = std::strtoull(word.c_str(), nullptr, 10);
  return *ms > 0;
}

}  // namespace

std::string key_script_key_names() {
  std::string names;
  for (u32 i = 0; i < keypad_key_count(); ++i) {
    if (!names.empty()) names += ' ';
    names += keypad_key(i)->name;
  }
  return names;
}

bool key_script_parse(const std::string& text, const std::string& name, std::vector<KeyScriptEvent>* events,
                      std::string* error) {
  std::vector<KeyScriptEvent> out;
  std::istringstream in(text);
  std::string line;
  u32 number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    u64 at = 0;
    if (!parse_seconds(w[0], &at)) return fail(error, name, number, "'" + w[0] + "' is not a time in seconds");
    if (w.size() < 2) return fail(error, name, number, "an action (press, release, tap, png) must follow the time");
    const std::string& action = w[1];
    if (action == "png") {
      if (w.size() != 3) return fail(error, name, number, "png takes one file name");
      out.push_back(KeyScriptEvent{at, KEY_SCRIPT_PNG, nullptr, w[2], number});
      continue;
    }
    if (action != "press" && action != "release" && action != "tap") {
      return fail(error, name, number, "unknown action '" + action + "' (press, release, tap, png)");
    }
    if (w.size() < 3) return fail(error, name, number, action + " needs a key");
    const KeypadKey* key = keypad_find(w[2].c_str());
    if (key == nullptr) {
      return fail(error, name, number, "unknown key '" + w[2] + "' (keys: " + key_script_key_names() + ")");
    }
    if (action == "tap") {
      u64 ms = kDefaultTapMs;
      if (w.size() > 4 || (w.size() == 4 && !parse_ms(w[3], &ms))) {
        return fail(error, name, number, "tap takes a key and a hold time in milliseconds");
      }
      out.push_back(KeyScriptEvent{at, KEY_SCRIPT_PRESS, key, {}, number});
      out.push_back(KeyScriptEvent{at + ms * 1000000, KEY_SCRIPT_RELEASE, key, {}, number});
      continue;
    }
    if (w.size() != 3) return fail(error, name, number, action + " takes one key");
    out.push_back(KeyScriptEvent{at, action == "press" ? KEY_SCRIPT_PRESS : KEY_SCRIPT_RELEASE, key, {}, number});
  }
  std::stable_sort(out.begin(), out.end(), [](const KeyScriptEvent& a, const KeyScriptEvent& b) { return a.at_ns < b.at_ns; });
  *events = std::move(out);
  return true;
}

bool key_script_load(const std::string& path, std::vector<KeyScriptEvent>* events, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    *error = path + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << f.rdbuf();
  return key_script_parse(text.str(), path, events, error);
}
