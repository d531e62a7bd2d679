// What layer 1's process (l1a_task.cpp, task 1) and its frame routine (l1s_frame.cpp, the
// frame interrupt) share: the work the process hands the routine, and the routine's way
// of reporting. The process changes the work only with interrupts masked
// (l1s_SetWork); the routine reads it once per frame.
#pragma once

#include "l1s_channels.h"
#include "layer1/l1a.h"

// What the frame routine does, frame after frame.
enum L1Work : u8 {
  L1W_NONE,    // nothing planned (after PH_INIT_REQ)
  L1W_POWER,   // a power scan
  L1W_SYNC,    // FCCH and SCH search on the serving carrier, then its BCCH
  L1W_BCCH,    // every BCCH normal block of the serving carrier
  L1W_IDLE,    // paging blocks, ordered system information, measurements, sleep
  L1W_CCCH,    // every CCCH block, and access bursts while asked
  L1W_DEDI,    // a dedicated channel: its blocks both ways, measurement reports
};

// Dedicated channels by kind; the blocks' places are in l1s_channels.cpp.
enum L1ChanKind : u8 { L1K_SDCCH4, L1K_SDCCH8, L1K_TCHF, L1K_TCHH };
inline bool l1s_IsTraffic(u8 kind) { return kind == L1K_TCHF || kind == L1K_TCHH; }

struct L1Channel {
  u8 kind;          // L1ChanKind
  u16 bcch;         // the cell's BCCH carrier (its timing)
  u16 arfcn;        // the channel's carrier (hopping: the first of its allocation)
  u8 tn;
  u8 sub;
  u8 tsc;
  // Hopping (nb_freq above 1): the mobile allocation in RR's order, MAIO and HSN; each
  // frame's carrier is l1s_Carrier's.
  u8 nb_freq;
  u8 maio;
  u8 hsn;
  u16 ma[L1_MA_MAX];
};

struct L1Context {
  u16 arfcn;       // 0xFFFF: free
  u8 near;         // 1 near (synchronised and read), 0 far (level only)
  u8 synced;       // the near carrier's BSIC is known
  u8 bsic;
  u8 samples;      // levels taken so far (up to the schedule's count)
  u8 level[4];     // the last levels (RXLEV), oldest first
  u8 tries;        // synchronisation attempts
  u8 si_read;      // BCCH blocks of the near carrier read so far (bit n: TC n)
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
  // system information wanted, by kind
  L1SiOrder si[L1_SI_KINDS];
  // paging
  u8 page_mode;
  u8 no_multi;
  u8 idx;
  u8 ag_res;
  u8 ccch_conf;
  u8 ccch_tn;   // the timeslot of the CCCH group
  u8 pa_mfrms;  // BS_PA_MFRMS itself (2 .. 9)
  // random access
  u8 send_rach;
  u8 max_retrans;   // field value 0..3
  u8 tx_integer;    // field value 0..15
  u8 rand_size;
  u16 burst_data;
  u8 burst_type;
  u8 rach_pw;
  // dedicated channel
  L1Channel chan;
  u8 tx_power;      // ordered power control level
  u8 ta;            // timing advance (bits)
  u8 rlt;           // radio link timeout: SACCH blocks
  u8 handover;      // 0 none; else access bursts on the new channel first
  u8 ho_ref;        // their content
  u8 enhanced;      // PH_ENHANCED_MEAS_IND as well
  u8 chan_mode;     // MapConf's channel mode: 0 signalling only, 1 speech full rate, ...
};

// Hands the routine new work (copies it, with interrupts masked). Keeps the serving
// carrier's synchronisation when the work stays on the carrier it was reached on.
void l1s_SetWork(const L1Request& r);
// Stops the access bursts (PH_STOP_RACH_REQ).
void l1s_StopRach();
// A new order of system information on the serving carrier (PH_SYS_DECODE_REQ), the work
// under way going on.
void l1s_SetSiOrder(const L1SiOrder* order);
// The dedicated half's requests taken by the routine (with interrupts masked). A new
// dedicated channel; while one runs, the one left is kept for l1s_Reestablish.
void l1s_SetDedicated(const L1Request& r);
// Ciphering from the next frame on (mode 0 off, 1 on; the key's eight octets).
void l1s_SetCiphering(u8 mode, u8 algo, const u8* key);
void l1s_HandoverEnd(u8 ta);
// Back to the channel before the handover; false when there is none.
bool l1s_Reestablish(u16* bcch);
void l1s_SetRlt(u8 rlt);
// New frequencies and TSC for the channel from the starting time (0xFFFF: the next frame);
// `keep` leaves the frequencies as they are. With `confirm`, PH_MOD_ALLOC_CNF goes to
// `client` when they are in use. A new dedicated channel forgets a change not yet made.
void l1s_ModAlloc(const L1Channel& freq, bool keep, u16 start, bool confirm, t_ProcessIdentity client);
// The channel's mode, TSC, MAIO and HSN from the next frame; false when no dedicated
// channel runs.
bool l1s_ModChannel(u8 tsc, u8 maio, u8 hsn, u8 mode);
// The DSP's test loop (PH_TEST_MODE_REQ); false when no traffic channel runs.
bool l1s_TestLoop(u16 mode);
// Cell broadcast in idle mode: the CBCH and its slots to read (bit n: slot n of the
// 8-multiframe cycle), or none to stop; the rest of the message under way skipped.
void l1s_Cbch(const L1Channel* c, u8 slots, t_ProcessIdentity client);
void l1s_CbchSkip();
void l1s_SetEnhanced(u8 on);
// The measurement contexts: applies one change.
void l1s_Context(u16 arfcn, u8 action);

// A primitive to the client, from the process or the frame interrupt.
void l1s_Send(t_ProcessIdentity to, t_OperationType op, const void* body, u32 size);

// The routine's data to its power-on values (layer 1's task, at every start).
void l1s_InitWork();
