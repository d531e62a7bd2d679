// The DMA model at register level: link items, width packing, pausing, errors.
#include <gtest/gtest.h>

#include <cstring>

#include "board/test_machine.h"
#include "chip/dma.h"
#include "chip/dma_backend.h"
#include "chip/intc_backend.h"

using namespace chip_test;

namespace {

constexpr u32 kCh0 = DMA_MODEL_BASE + 0x100;

u8* arena_bytes(u32 n) { return static_cast<u8*>(arena_alloc(ARENA_HOST, n, 16)); }

void put_lli(u8* at, u32 src, u32 dst, u32 next, u32 ctrl) {
  const u32 w[4] = {src, dst, next, ctrl};
  for (u32 i = 0; i < 16; ++i) at[i] = static_cast<u8>(w[i / 4] >> (8 * (i % 4)));
}

constexpr u32 ctrl(u32 items, u32 sw_code, u32 dw_code, bool tc) {
  return items | (sw_code << 18) | (dw_code << 21) | (1u << 26) | (1u << 27) | (tc ? 1u << 31 : 0);
}

TEST(DmaModel, FollowsLinkItemsAndPacksWidths) {
  u8 *src = nullptr, *dst = nullptr;
  u32 busy_mid = 0, tc = 0;
  u64 done_at = 0;
  run_on_core([&] {
    hw_write32(DMA_MODEL_BASE + 0x30, 1);
    src = arena_bytes(64);
    dst = arena_bytes(64);
    u8* lli = arena_bytes(16);
    for (u32 i = 0; i < 64; ++i) src[i] = static_cast<u8>(i + 1);
    // First item: 8 bytes as bytes into halfwords; second: 4 words into words.
    put_lli(lli, bus_addr(src + 8), bus_addr(dst + 8), 0, ctrl(4, 2, 2, true));
    hw_write32(kCh0 + 0x00, bus_addr(src));
    hw_write32(kCh0 + 0x04, bus_addr(dst));
    hw_write32(kCh0 + 0x08, bus_addr(lli));
    hw_write32(kCh0 + 0x0C, ctrl(8, 0, 1, false));
    hw_write32(kCh0 + 0x10, 0x8001);
    cpu_delay_ns(100);
    busy_mid = hw_read32(DMA_MODEL_BASE + 0x1C);
    while ((hw_read32(DMA_MODEL_BASE + 0x1C) & 1u) != 0) cpu_delay_ns(25);
    done_at = vtime_now_ns();
    tc = hw_read32(DMA_MODEL_BASE + 0x04);
  });
  EXPECT_EQ(busy_mid, 1u);
  EXPECT_EQ(std::memcmp(src, dst, 24), 0);
  EXPECT_EQ(dst[24], 0);
  EXPECT_EQ(done_at, 12 * DMA_MODEL_NS_PER_ITEM);
  EXPECT_EQ(tc, 1u);  // only the last item asked for it
  EXPECT_NE(intc_model_raw() & (1u << 29), 0u);
}

TEST(DmaModel, HaltPausesAndBadAddressesFail) {
  u32 moved_before = 0, moved_halted = 0, active_halted = 1, err = 0;
  run_on_core([&] {
    hw_write32(DMA_MODEL_BASE + 0x30, 1);
    u8* src = arena_bytes(400);
    u8* dst = arena_bytes(400);
    hw_write32(kCh0 + 0x00, bus_addr(src));
    hw_write32(kCh0 + 0x04, bus_addr(dst));
    hw_write32(kCh0 + 0x0C, ctrl(400, 0, 0, true));
    hw_write32(kCh0 + 0x10, 0x8001);
    cpu_delay_ns(100 * DMA_MODEL_NS_PER_ITEM);
    hw_write32(kCh0 + 0x10, hw_read32(kCh0 + 0x10) | (1u << 18));
    moved_before = 400 - (hw_read32(kCh0 + 0x0C) & 0xFFF);
    active_halted = (hw_read32(kCh0 + 0x10) >> 17) & 1u;
    cpu_delay_ns(100 * DMA_MODEL_NS_PER_ITEM);
    moved_halted = 400 - (hw_read32(kCh0 + 0x0C) & 0xFFF);
    hw_write32(kCh0 + 0x10, 0);  // stop
    // A destination nobody owns ends in an error.
    hw_write32(kCh0 + 0x00, bus_addr(src));
    hw_write32(kCh0 + 0x04, 0x5FF00000);
    hw_write32(kCh0 + 0x0C, ctrl(4, 0, 0, true));
    hw_write32(kCh0 + 0x10, 0x8001);
    cpu_delay_ns(10 * DMA_MODEL_NS_PER_ITEM);
    err = hw_read32(DMA_MODEL_BASE + 0x0C);
  });
  EXPECT_EQ(moved_before, 100u);
  EXPECT_EQ(active_halted, 0u);
  EXPECT_EQ(moved_halted, 100u);
  EXPECT_EQ(err, 1u);
}

// With the peripheral as flow controller (flow 6, peripheral 30 as source) the size field
// is no limit: items move while the request is up, however many the link item named, and
// the channel waits (busy) for more until it is disabled.
TEST(DmaModel, PeripheralFlowControllerDecidesHowManyItemsMove) {
  u8* dst = nullptr;
  u32 busy_after = 0, busy_disabled = 1;
  run_on_core([&] {
    hw_write32(DMA_MODEL_BASE + 0x30, 1);
    u8* src = arena_bytes(64);
    dst = arena_bytes(64);
    for (u32 i = 0; i < 64; ++i) src[i] = static_cast<u8>(0xA0 + i);
    dma_model_peripheral_request(30, false);
    hw_write32(kCh0 + 0x00, bus_addr(src));
    hw_write32(kCh0 + 0x04, bus_addr(dst));
    hw_write32(kCh0 + 0x0C, ctrl(2, 2, 2, true));
    hw_write32(kCh0 + 0x10, (6u << 11) | (30u << 1) | 1u);
    dma_model_peripheral_request(30, true);
    cpu_delay_ns(5 * DMA_MODEL_NS_PER_ITEM + DMA_MODEL_NS_PER_ITEM / 2);
    dma_model_peripheral_request(30, false);
    cpu_delay_ns(20 * DMA_MODEL_NS_PER_ITEM);
    busy_after = hw_read32(DMA_MODEL_BASE + 0x1C) & 1u;
    hw_write32(kCh0 + 0x10, 0);
    busy_disabled = hw_read32(DMA_MODEL_BASE + 0x1C) & 1u;
  });
  for (u32 i = 0; i < 20; ++i) EXPECT_EQ(dst[i], static_cast<u8>(0xA0 + i)) << "byte " << i;
  EXPECT_EQ(dst[20], 0) << "no item moves without a request";
  EXPECT_EQ(busy_after, 1u);
  EXPECT_EQ(busy_disabled, 0u);
}

}  // namespace
