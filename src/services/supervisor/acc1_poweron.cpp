// The SIM-access supervisor's power-on: the start cause, the SIM card's arrival, the file
// status gathering of the preference lists, the init positions of the supervisors, CHV1,
// the phase, the administrative data, the service tables, the IMSI and the registration.
//
// acc1_101Automa is re-entered after every step; the first step not done runs, so a
// refresh reopens only what it marks not done.
#include <cstring>

#include "acc_internal.h"
#include "env/env.h"
#include "factory/tat.h"
#include "sim/sap.h"
#include "sim/smm.h"
#include "storage/param.h"
#include "supervisor/spe.h"
#include "supervisor/upv_files.h"
#include "trace/trace.h"

u8 gv_Default_IMEI;

namespace {

constexpr t_ProcessName kAcc = 37;
constexpr t_ProcessName kSap = 20;
constexpr u8 kImsiDone = 22;        // bit of the list mask: the IMSI (and ICCID) read
constexpr u8 kRegistrationAsked = 23;
constexpr u8 kIccid = 6;
constexpr u8 kLoci = 60;
constexpr t_hee_BlockNameId kImsiBlock = 0x0F53;
constexpr t_hee_BlockNameId kImsiLengthBlock = 0x0F56;
constexpr t_hee_BlockNameId kToolkitBlock = 0x0703;
constexpr t_hee_BlockNameId kSetupBlock = 0x0700;
constexpr t_hee_BlockNameId kPacketSettingsBlock = 0x1500;
// The packet-data parameters that belong to one subscriber: set back to their defaults
// when another IMSI arrives.
constexpr t_hee_BlockNameId kPacketDataBlocks[] = {0x1605, 0x1606};
constexpr u8 kTestImsi[9] = {0x08, 0x09, 0x10, 0x10, 0x10, 0x32, 0x54, 0x76, 0x98};
constexpr u32 ACC_ERR_FILE_STRUCTURE = 0x60017900;
constexpr u32 ACC_ERR_FILE_NO_STATUS = 0x60017901;
// A dynamic index's answer: an enquiry answer for another file, an enquiry refused, a start
// answer from another process or for another init id.
constexpr u32 ACC_ERR_DYN_WRONG_FILE = 0x6001DD00;
constexpr u32 ACC_ERR_DYN_ENQUIRY = 0x6001DD01;
constexpr u32 ACC_ERR_DYN_WRONG_START = 0x6001DD02;
constexpr u8 kStartDynamicFiles = 43;  // a next init id that asks for the dynamic files

// The steps' reads (s_acc.v_PhaseRead).
constexpr u8 kReadPhase = 0x01, kReadAd = 0x02, kReadSst = 0x04, kReadCphs = 0x08;

void read_binary(u8 index) {
  tra1_3trace(kAcc, "read file %u", unsigned(index));
  upv1_5SendBasicCommand(kAcc, kSap, UPV_REQ_BINARY_READ, index, 0);
}

bool is_smm_file(u8 index) { return index >= UPV_IDX_FIRST_SMM && index <= UPV_IDX_LAST_SMM; }
bool is_service(u8 index) { return index >= UPV_IDX_FIRST_SERVICE && index < UPV_IDX_FIRST_SMM; }

bool operator_file_excluded(u8 index) {
  for (const t_acc_OperatorFile& f : ar_acc_OperatorFiles) {
    if (f.v_IndexId == index) return !acc3_102CheckOperatorSimCard(f.v_Mcc, f.v_Mnc);
  }
  return false;
}

void send_list_info(u8 list, u8 index, u8 records, u8 length) {
  const t_acc_InvPrefList& l = ar_acc_InvPrefList[list];
  acc_SendSpv(l.v_ProcessName, SPV_ACC_LIST_INFO_IND, upv0_2BuildSpvMessage(4, 1, index, records, length));
}

// Announces the service block of every done list once.
void acc1_152SendServicesReady() {
  for (u8 list = 0; list < ACC_NB_LISTS; ++list) {
    const u8 block = ar_acc_InvPrefList[list].v_ServicesId;
    if (block == ACC_END || !acc_ListDone(list) || (s_acc.a_ServicesReadySent & (1u << block)) != 0) continue;
    s_acc.a_ServicesReadySent = u16(s_acc.a_ServicesReadySent | (1u << block));
    acc_ToMmi(APPI_ACC_SERVICES_READY_IND, upv0_2BuildSpvMessage(1, block));
  }
}

// Asks the status of the next file of the lists first..last not done yet; 1 when an answer
// is awaited, 0 when the whole range is done (the service blocks then announced).
u8 acc1_103SendFileStatus(u8 first, u8 last) {
  if (s_acc.v_Gathering != 0) return 1;
  bool open = false;
  for (u8 list = first; list <= last; ++list) open = open || !acc_ListDone(list);
  if (!open) {
    acc1_152SendServicesReady();
    return 0;
  }
  if (s_acc.v_CurrentFileList < first || s_acc.v_CurrentFileList > last || s_acc.v_RangeLast != last) {
    s_acc.v_CurrentFileList = first;
    s_acc.v_FileIndexCounter = 0;
    s_acc.v_RangeLast = last;
  }
  for (; s_acc.v_CurrentFileList <= last; ++s_acc.v_CurrentFileList, s_acc.v_FileIndexCounter = 0) {
    const u8 list = s_acc.v_CurrentFileList;
    if (acc_ListDone(list)) continue;
    const t_acc_InvPrefSubList* files = ar_acc_InvPrefList[list].a_FileList;
    for (; files[s_acc.v_FileIndexCounter].v_IndexId != ACC_END; ++s_acc.v_FileIndexCounter) {
      const t_acc_InvPrefSubList& f = files[s_acc.v_FileIndexCounter];
      if (is_service(f.v_IndexId)) continue;
      if (is_smm_file(f.v_IndexId)) {
        if (f.v_TypeOfFile != ACC_TRANSPARENT && f.v_InitIdxId != ACC_END && !acc_PositionDone(f.v_InitIdxId)) {
          const t_smm_ConversionTable* c = smm1_109GetIndexAddInConvTable(f.v_IndexId);
          send_list_info(list, f.v_IndexId, c != nullptr ? c->v_MaxRecordNum : 0, c != nullptr ? c->v_SimFileLength : 0);
        }
        continue;
      }
      if ((upv1_8ActivationStatus(f.v_IndexId) & 0x3) == UPV_ABSENT) continue;
      if (operator_file_excluded(f.v_IndexId)) continue;
      tra1_3trace(kAcc, "status of file %u", unsigned(f.v_IndexId));
      upv1_0SimFileEnquireReq(kAcc, f.v_IndexId, 0, nullptr);
      s_acc.v_Gathering = 1;
      return 1;
    }
    acc_MarkList(list, true);
  }
  acc1_152SendServicesReady();
  return 0;
}

// The list and its file the answer belongs to.
void acc1_121ExtractFileEnqData(const t_MsgHeader* m) {
  const u8 list = s_acc.v_CurrentFileList;
  if (list >= ACC_NB_LISTS) return;
  const t_acc_InvPrefSubList& f = ar_acc_InvPrefList[list].a_FileList[s_acc.v_FileIndexCounter];
  if (m->v_OperationType == MOBI_SAP_FILE_ENQUIRE_ERR) {
    const auto* e = reinterpret_cast<const t_sap_MobiErr*>(m);
    const u8 cause = upv0_90DecodeSimErrorCause(e);
    if (cause != 2 && cause != 0x82) acc_ErrorToMmi(e->v_CauseSelect, cause, e->v_Sw1, e->v_Sw2);
    return;
  }
  const auto* c = reinterpret_cast<const t_sap_FileEnquireCnf*>(m);
  const u8* info = c->a_FileInfo;
  u8 type = 0;
  switch (info[13]) {
    case 0: type = ACC_TRANSPARENT; break;
    case 1: type = ACC_LINEAR; break;
    case 3: type = ACC_CYCLIC; break;
    default: upv_ReportNonFatal(ACC_ERR_FILE_STRUCTURE); return;
  }
  const u16 size = u16(info[2] << 8 | info[3]);
  if (type == ACC_TRANSPARENT && c->v_IndexId == 39 && size != 14) a_upv_StatusOfFile[39].v_Activation = UPV_ABSENT;
  if (a_upv_StatusOfFile[c->v_IndexId].v_Activation == UPV_UNKNOWN) {
    tra1_3trace(kAcc, "file %u: no status", unsigned(c->v_IndexId));
    upv_ReportNonFatal(ACC_ERR_FILE_NO_STATUS);
  }
  if (type == ACC_TRANSPARENT) return;
  u8 length = info[14];
  if (c->v_IndexId == UPV_IDX_ECCP) s_acc.v_ECCPRecordLength = length;
  if (c->v_IndexId == UPV_IDX_CCP && s_acc.v_ECCPRecordLength != 0) length = s_acc.v_ECCPRecordLength;
  const u8 records = length != 0 ? u8(size / length) : 0;
  if (f.v_InitIdxId == ACC_END || !acc_PositionDone(f.v_InitIdxId)) send_list_info(list, c->v_IndexId, records, length);
}

// The first position of first..last not done, preferring within the run of following
// positions of the same process one a supervisor asked for; 255 when all are done.
u8 acc1_105NextSpvInitList(u8 first, u8 last) {
  for (u8 p = first; p <= last; ++p) {
    if (acc_PositionDone(p)) continue;
    const t_ProcessName process = ar_acc_SpvInitList[p].v_ProcessName;
    for (u8 q = p; q <= last && ar_acc_SpvInitList[q].v_ProcessName == process; ++q) {
      if (!acc_PositionDone(q) && (s_acc.a_SpvPrefListTaskToDo >> q & 1) != 0) return q;
    }
    return p;
  }
  return ACC_END;
}

// Runs the next position of first..last and waits for its answer; 0 when all are done.
u8 run_positions(u8 first, u8 last) {
  if (s_acc.v_WaitingPosition != ACC_END) return 1;
  u8 p = acc1_105NextSpvInitList(first, last);
  while (p != ACC_END && ar_acc_SpvInitList[p].v_ProcessName == ACC_END) {  // no supervisor there
    acc_MarkPosition(p, true);
    p = acc1_105NextSpvInitList(first, last);
  }
  if (p == ACC_END) return 0;
  s_acc.v_WaitingPosition = p;
  acc1_112StartInitSpv(p, 0xFF);
  return 1;
}

void send_phase(u8 phase) {
  acc_SendSpv(ACC_SPE, SPV_SEC_SIM_PHASE_IND, upv0_2BuildSpvMessage(1, phase));
}

void announce_card_type() {
  acc_ToMmi(APPI_ACC_SIM_CONFIG_IND, upv0_2BuildSpvMessage(1, s_acc.v_SimCardType));
  acc_SimConfigToSupervisors(s_acc.v_SimCardType);
}

bool blocking_test_card(u8 type) { return type == 249 || type == 251 || type == 253; }

// The packet attach default: the packet class of the setup section (the top three bits of
// its sixth word, 0 no packet service) when the packet-data settings attach automatically
// (bit 31 of the word at byte 8); 0 when they attach on demand. Words are little-endian.
u8 packet_attach_default() {
  const u8* setup = hfd2_30ReadBlockNameInRamImage(kSetupBlock);
  const u8* packet = hfd2_30ReadBlockNameInRamImage(kPacketSettingsBlock);
  if (setup == nullptr || packet == nullptr || (packet[11] & 0x80) == 0) return 0;
  return u8(setup[23] >> 5);
}

// A block of the parameter store back to its default value.
void block_to_default(t_hee_BlockNameId id) {
  const t_hee_BlockName* block = pmg_BlockEntry(id);
  const t_hee_BlockName* section = pmg_BlockEntry(HEE_BLOCK_NAME(HEE_SECTION(id), 0));
  u8 image[64];
  if (block == nullptr || section == nullptr || section->v_BlockLength > sizeof image) return;
  pmg03_04GetSectionDefaultValue(HEE_SECTION(id), image);
  hfd2_31SaveBlockNameInRamImage(id, image + block->v_BlockOffset);
}

// The terminal profile: the SIM toolkit parameter block's 22 bytes as they stand.
void send_terminal_profile() {
  auto* m = upv0_3NewMessage<t_sap_TerminalProfileReq>();
  m->v_Length = 22;
  if (const u8* block = hfd2_30ReadBlockNameInRamImage(kToolkitBlock)) std::memcpy(m->a_TerminalProfile, block, 22);
  Rtk05_2SendMsgToProcess(kAcc, kSap, MOBI_SAP_TERMINAL_PROFILE_REQ, m);
}

}  // namespace

// ---- dynamic indexes ----------------------------------------------------------------------------------------
namespace {
t_ProcessName creator(u8 i) { return t_ProcessName(a_upv_FilePaths[i].v_CreatorProcess & 0xFF); }
}  // namespace

// The next dynamic index to enquire (all enquiries first), then to start; 1 when an answer
// is awaited, 0 when nothing is left.
u8 acc1_200DynIdxStep() {
  if (s_acc.v_DynWaiting != ACC_END) return 1;
  for (u8 i = 0; i < UPV_NB_DYNAMIC; ++i) {
    if ((a_upv_FilePaths[i].v_Flags & UPV_DYN_ENQUIRE) == 0 || (s_acc.a_DynEnquired >> i & 1) != 0) continue;
    s_acc.a_DynEnquired |= u32(1) << i;
    s_acc.v_DynWaiting = i;
    tra1_3trace(kAcc, "status of file %u", unsigned(UPV_IDX_FIRST_DYNAMIC + i));
    upv1_0SimFileEnquireReq(kAcc, u8(UPV_IDX_FIRST_DYNAMIC + i), 0, nullptr);
    return 1;
  }
  for (u8 i = 0; i < UPV_NB_DYNAMIC; ++i) {
    if ((a_upv_FilePaths[i].v_Flags & UPV_DYN_START) == 0 || (s_acc.a_DynStarted >> i & 1) != 0) continue;
    s_acc.a_DynStarted |= u32(1) << i;
    if (acc_SendSpv(creator(i), SPV_START_INIT_DYN_IDX_REQ,
                    upv0_2BuildSpvMessage(2, a_upv_FilePaths[i].v_StartInitIdentifier, 0xFF)) == 0) {
      continue;
    }
    s_acc.v_DynWaiting = i;
    return 1;
  }
  return 0;
}

// ar_acc_InitDynIdx: a dynamic index's status (told to its creator) or its start's answer.
const t_OperationDescriptor* acc1_201DynIdxAnswer(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  const u8 i = s_acc.v_DynWaiting;
  const bool enquiring = i != ACC_END && (s_acc.a_DynStarted >> i & 1) == 0;
  switch (m->v_OperationType) {
    case MOBI_SAP_FILE_ENQUIRE_CNF: {
      const auto* c = reinterpret_cast<const t_sap_FileEnquireCnf*>(m);
      if (!enquiring || c->v_IndexId != UPV_IDX_FIRST_DYNAMIC + i) {
        upv_ReportNonFatal(ACC_ERR_DYN_WRONG_FILE);
        return nullptr;
      }
      const u8* info = c->a_FileInfo;
      const u16 size = u16(info[2] << 8 | info[3]);
      // A record file gives its records; a transparent one is one record of its size.
      const bool records = info[13] == 1 || info[13] == 3;
      const u8 length = records ? info[14] : u8(size > 255 ? 255 : size);
      const u8 count = records ? (length != 0 ? u8(size / length) : 0) : 1;
      acc_SendSpv(creator(i), SPV_ACC_LIST_INFO_IND, upv0_2BuildSpvMessage(4, 1, c->v_IndexId, count, length));
      break;
    }
    case MOBI_SAP_FILE_ENQUIRE_ERR: {
      const auto* e = reinterpret_cast<const t_sap_MobiErr*>(m);
      if (!enquiring || e->v_IndexId != UPV_IDX_FIRST_DYNAMIC + i) {
        upv_ReportNonFatal(ACC_ERR_DYN_WRONG_FILE);
        return nullptr;
      }
      upv_ReportNonFatal(ACC_ERR_DYN_ENQUIRY);
      break;
    }
    default: {  // SPV_START_INIT_CNF / _ERR
      const u8 id = reinterpret_cast<const u8*>(m)[sizeof(t_upv_SpvMsgHeader) +
                                                  (m->v_OperationType == SPV_ACC_START_INIT_ERR ? 2 : 0)];
      if (i == ACC_END || enquiring || t_ProcessName(m->s_Transmitter & 0xFF) != creator(i) ||
          id != a_upv_FilePaths[i].v_StartInitIdentifier) {
        upv_ReportNonFatal(ACC_ERR_DYN_WRONG_START);
        return nullptr;
      }
      break;
    }
  }
  s_acc.v_DynWaiting = ACC_END;
  return acc1_101Automa();
}

// ---- init positions --------------------------------------------------------------------------------------
void acc1_112StartInitSpv(u8 position, u8 mode) {
  if (position >= ACC_NB_POSITIONS || acc_PositionDone(position)) return;
  const t_acc_SpvInit& p = ar_acc_SpvInitList[position];
  if (p.v_ProcessName == 255) {
    acc_MarkPosition(position, true);
    return;
  }
  acc_SendSpv(p.v_ProcessName, p.v_Operation, upv0_2BuildSpvMessage(2, p.v_InitId, mode));
  if (mode == 0) acc_MarkPosition(position, true);
}

// SPV_START_INIT_CNF / _ERR: the position done, the cause kept, a wanted position marked.
const t_OperationDescriptor* acc1_114InitSpv(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  const t_ProcessName from = t_ProcessName(m->s_Transmitter & 0xFF);
  u8 id = 0, next = ACC_END;
  if (m->v_OperationType == SPV_ACC_START_INIT_ERR) {
    const auto* e = reinterpret_cast<const t_acc_SpvStartInitError*>(m);
    id = e->v_InitId;
    next = e->v_NextInitId;
    if (!(e->v_CauseSelect == 0x47 && e->v_Cause == 2)) {
      s_acc.v_CauseSelect = e->v_CauseSelect;
      s_acc.v_Cause = e->v_Cause;
    }
  } else {
    const auto* c = reinterpret_cast<const t_acc_SpvStartInitAnswer*>(m);
    id = c->v_InitId;
    next = c->v_NextInitId;
  }
  for (u8 p = 0; p < ACC_NB_POSITIONS; ++p) {
    const t_acc_SpvInit& row = ar_acc_SpvInitList[p];
    if (row.v_ProcessName != from) continue;
    if (row.v_InitId == id) {
      acc_MarkPosition(p, true);
      if (s_acc.v_WaitingPosition == p) s_acc.v_WaitingPosition = ACC_END;
    }
    if (next != ACC_END && next != kStartDynamicFiles && row.v_InitId == next) {
      s_acc.a_SpvPrefListTaskToDo |= u64(1) << p;
    }
  }
  if (next == kStartDynamicFiles && acc1_200DynIdxStep() != 0) return ar_acc_InitDynIdx;
  return acc1_101Automa();
}

// ---- start and card in ------------------------------------------------------------------------------------
const t_OperationDescriptor* acc1_1StartupCause(u8 start_info) {
  s_acc.v_StartupCause = u8(start_info & ~0x20);
  acc1_112StartInitSpv(0, 0);
  switch (start_info & 0x7F) {
    case 3:
      s_acc.v_AutoTest = 1;
      return ar_acc_AutoTestWaitCard;
    case 0x41:
      acc1_112StartInitSpv(2, 0);
      acc_ToMmi(APPI_ACC_SIM_CARD_OUT_IND, upv0_2BuildSpvMessage(2, s_acc.v_StartupCause, s_acc.v_ImeiState));
      return ar_acc_MainInit;
    case 0x42:
      acc4_201RestartProcess();
      return acc1_2SimCardOut(0, false);
    default:
      return ar_acc_MainInit;
  }
}

const t_OperationDescriptor* acc1_4SimCardIn() {
  s_acc.v_SimCardType = ACC_CARD_UNKNOWN;
  s_acc.v_ReconfTried = 0;
  s_acc.v_TermProfResetTried = 0;
  v_upv_SimPhase = 255;
  acc_MarkPosition(3, false);
  acc_MarkPosition(23, false);
  acc_SimConfigToSupervisors(0);
  v_upv_SimAccessRights.v_SimAccess = UPV_SIM_BY_STATUS;
  acc_MarkList(0, false);
  acc_MarkList(1, false);
  s_acc.v_Gathering = 0;
  s_acc.v_CurrentFileList = ACC_END;
  if (acc1_103SendFileStatus(0, 1) != 0) return ar_acc_EmergencyCodes;
  return nullptr;
}

// ---- CHV1 ----------------------------------------------------------------------------------------------------
namespace {
const t_OperationDescriptor* ask_chv1_status() {
  acc_ToMmi(APPI_ACC_SIM_CARD_IN_IND, upv0_2BuildSpvMessage(2, s_acc.v_StartupCause, s_acc.v_ImeiState));
  acc1_112StartInitSpv(2, 0);
  acc1_112StartInitSpv(3, 0);
  acc1_112StartInitSpv(1, 0);
  // The security supervisor takes the user's CHV1 once its start is served.
  acc1_112StartInitSpv(4, 0);
  acc_SendSpv(ACC_SPE, SPV_SEC_PIN_STATUS_REQ, upv0_2BuildSpvMessage(3, 2, SPE_CHV1, SPE_UNBLOCK_CHV1));
  return ar_acc_Chv1StatusVerification;
}
}  // namespace

const t_OperationDescriptor* acc_EmergencyAnswer(t_FsmObject* obj) {
  acc1_121ExtractFileEnqData(obj->u_ReceivedObj.p_MessageAddress);
  s_acc.v_Gathering = 0;
  ++s_acc.v_FileIndexCounter;
  if (acc1_103SendFileStatus(0, 1) != 0) return ar_acc_EmergencyCodes;
  return ask_chv1_status();
}

// The answer of the security supervisor about CHV1 and its unblocking key.
const t_OperationDescriptor* acc_PinStatus(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_spe_AppiPinStatusCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  t_spe_PinStatus chv1{SPE_CHV1, SPE_NOT_AVAILABLE, 0, 0, 0, 0};
  t_spe_PinStatus key{SPE_UNBLOCK_CHV1, SPE_NOT_AVAILABLE, 0, 0, 0, 0};
  for (u8 i = 0; i < cnf->v_NbPin && i < 6; ++i) {
    if (cnf->a_PinList[i].v_PinId == SPE_CHV1) chv1 = cnf->a_PinList[i];
    if (cnf->a_PinList[i].v_PinId == SPE_UNBLOCK_CHV1) key = cnf->a_PinList[i];
  }
  auto forward = [&] {
    auto* m = upv0_3NewMessage<t_spe_AppiPinStatusCnf>();
    std::memcpy(reinterpret_cast<u8*>(m) + sizeof(t_upv_AppiMsgHeader),
                reinterpret_cast<const u8*>(cnf) + sizeof(t_upv_AppiMsgHeader),
                sizeof(t_spe_AppiPinStatusCnf) - sizeof(t_upv_AppiMsgHeader));
    return m;
  };
  if (chv1.v_PinStatus == SPE_NOT_INITIALISED) {
    acc1_111NetworkOperations(ACC_REG_EMERGENCY);
    acc_ErrorToMmi(0x47, 3, 0x98, 0x02);
    return ar_acc_Blocked;
  }
  if (chv1.v_PinStatus == SPE_NOT_AVAILABLE || chv1.v_PinStatus == SPE_DISABLED ||
      v_upv_SimAccessRights.v_Chv1Status != 0) {
    acc_ToMmi(APPI_ACC_PIN_STATUS_IND, forward());
    return acc1_Chv1Verified();
  }
  if (chv1.v_PinStatus == SPE_ENABLED && s_acc.v_ReconfTried == 0 &&
      ((s_acc.v_StartupCause & 0x80) != 0 || (v_hen_GCFTESTMODE == 0 && s_acc.v_HardCauseRefresh != 0))) {
    s_acc.v_ReconfOwed = 0;
    s_acc.v_ReconfTried = 1;
    acc_SendSpv(ACC_SPE, SPV_SEC_RECONFIGURATION_REQ, upv0_2BuildSpvMessage(0));
    return ar_acc_ReconfigurationStatus;
  }
  acc_ToMmi(APPI_ACC_PIN_STATUS_IND, forward());
  acc1_111NetworkOperations(ACC_REG_EMERGENCY);
  if (key.v_PinStatus == SPE_BLOCKED) return ar_acc_Blocked;
  return ar_acc_WaitChv1Verification;
}

const t_OperationDescriptor* acc_ReconfigurationAnswer(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  if (m->v_OperationType == SPV_SEC_RECONFIGURATION_CNF) {
    const auto* c = reinterpret_cast<const t_spe_AppiPinCnf*>(m);
    auto* ind = upv0_3NewMessage<t_spe_AppiPinStatusCnf>();
    ind->v_NbPin = 1;
    ind->a_PinList[0] = t_spe_PinStatus{u8(c->v_PinId | 0x80), u8(c->v_Status | 0x80), c->v_PinTries, 4, 8,
                                        c->v_UnbckCounter};
    acc_ToMmi(APPI_ACC_PIN_STATUS_IND, ind);
    return acc1_Chv1Verified();
  }
  // No kept code (or the card refused it): the user is asked.
  acc_SendSpv(ACC_SPE, SPV_SEC_PIN_STATUS_REQ, upv0_2BuildSpvMessage(3, 2, SPE_CHV1, SPE_UNBLOCK_CHV1));
  return ar_acc_Chv1StatusVerification;
}

const t_OperationDescriptor* acc1_Chv1Verified() {
  const bool was = v_upv_SimAccessRights.v_Chv1Status != 0;
  v_upv_SimAccessRights.v_Chv1Status = 1;
  if (!was) acc4_120SvcSendingReq(1);
  s_acc.v_FdnMode = upv1_11FdnRestrictedMode();
  return acc1_101Automa();
}

const t_OperationDescriptor* acc_Pin1Verified(t_FsmObject*) {
  // The security supervisor ends the reconfiguration's failure with a status request of
  // its own; the user's code is what counts now.
  return acc1_Chv1Verified();
}

// ---- the sequence's reads ---------------------------------------------------------------------------------
namespace {

void store_sst(u8 info, const u8* data, u8 length) {
  const t_acc_SstFileInfo& t = ar_acc_SstFileInfo[info];
  u8 before[32] = {};
  for (u8 i = 0; t.a_SstFileList[i] != ACC_END; ++i) before[i] = u8(upv1_8ActivationStatus(t.a_SstFileList[i]) & 3);
  if (data != nullptr) {
    upv1_6SmcSvcSetup(t.v_SstFileIndex, data, length);
  } else {
    // No table: every file it decides is not available.
    for (u8 i = 0; t.a_SstFileList[i] != ACC_END; ++i) a_upv_StatusOfFile[t.a_SstFileList[i]].v_Activation = UPV_ABSENT;
  }
  for (u8 i = 0; t.a_SstFileList[i] != ACC_END; ++i) {
    const u8 index = t.a_SstFileList[i];
    if (before[i] == (upv1_8ActivationStatus(index) & 3) || before[i] == UPV_UNKNOWN) continue;
    for (u8 list = 0; list < ACC_NB_LISTS; ++list) {
      for (const t_acc_InvPrefSubList* f = ar_acc_InvPrefList[list].a_FileList; f->v_IndexId != ACC_END; ++f) {
        if (f->v_IndexId != index) continue;
        acc_MarkList(list, false);
        if (f->v_InitIdxId != ACC_END) acc_MarkPosition(f->v_InitIdxId, false);
      }
    }
  }
}

const t_OperationDescriptor* phase_answer(const t_MsgHeader* m) {
  u8 phase = 0;
  if (m->v_OperationType == MOBI_SAP_BINARY_READ_CNF) {
    const auto* c = reinterpret_cast<const t_sap_BinaryReadCnf*>(m);
    if (c->v_LengthData != 0) phase = c->a_BinaryData[0];
  }
  const u8 old = v_upv_SimPhase;
  v_upv_SimPhase = phase;
  send_phase(phase);
  if (old != 255 && old > 1 && phase < 2 && v_upv_SimAccessRights.v_Chv2Status != 0) {
    v_upv_SimAccessRights.v_Chv2Status = 0;
    acc4_120SvcSendingReq(2);
  }
  s_acc.v_PhaseRead |= kReadPhase;
  acc_MarkList(2, true);
  if (phase >= 3) {
    send_terminal_profile();
    return ar_acc_SimPhase;
  }
  return acc1_101Automa();
}

}  // namespace

const t_OperationDescriptor* acc_SimPhaseAnswer(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  switch (m->v_OperationType) {
    case MOBI_SAP_FILE_ENQUIRE_CNF:
    case MOBI_SAP_FILE_ENQUIRE_ERR:
      acc1_121ExtractFileEnqData(m);
      s_acc.v_Gathering = 0;
      ++s_acc.v_FileIndexCounter;
      return acc1_101Automa();
    case MOBI_SAP_BINARY_READ_CNF:
    case MOBI_SAP_BINARY_READ_ERR:
      return phase_answer(m);
    case MOBI_SAP_TERMINAL_PROFILE_CNF:
      return acc1_101Automa();
    case MOBI_SAP_TERMINAL_PROFILE_ERR:
      // The card is reset for its profile once; a card that refuses it again is taken as
      // phase 2, not reset for ever.
      if (reinterpret_cast<const t_sap_MobiErr*>(m)->v_CauseSelect == 1 && s_acc.v_TermProfResetTried == 0) {
        s_acc.v_TermProfReset = 1;
        s_acc.v_TermProfResetTried = 1;
        Rtk05_2SendMsgToProcess(kAcc, kSap, MOBI_SAP_ACTIVATE_CARD_REQ, upv0_1BuildFsmMessage(1, 1));
        return ar_acc_SimToolkit;
      }
      v_upv_SimPhase = 2;
      return acc1_101Automa();
    default:
      return nullptr;
  }
}

const t_OperationDescriptor* acc_AdministrativeDataAnswer(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  if (m->v_OperationType == MOBI_SAP_FILE_ENQUIRE_CNF || m->v_OperationType == MOBI_SAP_FILE_ENQUIRE_ERR) {
    return acc_SimPhaseAnswer(obj);
  }
  if (m->v_OperationType == MOBI_SAP_BINARY_READ_ERR) {
    const auto* e = reinterpret_cast<const t_sap_MobiErr*>(m);
    acc2_102SendErrorToMmi(0xFF, e->v_CauseSelect, upv0_90DecodeSimErrorCause(e), e->v_Sw1, e->v_Sw2, nullptr);
    acc1_111NetworkOperations(ACC_REG_EMERGENCY);
    return ar_acc_Blocked;
  }
  const auto* c = reinterpret_cast<const t_sap_BinaryReadCnf*>(m);
  const u8 mode = c->v_LengthData != 0 ? c->a_BinaryData[0] : 0xFF;
  u8 type = mode;
  if (!(mode == 0 || mode == 1 || mode == 4 || mode == 0xFF)) {
    type = mat73_05StartAutotestMode(68, c->a_BinaryData);
    if (type == 51 && (mode == 0x80 || mode == 0x81)) type = ACC_CARD_TEST;
  }
  s_acc.v_SimCardType = type;
  s_acc.v_PhaseRead |= kReadAd;
  acc_MarkList(3, true);
  if (s_acc.v_ImeiState != 0 || type == ACC_CARD_TEST || blocking_test_card(type)) return acc1_101Automa();
  announce_card_type();
  acc1_111NetworkOperations(ACC_REG_EMERGENCY);
  return ar_acc_Blocked;
}

const t_OperationDescriptor* acc_SstAnswer(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  const bool gsm = (s_acc.v_PhaseRead & kReadSst) == 0;
  switch (m->v_OperationType) {
    case MOBI_SAP_FILE_ENQUIRE_CNF:
    case MOBI_SAP_FILE_ENQUIRE_ERR:
      return acc_SimPhaseAnswer(obj);
    case MOBI_SAP_BINARY_READ_CNF: {
      const auto* c = reinterpret_cast<const t_sap_BinaryReadCnf*>(m);
      const u8 length = u8(c->v_LengthData > 255 ? 255 : c->v_LengthData);
      store_sst(gsm ? ACC_SSTINFO_SSTGSM : ACC_SSTINFO_SSTCPHS, c->a_BinaryData, length);
      if (gsm) {
        auto* ind = upv0_2BuildSpvMessage(13);
        std::memcpy(reinterpret_cast<u8*>(ind) + sizeof(t_upv_AppiMsgHeader), c->a_BinaryData, length < 13 ? length : 13);
        acc_ToMmi(APPI_ACC_SST_LIST_IND, ind);
      }
      break;
    }
    case MOBI_SAP_BINARY_READ_ERR: {
      const auto* e = reinterpret_cast<const t_sap_MobiErr*>(m);
      if (e->v_Sw1 == 0x98 && e->v_Sw2 == 0x04 && s_acc.v_ReconfOwed != 2) {
        s_acc.v_ReconfOwed = 2;
        acc_SendSpv(ACC_SPE, SPV_SEC_RECONFIGURATION_REQ, upv0_2BuildSpvMessage(0));
        return ar_acc_SstFileStatus;
      }
      const u8 cause = upv0_90DecodeSimErrorCause(e);
      if (cause != 2 && cause != 0x82) acc_ErrorToMmi(e->v_CauseSelect, cause, e->v_Sw1, e->v_Sw2);
      store_sst(gsm ? ACC_SSTINFO_SSTGSM : ACC_SSTINFO_SSTCPHS, nullptr, 0);
      break;
    }
    case SPV_SEC_RECONFIGURATION_CNF:
      s_acc.v_ReconfOwed = 0;
      read_binary(gsm ? UPV_IDX_SST : UPV_IDX_CPHS_INFO);
      return ar_acc_SstFileStatus;
    case SPV_SEC_RECONFIGURATION_ERR:
      s_acc.v_ReconfOwed = 0;
      acc_ErrorToMmi(0x47, 10, 0x98, 0x04);
      store_sst(gsm ? ACC_SSTINFO_SSTGSM : ACC_SSTINFO_SSTCPHS, nullptr, 0);
      break;
    default:
      return nullptr;
  }
  s_acc.v_PhaseRead |= gsm ? kReadSst : kReadCphs;
  acc_MarkList(gsm ? 4 : 5, true);
  if (gsm) {
    acc_MarkPosition(4, false);
    acc1_112StartInitSpv(4, 0);
  }
  return acc1_101Automa();
}

// Enquiry answers and init answers of the lists' steps.
const t_OperationDescriptor* acc_ListAnswer(t_FsmObject* obj) { return acc_SimPhaseAnswer(obj); }

const t_OperationDescriptor* acc_RehabilitateAnswer(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  if (m->v_OperationType == MOBI_SAP_FILE_REHABILITATE_ERR) {
    return acc1_31SimErrorMajor(reinterpret_cast<const t_sap_MobiErr*>(m));
  }
  if (reinterpret_cast<const t_sap_FileIndexCnf*>(m)->v_IndexId != kLoci) return ar_acc_RehabilitateRpFiles;
  read_binary(UPV_IDX_IMSI);
  return ar_acc_ImsiReading;
}

// The IMSI, then the ICCID.
const t_OperationDescriptor* acc1_30ImsiReading(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  if (m->v_OperationType == MOBI_SAP_BINARY_READ_ERR) {
    const auto* e = reinterpret_cast<const t_sap_MobiErr*>(m);
    if (e->v_IndexId == kIccid) {
      acc_MarkList(kImsiDone, true);
      return acc1_101Automa();
    }
    return acc1_31SimErrorMajor(e);
  }
  const auto* c = reinterpret_cast<const t_sap_BinaryReadCnf*>(m);
  if (c->v_IndexId == kIccid) {
    std::memset(s_acc.a_IccidIdentificationNumber, 0xFF, 10);
    std::memcpy(s_acc.a_IccidIdentificationNumber, c->a_BinaryData, c->v_LengthData < 10 ? c->v_LengthData : 10);
    acc_MarkList(kImsiDone, true);
    return acc1_101Automa();
  }
  u8 imsi[9];
  std::memset(imsi, 0xFF, sizeof imsi);
  const u16 n = c->v_LengthData;
  std::memcpy(imsi, c->a_BinaryData, n < 9 ? n : 9);
  if (imsi[0] == 0 || imsi[0] == 0xFF) imsi[0] = 8;
  bool blank = true;
  for (u8 i = 1; i < 9; ++i) blank = blank && (imsi[i] == 0x00 || imsi[i] == 0xFF);
  if (blank) std::memcpy(imsi, kTestImsi, sizeof imsi);
  gv_Default_IMEI = imsi[0] == 8 && imsi[1] == 0x08 && imsi[2] == 0x99 && imsi[3] == 0x99 && imsi[4] == 0x99 &&
                            imsi[5] == 0x99 && imsi[6] == 0x99 && imsi[7] == 0x99 && imsi[8] == 0x99
                        ? 1
                        : 0;
  if (n < 4 || n > 9 || imsi[0] < 3 || imsi[0] > 8) {
    acc_ErrorToMmi(24, 0x81, 0xFF, 0xFF);
    acc1_111NetworkOperations(ACC_REG_EMERGENCY);
    return ar_acc_Blocked;
  }
  // The kept IMSI: its length, and its digit bytes padded with 0xFF to eight.
  u8 digits[8];
  std::memset(digits, 0xFF, sizeof digits);
  std::memcpy(digits, imsi + 1, imsi[0]);
  const u8* kept = hfd2_30ReadBlockNameInRamImage(kImsiBlock);
  const u8* kept_length = hfd2_30ReadBlockNameInRamImage(kImsiLengthBlock);
  const bool same = kept != nullptr && kept_length != nullptr && kept_length[0] == imsi[0] &&
                    std::memcmp(kept, digits, sizeof digits) == 0;
  if (!same) {
    hfd2_31SaveBlockNameInRamImage(kImsiBlock, digits);
    hfd2_31SaveBlockNameInRamImage(kImsiLengthBlock, imsi);
    for (t_hee_BlockNameId id : kPacketDataBlocks) block_to_default(id);
    s_acc.v_ImsiChanged = 1;
    tra1_3trace(kAcc, "a new IMSI");
    if (s_acc.v_NewSimChecked == 0) {
      acc_ToMmi(APPI_ACC_NEW_SIM_CARD_IN_IND, upv0_2BuildSpvMessage(0));
      acc_SendSpv(ACC_SPD, SPV_ACC_NEW_SIM_CARD_IN_IND, upv0_2BuildSpvMessage(0));
      acc_SendSpv(ACC_SMM, SPV_ACC_NEW_SIM_CARD_IN_IND, upv0_2BuildSpvMessage(0));
    }
  }
  s_acc.v_NewSimChecked = 1;
  announce_card_type();
  if (blocking_test_card(s_acc.v_SimCardType)) {
    acc1_111NetworkOperations(ACC_REG_EMERGENCY);
    return ar_acc_Blocked;
  }
  read_binary(kIccid);
  return ar_acc_ImsiReading;
}

// ---- the sequence ------------------------------------------------------------------------------------------
void acc1_ReopenPhase() {
  s_acc.v_PhaseRead = u8(s_acc.v_PhaseRead & ~kReadPhase);
  acc_MarkList(2, false);
}

const t_OperationDescriptor* acc1_101Automa() {
  // 1. SIM phase.
  if ((s_acc.v_PhaseRead & kReadPhase) == 0) {
    if (acc1_103SendFileStatus(2, 2) != 0) return ar_acc_SimPhase;
    read_binary(UPV_IDX_PHASE);
    return ar_acc_SimPhase;
  }
  // 2. Administrative data.
  if ((s_acc.v_PhaseRead & kReadAd) == 0) {
    if (acc1_103SendFileStatus(3, 3) != 0) return ar_acc_AdministrativeData;
    read_binary(UPV_IDX_AD);
    return ar_acc_AdministrativeData;
  }
  // 3. Service tables.
  if ((s_acc.v_PhaseRead & kReadSst) == 0) {
    if (acc1_103SendFileStatus(4, 4) != 0) return ar_acc_SstFileStatus;
    read_binary(UPV_IDX_SST);
    return ar_acc_SstFileStatus;
  }
  if ((s_acc.v_PhaseRead & kReadCphs) == 0) {
    if (acc1_103SendFileStatus(5, 5) != 0) return ar_acc_SstFileStatus;
    read_binary(UPV_IDX_CPHS_INFO);
    return ar_acc_SstFileStatus;
  }
  // 4. Lists 6 to 11, their service blocks, positions 5 to 8.
  if (acc1_103SendFileStatus(6, 11) != 0) return ar_acc_ImsiLociStatus;
  if (run_positions(5, 8) != 0) return ar_acc_ImsiLociStatus;
  // 5 and 6. The IMSI and the ICCID.
  if (!acc_ListDone(kImsiDone)) {
    const u8 fdn = upv1_11FdnRestrictedMode();
    if (fdn != s_acc.v_FdnMode) {
      s_acc.v_FdnMode = fdn;
      acc_SendSpv(ACC_SPD, SPV_ACC_DIR_RESTRICT_MODE_CHG_IND, upv0_2BuildSpvMessage(0));
    }
    if (upv_AccessMayBeMade(upv1_13TestAllAccessFiles(UPV_IDX_IMSI)) &&
        upv_AccessMayBeMade(upv1_13TestAllAccessFiles(kLoci))) {
      read_binary(UPV_IDX_IMSI);
      return ar_acc_ImsiReading;
    }
    if (a_upv_StatusOfFile[UPV_IDX_IMSI].v_Invalidation == UPV_INVALIDATED &&
        a_upv_StatusOfFile[kLoci].v_Invalidation == UPV_INVALIDATED && fdn != 0) {
      upv1_5SendBasicCommand(kAcc, kSap, 0x58, UPV_IDX_IMSI, 0);
      upv1_5SendBasicCommand(kAcc, kSap, 0x58, kLoci, 0);
      return ar_acc_RehabilitateRpFiles;
    }
    acc_ErrorToMmi(24, 0x80, 0xFF, 0xFF);
    acc1_111NetworkOperations(ACC_REG_EMERGENCY);
    return ar_acc_Blocked;
  }
  // 7. List 12.
  if (acc1_103SendFileStatus(12, 12) != 0) return ar_acc_InitSpvSec;
  // 8. Registration: the network supervisor says when it starts.
  if (!acc_ListDone(kRegistrationAsked)) {
    acc_MarkList(kRegistrationAsked, true);
    const u8 attach = packet_attach_default();
    const u8 mode = attach == 1 || attach == 2 ? ACC_REG_PACKET : ACC_REG_NORMAL;
    acc1_111NetworkOperations(mode);
    if (s_acc.v_CurrRegState == mode && (s_acc.v_StartupCause & 0x40) == 0 &&
        s_acc.v_SimCardType != 251 && s_acc.v_SimCardType != 253 && s_acc.v_FlagRefresh == 0) {
      return ar_acc_InitSpv;
    }
  }
  // 9. Every list, then every remaining position.
  if (acc1_103SendFileStatus(0, ACC_NB_LISTS - 1) != 0) return ar_acc_InitSpv;
  if (run_positions(0, ACC_NB_POSITIONS - 1) != 0) return ar_acc_InitSpv;
  // 10. The dynamic indexes.
  if (acc1_200DynIdxStep() != 0) return ar_acc_InitDynIdx;
  // 11. The end.
  if (s_acc.v_FlagRefresh != 0) acc5_100EndRefreshCommand(s_acc.v_CauseSelect, s_acc.v_Cause);
  if (s_acc.v_StackSwitchPending != 0 && s_acc.a_SwitchStack[0] == 1) {
    s_acc.v_StackSwitchPending = 0;
    auto* m = upv0_2BuildSpvMessage(3, s_acc.a_SwitchStack[0], s_acc.a_SwitchStack[1], s_acc.a_SwitchStack[2]);
    rap1_01SendAppiMessage(kAcc, 0, s_acc.s_SwitchStack.v_ProcessName, s_acc.s_SwitchStack.v_ProcessInst,
                           APPI_ACC_SWITCH_STACK_MODE_CNF, m);
  }
  if (v_hen_GCFTESTMODE == 0) s_acc.v_SwitchOnDone = 1;
  tra1_3trace(kAcc, "SIM initialisation done (cause %u %u)", unsigned(s_acc.v_CauseSelect), unsigned(s_acc.v_Cause));
  return ar_acc_Idle;
}

// The registration start of the network supervisor: the sequence goes on.
const t_OperationDescriptor* acc_RegistrationStart(t_FsmObject*) { return acc1_101Automa(); }

// ---- registration ---------------------------------------------------------------------------------------
void acc1_111NetworkOperations(u8 mode) {
  if ((s_acc.v_StartupCause & 0x40) != 0 || s_acc.v_SimCardType == 251 || s_acc.v_SimCardType == 253) return;
  if (mode == s_acc.v_CurrRegState) return;
  if (mode >= s_acc.v_CurrRegState || (mode != ACC_REG_OFF && mode != ACC_REG_EMERGENCY)) {
    acc_SendSpv(ACC_SPN, SPV_NET_REGISTRATION_REQ,
                upv0_2BuildSpvMessage(6, mode, s_acc.v_SimCardType, v_upv_SimPhase, s_acc.v_StartupCause,
                                      s_acc.v_ImsiChanged, s_acc.v_FlagRefresh));
    s_acc.v_ImsiChanged = 0;
  } else {
    s_acc.v_DeregisterSent = acc_SendSpv(ACC_SPN, SPV_NET_DEREGISTRATION_REQ,
                                         upv0_2BuildSpvMessage(4, mode, s_acc.v_SimCardType, v_upv_SimPhase,
                                                               s_acc.v_StartupCause));
  }
  s_acc.v_CurrRegState = mode;
}
