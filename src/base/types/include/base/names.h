// Values and their names, for traces, logs and the host tools: one row type for every
// table of operation codes, result codes, media kinds and the like, and one lookup.
//
//   constexpr t_NameRow a_mis_OperationNames[] = {{MIS_INIT_REQ, "MIS_INIT_REQ"}, ...};
//   NameOf(a_mis_OperationNames, operation)   // "MIS_INIT_REQ", or "?" when absent
//
// Tables are constant and short; the lookup is a linear search.
#pragma once

#include <span>

#include "base/types.h"

typedef struct st_NameRow {
  u32 v_Value;
  const char* p_Name;
} t_NameRow;

constexpr const char* NameOf(std::span<const t_NameRow> table, u32 value, const char* unknown = "?") {
  for (const t_NameRow& row : table) {
    if (row.v_Value == value) return row.p_Name;
  }
  return unknown;
}
