// Path resolution, mount list and file-system modules.
//
// Users: every file call (fcalls.cpp) resolves its path here; the modules add and remove
// their volumes in the mount list and read FSPath while they resolve the rest of a path.
// Load: one resolution per path call, a walk of a mount list of a handful of volumes.
//
// Resolution of a path (FSearch), always under FileSysSem:
//
//   relative path and a current volume? --yes--> volume's FSEARCH (relative 1)
//        | no                                      | result 0 ("..", left the volume root)
//        v                                         v
//   skip "/", "./" and a lone "." <----------------+
//        | nothing left: "/" = the root block (Files[10], RootIoctl)
//        v
//   first component = a mounted volume name? --no--> ENXIO
//        | yes
//        v
//   volume's FSEARCH (relative 0) on the rest -> handle, rest written back
//
// "/" is not a volume: RootIoctl answers for it and lists the mounted volumes.
#include <cstdarg>
#include <cstring>

#include "storage/fsys.h"
#include "storage/tffsal.h"
#include "storage/utf.h"

namespace tffs {

// ModuleList, the modules of the image, is defined with them (../modules.cpp).

// The table the layer walks; tests point it at a table of their own (fsys_test_access.h).
const FsModuleFn* fsys_ModuleTable = ModuleList;

FsMountedList MountedList;
const char* FSPath;
int FileSysSem;
FILE_FFS Files[FS_NUM_FILES + 1];
int FsMaxOpen;

// ---- modules ---------------------------------------------------------------------------------
FsModuleFn modFirst() { return fsys_ModuleTable[0]; }

FsModuleFn modNext(FsModuleFn module) {
  for (int i = 0; i < FS_NUM_MODULES - 1; i++) {
    if (fsys_ModuleTable[i] == nullptr) return nullptr;
    if (fsys_ModuleTable[i] == module) return fsys_ModuleTable[i + 1];
  }
  return nullptr;
}

void modInit() {
  for (FsModuleFn m = modFirst(); m != nullptr; m = modNext(m)) m(kInitMod);
  for (FsModuleFn m = modFirst(); m != nullptr; m = modNext(m)) m(kStart);
}

// ---- control blocks -----------------------------------------------------------------------------
void FsNullAccess(FILE_FFS*, int) {}

static int dir_read(FILE_FFS* stream, void*, u32) {
  stream->errcode = FS_EISDIR;
  SetErrno(FS_EISDIR);
  return -1;
}

static int dir_write(FILE_FFS* stream, const void*, u32) {
  stream->errcode = FS_EISDIR;
  SetErrno(FS_EISDIR);
  return -1;
}

void FsInitFCB(FILE_FFS* f, u32 kind) {
  f->flags = kind;
  if (kind == FS_FCB_DIR) {
    f->read = dir_read;
    f->write = dir_write;
  } else {
    f->read = nullptr;
    f->write = nullptr;
  }
  f->handle = nullptr;
  f->volume = nullptr;
  f->pos = nullptr;
  f->errcode = 0;
  f->hold_char = 0;
  f->cached = nullptr;
  f->acquire = FsNullAccess;
  f->release = FsNullAccess;
  f->ioctl = nullptr;
}

bool IsFreeFCB(const FILE_FFS* f) {
  if (f->ioctl != nullptr) return false;
  const bool both_empty = f->acquire == FsNullAccess && f->release == FsNullAccess;
  const bool both_null = f->acquire == nullptr && f->release == nullptr;
  return both_empty || both_null;
}

static bool all_zero(const FILE_FFS* f) {
  const u8* p = reinterpret_cast<const u8*>(f);
  for (u32 i = 0; i < sizeof(FILE_FFS); i++) {
    if (p[i] != 0) return false;
  }
  return true;
}

intptr_t FsModule(int command, ...) {
  if (command != kInitMod) return 0;
  // A start lays the layer out anew: no volume mounted, no block in use (the handset's RAM
  // is cleared at start; a restart on the host keeps these tables, so they are cleared here).
  MountedList = {};
  std::memset(static_cast<void*>(Files), 0, sizeof Files);
  FsMaxOpen = 0;
  FileSysSem = semCreate("fsys sem", 1, 0);
  if (FileSysSem == 0) return -1;
  FsInitFCB(&Files[FS_ROOT_BLOCK], FS_FCB_DIR);
  Files[FS_ROOT_BLOCK].ioctl = RootIoctl;
  for (int i = 0; i < FS_NUM_FILES; i++) {
    if (all_zero(&Files[i])) FsInitFCB(&Files[i], FS_FCB_FILE);
  }
  return 0;
}

// ---- mount list ---------------------------------------------------------------------------------
// The caller must hold FileSysSem: a non-blocking take has to fail.
static void check_lock_held() {
  if (semPend(FileSysSem, TFFSAL_NO_WAIT) == 0) {
    semPost(FileSysSem);
    AssertError(__LINE__, "fsys.c");
  }
}

void FsAddMount(FileSys* fs) {
  check_lock_held();
  fs->next = nullptr;
  fs->prev = MountedList.tail;
  if (MountedList.tail != nullptr) {
    MountedList.tail->next = fs;
  } else {
    MountedList.head = fs;
  }
  MountedList.tail = fs;
}

void FsDelMount(FileSys* fs) {
  check_lock_held();
  if (fs->prev != nullptr) {
    fs->prev->next = fs->next;
  } else if (MountedList.head == fs) {
    MountedList.head = fs->next;
  }
  if (fs->next != nullptr) {
    fs->next->prev = fs->prev;
  } else if (MountedList.tail == fs) {
    MountedList.tail = fs->prev;
  }
  fs->next = nullptr;
  fs->prev = nullptr;
}

static FileSys* find_by_volume(void* volume) {
  for (FileSys* fs = MountedList.head; fs != nullptr; fs = fs->next) {
    if (fs->volume == volume) return fs;
  }
  return nullptr;
}

// ---- name helpers ---------------------------------------------------------------------------------
u32 DirStrLen(const char* path) {
  u32 n = 0;
  while (path[n] != '\0' && path[n] != '/') n++;
  return n;
}

u32 IsLast(const char* path, u32* next) {
  const u32 len = DirStrLen(path);
  u32 i = len;
  while (path[i] == '/') i++;
  *next = i;
  return path[i] == '\0' ? 0 : len;
}

bool DirStrEqu(const char* a, const char* b) {
  const u32 la = DirStrLen(a);
  return la == DirStrLen(b) && std::memcmp(a, b, la) == 0;
}

void DirStrCpy(char* destination, const char* source) {
  const u32 n = DirStrLen(source);
  std::memcpy(destination, source, n);
  destination[n] = '\0';
}

int InvalidName(const char* name, int ignore_trailing_slashes) {
  u32 len = u32(std::strlen(name));
  if (ignore_trailing_slashes) {
    while (len > 0 && name[len - 1] == '/') len--;
  }
  for (u32 i = 0; i < len; i++) {
    if (name[i] == '*' || name[i] == '/') {
      SetErrno(FS_EINVAL);
      return 1;
    }
  }
  if (!is_utf8(reinterpret_cast<const u8*>(name), len)) return 1;
  return 0;
}

// ---- path resolution ---------------------------------------------------------------------------------
static const char* skip_prefix(const char* p) {
  for (;;) {
    if (*p == '/') {
      p++;
    } else if (p[0] == '.' && p[1] == '/') {
      p += 2;
    } else {
      break;
    }
  }
  if (p[0] == '.' && p[1] == '\0') p++;
  return p;
}

static void set_volume(FILE_FFS* f, const FileSys* fs) {
  f->volume = fs->volume;
  f->ioctl = fs->ioctl;
  f->acquire = FsNullAccess;
  f->release = FsNullAccess;
}

void* FSearch(FILE_FFS* f, const char** path, int kind) {
  FSPath = *path;
  void* cwd_volume;
  void* cwd_dir;
  FsReadCWD(&cwd_volume, &cwd_dir);

  intptr_t result = 0;
  bool resolved = false;
  if (FSPath[0] != '/' && cwd_volume != nullptr) {
    const FileSys* fs = find_by_volume(cwd_volume);
    if (fs != nullptr) {
      set_volume(f, fs);
      result = f->ioctl(f, FSEARCH, kind, 1);
      resolved = result != 0;  // 0: ".." left the volume's root, go on from "/"
    }
  }
  if (!resolved) {
    FSPath = skip_prefix(FSPath);
    if (*FSPath == '\0') {
      f->ioctl = RootIoctl;
      f->acquire = FsNullAccess;
      f->release = FsNullAccess;
      result = reinterpret_cast<intptr_t>(&Files[FS_ROOT_BLOCK]);
    } else if (MountedList.head == nullptr) {
      SetErrno(FS_EINVAL);
      result = 0;
    } else {
      u32 next;
      const bool last = IsLast(FSPath, &next) == 0;
      const u32 len = DirStrLen(FSPath);
      FileSys* fs = nullptr;
      if (last && kind == FS_LOOKUP_PARENT) {
        SetErrno(FS_ENOENT);
        result = 0;
      } else if (len > FS_NAME_MAX) {
        SetErrno(FS_ENAMETOOLONG);
        result = 0;
      } else {
        for (fs = MountedList.head; fs != nullptr; fs = fs->next) {
          if (std::strlen(fs->name) == len && std::memcmp(fs->name, FSPath, len) == 0) break;
        }
        if (fs == nullptr) {
          SetErrno(FS_ENXIO);
          result = -1;
        } else {
          set_volume(f, fs);
          FSPath += next;
          result = f->ioctl(f, FSEARCH, kind, 0);
        }
      }
    }
  }
  *path = FSPath;
  return result == -1 ? nullptr : reinterpret_cast<void*>(result);
}

// ---- the root directory "/" ---------------------------------------------------------------------------
static dirent s_RootDirent;  // what READDIR on "/" returns

static intptr_t root_rstat(const char* path, struct stat* record) {
  std::memset(record, 0, sizeof *record);
  if (path == nullptr || std::strcmp(path, "/") != 0) return 0;
  intptr_t result = 0;
  for (FileSys* fs = MountedList.head; fs != nullptr; fs = fs->next) {
    char name[FS_NAME_MAX + 2];
    name[0] = '/';
    std::strcpy(name + 1, fs->name);
    const char* rest = name;
    FILE_FFS block{};
    FsInitFCB(&block, FS_FCB_DIR);
    void* handle = FSearch(&block, &rest, FS_LOOKUP_ANY);
    struct stat volume_stat{};
    if (handle == nullptr || block.ioctl(&block, RSTAT, rest, &volume_stat, handle) == -1) {
      result = -1;
      continue;
    }
    record->st_size += volume_stat.st_size;
  }
  return result;
}

intptr_t RootIoctl(FILE_FFS* f, int code, ...) {
  va_list args;
  va_start(args, code);
  intptr_t result = -1;
  switch (code) {
    case CHDIR: {
      void* volume;
      void* dir;
      FsReadCWD(&volume, &dir);
      if (volume != nullptr) {
        const FileSys* fs = find_by_volume(volume);
        if (fs != nullptr) fs->ioctl(nullptr, CHDIR_DEC, dir);
      }
      FsSaveCWD(nullptr, nullptr);
      result = 0;
      break;
    }
    case FOPEN:
    case TMPFILE:
    case TMPNAM:
      SetErrno(FS_EINVAL);
      result = 0;
      break;
    case FSTAT:
    case FRSTAT: {
      struct stat* record = va_arg(args, struct stat*);
      std::memset(record, 0, sizeof *record);
      result = 0;
      break;
    }
    case STAT: {
      va_arg(args, const char*);
      struct stat* record = va_arg(args, struct stat*);
      std::memset(record, 0, sizeof *record);
      result = 0;
      break;
    }
    case GETCWD: {
      char* buffer = va_arg(args, char*);
      const u32 size = va_arg(args, u32);
      if (buffer == nullptr) {
        buffer = static_cast<char*>(mallocAL(2));
        if (buffer == nullptr) {
          SetErrno(FS_ENOMEM);
          result = 0;
          break;
        }
      } else if (size < 2) {
        SetErrno(FS_ERANGE);  // "/" and its terminator do not fit
        result = 0;
        break;
      }
      buffer[0] = '/';
      buffer[1] = '\0';
      result = reinterpret_cast<intptr_t>(buffer);
      break;
    }
    case OPENDIR:
      f->ioctl = RootIoctl;
      f->pos = nullptr;
      result = reinterpret_cast<intptr_t>(f);
      break;
    case READDIR:
    case READDIR_STAT: {
      FileSys* fs = f->pos == nullptr ? MountedList.head : static_cast<FileSys*>(f->pos)->next;
      if (code == READDIR_STAT) {
        struct stat* record = va_arg(args, struct stat*);
        std::memset(record, 0, sizeof *record);
        if (fs != nullptr) record->st_mode = 0x41C0;  // directory, owner read/write/search
      }
      if (fs == nullptr) {
        result = 0;
        break;
      }
      f->pos = fs;
      s_RootDirent.d_ino = 0;
      std::strncpy(s_RootDirent.d_name, fs->name, FS_NAME_MAX);
      s_RootDirent.d_name[FS_NAME_MAX] = '\0';
      result = reinterpret_cast<intptr_t>(&s_RootDirent);
      break;
    }
    case RSTAT: {
      const char* path = va_arg(args, const char*);
      struct stat* record = va_arg(args, struct stat*);
      result = root_rstat(path, record);
      break;
    }
    case CLOSEDIR:
      result = 0;
      break;
    default:
      SetErrno(FS_EINVAL);
      result = -1;
      break;
  }
  va_end(args);
  return result;
}

}  // namespace tffs
