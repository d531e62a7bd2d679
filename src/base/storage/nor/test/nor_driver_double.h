// A driver double for the NOR file system's tests: the seven driver functions of a volume
// description, working on a NOR flash model (platform/nor_flash_backend.h). The flash-path
// adapters replace it; until then it is how the file system reaches the model.
//
// Every function takes the driver's volume record, here the NorFlash* itself, and answers
// as the file system expects: 0 for success, -1 for a failure (an injected fault, the power
// off after a cut, an address outside the array), page_erased 1 or 0.
#pragma once

#include "platform/nor_flash_backend.h"
#include "storage/nor.h"

namespace nor_double {

tffs::FfsDriver driver();

// A volume description over the whole model: flash kind 8, registration flags as given
// (sync mode by default, as both registrations of the image do).
tffs::FfsVol describe(const char* name, NorFlash* flash, u32 flags = tffs::FFS_REG_SYNC);

}  // namespace nor_double
