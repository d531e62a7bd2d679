// The display engine model: a descriptor list carried out as bus cycles on the selected
// display (commands with their bytes, a pixel rectangle with its stride, a read into
// memory), the end of processing raised only when the list's time has passed, and lists
// it cannot carry out ended by the descriptor or bus error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/test_machine.h"
#include "chip/iss2int_backend.h"
#include "chip/vde.h"
#include "chip/vde_backend.h"

using namespace chip_test;

namespace {

constexpr u32 kControl = VDE_MODEL_BASE + 0x00;
constexpr u32 kConfig = VDE_MODEL_BASE + 0x04;
constexpr u32 kTiming1 = VDE_MODEL_BASE + 0x0C;
constexpr u32 kDescStart = VDE_MODEL_BASE + 0x14;
constexpr u32 kDescCur = VDE_MODEL_BASE + 0x18;
constexpr u32 kStatus = VDE_MODEL_BASE + 0x1C;
constexpr u32 kIer = VDE_MODEL_BASE + 0x20;
constexpr u32 kIcr = VDE_MODEL_BASE + 0x28;
constexpr u32 kUnitBit = 1u << 2;  // the engine's request at the imaging combiner

// A display on the bus that writes down every cycle and answers reads from a script.
struct Recorder {
  std::vector<std::string> cycles;
  std::vector<u8> answers;
};
Recorder g_rec;

// A bus cycle as text: its kind, then its value.
std::string cycle(char kind, unsigned value) {
  std::string s(1, kind);
  s += std::to_string(value);
  return s;
}
void rec_command(void*, u8 c) { g_rec.cycles.push_back(cycle('C', c)); }
void rec_write(void*, u16 v, bool pixel) { g_rec.cycles.push_back(cycle(pixel ? 'P' : 'D', v)); }
u8 rec_read(void*) {
  const u8 v = g_rec.answers.empty() ? 0 : g_rec.answers.front();
  if (!g_rec.answers.empty()) g_rec.answers.erase(g_rec.answers.begin());
  g_rec.cycles.push_back(cycle('R', v));
  return v;
}
const VdeDisplayPort kRecorderPort = {rec_command, rec_write, rec_read, nullptr};

struct Descriptor {
  u32 w[4];
};

u32 addr_of(const void* p) { return bus_addr(p); }

// Selects display 1 (the recorder) with write cycles of 50 ns and read cycles of 30 ns
// (setup 1, cycle 2, hold 1; read cycle 2), divider 0, the end and error interrupts on.
void set_up_engine() {
  g_rec = Recorder{};
  vde_model_attach_display(1, &kRecorderPort);
  hw_write32(kConfig, 0x1);
  hw_write32(kTiming1, (1u << 19) | (2u << 16) | (1u << 13) | (2u << 8));
  hw_write32(kIer, 0x7);
  hw_write32(kIcr, 0x7);
}

struct ListRun {
  u32 status_before = 0, status_after = 0, cur = 0;
  bool request_before = false, request_after = false;
  u64 took_ns = 0;
};

// Starts the list at `first` and polls its status every 10 ns until something is raised.
ListRun run_list(const Descriptor* first) {
  ListRun r;
  hw_write32(kDescStart, addr_of(first));
  const u64 t0 = vtime_now_ns();
  hw_write32(kControl, 0x1);
  r.status_before = hw_read32(kStatus);
  r.request_before = (iss2int_model_status() & kUnitBit) != 0;
  while (hw_read32(kStatus) == 0) cpu_delay_ns(10);
  r.took_ns = vtime_now_ns() - t0;
  r.status_after = hw_read32(kStatus);
  r.request_after = (iss2int_model_status() & kUnitBit) != 0;
  r.cur = hw_read32(kDescCur);
  hw_write32(kIcr, 0x7);
  hw_write32(kControl, 0x0);
  return r;
}

TEST(VdeModel, ListOfCommandPixelsAndReadGoesOutOnTheSelectedDisplayInItsTime) {
  ListRun r;
  u32 read_back = 0, last_addr = 0;
  VdeModelStats stats{};
  run_on_core([&] {
    set_up_engine();
    auto* bytes = arena_new<u8>(2);
    bytes[0] = 0x11, bytes[1] = 0x22;
    auto* pixels = arena_new<u16>(8);  // 2 x 2 out of rows of 4
    for (u16 i = 0; i < 8; ++i) pixels[i] = static_cast<u16>(100 + i);
    auto* into = arena_new<u8>(2);
    g_rec.answers = {0x5A, 0xA5};
    auto* d = arena_new<Descriptor>(3);
    d[0] = {{(0x2Au << 24) | 2u, addr_of(bytes), 0, addr_of(&d[1])}};
    d[1] = {{(0x2Cu << 24) | (1u << 22) | (2u << 11) | 2u, addr_of(pixels), (1u << 16) | 4u, addr_of(&d[2])}};
    d[2] = {{(0x04u << 24) | (2u << 22) | 2u, addr_of(into), 0, 1u}};
    r = run_list(d);
    read_back = into[0] | (into[1] << 8);
    last_addr = addr_of(&d[2]);
    stats = *vde_model_stats();
    vde_model_attach_display(1, nullptr);
  });
  const std::vector<std::string> want = {"C42", "D17", "D34", "C44", "P100", "P101", "P104", "P105", "C4", "R90", "R165"};
  EXPECT_EQ(g_rec.cycles, want);
  EXPECT_EQ(read_back, 0xA55Au);
  // 3 descriptors x 200 ns; write cycles: 1 + 2 bytes, 1 + 4 pixels, the read's command, x 50 ns;
  // 2 reads x 30 ns.
  EXPECT_GE(r.took_ns, 3 * 200 + 9 * 50 + 2 * 30u);
  EXPECT_LT(r.took_ns, 3 * 200 + 9 * 50 + 2 * 30u + 20);
  EXPECT_EQ(r.status_before, 0u) << "nothing raised before the list's time";
  EXPECT_FALSE(r.request_before);
  EXPECT_EQ(r.status_after, 0x1u);
  EXPECT_TRUE(r.request_after);
  EXPECT_EQ(r.cur, last_addr);
  EXPECT_EQ(stats.descriptors, 3u);
  EXPECT_EQ(stats.pixels, 4u);
  EXPECT_EQ(stats.errors, 0u);
}

struct Broken {
  const char* what;
  u32 w0, data_offset, w2;  // data_offset ~0: an address outside memory
  bool misaligned;
  u32 status;
};

const Broken kBroken[] = {
    {"unknown kind", (0x2Cu << 24) | (3u << 22) | 1u, 0, 0, false, 0x4},
    {"pixels without the pixel format", (0x2Cu << 24) | (1u << 22) | (1u << 11) | 1u, 0, 0, false, 0x4},
    {"bytes given a pixel format", (0x2Au << 24) | 1u, 0, 1u << 16, false, 0x4},
    {"misaligned descriptor", (0x2Au << 24) | 1u, 0, 0, true, 0x4},
    {"data outside memory", (0x2Au << 24) | 4u, ~0u, 0, false, 0x2},
};

TEST(VdeModel, ListItCannotCarryOutEndsWithItsError) {
  for (const Broken& b : kBroken) {
    SCOPED_TRACE(b.what);
    ListRun r;
    u32 errors = 0;
    run_on_core([&] {
      set_up_engine();
      auto* data = arena_new<u8>(16);
      auto* room = arena_new<Descriptor>(2);
      Descriptor* d = b.misaligned ? reinterpret_cast<Descriptor*>(reinterpret_cast<u8*>(room) + 4) : room;
      d->w[0] = b.w0;
      d->w[1] = b.data_offset == ~0u ? 0xFFFFFFF0u : addr_of(data);
      d->w[2] = b.w2;
      d->w[3] = 1u;
      r = run_list(d);
      errors = vde_model_stats()->errors;
      vde_model_attach_display(1, nullptr);
    });
    EXPECT_EQ(r.status_after, b.status);
    EXPECT_TRUE(r.request_after) << "the error interrupt is enabled";
    EXPECT_EQ(errors, 1u);
    EXPECT_TRUE(g_rec.cycles.empty()) << "nothing reached the display";
  }
}

}  // namespace
