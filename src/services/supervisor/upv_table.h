// The supervisor's file table and the tables derived from the SIM (see upv1_table.cpp).
#pragma once

#include "base/types.h"
#include "supervisor/upv_files.h"

struct t_upv_FileRow {
  u16 v_FileId;
  u8 v_Mandatory;
  const char* p_Name;
};
extern const t_upv_FileRow a_upv_FileTable[UPV_NB_FILES];

struct t_upv_Dependency {
  u8 v_Owner;
  u8 v_First;
  u8 v_Count;
};
extern const t_upv_Dependency a_upv_Dependencies[];
extern const u32 v_upv_NbDependencies;

enum t_upv_ServiceCondition : u8 {
  UPV_IF_ANY = 0,           // any SIM phase
  UPV_IF_PHASE2 = 1,        // a SIM of phase 2 or later
  UPV_IF_CALL_CONTROL = 2,  // phase 2 or later, and call control available
};
struct t_upv_ServiceRow {
  u8 v_Service;
  u8 v_Index;
  u8 v_Condition;
};
extern const t_upv_ServiceRow a_upv_Services[];
extern const u32 v_upv_NbServices;

struct t_upv_CphsRow {
  u8 v_Byte;
  u8 v_Bit;
  u8 v_Index;
  u8 v_FromPhase;
};
extern const t_upv_CphsRow a_upv_CphsServices[];
extern const u32 v_upv_NbCphsServices;
