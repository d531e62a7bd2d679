// The file-system modules of the image, in this order as they are built: the NOR flash
// file system and the queued-write driver module (the FAT file system and the FAT driver
// module come between them as they are added). The file layer walks the table up to its
// first null entry (storage/fsys.h).
#include "storage/fsys.h"
#include "storage/nor.h"
#include "storage/qwrite.h"

namespace tffs {

const FsModuleFn ModuleList[FS_NUM_MODULES] = {FfsModule, QwriteDriverModule};

}  // namespace tffs
