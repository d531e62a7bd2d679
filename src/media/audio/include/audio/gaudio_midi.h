// The audio services' MIDI file readers: the playing time of a Standard MIDI File (what a
// MIDI session reports as its duration) and the XMF reader that finds the MIDI file and
// the sound bank an XMF file carries.
//
// Files come from messages and downloads: every chunk length, track count, node length and
// offset is checked against the data before it is walked; a bad file is refused with a
// result code and never read past its end.
#pragma once

#include "base/types.h"

// Results.
enum : u8 {
  GAUDIO_MIDI_OK = 0,
  GAUDIO_MIDI_BAD_HEADER = 1,   // no MThd / XMF_ header, or a header field out of range
  GAUDIO_MIDI_TRUNCATED = 2,    // a chunk, event or node runs past the data
  GAUDIO_MIDI_BAD_EVENT = 3,    // a data byte where a status byte was needed
  GAUDIO_MIDI_TOO_COMPLEX = 4,  // more tempo changes or tree depth than the reader keeps
  GAUDIO_MIDI_NO_SMF = 5,       // an XMF file without a MIDI file the reader can take
};

// The playing time of the file in [data, data + size) in milliseconds (format 0 and 1;
// format 2 plays its tracks one after another).
u8 gaudio6_0MidiDuration(const u8* data, u32 size, u32* milliseconds);

// What an XMF file carries.
struct t_mfp_Result {
  const u8* p_SmfPtr;  // the Standard MIDI File
  u32 v_SmfSize;
  const u8* p_DlsPtr;  // the sound bank, null when none
  u32 v_DlsSize;
};
// Reads the XMF file in [data, data + size) (versions 1.00 and 2.00, unpacked in-line and
// in-file resources); mode 0 is the only mode.
u8 mfp1_0ParseFile(u8 mode, const u8* data, u32 size, t_mfp_Result* result);
