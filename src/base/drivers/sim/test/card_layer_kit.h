// Test kit of the card layer's tests: the board's SIM interface and card, the image's
// start-up units (driver table, interrupt controller and its dispatcher, DMA, time base),
// and the card layer on them with callbacks that record what they are told. No kernel:
// the body runs on the virtual core from the reset entry and waits for the callbacks in
// virtual time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/types.h"
#include "sim/husim.h"

struct ClEvent {
  char kind;  // 'E' command error, 'D' completion, 'I' interface error
  u8 code;
  bool operator==(const ClEvent&) const = default;
};
std::string cl_Describe(const std::vector<ClEvent>& events);

extern std::vector<ClEvent> g_cl_events;
extern t_hUSIM_Next g_cl_next;  // the next routine of the last completion

// Runs `body` on the core after the start-up units and hUSIM_Init (interrupts unmasked).
void cl_Run(const std::function<void()>& body, u64 span_ns = 60ull * 1000 * 1000 * 1000);
// From the body: waits until `count` events have come in total, or `max_ms` of virtual
// time passed (false).
bool cl_WaitEvents(u32 count, u32 max_ms = 5000);
// From the body: cold reset and ATR; then, when the completion names a next routine, runs
// it and waits for its result. Returns the events.
void cl_ColdStart(u8 level = USIM_RESET_COLD);
// From the body: one command; waits for its result.
void cl_Command(t_USIM_Command* c);
// A command record in the layer's transmit buffer.
t_USIM_Command* cl_CommandRecord(u8 cla, u8 ins, u8 p1, u8 p2, u8 p3, u8 mode, const std::vector<u8>& data = {});
