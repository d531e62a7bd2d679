// Layer 1's asynchronous task (task 1) and its process (process 0).
//
// At every start the task sets the frame number back to 0, gives the trace and the error
// handler its reader (records and history entries carry the frame they were made in),
// and sets the frame routine's data up (its first run gives the hardware layer the
// early-results call-back). Then it takes RR's requests one by one through the process's state table and
// hands the frame routine its work; the routine reports the results itself.
//
//   s_l1a_Null ──PH_POWER_REQ──▶ s_l1a_Power ──PH_IS_BCCH_REQ──▶ s_l1a_Bcch
//       ▲                                                           │ PH_IDLE_REQ
//       └──────────── PH_INIT_REQ (from every state) ──────── s_l1a_Idle ◀─┐
//                                                                │ PH_FULL_CCCH_REQ
//                                                           s_l1a_Access ─┘ PH_IDLE_REQ
//
// Per state: Null - the routine plans nothing, no serving carrier; Power - a scan runs, it
// ends with PH_POWER_IND; Bcch - the carrier is searched, then every BCCH normal block is
// reported; Idle - camped: paging blocks, ordered system information, measurements, sleep;
// Access - every CCCH block is reported and access bursts go out while asked.
#include <cstring>

#include "init/msg_history.h"
#include "kernel/rtk.h"
#include "l1s_channels.h"
#include "l1s_internal.h"
#include "layer1/l1a.h"
#include "layer1/l1s.h"
#include "trace/trace.h"

namespace {

enum L1aState : u8 { S_NULL, S_POWER, S_BCCH, S_IDLE, S_ACCESS, S_DEDICATED, S_SAME };
constexpr const char* kStateNames[] = {"s_l1a_Null", "s_l1a_Power", "s_l1a_Bcch", "s_l1a_Idle", "s_l1a_Access",
                                       "s_l1a_Dedicated"};

constexpr u8 kErrorRefused = 16;  // PH_ERROR_IND: the request needs a cell layer 1 is not on

struct L1aData {
  u8 state;
  L1Request req;  // the work handed last
  u16 req_bcch;   // the cell of the dedicated channel
};
L1aData s_l1a;

const t_MsgHeader* s_msg;  // the message being handled

template <typename T>
bool body(T* out) {
  if (s_msg->v_Length < sizeof(t_MsgHeader) + sizeof(T)) {
    tra1_3trace(L1_PROCESS, "op 0x%02X: %u octets, too short", s_msg->v_OperationType, s_msg->v_Length);
    return false;
  }
  std::memcpy(out, reinterpret_cast<const u8*>(s_msg) + sizeof(t_MsgHeader), sizeof(T));
  return true;
}

void reply(t_OperationType op) { l1s_Send(s_msg->s_Transmitter, op, nullptr, 0); }

void refuse() {
  Ph_ErrorInd_t e{kErrorRefused};
  l1s_Send(s_msg->s_Transmitter, PH_ERROR_IND, &e, sizeof e);
}

void hand(u8 work) {
  s_l1a.req.work = work;
  s_l1a.req.client = s_msg->s_Transmitter;
  l1s_SetWork(s_l1a.req);
}

// The system information ordered, by kind: Decode 1 one block of it, 2 each of its
// instances once (0 and the allocator's 0xFF: not wanted); Position 1 on BCCH extended.
void si_order_of(const t_l1a_SI_Decoding& d, L1SiOrder* out) {
  for (u32 k = 0; k < L1_SI_KINDS; ++k) {
    const t_si_to_decode& e = d.Sysinfo_ToDecode[k];
    const bool wanted = e.Decode != 0 && e.Decode != 0xFF;
    out[k] = L1SiOrder{static_cast<u8>(wanted ? (e.Decode == 2 ? 2 : 1) : 0), static_cast<u8>(e.Position == 1 ? 1 : 0), 0xFF, 0};
  }
}

// The CCCH of CchCnfGrp (CCCH_CONF << 5 | CCCH_GROUP): false for a reserved CCCH_CONF or a
// group the configuration does not have.
bool ccch_of(u8 cch_cnf_grp, L1Request* r) {
  r->ccch_conf = static_cast<u8>(cch_cnf_grp >> 5);
  const u8 group = static_cast<u8>(cch_cnf_grp & 0x1Fu);
  const L1CcchLayout* layout = l1s_CcchLayout(r->ccch_conf);
  r->ccch_tn = l1s_CcchTimeslot(group);
  return layout != nullptr && group < layout->bs_cc_chans;
}

// ---- handlers: each returns the next state ----------------------------------------------------
u8 on_init() {
  hand(L1W_NONE);
  return S_NULL;
}

u8 on_power() {
  Ph_PowerReq_t p{};
  if (!body(&p)) return S_SAME;
  L1Request& r = s_l1a.req;
  r.band = p.FreqBand;
  r.n_carriers = 0;
  if (p.NbPwrMeas != 0) {
    for (u32 i = 0; i < p.NbPwrMeas && i < L1_BA_MAX; ++i) r.carriers[r.n_carriers++] = p.BaArfcn[i];
  } else {
    struct Range {
      u8 band;
      u16 first, last;
    };
    static constexpr Range kRanges[] = {
        {L1_BAND_PGSM, 1, 124}, {L1_BAND_EGSM, 0, 124},  {L1_BAND_EGSM, 975, 1023},
        {L1_BAND_850, 128, 251}, {L1_BAND_DCS, 512, 885},
    };
    for (const Range& range : kRanges) {
      if ((p.FreqBand & range.band) == 0) continue;
      for (u32 a = range.first; a <= range.last && r.n_carriers < L1_POWER_MAX; ++a) r.carriers[r.n_carriers++] = static_cast<u16>(a);
    }
  }
  tra1_3trace(L1_PROCESS, "power scan: band 0x%02X, %u carriers", p.FreqBand, r.n_carriers);
  hand(L1W_POWER);
  return S_POWER;
}

u8 on_is_bcch() {
  Ph_IsBcchReq_t p{};
  if (!body(&p)) return S_SAME;
  s_l1a.req.arfcn = p.Arfcn;
  hand(L1W_SYNC);
  return S_BCCH;
}

u8 on_sys_decode() {
  Ph_SysDecodeReq_t p{};
  if (!body(&p)) return S_SAME;
  if (s_l1a.state != S_IDLE && s_l1a.state != S_BCCH) {
    refuse();
    return S_SAME;
  }
  si_order_of(p, s_l1a.req.si);
  l1s_SetSiOrder(s_l1a.req.si);
  return S_SAME;
}

u8 on_idle() {
  Ph_IdleReq_t p{};
  if (!body(&p)) return S_SAME;
  L1Request& r = s_l1a.req;
  r.arfcn = p.Arfcn;
  r.page_mode = p.PageMode;
  r.no_multi = p.NoMulti51Pch;
  r.idx = p.IdxBlocPch;
  r.ag_res = p.BsAgBlkRes;
  const bool ccch = ccch_of(p.CchCnfGrp, &r);
  r.pa_mfrms = static_cast<u8>((p.BsPaMfrms & 7u) + 2u);
  si_order_of(p.SiDecoding, r.si);
  r.send_rach = 0;
  const u32 per_mf = l1s_CcchBlocks(r.ccch_conf);
  if (r.no_multi < 0xFE && (!ccch || r.ag_res >= per_mf || r.no_multi >= r.pa_mfrms || r.idx >= per_mf - r.ag_res)) {
    tra1_3trace(L1_PROCESS, "paging block %u/%u outside the CCCH (CchCnfGrp 0x%02X, %u blocks, %u reserved, %u multiframes)",
                r.no_multi, r.idx, p.CchCnfGrp, unsigned(per_mf), r.ag_res, r.pa_mfrms);
    refuse();
    return S_SAME;
  }
  hand(L1W_IDLE);
  reply(PH_IDLE_CNF);
  return S_IDLE;
}

u8 on_full_ccch() {
  Ph_FullCcchReq_t p{};
  if (!body(&p)) return S_SAME;
  if (s_l1a.state != S_IDLE && s_l1a.state != S_ACCESS) {
    refuse();
    return S_SAME;
  }
  L1Request& r = s_l1a.req;
  L1Request next = r;
  if (!ccch_of(p.CchCnfGrp, &next)) {
    tra1_3trace(L1_PROCESS, "PH_FULL_CCCH_REQ: no CCCH for CchCnfGrp 0x%02X", p.CchCnfGrp);
    refuse();
    return S_SAME;
  }
  r.ccch_conf = next.ccch_conf;
  r.ccch_tn = next.ccch_tn;
  r.ag_res = p.BsAgBlkRes;
  r.send_rach = p.SendRach == 1 && p.RachParam != 0xFF ? 1 : 0;
  r.max_retrans = static_cast<u8>(p.RachParam >> 6);
  r.tx_integer = static_cast<u8>((p.RachParam >> 2) & 0xFu);
  r.rand_size = p.RandSize > 11 ? 11 : p.RandSize;
  r.burst_data = p.AccessBurstData;
  r.burst_type = p.AccessBurstType == 0xFF ? 0 : p.AccessBurstType;
  r.rach_pw = static_cast<u8>(p.RachPw & 0x1Fu);
  hand(L1W_CCCH);
  reply(PH_FULL_CCCH_CNF);
  return S_ACCESS;
}

u8 on_stop_rach() {
  l1s_StopRach();
  s_l1a.req.send_rach = 0;
  reply(PH_STOP_RACH_CNF);
  return S_SAME;
}

u8 on_multi_ctx() {
  Ph_MultiCtxReq_t p{};
  if (s_msg->v_Length < sizeof(t_MsgHeader) + 2) return S_SAME;
  std::memcpy(&p, reinterpret_cast<const u8*>(s_msg) + sizeof(t_MsgHeader),
              s_msg->v_Length - sizeof(t_MsgHeader) < sizeof p ? s_msg->v_Length - sizeof(t_MsgHeader) : sizeof p);
  const u32 n = p.NbCtx;
  if (sizeof(t_MsgHeader) + offsetof(Ph_MultiCtxReq_t, Ctx) + n * sizeof(CtxInfo_t) > s_msg->v_Length || n > L1_CTX_MAX) {
    tra1_3trace(L1_PROCESS, "PH_MULTI_CTX_REQ: %u contexts in %u octets", unsigned(n), s_msg->v_Length);
    return S_SAME;
  }
  for (u32 i = 0; i < n; ++i) l1s_Context(p.Ctx[i].Arfcn, p.Ctx[i].CtxParam);
  return S_SAME;
}

// ---- the dedicated half ---------------------------------------------------------------------------
void send_result(t_OperationType op, u8 result) {
  Ph_ResultCnf_t c{result};
  l1s_Send(s_msg->s_Transmitter, op, &c, sizeof c);
}

// A channel's frequencies from a description: one carrier, or a mobile allocation of up to
// 64 carriers with a MAIO inside it and a 6-bit HSN. False for a description that names no
// channel.
bool freq_of(const Ph_FreqDesc_t& f, L1Channel* c) {
  if (f.NbFreq == 0 || f.NbFreq > L1_MA_MAX) return false;
  if (f.NbFreq > 1 && (f.Maio >= f.NbFreq || f.Hsn > 63)) return false;
  c->arfcn = f.Ma[0];
  c->nb_freq = f.NbFreq;
  c->maio = f.NbFreq > 1 ? f.Maio : 0;
  c->hsn = f.NbFreq > 1 ? f.Hsn : 0;
  std::memset(c->ma, 0, sizeof c->ma);
  std::memcpy(c->ma, f.Ma, f.NbFreq * sizeof f.Ma[0]);
  return true;
}

// The radio link timeout in SACCH blocks from its field: 4 (n + 1).
u8 rlt_blocks(u8 field) { return static_cast<u8>(4u * ((field & 0xFu) + 1u)); }

u8 on_dedicated() {
  Ph_DedicatedReq_t p{};
  if (!body(&p)) return S_SAME;
  const bool dedicated = s_l1a.state == S_DEDICATED;
  if (!dedicated && s_l1a.state != S_IDLE && s_l1a.state != S_ACCESS) {
    Ph_DedicatedCnf_t c{4, 0, 0, 0, 0, L1_CAUSE_REFUSED, 0};
    l1s_Send(s_msg->s_Transmitter, PH_DEDICATED_CNF, &c, sizeof c);
    return S_SAME;
  }
  const bool traffic = (p.MapConf & L1_MAP_TRAFFIC) != 0;
  L1Request& r = s_l1a.req;
  L1Channel chan = r.chan;
  // With a starting time and frequencies before it, the channel takes those until then.
  L1Channel before = r.chan;
  const bool two = p.StartTime != 0xFFFF && p.FreqBefore.Maio != 0xFF;
  // A description that names no channel is refused, the channel running (if any) going on.
  if (!freq_of(p.Freq, &chan) || (two && !freq_of(p.FreqBefore, &before)) || p.TimeSlot > 7) {
    tra1_3trace(L1_PROCESS, "PH_DEDICATED_REQ: %u carriers, MapConf 0x%02X, timeslot %u not taken", p.Freq.NbFreq,
                p.MapConf, p.TimeSlot);
    Ph_DedicatedCnf_t c{4, 0, 0, 0, 0, L1_CAUSE_REFUSED, 0};
    l1s_Send(s_msg->s_Transmitter, PH_DEDICATED_CNF, &c, sizeof c);
    return S_SAME;
  }
  r.arfcn = p.Arfcn;
  r.chan = two ? before : chan;
  const bool half = (p.MapConf & L1_MAP_HALF) != 0;
  r.chan.kind = traffic ? (half ? L1K_TCHH : L1K_TCHF) : (p.TimeSlot == 0 ? L1K_SDCCH4 : L1K_SDCCH8);
  r.chan.bcch = p.Arfcn;
  r.chan.tn = p.TimeSlot;
  r.chan.sub = p.Scn;
  r.chan.tsc = static_cast<u8>(p.Tsc & 7u);
  r.tx_power = static_cast<u8>(p.TxPower & 0x1Fu);
  r.ta = p.TimAdv == 0xFF ? 0 : static_cast<u8>(p.TimAdv & 0x3Fu);
  r.rlt = rlt_blocks(p.Rlt);
  r.chan_mode = static_cast<u8>(p.MapConf >> 2);
  // A handover (the target is another cell): access bursts first, four when the cells are
  // synchronised, else until PH_HO_END_REQ.
  const bool handover = dedicated && p.Arfcn != s_l1a.req_bcch;
  r.handover = handover ? ((p.ActMode & L1_ACT_SYNC_MASK) == 0 ? 0xFF : 4) : 0;
  r.ho_ref = p.HandoRef;
  r.client = s_msg->s_Transmitter;
  r.work = L1W_DEDI;
  s_l1a.req_bcch = p.Arfcn;
  l1s_SetDedicated(r);
  if (two) {
    chan.kind = r.chan.kind;
    chan.bcch = r.chan.bcch;
    chan.tn = r.chan.tn;
    chan.sub = r.chan.sub;
    chan.tsc = r.chan.tsc;
    l1s_ModAlloc(chan, false, p.StartTime, false, s_msg->s_Transmitter);
    r.chan = chan;
  }
  if (p.CiphMode != 2) l1s_SetCiphering(p.CiphMode == 1 ? 1 : 0, p.CiphAlgo, p.CiphKey);
  return S_DEDICATED;
}

u8 on_ho_end() {
  Ph_HoEndReq_t p{};
  if (!body(&p)) return S_SAME;
  l1s_HandoverEnd(p.TimAdv);
  return S_SAME;
}

u8 on_reestab() {
  u16 bcch = 0xFFFF;
  const bool ok = l1s_Reestablish(&bcch);
  if (ok) s_l1a.req_bcch = bcch;
  send_result(PH_REESTAB_CNF, ok ? 0 : 1);
  return S_SAME;
}

u8 on_mod_sysinfo() {
  Ph_ModSysinfoReq_t p{};
  if (!body(&p)) return S_SAME;
  if (p.Rlt != 0xFF) l1s_SetRlt(rlt_blocks(p.Rlt));
  return S_SAME;
}

u8 on_mod_alloc() {
  Ph_ModAllocReq_t p{};
  if (!body(&p)) return S_SAME;
  L1Channel c = s_l1a.req.chan;
  const bool keep = p.Freq.Maio == 0xFF;
  if (!keep && !freq_of(p.Freq, &c)) {
    tra1_3trace(L1_PROCESS, "PH_MOD_ALLOC_REQ: %u carriers, MAIO %u, HSN %u not taken", p.Freq.NbFreq, p.Freq.Maio, p.Freq.Hsn);
    send_result(PH_MOD_ALLOC_CNF, 4);
    return S_SAME;
  }
  if (p.Tsc != 0xFF) c.tsc = static_cast<u8>(p.Tsc & 7u);  // 0xFF: not set, kept
  s_l1a.req.chan = c;
  l1s_ModAlloc(c, keep, p.StartTime, true, s_msg->s_Transmitter);
  return S_SAME;
}

u8 on_mod_channel() {
  Ph_ModChannelReq_t p{};
  if (!body(&p)) return S_SAME;
  const u8 mode = static_cast<u8>(p.MapConf >> 2);
  const L1Channel& c = s_l1a.req.chan;
  if (c.nb_freq > 1 && (p.Maio >= c.nb_freq || p.Hsn > 63)) {
    tra1_3trace(L1_PROCESS, "PH_MOD_CHANNEL_REQ: MAIO %u, HSN %u outside the allocation", p.Maio, p.Hsn);
    return S_SAME;
  }
  const u8 tsc = p.Tsc == 0xFF ? c.tsc : static_cast<u8>(p.Tsc & 7u);  // 0xFF: not set, kept
  if (l1s_ModChannel(tsc, p.Maio, p.Hsn, mode)) {
    s_l1a.req.chan_mode = mode;
    s_l1a.req.chan.tsc = tsc;
    if (c.nb_freq > 1) {
      s_l1a.req.chan.maio = p.Maio;
      s_l1a.req.chan.hsn = p.Hsn;
    }
  }
  return S_SAME;
}

u8 on_test_mode() {
  Ph_TestModeReq_t p{};
  if (!body(&p)) return S_SAME;
  const bool ok = l1s_TestLoop(p.Mode);
  tra1_3trace(L1_PROCESS, "test loop 0x%04X%s", p.Mode, ok ? "" : ": no traffic channel");
  send_result(PH_TEST_MODE_CNF, ok ? 0 : 1);
  return S_SAME;
}

// Outside dedicated mode: no channel to change.
u8 on_mod_alloc_refused() {
  send_result(PH_MOD_ALLOC_CNF, 4);
  return S_SAME;
}

u8 on_test_mode_refused() {
  send_result(PH_TEST_MODE_CNF, 1);
  return S_SAME;
}

u8 on_ciphering() {
  Ph_CipheringReq_t p{};
  if (!body(&p)) return S_SAME;
  l1s_SetCiphering(p.CiphMode == 1 ? 1 : 0, p.CiphAlgo, p.CiphKey);
  tra1_3trace(L1_PROCESS, "ciphering %s, algorithm %u", p.CiphMode == 1 ? "on" : "off", p.CiphAlgo);
  return S_SAME;
}

u8 on_enhanced() {
  Ph_EnhancedMeasReq_t p{};
  if (!body(&p)) return S_SAME;
  l1s_SetEnhanced(p.StartEnhancedMeas & 1u);
  return S_SAME;
}

u8 on_smscb_read() {
  Ph_SmscbReadReq_t p{};
  if (!body(&p)) return S_SAME;
  L1Channel c{};
  if (!freq_of(p.Freq, &c) || p.TimeSlot > 7) {
    tra1_3trace(L1_PROCESS, "PH_SMSCB_READ_REQ: %u carriers, timeslot %u not taken", p.Freq.NbFreq, p.TimeSlot);
    return S_SAME;
  }
  u8 slots = 0;
  if (p.NbSlots == 255) {
    slots = 0xFF;
  } else {
    for (u32 i = 0; i < p.NbSlots && i < 8; ++i) slots = static_cast<u8>(slots | 1u << (p.Slots[i] & 7u));
  }
  c.kind = p.ChanType == 1 ? L1K_SDCCH8 : L1K_SDCCH4;
  c.bcch = s_l1a.req.arfcn;
  c.tn = p.TimeSlot;
  c.sub = p.Scn;
  c.tsc = static_cast<u8>(p.Tsc & 7u);
  l1s_Cbch(&c, slots, s_msg->s_Transmitter);
  return S_SAME;
}

u8 on_smscb_skip() {
  l1s_CbchSkip();
  return S_SAME;
}

u8 on_smscb_stop() {
  l1s_Cbch(nullptr, 0, s_msg->s_Transmitter);
  return S_SAME;
}

// ---- the state table ---------------------------------------------------------------------------
struct Row {
  t_OperationType op;
  u8 (*handler)();
};
constexpr Row kEveryState[] = {
    {PH_INIT_REQ, on_init},           {PH_POWER_REQ, on_power},         {PH_IS_BCCH_REQ, on_is_bcch},
    {PH_IDLE_REQ, on_idle},           {PH_SYS_DECODE_REQ, on_sys_decode}, {PH_MULTI_CTX_REQ, on_multi_ctx},
    {PH_FULL_CCCH_REQ, on_full_ccch}, {PH_MOD_ALLOC_REQ, on_mod_alloc_refused}, {PH_TEST_MODE_REQ, on_test_mode_refused},
};
constexpr Row kAccess[] = {{PH_STOP_RACH_REQ, on_stop_rach}};
constexpr Row kDedicated[] = {
    {PH_DEDICATED_REQ, on_dedicated}, {PH_HO_END_REQ, on_ho_end},       {PH_REESTAB_REQ, on_reestab},
    {PH_MOD_SYSINFO_REQ, on_mod_sysinfo}, {PH_CIPHERING_REQ, on_ciphering}, {PH_ENHANCED_MEAS_REQ, on_enhanced},
    {PH_MOD_ALLOC_REQ, on_mod_alloc},     {PH_MOD_CHANNEL_REQ, on_mod_channel}, {PH_TEST_MODE_REQ, on_test_mode},
};
constexpr Row kIdle[] = {{PH_DEDICATED_REQ, on_dedicated},
                                 {PH_SMSCB_READ_REQ, on_smscb_read},
                                 {PH_SMSCB_SKIP_REQ, on_smscb_skip},
                                 {PH_SMSCB_STOP_REQ, on_smscb_stop}};

void change_state(u8 next) {
  if (next == S_SAME || next == s_l1a.state) return;
  tra1_3trace(L1_PROCESS, "L1 %s -> %s", kStateNames[s_l1a.state], kStateNames[next]);
  s_l1a.state = next;
}

void dispatch(const t_MsgHeader* m) {
  s_msg = m;
  const t_OperationType op = m->v_OperationType;
  if (s_l1a.state == S_ACCESS) {
    for (const Row& r : kAccess) {
      if (r.op == op) return change_state(r.handler());
    }
  }
  if (s_l1a.state == S_DEDICATED) {
    for (const Row& r : kDedicated) {
      if (r.op == op) return change_state(r.handler());
    }
  }
  if (s_l1a.state == S_IDLE || s_l1a.state == S_ACCESS) {
    for (const Row& r : kIdle) {
      if (r.op == op) return change_state(r.handler());
    }
  }
  for (const Row& r : kEveryState) {
    if (r.op == op) return change_state(r.handler());
  }
  tra1_3trace(L1_PROCESS, "L1{%s} 0x%04X from 0x%04X not expected", kStateNames[s_l1a.state], op, m->s_Transmitter);
}

}  // namespace

const t_NameRow a_l1a_PrimitiveNames[40] = {
    {PH_POWER_IND, "PH_POWER_IND"},         {PH_IDLE_MEASURE_IND, "PH_IDLE_MEASURE_IND"},
    {PH_DEDI_MEASURE_IND, "PH_DEDI_MEASURE_IND"}, {PH_DATA_IND, "PH_DATA_IND"},
    {PH_CCCH_IND, "PH_CCCH_IND"},           {PH_BSIC_IND, "PH_BSIC_IND"},
    {PH_ALOHA_IND, "PH_ALOHA_IND"},         {PH_ERROR_IND, "PH_ERROR_IND"},
    {PH_SYNC_ERROR_IND, "PH_SYNC_ERROR_IND"}, {PH_SMSCB_DATA_IND, "PH_SMSCB_DATA_IND"},
    {PH_IDLE_CNF, "PH_IDLE_CNF"},           {PH_FULL_CCCH_CNF, "PH_FULL_CCCH_CNF"},
    {PH_DEDICATED_CNF, "PH_DEDICATED_CNF"}, {PH_REESTAB_CNF, "PH_REESTAB_CNF"},
    {PH_MOD_ALLOC_CNF, "PH_MOD_ALLOC_CNF"}, {PH_STOP_RACH_CNF, "PH_STOP_RACH_CNF"},
    {PH_TEST_MODE_CNF, "PH_TEST_MODE_CNF"}, {PH_SYS_DECODE_REQ, "PH_SYS_DECODE_REQ"},
    {PH_POWER_REQ, "PH_POWER_REQ"},         {PH_INIT_REQ, "PH_INIT_REQ"},
    {PH_IS_BCCH_REQ, "PH_IS_BCCH_REQ"},     {PH_IDLE_REQ, "PH_IDLE_REQ"},
    {PH_FULL_CCCH_REQ, "PH_FULL_CCCH_REQ"}, {PH_DEDICATED_REQ, "PH_DEDICATED_REQ"},
    {PH_HO_END_REQ, "PH_HO_END_REQ"},       {PH_REESTAB_REQ, "PH_REESTAB_REQ"},
    {PH_MOD_SYSINFO_REQ, "PH_MOD_SYSINFO_REQ"}, {PH_MOD_CHANNEL_REQ, "PH_MOD_CHANNEL_REQ"},
    {PH_MOD_ALLOC_REQ, "PH_MOD_ALLOC_REQ"}, {PH_MULTI_CTX_REQ, "PH_MULTI_CTX_REQ"},
    {PH_DATA_REQ, "PH_DATA_REQ"},           {PH_CIPHERING_REQ, "PH_CIPHERING_REQ"},
    {PH_SMSCB_READ_REQ, "PH_SMSCB_READ_REQ"}, {PH_SMSCB_STOP_REQ, "PH_SMSCB_STOP_REQ"},
    {PH_SMSCB_SKIP_REQ, "PH_SMSCB_SKIP_REQ"}, {PH_TEST_MODE_REQ, "PH_TEST_MODE_REQ"},
    {PH_STOP_RACH_REQ, "PH_STOP_RACH_REQ"}, {PH_PAGE_MODE_IND, "PH_PAGE_MODE_IND"},
    {PH_ENHANCED_MEAS_REQ, "PH_ENHANCED_MEAS_REQ"}, {PH_ENHANCED_MEAS_IND, "PH_ENHANCED_MEAS_IND"},
};

const t_ProcessNames s_NAMES_L1 = {"L1", {}, a_l1a_PrimitiveNames, {}};

void l1a0_2AsynchTask() {
  l1s_InitData();
  l1s_InitWork();
  s_l1a = L1aData{S_NULL, L1Request{}, 0xFFFF};
  din3_SetFrameNumberSource(l1s9_43GetFn);
  for (;;) {
    t_RtkObject obj{};
    if (RtkReceive(L1_TASK, &obj) != RTK_OK) continue;
    if (obj.v_TypeOfObj != RTK_OBJ_MESSAGE) continue;
    t_MsgHeader* m = obj.u_ReceivedObj.p_MessageAddress;
    dispatch(m);
    RtkReleaseMemory(m);
  }
}
