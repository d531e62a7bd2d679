// The file-system adaptation layer: the small operating-system interface that the file
// calls, the file-system modules and the queued writer are written against, mapped onto
// the kernel.
//
// What it gives:
// * named counting semaphores (kernel semaphores 320 to 341, one per slot of a 22-slot
//   name table);
// * per-task errno and current directory, indexed by the kernel's current task number;
// * memory from the kernel's default dynamic pool, the time of day in seconds;
// * a registry of named flash volumes (their geometry, for the flash adapters);
// * the file system's fatal assertion.
// Every inconsistency is a fatal report (kind 1) with a 0x4Dxxxxxx code (table below).
//
// Users: the file calls (storage/ffs.h), the path resolution and mount list
// (storage/fsys.h), the name heap and queues (storage/smm.h), the name conversions
// (storage/utf.h), the NOR and FAT modules, the volume manager and the flash manager.
#pragma once

#include "base/types.h"

// The volume manager's device and partition entries (storage/volman.h).
struct t_DeviceDefinition;
struct t_PartitionEntry;

namespace tffs {

// ---- fatal codes reported by this layer (kind 1) ---------------------------------
enum TffsalFatal : u32 {
  TFFSAL_NO_MEM_VOLUME = 0x4D000101,       // no memory for a named volume record
  TFFSAL_VOLUME_REGISTERED = 0x4D000302,   // volume name registered twice
  TFFSAL_VOLUME_UNKNOWN = 0x4D000403,      // removal of a volume name never registered
  TFFSAL_NO_MEM = 0x4D030000,              // file-system allocation failed
  TFFSAL_SEM_OPTION = 0x4D040000,          // semCreate with a non-zero option
  TFFSAL_SEM_DUPLICATE = 0x4D040001,       // semCreate with a name already in the table
  TFFSAL_SEM_TABLE_FULL = 0x4D040002,      // all 22 slots taken
  TFFSAL_SEM_BAD_ID = 0x4D040103,          // identifier outside 320..341
  TFFSAL_SEM_FREE_SLOT = 0x4D040104,       // identifier of a free slot
  TFFSAL_SEM_BAD_WAIT = 0x4D040205,        // semPend wait other than 0 or -1
  TFFSAL_ASSERT = 0x4D060600,              // failed internal assertion (AssertError)
};

// ---- per-task environment ----------------------------------------------------------
constexpr u32 TFFSAL_NUM_TASK_ENVS = 256;  // indexed by the kernel's current task number

struct t_tffsal_cwd {
  void* volume;  // the module's volume record of the current directory; null for "/"
  void* dir;     // the module's directory handle; null for "/"
};

struct t_tffsal_taskenv {
  t_tffsal_cwd cwd;
  int error;     // the task's errno (0 until a call fails)
};

void SetErrno(int value);
int GetErrno();
int getTaskId();  // the kernel's current task number

void FsSaveCWD(void* volume, void* dir);
void FsReadCWD(void** volume, void** dir);
// Every task whose current directory lies on `volume` moves to (new_volume, new_dir).
void FsResetCWD(void* volume, void* new_volume, void* new_dir);
// Every task whose current directory is exactly (volume, dir) moves to the new pair.
void FsUpdateCWD(void* volume, void* dir, void* new_volume, void* new_dir);
void FsGetId(u32* user, u32* group);  // every task is user 1, group 1

// ---- named semaphores ----------------------------------------------------------------
constexpr int TFFSAL_SEM_FIRST = 320;     // slot i is kernel semaphore 320 + i
constexpr int TFFSAL_NUM_SEMS = 22;
constexpr int TFFSAL_SEM_NAME_LEN = 12;   // 11 characters and the terminating NUL
constexpr int TFFSAL_WAIT_FOREVER = -1;
constexpr int TFFSAL_NO_WAIT = 0;

// Returns the identifier (320..341), or 0 after a fatal report.
int semCreate(const char* name, int count, int option);
// wait -1: waits and returns 0; wait 0: 0 when taken, -1 at once when not free.
int semPend(int sem, int wait);
int semPost(int sem);            // 0, or -1 after a report
int semDelete(int* sem);         // frees the slot's name; the kernel semaphore stays

// ---- memory and time -------------------------------------------------------------------
void* mallocAL(u32 size);         // null after the fatal report TFFSAL_NO_MEM
void* callocAL(u32 count, u32 size);
void freeAL(void* block);
u32 timeAL(u32* out);             // seconds; also stored through out when not null

// ---- named flash volumes ------------------------------------------------------------------
struct t_VolumeDefinition {
  int ftl;            // translation-layer kind chosen by the registering adapter
  const char* name;   // the record's own copy of the name
  u32 block_size;     // erase block, bytes
  u32 page_size_wr;   // write page, bytes
  u32 page_size_rd;   // read page, bytes
  u32 mem_base;       // first byte of the volume on the device
  u32 mem_limit;      // one past the last byte
};

struct t_volume_list {
  t_VolumeDefinition def;
  t_volume_list* prev;
  t_volume_list* next;
};

t_volume_list* tffsal_register_volume(int ftl, const char* name, u32 block_size, u32 page_size,
                                      u32 start, u32 size);
void tffsal_unregister_volume(const char* name);
// Where a partition of a volume manager's device lies: the device's base plus the
// partition's first block times the block size; its size: the block count times the
// block size.
u32 get_mem_base(const t_DeviceDefinition* device, const t_PartitionEntry* partition);
u32 get_vol_size(const t_DeviceDefinition* device, const t_PartitionEntry* partition);
t_volume_list* find_named_volume(const char* name);

// ---- assertion and start ---------------------------------------------------------------------
// Reports TFFSAL_ASSERT (fatal); the line and file are not part of the report.
void AssertError(int line, const char* file);
#define FFS_ASSERT(cond)                                   \
  do {                                                     \
    if (!(cond)) ::tffs::AssertError(__LINE__, __FILE__);   \
  } while (0)

int InitFFS();   // file-system layer initialisation at start (FsModule(kInitMod))
int InitFFS2();  // module initialisation by the volume manager (modInit); returns 0

}  // namespace tffs
