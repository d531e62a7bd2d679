// The AS-to-NAS exchange: every message between the NAS processes (the MM coordinator 16,
// circuit MM 14, GPRS MM 15) and the access stratum passes here. It completes the header,
// chooses the receiver by operation, maps the packet side of the RR service onto LLC
// management (13), the MAC (2) and the downlink RLC (7), and copies the layer-3 PDU of data
// messages into the message's trace area. It keeps no state and runs in its caller's task.
//
// Messages are kernel blocks handed over on sending. A message the exchange refuses or
// does not know is released here, once; the caller never touches it again.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName AS_RR_PROCESS = 3;
constexpr t_ProcessName AS_MAC_PROCESS = 2;
constexpr t_ProcessName AS_RLD_PROCESS = 7;
constexpr t_ProcessName AS_LLM_PROCESS = 13;
constexpr t_ProcessName AS_CMM_PROCESS = 14;
constexpr t_ProcessName AS_GMM_PROCESS = 15;
constexpr t_ProcessName AS_MMM_PROCESS = 16;

enum : t_OperationType {
  LLM_ASSIGN_REQ = 0x0D00,
  LLM_UNITDATA_REQ = 0x0D08,
  LLM_UNITDATA_IND = 0x0D0B,
  LLM_TRIGGER_REQ = 0x0D10,
  LLM_SUSPEND_REQ = 0x0D18,
  LLM_SUSPEND_CNF = 0x0D19,
  LLM_RESUME_REQ = 0x0D20,
  LLM_STATUS_IND = 0x0D2B,
  LLM_FLUSH_BUFFER_REQ = 0x0D30,
  RAG_TEST_MODE_REQ = 0x02C0,
  RR_PCCCH_PACKET_PAGING_IND = 0x075B,
};

// Message layouts the exchange reads and builds (octet offsets in the whole message; words
// little-endian; a PDU pointer is the bus address of its block).
constexpr u16 LLM_ASSIGN_REQ_LENGTH = 24;        // 8 Kc[8], 16 TLLI, 20 algorithm, 21 radio priority, 22 peak
constexpr u16 LLM_UNITDATA_REQ_LENGTH = 28;      // 8 frame, 12 length, 14 trigger cause, 15 ciphering,
                                                 // 16 protected mode, 25 trace
constexpr u16 LLM_TRIGGER_REQ_LENGTH = 12;       // 8 trigger cause
constexpr u16 LLM_UNITDATA_IND_TRACE = 21;       // 8 TLLI, 12 frame, 16 length, 18 offset, 19 SAPI, 20 ciphering

// NAS to AS: sets transmitter, operation and length (by operation) and routes.
u8 as01_04sendMsgNASToAS(t_ProcessName transmitter, t_OperationType operation, void* message);
u8 as01_01sendFilledMsgNASToAS(void* message);
// AS to NAS: sets RR as transmitter and the operation, and routes.
u8 as01_03sendMsgASToNAS(t_OperationType operation, void* message);
u8 as01_02sendFilledMsgASToNAS(void* message);
// Trace bytes a message needs for a PDU of `length` (0 and a report for other operations).
u16 as03_01GetTraceLength(t_OperationType operation, u16 length);
void as03_02TracePDU(void* message, u16 length, u8 offset);
