// The NV manager (see storage/nvmgr.h).
//
// Load: a handful of block reads at power-on and a write now and then from the settings;
// each write is flushed at once. Keeping one file open avoids an open per access.
#include <cstring>

#include "fat/dod4.h"
#include "init/defense.h"
#include "storage/ffs.h"
#include "storage/nvmgr.h"
#include "trace/trace.h"

namespace {

constexpr t_ProcessName kTraceSource = 113;  // traces under the parameter manager's process

struct SizeRange {
  u16 first, last;
  u32 size;
};
constexpr SizeRange kSizes[] = {
    {0, 7, 32},       {8, 8, 1},        {9, 9, 1060},     {10, 10, 2},      {11, 11, 36},     {12, 12, 38},
    {13, 13, 2},      {14, 15, 20},     {16, 26, 302},    {27, 27, 3},      {28, 28, 124},    {29, 29, 9},
    {30, 30, 4},      {31, 31, 7},      {32, 32, 5},      {33, 33, 1},      {34, 34, 2},      {35, 35, 5},
    {36, 36, 1},      {37, 37, 68},     {38, 38, 3},      {39, 39, 132},    {40, 40, 88},     {41, 41, 10},
    {42, 42, 1},      {43, 43, 3},      {44, 44, 2},      {45, 45, 1},      {46, 46, 3},      {47, 51, 1},
    {52, 52, 3},      {53, 53, 1},      {54, 63, 132},    {64, 64, 6},      {65, 65, 4},      {66, 66, 64},
    {67, 86, 136},    {87, 87, 40},     {88, 88, 3},      {89, 89, 36},     {90, 90, 12},     {91, 91, 2},
    {92, 92, 1},      {93, 93, 204},    {94, 94, 129},    {95, 95, 768},    {96, 96, 520},    {97, 97, 23},
    {98, 98, 4},      {99, 99, 6},      {100, 109, 44},   {110, 111, 1},    {112, 116, 528},  {117, 121, 432},
    {122, 122, 1},    {123, 127, 378},  {128, 132, 432},  {133, 133, 4},    {134, 134, 20},   {135, 136, 1},
    {137, 137, 168},  {138, 139, 96},   {140, 140, 4},    {141, 150, 482},  {151, 151, 4},    {152, 152, 1},
    {153, 153, 18736},
};

struct SizeTable {
  u32 v[NVMGR_NB_BLOCKS];
};
constexpr SizeTable make_sizes() {
  SizeTable t{};
  for (const SizeRange& r : kSizes) {
    for (u32 b = r.first; b <= r.last; ++b) t.v[b] = r.size;
  }
  return t;
}
constexpr SizeTable kSizeTable = make_sizes();
constexpr u32 total_of(const SizeTable& t) {
  u32 s = 0;
  for (u32 x : t.v) s += x;
  return s;
}
static_assert(total_of(kSizeTable) == NVMGR_TOTAL_SIZE);

struct t_NvmgrVersionInfo {
  t_NvmgrVariantVersionType v_VersionType;
  const char* p_VersionName;
};
constexpr t_NvmgrVersionInfo ga_NvmgrVariantVersionTable[] = {
    {NVMGR_VARIANT_VER_XA, "XA"}, {NVMGR_VARIANT_VER_XB, "XB"}, {NVMGR_VARIANT_VER_XC, "XC"},
    {NVMGR_VARIANT_VER_XD, "XD"}, {NVMGR_VARIANT_VER_XE, "XE"}, {NVMGR_VARIANT_VER_XF, "XF"},
};
constexpr char kVariantPath[] = "/a/customer/nvmgr/VariantVersion.dat";

struct t_NvmgrNvFileInfo {
  const char* p_FileFullPath;
  s32 v_FileDescriptor;
};
t_NvmgrNvFileInfo gs_NvmgrNvFileOpened;
u8 gv_NvmgrPermitFlag;
u8 gv_NvmgrDataChecked;  // the data file's size was checked since power-on
const t_NvmgrVersionInfo* gp_NvmgrVariantVersionType;
char ga_VariantVersionName[32];

t_ProcessName current_process() {
  t_ProcessIdentityFields id{};
  Rtk05_12GetCurrentProcessIdentity(&id);
  return id.v_ProcessName;
}

t_NvmgrErrorCode fail(u16 block, u8 mode, t_NvmgrErrorCode code, bool fatal) {
  Nvmgr0_AddLog(block, mode, code);
  if (fatal) Nvmgr0_GenerateBD(134, 238, 0, code);
  return code;
}

// Writes a whole file from `source` (a block at a time): true when complete.
bool write_whole(const char* path, void (*value)(u16 block, u8* out, void* context), void* context) {
  const int fd = dod4_open(path, tffs::FS_O_WRONLY | tffs::FS_O_CREAT | tffs::FS_O_TRUNC);
  if (fd < 0) return false;
  bool ok = true;
  for (u16 b = 0; b < NVMGR_NB_BLOCKS && ok; ++b) {
    const u32 size = kSizeTable.v[b];
    u8* buf = static_cast<u8*>(RtkGetMemory(size));
    value(b, buf, context);
    ok = dod4_write(fd, buf, size) == int(size);
    RtkReleaseMemory(buf);
  }
  ok = dod4_fsync(fd) == 0 && ok;
  return dod4_close(fd) == 0 && ok;
}

void factory(u16 block, u8* out, void*) { nvmgr_FactoryValue(block, out); }

// Reads block after block of the initialisation file (its descriptor in context).
void from_init(u16 block, u8* out, void* context) {
  const int fd = *static_cast<int*>(context);
  const u32 size = kSizeTable.v[block];
  if (dod4_lseek(fd, s32(Nvmgr0_GetNvBlockPos(block)), tffs::FS_SEEK_SET) < 0 ||
      dod4_read(fd, out, size) != int(size)) {
    nvmgr_FactoryValue(block, out);
  }
}

s32 file_size(const char* path) {
  const int fd = dod4_open(path, tffs::FS_O_RDONLY);
  if (fd < 0) return -1;
  const int size = dod4_lseek(fd, 0, tffs::FS_SEEK_END);
  dod4_close(fd);
  return size;
}

// The files as they must be before an access: both present and whole. The initialisation
// file is laid out from the factory values when it is missing or short; a missing, short or
// oversized data file is rebuilt from it and reported.
void prepare_files() {
  if (gv_NvmgrDataChecked != 0) return;
  gv_NvmgrDataChecked = 1;
  dod4_mkdir("/a");
  dod4_mkdir("/a/customer");
  dod4_mkdir("/a/customer/nvmgr");
  if (file_size(ga_NvmgrNvInitFilePath) != s32(NVMGR_TOTAL_SIZE)) {
    tra1_3trace(kTraceSource, "[Info] Nvmgr : laying out %s from the factory values", ga_NvmgrNvInitFilePath);
    write_whole(ga_NvmgrNvInitFilePath, factory, nullptr);
  }
  const s32 data = file_size(ga_NvmgrNvDataFilePath);
  if (data != s32(NVMGR_TOTAL_SIZE)) {
    tra1_3trace(kTraceSource, "[ERR] Nvmgr : %s holds %d bytes, rebuilt from %s", ga_NvmgrNvDataFilePath, int(data),
                ga_NvmgrNvInitFilePath);
    int init = dod4_open(ga_NvmgrNvInitFilePath, tffs::FS_O_RDONLY);
    write_whole(ga_NvmgrNvDataFilePath, from_init, &init);
    if (init >= 0) dod4_close(init);
    if (data >= 0) din3_0GeneralDefense(DIN_NON_FATAL, NVMGR_REPORT_DATA_REBUILT, 0, 0);
  }
}

void forget_file() {
  gs_NvmgrNvFileOpened.p_FileFullPath = nullptr;
  gs_NvmgrNvFileOpened.v_FileDescriptor = -1;
}

}  // namespace

const u32* const ga_NvmgrNvSizeTable = kSizeTable.v;
const char ga_NvmgrNvInitFilePath[] = "/a/customer/nvmgr/NvInit.dat";
const char ga_NvmgrNvDataFilePath[] = "/a/customer/nvmgr/NvData.dat";
t_NvmgrErrorLog gs_NvmgrErrorLog;

void Nvmgr0_Init() {
  forget_file();
  gv_NvmgrPermitFlag = 0;
  gv_NvmgrDataChecked = 0;
  gp_NvmgrVariantVersionType = nullptr;
  std::memset(ga_VariantVersionName, 0, sizeof ga_VariantVersionName);
  std::memset(&gs_NvmgrErrorLog, 0, sizeof gs_NvmgrErrorLog);
}

u32 Nvmgr0_GetNvBlockPos(u16 block) {
  u32 pos = 0;
  for (u16 b = 0; b < block && b < NVMGR_NB_BLOCKS; ++b) pos += kSizeTable.v[b];
  return pos;
}

void Nvmgr0_AddLog(u16 block, u8 mode, t_NvmgrErrorCode code) {
  if (code == NVMGR_ERROR_NO && mode != NVMGR_MODE_WRITE) return;
  t_NvmgrErrorInfo& e = gs_NvmgrErrorLog.LogInfo[gs_NvmgrErrorLog.LogPos];
  e = t_NvmgrErrorInfo{Rtk80_14GetTickCounterValue(), current_process(), nullptr, 0, mode, code, block};
  gs_NvmgrErrorLog.LogPos = u16((gs_NvmgrErrorLog.LogPos + 1) % NVMGR_LOG_SIZE);
}

void Nvmgr0_GenerateBD(u8 a, u8 b, u8 c, t_NvmgrErrorCode code) {
  din3_0GeneralDefense(DIN_FATAL, (u32(a) << 24) | (u32(b) << 16) | (u32(c) << 8) | (u32(-s32(code)) & 0xFF), 0, 0);
}

t_NvmgrErrorCode Nvmgr0_AccessNvBlock(u16 block, void* data, u8 mode, u8 is_init) {
  // 1. The request itself (checked on every access: a null buffer must never be used).
  if (data == nullptr) {
    tra1_3trace(kTraceSource, "[ERR] Nvmgr0_AccessNvBlock : p_Data is NULL");
    return fail(block, mode, NVMGR_ERROR_DATA_PTR_NULL, true);
  }
  if (block >= NVMGR_NB_BLOCKS) {
    tra1_3trace(kTraceSource, "[ERR] Nvmgr0_AccessNvBlock : wrong block ID used [%d]", int(block));
    return fail(block, mode, NVMGR_ERROR_ID, true);
  }
  if (mode != NVMGR_MODE_READ && mode != NVMGR_MODE_WRITE) {
    tra1_3trace(kTraceSource, "[ERR] Nvmgr0_AccessNvBlock : wrong access mode [%d]", int(mode));
    return fail(block, mode, NVMGR_ERROR_ACCESS_MODE, true);
  }
  if (mode == NVMGR_MODE_WRITE && is_init != 0 && gv_NvmgrPermitFlag == 0) {
    tra1_3trace(kTraceSource, "[ERR] Nvmgr0_AccessNvBlock : the init nv file cannot be changed");
    return fail(block, mode, NVMGR_ERROR_ACCESS_VIOLATION, true);
  }
  if (mode == NVMGR_MODE_WRITE && block <= 7 && gv_NvmgrPermitFlag == 0) {
    tra1_3trace(kTraceSource, "[ERR] Nvmgr0_AccessNvBlock : nv function cannot be changed");
    return fail(block, mode, NVMGR_ERROR_NV_FUNCTION_WRITE, true);
  }
  // 2.
  RtkSemConsume(NVMGR_SEMAPHORE);
  const u32 size = kSizeTable.v[block];
  tra1_3trace(kTraceSource, "Nvmgr0_AccessNvBlock : BlockID[%d], IsInit[%d], AccessMode[%d], DataSize[%d]", int(block),
              int(is_init), int(mode), int(size));
  prepare_files();
  const char* path = is_init != 0 ? ga_NvmgrNvInitFilePath : ga_NvmgrNvDataFilePath;
  // 3. The descriptor still belongs to the file.
  if (gs_NvmgrNvFileOpened.v_FileDescriptor >= 0 &&
      dod4_lseek(gs_NvmgrNvFileOpened.v_FileDescriptor, 0, tffs::FS_SEEK_CUR) < 0) {
    tra1_3trace(kTraceSource, "[ERR] Nvmgr0_AccessNvBlock : other module closed the nvfile [%d] [%s]",
                int(gs_NvmgrNvFileOpened.v_FileDescriptor), gs_NvmgrNvFileOpened.p_FileFullPath);
    Nvmgr0_AddLog(0xFFFF, mode, NVMGR_ERROR_INVALID_FILE_CLOSE);
    forget_file();
  }
  // 4. The requested file.
  if (gs_NvmgrNvFileOpened.p_FileFullPath != path) {
    if (gs_NvmgrNvFileOpened.p_FileFullPath != nullptr) {
      tra1_3trace(kTraceSource, "[Info] Nvmgr0_AccessNvBlock : Current NV File [%s], Requested NV File [%s]",
                  gs_NvmgrNvFileOpened.p_FileFullPath, path);
      dod4_close(gs_NvmgrNvFileOpened.v_FileDescriptor);
    }
    forget_file();
    const int fd = dod4_open(path, tffs::FS_O_RDWR);
    if (fd < 0) {
      tra1_3trace(kTraceSource, "[ERR] Nvmgr0_AccessNvBlock : failed to open %s [%d] [%s]", path, dod4_errno(),
                  tffs::strerror(dod4_errno()));
      Nvmgr0_AddLog(block, mode, NVMGR_ERROR_OPEN);
      RtkSemProduce(NVMGR_SEMAPHORE);
      return NVMGR_ERROR_OPEN;
    }
    gs_NvmgrNvFileOpened = t_NvmgrNvFileInfo{path, fd};
  }
  const int fd = gs_NvmgrNvFileOpened.v_FileDescriptor;
  // 5. The block's position.
  const u32 pos = Nvmgr0_GetNvBlockPos(block);
  t_NvmgrErrorCode code = NVMGR_ERROR_NO;
  const int at = dod4_lseek(fd, s32(pos), tffs::FS_SEEK_SET);
  if (at < 0 || u32(at) != pos) {
    tra1_3trace(kTraceSource, "[ERR] Nvmgr0_AccessNvBlock : failed to seek to %d [%s]", int(pos), path);
    code = at < 0 ? NVMGR_ERROR_SEEK_ORG : NVMGR_ERROR_SEEK_CALC;
  }
  // 6. The transfer.
  if (code == NVMGR_ERROR_NO) {
    const int n = mode == NVMGR_MODE_WRITE ? dod4_write(fd, data, size) : dod4_read(fd, data, size);
    if (n < 0) {
      tra1_3trace(kTraceSource, "[ERR] Nvmgr0_AccessNvBlock : failed to access [%s]", path);
      code = mode == NVMGR_MODE_WRITE ? NVMGR_ERROR_WRITE : NVMGR_ERROR_READ;
    } else if (u32(n) != size || dod4_lseek(fd, 0, tffs::FS_SEEK_CUR) != int(pos + size)) {
      code = NVMGR_ERROR_RW_FILE_PTR;
    }
  }
  // 7. A write is durable when the call returns.
  if (code == NVMGR_ERROR_NO && mode == NVMGR_MODE_WRITE && dod4_fsync(fd) != 0) {
    tra1_3trace(kTraceSource, "[ERR] Nvmgr0_AccessNvBlock : failed to sync [%s]", path);
    code = NVMGR_ERROR_SYNC;
  }
  // 8.
  Nvmgr0_AddLog(block, mode, code);
  RtkSemProduce(NVMGR_SEMAPHORE);
  if (code != NVMGR_ERROR_NO) Nvmgr0_GenerateBD(134, 238, 0, code);
  return code;
}

t_NvmgrErrorCode Nvmgr0_ResetBlock(u16 block) {
  if (block >= NVMGR_NB_BLOCKS) return NVMGR_ERROR_ID;
  u8* buf = static_cast<u8*>(RtkGetMemory(kSizeTable.v[block]));
  if (buf == nullptr) return NVMGR_ERROR_GET_MEMORY;
  t_NvmgrErrorCode r = Nvmgr0_AccessNvBlock(block, buf, NVMGR_MODE_READ, 1);
  if (r == NVMGR_ERROR_NO) r = Nvmgr0_AccessNvBlock(block, buf, NVMGR_MODE_WRITE, 0);
  RtkReleaseMemory(buf);
  return r;
}

void Nvmgr0_ResetFull() {
  tra1_3trace(kTraceSource, "Nvmgr0_ResetFull is started");
  for (u16 b = 0; b < NVMGR_NB_BLOCKS; ++b) {
    if (b == 98) continue;
    gv_NvmgrPermitFlag = 1;
    const t_NvmgrErrorCode r = Nvmgr0_ResetBlock(b);
    gv_NvmgrPermitFlag = 0;
    if (r != NVMGR_ERROR_NO) tra1_3trace(kTraceSource, "[ERR] Nvmgr0_ResetFull : failed to reset block [%d]", int(b));
  }
}

u8 Nvmgr0_IsNvBlockDefaultNv(u16 block) {
  if (block >= NVMGR_NB_BLOCKS) return 0;
  const u32 size = kSizeTable.v[block];
  u8* a = static_cast<u8*>(RtkGetMemory(size));
  u8* b = static_cast<u8*>(RtkGetMemory(size));
  const bool same = Nvmgr0_AccessNvBlock(block, a, NVMGR_MODE_READ, 1) == NVMGR_ERROR_NO &&
                    Nvmgr0_AccessNvBlock(block, b, NVMGR_MODE_READ, 0) == NVMGR_ERROR_NO &&
                    std::memcmp(a, b, size) == 0;
  RtkReleaseMemory(a);
  RtkReleaseMemory(b);
  return same ? 1 : 0;
}

s32 Nvmgr0_GetVariantVersionInfo(char* name) {
  if (gp_NvmgrVariantVersionType == nullptr) {
    const int fd = dod4_open(kVariantPath, tffs::FS_O_RDONLY);
    if (fd < 0) {
      tra1_3trace(kTraceSource, "[ERR] Nvmgr0_GetVariantVersionInfo : failed to open %s [%d] [%s]", kVariantPath,
                  dod4_errno(), tffs::strerror(dod4_errno()));
      Nvmgr0_AddLog(0xFFFF, NVMGR_MODE_READ, NVMGR_ERROR_OPEN);
      return NVMGR_ERROR_OPEN;
    }
    std::memset(ga_VariantVersionName, 0, sizeof ga_VariantVersionName);
    const int n = dod4_read(fd, ga_VariantVersionName, 31);
    dod4_close(fd);
    if (n < 0) {
      tra1_3trace(kTraceSource, "[ERR] Nvmgr0_GetVariantVersionInfo : failed to access [%s]", kVariantPath);
      Nvmgr0_AddLog(0xFFFF, NVMGR_MODE_READ, NVMGR_ERROR_READ);
      return NVMGR_ERROR_READ;
    }
    for (const t_NvmgrVersionInfo& v : ga_NvmgrVariantVersionTable) {
      if (std::strncmp(ga_VariantVersionName, v.p_VersionName, 2) == 0) {
        gp_NvmgrVariantVersionType = &v;
        break;
      }
    }
  }
  if (name != nullptr) {
    std::memcpy(name, ga_VariantVersionName + 3, 28);
    name[28] = '\0';
  }
  return gp_NvmgrVariantVersionType != nullptr ? gp_NvmgrVariantVersionType->v_VersionType : 0;
}
