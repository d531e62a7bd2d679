// The first slice of the melody process (see hwlayer/mel.h).
#include "hwlayer/mel.h"

#include "audio/gaudio_session.h"
#include "hwlayer/hau.h"
#include "trace/trace.h"

u8 v_mel_mplayer_mute_state = 0;
u8 v_mel_AlarmOnRadio = 0;
u8 v_mel_RingbackTone = 0;
u8 multipoly_playing = 0;
const u8 gt_HeadsetFmRadioVol[16] = {0, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 25, 26, 27, 28};
const u8 gt_FmRadioVol[16] = {0, 8, 10, 12, 14, 16, 18, 20, 21, 22, 23, 24, 25, 26, 27, 29};

namespace {
// The environment process's start request at power-on (header only): taken and traced.
const t_OperationDescriptor* hmel_InitReq(t_FsmObject* obj) {
  tra1_3trace(MEL_PROCESS, "start asked by 0x%04X", obj->u_ReceivedObj.p_MessageAddress->s_Transmitter);
  return nullptr;
}
// The amplifier's switch-on delay is over.
const t_OperationDescriptor* hmel6_77AudioAmpOnTimerExpiry(t_FsmObject*) {
  tra1_3trace(MEL_PROCESS, "amplifier switch-on delay over");
  hau7_5AudioAmpPath();
  return nullptr;
}
}  // namespace

const t_OperationDescriptor s_mel_Idle[] = {RTK_FSM_ROW(hmel_InitReq, nullptr, MEL_INIT_REQ),
                                            RTK_FSM_ROW(hmel6_77AudioAmpOnTimerExpiry, nullptr, MEL_AMP_ON_TIMER_OP),
                                            RTK_FSM_UNEXPECTED_ROW};

namespace {
constexpr t_StateName a_mel_StateNames[] = {{s_mel_Idle, "s_mel_Idle"}};
constexpr t_NameRow a_mel_OperationNames[] = {{MEL_INIT_REQ, "MEL_INIT_REQ"},
                                              {MEL_AMP_ON_TIMER_OP, "MEL_AMP_ON_TIMER"}};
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
  v_mel_mplayer_mute_state = 0;
  v_mel_AlarmOnRadio = 0;
  v_mel_RingbackTone = 0;
  multipoly_playing = 0;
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

u32 hmel6_AmpOnTicks(u32 milliseconds) { return (milliseconds * 1000 / 4615) / 2 + 1; }

void hmel6_76AudioAmpOnTimer(u32 milliseconds) {
  RtkStopTimer(MEL_AMP_ON_TIMER);
  RtkStartTimer(MEL_AMP_ON_TIMER, Rtk06_3DetermineTaskNumber(MEL_PROCESS), hmel6_AmpOnTicks(milliseconds), 0, 0);
}

void hmel6_78StopAudioAmpOnTimer() { RtkStopTimer(MEL_AMP_ON_TIMER); }

u8 hmel6_61IsAlarmOnRadio() { return v_mel_AlarmOnRadio; }
u8 hmel1_62IsRingbackTone() { return v_mel_RingbackTone; }

// The external speaker becomes the default organ (plug 0, organ 6); during a call the voice
// processing is asked for again first, as for any change of the call's speaker.
void hmel6_32ExtSpeakerOn() {
  tra1_3trace(MEL_PROCESS, "hmel6_32ExtSpeakerOn");
  if (gaudio3_15IsCallSessionOpenStatus() != 0) (void)gaudio5_1AudioAlgorithm(-1, 0, 1, 2);
  const u8 organ[2] = {0, 6};
  (void)gaudio5_0ControlAudioPath(-1, organ, GAUDIO_SET_DEFAULT_ORGAN, nullptr);
}
