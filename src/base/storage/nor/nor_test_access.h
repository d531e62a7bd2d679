// Private access for the NOR file system's tests: the internal records (nor_internal.h)
// and a finder for a volume record by name.
#pragma once

#include <cstring>

#include "nor_internal.h"

namespace tffs {

inline FFS* nor_test_volume(const char* name) {
  FFS* v = FfsVols;
  if (v == nullptr) return nullptr;
  do {
    if (std::strcmp(v->sys.name, name) == 0) return v;
    v = v->next;
  } while (v != FfsVols);
  return nullptr;
}

}  // namespace tffs
