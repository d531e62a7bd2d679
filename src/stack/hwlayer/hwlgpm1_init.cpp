// The hardware layer's initialisation and its frame function (see hwlayer/hwlgpm.h).
#include "hwlayer/hwlgpm.h"

#include "hwlayer/hwladm.h"

#include "init/defense.h"
#include "kernel/rtk.h"
#include "startup/din_int.h"
#include "startup/startup.h"

t_Fint0Function p_hwlgpm_CurrentFint0Function = din0_5NullProcedure;
t_Fint0Function p_hwlgpm_OldFint0Function = nullptr;
u8 v_hwlgpm_HwlInitDone = 0;

namespace {
constexpr u32 kErrSecondSave = 0xE7010101;
constexpr u32 kErrNothingSaved = 0xE7010201;
}  // namespace

void hwlgpm1_0Init() {
  p_hwlgpm_CurrentFint0Function = din0_5NullProcedure;
  p_hwlgpm_OldFint0Function = nullptr;
  v_hwlgpm_HwlInitDone = 1;
  hwladm1_0Init();
  // The FINT1 and PIO treatments join with the DSP and the radio front end.
  din2_8ResetFrameIntTo(hwlgpm2_0Fint0Treatment);
}

void hwlgpm1_1SetFint0Vector(t_Fint0Function function) {
  const u32 sr = mc_rtk_save_disable_int();
  if (p_hwlgpm_OldFint0Function != nullptr) {
    mc_rtk_restore_int(sr);
    din3_0GeneralDefense(DIN_FATAL, kErrSecondSave, 0, 0);
    return;
  }
  p_hwlgpm_OldFint0Function = p_hwlgpm_CurrentFint0Function;
  p_hwlgpm_CurrentFint0Function = function;
  mc_rtk_restore_int(sr);
}

void hwlgpm1_2RestoreFint0Vector() {
  const u32 sr = mc_rtk_save_disable_int();
  if (p_hwlgpm_OldFint0Function == nullptr) {
    mc_rtk_restore_int(sr);
    din3_0GeneralDefense(DIN_FATAL, kErrNothingSaved, 0, 0);
    return;
  }
  p_hwlgpm_CurrentFint0Function = p_hwlgpm_OldFint0Function;
  p_hwlgpm_OldFint0Function = nullptr;
  mc_rtk_restore_int(sr);
}

void hwlgpm2_0Fint0Treatment() {
  hwladm2_1FrameSlot();
  p_hwlgpm_CurrentFint0Function();
}
