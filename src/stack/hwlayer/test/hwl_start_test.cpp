// The hardware layer on the process kit: the DSP's boot and its failures, the fatal path's
// evidence, the frame interrupts in their order, the overrun check, the system clock
// while a deep channel is received, the frame function's replacement and the trace.
#include <gtest/gtest.h>

#include "chip/dsp_backend.h"
#include "chip/pio_backend.h"
#include "hwl_internal.h"
#include "hwl_trace_reader.h"
#include "hwlayer/hwlgpm.h"
#include "hwlayer/hwlsyn.h"
#include "hwlayer/hwltra.h"
#include "init/defense.h"
#include "platform/cpu.h"
#include "process_kit.h"
#include "hwl_testkit.h"


TEST(HwlStart, TheDspIsDownloadedReadBackAndStarted) {
  hwlk_Boot();
  ASSERT_EQ(kit_Run(30 * VTIME_NS_PER_MS), MACHINE_STOP_TIME);
  EXPECT_EQ(dsp_model_state(), DSP_RUNNING);
  EXPECT_EQ(dsp_model_program_word(0), 0xD59A);
  u32 version = 0;
  hwlgpm5_1ReadFwVersion(&version);
  EXPECT_EQ(version, 0x9001240Du);
  // The port's words: query, program write, query, data write, query, program read, query,
  // data read, query, start.
  const std::vector<u16>& words = pio_model_companion_received();
  ASSERT_GE(words.size(), 0x8A00u + 20);
  const std::vector<u16> head(words.begin(), words.begin() + 4);
  EXPECT_EQ(head, (std::vector<u16>{11, 1, 0, 0x6000}));
  u32 at = 4 + 0x6000;
  const std::vector<u16> expected_after_program = {11, 2, 0x5600, 0x2A00};
  EXPECT_EQ(std::vector<u16>(words.begin() + at, words.begin() + at + 4), expected_after_program);
  at += 4 + 0x2A00;
  EXPECT_EQ(std::vector<u16>(words.begin() + at, words.begin() + at + 9),
            (std::vector<u16>{11, 5, 0, 0x6000, 11, 6, 0x5600, 0x2A00, 11}));
  EXPECT_EQ(std::vector<u16>(words.begin() + at + 9, words.begin() + at + 11), (std::vector<u16>{3, 0}));
  EXPECT_EQ(words[at + 11], 0x4001) << "the DSP's first transfer";
  EXPECT_EQ(v_hwlgpm_HwlInitDone, 1);
  EXPECT_EQ(hwl_DpramPeek(0x04), 0x5020);
  EXPECT_EQ(hwl_DpramPeek(0x06), 0x0500);
  EXPECT_EQ(hwl_DpramPeek(0xB2), 1);
  EXPECT_TRUE(kit_Defenses().empty());

  // The trace, read back: the start records, then the frames.
  std::string unknown;
  const std::vector<HwlRecord> records = hwl_ReadTrace(&unknown);
  EXPECT_EQ(unknown, "");
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0].code, 0x7807);
  EXPECT_EQ(records[0].values[6], 0x29F9);
  EXPECT_EQ(records[0].values[7] & 0xF, 3) << "the radio identifier";
  const std::vector<u16> codes = hwl_Codes(records);
  EXPECT_GE(hwlk_Count(codes, 0x0807), 5u) << "a frame record per frame";
  EXPECT_EQ(hwlk_Count(codes, 0x0807), hwlk_Count(codes, 0x0808));
}

TEST(HwlStart, EachDspFaultStopsTheStartWithItsCode) {
  struct Case {
    const char* what;
    DspFaults faults;
    u32 code;
  };
  auto query = [](u8 n) {
    DspFaults f;
    f.boot_query = n;
    f.boot_answer = 0x0306;
    return f;
  };
  auto read_back = [](u8 memory, u32 address) {
    DspFaults f;
    f.read_back_memory = memory;
    f.read_back_address = address;
    return f;
  };
  DspFaults version;
  version.wrong_version = true;
  version.version = 0x9001240C;
  DspFaults no_start;
  no_start.no_start = true;
  DspFaults no_ack;
  no_ack.no_acknowledge = true;
  const Case cases[] = {
      {"boot loader version", query(1), 0xE7010081},
      {"after the program", query(2), 0xE7010082},
      {"after the data", query(3), 0xE7010083},
      {"after the program's read-back", query(4), 0xE7010085},
      {"after the data's read-back", query(5), 0xE7010085},
      {"a program word read back wrong", read_back(1, 0x1234), 0xE7010084},
      {"a data word read back wrong", read_back(2, 0x5600 + 0x29FF), 0xE7010086},
      {"firmware version", version, 0xE7010088},
      {"not running", no_start, 0xE7010089},
      {"start command not acknowledged", no_ack, 0xE701008A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hwlk_Boot(c.faults);
    const MachineStop stop = kit_Run(60 * VTIME_NS_PER_MS);
    ASSERT_NE(stop, MACHINE_STOP_TIME);
    EXPECT_EQ(kit_FatalCode(), c.code);
    EXPECT_EQ(v_hwlgpm_HwlInitDone, 0) << "the start stopped";
    // The fatal path kept the start of the trace: the start records, the error record.
    ASSERT_EQ(v_hwltra_FatalCopyDone, 1);
    const u16 first = static_cast<u16>(a_hwltra_FatalCopy[0] | a_hwltra_FatalCopy[1] << 8);
    EXPECT_EQ(first, 0x7807);
    const std::vector<u16> codes = hwl_Codes(hwl_ReadTrace());
    EXPECT_EQ(hwlk_Count(codes, 0x2403), 1u);
    EXPECT_EQ(hwlk_Count(codes, 0x2C03), 3u) << "the time marked three times";
    // And read the DSP's data RAM out, both pages (the word the fault reads wrong reads
    // wrong there too).
    bool same = true;
    for (u32 a = 0; a < HWLTRA_DRAM_WORDS && same; ++a) {
      const bool faulty = c.faults.read_back_memory == 2 && a == c.faults.read_back_address;
      same = faulty || a_DSPDRAM_TraceBuffer[a] == dsp_model_data_word(a);
    }
    EXPECT_TRUE(same);
  }
}

TEST(HwlStart, TheDspRamReadOutHoldsTheDownloadedData) {
  hwlk_Boot();
  ASSERT_EQ(kit_Run(20 * VTIME_NS_PER_MS), MACHINE_STOP_TIME);
  // A fatal error from elsewhere: the fatal path resets the DSP, then reads its RAM out.
  kit_Call(9, [] { din3_0GeneralDefense(DIN_FATAL, 0x3C010900u, 0, 0); });
  EXPECT_EQ(kit_FatalCode(), 0x3C010900u);
  EXPECT_EQ(dsp_model_state(), DSP_BOOT) << "reset into its boot loader";
  EXPECT_NE(a_DSPDRAM_TraceBuffer[0x5600], 0);
  bool same = true;
  for (u32 a = 0; a < HWLTRA_DRAM_WORDS && same; ++a) same = a_DSPDRAM_TraceBuffer[a] == dsp_model_data_word(a);
  EXPECT_TRUE(same);
  EXPECT_EQ(hwltra1_1ExtractDram(), 0u) << "a second call reads nothing";
}
