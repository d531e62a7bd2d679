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
  u8 v_Outstanding;  // SIM writes not answered yet
  u8 v_Cause;        // the first SIM error's cause, 0 none
  u16 v_FormerRank;  // delete: the record's rank in name order before, 0xFFFF empty
  t_spd_SavePlan s_Plan;
};
t_spd_SimRequest s_spd_SimReq;

// The one SIM list of types 0..6 a mask names, or SPD_NB_LIST.
u8 single_list(u16 mask) {
  for (u8 list = 0; list <= SPD_BDN; ++list)
    if (spd_ListMask(list) == mask) return list;
  return SPD_NB_LIST;
}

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

// Why the list cannot serve the request now: 0, 75, its flag, or the file's access status.
u8 list_cause(u8 list, bool update) {
  if (list == SPD_NB_LIST || list == SPD_INFNB) return SPD_CAUSE_ONE_LIST;
  const u8 flag = a_spd_ListConfig[list].v_InitFlag;
  if (flag != SPD_FLAG_READY) return flag;
  const u8 access = upv1_13TestAllAccessFiles(u16(spd_SimIndex(list) | (update ? 0x8000 : 0)));
  return (access & 0x0F) == UPV_VERDICT_ALLOWED ? 0 : access;
}


// Sends the plan's writes; the state to wait in.
const t_OperationDescriptor* send_plan(u8 kind) {
  t_spd_SimRequest& s = s_spd_SimReq;
  s.v_Outstanding = 0;
  s.v_Cause = 0;
  for (u8 i = 0; i < s.s_Plan.v_NbWrites; ++i) {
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

// An INFNB read: the entry found, its name, number and flags; the navigation causes when
// the move asked for cannot be made from the record.
const t_OperationDescriptor* infnb_read(t_ProcessName to, const t_spd_AppiReadReq& req, u8 record) {
  const t_spd_ListConfig& c = a_spd_ListConfig[SPD_INFNB];
  u8 cause = c.v_InitFlag != SPD_FLAG_READY ? c.v_InitFlag : 0;
  if (cause == 0 && (record == 0 || record > c.v_VisibleSize)) cause = SPD_CAUSE_NOT_FOUND;
  if (cause == 0 && (upv1_13TestAllAccessFiles(spd_SimIndex(SPD_INFNB)) & 0x0F) != UPV_VERDICT_ALLOWED)
    cause = upv1_13TestAllAccessFiles(spd_SimIndex(SPD_INFNB));
  const u8* rec = cause == 0 ? spd4_RecordAddress(SPD_INFNB, record) : nullptr;
  if (rec != nullptr && rec[SPD_INFNB_TYPE] == 0xFF) cause = 204;
  if (cause != 0) {
    spd_ReadError(to, req, cause);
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
  Rtk05_2SendMsgToProcess(SPD_PROCESS, to, APPI_DIR_READ_CNF, m);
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
  u8 cause = v_spd_AppiReq != 0 ? SPD_CAUSE_BUSY : req->v_ResearchType >= 27 ? 76 : 0;
  u8 list = SPD_NB_LIST;
  u16 record = SPD_NOT_FOUND;
  if (cause == 0) {
    const u32 len = req->v_Alphabet == 2 ? 0 : u32(strnlen(req->a_SearchedString, sizeof req->a_SearchedString));
    u32 ulen = 0;
    if (req->v_Alphabet == 2)
      while (ulen + 1 < sizeof req->a_SearchedString && (req->a_SearchedString[ulen] | req->a_SearchedString[ulen + 1]) != 0)
        ulen += 2;
    const t_spd_Research r = {req->v_ListTypeOnAppi, req->v_RecordId, req->v_ResearchType, req->v_Alphabet,
                              reinterpret_cast<const u8*>(req->a_SearchedString), u8(req->v_Alphabet == 2 ? ulen : len)};
    record = spd4_02ManageResearch(&r, &list);
    if (record == 0 || record == SPD_NOT_FOUND || list > SPD_BDN) cause = SPD_CAUSE_NOT_FOUND;
  }
  if (cause == 0 && list == SPD_INFNB) return infnb_read(to, *req, u8(record));
  if (cause == 0) cause = list_cause(list, false);
  if (cause == 0 && !used(list, u8(record))) cause = SPD_CAUSE_EMPTY_RECORD;
  if (cause != 0) {
    spd_ReadError(to, *req, cause);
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
  m->v_RecordIdPhoneNum = 0xFFFF;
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
  Rtk05_2SendMsgToProcess(SPD_PROCESS, to, APPI_DIR_READ_CNF, m);
  return nullptr;
}

const t_OperationDescriptor* spd2_SimSave(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_spd_AppiSaveReq*>(obj->u_ReceivedObj.p_MessageAddress);
  const t_ProcessName to = spd_Sender(obj);
  const u8 list = single_list(req->v_ListTypeOnAppi);
  u8 cause = v_spd_AppiReq != 0 ? SPD_CAUSE_BUSY : list_cause(list, true);
  const t_spd_RecordAppi& r = req->s_Record;
  if (cause == 0 && r.s_PhoneNum.a_PhoneNumber[0] == 0 && r.a_Name[0] == 0 && r.a_Name[1] == 0)
    cause = SPD_CAUSE_NOT_POSSIBLE;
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
    const u16 n = upv0_15AsciiToGsmFormat(reinterpret_cast<const u8*>(text), gsm, c.v_SIMNameLength);
    for (u16 i = 0; i < n && gsm[i] != 0xFF; ++i) alpha[alpha_len++] = gsm[i];
  }
  u8 sub[SPD_MAX_SUBADDRESS + 1];
  std::memset(sub, 0xFF, sizeof sub);
  const u8 sub_len = r.s_SubAddress.v_Type != 0xFF ? upv3_27StrToSubAdr(&r.s_SubAddress, sub, SPD_MAX_SUBADDRESS) : 0;
  char number[sizeof r.s_PhoneNum.a_PhoneNumber + 1] = {};
  std::memcpy(number, r.s_PhoneNum.a_PhoneNumber, sizeof r.s_PhoneNum.a_PhoneNumber);
  const t_spd_SaveRequest save = {list, req->v_RecordIdPhysical, alpha, alpha_len, number, sub,
                                  u8(sub_len != 0 ? sub_len + 1 : 0)};
  t_spd_SimRequest& s = s_spd_SimReq;
  s.v_Requester = to;
  s.p_Return = spd_StateAfterRequest();
  s.v_Mask = req->v_ListTypeOnAppi;
  s.v_List = list;
  s.v_Record = req->v_RecordIdPhysical != 0 ? req->v_RecordIdPhysical : c.v_FirstFreeInList;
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
  const u8 list = single_list(req->v_ListTypeOnAppi);
  u8 cause = v_spd_AppiReq != 0 ? SPD_CAUSE_BUSY : list_cause(list, true);
  const u8 record = req->v_RecordIdPhysical;
  if (cause == 0 && record == 0) cause = SPD_CAUSE_NOT_POSSIBLE;
  if (cause == 0 && record > a_spd_ListConfig[list].v_VisibleSize) cause = SPD_CAUSE_NOT_FOUND;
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
  for (u8 i = 0; i < s.s_Plan.v_NbWrites; ++i) recount_bounds(s.s_Plan.a_Writes[i].v_List);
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
