// The PC tracer's side of the trace link (docs/formats/startup-handshake.md,
// serial-link-frames.md and trace-frames.md): answering the start-up's offer, confirming
// the trace process's opening request, setting the filters and decoding what follows.
//
// The link is a state machine fed with the bytes read from the line and the time; it
// says what to write on the line, when to change the line's speed, and what to print.
// Nothing here touches a file descriptor, so tests drive it with bytes in memory.
//
//   OFFER --'I'--> ECHO --our byte--> OPENING --opening request--> FILTERS --all confirmed--> LIVE
//     ^              |                                                ^
//     +--other byte--+ (or no echo in 500 ms)                         |
//   OFFER --a good frame (the link was already open)------------------+
//
// OFFER:   waiting for the start-up's 'I'. An 'I' is answered at once with the trace type
//          ('a'); it was received at the speed the phone offers at, so the line keeps that
//          speed. Any other byte at 115,200 baud is a 460,800-baud offer seen at the wrong
//          speed: the line moves to 460,800. After 200 ms without an offer at 460,800 the
//          phone has given up: back to 115,200 for its next start.
// ECHO:    the phone sends the byte it received back; 'I's already on the line come first.
// OPENING: frames are decoded; the trace process's TRA_SEQ_INIT_ON_TRACER_REQ is
//          answered with TRA_SEQ_INIT_ON_TRACER_CNF, then the filter commands follow
//          (frames that keep coming without the request are taken as an open link).
// FILTERS: the commands go out, all filters off first, with at most TD_CONFIRM_WINDOW of
//          them waiting for their confirm, so the phone's queue of answers never fills;
//          confirms are counted, not printed. A confirm missing for 1 s is given up.
// LIVE:    every frame becomes one line. A new opening request (the phone opened its link
//          anew, which empties its filters) is confirmed and the filters are sent again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tracedump.h"

constexpr uint32_t TD_SPEED_FIRST = 115200;   // the first four offers
constexpr uint32_t TD_SPEED_SECOND = 460800;  // the next four
constexpr uint32_t TD_NB_LISTS = 206;         // process names and trace indexes the phone filters
constexpr size_t TD_MAX_FILTERS = 30;         // the phone's trace pools hold 30 filters of each kind
constexpr uint8_t TD_TRACE_PROCESS = 66;      // the trace process, receiver of the commands

enum TdLevel : uint8_t { TD_LEVEL_OFF = 0, TD_LEVEL_HEADER = 1, TD_LEVEL_WHOLE = 2, TD_LEVEL_CUT = 3 };
enum TdEvents : uint8_t { TD_EVENTS_ALL, TD_EVENTS_SELECT, TD_EVENTS_EXCLUDE };

// What the tracer asks the phone to trace.
struct TdFilter {
  std::vector<uint8_t> processes;     // process names whose messages are traced (all instances)
  std::vector<uint8_t> indexes;       // trace indexes whose application output is on
  uint8_t receive = TD_LEVEL_HEADER;  // level at a message's receipt
  uint8_t send = TD_LEVEL_OFF;        // level at its send
  uint8_t cut_words = 0;              // length kept at the cut level, 4-byte words; 0: none given
  uint8_t events = TD_EVENTS_ALL;     // every operation, only the listed ones, or all but them
  std::vector<uint16_t> operations;   // at most five
};

// The default: the messages received by the base's and the protocol stack's main processes
// (header only) and their application output.
TdFilter td_filter_default();
// Applies one option ("sys", "appl", "recv", "send", "cut", "select", "exclude") with its
// value; returns "" or what is wrong.
std::string td_filter_option(TdFilter* f, const std::string& name, const std::string& value);
// Checks the whole filter against what the phone can hold; returns "" or what is wrong.
std::string td_filter_check(const TdFilter& f);
// The command records that set the filter, in order: every filter off, then for each
// process TRA_SYS_ON_REQ (and TRA_SELECT_EVENT_REQ), then TRA_APPL_ON_REQ for each index.
std::vector<std::vector<uint8_t>> td_filter_commands(const TdFilter& f);

// A PC command record: header {length, transmitter 0, receiver 66, operation}, then fields.
std::vector<uint8_t> td_command(uint16_t operation, const std::vector<uint8_t>& fields = {});
// A trace-link frame around a payload: 0xAA, 0xC2, length, payload, checksum.
std::vector<uint8_t> td_frame(const std::vector<uint8_t>& payload);

enum TdLinkState { TD_LINK_OFFER, TD_LINK_ECHO, TD_LINK_OPENING, TD_LINK_FILTERS, TD_LINK_LIVE };

constexpr uint32_t TD_CONFIRM_WINDOW = 4;  // filter commands waiting for their confirm at most

struct TdLink {
  TdLinkState state = TD_LINK_OFFER;
  uint8_t answer = 'a';                        // the trace type the tracer answers
  uint32_t speed = TD_SPEED_FIRST;             // the line's speed
  TdDecoder decoder;                           // the frames from the phone
  std::vector<std::vector<uint8_t>> commands;  // the filter commands (records)
  size_t next = 0;                             // the next command to send
  uint32_t unconfirmed = 0;                    // commands sent whose confirm has not come
  uint64_t since_ms = 0;                       // when the state was entered or last progressed
  bool late_noted = false;                     // the hint about a missing offer or request was given
  uint64_t offers = 0;                         // 'I' offers seen
  uint64_t confirms = 0;                       // confirms of filter commands
};

// What the caller does after a step: set the speed, write the bytes, print the lines.
struct TdLinkOut {
  uint32_t speed = 0;              // the line's new speed, before `send`; 0: unchanged
  std::vector<uint8_t> send;       // bytes for the line
  std::vector<std::string> lines;  // decoded frames and damaged bytes, one line each
  std::vector<std::string> notes;  // the link's progress
};

// Starts in OFFER at 115,200 baud with the filter commands to send once the link opens.
void td_link_start(TdLink* link, const std::vector<std::vector<uint8_t>>& commands, uint64_t now_ms, TdLinkOut* out);
// Bytes read from the line at `now_ms`.
void td_link_feed(TdLink* link, const uint8_t* bytes, size_t length, uint64_t now_ms, TdLinkOut* out);
// Time passes without bytes (the caller calls it every few milliseconds).
void td_link_tick(TdLink* link, uint64_t now_ms, TdLinkOut* out);
const char* td_link_state_name(TdLinkState state);
