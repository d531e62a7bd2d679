// The NOR flash chip on the bus: command cycles, status polling, operation times,
// read-while-write, protection, buffer aborts, autoselect, the stuck knob and a power cut.
#include "platform/nor_flash_chip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/test_machine.h"

namespace {

constexpr u32 B = NOR_CHIP_BASE;
constexpr u32 C1 = B + 0xAAA;
constexpr u32 C2 = B + 0x554;

void w(u32 a, u16 v) { hw_write16(a, v); }
void unlock_block(u32 a) {
  w(C1, 0x60);
  w(C1, 0x60);
  w((a & ~0xFFu) + 0x84, 0x60);
}
void word_program(u32 a, u16 v) {
  w(C1, 0xAA);
  w(C2, 0x55);
  w(C1, 0xA0);
  w(a, v);
}
void erase(u32 sa) {
  w(C1, 0xAA);
  w(C2, 0x55);
  w(C1, 0x80);
  w(C1, 0xAA);
  w(C2, 0x55);
  w(sa, 0x30);
}
// Polls DQ6 in 1 us steps; the virtual time it took, or ~0 when it still toggles after
// `limit_ns`.
u64 wait_done(u32 a, u64 limit_ns) {
  const u64 t0 = vtime_now_ns();
  while (vtime_now_ns() - t0 <= limit_ns) {
    const u16 x = hw_read16(a), y = hw_read16(a);
    if (((x ^ y) & 0x40) == 0) return vtime_now_ns() - t0;
    cpu_delay_ns(1000);
  }
  return ~0ull;
}

class NorChipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    board_init();
    nor_flash_wipe(board_nor_flash());
    nor_chip_clear_stats(board_nor_chip());
    nor_chip_stick(board_nor_chip(), false);
  }
  static u16 at(u32 a) {
    const u8* d = nor_flash_data(board_nor_flash()) + (a - B);
    return u16(d[0] | d[1] << 8);
  }
};

TEST_F(NorChipTest, WordProgramIsBusyForItsTimeWithStatusThenReadsData) {
  std::vector<std::string> seen;
  u64 took = 0;
  chip_test::run_on_core([&] {
    unlock_block(B + 0x100);
    word_program(B + 0x100, 0x1234);
    const u16 s1 = hw_read16(B + 0x100), s2 = hw_read16(B + 0x100);
    seen.push_back((s1 & 0x80) == (~0x1234 & 0x80) ? "DQ7 complement" : "DQ7 wrong");
    seen.push_back(((s1 ^ s2) & 0x40) != 0 ? "DQ6 toggles" : "DQ6 still");
    seen.push_back(hw_read16(B + NOR_CHIP_SECTOR_SIZE) == 0xFFFF ? "other sector reads data" : "other sector busy");
    took = wait_done(B + 0x100, 1000 * 1000);
    seen.push_back(hw_read16(B + 0x100) == 0x1234 ? "data" : "no data");
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"DQ7 complement", "DQ6 toggles", "other sector reads data", "data"}));
  EXPECT_GE(took, NOR_CHIP_WORD_PROGRAM_NS);
  EXPECT_LT(took, NOR_CHIP_WORD_PROGRAM_NS + 5000);
  EXPECT_EQ(nor_chip_stats(board_nor_chip()).bad_sequences, 0u);
}

TEST_F(NorChipTest, SectorEraseTakesItsTimeAndOnlyItsSectorReadsStatus) {
  u16 in_sector = 0, other = 0;
  u64 took = 0;
  const u32 s1 = B + NOR_CHIP_SECTOR_SIZE;
  nor_flash_data_for_test(board_nor_flash())[NOR_CHIP_SECTOR_SIZE + 6] = 0x00;
  nor_flash_data_for_test(board_nor_flash())[2 * NOR_CHIP_SECTOR_SIZE] = 0x5A;
  chip_test::run_on_core([&] {
    w(C1, 0x60);
    w(C2, 0x60);
    w(s1 | 0x84, 0x60);
    erase(s1);
    in_sector = hw_read16(s1 + 6);
    other = hw_read16(B + 2 * NOR_CHIP_SECTOR_SIZE);
    const u64 t0 = vtime_now_ns();
    while ((hw_read16(s1) & 0x80) == 0 && vtime_now_ns() - t0 < 2 * VTIME_NS_PER_S) cpu_delay_ns(VTIME_NS_PER_MS);
    took = vtime_now_ns() - t0;
  }, 5 * VTIME_NS_PER_S);
  EXPECT_EQ(in_sector & 0x88, 0x08) << "erase status: DQ7 clear, DQ3 set";
  EXPECT_EQ(other, 0xFF5A) << "another sector reads its data during the erase";
  EXPECT_GE(took + 1000, NOR_CHIP_SECTOR_ERASE_NS - VTIME_NS_PER_MS);
  EXPECT_LE(took, NOR_CHIP_SECTOR_ERASE_NS + VTIME_NS_PER_MS);
  EXPECT_EQ(at(s1 + 6), 0xFFFF);
  EXPECT_EQ(nor_flash_erase_count(board_nor_flash(), 1), 1u);
}

// The faults a driver must see through status, as one table.
TEST_F(NorChipTest, FaultsShowInTheStatusBits) {
  struct Case {
    const char* what;
    void (*run)();
    u16 mask;      // status bits looked at, after the operation's time
    u16 expect;
    bool reset_ends_it;
    u16 word_after;  // what the word holds (a stuck chip did program it)
  };
  static const Case cases[] = {
      {"a program of a locked sector fails: DQ5", [] { word_program(B + 0x200, 0x0000); }, 0x20, 0x20, true, 0xFFFF},
      {"an injected program failure: DQ5",
       [] {
         nor_flash_fail_after_writes(board_nor_flash(), 0);
         unlock_block(B + 0x200);
         word_program(B + 0x200, 0x0000);
       },
       0x20, 0x20, true, 0xFFFF},
      {"a buffer load outside its line aborts: DQ1",
       [] {
         unlock_block(B + 0x200);
         w(C1, 0xAA);
         w(C2, 0x55);
         w(B + 0x23C, 0x25);
         w(B + 0x23C, 3);
         w(B + 0x23C, 1);
         w(B + 0x23E, 2);
         w(B + 0x240, 3);  // the next line
       },
       0x02, 0x02, true, 0xFFFF},
      {"a buffer count above 32 aborts: DQ1",
       [] {
         unlock_block(B + 0x200);
         w(C1, 0xAA);
         w(C2, 0x55);
         w(B + 0x200, 0x25);
         w(B + 0x200, 32);
       },
       0x02, 0x02, true, 0xFFFF},
      {"a stuck chip toggles for ever without DQ5, and a reset does not stop it",
       [] {
         nor_chip_stick(board_nor_chip(), true);
         unlock_block(B + 0x200);
         word_program(B + 0x200, 0x0000);
       },
       0x20, 0x00, false, 0x0000},
  };
  for (const Case& c : cases) {
    SetUp();
    u16 s1 = 0, s2 = 0;
    bool busy_after_reset = false;
    chip_test::run_on_core([&] {
      c.run();
      cpu_delay_ns(10 * NOR_CHIP_WORD_PROGRAM_NS);
      s1 = hw_read16(B + 0x200);
      s2 = hw_read16(B + 0x200);
      w(C1, 0xAA);
      w(C2, 0x55);
      w(C1, 0xF0);
      busy_after_reset = nor_chip_busy(board_nor_chip());
    });
    EXPECT_EQ(s1 & c.mask, c.expect) << c.what;
    EXPECT_NE((s1 ^ s2) & 0x40, 0) << c.what << ": DQ6 still toggles";
    EXPECT_EQ(busy_after_reset, !c.reset_ends_it) << c.what;
    EXPECT_EQ(at(B + 0x200), c.word_after) << c.what;
  }
}

TEST_F(NorChipTest, BufferProgramAndAutoselect) {
  u16 maker = 0, device = 0, after = 0;
  chip_test::run_on_core([&] {
    unlock_block(B + 0x400);
    w(C1, 0xAA);
    w(C2, 0x55);
    w(B + 0x400, 0x25);
    w(B + 0x400, 31);
    for (u32 i = 0; i < 32; i++) w(B + 0x400 + 2 * i, u16(0x1000 + i));
    w(B + 0x400, 0x29);
    wait_done(B + 0x43E, VTIME_NS_PER_MS);
    w(C1, 0xAA);
    w(C2, 0x55);
    w(C1, 0x90);
    maker = hw_read16(B);
    device = hw_read16(B + 2);
    w(B, 0xF0);
    w(B, 0xFF);
    after = hw_read16(B + 0x402);
  });
  EXPECT_EQ(maker, NOR_CHIP_MAKER_CODE);
  EXPECT_EQ(device, NOR_CHIP_DEVICE_CODE);
  EXPECT_EQ(after, 0x1001);
  for (u32 i = 0; i < 32; i++) EXPECT_EQ(at(B + 0x400 + 2 * i), 0x1000 + i) << i;
  EXPECT_EQ(nor_chip_stats(board_nor_chip()).buffer_words, 32u);
}

TEST_F(NorChipTest, APowerCutAtAProgramHaltsTheMachine) {
  nor_flash_cut_after_writes(board_nor_flash(), 1);
  bool past = false;
  const MachineStop stop = chip_test::run_on_core([&] {
    unlock_block(B);
    word_program(B, 0x00FF);
    wait_done(B, VTIME_NS_PER_MS);
    word_program(B + 2, 0x0000);  // the cut
    past = true;
  });
  EXPECT_EQ(stop, MACHINE_STOP_HALT);
  EXPECT_EQ(machine_halt_code(), NOR_CHIP_HALT_POWER_CUT);
  EXPECT_FALSE(past);
  EXPECT_EQ(at(B), 0x00FF);
  EXPECT_FALSE(nor_flash_powered(board_nor_flash()));
}

}  // namespace
