// The cause the applications get for a SIM access error (see supervisor/upv_lib.h).
//
// A cause that the card gave (cause select 0x47) is decoded from SW1 SW2 of GSM 11.11;
// any other keeps SW1 (the SIM access process's own reason) with bit 7 set. A cause about
// the IMSI, the access class or the administrative data file also gets bit 7.
#include "supervisor/upv.h"
#include "upv_internal.h"

namespace {

// SW1 SW2 pairs and their causes; SW2 0xFF: any SW2.
struct t_upv_SwCause {
  u8 v_Sw1;
  u8 v_Sw2;
  u8 v_Cause;
};
constexpr u8 kAnySw2 = 0xFF;
constexpr t_upv_SwCause a_upv_SwCauses[] = {
    {0x67, kAnySw2, 0x87},  // wrong length
    {0x6B, kAnySw2, 0x87},  // wrong parameters
    {0x6D, kAnySw2, 0x87},  // unknown instruction
    {0x6E, kAnySw2, 0x87},  // wrong class
    {0x92, 0x40, 1},        // memory problem
    {0x93, 0x00, 13},       // toolkit busy
    {0x94, 0x04, 2},        // file or pattern not found
    {0x98, 0x02, 3},        // no code initialised
    {0x98, 0x04, 10},       // access condition not fulfilled
    {0x98, 0x40, 10},       // code blocked
    {0x98, 0x08, 4},        // in contradiction with the code status
    {0x98, 0x10, 5},        // in contradiction with invalidation
    {0x98, 0x50, 6},        // increase refused
};
// The report when the SW2 of a known SW1 is unexpected; any other SW1: 0x66005A04.
struct t_upv_SwReport {
  u8 v_Sw1;
  u32 v_Code;
};
constexpr t_upv_SwReport a_upv_SwReports[] = {
    {0x92, 0x66005A00}, {0x93, 0x66005A01}, {0x94, 0x66005A02}, {0x98, 0x66005A03}};
constexpr u32 kOtherSw1 = 0x66005A04;

// The SMS, SMS status report, SMS parameter and SMS status files: a 6F answer is cause 7.
bool sms_file(u8 index) {
  return index == UPV_IDX_SMS || index == UPV_IDX_SMSR || index == UPV_IDX_SMSP || index == UPV_IDX_SMSS;
}

}  // namespace

u8 upv0_90DecodeSimErrorCause(const t_sap_MobiErr* error) {
  if (error->v_CauseSelect != UPV_SIM_CAUSE_SELECT) return static_cast<u8>(error->v_Sw1 | 0x80);
  u8 cause = 0;
  if (error->v_Sw1 == 0x6F) {
    cause = sms_file(error->v_IndexId) ? 7 : 0x87;
  } else {
    bool found = false;
    bool known_sw1 = false;
    for (const t_upv_SwCause& row : a_upv_SwCauses) {
      if (row.v_Sw1 != error->v_Sw1) continue;
      known_sw1 = true;
      if (row.v_Sw2 == kAnySw2 || row.v_Sw2 == error->v_Sw2) {
        cause = row.v_Cause;
        found = true;
        break;
      }
    }
    if (!found) {
      u32 code = kOtherSw1;
      if (known_sw1) {
        for (const t_upv_SwReport& r : a_upv_SwReports) {
          if (r.v_Sw1 == error->v_Sw1) code = r.v_Code;
        }
      }
      upv_ReportNonFatal(code);
      cause = 0;
    }
  }
  if (error->v_IndexId == UPV_IDX_IMSI || error->v_IndexId == UPV_IDX_ACC || error->v_IndexId == UPV_IDX_AD) {
    cause = static_cast<u8>(cause | 0x80);
  }
  return cause;
}
