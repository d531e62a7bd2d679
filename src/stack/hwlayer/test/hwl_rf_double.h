// A recording stand-in for the RF sequencer's scheduling entries that the burst and block
// control calls (hwl_internal.h), for the tests of those controls until the sequencer's
// scheduling joins the layer: each reservation is kept with its window and masks, and the
// gain it answers is the test's. Single receive windows and single transmit slots are also
// programmed for the DSP model (the register words of the channel, one event list at the
// record's start date), so that tests reach the air; a multislot burst is programmed as
// one window or slot at its record's start (the slot pattern is the DSP's).
#pragma once

#include <vector>

#include "base/types.h"

struct HwlRfReservation {
  u32 kind;
  u8 window;
  u16 arfcn;   // of the burst's RF record (0xFFFF: none)
  u8 band;
  u8 rx_mask[4];
  u8 timing_advance;
};
extern std::vector<HwlRfReservation> g_rf_reservations;
extern s16 g_rf_gain;          // the gain reference every reception answers
extern std::vector<u8> g_rf_dtx;             // hwlrf2_1SetDtx values, in order
extern std::vector<u8> g_rf_reduced_paging;  // hwlrf2_2SetReducePaging values
extern u32 g_rf_afc_resets;    // hwlrf2_5UpdateCDAC then hwlrf1_4ResetAfc
// Back to no reservation, gain 0 (every test's start).
void rf_double_reset();
