// The memory status process MEA (see storage/mea.h): the application table, the volume
// indications, the requests and the shutdown.
//
// Load: one indication per volume mounted or unmounted; a size request walks every
// directory under the one asked for, one file-layer call per entry.
#include "storage/mea.h"

#include <cctype>
#include <cstring>

#include "env/env.h"
#include "init/defense.h"
#include "mmi_files/gfl.h"
#include "storage/volman.h"
#include "supervisor/rap.h"
#include "trace/trace.h"

t_mea_ApplicationContentTypeDefinition a_mea_ApplicationContentTypeDefinition[MEA_NB_APPLICATIONS];

namespace {

constexpr t_ProcessName kMmi = 54;
constexpr u32 kPathMax = 260;       // a path the walk builds, with its terminator
constexpr s32 kDirectoryMode = 4088;

constexpr t_mea_ApplicationContentTypeDefinition kInitialTable[MEA_NB_APPLICATIONS] = {
    {"text/plain", 0x0000, 1, 1, {"TXT", nullptr, nullptr, nullptr}, nullptr, kMmi, 0},
    {"Application/octet-stream", 0x1C01, 0, 0, {}, "/", kMmi, 0},
    {"Application/octet-stream", 0x2001, 2, 0, {}, "/", kMmi, 0},
    {"Application/octet-stream", 0x2101, 3, 0, {}, "/", kMmi, 0},
    {"Application/octet-stream", 0x2201, 5, 0, {}, "/", kMmi, 0},
    {"Application/octet-stream", 0x2A01, 6, 0, {}, "/", kMmi, 0},
};

t_mea_ApplicationContentTypeDefinition (&table)[MEA_NB_APPLICATIONS] = a_mea_ApplicationContentTypeDefinition;

// ---- process data (set at the instance's creation) ------------------------------------------------------
u8 v_mea_NbProcess;            // owners asked at shutdown
u8 v_mea_NbProcessRsp;         // their answers so far
t_ProcessIdentity v_mea_ShutDownRequester;
u8 v_mea_NbRmDirRspWaited;     // owners' removal answers still awaited
u8 v_mea_RmDirRspVolId;
t_ProcessIdentity v_mea_RmDirRequester;  // the volume manager

// ---- messages ----------------------------------------------------------------------------------------------
template <class T>
T* new_message() {
  auto* m = static_cast<T*>(RtkGetMemory(sizeof(T)));
  std::memset(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), 0, sizeof(T) - sizeof(t_MsgHeader));
  return m;
}

template <class T>
const T* received(const t_FsmObject* obj) {
  return reinterpret_cast<const T*>(obj->u_ReceivedObj.p_MessageAddress);
}

t_ProcessName process_of(t_ProcessIdentity id) { return static_cast<t_ProcessName>(id & 0xFF); }
t_ProcessInstance instance_of(t_ProcessIdentity id) { return static_cast<t_ProcessInstance>(id >> 8); }

// Answers the requester of the message being served through the routing.
void answer(const t_FsmObject* obj, t_OperationType op, void* m) {
  const t_ProcessIdentity to = obj->u_ReceivedObj.p_MessageAddress->s_Transmitter;
  rap1_01SendAppiMessage(MEA_PROCESS, 0, process_of(to), instance_of(to), op, m);
}

void answer_error(const t_FsmObject* obj, t_OperationType op, u8 select, u8 cause) {
  auto* e = new_message<t_mea_MapiErr>();
  e->v_CauseSelect = select;
  e->v_Cause = cause;
  tra1_3trace(MEA_PROCESS, "0x%04X: error select %u cause %u", unsigned(op), unsigned(select), unsigned(cause));
  answer(obj, op, e);
}

// "/" + volume [+ "/" + path] + the directory, into dst (kPathMax bytes): false when the
// volume has no path or the whole does not fit.
bool full_path(const t_mea_ApplicationContentTypeDefinition& e, char* dst) {
  char volume[2 * VOLMAN_NAME_LEN + 2];
  if (e.p_DirPath == nullptr || vman1_06GetVolPath(e.v_VolumeId, volume) != 0) return false;
  const size_t v = std::strlen(volume);
  const size_t d = std::strlen(e.p_DirPath);
  if (v + d + 1 > kPathMax) return false;
  std::memcpy(dst, volume, v);
  std::memcpy(dst + v, e.p_DirPath, d + 1);
  return true;
}

// ---- the directory walk -------------------------------------------------------------------------------------
// A directory still to be read. Only one directory is open at a time: the walk reads a
// directory whole, keeping the paths of its subdirectories, so a deep tree never takes
// more than one of the file layer's few open-file blocks.
struct t_mea_BrowseDir {
  t_mea_BrowseDir* p_Next;
  char p_Path[kPathMax];
};

struct t_mea_WalkResult {
  u32 v_DirectoryMemoryUsed;  // files directly in the starting directory
  u32 v_TotalMemoryUsed;      // every file seen
  u16 v_NbFile;
};

bool join(char* dst, const char* dir, const char* name) { return gfl05_07JoinPath(dst, kPathMax, dir, name); }

t_mea_BrowseDir* push(t_mea_BrowseDir* top, const char* path) {
  auto* b = static_cast<t_mea_BrowseDir*>(RtkGetMemory(sizeof(t_mea_BrowseDir)));
  b->p_Next = top;
  std::strcpy(b->p_Path, path);
  return b;
}

t_mea_BrowseDir* pop(t_mea_BrowseDir* top) {
  t_mea_BrowseDir* next = top->p_Next;
  RtkReleaseMemory(top);
  return next;
}

u32 add(u32 a, u32 b) { return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b; }

// Reads one directory: its files count, its subdirectories go on the stack when the mode
// asks. 0, or the cause of the failure.
u8 walk_one(const char* dir, bool starting, u8 mode, t_mea_BrowseDir** stack, t_mea_WalkResult* r) {
  t_gfl_Dir* d = gfl04_02Opendir(dir);
  if (d == nullptr || gfl05_01Chdir(dir) != 0) {
    if (d != nullptr) gfl04_01Closedir(d);
    return MEA_CAUSE_DIR_OPEN;
  }
  u8 cause = 0;
  char path[kPathMax];
  for (const char* name; cause == 0 && (name = gfl04_03Readdir(d)) != nullptr;) {
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    t_gfl_Stat s{};
    if (!join(path, dir, name) || gfl05_06Stat(path, &s) != 0) {
      cause = MEA_CAUSE_STAT;
    } else if (s.v_IsDir != 0) {
      if (mode == MEA_MODE_WITH_SUBDIRECTORIES) *stack = push(*stack, path);
    } else {
      r->v_TotalMemoryUsed = add(r->v_TotalMemoryUsed, s.v_Size);
      if (r->v_NbFile != 0xFFFF) ++r->v_NbFile;
      if (starting) r->v_DirectoryMemoryUsed = add(r->v_DirectoryMemoryUsed, s.v_Size);
    }
  }
  if (gfl04_01Closedir(d) != 0 && cause == 0) cause = MEA_CAUSE_DIR_CLOSE;
  return cause;
}

// Walks the directory (and, in mode 0, every directory below it): 0, or the cause. A
// failure frees what is left of the stack.
u8 walk(const char* start, u8 mode, t_mea_WalkResult* r) {
  *r = t_mea_WalkResult{};
  if (std::strlen(start) >= kPathMax) return MEA_CAUSE_DIR_OPEN;
  t_mea_BrowseDir* stack = nullptr;
  u8 cause = walk_one(start, true, mode, &stack, r);
  while (stack != nullptr) {
    char dir[kPathMax];
    std::strcpy(dir, stack->p_Path);
    stack = pop(stack);
    if (cause == 0) cause = walk_one(dir, false, mode, &stack, r);
  }
  return cause;
}

// ---- the application table -------------------------------------------------------------------------------
// Marks entry i and the later entries of the same volume and process `state`, listing
// their identifiers: the count.
u8 gather(u32 i, u8 state, u16* ids) {
  const t_mea_ApplicationContentTypeDefinition& first = table[i];
  u8 n = 0;
  for (u32 j = i; j < MEA_NB_APPLICATIONS; ++j) {
    t_mea_ApplicationContentTypeDefinition& e = table[j];
    if (e.v_VolumeId != first.v_VolumeId || e.v_ProcessNumber != first.v_ProcessNumber) continue;
    if (j != i && e.v_State == state) continue;
    e.v_State = state;
    ids[n++] = e.v_ApplicationId;
  }
  return n;
}

// Tells the owner of entry i's directories that they came (or went).
void tell_owner(u32 i, t_OperationType op, u8 state) {
  auto* ind = new_message<t_mea_MapiAvailableDirInd>();
  auto* ids = static_cast<u16*>(RtkGetMemory(MEA_NB_APPLICATIONS * sizeof(u16)));
  const t_ProcessName owner = static_cast<t_ProcessName>(table[i].v_ProcessNumber);
  ind->v_VolumeId = table[i].v_VolumeId;
  ind->s_ApplicationIdList.v_ApplicationIdListNb = gather(i, state, ids);
  ind->s_ApplicationIdList.p_ApplicationIdList = ids;
  tra1_3trace(MEA_PROCESS, "volume %u: 0x%04X to process %u for %u applications", unsigned(ind->v_VolumeId),
              unsigned(op), unsigned(owner), unsigned(ind->s_ApplicationIdList.v_ApplicationIdListNb));
  rap1_01SendAppiMessage(MEA_PROCESS, 0, owner, 0, op, ind);
}

void answer_volume_manager(u8 volume, t_ProcessIdentity to) {
  auto* rsp = static_cast<t_VMVolRmRspMsgData*>(RtkGetMemory(sizeof(t_VMVolRmRspMsgData)));
  rsp->v_VolumeId = volume;
  rsp->u_DeviceId = 0;
  Rtk05_2SendMsgToProcess(MEA_PROCESS, to, MOBI_VOLMAN_VOL_RM_RSP, rsp);
}

// ---- volume indications -------------------------------------------------------------------------------------
// 6B43: the volume's application directories are made where they are missing, and their
// owners told.
const t_OperationDescriptor* mea_VolumeAdded(t_FsmObject* obj) {
  const u8 volume = received<t_VMVolAddIndMsgData>(obj)->v_VolumeId;
  if (volume != 0 && volume != 2) {
    char path[kPathMax];
    for (const t_mea_ApplicationContentTypeDefinition& e : table) {
      if (e.v_VolumeId != volume || e.p_DirPath == nullptr || std::strcmp(e.p_DirPath, "/") == 0) continue;
      if (!full_path(e, path)) continue;
      gfl05_03Mkdir(path, kDirectoryMode);
      char dt[kPathMax];
      if (join(dt, path, "dt")) gfl05_03Mkdir(dt, kDirectoryMode);
    }
  }
  for (u32 i = 0; i < MEA_NB_APPLICATIONS; ++i) {
    if (table[i].v_VolumeId == volume && table[i].v_State == 0) tell_owner(i, MAPI_MEA_AVAILABLE_DIR_IND, 1);
  }
  return nullptr;
}

// 6B3B: the owners are told; the volume manager gets its answer once they all answered.
const t_OperationDescriptor* mea_VolumeRemoved(t_FsmObject* obj) {
  const u8 volume = received<t_VMVolRmIndMsgData>(obj)->v_VolumeId;
  u8 told = 0;
  for (u32 i = 0; i < MEA_NB_APPLICATIONS; ++i) {
    if (table[i].v_VolumeId != volume || table[i].v_State != 1) continue;
    tell_owner(i, MAPI_MEA_REMOVE_DIR_IND, 0);
    ++told;
  }
  if (told == 0) {
    answer_volume_manager(volume, obj->u_ReceivedObj.p_MessageAddress->s_Transmitter);
    return nullptr;
  }
  v_mea_NbRmDirRspWaited = told;
  v_mea_RmDirRspVolId = volume;
  v_mea_RmDirRequester = obj->u_ReceivedObj.p_MessageAddress->s_Transmitter;
  return a_mea_RmDir;
}

// 4D4C: one owner let its directories go.
const t_OperationDescriptor* mea_RemoveDirRsp(t_FsmObject*) {
  if (v_mea_NbRmDirRspWaited > 0) --v_mea_NbRmDirRspWaited;
  if (v_mea_NbRmDirRspWaited != 0) return nullptr;
  answer_volume_manager(v_mea_RmDirRspVolId, v_mea_RmDirRequester);
  return a_mea_Idle;
}

// ---- requests ------------------------------------------------------------------------------------------------
// 4D00
const t_OperationDescriptor* mea_GetApplicationPath(t_FsmObject* obj) {
  const u16 id = received<t_mea_MapiGetApplicationPathReq>(obj)->v_ApplicationId;
  const t_mea_ApplicationContentTypeDefinition* found = nullptr;
  if (id != 0 && id <= 0x3001) {
    for (const t_mea_ApplicationContentTypeDefinition& e : table) {
      if (e.v_ApplicationId == id && e.p_DirPath != nullptr) {
        found = &e;
        break;
      }
    }
  }
  if (found == nullptr) {
    answer_error(obj, MAPI_MEA_GET_APPLICATION_PATH_ERR, MEA_SELECT_REQUEST, MEA_CAUSE_BAD_REQUEST);
    return nullptr;
  }
  char path[kPathMax];
  if (found->v_State != 1 || !full_path(*found, path)) {
    answer_error(obj, MAPI_MEA_GET_APPLICATION_PATH_ERR, MEA_SELECT_REQUEST, MEA_CAUSE_VOLUME_ABSENT);
    return nullptr;
  }
  auto* cnf = new_message<t_mea_MapiGetApplicationPathCnf>();
  cnf->p_DirPath = static_cast<char*>(RtkGetMemory(static_cast<u32>(std::strlen(path) + 1)));
  std::strcpy(cnf->p_DirPath, path);
  answer(obj, MAPI_MEA_GET_APPLICATION_PATH_CNF, cnf);
  return nullptr;
}

// 4D08
const t_OperationDescriptor* mea_GetDirectorySize(t_FsmObject* obj) {
  const auto* req = received<t_mea_MapiGetDirectorySizeReq>(obj);
  if (req->p_DirPath == nullptr) {
    answer_error(obj, MAPI_MEA_GET_DIRECTORY_SIZE_ERR, MEA_SELECT_REQUEST, MEA_CAUSE_BAD_REQUEST);
    return nullptr;
  }
  t_mea_WalkResult r{};
  const u8 cause = walk(req->p_DirPath, req->v_Mode, &r);
  if (cause != 0) {
    answer_error(obj, MAPI_MEA_GET_DIRECTORY_SIZE_ERR, MEA_SELECT_FILES, cause);
    return nullptr;
  }
  auto* cnf = new_message<t_mea_MapiGetDirectorySizeCnf>();
  cnf->s_DirectorySize.v_MemoryUsed = r.v_DirectoryMemoryUsed;
  cnf->s_DirectorySize.v_TotalMemoryUsed = r.v_TotalMemoryUsed;
  answer(obj, MAPI_MEA_GET_DIRECTORY_SIZE_CNF, cnf);
  return nullptr;
}

// 4D28: the sum over the directories of the application's group (its identifier's high
// byte).
const t_OperationDescriptor* mea_GetApplicationSize(t_FsmObject* obj) {
  const u16 id = received<t_mea_MapiGetApplicationSizeReq>(obj)->v_ApplicationId;
  bool any = false;
  u32 total = 0;
  for (const t_mea_ApplicationContentTypeDefinition& e : table) {
    if (id == 0 || (e.v_ApplicationId >> 8) != (id >> 8) || e.p_DirPath == nullptr) continue;
    any = true;
    char path[kPathMax];
    if (e.v_State == 0 || !full_path(e, path)) {
      answer_error(obj, MAPI_MEA_GET_APPLICATION_SIZE_ERR, MEA_SELECT_REQUEST, MEA_CAUSE_VOLUME_ABSENT);
      return nullptr;
    }
    t_mea_WalkResult r{};
    const u8 cause = walk(path, MEA_MODE_WITH_SUBDIRECTORIES, &r);
    if (cause != 0) {
      answer_error(obj, MAPI_MEA_GET_APPLICATION_SIZE_ERR, MEA_SELECT_FILES, cause);
      return nullptr;
    }
    total = add(total, r.v_TotalMemoryUsed);
  }
  if (!any) {
    answer_error(obj, MAPI_MEA_GET_APPLICATION_SIZE_ERR, MEA_SELECT_REQUEST, MEA_CAUSE_NONE);
    return nullptr;
  }
  auto* cnf = new_message<t_mea_MapiGetApplicationSizeCnf>();
  cnf->v_MemoryUsed = total;
  answer(obj, MAPI_MEA_GET_APPLICATION_SIZE_CNF, cnf);
  return nullptr;
}

// The volume name of an application path ("/share1/media" is on "share1").
bool volume_name(u8 volume, char* dst) {
  char path[2 * VOLMAN_NAME_LEN + 2];
  if (vman1_06GetVolPath(volume, path) != 0) return false;
  const char* start = path[0] == '/' ? path + 1 : path;
  size_t n = 0;
  while (start[n] != '\0' && start[n] != '/') ++n;
  std::memcpy(dst, start, n);
  dst[n] = '\0';
  return n > 0;
}

// 4D10
const t_OperationDescriptor* mea_GetGlobalMemoryStatus(t_FsmObject* obj) {
  const auto* req = received<t_mea_MapiGetGlobalMemoryStatusReq>(obj);
  char name[2 * VOLMAN_NAME_LEN + 2];
  t_gfl_VolStat vs{};
  if (req->v_VolumeId >= MEA_NB_VOLUMES || !volume_name(req->v_VolumeId, name) || gfl06_04Vstat(name, &vs) != 0) {
    answer_error(obj, MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_ERR, MEA_SELECT_FILES, MEA_CAUSE_VOLUME_STAT);
    return nullptr;
  }
  t_mea_DetailledMemoryStatus* details = nullptr;
  u32 applications = 0;
  if (req->v_Mode == MEA_GLOBAL_WITH_DETAILS) {
    details = static_cast<t_mea_DetailledMemoryStatus*>(
        RtkGetMemory(MEA_NB_APPLICATIONS * sizeof(t_mea_DetailledMemoryStatus)));
    for (u32 i = 0; i < MEA_NB_APPLICATIONS; ++i) {
      const t_mea_ApplicationContentTypeDefinition& e = table[i];
      details[i] = t_mea_DetailledMemoryStatus{e.v_ApplicationId, 0, 0};
      char path[kPathMax];
      // An application whose volume is not there has no files to count: its record
      // stays at zero rather than failing the whole request.
      if (e.p_DirPath == nullptr || e.v_State != 1) continue;
      t_mea_WalkResult r{};
      const u8 cause = full_path(e, path) ? walk(path, MEA_MODE_WITH_SUBDIRECTORIES, &r) : MEA_CAUSE_DIR_OPEN;
      if (cause != 0) {
        RtkReleaseMemory(details);
        answer_error(obj, MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_ERR, MEA_SELECT_FILES, cause);
        return nullptr;
      }
      details[i].v_NbFile = r.v_NbFile;
      details[i].v_MemoryUsed = r.v_TotalMemoryUsed;
      applications = add(applications, r.v_TotalMemoryUsed);
    }
  }
  auto* cnf = new_message<t_mea_MapiGetGlobalMemoryStatusCnf>();
  cnf->v_NbApplicationId = MEA_NB_APPLICATIONS;
  cnf->v_VolumeId = req->v_VolumeId;
  cnf->v_GlobalMemoryStatus = vs.v_TotalSize > vs.v_FreeSizeBeforeGarbage ? vs.v_TotalSize - vs.v_FreeSizeBeforeGarbage : 0;
  cnf->v_GlobalApplicationMemoryStatus = applications;
  cnf->v_GlobalFreeMemoryStatusBeforeGarbage = vs.v_FreeSizeBeforeGarbage;
  cnf->v_GlobalFreeMemoryStatusAfterGarbage = vs.v_FreeSizeAfterGarbage;
  cnf->s_DetailledMemoryStatus = details;
  answer(obj, MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_CNF, cnf);
  return nullptr;
}

// ---- content types ---------------------------------------------------------------------------------------------
// The confirm of type T with the content types of the entries `wanted` accepts after the
// record, v_Length their bytes.
template <class T, class Wanted>
T* content_types(Wanted wanted) {
  u32 length = 0;
  for (const t_mea_ApplicationContentTypeDefinition& e : table) {
    if (wanted(e)) length += 2 + static_cast<u32>(std::strlen(e.p_ContentType)) + 1;
  }
  auto* m = static_cast<T*>(RtkGetMemory(sizeof(T) + length));
  std::memset(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), 0, sizeof(T) + length - sizeof(t_MsgHeader));
  m->v_Length = length;
  u8* out = reinterpret_cast<u8*>(m + 1);
  for (const t_mea_ApplicationContentTypeDefinition& e : table) {
    if (!wanted(e)) continue;
    *out++ = static_cast<u8>(e.v_ApplicationId & 0xFF);
    *out++ = static_cast<u8>(e.v_ApplicationId >> 8);
    const size_t n = std::strlen(e.p_ContentType) + 1;
    std::memcpy(out, e.p_ContentType, n);
    out += n;
  }
  return m;
}

// 4D18
const t_OperationDescriptor* mea_GetAllContentType(t_FsmObject* obj) {
  auto* cnf = content_types<t_mea_MapiGetAllContentTypeCnf>(
      [](const t_mea_ApplicationContentTypeDefinition& e) { return e.v_State == 1; });
  answer(obj, MAPI_MEA_GET_ALL_CONTENT_TYPE_CNF, cnf);
  return nullptr;
}

// 4D20
const t_OperationDescriptor* mea_GetVolumeContentType(t_FsmObject* obj) {
  const u8 volume = received<t_mea_MapiGetVolumeContentTypeReq>(obj)->v_VolumeId;
  if (volume >= MEA_NB_VOLUMES) {
    answer_error(obj, MAPI_MEA_GET_VOLUME_CONTENT_TYPE_ERR, MEA_SELECT_REQUEST, MEA_CAUSE_BAD_VOLUME);
    return nullptr;
  }
  for (const t_mea_ApplicationContentTypeDefinition& e : table) {
    if (e.v_VolumeId != volume) continue;
    if (e.v_State != 1) {
      answer_error(obj, MAPI_MEA_GET_VOLUME_CONTENT_TYPE_ERR, MEA_SELECT_REQUEST, MEA_CAUSE_VOLUME_ABSENT);
      return nullptr;
    }
    break;
  }
  auto* cnf = content_types<t_mea_MapiGetVolumeContentTypeCnf>(
      [volume](const t_mea_ApplicationContentTypeDefinition& e) { return e.v_VolumeId == volume; });
  cnf->v_VolumeId = volume;
  answer(obj, MAPI_MEA_GET_VOLUME_CONTENT_TYPE_CNF, cnf);
  return nullptr;
}

// ---- shutdown ------------------------------------------------------------------------------------------------------
bool charger_plugged() { return (s_env_MobileState & ENV_MOBILE_PLUGGED) != 0; }

// The owners all answered (or the guard ran out): entries frozen unless the charger is
// plugged, the requester told.
const t_OperationDescriptor* shutdown_done() {
  const bool plugged = charger_plugged();
  if (!plugged) {
    for (t_mea_ApplicationContentTypeDefinition& e : table) e.v_State = 0;
  }
  auto* cnf = new_message<t_mea_MapiHeaderOnly>();
  Rtk05_2SendMsgToProcess(MEA_PROCESS, v_mea_ShutDownRequester, MAPI_MEA_SHUT_DOWN_CNF, cnf);
  tra1_3trace(MEA_PROCESS, "shutdown done, charger %s", plugged ? "plugged" : "unplugged");
  return plugged ? a_mea_Idle : a_mea_ShutDownAppli;
}

// 4D38: every distinct owner is asked once.
const t_OperationDescriptor* mea_ShutDown(t_FsmObject* obj) {
  v_mea_ShutDownRequester = obj->u_ReceivedObj.p_MessageAddress->s_Transmitter;
  v_mea_NbProcess = 0;
  v_mea_NbProcessRsp = 0;
  for (u32 i = 0; i < MEA_NB_APPLICATIONS; ++i) {
    const u32 p = table[i].v_ProcessNumber;
    bool asked = p == 0;
    for (u32 j = 0; j < i && !asked; ++j) asked = table[j].v_ProcessNumber == p;
    if (asked) continue;
    auto* req = new_message<t_mea_MapiHeaderOnly>();
    rap1_01SendAppiMessage(MEA_PROCESS, 0, static_cast<t_ProcessName>(p), 0, MAPI_MEA_SHUT_DOWN_APPLI_REQ, req);
    ++v_mea_NbProcess;
  }
  if (v_mea_NbProcess == 0) return shutdown_done();
  RtkStartTimer(MEA_SHUTDOWN_GUARD_TIMER, Rtk06_3DetermineTaskNumber(MEA_PROCESS), MEA_SHUTDOWN_GUARD_TICKS, 0,
                MEA_SHUTDOWN_GUARD_PRECISION);
  return a_mea_ShutDownAppli;
}

// 4D31
const t_OperationDescriptor* mea_ShutDownAppliCnf(t_FsmObject*) {
  if (v_mea_NbProcessRsp >= v_mea_NbProcess) return nullptr;  // frozen, or an answer too many
  if (++v_mea_NbProcessRsp < v_mea_NbProcess) return nullptr;
  RtkStopTimer(MEA_SHUTDOWN_GUARD_TIMER);
  return shutdown_done();
}

// The guard timer: an owner never answered.
const t_OperationDescriptor* mea_ShutDownGuard(t_FsmObject*) {
  din3_0GeneralDefense(DIN_NON_FATAL, MEA_ERR_SHUTDOWN_GUARD, 0, 0);
  v_mea_NbProcessRsp = v_mea_NbProcess;
  return shutdown_done();
}

// ---- unexpected ----------------------------------------------------------------------------------------------------
extern const t_upv_FsmTable a_mea_States[];

const t_OperationDescriptor* mea_Unexpected(t_FsmObject* obj) {
  upv0_70UnexpectedEvent(MEA_UNEXPECTED_MODULE, MEA_PROCESS, a_mea_States, obj);
  return nullptr;
}

#define MEA_ROW(handler, op) RTK_FSM_ROW(handler, RTK_NEXT_STATE_FROM_HANDLER, op)

}  // namespace

const t_OperationDescriptor a_mea_Idle[] = {
    MEA_ROW(mea_GetApplicationPath, MAPI_MEA_GET_APPLICATION_PATH_REQ),
    MEA_ROW(mea_GetDirectorySize, MAPI_MEA_GET_DIRECTORY_SIZE_REQ),
    MEA_ROW(mea_GetGlobalMemoryStatus, MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_REQ),
    MEA_ROW(mea_GetAllContentType, MAPI_MEA_GET_ALL_CONTENT_TYPE_REQ),
    MEA_ROW(mea_GetVolumeContentType, MAPI_MEA_GET_VOLUME_CONTENT_TYPE_REQ),
    MEA_ROW(mea_GetApplicationSize, MAPI_MEA_GET_APPLICATION_SIZE_REQ),
    MEA_ROW(mea_ShutDown, MAPI_MEA_SHUT_DOWN_REQ),
    MEA_ROW(mea_VolumeAdded, MOBI_VOLMAN_VOL_ADD_IND),
    MEA_ROW(mea_VolumeRemoved, MOBI_VOLMAN_VOL_RM_IND),
    RTK_FSM_ROW(mea_Unexpected, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_mea_RmDir[] = {
    MEA_ROW(mea_RemoveDirRsp, MAPI_MEA_REMOVE_DIR_RSP),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},  // everything else waits
    RTK_FSM_ROW(mea_Unexpected, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_mea_ShutDownAppli[] = {
    MEA_ROW(mea_GetApplicationPath, MAPI_MEA_GET_APPLICATION_PATH_REQ),
    MEA_ROW(mea_ShutDownAppliCnf, MAPI_MEA_SHUT_DOWN_APPLI_CNF),
    MEA_ROW(mea_ShutDownGuard, MEA_SHUTDOWN_GUARD_TIMER_OP),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},  // everything else waits
    RTK_FSM_ROW(mea_Unexpected, nullptr, RTK_OP_DEFAULT),
};

namespace {
const t_upv_FsmTable a_mea_States[] = {{a_mea_Idle}, {a_mea_RmDir}, {a_mea_ShutDownAppli}, {nullptr}};
}  // namespace

void mea0_0InitInstance() {
  for (u32 i = 0; i < MEA_NB_APPLICATIONS; ++i) a_mea_ApplicationContentTypeDefinition[i] = kInitialTable[i];
  v_mea_NbProcess = v_mea_NbProcessRsp = 0;
  v_mea_ShutDownRequester = 0;
  v_mea_NbRmDirRspWaited = v_mea_RmDirRspVolId = 0;
  v_mea_RmDirRequester = 0;
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(MEA_PROCESS, &instance);
}

int strncasecmp(const char* a, const char* b, u32 n) {
  for (u32 i = 0; i < n; ++i) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca > cb ? 1 : -1;
    if (a[i] == '\0') break;
  }
  return 0;
}

namespace {
constexpr t_NameRow a_mea_OperationNames[] = {
    {MAPI_MEA_GET_APPLICATION_PATH_REQ, "MAPI_MEA_GET_APPLICATION_PATH_REQ"},
    {MAPI_MEA_GET_DIRECTORY_SIZE_REQ, "MAPI_MEA_GET_DIRECTORY_SIZE_REQ"},
    {MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_REQ, "MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_REQ"},
    {MAPI_MEA_GET_ALL_CONTENT_TYPE_REQ, "MAPI_MEA_GET_ALL_CONTENT_TYPE_REQ"},
    {MAPI_MEA_GET_VOLUME_CONTENT_TYPE_REQ, "MAPI_MEA_GET_VOLUME_CONTENT_TYPE_REQ"},
    {MAPI_MEA_GET_APPLICATION_SIZE_REQ, "MAPI_MEA_GET_APPLICATION_SIZE_REQ"},
    {MAPI_MEA_SHUT_DOWN_APPLI_CNF, "MAPI_MEA_SHUT_DOWN_APPLI_CNF"},
    {MAPI_MEA_SHUT_DOWN_REQ, "MAPI_MEA_SHUT_DOWN_REQ"},
    {MAPI_MEA_REMOVE_DIR_RSP, "MAPI_MEA_REMOVE_DIR_RSP"},
    {MEA_SHUTDOWN_GUARD_TIMER_OP, "MEA_SHUTDOWN_GUARD_TIMER"},
    {MOBI_VOLMAN_VOL_ADD_IND, "MOBI_VOLMAN_VOL_ADD_IND"},
    {MOBI_VOLMAN_VOL_RM_IND, "MOBI_VOLMAN_VOL_RM_IND"},
};
constexpr t_StateName a_mea_StateNames[] = {
    {a_mea_Idle, "a_mea_Idle"}, {a_mea_RmDir, "a_mea_RmDir"}, {a_mea_ShutDownAppli, "a_mea_ShutDownAppli"}};
}  // namespace

const t_ProcessNames s_NAMES_MEA = {"MEA", a_mea_StateNames, a_mea_OperationNames, {}};
