// The memory card's volume with the storage processes on the board's card slot: images
// that mkfs.fat made, inserted while the handset runs, mount at "/e/" and go with the
// card; what the handset writes there reads back with mtools and passes fsck.fat; a card
// is lent to USB mass storage and comes back; a damaged card never stops the handset.
// The file system's headers come before the host's (glibc defines st_atime and friends).
#include "storage/ffs.h"
#include "storage/tffsal.h"

#include <gtest/gtest.h>

#include "../fatmod/test/fat_tools.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devices/sdcard.h"
#include "kernel/rtk.h"
#include "storage/volman.h"
#include "storage_kit.h"
#include "vman_internal.h"

namespace {

using fat_tools::have_tools;
using fat_tools::pattern;
using fat_tools::read_host;
using fat_tools::run;




// In a body: whole files through the file calls.
int put(const std::string& path, const std::string& data) {
  const int fd = tffs::open(path.c_str(), tffs::FS_O_WRONLY | tffs::FS_O_CREAT | tffs::FS_O_TRUNC);
  if (fd < 0) return -tffs::GetErrno();
  const int n = tffs::write(fd, data.data(), u32(data.size()));
  tffs::close(fd);
  return n == int(data.size()) ? 0 : -tffs::GetErrno();
}

std::string get(const std::string& path) {
  const std::vector<u8> v = vk_ReadFile(path);
  return std::string(v.begin(), v.end());
}

// The operations the user interface's double received, in order, among `wanted`.
std::vector<u16> indications(const std::vector<u16>& wanted) {
  std::vector<u16> out;
  for (const VkMessage& m : g_vk_messages) {
    if (m.receiver != VK_MMI_PROCESS) continue;
    for (u16 w : wanted) {
      if (m.operation == w) out.push_back(w);
    }
  }
  return out;
}

// Waits (at most `ticks`) until the user interface heard `operation` `count` times.
bool wait_for(u16 operation, size_t count = 1, u32 ticks = 2000) {
  for (u32 t = 0; t < ticks; ++t) {
    if (indications({operation}).size() >= count) return true;
    vk_Sleep(1);
  }
  return false;
}

class CardVolume : public ::testing::Test {
 public:
  void SetUp() override {
    if (!have_tools()) GTEST_SKIP() << "dosfstools and mtools are not installed (scripts/setup.sh)";
    dir_ = std::filesystem::temp_directory_path() /
           ("card_volume_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    img_ = (dir_ / "card.img").string();
  }
  void TearDown() override {
    sdcard_remove();
    std::filesystem::remove_all(dir_);
  }
  void make(u32 sectors, const std::string& args) {
    run("rm -f " + img_ + " && truncate -s " + std::to_string(u64(sectors) * 512) + " " + img_);
    int rc;
    const std::string out = run("mkfs.fat " + args + " " + img_, &rc);
    ASSERT_EQ(rc, 0) << out;
  }
  // The card of the image, of the kind whose registers can describe its size.
  bool insert() {
    return sdcard_insert_image(sdcard_kind_for_blocks(u32(std::filesystem::file_size(img_) / 512)), img_.c_str());
  }
  std::string mtools(const std::string& cmd) { return run("MTOOLS_SKIP_CHECK=1 " + cmd); }
  std::string fsck() {
    int rc;
    const std::string out = run("fsck.fat -n " + img_, &rc);
    return rc == 0 ? "" : out;
  }
  std::filesystem::path dir_;
  std::string img_;
};

VkOptions volumes_only() {
  VkOptions o;
  o.sections = 0;
  return o;
}

// ---- the three types, inserted and removed at run time ---------------------------------------------
struct TypeCase {
  const char* label;
  u32 sectors;
  const char* mkfs;
};
const TypeCase kTypes[] = {
    {"FAT12", 8000, "-F 12"},
    {"FAT16", 71680, "-F 16"},
    {"FAT32", 140288, "-F 32 -s 1"},
};

TEST_F(CardVolume, AnImageOfEveryTypeMountsAtRunTimeExchangesFilesAndGoesWithTheCard) {
  for (const TypeCase& c : kTypes) {
    SCOPED_TRACE(c.label);
    make(c.sectors, c.mkfs);
    const std::string from_host = pattern(9000, 1);
    std::ofstream(dir_ / "in.bin", std::ios::binary) << from_host;
    mtools("mcopy -i " + img_ + " " + (dir_ / "in.bin").string() + " '::/Put There By The Host.bin'");
    const std::string big = pattern(40000, 2);
    std::string read_back, after_removal;
    int wrote = -1;
    vk_Run(volumes_only(), [&] {
      vk_WaitPowerOn();
      vk_Sleep(50);
      ASSERT_TRUE(insert());
      ASSERT_TRUE(wait_for(MOBI_VOLMAN_DEVICE_AVAILABLE_IND));
      read_back = get("/e/Put There By The Host.bin");
      tffs::mkdir("/e/Pictures", 0);
      wrote = put("/e/Pictures/A Picture With A Long Name.jpeg", big);
      ASSERT_TRUE(sdcard_save_image(img_.c_str()));
      sdcard_remove();
      ASSERT_TRUE(wait_for(MOBI_VOLMAN_DEVICE_UMOUNT_IND));
      struct tffs::stat st{};
      after_removal = tffs::stat("/e/Pictures", &st) == 0 ? "still there" : "gone";
    });
    EXPECT_TRUE(read_back == from_host);
    EXPECT_EQ(wrote, 0);
    EXPECT_EQ(after_removal, "gone");
    // The card first, then its volume; and its removal.
    EXPECT_EQ(indications({MOBI_TFFS_HMMC_MEMORYCARD_INSERT_IND, MOBI_VOLMAN_DEVICE_AVAILABLE_IND,
                           MOBI_TFFS_HMMC_MEMORYCARD_REMOVE_IND, MOBI_VOLMAN_DEVICE_UMOUNT_IND}),
              (std::vector<u16>{MOBI_TFFS_HMMC_MEMORYCARD_INSERT_IND, MOBI_VOLMAN_DEVICE_AVAILABLE_IND,
                                MOBI_TFFS_HMMC_MEMORYCARD_REMOVE_IND, MOBI_VOLMAN_DEVICE_UMOUNT_IND}));
    // The medium word of the volume's indications: the memory card.
    for (const VkMessage& m : vk_Received(MOBI_VOLMAN_DEVICE_AVAILABLE_IND)) {
      ASSERT_GE(m.bytes.size(), sizeof(t_MsgHeader) + 4);
      EXPECT_EQ(m.bytes[sizeof(t_MsgHeader)], 0);
    }
    EXPECT_EQ(fsck(), "");
    mtools("mcopy -n -i " + img_ + " '::/Pictures/A Picture With A Long Name.jpeg' " + (dir_ / "out.bin").string());
    EXPECT_TRUE(read_host((dir_ / "out.bin").string()) == big);
    EXPECT_NE(mtools("mdir -i " + img_ + " ::/Pictures").find("A Picture With A Long Name.jpeg"), std::string::npos);
    // The marker file is there, hidden.
    EXPECT_NE(mtools("mdir -a -i " + img_ + " ::/").find("V71E"), std::string::npos);
  }
}

// ---- USB mass storage ------------------------------------------------------------------------------------
void from_usb(t_OperationType operation, void* volume = nullptr) {
  auto* m = static_cast<t_VM_MsUpdateVolReq*>(RtkGetMemory(sizeof(t_VM_MsUpdateVolReq)));
  m->v_LunId = 0;
  m->p_DevContext = nullptr;
  m->p_VolContext = volume;
  m->p_VolumeInfo = nullptr;
  Rtk05_2SendMsgToProcess(VOLMAN_USB_PROCESS, VOLMAN_PROCESS, operation, m);
}

bool has_trace(const std::string& source, const std::string& part) {
  for (const std::string& t : vk_Traces(source)) {
    if (t.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST_F(CardVolume, LendingTheCardToUsbUnmountsItAndGivingItBackRemountsIt) {
  make(20480, "-F 16");
  std::string during, after, inserted_while_lent;
  vk_Run(volumes_only(), [&] {
    vk_WaitPowerOn();
    ASSERT_TRUE(insert());
    ASSERT_TRUE(wait_for(MOBI_VOLMAN_DEVICE_AVAILABLE_IND));
    ASSERT_EQ(put("/e/before.txt", "kept"), 0);
    // The computer connects: MEA lets the card go, it is registered and lent.
    auto* act = static_cast<t_VM_MsActivateInd*>(RtkGetMemory(sizeof(t_VM_MsActivateInd)));
    act->v_DeviceId = MS_USB;
    act->p_DevContext = nullptr;
    Rtk05_2SendMsgToProcess(VOLMAN_USB_PROCESS, VOLMAN_PROCESS, MOBI_VOL_MS_ACTIVATE_IND, act);
    vk_Sleep(100);
    during = get("/e/before.txt").empty() ? "unmounted" : "mounted";
    // The computer gives the volume back.
    void* volume = nullptr;
    for (t_VolumeTable* v = volume_table; v != nullptr; v = v->next) {
      if (std::string(v->name) == "rem1") volume = v;
    }
    from_usb(MOBI_VOL_MS_RELEASE_VOL_IND, volume);
    vk_Sleep(100);
    after = get("/e/before.txt");
    // Connected again, a card inserted meanwhile goes to USB unmounted.
    from_usb(MOBI_VOL_MS_DEACTIVATE_IND);
    sdcard_remove();
    ASSERT_TRUE(wait_for(MOBI_VOLMAN_DEVICE_UMOUNT_IND));
    auto* again = static_cast<t_VM_MsActivateInd*>(RtkGetMemory(sizeof(t_VM_MsActivateInd)));
    again->v_DeviceId = MS_USB;
    again->p_DevContext = nullptr;
    Rtk05_2SendMsgToProcess(VOLMAN_USB_PROCESS, VOLMAN_PROCESS, MOBI_VOL_MS_ACTIVATE_IND, again);
    vk_Sleep(50);
    const size_t available = indications({MOBI_VOLMAN_DEVICE_AVAILABLE_IND}).size();
    ASSERT_TRUE(insert());
    ASSERT_TRUE(wait_for(MOBI_TFFS_HMMC_MEMORYCARD_INSERT_IND, 2));
    vk_Sleep(200);
    inserted_while_lent = indications({MOBI_VOLMAN_DEVICE_AVAILABLE_IND}).size() == available &&
                                  get("/e/before.txt").empty()
                              ? "lent"
                              : "mounted";
  });
  EXPECT_EQ(during, "unmounted");
  EXPECT_EQ(after, "kept");
  EXPECT_EQ(inserted_while_lent, "lent");
  bool usb_had_medium = false;
  for (const VkTrace& t : g_vk_traces) usb_had_medium = usb_had_medium || t.text.find("unit 0: medium") != std::string::npos;
  EXPECT_TRUE(usb_had_medium);
  EXPECT_TRUE(has_trace("VOLMAN", "rem1 lent to USB"));
  EXPECT_TRUE(has_trace("VOLMAN", "rem1 back from USB (mount 0)"));
  EXPECT_FALSE(vk_Received(MOBI_VOLMAN_UMS_DISCONNECT_IND).empty());
}

// ---- damaged cards --------------------------------------------------------------------------------------------
struct DamageCase {
  const char* what;
  long at;
  std::vector<u8> bytes;
};

TEST_F(CardVolume, DamagedCardsAreRefusedAndTheHandsetGoesOn) {
  const DamageCase cases[] = {
      {"no boot signature", 510, {0, 0}},
      {"1024-byte sectors", 11, {0x00, 0x04}},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    make(20480, "-F 16");
    const std::string good = (dir_ / "good.img").string();
    std::filesystem::copy_file(img_, good, std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir_ / "ok.txt") << "fine";
    mtools("mcopy -i " + good + " " + (dir_ / "ok.txt").string() + " ::/OK.TXT");
    std::FILE* f = std::fopen(img_.c_str(), "r+b");
    std::fseek(f, c.at, SEEK_SET);
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::fclose(f);
    sdcard_remove();
    std::string after;
    vk_Run(volumes_only(), [&] {
      vk_WaitPowerOn();
      ASSERT_TRUE(insert());
      ASSERT_TRUE(wait_for(MOBI_VOLMAN_DEVICE_MOUNT_FAIL_IND));
      sdcard_remove();
      ASSERT_TRUE(wait_for(MOBI_TFFS_HMMC_MEMORYCARD_REMOVE_IND));
      // The handset goes on: a sound card mounts as ever.
      ASSERT_TRUE(sdcard_insert_image(sdcard_kind_for_blocks(20480), good.c_str()));
      ASSERT_TRUE(wait_for(MOBI_VOLMAN_DEVICE_AVAILABLE_IND));
      after = get("/e/OK.TXT");
    });
    EXPECT_EQ(after, "fine");
    EXPECT_EQ(vk_Received(MOBI_VOLMAN_DEVICE_AVAILABLE_IND).size(), 1u);
  }
}

}  // namespace
