// The applications' reads, saves and deletes of the SIM lists: reads are answered from
// the RAM copy at once; a save or a delete writes its records to the SIM (extension
// records first, the main record last) and waits in s_spd_Update for the card's answers
// before the RAM copy and the sort orders take the change.
#include <cstring>

#include "sim/sap.h"
#include "spd/spd.h"
#include "spd/spd_calls.h"
#include "spd/spd_storage.h"
#include "spd/spd_write.h"
#include "spd0_internal.h"
#include "spd_internal.h"
#include "supervisor/upv_files.h"
#include "supervisor/upv_lib.h"
#include "trace/trace.h"

namespace {

constexpr t_OperationType SMM_RECORD_UPDATE_CNF = 0x32B9;
constexpr t_OperationType SMM_RECORD_UPDATE_ERR = 0x32BA;
constexpr u8 REQ_SAVE = 3, REQ_DELETE = 4;

// The save or delete under way.
struct t_spd_SimRequest {
  t_ProcessName v_Requester;
  const t_OperationDescriptor* p_Return;
  u16 v_Mask;
  u8 v_List;
  u8 v_Record;
  u16 v_Outstanding;  // SIM writes not answered yet
  u8 v_Cause;        // the first SIM error's cause, 0 none
  u16 v_FormerRank;  // delete: the record's rank in name order before, 0xFFFF empty
  t_spd_SavePlan s_Plan;
};
t_spd_SimRequest s_spd_SimReq;

bool used(u8 list, u8 record) {
  const u8* rec = spd4_RecordAddress(list, record);
  return rec != nullptr && rec[SPD_OFF_NAME_INFO] != 0xFF;
}

// Rank (1-based) of a record among the name-order entries of the mask, 0xFFFF absent.
u16 alpha_rank(u16 mask, u8 list, u8 record) {
  u16 rank = 0;
  for (u16 i = 0; i < spd4_NbSortRecord(); ++i) {
    u8 l = 0, r = 0;
    spd4_NameEntry(i, &l, &r);
    if ((spd_ListMask(l) & mask) == 0) continue;
    ++rank;
    if (l == list && r == record) return rank;
  }
  return 0xFFFF;
}

// First, last and first free record of a list from its RAM records; for extension and
// capability lists also the used count (a record whose first byte is 0xFF is free).
void recount_bounds(u8 list) {
  t_spd_ListConfig& c = a_spd_ListConfig[list];
  const bool minor = !spd_IsSortedList(list);
  c.v_FirstInList = c.v_LastInList = c.v_FirstFreeInList = 0;
  if (minor) c.v_NbFull = 0;
  for (u8 r = 1; r <= c.v_VisibleSize; ++r) {
    if (minor ? spd4_RecordAddress(list, r)[0] != 0xFF : used(list, r)) {
      if (minor) ++c.v_NbFull;
      if (c.v_FirstInList == 0) c.v_FirstInList = r;
      c.v_LastInList = r;
    } else if (c.v_FirstFreeInList == 0) {
      c.v_FirstFreeInList = r;
    }
  }
}

// 0 when the list's file may be written, else its access status.
u8 update_cause(u8 list) {
  const u8 access = upv1_13TestAllAccessFiles(u16(spd_SimIndex(list) | 0x8000));
  return (access & 0x0F) == UPV_VERDICT_ALLOWED ? 0 : access;
}

// Sends the plan's writes; the state to wait in.
const t_OperationDescriptor* send_plan(u8 kind) {
  t_spd_SimRequest& s = s_spd_SimReq;
  s.v_Outstanding = 0;
  s.v_Cause = 0;
  for (u16 i = 0; i < s.s_Plan.v_NbWrites; ++i) {
    const t_spd_SimWrite& w = s.s_Plan.a_Writes[i];
    if (upv1_18SimAllowedRecordUpdReq(SPD_PROCESS, spd_SimIndex(w.v_List), w.v_Record, w.v_Length, w.a_Data,
                                      spd_SimRecordLength(w.v_List), 0) != 0) {
      ++s.v_Outstanding;
    } else if (s.v_Cause == 0) {
      s.v_Cause = upv1_13TestAllAccessFiles(u16(spd_SimIndex(w.v_List) | 0x8000));
    }
  }
  v_spd_AppiReq = kind;
  if (s.v_Outstanding == 0) return spd2_SimWritten(nullptr);
  return s_spd_Update;
}

// The name of a RAM record as the applications see it.
void name_of(const u8* rec, u8 name_length, t_spd_RecordAppi* out) {
  std::memset(out->a_Name, 0, sizeof out->a_Name);
  if (rec[SPD_OFF_NAME] >= 0x80 && rec[SPD_OFF_NAME] <= 0x82) {
    u16 chars[SPD_NAME_MAX];
    const u32 n = spd_NameToUcs2(rec + SPD_OFF_NAME, name_length, chars, SPD_NAME_MAX);
    for (u32 i = 0; i < n && 2 * i + 1 < sizeof out->a_Name - 2; ++i) {
      out->a_Name[2 * i] = char(chars[i] >> 8);
      out->a_Name[2 * i + 1] = char(chars[i] & 0xFF);
    }
    out->v_Alphabet = 2;
    return;
  }
  upv0_14GsmToAsciiFormat(rec + SPD_OFF_NAME, name_length, reinterpret_cast<u8*>(out->a_Name), sizeof out->a_Name - 1);
  out->v_Alphabet = 4;
}

u8 record_valid(u8 list, const u8* rec, u8* not_ready);

// An INFNB read: the entry found, its name, number and flags; the navigation causes when
// the move asked for cannot be made from the record.
const t_OperationDescriptor* infnb_read(t_ProcessName to, const t_spd_AppiReadReq& req, u8 record, t_OperationType op) {
  const t_spd_ListConfig& c = a_spd_ListConfig[SPD_INFNB];
  u8 cause = c.v_InitFlag != SPD_FLAG_READY ? c.v_InitFlag : 0;
  if (cause == 0 && (record == 0 || record > c.v_VisibleSize)) cause = SPD_CAUSE_NOT_FOUND;
  if (cause == 0 && (upv1_13TestAllAccessFiles(spd_SimIndex(SPD_INFNB)) & 0x0F) != UPV_VERDICT_ALLOWED)
    cause = upv1_13TestAllAccessFiles(spd_SimIndex(SPD_INFNB));
  const u8* rec = cause == 0 ? spd4_RecordAddress(SPD_INFNB, record) : nullptr;
  if (rec != nullptr && rec[SPD_INFNB_TYPE] == 0xFF) cause = 204;
  if (cause != 0) {
    spd_ReadError(to, req, cause, t_OperationType(op + 2));
    return nullptr;
  }
  auto* m = spd_NewMsg<t_spd_AppiReadCnf>();
  m->v_ListTypeOnAppi = req.v_ListTypeOnAppi;
  m->v_RecordId = req.v_RecordId;
  m->v_ResearchType = req.v_ResearchType;
  m->v_Alphabet = req.v_Alphabet;
  std::memcpy(m->a_SearchedString, req.a_SearchedString, sizeof m->a_SearchedString);
  m->v_RecordIdAlpha = 0xFFFF;
  m->v_ListTypeNotCombined = spd_ListMask(SPD_INFNB);
  m->v_RecordIdPhysical = record;
  m->v_RecordIdPhoneNum = 0xFFFF;
  m->v_NbSelectedRecords = 0xFFFF;
  m->v_InfNb_NumberType = rec[SPD_INFNB_TYPE];
  m->v_InfNb_Flags = rec[SPD_INFNB_FLAGS];  // level in bits 0..3, network specific 4, premium rate 5
  t_spd_RecordAppi& out = m->s_Record;
  upv0_14GsmToAsciiFormat(rec + SPD_INFNB_ALPHA, c.v_NameLength, reinterpret_cast<u8*>(out.a_Name), sizeof out.a_Name - 1);
  out.v_Alphabet = 4;
  if (rec[SPD_INFNB_TYPE] == 1 && rec[SPD_INFNB_DIGITS] < 12) {
    upv3_20BcdToPhoneNum(rec + SPD_INFNB_DIGITS, &out.s_PhoneNum, sizeof out.s_PhoneNum.a_PhoneNumber - 1);
  } else {
    upv3_70ResetPhoneNumber(&out.s_PhoneNum);
  }
  upv3_71ResetSubAddress(&out.s_SubAddress);
  u8 not_ready = 0;
  m->v_RecordValid = record_valid(SPD_INFNB, rec, &not_ready);
  Rtk05_2SendMsgToProcess(SPD_PROCESS, to, t_OperationType(op + 1), m);
  return nullptr;
}

// Unlinks the calls linked to a record that changed (and, after a save, lets every call
// that found no record look again); the order table is written when a UCS-2 flag changed.
void unlink_calls(u8 list, u8 record, bool saved) {
  bool flags_changed = false;
  for (t_spd_RecordRAMEeprom& e : a_spd_CLIST) {
    if (e.v_PosInEeprom == SPD_CALL_POS_UNUSED) continue;
    if (saved && e.v_ListType == 254) e.v_RamLink = e.v_ListType = SPD_LINK_NOT_LOOKED;
    if (e.v_ListType != list || e.v_RamLink != record) continue;
    e.v_RamLink = e.v_ListType = SPD_LINK_NOT_LOOKED;
    if (e.v_Ucs2Link == 0) continue;
    e.v_Ucs2Link = 0;
    u8& n = a_spd_CallsListUcs2Config[e.v_SubListType - SPD_FIRST_SUBLIST];
    if (n != 0) --n;
    spd_SendListStatusInd(u16(0x0100 << (e.v_SubListType - SPD_FIRST_SUBLIST)));
    flags_changed = true;
  }
  if (flags_changed) spd1_WriteOrderTable();
}

// The IE of a record's subaddress (length byte first) equals the stored call's.
bool same_subaddress(u8 list, u8 record, const u8* call) {
  char text[SPD_MAX_NUMBER_DIGITS + 2];
  u8 sub[SPD_MAX_SUBADDRESS + 1] = {};
  u32 sub_len = 0;
  spd4_ReadNumber(list, record, text, sub, &sub_len);
  const u8* call_sub = call + 35;
  if (sub_len == 0) return call_sub[0] == 0xFF;
  return std::memcmp(sub, call_sub, sub_len) == 0;
}

// Strength of the match of a record's number with a call's (0 none).
u8 match_value(u8 list, u8 record, const u8* call) {
  if (!used(list, record)) return 0;
  t_upv_PhoneNumber a{}, b{};
  spd4_ReadNumber(list, record, a.a_PhoneNumber, nullptr, nullptr);
  if (call[4] == 0 || call[4] == 0xFF || call[4] > 21) return 0;
  upv3_20BcdToPhoneNum(call + 4, &b, sizeof b.a_PhoneNumber - 1);
  const u8 v = upv3_30CmpPhoneNumber(&a, &b, 0);
  return v != 0 && same_subaddress(list, record, call) ? v : 0;
}

bool readable(u8 list) { return (upv1_13TestAllAccessFiles(spd_SimIndex(list)) & 0x0F) == UPV_VERDICT_ALLOWED; }

// The list types of a mask's bits: lists 0..6, CLIST for a call sub-list; 0xFF for a bit
// that names no list.
u8 list_of_bit(u16 bit) {
  if ((bit & 0x3F00) != 0) return SPD_CLIST;
  for (u8 list = 0; list <= SPD_BDN; ++list)
    if (spd_ListMask(list) == bit) return list;
  return 0xFF;
}

// An INFNB read from record id by a navigation type: 0 or its cause (77 outside the list,
// 204 an empty record, 203 no child or parent to go to, 205 a move the record cannot make).
u8 infnb_cause(u16 id, u8 type) {
  const t_spd_ListConfig& c = a_spd_ListConfig[SPD_INFNB];
  if (id == 0 || id > c.v_VisibleSize) return SPD_CAUSE_NOT_FOUND;
  const u8* rec = spd4_RecordAddress(SPD_INFNB, u8(id));
  if (rec[SPD_INFNB_TYPE] == 0xFF && type != 22) return 204;
  const u8 level = rec[SPD_INFNB_FLAGS] & 0x0F;
  switch (type) {
    case 22: case 23: case 24: return 0;
    case 25: {
      if (rec[SPD_INFNB_TYPE] == 1) return 205;  // an entry with a number has no children
      const u8* next = id < c.v_VisibleSize ? spd4_RecordAddress(SPD_INFNB, u8(id + 1)) : nullptr;
      return next != nullptr && next[SPD_INFNB_TYPE] != 0xFF && (next[SPD_INFNB_FLAGS] & 0x0F) > level ? 0 : 203;
    }
    case 26: return level <= 1 ? 203 : 0;
    default: return 205;
  }
}

// One list of a request: 0 or why it cannot serve it. single: the mask names only it, whose
// record id is then checked against its size (a read may name the size plus one).
u8 list_check(u8 list, u8 operation, u16 id, u8 type, bool has_string, bool single) {
  if (list == SPD_CLIST) {
    const u8 flag = a_spd_ListConfig[SPD_CLIST].v_InitFlag;
    return flag == SPD_FLAG_READY ? 0 : flag;
  }
  const t_spd_ListConfig& c = a_spd_ListConfig[list];
  const bool reading = operation <= SPD_OP_READ_PREVIOUS;
  if (single && !has_string && (type < 16 || type > 19) && id > c.v_RealSize && !(reading && id == c.v_RealSize + 1u))
    return SPD_CAUSE_NOT_FOUND;
  if (list == SPD_ADN && upv1_11FdnRestrictedMode() != 0 && a_upv_StatusOfFile[UPV_IDX_ADN].v_InvBit3 != 2)
    return SPD_CAUSE_ADN_IN_FDN;
  if (list == SPD_BDN && upv1_12BdnRestrictedMode() == 0) return SPD_CAUSE_BDN_OFF;
  if (c.v_InitFlag == SPD_FLAG_INIT && (type == 10 || type == 14)) {
    // The records a list's initialisation has already read are served.
    u8 init_list = 0xFF, next = 0;
    spd_InitProgress(&init_list, &next);
    if (init_list == list && id < next) return 0;
  }
  if (c.v_InitFlag != SPD_FLAG_READY) return c.v_InitFlag;
  if (single && list == SPD_INFNB) return reading ? infnb_cause(id, type) : SPD_CAUSE_NOT_POSSIBLE;
  return 0;
}

// The check of a read, save or delete before its search (id: after next or previous).
u8 check_request(u8 operation, u16 mask, u16 id, u8 type, u32 string_length) {
  if (type >= 27 && type != 0xFF) return SPD_CAUSE_RESEARCH_TYPE;
  if (type == 15) return SPD_CAUSE_NOT_POSSIBLE;  // SIM lists named, or not a read
  if (type == 21 && (operation == SPD_OP_READ_NEXT || operation == SPD_OP_READ_PREVIOUS)) {
    if (string_length != 0 || mask != 0xFFFF) return SPD_CAUSE_SEARCH_STRING;
    if (spd4_PhoneNumLevel() == SPD_LEVEL_NONE || id > spd4_PhoneNumNbSubRecord() + 1u) return SPD_CAUSE_NOT_POSSIBLE;
    return 0;
  }
  u8 lists[16];
  u8 n = 0;
  bool calls = false;
  for (u8 b = 0; b < 16; ++b) {
    const u16 bit = u16(1u << b);
    if ((mask & bit) == 0) continue;
    const u8 list = list_of_bit(bit);
    if (list == 0xFF) return SPD_CAUSE_ONE_LIST;
    if (list == SPD_CLIST) {
      if (calls) continue;
      calls = true;
    }
    lists[n++] = list;
  }
  if (n == 0) return SPD_CAUSE_ONE_LIST;
  const bool single = n == 1;
  for (u8 i = 0; i < n; ++i) {
    const u8 cause = list_check(lists[i], operation, id, type, string_length != 0, single);
    if (cause != 0) return cause;
  }
  if (type == 21 && string_length > 10) return SPD_CAUSE_SEARCH_STRING;
  return 0;
}

// What a read confirm says of a record's extension and capability records: 0 complete, 8
// or 9 the extension identifier out of range or its file not readable, 4 or 5 the same of
// the capability identifier; the first finding is kept. *not_ready: the extension list's
// flag when it is not ready (the read is then refused with it).
u8 record_valid(u8 list, const u8* rec, u8* not_ready) {
  *not_ready = 0;
  const u8 ext = spd4_ExtListOf(list);
  const u8 ext_id = list == SPD_INFNB ? rec[SPD_INFNB_EXT] : rec[SPD_OFF_EXT];
  if (ext_id != 0xFF) {
    if (ext_id == 0 || ext_id > a_spd_ListConfig[ext].v_VisibleSize) return 8;
    if (!readable(ext)) return 9;
    if (a_spd_ListConfig[ext].v_InitFlag != SPD_FLAG_READY) {
      *not_ready = a_spd_ListConfig[ext].v_InitFlag;
      return 0;
    }
  }
  if (list == SPD_INFNB) return 0;  // no capability records
  const u8 ccp_id = rec[SPD_OFF_CCP];
  if (ccp_id == 0xFF) return 0;
  if (ccp_id == 0 || ccp_id > a_spd_ListConfig[SPD_CCP].v_VisibleSize) return 4;
  if (!readable(SPD_CCP) || a_spd_ListConfig[SPD_CCP].v_InitFlag != SPD_FLAG_READY) return 5;
  return 0;
}

}  // namespace

void spd2_NameOf(u8 list, u8 record, t_spd_RecordAppi* out) {
  name_of(spd4_RecordAddress(list, record), a_spd_ListConfig[list].v_NameLength, out);
}

bool spd2_Matches(u8 list, u8 record, const u8* call) {
  return list <= SPD_BDN && list != SPD_INFNB && a_spd_ListConfig[list].v_InitFlag == SPD_FLAG_READY &&
         match_value(list, record, call) != 0;
}

u8 spd2_BestMatch(const u8* call, u8* list) {
  u8 best = 0, best_value = 0;
  for (u8 l = 0; l <= SPD_BDN; ++l) {
    if (l == SPD_INFNB || a_spd_ListConfig[l].v_InitFlag != SPD_FLAG_READY) continue;
    for (u8 r = 1; r <= a_spd_ListConfig[l].v_LastInList; ++r) {
      const u8 v = match_value(l, r, call);
      if (v <= best_value) continue;
      best_value = v;
      best = r;
      *list = l;
    }
  }
  return best;
}

void spd2_InitRequests() { s_spd_SimReq = t_spd_SimRequest{}; }

const t_OperationDescriptor* spd2_SimRead(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_spd_AppiReadReq*>(obj->u_ReceivedObj.p_MessageAddress);
  const t_ProcessName to = spd_Sender(obj);
  const t_OperationType op = obj->u_ReceivedObj.p_MessageAddress->v_OperationType;
  const u8 operation = op == APPI_DIR_READ_NEXT_REQ ? SPD_OP_READ_NEXT : op == APPI_DIR_READ_PREVIOUS_REQ ? SPD_OP_READ_PREVIOUS
                                                                                                      : SPD_OP_READ;
  // Next and previous read the record after or before the one named; the answers echo the
  // request as it came.
  const u16 id = u16(operation == SPD_OP_READ_NEXT ? req->v_RecordId + 1
                     : operation == SPD_OP_READ_PREVIOUS ? req->v_RecordId - 1 : req->v_RecordId);
  const t_OperationType err_op = t_OperationType(op + 2);
  u32 len = 0;
  if (req->v_Alphabet == 2) {
    while (len + 1 < sizeof req->a_SearchedString && (req->a_SearchedString[len] | req->a_SearchedString[len + 1]) != 0)
      len += 2;
  } else {
    len = u32(strnlen(req->a_SearchedString, sizeof req->a_SearchedString));
  }
  u8 cause = v_spd_AppiReq != 0 ? SPD_CAUSE_BUSY
                                : check_request(operation, req->v_ListTypeOnAppi, id, req->v_ResearchType,
                                                req->v_Alphabet == 2 ? len / 2 : len);
  u8 list = SPD_NB_LIST;
  u16 record = SPD_NOT_FOUND;
  if (cause == 0) {
    const t_spd_Research r = {req->v_ListTypeOnAppi, id, req->v_ResearchType, req->v_Alphabet,
                              reinterpret_cast<const u8*>(req->a_SearchedString), u8(len)};
    record = spd4_02ManageResearchFor(&r, operation, &list);
    if (record == 0 || record == SPD_NOT_FOUND || list > SPD_BDN)
      cause = req->v_ResearchType == 21 ? SPD_CAUSE_NO_MATCH : SPD_CAUSE_NOT_FOUND;
  }
  if (cause == 0 && list == SPD_INFNB) return infnb_read(to, *req, u8(record), op);
  // A list is read only with read access to its file.
  if (cause == 0 && !readable(list)) cause = upv1_13TestAllAccessFiles(spd_SimIndex(list));
  if (cause == 0 && !used(list, u8(record))) cause = SPD_CAUSE_EMPTY_RECORD;
  u8 valid = 0;
  if (cause == 0) valid = record_valid(list, spd4_RecordAddress(list, u8(record)), &cause);
  if (cause != 0) {
    spd_ReadError(to, *req, cause, err_op);
    return nullptr;
  }
  const u8* rec = spd4_RecordAddress(list, u8(record));
  auto* m = spd_NewMsg<t_spd_AppiReadCnf>();
  m->v_ListTypeOnAppi = req->v_ListTypeOnAppi;
  m->v_RecordId = req->v_RecordId;
  m->v_ResearchType = req->v_ResearchType;
  m->v_Alphabet = req->v_Alphabet;
  std::memcpy(m->a_SearchedString, req->a_SearchedString, sizeof m->a_SearchedString);
  m->v_RecordIdAlpha = alpha_rank(req->v_ListTypeOnAppi, list, u8(record));
  m->v_ListTypeNotCombined = spd_ListMask(list);
  m->v_RecordIdPhysical = u8(record);
  m->v_RecordValid = valid;
  m->v_RecordIdPhoneNum = spd4_PhoneNumRank(list, u8(record));
  m->v_NbSelectedRecords = req->v_ResearchType == 21 ? spd4_PhoneNumNbSubRecord() : 0xFFFF;
  t_spd_RecordAppi& out = m->s_Record;
  name_of(rec, a_spd_ListConfig[list].v_NameLength, &out);
  u8 sub[SPD_MAX_SUBADDRESS + 1] = {};
  u32 sub_len = 0;
  spd4_ReadNumber(list, u8(record), out.s_PhoneNum.a_PhoneNumber, sub, &sub_len);
  out.s_PhoneNum.v_TonNpi = rec[SPD_OFF_NUMBER + 1];
  out.s_PhoneNum.v_Config = 0xFF;
  if (sub_len != 0) {
    upv3_26SubAdrToStr(sub, &out.s_SubAddress);
  } else {
    upv3_71ResetSubAddress(&out.s_SubAddress);
  }
  const u8* ccp = rec[SPD_OFF_CCP] != 0 ? spd4_RecordAddress(SPD_CCP, rec[SPD_OFF_CCP]) : nullptr;
  if (ccp != nullptr && ccp[0] != 0xFF && ccp[0] <= sizeof out.s_Bearer.a_Contents) {
    out.s_Bearer.v_Length = ccp[0];
    std::memcpy(out.s_Bearer.a_Contents, ccp + 1, ccp[0]);
  }
  Rtk05_2SendMsgToProcess(SPD_PROCESS, to, t_OperationType(op + 1), m);
  return nullptr;
}

const t_OperationDescriptor* spd2_SimSave(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_spd_AppiSaveReq*>(obj->u_ReceivedObj.p_MessageAddress);
  const t_ProcessName to = spd_Sender(obj);
  u8 cause = v_spd_AppiReq != 0 ? SPD_CAUSE_BUSY : check_request(SPD_OP_SAVE, req->v_ListTypeOnAppi, req->v_RecordIdPhysical, 10, 0);
  const t_spd_RecordAppi& r = req->s_Record;
  if (cause == 0 && r.s_PhoneNum.a_PhoneNumber[0] == 0 && r.a_Name[0] == 0 && r.a_Name[1] == 0)
    cause = SPD_CAUSE_NOT_POSSIBLE;
  // The record: the one named, or the first empty one of the lists in list order.
  u8 list = SPD_NB_LIST;
  u16 record = SPD_NOT_FOUND;
  if (cause == 0) {
    const t_spd_Research where = {req->v_ListTypeOnAppi, req->v_RecordIdPhysical, 10, 4, nullptr, 0};
    record = spd4_02ManageResearchFor(&where, SPD_OP_SAVE, &list);
    if (record == 0 || record == SPD_NOT_FOUND || !spd_IsSortedList(list)) cause = SPD_CAUSE_NO_FREE_RECORD;
  }
  if (cause == 0) cause = update_cause(list);
  if (cause != 0) {
    spd_SaveError(to, APPI_DIR_SAVE_ERR, req->v_ListTypeOnAppi, req->v_RecordIdPhysical, SPD_CAUSE_SELECT, cause);
    return nullptr;
  }
  // The alpha identifier: UCS-2 behind the coding byte 0x80, else the text in GSM.
  const t_spd_ListConfig& c = a_spd_ListConfig[list];
  u8 alpha[64];
  std::memset(alpha, 0xFF, sizeof alpha);
  u8 alpha_len = 0;
  if (r.v_Alphabet == 2) {
    alpha[0] = 0x80;
    alpha_len = 1;
    for (u32 i = 0; i + 1 < sizeof r.a_Name && (r.a_Name[i] | r.a_Name[i + 1]) != 0 && alpha_len + 2u <= c.v_SIMNameLength;
         i += 2) {
      alpha[alpha_len++] = u8(r.a_Name[i]);
      alpha[alpha_len++] = u8(r.a_Name[i + 1]);
    }
    if (alpha_len == 1) alpha_len = 0;
  } else {
    char text[sizeof r.a_Name + 1] = {};
    std::memcpy(text, r.a_Name, sizeof r.a_Name);
    u8 gsm[64];
    std::memset(gsm, 0xFF, sizeof gsm);
    const u16 n = upv0_15AsciiToGsmFormat(reinterpret_cast<const u8*>(text), gsm,
                                          u16(c.v_SIMNameLength < sizeof gsm ? c.v_SIMNameLength : sizeof gsm));
    for (u16 i = 0; i < n && gsm[i] != 0xFF; ++i) alpha[alpha_len++] = gsm[i];
  }
  u8 sub[SPD_MAX_SUBADDRESS + 1];
  std::memset(sub, 0xFF, sizeof sub);
  const u8 sub_len = r.s_SubAddress.v_Type != 0xFF ? upv3_27StrToSubAdr(&r.s_SubAddress, sub, SPD_MAX_SUBADDRESS) : 0;
  char number[sizeof r.s_PhoneNum.a_PhoneNumber + 1] = {};
  std::memcpy(number, r.s_PhoneNum.a_PhoneNumber, sizeof r.s_PhoneNum.a_PhoneNumber);
  const u8 bearer = r.s_Bearer.v_Length <= sizeof r.s_Bearer.a_Contents ? r.s_Bearer.v_Length : 0;
  const t_spd_SaveRequest save = {list, u8(record), alpha, alpha_len, number, sub, u8(sub_len != 0 ? sub_len + 1 : 0),
                                  r.s_Bearer.a_Contents, bearer};
  t_spd_SimRequest& s = s_spd_SimReq;
  s.v_Requester = to;
  s.p_Return = spd_StateAfterRequest();
  s.v_Mask = req->v_ListTypeOnAppi;
  s.v_List = list;
  s.v_Record = u8(record);
  cause = spd4_PlanSave(&save, &s.s_Plan);
  if (cause != 0) {
    spd_SaveError(to, APPI_DIR_SAVE_ERR, req->v_ListTypeOnAppi, req->v_RecordIdPhysical, SPD_CAUSE_SELECT, cause);
    return nullptr;
  }
  return send_plan(REQ_SAVE);
}

const t_OperationDescriptor* spd2_SimDelete(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_spd_AppiDeleteReq*>(obj->u_ReceivedObj.p_MessageAddress);
  const t_ProcessName to = spd_Sender(obj);
  const u8 record = req->v_RecordIdPhysical;
  u8 cause = v_spd_AppiReq != 0 ? SPD_CAUSE_BUSY : check_request(SPD_OP_DELETE, req->v_ListTypeOnAppi, record, 10, 0);
  if (cause == 0 && record == 0) cause = SPD_CAUSE_NOT_POSSIBLE;
  u8 list = SPD_NB_LIST;
  if (cause == 0) {
    const t_spd_Research where = {req->v_ListTypeOnAppi, record, 10, 4, nullptr, 0};
    const u16 found = spd4_02ManageResearchFor(&where, SPD_OP_DELETE, &list);
    if (found != record || !spd_IsSortedList(list)) cause = SPD_CAUSE_NOT_FOUND;
  }
  if (cause == 0) cause = update_cause(list);
  if (cause == 0 && spd_SimRecordLength(list) > sizeof s_spd_SimReq.s_Plan.a_Writes[0].a_Data) cause = SPD_CAUSE_NOT_POSSIBLE;
  if (cause != 0) {
    spd_SaveError(to, APPI_DIR_DELETE_ERR, req->v_ListTypeOnAppi, record, SPD_CAUSE_SELECT, cause);
    return nullptr;
  }
  t_spd_SimRequest& s = s_spd_SimReq;
  s.v_Requester = to;
  s.p_Return = spd_StateAfterRequest();
  s.v_Mask = req->v_ListTypeOnAppi;
  s.v_List = list;
  s.v_Record = record;
  s.v_FormerRank = alpha_rank(req->v_ListTypeOnAppi, list, record);
  s.s_Plan.v_NbWrites = 0;
  // The extension records of the entry's chain, then the record itself, as 0xFF.
  const u8* rec = spd4_RecordAddress(list, record);
  const u8 ext_list = spd4_ExtListOf(list);
  u8 id = used(list, record) ? rec[SPD_OFF_EXT] : 0xFF;
  bool seen[256] = {};
  while (id != 0 && id != 0xFF && id <= a_spd_ListConfig[ext_list].v_VisibleSize && !seen[id] &&
         a_spd_ListConfig[ext_list].v_InitFlag == SPD_FLAG_READY && s.s_Plan.v_NbWrites < 3) {
    seen[id] = true;
    t_spd_SimWrite& w = s.s_Plan.a_Writes[s.s_Plan.v_NbWrites++];
    w.v_List = ext_list;
    w.v_Record = id;
    w.v_Length = 13;
    std::memset(w.a_Data, 0xFF, sizeof w.a_Data);
    id = spd4_RecordAddress(ext_list, id)[12];
  }
  // Its capability record, when it points to one and the file may be written.
  const u8 ccp_id = used(list, record) ? rec[SPD_OFF_CCP] : 0xFF;
  if (ccp_id != 0 && ccp_id <= a_spd_ListConfig[SPD_CCP].v_VisibleSize && update_cause(SPD_CCP) == 0 &&
      spd_SimRecordLength(SPD_CCP) <= sizeof s.s_Plan.a_Writes[0].a_Data) {
    t_spd_SimWrite& c = s.s_Plan.a_Writes[s.s_Plan.v_NbWrites++];
    c.v_List = SPD_CCP;
    c.v_Record = ccp_id;
    c.v_Length = spd_SimRecordLength(SPD_CCP);
    std::memset(c.a_Data, 0xFF, sizeof c.a_Data);
  }
  t_spd_SimWrite& w = s.s_Plan.a_Writes[s.s_Plan.v_NbWrites++];
  w.v_List = list;
  w.v_Record = record;
  w.v_Length = spd_SimRecordLength(list);
  std::memset(w.a_Data, 0xFF, sizeof w.a_Data);
  return send_plan(REQ_DELETE);
}

const t_OperationDescriptor* spd2_SimWritten(t_FsmObject* obj) {
  t_spd_SimRequest& s = s_spd_SimReq;
  if (obj != nullptr) {
    const t_OperationType op = obj->u_ReceivedObj.p_MessageAddress->v_OperationType;
    if (op == MOBI_SAP_RECORD_UPDATE_ERR || op == SMM_RECORD_UPDATE_ERR) {
      const auto* err = reinterpret_cast<const t_sap_MobiErr*>(obj->u_ReceivedObj.p_MessageAddress);
      if (s.v_Cause == 0) s.v_Cause = upv0_90DecodeSimErrorCause(err);
    }
    if (s.v_Outstanding != 0) --s.v_Outstanding;
    if (s.v_Outstanding != 0) return nullptr;  // more answers to come
  }
  const bool save = v_spd_AppiReq == REQ_SAVE;
  v_spd_AppiReq = 0;
  const t_OperationType err_op = save ? APPI_DIR_SAVE_ERR : APPI_DIR_DELETE_ERR;
  if (s.v_Cause != 0) {
    spd_SaveError(s.v_Requester, err_op, s.v_Mask, s.v_Record, SPD_CAUSE_SELECT_SIM, s.v_Cause);
    return s.p_Return;
  }
  spd4_ApplyPlan(&s.s_Plan);
  for (u16 i = 0; i < s.s_Plan.v_NbWrites; ++i) recount_bounds(s.s_Plan.a_Writes[i].v_List);
  unlink_calls(s.v_List, s.v_Record, save);
  if (save) {
    auto* m = spd_NewMsg<t_spd_AppiSaveCnf>();
    m->v_ListTypeOnAppi = s.v_Mask;
    m->v_RecordIdPhysical = s.v_Record;
    m->v_RecordIdAlpha = alpha_rank(s.v_Mask, s.v_List, s.v_Record);
    m->v_ListTypeNotCombined = spd_ListMask(s.v_List);
    Rtk05_2SendMsgToProcess(SPD_PROCESS, s.v_Requester, APPI_DIR_SAVE_CNF, m);
  } else {
    auto* m = spd_NewMsg<t_spd_AppiDeleteCnf>();
    m->v_ListTypeOnAppi = s.v_Mask;
    m->v_RecordIdPhysical = s.v_Record;
    m->v_RecordIdAlpha = s.v_FormerRank;
    Rtk05_2SendMsgToProcess(SPD_PROCESS, s.v_Requester, APPI_DIR_DELETE_CNF, m);
  }
  tra1_3trace(SPD_PROCESS, "list %u record %u %s", unsigned(s.v_List), unsigned(s.v_Record), save ? "saved" : "deleted");
  spd_SendListStatusInd(spd_ListMask(s.v_List));
  return s.p_Return;
}
