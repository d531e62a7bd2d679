// Test double of the adaptation layer; see tffsal_double.h.
#include "tffsal_double.h"

#include <cstdlib>
#include <cstring>
#include <set>

#include "storage/tffsal.h"

namespace {

struct Sem {
  char name[tffs::TFFSAL_SEM_NAME_LEN];
  int value;
};

struct State {
  int task = 1;
  tffs::t_tffsal_taskenv env[tffs::TFFSAL_NUM_TASK_ENVS] = {};
  Sem sems[tffs::TFFSAL_NUM_SEMS] = {};
  std::set<void*> blocks;
  int malloc_budget = -1;
  int asserts = 0;
  int would_block = 0;
};

State& st() {
  static State s;
  return s;
}

}  // namespace

namespace tffsal_double {

void reset() {
  for (void* p : st().blocks) std::free(p);
  st() = State();
}
void set_task(int task) { st().task = task; }
int live_blocks() { return int(st().blocks.size()); }
void fail_mallocs_after(int n) { st().malloc_budget = n; }
int asserts() { return st().asserts; }
int would_block() { return st().would_block; }
int sem_value(int sem) { return st().sems[sem - tffs::TFFSAL_SEM_FIRST].value; }

}  // namespace tffsal_double

namespace tffs {

void SetErrno(int value) { st().env[st().task].error = value; }
int GetErrno() { return st().env[st().task].error; }
int getTaskId() { return st().task; }

void FsSaveCWD(void* volume, void* dir) { st().env[st().task].cwd = {volume, dir}; }
void FsReadCWD(void** volume, void** dir) {
  *volume = st().env[st().task].cwd.volume;
  *dir = st().env[st().task].cwd.dir;
}
void FsResetCWD(void* volume, void* new_volume, void* new_dir) {
  for (auto& e : st().env) {
    if (e.cwd.volume == volume) e.cwd = {new_volume, new_dir};
  }
}
void FsUpdateCWD(void* volume, void* dir, void* new_volume, void* new_dir) {
  for (auto& e : st().env) {
    if (e.cwd.volume == volume && e.cwd.dir == dir) e.cwd = {new_volume, new_dir};
  }
}

void FsGetId(u32* user, u32* group) {
  *user = 1;
  *group = 1;
}

int semCreate(const char* name, int count, int) {
  for (int i = 0; i < TFFSAL_NUM_SEMS; i++) {
    Sem& s = st().sems[i];
    if (s.name[0] == '\0') {
      std::strncpy(s.name, name, TFFSAL_SEM_NAME_LEN - 1);
      s.value = count;
      return TFFSAL_SEM_FIRST + i;
    }
  }
  return 0;
}

int semPend(int sem, int wait) {
  Sem& s = st().sems[sem - TFFSAL_SEM_FIRST];
  if (s.value > 0) {
    s.value--;
    return 0;
  }
  if (wait != 0) st().would_block++;
  return -1;
}

int semPost(int sem) {
  st().sems[sem - TFFSAL_SEM_FIRST].value++;
  return 0;
}

int semDelete(int* sem) {
  st().sems[*sem - TFFSAL_SEM_FIRST].name[0] = '\0';
  return 0;
}

void* mallocAL(u32 size) {
  if (st().malloc_budget == 0) return nullptr;
  if (st().malloc_budget > 0) st().malloc_budget--;
  void* p = std::malloc(size == 0 ? 1 : size);
  std::memset(p, 0xA5, size);  // never hand out zeroes by chance
  st().blocks.insert(p);
  return p;
}

void* callocAL(u32 count, u32 size) {
  void* p = mallocAL(count * size);
  if (p != nullptr) std::memset(p, 0, count * size);
  return p;
}

void freeAL(void* block) {
  if (block == nullptr) return;
  if (st().blocks.erase(block) == 0) std::abort();  // not ours, or released twice
  std::free(block);
}

u32 timeAL(u32* out) {
  if (out != nullptr) *out = 0;
  return 0;
}

void AssertError(int, const char*) { st().asserts++; }

}  // namespace tffs
