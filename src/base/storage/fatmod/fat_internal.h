// Private to the FAT module: the volume record, the on-disk layouts and the helpers the
// volume, directory and file layers share.
//
// Every function here runs with the volume's semaphore and FatSem held (the control
// block's acquire, or the module entry). Results: 0 on success, -1 with errno set.
#pragma once

#include "storage/fat.h"
#include "storage/fsys.h"
#include "storage/tffsal.h"

namespace tffs {

constexpr u32 FAT_SECT = 512;
constexpr u32 FAT_DIRENT = 32;
constexpr u32 FAT_MAX_VOLS = 8;

// Volume flag bits of the record (beyond the FatDriver ones).
constexpr u32 FATF_FIXED = 0x1;
constexpr u32 FATF_READ_ONLY = 0x2;
constexpr u32 FATF_CLEAN = 0x4;       // both FATs are marked clean
constexpr u32 FATF_WRITE_THROUGH = 0x8;
constexpr u32 FATF_SYNC_PENDING = 0x10;
constexpr u32 FATF_BUSY = 0x20;       // being formatted or mounted
constexpr u32 FATF_SYNCHRONOUS = 0x40;
constexpr u32 FATF_MOUNTED = 0x1000;  // in the mount list

// Directory entry attributes.
constexpr u8 FAT_ATTR_RDONLY = 0x01;
constexpr u8 FAT_ATTR_HIDDEN = 0x02;
constexpr u8 FAT_ATTR_SYSTEM = 0x04;
constexpr u8 FAT_ATTR_VOLUME = 0x08;
constexpr u8 FAT_ATTR_DIR = 0x10;
constexpr u8 FAT_ATTR_LONG = 0x0F;

// One slot of the FAT sector cache.
struct FatCacheSlot {
  u32 sect;   // FAT sector index, 0xFFFFFFFF: empty
  u8 dirty;
  u8* data;
};

struct FAT {
  FileSys sys;  // first: the mount list's record
  FatDriver drv;
  char name[FS_NAME_MAX + 1];
  int sem;
  u32 start_sect, num_sects, cached_fat_sects;
  // the FAT cache (slot = FAT sector % nslots): the working (second) copy
  FatCacheSlot* slots;
  u32 nslots;
  u8* free_clusts;     // bit set = free
  u8* dirty_clusts;    // freed since the last sync
  u8* changed_sects;   // FAT sectors changed since the last sync
  u8* tmp_sect;        // scratch sector
  u8* tmp_clust;       // scratch cluster
  u32 vid;
  u32 type_mask, eoc_fat_clust, bad_fat_clust;
  u32 first_root_sect, first_data_sect, first_free_clust, num_clusts, clust_sz, root_dir_sects, sects_per_fat;
  u32 root_clust;      // FAT32
  u32 fsinfo_sect;     // FAT32, 0 none
  u32 fopen_max, fopen_curr, access_count, flags, sync_dsbl_cnt;
  u16 reserved_sects, root_entries;
  u8 num_fats, sects_per_clust, type;
  u8 fmt_type, fmt_spc;  // format arguments of FatFormatVol
};

// The location of a directory entry.
struct FatEntLoc {
  u32 sect;  // volume sector
  u32 idx;   // entry in the sector
};

// A directory entry as the module uses it.
struct FatEnt {
  u8 raw[FAT_DIRENT];
  FatEntLoc loc;
  FatEntLoc first_long;  // where its long-name entries begin (== loc without any)
  u32 nlong;             // long-name entries in front of it
};

// Per open-file control block: where its entry lives and what it holds.
struct FatOpenFile {
  FAT* vol;
  FatEntLoc loc;
  u32 dir;          // directory handle (its first sector)
  u32 first_clust;
  u32 size;
  u8 attr;
  u8 is_dir;
  // position cache
  u32 pos;          // byte position
  u32 cur_index;    // cluster index of cur_clust in the chain
  u32 cur_clust;    // 0: not known
  // directory scan
  u32 scan_sect, scan_idx, scan_clust;
  u8 scan_done;
};

extern FAT* FatVols[FAT_MAX_VOLS];
extern int FatSem;
extern FatOpenFile FatEntries[FS_NUM_FILES];

// ---- little-endian fields ----------------------------------------------------------------------------
inline u16 rd16(const u8* p) { return u16(p[0] | (p[1] << 8)); }
inline u32 rd32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }
inline void wr16(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}
inline void wr32(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
  p[2] = u8(v >> 16);
  p[3] = u8(v >> 24);
}

int fat_fail(int error);  // sets errno, returns -1

// ---- volume layer (fat_vol.cpp) ------------------------------------------------------------------------
int FatReadSectors(FAT* v, void* buffer, u32 sect, u32 count);
int FatWriteSectors(FAT* v, const void* buffer, u32 sect, u32 count);
// FAT entries of the working copy: 0, or -1 (FS_EIO for a cluster outside the table).
int fat_get(FAT* v, u32 clust, u32* value);
int fat_set(FAT* v, u32 clust, u32 value);
bool clust_valid(const FAT* v, u32 clust);  // 2 .. num_clusts-1
bool is_eoc(const FAT* v, u32 value);
u32 clust_sect(const FAT* v, u32 clust);    // first sector of a data cluster
u32 sect_clust(const FAT* v, u32 sect);     // the cluster of a data sector
int FatFreeClust(FAT* v, u32* out);         // takes a free cluster off the bitmap
int FatInvalidateOnce(FAT* v);              // marks the second FAT not clean before a first change
// Frees a chain from `clust`: each cluster 0 in the FAT and noted in dirty_clusts.
int free_chain(FAT* v, u32 clust);
// Clusters of a chain: 0, or -1 with FS_EIO for a chain that leaves the table or loops.
int chain_length(FAT* v, u32 first, u32* count);
// Next cluster of a chain: 0 with *next (0 at the end), -1 EIO on a bad link.
int next_clust(FAT* v, u32 clust, u32* next);
int FatSync(FAT* v, int force);
void fat_bit_set(u8* map, u32 n);
void fat_bit_clr(u8* map, u32 n);
bool fat_bit(const u8* map, u32 n);
int FatCheckDisk(FAT* v);
void fat_free_mem(FAT* v);
FAT* fat_find(const char* name);
void fat_lock(FAT* v);
void fat_unlock(FAT* v);
u16 FatTime();
u16 FatDate();

// ---- directory layer (fat_dir.cpp) -------------------------------------------------------------------
// The handle of a directory: its first sector; the root's for the root.
u32 root_handle(const FAT* v);
bool is_root(const FAT* v, u32 dir);
u32 dir_first_clust(const FAT* v, u32 dir);  // 0 for the FAT12/16 root (and the FAT32 root gives its cluster)
u32 clust_to_handle(const FAT* v, u32 clust);  // 0 = root
// Looks `name` (len bytes) up in `dir`: 1 found (*ent), 3 not found (ENOENT), 2 error.
int find_entry(FAT* v, u32 dir, const char* name, u32 len, FatEnt* ent);
// Finds an entry by its first cluster: 1, 3 or 2.
int find_by_clust(FAT* v, u32 dir, u32 clust, FatEnt* ent);
// Creates an entry for `name` in `dir` (short entry raw filled by the caller except the
// name fields): 0 and *ent, or -1.
int create_entry(FAT* v, u32 dir, const char* name, u32 len, const u8* proto, FatEnt* ent);
// Marks the entry and its long-name entries deleted.
int delete_entry(FAT* v, const FatEnt* ent);
int write_entry(FAT* v, const FatEnt* ent);
int read_entry(FAT* v, FatEntLoc loc, u8* raw);
// The next listed entry of a scan (hidden, system and label entries skipped): 1 with the
// name, 0 at the end, -1 on error.
int dir_next(FAT* v, FatOpenFile* scan, char* name, u32 name_size, FatEnt* ent);
void dir_rewind(FAT* v, FatOpenFile* scan, u32 dir);
// 1 when the directory holds only "." and ".." (and deleted entries), 0 if not, -1 error.
int dir_empty(FAT* v, u32 dir);
u32 ent_first_clust(const u8* raw);
void ent_set_first_clust(u8* raw, u32 clust);

// Short names (exposed for the tests through the module's own header would be overkill:
// the tests read them back through the directory listing).
int name_to_fatname(FAT* v, const char* name, u32 len, u8* shortname, u16* ucs, u32* count, int* lossy, u8* ntres);
u8 checksum_name(const u8* shortname);
void unique_short_name(u8* shortname, u32 n);

// ---- file layer (fat_file.cpp) -------------------------------------------------------------------------
intptr_t FatIoctl(FILE_FFS* f, int code, ...);
void fat_acquire(FILE_FFS* f, int access);
void fat_release(FILE_FFS* f, int access);

}  // namespace tffs
