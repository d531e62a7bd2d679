// Private to the volume manager: its tables of classes, devices and volumes.
#pragma once

#include "storage/volman.h"

struct t_PartInfo {
  char name[VOLMAN_NAME_LEN];
  const t_FSClass* filesys;  // null: the slot is unused
  u32 options;               // VOLMAN_VOL_* bits
  t_VolmanCategory category;
  u32 preusbstate;           // the volume's state to restore after USB
  u32 v_LunId;               // USB logical unit, 0xFFFFFFFF: none
  t_PartitionEntry ptentry;
};

struct t_DeviceTable {
  char name[VOLMAN_NAME_LEN];
  t_DeviceDefinition devdef;  // devdef.name points at name above
  const t_DrvClass* driver;
  t_PartInfo partinfo[VOLMAN_MAX_PARTITIONS];
  u32 options;                // VOLMAN_DEV_* bits
};

// A volume: an entry of the doubly linked list, from the kernel's memory.
struct t_VolumeTable {
  char name[VOLMAN_NAME_LEN];
  t_VolumeState state;
  t_DeviceTable* devtable;
  t_PartInfo* partinfo;
  t_VM_MsVolumeInfo* umspointer;  // the volume's USB description
  t_VolumeTable* next;
  t_VolumeTable* prev;
};

struct t_ApplicationPath {
  char volume_name[VOLMAN_NAME_LEN];
  char path[VOLMAN_NAME_LEN];
};

constexpr u32 VOLMAN_NO_LUN = 0xFFFFFFFF;

extern t_DrvClass drv_classes[DEV_MAX_ENTRY];
extern t_FSClass fs_classes[FS_MAX_ENTRY];
extern t_DeviceTable device_table[VOLMAN_MAX_DEVICES];
extern u32 volman_devices;
extern t_VolumeTable* volume_table;      // head of the list
extern t_VolumeTable* vtable_lastentry;  // its tail
extern const t_ApplicationPath a_ApplicationPath[VOLMAN_NB_APPLICATION_PATHS];
extern u8 g_usb_activated;
extern u8 g_volman_running;              // initialised: vman1_06GetVolPath answers
extern u8 memory_card_in_out;
extern u8 g_sdcard_inserted;

// ---- configuration --------------------------------------------------------------------------------------
void vman5_00Config();
void vman5_01AddDriverClass(t_DeviceType driver, t_VMAL_Init fp_init, t_VMAL_RegisterVolume fp_registervolume,
                            t_VMAL_UnregisterVolume fp_unregistervolume,
                            t_VMAL_ReadPartitionTable fp_readpartitiontable,
                            t_VMAL_WritePartitionTable fp_writepartitiontable,
                            t_VMAL_GetDeviceCharacteristics fp_getdevicecharacteristics);
void vman5_02AddFSClass(t_FSType type, t_FS_Init init, t_FS_Volume mount, t_FS_Volume umount, t_FS_Volume format);
void vman5_03AddDevice(u8 condition, const char* name, t_DeviceType driver, u32 block_size, u32 page_size,
                       u32 num_blocks, u32 mem_base, u32 bad_blocks, u32 options);
void vman5_04AddVolume(u8 condition, const char* name, t_FSType filesys, const char* device, u32 start_block,
                       u32 num_blocks, t_VolmanCategory category, u32 options);
void vman5_05ConfigMS(const char* volname, u32 v_LunId);

// ---- volumes ----------------------------------------------------------------------------------------------
s32 vman2_01CreateVolume(const char* name, t_PartInfo* partinfo, t_DeviceTable* device);
s32 vman2_02RemoveVolume(t_VolumeTable* volume);
s32 vman2_03BuildVolumeTable(t_VolmanCategory category);
s32 vman2_04MountVolume(t_VolumeTable* volume);

// ---- removable devices and USB mass storage ---------------------------------------------------------------
// The device's partition table into its partition slots: 0, or negative.
s32 vman4_03ReadPartitionInfo(t_DeviceTable* device);
// The volume of that logical unit goes to USB (a unit without a volume: no medium).
void vman3_07USBUpdate(u32 lun);
void vman3_04USBRegisterVolume(u32 lun);
// MEA let the volume of an application path go.
void vman3_12MeaReleased(u8 path);
extern void* a_pMsDeviceContext[1];
