// What the network supervisor SPN (48) tells the rest of the supervisor: first slice.
//
// The visited network's codes, as the network supervisor records them from each
// registration primitive (coded as supervisor/upv_numbers.h codes PLMNs; 0xFFFF none).
// The registration handling that sets them joins with the process.
#pragma once

#include "base/types.h"

constexpr u16 SPN_NO_PLMN = 0xFFFF;
extern u16 v_spn_VisitedMcc;
extern u16 v_spn_VisitedMnc;
u16 spn1_141GetVisitedMcc();
u16 spn1_142GetVisitedMnc();
