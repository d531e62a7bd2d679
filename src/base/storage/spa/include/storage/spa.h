// The application file services SPA (process 76, in task 22 with MEA): a file store for
// each application without paths. An application names itself by its identifier; SPA asks
// MEA for that application's directory once and keeps it, then creates, reads, rewrites,
// renames and deletes files there by name (UCS-2, stored as UTF-8) or by position (the
// n-th plain file in directory order, from 1), and reads or writes a file piece by piece.
//
// Requests come through the supervisor's application routing and begin with the 12-byte
// application header; answers go back the same way to the requester.
//
//   a_spa_Ready            the thirteen requests; a request whose application is not the
//                          held one asks MEA (4D00) and waits in the operation's state
//   a_spa_<operation>      MEA's path answer (4D01/4D02), the size states also MEA's size
//                          answers; the thirteen requests wait; -> a_spa_Ready
//   a_spa_ReadBlock,       also the next piece (4C68 / 4C70) while a transfer keeps its
//   a_spa_ModifyBlock      file open
//
// Names are refused (cause 14) when they hold a separator ('/' or '\'), a zero character,
// or are "." or "..": an application never leaves its directory.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "supervisor/upv_lib.h"

constexpr t_ProcessName SPA_PROCESS = 76;
constexpr u8 SPA_UNEXPECTED_MODULE = 230;
constexpr u32 SPA_ERR_NAME_CUT = 0xE6030F01;  // non-fatal: a stored name above 51 characters

enum : t_OperationType {
  MAPI_SPA_GET_STATUS_LIST_REQ = 0x4C00,
  MAPI_SPA_GET_STATUS_LIST_CNF = 0x4C01,
  MAPI_SPA_GET_STATUS_LIST_ERR = 0x4C02,
  MAPI_SPA_CREATE_REQ = 0x4C08,
  MAPI_SPA_CREATE_CNF = 0x4C09,
  MAPI_SPA_CREATE_ERR = 0x4C0A,
  MAPI_SPA_READ_REQ = 0x4C18,
  MAPI_SPA_READ_CNF = 0x4C19,
  MAPI_SPA_READ_ERR = 0x4C1A,
  MAPI_SPA_RENAME_REQ = 0x4C20,
  MAPI_SPA_RENAME_CNF = 0x4C21,
  MAPI_SPA_RENAME_ERR = 0x4C22,
  MAPI_SPA_DELETE_REQ = 0x4C28,
  MAPI_SPA_DELETE_CNF = 0x4C29,
  MAPI_SPA_DELETE_ERR = 0x4C2A,
  MAPI_SPA_MODIFY_REQ = 0x4C30,
  MAPI_SPA_MODIFY_CNF = 0x4C31,
  MAPI_SPA_MODIFY_ERR = 0x4C32,
  MAPI_SPA_GET_FILE_SIZE_REQ = 0x4C38,
  MAPI_SPA_GET_FILE_SIZE_CNF = 0x4C39,
  MAPI_SPA_GET_FILE_SIZE_ERR = 0x4C3A,
  MAPI_SPA_GET_DIRECTORY_SIZE_REQ = 0x4C40,
  MAPI_SPA_GET_DIRECTORY_SIZE_CNF = 0x4C41,
  MAPI_SPA_GET_DIRECTORY_SIZE_ERR = 0x4C42,
  MAPI_SPA_GET_FILENAME_REQ = 0x4C50,
  MAPI_SPA_GET_FILENAME_CNF = 0x4C51,
  MAPI_SPA_GET_FILENAME_ERR = 0x4C52,
  MAPI_SPA_GET_FREE_SIZE_REQ = 0x4C58,
  MAPI_SPA_GET_FREE_SIZE_CNF = 0x4C59,
  MAPI_SPA_GET_FREE_SIZE_ERR = 0x4C5A,
  MAPI_SPA_GET_FILE_INDEX_REQ = 0x4C60,
  MAPI_SPA_GET_FILE_INDEX_CNF = 0x4C61,
  MAPI_SPA_GET_FILE_INDEX_ERR = 0x4C62,
  MAPI_SPA_READ_BLOCK_REQ = 0x4C68,
  MAPI_SPA_READ_BLOCK_CNF = 0x4C69,
  MAPI_SPA_READ_BLOCK_ERR = 0x4C6A,
  MAPI_SPA_MODIFY_BLOCK_REQ = 0x4C70,
  MAPI_SPA_MODIFY_BLOCK_CNF = 0x4C71,
  MAPI_SPA_MODIFY_BLOCK_ERR = 0x4C72,
};

// ---- causes (v_Cause of the errors; v_Cause_Select is always SPA_CAUSE_SELECT) ------------------------
constexpr u8 SPA_CAUSE_SELECT = 180;
constexpr u8 SPA_CAUSE_OTHER = 0;            // any other file-system error
constexpr u8 SPA_CAUSE_NAME_TOO_LONG = 1;    // 52 characters or more (or too long once stored)
constexpr u8 SPA_CAUSE_NO_NAME = 2;          // neither name nor index
constexpr u8 SPA_CAUSE_NOT_FOUND = 3;        // index beyond the files, no such file
constexpr u8 SPA_CAUSE_EXISTS = 4;           // file-system error 11: the file exists
constexpr u8 SPA_CAUSE_NO_DIRECTORY = 5;     // MEA could not give the directory
constexpr u8 SPA_CAUSE_BAD_SUBDIRECTORY = 10;
constexpr u8 SPA_CAUSE_ENOENT = 13;          // file-system error 2
constexpr u8 SPA_CAUSE_EINVAL = 14;          // file-system error 22; also a name that is not a plain name
constexpr u8 SPA_CAUSE_DIRECTORY = 15;       // file-system error 25; the directory cannot be opened
constexpr u8 SPA_CAUSE_ENOSPC = 16;          // file-system error 28
constexpr u8 SPA_CAUSE_FS31 = 17;            // file-system error 31
constexpr u8 SPA_CAUSE_FS35 = 18;            // file-system error 35
constexpr u8 SPA_CAUSE_NO_BUFFER = 19;       // over 1,024 bytes without a buffer, a block without data
constexpr u8 SPA_CAUSE_NOT_HELD = 255;       // a next piece for another application than the held one
constexpr u32 SPA_READ_MAX_UNBUFFERED = 1024;

// ---- request fields --------------------------------------------------------------------------------------
constexpr u32 SPA_NAME_UNITS = 52;   // element 0: the count, then up to 51 UCS-2 characters
constexpr u32 SPA_NAME_MAX = 51;
constexpr u32 SPA_POSIX_NAME = 137;  // a name stored as UTF-8, with its terminator
constexpr u32 SPA_NB_DATA_BLOCKS = 4;
constexpr u8 SPA_SUBDIRECTORY_NONE = 0;
constexpr u8 SPA_SUBDIRECTORY_DT = 1;  // the application's subdirectory "dt"

struct t_spa_DataBlock {
  u8* p_Data;
  u32 v_DataLength;
};
typedef t_spa_DataBlock t_spa_ShortDataBlock;

struct t_spa_MapiErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_Cause_Select;
  u8 v_Cause;
};
struct t_spa_MapiHeaderOnly {
  t_upv_AppiMsgHeader s_Header;
};

struct t_spa_MapiStatusListReq {
  t_upv_AppiMsgHeader s_Header;
  u16 v_ApplicationID;
  u8 v_SubDirectory;
};
struct t_spa_MapiStatusListCnf {
  t_upv_AppiMsgHeader s_Header;
  u16 v_NumberOfFile;
  u16 v_NumberOfConstraintFilename;  // always 0
};

struct t_spa_MapiCreateReq {
  t_upv_AppiMsgHeader s_Header;
  t_spa_DataBlock a_DataBlock[SPA_NB_DATA_BLOCKS];
  u16 a_Filename[SPA_NAME_UNITS];
  u16 v_ApplicationID;
  u8 v_NumberOfDataBlock;
  u8 v_SubDirectory;
};
// The confirms of create and modify.
struct t_spa_MapiSaveCnf {
  t_upv_AppiMsgHeader s_Header;
  t_spa_DataBlock a_DataBlock[SPA_NB_DATA_BLOCKS];
  u8 v_NumberOfDataBlock;
};
struct t_spa_MapiSaveErr {
  t_upv_AppiMsgHeader s_Header;
  t_spa_DataBlock a_DataBlock[SPA_NB_DATA_BLOCKS];
  u8 v_NumberOfDataBlock;
  u8 v_Cause_Select;
  u8 v_Cause;
};

struct t_spa_MapiReadReq {
  t_upv_AppiMsgHeader s_Header;
  t_spa_DataBlock s_DataBlock;  // p_Data null: SPA gives a buffer (up to 1,024 bytes)
  u16 a_Filename[SPA_NAME_UNITS];
  u16 v_ApplicationID;
  u16 v_Index;
  u8 v_SubDirectory;
};
struct t_spa_MapiReadCnf {
  t_upv_AppiMsgHeader s_Header;
  t_spa_DataBlock s_DataBlock;  // a buffer SPA gave is the requester's to release
};
struct t_spa_MapiReadErr {
  t_upv_AppiMsgHeader s_Header;
  t_spa_DataBlock s_DataBlock;
  u8 v_Cause_Select;
  u8 v_Cause;
};

struct t_spa_MapiRenameReq {
  t_upv_AppiMsgHeader s_Header;
  u16 a_FilenameOld[SPA_NAME_UNITS];
  u16 a_FilenameNew[SPA_NAME_UNITS];
  u16 v_ApplicationID;
  u16 v_Index;
  u8 v_SubDirectory;
};

struct t_spa_MapiDeleteReq {
  t_upv_AppiMsgHeader s_Header;
  u16 a_Filename[SPA_NAME_UNITS];
  u16 v_ApplicationID;
  u16 v_Index;
  u8 v_SubDirectory;
};

struct t_spa_MapiModifyReq {
  t_upv_AppiMsgHeader s_Header;
  t_spa_DataBlock a_DataBlock[SPA_NB_DATA_BLOCKS];
  u16 a_Filename[SPA_NAME_UNITS];
  u16 v_ApplicationID;
  u16 v_Index;
  u8 v_NumberOfDataBlock;
  u8 v_SubDirectory;
};

struct t_spa_MapiGetFileSizeReq {
  t_upv_AppiMsgHeader s_Header;
  u16 a_Filename[SPA_NAME_UNITS];
  u16 v_ApplicationID;
  u16 v_Index;
  u8 v_SubDirectory;
};
struct t_spa_MapiGetFileSizeCnf {
  t_upv_AppiMsgHeader s_Header;
  u32 v_FileSize;
};

struct t_spa_MapiGetDirectorySizeReq {
  t_upv_AppiMsgHeader s_Header;
  u16 v_ApplicationID;
  u8 v_SubDirectory;
};
struct t_spa_MapiGetDirectorySizeCnf {
  t_upv_AppiMsgHeader s_Header;
  u32 v_DirectorySize;
};

struct t_spa_MapiGetFileNameReq {
  t_upv_AppiMsgHeader s_Header;
  u16 v_ApplicationID;
  u16 v_IndexOfFile;
  u8 v_SubDirectory;
};
struct t_spa_MapiGetFileNameCnf {
  t_upv_AppiMsgHeader s_Header;
  u16 a_Filename[SPA_NAME_UNITS];
};

struct t_spa_MapiGetFreeSizeCnf {
  t_upv_AppiMsgHeader s_Header;
  u32 v_FreeSizeBeforeGarbage;
  u32 v_FreeSizeAfterGarbage;
  u32 v_BlockFreeSizeMax;
};

struct t_spa_MapiGetFileIndexReq {
  t_upv_AppiMsgHeader s_Header;
  u16 a_Filename[SPA_NAME_UNITS];
  u16 v_ApplicationID;
  u8 v_SubDirectory;
};
struct t_spa_MapiGetFileIndexCnf {
  t_upv_AppiMsgHeader s_Header;
  u16 v_IndexOfFile;
};

// The read-block and modify-block requests (the same fields).
struct t_spa_MapiReadBlockReq {
  t_upv_AppiMsgHeader s_Header;
  t_spa_ShortDataBlock s_ShortDataBlock;
  u32 v_Position;
  u16 a_Filename[SPA_NAME_UNITS];
  u16 v_ApplicationID;
  u16 v_Index;
  u8 v_SubDirectory;
  u8 v_LastBlock;  // read: 1 more pieces follow; modify: any nonzero value
};
typedef t_spa_MapiReadBlockReq t_spa_MapiModifyBlockReq;
struct t_spa_MapiReadBlockCnf {
  t_upv_AppiMsgHeader s_Header;
  t_spa_ShortDataBlock s_ShortDataBlock;
  u32 v_Position;
  u8 v_LastBlock;
};
struct t_spa_MapiModifyBlockCnf {
  t_upv_AppiMsgHeader s_Header;
  t_spa_ShortDataBlock s_ShortDataBlock;
  u32 v_Position;
};
struct t_spa_MapiBlockErr {
  t_upv_AppiMsgHeader s_Header;
  t_spa_ShortDataBlock s_ShortDataBlock;
  u32 v_Position;
  u8 v_Cause_Select;
  u8 v_Cause;
};
typedef t_spa_MapiBlockErr t_spa_MapiReadBlockErr;
typedef t_spa_MapiBlockErr t_spa_MapiModifyBlockErr;

// ---- calls -------------------------------------------------------------------------------------------------
// The process's initialiser (task 22): no application held, instance 0 created.
void spa0_0InitInstance();

// A UCS-2 name (element 0 the count) into `utf8` (SPA_POSIX_NAME bytes, terminated): 1
// when converted, 0 when the name holds an unpaired surrogate, 2 for a null argument or a
// count above 51, 3 when the name does not fit once stored.
u8 spa3_14ConvertUCS2ToUTF8(const u16* ucs2, char* utf8);
// A stored UTF-8 name into UCS-2 (element 0 the count; SPA_NAME_UNITS elements): a name
// above 51 characters is cut to 51 with the non-fatal report SPA_ERR_NAME_CUT. 1 when
// converted, 0 when the bytes are not well-formed UTF-8 or hold a character UCS-2 cannot
// carry, 2 for a null argument, 6 when no memory was available.
u8 spa3_15ConvertUTF8ToUCS2(const char* utf8, u16* ucs2);

extern const t_OperationDescriptor a_spa_Ready[];
extern const t_ProcessNames s_NAMES_SPA;
