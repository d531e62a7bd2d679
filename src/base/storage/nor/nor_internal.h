// Internal records of the NOR flash file system, shared by its source files and its tests
// (through nor_test_access.h). Nothing outside src/base/storage/nor includes this.
//
// Files:
//   nor_sect.cpp     geometry, adding a volume, the primitive sector operations
//   nor_ctrl.cpp     control snapshots: sizing, writing, finding and reading
//   nor_recycle.cpp  room, erase sets, recycling and wear levelling
//   nor_volume.cpp   the module: mount, format, unformat, sync, power-loss check, removal
//   nor_dir.cpp      the control function: directory tree, names, open and close
//   nor_file.cpp     file data: read, write, seek, truncate, the cache's writer
#pragma once

#include "storage/cache.h"
#include "storage/ffs.h"
#include "storage/fsys.h"
#include "storage/nor.h"
#include "storage/smm.h"
#include "storage/tffsal.h"

namespace tffs {

// ---- sector table ---------------------------------------------------------------------------
// prev tells the sector's state; next links the chain or the free list.
constexpr u16 SECT_FREE = 0xFFFF;      // prev: erased, on the free list
constexpr u16 SECT_DIRTY = 0xFFFE;     // prev: written, no longer used
constexpr u16 SECT_UNUSABLE = 0xFFFD;  // prev: header sector or bad block
constexpr u16 SECT_HEAD = 0xFFFC;      // prev: first sector of a chain
constexpr u16 SECT_END = 0xFFFC;       // next: end of a chain or of the free list
constexpr u32 SECT_NONE = 0xFFFFFFFF;  // "no sector" in the u32 bookkeeping fields
constexpr u16 POS_AFTER_LAST = 0xFFFF; // position sector: after the last sector
constexpr u16 POS_BEYOND_END = 0xFFFE; // position sector: beyond the end after a seek
constexpr u16 NO_SECT16 = 0xFFFF;      // frst_sect/last_sect/one_past_last.sector: none
constexpr u32 MAX_SECTS = 0xFFFB;

struct Sectors {
  u16 next;
  u16 prev;
};

struct FFSBlock {
  u32 wear_count;  // erasures
  u32 read_count;  // pages read since the last erase
  u16 used_sects;  // sectors in chains (control chains not counted)
  u8 ctrl_block;   // 1: holds control sectors
  u8 bad_block;    // 1: unusable (never on NOR)
};

// ---- sector type byte (last byte of every sector) --------------------------------------------
constexpr u8 TYPE_DATA = 0xFF;        // erased, or a data sector
constexpr u8 TYPE_CTRL = 0xF0;        // a control sector as written
constexpr u8 TYPE_CTRL_LAST = 0xF9;   // 0xF0..0xF9 read as a control sector
constexpr u8 TYPE_SUPERSEDED = 0x00;
constexpr int WRITE_DATA = -1;        // FsNorMlcWriteSect types
constexpr int WRITE_CTRL = 0xFFFF;
constexpr u32 TYPE_SUPERSEDE = 0xFFFF0000;  // FsNorMlcWriteType

// ---- entries -------------------------------------------------------------------------------
constexpr u8 FT_FREE = 0;
constexpr u8 FT_DIR = 1;
constexpr u8 FT_COMM = 2;
constexpr u8 FT_FILE = 3;
constexpr u32 ENTS_PER_TBL = 20;

struct FFSEnt;

struct FDIR_T {
  char* name;          // name heap allocation owned by this field
  FFSEnt* next;        // siblings
  FFSEnt* prev;
  FFSEnt* comm;
  FFSEnt* parent_dir;
  FILE_FFS* dir;       // a control block that has the directory open
  FFSEnt* first;       // first child
  u32 cwds;            // tasks using it as current directory
};

struct FilePos16 {
  u16 sector;
  u16 offset;
};

struct FCOM_T {
  FFSEnt* addr;        // itself
  u32 mod_time;
  u32 ac_time;
  u32 size;
  u32 filenoFFS;
  u32 attrib;
  u16 user_id;
  u16 group_id;
  u16 mode;
  u8 links;
  u32 open_fcbs;
  u32 open_mode;
  FilePos16 one_past_last;
  u16 frst_sect;
  u16 last_sect;
};

struct FFIL_T {
  char* name;          // same place as FDIR_T::name
  FFSEnt* next;
  FFSEnt* prev;
  FFSEnt* comm;
  FFSEnt* parent_dir;
  FILE_FFS* fcbp;      // a control block open on this name
};

struct FFSEnt {
  union {
    FDIR_T dir;
    FCOM_T comm;
    FFIL_T file;
  } entry;
  u8 type;
};

struct FFSEnts {
  FFSEnt tbl[ENTS_PER_TBL];
  FFSEnts* next_tbl;
  FFSEnts* prev_tbl;
  u32 free;
};

// A name left unlinked while its file is open: both sibling links point here.
extern FFSEnt g_unlinked;
#define FFS_UNLINKED (&::tffs::g_unlinked)

// ---- mode bits ---------------------------------------------------------------------------------
constexpr u16 M_FULL_SIZE = 0x2000;   // created at full size (CREATN): written in place
constexpr u16 M_DIR_STAT = 0x4000;    // st_mode of a directory

// ---- control-block bits (FILE_FFS::flags) -----------------------------------------------------
constexpr u32 FCB_WR = 0x01;
constexpr u32 FCB_RD = 0x02;
constexpr u32 FCB_APPEND = 0x08;      // with write access
constexpr u32 FCB_F10 = 0x10;         // open flag 0x200
constexpr u32 FCB_F20 = 0x20;         // open flag 0x400
constexpr u32 FCB_MODIFIED = 0x200;

// ---- volume flags ---------------------------------------------------------------------------------
constexpr u32 VF_IO_ERROR = 0x01;
constexpr u32 VF_READ_ONLY = 0x02;
constexpr u32 VF_FREE_CLEAN = 0x04;
constexpr u32 VF_ORDERED = 0x08;
constexpr u32 VF_ERASE_READERS = 0x10;
constexpr u32 VF_BUSY = 0x20;
constexpr u32 VF_SET_WEAR = 0x40;
constexpr u32 VF_SYNC = 0x80;
constexpr u32 VF_CTRL_PENDING = 0x100;
constexpr u32 VF_CTRL_UPTODATE = 0x200;
constexpr u32 VF_NO_RECYCLE = 0x400;
constexpr u32 VF_SET_BY_SPACE = 0x1000;
constexpr u32 VF_SYNC_DEFAULT = 0x2000;

constexpr u32 FFS_SIGNATURE_HI = 0x5441;
constexpr u32 FFS_SIGNATURE = 0x54413131;  // version 11, flash kind 8
constexpr u32 FFS_CRC_RESIDUE = 0xDEBB20E3;
constexpr u32 WEAR_LIMIT = 15;             // a block this far below high_wear gets the bonus

// ---- the volume record --------------------------------------------------------------------------
struct FFS {
  FFS* next;  // FfsVols, circular, newest first
  FFS* prev;
  FileSys sys;
  FfsDriver driver;
  // geometry
  u32 sect_sz, pages_per_sect, num_sects, num_blocks, max_set_blocks, block_size, page_size,
      block_sects, max_bad_blocks, hdr_sects, mem_base;
  void* vol;
  Cache cache;
  bool cache_ready;
  SMM* smm;
  int sem_w, sem_r;
  // free space
  u32 free_sect, free_ctrl_sect, last_free_sect;
  Sectors* sect_tbl;
  FFSEnts* files_tbl;
  FFSBlock* blocks;
  u32* erase_set;  // max_set_blocks slots; SECT_NONE = empty
  // counters
  u32 set_blocks, free_ent, total_ent, free_sects, used_sects, seq_num, high_wear, fileno_gen,
      tbls_size, ctrl_size, ctrl_sects, ctrl_sect, frst_ctrl_sect, last_ctrl_sect, crc, offset,
      tot_sects;
  u8* tmp_sect;
  u32 opendirs, bad_blocks, free_sects_used, vid;
  FFSEnt* comm_ptr;
  u32 extra_free, fopen_max, fopen_curr, consec_recycles, max_read_count, access_count, flags,
      sync_dsbl_cnt, type;
  u32 ctrl_items;     // items reserved for the sector chains of the snapshot being written
  u32 ctrl_written;   // stream bytes of the snapshot being written
};

// ---- module state -----------------------------------------------------------------------------------
extern FFS* FfsVols;    // circular list, newest first
extern int FfsSem;      // the module's global lock "FFS_SEM"
extern FFS* Flash;      // the volume being worked on (set by whoever holds FfsSem)
extern u32 FfsNumVols;  // volumes present

void ffs_assert(bool ok, int line, const char* file);
#define NOR_ASSERT(cond) ::tffs::ffs_assert((cond), __LINE__, __FILE__)

inline u32 ceil_div(u32 a, u32 b) { return (a + b - 1) / b; }
inline u32 block_of(const FFS* v, u32 sect) { return sect / v->block_sects; }
inline u32 first_of(const FFS* v, u32 block) { return block * v->block_sects; }
inline u32 last_of(const FFS* v, u32 block) { return block * v->block_sects + v->block_sects - 1; }
inline FFSEnt* root_dir(const FFS* v) { return &v->files_tbl->tbl[0]; }
inline int fail_errno(int error) {
  SetErrno(error);
  return -1;
}

// ---- nor_sect.cpp --------------------------------------------------------------------------------------
int FsNorReadSect(FFS* v, void* buffer, u32 sect);
int FsNorMlcWriteSect(FFS* v, void* buffer, u32 sect, int type);
int FsNorMlcWriteType(FFS* v, u32 sect, u32 type);
int FsNorEmptySect(FFS* v, u32 sect, int* empty);
int FsNorMlcEraseBlock(FFS* v, u32 block);
// Waits until the driver has put on flash everything it accepted (a driver that queues its
// writes); 0, or -1 with EIO and volume flag 0x01.
int FsNorDrain(FFS* v);
int get_sect_type(FFS* v, u32 sect, u8* type);
void forget_block_in_cache(FFS* v, u32 block);

// ---- nor_ctrl.cpp --------------------------------------------------------------------------------------
int FlashWrCtrl(FFS* v, int adjust);
u32 count_ctrl_size(FFS* v, int adjust, int flag);
int FsNorMlcFindLastCtrl(FFS* v, u32* first, u8** stream, u32* stream_len);
int FlashRdCtrl(FFS* v, int semi);
u32 ctrl_stream_crc(const u8* data, u32 len, u32 crc);

// ---- nor_recycle.cpp ------------------------------------------------------------------------------------
u32 FlashRoom(FFS* v, u32 extra);
void FlashRecycleValues(FFS* v, u32* ctrl_blocks, u32* reloc, u32* u);
bool FlashRecNeeded(FFS* v);
bool recycle_not_possible(FFS* v);
void FlashChooseEraseSet(FFS* v, int wear);
void adjust_set_size(FFS* v, int adjust, int keep);
void readjust_set(FFS* v);
void validate_erase_set(FFS* v);
void FlashAdjustEraseSet(FFS* v, u32 block);
bool in_erase_set(FFS* v, u32 block);
int FlashRecycle(FFS* v, int room);
int FlashRecChck(FFS* v, int room);
u32 choose_free_block(FFS* v);
int free_block(FFS* v, u32 block, bool* freed, const u8* fresh);
int FlashReadCountCheck(FFS* v);
void set_dirty(FFS* v, u32 sect);

// ---- nor_volume.cpp --------------------------------------------------------------------------------------
int FlashSync(FFS* v, int write);
int check_flash(FFS* v, bool* changed);
void FfsReserveVol(FFS* v);
int FfsReleaseVol(FFS* v);
void lock_volume(FFS* v);
void unlock_volume(FFS* v);
void release_volume_mem(FFS* v);
bool is_mounted(const FFS* v);

// ---- nor_dir.cpp -----------------------------------------------------------------------------------------
intptr_t FlashIoctl(FILE_FFS* f, int code, ...);
FFSEnt* alloc_entry(FFS* v);
void free_entry(FFS* v, FFSEnt* e);
FFSEnt* FlashConvertToPtr(FFS* v, u32 ref, bool* ok);
u32 to_offst(FFS* v, const FFSEnt* e);
void FlashCheckDelLinks(FFS* v);
void FlashGarbageCollect(FFS* v);
int close_dir(FFS* v, FILE_FFS* f);
bool fcb_on_volume(const FILE_FFS* f, const FFS* v);
int FlashTruncateNames(FFS* v);
int do_unmount(FFS* v, int write, int lock);

// ---- nor_file.cpp ----------------------------------------------------------------------------------------
int FlashRead(FILE_FFS* f, void* buffer, u32 length);
int FlashWrite(FILE_FFS* f, const void* buffer, u32 length);
int FlashWrprWr(CacheEntry* entry, int update);
int FlashRdSect(void* buffer, u32 sect);
int FlashFrSect(FFS* v, FFSEnt* comm);
void FlashPoint2End(fpos_tFFS* pos, const FCOM_T* comm, const FFS* v);
int FlashTruncZero(FFS* v, FFSEnt* name, int reset);
int truncatef(FFS* v, FFSEnt* name, u32 length, FILE_FFS* f);
int close_file(FFS* v, FFSEnt* name, FILE_FFS* f);
void set_file(FFS* v, FILE_FFS* f, FFSEnt* name, int oflag);
intptr_t file_seek(FFS* v, FILE_FFS* f, s32 offset, int whence);
intptr_t file_tell(FFS* v, FILE_FFS* f);
intptr_t file_eof(FFS* v, FILE_FFS* f);
intptr_t file_flush(FFS* v, FILE_FFS* f);
intptr_t file_setpos(FFS* v, FILE_FFS* f, const fpos_tFFS* pos);
void drop_file_sectors_from_cache(FFS* v, FFSEnt* comm);
void release_pin(FFS* v, FILE_FFS* f);

}  // namespace tffs
