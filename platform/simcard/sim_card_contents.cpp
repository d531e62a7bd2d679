// The card's contents as a readable text file: parsing, writing and the default card.
// The format is described in card-contents.md beside this file.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "sim_card_internal.h"

namespace {

bool hex_value(char ch, u8* v) {
  if (ch >= '0' && ch <= '9') *v = static_cast<u8>(ch - '0');
  else if (ch >= 'a' && ch <= 'f') *v = static_cast<u8>(ch - 'a' + 10);
  else if (ch >= 'A' && ch <= 'F') *v = static_cast<u8>(ch - 'A' + 10);
  else return false;
  return true;
}

// Hex bytes from the words of a line: pairs of digits, spaces between pairs optional.
bool parse_hex(const std::vector<std::string>& words, size_t from, std::vector<u8>* out) {
  std::string digits;
  for (size_t i = from; i < words.size(); ++i) digits += words[i];
  if (digits.size() % 2 != 0) return false;
  for (size_t i = 0; i < digits.size(); i += 2) {
    u8 hi, lo;
    if (!hex_value(digits[i], &hi) || !hex_value(digits[i + 1], &lo)) return false;
    out->push_back(static_cast<u8>(hi << 4 | lo));
  }
  return true;
}

bool parse_u32(const std::string& s, u32* v, int base = 10) {
  if (s.empty()) return false;
  char* end = nullptr;
  const unsigned long x = std::strtoul(s.c_str(), &end, base);
  if (*end != '\0' || x > 0xFFFFFFFFul) return false;
  *v = static_cast<u32>(x);
  return true;
}

bool parse_access(const std::string& s, SimAccess* a) {
  if (s == "always") *a = SIM_AC_ALWAYS;
  else if (s == "chv1") *a = SIM_AC_CHV1;
  else if (s == "chv2") *a = SIM_AC_CHV2;
  else if (s == "adm") *a = SIM_AC_ADM;
  else if (s == "never") *a = SIM_AC_NEVER;
  else return false;
  return true;
}

const char* access_name(SimAccess a) {
  switch (a) {
    case SIM_AC_ALWAYS: return "always";
    case SIM_AC_CHV1: return "chv1";
    case SIM_AC_CHV2: return "chv2";
    case SIM_AC_ADM: return "adm";
    default: return "never";
  }
}

// A secret code of 4 to 8 digits, stored as its ASCII digits padded with FF.
bool parse_code(const std::string& s, u8 out[8]) {
  if (s.size() < 4 || s.size() > 8) return false;
  for (size_t i = 0; i < 8; ++i) {
    if (i < s.size()) {
      if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
      out[i] = static_cast<u8>(s[i]);
    } else {
      out[i] = 0xFF;
    }
  }
  return true;
}

std::string code_text(const u8 code[8]) {
  std::string s;
  for (u32 i = 0; i < 8 && code[i] != 0xFF; ++i) s += static_cast<char>(code[i]);
  return s;
}

bool parse_count_pair(const std::string& s, u8* now, u8* max) {
  const size_t slash = s.find('/');
  if (slash == std::string::npos) return false;
  u32 a, b;
  if (!parse_u32(s.substr(0, slash), &a) || !parse_u32(s.substr(slash + 1), &b) || b == 0 || b > 15 || a > b) {
    return false;
  }
  *now = static_cast<u8>(a);
  *max = static_cast<u8>(b);
  return true;
}

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

bool split_option(const std::string& w, std::string* key, std::string* value) {
  const size_t eq = w.find('=');
  if (eq == std::string::npos) {
    *key = w;
    value->clear();
    return true;
  }
  *key = w.substr(0, eq);
  *value = w.substr(eq + 1);
  return true;
}

// "3F00/7F20/6F07": the ids along the path.
bool parse_path(const std::string& s, std::vector<u16>* ids) {
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, '/')) {
    u32 v;
    if (part.size() != 4 || !parse_u32(part, &v, 16)) return false;
    ids->push_back(static_cast<u16>(v));
  }
  return !ids->empty() && (*ids)[0] == 0x3F00;
}

std::string path_of(const SimContents& c, s32 index) {
  std::string p;
  for (s32 i = index; i >= 0; i = c.files[static_cast<u32>(i)].parent) {
    char id[8];
    std::snprintf(id, sizeof id, "%04X", c.files[static_cast<u32>(i)].id);
    p = p.empty() ? std::string(id) : std::string(id) + "/" + p;
  }
  return p;
}

void put_hex(std::ostringstream& out, const u8* data, size_t n) {
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, i == 0 ? "%02X" : " %02X", data[i]);
    out << b;
  }
}

struct Parser {
  SimContents c;
  std::string* error;
  u32 line = 0;
  std::vector<u32> data_fill;  // bytes of each transparent file given so far

  bool fail(const std::string& why) {
    if (error != nullptr) *error = "line " + std::to_string(line) + ": " + why;
    return false;
  }

  // The file at the path; with create_parent_of the last id is not looked up.
  s32 resolve(const std::vector<u16>& ids, size_t count) {
    s32 at = 0;
    for (size_t i = 1; i < count; ++i) {
      at = simcard_find_child(c, at, ids[i]);
      if (at < 0) return -1;
    }
    return at;
  }

  bool add_file(const std::vector<std::string>& w, bool df) {
    if (w.size() < 2) return fail("a path is missing");
    std::vector<u16> ids;
    if (!parse_path(w[1], &ids) || ids.size() < 2) return fail("bad path '" + w[1] + "'");
    const s32 parent = resolve(ids, ids.size() - 1);
    if (parent < 0 || c.files[static_cast<u32>(parent)].type == SIM_EF) return fail("no directory for '" + w[1] + "'");
    if (simcard_find_child(c, parent, ids.back()) >= 0) return fail("'" + w[1] + "' given twice");
    SimFile f;
    f.id = ids.back();
    f.parent = parent;
    f.type = df ? SIM_DF : SIM_EF;
    size_t k = 2;
    if (!df) {
      if (w.size() < 4) return fail("an elementary file needs its structure and size");
      if (w[2] == "transparent") f.structure = SIM_TRANSPARENT;
      else if (w[2] == "linear") f.structure = SIM_LINEAR;
      else if (w[2] == "cyclic") f.structure = SIM_CYCLIC;
      else return fail("unknown structure '" + w[2] + "'");
      k = 3;
    }
    bool sized = df;
    for (; k < w.size(); ++k) {
      std::string key, value;
      split_option(w[k], &key, &value);
      SimAccess* ac = nullptr;
      if (key == "name") {
        f.name = value;
      } else if (key == "size" && !df && f.structure == SIM_TRANSPARENT) {
        u32 n;
        if (!parse_u32(value, &n) || n == 0 || n > 0xFFFF) return fail("bad size '" + value + "'");
        f.data.assign(n, 0xFF);
        sized = true;
      } else if (key == "record" && !df && f.structure != SIM_TRANSPARENT) {
        const size_t x = value.find('x');
        u32 len, count;
        if (x == std::string::npos || !parse_u32(value.substr(0, x), &len) || !parse_u32(value.substr(x + 1), &count) ||
            len == 0 || len > 255 || count == 0 || count > 254) {
          return fail("bad record size '" + value + "' (length x count)");
        }
        f.record_length = len;
        f.records = count;
        f.data.assign(len * count, 0xFF);
        sized = true;
      } else if (key == "read") {
        ac = &f.read;
      } else if (key == "update") {
        ac = &f.update;
      } else if (key == "increase") {
        ac = &f.increase;
      } else if (key == "invalidate") {
        ac = &f.invalidate;
      } else if (key == "rehabilitate") {
        ac = &f.rehabilitate;
      } else if (key == "invalidated" && value.empty()) {
        f.invalidated = true;
      } else if (key == "readable-invalidated" && value.empty()) {
        f.readable_invalidated = true;
      } else {
        return fail("unknown option '" + w[k] + "'");
      }
      if (ac != nullptr && !parse_access(value, ac)) return fail("bad access condition '" + value + "'");
    }
    if (!sized) return fail("'" + w[1] + "' has no size");
    c.files.push_back(f);
    data_fill.push_back(0);
    return true;
  }

  s32 ef_at(const std::string& path) {
    std::vector<u16> ids;
    if (!parse_path(path, &ids)) return -1;
    const s32 at = resolve(ids, ids.size());
    if (at < 0 || c.files[static_cast<u32>(at)].type != SIM_EF) return -1;
    return at;
  }

  bool chv(const std::vector<std::string>& w, u32 n) {
    SimChv& v = c.chv[n];
    v.present = true;
    bool coded = false, unblocked = false;
    for (size_t k = 1; k < w.size(); ++k) {
      std::string key, value;
      split_option(w[k], &key, &value);
      if (key == "code") {
        if (!parse_code(value, v.code)) return fail("a code has 4 to 8 digits");
        coded = true;
      } else if (key == "unblock") {
        if (!parse_code(value, v.unblock)) return fail("an unblock code has 4 to 8 digits");
        unblocked = true;
      } else if (key == "attempts") {
        if (!parse_count_pair(value, &v.attempts, &v.max_attempts)) return fail("attempts are left/max");
      } else if (key == "unblock-attempts") {
        if (!parse_count_pair(value, &v.unblock_attempts, &v.unblock_max)) return fail("attempts are left/max");
      } else if (key == "enabled") {
        if (value != "yes" && value != "no") return fail("enabled is yes or no");
        v.enabled = value == "yes";
      } else {
        return fail("unknown option '" + w[k] + "'");
      }
    }
    if (!coded || !unblocked) return fail("a code and an unblock code are needed");
    if (n == 1 && !v.enabled) return fail("CHV2 cannot be disabled");
    return true;
  }

  bool statement(const std::vector<std::string>& w) {
    const std::string& k = w[0];
    if (k == "ki") {
      std::vector<u8> b;
      if (!parse_hex(w, 1, &b) || b.size() != 16) return fail("ki is 16 bytes");
      std::memcpy(c.ki, b.data(), 16);
    } else if (k == "atr") {
      c.atr.clear();
      if (!parse_hex(w, 1, &c.atr) || c.atr.size() < 2 || c.atr.size() > 33) return fail("atr is 2 to 33 bytes");
    } else if (k == "characteristics") {
      std::vector<u8> b;
      if (!parse_hex(w, 1, &b) || b.size() != 1) return fail("characteristics is one byte");
      c.characteristics = b[0];
    } else if (k == "chv1" || k == "chv2") {
      return chv(w, k == "chv1" ? 0 : 1);
    } else if (k == "df" || k == "ef") {
      return add_file(w, k == "df");
    } else if (k == "data") {
      if (w.size() < 2) return fail("a path is missing");
      const s32 at = ef_at(w[1]);
      if (at < 0) return fail("no elementary file '" + w[1] + "'");
      SimFile& f = c.files[static_cast<u32>(at)];
      if (f.structure != SIM_TRANSPARENT) return fail("data is for transparent files; use record");
      std::vector<u8> b;
      if (!parse_hex(w, 2, &b)) return fail("bad hex data");
      u32& fill = data_fill[static_cast<u32>(at)];
      if (fill + b.size() > f.data.size()) return fail("more data than the file's size");
      std::memcpy(f.data.data() + fill, b.data(), b.size());
      fill += static_cast<u32>(b.size());
    } else if (k == "record") {
      if (w.size() < 3) return fail("record needs a path and a number");
      const s32 at = ef_at(w[1]);
      if (at < 0) return fail("no elementary file '" + w[1] + "'");
      SimFile& f = c.files[static_cast<u32>(at)];
      u32 n;
      if (f.structure == SIM_TRANSPARENT) return fail("record is for record files");
      if (!parse_u32(w[2], &n) || n == 0 || n > f.records) return fail("no record '" + w[2] + "'");
      std::vector<u8> b;
      if (!parse_hex(w, 3, &b) || b.size() > f.record_length) return fail("bad record data");
      std::memcpy(f.data.data() + (n - 1) * f.record_length, b.data(), b.size());
    } else if (k == "proactive") {
      std::vector<u8> b;
      if (!parse_hex(w, 1, &b) || b.size() < 2 || b.size() > 255) return fail("a proactive command is 2 to 255 bytes");
      c.proactive.push_back(b);
    } else {
      return fail("unknown statement '" + k + "'");
    }
    return true;
  }
};

}  // namespace

s32 simcard_find_child(const SimContents& c, s32 parent, u16 id) {
  for (u32 i = 0; i < c.files.size(); ++i) {
    if (c.files[i].parent == parent && c.files[i].id == id) return static_cast<s32>(i);
  }
  return -1;
}

s32 simcard_find_path(const SimContents& c, const char* path) {
  std::vector<u16> ids;
  if (!parse_path(path, &ids)) return -1;
  s32 at = 0;
  for (size_t i = 1; i < ids.size() && at >= 0; ++i) at = simcard_find_child(c, at, ids[i]);
  return at;
}

bool simcard_parse(const std::string& text, SimContents* out, std::string* error) {
  Parser p;
  p.error = error;
  SimFile mf;
  mf.id = 0x3F00;
  mf.type = SIM_MF;
  mf.name = "MF";
  p.c.files.push_back(mf);
  p.data_fill.push_back(0);
  std::istringstream in(text);
  std::string line;
  bool have_ki = false;
  while (std::getline(in, line)) {
    ++p.line;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    const std::vector<std::string> w = split(line);
    if (w.empty()) continue;
    if (w[0] == "ki") have_ki = true;
    if (!p.statement(w)) return false;
  }
  if (!have_ki) {
    p.line = 0;
    return p.fail("the card has no ki");
  }
  if (!p.c.chv[0].present) return p.fail("the card has no chv1");
  *out = std::move(p.c);
  return true;
}

std::string simcard_format(const SimContents& c) {
  std::ostringstream o;
  o << "# SIM card contents (see card-contents.md beside the card model)\n";
  o << "ki ";
  put_hex(o, c.ki, 16);
  o << "\n";
  if (!c.atr.empty()) {
    o << "atr ";
    put_hex(o, c.atr.data(), c.atr.size());
    o << "\n";
  }
  char b[16];
  std::snprintf(b, sizeof b, "%02X", c.characteristics);
  o << "characteristics " << b << "\n";
  for (u32 n = 0; n < 2; ++n) {
    const SimChv& v = c.chv[n];
    if (!v.present) continue;
    o << "chv" << (n + 1) << " code=" << code_text(v.code) << " attempts=" << unsigned(v.attempts) << "/"
      << unsigned(v.max_attempts) << " unblock=" << code_text(v.unblock) << " unblock-attempts="
      << unsigned(v.unblock_attempts) << "/" << unsigned(v.unblock_max);
    if (n == 0) o << " enabled=" << (v.enabled ? "yes" : "no");
    o << "\n";
  }
  for (u32 i = 1; i < c.files.size(); ++i) {
    const SimFile& f = c.files[i];
    const std::string path = path_of(c, static_cast<s32>(i));
    if (f.type != SIM_EF) {
      o << "df " << path;
      if (!f.name.empty()) o << " name=" << f.name;
      o << "\n";
      continue;
    }
    o << "ef " << path << " "
      << (f.structure == SIM_TRANSPARENT ? "transparent" : f.structure == SIM_LINEAR ? "linear" : "cyclic");
    if (f.structure == SIM_TRANSPARENT) o << " size=" << f.data.size();
    else o << " record=" << f.record_length << "x" << f.records;
    o << " read=" << access_name(f.read) << " update=" << access_name(f.update);
    if (f.increase != SIM_AC_NEVER) o << " increase=" << access_name(f.increase);
    o << " invalidate=" << access_name(f.invalidate) << " rehabilitate=" << access_name(f.rehabilitate);
    if (f.invalidated) o << " invalidated";
    if (f.readable_invalidated) o << " readable-invalidated";
    if (!f.name.empty()) o << " name=" << f.name;
    o << "\n";
    if (f.structure == SIM_TRANSPARENT) {
      for (size_t at = 0; at < f.data.size(); at += 32) {
        o << "data " << path << " ";
        put_hex(o, f.data.data() + at, std::min<size_t>(32, f.data.size() - at));
        o << "\n";
      }
    } else {
      // Records are kept in record-number order of the moment (cyclic: newest first).
      for (u32 r = 0; r < f.records; ++r) {
        const u32 slot = f.structure == SIM_CYCLIC ? (f.newest + r) % f.records : r;
        const u8* rec = f.data.data() + slot * f.record_length;
        bool empty = true;
        for (u32 k = 0; k < f.record_length; ++k) empty = empty && rec[k] == 0xFF;
        if (empty) continue;
        o << "record " << path << " " << (r + 1) << " ";
        put_hex(o, rec, f.record_length);
        o << "\n";
      }
    }
  }
  for (const std::vector<u8>& p : c.proactive) {
    o << "proactive ";
    put_hex(o, p.data(), p.size());
    o << "\n";
  }
  return o.str();
}

const std::string& sim_card_default_contents() {
  static const std::string text = [] {
    std::ostringstream o;
    o << "# The board's test SIM: a GSM phase 2+ card of the test network 001-01.\n"
         "ki 000102030405060708090A0B0C0D0E0F\n"
         "# 1.8 V and 3 V technology, clock stop allowed (high level preferred)\n"
         "characteristics 35\n"
         "chv1 code=1234 attempts=3/3 unblock=12345678 unblock-attempts=10/10 enabled=yes\n"
         "chv2 code=5678 attempts=3/3 unblock=87654321 unblock-attempts=10/10\n"
         "\n"
         "ef 3F00/2FE2 transparent size=10 read=always update=never name=ICCID\n"
         "data 3F00/2FE2 98 10 10 00 00 00 00 00 10 F2\n"
         "ef 3F00/2F05 transparent size=4 read=always update=chv1 name=ELP\n"
         "data 3F00/2F05 65 6E 64 65\n"
         "\n"
         "df 3F00/7F10 name=TELECOM\n"
         "ef 3F00/7F10/6F3A linear record=28x10 read=chv1 update=chv1 invalidate=chv2 rehabilitate=chv2 name=ADN\n"
         "record 3F00/7F10/6F3A 1 41 6C 69 63 65 FF FF FF FF FF FF FF FF FF 06 81 10 32 54 76 F8 FF FF FF FF FF FF\n"
         "record 3F00/7F10/6F3A 2 42 6F 62 FF FF FF FF FF FF FF FF FF FF FF 07 91 44 77 00 11 22 F3 FF FF FF FF FF FF\n"
         "record 3F00/7F10/6F3A 3 56 6F 69 63 65 6D 61 69 6C FF FF FF FF FF 03 81 21 F3 FF FF FF FF FF FF FF FF FF FF\n"
         "ef 3F00/7F10/6F3B linear record=28x5 read=chv1 update=chv2 invalidate=chv2 rehabilitate=chv2 name=FDN\n"
         "ef 3F00/7F10/6F3C linear record=176x5 read=chv1 update=chv1 name=SMS\n"
         "ef 3F00/7F10/6F3D linear record=14x2 read=chv1 update=chv1 name=CCP\n"
         "ef 3F00/7F10/6F4F linear record=15x2 read=chv1 update=chv1 name=ECCP\n"
         "ef 3F00/7F10/6F40 linear record=28x2 read=chv1 update=chv1 name=MSISDN\n"
         "record 3F00/7F10/6F40 1 4F 77 6E FF FF FF FF FF FF FF FF FF FF FF 06 81 10 00 00 00 F1 FF FF FF FF FF FF FF\n"
         "ef 3F00/7F10/6F42 linear record=40x2 read=chv1 update=chv1 name=SMSP\n"
         "record 3F00/7F10/6F42 1 FF FF FF FF FF FF FF FF FF FF FF FF E9 FF FF FF FF FF FF FF FF FF FF FF FF 04 81 99 99 FF FF FF FF FF FF FF 00 00 FF\n"
         "ef 3F00/7F10/6F43 transparent size=2 read=chv1 update=chv1 name=SMSS\n"
         "data 3F00/7F10/6F43 00 FF\n"
         "ef 3F00/7F10/6F44 cyclic record=28x5 read=chv1 update=chv1 name=LND\n"
         "ef 3F00/7F10/6F47 linear record=30x5 read=chv1 update=chv1 name=SMSR\n"
         "ef 3F00/7F10/6F49 linear record=28x3 read=chv1 update=adm name=SDN\n"
         "ef 3F00/7F10/6F4A linear record=13x5 read=chv1 update=chv1 name=EXT1\n"
         "ef 3F00/7F10/6F4B linear record=13x5 read=chv1 update=chv2 name=EXT2\n"
         "ef 3F00/7F10/6F4C linear record=13x5 read=chv1 update=adm name=EXT3\n"
         "ef 3F00/7F10/6F4D linear record=28x2 read=chv1 update=chv2 name=BDN\n"
         "\n"
         "df 3F00/7F20 name=GSM\n"
         "ef 3F00/7F20/6F05 transparent size=4 read=always update=chv1 name=LP\n"
         "data 3F00/7F20/6F05 01 FF FF FF\n"
         "ef 3F00/7F20/6F07 transparent size=9 read=chv1 update=adm name=IMSI\n"
         "data 3F00/7F20/6F07 08 09 10 10 10 32 54 76 98\n"
         "ef 3F00/7F20/6F20 transparent size=9 read=chv1 update=chv1 name=Kc\n"
         "data 3F00/7F20/6F20 FF FF FF FF FF FF FF FF 07\n"
         "ef 3F00/7F20/6F30 transparent size=24 read=chv1 update=chv1 name=PLMNsel\n"
         "data 3F00/7F20/6F30 00 F1 10\n"
         "ef 3F00/7F20/6F31 transparent size=1 read=chv1 update=adm name=HPPLMN\n"
         "data 3F00/7F20/6F31 0A\n"
         "ef 3F00/7F20/6F37 transparent size=3 read=chv1 update=chv2 name=ACMmax\n"
         "data 3F00/7F20/6F37 00 00 00\n"
         "ef 3F00/7F20/6F38 transparent size=5 read=chv1 update=adm name=SST\n"
         "data 3F00/7F20/6F38 FF 3F FF 0F 0C\n"
         "ef 3F00/7F20/6F39 cyclic record=3x5 read=chv1 update=chv1 increase=chv1 name=ACM\n"
         "record 3F00/7F20/6F39 1 00 00 00\n"
         "ef 3F00/7F20/6F3E transparent size=4 read=chv1 update=adm name=GID1\n"
         "ef 3F00/7F20/6F3F transparent size=4 read=chv1 update=adm name=GID2\n"
         "ef 3F00/7F20/6F41 transparent size=5 read=chv1 update=chv2 name=PUCT\n"
         "ef 3F00/7F20/6F45 transparent size=30 read=chv1 update=chv1 name=CBMI\n"
         "ef 3F00/7F20/6F46 transparent size=17 read=always update=adm name=SPN\n"
         "data 3F00/7F20/6F46 01 54 65 73 74 20 4E 65 74 FF FF FF FF FF FF FF FF\n"
         "ef 3F00/7F20/6F74 transparent size=16 read=chv1 update=chv1 name=BCCH\n"
         "ef 3F00/7F20/6F78 transparent size=2 read=chv1 update=adm name=ACC\n"
         "data 3F00/7F20/6F78 00 01\n"
         "ef 3F00/7F20/6F7B transparent size=12 read=chv1 update=chv1 name=FPLMN\n"
         "ef 3F00/7F20/6F7E transparent size=11 read=chv1 update=chv1 name=LOCI\n"
         "data 3F00/7F20/6F7E FF FF FF FF 00 F1 10 FF FE 00 01\n"
         "ef 3F00/7F20/6FAD transparent size=3 read=always update=adm name=AD\n"
         "data 3F00/7F20/6FAD 00 00 00\n"
         "ef 3F00/7F20/6FAE transparent size=1 read=always update=adm name=Phase\n"
         "data 3F00/7F20/6FAE 03\n"
         "ef 3F00/7F20/6F52 transparent size=9 read=chv1 update=chv1 name=KcGPRS\n"
         "data 3F00/7F20/6F52 FF FF FF FF FF FF FF FF 07\n"
         "ef 3F00/7F20/6F53 transparent size=14 read=chv1 update=chv1 name=LOCIGPRS\n"
         "ef 3F00/7F20/6F11 transparent size=2 read=chv1 update=chv1 name=VMWF\n"
         "data 3F00/7F20/6F11 55 55\n"
         "ef 3F00/7F20/6F13 transparent size=2 read=chv1 update=chv1 name=CFF\n"
         "data 3F00/7F20/6F13 55 55\n"
         "ef 3F00/7F20/6FB7 transparent size=6 read=always update=adm name=ECC\n"
         "data 3F00/7F20/6FB7 11 F2 FF 99 F9 FF\n";
    // The cell-broadcast data-download list: 300 message identifiers (600 bytes).
    o << "ef 3F00/7F20/6F48 transparent size=600 read=chv1 update=adm name=CBMID\n";
    for (u32 at = 0; at < 600; at += 32) {
      o << "data 3F00/7F20/6F48";
      for (u32 k = at; k < at + 32 && k < 600; ++k) {
        char b[4];
        std::snprintf(b, sizeof b, " %02X", static_cast<unsigned>(k % 2 == 0 ? 0x10 + (k / 2) / 256 : (k / 2) % 256));
        o << b;
      }
      o << "\n";
    }
    return o.str();
  }();
  return text;
}
