// Multi-poly melody data (see hwlayer/mel_midi.h): format recognition, the size walk over
// a MIDI file's chunks, the MIDI file inside an XMF file and the playing time.
// Users: the melody process's start path and the applications' checks. Load: once a start.
#include "hwlayer/mel_midi.h"

#include "audio/gaudio_midi.h"
#include "hwlayer/mel.h"
#include "init/defense.h"
#include "trace/trace.h"

namespace {
constexpr u32 kErrBadFormatSize = 0x11012D14;
constexpr u32 kErrXmfParse = 0x11081510;
constexpr u32 kErrPlayTimeSize = 0x11081212;
constexpr u32 kErrPlayTimeFeed = 0x11081213;

u32 be32(const u8* p) { return static_cast<u32>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
u32 be16(const u8* p) { return static_cast<u32>(p[0]) << 8 | p[1]; }

// 8 + header length + each counted chunk's 8 + length; 0 when a chunk lies beyond the data.
u32 midi_chunks(const u8* data, u32 available) {
  if (available < 14) return 0;
  const u32 header_len = be32(data + 4);
  if (header_len < 6 || header_len > available - 8) return 0;
  const u32 tracks = be16(data + 10);
  u32 at = 8 + header_len;
  for (u32 t = 0; t < tracks; ++t) {
    if (available - at < 8) return 0;
    const u32 len = be32(data + at + 4);
    if (len > available - at - 8) return 0;
    at += 8 + len;
  }
  return at;
}
}  // namespace

u8 hmel6_44SupportedMultipolyMelodyCheck(const u8* data, u32 available) {
  if (data == nullptr) return MEL_FILE_NULL_POINTER;
  if (available < 4) return MEL_FILE_FORMAT_ERROR;
  switch (be32(data)) {
    case 0x4D4D4D44:  // "MMMD"
      tra1_3trace(MEL_PROCESS, "hmel6_44SupportedMultipolyMelodyCheck   SMAF");
      return MEL_FILE_FORMAT_SMAF;
    case 0x4D546864:  // "MThd"
      tra1_3trace(MEL_PROCESS, "hmel6_44SupportedMultipolyMelodyCheck   MIDI");
      return MEL_FILE_FORMAT_MIDI;
    case 0x584D465F:  // "XMF_"
      tra1_3trace(MEL_PROCESS, "hmel6_44SupportedMultipolyMelodyCheck   XMF");
      return MEL_FILE_FORMAT_XMF;
    default: return MEL_FILE_FORMAT_ERROR;
  }
}

u32 hmel6_45MultiPolySize(const u8* data, u32 file_size, u32 available) {
  switch (hmel6_44SupportedMultipolyMelodyCheck(data, available)) {
    case MEL_FILE_FORMAT_SMAF: {
      if (available < 8) return 0;
      const u32 n = be32(data + 4);
      return n <= available - 8 ? n + 8 : 0;
    }
    case MEL_FILE_FORMAT_MIDI:
      if (file_size != 0) return file_size <= available ? file_size : 0;
      return midi_chunks(data, available);
    case MEL_FILE_FORMAT_XMF: return hmel8_22SWMidiGetSMFSizeFromXMF(data, available);
    default: din3_0GeneralDefense(DIN_NON_FATAL, kErrBadFormatSize, 0, 0); return 0;
  }
}

u32 hmel8_22SWMidiGetSMFSizeFromXMF(const u8* data, u32 available) {
  t_mfp_Result r{};
  const u8 status = mfp1_0ParseFile(0, data, available, &r);
  if (status != GAUDIO_MIDI_OK) {
    din3_0GeneralDefense(DIN_NON_FATAL, kErrXmfParse, status, 0);
    tra1_3trace(MEL_PROCESS, "hmel8_22SWMidiGetSMFSizeFromXMF : XMF File Parsing Error Status -> %d", status);
    return 0;
  }
  return r.v_SmfSize;
}

u32 hmel8_18SWMidiGetTotalPlayTime(const u8* data, u32 file_size, u32 available) {
  const u32 size = hmel6_45MultiPolySize(data, file_size, available);
  if (size == 0 || size > MEL_DATA_SIZE) {
    din3_0GeneralDefense(DIN_NON_FATAL, kErrPlayTimeSize, MEL_DATA_SIZE, 0);
    return 0;
  }
  const u8* smf = data;
  u32 smf_size = size;
  if (hmel6_44SupportedMultipolyMelodyCheck(data, available) == MEL_FILE_FORMAT_XMF) {
    t_mfp_Result r{};
    (void)mfp1_0ParseFile(0, data, available, &r);
    smf = r.p_SmfPtr;
    smf_size = r.v_SmfSize;
  }
  u32 ms = 0;
  const u8 status = gaudio6_0MidiDuration(smf, smf_size, &ms);
  if (status != GAUDIO_MIDI_OK) {
    din3_0GeneralDefense(DIN_NON_FATAL, kErrPlayTimeFeed, status, 0);
    return 0;
  }
  tra1_3trace(MEL_PROCESS, "hmel8_18SWMidiGetTotalPlayTime = %u msec ", unsigned(ms));
  return ms;
}

bool hmel8_PlaysAgain(u16* play_mode) {
  const u16 mode = *play_mode;
  if (mode < 512 && (mode & 1) == 0) return false;
  if (mode >= 256) *play_mode = static_cast<u16>((mode & 0xFF00) - 256);
  return true;
}
