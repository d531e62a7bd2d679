// The file-system modules of the image, in this order: the NOR flash file system, the FAT
// module, the queued-write driver module. The FAT driver module, which only starts the
// memory-card handler, is started by the volume manager right after these (it would tie
// every user of the file layer to the card task). The file layer walks the table up to its
// first null entry (storage/fsys.h).
#include "storage/fsys.h"
#include "storage/fat.h"
#include "storage/nor.h"
#include "storage/qwrite.h"

namespace tffs {

const FsModuleFn ModuleList[FS_NUM_MODULES] = {FfsModule, FatModule, QwriteDriverModule};

}  // namespace tffs
