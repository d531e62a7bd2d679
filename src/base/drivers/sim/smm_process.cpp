// The SIM memory manager SMM (see sim/smm.h).
//
//   ar_smm_Init  requests (record and binary read and update) and the new-card indication
//   ar_smm_Wait  the answers of the parameter manager and of SAP; requests wait (saved)
// Unknown operations go to smm1_1DefaultMsg (traced and reported).
#include "sim/smm.h"

#include <cstring>

#include "init/defense.h"
#include "sim/sap.h"
#include "storage/param.h"
#include "supervisor/upv.h"
#include "trace/trace.h"

const t_smm_ConversionTable ar_smm_ConversionTable[8] = {
    {50, 255, 0x0F42, 2, 2, 0, 0, 0, 1, 1},   {34, 255, 0x0F22, 30, 32, 0, 0, 0, 1, 1},
    {51, 255, 0x0F43, 2, 2, 0, 0, 0, 1, 1},   {22, 2, 0x1C01, 28, 28, 0, 0, 2, 1, 1},
    {23, 255, 0x0F55, 2, 1, 1, 0, 0, 1, 1},   {38, 255, 0x1605, 9, 9, 1, 1, 0, 1, 1},
    {39, 255, 0x1606, 14, 14, 1, 1, 0, 1, 1}, {255, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

namespace {

constexpr u8 kCcp = 12, kEccp = 13;
constexpr u8 kBearer = 27;

struct t_smm_Data {
  t_ProcessIdentity requester = 0;   // s_smm_MemorizedRequester
  t_OperationType request_op = 0;
  u8 index = 0;
  u8 record = 0;
  u8 ccp_record_length = 0;          // v_smm_CCPRecordLength
  u8 eccp_record_length = 0;         // the extended file's record length, from the same read
  u8 received = 0;                   // v_smm_ReceivedAnswers
  u8 bearer97[kBearer] = {};
  u8 bearer99[kBearer] = {};
  t_sap_RecordReadCnf* reply = nullptr;  // p_smm_ReplyMsgPtr
  bool capability_running = false;
};
t_smm_Data g_smm;

const t_MsgHeader* msg(t_FsmObject* obj) { return obj->u_ReceivedObj.p_MessageAddress; }

// A capability record's bearer (its first byte the length) as the supervisor's bearer.
t_upv_Bc bearer_of(const u8* record) {
  t_upv_Bc b{};
  b.v_Length = record[0];
  const u32 n = record[0] < sizeof b.a_Contents ? record[0] : sizeof b.a_Contents;
  std::memcpy(b.a_Contents, record + 1, n);
  return b;
}
// The bearer back into a record of kBearer bytes, unused bytes 0xFF.
void record_of(const t_upv_Bc& b, u8* record) {
  std::memset(record, 0xFF, kBearer);
  record[0] = b.v_Length;
  const u32 n = b.v_Length < sizeof b.a_Contents ? b.v_Length : sizeof b.a_Contents;
  std::memcpy(record + 1, b.a_Contents, n);
}

void* alloc(u32 size) {
  void* m = RtkGetMemory(size);
  std::memset(static_cast<u8*>(m) + sizeof(t_MsgHeader), 0, size - sizeof(t_MsgHeader));
  return m;
}
void send(t_ProcessIdentity to, t_OperationType op, void* m) { Rtk05_2SendMsgToProcess(SMM_PROCESS, to, op, m); }

void error_to_requester(t_OperationType op, u8 index, u8 cause, u8 sw1, u8 sw2) {
  auto* e = static_cast<t_sap_MobiErr*>(alloc(sizeof(t_sap_MobiErr)));
  e->v_IndexId = index;
  e->v_CauseSelect = cause;
  e->v_Sw1 = sw1;
  e->v_Sw2 = sw2;
  send(g_smm.requester, op, e);
}

void read_store(u16 block) {
  auto* r = static_cast<t_pmg_ReadBlockNameReq*>(alloc(sizeof(t_pmg_ReadBlockNameReq)));
  r->v_BlockName = block;
  send(SMM_PMG_PROCESS, MOBI_PMG_READ_BLOCKNAME_REQ, r);
}

void save_store(u16 block, const u8* data, u32 length) {
  u8 buffer[200];
  std::memset(buffer, 0xFF, sizeof buffer);
  std::memcpy(buffer, data, length < sizeof buffer ? length : sizeof buffer);
  hfd2_31SaveBlockNameInRamImage(block, buffer);
}

template <typename T>
T* to_sap(t_OperationType op) {
  auto* m = static_cast<T*>(alloc(sizeof(T)));
  Rtk05_2SendMsgToProcess(SMM_PROCESS, SAP_PROCESS, op, m);
  return m;
}

void sap_record_read(u8 index, u8 record) {
  auto* r = static_cast<t_sap_RecordReadReq*>(alloc(sizeof(t_sap_RecordReadReq)));
  r->v_IndexId = index;
  r->v_RecordNumber = record;
  send(SAP_PROCESS, MOBI_SAP_RECORD_READ_REQ, r);
}

void sap_record_update(u8 index, u8 record, const u8* data, u8 length) {
  auto* r = static_cast<t_sap_RecordUpdReq*>(alloc(sizeof(t_sap_RecordUpdReq)));
  r->v_IndexId = index;
  r->v_RecordNumber = record;
  r->v_LengthOfRecord = length;
  std::memcpy(r->a_RecordData, data, length);
  send(SAP_PROCESS, MOBI_SAP_RECORD_UPDATE_REQ, r);
}

// ---- handlers -----------------------------------------------------------------------------------------
const t_OperationDescriptor* smm1_1DefaultMsg(t_FsmObject* obj) {
  tra1_3trace(SMM_PROCESS, "SMM: 0x%04X not expected", RtkObjectOperation(obj));
  din3_0GeneralDefense(DIN_NON_FATAL, 0x32010100u | (RtkObjectOperation(obj) & 0xFF), 0, 0);
  return nullptr;
}

const t_OperationDescriptor* smm1_10BinaryRead(t_FsmObject* obj) {
  const auto* r = reinterpret_cast<const t_sap_BinaryReadReq*>(msg(obj));
  g_smm.requester = r->s_Header.s_Transmitter;
  g_smm.request_op = MOBI_SAP_BINARY_READ_REQ;
  g_smm.index = r->v_IndexId;
  const t_smm_ConversionTable* row = smm1_109GetIndexAddInConvTable(r->v_IndexId);
  if (row->v_IndexId == 255) {
    error_to_requester(MOBI_SAP_BINARY_READ_ERR, r->v_IndexId, SAP_CAUSE_REFUSED, 0, 0);
    return nullptr;
  }
  if (row->v_NeedSpecialReadingTreat != 0 && (upv1_13TestAllAccessFiles(r->v_IndexId + 0x4000) & 0x0F) == 2) {
    auto* q = static_cast<t_sap_BinaryReadReq*>(alloc(sizeof(t_sap_BinaryReadReq)));
    q->v_IndexId = r->v_IndexId;
    send(SAP_PROCESS, MOBI_SAP_BINARY_READ_REQ, q);
  } else {
    read_store(row->v_FirstBlockName);
  }
  return ar_smm_Wait;
}

const t_OperationDescriptor* smm1_11RecordRead(t_FsmObject* obj) {
  const auto* r = reinterpret_cast<const t_sap_RecordReadReq*>(msg(obj));
  g_smm.requester = r->s_Header.s_Transmitter;
  g_smm.request_op = MOBI_SAP_RECORD_READ_REQ;
  g_smm.index = r->v_IndexId;
  g_smm.record = r->v_RecordNumber;
  if (r->v_IndexId == kCcp) {
    if (g_smm.capability_running) {
      error_to_requester(MOBI_SAP_RECORD_READ_ERR, kCcp, SAP_CAUSE_REFUSED, 0, 0);
      tra1_3trace(SMM_PROCESS, "SMM: capability operation running");
      return nullptr;
    }
    g_smm.capability_running = true;
    g_smm.received = 0;
    g_smm.reply = static_cast<t_sap_RecordReadCnf*>(alloc(sizeof(t_sap_RecordReadCnf)));
    sap_record_read(kEccp, r->v_RecordNumber);
    sap_record_read(kCcp, r->v_RecordNumber);
    return ar_smm_Wait;
  }
  const u16 block = smm1_101GetBlocknameNumber(r->v_IndexId, r->v_RecordNumber);
  if (block == 0) {
    error_to_requester(MOBI_SAP_RECORD_READ_ERR, r->v_IndexId, SAP_CAUSE_REFUSED, 0, 0);
    return nullptr;
  }
  read_store(block);
  return ar_smm_Wait;
}

const t_OperationDescriptor* smm1_12RecordUpdate(t_FsmObject* obj) {
  const auto* r = reinterpret_cast<const t_sap_RecordUpdReq*>(msg(obj));
  g_smm.requester = r->s_Header.s_Transmitter;
  g_smm.request_op = MOBI_SAP_RECORD_UPDATE_REQ;
  g_smm.index = r->v_IndexId;
  g_smm.record = r->v_RecordNumber;
  if (r->v_IndexId == kCcp) {
    if (g_smm.ccp_record_length == 0 || g_smm.capability_running) {
      error_to_requester(MOBI_SAP_RECORD_UPDATE_ERR, kCcp, SAP_CAUSE_REFUSED, 0, 0);
      tra1_3trace(SMM_PROCESS, "SMM: capability update refused");
      return nullptr;
    }
    g_smm.capability_running = true;
    g_smm.received = 0;
    const u8 n = r->v_LengthOfRecord < kBearer ? r->v_LengthOfRecord : kBearer;
    u8 given[kBearer];
    std::memset(given, 0xFF, kBearer);
    std::memcpy(given, r->a_RecordData, n);
    t_upv_Bc bearer = bearer_of(given);
    t_upv_Bc b97{}, b99{};
    if (upv3_65BearerIsR97(&bearer) != 0) {
      b97 = bearer;
      upv3_64CompareAndCloneBearers(&b97, &b99, UPV_BEARER_CREATE_R99);
    } else {
      b99 = bearer;
      upv3_64CompareAndCloneBearers(&b97, &b99, UPV_BEARER_CREATE_R97);
    }
    record_of(b97, g_smm.bearer97);
    record_of(b99, g_smm.bearer99);
    // A record longer than 9 bytes keeps 9 bytes of the bearer, its first byte marked; the
    // card takes only whole records, so the rest of the record is sent as unused (0xFF).
    const u8 ccp_length = g_smm.ccp_record_length < kBearer ? g_smm.ccp_record_length : kBearer;
    u8 ccp[kBearer];
    std::memcpy(ccp, g_smm.bearer97, kBearer);
    if (ccp_length > 9) {
      std::memset(ccp + 9, 0xFF, kBearer - 9);
      ccp[0] = static_cast<u8>(ccp[0] | 0x80);
    }
    sap_record_update(kCcp, r->v_RecordNumber, ccp, ccp_length);
    const u8 eccp_length = g_smm.eccp_record_length != 0 && g_smm.eccp_record_length < kBearer
                               ? g_smm.eccp_record_length
                               : kBearer;
    sap_record_update(kEccp, r->v_RecordNumber, g_smm.bearer99, eccp_length);
    return ar_smm_Wait;
  }
  const t_smm_ConversionTable* row = smm1_109GetIndexAddInConvTable(r->v_IndexId);
  const u16 block = smm1_101GetBlocknameNumber(r->v_IndexId, r->v_RecordNumber);
  if (block == 0) {
    error_to_requester(MOBI_SAP_RECORD_UPDATE_ERR, r->v_IndexId, SAP_CAUSE_REFUSED, 0, 0);
    return nullptr;
  }
  // The record's tail: the last store-length bytes from (record length - SIM length) on.
  const u32 from = r->v_LengthOfRecord > row->v_SimFileLength ? r->v_LengthOfRecord - row->v_SimFileLength : 0;
  save_store(block, r->a_RecordData + from, row->v_EepromFileLength);
  auto* c = static_cast<t_sap_RecordUpdCnf*>(alloc(sizeof(t_sap_RecordUpdCnf)));
  c->v_IndexId = r->v_IndexId;
  c->v_RecordNumber = r->v_RecordNumber;
  send(g_smm.requester, MOBI_SAP_RECORD_UPDATE_CNF, c);
  return nullptr;
}

const t_OperationDescriptor* smm1_13BinaryUpdate(t_FsmObject* obj) {
  const auto* r = reinterpret_cast<const t_sap_BinaryUpdReq*>(msg(obj));
  g_smm.requester = r->s_Header.s_Transmitter;
  g_smm.request_op = MOBI_SAP_BINARY_UPDATE_REQ;
  g_smm.index = r->v_IndexId;
  const t_smm_ConversionTable* row = smm1_109GetIndexAddInConvTable(r->v_IndexId);
  if (row->v_IndexId == 255) {
    error_to_requester(MOBI_SAP_BINARY_UPDATE_ERR, r->v_IndexId, SAP_CAUSE_REFUSED, 0, 0);
    return nullptr;
  }
  if (row->v_NeedSpecialWritingTreat != 0 && (upv1_13TestAllAccessFiles(r->v_IndexId + 0xC000) & 0x0F) == 2) {
    auto* q = static_cast<t_sap_BinaryUpdReq*>(alloc(sizeof(t_sap_BinaryUpdReq)));
    std::memcpy(reinterpret_cast<u8*>(q) + sizeof(t_MsgHeader), reinterpret_cast<const u8*>(r) + sizeof(t_MsgHeader),
                sizeof(t_sap_BinaryUpdReq) - sizeof(t_MsgHeader));
    send(SAP_PROCESS, MOBI_SAP_BINARY_UPDATE_REQ, q);
    return ar_smm_Wait;
  }
  save_store(row->v_FirstBlockName, r->a_BinaryData,
             r->v_LengthData < row->v_EepromFileLength ? r->v_LengthData : row->v_EepromFileLength);
  auto* c = static_cast<t_sap_BinaryUpdCnf*>(alloc(sizeof(t_sap_BinaryUpdCnf)));
  c->v_IndexId = r->v_IndexId;
  send(g_smm.requester, MOBI_SAP_BINARY_UPDATE_CNF, c);
  return nullptr;
}

const t_OperationDescriptor* smm1_14NewCard(t_FsmObject*) {
  const u8 vmwf[2] = {0x55, 0x55};
  save_store(0x0F42, vmwf, 2);
  save_store(0x0F43, vmwf, 2);
  return nullptr;
}

// A block of the store, answered by its row's builder.
const t_OperationDescriptor* smm1_20StoreBlock(t_FsmObject* obj) {
  const auto* c = reinterpret_cast<const t_pmg_ReadBlockNameCnf*>(msg(obj));
  const u8 index = smm1_102GetSapIndexId(c->v_BlockName);
  const t_smm_ConversionTable* row = smm1_109GetIndexAddInConvTable(index);
  switch (row->v_AssociateFunction) {
    case 0:    // smm1_103SendBinaryReadCnf
    case 1: {  // smm1_104SendParamBinaryReadCnf
      auto* a = static_cast<t_sap_BinaryReadCnf*>(alloc(sizeof(t_sap_BinaryReadCnf)));
      std::memset(a->a_BinaryData, 0xFF, sizeof a->a_BinaryData);
      a->v_IndexId = index;
      if (row->v_AssociateFunction == 0) {
        a->v_LengthData = row->v_EepromFileLength;
        std::memcpy(a->a_BinaryData, c->a_Data, row->v_EepromFileLength);
      } else {
        a->v_LengthData = row->v_SimFileLength;
        std::memcpy(a->a_BinaryData + 1, c->a_Data, row->v_EepromFileLength);
      }
      send(g_smm.requester, MOBI_SAP_BINARY_READ_CNF, a);
      break;
    }
    default: {  // smm1_110RecordReadCnf
      auto* a = static_cast<t_sap_RecordReadCnf*>(alloc(sizeof(t_sap_RecordReadCnf)));
      std::memset(a->a_RecordData, 0xFF, sizeof a->a_RecordData);
      a->v_IndexId = index;
      a->v_RecordNumber = smm1_107GetTheRecordNumber(c->v_BlockName);
      a->v_LengthOfRecord = row->v_EepromFileLength;
      std::memcpy(a->a_RecordData, c->a_Data, row->v_EepromFileLength);
      send(g_smm.requester, MOBI_SAP_RECORD_READ_CNF, a);
      break;
    }
  }
  return ar_smm_Init;
}

// SAP's answers: passed on, or (capability files) collected.
const t_OperationDescriptor* smm1_21SapAnswer(t_FsmObject* obj) {
  const t_MsgHeader* m = msg(obj);
  const t_OperationType op = m->v_OperationType;
  const u8 index = reinterpret_cast<const u8*>(m)[sizeof(t_MsgHeader)];
  const bool error = (op & 7) == 2;
  if (g_smm.capability_running && (index == kCcp || index == kEccp)) {
    if (op == MOBI_SAP_RECORD_READ_CNF) {
      const auto* c = reinterpret_cast<const t_sap_RecordReadCnf*>(m);
      const u8 n = c->v_LengthOfRecord < kBearer ? c->v_LengthOfRecord : kBearer;
      if (index == kCcp) {
        g_smm.ccp_record_length = c->v_LengthOfRecord;
        std::memcpy(g_smm.bearer97, c->a_RecordData, n);
        g_smm.received |= 1;
      } else {
        g_smm.eccp_record_length = c->v_LengthOfRecord;
        std::memcpy(g_smm.bearer99, c->a_RecordData, n);
        std::memcpy(g_smm.reply->a_RecordData, c->a_RecordData, c->v_LengthOfRecord);
        g_smm.reply->v_LengthOfRecord = c->v_LengthOfRecord;
        g_smm.received |= 2;
      }
      if (g_smm.received == 3) {
        g_smm.reply->v_IndexId = kCcp;
        g_smm.reply->v_RecordNumber = g_smm.record;
        t_upv_Bc b97 = bearer_of(g_smm.bearer97);
        t_upv_Bc b99 = bearer_of(g_smm.bearer99);
        if (upv3_64CompareAndCloneBearers(&b97, &b99, UPV_BEARER_COMPARE_AND_ADJUST) == 0) {
          record_of(b99, g_smm.bearer99);
          sap_record_update(kEccp, g_smm.record, g_smm.bearer99, g_smm.reply->v_LengthOfRecord);
          return nullptr;  // the answer goes once the extended record is written
        }
        send(g_smm.requester, MOBI_SAP_RECORD_READ_CNF, g_smm.reply);
        g_smm.reply = nullptr;
        g_smm.capability_running = false;
        return ar_smm_Init;
      }
      return nullptr;
    }
    if (op == MOBI_SAP_RECORD_UPDATE_CNF && g_smm.request_op == MOBI_SAP_RECORD_READ_REQ) {
      send(g_smm.requester, MOBI_SAP_RECORD_READ_CNF, g_smm.reply);
      g_smm.reply = nullptr;
      g_smm.capability_running = false;
      return ar_smm_Init;
    }
    if (op == MOBI_SAP_RECORD_UPDATE_CNF) {
      g_smm.received |= index == kCcp ? 4 : 8;
      if (g_smm.received == 12) {
        auto* c = static_cast<t_sap_RecordUpdCnf*>(alloc(sizeof(t_sap_RecordUpdCnf)));
        c->v_IndexId = kCcp;
        c->v_RecordNumber = g_smm.record;
        send(g_smm.requester, MOBI_SAP_RECORD_UPDATE_CNF, c);
        g_smm.capability_running = false;
        return ar_smm_Init;
      }
      return nullptr;
    }
    // An error of either file ends the capability operation with an error of index 12.
    const auto* e = reinterpret_cast<const t_sap_MobiErr*>(m);
    if (g_smm.reply != nullptr) RtkReleaseMemory(g_smm.reply);
    g_smm.reply = nullptr;
    g_smm.capability_running = false;
    error_to_requester(static_cast<t_OperationType>((g_smm.request_op & ~7u) | 2u), kCcp, e->v_CauseSelect, e->v_Sw1,
                       e->v_Sw2);
    return ar_smm_Init;
  }
  if (op == MOBI_SAP_BINARY_READ_CNF && reinterpret_cast<const t_sap_BinaryReadCnf*>(m)->v_LengthData == 0) {
    read_store(smm1_109GetIndexAddInConvTable(index)->v_FirstBlockName);  // empty: the store answers
    return nullptr;
  }
  if (error) {
    acc2_101ForwSimError(SMM_PROCESS, m);
    if (op == MOBI_SAP_BINARY_READ_ERR) {
      read_store(smm1_109GetIndexAddInConvTable(index)->v_FirstBlockName);
      return nullptr;
    }
  }
  // Passed on as it came (a copy: the loop releases the original).
  void* copy = RtkGetMemory(m->v_Length);
  std::memcpy(copy, m, m->v_Length);
  send(g_smm.requester, op, copy);
  return ar_smm_Init;
}

constexpr t_OperationType kSaved[] = {MOBI_SMM_RECORD_READ_REQ, MOBI_SMM_RECORD_UPDATE_REQ, MOBI_SMM_BINARY_READ_REQ,
                                      MOBI_SMM_BINARY_UPDATE_REQ, MOBI_SMM_NEW_CARD_IND, RTK_OP_LIST_END};

constexpr t_StateName a_smm_StateNames[] = {{ar_smm_Init, "ar_smm_Init"}, {ar_smm_Wait, "ar_smm_Wait"}};
constexpr t_NameRow a_smm_OperationNames[] = {
    {MOBI_SMM_RECORD_READ_REQ, "MOBI_SMM_RECORD_READ_REQ"},   {MOBI_SMM_RECORD_UPDATE_REQ, "MOBI_SMM_RECORD_UPDATE_REQ"},
    {MOBI_SMM_BINARY_READ_REQ, "MOBI_SMM_BINARY_READ_REQ"},   {MOBI_SMM_BINARY_UPDATE_REQ, "MOBI_SMM_BINARY_UPDATE_REQ"},
    {MOBI_SMM_NEW_CARD_IND, "MOBI_SMM_NEW_CARD_IND"},         {MOBI_PMG_READ_BLOCKNAME_CNF, "MOBI_PMG_READ_BLOCKNAME_CNF"},
};

}  // namespace

#define FROM RTK_NEXT_STATE_FROM_HANDLER
const t_OperationDescriptor ar_smm_Init[] = {
    RTK_FSM_ROW(smm1_11RecordRead, FROM, MOBI_SMM_RECORD_READ_REQ),
    RTK_FSM_ROW(smm1_12RecordUpdate, FROM, MOBI_SMM_RECORD_UPDATE_REQ),
    RTK_FSM_ROW(smm1_10BinaryRead, FROM, MOBI_SMM_BINARY_READ_REQ),
    RTK_FSM_ROW(smm1_13BinaryUpdate, FROM, MOBI_SMM_BINARY_UPDATE_REQ),
    RTK_FSM_ROW(smm1_14NewCard, nullptr, MOBI_SMM_NEW_CARD_IND),
    RTK_FSM_ROW(smm1_1DefaultMsg, nullptr, RTK_OP_DEFAULT),
};
const t_OperationDescriptor ar_smm_Wait[] = {
    RTK_FSM_ROW(smm1_20StoreBlock, FROM, MOBI_PMG_READ_BLOCKNAME_CNF),
    RTK_FSM_ROW(smm1_21SapAnswer, FROM, MOBI_SAP_RECORD_READ_CNF),
    RTK_FSM_ROW(smm1_21SapAnswer, FROM, MOBI_SAP_RECORD_READ_ERR),
    RTK_FSM_ROW(smm1_21SapAnswer, FROM, MOBI_SAP_RECORD_UPDATE_CNF),
    RTK_FSM_ROW(smm1_21SapAnswer, FROM, MOBI_SAP_RECORD_UPDATE_ERR),
    RTK_FSM_ROW(smm1_21SapAnswer, FROM, MOBI_SAP_BINARY_READ_CNF),
    RTK_FSM_ROW(smm1_21SapAnswer, FROM, MOBI_SAP_BINARY_READ_ERR),
    RTK_FSM_ROW(smm1_21SapAnswer, FROM, MOBI_SAP_BINARY_UPDATE_CNF),
    RTK_FSM_ROW(smm1_21SapAnswer, FROM, MOBI_SAP_BINARY_UPDATE_ERR),
    {{.p_OpTypeToMemorize = kSaved}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(smm1_1DefaultMsg, nullptr, RTK_OP_DEFAULT),
};

const t_ProcessNames s_NAMES_SMM = {"SMM", a_smm_StateNames, a_smm_OperationNames, {}};

// ---- synchronous calls ---------------------------------------------------------------------------------------
const t_smm_ConversionTable* smm1_109GetIndexAddInConvTable(u8 index) {
  const t_smm_ConversionTable* row = ar_smm_ConversionTable;
  while (row->v_IndexId != 255 && row->v_IndexId != index) ++row;
  return row;
}
u8 smm1_4ReadingSpecialTreatment(u8 index) { return smm1_109GetIndexAddInConvTable(index)->v_NeedSpecialReadingTreat; }
u8 smm1_5WritingSpecialTreatment(u8 index) { return smm1_109GetIndexAddInConvTable(index)->v_NeedSpecialWritingTreat; }
u16 smm1_101GetBlocknameNumber(u8 index, u8 record) {
  const t_smm_ConversionTable* row = smm1_109GetIndexAddInConvTable(index);
  if (row->v_IndexId == 255) return 0;
  if (row->v_MaxRecordNum == 255) return row->v_FirstBlockName;
  if (record == 0 || record > row->v_MaxRecordNum) return 0;
  return static_cast<u16>(row->v_FirstBlockName + record - 1);
}
namespace {
const t_smm_ConversionTable* row_of_block(u16 block) {
  for (const t_smm_ConversionTable* row = ar_smm_ConversionTable; row->v_IndexId != 255; ++row) {
    const u16 last = row->v_MaxRecordNum == 255 ? row->v_FirstBlockName
                                                : static_cast<u16>(row->v_FirstBlockName + row->v_MaxRecordNum - 1);
    if (block >= row->v_FirstBlockName && block <= last) return row;
  }
  din3_0GeneralDefense(DIN_FATAL, 0x32016601, 0, 0);
  return nullptr;
}
}  // namespace
u8 smm1_102GetSapIndexId(u16 block) {
  const t_smm_ConversionTable* row = row_of_block(block);
  return row != nullptr ? row->v_IndexId : 255;
}
u8 smm1_107GetTheRecordNumber(u16 block) {
  const t_smm_ConversionTable* row = row_of_block(block);
  if (row == nullptr || row->v_MaxRecordNum == 255) return 1;
  return static_cast<u8>(block - row->v_FirstBlockName + 1);
}
u8 smm1_2RecordLength(u8 index) { return index == 22 ? 28 : 0; }
u8 smm1_3NumberOfRecord(u8 index) { return index == 22 ? 2 : 0; }
u8 smm1_7GetSmmIndexId(u8 index) { return index; }

void smm1_0InitProcess() {
  g_smm = t_smm_Data{};
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(SMM_PROCESS, &instance);
}
