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

namespace {

// Where the control-channel bursts, the searches and the power measurements go.
constexpr u8 kWindowTable[16] = {1, 1, 0, 0, 0, 0, 0, 0, 7, 6, 5, 4, 3, 2, 1, 0};
constexpr u16 kRxStart = 25;              // quarter bits: a timeslot-0 window
constexpr u16 kSearchStart = 3;           // the FCCH search's window opens at the frame start
constexpr u16 kSearchStop = 50;
constexpr u16 kRachStart = 3 * 625 + 37;  // uplink timeslot 0: three slots behind the downlink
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

enum ReadKind : u8 { RD_FREE, RD_POWER, RD_FCH_STOP, RD_BLOCK };
enum PowerFor : u8 { PW_SCAN, PW_SERVING, PW_CONTEXT };

struct Read {
  u8 kind;
  u32 due;  // the routine's frame in which the result is read
  t_hwlsyn_CtrlHeaderOutput h;
  u16 arfcn;
  u8 purpose;   // PowerFor; blocks: the channel type
  u16 index;    // scan carrier or context; blocks: Scn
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

void add_read(u8 kind, const t_hwlsyn_CtrlHeaderOutput& h, u16 arfcn, u8 purpose, u16 index) {
  for (Read& r : g.reads) {
    if (r.kind != RD_FREE) continue;
    // The control runs in the next frame; its result is there `delay` frames after that.
    r = Read{kind, g.frame + 1 + h.v_ResultDelay, h, arfcn, purpose, index};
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
  if (!found) c.synced = 1;  // reported as failed: no more tries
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
  if (r.purpose == L1_CHAN_BCCH_NORM && g.w.work == L1W_IDLE) {
    g.w.si_tcs = static_cast<u8>(g.w.si_tcs & ~(1u << r.index));
  }
  if (r.purpose == L1_CHAN_CCCH && g.w.work == L1W_IDLE) {
    const u8 mode = page_mode_of(data);
    if (mode != 3 && mode != g.w.page_mode) {
      g.w.page_mode = mode;
      Ph_PageModeInd_t p{mode};
      l1s_Send(g.w.client, PH_PAGE_MODE_IND, &p, sizeof p);
      tra1_3trace(L1_PROCESS, "page mode %u", mode);
    }
  }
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
  read_fch_stop(Read{RD_FCH_STOP, g.frame, g.search.h, g.search.arfcn, 0, 0});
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
    t_hwlsyn_CtrlRxStartCchBlock s{static_cast<u8>(g.bsic & 7u), 1};
    hwlsyn3_0CtrlRxStartCchBlock(&s);
  }
  t_hwlsyn_CtrlRxNormalBurst nb{};
  nb.s_RfRx = rx(kRxStart, b.arfcn, b.burst);
  nb.v_NormalBurstType = 1;
  hwlsyn2_11CtrlRxNormalBurst(&nb);
  if (++b.burst == 4) {
    t_hwlsyn_CtrlRxBlockResults res{};
    res.v_NormalBurstType = 1;
    hwlsyn3_2CtrlRxBlockResults(&res);
    add_read(RD_BLOCK, res.s_Header, b.arfcn, b.chan, b.scn);
    b.active = false;
  }
  (void)nfn;
}

void start_block(u8 chan, u8 scn, u32 nfn) {
  start_idle_mode();
  g.block = BlockRx{true, g.w.arfcn, chan, scn, 0};
  block_burst(nfn);
}

// The paging blocks: the one of the group RR named (and the next but one in extended
// paging), every CCCH block in paging reorganisation.
bool is_paging_block(u32 nfn, int* block) {
  const int b = l1s_CcchBlockAt(nfn % 51);
  *block = b;
  if (b < 0 || static_cast<u32>(b) >= l1s_CcchBlocks(g.w.ccch_conf)) return false;
  if (g.w.no_multi >= 0xFE) return false;
  if (g.w.page_mode == 2) return true;
  if (static_cast<u32>(b) < g.w.ag_res) return false;
  const u32 per_mf = l1s_CcchBlocks(g.w.ccch_conf) - g.w.ag_res;
  const u32 n = g.w.pa_mfrms * per_mf;
  const u32 mine = g.w.no_multi * per_mf + g.w.idx;
  const u32 here = ((nfn / 51) % g.w.pa_mfrms) * per_mf + (static_cast<u32>(b) - g.w.ag_res);
  if (here == mine) return true;
  return g.w.page_mode == 1 && here == (mine + 2) % n;
}

bool is_wanted_bcch(u32 nfn) { return nfn % 51 == L1_BCCH_NORM_START && ((g.w.si_tcs >> ((nfn / 51) % 8)) & 1u) != 0; }

// Frames from nfn to the next block the idle mode must read (0: nfn itself).
u32 frames_to_next_block(u32 nfn) {
  const u32 horizon = 51u * 9u;
  for (u32 d = 0; d < horizon; ++d) {
    const u32 f = (nfn + d) % L1S_HYPERFRAME;
    int b = 0;
    if (is_paging_block(f, &b) || is_wanted_bcch(f)) return d;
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
  if (nfn % 51 == L1_BCCH_NORM_START) start_block(L1_CHAN_BCCH_NORM, static_cast<u8>((nfn / 51) % 8), nfn);
}

void plan_idle(u32 nfn) {
  if (g.block.active) {
    block_burst(nfn);
    return;
  }
  int b = 0;
  if (is_paging_block(nfn, &b)) {
    if (++g.pages_read % s_l1s_Schedule.report_every == 0) send_measure_ind();
    start_block(L1_CHAN_CCCH, static_cast<u8>(b), nfn);
    return;
  }
  if (is_wanted_bcch(nfn)) {
    start_block(L1_CHAN_BCCH_NORM, static_cast<u8>((nfn / 51) % 8), nfn);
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
  t_hwlsyn_CtrlTxAccessBurst a{{kRachStart, g.w.arfcn, band_of(g.w.arfcn)}, ref, g.bsic, 0, g.w.burst_type};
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
    if (b >= 0 && static_cast<u32>(b) < l1s_CcchBlocks(g.w.ccch_conf)) start_block(L1_CHAN_CCCH, static_cast<u8>(b), nfn);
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

void l1s_InitData() {
  g.frame = 0;
  g.offset = 0;
  g.synced = false;
  v_l1s_Mode = 0;
  v_l1s_FoiStabilized = 0;
}

void l1s_InitWork() {
  g = Routine{};
  g.w.work = L1W_NONE;
  g.random = 0x2545F491u;
  for (L1Context& c : g.ctx) c = L1Context{0xFFFF, 0, 0, 0, 0, {}, 0};
  v_l1s_Mode = 0;
  v_l1s_FoiStabilized = 0;
  v_l1a_LockedCell = 0;
  v_l1a_LockedRxlev = 0;
  v_l1s_EarlyKinds = 0;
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
    if (found != nullptr) *found = L1Context{0xFFFF, 0, 0, 0, 0, {}, 0};
  } else if (action >= L1_CTX_START_NEAR && action <= L1_CTX_NEAR_TO_FAR) {
    L1Context* c = found != nullptr ? found : free_row;
    if (c != nullptr) {
      if (c != found) *c = L1Context{arfcn, 0, 0, 0, 0, {}, 0};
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
