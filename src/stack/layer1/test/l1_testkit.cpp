#include "l1_testkit.h"

#include <cstdlib>
#include <cstring>

#include "chip/timebase_backend.h"
#include "env/env.h"
#include "hwl_testkit.h"
#include "layer1/l1s.h"
#include "power/dpw_pm.h"
#include "radio/radio_port.h"
#include "startup/din_fatal.h"
#include "startup_kit.h"
#include "storage/param.h"

namespace l1k {

std::function<bool(u8, u8, u16, u32)> g_drop;

namespace {
std::vector<Cell*> g_cells;

void to_port(void*, const u8* d, u32 len) {
  if (g_drop && len >= 16) {
    const u16 arfcn = static_cast<u16>((d[4] << 8 | d[5]) & 0x3FFFu);
    const u32 fn = static_cast<u32>(d[8]) << 24 | static_cast<u32>(d[9]) << 16 | static_cast<u32>(d[10]) << 8 | d[11];
    if (g_drop(d[2], d[12], arfcn, fn)) return;
  }
  radio_port_receive(d, len);
}
void from_port(void*, const u8* d, u32 len) { cell_net_uplink(d, len); }
const RadioPortLink kLink{from_port, nullptr};
}  // namespace

void Boot(const std::vector<CellSpec>& cells, bool power_manager) {
  g_drop = nullptr;
  g_cells.clear();
  KitOptions o;
  o.frames = false;
  t_ProcessDescriptor l1{};
  l1.v_ProcessName = L1_PROCESS;
  l1.v_ProcessType = 0xFF;  // the task's own loop: never dispatched by the kernel's
  l1.p_Names = &s_NAMES_L1;
  o.tasks = {{1, 240, l1a0_2AsynchTask, {l1}, {}},
             {2, 230, nullptr, {}, {L1_LAPDM_PROCESS}},
             {3, 200, nullptr, {}, {kRr}},
             {15, 150, nullptr, {}, {9}}};
  o.before_tasks = [] {
    din3_SetFatalHardware(&k_din2_FatalHardware);
    s_hee_InitStatus.RadioSection = 1;  // not loaded: the start takes the default calibration
    sk_StartFrames();
  };
  if (power_manager) {
    o.background_init = [] {
      dpw0_41InitVar();
      dpw0_4InitContext();
      s_env_MobileState = 1;  // switched on: no network activity is not a reason to stop
    };
    o.background_pass = dpw0_0BackgroundLoop;
  }
  kit_Boot(o);
  kit_Run(12 * VTIME_NS_PER_MS);
  radio_port_open({.band = DSP_BAND_900, .arfcn = static_cast<u16>(cells.empty() ? 0 : cells[0].arfcn), .bsic = 0, .first_fn = kFirstFn, .lockstep = true});
  cell_net_open({to_port, nullptr});
  radio_port_link(&kLink);
  for (const CellSpec& s : cells) {
    CellConfig c;
    c.arfcn = s.arfcn;
    c.bsic = s.bsic;
    c.level_dbm = s.level_dbm;
    c.timing_advance = s.timing_advance;
    c.cbch = s.cbch;
    g_cells.push_back(cell_net_add(c));
  }
}

void Close() {
  g_drop = nullptr;
  l1_MainSapi0Queue = nullptr;
  l1_Sapi3Queue = nullptr;
  l1_AssocSapi0Buffer = nullptr;
  p_l1s_CalcInstance = nullptr;
  p_l1s_StartTimer = nullptr;
  radio_port_close();
  cell_net_close();
}

Cell* CellAt(u32 i) { return g_cells.at(i); }

u32 NetworkFn() { return static_cast<u32>(kFirstFn + timebase_model_frames()); }

void Request(t_OperationType op) { kit_Send(kRr, L1_PROCESS, op, sizeof(t_MsgHeader)); }

bool RunUntilReceived(t_OperationType op, u32 count, u32 max_frames) {
  return kit_RunUntil([op, count] { return kit_Count(kRr, op) >= count; }, max_frames * 4615ull * VTIME_NS_PER_US,
                      4615ull * VTIME_NS_PER_US);
}

void RunFrames(u32 frames) { kit_Run(frames * 4615ull * VTIME_NS_PER_US); }

// ---- LAPDm's side ------------------------------------------------------------------------------
namespace {
t_RtkQueue g_queues[2];
std::vector<Ph_DataReq_t> g_started;
void started(const Ph_DataReq_t* f) { g_started.push_back(*f); }
}  // namespace

void LapdmOpen() {
  g_started.clear();
  for (t_RtkQueue& q : g_queues) RtkInitQueue(&q);
  l1_MainSapi0Queue = &g_queues[0];
  l1_Sapi3Queue = &g_queues[1];
  l1_AssocSapi0Buffer = nullptr;
  p_l1s_StartTimer = started;
}

void LapdmQueue(u8 fifo, u8 chan_type, u16 t200_ref, const std::vector<u8>& frame) {
  const std::vector<u8> f = frame;
  kit_Call(L1_LAPDM_PROCESS, [fifo, chan_type, t200_ref, f] {
    auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader) + sizeof(Ph_DataReq_t)));
    Ph_DataReq_t r{};
    r.DataChanType = chan_type;
    r.T200Ref = t200_ref;
    r.T200Val = (t200_ref & 0xFF) == 0xFF ? 0xABCD : 48;
    std::memset(r.Data, 0x2B, sizeof r.Data);
    std::memcpy(r.Data, f.data(), f.size() < sizeof r.Data ? f.size() : sizeof r.Data);
    std::memcpy(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), &r, sizeof r);
    const u32 s = mc_rtk_save_disable_all_int();
    if (fifo == 1) {
      if (l1_AssocSapi0Buffer != nullptr) RtkReleaseMemory(l1_AssocSapi0Buffer);
      l1_AssocSapi0Buffer = m;
    } else {
      RtkQueue(&g_queues[fifo == 0 ? 0 : 1], m);
    }
    mc_rtk_restore_all_int(s);
  });
}

const std::vector<Ph_DataReq_t>& LapdmStarted() { return g_started; }

// ---- a dedicated channel -----------------------------------------------------------------------
namespace {
Ph_IdleReq_t DediIdleReq() {
  Ph_IdleReq_t r{};
  std::memset(&r, 0xFF, sizeof r);
  r.Arfcn = 10;
  r.PageMode = 0;
  r.NoMulti51Pch = 1;
  r.IdxBlocPch = 2;
  r.BsAgBlkRes = 0;
  r.CchCnfGrp = 1u << 5;
  r.BsPaMfrms = 0;
  for (t_si_to_decode& e : r.SiDecoding.Sysinfo_ToDecode) e = t_si_to_decode{0, 0, {}, {}};
  return r;
}

}  // namespace

Ph_DedicatedReq_t DediReq(u16 bcch, u8 tn, u8 sub, u8 map_conf) {
  Ph_DedicatedReq_t r{};
  std::memset(&r, 0xFF, sizeof r);
  r.Arfcn = bcch;
  r.StartTime = 0xFFFF;
  r.GPRS_Access = 0;
  r.TimeSlot = tn;
  r.MapConf = map_conf;
  r.Scn = sub;
  r.TimAdv = 0;
  r.TxPower = 7;
  r.ActMode = 1;  // synchronised
  r.HandoRef = 0;
  r.Rlt = 3;      // 16 SACCH blocks
  r.Tsc = 5;
  r.CiphMode = 2;
  r.Freq.NbFreq = 1;
  r.Freq.FreqBand = L1_BAND_PGSM;
  r.Freq.Ma[0] = bcch;
  return r;
}

bool CampOn10() {
  Request(PH_IS_BCCH_REQ, Ph_IsBcchReq_t{10});
  if (!RunUntilReceived(PH_BSIC_IND, 1, 200)) return false;
  Request(PH_IDLE_REQ, DediIdleReq());
  return RunUntilReceived(PH_IDLE_CNF, 1, 10);
}

bool ToSdcch() {
  Request(PH_IS_BCCH_REQ, Ph_IsBcchReq_t{10});
  if (!RunUntilReceived(PH_BSIC_IND, 1, 200)) return false;
  Ph_MultiCtxReq_t ctx{};
  ctx.NbCtx = 2;
  ctx.Ctx[0] = CtxInfo_t{20, L1_CTX_START_NEAR, 0};
  ctx.Ctx[1] = CtxInfo_t{30, L1_CTX_START_NEAR, 0};
  Request(PH_MULTI_CTX_REQ, ctx);
  Request(PH_IDLE_REQ, DediIdleReq());
  if (!RunUntilReceived(PH_IDLE_CNF, 1, 10)) return false;
  if (!RunUntilReceived(PH_BSIC_IND, 3, 1500)) return false;  // the neighbours' BSICs
  Request(PH_FULL_CCCH_REQ, Ph_FullCcchReq_t{1u << 5, 0, 0x0C, 5, 0xE0, 1, 0, 5});
  if (!kit_RunUntil([] { return !cell_accesses(CellAt(0)).empty() && cell_accesses(CellAt(0))[0].answered_fn != 0; },
                    200 * 4615ull * VTIME_NS_PER_US, 4615ull * VTIME_NS_PER_US)) {
    return false;
  }
  Request(PH_DEDICATED_REQ, DediReq(10, 0, 0, 0));
  return RunUntilReceived(PH_DEDICATED_CNF, 1, 10) && Received<Ph_DedicatedCnf_t>(PH_DEDICATED_CNF)[0].Result == 0;
}


std::vector<u8> PagingRequest(u8 page_mode) {
  // PAGING REQUEST TYPE 1 with no mobile identity: pseudo length 5, RR, type 0x21, the
  // page mode, an empty identity.
  return {0x15, 0x06, 0x21, page_mode, 0x01, 0xF0};
}

}  // namespace l1k
