// The melody process's view of multi-poly melody data: the format by its first bytes, the
// bytes to hand to the player, and the playing time without playing.
//
// Data comes from messages, files and downloads: `available` is how many bytes may be read
// at the data (the shared melody buffer holds 307,200); nothing is read beyond it.
#pragma once

#include "base/types.h"

enum : u8 {
  MEL_FILE_FORMAT_ERROR = 0,
  MEL_FILE_FORMAT_SMAF = 1,
  MEL_FILE_FORMAT_MIDI = 2,
  MEL_FILE_FORMAT_WAVE = 3,
  MEL_FILE_FORMAT_XMF = 4,
  MEL_DOD4_RET_FAIL = 5,
  MEL_FILE_NULL_POINTER = 6,
};

constexpr u32 MEL_DATA_SIZE = 307200;  // the shared melody buffer: the largest data accepted

// The format of the data by its first four bytes read big-endian.
u8 hmel6_44SupportedMultipolyMelodyCheck(const u8* data, u32 available);
// The bytes to hand to the player: SMAF 8 + its header's size; MIDI the file size when one
// is given, else 8 + the header's length plus every track chunk (header and length) the
// header counts; XMF the size of the MIDI file inside. 0 for a file that does not hold
// together within `available` bytes, or another format.
u32 hmel6_45MultiPolySize(const u8* data, u32 file_size, u32 available);
// The size of the MIDI file an XMF file carries, 0 when it cannot be read.
u32 hmel8_22SWMidiGetSMFSizeFromXMF(const u8* data, u32 available);
// The playing time in milliseconds without playing; 0 when the data is refused.
u32 hmel8_18SWMidiGetTotalPlayTime(const u8* data, u32 file_size, u32 available);
// At the player's end of data: whether the melody plays again, and the play mode it keeps.
// Bit 0 repeats until stopped; a high byte n plays n more times (0x0300: three in all).
bool hmel8_PlaysAgain(u16* play_mode);
