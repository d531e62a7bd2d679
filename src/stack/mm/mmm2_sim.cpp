// The MM files of the SIM: the reading chain at registration (RR is started as soon as
// the location information is known), the write-back of the BCCH allocation and the
// forbidden PLMNs, and the equivalent PLMN list in parameter block 0x1800.
#include <cstring>

#include "mmm_internal.h"
#include "storage/param.h"
#include "supervisor/upv_files.h"

namespace {

// The steps of the chain, in order.
enum : u8 {
  STEP_BCCH, STEP_ACC, STEP_LOCI, STEP_KC, STEP_FPLMN, STEP_PLMNSEL, STEP_HPLMN_PERIOD, STEP_LOCIGPRS,
  STEP_KCGPRS, STEP_PLMNWACT, STEP_OPLMNWACT, STEP_PLMNSEL_FALLBACK, STEP_HPLMNWACT, STEP_RPLMNACT, STEP_END,
};
constexpr u8 kFile[] = {MMM_EF_BCCH,        MMM_EF_ACC,      MMM_EF_LOCI,      MMM_EF_KC,       MMM_EF_FPLMN,
                        MMM_EF_PLMNSEL,     MMM_EF_HPLMN_PERIOD, MMM_EF_LOCIGPRS, MMM_EF_KCGPRS, MMM_EF_PLMNWACT,
                        MMM_EF_OPLMNWACT,   MMM_EF_PLMNSEL,  MMM_EF_HPLMNWACT, MMM_EF_RPLMNACT};

void reset_loci() {
  mmm_PutPlmn(s_mmm_LastStoredLai.a_Plmn, s_mmm_HomePlmn);
  s_mmm_LastStoredLai.a_Lac[0] = 0xFF;
  s_mmm_LastStoredLai.a_Lac[1] = 0xFE;
  std::memcpy(s_mmm_Rai.a_Plmn, s_mmm_LastStoredLai.a_Plmn, 3);
  s_mmm_Rai.a_Lac[0] = 0xFF;
  s_mmm_Rai.a_Lac[1] = 0xFE;
  v_mmm_CmmUpdateStatus = 1;
}

void reset_sim_rai() {
  mmm_PutPlmn(s_mmm_SimPsRai.a_Plmn, s_mmm_HomePlmn);
  s_mmm_SimPsRai.a_Lac[0] = 0xFF;
  s_mmm_SimPsRai.a_Lac[1] = 0xFE;
  s_mmm_SimPsRai.v_Rac = 0xFF;
}

// RR_ACT_REQ once the location is known: manual 1 (the stored LAI's PLMN), fast
// reconfiguration to another PLMN 2, else 3 (the last registered PLMN).
void start_rr(u8 known) {
  if (v_mmm_RegistrationMode == 1) {
    if (known != 0 && s_mmm_RequestedPlmn.mnc == 0xFF) s_mmm_RequestedPlmn = mmm_Plmn(s_mmm_LastStoredLai.a_Plmn);
    mmm34_SendRrActReq(1);
  } else if (v_mmm_FastReconf != 0 && !mmm_PlmnEqualBytes(a_mma_PlmnForReconf, s_mmm_LastStoredLai.a_Plmn)) {
    if (known != 0) reset_loci();
    mmm34_SendRrActReq(2);
  } else {
    mmm34_SendRrActReq(known != 0 ? 3 : 0);
  }
}

bool release98() { return v_mmm_MSCRelease == 0 && v_mmm_SgsnRelease == 0; }

// Sends the read of the step's file; false when the file cannot be accessed.
bool read(u8 step) {
  const u8 index = kFile[step];
  if (index == MMM_EF_SST) {
    mmm_Fatal(0xDD610200);
    return false;
  }
  if (step == STEP_LOCIGPRS || step == STEP_KCGPRS) {
    upv1_5SendBasicCommand(MMM_PROCESS, MMM_SMM, UPV_REQ_BINARY_READ, index, 1);
    return true;
  }
  if (step == STEP_PLMNSEL_FALLBACK) {
    upv1_5SendBasicCommand(MMM_PROCESS, MMM_SAP, UPV_REQ_BINARY_READ, index, 1);
    return true;
  }
  return upv1_15SimAllowedBinaryReadReq(MMM_PROCESS, index, 1) != 0;
}

// The step after `step` when its file was read, not read, or failed (what the chain table
// says), before the accessibility of the next file is known.
u8 after(u8 step, u8 outcome /*0 read, 1 not accessible, 2 error*/, u16 length) {
  switch (step) {
    case STEP_FPLMN:
      if (outcome == 1) return upv_AccessMayBeMade(upv1_13TestAllAccessFiles(MMM_EF_PLMNSEL)) ? STEP_PLMNSEL
                                                                                            : STEP_HPLMN_PERIOD;
      return release98() ? STEP_PLMNSEL : STEP_HPLMN_PERIOD;
    case STEP_KCGPRS:
      // The selector files of later releases are read unless both core networks are older.
      if (outcome == 0) return STEP_PLMNWACT;
      return release98() ? STEP_END : STEP_PLMNWACT;
    case STEP_OPLMNWACT:
      if (outcome == 0 && length != 0) return STEP_HPLMNWACT;
      return v_mmm_EfAfterPlmnSel == MMM_EF_HPLMNWACT ? STEP_PLMNSEL_FALLBACK : STEP_HPLMNWACT;
    case STEP_PLMNSEL_FALLBACK: return STEP_HPLMNWACT;
    case STEP_RPLMNACT: return STEP_END;
    default: return u8(step + 1);
  }
}

bool empty(const u8* d, u16 n) {
  for (u16 i = 0; i < n; ++i) {
    if (d[i] != 0xFF) return false;
  }
  return true;
}

// Takes a read file into MMM's data.
void take(u8 step, const u8* d, u16 n) {
  switch (step) {
    case STEP_BCCH:
      if (n >= 16) {
        std::memcpy(a_mmm_BaList, d, 16);
        std::memcpy(a_mmm_BaListInSim, d, 16);
      }
      break;
    case STEP_ACC:
      if (n >= 2) std::memcpy(a_mmm_AccessControl, d, 2);
      break;
    case STEP_LOCI: {
      if (n < 11) {
        reset_loci();
        break;
      }
      std::memcpy(a_mmm_Tmsi, d, 4);
      v_mmm_TmsiValidity = empty(d, 4) ? 0 : 1;
      std::memcpy(&s_mmm_LastStoredLai, d + 4, 5);
      std::memcpy(s_mmm_Rai.a_Plmn, d + 4, 3);
      std::memcpy(s_mmm_Rai.a_Lac, d + 7, 2);
      v_mmm_CmmUpdateStatus = d[10] & 7;
      // A stored LAI without a PLMN: the home PLMN, LAC 0xFFFE.
      if (d[4] == 0xFF || d[5] == 0xFF || d[6] == 0xFF) {
        mmm_PutPlmn(s_mmm_LastStoredLai.a_Plmn, s_mmm_HomePlmn);
        s_mmm_LastStoredLai.a_Lac[0] = 0xFF;
        s_mmm_LastStoredLai.a_Lac[1] = 0xFE;
      }
      const bool deleted = (d[4] == 0xFF && d[5] == 0xFF && d[6] == 0xFF) || v_mmm_CmmUpdateStatus != 0;
      if (v_mmm_RegistrationMode == 0 && deleted) {
        mmm_PutPlmn(s_mmm_Rai.a_Plmn, s_mmm_HomePlmn);
        s_mmm_Rai.a_Lac[0] = 0xFF;
        s_mmm_Rai.a_Lac[1] = 0xFE;
      }
      break;
    }
    case STEP_KC:
      if (n >= 9) {
        std::memcpy(s_mmm_Kc.a_Kc, d, 8);
        s_mmm_Kc.v_CipheringKeySequenceNumber = d[8] & 7;
      }
      break;
    case STEP_FPLMN:
      v_mmm_NbOfForbPlmn = 0;
      std::memset(a_mmm_ForbiddenPLMNsList, 0xFF, sizeof a_mmm_ForbiddenPLMNsList);
      for (u16 at = 0; at + 3 <= n && v_mmm_NbOfForbPlmn < 8; at += 3) {
        if (d[at] == 0xFF && d[at + 1] == 0xFF && d[at + 2] == 0xFF) continue;
        a_mmm_ForbiddenPLMNsList[v_mmm_NbOfForbPlmn++] = mmm_Plmn(d + at);
      }
      mmm33_RecomputeForbiddenMarks();
      break;
    case STEP_PLMNSEL:
    case STEP_PLMNSEL_FALLBACK:
      mmm31_MergePreferred(d, n, 3, 0);
      v_mmm_NbOfUserPrefPlmn = u8(v_mmm_NbOfPrefPlmn - 1);
      break;
    case STEP_HPLMN_PERIOD:
      // Out of range (above 80, i.e. 8 hours): 10, one hour.
      v_mmm_HplmnSearchTimerValue = n >= 1 ? d[0] : 10;
      if (v_mmm_HplmnSearchTimerValue > 80) v_mmm_HplmnSearchTimerValue = 10;
      break;
    case STEP_LOCIGPRS:
      if (n < 14) {
        reset_sim_rai();
        v_mmm_GmmUpdateStatus = 1;
        break;
      }
      std::memcpy(a_mmm_Ptmsi, d, 4);
      std::memcpy(a_mmm_PtmsiSignature, d + 4, 3);
      std::memcpy(&s_mmm_SimPsRai, d + 7, 6);
      v_mmm_GmmUpdateStatus = d[13] & 7;
      if (d[7] == 0xFF && d[8] == 0xFF && d[9] == 0xFF) {
        reset_sim_rai();
        v_mmm_BaListUpdatePending = 1;
      }
      break;
    case STEP_KCGPRS:
      if (n >= 9) {
        std::memcpy(s_mmm_GprsKc.a_Kc, d, 8);
        s_mmm_GprsKc.v_CipheringKeySequenceNumber = d[8] & 7;
      }
      break;
    case STEP_PLMNWACT:
      if (!empty(d, n)) {
        mmm31_MergePreferred(d, n, 5, 0);
        v_mmm_NbOfUserPrefPlmn = u8(v_mmm_NbOfPrefPlmn - 1);
      } else {
        v_mmm_EfAfterPlmnSel = MMM_EF_HPLMNWACT;
      }
      break;
    case STEP_OPLMNWACT:
      if (!empty(d, n)) {
        mmm31_MergePreferred(d, n, 5, 0);
        const u16 keep = n < 40 ? n : 40;
        std::memcpy(a_mmm_OperatorPreferedList, d, keep);
        v_mmm_SizePreferedOperatorList = u8(keep);
        v_mmm_EfAfterPlmnSel = MMM_EF_HPLMN_PERIOD;
      }
      break;
    default: break;
  }
}

// What a step does when its file could not be read (outcome 1 no access, 2 error).
void missing(u8 step, u8 outcome) {
  switch (step) {
    case STEP_LOCI:
      if (outcome == 2) {
        reset_loci();
        if (v_mmm_RequestedService != 3) start_rr(1);
      } else if (v_mmm_RequestedService != 3) {
        start_rr(0);
      }
      break;
    case STEP_HPLMN_PERIOD: v_mmm_HplmnSearchTimerValue = 10; break;
    case STEP_LOCIGPRS:
      reset_sim_rai();
      v_mmm_GmmUpdateStatus = 1;
      if (v_mmm_RequestedService == 3) start_rr(0);
      break;
    case STEP_KCGPRS: s_mmm_GprsKc.v_CipheringKeySequenceNumber = 7; break;
    case STEP_PLMNWACT: v_mmm_EfAfterPlmnSel = MMM_EF_HPLMNWACT; break;
    default: break;
  }
}

void end_of_reading() {
  mmm95_05SendEmpty(CAPI_REG_START_REGISTRATION_IND);
  mmm63_SendInitRequests();
}

// Reads from `step` on, passing over the files that cannot be accessed; false when the
// chain has ended.
bool continue_from(u8 step) {
  while (step != STEP_END) {
    if (step == STEP_LOCI) mmm24_LoadEquivalentList();
    if (read(step)) {
      v_mmm_SimStep = step;
      return true;
    }
    missing(step, 1);
    step = after(step, 1, 0);
  }
  v_mmm_SimStep = STEP_END;
  end_of_reading();
  return false;
}

}  // namespace

void mmm20_StartSimReading() {
  v_mmm_MmContext = 5;
  mmm30_ResetListToHplmn();
  reset_loci();
  s_mmm_Kc.v_CipheringKeySequenceNumber = 7;
  v_mmm_EfAfterPlmnSel = MMM_EF_HPLMN_PERIOD;
  // EF ACC is read whatever its access condition says (its error stops the registration).
  continue_from(STEP_BCCH);
}

const t_OperationDescriptor* mmm21_SimReadAnswer(const t_MsgHeader* m, u8 error) {
  const u8* b = reinterpret_cast<const u8*>(m);
  const u8 step = v_mmm_SimStep;
  if (step >= STEP_END || b[8] != kFile[step]) {
    mmm_Fatal(error != 0 ? 0xDD010200 : 0xDD010100);
    return nullptr;
  }
  u16 length = 0;
  if (error == 0) {
    length = u16(b[10] | b[11] << 8);
    const u16 room = m->v_Length > 12 ? u16(m->v_Length - 12) : 0;
    if (length > room) length = room;
    take(step, b + 12, length);
    if (empty(b + 12, length)) length = 0;  // a file of free entries counts as empty
    if (step == STEP_LOCI && v_mmm_RequestedService != 3) start_rr(1);
    if (step == STEP_LOCIGPRS && v_mmm_RequestedService == 3) start_rr(1);
  } else {
    if (step == STEP_ACC) {
      // The only read error that stops the registration: the supervisor decides.
      mmm26_SimErrorToSpv(const_cast<t_MsgHeader*>(m));
      return s_mmm_SimReading;
    }
    missing(step, 2);
  }
  if (continue_from(after(step, error != 0 ? 2 : 0, length))) return s_mmm_SimReading;
  return s_mmm_InitialPlmnSearch;
}

void mmm22_WriteFplmn() {
  u8 d[12];
  std::memset(d, 0xFF, sizeof d);
  const u8 first = v_mmm_NbOfForbPlmn > 4 ? u8(v_mmm_NbOfForbPlmn - 4) : 0;
  for (u8 i = first, k = 0; i < v_mmm_NbOfForbPlmn; ++i, ++k) mmm_PutPlmn(d + 3 * k, a_mmm_ForbiddenPLMNsList[i]);
  mma01_SimBinaryUpdate(MMM_PROCESS, MMM_EF_FPLMN, 12, d);
}

void mmm23_WriteBaListIfNeeded() {
  if (v_mmm_BaListUpdatePending == 0) return;
  if (std::memcmp(a_mmm_BaList, a_mmm_BaListInSim, 16) == 0) return;
  std::memcpy(a_mmm_BaListInSim, a_mmm_BaList, 16);
  v_mmm_BaListUpdatePending = 0;
  mma01_SimBinaryUpdate(MMM_PROCESS, MMM_EF_BCCH, 16, a_mmm_BaList);
}

// Words 48 to 53 of block 0x1800: the PLMN the list came with, then the list (bytes 0 to 2
// of each PLMN in bits 0 to 23; three zero bytes end it).
void mmm24_LoadEquivalentList() {
  const t_hee_BlockName* entry = pmg_BlockEntry(MMM_PARAM_BLOCK);
  const u8* block = hfd2_30ReadBlockNameInRamImage(MMM_PARAM_BLOCK);
  s_mmm_EquivalentPLMNs.v_ListLength = 0;
  if (entry == nullptr || block == nullptr || entry->v_BlockLength < 54 * 4) return;
  s_mmm_SelectedEquivalentPlmn = mmm_Plmn(block + 48 * 4);
  for (u8 i = 0; i < 5; ++i) {
    const u8* w = block + (49 + i) * 4;
    if (w[0] == 0 && w[1] == 0 && w[2] == 0) break;
    s_mmm_EquivalentPLMNs.a_EquivalentPLMN[i] = mmm_Plmn(w);
    s_mmm_EquivalentPLMNs.v_ListLength = u8(i + 1);
  }
}

void mmm25_StoreEquivalentList() {
  const t_hee_BlockName* entry = pmg_BlockEntry(MMM_PARAM_BLOCK);
  const u8* block = hfd2_30ReadBlockNameInRamImage(MMM_PARAM_BLOCK);
  if (entry == nullptr || block == nullptr || entry->v_BlockLength < 54 * 4) {
    mmm_Report(0xDD610300);
    return;
  }
  // Read, modify MMM's words, save: the rest of the block stays as it is.
  u8* copy = static_cast<u8*>(RtkGetMemory(entry->v_BlockLength));
  std::memcpy(copy, block, entry->v_BlockLength);
  std::memset(copy + 48 * 4, 0, 6 * 4);
  mmm_PutPlmn(copy + 48 * 4, s_mmm_SelectedEquivalentPlmn);
  for (u8 i = 0; i < s_mmm_EquivalentPLMNs.v_ListLength && i < 5; ++i) {
    mmm_PutPlmn(copy + (49 + i) * 4, s_mmm_EquivalentPLMNs.a_EquivalentPLMN[i]);
  }
  hfd2_31SaveBlockNameInRamImage(MMM_PARAM_BLOCK, copy);
  RtkReleaseMemory(copy);
}

// The SIM access error as it came, re-addressed to the supervisor.
void mmm26_SimErrorToSpv(t_MsgHeader* m) {
  RtkLinkMemory(m);
  m->v_OperationType = CAPI_REG_SIM_ERROR_IND;
  Rtk05_2SendMsgToProcess(MMM_PROCESS, MMM_SPN_PROCESS, CAPI_REG_SIM_ERROR_IND, m);
}
