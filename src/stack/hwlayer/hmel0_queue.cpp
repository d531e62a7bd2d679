// The melody process's requests: the start gate and the stop call that run in the caller's
// task, and the process's handlers that decide which note-list melody is current and which
// wait in the two queues (see hmel_state.h).
//
// States of each instance: s_mel_INIT until the environment's start request, then s_mel_IDLE
// (nothing current) and s_mel_ON (a melody current). Whether a start finds a melody current
// is read from the context (v_hm_CurrentMelody), not from the state.
#include "audio/gaudio.h"
#include "hau_state.h"
#include "hmel_state.h"
#include "hwlayer/hau.h"
#include "hwlayer/mel_midi.h"
#include "init/defense.h"
#include "kernel/rtk.h"
#include "mmi_core/lk_mcc.h"
#include "trace/trace.h"

namespace {

constexpr u32 kErrUnknownOp = 0x11000203;
constexpr u32 kErrBadStop = 0x11011501;
constexpr u32 kErrBadOrgan = 0x11011400;
constexpr u32 kErrBadMelody = 0x11011C00;
constexpr u32 kErrMultipolySize = 0x11000C12;

u8 instance_of_dispatch() {
  t_ProcessInstance instance = 0;
  Rtk05_7GetProcessInstance(MEL_PROCESS, &instance);
  return instance <= 1 ? static_cast<u8>(instance) : 0;
}

t_ProcessIdentity mel(u8 instance) { return static_cast<t_ProcessIdentity>(instance << 8 | MEL_PROCESS); }

void send_start(t_ProcessIdentity from, u8 instance, const t_hmel_Request& r) {
  auto* m = static_cast<t_hm_StartMelodyReq*>(RtkGetMemory(sizeof(t_hm_StartMelodyReq)));
  m->v_Command = START_MELODY;
  m->v_MelodyId = r.v_MelodyId;
  m->v_VolumeLevel = r.v_VolumeLevel;
  m->v_Priority = r.v_Priority;
  m->v_Duration = r.v_Duration;
  m->v_STKMark = r.v_STKMark;
  m->v_Type = r.v_Type;
  Rtk05_2SendMsgToProcess(from, mel(instance), MOBI_MEL_MELODY_REQ, m);
}

// ---- queues ---------------------------------------------------------------------------------------
void q_clear(t_hmel_Queue* q) {
  q->v_Head = 0;
  q->v_Count = 0;
}
void q_append(t_hmel_Queue* q, const t_hmel_Request& r) {
  if (q->v_Count == HMEL_QUEUE_DEPTH) {
    tra1_3trace(MEL_PROCESS, "queue full: melody %u dropped", r.v_MelodyId);
    return;
  }
  q->a_Entry[(q->v_Head + q->v_Count) % HMEL_QUEUE_DEPTH] = r;
  ++q->v_Count;
}
bool q_take(t_hmel_Queue* q, t_hmel_Request* r) {
  if (q->v_Count == 0) return false;
  *r = q->a_Entry[q->v_Head];
  q->v_Head = static_cast<u8>((q->v_Head + 1) % HMEL_QUEUE_DEPTH);
  --q->v_Count;
  return true;
}

const char* command_name(u8 c) { return c == START_MELODY ? "START_MELODY" : c == STOP_MELODY ? "STOP_MELODY" : "?"; }

bool is_key_tone(u16 id) { return id == 76 || (id >= 77 && id <= 79) || id == 99 || id == 100 || id == 108 || (id >= 114 && id <= 125); }

// ---- stop -----------------------------------------------------------------------------------------
void hmel1_8StopMelody(t_hmel_melo* ctx, u8 instance, u8 kind) {
  if (v_mel_stop_ongoing != 0) return;
  if (vg_KeyTonePressed != 0) --vg_KeyTonePressed;
  tra1_3trace(MEL_PROCESS, "hmel1_8StopMel: RESET KEYTONE RUNNING");
  if (kind == MEL_STOP_ALL && instance == 0) v_mel_audio_infinit_stop = 0;
  hmel1_2MelodyInitialization(ctx, instance);
  if (kind == MEL_STOP_ALL) hmel_EmptyQueues(ctx);
  const bool current = ctx->v_hm_CurrentMelody != 0;
  if (current) {
    // Ended at once: the writes in flight are not waited for (the generator's stop drops
    // them, or the next melody takes over the generator).
    ctx->v_hm_WhenDoneCount = 0;
    ctx->v_hm_EndMelody = 0;
    hmel1_0OrganActivation(253, ctx, instance);
  }
  if (kind == MEL_STOP_ALL && instance == 0 && current) v_mel_audio_infinit_stop = 1;
}

// The melody of a request becomes current and starts; false when its organ refused.
bool start_current(t_hmel_melo* ctx, u8 instance, const t_hmel_Request& r) {
  v_mel_stop_ongoing = 0;
  tra1_3trace(MEL_PROCESS, "melody %u starts on instance %u, level %u", r.v_MelodyId, instance, r.v_VolumeLevel);
  const t_hmel_MelodyDescription& d = a_hmel_MelodyDescriber[r.v_MelodyId];
  ctx->v_hm_StkMelody = r.v_STKMark == MEL_STK_MELODY ? 1 : 0;
  ctx->v_hm_STKDurationIsDefault = 0;
  if (ctx->v_hm_StkMelody != 0) {
    ctx->v_hm_CurrentType = MEL_FINITE;
    if (r.v_Duration != 0) {
      const t_TimerID t = static_cast<t_TimerID>(instance) << 24 | u32{MEL_PROCESS} << 16 | MOBI_MEL_STK_TIMER;
      RtkStopTimer(t);
      RtkStartTimer(t, Rtk06_3DetermineTaskNumber(MEL_PROCESS), hmel_Ticks(r.v_Duration), 0, 0);
    } else {
      ctx->v_hm_STKDurationIsDefault = 1;
    }
  } else {
    ctx->v_hm_CurrentType = d.v_hmel_MelodyType;
  }
  ctx->v_hm_CurrentMelody = r.v_MelodyId;
  ctx->v_hm_Priority = r.v_Priority;
  ctx->v_hm_Level = r.v_VolumeLevel;
  ctx->v_hm_crescendo = 0;
  ctx->v_hm_EndMelody = 0;
  ctx->p_hm_MelStart = d.p_hmel_MelodyPointer;
  ctx->p_hm_MelPtr = d.p_hmel_MelodyPointer;
  ctx->v_hm_CurrentRep = 0;
  ctx->v_hm_StackCntr = 0;
  ctx->s_hmel_RepeatLoopInfo = t_hmel_RepeatEntry{nullptr, 0};
  if (ctx->v_hm_DedicatedOrgan == MEL_AUDIO_ORGAN) {
    hmel1_4IncreaseVolume(ctx, r.v_VolumeLevel);
    if (hmel1_40SetOrganON(r.v_MelodyId, ctx) != 0) {
      hmel1_8StopMelody(ctx, instance, MEL_STOP_ALL);
      ctx->v_hm_CurrentMelody = 0;
      return false;
    }
  } else {
    s_hm_MelodyInProgress |= HMEL_VIBRATOR;
  }
  hmel1_3PlayMel(ctx, instance);
  return true;
}

// ---- handlers ---------------------------------------------------------------------------------------
const t_OperationDescriptor* hmel0_5SemHauRegistration(t_FsmObject* obj) {
  tra1_3trace(MEL_PROCESS, "start asked by 0x%04X", obj->u_ReceivedObj.p_MessageAddress->s_Transmitter);
  if (v_melody_Initialised == 0) {
    v_melody_Initialised = 1;
    hau7_0CtrlAudioAmp(4, 0);
  }
  return nullptr;
}

const t_OperationDescriptor* hmel0_2SemUnknownEvent(t_FsmObject* obj) {
  din3_0GeneralDefense(DIN_NON_FATAL, kErrUnknownOp, RtkObjectOperation(obj), 0);
  return nullptr;
}

const t_OperationDescriptor* hmel0_1SemMain(t_FsmObject* obj) {
  const u8 instance = instance_of_dispatch();
  t_hmel_melo* ctx = &a_hmel_Context[instance];
  const auto* any = reinterpret_cast<const t_hm_StartMelodyReq*>(obj->u_ReceivedObj.p_MessageAddress);
  tra1_3trace(MEL_PROCESS, "hmel0_1SemMain: Msg: Cmd= %s ; curMel=%d; curType=%d Priority: %d  ", command_name(any->v_Command),
              ctx->v_hm_CurrentMelody, ctx->v_hm_CurrentType, ctx->v_hm_Priority);
  if (any->v_Command == STOP_MELODY) {
    const auto* stop = reinterpret_cast<const t_hm_StopMelodyReq*>(any);
    hmel1_8StopMelody(ctx, instance, stop->v_StopType);
    return s_mel_IDLE;
  }
  if (any->v_Command != START_MELODY || any->v_MelodyId >= HMEL_NB_MELODIES ||
      a_hmel_MelodyDescriber[any->v_MelodyId].p_hmel_MelodyPointer == nullptr) {
    return ctx->v_hm_CurrentMelody != 0 ? s_mel_ON : s_mel_IDLE;
  }
  const t_hmel_Request r{any->v_MelodyId, any->v_VolumeLevel, any->v_Priority, any->v_Duration, any->v_STKMark,
                         hmel1_9IndicateTypeMelody(any->v_MelodyId, any->v_Type)};
  if (ctx->v_hm_CurrentMelody == 0) return start_current(ctx, instance, r) ? s_mel_ON : s_mel_IDLE;

  const bool new_infinite = r.v_Type == MEL_INFINITE && r.v_STKMark != MEL_STK_MELODY;
  if (ctx->v_hm_CurrentType == MEL_FINITE) {
    if (new_infinite) {
      t_hmel_Request dropped{};
      (void)q_take(&ctx->p_hm_InfiniteMelodyQueue, &dropped);
      vg_KeyTonePressed = 0;
      q_append(&ctx->p_hm_InfiniteMelodyQueue, r);
    } else if (r.v_Priority == MEL_PRIORITY_MEDIUM) {
      q_append(&ctx->p_hm_FiniteMelodyQueue, r);
    } else if (r.v_Priority == MEL_PRIORITY_HIGH) {
      if ((DeviceState & DS_LOUD_SP_AMR_PLAY_ON) == 0) {
        q_clear(&ctx->p_hm_FiniteMelodyQueue);
        vg_KeyTonePressed = 0;
        q_append(&ctx->p_hm_FiniteMelodyQueue, r);
      }
    } else {
      tra1_3trace(MEL_PROCESS, "melody %u of priority %u dropped", r.v_MelodyId, r.v_Priority);
    }
    return s_mel_ON;
  }
  // An infinite melody is current.
  if (!new_infinite) {
    if (!(v_mel_audio_infinit_stop != 0 && instance == 0)) {
      // The ring tone comes back from its start once the new one has played.
      const t_hmel_Request saved{ctx->v_hm_CurrentMelody, static_cast<u8>(ctx->v_hm_crescendo != 0 ? u8{MEL_LEVEL_CRESCENDO} : ctx->v_hm_Level),
                                 MEL_PRIORITY_MEDIUM, 0, MEL_NO_STK_MELODY, ctx->v_hm_CurrentType};
      q_clear(&ctx->p_hm_InfiniteMelodyQueue);
      q_append(&ctx->p_hm_InfiniteMelodyQueue, saved);
    }
    if (r.v_Priority == MEL_PRIORITY_HIGH) {
      q_clear(&ctx->p_hm_FiniteMelodyQueue);
      vg_KeyTonePressed = 0;
    }
    q_append(&ctx->p_hm_FiniteMelodyQueue, r);
  } else {
    q_append(&ctx->p_hm_InfiniteMelodyQueue, r);
  }
  ctx->v_hm_EndMelody = 1;
  return s_mel_ON;
}

const t_OperationDescriptor* hmel0_0SemNoteTreatment(t_FsmObject*) {
  const u8 instance = instance_of_dispatch();
  t_hmel_melo* ctx = &a_hmel_Context[instance];
  if (ctx->v_hm_CurrentMelody == 126 && ctx->p_hm_MelPtr != nullptr && *ctx->p_hm_MelPtr == HMEL_END) ctx->v_hm_EndMelody = 1;
  hmel1_3PlayMel(ctx, instance);
  return s_mel_ON;
}

const t_OperationDescriptor* hmel0_4STKTimerTimeOutMng(t_FsmObject*) {
  a_hmel_Context[instance_of_dispatch()].v_hm_EndMelody = 1;
  return nullptr;
}

const t_OperationDescriptor* hmel0_7IncreaseVolume(t_FsmObject*) {
  t_hmel_melo* ctx = &a_hmel_Context[0];
  if (ctx->v_hm_crescendo != 0) {
    if (ctx->v_hm_DedicatedOrgan == MEL_AUDIO_ORGAN) {
      if (ctx->v_hm_volume < 3) ++ctx->v_hm_volume;
      RtkStartTimer(u32{MEL_PROCESS} << 16 | MOBI_MEL_INC_VOLUME_TIMER, Rtk06_3DetermineTaskNumber(MEL_PROCESS), 1084, 0, 0);
    }
  } else {
    ctx->v_hm_volume = static_cast<u8>(ctx->v_hm_volume >> 4);
  }
  return s_mel_ON;
}

const t_OperationDescriptor* hmel0_10SemHandleWhenDone(t_FsmObject*) {
  t_hmel_melo* ctx = &a_hmel_Context[0];
  tra1_3trace(MEL_PROCESS, "hmel0_10SemHandleWhenDone -v_hm_WhenDoneCount (%d)", ctx->v_hm_WhenDoneCount);
  if (ctx->v_hm_WhenDoneCount != 0) --ctx->v_hm_WhenDoneCount;
  // A completion after the melody ended (its generator stopped) has nothing to step.
  if (ctx->v_hm_CurrentMelody != 0) hmel1_3PlayMel(ctx, 0);
  return nullptr;
}

const t_OperationDescriptor* hmel0_11SemHandleOnError(t_FsmObject*) { return s_mel_ON; }

constexpr t_StateName a_mel_StateNames[] = {{s_mel_INIT, "s_mel_INIT"}, {s_mel_IDLE, "s_mel_IDLE"}, {s_mel_ON, "s_mel_ON"}};
constexpr t_NameRow a_mel_OperationNames[] = {
    {MEL_INIT_REQ, "MOBI_MEL_INIT_REQ"},           {MOBI_MEL_MELODY_REQ, "MOBI_MEL_MELODY_REQ"},
    {MOBI_MEL_STK_TIMER, "MOBI_F_MEL_STK_TIMER"},  {MOBI_MEL_NOTE_TIMER, "MOBI_F_MEL_NOTE_TIMER"},
    {MOBI_MEL_INC_VOLUME_TIMER, "MOBI_F_MEL_INC_VOLUME_TIMER"},
    {MOBI_MEL_WHENDONE_IND, "MOBI_MEL_WHENDONE_IND"}, {MOBI_MEL_ONERROR_IND, "MOBI_MEL_ONERROR_IND"},
    {MEL_AMP_ON_TIMER_OP, "MEL_F_AUDIO_AMP_ON_TIMER_IND"},
    {MOBI_MEL_MULTIPOLY_MELODY_REQ, "MOBI_MEL_MULTIPOLY_MELODY_REQ"}, {MOBI_MEL_CBFUNC_IND, "MOBI_MEL_CBFUNC_IND"},
    {MOBI_MEL_IMELODY_REQ, "MOBI_MEL_IMELODY_REQ"},
};

}  // namespace

const t_OperationDescriptor s_mel_INIT[] = {
    RTK_FSM_ROW(hmel0_5SemHauRegistration, s_mel_IDLE, MEL_INIT_REQ),
    RTK_FSM_ROW(hmel0_2SemUnknownEvent, s_mel_IDLE, RTK_OP_DEFAULT),
};
const t_OperationDescriptor s_mel_IDLE[] = {
    RTK_FSM_ROW(hmel0_1SemMain, RTK_NEXT_STATE_FROM_HANDLER, MOBI_MEL_MELODY_REQ),
    RTK_FSM_ROW(hmel0_10SemHandleWhenDone, s_mel_ON, MOBI_MEL_WHENDONE_IND),
    RTK_FSM_ROW(hmel0_11SemHandleOnError, s_mel_ON, MOBI_MEL_ONERROR_IND),
    RTK_FSM_ROW(hmel6_77AudioAmpOnPath, nullptr, MEL_AMP_ON_TIMER_OP),
    RTK_FSM_ROW(hmel0_12MultiPolyMelodyReq, nullptr, MOBI_MEL_MULTIPOLY_MELODY_REQ),
    RTK_FSM_ROW(hmel8_17SWMidiCallBack, nullptr, MOBI_MEL_CBFUNC_IND),
    RTK_FSM_ROW(hmel5_20PlayEmsMelody, nullptr, MOBI_MEL_IMELODY_REQ),
    RTK_FSM_ROW(hmel0_2SemUnknownEvent, nullptr, RTK_OP_DEFAULT),
};
const t_OperationDescriptor s_mel_ON[] = {
    RTK_FSM_ROW(hmel0_1SemMain, RTK_NEXT_STATE_FROM_HANDLER, MOBI_MEL_MELODY_REQ),
    RTK_FSM_ROW(hmel0_0SemNoteTreatment, RTK_NEXT_STATE_FROM_HANDLER, MOBI_MEL_NOTE_TIMER),
    RTK_FSM_ROW(hmel0_4STKTimerTimeOutMng, s_mel_IDLE, MOBI_MEL_STK_TIMER),
    RTK_FSM_ROW(hmel0_7IncreaseVolume, RTK_NEXT_STATE_FROM_HANDLER, MOBI_MEL_INC_VOLUME_TIMER),
    RTK_FSM_ROW(hmel0_10SemHandleWhenDone, nullptr, MOBI_MEL_WHENDONE_IND),
    RTK_FSM_ROW(hmel0_11SemHandleOnError, s_mel_ON, MOBI_MEL_ONERROR_IND),
    RTK_FSM_ROW(hmel6_77AudioAmpOnPath, nullptr, MEL_AMP_ON_TIMER_OP),
    RTK_FSM_ROW(hmel0_12MultiPolyMelodyReq, nullptr, MOBI_MEL_MULTIPOLY_MELODY_REQ),
    RTK_FSM_ROW(hmel8_17SWMidiCallBack, nullptr, MOBI_MEL_CBFUNC_IND),
    RTK_FSM_ROW(hmel5_20PlayEmsMelody, nullptr, MOBI_MEL_IMELODY_REQ),
    RTK_FSM_ROW(hmel0_2SemUnknownEvent, nullptr, RTK_OP_DEFAULT),
};

const t_ProcessNames s_NAMES_MEL = {"MEL", a_mel_StateNames, a_mel_OperationNames, {}};

u8 vg_KeyTonePressed = 0;
u8 gv_keytonecheck_for_normal1 = 0;
u16 v_premelodyid = 0;
u8 v_mel_audio_infinit_stop = 0;
u8 v_mel_stop_ongoing = 0;
u8 v_hm_MobileInIdleModeStatus = 0;
u8 v_mel_DeactivateVibrator = 0;
u8 v_melody_Initialised = 0;
u8 v_hmel_ProfileLevel = 5;

void hmel1_NotesInit();

void hmel0_InitData() {
  for (u8 i = 0; i < 2; ++i) {
    a_hmel_Context[i] = t_hmel_melo{};
    a_hmel_Context[i].v_hm_DedicatedOrgan = i == 0 ? MEL_AUDIO_ORGAN : MEL_VIBRATOR_ORGAN;
  }
  vg_KeyTonePressed = 0;
  gv_keytonecheck_for_normal1 = 0;
  v_premelodyid = 0;
  v_mel_audio_infinit_stop = 0;
  v_mel_stop_ongoing = 0;
  v_hm_MobileInIdleModeStatus = 0;
  v_mel_DeactivateVibrator = 0;
  v_melody_Initialised = 0;
  v_hmel_ProfileLevel = 5;
  hmel1_NotesInit();
  hmel8_InitData();
}

t_ProcessIdentity hmel_Caller() {
  t_ProcessIdentityFields f{};
  Rtk05_12GetCurrentProcessIdentity(&f);
  if (f.v_ProcessName == RTK_PROCESS_NONE || f.v_FsmInstance >= RTK_INSTANCE_CONFIGURING) return MEL_PROCESS;
  return static_cast<t_ProcessIdentity>(f.v_FsmInstance << 8 | f.v_ProcessName);
}

u32 hmel_Ticks(u32 milliseconds) { return static_cast<u32>((u64{milliseconds} * 1000 / 4615) / 2 + 1); }

u8 hmel1_28GetMelodyOrgan(u16 id) {
  if (id > 231) {
    din3_0GeneralDefense(DIN_NON_FATAL, kErrBadMelody, id, 0);
    return MEL_UNKNOWN_ORGAN;
  }
  if (id >= HMEL_NB_MELODIES) return MEL_AUDIO_ORGAN;
  return a_hmel_MelodyDescriber[id].v_hmel_DedicatedOrgan;
}

u8 hmel1_9IndicateTypeMelody(u16 id, u8 type) {
  if (id == 225) return type;
  if (id < HMEL_NB_MELODIES) return a_hmel_MelodyDescriber[id].v_hmel_MelodyType;
  return MEL_FINITE;
}

void hmel_EmptyQueues(t_hmel_melo* ctx) {
  q_clear(&ctx->p_hm_InfiniteMelodyQueue);
  q_clear(&ctx->p_hm_FiniteMelodyQueue);
}

bool hmel_PostNext(t_hmel_melo* ctx, u8 instance) {
  t_hmel_Request r{};
  if (!q_take(&ctx->p_hm_FiniteMelodyQueue, &r) && !q_take(&ctx->p_hm_InfiniteMelodyQueue, &r)) return false;
  if ((DeviceState & DS_LOUD_SP_AMR_PLAY_ON) != 0) return false;  // taken and discarded
  send_start(mel(instance), instance, r);
  return true;
}

void hmel1_23SendMelodyCnf(u8 instance) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  Rtk05_2SendMsgToProcess(mel(instance), 54, MOBI_MEL_MELODY_CNF, m);
}

// ---- the calls other processes make -----------------------------------------------------------------
u32 v_mel_StartRequests = 0;
u16 v_mel_LastStartId = 0;
u8 v_mel_LastStartLevel = 0;
u8 v_mel_LastStartPriority = 0;

void hmel1_20SendStartMessage(u16 id, u8 level, u8 priority, u32 duration, u32 stk) {
  ++v_mel_StartRequests;
  v_mel_LastStartId = id;
  v_mel_LastStartLevel = level;
  v_mel_LastStartPriority = priority;
  tra1_3trace(MEL_PROCESS, "hmel1_20SendStartMsg: melId=%d, level=%d, priority=%d; duration=%d, stk=%d ", id, level, priority,
              static_cast<int>(duration), static_cast<int>(stk));
  if (((id >= 187 && id <= 193) || id == 247) && level == 0) {
    tra1_3trace(MEL_PROCESS, "hmel1_20SendStartMsg: return volume: 0");
    return;
  }
  hmel1_20SendStartMessageExt(id, level, priority, duration, static_cast<u8>(stk), 1, nullptr);
}

void hmel1_20SendStkMelody(u16 id, u8 level, u32 duration) {
  hmel1_20SendStartMessageExt(id, level, MEL_PRIORITY_HIGH, duration, MEL_STK_MELODY, 1, nullptr);
}

void hmel1_20SendStartMessageExt(u16 id, u8 level, u8 priority, u32 size, u8 stk, u16 play_mode, const u8* data) {
  if (size > MEL_DATA_SIZE && data != nullptr) {
    // Larger than the shared melody buffer: refused before anything is copied.
    din3_0GeneralDefense(DIN_NON_FATAL, kErrMultipolySize, MEL_DATA_SIZE, 0);
    return;
  }
  if (priority >= 1 && priority <= 3 && (s_hm_MelodyInProgress & HMEL_DSP) != 0) {
    if (id == 108) return;
    if ((id == 76 || (id >= 77 && id <= 79) || (id >= 114 && id <= 125)) && v_mel_iorb_marker == 0) return;
  }
  bool counted = false;
  if (is_key_tone(id)) {
    tra1_3trace(MEL_PROCESS, "hmel1_20SendStartMessageExt -vg_KeyTonePressed (%d)", vg_KeyTonePressed);
    ++vg_KeyTonePressed;
    counted = true;
    if (id != 99 && id != 100) gv_keytonecheck_for_normal1 = 1;
  }
  auto uncount = [&] {
    if (counted && vg_KeyTonePressed != 0) --vg_KeyTonePressed;
  };
  if (priority >= 4 && priority <= 7) {
    hmel1_MultiPolyStart(id, level, priority, size, play_mode, data);
    return;
  }
  if ((DeviceState & DS_BAI_POWER_ON) != 0 &&
      (((v_premelodyid == 76 || v_premelodyid == 108) && (id == 76 || id == 108)) || (id >= 199 && id <= 224))) {
    uncount();
    return;
  }
  v_premelodyid = id;
  if (priority == MEL_PRIORITY_HIGH && (DeviceState & (DS_LOUD_SP_MP3_ON | DS_LOUD_SP_AMR_PLAY_ON | DS_MULTIMEDIA_ON)) != 0) {
    uncount();
    return;
  }
  if (id == 93 && (DeviceState & DS_EXTSPK_IN) != 0 && (DeviceState & DS_BT_ACTIVE) == 0) DeviceState |= DS_LOUD_SP_ON;
  v_hm_MobileInIdleModeStatus = 0;
  const u8 organ = hmel1_28GetMelodyOrgan(id);
  const bool has_list = id < HMEL_NB_MELODIES && a_hmel_MelodyDescriber[id].p_hmel_MelodyPointer != nullptr;
  if ((level == 0 && organ != MEL_VIBRATOR_ORGAN) || id == 0 || !(has_list || id > 140)) return;
  if (!has_list) {
    tra1_3trace(MEL_PROCESS, "melody %u has no note list", id);
    return;
  }
  const t_hmel_Request r{id, level, priority, stk == MEL_STK_MELODY ? size : 0, stk, 0};
  if ((DeviceState & DS_FM_RADIO_ON) != 0) hau7_0CtrlAudioAmp(4, 0);
  if (organ == MEL_AUDIO_ORGAN) {
    if ((DeviceState & DS_LOUD_SP_AMR_PLAY_ON) == 0) send_start(hmel_Caller(), 0, r);
  } else if (organ == MEL_VIBRATOR_ORGAN) {
    if (v_mel_DeactivateVibrator != 1) send_start(hmel_Caller(), 1, r);
  } else {
    din3_0GeneralDefense(DIN_NON_FATAL, kErrBadOrgan, id, 0);
  }
}

void hmel1_21SendStopMessage(u8 selector, u8 kind, const char* file, u32 line) {
  tra1_3trace(MEL_PROCESS, "hmel1_21SendStopMessage called by file=%s, line=%ld, ", file, static_cast<long>(line));
  if (kind == 2 || kind == 3) {
    hmel4_StopMultiPoly();
    return;
  }
  u8 instance = 0;
  if (selector == MEL_STOP_AUDIO) {
    instance = 0;
  } else if (selector == MEL_STOP_ACCESSORIES) {
    instance = 1;
  } else if (selector == MEL_STOP_BUZZER) {
    return;
  } else {
    din3_0GeneralDefense(DIN_NON_FATAL, kErrBadStop, selector, 0);
    return;
  }
  auto* m = static_cast<t_hm_StopMelodyReq*>(RtkGetMemory(sizeof(t_hm_StopMelodyReq)));
  m->v_Command = STOP_MELODY;
  m->v_MelodyId = selector;
  m->v_StopType = kind;
  Rtk05_2SendMsgToProcess(hmel_Caller(), mel(instance), MOBI_MEL_MELODY_REQ, m);
}
