// The DMA unit driver against the DMA model: chains of link items memory to memory and
// memory to a device model, long blocks split into link items, refusals, and the
// terminal-count and error interrupts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chip/dma_backend.h"
#include "chip/intc_backend.h"
#include "drivers/cgu.h"
#include "drivers/dmau.h"
#include "drivers/intc.h"
#include "board/test_machine.h"

using namespace chip_test;

namespace {

// ---- a device data register that records what the DMA unit writes into it ----------------------
constexpr u32 kSinkBase = 0x5F100000;
std::vector<u32> g_sink;
u32 sink_read(void*, u32, u32) { return 0; }
void sink_write(void*, u32, u32 value, u32 width) { g_sink.push_back(value | (width << 24)); }
constexpr BusDeviceOps kSinkOps = {sink_read, sink_write};

std::vector<std::string> g_log;
t_kidError g_error_answer = KID_ST_ABORTED;

t_kidError on_dma_error(t_kidDevType type, t_kidDevInst instance, t_kidError code) {
  g_log.push_back("error " + std::to_string(type) + "/" + std::to_string(instance) + " code " + std::to_string(code) +
                  " in " + cpu_mode_name(cpu_mode()));
  return g_error_answer;
}

t_kidError on_done(t_kidIORB* b) {
  g_log.push_back("done " + std::to_string(b->ulUsrPrivate) + " st " + std::to_string(b->tErrorStatus) + " in " +
                  cpu_mode_name(cpu_mode()) + " at " + std::to_string(vtime_now_ns()));
  return KID_OK;
}

void boot_dma() {
  static bool mapped = false;
  if (!mapped) {
    bus_map(kSinkBase, 0x1000, &kSinkOps, nullptr, "test sink");
    mapped = true;
  }
  g_sink.clear();
  g_log.clear();
  g_error_answer = KID_ST_ABORTED;
  kid3apiInit();
  kid3apiSetup(INTC, INTC2_00Init, INTC2_01Reset, nullptr, nullptr, INTC2_04Ioctl);
  kid3apiSetup(CGU, CGU2_00Init, CGU2_01Reset, nullptr, nullptr, CGU2_04Ioctl);
  kid3apiSetup(DMAU, DMAU2_00Init, DMAU2_01Reset, DMAU2_02Read, DMAU2_03Write, DMAU2_04Ioctl);
  kid3_00Init(INTC, 0, nullptr);
  kid3_00Init(CGU, 0, nullptr);
  kid3_04Ioctl(CGU, CGU_DOMAIN_SC, 7, CGU_SC_DMAU);  // the DMA unit's clock is gated
  kid3_04Ioctl(CGU, CGU_DOMAIN_SC, 9, CGU_SC_DMAU);
  kid3_00Init(DMAU, 0, nullptr);
  t_kidSetRoutingServ r{DMAU1_00IST, 2, 0, on_dma_error, DMAU1_05DMAProgress};
  kid3_04Ioctl(DMAU, 0, 1, reinterpret_cast<t_kidArg>(&r));
  cpu_set_vector(CPU_VEC_IRQ, INTC1_ISR_irq);
  cpu_set_status(CPU_MODE_SYS);
}

void run_for(u64 ns) {
  const u64 end = vtime_now_ns() + ns;
  while (vtime_now_ns() < end) cpu_delay_ns(100);
}

constexpr u32 ctrl_words(u32 items, bool tc) {
  return items | dmau_ctrl_widths(4, 4) | DMAU_CTRL_SRC_INC | DMAU_CTRL_DST_INC | (tc ? DMAU_CTRL_TC_INT : 0);
}

t_kidIORB* new_block(u8 cfg, u8* data, s32 len, u32 id) {
  t_kidIORB* b = arena_new<t_kidIORB>();
  b->pucDataStart = data;
  b->slLen = len;
  b->ucMode = KID_MODE_DMA;
  b->ucDmaCfgIdx = cfg;
  b->ucDmaChannelID = KID_NONE;
  b->ulUsrPrivate = id;
  b->pfnWhenDone = on_done;
  return b;
}

// A configuration moving halfwords from memory into the test sink.
u8 create_sink_config(u32 src_width = 2, u32 dst_width = 2) {
  t_DMACHConfig c{};
  // Terminal-count interrupts allowed, memory to device, to peripheral 20: a request line
  // no model drives, so the channel moves at the fixed item rate.
  c.ulCfgData = 0x00008800 | (20u << 6);
  c.ulCfgCtrl = DMAU_CTRL_SRC_INC | dmau_ctrl_widths(src_width, dst_width);
  c.pucPeriBuf = kSinkBase;
  c.ucPriority = 7;
  EXPECT_EQ(kid3_04Ioctl(DMAU, 0, 3, reinterpret_cast<t_kidArg>(&c)), KID_OK);
  return static_cast<u8>(c.usCfgID);
}

TEST(DmaUnit, MemoryToMemoryChainOfLinkItems) {
  bool copied = false;
  u32 free_after = 0;
  u64 started = 0;
  run_on_core([&] {
    boot_dma();
    u8* src = arena_new<u8>(96);
    u8* dst = arena_new<u8>(96);
    for (u32 i = 0; i < 96; ++i) src[i] = static_cast<u8>(0xA0 ^ i);
    t_kidDmaLli* lli = arena_new<t_kidDmaLli>(2);
    lli[0] = {bus_addr(src + 48), bus_addr(dst + 48), bus_addr(&lli[1]), ctrl_words(8, false)};
    lli[1] = {bus_addr(src + 80), bus_addr(dst + 80), 0, ctrl_words(4, true)};
    t_kidIORB* b = new_block(DMAU_CFG_MEM_TO_MEM, src, 24, 1);
    b->ucMode = KID_MODE_DMA | KID_MODE_LLI_READY;
    b->tDmaLli = {bus_addr(src), bus_addr(dst), bus_addr(&lli[0]), ctrl_words(12, false)};
    started = vtime_now_ns();
    EXPECT_EQ(kid3_03Write(DMAU, 0, b), KID_OK);
    run_for(2000);
    copied = std::memcmp(src, dst, 96) == 0;
    kid3_04Ioctl(DMAU, 0, 10, reinterpret_cast<t_kidArg>(&free_after));
  });
  EXPECT_TRUE(copied);
  ASSERT_EQ(g_log.size(), 1u);
  // 24 words of 25 ns each; the completion runs in the DMA unit's interrupt routine.
  EXPECT_EQ(g_log[0], "done 1 st 0 in irq at " + std::to_string(started + 24 * 25));
  EXPECT_EQ(free_after, 7u);  // the channel went back when nothing was left
}

TEST(DmaUnit, MemoryToDeviceModelThroughItsRegister) {
  run_on_core([&] {
    boot_dma();
    const u8 cfg = create_sink_config();
    EXPECT_EQ(cfg, 17u);
    u16* data = arena_new<u16>(10);
    for (u16 i = 0; i < 10; ++i) data[i] = static_cast<u16>(0x1000 + i);
    t_kidIORB* b = new_block(cfg, reinterpret_cast<u8*>(data), 10, 2);
    EXPECT_EQ(kid3_03Write(DMAU, 0, b), KID_OK);
    run_for(1000);
  });
  ASSERT_EQ(g_sink.size(), 10u);
  for (u32 i = 0; i < 10; ++i) EXPECT_EQ(g_sink[i], (2u << 24) | (0x1000 + i)) << i;
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0].substr(0, 14), "done 2 st 0 in");
}

// 4092 items fit one link item; 4093 without caller link items take a second segment of 1
// item (two terminal-count interrupts); with caller link items the chain is built at once
// and interrupts only at its end.
TEST(DmaUnit, LongBlocksAreSplitIn4092ItemLinkItems) {
  struct Case {
    s32 items;
    bool caller_items;
    u32 want_link_items;
    u32 want_interrupts;
  };
  const Case cases[] = {{4092, false, 1, 1}, {4093, false, 2, 2}, {8200, true, 3, 1}};
  for (const Case& k : cases) {
    u32 link_items = 0, interrupts = 0;
    run_on_core([&] {
      boot_dma();
      const u8 cfg = create_sink_config();
      u8* data = arena_new<u8>(2 * static_cast<u32>(k.items));
      t_kidIORB* b = new_block(cfg, data, k.items, 3);
      if (k.caller_items) b->ptDmaLli = arena_new<t_kidDmaLli>(2);
      const u32 lli_before = dma_model_link_items_done();
      const u32 irq_before = intc_model_acknowledged(29);
      kid3_03Write(DMAU, 0, b);
      run_for(static_cast<u64>(k.items) * 25 + 2000);
      link_items = dma_model_link_items_done() - lli_before;
      interrupts = intc_model_acknowledged(29) - irq_before;
    });
    EXPECT_EQ(g_sink.size(), static_cast<size_t>(k.items)) << k.items;
    EXPECT_EQ(link_items, k.want_link_items) << k.items;
    EXPECT_EQ(interrupts, k.want_interrupts) << k.items;
    ASSERT_EQ(g_log.size(), 1u) << k.items;
    EXPECT_EQ(g_log[0].substr(0, 11), "done 3 st 0") << k.items;
  }
}

TEST(DmaUnit, NoFreeChannelRefusesWith83AndLeavesTheElementIdle) {
  t_kidError got = 0;
  u16 status = 0;
  run_on_core([&] {
    boot_dma();
    for (u8 cfg = 2; cfg <= 8; ++cfg) ASSERT_GE(DMACH1_10SelectChannel(cfg, nullptr), 0);
    ASSERT_EQ(DMACH1_10SelectChannel(DMAU_CFG_MEM_TO_MEM, nullptr), 7);  // all eight taken
    t_kidIORB* b = new_block(9, arena_new<u8>(4), 4, 4);
    got = kid3_02Read(DMAU, 0, b);
    status = b->tErrorStatus;
  });
  EXPECT_EQ(got, KID_ERR_NO_DMA);
  EXPECT_EQ(status, KID_ERR_NO_DMA);
  EXPECT_EQ(atIOServTbl_DMAU[1].ptIORBRoot, nullptr);
}

TEST(DmaUnit, BlocksThatDoNotFitTheConfigurationAreRefused) {
  struct Case {
    const char* name;
    u32 src_width, dst_width;  // a created configuration; 0 = use `cfg`
    u8 cfg;
    u32 offset;  // buffer misalignment
    s32 items;
    t_kidError want;
  };
  const Case cases[] = {
      {"16-bit memory to a 32-bit register, odd count", 2, 4, 0, 0, 3, KID_ERR_DMA_LENGTH},
      {"16-bit buffer at an odd address", 0, 0, 12, 1, 4, KID_ERR_DMA_ALIGNMENT},
      {"a free configuration slot", 0, 0, 27, 0, 4, KID_ERR_DMA_INVALID_CFG},
  };
  for (const Case& k : cases) {
    t_kidError got = 0;
    u32 free_after = 0;
    run_on_core([&] {
      boot_dma();
      const u8 cfg = k.src_width != 0 ? create_sink_config(k.src_width, k.dst_width) : k.cfg;
      t_kidIORB* b = new_block(cfg, arena_new<u8>(32) + k.offset, k.items, 5);
      got = kid3_03Write(DMAU, 0, b);
      kid3_04Ioctl(DMAU, 0, 10, reinterpret_cast<t_kidArg>(&free_after));
    });
    EXPECT_EQ(got, k.want) << k.name;
    EXPECT_EQ(free_after, 7u) << k.name << ": the refused chain gave its channel back";
    EXPECT_EQ(atIOServTbl_DMAU[0].ptIORBRoot, nullptr) << k.name;
  }
}

TEST(DmaUnit, ElevenConfigurationsCanBeCreated) {
  std::vector<t_kidIoctlResult> got;
  run_on_core([&] {
    boot_dma();
    for (u32 i = 0; i < 12; ++i) {
      t_DMACHConfig c{};
      c.ulCfgCtrl = dmau_ctrl_widths(1, 1);
      got.push_back(kid3_04Ioctl(DMAU, 0, 3, reinterpret_cast<t_kidArg>(&c)));
    }
  });
  std::vector<t_kidIoctlResult> want(11, KID_OK);
  want.push_back(KID_ERR_BAD_FUNCTION);
  EXPECT_EQ(got, want);
}

// Regressions: the error aborts only the failed chain, and the second chain, accepted
// while the first one's error interrupt was pending, keeps its channel and runs.
TEST(DmaUnit, TransferErrorReaches93AndTheQueuedChainStillRuns) {
  std::vector<u32> status;
  run_on_core([&] {
    boot_dma();
    u8* src = arena_new<u8>(64);
    u8* dst = arena_new<u8>(64);
    t_kidIORB* a = new_block(DMAU_CFG_MEM_TO_MEM, src, 4, 1);
    t_kidIORB* b = new_block(DMAU_CFG_MEM_TO_MEM, src, 4, 2);
    for (t_kidIORB* x : {a, b}) {
      x->ucMode = KID_MODE_DMA | KID_MODE_LLI_READY;
      x->tDmaLli = {bus_addr(src), bus_addr(dst), 0, ctrl_words(4, true)};
    }
    dma_model_fail_next(7);  // the memory-to-memory configuration takes channel 7
    kid3_03Write(DMAU, 0, a);
    kid3_03Write(DMAU, 0, b);
    run_for(2000);
    status = {a->tErrorStatus, b->tErrorStatus};
  });
  EXPECT_EQ(status, (std::vector<u32>{KID_ST_ABORTED, KID_OK}));
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_log[0], "error 1/7 code 93 in irq");
  EXPECT_EQ(g_log[1].substr(0, 18), "done 2 st 0 in irq");
}

}  // namespace
