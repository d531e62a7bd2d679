// The memory-card handler on the board's card model: initialisation of each kind of card,
// transfers in chunks with their data checked against the card's image, a CRC error and a
// busy card, the sleep-veto bit, and every refusal: session errors, a request past the
// card, a card removed during a transfer, a card that never answers or answers garbage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/sdcard.h"
#include "drivers/dpw.h"
#include "hdlfc_internal.h"
#include "platform/vtime.h"
#include "storage/hdlfc.h"
#include "storage_kit.h"

namespace {

constexpr u8 kCmd12 = 12, kCmd13 = 13, kCmd18 = 18;

s32 g_notified = -1;
void notify(void*, s32 inserted) { g_notified = inserted; }

// The card of the next boot (before_boot runs on the host).
SdCardKind g_kind = SDCARD_SD_V1;
u32 g_blocks = 0;
void (*g_card_knob)() = nullptr;

u8 pattern(u32 at) { return static_cast<u8>(at * 7 + at / 512 + 1); }

void insert_card() {
  sdcard_clear_stats();
  ASSERT_TRUE(sdcard_insert(g_kind, g_blocks));
  std::vector<u8>& d = sdcard_data();
  for (u32 i = 0; i < d.size(); ++i) d[i] = pattern(i);
  if (g_card_knob != nullptr) g_card_knob();
}

VkOptions card_only() {
  VkOptions o;
  o.power_on = false;
  o.before_boot = insert_card;
  return o;
}

// Starts the handler and waits (at most `ticks`) until the subscriber hears of a working card.
s32 start_handler(u32 ticks = 400) {
  g_notified = -1;
  hdlfc_init();
  hdlfc_register(notify, nullptr);
  for (u32 t = 0; t < ticks && g_notified != 1; ++t) vk_Sleep(1);
  return g_notified;
}

std::vector<u8> commands_of(u32 index) {
  std::vector<u8> out;
  for (const SdCardCommand& c : sdcard_stats().commands) {
    if (c.index == index && !c.app) out.push_back(c.index);
  }
  return out;
}

std::vector<u32> arguments_of(u32 index) {
  std::vector<u32> out;
  for (const SdCardCommand& c : sdcard_stats().commands) {
    if (c.index == index && !c.app) out.push_back(c.argument);
  }
  return out;
}

// The card's image bytes of sectors [start, start + count).
std::vector<u8> image_sectors(u32 start, u32 count) {
  const std::vector<u8>& d = sdcard_data();
  return std::vector<u8>(d.begin() + start * 512, d.begin() + (start + count) * 512);
}

// A buffer the DMA unit never touches (the handler copies through its own).
std::vector<u8> g_buffer;

// ---- initialisation ------------------------------------------------------------------------------------
// SD version 1, high-capacity SD and MMC cards initialise with the capacity of their image;
// a standard-capacity card is addressed by byte, a high-capacity one by block; the sectors
// read are the image's.
TEST(CardHandler, EachKindInitialisesWithTheCapacityOfItsImage) {
  struct Row {
    const char* what;
    SdCardKind kind;
    u32 blocks;
    u8 type;
    u8 high_capacity;
  };
  static const Row rows[] = {
      {"SD version 1", SDCARD_SD_V1, 8192, hdlfcSD, 0},
      {"high-capacity SD", SDCARD_SDHC, 16384, hdlfcSD, 1},
      {"MMC", SDCARD_MMC, 4096, hdlfcMMC, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    g_kind = r.kind;
    g_blocks = r.blocks;
    static s32 notified, opened, got;
    static u32 blocks;
    static hdlfcCardProperty_t property;
    static std::vector<u8> read;
    vk_Run(card_only(), [] {
      notified = start_handler();
      opened = hdlfc_open(0);
      hdlfc_ioctl(opened, HDLFC_IOCTL_GET_NUMSECTORS, &blocks);
      hdlfc_ioctl(opened, HDLFC_IOCTL_GET_PROPERTY, &property);
      read.assign(3 * 512, 0);
      got = hdlfc_read(opened, read.data(), 5, 3);
    }, nullptr, 5 * VTIME_NS_PER_S);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(blocks, r.blocks) << "the capacity of the image";
    EXPECT_EQ(property.cCardType, r.type);
    EXPECT_EQ(property.cHSCMode, r.high_capacity);
    EXPECT_EQ(got, hdlfcECOK);
    EXPECT_EQ(read, image_sectors(5, 3));
    // The address of sector 5: its number for a high-capacity card, its byte offset else.
    const std::vector<u32> reads = arguments_of(kCmd18);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.front(), r.high_capacity != 0 ? 5u : 5u * 512u);
    EXPECT_EQ(sdcard_stats().read_phases, std::vector<u32>({3})) << "one command for the three sectors";
  }
}

// ---- transfers -------------------------------------------------------------------------------------------
// 100 sectors move as 64 and 36; what is written lands at those offsets of the image, and
// what is read is the image's.
TEST(CardHandler, HundredSectorsMoveAs64And36) {
  struct Row {
    const char* what;
    SdCardKind kind;
    bool write;
  };
  static const Row rows[] = {
      {"SD read", SDCARD_SD_V1, false},
      {"SD write", SDCARD_SD_V1, true},
      {"high-capacity write", SDCARD_SDHC, true},
      {"MMC read", SDCARD_MMC, false},
      {"MMC write", SDCARD_MMC, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    g_kind = r.kind;
    g_blocks = 16384;
    static const Row* row;
    static s32 got;
    row = &r;
    g_buffer.assign(100 * 512, 0);
    if (r.write) {
      for (u32 i = 0; i < g_buffer.size(); ++i) g_buffer[i] = static_cast<u8>(0xA5 ^ i ^ (i >> 9));
    }
    vk_Run(card_only(), [] {
      start_handler();
      const s32 s = hdlfc_open(0);
      sdcard_clear_stats();
      got = row->write ? hdlfc_write(s, g_buffer.data(), 300, 100) : hdlfc_read(s, g_buffer.data(), 300, 100);
    }, nullptr, 5 * VTIME_NS_PER_S);
    EXPECT_EQ(got, hdlfcECOK);
    if (r.write) {
      EXPECT_EQ(sdcard_stats().write_phases, std::vector<u32>({64, 36}));
      EXPECT_EQ(image_sectors(300, 100), g_buffer) << "the image's bytes at the sectors written";
      EXPECT_EQ(sdcard_data()[299 * 512 + 511], pattern(299 * 512 + 511)) << "the sector before is untouched";
      EXPECT_EQ(sdcard_data()[400 * 512], pattern(400 * 512)) << "the sector after is untouched";
    } else {
      EXPECT_EQ(sdcard_stats().read_phases, std::vector<u32>({64, 36}));
      EXPECT_EQ(g_buffer, image_sectors(300, 100));
    }
  }
}

// A CRC error in a multi-block read ends the phase; the card is stopped with CMD12 and
// the chunk is read again: the caller gets all the data.
TEST(CardHandler, CrcErrorInAMultiBlockReadIsRetriedAfterCmd12) {
  g_kind = SDCARD_SD_V1;
  g_blocks = 8192;
  g_card_knob = [] { sdcard_fail_read_crc(10); };
  static s32 got;
  static std::vector<u8> sequence;
  g_buffer.assign(40 * 512, 0);
  vk_Run(card_only(), [] {
    start_handler();
    const s32 s = hdlfc_open(0);
    sdcard_clear_stats();
    sdcard_fail_read_crc(10);
    got = hdlfc_read(s, g_buffer.data(), 100, 40);
    for (const SdCardCommand& c : sdcard_stats().commands) {
      if (!c.app && (c.index == kCmd18 || c.index == kCmd12)) sequence.push_back(c.index);
    }
  }, nullptr, 5 * VTIME_NS_PER_S);
  g_card_knob = nullptr;
  EXPECT_EQ(got, hdlfcECOK);
  EXPECT_EQ(g_buffer, image_sectors(100, 40));
  EXPECT_EQ(sequence, std::vector<u8>({kCmd18, kCmd12, kCmd18, kCmd12})) << "read, stop, read again, stop";
  EXPECT_EQ(sdcard_stats().read_phases, std::vector<u32>({11, 40})) << "the bad block is the eleventh";
}

// A card busy after a write (state prg) is polled with CMD13 at the hardware timer's pace
// until it is ready; the next write goes on then.
TEST(CardHandler, ABusyCardIsPolledUntilReady) {
  g_kind = SDCARD_SD_V1;
  g_blocks = 8192;
  static s32 first, second;
  static u64 second_started, second_done;
  static size_t polls;
  g_buffer.assign(512, 0x3C);
  vk_Run(card_only(), [] {
    start_handler();
    const s32 s = hdlfc_open(0);
    sdcard_busy_after_write(5 * VTIME_NS_PER_MS);
    first = hdlfc_write(s, g_buffer.data(), 7, 1);
    sdcard_clear_stats();
    second_started = vtime_now_ns();
    second = hdlfc_write(s, g_buffer.data(), 8, 1);
    second_done = vtime_now_ns();
    polls = commands_of(kCmd13).size();
  }, nullptr, 5 * VTIME_NS_PER_S);
  EXPECT_EQ(first, hdlfcECOK);
  EXPECT_EQ(second, hdlfcECOK);
  EXPECT_GE(second_done - second_started, 5 * VTIME_NS_PER_MS) << "the second write waited for the card";
  // One poll every 400 us of the hardware timer while busy: a dozen or so over 5 ms.
  EXPECT_GE(polls, 10u);
  EXPECT_LE(polls, 20u);
  EXPECT_EQ(image_sectors(8, 1), g_buffer);
}

// Bit 16 of the sleep-veto word is set while a sequence runs: before a read it is clear,
// during it set, right after it clear again; a write holds it 28 ticks more.
TEST(CardHandler, SleepVetoBit16IsSetOnlyWhileASequenceRuns) {
  g_kind = SDCARD_SD_V1;
  g_blocks = 8192;
  struct Sample {
    bool busy;
    bool bit;
  };
  static std::vector<Sample> samples;
  static bool before, after_read, after_write, after_grace;
  static bool sampling;
  samples.clear();
  g_buffer.assign(64 * 512, 0);
  struct Sampler {
    static void tick(void*) {
      if (!sampling) return;
      samples.push_back(Sample{hdlfc_SMisAnyBusy() != 0, (v_dpw_SleepBitField & HDLFC_SLEEP_BIT) != 0});
      vtime_schedule_in(20 * VTIME_NS_PER_US, tick, nullptr, "sampler");
    }
  };
  vk_Run(card_only(), [] {
    start_handler();
    const s32 s = hdlfc_open(0);
    hdlfc_read(s, g_buffer.data(), 0, 1);  // a first sequence ends the open's veto
    before = (v_dpw_SleepBitField & HDLFC_SLEEP_BIT) != 0;
    sampling = true;
    vtime_schedule_in(0, Sampler::tick, nullptr, "sampler");
    hdlfc_read(s, g_buffer.data(), 10, 64);
    after_read = (v_dpw_SleepBitField & HDLFC_SLEEP_BIT) != 0;
    hdlfc_write(s, g_buffer.data(), 10, 64);
    after_write = (v_dpw_SleepBitField & HDLFC_SLEEP_BIT) != 0;
    sampling = false;
    vk_Sleep(HDLFC_POSTPONE_TICKS + 2);
    after_grace = (v_dpw_SleepBitField & HDLFC_SLEEP_BIT) != 0;
  }, nullptr, 5 * VTIME_NS_PER_S);
  EXPECT_FALSE(before);
  EXPECT_FALSE(after_read) << "clear once the read has ended";
  EXPECT_TRUE(after_write) << "a write keeps it 28 ticks more";
  EXPECT_FALSE(after_grace);
  u32 busy_samples = 0;
  for (const Sample& x : samples) {
    if (!x.busy) continue;
    ++busy_samples;
    EXPECT_TRUE(x.bit) << "sleep is forbidden while a sequence runs";
  }
  EXPECT_GE(busy_samples, 10u);
}

// ---- refusals --------------------------------------------------------------------------------------------
// The session errors: opening twice, another device, another session number, the 21st
// subscriber, a card changed under an open session.
TEST(CardHandler, SessionErrors) {
  g_kind = SDCARD_SD_V1;
  g_blocks = 8192;
  static std::vector<std::pair<std::string, s32>> seen;
  seen.clear();
  g_buffer.assign(512, 0);
  vk_Run(card_only(), [] {
    start_handler();
    const s32 s = hdlfc_open(0);
    seen.emplace_back("open twice", hdlfc_open(0));
    seen.emplace_back("read on session 0x10", hdlfc_read(0x10, g_buffer.data(), 0, 1));
    seen.emplace_back("read on session 0x01", hdlfc_read(0x01, g_buffer.data(), 0, 1));
    s32 r = 0;
    for (u32 i = 0; i < HDLFC_NB_SUBSCRIBERS - 1 && r == 0; ++i) r = hdlfc_register(notify, nullptr);
    seen.emplace_back("the 20th subscriber", r);
    seen.emplace_back("the 21st subscriber", hdlfc_register(notify, nullptr));
    // Another card in the slot while the session is open.
    sdcard_remove();
    vk_Sleep(5);
    g_notified = -1;
    ASSERT_TRUE(sdcard_insert(SDCARD_SD_V1, 8192));
    for (u32 t = 0; t < 400 && g_notified != 1; ++t) vk_Sleep(1);
    seen.emplace_back("read after the card was changed", hdlfc_read(s, g_buffer.data(), 0, 1));
    seen.emplace_back("its close", hdlfc_close(s));
    seen.emplace_back("an open of the new card", hdlfc_open(0));
  }, nullptr, 10 * VTIME_NS_PER_S);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, s32>>{
                      {"open twice", hdlfcENOAVAIL},
                      {"read on session 0x10", hdlfcENODEVICE},
                      {"read on session 0x01", hdlfcECINVMINOR},
                      {"the 20th subscriber", hdlfcECOK},
                      {"the 21st subscriber", hdlfcETOMANY},
                      {"read after the card was changed", hdlfcECARDCHANGED},
                      {"its close", hdlfcECOK},
                      {"an open of the new card", 0},
                  }));
}

// A request that runs past the card fails with -3 at the first row: no command is sent.
TEST(CardHandler, ARequestPastTheCardFailsAndSendsNoCommand) {
  g_kind = SDCARD_SD_V1;
  g_blocks = 8192;
  static s32 past_end, at_end, zero;
  static size_t commands;
  g_buffer.assign(2 * 512, 0);
  vk_Run(card_only(), [] {
    start_handler();
    const s32 s = hdlfc_open(0);
    sdcard_clear_stats();
    past_end = hdlfc_read(s, g_buffer.data(), 8191, 2);
    at_end = hdlfc_write(s, g_buffer.data(), 8192, 1);
    zero = hdlfc_read(s, g_buffer.data(), 0, 0);
    commands = sdcard_stats().commands.size();
  }, nullptr, 5 * VTIME_NS_PER_S);
  EXPECT_EQ(past_end, hdlfcECHW);
  EXPECT_EQ(at_end, hdlfcECHW);
  EXPECT_EQ(zero, hdlfcECHW);
  EXPECT_EQ(commands, 0u);
}

// The card leaves the slot in the middle of a transfer: the transfer fails with -3, later
// requests on the session are refused (the card it was opened on is gone), a new open finds
// no card.
TEST(CardHandler, RemovalDuringATransfer) {
  g_kind = SDCARD_SD_V1;
  g_blocks = 8192;
  static s32 transfer, later, closed, reopened, notified;
  g_buffer.assign(100 * 512, 0);
  vk_Run(card_only(), [] {
    start_handler();
    const s32 s = hdlfc_open(0);
    sdcard_remove_after_blocks(20);
    transfer = hdlfc_read(s, g_buffer.data(), 0, 100);
    vk_Sleep(5);
    notified = g_notified;
    later = hdlfc_read(s, g_buffer.data(), 0, 1);
    closed = hdlfc_close(s);
    reopened = hdlfc_open(0);
  }, nullptr, 5 * VTIME_NS_PER_S);
  EXPECT_FALSE(sdcard_present());
  EXPECT_EQ(transfer, hdlfcECHW);
  EXPECT_EQ(notified, 0) << "the subscribers heard of the removal";
  EXPECT_EQ(later, hdlfcECARDCHANGED);
  EXPECT_EQ(closed, hdlfcECOK);
  EXPECT_EQ(reopened, hdlfcECNOCARD);
}

// A card that never answers, or answers every command with garbage, fails its
// initialisation within bounded retries: it is marked defect, never announced, and open
// refuses it; every request still returns.
TEST(CardHandler, ACardThatNeverAnswersOrAnswersGarbageIsDefect) {
  struct Row {
    const char* what;
    void (*knob)();
  };
  static const Row rows[] = {
      {"silent", [] { sdcard_silent(true); }},
      {"garbage", [] { sdcard_garbage(true); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    g_kind = SDCARD_SD_V1;
    g_blocks = 8192;
    g_card_knob = r.knob;
    static s32 notified, opened, read;
    static u8 type;
    static bool ended;
    ended = false;
    g_buffer.assign(512, 0);
    const MachineStop stop = vk_Run(card_only(), [] {
      notified = start_handler(1000);
      type = ghdlfc_cCard.cType;
      opened = hdlfc_open(0);
      read = hdlfc_read(0, g_buffer.data(), 0, 1);
      ended = true;
    }, nullptr, 20 * VTIME_NS_PER_S);
    g_card_knob = nullptr;
    EXPECT_EQ(stop, MACHINE_STOP_TIME);
    EXPECT_TRUE(ended) << "nothing hangs";
    EXPECT_NE(notified, 1) << "a defect card is never announced";
    EXPECT_EQ(type, hdlfcDefectCard);
    EXPECT_EQ(opened, hdlfcECNOCARD);
    EXPECT_EQ(read, hdlfcEINVSESSION);
  }
}

// A subscriber that registers while a working card is in the slot hears of it at once.
TEST(CardHandler, ASubscriberOfAWorkingCardHearsOfItAtOnce) {
  g_kind = SDCARD_SD_V1;
  g_blocks = 8192;
  static s32 first, at_once;
  vk_Run(card_only(), [] {
    first = start_handler();
    g_notified = -1;
    hdlfc_register(notify, nullptr);
    at_once = g_notified;
  }, nullptr, 5 * VTIME_NS_PER_S);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(at_once, 1);
}

}  // namespace
