// Test kit of the SIM card path (see sim_testkit.h).
#include "sim_testkit.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <sstream>

#include "adc/ha2d.h"
#include "i2c/hi2c.h"
#include "pmu/heci.h"
#include "sim/sap.h"
#include "sim/smcp.h"
#include "sim/smm.h"
#include "simcard/sim_card.h"
#include "storage/param.h"
#include "supervisor/upv.h"

namespace {

StOptions g_opts;

t_FsmCtx s_PROCESS_HA2D, s_PROCESS_HI2C, s_PROCESS_HECI, s_PROCESS_SMCPROC, s_PROCESS_SAP, s_PROCESS_SMM;

void init_ha2d() {
  s_PROCESS_HA2D = t_FsmCtx{};
  ha2d1_0Init();
}
void init_hi2c() {
  s_PROCESS_HI2C = t_FsmCtx{};
  hi2c0_0InitProcess();
}
void init_heci() {
  s_PROCESS_HECI = t_FsmCtx{};
  t_ProcessInstance i = 0;
  Rtk05_3CreateProcessInstance(HECI_PROCESS, &i);
}
// Task 8 as in the image: SMCPROC first, SAP in its place.
void init_task8() {
  s_PROCESS_SMCPROC = s_PROCESS_SAP = t_FsmCtx{};
  smcp0_00Init();
  if (!g_opts.sap_double) sap0_0Initialisation();
}
void init_smm() {
  if (g_opts.task14_init != nullptr) g_opts.task14_init();
  s_PROCESS_SMM = t_FsmCtx{};
  smm1_0InitProcess();
}

// The card of the options in the board's card slot (from the host, before power-on).
void load_card() {
  sim_card_reset_knobs();
  std::string error;
  if (!sim_card_load_text(g_opts.card.empty() ? sim_card_default_contents() : g_opts.card, &error)) {
    machine_fatal("sim kit: card contents: %s", error.c_str());
  }
  sim_card_insert();
  sim_card_clear_apdus();
}

void print_trace(const char* source, const char* text) {
  std::fprintf(stderr, "%12.6f %s: %s\n", static_cast<double>(vtime_now_ns()) / 1e9, source, text);
}

}  // namespace

void st_Boot(const StOptions& options) {
  g_opts = options;
  // SIM_KIT_TRACE=1 in the environment shows every trace line of the run (debugging).
  if (std::getenv("SIM_KIT_TRACE") != nullptr) machine_set_trace_sink(print_trace);
  std::vector<t_ProcessDescriptor> task8 = {
      {{.p_FsmPointer = &s_PROCESS_SMCPROC}, s_smcp_Off, RTK_PROCESS_FSM, SMCP_PROCESS, &s_NAMES_SMCPROC}};
  std::vector<t_ProcessName> doubles = {9, ST_ACC, ST_STK, ST_PMG, 54, 49, ST_CLIENT};
  if (options.sap_double) {
    doubles.push_back(SAP_PROCESS);
  } else {
    task8.push_back({{.p_FsmPointer = &s_PROCESS_SAP}, s_sap_CardOff, RTK_PROCESS_FSM, SAP_PROCESS, &s_NAMES_SAP});
  }
  doubles.insert(doubles.end(), options.doubles.begin(), options.doubles.end());
  // A process under test in task 14 is no double (the client 42 among them).
  for (const t_ProcessDescriptor& d : options.task14) std::erase(doubles, d.v_ProcessName);
  std::vector<t_ProcessDescriptor> task14 = options.task14;
  task14.push_back({{.p_FsmPointer = &s_PROCESS_SMM}, ar_smm_Init, RTK_PROCESS_FSM, SMM_PROCESS, &s_NAMES_SMM});
  KitOptions kit;
  kit.tasks = {
      {4, 210, init_ha2d, {{{.p_FsmPointer = &s_PROCESS_HA2D}, s_ha2d_Idle, RTK_PROCESS_FSM, HA2D_PROCESS, &s_NAMES_HA2D}}, {}},
      {20, 228, init_hi2c, {{{.p_FsmPointer = &s_PROCESS_HI2C}, s_hi2c_Idle, RTK_PROCESS_FSM, HI2C_PROCESS, &s_NAMES_HI2C}}, {}},
      {21, 225, init_heci, {{{.p_FsmPointer = &s_PROCESS_HECI}, s_heci_Idle, RTK_PROCESS_FSM, HECI_PROCESS, &s_NAMES_HECI}}, {}},
      {8, 170, init_task8, task8, {}},
      {14, 121, init_smm, task14, {}},
      {15, 100, nullptr, {}, doubles},
  };
  kit.tasks.insert(kit.tasks.end(), options.tasks.begin(), options.tasks.end());
  kit.before_power_on = load_card;
  kit.before_tasks = upv_InitData;
  kit.keep_protected = options.keep_protected;
  kit_Boot(kit);
  kit_Run(20 * VTIME_NS_PER_MS);
  kit_Call(9, [] { heci0_0InitReq(23, 9); });  // HECI's initialisation, as ENV runs it
  kit_Run(1100 * VTIME_NS_PER_MS);
  kit_ClearLog();
  if (!options.sap_double && options.start_sap) {
    kit_Send(9, SAP_PROCESS, MOBI_SAP_INIT_IND, sizeof(t_MsgHeader));
    st_RunUntil([] { return st_Count(ST_ACC, MOBI_SAP_SIM_CARD_IN_IND) + st_Count(ST_ACC, MOBI_SAP_SIM_CARD_OUT_IND) != 0; });
    kit_Run(100 * VTIME_NS_PER_MS);
  }
}

bool st_RunUntil(const std::function<bool()>& cond, u64 max_ns) { return kit_RunUntil(cond, max_ns); }

StMessage st_Request(t_OperationType op, u32 size, std::function<void(u8*)> fill, u64 max_ns) {
  return st_RequestTo(SAP_PROCESS, op, op, size, std::move(fill), max_ns);
}

StMessage st_RequestTo(t_ProcessName to, t_OperationType req, t_OperationType op, u32 size,
                       std::function<void(u8*)> fill, u64 max_ns) {
  const size_t from = g_kit_log.size();
  kit_Send(ST_CLIENT, to, req, size, std::move(fill));
  StMessage found{};
  kit_RunUntil(
      [&] {
        for (size_t i = from; i < g_kit_log.size(); ++i) {
          const KitMessage& m = g_kit_log[i];
          if ((m.to & 0xFF) == ST_CLIENT && (m.op == op + 1 || m.op == op + 2)) {
            found = StMessage{m};
            return true;
          }
        }
        return false;
      },
      max_ns);
  return found;
}

std::vector<StMessage> st_Received(t_ProcessName to, t_OperationType op) {
  std::vector<StMessage> out;
  for (const KitMessage& m : kit_Received(to, op)) out.push_back(StMessage{m});
  return out;
}

u32 st_Count(t_ProcessName to, t_OperationType op) { return kit_Count(to, op); }

std::string st_Card(const std::string& changes) {
  auto words = [](const std::string& line) {
    std::istringstream in(line);
    std::string a, b;
    in >> a >> b;
    return std::make_pair(a, b);
  };
  std::vector<std::string> lines;
  std::istringstream base(sim_card_default_contents());
  for (std::string l; std::getline(base, l);) lines.push_back(l);
  std::istringstream in(changes);
  for (std::string c; std::getline(in, c);) {
    if (c.empty()) continue;
    const auto [statement, path] = words(c);
    const bool single = statement == "ki" || statement == "atr" || statement == "characteristics" ||
                        statement == "chv1" || statement == "chv2";
    bool replaced = false;
    if (single || statement == "ef" || statement == "df") {
      for (std::string& l : lines) {
        const auto [ls, lp] = words(l);
        if (ls == statement && (single || lp == path)) {
          l = c;
          replaced = true;
        }
      }
      if (statement == "ef" && replaced) {  // the file's old contents go with it
        std::vector<std::string> kept;
        for (const std::string& l : lines) {
          const auto [ls, lp] = words(l);
          if (!((ls == "data" || ls == "record") && lp == path)) kept.push_back(l);
        }
        lines = kept;
      }
    }
    if (statement == "data") {  // a file's whole contents: its old data lines go
      std::vector<std::string> kept;
      for (const std::string& l : lines) {
        const auto [ls, lp] = words(l);
        if (ls == "data" && lp == path) {
          if (!replaced) kept.push_back(c);
          replaced = true;
        } else {
          kept.push_back(l);
        }
      }
      lines = kept;
    }
    if (!replaced) lines.push_back(c);
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

void st_PmgAnswersFromRam() {
  g_kit_script = [](const t_MsgHeader* m) {
    if (m->v_OperationType != MOBI_PMG_READ_BLOCKNAME_REQ) return;
    const u16 block = reinterpret_cast<const t_pmg_ReadBlockNameReq*>(m)->v_BlockName;
    kit_Post(ST_PMG, m->s_Transmitter, MOBI_PMG_READ_BLOCKNAME_CNF, sizeof(t_pmg_ReadBlockNameCnf), [block](u8* msg) {
      auto* c = reinterpret_cast<t_pmg_ReadBlockNameCnf*>(msg);
      c->v_BlockName = block;
      const u8* data = hfd2_30ReadBlockNameInRamImage(block);
      const u16 n = a_hee_BlockNameSectionsTables[HEE_SECTION(block)].p_Blocks[HEE_BLOCK(block)].v_BlockLength;
      if (data != nullptr) std::memcpy(c->a_Data, data, n < sizeof c->a_Data ? n : sizeof c->a_Data);
    });
  };
}
