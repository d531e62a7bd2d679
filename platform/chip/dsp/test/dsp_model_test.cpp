// The DSP model driven through the register bus as the hardware layer drives it: the
// download and start with every injected fault, the RAM read-out after a reset, the flag
// registers and events, the frame descriptors and the uplink buffers.
#include <gtest/gtest.h>

#include "chip/intc_backend.h"
#include "dsp_test_kit.h"

using namespace chip_test;
using namespace dsp_test;

namespace {

TEST(DspModel, CorrectDownloadStartsTheProgram) {
  u32 code = 1;
  u32 version = 0;
  u16 dsp0_after_clear = 0xFFFF;
  run_on_core([&] {
    code = download();
    version = dp(0x00) | static_cast<u32>(dp(0x02)) << 16;
    dsp0_after_clear = static_cast<u16>(hw_read32(fru_dsp(0)));
  });
  EXPECT_EQ(code, 0u) << std::hex << code;
  EXPECT_EQ(version, 0x9001240Du);
  EXPECT_EQ(dsp0_after_clear & 1u, 0u);
  EXPECT_EQ(dsp_model_state(), DSP_RUNNING);
}

struct FaultCase {
  const char* name;
  DspFaults faults;
  u32 code;  // the start-up's error code
};

// Every fault stops the start-up at its own phase with that phase's code.
TEST(DspModel, EachInjectedFaultGivesItsStartUpErrorCode) {
  const FaultCase cases[] = {
      {"first query", {.boot_query = 1, .boot_answer = 0x0306}, 0xE7010081},
      {"query after the program", {.boot_query = 2, .boot_answer = 0}, 0xE7010082},
      {"query after the data", {.boot_query = 3, .boot_answer = 0x0308}, 0xE7010083},
      {"program read back", {.read_back_memory = 1, .read_back_address = 0x2345}, 0xE7010084},
      {"query after the program read-back", {.boot_query = 4, .boot_answer = 0xFFFF}, 0xE7010085},
      {"data read back", {.read_back_memory = 2, .read_back_address = 0x7FFF}, 0xE7010086},
      {"query after the data read-back", {.boot_query = 5, .boot_answer = 0x0000}, 0xE7010085},
      {"no start", {.no_start = true}, 0xE7010089},
      {"wrong version", {.wrong_version = true, .version = 0x9001240C}, 0xE7010088},
      {"no acknowledgement", {.no_acknowledge = true}, 0xE701008A},
  };
  for (const FaultCase& c : cases) {
    u32 code = 0;
    run_on_core([&] {
      dsp_model_set_faults(c.faults);
      code = download();
    });
    EXPECT_EQ(code, c.code) << c.name << ": got 0x" << std::hex << code;
  }
}

// The program's own error (and a word that is no command): the code at 0x7FC and
// FRU_dsp2 bit 12, which the hardware layer reports as 0xE7020300 or-ed with the code.
TEST(DspModel, ProgramErrorsLeaveTheirCodeAndFlag) {
  struct Case {
    const char* name;
    void (*cause)();
    u16 code;
  };
  const Case cases[] = {
      {"injected", [] { dsp_model_raise_error(0x42); }, 0x42},
      {"unknown command", [] { pio_send(0x7777); }, DSP_ERR_COMMAND},
      {"transfer of an unknown kind",
       [] {
         dp(0x08) = 7;
         pio_send(0x4001);
       },
       DSP_ERR_TRANSFER},
      {"transfer outside the processor's memory",
       [] {
         const u16 block[6] = {2, 4, 0, 0x100, 0x0000, 0x7000};
         for (u32 i = 0; i < 6; ++i) dp(0x08 + 2 * i) = block[i];
         pio_send(0x4001);
       },
       DSP_ERR_ADDRESS},
  };
  for (const Case& c : cases) {
    u32 reported = 0;
    run_on_core([&] {
      ASSERT_EQ(download(), 0u);
      c.cause();
      cpu_delay_ns(1000);
      if ((hw_read32(fru_dsp(2)) & 0x1000) != 0) {
        hw_write32(fru_dsp(2), ~0x1000u);
        reported = 0xE7020300 | (dp(0x7FC) & 0xFF);
      }
    });
    EXPECT_EQ(reported, 0xE7020300u | c.code) << c.name;
  }
}

// After a reset the boot loader answers again and reads out the data memory the running
// program was given, both pages.
TEST(DspModel, ReadOutAfterAResetReturnsTheDataMemoryWritten) {
  std::vector<u16> low, high;
  u32 version_after_reset = 0;
  u32 answer = 1;
  run_on_core([&] {
    ASSERT_EQ(download(), 0u);
    u16* words = arena_new<u16>(4);
    const u16 given[4] = {0x1111, 0x2222, 0xA5A5, 0x0000};
    for (u32 i = 0; i < 4; ++i) words[i] = given[i];
    const u32 a = bus_addr(words);
    const u16 block[6] = {2, 4, 0, 0x0100, static_cast<u16>(a), static_cast<u16>(a >> 16)};
    for (u32 i = 0; i < 6; ++i) dp(0x08 + 2 * i) = block[i];
    hw_write32(fru_dsp(2), 0xFFFE);
    pio_send(0x4001);
    ASSERT_TRUE(wait_flag(fru_dsp(2), 1));

    reset_dsp();
    version_after_reset = dp(0x00) | static_cast<u32>(dp(0x02)) << 16;
    answer = query(0xBAD);
    pio_send_all({6, 0x0100, 4});
    for (u32 i = 0; i < 4; ++i) {
      u16 w = 0;
      if (pio_take(&w)) low.push_back(w);
    }
    // The upper page: written and read at addresses from 0x8000 once register 47 is 3.
    pio_send_all({9, 47, 3, 2, 0x0010, 2, 0xBEEF, 0xCAFE, 6, 0x0010, 2});
    for (u32 i = 0; i < 2; ++i) {
      u16 w = 0;
      if (pio_take(&w)) high.push_back(w);
    }
  });
  EXPECT_NE(version_after_reset, 0x9001240Du);
  EXPECT_EQ(answer, 0u);
  EXPECT_EQ(low, (std::vector<u16>{0x1111, 0x2222, 0xA5A5, 0x0000}));
  EXPECT_EQ(high, (std::vector<u16>{0xBEEF, 0xCAFE}));
  EXPECT_EQ(dsp_model_data_word(0x8010), 0xBEEF);
  EXPECT_EQ(dsp_model_data_word(DSP_IMAGE_DATA_ADDRESS), dsp_image_data()[0]);
}

// DSP-to-processor flags clear only where the complement is written; processor-to-DSP
// flags are set by writing ones and cleared by the DSP when it takes their buffer.
TEST(DspModel, FlagsClearByComplement) {
  u32 both = 0, after_complement = 0, after_zero_bit = 0, sc = 0;
  run_on_core([&] {
    ASSERT_EQ(download(), 0u);
    dsp_model_raise_error(1);  // bit 12, with the acknowledge (bit 0) still up
    both = hw_read32(fru_dsp(2));
    hw_write32(fru_dsp(2), 0xFFFE);
    after_complement = hw_read32(fru_dsp(2));
    hw_write32(fru_dsp(2), 0xFFFF);
    hw_write32(fru_dsp(2), ~0x1000u);
    after_zero_bit = hw_read32(fru_dsp(2));
    hw_write32(fru_sc(1), 0x0008);
    hw_write32(fru_sc(1), 0x0200);
    sc = hw_read32(fru_sc(1));
  });
  EXPECT_EQ(both, 0x1001u);
  EXPECT_EQ(after_complement, 0x1000u);
  EXPECT_EQ(after_zero_bit, 0u);
  EXPECT_EQ(sc, 0x0208u);
}

// An event whose bit is clear in the mask at 0x04/0x06 raises no PIO interrupt; with
// the bit set the same event puts a word on the port and raises it.
TEST(DspModel, MaskedEventRaisesNoInterrupt) {
  bool masked_line = true, masked_word = true, enabled_line = false;
  u16 word = 0;
  run_on_core([&] {
    ASSERT_EQ(download(), 0u);
    hw_write32(kPioStatus, 0x8);  // read interrupt enabled
    dp(0x04) = 0;
    dp(0x06) = 0;
    hw_write32(fru_dsp(2), 0xFFFE);
    pio_send(0x1002);
    cpu_delay_ns(1000);
    masked_line = (intc_model_raw() & (1u << 19)) != 0;
    masked_word = (hw_read32(kPioStatus) & 2u) != 0;
    dp(0x04) = 0x0001;
    hw_write32(fru_dsp(2), 0xFFFE);
    pio_send(0x1002);
    cpu_delay_ns(1000);
    enabled_line = (intc_model_raw() & (1u << 19)) != 0;
    pio_take(&word);
  });
  EXPECT_FALSE(masked_line);
  EXPECT_FALSE(masked_word);
  EXPECT_TRUE(enabled_line);
  EXPECT_EQ(word, 0x0001);
}

// The commands the hardware layer sends outside the frames: each acknowledged by
// FRU_dsp2 bit 0; the RF requests recorded as transceiver writes; sleep and wake-up, with
// a direct register write taken while asleep.
TEST(DspModel, CommandsAreAcknowledged) {
  struct Case {
    u16 command;
    DspState state;
  };
  const Case cases[] = {{0x1001, DSP_RUNNING},
                        {0x1002, DSP_RUNNING},
                        {0x4002, DSP_SLEEPING},
                        {0x1002, DSP_SLEEPING},
                        {0x4003, DSP_RUNNING}};
  std::vector<bool> acks;
  std::vector<DspState> states;
  run_on_core([&] {
    ASSERT_EQ(download(), 0u);
    dp(0x6BC) = 0xC8D7;
    const u32 word = 0x070300;  // register 0x07 = 0x0300
    dp(0x6BE) = static_cast<u16>(word << 8);
    dp(0x6C0) = static_cast<u16>(word >> 8);
    for (const Case& c : cases) {
      hw_write32(fru_dsp(2), 0xFFFE);
      pio_send(c.command);
      acks.push_back(wait_flag(fru_dsp(2), 1));
      states.push_back(dsp_model_state());
    }
  });
  for (u32 i = 0; i < std::size(cases); ++i) {
    EXPECT_TRUE(acks[i]) << std::hex << cases[i].command;
    EXPECT_EQ(states[i], cases[i].state) << std::hex << cases[i].command;
  }
  const auto& rf = dsp_model_rf_writes();
  ASSERT_EQ(rf.size(), 3u);
  EXPECT_EQ(rf[2].command, 0x1002);
  EXPECT_EQ(rf[1].command, 0x1002);
  EXPECT_EQ(rf[1].reg, 0x07);
  EXPECT_EQ(rf[1].value, 0x0300);
}

// The descriptors of a frame run in the next frame in date order, each start list
// sending its area's register words; a list whose USF mask holds the outcome is skipped.
TEST(DspModel, DescriptorsRunInDateOrderWithTheirRegisterWrites) {
  u64 programmed = 0;
  run_on_core([&] {
    ASSERT_EQ(download(), 0u);
    enable_dsp_frames();
    next_frame();
    programmed = timebase_model_frames();
    fill_area(2, 0x70EB, 8918);           // transmission, GSM 900 channel 10
    fill_area(7, 0x4600, 9369 + 20);      // power measurement, channel 20
    fill_area(0, 0x4600, 9369, 0x2A15);   // normal burst, channel 10
    dp(0x56) = 0;                         // USF outcome 0
    put_descriptor(0, 2, kStartTx[0], kStartTx[1], 3000);
    put_descriptor(1, 7, kStartRx[0], kStartRx[1], 500);
    put_descriptor(2, 0, kStartRx[0], kStartRx[1], 1200);
    put_descriptor(3, 0, kStopRx[0], kStopRx[1], 1900);
    put_descriptor(4, 2, kStartTx[0], kStartTx[1], 4000, 0x01);
    next_frame();
    clear_descriptors();
    next_frame();
  });
  const auto& runs = dsp_model_list_runs();
  ASSERT_EQ(runs.size(), 5u);
  const u16 dates[] = {500, 1200, 1900, 3000, 4000};
  const u8 areas[] = {7, 0, 0, 2, 2};
  const u8 lists[] = {DSP_LIST_START_RX, DSP_LIST_START_RX, DSP_LIST_STOP_RX, DSP_LIST_START_TX, DSP_LIST_START_TX};
  for (u32 i = 0; i < 5; ++i) {
    EXPECT_EQ(runs[i].frame, programmed + 1) << i;
    EXPECT_EQ(runs[i].date, dates[i]) << i;
    EXPECT_EQ(runs[i].area, areas[i]) << i;
    EXPECT_EQ(runs[i].list, lists[i]) << i;
    EXPECT_EQ(runs[i].ran, i != 4) << i;
  }
  // Three start lists ran, three register words each: {0x00 gain/mode, 0x01, 0x39}.
  const auto& rf = dsp_model_rf_writes();
  ASSERT_EQ(rf.size(), 9u);
  const u8 regs[] = {0x00, 0x01, 0x39};
  for (u32 i = 0; i < 9; ++i) EXPECT_EQ(rf[i].reg, regs[i % 3]) << i;
  EXPECT_EQ(rf[0].area, 7);
  EXPECT_EQ(rf[1].value, 9389);
  EXPECT_EQ(rf[5].value, 0x2A15);
  EXPECT_EQ(rf[6].value, 0x70EB | 0x1000);
  EXPECT_EQ(rf[7].date, 3000);
  const auto& rx = dsp_model_rx_windows();
  ASSERT_EQ(rx.size(), 2u);
  EXPECT_EQ(rx[0].window, 7);
  EXPECT_EQ(rx[0].arfcn, 20);
  EXPECT_EQ(rx[0].kind, DSP_RX_POWER);
  EXPECT_EQ(rx[1].arfcn, 10);
  EXPECT_EQ(rx[1].band, DSP_BAND_900);
  const auto& tx = dsp_model_tx_slots();
  ASSERT_EQ(tx.size(), 1u);
  EXPECT_EQ(tx[0].arfcn, 10);
  EXPECT_EQ(tx[0].area, 2);
}

// ---- uplink buffers ----------------------------------------------------------------------------
std::vector<DspUplink> g_sent;
std::vector<std::vector<u8>> g_sent_data;
bool at_frame(u64 frame, u32* fn) {
  *fn = static_cast<u32>(frame);
  return true;
}
void nothing(u8, u16, u32, u8, DspAirBurst*) {}
void keep_sent(const DspUplink* up) {
  g_sent.push_back(*up);
  g_sent_data.emplace_back(up->data, up->data + up->len);
}
constexpr DspAir kRecordingAir = {at_frame, nothing, keep_sent};

// A transmit slot takes the buffer whose flag is set, clears the flag and sends it.
TEST(DspModel, TakenUplinkBufferClearsItsFlag) {
  struct Case {
    const char* name;
    u16 tx_command;
    u16 block_start;   // DPRAM 0x2C
    u32 flag_reg;
    u16 flag;
    u32 buffer;
    u8 kind;
    u8 len;
  };
  const Case cases[] = {
      {"access burst", 31, 0, 2, 0x0001, 0x404, DSP_UP_ACCESS, 1},
      {"control block", 1, 0x0002, 1, 0x0008, 0x474, DSP_UP_CONTROL, 23},
      {"FACCH", 1, 0, 2, 0x0002, 0x48C, DSP_UP_FACCH, 23},
      {"data block", 1, 0, 2, 0x0010, 0x408, DSP_UP_DATA, 28},
  };
  dsp_model_connect_air(&kRecordingAir);
  for (const Case& c : cases) {
    g_sent.clear();
    g_sent_data.clear();
    u32 flag_before = 0, flag_after = 0;
    run_on_core([&] {
      ASSERT_EQ(download(), 0u);
      enable_dsp_frames();
      next_frame();
      for (u32 i = 0; i < 14; ++i) dp(c.buffer + 2 * i) = static_cast<u16>(0x0005 + 0x0202 * i);
      dp(0x18) = c.tx_command;
      dp(0x2C) = c.block_start;
      fill_area(2, 0x70EB, 8918);
      put_descriptor(0, 2, kStartTx[0], kStartTx[1], 2500);
      hw_write32(fru_sc(c.flag_reg), c.flag);
      flag_before = hw_read32(fru_sc(c.flag_reg));
      next_frame();
      clear_descriptors();
      next_frame();
      flag_after = hw_read32(fru_sc(c.flag_reg));
    });
    EXPECT_EQ(flag_before & c.flag, c.flag) << c.name;
    EXPECT_EQ(flag_after & c.flag, 0u) << c.name;
    ASSERT_EQ(g_sent.size(), 1u) << c.name;
    EXPECT_EQ(g_sent[0].kind, c.kind) << c.name;
    EXPECT_EQ(g_sent[0].arfcn, 10) << c.name;
    ASSERT_EQ(g_sent_data[0].size(), c.len) << c.name;
    EXPECT_EQ(g_sent_data[0][0], 0x05) << c.name;
  }
  dsp_model_connect_air(nullptr);
}

// The DSP's FINT1 comes at TBU_f1dsp once its enable bit is set.
TEST(DspModel, DspFint1FollowsItsPosition) {
  u32 before = 0;
  run_on_core([&] {
    ASSERT_EQ(download(), 0u);
    hw_write32(TBU_MODEL_BASE + 0x14, 4840);
    next_frame();
    before = dsp_model_fint1_count();
    enable_dsp_frames();
    for (u32 i = 0; i < 3; ++i) next_frame();
  });
  EXPECT_EQ(before, 0u);
  EXPECT_EQ(dsp_model_fint1_count(), 3u);
}

}  // namespace
