// The cell-broadcast supervisor's process (see supervisor/spb.h).
#include <cstring>

#include "init/defense.h"
#include "mm/guf.h"
#include "sim/sap.h"
#include "sms/cb_channels.h"
#include "spd/spd_newsim.h"
#include "storage/param.h"
#include "supervisor/appi_ops.h"
#include "supervisor/spb.h"
#include "supervisor/spn_process.h"
#include "supervisor/upv.h"
#include "trace/trace.h"

extern const t_OperationDescriptor a_spb_InitCbmi[];
extern const t_OperationDescriptor a_spb_InitCbmid[];
extern const t_OperationDescriptor a_spb_UpdateCbmi[];

namespace {

constexpr u8 kModule = 0x6B;
constexpr t_OperationType kNewStatusInd = 0x9893;  // SPV_NEW_STATUS_IND, from ACC
constexpr u8 kIdxCbmi = 34;
constexpr u8 kIdxCbmid = 36;
constexpr u8 kInitCbmi = 28;
constexpr u8 kInitCbmid = 29;
constexpr u8 kMaxIds = 15;
constexpr u8 kMaxDownload = 10;
constexpr u8 kModeOff = 0;
constexpr u8 kModeSim = 1;
constexpr u8 kModeLocal = 4;
constexpr u8 kModeAll = 255;
constexpr u8 kNotInitialised = 202;
constexpr u8 kInvalid = 6;
constexpr t_TimerID kHzTimer = t_TimerID(SPB_PROCESS) << 16 | SPB_HZ_TIMER_OP;
constexpr u32 SPB_ERR_PAGE_NOT_TAKEN = 0x6B010100;
constexpr u32 SPB_ERR_PAGE_LENGTH = 0x6B010200;
constexpr u32 SPB_ERR_ELEMENT = 0x6B010300;

struct t_spb_InitStatus {
  u8 v_StartInitResponse : 1;
  u8 v_InitCbmi : 2;   // 0 none, 1 running, 2 failed, 3 done
  u8 v_InitCbmid : 2;
};
struct t_spb_FilterList {
  u8 v_NbMaxMsgId;
  u8 v_NbMaxMsgIdRange;
  t_spb_MsgIdList s_MsgIdList;
};
struct t_spb_DataDownloadList {
  u8 v_NbMaxDataDownloadMsgId;
  u8 v_NbDataDownloadMsgId;
  u16 a_DataDownloadMsgId[kMaxDownload];
};
struct t_spb_HzStatus {
  u8 a_HzSmscbHeader[6];
  u8 v_HzActivation;
};

t_spb_InitStatus s_spb_InitStatus;
t_spb_FilterList s_spb_FilterList;
t_spb_DataDownloadList s_spb_DataDownloadList;
t_spb_LocalCode s_spb_LocalCode;
t_spb_HzStatus s_spb_HzStatus;
t_upv_RcvObject s_spb_TransmitProcessInfo;
t_upv_RcvObject s_spb_SaveProcessInfo;
t_spb_AppiSaveFilterReq s_spb_SaveReq;  // the save request held during the EF-CBMI write

void report(u32 code) { din3_0GeneralDefense(DIN_NON_FATAL, code, 0, 0); }

// A parameter block's first bytes, the rest of the block as it stands.
u32 block_length(u16 block) {
  const t_hee_BlockName* entry = pmg_BlockEntry(block);
  return entry != nullptr ? entry->v_BlockLength : 0;
}
void write_block(u16 block, const u8* data, u32 n) {
  u8 image[256] = {};
  const u32 length = block_length(block);
  const u8* p = hfd2_30ReadBlockNameInRamImage(block);
  if (p == nullptr || length == 0 || length > sizeof image || n > length) return;
  std::memcpy(image, p, length);
  std::memcpy(image, data, n);
  hfd2_31SaveBlockNameInRamImage(block, image);
}

u8 mode() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(SPB_FILTER_MODE_BLOCK);
  return p != nullptr ? p[0] : kModeOff;
}
void set_mode(u8 m) { write_block(SPB_FILTER_MODE_BLOCK, &m, 1); }
u16 read_local_code() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(SPB_LOCAL_CODE_BLOCK);
  return p != nullptr && block_length(SPB_LOCAL_CODE_BLOCK) >= 2 ? u16(p[0] | p[1] << 8) : 0xFFFF;
}
bool download_allowed() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(SPB_STK_PROFILE_BLOCK);
  return p != nullptr && (p[0] & 0x20) != 0;
}

u8 verdict(u16 index) {
  t_ProcessName rx = SAP_PROCESS;
  return upv1_9TestSimAccessFile(index, &rx);
}

void to_mmi(t_OperationType op, void* m) { rap1_01SendAppiMessage(SPB_PROCESS, 0, SPN_MMI_PROCESS, 0, op, m); }
void to_requester(const t_upv_RcvObject& to, t_OperationType op, void* m) {
  rap1_01SendAppiMessage(SPB_PROCESS, 0, to.v_ProcessName, to.v_ProcessInst, op, m);
}

bool in_list(const u16* ids, u8 n, u16 id) {
  for (u8 i = 0; i < n; ++i) {
    if (ids[i] == id) return true;
  }
  return false;
}

// ---- listen request -----------------------------------------------------------------------------------
void spb3_10SendSmscbListenReq() {
  u16 ids[kMaxIds + kMaxDownload + 1];
  u8 n = 0;
  const u8 m = mode();
  const u16 hz = u16(s_spb_HzStatus.a_HzSmscbHeader[2] << 8 | s_spb_HzStatus.a_HzSmscbHeader[3]);
  u8 all = 0;
  if (m == kModeAll) {
    all = 255;
  } else {
    if (m == kModeSim) {
      for (u8 i = 0; i < s_spb_FilterList.s_MsgIdList.v_NbMsgId; ++i) ids[n++] = s_spb_FilterList.s_MsgIdList.a_MsgId[i];
    } else if (m == kModeLocal && s_spb_LocalCode.v_MsgId != 0xFFFF) {
      ids[n++] = s_spb_LocalCode.v_MsgId;
    }
    for (u8 i = 0; i < s_spb_DataDownloadList.v_NbDataDownloadMsgId; ++i) {
      ids[n++] = s_spb_DataDownloadList.a_DataDownloadMsgId[i];
    }
    if (s_spb_HzStatus.v_HzActivation != 0 && (m == kModeOff || !in_list(ids, n, hz))) ids[n++] = hz;
  }
  u8 p[2 + 2 * sizeof ids / sizeof ids[0] + 2] = {};
  u32 k = 0;
  p[k++] = all;
  p[k++] = u8(2 * n);
  for (u8 i = 0; i < n; ++i) {
    p[k++] = u8(ids[i] >> 8);
    p[k++] = u8(ids[i]);
  }
  p[k++] = 0;
  p[k++] = 0;
  auto* msg = static_cast<u8*>(RtkGetMemory(u32(sizeof(t_MsgHeader) + k)));
  std::memcpy(msg + sizeof(t_MsgHeader), p, k);
  Rtk05_2SendMsgToProcess(SPB_PROCESS, SPB_RR_PROCESS, SPB_RR_LISTEN_REQ, msg);
}

// ---- indications ---------------------------------------------------------------------------------------
u8 cbmi_read_state() {
  switch (s_spb_InitStatus.v_InitCbmi) {
    case 0: return 0;
    case 1: return 33;
    case 2: return 1;
    default: return verdict(kIdxCbmi);
  }
}

t_spb_AppiServicesCnf* services() {
  auto* m = upv0_3NewMessage<t_spb_AppiServicesCnf>();
  m->v_ServiceBloc = 8;
  m->a_AccConditions[0] = cbmi_read_state();
  m->a_AccConditions[1] = verdict(kIdxCbmi | UPV_UPDATE_ACCESS);
  return m;
}

t_spb_AppiStatusInfo* status() {
  auto* m = upv0_3NewMessage<t_spb_AppiStatusInfo>();
  m->v_ActiveList = mode();
  m->v_FilterList = mode() == kModeLocal ? 4 : 1;
  m->v_NbMsgId = s_spb_FilterList.s_MsgIdList.v_NbMsgId;
  m->v_NbMaxMsgId = s_spb_FilterList.v_NbMaxMsgId;
  return m;
}

void start_answer(u8 init_id) {
  if (s_spb_InitStatus.v_StartInitResponse == 0) return;
  Rtk05_2SendMsgToProcess(SPB_PROCESS, s_spb_TransmitProcessInfo.v_ProcessName, 0x9601,
                          upv0_2BuildSpvMessage(2, init_id, 0xFF));
}
void start_error(const t_sap_MobiErr* err, u8 init_id) {
  if (s_spb_InitStatus.v_StartInitResponse != 0) {
    Rtk05_2SendMsgToProcess(SPB_PROCESS, s_spb_TransmitProcessInfo.v_ProcessName, 0x9602,
                            upv0_2BuildSpvMessage(4, err->v_CauseSelect, upv0_90DecodeSimErrorCause(err), init_id, 0xFF));
  }
  acc2_101ForwSimError(SPB_PROCESS, &err->s_Header);
}

// Identifiers as big-endian pairs until the first 0xFFFF or the maximum.
u8 read_ids(const u8* data, u32 length, u16* out, u8 max) {
  u8 n = 0;
  for (u32 i = 0; n < max && 2 * i + 1 < length; ++i) {
    const u16 id = u16(data[2 * i] << 8 | data[2 * i + 1]);
    if (id == 0xFFFF) break;
    out[n++] = id;
  }
  return n;
}

void keep_start(const t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spb_TransmitProcessInfo);
  const u8* p = reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress) + sizeof(t_upv_SpvMsgHeader);
  s_spb_InitStatus.v_StartInitResponse = p[1] != 0 ? 1 : 0;
  // The application's channel list: emptied and stored for a new SIM, else reloaded.
  if (gv_FlagNewSIM != 0) {
    cb2_6CbmiList_init();
    cb1_3write_eeprom(CB_ITEM_CHANNELS, &gs_CbMsgId);
  } else {
    cb2_17CbmiList_Init_ReadFlash();
  }
}

// ---- handlers ---------------------------------------------------------------------------------------------
const t_OperationDescriptor* spb_StartCbmi(t_FsmObject* obj) {
  keep_start(obj);
  s_spb_InitStatus.v_InitCbmi = 1;
  s_spb_FilterList = t_spb_FilterList{};
  for (u16& id : s_spb_FilterList.s_MsgIdList.a_MsgId) id = 0xFFFF;
  s_spb_LocalCode.v_MsgId = read_local_code();
  if (upv1_15SimAllowedBinaryReadReq(SPB_PROCESS, kIdxCbmi, 0) != 0) return a_spb_InitCbmi;
  s_spb_InitStatus.v_InitCbmi = 3;
  to_mmi(APPI_CB_SERVICES_IND, services());
  to_mmi(APPI_CB_STATUS_IND, status());
  start_answer(kInitCbmi);
  return a_spb_InitIdle;
}

const t_OperationDescriptor* spb_CbmiRead(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_sap_BinaryReadCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  const u32 length = cnf->v_LengthData > sizeof cnf->a_BinaryData ? sizeof cnf->a_BinaryData : cnf->v_LengthData;
  s_spb_FilterList.v_NbMaxMsgId = u8(length / 2 < kMaxIds ? length / 2 : kMaxIds);
  s_spb_FilterList.s_MsgIdList.v_NbMsgId =
      read_ids(cnf->a_BinaryData, length, s_spb_FilterList.s_MsgIdList.a_MsgId, s_spb_FilterList.v_NbMaxMsgId);
  s_spb_InitStatus.v_InitCbmi = 3;
  spb3_10SendSmscbListenReq();
  to_mmi(APPI_CB_SERVICES_IND, services());
  to_mmi(APPI_CB_STATUS_IND, status());
  start_answer(kInitCbmi);
  return a_spb_InitIdle;
}

const t_OperationDescriptor* spb_CbmiErr(t_FsmObject* obj) {
  s_spb_InitStatus.v_InitCbmi = 2;
  to_mmi(APPI_CB_SERVICES_IND, services());
  start_error(reinterpret_cast<const t_sap_MobiErr*>(obj->u_ReceivedObj.p_MessageAddress), kInitCbmi);
  return a_spb_InitIdle;
}

const t_OperationDescriptor* spb_StartCbmid(t_FsmObject* obj) {
  keep_start(obj);
  s_spb_InitStatus.v_InitCbmid = 1;
  s_spb_DataDownloadList = t_spb_DataDownloadList{};
  if (upv1_15SimAllowedBinaryReadReq(SPB_PROCESS, kIdxCbmid, 0) != 0) return a_spb_InitCbmid;
  s_spb_InitStatus.v_InitCbmid = 3;
  start_answer(kInitCbmid);
  return a_spb_InitIdle;
}

const t_OperationDescriptor* spb_CbmidRead(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_sap_BinaryReadCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  const u32 length = cnf->v_LengthData > sizeof cnf->a_BinaryData ? sizeof cnf->a_BinaryData : cnf->v_LengthData;
  s_spb_DataDownloadList.v_NbMaxDataDownloadMsgId = u8(length / 2 < kMaxDownload ? length / 2 : kMaxDownload);
  s_spb_DataDownloadList.v_NbDataDownloadMsgId = read_ids(cnf->a_BinaryData, length, s_spb_DataDownloadList.a_DataDownloadMsgId,
                                                          s_spb_DataDownloadList.v_NbMaxDataDownloadMsgId);
  s_spb_InitStatus.v_InitCbmid = 3;
  spb3_10SendSmscbListenReq();
  start_answer(kInitCbmid);
  return a_spb_InitIdle;
}

const t_OperationDescriptor* spb_CbmidErr(t_FsmObject* obj) {
  s_spb_InitStatus.v_InitCbmid = 2;
  start_error(reinterpret_cast<const t_sap_MobiErr*>(obj->u_ReceivedObj.p_MessageAddress), kInitCbmid);
  return a_spb_InitIdle;
}

const t_OperationDescriptor* spb_NewStatus(t_FsmObject*) {
  to_mmi(APPI_CB_SERVICES_IND, services());
  return nullptr;
}

void start_watch() {
  s_spb_HzStatus.v_HzActivation = 1;
  spb3_10SendSmscbListenReq();
  RtkStopTimer(kHzTimer);
  RtkStartTimer(kHzTimer, Rtk06_3DetermineTaskNumber(SPB_PROCESS), SPB_HZ_WATCH_TICKS, 0, 1);
}

const t_OperationDescriptor* spb_ListenFilter(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spb_SaveProcessInfo);
  const u8* p = reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress) + sizeof(t_upv_SpvMsgHeader);
  std::memcpy(s_spb_HzStatus.a_HzSmscbHeader, p, 6);
  start_watch();
  return nullptr;
}

void smscb_data_ind(const char* text) {
  auto* m = upv0_3NewMessage<t_spb_SmscbDataInd>();
  std::memcpy(m->a_SmscbMsgHeader, s_spb_HzStatus.a_HzSmscbHeader, 6);
  // At most 12 characters of the text, then its end.
  const size_t n = strnlen(text, 12);
  std::memset(m->a_Data, 0, sizeof m->a_Data);
  std::memcpy(m->a_Data, text, n);
  Rtk05_2SendMsgToProcess(SPB_PROCESS, ACC_PROCESS, SPV_CB_SMSCB_DATA_IND, m);
}

const t_OperationDescriptor* spb_WatchExpiry(t_FsmObject*) {
  s_spb_HzStatus.v_HzActivation = 0;
  smscb_data_ind("");
  if (s_spb_DataDownloadList.v_NbDataDownloadMsgId != 0 || mode() != kModeOff) spb3_10SendSmscbListenReq();
  return nullptr;
}

const t_OperationDescriptor* spb_ServicesReq(t_FsmObject* obj) {
  t_upv_RcvObject rcv{};
  upv0_30StoreRcvMsg(obj, &rcv);
  to_requester(rcv, APPI_CB_SERVICES_CNF, services());
  return nullptr;
}

const t_OperationDescriptor* spb_StatusReq(t_FsmObject* obj) {
  t_upv_RcvObject rcv{};
  upv0_30StoreRcvMsg(obj, &rcv);
  to_requester(rcv, APPI_CB_STATUS_CNF, status());
  return nullptr;
}

const t_OperationDescriptor* spb_ActiveFilter(t_FsmObject* obj) {
  t_upv_RcvObject rcv{};
  upv0_30StoreRcvMsg(obj, &rcv);
  const u8 m = reinterpret_cast<const t_spb_AppiActiveFilterReq*>(obj->u_ReceivedObj.p_MessageAddress)->v_ActiveList;
  u8 cause = 0;
  if (m != kModeOff && m != kModeSim && m != kModeLocal && m != kModeAll) {
    cause = kInvalid;
  } else if ((m == kModeLocal && s_spb_LocalCode.v_MsgId == 0xFFFF) ||
             (m != kModeLocal && s_spb_InitStatus.v_InitCbmi == 0)) {
    cause = kNotInitialised;
  }
  if (cause != 0) {
    auto* e = upv0_3NewMessage<t_spb_AppiActiveFilterErr>();
    e->v_CauseSelect = 16;
    e->v_Cause = cause;
    e->v_ActiveList = m;
    to_requester(rcv, APPI_CB_ACTIVE_FILTER_ERR, e);
    return nullptr;
  }
  set_mode(m);
  if (m == kModeOff && v_spn_Line1ZonalIndicator != 255) {
    start_watch();
  } else {
    spb3_10SendSmscbListenReq();
  }
  to_requester(rcv, APPI_CB_ACTIVE_FILTER_CNF, status());
  if (m != kModeLocal) to_mmi(APPI_CB_STATUS_IND, status());
  return nullptr;
}

void filter_error(const t_upv_RcvObject& to, t_OperationType op, u8 select, u8 cause, u8 list) {
  auto* e = upv0_3NewMessage<t_spb_AppiFilterErr>();
  e->v_CauseSelect = select;
  e->v_Cause = cause;
  e->v_FilterList = list;
  to_requester(to, op, e);
}

const t_OperationDescriptor* spb_ReadFilter(t_FsmObject* obj) {
  t_upv_RcvObject rcv{};
  upv0_30StoreRcvMsg(obj, &rcv);
  const u8 list = reinterpret_cast<const t_spb_AppiReadFilterReq*>(obj->u_ReceivedObj.p_MessageAddress)->v_FilterList;
  if (list == 1 && !(upv_AccessMayBeMade(verdict(kIdxCbmi)) && s_spb_InitStatus.v_InitCbmi == 3)) {
    filter_error(rcv, APPI_CB_READ_FILTER_ERR, 16, cbmi_read_state(), list);
    return a_spb_InitIdle;
  }
  if (list != 1 && list != 4) {
    filter_error(rcv, APPI_CB_READ_FILTER_ERR, 16, kInvalid, list);
    return a_spb_InitIdle;
  }
  auto* m = upv0_3NewMessage<t_spb_AppiReadFilterCnf>();
  m->s_MsgIdList = s_spb_FilterList.s_MsgIdList;
  m->s_LocalCode = s_spb_LocalCode;
  m->v_FilterList = list;
  m->v_NbMaxMsgId = s_spb_FilterList.v_NbMaxMsgId;
  to_requester(rcv, APPI_CB_READ_FILTER_CNF, m);
  return a_spb_InitIdle;
}

const t_OperationDescriptor* spb_SaveFilter(t_FsmObject* obj) {
  t_upv_RcvObject rcv{};
  upv0_30StoreRcvMsg(obj, &rcv);
  const auto* r = reinterpret_cast<const t_spb_AppiSaveFilterReq*>(obj->u_ReceivedObj.p_MessageAddress);
  if (r->v_FilterList == 4) {
    s_spb_LocalCode = r->s_LocalCode;
    const u8 b[2] = {u8(r->s_LocalCode.v_MsgId), u8(r->s_LocalCode.v_MsgId >> 8)};
    write_block(SPB_LOCAL_CODE_BLOCK, b, 2);
    auto* c = upv0_3NewMessage<t_spb_AppiSaveFilterCnf>();
    c->v_FilterList = 4;
    to_requester(rcv, APPI_CB_SAVE_FILTER_CNF, c);
    return a_spb_InitIdle;
  }
  if (r->v_FilterList != 1 || r->s_MsgIdList.v_NbMsgId > kMaxIds) {
    filter_error(rcv, APPI_CB_SAVE_FILTER_ERR, 16, kInvalid, r->v_FilterList);
    return a_spb_InitIdle;
  }
  if (s_spb_InitStatus.v_InitCbmi == 0) {
    filter_error(rcv, APPI_CB_SAVE_FILTER_ERR, 16, kNotInitialised, 1);
    return a_spb_InitIdle;
  }
  u8 file[2 * kMaxIds];
  std::memset(file, 0xFF, sizeof file);
  for (u8 i = 0; i < r->s_MsgIdList.v_NbMsgId; ++i) {
    file[2 * i] = u8(r->s_MsgIdList.a_MsgId[i] >> 8);
    file[2 * i + 1] = u8(r->s_MsgIdList.a_MsgId[i]);
  }
  const u16 length = u16(s_spb_FilterList.v_NbMaxMsgId * 2);
  if (upv1_16SimAllowedBinaryUpdReq(SPB_PROCESS, kIdxCbmi, length, file, length, 0) == 0) {
    filter_error(rcv, APPI_CB_SAVE_FILTER_ERR, 16, verdict(kIdxCbmi | UPV_UPDATE_ACCESS), 1);
    return a_spb_InitIdle;
  }
  s_spb_SaveProcessInfo = rcv;
  s_spb_SaveReq = *r;
  return a_spb_UpdateCbmi;
}

const t_OperationDescriptor* spb_SaveCnf(t_FsmObject*) {
  const u8 n = s_spb_SaveReq.s_MsgIdList.v_NbMsgId;
  for (u8 i = 0; i < kMaxIds; ++i) {
    s_spb_FilterList.s_MsgIdList.a_MsgId[i] = i < n ? s_spb_SaveReq.s_MsgIdList.a_MsgId[i] : 0xFFFF;
  }
  s_spb_FilterList.s_MsgIdList.v_NbMsgId = n;
  spb3_10SendSmscbListenReq();
  auto* c = upv0_3NewMessage<t_spb_AppiSaveFilterCnf>();
  c->v_FilterList = 1;
  to_requester(s_spb_SaveProcessInfo, APPI_CB_SAVE_FILTER_CNF, c);
  to_mmi(APPI_CB_STATUS_IND, status());
  return a_spb_InitIdle;
}

const t_OperationDescriptor* spb_SaveErr(t_FsmObject* obj) {
  const auto* err = reinterpret_cast<const t_sap_MobiErr*>(obj->u_ReceivedObj.p_MessageAddress);
  filter_error(s_spb_SaveProcessInfo, APPI_CB_SAVE_FILTER_ERR, err->v_CauseSelect, upv0_90DecodeSimErrorCause(err), 1);
  acc2_101ForwSimError(SPB_PROCESS, &err->s_Header);
  return a_spb_InitIdle;
}

const t_OperationDescriptor* spb_Resend(t_FsmObject* obj) {
  const auto* r = reinterpret_cast<const t_spb_AppiResendPagesReq*>(obj->u_ReceivedObj.p_MessageAddress);
  const u16 serial = u16(r->s_SerialNumber.v_GeoScope << 14 | (r->s_SerialNumber.v_MsgCode & 0x3FF) << 4 |
                         (r->s_SerialNumber.v_UpdateNumber & 0xF));
  const u8 p[7] = {6, u8(serial >> 8), u8(serial), u8(r->v_MsgId >> 8), u8(r->v_MsgId), 0,
                   u8((r->s_Page.v_PageNumber & 0xF) << 4 | (r->s_Page.v_MaxPages & 0xF))};
  auto* msg = static_cast<u8*>(RtkGetMemory(sizeof(t_MsgHeader) + sizeof p));
  std::memcpy(msg + sizeof(t_MsgHeader), p, sizeof p);
  Rtk05_2SendMsgToProcess(SPB_PROCESS, SPB_RR_PROCESS, SPB_RR_RESEND_REQ, msg);
  return nullptr;
}

void indicate(const u8* page, const t_spb_AppiReceiveMsgInd& decoded) {
  auto* m = upv0_3NewMessage<t_spb_AppiReceiveMsgInd>();
  std::memcpy(reinterpret_cast<u8*>(m) + sizeof(t_upv_AppiMsgHeader),
              reinterpret_cast<const u8*>(&decoded) + sizeof(t_upv_AppiMsgHeader),
              sizeof decoded - sizeof(t_upv_AppiMsgHeader));
  to_mmi(APPI_CB_RECEIVE_MSG_IND, m);
  auto* pdu = upv0_3NewMessage<t_spb_AppiReceiveMsgPduInd>();
  pdu->a_LengthAndMessagePdu[0] = SPB_PAGE_OCTETS;
  std::memcpy(pdu->a_LengthAndMessagePdu + 1, page, SPB_PAGE_OCTETS);
  to_mmi(APPI_CB_RECEIVE_MSG_PDU_IND, pdu);
}

const t_OperationDescriptor* spb1_15CapiRmiSmscbDataInd(t_FsmObject* obj) {
  t_guf_DecodeTable t{};
  const auto* msg = reinterpret_cast<const t_MsgHeader*>(obj->u_ReceivedObj.p_MessageAddress);
  const u8* p = guf3_1CapiDecodeMsg(SPB_RR_DATA_IND, msg, &t) ? guf3_3CapiGetParameter(0, &t) : nullptr;
  if (p == nullptr || p[0] != SPB_PAGE_OCTETS) {
    report(SPB_ERR_PAGE_LENGTH | (p != nullptr ? p[0] : 0));
    tra1_3trace(SPB_PROCESS, "page of %u octets refused", unsigned(p != nullptr ? p[0] : 0));
    return nullptr;
  }
  const u8* page = p + 1;
  const u16 id = u16(page[2] << 8 | page[3]);
  if (in_list(s_spb_DataDownloadList.a_DataDownloadMsgId, s_spb_DataDownloadList.v_NbDataDownloadMsgId, id)) {
    if (download_allowed() && s_spb_InitStatus.v_InitCbmid == 3) {
      auto* d = upv0_3NewMessage<t_spb_CbDownloadInd>();
      d->v_Length = SPB_PAGE_OCTETS;
      std::memcpy(d->a_CbMessage, page, SPB_PAGE_OCTETS);
      rap1_01SendAppiMessage(SPB_PROCESS, 0, SPN_STK_PROCESS, 0, APPI_CB_DOWNLOAD_IND, d);
    }
    return nullptr;
  }
  if (id >= 0x1000 && id <= 0x10FF) return nullptr;
  t_spb_AppiReceiveMsgInd decoded{};
  spb2_7DecodeSmsCb(page, &decoded);
  bool taken = false;
  const u8 m = mode();
  if ((s_spb_InitStatus.v_InitCbmi == 3 && m == kModeAll) ||
      (m == kModeSim && in_list(s_spb_FilterList.s_MsgIdList.a_MsgId, s_spb_FilterList.s_MsgIdList.v_NbMsgId, id))) {
    indicate(page, decoded);
    taken = true;
  }
  if (s_spb_HzStatus.v_HzActivation != 0 && std::memcmp(page + 2, s_spb_HzStatus.a_HzSmscbHeader + 2, 4) == 0) {
    RtkStopTimer(kHzTimer);
    s_spb_HzStatus.v_HzActivation = 0;
    smscb_data_ind(decoded.s_DataCodingScheme.v_Alphabet == UPV_ALPHABET_GSM ? decoded.a_Data : "");
    spb3_10SendSmscbListenReq();
    if (m == kModeOff) indicate(page, decoded);
    taken = true;
  }
  if (!taken) report(SPB_ERR_PAGE_NOT_TAKEN | (id & 0xFF));
  return nullptr;
}

constexpr t_upv_FsmTable a_spb_States[] = {{a_spb_InitIdle}, {a_spb_InitCbmi}, {a_spb_InitCbmid}, {a_spb_UpdateCbmi},
                                           {nullptr}};

const t_OperationDescriptor* spb_Unexpected(t_FsmObject* obj) {
  upv0_70UnexpectedEvent(kModule, SPB_PROCESS, a_spb_States, obj);
  return nullptr;
}

constexpr t_OperationType a_spb_Deferred[] = {
    SPV_CB_START_INIT_CBMI_REQ, SPV_CB_START_INIT_CBMID_REQ, kNewStatusInd,   SPV_CB_LISTEN_FILTER_REQ,
    APPI_CB_SERVICES_REQ,       APPI_CB_ACTIVE_FILTER_REQ,   APPI_CB_STATUS_REQ,   APPI_CB_RESEND_PAGES_REQ,
    APPI_CB_READ_FILTER_REQ,    APPI_CB_SAVE_FILTER_REQ,     SPB_RR_DATA_IND,      SPB_HZ_TIMER_OP,
    0xFFFF};

#define SPB_NAME(x) {x, #x}
constexpr t_NameRow a_spb_OperationNames[] = {
    SPB_NAME(APPI_CB_ACTIVE_FILTER_REQ), SPB_NAME(APPI_CB_READ_FILTER_REQ), SPB_NAME(APPI_CB_SAVE_FILTER_REQ),
    SPB_NAME(APPI_CB_SERVICES_REQ),      SPB_NAME(APPI_CB_STATUS_REQ),      SPB_NAME(APPI_CB_RESEND_PAGES_REQ),
    SPB_NAME(SPB_HZ_TIMER_OP),           SPB_NAME(SPV_CB_START_INIT_CBMI_REQ), SPB_NAME(SPV_CB_START_INIT_CBMID_REQ),
    SPB_NAME(SPV_CB_LISTEN_FILTER_REQ),  SPB_NAME(SPB_RR_DATA_IND),
};
constexpr t_StateName a_spb_StateNames[] = {SPB_NAME(a_spb_InitIdle), SPB_NAME(a_spb_InitCbmi), SPB_NAME(a_spb_InitCbmid),
                                            SPB_NAME(a_spb_UpdateCbmi)};

}  // namespace

const t_OperationDescriptor a_spb_InitIdle[] = {
    RTK_FSM_ROW(spb_StartCbmi, RTK_NEXT_STATE_FROM_HANDLER, SPV_CB_START_INIT_CBMI_REQ),
    RTK_FSM_ROW(spb_StartCbmid, RTK_NEXT_STATE_FROM_HANDLER, SPV_CB_START_INIT_CBMID_REQ),
    RTK_FSM_ROW(spb_NewStatus, nullptr, kNewStatusInd),
    RTK_FSM_ROW(spb_ListenFilter, nullptr, SPV_CB_LISTEN_FILTER_REQ),
    RTK_FSM_ROW(spb_ServicesReq, nullptr, APPI_CB_SERVICES_REQ),
    RTK_FSM_ROW(spb_ActiveFilter, nullptr, APPI_CB_ACTIVE_FILTER_REQ),
    RTK_FSM_ROW(spb_StatusReq, nullptr, APPI_CB_STATUS_REQ),
    RTK_FSM_ROW(spb_Resend, nullptr, APPI_CB_RESEND_PAGES_REQ),
    RTK_FSM_ROW(spb_ReadFilter, RTK_NEXT_STATE_FROM_HANDLER, APPI_CB_READ_FILTER_REQ),
    RTK_FSM_ROW(spb_SaveFilter, RTK_NEXT_STATE_FROM_HANDLER, APPI_CB_SAVE_FILTER_REQ),
    RTK_FSM_ROW(spb1_15CapiRmiSmscbDataInd, nullptr, SPB_RR_DATA_IND),
    RTK_FSM_ROW(spb_WatchExpiry, nullptr, SPB_HZ_TIMER_OP),
    RTK_FSM_ROW(spb_Unexpected, nullptr, RTK_OP_DEFAULT),
};
const t_OperationDescriptor a_spb_InitCbmi[] = {
    RTK_FSM_ROW(spb_CbmiRead, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_CNF),
    RTK_FSM_ROW(spb_CbmiRead, RTK_NEXT_STATE_FROM_HANDLER, 0x32C9),
    RTK_FSM_ROW(spb_CbmiErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_ERR),
    {{.p_OpTypeToMemorize = a_spb_Deferred}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(spb_Unexpected, nullptr, RTK_OP_DEFAULT),
};
const t_OperationDescriptor a_spb_InitCbmid[] = {
    RTK_FSM_ROW(spb_CbmidRead, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_CNF),
    RTK_FSM_ROW(spb_CbmidErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_ERR),
    {{.p_OpTypeToMemorize = a_spb_Deferred}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(spb_Unexpected, nullptr, RTK_OP_DEFAULT),
};
const t_OperationDescriptor a_spb_UpdateCbmi[] = {
    RTK_FSM_ROW(spb_SaveCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_UPDATE_CNF),
    RTK_FSM_ROW(spb_SaveCnf, RTK_NEXT_STATE_FROM_HANDLER, 0x32D1),
    RTK_FSM_ROW(spb_SaveErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_UPDATE_ERR),
    {{.p_OpTypeToMemorize = a_spb_Deferred}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(spb_Unexpected, nullptr, RTK_OP_DEFAULT),
};

const t_ProcessNames s_NAMES_SPB = {"SPB", a_spb_StateNames, a_spb_OperationNames, {}};

// ---- page decoding -----------------------------------------------------------------------------------
void spb2_7DecodeSmsCb(const u8* page, t_spb_AppiReceiveMsgInd* out) {
  const u16 serial = u16(page[0] << 8 | page[1]);
  out->s_SerialNumber.v_GeoScope = u8(serial >> 14);
  out->s_SerialNumber.v_MsgCode = u16((serial >> 4) & 0x3FF);
  out->s_SerialNumber.v_UpdateNumber = u8(serial & 0x0F);
  out->v_MsgId = u16(page[2] << 8 | page[3]);
  upv0_83DcsDecoding(page[4], &out->s_DataCodingScheme);
  t_upv_DataCodingScheme& dcs = out->s_DataCodingScheme;
  dcs.v_ISO639Language = 0xFFFF;
  const u8 total = page[5] & 0x0F;
  const u8 number = page[5] >> 4;
  out->s_Page.v_MaxPages = total == 0 ? 1 : total;
  out->s_Page.v_PageNumber = number == 0 ? 1 : number;
  const u8* content = page + 6;
  constexpr u32 kContent = SPB_PAGE_OCTETS - 6;
  std::memset(out->a_Data, 0, sizeof out->a_Data);
  u8* text = reinterpret_cast<u8*>(out->a_Data);
  if ((dcs.v_Other_DCS_Info & 1) != 0 || dcs.v_Alphabet == UPV_ALPHABET_8BIT) {
    text[0] = 0;
    text[1] = kContent;
    std::memcpy(text + 2, content, kContent);
    return;
  }
  if (dcs.v_Alphabet == UPV_ALPHABET_UCS2) {
    u32 at = 0;
    if (dcs.v_Language == UPV_LANGUAGE_IN_TEXT) {
      const u8 c1 = content[0] & 0x7F;
      const u8 c2 = u8((content[0] >> 7) | (content[1] & 0x3F) << 1);
      dcs.v_ISO639Language = u16(c1 << 8 | c2);
      at = 2;
    }
    u8 chars[kContent];
    const u32 n = kContent - at;
    std::memcpy(chars, content + at, n);
    u32 pairs = n / 2;
    while (pairs > 0) {  // the filler after the text: CR or 0xFFFF characters
      const u8 hi = chars[2 * (pairs - 1)];
      const u8 lo = chars[2 * (pairs - 1) + 1];
      if (!((hi == 0x00 && lo == 0x0D) || (hi == 0xFF && lo == 0xFF))) break;
      --pairs;
    }
    const u32 room = (SPB_TEXT - 2) / 2;
    if (pairs > room) pairs = room;
    text[0] = 0x80;
    text[1] = u8(pairs);
    std::memcpy(text + 2, chars, 2 * pairs);
    return;
  }
  u8 tmp[SPB_TEXT + 1] = {};
  u16 len = upv0_16Coding7BitsToAscii(content, kContent, tmp, SPB_TEXT - 1);
  u32 from = 0;
  if (dcs.v_Language == UPV_LANGUAGE_IN_TEXT && len >= 3 && tmp[2] == 0x0D) {
    dcs.v_ISO639Language = u16(tmp[0] << 8 | tmp[1]);
    from = 3;
  }
  while (len > from && tmp[len - 1] == 0x0D) --len;
  std::memcpy(text, tmp + from, len - from);
  text[len - from] = 0;
  if (dcs.v_ISO639Language != 0xFFFF) dcs.v_Language = 255;
}

u16 spb2_32ExtractElementInEncodedSmsCb(const u8* encoded, u8 element) {
  switch (element) {
    case 0: return u16(encoded[1] << 8 | encoded[2]);
    case 1: return encoded[5];
    case 2: return (encoded[6] >> 4) == 0 ? 1 : encoded[6] >> 4;
    case 3: return (encoded[6] & 0x0F) == 0 ? 1 : encoded[6] & 0x0F;
    case 4: return encoded[0];
    default:
      din3_0GeneralDefense(DIN_FATAL, SPB_ERR_ELEMENT | element, 0, 0);
      return 0;
  }
}

void spb0_0InitProcess() {
  s_spb_InitStatus = t_spb_InitStatus{};
  s_spb_FilterList = t_spb_FilterList{};
  for (u16& id : s_spb_FilterList.s_MsgIdList.a_MsgId) id = 0xFFFF;
  s_spb_DataDownloadList = t_spb_DataDownloadList{};
  s_spb_LocalCode.v_MsgId = 0xFFFF;
  s_spb_HzStatus = t_spb_HzStatus{};
  s_spb_TransmitProcessInfo = s_spb_SaveProcessInfo = t_upv_RcvObject{};
  s_spb_SaveReq = t_spb_AppiSaveFilterReq{};
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(SPB_PROCESS, &instance);
}
