// The FAT module: the file layer's second file-system module (after the NOR flash file
// system). It serves FAT12, FAT16 and FAT32 volumes on any block device that reads and
// writes 512-byte sectors: format, mount with its checks, the two copies of the table
// kept consistent across power loss, the disk check after an unclean stop, directories
// with long names, and the file calls of storage/ffs.h.
//
// A volume becomes known through FatAddVol with the description of its block device;
// mounting it (the file layer's mount(name)) puts it in the mount list, and from then on
// "/name/..." paths reach it. Data read from a medium is never trusted: a chain that
// leaves the table, loops, or frees a cluster twice fails the request with FS_EIO.
#pragma once

#include <cstdint>

#include "base/types.h"

namespace tffs {

// The block device of one volume. Sector numbers are relative to the device; the module
// adds start_sect. The functions return 0 on success.
struct FatDriver {
  const char* name;   // the volume's name without "/" (copied)
  void* vol;          // the driver's handle, passed back to every call
  int (*read_sectors)(void* buffer, u32 first, u32 count, void* vol);
  int (*write_sectors)(const void* buffer, u32 first, u32 count, void* vol);
  // Events: 0 after mount, 1 at unmount, 2 before format, 3 on a clean request, 4 for each
  // cluster of a freed chain (first sector and sector count). Null: nothing to report.
  int (*report)(void* vol, int event, u32 first, u32 count);
  u32 start_sect;        // first sector of the volume on the device
  u32 num_sects;         // sectors of the volume
  u32 fopen_max;         // open files allowed (0: 10)
  u32 cached_fat_sects;  // FAT sectors kept in RAM (0: 10)
  u32 flags;             // FAT_VOL_* below
  u16 root_entries;      // root directory entries a FAT12/16 format lays out (0: 512)
};

// Volume flags.
constexpr u32 FAT_VOL_FIXED = 0x1;       // fixed medium (media byte 0xF8 when formatting)
constexpr u32 FAT_VOL_READ_ONLY = 0x2;
constexpr u32 FAT_VOL_SYNCHRONOUS = 0x40;  // every sync point commits the tables at once

// A bit of stat_set's attributes on a FAT volume: the entry becomes hidden (not listed).
constexpr int FAT_SET_HIDDEN = 0x10000;

// Types.
constexpr u8 FAT_TYPE_12 = 1;
constexpr u8 FAT_TYPE_16 = 2;
constexpr u8 FAT_TYPE_32 = 3;

// Registers a volume: 0, or -1 with FS_EEXIST (the name is taken) or FS_EINVAL.
int FatAddVol(const FatDriver* driver);
// Forgets an unmounted volume: 0, or -1 with FS_EBUSY (mounted) or FS_ENOENT.
int FatRemoveVol(const char* name);
// Formats the registered volume `name` as `type` with `sects_per_clust` sectors per
// cluster; 0 and 0 choose both from the volume's size. 0, or -1 with errno (FS_EINVAL
// for an impossible geometry, before anything is written; FS_EIO).
int FatFormatVol(const char* name, u8 type, u8 sects_per_clust);

// The module entry: kInitMod, kFormat (name), kMount (name), kSync, kVolName (name).
intptr_t FatModule(int command, ...);
// The FAT driver module: kInitMod starts the memory-card handler.
intptr_t FatDriverModule(int command, ...);

}  // namespace tffs
