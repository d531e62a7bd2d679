// SAP's file requests (see sim/sap.h): the shortest SELECT path to a file named by its
// index, the command the request ends in, large transparent files in chunks, record seeks
// of a file enquiry, the secret-code commands, RUN GSM ALGORITHM and a remote client's raw
// command exchange.
//
// Selection: the path is the MF, the parent DF, the target (or the MF, the directories of
// the path table, the target for the files 86..105). From the current directory SAP selects
// the element after it on the path, or the MF when it is not on it; each directory answer
// (90 00 or 91 xx, after GET RESPONSE when the card said 9F) is recorded and the next
// element selected; the elementary file's answer completes the command (its length, its
// record mode) and the command goes. An answer of another kind ends the request with its
// error variant (cause 71 and the card's SW1 SW2); the selection state is kept as far as it
// was confirmed.
#include <cstdio>
#include <cstring>

#include "init/defense.h"
#include "sap_internal.h"
#include "supervisor/upv.h"
#include "trace/trace.h"

u8 v_sap_DirectoryIndexId = SAP_NO_FILE;
u8 v_sap_FileIndexId = SAP_NO_FILE;

namespace {

constexpr s16 a_sap_IndexFile[] = {8, 23, 63, 68, 69, -1};
constexpr u8 kPhaseFile = 62;
constexpr u8 kSmsFile = 11;  // a seek of more than 100 records stops at 100
constexpr u8 kFixedNineFile = 53;
constexpr u8 kMemoryProblemFile = 26;

bool is_df(u8 index) { return index < 6; }

// The answer of the card: data, SW1, SW2.
struct Answer {
  const u8* data;
  u32 length;
  u8 sw1, sw2;
};
Answer answer_of(t_FsmObject* obj) {
  const t_MsgHeader* m = sap_msg(obj);
  const u8* d = reinterpret_cast<const u8*>(m) + SMCP_ANSWER_OFFSET;
  const u32 n = m->v_Length >= 10 ? m->v_Length - 10u : 0;
  return Answer{d, n, d[n], d[n + 1]};
}

bool success(const Answer& a) { return a.sw1 == 0x90 || a.sw1 == 0x91 || (a.sw1 == 0x92 && a.sw2 < 16); }

const char* request_name(t_OperationType op) {
  switch (op & ~7u) {
    case MOBI_SAP_BINARY_READ_REQ: return "MOBI_SAP_BINARY_READ";
    case MOBI_SAP_BINARY_UPDATE_REQ: return "MOBI_SAP_BINARY_UPDATE";
    case MOBI_SAP_FILE_ENQUIRE_REQ: return "MOBI_SAP_FILE_ENQUIRE";
    case MOBI_SAP_FILE_INVALIDATE_REQ: return "MOBI_SAP_FILE_INVALIDATE";
    case MOBI_SAP_FILE_REHABILITATE_REQ: return "MOBI_SAP_FILE_REHABILITATE";
    case MOBI_SAP_RECORD_INCREASE_REQ: return "MOBI_SAP_RECORD_INCREASE";
    case MOBI_SAP_RECORD_READ_REQ: return "MOBI_SAP_RECORD_READ";
    case MOBI_SAP_RECORD_UPDATE_REQ: return "MOBI_SAP_RECORD_UPDATE";
    default: return nullptr;
  }
}

u16 file_id(u8 index) { return index < UPV_NB_FILES ? a_upv_StatusOfFile[index].v_FileId : 0xFFFF; }

void trace_request(const char* suffix) {
  const char* name = request_name(g_sap.request_op);
  if (name != nullptr) tra1_3trace(SAP_PROCESS, "%s_%s, FileId: %04X", name, suffix, file_id(g_sap.target));
}

// ---- path and selection -----------------------------------------------------------------------------------
u8 parent_of(u8 index) {
  if (index == 0) return 0;
  if (is_df(index)) return 0;
  const bool no_gsm = (v_sap_Flags & SAP_F_NO_DF_GSM) != 0;
  for (u8 i = 0; a_sap_IndexFile[i] >= 0; ++i) {
    if (a_sap_IndexFile[i] >= index) {
      const u8 df = i;  // 0 the MF, then DF 1..4
      return df == 2 && no_gsm ? 5 : df;
    }
  }
  return 0;
}

// sap0_14GetDirIndexId: the path to the file and its parent DF; false for an index SAP
// does not serve (a defence report).
bool sap0_14GetDirIndexId(u8 index, u8* dir) {
  const bool enquiry = (v_sap_Flags & SAP_F_ENQUIRY) != 0;
  const bool path_file = index >= UPV_FIRST_PATH_FILE && index < UPV_FIRST_PATH_FILE + UPV_NB_PATH_FILES;
  if (!(index < SAP_NO_FILE || path_file || (enquiry && index > UPV_NB_FILES))) {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x22140E01, 0, 0);
    return false;
  }
  if (index == 2 && (v_sap_Flags & SAP_F_NO_DF_GSM) != 0) index = 5;
  u8 n = 0;
  g_sap.path[n++] = 0;
  if (index >= UPV_FIRST_PATH_FILE && index < UPV_FIRST_PATH_FILE + UPV_NB_PATH_FILES) {
    const t_upv_FilePath& p = a_upv_FilePaths[index - UPV_FIRST_PATH_FILE];
    for (u8 i = 0; i < p.v_Count && i < 7; ++i) g_sap.path[n++] = p.a_Dirs[i];
    *dir = p.v_Count > 0 ? p.a_Dirs[p.v_Count - 1] : 0;
  } else if (is_df(index)) {
    *dir = index;
  } else {
    *dir = parent_of(index);
    if (*dir != 0) g_sap.path[n++] = *dir;
  }
  if (index != 0) g_sap.path[n++] = index;
  g_sap.depth = static_cast<u8>(n - 1);
  g_sap.target = index;
  return true;
}

s32 position_on_path(u8 index) {
  for (u8 i = 0; i <= g_sap.depth; ++i) {
    if (g_sap.path[i] == index) return i;
  }
  return -1;
}

void select_at(u8 at) {
  g_sap.select_at = at;
  const u8 index = g_sap.path[at];
  if (is_df(index) || index == 0) g_sap.dir_saved = index;
  else g_sap.file_saved = index;
  sap_SendSelect(file_id(index));
}

const t_OperationDescriptor* send_main() {
  sap0_5SendCdeTDA(g_sap.main_cmd);
  return (v_sap_Flags & SAP_F_LARGE) != 0 ? s_sap_LargeFileRdOrUpd : s_sap_Wait;
}

const t_OperationDescriptor* complete_and_send();

}  // namespace

u8 sap0_19EfDfMf2Index(u16 id) {
  if (id == 0xFFFF) return UPV_NB_FILES;
  for (u8 i = 0; i < UPV_NB_FILES; ++i) {
    if (a_upv_StatusOfFile[i].v_FileId == id) return i;
  }
  return UPV_NB_FILES;
}

void sap0_41SaveVarNewFile(const u8* a, u32 length, u8 index) {
  if (length < 15 && !(length >= 7 && a[6] != 4)) {
    upv1_20FileStatusUpdate(a, length, index);
    return;
  }
  if (a[4] == 0 && a[5] == 0) {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x22142901, 0, 0);
    return;
  }
  if (a[6] == 4) {  // an elementary file
    v_sap_FileIndexId = index;
    g_sap.ef_type = a[13];
    const u16 size = static_cast<u16>(a[2] << 8 | a[3]);
    if (g_sap.ef_type == 1 || g_sap.ef_type == 3) {
      g_sap.length_data = index == kFixedNineFile ? 9 : a[14];
      g_sap.total_records = g_sap.length_data != 0 ? static_cast<u16>(size / g_sap.length_data) : 0;
      if (index == kSmsFile && g_sap.total_records > 100 && (v_sap_Flags & SAP_F_SEEK) != 0) g_sap.total_records = 100;
    } else {
      g_sap.length_data = size;
    }
    if (index == kPhaseFile && (v_sap_Flags & SAP_F_PHASE_CHECK) != 0) {
      v_sap_Flags &= ~SAP_F_PHASE_CHECK;
      auto* clk = static_cast<t_smcp_TdaSetCardClockReq*>(sap_alloc(sizeof(t_smcp_TdaSetCardClockReq)));
      clk->v_ClockStatus = g_sap.clock_status;
      sap_send(SMCP_PROCESS, TDA_SET_CARD_CLOCK_REQ, clk);
      const bool usable = (v_sap_Flags & SAP_F_CLOCK_STOP_USABLE) != 0;
      if (usable) {
        v_sap_Flags |= SAP_F_CLOCK_STOP_CARD;
        auto* p = static_cast<t_smcp_TdaSetCardPowerDownReq*>(sap_alloc(sizeof(t_smcp_TdaSetCardPowerDownReq)));
        p->v_PowerDownState = 1;
        sap_send(SMCP_PROCESS, TDA_SET_CARD_POWER_DOWN_REQ, p);
      } else {
        v_sap_Flags &= ~SAP_F_CLOCK_STOP_CARD;
      }
      v_upv_CardClockStop = !usable ? 0 : g_sap.clock_status == 18 ? 1 : 2;
    }
    g_sap.seek_count = 0;
    g_sap.seek_previous = 0;
  } else {
    v_sap_DirectoryIndexId = index;
    v_sap_FileIndexId = SAP_NO_FILE;
    g_sap.length_data = 0;
  }
  // The supervisor's status bits of mask 0x000C (the invalidation) are set once a status was
  // recorded: later answers change nothing unless an enquiry asks.
  const u16 status_bits = static_cast<u16>(index < UPV_NB_FILES ? a_upv_StatusOfFile[index].v_Invalidation << 2 : 0);
  if ((status_bits & 0x000C) == 0 || (v_sap_Flags & SAP_F_ENQUIRY) != 0) upv1_20FileStatusUpdate(a, length, index);
}

// sap0_40TreatWay: the first step towards the target; the state that follows.
const t_OperationDescriptor* sap0_40TreatWay(u8 index) {
  u8 dir = 0;
  if (!sap0_14GetDirIndexId(index, &dir)) {
    sap0_17SimErrorInd(SAP_CAUSE_REFUSED, 0, 0);
    return sap0_46IddleMode();
  }
  const u8 t = g_sap.target;
  const bool enquiry = (v_sap_Flags & SAP_F_ENQUIRY) != 0;
  if (is_df(t)) {
    if (t == v_sap_DirectoryIndexId && !enquiry) return complete_and_send();
    if (t == v_sap_DirectoryIndexId && enquiry && v_sap_FileIndexId == SAP_NO_FILE) {
      sap_SendStatus();  // the answer of the current directory
      return s_sap_Wait;
    }
  } else {
    g_sap.select2_id = file_id(t);
    if (dir == v_sap_DirectoryIndexId && t == v_sap_FileIndexId && !enquiry) return complete_and_send();
    if (dir == v_sap_DirectoryIndexId) {
      select_at(g_sap.depth);
      return s_sap_Select2;
    }
  }
  const s32 at = position_on_path(v_sap_DirectoryIndexId);
  select_at(at >= 0 && at < g_sap.depth ? static_cast<u8>(at + 1) : 0);
  return g_sap.select_at == g_sap.depth && !is_df(t) ? s_sap_Select2 : s_sap_Select1;
}

namespace {

// The command of a request once its elementary file (or directory) is selected (or was
// already the current one).
const t_OperationDescriptor* complete_and_send() {
  t_sap_Command& c = g_sap.main_cmd;
  if (g_sap.resuming) {  // a large transfer taken up again where it stood
    g_sap.resuming = false;
    v_sap_Flags |= SAP_F_LARGE;
    c = g_sap.saved_cmd;
    g_sap.file_offset = g_sap.saved_offset;
    g_sap.chunks_left = g_sap.saved_chunks;
    g_sap.large_total = g_sap.saved_total;
    g_sap.saved_request = nullptr;
    return send_main();
  }
  switch (c.ins) {
    case 0xB0:  // READ BINARY: the whole file, in chunks of 256 when larger
      if (g_sap.length_data > 256) {
        v_sap_Flags |= SAP_F_LARGE;
        g_sap.large_total = g_sap.length_data;
        g_sap.chunks_left = static_cast<u16>((g_sap.length_data + 255) / 256);
        g_sap.file_offset = 0;
        c.p1 = c.p2 = 0;
        c.p3 = 0;
      } else {
        c.p3 = static_cast<u8>(g_sap.length_data);  // 256 is 0
      }
      break;
    case 0xD6: {  // UPDATE BINARY
      const auto* r = reinterpret_cast<const t_sap_BinaryUpdReq*>(g_sap.request);
      if (r->v_LengthData > g_sap.length_data) {
        sap0_17SimErrorInd(SAP_CAUSE_REFUSED, 0, 0);
        return sap0_46IddleMode();
      }
      if (r->v_LengthData >= 256) {
        v_sap_Flags |= SAP_F_LARGE;
        g_sap.large_total = r->v_LengthData;
        g_sap.chunks_left = static_cast<u16>((r->v_LengthData + 254) / 255);
        g_sap.file_offset = 0;
        c.p1 = c.p2 = 0;
        c.p3 = 255;
        std::memcpy(c.data, r->a_BinaryData, 255);
      } else {
        c.p3 = static_cast<u8>(r->v_LengthData);
        std::memcpy(c.data, r->a_BinaryData, c.p3);
      }
      break;
    }
    case 0xB2: c.p3 = static_cast<u8>(g_sap.length_data); break;
    case 0xDC:
      if (g_sap.ef_type == 3) {
        c.p1 = 0;
        c.p2 = 3;
      } else {
        c.p2 = 4;
      }
      break;
    default: break;
  }
  return send_main();
}

// A failure answer to a request: the error variant with the card's status words.
const t_OperationDescriptor* sap0_20TreatAnswerFromCardCnf(const Answer& a) {
  u8 sw1 = a.sw1, sw2 = a.sw2;
  if (sw1 == 0x92 && sw2 == 0x10 && g_sap.file_saved == kMemoryProblemFile) {
    tra1_3trace(SAP_PROCESS, "v_sap_FileIndexIdSelSaved");
    sw1 = 0x94;
    sw2 = 0x04;
  }
  if (sw1 == 0x94 && sw2 == 0x04) {
    v_sap_FileIndexId = SAP_NO_FILE;
    if (g_sap.file_saved == kPhaseFile) {
      g_sap.phase = 1;
      const bool usable = (v_sap_Flags & SAP_F_CLOCK_STOP_USABLE) != 0;
      if (usable) {
        auto* p = static_cast<t_smcp_TdaSetCardPowerDownReq*>(sap_alloc(sizeof(t_smcp_TdaSetCardPowerDownReq)));
        p->v_PowerDownState = 1;
        sap_send(SMCP_PROCESS, TDA_SET_CARD_POWER_DOWN_REQ, p);
      }
      v_upv_CardClockStop = usable ? 2 : 0;
    }
    upv1_20FileStatusUpdate(a.data, a.length, g_sap.file_saved);
  }
  sap0_17SimErrorInd(SAP_CAUSE_CARD, sw1, sw2);
  return sap0_46IddleMode();
}

// The enquiry's confirm from a SELECT (or STATUS) answer.
void fill_enquiry(const Answer& a) {
  auto* c = reinterpret_cast<t_sap_FileEnquireCnf*>(g_sap.confirm);
  if (c == nullptr) return;
  c->v_IndexId = g_sap.target;
  c->v_LengthInfo = static_cast<u8>(a.length < 34 ? a.length : 34);
  std::memcpy(c->a_FileInfo, a.data, c->v_LengthInfo);
}

void send_seek(u8 type) {
  t_sap_Command s{};
  s.send = true;
  s.cla = 0xA0;
  s.ins = 0xA2;
  s.p1 = 0;
  s.p2 = static_cast<u8>(0x10 + type);
  s.p3 = g_sap.pattern[0];
  std::memcpy(s.data, g_sap.pattern + 1, s.p3);
  sap0_5SendCdeTDA(s);
}

}  // namespace

// ---- the answers of the selection states --------------------------------------------------------------------
const t_OperationDescriptor* sap_SelectAnswer(t_FsmObject* obj) {
  const Answer a = answer_of(obj);
  if (a.sw1 == 0x9F) {
    sap_SendGetResponse(a.sw2);
    return nullptr;
  }
  if (!success(a)) return sap0_20TreatAnswerFromCardCnf(a);
  const u8 selected = g_sap.path[g_sap.select_at];
  sap0_41SaveVarNewFile(a.data, a.length, selected);
  // STATUS answers for the current directory: the length of a directory's answer, not of
  // the last elementary file's.
  if (is_df(selected) && a.length != 0) g_sap.length_status = static_cast<u8>(a.length);
  const bool enquiry = (v_sap_Flags & SAP_F_ENQUIRY) != 0;
  if (g_sap.select_at < g_sap.depth) {
    const u8 next = static_cast<u8>(g_sap.select_at + 1);
    select_at(next);
    return next == g_sap.depth && !is_df(g_sap.target) ? s_sap_Select2 : s_sap_Select1;
  }
  // The target is selected.
  if (enquiry) {
    fill_enquiry(a);
    if (g_sap.pattern[0] != 0 && !is_df(g_sap.target)) {
      v_sap_Flags |= SAP_F_SEEK;
      g_sap.seek_count = 0;
      g_sap.seek_previous = 0;
      send_seek(0);
      return s_sap_Seek;
    }
    sap_SendConfirm();
    return sap0_46IddleMode();
  }
  return complete_and_send();
}

// ---- the answer of the command ----------------------------------------------------------------------------------
const t_OperationDescriptor* sap0_82SemWaitAnswerFromCardCnf(t_FsmObject* obj) {
  const Answer a = answer_of(obj);
  if (a.sw1 == 0x92 && a.sw2 < 16) din3_0GeneralDefense(DIN_NON_FATAL, 0x22148201, 0, 0);
  if (g_sap.remote_exchange) {
    auto* c = reinterpret_cast<t_sap_ExchangeApduCnf*>(g_sap.confirm);
    const u32 n = a.length + 2 < 258 ? a.length + 2 : 258;
    c->v_ApduDataLength = static_cast<u16>(n);
    std::memcpy(c->a_ApduDataRsp, a.data, n);
    sap_SendConfirm();
    return sap0_46IddleMode();
  }
  const bool presence = (v_sap_Flags & SAP_F_PRESENCE_STATUS) != 0;
  if (success(a) || (presence && a.sw1 == 0x9F && a.sw2 == 0)) {
    g_sap.toolkit_sw1 = a.sw1;
    g_sap.toolkit_sw2 = a.sw2;
    if (presence) return sap_PresenceStatusAnswer(a.data, a.length);
    if ((v_sap_Flags & SAP_F_ENQUIRY) != 0) {  // a STATUS for the current directory
      fill_enquiry(a);
      sap_SendConfirm();
      return sap0_46IddleMode();
    }
    const t_OperationType op = g_sap.request_op;
    switch (op) {
      case MOBI_SAP_BINARY_READ_REQ: {
        auto* c = reinterpret_cast<t_sap_BinaryReadCnf*>(g_sap.confirm);
        c->v_IndexId = g_sap.target;
        c->v_LengthData = static_cast<u16>(a.length);
        std::memcpy(c->a_BinaryData, a.data, a.length);
        break;
      }
      case MOBI_SAP_RECORD_READ_REQ: {
        auto* c = reinterpret_cast<t_sap_RecordReadCnf*>(g_sap.confirm);
        c->v_IndexId = g_sap.target;
        c->v_RecordNumber = reinterpret_cast<const t_sap_RecordReadReq*>(g_sap.request)->v_RecordNumber;
        c->v_LengthOfRecord = static_cast<u8>(a.length);
        std::memcpy(c->a_RecordData, a.data, a.length);
        break;
      }
      case MOBI_SAP_RECORD_UPDATE_REQ: {
        auto* c = reinterpret_cast<t_sap_RecordUpdCnf*>(g_sap.confirm);
        c->v_IndexId = g_sap.target;
        c->v_RecordNumber = reinterpret_cast<const t_sap_RecordUpdReq*>(g_sap.request)->v_RecordNumber;
        break;
      }
      case MOBI_SAP_BINARY_UPDATE_REQ:
      case MOBI_SAP_FILE_INVALIDATE_REQ:
      case MOBI_SAP_FILE_REHABILITATE_REQ:
        reinterpret_cast<t_sap_FileIndexCnf*>(g_sap.confirm)->v_IndexId = g_sap.target;
        break;
      case MOBI_SAP_RECORD_INCREASE_REQ: {
        if (!g_sap.get_response && a.sw1 != 0x9F) break;
        auto* c = reinterpret_cast<t_sap_RecordIncreaseCnf*>(g_sap.confirm);
        const auto* r = reinterpret_cast<const t_sap_RecordIncreaseReq*>(g_sap.request);
        c->v_IndexId = g_sap.target;
        c->v_Length = r->v_Length;
        std::memcpy(c->a_ValueAdd, r->a_ValueAdd, 3);
        c->v_LengthOfRecord = static_cast<u8>(a.length);
        std::memcpy(c->a_RecordIncreased, a.data, a.length);
        break;
      }
      case MOBI_SAP_RUN_GSM_ALGO_REQ: {
        auto* c = reinterpret_cast<t_sap_RunGsmAlgoCnf*>(g_sap.confirm);
        const auto* r = reinterpret_cast<const t_sap_RunGsmAlgoReq*>(g_sap.request);
        c->v_IndexId = r->v_IndexId;
        if (a.length >= 12) {
          std::memcpy(c->a_SimSres, a.data, 4);
          std::memcpy(c->a_SimKc, a.data + 4, 8);
        }
        c->v_ACRefNumber = r->v_ACRefNumber;
        c->v_CipheringKeySequenceNumber = r->v_CipheringKeySequenceNumber;
        break;
      }
      case MOBI_SAP_PIN_VERIFY_REQ:
      case MOBI_SAP_PIN_UNBLOCK_REQ:
      case MOBI_SAP_PIN_CHANGE_REQ:
      case MOBI_SAP_PIN_ENABLE_REQ:
      case MOBI_SAP_PIN_DISABLE_REQ:
        reinterpret_cast<t_sap_PinCnf*>(g_sap.confirm)->v_PinId = reinterpret_cast<const u8*>(g_sap.request)[8];
        break;
      default:
        return sap3_FillToolkitConfirm(a.data, a.length, a.sw1, a.sw2);
    }
    trace_request("CNF");
    sap_SendConfirm();
    return sap0_46IddleMode();
  }
  if (a.sw1 == 0x9F || (a.sw1 == 0x9E && g_sap.request_op == MOBI_SAP_ENVELOPE_REQ)) {
    g_sap.envelope_sw1 = a.sw1;
    sap_SendGetResponse(a.sw2);
    return nullptr;
  }
  if (presence) return sap_PresenceStatusAnswer(a.data, 0);
  return sap0_20TreatAnswerFromCardCnf(a);
}

// ---- large transparent files ----------------------------------------------------------------------------------------
const t_OperationDescriptor* sap_LargeAnswer(t_FsmObject* obj) {
  const Answer a = answer_of(obj);
  if (!success(a)) {
    v_sap_Flags &= ~SAP_F_LARGE;
    return sap0_20TreatAnswerFromCardCnf(a);
  }
  t_sap_Command& c = g_sap.main_cmd;
  if (c.ins == 0xB0) {
    auto* cnf = reinterpret_cast<t_sap_BinaryReadCnf*>(g_sap.confirm);
    std::memcpy(cnf->a_BinaryData + g_sap.file_offset, a.data, a.length);
    g_sap.file_offset = static_cast<u16>(g_sap.file_offset + a.length);
  } else {
    g_sap.file_offset = static_cast<u16>(g_sap.file_offset + 255);
  }
  if (--g_sap.chunks_left > 0) {
    const u32 left = g_sap.large_total - g_sap.file_offset;
    c.p1 = static_cast<u8>(g_sap.file_offset >> 8);
    c.p2 = static_cast<u8>(g_sap.file_offset);
    if (c.ins == 0xB0) {
      c.p3 = static_cast<u8>(left >= 256 ? 0 : left);
    } else {
      c.p3 = static_cast<u8>(left >= 255 ? 255 : left);
      const auto* r = reinterpret_cast<const t_sap_BinaryUpdReq*>(g_sap.request);
      std::memcpy(c.data, r->a_BinaryData + g_sap.file_offset, c.p3);
    }
    // A RUN GSM ALGORITHM waiting first in the queue goes before the next chunk: the
    // large request goes back to the head of the queue with its partial confirm kept.
    t_RtkCluster* cursor = nullptr;
    auto* first = static_cast<t_MsgHeader*>(RtkTopQueue(&g_sap.queue, &cursor));
    if (first != nullptr && first->v_OperationType == MOBI_SAP_RUN_GSM_ALGO_REQ) {
      RtkDeQueue(&g_sap.queue, 0);
      g_sap.saved_request = g_sap.request;
      g_sap.saved_confirm = g_sap.confirm;
      g_sap.saved_cmd = c;
      g_sap.saved_offset = g_sap.file_offset;
      g_sap.saved_chunks = g_sap.chunks_left;
      g_sap.saved_total = g_sap.large_total;
      g_sap.request = nullptr;  // its hold passes to the queue
      g_sap.confirm = nullptr;
      v_sap_Flags &= ~SAP_F_LARGE;
      RtkQueueFirst(&g_sap.queue, g_sap.saved_request);
      Rtk05_11SendFilledMsgPrioToProcess(first);
      tra1_3trace(SAP_PROCESS, "MOBI_SAP_RUN_GSM_ALGO_REQ before the rest of FileId: %04X", file_id(g_sap.target));
      return s_sap_Ready;
    }
    sap0_5SendCdeTDA(c);
    return nullptr;
  }
  v_sap_Flags &= ~SAP_F_LARGE;
  if (c.ins == 0xB0) {
    auto* cnf = reinterpret_cast<t_sap_BinaryReadCnf*>(g_sap.confirm);
    cnf->v_IndexId = g_sap.target;
    cnf->v_LengthData = g_sap.large_total;
  } else {
    reinterpret_cast<t_sap_FileIndexCnf*>(g_sap.confirm)->v_IndexId = g_sap.target;
  }
  trace_request("CNF");
  sap_SendConfirm();
  return sap0_46IddleMode();
}

// ---- seeks of a file enquiry -------------------------------------------------------------------------------------
const t_OperationDescriptor* sap_SeekAnswer(t_FsmObject* obj) {
  const Answer a = answer_of(obj);
  auto* c = reinterpret_cast<t_sap_FileEnquireCnf*>(g_sap.confirm);
  if (a.sw1 == 0x9F) {
    sap_SendGetResponse(a.sw2);
    return nullptr;
  }
  bool end = !success(a) || a.length == 0;  // a seek answer without its record number is 94 04
  if (!end) {
    const u8 record = a.data[0];
    if (record <= g_sap.seek_previous) {
      end = true;
    } else {
      ++g_sap.seek_count;
      g_sap.seek_previous = record;
      if (record >= g_sap.total_records) end = true;
    }
  }
  if (!end) {
    send_seek(2);  // the next match from the record found
    return nullptr;
  }
  c->v_SeekNumber = g_sap.seek_count;
  v_sap_Flags &= ~SAP_F_SEEK;
  sap_SendConfirm();
  return sap0_46IddleMode();
}

// ---- requests ------------------------------------------------------------------------------------------------------
u8 sap_FileOfRequest(const t_MsgHeader* m) { return reinterpret_cast<const u8*>(m)[sizeof(t_MsgHeader)]; }

void sap_DropPutAside() {
  if (g_sap.saved_confirm != nullptr) RtkReleaseMemory(g_sap.saved_confirm);
  g_sap.saved_confirm = nullptr;
  g_sap.saved_request = nullptr;
  g_sap.resuming = false;
}

namespace {

const t_OperationDescriptor* file_request(t_FsmObject* obj, u32 confirm_size, bool send, u8 ins, u8 p1, u8 p2, u8 p3) {
  const bool resume = g_sap.saved_request != nullptr && sap_msg(obj) == g_sap.saved_request;
  sap_BeginRequest(obj, resume ? 0 : confirm_size);
  if (resume) {  // the large transfer put aside: its partial confirm, its place in the file
    g_sap.confirm = g_sap.saved_confirm;
    g_sap.saved_confirm = nullptr;
    g_sap.resuming = true;
  }
  g_sap.main_cmd = t_sap_Command{};
  g_sap.main_cmd.send = send;
  g_sap.main_cmd.cla = 0xA0;
  g_sap.main_cmd.ins = ins;
  g_sap.main_cmd.p1 = p1;
  g_sap.main_cmd.p2 = p2;
  g_sap.main_cmd.p3 = p3;
  g_sap.target = sap_FileOfRequest(sap_msg(obj));
  trace_request("REQ");
  return sap0_40TreatWay(sap_FileOfRequest(sap_msg(obj)));
}

const t_OperationDescriptor* sap1_01BinaryRead(t_FsmObject* obj) {
  return file_request(obj, sizeof(t_sap_BinaryReadCnf), false, 0xB0, 0, 0, 0);
}

const t_OperationDescriptor* sap1_02BinaryUpdate(t_FsmObject* obj) {
  return file_request(obj, sizeof(t_sap_BinaryUpdCnf), true, 0xD6, 0, 0, 0);
}

const t_OperationDescriptor* sap1_03RecordRead(t_FsmObject* obj) {
  const auto* r = reinterpret_cast<const t_sap_RecordReadReq*>(sap_msg(obj));
  return file_request(obj, sizeof(t_sap_RecordReadCnf), false, 0xB2, r->v_RecordNumber, 4, 0);
}

const t_OperationDescriptor* sap1_04RecordUpdate(t_FsmObject* obj) {
  const auto* r = reinterpret_cast<const t_sap_RecordUpdReq*>(sap_msg(obj));
  const t_OperationDescriptor* next = nullptr;
  sap_BeginRequest(obj, sizeof(t_sap_RecordUpdCnf));
  g_sap.main_cmd = t_sap_Command{};
  g_sap.main_cmd.send = true;
  g_sap.main_cmd.cla = 0xA0;
  g_sap.main_cmd.ins = 0xDC;
  g_sap.main_cmd.p1 = r->v_RecordNumber;
  g_sap.main_cmd.p2 = 4;
  g_sap.main_cmd.p3 = r->v_LengthOfRecord;
  std::memcpy(g_sap.main_cmd.data, r->a_RecordData, r->v_LengthOfRecord);
  g_sap.target = r->v_IndexId;
  trace_request("REQ");
  next = sap0_40TreatWay(r->v_IndexId);
  return next;
}

const t_OperationDescriptor* sap1_05Increase(t_FsmObject* obj) {
  const auto* r = reinterpret_cast<const t_sap_RecordIncreaseReq*>(sap_msg(obj));
  sap_BeginRequest(obj, sizeof(t_sap_RecordIncreaseCnf));
  g_sap.main_cmd = t_sap_Command{true, 0xA0, 0x32, 0, 0, 3, {}};
  std::memcpy(g_sap.main_cmd.data, r->a_ValueAdd, 3);
  g_sap.target = r->v_IndexId;
  trace_request("REQ");
  return sap0_40TreatWay(r->v_IndexId);
}

const t_OperationDescriptor* sap1_06Enquire(t_FsmObject* obj) {
  const auto* r = reinterpret_cast<const t_sap_FileEnquireReq*>(sap_msg(obj));
  sap_BeginRequest(obj, sizeof(t_sap_FileEnquireCnf));
  v_sap_Flags |= SAP_F_ENQUIRY;
  const u8 n = r->v_LengthPattern > 16 ? 16 : r->v_LengthPattern;
  g_sap.pattern[0] = n;
  std::memcpy(g_sap.pattern + 1, r->a_SeekPattern, n);
  if (n != 0) v_sap_Flags |= SAP_F_SEEK;
  g_sap.main_cmd = t_sap_Command{};
  g_sap.target = r->v_IndexId;
  trace_request("REQ");
  // An enquiry always selects its file, to report its answer.
  v_sap_FileIndexId = SAP_NO_FILE;
  return sap0_40TreatWay(r->v_IndexId);
}

const t_OperationDescriptor* sap1_07InvalidateOrRehabilitate(t_FsmObject* obj) {
  const bool invalidate = sap_msg(obj)->v_OperationType == MOBI_SAP_FILE_INVALIDATE_REQ;
  v_sap_Flags |= invalidate ? SAP_F_INVALIDATE : SAP_F_REHABILITATE;
  // No data either way (P3 = 0): sent as a command with nothing to send, since a command
  // that receives would wait for 256 bytes the card never sends.
  return file_request(obj, sizeof(t_sap_FileIndexCnf), true, invalidate ? 0x04 : 0x44, 0, 0, 0);
}

const t_OperationDescriptor* sap1_08RunGsmAlgo(t_FsmObject* obj) {
  const auto* r = reinterpret_cast<const t_sap_RunGsmAlgoReq*>(sap_msg(obj));
  sap_BeginRequest(obj, sizeof(t_sap_RunGsmAlgoCnf));
  g_sap.main_cmd = t_sap_Command{true, 0xA0, 0x88, 0, 0, 16, {}};
  std::memcpy(g_sap.main_cmd.data, r->a_SimRand, 16);
  g_sap.target = r->v_IndexId;
  return sap0_40TreatWay(r->v_IndexId);
}

// The secret-code commands: A0 INS 00 P2 with 8 or 16 bytes, sent at once; the codes leave
// the request as soon as the command holds them.
const t_OperationDescriptor* sap1_09Pin(t_FsmObject* obj) {
  t_MsgHeader* m = const_cast<t_MsgHeader*>(sap_msg(obj));
  sap_BeginRequest(obj, sizeof(t_sap_PinCnf));
  u8* body = reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader);
  t_sap_Command& c = g_sap.main_cmd;
  c = t_sap_Command{};
  c.send = true;
  c.cla = 0xA0;
  const u8 id = body[0];
  switch (m->v_OperationType) {
    case MOBI_SAP_PIN_VERIFY_REQ: c.ins = 0x20; c.p2 = id; c.p3 = 8; break;
    case MOBI_SAP_PIN_UNBLOCK_REQ: c.ins = 0x2C; c.p2 = id == 1 ? 0 : id; c.p3 = 16; break;
    case MOBI_SAP_PIN_CHANGE_REQ: c.ins = 0x24; c.p2 = id; c.p3 = 16; break;
    case MOBI_SAP_PIN_ENABLE_REQ: c.ins = 0x28; c.p2 = 1; c.p3 = 8; break;
    default: c.ins = 0x26; c.p2 = 1; c.p3 = 8; break;
  }
  std::memcpy(c.data, body + 1, c.p3);
  std::memset(body + 1, 0, c.p3);
  g_sap.file_saved = v_sap_FileIndexId != SAP_NO_FILE ? v_sap_FileIndexId : v_sap_DirectoryIndexId;
  v_sap_DirectoryIndexId = SAP_NO_FILE;
  v_sap_FileIndexId = SAP_NO_FILE;
  sap0_5SendCdeTDA(c);
  std::memset(c.data, 0, sizeof c.data);
  return s_sap_Wait;
}

bool in(u8 v, std::initializer_list<u8> list) {
  for (u8 x : list) {
    if (x == v) return true;
  }
  return false;
}

const t_OperationDescriptor* sap1_10ExchangeApdu(t_FsmObject* obj) {
  const auto* r = reinterpret_cast<const t_sap_ExchangeApduReq*>(sap_msg(obj));
  const u8 cla = r->a_ApduDataCmd[0], ins = r->a_ApduDataCmd[1];
  const bool send = in(ins, {0x04, 0x10, 0x14, 0x20, 0x24, 0x26, 0x28, 0x2C, 0x32, 0x44, 0x70, 0x88, 0xA2, 0xA4,
                             0xC2, 0xD6, 0xDC, 0xFA});
  const bool read = in(ins, {0x12, 0xB0, 0xB2, 0xC0, 0xF2});
  bool allowed = send || read;
  if (v_sap_RemoteMode == 2 && (cla & 0x03) == 0 && !in(ins, {0x10, 0x12, 0x14, 0xC2, 0x70})) allowed = false;
  if (!allowed) {
    auto* e = static_cast<t_sap_MobiErr*>(sap_alloc(sizeof(t_sap_MobiErr)));
    e->v_IndexId = SAP_NO_FILE;
    e->v_CauseSelect = SAP_CAUSE_REMOTE;
    e->v_Sw1 = 73;
    e->v_Sw2 = 14;
    sap_send(sap_msg(obj)->s_Transmitter, MOBI_SAP_EXCHANGE_APDU_ERR, e);
    return nullptr;
  }
  sap_BeginRequest(obj, sizeof(t_sap_ExchangeApduCnf));
  g_sap.remote_exchange = true;
  g_sap.sim_class = cla;
  t_sap_Command& c = g_sap.main_cmd;
  c = t_sap_Command{};
  c.send = send;
  c.cla = cla;
  c.ins = ins;
  c.p1 = r->a_ApduDataCmd[2];
  c.p2 = r->a_ApduDataCmd[3];
  c.p3 = r->a_ApduDataCmd[4];
  if (send) std::memcpy(c.data, r->a_ApduDataCmd + 5, c.p3);
  // A command may change the card's selection: SAP no longer knows where it stands.
  v_sap_DirectoryIndexId = SAP_NO_FILE;
  v_sap_FileIndexId = SAP_NO_FILE;
  sap0_5SendCdeTDA(c);
  if (ins >= 0x20 && ins <= 0x2C) std::memset(c.data, 0, sizeof c.data);
  return s_sap_Wait;
}

}  // namespace

const t_OperationDescriptor s_sap_ReadyFiles[] = {
    RTK_FSM_ROW(sap1_01BinaryRead, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_REQ),
    RTK_FSM_ROW(sap1_02BinaryUpdate, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_UPDATE_REQ),
    RTK_FSM_ROW(sap1_03RecordRead, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_READ_REQ),
    RTK_FSM_ROW(sap1_04RecordUpdate, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_UPDATE_REQ),
    RTK_FSM_ROW(sap1_05Increase, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_INCREASE_REQ),
    RTK_FSM_ROW(sap1_06Enquire, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_FILE_ENQUIRE_REQ),
    RTK_FSM_ROW(sap1_07InvalidateOrRehabilitate, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_FILE_INVALIDATE_REQ),
    RTK_FSM_ROW(sap1_07InvalidateOrRehabilitate, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_FILE_REHABILITATE_REQ),
    RTK_FSM_ROW(sap1_08RunGsmAlgo, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RUN_GSM_ALGO_REQ),
    RTK_FSM_ROW(sap1_09Pin, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_PIN_VERIFY_REQ),
    RTK_FSM_ROW(sap1_09Pin, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_PIN_UNBLOCK_REQ),
    RTK_FSM_ROW(sap1_09Pin, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_PIN_CHANGE_REQ),
    RTK_FSM_ROW(sap1_09Pin, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_PIN_ENABLE_REQ),
    RTK_FSM_ROW(sap1_09Pin, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_PIN_DISABLE_REQ),
    RTK_FSM_ROW(sap1_10ExchangeApdu, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_EXCHANGE_APDU_REQ),
    {{.p_Function = nullptr}, s_sap_ReadyToolkit, RTK_OP_CONTINUE},
};
