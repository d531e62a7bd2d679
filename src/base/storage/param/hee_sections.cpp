// The parameter sections: their RAM records, block layouts, default images and section
// information. All the data of the parameter store is in this one file.
//
// Users: the RAM-image calls (pmg03_ram.cpp), the parameter manager's section files, the
// factory tool's section requests. Read once per block access (a table lookup).
//
// Block layouts are written as rows; a block without a row shares the room left in its
// stretch of the section equally with the other blocks without a row:
//
//   {first, last, length, offset}  blocks first..last, each `length` bytes (AUTO: shared),
//                                  the first of them at `offset` (AUTO: right after the
//                                  previous block).
//
// The layout is computed at compile time and checked there: blocks ascend, never overlap,
// start at offset 8 or later and end inside the section; a row that breaks this does not
// compile. A block's owner that fixes its block's length or place adds or edits its row.
//
// Default images are built at compile time too: the header (version, size, signature,
// checksum) followed by zeros. The defaults of a block's content belong to the subsystem
// that owns the block.
#include <array>
#include <initializer_list>
#include <utility>

#include "hee_internal.h"

namespace {

constexpr u16 AUTO = 0xFFFF;

struct BlockRow {
  u8 first;
  u8 last;
  u16 length;
  u16 offset;
};

template <u16 NB>
constexpr std::array<t_hee_BlockName, NB> make_layout(u16 size, std::initializer_list<BlockRow> rows) {
  std::array<u16, NB> len{};
  std::array<u16, NB> off{};
  for (u16 b = 0; b < NB; b++) {
    len[b] = AUTO;
    off[b] = AUTO;
  }
  for (const BlockRow& r : rows) {
    if (r.first == 0 || r.last < r.first || r.last >= NB) throw "row names no data block";
    for (u16 b = r.first; b <= r.last; b++) len[b] = r.length;
    off[r.first] = r.offset;
  }
  std::array<t_hee_BlockName, NB> out{};
  out[0] = {0, size};
  u32 pos = HEE_HEADER_SIZE;
  for (u16 b = 1; b < NB;) {
    const u32 start = off[b] != AUTO ? off[b] : pos;
    if (start < pos) throw "blocks overlap";
    u16 k = u16(b + 1);
    while (k < NB && off[k] == AUTO) k++;
    const u32 end = k < NB ? off[k] : size;
    u32 fixed = 0;
    u32 autos = 0;
    for (u16 i = b; i < k; i++) {
      if (len[i] == AUTO) {
        autos++;
      } else {
        fixed += len[i];
      }
    }
    if (start + fixed > end) throw "blocks do not fit";
    const u32 each = autos != 0 ? (end - start - fixed) / autos : 0;
    if (autos != 0 && each == 0) throw "no room left for the blocks without a row";
    pos = start;
    for (u16 i = b; i < k; i++) {
      const u32 l = len[i] == AUTO ? each : len[i];
      if (l == 0) throw "empty block";
      out[i] = {u16(pos), u16(l)};
      pos += l;
    }
    b = k;
  }
  if (pos > size) throw "blocks run past the section";
  return out;
}

template <u16 SIZE>
constexpr std::array<u8, SIZE> make_default(u8 version) {
  std::array<u8, SIZE> img{};
  img[1] = version;
  img[2] = u8(SIZE & 0xFF);
  img[3] = u8(SIZE >> 8);
  img[4] = u8(HEE_SIGNATURE & 0xFF);
  img[5] = u8((HEE_SIGNATURE >> 8) & 0xFF);
  img[6] = u8((HEE_SIGNATURE >> 16) & 0xFF);
  img[7] = u8(HEE_SIGNATURE >> 24);
  u8 sum = 0;
  for (u32 i = 1; i < SIZE; i++) sum = u8(sum + img[i]);
  img[0] = sum;
  return img;
}

// A default image whose blocks start with given bytes (then zeros), checksum included.
template <u16 SIZE, size_t N>
constexpr std::array<u8, SIZE> make_default_with(u8 version, const std::array<u8, N>& content) {
  std::array<u8, SIZE> img = make_default<SIZE>(version);
  for (size_t i = 0; i < N && HEE_HEADER_SIZE + i < SIZE; i++) img[HEE_HEADER_SIZE + i] = content[i];
  u8 sum = 0;
  for (u32 i = 1; i < SIZE; i++) sum = u8(sum + img[i]);
  img[0] = sum;
  return img;
}

// The keyboard section's defaults are the keypad handler's key table: 29 entries of four
// little-endian words {scan code, key class, short value, long value}, ended by a scan
// code of 0. Scan code = column pattern << 8 | row pattern; class 3 the digits (value 10
// is 0), 0 every other key (11 star, 12 hash, 18 and 19 the volume keys, 0xEAFF the
// headset key).
constexpr u16 kKbdDefaultKeys[][4] = {
    {0x0801, 3, 1, 1},   {0x1001, 3, 2, 2},   {0x0802, 3, 3, 3},   {0x0401, 3, 4, 4},   {0x1002, 3, 5, 5},
    {0x0402, 3, 6, 6},   {0x0201, 3, 7, 7},   {0x0204, 3, 8, 8},   {0x0202, 3, 9, 9},   {0x0102, 3, 10, 10},
    {0x0101, 0, 11, 11}, {0x0104, 0, 12, 12}, {0x0810, 0, 8, 8},   {0x0410, 0, 14, 14}, {0x1008, 0, 15, 15},
    {0x0208, 0, 18, 18}, {0x0210, 0, 19, 19}, {0x0808, 0, 4, 4},   {0x0408, 0, 5, 5},   {0xEAFF, 0, 24, 24},
    {0x1108, 0, 21, 21}, {0x0108, 0, 20, 20}, {0x1114, 0, 22, 22}, {0x1214, 0, 23, 23}, {0x0404, 0, 6, 6},
    {0x0804, 0, 7, 7},   {0x1004, 0, 13, 13}, {0x1010, 0, 2, 1},   {0, 0, 0, 0},
};
constexpr std::array<u8, 29 * 8> kbd_default_content() {
  std::array<u8, 29 * 8> b{};
  for (size_t e = 0; e < 29; e++) {
    for (size_t w = 0; w < 4; w++) {
      b[8 * e + 2 * w] = u8(kKbdDefaultKeys[e][w] & 0xFF);
      b[8 * e + 2 * w + 1] = u8(kKbdDefaultKeys[e][w] >> 8);
    }
  }
  return b;
}

template <size_t N>
constexpr t_hee_SectionTable table(const std::array<t_hee_BlockName, N>& blocks) {
  return {blocks.data(), u16(N)};
}

// ---- block layouts, by section -----------------------------------------------------------
constexpr auto a_hee_AddressSectionTable = make_layout<33>(72, {});
constexpr auto a_hee_IMEISectionTable = make_layout<1>(24, {});
constexpr auto a_hee_RadioSectionTable = make_layout<1>(4308, {});
constexpr auto a_hee_BatterySectionTable = make_layout<1>(244, {});
constexpr auto a_hee_AudioSectionTable = make_layout<1>(18736, {});
constexpr auto a_hee_OandMSectionTable = make_layout<2>(120, {});
constexpr auto a_hee_SAVSectionTable = make_layout<1>(288, {});
constexpr auto a_hee_SetupSectionTable = make_layout<9>(96, {
    {1, 1, 4, AUTO},   // settings word
    {2, 2, 12, AUTO},  // four 3-byte test-card identities
    {3, 3, 24, AUTO},  // SIM toolkit terminal profile (22 bytes used)
    {4, 4, 4, AUTO},   // codec word
});
constexpr auto a_hee_HotkeySectionTable = make_layout<8>(264, {});
constexpr auto a_hee_MelodySectionTable = make_layout<9>(532, {});
constexpr auto a_hee_CbSectionTable = make_layout<2>(7848, {
    {1, 1, 7840, AUTO},  // archive of received cell-broadcast pages
});
// The call lists (docs/formats/call-lists.md): the order table, then one 57-byte record
// per position. 1,328 bytes could not hold thirty records of 57 bytes.
constexpr auto a_hee_CallListSectionTable = make_layout<32>(1838, {
    {1, 1, 120, AUTO},  // order table, block 3073
    {2, 31, 57, AUTO},  // call records, blocks 3074..3103
});
constexpr auto a_hee_TraceSectionTable = make_layout<8>(240, {
    {3, 3, 96, AUTO},  // power-off causes: dates, times and battery readings of the 8 entries
    {4, 4, 8, AUTO},   // power-off causes, one byte each
    {5, 6, 1, AUTO},   // index of the oldest entry, of the next entry
});
constexpr auto a_hee_DebugSectionTable = make_layout<20>(180, {});
constexpr auto a_hee_SettingsSectionTable = make_layout<171>(3936, {
    {7, 7, 4, AUTO},      // settings bit fields
    {10, 10, 4, AUTO},    // settings bit fields 3 (bands)
    {17, 20, 4, AUTO},    // user-data counters, u32 each
    {23, 24, 4, AUTO},    // u32 each
    {25, 25, 4, AUTO},    // cost of the last charged call
    {34, 34, 32, AUTO},   // SIM file copy (SMM)
    {66, 67, 2, AUTO},    // SIM file copies (SMM)
    {83, 83, 8, AUTO},    // SIM IMSI bytes
    {85, 85, 1, AUTO},    // SIM file copy (SMM)
    {86, 86, 1, AUTO},    // IMSI length
    {104, 104, 10, AUTO}, // date-system record
    {112, 112, 4, AUTO},  // RAM-dump switch
    {113, 113, 4, AUTO},  // screen-capture switch
    {126, 126, 14, AUTO}, // model name
    {137, 137, 12, AUTO},
    {149, 149, 4, AUTO},  // setup wizard
});
constexpr auto a_hee_KeyboardSectionTable = make_layout<1>(240, {});
constexpr auto a_hee_DataSectionTable = make_layout<29>(432, {});
constexpr auto a_hee_AdcDataSectionTable = make_layout<1>(92, {});
constexpr auto a_hee_WapDataSectionTable = make_layout<39>(5896, {
    {11, 11, 1, 159},      // push SL message setting
    {12, 12, 1, 160},      // preference set
    {14, 14, 4140, 168},   // 15 bookmarks of 276 bytes
    {30, 30, 1, 4820},     // push acceptance
    {31, 31, 21, 4821},    // accepted push service centre
    {32, 32, 1, 4842},     // current profile set
});
constexpr auto a_hee_WapEcdDataSectionTable = make_layout<15>(13236, {});
constexpr auto a_hee_GprsAppliSectionTable = make_layout<8>(36, {});
constexpr auto a_hee_GprsStackSectionTable = make_layout<11>(52, {
    {5, 5, 9, AUTO},      // SIM file copy (SMM)
    {6, 6, 14, AUTO},     // SIM file copy (SMM)
});
constexpr auto a_hee_ProductionSectionTable = make_layout<3>(256, {});
constexpr auto a_hee_RRSectionTable = make_layout<4>(268, {
    {1, 1, 104, AUTO},    // PLMN band indicators (RR)
});
constexpr auto a_hee_VirginSpecialSection = make_layout<1>(1032, {});
constexpr auto a_hee_Organizer1SectionTable = make_layout<253>(7148, {});
constexpr auto a_hee_Organizer2SectionTable = make_layout<252>(14860, {});
constexpr auto a_hee_MsgSettingSectionTable = make_layout<59>(9228, {
    {1, 2, 28, AUTO},     // SIM record copies (SMM)
    {42, 42, 300, AUTO},  // block 7210: the cell-broadcast channel list, 15 channels of 20 bytes
});
constexpr auto a_hee_ClientDataSectionTable = make_layout<43>(7116, {});
constexpr auto a_hee_MediaSectionTable = make_layout<16>(3664, {
    {4, 4, 24, 1076},     // camcorder settings
    {5, 5, 20, 1100},     // voice recorder settings
    {7, 7, 210, 1128},
    {11, 11, AUTO, 1584},
});
constexpr auto a_hee_CallRecSectionTable = make_layout<203>(13804, {
    {1, 200, 68, 8},       // call-log entries: all 90, missed 30, received 30, dialled 30,
                           // answering machine 20
    {201, 201, 8, 13608},  // list counts
    {202, 202, 188, 13616},// missed-call popup data
});

// ---- default images ----------------------------------------------------------------------
// A default image with a block's first bytes set, checksum included.
template <size_t SIZE, size_t NB>
constexpr std::array<u8, SIZE> with_block(std::array<u8, SIZE> img, const std::array<t_hee_BlockName, NB>& layout,
                                          u16 block, std::initializer_list<u8> bytes) {
  if (block >= NB || bytes.size() > layout[block].v_BlockLength) throw "the bytes do not fit the block";
  u32 at = layout[block].v_BlockOffset;
  for (u8 b : bytes) img[at++] = b;
  u8 sum = 0;
  for (u32 i = 1; i < SIZE; i++) sum = u8(sum + img[i]);
  img[0] = sum;
  return img;
}

// ---- the audio section ------------------------------------------------------------------------------
// The audio handler's parameter record (18,736 bytes, header included); offsets are from the
// end of the header, multi-byte values little-endian. Families of organ records, in order:
// 12 voice organs of 1,084 bytes at 0, the Bluetooth voice organ at 13,008, 5 analog loops of
// 60 bytes at 14,060, the codec-plus-user organ at 14,360, the I2S-plus-IOM-2 organ at
// 15,444, 6 DSP I2S organs of 48 bytes at 16,556, the analog-in organ at 16,844, the TTY
// parameters at 17,032, the common DSP parameters at 17,036; then (from the record's start)
// the four compression curves at 17,668 and the 17 amplifier settings of 12 bytes at 18,388.
namespace audio_defaults {

// A voice organ: the codec's receive outputs (bits: 0 Hfr1, 1 Hfr2, 2 Ear1, 3 Ear2), its
// gains, the input and gain on the transmit side, the DSP gains, the DSP features on, the
// first volume gain and the microphone bias.
struct VoiceOrgan {
  u8 outputs;
  u8 bge, bgh, dac_stereo;
  u8 input, tx_gain;
  u16 txpga, rxpga, sidepga, mprxga1;
  u8 rx_hpf, auls, vc, fens;      // receive features
  u8 tx_hpf, dens, hf, fns, afmic;  // transmit features
  u16 volume0;
  u8 mic_bias;
};
constexpr VoiceOrgan kVoiceOrgans[12] = {
    // outputs bge bgh st in tg  txpga rxpga side mprx  rxhpf auls vc fens  txhpf dens hf fns afmic  vol0  bias
    {0x4, 6, 2, 0, 1, 2, 0x18, 0x10, 0x08, 0x20, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0x20, 1},  // NormalOneInnerSpeaker
    {0xC, 6, 2, 1, 1, 2, 0x18, 0x10, 0x08, 0x20, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0x20, 1},  // NormalTwoInnerSpeakers
    {0x1, 4, 3, 0, 2, 1, 0x14, 0x0C, 0x04, 0x20, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0x18, 1},  // HeadsetOneChannel
    {0x3, 4, 3, 1, 2, 1, 0x14, 0x0C, 0x04, 0x20, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0x18, 1},  // HeadsetTwoChannels
    {0x2, 8, 4, 0, 1, 3, 0x1C, 0x14, 0x00, 0x20, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0x28, 1},  // Accessory330
    {0x2, 8, 4, 0, 1, 3, 0x1C, 0x14, 0x00, 0x20, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0x28, 1},  // Accessory560
    {0x2, 8, 4, 0, 1, 3, 0x1C, 0x14, 0x00, 0x20, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0x28, 1},  // Accessory820
    {0x2, 8, 4, 0, 1, 3, 0x1C, 0x14, 0x00, 0x20, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0x28, 1},  // Accessory1200
    {0x2, 9, 5, 0, 1, 3, 0x1C, 0x18, 0x00, 0x20, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0x30, 1},  // HandsfreeSpeech
    {0x2, 9, 5, 0, 1, 3, 0x1C, 0x18, 0x00, 0x20, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0x30, 1},  // Vibra
    {0x2, 10, 6, 0, 1, 3, 0x1C, 0x1C, 0x00, 0x20, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0x30, 1},  // Ringer
    {0x4, 6, 2, 0, 1, 2, 0x18, 0x10, 0x00, 0x20, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0x20, 1},  // TtyHcoVcoIom2
};
// A DSP I2S organ: the codec's receive outputs and the first I2S gain (at most 0x8000).
struct I2sOrgan {
  u8 outputs, bge, bgh, dac_stereo;
  u16 volume0;
};
constexpr I2sOrgan kI2sOrgans[6] = {
    {0x3, 4, 3, 1, 0x0900},  // HeadsetAudioStereo
    {0x1, 4, 3, 0, 0x0900},  // HeadsetAudioOneChannel
    {0x2, 8, 4, 0, 0x0900},  // HandsfreeAudio
    {0x2, 8, 4, 1, 0x0900},  // HandsfreeStereoAudio
    {0x2, 10, 6, 0, 0x0900}, // RingerAudio
    {0x2, 10, 6, 1, 0x0900}, // RingerStereoAudio
};
// An analog loop: outputs and input.
struct LoopOrgan {
  u8 outputs, input;
};
constexpr LoopOrgan kLoops[5] = {{0x3, 4}, {0x1, 2}, {0x3, 2}, {0x2, 1}, {0x2, 4}};
// The amplifier settings: Zcd, InA, InB, PgaInA, PgaInB, Vol, OutMode (1 speaker, 2
// headphones, 3 both), Osc, Bypass, Shdn, switch-on delay in ms.
struct AmpSetting {
  u8 zcd, in_a, in_b, pga_a, pga_b, vol, out_mode, osc, bypass, shdn;
  u16 delay_ms;
};
constexpr AmpSetting kAmpSettings[17] = {
    {1, 1, 0, 0, 0, 20, 1, 0, 0, 1, 0},    // IOM2 Normal1
    {1, 1, 0, 0, 0, 20, 1, 0, 0, 1, 0},    // IOM2 Normal2
    {1, 0, 1, 0, 0, 18, 2, 0, 0, 1, 0},    // IOM2 Headset1
    {1, 0, 1, 0, 0, 18, 2, 0, 0, 1, 0},    // IOM2 Headset2 in a call
    {1, 0, 1, 0, 0, 16, 2, 0, 0, 1, 0},    // IOM2 Headset2
    {1, 1, 0, 0, 0, 24, 1, 0, 0, 1, 0},    // IOM2 loudspeaker, slide up
    {1, 1, 0, 0, 0, 24, 1, 0, 0, 1, 0},    // IOM2 loudspeaker, slide down
    {1, 1, 0, 0, 0, 26, 1, 0, 0, 1, 0},    // IOM2 only
    {1, 0, 1, 1, 1, 22, 2, 0, 0, 1, 0},    // DSP I2S Headset1
    {1, 0, 1, 1, 1, 22, 2, 0, 0, 1, 300},  // DSP I2S Headset2
    {1, 1, 1, 1, 1, 28, 3, 0, 0, 1, 300},  // DSP I2S ringer stereo
    {1, 1, 0, 1, 0, 28, 1, 0, 0, 1, 300},  // DSP I2S ringer on the loudspeaker
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},     // not used
    {1, 1, 0, 1, 0, 30, 1, 0, 0, 1, 300},  // DSP I2S MP3 ring tone, speaker
    {1, 0, 1, 1, 1, 24, 2, 0, 0, 1, 300},  // DSP I2S MP3 ring tone, headset
    {1, 0, 1, 2, 2, 0, 2, 0, 0, 1, 0},     // FM radio on the headset (volume from the radio)
    {1, 1, 0, 2, 0, 0, 1, 0, 0, 1, 0},     // FM radio on the loudspeaker (volume from the radio)
};

constexpr u32 kHeader = HEE_HEADER_SIZE;
constexpr u32 kCompressionLevels[14] = {0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 48};

constexpr void put16(std::array<u8, 18736>& img, u32 at, u16 v) {
  img[at] = u8(v & 0xFF);
  img[at + 1] = u8(v >> 8);
}
constexpr void put_bai_rx(std::array<u8, 18736>& img, u32 at, u8 outputs, u8 bge, u8 bgh, u8 stereo) {
  for (u32 b = 0; b < 4; b++) img[at + b] = u8((outputs >> b) & 1);
  img[at + 11] = bge;
  img[at + 12] = bgh;
  img[at + 13] = stereo;
}
constexpr void put_volumes(std::array<u8, 18736>& img, u32 at, u16 first, u16 step) {
  for (u32 i = 0; i < 14; i++) put16(img, at + 2 * i, u16(first + step * i));
}
// A biquad (ten s16): b0 = 0x4000 scaled by `n`, the rest zero.
constexpr void put_filter(std::array<u8, 18736>& img, u32 at, u16 n) { put16(img, at, u16(0x4000 - 0x100 * n)); }

constexpr void put_voice(std::array<u8, 18736>& img, u32 at, const VoiceOrgan& o) {
  put_bai_rx(img, at, o.outputs, o.bge, o.bgh, o.dac_stereo);
  img[at + 16] = o.input;
  img[at + 17] = o.tx_gain;
  put16(img, at + 20, o.txpga);
  put16(img, at + 22, o.rxpga);
  put16(img, at + 24, o.sidepga);
  put16(img, at + 26, o.mprxga1);
  const u32 tx = at + 28;
  img[tx + 1] = o.tx_hpf;
  img[tx + 2] = o.dens;
  img[tx + 3] = o.hf;
  img[tx + 4] = o.fns;
  img[tx + 5] = o.afmic;
  img[tx + 84] = 3;  // half duplex: attenuation
  put_filter(img, tx + 118, 1);  // microphone equaliser
  const u32 rx = at + 196;
  img[rx + 1] = o.rx_hpf;
  img[rx + 2] = o.auls;
  img[rx + 3] = o.vc;
  img[rx + 5] = o.fens;
  put_filter(img, rx + 6, 2);       // loudspeaker equaliser, narrow band
  put_filter(img, rx + 6 + 74, 3);  // wide band
  for (u32 v = 0; v < 14; v++) img[rx + 154 + 48 * v] = u8(v + 1);  // voice clarity by volume
  for (u32 v = 0; v < 14; v++) img[rx + 826 + v] = u8(kCompressionLevels[v]);
  put_volumes(img, at + 1044, o.volume0, 4);
  img[at + 1072] = o.mic_bias;
}

constexpr std::array<u8, 18736> make_audio() {
  std::array<u8, 18736> img = make_default<18736>(83);
  const u32 s = kHeader;
  for (u32 k = 0; k < 12; k++) put_voice(img, s + 1084 * k, kVoiceOrgans[k]);
  // Bluetooth voice: gains, features as the headset, volumes.
  put16(img, s + 13008 + 0, 0x14);
  put16(img, s + 13008 + 2, 0x0C);
  img[s + 13008 + 8 + 1] = 1;
  img[s + 13008 + 176 + 1] = 1;
  put_volumes(img, s + 13008 + 1024, 0x18, 4);
  for (u32 k = 0; k < 5; k++) {
    const u32 at = s + 14060 + 60 * k;
    put_bai_rx(img, at, kLoops[k].outputs, 4, 3, 0);
    img[at + 16] = kLoops[k].input;
    img[at + 17] = 1;
    put_volumes(img, at + 20, 0x10, 2);
    img[at + 48] = 1;
  }
  put_voice(img, s + 14360, kVoiceOrgans[2]);  // codec plus user: as the headset
  put_voice(img, s + 15444, kVoiceOrgans[2]);  // I2S plus IOM-2: as the headset
  put_volumes(img, s + 15444 + 1084, 0x0900, 0x0900);
  for (u32 k = 0; k < 6; k++) {
    const u32 at = s + 16556 + 48 * k;
    put_bai_rx(img, at, kI2sOrgans[k].outputs, kI2sOrgans[k].bge, kI2sOrgans[k].bgh, kI2sOrgans[k].dac_stereo);
    put_volumes(img, at + 16, kI2sOrgans[k].volume0, 0x0900);
  }
  img[s + 16844 + 0] = 4;  // analog in: the line input
  img[s + 16844 + 1] = 1;
  put16(img, s + 16844 + 4, 0x10);
  img[s + 16844 + 12 + 1] = 1;
  img[s + 16844 + 180] = 0;
  img[s + 17032 + 0] = 0;  // TTY: baudot 45.45, attenuations
  img[s + 17032 + 1] = 2;
  img[s + 17032 + 2] = 3;
  const u32 c = s + 17036;
  put_filter(img, c + 0, 4);
  put_filter(img, c + 20, 5);
  put_filter(img, c + 40, 6);
  put_filter(img, c + 60, 7);
  for (u32 p = 0; p < 10; p++) img[c + 120 + 50 * p] = u8(p % 5 + 1);  // equaliser presets 1..5 by band
  img[c + 620] = 1;                                                    // burst reduction level
  for (u32 k = 0; k < 4; k++) img[8 + 17660 + 180 * k] = u8(48 + k % 2);  // compression curves 48, 49
  for (u32 n = 0; n < 17; n++) {
    const AmpSetting& a = kAmpSettings[n];
    const u32 at = 18388 + 12 * n;
    img[at + 0] = a.zcd;
    img[at + 1] = a.in_a;
    img[at + 2] = a.in_b;
    img[at + 3] = a.pga_a;
    img[at + 4] = a.pga_b;
    img[at + 5] = a.vol;
    img[at + 6] = a.out_mode;
    img[at + 7] = a.osc;
    img[at + 8] = a.bypass;
    img[at + 9] = a.shdn;
    put16(img, at + 10, a.delay_ms);
  }
  u8 sum = 0;
  for (u32 i = 1; i < 18736; i++) sum = u8(sum + img[i]);
  img[0] = sum;
  return img;
}

}  // namespace audio_defaults

constexpr auto s_hee_DefaultAddrParam = make_default<72>(13);
constexpr auto s_hee_DefaultImeiParam = make_default<24>(1);
constexpr auto s_hee_DefaultBatParam = make_default<244>(49);
constexpr auto s_hee_DefaultAudioParam = audio_defaults::make_audio();
constexpr auto s_hee_DefaultSetupParam = make_default<96>(247);
constexpr auto s_hee_DefaultHotKeyParam = make_default<264>(9);
constexpr auto s_hee_DefaultMelodyParam = make_default<532>(16);
constexpr auto s_hee_DefaultCBParam = make_default<7848>(1);
constexpr auto s_hee_DefaultTrace = make_default<240>(3);
// Block 3875: the cell-broadcast local code, none (0xFFFF).
constexpr auto s_hee_DefaultSettingParam = with_block(make_default<3936>(44), a_hee_SettingsSectionTable, 35, {0xFF, 0xFF});
constexpr auto s_hee_DefaultKbdParam = make_default_with<240>(18, kbd_default_content());
constexpr auto s_hee_DefaultDataParam = make_default<432>(25);
// The converter's calibration until the factory writes its own: battery voltage = 2600 uV
// per step of the converter, no offset, both for the burst and the next-slot readings (a
// 1500-step reading is 3.9 V); the charge current and accessory pairs stay 0.
template <u16 SIZE>
constexpr std::array<u8, SIZE> with_words(std::array<u8, SIZE> img, u32 offset, std::initializer_list<s32> words) {
  for (s32 w : words) {
    for (u32 b = 0; b < 4; ++b) img[offset++] = u8(u32(w) >> (8 * b));
  }
  u8 sum = 0;
  for (u32 i = 1; i < SIZE; i++) sum = u8(sum + img[i]);
  img[0] = sum;
  return img;
}
constexpr auto s_hee_DefaultAdcDataParam = with_words<92>(make_default<92>(4), 8, {2600, 0, 2600, 0});
// The base-band calibration until the factory writes its own (layout in storage/param.h):
// the converter's delay before a measurement during a transmit burst, the initial AFC
// value and the crystal oscillator's tuning words (the tuning word mid-range of the
// companion's 12-bit DAC), then the radio's fields below.
// The radio's calibration until the factory writes its own: one set of values for every
// band, with the bands' own channel numbering, power-level offsets and radio delays. The
// ramps are raised-cosine shapes (1024 full scale); the reference values fall by 40 steps
// of the power-amplifier DAC per power level.
struct BbImage {
  std::array<u8, HEE_BASEBAND_BYTES> img;
  constexpr void u16at(u32 at, s32 v) {
    img[at] = u8(u32(v) & 0xFF);
    img[at + 1] = u8((u32(v) >> 8) & 0xFF);
  }
  constexpr void u32at(u32 at, s32 v) {
    u16at(at, s32(u32(v) & 0xFFFF));
    u16at(at + 2, s32(u32(v) >> 16));
  }
  constexpr void bytes(u32 at, std::initializer_list<s32> v) {
    for (s32 x : v) img[at++] = u8(u32(x) & 0xFF);
  }
  constexpr void halfwords(u32 at, std::initializer_list<s32> v) {
    for (s32 x : v) { u16at(at, x); at += 2; }
  }
};

constexpr std::initializer_list<s32> kRaisedCosineUp = {0, 11, 44, 98, 169, 256, 354, 458, 566, 670, 768, 855, 926, 980, 1013, 1024};
constexpr std::initializer_list<s32> kRaisedCosineDown = {1024, 1013, 980, 926, 855, 768, 670, 566, 458, 354, 256, 169, 98, 44, 11, 0};
constexpr std::initializer_list<s32> kQuarterSine = {0, 107, 213, 316, 416, 512, 602, 685, 761, 828, 887, 935, 974, 1002, 1018, 1024};

// Band rows: {channel bounds of the five gain and tuning ranges, first power level, radio
// delay, AFC step}. The AFC step (in 65536ths of an AFC unit per unit of frequency offset)
// of the bands near 1.8 GHz is half that of the bands near 900 MHz: the same crystal
// correction moves their carrier twice as far.
struct BandRow {
  s32 bound[4];
  s32 pcl_offset;
  s32 radio_delay;
  s32 foi_step;
};
constexpr BandRow kBandRows[4] = {
    {{30, 70, 110, 150}, 5, 96, 0x0800},     // GSM 900 (channel index 0..173: 975..1023, then 0..124)
    {{150, 180, 210, 240}, 5, 94, 0x0800},   // GSM 850 (channels 128..251)
    {{600, 680, 760, 840}, 0, 90, 0x0400},   // DCS 1800 (channels 512..885)
    {{570, 630, 690, 750}, 0, 88, 0x0400},   // PCS 1900 (channels 512..810)
};

// The transceiver's start values of the registers the calibration holds {register, value}.
constexpr std::pair<u32, s32> kTransceiverStart[] = {
    {0x04, 0x0010}, {0x07, 0x0300}, {0x08, 0x1C00}, {0x10, 0x4600}, {0x14, 0x0A0A}, {0x15, 0x0404}, {0x17, 0x8000},
    {0x18, 0x0021}, {0x2A, 0x0F0F}, {0x31, 0x1111}, {0x32, 0x2222}, {0x33, 0x3333}, {0x34, 0x0444}, {0x35, 0x0555},
    {0x36, 0x0666}, {0x38, 0x0088}, {0x40, 0x0140}, {0x41, 0x0141}, {0x42, 0x0142}, {0x43, 0x0143}, {0x44, 0x0144},
    {0x45, 0x0145}, {0x46, 0x0146}, {0x47, 0x0147}, {0x4A, 0x004A}, {0x4B, 0x004B}, {0x54, 0x0054}, {0x55, 0x0055},
};

constexpr void default_tuning(BbImage& b, u32 at, s32 base) {
  for (u32 i = 0; i < 14; ++i) b.u16at(at + 2 * i, base - 4 * s32(i));
  b.bytes(at + 28, {3, 2, 1, 0, -1, 4, 3, 2, 1, 0, 5, 4, 3, 2, 1});           // high levels
  b.bytes(at + 43, {-2, -1, 0, 1, 2, -3, -2, -1, 0, 1, -4, -3, -2, -1, 0});   // low levels
  b.bytes(at + 58, {10, 2, 1, -1, -2, 12});
}

constexpr std::array<u8, HEE_BASEBAND_BYTES> default_baseband() {
  BbImage b{make_default<HEE_BASEBAND_BYTES>(113)};
  b.u16at(HEE_BB_ADC1A_DELAY, 0x0064);
  b.u16at(HEE_BB_FOI_INIT, 0x2000);
  b.u16at(HEE_BB_ZR_DCXO_TUNE, 0x0800);
  b.u16at(HEE_BB_ZR_DCXO_COARSE, 0x0010);
  b.u16at(HEE_BB_BIEN0_DEFAULT, 0x0111);
  b.u16at(HEE_BB_BIEN1_NB, 0x0020);
  b.u16at(HEE_BB_BIEN1_AB, 0x0030);
  b.bytes(HEE_BB_RX_MARGIN, {6, 8});
  b.u32at(HEE_BB_BBT_SEL, s32(0x5A000000u));
  b.u32at(HEE_BB_GMSK_BBT, s32(0x80000000u));
  b.u32at(HEE_BB_8PSK_BBT, 0);
  b.u32at(HEE_BB_RF_TEMP_BOUND, 10);
  b.u32at(HEE_BB_RF_TEMP_BOUND + 4, 45);
  b.u16at(HEE_BB_VBAT_HIGH_8PSK, 4000);
  b.u16at(HEE_BB_VBAT_LOW_8PSK, 3500);
  b.u32at(HEE_BB_PA_TEMP_BOUND, 10);
  b.u32at(HEE_BB_PA_TEMP_BOUND + 4, 45);
  b.u32at(HEE_BB_PA_VBAT_BOUND, 3500);
  b.u32at(HEE_BB_PA_VBAT_BOUND + 4, 3900);
  b.halfwords(HEE_BB_TX_TRU, {80, 590, 400, 600});  // up, down (normal, access), mid
  b.bytes(HEE_BB_COEF_GMSK_8PSK, {8, 6});
  for (const auto& [reg, value] : kTransceiverStart) b.u16at(HEE_BB_ZR_INIT + 2 * (reg - 4), value);
  for (u32 band = 0; band < 4; ++band) {
    const BandRow& row = kBandRows[band];
    const u32 at = HEE_BB_BANDS + band * HEE_BB_BAND_BYTES;
    b.halfwords(at + HEE_BBB_PANT1, {-100, -98});
    b.halfwords(at + HEE_BBB_RX_CHAN_BOUND, {row.bound[0], row.bound[1], row.bound[2], row.bound[3]});
    b.bytes(at + HEE_BBB_FINE_GAIN, {4, 2, 0, -2, -4, 5, 3, 1, -1, -3, 6, 4, 2, 0, -2});
    b.bytes(at + HEE_BBB_FINE_GAIN_LOW, {-4, -2, 0, 2, 4, -3, -1, 1, 3, 5, -2, 0, 2, 4, 6});
    b.u16at(at + HEE_BBB_GMSK_BBT_GAIN, 0x15);
    b.halfwords(at + HEE_BBB_TX_CHAN_BOUND, {row.bound[0], row.bound[1], row.bound[2], row.bound[3]});
    b.u16at(at + HEE_BBB_TXAGC_MAX, 200);
    b.bytes(at + HEE_BBB_TX_PCL_OFFSET, {row.pcl_offset});
    b.u16at(at + HEE_BBB_RADIO_DELAY, row.radio_delay);
    b.u16at(at + HEE_BBB_8PSK_BBT_GAIN, 0x10);
    b.u16at(at + HEE_BBB_FOI_STEP, row.foi_step);
    default_tuning(b, at + HEE_BBB_TUNE_TXAGC, 60);
    default_tuning(b, at + HEE_BBB_TUNE_BBT, 8);
    default_tuning(b, at + HEE_BBB_TUNE_VREF, 700);
    const u32 r = at + HEE_BBB_RAMP;
    b.halfwords(r + 0, kRaisedCosineUp);     // up, high levels
    b.halfwords(r + 32, kQuarterSine);       // up, low levels
    b.halfwords(r + 64, kRaisedCosineUp);    // down, high levels (read from the end)
    b.halfwords(r + 96, kQuarterSine);       // down, low levels
    b.halfwords(r + 128, kRaisedCosineUp);   // mid, rising
    b.halfwords(r + 160, kRaisedCosineUp);   // mid, falling
    b.bytes(r + HEE_BBR_QC_THRESH, {12, row.pcl_offset, 0, row.pcl_offset + 8});
    for (u32 k = 0; k < 16; ++k) {
      const u32 v = r + HEE_BBR_REF_VALUES + k * HEE_BBR_REF_BYTES;
      b.halfwords(v, {1000 - 40 * s32(k), 40 + s32(k), 30, 10});
      b.bytes(v + 8, {s32(k % 3) - 1, s32(k % 4) - 2, 1 - s32(k % 2)});
    }
    b.bytes(r + HEE_BBR_TEMP, {10, 12, 8, 2, -2, 5, -5, 1, -1, 3, 1, -3, -1, -2, 2, 2, -1, 1, -2, 0, 1});
    b.halfwords(r + HEE_BBR_FREQ_CHAN_BOUND, {row.bound[0], row.bound[1], row.bound[2], row.bound[3]});
    b.bytes(r + HEE_BBR_FREQ_PEAK_ADJUST, {6, 4, 2, 0, -2, 3, 2, 1, 0, -1, 0, 0, 0, 0, 0});
    b.halfwords(r + HEE_BBR_SQUARE, kRaisedCosineUp);           // up
    b.halfwords(r + HEE_BBR_SQUARE + 32, kRaisedCosineDown);    // down
    b.halfwords(r + HEE_BBR_SQUARE + 64, kRaisedCosineDown);    // 8PSK to GMSK, high levels
    b.halfwords(r + HEE_BBR_SQUARE + 96, kQuarterSine);         // 8PSK to GMSK, low levels
    b.halfwords(r + HEE_BBR_SQUARE + 128, kRaisedCosineDown);   // GMSK to 8PSK, high levels
    b.halfwords(r + HEE_BBR_SQUARE + 160, kQuarterSine);        // GMSK to 8PSK, low levels
    b.halfwords(r + HEE_BBR_SQUARE + 192, kQuarterSine);        // 8PSK to 8PSK
    b.bytes(r + HEE_BBR_SQUARE_THRESH, {10});
    b.halfwords(r + HEE_BBR_DAC3, {70, 610, 600});
  }
  u8 sum = 0;
  for (u32 i = 1; i < HEE_BASEBAND_BYTES; i++) sum = u8(sum + b.img[i]);
  b.img[0] = sum;
  return b.img;
}
constexpr auto s_hee_DefaultEepromBaseBand = default_baseband();
constexpr auto s_hee_DefaultWapDataParam = make_default<5896>(34);
constexpr auto s_hee_DefaultWapEncryptedDataParam = make_default<13236>(52);
// Block 5381: the packet detach delay, off (0xFFFFFFFF).
constexpr auto s_hee_DefaultGprsAppliParam = with_block(make_default<36>(5), a_hee_GprsAppliSectionTable, 5, {0xFF, 0xFF, 0xFF, 0xFF});
constexpr auto s_hee_DefaultGprsStackParam = make_default<52>(15);
constexpr auto s_hee_DefaultProductionParam = make_default<256>(2);
constexpr auto s_hee_DefaultGsmStackSectionParam = make_default<268>(5);
constexpr auto s_hee_DefaultVirginSpecialSection = make_default<1032>(1);
constexpr auto s_hee_DefaultOrganizerAlarmEtcParam = make_default<7148>(1);
constexpr auto s_hee_DefaultOrganizerScheduleParam = make_default<14860>(1);
constexpr auto s_hee_DefaultMsgSettingParam = make_default<9228>(1);
constexpr auto s_hee_DefaultClientDataParam = make_default<7116>(5);
constexpr auto s_hee_DefaultMediaParam = make_default<3664>(3);
constexpr auto s_hee_DefaultCallRecordParam = make_default<13804>(1);

// ---- section information -------------------------------------------------------------------
struct InfoRow {
  const u8* defaults;
  const char* file;
  bool special;             // v_SpecialWriteInEEPROM, v_SpecialChecksum and v_SpecialCopy
  bool ram_default_only;    // v_RAMDefaultOnlyIfCorrupted
};

constexpr t_hee_SectionInformation info(const InfoRow& r) {
  t_hee_SectionInformation s{};
  s.p_DefaultSectionAddress = r.defaults;
  s.v_SpecialWriteInEEPROM = r.special;
  s.v_SpecialChecksum = r.special;
  s.v_SpecialCopy = r.special;
  s.v_RAMDefaultOnlyIfCorrupted = r.ram_default_only;
  s.v_CopyDefaultValuesSinceRamImage = 1;
  const char volume[] = "/sysv";
  for (u32 i = 0; i < sizeof volume; i++) s.a_VolumeName[i] = volume[i];
  for (u32 i = 0; r.file[i] != '\0'; i++) s.a_SectionFileName[i] = r.file[i];
  return s;
}

}  // namespace

// ---- RAM records, zero at power-on --------------------------------------------------------------
alignas(4) u8 s_hee_AddrParam[72];
alignas(4) u8 s_hee_ImeiParam[24];
alignas(4) u8 s_hee_EepromBaseBand[HEE_BASEBAND_BYTES];
const u8* hee_DefaultEepromBaseBand() { return s_hee_DefaultEepromBaseBand.data(); }
alignas(4) u8 s_hee_BatParam[244];
alignas(4) u8 s_hee_AudioParam[18736];
alignas(4) u8 s_hee_OamParam[120];
alignas(4) u8 s_hee_SavParam[288];
alignas(4) u8 s_hee_SetupParam[96];
alignas(4) u8 s_hee_HotKeyParam[264];
alignas(4) u8 s_hee_MelodyParam[532];
alignas(4) u8 s_hee_CBParam[7848];
alignas(4) u8 s_hee_Trace[240];
alignas(4) u8 s_hee_SettingParam[3936];
alignas(4) u8 s_hee_KbdParam[240];
alignas(4) u8 s_hee_DataParam[432];
alignas(4) u8 s_hee_AdcDataParam[92];
alignas(4) u8 s_hee_WapDataParam[5896];
alignas(4) u8 s_hee_WapEncryptedDataParam[13236];
alignas(4) u8 s_hee_GprsAppliParam[36];
alignas(4) u8 s_hee_GprsStackParam[52];
alignas(4) u8 s_hee_ProductionParam[256];
alignas(4) u8 s_hee_GsmStackParam[268];
alignas(4) u8 s_hee_VirginSpecialSection[1032];
alignas(4) u8 s_hee_OrganizerAlarmEtcParam[7148];
alignas(4) u8 s_hee_OrganizerScheduleParam[14860];
alignas(4) u8 s_hee_MsgSettingParam[9228];
alignas(4) u8 s_hee_ClientDataParam[7116];
alignas(4) u8 s_hee_MediaParam[3664];
alignas(4) u8 s_hee_CallRecordParam[13804];

// Null for the reserved section 8 and for the file-only sections 12 and 14.
u8* const p_hee_RamRecord[HEE_NB_SECTIONS] = {
    s_hee_AddrParam,       s_hee_ImeiParam,
    s_hee_EepromBaseBand,  s_hee_BatParam,
    s_hee_AudioParam,      s_hee_OamParam,
    s_hee_SavParam,        s_hee_SetupParam,
    nullptr,               s_hee_HotKeyParam,
    s_hee_MelodyParam,     s_hee_CBParam,
    nullptr,               s_hee_Trace,
    nullptr,               s_hee_SettingParam,
    s_hee_KbdParam,        s_hee_DataParam,
    s_hee_AdcDataParam,    s_hee_WapDataParam,
    s_hee_WapEncryptedDataParam, s_hee_GprsAppliParam,
    s_hee_GprsStackParam,  s_hee_ProductionParam,
    s_hee_GsmStackParam,   s_hee_VirginSpecialSection,
    s_hee_OrganizerAlarmEtcParam, s_hee_OrganizerScheduleParam,
    s_hee_MsgSettingParam, s_hee_ClientDataParam,
    s_hee_MediaParam,      s_hee_CallRecordParam,
};

const t_hee_SectionTable a_hee_BlockNameSectionsTables[HEE_NB_SECTIONS] = {
    table(a_hee_AddressSectionTable),    table(a_hee_IMEISectionTable),
    table(a_hee_RadioSectionTable),      table(a_hee_BatterySectionTable),
    table(a_hee_AudioSectionTable),      table(a_hee_OandMSectionTable),
    table(a_hee_SAVSectionTable),        table(a_hee_SetupSectionTable),
    {nullptr, 0},                        table(a_hee_HotkeySectionTable),
    table(a_hee_MelodySectionTable),     table(a_hee_CbSectionTable),
    table(a_hee_CallListSectionTable),   table(a_hee_TraceSectionTable),
    table(a_hee_DebugSectionTable),      table(a_hee_SettingsSectionTable),
    table(a_hee_KeyboardSectionTable),   table(a_hee_DataSectionTable),
    table(a_hee_AdcDataSectionTable),    table(a_hee_WapDataSectionTable),
    table(a_hee_WapEcdDataSectionTable), table(a_hee_GprsAppliSectionTable),
    table(a_hee_GprsStackSectionTable),  table(a_hee_ProductionSectionTable),
    table(a_hee_RRSectionTable),         table(a_hee_VirginSpecialSection),
    table(a_hee_Organizer1SectionTable), table(a_hee_Organizer2SectionTable),
    table(a_hee_MsgSettingSectionTable), table(a_hee_ClientDataSectionTable),
    table(a_hee_MediaSectionTable),      table(a_hee_CallRecSectionTable),
};

constexpr t_hee_SectionInformation v_hee_SectionInformation[HEE_NB_SECTIONS] = {
    info({s_hee_DefaultAddrParam.data(), "heeadr.pmg", false, true}),
    info({s_hee_DefaultImeiParam.data(), "heeime.pmg", false, false}),
    info({s_hee_DefaultEepromBaseBand.data(), "heeradio.pmg", false, false}),
    info({s_hee_DefaultBatParam.data(), "heebat.pmg", false, false}),
    info({s_hee_DefaultAudioParam.data(), "heeaudio.pmg", false, false}),
    info({nullptr, "heeoam.pmg", false, false}),  // built-in defaults
    info({nullptr, "heesav.pmg", false, false}),  // built-in defaults
    info({s_hee_DefaultSetupParam.data(), "heestp.pmg", false, false}),
    info({nullptr, "", false, false}),            // reserved
    info({s_hee_DefaultHotKeyParam.data(), "heehtk.pmg", false, false}),
    info({s_hee_DefaultMelodyParam.data(), "heemel.pmg", false, false}),
    info({s_hee_DefaultCBParam.data(), "heecb.pmg", false, false}),
    info({nullptr, "heecall.pmg", true, false}),  // file only, built-in file defaults
    info({s_hee_DefaultTrace.data(), "heetra.pmg", false, false}),
    info({nullptr, "heedbg.pmg", true, false}),   // file only, built-in file defaults
    info({s_hee_DefaultSettingParam.data(), "heestg.pmg", false, false}),
    info({s_hee_DefaultKbdParam.data(), "heekbd.pmg", false, false}),
    info({s_hee_DefaultDataParam.data(), "heedata.pmg", false, false}),
    info({s_hee_DefaultAdcDataParam.data(), "heea2d.pmg", false, false}),
    info({s_hee_DefaultWapDataParam.data(), "heewapdata.pmg", false, false}),
    info({s_hee_DefaultWapEncryptedDataParam.data(), "heewapecddata.pmg", false, false}),
    info({s_hee_DefaultGprsAppliParam.data(), "heegprsappli.pmg", false, false}),
    info({s_hee_DefaultGprsStackParam.data(), "heegprsstack.pmg", false, false}),
    info({s_hee_DefaultProductionParam.data(), "heeprod.pmg", false, false}),
    info({s_hee_DefaultGsmStackSectionParam.data(), "heerr.pmg", false, false}),
    info({s_hee_DefaultVirginSpecialSection.data(), "heevirgin.pmg", false, false}),
    info({s_hee_DefaultOrganizerAlarmEtcParam.data(), "heeorg1.pmg", false, false}),
    info({s_hee_DefaultOrganizerScheduleParam.data(), "heeorg2.pmg", false, false}),
    info({s_hee_DefaultMsgSettingParam.data(), "heemsgstg.pmg", false, false}),
    info({s_hee_DefaultClientDataParam.data(), "heeclientdat.pmg", false, false}),
    info({s_hee_DefaultMediaParam.data(), "heemedia.pmg", false, false}),
    info({s_hee_DefaultCallRecordParam.data(), "heecallrec.pmg", false, false}),
};

t_hee_SectionInformation_More v_hee_SectionInformation_More[HEE_NB_SECTIONS] = {
    {13, 0, 0},  {1, 0, 0},  {113, 0, 0}, {49, 0, 0}, {83, 0, 0}, {4, 0, 0},  {6, 0, 0},
    {247, 0, 0}, {0, 0, 0},  {9, 0, 0},   {16, 0, 0}, {1, 0, 0},  {1, 0, 0},  {3, 0, 0},
    {0, 0, 0},   {44, 0, 0}, {18, 0, 0},  {25, 0, 0}, {4, 0, 0},  {34, 0, 0}, {52, 0, 0},
    {5, 0, 0},   {15, 0, 0}, {2, 0, 0},   {5, 0, 0},  {1, 0, 0},  {1, 0, 0},  {1, 0, 0},
    {1, 0, 0},   {5, 0, 0},  {3, 0, 0},   {1, 0, 0},
};

t_hee_InitStatus s_hee_InitStatus;
t_hee_InitStatusBis s_hee_InitStatusBis;
