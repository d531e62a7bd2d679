// The PC tracer's side of the link, driven with bytes in memory: a table of conversations
// with the phone (offers, echo, opening request, filter confirms, damaged frames, a late
// start) and what the tracer sends back, at which speed, and what it prints; then the
// filter options and the command records they give.
#include "tracelink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes* b, uint16_t v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes text(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

// A record from the phone: header from the trace process (66) to 71, then the fields.
Bytes phone_record(uint16_t op, const Bytes& fields = {}) {
  Bytes r;
  put16(&r, static_cast<uint16_t>(8 + fields.size()));
  put16(&r, 0x0042);
  put16(&r, 0x0047);
  put16(&r, op);
  r.insert(r.end(), fields.begin(), fields.end());
  return r;
}
Bytes phone_frame(uint16_t op, const Bytes& fields = {}) { return td_frame(phone_record(op, fields)); }

const Bytes kRequest = phone_frame(0xC508);
const Bytes kSysOnCnf = phone_frame(0x4201);
const Bytes kApplOnCnf = phone_frame(0x4221);
const Bytes kConfirm = td_frame(td_command(0xC509));  // the tracer's answer to the request

// A timer record with its state word, as the trace buffer sends it.
Bytes timer_frame() {
  Bytes fields;
  put16(&fields, 100);  // time
  put16(&fields, 0);
  put16(&fields, 0xC516);
  put16(&fields, 0x0042);
  Bytes payload = phone_record(0x4258, fields);
  for (int i = 0; i < 4; ++i) payload.push_back(0xFF);
  return td_frame(payload);
}
const char* kTimerLine = "t=100 TIMER id=0x0042c516";

// Filters: one process and one index (three commands: all off, SYS_ON, APPL_ON), or six
// processes, more than the window of unconfirmed commands.
TdFilter one_filter() {
  TdFilter f;
  f.processes = {9};
  f.indexes = {9};
  return f;
}
TdFilter six_filters() {
  TdFilter f;
  f.processes = {1, 2, 3, 4, 5, 6};
  return f;
}

Bytes frames_of(const std::vector<Bytes>& records, size_t from, size_t to) {
  Bytes out;
  for (size_t i = from; i < to && i < records.size(); ++i) {
    const Bytes f = td_frame(records[i]);
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

// A step of a conversation: bytes from the phone at a time, or only the time passing.
struct Step {
  uint64_t at_ms;
  Bytes phone;
};

struct Talk {
  TdLink link;
  Bytes sent;
  std::vector<uint32_t> speeds;
  std::vector<std::string> lines;
  std::string notes;
};

void collect(Talk* r, const TdLinkOut& out) {
  if (out.speed != 0) r->speeds.push_back(out.speed);
  r->sent.insert(r->sent.end(), out.send.begin(), out.send.end());
  r->lines.insert(r->lines.end(), out.lines.begin(), out.lines.end());
  for (const std::string& n : out.notes) r->notes += n + "\n";
}

Talk converse(const TdFilter& filter, const std::vector<Step>& steps, size_t chunk = 0) {
  Talk r;
  TdLinkOut out;
  td_link_start(&r.link, td_filter_commands(filter), 0, &out);
  collect(&r, out);
  for (const Step& s : steps) {
    const size_t n = chunk == 0 ? s.phone.size() : chunk;
    for (size_t i = 0; i < s.phone.size(); i += n) {
      out = TdLinkOut{};
      td_link_feed(&r.link, s.phone.data() + i, std::min(n, s.phone.size() - i), s.at_ms, &out);
      collect(&r, out);
    }
    out = TdLinkOut{};
    td_link_tick(&r.link, s.at_ms, &out);
    collect(&r, out);
  }
  return r;
}

struct Case {
  const char* what;
  TdFilter filter;
  std::vector<Step> steps;
  Bytes sent;                      // everything the tracer wrote on the line
  std::vector<uint32_t> speeds;    // the line's speeds, in order
  TdLinkState state;               // at the end
  std::vector<std::string> lines;  // what it printed
  const char* note;                // a note it gave
};

std::vector<Case> cases() {
  const std::vector<Bytes> one = td_filter_commands(one_filter());
  const std::vector<Bytes> six = td_filter_commands(six_filters());
  const Bytes answer = {'a'};
  return {
      {"offer answered, echo, request confirmed, filters confirmed, then records",
       one_filter(),
       {{5, text("I")}, {6, text("a")}, {20, kRequest}, {25, cat({kSysOnCnf, kApplOnCnf})}, {130, timer_frame()}},
       cat({answer, kConfirm, frames_of(one, 0, 3)}),
       {TD_SPEED_FIRST},
       TD_LINK_LIVE,
       {"TRA_SEQ_INIT_ON_TRACER_REQ 0x0042 -> 0x0047", kTimerLine},
       "filters set: 3 commands, 2 confirmed; tracing"},
      {"offers already on the line come before the echo; echo and request in one read",
       one_filter(),
       {{5, text("I")}, {10, cat({text("IIa"), kRequest})}},
       cat({answer, kConfirm, frames_of(one, 0, 3)}),
       {TD_SPEED_FIRST},
       TD_LINK_FILTERS,
       {"TRA_SEQ_INIT_ON_TRACER_REQ 0x0042 -> 0x0047"},
       "echo 'a': the phone starts with a tracer"},
      {"a late start: the first offers passed, the tracer hears noise, answers at 460800 and stays",
       one_filter(),
       {{1, Bytes{0xF8}}, {6, text("I")}, {7, text("a")}, {20, kRequest}},
       cat({answer, kConfirm, frames_of(one, 0, 3)}),
       {TD_SPEED_FIRST, TD_SPEED_SECOND},
       TD_LINK_FILTERS,
       {"TRA_SEQ_INIT_ON_TRACER_REQ 0x0042 -> 0x0047"},
       "offer 'I' at 460800 baud: answered 'a'"},
      {"no offer at 460800: back to 115200 for the phone's next start",
       one_filter(),
       {{1, Bytes{0xF8}}, {150, {}}, {250, {}}, {3500, {}}},
       {},
       {TD_SPEED_FIRST, TD_SPEED_SECOND, TD_SPEED_FIRST},
       TD_LINK_OFFER,
       {},
       "no offer yet: the phone offers only as it starts"},
      {"the echo is another byte: the phone starts without a tracer, nothing more is sent",
       one_filter(),
       {{5, text("I")}, {6, text("O")}, {20, {}}},
       answer,
       {TD_SPEED_FIRST},
       TD_LINK_OFFER,
       {},
       "the phone echoed 0x4f, not 'a'"},
      {"no echo within 500 ms: waiting for the next offer",
       one_filter(),
       {{5, text("I")}, {600, {}}, {700, text("I")}},
       cat({answer, answer}),
       {TD_SPEED_FIRST},
       TD_LINK_ECHO,
       {},
       "no echo of 'a'"},
      {"a damaged frame before the request is reported; the request is still confirmed",
       one_filter(),
       {{5, text("Ia")},
        {20,
         [] {
           Bytes bad = phone_frame(0x4201);
           bad[6] ^= 0x01;
           return cat({bad, kRequest});
         }()}},
       cat({answer, kConfirm, frames_of(one, 0, 3)}),
       {TD_SPEED_FIRST},
       TD_LINK_FILTERS,
       {"bad frame: checksum (length 8)", "stray bytes (13): aac20800080043004700014262",
        "TRA_SEQ_INIT_ON_TRACER_REQ 0x0042 -> 0x0047"},
       "opening request: confirmation sent"},
      {"started after the handshake: frames of the open link are decoded and the filters set",
       one_filter(),
       {{1000, timer_frame()}},
       cat({kConfirm, frames_of(one, 0, 3)}),
       {TD_SPEED_FIRST},
       TD_LINK_FILTERS,
       {kTimerLine},
       "frames without an offer: the link is already open"},
      {"filters beyond the window wait for confirms; one that never comes is given up after 1 s",
       six_filters(),
       {{5, text("Ia")}, {20, kRequest}, {30, kSysOnCnf}, {40, cat({kSysOnCnf, kSysOnCnf})}, {1100, {}}},
       cat({answer, kConfirm, frames_of(six, 0, 7)}),
       {TD_SPEED_FIRST},
       TD_LINK_LIVE,
       {"TRA_SEQ_INIT_ON_TRACER_REQ 0x0042 -> 0x0047"},
       "3 commands without a confirm after 1 s: going on"},
      {"a second opening request (the link opened anew, filters emptied): confirmed, filters again",
       one_filter(),
       {{5, text("Ia")}, {20, kRequest}, {25, cat({kSysOnCnf, kApplOnCnf})}, {900, kRequest}},
       cat({answer, kConfirm, frames_of(one, 0, 3), kConfirm, frames_of(one, 0, 3)}),
       {TD_SPEED_FIRST},
       TD_LINK_FILTERS,
       {"TRA_SEQ_INIT_ON_TRACER_REQ 0x0042 -> 0x0047", "TRA_SEQ_INIT_ON_TRACER_REQ 0x0042 -> 0x0047"},
       "filters set: 3 commands, 2 confirmed"},
  };
}

TEST(Tracer, ConversationsWithThePhone) {
  for (const Case& c : cases()) {
    for (size_t chunk : {size_t{0}, size_t{1}}) {  // as read, and byte by byte as from a slow line
      SCOPED_TRACE(std::string(c.what) + (chunk == 1 ? " (byte by byte)" : ""));
      const Talk r = converse(c.filter, c.steps, chunk);
      EXPECT_EQ(r.sent, c.sent);
      EXPECT_EQ(r.speeds, c.speeds);
      EXPECT_EQ(td_link_state_name(r.link.state), std::string(td_link_state_name(c.state)));
      EXPECT_EQ(r.lines, c.lines);
      EXPECT_NE(r.notes.find(c.note), std::string::npos) << r.notes;
    }
  }
}

TEST(Tracer, AtMostFourFilterCommandsAwaitTheirConfirm) {
  // The phone queues its answers behind the trace stream and drops them past ten: the
  // tracer keeps four unconfirmed commands at most, and each confirm lets one more go.
  const std::vector<Bytes> six = td_filter_commands(six_filters());
  Talk r = converse(six_filters(), {{5, text("Ia")}, {20, kRequest}});
  EXPECT_EQ(r.sent, cat({Bytes{'a'}, kConfirm, frames_of(six, 0, 5)})) << "all off and four process filters";
  EXPECT_EQ(r.link.unconfirmed, TD_CONFIRM_WINDOW);
  TdLinkOut out;
  td_link_feed(&r.link, kSysOnCnf.data(), kSysOnCnf.size(), 30, &out);
  EXPECT_EQ(out.send, frames_of(six, 5, 6));
  EXPECT_TRUE(out.lines.empty()) << "confirms of the tracer's own commands are not printed";
  out = TdLinkOut{};
  td_link_feed(&r.link, kApplOnCnf.data(), kApplOnCnf.size(), 31, &out);
  EXPECT_EQ(out.send, frames_of(six, 6, 7));
  out = TdLinkOut{};
  td_link_feed(&r.link, kSysOnCnf.data(), kSysOnCnf.size(), 32, &out);
  EXPECT_TRUE(out.send.empty()) << "nothing left to send";
  EXPECT_EQ(r.link.unconfirmed, 3u);
}

TEST(Tracer, AnIInsideAFrameIsNoOffer) {
  // A frame whose length is 0x49 ('I'), received before any offer: it is a frame of an
  // open link, not an offer to answer.
  Bytes fields(0x49 - 8, 0x49);
  const Bytes frame = phone_frame(0x4248, fields);
  ASSERT_EQ(frame[2], 'I');
  const Talk r = converse(one_filter(), {{1000, frame}}, 1);
  EXPECT_EQ(r.link.offers, 0u);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.sent.front(), 0xAA) << "the tracer confirmed the open link instead of answering an offer";
}

// ---- filters and their commands ---------------------------------------------------------------------------------
struct FilterCase {
  std::vector<std::pair<std::string, std::string>> options;
  std::string error;            // from the options or the check; "" when accepted
  std::vector<Bytes> commands;  // when accepted: the first commands after TRA_OFF_REQ
};

Bytes cmd(uint16_t op, const Bytes& fields) { return td_command(op, fields); }

TEST(Tracer, FilterOptionsAndTheirCommands) {
  const FilterCase table[] = {
      {{{"sys", "19"}, {"appl", "none"}}, "", {cmd(0x4200, {19, 0, 1, 0x01, 0, 0})}},
      {{{"sys", "19"}, {"appl", "7"}, {"recv", "whole"}, {"send", "header"}, {"cut", "4"}},
       "",
       {cmd(0x4200, {19, 0, 1, 0x06, 4, 4}), cmd(0x4220, {7, 0, 1, 1, 4})}},
      {{{"sys", "9"}, {"appl", "none"}, {"recv", "cut"}, {"send", "cut"}, {"cut", "2"}},
       "",
       {cmd(0x4200, {9, 0, 1, 0x0F, 2, 2})}},
      {{{"sys", "19"}, {"appl", "none"}, {"select", "0x13b3,1301"}},
       "",
       {cmd(0x4200, {19, 0, 1, 0x01, 0, 0}),
        cmd(0x4208, {19, 0, 1, 0, 0xB3, 0x13, 0x01, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0})}},
      {{{"sys", "19"}, {"appl", "none"}, {"exclude", "0x131b"}},
       "",
       {cmd(0x4200, {19, 0, 1, 0x01, 0, 0}),
        cmd(0x4208, {19, 0, 1, 1, 0x1B, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0})}},
      {{{"sys", "20-19"}}, "'20-19' is not a number or range below 206", {}},
      {{{"sys", "206"}}, "'206' is not a number or range below 206", {}},
      {{{"sys", "0-30"}}, "at most 30 processes: the phone holds 30 process filters", {}},
      {{{"appl", "100-130"}}, "at most 30 trace indexes: the phone holds 30 application filters", {}},
      {{{"recv", "cut"}}, "the level cut needs --cut WORDS", {}},
      {{{"recv", "all"}}, "'all' is not a level (off, header, whole or cut)", {}},
      {{{"cut", "0"}}, "'0' is not a number of words (1 to 255)", {}},
      {{{"select", "1,2,3,4,5,6"}}, "at most five operations", {}},
      {{{"select", "0x1301"}, {"exclude", "0x1302"}}, "--select and --exclude do not go together", {}},
      {{{"select", "zz"}}, "'zz' is not an operation (hex, e.g. 0x1301)", {}},
  };
  for (const FilterCase& c : table) {
    TdFilter f = td_filter_default();
    std::string error;
    std::string said;
    for (const auto& [name, value] : c.options) {
      said += " --" + name + " " + value;
      if (error.empty()) error = td_filter_option(&f, name, value);
    }
    SCOPED_TRACE(said);
    if (error.empty()) error = td_filter_check(f);
    EXPECT_EQ(error, c.error);
    if (!c.error.empty()) continue;
    const std::vector<Bytes> commands = td_filter_commands(f);
    ASSERT_EQ(commands.size(), c.commands.size() + 1);
    EXPECT_EQ(commands[0], cmd(0x4218, {})) << "every filter off first";
    for (size_t i = 0; i < c.commands.size(); ++i) EXPECT_EQ(commands[i + 1], c.commands[i]) << i;
  }
}

TEST(Tracer, DefaultFilterFitsThePhoneAndLeavesTheTracePathOut) {
  const TdFilter f = td_filter_default();
  EXPECT_EQ(td_filter_check(f), "");
  EXPECT_EQ(std::count(f.processes.begin(), f.processes.end(), TD_TRACE_PROCESS), 0);
  EXPECT_EQ(std::count(f.processes.begin(), f.processes.end(), 84), 0) << "the serial link carries the trace";
  const std::vector<Bytes> commands = td_filter_commands(f);
  ASSERT_EQ(commands.size(), 1 + f.processes.size() + f.indexes.size());
  // The environment process's messages at receipt, header only, every instance.
  const Bytes env = cmd(0x4200, {9, 0, 1, 0x01, 0, 0});
  EXPECT_NE(std::find(commands.begin(), commands.end(), env), commands.end());
}

}  // namespace
