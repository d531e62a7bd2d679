// MMM's data, its initialisation, message building and the engineering getters.
#include <cstring>

#include "init/defense.h"
#include "mm/as_exchange.h"
#include "mmm_internal.h"
#include "trace/trace.h"

u8 a_mmm_Imsi[8], v_mmm_ImsiLength;
T_plmn_selected s_mmm_HomePlmn, s_mmm_RequestedPlmn, s_mmm_SelectedPlmn, s_mmm_UserAutoReselectionPreviousPlmn;
t_mmm_Rai s_mmm_Rai, s_mmm_SimPsRai, s_mmm_EmergencyRai;
t_mmm_Lai s_mmm_LastStoredLai;
u32 v_mmm_EmergencyCellIdentity = MMM_NO_CELL, v_mmm_CellIdentity = MMM_NO_CELL;
u8 a_mmm_Tmsi[4], v_mmm_TmsiValidity, a_mmm_Ptmsi[4], a_mmm_PtmsiSignature[3];
t_mmm_Kc s_mmm_Kc, s_mmm_GprsKc;
u8 a_mmm_AccessControl[2], a_mmm_BaList[16], a_mmm_BaListInSim[16];
t_mmm_EquivalentPLMN s_mmm_EquivalentPLMNs;
T_plmn_selected s_mmm_SelectedEquivalentPlmn;
t_mmm_AvailPlmnListElt a_mmm_PLMNsList[MMM_PLMN_LIST];
u8 v_mmm_NbOfPrefPlmn, v_mmm_NbOfUserPrefPlmn, v_mmm_TotalNbOfAvailPlmn;
u8 a_mmm_OperatorPreferedList[40], v_mmm_SizePreferedOperatorList;
T_plmn_selected a_mmm_ForbiddenPLMNsList[8], a_mmm_ForbiddenGprsPlmnsList[8];
u8 v_mmm_NbOfForbPlmn, v_mmm_NbOfForbiddenPlmnsForGprs;
t_mmm_Lai a_mmm_ForbiddenLAsforRegProvServ[15];
u8 v_mmm_NbForbLaForRegProvOfService;
T_plmn_selected s_mmm_MaxAllowedUnsuccLRfirstPLMN;
u8 v_mmm_RequestedService = 0xFF, v_mmm_PreviousRequestedService = 0xFF, v_mmm_RegistrationMode,
   v_mmm_LastRegistrationMode, v_mmm_ManualRegistration, v_mmm_SimPhase, v_mmm_SimConfig, v_mmm_FastReconf,
   v_mmm_SequenceNumberSPV;
u8 a_mma_PlmnForReconf[3] = {0xFF, 0xFF, 0xFF};
u8 v_mmm_Nmo = 0xFF, v_mmm_AttFlag, v_mmm_T3212, v_mmm_NewCampedCell, v_mmm_PSnewCell = 0xFF, v_mmm_MSCRelease = 0xFF,
   v_mmm_SgsnRelease = 0xFF, v_mmm_LaChange;
u8 v_mmm_RrClass = 0xFF, v_mmm_NoCSReason = MMM_INITIAL, v_mmm_NoPSReason = MMM_INITIAL, v_mmm_CmmUpdateStatus = 4,
   v_mmm_GmmUpdateStatus = 4;
u8 v_mmm_RejectCauseCS, v_mmm_RejectCauseSelectCS, v_mmm_RejectCausePS, v_mmm_RejectCauseSelectPS;
u32 v_mmm_SpvNotificationType = 0xFF;
u8 v_mmm_GmmSuspensionUseful, v_mmm_InterruptedAction = 0xFF, v_mmm_GmmUpdateProcedureNature = 0xFF,
   v_mmm_MmContext = 23, v_mmm_PendingProcedure = MMM_NO_PENDING, v_mmm_CmmActive, v_mmm_ActAsNmoII,
   v_mmm_PsTemporaryForbidden, v_mmm_EmergencyCallPossible, v_mmm_CmEndOfProcNotErr,
   v_mmm_LastGmmUpdateProcedureType = 0x21, v_mmm_GmmUpdateProcSequenceNumber = 0xFF, v_mmm_SequenceNumberAS,
   v_mmm_RrReleaseGprsResumption = 1, v_mmm_BaListUpdatePending, v_mmm_CsDetachOnGoing, v_mmm_PsDetachOnGoing;
u8 a_mmm_LastSpvNotificationMessage[18], v_mmm_NeedToSendSpvNoti, v_mmm_FastDisplayMsgSent, v_mmm_LastSpvRecordValid;
u8 v_mmm_PlmnSearchTimerRunning, v_mmm_HplmnSearchTimerValue, v_mmm_SwitchOnInProgressForHplmnTimer = 1,
   v_mmm_UserPlmnSearchOnGoing, v_mmm_AutoPlmnSearchOnGoing, v_mmm_HigherPrioPlmnSearchOnGoing, v_mmm_HplmnRequested;
u8 v_mmm_CurrentBand;
u8 v_mmm_SimStep, v_mmm_EfAfterPlmnSel = MMM_EF_HPLMN_PERIOD;

void mmm_Report(u32 code) { din3_0GeneralDefense(DIN_NON_FATAL, code, 0, 0); }
void mmm_Fatal(u32 code) { din3_0GeneralDefense(DIN_FATAL, code, 0, 0); }
void mmm_Trace(const char* text) { tra1_3trace(MMM_PROCESS, "%s", text); }

const t_OperationDescriptor* mmm_CurrentState() {
  const t_OperationDescriptor* state = nullptr;
  Rtk05_9GetActiveProcessState(MMM_PROCESS, &state);
  return state;
}

u8* mmm_New(u16 length) {
  u8* m = static_cast<u8*>(RtkGetMemory(u32(sizeof(t_MsgHeader) + length)));
  std::memset(m, 0xFF, sizeof(t_MsgHeader) + length);
  reinterpret_cast<t_MsgHeader*>(m)->v_Length = u16(sizeof(t_MsgHeader) + length);
  return m;
}

void mmm_Send(t_ProcessName to, t_OperationType op, u8* m, u8 high) {
  auto* h = reinterpret_cast<t_MsgHeader*>(m);
  const u16 length = h->v_Length;
  if (high != 0) {
    Rtk05_5SendMsgPrioToProcess(MMM_PROCESS, to, op, m);
  } else {
    Rtk05_2SendMsgToProcess(MMM_PROCESS, to, op, m);
  }
  (void)length;
}

void mmm_SendSimple(t_ProcessName to, t_OperationType op, u8 value) {
  u8* m = mmm_New(1);
  m[8] = value;
  mmm_Send(to, op, m);
}

void mmm_SendRr(t_OperationType op, u8* m) {
  reinterpret_cast<t_MsgHeader*>(m)->s_Receiver = AS_RR_PROCESS;
  as01_04sendMsgNASToAS(MMM_PROCESS, op, m);
}

void mmm_SendRrEmpty(t_OperationType op) { mmm_SendRr(op, mmm_New(0)); }

bool mmm_PlmnEqualBytes(const u8* a, const u8* b) {
  if (a[0] != b[0]) return false;
  if ((a[1] & 0x0F) != (b[1] & 0x0F)) return false;  // MCC digit 3
  if (a[2] != b[2]) return false;
  const u8 da = a[1] >> 4, db = b[1] >> 4;  // MNC digit 3: F (two digits) matches F only
  return da == db;
}
bool mmm_PlmnEqual(const T_plmn_selected& a, const T_plmn_selected& b) {
  const u8 x[3] = {a.mcc[0], a.mcc[1], a.mnc}, y[3] = {b.mcc[0], b.mcc[1], b.mnc};
  return mmm_PlmnEqualBytes(x, y);
}
bool mmm_IsHplmn(const T_plmn_selected& p) { return mmm_PlmnEqual(p, s_mmm_HomePlmn); }
bool mmm_IsEquivalent(const T_plmn_selected& p) {
  for (u8 i = 0; i < s_mmm_EquivalentPLMNs.v_ListLength && i < 5; ++i) {
    if (mmm_PlmnEqual(p, s_mmm_EquivalentPLMNs.a_EquivalentPLMN[i])) return true;
  }
  return false;
}
T_plmn_selected mmm_Plmn(const u8* b) { return T_plmn_selected{{b[0], b[1]}, b[2]}; }
void mmm_PutPlmn(u8* b, const T_plmn_selected& p) {
  b[0] = p.mcc[0];
  b[1] = p.mcc[1];
  b[2] = p.mnc;
}

// Everything 0xFF except what the registration keeps or clears.
void mmm01_InitData(u8 keepSequence) {
  const u8 sequence = v_mmm_SequenceNumberAS;
  const t_mmm_EquivalentPLMN equivalent = s_mmm_EquivalentPLMNs;
  const T_plmn_selected equivalentOn = s_mmm_SelectedEquivalentPlmn;
  std::memset(&s_mmm_Rai, 0xFF, sizeof s_mmm_Rai);
  std::memset(&s_mmm_SimPsRai, 0xFF, sizeof s_mmm_SimPsRai);
  std::memset(&s_mmm_EmergencyRai, 0xFF, sizeof s_mmm_EmergencyRai);
  s_mmm_EmergencyRai.a_Lac[0] = 0xFF;
  s_mmm_EmergencyRai.a_Lac[1] = 0xFE;
  std::memset(&s_mmm_LastStoredLai, 0xFF, sizeof s_mmm_LastStoredLai);
  std::memset(&s_mmm_SelectedPlmn, 0, sizeof s_mmm_SelectedPlmn);
  std::memset(&s_mmm_UserAutoReselectionPreviousPlmn, 0xFF, sizeof s_mmm_UserAutoReselectionPreviousPlmn);
  std::memset(&s_mmm_MaxAllowedUnsuccLRfirstPLMN, 0xFF, sizeof s_mmm_MaxAllowedUnsuccLRfirstPLMN);
  std::memset(a_mmm_Tmsi, 0xFF, sizeof a_mmm_Tmsi);
  std::memset(a_mmm_Ptmsi, 0xFF, sizeof a_mmm_Ptmsi);
  std::memset(a_mmm_PtmsiSignature, 0xFF, sizeof a_mmm_PtmsiSignature);
  std::memset(&s_mmm_Kc, 0xFF, sizeof s_mmm_Kc);
  std::memset(&s_mmm_GprsKc, 0xFF, sizeof s_mmm_GprsKc);
  s_mmm_Kc.v_CipheringKeySequenceNumber = s_mmm_GprsKc.v_CipheringKeySequenceNumber = 7;
  std::memset(a_mmm_AccessControl, 0xFF, sizeof a_mmm_AccessControl);
  std::memset(a_mmm_BaList, 0, sizeof a_mmm_BaList);
  std::memset(a_mmm_BaListInSim, 0, sizeof a_mmm_BaListInSim);
  std::memset(a_mmm_PLMNsList, 0xFF, sizeof a_mmm_PLMNsList);
  v_mmm_NbOfPrefPlmn = v_mmm_NbOfUserPrefPlmn = v_mmm_TotalNbOfAvailPlmn = 0;
  std::memset(a_mmm_OperatorPreferedList, 0xFF, sizeof a_mmm_OperatorPreferedList);
  v_mmm_SizePreferedOperatorList = 0;
  std::memset(a_mmm_ForbiddenPLMNsList, 0xFF, sizeof a_mmm_ForbiddenPLMNsList);
  std::memset(a_mmm_ForbiddenGprsPlmnsList, 0xFF, sizeof a_mmm_ForbiddenGprsPlmnsList);
  v_mmm_NbOfForbPlmn = v_mmm_NbOfForbiddenPlmnsForGprs = 0;
  std::memset(a_mmm_ForbiddenLAsforRegProvServ, 0xFF, sizeof a_mmm_ForbiddenLAsforRegProvServ);
  v_mmm_NbForbLaForRegProvOfService = 0;
  v_mmm_EmergencyCellIdentity = v_mmm_CellIdentity = MMM_NO_CELL;
  v_mmm_TmsiValidity = 0;
  v_mmm_Nmo = v_mmm_AttFlag = v_mmm_T3212 = v_mmm_PSnewCell = v_mmm_MSCRelease = v_mmm_SgsnRelease = 0xFF;
  v_mmm_NewCampedCell = 0xFF;
  v_mmm_LaChange = 0;
  v_mmm_RrClass = 0xFF;
  v_mmm_NoCSReason = v_mmm_NoPSReason = MMM_INITIAL;
  v_mmm_CmmUpdateStatus = v_mmm_GmmUpdateStatus = 4;
  v_mmm_RejectCauseCS = v_mmm_RejectCauseSelectCS = v_mmm_RejectCausePS = v_mmm_RejectCauseSelectPS = 0;
  v_mmm_CsDetachOnGoing = v_mmm_PsDetachOnGoing = v_mmm_ActAsNmoII = v_mmm_CmmActive = 0;
  v_mmm_GmmSuspensionUseful = 0;
  v_mmm_InterruptedAction = 0xFF;
  v_mmm_GmmUpdateProcedureNature = 0xFF;
  v_mmm_MmContext = 23;
  v_mmm_PendingProcedure = MMM_NO_PENDING;
  v_mmm_PsTemporaryForbidden = v_mmm_EmergencyCallPossible = v_mmm_CmEndOfProcNotErr = 0;
  v_mmm_LastGmmUpdateProcedureType = 0x21;
  v_mmm_GmmUpdateProcSequenceNumber = 0xFF;
  v_mmm_RrReleaseGprsResumption = 1;
  v_mmm_BaListUpdatePending = 0;
  v_mmm_PlmnSearchTimerRunning = v_mmm_HplmnSearchTimerValue = v_mmm_UserPlmnSearchOnGoing = 0;
  v_mmm_AutoPlmnSearchOnGoing = v_mmm_HigherPrioPlmnSearchOnGoing = v_mmm_HplmnRequested = 0;
  v_mmm_SwitchOnInProgressForHplmnTimer = 1;
  v_mmm_EfAfterPlmnSel = MMM_EF_HPLMN_PERIOD;
  v_mmm_SequenceNumberAS = keepSequence != 0 ? sequence : 0;
  // The equivalent list is the parameter block's: it is read again at the SIM reading.
  s_mmm_EquivalentPLMNs = equivalent;
  s_mmm_SelectedEquivalentPlmn = equivalentOn;
}

// ---- engineering getters --------------------------------------------------------------------
namespace {
struct StateText {
  const t_OperationDescriptor* state;
  const char* text;
};
const StateText a_Mmm_Ftm_StateString[] = {
    {s_mmm_Null, "Null"}, {s_mmm_SimReading, "Simr"}, {s_mmm_InitialPlmnSearch, "Inps"}, {s_mmm_IdleCsPs, "Idcp"},
    {s_mmm_IdleCoverageNoService, "Icns"}, {s_mmm_PsWorking, "Pswk"}, {s_mmm_NoCsPsWorking, "Ncpw"},
    {s_mmm_PsSuspensionAwaited, "Psuw"}, {s_mmm_CsWorkingSig, "Cwks"}, {s_mmm_CsWorkingCall, "Cwkc"},
    {s_mmm_CsDetachEnded, "Cden"}, {s_mmm_CsStatusAwaited, "Cstw"}, {s_mmm_LocationInfoAwaited, "Linw"},
    {s_mmm_CsUpdateRejected, "Curj"}, {s_mmm_CSupdateAccepted, "Cuac"},
    {s_mmm_IdleCsForbiddenPsNotAvailable, "Cfpn"}, {s_mmm_IdleCsForbiddenPs, "Cfps"},
    {s_mmm_IdleCsNotAvailablePsForbidden, "Cnpf"}, {s_mmm_IdleCsPsForbidden, "Cpf"},
    {s_mmm_IdleCsPsNotAvailable, "Cpna"}, {s_mmm_IdleClassC_PS, "Clcp"}, {s_mmm_IdleClassC_CS, "Clcc"},
    {s_mmm_IdleNoCoverageNoCell, "Ncnc"}, {s_mmm_PsAbortAwaited, "Pabw"}, {s_mmm_CsDetachAwaited, "Cdew"},
    {s_mmm_IdleNoService, "Idns"}, {s_mmm_MmSessionPlmnSearch, "Msps"}, {s_mmm_RrModeChangeInProgress, "Rmcp"},
    {s_mmm_IdleCsNotAvailablePs, "Cnap "}, {s_mmm_TimerPlmnSearch, "Tmps"}, {s_mmm_IdleEmergency, "Iemr"},
    {s_mmm_UserReqPlmnSearch, "Urps"}, {s_mmm_IdleCsNotAvailablePsNoCoverage, "Cnpc"},
    {s_mmm_IdleCsNotAvailablePsNotAvailable, "Cnpn"}, {s_mmm_MaxAllowedUnsuccLrPlmnSearch, "Mxps"},
};
}  // namespace

const char a_Mm_Ftm_DisplayString[3][15] = {"AUTH FAIL: CMM", "AUTH FAIL: GMM", "---"};
const char a_Mm_Ftm_DisplayEquiPlmnString[2][19] = {"*** EPLMN List ***", "------------------"};

u32 mmm89_01GetMMInfo(u8 type) {
  const u8* p = s_mmm_Rai.a_Plmn;
  switch (type) {
    case 1: return u32(p[0]) << 16 | u32(p[1]) << 8 | p[2];
    case 2: return u32(p[0]) << 8 | p[1] | 0xF0;
    case 3: return p[1] >= 0xF0 ? p[2] : (u32(p[1] >> 4) | u32(p[2]) << 8 | 0xF0);
    case 4: return u32(s_mmm_Rai.a_Lac[0]) << 8 | s_mmm_Rai.a_Lac[1];
    case 5: return s_mmm_Rai.v_Rac;
    case 6: return v_mmm_CellIdentity & 0xFFFF;
    case 7: return v_mmm_Nmo;
    case 8: return v_mmm_Nmo != 0xFF ? 1 : 0;
    case 9: return v_mmm_AttFlag == 1 ? 1 : 0;
    case 10: return RtkTimerExtractValue((u32(MMM_PROCESS) << 16) | MMM_T_HPLMN) * 9 / 60000 + 1;
    case 11: return v_mmm_RequestedService;
    case 12: return v_mmm_MmContext;
    case 13: return v_mmm_PendingProcedure;
    default: return 255;
  }
}

const char* mmm89_02GetMMMState() {
  const t_OperationDescriptor* state = mmm_CurrentState();
  for (const StateText& s : a_Mmm_Ftm_StateString) {
    if (s.state == state) return s.text;
  }
  return "-----";
}

const char* mmm89_03GetAutoManualMode() {
  return v_mmm_RegistrationMode == 0 ? "A" : v_mmm_RegistrationMode == 1 ? "M" : "-";
}

const char* mmm89_06GetNwRelease(u8 type) {
  if (type != 1 && type != 2) return "Err";
  const u8 release = type == 1 ? v_mmm_MSCRelease : v_mmm_SgsnRelease;
  return release == 0 ? "R97" : release == 1 ? "R99" : "-";
}

void mmm00_PowerOnInit() {
  std::memset(a_mmm_Imsi, 0, sizeof a_mmm_Imsi);
  v_mmm_ImsiLength = 0;
  s_mmm_HomePlmn = s_mmm_RequestedPlmn = T_plmn_selected{};
  s_mmm_EquivalentPLMNs = t_mmm_EquivalentPLMN{};
  s_mmm_SelectedEquivalentPlmn = T_plmn_selected{};
  v_mmm_SequenceNumberAS = 0;
  mmm01_InitData(0);
  v_mmm_RequestedService = v_mmm_PreviousRequestedService = 0xFF;
  v_mmm_RegistrationMode = v_mmm_LastRegistrationMode = v_mmm_ManualRegistration = 0;
  v_mmm_SimPhase = v_mmm_SimConfig = v_mmm_FastReconf = v_mmm_SequenceNumberSPV = 0;
  std::memset(a_mma_PlmnForReconf, 0xFF, sizeof a_mma_PlmnForReconf);
  v_mmm_SpvNotificationType = 0xFF;
  std::memset(a_mmm_LastSpvNotificationMessage, 0, sizeof a_mmm_LastSpvNotificationMessage);
  v_mmm_NeedToSendSpvNoti = v_mmm_FastDisplayMsgSent = v_mmm_LastSpvRecordValid = 0;
  v_mmm_CurrentBand = 0;
  v_mmm_SimStep = 0;
  mma00_PowerOnInit();
}
