// The factory test's radio module: the call-backs it gives the hardware layer's static
// radio control. Every programmed reception's result header comes back with the slot's
// return identifier and is kept for the module's reads (the last IMDSP_EXPECTS, oldest
// first); register reads and writes complete with the value read or a done mark.
#include "factory/imdsp.h"

#include "factory/tat.h"
#include "hwlayer/hwlsta.h"

namespace {

t_imdsp_Expects s_imdsp_Expects;
t_imdsp_Register s_imdsp_Register;

void imdsp50_15TatExpect(const t_hwlsta_TATExpect* expect) {
  t_imdsp_Expects& e = s_imdsp_Expects;
  if (e.v_Count == IMDSP_EXPECTS) {
    for (u32 i = 1; i < IMDSP_EXPECTS; ++i) e.a_Expect[i - 1] = e.a_Expect[i];
    --e.v_Count;
  }
  e.a_Expect[e.v_Count++] = *expect;
}

void imdsp50_16RegisterDone(u16 value) {
  s_imdsp_Register.v_Value = value;
  ++s_imdsp_Register.v_Done;
}

}  // namespace

void imdsp50_14InitModuleDSP() {
  s_imdsp_Expects = t_imdsp_Expects{};
  s_imdsp_Register = t_imdsp_Register{};
  hwlsta5_0SetTATExpect(imdsp50_15TatExpect);
}

// The radio commands act only in the factory test mode, which a shipped image never enters.
u8 imdsp50_17ReadBbiRegister(u8 reg) {
  if (v_tat_TestMode == 0) return 0;
  hwlsta4_6ReadBbiRegister(reg, imdsp50_16RegisterDone);
  return 1;
}
u8 imdsp50_18WriteBbiRegister(u8 reg, u16 value) {
  if (v_tat_TestMode == 0) return 0;
  hwlsta4_5WriteIcRegister(2, reg, value, imdsp50_16RegisterDone);
  return 1;
}
u8 imdsp50_19RadioResource(const t_hwlsta_TypeRadioResource* frame) {
  if (v_tat_TestMode == 0) return 0;
  hwlsta2_16RadioResource(frame);
  return 1;
}

const t_imdsp_Expects& imdsp50_Expects() { return s_imdsp_Expects; }
const t_imdsp_Register& imdsp50_Register() { return s_imdsp_Register; }
