// The application file services SPA (see storage/spa.h): the request check, the held
// directory, the thirteen operations and the piece-by-piece transfers.
//
// Load: a few file-layer calls per request; a request by position reads the directory up
// to the file.
//
// A request that must wait for MEA is held (one more link on its block) in
// p_spa_Request until its answer is sent; exactly one request is held at a time, since
// every other request waits in the kernel's save rows meanwhile.
#include <cstdio>
#include <cstring>

#include "mmi_files/gfl.h"
#include "storage/ffs.h"
#include "storage/mea.h"
#include "storage/spa.h"
#include "supervisor/rap.h"
#include "trace/trace.h"

namespace {

constexpr u16 kNoApplication = 0xFFFF;
constexpr u16 kNoCount = 0xFFFF;
constexpr u16 kNoError = 255;
constexpr u32 kPathMax = 420;  // the held path, "/dt", "/" and a stored name

// ---- context (set at the instance's creation) -----------------------------------------------------------
u16 v_spa_ApplicationID;            // whose directory is held; kNoApplication for none
char* p_spa_PathName;               // that directory (MEA's block), null for none
u16 v_spa_ReqApplicationID;
u16 v_spa_ReqIndex;
u8 v_spa_ReqSubDirectory;
char a_spa_FilenameInPOSIX[SPA_POSIX_NAME];     // the request's name, or the one found by position
char a_spa_NewFileNameInPOSIX[SPA_POSIX_NAME];  // a rename's new name, or a generated one
u16 v_spa_Index;                    // running position while scanning
u16 v_spa_Error;                    // kNoError, or the last file-system error number
u16 s_spa_ListConfig;               // files last counted for v_spa_ApplicationID
u8 v_spa_MemoryAllocated;           // 1 when SPA gave the read buffer
t_gfl_File* v_spa_StreamByBlock;    // the file a piece-by-piece transfer keeps open
t_MsgHeader* p_spa_Request;         // the request being served, held across MEA's answer
u32 v_spa_Operation;                // its row in the operation table
t_ProcessIdentity s_spa_MapiRcvObject;  // its requester
char a_spa_DirPath[kPathMax];       // the directory of the request being served

// ---- the operations -------------------------------------------------------------------------------------------
enum t_spa_ErrKind : u8 { SPA_ERR_PLAIN, SPA_ERR_SAVE, SPA_ERR_READ, SPA_ERR_BLOCK };

// The common fields of a request.
struct t_spa_Fields {
  const u16* p_Name;     // null: the request has no name
  const u16* p_NewName;  // a rename's new name
  u16 v_ApplicationID;
  u16 v_Index;
  u8 v_SubDirectory;
  bool b_HasIndex;
};

template <class T>
t_spa_Fields fields_of(const t_MsgHeader* m) {
  const T* r = reinterpret_cast<const T*>(m);
  t_spa_Fields f{};
  if constexpr (requires { r->v_ApplicationID; }) f.v_ApplicationID = r->v_ApplicationID;
  if constexpr (requires { r->v_SubDirectory; }) f.v_SubDirectory = r->v_SubDirectory;
  if constexpr (requires { r->a_Filename; }) f.p_Name = r->a_Filename;
  if constexpr (requires { r->a_FilenameOld; }) {
    f.p_Name = r->a_FilenameOld;
    f.p_NewName = r->a_FilenameNew;
  }
  if constexpr (requires { r->v_Index; }) {
    f.b_HasIndex = true;
    f.v_Index = r->v_Index;
  }
  if constexpr (requires { r->v_IndexOfFile; }) {
    f.b_HasIndex = true;
    f.v_Index = r->v_IndexOfFile;
  }
  return f;
}

typedef const t_OperationDescriptor* (*t_spa_Perform)();
struct t_spa_Operation {
  t_OperationType v_Req, v_Cnf, v_Err;
  t_spa_ErrKind v_ErrKind;
  t_spa_Fields (*fp_Fields)(const t_MsgHeader*);
  t_spa_Perform fp_Perform;
  const t_OperationDescriptor* p_WaitState;  // where SPA waits for MEA's path
  bool b_NeedsPath;                          // false: no application directory involved
};

// ---- small helpers ------------------------------------------------------------------------------------------
template <class T>
T* new_message(u32 extra = 0) {
  auto* m = static_cast<T*>(RtkGetMemory(sizeof(T) + extra));
  std::memset(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), 0, sizeof(T) + extra - sizeof(t_MsgHeader));
  return m;
}

template <class T>
const T* request() {
  return reinterpret_cast<const T*>(p_spa_Request);
}

extern const t_spa_Operation a_spa_Operations[];
const t_spa_Operation& current() { return a_spa_Operations[v_spa_Operation]; }

// A file-system error number as a cause.
u8 cause_of(s32 error) {
  switch (error) {
    case 11: return SPA_CAUSE_EXISTS;
    case 2: return SPA_CAUSE_ENOENT;
    case 22: return SPA_CAUSE_EINVAL;
    case 25: return SPA_CAUSE_DIRECTORY;
    case 28: return SPA_CAUSE_ENOSPC;
    case 31: return SPA_CAUSE_FS31;
    case 35: return SPA_CAUSE_FS35;
    default: return SPA_CAUSE_OTHER;
  }
}
u8 fs_cause() {
  v_spa_Error = static_cast<u16>(gfl11_01Errno());
  return cause_of(gfl11_01Errno());
}

void forget_application() {
  v_spa_ApplicationID = kNoApplication;
  s_spa_ListConfig = kNoCount;
  if (p_spa_PathName != nullptr) RtkReleaseMemory(p_spa_PathName);
  p_spa_PathName = nullptr;
}

void close_stream() {
  if (v_spa_StreamByBlock != nullptr) gfl02_01Fclose(v_spa_StreamByBlock);
  v_spa_StreamByBlock = nullptr;
}

void send(t_ProcessIdentity to, t_OperationType op, void* m) {
  rap1_01SendAppiMessage(SPA_PROCESS, 0, static_cast<t_ProcessName>(to & 0xFF), static_cast<t_ProcessInstance>(to >> 8),
                         op, m);
}

// The held request is done.
const t_OperationDescriptor* finish() {
  if (p_spa_Request != nullptr) RtkReleaseMemory(p_spa_Request);
  p_spa_Request = nullptr;
  return a_spa_Ready;
}

// The operation's error for a request (its body echoes the request's data).
void send_error(const t_spa_Operation& op, const t_MsgHeader* req, t_ProcessIdentity to, u8 cause) {
  tra1_3trace(SPA_PROCESS, "0x%04X: cause %u", unsigned(op.v_Err), unsigned(cause));
  switch (op.v_ErrKind) {
    case SPA_ERR_SAVE: {
      auto* e = new_message<t_spa_MapiSaveErr>();
      if (op.v_Req == MAPI_SPA_CREATE_REQ) {
        const auto* r = reinterpret_cast<const t_spa_MapiCreateReq*>(req);
        std::memcpy(e->a_DataBlock, r->a_DataBlock, sizeof e->a_DataBlock);
        e->v_NumberOfDataBlock = r->v_NumberOfDataBlock;
      } else {
        const auto* r = reinterpret_cast<const t_spa_MapiModifyReq*>(req);
        std::memcpy(e->a_DataBlock, r->a_DataBlock, sizeof e->a_DataBlock);
        e->v_NumberOfDataBlock = r->v_NumberOfDataBlock;
      }
      e->v_Cause_Select = SPA_CAUSE_SELECT;
      e->v_Cause = cause;
      send(to, op.v_Err, e);
      return;
    }
    case SPA_ERR_READ: {
      auto* e = new_message<t_spa_MapiReadErr>();
      e->s_DataBlock = reinterpret_cast<const t_spa_MapiReadReq*>(req)->s_DataBlock;
      e->v_Cause_Select = SPA_CAUSE_SELECT;
      e->v_Cause = cause;
      send(to, op.v_Err, e);
      return;
    }
    case SPA_ERR_BLOCK: {
      auto* e = new_message<t_spa_MapiBlockErr>();
      const auto* r = reinterpret_cast<const t_spa_MapiReadBlockReq*>(req);
      e->s_ShortDataBlock = r->s_ShortDataBlock;
      e->v_Position = r->v_Position;
      e->v_Cause_Select = SPA_CAUSE_SELECT;
      e->v_Cause = cause;
      send(to, op.v_Err, e);
      return;
    }
    case SPA_ERR_PLAIN:
      break;
  }
  auto* e = new_message<t_spa_MapiErr>();
  e->v_Cause_Select = SPA_CAUSE_SELECT;
  e->v_Cause = cause;
  send(to, op.v_Err, e);
}

// The held request's error; back to a_spa_Ready.
const t_OperationDescriptor* fail(u8 cause) {
  send_error(current(), p_spa_Request, s_spa_MapiRcvObject, cause);
  return finish();
}

// The held request's confirm; back to a_spa_Ready.
const t_OperationDescriptor* confirm(void* m) {
  send(s_spa_MapiRcvObject, current().v_Cnf, m);
  return finish();
}

// ---- names and paths ---------------------------------------------------------------------------------------
// A name an application may use: no separator, no zero character, not "." or "..".
bool plain_name(const char* name) {
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  return std::strpbrk(name, "/\\") == nullptr;
}

// A request's UCS-2 name into `out`: kNoError, or the cause.
u8 take_name(const u16* name, char* out) {
  for (u16 i = 1; i <= name[0] && i < SPA_NAME_UNITS; ++i) {
    if (name[i] == 0) return SPA_CAUSE_EINVAL;
  }
  switch (spa3_14ConvertUCS2ToUTF8(name, out)) {
    case 1: return plain_name(out) ? kNoError : SPA_CAUSE_EINVAL;
    case 3: return SPA_CAUSE_NAME_TOO_LONG;
    default: return SPA_CAUSE_EINVAL;
  }
}

bool join(char* dst, const char* dir, const char* name) { return gfl05_07JoinPath(dst, kPathMax, dir, name); }

// The request's directory: the held path, then "dt" for the subdirectory.
bool set_directory() {
  if (p_spa_PathName == nullptr) return false;
  if (v_spa_ReqSubDirectory == SPA_SUBDIRECTORY_DT) return join(a_spa_DirPath, p_spa_PathName, "dt");
  if (std::strlen(p_spa_PathName) + 1 > kPathMax) return false;
  std::strcpy(a_spa_DirPath, p_spa_PathName);
  return true;
}

bool file_path(char* dst, const char* name) { return join(dst, a_spa_DirPath, name); }

// ---- the request check --------------------------------------------------------------------------------------
u8 spa3_07TestRequestCorrect(const t_spa_Fields& f) {
  v_spa_Error = kNoError;
  if (f.v_SubDirectory > SPA_SUBDIRECTORY_DT) return SPA_CAUSE_BAD_SUBDIRECTORY;
  a_spa_FilenameInPOSIX[0] = '\0';
  if (f.p_Name != nullptr) {
    if (f.p_Name[0] == 0 && f.v_Index == 0) return SPA_CAUSE_NO_NAME;
    if (f.p_Name[0] >= SPA_NAME_UNITS) return SPA_CAUSE_NAME_TOO_LONG;
    if (f.p_Name[0] != 0) {
      const u8 c = take_name(f.p_Name, a_spa_FilenameInPOSIX);
      if (c != kNoError) return c;
    }
  }
  if (f.p_NewName != nullptr) {
    if (f.p_NewName[0] == 0) return SPA_CAUSE_NO_NAME;
    if (f.p_NewName[0] >= SPA_NAME_UNITS) return SPA_CAUSE_NAME_TOO_LONG;
    const u8 c = take_name(f.p_NewName, a_spa_NewFileNameInPOSIX);
    if (c != kNoError) return c;
  }
  if (f.b_HasIndex && f.v_Index != 0 && f.v_ApplicationID == v_spa_ApplicationID && s_spa_ListConfig != kNoCount &&
      s_spa_ListConfig < f.v_Index) {
    return SPA_CAUSE_NOT_FOUND;
  }
  v_spa_ReqApplicationID = f.v_ApplicationID;
  v_spa_ReqIndex = f.v_Index;
  v_spa_ReqSubDirectory = f.v_SubDirectory;
  return kNoError;
}

// ---- directory scans ------------------------------------------------------------------------------------------
enum t_spa_Scan : u8 { SPA_SCAN_FOUND, SPA_SCAN_END, SPA_SCAN_OPEN_FAILED, SPA_SCAN_ENTER_FAILED, SPA_SCAN_NAME_TOO_LONG };

// Walks the plain files of the request's directory in order; `stop` sees each name with
// its position (from 1) and ends the scan by answering true. The position reached is in
// v_spa_Index.
template <class Stop>
t_spa_Scan scan(Stop stop) {
  v_spa_Index = 0;
  t_gfl_Dir* d = gfl04_02Opendir(a_spa_DirPath);
  if (d == nullptr) {
    fs_cause();
    return SPA_SCAN_OPEN_FAILED;
  }
  if (gfl05_01Chdir(a_spa_DirPath) != 0) {
    fs_cause();
    gfl04_01Closedir(d);
    return SPA_SCAN_ENTER_FAILED;
  }
  t_spa_Scan result = SPA_SCAN_END;
  char path[kPathMax];
  for (const char* name; result == SPA_SCAN_END && (name = gfl04_03Readdir(d)) != nullptr;) {
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (file_path(path, name) && gfl01_01IsDirWithStat(path) != 0) continue;
    ++v_spa_Index;
    if (stop(name)) result = std::strlen(name) >= SPA_POSIX_NAME ? SPA_SCAN_NAME_TOO_LONG : SPA_SCAN_FOUND;
    if (result == SPA_SCAN_FOUND) std::strcpy(a_spa_FilenameInPOSIX, name);
  }
  gfl04_01Closedir(d);
  return result;
}

// The file at the request's position into a_spa_FilenameInPOSIX.
t_spa_Scan find_by_position() {
  return scan([](const char*) { return v_spa_Index == v_spa_ReqIndex; });
}

// The cause of a failed search by position; block operations answer cause 15 for a
// directory they cannot read and forget the application.
u8 scan_cause(t_spa_Scan s, bool block) {
  switch (s) {
    case SPA_SCAN_END: return SPA_CAUSE_NOT_FOUND;
    case SPA_SCAN_NAME_TOO_LONG: return block ? SPA_CAUSE_DIRECTORY : static_cast<u8>(v_spa_Error);
    case SPA_SCAN_OPEN_FAILED:
    case SPA_SCAN_ENTER_FAILED:
      if (block) {
        forget_application();
        return SPA_CAUSE_DIRECTORY;
      }
      return cause_of(v_spa_Error);
    case SPA_SCAN_FOUND: break;
  }
  return SPA_CAUSE_OTHER;
}

// The request's file, by position when it gives one, else by name, into `path`: kNoError
// or the cause.
u8 locate(char* path, bool block) {
  if (v_spa_ReqIndex != 0) {
    const t_spa_Scan s = find_by_position();
    if (s != SPA_SCAN_FOUND) return scan_cause(s, block);
  } else if (block && gfl05_01Chdir(a_spa_DirPath) != 0) {
    forget_application();
    return SPA_CAUSE_DIRECTORY;
  }
  return file_path(path, a_spa_FilenameInPOSIX) ? kNoError : SPA_CAUSE_NAME_TOO_LONG;
}

// Writes the blocks of a create or modify (the first one even when none is counted).
bool write_blocks(t_gfl_File* f, const t_spa_DataBlock* blocks, u8 count) {
  const u8 n = count == 0 ? 1 : (count > SPA_NB_DATA_BLOCKS ? SPA_NB_DATA_BLOCKS : count);
  for (u8 i = 0; i < n; ++i) {
    const t_spa_DataBlock& b = blocks[i];
    if (b.v_DataLength == 0) continue;
    if (gfl02_04Fwrite(b.p_Data, 1, b.v_DataLength, f) != static_cast<s32>(b.v_DataLength)) return false;
  }
  return true;
}

// A block of data that a null pointer cannot carry.
bool blocks_without_data(const t_spa_DataBlock* blocks, u8 count) {
  const u8 n = count == 0 ? 1 : (count > SPA_NB_DATA_BLOCKS ? SPA_NB_DATA_BLOCKS : count);
  for (u8 i = 0; i < n; ++i) {
    if (blocks[i].p_Data == nullptr && blocks[i].v_DataLength != 0) return true;
  }
  return false;
}

template <class Cnf>
Cnf* save_cnf(const t_spa_DataBlock* blocks, u8 count) {
  auto* c = new_message<Cnf>();
  std::memcpy(c->a_DataBlock, blocks, sizeof c->a_DataBlock);
  c->v_NumberOfDataBlock = count;
  return c;
}

// ---- operations, with the directory held ----------------------------------------------------------------------
const t_OperationDescriptor* spa_StatusList() {
  u16 count = 0;
  const t_spa_Scan s = scan([](const char*) { return false; });
  if (s == SPA_SCAN_OPEN_FAILED) return fail(cause_of(v_spa_Error));
  if (s == SPA_SCAN_END) count = v_spa_Index;  // a directory that cannot be entered counts as empty
  s_spa_ListConfig = count;
  auto* c = new_message<t_spa_MapiStatusListCnf>();
  c->v_NumberOfFile = count;
  c->v_NumberOfConstraintFilename = 0;
  return confirm(c);
}

const t_OperationDescriptor* spa_Create() {
  const auto* r = request<t_spa_MapiCreateReq>();
  char path[kPathMax];
  if (!file_path(path, a_spa_FilenameInPOSIX)) return fail(SPA_CAUSE_NAME_TOO_LONG);
  if (t_gfl_File* existing = gfl02_02Fopen(path, "r"); existing != nullptr) {
    gfl02_01Fclose(existing);
    return fail(SPA_CAUSE_EXISTS);
  }
  t_gfl_File* f = gfl02_02Fopen(path, "w");
  if (f == nullptr) return fail(fs_cause());
  const bool written = write_blocks(f, r->a_DataBlock, r->v_NumberOfDataBlock);
  const u8 cause = written ? kNoError : fs_cause();
  if (gfl02_01Fclose(f) != 0 && written) return fail(fs_cause());
  if (!written) return fail(cause);
  if (s_spa_ListConfig != kNoCount) ++s_spa_ListConfig;
  return confirm(save_cnf<t_spa_MapiSaveCnf>(r->a_DataBlock, r->v_NumberOfDataBlock));
}

const t_OperationDescriptor* spa_Read() {
  const auto* r = request<t_spa_MapiReadReq>();
  char path[kPathMax];
  const u8 located = locate(path, false);
  if (located != kNoError) return fail(located);
  t_gfl_Stat st{};
  if (gfl05_06Stat(path, &st) != 0) return fail(fs_cause());
  auto* c = new_message<t_spa_MapiReadCnf>();
  if (st.v_Size == 0) return confirm(c);  // a null block of length 0
  t_spa_DataBlock block = r->s_DataBlock;
  u32 wanted = block.v_DataLength;
  v_spa_MemoryAllocated = 0;
  if (block.p_Data == nullptr) {
    if (st.v_Size > SPA_READ_MAX_UNBUFFERED) {
      RtkReleaseMemory(c);
      return fail(SPA_CAUSE_NO_BUFFER);
    }
    block.p_Data = static_cast<u8*>(RtkGetMemory(st.v_Size));
    wanted = st.v_Size;
    v_spa_MemoryAllocated = 1;
  }
  t_gfl_File* f = gfl02_02Fopen(path, "r");
  const s32 n = f != nullptr ? gfl02_03Fread(block.p_Data, 1, wanted, f) : -1;
  const u8 cause = n < 0 ? fs_cause() : kNoError;
  if (f != nullptr) gfl02_01Fclose(f);
  if (n < 0 || (v_spa_MemoryAllocated != 0 && static_cast<u32>(n) != wanted)) {
    if (v_spa_MemoryAllocated != 0) RtkReleaseMemory(block.p_Data);
    v_spa_MemoryAllocated = 0;
    RtkReleaseMemory(c);
    return fail(n < 0 ? cause : SPA_CAUSE_OTHER);
  }
  block.v_DataLength = static_cast<u32>(n);  // what was read, never more
  c->s_DataBlock = block;
  return confirm(c);
}

const t_OperationDescriptor* spa_Rename() {
  char from[kPathMax];
  char to[kPathMax];
  const u8 located = locate(from, false);
  if (located != kNoError) return fail(located);
  if (!file_path(to, a_spa_NewFileNameInPOSIX)) return fail(SPA_CAUSE_NAME_TOO_LONG);
  if (gfl05_05Rename(from, to) != 0) return fail(fs_cause());
  return confirm(new_message<t_spa_MapiHeaderOnly>());
}

const t_OperationDescriptor* spa_Delete() {
  char path[kPathMax];
  const u8 located = locate(path, false);
  if (located != kNoError) return fail(located);
  if (gfl05_04Remove(path) != 0) return fail(fs_cause());
  if (s_spa_ListConfig != kNoCount && s_spa_ListConfig != 0) --s_spa_ListConfig;
  return confirm(new_message<t_spa_MapiHeaderOnly>());
}

const t_OperationDescriptor* spa_Modify() {
  const auto* r = request<t_spa_MapiModifyReq>();
  char path[kPathMax];
  const u8 located = locate(path, false);
  if (located != kNoError) return fail(located);
  t_gfl_Stat st{};
  const bool has_data = gfl05_06Stat(path, &st) == 0 && st.v_Size > 0;
  t_gfl_File* f = gfl02_02Fopen(path, has_data ? "r+" : "w+");
  if (f == nullptr) return fail(fs_cause());
  const bool written = write_blocks(f, r->a_DataBlock, r->v_NumberOfDataBlock);
  const u8 cause = written ? kNoError : fs_cause();
  if (gfl02_01Fclose(f) != 0 && written) return fail(fs_cause());
  if (!written) return fail(cause);
  return confirm(save_cnf<t_spa_MapiSaveCnf>(r->a_DataBlock, r->v_NumberOfDataBlock));
}

const t_OperationDescriptor* spa_GetFileSize() {
  char path[kPathMax];
  const u8 located = locate(path, false);
  if (located != kNoError) return fail(located);
  t_gfl_Stat st{};
  if (gfl05_06Stat(path, &st) != 0) return fail(fs_cause());
  auto* c = new_message<t_spa_MapiGetFileSizeCnf>();
  c->v_FileSize = st.v_Size;
  return confirm(c);
}

extern const t_OperationDescriptor a_spa_GetSizeDir[];
extern const t_OperationDescriptor a_spa_GetFreeSize[];
extern const t_OperationDescriptor a_spa_ReadBlock[];
extern const t_OperationDescriptor a_spa_ModifyBlock[];

// MEA measures the directory (only its own files).
const t_OperationDescriptor* spa_GetDirectorySize() {
  auto* m = new_message<t_mea_MapiGetDirectorySizeReq>();
  m->p_DirPath = a_spa_DirPath;
  m->v_Mode = MEA_MODE_THIS_DIRECTORY;
  Rtk05_2SendMsgToProcess(SPA_PROCESS, MEA_PROCESS, MAPI_MEA_GET_DIRECTORY_SIZE_REQ, m);
  return a_spa_GetSizeDir;
}

const t_OperationDescriptor* spa_GetFileName() {
  const t_spa_Scan s = find_by_position();
  if (s != SPA_SCAN_FOUND) return fail(scan_cause(s, false));
  auto* c = new_message<t_spa_MapiGetFileNameCnf>();
  const u8 converted = spa3_15ConvertUTF8ToUCS2(a_spa_FilenameInPOSIX, c->a_Filename);
  if (converted == 1) return confirm(c);
  if (converted != 0) {
    RtkReleaseMemory(c);
    return fail(SPA_CAUSE_OTHER);
  }
  // A stored name that cannot be shown: the file takes a name made of its position.
  std::snprintf(a_spa_NewFileNameInPOSIX, sizeof a_spa_NewFileNameInPOSIX, "%03u-00", unsigned(v_spa_ReqIndex));
  char from[kPathMax];
  char to[kPathMax];
  if (!file_path(from, a_spa_FilenameInPOSIX) || !file_path(to, a_spa_NewFileNameInPOSIX) ||
      gfl05_05Rename(from, to) != 0) {
    RtkReleaseMemory(c);
    return fail(fs_cause());
  }
  tra1_3trace(SPA_PROCESS, "file %u renamed %s: its name was not readable", unsigned(v_spa_ReqIndex),
              a_spa_NewFileNameInPOSIX);
  spa3_15ConvertUTF8ToUCS2(a_spa_NewFileNameInPOSIX, c->a_Filename);
  return confirm(c);
}

const t_OperationDescriptor* spa_GetFreeSize() {
  auto* m = new_message<t_mea_MapiGetGlobalMemoryStatusReq>();
  m->v_Mode = 0;
  m->v_VolumeId = 1;
  Rtk05_2SendMsgToProcess(SPA_PROCESS, MEA_PROCESS, MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_REQ, m);
  return a_spa_GetFreeSize;
}

const t_OperationDescriptor* spa_GetFileIndex() {
  const t_spa_Scan s = scan([](const char* name) { return std::strcmp(name, a_spa_FilenameInPOSIX) == 0; });
  if (s == SPA_SCAN_OPEN_FAILED || s == SPA_SCAN_ENTER_FAILED) return fail(cause_of(v_spa_Error));
  if (s != SPA_SCAN_FOUND) return fail(SPA_CAUSE_NOT_FOUND);
  auto* c = new_message<t_spa_MapiGetFileIndexCnf>();
  c->v_IndexOfFile = v_spa_Index;
  return confirm(c);
}

// ---- piece by piece ------------------------------------------------------------------------------------------------
// One piece of a read: the piece's confirm (its length shortened where the file ends), or
// the cause.
u8 read_piece(const t_spa_MapiReadBlockReq* r, t_ProcessIdentity to) {
  t_spa_ShortDataBlock block = r->s_ShortDataBlock;
  if (gfl02_035Fseek(v_spa_StreamByBlock, static_cast<s32>(r->v_Position), GFL_SEEK_SET) != 0) return fs_cause();
  const s32 n = block.v_DataLength == 0 ? 0 : gfl02_03Fread(block.p_Data, 1, block.v_DataLength, v_spa_StreamByBlock);
  if (n < 0) return fs_cause();
  block.v_DataLength = static_cast<u32>(n);
  auto* c = new_message<t_spa_MapiReadBlockCnf>();
  c->s_ShortDataBlock = block;
  c->v_Position = r->v_Position;
  c->v_LastBlock = r->v_LastBlock;
  send(to, MAPI_SPA_READ_BLOCK_CNF, c);
  return kNoError;
}

// One piece of a rewrite: the piece's confirm, or the cause. `keep`: the stream stays open.
u8 write_piece(const t_spa_MapiModifyBlockReq* r, t_ProcessIdentity to, bool keep) {
  if (gfl02_035Fseek(v_spa_StreamByBlock, static_cast<s32>(r->v_Position), GFL_SEEK_SET) != 0) return fs_cause();
  const t_spa_ShortDataBlock& b = r->s_ShortDataBlock;
  if (b.v_DataLength != 0 &&
      gfl02_04Fwrite(b.p_Data, 1, b.v_DataLength, v_spa_StreamByBlock) != static_cast<s32>(b.v_DataLength)) {
    return fs_cause();
  }
  if (!keep) {
    const s32 closed = gfl02_01Fclose(v_spa_StreamByBlock);
    v_spa_StreamByBlock = nullptr;
    if (closed != 0) return fs_cause();
  }
  auto* c = new_message<t_spa_MapiModifyBlockCnf>();
  c->s_ShortDataBlock = b;
  c->v_Position = r->v_Position;
  send(to, MAPI_SPA_MODIFY_BLOCK_CNF, c);
  return kNoError;
}

const t_OperationDescriptor* spa_ReadBlock() {
  const auto* r = request<t_spa_MapiReadBlockReq>();
  char path[kPathMax];
  const u8 located = locate(path, true);
  if (located != kNoError) return fail(located);
  t_gfl_Stat st{};
  if (gfl05_06Stat(path, &st) != 0) return fail(fs_cause());
  if (st.v_Size == 0) {
    auto* c = new_message<t_spa_MapiReadBlockCnf>();
    c->s_ShortDataBlock = t_spa_ShortDataBlock{r->s_ShortDataBlock.p_Data, 0};
    c->v_Position = r->v_Position;
    c->v_LastBlock = r->v_LastBlock;
    return confirm(c);
  }
  v_spa_StreamByBlock = gfl02_02Fopen(path, "r");
  if (v_spa_StreamByBlock == nullptr) return fail(fs_cause());
  const u8 cause = read_piece(r, s_spa_MapiRcvObject);
  if (cause != kNoError || r->v_LastBlock != 1) close_stream();
  if (cause != kNoError) return fail(cause);
  const bool more = r->v_LastBlock == 1;
  finish();
  return more ? a_spa_ReadBlock : a_spa_Ready;
}

const t_OperationDescriptor* spa_ModifyBlock() {
  const auto* r = request<t_spa_MapiModifyBlockReq>();
  char path[kPathMax];
  const u8 located = locate(path, true);
  if (located != kNoError) return fail(located);
  v_spa_StreamByBlock = gfl02_02Fopen(path, "r+");
  if (v_spa_StreamByBlock == nullptr) {
    forget_application();
    return fail(SPA_CAUSE_DIRECTORY);
  }
  const bool more = r->v_LastBlock != 0;
  const u8 cause = write_piece(r, s_spa_MapiRcvObject, more);
  if (cause != kNoError) {
    close_stream();
    return fail(cause);
  }
  finish();
  return more ? a_spa_ModifyBlock : a_spa_Ready;
}

// ---- the table -------------------------------------------------------------------------------------------------------
extern const t_OperationDescriptor a_spa_ListStatus[], a_spa_Save[], a_spa_Read[], a_spa_GetFileName[],
    a_spa_Rename[], a_spa_Delete[], a_spa_Modify[], a_spa_GetSizeFile[], a_spa_GetFileIndex[], a_spa_Commun[];

t_spa_Fields no_fields(const t_MsgHeader*) { return t_spa_Fields{}; }

const t_spa_Operation a_spa_Operations[] = {
    {MAPI_SPA_GET_STATUS_LIST_REQ, MAPI_SPA_GET_STATUS_LIST_CNF, MAPI_SPA_GET_STATUS_LIST_ERR, SPA_ERR_PLAIN,
     fields_of<t_spa_MapiStatusListReq>, spa_StatusList, a_spa_ListStatus, true},
    {MAPI_SPA_CREATE_REQ, MAPI_SPA_CREATE_CNF, MAPI_SPA_CREATE_ERR, SPA_ERR_SAVE, fields_of<t_spa_MapiCreateReq>,
     spa_Create, a_spa_Save, true},
    {MAPI_SPA_READ_REQ, MAPI_SPA_READ_CNF, MAPI_SPA_READ_ERR, SPA_ERR_READ, fields_of<t_spa_MapiReadReq>, spa_Read,
     a_spa_Read, true},
    {MAPI_SPA_RENAME_REQ, MAPI_SPA_RENAME_CNF, MAPI_SPA_RENAME_ERR, SPA_ERR_PLAIN, fields_of<t_spa_MapiRenameReq>,
     spa_Rename, a_spa_Rename, true},
    {MAPI_SPA_DELETE_REQ, MAPI_SPA_DELETE_CNF, MAPI_SPA_DELETE_ERR, SPA_ERR_PLAIN, fields_of<t_spa_MapiDeleteReq>,
     spa_Delete, a_spa_Delete, true},
    {MAPI_SPA_MODIFY_REQ, MAPI_SPA_MODIFY_CNF, MAPI_SPA_MODIFY_ERR, SPA_ERR_SAVE, fields_of<t_spa_MapiModifyReq>,
     spa_Modify, a_spa_Modify, true},
    {MAPI_SPA_GET_FILE_SIZE_REQ, MAPI_SPA_GET_FILE_SIZE_CNF, MAPI_SPA_GET_FILE_SIZE_ERR, SPA_ERR_PLAIN,
     fields_of<t_spa_MapiGetFileSizeReq>, spa_GetFileSize, a_spa_GetSizeFile, true},
    {MAPI_SPA_GET_DIRECTORY_SIZE_REQ, MAPI_SPA_GET_DIRECTORY_SIZE_CNF, MAPI_SPA_GET_DIRECTORY_SIZE_ERR, SPA_ERR_PLAIN,
     fields_of<t_spa_MapiGetDirectorySizeReq>, spa_GetDirectorySize, a_spa_GetSizeDir, true},
    {MAPI_SPA_GET_FILENAME_REQ, MAPI_SPA_GET_FILENAME_CNF, MAPI_SPA_GET_FILENAME_ERR, SPA_ERR_PLAIN,
     fields_of<t_spa_MapiGetFileNameReq>, spa_GetFileName, a_spa_GetFileName, true},
    {MAPI_SPA_GET_FREE_SIZE_REQ, MAPI_SPA_GET_FREE_SIZE_CNF, MAPI_SPA_GET_FREE_SIZE_ERR, SPA_ERR_PLAIN, no_fields,
     spa_GetFreeSize, a_spa_GetFreeSize, false},
    {MAPI_SPA_GET_FILE_INDEX_REQ, MAPI_SPA_GET_FILE_INDEX_CNF, MAPI_SPA_GET_FILE_INDEX_ERR, SPA_ERR_PLAIN,
     fields_of<t_spa_MapiGetFileIndexReq>, spa_GetFileIndex, a_spa_GetFileIndex, true},
    {MAPI_SPA_READ_BLOCK_REQ, MAPI_SPA_READ_BLOCK_CNF, MAPI_SPA_READ_BLOCK_ERR, SPA_ERR_BLOCK,
     fields_of<t_spa_MapiReadBlockReq>, spa_ReadBlock, a_spa_Commun, true},
    {MAPI_SPA_MODIFY_BLOCK_REQ, MAPI_SPA_MODIFY_BLOCK_CNF, MAPI_SPA_MODIFY_BLOCK_ERR, SPA_ERR_BLOCK,
     fields_of<t_spa_MapiModifyBlockReq>, spa_ModifyBlock, a_spa_Commun, true},
};
const t_spa_Operation* operation_of(t_OperationType op) {
  for (const t_spa_Operation& o : a_spa_Operations) {
    if (o.v_Req == op) return &o;
  }
  return nullptr;
}

// Block requests carry their data in s_ShortDataBlock; create and modify in a_DataBlock.
bool without_data(const t_spa_Operation& op, const t_MsgHeader* m) {
  switch (op.v_Req) {
    case MAPI_SPA_READ_BLOCK_REQ:
    case MAPI_SPA_MODIFY_BLOCK_REQ:
      return reinterpret_cast<const t_spa_MapiReadBlockReq*>(m)->s_ShortDataBlock.p_Data == nullptr;
    case MAPI_SPA_CREATE_REQ: {
      const auto* r = reinterpret_cast<const t_spa_MapiCreateReq*>(m);
      return blocks_without_data(r->a_DataBlock, r->v_NumberOfDataBlock);
    }
    case MAPI_SPA_MODIFY_REQ: {
      const auto* r = reinterpret_cast<const t_spa_MapiModifyReq*>(m);
      return blocks_without_data(r->a_DataBlock, r->v_NumberOfDataBlock);
    }
    default: return false;
  }
}

// ---- handlers --------------------------------------------------------------------------------------------------------
extern const t_upv_FsmTable a_spa_States[];

void report_unexpected(t_FsmObject* obj) { upv0_70UnexpectedEvent(SPA_UNEXPECTED_MODULE, SPA_PROCESS, a_spa_States, obj); }

// a_spa_Ready: one of the thirteen requests.
const t_OperationDescriptor* spa_Request(t_FsmObject* obj) {
  t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  const t_spa_Operation* op = operation_of(m->v_OperationType);
  if (op == nullptr) {
    report_unexpected(obj);
    return nullptr;
  }
  const t_spa_Fields f = op->fp_Fields(m);
  u8 cause = without_data(*op, m) ? SPA_CAUSE_NO_BUFFER : spa3_07TestRequestCorrect(f);
  if (cause != kNoError) {
    send_error(*op, m, m->s_Transmitter, cause);
    return nullptr;
  }
  RtkLinkMemory(m);
  p_spa_Request = m;
  v_spa_Operation = static_cast<u32>(op - a_spa_Operations);
  s_spa_MapiRcvObject = m->s_Transmitter;
  if (!op->b_NeedsPath) return op->fp_Perform();
  if (f.v_ApplicationID != v_spa_ApplicationID || p_spa_PathName == nullptr) {
    forget_application();
    v_spa_ApplicationID = f.v_ApplicationID;
    tra1_3trace(SPA_PROCESS, "application 0x%04X: directory asked of MEA", unsigned(f.v_ApplicationID));
    auto* req = new_message<t_mea_MapiGetApplicationPathReq>();
    req->v_ApplicationId = f.v_ApplicationID;
    Rtk05_2SendMsgToProcess(SPA_PROCESS, MEA_PROCESS, MAPI_MEA_GET_APPLICATION_PATH_REQ, req);
    return op->p_WaitState;
  }
  if (!set_directory()) return fail(SPA_CAUSE_NO_DIRECTORY);
  return op->fp_Perform();
}

// 4D01: the directory is held from now on.
const t_OperationDescriptor* spa_PathCnf(t_FsmObject* obj) {
  auto* cnf = reinterpret_cast<t_mea_MapiGetApplicationPathCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  if (p_spa_Request == nullptr) {  // nothing waits for it
    if (cnf->p_DirPath != nullptr) RtkReleaseMemory(cnf->p_DirPath);
    return a_spa_Ready;
  }
  if (p_spa_PathName != nullptr) RtkReleaseMemory(p_spa_PathName);
  p_spa_PathName = cnf->p_DirPath;
  cnf->p_DirPath = nullptr;
  if (!set_directory()) return fail(SPA_CAUSE_NO_DIRECTORY);
  return current().fp_Perform();
}

// 4D02: MEA has no directory for the application.
const t_OperationDescriptor* spa_PathErr(t_FsmObject*) {
  forget_application();
  if (p_spa_Request == nullptr) return a_spa_Ready;
  return fail(SPA_CAUSE_NO_DIRECTORY);
}

// 4D09 / 4D0A
const t_OperationDescriptor* spa_DirSizeCnf(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_mea_MapiGetDirectorySizeCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  auto* c = new_message<t_spa_MapiGetDirectorySizeCnf>();
  c->v_DirectorySize = m->s_DirectorySize.v_MemoryUsed;
  return confirm(c);
}
const t_OperationDescriptor* spa_MeaErr(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_mea_MapiErr*>(obj->u_ReceivedObj.p_MessageAddress);
  return fail(cause_of(m->v_Cause));
}

// 4D11 / 4D12
const t_OperationDescriptor* spa_FreeSizeCnf(t_FsmObject* obj) {
  auto* m = reinterpret_cast<t_mea_MapiGetGlobalMemoryStatusCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  if (m->s_DetailledMemoryStatus != nullptr) RtkReleaseMemory(m->s_DetailledMemoryStatus);
  auto* c = new_message<t_spa_MapiGetFreeSizeCnf>();
  c->v_FreeSizeBeforeGarbage = m->v_GlobalFreeMemoryStatusBeforeGarbage;
  c->v_FreeSizeAfterGarbage = m->v_GlobalFreeMemoryStatusAfterGarbage;
  c->v_BlockFreeSizeMax = m->v_GlobalMemoryStatus;
  return confirm(c);
}

// A next piece of the open transfer (4C68 or 4C70): checked like a request, for the held
// application only.
template <bool Write>
const t_OperationDescriptor* spa_NextPiece(t_FsmObject* obj) {
  t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  const t_spa_Operation& op = *operation_of(m->v_OperationType);
  const auto* r = reinterpret_cast<const t_spa_MapiReadBlockReq*>(m);
  u8 cause = r->s_ShortDataBlock.p_Data == nullptr ? SPA_CAUSE_NO_BUFFER : spa3_07TestRequestCorrect(op.fp_Fields(m));
  if (cause == kNoError && r->v_ApplicationID != v_spa_ApplicationID) cause = SPA_CAUSE_NOT_HELD;
  bool more = false;
  if (cause == kNoError) {
    more = Write ? r->v_LastBlock != 0 : r->v_LastBlock == 1;
    cause = Write ? write_piece(r, m->s_Transmitter, more) : read_piece(r, m->s_Transmitter);
  }
  if (cause != kNoError) {
    send_error(op, m, m->s_Transmitter, cause);
    more = false;
  }
  if (!more) close_stream();
  return more ? nullptr : a_spa_Ready;
}

// Anything else while SPA waits: reported; the request being served is dropped.
const t_OperationDescriptor* spa_WaitUnexpected(t_FsmObject* obj) {
  report_unexpected(obj);
  close_stream();
  return finish();
}

const t_OperationDescriptor* spa_ReadyUnexpected(t_FsmObject* obj) {
  report_unexpected(obj);
  return nullptr;
}

#define SPA_ROW(handler, op) RTK_FSM_ROW(handler, RTK_NEXT_STATE_FROM_HANDLER, op)

// a_spa_MemoTable: the requests that wait while SPA waits.
constexpr t_OperationType a_spa_MemoTable[] = {
    MAPI_SPA_GET_STATUS_LIST_REQ, MAPI_SPA_CREATE_REQ,      MAPI_SPA_READ_REQ,           MAPI_SPA_RENAME_REQ,
    MAPI_SPA_DELETE_REQ,          MAPI_SPA_MODIFY_REQ,      MAPI_SPA_GET_FILE_SIZE_REQ,  MAPI_SPA_GET_DIRECTORY_SIZE_REQ,
    MAPI_SPA_GET_FILENAME_REQ,    MAPI_SPA_GET_FREE_SIZE_REQ, MAPI_SPA_GET_FILE_INDEX_REQ, MAPI_SPA_READ_BLOCK_REQ,
    MAPI_SPA_MODIFY_BLOCK_REQ,    RTK_OP_LIST_END,
};

#define SPA_PATH_ROWS                                         \
  SPA_ROW(spa_PathCnf, MAPI_MEA_GET_APPLICATION_PATH_CNF),    \
  SPA_ROW(spa_PathErr, MAPI_MEA_GET_APPLICATION_PATH_ERR)
#define SPA_WAIT_END                                          \
  {{.p_OpTypeToMemorize = a_spa_MemoTable}, nullptr, RTK_OP_SAVE}, \
  SPA_ROW(spa_WaitUnexpected, RTK_OP_DEFAULT)

}  // namespace

const t_OperationDescriptor a_spa_Ready[] = {
    SPA_ROW(spa_Request, MAPI_SPA_GET_STATUS_LIST_REQ),  SPA_ROW(spa_Request, MAPI_SPA_CREATE_REQ),
    SPA_ROW(spa_Request, MAPI_SPA_READ_REQ),             SPA_ROW(spa_Request, MAPI_SPA_RENAME_REQ),
    SPA_ROW(spa_Request, MAPI_SPA_DELETE_REQ),           SPA_ROW(spa_Request, MAPI_SPA_MODIFY_REQ),
    SPA_ROW(spa_Request, MAPI_SPA_GET_FILE_SIZE_REQ),    SPA_ROW(spa_Request, MAPI_SPA_GET_DIRECTORY_SIZE_REQ),
    SPA_ROW(spa_Request, MAPI_SPA_GET_FILENAME_REQ),     SPA_ROW(spa_Request, MAPI_SPA_GET_FREE_SIZE_REQ),
    SPA_ROW(spa_Request, MAPI_SPA_GET_FILE_INDEX_REQ),   SPA_ROW(spa_Request, MAPI_SPA_READ_BLOCK_REQ),
    SPA_ROW(spa_Request, MAPI_SPA_MODIFY_BLOCK_REQ),     SPA_ROW(spa_ReadyUnexpected, RTK_OP_DEFAULT),
};

namespace {
const t_OperationDescriptor a_spa_ListStatus[] = {SPA_PATH_ROWS, SPA_WAIT_END};
const t_OperationDescriptor a_spa_Save[] = {SPA_PATH_ROWS, SPA_WAIT_END};
const t_OperationDescriptor a_spa_Read[] = {SPA_PATH_ROWS, SPA_WAIT_END};
const t_OperationDescriptor a_spa_GetFileName[] = {SPA_PATH_ROWS, SPA_WAIT_END};
const t_OperationDescriptor a_spa_Rename[] = {SPA_PATH_ROWS, SPA_WAIT_END};
const t_OperationDescriptor a_spa_Delete[] = {SPA_PATH_ROWS, SPA_WAIT_END};
const t_OperationDescriptor a_spa_Modify[] = {SPA_PATH_ROWS, SPA_WAIT_END};
const t_OperationDescriptor a_spa_GetSizeFile[] = {SPA_PATH_ROWS, SPA_WAIT_END};
const t_OperationDescriptor a_spa_GetFileIndex[] = {SPA_PATH_ROWS, SPA_WAIT_END};
const t_OperationDescriptor a_spa_Commun[] = {SPA_PATH_ROWS, SPA_WAIT_END};  // the block requests' path
const t_OperationDescriptor a_spa_GetSizeDir[] = {
    SPA_PATH_ROWS,
    SPA_ROW(spa_DirSizeCnf, MAPI_MEA_GET_DIRECTORY_SIZE_CNF),
    SPA_ROW(spa_MeaErr, MAPI_MEA_GET_DIRECTORY_SIZE_ERR),
    SPA_WAIT_END,
};
const t_OperationDescriptor a_spa_GetFreeSize[] = {
    SPA_ROW(spa_FreeSizeCnf, MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_CNF),
    SPA_ROW(spa_MeaErr, MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_ERR),
    SPA_WAIT_END,
};
const t_OperationDescriptor a_spa_ReadBlock[] = {
    SPA_ROW(spa_NextPiece<false>, MAPI_SPA_READ_BLOCK_REQ),
    SPA_WAIT_END,
};
const t_OperationDescriptor a_spa_ModifyBlock[] = {
    SPA_ROW(spa_NextPiece<true>, MAPI_SPA_MODIFY_BLOCK_REQ),
    SPA_WAIT_END,
};

const t_upv_FsmTable a_spa_States[] = {
    {a_spa_Ready},  {a_spa_ListStatus}, {a_spa_Save},       {a_spa_Read},        {a_spa_ReadBlock},
    {a_spa_ModifyBlock}, {a_spa_GetFileName}, {a_spa_Rename}, {a_spa_Delete},     {a_spa_Modify},
    {a_spa_GetSizeFile}, {a_spa_GetSizeDir}, {a_spa_GetFreeSize}, {a_spa_GetFileIndex}, {a_spa_Commun},
    {nullptr},
};
}  // namespace

void spa0_0InitInstance() {
  v_spa_ApplicationID = kNoApplication;
  p_spa_PathName = nullptr;
  v_spa_ReqApplicationID = v_spa_ReqIndex = 0;
  v_spa_ReqSubDirectory = 0;
  a_spa_FilenameInPOSIX[0] = '\0';
  a_spa_NewFileNameInPOSIX[0] = '\0';
  v_spa_Index = 0;
  v_spa_Error = kNoError;
  s_spa_ListConfig = kNoCount;
  v_spa_MemoryAllocated = 0;
  v_spa_StreamByBlock = nullptr;
  p_spa_Request = nullptr;
  v_spa_Operation = 0;
  s_spa_MapiRcvObject = 0;
  a_spa_DirPath[0] = '\0';
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(SPA_PROCESS, &instance);
}

namespace {
constexpr t_NameRow a_spa_OperationNames[] = {
    {MAPI_SPA_GET_STATUS_LIST_REQ, "MAPI_SPA_GET_STATUS_LIST_REQ"},
    {MAPI_SPA_CREATE_REQ, "MAPI_SPA_CREATE_REQ"},
    {MAPI_SPA_READ_REQ, "MAPI_SPA_READ_REQ"},
    {MAPI_SPA_RENAME_REQ, "MAPI_SPA_RENAME_REQ"},
    {MAPI_SPA_DELETE_REQ, "MAPI_SPA_DELETE_REQ"},
    {MAPI_SPA_MODIFY_REQ, "MAPI_SPA_MODIFY_REQ"},
    {MAPI_SPA_GET_FILE_SIZE_REQ, "MAPI_SPA_GET_FILE_SIZE_REQ"},
    {MAPI_SPA_GET_DIRECTORY_SIZE_REQ, "MAPI_SPA_GET_DIRECTORY_SIZE_REQ"},
    {MAPI_SPA_GET_FILENAME_REQ, "MAPI_SPA_GET_FILENAME_REQ"},
    {MAPI_SPA_GET_FREE_SIZE_REQ, "MAPI_SPA_GET_FREE_SIZE_REQ"},
    {MAPI_SPA_GET_FILE_INDEX_REQ, "MAPI_SPA_GET_FILE_INDEX_REQ"},
    {MAPI_SPA_READ_BLOCK_REQ, "MAPI_SPA_READ_BLOCK_REQ"},
    {MAPI_SPA_MODIFY_BLOCK_REQ, "MAPI_SPA_MODIFY_BLOCK_REQ"},
    {MAPI_MEA_GET_APPLICATION_PATH_CNF, "MAPI_MEA_GET_APPLICATION_PATH_CNF"},
    {MAPI_MEA_GET_APPLICATION_PATH_ERR, "MAPI_MEA_GET_APPLICATION_PATH_ERR"},
    {MAPI_MEA_GET_DIRECTORY_SIZE_CNF, "MAPI_MEA_GET_DIRECTORY_SIZE_CNF"},
    {MAPI_MEA_GET_DIRECTORY_SIZE_ERR, "MAPI_MEA_GET_DIRECTORY_SIZE_ERR"},
    {MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_CNF, "MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_CNF"},
    {MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_ERR, "MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_ERR"},
};
constexpr t_StateName a_spa_StateNames[] = {
    {a_spa_Ready, "a_spa_Ready"},
    {a_spa_ListStatus, "a_spa_ListStatus"},
    {a_spa_Save, "a_spa_Save"},
    {a_spa_Read, "a_spa_Read"},
    {a_spa_ReadBlock, "a_spa_ReadBlock"},
    {a_spa_ModifyBlock, "a_spa_ModifyBlock"},
    {a_spa_GetFileName, "a_spa_GetFileName"},
    {a_spa_Rename, "a_spa_Rename"},
    {a_spa_Delete, "a_spa_Delete"},
    {a_spa_Modify, "a_spa_Modify"},
    {a_spa_GetSizeFile, "a_spa_GetSizeFile"},
    {a_spa_GetSizeDir, "a_spa_GetSizeDir"},
    {a_spa_GetFreeSize, "a_spa_GetFreeSize"},
    {a_spa_GetFileIndex, "a_spa_GetFileIndex"},
    {a_spa_Commun, "a_spa_Commun"},
};
}  // namespace

const t_ProcessNames s_NAMES_SPA = {"SPA", a_spa_StateNames, a_spa_OperationNames, {}};
