// Private access for the file layer's tests: the module table the layer walks.
#pragma once

#include "storage/fsys.h"

namespace tffs {

// Points at ModuleList; a test points it at a null-terminated table of its own modules.
extern const FsModuleFn* fsys_ModuleTable;

}  // namespace tffs
