// What layer 1's process (l1a_task.cpp, task 1) and its frame routine (l1s_frame.cpp, the
// frame interrupt) share: the work the process hands the routine, and the routine's way
// of reporting. The process changes the work only with interrupts masked
// (l1s_SetWork); the routine reads it once per frame.
#pragma once

#include "layer1/l1a.h"

// What the frame routine does, frame after frame.
enum L1Work : u8 {
  L1W_NONE,    // nothing planned (after PH_INIT_REQ)
  L1W_POWER,   // a power scan
  L1W_SYNC,    // FCCH and SCH search on the serving carrier, then its BCCH
  L1W_BCCH,    // every BCCH normal block of the serving carrier
  L1W_IDLE,    // paging blocks, ordered system information, measurements, sleep
  L1W_CCCH,    // every CCCH block, and access bursts while asked
};

struct L1Context {
  u16 arfcn;       // 0xFFFF: free
  u8 near;         // 1 near (synchronised and read), 0 far (level only)
  u8 synced;       // the near carrier's BSIC is known
  u8 bsic;
  u8 samples;      // levels taken so far (up to the schedule's count)
  u8 level[4];     // the last levels (RXLEV), oldest first
  u8 tries;        // synchronisation attempts
};

struct L1Request {
  u8 work;                 // L1Work
  t_ProcessIdentity client;  // where indications go
  // power scan
  u8 band;
  u16 n_carriers;
  u16 carriers[L1_POWER_MAX];
  // the serving carrier
  u16 arfcn;
  // system information wanted (TCs of BCCH normal, bit n: TC n)
  u8 si_tcs;
  // paging
  u8 page_mode;
  u8 no_multi;
  u8 idx;
  u8 ag_res;
  u8 ccch_conf;
  u8 pa_mfrms;  // BS_PA_MFRMS itself (2 .. 9)
  // random access
  u8 send_rach;
  u8 max_retrans;   // field value 0..3
  u8 tx_integer;    // field value 0..15
  u8 rand_size;
  u16 burst_data;
  u8 burst_type;
  u8 rach_pw;
};

// Hands the routine new work (copies it, with interrupts masked). Keeps the serving
// carrier's synchronisation when the work stays on the carrier it was reached on.
void l1s_SetWork(const L1Request& r);
// Stops the access bursts (PH_STOP_RACH_REQ).
void l1s_StopRach();
// The measurement contexts: applies one change.
void l1s_Context(u16 arfcn, u8 action);

// A primitive to the client, from the process or the frame interrupt.
void l1s_Send(t_ProcessIdentity to, t_OperationType op, const void* body, u32 size);

// The routine's data to its power-on values (layer 1's task, at every start).
void l1s_InitWork();
