// Test support of the UART and SPI driver tests: an image whose reset entry sets up the
// driver table, the interrupt controller and the clock unit and then runs the test's
// body on the reset context; request blocks in external RAM with a completion callback
// that records what each block brought.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "board/board.h"
#include "chip/chip.h"
#include "drivers/cgu.h"
#include "drivers/dmau.h"
#include "drivers/intc.h"
#include "drivers/kid.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace uart_test {

struct Done {
  u32 id;
  u32 status;
  std::string data;  // the block's bytes up to its count
  u64 when_ns;
};

inline std::vector<Done> g_done;
inline std::vector<u32> g_errors;
inline std::function<void()> g_body;

inline t_kidError when_done(t_kidIORB* b) {
  const u32 count = static_cast<u32>(b->slLen - b->slCount);
  g_done.push_back(Done{b->ulUsrPrivate, b->tErrorStatus,
                        std::string(reinterpret_cast<const char*>(b->pucDataStart), count), vtime_now_ns()});
  return KID_OK;
}

inline t_kidError on_error(t_kidDevType, t_kidDevInst, t_kidError error) {
  g_errors.push_back(error);
  return KID_OK;
}

inline t_kidIoctlResult extension(t_kidDevType, t_kidDevInst, t_kidFuncCode code, t_kidArg arg) {
  return code * 100 + arg;
}

inline const Done& done_of(u32 id) {
  for (const Done& d : g_done) {
    if (d.id == id) return d;
  }
  static const Done kNone{~0u, ~0u, "(not done)", 0};
  return kNone;
}

inline u8* buffer(u32 n) {
  u8* p = static_cast<u8*>(arena_alloc(ARENA_EXT_RAM, n + 1, 4));
  std::memset(p, 0, n + 1);
  return p;
}

inline u8* text(const std::string& s) {
  u8* p = buffer(static_cast<u32>(s.size()));
  std::memcpy(p, s.data(), s.size());
  return p;
}

// Blocks live in external RAM: the DMA unit reads their link items by bus address.
inline t_kidIORB* new_block(u32 id, u8* buf, s32 len, u16 timeout = 0, u8 mode = 0) {
  auto* b = static_cast<t_kidIORB*>(arena_alloc(ARENA_EXT_RAM, sizeof(t_kidIORB), 8));
  std::memset(b, 0, sizeof *b);
  b->pucDataStart = buf;
  b->slLen = len;
  b->usParam0 = timeout;
  b->ucMode = mode;
  b->pfnWhenDone = when_done;
  b->ulUsrPrivate = id;
  b->ucDmaCfgIdx = KID_NONE;
  b->ucDmaChannelID = KID_NONE;
  return b;
}

// Interrupts on; idles until n blocks are done.
inline void wait_done(size_t n) {
  cpu_set_status(CPU_MODE_SVC);
  while (g_done.size() < n) cpu_idle();
}

inline void install_dma_driver() {
  kid3apiSetup(DMAU, DMAU2_00Init, DMAU2_01Reset, DMAU2_02Read, DMAU2_03Write, DMAU2_04Ioctl);
  kid3_00Init(DMAU, 0, nullptr);
  t_kidSetRoutingServ r{DMAU1_00IST, 2, 0, on_error, DMAU1_05DMAProgress};
  kid3_04Ioctl(DMAU, 0, 1, reinterpret_cast<t_kidArg>(&r));
}

inline void reset_entry() {
  arena_release_all(ARENA_EXT_RAM);
  kid3apiInit();
  kid3apiSetup(INTC, INTC2_00Init, INTC2_01Reset, nullptr, nullptr, INTC2_04Ioctl);
  kid3_00Init(INTC, 0, nullptr);
  kid3apiSetup(CGU, CGU2_00Init, CGU2_01Reset, nullptr, nullptr, CGU2_04Ioctl);
  kid3_00Init(CGU, 0, nullptr);
  cpu_set_vector(CPU_VEC_IRQ, INTC1_ISR_irq);
  g_body();
  for (;;) cpu_idle();
}

inline void start_chip() {
  board_init();
}

// Powers the machine on and runs the body for up to two seconds of virtual time.
inline void run_image(std::function<void()> body) {
  g_done.clear();
  g_errors.clear();
  g_body = std::move(body);
  MachineConfig cfg{};
  machine_power_on(&cfg, reset_entry);
  machine_run_for(2 * VTIME_NS_PER_S);
}

}  // namespace uart_test
