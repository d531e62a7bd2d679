// The service supervisor's first slice: what the SIM access process and the SIM memory
// manager use of it, and the SIM-access supervisor process ACC.
//
//   a_upv_StatusOfFile   the file table: the SIM access process's file index is an index
//                        here; each entry holds the file id and its status bits
//   a_upv_FilePaths      the paths from the MF of the files 86..105
//   upv1_20FileStatusUpdate, upv1_13TestAllAccessFiles, the card voltage and clock-stop
//                        records, the bearer comparison of the capability files, the
//                        application message routing, ACC's error forwarding
// The rest of the supervisor (its processes 42..51 and their libraries) grows here.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "supervisor/rap.h"

constexpr t_ProcessName ACC_PROCESS = 37;
constexpr u8 UPV_NB_FILES = 106;
constexpr u8 UPV_FIRST_PATH_FILE = 86;
constexpr u8 UPV_NB_PATH_FILES = 20;

struct s_upv_FileStatus {
  u16 v_FileId;
  u16 v_Activation : 1;     // the file is activated (not invalidated)
  u16 v_Invalidation : 1;   // readable and updatable while invalidated
  u16 v_InvBit3 : 1;
  u16 v_Rfu : 1;            // with v_InvBit3: the status mask 0x000C (no status update)
  u16 v_MandatoryFile : 1;
  u16 v_AccessRead : 4;     // access condition of READ, as the card reported it
  u16 v_AccessWrite : 4;    // access condition of UPDATE
  u16 v_Known : 1;          // a SELECT answer has been recorded
  u16 v_Spare : 2;
};
extern s_upv_FileStatus a_upv_StatusOfFile[UPV_NB_FILES];
// Per file 86..105: a count and up to seven directory indexes (the path from the MF).
struct t_upv_FilePath {
  u8 v_Count;
  u8 a_Dirs[7];
};
extern t_upv_FilePath a_upv_FilePaths[UPV_NB_PATH_FILES];

// The card's supply class (1 class B, 0 class C, 255 unknown) and clock-stop capability
// (2 allowed without a preferred level, 1 high level preferred, 0 not allowed, 255 unknown).
extern u8 v_upv_CardVoltage;
extern u8 v_upv_CardClockStop;

// Records the status a SELECT answer (GSM layout, `length` bytes) reports for a file.
void upv1_20FileStatusUpdate(const u8* answer, u32 length, u8 index);
// Access test of a file: index + 0x4000 for reading, + 0xC000 for writing. The low four
// bits of the result: 2 when the card must be asked (the access condition is a code the
// user gives, CHV1 or CHV2, or the card has not told it yet), 1 when the store may answer.
u16 upv1_13TestAllAccessFiles(u16 index_and_kind);
// The bearer capability of a capability-configuration record (older format: bytes 1..10,
// the first the length; newer: with the extended bearer): 1 when the record is of the older
// format (its first byte says 9 bytes or fewer follow).
u8 upv3_65BearerIsR97(const u8* record);
// Compares the bearers of the two records (27 bytes at most each) and rewrites the newer-
// format record from the older one when they differ; 0 when they differed.
u8 upv3_64CompareAndCloneBearers(u8* older, u8* newer);
// Hands a SIM error answer on to ACC (a copy; the caller keeps its message).
void acc2_101ForwSimError(t_ProcessName from, const t_MsgHeader* error);

// The supervisor's data back to its power-on values; ACC's initialiser (task 11).
void upv_InitData();
void acc1_100InitInstance();
extern const t_OperationDescriptor s_acc_Idle[];
extern const t_ProcessNames s_NAMES_ACC;
