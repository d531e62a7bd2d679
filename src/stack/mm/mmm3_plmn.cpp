// PLMN selection: the PLMN list in priority order, RR_ACT_REQ, automatic choice of the
// next PLMN, manual mode, the forbidden PLMN and LA lists, the equivalent PLMNs and the
// HPLMN search timer.
#include <cstring>

#include "mm/as_exchange.h"
#include "mm/guf.h"
#include "mmm_internal.h"

namespace {

t_mmm_AvailPlmnListElt& entry(u8 i) { return a_mmm_PLMNsList[i]; }

bool in_forbidden(const T_plmn_selected& p) {
  for (u8 i = 0; i < v_mmm_NbOfForbPlmn; ++i) {
    if (mmm_PlmnEqual(p, a_mmm_ForbiddenPLMNsList[i])) return true;
  }
  return false;
}
bool in_forbidden_gprs(const T_plmn_selected& p) {
  for (u8 i = 0; i < v_mmm_NbOfForbiddenPlmnsForGprs; ++i) {
    if (mmm_PlmnEqual(p, a_mmm_ForbiddenGprsPlmnsList[i])) return true;
  }
  return false;
}
bool is_empty(const T_plmn_selected& p) { return p.mcc[0] == 0xFF && p.mcc[1] == 0xFF && p.mnc == 0xFF; }

void set_entry(u8 i, const T_plmn_selected& p, u8 access, u8 flags) {
  entry(i).s_PlmnCode = p;
  entry(i).v_AccessTechnology = access;
  entry(i).v_Flags = flags;
}

u32 hplmn_ticks(u8 n) { return u32(n) * 38880u + 760u; }

u16 mcc_of(const T_plmn_selected& p) {
  return u16((p.mcc[0] & 0x0F) * 100 + (p.mcc[0] >> 4) * 10 + (p.mcc[1] & 0x0F));
}
bool same_country(const T_plmn_selected& a, const T_plmn_selected& b) {
  const u16 x = mcc_of(a), y = mcc_of(b);
  if (x >= 310 && x <= 316 && y >= 310 && y <= 316) return true;
  return x == y;
}

}  // namespace

void mmm30_ResetListToHplmn() {
  std::memset(a_mmm_PLMNsList, 0xFF, sizeof a_mmm_PLMNsList);
  set_entry(0, s_mmm_HomePlmn, 0x80, MMM_F_PREFERRED);
  v_mmm_NbOfPrefPlmn = v_mmm_TotalNbOfAvailPlmn = 1;
  v_mmm_NbOfUserPrefPlmn = 0;
}

void mmm31_MergePreferred(const u8* entries, u16 length, u8 entrySize, u8 replace) {
  // The part set aside: the non-preferred tail (or everything after the user entries).
  t_mmm_AvailPlmnListElt aside[MMM_PLMN_LIST];
  u8 nAside = 0;
  const u8 from = replace != 0 ? u8(1 + v_mmm_NbOfUserPrefPlmn) : v_mmm_NbOfPrefPlmn;
  for (u8 i = from; i < v_mmm_TotalNbOfAvailPlmn; ++i) aside[nAside++] = entry(i);
  u8 total = from;
  if (replace != 0) {
    for (u8 i = 1; i < MMM_PLMN_LIST; ++i) std::memset(&entry(i), 0xFF, sizeof(t_mmm_AvailPlmnListElt));
    total = 1;
    v_mmm_NbOfUserPrefPlmn = u8(length / entrySize);
  }
  for (u16 at = 0; at + entrySize <= length && total < MMM_PLMN_LIST; at += entrySize) {
    const T_plmn_selected p = mmm_Plmn(entries + at);
    bool known = false;
    for (u8 i = 0; i < total && !known; ++i) known = (entry(i).v_Flags & MMM_F_PREFERRED) && mmm_PlmnEqual(entry(i).s_PlmnCode, p);
    if (known) continue;
    const u8 access = entrySize == 3 ? 0x80 : entrySize == 4 ? entries[at + 3] : entries[at + 4];
    set_entry(total++, p, access, MMM_F_PREFERRED);
  }
  v_mmm_NbOfPrefPlmn = total;
  for (u8 k = 0; k < nAside && total < MMM_PLMN_LIST; ++k) {
    bool merged = false;
    for (u8 i = 0; i < v_mmm_NbOfPrefPlmn && !merged; ++i) {
      if (is_empty(aside[k].s_PlmnCode) || !mmm_PlmnEqual(entry(i).s_PlmnCode, aside[k].s_PlmnCode)) continue;
      entry(i).v_Flags = u8((entry(i).v_Flags & ~(MMM_F_AVAILABLE | MMM_F_PRESENT)) |
                            (aside[k].v_Flags & (MMM_F_AVAILABLE | MMM_F_PRESENT)));
      merged = true;
    }
    if (merged) continue;
    entry(total) = aside[k];
    if (replace != 0 && (aside[k].v_Flags & MMM_F_PREFERRED)) ++v_mmm_NbOfPrefPlmn;
    ++total;
  }
  v_mmm_TotalNbOfAvailPlmn = total;
  mmm33_RecomputeForbiddenMarks();
}

// RR's list: {PLMN 3, cell indication 1, ...} entries; an all-zero MCC ends it.
void mmm32_MergeRrList(const u8* entries, u8 count, u8 entrySize) {
  for (u8 i = 0; i < v_mmm_NbOfPrefPlmn; ++i) entry(i).v_Flags &= u8(~(MMM_F_AVAILABLE | MMM_F_PRESENT));
  u8 total = v_mmm_NbOfPrefPlmn;
  for (u8 i = total; i < MMM_PLMN_LIST; ++i) std::memset(&entry(i), 0xFF, sizeof(t_mmm_AvailPlmnListElt));
  for (u8 k = 0; k < count; ++k) {
    const u8* e = entries + k * entrySize;
    if (e[0] == 0 && e[1] == 0) break;
    const T_plmn_selected p = mmm_Plmn(e);
    const u8 available = e[3] == 1 ? MMM_F_AVAILABLE : 0;
    bool matched = false;
    for (u8 i = 0; i < v_mmm_NbOfPrefPlmn; ++i) {
      if (!mmm_PlmnEqual(entry(i).s_PlmnCode, p)) continue;
      entry(i).v_Flags |= u8(MMM_F_PRESENT | available);
      if (i == 0) entry(0).s_PlmnCode = p;
      matched = true;
    }
    if (matched || total >= MMM_PLMN_LIST) continue;
    u8 mark = mmm_PlmnEqual(p, s_mmm_MaxAllowedUnsuccLRfirstPLMN) ? 2 : 0;
    set_entry(total++, p, 0x80, u8(MMM_F_PRESENT | available | mark));
  }
  v_mmm_TotalNbOfAvailPlmn = total;
  mmm33_RecomputeForbiddenMarks();
}

void mmm33_RecomputeForbiddenMarks() {
  for (u8 i = 0; i < v_mmm_TotalNbOfAvailPlmn; ++i) {
    const u8 mark = entry(i).v_Flags & MMM_F_FORBIDDEN;
    u8 next = mark == 2 ? 2 : 0;
    if (i != 0 && in_forbidden(entry(i).s_PlmnCode)) next = 1;
    entry(i).v_Flags = u8((entry(i).v_Flags & ~MMM_F_FORBIDDEN) | next);
  }
}

void mmm34_SendRrActReq(u8 argument) {
  switch (argument) {
    case 0: s_mmm_RequestedPlmn = s_mmm_HomePlmn; break;
    case 2: s_mmm_RequestedPlmn = mmm_Plmn(a_mma_PlmnForReconf); break;
    case 3:
      s_mmm_RequestedPlmn = mmm_Plmn(v_mmm_RequestedService == 3 ? s_mmm_SimPsRai.a_Plmn : s_mmm_Rai.a_Plmn);
      break;
    default: break;
  }
  if (argument == 0) v_mmm_HplmnRequested = 1;
  u8* m = mmm_New(64);
  std::memset(m + 8, 0, 64);
  if (mmm_PlmnEqualBytes(s_mmm_Rai.a_Plmn, reinterpret_cast<const u8*>(&s_mmm_RequestedPlmn))) {
    std::memcpy(m + 8, a_mmm_BaList, 16);
  }
  m[24] = v_mmm_ImsiLength;
  std::memcpy(m + 25, a_mmm_Imsi, 8);
  mmm_PutPlmn(m + 36, s_mmm_RequestedPlmn);
  if (v_mmm_RegistrationMode == 0 && mmm_PlmnEqual(s_mmm_RequestedPlmn, s_mmm_SelectedEquivalentPlmn)) {
    for (u8 i = 0; i < s_mmm_EquivalentPLMNs.v_ListLength && i < 5; ++i) {
      mmm_PutPlmn(m + 40 + 3 * i, s_mmm_EquivalentPLMNs.a_EquivalentPLMN[i]);
    }
    m[55] = s_mmm_EquivalentPLMNs.v_ListLength;
  }
  std::memcpy(m + 64, a_mmm_AccessControl, 2);
  v_mmm_SequenceNumberAS = v_mmm_SequenceNumberAS >= 254 ? 0 : u8(v_mmm_SequenceNumberAS + 1);
  m[66] = v_mmm_SequenceNumberAS;
  v_mmm_RrClass = mmm58_ClassOfService(v_mmm_RequestedService);
  m[67] = v_mmm_RrClass;
  m[68] = v_mmm_SimPhase;
  m[69] = v_mmm_SimConfig;
  m[70] = v_mmm_FastReconf;
  m[71] = 0;
  mmm_PutPlmn(a_mma_PlmnForReconf, s_mmm_RequestedPlmn);
  if (!mmm_PlmnEqual(s_mmm_RequestedPlmn, s_mmm_SelectedPlmn)) v_mmm_PsTemporaryForbidden = 0;
  std::memset(&s_mmm_SelectedPlmn, 0, sizeof s_mmm_SelectedPlmn);
  if (v_mmm_PendingProcedure != 39) v_mmm_PendingProcedure = MMM_NO_PENDING;
  mmm_SendRr(0x9E08, m);
}

void mmm34_SendEmergencyRrActReq() {
  u8* m = mmm_New(64);
  std::memset(m + 8, 0, 64);
  v_mmm_SequenceNumberAS = v_mmm_SequenceNumberAS >= 254 ? 0 : u8(v_mmm_SequenceNumberAS + 1);
  m[66] = v_mmm_SequenceNumberAS;
  m[67] = 1;
  m[68] = v_mmm_SimPhase;
  m[69] = v_mmm_SimConfig;
  mmm_SendRr(0x9E08, m);
}

bool mmm35_ChooseNextPlmn() {
  for (u8 i = 0; i < v_mmm_TotalNbOfAvailPlmn; ++i) {
    const t_mmm_AvailPlmnListElt& e = entry(i);
    if (!(e.v_Flags & MMM_F_AVAILABLE) || (e.v_Flags & MMM_F_FORBIDDEN) != 0) continue;
    if (v_mmm_RequestedService == 3 && in_forbidden_gprs(e.s_PlmnCode)) continue;
    if (mmm_PlmnEqual(e.s_PlmnCode, s_mmm_UserAutoReselectionPreviousPlmn)) continue;
    s_mmm_RequestedPlmn = e.s_PlmnCode;
    mmm34_SendRrActReq(1);
    return true;
  }
  return false;
}

// The timer's search: a preferred PLMN ranked before the selected one, available and not
// forbidden, that is the HPLMN or of the current country.
bool mmm35_ChooseHigherPriorityPlmn() {
  u8 rank = v_mmm_NbOfPrefPlmn;
  for (u8 i = 0; i < v_mmm_NbOfPrefPlmn; ++i) {
    if (mmm_PlmnEqual(entry(i).s_PlmnCode, s_mmm_SelectedPlmn)) {
      rank = i;
      break;
    }
  }
  for (u8 i = 0; i < rank; ++i) {
    const t_mmm_AvailPlmnListElt& e = entry(i);
    if (!(e.v_Flags & MMM_F_AVAILABLE) || (e.v_Flags & MMM_F_FORBIDDEN) != 0) continue;
    if (v_mmm_RequestedService == 3 && in_forbidden_gprs(e.s_PlmnCode)) continue;
    if (i != 0 && !same_country(e.s_PlmnCode, s_mmm_SelectedPlmn)) continue;
    s_mmm_RequestedPlmn = e.s_PlmnCode;
    mmm34_SendRrActReq(1);
    return true;
  }
  return false;
}

void mmm36_AddForbiddenPlmn(const T_plmn_selected& p) {
  if (mmm_IsHplmn(p) || in_forbidden(p)) return;
  if (v_mmm_NbOfForbPlmn == 8) {
    std::memmove(a_mmm_ForbiddenPLMNsList, a_mmm_ForbiddenPLMNsList + 1, 7 * sizeof(T_plmn_selected));
    v_mmm_NbOfForbPlmn = 7;
  }
  a_mmm_ForbiddenPLMNsList[v_mmm_NbOfForbPlmn++] = p;
  mmm33_RecomputeForbiddenMarks();
  mmm22_WriteFplmn();
}

void mmm37_RemoveForbiddenPlmn(const T_plmn_selected& p) {
  for (u8 i = 0; i < v_mmm_NbOfForbPlmn; ++i) {
    if (!mmm_PlmnEqual(p, a_mmm_ForbiddenPLMNsList[i])) continue;
    std::memmove(a_mmm_ForbiddenPLMNsList + i, a_mmm_ForbiddenPLMNsList + i + 1,
                 (7 - i) * sizeof(T_plmn_selected));
    std::memset(&a_mmm_ForbiddenPLMNsList[7], 0xFF, sizeof(T_plmn_selected));
    --v_mmm_NbOfForbPlmn;
    mmm33_RecomputeForbiddenMarks();
    mmm22_WriteFplmn();
    return;
  }
}

// The network's list (t_mmm_EquivalentPLMN: five PLMNs, then the count).
void mmm38_UpdateEquivalentList(const u8* list) {
  const u8 count = list[15];
  if (count == 0) {
    if (s_mmm_EquivalentPLMNs.v_ListLength == 0) return;
    s_mmm_EquivalentPLMNs.v_ListLength = 0;
  } else if (count <= 5) {
    t_mmm_EquivalentPLMN fresh{};
    for (u8 i = 0; i < count; ++i) {
      const T_plmn_selected p = mmm_Plmn(list + 3 * i);
      if (!in_forbidden(p)) fresh.a_EquivalentPLMN[fresh.v_ListLength++] = p;
    }
    bool same = fresh.v_ListLength == s_mmm_EquivalentPLMNs.v_ListLength;
    for (u8 i = 0; same && i < fresh.v_ListLength; ++i) {
      same = mmm_PlmnEqual(fresh.a_EquivalentPLMN[i], s_mmm_EquivalentPLMNs.a_EquivalentPLMN[i]);
    }
    if (same) return;
    s_mmm_EquivalentPLMNs = fresh;
    s_mmm_SelectedEquivalentPlmn = s_mmm_SelectedPlmn;
  } else {
    return;  // not a list (0xFF: none carried)
  }
  mmm25_StoreEquivalentList();
  u8* m = mmm_New(24);
  for (u8 i = 0; i < 5; ++i) mmm_PutPlmn(m + 8 + 3 * i, s_mmm_EquivalentPLMNs.a_EquivalentPLMN[i]);
  m[23] = s_mmm_EquivalentPLMNs.v_ListLength;
  mmm_SendRr(0x9E70, m);
}

bool mmm39_HplmnTimerShouldRun() {
  if (v_mmm_RegistrationMode != 0 || v_mmm_PlmnSearchTimerRunning != 0) return false;
  if (v_mmm_HplmnSearchTimerValue == 0 && v_mmm_SwitchOnInProgressForHplmnTimer == 0) return false;
  if (v_mmm_HplmnSearchTimerValue == 0) return false;
  if (mmm_IsHplmn(s_mmm_SelectedPlmn)) return false;
  if (!same_country(s_mmm_SelectedPlmn, s_mmm_HomePlmn)) return v_mmm_NbOfPrefPlmn > 1;
  return !mmm_IsEquivalent(s_mmm_HomePlmn);
}

void mmm39_StartHplmnTimer(u8 n1) {
  if (!mmm39_HplmnTimerShouldRun()) return;
  u32 ticks = hplmn_ticks(n1 != 0 ? 1 : v_mmm_HplmnSearchTimerValue);
  if (v_mmm_SwitchOnInProgressForHplmnTimer != 0) {
    ticks = 13720;
    v_mmm_SwitchOnInProgressForHplmnTimer = 0;
  }
  v_mmm_PlmnSearchTimerRunning = 1;
  RtkStartTimer((u32(MMM_PROCESS) << 16) | MMM_T_HPLMN, Rtk06_3DetermineTaskNumber(MMM_PROCESS), ticks, 0, 759);
}

void mmm39_StopHplmnTimer() {
  v_mmm_PlmnSearchTimerRunning = 0;
  RtkStopTimer((u32(MMM_PROCESS) << 16) | MMM_T_HPLMN);
}

void mmm40_EnterManualMode() {
  mmm39_StopHplmnTimer();
  v_mmm_NbOfForbiddenPlmnsForGprs = 0;
  std::memset(a_mmm_ForbiddenGprsPlmnsList, 0xFF, sizeof a_mmm_ForbiddenGprsPlmnsList);
  v_mmm_NbForbLaForRegProvOfService = 0;
  for (u8 i = 1; i < v_mmm_TotalNbOfAvailPlmn; ++i) entry(i).v_Flags &= u8(~MMM_F_FORBIDDEN);
  std::memset(&s_mmm_MaxAllowedUnsuccLRfirstPLMN, 0xFF, sizeof s_mmm_MaxAllowedUnsuccLRfirstPLMN);
  mmm_SendRrEmpty(0x9E80);
}

bool mmm41_InForbiddenLa(const u8* lai) {
  for (u8 i = 0; i < v_mmm_NbForbLaForRegProvOfService; ++i) {
    if (std::memcmp(&a_mmm_ForbiddenLAsforRegProvServ[i], lai, 5) == 0) return true;
  }
  return false;
}

void mmm42_AddForbiddenLa(const u8* lai) {
  if (mmm41_InForbiddenLa(lai)) return;
  const u8 keep = v_mmm_NbForbLaForRegProvOfService < 15 ? v_mmm_NbForbLaForRegProvOfService : 14;
  std::memmove(a_mmm_ForbiddenLAsforRegProvServ + 1, a_mmm_ForbiddenLAsforRegProvServ, keep * sizeof(t_mmm_Lai));
  std::memcpy(&a_mmm_ForbiddenLAsforRegProvServ[0], lai, 5);
  v_mmm_NbForbLaForRegProvOfService = u8(keep + 1);
}

// No PLMN qualifies: the skipped PLMN once more, then the HPLMN once, then no service.
const t_OperationDescriptor* mmm43_NoPlmnLeft() {
  if (!is_empty(s_mmm_UserAutoReselectionPreviousPlmn)) {
    std::memset(&s_mmm_UserAutoReselectionPreviousPlmn, 0xFF, sizeof s_mmm_UserAutoReselectionPreviousPlmn);
    if (mmm35_ChooseNextPlmn()) return nullptr;
  }
  if (v_mmm_HplmnRequested == 0) {
    mmm34_SendRrActReq(0);
    return nullptr;
  }
  if (v_mmm_NoCSReason != MMM_NOT_REQUESTED) v_mmm_NoCSReason = MMM_NOT_AVAILABLE;
  if (v_mmm_NoPSReason != MMM_NOT_REQUESTED) v_mmm_NoPSReason = MMM_NOT_AVAILABLE;
  v_mmm_MmContext = 23;
  mmm95_03SendCapiRegStateIndOrRegistrationCnf(3);
  return v_mmm_CellIdentity == MMM_NO_CELL ? s_mmm_IdleNoCoverageNoCell : s_mmm_IdleCoverageNoService;
}

// The user's list: up to 8 present PLMNs {1 allowed / 0 forbidden, PLMN}; causes by the
// search's completeness.
void mmm44_SendAvailPlmnCnf(const u8* msg, u8 fromRej) {
  u8 list[8 * 4];
  u8 n = 0;
  u8 select = 0, cause = 0;
  if (fromRej != 0) {
    select = 0x41;
    cause = 32;
  } else {
    for (u8 i = 0; i < v_mmm_TotalNbOfAvailPlmn && n < 8; ++i) {
      const t_mmm_AvailPlmnListElt& e = entry(i);
      if (!(e.v_Flags & MMM_F_PRESENT)) continue;
      list[4 * n] = (e.v_Flags & MMM_F_FORBIDDEN) == 1 ? 0 : 1;
      mmm_PutPlmn(list + 4 * n + 1, e.s_PlmnCode);
      ++n;
    }
    const u8 partial = msg[88];
    if (partial != 0) {
      select = 0x41;
      cause = partial == 1 ? 58 : partial == 2 ? 56 : partial == 3 ? 55 : 60;
    } else if (n == 0) {
      select = 0x41;
      cause = 17;
    }
  }
  const t_guf_EncodeParam params[3] = {{select, nullptr, 0}, {cause, nullptr, 0}, {0, list, u16(4 * n)}};
  t_MsgHeader* m = guf3_8CapiBuildMsg(CAPI_REG_AVAIL_PLMN_CNF, params, 3);
  if (m != nullptr) Rtk05_2SendMsgToProcess(MMM_PROCESS, MMM_SPN_PROCESS, CAPI_REG_AVAIL_PLMN_CNF, m);
}
