// The FAT module's volume layer: the module entry, registration, format, mount and its
// checks, the FAT sector cache, the two-copy update protocol, free clusters and the disk
// check after an unclean stop.
//
// Two copies of the table: the second is the working copy, the first the committed one.
// Entry 1 of each carries a clean bit (FAT12 bit 11, FAT16 bit 15, FAT32 bit 27).
//
//   first change after a sync: FAT2 marked not clean
//   FatSync: working sectors -> FAT2; FAT1 not clean; FAT2 clean; changed sectors FAT2 -> FAT1;
//            FAT1 clean; clusters freed since the last sync become free
//
// So at mount: both clean -> normal; FAT2 not clean -> FAT1 is whole, it is copied over
// FAT2 and the disk check runs; only FAT1 not clean -> the cut came while copying, FAT2 is
// whole: the disk check runs and FAT2 is copied over FAT1 whole.
//
// Load: a mount reads the boot sector and the table once; a sync writes each changed FAT
// sector twice.
#include <cstdarg>
#include <cstring>

#include "fat_internal.h"

namespace tffs {

FAT* FatVols[FAT_MAX_VOLS];
int FatSem;

namespace {

u32 Fat_vid;

constexpr u32 kNoSect = 0xFFFFFFFF;

u32 fat_first_sect(const FAT* v, u32 copy) { return v->reserved_sects + copy * v->sects_per_fat; }

}  // namespace

int fat_fail(int error) {
  SetErrno(error);
  return -1;
}

void fat_bit_set(u8* map, u32 n) { map[n >> 3] = u8(map[n >> 3] | (1u << (n & 7))); }
void fat_bit_clr(u8* map, u32 n) { map[n >> 3] = u8(map[n >> 3] & ~(1u << (n & 7))); }
bool fat_bit(const u8* map, u32 n) { return (map[n >> 3] >> (n & 7)) & 1; }

void fat_lock(FAT* v) {
  semPend(v->sem, TFFSAL_WAIT_FOREVER);
  semPend(FatSem, TFFSAL_WAIT_FOREVER);
}
void fat_unlock(FAT* v) {
  semPost(v->sem);
  semPost(FatSem);
}

FAT* fat_find(const char* name) {
  for (FAT* v : FatVols) {
    if (v != nullptr && std::strcmp(v->name, name) == 0) return v;
  }
  return nullptr;
}

// ---- sector I/O ----------------------------------------------------------------------------------------
int FatReadSectors(FAT* v, void* buffer, u32 sect, u32 count) {
  if (sect >= v->num_sects || count > v->num_sects - sect) return fat_fail(FS_EIO);
  if (v->drv.read_sectors(buffer, v->start_sect + sect, count, v->drv.vol) != 0) return fat_fail(FS_EIO);
  return 0;
}

int FatWriteSectors(FAT* v, const void* buffer, u32 sect, u32 count) {
  if ((v->flags & FATF_READ_ONLY) != 0) return fat_fail(FS_EROFS);
  if (sect >= v->num_sects || count > v->num_sects - sect) return fat_fail(FS_EIO);
  if (v->drv.write_sectors(buffer, v->start_sect + sect, count, v->drv.vol) != 0) return fat_fail(FS_EIO);
  return 0;
}

// ---- the FAT sector cache (working copy) ------------------------------------------------------------------
namespace {

int slot_flush(FAT* v, FatCacheSlot* s) {
  if (s->sect == kNoSect || s->dirty == 0) return 0;
  if (FatWriteSectors(v, s->data, fat_first_sect(v, 1) + s->sect, 1) != 0) return -1;
  s->dirty = 0;
  return 0;
}

u8* fat_sector(FAT* v, u32 fs, bool for_write) {
  FatCacheSlot* s = &v->slots[fs % v->nslots];
  if (s->sect != fs) {
    if (slot_flush(v, s) != 0) return nullptr;
    s->sect = kNoSect;
    if (FatReadSectors(v, s->data, fat_first_sect(v, 1) + fs, 1) != 0) return nullptr;
    s->sect = fs;
  }
  if (for_write) {
    s->dirty = 1;
    fat_bit_set(v->changed_sects, fs);
  }
  return s->data;
}

int fat_byte(FAT* v, u32 off, u8* out) {
  const u8* d = fat_sector(v, off / FAT_SECT, false);
  if (d == nullptr) return -1;
  *out = d[off % FAT_SECT];
  return 0;
}

int fat_set_byte(FAT* v, u32 off, u8 value) {
  u8* d = fat_sector(v, off / FAT_SECT, true);
  if (d == nullptr) return -1;
  d[off % FAT_SECT] = value;
  return 0;
}

int flush_fat_cache(FAT* v) {
  for (u32 i = 0; i < v->nslots; ++i) {
    if (slot_flush(v, &v->slots[i]) != 0) return -1;
  }
  return 0;
}

// The clean bit of entry 1 in a FAT sector 0 image.
void set_clean_bit(const FAT* v, u8* sect0, bool clean) {
  if (v->type == FAT_TYPE_12) {
    sect0[2] = u8(clean ? sect0[2] | 0x80 : sect0[2] & ~0x80);
  } else if (v->type == FAT_TYPE_16) {
    sect0[3] = u8(clean ? sect0[3] | 0x80 : sect0[3] & ~0x80);
  } else {
    sect0[7] = u8(clean ? sect0[7] | 0x08 : sect0[7] & ~0x08);
  }
}
bool clean_bit(const FAT* v, const u8* sect0) {
  if (v->type == FAT_TYPE_12) return (sect0[2] & 0x80) != 0;
  if (v->type == FAT_TYPE_16) return (sect0[3] & 0x80) != 0;
  return (sect0[7] & 0x08) != 0;
}

// Marks copy `which` (1 committed, 2 working) clean or not clean on the medium.
int mark_fat(FAT* v, u32 which, bool clean) {
  if (which == 2) {
    u8* d = fat_sector(v, 0, false);
    if (d == nullptr) return -1;
    set_clean_bit(v, d, clean);
    return FatWriteSectors(v, d, fat_first_sect(v, 1), 1);
  }
  if (FatReadSectors(v, v->tmp_sect, fat_first_sect(v, 0), 1) != 0) return -1;
  set_clean_bit(v, v->tmp_sect, clean);
  for (u32 copy = 0; copy < v->num_fats; ++copy) {
    if (copy == 1) continue;
    if (FatWriteSectors(v, v->tmp_sect, fat_first_sect(v, copy), 1) != 0) return -1;
  }
  return 0;
}

// Copies the changed sectors of the working copy over the committed one(s).
int copy_changed(FAT* v) {
  for (u32 fs = 0; fs < v->sects_per_fat; ++fs) {
    if (!fat_bit(v->changed_sects, fs)) continue;
    const u8* d = fat_sector(v, fs, false);
    if (d == nullptr) return -1;
    for (u32 copy = 0; copy < v->num_fats; ++copy) {
      if (copy == 1) continue;
      if (FatWriteSectors(v, d, fat_first_sect(v, copy) + fs, 1) != 0) return -1;
    }
  }
  return 0;
}

}  // namespace

bool clust_valid(const FAT* v, u32 clust) { return clust >= 2 && clust < v->num_clusts; }
bool is_eoc(const FAT* v, u32 value) { return (value & v->type_mask) >= v->eoc_fat_clust; }
u32 clust_sect(const FAT* v, u32 clust) { return v->first_data_sect + (clust - 2) * v->sects_per_clust; }
u32 sect_clust(const FAT* v, u32 sect) { return (sect - v->first_data_sect) / v->sects_per_clust + 2; }

int fat_get(FAT* v, u32 clust, u32* value) {
  if (clust >= v->num_clusts) return fat_fail(FS_EIO);
  if (v->type == FAT_TYPE_12) {
    const u32 off = clust * 3 / 2;
    u8 a, b;
    if (fat_byte(v, off, &a) != 0 || fat_byte(v, off + 1, &b) != 0) return -1;
    const u32 pair = u32(a) | (u32(b) << 8);
    *value = (clust & 1) != 0 ? pair >> 4 : pair & 0xFFF;
    return 0;
  }
  const u32 width = v->type == FAT_TYPE_16 ? 2 : 4;
  const u32 off = clust * width;
  const u8* d = fat_sector(v, off / FAT_SECT, false);
  if (d == nullptr) return -1;
  *value = width == 2 ? rd16(d + off % FAT_SECT) : rd32(d + off % FAT_SECT) & 0x0FFFFFFF;
  return 0;
}

int fat_set(FAT* v, u32 clust, u32 value) {
  if (clust >= v->num_clusts) return fat_fail(FS_EIO);
  if (v->type == FAT_TYPE_12) {
    const u32 off = clust * 3 / 2;
    u8 a, b;
    if (fat_byte(v, off, &a) != 0 || fat_byte(v, off + 1, &b) != 0) return -1;
    u32 pair = u32(a) | (u32(b) << 8);
    pair = (clust & 1) != 0 ? (pair & 0x000F) | ((value & 0xFFF) << 4) : (pair & 0xF000) | (value & 0xFFF);
    if (fat_set_byte(v, off, u8(pair)) != 0 || fat_set_byte(v, off + 1, u8(pair >> 8)) != 0) return -1;
    return 0;
  }
  const u32 width = v->type == FAT_TYPE_16 ? 2 : 4;
  const u32 off = clust * width;
  u8* d = fat_sector(v, off / FAT_SECT, true);
  if (d == nullptr) return -1;
  if (width == 2) {
    wr16(d + off % FAT_SECT, value);
  } else {
    const u32 old = rd32(d + off % FAT_SECT);
    wr32(d + off % FAT_SECT, (old & 0xF0000000) | (value & 0x0FFFFFFF));
  }
  return 0;
}

int next_clust(FAT* v, u32 clust, u32* next) {
  if (!clust_valid(v, clust)) return fat_fail(FS_EIO);
  u32 value;
  if (fat_get(v, clust, &value) != 0) return -1;
  if (is_eoc(v, value)) {
    *next = 0;
    return 0;
  }
  // A free, bad or out-of-range link inside a chain: the medium is damaged.
  if (!clust_valid(v, value)) return fat_fail(FS_EIO);
  *next = value;
  return 0;
}

int FatInvalidateOnce(FAT* v) {
  if ((v->flags & FATF_CLEAN) == 0) return 0;
  if (mark_fat(v, 2, false) != 0) return -1;
  v->flags &= ~FATF_CLEAN;
  return 0;
}

int chain_length(FAT* v, u32 first, u32* count) {
  u32 n = 0;
  for (u32 c = first; c != 0;) {
    if (++n > v->num_clusts) return fat_fail(FS_EIO);  // a looping chain
    if (next_clust(v, c, &c) != 0) return -1;
  }
  *count = n;
  return 0;
}

int free_chain(FAT* v, u32 clust) {
  u32 n;
  if (chain_length(v, clust, &n) != 0) return -1;  // nothing changes on a damaged chain
  if (FatInvalidateOnce(v) != 0) return -1;
  u32 steps = 0;
  while (clust != 0) {
    if (!clust_valid(v, clust) || ++steps > v->num_clusts) return fat_fail(FS_EIO);
    u32 value;
    if (fat_get(v, clust, &value) != 0) return -1;
    // A cluster already free, or noted freed: the chain crosses itself or another one.
    if (value == 0 || fat_bit(v->dirty_clusts, clust) || fat_bit(v->free_clusts, clust)) return fat_fail(FS_EIO);
    if (fat_set(v, clust, 0) != 0) return -1;
    fat_bit_set(v->dirty_clusts, clust);
    if (v->drv.report != nullptr &&
        v->drv.report(v->drv.vol, 4, v->start_sect + clust_sect(v, clust), v->sects_per_clust) != 0) {
      return -1;
    }
    if (is_eoc(v, value)) break;
    clust = value;
  }
  return 0;
}

int FatSync(FAT* v, int force) {
  if ((v->flags & FATF_READ_ONLY) != 0) return 0;
  if ((v->flags & FATF_WRITE_THROUGH) == 0 && force == 0) {
    v->flags |= FATF_SYNC_PENDING;
    return 0;
  }
  v->flags &= ~FATF_SYNC_PENDING;
  if ((v->flags & FATF_CLEAN) != 0) return 0;  // nothing changed since the last sync
  if (flush_fat_cache(v) != 0) return -1;
  if (mark_fat(v, 1, false) != 0) return -1;
  if (mark_fat(v, 2, true) != 0) return -1;
  fat_bit_set(v->changed_sects, 0);
  v->flags |= FATF_CLEAN;
  if (copy_changed(v) != 0) return -1;
  if (mark_fat(v, 1, true) != 0) return -1;
  std::memset(v->changed_sects, 0, (v->sects_per_fat + 7) / 8);
  const u32 bytes = (v->num_clusts + 8) / 8;
  for (u32 i = 0; i < bytes; ++i) {
    v->free_clusts[i] = u8(v->free_clusts[i] | v->dirty_clusts[i]);
    v->dirty_clusts[i] = 0;
  }
  return 0;
}

int FatFreeClust(FAT* v, u32* out) {
  for (int round = 0; round < 2; ++round) {
    const u32 bytes = (v->num_clusts + 7) / 8;
    u32 start = v->first_free_clust == 0xFFFFFFFF ? 0 : v->first_free_clust / 8;
    if (start >= bytes) start = 0;
    for (u32 n = 0; n < bytes; ++n) {
      const u32 i = (start + n) % bytes;
      if (v->free_clusts[i] == 0) continue;
      for (u32 b = 0; b < 8; ++b) {
        const u32 c = i * 8 + b;
        if (c >= v->num_clusts || !fat_bit(v->free_clusts, c)) continue;
        fat_bit_clr(v->free_clusts, c);
        v->first_free_clust = c;
        *out = c;
        return 0;
      }
    }
    // Nothing free: a sync makes the clusters freed since the last one free again.
    const bool was_clean = (v->flags & FATF_CLEAN) != 0;
    const u32 saved = v->flags;
    v->flags |= FATF_WRITE_THROUGH;
    const int r = FatSync(v, 1);
    v->flags = (v->flags & ~FATF_WRITE_THROUGH) | (saved & FATF_WRITE_THROUGH);
    if (r != 0) return -1;
    if (!was_clean && FatInvalidateOnce(v) != 0) return -1;
  }
  return fat_fail(FS_ENOSPC);
}

// ---- times -----------------------------------------------------------------------------------------------
namespace {
void civil(u32 secs, u32* y, u32* mo, u32* d, u32* h, u32* mi, u32* s) {
  const u32 days = secs / 86400;
  const u32 rem = secs % 86400;
  *h = rem / 3600;
  *mi = rem % 3600 / 60;
  *s = rem % 60;
  // days since 1970-01-01 to a civil date
  const s32 z = s32(days) + 719468;
  const s32 era = z / 146097;
  const u32 doe = u32(z - era * 146097);
  const u32 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const s32 yy = s32(yoe) + era * 400;
  const u32 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const u32 mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *mo = mp < 10 ? mp + 3 : mp - 9;
  *y = u32(yy + (*mo <= 2 ? 1 : 0));
}
}  // namespace

u16 FatTime() {
  u32 y, mo, d, h, mi, s;
  civil(timeAL(nullptr), &y, &mo, &d, &h, &mi, &s);
  return u16(h * 2048 + mi * 32 + s / 2);
}

u16 FatDate() {
  u32 y, mo, d, h, mi, s;
  civil(timeAL(nullptr), &y, &mo, &d, &h, &mi, &s);
  if (y < 1980) y = 1980;
  return u16((y - 1980) * 512 + mo * 32 + d);
}

// ---- memory -----------------------------------------------------------------------------------------------
void fat_free_mem(FAT* v) {
  if (v->slots != nullptr) {
    for (u32 i = 0; i < v->nslots; ++i) freeAL(v->slots[i].data);
    freeAL(v->slots);
  }
  freeAL(v->free_clusts);
  freeAL(v->dirty_clusts);
  freeAL(v->changed_sects);
  freeAL(v->tmp_sect);
  freeAL(v->tmp_clust);
  v->slots = nullptr;
  v->free_clusts = v->dirty_clusts = v->changed_sects = v->tmp_sect = v->tmp_clust = nullptr;
  v->nslots = 0;
}

namespace {

int allocate_volume_mem(FAT* v) {
  const u32 bits = (v->num_clusts + 8) / 8;
  v->free_clusts = static_cast<u8*>(callocAL(bits, 1));
  v->dirty_clusts = static_cast<u8*>(callocAL(bits, 1));
  v->changed_sects = static_cast<u8*>(callocAL((v->sects_per_fat + 7) / 8, 1));
  v->tmp_sect = static_cast<u8*>(mallocAL(FAT_SECT));
  v->tmp_clust = static_cast<u8*>(mallocAL(v->clust_sz));
  v->nslots = v->sects_per_fat < v->cached_fat_sects ? v->sects_per_fat : v->cached_fat_sects;
  v->slots = static_cast<FatCacheSlot*>(callocAL(v->nslots, sizeof(FatCacheSlot)));
  if (v->slots == nullptr) return fat_fail(FS_ENOMEM);
  for (u32 i = 0; i < v->nslots; ++i) {
    v->slots[i].sect = kNoSect;
    v->slots[i].data = static_cast<u8*>(mallocAL(FAT_SECT));
    if (v->slots[i].data == nullptr) return fat_fail(FS_ENOMEM);
  }
  if (v->free_clusts == nullptr || v->dirty_clusts == nullptr || v->changed_sects == nullptr ||
      v->tmp_sect == nullptr || v->tmp_clust == nullptr) {
    return fat_fail(FS_ENOMEM);
  }
  return 0;
}

void set_access(FAT* v) {
  if (v->type == FAT_TYPE_12) {
    v->type_mask = 0xFFF;
    v->eoc_fat_clust = 0xFF8;
    v->bad_fat_clust = 0xFF7;
  } else if (v->type == FAT_TYPE_16) {
    v->type_mask = 0xFFFF;
    v->eoc_fat_clust = 0xFFF8;
    v->bad_fat_clust = 0xFFF7;
  } else {
    v->type_mask = 0x0FFFFFFF;
    v->eoc_fat_clust = 0x0FFFFFF8;
    v->bad_fat_clust = 0x0FFFFFF7;
  }
}

// The FAT size in sectors for D sectors after the reserved and root ones.
u32 FatSize(u8 type, u32 sects, u32 reserved, u32 root_sects, u32 spc) {
  const u64 d = u64(sects) - reserved - root_sects;
  if (type == FAT_TYPE_12) return u32((u64(spc) * 511 + d * 3 / 2) / (u64(spc) * 512 + 3));
  if (type == FAT_TYPE_16) return u32((d * 2 + u64(spc) * 511) / (u64(spc) * 512 + 4));
  return u32(((u64(sects) - reserved) * 4 + u64(spc) * 511) / (u64(spc) * 512 + 8));
}

struct SpcRow {
  u32 bound;
  u8 spc;  // 0: invalid
};
constexpr SpcRow kFat16Spc[] = {{8400, 0},      {32680, 2},      {262144, 4},    {524288, 8},
                                {1048576, 16}, {2097152, 32},   {4194144, 64},  {0xFFFFFFFF, 0}};
constexpr SpcRow kFat32Spc[] = {{66600, 0},      {532480, 1},     {16777216, 8},
                                {33554432, 16}, {67108864, 32},  {0xFFFFFFFF, 64}};

u8 spc_from(const SpcRow* rows, u32 n, u32 sects) {
  for (u32 i = 0; i < n; ++i) {
    if (sects <= rows[i].bound) return rows[i].spc;
  }
  return 0;
}

struct Geometry {
  u8 type, spc;
  u16 reserved, root_entries;
  u32 root_sects, fat_sz, clusters;  // data clusters
};

// The layout of a format; -1 (EINVAL) for an impossible one.
int plan_format(const FAT* v, u8 type, u8 spc, Geometry* g) {
  const u32 sects = v->num_sects;
  if (spc != 0 && type == 0) return fat_fail(FS_EINVAL);
  if (type == 0) type = sects <= 8400 ? FAT_TYPE_12 : sects > 0x3FFF60 ? FAT_TYPE_32 : FAT_TYPE_16;
  g->type = type;
  g->reserved = type == FAT_TYPE_32 ? 38 : 1;
  g->root_entries = type == FAT_TYPE_32 ? 0 : (v->drv.root_entries != 0 ? v->drv.root_entries : 512);
  g->root_sects = (u32(g->root_entries) * FAT_DIRENT + FAT_SECT - 1) / FAT_SECT;
  auto count = [&](u8 s, u32* fat_sz) -> u32 {
    *fat_sz = FatSize(type, sects, g->reserved, g->root_sects, s);
    const u64 used = u64(*fat_sz) * 2 + g->reserved + g->root_sects;
    return used >= sects ? 0 : u32((sects - used) / s);
  };
  if (spc == 0) {
    if (type == FAT_TYPE_12) {
      for (spc = 1; spc <= 64; spc = u8(spc * 2)) {
        u32 f;
        if (count(spc, &f) < 4085) break;
      }
      if (spc > 64) return fat_fail(FS_EINVAL);
    } else if (type == FAT_TYPE_16) {
      spc = spc_from(kFat16Spc, sizeof kFat16Spc / sizeof kFat16Spc[0], sects);
    } else {
      spc = spc_from(kFat32Spc, sizeof kFat32Spc / sizeof kFat32Spc[0], sects);
    }
  }
  if (spc == 0 || (spc & (spc - 1)) != 0 || spc > 128) return fat_fail(FS_EINVAL);
  g->spc = spc;
  g->clusters = count(spc, &g->fat_sz);
  const u32 plus_one = g->clusters + 1;
  if (g->clusters == 0 || (type == FAT_TYPE_32 && plus_one > 0x0FFFFFF6)) return fat_fail(FS_EINVAL);
  if (plus_one > 4085 && type == FAT_TYPE_12) return fat_fail(FS_EINVAL);
  if (plus_one >= 65526 && type != FAT_TYPE_32) return fat_fail(FS_EINVAL);
  return 0;
}

void put_text(u8* p, const char* text, u32 n) {
  for (u32 i = 0; i < n; ++i) p[i] = u8(text[i]);
}

int write_boot(FAT* v, const Geometry& g) {
  u8* b = v->tmp_sect;
  std::memset(b, 0, FAT_SECT);
  b[0] = 0xEB;
  b[1] = 0x3E;
  b[2] = 0x90;
  put_text(b + 3, "MSWIN4.1", 8);
  wr16(b + 11, FAT_SECT);
  b[13] = g.spc;
  wr16(b + 14, g.reserved);
  b[16] = 2;
  wr16(b + 17, g.root_entries);
  const bool fixed = (v->flags & FATF_FIXED) != 0;
  if (v->num_sects < 0x10000 && g.type != FAT_TYPE_32) {
    wr16(b + 19, v->num_sects);
  } else {
    wr32(b + 32, v->num_sects);
  }
  b[21] = fixed ? 0xF8 : 0xF0;
  wr16(b + 24, 63);
  wr16(b + 26, 255);
  wr32(b + 28, v->start_sect);
  const u32 now = timeAL(nullptr);
  u8* ext;
  if (g.type == FAT_TYPE_32) {
    wr32(b + 36, g.fat_sz);
    wr32(b + 44, 2);   // root cluster
    wr16(b + 48, 1);   // FSInfo
    wr16(b + 50, 6);   // backup boot sector
    ext = b + 64;
  } else {
    wr16(b + 22, g.fat_sz);
    ext = b + 36;
  }
  ext[0] = fixed ? 0x80 : 0;
  ext[2] = 0x29;
  wr32(ext + 3, now ^ 0x5A5AA5A5u);
  put_text(ext + 7, "NO NAME    ", 11);
  put_text(ext + 18, g.type == FAT_TYPE_12 ? "FAT12   " : g.type == FAT_TYPE_16 ? "FAT16   " : "FAT32   ", 8);
  b[510] = 0x55;
  b[511] = 0xAA;
  if (FatWriteSectors(v, b, 0, 1) != 0) return -1;
  if (g.type != FAT_TYPE_32) return 0;
  if (FatWriteSectors(v, b, 6, 1) != 0) return -1;
  std::memset(b, 0, FAT_SECT);
  put_text(b, "RRaA", 4);
  put_text(b + 484, "rrAa", 4);
  wr32(b + 488, 0xFFFFFFFF);
  wr32(b + 492, 0xFFFFFFFF);
  b[510] = 0x55;
  b[511] = 0xAA;
  if (FatWriteSectors(v, b, 1, 1) != 0) return -1;
  return FatWriteSectors(v, b, 7, 1);
}

// Writes a sector only when the medium holds something else.
int write_if_differs(FAT* v, const u8* data, u32 sect) {
  if (FatReadSectors(v, v->tmp_clust, sect, 1) == 0 && std::memcmp(v->tmp_clust, data, FAT_SECT) == 0) return 0;
  return FatWriteSectors(v, data, sect, 1);
}

int write_tables(FAT* v, const Geometry& g) {
  const u8 media = (v->flags & FATF_FIXED) != 0 ? 0xF8 : 0xF0;
  u8* s = v->tmp_sect;
  for (u32 copy = 0; copy < 2; ++copy) {
    for (u32 fs = 0; fs < g.fat_sz; ++fs) {
      std::memset(s, 0, FAT_SECT);
      if (fs == 0) {
        if (g.type == FAT_TYPE_12) {
          s[0] = media;
          s[1] = 0xFF;
          s[2] = 0xFF;
        } else if (g.type == FAT_TYPE_16) {
          wr16(s, 0xFF00u | media);
          wr16(s + 2, 0xFFFF);
        } else {
          wr32(s, 0x0FFFFF00u | media);
          wr32(s + 4, 0x0FFFFFFF);
          wr32(s + 8, 0x0FFFFFFF);  // the root cluster's end of chain
        }
      }
      if (write_if_differs(v, s, g.reserved + copy * g.fat_sz + fs) != 0) return -1;
    }
  }
  std::memset(s, 0, FAT_SECT);
  const u32 first = g.reserved + 2 * g.fat_sz;
  const u32 n = g.type == FAT_TYPE_32 ? g.spc : g.root_sects;
  for (u32 i = 0; i < n; ++i) {
    if (FatWriteSectors(v, s, first + i, 1) != 0) return -1;
  }
  return 0;
}

}  // namespace

// ---- format --------------------------------------------------------------------------------------------------
int FatFormatVol(const char* name, u8 type, u8 spc) {
  FAT* v = name != nullptr ? fat_find(name) : nullptr;
  if (v == nullptr) return fat_fail(FS_ENOENT);
  if ((v->flags & FATF_MOUNTED) != 0) return fat_fail(FS_EBUSY);
  fat_lock(v);
  v->flags |= FATF_BUSY;
  int r = -1;
  Geometry g{};
  if (plan_format(v, type, spc, &g) == 0) {
    if (v->drv.report != nullptr) v->drv.report(v->drv.vol, 2, 0, 0);
    v->tmp_sect = static_cast<u8*>(mallocAL(FAT_SECT));
    v->tmp_clust = static_cast<u8*>(mallocAL(FAT_SECT));
    if (v->tmp_sect != nullptr && v->tmp_clust != nullptr) {
      r = write_boot(v, g) == 0 && write_tables(v, g) == 0 ? 0 : -1;
    }
    freeAL(v->tmp_sect);
    freeAL(v->tmp_clust);
    v->tmp_sect = v->tmp_clust = nullptr;
  }
  v->flags &= ~FATF_BUSY;
  fat_unlock(v);
  return r;
}

// ---- mount ---------------------------------------------------------------------------------------------------
namespace {

// Reads and checks the boot sector; fills the geometry of the record.
int FatRdBpb(FAT* v) {
  u8 b[FAT_SECT];
  if (FatReadSectors(v, b, 0, 1) != 0) return -1;
  if (b[510] != 0x55 || b[511] != 0xAA || (b[0] != 0xEB && b[0] != 0xE9)) return fat_fail(FS_EINVAL);
  const u32 bps = rd16(b + 11);
  const u32 spc = b[13];
  const u32 reserved = rd16(b + 14);
  const u32 nfats = b[16];
  const u32 root_entries = rd16(b + 17);
  const u32 total16 = rd16(b + 19);
  const u32 fat16 = rd16(b + 22);
  const u32 total32 = rd32(b + 32);
  if (bps != FAT_SECT || spc == 0 || spc > 128 || (spc & (spc - 1)) != 0 || reserved < 1 || nfats < 2 ||
      b[21] < 0xF0) {
    return fat_fail(FS_EINVAL);
  }
  if ((total16 != 0) == (total32 != 0)) return fat_fail(FS_EINVAL);
  const u32 total = total16 != 0 ? total16 : total32;
  if (total > v->num_sects) return fat_fail(FS_EINVAL);
  const bool is32 = root_entries == 0 && fat16 == 0;
  u32 spf = fat16;
  if (is32) {
    spf = rd32(b + 36);
    const u32 root_clust = rd32(b + 44);
    const u32 fsinfo = rd16(b + 48);
    const u32 backup = rd16(b + 50);
    if (rd16(b + 42) != 0 || root_clust < 2 || fsinfo == 0 || fsinfo >= reserved + nfats * spf || fsinfo == 6 ||
        backup != 6) {
      return fat_fail(FS_EINVAL);
    }
    v->root_clust = root_clust;
    v->fsinfo_sect = fsinfo;
    if (rd16(b + 40) != 0) {  // extended flags: mirroring on, in both boot sectors
      wr16(b + 40, 0);
      if (FatWriteSectors(v, b, 0, 1) != 0 || FatWriteSectors(v, b, 6, 1) != 0) return -1;
    }
  } else {
    v->root_clust = 0;
    v->fsinfo_sect = 0;
  }
  if (spf == 0) return fat_fail(FS_EINVAL);
  const u32 root_sects = (root_entries * FAT_DIRENT + FAT_SECT - 1) / FAT_SECT;
  const u64 meta = u64(reserved) + u64(nfats) * spf + root_sects;
  if (meta >= total) return fat_fail(FS_EINVAL);
  const u32 clusters = u32((total - meta) / spc);
  u8 type;
  if (is32) {
    if (clusters + 1 > 0x0FFFFFF6) return fat_fail(FS_EINVAL);
    type = FAT_TYPE_32;
  } else if (clusters < 4085) {
    type = FAT_TYPE_12;
  } else if (clusters < 65525) {
    type = FAT_TYPE_16;
  } else {
    return fat_fail(FS_EINVAL);
  }
  if (spf < FatSize(type, total, reserved, root_sects, spc) && type != FAT_TYPE_12) return fat_fail(FS_EINVAL);
  // The table must hold an entry for every cluster, whatever the size formula says.
  const u64 need = type == FAT_TYPE_12 ? (u64(clusters) + 2) * 3 / 2 + 1 : (u64(clusters) + 2) * (type == FAT_TYPE_16 ? 2 : 4);
  if (u64(spf) * FAT_SECT < need) return fat_fail(FS_EINVAL);
  if (is32 && (v->root_clust >= clusters + 2)) return fat_fail(FS_EINVAL);
  v->type = type;
  v->sects_per_clust = u8(spc);
  v->reserved_sects = u16(reserved);
  v->num_fats = u8(nfats);
  v->root_entries = u16(root_entries);
  v->root_dir_sects = root_sects;
  v->sects_per_fat = spf;
  v->first_root_sect = reserved + nfats * spf;
  v->first_data_sect = v->first_root_sect + root_sects;
  v->num_clusts = clusters + 2;
  v->clust_sz = spc * FAT_SECT;
  v->num_sects = total;
  set_access(v);
  if (is32) {
    v->first_root_sect = clust_sect(v, v->root_clust);
    if (FatReadSectors(v, b, v->fsinfo_sect, 1) != 0) return -1;
    if (rd32(b) != 0x41615252 || rd32(b + 484) != 0x61417272 || b[510] != 0x55 || b[511] != 0xAA) {
      return fat_fail(FS_EINVAL);
    }
    if (rd32(b + 488) != 0xFFFFFFFF || rd32(b + 492) != 0xFFFFFFFF) {
      wr32(b + 488, 0xFFFFFFFF);
      wr32(b + 492, 0xFFFFFFFF);
      if ((v->flags & FATF_READ_ONLY) == 0 && FatWriteSectors(v, b, v->fsinfo_sect, 1) != 0) return -1;
    }
  }
  return 0;
}

// Builds the free bitmap from the working copy.
int set_free_bitmap(FAT* v) {
  v->first_free_clust = 0xFFFFFFFF;
  for (u32 c = 2; c < v->num_clusts; ++c) {
    u32 value;
    if (fat_get(v, c, &value) != 0) return -1;
    if (value == 0) {
      fat_bit_set(v->free_clusts, c);
      if (v->first_free_clust == 0xFFFFFFFF) v->first_free_clust = c;
    }
  }
  if (v->first_free_clust == 0xFFFFFFFF) v->first_free_clust = 2;
  return 0;
}

// Copies copy `from` over copy `to`, sector by sector, writing only differing sectors.
int copy_fat(FAT* v, u32 from, u32 to) {
  u8* a = v->tmp_sect;
  u8* b = v->tmp_clust;
  for (u32 fs = 0; fs < v->sects_per_fat; ++fs) {
    if (FatReadSectors(v, a, fat_first_sect(v, from) + fs, 1) != 0) return -1;
    if (FatReadSectors(v, b, fat_first_sect(v, to) + fs, 1) != 0) return -1;
    if (std::memcmp(a, b, FAT_SECT) != 0 && FatWriteSectors(v, a, fat_first_sect(v, to) + fs, 1) != 0) return -1;
  }
  return 0;
}

int do_mount(FAT* v) {
  v->num_sects = v->drv.num_sects;
  if (FatRdBpb(v) != 0) return -1;
  if (allocate_volume_mem(v) != 0) return -1;
  v->flags |= FATF_CLEAN;
  if ((v->flags & FATF_SYNCHRONOUS) != 0) v->flags |= FATF_WRITE_THROUGH;
  u8 s0[FAT_SECT];
  if (FatReadSectors(v, s0, fat_first_sect(v, 0), 1) != 0) return -1;
  const bool clean1 = clean_bit(v, s0);
  if (FatReadSectors(v, s0, fat_first_sect(v, 1), 1) != 0) return -1;
  const bool clean2 = clean_bit(v, s0);
  if (clean1 && clean2) return set_free_bitmap(v);
  if ((v->flags & FATF_READ_ONLY) != 0) return set_free_bitmap(v);
  if (!clean2) {
    // The cut came while the working copy changed: the committed copy is whole.
    if (mark_fat(v, 1, false) != 0 || copy_fat(v, 0, 1) != 0) return -1;
  } else {
    // The cut came while the committed copy was written: the working copy is whole and
    // becomes the committed one in full.
    for (u32 fs = 0; fs < v->sects_per_fat; ++fs) fat_bit_set(v->changed_sects, fs);
  }
  v->flags &= ~FATF_CLEAN;
  return FatCheckDisk(v);
}

}  // namespace

// ---- module entry ------------------------------------------------------------------------------------------
int FatAddVol(const FatDriver* d) {
  if (d == nullptr || d->name == nullptr || d->read_sectors == nullptr || d->write_sectors == nullptr ||
      std::strlen(d->name) == 0 || std::strlen(d->name) > FS_NAME_MAX) {
    return fat_fail(FS_EINVAL);
  }
  if (fat_find(d->name) != nullptr) return fat_fail(FS_EEXIST);
  for (FAT*& slot : FatVols) {
    if (slot != nullptr) continue;
    FAT* v = static_cast<FAT*>(callocAL(1, sizeof(FAT)));
    if (v == nullptr) return fat_fail(FS_ENOMEM);
    v->drv = *d;
    std::strcpy(v->name, d->name);
    v->drv.name = v->name;
    v->start_sect = d->start_sect;
    v->num_sects = d->num_sects;
    v->fopen_max = d->fopen_max != 0 ? d->fopen_max : FS_NUM_FILES;
    v->cached_fat_sects = d->cached_fat_sects != 0 ? d->cached_fat_sects : 10;
    v->flags = d->flags & (FATF_FIXED | FATF_READ_ONLY | FATF_SYNCHRONOUS);
    char sem_name[TFFSAL_SEM_NAME_LEN] = "FAT_VOL0";
    sem_name[7] = char('0' + (&slot - FatVols));
    v->sem = semCreate(sem_name, 1, 0);
    if (v->sem == 0) {
      freeAL(v);
      return fat_fail(FS_ENOMEM);
    }
    slot = v;
    return 0;
  }
  return fat_fail(FS_ENOMEM);
}

int FatRemoveVol(const char* name) {
  for (FAT*& slot : FatVols) {
    if (slot == nullptr || std::strcmp(slot->name, name) != 0) continue;
    if ((slot->flags & FATF_MOUNTED) != 0) return fat_fail(FS_EBUSY);
    semDelete(&slot->sem);
    fat_free_mem(slot);
    freeAL(slot);
    slot = nullptr;
    return 0;
  }
  return fat_fail(FS_ENOENT);
}

intptr_t FatModule(int command, ...) {
  va_list ap;
  va_start(ap, command);
  intptr_t r = 0;
  switch (command) {
    case kInitMod: {
      // A start lays the module out anew (a restart on the host keeps static data).
      for (FAT*& v : FatVols) v = nullptr;
      for (FatOpenFile& e : FatEntries) e = FatOpenFile{};
      Fat_vid = 0;
      FatSem = semCreate("FAT_SEM", 1, 0);
      r = FatSem == 0 ? -1 : 0;
      break;
    }
    case kFormat: {
      const char* name = va_arg(ap, const char*);
      FAT* v = name != nullptr ? fat_find(name) : nullptr;
      if (v == nullptr) break;
      r = FatFormatVol(name, v->fmt_type, v->fmt_spc) == 0 ? 1 : 255;
      break;
    }
    case kMount: {
      const char* name = va_arg(ap, const char*);
      FAT* v = nullptr;
      for (FAT* c : FatVols) {
        if (c != nullptr && (c->flags & FATF_MOUNTED) == 0 && (name == nullptr || std::strcmp(c->name, name) == 0)) {
          v = c;
          break;
        }
      }
      if (v == nullptr) break;
      fat_lock(v);
      v->flags |= FATF_BUSY;
      const FAT saved = *v;
      if (do_mount(v) != 0) {
        const int e = GetErrno();
        fat_free_mem(v);
        *v = saved;
        SetErrno(e == FS_EIO || e == FS_ENOMEM ? e : FS_EINVAL);
        r = -1;
      } else {
        v->vid = ++Fat_vid & 0xFF;
        v->sys.ioctl = FatIoctl;
        v->sys.volume = v;
        std::strcpy(v->sys.name, v->name);
        v->flags |= FATF_MOUNTED;
        v->access_count = 1;
        v->fopen_curr = 0;
        if (v->drv.report != nullptr) v->drv.report(v->drv.vol, 0, 0, 0);
        r = reinterpret_cast<intptr_t>(&v->sys);
      }
      v->flags &= ~FATF_BUSY;
      fat_unlock(v);
      break;
    }
    case kSync: {
      for (FAT* v : FatVols) {
        if (v == nullptr || (v->flags & FATF_MOUNTED) == 0) continue;
        fat_lock(v);
        if (FatSync(v, 1) != 0) r = -1;
        fat_unlock(v);
      }
      break;
    }
    case kVolName: {
      const char* name = va_arg(ap, const char*);
      if (name != nullptr && fat_find(name) != nullptr) r = fat_fail(FS_EEXIST);
      break;
    }
    default:
      break;
  }
  va_end(ap);
  return r;
}

}  // namespace tffs
