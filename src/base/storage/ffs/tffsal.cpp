// The file-system adaptation layer onto the kernel.
//
// Users: everything under the file calls (storage/tffsal.h). Load: an errno or
// current-directory access per file call, a semaphore pair per locked section, a pool
// request per name-heap block, queue record or control structure.
//
// * Per-task records: 256, indexed by the kernel's current task number. Each task touches
//   only its own, except FsResetCWD/FsUpdateCWD, which the modules call with their locks
//   held.
// * Semaphores: slot i of the name table is kernel semaphore 320 + i. The table changes
//   only when volumes are created and removed, under the file-system locks.
// * Memory: the kernel's default dynamic pool (pool 0, no exhaustion report; the kernel
//   serves small requests from pool 1). Each block is taken a little larger and handed
//   out on an 8-byte boundary, the distance from the pool block's start kept in the word
//   just before it, so the layer never depends on the pools' own alignment.
#include <cstring>

#include "kernel/rtk.h"
#include "storage/fsys.h"
#include "storage/tffsal.h"

#include "clock/hclk.h"
#include "storage/volman.h"
#include "init/defense.h"

namespace tffs {

t_tffsal_taskenv tffsenv[TFFSAL_NUM_TASK_ENVS];
char sem[TFFSAL_NUM_SEMS][TFFSAL_SEM_NAME_LEN];  // name of each slot; "" = free

static t_volume_list s_VolumeList;  // head record: s_VolumeList.next is the newest volume

static void fatal(u32 code) { din3_0GeneralDefense(DIN_FATAL, code, 0, 0); }

// ---- per-task environment ----------------------------------------------------------------
static t_tffsal_taskenv& env() { return tffsenv[RtkCurrentTask()]; }

int getTaskId() { return RtkCurrentTask(); }
void SetErrno(int value) { env().error = value; }
int GetErrno() { return env().error; }

void FsSaveCWD(void* volume, void* dir) { env().cwd = {volume, dir}; }

void FsReadCWD(void** volume, void** dir) {
  *volume = env().cwd.volume;
  *dir = env().cwd.dir;
}

void FsResetCWD(void* volume, void* new_volume, void* new_dir) {
  for (t_tffsal_taskenv& e : tffsenv) {
    if (e.cwd.volume == volume) e.cwd = {new_volume, new_dir};
  }
}

void FsUpdateCWD(void* volume, void* dir, void* new_volume, void* new_dir) {
  for (t_tffsal_taskenv& e : tffsenv) {
    if (e.cwd.volume == volume && e.cwd.dir == dir) e.cwd = {new_volume, new_dir};
  }
}

void FsGetId(u32* user, u32* group) {
  *user = 1;
  *group = 1;
}

// ---- named semaphores ------------------------------------------------------------------------
int semCreate(const char* name, int count, int option) {
  if (option != 0) {
    fatal(TFFSAL_SEM_OPTION);
    return 0;
  }
  int free_slot = -1;
  for (int i = 0; i < TFFSAL_NUM_SEMS; i++) {
    if (sem[i][0] == '\0') {
      if (free_slot < 0) free_slot = i;
    } else if (std::strncmp(sem[i], name, TFFSAL_SEM_NAME_LEN - 1) == 0) {
      fatal(TFFSAL_SEM_DUPLICATE);
      return 0;
    }
  }
  if (free_slot < 0) {
    fatal(TFFSAL_SEM_TABLE_FULL);
    return 0;
  }
  const int id = TFFSAL_SEM_FIRST + free_slot;
  // A counting semaphore that starts at 0 must still be able to count one up.
  const s16 maximum = s16(count > 1 ? count : 1);
  if (RtkInitSem(t_SemaphoreId(id), s16(count), maximum) != RTK_OK) return 0;
  std::strncpy(sem[free_slot], name, TFFSAL_SEM_NAME_LEN - 1);
  sem[free_slot][TFFSAL_SEM_NAME_LEN - 1] = '\0';
  return id;
}

static bool semCheck(int id) {
  if (id < TFFSAL_SEM_FIRST || id >= TFFSAL_SEM_FIRST + TFFSAL_NUM_SEMS) {
    fatal(TFFSAL_SEM_BAD_ID);
    return false;
  }
  if (sem[id - TFFSAL_SEM_FIRST][0] == '\0') {
    fatal(TFFSAL_SEM_FREE_SLOT);
    return false;
  }
  return true;
}

int semPend(int id, int wait) {
  if (!semCheck(id)) return -1;
  if (wait == TFFSAL_WAIT_FOREVER) return RtkSemConsume(t_SemaphoreId(id)) == RTK_OK ? 0 : -1;
  if (wait == TFFSAL_NO_WAIT) return RtkSemTestConsume(t_SemaphoreId(id)) == RTK_OK ? 0 : -1;
  fatal(TFFSAL_SEM_BAD_WAIT);
  return -1;
}

int semPost(int id) {
  if (!semCheck(id)) return -1;
  return RtkSemProduce(t_SemaphoreId(id)) == RTK_OK ? 0 : -1;
}

int semDelete(int* id) {
  if (!semCheck(*id)) return -1;
  sem[*id - TFFSAL_SEM_FIRST][0] = '\0';
  return 0;
}

// ---- memory and time -----------------------------------------------------------------------------
// Room for the pad word and the alignment: p lies 4 to 11 bytes into the pool block.
constexpr u32 kAlignExtra = 12;

void* mallocAL(u32 size) {
  u8* raw = size <= 0xFFFFFFFFu - kAlignExtra
                ? static_cast<u8*>(Rtk50_11GetDynMemory(RTK_DYN_NO_REPORT | 0, size + kAlignExtra))
                : nullptr;
  if (raw == nullptr) {
    fatal(TFFSAL_NO_MEM);
    return nullptr;
  }
  const uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + 4 + 7) & ~uintptr_t(7);
  u8* p = raw + (aligned - reinterpret_cast<uintptr_t>(raw));
  const u32 pad = u32(p - raw);
  std::memcpy(p - 4, &pad, 4);
  return p;
}

void* callocAL(u32 count, u32 size) {
  if (size != 0 && count > 0xFFFFFFFFu / size) {
    fatal(TFFSAL_NO_MEM);
    return nullptr;
  }
  void* p = mallocAL(count * size);
  if (p != nullptr) std::memset(p, 0, count * size);
  return p;
}

void freeAL(void* block) {
  if (block == nullptr) return;
  u8* p = static_cast<u8*>(block);
  u32 pad;
  std::memcpy(&pad, p - 4, 4);
  RtkReleaseMemory(p - pad);
}

// The time of day: the clock handler's estimate of its counter (seconds since 1970), which
// asks nothing of the chip.
u32 timeAL(u32* out) {
  const u32 seconds = hcl_64Time();
  if (out != nullptr) *out = seconds;
  return seconds;
}

// ---- named flash volumes --------------------------------------------------------------------------
t_volume_list* find_named_volume(const char* name) {
  for (t_volume_list* v = s_VolumeList.next; v != nullptr; v = v->next) {
    if (std::strcmp(v->def.name, name) == 0) return v;
  }
  return nullptr;
}

t_volume_list* tffsal_register_volume(int ftl, const char* name, u32 block_size, u32 page_size,
                                      u32 start, u32 size) {
  if (find_named_volume(name) != nullptr) {
    fatal(TFFSAL_VOLUME_REGISTERED);
    return nullptr;
  }
  const u32 len = u32(std::strlen(name));
  t_volume_list* v = static_cast<t_volume_list*>(mallocAL(sizeof(t_volume_list) + len + 1));
  if (v == nullptr) {
    fatal(TFFSAL_NO_MEM_VOLUME);
    return nullptr;
  }
  char* copy = reinterpret_cast<char*>(v + 1);
  std::memcpy(copy, name, len + 1);
  v->def = {ftl, copy, block_size, page_size, page_size, start, start + size};
  v->prev = &s_VolumeList;
  v->next = s_VolumeList.next;
  if (v->next != nullptr) v->next->prev = v;
  s_VolumeList.next = v;
  return v;
}

u32 get_mem_base(const t_DeviceDefinition* device, const t_PartitionEntry* partition) {
  return device->mem_base + partition->start_sector * device->block_size;
}

u32 get_vol_size(const t_DeviceDefinition* device, const t_PartitionEntry* partition) {
  return partition->num_sectors * device->block_size;
}

void tffsal_unregister_volume(const char* name) {
  t_volume_list* v = find_named_volume(name);
  if (v == nullptr) {
    fatal(TFFSAL_VOLUME_UNKNOWN);
    return;
  }
  v->prev->next = v->next;
  if (v->next != nullptr) v->next->prev = v->prev;
  freeAL(v);
}

// ---- assertion and start ----------------------------------------------------------------------------
void AssertError(int, const char*) { fatal(TFFSAL_ASSERT); }

// A start lays the layer out anew. On the handset its tables lie in RAM that the start-up
// has just cleared; a restart on the host keeps them, so they are cleared here (the
// volumes they name lived in kernel pools, which the restart laid out again too).
int InitFFS() {
  std::memset(sem, 0, sizeof sem);
  for (t_tffsal_taskenv& e : tffsenv) e = t_tffsal_taskenv{};
  s_VolumeList = t_volume_list{};
  return int(FsModule(kInitMod));
}

int InitFFS2() {
  modInit();
  return 0;
}

}  // namespace tffs
