// RR's test kit: RR (task 3) on the process kit over layer 1 (task 1), the hardware layer
// and the DSP model, the test cells in lockstep on the radio port, LAPDm (1, task 2) or its
// double, and doubles of the MM coordinator (16) and the parameter manager (113). A filter
// on the cells' downlink lets a test lose bursts or blocks.
#pragma once

#include <functional>
#include <vector>

#include "cell/test_cell.h"
#include "kernel/rtk.h"
#include "process_kit.h"

namespace rrk {

constexpr t_ProcessName kMm = 16;
constexpr u64 kFrameNs = 4615ull * VTIME_NS_PER_US;
// PLMN 001-01 as a LAI codes it.
constexpr u8 kPlmn00101[3] = {0x00, 0xF1, 0x10};
// The SIM's IMSI 001010123456789 as RR_ACT_REQ carries it (odd, type 1).
constexpr u8 kImsi[8] = {0x09, 0x10, 0x10, 0x10, 0x32, 0x54, 0x76, 0x98};

// A downlink datagram the test drops (true: dropped): GSMTAP type, sub-type, carrier.
extern std::function<bool(u8 type, u8 sub_type, u16 arfcn)> g_drop;

// What the doubles received, stamped with the virtual time.
struct Timed {
  u64 ns;
  t_OperationType op;
  std::vector<u8> bytes;
};
extern std::vector<Timed> g_trace;

// With `lapdm` the real L2M runs on task 2 (dedicated channels end to end), else a double.
void Boot(const std::vector<CellConfig>& cells, bool lapdm = false);
void Close();
Cell* CellAt(u32 i);
// RR_ACT_REQ from MM's double: the IMSI above, access class 3, sequence number 7.
void ActReq(const u8* plmn = kPlmn00101);
bool RunUntil(const std::function<bool()>& cond, u32 max_frames);
const t_OperationDescriptor* RrState();
// The camped carrier (0xFFFF none), read in RR's data.
u16 CampedArfcn();
// A cell of the test network: its BSIC from the carrier, its identity the carrier.
CellConfig MakeCell(u16 arfcn, s8 dbm, u16 mnc = 1, u16 lac = 1);

}  // namespace rrk
