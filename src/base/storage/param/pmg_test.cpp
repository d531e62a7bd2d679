// The parameter manager with the storage processes on the board's NOR flash: the section
// files a cold start creates, the start-up check of damaged files, the deferred write-back
// of a burst of block writes, power cuts during that write-back, the synchronous block
// write, and the requests it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hee_internal.h"
#include "kernel/rtk.h"
#include "mmi_files/gfl.h"
#include "platform/machine.h"
#include "platform/nor_flash_backend.h"
#include "platform/nor_flash_chip.h"
#include "board/board.h"
#include "storage/pmg.h"
#include "storage_kit.h"

namespace {

constexpr u8 kSmall = 21;  // a RAM section of 36 bytes
constexpr u32 kTick = RTK_TICK_US * 1000;

struct Files {
  std::vector<u8> main_file;
  std::vector<u8> backup;
};

Files files_of(u8 section) {
  char main_name[PMG_PATH_MAX], backup_name[PMG_PATH_MAX];
  pmg02_FileNames(section, main_name, backup_name);
  return Files{vk_ReadFile(main_name), vk_ReadFile(backup_name)};
}

u32 sequence_of(const std::vector<u8>& file) {
  if (file.size() < 4) return 0xFFFFFFFF;
  return u32(file[0]) | (u32(file[1]) << 8) | (u32(file[2]) << 16) | (u32(file[3]) << 24);
}

std::vector<u8> image_of(const std::vector<u8>& file) {
  return file.size() < 4 ? std::vector<u8>() : std::vector<u8>(file.begin() + 4, file.end());
}

u16 size_of(u8 section) { return a_hee_BlockNameSectionsTables[section].p_Blocks[0].v_BlockLength; }

std::vector<u8> defaults_of(u8 section) {
  std::vector<u8> d(size_of(section));
  pmg03_04GetSectionDefaultValue(section, d.data());
  return d;
}

std::vector<u8> ram_of(u8 section) {
  const u8* r = hfd2_30ReadBlockNameInRamImage(HEE_BLOCK_NAME(section, 0));
  return r == nullptr ? std::vector<u8>() : std::vector<u8>(r, r + size_of(section));
}

std::vector<u8> block_bytes(t_hee_BlockNameId id, u8 seed) {
  std::vector<u8> b(pmg_BlockEntry(id)->v_BlockLength);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<u8>(seed + 17 * i);
  return b;
}

std::vector<u8> ram_block(t_hee_BlockNameId id) {
  const u8* r = hfd2_30ReadBlockNameInRamImage(id);
  return r == nullptr ? std::vector<u8>() : std::vector<u8>(r, r + pmg_BlockEntry(id)->v_BlockLength);
}

size_t traces_with(const std::string& part) {
  size_t n = 0;
  for (const std::string& t : vk_Traces("PMG")) n += t.find(part) != std::string::npos ? 1 : 0;
  return n;
}

VkOptions sections(u32 mask, bool wipe = true) {
  VkOptions o;
  o.sections = mask;
  o.wipe_flash = wipe;
  return o;
}

// ---- the cold start ------------------------------------------------------------------------------------------
// On an empty volume every section gets its main and backup file: the main file with
// sequence word 3, the backup with 2 (1 and 0 for sections 5 and 6, whose defaults keep
// the word), both holding the section's defaults; a RAM section's RAM image holds them too.
// A second start loads each section from its main file and creates nothing.
TEST(ParameterManager, AColdStartCreatesEachSectionsFilesWithTheDefaults) {
  struct Row {
    u8 section;
    u32 main_sequence;
    u32 backup_sequence;
  };
  static const Row rows[] = {{0, 3, 2}, {4, 3, 2}, {5, 1, 0}, {6, 1, 0}, {12, 3, 2}, {14, 3, 2}, {15, 3, 2}, {21, 3, 2}};
  static std::vector<Files> files;
  static std::vector<std::vector<u8>> rams;
  files.clear();
  rams.clear();
  vk_Run(sections(0xFFFFFEFF), [] {
    vk_WaitPowerOn();
    for (const Row& r : rows) {
      files.push_back(files_of(r.section));
      rams.push_back(ram_of(r.section));
    }
  });
  EXPECT_EQ(traces_with("no files"), 31u) << "every section but the reserved one";
  ASSERT_EQ(files.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(int(r.section));
    const Files& f = files[i];
    EXPECT_EQ(sequence_of(f.main_file), r.main_sequence);
    EXPECT_EQ(sequence_of(f.backup), r.backup_sequence);
    const std::vector<u8> image = image_of(f.main_file);
    ASSERT_EQ(image.size(), size_of(r.section));
    EXPECT_EQ(image, image_of(f.backup));
    EXPECT_EQ(pmg05_01CheckSectionImage(r.section, image.data()), PMG_SECTION_VALID);
    if (p_hee_RamRecord[r.section] != nullptr) {
      EXPECT_EQ(image, defaults_of(r.section));
      EXPECT_EQ(rams[i], image);
    } else {
      // The file-only sections' built-in defaults: 0xFF after the header (section 14: its
      // bytes 8 to 11 zero).
      for (size_t at = HEE_HEADER_SIZE; at < image.size(); ++at) {
        const u8 want = r.section == 14 && at < 12 ? 0x00 : 0xFF;
        ASSERT_EQ(image[at], want) << "byte " << at;
      }
    }
  }
  static size_t created, loaded;
  vk_Run(sections(0xFFFFFEFF, false), [] { vk_WaitPowerOn(); });
  created = traces_with("created");
  loaded = traces_with("loaded from the main file (sequence words 3 and 2)");
  EXPECT_EQ(created, 0u);
  EXPECT_EQ(loaded, 29u) << "all but sections 5 and 6";
  EXPECT_EQ(traces_with("loaded from the main file (sequence words 1 and 0)"), 2u);
}

// A volume with no room left: the section's files cannot be written, and the start-up
// check says so instead of reporting them created.
TEST(ParameterManager, FilesAFullVolumeRefusesAreNotReportedAsCreated) {
  vk_Run(sections(0), [] {
    vk_WaitPowerOn();
    t_gfl_File* fill = gfl02_02Fopen("/sysv/fill.bin", "w");
    ASSERT_NE(fill, nullptr);
    std::vector<u8> chunk(2048, 0x5A);
    while (gfl02_04Fwrite(chunk.data(), 1, static_cast<u32>(chunk.size()), fill) == static_cast<s32>(chunk.size())) {
    }
    gfl02_01Fclose(fill);
  });
  vk_Run(sections(1u << kSmall, false), [] { vk_WaitPowerOn(); });
  EXPECT_EQ(traces_with("created"), 0u);
  EXPECT_EQ(traces_with("its backup could not be written"), 1u);
}

// ---- damaged files ------------------------------------------------------------------------------------------
// A file is damaged in place: bytes at an offset of the file replaced.
struct Damage {
  const char* what;
  u32 offset;  // in the file (the image starts at 4)
  std::vector<u8> bytes;
  u8 status;   // the check's status of the damaged file
};

const Damage kDamages[] = {
    {"a wrong checksum", 4, {0x00}, PMG_SECTION_BAD_CHECKSUM},
    {"a changed content byte", 4 + 20, {0x5A}, PMG_SECTION_BAD_CHECKSUM},
    {"a wrong size field", 6, {0x30, 0x00}, PMG_SECTION_BAD_SIZE},
    {"a wrong version", 5, {0x77}, PMG_SECTION_BAD_VERSION},
    {"a wrong signature", 8, {0x34, 0x34}, PMG_SECTION_BAD_SIGNATURE},
};

const Damage* g_main_damage = nullptr;
const Damage* g_backup_damage = nullptr;
constexpr t_hee_BlockNameId kBlock = HEE_BLOCK_NAME(kSmall, 1);

// A first boot writes block 1 of the small section through both files, then damages them.
void prepare_damaged_files() {
  vk_Run(sections(1u << kSmall), [] {
    vk_WaitPowerOn();
    const std::vector<u8> b = block_bytes(kBlock, 0x40);
    ASSERT_NE(hfd2_33SaveBlockNameInRamImageSemaphore(kBlock, b.data()), nullptr);
    char main_name[PMG_PATH_MAX], backup_name[PMG_PATH_MAX];
    pmg02_FileNames(kSmall, main_name, backup_name);
    if (g_main_damage != nullptr) {
      ASSERT_TRUE(vk_WriteAt(main_name, g_main_damage->offset, g_main_damage->bytes));
    }
    if (g_backup_damage != nullptr) {
      ASSERT_TRUE(vk_WriteAt(backup_name, g_backup_damage->offset, g_backup_damage->bytes));
    }
  });
}

// A damaged main file with a good backup: the RAM image ends with the backup's content and
// the main file becomes a byte copy of the backup, whatever the damage.
TEST(ParameterManager, ADamagedMainFileIsRepairedFromTheBackup) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.what);
    g_main_damage = &d;
    g_backup_damage = nullptr;
    prepare_damaged_files();
    static std::vector<u8> block;
    static Files after;
    vk_Run(sections(1u << kSmall, false), [] {
      vk_WaitPowerOn();
      block = ram_block(kBlock);
      after = files_of(kSmall);
    });
    EXPECT_EQ(block, block_bytes(kBlock, 0x40)) << "the backup's content in RAM";
    EXPECT_EQ(after.main_file, after.backup) << "the main file a byte copy of the backup";
    EXPECT_EQ(traces_with("main file bad (" + std::to_string(d.status) + "), loaded from the backup and repaired"), 1u);
  }
}

// Both files damaged: the defaults go into RAM and into both files, and the section's
// start-up status says its files had to be made anew (2).
TEST(ParameterManager, WithBothFilesDamagedTheDefaultsAreUsedAndReported) {
  struct Row {
    const Damage* main_damage;
    const Damage* backup_damage;
  };
  static const Row rows[] = {{&kDamages[0], &kDamages[0]}, {&kDamages[4], &kDamages[2]}, {&kDamages[1], &kDamages[3]}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.main_damage->what) + " and " + r.backup_damage->what);
    g_main_damage = r.main_damage;
    g_backup_damage = r.backup_damage;
    prepare_damaged_files();
    static std::vector<u8> ram;
    static Files after;
    static u8 status;
    vk_Run(sections(1u << kSmall, false), [] {
      vk_WaitPowerOn();
      ram = ram_of(kSmall);
      after = files_of(kSmall);
      status = s_hee_InitStatusBis.GprsAppliSection;
    });
    EXPECT_EQ(ram, defaults_of(kSmall));
    EXPECT_EQ(image_of(after.main_file), defaults_of(kSmall));
    EXPECT_EQ(image_of(after.backup), defaults_of(kSmall)) << "no damaged content left to pass a later check";
    EXPECT_EQ(status, PMG_SECTION_BAD_SIZE);
    EXPECT_EQ(traces_with("both files bad (" + std::to_string(r.main_damage->status) + ", " +
                          std::to_string(r.backup_damage->status) + "): defaults"),
              1u);
  }
  g_main_damage = g_backup_damage = nullptr;
}

// ---- the deferred write-back ---------------------------------------------------------------------------------
// Ten block writes within 55 ticks: the files are untouched until 55 ticks after the tenth,
// then each is rewritten once (the main file's sequence word 3 + 2, the backup its byte
// copy) holding the last bytes written.
TEST(ParameterManager, TenWritesWithin55TicksCauseOneRewrite) {
  static std::vector<u32> sequences_before;
  static u32 delay;
  static Files after;
  static std::vector<u8> last;
  sequences_before.clear();
  vk_Run(sections(1u << kSmall), [] {
    vk_WaitPowerOn();
    for (u8 i = 0; i < 10; ++i) {
      const t_hee_BlockNameId id = HEE_BLOCK_NAME(kSmall, static_cast<u8>(1 + i % 4));
      const std::vector<u8> b = block_bytes(id, static_cast<u8>(0x10 * i));
      ASSERT_NE(hfd2_31SaveBlockNameInRamImage(id, b.data()), nullptr);
      if (i < 9) vk_Sleep(5);
    }
    const u32 tenth = vk_Ticks();
    last = ram_of(kSmall);
    for (u32 t = 0; t < 100 && traces_with("written back") == 0; ++t) {
      sequences_before.push_back(sequence_of(files_of(kSmall).main_file));
      vk_Sleep(1);
    }
    delay = vk_Ticks() - tenth;
    vk_Sleep(100);
    after = files_of(kSmall);
  });
  EXPECT_GE(delay, PMG_FLUSH_TICKS);
  EXPECT_LE(delay, PMG_FLUSH_TICKS + 1);
  for (u32 s : sequences_before) ASSERT_EQ(s, 3u) << "untouched before the write-back";
  EXPECT_EQ(traces_with("section 21 written back"), 1u);
  EXPECT_EQ(traces_with("written back"), 1u);
  EXPECT_EQ(sequence_of(after.main_file), 5u) << "one rewrite";
  EXPECT_EQ(after.backup, after.main_file);
  EXPECT_EQ(image_of(after.main_file), last);
}

// A power cut at every flash write of the write-back: the next start finds a good main file
// or a good backup and loads the old content or the new, never the defaults.
TEST(ParameterManager, APowerCutDuringTheWriteBackLeavesAGoodFile) {
  struct Row {
    u8 section;
    t_hee_BlockNameId block;
  };
  static const Row rows[] = {{kSmall, HEE_BLOCK_NAME(kSmall, 2)}, {15, HEE_BLOCK_NAME(15, 40)}};
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.section));
    static const Row* row;
    row = &r;
    static std::vector<u8> image, old_block;
    vk_Run(sections(1u << r.section), [] {
      vk_WaitPowerOn();
      old_block = ram_block(row->block);
    });
    image.assign(nor_flash_data(vk_Flash()), nor_flash_data(vk_Flash()) + nor_flash_size(vk_Flash()));
    std::vector<std::string> bad;
    u32 cuts = 0;
    for (s64 n = 0; n < 400; ++n) {
      static s64 cut_at;
      cut_at = n;
      VkOptions o = sections(1u << r.section, false);
      o.before_boot = [] { std::copy(image.begin(), image.end(), nor_flash_data_for_test(vk_Flash())); };
      const MachineStop stop = vk_Run(o, [] {
        vk_WaitPowerOn();
        const std::vector<u8> b = block_bytes(row->block, 0xC0);
        hfd2_31SaveBlockNameInRamImage(row->block, b.data());
        nor_flash_cut_after_writes(vk_Flash(), cut_at);
      }, nullptr, 10 * VTIME_NS_PER_S);
      if (stop != MACHINE_STOP_HALT) break;  // the write-back ended before the cut
      ++cuts;
      static std::vector<u8> block;
      static bool powered;
      powered = false;
      block.clear();
      vk_Run(sections(1u << r.section, false), [] {
        vk_WaitPowerOn();
        powered = true;
        block = ram_block(row->block);
      }, nullptr, 10 * VTIME_NS_PER_S);
      const std::string at = "cut " + std::to_string(n) + ": ";
      if (!powered) bad.push_back(at + "no power-on");
      if (block != old_block && block != block_bytes(r.block, 0xC0)) bad.push_back(at + "neither old nor new content");
      if (traces_with("both files bad") != 0 || traces_with("recreated") != 0) bad.push_back(at + "defaults");
    }
    EXPECT_GT(cuts, 3u);
    EXPECT_TRUE(bad.empty()) << bad.front();
  }
}

// ---- the synchronous write ----------------------------------------------------------------------------------
// hfd2_33 returns once both files hold the block: the main file's sequence word is 2 more
// and the backup is its byte copy.
TEST(ParameterManager, ASynchronousWriteHasReachedBothFilesWhenItReturns) {
  static Files before, after;
  static std::vector<u8> written;
  static bool returned_ram;
  vk_Run(sections(1u << kSmall), [] {
    vk_WaitPowerOn();
    before = files_of(kSmall);
    const std::vector<u8> b = block_bytes(kBlock, 0x77);
    u8* at = hfd2_33SaveBlockNameInRamImageSemaphore(kBlock, b.data());
    after = files_of(kSmall);
    returned_ram = at == hfd2_30ReadBlockNameInRamImage(kBlock);
    written = b;
  });
  EXPECT_TRUE(returned_ram);
  EXPECT_EQ(sequence_of(after.main_file), sequence_of(before.main_file) + 2);
  EXPECT_EQ(after.backup, after.main_file);
  const t_hee_BlockName* e = pmg_BlockEntry(kBlock);
  const std::vector<u8> image = image_of(after.main_file);
  EXPECT_EQ(std::vector<u8>(image.begin() + e->v_BlockOffset, image.begin() + e->v_BlockOffset + e->v_BlockLength), written);
  EXPECT_EQ(pmg05_01CheckSectionImage(kSmall, image.data()), PMG_SECTION_VALID);
}

// ---- refusals -------------------------------------------------------------------------------------------------
// Requests PMG refuses: a read of a block longer than a message carries (the request comes
// back unchanged as 710A), an update of a block other than 0 (0xBC010401, nothing written,
// no answer) and a write of a block longer than a message carries (0xBC010304, no answer);
// a read of a short block is answered with its bytes.
TEST(ParameterManager, RequestsItRefuses) {
  struct Row {
    const char* what;
    t_OperationType operation;
    t_hee_BlockNameId block;
    u16 answer;       // 0: none
    u32 report;       // 0: none
  };
  static const Row rows[] = {
      {"a read of a 210-byte block", MOBI_PMG_READ_BLOCKNAME_REQ, HEE_BLOCK_NAME(30, 7), MOBI_PMG_READ_BLOCKNAME_ERR, 0},
      {"a read of a 244-byte section", MOBI_PMG_READ_BLOCKNAME_REQ, HEE_BLOCK_NAME(3, 0), MOBI_PMG_READ_BLOCKNAME_ERR, 0},
      {"a read of a short block", MOBI_PMG_READ_BLOCKNAME_REQ, kBlock, MOBI_PMG_READ_BLOCKNAME_CNF, 0},
      {"an update of block 5", MOBI_PMG_UPDATE_SECTION_REQ, HEE_BLOCK_NAME(30, 5), 0, PMG_ERR_UPDATE_NOT_SECTION},
      {"a write of a 210-byte block", MOBI_PMG_WRITE_BLOCKNAME_REQ, HEE_BLOCK_NAME(30, 7), 0, PMG_ERR_WRITE_TOO_LONG},
  };
  struct Seen {
    std::vector<VkMessage> answers;
    std::vector<u32> reports;
    u64 programs;
  };
  static std::vector<Seen> seen;
  static std::vector<std::vector<u8>> requests;
  static std::vector<u8> short_block;
  seen.clear();
  requests.clear();
  vk_Run(sections((1u << kSmall) | (1u << 30) | (1u << 3)), [] {
    vk_WaitPowerOn();
    short_block = ram_block(kBlock);
    for (const Row& r : rows) {
      const size_t before = g_vk_messages.size();
      const size_t reports_before = vk_NonFatalReports().size();
      const u64 programs_before = nor_chip_stats(board_nor_chip()).word_programs + nor_chip_stats(board_nor_chip()).buffer_programs;
      t_MsgHeader* m = nullptr;
      if (r.operation == MOBI_PMG_READ_BLOCKNAME_REQ) {
        auto* q = static_cast<t_pmg_ReadBlockNameReq*>(RtkGetMemory(sizeof(t_pmg_ReadBlockNameReq)));
        q->v_BlockName = r.block;
        m = &q->header;
      } else if (r.operation == MOBI_PMG_UPDATE_SECTION_REQ) {
        auto* q = static_cast<t_pmg_UpdateSectionReq*>(RtkGetMemory(sizeof(t_pmg_UpdateSectionReq)));
        q->v_BlockName = r.block;
        q->v_Reply = 1;
        m = &q->header;
      } else {
        auto* q = static_cast<t_pmg_WriteBlockNameReq*>(RtkGetMemory(sizeof(t_pmg_WriteBlockNameReq)));
        q->v_BlockName = r.block;
        q->v_Reply = 1;
        q->v_WriteMode = 1;
        std::memset(q->a_DataToWrite, 0x33, sizeof q->a_DataToWrite);
        m = &q->header;
      }
      Rtk05_2SendMsgToProcess(PMG_ENV_PROCESS, PMG_PROCESS, r.operation, m);
      const u8* b = reinterpret_cast<const u8*>(m);
      requests.emplace_back(b + sizeof(t_MsgHeader), b + m->v_Length);
      vk_Sleep(20);
      Seen s;
      s.answers.assign(g_vk_messages.begin() + static_cast<long>(before), g_vk_messages.end());
      const std::vector<u32> all = vk_NonFatalReports();
      s.reports.assign(all.begin() + static_cast<long>(reports_before), all.end());
      s.programs = nor_chip_stats(board_nor_chip()).word_programs + nor_chip_stats(board_nor_chip()).buffer_programs -
                   programs_before;
      seen.push_back(s);
    }
  });
  ASSERT_EQ(seen.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.what);
    const Seen& s = seen[i];
    if (r.answer == 0) {
      EXPECT_TRUE(s.answers.empty());
    } else {
      ASSERT_EQ(s.answers.size(), 1u);
      EXPECT_EQ(s.answers[0].operation, r.answer);
      const std::vector<u8> body(s.answers[0].bytes.begin() + sizeof(t_MsgHeader), s.answers[0].bytes.end());
      if (r.answer == MOBI_PMG_READ_BLOCKNAME_ERR) {
        EXPECT_EQ(body, requests[i]) << "the request unchanged";
      } else {
        const auto* cnf = reinterpret_cast<const t_pmg_ReadBlockNameCnf*>(s.answers[0].bytes.data());
        EXPECT_EQ(cnf->v_BlockName, r.block);
        EXPECT_EQ(std::vector<u8>(cnf->a_Data, cnf->a_Data + short_block.size()), short_block);
      }
    }
    EXPECT_EQ(s.reports, r.report == 0 ? std::vector<u32>{} : std::vector<u32>{r.report});
    if (r.report != 0) {
      EXPECT_EQ(s.programs, 0u) << "nothing written";
    }
  }
}

}  // namespace
