// Decoder of the handset's trace frames (see tracedump.h and docs/formats/trace-frames.md).
#include "tracedump.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

#include "base/names.h"

namespace {

constexpr uint8_t kStart = 0xAA;
constexpr uint8_t kTypeTrace = 0xC2;
constexpr size_t kHexMax = 64;  // bytes shown before "..."

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

std::string fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* format, ...) {
  char buf[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

std::string hex(const uint8_t* p, size_t n) {
  std::string s;
  for (size_t i = 0; i < n && i < kHexMax; ++i) s += fmt("%02x", p[i]);
  if (n > kHexMax) s += "...";
  return s;
}

bool printable(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] < 0x20 || p[i] > 0x7E) return false;
  }
  return true;
}

std::string quoted(const uint8_t* p, size_t n) {
  std::string s = "\"";
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == '"' || p[i] == '\\') s += '\\';
    s += static_cast<char>(p[i]);
  }
  return s + "\"";
}

std::string id(uint16_t identity) { return fmt("0x%04x", identity); }

constexpr t_NameRow kOps[] = {
    {0x4200, "TRA_SYS_ON_REQ"}, {0x4201, "TRA_SYS_ON_CNF"}, {0x4208, "TRA_SELECT_EVENT_REQ"},
    {0x4210, "TRA_SYS_OFF_REQ"}, {0x4218, "TRA_OFF_REQ"}, {0x4220, "TRA_APPL_ON_REQ"},
    {0x4221, "TRA_APPL_ON_CNF"}, {0x4228, "TRA_APPL_OFF_REQ"}, {0x423B, "TRA_SATURATION_IND"},
    {0x4240, "TRA_SYS_SEND_TO_PC"}, {0x4248, "TRA_APPL_SEND_TO_PC"}, {0x4250, "TRA_ERR_SEND_TO_PC"},
    {0x4258, "TRA_TIMEOUT_SEND_TO_PC"}, {0x4270, "TRA_SOFT_INFO_REQ"}, {0x4271, "TRA_SOFT_INFO_CNF"},
    {0x4278, "TRA_LOOK_REQ"}, {0x4280, "TRA_APPL_FCT_CONFIGURATION_REQ"}, {0x4290, "TRA_FRAME_NUMBER_REQ"},
    {0x4298, "MOBI_TRA_STOP_REQ"}, {0x4299, "MOBI_TRA_STOP_CNF"}, {0x42A0, "MOBI_TRA_RESTART_REQ"},
    {0x42A1, "MOBI_TRA_RESTART_CNF"}, {0x42B3, "TRA_STATIC_CONFIG_IND"}, {0x42B4, "TRA_STATIC_CONFIG_RSP"},
    {0xC508, "TRA_SEQ_INIT_ON_TRACER_REQ"}, {0xC509, "TRA_SEQ_INIT_ON_TRACER_CNF"},
};

// Records with a time stamp: op-specific text after "t=<time> ".
std::string sys_line(const uint8_t* r, size_t n) {
  if (n < 20) return "MSG (short record)";
  const uint8_t level = r[12];
  const char* at = level >= 4 ? "send" : "receipt";
  std::string s = fmt("MSG %s level=%u %s -> %s op=0x%04x", at, level, id(get16(r + 14)).c_str(),
                      id(get16(r + 16)).c_str(), get16(r + 18));
  if (n > 20) s += " body=" + hex(r + 20, n - 20);
  return s;
}

std::string appl_line(const uint8_t* r, size_t n) {
  if (n < 13) return "APPL (short record)";
  const uint16_t tx = get16(r + 2);
  const uint8_t format = r[12];
  const uint8_t* p = r + 13;
  const size_t left = n - 13;
  if (format == 255) {
    size_t text = 0;
    while (text < left && p[text] != 0) ++text;
    std::string s = fmt("APPL index=%u", tx & 0xFFu);
    if (text > 0) s += " " + quoted(p, text);
    const size_t data = text < left ? left - text - 1 : 0;
    const uint8_t* d = p + text + 1;
    if (data > 0) s += " " + (printable(d, data) ? quoted(d, data) : "data=" + hex(d, data));
    return s;
  }
  if (tx == 0x0042 && get32(r + 8) == 0 && (format == 0x34 || format == 0x1C) &&
      get16(r) == n) {  // a frame of the fatal dump
    if (format == 0x1C) return "EXCEPTION record=" + hex(p, left);
    if (left < 8) return "QUEUED (short message)";
    std::string s = fmt("QUEUED len=%u %s -> %s op=0x%04x", get16(p), id(get16(p + 2)).c_str(), id(get16(p + 4)).c_str(),
                        get16(p + 6));
    if (left > 8) s += " body=" + hex(p + 8, left - 8);
    return s;
  }
  if (tx == 0x0042 && left >= 4) {  // function trace
    const uint32_t fn = get32(p);
    std::string s = fmt("FUNC app=%u fn=%u", format, fn & 0xFFFFu);
    for (size_t off = 4; off + 2 <= left;) {
      const uint16_t len = get16(p + off);
      off += 2;
      const size_t take = off + len <= left ? len : left - off;
      s += " [" + hex(p + off, take) + "]";
      off += take;
    }
    return s;
  }
  return fmt("APPL index=%u format=%u", tx & 0xFFu, format) + (left > 0 ? " data=" + hex(p, left) : "");
}

}  // namespace

const char* td_operation_name(uint16_t operation) {
  return NameOf(kOps, operation, "");
}

std::string td_payload_line(const uint8_t* payload, size_t length) {
  if (length < 8) return fmt("short payload (%zu bytes) %s", length, hex(payload, length).c_str());
  const uint16_t r_len = get16(payload);
  const uint16_t op = get16(payload + 6);
  size_t r = length;
  std::string state;
  if (r_len + 4u == length) {
    r = r_len;
    const uint32_t word = get32(payload + r_len);
    if (word != 0xFFFFFFFF) state = fmt(" state=0x%08x", word);
  } else if (r_len < length) {
    r = r_len;  // trailing bytes the format does not explain
    state = " extra=" + hex(payload + r_len, length - r_len);
  }
  const uint8_t* rec = payload;
  const bool stamped = (op == 0x4240 || op == 0x4248 || op == 0x4250 || op == 0x4258) && r >= 12;
  std::string prefix = stamped ? fmt("t=%u ", get32(rec + 8)) : "";
  std::string body;
  switch (op) {
    case 0x423B: body = "SATURATION records lost here"; break;
    case 0x4240: body = sys_line(rec, r); break;
    case 0x4248: body = appl_line(rec, r); break;
    case 0x4250:
      if (r < 20) {
        body = "ERROR (short record)";
      } else {
        body = fmt("ERROR %s code=0x%08x flag=%u", rec[14] == 1 ? "fatal" : "non-fatal", get32(rec + 16), rec[12]);
      }
      break;
    case 0x4258: body = r >= 16 ? fmt("TIMER id=0x%08x", get32(rec + 12)) : "TIMER (short record)"; break;
    case 0x4271:
      body = r >= 24 ? fmt("TRA_SOFT_INFO_CNF software=0x%08x factory=0x%08x", get32(rec + 8), get32(rec + 16))
                     : "TRA_SOFT_INFO_CNF (short record)";
      break;
    default: {
      const char* name = td_operation_name(op);
      body = *name != '\0' ? std::string(name) : fmt("op=0x%04x", op);
      body += fmt(" %s -> %s", id(get16(rec + 2)).c_str(), id(get16(rec + 4)).c_str());
      if (r > 8) body += " fields=" + hex(rec + 8, r - 8);
      break;
    }
  }
  return prefix + body + state;
}

namespace {

void flush_stray(TdDecoder* d, std::vector<TdUnit>* units) {
  if (d->stray.empty()) return;
  TdUnit u;
  u.line = fmt("stray bytes (%zu): %s", d->stray.size(), hex(d->stray.data(), d->stray.size()).c_str());
  units->push_back(std::move(u));
  d->stray.clear();
}

}  // namespace

uint16_t td_payload_operation(const std::vector<uint8_t>& payload) {
  return payload.size() >= 8 ? get16(&payload[6]) : 0;
}

void td_split(TdDecoder* d, const uint8_t* bytes, size_t length, std::vector<TdUnit>* units) {
  d->pending.insert(d->pending.end(), bytes, bytes + length);
  std::vector<uint8_t>& p = d->pending;
  size_t i = 0;
  while (i < p.size()) {
    if (p[i] != kStart) {
      d->stray.push_back(p[i++]);
      continue;
    }
    if (p.size() - i < 2) break;  // wait for the type byte
    if (p[i + 1] != kTypeTrace) {
      d->stray.push_back(p[i++]);
      continue;
    }
    if (p.size() - i < 4) break;
    const size_t l = get16(&p[i + 2]);
    if (p.size() - i < l + 5) break;  // the rest of the frame has not arrived
    uint8_t sum = 0;
    for (size_t k = i + 1; k < i + 5 + l; ++k) sum = static_cast<uint8_t>(sum + p[k]);
    if (sum != 0) {
      // Not a frame after all (or a damaged one): report it and look again one byte on.
      flush_stray(d, units);
      TdUnit u;
      u.line = fmt("bad frame: checksum (length %zu)", l);
      units->push_back(std::move(u));
      ++d->bad;
      d->stray.push_back(p[i++]);
      continue;
    }
    flush_stray(d, units);
    TdUnit u;
    u.frame = true;
    const auto from = p.begin() + static_cast<std::ptrdiff_t>(i + 4);
    u.payload.assign(from, from + static_cast<std::ptrdiff_t>(l));
    units->push_back(std::move(u));
    ++d->frames;
    i += l + 5;
  }
  p.erase(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(i));
}

void td_feed(TdDecoder* d, const uint8_t* bytes, size_t length, std::vector<std::string>* lines) {
  std::vector<TdUnit> units;
  td_split(d, bytes, length, &units);
  for (const TdUnit& u : units) {
    lines->push_back(u.frame ? td_payload_line(u.payload.data(), u.payload.size()) : u.line);
  }
}

void td_finish(TdDecoder* d, std::vector<std::string>* lines) {
  d->stray.insert(d->stray.end(), d->pending.begin(), d->pending.end());
  d->pending.clear();
  std::vector<TdUnit> units;
  flush_stray(d, &units);
  for (const TdUnit& u : units) lines->push_back(u.line);
}
