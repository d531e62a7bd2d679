// Outside programs and files for tests that check what a tool (tshark, sox, openssl...)
// makes of the handset's output: a command's standard output, a file's bytes.
#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Runs `command` through the shell; its standard output (empty when it cannot start).
inline std::string test_run_command(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  pclose(p);
  return out;
}

// Every byte of a file (none when it cannot be read).
inline std::vector<char> test_file_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
