// The melody process: its initialiser, the amplifier timer and what the audio handler asks
// of it (see hwlayer/mel.h; the melodies themselves in hmel0_queue.cpp and hmel1_notes.cpp).
#include "hwlayer/mel.h"

#include "hmel_state.h"
#include "audio/gaudio_session.h"
#include "hwlayer/hau.h"
#include "trace/trace.h"

u8 v_mel_mplayer_mute_state = 0;
u8 v_mel_AlarmOnRadio = 0;
u8 v_mel_RingbackTone = 0;
u8 multipoly_playing = 0;
const u8 gt_HeadsetFmRadioVol[16] = {0, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 25, 26, 27, 28};
const u8 gt_FmRadioVol[16] = {0, 8, 10, 12, 14, 16, 18, 20, 21, 22, 23, 24, 25, 26, 27, 29};

// The amplifier's switch-on delay is over.
const t_OperationDescriptor* hmel6_77AudioAmpOnPath(t_FsmObject*) {
  tra1_3trace(MEL_PROCESS, "amplifier switch-on delay over");
  hau7_5AudioAmpPath();
  return nullptr;
}

void hmel1_22InstanceMelody() {
  v_mel_StartRequests = 0;
  v_mel_LastStartId = 0;
  v_mel_LastStartLevel = 0;
  v_mel_LastStartPriority = 0;
  v_mel_mplayer_mute_state = 0;
  v_mel_AlarmOnRadio = 0;
  v_mel_RingbackTone = 0;
  multipoly_playing = 0;
  hmel0_InitData();
  // Two instances: 0 plays the audio organ's melodies, 1 the vibrator's.
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(MEL_PROCESS, &instance);
  Rtk05_3CreateProcessInstance(MEL_PROCESS, &instance);
}

u8 hmel6_10CheckQuietMelody(u16) { return 1; }

u32 hmel6_AmpOnTicks(u32 milliseconds) { return (milliseconds * 1000 / 4615) / 2 + 1; }

void hmel6_76AudioAmpOnTimer(u32 milliseconds) {
  RtkStopTimer(MEL_AMP_ON_TIMER);
  RtkStartTimer(MEL_AMP_ON_TIMER, Rtk06_3DetermineTaskNumber(MEL_PROCESS), hmel6_AmpOnTicks(milliseconds), 0, 0);
}

void hmel6_78StopAudioAmpOnTimer() { RtkStopTimer(MEL_AMP_ON_TIMER); }

u8 hmel6_61IsAlarmOnRadio() { return v_mel_AlarmOnRadio; }
u8 hmel1_62IsRingbackTone() { return v_mel_RingbackTone != 0 || a_hmel_Context[0].v_hm_CurrentMelody == 93 ? 1 : 0; }

// The external speaker becomes the default organ (plug 0, organ 6); during a call the voice
// processing is asked for again first, as for any change of the call's speaker.
void hmel6_32ExtSpeakerOn() {
  tra1_3trace(MEL_PROCESS, "hmel6_32ExtSpeakerOn");
  if (gaudio3_15IsCallSessionOpenStatus() != 0) (void)gaudio5_1AudioAlgorithm(-1, 0, 1, 2);
  const u8 organ[2] = {0, 6};
  (void)gaudio5_0ControlAudioPath(-1, organ, GAUDIO_SET_DEFAULT_ORGAN, nullptr);
}
