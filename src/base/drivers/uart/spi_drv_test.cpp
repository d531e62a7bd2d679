// SPI driver on the SPI block model (a loopback store on each bus): transfers in block
// mode and single-item mode, 16-bit items, transfer errors, and DMA mode against
// interrupt mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chip/intc.h"
#include "drivers/uart.h"
#include "chip/spi.h"
#include "uart_drv_test_support.h"

namespace {

using namespace uart_test;

class SpiDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_chip();
  }
};

void open_spi(t_kidDevInst inst, const t_SPIInitData* record, bool dma = false) {
  kid3apiSetup(SPI, SPI2_00Init, SPI2_01Reset, SPI2_02Read, SPI2_03Write, SPI2_04Ioctl);
  ASSERT_EQ(kid3_00Init(SPI, inst, record), KID_OK);
  if (dma) {
    install_dma_driver();
    t_kidSetRoutingServ r{SPI1_00DST, 4, 0, on_error, SPI1_05DMAProgress};
    ASSERT_EQ(kid3_04Ioctl(SPI, inst, SPI_CTRL_ROUTE_DMA, reinterpret_cast<t_kidArg>(&r)), KID_OK);
    return;
  }
  t_kidSetRoutingServ r{SPI1_00IST, 4, 0, on_error, SPI1_05INTProgress};
  ASSERT_EQ(kid3_04Ioctl(SPI, inst, SPI_CTRL_ROUTE_INT, reinterpret_cast<t_kidArg>(&r)), KID_OK);
}

std::string pattern(u32 n) {
  std::string s;
  for (u32 i = 0; i < n; ++i) s += static_cast<char>('A' + i % 26);
  return s;
}

TEST_F(SpiDriverTest, BlockModeTransfersComeBackThroughTheLoopback) {
  const std::string items = pattern(150);  // above one FIFO: threshold batches
  run_image([&] {
    open_spi(1, nullptr);
    EXPECT_EQ(kid3_03Write(SPI, 1, new_block(0, text(items), 150)), KID_OK);
    wait_done(1);
    EXPECT_EQ(spi_backend_stored(1), 150u);
    EXPECT_EQ(kid3_02Read(SPI, 1, new_block(1, buffer(150), 150)), KID_OK);
    wait_done(2);
  });
  EXPECT_EQ(done_of(0).status, KID_OK);
  EXPECT_EQ(done_of(1).status, KID_OK);
  EXPECT_EQ(done_of(1).data, items);
  EXPECT_GE(done_of(1).when_ns, done_of(0).when_ns + 150 * SPI_NS_PER_ITEM) << "items take bus time";
}

TEST_F(SpiDriverTest, SingleItemModeAndSixteenBitItems) {
  const t_SPIInitData wide = {1u << 12, 0, 0x02, 0, 0, 0};
  u8* rbuf = nullptr;
  run_image([&] {
    open_spi(0, &wide);
    t_kidIORB* w = new_block(0, text(std::string("\x01\x02\x03\x04\x05\x06", 6)), 3);
    w->ucParam1 = SPI_PARAM_SINGLE | SPI_PARAM_DAT_MASK;
    EXPECT_EQ(kid3_03Write(SPI, 0, w), KID_OK);
    wait_done(1);
    rbuf = buffer(6);
    t_kidIORB* r = new_block(1, rbuf, 3);
    r->ucParam1 = SPI_PARAM_SINGLE;
    EXPECT_EQ(kid3_02Read(SPI, 0, r), KID_OK);
    wait_done(2);
  });
  EXPECT_EQ(done_of(1).status, KID_OK);
  ASSERT_NE(rbuf, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rbuf), 6), std::string("\x01\x02\x03\x04\x05\x06", 6))
      << "three items of two bytes each, little-endian";
}

TEST_F(SpiDriverTest, TransferErrorReachesTheErrorCallback) {
  run_image([&] {
    open_spi(2, nullptr);
    spi_backend_inject_error(2, true);
    t_kidIORB* w = new_block(0, text("abc"), 3);
    EXPECT_EQ(kid3_03Write(SPI, 2, w), KID_OK);
    cpu_set_status(CPU_MODE_SVC);
    while (g_errors.empty()) cpu_idle();
    // The error callback answered 0: the request stays, as the owner decides.
    EXPECT_EQ(w->tErrorStatus, KID_ST_ACTIVE);
    EXPECT_EQ(kid3_04Ioctl(SPI, 2, SPI_CTRL_ABORT, 0), KID_OK);
    EXPECT_EQ(w->tErrorStatus, KID_ST_ABORTED);
  });
  EXPECT_EQ(g_errors, (std::vector<u32>{SPI_ERR_TRANSFER_KIND}));
}

// DMA mode moves the same bytes as interrupt mode: a block out to the loopback store and
// back, for sizes below, at and well above the 64-item FIFOs (the channel has to wait for
// the block's request line, or items are lost in a full FIFO or read from an empty one).
TEST_F(SpiDriverTest, DmaBlockTransfersMoveTheSameBytesAsInterruptMode) {
  struct Case {
    t_kidDevInst inst;
    u32 items;
  };
  const Case cases[] = {{0, 1}, {1, 64}, {2, 65}, {0, 300}, {1, 1000}};
  for (const Case& c : cases) {
    const std::string items = pattern(c.items);
    std::string by_mode[2];
    u32 stored[2] = {};
    for (int dma = 0; dma < 2; ++dma) {
      const u8 mode = dma != 0 ? KID_MODE_DMA : 0;
      run_image([&] {
        open_spi(c.inst, nullptr, dma != 0);
        EXPECT_EQ(kid3_03Write(SPI, c.inst, new_block(0, text(items), static_cast<s32>(c.items), 0, mode)), KID_OK);
        wait_done(1);
        // A transmit block ends when its last item is in the FIFO (DMA mode: the channel's
        // terminal count); the receive waits until the bus is free.
        while (spi_backend_stored(c.inst) < c.items) cpu_delay_ns(SPI_NS_PER_ITEM);
        stored[dma] = spi_backend_stored(c.inst);
        EXPECT_EQ(kid3_02Read(SPI, c.inst, new_block(1, buffer(c.items), static_cast<s32>(c.items), 0, mode)), KID_OK);
        wait_done(2);
      });
      EXPECT_EQ(done_of(0).status, KID_OK) << "SPI " << c.inst << ", " << c.items << " items, dma " << dma;
      EXPECT_EQ(done_of(1).status, KID_OK) << "SPI " << c.inst << ", " << c.items << " items, dma " << dma;
      by_mode[dma] = done_of(1).data;
    }
    EXPECT_EQ(by_mode[0], items) << c.items << " items in interrupt mode";
    EXPECT_EQ(by_mode[1], by_mode[0]) << c.items << " items: DMA mode against interrupt mode";
    EXPECT_EQ(stored[1], stored[0]) << c.items << " items reached the device in both modes";
    EXPECT_TRUE(g_errors.empty());
  }
}

}  // namespace
