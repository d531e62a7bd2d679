// The reset regions of the parameter store: which sections a section reset puts back to
// their defaults. Each entry is a block identifier of block 0 (a whole section).
//
// First slice of the section resets: the lists, read by the flash manager's legacy reset
// request. The reset requests of the parameter manager and the test tool grow here.
#pragma once

#include "storage/param.h"

// Ended by 0.
extern const t_hee_BlockNameId CustomResetRegion[];
extern const t_hee_BlockNameId WapResetRegion[];
extern const t_hee_BlockNameId FullResetRegion[];
extern const t_hee_BlockNameId FullsectionResetRegion[];
// Exactly MVT_RESET_REGION_SIZE entries, not ended: its users stop after the last.
constexpr u32 MVT_RESET_REGION_SIZE = 17;
extern const t_hee_BlockNameId MVTResetRegion[MVT_RESET_REGION_SIZE];
