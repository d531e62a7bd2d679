// A directory of this test process's own under the test temporary directory: tests that
// write files (logs, images, captures) never meet another test process's files, whichever
// runs beside them. The directory goes when the process that made it exits (a forked
// child leaves it alone); HANDSET_KEEP_TEST_FILES=1 in the environment keeps it to look at.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace test_support_detail {
// Plain storage: the exit handler runs after the function's static string is destroyed.
inline char g_own_dir[4096];
inline pid_t g_own_dir_pid = 0;
inline void remove_own_dir() {
  if (g_own_dir_pid != getpid() || g_own_dir[0] == '\0') return;
  std::error_code ec;
  std::filesystem::remove_all(g_own_dir, ec);
}
}  // namespace test_support_detail

inline const std::string& test_own_dir() {
  static const std::string dir = [] {
    std::string pattern = ::testing::TempDir() + "/handset-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr) return ::testing::TempDir();
    if (std::getenv("HANDSET_KEEP_TEST_FILES") == nullptr && pattern.size() < sizeof test_support_detail::g_own_dir) {
      pattern.copy(test_support_detail::g_own_dir, pattern.size());
      test_support_detail::g_own_dir[pattern.size()] = '\0';
      test_support_detail::g_own_dir_pid = getpid();
      std::atexit(test_support_detail::remove_own_dir);
    }
    return std::string(made);
  }();
  return dir;
}
