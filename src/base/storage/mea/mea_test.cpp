// The memory status process with the storage processes on the board's NOR flash: its
// owners told of volumes that come and go, application paths, directory, application and
// volume sizes against a plain walk of the same tree, content types, the shutdown with
// and without the charger, and its case-blind comparison.
#include "storage/ffs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "env/env.h"
#include "init/defense.h"
#include "kernel/rtk.h"
#include "mmi_files/gfl.h"
#include "storage/mea.h"
#include "storage/volman.h"
#include "storage_kit.h"

namespace {

VkOptions volumes_only() {
  VkOptions o;
  o.sections = 0;  // the power-on ends with the mount of category 1 ("/sysv", volume 0)
  return o;
}

// ---- requests, as the user interface's double sends them ----------------------------------------------------
VkMessage ask_path(u16 id) {
  t_mea_MapiGetApplicationPathReq r{};
  r.v_ApplicationId = id;
  return vk_Ask(MEA_PROCESS, MAPI_MEA_GET_APPLICATION_PATH_REQ, &r, sizeof r,
                {MAPI_MEA_GET_APPLICATION_PATH_CNF, MAPI_MEA_GET_APPLICATION_PATH_ERR});
}

// "cnf <path>" or "err <select>/<cause>" or "none".
std::string path_answer(const VkMessage& m) {
  if (m.operation == MAPI_MEA_GET_APPLICATION_PATH_CNF) {
    const char* p = vk_As<t_mea_MapiGetApplicationPathCnf>(m).p_DirPath;
    std::string s = "cnf " + std::string(p);
    RtkReleaseMemory(const_cast<char*>(p));
    return s;
  }
  if (m.operation == MAPI_MEA_GET_APPLICATION_PATH_ERR) {
    const auto e = vk_As<t_mea_MapiErr>(m);
    return "err " + std::to_string(e.v_CauseSelect) + "/" + std::to_string(e.v_Cause);
  }
  return "none";
}

std::string error_of(const VkMessage& m) {
  const auto e = vk_As<t_mea_MapiErr>(m);
  return "err " + std::to_string(e.v_CauseSelect) + "/" + std::to_string(e.v_Cause);
}

void volume_indication(u16 op, u8 volume) {
  auto* m = static_cast<t_VMVolAddIndMsgData*>(RtkGetMemory(sizeof(t_VMVolAddIndMsgData)));
  m->v_VolumeId = volume;
  Rtk05_2SendMsgToProcess(VK_MMI_PROCESS, MEA_PROCESS, op, m);
  vk_Sleep(2);
}

void send_header_only(u16 op) {
  auto* m = static_cast<t_mea_MapiHeaderOnly*>(RtkGetMemory(sizeof(t_mea_MapiHeaderOnly)));
  Rtk05_2SendMsgToProcess(VK_MMI_PROCESS, MEA_PROCESS, op, m);
}

// An indication's volume and identifiers, "v<volume>:<id>,<id>".
std::string listed(const VkMessage& m) {
  const auto ind = vk_As<t_mea_MapiAvailableDirInd>(m);
  std::string s = "v" + std::to_string(ind.v_VolumeId) + ":";
  for (u8 i = 0; i < ind.s_ApplicationIdList.v_ApplicationIdListNb; ++i) {
    char id[8];
    std::snprintf(id, sizeof id, "%s%04X", i == 0 ? "" : ",", unsigned(ind.s_ApplicationIdList.p_ApplicationIdList[i]));
    s += id;
  }
  return s;
}

// ---- a plain reference walk, with the file calls ---------------------------------------------------------------
struct Usage {
  u32 files = 0;
  u32 bytes = 0;
};
void reference_walk(const std::string& dir, Usage* u) {
  tffs::DIR* d = tffs::opendir(dir.c_str());
  ASSERT_NE(d, nullptr) << dir;
  std::vector<std::string> names;
  for (tffs::dirent* e; (e = tffs::readdir(d)) != nullptr;) names.emplace_back(e->d_name);
  tffs::closedir(d);
  for (const std::string& n : names) {
    if (n == "." || n == "..") continue;
    const std::string p = dir.back() == '/' ? dir + n : dir + "/" + n;
    struct tffs::stat s{};
    ASSERT_EQ(tffs::stat(p.c_str(), &s), 0) << p;
    if ((s.st_mode & tffs::FS_S_IFDIR) != 0) {
      reference_walk(p, u);
    } else {
      ++u->files;
      u->bytes += static_cast<u32>(s.st_size);
    }
  }
}

bool put(const std::string& path, u32 size) {
  t_gfl_File* f = gfl02_02Fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  std::vector<u8> data(size, 0x5A);
  const bool ok = size == 0 || gfl02_04Fwrite(data.data(), 1, size, f) == static_cast<s32>(size);
  return gfl02_01Fclose(f) == 0 && ok;
}

// /sysv/m: a (100) b (50), s/c (30), s/t/d (7).
void make_tree() {
  ASSERT_EQ(gfl05_03Mkdir("/sysv/m", 4088), 0);
  ASSERT_EQ(gfl05_03Mkdir("/sysv/m/s", 4088), 0);
  ASSERT_EQ(gfl05_03Mkdir("/sysv/m/s/t", 4088), 0);
  ASSERT_TRUE(put("/sysv/m/a", 100));
  ASSERT_TRUE(put("/sysv/m/b", 50));
  ASSERT_TRUE(put("/sysv/m/s/c", 30));
  ASSERT_TRUE(put("/sysv/m/s/t/d", 7));
}

// ---- tests ----------------------------------------------------------------------------------------------------------

// The owners hear of their directories: "/sysv" at power-on lists 0x1C01; a volume whose
// two entries share an owner gives one indication with both; its removal tells the owner,
// the volume manager's answer waits for the owner's, and a request meanwhile waits too.
TEST(MemoryStatus, OwnersAreToldOfVolumesThatComeAndGo) {
  static std::vector<std::string> available, removed;
  static size_t rsp_before_owner, rsp_after_owner;
  static std::string path_during_removal;
  static u8 rsp_volume;
  VkOptions o = volumes_only();
  o.mmi_lets_directories_go = false;  // the test answers for the owner
  vk_Run(o, [] {
    vk_WaitPowerOn();
    vk_Sleep(5);
    a_mea_ApplicationContentTypeDefinition[5].v_VolumeId = 5;  // entries 4 and 5 now share volume 5
    volume_indication(MOBI_VOLMAN_VOL_ADD_IND, 5);
    volume_indication(MOBI_VOLMAN_VOL_ADD_IND, 5);  // nothing new: no indication
    for (const VkMessage& m : vk_ReceivedByMmi(MAPI_MEA_AVAILABLE_DIR_IND)) available.push_back(listed(m));
    volume_indication(MOBI_VOLMAN_VOL_RM_IND, 5);
    for (const VkMessage& m : vk_ReceivedByMmi(MAPI_MEA_REMOVE_DIR_IND)) removed.push_back(listed(m));
    rsp_before_owner = vk_ReceivedByMmi(MOBI_VOLMAN_VOL_RM_RSP).size();
    // A path request while MEA waits for the owner is answered after it.
    t_mea_MapiGetApplicationPathReq r{};
    r.v_ApplicationId = 0x1C01;
    const VkMessage none = vk_Ask(MEA_PROCESS, MAPI_MEA_GET_APPLICATION_PATH_REQ, &r, sizeof r,
                                  {MAPI_MEA_GET_APPLICATION_PATH_CNF}, 20);
    path_during_removal = none.operation == 0 ? "waits" : "answered";
    send_header_only(MAPI_MEA_REMOVE_DIR_RSP);
    vk_Sleep(3);
    const std::vector<VkMessage> rsp = vk_ReceivedByMmi(MOBI_VOLMAN_VOL_RM_RSP);
    rsp_after_owner = rsp.size();
    rsp_volume = rsp.empty() ? 0xFF : vk_As<t_VMVolRmRspMsgData>(rsp.back()).v_VolumeId;
    path_during_removal += " then " + std::to_string(vk_ReceivedByMmi(MAPI_MEA_GET_APPLICATION_PATH_CNF).size());
  });
  EXPECT_EQ(available, std::vector<std::string>({"v0:1C01", "v5:2201,2A01"}));
  EXPECT_EQ(removed, std::vector<std::string>({"v5:2201,2A01"}));
  EXPECT_EQ(rsp_before_owner, 0u) << "the volume manager waits for the owner";
  EXPECT_EQ(rsp_after_owner, 1u);
  EXPECT_EQ(rsp_volume, 5);
  EXPECT_EQ(path_during_removal, "waits then 1");
}

// Application paths: the volume's path and the directory when the volume is there; cause
// 10 when it is not; cause 1 for identifiers with no directory or out of range.
TEST(MemoryStatus, ApplicationPaths) {
  struct Row {
    u16 id;
    const char* answer;
  };
  static const Row rows[] = {
      {0x1C01, "cnf /sysv/"},  {0x2001, "err 0/10"}, {0x2201, "err 0/10"}, {0x0000, "err 0/1"},
      {0x3002, "err 0/1"},     {0x1234, "err 0/1"},
  };
  static std::vector<std::string> got;
  vk_Run(volumes_only(), [] {
    vk_WaitPowerOn();
    vk_Sleep(5);
    for (const Row& r : rows) got.push_back(path_answer(ask_path(r.id)));
  });
  ASSERT_EQ(got.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(got[i], rows[i].answer) << std::hex << rows[i].id;
}

// Directory sizes (mode 1 counts only the directory's own files, mode 0 every file
// below in the total), application sizes and the volume's status against a plain walk
// of the same tree and the volume's statistics; the error causes of each request.
TEST(MemoryStatus, SizesMatchAPlainWalk) {
  static std::vector<std::string> got;
  static Usage sysv;
  static t_gfl_VolStat vs;
  static t_mea_MapiGetGlobalMemoryStatusCnf global;
  static std::vector<t_mea_DetailledMemoryStatus> details;
  static u32 app_size;
  vk_Run(volumes_only(), [] {
    vk_WaitPowerOn();
    vk_Sleep(5);
    make_tree();
    auto dir = [](const char* path, u8 mode) {
      t_mea_MapiGetDirectorySizeReq r{};
      r.p_DirPath = path;
      r.v_Mode = mode;
      const VkMessage m = vk_Ask(MEA_PROCESS, MAPI_MEA_GET_DIRECTORY_SIZE_REQ, &r, sizeof r,
                                 {MAPI_MEA_GET_DIRECTORY_SIZE_CNF, MAPI_MEA_GET_DIRECTORY_SIZE_ERR});
      if (m.operation != MAPI_MEA_GET_DIRECTORY_SIZE_CNF) return error_of(m);
      const auto c = vk_As<t_mea_MapiGetDirectorySizeCnf>(m);
      return std::to_string(c.s_DirectorySize.v_MemoryUsed) + "/" + std::to_string(c.s_DirectorySize.v_TotalMemoryUsed);
    };
    got.push_back(dir("/sysv/m", MEA_MODE_THIS_DIRECTORY));
    got.push_back(dir("/sysv/m", MEA_MODE_WITH_SUBDIRECTORIES));
    got.push_back(dir("/sysv/m/s", MEA_MODE_WITH_SUBDIRECTORIES));
    got.push_back(dir(nullptr, 0));
    got.push_back(dir("/sysv/none", 0));
    auto app = [](u16 id) {
      t_mea_MapiGetApplicationSizeReq r{};
      r.v_ApplicationId = id;
      const VkMessage m = vk_Ask(MEA_PROCESS, MAPI_MEA_GET_APPLICATION_SIZE_REQ, &r, sizeof r,
                                 {MAPI_MEA_GET_APPLICATION_SIZE_CNF, MAPI_MEA_GET_APPLICATION_SIZE_ERR});
      if (m.operation != MAPI_MEA_GET_APPLICATION_SIZE_CNF) return error_of(m);
      app_size = vk_As<t_mea_MapiGetApplicationSizeCnf>(m).v_MemoryUsed;
      return std::string("cnf");
    };
    got.push_back(app(0x0000));
    got.push_back(app(0x2001));
    got.push_back(app(0x7700));
    got.push_back(app(0x1C42));  // the group 0x1C: application 0x1C01's directory
    reference_walk("/sysv/", &sysv);
    ASSERT_EQ(gfl06_04Vstat("sysv", &vs), 0);
    auto status = [](u8 mode, u8 volume) {
      t_mea_MapiGetGlobalMemoryStatusReq r{};
      r.v_Mode = mode;
      r.v_VolumeId = volume;
      const VkMessage m = vk_Ask(MEA_PROCESS, MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_REQ, &r, sizeof r,
                                 {MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_CNF, MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_ERR});
      if (m.operation != MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_CNF) return error_of(m);
      global = vk_As<t_mea_MapiGetGlobalMemoryStatusCnf>(m);
      if (global.s_DetailledMemoryStatus != nullptr) {
        details.assign(global.s_DetailledMemoryStatus, global.s_DetailledMemoryStatus + MEA_NB_APPLICATIONS);
        RtkReleaseMemory(global.s_DetailledMemoryStatus);
      }
      return std::string("cnf");
    };
    got.push_back(status(0, 1));  // "/app": no such volume here
    got.push_back(status(0, 9));
    got.push_back(status(MEA_GLOBAL_WITH_DETAILS, 0));
  });
  const std::vector<std::string> expected = {"150/150", "150/187", "30/37", "err 0/1", "err 1/3", "err 0/0",
                                             "err 0/10", "err 0/0", "cnf", "err 1/8", "err 1/8", "cnf"};
  EXPECT_EQ(got, expected);
  EXPECT_GE(sysv.files, 4u);
  EXPECT_EQ(app_size, sysv.bytes) << "the application's directory is the volume's root";
  EXPECT_EQ(global.v_NbApplicationId, MEA_NB_APPLICATIONS);
  EXPECT_EQ(global.v_VolumeId, 0);
  EXPECT_EQ(global.v_GlobalMemoryStatus, vs.v_TotalSize - vs.v_FreeSizeBeforeGarbage);
  EXPECT_EQ(global.v_GlobalFreeMemoryStatusBeforeGarbage, vs.v_FreeSizeBeforeGarbage);
  EXPECT_EQ(global.v_GlobalFreeMemoryStatusAfterGarbage, vs.v_FreeSizeAfterGarbage);
  EXPECT_EQ(global.v_GlobalApplicationMemoryStatus, sysv.bytes);
  ASSERT_EQ(details.size(), MEA_NB_APPLICATIONS);
  for (u32 i = 0; i < MEA_NB_APPLICATIONS; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(details[i].v_ApplicationId, a_mea_ApplicationContentTypeDefinition[i].v_ApplicationId);
    EXPECT_EQ(details[i].v_NbFile, i == 1 ? sysv.files : 0u);
    EXPECT_EQ(details[i].v_MemoryUsed, i == 1 ? sysv.bytes : 0u);
  }
}

// Content types: the available entries, or those of one volume (cause 9 for a volume
// number of 7 or above, cause 10 when its entry is not available).
TEST(MemoryStatus, ContentTypes) {
  static std::vector<std::string> got;
  vk_Run(volumes_only(), [] {
    vk_WaitPowerOn();
    vk_Sleep(5);
    auto list = [](const VkMessage& m, u32 header) {
      const u32 length = vk_As<t_mea_MapiGetAllContentTypeCnf>(m).v_Length;
      if (m.operation == MAPI_MEA_GET_VOLUME_CONTENT_TYPE_CNF) {
        const auto c = vk_As<t_mea_MapiGetVolumeContentTypeCnf>(m);
        return "v" + std::to_string(c.v_VolumeId) + " " +
               std::string(m.bytes.begin() + header, m.bytes.begin() + header + c.v_Length);
      }
      return std::string(m.bytes.begin() + header, m.bytes.begin() + header + length);
    };
    auto all = [&] {
      t_mea_MapiHeaderOnly r{};
      const VkMessage m = vk_Ask(MEA_PROCESS, MAPI_MEA_GET_ALL_CONTENT_TYPE_REQ, &r, sizeof r, {MAPI_MEA_GET_ALL_CONTENT_TYPE_CNF});
      got.push_back(list(m, sizeof(t_mea_MapiGetAllContentTypeCnf)));
    };
    auto volume = [&](u8 v) {
      t_mea_MapiGetVolumeContentTypeReq r{};
      r.v_VolumeId = v;
      const VkMessage m = vk_Ask(MEA_PROCESS, MAPI_MEA_GET_VOLUME_CONTENT_TYPE_REQ, &r, sizeof r,
                                 {MAPI_MEA_GET_VOLUME_CONTENT_TYPE_CNF, MAPI_MEA_GET_VOLUME_CONTENT_TYPE_ERR});
      got.push_back(m.operation == MAPI_MEA_GET_VOLUME_CONTENT_TYPE_CNF
                        ? list(m, sizeof(t_mea_MapiGetVolumeContentTypeCnf))
                        : error_of(m));
    };
    all();
    volume(0);
    volume(7);
    volume(1);
    volume(4);
    volume_indication(MOBI_VOLMAN_VOL_ADD_IND, 1);
    all();
  });
  using namespace std::string_literals;
  const std::string octet = "Application/octet-stream\0"s;
  const std::string text = "text/plain\0"s;
  const std::vector<std::string> expected = {
      "\x01\x1C"s + octet,        "v0 \x01\x1C"s + octet, "err 0/9", "err 0/10", "v4 ",
      "\x00\x00"s + text + "\x01\x1C"s + octet,
  };
  EXPECT_EQ(got, expected);
}

// The shutdown asks the one owner once and confirms after its answer (or after the guard
// of 651 ticks, with its report). Without the charger the directories go and MEA stays
// frozen: path requests get cause 10, others wait; with it they stay and MEA serves on.
TEST(MemoryStatus, ShutdownWithAndWithoutCharger) {
  struct Row {
    const char* what;
    bool plugged;
    bool owner_answers;
    const char* path_after;
    bool others_served;
  };
  static const Row rows[] = {
      {"unplugged", false, true, "err 0/10", false},
      {"plugged", true, true, "cnf /sysv/", true},
      {"owner silent", true, false, "cnf /sysv/", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    static const Row* row;
    row = &r;
    static size_t asked, confirms;
    static u32 confirm_ticks;
    static std::string path_after;
    static bool others_served;
    static std::vector<u32> reports;
    vk_Run(volumes_only(), [] {
      vk_WaitPowerOn();
      vk_Sleep(5);
      s_env_MobileState = row->plugged ? (ENV_MOBILE_ON | ENV_MOBILE_PLUGGED) : ENV_MOBILE_ON;
      const u32 start = vk_Ticks();
      send_header_only(MAPI_MEA_SHUT_DOWN_REQ);
      vk_Sleep(3);
      asked = vk_ReceivedByMmi(MAPI_MEA_SHUT_DOWN_APPLI_REQ).size();
      if (row->owner_answers) send_header_only(MAPI_MEA_SHUT_DOWN_APPLI_CNF);
      while (vk_ReceivedByMmi(MAPI_MEA_SHUT_DOWN_CNF).empty() && vk_Ticks() - start < 1000) vk_Sleep(1);
      confirm_ticks = vk_Ticks() - start;
      path_after = path_answer(ask_path(0x1C01));
      t_mea_MapiHeaderOnly h{};
      others_served = vk_Ask(MEA_PROCESS, MAPI_MEA_GET_ALL_CONTENT_TYPE_REQ, &h, sizeof h,
                             {MAPI_MEA_GET_ALL_CONTENT_TYPE_CNF}, 30)
                          .operation != 0;
      confirms = vk_ReceivedByMmi(MAPI_MEA_SHUT_DOWN_CNF).size();
      reports = vk_NonFatalReports();
    });
    EXPECT_EQ(asked, 1u) << "one owner, asked once";
    EXPECT_EQ(confirms, 1u);
    if (r.owner_answers) {
      EXPECT_LT(confirm_ticks, 20u);
    } else {
      EXPECT_GE(confirm_ticks, MEA_SHUTDOWN_GUARD_TICKS - MEA_SHUTDOWN_GUARD_PRECISION);
      EXPECT_LE(confirm_ticks, MEA_SHUTDOWN_GUARD_TICKS + MEA_SHUTDOWN_GUARD_PRECISION + 5);
    }
    const bool guard_report = std::find(reports.begin(), reports.end(), MEA_ERR_SHUTDOWN_GUARD) != reports.end();
    EXPECT_EQ(guard_report, !r.owner_answers);
    EXPECT_EQ(path_after, r.path_after);
    EXPECT_EQ(others_served, r.others_served);
  }
}

// The comparison of at most n characters, blind to case, that stops after a's end.
TEST(MemoryStatus, CaseBlindComparison) {
  struct Row {
    const char* a;
    const char* b;
    u32 n;
    int result;
  };
  static const Row rows[] = {
      {"abc", "ABC", 3, 0},  {"abc", "abd", 3, -1}, {"ABD", "abc", 3, 1}, {"ab", "ab", 10, 0},
      {"ab", "abc", 10, -1}, {"abc", "ab", 10, 1},  {"abc", "abx", 2, 0}, {"x", "y", 0, 0},
      {"Text/Plain", "text/plain", 10, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(strncasecmp(r.a, r.b, r.n), r.result) << r.a << " " << r.b << " " << r.n;
}

}  // namespace

namespace {

// Operations a state does not take reach the supervisor's unexpected-event report with
// the process's module and the state's position: MEA (229) and SPA (230), both idle.
TEST(MemoryStatus, UnexpectedOperationsAreReported) {
  struct Row {
    u8 process;
    u16 operation;
    u8 module;
  };
  static const Row rows[] = {{MEA_PROCESS, MAPI_MEA_SHUT_DOWN_APPLI_CNF, 229}, {76, 0x4C48, 230}};
  static std::vector<u32> reports;
  vk_Run(volumes_only(), [] {
    vk_WaitPowerOn();
    vk_Sleep(5);
    for (const Row& r : rows) {
      auto* m = static_cast<t_mea_MapiHeaderOnly*>(RtkGetMemory(sizeof(t_mea_MapiHeaderOnly)));
      Rtk05_2SendMsgToProcess(VK_MMI_PROCESS, r.process, r.operation, m);
      vk_Sleep(2);
    }
    reports = vk_NonFatalReports();
  });
  for (const Row& r : rows) {
    const u32 code = UPV_ERR_UNEXPECTED_EVENT | (u32(r.module) << 24) | (0x80u << 16) | r.operation;
    EXPECT_NE(std::find(reports.begin(), reports.end(), code), reports.end()) << std::hex << code;
  }
}

}  // namespace

namespace {

// The application file layer's directory and path calls on the parameter volume: what
// they answer, and the reason kept for each refusal (a volume the layer does not route, a
// missing entry, a name that is a directory).
TEST(MemoryStatus, FileLayerDirectoryCalls) {
  struct Row {
    const char* what;
    s32 result;
    s32 error;  // gfl11_01Errno after a failure
  };
  static std::vector<std::pair<s32, s32>> got;
  static std::vector<std::string> listed;
  static t_gfl_VolStat vs;
  static t_gfl_Stat file_stat, dir_stat;
  static u8 is_dir[3];
  static const Row rows[] = {
      {"mkdir /sysv/w", 0, 0},
      {"mkdir on a volume not routed", -1, tffs::FS_ENOENT},
      {"chdir /sysv/w", 0, 0},
      {"stat of a missing file", -1, tffs::FS_ENOENT},
      {"rename a file", 0, 0},
      {"remove the renamed file", 0, 0},
      {"remove it again", -1, tffs::FS_ENOENT},
      {"vstat of a volume that is not there", -1, tffs::FS_ENOENT},
      {"closedir of no directory", -1, tffs::FS_EBADF},
  };
  vk_Run(volumes_only(), [] {
    vk_WaitPowerOn();
    auto note = [](s32 r) { got.emplace_back(r, r == 0 ? 0 : gfl11_01Errno()); };
    note(gfl05_03Mkdir("/sysv/w", 4088));
    note(gfl05_03Mkdir("/app/w", 4088));
    note(gfl05_01Chdir("/sysv/w"));
    t_gfl_Stat s{};
    note(gfl05_06Stat("/sysv/w/none", &s));
    put("/sysv/w/f", 12);
    put("/sysv/w/g", 3);
    note(gfl05_05Rename("/sysv/w/g", "/sysv/w/h"));
    note(gfl05_04Remove("/sysv/w/h"));
    note(gfl05_04Remove("/sysv/w/h"));
    t_gfl_VolStat none{};
    note(gfl06_04Vstat("nothing", &none));
    note(gfl04_01Closedir(nullptr));
    gfl05_03Mkdir("/sysv/w/sub", 4088);
    t_gfl_Dir* d = gfl04_02Opendir("/sysv/w");
    for (const char* n; d != nullptr && (n = gfl04_03Readdir(d)) != nullptr;) listed.emplace_back(n);
    if (d != nullptr) gfl04_01Closedir(d);
    gfl05_06Stat("/sysv/w/f", &file_stat);
    gfl05_06Stat("/sysv/w/sub", &dir_stat);
    is_dir[0] = gfl01_01IsDirWithStat("sub");  // relative to the current directory
    is_dir[1] = gfl01_01IsDirWithStat("f");
    is_dir[2] = gfl01_01IsDirWithStat("none");
    gfl06_04Vstat("/sysv", &vs);
  });
  ASSERT_EQ(got.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(got[i].first, rows[i].result) << rows[i].what;
    EXPECT_EQ(got[i].second, rows[i].error) << rows[i].what;
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, std::vector<std::string>({"f", "sub"}));
  EXPECT_EQ(file_stat.v_Size, 12u);
  EXPECT_EQ(file_stat.v_IsDir, 0);
  EXPECT_EQ(dir_stat.v_IsDir, 1);
  EXPECT_EQ(is_dir[0], 1);
  EXPECT_EQ(is_dir[1], 0);
  EXPECT_EQ(is_dir[2], 0);
  EXPECT_GT(vs.v_TotalSize, vs.v_FreeSizeBeforeGarbage);
  EXPECT_GT(vs.v_FreeSizeBeforeGarbage, 0u);
  EXPECT_GE(vs.v_FreeSizeAfterGarbage, vs.v_FreeSizeBeforeGarbage);
}

}  // namespace
