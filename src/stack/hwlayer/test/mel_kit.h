// For the tests of the melody process: the audio handler's kit (HAU, MEL and the I2C
// handler for real, GAUDIO and the user interface as doubles), the melodies that start as
// MEL traces them, and calls of the start and stop as the user interface (54).
#pragma once

#include <string>
#include <vector>

#include "hau_kit.h"
#include "hmel_state.h"
#include "hwlayer/mel_melody.h"

namespace melt {

inline std::vector<u16> g_started;  // melodies in the order they became current
inline void sink(const char* source, const char* text) {
  hauk::keep_trace(source, text);
  unsigned id = 0, instance = 0, level = 0;
  if (std::string(source) == "MEL" && std::sscanf(text, "melody %u starts on instance %u, level %u", &id, &instance, &level) == 3) {
    g_started.push_back(static_cast<u16>(id));
  }
}

inline bool Boot() {
  g_started.clear();
  if (!hauk::Boot()) return false;
  machine_set_trace_sink(sink);
  return true;
}

inline void Start(u16 id, u8 level, u8 priority) {
  static u16 s_id;
  static u8 s_level, s_priority;
  s_id = id;
  s_level = level;
  s_priority = priority;
  kit_Call(54, [] { hmel1_20SendStartMessage(s_id, s_level, s_priority, 0, 0); });
}
inline void Stop(u8 selector, u8 kind) {
  static u8 s_selector, s_kind;
  s_selector = selector;
  s_kind = kind;
  kit_Call(54, [] { hmel1_21SendStopMessage(s_selector, s_kind, "mel_test", 1); });
}
inline bool Run(u32 ms) { return kit_Run(static_cast<u64>(ms) * VTIME_NS_PER_MS) == MACHINE_STOP_TIME; }
// Runs until the instance has no melody current (false after max_ms).
inline bool RunUntilQuiet(u8 instance, u32 max_ms) {
  return kit_RunUntil([instance] { return a_hmel_Context[instance].v_hm_CurrentMelody == 0; },
                      static_cast<u64>(max_ms) * VTIME_NS_PER_MS, VTIME_NS_PER_MS) &&
         Run(50);
}

}  // namespace melt
