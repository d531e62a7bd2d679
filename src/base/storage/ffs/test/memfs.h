// An in-memory file-system module for tests: a test double behind the one command
// interface (storage/fsys.h), used to drive the file calls without flash.
//
// Volumes are declared by name (add_volume) and mounted through mount(); each is a tree
// of directories and files in host memory. The control function answers the commands
// the file calls send, with the usual errors; the module function answers kMount,
// kFormat and kSync. Counters let a test check what the layer sent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/fsys.h"

namespace memfs {

struct Counters {
  int acquires = 0;
  int releases = 0;
  int last_release_access = 0;
  int flushes = 0;     // FFLUSH
  int syncs = 0;       // kSync
  int vcleans = 0;
  int unmounts = 0;
  int renames = 0;
  int open_files = 0;  // opened and not yet closed
};

// Declares a volume the module will mount by that name; capacity in data bytes
// (writes beyond it are short, then ENOSPC).
void add_volume(const char* name, u32 capacity = 1 << 20);
void reset();                      // forget every volume
Counters& counters();
intptr_t module(int command, ...);  // the module's entry function
// The names in a directory of a volume (path inside the volume, "" for its root).
std::vector<std::string> list(const char* volume, const char* dir);
bool exists(const char* volume, const char* path);

}  // namespace memfs
