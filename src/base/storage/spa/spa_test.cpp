// The application file services with MEA and the storage processes on the board's NOR
// flash: files of application 0x1C01 (whose directory is the parameter volume's root) in
// its subdirectory "dt", by name and by position, the error causes of the requests, an
// unreadable stored name replaced by one made of its position, and piece-by-piece
// transfers that keep their file open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel/rtk.h"
#include "mmi_files/gfl.h"
#include "storage/mea.h"
#include "storage/spa.h"
#include "storage_kit.h"

namespace {

constexpr u16 kApp = 0x1C01;
constexpr const char* kDir = "/sysv/dt";

VkOptions volumes_only() {
  VkOptions o;
  o.sections = 0;
  return o;
}

// A request's name: element 0 the count, then the UTF-16 units.
void set_name(u16* field, const std::u16string& name) {
  std::memset(field, 0, SPA_NAME_UNITS * sizeof(u16));
  field[0] = static_cast<u16>(name.size());
  for (size_t i = 0; i < name.size() && i < SPA_NAME_MAX; ++i) field[i + 1] = name[i];
}

std::u16string name_of(const u16* field) {
  return field[0] > SPA_NAME_MAX ? u"<bad count>" : std::u16string(field + 1, field + 1 + field[0]);
}

template <class T>
T request(u16 app = kApp, u8 subdirectory = SPA_SUBDIRECTORY_DT) {
  T r{};
  r.v_ApplicationID = app;
  r.v_SubDirectory = subdirectory;
  return r;
}

template <class T>
VkMessage ask(u16 op, const T& r) {
  return vk_Ask(SPA_PROCESS, op, &r, sizeof r, {static_cast<u16>(op + 1), static_cast<u16>(op + 2)});
}

// "ok", or "err <select>/<cause>", from the answer's plain error record or the record of
// its kind.
template <class Err = t_spa_MapiErr>
std::string outcome(const VkMessage& m) {
  if (m.operation == 0) return "none";
  if ((m.operation & 7) == 1) return "ok";
  const Err e = vk_As<Err>(m);
  return "err " + std::to_string(e.v_Cause_Select) + "/" + std::to_string(e.v_Cause);
}

std::string create(const std::u16string& name, const std::string& data, u16 app = kApp, u8 sub = SPA_SUBDIRECTORY_DT) {
  static std::string keep[64];
  static u32 next;
  std::string& stored = keep[next++ % 64];
  stored = data;
  auto r = request<t_spa_MapiCreateReq>(app, sub);
  set_name(r.a_Filename, name);
  r.a_DataBlock[0] = t_spa_DataBlock{reinterpret_cast<u8*>(stored.data()), static_cast<u32>(stored.size())};
  r.v_NumberOfDataBlock = 1;
  return outcome<t_spa_MapiSaveErr>(ask(MAPI_SPA_CREATE_REQ, r));
}

std::string file(const std::string& name) {
  const std::vector<u8> v = vk_ReadFile(std::string(kDir) + "/" + name);
  return std::string(v.begin(), v.end());
}

bool exists(const std::string& name) {
  t_gfl_Stat s{};
  return gfl05_06Stat((std::string(kDir) + "/" + name).c_str(), &s) == 0;
}

u32 mea_asked() {
  u32 n = 0;
  for (const std::string& t : vk_Traces("SPA")) n += t.find("directory asked of MEA") != std::string::npos ? 1 : 0;
  return n;
}

std::string pattern(u32 size) {
  std::string s(size, '\0');
  for (u32 i = 0; i < size; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

void boot_with_dt(std::function<void()> body) {
  static std::function<void()> b;
  b = std::move(body);
  vk_Run(volumes_only(), [] {
    vk_WaitPowerOn();
    vk_Sleep(5);
    ASSERT_EQ(gfl05_03Mkdir(kDir, 4088), 0);
    b();
  });
}

// ---- tests ----------------------------------------------------------------------------------------------------

// Files by name and by position: created, counted, found, read (with and without a
// buffer), sized, renamed, rewritten and deleted; MEA is asked for the directory once.
TEST(ApplicationFiles, ByNameAndByPosition) {
  static std::vector<std::string> got;
  static std::string one_after, uno_after, two_read, big_read;
  static u32 asked;
  static u16 two_index;
  static std::u16string two_name;
  static u32 sizes[2];
  boot_with_dt([] {
    auto status = [] {
      const VkMessage m = ask(MAPI_SPA_GET_STATUS_LIST_REQ, request<t_spa_MapiStatusListReq>());
      return m.operation == MAPI_SPA_GET_STATUS_LIST_CNF
                 ? "files " + std::to_string(vk_As<t_spa_MapiStatusListCnf>(m).v_NumberOfFile)
                 : outcome(m);
    };
    got.push_back(status());
    got.push_back(create(u"one.txt", "hello"));
    got.push_back(create(u"one.txt", "other"));  // cause 4, the file unchanged
    got.push_back(create(u"two", pattern(1024)));
    got.push_back(create(u"three", pattern(1025)));
    got.push_back(status());
    one_after = file("one.txt");
    // Read without a buffer: 1,024 bytes come in a new block, 1,025 are refused.
    auto read = [](const std::u16string& name, u16 index, u8* buffer, u32 length, std::string* out) {
      auto r = request<t_spa_MapiReadReq>();
      set_name(r.a_Filename, name);
      r.v_Index = index;
      r.s_DataBlock = t_spa_DataBlock{buffer, length};
      const VkMessage m = ask(MAPI_SPA_READ_REQ, r);
      if (m.operation != MAPI_SPA_READ_CNF) return outcome<t_spa_MapiReadErr>(m);
      const t_spa_DataBlock b = vk_As<t_spa_MapiReadCnf>(m).s_DataBlock;
      *out = std::string(reinterpret_cast<const char*>(b.p_Data), b.v_DataLength);
      if (buffer == nullptr) RtkReleaseMemory(b.p_Data);
      return std::string("ok");
    };
    got.push_back(read(u"two", 0, nullptr, 0, &two_read));
    std::string ignored;
    got.push_back(read(u"three", 0, nullptr, 0, &ignored));
    static u8 buffer[2000];
    got.push_back(read(u"three", 0, buffer, sizeof buffer, &big_read));
    // The position of "two", its name back, and a read by that position.
    auto index = request<t_spa_MapiGetFileIndexReq>();
    set_name(index.a_Filename, u"two");
    const VkMessage im = ask(MAPI_SPA_GET_FILE_INDEX_REQ, index);
    two_index = vk_As<t_spa_MapiGetFileIndexCnf>(im).v_IndexOfFile;
    auto fname = request<t_spa_MapiGetFileNameReq>();
    fname.v_IndexOfFile = two_index;
    two_name = name_of(vk_As<t_spa_MapiGetFileNameCnf>(ask(MAPI_SPA_GET_FILENAME_REQ, fname)).a_Filename);
    std::string by_position;
    got.push_back(read(u"", two_index, buffer, 10, &by_position) + " " + by_position);
    // Sizes by name and by position.
    auto size = request<t_spa_MapiGetFileSizeReq>();
    set_name(size.a_Filename, u"three");
    sizes[0] = vk_As<t_spa_MapiGetFileSizeCnf>(ask(MAPI_SPA_GET_FILE_SIZE_REQ, size)).v_FileSize;
    set_name(size.a_Filename, u"");
    size.v_Index = two_index;
    sizes[1] = vk_As<t_spa_MapiGetFileSizeCnf>(ask(MAPI_SPA_GET_FILE_SIZE_REQ, size)).v_FileSize;
    // Rename by name, rewrite the start, delete by position.
    auto rename = request<t_spa_MapiRenameReq>();
    set_name(rename.a_FilenameOld, u"one.txt");
    set_name(rename.a_FilenameNew, u"uno");
    got.push_back(outcome(ask(MAPI_SPA_RENAME_REQ, rename)));
    static std::string hel = "HEL";
    auto modify = request<t_spa_MapiModifyReq>();
    set_name(modify.a_Filename, u"uno");
    modify.a_DataBlock[0] = t_spa_DataBlock{reinterpret_cast<u8*>(hel.data()), 3};
    modify.v_NumberOfDataBlock = 1;
    got.push_back(outcome<t_spa_MapiSaveErr>(ask(MAPI_SPA_MODIFY_REQ, modify)));
    uno_after = file("uno");
    // A rename may move a name in the directory's order: the position is asked again.
    const u16 now = vk_As<t_spa_MapiGetFileIndexCnf>(ask(MAPI_SPA_GET_FILE_INDEX_REQ, index)).v_IndexOfFile;
    auto del = request<t_spa_MapiDeleteReq>();
    del.v_Index = now;
    got.push_back(outcome(ask(MAPI_SPA_DELETE_REQ, del)));
    got.push_back(exists("two") ? "two kept" : "two gone");
    got.push_back(status());
    // The directory's own bytes, as MEA measures them.
    const VkMessage ds = ask(MAPI_SPA_GET_DIRECTORY_SIZE_REQ, request<t_spa_MapiGetDirectorySizeReq>());
    got.push_back("dir " + std::to_string(vk_As<t_spa_MapiGetDirectorySizeCnf>(ds).v_DirectorySize));
    asked = mea_asked();
  });
  const std::vector<std::string> expected = {
      "files 0", "ok", "err 180/4", "ok", "ok", "files 3", "ok", "err 180/19", "ok", "ok abcdefghij",
      "ok",      "ok", "ok",        "two gone", "files 2", "dir 1030",
  };
  EXPECT_EQ(got, expected);
  EXPECT_EQ(one_after, "hello") << "a create of an existing file leaves it";
  EXPECT_EQ(two_read, pattern(1024));
  EXPECT_EQ(big_read, pattern(1025));
  EXPECT_EQ(two_name, u"two");
  EXPECT_EQ(sizes[0], 1025u);
  EXPECT_EQ(sizes[1], 1024u);
  EXPECT_EQ(uno_after, "HELlo") << "the rewrite starts at the file's start";
  EXPECT_EQ(asked, 1u) << "one application: its directory asked of MEA once";
}

// Every refusal with its cause, and nothing made outside the directory.
TEST(ApplicationFiles, RefusedRequests) {
  struct Row {
    const char* what;
    std::u16string name;
    u16 index;
    u8 subdirectory;
    u16 app;
    const char* answer;
  };
  static const std::u16string long_name(52, u'x');
  static const Row rows[] = {
      {"subdirectory 2", u"a", 0, 2, kApp, "err 180/10"},
      {"neither name nor index", u"", 0, 1, kApp, "err 180/2"},
      {"52 characters", long_name, 0, 1, kApp, "err 180/1"},
      {"a separator", u"a/b", 0, 1, kApp, "err 180/14"},
      {"a backslash", u"a\\b", 0, 1, kApp, "err 180/14"},
      {"up a level", u"..", 0, 1, kApp, "err 180/14"},
      {"a path up", u"../escape", 0, 1, kApp, "err 180/14"},
      {"a zero character", std::u16string(u"a\0b", 3), 0, 1, kApp, "err 180/14"},
      {"a lone surrogate", std::u16string(1, char16_t(0xD800)), 0, 1, kApp, "err 180/14"},
      {"index 5 of 3 files and 2 directories", u"", 5, 1, kApp, "err 180/3"},
      {"no such file", u"nothing", 0, 1, kApp, "err 180/13"},
      {"an application whose volume is absent", u"a", 0, 1, 0x2001, "err 180/5"},
      {"an application with no directory", u"a", 0, 1, 0x1234, "err 180/5"},
  };
  static std::vector<std::string> got;
  static std::string renamed_up, escaped;
  static std::string block_without_data;
  boot_with_dt([] {
    for (const char* f : {"f1", "f2", "f3"}) create(std::u16string(f, f + 2), "x");
    gfl05_03Mkdir("/sysv/dt/d1", 4088);
    gfl05_03Mkdir("/sysv/dt/d2", 4088);
    for (const Row& r : rows) {
      auto del = request<t_spa_MapiDeleteReq>(r.app, r.subdirectory);
      set_name(del.a_Filename, r.name);
      del.v_Index = r.index;
      got.push_back(outcome(ask(MAPI_SPA_DELETE_REQ, del)));
    }
    auto rename = request<t_spa_MapiRenameReq>();
    set_name(rename.a_FilenameOld, u"f1");
    set_name(rename.a_FilenameNew, u"../up");
    renamed_up = outcome(ask(MAPI_SPA_RENAME_REQ, rename));
    escaped = create(u"../out", "x", kApp, SPA_SUBDIRECTORY_DT);
    auto block = request<t_spa_MapiReadBlockReq>();
    set_name(block.a_Filename, u"f1");
    block.s_ShortDataBlock = t_spa_ShortDataBlock{nullptr, 10};
    block_without_data = outcome<t_spa_MapiBlockErr>(ask(MAPI_SPA_READ_BLOCK_REQ, block));
  });
  ASSERT_EQ(got.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(got[i], rows[i].answer) << rows[i].what;
  EXPECT_EQ(renamed_up, "err 180/14");
  EXPECT_EQ(escaped, "err 180/14");
  EXPECT_EQ(block_without_data, "err 180/19");
}

// A stored name that UCS-2 cannot carry: the file-name request renames the file after its
// position ("005-00" for the fifth) and gives that name.
TEST(ApplicationFiles, AnUnreadableStoredNameIsReplaced) {
  static std::vector<std::u16string> names;
  static bool old_gone, new_there;
  static std::string content;
  boot_with_dt([] {
    // A character beyond U+FFFF: well-formed UTF-8, but no UCS-2 name. The directory
    // lists the newest first, so the file made first is the fifth.
    const std::string odd = "/sysv/dt/\xF0\x9F\x98\x80.txt";
    t_gfl_File* f = gfl02_02Fopen(odd.c_str(), "w");
    ASSERT_NE(f, nullptr);
    gfl02_04Fwrite("kept", 1, 4, f);
    gfl02_01Fclose(f);
    for (const char* n : {"f1", "f2", "f3", "f4"}) create(std::u16string(n, n + 2), "x");
    for (u16 i = 1; i <= 5; ++i) {
      auto r = request<t_spa_MapiGetFileNameReq>();
      r.v_IndexOfFile = i;
      const VkMessage m = ask(MAPI_SPA_GET_FILENAME_REQ, r);
      names.push_back(m.operation == MAPI_SPA_GET_FILENAME_CNF ? name_of(vk_As<t_spa_MapiGetFileNameCnf>(m).a_Filename)
                                                               : u"?");
    }
    t_gfl_Stat s{};
    old_gone = gfl05_06Stat(odd.c_str(), &s) != 0;
    new_there = exists("005-00");
    content = file("005-00");
  });
  EXPECT_EQ(names, std::vector<std::u16string>({u"f4", u"f3", u"f2", u"f1", u"005-00"}));
  EXPECT_TRUE(old_gone);
  EXPECT_TRUE(new_there);
  EXPECT_EQ(content, "kept");
}

// A read in three pieces (more, more, last) keeps the file open: a request sent between
// the pieces waits until the last one. A rewrite in two pieces writes where it is told.
TEST(ApplicationFiles, PieceByPieceTransfers) {
  static std::vector<std::string> pieces;
  static std::string waited, after, rewritten;
  boot_with_dt([] {
    create(u"big", pattern(2500));
    static u8 buffer[3][1000];
    const u8 last[3] = {1, 1, 0};
    for (u32 i = 0; i < 3; ++i) {
      auto r = request<t_spa_MapiReadBlockReq>();
      set_name(r.a_Filename, u"big");
      r.s_ShortDataBlock = t_spa_ShortDataBlock{buffer[i], 1000};
      r.v_Position = i * 1000;
      r.v_LastBlock = last[i];
      const VkMessage m = ask(MAPI_SPA_READ_BLOCK_REQ, r);
      const auto c = vk_As<t_spa_MapiReadBlockCnf>(m);
      pieces.push_back(outcome<t_spa_MapiBlockErr>(m) + " " + std::to_string(c.v_Position) + " " +
                       std::to_string(c.s_ShortDataBlock.v_DataLength) + " " +
                       (std::string(reinterpret_cast<char*>(buffer[i]), c.s_ShortDataBlock.v_DataLength) ==
                                pattern(2500).substr(i * 1000, c.s_ShortDataBlock.v_DataLength)
                            ? "same"
                            : "differs"));
      if (i == 0) {
        auto st = request<t_spa_MapiStatusListReq>();
        const VkMessage s = vk_Ask(SPA_PROCESS, MAPI_SPA_GET_STATUS_LIST_REQ, &st, sizeof st,
                                   {MAPI_SPA_GET_STATUS_LIST_CNF, MAPI_SPA_GET_STATUS_LIST_ERR}, 20);
        waited = s.operation == 0 ? "waits" : "answered";
      }
    }
    vk_Sleep(3);
    after = std::to_string(vk_ReceivedByMmi(MAPI_SPA_GET_STATUS_LIST_CNF).size());
    static std::string parts[2] = {"AAA", "BBB"};
    for (u32 i = 0; i < 2; ++i) {
      auto r = request<t_spa_MapiModifyBlockReq>();
      set_name(r.a_Filename, u"big");
      r.s_ShortDataBlock = t_spa_ShortDataBlock{reinterpret_cast<u8*>(parts[i].data()), 3};
      r.v_Position = 10 + 3 * i;
      r.v_LastBlock = i == 0 ? 2 : 0;  // any nonzero value: more pieces follow
      pieces.push_back(outcome<t_spa_MapiBlockErr>(ask(MAPI_SPA_MODIFY_BLOCK_REQ, r)));
    }
    rewritten = file("big");
  });
  EXPECT_EQ(pieces, std::vector<std::string>({"ok 0 1000 same", "ok 1000 1000 same", "ok 2000 500 same", "ok", "ok"}));
  EXPECT_EQ(waited, "waits");
  EXPECT_EQ(after, "1") << "answered once the last piece closed the file";
  std::string expected = pattern(2500);
  expected.replace(10, 6, "AAABBB");
  EXPECT_EQ(rewritten, expected);
}

// The name conversions: UCS-2 names to stored UTF-8 and back, with their results.
TEST(ApplicationFiles, NameConversions) {
  struct Row {
    const char* utf8;
    u8 result;
    size_t units;
  };
  static const Row rows[] = {
      {"plain", 1, 5},
      {"\xC3\xA9t\xC3\xA9", 1, 3},         // é t é
      {"\xE2\x82\xAC", 1, 1},              // the euro sign, three bytes, one unit
      {"\xF0\x9F\x98\x80", 0, 0},          // beyond UCS-2
      {"\xC0\xAF", 0, 0},                  // an overlong '/'
      {"\xFF", 0, 0},
  };
  static std::vector<std::pair<u8, size_t>> got;
  static u8 null_result;
  static u16 cut_count;
  static std::vector<u32> reports;
  vk_Run(volumes_only(), [] {
    for (const Row& r : rows) {
      u16 out[SPA_NAME_UNITS] = {};
      const u8 res = spa3_15ConvertUTF8ToUCS2(r.utf8, out);
      got.emplace_back(res, res == 1 ? out[0] : 0);
    }
    u16 out[SPA_NAME_UNITS] = {};
    null_result = spa3_15ConvertUTF8ToUCS2(nullptr, out);
    const std::string sixty(60, 'n');
    spa3_15ConvertUTF8ToUCS2(sixty.c_str(), out);
    cut_count = out[0];
    reports = vk_NonFatalReports();
  }, nullptr, VTIME_NS_PER_S);
  ASSERT_EQ(got.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(got[i].first, rows[i].result) << i;
    EXPECT_EQ(got[i].second, rows[i].units) << i;
  }
  EXPECT_EQ(null_result, 2);
  EXPECT_EQ(cut_count, SPA_NAME_MAX);
  EXPECT_NE(std::find(reports.begin(), reports.end(), SPA_ERR_NAME_CUT), reports.end());
  // UCS-2 to UTF-8: 51 three-byte characters do not fit a stored name.
  u16 in[SPA_NAME_UNITS] = {SPA_NAME_MAX};
  for (u32 i = 1; i <= SPA_NAME_MAX; ++i) in[i] = 0x20AC;
  char stored[SPA_POSIX_NAME];
  EXPECT_EQ(spa3_14ConvertUCS2ToUTF8(in, stored), 3);
  in[0] = 45;  // 135 bytes fit
  EXPECT_EQ(spa3_14ConvertUCS2ToUTF8(in, stored), 1);
  EXPECT_EQ(std::strlen(stored), 135u);
}

}  // namespace
