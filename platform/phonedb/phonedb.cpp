// The phone database on SQLite (see platform/phonedb.h).
#include "platform/phonedb.h"

#include <sqlite3.h>

#include <string>

#include "platform/machine.h"

namespace {

sqlite3* g_db = nullptr;

}  // namespace

int phonedb_open() {
  phonedb_close();
  const std::string path = machine_state_kept() ? machine_state_path("phone.db") : std::string(":memory:");
  if (sqlite3_open(path.c_str(), &g_db) != SQLITE_OK) {
    phonedb_close();
    return -1;
  }
  return 0;
}

void phonedb_close() {
  if (g_db != nullptr) sqlite3_close(g_db);
  g_db = nullptr;
}

int phonedb_run(const char* sql, const PhonedbValue* values, u32 nb_values, u32* count) {
  if (g_db == nullptr && phonedb_open() != 0) return -1;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(g_db, sql, -1, &stmt, nullptr) != SQLITE_OK) return -1;
  int rc = SQLITE_OK;
  for (u32 i = 0; i < nb_values && rc == SQLITE_OK; ++i) {
    const PhonedbValue& v = values[i];
    rc = v.kind == PhonedbValue::INT
             ? sqlite3_bind_int64(stmt, int(i + 1), v.number)
             : sqlite3_bind_text(stmt, int(i + 1), v.text != nullptr ? v.text : "", int(v.length), SQLITE_TRANSIENT);
  }
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && count != nullptr) *count += u32(sqlite3_column_int64(stmt, 0));
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? 0 : -1;
}
