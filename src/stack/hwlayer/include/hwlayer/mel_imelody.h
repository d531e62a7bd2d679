// iMelody texts (EMS messages, downloads, alarms) converted into a Standard MIDI File that
// the melody process plays as a multi-poly melody (identifier 231).
//
// The text is untrusted: every read is bounded by the given length, the header parser
// refuses what is not an iMelody text with a numbered cause, and the writer never passes
// the buffer's capacity. A repeat block whose count is 0 (or larger than what fits) is
// repeated as often as the space left allows.
#pragma once

#include "base/types.h"

// Header parse results.
enum : s32 {
  IMY_OK = 0,
  IMY_NOT_IMELODY = -1,     // the first field is not BEGIN:IMELODY
  IMY_BAD_FORMAT = -2,      // a FORMAT value that does not begin with CLASS
  IMY_UNSUPPORTED = -3,     // a FORMAT class other than 1
  IMY_NO_MELODY = -4,       // no MELODY field
  IMY_EMPTY_MELODY = -5,    // a MELODY field with nothing but white space
};

// The parsed header and the sizes the translator needs.
struct TImy {
  const u8* melody_ptr;  // start of the MELODY value, null when none
  u32 mtrk_size;         // track bytes without repetitions (measuring pass)
  u32 repeatb_size;      // bytes of one repetition of the repeat blocks (measuring pass)
  u16 max_repeatc;       // repetitions that fit the space left
  u32 melody_len;        // characters of the MELODY value, line ends and continuations included
  u16 beat;              // quarter notes a minute, 25 to 900 (120 by default)
  u16 style;             // 0 natural, 1 continuous, 2 staccato
  u16 volume;            // 0 to 15 (7 by default)
};

constexpr u32 HMEL_IMY_MIDI_BUFFER = 1536;  // the converted file's buffer

// Splits the text into its fields; IMY_OK or a negative cause.
s32 ParseImyData(const u8* text, u32 length, TImy* imy);
// Converts; *size holds the capacity on entry and the bytes written on return (also after a
// failure). 0 on success, 1 on any failure.
u8 hmel5_0ImyToMidi(const u8* text, u32 length, u8* buffer, u32* size);
// Clears the 1,536-byte buffer, converts into it and answers its address; *size takes the
// bytes written and *ok whether the conversion succeeded.
u8* hmel5_21GetMidiDataFromImy(const u8* text, u32 length, u32* size, u8* ok);
