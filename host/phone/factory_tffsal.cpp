// The file-system adaptation layer (storage/tffsal.h) of the factory image maker: the file
// layer and the NOR module run on the host in one thread, before any handset exists. One
// task, host memory (zeroed, so that the image is the same bytes on every build), counting
// semaphores that never have to wait (a wait that would block is a fault of the maker), no
// clock (every file is dated 0) and a fatal report for every inconsistency.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "storage/tffsal.h"

namespace {

struct Sem {
  char name[tffs::TFFSAL_SEM_NAME_LEN];
  int value;
};

tffs::t_tffsal_taskenv g_env;  // the maker's one task
Sem g_sems[tffs::TFFSAL_NUM_SEMS];

[[noreturn]] void fatal(const char* what, u32 code) {
  std::fprintf(stderr, "factory_nor_image: the file system failed: %s (0x%08X)\n", what, code);
  std::exit(1);
}

Sem& sem(int id) {
  if (id < tffs::TFFSAL_SEM_FIRST || id >= tffs::TFFSAL_SEM_FIRST + tffs::TFFSAL_NUM_SEMS) {
    fatal("semaphore identifier", tffs::TFFSAL_SEM_BAD_ID);
  }
  Sem& s = g_sems[id - tffs::TFFSAL_SEM_FIRST];
  if (s.name[0] == '\0') fatal("semaphore of a free slot", tffs::TFFSAL_SEM_FREE_SLOT);
  return s;
}

}  // namespace

namespace tffs {

void SetErrno(int value) { g_env.error = value; }
int GetErrno() { return g_env.error; }
int getTaskId() { return 0; }

void FsSaveCWD(void* volume, void* dir) { g_env.cwd = {volume, dir}; }
void FsReadCWD(void** volume, void** dir) {
  *volume = g_env.cwd.volume;
  *dir = g_env.cwd.dir;
}
void FsResetCWD(void* volume, void* new_volume, void* new_dir) {
  if (g_env.cwd.volume == volume) g_env.cwd = {new_volume, new_dir};
}
void FsUpdateCWD(void* volume, void* dir, void* new_volume, void* new_dir) {
  if (g_env.cwd.volume == volume && g_env.cwd.dir == dir) g_env.cwd = {new_volume, new_dir};
}
void FsGetId(u32* user, u32* group) {
  *user = 1;
  *group = 1;
}

int semCreate(const char* name, int count, int option) {
  if (option != 0) fatal("semaphore option", TFFSAL_SEM_OPTION);
  for (Sem& s : g_sems) {
    if (s.name[0] != '\0' && std::strncmp(s.name, name, TFFSAL_SEM_NAME_LEN) == 0) {
      fatal("semaphore created twice", TFFSAL_SEM_DUPLICATE);
    }
  }
  for (int i = 0; i < TFFSAL_NUM_SEMS; ++i) {
    Sem& s = g_sems[i];
    if (s.name[0] != '\0') continue;
    std::strncpy(s.name, name, TFFSAL_SEM_NAME_LEN - 1);
    s.name[TFFSAL_SEM_NAME_LEN - 1] = '\0';
    s.value = count;
    return TFFSAL_SEM_FIRST + i;
  }
  fatal("semaphore table full", TFFSAL_SEM_TABLE_FULL);
}

int semPend(int id, int wait) {
  Sem& s = sem(id);
  if (wait != TFFSAL_WAIT_FOREVER && wait != TFFSAL_NO_WAIT) fatal("semaphore wait", TFFSAL_SEM_BAD_WAIT);
  if (s.value > 0) {
    --s.value;
    return 0;
  }
  if (wait == TFFSAL_NO_WAIT) return -1;
  fatal("a wait on a taken semaphore with nobody to give it back", TFFSAL_SEM_BAD_WAIT);
}

int semPost(int id) {
  ++sem(id).value;
  return 0;
}

int semDelete(int* id) {
  sem(*id).name[0] = '\0';
  return 0;
}

void* mallocAL(u32 size) {
  void* p = std::calloc(1, size == 0 ? 1 : size);
  if (p == nullptr) fatal("out of memory", TFFSAL_NO_MEM);
  return p;
}
void* callocAL(u32 count, u32 size) {
  if (size != 0 && count > 0xFFFFFFFFu / size) fatal("out of memory", TFFSAL_NO_MEM);
  return mallocAL(count * size);
}
void freeAL(void* block) { std::free(block); }

u32 timeAL(u32* out) {
  if (out != nullptr) *out = 0;
  return 0;
}

void AssertError(int, const char*) { fatal("internal assertion", TFFSAL_ASSERT); }

}  // namespace tffs
