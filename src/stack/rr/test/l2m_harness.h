// L2M on the kernel (task 2) beside a double of RR (process 3), linked over a lossy air to a
// network-side LAPDm entity of libosmocore. The harness stands in for layer 1 on a dedicated
// SDCCH with its SACCH: at every block it takes the handset's next uplink frame from L2M's
// transmit queues as layer 1 does (calling the T200 start callback as the frame leaves) and
// gives it to the network entity, and takes the network's next frame and hands it to L2M as
// PH_DATA_IND through the instance callback. Either frame may be lost by the pattern.
// Virtual time drives both sides: libosmocore's clock is overridden and advanced with the
// machine's.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/types.h"
#include "kernel/rtk.h"

namespace l2mh {

constexpr t_ProcessName kRr = 3;

struct NetEvent {
  u8 msg_type;          // RSL RLL message type (EST_IND 0x06, DATA_IND 0x0B, ...)
  u8 link_id;           // 0x00 SAPI 0, 0x03 SAPI 3, 0x40 SACCH
  std::vector<u8> l3;   // the L3 information, if any
};

struct Loss {
  std::set<int> up;     // indexes (from 0) of the handset's non-fill frames that are lost
  std::set<int> down;   // the same for the network's frames
  bool all_up_after = false;  // from `up_from` on, every uplink frame is lost
  int up_from = 0;
};

void Boot(const Loss& loss = {});
void Close();
void SetLoss(const Loss& loss);
// Runs `blocks` SDCCH blocks (every fourth carries a SACCH block too).
void RunBlocks(int blocks);
// Runs until cond or max blocks.
bool RunUntil(const std::function<bool()>& cond, int max_blocks = 400);

// RR's requests to an instance (0 SAPI 0, 1 SAPI 3).
void ToL2m(u8 instance, t_OperationType op, const std::vector<u8>& body = {});
void Establish(const std::vector<u8>& initial);          // SAPI 0 on SDCCH
void DataReq(u8 instance, const std::vector<u8>& l3);
// The network's requests (RSL RLL): data on a link, unit data, establishment of SAPI 3.
void NetData(u8 link_id, const std::vector<u8>& l3);
void NetUnitData(u8 link_id, const std::vector<u8>& l3);
void NetEstablish(u8 link_id);
// A frame handed to L2M as layer 1 would (dropped when the instance callback says so).
void Inject(u8 chan, const std::vector<u8>& frame);

// What reached each side.
extern std::vector<NetEvent> g_net;
std::vector<NetEvent> NetEvents(u8 msg_type);
extern int g_up_frames;     // non-fill uplink frames taken from the queues
extern int g_down_frames;   // non-fill downlink frames
extern std::vector<std::vector<u8>> g_up_log;    // every non-fill uplink frame
extern std::vector<std::vector<u8>> g_down_log;  // every non-fill downlink frame
extern std::vector<std::pair<u16, u16>> g_up_t200;  // T200Ref and T200Val of each uplink frame
std::vector<std::vector<u8>> Received(t_OperationType op);  // bodies of L2M's messages to RR
const t_OperationDescriptor* State(u8 instance);

}  // namespace l2mh
