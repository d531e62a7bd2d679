// Private to the parameter store: the RAM records by section, and the parameter manager's
// side of a block write (storage_pmg).
#pragma once

#include "storage/param.h"

// The RAM record of each section; null for the reserved section 8 and the file-only
// sections 12 and 14.
extern u8* const p_hee_RamRecord[HEE_NB_SECTIONS];

// The table entry of a block, or null when the identifier names no block.
