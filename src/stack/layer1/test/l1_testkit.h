// Layer 1's test kit: its process in task 1 on the process kit, over the hardware layer
// started as the environment process starts it (the frame routine installed), the DSP
// model's radio port in lockstep with test cells, and a double of RR (process 3) that
// logs the indications. A filter on the cells' downlink lets a test lose a block.
#pragma once

#include <cstring>
#include <functional>
#include <vector>

#include "base/types.h"
#include "cell/test_cell.h"
#include "layer1/l1a.h"
#include "process_kit.h"

namespace l1k {

constexpr u32 kFirstFn = 49200;
constexpr t_ProcessName kRr = 3;

struct CellSpec {
  u16 arfcn;
  u8 bsic;
  s8 level_dbm;
  u8 timing_advance = 0;
  bool cbch = false;
};

// Boots, lets the hardware layer start (the DSP's boot), then opens the cells. With
// `power_manager` the background task runs the power manager's passes, which put the
// phone in deep sleep (the frame interrupts stopped) for the frames layer 1 allows.
void Boot(const std::vector<CellSpec>& cells, bool power_manager = false);
void Close();
Cell* CellAt(u32 i);

// The network's frame number now.
u32 NetworkFn();

// A downlink datagram the test drops (true: dropped), or none.
extern std::function<bool(u8 type, u8 sub_type, u16 arfcn, u32 fn)> g_drop;

// A request from RR's double; its body copied in.
template <typename T>
void Request(t_OperationType op, const T& body) {
  kit_Send(kRr, L1_PROCESS, op, static_cast<u32>(sizeof(t_MsgHeader) + sizeof(T)),
           [body](u8* m) { std::memcpy(m + sizeof(t_MsgHeader), &body, sizeof(T)); });
}
void Request(t_OperationType op);

// What RR's double received, bodies decoded.
template <typename T>
std::vector<T> Received(t_OperationType op) {
  std::vector<T> out;
  for (const KitMessage& m : kit_Received(kRr, op)) {
    T t{};
    const size_t n = m.bytes.size() - sizeof(t_MsgHeader);
    std::memcpy(&t, m.bytes.data() + sizeof(t_MsgHeader), n < sizeof(T) ? n : sizeof(T));
    out.push_back(t);
  }
  return out;
}

// Runs until RR's double has `count` messages of `op` (false after `max_frames`).
bool RunUntilReceived(t_OperationType op, u32 count, u32 max_frames);
void RunFrames(u32 frames);

// LAPDm's side of the data path: its transmit queues given to layer 1, the T200 starts
// layer 1 reports. fifo 0 the SAPI 0 queue, 1 the SACCH's UI buffer, 2 the SAPI 3 queue.
void LapdmOpen();
void LapdmQueue(u8 fifo, u8 chan_type, u16 t200_ref, const std::vector<u8>& frame);
const std::vector<Ph_DataReq_t>& LapdmStarted();

// A dedicated channel request on a cell's carrier (one carrier, no hopping, synchronised,
// RADIO-LINK-TIMEOUT field 3, TSC 5, ciphering unchanged).
Ph_DedicatedReq_t DediReq(u16 bcch, u8 tn, u8 sub, u8 map_conf);
// Camps on carrier 10 with carriers 20 and 30 as near neighbours, makes an access the cell
// answers, then takes SDCCH/4 sub-channel 0 there; false when a step does not come.
bool ToSdcch();
// Synchronises on carrier 10 and camps there (paging in odd multiframes, frames 16..19).
bool CampOn10();

// The paging request the cells send, with a page mode.
std::vector<u8> PagingRequest(u8 page_mode);

}  // namespace l1k
