// The evidence a crash leaves, on the whole image: the watchdog crash records in flash
// (decoded by crashtool's decoder from the NOR image), the fatal path's flash blocks, the
// halt screen with its blinking code and its keys, and the serial RAM dump that only a
// factory image answers (crashtool's PC side on the first UART's pipe).
//
// Built twice: crash_evidence_test links the shipped start-up, crash_factory_test the
// factory one; a case that concerns one kind of image only skips in the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/board.h"
#include "chip/kbs_backend.h"
#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "chip/watchdog.h"
#include "crashtool.h"
#include "env/env.h"
#include "hwlayer/hwltra.h"
#include "init/defense.h"
#include "init/din_status.h"
#include "lcd/lcd_backend.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/nor_flash_backend.h"
#include "platform/vtime.h"
#include "power/dpw_pm.h"
#include "screen_png.h"
#include "startup/din_crash.h"
#include "startup/startup.h"
#include "startup_internal.h"
#include "startup_test_support.h"
#include "storage/param.h"
#include "test_support/temp_dir.h"

namespace {

constexpr u64 kMs = VTIME_NS_PER_MS;
constexpr u64 kS = VTIME_NS_PER_S;

bool factory() { return v_din_FactoryAccessBuild != 0; }

// ---- the fault ------------------------------------------------------------------------------------
struct Fault {
  u32 code = 0;
  bool switch_on = false;
  std::vector<u16> dpram;       // the DSP's DPRAM words and the power manager's trace when it struck
  std::vector<u16> pm_trace;
  std::vector<u32> pattern_at;  // external-RAM words the test wrote before the fault
};
Fault g_fault;

// RAM words the dump test recognises: a run of 300 equal words between two others, in
// external RAM that nothing else uses.
u32 g_pattern_base = 0;
constexpr u32 kRunWord = 0x5A5A1234;
constexpr u32 kRunLength = 300;

void raise_fatal() {
  static u8 on[256];  // the fatal report never returns: nothing of this frame is freed
  on[0] = g_fault.switch_on ? 1 : 0;
  hfd2_31SaveBlockNameInRamImage(DIN_RAMDUMP_BLOCK, on);
  v_hen_RamdumpOn = on[0];  // the environment's copy, as it reads it at the next start
  auto* ram = static_cast<u32*>(arena_alloc(ARENA_EXT_RAM, 4 * (kRunLength + 2), 4));
  g_pattern_base = bus_addr(ram);
  ram[0] = 0x11111111;
  for (u32 i = 1; i <= kRunLength; ++i) ram[i] = kRunWord;
  ram[kRunLength + 1] = 0x22222222;
  const auto* dpram = static_cast<const u16*>(bus_ptr(0x60000000));
  g_fault.dpram.assign(dpram, dpram + 1024);  // global vectors: their storage outlives the report
  g_fault.pm_trace.assign(a_dpws_TraceBuffer, a_dpws_TraceBuffer + DPW_TRACE_WORDS);
  din3_0GeneralDefense(DIN_FATAL, g_fault.code, 0, 0);
}

void power_on() {
  startup_test::prepare_flash(SetStackPointers);
  startup_test::set_up_chip();
  kbs_model_release_all();
  MachineConfig cfg{};
  machine_power_on(&cfg, SetStackPointers);
  ASSERT_EQ(machine_run_for(1 * kS), MACHINE_STOP_TIME);
}

// The background task reports the fault at its next pass.
void strike(u32 code, bool switch_on) {
  g_fault = Fault{};
  g_fault.code = code;
  g_fault.switch_on = switch_on;
  p_din_BackgroundPass = raise_fatal;
}

// The watchdog's restart ends the run; the next start runs on for a second.
void restart_after_watchdog() {
  ASSERT_EQ(machine_restart_cause(), WDRU_MODEL_RESTART_CAUSE);
  machine_reset(din0_RestartEntry(machine_restart_cause()));
  ASSERT_EQ(machine_run_for(1 * kS), MACHINE_STOP_TIME);
}

std::vector<u8> flash(u32 address, u32 size) {
  std::vector<u8> bytes(size);
  EXPECT_EQ(nor_flash_read(board_nor_flash(), address, bytes.data(), size), NOR_OK);
  return bytes;
}

CrashBlock crash_block() {
  const std::vector<u8> bytes = flash(DIN_CRASH_BLOCK, DIN_CRASH_BLOCK_SIZE);
  CrashBlock block;
  EXPECT_TRUE(crash_decode_block(bytes.data(), static_cast<u32>(bytes.size()), &block));
  return block;
}

void program32(u32 address, u32 value) {
  u8 b[4] = {static_cast<u8>(value), static_cast<u8>(value >> 8), static_cast<u8>(value >> 16),
             static_cast<u8>(value >> 24)};
  ASSERT_EQ(nor_flash_program(board_nor_flash(), address, b, 4), NOR_OK);
}

// ---- the halt screen --------------------------------------------------------------------------------
std::vector<u16> halt_window() {
  std::vector<u16> px;
  for (u32 y = DIN_HALT_Y; y < DIN_HALT_Y + DIN_HALT_H; ++y) {
    for (u32 x = DIN_HALT_X; x < DIN_HALT_X + DIN_HALT_W; ++x) px.push_back(lcd_backend_pixel(x, y));
  }
  return px;
}

u32 red_pixels() {
  u32 n = 0;
  for (u16 p : halt_window()) n += p == DIN_DIGIT_COLOUR ? 1 : 0;
  return n;
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs until the halt screen shows its digits (the fatal path writes its flash blocks first).
bool until_shown() {
  for (u32 ms = 0; ms < 10000; ms += 5) {
    if (machine_run_for(5 * kMs) != MACHINE_STOP_TIME) return false;
    if (red_pixels() > 0) return true;
  }
  return false;
}

// Presses and releases the key at a matrix position, holding it for 60 ms.
void press(u32 row, u32 column) {
  kbs_model_set_key(row, column, true);
  machine_run_for(60 * kMs);
  kbs_model_set_key(row, column, false);
  machine_run_for(60 * kMs);
}

std::vector<u8> uart0_drain() {
  std::vector<u8> all;
  u8 buf[4096];
  for (u32 n; (n = uart_backend_receive(uart_model(0), buf, sizeof buf)) > 0;) all.insert(all.end(), buf, buf + n);
  return all;
}

void uart0_send(const std::vector<u8>& bytes) {
  if (!bytes.empty()) uart_backend_send(uart_model(0), bytes.data(), static_cast<u32>(bytes.size()));
}

// =====================================================================================================
TEST(CrashRecords, ThreeWatchdogResetsKeepTheSecondAndThirdAndCrashtoolDecodesThem) {
  power_on();
  ASSERT_EQ(nor_flash_erase(board_nor_flash(), DIN_CRASH_BLOCK), NOR_OK);
  const u32 codes[3] = {0x7A010101, 0x7A020202, 0x7A030303};
  for (u32 code : codes) {
    strike(code, false);
    ASSERT_EQ(machine_run_for(10 * kS), MACHINE_STOP_RESTART) << std::hex << code;
    restart_after_watchdog();
  }
  const CrashBlock block = crash_block();
  EXPECT_EQ(block.count, 2u);
  ASSERT_EQ(block.records.size(), 2u);
  EXPECT_EQ(block.records[0].code, codes[1]);
  EXPECT_EQ(block.records[1].code, codes[2]);
  for (const CrashRecord& r : block.records) {
    EXPECT_EQ(r.entries, 1024u);
    bool any = false;
    for (const std::vector<u32>& a : r.history) any = any || std::any_of(a.begin(), a.end(), [](u32 v) { return v != 0; });
    EXPECT_TRUE(any) << "the message history's entries";
  }

  const std::string image = test_own_dir() + "/nor.img";
  ASSERT_TRUE(nor_flash_save(board_nor_flash(), image.c_str()));
  CrashBlock decoded;
  std::string error;
  ASSERT_TRUE(crash_read_nor_image(image, &decoded, &error)) << error;
  const std::string text = crash_format(decoded, 0);
  EXPECT_NE(text.find("records: 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("slot 1: code=0x7A020202"), std::string::npos) << text;
  EXPECT_NE(text.find("slot 2: code=0x7A030303"), std::string::npos) << text;
}

TEST(CrashRecords, ACountWordOtherThanOneOrTwoStartsAgainWithSlotOne) {
  struct Case {
    const char* what;
    bool program;  // else the block stays erased (the count reads 0xFFFFFFFF)
    u32 count;
  };
  const Case cases[] = {{"erased", false, 0}, {"three", true, 3}, {"zero", true, 0}};
  power_on();
  for (const Case& c : cases) {
    ASSERT_EQ(nor_flash_erase(board_nor_flash(), DIN_CRASH_BLOCK), NOR_OK);
    if (c.program) program32(DIN_CRASH_BLOCK, c.count);
    strike(0x7B000000 | c.count, false);
    ASSERT_EQ(machine_run_for(10 * kS), MACHINE_STOP_RESTART) << c.what;
    restart_after_watchdog();
    const CrashBlock block = crash_block();
    EXPECT_EQ(block.count, 1u) << c.what;
    ASSERT_EQ(block.records.size(), 1u) << c.what;
    EXPECT_EQ(block.records[0].code, 0x7B000000 | c.count) << c.what;
  }
}

// ---- the fatal path's flash blocks and the RAM-dump switch --------------------------------------------
TEST(FatalEvidence, SwitchOffWritesTheFlashBlocksAndRestartsWithoutShowingAnything) {
  power_on();
  for (u32 block : {DIN_FLASH_HWL_RAM, DIN_FLASH_PLAYBACK, DIN_FLASH_DSP_TRACE}) {
    ASSERT_EQ(nor_flash_erase(board_nor_flash(), block), NOR_OK);
    program32(block, 0x12345678);
  }
  strike(0x7C000001, false);
  ASSERT_EQ(machine_run_for(10 * kS), MACHINE_STOP_RESTART);
  EXPECT_EQ(red_pixels(), 0u) << "nothing shown";
  EXPECT_EQ(flash(DIN_FLASH_PLAYBACK, 4), std::vector<u8>(4, 0xFF)) << "layer 1 keeps no playback buffer: erased";
  // The hardware layer's RAM area and the DSP's data RAM as the hardware layer's steps read
  // it out, little-endian.
  const std::vector<u8> hwl = flash(DIN_FLASH_HWL_RAM, HWLTRA_MAIN_WORDS * 4);
  for (u32 i = 0; i < HWLTRA_MAIN_WORDS; ++i) {
    const u32 word = hwl[4 * i] | (hwl[4 * i + 1] << 8) | (hwl[4 * i + 2] << 16) | (static_cast<u32>(hwl[4 * i + 3]) << 24);
    ASSERT_EQ(word, RAM_HWL_Base[i]) << "hardware layer RAM word " << i;
  }
  const u32 dram_words = hwltra1_4DramWordsRead();
  ASSERT_GT(dram_words, 0u) << "the DSP's data RAM was read out";
  const std::vector<u8> dram = flash(DIN_FLASH_DSP_TRACE, dram_words * 2);
  for (u32 i = 0; i < dram_words; ++i) {
    ASSERT_EQ(dram[2 * i] | (dram[2 * i + 1] << 8), a_DSPDRAM_TraceBuffer[i]) << "DSP data RAM word " << i;
  }
  // The DPRAM as the fatal path left it (the hardware layer's steps reset the DSP first).
  const std::vector<u8> dpram = flash(DIN_FLASH_DPRAM, 2048);
  const auto* dpram_now = static_cast<const u16*>(bus_ptr(0x60000000));
  const std::vector<u8> pm = flash(DIN_FLASH_PM_TRACE, DPW_TRACE_WORDS * 2);
  for (u32 i = 0; i < 1024; ++i) {
    ASSERT_EQ(dpram[2 * i] | (dpram[2 * i + 1] << 8), dpram_now[i]) << "DPRAM word " << i;
  }
  for (u32 i = 0; i < DPW_TRACE_WORDS; ++i) {
    ASSERT_EQ(pm[2 * i] | (pm[2 * i + 1] << 8), g_fault.pm_trace[i]) << "power trace word " << i;
  }
}

TEST(FatalEvidence, CodesOfTheParameterResetsRestartAtOnceEvenWithTheSwitchOn) {
  for (u32 code : {0xBC0A01AEu, 0xF30249A9u}) {
    power_on();
    strike(code, true);
    ASSERT_EQ(machine_run_for(5 * kS), MACHINE_STOP_RESTART) << std::hex << code;
    EXPECT_EQ(red_pixels(), 0u);
  }
}

TEST(HaltScreen, ShowsTheEightDigitsBlinksThemAndRestartsOnKey24ThreeTimes) {
  power_on();
  strike(0x3D0A5CF9, true);
  ASSERT_TRUE(until_shown()) << "halted on the code";
  const std::vector<u16> shown = halt_window();
  EXPECT_GT(red_pixels(), 100u);

  const std::string png = test_own_dir() + "/halt_screen.png";
  std::string error;
  ASSERT_TRUE(screen_write_png(png.c_str(), shown.data(), DIN_HALT_W, DIN_HALT_H, &error)) << error;
  const std::string golden = std::string(GOLDEN_DIR) + "/halt_screen.png";
  if (std::getenv("HANDSET_UPDATE_GOLDEN") != nullptr) std::ofstream(golden, std::ios::binary) << read_file(png);
  EXPECT_EQ(read_file(png), read_file(golden)) << "the halt screen differs from " << golden << " (see " << png << ")";

  // Shown for 4,000,000 rounds (1 s), hidden for 2,000,000 (0.5 s), again.
  ASSERT_EQ(machine_run_for(900 * kMs), MACHINE_STOP_TIME);
  EXPECT_EQ(halt_window(), shown) << "still shown after 0.9 s";
  ASSERT_EQ(machine_run_for(200 * kMs), MACHINE_STOP_TIME);
  EXPECT_EQ(red_pixels(), 0u) << "the digits blink off after 1 s";
  ASSERT_EQ(machine_run_for(500 * kMs), MACHINE_STOP_TIME);
  EXPECT_EQ(halt_window(), shown) << "and on again 0.5 s later";

  press(2, 0);  // key code 0x24: row 2, column 0
  press(2, 0);
  EXPECT_EQ(machine_run_for(10 * kMs), MACHINE_STOP_TIME) << "two presses are not enough";
  press(1, 1);  // another key does not count
  press(2, 0);
  EXPECT_EQ(machine_run_for(2 * kS), MACHINE_STOP_RESTART);
}

// A watchdog expiry that the fatal path did not cause, with the RAM-dump switch on: the start
// writes the crash record, then shows 0xFFFFFFFF until the restart key.
void hang_with_switch_on() {
  v_hen_RamdumpOn = 1;
  for (;;) cpu_idle();
}

TEST(HaltScreen, AWatchdogExpiryWithTheSwitchOnShowsFFFFFFFFAndRestartsOnTheKey) {
  power_on();
  ASSERT_EQ(nor_flash_erase(board_nor_flash(), DIN_CRASH_BLOCK), NOR_OK);
  p_din_BackgroundPass = hang_with_switch_on;
  ASSERT_EQ(machine_run_for(30 * kS), MACHINE_STOP_RESTART);
  ASSERT_EQ(machine_restart_cause(), WDRU_MODEL_RESTART_CAUSE);
  machine_reset(din0_RestartEntry(machine_restart_cause()));
  ASSERT_TRUE(until_shown());
  const CrashBlock block = crash_block();
  ASSERT_EQ(block.records.size(), 1u);
  EXPECT_EQ(block.records[0].code, 0xFFFFFFFFu);
  EXPECT_EQ(v_din_ErrorByMacro, 2u);
  for (int i = 0; i < 3; ++i) press(2, 0);
  EXPECT_EQ(machine_run_for(2 * kS), MACHINE_STOP_RESTART);
}

// ---- the serial RAM dump --------------------------------------------------------------------------------
// Runs the PC side against the phone until the dump ends or the phone restarts.
MachineStop run_dump(RamDumpClient* client, u8 speed, std::vector<u8>* ram_at_start) {
  uart0_drain();
  uart0_send(ramdump_start(client, speed));
  const u8* ram = static_cast<const u8*>(bus_ptr(DIN_DUMP_START));
  ram_at_start->assign(ram, ram + DIN_DUMP_LENGTH);
  MachineStop stop = MACHINE_STOP_TIME;
  for (u32 slice = 0; slice < 3000 && stop == MACHINE_STOP_TIME; ++slice) {
    const bool over = client->state == RamDumpClient::DONE || client->state == RamDumpClient::FAILED;
    stop = machine_run_for(10 * kMs);
    const std::vector<u8> got = uart0_drain();
    uart0_send(ramdump_feed(client, got.data(), got.size()));
    if (over) break;  // the phone had 10 ms to act on the last answer
  }
  return stop;
}

TEST(SerialRamDump, AFactoryImageSendsTheRamEqualToTheRamModel) {
  if (!factory()) GTEST_SKIP() << "a shipped image never dumps RAM";
  power_on();
  strike(0x3D0A5CF9, true);
  ASSERT_TRUE(until_shown());
  RamDumpClient client;
  std::vector<u8> ram;
  EXPECT_EQ(run_dump(&client, 0xAE, &ram), MACHINE_STOP_RESTART) << "the phone restarts after the dump";
  ASSERT_EQ(client.state, RamDumpClient::DONE) << client.error;
  EXPECT_EQ(client.code, 0x3D0A5CF9u);
  EXPECT_EQ(client.label, std::string("HNX-Mintor\0\0\0\0\0", 15));
  EXPECT_EQ(client.start_address, DIN_DUMP_START);
  EXPECT_EQ(client.length, DIN_DUMP_LENGTH);
  EXPECT_EQ(uart_backend_baud(uart_model(0)) > 900000, true) << "at the speed of 0xAE";
  ASSERT_EQ(client.ram.size(), ram.size());
  EXPECT_TRUE(client.ram == ram) << "the image equals the RAM byte for byte";
  EXPECT_EQ(client.counts.back(), 0u) << "the last record reaches the end of RAM";

  // The run of 300 equal words: counts 255 and 45, between the words before and after.
  ASSERT_NE(g_pattern_base, 0u);
  const u32 first = (g_pattern_base - DIN_DUMP_START) / 4 + 1;
  u32 at = 0;
  size_t record = 0;
  while (at < first && record < client.counts.size()) at += client.counts[record++];
  ASSERT_EQ(at, first) << "a record starts at the run";
  ASSERT_LT(record + 1, client.counts.size());
  EXPECT_EQ(client.counts[record], 255u);
  EXPECT_EQ(client.counts[record + 1], 45u);
}

TEST(SerialRamDump, AWrongChecksumGetsDAndARestart) {
  if (!factory()) GTEST_SKIP() << "a shipped image never dumps RAM";
  for (int bad : {0, 3}) {  // after the label; after the first block
    power_on();
    strike(0x3D0A5CF9, true);
    ASSERT_TRUE(until_shown());
    RamDumpClient client;
    client.bad_check = bad;
    std::vector<u8> ram;
    EXPECT_EQ(run_dump(&client, 0xAB, &ram), bad == 0 ? MACHINE_STOP_RESTART : MACHINE_STOP_TIME) << bad;
    EXPECT_EQ(client.state, RamDumpClient::FAILED) << bad;
    if (bad != 0) {
      // A refused block that is not the last: back to the halt screen at 115,200 baud.
      EXPECT_NEAR(uart_backend_baud(uart_model(0)), 115200.0, 576.0);
    }
  }
}

TEST(SerialRamDump, AShippedImageIgnoresTheCommands) {
  if (factory()) GTEST_SKIP() << "a factory image answers them";
  power_on();
  strike(0x3D0A5CF9, true);
  ASSERT_TRUE(until_shown());
  uart0_drain();
  for (u8 command : {0xAB, 0xAB, 0xAE, 0xAB}) {
    uart0_send({command});
    ASSERT_EQ(machine_run_for(1600 * kMs), MACHINE_STOP_TIME) << "still on the halt screen";
  }
  EXPECT_TRUE(uart0_drain().empty()) << "no answer";
  EXPECT_NEAR(uart_backend_baud(uart_model(0)), 115200.0, 576.0) << "no speed change";
}

}  // namespace
