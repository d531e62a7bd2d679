// A directory of this test process's own under the test temporary directory: tests that
// write files (logs, images, captures) never meet another test process's files, whichever
// runs beside them.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

inline const std::string& test_own_dir() {
  static const std::string dir = [] {
    std::string pattern = ::testing::TempDir() + "/handset-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    return made != nullptr ? std::string(made) : ::testing::TempDir();
  }();
  return dir;
}
