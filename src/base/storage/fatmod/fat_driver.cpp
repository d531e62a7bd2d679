// The FAT driver module: its start brings up the memory-card handler, whose card the FAT
// module serves at "/e/" (see storage/fat.h).
#include <cstdarg>

#include "storage/fat.h"
#include "storage/fsys.h"
#include "storage/hdlfc.h"

namespace tffs {

intptr_t FatDriverModule(int command, ...) {
  if (command == kInitMod) hdlfc_init();
  return 0;
}

}  // namespace tffs
