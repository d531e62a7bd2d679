// Shared between the files of the drivers library; not a public interface.
#pragma once

#include "drivers/kid.h"

// Aborts the element's active chain (every block reads 90, no callback) and starts the
// chain queued behind it, as acceptance would have; with nothing queued, progress 3.
// The error path of an interrupt routine uses it so that a queued chain is not stranded.
void rtb_abort_active_and_continue(t_kidIOServTblElm* element);

// Busy waits of the drivers: a safe point that lets virtual time move on.
constexpr u64 KID_POLL_STEP_NS = 1000;
