// Test kit of the power-management chip's handlers (see power_testkit.h).
#include "power_testkit.h"

#include <algorithm>

#include "accessory/hacd.h"
#include "adc/ha2d.h"
#include "i2c/hi2c.h"
#include "pmu/heci.h"

namespace {

t_FsmCtx s_PROCESS_HA2D;
t_FsmCtx s_PROCESS_HACD;
t_FsmCtx s_PROCESS_HI2C;
t_FsmCtx s_PROCESS_HECI;

// The contexts of the processes a test runs for real.
constexpr size_t kMaxReal = 4;
t_FsmCtx s_RealCtx[kMaxReal];

void (*g_background_init)() = nullptr;
void (*g_background_pass)() = nullptr;

void init_ha2d() {
  s_PROCESS_HA2D = t_FsmCtx{};
  ha2d1_0Init();
}
void init_hacd() {
  s_PROCESS_HACD = t_FsmCtx{};
  hacd1_00Init();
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

}  // namespace

void pk_SetBackground(void (*init)(), void (*pass)()) {
  g_background_init = init;
  g_background_pass = pass;
}

void pk_Boot(const PkOptions& options, const std::vector<PkProcess>& processes) {
  if (processes.size() > kMaxReal) machine_fatal("power kit: at most %zu real processes", kMaxReal);
  KitOptions kit;
  kit.tasks = {
      {4, 210, init_ha2d, {{{.p_FsmPointer = &s_PROCESS_HA2D}, s_ha2d_Idle, RTK_PROCESS_FSM, HA2D_PROCESS, &s_NAMES_HA2D}}, {}},
      {5, 200, init_hacd,
       {{{.p_FsmPointer = &s_PROCESS_HACD}, s_hacd_NotInitialised, RTK_PROCESS_FSM, HACD_PROCESS, &s_NAMES_HACD}},
       {}},
      {20, 228, init_hi2c, {{{.p_FsmPointer = &s_PROCESS_HI2C}, s_hi2c_Idle, RTK_PROCESS_FSM, HI2C_PROCESS, &s_NAMES_HI2C}}, {}},
      {21, 225, init_heci, {{{.p_FsmPointer = &s_PROCESS_HECI}, s_heci_Idle, RTK_PROCESS_FSM, HECI_PROCESS, &s_NAMES_HECI}}, {}},
  };
  // The environment process, the user interface, the battery handler, the smart-card
  // process, radio resources and the clock handler, unless one of them runs for real.
  KitTask doubles{15, 100, nullptr, {}, {}};
  for (t_ProcessName d : {9, 54, 65, 17, 3, 36}) {
    const bool real = std::any_of(processes.begin(), processes.end(), [d](const PkProcess& p) { return p.name == d; });
    if (!real) doubles.doubles.push_back(d);
  }
  kit.tasks.push_back(doubles);
  for (size_t k = 0; k < processes.size(); ++k) {
    const PkProcess& p = processes[k];
    s_RealCtx[k] = t_FsmCtx{};
    kit.tasks.push_back(
        KitTask{p.task, p.priority, nullptr, {{{.p_FsmPointer = &s_RealCtx[k]}, p.initial, RTK_PROCESS_FSM, p.name, p.names}}, {}});
    kit.initial_instances.push_back(p.name);
  }
  kit.background_init = g_background_init;
  kit.background_pass = g_background_pass;
  kit_Boot(kit);
  kit_Run(20 * VTIME_NS_PER_MS);
  if (options.init_heci) kit_Call(9, [] { heci0_0InitReq(23, 9); });
  kit_Run(1100 * VTIME_NS_PER_MS);  // past the initial open/close report (109 ticks)
}
