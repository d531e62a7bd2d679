// The settings applications' toolkit test state (first slice): what the SIM access process
// reads in the toolkit test mode, where canned proactive commands stand in for the card's.
#pragma once

#include "base/types.h"

extern u8 gv_SatTestModeStatus;        // non-zero: toolkit test mode
extern u8 ga_SatTest_FileData[256];    // the canned data (0x81 first: length in the second byte)
extern u8 gv_testIdentifier;           // the test being run
// Prepares the canned command `code` (1685 + the step of the test) in ga_SatTest_FileData.
void ed0_12MakeTestCode(u32 code);
void sat_test_InitData();
