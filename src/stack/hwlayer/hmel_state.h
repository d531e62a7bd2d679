// The melody process's own data, shared by its files (queues and requests in
// hmel0_queue.cpp, note lists and organs in hmel1_notes.cpp, tables in hmel1_tables.cpp).
// Tests read it through this header.
//
// Per instance (0 the audio organ, 1 the vibrator organ) one note-list melody is current
// (v_hm_CurrentMelody != 0) and the others wait in two queues: finite requests first, then
// infinite ones. A melody ends when it is marked (v_hm_EndMelody) and no tone write is
// pending (v_hm_WhenDoneCount 0); its end posts the next queued request to the instance.
#pragma once

#include <array>

#include "base/types.h"
#include "drivers/kid.h"
#include "hwlayer/mel.h"
#include "hwlayer/mel_melody.h"

// A request as it waits in a queue.
struct t_hmel_Request {
  u16 v_MelodyId;
  u8 v_VolumeLevel;
  u8 v_Priority;
  u32 v_Duration;
  u8 v_STKMark;
  u8 v_Type;
};
constexpr u32 HMEL_QUEUE_DEPTH = 8;
struct t_hmel_Queue {
  t_hmel_Request a_Entry[HMEL_QUEUE_DEPTH];
  u8 v_Head;   // oldest entry
  u8 v_Count;  // entries waiting
};

constexpr u32 HMEL_REPEAT_DEPTH = 5;
struct t_hmel_RepeatEntry {
  const u32* p_hm_RepetitionPtr;  // the block's closing word
  u16 v_hm_RepetitionNumber;      // repetitions still to play
};

struct t_hmel_melo {
  const u32* p_hm_MelStart;       // first word of the note list
  const u32* p_hm_MelPtr;         // next word
  u8 v_hm_volume;                 // low 4 bits: level; in crescendo 1 to 3
  u8 v_hm_DedicatedOrgan;         // MEL_AUDIO_ORGAN or MEL_VIBRATOR_ORGAN
  u16 v_hm_CurrentMelody;         // 0: none
  u8 v_hm_CurrentType;            // MEL_INFINITE, MEL_FINITE
  u8 v_hm_CurrentRep;             // inside a repeat block
  u8 v_hm_EndMelody;              // end when the writes are done
  u8 v_hm_CommandLine;            // bits 24 to 31 of the word last read
  u8 v_hm_Priority;
  u8 v_hm_Level;                  // the level asked (8 crescendo)
  u8 v_hm_crescendo;
  u8 v_hm_IsHwlActive;            // the voice service's tone generation was started
  u8 v_hm_StkMelody;
  u8 v_hm_STKDurationIsDefault;   // a toolkit melody without a duration: played once
  u8 v_hm_WhenDoneCount;          // tone writes not yet completed
  t_hmel_Queue p_hm_FiniteMelodyQueue;
  t_hmel_Queue p_hm_InfiniteMelodyQueue;
  u32 v_SessionId;                // the tone session
  t_hmel_RepeatEntry h_RepStackPtr[HMEL_REPEAT_DEPTH];
  u8 v_hm_StackCntr;
  t_hmel_RepeatEntry s_hmel_RepeatLoopInfo;  // the open block
};

// s_hm_MelodyInProgress bits.
enum : u8 { HMEL_DSP = 0x01, HMEL_START_MEL = 0x02, HMEL_AUDIO_ON = 0x04, HMEL_VIBRATOR = 0x08, HMEL_DTMF_TYPE = 0x40 };

extern t_hmel_melo a_hmel_Context[2];
extern u8 s_hm_MelodyInProgress;
extern u8 v_mel_iorb_marker;           // 0: tIorbNote1 is the next write, 1: tIorbNote2
extern u8 vg_KeyTonePressed;           // key tones asked and not yet ended
extern u8 gv_keytonecheck_for_normal1;
extern u16 v_premelodyid;
extern u8 v_mel_audio_infinit_stop;
extern u8 v_mel_stop_ongoing;
extern u8 v_hm_MobileInIdleModeStatus;
extern u8 v_mel_DeactivateVibrator;
extern u8 v_melody_Initialised;
extern u8 v_hmel_ProfileLevel;         // the ring profile's level (level 9)
extern u8 v_Organ;                     // organ asked for tones: 153 none, 1, 10
extern u32 v_hmel_TonesWritten;        // tone writes since the initialisation

// The melody tables.
struct t_hmel_MelodyDescription {
  const u32* p_hmel_MelodyPointer;
  u8 v_hmel_MelodyType;
  u8 v_hmel_DedicatedOrgan;
};
struct t_hmel_NotesAudioFreq {
  u16 v_hmel_ToneFreq1;
  u16 v_hmel_ToneFreq2;
};
constexpr u32 HMEL_NB_MELODIES = 225;       // identifiers 0 to 224
constexpr u32 HMEL_NB_FREQUENCIES = 109;
extern const std::array<t_hmel_MelodyDescription, HMEL_NB_MELODIES> a_hmel_MelodyDescriber;
extern const t_hmel_NotesAudioFreq a_hmel_NotesAudioFreq[HMEL_NB_FREQUENCIES];
// The DTMF pair of a digit key tone's note: note HMEL_DTMF_NOTE + digit (0 to 9, 10 *, 11 #).
constexpr u8 HMEL_DTMF_NOTE = 62;

// Note-list words.
constexpr u32 HMEL_NOTE(u32 note, u32 ms) { return 0x80000000u | note << 16 | ms; }
constexpr u32 HMEL_REST(u32 ms) { return ms; }
constexpr u32 HMEL_REPEAT(u32 times_more, u32 back) { return 0xFE000000u | times_more << 16 | back; }
constexpr u32 HMEL_PASS(u32 back) { return 0xFEFF0000u | back; }
constexpr u32 HMEL_END = 0xFF000000u;

// Between the files.
u8 hmel1_28GetMelodyOrgan(u16 id);
u8 hmel1_9IndicateTypeMelody(u16 id, u8 type);
void hmel1_3PlayMel(t_hmel_melo* ctx, u8 instance);
void hmel1_0OrganActivation(u8 command, t_hmel_melo* ctx, u8 instance);
u8 hmel1_40SetOrganON(u16 id, t_hmel_melo* ctx);
void hmel1_2MelodyInitialization(t_hmel_melo* ctx, u8 instance);
void hmel1_38MelodyEndingTreatment(t_hmel_melo* ctx, u8 instance);
void hmel1_25AudioDeactivation(t_hmel_melo* ctx);
void hmel1_4IncreaseVolume(t_hmel_melo* ctx, u8 level);
void hmel1_23SendMelodyCnf(u8 instance);
// Posts the next queued request to the instance; false when none was posted.
bool hmel_PostNext(t_hmel_melo* ctx, u8 instance);
void hmel_EmptyQueues(t_hmel_melo* ctx);
u32 hmel_Ticks(u32 milliseconds);
// The process a start or stop call runs for (MEL itself outside a process).
t_ProcessIdentity hmel_Caller();
void hmel0_InitData();
void hmel8_InitData();
void hmel1_MultiPolyStart(u16 id, u8 level, u8 priority, u32 size, u16 play_mode, const u8* data);
void hmel4_StopMultiPoly();
const t_OperationDescriptor* hmel0_12MultiPolyMelodyReq(t_FsmObject* obj);
const t_OperationDescriptor* hmel8_17SWMidiCallBack(t_FsmObject* obj);
const t_OperationDescriptor* hmel5_20PlayEmsMelody(t_FsmObject* obj);
u16 hmel8_PlayMode();
u16 hmel8_MelodyId();
const t_OperationDescriptor* hmel6_77AudioAmpOnPath(t_FsmObject* obj);
