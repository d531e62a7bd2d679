// The phone database's storage: SQLite, called through its C API, at the platform edge.
//
// The handset's phone database (src/db/phone) keeps its tables here. Every statement is
// constant text; every value (a name or a number read from the SIM) is bound to a
// parameter, never spliced into the text. The database file is "phone.db" in the state
// folder, so it survives a restart of `phone`; without a state folder it lives in memory
// and ends with the process.
#pragma once

#include "base/types.h"

struct PhonedbValue {
  enum Kind : u8 { INT, TEXT } kind;
  s64 number;        // INT
  const char* text;  // TEXT, UTF-8, `length` bytes
  u32 length;
};

// Opens the database (closing an open one); 0 on success.
int phonedb_open();
void phonedb_close();
// Runs one statement with its parameters bound in order; 0 on success. A statement that
// returns rows adds each row's first column to *count when count is not null.
int phonedb_run(const char* sql, const PhonedbValue* values, u32 nb_values, u32* count = nullptr);
