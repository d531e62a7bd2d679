// UART model: line timing, FIFOs and interrupt identification, line errors, modem lines,
// the receive time-out timer and the socket backend, driven through the registers.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "platform/vtime.h"

namespace {

bool g_irq[32];
std::vector<std::string> g_dma;

void irq_line(u32 source, bool level) { g_irq[source] = level; }
void dma_line(u32 peripheral, bool level) {
  g_dma.push_back(std::to_string(peripheral) + (level ? "+" : "-"));
}

void idle_forever() {
  for (;;) cpu_idle();
}

u32 reg(u32 base, u32 off) { return base + off; }

// 115200 baud from the 13 MHz source: 13e6 × 13824 / 24375 / 16 / 4.
void program_115200(u32 base) {
  hw_write8(reg(base, UART_REG_LCR), UART_LCR_DLAB);
  hw_write8(reg(base, UART_REG_THR), 4);
  hw_write8(reg(base, UART_REG_IER), 0);
  hw_write8(reg(base, UART_REG_LCR), 0x03);
  hw_write16(reg(base, UART_REG_FDIV_M), 24375);
  hw_write16(reg(base, UART_REG_FDIV_N), 13824);
  hw_write8(reg(base, UART_REG_FDIV_CTRL), UART_FDIV_ON | 1);
}

class UartModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    board_init();
    uart_models_connect(irq_line, dma_line, nullptr);
    MachineConfig cfg{};
    machine_power_on(&cfg, idle_forever);
    for (u32 i = 0; i < UART_MODEL_COUNT; ++i) uart_backend_attach_pipe(uart_model(i));
    u0 = uart_model(0);
    program_115200(UART0_BASE);
    g_dma.clear();
  }
  void TearDown() override {
    for (u32 i = 0; i < UART_MODEL_COUNT; ++i) uart_backend_detach(uart_model(i));
  }
  void advance(u64 ns) { vtime_advance_to(vtime_now_ns() + ns); }
  std::string drain(UartModel* u) {
    u8 buf[256];
    const u32 n = uart_backend_receive(u, buf, sizeof buf);
    return std::string(reinterpret_cast<char*>(buf), n);
  }
  u8 iir() { return hw_read8(reg(UART0_BASE, UART_REG_FCR)); }
  u8 lsr() { return hw_read8(reg(UART0_BASE, UART_REG_LSR)); }
  void send(const std::string& s) {
    uart_backend_send(u0, reinterpret_cast<const u8*>(s.data()), static_cast<u32>(s.size()));
  }
  UartModel* u0 = nullptr;
};

TEST_F(UartModelTest, RateFollowsDivisorAndFractionalDivider) {
  EXPECT_EQ(uart_backend_baud(u0), 115200u);
  EXPECT_EQ(uart_backend_char_ns(u0), 86806u);  // 10 bits at 115200
  // 104 MHz is not a source the UART has; 26 MHz with divisor 1 and 24375/13824 gives
  // 921600 baud.
  hw_write8(reg(UART0_BASE, UART_REG_LCR), UART_LCR_DLAB);
  hw_write8(reg(UART0_BASE, UART_REG_THR), 1);
  hw_write8(reg(UART0_BASE, UART_REG_LCR), 0x03);
  hw_write8(reg(UART0_BASE, UART_REG_FDIV_CTRL), UART_FDIV_ON | 2);
  EXPECT_EQ(uart_backend_baud(u0), 921600u);
  // A divisor of 0 stops the baud clock: a written byte stays in the FIFO.
  hw_write8(reg(UART0_BASE, UART_REG_LCR), UART_LCR_DLAB);
  hw_write8(reg(UART0_BASE, UART_REG_THR), 0);
  hw_write8(reg(UART0_BASE, UART_REG_LCR), 0x03);
  EXPECT_EQ(uart_backend_baud(u0), 0u);
  hw_write8(reg(UART0_BASE, UART_REG_THR), 'x');
  advance(VTIME_NS_PER_S);
  EXPECT_EQ(drain(u0), "");
  EXPECT_EQ(lsr() & UART_LSR_TX_EMPTY, 0);
}

TEST_F(UartModelTest, TransmitTakesTenBitTimesPerCharacter) {
  hw_write8(reg(UART0_BASE, UART_REG_FCR), UART_FCR_ENABLE | UART_FCR_CLEAR_RX | UART_FCR_CLEAR_TX);
  for (char c : std::string("abc")) hw_write8(reg(UART0_BASE, UART_REG_THR), static_cast<u8>(c));
  EXPECT_EQ(lsr() & (UART_LSR_TX_EMPTY | UART_LSR_TX_IDLE), 0);
  advance(86806 - 1);
  EXPECT_EQ(drain(u0), "");
  advance(1);
  EXPECT_EQ(drain(u0), "a");
  advance(2 * 86806);
  EXPECT_EQ(drain(u0), "bc");
  EXPECT_EQ(lsr() & (UART_LSR_TX_EMPTY | UART_LSR_TX_IDLE), UART_LSR_TX_EMPTY | UART_LSR_TX_IDLE);
}

TEST_F(UartModelTest, TransmitterEmptyInterruptIsAcknowledgedByIdentificationOrWrite) {
  hw_write8(reg(UART0_BASE, UART_REG_FCR), UART_FCR_ENABLE);
  hw_write8(reg(UART0_BASE, UART_REG_IER), UART_IER_TX_EMPTY);
  EXPECT_TRUE(g_irq[UART0_IRQ_SOURCE]);
  EXPECT_EQ(iir(), UART_IIR_FIFOS_ON | (UART_IIR_ID_TX_EMPTY << 1));
  EXPECT_FALSE(g_irq[UART0_IRQ_SOURCE]);
  EXPECT_EQ(iir(), UART_IIR_FIFOS_ON | UART_IIR_NONE);
  // Emptying the FIFO by sending raises it again.
  hw_write8(reg(UART0_BASE, UART_REG_THR), 'z');
  EXPECT_TRUE(g_irq[UART0_IRQ_SOURCE]);  // the byte moved to the shift register at once
  EXPECT_EQ(iir() >> 1 & 7, UART_IIR_ID_TX_EMPTY);
  advance(86806);
  EXPECT_EQ(drain(u0), "z");
}

TEST_F(UartModelTest, ReceiveTriggerAndCharacterTimeout) {
  // FIFOs on, trigger 16 bytes, receive interrupt enabled.
  hw_write8(reg(UART0_BASE, UART_REG_FCR), UART_FCR_ENABLE | (1 << UART_FCR_TRIGGER_SHIFT));
  hw_write8(reg(UART0_BASE, UART_REG_IER), UART_IER_RX_DATA);
  send("hello");
  advance(5 * 86806);
  EXPECT_EQ(lsr() & UART_LSR_DATA_READY, UART_LSR_DATA_READY);
  EXPECT_FALSE(g_irq[UART0_IRQ_SOURCE]) << "5 bytes are below the trigger of 16";
  advance(4 * 86806);
  EXPECT_TRUE(g_irq[UART0_IRQ_SOURCE]);
  EXPECT_EQ(iir(), UART_IIR_FIFOS_ON | (UART_IIR_ID_RX_TIMEOUT << 1));
  std::string got;
  while ((lsr() & UART_LSR_DATA_READY) != 0) got += static_cast<char>(hw_read8(UART0_BASE));
  EXPECT_EQ(got, "hello");
  EXPECT_FALSE(g_irq[UART0_IRQ_SOURCE]);
  // 16 bytes reach the trigger: receive data, before any time-out.
  send(std::string(16, 'x'));
  advance(16 * 86806);
  EXPECT_EQ(iir(), UART_IIR_FIFOS_ON | (UART_IIR_ID_RX_DATA << 1));
}

TEST_F(UartModelTest, LineErrorsComeWithTheirByteAndOverrunLosesTheNewOne) {
  hw_write8(reg(UART0_BASE, UART_REG_FCR), UART_FCR_ENABLE);
  hw_write8(reg(UART0_BASE, UART_REG_IER), UART_IER_LINE_STATUS);
  send("a");
  uart_backend_inject(u0, UART_FAULT_PARITY);
  send("b");
  uart_backend_inject(u0, UART_FAULT_BREAK);
  advance(3 * 86806);
  EXPECT_FALSE(g_irq[UART0_IRQ_SOURCE]) << "the parity error is not at the head yet";
  EXPECT_EQ(lsr(), UART_LSR_DATA_READY | UART_LSR_TX_EMPTY | UART_LSR_TX_IDLE | UART_LSR_FIFO_ERROR);
  EXPECT_EQ(hw_read8(UART0_BASE), 'a');
  EXPECT_TRUE(g_irq[UART0_IRQ_SOURCE]);
  EXPECT_EQ(iir() >> 1 & 7, UART_IIR_ID_LINE);
  EXPECT_EQ(lsr() & (UART_LSR_PARITY | UART_LSR_BREAK), UART_LSR_PARITY);
  EXPECT_FALSE(g_irq[UART0_IRQ_SOURCE]) << "reading the line status acknowledges";
  EXPECT_EQ(hw_read8(UART0_BASE), 'b');
  EXPECT_EQ(lsr() & UART_LSR_BREAK, UART_LSR_BREAK);
  EXPECT_EQ(hw_read8(UART0_BASE), 0);

  // FIFOs off: one byte of room; the second arrival is lost and reported as overrun.
  hw_write8(reg(UART0_BASE, UART_REG_FCR), 0);
  send("12");
  advance(2 * 86806);
  EXPECT_EQ(lsr() & (UART_LSR_OVERRUN | UART_LSR_DATA_READY), UART_LSR_OVERRUN | UART_LSR_DATA_READY);
  EXPECT_EQ(hw_read8(UART0_BASE), '1');
  EXPECT_EQ(uart_backend_overruns(u0), 1u);
}

TEST_F(UartModelTest, ModemLinesAndAutomaticFlowControl) {
  EXPECT_EQ(hw_read8(reg(UART0_BASE, UART_REG_MSR)), UART_MSR_CTS | UART_MSR_DSR | UART_MSR_DCD | 0x0B)
      << "attaching the pipe raised the remote's DTR and RTS";
  hw_write8(reg(UART0_BASE, UART_REG_IER), UART_IER_MODEM_STATUS);
  uart_backend_set_remote_lines(u0, UART_LINE_RTS);  // remote DTR drops
  EXPECT_TRUE(g_irq[UART0_IRQ_SOURCE]);
  EXPECT_EQ(iir() >> 1 & 7, UART_IIR_ID_MODEM);
  EXPECT_EQ(hw_read8(reg(UART0_BASE, UART_REG_MSR)), UART_MSR_CTS | UART_MSR_DSR_CHANGED | UART_MSR_DCD_CHANGED);
  EXPECT_FALSE(g_irq[UART0_IRQ_SOURCE]);

  // Outputs as the remote sees them.
  hw_write8(reg(UART0_BASE, UART_REG_MCR), UART_MCR_DTR);
  EXPECT_EQ(uart_backend_local_lines(u0), UART_LINE_DTR);
  hw_write8(reg(UART0_BASE, UART_REG_MCR), UART_MCR_DTR | UART_MCR_RTS | UART_MCR_AUTO_FLOW);
  EXPECT_EQ(uart_backend_local_lines(u0), UART_LINE_DTR | UART_LINE_RTS);

  // Automatic flow control: without CTS nothing leaves; CTS back, the byte goes.
  uart_backend_set_remote_lines(u0, 0);
  hw_write8(reg(UART0_BASE, UART_REG_THR), 'q');
  advance(10 * 86806);
  EXPECT_EQ(drain(u0), "");
  uart_backend_set_remote_lines(u0, UART_LINE_RTS);
  advance(86806);
  EXPECT_EQ(drain(u0), "q");

  // A remote that honours our RTS stops when the FIFO reaches the trigger (1 byte, FIFOs
  // off) and goes on when it is read.
  uart_backend_set_remote_flow_control(u0, true);
  send("xyz");
  advance(10 * 86806);
  EXPECT_EQ(uart_backend_line_pending(u0), 2u);
  EXPECT_EQ(uart_backend_local_lines(u0) & UART_LINE_RTS, 0u);
  EXPECT_EQ(hw_read8(UART0_BASE), 'x');
  advance(86806);
  EXPECT_EQ(hw_read8(UART0_BASE), 'y');
  EXPECT_EQ(uart_backend_overruns(u0), 0u);
}

TEST_F(UartModelTest, ReceiveTimerExpiresAfterTheLastByteOnly) {
  const u32 bit_ns = 86806 / 10;
  hw_write8(reg(UART0_BASE, UART_REG_FCR), UART_FCR_ENABLE);
  hw_write16(reg(UART0_BASE, UART_REG_TIMER_COUNT), 100);
  hw_write8(reg(UART0_BASE, UART_REG_TIMER_CTRL), UART_TIMER_RUN);
  advance(VTIME_NS_PER_S);
  EXPECT_EQ(hw_read16(reg(UART0_BASE, UART_REG_TIMER_STATUS)), 0) << "an idle line does not time out";
  send("abc");
  advance(3 * 86806 + 99 * bit_ns);
  EXPECT_FALSE(g_irq[UART0_IRQ_SOURCE]);
  advance(2 * bit_ns);
  EXPECT_EQ(hw_read16(reg(UART0_BASE, UART_REG_TIMER_STATUS)), UART_TIMER_EXPIRED);
  EXPECT_TRUE(g_irq[UART0_IRQ_SOURCE]) << "expiry raises the interrupt while the timer runs";
  EXPECT_EQ(iir(), UART_IIR_FIFOS_ON | UART_IIR_NONE) << "but shows no identification";
  // Acknowledged by writing the status with bit 15 toggled.
  hw_write16(reg(UART0_BASE, UART_REG_TIMER_STATUS), 0);
  EXPECT_FALSE(g_irq[UART0_IRQ_SOURCE]);
  hw_write16(reg(UART0_BASE, UART_REG_TIMER_STATUS), UART_TIMER_EXPIRED);
  EXPECT_EQ(hw_read16(reg(UART0_BASE, UART_REG_TIMER_STATUS)), 0) << "writing the bit set does not set it";
}

TEST_F(UartModelTest, DmaRequestsFollowTheFifos) {
  hw_write8(reg(UART0_BASE, UART_REG_FCR), 0);  // one byte each way
  hw_write8(reg(UART0_BASE, UART_REG_THR), 'a');  // into the shift register at once
  hw_write8(reg(UART0_BASE, UART_REG_THR), 'b');  // fills the holding register
  send("r");
  advance(86806);
  hw_read8(UART0_BASE);
  EXPECT_EQ(g_dma, (std::vector<std::string>{"1-", "1+", "2+", "2-"}))
      << "transmit request off while full, receive request while a byte waits";
}

TEST_F(UartModelTest, SecondUartIsIndependent) {
  program_115200(UART1_BASE);
  hw_write8(UART1_BASE + UART_REG_THR, '1');
  hw_write8(UART0_BASE + UART_REG_THR, '0');
  advance(86806);
  EXPECT_EQ(drain(uart_model(0)), "0");
  EXPECT_EQ(drain(uart_model(1)), "1");
}

TEST_F(UartModelTest, ResetPutsRegistersBackAndKeepsTheBackend) {
  hw_write8(reg(UART0_BASE, UART_REG_IER), UART_IER_TX_EMPTY);
  EXPECT_TRUE(g_irq[UART0_IRQ_SOURCE]);
  machine_reset(idle_forever);
  EXPECT_FALSE(g_irq[UART0_IRQ_SOURCE]);
  EXPECT_EQ(uart_backend_baud(u0), 0u);
  EXPECT_EQ(hw_read8(reg(UART0_BASE, UART_REG_LCR)), 0);
  program_115200(UART0_BASE);
  hw_write8(reg(UART0_BASE, UART_REG_THR), 'k');
  advance(86806);
  EXPECT_EQ(drain(u0), "k");
}

// The socket backend moves bytes both ways; the machine runs in real time so that it
// watches the descriptor. The run slices are the machine's own pacing, bounded by a
// virtual limit: nothing waits on the wall clock for the result.
TEST_F(UartModelTest, SocketCarriesBytesBothWaysAndPeerCloseDropsDtr) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  MachineConfig rt{true};
  machine_power_on(&rt, idle_forever);
  program_115200(UART0_BASE);
  hw_write8(reg(UART0_BASE, UART_REG_FCR), UART_FCR_ENABLE);
  uart_backend_attach_socket(u0, sv[0]);
  EXPECT_EQ(uart_backend_remote_lines(u0), UART_LINE_DTR | UART_LINE_RTS);
  ASSERT_EQ(write(sv[1], "ping", 4), 4);
  std::string got;
  for (int i = 0; i < 200 && got.size() < 4; ++i) {
    machine_run_for(2 * VTIME_NS_PER_MS);
    while ((lsr() & UART_LSR_DATA_READY) != 0) got += static_cast<char>(hw_read8(UART0_BASE));
  }
  EXPECT_EQ(got, "ping");
  for (char c : std::string("pong")) hw_write8(UART0_BASE, static_cast<u8>(c));
  machine_run_for(5 * VTIME_NS_PER_MS);
  char buf[8] = {};
  EXPECT_EQ(read(sv[1], buf, sizeof buf), 4);
  EXPECT_EQ(std::string(buf, 4), "pong");
  close(sv[1]);
  for (int i = 0; i < 200 && uart_backend_remote_lines(u0) != 0; ++i) machine_run_for(2 * VTIME_NS_PER_MS);
  EXPECT_EQ(uart_backend_remote_lines(u0), 0u);
  EXPECT_EQ(hw_read8(reg(UART0_BASE, UART_REG_MSR)) & UART_MSR_DSR, 0);
}

}  // namespace
