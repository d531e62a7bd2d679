// The volume manager's configuration: its driver and file-system classes, its devices and
// volumes, the USB logical units and the application paths.
//
// The devices of this handset: "NOR_PARAM", the NOR flash window of the parameter volume
// (8 blocks of 128 KiB at 0x21E00000); "rem", the memory card; "FTL_NAND", the NAND share.
// Their volumes: "sysv" (the section files of the parameter store, category 1, created
// and formatted when its erased area does not mount), "rem" (the card, mounted when it is
// inserted) and "share1" (the NAND share, category 3).
#include <cstring>

#include "fat/dod4.h"
#include "init/defense.h"
#include "storage/ffs.h"
#include "storage/qwrite.h"
#include "vman_internal.h"

t_DrvClass drv_classes[DEV_MAX_ENTRY];
t_FSClass fs_classes[FS_MAX_ENTRY];
t_DeviceTable device_table[VOLMAN_MAX_DEVICES];
u32 volman_devices;

// Index = the volume identifier of the messages.
const t_ApplicationPath a_ApplicationPath[VOLMAN_NB_APPLICATION_PATHS] = {
    {"sysv", ""}, {"app", ""}, {"rem1", ""}, {"share1", ""}, {"share1", "media"}, {"app2", ""}, {"share2", ""},
};

namespace {

// ---- the classes' functions ----------------------------------------------------------------------------------
s32 init_stub() { return 0; }
s32 registervolume_stub(const char*, const t_DeviceDefinition*, const t_PartitionEntry*, void**) { return 0; }
s32 unregistervolume_stub(const char*) { return 0; }
s32 readpartitiontable_stub(t_PartitionEntry*) { return 0; }
s32 writepartitiontable_stub(const t_PartitionEntry*) { return 0; }
s32 getdevicecharacteristics_stub(t_VMDeviceCharacteristics*, const t_DeviceDefinition*) { return 0; }

// The NOR flash file system's registrations (their file-system context stays unused).
s32 nor_register(const char* name, const t_DeviceDefinition* device, const t_PartitionEntry* partition, void**) {
  return nor_registervolume(name, device, partition);
}
s32 qwrite_register(const char* name, const t_DeviceDefinition* device, const t_PartitionEntry* partition, void**) {
  return qwrite_registervolume(name, device, partition);
}
s32 qwrite_register_ftl(const char* name, const t_DeviceDefinition* device, const t_PartitionEntry* partition,
                        void**) {
  return qwrite_registervolume_ftl(name, device, partition);
}

// The NOR flash file system's volume calls: 0, or minus its error number.
s32 nor_result(int r) { return r == 0 ? 0 : -tffs::GetErrno(); }
s32 nor_mount(const char* name) { return nor_result(tffs::mount(name)); }
s32 nor_unmount(const char* name) { return nor_result(tffs::unmount(name)); }
s32 nor_format(const char* name) { return nor_result(tffs::format(name)); }

// The memory card's class: its init marks the card driver's volume names free.
s32 mmc_init() {
  dod4drvr_init_volname();
  return 0;
}
s32 mmc_writepartitiontable(const t_PartitionEntry*) { return 0; }

void copy_name(char* dst, const char* src) {
  std::strncpy(dst, src, VOLMAN_NAME_LEN - 1);
  dst[VOLMAN_NAME_LEN - 1] = '\0';
}

t_DeviceTable* find_device(const char* name) {
  for (u32 i = 0; i < volman_devices; ++i) {
    if (std::strncmp(device_table[i].name, name, VOLMAN_NAME_LEN) == 0) return &device_table[i];
  }
  return nullptr;
}

constexpr u8 kBuilt = 1;  // the build switches of the configuration's entries

}  // namespace

void vman5_01AddDriverClass(t_DeviceType driver, t_VMAL_Init fp_init, t_VMAL_RegisterVolume fp_registervolume,
                            t_VMAL_UnregisterVolume fp_unregistervolume,
                            t_VMAL_ReadPartitionTable fp_readpartitiontable,
                            t_VMAL_WritePartitionTable fp_writepartitiontable,
                            t_VMAL_GetDeviceCharacteristics fp_getdevicecharacteristics) {
  drv_classes[driver] = t_DrvClass{driver,          fp_init,        fp_registervolume, fp_unregistervolume,
                                   fp_readpartitiontable, fp_writepartitiontable, fp_getdevicecharacteristics};
}

void vman5_02AddFSClass(t_FSType type, t_FS_Init init, t_FS_Volume mount, t_FS_Volume umount, t_FS_Volume format) {
  fs_classes[type] = t_FSClass{type, init, mount, umount, format};
}

void vman5_03AddDevice(u8 condition, const char* name, t_DeviceType driver, u32 block_size, u32 page_size,
                       u32 num_blocks, u32 mem_base, u32 bad_blocks, u32 options) {
  if (condition == 0) return;
  if (volman_devices >= VOLMAN_MAX_DEVICES) {
    din3_0GeneralDefense(DIN_FATAL, VOLMAN_FATAL_TOO_MANY_DEVICES, 0, 0);
    return;
  }
  t_DeviceTable& d = device_table[volman_devices++];
  d = t_DeviceTable{};
  copy_name(d.name, name);
  d.devdef = t_DeviceDefinition{d.name, block_size, page_size, num_blocks, mem_base, bad_blocks, 0};
  d.driver = &drv_classes[driver];
  d.options = options;
}

void vman5_04AddVolume(u8 condition, const char* name, t_FSType filesys, const char* device, u32 start_block,
                       u32 num_blocks, t_VolmanCategory category, u32 options) {
  if (condition == 0) return;
  t_DeviceTable* d = find_device(device);
  if (d == nullptr) {
    din3_0GeneralDefense(DIN_FATAL, VOLMAN_FATAL_UNKNOWN_DEVICE, 0, 0);
    return;
  }
  for (t_PartInfo& p : d->partinfo) {
    if (p.filesys != nullptr) continue;
    p = t_PartInfo{};
    copy_name(p.name, name);
    p.filesys = &fs_classes[filesys];
    p.category = category;
    p.options = options;
    p.ptentry = t_PartitionEntry{start_block, num_blocks, 0};
    p.v_LunId = VOLMAN_NO_LUN;
    return;
  }
  din3_0GeneralDefense(DIN_FATAL, VOLMAN_FATAL_TOO_MANY_PARTITIONS, 0, 0);
}

void vman5_05ConfigMS(const char* volname, u32 v_LunId) {
  for (u32 i = 0; i < volman_devices; ++i) {
    for (t_PartInfo& p : device_table[i].partinfo) {
      if (p.filesys != nullptr && std::strncmp(p.name, volname, VOLMAN_NAME_LEN) == 0) p.v_LunId = v_LunId;
    }
  }
}

void vman5_00Config() {
  for (t_DrvClass& c : drv_classes) c = t_DrvClass{};
  for (t_FSClass& c : fs_classes) c = t_FSClass{};
  volman_devices = 0;
  for (t_DeviceTable& d : device_table) d = t_DeviceTable{};

  vman5_01AddDriverClass(DEV_NOR, init_stub, nor_register, nor_unregistervolume, readpartitiontable_stub,
                         writepartitiontable_stub, getdevicecharacteristics_stub);
  vman5_01AddDriverClass(DEV_FTLNOR, init_stub, registervolume_stub, unregistervolume_stub, readpartitiontable_stub,
                         writepartitiontable_stub, getdevicecharacteristics_stub);
  vman5_01AddDriverClass(DEV_NAND, init_stub, registervolume_stub, unregistervolume_stub, readpartitiontable_stub,
                         writepartitiontable_stub, getdevicecharacteristics_stub);
  vman5_01AddDriverClass(DEV_FTLNAND, init_stub, dod4nand_registervolume, dod4nand_unregistervolume,
                         dod4nand_readpartitiontable, dod4nand_writepartitiontable, dod4nand_getdevicecharacteristics);
  vman5_01AddDriverClass(DEV_MMC, mmc_init, dod4_registervolume, dod4_unregistervolume, dod4_readpartitiontable,
                         mmc_writepartitiontable, dod4_getdevicecharacteristics);
  vman5_01AddDriverClass(DEV_QWRITE, init_stub, qwrite_register, qwrite_unregistervolume, readpartitiontable_stub,
                         writepartitiontable_stub, getdevicecharacteristics_stub);
  vman5_01AddDriverClass(DEV_FTLQWRITE, init_stub, qwrite_register_ftl, qwrite_unregistervolume_ftl,
                         readpartitiontable_stub, writepartitiontable_stub, getdevicecharacteristics_stub);

  vman5_02AddFSClass(FS_TFFS, init_stub, nor_mount, nor_unmount, nor_format);
  vman5_02AddFSClass(FS_FSS, init_stub, nor_mount, nor_unmount, nor_format);
  vman5_02AddFSClass(FS_FAT, init_stub, nor_mount, nor_unmount, nor_format);
  vman5_02AddFSClass(FS_DOD4, dod4fs_init, dod4fs_mount, dod4fs_unmount, dod4fs_format);

  vman5_03AddDevice(kBuilt, "NOR_PARAM", DEV_NOR, 0x20000, 512, 8, 0x21E00000, 0, 0);
  vman5_03AddDevice(kBuilt, "rem", DEV_MMC, 0, 0, 0, 0, 0, VOLMAN_DEV_PARTITION_TABLE | VOLMAN_DEV_REMOVABLE | VOLMAN_DEV_USB);
  vman5_03AddDevice(kBuilt, "FTL_NAND", DEV_FTLNAND, 0, 0, 0, 0, 0, VOLMAN_DEV_USB);

  vman5_04AddVolume(kBuilt, "sysv", FS_TFFS, "NOR_PARAM", 0, 8, VOL_PARAM,
                    VOLMAN_VOL_MUST_CREATE | VOLMAN_VOL_FORMAT_ON_FAIL);
  vman5_04AddVolume(kBuilt, "rem", FS_DOD4, "rem", 0, 0, VOL_DONTMOUNT, VOLMAN_VOL_USB);
  vman5_04AddVolume(kBuilt, "share1", FS_DOD4, "FTL_NAND", 0, 0, VOL_APPLICATION, VOLMAN_VOL_USB);

  vman5_05ConfigMS("share1", 1);
  vman5_05ConfigMS("rem", 0);
  vman5_05ConfigMS("share2", 2);  // names no volume
}
