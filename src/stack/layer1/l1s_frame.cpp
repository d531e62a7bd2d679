// Layer 1's frame routine: once in every TDMA frame (the hardware layer's FINT0 function)
// it reads the results of earlier frames and plans the next frame with the hardware layer's
// burst, block and mode controls. It keeps the frame number: the routine's own count until
// a serving cell is synchronised, then the serving cell's.
//
// The work comes from layer 1's process (l1s_internal.h): a power scan, the search of a
// carrier's FCCH and SCH, its BCCH, idle mode on its paging blocks with measurements and
// sleep between them, or the full CCCH with access bursts. Indications go to the client
// from here (the frame interrupt may send messages).
//
// Timing: the routine of frame n programs frame n + 1 (the network's `nfn`); a result is
// read `v_ResultDelay` frames after the frame its control ran in. While the power manager sleeps for layer 1
// the routine does not run: the frames it asked to skip are added to its count when it
// runs again.
#include <cstring>

#include "hwlayer/hwlsyn_ctrl.h"
#include "kernel/rtk.h"
#include "l1s_channels.h"
#include "l1s_internal.h"
#include "layer1/l1s.h"
#include "power/dpw_pm.h"
#include "trace/trace.h"

u8 v_l1s_Mode = 0;
u8 v_l1s_FoiStabilized = 0;
u16 v_l1a_LockedCell = 0;
u8 v_l1a_LockedRxlev = 0;
// LAPDm's side of the data path: LAPDm sets them (its queues, its call-backs).
t_RtkQueue* l1_MainSapi0Queue = nullptr;
t_RtkQueue* l1_Sapi3Queue = nullptr;
t_MsgHeader* l1_AssocSapi0Buffer = nullptr;
t_l1s_CalcInstance p_l1s_CalcInstance = nullptr;
t_l1s_StartTimer p_l1s_StartTimer = nullptr;

namespace {

// Where the control-channel bursts, the searches and the power measurements go. Bursts of
// type 0 (a traffic channel's SACCH, whose block spans four multiframes) take window 1, so
// that the FACCH blocks between them (window 0) do not break into the block.
constexpr u8 kWindowTable[16] = {1, 1, 1, 0, 0, 0, 0, 0, 7, 6, 5, 4, 3, 2, 1, 0};
constexpr u8 kSacchTType = 0;
constexpr u16 kRxStart = 25;              // quarter bits: a timeslot-0 window
constexpr u16 kSearchStart = 3;           // the FCCH search's window opens at the frame start
constexpr u16 kSearchStop = 50;
constexpr u16 kRachStart = 3 * 625 + 37;  // uplink timeslot 0: three slots behind the downlink
constexpr u16 kSlotQb = 625;              // quarter bits of a timeslot
constexpr u32 kPowerSamples = 5;          // per carrier, 11 frames apart: one falls on a busy frame
constexpr u32 kPowerSpacing = 11;
constexpr u32 kSearchFrames = 40;         // frames to find a FCCH (one comes every 10 or 11)
constexpr u32 kSearchRoom = 30;           // frames free of paging a neighbour's search needs
constexpr u32 kSyncTries = 3;
// The DSP shows a FCCH found in the frame after it, the frame of the SCH that follows it;
// the SCH's own result is there a frame later.
constexpr u32 kSchBeforeFchSeen = 0;
constexpr u32 kSchReadyAfterFchSeen = 1;
constexpr u32 kReadsMax = 8;
constexpr u8 kNoLevel = 0xFF;

enum ReadKind : u8 { RD_FREE, RD_POWER, RD_FCH_STOP, RD_BLOCK, RD_DEDI_BLOCK, RD_DEDI_BURST, RD_CBCH };
enum PowerFor : u8 { PW_SCAN, PW_SERVING, PW_CONTEXT };

struct Read {
  u8 kind;
  u32 due;  // the routine's frame in which the result is read
  t_hwlsyn_CtrlHeaderOutput h;
  u16 arfcn;
  u8 purpose;   // PowerFor; blocks: the channel type
  u16 index;    // scan carrier or context; blocks: Scn
  bool own;     // a CCCH block of the paging subchannel (its page mode counts)
};

struct Search {
  bool active;
  bool stopping;
  int ctx;        // -1 the serving carrier, else the context searched
  u16 arfcn;
  u32 started;
  u32 seen;       // the frame the FCCH showed in
  t_hwlsyn_CtrlHeaderOutput h;
};

struct BlockRx {
  bool active;
  u16 arfcn;
  u8 chan;
  u8 scn;
  u8 burst;
  u8 tn;
  u8 kind;   // RD_BLOCK or RD_DEDI_BLOCK
  u8 tsc;
  bool own;  // see Read
};

// The dedicated channel under way. Phases: the cell's carrier reached (a handover's target
// is searched first), the handover's access bursts, then the channel both ways.
enum DediPhase : u8 { DP_REACH, DP_ACCESS, DP_RUN };
struct Dedicated {
  u8 phase;
  bool confirmed;        // PH_DEDICATED_CNF sent
  u8 ho_bursts;          // access bursts still to send (0xFF: until PH_HO_END_REQ)
  s16 rl_counter;        // radio link counter S (TS 45.008 5.2)
  bool rl_lost;
  u8 ta;                 // timing advance in use
  u8 power;              // power control level in use
  u8 tx_left;            // bursts of the uplink block under way
  u8 tx_chan;
  bool facch_pending;    // a FACCH block to hand the DSP in this frame
  u8 facch[23];
  u8 last_sacch_sapi;    // SAPI of the last SACCH frame sent (SAPI 3 alternates on TCH)
  bool sacch_rx;         // a traffic channel's SACCH block being received (from its first burst)
  bool sacch_tx;         // ... being sent
  // the 104-frame period
  u32 lev_sum, lev_n;
  u32 sub_lev_sum, sub_lev_n;
  u32 qual_sum, qual_n;
  u32 sub_qual_sum, sub_qual_n;
  u32 blocks;
  // the channel before a handover, for PH_REESTAB_REQ
  bool old_valid;
  L1Request old;
  u32 old_offset;
  u8 old_bsic;
  u8 old_ta;
  u8 old_power;
};

struct Routine {
  L1Request w;
  u32 frame;           // frames counted by the routine
  u32 skip;            // frames asleep to add at the next run
  bool synced;         // serving carrier synchronised
  u32 offset;          // fn = frame + offset (the last serving cell's timing)
  u16 serving;         // the carrier synchronised to
  u8 bsic;
  bool idle_started;   // the hardware layer's idle mode (window table) is set
  bool early_given;    // the early-results call-back is the hardware layer's
  Read reads[kReadsMax];
  Search search;
  BlockRx block;
  // power scan
  u32 scan_step;
  u8 scan_level[L1_POWER_MAX];
  // measurements
  L1Context ctx[L1_CTX_MAX];
  u8 serving_level[4];
  u8 serving_samples;
  u32 next_ctx;        // round robin of the contexts measured
  u32 pages_read;
  u8 measure_slot;     // which of the frames before the block this is
  // random access
  u8 rach_left;
  u32 rach_wait;       // RACH slots before the next burst
  u32 random;
  Dedicated d;
  // cell broadcast: the CBCH and the slots of its 8-multiframe cycle read
  bool cbch_on;
  L1Channel cbch;
  u8 cbch_slots;       // bit n: slot n
  bool cbch_skipping;  // the rest of the message under way is not read
};

Routine g;

// The frame number of a frame of the routine's count: the last serving cell's timing stays
// when its synchronisation is given up, so that the number never jumps back.
u32 fn_of(u32 frame) { return (frame % L1S_HYPERFRAME + g.offset) % L1S_HYPERFRAME; }

u8 band_of(u16 arfcn) {
  if ((arfcn & 0x8000u) != 0) return L1_BAND_PCS;
  if (arfcn >= 1 && arfcn <= 124) return L1_BAND_PGSM;
  if (arfcn == 0 || (arfcn >= 975 && arfcn <= 1023)) return L1_BAND_EGSM;
  if (arfcn >= 128 && arfcn <= 251) return L1_BAND_850;
  return L1_BAND_DCS;
}

t_hwlsyn_CtrlRfRx rx(u16 start, u16 arfcn, u8 burst = 0) {
  return t_hwlsyn_CtrlRfRx{start, arfcn, 0, band_of(arfcn), burst};
}

// The routine's random numbers: xorshift, seeded at every start, so runs repeat.
u32 next_random() {
  u32 x = g.random;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  g.random = x;
  return x;
}

void add_read(u8 kind, const t_hwlsyn_CtrlHeaderOutput& h, u16 arfcn, u8 purpose, u16 index, bool own = false) {
  for (Read& r : g.reads) {
    if (r.kind != RD_FREE) continue;
    // The control runs in the next frame; its result is there `delay` frames after that.
    r = Read{kind, g.frame + 1 + h.v_ResultDelay, h, arfcn, purpose, index, own};
    return;
  }
  tra1_3trace(L1_PROCESS, "no room for a read: dropped");
}

bool reads_pending() {
  for (const Read& r : g.reads) {
    if (r.kind != RD_FREE) return true;
  }
  return false;
}

void start_idle_mode() {
  if (g.idle_started) return;
  t_hwlsyn_CtrlStartIdle idle{{kWindowTable, 0}};
  hwlsyn4_0CtrlStartIdle(&idle);
  g.idle_started = true;
}

// ---- levels ------------------------------------------------------------------------------------
void push_level(u8* levels, u8* samples, u8 level) {
  const u32 n = s_l1s_Schedule.near_samples;
  if (*samples < n) {
    levels[(*samples)++] = level;
    return;
  }
  for (u32 i = 1; i < n; ++i) levels[i - 1] = levels[i];
  levels[n - 1] = level;
}

u8 mean_level(const u8* levels, u8 samples) {
  if (samples == 0) return kNoLevel;
  u32 sum = 0;
  for (u32 i = 0; i < samples; ++i) sum += levels[i];
  return static_cast<u8>((sum + samples / 2) / samples);
}

bool reported(u16 arfcn) { return v_l1a_LockedCell == 0 || v_l1a_LockedCell == arfcn; }

void measure(u16 arfcn, u8 purpose, u16 index) {
  t_hwlsyn_CtrlPowerMeasure m{};
  m.s_RfRx = rx(kRxStart, arfcn);
  hwlsyn2_0CtrlPowerMeasure(&m);
  add_read(RD_POWER, m.s_Header, arfcn, purpose, index);
}

void send_power_ind() {
  static Ph_PowerInd_t ind;  // too large for the interrupt stack
  ind = Ph_PowerInd_t{};
  ind.FreqBand = g.w.band;
  u32 n = 0;
  for (u32 i = 0; i < g.w.n_carriers; ++i) {
    if (!reported(g.w.carriers[i])) continue;
    ind.Meas[n++] = Measure_t{g.w.carriers[i], g.scan_level[i], 0};
  }
  ind.NbMeas = static_cast<u16>(n);
  l1s_Send(g.w.client, PH_POWER_IND, &ind, offsetof(Ph_PowerInd_t, Meas) + n * sizeof(Measure_t));
  tra1_3trace(L1_PROCESS, "power scan done: %u carriers", unsigned(n));
  g.w.work = L1W_NONE;
}

void send_measure_ind() {
  Ph_IdleMeasureInd_t ind{};
  ind.Arfcn = g.w.arfcn;
  ind.RxLev = reported(g.w.arfcn) ? mean_level(g.serving_level, g.serving_samples) : kNoLevel;
  u32 n = 0;
  for (const L1Context& c : g.ctx) {
    if (c.arfcn == 0xFFFF || c.samples == 0 || !reported(c.arfcn)) continue;
    ind.Meas[n++] = Measure_t{c.arfcn, mean_level(c.level, c.samples), 0};
  }
  ind.NbMeas = static_cast<u8>(n);
  l1s_Send(g.w.client, PH_IDLE_MEASURE_IND, &ind, offsetof(Ph_IdleMeasureInd_t, Meas) + n * sizeof(Measure_t));
}

// ---- reads ---------------------------------------------------------------------------------------
void read_power(const Read& r) {
  t_hwlsyn_ReadPowerMeasure p{r.h.v_CtrlId, r.h.v_AgcRef, r.h.v_RxWinNumber, 0};
  hwlsyn2_1ReadPowerMeasure(&p);
  const u8 level = l1s_RxLev(static_cast<s16>(p.v_Power - p.v_AgcRef));
  if (r.purpose == PW_SCAN) {
    if (r.index < g.w.n_carriers && level > g.scan_level[r.index]) g.scan_level[r.index] = level;
  } else if (r.purpose == PW_SERVING) {
    push_level(g.serving_level, &g.serving_samples, level);

  } else if (r.index < L1_CTX_MAX && g.ctx[r.index].arfcn == r.arfcn) {
    push_level(g.ctx[r.index].level, &g.ctx[r.index].samples, level);
  }
}

void send_dedicated_cnf(u8 result, u8 cause) {
  Ph_DedicatedCnf_t c{};
  c.Result = result;
  c.Cause = cause;
  l1s_Send(g.w.client, PH_DEDICATED_CNF, &c, sizeof c);
  tra1_3trace(L1_PROCESS, "PH_DEDICATED_CNF: result %u, cause %u", result, cause);
}

u32 sch_fn(u16 t1, u8 t2, u8 t3p) {
  const u32 t3 = 10u * t3p + 1u;
  return 51u * 26u * t1 + 51u * ((t3 + 26u - t2) % 26u) + t3;
}

void search_done(bool found, const t_hwlsyn_ReadFchStop& s) {
  Search& se = g.search;
  se.active = false;
  const u32 sch_frame = se.seen - kSchBeforeFchSeen;
  if (se.ctx < 0) {
    if (se.arfcn != g.w.arfcn) return;  // a carrier RR no longer asks for
    if (!found && g.w.work == L1W_DEDI) {
      // The handover's target cell is not there: RR decides (back with PH_REESTAB_REQ).
      tra1_3trace(L1_PROCESS, "no synchronisation on the new cell %u", se.arfcn);
      send_dedicated_cnf(2, L1_CAUSE_HANDOVER_FAILURE);
      g.w.work = L1W_NONE;
      return;
    }
    if (!found) {
      Ph_SyncErrorInd_t e{se.arfcn};
      l1s_Send(g.w.client, PH_SYNC_ERROR_IND, &e, sizeof e);
      tra1_3trace(L1_PROCESS, "no synchronisation on %u", se.arfcn);
      g.w.work = L1W_NONE;
      return;
    }
    const u32 fn = sch_fn(s.v_T1, s.v_T2, s.v_T3P);
    g.offset = (fn + L1S_HYPERFRAME - sch_frame % L1S_HYPERFRAME) % L1S_HYPERFRAME;
    g.synced = true;
    g.serving = se.arfcn;
    g.bsic = s.v_Bsic;
    v_l1s_FoiStabilized = 1;
    tra1_3trace(L1_PROCESS, "synchronised on %u: BSIC %u, FN %u", se.arfcn, s.v_Bsic, unsigned(fn));
    if (g.w.work == L1W_DEDI) return;
    Ph_BsicInd_t b{se.arfcn, s.v_Bsic, 0};
    l1s_Send(g.w.client, PH_BSIC_IND, &b, sizeof b);
    if (g.w.work == L1W_SYNC) g.w.work = L1W_BCCH;
    return;
  }
  L1Context& c = g.ctx[se.ctx];
  if (c.arfcn != se.arfcn) return;  // removed meanwhile
  if (found) {
    c.synced = 1;
    c.bsic = s.v_Bsic;
  } else if (++c.tries < kSyncTries) {
    return;
  }
  if (!reported(c.arfcn)) return;
  Ph_BsicInd_t b{c.arfcn, found ? s.v_Bsic : static_cast<u8>(0xFF), static_cast<u8>(found ? 0 : 1)};
  l1s_Send(g.w.client, PH_BSIC_IND, &b, sizeof b);
  if (!found) {
    c.synced = 1;  // reported as failed: no more tries
    c.bsic = 0xFF;
  }
}

void read_fch_stop(const Read& r) {
  t_hwlsyn_ReadFchStop s{};
  s.v_CtrlId = r.h.v_CtrlId;
  s.v_RxWinNumber = r.h.v_RxWinNumber;
  hwlsyn2_10ReadFchStop(&s);
  // The FCCH flag was taken by the search's own read: the SCH decides.
  search_done(s.v_ErrorFlag == 0 && g.search.seen != 0, s);
}

u8 page_mode_of(const u8* data) {
  // Paging requests and immediate assignments: the page mode in the low bits of octet 3.
  const u8 type = data[2];
  if (type == 0x21 || type == 0x22 || type == 0x24 || type == 0x3F || type == 0x39 || type == 0x3A) return data[3] & 3u;
  return 3;  // no page mode in this message: "same as before"
}

void read_block(const Read& r) {
  u8 data[24] = {};
  t_hwlsyn_ReadRxCchBlock b{data, r.h.v_CtrlId, r.h.v_RxWinNumber, 0, 0, 0, false};
  hwlsyn3_3ReadRxCchBlock(&b);
  Ph_CcchInd_t ind{};
  ind.ChanType = r.purpose;
  ind.Scn = static_cast<u8>(r.index);
  std::memcpy(ind.Data, data, sizeof ind.Data);
  ind.Bfi = b.v_ErrorFlag ? 1 : 0;
  ind.Arfcn = r.arfcn;
  l1s_Send(g.w.client, PH_CCCH_IND, &ind, sizeof ind);
  tra1_3trace(L1_PROCESS, "PH_CCCH_IND: channel %u, block %u on %u%s", ind.ChanType, ind.Scn, ind.Arfcn,
              ind.Bfi != 0 ? ", bad frame" : "");
  if (ind.Bfi != 0) return;
  const bool bcch = r.purpose == L1_CHAN_BCCH_NORM || r.purpose == L1_CHAN_BCCH_EXT;
  if (bcch && (g.w.work == L1W_IDLE || g.w.work == L1W_BCCH) && r.arfcn == g.w.arfcn) {
    l1s_SiReceived(g.w.si, data);
  } else if (r.purpose == L1_CHAN_BCCH_NORM && g.w.work == L1W_IDLE) {
    for (L1Context& c : g.ctx) {
      if (c.arfcn == r.arfcn) c.si_read = static_cast<u8>(c.si_read | (1u << (r.index & 7u)));
    }
  }
  // The page mode counts in the blocks of the paging subchannel only (TS 44.018
  // 3.3.2.1.1), not in those read besides in extended paging or a reorganisation.
  if (r.purpose == L1_CHAN_CCCH && g.w.work == L1W_IDLE && r.own) {
    const u8 mode = page_mode_of(data);
    if (mode != 3 && mode != g.w.page_mode) {
      g.w.page_mode = mode;
      Ph_PageModeInd_t p{mode};
      l1s_Send(g.w.client, PH_PAGE_MODE_IND, &p, sizeof p);
      tra1_3trace(L1_PROCESS, "page mode %u", mode);
    }
  }
}


// ---- the dedicated channel: received blocks -----------------------------------------------------
constexpr u8 kRadioLinkLost = 16;  // PH_ERROR_IND: the radio link timed out


// The radio link counter (TS 45.008 5.2): down by 1 for each SACCH block lost, up by 2 for
// each decoded one, never above its start; at 0 the link is lost.
void radio_link(bool decoded) {
  Dedicated& d = g.d;
  const s16 top = static_cast<s16>(g.w.rlt);
  if (decoded) {
    d.rl_counter = static_cast<s16>(d.rl_counter + 2 > top ? top : d.rl_counter + 2);
    return;
  }
  if (d.rl_lost || --d.rl_counter > 0) return;
  d.rl_lost = true;
  Ph_ErrorInd_t e{kRadioLinkLost};
  l1s_Send(g.w.client, PH_ERROR_IND, &e, sizeof e);
  tra1_3trace(L1_PROCESS, "radio link lost on %u", g.w.chan.arfcn);
}

// Full: every burst of the channel; sub: those of the SACCH (no DTX here, so the same set
// of frames the network sends in either case).
void read_dedi_burst(const Read& r) {
  t_hwlsyn_ReadRxNormalBurst p{};
  p.v_CtrlId = r.h.v_CtrlId;
  p.v_AgcRef = r.h.v_AgcRef;
  p.v_RxWinNumber = r.h.v_RxWinNumber;
  hwlsyn2_13ReadRxNormalBurst(&p);
  if (g.w.work != L1W_DEDI) return;
  const u8 level = l1s_RxLev(p.v_Power);  // the burst's power comes with its gain reference applied
  g.d.lev_sum += level;
  ++g.d.lev_n;
  if (r.purpose == L1_DATA_SACCH) {
    g.d.sub_lev_sum += level;
    ++g.d.sub_lev_n;
  }
}

void read_dedi_block(const Read& r) {
  u8 data[24] = {};
  t_hwlsyn_ReadRxCchBlock b{data, r.h.v_CtrlId, r.h.v_RxWinNumber, 0, 0, 0, false};
  hwlsyn3_3ReadRxCchBlock(&b);
  Dedicated& d = g.d;
  if (g.w.work != L1W_DEDI || d.phase != DP_RUN) return;
  // Window 1 (a traffic channel's SACCH) reports no quality (0xFFFF): a decoded block counts 0.
  const u8 qual = b.v_ErrorFlag ? 7 : (b.v_RxQual == 0xFFFF ? 0 : static_cast<u8>(b.v_RxQual > 7 ? 7 : b.v_RxQual));
  d.qual_sum += qual;
  ++d.qual_n;
  ++d.blocks;
  if (r.purpose == L1_DATA_SACCH) {
    d.sub_qual_sum += qual;
    ++d.sub_qual_n;
    radio_link(!b.v_ErrorFlag);
  }
  if (b.v_ErrorFlag) return;  // LAPDm gets decoded frames only
  if (r.purpose == L1_DATA_SACCH) {
    // The layer-1 header: the ordered power level and timing advance, in use from now on.
    d.power = data[0] & 0x1Fu;
    d.ta = data[1] & 0x3Fu;
  }
  Ph_DataInd_t ind{};
  ind.DataChanType = r.purpose;
  std::memcpy(ind.Data, data, sizeof ind.Data);
  ind.Bfi = 0;
  const u8 instance = p_l1s_CalcInstance != nullptr ? p_l1s_CalcInstance(&ind) : 0;
  if (instance > 1) return;  // 255: not LAPDm's
  l1s_Send(static_cast<t_ProcessIdentity>(instance << 8 | L1_LAPDM_PROCESS), PH_DATA_IND, &ind, sizeof ind);
}

void read_cbch(const Read& r) {
  u8 data[24] = {};
  t_hwlsyn_ReadRxCchBlock b{data, r.h.v_CtrlId, r.h.v_RxWinNumber, 0, 0, 0, false};
  hwlsyn3_3ReadRxCchBlock(&b);
  if (!g.cbch_on || b.v_ErrorFlag) return;
  Ph_SmscbDataInd_t ind{};
  ind.BlockType = data[0];
  std::memcpy(ind.Data, data + 1, sizeof ind.Data);
  ind.Arfcn = r.arfcn;
  ind.Slot = static_cast<u8>(r.index);
  l1s_Send(g.w.client, PH_SMSCB_DATA_IND, &ind, sizeof ind);
}

void do_reads() {
  for (Read& r : g.reads) {
    if (r.kind == RD_FREE || r.due > g.frame) continue;
    const Read now = r;
    r.kind = RD_FREE;
    if (now.due < g.frame) {
      // Never planned: the routine sleeps only with no result on its way.
      tra1_3trace(L1_PROCESS, "result of frame %u not read in time", unsigned(now.due));
      continue;
    }
    if (now.kind == RD_POWER) read_power(now);
    if (now.kind == RD_FCH_STOP) read_fch_stop(now);
    if (now.kind == RD_BLOCK) read_block(now);
    if (now.kind == RD_DEDI_BLOCK) read_dedi_block(now);
    if (now.kind == RD_DEDI_BURST) read_dedi_burst(now);
    if (now.kind == RD_CBCH) read_cbch(now);
  }
}

// ---- planning --------------------------------------------------------------------------------------
void start_search(int ctx, u16 arfcn) {
  g.search = Search{true, false, ctx, arfcn, g.frame, 0, {}};
  t_hwlsyn_CtrlStartSearchFch s{};
  s.s_RfRx = rx(kSearchStart, arfcn);
  s.v_SchImmediate = 1;
  hwlsyn2_4CtrlStartSearchFch(&s);
  g.search.h = s.s_Header;
}

// The search's result is read as its stop is programmed: the stop's window would take
// the place of the SCH already decoded.
void stop_search() {
  t_hwlsyn_CtrlStopSearchFch stop{};
  stop.s_RfRx = rx(kSearchStop, g.search.arfcn);
  hwlsyn2_5CtrlStopSearchFch(&stop);
  g.search.stopping = true;
  read_fch_stop(Read{RD_FCH_STOP, g.frame, g.search.h, g.search.arfcn, 0, 0, false});
}

// A running search: watches for its FCCH, stops once found or when out of time. True
// while the receiver is the search's.
bool step_search(u32 deadline) {
  Search& se = g.search;
  if (!se.active) return false;
  if (se.stopping) return true;
  t_hwlsyn_ReadFchSearch f{};
  f.v_CtrlId = se.h.v_CtrlId;
  f.v_RxWinNumber = se.h.v_RxWinNumber;
  hwlsyn2_6ReadFchSearch(&f);
  if (se.seen != 0) {
    if (g.frame >= se.seen + kSchReadyAfterFchSeen) stop_search();
  } else if (f.v_FbFound) {
    se.seen = g.frame;
  } else if (g.frame >= deadline) {
    stop_search();
  }
  return true;
}

void block_burst(u32 nfn) {
  BlockRx& b = g.block;
  if (b.burst == 0) {
    t_hwlsyn_CtrlRxStartCchBlock s{b.tsc, 1};
    hwlsyn3_0CtrlRxStartCchBlock(&s);
  }
  // A dedicated channel's or the CBCH's bursts on the carrier of their frame (hopping).
  u16 arfcn = b.arfcn;
  if (b.kind == RD_DEDI_BLOCK) arfcn = l1s_Carrier(g.w.chan, nfn);
  if (b.kind == RD_CBCH) arfcn = l1s_Carrier(g.cbch, nfn);
  t_hwlsyn_CtrlRxNormalBurst nb{};
  nb.s_RfRx = rx(static_cast<u16>(kRxStart + kSlotQb * b.tn), arfcn, b.burst);
  nb.v_NormalBurstType = 1;
  hwlsyn2_11CtrlRxNormalBurst(&nb);
  // A dedicated channel's level is its own bursts' (TS 45.008 8.1.3).
  if (b.kind == RD_DEDI_BLOCK) add_read(RD_DEDI_BURST, nb.s_Header, arfcn, b.chan, 0);
  if (++b.burst == 4) {
    t_hwlsyn_CtrlRxBlockResults res{};
    res.v_NormalBurstType = 1;
    hwlsyn3_2CtrlRxBlockResults(&res);
    add_read(b.kind, res.s_Header, b.arfcn, b.chan, b.scn, b.own);
    b.active = false;
  }
}

// A block of the serving carrier on timeslot tn (BCCH on 0, the CCCH on its group's).
void start_block(u8 chan, u8 scn, u32 nfn, u8 tn = 0, bool own = false) {
  start_idle_mode();
  g.block = BlockRx{true, g.w.arfcn, chan, scn, 0, tn, RD_BLOCK, static_cast<u8>(g.bsic & 7u), own};
  block_burst(nfn);
}

// The paging blocks, on the CCCH of the group RR named: the block of the paging group and,
// in extended paging, the one two blocks on in the paging cycle (PAGING_GROUP + 2); in
// paging reorganisation every other CCCH block as well.
enum PageKind : u8 { PG_NONE, PG_OWN, PG_EXTENDED, PG_OTHER };
u8 paging_block(u32 nfn, int* block) {
  const int b = l1s_CcchBlockAt(nfn % 51);
  *block = b;
  if (b < 0 || static_cast<u32>(b) >= l1s_CcchBlocks(g.w.ccch_conf)) return PG_NONE;
  if (g.w.no_multi >= 0xFE) return PG_NONE;
  const u8 other = g.w.page_mode == 2 ? PG_OTHER : PG_NONE;
  if (static_cast<u32>(b) < g.w.ag_res) return other;
  const u32 per_mf = l1s_CcchBlocks(g.w.ccch_conf) - g.w.ag_res;
  const u32 n = g.w.pa_mfrms * per_mf;
  const u32 mine = g.w.no_multi * per_mf + g.w.idx;
  const u32 here = ((nfn / 51) % g.w.pa_mfrms) * per_mf + (static_cast<u32>(b) - g.w.ag_res);
  if (here == mine) return PG_OWN;
  if (g.w.page_mode == 1 && here == (mine + 2) % n) return PG_EXTENDED;
  return other;
}

// The CBCH's blocks in idle mode: the slot (FN div 51 mod 8) asked for, unless the rest of
// the message under way is skipped (a message is four slots, from slot 0 or 4).
bool is_wanted_cbch(u32 nfn) {
  u8 chan = 0;
  if (!g.cbch_on || !l1s_DediBlockAt(g.cbch, nfn, false, &chan) || chan != L1_DATA_SDCCH) return false;
  const u32 slot = (nfn / 51) % 8;
  if (g.cbch_skipping && slot % 4 == 0) g.cbch_skipping = false;
  return !g.cbch_skipping && ((g.cbch_slots >> slot) & 1u) != 0;
}

// The serving carrier's BCCH block starting at nfn when system information ordered comes
// there: its channel type (L1_CHAN_BCCH_NORM or _EXT), else 0.
u8 wanted_bcch(u32 nfn) {
  const u32 tc = (nfn / 51) % 8;
  if (nfn % 51 == L1_BCCH_NORM_START && ((l1s_SiTcs(g.w.si, false) >> tc) & 1u) != 0) return L1_CHAN_BCCH_NORM;
  if (nfn % 51 == L1_BCCH_EXT_START && ((l1s_SiTcs(g.w.si, true) >> tc) & 1u) != 0) return L1_CHAN_BCCH_EXT;
  return 0;
}

// A synchronised near carrier whose SI3 (TC 2) or SI4 (TC 3) is still to be read: its
// BCCH block at nfn (the test network's cells keep one frame clock), when the serving
// cell's own block there is not wanted. The context's index, -1 when none.
int ncell_bcch_at(u32 nfn) {
  if (nfn % 51 != L1_BCCH_NORM_START) return -1;
  const u32 tc = (nfn / 51) % 8;
  if ((tc != 2 && tc != 3) || ((l1s_SiTcs(g.w.si, false) >> tc) & 1u) != 0) return -1;
  for (u32 i = 0; i < L1_CTX_MAX; ++i) {
    const L1Context& c = g.ctx[i];
    if (c.arfcn != 0xFFFF && c.near != 0 && c.synced != 0 && c.bsic != 0xFF && ((c.si_read >> tc) & 1u) == 0 &&
        reported(c.arfcn)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Frames from nfn to the next block the idle mode must read (0: nfn itself).
u32 frames_to_next_block(u32 nfn) {
  const u32 horizon = 51u * 9u;
  for (u32 d = 0; d < horizon; ++d) {
    const u32 f = (nfn + d) % L1S_HYPERFRAME;
    int b = 0;
    if (paging_block(f, &b) != PG_NONE || wanted_bcch(f) != 0 || ncell_bcch_at(f) >= 0) return d;
    const u32 slot = (f / 51) % 8;
    if (g.cbch_on && (!g.cbch_skipping || slot % 4 == 0) && ((g.cbch_slots >> slot) & 1u) != 0) {
      u8 chan = 0;
      if (l1s_DediBlockAt(g.cbch, f, false, &chan) && chan == L1_DATA_SDCCH) return d;
    }
  }
  return horizon;
}

int next_context_to_measure() {
  for (u32 i = 0; i < L1_CTX_MAX; ++i) {
    const u32 k = (g.next_ctx + i) % L1_CTX_MAX;
    if (g.ctx[k].arfcn != 0xFFFF && reported(g.ctx[k].arfcn)) {
      g.next_ctx = k + 1;
      return static_cast<int>(k);
    }
  }
  return -1;
}

int context_to_sync() {
  for (u32 i = 0; i < L1_CTX_MAX; ++i) {
    const L1Context& c = g.ctx[i];
    if (c.arfcn != 0xFFFF && c.near != 0 && c.synced == 0 && reported(c.arfcn)) return static_cast<int>(i);
  }
  return -1;
}

void plan_power() {
  const u32 per_block = kPowerSpacing * kPowerSamples;
  const u32 blocks = (g.w.n_carriers + kPowerSpacing - 1) / kPowerSpacing;
  if (g.scan_step >= blocks * per_block) {
    if (!reads_pending()) send_power_ind();
    return;
  }
  const u32 step = g.scan_step++;
  const u32 carrier = (step / per_block) * kPowerSpacing + step % kPowerSpacing;
  if (carrier < g.w.n_carriers) measure(g.w.carriers[carrier], PW_SCAN, static_cast<u16>(carrier));
}

void plan_bcch(u32 nfn) {
  if (g.block.active) {
    block_burst(nfn);
    return;
  }
  // Every block of BCCH normal; of BCCH extended those of the system information ordered.
  const u8 tc = static_cast<u8>((nfn / 51) % 8);
  if (nfn % 51 == L1_BCCH_NORM_START) {
    start_block(L1_CHAN_BCCH_NORM, tc, nfn);
  } else if (wanted_bcch(nfn) == L1_CHAN_BCCH_EXT) {
    start_block(L1_CHAN_BCCH_EXT, tc, nfn);
  }
}

void plan_idle(u32 nfn) {
  if (g.block.active) {
    block_burst(nfn);
    return;
  }
  // The group's paging blocks first, then the system information ordered (BCCH extended
  // takes the place of a CCCH block), then the other blocks of a reorganisation.
  int b = 0;
  const u8 page = paging_block(nfn, &b);
  const u8 bcch = wanted_bcch(nfn);
  if (page == PG_OWN || page == PG_EXTENDED || (page == PG_OTHER && bcch == 0)) {
    if (++g.pages_read % s_l1s_Schedule.report_every == 0) send_measure_ind();
    start_block(L1_CHAN_CCCH, static_cast<u8>(b), nfn, g.w.ccch_tn, page == PG_OWN);
    return;
  }
  if (bcch != 0) {
    start_block(bcch, static_cast<u8>((nfn / 51) % 8), nfn);
    return;
  }
  const int nc = ncell_bcch_at(nfn);
  if (nc >= 0) {
    start_idle_mode();
    g.block = BlockRx{true, g.ctx[nc].arfcn, L1_CHAN_BCCH_NORM, static_cast<u8>((nfn / 51) % 8), 0, 0, RD_BLOCK,
                      static_cast<u8>(g.ctx[nc].bsic & 7u), false};
    block_burst(nfn);
    return;
  }
  if (is_wanted_cbch(nfn)) {
    start_idle_mode();
    g.block = BlockRx{true, g.cbch.arfcn, 0, static_cast<u8>((nfn / 51) % 8), 0, g.cbch.tn, RD_CBCH, g.cbch.tsc, false};
    block_burst(nfn);
    return;
  }
  const u32 to_block = frames_to_next_block(nfn);
  // A near carrier not yet synchronised: searched where the paging leaves room.
  if (g.search.active) {
    (void)step_search(g.frame + (to_block > 2 ? to_block - 2 : 0));
    return;
  }
  const int sync = context_to_sync();
  if (sync >= 0 && to_block > kSearchRoom) {
    start_search(sync, g.ctx[sync].arfcn);
    return;
  }
  // The frames just before the block: the serving carrier and then the contexts measured.
  if (to_block <= s_l1s_Schedule.frames_before_page) {
    if (to_block == 1) {
      measure(g.w.arfcn, PW_SERVING, 0);
    } else {
      const int c = next_context_to_measure();
      if (c >= 0) measure(g.ctx[c].arfcn, PW_CONTEXT, static_cast<u16>(c));
    }
    return;
  }
  // Nothing until then: sleep, waking in time to plan the measurements.
  if (!reads_pending()) {
    const u32 sleep = to_block - s_l1s_Schedule.frames_before_page;
    if (sleep >= 3) {
      dpw0_1SetSleepTime(static_cast<u16>(sleep));
      g.skip = sleep - 1;  // the routine runs again in the frame `sleep` frames on
    }
  }
}

void plan_rach(u32 nfn) {
  if (g.w.send_rach == 0 || g.rach_left == 0 || !l1s_IsRachFrame(g.w.ccch_conf, nfn)) return;
  if (g.rach_wait > 0) {
    --g.rach_wait;
    return;
  }
  const u8 t = a_l1s_TxInteger[g.w.tx_integer & 0xFu];
  const u8 s = l1s_SpreadS(t, g.w.ccch_conf == 1);
  const u16 mask = static_cast<u16>((1u << g.w.rand_size) - 1u);
  const u16 ref = static_cast<u16>((g.w.burst_data & ~mask) | (next_random() & mask));
  t_hwlsyn_CtrlSetTxPower power{{{g.w.rach_pw, g.w.rach_pw, g.w.rach_pw, g.w.rach_pw}, band_of(g.w.arfcn)}};
  hwlsyn5_0CtrlSetTxPower(&power);
  // The RACH of the CCCH group's timeslot.
  t_hwlsyn_CtrlTxAccessBurst a{{static_cast<u16>(kRachStart + kSlotQb * g.w.ccch_tn), g.w.arfcn, band_of(g.w.arfcn)}, ref,
                               g.bsic, 0, g.w.burst_type};
  hwlsyn2_15CtrlTxAccessBurst(&a);
  --g.rach_left;
  g.rach_wait = s + next_random() % t;
  Ph_AlohaInd_t al{nfn, ref};
  l1s_Send(g.w.client, PH_ALOHA_IND, &al, sizeof al);
  tra1_3trace(L1_PROCESS, "access burst 0x%02X in %u, %u left", ref, unsigned(nfn), g.rach_left);
}

// A frame's resources go to the sequencer in time order: the downlink burst of timeslot 0
// first, then the access burst three timeslots later.
void plan_ccch(u32 nfn) {
  if (g.block.active) {
    block_burst(nfn);
  } else {
    const int b = l1s_CcchBlockAt(nfn % 51);
    if (b >= 0 && static_cast<u32>(b) < l1s_CcchBlocks(g.w.ccch_conf)) {
      start_block(L1_CHAN_CCCH, static_cast<u8>(b), nfn, g.w.ccch_tn);
    }
  }
  plan_rach(nfn);
}

// The work that needs the serving carrier reaches it first.
bool reach_serving() {
  if (g.synced) return true;
  if (!g.search.active) {
    start_search(-1, g.w.arfcn);
  } else {
    (void)step_search(g.search.started + kSearchFrames);
  }
  return false;
}


// ---- the dedicated channel: planning --------------------------------------------------------------
constexpr u8 kFill[3] = {0x01, 0x03, 0x01};  // LAPDm's fill frame: UI on SAPI 0, no information
constexpr u32 kMeasurePeriod = 104;          // frames of a SACCH period: one report each
constexpr u32 kNeighbourFrames = 6;          // FN mod 51 below it: FCCH, SCH, BCCH on timeslot 0

struct Pending {
  bool cipher;
  t_hwlsyn_CtrlInitCiphering c;
  bool test_loop;
  u16 test_mode;
  // a frequency redefinition waiting for its starting time
  bool alloc;
  bool alloc_keep;
  u16 alloc_start;    // FN mod 42432; 0xFFFF at once
  L1Channel alloc_freq;
  bool alloc_confirm;
  t_ProcessIdentity alloc_client;
};
Pending s_pending;

u8 band_bits(u16 arfcn) { return band_of(arfcn); }

t_MsgHeader* dequeue(t_RtkQueue* q) {
  if (q == nullptr) return nullptr;
  return static_cast<t_MsgHeader*>(RtkDeQueue(q, 0));
}

// The frame for the next uplink block on `chan` (23 octets): from LAPDm's queues as
// TS 44.006 allows - SAPI 0 and SAPI 3 on SDCCH, SAPI 0 only on FACCH, the UI buffer on
// SACCH and SAPI 3 there only beside a traffic channel (alternating with SAPI 0) - else the
// fill frame (false). On SACCH layer 1 writes its header: the power level and timing
// advance used.
bool take_uplink(u8 chan, u8* out) {
  Dedicated& d = g.d;
  const bool traffic = l1s_IsTraffic(g.w.chan.kind);
  t_MsgHeader* m = nullptr;
  const u32 s = mc_rtk_save_disable_all_int();
  if (chan == L1_DATA_SACCH) {
    if (traffic && d.last_sacch_sapi == 0) m = dequeue(l1_Sapi3Queue);
    if (m == nullptr && l1_AssocSapi0Buffer != nullptr) {
      m = l1_AssocSapi0Buffer;
      l1_AssocSapi0Buffer = nullptr;
    }
    if (m == nullptr && traffic) m = dequeue(l1_Sapi3Queue);
  } else {
    m = dequeue(l1_MainSapi0Queue);
    if (m == nullptr && chan == L1_DATA_SDCCH) m = dequeue(l1_Sapi3Queue);
  }
  mc_rtk_restore_all_int(s);
  const u32 at = chan == L1_DATA_SACCH ? 2 : 0;
  std::memset(out, 0x2B, 23);
  if (m != nullptr) {
    Ph_DataReq_t req{};
    std::memcpy(&req, reinterpret_cast<const u8*>(m) + sizeof(t_MsgHeader), sizeof req);
    std::memcpy(out + at, req.Data + at, 23 - at);
    if (chan == L1_DATA_SACCH) d.last_sacch_sapi = static_cast<u8>((out[2] >> 2) & 7u);
    if (p_l1s_StartTimer != nullptr) p_l1s_StartTimer(&req);
    RtkReleaseMemory(m);
  } else {
    std::memcpy(out + at, kFill, sizeof kFill);
    if (chan == L1_DATA_SACCH) d.last_sacch_sapi = 0;
  }
  if (chan == L1_DATA_SACCH) {
    out[0] = d.power;
    out[1] = d.ta;
  }
  return m != nullptr;
}

// A TCH/F in speech (channel mode 1): its blocks carry the DSP's speech, and FACCH steals one
// only for a frame of LAPDm's (a speech channel's FACCH sends no fill frame).
constexpr u8 kModeSpeech = 1;
bool speech_channel() { return g.w.chan.kind == L1K_TCHF && g.w.chan_mode == kModeSpeech; }

u16 tx_start() { return static_cast<u16>(kRachStart + kSlotQb * g.w.chan.tn - 4u * g.d.ta); }

void tx_burst(u32 nfn) {
  const u16 arfcn = l1s_Carrier(g.w.chan, nfn);
  t_hwlsyn_CtrlSetTxPower power{{{g.d.power, g.d.power, g.d.power, g.d.power}, band_bits(arfcn)}};
  hwlsyn5_0CtrlSetTxPower(&power);
  t_hwlsyn_CtrlTxNormalBurst nb{{tx_start(), arfcn, band_bits(arfcn)}};
  hwlsyn2_14CtrlTxNormalBurst(&nb);
}

void start_uplink_block(u8 chan) {
  u8 out[23];
  const bool frame = take_uplink(chan, out);
  const bool facch = chan == L1_DATA_FACCH_F || chan == L1_DATA_FACCH_H;
  if (facch && !frame && speech_channel()) {
    // The block's bursts go out with the DSP's speech frame.
    g.d.tx_left = 4;
    g.d.tx_chan = chan;
    return;
  }
  if (!facch) {
    t_hwlsyn_CtrlTxStartCchBlock start{g.w.chan.tsc};
    hwlsyn3_7CtrlTxStartCchBlock(&start);
  }
  if (facch) {
    // No block start guards the FACCH buffer: the DSP takes it in the first transmit slot
    // after it is written, so it is written in the block's first frame, before its slot.
    std::memcpy(g.d.facch, out, sizeof g.d.facch);
    g.d.facch_pending = true;
  } else {
    t_hwlsyn_CtrlTxSendBlock send{out, 0};
    hwlsyn3_8CtrlTxSendBlock(&send);
  }
  g.d.tx_left = 4;
  g.d.tx_chan = chan;
}

// A burst of a traffic channel's SACCH, both ways: burst `k` of the block (0 starts it; a
// block joined after its start is left for the next).
void sacch_t_rx(u32 nfn, int k) {
  const L1Channel& c = g.w.chan;
  Dedicated& d = g.d;
  if (k == 0) {
    t_hwlsyn_CtrlRxStartCchBlock s{c.tsc, kSacchTType};
    hwlsyn3_0CtrlRxStartCchBlock(&s);
    d.sacch_rx = true;
  }
  if (!d.sacch_rx) return;
  const u16 arfcn = l1s_Carrier(c, nfn);
  t_hwlsyn_CtrlRxNormalBurst nb{};
  nb.s_RfRx = rx(static_cast<u16>(kRxStart + kSlotQb * c.tn), arfcn, static_cast<u8>(k));
  nb.v_NormalBurstType = kSacchTType;
  hwlsyn2_11CtrlRxNormalBurst(&nb);
  add_read(RD_DEDI_BURST, nb.s_Header, arfcn, L1_DATA_SACCH, 0);
  if (k == 3) {
    t_hwlsyn_CtrlRxBlockResults res{};
    res.v_NormalBurstType = kSacchTType;
    hwlsyn3_2CtrlRxBlockResults(&res);
    add_read(RD_DEDI_BLOCK, res.s_Header, arfcn, L1_DATA_SACCH, 0);
    d.sacch_rx = false;
  }
}

void sacch_t_tx(u32 nfn, int k) {
  Dedicated& d = g.d;
  if (k == 0) {
    u8 out[23];
    take_uplink(L1_DATA_SACCH, out);
    t_hwlsyn_CtrlTxStartCchBlock start{g.w.chan.tsc};
    hwlsyn3_7CtrlTxStartCchBlock(&start);
    t_hwlsyn_CtrlTxSendBlock send{out, 0};
    hwlsyn3_8CtrlTxSendBlock(&send);
    d.sacch_tx = true;
  }
  if (!d.sacch_tx) return;
  tx_burst(nfn);
  if (k == 3) d.sacch_tx = false;
}

void handover_burst(u32 nfn) {
  const L1Channel& c = g.w.chan;
  const u16 arfcn = l1s_Carrier(c, nfn);
  t_hwlsyn_CtrlSetTxPower power{{{g.d.power, g.d.power, g.d.power, g.d.power}, band_bits(arfcn)}};
  hwlsyn5_0CtrlSetTxPower(&power);
  t_hwlsyn_CtrlTxAccessBurst a{{static_cast<u16>(kRachStart + kSlotQb * c.tn), arfcn, band_bits(arfcn)}, g.w.ho_ref,
                               g.bsic, c.tsc, 0};
  hwlsyn2_15CtrlTxAccessBurst(&a);
  if (g.d.ho_bursts != 0xFF && --g.d.ho_bursts == 0) {
    g.d.phase = DP_RUN;
    g.d.tx_left = 0;
  }
}

u8 mean_of(u32 sum, u32 n, u8 none) { return n == 0 ? none : static_cast<u8>((sum + n / 2) / n); }

void send_dedi_measure() {
  Dedicated& d = g.d;
  Ph_DediMeasInd_t ind{};
  ind.Arfcn = g.w.chan.arfcn;
  ind.RxLevFull = mean_of(d.lev_sum, d.lev_n, 0);
  ind.RxLevSub = mean_of(d.sub_lev_sum, d.sub_lev_n, ind.RxLevFull);
  ind.RxQualFull = mean_of(d.qual_sum, d.qual_n, 7);
  ind.RxQualSub = mean_of(d.sub_qual_sum, d.sub_qual_n, ind.RxQualFull);
  ind.DtxUsed = 0;
  // The neighbours: the six strongest with a BSIC, then the others by level.
  u32 order[L1_CTX_MAX];
  u32 n = 0;
  for (u32 i = 0; i < L1_CTX_MAX; ++i) {
    if (g.ctx[i].arfcn != 0xFFFF && g.ctx[i].samples != 0 && reported(g.ctx[i].arfcn)) order[n++] = i;
  }
  for (u32 i = 1; i < n; ++i) {
    for (u32 j = i; j > 0 && mean_level(g.ctx[order[j]].level, g.ctx[order[j]].samples) >
                              mean_level(g.ctx[order[j - 1]].level, g.ctx[order[j - 1]].samples);
         --j) {
      const u32 t = order[j];
      order[j] = order[j - 1];
      order[j - 1] = t;
    }
  }
  for (u32 i = 0; i < n; ++i) {
    const L1Context& c = g.ctx[order[i]];
    const Measure_t m{c.arfcn, mean_level(c.level, c.samples), c.bsic};
    const bool with_bsic = c.near != 0 && c.synced != 0 && c.bsic != 0xFF;
    if (with_bsic && ind.NbMeasNear < L1_NEAR_MAX) {
      ind.MeasNear[ind.NbMeasNear++] = m;
    } else if (ind.NbMeasFar < L1_BA_MAX) {
      ind.MeasFar[ind.NbMeasFar++] = Measure_t{c.arfcn, m.RxLev, 0};
    }
  }
  l1s_Send(g.w.client, PH_DEDI_MEASURE_IND, &ind, sizeof ind);
  if (g.w.enhanced != 0) {
    Ph_EnhancedMeasInd_t e{};
    e.Arfcn = ind.Arfcn;
    e.RxQualFull = ind.RxQualFull;
    e.RxLevVal = ind.RxLevFull;
    e.MeanBep = static_cast<u8>(31 - 4 * ind.RxQualFull);  // the DSP's blocks carry no BEP: from the quality
    e.CvBep = 7;
    e.NbrRcvdBlocks = static_cast<u8>(d.blocks > 255 ? 255 : d.blocks);
    e.DtxUsed = 0;
    e.NbMeasNear = ind.NbMeasNear;
    e.NbMeasFar = ind.NbMeasFar;
    std::memcpy(e.MeasNear, ind.MeasNear, sizeof e.MeasNear);
    std::memcpy(e.MeasFar, ind.MeasFar, sizeof e.MeasFar);
    l1s_Send(g.w.client, PH_ENHANCED_MEAS_IND, &e, sizeof e);
  }
  d.lev_sum = d.lev_n = d.sub_lev_sum = d.sub_lev_n = 0;
  d.qual_sum = d.qual_n = d.sub_qual_sum = d.sub_qual_n = d.blocks = 0;
}

// The channel's mode in the hardware layer, from the frame it starts in.
void start_channel(u32 nfn) {
  const L1Channel& c = g.w.chan;
  g.idle_started = false;  // idle mode is set again when the channel ends
  if (l1s_IsTraffic(c.kind)) {
    // Full rate (type 2) or half rate (3) on its sub-channel; SACCH from frame 12 (25).
    const bool half = c.kind == L1K_TCHH;
    const u8 sub = static_cast<u8>(half ? c.sub & 1u : 0u);
    t_hwlsyn_CtrlStartTch t{};
    t.s_Input = t_hwlsyn_CtrlStartTchInput{kWindowTable, c.tsc, static_cast<u8>(half ? 3 : 2), static_cast<u16>(nfn / 1326),
                                           static_cast<u8>(nfn % 26), static_cast<u8>(nfn % 51), c.tn,
                                           static_cast<u8>(sub != 0 ? 25 : 12), sub, 0, {}, 0, 1};
    hwlsyn4_3CtrlStartTch(&t);
  } else {
    t_hwlsyn_CtrlStartSdcch sd{{kWindowTable, static_cast<u16>(nfn / 1326), static_cast<u8>(nfn % 26), static_cast<u8>(nfn % 51)}};
    hwlsyn4_2CtrlStartSdcch(&sd);
  }
  tra1_3trace(L1_PROCESS, "dedicated channel: kind %u, carrier %u, timeslot %u, sub-channel %u", c.kind, c.arfcn, c.tn, c.sub);
  if (c.nb_freq > 1) tra1_3trace(L1_PROCESS, "hopping over %u carriers: MAIO %u, HSN %u", c.nb_freq, c.maio, c.hsn);
}

// A starting time (FN mod 42432) is reached in frame nfn, or lies behind it (TS 44.018
// 3.4.3.3: up to 10408 frames back counts as elapsed).
bool start_reached(u16 start, u32 nfn) {
  constexpr u32 kStartCycle = 42432;
  constexpr u32 kElapsedFrom = 32024;
  if (start == 0xFFFF) return true;
  const u32 ahead = (start % kStartCycle + kStartCycle - nfn % kStartCycle) % kStartCycle;
  return ahead == 0 || ahead >= kElapsedFrom;
}

void apply_alloc(u32 nfn) {
  Pending& p = s_pending;
  if (!p.alloc || !start_reached(p.alloc_start, nfn)) return;
  L1Channel& c = g.w.chan;
  c.tsc = p.alloc_freq.tsc;
  if (!p.alloc_keep) {
    c.arfcn = p.alloc_freq.arfcn;
    c.nb_freq = p.alloc_freq.nb_freq;
    c.maio = p.alloc_freq.maio;
    c.hsn = p.alloc_freq.hsn;
    std::memcpy(c.ma, p.alloc_freq.ma, sizeof c.ma);
  }
  p.alloc = false;
  if (p.alloc_confirm) {
    Ph_ResultCnf_t cnf{0};
    l1s_Send(p.alloc_client, PH_MOD_ALLOC_CNF, &cnf, sizeof cnf);
  }
  tra1_3trace(L1_PROCESS, "new frequencies from %u: %u carriers, MAIO %u, HSN %u, TSC %u", unsigned(nfn), c.nb_freq, c.maio,
              c.hsn, c.tsc);
}

void plan_dedi(u32 nfn) {
  Dedicated& d = g.d;
  if (s_pending.cipher) {
    hwlsyn4_1CtrlInitCiphering(&s_pending.c);
    s_pending.cipher = false;
  }
  if (s_pending.test_loop) {
    t_hwlsyn_CtrlTestLoop loop{{s_pending.test_mode}};
    hwlsyn4_9CtrlTestLoop(&loop);
    s_pending.test_loop = false;
  }
  apply_alloc(nfn);
  if (d.facch_pending) {
    t_hwlsyn_CtrlTxSendBlock send{d.facch, 1};
    hwlsyn3_8CtrlTxSendBlock(&send);
    d.facch_pending = false;
  }
  if (d.phase == DP_REACH) {
    if (!reach_serving()) return;
    start_channel(nfn);
    d.phase = g.w.handover != 0 ? DP_ACCESS : DP_RUN;
    if (!d.confirmed) send_dedicated_cnf(0, 0);
    d.confirmed = true;
  }
  const L1Channel& c = g.w.chan;
  if (nfn % kMeasurePeriod == 0 && d.phase == DP_RUN) send_dedi_measure();
  u8 chan = 0;
  const int sacch_t = l1s_SacchTBurst(c, nfn);
  const bool own = l1s_TrafficFrame(c, nfn);
  // Downlink: the channel's blocks; the frames between them measure.
  if (sacch_t >= 0) {
    sacch_t_rx(nfn, sacch_t);
  } else if (g.block.active) {
    if (own) block_burst(nfn);  // a TCH/H block: on its sub-channel's frames
  } else if (l1s_DediBlockAt(c, nfn, false, &chan)) {
    g.block = BlockRx{true, c.arfcn, chan, 0, 0, c.tn, RD_DEDI_BLOCK, c.tsc, false};
    block_burst(nfn);
  } else if (d.tx_left == 0 && d.phase == DP_RUN && nfn % 51 < kNeighbourFrames) {
    // The neighbours where every BCCH carrier sends: its FCCH, SCH and BCCH frames.
    const int k = next_context_to_measure();
    if (k >= 0) measure(g.ctx[k].arfcn, PW_CONTEXT, static_cast<u16>(k));
  }
  // Uplink: the handover's access bursts on the main channel's frames, else its blocks.
  if (d.phase == DP_ACCESS) {
    if (l1s_DediBlockAt(c, nfn, true, &chan) && chan != L1_DATA_SACCH) d.tx_left = 4;
    // The hardware layer takes an access burst only once the DSP sent the one before (in
    // its frame, after this routine ran): one burst in every second frame of the block.
    if (d.tx_left > 0) {
      const bool burst = d.tx_left % 2 == 0;
      --d.tx_left;
      if (burst) handover_burst(nfn);
    }
    return;
  }
  if (sacch_t >= 0) {
    sacch_t_tx(nfn, sacch_t);
    return;
  }
  if (d.tx_left == 0 && l1s_DediBlockAt(c, nfn, true, &chan)) start_uplink_block(chan);
  if (d.tx_left > 0 && own) {
    --d.tx_left;
    tx_burst(nfn);
  }
}

void plan(u32 nfn) {
  if (g.search.active && (g.w.work == L1W_NONE || g.w.work == L1W_POWER)) {
    (void)step_search(g.frame);  // a search no work needs: stopped
    return;
  }
  switch (g.w.work) {
    case L1W_POWER:
      plan_power();
      break;
    case L1W_SYNC:
      (void)reach_serving();
      break;
    case L1W_BCCH:
      if (reach_serving()) plan_bcch(nfn);
      break;
    case L1W_IDLE:
      if (reach_serving()) plan_idle(nfn);
      break;
    case L1W_CCCH:
      if (reach_serving()) plan_ccch(nfn);
      break;
    case L1W_DEDI:
      plan_dedi(nfn);
      break;
    default:
      break;
  }
}

// The early-results call-back: the results are read in the frame routine, which runs before
// any of them is needed; the call-back only notes which kind came early.
u8 v_l1s_EarlyKinds = 0;
void early_results(u8 kind) { v_l1s_EarlyKinds = static_cast<u8>(v_l1s_EarlyKinds | kind); }

}  // namespace

u32 l1s9_43GetFn() { return fn_of(g.frame); }

// The whole routine, not only its frame count: the frame interrupt may run it before
// layer 1's task starts, and it must not plan the work of a boot before this one.
void l1s_InitData() { l1s_InitWork(); }

void l1s_InitWork() {
  g = Routine{};
  g.w.work = L1W_NONE;
  g.random = 0x2545F491u;
  for (L1Context& c : g.ctx) c = L1Context{0xFFFF, 0, 0, 0, 0, {}, 0, 0};
  v_l1s_Mode = 0;
  v_l1s_FoiStabilized = 0;
  v_l1a_LockedCell = 0;
  v_l1a_LockedRxlev = 0;
  v_l1s_EarlyKinds = 0;
  s_pending = Pending{};
}

void l1s7_0InitGlobal() {
  t_hwlsyn_CtrlInitDspSPIFRes init{{early_results}};
  hwlsyn8_0CtrlInitDspResOnSPIF(&init);
}

void l1s58_9TdmaInterrupt() {
  if (!g.early_given) {
    l1s7_0InitGlobal();  // the hardware layer runs: its frame interrupt calls this routine
    g.early_given = true;
  }
  g.frame += 1 + g.skip;
  g.skip = 0;
  do_reads();
  plan(fn_of(g.frame + 1));
}

void l1s_SetWork(const L1Request& r) {
  const u32 s = mc_rtk_save_disable_all_int();
  const u8 old_page_mode = g.w.page_mode;
  if (g.w.work == L1W_DEDI && l1s_IsTraffic(g.w.chan.kind) && g.d.phase != DP_REACH) hwlsyn4_4CtrlStopTch();
  g.d = Dedicated{};
  g.w = r;
  switch (r.work) {
    case L1W_POWER:
      g.scan_step = 0;
      for (u8& l : g.scan_level) l = 0;
      break;
    case L1W_SYNC:
      g.synced = false;
      break;
    case L1W_BCCH:
    case L1W_IDLE:
    case L1W_CCCH:
      // Camping and access stay on the carrier reached before; another one is reached first.
      if (r.arfcn != g.serving) g.synced = false;
      break;
    default:
      g.synced = false;
      v_l1s_FoiStabilized = 0;
      break;
  }
  // The mode the power manager reads: paging allows deep sleep, an access does not.
  v_l1s_Mode = r.work == L1W_IDLE ? 2 : (r.work == L1W_CCCH ? 1 : 0);
  if (r.work == L1W_IDLE && r.page_mode == 3) g.w.page_mode = old_page_mode;
  if (r.work == L1W_CCCH) {
    g.rach_left = r.send_rach != 0 ? static_cast<u8>(a_l1s_MaxRetrans[r.max_retrans & 3u] + 1u) : 0;
    const u8 t = a_l1s_TxInteger[r.tx_integer & 0xFu];
    g.rach_wait = next_random() % (t > 8 ? t : 8);
  }
  g.block.active = false;
  mc_rtk_restore_all_int(s);
}

void l1s9_45SetCalcInstance(t_l1s_CalcInstance fn) { p_l1s_CalcInstance = fn; }

void l1s_SetDedicated(const L1Request& r) {
  const u32 s = mc_rtk_save_disable_all_int();
  Dedicated& d = g.d;
  const bool running = g.w.work == L1W_DEDI && d.phase == DP_RUN;
  const bool handover = running && r.chan.bcch != g.w.chan.bcch;
  if (running) {
    // The channel left is kept: a failed handover or assignment comes back to it.
    d.old_valid = true;
    d.old = g.w;
    d.old_offset = g.offset;
    d.old_bsic = g.bsic;
    d.old_ta = d.ta;
    d.old_power = d.power;
  }
  const bool old_valid = d.old_valid;
  const L1Request old = d.old;
  const u32 old_offset = d.old_offset;
  const u8 old_bsic = d.old_bsic, old_ta = d.old_ta, old_power = d.old_power;
  d = Dedicated{};
  d.old_valid = old_valid;
  d.old = old;
  d.old_offset = old_offset;
  d.old_bsic = old_bsic;
  d.old_ta = old_ta;
  d.old_power = old_power;
  g.w = r;
  g.w.work = L1W_DEDI;
  s_pending.alloc = false;  // a change for the channel left
  if (handover || r.chan.bcch != g.serving) g.synced = false;
  d.phase = DP_REACH;
  d.ta = r.ta;
  d.power = r.tx_power;
  d.rl_counter = static_cast<s16>(r.rlt);
  d.ho_bursts = r.handover == 0 ? 0 : r.handover;
  g.block.active = false;
  v_l1s_Mode = 1;
  mc_rtk_restore_all_int(s);
}

void l1s_HandoverEnd(u8 ta) {
  const u32 s = mc_rtk_save_disable_all_int();
  if (g.w.work == L1W_DEDI) {
    g.d.ta = ta & 0x3Fu;
    g.d.phase = DP_RUN;
    g.d.tx_left = 0;
    g.d.ho_bursts = 0;
  }
  mc_rtk_restore_all_int(s);
}

bool l1s_Reestablish(u16* bcch) {
  const u32 s = mc_rtk_save_disable_all_int();
  Dedicated& d = g.d;
  const bool ok = d.old_valid;
  if (ok) {
    // The old cell's timing is still the network's: its channel runs on at once.
    g.w = d.old;
    g.w.work = L1W_DEDI;
    s_pending.alloc = false;
    g.offset = d.old_offset;
    g.bsic = d.old_bsic;
    g.serving = g.w.chan.bcch;
    g.synced = true;
    *bcch = g.serving;
    const u8 ta = d.old_ta, power = d.old_power;
    d = Dedicated{};
    d.phase = DP_REACH;
    d.confirmed = true;
    d.ta = ta;
    d.power = power;
    d.rl_counter = static_cast<s16>(g.w.rlt);
    g.block.active = false;
    v_l1s_Mode = 1;
  }
  mc_rtk_restore_all_int(s);
  return ok;
}

void l1s_SetRlt(u8 rlt) {
  const u32 s = mc_rtk_save_disable_all_int();
  g.w.rlt = rlt;
  g.d.rl_counter = rlt;
  g.d.rl_lost = false;
  mc_rtk_restore_all_int(s);
}

void l1s_ModAlloc(const L1Channel& freq, bool keep, u16 start, bool confirm, t_ProcessIdentity client) {
  const u32 s = mc_rtk_save_disable_all_int();
  Pending& p = s_pending;
  p.alloc = true;
  p.alloc_confirm = confirm;
  p.alloc_keep = keep;
  p.alloc_start = start;
  p.alloc_freq = freq;
  p.alloc_client = client;
  mc_rtk_restore_all_int(s);
}

bool l1s_ModChannel(u8 tsc, u8 maio, u8 hsn, u8 mode) {
  const u32 s = mc_rtk_save_disable_all_int();
  const bool ok = g.w.work == L1W_DEDI;
  if (ok) {
    L1Channel& c = g.w.chan;
    c.tsc = tsc;
    if (c.nb_freq > 1) {
      c.maio = maio;
      c.hsn = hsn;
    }
    g.w.chan_mode = mode;
  }
  mc_rtk_restore_all_int(s);
  return ok;
}

bool l1s_TestLoop(u16 mode) {
  const u32 s = mc_rtk_save_disable_all_int();
  const bool ok = g.w.work == L1W_DEDI && l1s_IsTraffic(g.w.chan.kind);
  if (ok) {
    s_pending.test_loop = true;
    s_pending.test_mode = mode;
  }
  mc_rtk_restore_all_int(s);
  return ok;
}

void l1s_SetEnhanced(u8 on) {
  const u32 s = mc_rtk_save_disable_all_int();
  g.w.enhanced = on;
  mc_rtk_restore_all_int(s);
}

void l1s_SetCiphering(u8 mode, u8 algo, const u8* key) {
  const u32 s = mc_rtk_save_disable_all_int();
  s_pending.cipher = true;
  s_pending.c.s_Input.v_CipheringMode = mode;
  s_pending.c.s_Input.v_CipheringAlgo = algo;
  std::memcpy(s_pending.c.s_Input.a_CipherKey, key, 8);
  mc_rtk_restore_all_int(s);
}

void l1s_Cbch(const L1Channel* c, u8 slots, t_ProcessIdentity client) {
  const u32 s = mc_rtk_save_disable_all_int();
  g.cbch_on = c != nullptr;
  if (c != nullptr) g.cbch = *c;
  g.cbch_slots = slots;
  g.cbch_skipping = false;
  if (c != nullptr) g.w.client = client;
  mc_rtk_restore_all_int(s);
}

void l1s_CbchSkip() {
  const u32 s = mc_rtk_save_disable_all_int();
  g.cbch_skipping = true;
  mc_rtk_restore_all_int(s);
}

void l1s_SetSiOrder(const L1SiOrder* order) {
  const u32 s = mc_rtk_save_disable_all_int();
  std::memcpy(g.w.si, order, sizeof g.w.si);
  mc_rtk_restore_all_int(s);
}

void l1s_StopRach() {
  const u32 s = mc_rtk_save_disable_all_int();
  g.rach_left = 0;
  g.w.send_rach = 0;
  mc_rtk_restore_all_int(s);
}

void l1s_Context(u16 arfcn, u8 action) {
  const u32 s = mc_rtk_save_disable_all_int();
  L1Context* found = nullptr;
  L1Context* free_row = nullptr;
  for (L1Context& c : g.ctx) {
    if (c.arfcn == arfcn) found = &c;
    if (c.arfcn == 0xFFFF && free_row == nullptr) free_row = &c;
  }
  if (action == L1_CTX_REMOVE) {
    if (found != nullptr) *found = L1Context{0xFFFF, 0, 0, 0, 0, {}, 0, 0};
  } else if (action >= L1_CTX_START_NEAR && action <= L1_CTX_NEAR_TO_FAR) {
    L1Context* c = found != nullptr ? found : free_row;
    if (c != nullptr) {
      if (c != found) *c = L1Context{arfcn, 0, 0, 0, 0, {}, 0, 0};
      c->near = (action == L1_CTX_START_NEAR || action == L1_CTX_FAR_TO_NEAR) ? 1 : 0;
      if (c->near == 0) c->synced = 0;
    } else {
      tra1_3trace(L1_PROCESS, "no room for carrier %u", arfcn);
    }
  } else {
    tra1_3trace(L1_PROCESS, "context action %u on %u not taken", action, arfcn);
  }
  mc_rtk_restore_all_int(s);
}

void l1s_Send(t_ProcessIdentity to, t_OperationType op, const void* body, u32 size) {
  u8* m = static_cast<u8*>(RtkGetMemory(static_cast<u32>(sizeof(t_MsgHeader) + size)));
  if (size != 0) std::memcpy(m + sizeof(t_MsgHeader), body, size);
  Rtk05_2SendMsgToProcess(L1_PROCESS, to, op, m);
}
