// The control serial link and the sound serial interface drivers on their models.
#include <gtest/gtest.h>

#include <cstring>

#include "chip/csl.h"
#include "chip/csl_backend.h"
#include "chip/iis_backend.h"
#include "devices/accessories.h"
#include "drivers/csl_iis.h"
#include "drivers/intc.h"
#include "platform/bus.h"
#include "power_testkit.h"
#include "startup/din_int.h"

namespace {

bool g_done = false;
t_kidError done(t_kidIORB*) {
  g_done = true;
  return KID_OK;
}
std::vector<t_kidError> g_errors;
t_kidError on_error(t_kidDevType, t_kidDevInst, t_kidError e) {
  g_errors.push_back(e);
  return KID_ST_ABORTED;
}

t_kidIORB block(u8* data, s32 len) {
  t_kidIORB b;
  std::memset(static_cast<void*>(&b), 0, sizeof b);
  b.pucDataStart = data;
  b.slLen = len;
  b.ucDmaCfgIdx = KID_NONE;
  b.ucDmaChannelID = KID_NONE;
  b.pfnWhenDone = done;
  return b;
}

// The sound interface as its user registers it: DMA service on its own routine.
void route_iis() {
  kid3_00Init(IIS, 0, nullptr);
  const t_kidSetRoutingServ r{IIS1_00DST, 3, 0, on_error, IIS1_05DMAProgress};
  kid3_04Ioctl(IIS, 0, 1, reinterpret_cast<t_kidArg>(&r));
  INTC1_01SetPriorityLevel(11, 0, 3);
  INTC1_04EnableIID(11);
}

}  // namespace

TEST(Csl, ReadOfThreeCompanionRegisters) {
  pk_Boot(PkOptions{false});
  csl_model_set_companion_reg(5, 0x123);
  csl_model_set_companion_reg(6, 0x456);
  acc_model_set_adc(2, 0x789);
  u32 words[3] = {5, 6, COMPANION_REG_ADC0 + 2};
  t_kidIORB b = block(reinterpret_cast<u8*>(words), 3);
  b.ucDirection = KID_DIR_FROM_DEVICE;
  u16 int_enable = 0;
  g_done = false;
  kit_Call(9, [&] {
    kid3_02Read(CSL, 0, &b);
    kid3_04Ioctl(CSL, 0, 6, reinterpret_cast<t_kidArg>(&int_enable));
  });
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_EQ(int_enable, 0x10) << "only the last used read register's full-interrupt";
  EXPECT_TRUE(g_done);
  EXPECT_EQ(words[0], (0x123u << 6) | 5);
  EXPECT_EQ(words[1], (0x456u << 6) | 6);
  EXPECT_EQ(words[2], (0x789u << 6) | (COMPANION_REG_ADC0 + 2));
}

TEST(Csl, FiltersAndControlFifoWrites) {
  pk_Boot(PkOptions{false});
  u32 filters[7] = {1, 2, 3, 4, 5, 6, 7};
  u32 back[7] = {};
  u32 flt0 = 0, flt1 = 0;
  u32 ctl[6];
  for (u32 i = 0; i < 6; ++i) ctl[i] = (10 + i) | ((0x100u + i) << 6);
  t_kidIORB w = block(reinterpret_cast<u8*>(ctl), 6);
  w.ucParam1 = CSL_WRITE_CTL_FIFO;
  g_done = false;
  kit_Call(9, [&] {
    kid3_04Ioctl(CSL, 0, 9, reinterpret_cast<t_kidArg>(filters));
    flt0 = hw_read32(CSL_BASE + 4);
    flt1 = hw_read32(CSL_BASE + 8);
    kid3_04Ioctl(CSL, 0, 10, reinterpret_cast<t_kidArg>(back));
    kid3_03Write(CSL, 0, &w);
  });
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_EQ(flt0, 0x04030201u);
  EXPECT_EQ(flt1, 0x070605u);
  EXPECT_EQ(std::vector<u32>(back, back + 7), std::vector<u32>(filters, filters + 7));
  EXPECT_TRUE(g_done) << "six words through a four-word FIFO";
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(csl_model_companion_reg(10 + i), 0x100 + i);
}

TEST(Iis, WriteLengthsMustBeEvenAndAtLeastTwo) {
  pk_Boot(PkOptions{false});
  s16 samples[4] = {};
  const struct {
    s32 len;
    t_kidError expected;
  } cases[] = {{1, KID_ERR_DMA_LENGTH}, {3, KID_ERR_DMA_LENGTH}, {0, KID_ERR_DMA_LENGTH}, {2, KID_OK}};
  for (const auto& c : cases) {
    t_kidIORB b = block(reinterpret_cast<u8*>(samples), c.len);
    t_kidError r = 0;
    kit_Call(9, [&] {
      route_iis();
      r = kid3_03Write(IIS, 0, &b);
    });
    EXPECT_EQ(r, c.expected) << c.len;
    kit_Run(5 * VTIME_NS_PER_MS);
  }
}

TEST(Iis, InitWithEnableSetLeavesTheUnitDisabledAndMuted) {
  pk_Boot(PkOptions{false});
  u32 con = 0;
  kit_Call(9, [&] {
    const t_IISInitData value = 0x01 | (3u << 2);
    kid3_00Init(IIS, 0, &value);
    con = hw_read32(IIS_BASE);
  });
  EXPECT_EQ(con & 0x3, 0x2u) << "muted, not enabled";
  EXPECT_EQ((con >> 2) & 0xF, 3u);
}

TEST(Iis, FormatChangeOnARunningUnitKeepsItEnabled) {
  pk_Boot(PkOptions{false});
  u32 con = 0;
  kit_Call(9, [&] {
    route_iis();
    hw_write32(IIS_BASE, hw_read32(IIS_BASE) | 1);
    kid3_04Ioctl(IIS, 0, 4, 7);
    con = hw_read32(IIS_BASE);
    hw_write32(IIS_BASE, con & ~1u);
  });
  EXPECT_EQ(con & 1, 1u);
  EXPECT_EQ((con >> 2) & 0xF, 7u);
}

// Samples sent by DMA reach the sink sample for sample, at the format's rate.
TEST(Iis, DmaSamplesReachTheSink) {
  pk_Boot(PkOptions{false});
  iis_model_clear_samples();
  constexpr u32 kCount = 400;
  auto* samples = static_cast<s16*>(arena_alloc(ARENA_HOST, kCount * 2, 16));
  for (u32 i = 0; i < kCount; ++i) samples[i] = static_cast<s16>((i * 977) % 65536 - 32768);
  t_kidIORB b = block(reinterpret_cast<u8*>(samples), kCount);
  b.ucMode = KID_MODE_DMA;
  g_done = false;
  t_kidError r = 1;
  kit_Call(9, [&] {
    route_iis();
    kid3_04Ioctl(IIS, 0, 7, 0);  // mute off
    r = kid3_03Write(IIS, 0, &b);
  });
  EXPECT_EQ(r, KID_OK);
  kit_RunUntil([] { return g_done; }, VTIME_NS_PER_S);
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_TRUE(g_done);
  const std::vector<s16>& out = iis_model_samples();
  ASSERT_GE(out.size(), kCount);
  EXPECT_EQ(std::vector<s16>(out.begin(), out.begin() + kCount), std::vector<s16>(samples, samples + kCount));
}
