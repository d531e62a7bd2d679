// The volume manager VOLMAN (process 107, one instance, hosted by task 46): it knows every
// storage device and every volume of the phone, mounts them in the order the environment
// process asks for at start-up, unmounts them all at power-off, formats volumes on request
// and tells the rest of the system which volume is where.
//
// Devices are served by driver classes and volumes by file-system classes: two tables of
// functions filled by the configuration (vman5_00Config). The NOR flash file system serves
// the parameter volume "sysv"; the FAT file system serves the memory card and the NAND
// share.
//
//   s_volman_init --6B00 (initialisation)--> s_volman_idle
//   s_volman_init keeps every other message until then; s_volman_idle serves the rest and
//   never changes state.
//
// A volume goes VOLMAN_UNMOUNTED -> VOLMAN_MOUNTED (mount) -> VOLMAN_UNMOUNTED (unmount)
// and is freed when it is removed.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName VOLMAN_PROCESS = 107;
constexpr t_ProcessName VOLMAN_ENV_PROCESS = 9;   // the environment process, which mounts and unmounts
constexpr t_ProcessName VOLMAN_MEA_PROCESS = 77;  // the memory status process, told of volumes
constexpr t_ProcessName VOLMAN_BGC_PROCESS = 63;  // the background clean process, answered 3F51
constexpr u32 VOLMAN_MAX_VOLUMES = 16;
constexpr u32 VOLMAN_MAX_DEVICES = 16;
constexpr u32 VOLMAN_MAX_PARTITIONS = 4;
constexpr u32 VOLMAN_NAME_LEN = 16;         // names: 15 characters and the terminator
constexpr u32 VOLMAN_NB_APPLICATION_PATHS = 7;
constexpr t_SemaphoreId VOLMAN_READY_SEMAPHORE = 398;  // released once the manager is initialised

enum t_volman_Operation : t_OperationType {
  MOBI_VOLMAN_INIT_REQ = 0x6B00,            // t_VolmanMsgData
  MOBI_VOLMAN_REG_VOLCHANGE_REQ = 0x6B08,   // t_VolmanMsgData: accepted, no effect, no answer
  MOBI_VOLMAN_MOUNTVOL_REQ = 0x6B10,        // t_VMMountVolMsgData: mount a category
  MOBI_VOLMAN_MOUNTVOL_CNF = 0x6B11,        // t_VMMountVolMsgData
  MOBI_VOLMAN_MOUNTVOL_ERR = 0x6B12,        // t_VMMountVolMsgData
  MOBI_VOLMAN_UNMOUNTALL_REQ = 0x6B18,      // t_VMUnMountVolMsgData
  MOBI_VOLMAN_UNMOUNTALL_CNF = 0x6B19,      // t_VMUnMountVolMsgData
  MOBI_VOLMAN_FORMAT_VOLUME_REQ = 0x6B20,   // t_VMVolFormatData
  MOBI_VOLMAN_FORMAT_VOLUME_CNF = 0x6B21,   // t_VMVolFormatData
  MOBI_VOLMAN_FORMAT_VOLUME_ERR = 0x6B22,   // t_VMVolFormatData
  MOBI_VOLMAN_VOL_RM_IND = 0x6B3B,          // t_VMVolRmIndMsgData, to MEA
  MOBI_VOLMAN_VOL_RM_RSP = 0x6B3C,          // t_VMVolRmRspMsgData, from MEA
  MOBI_VOLMAN_VOL_ADD_IND = 0x6B43,         // t_VMVolAddIndMsgData, to MEA
  MOBI_VOLMAN_GETUSEDFS_REQ = 0x6B4B,       // t_VolmanMsgDataWithResult
  MOBI_VOLMAN_GETVOLINFO_REQ = 0x6B53,      // t_VM_GetVolInfoReq, from any process
  MOBI_VOLMAN_GETVOLINFO_CNF = 0x3F51,      // t_VM_GetVolInfoReq, to the background clean process
  MOBI_VOLMAN_RDEV_INSERT_IND = 0x6B2B,     // t_VolmanMsgData (p_data: the device entry), to itself
  MOBI_VOLMAN_RDEV_REMOVE_IND = 0x6B33,     // t_VolmanMsgData, to itself
  // Indications to the applications (t_VolmanMediumInd, or the bare header where noted).
  MOBI_VOLMAN_DEVICE_AVAILABLE_IND = 0xBD03,
  MOBI_VOLMAN_DEVICE_MOUNT_FAIL_IND = 0xBD0B,
  MOBI_VOLMAN_DEVICE_UMOUNT_IND = 0xBD13,
  MOBI_VOLMAN_UMS_CONNECT_IND = 0xBD1B,                 // header only
  MOBI_VOLMAN_UMS_DISCONNECT_IND = 0xBD23,              // header only
  MOBI_VOLMAN_DEVICE_FORMAT_SUCCESS_IND = 0xBD2B,
  MOBI_VOLMAN_DEVICE_FORMAT_FAIL_IND = 0xBD33,
  MOBI_TFFS_HMMC_MEMORYCARD_INSERT_IND = 0xBD3B,        // header only
  MOBI_TFFS_HMMC_MEMORYCARD_REMOVE_IND = 0xBD43,        // header only
  MOBI_TFFS_HMMC_MEMORYCARD_INIT_FAIL_IND = 0xBD4B,     // header only
  MOBI_TFFS_HMMC_MEMORYCARD_LIMITED_CAPACITY_IND = 0xBD53,  // header only
};

// The USB mass-storage function's messages (with process USB, 99).
constexpr t_ProcessName VOLMAN_USB_PROCESS = 99;
enum t_volman_MsOperation : t_OperationType {
  MOBI_VOL_MS_ACTIVATE_IND = 0x6B5B,      // t_VM_MsActivateInd, USB to VOLMAN
  MOBI_VOL_MS_REG_VOL_REQ = 0x6B60,       // t_VM_MsRegVolReq, VOLMAN to USB
  MOBI_VOL_MS_REG_VOL_CNF = 0x6B61,       // t_VM_MsRegVolReq layout
  MOBI_VOL_MS_REG_VOL_RJT = 0x6B65,       // t_VM_MsRegVolReq layout
  MOBI_VOL_MS_UPDATE_VOL_REQ = 0x6B68,    // t_VM_MsUpdateVolReq, VOLMAN to USB
  MOBI_VOL_MS_UPDATE_VOL_CNF = 0x6B69,    // t_VM_MsUpdateVolReq layout
  MOBI_VOL_MS_UPDATE_VOL_RJT = 0x6B6D,    // t_VM_MsUpdateVolReq layout
  MOBI_VOL_MS_RELEASE_VOL_IND = 0x6B73,   // t_VM_MsUpdateVolReq layout (no description), USB to VOLMAN
  MOBI_VOL_MS_DEACTIVATE_IND = 0x6B7B,    // header only, USB to VOLMAN
};
enum t_MsDevice : u32 { MS_USB = 0 };

struct t_VM_MsVolumeInfo;
struct t_VM_MsActivateInd {
  t_MsgHeader header;
  u32 v_DeviceId;  // t_MsDevice
  void* p_DevContext;
};
struct t_VM_MsRegVolReq {
  t_MsgHeader header;
  u32 v_LunId;
  void* p_DevContext;
};
struct t_VM_MsUpdateVolReq {
  t_MsgHeader header;
  u32 v_LunId;
  void* p_DevContext;
  void* p_VolContext;              // the volume entry; null: the unit has no medium
  t_VM_MsVolumeInfo* p_VolumeInfo;
};

// An indication about a medium: 0 the memory card, 1 the NAND share.
struct t_VolmanMediumInd {
  t_MsgHeader header;
  u32 v_Medium;
};
// The name of a VOLMAN operation ("MOBI_VOLMAN_INIT_REQ"), or "?".
const char* vman_OperationName(t_OperationType operation);

enum t_DeviceType : u8 {
  DEV_NOR = 0,
  DEV_FTLNOR = 1,
  DEV_NAND = 2,
  DEV_FTLNAND = 3,
  DEV_MMC = 4,
  DEV_QWRITE = 5,
  DEV_FTLQWRITE = 6,
  DEV_MAX_ENTRY = 7,
};

enum t_FSType : u8 {
  FS_TFFS = 0,
  FS_FSS = 1,
  FS_FAT = 2,
  FS_DOD4 = 3,
  FS_MAX_ENTRY = 4,
};

enum t_VolmanCategory : u8 {
  VOL_DONTMOUNT = 0,
  VOL_PARAM = 1,
  VOL_SYSTEM = 2,
  VOL_APPLICATION = 3,
};

enum t_VolumeState : u8 {
  VOLMAN_UNAVAILABLE = 0,
  VOLMAN_UNMOUNTED = 1,
  VOLMAN_MOUNTED = 2,
  VOLMAN_USBACCESS = 3,
};

// Device options.
constexpr u32 VOLMAN_DEV_PARTITION_TABLE = 0x1;  // the device carries a partition table
constexpr u32 VOLMAN_DEV_REMOVABLE = 0x2;        // card notifications
constexpr u32 VOLMAN_DEV_USB = 0x10;             // may be exported through USB mass storage
// Volume (partition) options.
constexpr u32 VOLMAN_VOL_MUST_CREATE = 0x4;      // its creation failure aborts the category
constexpr u32 VOLMAN_VOL_FORMAT_ON_FAIL = 0x8;   // format and retry when mounting fails
constexpr u32 VOLMAN_VOL_USB = 0x10;             // may be exported through USB

// Codes of the volume manager's reports.
constexpr u32 VOLMAN_FATAL_AREA_NOT_ERASED = 0xBD0204EE;  // a data area that fails to mount
constexpr u32 VOLMAN_ERR_NAND_DAMAGED = 0xBD020401;       // (severity 2)
constexpr u32 VOLMAN_ERR_FTLNAND_DAMAGED = 0xBD020402;    // (severity 2)
constexpr u32 VOLMAN_FATAL_TOO_MANY_DEVICES = 0xBD050351;
constexpr u32 VOLMAN_FATAL_UNKNOWN_DEVICE = 0xBD050453;
constexpr u32 VOLMAN_FATAL_TOO_MANY_PARTITIONS = 0xBD050452;

// ---- messages ------------------------------------------------------------------------------------
typedef void (*t_VolmanCallback)(s32 result);

struct t_VolmanMsgData {
  t_MsgHeader header;
  t_VolmanCallback fp_callback;  // called with the result (the initialisation)
  void* p_data;
};

struct t_VolmanMsgDataWithResult {
  t_MsgHeader header;
  t_VolmanCallback fp_callback;
  void* p_data;    // the volume name (get used file system)
  s32* p_result;   // receives the t_FSType (-11 when no volume has the name)
};

struct t_VMMountVolMsgData {
  t_MsgHeader header;
  u8 category;  // t_VolmanCategory
};

struct t_VMUnMountVolMsgData {
  t_MsgHeader header;
};

struct t_VMVolFormatData {
  t_MsgHeader header;
  u8 v_volumeid;  // request: the application-path index of the volume
  s8 v_errcode;   // answer: the format result (negative: failed)
};

struct t_VMVolAddIndMsgData {
  t_MsgHeader header;
  u8 v_VolumeId;  // application-path index
};

struct t_VMVolRmIndMsgData {
  t_MsgHeader header;
  u8 v_VolumeId;
};

struct t_VMVolRmRspMsgData {
  t_MsgHeader header;
  u8 v_VolumeId;
  u32 u_DeviceId;
};

// A volume as the volume manager describes it.
struct t_VolumeInfo {
  char s_VolName[VOLMAN_NAME_LEN];
  u32 u_VolumeOption;  // partition options (bit 5: cleaned in the background)
  u32 u_DeviceOption;
  t_VolumeState state;
};

struct t_VM_GetVolInfoReq {
  t_MsgHeader header;
  t_VolmanCallback fp_callback;
  t_VolumeInfo* p_data;  // VOLMAN_MAX_VOLUMES records, filled in list order
  s32* p_result;
};

// ---- devices and partitions, as the driver classes receive them ------------------------------------------
struct t_DeviceDefinition {
  const char* name;
  u32 block_size;   // erase block, bytes
  u32 page_size;    // program page, bytes
  u32 num_blocks;
  u32 mem_base;     // address of the device's first byte
  u32 max_bad_blocks;
  u32 sessionId;
};

struct t_PartitionEntry {
  u32 start_sector;  // first block of the partition on its device
  u32 num_sectors;   // blocks
  u32 system_id;
};

// Sector access of a device for the USB mass-storage function (asynchronous: the callback
// gets the context and the result).
typedef void (*t_VMSectorDone)(void* context, s32 result);
typedef s32 (*t_ReadSector)(s32 session, u8* buffer, u32 start, u32 count, t_VMSectorDone done, void* usb_context,
                            void* fs_context);
typedef s32 (*t_WriteSector)(s32 session, const u8* buffer, u32 start, u32 count, t_VMSectorDone done,
                             void* usb_context, void* fs_context);

// What a driver class tells of its device: the manager reads only these three.
struct t_VMDeviceCharacteristics {
  u32 v_NumberOfSectors;
  t_ReadSector fp_ReadSector;
  t_WriteSector fp_WriteSector;
};

// A volume's USB description, one per volume entry.
struct t_VM_MsVolumeInfo {
  int v_WriteProtected;
  u32 v_NumberOfSectors;
  u32 v_StartSector;
  void* p_FSContext;
  t_ReadSector fp_ReadSector;
  t_WriteSector fp_WriteSector;
};

// ---- driver and file-system classes ---------------------------------------------------------------------
// Register: 0, or negative (no volume). The others: 0, or negative.
typedef s32 (*t_VMAL_Init)();
typedef s32 (*t_VMAL_RegisterVolume)(const char* name, const t_DeviceDefinition* device,
                                     const t_PartitionEntry* partition, void** fs_context);
typedef s32 (*t_VMAL_UnregisterVolume)(const char* name);
// Fills the table (entry 0 the whole device, the next ones its partitions): the device's
// session, or negative.
typedef s32 (*t_VMAL_ReadPartitionTable)(t_PartitionEntry* table);
typedef s32 (*t_VMAL_WritePartitionTable)(const t_PartitionEntry* table);
typedef s32 (*t_VMAL_GetDeviceCharacteristics)(t_VMDeviceCharacteristics* record, const t_DeviceDefinition* device);

struct t_DrvClass {
  t_DeviceType drvtype;
  t_VMAL_Init Init;
  t_VMAL_RegisterVolume RegisterVolume;
  t_VMAL_UnregisterVolume UnregisterVolume;
  t_VMAL_ReadPartitionTable ReadPartitionTable;
  t_VMAL_WritePartitionTable WritePartitionTable;
  t_VMAL_GetDeviceCharacteristics GetDeviceCharacteristics;
};

// mount, umount and format take the volume name: 0, or a negative error.
typedef s32 (*t_FS_Init)();
typedef s32 (*t_FS_Volume)(const char* name);
struct t_FSClass {
  t_FSType fstype;
  t_FS_Init init;
  t_FS_Volume mount;
  t_FS_Volume umount;
  t_FS_Volume format;
};

// ---- calls -----------------------------------------------------------------------------------------------
// The process's initialiser (task 46): creates instance 0 of VOLMAN.
void vman0_0InitProcess();

// "/" + the volume name of application path `index`, plus "/" + its path when it has one
// (index 4 gives "/share1/media"), into dst (at least 2 x VOLMAN_NAME_LEN bytes). 0, or -1
// (dst empty) for an index above 6 or when the manager is not running. Callable from any
// task; waits until the manager is initialised.
s32 vman1_06GetVolPath(u8 index, char* dst);
// 1 when a volume of that name exists and its device uses driver class DEV_QWRITE, else 0.
u8 vman1_10IsQwriteEnabledForVol(const char* name);
// The card handler's subscriber for the removable devices (runs in the card task).
void vman1_05MmcNofity(void* context, s32 inserted);

// ---- the process ------------------------------------------------------------------------------------------
extern const t_OperationDescriptor s_volman_init[];
extern const t_OperationDescriptor s_volman_idle[];
extern const t_ProcessNames s_NAMES_VOLMAN;
