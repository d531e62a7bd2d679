// The NOR flash file system: the file-system module of the NOR volumes.
//
// A NOR volume is a range of erase blocks cut into fixed-size sectors. File data lives in
// chains of sectors, rewritten copy-on-write; all metadata (directory tree, attributes,
// chains, free list, wear and read counts) lives in RAM while the volume is mounted and
// reaches flash as one self-contained snapshot with a sequence number and a CRC-32. The
// newest valid snapshot is found at mount; what was written after it is reclaimed.
// The on-flash format is described in docs/formats/nor-volume.md.
//
// The module plugs into the file layer's module list (storage/fsys.h) as FfsModule and
// answers the file calls through each mounted volume's control function. Volumes are
// added by the flash-driver adapters with FfsAddVol and removed with FfsDelVol; the
// module reaches the flash only through the driver functions of the description.
#pragma once

#include <cstdint>

#include "base/types.h"

namespace tffs {

// ---- driver functions ----------------------------------------------------------------------
// Each takes a flash address and the driver's own volume record (`vol` of the description).
typedef int (*NorReadByteFn)(u32 addr, void* vol);                     // the byte 0..255; < 0 failure
typedef int (*NorWriteByteFn)(u32 addr, u32 byte, void* vol);          // 0, else failure
typedef int (*NorWritePageFn)(const void* buffer, u32 addr, void* vol);  // one page; 0, else failure
typedef int (*NorPageErasedFn)(u32 addr, void* vol);                   // 1 erased, 0 not; else failure
typedef int (*NorReadPageFn)(void* buffer, u32 addr, void* vol);       // one page; 0, else failure
typedef int (*NorEraseBlockFn)(u32 addr, void* vol);  // 0 erased, 1 call again to go on; else failure
typedef int (*NorEraseWaitFn)(u32 addr, void* vol);   // waits for an erase in progress; 0, else failure
// Waits until every write and erase the driver has accepted is on the flash; 0, else
// failure. Null for a driver that completes each request before it returns.
typedef int (*NorSyncFn)(void* vol);

struct FfsDriver {
  NorReadByteFn read_byte;
  NorWriteByteFn write_byte;
  NorWritePageFn write_page;
  NorPageErasedFn page_erased;
  NorReadPageFn read_page;
  NorEraseBlockFn erase_block;
  NorEraseWaitFn erase_wait;
  NorSyncFn sync;  // the file system's sync, flush and close wait for it
};

// Volume description handed in by a registration.
struct FfsVol {
  const char* name;
  u32 type;          // flash kind: FFS_NOR_FLASH for the NOR flash of this product
  u32 block_size;    // erase block, bytes
  u32 page_size;     // program page, bytes
  u32 num_blocks;
  u32 mem_base;      // address of the first block
  u32 extra_free;    // bytes kept free beyond the reserve (with FFS_REG_EXTRA_FREE)
  u32 fopen_max;     // open files allowed, at most 10 (with FFS_REG_FOPEN_MAX)
  void* vol;         // the driver's own volume record
  u32 flags;         // FFS_REG_*
  FfsDriver driver;
};

constexpr u32 FFS_NOR_FLASH = 8;

// Registration flags.
constexpr u32 FFS_REG_READ_ONLY = 0x02;
constexpr u32 FFS_REG_MOUNT = 0x04;       // mount at once
constexpr u32 FFS_REG_ORDERED = 0x08;
constexpr u32 FFS_REG_EXTRA_FREE = 0x10;  // extra_free is given
constexpr u32 FFS_REG_FOPEN_MAX = 0x20;   // fopen_max is given
constexpr u32 FFS_REG_SYNC = 0x100;       // sync mode: a snapshot after every change
constexpr u32 FFS_REG_INVALID = 0x200;    // this value and above are invalid

constexpr u32 FFS_MAX_VOLUMES = 16;

// Adds a volume; 0, or -1 with errno (EINVAL, EEXIST, ENOMEM, ENOSPC, ENAMETOOLONG). With
// FFS_REG_MOUNT it mounts the volume at once and returns the mount's result.
int FfsAddVol(const FfsVol* description);
// Unmounts and removes a volume; 0, or -1 (ENOENT when unknown).
int FfsDelVol(const char* name);
// The module's entry in the module list (storage/fsys.h: kInitMod, kFormat, kUnformat,
// kMount, kSync, kVolName).
intptr_t FfsModule(int command, ...);

}  // namespace tffs

namespace tffs {

// UTIME's times (null: both become now).
struct utimbuf {
  u32 actime;
  u32 modtime;
};

// What SORTDIR's comparison sees of two entries.
struct DirEntry {
  const char* st_name;
  u32 st_ino;
  u32 st_nlink;
  u32 st_size;
  u32 st_atime;
  u32 st_mtime;
  u32 st_ctime;
  u16 st_mode;
  u16 st_uid;
  u16 st_gid;
};
typedef int (*FsDirCompare)(const DirEntry* a, const DirEntry* b);

// Arguments of the NOR volume's own control commands (after the control block):
//   ATTRIB      rest, handle, u32 mask, u32 value     -> the old attributes
//   CHOWN       rest, handle, int user, int group
//   CREATN      rest, handle, u32 size                -> 0, the block open read-write
//   DISABLE_SYNC, ENABLE_SYNC  volume record (null control block)
//   DUP         none
//   GET_FL      none                                  -> open flags
//   GET_FSUID   handle                                -> unique identifier
//   GET_NAME    volume record, char* buffer, u32 size, int kind (1 name, 2 path),
//               u32 volume number, u32 file number    -> the buffer (allocated when null)
//   SET_FL      int open flags
//   SORTDIR     handle (directory), FsDirCompare
//   TMPNAM      const char* name                      -> 1 when a file of that name exists
//   UNLINK_ALL  handle (directory)
//   UTIME       rest, const utimbuf* (or null), handle
//   VMEMGB      volume record (null control block)

}  // namespace tffs
