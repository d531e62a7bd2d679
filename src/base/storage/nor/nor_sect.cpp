// NOR volume geometry, adding a volume, and the primitive sector operations.
//
// A volume is num_blocks erase blocks from mem_base, cut into num_sects sectors of
// pages_per_sect pages. The first sect_sz bytes of a sector are payload; its last byte is
// the sector type (0xFF data or erased, 0xF0 control, 0x00 superseded control).
// Every sector operation runs with FfsSem and the volume's semaphores held by the caller
// and gives only FfsSem back around the flash access, so that other volumes go on.
#include <cstdio>
#include <cstring>

#include "nor_internal.h"

namespace tffs {

FFS* FfsVols;
int FfsSem;
FFS* Flash;
u32 FfsNumVols;
static u32 s_SemCounter;  // names FFS_W000.. of the volume semaphores

void ffs_assert(bool ok, int line, const char* file) {
  if (!ok) AssertError(line, file);
}

// ---- adding a volume --------------------------------------------------------------------------
namespace {

struct SysLocks {
  SysLocks() {
    semPend(FileSysSem, TFFSAL_WAIT_FOREVER);
    semPend(FfsSem, TFFSAL_WAIT_FOREVER);
  }
  ~SysLocks() {
    semPost(FfsSem);
    semPost(FileSysSem);
  }
};

void link_first(FFS* v) {
  if (FfsVols == nullptr) {
    v->next = v->prev = v;
  } else {
    v->next = FfsVols;
    v->prev = FfsVols->prev;
    FfsVols->prev->next = v;
    FfsVols->prev = v;
  }
  FfsVols = v;
}

int add_vol(const FfsVol* d) {
  SysLocks locks;
  for (FsModuleFn m = modFirst(); m != nullptr; m = modNext(m)) {
    if (m(kVolName, d->name) == -1) return fail_errno(FS_EEXIST);
  }
  if (FfsNumVols >= FFS_MAX_VOLUMES) return fail_errno(FS_ENOMEM);
  if (std::strlen(d->name) >= FS_NAME_MAX) return fail_errno(FS_ENAMETOOLONG);
  if ((d->type & FFS_NOR_FLASH) == 0) return fail_errno(FS_EINVAL);
  FFS* v = static_cast<FFS*>(callocAL(1, sizeof(FFS)));
  if (v == nullptr) return fail_errno(FS_ENOSPC);

  char name[16];
  std::snprintf(name, sizeof name, "FFS_W%03lu", static_cast<unsigned long>(s_SemCounter));
  s_SemCounter = s_SemCounter >= 4095 ? 0 : s_SemCounter + 1;
  v->sem_w = semCreate(name, 1, 0);
  name[4] = 'R';
  v->sem_r = v->sem_w != 0 ? semCreate(name, 1, 0) : 0;
  if (v->sem_w == 0 || v->sem_r == 0) {
    // The adaptation layer's semaphore table is full.
    if (v->sem_w != 0) semDelete(&v->sem_w);
    freeAL(v);
    return fail_errno(FS_ENOMEM);
  }

  v->max_read_count = (d->type & 0x02) != 0 ? 100000 : 1000000;
  v->block_size = d->block_size;
  v->page_size = d->page_size;
  v->num_blocks = d->num_blocks;
  v->mem_base = d->mem_base;
  v->vol = d->vol;
  v->max_set_blocks = d->num_blocks / 10 != 0 ? d->num_blocks / 10 : 1;
  v->sys.ioctl = FlashIoctl;
  v->sys.volume = v;
  std::strcpy(v->sys.name, d->name);

  // Geometry: at most 0xFFFB sectors, so that sector numbers stay below the special values.
  u32 num_sects = (d->block_size / d->page_size) * d->num_blocks;
  u32 sect_sz = d->page_size;
  while (num_sects > MAX_SECTS) {
    num_sects /= 2;
    sect_sz *= 2;
  }
  v->num_sects = num_sects;
  v->pages_per_sect = sect_sz / d->page_size;
  v->block_sects = d->block_size / sect_sz;
  if (v->block_sects == 0) {
    semDelete(&v->sem_w);
    semDelete(&v->sem_r);
    freeAL(v);
    return fail_errno(FS_EINVAL);
  }
  v->num_sects = v->block_sects * d->num_blocks;
  v->sect_sz = sect_sz - 1;  // the type byte
  v->set_blocks = (v->block_sects + 3) / v->block_sects;
  v->vid = FfsNumVols;
  v->type = d->type;
  if ((d->flags & FFS_REG_READ_ONLY) != 0) v->flags |= VF_READ_ONLY;
  if ((d->flags & FFS_REG_ORDERED) != 0 || (d->type & 0x02) != 0) v->flags |= VF_ORDERED;
  if ((d->flags & FFS_REG_EXTRA_FREE) != 0) v->extra_free = d->extra_free;
  v->fopen_max = (d->flags & FFS_REG_FOPEN_MAX) != 0 && d->fopen_max < 10 ? d->fopen_max : 10;
  if ((d->flags & FFS_REG_SYNC) != 0) v->flags |= VF_SYNC_DEFAULT;
  v->access_count = 1;
  v->driver = d->driver;
  v->free_ctrl_sect = SECT_NONE;
  link_first(v);
  FfsNumVols++;
  return 0;
}

}  // namespace

int FfsAddVol(const FfsVol* d) {
  if (d == nullptr || d->name == nullptr) return fail_errno(FS_EINVAL);
  if (InvalidName(d->name, 0) || d->num_blocks < 4 || d->page_size == 0 ||
      d->block_size % d->page_size != 0 || d->flags >= FFS_REG_INVALID || FfsSem == 0) {
    return fail_errno(FS_EINVAL);
  }
  if (add_vol(d) != 0) return -1;
  if ((d->flags & FFS_REG_MOUNT) != 0) return mount(d->name);
  return 0;
}

void ffs_module_reset_sem_counter() { s_SemCounter = 0; }

// ---- sector operations ------------------------------------------------------------------------
namespace {

// FfsSem is given back for the flash access and taken again; Flash is restored.
struct FlashAccess {
  explicit FlashAccess(FFS* v) : v_(v) { semPost(FfsSem); }
  ~FlashAccess() {
    semPend(FfsSem, TFFSAL_WAIT_FOREVER);
    Flash = v_;
  }
  FFS* v_;
};

u32 sect_addr(const FFS* v, u32 sect) { return v->mem_base + sect * v->pages_per_sect * v->page_size; }
u32 raw_size(const FFS* v) { return v->pages_per_sect * v->page_size; }

int io_error(FFS* v) {
  v->flags |= VF_IO_ERROR;
  SetErrno(FS_EIO);
  return -1;
}

}  // namespace

int FsNorReadSect(FFS* v, void* buffer, u32 sect) {
  if (sect >= v->num_sects) return io_error(v);
  u8* out = static_cast<u8*>(buffer);
  const u32 addr = sect_addr(v, sect);
  int r = 0;
  {
    FlashAccess access(v);
    for (u32 p = 0; p < v->pages_per_sect && r == 0; p++) {
      r = v->driver.read_page(out + p * v->page_size, addr + p * v->page_size, v->vol);
    }
  }
  v->blocks[block_of(v, sect)].read_count += v->pages_per_sect;
  return r == 0 ? 0 : io_error(v);
}

int FsNorMlcWriteSect(FFS* v, void* buffer, u32 sect, int type) {
  NOR_ASSERT(type == WRITE_DATA || type == WRITE_CTRL);
  if (sect >= v->num_sects) return io_error(v);
  u8* in = static_cast<u8*>(buffer);
  in[raw_size(v) - 1] = type == WRITE_CTRL ? TYPE_CTRL : TYPE_DATA;
  const u32 addr = sect_addr(v, sect);
  int r = 0;
  {
    FlashAccess access(v);
    for (u32 p = 0; p < v->pages_per_sect && r == 0; p++) {
      const u8* page = in + p * v->page_size;
      // An all-0xFF page programs nothing: the sector is erased there already.
      bool blank = true;
      for (u32 i = 0; i < v->page_size && blank; i++) blank = page[i] == 0xFF;
      if (!blank) r = v->driver.write_page(page, addr + p * v->page_size, v->vol);
    }
  }
  // Any failed program leaves the volume faulty: RAM may already name the new place.
  return r == 0 ? 0 : io_error(v);
}

int FsNorMlcWriteType(FFS* v, u32 sect, u32 type) {
  NOR_ASSERT(type == TYPE_SUPERSEDE);
  int r;
  {
    FlashAccess access(v);
    r = v->driver.write_byte(sect_addr(v, sect) + raw_size(v) - 1, TYPE_SUPERSEDED, v->vol);
  }
  return r == 0 ? 0 : io_error(v);
}

int FsNorEmptySect(FFS* v, u32 sect, int* empty) {
  const u32 addr = sect_addr(v, sect);
  int r = 1;
  {
    FlashAccess access(v);
    for (u32 p = 0; p < v->pages_per_sect && r == 1; p++) {
      r = v->driver.page_erased(addr + p * v->page_size, v->vol);
    }
  }
  if (r == 1 || r == 0) {
    *empty = r;
    return 0;
  }
  return io_error(v);
}

int FsNorDrain(FFS* v) {
  if (v->driver.sync == nullptr) return 0;
  int r;
  {
    FlashAccess access(v);
    r = v->driver.sync(v->vol);
  }
  return r == 0 ? 0 : io_error(v);
}

int get_sect_type(FFS* v, u32 sect, u8* type) {
  int r;
  {
    FlashAccess access(v);
    r = v->driver.read_byte(sect_addr(v, sect) + raw_size(v) - 1, v->vol);
  }
  if (r < 0) return io_error(v);
  *type = u8(r);
  return 0;
}

void forget_block_in_cache(FFS* v, u32 block) {
  if (!v->cache_ready) return;
  for (u32 i = 0; i < v->cache.pool_size; i++) {
    const u32 s = v->cache.pool[i].sect_num;
    if (s != CACHE_NO_SECTOR && block_of(v, s) == block && v->cache.pool[i].dirty == 0) {
      RemoveFromCache(&v->cache, s, CACHE_NO_SECTOR);
    }
  }
}

int FsNorMlcEraseBlock(FFS* v, u32 block) {
  v->blocks[block].read_count = 0;
  // Whatever the cache still holds of this block no longer matches the flash.
  forget_block_in_cache(v, block);
  const u32 addr = v->mem_base + block * v->block_size;
  int r;
  {
    FlashAccess access(v);
    for (;;) {
      if ((v->flags & VF_ERASE_READERS) != 0) {
        semPost(v->sem_r);
        semPend(v->sem_r, TFFSAL_WAIT_FOREVER);
      }
      r = v->driver.erase_block(addr, v->vol);
      if (r != 1) break;
    }
  }
  if (r != 0) return io_error(v);
  v->blocks[block].wear_count++;
  if (v->blocks[block].wear_count > v->high_wear) v->high_wear = v->blocks[block].wear_count;
  return 0;
}

}  // namespace tffs
