// The volume manager with the storage processes on the board's NOR flash: the answers of a
// category's mount, the parameter volume formatted only on an erased area, format
// requests, the application paths, unmount-all and a mount after it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/rtk.h"
#include "mmi_files/gfl.h"
#include "platform/machine.h"
#include "platform/nor_flash_backend.h"
#include "storage/volman.h"
#include "storage_kit.h"

namespace {

constexpr u32 kParamArea = 8 * 0x20000;  // the parameter volume's flash: 8 sectors from the chip's start

// Sends a request to VOLMAN as ENV does and waits (at most 200 ticks) for ENV's double to
// have received `answers` messages with one of the two operations; the last of them.
template <typename T>
const VkMessage* ask(t_OperationType operation, const T& body, u16 good, u16 bad) {
  const size_t before = vk_Received(good).size() + vk_Received(bad).size();
  auto* m = static_cast<T*>(RtkGetMemory(sizeof(T)));
  std::memcpy(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), reinterpret_cast<const u8*>(&body) + sizeof(t_MsgHeader),
              sizeof(T) - sizeof(t_MsgHeader));
  Rtk05_2SendMsgToProcess(VOLMAN_ENV_PROCESS, VOLMAN_PROCESS, operation, m);
  for (u32 t = 0; t < 200; ++t) {
    if (vk_Received(good).size() + vk_Received(bad).size() > before) {
      for (auto it = g_vk_messages.rbegin(); it != g_vk_messages.rend(); ++it) {
        if (it->operation == good || it->operation == bad) return &*it;
      }
    }
    vk_Sleep(1);
  }
  return nullptr;
}

const VkMessage* mount(u8 category) {
  t_VMMountVolMsgData m{};
  m.category = category;
  return ask(MOBI_VOLMAN_MOUNTVOL_REQ, m, MOBI_VOLMAN_MOUNTVOL_CNF, MOBI_VOLMAN_MOUNTVOL_ERR);
}

u8 category_of(const VkMessage* m) { return m->bytes[sizeof(t_MsgHeader)]; }

VkOptions volumes_only() {
  VkOptions o;
  o.sections = 0;  // the power-on ends with the mount of category 1
  return o;
}

bool has_trace(const std::string& source, const std::string& part) {
  for (const std::string& t : vk_Traces(source)) {
    if (t.find(part) != std::string::npos) return true;
  }
  return false;
}

std::string put(const char* path, const std::string& text) {
  t_gfl_File* f = gfl02_02Fopen(path, "w");
  if (f == nullptr) return "no open";
  const s32 n = gfl02_04Fwrite(text.data(), 1, static_cast<u32>(text.size()), f);
  gfl02_01Fclose(f);
  return n == static_cast<s32>(text.size()) ? "" : "short write";
}

std::string get(const char* path) {
  t_gfl_File* f = gfl02_02Fopen(path, "r");
  if (f == nullptr) return "<none>";
  char buf[64] = {};
  const s32 n = gfl02_03Fread(buf, 1, sizeof buf, f);
  gfl02_01Fclose(f);
  return n < 0 ? "<error>" : std::string(buf, static_cast<size_t>(n));
}

// ---- mounting categories -----------------------------------------------------------------------------------
// Each category answers as the configuration has it: the parameter volume is mounted (at
// power-on and when asked again), the system category has no volume and is not reported,
// the application volume (on NAND flash, not built) and the card's volume (no card) fail,
// as does a category nobody uses.
TEST(VolumeManager, CategoriesMountWithTheirAnswers) {
  struct Row {
    const char* what;
    u8 category;
    u16 answer;
  };
  static const Row rows[] = {
      {"the parameter volume, mounted already", VOL_PARAM, MOBI_VOLMAN_MOUNTVOL_CNF},
      {"the system category, no volume", VOL_SYSTEM, MOBI_VOLMAN_MOUNTVOL_CNF},
      {"the application volume on NAND flash", VOL_APPLICATION, MOBI_VOLMAN_MOUNTVOL_ERR},
      {"the card's volume, no card", VOL_DONTMOUNT, MOBI_VOLMAN_MOUNTVOL_ERR},
      {"a category of no volume", 9, MOBI_VOLMAN_MOUNTVOL_ERR},
  };
  static std::vector<std::pair<u16, u8>> answers;
  static std::vector<u16> at_power_on;
  answers.clear();
  vk_Run(volumes_only(), [] {
    vk_WaitPowerOn();
    for (const VkMessage& m : g_vk_messages) {
      if ((m.operation & 0xFF00) == 0x6B00) at_power_on.push_back(m.operation);
    }
    for (const Row& r : rows) {
      const VkMessage* m = mount(r.category);
      answers.emplace_back(m != nullptr ? m->operation : 0, m != nullptr ? category_of(m) : 0xFF);
    }
  });
  EXPECT_EQ(at_power_on, std::vector<u16>({MOBI_VOLMAN_MOUNTVOL_CNF})) << "category 1 at power-on";
  ASSERT_EQ(answers.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].what);
    EXPECT_EQ(answers[i].first, rows[i].answer);
    EXPECT_EQ(answers[i].second, rows[i].category) << "the answer names its category";
  }
}

// The parameter volume is formatted when its mount fails on an erased area, mounted as it
// is when it holds a file system, and when it holds data that does not mount the manager
// stops the handset with its fatal report and leaves the flash as it was.
TEST(VolumeManager, TheParameterVolumeIsFormattedOnlyOnAnErasedArea) {
  struct Row {
    const char* what;
    bool prepared;  // a boot formatted the area before
    bool garbage;   // the area holds data that is no file system
    MachineStop stop;
    bool formatted;
    bool mounted;
  };
  static const Row rows[] = {
      {"erased", false, false, MACHINE_STOP_TIME, true, true},
      {"formatted by an earlier boot", true, false, MACHINE_STOP_TIME, false, true},
      {"holding other data", false, true, MACHINE_STOP_RESTART, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.prepared) vk_Run(volumes_only(), [] { vk_WaitPowerOn(); }, nullptr, 5 * VTIME_NS_PER_S);
    static std::vector<u8> before;
    VkOptions o = volumes_only();
    o.wipe_flash = !r.prepared;
    if (r.garbage) {
      o.before_boot = [] {
        u8* d = nor_flash_data_for_test(vk_Flash());
        for (u32 i = 0; i < kParamArea; ++i) d[i] = static_cast<u8>(i * 13 + (i >> 11));
        before.assign(d, d + nor_flash_size(vk_Flash()));
      };
    }
    const MachineStop stop = vk_Run(o, nullptr, nullptr, 5 * VTIME_NS_PER_S);
    EXPECT_EQ(stop, r.stop);
    EXPECT_EQ(has_trace("VOLMAN", "on an erased area: format"), r.formatted);
    EXPECT_EQ(has_trace("VOLMAN", "sysv mounted"), r.mounted);
    EXPECT_EQ(vk_Received(MOBI_VOLMAN_MOUNTVOL_CNF).size(), r.mounted ? 1u : 0u);
    if (r.garbage) {
      EXPECT_EQ(machine_restart_cause(), VOLMAN_FATAL_AREA_NOT_ERASED);
      const u8* d = nor_flash_data(vk_Flash());
      EXPECT_TRUE(std::vector<u8>(d, d + nor_flash_size(vk_Flash())) == before) << "the flash is never formatted";
    }
  }
}

// ---- requests ---------------------------------------------------------------------------------------------
// A format request names an application path: the parameter volume's path formats it (its
// files are gone), a path whose volume is not in the list and an index past the paths
// answer 0x6B22 with -2.
TEST(VolumeManager, FormatRequests) {
  struct Row {
    const char* what;
    u8 path;
    u16 answer;
    s8 code;
  };
  static const Row rows[] = {
      {"the parameter volume", 0, MOBI_VOLMAN_FORMAT_VOLUME_CNF, 0},
      {"a path on a volume not in the list", 2, MOBI_VOLMAN_FORMAT_VOLUME_ERR, -2},
      {"the shared volume's media path, not built", 4, MOBI_VOLMAN_FORMAT_VOLUME_ERR, -2},
      {"an index past the paths", 7, MOBI_VOLMAN_FORMAT_VOLUME_ERR, -2},
  };
  static std::vector<std::pair<u16, s8>> answers;
  static std::string written, after;
  answers.clear();
  vk_Run(volumes_only(), [] {
    vk_WaitPowerOn();
    written = put("/sysv/kept", "before the format");
    for (const Row& r : rows) {
      t_VMVolFormatData m{};
      m.v_volumeid = r.path;
      const VkMessage* a = ask(MOBI_VOLMAN_FORMAT_VOLUME_REQ, m, MOBI_VOLMAN_FORMAT_VOLUME_CNF, MOBI_VOLMAN_FORMAT_VOLUME_ERR);
      answers.emplace_back(a != nullptr ? a->operation : 0,
                           a != nullptr ? static_cast<s8>(a->bytes[offsetof(t_VMVolFormatData, v_errcode)]) : 99);
    }
    after = get("/sysv/kept");
  });
  EXPECT_EQ(written, "");
  ASSERT_EQ(answers.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].what);
    EXPECT_EQ(answers[i].first, rows[i].answer);
    EXPECT_EQ(answers[i].second, rows[i].code);
  }
  EXPECT_EQ(after, "<none>") << "the format emptied the volume";
}

// The application paths: "/" and the volume's name, then "/" and the path when it has one;
// an index past the seven gives -1 and the empty string.
TEST(VolumeManager, ApplicationPaths) {
  struct Row {
    u8 index;
    s32 result;
    const char* path;
  };
  static const Row rows[] = {
      {0, 0, "/sysv"}, {3, 0, "/share1"}, {4, 0, "/share1/media"}, {6, 0, "/share2"}, {7, -1, ""}, {255, -1, ""},
  };
  static std::vector<std::pair<s32, std::string>> got;
  got.clear();
  vk_Run(volumes_only(), [] {
    vk_WaitPowerOn();
    for (const Row& r : rows) {
      char dst[40];
      std::memset(dst, 'x', sizeof dst);
      const s32 result = vman1_06GetVolPath(r.index, dst);
      got.emplace_back(result, dst);
    }
  });
  ASSERT_EQ(got.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(int(rows[i].index));
    EXPECT_EQ(got[i].first, rows[i].result);
    EXPECT_EQ(got[i].second, rows[i].path);
  }
}

// Unmount-all takes every volume away and answers 0x6B19; "/sysv" is gone until category
// 1 is mounted again, and then its files are there as they were.
TEST(VolumeManager, UnmountAllAndMountAgain) {
  static std::string written, while_unmounted, remounted;
  static size_t unmount_answers;
  static const VkMessage* mounted;
  static u16 mounted_op;
  vk_Run(volumes_only(), [] {
    vk_WaitPowerOn();
    written = put("/sysv/note", "kept across");
    const VkMessage* a = ask(MOBI_VOLMAN_UNMOUNTALL_REQ, t_VMUnMountVolMsgData{}, MOBI_VOLMAN_UNMOUNTALL_CNF, 0);
    unmount_answers = a != nullptr ? vk_Received(MOBI_VOLMAN_UNMOUNTALL_CNF).size() : 0;
    while_unmounted = get("/sysv/note");
    mounted = mount(VOL_PARAM);
    mounted_op = mounted != nullptr ? mounted->operation : 0;
    remounted = get("/sysv/note");
  });
  EXPECT_EQ(written, "");
  EXPECT_EQ(unmount_answers, 1u);
  EXPECT_EQ(while_unmounted, "<none>");
  EXPECT_EQ(mounted_op, MOBI_VOLMAN_MOUNTVOL_CNF);
  EXPECT_EQ(remounted, "kept across");
  size_t formats = 0;
  for (const std::string& t : vk_Traces("VOLMAN")) formats += t.find("format") != std::string::npos ? 1 : 0;
  EXPECT_EQ(formats, 1u) << "the power-on's format only: the second mount finds the file system";
}

}  // namespace
