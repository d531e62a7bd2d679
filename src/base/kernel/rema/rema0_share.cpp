// The processor share manager REMA (see rema/rema.h).
//
//   s_rema_ResourceManaging (the only state): 0x6C03 rema1_00CalculationTask; anything else
//   rema1_06SemMsgNotHandledByRema (non-fatal 0x12070607).
//
// The totals are percent in bytes. A request whose sum would not fit (hard and current
// soft shares above 227, the excess no longer a signed byte) cannot arise from requests
// within 0..100 for fifteen modules but one hard share of 100 and several soft maxima of
// 100; the excess is therefore computed in a wider integer and bounded to the byte's range,
// with the soft shares given back as far as their minima allow.
#include "rema/rema.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "init/defense.h"
#include "startup/din_services.h"
#include "trace/trace.h"

t_rema_module_entry rema_module_table[REMA_NB_MODULES];
u8 uc_P_HR = 0, uc_P_SR_Min = 0, uc_P_SR_Max = 0, uc_P_SR_Curr = 0;
t_rema_module_entry* p_SR_Active_List_First = nullptr;
t_rema_module_entry* p_SR_Active_List_Last = nullptr;
u8 uc_WD_Ctrl = 1;
s32 rema_WD_counter = REMA_WD_RELOAD;

namespace {

char a_rema_Text[78];

u32 with_task(u32 code) { return code | (static_cast<u32>(RtkCurrentTask()) << 8); }

void rema1_07Diagnostics(const char* format, ...) __attribute__((format(printf, 1, 2)));
void rema1_07Diagnostics(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(a_rema_Text, sizeof a_rema_Text, format, args);
  va_end(args);
  const u8 data = 0;
  tra1_2TraceApplOutput(REMA_PROCESS, 0, 255, a_rema_Text, 1, &data);
}

void rema1_04insertAtListHead(t_rema_module_entry* e) {
  e->pt_Prev = nullptr;
  e->pt_Next = p_SR_Active_List_First;
  if (p_SR_Active_List_First != nullptr) p_SR_Active_List_First->pt_Prev = e;
  p_SR_Active_List_First = e;
  if (p_SR_Active_List_Last == nullptr) p_SR_Active_List_Last = e;
}

void rema1_03removeFromList(t_rema_module_entry* e) {
  if (e->pt_Prev != nullptr) e->pt_Prev->pt_Next = e->pt_Next;
  if (e->pt_Next != nullptr) e->pt_Next->pt_Prev = e->pt_Prev;
  if (p_SR_Active_List_First == e) p_SR_Active_List_First = e->pt_Next;
  if (p_SR_Active_List_Last == e) p_SR_Active_List_Last = e->pt_Prev;
  e->pt_Next = e->pt_Prev = nullptr;
}

// A module's contribution leaves the totals (it stays active).
void withdraw(t_rema_module_entry* e) {
  if (e->b_hard_rt != 0) {
    uc_P_HR = static_cast<u8>(uc_P_HR - e->uc_PCurr);
    e->uc_PCurr = e->uc_PNew = 0;
    return;
  }
  uc_P_SR_Min = static_cast<u8>(uc_P_SR_Min - e->uc_PMin);
  uc_P_SR_Max = static_cast<u8>(uc_P_SR_Max - e->uc_PMax);
  uc_P_SR_Curr = static_cast<u8>(uc_P_SR_Curr - e->uc_PCurr);
  e->uc_PMin = e->uc_PMax = e->uc_PCurr = e->uc_PNew = 0;
  rema1_03removeFromList(e);
}

void rema1_02calcNewResDistrib_newestPreferred() {
  s32 a = s32{uc_P_HR} + s32{uc_P_SR_Curr} - 100;
  if (a < -128) a = -128;
  if (a > 127) a = 127;
  if (a < 0) {
    for (t_rema_module_entry* e = p_SR_Active_List_First; e != nullptr && a < 0; e = e->pt_Next) {
      if (e->uc_PCurr >= e->uc_PMax) continue;
      if (s32{e->uc_PCurr} - a <= e->uc_PMax) {
        e->uc_PNew = static_cast<u8>(e->uc_PNew - a);
        a = 0;
      } else {
        e->uc_PNew = e->uc_PMax;
        a += e->uc_PMax - e->uc_PCurr;
      }
    }
  } else if (a > 0) {
    for (t_rema_module_entry* e = p_SR_Active_List_Last; e != nullptr && a > 0; e = e->pt_Prev) {
      if (e->uc_PCurr <= e->uc_PMin) continue;
      if (s32{e->uc_PCurr} >= s32{e->uc_PMin} + a) {
        e->uc_PNew = static_cast<u8>(e->uc_PNew - a);
        a = 0;
      } else {
        e->uc_PNew = e->uc_PMin;
        a -= e->uc_PCurr - e->uc_PMin;
      }
    }
    if (a > 0) din3_0GeneralDefense(DIN_NON_FATAL, with_task(REMA_ERR_MINIMA_UNMET), 0, 0);
  }
}

void rema1_01adaptModules() {
  for (t_rema_module_entry* e = p_SR_Active_List_First; e != nullptr;) {
    t_rema_module_entry* next = e->pt_Next;
    if (e->uc_PCurr != e->uc_PNew) {
      if (e->p_CallbackFunc == nullptr) {
        din3_0GeneralDefense(DIN_FATAL, with_task(REMA_ERR_NO_CALLBACK), 0, 0);
        return;
      }
      uc_P_SR_Curr = static_cast<u8>(uc_P_SR_Curr - e->uc_PCurr);
      const u8 proposed = e->uc_PNew;
      const u8 accepted = e->p_CallbackFunc(e->us_Module, proposed);
      rema1_07Diagnostics("REMA: Callback fct. of appli. %2d : input val. %3d and return val. %3d\r\n", e->us_Module,
                          proposed, accepted);
      if (accepted == REMA_RELEASE) {
        e->b_Active = 0;
        uc_P_SR_Min = static_cast<u8>(uc_P_SR_Min - e->uc_PMin);
        uc_P_SR_Max = static_cast<u8>(uc_P_SR_Max - e->uc_PMax);
        e->uc_PMin = e->uc_PMax = e->uc_PCurr = e->uc_PNew = 0;
        rema1_03removeFromList(e);
      } else {
        e->uc_PCurr = e->uc_PNew = accepted;
        uc_P_SR_Curr = static_cast<u8>(uc_P_SR_Curr + accepted);
      }
    }
    e = next;
  }
}

void rema1_05checkWatchdog() {
  if (u32{uc_P_HR} + uc_P_SR_Curr < 96) {
    uc_WD_Ctrl = 1;
    rema_WD_counter = REMA_WD_RELOAD;
  } else {
    din2_29StartWDTimer();
    uc_WD_Ctrl = 0;
  }
}

const t_OperationDescriptor* rema1_00CalculationTask(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_rema_MobiRemaCalcResourceDistInd*>(obj->u_ReceivedObj.p_MessageAddress);
  const u16 module = m->res_minimum.Capability;
  const u16 n = m->res_minimum.P, x = m->res_maximum.P;
  rema1_07Diagnostics("REMA: Get CPU range for appli. %2d ( Min: %3d, Max: %3d )\r\n", module, n, x);
  if (module >= REMA_NB_MODULES) return nullptr;  // callers use the modules 0..14 only
  t_rema_module_entry* e = &rema_module_table[module];
  const bool hard = (n == 0 && x == 0) ? e->b_hard_rt != 0 : n == x;
  if (n == REMA_RELEASE && x == REMA_RELEASE) {
    if (e->b_Active == 0) {
      din3_0GeneralDefense(DIN_FATAL, with_task(REMA_ERR_RELEASE_INACTIVE), 0, 0);
      return nullptr;
    }
    withdraw(e);
    e->b_Active = 0;
  } else {
    if (e->b_Active != 0) withdraw(e);
    if (hard) {
      e->uc_PCurr = e->uc_PNew = static_cast<u8>(n);
      uc_P_HR = static_cast<u8>(uc_P_HR + n);
      if (uc_P_HR > 100) din3_0GeneralDefense(DIN_NON_FATAL, with_task(REMA_ERR_HARD_ABOVE_100), 0, 0);
      e->b_hard_rt = 1;
    } else {
      e->uc_PMin = static_cast<u8>(n);
      e->uc_PMax = e->uc_PCurr = e->uc_PNew = static_cast<u8>(x);
      uc_P_SR_Min = static_cast<u8>(uc_P_SR_Min + n);
      uc_P_SR_Max = static_cast<u8>(uc_P_SR_Max + x);
      uc_P_SR_Curr = static_cast<u8>(uc_P_SR_Curr + x);
      e->b_hard_rt = 0;
      rema1_04insertAtListHead(e);
    }
    e->b_Active = 1;
  }
  rema1_02calcNewResDistrib_newestPreferred();
  rema1_01adaptModules();
  rema1_05checkWatchdog();
  return nullptr;
}

const t_OperationDescriptor* rema1_06SemMsgNotHandledByRema(t_FsmObject*) {
  din3_0GeneralDefense(DIN_NON_FATAL, with_task(REMA_ERR_UNKNOWN_MESSAGE), 0, 0);
  return nullptr;
}

}  // namespace

const t_OperationDescriptor s_rema_ResourceManaging[] = {
    RTK_FSM_ROW(rema1_00CalculationTask, nullptr, MOBI_REMA_CALC_RESOURCE_DIST_IND),
    RTK_FSM_ROW(rema1_06SemMsgNotHandledByRema, nullptr, RTK_OP_DEFAULT),
};

namespace {
constexpr t_NameRow a_rema_OperationNames[] = {
    {MOBI_REMA_CALC_RESOURCE_DIST_IND, "MOBI_REMA_CALC_RESOURCE_DIST_IND"},
};
constexpr t_StateName a_rema_StateNames[] = {{s_rema_ResourceManaging, "s_rema_ResourceManaging"}};
}  // namespace
const t_ProcessNames s_NAMES_REMA = {"REMA", a_rema_StateNames, a_rema_OperationNames, {}};

void rema0_00Init() {
  for (u32 i = 0; i < REMA_NB_MODULES; ++i) {
    rema_module_table[i] = t_rema_module_entry{};
    rema_module_table[i].us_Module = static_cast<u16>(i);
  }
  uc_P_HR = uc_P_SR_Min = uc_P_SR_Max = uc_P_SR_Curr = 0;
  p_SR_Active_List_First = p_SR_Active_List_Last = nullptr;
  uc_WD_Ctrl = 1;
  rema_WD_counter = REMA_WD_RELOAD;
}

void rema0_06createInstance() {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(REMA_PROCESS, &instance);
}

void rema0_01registerCallbackFunc(u16 module, t_rema_Callback callback) {
  tra1_3trace(REMA_PROCESS, "REMA: Register callback function for appli. %2d", module);
  if (callback == nullptr) {
    din3_0GeneralDefense(DIN_FATAL, with_task(REMA_ERR_NULL_CALLBACK), 0, 0);
    return;
  }
  if (module < REMA_NB_MODULES) rema_module_table[module].p_CallbackFunc = callback;
}

void rema0_02allocateResource(u32 minimum, u32 maximum) {
  const u16 pmin = static_cast<u16>(minimum), pmax = static_cast<u16>(maximum);
  if ((minimum >> 16) != (maximum >> 16)) {
    din3_0GeneralDefense(DIN_FATAL, with_task(REMA_ERR_MODULES_DIFFER), 0, 0);
    return;
  }
  if (!(pmin == REMA_RELEASE && pmax == REMA_RELEASE) && (pmin > 100 || pmax > 100)) {
    din3_0GeneralDefense(DIN_FATAL, with_task(REMA_ERR_ABOVE_100), 0, 0);
    return;
  }
  auto* m = static_cast<t_rema_MobiRemaCalcResourceDistInd*>(RtkGetMemory(16));
  m->res_minimum = t_rema_resource_use{pmin, static_cast<u16>(minimum >> 16)};
  m->res_maximum = t_rema_resource_use{pmax, static_cast<u16>(maximum >> 16)};
  if (Rtk05_2SendMsgToProcess(REMA_PROCESS, REMA_PROCESS, MOBI_REMA_CALC_RESOURCE_DIST_IND, m) != RTK_OK) {
    RtkReleaseMemory(m);
  }
}

void rema0_03controlWatchdog() {
  if (uc_WD_Ctrl != 0) return;
  if (--rema_WD_counter <= 0) {
    din2_29StartWDTimer();
    rema_WD_counter = REMA_WD_RELOAD;
  }
}

u32 rema0_05determineSleep() { return uc_WD_Ctrl != 0 ? 0xFFFFFFFF : static_cast<u32>(rema_WD_counter - 1); }

void rema0_04updateWdCountAfterSleep(u32 frames) { rema_WD_counter -= static_cast<s32>(frames); }
