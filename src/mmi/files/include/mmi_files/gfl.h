// The application file layer of the user interface: file and directory calls for the
// applications over the file systems of phone memory and memory card, and the file-index
// database that mirrors them.
//
// First slice: the initialisation that the start-up code runs once before the kernel
// starts, the stdio-like stream calls the parameter manager keeps its section files with,
// the flush of a file to flash, the garbage collection of a volume (for the background
// clean process) and the disabling of the file-index database (for the section resets);
// the directory, path and volume-statistics calls of the memory status process and the
// application file services. The calls of the layer grow here.
//
// Stream, directory and path calls are routed by the path's volume: "/sysv" paths go to the NOR flash file
// system. The FAT volumes of phone memory and memory card join with the FAT file system;
// until then a path on any other volume is refused as a file that does not exist.
#pragma once

#include "base/types.h"

// Initialises the layer: no call has failed yet, no stream is open, the file-index
// database is usable.
void gfl00_01Initialisations();

// The error number of the last failed call (0: none).
s32 gfl11_01Errno();

// ---- streams ----------------------------------------------------------------------------------
// An open file of the layer (opaque).
struct t_gfl_File;
constexpr u32 GFL_MAX_STREAMS = 10;  // as many as the file systems' open-file tables hold

// Opens a file with a stdio mode ("r", "w", "r+", "w+", with an optional "b"): the stream,
// or null (the reason kept for gfl11_01Errno).
t_gfl_File* gfl02_02Fopen(const char* path, const char* mode);
// 0, or -1.
s32 gfl02_01Fclose(t_gfl_File* stream);
// The number of whole items read or written, or -1.
s32 gfl02_03Fread(void* buffer, u32 size, u32 count, t_gfl_File* stream);
s32 gfl02_04Fwrite(const void* buffer, u32 size, u32 count, t_gfl_File* stream);
constexpr s32 GFL_SEEK_SET = 0;
constexpr s32 GFL_SEEK_CUR = 1;
// 0, or -1 (whence 0 from the start, 1 from the current position).
s32 gfl02_035Fseek(t_gfl_File* stream, s32 offset, s32 whence);
// The stream's descriptor (for gfl03_041Sync), or -1.
s32 gfl02_05Ffileno(t_gfl_File* stream);
// Writes what the file holds only in RAM to flash: 0, or -1.
s32 gfl03_041Sync(s32 descriptor);

// ---- directories and paths ------------------------------------------------------------------
// Directory and path calls take absolute paths on a routed volume, or names relative to
// the calling task's current directory (gfl05_01Chdir). Failures keep their reason for
// gfl11_01Errno.
struct t_gfl_Dir;  // an open directory (opaque)
// The directory, or null.
t_gfl_Dir* gfl04_02Opendir(const char* path);
// The next entry's name (valid until the next call on the directory), or null at the end.
const char* gfl04_03Readdir(t_gfl_Dir* dir);
// 0, or -1.
s32 gfl04_01Closedir(t_gfl_Dir* dir);
// The calling task's current directory becomes `path`: 0, or -1.
s32 gfl05_01Chdir(const char* path);
// 0, or -1 (mode as the file systems take it).
s32 gfl05_03Mkdir(const char* path, s32 mode);
// Removes a file: 0, or -1.
s32 gfl05_04Remove(const char* path);
// 0, or -1.
s32 gfl05_05Rename(const char* old_path, const char* new_path);
struct t_gfl_Stat {
  u32 v_Size;   // bytes, 0 for a directory
  u8 v_IsDir;   // 1 for a directory
};
// 0 with the record filled, or -1.
s32 gfl05_06Stat(const char* path, t_gfl_Stat* record);
// Nonzero when the entry (a name in the current directory, or a path) is a directory;
// 0 for a file or when it cannot be examined.
u8 gfl01_01IsDirWithStat(const char* entry);

// Joins a directory and a name into dst (size bytes with the terminator), with one "/"
// between them: false, with dst untouched, when the path would not fit.
bool gfl05_07JoinPath(char* dst, u32 size, const char* dir, const char* name);

// ---- volumes ------------------------------------------------------------------------------------
// The statistics of a volume, in bytes.
struct t_gfl_VolStat {
  u32 v_TotalSize;
  u32 v_FreeSizeBeforeGarbage;  // free now
  u32 v_FreeSizeAfterGarbage;   // free once the garbage is collected
};
// The statistics of the volume of that name ("sysv", a leading "/" allowed): 0, or -1.
s32 gfl06_04Vstat(const char* volume, t_gfl_VolStat* record);
// Collects garbage on the volume of that name ("sysv"): 0, or -1 for an unknown volume
// (the reason kept for gfl11_01Errno).
s32 gfl06_05Vclean(const char* volume);

// ---- the file-index database ----------------------------------------------------------------
// Marks the file index of a device (0: phone memory) disabled: unusable until it is
// rebuilt. 0, or -1 for a device it does not know.
s32 gfs32_DB_1SetDbStatusDisable(s8 device);
// 1 while the index of the device is usable.
u8 gfs32_DbEnabled(s8 device);
// The status of the file index the user interface keeps: 2 the index is to be rebuilt or
// resynchronised with the file system.
extern u8 gv_db_status;
// Sets (b_I_IsSet 1) or clears the bits v_I_DbgInfo of the index's debug state: 0x8 the card's
// index is being built, 0x10 the phone memory's, 0x20 a media-transfer connection holds it.
void gfs32_DB_13ChgDbgInfo(bool b_I_IsSet, u8 v_I_DbgInfo);
u8 gfs32_DB_GetDbgInfo();

// ---- whole files (the file services' calls through which stored images and other files
// are read whole) -----------------------------------------------------------------------------
// `volume` is 1 for the paths these calls take (a volume and its directories); the calls
// answer 0 on success and a negative code on failure (the reason kept for gfl11_01Errno).
constexpr s32 GFS_ERR_BAD_ARGUMENT = -1;
constexpr s32 GFS_ERR_NOT_FOUND = -2;
constexpr s32 GFS_ERR_IO = -3;
// The size of a file (not a directory) into *p_Size.
s32 gfs00_2GetStat(const char* path, u8 volume, u32* p_Size);
// 1 when the path names a file or a directory, else 0.
s32 gfs00_5ChkExistence(const char* path, u8 volume);
// Reads the first `size` bytes of the file into buffer; a shorter file is a failure.
s32 gfs10_0ReadFile(const char* path, u32 size, u8 volume, void* buffer);
// Creates (or replaces) the file with `size` bytes of data.
s32 gfs10_1CrtFile(const char* path, const void* data, u32 size, u8 volume, u8 unused);
s32 gfs10_2DelFile(const char* path, u8 volume);
