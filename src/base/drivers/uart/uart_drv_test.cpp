// UART driver on the chip models: bytes cross both UARTs in interrupt, polled and DMA
// modes, receive time-outs, speeds, control functions and line errors.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "chip/chip.h"
#include "chip/intc.h"
#include "drivers/cgu.h"
#include "drivers/dmau.h"
#include "drivers/intc.h"
#include "drivers/uart.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "platform/vtime.h"
#include "uart_drv_test_support.h"

// The DMA unit model's request inputs, where the model has them (flow control).

namespace {

using namespace uart_test;

// 8N1, FIFOs on with a 16-byte trigger, DTR and RTS on, 26 MHz source with the divider.
const t_UARTInitData kRecord = {0x00, 0x47, 0x03, 0x03, 0, 0x02, 0x02, 0, 8, 24375, 13824, 0x82, 0};

void install_uart_driver() {
  kid3apiSetup(UART, UART2_00Init, UART2_01Reset, UART2_02Read, UART2_03Write, UART2_04Ioctl);
}

class UartDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_chip();
    for (u32 i = 0; i < UART_INSTANCES; ++i) uart_backend_attach_pipe(uart_model(i));
  }
  void TearDown() override {
    for (u32 i = 0; i < UART_INSTANCES; ++i) uart_backend_detach(uart_model(i));
  }
  static std::string host_reads(u32 inst) {
    u8 buf[4096];
    const u32 n = uart_backend_receive(uart_model(inst), buf, sizeof buf);
    return std::string(reinterpret_cast<char*>(buf), n);
  }
  static void host_sends(u32 inst, const std::string& s) {
    uart_backend_send(uart_model(inst), reinterpret_cast<const u8*>(s.data()), static_cast<u32>(s.size()));
  }
};

// Routes an instance in interrupt mode (level 3).
void route(t_kidDevInst inst, u32 code, t_KID1IST ist, t_KID1PRO progress) {
  t_kidSetRoutingServ r{ist, 3, 0, on_error, progress};
  ASSERT_EQ(kid3_04Ioctl(UART, inst, code, reinterpret_cast<t_kidArg>(&r)), KID_OK);
}

void open_uart(t_kidDevInst inst, u32 code, t_KID1IST ist, t_KID1PRO progress) {
  install_uart_driver();
  ASSERT_EQ(kid3_00Init(UART, inst, &kRecord), KID_OK);
  ASSERT_EQ(kid3_04Ioctl(UART, inst, UART_CTRL_SET_SPEED, UART_SPEED_115200), KID_OK);
  route(inst, code, ist, progress);
}

TEST_F(UartDriverTest, InterruptModeMovesBytesBothWaysOnBothUarts) {
  const std::string out0(200, 'x');  // more than three FIFO loads
  const std::string out1 = "hello from uart1\r\n";
  host_sends(0, "abcde");
  host_sends(1, "0123456789");
  run_image([&] {
    for (t_kidDevInst i = 0; i < UART_INSTANCES; ++i) open_uart(i, UART_CTRL_ROUTE_INT, UART1_00IST, UART1_05INTProgress);
    t_kidIORB* w0 = new_block(0, text(out0), static_cast<s32>(out0.size()));
    t_kidIORB* w1 = new_block(1, text(out1), static_cast<s32>(out1.size()));
    t_kidIORB* r0 = new_block(2, buffer(5), 5);
    t_kidIORB* r1 = new_block(3, buffer(10), 10);
    EXPECT_EQ(kid3_03Write(UART, 0, w0), KID_OK);
    EXPECT_EQ(kid3_03Write(UART, 1, w1), KID_OK);
    EXPECT_EQ(kid3_02Read(UART, 0, r0), KID_OK);
    EXPECT_EQ(kid3_02Read(UART, 1, r1), KID_OK);
    wait_done(4);
  });
  EXPECT_EQ(host_reads(0), out0);
  EXPECT_EQ(host_reads(1), out1);
  EXPECT_EQ(done_of(2).data, "abcde");
  EXPECT_EQ(done_of(3).data, "0123456789");
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(done_of(i).status, KID_OK) << "block " << i;
  // 200 characters of 10 bits at 115200 baud: the block ends once the last FIFO load has
  // left the FIFO, when the 199th character starts.
  EXPECT_GE(done_of(0).when_ns, 198 * uart_backend_char_ns(uart_model(0)));
  EXPECT_TRUE(g_errors.empty());
}

TEST_F(UartDriverTest, ReceiveTimeoutEndsABlockWithTheBytesReceived) {
  host_sends(0, "abc");
  run_image([&] {
    open_uart(0, UART_CTRL_ROUTE_INT, UART1_00IST, UART1_05INTProgress);
    t_kidIORB* r = new_block(0, buffer(10), 10, 200);
    EXPECT_EQ(kid3_02Read(UART, 0, r), KID_OK);
    wait_done(1);
  });
  EXPECT_EQ(done_of(0).status, UART_ST_RX_TIMEOUT);
  EXPECT_EQ(done_of(0).data, "abc");
  // Ended 200 bit times after the third byte.
  const u64 c = uart_backend_char_ns(uart_model(0));
  EXPECT_GE(done_of(0).when_ns, 3 * c + 200 * (c / 10));
  EXPECT_LT(done_of(0).when_ns, 3 * c + 210 * (c / 10));
}

TEST_F(UartDriverTest, PolledModeWorksBeforeTheKernelOnBothUarts) {
  std::vector<std::string> seen_after_call;
  run_image([&] {
    install_uart_driver();
    for (t_kidDevInst i = 0; i < UART_INSTANCES; ++i) {
      // As start-up does: no record, speed 6 from the peripheral clock, polled service.
      ASSERT_EQ(kid3_00Init(UART, i, nullptr), KID_OK);
      ASSERT_EQ(kid3_04Ioctl(UART, i, UART_CTRL_SET_SPEED, UART_SPEED_115200), KID_OK);
      t_kidSetRoutingServ r{UART1_00PST, 0, 0, on_error, UART1_05POLLProgress};
      ASSERT_EQ(kid3_04Ioctl(UART, i, UART_CTRL_ROUTE_POLL, reinterpret_cast<t_kidArg>(&r)), KID_OK);
    }
    // Interrupts stay masked: every call returns with its transfer done. (With the FIFOs
    // off the bytes must be read as they come: the remote sends when the read waits.)
    host_sends(0, "ping");
    EXPECT_EQ(kid3_02Read(UART, 0, new_block(1, buffer(4), 4)), KID_OK);
    seen_after_call.push_back(std::to_string(g_done.size()));
    host_sends(1, "pong!");
    EXPECT_EQ(kid3_02Read(UART, 1, new_block(2, buffer(5), 5)), KID_OK);
    const std::string msg = "polled\r\n";
    EXPECT_EQ(kid3_03Write(UART, 0, new_block(0, text(msg), 8)), KID_OK);
    // A chain of two blocks runs through in one call.
    t_kidIORB* a = new_block(3, text("ab"), 2);
    a->ptIORBChain = new_block(4, text("cd"), 2);
    EXPECT_EQ(kid3_03Write(UART, 1, a), KID_OK);
    seen_after_call.push_back(std::to_string(g_done.size()));
    EXPECT_NE(cpu_get_status() & CPU_SR_IRQ_MASK, 0u);
    for (;;) cpu_idle();  // let the last characters leave the lines
  });
  EXPECT_EQ(seen_after_call, (std::vector<std::string>{"1", "5"}));
  EXPECT_EQ(done_of(1).data, "ping");
  EXPECT_EQ(done_of(2).data, "pong!");
  EXPECT_EQ(host_reads(0), "polled\r\n");
  EXPECT_EQ(host_reads(1), "abcd");
}

TEST_F(UartDriverTest, PolledReadWithTimeoutReturnsTheShortCount) {
  host_sends(1, "xyz");
  run_image([&] {
    install_uart_driver();
    ASSERT_EQ(kid3_00Init(UART, 1, &kRecord), KID_OK);
    t_kidSetRoutingServ r{UART1_00PST, 0, 0, on_error, UART1_05POLLProgress};
    ASSERT_EQ(kid3_04Ioctl(UART, 1, UART_CTRL_ROUTE_POLL, reinterpret_cast<t_kidArg>(&r)), KID_OK);
    EXPECT_EQ(kid3_02Read(UART, 1, new_block(0, buffer(10), 10, 50)), KID_OK);
  });
  EXPECT_EQ(done_of(0).status, UART_ST_RX_TIMEOUT);
  EXPECT_EQ(done_of(0).data, "xyz");
}

// Rates the speed table makes, for every clock and every present entry: within 0.5 % of
// the nominal speed (a wrong divisor or fraction would be far off).
TEST(UartSpeedTable, EveryPresentEntryMakesItsSpeed) {
  static constexpr double kNominal[UART_SPEEDS] = {3250000, 2000000, 1843200, 921600, 460800, 230400, 115200,
                                                   57600,   38400,   19200,   9600,   7200,   4800,   3600,
                                                   2400,    2000,    1800,    1200,   600,    300,    150,
                                                   134.5,   110,     75,      50};
  for (u32 c = 0; c < UART_CLOCKS; ++c) {
    for (u32 i = 0; i < UART_SPEEDS; ++i) {
      const t_UARTSpeed& s = katSpeed[c][i];
      if (s.usDivisor == 0) continue;
      const double rate = kaulFclk[c] * 1000.0 * s.usFdivN / s.usFdivM / 16 / s.usDivisor;
      EXPECT_NEAR(rate / kNominal[i], 1.0, 0.005) << "clock " << kaulFclk[c] << " index " << i;
    }
  }
  // Rows of the chip documentation: 104 MHz indexes 0, 1, 2 with divisor 1, index 10 with
  // divisor 192; 13 MHz index 4 with divisor 1.
  EXPECT_EQ(katSpeed[0][0].usFdivN, 12187);
  EXPECT_EQ(katSpeed[0][1].usFdivN, 7500);
  EXPECT_EQ(katSpeed[0][2].usFdivN, 6912);
  EXPECT_EQ(katSpeed[0][10].usDivisor, 192);
  EXPECT_EQ(katSpeed[8][4].usFdivN, 13824);
}

TEST_F(UartDriverTest, SetSpeedRefusesWhatTheClockCannotMake) {
  std::vector<u32> results;
  run_image([&] {
    install_uart_driver();
    ASSERT_EQ(kid3_00Init(UART, 0, nullptr), KID_OK);
    results.push_back(UART1_01SetSpeed(0, UART_SPEED_115200));  // peripheral clock (39 MHz)
    results.push_back(uart_backend_baud(uart_model(0)));
    hw_write8(UART0_BASE + UART_REG_FDIV_CTRL, 1);              // 13 MHz source
    results.push_back(UART1_01SetSpeed(0, UART_SPEED_1843200));
    results.push_back(UART1_01SetSpeed(0, UART_SPEED_460800));
    results.push_back(uart_backend_baud(uart_model(0)));
    results.push_back(UART1_01SetSpeed(0, 25));
    hw_write8(UART0_BASE + UART_REG_FDIV_CTRL, 3);              // no such source
    results.push_back(UART1_01SetSpeed(0, UART_SPEED_9600));
    for (;;) cpu_idle();
  });
  EXPECT_EQ(results, (std::vector<u32>{0, 115200, 72, 0, 460800, 72, 72}));
}

TEST_F(UartDriverTest, ControlFunctions) {
  std::vector<t_kidIoctlResult> r;
  u8 out = 0xEE;
  run_image([&] {
    install_uart_driver();
    for (t_kidDevInst i = 0; i < UART_INSTANCES; ++i) ASSERT_EQ(kid3_00Init(UART, i, &kRecord), KID_OK);
    r.push_back(kid3_04Ioctl(UART, 1, UART_CTRL_SET_DTR, 1));                 // 66
    r.push_back(kid3_04Ioctl(UART, 1, UART_CTRL_GET_DSR, reinterpret_cast<t_kidArg>(&out)));  // 66
    r.push_back(kid3_04Ioctl(UART, 0, UART_CTRL_SET_DTR, 0));
    r.push_back(uart_backend_local_lines(uart_model(0)));                      // RTS only
    r.push_back(kid3_04Ioctl(UART, 0, UART_CTRL_BREAK, 1));
    r.push_back(uart_backend_local_lines(uart_model(0)));                      // RTS and break
    uart_backend_set_remote_lines(uart_model(0), UART_LINE_RTS);
    kid3_04Ioctl(UART, 0, UART_CTRL_GET_DSR, reinterpret_cast<t_kidArg>(&out));
    r.push_back(out);                                                          // 0
    kid3_04Ioctl(UART, 0, UART_CTRL_GET_CTS, reinterpret_cast<t_kidArg>(&out));
    r.push_back(out);                                                          // 1
    r.push_back(kid3_04Ioctl(UART, 0, UART_CTRL_WRITE_LCR, 0xFF));
    r.push_back(kid3_04Ioctl(UART, 0, UART_CTRL_READ_LCR, 0));                 // 0x7F
    kid3_04Ioctl(UART, 0, UART_CTRL_WRITE_ACR, 0x10);
    kid3_04Ioctl(UART, 0, UART_CTRL_ACR_SET, 0);
    r.push_back(kid3_04Ioctl(UART, 0, UART_CTRL_READ_ACR, 0));                 // 0x39
    kid3_04Ioctl(UART, 0, UART_CTRL_ACR_CLEAR, 0);
    r.push_back(kid3_04Ioctl(UART, 0, UART_CTRL_READ_ACR, 0));                 // 0x28
    r.push_back(kid3_04Ioctl(UART, 0, 99, 0));                                 // 64
    kid3_04Ioctl(UART, 0, UART_CTRL_EXTENSION, reinterpret_cast<t_kidArg>(&extension));
    r.push_back(kid3_04Ioctl(UART, 0, 99, 5));                                 // 99 * 100 + 5
    for (;;) cpu_idle();
  });
  EXPECT_EQ(r, (std::vector<t_kidIoctlResult>{66, 66, 0, UART_LINE_RTS, 0, UART_LINE_RTS | UART_LINE_BREAK, 0, 1, 0,
                                               0x7F, 0x39, 0x28, 64, 9905}));
}

TEST_F(UartDriverTest, LineAndModemEventsReachTheErrorCallbackWithoutEndingTheRead) {
  host_sends(0, "a");
  uart_backend_inject(uart_model(0), UART_FAULT_PARITY);
  host_sends(0, "b");
  uart_backend_inject(uart_model(0), UART_FAULT_FRAMING);
  host_sends(0, "c");
  uart_backend_inject(uart_model(0), UART_FAULT_BREAK);
  host_sends(0, "d");
  run_image([&] {
    open_uart(0, UART_CTRL_ROUTE_INT, UART1_00IST, UART1_05INTProgress);
    kid3_04Ioctl(UART, 0, UART_CTRL_WRITE_LCR, 0x03);
    hw_write8(UART0_BASE + UART_REG_IER, hw_read8(UART0_BASE + UART_REG_IER) | UART_IER_MODEM_STATUS);
    EXPECT_EQ(kid3_02Read(UART, 0, new_block(0, buffer(5), 5)), KID_OK);
    wait_done(1);
    uart_backend_set_remote_lines(uart_model(0), UART_LINE_RTS);  // the remote drops DTR
    while (g_errors.size() < 4) cpu_idle();
  });
  EXPECT_EQ(done_of(0).status, KID_OK);
  EXPECT_EQ(done_of(0).data, std::string("abc\0d", 5));
  EXPECT_EQ(g_errors, (std::vector<u32>{UART_ERR_PARITY, UART_ERR_FRAMING, UART_ERR_BREAK, UART_ERR_DSR_CHANGED}));
}

TEST_F(UartDriverTest, ReceiveInterruptWithoutARequestIsReportedOnce) {
  host_sends(0, "zz");
  run_image([&] {
    open_uart(0, UART_CTRL_ROUTE_INT, UART1_00IST, UART1_05INTProgress);
    // Two characters, no read: the character time-out finds nothing to serve.
    cpu_set_status(CPU_MODE_SVC);
    cpu_delay_ns(VTIME_NS_PER_MS);
    // The bytes waited in the FIFO for the read.
    EXPECT_EQ(kid3_02Read(UART, 0, new_block(0, buffer(2), 2)), KID_OK);
    wait_done(1);
  });
  EXPECT_EQ(g_errors, (std::vector<u32>{KID_ERR_UNEXPECTED_REQUEST}));
  EXPECT_EQ(done_of(0).data, "zz");
}

TEST_F(UartDriverTest, ShutdownAbortsWhatIsQueuedWithoutCallbacks) {
  run_image([&] {
    open_uart(0, UART_CTRL_ROUTE_INT, UART1_00IST, UART1_05INTProgress);
    t_kidIORB* r = new_block(0, buffer(10), 10);
    t_kidIORB* q = new_block(1, buffer(10), 10);
    kid3_02Read(UART, 0, r);
    kid3_02Read(UART, 0, q);
    EXPECT_EQ(kid3_04Ioctl(UART, 0, UART_CTRL_SHUTDOWN, 0), KID_OK);
    EXPECT_EQ(r->tErrorStatus, KID_ST_ABORTED);
    EXPECT_EQ(q->tErrorStatus, KID_ST_ABORTED);
    EXPECT_EQ(atIOServTbl_UART[0][0].ptIORBRoot, nullptr);
    EXPECT_EQ(INTC1_11GiveServiceRoutingEntry(UART0_IRQ_SOURCE), nullptr);
    for (;;) cpu_idle();
  });
  EXPECT_TRUE(g_done.empty());
}

// DMA mode: the DMA unit moves a UART's bytes only while the UART asks for them (its
// request lines, wired by the board).
TEST_F(UartDriverTest, DmaModeMovesBytesBothWaysOnBothUarts) {
  const std::string out0(300, 'd');
  host_sends(0, "dma-in-0");
  host_sends(1, "dma-in-1");
  run_image([&] {
    install_dma_driver();
    for (t_kidDevInst i = 0; i < UART_INSTANCES; ++i) open_uart(i, UART_CTRL_ROUTE_DMA, UART1_00DST, UART1_05DMAProgress);
    EXPECT_EQ(kid3_03Write(UART, 0, new_block(0, text(out0), 300, 0, KID_MODE_DMA)), KID_OK);
    EXPECT_EQ(kid3_03Write(UART, 1, new_block(1, text("to-1"), 4, 0, KID_MODE_DMA)), KID_OK);
    EXPECT_EQ(kid3_02Read(UART, 0, new_block(2, buffer(8), 8, 0, KID_MODE_DMA)), KID_OK);
    // A read longer than what comes: the time-out ends it with the remaining count.
    EXPECT_EQ(kid3_02Read(UART, 1, new_block(3, buffer(64), 64, 100, KID_MODE_DMA)), KID_OK);
    wait_done(4);
    for (;;) cpu_idle();
  });
  EXPECT_EQ(host_reads(0), out0);
  EXPECT_EQ(host_reads(1), "to-1");
  EXPECT_EQ(done_of(2).data, "dma-in-0");
  EXPECT_EQ(done_of(3).status, UART_ST_RX_TIMEOUT);
  EXPECT_EQ(done_of(3).data, "dma-in-1");
}

}  // namespace
