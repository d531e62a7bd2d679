// The frame interrupts: their order in every frame, the overrun check, the system clock
// while a deep channel is received, the frame function's replacement, the trace's wrap and
// its bound, the deep channels and the USF-dependent allocation.
#include <gtest/gtest.h>

#include <vector>

#include "hwl_internal.h"
#include "hwl_testkit.h"
#include "hwl_trace_reader.h"
#include "hwlayer/hwlgpm.h"
#include "hwlayer/hwlrf.h"
#include "hwlayer/hwlsyn.h"
#include "hwlayer/hwltra.h"
#include "layer1/l1s.h"
#include "platform/cpu.h"

namespace {

u16* trace_base() { return reinterpret_cast<u16*>(RAM_HWL_Base); }

// What the test's frame function saw: the trace's frame counter and write position.
struct Seen {
  u16 frame;
  u32 at;
};
std::vector<Seen> g_seen;
std::vector<u16> g_markers;  // per frame: 5 a deep channel is received, else none
u32 g_frame = 0;

void recording_frame() {
  g_seen.push_back({v_hwltra_LocalFrameCounter, static_cast<u32>(p_hwltra_BuffPtr - trace_base())});
  if (g_frame < g_markers.size() && g_markers[g_frame] == 5) v_hwlgpm_CurrentRxArfcn = 5;
  ++g_frame;
}

void start(t_Fint0Function f) {
  g_seen.clear();
  g_frame = 0;
  hwlk_Boot();
  ASSERT_EQ(kit_Run(12 * VTIME_NS_PER_MS), MACHINE_STOP_TIME);
  p_hwlgpm_CurrentFint0Function = f;
}

// Index of the first record at or after `from` with `code` (records.size() when none).
size_t find(const std::vector<HwlRecord>& r, size_t from, u16 code) {
  while (from < r.size() && r[from].code != code) ++from;
  return from;
}

size_t frame_record(const std::vector<HwlRecord>& r, u16 frame) {
  for (size_t i = 0; i < r.size(); ++i) {
    if (r[i].code == 7 && r[i].values[0] == frame) return i;
  }
  return r.size();
}

}  // namespace

TEST(HwlFrames, EveryFrameRunsFint0TheFrameFunctionFint1AndTheLatchInOrder) {
  start(recording_frame);
  ASSERT_EQ(kit_Run(6 * 4615 * VTIME_NS_PER_US), MACHINE_STOP_TIME);
  std::string unknown;
  const std::vector<HwlRecord> r = hwl_ReadTrace(&unknown);
  EXPECT_EQ(unknown, "");
  ASSERT_GE(g_seen.size(), 5u);
  for (size_t k = 0; k + 1 < g_seen.size(); ++k) {
    SCOPED_TRACE(k);
    const size_t frame = frame_record(r, g_seen[k].frame);
    ASSERT_LT(frame, r.size());
    const size_t start_end = find(r, frame, 0x0807);
    const size_t end = find(r, start_end, 0x0808);
    const size_t fint1 = find(r, end, 0x0813);
    const size_t latch = find(r, fint1, 0x1703);
    const size_t fint1_end = find(r, latch, 0x0814);
    const size_t next = frame_record(r, static_cast<u16>(g_seen[k].frame + 1));
    ASSERT_LT(fint1_end, r.size());
    EXPECT_LT(r[start_end].at, g_seen[k].at) << "the frame function after the treatment's start";
    EXPECT_GE(r[end].at, g_seen[k].at) << "and before its end";
    EXPECT_LT(fint1_end, next) << "FINT1 and its latch before the next frame";
    EXPECT_EQ(r[frame].values[0] + 1, r[next].values[0]);
  }
}

TEST(HwlFrames, AnOverrunIsFatalOrReportedWhenTheCheckIsOff) {
  struct Case {
    bool check_off;
    bool fatal;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.check_off);
    static bool s_check_off;
    s_check_off = c.check_off;
    static u32 s_frames;
    s_frames = 0;
    start([] {
      if (s_frames++ != 0) return;
      if (s_check_off) hwlgpm5_0DisableFint0Check();
      cpu_delay_ns(4500 * VTIME_NS_PER_US);  // past the DSP's FINT1 position
    });
    const MachineStop stop = kit_Run(3 * 4615 * VTIME_NS_PER_US);
    if (c.fatal) {
      EXPECT_NE(stop, MACHINE_STOP_TIME);
      EXPECT_EQ(kit_FatalCode(), 0xE7020201u);
    } else {
      EXPECT_EQ(stop, MACHINE_STOP_TIME);
      EXPECT_EQ(kit_DefenseCount(0xE7020201u), 1u);
      EXPECT_EQ(hwl_DpramPeek(0xB2) & 1u, 0u) << "the DSP's own check is off too";
      const std::vector<u16> codes = hwl_Codes(hwl_ReadTrace());
      EXPECT_EQ(hwlk_Count(codes, 0x2407), 1u) << "a non-fatal record only";
      EXPECT_EQ(hwlk_Count(codes, 0x2403), 0u);
    }
  }
}

TEST(HwlFrames, TheSystemClockFollowsTheDeepChannelMarkers) {
  struct Case {
    std::vector<u16> markers;  // per frame, from the first recorded frame
    std::vector<int> switched;  // frame indexes ending with the switch (0x0815)
    std::vector<int> restored;  // and with the restore (0x0817)
  };
  const Case cases[] = {
      {{0, 5, 0, 0, 0}, {1}, {3}},
      {{0, 5, 0, 5, 0, 0, 0}, {1}, {5}},
      {{0, 0, 0}, {}, {}},
  };
  for (const Case& c : cases) {
    g_markers = c.markers;
    start(recording_frame);
    ASSERT_EQ(kit_Run((c.markers.size() + 1) * 4615 * VTIME_NS_PER_US), MACHINE_STOP_TIME);
    const std::vector<HwlRecord> r = hwl_ReadTrace();
    std::vector<int> switched;
    std::vector<int> restored;
    for (size_t k = 0; k < c.markers.size() && k < g_seen.size(); ++k) {
      const size_t from = frame_record(r, g_seen[k].frame);
      const size_t to = frame_record(r, static_cast<u16>(g_seen[k].frame + 1));
      for (size_t i = from; i < to && i < r.size(); ++i) {
        if (r[i].code == 0x0815) switched.push_back(static_cast<int>(k));
        if (r[i].code == 0x0817) restored.push_back(static_cast<int>(k));
      }
    }
    EXPECT_EQ(switched, c.switched);
    EXPECT_EQ(restored, c.restored);
  }
  g_markers.clear();
}

namespace {
void other_a() {}
void other_b() {}
}  // namespace

TEST(HwlFrames, ASecondReplacementWithoutRestoreIsFatalAndChangesNothing) {
  start(l1s58_9TdmaInterrupt);
  kit_Call(9, [] {
    hwlgpm1_1SetFint0Vector(other_a);
    hwlgpm1_1SetFint0Vector(other_b);
  });
  EXPECT_EQ(kit_FatalCode(), 0xE7010101u);
  EXPECT_EQ(p_hwlgpm_CurrentFint0Function, other_a);
  EXPECT_EQ(p_hwlgpm_OldFint0Function, l1s58_9TdmaInterrupt);
}

TEST(HwlFrames, RestoringTwiceIsFatalAndKeepsTheCurrentFunction) {
  start(l1s58_9TdmaInterrupt);
  kit_Call(9, [] {
    hwlgpm1_1SetFint0Vector(other_a);
    hwlgpm1_2RestoreFint0Vector();
    hwlgpm1_2RestoreFint0Vector();
  });
  EXPECT_EQ(kit_FatalCode(), 0xE7010201u);
  EXPECT_EQ(p_hwlgpm_CurrentFint0Function, l1s58_9TdmaInterrupt);
  EXPECT_EQ(p_hwlgpm_OldFint0Function, nullptr);
}

TEST(HwlTrace, PastTheWrapPointTheNextFrameStartsAtTheBeginning) {
  static u32 s_old = 0;
  static u32 s_frames = 0;
  s_frames = 0;
  start([] {
    if (s_frames++ != 0) return;
    p_hwltra_BuffPtr = trace_base() + HWLTRA_WRAP_BYTE / 2 - 2;
    hwl_Trace({0x0E0F, 1});
    hwl_Trace({0x0E0F, 2});
    s_old = static_cast<u32>(p_hwltra_BuffPtr - trace_base());
  });
  ASSERT_EQ(kit_Run(2 * 4615 * VTIME_NS_PER_US), MACHINE_STOP_TIME);
  const u16* b = trace_base();
  EXPECT_EQ(b[HWLTRA_WRAP_BYTE / 2], 0x0E0F) << "the second record written whole, past the wrap point";
  ASSERT_GT(s_old, HWLTRA_WRAP_BYTE / 2);
  u32 mark = s_old;
  while (mark < s_old + 16 && b[mark] != 0x7C00) ++mark;
  EXPECT_LT(mark, s_old + 16) << "the end marker where the next frame would have begun";
  u32 i = 0;
  // Side buffers come first, then the frame record and the radio identifier.
  while (i < 4000 && b[i] != 7) ++i;
  ASSERT_LT(i, 4000u);
  EXPECT_EQ(b[i + 7], 0x29F9);
  EXPECT_EQ(b[i + 8] & 0xF, 3);
}

TEST(HwlTrace, ARecordPastTheBufferEndIsNotWrittenAndIsFatal) {
  static u32 s_frames = 0;
  s_frames = 0;
  start([] {
    if (s_frames++ != 0) return;
    u16* end = trace_base() + HWLTRA_MAIN_WORDS * 2;
    end[-2] = 0x1111;
    end[-1] = 0x2222;
    p_hwltra_BuffPtr = end - 2;
    hwl_Trace({0x0E0F, 1, 2});  // three words where two are left
  });
  EXPECT_NE(kit_Run(2 * 4615 * VTIME_NS_PER_US), MACHINE_STOP_TIME);
  EXPECT_EQ(kit_FatalCode(), HWLTRA_ERR_OVERFLOW);
  const u16* end = trace_base() + HWLTRA_MAIN_WORDS * 2;
  EXPECT_EQ(end[-2], 0x1111);
  EXPECT_EQ(end[-1], 0x2222);
}

TEST(HwlFrames, TheDeepChannelTableHoldsTheHarmonicsOfTheSystemClock) {
  start(l1s58_9TdmaInterrupt);
  constexpr u16 none = 0xFFFF;
  struct Case {
    const char* what;
    u32 sc_con;  // 0: the clock the start-up set
    u16 rows[HWLSYN_DEEP_ROWS][HWLSYN_DEEP_ENTRIES];
  };
  static const Case cases[] = {
      {"39 MHz (the start-up's)", 0,
       {{5, none, none, none, none},
        {none, none, none, none, none},
        {651, 846, none, none, none},
        {611, 806, none, none, none},
        {none, none, none, none, none}}},
      {"13 MHz", 0x40000000,
       {{5, 70, none, none, none},
        {964, none, none, none, none},
        {521, 586, 651, 716, 781},  // 846 would be the sixth
        {546, 611, 676, 741, 806},
        {137, 202, none, none, none}}},
  };
  static u32 s_sc_con;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s_sc_con = c.sc_con;
    kit_Call(9, [] {
      const u32 was = hw_read32(HWL_CGU_SCCON);
      if (s_sc_con != 0) hw_write32(HWL_CGU_SCCON, s_sc_con);
      hwlsyn5_10InitDeepChannelLookUpTable();
      hw_write32(HWL_CGU_SCCON, was);
    });
    for (u32 r = 0; r < HWLSYN_DEEP_ROWS; ++r) {
      for (u32 e = 0; e < HWLSYN_DEEP_ENTRIES; ++e) EXPECT_EQ(hwlsyn_deep_channel_table[r][e], c.rows[r][e]) << r << "," << e;
    }
  }
}

TEST(HwlFrames, AUsfDependentSlotSetInGmskAnd8PskIsSentIn8Psk) {
  static u32 s_frames = 0;
  s_frames = 0;
  start([] {
    if (s_frames++ != 0) return;
    a_hwlsyn_TxAllocTableGmsk[2][1] = 1;
    a_hwlsyn_TxAllocTable8Psk[2][1] = 1;
    a_hwlsyn_TxAllocTableAb[3][2] = 1;
    v_hwlsyn_TxAllocWaitUsfResults = 1;
    hwl_DpramPoke(0x56, 2 << 1);
    s_hwlsyn_RampData.v_FreqBand = 1;  // GSM 900, as the transmit control sets it
  });
  ASSERT_EQ(kit_Run(2 * 4615 * VTIME_NS_PER_US), MACHINE_STOP_TIME);
  EXPECT_EQ(a_hwlsyn_TxAllocGprs[0], 0);
  EXPECT_EQ(a_hwlsyn_TxAllocGprs[1], 2);
  EXPECT_EQ(a_hwlsyn_TxAllocGprs[2], 0);
  EXPECT_EQ(v_hwlsyn_TxAllocWaitUsfResults, 0);
}

TEST(HwlFrames, ALateListStretchesTheNextFrameWhichTheFollowingGivesBack) {
  // The latest list of a frame as the burst controls leave it: a power measurement (DSP
  // work after it 40 at the high clock, then FINT1's 146) whose end e, the boundary shift
  // (-377) included, is `end`.
  struct Case {
    s16 end;
    std::vector<u16> lengths;  // of the frames that follow
  };
  const Case cases[] = {
      {4000, {5000, 5000}},
      {4621, {5000, 5000}},
      {4622, {5001, 4999, 5000}},
      {5100, {5479, 4521, 5000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    static s16 s_end;
    static std::vector<u16> s_lengths;
    s_end = c.end;
    s_lengths.clear();
    static u32 s_frames;
    s_frames = 0;
    start([] {
      if (s_frames > 0) s_lengths.push_back(hw_read16(HWL_TBU_FLR));
      if (s_frames++ == 0) s_hwlrf_LastResource = {8, static_cast<s16>(s_end - 40 + 377 - 146), 3};
    });
    ASSERT_EQ(kit_Run(5 * 4615 * VTIME_NS_PER_US), MACHINE_STOP_TIME);
    ASSERT_GE(s_lengths.size(), c.lengths.size());
    EXPECT_EQ(std::vector<u16>(s_lengths.begin(), s_lengths.begin() + static_cast<long>(c.lengths.size())), c.lengths);
    EXPECT_EQ(v_hwlrf_ShiftWidth, HWLRF_NORMAL_SHIFT);
  }
}

TEST(HwlFrames, ASeventeenthDescriptorInAFrameIsFatalAndNotWritten) {
  static u32 s_frames = 0;
  s_frames = 0;
  start([] {
    if (s_frames++ != 0) return;
    hwl_DpramPoke(0x6BC, 0x1234);  // the first register word of area 0, behind the descriptors
    for (u32 i = 0; i < 17; ++i) hwlrf2_4BuildDescriptor(2, 2, static_cast<s16>(400 + 10 * i), 0, 0, 3);
  });
  EXPECT_NE(kit_Run(2 * 4615 * VTIME_NS_PER_US), MACHINE_STOP_TIME);
  EXPECT_EQ(kit_FatalCode(), HWLRF_ERR_DESCRIPTORS);
  EXPECT_EQ(hwl_DpramPeek(0x6BC), 0x1234);
  EXPECT_EQ(hwl_DpramPeek(0x658), 0xFFFF) << "sixteen valid descriptors";
  // The sixteenth: area 2, list 2 (five events at word 0), its start 550 - 340.
  EXPECT_EQ(hwl_DpramPeek(0x65C + 6 * 15), (2 << 13) | (5 << 8) | 0);
  EXPECT_EQ(hwl_DpramPeek(0x65C + 6 * 15 + 2), 550 - 340);
}

TEST(HwlFrames, AListStartingBeforeThePreviousEndIsFatal) {
  static u32 s_frames = 0;
  s_frames = 0;
  start([] {
    if (s_frames++ != 0) return;
    hwlrf2_4BuildDescriptor(2, 2, 400, 0, 0, 61);  // starts at 60
  });
  EXPECT_NE(kit_Run(2 * 4615 * VTIME_NS_PER_US), MACHINE_STOP_TIME);
  EXPECT_EQ(kit_FatalCode(), HWLRF_ERR_EARLY_LIST);
}
