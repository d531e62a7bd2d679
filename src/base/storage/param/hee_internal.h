// Private to the parameter store: the RAM records by section and the dirty-section mask.
#pragma once

#include "storage/param.h"

// The RAM record of each section; null for the reserved section 8 and the file-only
// sections 12 and 14.
extern u8* const p_hee_RamRecord[HEE_NB_SECTIONS];

// Bit n set: section n was changed in RAM and its files are not rewritten yet.
extern u32 v_pmg_FlashUpdateSection;

// Hands a block change to the parameter manager for the section files.
void pmg06_10WriteBlockname(t_hee_BlockNameId id, const u8* data);
