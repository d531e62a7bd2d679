// The recorder engine and camera handler processes: first slices. Each process exists
// with its initial state, so that the base can address it (the panel driver's safety lock
// finds their tasks); every message is traced by name as not expected.
//
//   VES  (88, task 31)  the recorder process
//   HCAM (89, task 32)  the camera handler
//   HCCD (90, task 32)  the camcorder handler
#pragma once

#include "kernel/rtk.h"

constexpr t_ProcessName VES_PROCESS = 88;
constexpr t_ProcessName HCAM_PROCESS = 89;
constexpr t_ProcessName HCCD_PROCESS = 90;

// Initialisers (their tasks run them before their loops): each creates its instance;
// HCAM's also puts the camera services' flags back to 0.
void ves_0InitInstance();
void Hcam0_0Init();
void Hccd0_0Init();

extern const t_OperationDescriptor s_ves_Idle[];
extern const t_OperationDescriptor s_hcam_Idle[];
extern const t_OperationDescriptor s_hccd_Idle[];
extern const t_ProcessNames s_NAMES_VES;
extern const t_ProcessNames s_NAMES_HCAM;
extern const t_ProcessNames s_NAMES_HCCD;
