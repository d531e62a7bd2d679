// The trace process TD_SC (process 66, a state machine hosted by task 17): what the
// kernel configuration and the processes that talk to it need.
//
// At power-on the environment process asks it to initialise (TRA_INIT_REQ); it opens a
// link through MIS on the serial line or USB, takes the PC tool's commands from that link,
// keeps the trace filters and drains the trace circular buffer to the link driver. Any
// process may stop and restart the trace output (MOBI_TRA_STOP_REQ, MOBI_TRA_RESTART_REQ,
// answered with the matching confirm).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "trace/trace.h"

// The initialiser run by task 17 before its process loop: creates instance 0 of the
// process, initialises the trace pools, empties the circular buffer and allocates the
// filter lists.
void tra12_1TraceInstanceInit();

// The two states; s_tra_INIT is the initial state.
extern const t_OperationDescriptor s_tra_INIT[];
extern const t_OperationDescriptor s_tra_OPEN[];
// The name of a state of the trace process ("s_tra_INIT"), or "?".
const char* tra_StateName(const t_OperationDescriptor* state);
// The trace process's names for the trace: its states and the operations it receives.
extern const t_ProcessNames s_NAMES_TD_SC;

// TRA_INIT_REQ (from the environment process).
typedef struct st_tra_InitReq {
  t_MsgHeader s_Header;
  u8 v_PCPresence;       // 0 no PC tool, 2 tool on the serial line, 3 tool on USB
  u8 v_PCPresence_byte;  // the trace type: 'a', 'b' or 'c' ('a' and 'c' write records)
} t_tra_InitReq;

// TRA_INIT_CNF, MOBI_TRA_STOP_CNF and MOBI_TRA_RESTART_CNF carry only the header.

// TRA_STATIC_EMBEDDED_CONFIG_IND (to the owner of a static configuration) and the owner's
// TRA_STATIC_EMBEDDED_CONFIG_RSP: v_Length bytes of the configuration stream at
// TRA_STATIC_STREAM_OFFSET from the message start.
typedef struct st_tra_StaticEmbeddedConfig {
  t_MsgHeader s_Header;
  u16 v_Length;
  u8 v_OwnerProcess;
} t_tra_StaticEmbeddedConfig;
constexpr u32 TRA_STATIC_STREAM_OFFSET = (sizeof(t_tra_StaticEmbeddedConfig) + 3) & ~3u;
