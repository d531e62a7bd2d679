// The memory status process MEA (process 77, in task 22 with SPA): it knows which
// application owns which directory on which volume, follows the volume manager's
// indications of volumes that appear and disappear, tells the owners when their
// directories come and go, measures directory, application and volume usage, lists the
// content types the volumes hold and freezes the application directories for a power-off.
//
// Requests come through the supervisor's application routing (and from SPA by plain
// message); answers go back to the requester through the routing, the shutdown confirm as
// a plain message. Every message begins with the 12-byte application header.
//
//   a_mea_Idle          every request, 6B43, 6B3B
//        6B3B with owners told -> a_mea_RmDir: 4D4C answers (the rest waits) -> a_mea_Idle
//        4D38 with owners to ask -> a_mea_ShutDownAppli
//   a_mea_ShutDownAppli path requests, 4D31 answers, the guard timer (the rest waits);
//                       after the last answer: a_mea_Idle with the charger plugged, else
//                       it stays there (frozen until the power goes)
//
// Size requests walk the directories in one go, so no request can arrive during a walk.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "supervisor/upv_lib.h"

constexpr t_ProcessName MEA_PROCESS = 77;
constexpr u32 MEA_NB_APPLICATIONS = 6;
constexpr u8 MEA_NB_VOLUMES = 7;  // the volume manager's application paths

struct t_mea_ApplicationContentTypeDefinition {
  const char* p_ContentType;
  u16 v_ApplicationId;    // high byte: the application group
  u8 v_VolumeId;          // the volume manager's application-path index
  u8 v_NbExtension;
  const char* p_Extension[4];
  const char* p_DirPath;  // within the volume; null for none
  u32 v_ProcessNumber;    // told about availability, asked at shutdown
  u8 v_State;             // 1 the directory's volume is available
};
extern t_mea_ApplicationContentTypeDefinition a_mea_ApplicationContentTypeDefinition[MEA_NB_APPLICATIONS];

// ---- operations --------------------------------------------------------------------------------------
enum : t_OperationType {
  MAPI_MEA_GET_APPLICATION_PATH_REQ = 0x4D00,
  MAPI_MEA_GET_APPLICATION_PATH_CNF = 0x4D01,
  MAPI_MEA_GET_APPLICATION_PATH_ERR = 0x4D02,
  MAPI_MEA_GET_DIRECTORY_SIZE_REQ = 0x4D08,
  MAPI_MEA_GET_DIRECTORY_SIZE_CNF = 0x4D09,
  MAPI_MEA_GET_DIRECTORY_SIZE_ERR = 0x4D0A,
  MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_REQ = 0x4D10,
  MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_CNF = 0x4D11,
  MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_ERR = 0x4D12,
  MAPI_MEA_GET_ALL_CONTENT_TYPE_REQ = 0x4D18,
  MAPI_MEA_GET_ALL_CONTENT_TYPE_CNF = 0x4D19,
  MAPI_MEA_GET_VOLUME_CONTENT_TYPE_REQ = 0x4D20,
  MAPI_MEA_GET_VOLUME_CONTENT_TYPE_CNF = 0x4D21,
  MAPI_MEA_GET_VOLUME_CONTENT_TYPE_ERR = 0x4D22,
  MAPI_MEA_GET_APPLICATION_SIZE_REQ = 0x4D28,
  MAPI_MEA_GET_APPLICATION_SIZE_CNF = 0x4D29,
  MAPI_MEA_GET_APPLICATION_SIZE_ERR = 0x4D2A,
  MAPI_MEA_SHUT_DOWN_APPLI_REQ = 0x4D30,
  MAPI_MEA_SHUT_DOWN_APPLI_CNF = 0x4D31,
  MAPI_MEA_SHUT_DOWN_REQ = 0x4D38,
  MAPI_MEA_SHUT_DOWN_CNF = 0x4D39,
  MAPI_MEA_AVAILABLE_DIR_IND = 0x4D43,
  MAPI_MEA_REMOVE_DIR_IND = 0x4D4B,
  MAPI_MEA_REMOVE_DIR_RSP = 0x4D4C,
  MEA_SHUTDOWN_GUARD_TIMER_OP = 0x4D56,
};
constexpr t_TimerID MEA_SHUTDOWN_GUARD_TIMER = 0x004D4D56;
constexpr u32 MEA_SHUTDOWN_GUARD_TICKS = 651;
constexpr u32 MEA_SHUTDOWN_GUARD_PRECISION = 109;
constexpr u32 MEA_ERR_SHUTDOWN_GUARD = 0xE5030103;  // non-fatal: an owner never answered
constexpr u8 MEA_UNEXPECTED_MODULE = 229;

// ---- causes (t_mea_MapiErr) ----------------------------------------------------------------------------
constexpr u8 MEA_SELECT_REQUEST = 0;  // the request itself
constexpr u8 MEA_SELECT_FILES = 1;    // the file system
constexpr u8 MEA_CAUSE_NONE = 0;              // application size: no such application
constexpr u8 MEA_CAUSE_BAD_REQUEST = 1;       // unknown application, null path
constexpr u8 MEA_CAUSE_DIR_OPEN = 3;          // a directory could not be opened or entered
constexpr u8 MEA_CAUSE_DIR_CLOSE = 5;         // a directory could not be closed
constexpr u8 MEA_CAUSE_STAT = 6;              // an entry could not be examined
constexpr u8 MEA_CAUSE_VOLUME_STAT = 8;       // the volume's statistics could not be read
constexpr u8 MEA_CAUSE_BAD_VOLUME = 9;        // a volume number of 7 or above
constexpr u8 MEA_CAUSE_VOLUME_ABSENT = 10;    // the application's volume is not available

// ---- messages ------------------------------------------------------------------------------------------
struct t_mea_MapiErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
};

struct t_mea_MapiGetApplicationPathReq {
  t_upv_AppiMsgHeader s_Header;
  u16 v_ApplicationId;
};
struct t_mea_MapiGetApplicationPathCnf {
  t_upv_AppiMsgHeader s_Header;
  char* p_DirPath;  // a new kernel block: the requester releases it
};

constexpr u8 MEA_MODE_WITH_SUBDIRECTORIES = 0;
constexpr u8 MEA_MODE_THIS_DIRECTORY = 1;
struct t_mea_MapiGetDirectorySizeReq {
  t_upv_AppiMsgHeader s_Header;
  const char* p_DirPath;  // the requester's: read while the request is served
  u8 v_Mode;              // MEA_MODE_*
};
struct t_mea_DirectorySize {
  u32 v_MemoryUsed;       // files directly in the directory
  u32 v_TotalMemoryUsed;  // every file seen
};
struct t_mea_MapiGetDirectorySizeCnf {
  t_upv_AppiMsgHeader s_Header;
  t_mea_DirectorySize s_DirectorySize;
};

struct t_mea_DetailledMemoryStatus {
  u16 v_ApplicationId;
  u16 v_NbFile;
  u32 v_MemoryUsed;
};
constexpr u8 MEA_GLOBAL_WITH_DETAILS = 1;
struct t_mea_MapiGetGlobalMemoryStatusReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_Mode;  // MEA_GLOBAL_WITH_DETAILS: one record per application
  u8 v_VolumeId;
};
struct t_mea_MapiGetGlobalMemoryStatusCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_NbApplicationId;
  u8 v_VolumeId;
  u32 v_GlobalMemoryStatus;             // used bytes of the volume
  u32 v_GlobalApplicationMemoryStatus;  // bytes of the applications' files
  u32 v_GlobalFreeMemoryStatusBeforeGarbage;
  u32 v_GlobalFreeMemoryStatusAfterGarbage;
  t_mea_DetailledMemoryStatus* s_DetailledMemoryStatus;  // a new kernel block of 6 records, or null
};

struct t_mea_MapiGetVolumeContentTypeReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_VolumeId;
};
// A content-type list: per entry the application identifier (2 bytes, low byte first),
// the content type and a zero byte. The v_Length bytes follow the record in its block
// (mea_ContentTypeData).
struct t_mea_MapiGetAllContentTypeCnf {
  t_upv_AppiMsgHeader s_Header;
  u32 v_Length;
};
struct t_mea_MapiGetVolumeContentTypeCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_VolumeId;
  u32 v_Length;
};
template <class T>
const u8* mea_ContentTypeData(const T* cnf) {
  return reinterpret_cast<const u8*>(cnf + 1);
}

struct t_mea_MapiGetApplicationSizeReq {
  t_upv_AppiMsgHeader s_Header;
  u16 v_ApplicationId;
};
struct t_mea_MapiGetApplicationSizeCnf {
  t_upv_AppiMsgHeader s_Header;
  u32 v_MemoryUsed;
};

struct t_mea_ApplicationIdList {
  u8 v_ApplicationIdListNb;
  u16* p_ApplicationIdList;  // a new kernel block: the receiver releases it
};
struct t_mea_MapiAvailableDirInd {
  t_upv_AppiMsgHeader s_Header;
  t_mea_ApplicationIdList s_ApplicationIdList;
  u8 v_VolumeId;
};
typedef t_mea_MapiAvailableDirInd t_mea_MapiRemoveDirInd;

// Header-only messages: the shutdown request and confirm, the owners' request and answer,
// the owners' removal answer and the all-content-type request.
struct t_mea_MapiHeaderOnly {
  t_upv_AppiMsgHeader s_Header;
};

// ---- calls ---------------------------------------------------------------------------------------------
// The process's initialiser (task 22): the table as at power-on, instance 0 created.
void mea0_0InitInstance();

// Compares at most n characters of a and b, and at most up to and including a's
// terminating zero, without regard to case: 0 when they match, 1 when a's first
// differing character is the greater, -1 otherwise.
int strncasecmp(const char* a, const char* b, u32 n);

extern const t_OperationDescriptor a_mea_Idle[];
extern const t_OperationDescriptor a_mea_RmDir[];
extern const t_OperationDescriptor a_mea_ShutDownAppli[];
extern const t_ProcessNames s_NAMES_MEA;
