// The PC tracer's side of the trace link (see tracelink.h).
#include "tracelink.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint8_t kOffer = 'I';
constexpr uint16_t kSysOnReq = 0x4200;
constexpr uint16_t kSysOnCnf = 0x4201;
constexpr uint16_t kSelectEventReq = 0x4208;
constexpr uint16_t kOffReq = 0x4218;
constexpr uint16_t kApplOnReq = 0x4220;
constexpr uint16_t kApplOnCnf = 0x4221;
constexpr uint16_t kSeqInitReq = 0xC508;
constexpr uint16_t kSeqInitCnf = 0xC509;
constexpr uint16_t kNoOperation = 0xFFFF;  // fills the unused places of an event list

constexpr uint64_t kSecondSpeedQuietMs = 200;  // the phone's offers at 460,800 are over
constexpr uint64_t kEchoLimitMs = 500;
constexpr uint64_t kRequestLimitMs = 500;   // frames this long after the echo, but no request
constexpr uint64_t kHintMs = 3000;          // no offer, or no opening request, for this long
constexpr uint64_t kConfirmLimitMs = 1000;  // a confirm that does not come is given up

void put16(std::vector<uint8_t>* b, uint16_t v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}

std::string note(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string note(const char* format, ...) {
  char buf[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

// ---- options --------------------------------------------------------------------------------------------------
bool parse_number(const std::string& text, int base, unsigned long limit, unsigned long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, base);
  if (end == text.c_str() || *end != '\0' || v > limit) return false;
  *value = v;
  return true;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// "none", or numbers and ranges below 206: "9,19,25-28".
std::string parse_list(const std::string& value, std::vector<uint8_t>* out) {
  out->clear();
  if (value == "none") return "";
  for (const std::string& item : split(value, ',')) {
    const size_t dash = item.find('-');
    unsigned long first = 0, last = 0;
    const bool ok = dash == std::string::npos
                        ? parse_number(item, 10, TD_NB_LISTS - 1, &first) && (last = first, true)
                        : parse_number(item.substr(0, dash), 10, TD_NB_LISTS - 1, &first) &&
                              parse_number(item.substr(dash + 1), 10, TD_NB_LISTS - 1, &last) && first <= last;
    if (!ok) return "'" + item + "' is not a number or range below 206";
    for (unsigned long n = first; n <= last; ++n) out->push_back(static_cast<uint8_t>(n));
  }
  std::sort(out->begin(), out->end());
  out->erase(std::unique(out->begin(), out->end()), out->end());
  return "";
}

std::string parse_level(const std::string& value, uint8_t* level) {
  static constexpr const char* kNames[] = {"off", "header", "whole", "cut"};
  for (uint8_t i = 0; i < 4; ++i) {
    if (value == kNames[i]) {
      *level = i;
      return "";
    }
  }
  return "'" + value + "' is not a level (off, header, whole or cut)";
}

std::string parse_operations(const std::string& value, uint8_t events, TdFilter* f) {
  if (f->events != TD_EVENTS_ALL && f->events != events) return "--select and --exclude do not go together";
  f->events = events;
  f->operations.clear();
  for (const std::string& item : split(value, ',')) {
    unsigned long op = 0;
    if (!parse_number(item, 16, 0xFFFE, &op)) return "'" + item + "' is not an operation (hex, e.g. 0x1301)";
    f->operations.push_back(static_cast<uint16_t>(op));
  }
  if (f->operations.size() > 5) return "at most five operations";
  return "";
}

// ---- the link -------------------------------------------------------------------------------------------------
void enter(TdLink* l, TdLinkState state, uint64_t now_ms, TdLinkOut* out, const std::string& text) {
  l->state = state;
  l->since_ms = now_ms;
  l->late_noted = false;
  if (!text.empty()) out->notes.push_back(text);
}

void set_speed(TdLink* l, uint32_t speed, TdLinkOut* out) {
  if (l->speed == speed) return;
  l->speed = speed;
  out->speed = speed;
}

bool expects_confirm(const std::vector<uint8_t>& record) {
  const uint16_t op = td_payload_operation(record);
  return op == kSysOnReq || op == kApplOnReq;
}

void append(std::vector<uint8_t>* to, const std::vector<uint8_t>& bytes) {
  to->insert(to->end(), bytes.begin(), bytes.end());
}

// Sends filter commands while fewer than TD_CONFIRM_WINDOW wait for their confirm.
void send_commands(TdLink* l, uint64_t now_ms, TdLinkOut* out) {
  while (l->next < l->commands.size() && l->unconfirmed < TD_CONFIRM_WINDOW) {
    const std::vector<uint8_t>& record = l->commands[l->next++];
    append(&out->send, td_frame(record));
    if (expects_confirm(record)) ++l->unconfirmed;
  }
  if (l->state == TD_LINK_FILTERS && l->next == l->commands.size() && l->unconfirmed == 0) {
    enter(l, TD_LINK_LIVE, now_ms, out,
          note("filters set: %zu commands, %llu confirmed; tracing", l->commands.size(),
               static_cast<unsigned long long>(l->confirms)));
  }
}

// The trace process's link is open: confirm it, then set the filters. A second request
// means the phone opened the link anew, with its filters emptied: they are sent again.
void open_link(TdLink* l, uint64_t now_ms, TdLinkOut* out, const char* why) {
  append(&out->send, td_frame(td_command(kSeqInitCnf)));
  l->next = 0;
  l->unconfirmed = 0;
  l->confirms = 0;
  enter(l, TD_LINK_FILTERS, now_ms, out,
        note("%s: confirmation sent; setting the filters (%zu commands)", why, l->commands.size()));
  send_commands(l, now_ms, out);
}

void on_unit(TdLink* l, const TdUnit& u, uint64_t now_ms, TdLinkOut* out) {
  if (!u.frame) {
    out->lines.push_back(u.line);
    return;
  }
  const uint16_t op = td_payload_operation(u.payload);
  if ((op == kSysOnCnf || op == kApplOnCnf) && l->unconfirmed > 0) {
    --l->unconfirmed;
    ++l->confirms;
    l->since_ms = now_ms;
    send_commands(l, now_ms, out);
    return;
  }
  out->lines.push_back(td_payload_line(u.payload.data(), u.payload.size()));
  if (op == kSeqInitReq) {
    open_link(l, now_ms, out, "opening request");
  } else if (l->state == TD_LINK_OPENING && l->since_ms + kRequestLimitMs <= now_ms) {
    // Frames but no request: it was sent before this tracer listened.
    open_link(l, now_ms, out, "frames without an opening request");
  }
}

// OFFER: one byte. An 'I' is an offer unless it lies inside a frame that has begun (after
// its start and type bytes).
void offer_byte(TdLink* l, uint8_t b, uint64_t now_ms, TdLinkOut* out) {
  if (b == kOffer && l->decoder.pending.size() < 2) {
    l->decoder.pending.clear();
    l->decoder.stray.clear();
    ++l->offers;
    out->send.push_back(l->answer);
    enter(l, TD_LINK_ECHO, now_ms, out, note("offer 'I' at %u baud: answered '%c'", l->speed, l->answer));
    return;
  }
  // Maybe a frame of a link that was opened before this tracer listened.
  std::vector<TdUnit> units;
  td_split(&l->decoder, &b, 1, &units);
  for (const TdUnit& u : units) {
    if (!u.frame) continue;  // the noise of a line at the wrong speed
    out->lines.push_back(td_payload_line(u.payload.data(), u.payload.size()));
    open_link(l, now_ms, out, "frames without an offer: the link is already open");
    return;
  }
  if (!l->decoder.pending.empty()) return;  // a frame may be starting
  l->decoder.stray.clear();
  if (l->speed == TD_SPEED_FIRST) {
    set_speed(l, TD_SPEED_SECOND, out);
    l->since_ms = now_ms;
    out->notes.push_back(note("byte 0x%02x is no offer at 115200 baud: listening at 460800", b));
  }
}

void echo_byte(TdLink* l, uint8_t b, uint64_t now_ms, TdLinkOut* out) {
  if (b == kOffer) {
    ++l->offers;  // an offer that was on the line before the answer
    return;
  }
  if (b == l->answer) {
    enter(l, TD_LINK_OPENING, now_ms, out,
          note("echo '%c': the phone starts with a tracer; waiting for the opening request", b));
    return;
  }
  enter(l, TD_LINK_OFFER, now_ms, out,
        note("the phone echoed 0x%02x, not '%c': it starts without a tracer", b, l->answer));
  set_speed(l, TD_SPEED_FIRST, out);
}

}  // namespace

// ---- filters ------------------------------------------------------------------------------------------------------
TdFilter td_filter_default() {
  TdFilter f;
  // LAPDm, MAC, radio resources, the environment process, circuit mobility management,
  // the serial interface manager, SIM access, the call manager router, call control,
  // supplementary services, SMS control, the user interface, the AT server, the factory
  // test and the AT line's driver. Not the trace process (66) nor the serial link (84):
  // they carry the trace, and tracing them traces the trace's own traffic.
  f.processes = {1, 2, 3, 9, 14, 19, 20, 25, 26, 27, 28, 54, 56, 68, 83};
  f.indexes = f.processes;
  return f;
}

std::string td_filter_option(TdFilter* f, const std::string& name, const std::string& value) {
  if (name == "sys") return parse_list(value, &f->processes);
  if (name == "appl") return parse_list(value, &f->indexes);
  if (name == "recv") return parse_level(value, &f->receive);
  if (name == "send") return parse_level(value, &f->send);
  if (name == "cut") {
    unsigned long words = 0;
    if (!parse_number(value, 10, 255, &words) || words == 0)
      return "'" + value + "' is not a number of words (1 to 255)";
    f->cut_words = static_cast<uint8_t>(words);
    return "";
  }
  if (name == "select") return parse_operations(value, TD_EVENTS_SELECT, f);
  if (name == "exclude") return parse_operations(value, TD_EVENTS_EXCLUDE, f);
  return "unknown filter option '" + name + "'";
}

std::string td_filter_check(const TdFilter& f) {
  if (f.processes.size() > TD_MAX_FILTERS) return "at most 30 processes: the phone holds 30 process filters";
  if (f.indexes.size() > TD_MAX_FILTERS) return "at most 30 trace indexes: the phone holds 30 application filters";
  if ((f.receive == TD_LEVEL_CUT || f.send == TD_LEVEL_CUT) && f.cut_words == 0)
    return "the level cut needs --cut WORDS";
  return "";
}

std::vector<std::vector<uint8_t>> td_filter_commands(const TdFilter& f) {
  std::vector<std::vector<uint8_t>> commands;
  commands.push_back(td_command(kOffReq));  // start from no filter: the pools hold this set
  const uint8_t flags = static_cast<uint8_t>(f.receive | (f.send << 2));
  for (uint8_t process : f.processes) {
    commands.push_back(td_command(kSysOnReq, {process, 0, 1, flags, f.cut_words, f.cut_words}));
    if (f.events == TD_EVENTS_ALL) continue;
    std::vector<uint8_t> fields = {process, 0, 1, static_cast<uint8_t>(f.events == TD_EVENTS_EXCLUDE ? 1 : 0)};
    for (size_t i = 0; i < 5; ++i) put16(&fields, i < f.operations.size() ? f.operations[i] : kNoOperation);
    fields.push_back(0);
    commands.push_back(td_command(kSelectEventReq, fields));
  }
  for (uint8_t index : f.indexes) {
    commands.push_back(td_command(kApplOnReq, {index, 0, 1, static_cast<uint8_t>(f.cut_words != 0), f.cut_words}));
  }
  return commands;
}

// ---- frames -------------------------------------------------------------------------------------------------------
std::vector<uint8_t> td_command(uint16_t operation, const std::vector<uint8_t>& fields) {
  std::vector<uint8_t> r;
  put16(&r, static_cast<uint16_t>(8 + fields.size()));
  put16(&r, 0);
  put16(&r, TD_TRACE_PROCESS);
  put16(&r, operation);
  append(&r, fields);
  return r;
}

std::vector<uint8_t> td_frame(const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> f = {0xAA, 0xC2};
  put16(&f, static_cast<uint16_t>(payload.size()));
  append(&f, payload);
  uint8_t sum = 0;
  for (size_t i = 1; i < f.size(); ++i) sum = static_cast<uint8_t>(sum + f[i]);
  f.push_back(static_cast<uint8_t>(-sum));
  return f;
}

// ---- the link -------------------------------------------------------------------------------------------------------
void td_link_start(TdLink* link, const std::vector<std::vector<uint8_t>>& commands, uint64_t now_ms, TdLinkOut* out) {
  const uint8_t answer = link->answer;
  *link = TdLink{};
  link->answer = answer;
  link->commands = commands;
  out->speed = TD_SPEED_FIRST;
  enter(link, TD_LINK_OFFER, now_ms, out, "waiting for the phone's offer at 115200 baud");
}

void td_link_feed(TdLink* link, const uint8_t* bytes, size_t length, uint64_t now_ms, TdLinkOut* out) {
  size_t i = 0;
  for (; i < length && (link->state == TD_LINK_OFFER || link->state == TD_LINK_ECHO); ++i) {
    if (link->state == TD_LINK_OFFER) {
      offer_byte(link, bytes[i], now_ms, out);
    } else {
      echo_byte(link, bytes[i], now_ms, out);
    }
  }
  if (i == length) return;
  std::vector<TdUnit> units;
  td_split(&link->decoder, bytes + i, length - i, &units);
  for (const TdUnit& u : units) on_unit(link, u, now_ms, out);
}

void td_link_tick(TdLink* link, uint64_t now_ms, TdLinkOut* out) {
  const uint64_t waited = now_ms - link->since_ms;
  switch (link->state) {
    case TD_LINK_OFFER:
      if (link->speed == TD_SPEED_SECOND && waited >= kSecondSpeedQuietMs) {
        set_speed(link, TD_SPEED_FIRST, out);
        link->since_ms = now_ms;
        out->notes.push_back("no offer at 460800 baud: back to 115200 for the phone's next start");
      } else if (!link->late_noted && waited >= kHintMs) {
        link->late_noted = true;
        out->notes.push_back("no offer yet: the phone offers only as it starts (start it with the tracer on the line)");
      }
      break;
    case TD_LINK_ECHO:
      if (waited >= kEchoLimitMs) {
        enter(link, TD_LINK_OFFER, now_ms, out, note("no echo of '%c': waiting for the next offer", link->answer));
        set_speed(link, TD_SPEED_FIRST, out);
      }
      break;
    case TD_LINK_OPENING:
      if (!link->late_noted && waited >= kHintMs) {
        link->late_noted = true;
        out->notes.push_back("no opening request from the trace process yet");
      }
      break;
    case TD_LINK_FILTERS:
      if (link->unconfirmed > 0 && waited >= kConfirmLimitMs) {
        out->notes.push_back(note("%u commands without a confirm after 1 s: going on", link->unconfirmed));
        link->unconfirmed = 0;
        link->since_ms = now_ms;
        send_commands(link, now_ms, out);
      }
      break;
    case TD_LINK_LIVE:
      break;
  }
}

const char* td_link_state_name(TdLinkState state) {
  switch (state) {
    case TD_LINK_OFFER:
      return "OFFER";
    case TD_LINK_ECHO:
      return "ECHO";
    case TD_LINK_OPENING:
      return "OPENING";
    case TD_LINK_FILTERS:
      return "FILTERS";
    case TD_LINK_LIVE:
      return "LIVE";
  }
  return "?";
}
