// The phone database's SIM tables (see db/riziz.h), on the platform's SQLite store.
#include <cstring>

#include "db/riziz.h"
#include "platform/phonedb.h"

namespace {

PhonedbValue integer(s64 v) { return {PhonedbValue::INT, v, nullptr, 0}; }
PhonedbValue text(const char* s, u32 max) {
  u32 n = 0;
  while (n < max && s[n] != 0) ++n;
  return {PhonedbValue::TEXT, 0, s, n};
}

u8 run(const char* sql, const PhonedbValue* v = nullptr, u32 n = 0) { return phonedb_run(sql, v, n) == 0 ? 0 : 1; }

u8 insert_main(const t_riziz_SimMain* m, bool replace) {
  const PhonedbValue v[] = {integer(m->v_SIMId), integer(m->v_SIMRecordType),
                            text(m->a_SIMDspName, RIZIZ_NAME_MAX), text(m->a_SIMPrefNum, RIZIZ_NUMBER_MAX),
                            integer(m->v_SIMNumCount), integer(m->v_Flags)};
  return run(replace ? "INSERT OR REPLACE INTO sim_main(id, type, name, number, numbers, flags) VALUES(?,?,?,?,?,?)"
                     : "INSERT INTO sim_main(id, type, name, number, numbers, flags) VALUES(?,?,?,?,?,?)",
             v, 6);
}

u8 insert_line(const t_riziz_SimLine* l, bool replace) {
  const PhonedbValue v[] = {integer(l->v_SIMId), integer(l->v_SIMLineId), integer(l->v_SIMRecordType),
                            text(l->a_SIMTelNum, RIZIZ_NUMBER_MAX), integer(l->v_SIMAlphaId)};
  return run(replace ? "INSERT OR REPLACE INTO sim_line(id, line, type, number, alphabet) VALUES(?,?,?,?,?)"
                     : "INSERT INTO sim_line(id, line, type, number, alphabet) VALUES(?,?,?,?,?)",
             v, 5);
}

}  // namespace

u8 RIZIZ_Open() { return phonedb_open() == 0 ? 0 : 1; }

u8 RIZIZ_PBRizizTableInit(bool new_sim) {
  u8 r = run(
      "CREATE TABLE IF NOT EXISTS sim_main(id INTEGER, type INTEGER, name TEXT, number TEXT, numbers INTEGER, "
      "flags INTEGER, PRIMARY KEY(type, id))");
  r |= run(
      "CREATE TABLE IF NOT EXISTS sim_line(id INTEGER, line INTEGER, type INTEGER, number TEXT, alphabet INTEGER, "
      "PRIMARY KEY(type, id, line))");
  if (new_sim) {
    r |= run("DELETE FROM sim_main");
    r |= run("DELETE FROM sim_line");
  }
  return r;
}

u8 RIZIZ_bulkinsertForSIM(const t_riziz_SimMain* main, const t_riziz_SimLine* line) {
  if (main == nullptr || line == nullptr) return 1;
  return u8(insert_main(main, true) | insert_line(line, true));
}

u8 RIZIZ_InsertRecord(u8 table, const void* record) {
  if (record == nullptr) return 1;
  switch (table) {
    case RIZIZ_TABLE_SIM_MAIN: return insert_main(static_cast<const t_riziz_SimMain*>(record), false);
    case RIZIZ_TABLE_SIM_LINE: return insert_line(static_cast<const t_riziz_SimLine*>(record), false);
    default: return 1;
  }
}

u8 RIZIZ_TRANS(u8 step, const char*) {
  switch (step) {
    case RIZIZ_TRANS_PREPARE: return RIZIZ_PBRizizTableInit(false);
    case RIZIZ_TRANS_BEGIN: return run("BEGIN");
    case RIZIZ_TRANS_COMMIT: return run("COMMIT");
    case RIZIZ_TRANS_ROLLBACK: return run("ROLLBACK");
    case RIZIZ_TRANS_END: return 0;
    default: return 1;
  }
}

u8 pb4_DeleteAllSIMRecord(u8 type) {
  const PhonedbValue v[] = {integer(type)};
  return u8(run("DELETE FROM sim_main WHERE type = ?", v, 1) | run("DELETE FROM sim_line WHERE type = ?", v, 1));
}
