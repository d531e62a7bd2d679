// GSMTAP version 2: the 16-byte header that carries a radio block, a burst or a SIM
// exchange to a protocol analyser, or between the handset's radio model and a network,
// in a UDP datagram to port 4729. Test equipment and the radio port use it; the handset's
// code never sees it. The byte layout is in docs/formats/radio-gsmtap.md.
//
// Encoding and decoding go byte by byte (multi-byte fields are big-endian); a header
// longer than 16 bytes (a larger length field) is accepted and skipped.
#pragma once

#include "base/types.h"

constexpr u16 GSMTAP_UDP_PORT = 4729;
constexpr u32 GSMTAP_HEADER_BYTES = 16;
constexpr u8 GSMTAP_VERSION = 2;

// What the datagram carries (the header's type field).
enum GsmtapType : u8 {
  GSMTAP_TYPE_UM = 1,        // a block of the air interface (layer 2 or RLC/MAC)
  GSMTAP_TYPE_UM_BURST = 3,  // one burst of the air interface
  GSMTAP_TYPE_SIM = 4,       // a SIM command and its answer
};

// Logical channel of a GSMTAP_TYPE_UM block (the sub-type field); GSMTAP_CHAN_ACCH is
// or-ed in for the slow associated control channel of SDCCH and TCH.
enum GsmtapChannel : u8 {
  GSMTAP_CHAN_UNKNOWN = 0,
  GSMTAP_CHAN_BCCH = 1,
  GSMTAP_CHAN_CCCH = 2,
  GSMTAP_CHAN_RACH = 3,
  GSMTAP_CHAN_AGCH = 4,
  GSMTAP_CHAN_PCH = 5,
  GSMTAP_CHAN_SDCCH = 6,
  GSMTAP_CHAN_SDCCH4 = 7,
  GSMTAP_CHAN_SDCCH8 = 8,
  GSMTAP_CHAN_TCH_F = 9,   // FACCH/F
  GSMTAP_CHAN_TCH_H = 10,  // FACCH/H
  GSMTAP_CHAN_PACCH = 11,
  GSMTAP_CHAN_CBCH52 = 12,
  GSMTAP_CHAN_PDCH = 13,   // PDTCH
  GSMTAP_CHAN_PTCCH = 14,
  GSMTAP_CHAN_CBCH51 = 15,
  GSMTAP_CHAN_VOICE_F = 0x10,  // a full-rate traffic channel's speech frame (codec octet first)
  GSMTAP_CHAN_VOICE_H = 0x11,  // a half-rate traffic channel's speech frame (codec octet first)
  GSMTAP_CHAN_ACCH = 0x80,
};

// The first octet of a speech frame (GSMTAP_CHAN_VOICE_F, GSMTAP_CHAN_VOICE_H): its codec.
// A full-rate frame follows as its 33 octets (the 0xD signature in the first high nibble).
enum GsmtapVoice : u8 {
  GSMTAP_VOICE_HR = 0,
  GSMTAP_VOICE_FR = 1,
  GSMTAP_VOICE_EFR = 2,
  GSMTAP_VOICE_AMR = 3,
};
constexpr u32 GSMTAP_FR_FRAME_BYTES = 33;

// Kind of burst of a GSMTAP_TYPE_UM_BURST record (the sub-type field).
enum GsmtapBurst : u8 {
  GSMTAP_BURST_NONE = 0,    // no burst: a frame marker (the sender has closed this frame)
  GSMTAP_BURST_FCCH = 1,
  GSMTAP_BURST_SCH = 3,
  GSMTAP_BURST_NORMAL = 6,
  GSMTAP_BURST_DUMMY = 7,
  GSMTAP_BURST_ACCESS = 8,
};

// The ARFCN field: bits 0..13 the channel number, 0x4000 uplink, 0x8000 PCS 1900.
constexpr u16 GSMTAP_ARFCN_UPLINK = 0x4000;
constexpr u16 GSMTAP_ARFCN_PCS = 0x8000;
constexpr u16 GSMTAP_ARFCN_MASK = 0x3FFF;

struct GsmtapHeader {
  u8 type;            // GsmtapType
  u8 timeslot;        // 0..7
  u16 arfcn;          // channel number, without the flags
  bool uplink;        // from the handset to the network
  bool pcs;           // the channel number is a PCS 1900 one
  s8 signal_dbm;      // received level in dBm
  s8 snr_db;          // signal to noise ratio in dB
  u32 frame_number;   // TDMA frame number (the first frame of a block)
  u8 sub_type;        // GsmtapChannel or GsmtapBurst
  u8 antenna;
  u8 sub_slot;        // sub-channel of SDCCH/4, SDCCH/8, TCH/H
};

// Writes the 16-byte header and the payload to `out`; returns the datagram's length, or 0
// when `cap` is too small.
u32 gsmtap_encode(const GsmtapHeader& header, const u8* payload, u32 payload_len, u8* out, u32 cap);

enum GsmtapResult : u32 {
  GSMTAP_OK = 0,
  GSMTAP_TOO_SHORT = 1,      // fewer bytes than the 16-byte header or its length field says
  GSMTAP_BAD_VERSION = 2,    // not version 2
  GSMTAP_BAD_LENGTH = 3,     // header length field below 4 words
};
const char* gsmtap_result_name(GsmtapResult result);

// Reads a datagram's header; the payload is what follows the header (its length field
// counts 32-bit words).
GsmtapResult gsmtap_decode(const u8* bytes, u32 len, GsmtapHeader* header, const u8** payload, u32* payload_len);
