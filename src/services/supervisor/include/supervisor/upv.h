// The service supervisor: its library (the upv library), the application message routing
// and the supervisor processes.
//
//   supervisor/upv_lib.h      messages, instances, unexpected events, SIM error causes,
//                             coding schemes and languages, GSM alpha strings, dialling
//                             string checks
//   supervisor/upv_trace.h    the supervisor trace and its RAM ring
//   supervisor/upv_files.h    SIM file status, access decision and requests, FDN and BDN
//   supervisor/upv_numbers.h  dialling numbers, BCD, subaddresses, PLMN codes, bearers
//   supervisor/upv_appi.h     parameter layouts shared by the supervisors' interfaces
//   supervisor/rap.h          the application message routing
//   supervisor/spn.h          what the network supervisor tells the library
//
// The supervisor processes so far: the SIM-access supervisor ACC (37, task 11). The others (42..51, task 14) grow here.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "supervisor/acc.h"
#include "supervisor/rap.h"
#include "supervisor/upv_files.h"
#include "supervisor/upv_lib.h"
#include "supervisor/upv_numbers.h"
#include "supervisor/upv_trace.h"

constexpr t_ProcessName ACC_PROCESS = 37;

// Hands a SIM error answer (t_sap_MobiErr layout) on to ACC as SPV_SIM_ERROR_IND {cause
// select, decoded cause, confirmation, SW1, SW2} from `from`, except an error 0x94 0x02 on
// the capability file; returns the decoded cause. The caller keeps its message.
u8 acc2_101ForwSimError(t_ProcessName from, const t_MsgHeader* error, u8 confirmation = 0);

// The library's own data back to its power-on values (trace counters and ring pointer,
// floating digits, the number hook), as the handset's data sections are set up at every
// start; the start-up runs it with the other libraries' data.
void upv_InitLibraryData();

// The SIM-access supervisor itself: supervisor/acc.h.
