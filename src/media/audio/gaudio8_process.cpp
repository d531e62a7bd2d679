// The audio services' process GAUDIO (80): the audio handler answers the requests that the
// session and path calls send in its name (see audio/gaudio_session.h). This first slice
// keeps the microphone status of the mute-status confirm and traces every other answer;
// nothing waits on them yet.
#include "audio/gaudio_session.h"

#include "hwlayer/hau.h"
#include "trace/trace.h"

namespace {

template <class T>
const T* message(const t_FsmObject* obj) {
  return reinterpret_cast<const T*>(obj->u_ReceivedObj.p_MessageAddress);
}
u16 operation(const t_FsmObject* obj) { return message<t_MsgHeader>(obj)->v_OperationType; }

const t_OperationDescriptor* gaudio8_1HauConfirm(t_FsmObject* obj) {
  tra1_3trace(GAUDIO_PROCESS, "audio handler confirm 0x%04X", operation(obj));
  return nullptr;
}

// The mute-status confirm: the microphone's status is kept for the status question.
const t_OperationDescriptor* gaudio8_2MuteStatusCnf(t_FsmObject* obj) {
  v_gaudio_MicroMuteStatus = message<t_hau_Mobi_MuteStatusCnf>(obj)->v_MicroStatus;
  tra1_3trace(GAUDIO_PROCESS, "microphone status %u", v_gaudio_MicroMuteStatus);
  return nullptr;
}

// A request the audio handler refused.
const t_OperationDescriptor* gaudio8_3HauError(t_FsmObject* obj) {
  const auto* e = message<t_hau_Mobi_Err>(obj);
  tra1_3trace(GAUDIO_PROCESS, "audio handler refused 0x%04X: error %u", e->v_RequestType, unsigned(e->v_ErrorCode));
  return nullptr;
}

constexpr t_OperationType kMuteStatusCnf = MOBI_HAU_GET_MUTE_STATUS_REQ + 1;

}  // namespace

const t_OperationDescriptor a_gaudio_Idle[] = {
    RTK_FSM_ROW(gaudio8_1HauConfirm, nullptr, MOBI_HAU_INIT_CNF),
    RTK_FSM_ROW(gaudio8_1HauConfirm, nullptr, MOBI_HAU_OPEN_CNF),
    RTK_FSM_ROW(gaudio8_1HauConfirm, nullptr, MOBI_HAU_UPDATE_CNF),
    RTK_FSM_ROW(gaudio8_1HauConfirm, nullptr, MOBI_HAU_CLOSE_CNF),
    RTK_FSM_ROW(gaudio8_1HauConfirm, nullptr, MOBI_HAU_CHANGE_ORGAN_CNF),
    RTK_FSM_ROW(gaudio8_1HauConfirm, nullptr, MOBI_HAU_SET_VOLUME_REQ + 1),
    RTK_FSM_ROW(gaudio8_1HauConfirm, nullptr, MOBI_HAU_ACTIVATE_VC_REQ + 1),
    RTK_FSM_ROW(gaudio8_1HauConfirm, nullptr, MOBI_HAU_DEACTIVATE_VC_REQ + 1),
    RTK_FSM_ROW(gaudio8_1HauConfirm, nullptr, MOBI_HAU_AUDIO_MUTE_REQ + 1),
    RTK_FSM_ROW(gaudio8_1HauConfirm, nullptr, MOBI_HAU_AUDIO_UNMUTE_REQ + 1),
    RTK_FSM_ROW(gaudio8_1HauConfirm, nullptr, MOBI_HAU_SET_AUDIOPATH_REQ + 1),
    RTK_FSM_ROW(gaudio8_2MuteStatusCnf, nullptr, kMuteStatusCnf),
    RTK_FSM_ROW(gaudio8_3HauError, nullptr, MOBI_HAU_ERR),
    RTK_FSM_UNEXPECTED_ROW};

namespace {
constexpr t_StateName a_gaudio_StateNames[] = {{a_gaudio_Idle, "a_gaudio_Idle"}};
constexpr t_NameRow a_gaudio_OperationNames[] = {{MOBI_HAU_INIT_CNF, "MOBI_HAU_INIT_CNF"},
                                                 {MOBI_HAU_OPEN_CNF, "MOBI_HAU_OPEN_CNF"},
                                                 {MOBI_HAU_UPDATE_CNF, "MOBI_HAU_UPDATE_CNF"},
                                                 {MOBI_HAU_CLOSE_CNF, "MOBI_HAU_CLOSE_CNF"},
                                                 {MOBI_HAU_CHANGE_ORGAN_CNF, "MOBI_HAU_CHANGE_ORGAN_CNF"},
                                                 {kMuteStatusCnf, "MOBI_HAU_GET_MUTE_STATUS_CNF"},
                                                 {MOBI_HAU_ERR, "MOBI_HAU_ERR"}};
}  // namespace

const t_ProcessNames s_NAMES_GAUDIO = {"GAUDIO", a_gaudio_StateNames, a_gaudio_OperationNames, {}};
