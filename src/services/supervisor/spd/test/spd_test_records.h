// What the directory's tests share: SIM records of the test lists and the sqlite3 shell.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/types.h"

namespace spd_test {

using Bytes = std::vector<u8>;
constexpr u8 ALPHA = 14;  // alpha length of the test SIM's lists: records of 28 bytes

// A SIM record: the alpha identifier padded with 0xFF, then the number ("+" first for an
// international one; "*", "#" and "?" as BCD A, B and D).
inline Bytes sim_record(const Bytes& alpha, const std::string& number) {
  Bytes r(alpha);
  r.resize(ALPHA, 0xFF);
  Bytes num(14, 0xFF);
  std::string digits = number;
  u8 ton = 0x81;
  if (!digits.empty() && digits[0] == '+') {
    ton = 0x91;
    digits.erase(0, 1);
  }
  if (!digits.empty()) {
    num[0] = u8(1 + (digits.size() + 1) / 2);
    num[1] = ton;
    for (size_t i = 0; i < digits.size(); ++i) {
      u8& b = num[2 + i / 2];
      const char ch = digits[i];
      const u8 d = ch == '*' ? 0xA : ch == '#' ? 0xB : ch == '?' ? 0xD : u8(ch - '0');
      b = i % 2 == 0 ? u8(0xF0 | d) : u8((b & 0x0F) | d << 4);
    }
  }
  r.insert(r.end(), num.begin(), num.end());
  return r;
}
inline Bytes gsm(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline Bytes ucs2_name(std::initializer_list<u16> chars) {
  Bytes b = {0x80};
  for (u16 c : chars) b.insert(b.end(), {u8(c >> 8), u8(c)});
  return b;
}

// The rows the sqlite3 shell prints for a query of the database file, "|" between columns.
inline std::string sqlite_shell(const std::string& db, const std::string& sql) {
  std::string out;
  FILE* p = popen(("sqlite3 -separator '|' '" + db + "' \"" + sql + "\"").c_str(), "r");
  if (p == nullptr) return out;
  char buf[512];
  size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

}  // namespace spd_test
