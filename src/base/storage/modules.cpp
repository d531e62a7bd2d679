// The file-system modules of the image, in this order as they are built: the NOR flash
// file system (the FAT file system, the FAT driver module and the queued-write driver
// module follow as they are added). The file layer walks the table up to its first null
// entry (storage/fsys.h).
#include "storage/fsys.h"
#include "storage/nor.h"

namespace tffs {

const FsModuleFn ModuleList[FS_NUM_MODULES] = {FfsModule};

}  // namespace tffs
