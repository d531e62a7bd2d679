// The trace circular buffer and the trace pools: frame format and checksum, wrapping,
// saturation, half-written frames, and a reference model of "nothing is lost silently".
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "init/msg_history.h"
#include "platform/machine.h"
#include "test/tra_testkit.h"
#include "trace/tra_bytes.h"
#include "trace_test_access.h"

namespace {

// A record of `size` bytes (header included) carrying a sequence number; its operation
// is not one whose frame carries a process state.
std::vector<u8> record(u32 seq, u32 size) {
  std::vector<u8> r(size, static_cast<u8>(seq));
  tra_put_header(r.data(), static_cast<u16>(size), TRA_PROCESS, TRA_RECORD_RECEIVER, 0x4300);
  tra_put32(r.data() + 8, seq);
  return r;
}

u32 seq_of(const u8* frame) { return tra_get32(frame + 4 + 8); }

// Boots the image with the trace writing records but not draining them (no link, and the
// send request marked as outstanding so that no writer asks the trace process to send).
void boot_writer() {
  ktk_Boot();
  v_tra_TraceActive = TRA_TYPE_A;
  v_tra_TraceStopped = 0;
  v_tra_TraceDumpingStarted = 1;
}

// Runs fn inside the machine (interrupt mode) and lets the machine idle again.
void in_image(std::function<void()> fn) {
  ktk_InIrq(std::move(fn));
  ASSERT_EQ(ktk_Run(VTIME_NS_PER_MS), MACHINE_STOP_TIME);
}

void write(const std::vector<u8>& r, const std::vector<u8>& data = {}) {
  tra6_06WriteDataInBuffer(r.data(), static_cast<u32>(r.size()), data.data(), static_cast<u32>(data.size()));
}

TEST(TraceBuffer, FrameCarriesRecordDataStateAndChecksum) {
  boot_writer();
  in_image([] {
    write(record(7, 12), {0xDE, 0xAD});
    const u8* f = a_tra_CircularBuffer;
    EXPECT_EQ(f[0], 0xAA);
    EXPECT_EQ(f[1], 0xC2);
    EXPECT_EQ(tra_get16(f + 2), 12 + 2 + 4);          // L = record + data + state word
    EXPECT_EQ(std::memcmp(f + 4, record(7, 12).data(), 12), 0);
    EXPECT_EQ(f[16], 0xDE);
    EXPECT_EQ(f[17], 0xAD);
    EXPECT_EQ(tra_get32(f + 18), 0xFFFFFFFFu);        // no process state for this record
    u8 sum = 0;
    for (u32 i = 1; i < 12 + 2 + 9; ++i) sum = static_cast<u8>(sum + f[i]);
    EXPECT_EQ(sum, 0) << "bytes after the status byte, checksum included, sum to 0";
    EXPECT_EQ(f[22], tra7_03ComputeCheckSum(f));
    EXPECT_EQ(p_tra_PtrWrite - a_tra_CircularBuffer, 23);
  });
}

TEST(TraceBuffer, RecordsAreDroppedWhileStoppedOrInactive) {
  boot_writer();
  in_image([] {
    v_tra_TraceStopped = 1;
    write(record(1, 20));
    v_tra_TraceStopped = 0;
    v_tra_TraceActive = 'b';
    write(record(2, 20));
    EXPECT_EQ(p_tra_PtrWrite, a_tra_CircularBuffer);
    v_tra_TraceActive = TRA_TYPE_C;
    write(record(3, 20));
    EXPECT_EQ(p_tra_PtrWrite - a_tra_CircularBuffer, 29);
  });
}

TEST(TraceBuffer, FullBufferYieldsOneSaturationFrameUntilSpaceIsFreed) {
  boot_writer();
  in_image([] {
    const u32 frame = 1000 + TRA_FRAME_OVERHEAD;
    u32 written = 0;
    while (v_tra_CircularBufferSaturated == 0) {
      write(record(written, 1000));
      ++written;
    }
    --written;  // the last one was lost
    // Every frame that fit, then the saturation frame.
    EXPECT_EQ(written, (TRA_BUFFER_SIZE - TRA_GAP - 1) / frame);
    const u8* sat = a_tra_CircularBuffer + written * frame;
    EXPECT_EQ(p_tra_PtrWrite, sat + TRA_SATURATION_FRAME_SIZE);
    const u8 expect[13] = {0xAA, 0xC2, 8, 0, 8, 0, 66, 0, 71, 0, 0x3B, 0x42, 0x28};
    EXPECT_EQ(std::memcmp(sat, expect, 13), 0);
    // More losses add nothing.
    for (u32 i = 0; i < 5; ++i) write(record(1000 + i, 1000));
    EXPECT_EQ(p_tra_PtrWrite, sat + TRA_SATURATION_FRAME_SIZE);
    // The reader frees room: the next record goes in and a later overflow marks itself again.
    u8* block = nullptr;
    const u32 n = tra6_01GetBlock(3 * frame, &block);
    EXPECT_EQ(n, 3 * frame);
    tra6_02ReleaseMemory(n);
    write(record(2000, 1000));
    EXPECT_EQ(v_tra_CircularBufferSaturated, 0);
    EXPECT_EQ(tra_test_CheckBuffer(), "");
    while (v_tra_CircularBufferSaturated == 0) write(record(3000, 1000));
    EXPECT_EQ(tra_test_CheckBuffer(), "");
  });
}

TEST(TraceBuffer, FrameThatDoesNotFitAtTheEndWrapsAndRunStopsAtTheOldEnd) {
  boot_writer();
  in_image([] {
    const u32 frame = 4000 + TRA_FRAME_OVERHEAD;
    u32 seq = 0;
    // Fill to near the end, then send and release the first ten frames.
    while (p_tra_PtrWrite + frame + TRA_GAP < a_tra_CircularBuffer + TRA_BUFFER_SIZE) write(record(seq++, 4000));
    u8* old_end = p_tra_PtrWrite;
    u8* block = nullptr;
    u32 n = tra6_01GetBlock(10 * frame, &block);
    ASSERT_EQ(n, 10 * frame);
    tra6_02ReleaseMemory(n);
    write(record(seq++, 4000));  // does not fit before the end: goes to the start
    EXPECT_EQ(p_tra_PtrWrite, a_tra_CircularBuffer + frame);
    EXPECT_EQ(p_tra_PtrBottom, old_end);
    EXPECT_EQ(tra_test_CheckBuffer(), "");
    // The run taken from the read position stops at the old write position...
    n = tra6_01GetBlock(TRA_BUFFER_SIZE, &block);
    EXPECT_EQ(block + n, old_end);
    EXPECT_EQ(seq_of(block + n - frame), seq - 2);
    // ... and releasing exactly up to it moves the reader to the start.
    tra6_02ReleaseMemory(n);
    EXPECT_EQ(p_tra_PtrRead, a_tra_CircularBuffer);
    EXPECT_EQ(p_tra_PtrBottom, p_tra_PtrWrite);
    n = tra6_01GetBlock(TRA_BUFFER_SIZE, &block);
    EXPECT_EQ(n, frame);
    EXPECT_EQ(seq_of(block), seq - 1);
  });
  EXPECT_EQ(v_dbg_MsgHistoryIdx, 0u) << "no error was reported";
}

TEST(TraceBuffer, HalfWrittenFrameHoldsBackTheFramesAfterIt) {
  boot_writer();
  in_image([] {
    // A writer interrupted after reserving its frame...
    u8* first = tra6_00GetMemory(20 + TRA_FRAME_OVERHEAD, 0);
    first[0] = TRA_STATUS_WRITING;
    // ... while another one completes its record.
    write(record(2, 20));
    u8* block = nullptr;
    EXPECT_EQ(tra6_01GetBlock(1000, &block), 0u);
    EXPECT_EQ(v_tra_TraceDumpingStarted, 0) << "the writer that completes asks for the send";
    // The first writer completes.
    const std::vector<u8> r = record(1, 20);
    first[1] = TRA_FRAME_TYPE;
    tra_put16(first + 2, 20 + 4);
    std::memcpy(first + 4, r.data(), 20);
    tra_put32(first + 24, 0xFFFFFFFF);
    first[28] = tra7_03ComputeCheckSum(first);
    first[0] = TRA_STATUS_COMPLETE;
    EXPECT_EQ(tra6_01GetBlock(1000, &block), 2u * 29u);
    EXPECT_EQ(seq_of(block), 1u);
    EXPECT_EQ(seq_of(block + 29), 2u);
  });
}

// Reference model: whatever the interleaving of writers and reader, the reader receives
// the records in order, and every uninterrupted run of lost records is replaced by exactly
// one saturation frame at its place.
TEST(TraceBuffer, NothingIsLostSilentlyAgainstReferenceModel) {
  boot_writer();
  in_image([] {
    std::mt19937 rng(12345);
    std::vector<u32> received;  // sequence numbers; 0xFFFFFFFF for a saturation frame
    u32 next_seq = 0;
    u32 bad_frames = 0;
    for (u32 step = 0; step < 20000; ++step) {
      if (rng() % 8 != 0) {
        write(record(next_seq++, 8 + 4 + rng() % 3000));
      } else {
        u8* block = nullptr;
        const u32 n = tra6_01GetBlock(6100 + rng() % 8000, &block);
        for (u32 off = 0; off < n;) {
          const u8* f = block + off;
          const u32 len = tra_get16(f + 2) + 5u;
          u8 sum = 0;
          for (u32 i = 1; i < len; ++i) sum = static_cast<u8>(sum + f[i]);
          bad_frames += sum != 0;
          received.push_back(tra_get16(f + 10) == TRA_SATURATION_IND ? 0xFFFFFFFF : seq_of(f));
          off += len;
        }
        tra6_02ReleaseMemory(n);
        v_tra_TraceDumpingStarted = 1;
      }
      const std::string broken = tra_test_CheckBuffer();
      ASSERT_EQ(broken, "") << "after step " << step;
    }
    EXPECT_EQ(bad_frames, 0u);
    // Walk the written sequence against what was received (the tail may be unread).
    size_t j = 0;
    bool in_loss = false;
    u32 losses = 0, saturations = 0;
    for (u32 seq = 0; seq < next_seq && j < received.size(); ++seq) {
      if (received[j] == seq) {
        in_loss = false;
        ++j;
        continue;
      }
      ++losses;
      if (!in_loss) {
        ASSERT_EQ(received[j], 0xFFFFFFFFu) << "record " << seq << " lost without a saturation frame";
        ++saturations;
        ++j;
        in_loss = true;
      }
    }
    EXPECT_GT(saturations, 0u) << "the test should overflow the buffer";
    EXPECT_GT(received.size(), 1000u);
    for (u32 k = 1; k < j; ++k) {
      EXPECT_FALSE(received[k] == 0xFFFFFFFF && received[k - 1] == 0xFFFFFFFF) << "two saturation frames in a row";
    }
  });
}

TEST(TraceBuffer, ReleaseBeyondTheWrittenDataIsFatal) {
  boot_writer();
  ktk_InIrq([] {
    write(record(1, 20));
    tra6_02ReleaseMemory(1000);
  });
  EXPECT_EQ(ktk_Run(VTIME_NS_PER_MS), MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), 0x01060200u);
  EXPECT_EQ(p_tra_PtrRead, p_tra_PtrWrite) << "the reader is put back at the writer";
}

TEST(TraceBuffer, FirstFrameLongerThanTheSendMaximumIsFatal) {
  boot_writer();
  ktk_InIrq([] {
    write(record(1, 200));
    u8* block = nullptr;
    tra6_01GetBlock(100, &block);
  });
  EXPECT_EQ(ktk_Run(VTIME_NS_PER_MS), MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), 0x01060100u);
}

// ---- the trace pools ---------------------------------------------------------------------------------------
void init_pools() {
  u8* pool1 = a_tra9_PoolArea + TRA_POOL0_BLOCKS * (12 + TRA_POOL_HEADER);
  tra9_2TraInitPool(0, TRA_POOL0_BLOCKS, TRA_POOL0_SIZE, a_tra9_PoolArea, pool1);
  tra9_2TraInitPool(1, TRA_POOL1_BLOCKS, TRA_POOL1_SIZE, pool1, a_tra9_PoolArea + TRA_POOL_AREA_SIZE);
}

TEST(TracePools, SizesChooseThePoolAndBlocksComeBack) {
  boot_writer();
  in_image([] {
    init_pools();
    EXPECT_EQ(Tra_PtrPoolDesc[0].v_BlockSize, 12);
    EXPECT_EQ(Tra_PtrPoolDesc[1].v_BlockSize, 20);
    u8* small = static_cast<u8*>(tra9_0TraGetMemory(12));
    u8* large = static_cast<u8*>(tra9_0TraGetMemory(13));
    EXPECT_TRUE(small >= a_tra9_PoolArea && small < Tra_PtrPoolDesc[0].p_AreaEnd);
    EXPECT_TRUE(large >= Tra_PtrPoolDesc[1].p_AreaStart && large < Tra_PtrPoolDesc[1].p_AreaEnd);
    EXPECT_EQ(tra_get16(large), 13) << "the first 16 bits receive the requested size";
    EXPECT_EQ(large[-11], 1) << "in use";
    EXPECT_EQ(Tra_PtrPoolDesc[1].v_FreeBlocks, TRA_POOL1_BLOCKS - 1);
    EXPECT_EQ(tra9_1TraReleaseMemory(large), RTK_OK);
    EXPECT_EQ(Tra_PtrPoolDesc[1].v_FreeBlocks, TRA_POOL1_BLOCKS);
    EXPECT_EQ(tra9_1TraReleaseMemory(small), RTK_OK);
    // All thirty blocks of pool 0 can be taken.
    for (u32 i = 0; i < TRA_POOL0_BLOCKS; ++i) EXPECT_NE(tra9_0TraGetMemory(8), nullptr);
    EXPECT_EQ(Tra_PtrPoolDesc[0].v_FreeBlocks, 0);
  });
}

// Misuse of the trace pools is fatal; each case ends the run with its code.
struct PoolMisuse {
  const char* name;
  void (*act)();
  u32 code;
};
void PrintTo(const PoolMisuse& c, std::ostream* os) { *os << c.name; }


class TracePoolMisuse : public ::testing::TestWithParam<PoolMisuse> {};

TEST_P(TracePoolMisuse, IsAFatalReport) {
  boot_writer();
  ktk_InIrq([] {
    init_pools();
    GetParam().act();
  });
  EXPECT_EQ(ktk_Run(VTIME_NS_PER_MS), MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), GetParam().code) << std::hex << machine_restart_cause();
}

// Kernel-style reports arrive re-coded into module 0x22: function, source (255: an
// interrupt), error.
INSTANTIATE_TEST_SUITE_P(
    Cases, TracePoolMisuse,
    ::testing::Values(
        PoolMisuse{"PoolExhausted", [] { for (u32 i = 0; i <= TRA_POOL1_BLOCKS; ++i) tra9_0TraGetMemory(20); },
                   0x01090001},
        PoolMisuse{"SizeZero", [] { tra9_0TraGetMemory(0); }, 0x01090002},
        PoolMisuse{"SizeAboveBothPools", [] { tra9_0TraGetMemory(21); }, 0x01090002},
        PoolMisuse{"ReleaseTwice",
                   [] {
                     void* b = tra9_0TraGetMemory(4);
                     tra9_1TraReleaseMemory(b);
                     tra9_1TraReleaseMemory(b);
                   },
                   0x2201FF00},
        PoolMisuse{"ReleaseNull", [] { tra9_1TraReleaseMemory(nullptr); }, 0x2201FF04},
        PoolMisuse{"AreaOutsideTheStaticArea",
                   [] {
                     // An end four bytes past the static area (computed as an address, not by
                     // pointer arithmetic beyond the array).
                     u8* past = reinterpret_cast<u8*>(reinterpret_cast<uintptr_t>(a_tra9_PoolArea) +
                                                      TRA_POOL_AREA_SIZE + 4);
                     tra9_2TraInitPool(0, 30, 10, a_tra9_PoolArea, past);
                   },
                   0x2202FF05},
        PoolMisuse{"DamagedIndex",
                   [] {
                     a_tra9_PoolArea[0] = 9;  // block 0's index byte
                     tra9_0TraGetMemory(4);
                   },
                   0x01090000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
