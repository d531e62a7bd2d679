// The parameter manager's section resets and the PC tool's section requests, with the
// storage processes on the board's NOR flash: the application reset that ends in a restart,
// the reset types that do nothing, the tool reset's answers to MIS, the section status, and
// requests with a wrong length or section number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "hee_internal.h"
#include "kernel/rtk.h"
#include "platform/machine.h"
#include "storage/pmg.h"
#include "storage/pmg_program.h"
#include "storage/pmg_reset.h"
#include "storage_kit.h"

namespace {

constexpr u8 kCustom = 9;  // a section of the custom reset region

VkOptions all_sections() {
  VkOptions o;
  o.sections = 0xFFFFFEFF;
  return o;
}

void send(t_ProcessName from, t_OperationType op, u32 size, const std::vector<u8>& body) {
  auto* m = static_cast<u8*>(RtkGetMemory(size));
  std::memset(m + sizeof(t_MsgHeader), 0, size - sizeof(t_MsgHeader));
  if (!body.empty()) {
    std::memcpy(m + sizeof(t_MsgHeader), body.data(), std::min<size_t>(body.size(), size - sizeof(t_MsgHeader)));
  }
  Rtk05_2SendMsgToProcess(from, PMG_PROCESS, op, m);
}

// PMG in the test state: the factory test's start-up request after ENV's.
void enter_test_state() {
  vk_WaitPowerOn();
  auto* req = static_cast<t_pmg_InitParamReq*>(RtkGetMemory(sizeof(t_pmg_InitParamReq)));
  req->v_SectionTable = 0;
  Rtk05_2SendMsgToProcess(VK_TAT_PROCESS, PMG_PROCESS, MOBI_PMG_INIT_PARAM_REQ, req);
  vk_Sleep(5);
}

u16 u16_at(const VkMessage& m, u32 at) { return static_cast<u16>(m.bytes[at] | (m.bytes[at + 1] << 8)); }

std::vector<u8> ram_of(u8 section) {
  const u8* r = hfd2_30ReadBlockNameInRamImage(HEE_BLOCK_NAME(section, 0));
  const u16 size = a_hee_BlockNameSectionsTables[section].p_Blocks[0].v_BlockLength;
  return r == nullptr ? std::vector<u8>() : std::vector<u8>(r, r + size);
}

std::vector<u8> defaults_of(u8 section) {
  std::vector<u8> d(a_hee_BlockNameSectionsTables[section].p_Blocks[0].v_BlockLength);
  pmg03_04GetSectionDefaultValue(section, d.data());
  return d;
}

// A block of the custom section changed away from its defaults.
void change_custom_section() {
  const t_hee_BlockNameId block = HEE_BLOCK_NAME(kCustom, 1);
  std::vector<u8> b(pmg_BlockEntry(block)->v_BlockLength, 0x5A);
  hfd2_31SaveBlockNameInRamImage(block, b.data());
}

// ---- the application reset --------------------------------------------------------------------------
TEST(SectionReset, AnApplicationResetOfType7EndsInTheVoiceResetsFatalRestart) {
  const MachineStop stop = vk_Run(all_sections(), [] {
    vk_WaitPowerOn();
    pmg10_02CE2pSectionResetInFlash(7);
  }, nullptr, 10 * VTIME_NS_PER_S);
  ASSERT_EQ(stop, MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), PMG_FATAL_RESET_VOICE);
  EXPECT_NE(vk_Traces("PMG").size(), 0u);
}

TEST(SectionReset, ResetTypesThatEndNothingLeaveTheHandsetRunning) {
  for (u8 type : {0, 12, 40}) {
    static u8 t;
    t = type;
    const MachineStop stop = vk_Run(all_sections(), [] {
      vk_WaitPowerOn();
      pmg10_02CE2pSectionResetInFlash(t);
    }, nullptr, 3 * VTIME_NS_PER_S);
    EXPECT_EQ(stop, MACHINE_STOP_TIME) << "type " << int(type);
  }
}

TEST(SectionReset, TheCustomResetIndicationResetsItsSectionsThenRestarts) {
  static std::vector<u8> changed;
  const MachineStop stop = vk_Run(all_sections(), [] {
    vk_WaitPowerOn();
    change_custom_section();
    changed = ram_of(kCustom);
    pmg10_02CE2pSectionResetInFlash(2);
  }, nullptr, 10 * VTIME_NS_PER_S);
  ASSERT_EQ(stop, MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), PMG_FATAL_RESET_CUSTOM);
  EXPECT_NE(changed, defaults_of(kCustom));
  EXPECT_EQ(ram_of(kCustom), defaults_of(kCustom)) << "the section back to its defaults";
}

// ---- the PC tool's requests ---------------------------------------------------------------------------
struct ToolReset {
  const char* what;
  u32 size;                 // of the request
  std::vector<u8> body;
  u16 type;                 // the answer's
  bool custom_reset;        // the custom section is back to its defaults
};

TEST(ToolRequests, TheToolResetAnswersMisWithTheTypeAndResult) {
  static const ToolReset cases[] = {
      {"type 2 does nothing", 9, {2}, 2, false},
      {"type 0 does nothing", 9, {0}, 0, false},
      {"type 16 does nothing", 9, {16}, 16, false},
      {"type 3 resets the custom region", 9, {3}, 3, true},
      {"a request without its type byte", 8, {}, 0xFF, false},
  };
  for (const ToolReset& c : cases) {
    SCOPED_TRACE(c.what);
    static const ToolReset* now;
    static std::vector<u8> after;
    now = &c;
    const MachineStop stop = vk_Run(all_sections(), [] {
      enter_test_state();
      change_custom_section();
      send(VK_TAT_PROCESS, MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_REQ, now->size, now->body);
      vk_Sleep(20);
      after = ram_of(kCustom);
    }, nullptr, 5 * VTIME_NS_PER_S);
    EXPECT_EQ(stop, MACHINE_STOP_TIME);
    EXPECT_TRUE(vk_Received(MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_ERR).empty());
    const std::vector<VkMessage> cnf = vk_Received(MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_CNF);
    ASSERT_EQ(cnf.size(), 1u);
    EXPECT_EQ(cnf[0].receiver, VK_MIS_PROCESS);
    ASSERT_EQ(cnf[0].bytes.size(), 12u);
    EXPECT_EQ(u16_at(cnf[0], 8), c.type);
    EXPECT_EQ(u16_at(cnf[0], 10), 0u) << "result";
    EXPECT_EQ(after == defaults_of(kCustom), c.custom_reset);
  }
}

struct Status {
  const char* what;
  u32 size;
  u8 number;        // section + 1
  u8 status;
  bool named;       // a file name is reported
};

TEST(ToolRequests, TheSwitchOffResetIsRefusedWithTheError) {
  vk_Run(all_sections(), [] {
    enter_test_state();
    send(VK_TAT_PROCESS, MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_REQ, 9, {7});
    vk_Sleep(20);
  }, nullptr, 3 * VTIME_NS_PER_S);
  EXPECT_TRUE(vk_Received(MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_CNF).empty());
  const std::vector<VkMessage> err = vk_Received(MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(u16_at(err[0], 8), 7u);
  EXPECT_EQ(u16_at(err[0], 10), PMG_TOOL_RESET_NOT_AVAILABLE);
}

TEST(ToolRequests, TheSectionStatusReportsTheFileOrSevenAndNoName) {
  static const Status cases[] = {
      {"a section with files", 9, 22, 0, true},
      {"section 0", 9, 1, 0, true},
      {"section 15", 9, 16, 0, true},
      {"the reserved section has no files", 9, 9, 7, false},
      {"section number 0", 9, 0, 7, false},
      {"a section number past the last", 9, 33, 7, false},
      {"a request without its section byte", 8, 0, 7, false},
  };
  for (const Status& c : cases) {
    SCOPED_TRACE(c.what);
    static const Status* now;
    now = &c;
    vk_Run(all_sections(), [] {
      enter_test_state();
      send(VK_TAT_PROCESS, MOBI_PMG_TAT_STATUS_SECTION_REQ, now->size, {now->number});
      vk_Sleep(20);
    }, nullptr, 3 * VTIME_NS_PER_S);
    const std::vector<VkMessage> cnf = vk_Received(MOBI_PMG_TAT_STATUS_SECTION_CNF);
    ASSERT_EQ(cnf.size(), 1u);
    EXPECT_EQ(cnf[0].receiver, VK_TAT_PROCESS);
    ASSERT_EQ(cnf[0].bytes.size(), sizeof(t_pmg_TatStatusSectionCnf));
    t_pmg_TatStatusSectionCnf got;
    std::memcpy(&got, cnf[0].bytes.data(), sizeof got);
    EXPECT_EQ(got.v_SectionStatus, c.status);
    const std::string name(got.a_SectionFileName, strnlen(got.a_SectionFileName, sizeof got.a_SectionFileName));
    EXPECT_EQ(!name.empty(), c.named) << name;
  }
}

// The tool's whole-section reads: the RAM record, the main file or the defaults, each a
// pool block of the section's size; what cannot be read is the error, with no data.
TEST(ToolRequests, ASectionIsReadFromRamFileOrDefaults) {
  struct Read {
    const char* what;
    u8 number;
    u8 mode;
    int source;  // 0 RAM, 1 main file, 2 defaults, -1 error
  };
  static const Read cases[] = {
      {"the RAM record", kCustom + 1, 0, 0},
      {"the main file", kCustom + 1, 1, 1},
      {"the defaults", kCustom + 1, 2, 2},
      {"the RAM record of a file-only section", 13, 0, -1},
      {"the main file of a file-only section", 13, 1, 1},
      {"an unknown mode", kCustom + 1, 3, -1},
      {"section number 0", 0, 0, -1},
      {"the reserved section", 9, 2, -1},
  };
  struct Outcome {
    size_t confirms = 0, errors = 0;
    std::vector<u8> got, expected;
  };
  static Outcome outcomes[std::size(cases)];
  // One boot: the requests change nothing, so each case reads the same store.
  vk_Run(all_sections(), [] {
    enter_test_state();
    change_custom_section();  // RAM now differs from the defaults and the files
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Read& c = cases[i];
      Outcome& o = outcomes[i];
      o = Outcome{};
      const size_t confirms = vk_Received(MOBI_PMG_TAT_READ_SECTION_CNF).size();
      const size_t errors = vk_Received(MOBI_PMG_TAT_READ_SECTION_ERR).size();
      send(VK_TAT_PROCESS, MOBI_PMG_TAT_READ_SECTION_REQ, sizeof(t_pmg_TatReadSectionReq), {c.number, c.mode});
      vk_Sleep(20);
      const std::vector<VkMessage> cnf = vk_Received(MOBI_PMG_TAT_READ_SECTION_CNF);
      o.confirms = cnf.size() - confirms;
      o.errors = vk_Received(MOBI_PMG_TAT_READ_SECTION_ERR).size() - errors;
      if (o.confirms != 1) continue;
      const u8 section = static_cast<u8>(c.number - 1);
      const u16 size = a_hee_BlockNameSectionsTables[section].p_Blocks[0].v_BlockLength;
      const auto answer = vk_As<t_pmg_TatReadSectionCnf>(cnf.back());
      o.got.assign(answer.a_Data, answer.a_Data + size);
      RtkReleaseMemory(answer.a_Data);
      if (c.source == 0) o.expected = ram_of(section);
      if (c.source == 2) o.expected = defaults_of(section);
      if (c.source == 1) {
        char main_name[PMG_PATH_MAX], backup_name[PMG_PATH_MAX];
        pmg02_FileNames(section, main_name, backup_name);
        const std::vector<u8> file = vk_ReadFile(main_name);
        if (file.size() >= 4u + size) o.expected.assign(file.begin() + 4, file.begin() + 4 + size);
      }
    }
  }, nullptr, 10 * VTIME_NS_PER_S);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Read& c = cases[i];
    const Outcome& o = outcomes[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(o.confirms, c.source >= 0 ? 1u : 0u);
    EXPECT_EQ(o.errors, c.source >= 0 ? 0u : 1u);
    if (c.source >= 0) {
      ASSERT_FALSE(o.expected.empty());
      EXPECT_EQ(o.got, o.expected);
    }
    if (c.source == 0) {
      EXPECT_NE(o.got, defaults_of(kCustom)) << "the changed RAM record, not the defaults";
    }
  }
}

// Whole-section writes and updates between RAM, the two files and the defaults.
TEST(ToolRequests, SectionWritesAndUpdatesMoveTheImageBetweenRamFilesAndDefaults) {
  static std::vector<std::string> log;
  static std::vector<u32> reports;
  log.clear();
  vk_Run(all_sections(), [] {
    enter_test_state();
    char main_name[PMG_PATH_MAX], backup_name[PMG_PATH_MAX];
    pmg02_FileNames(kCustom, main_name, backup_name);
    const u16 size = a_hee_BlockNameSectionsTables[kCustom].p_Blocks[0].v_BlockLength;
    auto file_of = [size](const char* name) {
      const std::vector<u8> f = vk_ReadFile(name);
      return f.size() < 4u + size ? std::vector<u8>() : std::vector<u8>(f.begin() + 4, f.begin() + 4 + size);
    };
    std::vector<u8> image = defaults_of(kCustom);
    std::fill(image.begin() + 8, image.end(), 0xA5);
    auto write = [&](u8 mode) {
      auto* data = static_cast<u8*>(RtkGetMemory(size));
      std::memcpy(data, image.data(), size);
      auto* r = static_cast<t_pmg_TatWriteSectionReq*>(RtkGetMemory(sizeof(t_pmg_TatWriteSectionReq)));
      r->v_SectionNumber = kCustom + 1;
      r->v_WriteMode = mode;
      r->a_Data = data;
      Rtk05_2SendMsgToProcess(VK_TAT_PROCESS, PMG_PROCESS, MOBI_PMG_TAT_WRITE_SECTION_REQ, r);
      vk_Sleep(20);
    };
    auto update = [](u8 mode) {
      send(VK_TAT_PROCESS, MOBI_PMG_TAT_UPDATE_SECTION_REQ, sizeof(t_pmg_TatUpdateSectionReq), {kCustom + 1, mode});
      vk_Sleep(20);
    };
    auto body = [](const std::vector<u8>& v) { return v.size() > 8 ? std::vector<u8>(v.begin() + 8, v.end()) : v; };
    const std::vector<u8> image_body = body(image), default_body = body(defaults_of(kCustom));
    auto where = [&](const char* step) {
      std::string line = step;
      for (const std::vector<u8>& v : {ram_of(kCustom), file_of(main_name), file_of(backup_name)}) {
        line += body(v) == image_body ? " image" : body(v) == default_body ? " defaults" : " other";
      }
      log.push_back(line);
    };
    where("start:");
    write(4);
    where("write 4 (the image into one file):");
    write(0);
    where("write 0 (RAM):");
    update(1);
    where("update 1 (RAM from the main file):");
    write(0);
    update(2);
    where("write 0, update 2 (RAM to defaults):");
    update(3);
    where("update 3 (defaults everywhere):");
    write(1);
    where("write 1 (RAM and both files):");
    update(2);
    update(0);
    where("update 2 then 0 (RAM into the files):");
    write(5);
    update(9);
    reports = vk_NonFatalReports();
  }, nullptr, 5 * VTIME_NS_PER_S);
  const std::vector<std::string> expected = {
      "start: defaults defaults defaults",
      "write 4 (the image into one file): defaults defaults image",
      "write 0 (RAM): image defaults image",
      "update 1 (RAM from the main file): defaults defaults image",
      "write 0, update 2 (RAM to defaults): defaults defaults image",
      "update 3 (defaults everywhere): defaults defaults defaults",
      "write 1 (RAM and both files): image image image",
      "update 2 then 0 (RAM into the files): defaults defaults defaults",
  };
  EXPECT_EQ(log, expected);
  EXPECT_EQ(vk_Received(MOBI_PMG_TAT_WRITE_SECTION_CNF).size(), 5u) << "modes 4, 0, 0, 1 and the unknown 5 are done";
  EXPECT_TRUE(vk_Received(MOBI_PMG_TAT_WRITE_SECTION_ERR).empty());
  EXPECT_EQ(vk_Received(MOBI_PMG_TAT_UPDATE_SECTION_CNF).size(), 6u);
  EXPECT_NE(std::find(reports.begin(), reports.end(), PMG_ERR_TAT_WRITE_MODE), reports.end());
  EXPECT_NE(std::find(reports.begin(), reports.end(), PMG_ERR_TAT_UPDATE_MODE), reports.end());
}

TEST(ToolRequests, OutsideTheTestStateTheToolsRequestsGetNoAnswer) {
  vk_Run(all_sections(), [] {
    vk_WaitPowerOn();  // ENV's start-up: the idle state
    change_custom_section();
    send(VK_TAT_PROCESS, MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_REQ, 9, {3});
    send(VK_TAT_PROCESS, MOBI_PMG_TAT_STATUS_SECTION_REQ, 9, {22});
    send(VK_TAT_PROCESS, MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_REQ, 24, {2, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    vk_Sleep(20);
  }, nullptr, 3 * VTIME_NS_PER_S);
  for (t_OperationType op : std::initializer_list<t_OperationType>{MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_CNF, MOBI_PMG_TAT_STATUS_SECTION_CNF,
                 MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_CNF, MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_ERR}) {
    EXPECT_TRUE(vk_Received(op).empty()) << std::hex << op;
  }
}

// ---- settings programming ------------------------------------------------------------------------------
std::vector<u8> fields(u16 item, u8 option1) { return {u8(item), u8(item >> 8), 0, 0, option1, 0, 0, 0}; }

std::vector<u8> with(std::vector<u8> a, const std::vector<u8>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<u8> bt_block() {
  const u8* b = hfd2_30ReadBlockNameInRamImage(0x1701);
  return b == nullptr ? std::vector<u8>() : std::vector<u8>(b, b + pmg_BlockEntry(0x1701)->v_BlockLength);
}

TEST(SettingsProgramming, TheBluetoothAddressIsProgrammedTwiceAndReadsBackEqual) {
  static const std::vector<u8> address = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  static std::vector<u8> block_after;
  vk_Run(all_sections(), [] {
    enter_test_state();
    const std::vector<u8> request = with(fields(PMG_ITEM_SETTINGS, PMG_SETTINGS_BT_ADDRESS), address);
    for (int i = 0; i < 2; ++i) {
      send(VK_TAT_PROCESS, MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_REQ, 8 + u32(request.size()), request);
      vk_Sleep(5);
    }
    send(VK_TAT_PROCESS, MOBI_PMG_TAT_IMEI_PROGRAM_READ_SECTION_REQ, 16, fields(PMG_ITEM_SETTINGS, PMG_SETTINGS_BT_ADDRESS));
    vk_Sleep(5);
    block_after = bt_block();
  }, nullptr, 3 * VTIME_NS_PER_S);
  EXPECT_EQ(vk_Received(MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_CNF).size(), 2u);
  EXPECT_TRUE(vk_Received(MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_ERR).empty());
  const std::vector<VkMessage> read = vk_Received(MOBI_PMG_TAT_IMEI_PROGRAM_READ_SECTION_CNF);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].receiver, VK_MIS_PROCESS);
  ASSERT_EQ(read[0].bytes.size(), 16u + address.size());
  EXPECT_EQ(std::vector<u8>(read[0].bytes.begin() + 16, read[0].bytes.end()), address);
  ASSERT_GE(block_after.size(), address.size());
  EXPECT_EQ(std::vector<u8>(block_after.begin(), block_after.begin() + 8), address);
}

struct BadProgram {
  const char* what;
  t_OperationType op;
  std::vector<u8> body;
  t_OperationType answer;  // with error 170, or the confirm
};

TEST(SettingsProgramming, OtherItemsAndShortRequestsGetTheErrorAndChangeNothing) {
  static const BadProgram cases[] = {
      {"item 17 is accepted without action", MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_REQ,
       with(fields(PMG_ITEM_CHECKSUMS, 0), {9, 9, 9, 9}), MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_CNF},
      {"item 19 is unknown", MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_REQ, with(fields(19, 0), {1, 2, 3, 4}),
       MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_ERR},
      {"a request shorter than its fields", MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_REQ, {2, 0, 0, 0},
       MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_ERR},
      {"an address of six bytes", MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_REQ,
       with(fields(PMG_ITEM_SETTINGS, PMG_SETTINGS_BT_ADDRESS), {1, 2, 3, 4, 5, 6}), MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_ERR},
      {"settings group 7 is unknown", MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_REQ,
       with(fields(PMG_ITEM_SETTINGS, 7), {1, 2, 3, 4, 5, 6, 7, 8}), MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_ERR},
      {"a read of item 19", MOBI_PMG_TAT_IMEI_PROGRAM_READ_SECTION_REQ, fields(19, 0),
       MOBI_PMG_TAT_IMEI_PROGRAM_READ_SECTION_ERR},
      {"a read shorter than its fields", MOBI_PMG_TAT_IMEI_PROGRAM_READ_SECTION_REQ, {2, 0},
       MOBI_PMG_TAT_IMEI_PROGRAM_READ_SECTION_ERR},
  };
  for (const BadProgram& c : cases) {
    SCOPED_TRACE(c.what);
    static const BadProgram* now;
    static std::vector<u8> before, after;
    now = &c;
    vk_Run(all_sections(), [] {
      enter_test_state();
      before = bt_block();
      send(VK_TAT_PROCESS, now->op, 8 + u32(now->body.size()), now->body);
      vk_Sleep(5);
      after = bt_block();
    }, nullptr, 3 * VTIME_NS_PER_S);
    EXPECT_EQ(after, before) << "nothing changed";
    const std::vector<VkMessage> got = vk_Received(c.answer);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].receiver, VK_MIS_PROCESS);
    if (c.answer != MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_CNF) {
      ASSERT_EQ(got[0].bytes.size(), sizeof(t_pmg_TatProgramErr));
      EXPECT_EQ(u16_at(got[0], 16), PMG_PROGRAM_ERR_ITEM);
    }
  }
}

}  // namespace
