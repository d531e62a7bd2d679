// Saving a record of a SIM list with its extension records: a number longer than 20 digits
// puts its rest in an overflow extension (type 2), a subaddress takes one or two
// subaddress extensions (type 1, 11 bytes each), chained from the main record. Places are
// found before anything is written: the record the entry already points to, else a free
// one, else the extension file's orphans are collected (cleared on the SIM) and the first
// taken; with none the save fails with 74 and writes nothing. A bearer capability goes to a
// capability record (CCP) found the same way (none, or the list not read yet: 73); one the
// record no longer needs is cleared.
#pragma once

#include "base/types.h"

constexpr u8 SPD_CAUSE_NO_FREE_RECORD = 72;
constexpr u8 SPD_CAUSE_NO_CCP_RECORD = 73;
constexpr u8 SPD_CAUSE_NO_EXT_RECORD = 74;
constexpr u8 SPD_CAUSE_BAD_REQUEST = 78;
constexpr u32 SPD_MAX_NUMBER_DIGITS = 40;
constexpr u32 SPD_MAX_SUBADDRESS = 22;

struct t_spd_SaveRequest {
  u8 v_List;                  // SPD_ADN, SPD_FDN, SPD_MSISDN, SPD_MBOXN, SPD_SDN, SPD_BDN
  u8 v_Record;                // 1-based; 0: the first free record
  const u8* p_Alpha;          // SIM alpha identifier (GSM alphabet or UCS-2 coded)
  u8 v_AlphaLength;
  const char* p_Number;       // digits, "*", "#", a leading "+" for international
  const u8* p_SubAddress;     // coded subaddress, null or empty for none
  u8 v_SubAddressLength;
  const u8* p_Bearer;         // bearer capability contents, null or empty for none
  u8 v_BearerLength;          // 1..15
};

// One SIM record write of a save: the file's list type, the record, the bytes.
struct t_spd_SimWrite {
  u8 v_List;
  u8 v_Record;
  u8 v_Length;
  u8 a_Data[64];
};
// Every orphan of the extension and capability lists may be cleared by one save.
constexpr u32 SPD_MAX_WRITES = 2 * 255 + 8;

struct t_spd_SavePlan {
  t_spd_SimWrite a_Writes[SPD_MAX_WRITES];  // cleared orphans, extensions, capability, then the main record
  u16 v_NbWrites;
};

// Plans the writes of a save: 0 with the plan, or 72 (no free record), 73 (no capability
// record), 74 (no extension record), 78 (bad request) with an empty plan.
u8 spd4_PlanSave(const t_spd_SaveRequest* req, t_spd_SavePlan* plan);
// Takes a plan's writes into RAM once the SIM confirmed them (records, counts, sort orders).
void spd4_ApplyPlan(const t_spd_SavePlan* plan);
// The extension list that serves a list's numbers.
u8 spd4_ExtListOf(u8 list);
// The whole number of a record in RAM, its overflow extension included ("+" first for an
// international number); the subaddress bytes through sub (may be null). Its length.
u32 spd4_ReadNumber(u8 list, u8 record, char* out, u8* sub, u32* sub_len);
