// What a file-system module sees of the file-system layer: the mount list, the path
// resolution, the module list and its commands, the numbered control commands that every
// module's control function implements, and the name helpers.
//
// A module (the NOR flash file system, the FAT file system, the driver modules) is one
// entry function FsModuleFn that answers the module commands (SysModCmds); a mounted
// volume is a FileSys record (embedded in the module's volume record) whose control
// function answers the control commands (IOCTLS) with the arguments listed beside them.
// Integer arguments travel as int, sizes and lengths as u32 or s32 as listed, names
// and paths as const char*, handles and records as pointers.
#pragma once

#include <cstdint>

#include "base/types.h"
#include "storage/ffs.h"

namespace tffs {

// ---- modules ------------------------------------------------------------------------------
// A module's entry function: command, then its argument (the volume name for kFormat,
// kMount, kVolName). Answers 0 to a command it does not handle.
typedef intptr_t (*FsModuleFn)(int command, ...);

enum SysModCmds : int {
  kInitMod = 0,
  kAppName = 1,
  kStart = 2,
  kReadParms = 3,
  kEditParms = 4,
  kShowParms = 5,
  kErrorLookup = 6,
  kInitNi = 7,
  kWaitNi = 8,
  kNiAddr = 9,
  kParseMonCmd = 10,
  kModCmdList = 11,
  kModName = 12,
  kFormat = 13,        // (name): 1 done, another non-zero value is the result, 0 not mine
  kUnformat = 14,
  kMount = 15,         // (name): the volume's FileSys*, 0 not mine, -1 failed
  kSync = 16,          // (): -1 when a volume of the module failed
  kVolName = 17,
  kCardInserted = 18,
  kCardRemoved = 19,
  kCardSearch = 20,
  kpccUartDriver = 21,
  kDev = 22,
};

constexpr int FS_NUM_MODULES = 36;
// The modules of the image, in order, up to the first null entry.
extern const FsModuleFn ModuleList[FS_NUM_MODULES];
void modInit();  // kInitMod to every module in list order, then kStart to every module
FsModuleFn modFirst();
FsModuleFn modNext(FsModuleFn module);  // null at the first null entry or after the last

// ---- control commands ---------------------------------------------------------------------
// "rest" is the path remaining after resolution (const char*), "handle" what the
// resolution returned (void*). Results: OPEN >= 0 on success; FOPEN, OPENDIR, READDIR,
// READDIR_STAT, GETCWD a pointer (0 on failure); FSEARCH a handle (0 with errno on
// failure, or 0 without error for ".." leaving the root of a volume in a relative
// search); everything else 0 (or a count or position) on success and -1 on failure.
enum IOCTLS : int {
  ACCESS = 4,        // rest, handle, int mode
  ATTRIB = 5,        // module-defined
  CHDIR = 6,         // handle
  CHDIR_DEC = 7,     // directory handle; null control block (a task leaves that directory)
  CHMOD = 8,         // rest, handle, int mode
  CHOWN = 9,         // module-defined
  CLOSE = 10,        // none
  CLOSEDIR = 11,     // none
  CREATN = 12,       // module-defined
  DISABLE_SYNC = 13, // module-defined
  DUP = 14,          // module-defined
  ENABLE_SYNC = 15,  // module-defined
  FCLOSE = 16,       // none (close and fcloseFFS)
  FEOF = 17,         // none
  FFLUSH = 18,       // none
  FOPEN = 19,        // rest, const char* mode, handle
  FREOPEN = 20,      // module-defined
  FSEARCH = 21,      // int lookup kind, int relative (1 from the current directory)
  FSEEK = 22,        // s32 offset, int whence
  FSETPOS = 23,      // position
  FSTAT = 24,        // struct stat*
  FRSTAT = 25,       // struct stat*
  FSTAT_SET = 26,    // int attributes, the block's handle
  FTELL = 27,        // none
  FTRUNCATE = 28,    // s32 length
  GETCWD = 29,       // char* buffer, u32 size; null control block
  GET_FL = 30,       // module-defined
  GET_FSUID = 31,    // module-defined
  GET_NAME = 32,     // module-defined
  GET_QUOTA = 33,    // module-defined
  GET_QUOTAM = 34,   // module-defined
  LINK = 35,         // old rest, new rest, old handle, new handle
  MKDIR = 36,        // rest, int mode, handle
  MMAP = 37,         // module-defined
  OPEN = 38,         // rest, int oflag, int mode, handle
  OPENDIR = 39,      // handle
  READDIR = 40,      // none
  READDIR_OPEN = 41, // int oflag, int* descriptor out
  READDIR_STAT = 42, // struct stat*
  REMOVE = 43,       // rest, handle
  RENAME = 44,       // old rest, new rest, old handle, new handle, int old-is-directory
  RMDIR = 45,        // handle
  RSTAT = 46,        // const char* path, struct stat*, handle
  SETVBUF = 47,      // char* buffer, int mode, u32 size
  SET_FL = 48,       // module-defined
  SORTDIR = 49,      // module-defined
  STAT = 50,         // rest, struct stat*, handle
  STAT_SET = 51,     // int attributes, handle
  TMPFILE = 52,      // module-defined
  TMPNAM = 53,       // module-defined
  TRUNCATE = 54,     // rest, s32 length, handle
  UNLINK_ALL = 55,   // module-defined
  UNMOUNT = 56,      // volume record, int flag, int flag; null control block
  UTIME = 57,        // module-defined
  VCLEAN = 58,       // volume record; null control block
  VMEMGB = 59,       // module-defined
  VSTAT = 60,        // volume record, union vstat*; null control block
};

// Lookup kinds of the path resolution.
constexpr int FS_LOOKUP_PARENT = 2;  // the parent of the last component (its name stays in FSPath)
constexpr int FS_LOOKUP_DIR = 3;     // a directory
constexpr int FS_LOOKUP_ANY = 4;     // a file or a directory

// ---- mount list ----------------------------------------------------------------------------
// The file-system record of one mounted volume; every module's volume record embeds one.
struct FileSys {
  FileSys* next;
  FileSys* prev;
  FsIoctlFn ioctl;     // the volume's control function
  void* volume;        // the module's volume record
  char name[FS_NAME_MAX + 1];  // the volume's name without "/"
};

struct FsMountedList {
  FileSys* head;
  FileSys* tail;
};
extern FsMountedList MountedList;   // in mounting order; under FileSysSem

// The path still to be resolved; modules read and advance it during FSEARCH. Shared by
// every task, used only under FileSysSem.
extern const char* FSPath;
extern int FileSysSem;              // the file-system lock ("fsys sem", count 1)

// kInitMod: creates FileSysSem and the control blocks; 0, or -1 without a semaphore.
intptr_t FsModule(int command, ...);
void FsAddMount(FileSys* fs);       // caller holds FileSysSem (checked)
void FsDelMount(FileSys* fs);       // caller holds FileSysSem (checked)

// Resolves *path: sets the block's volume, ioctl, acquire and release, writes the
// remaining path back through `path`, returns the module's handle (0 with errno set).
// A module answering FSEARCH sets acquire/release to its own lock functions if it has any.
void* FSearch(FILE_FFS* stream, const char** path, int kind);
void FsInitFCB(FILE_FFS* stream, u32 kind);  // kind FS_FCB_DIR or FS_FCB_FILE
bool IsFreeFCB(const FILE_FFS* stream);
void FsNullAccess(FILE_FFS* stream, int access);  // the empty acquire/release
intptr_t RootIoctl(FILE_FFS* stream, int code, ...);

// ---- name helpers ----------------------------------------------------------------------------
// 0 when the first component is the last one (trailing "/" allowed), else its length;
// *next receives where the next component starts (the string's length for the last one).
u32 IsLast(const char* path, u32* next);
bool DirStrEqu(const char* a, const char* b);   // first components equal
void DirStrCpy(char* destination, const char* source);
u32 DirStrLen(const char* path);
// 1 for an invalid name ("*" or "/" inside: FS_EINVAL; not UTF-8: no errno), else 0.
int InvalidName(const char* name, int ignore_trailing_slashes);
// The open flags (FS_O_*) of a stream mode ("r", "wb", "a+"...), or -1 for an unknown mode.
int FsFopenFlags(const char* mode);

}  // namespace tffs
