// The directory supervisor process (see spd/spd.h).
#include <cstring>

#include "db/riziz.h"
#include "sim/sap.h"
#include "storage/pmg.h"
#include "spd/spd.h"
#include "spd/spd_calls.h"
#include "spd/spd_write.h"
#include "spd/spd_storage.h"
#include "spd0_internal.h"
#include "supervisor/upv_files.h"
#include "supervisor/upv_lib.h"
#include "trace/trace.h"

namespace {

// SIM file index of each list type (0xFF: the call lists, kept in the parameter store).
constexpr u8 ar_spd_ListTypeToIndexId[SPD_NB_LIST] = {9, 10, 14, 49, 16, 47, 20, 85, 12, 84, 17, 18, 19, 21, 0xFF};

// The list being read and who asked.
struct t_spd_InitConfig {
  u8 v_ListType;  // 0xFF none
  u8 v_RecordNum;
  u8 v_Confirm;
  t_ProcessName v_Requester;
};
t_spd_InitConfig s_spd_InitConfig;
// Record lengths announced by the list information.
u8 a_spd_RecordLength[SPD_NB_LIST];
// The phone database is opened and its SIM tables made at the first list start.
bool v_spd_DatabaseReady;
// A mode switch rehabilitated this list's file (0xFF none): once the file table has its new
// status the list comes back. Re-readings owed after such a switch; the last one re-links
// the call lists.
u8 v_spd_Rehabilitated;
u8 v_spd_InitAfterRehabilitate;

u8 list_of_index(u8 index) {
  for (u8 t = 0; t < SPD_CLIST; ++t)
    if (ar_spd_ListTypeToIndexId[t] == index) return t;
  return 0xFF;
}

template <typename T>
T* new_msg() {
  return spd_NewMsg<T>();
}

// Ends the list's initialisation: answers the start (when asked to) and forgets the list.
void end_init(u8 cause_select, u8 cause) {
  const t_spd_InitConfig& c = s_spd_InitConfig;
  if (c.v_Confirm == 0xFF) {
    if (cause_select == 0) {
      auto* m = new_msg<t_acc_SpvStartInitCnf>();
      m->v_InitId = c.v_ListType;
      m->v_NextInitId = 0xFF;
      Rtk05_2SendMsgToProcess(SPD_PROCESS, c.v_Requester, SPV_START_INIT_CNF, m);
    } else {
      auto* m = new_msg<t_acc_SpvStartInitErr>();
      m->v_CauseSelect = cause_select;
      m->v_Cause = cause;
      m->v_InitId = c.v_ListType;
      m->v_NextInitId = 0xFF;
      Rtk05_2SendMsgToProcess(SPD_PROCESS, c.v_Requester, SPV_START_INIT_ERR, m);
    }
  }
  tra1_3trace(SPD_PROCESS, "list %u %s (%u records used)", unsigned(c.v_ListType), cause_select == 0 ? "ready" : "failed",
              unsigned(c.v_ListType < SPD_NB_LIST ? a_spd_ListConfig[c.v_ListType].v_NbFull : 0));
  gv_SPDInitIsUnderProgress = 0;
  const u8 list = c.v_ListType;
  s_spd_InitConfig = {0xFF, 0, 0, 0};
  // The applications learn what the list now offers.
  if (list <= SPD_BDN || list == SPD_CLIST) {
    spd_SendServicesInd();
    if (list == SPD_CLIST) {
      for (u8 k = 0; k < SPD_NB_SUBLIST; ++k) spd_SendListStatusInd(u16(0x0100 << k));
    } else {
      spd_SendListStatusInd(spd_ListMask(list));
    }
  }
}

const t_OperationDescriptor* start_list(u8 t, u8 confirm, t_ProcessName requester);

// Asks for the next record, or finishes the list when none is left. Returns the next state.
const t_OperationDescriptor* read_next() {
  t_spd_InitConfig& c = s_spd_InitConfig;
  t_spd_ListConfig& l = a_spd_ListConfig[c.v_ListType];
  if (c.v_RecordNum <= l.v_VisibleSize) {
    if (upv1_17SimAllowedRecordReadReq(SPD_PROCESS, ar_spd_ListTypeToIndexId[c.v_ListType], c.v_RecordNum, 0) != 0)
      return s_spd_InitList;
    l.v_InitFlag = SPD_FLAG_NOT_AVAILABLE;
    end_init(SPD_CAUSE_SELECT, upv1_13TestAllAccessFiles(ar_spd_ListTypeToIndexId[c.v_ListType]));
    return s_spd_Ready;
  }
  if (c.v_ListType <= SPD_BDN && c.v_ListType != SPD_INFNB && l.v_NbFull != 0) {
    spd4_30SortByName();
    spd4_31SortByNumber();
  }
  if (c.v_ListType == SPD_INFNB) spd4_12InfnbPropagateNetworkBit();
  // Numbers of equal main digits are ordered by their overflow digits, now in RAM.
  if (c.v_ListType >= SPD_EXT1 && c.v_ListType <= SPD_EXT4) spd4_31SortByNumber();
  l.v_InitFlag = SPD_FLAG_READY;
  const bool relink = v_spd_InitAfterRehabilitate != 0 && v_spd_InitAfterRehabilitate-- == 1;
  end_init(0, 0);
  // The list came back after a mode switch: the call lists are linked to it again.
  if (relink) return start_list(SPD_CLIST, 0, SPD_MMI_PROCESS);
  return s_spd_Ready;
}

const t_OperationDescriptor* spd_ListInfo(t_FsmObject* obj) {
  const auto* ind = reinterpret_cast<const t_acc_SpvListInfoInd*>(obj->u_ReceivedObj.p_MessageAddress);
  const u8 n = ind->v_NbOfFileId < 13 ? ind->v_NbOfFileId : 13;
  bool first = true;
  for (const t_spd_ListConfig& l : a_spd_ListConfig) first = first && l.p_RamAddress == nullptr;
  for (u8 i = 0; i < n; ++i) {
    const t_acc_SpvFileInfo& f = ind->a_FileInfo[i];
    const u8 t = list_of_index(f.v_IndexId);
    if (t == 0xFF) continue;
    t_spd_ListConfig& l = a_spd_ListConfig[t];
    l.v_InitFlag = SPD_FLAG_NOT_INIT;
    l.v_RealSize = f.v_NumberOfRecord;
    a_spd_RecordLength[t] = f.v_LengthOfRecord;
    if (t <= SPD_BDN) {
      const u8 fixed = t == SPD_BDN ? 15 : 14;
      l.v_SIMNameLength = f.v_LengthOfRecord > fixed ? u8(f.v_LengthOfRecord - fixed) : 0;
      l.v_NameLength = l.v_SIMNameLength < SPD_NAME_MAX ? l.v_SIMNameLength : u8(SPD_NAME_MAX);
    } else {
      l.v_NameLength = f.v_LengthOfRecord;
    }
  }
  if (first) {
    spd4_01RamSplitAlgo();
  } else {
    spd4_01RamSplitKeeping();
  }
  tra1_3trace(SPD_PROCESS, "list information: %u files, ADN %u of %u records in RAM", unsigned(n),
              unsigned(a_spd_ListConfig[SPD_ADN].v_VisibleSize), unsigned(a_spd_ListConfig[SPD_ADN].v_RealSize));
  spd_SendServicesInd();
  return nullptr;
}

// Starts reading list t; the start is answered to the requester when confirm is 0xFF.
const t_OperationDescriptor* start_list(u8 t, u8 confirm, t_ProcessName requester) {
  s_spd_InitConfig = {t, 1, confirm, requester};
  if (!v_spd_DatabaseReady) {
    v_spd_DatabaseReady = RIZIZ_Open() == 0 && RIZIZ_PBRizizTableInit(false) == 0;
    if (!v_spd_DatabaseReady) tra1_3trace(SPD_PROCESS, "phone database not available");
  }
  if (t == SPD_CCP) {
    // The SIM tables of another card go before this one's lists are read again.
    if (v_spd_DatabaseReady && gv_FlagNewSIM != 0) RIZIZ_PBRizizTableInit(true);
    gv_FlagNewSIM = 0;
  }
  t_spd_ListConfig& l = a_spd_ListConfig[t];
  l.v_NbFull = l.v_NbUCS2 = l.v_FirstFreeInList = l.v_FirstInList = l.v_LastInList = 0;
  if (t == SPD_CLIST) {
    // The call lists come from the parameter store: their order table first.
    spd4_CallsInit();
    l.v_InitFlag = SPD_FLAG_INIT;
    auto* req = static_cast<t_pmg_ReadBlockNameReq*>(RtkGetMemory(sizeof(t_pmg_ReadBlockNameReq)));
    req->v_BlockName = SPD_CALLS_ORDER_BLOCK;
    Rtk05_2SendMsgToProcess(SPD_PROCESS, SPD_PMG_PROCESS, MOBI_PMG_READ_BLOCKNAME_REQ, req);
    return s_spd_InitList;
  }
  if (t <= SPD_SDN) gv_SPDInitIsUnderProgress = 1;
  const u8 access = upv1_13TestAllAccessFiles(ar_spd_ListTypeToIndexId[t]);
  if ((access & 0x0F) != UPV_VERDICT_ALLOWED) {
    l.v_InitFlag = SPD_FLAG_NOT_AVAILABLE;
    end_init(SPD_CAUSE_SELECT, access);
    return s_spd_Ready;
  }
  l.v_InitFlag = SPD_FLAG_INIT;
  if (t <= SPD_BDN && t != SPD_INFNB) spd4_21RemoveListFromSort(t);
  for (u8 r = 1; r <= l.v_VisibleSize; ++r) std::memset(spd4_RecordAddress(t, r), 0xFF, spd_RecordSize(t));
  return read_next();
}

const t_OperationDescriptor* spd_StartList(t_FsmObject* obj) {
  const t_OperationType op = obj->u_ReceivedObj.p_MessageAddress->v_OperationType;
  const auto* req = reinterpret_cast<const t_acc_SpvStartInitReq*>(obj->u_ReceivedObj.p_MessageAddress);
  return start_list(u8((op - SPV_DIR_START_INIT_ADN_REQ) / 8), req->v_Confirmation, spd_Sender(obj));
}

// Fixed dialling was switched elsewhere: the applications hear of it; when it went off, ADN
// (not ready while it was on) is read again without a start to answer.
const t_OperationDescriptor* spd_RestrictModeChanged(t_FsmObject*) {
  const bool on = upv1_11FdnRestrictedMode() != 0;
  auto* m = new_msg<t_spd_AppiChangeModeReq>();
  m->v_Mode = 0;
  m->v_Status = on ? 0 : 1;
  m->v_RestrictionLength = 0xFF;
  Rtk05_2SendMsgToProcess(SPD_PROCESS, SPD_MMI_PROCESS, APPI_DIR_CHANGE_MODE_IND, m);
  if (!on && a_spd_ListConfig[SPD_ADN].v_InitFlag != SPD_FLAG_READY) return start_list(SPD_ADN, 0, SPD_MMI_PROCESS);
  spd_SendServicesInd();
  return nullptr;
}

const t_OperationDescriptor* spd_RecordRead(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_sap_RecordReadCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  t_spd_InitConfig& c = s_spd_InitConfig;
  if (c.v_ListType >= SPD_CLIST || cnf->v_RecordNumber != c.v_RecordNum) return s_spd_InitList;  // stale
  const u8 t = c.v_ListType;
  t_spd_ListConfig& l = a_spd_ListConfig[t];
  if (c.v_RecordNum == 1) l.v_FirstFreeInList = 0;
  if (t <= SPD_BDN && t != SPD_INFNB) {
    spd4_10CopySimRecord(t, c.v_RecordNum, cnf->a_RecordData, cnf->v_LengthOfRecord);
  } else if (t == SPD_INFNB) {
    if (spd4_10CopyInfnbRecord(c.v_RecordNum, cnf->a_RecordData, cnf->v_LengthOfRecord) == 0 && l.v_FirstFreeInList == 0)
      l.v_FirstFreeInList = c.v_RecordNum;
  } else if (t > SPD_BDN) {
    // Capability and extension records: kept as they stand; 0xFF first is an empty one.
    u8* rec = spd4_RecordAddress(t, c.v_RecordNum);
    const u32 size = spd_RecordSize(t);
    if (rec != nullptr && cnf->a_RecordData[0] != 0xFF) {
      std::memcpy(rec, cnf->a_RecordData, cnf->v_LengthOfRecord < size ? cnf->v_LengthOfRecord : size);
      ++l.v_NbFull;
      if (l.v_FirstInList == 0) l.v_FirstInList = c.v_RecordNum;
      l.v_LastInList = c.v_RecordNum;
    } else if (l.v_FirstFreeInList == 0) {
      l.v_FirstFreeInList = c.v_RecordNum;
    }
  }
  ++c.v_RecordNum;
  return read_next();
}

// The call lists' order table from the parameter store: its invalid entries are dropped.
const t_OperationDescriptor* spd_OrderTable(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_pmg_ReadBlockNameCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  if (s_spd_InitConfig.v_ListType != SPD_CLIST || cnf->v_BlockName != SPD_CALLS_ORDER_BLOCK) return s_spd_InitList;
  spd1_TakeOrderTable(cnf->a_Data);
  end_init(0, 0);
  return s_spd_Ready;
}

const t_OperationDescriptor* spd_RecordError(t_FsmObject* obj) {
  const auto* err = reinterpret_cast<const t_sap_MobiErr*>(obj->u_ReceivedObj.p_MessageAddress);
  const u8 t = s_spd_InitConfig.v_ListType;
  if (t < SPD_NB_LIST) a_spd_ListConfig[t].v_InitFlag = SPD_FLAG_NOT_AVAILABLE;
  end_init(SPD_CAUSE_SELECT_SIM, upv0_90DecodeSimErrorCause(err));
  return s_spd_Ready;
}

const t_OperationDescriptor* spd_ListStatus(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_spd_AppiListStatusReq*>(obj->u_ReceivedObj.p_MessageAddress);
  const t_ProcessName to = spd_Sender(obj);
  auto* m = new_msg<t_spd_AppiListStatusCnf>();
  const u8 cause = spd_ListStatusOf(req->v_ListType, m);
  if (cause != 0) {
    RtkReleaseMemory(m);
    auto* e = new_msg<t_spd_AppiListStatusErr>();
    e->v_CauseSelect = SPD_CAUSE_SELECT;
    e->v_Cause = cause;
    e->v_ListType = req->v_ListType;
    Rtk05_2SendMsgToProcess(SPD_PROCESS, to, APPI_DIR_LIST_STATUS_ERR, e);
    return nullptr;
  }
  Rtk05_2SendMsgToProcess(SPD_PROCESS, to, APPI_DIR_LIST_STATUS_CNF, m);
  return nullptr;
}

// ---- the dialling modes ----------------------------------------------------------------------

// The request being served while SAP changes the file.
struct t_spd_ChangeMode {
  u8 v_Mode;
  u8 v_Status;
  u8 v_Length;
  t_ProcessName v_Requester;
  u8 v_Index;  // the file invalidated or rehabilitated
};
t_spd_ChangeMode s_spd_ChangeModeReq;

void answer_change_mode(t_ProcessName to, u8 mode, u8 status, u8 length, u8 cause_select, u8 cause) {
  if (cause_select == 0) {
    auto* m = new_msg<t_spd_AppiChangeModeReq>();
    m->v_Mode = mode;
    m->v_Status = status;
    m->v_RestrictionLength = length;
    Rtk05_2SendMsgToProcess(SPD_PROCESS, to, APPI_DIR_CHANGE_MODE_CNF, m);
    return;
  }
  auto* e = new_msg<t_spd_AppiChangeModeErr>();
  e->v_CauseSelect = cause_select;
  e->v_Cause = cause;
  e->v_Mode = mode;
  e->v_Status = status;
  e->v_RestrictionLength = length;
  Rtk05_2SendMsgToProcess(SPD_PROCESS, to, APPI_DIR_CHANGE_MODE_ERR, e);
}

const t_OperationDescriptor* spd_ChangeModeReq(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_spd_AppiChangeModeReq*>(obj->u_ReceivedObj.p_MessageAddress);
  const t_ProcessName to = t_ProcessName(req->s_Header.s_FsmHeader.s_Transmitter & 0xFF);
  auto activated = [](u8 index) { return upv1_8ActivationStatus(u16(index | UPV_SIM_ITSELF)) == UPV_AVAILABLE; };
  const bool fdn = req->v_Mode == 0;
  const bool possible = req->v_Status <= 1 && (fdn ? activated(UPV_IDX_ADN) && activated(UPV_IDX_FDN)
                                                   : req->v_Mode == 1 && activated(UPV_IDX_BDN));
  if (!possible) {
    answer_change_mode(to, req->v_Mode, req->v_Status, req->v_RestrictionLength, SPD_CAUSE_SELECT, SPD_CAUSE_NOT_POSSIBLE);
    return s_spd_Ready;
  }
  const bool on = (fdn ? upv1_11FdnRestrictedMode() : upv1_12BdnRestrictedMode()) != 0;
  if (on == (req->v_Status == 0)) {
    answer_change_mode(to, req->v_Mode, req->v_Status, req->v_RestrictionLength, 0, 0);  // already so
    return s_spd_Ready;
  }
  // FDN on invalidates ADN, FDN off rehabilitates it; BDN off invalidates BDN, BDN on
  // rehabilitates it.
  const bool invalidate = fdn ? req->v_Status == 0 : req->v_Status == 1;
  s_spd_ChangeModeReq = {req->v_Mode, req->v_Status, req->v_RestrictionLength, to, u8(fdn ? UPV_IDX_ADN : UPV_IDX_BDN)};
  upv1_5SendBasicCommand(SPD_PROCESS, SAP_PROCESS, u8(invalidate ? 0x50 : 0x58), s_spd_ChangeModeReq.v_Index, 0);
  return s_spd_ChangeMode;
}

// While a list is being read the switch is refused (82).
const t_OperationDescriptor* spd_ChangeModeDuringInit(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_spd_AppiChangeModeReq*>(obj->u_ReceivedObj.p_MessageAddress);
  answer_change_mode(spd_Sender(obj), req->v_Mode, req->v_Status, req->v_RestrictionLength, SPD_CAUSE_SELECT, SPD_FLAG_INIT);
  return nullptr;
}

const t_OperationDescriptor* spd_ChangeModeDone(t_FsmObject* obj) {
  const t_spd_ChangeMode& c = s_spd_ChangeModeReq;
  const t_OperationType op = obj->u_ReceivedObj.p_MessageAddress->v_OperationType;
  if (op == MOBI_SAP_FILE_INVALIDATE_CNF || op == MOBI_SAP_FILE_REHABILITATE_CNF) {
    answer_change_mode(c.v_Requester, c.v_Mode, c.v_Status, c.v_Length, 0, 0);
    spd_SendServicesInd();
    gv_SPDInitIsUnderProgress = 1;
    // The file table learns the file's new state from its status.
    upv1_0SimFileEnquireReq(SPD_PROCESS, c.v_Index, 0, nullptr);
    if (op == MOBI_SAP_FILE_REHABILITATE_CNF) v_spd_Rehabilitated = c.v_Mode == 0 ? SPD_ADN : SPD_BDN;
    tra1_3trace(SPD_PROCESS, "%s restricted mode %s", c.v_Mode == 0 ? "FDN" : "BDN", c.v_Status == 0 ? "on" : "off");
  } else {
    const auto* err = reinterpret_cast<const t_sap_MobiErr*>(obj->u_ReceivedObj.p_MessageAddress);
    answer_change_mode(c.v_Requester, c.v_Mode, c.v_Status, c.v_Length, SPD_CAUSE_SELECT_SIM, upv0_90DecodeSimErrorCause(err));
  }
  return s_spd_Ready;
}

// Whether fixed or barred dialling restricts calls now.
const t_OperationDescriptor* spd_RestrictionReq(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_spd_AppiRestrictionReq*>(obj->u_ReceivedObj.p_MessageAddress);
  auto* m = new_msg<t_spd_AppiRestrictionCnf>();
  m->v_Mode = req->v_Mode;
  m->v_RestrictionLength = 0xFF;
  if (req->v_Mode <= 1) {
    m->v_Status = (req->v_Mode == 0 ? upv1_11FdnRestrictedMode() : upv1_12BdnRestrictedMode()) != 0 ? 0 : 1;
  } else {
    tra1_3trace(SPD_PROCESS, "restriction asked of unknown mode %u", unsigned(req->v_Mode));
    m->v_Status = 2;
  }
  Rtk05_2SendMsgToProcess(SPD_PROCESS, spd_Sender(obj), APPI_DIR_RESTRICTION_CNF, m);
  return nullptr;
}

// The comparison method of a BDN record: read, or changed in RAM only.
const t_OperationDescriptor* spd_ComparMethodReq(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_spd_AppiComparMethodReq*>(obj->u_ReceivedObj.p_MessageAddress);
  const t_OperationType op = obj->u_ReceivedObj.p_MessageAddress->v_OperationType;
  const bool update = op == APPI_DIR_COMPAR_METHOD_UPD_REQ;
  const t_spd_ListConfig& bdn = a_spd_ListConfig[SPD_BDN];
  u8* method = spd4_ComparisonMethod(req->v_BdnRecord);
  u8 cause = method == nullptr || bdn.v_RealSize == 0 ? SPD_CAUSE_NOT_FOUND : 0;
  const u8 access = upv1_13TestAllAccessFiles(u16(ar_spd_ListTypeToIndexId[SPD_BDN] | (update ? 0x8000 : 0)));
  if (cause == 0 && (access & 0x0F) != UPV_VERDICT_ALLOWED) cause = access;
  if (cause == 0 && bdn.v_InitFlag != SPD_FLAG_READY) cause = bdn.v_InitFlag;
  if (cause != 0) {
    auto* e = new_msg<t_spd_AppiComparMethodErr>();
    e->v_CauseSelect = SPD_CAUSE_SELECT;
    e->v_Cause = cause;
    e->v_BdnRecord = req->v_BdnRecord;
    e->v_ComparisonMethod = req->v_ComparisonMethod;
    Rtk05_2SendMsgToProcess(SPD_PROCESS, spd_Sender(obj), t_OperationType(op + 2), e);
    return nullptr;
  }
  if (update) *method = req->v_ComparisonMethod;
  auto* m = new_msg<t_spd_AppiComparMethodCnf>();
  m->v_BdnRecord = req->v_BdnRecord;
  m->v_ComparisonMethod = *method;
  Rtk05_2SendMsgToProcess(SPD_PROCESS, spd_Sender(obj), t_OperationType(op + 1), m);
  return nullptr;
}

// A file status that SAP recorded for the file table. After a rehabilitation the list comes
// back: read again (answering no one) when its file may now be read, else not available.
const t_OperationDescriptor* spd_FileStatus(t_FsmObject*) {
  const u8 t = v_spd_Rehabilitated;
  v_spd_Rehabilitated = 0xFF;
  if (t >= SPD_NB_LIST || a_spd_ListConfig[t].v_InitFlag == SPD_FLAG_READY) return nullptr;
  if ((upv1_13TestAllAccessFiles(ar_spd_ListTypeToIndexId[t]) & 0x0F) == UPV_VERDICT_ALLOWED) {
    ++v_spd_InitAfterRehabilitate;
    return start_list(t, 0, SPD_MMI_PROCESS);
  }
  a_spd_ListConfig[t].v_InitFlag = SPD_FLAG_NOT_AVAILABLE;
  spd_SendServicesInd();
  spd_SendListStatusInd(spd_ListMask(t));
  return nullptr;
}

// While a list is read, the other starts and a new list information wait for its end.
constexpr t_OperationType a_spd_InitWaiting[] = {
    0x9600, 0x9608, 0x9610, 0x9618, 0x9620, 0x9628, 0x9630, 0x9638,
    0x9640, 0x9648, 0x9650, 0x9658, 0x9660, 0x9668, 0x9670, SPV_LIST_INFO_IND, SPV_DIR_RESTRICT_MODE_CHG_IND,
    MOBI_SAP_FILE_ENQUIRE_CNF, RTK_OP_LIST_END,
};

#define SPD_START_ROW(op) RTK_FSM_ROW(spd_StartList, RTK_NEXT_STATE_FROM_HANDLER, op)

constexpr t_NameRow a_spd_OperationNames[] = {
    {SPV_LIST_INFO_IND, "SPV_LIST_INFO_IND"},
    {SPV_DIR_START_INIT_ADN_REQ, "SPV_DIR_START_INIT_ADN_REQ"},
    {0x9608, "SPV_DIR_START_INIT_FDN_REQ"},
    {0x9610, "SPV_DIR_START_INIT_MSISDN_REQ"},
    {0x9618, "SPV_DIR_START_INIT_MBOXN_REQ"},
    {0x9620, "SPV_DIR_START_INIT_SDN_REQ"},
    {0x9628, "SPV_DIR_START_INIT_INFNB_REQ"},
    {0x9630, "SPV_DIR_START_INIT_BDN_REQ"},
    {0x9638, "SPV_DIR_START_INIT_CCPE_REQ"},
    {0x9640, "SPV_DIR_START_INIT_CCP_REQ"},
    {0x9648, "SPV_DIR_START_INIT_EXTE_REQ"},
    {0x9650, "SPV_DIR_START_INIT_EXT1_REQ"},
    {0x9658, "SPV_DIR_START_INIT_EXT2_REQ"},
    {0x9660, "SPV_DIR_START_INIT_EXT3_REQ"},
    {0x9668, "SPV_DIR_START_INIT_EXT4_REQ"},
    {SPV_DIR_START_INIT_CLIST_REQ, "SPV_DIR_START_INIT_CLIST_REQ"},
    {APPI_DIR_LIST_STATUS_REQ, "APPI_DIR_LIST_STATUS_REQ"},
    {MOBI_SAP_RECORD_READ_CNF, "MOBI_SAP_RECORD_READ_CNF"},
    {MOBI_SAP_RECORD_READ_ERR, "MOBI_SAP_RECORD_READ_ERR"},
    {APPI_DIR_CHANGE_MODE_REQ, "APPI_DIR_CHANGE_MODE_REQ"},
    {MOBI_SAP_FILE_INVALIDATE_CNF, "MOBI_SAP_FILE_INVALIDATE_CNF"},
    {MOBI_SAP_FILE_INVALIDATE_ERR, "MOBI_SAP_FILE_INVALIDATE_ERR"},
    {MOBI_SAP_FILE_REHABILITATE_CNF, "MOBI_SAP_FILE_REHABILITATE_CNF"},
    {MOBI_SAP_FILE_REHABILITATE_ERR, "MOBI_SAP_FILE_REHABILITATE_ERR"},
    {MOBI_SAP_FILE_ENQUIRE_CNF, "MOBI_SAP_FILE_ENQUIRE_CNF"},
    {MOBI_PMG_READ_BLOCKNAME_CNF, "MOBI_PMG_READ_BLOCKNAME_CNF"},
    {APPI_DIR_READ_REQ, "APPI_DIR_READ_REQ"},
    {APPI_DIR_READ_NEXT_REQ, "APPI_DIR_READ_NEXT_REQ"},
    {APPI_DIR_RESTRICTION_REQ, "APPI_DIR_RESTRICTION_REQ"},
    {APPI_DIR_COMPAR_METHOD_READ_REQ, "APPI_DIR_COMPAR_METHOD_READ_REQ"},
    {APPI_DIR_COMPAR_METHOD_UPD_REQ, "APPI_DIR_COMPAR_METHOD_UPD_REQ"},
    {APPI_DIR_READ_PREVIOUS_REQ, "APPI_DIR_READ_PREVIOUS_REQ"},
    {APPI_DIR_SAVE_REQ, "APPI_DIR_SAVE_REQ"},
    {APPI_DIR_DELETE_REQ, "APPI_DIR_DELETE_REQ"},
    {APPI_DIR_ACTIVATION_REQ, "APPI_DIR_ACTIVATION_REQ"},
    {APPI_DIR_SERVICES_REQ, "APPI_DIR_SERVICES_REQ"},
    {SPV_NEW_STATUS_IND, "SPV_NEW_STATUS_IND"},
    {SPV_NEW_SIM_CARD_IN_IND, "SPV_NEW_SIM_CARD_IN_IND"},
    {MOBI_SAP_RECORD_UPDATE_CNF, "MOBI_SAP_RECORD_UPDATE_CNF"},
    {APPI_DIR_CHECK_PHONE_NUMBER_REQ, "APPI_DIR_CHECK_PHONE_NUMBER_REQ"},
    {SPV_DIR_CHECK_PHONE_NUMBER_REQ, "SPV_DIR_CHECK_PHONE_NUMBER_REQ"},
    {SPV_DIR_RESTRICT_MODE_CHG_IND, "SPV_DIR_RESTRICT_MODE_CHG_IND"},
    {MOBI_SAP_RECORD_UPDATE_ERR, "MOBI_SAP_RECORD_UPDATE_ERR"},
};

// Every operation waits while SAP changes a file.
constexpr t_OperationType a_spd_ChangeModeWaiting[] = {
    0x9600, 0x9608, 0x9610, 0x9618, 0x9620, 0x9628, 0x9630, 0x9638, 0x9640, 0x9648, 0x9650, 0x9658, 0x9660, 0x9668,
    0x9670, SPV_LIST_INFO_IND, APPI_DIR_LIST_STATUS_REQ, APPI_DIR_CHANGE_MODE_REQ, SPV_DIR_RESTRICT_MODE_CHG_IND,
    SPV_NEW_STATUS_IND, SPV_NEW_SIM_CARD_IN_IND, APPI_DIR_READ_REQ, APPI_DIR_READ_NEXT_REQ, APPI_DIR_READ_PREVIOUS_REQ,
    APPI_DIR_SAVE_REQ, APPI_DIR_DELETE_REQ, APPI_DIR_ACTIVATION_REQ, APPI_DIR_SERVICES_REQ,
    APPI_DIR_CHECK_PHONE_NUMBER_REQ, SPV_DIR_CHECK_PHONE_NUMBER_REQ, APPI_DIR_RESTRICTION_REQ,
    APPI_DIR_COMPAR_METHOD_READ_REQ, APPI_DIR_COMPAR_METHOD_UPD_REQ, RTK_OP_LIST_END,
};

// Everything waits while a call-list request reads its blocks.
constexpr t_OperationType a_spd_ReadWaiting[] = {
    0x9600, 0x9608, 0x9610, 0x9618, 0x9620, 0x9628, 0x9630, 0x9638, 0x9640, 0x9648, 0x9650, 0x9658, 0x9660,
    0x9668, 0x9670, SPV_LIST_INFO_IND, SPV_NEW_STATUS_IND, SPV_NEW_SIM_CARD_IN_IND, MOBI_SAP_RECORD_READ_CNF,
    MOBI_SAP_RECORD_READ_ERR, MOBI_SAP_FILE_ENQUIRE_CNF, APPI_DIR_LIST_STATUS_REQ, APPI_DIR_CHANGE_MODE_REQ,
    APPI_DIR_READ_REQ, APPI_DIR_READ_NEXT_REQ, APPI_DIR_READ_PREVIOUS_REQ, APPI_DIR_SAVE_REQ, APPI_DIR_DELETE_REQ,
    APPI_DIR_ACTIVATION_REQ, APPI_DIR_SERVICES_REQ, APPI_DIR_CHECK_PHONE_NUMBER_REQ, SPV_DIR_CHECK_PHONE_NUMBER_REQ,
    SPV_DIR_RESTRICT_MODE_CHG_IND, APPI_DIR_RESTRICTION_REQ, APPI_DIR_COMPAR_METHOD_READ_REQ,
    APPI_DIR_COMPAR_METHOD_UPD_REQ, RTK_OP_LIST_END,
};

}  // namespace

u8 spd_ListStatusOf(u16 mask, t_spd_AppiListStatusCnf* m) {
  u8 t = 0xFF;
  for (u8 i = 0; i < SPD_CLIST; ++i)
    if (spd_ListMask(i) != 0 && spd_ListMask(i) == mask) t = i;
  u8 sublist = 0;
  for (u8 k = 0; k < SPD_NB_SUBLIST; ++k)
    if (mask == u16(0x0100 << k)) sublist = u8(SPD_FIRST_SUBLIST + k);
  if (t == 0xFF && sublist == 0) return SPD_CAUSE_ONE_LIST;
  const t_spd_ListConfig& l = a_spd_ListConfig[sublist != 0 ? u8(SPD_CLIST) : t];
  if (l.v_InitFlag != SPD_FLAG_READY) return l.v_InitFlag;
  m->v_ListType = mask;
  if (sublist != 0) {
    // A call sub-list: its calls, the numbers' full length, no record numbers.
    const u8 n = spd4_CallsCount(sublist);
    m->v_NbTotalRecordInListVisible = m->v_NbTotalRecordInListSIM = m->v_NbFullRecordInList = n;
    m->v_NbUCS2RecordInList = a_spd_CallsListUcs2Config[sublist - SPD_FIRST_SUBLIST];
    m->v_PhoneNumberLengthAllowed = 41;
    m->v_NameLength = l.v_NameLength;
    m->v_BcAllowed = (upv1_13TestAllAccessFiles(ar_spd_ListTypeToIndexId[SPD_CCP]) & 0x0F) == UPV_VERDICT_ALLOWED ? 1 : 0;
    m->v_FirstInList = m->v_LastInList = m->v_FirstFreeInList = 0;
    return 0;
  }
  m->v_NbTotalRecordInListVisible = l.v_VisibleSize;
  m->v_NbTotalRecordInListSIM = l.v_RealSize;
  m->v_NbFullRecordInList = l.v_NbFull;
  m->v_NbUCS2RecordInList = l.v_NbUCS2;
  const u8 ext = ar_spd_ListTypeToIndexId[spd4_ExtListOf(t)];
  m->v_PhoneNumberLengthAllowed = (upv1_13TestAllAccessFiles(ext) & 0x0F) == UPV_VERDICT_ALLOWED ? 41 : 21;
  m->v_NameLength = l.v_NameLength;
  m->v_BcAllowed = t != SPD_INFNB && (upv1_13TestAllAccessFiles(ar_spd_ListTypeToIndexId[SPD_CCP]) & 0x0F) == UPV_VERDICT_ALLOWED ? 1 : 0;
  m->v_FirstInList = l.v_FirstInList;
  m->v_LastInList = l.v_LastInList;
  m->v_FirstFreeInList = l.v_FirstFreeInList;
  return 0;
}

void spd_SendListStatusInd(u16 mask) {
  auto* m = new_msg<t_spd_AppiListStatusCnf>();
  if (spd_ListStatusOf(mask, m) != 0) {
    RtkReleaseMemory(m);
    return;
  }
  Rtk05_2SendMsgToProcess(SPD_PROCESS, SPD_MMI_PROCESS, APPI_DIR_LIST_STATUS_IND, m);
}

void spd_FillServices(u8* access) {
  // Read and update access of ADN, FDN, MSISDN, MBOXN, read of SDN, INFNB, read and update of
  // BDN, then the call lists, the FDN switch's needs and BDN's activation.
  struct Row {
    u8 v_List;
    bool v_Update;
  };
  constexpr Row rows[] = {{SPD_ADN, false}, {SPD_ADN, true},    {SPD_FDN, false},   {SPD_FDN, true},
                          {SPD_MSISDN, false}, {SPD_MSISDN, true}, {SPD_MBOXN, false}, {SPD_MBOXN, true},
                          {SPD_SDN, false}, {SPD_INFNB, false},  {SPD_BDN, false},   {SPD_BDN, true}};
  u8 i = 0;
  for (const Row& r : rows) {
    const u16 index = u16(ar_spd_ListTypeToIndexId[r.v_List] | (r.v_Update ? 0x8000 : 0));
    u8 status = upv1_13TestAllAccessFiles(index);
    const u8 flag = a_spd_ListConfig[r.v_List].v_InitFlag;
    if ((status & 0x0F) == UPV_VERDICT_ALLOWED && (flag == SPD_FLAG_INIT || flag == SPD_FLAG_NOT_INIT)) status = 0x21;
    if (flag == SPD_FLAG_NOT_AVAILABLE) status = 1;
    access[i++] = status;
  }
  access[i++] = 2;  // the call lists are always readable and writable
  access[i++] = 2;
  access[i++] = upv1_14FdnChangeMode();
  access[i++] = upv1_8ActivationStatus(u16(UPV_IDX_BDN | UPV_SIM_ITSELF)) == UPV_AVAILABLE ? 2 : 1;
}

void spd_SendServicesInd() {
  auto* m = new_msg<t_upv_AppiServicesCnf>();
  m->v_ServiceBloc = 0;
  spd_FillServices(m->a_AccConditions);
  Rtk05_2SendMsgToProcess(SPD_PROCESS, SPD_MMI_PROCESS, APPI_DIR_SERVICES_IND, m);
  gv_SPDInitIsUnderProgress = 0;
}

u8 spd_SimIndex(u8 list) { return list < SPD_NB_LIST ? ar_spd_ListTypeToIndexId[list] : 0xFF; }
u8 spd_SimRecordLength(u8 list) { return list < SPD_NB_LIST ? a_spd_RecordLength[list] : 0; }

void spd_InitProgress(u8* list, u8* next_record) {
  *list = s_spd_InitConfig.v_ListType;
  *next_record = s_spd_InitConfig.v_RecordNum;
}

const t_OperationDescriptor* spd_StateAfterRequest() {
  return s_spd_InitConfig.v_ListType != 0xFF ? s_spd_InitList : s_spd_Ready;
}

const t_OperationDescriptor s_spd_InitProcess[] = {
    RTK_FSM_ROW(spd_ListInfo, s_spd_Ready, SPV_LIST_INFO_IND),
    RTK_FSM_ROW(spd_ListStatus, nullptr, APPI_DIR_LIST_STATUS_REQ),
    RTK_FSM_ROW(spd1_ServicesReq, nullptr, APPI_DIR_SERVICES_REQ),
    RTK_FSM_ROW(spd1_CheckNumber, nullptr, SPV_DIR_CHECK_PHONE_NUMBER_REQ),
    {{.p_OpTypeToMemorize = a_spd_InitWaiting}, nullptr, RTK_OP_SAVE},
    RTK_FSM_UNEXPECTED_ROW,
};

const t_OperationDescriptor s_spd_Ready[] = {
    SPD_START_ROW(0x9600), SPD_START_ROW(0x9608), SPD_START_ROW(0x9610), SPD_START_ROW(0x9618),
    SPD_START_ROW(0x9620), SPD_START_ROW(0x9628), SPD_START_ROW(0x9630), SPD_START_ROW(0x9638),
    SPD_START_ROW(0x9640), SPD_START_ROW(0x9648), SPD_START_ROW(0x9650), SPD_START_ROW(0x9658),
    SPD_START_ROW(0x9660), SPD_START_ROW(0x9668), SPD_START_ROW(0x9670),
    RTK_FSM_ROW(spd_ListInfo, nullptr, SPV_LIST_INFO_IND),
    RTK_FSM_ROW(spd_ChangeModeReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_DIR_CHANGE_MODE_REQ),
    RTK_FSM_ROW(spd_RestrictModeChanged, RTK_NEXT_STATE_FROM_HANDLER, SPV_DIR_RESTRICT_MODE_CHG_IND),
    RTK_FSM_ROW(spd_FileStatus, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_FILE_ENQUIRE_CNF),
    {{.p_Function = nullptr}, s_spd_Common, RTK_OP_CONTINUE},
};

// What s_spd_Ready and the list initialisation serve alike: the applications' requests.
const t_OperationDescriptor s_spd_Common[] = {
    RTK_FSM_ROW(spd_ListStatus, nullptr, APPI_DIR_LIST_STATUS_REQ),
    RTK_FSM_ROW(spd1_ReadReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_DIR_READ_REQ),
    RTK_FSM_ROW(spd1_ReadReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_DIR_READ_NEXT_REQ),
    RTK_FSM_ROW(spd1_ReadReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_DIR_READ_PREVIOUS_REQ),
    RTK_FSM_ROW(spd1_SaveReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_DIR_SAVE_REQ),
    RTK_FSM_ROW(spd1_DeleteReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_DIR_DELETE_REQ),
    RTK_FSM_ROW(spd1_ActivationReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_DIR_ACTIVATION_REQ),
    RTK_FSM_ROW(spd1_ServicesReq, nullptr, APPI_DIR_SERVICES_REQ),
    RTK_FSM_ROW(spd1_NewStatus, nullptr, SPV_NEW_STATUS_IND),
    RTK_FSM_ROW(spd1_NewSim, nullptr, SPV_NEW_SIM_CARD_IN_IND),
    RTK_FSM_ROW(spd1_CheckNumber, nullptr, APPI_DIR_CHECK_PHONE_NUMBER_REQ),
    RTK_FSM_ROW(spd1_CheckNumber, nullptr, SPV_DIR_CHECK_PHONE_NUMBER_REQ),
    RTK_FSM_ROW(spd_ChangeModeDuringInit, nullptr, APPI_DIR_CHANGE_MODE_REQ),  // s_spd_Ready serves it first
    RTK_FSM_ROW(spd_RestrictionReq, nullptr, APPI_DIR_RESTRICTION_REQ),
    RTK_FSM_ROW(spd_ComparMethodReq, nullptr, APPI_DIR_COMPAR_METHOD_READ_REQ),
    RTK_FSM_ROW(spd_ComparMethodReq, nullptr, APPI_DIR_COMPAR_METHOD_UPD_REQ),
    RTK_FSM_UNEXPECTED_ROW,
};

const t_OperationDescriptor s_spd_ChangeMode[] = {
    RTK_FSM_ROW(spd_ChangeModeDone, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_FILE_INVALIDATE_CNF),
    RTK_FSM_ROW(spd_ChangeModeDone, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_FILE_INVALIDATE_ERR),
    RTK_FSM_ROW(spd_ChangeModeDone, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_FILE_REHABILITATE_CNF),
    RTK_FSM_ROW(spd_ChangeModeDone, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_FILE_REHABILITATE_ERR),
    {{.p_OpTypeToMemorize = a_spd_ChangeModeWaiting}, nullptr, RTK_OP_SAVE},
    RTK_FSM_UNEXPECTED_ROW,
};

const t_OperationDescriptor s_spd_InitList[] = {
    RTK_FSM_ROW(spd_RecordRead, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_READ_CNF),
    RTK_FSM_ROW(spd_RecordError, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_READ_ERR),
    RTK_FSM_ROW(spd_OrderTable, RTK_NEXT_STATE_FROM_HANDLER, MOBI_PMG_READ_BLOCKNAME_CNF),
    {{.p_OpTypeToMemorize = a_spd_InitWaiting}, nullptr, RTK_OP_SAVE},
    {{.p_Function = nullptr}, s_spd_Common, RTK_OP_CONTINUE},
};

// A call-list request waits here for its blocks; everything else waits for it.
const t_OperationDescriptor s_spd_Read[] = {
    RTK_FSM_ROW(spd1_BlockRead, RTK_NEXT_STATE_FROM_HANDLER, MOBI_PMG_READ_BLOCKNAME_CNF),
    {{.p_OpTypeToMemorize = a_spd_ReadWaiting}, nullptr, RTK_OP_SAVE},
    RTK_FSM_UNEXPECTED_ROW,
};

// A save or delete waits here for the SIM's answers to its writes.
const t_OperationDescriptor s_spd_Update[] = {
    RTK_FSM_ROW(spd2_SimWritten, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_UPDATE_CNF),
    RTK_FSM_ROW(spd2_SimWritten, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_UPDATE_ERR),
    RTK_FSM_ROW(spd2_SimWritten, RTK_NEXT_STATE_FROM_HANDLER, 0x32B9),
    RTK_FSM_ROW(spd2_SimWritten, RTK_NEXT_STATE_FROM_HANDLER, 0x32BA),
    {{.p_OpTypeToMemorize = a_spd_ReadWaiting}, nullptr, RTK_OP_SAVE},
    RTK_FSM_UNEXPECTED_ROW,
};

namespace {
constexpr t_StateName a_spd_StateNames[] = {
    {s_spd_InitProcess, "s_spd_InitProcess"}, {s_spd_Ready, "s_spd_Ready"}, {s_spd_InitList, "s_spd_InitList"},
    {s_spd_ChangeMode, "s_spd_ChangeMode"}, {s_spd_Read, "s_spd_Read"}, {s_spd_Update, "s_spd_Update"},
    {s_spd_Common, "s_spd_Common"}};
}

const t_ProcessNames s_NAMES_SPD = {"SPD", a_spd_StateNames, a_spd_OperationNames, {}};

void spd0_0InitInstance() {
  spd4_00InitStorage();
  spd4_CallsInit();
  spd1_InitRequests();
  spd2_InitRequests();
  std::memset(a_spd_RecordLength, 0, sizeof a_spd_RecordLength);
  s_spd_InitConfig = {0xFF, 0, 0, 0};
  v_spd_DatabaseReady = false;
  v_spd_Rehabilitated = 0xFF;
  v_spd_InitAfterRehabilitate = 0;
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(SPD_PROCESS, &instance);
}
