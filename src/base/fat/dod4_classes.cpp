// The volume manager's driver classes 3 and 4 and file-system class 3 (see fat/dod4.h).
//
// The card driver keeps one name slot per registered card volume; its sector access goes
// to the card handler (storage/hdlfc.h) on the session that reading the partition table
// opened.
#include <cstring>

#include "fat/dod4.h"
#include "storage/fat.h"
#include "storage/ffs.h"
#include "storage/hdlfc.h"
#include "storage/tffsal.h"
#include "storage/volman.h"
#include "trace/trace.h"

namespace {

struct t_dod4_VolName {
  u8 used;
  char name[VOLMAN_NAME_LEN];
  t_PartitionEntry partition;  // where the volume lies on the card
};
t_dod4_VolName a_dod4_VolNames[DOD4_NB_VOLNAMES];
s32 v_dod4_CardSession = -1;  // the session reading the partition table opened

constexpr u32 kMbrSignatureAt = 510;
constexpr u32 kFirstPartitionAt = 446;

u32 le32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }

}  // namespace

// ---- class 3: the NAND share -------------------------------------------------------------------------------
s32 dod4nand_registervolume(const char* name, const t_DeviceDefinition*, const t_PartitionEntry*, void**) {
  tra1_3trace(VOLMAN_PROCESS, "%s: no NAND translation in the image, no volume", name);
  return -1;
}
s32 dod4nand_unregistervolume(const char*) { return 0; }
s32 dod4nand_readpartitiontable(t_PartitionEntry*) { return 0; }
s32 dod4nand_writepartitiontable(const t_PartitionEntry*) { return 0; }
s32 dod4nand_getdevicecharacteristics(t_VMDeviceCharacteristics*, const t_DeviceDefinition*) { return 0; }

// ---- class 4: the memory card ------------------------------------------------------------------------------
void dod4drvr_init_volname() {
  for (t_dod4_VolName& v : a_dod4_VolNames) v = t_dod4_VolName{};
  v_dod4_CardSession = -1;
}

s32 dod4_registervolume(const char* name, const t_DeviceDefinition*, const t_PartitionEntry* partition, void**) {
  for (t_dod4_VolName& v : a_dod4_VolNames) {
    if (v.used != 0) continue;
    v.used = 1;
    v.partition = *partition;
    std::strncpy(v.name, name, sizeof v.name - 1);
    v.name[sizeof v.name - 1] = '\0';
    return 0;
  }
  return -1;
}

s32 dod4_unregistervolume(const char* name) {
  if (v_dod4_CardSession >= 0) {
    hdlfc_close(v_dod4_CardSession);
    v_dod4_CardSession = -1;
  }
  for (t_dod4_VolName& v : a_dod4_VolNames) {
    if (v.used != 0 && std::strncmp(v.name, name, sizeof v.name) == 0) v = t_dod4_VolName{};
  }
  return 0;
}

s32 dod4_readpartitiontable(t_PartitionEntry* table) {
  const s32 session = hdlfc_open(0);
  if (session < 0) return -1;
  v_dod4_CardSession = session;
  u32 blocks = 0;
  if (hdlfc_ioctl(session, HDLFC_IOCTL_GET_NUMSECTORS, &blocks) != hdlfcECOK) return -1;
  table[0] = t_PartitionEntry{0, blocks, 0};
  alignas(4) static u8 sector0[HDLFC_SECTOR_SIZE];
  if (hdlfc_read(session, sector0, 0, 1) != hdlfcECOK) return -1;
  const bool signed_mbr = sector0[kMbrSignatureAt] == 0x55 && sector0[kMbrSignatureAt + 1] == 0xAA;
  const bool boot_sector = sector0[0] == 0xEB || sector0[0] == 0xE9;
  if (!signed_mbr || boot_sector) {
    table[1] = t_PartitionEntry{0, blocks, 0};
  } else {
    const u8* e = sector0 + kFirstPartitionAt;
    table[1] = t_PartitionEntry{le32(e + 8), le32(e + 12), e[4]};
  }
  return session;
}

s32 read_sectors_as(s32 session, u8* buffer, u32 start, u32 count, t_VMSectorDone done, void*, void* fs_context) {
  return hdlfc_readas(session, buffer, start, count, done, fs_context);
}

s32 write_sectors_as(s32 session, const u8* buffer, u32 start, u32 count, t_VMSectorDone done, void*,
                     void* fs_context) {
  return hdlfc_writeas(session, buffer, start, count, done, fs_context);
}

s32 dod4_getdevicecharacteristics(t_VMDeviceCharacteristics* record, const t_DeviceDefinition* device) {
  u32 blocks = 0;
  if (hdlfc_ioctl(s32(device->sessionId), HDLFC_IOCTL_GET_NUMSECTORS, &blocks) != hdlfcECOK) blocks = 0;
  record->v_NumberOfSectors = blocks;
  record->fp_ReadSector = read_sectors_as;
  record->fp_WriteSector = write_sectors_as;
  return 0;
}

// ---- indications ------------------------------------------------------------------------------------------
u32 gv_InitMountDbg;
u32 gv_mmcmodelidfile;

namespace {

constexpr t_ProcessName kMmi = 54;

// The receivers of each kind. The WAP browser's control process (61), the Java task (97)
// and the recorder (88) join the rows as their processes join the image.
struct t_dod4_KindRow {
  t_OperationType operation;
  s32 medium;  // -1: the bare header
  t_ProcessName receivers[4];
  u8 nb_receivers;
};
constexpr t_dod4_KindRow kKinds[] = {
    {MOBI_VOLMAN_DEVICE_AVAILABLE_IND, 0, {kMmi}, 1},
    {MOBI_VOLMAN_DEVICE_MOUNT_FAIL_IND, 0, {kMmi}, 1},
    {MOBI_VOLMAN_DEVICE_UMOUNT_IND, 0, {kMmi}, 1},
    {MOBI_VOLMAN_UMS_CONNECT_IND, -1, {}, 0},
    {MOBI_VOLMAN_UMS_DISCONNECT_IND, -1, {kMmi}, 1},
    {MOBI_VOLMAN_DEVICE_FORMAT_SUCCESS_IND, 0, {kMmi}, 1},
    {MOBI_VOLMAN_DEVICE_FORMAT_FAIL_IND, 0, {kMmi}, 1},
    {MOBI_TFFS_HMMC_MEMORYCARD_INSERT_IND, -1, {kMmi}, 1},
    {MOBI_TFFS_HMMC_MEMORYCARD_REMOVE_IND, -1, {kMmi}, 1},
    {MOBI_TFFS_HMMC_MEMORYCARD_INIT_FAIL_IND, -1, {kMmi}, 1},
    {MOBI_VOLMAN_DEVICE_AVAILABLE_IND, 1, {kMmi}, 1},
    {MOBI_VOLMAN_DEVICE_MOUNT_FAIL_IND, 1, {kMmi}, 1},
    {MOBI_VOLMAN_DEVICE_UMOUNT_IND, 1, {kMmi}, 1},
    {MOBI_VOLMAN_DEVICE_FORMAT_SUCCESS_IND, 1, {kMmi}, 1},
    {MOBI_VOLMAN_DEVICE_FORMAT_FAIL_IND, 1, {kMmi}, 1},
    {MOBI_TFFS_HMMC_MEMORYCARD_LIMITED_CAPACITY_IND, -1, {kMmi}, 1},
};

constexpr const char* kCardVolume = "e";   // the card's volume in the file layer: "/e/"
constexpr const char* kShareVolume = "share1";

// The card volume's sectors go to the card handler on the session of its partition table.
int card_read(void* buffer, u32 first, u32 count, void*) {
  return hdlfc_read(v_dod4_CardSession, static_cast<u8*>(buffer), first, count) == hdlfcECOK ? 0 : -1;
}
int card_write(const void* buffer, u32 first, u32 count, void*) {
  return hdlfc_write(v_dod4_CardSession, static_cast<const u8*>(buffer), first, count) == hdlfcECOK ? 0 : -1;
}

const t_dod4_VolName* card_slot(const char* name) {
  for (const t_dod4_VolName& v : a_dod4_VolNames) {
    if (v.used != 0 && std::strncmp(v.name, name, sizeof v.name) == 0) return &v;
  }
  return nullptr;
}

// The card volume known to the FAT module over the partition of `name` (the first card
// volume when null): 0, or -1.
s32 add_card_volume(const char* name) {
  tffs::FatRemoveVol(kCardVolume);
  const t_dod4_VolName* slot = nullptr;
  for (const t_dod4_VolName& v : a_dod4_VolNames) {
    if (v.used != 0 && (name == nullptr || std::strncmp(v.name, name, sizeof v.name) == 0)) {
      slot = &v;
      break;
    }
  }
  if (slot == nullptr || v_dod4_CardSession < 0) return -1;
  tffs::FatDriver d{};
  d.name = kCardVolume;
  d.read_sectors = card_read;
  d.write_sectors = card_write;
  d.start_sect = slot->partition.start_sector;
  d.num_sects = slot->partition.num_sectors;
  d.flags = tffs::FAT_VOL_SYNCHRONOUS;
  return tffs::FatAddVol(&d) == 0 ? 0 : -1;
}

s32 mount_card() {
  if (tffs::mount(kCardVolume) != 0) {
    const int e = tffs::GetErrno();
    gv_InitMountDbg |= 0x1;
    sendMessage2Mmi(VOLMAN_KIND_CARD_MOUNT_FAIL);
    return e != 0 ? -e : -1;
  }
  creat_modelid_file(0, "/e/");
  sendMessage2Mmi(VOLMAN_KIND_CARD_AVAILABLE);
  return 0;
}

}  // namespace

void sendMessage2Mmi(u32 kind) {
  if (kind >= sizeof kKinds / sizeof kKinds[0]) {
    tra1_3trace(VOLMAN_PROCESS, "sendMessage2Mmi: Can not reach here");
    return;
  }
  const t_dod4_KindRow& row = kKinds[kind];
  for (u8 i = 0; i < row.nb_receivers; ++i) {
    if (row.medium < 0) {
      Rtk05_2SendMsgToProcess(VOLMAN_PROCESS, row.receivers[i], row.operation, RtkGetMemory(sizeof(t_MsgHeader)));
    } else {
      auto* m = static_cast<t_VolmanMediumInd*>(RtkGetMemory(sizeof(t_VolmanMediumInd)));
      m->v_Medium = u32(row.medium);
      Rtk05_2SendMsgToProcess(VOLMAN_PROCESS, row.receivers[i], row.operation, m);
    }
  }
}

u32 get_tflash_sector_num() {
  static hdlfcCardProperty_t property;
  if (v_dod4_CardSession < 0 || hdlfc_ioctl(v_dod4_CardSession, HDLFC_IOCTL_GET_PROPERTY, &property) != hdlfcECOK) {
    return 0;
  }
  const u32 size = property.SectorSize;
  if (size == 0 || (size & (size - 1)) != 0) {
    sendMessage2Mmi(VOLMAN_KIND_CARD_FORMAT_FAIL);
    return 0;
  }
  return property.NumberOfBlocks;
}

void creat_modelid_file(u8 recreate, const char* root) {
  char path[40];
  std::strncpy(path, root, 24);
  path[24] = '\0';
  std::strcat(path, "V71E.tarvik");
  if (recreate != 0 && tffs::unlink(path) != 0 && tffs::GetErrno() != tffs::FS_ENOENT) gv_mmcmodelidfile |= 0x1;
  struct tffs::stat st{};
  if (tffs::stat(path, &st) == 0) return;  // already there
  const int fd = tffs::open(path, tffs::FS_O_WRONLY | tffs::FS_O_CREAT);
  if (fd < 0) {
    gv_mmcmodelidfile |= 0x10;
    return;
  }
  if (tffs::close(fd) != 0) gv_mmcmodelidfile |= 0x100;
  if (tffs::stat(path, &st) != 0) {
    gv_mmcmodelidfile |= 0x1000;
    return;
  }
  if (tffs::stat_set(path, tffs::FAT_SET_HIDDEN | st.st_mode) != 0) gv_mmcmodelidfile |= 0x10000;
}

s32 tflash_dod4_format() {
  const u32 sectors = get_tflash_sector_num();
  if (sectors > DOD4_MAX_CARD_SECTORS) {
    sendMessage2Mmi(VOLMAN_KIND_CARD_LIMITED_CAPACITY);
    return -1;
  }
  sendMessage2Mmi(VOLMAN_KIND_CARD_UMOUNT);
  tffs::unmount(kCardVolume);
  if (sectors == 0) {
    sendMessage2Mmi(VOLMAN_KIND_CARD_FORMAT_FAIL);
    return -3;
  }
  const u32 clusters = sectors / 16;
  const u8 type = clusters <= 4084 ? tffs::FAT_TYPE_12 : clusters > 65524 ? tffs::FAT_TYPE_32 : tffs::FAT_TYPE_16;
  if (add_card_volume(nullptr) != 0 || tffs::FatFormatVol(kCardVolume, type, 16) != 0) {
    const int e = tffs::GetErrno();
    gv_InitMountDbg |= 0x100;
    sendMessage2Mmi(VOLMAN_KIND_CARD_FORMAT_FAIL);
    return e != 0 ? -e : -1;
  }
  sendMessage2Mmi(VOLMAN_KIND_CARD_FORMAT_SUCCESS);
  return mount_card();
}

// ---- file-system class 3 ---------------------------------------------------------------------------------------
s32 dod4fs_init() { return 0; }

s32 dod4fs_mount(const char* name) {
  if (std::strcmp(name, kShareVolume) == 0) {
    tra1_3trace(VOLMAN_PROCESS, "%s: no NAND translation in the image, not mounted", name);
    return DOD4_ENODEV;
  }
  if (card_slot(name) == nullptr) return DOD4_ENODEV;
  if (get_tflash_sector_num() > DOD4_MAX_CARD_SECTORS) {
    sendMessage2Mmi(VOLMAN_KIND_CARD_LIMITED_CAPACITY);
    return -1;
  }
  if (add_card_volume(name) != 0) {
    sendMessage2Mmi(VOLMAN_KIND_CARD_MOUNT_FAIL);
    return -1;
  }
  return mount_card();
}

s32 dod4fs_unmount(const char* name) {
  if (std::strcmp(name, kShareVolume) == 0) return 0;
  if (get_tflash_sector_num() > DOD4_MAX_CARD_SECTORS) return -1;
  sendMessage2Mmi(VOLMAN_KIND_CARD_UMOUNT);
  tffs::unmount(kCardVolume);
  tffs::FatRemoveVol(kCardVolume);
  return 0;
}
s32 dod4fs_format(const char*) { return 0; }
