// The network supervisor's values that the library reads (see supervisor/spn.h): first
// slice.
#include "supervisor/spn.h"
#include "upv_internal.h"

u16 v_spn_VisitedMcc = SPN_NO_PLMN;
u16 v_spn_VisitedMnc = SPN_NO_PLMN;

void spn_InitData() {
  v_spn_VisitedMcc = SPN_NO_PLMN;
  v_spn_VisitedMnc = SPN_NO_PLMN;
}

u16 spn1_141GetVisitedMcc() { return v_spn_VisitedMcc; }
u16 spn1_142GetVisitedMnc() { return v_spn_VisitedMnc; }
