// What the supervisor library's files share among themselves.
#pragma once

#include "base/types.h"

// Each part's data back to its power-on values (upv_InitLibraryData runs them all).
void upv2_InitTraceData();
void upv3_InitNumberData();
void spn_InitData();

// A non-fatal report of the library.
void upv_ReportNonFatal(u32 code);
void upv_ReportFatal(u32 code);

// The process running now (255 when none): the channel of the library's own traces.
u8 upv_CurrentProcess();
