// The applications' requests on the call lists (read, save, delete, reload), the services
// answers and a new SIM. The call lists live in the parameter store (spd/spd_calls.h); each
// stored call is read through the parameter manager while the request waits in s_spd_Read.
#include <cstring>

#include "spd/spd.h"
#include "spd/spd_calls.h"
#include "spd/spd_storage.h"
#include "spd0_internal.h"
#include "storage/pmg.h"
#include "supervisor/upv_files.h"
#include "trace/trace.h"

namespace {

constexpr u8 REQ_NONE = 0, REQ_READ = 2, REQ_SAVE = 3, REQ_RELOAD = 5;
constexpr u16 FIRST_SUBLIST_MASK = 0x0100;

// Offsets in a stored call (docs/formats/call-lists.md).
constexpr u32 CALL_DATE = 0, CALL_NUMBER = 4, CALL_BEARER = 26, CALL_SUBADDRESS = 35;
constexpr u32 CALL_NUMBER_BYTES = 22, CALL_BEARER_CONTENT = 8, CALL_SUBADDRESS_BYTES = 22;

// The request under way (one at a time).
struct t_spd_CallRequest {
  t_ProcessName v_Requester;
  const t_OperationDescriptor* p_Return;  // the state to go back to
  u16 v_Mask;                   // the sub-list's mask
  u8 v_SubList;
  u8 v_Rank;                    // read: the rank asked; save: the stored call being compared
  u8 v_Duplicate;               // save: position of the equal stored call, 0 none
  u8 v_Position;                // the block read (3073 + position)
  u8 a_Record[SPD_CALL_RECORD_BYTES];  // save: the new call as it is stored
  t_spd_AppiReadReq s_ReadReq;  // read: echoed in the answer
  t_OperationType v_ReadOp;     // read: the request (read, next or previous), answered + 1 / + 2
};
t_spd_CallRequest s_spd_CallReq;

// The sub-list (15..20) of a single call sub-list mask, 0 when it is none.
u8 sublist_of(u16 mask) {
  for (u8 k = 0; k < SPD_NB_SUBLIST; ++k)
    if (mask == u16(FIRST_SUBLIST_MASK << k)) return u8(SPD_FIRST_SUBLIST + k);
  return 0;
}
u16 mask_of(u8 sublist) { return u16(FIRST_SUBLIST_MASK << (sublist - SPD_FIRST_SUBLIST)); }

void read_block(u16 block) {
  auto* req = spd_NewMsg<t_pmg_ReadBlockNameReq>();
  req->v_BlockName = block;
  Rtk05_2SendMsgToProcess(SPD_PROCESS, SPD_PMG_PROCESS, MOBI_PMG_READ_BLOCKNAME_REQ, req);
}

// Writes a block through to the files (mode 2); the manager does not answer.
void write_block(u16 block, const u8* data, u32 length) {
  auto* req = spd_NewMsg<t_pmg_WriteBlockNameReq>();
  req->v_BlockName = block;
  req->v_Reply = 0;
  req->v_WriteMode = 2;
  std::memset(req->a_DataToWrite, 0xFF, sizeof req->a_DataToWrite);
  std::memcpy(req->a_DataToWrite, data, length);
  Rtk05_2SendMsgToProcess(SPD_PROCESS, SPD_PMG_PROCESS, MOBI_PMG_WRITE_BLOCKNAME_REQ, req);
}

// An application record as a stored call: date stamp, number in BCD, bearer, subaddress;
// unused bytes 0xFF.
void encode_call(const t_spd_RecordAppi& r, u8* out) {
  std::memset(out, 0xFF, SPD_CALL_RECORD_BYTES);
  std::memcpy(out + CALL_DATE, r.a_Datation, 4);
  t_upv_PhoneNumber number = r.s_PhoneNum;
  number.a_PhoneNumber[sizeof number.a_PhoneNumber - 1] = 0;
  upv3_21PhoneNumToBcd(&number, out + CALL_NUMBER, CALL_NUMBER_BYTES);
  if (r.s_Bearer.v_Length != 0 && r.s_Bearer.v_Length != 0xFF) {
    const u8 n = r.s_Bearer.v_Length < CALL_BEARER_CONTENT ? r.s_Bearer.v_Length : u8(CALL_BEARER_CONTENT);
    out[CALL_BEARER] = n;
    std::memcpy(out + CALL_BEARER + 1, r.s_Bearer.a_Contents, n);
  }
  if (r.s_SubAddress.v_Type != 0xFF && upv3_27StrToSubAdr(&r.s_SubAddress, out + CALL_SUBADDRESS, CALL_SUBADDRESS_BYTES) == 0)
    std::memset(out + CALL_SUBADDRESS, 0xFF, CALL_SUBADDRESS_BYTES);
}

// A stored call as an application record (no name: text alphabet, empty).
void decode_call(const u8* in, t_spd_RecordAppi* r) {
  std::memset(r, 0, sizeof *r);
  std::memcpy(r->a_Datation, in + CALL_DATE, 4);
  const u8 len = in[CALL_NUMBER];
  if (len != 0 && len != 0xFF && len < CALL_NUMBER_BYTES) {
    upv3_20BcdToPhoneNum(in + CALL_NUMBER, &r->s_PhoneNum, sizeof r->s_PhoneNum.a_PhoneNumber - 1);
  } else {
    upv3_70ResetPhoneNumber(&r->s_PhoneNum);
  }
  const u8 bc = in[CALL_BEARER];
  if (bc != 0xFF && bc <= CALL_BEARER_CONTENT) {
    r->s_Bearer.v_Length = bc;
    std::memcpy(r->s_Bearer.a_Contents, in + CALL_BEARER + 1, bc);
  }
  const u8 sub = in[CALL_SUBADDRESS];
  if (sub != 0xFF && sub < CALL_SUBADDRESS_BYTES) {
    upv3_26SubAdrToStr(in + CALL_SUBADDRESS, &r->s_SubAddress);
  } else {
    upv3_71ResetSubAddress(&r->s_SubAddress);
  }
  r->v_Alphabet = 4;
}

// Same number (as text, after BCD decoding) and same subaddress.
bool same_call(const u8* a, const u8* b) {
  t_spd_RecordAppi ra, rb;
  decode_call(a, &ra);
  decode_call(b, &rb);
  return std::strcmp(ra.s_PhoneNum.a_PhoneNumber, rb.s_PhoneNum.a_PhoneNumber) == 0 &&
         std::memcmp(a + CALL_SUBADDRESS, b + CALL_SUBADDRESS, CALL_SUBADDRESS_BYTES) == 0;
}

void end_request() { v_spd_AppiReq = REQ_NONE; }

// The call lists' counters from the order table (all calls: first 1, last the count).
void count_calls() {
  t_spd_ListConfig& l = a_spd_ListConfig[SPD_CLIST];
  l.v_NbFull = spd4_CallsUsed();
  l.v_FirstInList = l.v_NbFull != 0 ? 1 : 0;
  l.v_LastInList = l.v_NbFull;
}


}  // namespace

void spd_SaveError(t_ProcessName to, t_OperationType op, u16 mask, u8 record, u8 cause_select, u8 cause) {
  auto* e = spd_NewMsg<t_spd_AppiSaveErr>();
  e->v_CauseSelect = cause_select;
  e->v_Cause = cause;
  e->v_ListTypeOnAppi = mask;
  e->v_RecordIdPhysical = record;
  Rtk05_2SendMsgToProcess(SPD_PROCESS, to, op, e);
}

void spd_ReadError(t_ProcessName to, const t_spd_AppiReadReq& req, u8 cause, t_OperationType op) {
  auto* e = spd_NewMsg<t_spd_AppiReadErr>();
  e->v_CauseSelect = SPD_CAUSE_SELECT;
  e->v_Cause = cause;
  e->v_ListTypeOnAppi = req.v_ListTypeOnAppi;
  e->v_RecordId = req.v_RecordId;
  e->v_ResearchType = req.v_ResearchType;
  e->v_Alphabet = req.v_Alphabet;
  std::memcpy(e->a_SearchedString, req.a_SearchedString, sizeof e->a_SearchedString);
  Rtk05_2SendMsgToProcess(SPD_PROCESS, to, op, e);
}

namespace {

// Why a call sub-list cannot serve a request now (0: it can).
u8 calls_cause(u16 mask) {
  if (sublist_of(mask) == 0) return SPD_CAUSE_ONE_LIST;
  if (v_spd_AppiReq != REQ_NONE) return SPD_CAUSE_BUSY;
  const u8 flag = a_spd_ListConfig[SPD_CLIST].v_InitFlag;
  return flag == SPD_FLAG_READY ? 0 : flag;
}

// Type 15: the id-th call of the mask's sub-lists in order-table order (id 0: the last,
// the count + 1: the first); its sub-list and its rank there. False when there is none.
bool nth_of_mask(u16 mask, u16 id, u8* sublist, u8* rank) {
  u16 n = 0;
  for (const t_spd_RecordRAMEeprom& e : a_spd_CLIST)
    if (e.v_PosInEeprom != SPD_CALL_POS_UNUSED && (mask & mask_of(e.v_SubListType)) != 0) ++n;
  if (id == 0) id = n;
  if (id == n + 1) id = 1;
  if (id == 0 || id > n) return false;
  u16 seen = 0;
  u8 ranks[SPD_NB_SUBLIST] = {};
  for (const t_spd_RecordRAMEeprom& e : a_spd_CLIST) {
    if (e.v_PosInEeprom == SPD_CALL_POS_UNUSED) continue;
    const u8 k = u8(e.v_SubListType - SPD_FIRST_SUBLIST);
    ++ranks[k];
    if ((mask & mask_of(e.v_SubListType)) == 0 || ++seen != id) continue;
    *sublist = e.v_SubListType;
    *rank = ranks[k];
    return true;
  }
  return false;
}

bool same_as_duplicate(u8 position, void* ctx) { return position == *static_cast<const u8*>(ctx); }

// The comparison is over: the call takes its entry and both blocks are written.
const t_OperationDescriptor* finish_save() {
  t_spd_CallRequest& c = s_spd_CallReq;
  u8 bumped = 0xFF;
  const u8 position = spd4_CallsSave(c.v_SubList, same_as_duplicate, &c.v_Duplicate, false, &bumped);
  spd1_WriteOrderTable();
  write_block(u16(SPD_CALLS_ORDER_BLOCK + position), c.a_Record, SPD_CALL_RECORD_BYTES);
  count_calls();
  auto* m = spd_NewMsg<t_spd_AppiSaveCnf>();
  m->v_ListTypeOnAppi = c.v_Mask;
  m->v_RecordIdPhysical = 1;
  m->v_RecordIdAlpha = 1;
  m->v_ListTypeNotCombined = c.v_Mask;
  Rtk05_2SendMsgToProcess(SPD_PROCESS, c.v_Requester, APPI_DIR_SAVE_CNF, m);
  tra1_3trace(SPD_PROCESS, "call saved in sub-list %u at position %u%s", unsigned(c.v_SubList), unsigned(position),
              c.v_Duplicate != 0 ? " (moved to the front)" : "");
  spd_SendListStatusInd(c.v_Mask);
  if (bumped != 0xFF && bumped != c.v_SubList) spd_SendListStatusInd(mask_of(bumped));
  end_request();
  return c.p_Return;
}

// Compares the stored call of rank v_Rank, or finishes when none is left.
const t_OperationDescriptor* compare_next() {
  t_spd_CallRequest& c = s_spd_CallReq;
  c.v_Position = spd4_CallsPosition(c.v_SubList, c.v_Rank);
  if (c.v_Position == 0) return finish_save();
  read_block(u16(SPD_CALLS_ORDER_BLOCK + c.v_Position));
  return s_spd_Read;
}

// The phonebook record a call is linked to: a kept link is checked, a missing one looked
// for (not while a list is being read); the UCS-2 flag follows the record's name.
void link_call(const u8* stored) {
  const t_spd_CallRequest& c = s_spd_CallReq;
  for (t_spd_RecordRAMEeprom& e : a_spd_CLIST) {
    if (e.v_PosInEeprom != c.v_Position) continue;
    if (e.v_ListType <= SPD_BDN && !spd2_Matches(e.v_ListType, e.v_RamLink, stored))
      e.v_RamLink = e.v_ListType = SPD_LINK_NOT_LOOKED;
    if (e.v_ListType == SPD_LINK_NOT_LOOKED && spd_StateAfterRequest() == s_spd_Ready) {
      u8 list = 0;
      const u8 record = spd2_BestMatch(stored, &list);
      e.v_RamLink = record != 0 ? record : SPD_LINK_NOT_LOOKED;
      e.v_ListType = record != 0 ? list : 254;
    }
    const bool large = e.v_ListType <= SPD_BDN &&
                       (spd4_RecordAddress(e.v_ListType, e.v_RamLink)[SPD_OFF_NAME_INFO] & 0x7F) == 2;
    if (large != (e.v_Ucs2Link != 0)) {
      e.v_Ucs2Link = large ? 1 : 0;
      u8& n = a_spd_CallsListUcs2Config[e.v_SubListType - SPD_FIRST_SUBLIST];
      n = u8(large ? n + 1 : (n != 0 ? n - 1 : 0));
      spd_SendListStatusInd(mask_of(e.v_SubListType));
      spd1_WriteOrderTable();
    }
    return;
  }
}

void answer_read(const u8* stored) {
  const t_spd_CallRequest& c = s_spd_CallReq;
  link_call(stored);
  auto* m = spd_NewMsg<t_spd_AppiReadCnf>();
  m->v_ListTypeOnAppi = c.s_ReadReq.v_ListTypeOnAppi;
  m->v_RecordId = c.s_ReadReq.v_RecordId;
  m->v_ResearchType = c.s_ReadReq.v_ResearchType;
  m->v_Alphabet = c.s_ReadReq.v_Alphabet;
  std::memcpy(m->a_SearchedString, c.s_ReadReq.a_SearchedString, sizeof m->a_SearchedString);
  m->v_RecordIdAlpha = c.v_Rank;
  m->v_ListTypeNotCombined = c.v_Mask;
  m->v_RecordIdPhysical = c.v_Rank;
  m->v_RecordValid = 0;
  m->v_RecordIdPhoneNum = 0xFFFF;
  m->v_NbSelectedRecords = 0xFFFF;
  decode_call(stored, &m->s_Record);
  // A linked call shows the phonebook's name.
  for (const t_spd_RecordRAMEeprom& e : a_spd_CLIST)
    if (e.v_PosInEeprom == c.v_Position && e.v_ListType <= SPD_BDN) spd2_NameOf(e.v_ListType, e.v_RamLink, &m->s_Record);
  Rtk05_2SendMsgToProcess(SPD_PROCESS, c.v_Requester, t_OperationType(c.v_ReadOp + 1), m);
}

// The order table read for a reload: the call lists are rebuilt from it.
void reload(const u8* table) {
  spd1_TakeOrderTable(table);
  auto* m = spd_NewMsg<t_upv_AppiMsgHeader>();
  Rtk05_2SendMsgToProcess(SPD_PROCESS, s_spd_CallReq.v_Requester, APPI_DIR_ACTIVATION_CNF, m);
  for (u8 k = 0; k < SPD_NB_SUBLIST; ++k) spd_SendListStatusInd(mask_of(u8(SPD_FIRST_SUBLIST + k)));
}

}  // namespace

u8 v_spd_AppiReq;
u8 gv_FlagNewSIM;

void spd1_InitRequests() {
  s_spd_CallReq = t_spd_CallRequest{};
  v_spd_AppiReq = REQ_NONE;
  gv_FlagNewSIM = 0;
}

namespace {
// Masks without a call sub-list are the SIM lists'.
bool sim_lists(u16 mask) { return (mask & 0x3F00) == 0; }
}  // namespace

void spd1_TakeOrderTable(const u8* table) {
  const u8 dropped = spd4_CallsLoadOrderTable(table);
  if (dropped != 0) tra1_3trace(SPD_PROCESS, "call lists: %u invalid entries dropped", unsigned(dropped));
  count_calls();
  a_spd_ListConfig[SPD_CLIST].v_InitFlag = SPD_FLAG_READY;
}

void spd1_WriteOrderTable() {
  u8 table[SPD_CALLS_ORDER_BYTES];
  spd4_CallsEncodeOrderTable(table);
  write_block(SPD_CALLS_ORDER_BLOCK, table, sizeof table);
}

const t_OperationDescriptor* spd1_ReadReq(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_spd_AppiReadReq*>(obj->u_ReceivedObj.p_MessageAddress);
  // The number substring search spans the SIM lists whatever its mask.
  if (req->v_ResearchType == 21 || (sim_lists(req->v_ListTypeOnAppi) && req->v_ResearchType != 15))
    return spd2_SimRead(obj);
  const t_OperationType op = obj->u_ReceivedObj.p_MessageAddress->v_OperationType;
  const t_ProcessName to = spd_Sender(obj);
  const u16 mask = req->v_ListTypeOnAppi;
  // Next and previous read the record after or before the one named.
  const u16 id = u16(op == APPI_DIR_READ_NEXT_REQ ? req->v_RecordId + 1 : op == APPI_DIR_READ_PREVIOUS_REQ ? req->v_RecordId - 1
                                                                                                         : req->v_RecordId);
  u8 sublist = sublist_of(mask);
  u8 rank = u8(id);
  u8 cause = 0;
  if (req->v_ResearchType == 15) {
    // Across the mask's sub-lists, in the order of the calls.
    const u8 flag = a_spd_ListConfig[SPD_CLIST].v_InitFlag;
    cause = v_spd_AppiReq != REQ_NONE              ? SPD_CAUSE_BUSY
            : (mask & ~0x3F00) != 0 || mask == 0  ? SPD_CAUSE_NOT_POSSIBLE
            : flag != SPD_FLAG_READY               ? flag
            : !nth_of_mask(mask, id, &sublist, &rank) ? SPD_CAUSE_NOT_FOUND
                                                   : 0;
  } else {
    cause = calls_cause(mask);
    // A call is read by its rank in its sub-list, newest first.
    if (cause == 0 && (id == 0 || id > spd4_CallsCount(sublist))) cause = SPD_CAUSE_NOT_FOUND;
  }
  if (cause != 0) {
    spd_ReadError(to, *req, cause, t_OperationType(op + 2));
    return nullptr;
  }
  t_spd_CallRequest& c = s_spd_CallReq;
  v_spd_AppiReq = REQ_READ;
  c.v_Requester = to;
  c.p_Return = spd_StateAfterRequest();
  c.v_Mask = mask_of(sublist);
  c.v_SubList = sublist;
  c.v_Rank = rank;
  c.s_ReadReq = *req;
  c.v_ReadOp = op;
  c.v_Position = spd4_CallsPosition(sublist, c.v_Rank);
  read_block(u16(SPD_CALLS_ORDER_BLOCK + c.v_Position));
  return s_spd_Read;
}

const t_OperationDescriptor* spd1_SaveReq(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_spd_AppiSaveReq*>(obj->u_ReceivedObj.p_MessageAddress);
  if (sim_lists(req->v_ListTypeOnAppi)) return spd2_SimSave(obj);
  const t_ProcessName to = spd_Sender(obj);
  u8 cause = calls_cause(req->v_ListTypeOnAppi);
  if (cause == 0 && req->s_Record.s_PhoneNum.a_PhoneNumber[0] == 0 && req->s_Record.a_Name[0] == 0)
    cause = SPD_CAUSE_NOT_POSSIBLE;
  if (cause != 0) {
    spd_SaveError(to, APPI_DIR_SAVE_ERR, req->v_ListTypeOnAppi, req->v_RecordIdPhysical, SPD_CAUSE_SELECT, cause);
    return nullptr;
  }
  t_spd_CallRequest& c = s_spd_CallReq;
  v_spd_AppiReq = REQ_SAVE;
  c.v_Requester = to;
  c.p_Return = spd_StateAfterRequest();
  c.v_Mask = req->v_ListTypeOnAppi;
  c.v_SubList = sublist_of(req->v_ListTypeOnAppi);
  c.v_Duplicate = 0;
  encode_call(req->s_Record, c.a_Record);
  // The sub-list's stored calls are compared with the new one, newest first.
  c.v_Rank = 1;
  return compare_next();
}

const t_OperationDescriptor* spd1_DeleteReq(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_spd_AppiDeleteReq*>(obj->u_ReceivedObj.p_MessageAddress);
  if (sim_lists(req->v_ListTypeOnAppi)) return spd2_SimDelete(obj);
  const t_ProcessName to = spd_Sender(obj);
  u8 cause = calls_cause(req->v_ListTypeOnAppi);
  const u8 sublist = sublist_of(req->v_ListTypeOnAppi);
  if (cause == 0 && req->v_RecordIdPhysical > spd4_CallsCount(sublist)) cause = SPD_CAUSE_NOT_FOUND;
  if (cause != 0) {
    spd_SaveError(to, APPI_DIR_DELETE_ERR, req->v_ListTypeOnAppi, req->v_RecordIdPhysical, SPD_CAUSE_SELECT, cause);
    return nullptr;
  }
  // Record 0: the whole sub-list. The stored records stay until their positions are reused.
  spd4_CallsDelete(sublist, req->v_RecordIdPhysical);
  spd1_WriteOrderTable();
  count_calls();
  auto* m = spd_NewMsg<t_spd_AppiDeleteCnf>();
  m->v_ListTypeOnAppi = req->v_ListTypeOnAppi;
  m->v_RecordIdPhysical = req->v_RecordIdPhysical == 0 ? 0xFF : req->v_RecordIdPhysical;
  m->v_RecordIdAlpha = req->v_RecordIdPhysical == 0 ? 0xFFFF : req->v_RecordIdPhysical;
  Rtk05_2SendMsgToProcess(SPD_PROCESS, to, APPI_DIR_DELETE_CNF, m);
  spd_SendListStatusInd(req->v_ListTypeOnAppi);
  return nullptr;
}

const t_OperationDescriptor* spd1_ActivationReq(t_FsmObject* obj) {
  const t_ProcessName to = spd_Sender(obj);
  if (v_spd_AppiReq != REQ_NONE) {
    auto* e = spd_NewMsg<t_spd_AppiActivationErr>();
    e->v_CauseSelect = SPD_CAUSE_SELECT;
    e->v_Cause = SPD_CAUSE_BUSY;
    Rtk05_2SendMsgToProcess(SPD_PROCESS, to, APPI_DIR_ACTIVATION_ERR, e);
    return nullptr;
  }
  t_spd_CallRequest& c = s_spd_CallReq;
  v_spd_AppiReq = REQ_RELOAD;
  c.v_Requester = to;
  c.p_Return = spd_StateAfterRequest();
  spd4_CallsInit();
  a_spd_ListConfig[SPD_CLIST].v_InitFlag = SPD_FLAG_NOT_INIT;
  read_block(SPD_CALLS_ORDER_BLOCK);
  return s_spd_Read;
}

const t_OperationDescriptor* spd1_BlockRead(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_pmg_ReadBlockNameCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  t_spd_CallRequest& c = s_spd_CallReq;
  const u16 expected = v_spd_AppiReq == REQ_RELOAD ? SPD_CALLS_ORDER_BLOCK : u16(SPD_CALLS_ORDER_BLOCK + c.v_Position);
  if (v_spd_AppiReq == REQ_NONE || cnf->v_BlockName != expected) return nullptr;  // not the one awaited
  const t_OperationDescriptor* back = c.p_Return;
  switch (v_spd_AppiReq) {
    case REQ_READ:
      answer_read(cnf->a_Data);
      end_request();
      return back;
    case REQ_SAVE:
      if (same_call(cnf->a_Data, c.a_Record)) {
        c.v_Duplicate = c.v_Position;
        return finish_save();
      }
      ++c.v_Rank;
      return compare_next();
    default:
      reload(cnf->a_Data);
      end_request();
      return back;
  }
}

const t_OperationDescriptor* spd1_NewSim(t_FsmObject*) {
  // The calls of another card are not kept.
  spd4_CallsDeleteAll();
  spd1_WriteOrderTable();
  count_calls();
  for (u8 k = 0; k < SPD_NB_SUBLIST; ++k) spd_SendListStatusInd(mask_of(u8(SPD_FIRST_SUBLIST + k)));
  gv_FlagNewSIM = 1;
  spd_SendServicesInd();
  return nullptr;
}

const t_OperationDescriptor* spd1_ServicesReq(t_FsmObject* obj) {
  auto* m = spd_NewMsg<t_upv_AppiServicesCnf>();
  m->v_ServiceBloc = 0;
  spd_FillServices(m->a_AccConditions);
  Rtk05_2SendMsgToProcess(SPD_PROCESS, spd_Sender(obj), APPI_DIR_SERVICES_CNF, m);
  return nullptr;
}

const t_OperationDescriptor* spd1_CheckNumber(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_upv_CheckRestrictionReq*>(obj->u_ReceivedObj.p_MessageAddress);
  const t_OperationType op = obj->u_ReceivedObj.p_MessageAddress->v_OperationType;
  const t_upv_RestrictionData& d = req->u_RestrictionData;
  // The texts, each cut to its field.
  char first[sizeof d.s_CallRestriction.s_PhoneNumAndDtmf.a_PhoneNumAndDtmf + 1] = {};
  char second[sizeof d.s_SmsRestriction.s_DestAdd.a_PhoneNumber + 1] = {};
  u8 ussd_type = 0;
  switch (req->v_RestrictionType) {
    case SPD_CHECK_CALL:
      std::memcpy(first, d.s_CallRestriction.s_PhoneNumAndDtmf.a_PhoneNumAndDtmf,
                  sizeof d.s_CallRestriction.s_PhoneNumAndDtmf.a_PhoneNumAndDtmf);
      break;
    case SPD_CHECK_SS:
      std::memcpy(first, d.s_SsRestriction.s_SsString.a_SsString, sizeof first - 1);
      break;
    case SPD_CHECK_USSD:
      ussd_type = d.s_UssdRestriction.v_UssdType;
      std::memcpy(first, d.s_UssdRestriction.s_UssdString.a_UssdString, sizeof first - 1);
      break;
    default:
      std::memcpy(first, d.s_SmsRestriction.s_ServCentAdd.a_PhoneNumber, sizeof d.s_SmsRestriction.s_ServCentAdd.a_PhoneNumber);
      std::memcpy(second, d.s_SmsRestriction.s_DestAdd.a_PhoneNumber, sizeof d.s_SmsRestriction.s_DestAdd.a_PhoneNumber);
      break;
  }
  u8 length = 0;
  const u8 cause = req->v_RestrictionType > SPD_CHECK_SMS
                       ? SPD_CAUSE_NOT_POSSIBLE
                       : spd4_CheckPhoneNumber(upv1_11FdnRestrictedMode() != 0, req->v_RestrictionType, ussd_type, first,
                                               second, &length);
  if (cause == 0) {
    auto* m = spd_NewMsg<t_upv_CheckRestrictionCnf>();
    m->v_RestrictionType = req->v_RestrictionType;
    m->v_PhoneNumLenMin = length;
    m->u_RestrictionData = d;
    Rtk05_2SendMsgToProcess(SPD_PROCESS, spd_Sender(obj), t_OperationType(op + 1), m);
    return nullptr;
  }
  auto* e = spd_NewMsg<t_upv_CheckRestrictionErr>();
  e->v_CauseSelect = SPD_CAUSE_SELECT;
  e->v_Cause = cause;
  e->v_RestrictionType = req->v_RestrictionType;
  e->u_RestrictionData = d;
  e->s_AlphaId.v_Presence = 0;
  e->s_AlphaId.v_Alphabet = 4;
  Rtk05_2SendMsgToProcess(SPD_PROCESS, spd_Sender(obj), t_OperationType(op + 2), e);
  return nullptr;
}

const t_OperationDescriptor* spd1_NewStatus(t_FsmObject*) {
  spd_SendServicesInd();
  return nullptr;
}
