// The call application's DTMF request, as the look's editors use it.
#pragma once

#include "base/types.h"

// Tone codes: 12 the digit 0, 13..21 the digits 1..9, 22 star, 23 hash; any other code is
// no tone.
constexpr u8 CAL_DTMF_0 = 12, CAL_DTMF_1 = 13, CAL_DTMF_STAR = 22, CAL_DTMF_HASH = 23;
// Starts the tone of `v_Code` on the current call: APPI_CALL_DTMF_REQ (start) to the call
// supervisor in the look's name. Returns 1 when a request was sent, 0 for no tone.
u8 cal1_22DtmfReq(u8 v_Code);
