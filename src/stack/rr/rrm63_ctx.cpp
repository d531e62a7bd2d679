// Layer-1 measurement contexts: which neighbour carriers layer 1 synchronises and reads
// (near, at most six), which it only measures (far) and which it drops. RR keeps each
// cell's role in its record (v_Near, v_Far) and tells layer 1 only the changes, in one
// PH_MULTI_CTX_REQ per update, in the order the decisions were taken.
//
// Users: camping, reselection and the measurement handlers of the idle states. Load: one
// update per idle measurement indication; at most 32 carriers in the context.
//
// The camped carrier is never in the context: layer 1 measures it as the serving cell.
#include <cstring>

#include "layer1/l1a.h"
#include "rrm_cells.h"
#include "rrm_frame.h"
#include "rrm_states.h"
#include "rrm_sysinfo.h"
#include "trace/trace.h"

u8 v_rrm_multi_ctx_seq;

namespace {

constexpr u8 kMaxNear = 6;
constexpr u8 kMaxContext = 32;

struct Record {
  u8 n;
  CtxInfo_t entries[L1_CTX_MAX];
};

void add(Record* r, T_radio_freq_no arfcn, u8 action) {
  if (r->n >= L1_CTX_MAX) return;
  r->entries[r->n++] = CtxInfo_t{arfcn, action, v_rrm_multi_ctx_seq++};
}

bool in_ba(T_radio_freq_no arfcn) {
  for (u8 i = 0; i < 33 && s_rrm_BaCells[i] != RRM_ARFCN_END; ++i) {
    if (s_rrm_BaCells[i] == arfcn) return true;
  }
  return false;
}

u16 used_records() {
  u16 n = 0;
  while (n < v_rrm_MaxNumberOfNeighbors && a_rrm_CellList[n].bcch_arfcn != RRM_ARFCN_END) ++n;
  return n;
}

void send(const Record& r) {
  if (r.n == 0) return;
  const u16 size = u16(offsetof(Ph_MultiCtxReq_t, Ctx) + r.n * sizeof(CtxInfo_t));
  rrm50_01AllocMsgBuffer(size);
  u8* body = rrm_Body(p_rrm_OutFsmMsgPtr);
  body[0] = r.n;
  body[1] = 0;
  std::memcpy(body + offsetof(Ph_MultiCtxReq_t, Ctx), r.entries, r.n * sizeof(CtxInfo_t));
  rrm51_04PutMessageBuffer(L1_PROCESS, PH_MULTI_CTX_REQ);
  for (u8 i = 0; i < r.n; ++i) {
    tra1_3trace(RR_PROCESS, "context %u: carrier %u action %u", r.entries[i].Seq, r.entries[i].Arfcn,
                r.entries[i].CtxParam);
  }
}

// Every BA carrier has a record (its level from the power list when new).
void records_for_ba() {
  for (u8 i = 0; i < 33 && s_rrm_BaCells[i] != RRM_ARFCN_END; ++i) {
    const T_radio_freq_no a = s_rrm_BaCells[i];
    if (rrm60_FindCell(a) != nullptr) continue;
    T_cell_info* c = rrm60_30SearchCellInList(a);
    if (c == nullptr || c->bcch_arfcn != RRM_ARFCN_END) continue;  // the list is full
    rrm60_23InitCell(c);
    c->bcch_arfcn = a;
    const u8 level = rrm51_35GetRxLevFromLevelList(a);
    c->rx_level = level == 0xFF ? 0 : u8(level & 0x3F);
  }
}

}  // namespace

u8 rrm63_15PrepareMultiCtxReq(u8 kind) {
  const bool limited = v_rrm_CampedStatus == 2;
  if (kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 5) records_for_ba();
  // Strongest first; the camped cell stays out of the context.
  rrm60_38SortCellListByLevel();
  const u8 nearLevel = limited ? 5 : 8;
  Record r{};
  u8 nearCount = 0;
  u8 size = 0;
  const u16 n = used_records();
  // Removals first, so that the carriers they free can be given again in the same request.
  for (u16 i = 0; i < n; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    const bool member = c.v_Near || c.v_Far;
    const bool wanted = &c != p_rrm_CampedCellPtr && in_ba(c.bcch_arfcn);
    if (member && !wanted) {
      add(&r, c.bcch_arfcn, L1_CTX_REMOVE);
      c.v_Near = c.v_Far = c.v_SyncNear = 0;
    }
  }
  for (u16 i = 0; i < n; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    if (&c == p_rrm_CampedCellPtr || !in_ba(c.bcch_arfcn)) continue;
    const bool bad = rrm_BsicState(c) == RRM_BSIC_BCCH_ERROR || rrm_BsicState(c) == RRM_BSIC_SYNC_ERROR;
    const bool makeNear = nearCount < kMaxNear && c.rx_level >= nearLevel && !(bad && rrm_InDelay(c));
    if (makeNear) {
      ++nearCount;
      ++size;
      if (c.v_Near) continue;
      add(&r, c.bcch_arfcn, c.v_Far ? L1_CTX_FAR_TO_NEAR : L1_CTX_START_NEAR);
      c.v_Near = 1;
      c.v_Far = 0;
      c.v_ServingInBa = c.v_ServingNotInBa = c.v_PlmnSearch = 0;
    } else if (size < kMaxContext) {
      ++size;
      if (c.v_Far) continue;
      add(&r, c.bcch_arfcn, c.v_Near ? L1_CTX_NEAR_TO_FAR : L1_CTX_START_FAR);
      if (c.v_Near) c.sync_errs = u8((c.sync_errs & 0xC0) | 8);  // reference level reset
      c.v_Near = 0;
      c.v_Far = 1;
    }
  }
  send(r);
  return 0;
}
