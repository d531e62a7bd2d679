// SIM file service access (see supervisor/upv_files.h): the status of each file index,
// the verdict of an access by the codes verified so far, the receiver (SAP or SMM), the
// requests, what the SIM initialisation records, and fixed and barred dialling.
#include <cstring>

#include "init/defense.h"
#include "sim/sap.h"
#include "sim/smm.h"
#include "supervisor/upv.h"
#include "upv_internal.h"
#include "upv_table.h"

s_upv_FileStatus a_upv_StatusOfFile[UPV_NB_FILES];
s_upv_SimAccessRights v_upv_SimAccessRights;
u8 v_upv_SimPhase = 0;
u8 v_upv_PhaseCPHS = 0;
t_upv_FilePath a_upv_FilePaths[UPV_NB_DYNAMIC];
u8 v_upv_NbrOfDynIdx = 0;
u8 v_upv_CardVoltage = 255;
u8 v_upv_CardClockStop = 255;

namespace {

constexpr u32 UPV_ERR_SMM_FILE_ITSELF = 0x66010800;
constexpr u32 UPV_ERR_BAD_INVALIDATION = 0x66010900;
constexpr u32 UPV_ERR_BAD_STATUS = 0x66010901;
constexpr u32 UPV_ERR_NO_DEPENDENCIES = 0x66010700;
constexpr u8 kRecordPayload = 255;  // the data field of the update requests

u8 index_of(u16 argument) { return static_cast<u8>(argument & 0xFF); }
bool update_of(u16 argument) { return (argument & UPV_UPDATE_ACCESS) != 0; }

// A byte of a response, 0 beyond its end (a short answer is read as far as it goes).
u8 at(const u8* data, u32 length, u32 i) { return i < length ? data[i] : 0; }

t_ProcessIdentity identity_of(t_ProcessName process) {
  t_ProcessInstance instance = 0;
  Rtk05_7GetProcessInstance(process, &instance);
  return static_cast<t_ProcessIdentity>(process | (instance << 8));
}

void send(t_ProcessName tx, t_ProcessName rx, t_OperationType op, void* message, u8 priority) {
  const u32 r = priority != 0 ? Rtk05_5SendMsgPrioToProcess(identity_of(tx), rx, op, message)
                              : Rtk05_2SendMsgToProcess(identity_of(tx), rx, op, message);
  if (r != RTK_OK) RtkReleaseMemory(message);
}

t_OperationType operation(t_ProcessName rx, u8 request) { return static_cast<t_OperationType>(rx << 8 | request); }

// The access condition a memory manager's row gives a read or an update.
u8 smm_condition(u8 index, bool update) {
  const t_smm_ConversionTable* row = smm1_109GetIndexAddInConvTable(index);
  u8 condition = update ? row->v_DefaultWriteAccessCondition : row->v_DefaultReadAccessCondition;
  if (v_upv_SimAccessRights.v_SimAccess == UPV_SIM_RESTRICTED &&
      (condition == UPV_AC_CHV1 || condition == UPV_AC_CHV2)) {
    condition = UPV_AC_REFUSED;
  }
  return condition;
}

u8 verdict_of(u8 condition) {
  switch (condition) {
    case UPV_AC_ALWAYS: return UPV_VERDICT_ALLOWED;
    case UPV_AC_CHV1: return v_upv_SimAccessRights.v_Chv1Status != 0 ? UPV_VERDICT_CHV1_VERIFIED : UPV_VERDICT_CHV1_NEEDED;
    case UPV_AC_CHV2: return v_upv_SimAccessRights.v_Chv2Status != 0 ? UPV_VERDICT_CHV2_VERIFIED : UPV_VERDICT_CHV2_NEEDED;
    default: return UPV_VERDICT_REFUSED;
  }
}

bool available(u8 index) { return upv1_8ActivationStatus(index | UPV_SIM_ITSELF) == UPV_AVAILABLE; }

void set_activation(u8 index, u8 activation) {
  if (index < UPV_IDX_FIRST_SMM) a_upv_StatusOfFile[index].v_Activation = activation & 3;
}

}  // namespace

void upv_InitData() {
  for (u32 i = 0; i < UPV_NB_FILES; ++i) {
    s_upv_FileStatus& f = a_upv_StatusOfFile[i];
    f = s_upv_FileStatus{};
    f.v_FileId = a_upv_FileTable[i].v_FileId;
    f.v_Activation = UPV_UNKNOWN;
    f.v_Invalidation = UPV_UNKNOWN;
    f.v_InvBit3 = 1;
    f.v_MandatoryFile = a_upv_FileTable[i].v_Mandatory;
    f.v_AccessRead = UPV_AC_UNKNOWN;
    f.v_AccessWrite = UPV_AC_UNKNOWN;
  }
  a_upv_StatusOfFile[UPV_IDX_LAST_EF].v_Activation = UPV_ABSENT;
  v_upv_SimAccessRights = s_upv_SimAccessRights{};
  v_upv_SimPhase = 0;
  v_upv_PhaseCPHS = 0;
  std::memset(a_upv_FilePaths, 0, sizeof a_upv_FilePaths);
  v_upv_NbrOfDynIdx = 0;
  v_upv_CardVoltage = 255;
  v_upv_CardClockStop = 255;
}

// ---- status and verdict ------------------------------------------------------------------------------------
u16 upv1_8ActivationStatus(u16 argument) {
  const u8 index = index_of(argument);
  if (index > UPV_LAST_FILE) return UPV_STATUS_BEYOND;
  const bool itself = (argument & UPV_SIM_ITSELF) != 0;
  const bool smm_file = index >= UPV_IDX_FIRST_SMM && index <= UPV_IDX_LAST_SMM;
  if (smm_file) {
    if (itself) {
      upv_ReportNonFatal(UPV_ERR_SMM_FILE_ITSELF);
      return UPV_ABSENT;
    }
    return v_upv_SimAccessRights.v_SimAccess == UPV_SIM_NO_ACCESS ? UPV_STATUS_SMM : UPV_STATUS_SMM_AVAILABLE;
  }
  u16 status = UPV_UNKNOWN;
  switch (v_upv_SimAccessRights.v_SimAccess) {
    case UPV_SIM_NO_ACCESS: status = UPV_UNKNOWN; break;
    case UPV_SIM_RESTRICTED: status = UPV_ABSENT; break;
    default: status = a_upv_StatusOfFile[index].v_Activation; break;
  }
  if (itself) return status;
  const bool served = update_of(argument) ? smm1_5WritingSpecialTreatment(index) != 0
                                          : smm1_4ReadingSpecialTreatment(index) != 0;
  if (served || (status == UPV_ABSENT && smm1_109GetIndexAddInConvTable(index)->v_IndexId != 0xFF)) {
    return status == UPV_UNKNOWN ? UPV_STATUS_SMM : UPV_STATUS_SMM_AVAILABLE;
  }
  return status;
}

u8 upv1_9TestSimAccessFile(u16 argument, t_ProcessName* receiver) {
  const u8 index = index_of(argument);
  const bool update = update_of(argument);
  *receiver = SAP_PROCESS;
  const u16 status = upv1_8ActivationStatus(argument);
  switch (status) {
    case UPV_UNKNOWN:
    case UPV_STATUS_SMM: return UPV_VERDICT_UNKNOWN;
    case UPV_ABSENT:
    case UPV_STATUS_BEYOND: return UPV_VERDICT_REFUSED;
    case UPV_STATUS_SMM_AVAILABLE:
      *receiver = SMM_PROCESS;
      return verdict_of(smm_condition(index, update));
    case UPV_AVAILABLE: break;
    default: upv_ReportNonFatal(UPV_ERR_BAD_STATUS); return UPV_VERDICT_UNKNOWN;
  }
  const s_upv_FileStatus& f = a_upv_StatusOfFile[index];
  switch (f.v_Invalidation) {
    case UPV_UNKNOWN: return UPV_VERDICT_UNKNOWN;
    case UPV_INVALIDATED:
      if (f.v_InvBit3 == 1) return UPV_VERDICT_REFUSED;
      break;
    case UPV_NOT_INVALIDATED: break;
    default: upv_ReportNonFatal(UPV_ERR_BAD_INVALIDATION); return UPV_VERDICT_UNKNOWN;
  }
  return verdict_of(update ? f.v_AccessWrite : f.v_AccessRead);
}

u8 upv1_13TestAllAccessFiles(u16 index) {
  t_ProcessName receiver = SAP_PROCESS;
  return upv1_9TestSimAccessFile(index, &receiver);
}

u8 upv1_19ExistingSimFile(u16 index) { return (upv1_8ActivationStatus(index) & UPV_STATUS_SMM) == 0 ? 1 : 0; }

// ---- requests ---------------------------------------------------------------------------------------------------
void upv1_5SendBasicCommand(t_ProcessName tx, t_ProcessName rx, u8 request, u8 index, u8 priority) {
  send(tx, rx, operation(rx, request), upv0_1BuildFsmMessage(1, index), priority);
}

void upv1_3SimRecordReadReq(t_ProcessName tx, t_ProcessName rx, u8 index, u8 record, u8 priority) {
  auto* r = static_cast<t_sap_RecordReadReq*>(RtkGetMemory(sizeof(t_sap_RecordReadReq)));
  r->v_IndexId = index;
  r->v_RecordNumber = record;
  send(tx, rx, operation(rx, UPV_REQ_RECORD_READ), r, priority);
}

void upv1_4SimRecordUpdReq(t_ProcessName tx, t_ProcessName rx, u8 index, u8 record, u8 length, const u8* data,
                           u8 record_length, u8 priority) {
  auto* r = static_cast<t_sap_RecordUpdReq*>(RtkGetMemory(sizeof(t_sap_RecordUpdReq)));
  r->v_IndexId = index;
  r->v_RecordNumber = record;
  r->v_LengthOfRecord = record_length;
  std::memset(r->a_RecordData, 0xFF, sizeof r->a_RecordData);
  std::memcpy(r->a_RecordData, data, length);  // at most 255: the field's size
  send(tx, rx, operation(rx, UPV_REQ_RECORD_UPDATE), r, priority);
}

void upv1_2SimBinaryUpdReq(t_ProcessName tx, t_ProcessName rx, u8 index, u16 length, const u8* data,
                           u16 file_length, u8 priority) {
  auto* r = static_cast<t_sap_BinaryUpdReq*>(RtkGetMemory(sizeof(t_sap_BinaryUpdReq)));
  r->v_IndexId = index;
  r->v_NotUsed = 0;
  r->v_LengthData = file_length < kRecordPayload ? file_length : kRecordPayload;
  std::memset(r->a_BinaryData, 0xFF, sizeof r->a_BinaryData);
  std::memcpy(r->a_BinaryData, data, length < kRecordPayload ? length : kRecordPayload);
  send(tx, rx, operation(rx, UPV_REQ_BINARY_UPDATE), r, priority);
}

void upv1_0SimFileEnquireReq(t_ProcessName process, u8 index, u8 pattern_length, const u8* pattern) {
  auto* r = static_cast<t_sap_FileEnquireReq*>(RtkGetMemory(sizeof(t_sap_FileEnquireReq)));
  r->v_IndexId = index;
  const u8 n = pattern_length < sizeof r->a_SeekPattern ? pattern_length : sizeof r->a_SeekPattern;
  r->v_LengthPattern = n;
  std::memset(r->a_SeekPattern, 0xFF, sizeof r->a_SeekPattern);
  if (n != 0) std::memcpy(r->a_SeekPattern, pattern, n);
  send(process, SAP_PROCESS, MOBI_SAP_FILE_ENQUIRE_REQ, r, 0);
}

u8 upv1_15SimAllowedBinaryReadReq(t_ProcessName process, u16 index, u8 priority) {
  t_ProcessName rx = SAP_PROCESS;
  if (!upv_AccessMayBeMade(upv1_9TestSimAccessFile(index & ~UPV_UPDATE_ACCESS, &rx))) return 0;
  upv1_5SendBasicCommand(process, rx, UPV_REQ_BINARY_READ, index_of(index), priority);
  return 1;
}

u8 upv1_17SimAllowedRecordReadReq(t_ProcessName process, u16 index, u8 record, u8 priority) {
  t_ProcessName rx = SAP_PROCESS;
  if (index_of(index) == UPV_IDX_CCP && upv_AccessMayBeMade(upv1_13TestAllAccessFiles(UPV_IDX_ECCP))) {
    // The capability files go together through the memory manager once the extended one
    // can be read.
    rx = SMM_PROCESS;
  } else if (!upv_AccessMayBeMade(upv1_9TestSimAccessFile(index & ~UPV_UPDATE_ACCESS, &rx))) {
    return 0;
  }
  upv1_3SimRecordReadReq(process, rx, index_of(index), record, priority);
  return 1;
}

u8 upv1_18SimAllowedRecordUpdReq(t_ProcessName process, u16 index, u8 record, u8 length, const u8* data,
                                 u8 record_length, u8 priority) {
  const u16 argument = static_cast<u16>(index | UPV_UPDATE_ACCESS);
  t_ProcessName rx = SAP_PROCESS;
  if (index_of(index) == UPV_IDX_CCP && upv_AccessMayBeMade(upv1_13TestAllAccessFiles(UPV_IDX_ECCP))) {
    upv1_4SimRecordUpdReq(process, SMM_PROCESS, UPV_IDX_CCP, record, length, data, record_length, priority);
    return 1;
  }
  if (!upv_AccessMayBeMade(upv1_9TestSimAccessFile(argument, &rx))) return 0;
  if (index_of(index) == UPV_IDX_CCP) {
    // The older capability file alone: a bearer of more than 9 octets keeps 9, its tenth
    // byte marked; at most 10 bytes, in a record of 14.
    u8 bearer[10];
    const u8 n = length < sizeof bearer ? length : sizeof bearer;
    std::memset(bearer, 0xFF, sizeof bearer);
    std::memcpy(bearer, data, n);
    if (n > 0 && bearer[0] > 9 && bearer[0] != 0xFF) {
      bearer[0] = 9;
      bearer[9] = static_cast<u8>(bearer[9] | 0x80);
    }
    upv1_4SimRecordUpdReq(process, rx, UPV_IDX_CCP, record, n, bearer, 14, priority);
    return 1;
  }
  upv1_4SimRecordUpdReq(process, rx, index_of(index), record, length, data, record_length, priority);
  return 1;
}

u8 upv1_16SimAllowedBinaryUpdReq(t_ProcessName process, u16 index, u16 length, const u8* data, u16 file_length,
                                 u8 priority) {
  u16 tested = static_cast<u16>(index | UPV_UPDATE_ACCESS);
  if (length == 0 && file_length == 0 && index_of(index) == 0) tested = static_cast<u16>(data[8] | UPV_UPDATE_ACCESS);
  t_ProcessName rx = SAP_PROCESS;
  if (!upv_AccessMayBeMade(upv1_9TestSimAccessFile(tested, &rx))) return 0;
  upv1_2SimBinaryUpdReq(process, rx, index_of(index), length, data, file_length, priority);
  return 1;
}

// ---- what the SIM initialisation records ------------------------------------------------------------------------
void upv1_7ServicesInit(u8 index, u8 activation) {
  bool known = false;
  for (u32 i = 0; i < v_upv_NbDependencies; ++i) {
    const t_upv_Dependency& d = a_upv_Dependencies[i];
    if (d.v_Owner != index) continue;
    known = true;
    for (u32 e = d.v_First; e < static_cast<u32>(d.v_First) + d.v_Count; ++e) set_activation(static_cast<u8>(e), activation);
  }
  if (!known) upv_ReportFatal(UPV_ERR_NO_DEPENDENCIES);
}

void upv1_20FileStatusUpdate(const u8* response, u32 length, u8 index) {
  const bool answered = response != nullptr && length != 0;
  if (index >= UPV_IDX_DF_TELECOM && index <= UPV_IDX_DF_DCS1800) {
    s_upv_FileStatus& d = a_upv_StatusOfFile[index];
    if (d.v_Activation != UPV_UNKNOWN) return;
    if (answered) {
      d.v_Activation = UPV_AVAILABLE;
      d.v_Invalidation = UPV_NOT_INVALIDATED;
    } else {
      d.v_Activation = UPV_ABSENT;
      d.v_Invalidation = UPV_INVALIDATED;
      upv1_7ServicesInit(index, UPV_ABSENT);
    }
    return;
  }
  const bool ef = (index >= UPV_IDX_FIRST_EF && index <= UPV_IDX_LAST_EF) ||
                  (index >= UPV_IDX_FIRST_DYNAMIC && index <= UPV_LAST_FILE);
  if (!ef) return;
  s_upv_FileStatus& f = a_upv_StatusOfFile[index];
  if (!answered) {
    f.v_Activation = UPV_ABSENT;
    return;
  }
  const u8 access = at(response, length, 8);   // read (high nibble) and update (low nibble)
  const u8 status = at(response, length, 11);  // bit 0 not invalidated, bit 2 usable while invalidated
  const u16 size = static_cast<u16>(at(response, length, 2) << 8 | at(response, length, 3));
  const u8 structure = at(response, length, 13);
  const u8 record_length = at(response, length, 14);
  f.v_AccessWrite = (access & 0x0F) <= 2 ? (access & 0x0F) : UPV_AC_REFUSED;
  f.v_AccessRead = (access >> 4) <= 2 ? (access >> 4) : UPV_AC_REFUSED;
  f.v_Invalidation = (status & 0x01) != 0 || v_upv_SimPhase < 2 ? UPV_NOT_INVALIDATED : UPV_INVALIDATED;
  if (v_upv_SimPhase > 2) f.v_InvBit3 = (status & 0x04) != 0 ? 2 : 1;
  if (f.v_MandatoryFile != 0) f.v_Activation = UPV_AVAILABLE;
  if ((record_length == 0 && structure != 0) || size == 0) {
    f.v_Activation = UPV_ABSENT;
    f.v_Invalidation = UPV_INVALIDATED;
  }
}

void upv1_6SmcSvcSetup(u8 index, const u8* data, u8 length) {
  if (index == UPV_IDX_SST) {
    upv1_7ServicesInit(UPV_IDX_SST, UPV_ABSENT);
    for (u32 i = 0; i < v_upv_NbServices; ++i) {
      const t_upv_ServiceRow& row = a_upv_Services[i];
      const u32 bit = 2u * row.v_Service - 2u;
      if (bit / 8 >= length) continue;
      const u8 pair = static_cast<u8>((data[bit / 8] >> (bit % 8)) & 3);
      if (pair != 3) continue;  // allocated and activated
      const bool phase2 = v_upv_SimPhase > 1;
      if (row.v_Service >= 9 && !phase2) continue;
      if (row.v_Condition == UPV_IF_PHASE2 && !phase2) continue;
      if (row.v_Condition == UPV_IF_CALL_CONTROL &&
          (!phase2 || a_upv_StatusOfFile[UPV_IDX_SRV_CALL_CONTROL].v_Activation != UPV_AVAILABLE)) {
        continue;
      }
      set_activation(row.v_Index, UPV_AVAILABLE);
    }
    a_upv_StatusOfFile[UPV_IDX_SST].v_Activation = UPV_AVAILABLE;
    a_upv_StatusOfFile[UPV_IDX_SRV_CHV1_DISABLING].v_Invalidation = UPV_NOT_INVALIDATED;
    a_upv_StatusOfFile[UPV_IDX_SRV_AOC].v_Invalidation = UPV_NOT_INVALIDATED;
    return;
  }
  if (index == UPV_IDX_CPHS_INFO) {
    v_upv_PhaseCPHS = length > 0 ? data[0] : 0;
    a_upv_StatusOfFile[UPV_IDX_CPHS_INFO].v_Activation = UPV_AVAILABLE;
    if (v_upv_PhaseCPHS == 0 || length < 2) return;
    for (u8 e : {51, 50, 48}) set_activation(e, UPV_AVAILABLE);
    for (u32 i = 0; i < v_upv_NbCphsServices; ++i) {
      const t_upv_CphsRow& row = a_upv_CphsServices[i];
      if (v_upv_PhaseCPHS < row.v_FromPhase || row.v_Byte >= length) continue;
      const u8 pair = static_cast<u8>((data[row.v_Byte] >> row.v_Bit) & 3);
      set_activation(row.v_Index, pair == 3 ? UPV_AVAILABLE : UPV_ABSENT);
    }
  }
}

void upv1_44ClearDynIdx() {
  std::memset(a_upv_FilePaths, 0, sizeof a_upv_FilePaths);
  v_upv_NbrOfDynIdx = 0;
  for (u32 i = UPV_IDX_FIRST_DYNAMIC; i <= UPV_LAST_FILE; ++i) a_upv_StatusOfFile[i].v_Activation = UPV_UNKNOWN;
}

// ---- restricted dialling ---------------------------------------------------------------------------------------
u8 upv1_11FdnRestrictedMode() {
  if (!available(UPV_IDX_FDN)) return 0;
  if (!available(UPV_IDX_ADN)) return 1;
  return a_upv_StatusOfFile[UPV_IDX_ADN].v_Invalidation == UPV_INVALIDATED ? 1 : 0;
}

u8 upv1_12BdnRestrictedMode() {
  return available(UPV_IDX_BDN) && a_upv_StatusOfFile[UPV_IDX_BDN].v_Invalidation == UPV_NOT_INVALIDATED ? 1 : 0;
}

u8 upv1_14FdnChangeMode() {
  const u16 adn = upv1_8ActivationStatus(UPV_IDX_ADN | UPV_SIM_ITSELF);
  if (adn != UPV_AVAILABLE) return static_cast<u8>(adn);
  const u16 fdn = upv1_8ActivationStatus(UPV_IDX_FDN | UPV_SIM_ITSELF);
  if (fdn != UPV_AVAILABLE) return static_cast<u8>(fdn);
  return v_upv_SimAccessRights.v_Chv2Status != 0 ? UPV_VERDICT_CHV2_VERIFIED : UPV_VERDICT_CHV2_NEEDED;
}

u8 upv1_10AcmFileIncrease() {
  const u16 acm = upv1_8ActivationStatus(UPV_IDX_ACM | UPV_SIM_ITSELF);
  if (acm != UPV_AVAILABLE) return static_cast<u8>(acm);
  const u8 invalidation = a_upv_StatusOfFile[UPV_IDX_ACM].v_Invalidation;
  if (invalidation != UPV_NOT_INVALIDATED) return invalidation;
  return v_upv_SimAccessRights.v_Chv1Status != 0 ? UPV_VERDICT_CHV1_VERIFIED : UPV_VERDICT_CHV1_NEEDED;
}
