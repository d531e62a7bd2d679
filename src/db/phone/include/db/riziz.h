// The phone database's SIM tables (first slice): what the directory supervisor calls to
// mirror the SIM's dialling-number lists into the phone database, and the transactions
// around its inserts.
//
// Tables: sim_main (one row per SIM record: identifier, list type, display name, preferred
// number, number count, flags) and sim_line (one row per number: identifier, line, list
// type, number, alphabet). Names and numbers reach SQLite only as bound values.
#pragma once

#include "base/types.h"

// List types of the SIM lists in the database.
enum : u8 {
  RIZIZ_SIM_ADN = 7,
  RIZIZ_SIM_FDN = 8,
  RIZIZ_SIM_SDN = 9,
  RIZIZ_SIM_MSISDN = 10,
  RIZIZ_SIM_MBOXN = 11,
  RIZIZ_SIM_BDN = 12,
  RIZIZ_SIM_NONE = 255,
};

// Transaction steps (RIZIZ_TRANS): prepare and begin must both answer 0 before inserts;
// commit then end on success, rollback then end on failure.
enum : u8 {
  RIZIZ_TRANS_PREPARE = 100,
  RIZIZ_TRANS_BEGIN = 101,
  RIZIZ_TRANS_END = 102,
  RIZIZ_TRANS_COMMIT = 103,
  RIZIZ_TRANS_ROLLBACK = 104,
};
// Tables of RIZIZ_InsertRecord.
enum : u8 { RIZIZ_TABLE_SIM_MAIN = 2, RIZIZ_TABLE_SIM_LINE = 3 };

constexpr u32 RIZIZ_NAME_MAX = 61;    // UTF-8 bytes of a display name (20 characters)
constexpr u32 RIZIZ_NUMBER_MAX = 43;  // a number with its extension, "+" and terminator

// A SIM record's main row.
struct t_riziz_SimMain {
  u16 v_SIMId;                           // record number
  u8 v_SIMRecordType;                    // RIZIZ_SIM_*
  char a_SIMDspName[RIZIZ_NAME_MAX];     // UTF-8, zero-terminated
  char a_SIMPrefNum[RIZIZ_NUMBER_MAX];   // zero-terminated
  u8 v_SIMNumCount;                      // 1 when there is a number
  u32 v_Flags;                           // 0x20: the name is empty
};
// A SIM record's line row.
struct t_riziz_SimLine {
  u16 v_SIMId;
  u8 v_SIMLineId;                        // 1
  u8 v_SIMRecordType;
  char a_SIMTelNum[RIZIZ_NUMBER_MAX];
  u8 v_SIMAlphaId;                       // 2 UCS-2 name, 4 otherwise
};

// Opens the phone database afresh (the state folder's, or a private one without a state
// folder); 0 on success. The directory supervisor opens it at its first list start.
u8 RIZIZ_Open();
// Creates the SIM tables when missing; a new SIM empties them. 0 on success.
u8 RIZIZ_PBRizizTableInit(bool new_sim);
// Inserts one SIM record (main and line rows), replacing an earlier copy of that record.
u8 RIZIZ_bulkinsertForSIM(const t_riziz_SimMain* main, const t_riziz_SimLine* line);
// One row into a table (RIZIZ_TABLE_SIM_MAIN with a t_riziz_SimMain, RIZIZ_TABLE_SIM_LINE
// with a t_riziz_SimLine), inside a transaction.
u8 RIZIZ_InsertRecord(u8 table, const void* record);
// A transaction step; name is the transaction's name. 0 on success.
u8 RIZIZ_TRANS(u8 step, const char* name);
// Removes every record of one SIM list.
u8 pb4_DeleteAllSIMRecord(u8 type);
