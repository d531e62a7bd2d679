// The first slices of the recorder engine and the camera services (see
// media_recorder/recorder.h and media_recorder/dsys.h).
#include "media_recorder/dsys.h"
#include "media_recorder/recorder.h"
#include "platform/cpu.h"

u8 gv_camcoerdermode = 0;
u8 gv_LcdUpdateOrNot = 0;

namespace {
u8 g_preview = 0;
constexpr u64 kStepNs = 100 * 1000;
}  // namespace

void Dsys2_Delay100us(u32 n) {
  for (u32 i = 0; i < n; ++i) cpu_delay_ns(kStepNs);
}

u8 Dcam1_IsPreview() { return g_preview; }

const t_OperationDescriptor s_ves_Idle[] = {RTK_FSM_UNEXPECTED_ROW};
const t_OperationDescriptor s_hcam_Idle[] = {RTK_FSM_UNEXPECTED_ROW};
const t_OperationDescriptor s_hccd_Idle[] = {RTK_FSM_UNEXPECTED_ROW};

namespace {
constexpr t_StateName a_ves_StateNames[] = {{s_ves_Idle, "s_ves_Idle"}};
constexpr t_StateName a_hcam_StateNames[] = {{s_hcam_Idle, "s_hcam_Idle"}};
constexpr t_StateName a_hccd_StateNames[] = {{s_hccd_Idle, "s_hccd_Idle"}};

void create(t_ProcessName name) {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(name, &instance);
}
}  // namespace

const t_ProcessNames s_NAMES_VES = {"VES", a_ves_StateNames, {}, {}};
const t_ProcessNames s_NAMES_HCAM = {"HCAM", a_hcam_StateNames, {}, {}};
const t_ProcessNames s_NAMES_HCCD = {"HCCD", a_hccd_StateNames, {}, {}};

void ves_0InitInstance() { create(VES_PROCESS); }

void Hcam0_0Init() {
  g_preview = 0;
  gv_camcoerdermode = 0;
  gv_LcdUpdateOrNot = 0;
  create(HCAM_PROCESS);
}

void Hccd0_0Init() { create(HCCD_PROCESS); }
