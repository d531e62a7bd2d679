// The queued writer on the kernel with FMM and the chip model: reads through the queue,
// ordered execution against a reference model, a full ring, sync, and the fatal codes of
// requests outside a volume or misaligned.
#include "storage/qwrite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/nor_flash_chip.h"
#include "qwrite_internal.h"
#include "storage/dfd.h"
#include "test/flash_kit.h"

namespace {

constexpr u32 B = DFD_WINDOW_BASE;
constexpr u32 kVolBase = B + 0x40000;  // four blocks from block 2
constexpr u32 kVolSize = 4 * 0x20000;
constexpr u8 kQwrtTask = 51;

const tffs::t_VolumeDefinition* volume() {
  static const tffs::t_VolumeDefinition* v = nullptr;
  tffs::t_volume_list* found = tffs::find_named_volume("q");
  if (found == nullptr) found = tffs::tffsal_register_volume(5, "q", 0x20000, 512, kVolBase, kVolSize);
  v = &found->def;
  return v;
}

u8* raw(u32 a) { return nor_flash_data_for_test(fk_Flash()) + (a - B); }
std::string n(long long v) { return std::to_string(v); }

TEST(Qwrite, AReadRightAfterAQueuedWriteSeesTheNewData) {
  static std::string seen;
  fk_Run(FkOptions{}, [] {
    const tffs::t_VolumeDefinition* v = volume();
    RtkSuspendTask(kQwrtTask);  // nothing is executed while the test looks
    static u8 page[512], back[512];
    for (u32 i = 0; i < 512; i++) page[i] = u8(i ^ 0x5A);
    qwrite_04write(page, kVolBase + 0x200, v, 512);
    const int r = qwrite_03read(back, kVolBase + 0x200, v, 512);
    seen = n(r) + (std::memcmp(back, page, 512) == 0 ? " new data" : " old data") + ", flash " +
           (raw(kVolBase + 0x200)[3] == 0xFF ? "untouched" : "written") + ", erased check " +
           n(qwrite_02page_erased(kVolBase + 0x200, v, 512)) + n(qwrite_02page_erased(kVolBase + 0x400, v, 512));
    RtkResumeTask(kQwrtTask);
  });
  EXPECT_EQ(seen, "0 new data, flash untouched, erased check 01");
  EXPECT_EQ(raw(kVolBase + 0x203)[0], u8(3 ^ 0x5A)) << "executed once QWRT ran";
}

TEST(Qwrite, AReadOverTwoQueuedWritesAndFlashOverlaysBothInOrder) {
  static std::string seen;
  FkOptions o;
  o.before_boot = [] {
    for (u32 i = 0; i < 512; i++) raw(kVolBase + 0x600)[i] = u8(i);
    raw(kVolBase + 0x600)[10] = 0xFF;
    raw(kVolBase + 0x600)[11] = 0xFF;
  };
  fk_Run(o, [] {
    const tffs::t_VolumeDefinition* v = volume();
    RtkSuspendTask(kQwrtTask);
    const u8 a = 0xA0, b = 0x80, c = 0x0C;
    qwrite_04write(&a, kVolBase + 0x600 + 10, v, 1);
    qwrite_04write(&b, kVolBase + 0x600 + 10, v, 1);  // the later write to the same byte wins
    qwrite_04write(&c, kVolBase + 0x600 + 11, v, 1);
    static u8 back[512];
    qwrite_03read(back, kVolBase + 0x600, v, 512);
    u8 one = 0;
    qwrite_03read(&one, kVolBase + 0x600 + 11, v, 1);
    seen = n(back[9]) + " " + n(back[10]) + " " + n(back[11]) + " " + n(back[12]) + " byte " + n(one);
    RtkResumeTask(kQwrtTask);
    qwrite_05sync();
    seen += ", then on flash " + n(raw(kVolBase + 0x600 + 10)[0]) + " " + n(raw(kVolBase + 0x600 + 11)[0]);
  });
  EXPECT_EQ(seen, "9 128 12 12 byte 12, then on flash 128 12");
}

// Writes, byte writes, erases and reads in a random order, with QWRT running beside: every
// read through the queue matches a plain model of the volume, and after a sync the flash
// matches it too. The area wraps many times.
TEST(Qwrite, EventsRunInOrderAgainstAReferenceModel) {
  static std::vector<std::string> bad;
  static u32 executed;
  bad.clear();
  fk_Run(FkOptions{}, [] {
    const tffs::t_VolumeDefinition* v = volume();
    static std::vector<u8> model;
    model.assign(kVolSize, 0xFF);
    u32 x = 12345;
    auto rnd = [&x] {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      return x;
    };
    static u8 page[512], back[512];
    for (int step = 0; step < 1500 && bad.size() < 5; step++) {
      const u32 r = rnd() % 100;
      const u32 block = rnd() % 4;
      const u32 pg = rnd() % 256;
      const u32 off = block * 0x20000 + pg * 512;
      if (r < 2) {
        qwrite_01erase(kVolBase + block * 0x20000, v, 0x20000);
        std::memset(&model[block * 0x20000], 0xFF, 0x20000);
      } else if (r < 40) {
        for (u32 i = 0; i < 512; i++) page[i] = u8(rnd()) & model[off + i];  // only clears bits
        qwrite_04write(page, kVolBase + off, v, 512);
        std::memcpy(&model[off], page, 512);
      } else if (r < 60) {
        const u32 at = off + rnd() % 512;
        const u8 b = u8(rnd()) & model[at];
        qwrite_04write(&b, kVolBase + at, v, 1);
        model[at] = b;
      } else if (r < 95) {
        qwrite_03read(back, kVolBase + off, v, 512);
        if (std::memcmp(back, &model[off], 512) != 0) bad.push_back("step " + n(step) + ": page read differs");
      } else {
        const int e = qwrite_02page_erased(kVolBase + off, v, 512);
        bool ff = true;
        for (u32 i = 0; i < 512; i++) ff = ff && model[off + i] == 0xFF;
        if (e != int(ff)) bad.push_back("step " + n(step) + ": erased check differs");
      }
      if (rnd() % 50 == 0) fk_Sleep(1 + rnd() % 20);  // let QWRT catch up now and then
    }
    qwrite_05sync();
    if (std::memcmp(raw(kVolBase), model.data(), kVolSize) != 0) bad.push_back("the flash differs after the sync");
    executed = s_qwrite_Stats.v_Executed;
  }, nullptr, 600 * VTIME_NS_PER_S);
  EXPECT_TRUE(bad.empty()) << bad.front();
  EXPECT_GT(executed, 800u);
  EXPECT_EQ(nor_flash_stats(fk_Flash()).misuses, 0u);
}

// With the area full a producer waits, and goes on once QWRT has executed events.
TEST(Qwrite, AFullRingMakesProducersWait) {
  static std::vector<std::string> seen;
  static u32 written;
  seen.clear();
  written = 0;
  fk_Run(
      FkOptions{},
      [] {
        const tffs::t_VolumeDefinition* v = volume();
        RtkSuspendTask(kQwrtTask);
        static u8 page[512];
        for (u32 i = 0; i < 400; i++) {
          std::memset(page, u8(i), sizeof page);
          qwrite_04write(page, kVolBase + i * 512, v, 512);
          written = i + 1;
        }
        qwrite_05sync();
        seen.push_back("A synced after " + n(written));
      },
      [] {
        // A, the higher task, is blocked: the ring is full.
        seen.push_back("B: A wrote " + n(written) + ", waits " + n(s_qwrite_Stats.v_ProducerWaits) + ", ring " +
                       n(s_qwrite_Queue.v_numOfQElems));
        RtkResumeTask(kQwrtTask);
      });
  ASSERT_EQ(seen.size(), 2u);
  const u32 capacity = QWRITE_AREA_BYTES / ((sizeof(t_qwrite_qElem) + 512 + 7) / 8 * 8);
  EXPECT_EQ(seen[0], "B: A wrote " + n(capacity) + ", waits 1, ring " + n(capacity));
  EXPECT_EQ(seen[1], "A synced after 400");
  for (u32 i = 0; i < 400; i++) ASSERT_EQ(raw(kVolBase + i * 512 + 100)[0], u8(i)) << i;
}

TEST(Qwrite, SyncReturnsOnlyAfterEveryEarlierEvent) {
  static std::string seen;
  fk_Run(FkOptions{}, [] {
    const tffs::t_VolumeDefinition* v = volume();
    static u8 page[512];
    std::memset(page, 0x42, sizeof page);
    for (u32 i = 0; i < 20; i++) qwrite_04write(page, kVolBase + 0x20000 + i * 512, v, 512);
    qwrite_01erase(kVolBase, v, 0x20000);
    qwrite_05sync();
    seen = "queued " + n(s_qwrite_Stats.v_Queued) + ", executed " + n(s_qwrite_Stats.v_Executed) + ", ring " +
           n(s_qwrite_Queue.v_numOfQElems) + ", last page " + n(raw(kVolBase + 0x20000 + 19 * 512)[0]);
  });
  EXPECT_EQ(seen, "queued 22, executed 22, ring 0, last page 66");
}

// Requests outside the volume or misaligned are the fatal reports of their codes, and
// change nothing on flash.
TEST(Qwrite, RequestsOutsideAVolumeOrMisalignedAreFatalAndChangeNothing) {
  struct Row {
    const char* what;
    void (*call)(const tffs::t_VolumeDefinition*);
    u32 code;
  };
  static const Row rows[] = {
      {"a write below the volume",
       [](const tffs::t_VolumeDefinition* v) {
         static u8 p[512];
         qwrite_04write(p, kVolBase - 512, v, 512);
       },
       QWRITE_ERR_WRITE_RANGE},
      {"a write past its end",
       [](const tffs::t_VolumeDefinition* v) {
         static u8 p[512];
         qwrite_04write(p, kVolBase + kVolSize - 256, v, 512);
       },
       QWRITE_ERR_WRITE_RANGE},
      {"a write of 7 bytes",
       [](const tffs::t_VolumeDefinition* v) {
         static u8 p[8];
         qwrite_04write(p, kVolBase, v, 7);
       },
       QWRITE_ERR_WRITE_LENGTH},
      {"an erase off a block boundary", [](const tffs::t_VolumeDefinition* v) { qwrite_01erase(kVolBase + 512, v, 0x20000); },
       QWRITE_ERR_ERASE_ALIGN},
      {"an erase past the end",
       [](const tffs::t_VolumeDefinition* v) { qwrite_01erase(kVolBase + kVolSize, v, 0x20000); },
       QWRITE_ERR_ERASE_RANGE},
      {"a read past the end",
       [](const tffs::t_VolumeDefinition* v) {
         static u8 p[512];
         qwrite_03read(p, kVolBase + kVolSize, v, 512);
       },
       QWRITE_ERR_READ_RANGE},
      {"a read of 3 bytes",
       [](const tffs::t_VolumeDefinition* v) {
         static u8 p[4];
         qwrite_03read(p, kVolBase, v, 3);
       },
       QWRITE_ERR_READ_LENGTH},
      {"an erased check of 4096 bytes", [](const tffs::t_VolumeDefinition* v) { qwrite_02page_erased(kVolBase, v, 4096); },
       QWRITE_ERR_CHECK_LENGTH},
  };
  for (const Row& r : rows) {
    static void (*call)(const tffs::t_VolumeDefinition*);
    call = r.call;
    const MachineStop stop = fk_Run(FkOptions{}, [] { call(volume()); });
    EXPECT_EQ(stop, MACHINE_STOP_RESTART) << r.what;
    EXPECT_EQ(machine_restart_cause(), r.code) << r.what;
    const NorFlashStats& s = nor_flash_stats(fk_Flash());
    EXPECT_EQ(s.program_ops + s.erase_ops, 0u) << r.what << ": nothing reached the flash";
  }
}

}  // namespace
