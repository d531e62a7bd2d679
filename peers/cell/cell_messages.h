// The test cell's messages, coded with libosmocore (system information, paging, immediate
// assignment) or here (LAPDm frame headers, the PDTCH dummy block). Every block is 23
// octets, filled with 2B.
#pragma once

#include <vector>

#include "cell/test_cell.h"

constexpr u32 kBlockBytes = 23;

// System Information 1, 2, 3, 4 or 13 of a cell; empty for another number.
std::vector<u8> msg_system_information(const CellConfig& config, u8 n);
// Instance `index` of the cell's SI2quater (index 0..si2quater_count).
std::vector<u8> msg_si2quater(const CellConfig& config, u8 index);
std::vector<u8> msg_paging_imsi(const char* imsi);
// An immediate assignment of SDCCH/4 sub-channel 0 on timeslot 0 answering access
// reference `ra` sent in frame `fn`.
std::vector<u8> msg_immediate_assignment(const CellConfig& config, u8 ra, u32 fn);
// A paging request type 1 for a TMSI, or with no identity (an idle CCCH block).
std::vector<u8> msg_paging_tmsi(u32 tmsi);
std::vector<u8> msg_paging_empty(u8 page_mode = 0);
// A packet downlink dummy control block carrying `usf`.
std::vector<u8> msg_pdtch_dummy(u8 usf);
// Pads a layer-2 block to 23 octets with 2B (a longer one is cut).
std::vector<u8> msg_padded(const std::vector<u8>& l2);
