// The DSP model's state shared by its files (not part of any interface): dsp_model.cpp
// (reset, flag registers, events, commands), dsp_boot.cpp (the boot loader) and
// dsp_radio.cpp (the frames and the radio).
#pragma once

#include <vector>

#include "chip/dsp.h"
#include "chip/dsp_backend.h"

struct DspBoot {
  u16 command;       // the command being taken; 0 between commands
  u32 stage;         // words of the command taken so far
  u32 address;
  u32 count;
  u32 done;          // data words moved
  u32 queries;       // query words answered since the boot loader started
  u16 page_register; // register 47: 3 selects the upper data page
  u16 reg;           // register number of a register write (command 9)
};

struct Dsp {
  DspState state = DSP_HELD;
  std::vector<u16> program = std::vector<u16>(DSP_PROGRAM_WORDS, 0);
  std::vector<u16> data = std::vector<u16>(DSP_DATA_WORDS, 0);
  u16 sc[4] = {};    // processor-to-DSP flags
  u16 dsp[4] = {};   // DSP-to-processor flags
  DspBoot boot = {};
  DspFaults faults = {};
  u32 fint1_count = 0;  // FINT1s taken while running
};

extern Dsp g_dsp;

// DPRAM words by byte offset.
u16 dsp_dpram(u32 offset);
void dsp_dpram_set(u32 offset, u16 value);
u32 dsp_dpram32(u32 offset);  // low half at offset, high half at offset + 2

// Sets DSP-to-processor flag bits of FRU_dsp<reg>; a bit enabled in the event mask
// (DPRAM 0x04 for FRU_dsp2, 0x06 for FRU_dsp3) signals the processor with a word on the
// parallel port.
void dsp_raise(u32 reg, u16 bits);
// Clears processor-to-DSP flag bits of FRU_sc<reg> (a buffer taken).
void dsp_take(u32 reg, u16 bits);
// A word for the processor on the parallel port.
void dsp_send_word(u16 word);
void dsp_error(u16 code);

// Records, each kept to the last DSP_RECORDS.
void dsp_record_rf(u64 frame, u16 date, u16 command, u8 area, u16 word_low, u16 word_high);

// The boot loader (dsp_boot.cpp).
void dsp_boot_reset();
void dsp_boot_word(u16 word);

// The frames and the radio (dsp_radio.cpp).
void dsp_radio_reset();
void dsp_radio_frame();
void dsp_radio_clear_records();

// The audio side (dsp_audio.cpp).
void dsp_audio_reset();
void dsp_audio_frame();                          // at every frame start while the program runs
void dsp_audio_flags_written(u32 reg, u16 bits); // FRU_sc<reg> bits set by the processor
void dsp_audio_counters();                       // PIO command 0x2003
void dsp_audio_pcm_task();                       // PIO command 0x2001
// The speech codec between the audio side and the radio: the next full-rate frame coded
// from the microphone (false when none waits; `stolen` drops it for a FACCH block or the
// test loop), a frame heard on the traffic channel, decoded to the loudspeaker at the next
// audio frame, and one the test loop takes to send back (counted).
bool dsp_audio_uplink_speech(u8 frame[DSP_SPEECH_FRAME_BYTES]);
void dsp_audio_speech_stolen();
void dsp_audio_downlink_speech(const u8 frame[DSP_SPEECH_FRAME_BYTES]);
void dsp_audio_speech_looped();
