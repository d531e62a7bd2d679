// The supervisor trace on the trace test kit: lines read back with the host decoder once
// the PC tool has switched the channels' filters on, long lines cut and reported while
// the phone runs on, and the RAM ring of the messaging engines' lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test/tra_testkit.h"
#include "tracedump.h"
#include "init/msg_history.h"
#include "supervisor/upv.h"
#include "trace/trace.h"

namespace {

constexpr u64 kMs = VTIME_NS_PER_MS;

u32 g_history_from = 0;
// Marks where the error handler's history stands (right after a boot).
void mark_history() { g_history_from = v_dbg_MsgHistoryIdx; }

// The supervisor library's errors the error handler recorded since the mark.
std::vector<u32> reported() {
  std::vector<u32> out;
  for (u32 i = g_history_from; i != v_dbg_MsgHistoryIdx; i = (i + 1) % DBG_MSG_HISTORY_SIZE) {
    if (v_dbg_MsgHistoryTx[i] == DBG_HISTORY_ERROR && (v_dbg_MsgHistoryTypeLen[i] >> 24) == 0x66) {
      out.push_back(v_dbg_MsgHistoryTypeLen[i]);
    }
  }
  return out;
}

std::vector<std::string> decoded() {
  TdDecoder d;
  std::vector<std::string> lines;
  td_feed(&d, g_ktk_pipe.data(), g_ktk_pipe.size(), &lines);
  td_finish(&d, &lines);
  EXPECT_EQ(d.bad, 0u);
  std::vector<std::string> appl;
  for (const std::string& l : lines) {
    const size_t at = l.find(" APPL ");
    if (at != std::string::npos) appl.push_back(l.substr(at + 1));
  }
  return appl;
}

// A boot whose environment finds no PC tool on the trace line: no tracer is plugged.
void boot_without_tracer() {
  ktk_Boot();
  ktk_InitTrace(0, 'a');
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  ASSERT_FALSE(tra_TracerPlugged());
  mark_history();
}

// A boot with a PC tool that switched the channels' filters on.
void boot_with_tracer(std::initializer_list<u8> channels) {
  ktk_BringUp();
  for (u8 channel : channels) ktk_Pc(TRA_APPL_ON_REQ, {channel, 0, 1, 0, 0});
  ASSERT_TRUE(tra_TracerPlugged());
  g_ktk_pipe.clear();
  mark_history();
}

// With a tracer plugged: the PC switches the channels on and every line carries its
// channel's prefix, counter, module, file and line.
TEST(SpvTrace, LinesCarryPrefixCounterFileAndLine) {
  boot_with_tracer({92, 62, 70, 103});
  ktk_InIrq([] {
    upv2_5InitUpvTrace();
    v_upv_ModuleId = 0x0107;  // the low byte is printed
    std::snprintf(a_upv_FileName, sizeof a_upv_FileName, "spm_send.c");
    v_upv_LineNumber = 321;
    upv2_1SpvTrace(92, "sent %d", 1);
    upv2_1SpvTrace(70, "state %s", "idle");
    upv2_1SpvTrace(70, "state %s", "busy");
    upv2_1SpvTrace(62, "wap %u", 9u);
    UPV_TRACE(12, 103, "pdp %02X", 0xAB);
    upv2_1SpvTrace(92, "sent %d", 2);
  });
  ASSERT_EQ(ktk_Run(100 * kMs), MACHINE_STOP_TIME);
  const std::string here = "upv_trace_test.cpp #" + std::to_string(__LINE__ - 4);
  EXPECT_EQ(decoded(), (std::vector<std::string>{
                           "APPL index=92 \"<7 MMS-0> spm_send.c #321 [0k/0k]sent 1\"",
                           "APPL index=70 \"<7 0> spm_send.c #321 state idle\"",
                           "APPL index=70 \"<7 1> spm_send.c #321 state busy\"",
                           "APPL index=62 \"<7 WNET-0> spm_send.c #321 wap 9\"",
                           "APPL index=103 \"<12 MNET-0> " + here + " [0k/0k]pdp AB\"",
                           "APPL index=92 \"<12 MMS-1> " + here + " [0k/0k]sent 2\"",
                       }));
  EXPECT_TRUE(reported().empty());
}

// Without a tracer only the messaging channels trace, into the RAM ring; channel 70
// traces nothing and its counter does not move.
TEST(SpvTrace, WithoutATracerOnlyTheMessagingChannelsReachTheRing) {
  boot_without_tracer();
  ktk_InIrq([] {
    upv2_5InitUpvTrace();
    std::snprintf(a_upv_FileName, sizeof a_upv_FileName, "a.c");
    upv2_1SpvTrace(70, "nothing");
    upv2_1SpvTrace(92, "kept");
    upv2_1SpvTrace(62, "nothing either");
  });
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  EXPECT_EQ(logCount, 0u);
  EXPECT_EQ(WNETlogCount, 0u);
  const std::string line = "<0 MMS-0> a.c #0 [0k/0k]kept\n\r";
  ASSERT_EQ(numberOfRamBuf, line.size());
  EXPECT_EQ(std::string(gv_UpvRamBuf->gv_RamBuf, line.size()), line);
  EXPECT_EQ(gv_UpvRamBuf->numberOfRamBuf, line.size());
  EXPECT_EQ(gv_BufPointer.p_FirstLine, gv_UpvRamBuf->gv_RamBuf);
}

// A message of 1,300 characters is cut at 1,279 and reported as non-fatal, tracer or not,
// on every channel; the tracer gets the line cut to what a trace record carries (also
// reported), the RAM ring keeps it whole, and the phone runs on.
TEST(SpvTrace, AnOverlongMessageIsCutAndReportedAndThePhoneRunsOn) {
  boot_with_tracer({92, 70, 5});
  static std::string long_text;
  long_text = std::string(1300, 'x');
  ktk_InIrq([] {
    upv2_5InitUpvTrace();
    std::snprintf(a_upv_FileName, sizeof a_upv_FileName, "b.c");
    upv2_1SpvTrace(70, "%s", long_text.c_str());
    upv2_1SpvTrace(92, "%s", long_text.c_str());
  });
  ASSERT_EQ(ktk_Run(200 * kMs), MACHINE_STOP_TIME) << std::hex << machine_restart_cause();
  ktk_InIrq([] { tra1_3trace(5, "still running"); });
  ASSERT_EQ(ktk_Run(200 * kMs), MACHINE_STOP_TIME);
  const std::string line70 = "<0 0> b.c #0 " + std::string(1279, 'x');
  const std::string line92 = "<0 MMS-0> b.c #0 [0k/0k]" + std::string(1279, 'x');
  EXPECT_EQ(decoded(), (std::vector<std::string>{"APPL index=70 \"" + line70.substr(0, 999) + "\"",
                                                 "APPL index=92 \"" + line92.substr(0, 999) + "\"",
                                                 "APPL index=5 \"still running\""}));
  EXPECT_EQ(std::string(gv_UpvRamBuf->gv_RamBuf, line92.size() + 2), line92 + "\n\r");
  EXPECT_EQ(reported(), (std::vector<u32>{UPV_ERR_TRACE_OTHER_CUT, UPV_ERR_LINE_CUT_OTHER, UPV_ERR_TRACE_PREFIX,
                                          UPV_ERR_LINE_CUT_MESSAGING}));
}

// Without the tracer: the same cut, reported as the message's, and the line in the ring.
TEST(SpvTrace, AnOverlongMessageWithoutATracerIsCutIntoTheRing) {
  boot_without_tracer();
  static std::string long_text;
  long_text = std::string(1300, 'x');
  ktk_InIrq([] {
    upv2_5InitUpvTrace();
    std::snprintf(a_upv_FileName, sizeof a_upv_FileName, "b.c");
    upv2_1SpvTrace(92, "%s", long_text.c_str());
  });
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  const std::string line = "<0 MMS-0> b.c #0 [0k/0k]" + std::string(1279, 'x') + "\n\r";
  EXPECT_EQ(std::string(gv_UpvRamBuf->gv_RamBuf, line.size()), line);
  EXPECT_EQ(reported(), (std::vector<u32>{UPV_ERR_TRACE_MESSAGE}));
}

// The ring keeps the newest lines: writing past 245,760 bytes continues at its start over
// the oldest lines; a line that ends on the ring's last byte puts its LF CR at the start.
TEST(SpvTrace, TheRingKeepsTheNewestLinesAndWrapsAt245760) {
  boot_without_tracer();
  static u32 lines_written;
  ktk_InIrq([] {
    upv2_5InitUpvTrace();
    std::snprintf(a_upv_FileName, sizeof a_upv_FileName, "c.c");
    // "<0 MMS-n> c.c #0 [0k/0k]" then a message: lines of 100 bytes with LF CR, while the
    // counter has 4 digits.
    u32 written = 0;
    for (lines_written = 0; written + 100 <= UPV_RAM_RING_SIZE + 5000; ++lines_written) {
      const std::string prefix = "<0 MMS-" + std::to_string(lines_written) + "> c.c #0 [0k/0k]";
      upv2_1SpvTrace(92, "%s", std::string(98 - prefix.size(), 'a' + lines_written % 26).c_str());
      written += 100;
    }
  });
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  const u32 total = lines_written * 100;
  ASSERT_GT(total, UPV_RAM_RING_SIZE);
  EXPECT_EQ(numberOfRamBuf, total - UPV_RAM_RING_SIZE);
  EXPECT_EQ(gv_BufPointer.v_NotWrappedFlag, 0);
  // The newest line is at the last-line pointer, whole; the oldest ones are overwritten.
  const u32 last = lines_written - 1;
  const std::string newest = "<0 MMS-" + std::to_string(last) + "> c.c #0 [0k/0k]";
  EXPECT_EQ(std::string(gv_BufPointer.p_LastLine, newest.size()), newest);
  EXPECT_EQ(gv_BufPointer.p_LastLine, gv_UpvRamBuf->gv_RamBuf + numberOfRamBuf - 100);
  // Line 2457 began at 245,700 and ran on at the start; line 2458 begins at 40.
  EXPECT_EQ(std::string(gv_UpvRamBuf->gv_RamBuf, 12), std::string(60, 'a' + 2457 % 26).substr(0, 12));
  EXPECT_EQ(std::string(gv_UpvRamBuf->gv_RamBuf + 38, 14), "\n\r<0 MMS-2458>");
  EXPECT_EQ(gv_BufPointer.p_FirstLine, gv_UpvRamBuf->gv_RamBuf) << "set once, before the wrap";
  EXPECT_TRUE(reported().empty());

  // A line whose last character lands on position 245,759: LF CR at 0 and 1.
  boot_without_tracer();
  ktk_InIrq([] {
    upv2_5InitUpvTrace();
    std::snprintf(a_upv_FileName, sizeof a_upv_FileName, "c.c");
    const std::string filler(1000, 'f');
    while (numberOfRamBuf + 1100 < UPV_RAM_RING_SIZE) upv2_1SpvTrace(92, "%s", filler.c_str());
    // Line k's prefix "<0 MMS-k> c.c #0 [0k/0k]": end exactly one byte before the end.
    const std::string prefix = "<0 MMS-" + std::to_string(MMSlogCount) + "> c.c #0 [0k/0k]";
    const u32 room = UPV_RAM_RING_SIZE - 1 - numberOfRamBuf - static_cast<u32>(prefix.size());
    upv2_1SpvTrace(92, "%s", std::string(room, 'e').c_str());
  });
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  EXPECT_EQ(numberOfRamBuf, 2u);
  EXPECT_EQ(gv_UpvRamBuf->gv_RamBuf[0], '\n');
  EXPECT_EQ(gv_UpvRamBuf->gv_RamBuf[1], '\r');
  EXPECT_EQ(gv_UpvRamBuf->gv_RamBuf[UPV_RAM_RING_SIZE - 2], 'e');
  EXPECT_EQ(gv_BufPointer.v_NotWrappedFlag, 1) << "nothing was stored past the end";
}

// The ring lies in external RAM, which a start-up lays out again at the same address and
// does not clear: after a restart the ring still shows the lines of the run before, for a
// RAM dump to read; new lines are written from its start.
TEST(SpvTrace, TheRingSurvivesARestart) {
  boot_without_tracer();
  ktk_InIrq([] {
    upv2_5InitUpvTrace();
    std::snprintf(a_upv_FileName, sizeof a_upv_FileName, "d.c");
    upv2_1SpvTrace(103, "before the restart");
  });
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  const char* before = gv_UpvRamBuf->gv_RamBuf;
  const std::string line = "<0 MNET-0> d.c #0 [0k/0k]before the restart\n\r";
  boot_without_tracer();
  ktk_InIrq([] { upv2_5InitUpvTrace(); });
  ASSERT_EQ(ktk_Run(10 * kMs), MACHINE_STOP_TIME);
  ASSERT_EQ(gv_UpvRamBuf->gv_RamBuf, before);
  EXPECT_EQ(std::string(gv_UpvRamBuf->gv_RamBuf, line.size()), line);
  EXPECT_EQ(numberOfRamBuf, 0u);
}

}  // namespace
