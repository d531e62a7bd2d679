// The NOR flash chip driver against the chip model on the bus: its cases as one table.
#include "storage/dfd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/dpw.h"
#include "platform/nor_flash_chip.h"
#include "board/board.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "test/flash_kit.h"

namespace {

constexpr u32 B = DFD_WINDOW_BASE;

u16 at(u32 a) {
  const u8* d = nor_flash_data(fk_Flash()) + (a - B);
  return u16(d[0] | d[1] << 8);
}
void put(u32 a, u16 v) {
  u8* d = nor_flash_data_for_test(fk_Flash()) + (a - B);
  d[0] = u8(v);
  d[1] = u8(v >> 8);
}
std::string n(u64 v) { return std::to_string(v); }
std::string sizes() {
  std::string s;
  for (u32 x : nor_chip_buffer_sizes(fk_Chip())) {
    if (!s.empty()) s += ',';
    s += n(x);
  }
  return s;
}

struct Case {
  const char* what;
  void (*before)();            // on the host, before the boot
  std::string (*body)();       // in a task; what it saw
  const char* expect;
};

TEST(DfdDriver, Cases) {
  static const Case cases[] = {
      {"0x00FF over a word reading 0x0F0F needs bit 7 to go from 0 to 1: refused",
       [] { put(B + 0x100, 0x0F0F); },
       [] {
         const u8 r = dfd0_0WriteWordFlash(B + 0x100, 0x00FF);
         return n(r) + " word " + n(at(B + 0x100)) + " programs " + n(nor_chip_stats(fk_Chip()).word_programs);
       },
       "2 word 3855 programs 0"},
      {"0x0F0F over 0x0F0F and 0x0000 over it are programmed",
       [] { put(B + 0x100, 0x0F0F); },
       [] {
         const u8 a = dfd0_0WriteWordFlash(B + 0x100, 0x0F0F);
         const u8 b = dfd0_0WriteWordFlash(B + 0x100, 0x0000);
         return n(a) + n(b) + " word " + n(at(B + 0x100));
       },
       "11 word 0"},
      {"addresses outside the window or odd are refused before any command",
       nullptr,
       [] {
         const u8 src[6] = {1, 2, 3, 4, 5, 6};
         std::string r = n(dfd0_0WriteWordFlash(0x21DFFFFE, 0)) + n(dfd0_0WriteWordFlash(0x22000000, 0)) +
                         n(dfd0_0WriteWordFlash(B + 1, 0)) + n(dfd0_1WriteDataFlash(0x21FFFFFE, src, 3)) +
                         n(dfd0_1WriteDataFlash(0x21DFFFFE, src, 1));
         r += " ranges " + n(dfd0_30invalidRange(0x21FFFFFE, 1)) + n(dfd0_30invalidRange(0x21FFFFFE, 2)) +
              n(dfd0_30invalidRange(B, 0x100000)) + n(dfd0_30invalidRange(B, 0x100001));
         const NorChipStats& s = nor_chip_stats(fk_Chip());
         return r + " commands " + n(s.word_programs + s.buffer_programs + s.bad_sequences);
       },
       "22222 ranges 0101 commands 0"},
      {"70 half-words from an unaligned source go as pieces of 32, 32 and 6",
       nullptr,
       [] {
         static u8 src[141];
         for (u32 i = 0; i < 140; i++) src[1 + i] = u8(i * 7 + 1);
         const u8 r = dfd0_1WriteDataFlash(B + 0x40000, src + 1, 70);
         bool same = true;
         for (u32 i = 0; i < 70; i++) same = same && at(B + 0x40000 + 2 * i) == u16(src[1 + 2 * i] | src[2 + 2 * i] << 8);
         return n(r) + " pieces " + sizes() + (same ? " data ok" : " data wrong") +
                (nor_chip_busy(fk_Chip()) ? " busy" : " reading");
       },
       "1 pieces 32,32,6 data ok reading"},
      {"a piece never crosses a 32-word line of the write buffer",
       nullptr,
       [] {
         static u8 src[80];
         for (u8& b : src) b = 0x5A;
         const u8 r = dfd0_1WriteDataFlash(B + 0x40000 + 60, src, 40);
         return n(r) + " pieces " + sizes() + " aborts " + n(nor_chip_stats(fk_Chip()).bad_sequences);
       },
       "1 pieces 2,32,6 aborts 0"},
      {"a buffer program the chip fails answers 2 and leaves the chip reading",
       [] { nor_flash_fail_after_writes(fk_Flash(), 1); },
       [] {
         static u8 src[128];
         const u8 r = dfd0_1WriteDataFlash(B + 0x800, src, 64);
         return n(r) + " pieces " + sizes() + (nor_chip_busy(fk_Chip()) ? " busy" : " reading");
       },
       "2 pieces 32,32 reading"},
      {"an erase check with DQ5 set and the sector not 0xFFFF answers 3 after a reset command",
       [] {
         put(B + 0x20000, 0x1234);
         nor_flash_fail_after_writes(fk_Flash(), 0);
       },
       [] {
         dfd0_2StartEraseSector(B + 0x20000);
         const bool veto = (v_dpw_SleepBitField & DPW_SLEEP_FLASH) != 0;
         const u8 busy = dfd0_3CheckEraseSector(B + 0x20000);
         fk_Sleep(100);  // past the erase time: the chip shows DQ5
         const u64 resets = nor_chip_stats(fk_Chip()).resets;
         const u8 r = dfd0_3CheckEraseSector(B + 0x20000);
         return n(busy) + " then " + n(r) + " resets +" + n(nor_chip_stats(fk_Chip()).resets - resets) +
                (nor_chip_busy(fk_Chip()) ? " busy" : " reading") + " word " + n(at(B + 0x20000)) +
                (veto ? " veto set" : " no veto") +
                ((v_dpw_SleepBitField & DPW_SLEEP_FLASH) != 0 ? ", kept" : ", cleared");
       },
       "2 then 3 resets +1 reading word 4660 veto set, cleared"},
      {"an erase checked after its time answers 1 and the sector reads erased",
       [] { put(B + 0x20000, 0x1234); },
       [] {
         dfd0_2StartEraseSector(B + 0x20000);
         fk_Sleep(60);
         const u8 r = dfd0_3CheckEraseSector(B + 0x20000);
         return n(r) + " word " + n(at(B + 0x20000)) + " erases " + n(nor_flash_erase_count(fk_Flash(), 1));
       },
       "1 word 65535 erases 1"},
      {"a waited erase ends when the chip does",
       [] { put(B + 0x60000, 0); },
       [] {
         const u64 t0 = vtime_now_ns();
         const u8 r = dfd0_4StartAndCheckEraseBlock(B + 0x60000);
         const u64 ms = (vtime_now_ns() - t0) / 1000000;
         return n(r) + (ms >= 500 && ms <= 502 ? " in the chip's time" : " in " + n(ms) + " ms") + " word " +
                n(at(B + 0x60000));
       },
       "1 in the chip's time word 65535"},
      {"a chip that toggles for ever: word program ends in 2 within its bound",
       [] { nor_chip_stick(fk_Chip(), true); },
       [] {
         const u64 t0 = vtime_now_ns();
         const u8 r = dfd0_0WriteWordFlash(B + 0x300, 0x1111);
         const u64 t = vtime_now_ns() - t0;
         return n(r) + (t >= DFD_WORD_PROGRAM_BOUND_NS && t <= DFD_WORD_PROGRAM_BOUND_NS + 100000 ? " at the bound"
                                                                                                 : " after " + n(t));
       },
       "2 at the bound"},
      {"a chip that toggles for ever: buffer program ends in 2 within its bound",
       [] { nor_chip_stick(fk_Chip(), true); },
       [] {
         static u8 src[64];
         const u64 t0 = vtime_now_ns();
         const u8 r = dfd0_1WriteDataFlash(B + 0x300, src, 32);
         const u64 t = vtime_now_ns() - t0;
         return n(r) + (t >= DFD_BUFFER_PROGRAM_BOUND_NS && t <= DFD_BUFFER_PROGRAM_BOUND_NS + 100000
                            ? " at the bound"
                            : " after " + n(t));
       },
       "2 at the bound"},
      {"a chip that toggles for ever: a waited erase ends in 2 within its bound",
       [] { nor_chip_stick(fk_Chip(), true); },
       [] {
         const u64 t0 = vtime_now_ns();
         const u8 r = dfd0_4StartAndCheckEraseBlock(B + 0x300);
         const u64 t = vtime_now_ns() - t0;
         return n(r) + (t >= DFD_ERASE_BOUND_NS && t <= DFD_ERASE_BOUND_NS + 10000000 ? " at the bound"
                                                                                     : " after " + n(t));
       },
       "2 at the bound"},
      {"autoselect gives the codes and leaves the chip reading",
       [] { put(B, 0xBEEF); },
       [] {
         u16 maker = 0, device = 0;
         dfd0_5GetFlashInfo(&maker, &device);
         return n(maker == NOR_CHIP_MAKER_CODE) + n(device == NOR_CHIP_DEVICE_CODE) + " then " + n(hw_read16(B));
       },
       "11 then 48879"},
  };
  for (const Case& c : cases) {
    std::string seen = "<not run>";
    static std::string* out;
    static std::string (*body)();
    out = &seen;
    body = c.body;
    FkOptions o;
    o.start_mode = -1;
    o.before_boot = c.before;
    const MachineStop stop = fk_Run(o, [] { *out = body(); }, nullptr, 30 * VTIME_NS_PER_S);
    EXPECT_EQ(stop, MACHINE_STOP_TIME) << c.what;
    EXPECT_EQ(seen, c.expect) << c.what;
  }
}

// An erase outside the window is a fatal report (the handset restarts with the code).
TEST(DfdDriver, AnEraseOutsideTheWindowIsFatal) {
  struct Row {
    void (*call)();
    u32 code;
  } rows[] = {{[] { dfd0_2StartEraseSector(0x21DE0000); }, DFD_FATAL_ERASE_RANGE},
              {[] { dfd0_4StartAndCheckEraseBlock(0x22000000); }, DFD_FATAL_WAIT_ERASE_RANGE}};
  for (const Row& r : rows) {
    static void (*call)();
    call = r.call;
    FkOptions o;
    o.start_mode = -1;
    EXPECT_EQ(fk_Run(o, [] { call(); }), MACHINE_STOP_RESTART);
    EXPECT_EQ(machine_restart_cause(), r.code);
    EXPECT_EQ(nor_chip_stats(fk_Chip()).erases, 0u);
  }
}

}  // namespace
