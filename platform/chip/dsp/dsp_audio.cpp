// DSP model: the audio side of the program, as the hardware layer's audio device and voice
// service drive it.
//
// Audio frames: while the program runs, an audio frame ends every 20 ms of the time base's
// frames (three audio frames in every thirteen TDMA frames, at the first TDMA frame start
// at or after each 20 ms mark). At each end of an audio frame, in this order:
//   1. The commands announced on FRU_sc3 since the last end are taken, lowest bit first,
//      each recorded (dsp_model_audio_commands), and the flags cleared:
//        0x0001 frame timing words (DPRAM 0x58, 0x5A) taken: the audio tasks synchronise
//        0x0002 speech control (0x5C)        0x0004 audio tasks stop
//        0x0008 audio parameter word (0xBE)  0x0010 re-synchronisation
//        0x0020 speech codec mode (0x5E)     0x0040 speech-file word (0x6A)
//        0x0080 speech-file playback frame   0x0100 audio tasks start
//        0x0200 audio control and gain words (0xC8..0xCE), multimedia gain (0x876)
//        0x0400 audio update word (0xD0)     0x0800 handover: audio frozen
//        0x1000 handover over: audio runs    0x2000 custom-feature slots (0x90A + 2 b)
//        0x8000 post-processing control (0x88C)
//      0x0080 is the exception: the frame at DPRAM 0x5D2 is queued the moment the flag is
//      written (the playback queue holds up to 64 frames), so that several frames can be
//      handed over in one go.
//   2. While the audio tasks run and audio is not frozen, one 20 ms frame of 160 samples at
//      8 kHz is moved (the speech encoder side first):
//      - the microphone frame is the next 160 samples of the microphone source (silence once
//        it is used up); with audio control bit 4 (PCM recording) it is copied, as 16-bit
//        little-endian samples, to the processor's buffer whose address is at DPRAM
//        0xC0/0xC2; the uplink speech frame (DPRAM 0x408, below) is made from it;
//      - the loudspeaker frame is the sum, saturated to 16 bits, of the PCM playback frame
//        (audio control bit 5: 160 samples from the buffer whose address is at DPRAM
//        0xC4/0xC6), of the downlink speech frame (below) and of the tone generator; it is
//        appended to the loudspeaker sink;
//      - a speech-file playback (speech-file word bits 9 or 10) takes one queued frame;
//        one counted as lost when the queue is empty;
//      - the speech frame counter grows by one.
//   3. FRU_dsp2 is raised with 0x0400 (end of audio frame) and, while the audio tasks run,
//      0x0010 (speech encoder side done) and 0x0020 (speech decoder side done), with 0x0040
//      when a note ended in this frame: one event word.
//
// The tone generator (DPRAM 0x62..0x68, four words): word 0 the note's length in audio
// frames, word 1 and word 2 the two frequencies as phase steps of an 8 kHz oscillator
// (f x 65,536 / 8,000; 0 for none), word 3 the two amplitudes (low byte the first, high
// byte the second; a tone's peak is amplitude x 64). A note plays while speech control bit
// 13 (tone generation) is on and word 0 is not 0; when its frames are played, word 0 is
// cleared and the note-done event (FRU_dsp2 0x0040) raised; a new note is one whose word 0
// was written again.
//
// Speech frames (the model's own layout, 19 words, uplink at DPRAM 0x408, downlink at
// 0x174 with its header word at 0x172): word 0 the encoder rate (speech word 0x60 bits
// 0..3) | 0x0100 (speech present); words 1..18 the microphone samples 0, 9, 18, .., 153 of
// the frame. While a speech codec mode is in force (command 0x20 taken and the audio tasks
// not stopped since: a call's speech path), a downlink frame with speech present is played
// at the next audio frame: its sample k (1..18) is held for samples 9 (k - 1) to 9 k - 1
// of the loudspeaker frame (the last one to the frame's end, sample 159); the model then
// clears its word 0 (the frame taken), so that a frame the processor does not renew is not
// played twice. Frames played are counted.
//
// The call's speech on a full-rate traffic channel is GSM full rate, coded with libgsm:
// while a speech codec mode is in force, each microphone frame is coded into a 33-octet
// frame that waits for the traffic channel's next block (dsp_radio.cpp takes it, or drops
// it when a FACCH block steals that block), and each frame the radio hears whole on the
// channel waits for the next audio frame, where it is decoded and added to the loudspeaker
// frame (beside the processor's downlink speech frame). At most two frames wait each way;
// a third pushes out the oldest. The encoder and decoder start afresh with every speech
// codec mode taken while none was in force; stopping the audio tasks empties both queues.
//
// PIO command 0x2003 answers the speech counters: the speech frame counter (low half at
// DPRAM 0x654, high half at 0x656), acknowledged as every command. PIO command 0x2001
// starts the PCM task; the model counts the starts.
#include <gsm.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "chip/timebase_backend.h"
#include "chip/wav_file.h"
#include "dsp_internal.h"
#include "platform/bus.h"

namespace {

constexpr u32 kSamples = 160;
constexpr u32 kQueueFrames = 64;
constexpr u32 kFileFrameWords = 31;

struct DspAudio {
  u64 tdma_frames = 0;
  u64 audio_frames = 0;
  bool tasks = false;
  bool frozen = false;
  u16 speech_control = 0;
  u16 speech_file_word = 0;
  u32 audio_control = 0;
  u32 speech_frames = 0;
  u32 file_frames_played = 0;
  u32 file_frames_lost = 0;
  std::deque<std::vector<u16>> file_queue;
  std::vector<DspAudioCommand> commands;
  std::vector<s16> speaker;
  std::vector<s16> microphone;
  size_t microphone_at = 0;
  u32 phase[2] = {};
  u16 note_frames_played = 0;
  u32 notes_done = 0;
  bool speech_codec = false;  // a codec mode taken, the tasks not stopped since
  u32 downlink_frames = 0;
  u32 pcm_task_starts = 0;
};

DspAudio g_audio;

// The call's speech codec and the frames waiting between it and the traffic channel.
constexpr u32 kSpeechQueue = 2;
using SpeechFrame = std::array<u8, DSP_SPEECH_FRAME_BYTES>;
struct SpeechCodec {
  gsm encoder = nullptr;
  gsm decoder = nullptr;
  std::deque<SpeechFrame> up;    // coded, for the radio
  std::deque<SpeechFrame> down;  // heard, for the loudspeaker
  DspSpeechCounts counts{};
};

SpeechCodec g_speech;

void speech_codec_free() {
  if (g_speech.encoder != nullptr) gsm_destroy(g_speech.encoder);
  if (g_speech.decoder != nullptr) gsm_destroy(g_speech.decoder);
  g_speech.encoder = g_speech.decoder = nullptr;
}

// New encoder and decoder states (null when the host has no memory: nothing is coded).
void speech_codec_start() {
  speech_codec_free();
  g_speech.encoder = gsm_create();
  g_speech.decoder = gsm_create();
  g_speech.up.clear();
  g_speech.down.clear();
}

void speech_encode(const s16* mic) {
  if (g_speech.encoder == nullptr) return;
  gsm_signal pcm[160];
  for (u32 i = 0; i < 160; ++i) pcm[i] = mic[i];
  SpeechFrame f{};
  gsm_encode(g_speech.encoder, pcm, f.data());
  if (g_speech.up.size() >= kSpeechQueue) {
    g_speech.up.pop_front();
    ++g_speech.counts.dropped;
  }
  g_speech.up.push_back(f);
  ++g_speech.counts.coded;
}

void speech_decode(s32* out) {
  if (g_speech.down.empty() || g_speech.decoder == nullptr) return;
  SpeechFrame f = g_speech.down.front();
  g_speech.down.pop_front();
  gsm_signal pcm[160];
  if (gsm_decode(g_speech.decoder, f.data(), pcm) != 0) {
    ++g_speech.counts.bad;
    return;
  }
  for (u32 i = 0; i < 160; ++i) out[i] += pcm[i];
  ++g_speech.counts.decoded;
}

s16 saturate(s32 v) { return static_cast<s16>(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

// The sine of a 16-bit phase from a 2,048-step table, scaled to `peak`.
s32 sine(u32 phase, u32 peak) {
  constexpr double kPi = 3.14159265358979323846;
  static const std::vector<double> table = [] {
    std::vector<double> t(2048);
    for (u32 i = 0; i < 2048; ++i) t[i] = std::sin(2 * kPi * i / 2048.0);
    return t;
  }();
  return static_cast<s32>(table[(phase >> 5) & 2047] * peak);
}

u8* processor(u32 at_words, u32 bytes) {
  const u32 address = dsp_dpram32(at_words);
  if (address == 0 || !bus_is_memory(address) || !bus_is_memory(address + bytes - 1)) return nullptr;
  return static_cast<u8*>(bus_ptr(address));
}

void take_commands() {
  const u16 words = g_dsp.sc[3];
  if (words == 0) return;
  for (u32 bit = 0; bit < 16; ++bit) {
    const u16 c = static_cast<u16>(1u << bit);
    if ((words & c) == 0) continue;
    g_audio.commands.push_back({g_audio.audio_frames, c});
    switch (c) {
      case 0x0002: g_audio.speech_control = dsp_dpram(0x5C); break;
      case 0x0004:
        g_audio.tasks = false;
        g_audio.speech_codec = false;
        g_speech.up.clear();
        g_speech.down.clear();
        break;
      case 0x0020:
        if (!g_audio.speech_codec) speech_codec_start();
        g_audio.speech_codec = true;
        break;
      case 0x0040: g_audio.speech_file_word = dsp_dpram(0x6A); break;
      case 0x0100: g_audio.tasks = true; break;
      case 0x0200: g_audio.audio_control = dsp_dpram32(0xC8); break;
      case 0x0800: g_audio.frozen = true; break;
      case 0x1000: g_audio.frozen = false; break;
      default: break;
    }
  }
  dsp_take(3, words);
}

bool tone(s32* out) {
  const u16 length = dsp_dpram(0x62);
  if ((g_audio.speech_control & 0x2000) == 0 || length == 0) {
    g_audio.note_frames_played = 0;
    return false;
  }
  const u16 steps[2] = {dsp_dpram(0x64), dsp_dpram(0x66)};
  const u16 levels = dsp_dpram(0x68);
  const u32 peaks[2] = {(levels & 0xFFu) * 64u, (levels >> 8) * 64u};
  for (u32 i = 0; i < kSamples; ++i) {
    s32 v = 0;
    for (u32 k = 0; k < 2; ++k) {
      if (steps[k] == 0) continue;
      v += sine(g_audio.phase[k], peaks[k]);
      g_audio.phase[k] = (g_audio.phase[k] + steps[k]) & 0xFFFF;
    }
    out[i] += v;
  }
  if (++g_audio.note_frames_played < length) return false;
  g_audio.note_frames_played = 0;
  g_audio.phase[0] = g_audio.phase[1] = 0;
  dsp_dpram_set(0x62, 0);
  ++g_audio.notes_done;
  return true;
}

// The downlink speech frame at DPRAM 0x174 into the loudspeaker frame, each of its 18
// samples held for 9 output samples.
void downlink(s32* out) {
  constexpr u32 kFrame = 0x174;
  constexpr u32 kHold = 9;
  if (!g_audio.speech_codec || (dsp_dpram(kFrame) & 0x0100) == 0) return;
  for (u32 i = 0; i < kSamples; ++i) {
    const u32 k = i / kHold < 17 ? i / kHold : 17;
    out[i] += static_cast<s16>(dsp_dpram(kFrame + 2 * (k + 1)));
  }
  dsp_dpram_set(kFrame, 0);
  ++g_audio.downlink_frames;
}

bool move_frame() {
  s16 mic[kSamples] = {};
  for (u32 i = 0; i < kSamples && g_audio.microphone_at < g_audio.microphone.size(); ++i) {
    mic[i] = g_audio.microphone[g_audio.microphone_at++];
  }
  if ((g_audio.audio_control & 0x10) != 0) {
    if (u8* p = processor(0xC0, 2 * kSamples)) {
      for (u32 i = 0; i < kSamples; ++i) {
        p[2 * i] = static_cast<u8>(mic[i]);
        p[2 * i + 1] = static_cast<u8>(static_cast<u16>(mic[i]) >> 8);
      }
    }
  }
  dsp_dpram_set(0x408, static_cast<u16>((dsp_dpram(0x60) & 0xF) | 0x0100));
  for (u32 w = 1; w < 19; ++w) dsp_dpram_set(0x408 + 2 * w, static_cast<u16>(mic[9 * (w - 1)]));
  if (g_audio.speech_codec) speech_encode(mic);

  s32 out[kSamples] = {};
  if ((g_audio.audio_control & 0x20) != 0) {
    if (const u8* p = processor(0xC4, 2 * kSamples)) {
      for (u32 i = 0; i < kSamples; ++i) out[i] += static_cast<s16>(p[2 * i] | p[2 * i + 1] << 8);
    }
  }
  downlink(out);
  if (g_audio.speech_codec) speech_decode(out);
  const bool note_done = tone(out);
  for (s32 v : out) g_audio.speaker.push_back(saturate(v));

  if ((g_audio.speech_file_word & 0x0600) != 0) {
    if (g_audio.file_queue.empty()) {
      ++g_audio.file_frames_lost;
    } else {
      g_audio.file_queue.pop_front();
      ++g_audio.file_frames_played;
    }
  }
  ++g_audio.speech_frames;
  return note_done;
}

u32 get32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }
u16 get16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }

}  // namespace

// ---- shared by the model's files ---------------------------------------------------------------
void dsp_audio_reset() {
  g_audio = DspAudio{};
  speech_codec_free();
  g_speech = SpeechCodec{};
}

void dsp_audio_frame() {
  ++g_audio.tdma_frames;
  // Audio frame k ends at the first TDMA frame start at or after 20 k ms (13 frames = 60 ms).
  const u64 due = g_audio.tdma_frames * 3 / 13;
  if (due <= g_audio.audio_frames) return;
  g_audio.audio_frames = due;
  take_commands();
  bool note_done = false;
  const bool moving = g_audio.tasks && !g_audio.frozen;
  if (moving) note_done = move_frame();
  u16 events = 0x0400;
  if (g_audio.tasks) events = static_cast<u16>(events | 0x0030);
  if (note_done) events = static_cast<u16>(events | 0x0040);
  dsp_raise(2, events);
}

void dsp_audio_flags_written(u32 reg, u16 bits) {
  if (reg != 3 || (bits & 0x0080) == 0) return;
  if (g_audio.file_queue.size() >= kQueueFrames) return;
  std::vector<u16> frame(kFileFrameWords);
  for (u32 i = 0; i < kFileFrameWords; ++i) frame[i] = dsp_dpram(0x5D2 + 2 * i);
  g_audio.file_queue.push_back(frame);
}

void dsp_audio_pcm_task() { ++g_audio.pcm_task_starts; }

bool dsp_audio_uplink_speech(u8 frame[DSP_SPEECH_FRAME_BYTES]) {
  if (g_speech.up.empty()) return false;
  std::memcpy(frame, g_speech.up.front().data(), DSP_SPEECH_FRAME_BYTES);
  g_speech.up.pop_front();
  ++g_speech.counts.sent;
  return true;
}

void dsp_audio_speech_stolen() {
  if (g_speech.up.empty()) return;
  g_speech.up.pop_front();
  ++g_speech.counts.stolen;
}

void dsp_audio_speech_looped() {
  ++g_speech.counts.heard;
  ++g_speech.counts.looped;
}

void dsp_audio_downlink_speech(const u8 frame[DSP_SPEECH_FRAME_BYTES]) {
  ++g_speech.counts.heard;
  if (!g_audio.speech_codec) return;  // no call's speech path: nobody listens
  if (g_speech.down.size() >= kSpeechQueue) {
    g_speech.down.pop_front();
    ++g_speech.counts.bad;
  }
  SpeechFrame f{};
  std::memcpy(f.data(), frame, DSP_SPEECH_FRAME_BYTES);
  g_speech.down.push_back(f);
}

void dsp_audio_counters() {
  dsp_dpram_set(0x654, static_cast<u16>(g_audio.speech_frames));
  dsp_dpram_set(0x656, static_cast<u16>(g_audio.speech_frames >> 16));
}

// ---- backend face ------------------------------------------------------------------------------
const std::vector<DspAudioCommand>& dsp_model_audio_commands() { return g_audio.commands; }
void dsp_model_clear_audio_commands() { g_audio.commands.clear(); }
u64 dsp_model_audio_frames() { return g_audio.audio_frames; }
bool dsp_model_audio_running() { return g_audio.tasks; }
bool dsp_model_audio_frozen() { return g_audio.frozen; }
u32 dsp_model_speech_file_queued() { return static_cast<u32>(g_audio.file_queue.size()); }
std::vector<u16> dsp_model_speech_file_frame(u32 index) {
  return index < g_audio.file_queue.size() ? g_audio.file_queue[index] : std::vector<u16>{};
}
u32 dsp_model_notes_done() { return g_audio.notes_done; }
u32 dsp_model_downlink_frames() { return g_audio.downlink_frames; }
u32 dsp_model_pcm_task_starts() { return g_audio.pcm_task_starts; }
DspSpeechCounts dsp_model_speech_counts() { return g_speech.counts; }
const std::vector<s16>& dsp_model_speaker() { return g_audio.speaker; }
void dsp_model_clear_speaker() { g_audio.speaker.clear(); }
void dsp_model_set_microphone(const std::vector<s16>& samples) {
  g_audio.microphone = samples;
  g_audio.microphone_at = 0;
}

bool dsp_model_write_speaker_wav(const std::string& path) { return chip_write_wav(path, g_audio.speaker, 8000); }

bool dsp_model_read_microphone_wav(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::vector<u8> bytes;
  u8 buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  // RIFF/WAVE with a 16-bit mono PCM format chunk at 8 kHz; other chunks are skipped.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return false;
  }
  bool format_ok = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const u32 size = get32(&bytes[at + 4]);
    const u8* body = &bytes[at + 8];
    if (size > bytes.size() - at - 8) return false;
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
      format_ok = get16(body) == 1 && get16(body + 2) == 1 && get32(body + 4) == 8000 && get16(body + 14) == 16;
    } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
      if (!format_ok) return false;
      std::vector<s16> samples(size / 2);
      for (u32 i = 0; i < size / 2; ++i) samples[i] = static_cast<s16>(get16(body + 2 * i));
      dsp_model_set_microphone(samples);
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}
