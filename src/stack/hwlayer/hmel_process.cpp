// The first slice of the melody process (see hwlayer/mel.h).
#include "hwlayer/mel.h"

#include "audio/gaudio.h"
#include "trace/trace.h"

namespace {
// The environment process's start request at power-on (header only): taken and traced.
const t_OperationDescriptor* hmel_InitReq(t_FsmObject* obj) {
  tra1_3trace(MEL_PROCESS, "start asked by 0x%04X", obj->u_ReceivedObj.p_MessageAddress->s_Transmitter);
  return nullptr;
}
}  // namespace

const t_OperationDescriptor s_mel_Idle[] = {RTK_FSM_ROW(hmel_InitReq, nullptr, MEL_INIT_REQ), RTK_FSM_UNEXPECTED_ROW};

namespace {
constexpr t_StateName a_mel_StateNames[] = {{s_mel_Idle, "s_mel_Idle"}};
constexpr t_NameRow a_mel_OperationNames[] = {{MEL_INIT_REQ, "MEL_INIT_REQ"}};
}  // namespace

const t_ProcessNames s_NAMES_MEL = {"MEL", a_mel_StateNames, a_mel_OperationNames, {}};

u32 v_mel_StartRequests = 0;
u16 v_mel_LastStartId = 0;
u8 v_mel_LastStartLevel = 0;
u8 v_mel_LastStartPriority = 0;

void hmel1_22InstanceMelody() {
  v_mel_StartRequests = 0;
  v_mel_LastStartId = 0;
  v_mel_LastStartLevel = 0;
  v_mel_LastStartPriority = 0;
  // Two instances: the ring tones and the other melodies.
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(MEL_PROCESS, &instance);
  Rtk05_3CreateProcessInstance(MEL_PROCESS, &instance);
}

void hmel1_21SendStopMessage(u8 player, u8 stop_type, const char* file, u32 line) {
  tra1_3trace(MEL_PROCESS, "stop asked: player %u, stop type %u (%s:%u)", player, stop_type, file, unsigned(line));
}

void hmel1_20SendStartMessage(u16 id, u8 level, u8 priority, u32, u32) {
  ++v_mel_StartRequests;
  v_mel_LastStartId = id;
  v_mel_LastStartLevel = level;
  v_mel_LastStartPriority = priority;
  tra1_3trace(MEL_PROCESS, "start asked: melody %u, level %u, priority %u", id, level, priority);
}

u8 hmel6_10CheckQuietMelody(u16) { return 1; }

// The external speaker chosen as the default organ (plug 0, organ 6).
void hmel6_32ExtSpeakerOn() {
  tra1_3trace(MEL_PROCESS, "hmel6_32ExtSpeakerOn");
  const t_gaudio_SetDefaultOrganConfig organ = {0, 6};
  gaudio5_0ControlAudioPath(GAUDIO_ALL_SESSIONS, &organ, GAUDIO_PATH_SET_DEFAULT_ORGAN, nullptr);
}
