// The handset's run-time assertion.
//
// A failed check does not stop the system: it is recorded as a non-fatal error 0x9B0001xx,
// xx the low byte of the address the check failed at (clib01RaiseError), and execution goes
// on after it. Use it for the image's own logic; input from outside is validated, never
// asserted.
#pragma once

#include "base/types.h"

// The run-time library's assertion routine: reports the address it was called from.
void clib_AssertFailed();

#define CLIB_ASSERT(cond) ((cond) ? static_cast<void>(0) : clib_AssertFailed())
