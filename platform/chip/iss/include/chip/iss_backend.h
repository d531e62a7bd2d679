// The imaging block's support units: fault knobs and inspection for tests.
#pragma once

#include "base/types.h"

// An access on the imaging bus as abort detector n sees it: when it matches the
// detector's configuration (read or write enabled) inside its window, the detector
// latches it and raises its request.
void iss_model_adn_access(u32 n, u32 address, bool write, u32 master);
// The sequencer's interrupt status bits set at once (done 1, verify error 2, bus error 4).
void iss_model_isa_raise(u32 bits);
// The processing unit's next command list ends in an error instead: 1 target error,
// 2 initiator error.
void iss_model_ipp_fail_next(u32 kind);
u32 iss_model_arbiter_prio(u32 instance);
u32 iss_model_ipp_lists_run();
