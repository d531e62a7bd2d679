// The supervisor's side: the registration state record and the answers and indications
// that carry it.
#include <cstring>

#include "mm/guf.h"
#include "mmm_internal.h"

namespace {

bool ps_not_requested() { return v_mmm_NoPSReason == MMM_NOT_REQUESTED; }
bool cs_not_requested() { return v_mmm_NoCSReason == MMM_NOT_REQUESTED; }

u8 band_code() { return v_mmm_CurrentBand == 2 ? 1 : v_mmm_CurrentBand == 4 ? 2 : v_mmm_CurrentBand == 8 ? 3 : 0; }

void not_requested_ps(u8* r, u8 reason) {
  r[3] = (v_mmm_SpvNotificationType != 3 && reason != 0 && reason != 2) ? 0x80 : 7;
  r[4] = r[5] = 0;
}

// The record as parameters: seven u8, the cell (u16), presence, the PLMN (length 3 and its
// bytes), the LAC (u16), RAC and the home relation.
u8 record_params(const u8* r, t_guf_EncodeParam* p) {
  for (u8 i = 0; i < 7; ++i) p[i] = {r[i], nullptr, 0};
  p[7] = {u32(r[7] << 8 | r[8]), nullptr, 0};
  p[8] = {r[9], nullptr, 0};
  p[9] = {0, r + 10, 3};
  p[10] = {u32(r[14] << 8 | r[15]), nullptr, 0};
  p[11] = {r[16], nullptr, 0};
  p[12] = {r[17], nullptr, 0};
  return 13;
}

void send_record(t_OperationType op, const u8* r, u8 withSequence) {
  t_guf_EncodeParam p[14];
  u8 n = 0;
  if (withSequence != 0) p[n++] = {v_mmm_SequenceNumberSPV, nullptr, 0};
  n = u8(n + record_params(r, p + n));
  t_MsgHeader* m = guf3_8CapiBuildMsg(op, p, n);
  if (m != nullptr) Rtk05_5SendMsgPrioToProcess(MMM_PROCESS, MMM_SPN_PROCESS, op, m);
}

}  // namespace

void mmm95_01BuildStateRecord(u8 reason, u8 error, u8* r) {
  std::memset(r, 0xFF, 18);
  const bool noCell = v_mmm_CellIdentity == MMM_NO_CELL;
  const u8 service = v_mmm_RequestedService;
  if (noCell) {
    r[0] = v_mmm_EmergencyCallPossible != 0 ? 1 : 0;
    r[1] = 0x41;
    r[2] = 0x11;
    if (v_mmm_GmmUpdateStatus == 5 || ps_not_requested()) {
      not_requested_ps(r, reason);
    } else {
      r[3] = 7;
      r[4] = 0x41;
      r[5] = 0x33;
    }
  } else {
    // Circuit part.
    if (v_mmm_Nmo == 2 && service == 5) {
      r[0] = 0, r[1] = 0x41, r[2] = 0x31;
    } else if (v_mmm_CmmUpdateStatus == 5 || cs_not_requested()) {
      r[0] = (v_mmm_SpvNotificationType == 3 || reason == 1 || reason == 2) ? 0 : 0x80;
      r[1] = r[2] = 0;
    } else if (v_mmm_CmmUpdateStatus != 0) {
      r[0] = v_mmm_CmmUpdateStatus == 1 ? 3 : 1;
      r[1] = v_mmm_RejectCauseSelectCS;
      r[2] = v_mmm_RejectCauseCS;
    } else if (v_mmm_SpvNotificationType == 2 && !mmm_PlmnEqualBytes(reinterpret_cast<const u8*>(&s_mmm_SelectedPlmn),
                                                                       s_mmm_LastStoredLai.a_Plmn)) {
      r[0] = 3, r[1] = r[2] = 0;
    } else if (v_mmm_RejectCauseCS == 56) {
      r[0] = 1, r[1] = v_mmm_RejectCauseSelectCS, r[2] = 0x11;
    } else {
      r[0] = 2, r[1] = r[2] = 0;
    }
    // Packet part.
    const u8 ps = v_mmm_GmmUpdateStatus;
    if ((v_mmm_Nmo == 2 || v_mmm_Nmo == 254) && service == 4 && v_mmm_RejectCausePS == 0) {
      r[3] = 7, r[4] = 0x41, r[5] = 0x32;
    } else if (ps == 4) {
      r[3] = 0x10, r[4] = r[5] = 0;
    } else if (v_mmm_Nmo == 255 && !ps_not_requested() && ps != 5) {
      r[3] = 7, r[4] = 0x41, r[5] = 0x33;
    } else if (ps == 1 && v_mmm_RejectCausePS == 12) {
      r[3] = 7, r[4] = v_mmm_RejectCauseSelectPS, r[5] = 12;
    } else if (ps == 5 || ps_not_requested()) {
      not_requested_ps(r, reason);
    } else if (ps == 3) {
      r[3] = 7, r[4] = v_mmm_RejectCauseSelectPS, r[5] = v_mmm_RejectCausePS;
    } else if (ps != 0) {
      r[3] = reason != 0 ? 5 : 7, r[4] = v_mmm_RejectCauseSelectPS, r[5] = v_mmm_RejectCausePS;
    } else if (v_mmm_RejectCausePS == 56) {
      r[3] = 7, r[4] = v_mmm_RejectCauseSelectPS, r[5] = 0x33;
    } else {
      r[3] = 4;
      const bool quiet = (v_mmm_GmmUpdateProcedureNature == 1 && std::memcmp(&s_mmm_Rai, &s_mmm_SimPsRai, 6) == 0) ||
                         v_mmm_RejectCausePS == 0 || v_mmm_RejectCausePS == 54;
      r[4] = quiet ? 0 : v_mmm_RejectCauseSelectPS;
      r[5] = quiet ? 0 : v_mmm_RejectCausePS;
    }
  }
  if (error != 0) r[1] = 0x41, r[2] = 0x3D, r[4] = 0x41, r[5] = 0x3D;
  r[6] = band_code();
  const u32 cell = (!noCell && service != 0) ? v_mmm_CellIdentity : v_mmm_EmergencyCellIdentity;
  r[7] = u8(cell >> 8);
  r[8] = u8(cell);
  r[9] = (!noCell && v_mmm_Nmo != 255) ? 1 : 0;
  const t_mmm_Rai& rai = (service != 0 && !noCell) ? s_mmm_Rai : s_mmm_EmergencyRai;
  std::memcpy(r + 10, rai.a_Plmn, 3);
  r[13] = 0x80;
  r[14] = rai.a_Lac[0];
  r[15] = rai.a_Lac[1];
  r[16] = rai.v_Rac;
  if (service == 0) r[3] = 0x80, r[4] = r[5] = 0;
  if (noCell) {
    r[17] = 0xFF;
  } else if (mmm_IsHplmn(s_mmm_SelectedPlmn)) {
    r[17] = 0;
  } else {
    r[17] = mmm_IsEquivalent(s_mmm_HomePlmn) ? 1 : 2;
  }
}

void mmm95_03SendCapiRegStateIndOrRegistrationCnf(u8 reason) {
  if (v_mmm_SpvNotificationType == 2) {
    if (v_mmm_RegistrationMode == 1 && v_mmm_ManualRegistration == 1 && v_mmm_CmEndOfProcNotErr == 0) return;
    mmm95_04SendModeCnf(CAPI_REG_SET_PLMN_MODE_CNF, 0);
    return;
  }
  if (v_mmm_SpvNotificationType == 3) {
    mmm95_04SendModeCnf(CAPI_REG_SWITCH_SERVICE_CNF, 0);
    return;
  }
  u8 r[18];
  mmm95_01BuildStateRecord(reason, 0, r);
  const u32 type = v_mmm_SpvNotificationType;
  v_mmm_SpvNotificationType = 1;
  if (v_mmm_LastSpvRecordValid != 0 && std::memcmp(r, a_mmm_LastSpvNotificationMessage, 18) == 0 &&
      v_mmm_NeedToSendSpvNoti != 1) {
    return;  // the same news again
  }
  v_mmm_NeedToSendSpvNoti = type == 4 ? 1 : 0;
  std::memcpy(a_mmm_LastSpvNotificationMessage, r, 18);
  v_mmm_LastSpvRecordValid = 1;
  if (type == 0) {
    send_record(CAPI_REG_REGISTRATION_CNF, r, 1);
  } else if (type == 4) {
    send_record(CAPI_REG_SIM_REFRESH_CNF, r, 0);
  } else {
    send_record(CAPI_REG_STATE_IND, r, 0);
  }
}

// The mode-change and service-switch answers, built with reason 3.
void mmm95_04SendModeCnf(t_OperationType op, u8 error) {
  u8 r[18];
  mmm95_01BuildStateRecord(3, error, r);
  if (error == 0) {
    std::memcpy(a_mmm_LastSpvNotificationMessage, r, 18);
    v_mmm_LastSpvRecordValid = 1;
    v_mmm_SpvNotificationType = 1;
  }
  send_record(op, r, op == CAPI_REG_SWITCH_SERVICE_CNF ? 1 : 0);
}

void mmm95_05SendEmpty(t_OperationType op) {
  t_MsgHeader* m = guf3_8CapiBuildMsg(op, nullptr, 0);
  if (m != nullptr) Rtk05_2SendMsgToProcess(MMM_PROCESS, MMM_SPN_PROCESS, op, m);
}
