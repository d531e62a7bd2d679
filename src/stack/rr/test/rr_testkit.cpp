#include "rr_testkit.h"

#include <cstring>

#include "hwl_testkit.h"
#include "layer1/l1a.h"
#include "layer1/l1s.h"
#include "radio/radio_port.h"
#include "rr/rr.h"
#include "rr/rr_sap.h"
#include "rrm_cells.h"
#include "rrm_dedicated.h"
#include "startup/din_fatal.h"
#include "startup_kit.h"
#include "storage/param.h"

namespace rrk {

std::function<bool(u8, u8, u16)> g_drop;
std::vector<Timed> g_trace;

namespace {
constexpr u32 kFirstFn = 49200;
t_FsmCtx s_PROCESS_RR_KIT;
t_FsmCtx s_PROCESS_L2M_KIT;
std::vector<Cell*> g_cells;

void to_port(void*, const u8* d, u32 len) {
  if (g_drop && len >= 16) {
    const u16 arfcn = static_cast<u16>((d[4] << 8 | d[5]) & 0x3FFFu);
    if (g_drop(d[2], d[12], arfcn)) return;
  }
  radio_port_receive(d, len);
}
void from_port(void*, const u8* d, u32 len) { cell_net_uplink(d, len); }
const RadioPortLink kLink{from_port, nullptr};
}  // namespace

void Boot(const std::vector<CellConfig>& cells, bool lapdm) {
  g_drop = nullptr;
  g_cells.clear();
  g_trace.clear();
  KitOptions o;
  o.frames = false;
  t_ProcessDescriptor l1{};
  l1.v_ProcessName = L1_PROCESS;
  l1.v_ProcessType = 0xFF;  // the task's own loop
  l1.p_Names = &s_NAMES_L1;
  s_PROCESS_RR_KIT = t_FsmCtx{};
  o.tasks = {{1, 240, l1a0_2AsynchTask, {l1}, {}},
             {2, 230, nullptr, {}, {L1_LAPDM_PROCESS}},
             {3, 220, nullptr, {{{.p_FsmPointer = &s_PROCESS_RR_KIT}, s_rrm_Null, RTK_PROCESS_FSM, RR_PROCESS, &s_NAMES_RR}}, {}},
             {7, 180, nullptr, {}, {kMm}},
             {15, 150, nullptr, {}, {113}}};
  if (lapdm) {
    s_PROCESS_L2M_KIT = t_FsmCtx{};
    o.tasks[1] = {2, 230, l2m11_05InitTask,
                  {{{.p_FsmPointer = &s_PROCESS_L2M_KIT}, s_l2m_NULL, RTK_PROCESS_FSM, L2M_PROCESS, &s_NAMES_L2M}}, {}};
  }
  o.initial_instances = {RR_PROCESS};
  o.before_tasks = [] {
    din3_SetFatalHardware(&k_din2_FatalHardware);
    s_hee_InitStatus.RadioSection = 1;  // not loaded: the start takes the default calibration
    sk_StartFrames();
  };
  kit_Boot(o);
  // RR's data of an earlier test in this process: no ciphering key until MM gives one.
  v_rrm_EncryptKeySequence = 7;
  std::memset(a_rrm_Kc, 0, sizeof a_rrm_Kc);
  g_kit_script = [](const t_MsgHeader* m) {
    const u8* p = reinterpret_cast<const u8*>(m);
    g_trace.push_back({vtime_now_ns(), m->v_OperationType, std::vector<u8>(p, p + m->v_Length)});
  };
  kit_Run(12 * VTIME_NS_PER_MS);
  radio_port_open({.band = DSP_BAND_900, .arfcn = static_cast<u16>(cells.empty() ? 1 : cells[0].arfcn), .bsic = 0,
                   .first_fn = kFirstFn, .lockstep = true});
  cell_net_open({to_port, nullptr});
  radio_port_link(&kLink);
  for (const CellConfig& c : cells) g_cells.push_back(cell_net_add(c));
  kit_ClearLog();
}

void Close() {
  g_drop = nullptr;
  g_kit_script = nullptr;
  radio_port_close();
  cell_net_close();
}

Cell* CellAt(u32 i) { return g_cells.at(i); }

void ActReq(const u8* plmn) {
  kit_Send(kMm, RR_PROCESS, RR_ACT_REQ, 72, [plmn](u8* m) {
    m[24] = 8;
    std::memcpy(m + 25, kImsi, 8);
    std::memcpy(m + 36, plmn, 3);
    m[64] = 0x00;  // access class 3
    m[65] = 0x08;
    m[66] = 7;
    m[67] = 1;     // circuit-switched only
  });
}

bool RunUntil(const std::function<bool()>& cond, u32 max_frames) {
  return kit_RunUntil(cond, max_frames * kFrameNs, 20 * kFrameNs);
}

const t_OperationDescriptor* RrState() {
  const t_OperationDescriptor* s = nullptr;
  Rtk05_9GetActiveProcessState(RR_PROCESS, &s);
  return s;
}

u16 CampedArfcn() {
  u16 a = 0xFFFF;
  kit_Call(kMm, [&] { a = p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->bcch_arfcn : u16(0xFFFF); });
  return a;
}

CellConfig MakeCell(u16 arfcn, s8 dbm, u16 mnc, u16 lac) {
  CellConfig c;
  c.arfcn = arfcn;
  c.bsic = static_cast<u8>(arfcn % 64);
  c.level_dbm = dbm;
  c.mnc = mnc;
  c.lac = lac;
  c.cell_id = arfcn;
  return c;
}

}  // namespace rrk
