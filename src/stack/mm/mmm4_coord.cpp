// Coordination of circuit and packet registration: the first registration's decision by
// requested service and network mode, camping reports, the update requests to circuit and
// GPRS MM and their results, the idle-state choice and the pending procedures.
#include <cstring>

#include "mmm_internal.h"

namespace {

bool cs_excluded() { return v_mmm_NoCSReason == MMM_FORBIDDEN || v_mmm_NoCSReason == MMM_NOT_REQUESTED; }
bool ps_excluded() { return v_mmm_NoPSReason == MMM_FORBIDDEN || v_mmm_NoPSReason == MMM_NOT_REQUESTED; }

const t_OperationDescriptor* cs_update(u8 force) {
  mmm55_SendCmmUpdate(force);
  return s_mmm_CsStatusAwaited;
}

}  // namespace

u8 mmm58_ClassOfService(u8 service) { return service == 3 ? 2 : (service == 4 || service == 5) ? 3 : 1; }

void mmm55_SendCmmUpdate(u8 force) {
  u8* m = mmm_New(10);
  std::memcpy(m + 8, s_mmm_Rai.a_Plmn, 3);
  std::memcpy(m + 11, s_mmm_Rai.a_Lac, 2);
  m[13] = v_mmm_NewCampedCell;
  m[14] = v_mmm_AttFlag;
  m[15] = v_mmm_T3212;
  m[16] = force != 0 ? 1 : 0;
  m[17] = force == 129 ? 2 : force != 0 ? 1 : 0;
  v_mmm_NewCampedCell = 0;
  v_mmm_CmmActive = 1;
  if (v_mmm_MmContext == 23) v_mmm_MmContext = 15;
  mmm_Send(MMM_CMM, CMM_UPDATE_PROC_REQ, m);
}

void mmm56_SendGmmUpdate(u8 type, u8 force) {
  v_mmm_GmmUpdateProcSequenceNumber =
      v_mmm_GmmUpdateProcSequenceNumber >= 0xFE ? 0 : u8(v_mmm_GmmUpdateProcSequenceNumber + 1);
  u8* m = mmm_New(16);
  std::memcpy(m + 8, &s_mmm_Rai, 6);
  m[14] = u8(v_mmm_CellIdentity);
  m[15] = u8(v_mmm_CellIdentity >> 8);
  m[16] = type;
  m[17] = v_mmm_PSnewCell == 0xFF ? 0 : v_mmm_PSnewCell;
  m[18] = v_mmm_RrReleaseGprsResumption;
  m[19] = v_mmm_TmsiValidity;
  m[20] = v_mmm_PsDetachOnGoing != 0 && v_mmm_InterruptedAction == 0xFF ? 1 : 0;
  m[21] = v_mmm_GmmUpdateProcSequenceNumber;
  m[22] = force;
  m[23] = 1;
  v_mmm_GmmSuspensionUseful = 1;
  v_mmm_LastGmmUpdateProcedureType = type;
  v_mmm_RrReleaseGprsResumption = 1;
  if (v_mmm_MmContext == 23) v_mmm_MmContext = 16;
  mmm_Send(MMM_GMM, GMM_UPDATE_PROC_REQ, m);
}

void mmm57_SendRrClassReq(u8 rrClass) {
  v_mmm_RrClass = rrClass;
  u8* m = mmm_New(4);
  m[8] = rrClass;
  mmm_SendRr(0x9E68, m);
}

void mmm63_SendInitRequests() {
  u8* c = mmm_New(62);
  // keys (33, none), Kc, IMSI {length, digits}, last stored LAI, TMSI, CS status, period
  std::memcpy(c + 41, &s_mmm_Kc, 9);
  c[50] = v_mmm_ImsiLength;
  std::memcpy(c + 51, a_mmm_Imsi, 8);
  std::memcpy(c + 59, &s_mmm_LastStoredLai, 5);
  std::memcpy(c + 64, a_mmm_Tmsi, 4);
  c[68] = v_mmm_CmmUpdateStatus;
  c[69] = v_mmm_HplmnSearchTimerValue;
  mmm_Send(MMM_CMM, CMM_INIT_REQ, c);
  u8* g = mmm_New(65);
  std::memcpy(g + 41, &s_mmm_GprsKc, 9);
  g[50] = v_mmm_ImsiLength;
  std::memcpy(g + 51, a_mmm_Imsi, 8);
  std::memcpy(g + 59, &s_mmm_SimPsRai, 6);
  std::memcpy(g + 65, a_mmm_Ptmsi, 4);
  std::memcpy(g + 69, a_mmm_PtmsiSignature, 3);
  g[72] = v_mmm_GmmUpdateStatus;
  mmm_Send(MMM_GMM, GMM_INIT_REQ, g);
}

// The report's cell, PLMN, LA and network data into MMM's view (RR_ACT_IND layout).
void mmm52_LocationUpdate(const u8* a) {
  const bool laChange = std::memcmp(s_mmm_Rai.a_Plmn, a + 24, 5) != 0;
  v_mmm_CellIdentity = u32(a[32] | a[33] << 8);
  s_mmm_SelectedPlmn = mmm_Plmn(a + 24);
  std::memcpy(&s_mmm_Rai, a + 24, 6);
  std::memcpy(a_mmm_BaList, a + 8, 16);
  v_mmm_Nmo = a[37];
  v_mmm_MSCRelease = a[38];
  v_mmm_SgsnRelease = a[39];
  v_mmm_AttFlag = a[34];
  v_mmm_T3212 = a[35];
  if (v_mmm_NewCampedCell != 1 || a[36] != 0) v_mmm_NewCampedCell = a[36];
  std::memcpy(&s_mmm_EmergencyRai, a + 24, 6);
  v_mmm_EmergencyCellIdentity = v_mmm_CellIdentity;
  v_mmm_EmergencyCallPossible = 1;
  if (laChange) v_mmm_BaListUpdatePending = 1;
  v_mmm_LaChange = laChange ? 1 : 0;
}

// The first registration after power-on: by requested service and network mode.
const t_OperationDescriptor* mmm53_FirstRegistration(const u8* a) {
  mmm52_LocationUpdate(a);
  if (mmm41_InForbiddenLa(a + 24)) {
    v_mmm_NoCSReason = v_mmm_NoPSReason = MMM_NOT_AVAILABLE;
    mmm95_03SendCapiRegStateIndOrRegistrationCnf(3);
    return s_mmm_IdleCoverageNoService;
  }
  if (v_mmm_NoCSReason == MMM_INITIAL) v_mmm_NoCSReason = MMM_NOT_AVAILABLE;
  if (v_mmm_NoPSReason == MMM_INITIAL) v_mmm_NoPSReason = MMM_NOT_AVAILABLE;
  const u8 service = v_mmm_RequestedService;
  const u8 nmo = v_mmm_Nmo;
  const bool packet = nmo <= 2;
  switch (service) {
    case 1:
      v_mmm_NoPSReason = MMM_NOT_REQUESTED;
      v_mmm_GmmUpdateStatus = 5;
      return cs_update(1);
    case 3:
      if (!packet) return nullptr;
      v_mmm_NoCSReason = MMM_NOT_REQUESTED;
      v_mmm_CmmUpdateStatus = 5;
      mmm56_SendGmmUpdate(0x20, 1);
      return s_mmm_NoCsPsWorking;
    case 4:
    case 5:
      if (!packet) {
        v_mmm_NoPSReason = MMM_NOT_AVAILABLE;
        return cs_update(1);
      }
      if (nmo == 0) {
        mmm56_SendGmmUpdate(0x21, 1);
        return s_mmm_PsWorking;
      }
      if (nmo == 1) {
        v_mmm_PendingProcedure = 15;
        v_mmm_GmmUpdateStatus = 4;
        return cs_update(1);
      }
      if (service == 5) {
        v_mmm_NoCSReason = MMM_NOT_AVAILABLE;
        if (v_mmm_RrClass == 2) {
          mmm56_SendGmmUpdate(0x20, 0);
          return s_mmm_PsWorking;
        }
        v_mmm_PendingProcedure = 15;
        v_mmm_MmContext = 8;
        mmm57_SendRrClassReq(2);
        return s_mmm_RrModeChangeInProgress;
      }
      v_mmm_NoPSReason = MMM_NOT_AVAILABLE;
      if (v_mmm_RrClass == 1) return cs_update(0);
      v_mmm_PendingProcedure = 13;
      v_mmm_Nmo = 254;
      v_mmm_MmContext = 8;
      mmm57_SendRrClassReq(1);
      return s_mmm_RrModeChangeInProgress;
    default:
      mmm_Fatal(0xDD620300 | service);
      return s_mmm_NotValidState;
  }
}

// Later camping reports: a new LA or RA asks the domains that must register.
const t_OperationDescriptor* mmm54_CampingReport(const u8* a) {
  if (v_mmm_MmContext != 0 && v_mmm_MmContext != 1 && v_mmm_MmContext != 4) v_mmm_MmContext = 3;
  const u8 oldNmo = v_mmm_Nmo;
  const bool oldLa = std::memcmp(s_mmm_Rai.a_Plmn, a + 24, 5) == 0;
  if (v_mmm_RrClass != 1 && a[37] == 254) return nullptr;
  mmm52_LocationUpdate(a);
  if (mmm41_InForbiddenLa(a + 24)) {
    v_mmm_NoCSReason = v_mmm_NoPSReason = MMM_NOT_AVAILABLE;
    v_mmm_CmmUpdateStatus = 3;
    v_mmm_RejectCauseCS = 12;
    v_mmm_RejectCauseSelectCS = 0x42;
    mmm95_03SendCapiRegStateIndOrRegistrationCnf(3);
    return s_mmm_IdleCoverageNoService;
  }
  const bool csNeeds = !cs_excluded() && (v_mmm_NoCSReason != MMM_AVAILABLE || !oldLa);
  const bool psNeeds = !ps_excluded() && (v_mmm_NoPSReason != MMM_AVAILABLE || !oldLa);
  if (!csNeeds && !psNeeds) {
    v_mmm_MmContext = 23;
    return nullptr;
  }
  const u8 nmo = v_mmm_Nmo;
  if (nmo == 0 && !cs_excluded() && !ps_excluded()) {
    if (oldNmo == 2 || v_mmm_RrClass != 3) {
      v_mmm_PendingProcedure = v_mmm_RequestedService == 5 ? 22 : 20;
      mmm57_SendRrClassReq(3);
      return s_mmm_RrModeChangeInProgress;
    }
    u8 type = 0x22;
    if (v_mmm_NoCSReason != MMM_AVAILABLE) type = v_mmm_GmmUpdateProcedureNature == 1 ? 0x23 : 0x21;
    mmm56_SendGmmUpdate(type, oldNmo == 1 || oldNmo == 0xFF ? 1 : 0);
    return s_mmm_PsWorking;
  }
  if (nmo <= 2 && !cs_excluded() && !ps_excluded()) {
    if (nmo == 2 && oldNmo == 2) {
      if (v_mmm_RequestedService == 5) {
        mmm56_SendGmmUpdate(0x20, 0);
        return s_mmm_PsWorking;
      }
      return cs_update(0);
    }
    if (nmo == 2 && (oldNmo == 0 || oldNmo == 1) && v_mmm_RequestedService == 5) {
      u8* m = mmm_New(6);
      std::memcpy(m + 8, s_mmm_LastStoredLai.a_Plmn, 5);
      m[13] = v_mmm_AttFlag;
      mmm_Send(MMM_CMM, CMM_DETACH_NMO3_REQ, m);
      v_mmm_PendingProcedure = oldNmo == 0 ? 33 : 32;
      return s_mmm_CsDetachAwaited;
    }
    if (v_mmm_RrClass != 3) {
      v_mmm_PendingProcedure = 24;
      mmm57_SendRrClassReq(3);
      return s_mmm_RrModeChangeInProgress;
    }
    if (psNeeds && v_mmm_PendingProcedure != 16 && v_mmm_PendingProcedure != 38) v_mmm_PendingProcedure = 15;
    v_mmm_GmmSuspensionUseful = 1;
    if (csNeeds) return cs_update(oldNmo == 0 ? 1 : 0);
    mmm56_SendGmmUpdate(0x20, 0);
    return s_mmm_PsWorking;
  }
  if (nmo > 2 && psNeeds) {
    v_mmm_NoPSReason = MMM_NOT_AVAILABLE;
    if (cs_excluded()) {
      mmm95_03SendCapiRegStateIndOrRegistrationCnf(3);
      return v_mmm_NoCSReason == MMM_NOT_REQUESTED ? s_mmm_IdleCoverageNoService : s_mmm_IdleCsForbiddenPsNotAvailable;
    }
  }
  if (!cs_excluded() && csNeeds) return cs_update(oldNmo == 0 ? 1 : 0);
  if (!ps_excluded() && psNeeds && nmo <= 2) {
    mmm56_SendGmmUpdate(0x20, 0);
    return cs_excluded() ? s_mmm_NoCsPsWorking : s_mmm_PsWorking;
  }
  return nullptr;
}

const t_OperationDescriptor* mmm50_IdleStateChoice() {
  v_mmm_MmContext = 23;
  const u8 cs = v_mmm_NoCSReason, ps = v_mmm_NoPSReason;
  switch (v_mmm_RequestedService) {
    case 0: return s_mmm_IdleEmergency;
    case 2: return s_mmm_Null;
    case 1:
      if (cs == MMM_FORBIDDEN) return s_mmm_IdleNoService;
      if (cs == MMM_NOT_AVAILABLE) return s_mmm_IdleCsNotAvailablePsForbidden;
      if (cs == MMM_AVAILABLE) return s_mmm_IdleClassC_CS;
      break;
    case 3:
    case 4:
    case 5:
      if (v_mmm_RequestedService == 3 || cs == MMM_NOT_REQUESTED) {
        if (ps == MMM_FORBIDDEN) return s_mmm_IdleNoService;
        if (ps == MMM_NOT_AVAILABLE) return s_mmm_IdleCsForbiddenPsNotAvailable;
        if (ps == MMM_AVAILABLE) return s_mmm_IdleClassC_PS;
        break;
      }
      if (cs == MMM_FORBIDDEN) {
        if (ps == MMM_FORBIDDEN) return s_mmm_IdleNoService;
        if (ps == MMM_NOT_AVAILABLE) return s_mmm_IdleCsForbiddenPsNotAvailable;
        if (ps == MMM_AVAILABLE) return s_mmm_IdleCsForbiddenPs;
        break;
      }
      if (cs == MMM_NOT_AVAILABLE) {
        if (ps == MMM_FORBIDDEN) return s_mmm_IdleCsNotAvailablePsForbidden;
        if (ps == MMM_NOT_AVAILABLE) {
          if (mmm41_InForbiddenLa(s_mmm_Rai.a_Plmn) || s_mmm_SelectedPlmn.mcc[0] == 0) return s_mmm_IdleCoverageNoService;
          if (v_mmm_Nmo == 0xFF || (v_mmm_RrClass == 1 && v_mmm_Nmo == 254)) return s_mmm_IdleCsNotAvailablePsNoCoverage;
          return s_mmm_IdleCsNotAvailablePsNotAvailable;
        }
        if (ps == MMM_AVAILABLE) return s_mmm_IdleCsNotAvailablePs;
        if (ps == MMM_NOT_REQUESTED) return s_mmm_IdleCsNotAvailablePsForbidden;
        break;
      }
      if (cs == MMM_AVAILABLE) {
        if (ps == MMM_FORBIDDEN || ps == MMM_NOT_REQUESTED) return s_mmm_IdleCsPsForbidden;
        if (ps == MMM_NOT_AVAILABLE) return s_mmm_IdleCsPsNotAvailable;
        if (ps == MMM_AVAILABLE) return s_mmm_IdleCsPs;
      }
      break;
    default: break;
  }
  mmm_Fatal(0xDD620100 | u32(v_mmm_RequestedService) << 4 | cs);
  return s_mmm_NotValidState;
}

const t_OperationDescriptor* mmm51_PendingStart() {
  const u8 pending = v_mmm_PendingProcedure;
  if (pending == MMM_NO_PENDING) return mmm50_IdleStateChoice();
  v_mmm_PendingProcedure = MMM_NO_PENDING;
  switch (pending) {
    case 9:
      v_mmm_PsDetachOnGoing = 1;
      mmm_SendSimple(MMM_GMM, GMM_DETACH_REQ, 9);
      return s_mmm_PsWorking;
    case 12:
      v_mmm_CsDetachOnGoing = 1;
      mmm_SendSimple(MMM_CMM, CMM_DETACH_REQ, v_mmm_Nmo == 0 ? 32 : 0);
      return s_mmm_CsDetachAwaited;
    case 13: return cs_update(0);
    case 14:
    case 24: return cs_update(1);
    case 15: mmm56_SendGmmUpdate(0x20, 0); break;
    case 16: mmm56_SendGmmUpdate(0x20, 1); break;
    case 18: mmm56_SendGmmUpdate(0x21, 1); break;
    case 19: mmm56_SendGmmUpdate(0x22, 0); break;
    case 20: mmm56_SendGmmUpdate(0x22, 1); break;
    case 21: mmm56_SendGmmUpdate(0x23, 0); break;
    case 22: mmm56_SendGmmUpdate(0x23, 1); break;
    case 26:
      v_mmm_MmContext = 8;
      mmm57_SendRrClassReq(2);
      return s_mmm_RrModeChangeInProgress;
    case 27:
      v_mmm_MmContext = 8;
      mmm57_SendRrClassReq(1);
      return s_mmm_RrModeChangeInProgress;
    case 32:
    case 33:
      v_mmm_PendingProcedure = 26;
      mmm56_SendGmmUpdate(0x20, pending == 33 ? 1 : 0);
      return s_mmm_PsWorking;
    case 39:
      mmm55_SendCmmUpdate(129);
      return s_mmm_PsWorking;
    default: mmm56_SendGmmUpdate(0x21, 0); break;
  }
  return cs_excluded() ? s_mmm_NoCsPsWorking : s_mmm_PsWorking;
}

// CMM_UPDATE_PROC_CNF/_IND: {equivalent list 16, stored LAI 5, TMSI validity, follow-on,
// end of procedure}.
const t_OperationDescriptor* mmm59_CmmUpdateCnf(const u8* m) {
  v_mmm_TmsiValidity = m[29];
  v_mmm_CmmUpdateStatus = 0;
  v_mmm_RejectCauseCS = v_mmm_RejectCauseSelectCS = 0;
  v_mmm_NoCSReason = MMM_AVAILABLE;
  if (v_mmm_ManualRegistration == 1 && m[31] != 0) {
    v_mmm_LastRegistrationMode = v_mmm_RegistrationMode;
    v_mmm_ManualRegistration = 0;
  }
  std::memcpy(&s_mmm_LastStoredLai, m + 24, 5);
  v_mmm_LaChange = 0;
  mmm38_UpdateEquivalentList(m + 8);
  mmm37_RemoveForbiddenPlmn(s_mmm_SelectedPlmn);
  std::memset(&s_mmm_MaxAllowedUnsuccLRfirstPLMN, 0xFF, sizeof s_mmm_MaxAllowedUnsuccLRfirstPLMN);
  std::memset(&s_mmm_UserAutoReselectionPreviousPlmn, 0xFF, sizeof s_mmm_UserAutoReselectionPreviousPlmn);
  if (mmm_IsHplmn(s_mmm_SelectedPlmn)) v_mmm_BaListUpdatePending = 1;
  mmm23_WriteBaListIfNeeded();
  mmm95_03SendCapiRegStateIndOrRegistrationCnf(v_mmm_PendingProcedure == MMM_NO_PENDING ? 0 : 3);
  mmm39_StartHplmnTimer(0);
  return mmm51_PendingStart();
}

// CMM_UPDATE_PROC_ERR: {equivalent list 16, CS status, cause select, cause, TMSI validity,
// end of procedure}.
const t_OperationDescriptor* mmm60_CmmUpdateErr(const u8* m) {
  v_mmm_CmmUpdateStatus = m[24];
  v_mmm_RejectCauseSelectCS = m[25];
  v_mmm_RejectCauseCS = m[26];
  v_mmm_TmsiValidity = m[27];
  mmm38_UpdateEquivalentList(m + 8);
  const u8 cause = m[25] == 0x42 ? m[26] : 0;
  switch (cause) {
    case 2:
    case 3:
    case 6:
      v_mmm_NoCSReason = MMM_FORBIDDEN;
      mmm95_03SendCapiRegStateIndOrRegistrationCnf(0);
      return mmm50_IdleStateChoice();
    case 11:
    case 13:
      v_mmm_NoCSReason = MMM_NOT_AVAILABLE;
      if (cause == 11) {
        if (mmm_IsHplmn(s_mmm_SelectedPlmn)) {
          u8* f = mmm_New(8);
          std::memcpy(f + 8, s_mmm_Rai.a_Plmn, 5);
          mmm_SendRr(0x9E78, f);
        } else {
          mmm36_AddForbiddenPlmn(s_mmm_SelectedPlmn);
        }
      } else {
        u8* f = mmm_New(8);
        std::memcpy(f + 8, s_mmm_Rai.a_Plmn, 5);
        mmm_SendRr(0x9E78, f);
      }
      mmm95_03SendCapiRegStateIndOrRegistrationCnf(3);
      if (v_mmm_RegistrationMode == 0) {
        v_mmm_MmContext = 6;
        if (mmm35_ChooseNextPlmn()) return s_mmm_MmSessionPlmnSearch;
        const t_OperationDescriptor* next = mmm43_NoPlmnLeft();
        return next != nullptr ? next : s_mmm_MmSessionPlmnSearch;
      }
      if (v_mmm_ManualRegistration == 1) {
        v_mmm_RegistrationMode = v_mmm_LastRegistrationMode;
        s_mmm_RequestedPlmn = mmm_Plmn(s_mmm_LastStoredLai.a_Plmn);
        v_mmm_MmContext = 6;
        mmm34_SendRrActReq(1);
        return s_mmm_MmSessionPlmnSearch;
      }
      return s_mmm_IdleCoverageNoService;
    case 12:
      v_mmm_NoCSReason = MMM_NOT_AVAILABLE;
      mmm42_AddForbiddenLa(s_mmm_Rai.a_Plmn);
      if (v_mmm_NoPSReason == MMM_AVAILABLE) {
        v_mmm_NoPSReason = MMM_NOT_AVAILABLE;
        v_mmm_RejectCausePS = 12;
        v_mmm_RejectCauseSelectPS = 0x42;
      }
      if (!ps_excluded()) mmm_SendSimple(MMM_GMM, GMM_FORBIDDEN_REGION_REQ, 1);
      mmm95_03SendCapiRegStateIndOrRegistrationCnf(3);
      return s_mmm_IdleCoverageNoService;
    default:
      v_mmm_NoCSReason = v_mmm_CmmUpdateStatus == 0 ? MMM_AVAILABLE : MMM_NOT_AVAILABLE;
      mmm95_03SendCapiRegStateIndOrRegistrationCnf(3);
      mmm39_StartHplmnTimer(0);
      return mmm51_PendingStart();
  }
}

// GMM_UPDATE_PROC_CNF/_IND: {equivalent list 16, RAI 6, TMSI 4, TMSI update, CS status,
// cause select, cause, deleted CS information, end of procedure, sequence number, act as
// mode II}.
const t_OperationDescriptor* mmm61_GmmUpdateCnf(const u8* m) {
  if (m[40] != v_mmm_GmmUpdateProcSequenceNumber) return nullptr;
  std::memset(&s_mmm_UserAutoReselectionPreviousPlmn, 0xFF, sizeof s_mmm_UserAutoReselectionPreviousPlmn);
  if (m[35] != 0xFF && (v_mmm_ActAsNmoII == 0 || m[35] == 0)) {
    v_mmm_RejectCauseSelectCS = m[36];
    v_mmm_RejectCauseCS = m[37];
    if (m[35] != 0x80) v_mmm_CmmUpdateStatus = m[35];
    if (v_mmm_CmmUpdateStatus == 0 && m[36] == 0 && m[37] == 0) {
      v_mmm_NoCSReason = MMM_AVAILABLE;
      std::memcpy(&s_mmm_LastStoredLai, m + 24, 5);
      mmm37_RemoveForbiddenPlmn(s_mmm_SelectedPlmn);
    } else if (!cs_excluded()) {
      v_mmm_NoCSReason = MMM_NOT_AVAILABLE;
    }
  }
  if (m[34] == 1) {
    std::memcpy(a_mmm_Tmsi, m + 30, 4);
    v_mmm_TmsiValidity = 1;
  } else if (m[34] == 2) {
    v_mmm_TmsiValidity = 0;
  }
  v_mmm_GmmUpdateStatus = 0;
  v_mmm_GmmUpdateProcedureNature = 1;
  v_mmm_NoPSReason = MMM_AVAILABLE;
  v_mmm_RejectCausePS = v_mmm_RejectCauseSelectPS = 0;
  std::memcpy(&s_mmm_Rai, m + 24, 6);
  std::memcpy(&s_mmm_SimPsRai, m + 24, 6);
  mmm38_UpdateEquivalentList(m + 8);
  mmm23_WriteBaListIfNeeded();
  mmm95_03SendCapiRegStateIndOrRegistrationCnf(v_mmm_PendingProcedure == MMM_NO_PENDING ? 0 : 3);
  mmm39_StartHplmnTimer(0);
  return mmm51_PendingStart();
}

// GMM_UPDATE_PROC_ERR: {equivalent list 16, PS status, CS status, cause select, cause,
// deleted CS information, end of procedure, sequence number}.
const t_OperationDescriptor* mmm62_GmmUpdateErr(const u8* m) {
  if (m[30] != v_mmm_GmmUpdateProcSequenceNumber) return nullptr;
  v_mmm_RejectCauseSelectPS = m[26];
  v_mmm_RejectCausePS = m[27];
  v_mmm_GmmUpdateStatus = m[24];
  if (m[25] != 0xFF) v_mmm_CmmUpdateStatus = m[25];
  mmm38_UpdateEquivalentList(m + 8);
  const u8 cause = m[26] == 0x42 ? m[27] : 0;
  if (cause == 7 || cause == 3 || cause == 6 || cause == 8) {
    v_mmm_NoPSReason = MMM_FORBIDDEN;
  } else if (cause == 14) {
    v_mmm_NoPSReason = MMM_NOT_AVAILABLE;
    if (v_mmm_NbOfForbiddenPlmnsForGprs == 8) {
      std::memmove(a_mmm_ForbiddenGprsPlmnsList, a_mmm_ForbiddenGprsPlmnsList + 1, 7 * sizeof(T_plmn_selected));
      v_mmm_NbOfForbiddenPlmnsForGprs = 7;
    }
    a_mmm_ForbiddenGprsPlmnsList[v_mmm_NbOfForbiddenPlmnsForGprs++] = s_mmm_SelectedPlmn;
  } else if (m[24] != 0) {
    v_mmm_NoPSReason = MMM_NOT_AVAILABLE;
  }
  if (cause == 11) mmm36_AddForbiddenPlmn(s_mmm_SelectedPlmn);
  if (cause == 12) mmm42_AddForbiddenLa(s_mmm_Rai.a_Plmn);
  mmm95_03SendCapiRegStateIndOrRegistrationCnf(v_mmm_PendingProcedure == MMM_NO_PENDING ? 0 : 3);
  mmm39_StartHplmnTimer(0);
  return mmm51_PendingStart();
}

// The detaches are done: RR off (power-off) or in emergency service, the confirmation.
const t_OperationDescriptor* mmm64_EndOfDeregistration() {
  if (v_mmm_RequestedService == 2) {
    mmm_SendRrEmpty(0x9E10);
  } else {
    mmm34_SendEmergencyRrActReq();
  }
  v_mmm_NoCSReason = v_mmm_NoPSReason = MMM_INITIAL;
  v_mmm_SpvNotificationType = 1;
  mmm95_05SendEmpty(CAPI_REG_DEREGISTRATION_CNF);
  return mmm50_IdleStateChoice();
}
