// The call table's first slice: the state of each call and the call settings the look's key
// tones read. The call application fills the table when it is built; until then no call is
// in any state unless one is set.
#include "mmi_core/lk_apps.h"

namespace {
constexpr u8 CAL_NB_CALLS = 7;
u8 ga_cal_CallState[CAL_NB_CALLS];  // t_CallState of each call; 0 free
}  // namespace

u8 gv_DtmfSet = 0;
u8 gv_CallStopRingtone = 0;
u8 gv_SendDtmfInCall = 0;

u8 cal4_3IsCallInState(u8 state) {
  for (u8 s : ga_cal_CallState)
    if (s != 0 && s == state) return 1;
  return 0;
}

void cal4_SetCallState(u8 call, u8 state) {
  if (call < CAL_NB_CALLS) ga_cal_CallState[call] = state;
}

void cal4_InitTable() {
  for (u8& s : ga_cal_CallState) s = 0;
  gv_DtmfSet = 0;
  gv_CallStopRingtone = 0;
  gv_SendDtmfInCall = 0;
}
