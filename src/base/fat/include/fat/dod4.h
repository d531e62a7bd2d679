// The FAT file system and NAND translation: the file interface of the applications over
// the FAT volumes of the NAND share and the memory card.
//
// First slice: the deletions of user files by kind that the section resets call. No FAT
// volume is part of the image yet, so there are no such files: each deletion finds nothing
// to delete. The file interface and the volumes grow here.
#pragma once

#include "base/types.h"

// Negative error numbers of the file interface.
constexpr s32 DOD4_ENOENT = -15;

// Delete the user files of that kind; 0 on success.
s32 Dod4DeleteCameraFiles();
s32 Dod4DeleteCamcorderFiles();
s32 Dod4DeleteVoiceFiles();
s32 Dod4DeleteMulmiFiles();
s32 Dod4DeleteMMSFiles();
s32 Dod4DeleteFMRadioRecFiles();
s32 Dod4DeleteMultimediaFiles();
// Deletes every file of a directory (path ending with "/"; sub-directories stay): 0, or a
// negative error number (DOD4_ENOENT when the directory does not exist).
s32 Dod4DeleteFilesInDir(const char* directory);

// ---- the volume manager's classes ---------------------------------------------------------------
// What the volume manager's configuration calls of this file system: driver class 3 (the
// NAND share), driver class 4 (the memory card, over the card handler) and file-system
// class 3. The FAT volumes themselves join with the FAT file system: until then nothing can
// be mounted, and the NAND translation has no device to register.
struct t_DeviceDefinition;
struct t_PartitionEntry;
struct t_VMDeviceCharacteristics;
typedef void (*t_VMSectorDone)(void* context, s32 result);

constexpr s32 DOD4_ENODEV = -19;  // no such device: the volume's layer is not part of the image

// Driver class 3: the NAND share. Registration fails (-1): the NAND translation is not
// part of the image yet. The others do nothing and answer 0.
s32 dod4nand_registervolume(const char* name, const t_DeviceDefinition* device, const t_PartitionEntry* partition,
                            void** fs_context);
s32 dod4nand_unregistervolume(const char* name);
s32 dod4nand_readpartitiontable(t_PartitionEntry* table);
s32 dod4nand_writepartitiontable(const t_PartitionEntry* table);
s32 dod4nand_getdevicecharacteristics(t_VMDeviceCharacteristics* record, const t_DeviceDefinition* device);

// Driver class 4: the memory card.
constexpr u32 DOD4_NB_VOLNAMES = 4;
// Marks the 4 slots of the card driver's volume-name table free (the class's init).
void dod4drvr_init_volname();
// The card driver's name slot for a volume: 0, or -1 when all 4 are taken.
s32 dod4_registervolume(const char* name, const t_DeviceDefinition* device, const t_PartitionEntry* partition,
                        void** fs_context);
// Closes the card session and frees the volume's slot: 0.
s32 dod4_unregistervolume(const char* name);
// Opens a card session; entry 0 gets the card's block count, entry 1 its first MBR
// partition, or the whole card when sector 0 has no 0x55 0xAA signature or begins with a
// boot-sector jump (0xEB, 0xE9). The session, or -1.
s32 dod4_readpartitiontable(t_PartitionEntry* table);
// The card's sector count and its asynchronous sector functions: 0.
s32 dod4_getdevicecharacteristics(t_VMDeviceCharacteristics* record, const t_DeviceDefinition* device);
// The card handler's asynchronous transfers on a session: its result.
s32 read_sectors_as(s32 session, u8* buffer, u32 start, u32 count, t_VMSectorDone done, void* usb_context,
                    void* fs_context);
s32 write_sectors_as(s32 session, const u8* buffer, u32 start, u32 count, t_VMSectorDone done, void* usb_context,
                     void* fs_context);

// File-system class 3. Mounting fails with DOD4_ENODEV until the FAT volumes are part of
// the image; init, unmount and format do nothing and answer 0.
s32 dod4fs_init();
s32 dod4fs_mount(const char* name);
s32 dod4fs_unmount(const char* name);
s32 dod4fs_format(const char* name);

// ---- the memory card's volume ---------------------------------------------------------------------
// Kinds of the indications to the applications (sendMessage2Mmi).
enum t_VolmanMmiKind : u32 {
  VOLMAN_KIND_CARD_AVAILABLE = 0,
  VOLMAN_KIND_CARD_MOUNT_FAIL = 1,
  VOLMAN_KIND_CARD_UMOUNT = 2,
  VOLMAN_KIND_UMS_CONNECT = 3,
  VOLMAN_KIND_UMS_DISCONNECT = 4,
  VOLMAN_KIND_CARD_FORMAT_SUCCESS = 5,
  VOLMAN_KIND_CARD_FORMAT_FAIL = 6,
  VOLMAN_KIND_CARD_INSERT = 7,
  VOLMAN_KIND_CARD_REMOVE = 8,
  VOLMAN_KIND_CARD_INIT_FAIL = 9,
  VOLMAN_KIND_SHARE_AVAILABLE = 10,
  VOLMAN_KIND_SHARE_MOUNT_FAIL = 11,
  VOLMAN_KIND_SHARE_UMOUNT = 12,
  VOLMAN_KIND_SHARE_FORMAT_SUCCESS = 13,
  VOLMAN_KIND_SHARE_FORMAT_FAIL = 14,
  VOLMAN_KIND_CARD_LIMITED_CAPACITY = 15,
};
// Sends the indication of that kind to its receivers (any task).
void sendMessage2Mmi(u32 kind);

// Cards above this many sectors (16 GiB) are never mounted or formatted.
constexpr u32 DOD4_MAX_CARD_SECTORS = 0x2000000;
// The card's sectors, 0 when it is unusable (a sector size that is not a power of two).
u32 get_tflash_sector_num();
// Formats the memory card (FAT type by its number of 16-sector clusters) and mounts it
// again at "/e/": 0, or a negative error (-3 for a card without sectors).
s32 tflash_dod4_format();
// The hidden marker file "V71E.tarvik" in `root` ("/e/"); with `recreate` an old one is
// deleted first. Failures only set bits of gv_mmcmodelidfile.
void creat_modelid_file(u8 recreate, const char* root);
extern u32 gv_InitMountDbg;
extern u32 gv_mmcmodelidfile;

// ---- file calls ---------------------------------------------------------------------------------------
// The file interface of the applications over the FAT volumes. For now "/e/" is the memory
// card (through the FAT module) and "/a/" a directory of the parameter volume "/sysv"; the
// calls take the file layer's flags (storage/ffs.h) and return what its calls return (-1
// with the reason in dod4_errno()).
int dod4_open(const char* path, int flags);
int dod4_close(int fd);
int dod4_read(int fd, void* buffer, u32 count);
int dod4_write(int fd, const void* buffer, u32 count);
int dod4_lseek(int fd, s32 offset, int whence);
int dod4_fsync(int fd);
int dod4_mkdir(const char* path);
int dod4_errno();
// Directories under the same path mapping: an open directory (opaque) or null; the next
// entry's name (valid until the next call) or null at the end; 0 or -1.
struct t_dod4_Dir;
t_dod4_Dir* dod4_opendir(const char* path);
const char* dod4_readdir(t_dod4_Dir* dir);
int dod4_closedir(t_dod4_Dir* dir);
