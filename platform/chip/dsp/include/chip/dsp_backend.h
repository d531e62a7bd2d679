// The DSP model: its backend face, for tests, the board and the `phone` program.
//
// The DSP program is data: the images the project generates (chip/dsp_image.h) carry a
// header and checksums, and the model starts a downloaded program only when its memories
// hold such an image. What the program would compute on the radio is the model's own
// (dsp_radio.cpp); the antenna is a DspAir that the radio port (radio/radio_port.h) or a
// test connects.
#pragma once

#include <deque>

#include "base/types.h"

// ---- the memories ------------------------------------------------------------------------
// Program memory holds DSP_PROGRAM_WORDS words, data memory DSP_DATA_WORDS (two pages: words
// 0..0x7FFF, and 0x8000..0x9FFF reached once boot register 47 selects the upper page).
constexpr u32 DSP_PROGRAM_WORDS = 0x6000;
constexpr u32 DSP_DATA_WORDS = 0xA000;
constexpr u32 DSP_DATA_PAGE_WORDS = 0x8000;
// The boot loader's answer to the query word 11.
constexpr u16 DSP_BOOT_VERSION = 0x0307;

enum DspState : u32 {
  DSP_HELD = 0,      // held in reset by the reset unit
  DSP_BOOT = 1,      // the boot loader takes words on the parallel port
  DSP_RUNNING = 2,   // the program runs: commands, frames, radio
  DSP_SLEEPING = 3,  // the program sleeps (command 0x4002) until woken (0x4003)
  DSP_STOPPED = 4,   // started on memories that hold no image, or a start that failed
};
DspState dsp_model_state();
u16 dsp_model_program_word(u32 address);
u16 dsp_model_data_word(u32 address);
u32 dsp_model_fint1_count();  // the DSP's FINT1s taken while its program ran

// The DSP's own error codes, written to DPRAM 0x7FC with FRU_dsp2 bit 12.
enum DspError : u16 {
  DSP_ERR_COMMAND = 0x01,     // a parallel-port word that is no command of the program
  DSP_ERR_TRANSFER = 0x02,    // a transfer block of an unknown kind
  DSP_ERR_ADDRESS = 0x03,     // a transfer reaching outside the DSP's or the processor's memory
  DSP_ERR_DESCRIPTOR = 0x04,  // a frame descriptor naming no event list of the template
};

// ---- injected faults (cleared by every reset of the machine) ------------------------------
struct DspFaults {
  u8 boot_query = 0;         // the query (1st, 2nd, ... since the boot loader started) answered wrong; 0 none
  u16 boot_answer = 0;        // that wrong answer
  u8 read_back_memory = 0;   // 1 program, 2 data: one word read back wrong (inverted); 0 none
  u32 read_back_address = 0; // the word's address in that memory
  bool wrong_version = false;   // the started program shows `version` instead of its own
  u32 version = 0;
  bool no_start = false;   // the start command starts nothing (FRU_dsp0 bit 0 never rises)
  bool no_acknowledge = false;   // commands are carried out but never acknowledged (FRU_dsp2 bit 0)
};
void dsp_model_set_faults(const DspFaults& faults);
// The running program reports an error: code at DPRAM 0x7FC, FRU_dsp2 bit 12.
void dsp_model_raise_error(u16 code);
// The running program signals results (FRU_dsp<reg> bits, with their events) or takes an
// uplink buffer (clears FRU_sc<reg> bits): for tests that play the DSP's part of the burst
// and block interface (result words, block buffers) directly in the DPRAM.
void dsp_model_raise(u32 reg, u16 bits);
void dsp_model_take(u32 reg, u16 bits);

// ---- what the DSP did (the last DSP_RECORDS of each kind) ---------------------------------
constexpr u32 DSP_RECORDS = 4096;

// One register word sent to the RF transceiver: from an event list (the descriptor's area)
// or by a direct command (0x1001, 0x1002).
struct DspRfWrite {
  u64 frame;      // time base frames since the last reset
  u16 date;       // quarter bits into the frame (direct commands: 0)
  u16 command;    // 0 from an event list, else the parallel-port command
  u8 area;        // the register area (event lists)
  u8 reg;         // bits 16..23 of the 24-bit word
  u16 value;      // bits 0..15
};
// One event list run (or skipped in this USF outcome) from the frame's descriptors.
enum DspList : u8 {
  DSP_LIST_START_RX, DSP_LIST_STOP_RX, DSP_LIST_START_TX, DSP_LIST_STOP_TX, DSP_LIST_START_TX_8PSK,
  DSP_LIST_STOP_TX_8PSK, DSP_LIST_GMSK_TO_8PSK, DSP_LIST_8PSK_TO_GMSK, DSP_LIST_8PSK_TO_8PSK, DSP_LIST_TEST,
};
const char* dsp_list_name(u8 list);
struct DspListRun {
  u64 frame;
  u16 date;       // quarter bits into the frame
  u8 list;        // DspList
  u8 area;
  u8 usf_mask;    // outcomes in which the list does not run
  bool ran;       // false: its USF mask excludes the frame's outcome
};
// What a receive window took in.
enum DspRxKind : u8 {
  DSP_RX_POWER, DSP_RX_FCH, DSP_RX_SCH, DSP_RX_NORMAL, DSP_RX_INTERFERENCE, DSP_RX_MULTISLOT,
};
struct DspRxWindow {
  u64 frame;
  u16 date;
  u8 window;      // 0..7 (the descriptor's area)
  u8 kind;        // DspRxKind
  u8 band;        // 1 GSM 900, 2 DCS 1800, 3 PCS 1900, 0 GSM 850 (the radio's band bits)
  u16 arfcn;
  u32 fn;         // the network's frame heard
  u8 tn;          // the timeslot heard
};
struct DspTxSlot {
  u64 frame;
  u16 date;
  u8 area;
  u8 band;
  u16 arfcn;
  u32 fn;
  u8 tn;
  bool access;    // an access burst
};
const std::deque<DspRfWrite>& dsp_model_rf_writes();
const std::deque<DspListRun>& dsp_model_list_runs();
const std::deque<DspRxWindow>& dsp_model_rx_windows();
const std::deque<DspTxSlot>& dsp_model_tx_slots();

// ---- the antenna ----------------------------------------------------------------------------
// Bands as the radio's band bits give them.
enum DspBand : u8 { DSP_BAND_850 = 0, DSP_BAND_900 = 1, DSP_BAND_1800 = 2, DSP_BAND_1900 = 3 };
// What the radio hears on one burst: a block of a control channel or a packet channel, or
// a speech frame of a full-rate traffic channel (DSP_AIR_SPEECH: `block` holds the
// DSP_SPEECH_FRAME_BYTES octets of a GSM full-rate frame, heard over its four frames).
enum DspAirKind : u8 { DSP_AIR_NOTHING, DSP_AIR_FCCH, DSP_AIR_SCH, DSP_AIR_BLOCK, DSP_AIR_SPEECH };
constexpr u32 DSP_BLOCK_MAX = 54;  // the longest block (a CS-4 packet block)
constexpr u32 DSP_SPEECH_FRAME_BYTES = 33;  // a GSM full-rate speech frame
struct DspAirBurst {
  u8 kind;           // DspAirKind
  u8 sch[4];         // DSP_AIR_SCH: the synchronisation information (BSIC, T1, T2, T3')
  u8 block[DSP_BLOCK_MAX];  // DSP_AIR_BLOCK, DSP_AIR_SPEECH: the whole block this burst belongs to
  u8 block_len;
  u8 burst;          // which of the block's four bursts (0..3)
  u8 channel;        // the block's GSMTAP channel type
  u32 block_fn;      // the block's first frame
  s8 level_dbm;      // received level (the noise floor when nothing is sent)
  s8 snr_db;
};
// What the DSP sends: a block (at its first burst) or an access burst.
enum DspUplinkKind : u8 {
  DSP_UP_CONTROL,   // a control block (SDCCH, or SACCH of a traffic channel)
  DSP_UP_FACCH,     // a traffic channel's fast associated control block
  DSP_UP_DATA,      // a circuit data block
  DSP_UP_ACCESS,    // an access burst
  DSP_UP_PDTCH,     // a packet block (RLC/MAC)
  DSP_UP_SPEECH,    // a full-rate traffic channel's speech frame (DSP_SPEECH_FRAME_BYTES octets)
};
// The traffic channel the DSP was set to (its channel-type word, DPRAM 0x30).
enum DspTraffic : u8 { DSP_TCH_NONE, DSP_TCH_FULL, DSP_TCH_HALF };
struct DspUplink {
  u8 kind;          // DspUplinkKind
  u8 band;
  u16 arfcn;
  u32 fn;
  u8 tn;
  const u8* data;
  u8 len;
  u8 traffic;       // DspTraffic
  u8 sub_channel;   // of a half-rate channel
};
struct DspAir {
  // The network's frame number during the model's frame `frame` (time base frames since
  // the machine's reset); false when no network is heard.
  bool (*frame_number)(u64 frame, u32* fn);
  // What is on the air on one channel, frame and timeslot.
  void (*hear)(u8 band, u16 arfcn, u32 fn, u8 tn, DspAirBurst* out);
  void (*send)(const DspUplink* up);
};
void dsp_model_connect_air(const DspAir* air);  // null: nothing heard, nothing sent

// ---- the audio side (dsp_audio.cpp: audio frames, commands, PCM, speech frames, tones) -------
#include <string>
#include <vector>

// A command taken from FRU_sc3 at the end of an audio frame (one bit per record).
struct DspAudioCommand {
  u64 audio_frame;  // the audio frame (counted from 1) at whose end it was taken
  u16 command;
};
const std::vector<DspAudioCommand>& dsp_model_audio_commands();
void dsp_model_clear_audio_commands();
u64 dsp_model_audio_frames();    // audio frames ended since the machine's reset
bool dsp_model_audio_running();  // the audio tasks run (0x100 taken, 4 not since)
bool dsp_model_audio_frozen();   // a handover froze the audio (0x800 taken, 0x1000 not since)
// The speech-file playback queue: frames waiting, and one of them (31 words).
u32 dsp_model_speech_file_queued();
std::vector<u16> dsp_model_speech_file_frame(u32 index);
u32 dsp_model_notes_done();      // tone-generator notes played to their end
u32 dsp_model_downlink_frames(); // downlink speech frames played to the loudspeaker
u32 dsp_model_pcm_task_starts(); // PCM task starts (port command 0x2001) taken
// The loudspeaker sink (8 kHz, 16-bit mono) and the microphone source.
const std::vector<s16>& dsp_model_speaker();
void dsp_model_clear_speaker();
bool dsp_model_write_speaker_wav(const std::string& path);
void dsp_model_set_microphone(const std::vector<s16>& samples);
// A RIFF/WAVE file of 16-bit mono PCM at 8 kHz as the microphone; false for another file.
bool dsp_model_read_microphone_wav(const std::string& path);

// The call's speech on a full-rate traffic channel (GSM full rate, dsp_audio.cpp and
// dsp_radio.cpp), counted since the machine's reset.
struct DspSpeechCounts {
  u32 coded;     // microphone frames coded for the uplink
  u32 sent;      // coded frames sent on the traffic channel
  u32 stolen;    // coded frames whose block a FACCH block or the test loop took
  u32 dropped;   // coded frames no block took in time (the oldest gives way)
  u32 heard;     // frames heard whole on the traffic channel
  u32 decoded;   // heard frames decoded to the loudspeaker
  u32 bad;       // heard frames the decoder refused, or that waited too long
  u32 looped;    // heard frames the test loop took, to send them back
};
DspSpeechCounts dsp_model_speech_counts();
