// The melody process MEL (11, task 5) as the rest of the handset sees it.
//
// This is its first slice: the process exists with its initial state, so that the
// serial-link test mode can redirect it and every message reaching it is traced by name as
// not expected. Tones and melodies grow here.
#pragma once

#include "kernel/rtk.h"

constexpr t_ProcessName MEL_PROCESS = 11;

extern const t_OperationDescriptor s_mel_Idle[];
extern const t_ProcessNames s_NAMES_MEL;

// MEL's initialiser (task 5): creates its instance and sets its data up.
void hmel1_22InstanceMelody();
