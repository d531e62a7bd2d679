// Messages whose bodies never leave the phone: their owners' tables (see trace/trace.h).
//
// Users: the processes that carry secret codes in their messages register their tables at
// their initialisation; the trace's message records and the fatal-error dump of queued
// messages ask tra_BodyHidden for every message they would show. Load: a short scan of a
// few short tables per traced or dumped message.
#include "trace/trace.h"

namespace {

constexpr u32 kTables = 8;
struct Table {
  const t_tra_HiddenBody* rows;
  u32 count;
};
Table a_tra_HiddenTables[kTables];
u32 v_tra_HiddenTableCount = 0;

bool row_hides(const t_tra_HiddenBody& row, const t_MsgHeader* m) {
  if (row.v_Operation != m->v_OperationType) return false;
  if (row.v_Count == 0) return true;
  if (row.v_Offset >= m->v_Length) return false;
  const u8 v = reinterpret_cast<const u8*>(m)[row.v_Offset];
  for (u32 i = 0; i < row.v_Count; ++i) {
    if (row.p_Values[i] == v) return true;
  }
  return false;
}

}  // namespace

void tra_HiddenInitData() { v_tra_HiddenTableCount = 0; }

void tra_RegisterHiddenBodies(const t_tra_HiddenBody* rows, u32 count) {
  for (u32 i = 0; i < v_tra_HiddenTableCount; ++i) {
    if (a_tra_HiddenTables[i].rows == rows) return;  // registered again at a new start
  }
  if (v_tra_HiddenTableCount == kTables) return;
  a_tra_HiddenTables[v_tra_HiddenTableCount++] = Table{rows, count};
}

bool tra_BodyHidden(const t_MsgHeader* m) {
  for (u32 t = 0; t < v_tra_HiddenTableCount; ++t) {
    for (u32 i = 0; i < a_tra_HiddenTables[t].count; ++i) {
      if (row_hides(a_tra_HiddenTables[t].rows[i], m)) return true;
    }
  }
  return false;
}
