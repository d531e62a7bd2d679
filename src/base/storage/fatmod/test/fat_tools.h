// Test helpers for FAT images and the Debian tools that make and check them (dosfstools,
// mtools): whether the tools are there, running a command, a data pattern, a host file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "base/types.h"

namespace fat_tools {

inline bool have_tools() {
  return std::system("command -v mkfs.fat >/dev/null && command -v mcopy >/dev/null") == 0;
}

// Runs a shell command; its output (and standard error), its exit code through rc.
inline std::string run(const std::string& cmd, int* rc = nullptr) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  if (rc != nullptr) *rc = WEXITSTATUS(status);
  return out;
}

inline std::string pattern(u32 n, u32 seed) {
  std::string s(n, '\0');
  for (u32 i = 0; i < n; ++i) s[i] = char((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
  return s;
}

inline std::string read_host(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace fat_tools
