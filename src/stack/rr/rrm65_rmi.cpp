// The radio-information requests of the user interface's supervisor SPP that RR answers:
// the network measurement information (the last measurement results and the BA list) and
// the timing advance. The answers are coded as their parameters of the CAPI coding: the
// measurement results and the BCCH channel list each behind its length octet, the ME status
// and the timing advance one octet each.
#include <cstring>

#include "rrm_dedicated.h"
#include "rrm_frame.h"
#include "rrm_sysinfo.h"
#include "supervisor/spp.h"

u8 s_rrm_NMR[17];

namespace {

void take_input(t_FsmObject* obj) {
  p_rrm_InFsmMsgPtr = obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? obj->u_ReceivedObj.p_MessageAddress : nullptr;
}

// The states in which the handset has no dedicated channel.
bool idle_type_state() {
  const t_OperationDescriptor* s = rrm_CurrentState();
  return s == s_rrm_Idl || s == s_rrm_Emi || s == s_rrm_Cch || s == s_rrm_Sel || s == s_rrm_Gap || s == s_rrm_Null ||
         s == s_rrm_I51 || s == s_rrm_I52 || s == s_rrm_Ptr || s == s_rrm_Cco || s == s_rrm_Acq || s == s_rrm_Roc;
}

}  // namespace

u8 rrm65_04CreBcchChannelListPar(u8* out, const T_radio_freq_no* list) {
  out[0] = 0;
  if (list == nullptr) return 0;
  u16 at = 0;  // bits written from out[1]
  for (u8 i = 0; i < 32 && list[i] != RRM_ARFCN_END; ++i) {
    const u16 arfcn = u16(list[i] & 0x3FF);
    for (u8 b = 10; b > 0; --b, ++at) {
      if (((arfcn >> (b - 1)) & 1) != 0) out[1 + at / 8] = u8(out[1 + at / 8] | 0x80 >> (at % 8));
    }
  }
  out[0] = u8((at + 7) / 8);
  return out[0];
}

void rrm65_05CreNetMeasureInfCnf(u8 kind, const T_radio_freq_no* list) {
  rrm50_01AllocMsgBuffer(58);
  u8* b = rrm_Body(p_rrm_OutFsmMsgPtr);
  std::memset(b, 0, 58);
  std::memcpy(b, s_rrm_NMR, sizeof s_rrm_NMR);
  b[0] = 16;
  rrm65_04CreBcchChannelListPar(b + 17, kind == 2 ? list : nullptr);
  rrm51_04PutMessageBuffer(SPP_PROCESS, SPP_RR_NET_MEASURE_INF_CNF);
}

void rrm65_07CreTimingAdvanceCnf() {
  rrm50_01AllocMsgBuffer(2);
  u8* b = rrm_Body(p_rrm_OutFsmMsgPtr);
  const bool idle = idle_type_state();
  b[0] = idle ? 0 : 1;
  b[1] = idle ? 0xFF : s_rrm_Assign.timing_advance;
  rrm51_04PutMessageBuffer(SPP_PROCESS, SPP_RR_TIMING_ADVANCE_CNF);
}

const t_OperationDescriptor* rr01_21All_CAPI_RMI_NET_MEASURE_INF_REQ(t_FsmObject* obj) {
  take_input(obj);
  const bool valid = s_rrm_IdleBaState.v_Validity != 0 && s_rrm_UnfilteredIdleBaCells[0] != RRM_ARFCN_END;
  rrm65_05CreNetMeasureInfCnf(valid ? 2 : 0, s_rrm_UnfilteredIdleBaCells);
  return nullptr;
}

const t_OperationDescriptor* rr01_22All_CAPI_RMI_TIMING_ADVANCE_REQ(t_FsmObject* obj) {
  take_input(obj);
  rrm65_07CreTimingAdvanceCnf();
  return nullptr;
}
