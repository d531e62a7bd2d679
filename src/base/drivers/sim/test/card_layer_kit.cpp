// Test kit of the card layer's tests (see card_layer_kit.h).
#include "card_layer_kit.h"

#include <cstdio>
#include <cstring>

#include "board/test_machine.h"
#include "drivers/intc.h"
#include "platform/cpu.h"
#include "platform/vtime.h"
#include "simcard/sim_card.h"
#include "startup_kit.h"

std::vector<ClEvent> g_cl_events;
t_hUSIM_Next g_cl_next = nullptr;

namespace {
void on_cmd_error(u8 e) { g_cl_events.push_back({'E', e}); }
void on_done(u8 s, t_hUSIM_Next next) {
  g_cl_events.push_back({'D', s});
  g_cl_next = next;
}
void on_if_error(u8 e) { g_cl_events.push_back({'I', e}); }
}  // namespace

std::string cl_Describe(const std::vector<ClEvent>& events) {
  std::string s;
  for (const ClEvent& e : events) {
    char b[16];
    std::snprintf(b, sizeof b, "%s%c%u", s.empty() ? "" : " ", e.kind, e.code);
    s += b;
  }
  return s;
}

void cl_Run(const std::function<void()>& body, u64 span_ns) {
  g_cl_events.clear();
  g_cl_next = nullptr;
  chip_test::run_on_core(
      [&] {
        sk_StartUpUnits();
        // No kernel here: the interrupt controller's own IRQ entry takes the line.
        cpu_set_vector(CPU_VEC_IRQ, INTC1_ISR_irq);
        chip_test::enable_interrupts();
        husim_InitData();
        hUSIM_Init(on_cmd_error, on_done, on_if_error);
        body();
      },
      span_ns);
}

bool cl_WaitEvents(u32 count, u32 max_ms) {
  const u64 end = vtime_now_ns() + static_cast<u64>(max_ms) * VTIME_NS_PER_MS;
  while (g_cl_events.size() < count) {
    if (vtime_now_ns() >= end) return false;
    cpu_delay_ns(20 * VTIME_NS_PER_US);
  }
  cpu_delay_ns(2 * VTIME_NS_PER_MS);  // anything that follows at once comes too
  return true;
}

void cl_ColdStart(u8 level) {
  hUSIM_Reset(level);
  hUSIM_receiveATR(level);
  cl_WaitEvents(1);
  if (!g_cl_events.empty() && g_cl_events.back().kind == 'D' && g_cl_next != nullptr) {
    const size_t n = g_cl_events.size();
    t_hUSIM_Next next = g_cl_next;
    g_cl_next = nullptr;
    next();
    cl_WaitEvents(static_cast<u32>(n + 1));
  }
}

void cl_Command(t_USIM_Command* c) {
  const size_t n = g_cl_events.size();
  hUSIM_CmdExec(c);
  cl_WaitEvents(static_cast<u32>(n + 1));
}

t_USIM_Command* cl_CommandRecord(u8 cla, u8 ins, u8 p1, u8 p2, u8 p3, u8 mode, const std::vector<u8>& data) {
  auto* c = reinterpret_cast<t_USIM_Command*>(hUSIM_GetBufferAddress(0));
  std::memset(c, 0, sizeof *c);
  c->procBytes[0] = cla;
  c->procBytes[1] = ins;
  c->procBytes[2] = p1;
  c->procBytes[3] = p2;
  c->procBytes[4] = p3;
  c->mode = mode;
  if (mode == USIM_MODE_FROM_CARD) {
    c->response_length = p3;
    c->receive_data = hUSIM_GetBufferAddress(1);
  } else {
    c->data_length = p3;
    u8* out = hUSIM_GetBufferAddress(0) + sizeof(t_USIM_Command);
    std::memcpy(out, data.data(), data.size());
    c->transmit_data = out;
  }
  return c;
}
