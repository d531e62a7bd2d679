// Parameter blocks and the RAM image.
//
// Every subsystem keeps its settings, calibration values and small records as parameter
// blocks: fixed-length byte ranges named by a 16-bit identifier (section << 8) | block.
// All sections but 12 and 14 live in RAM, one record per section; readers take a block's
// address and copy from it at once, writers copy into it through
// hfd2_31SaveBlockNameInRamImage, which keeps the section's checksum valid and hands the
// change to the parameter manager for the section files.
//
// A section image (RAM record, section file after its 4-byte sequence word, default image):
//
//   offset 0  u8   v_hee_CheckSum     8-bit sum of bytes 1..size-1
//          1  u8   v_hee_Version      layout version
//          2  u16  v_hee_SectionSize  little-endian, header included
//          4  u32  v_hee_Signature    0x31323334, little-endian ("4321")
//          8  ...  the blocks (block 0 is the whole section, header included)
//
// The header is read and written byte by byte (hee_DecodeSectionHeader /
// hee_EncodeSectionHeader): it leaves the process in the section files.
#pragma once

#include "base/types.h"

// ---- identifiers ------------------------------------------------------------------------
typedef u16 t_hee_BlockNameId;  // (section << 8) | block

constexpr u8 HEE_SECTION(t_hee_BlockNameId id) { return u8(id >> 8); }
constexpr u8 HEE_BLOCK(t_hee_BlockNameId id) { return u8(id & 0xFF); }
constexpr t_hee_BlockNameId HEE_BLOCK_NAME(u8 section, u8 block) {
  return t_hee_BlockNameId((section << 8) | block);
}

constexpr u32 HEE_NB_SECTIONS = 32;
constexpr u32 HEE_SIGNATURE = 0x31323334;
constexpr u32 HEE_HEADER_SIZE = 8;
constexpr u8 HEE_CHECKSUM_INVALID = 0xFF;  // in a RAM record: holds no valid content
// Bit n set: section n is held in the RAM image. Sections 12 and 14 live in their files only.
constexpr u32 v_hee_RamImageSections = 0xFFFFAFFF;

// ---- section header -----------------------------------------------------------------------
struct t_hee_SectionHeader {
  u8 v_hee_CheckSum;
  u8 v_hee_Version;
  u16 v_hee_SectionSize;
  u32 v_hee_Signature;
};

void hee_DecodeSectionHeader(const u8* bytes, t_hee_SectionHeader* header);
void hee_EncodeSectionHeader(const t_hee_SectionHeader* header, u8* bytes);

// ---- tables ----------------------------------------------------------------------------------
// One entry per block, in block order. A block lies at v_BlockOffset from the start of the
// section image: in RAM at the section's record plus that offset, in the section file 4
// bytes further on. Entry 0 is the whole section (offset 0, length = section size).
struct t_hee_BlockName {
  u16 v_BlockOffset;
  u16 v_BlockLength;
};

struct t_hee_SectionTable {
  const t_hee_BlockName* p_Blocks;  // null for the reserved section 8
  u16 v_NbBlocks;
};
// Indexed by section number.
extern const t_hee_SectionTable a_hee_BlockNameSectionsTables[HEE_NB_SECTIONS];

struct t_hee_SectionInformation {
  const u8* p_DefaultSectionAddress;  // the default image, or null (built-in defaults)
  // first flag byte, bit 0 first
  u8 v_SpecialWriteInEEPROM : 1;       // defaults of the file are built by code
  u8 v_SpecialChecksum : 1;            // checksum computed from the file, not from RAM
  u8 v_SpecialVerify : 1;
  u8 v_SpecialCopy : 1;
  u8 v_Spare4 : 1;
  u8 v_NoActionIfCorrupted : 1;        // the legacy store only repairs the header
  u8 v_RAMDefaultOnlyIfCorrupted : 1;  // both files corrupt: defaults in RAM only
  u8 v_Spare7 : 1;
  // second flag byte
  u8 v_CopyDefaultValuesSinceRamImage : 1;  // a new record takes its content from RAM
  u8 v_Spare2 : 7;
  char a_VolumeName[16];               // "/sysv"
  char a_SectionFileName[32];          // "" : the section has no file
};
extern const t_hee_SectionInformation v_hee_SectionInformation[HEE_NB_SECTIONS];

struct t_hee_SectionInformation_More {
  u8 v_SectionVersion;  // the version a stored section must carry to be accepted
  u8 v_InitStatus : 2;  // outcome of the last start-up check
  u8 v_Spare : 6;
};
extern t_hee_SectionInformation_More v_hee_SectionInformation_More[HEE_NB_SECTIONS];

// Status of the last start-up check: one 2-bit field per section.
struct t_hee_InitStatus {
  u32 RadioSection : 2;
  u32 OandMSection : 2;
  u32 KbdParametersSection : 2;
  u32 TraceSection : 2;
  u32 CBParametersSection : 2;
  u32 HotKeyParametersSection : 2;
  u32 CallListParametersSection : 2;
  u32 MelodyParametersSection : 2;
  u32 AudioParametersSection : 2;
  u32 BatParametersSection : 2;
  u32 SavParametersSection : 2;
  u32 SetupParametersSection : 2;
  u32 AddrSection : 2;
  u32 SettingParametersSection : 2;
  u32 OrganizerParametersSection_1 : 2;
  u32 OrganizerParametersSection_2 : 2;
  u32 MsgSettingParametersSection : 2;
  u32 ClientDataParametersSection : 2;
  u32 MediaParametersSection : 2;
  u32 CallRecordParametersSection : 2;
  u32 Reserved0 : 2;
  u32 Reserved1 : 22;
  u32 Reserved2 : 23;
  u32 Reserved3 : 9;
};
struct t_hee_InitStatusBis {
  u32 DataSection : 2;
  u32 AdcParametersSection : 2;
  u32 DebugSection : 2;
  u32 WapDataSection : 2;
  u32 WapEncryptedDataSection : 2;
  u32 GprsAppliSection : 2;
  u32 GprsStackSection : 2;
  u32 ProdSection : 2;
  u32 RRSection : 2;
  u32 VirginSection : 2;
  u32 Reserved : 12;
};
extern t_hee_InitStatus s_hee_InitStatus;
extern t_hee_InitStatusBis s_hee_InitStatusBis;

// ---- the base-band calibration (the radio section's block) ----------------------------------------
// The working copy and its default. Little-endian fields after the section header, at byte
// offsets of the block: the generic parts the hardware layer reads.
constexpr u32 HEE_BASEBAND_BYTES = 4308;
constexpr u32 HEE_BB_ADC1A_DELAY = 8;      // u16 converter delay, during-transmission measurements
constexpr u32 HEE_BB_FOI_INIT = 10;        // u16 initial AFC value
constexpr u32 HEE_BB_ZR_DCXO_TUNE = 12;    // u16 crystal oscillator tuning word (14 bits)
constexpr u32 HEE_BB_ZR_DCXO_COARSE = 14;  // u16 its coarse word
// The radio's generic fields (little-endian; s8/u8 single bytes).
constexpr u32 HEE_BB_BIEN0_DEFAULT = 16;   // u16 companion interface enable
constexpr u32 HEE_BB_BIEN1_NB = 18;        // u16 burst enable of a normal burst
constexpr u32 HEE_BB_BIEN1_AB = 20;        // u16 burst enable of an access burst
constexpr u32 HEE_BB_RX_MARGIN = 22;       // u8[2] receive margin: circuit, packet
constexpr u32 HEE_BB_BBT_SEL = 24;         // u32 transmit base-band selection
constexpr u32 HEE_BB_GMSK_BBT = 28;        // u32 GMSK base-band settings (bit 31 the sign)
constexpr u32 HEE_BB_8PSK_BBT = 32;        // u32 8PSK base-band settings (bit 31 the sign)
constexpr u32 HEE_BB_RF_TEMP_BOUND = 36;   // s32[2] temperature range bounds of the gains
constexpr u32 HEE_BB_VBAT_HIGH_8PSK = 44;  // u16 mV
constexpr u32 HEE_BB_VBAT_LOW_8PSK = 46;   // u16 mV
constexpr u32 HEE_BB_PA_TEMP_BOUND = 48;   // s32[2] temperature range bounds of the ramps
constexpr u32 HEE_BB_PA_VBAT_BOUND = 56;   // s32[2] battery range bounds of the ramps (mV)
constexpr u32 HEE_BB_TX_TRU = 64;          // u16 ramp-up time
constexpr u32 HEE_BB_TX_TRD_NB = 66;       // u16 ramp-down time, normal burst
constexpr u32 HEE_BB_TX_TRD_AB = 68;       // u16 ramp-down time, access burst
constexpr u32 HEE_BB_TX_TRM = 70;          // u16 mid-ramp time
constexpr u32 HEE_BB_COEF_GMSK_8PSK = 72;  // u8 samples of the first part of a GMSK-to-8PSK ramp
constexpr u32 HEE_BB_COEF_8PSK_GMSK = 73;  // u8 the same, 8PSK to GMSK
constexpr u32 HEE_BB_ZR_INIT = 80;        // u16 per transceiver register 0x04..0x55: its start value at 80 + 2 (r - 4)
// One block per band from HEE_BB_BANDS: GSM 900, GSM 850, DCS 1800, PCS 1900.
constexpr u32 HEE_BB_BANDS = 256;
constexpr u32 HEE_BB_BAND_BYTES = 1000;
// Inside a band's block, the RF part:
constexpr u32 HEE_BBB_PANT1 = 0;            // s16[2] antenna reference: circuit, packet
constexpr u32 HEE_BBB_RX_CHAN_BOUND = 4;    // u16[4] receive channel bounds of 5 ranges
constexpr u32 HEE_BBB_FINE_GAIN = 12;       // s8[3][5] fine gain by temperature, frequency range
constexpr u32 HEE_BBB_FINE_GAIN_LOW = 27;   // s8[3][5] the same for low gain indexes
constexpr u32 HEE_BBB_GMSK_BBT_GAIN = 42;   // u16 GMSK base-band gain (6 bits)
constexpr u32 HEE_BBB_TX_CHAN_BOUND = 44;   // u16[4] 8PSK channel bounds
constexpr u32 HEE_BBB_TXAGC_MAX = 52;       // u16 8PSK transmit gain ceiling
constexpr u32 HEE_BBB_TX_PCL_OFFSET = 54;   // u8 first power level of the tuning tables
constexpr u32 HEE_BBB_RADIO_DELAY = 56;     // s16 transmit radio delay
constexpr u32 HEE_BBB_8PSK_BBT_GAIN = 58;   // u16 8PSK base-band gain
// Three tunings {u16 reference[14]; s8 high-level[3][5]; s8 low-level[3][5]; u8 level
// threshold; s8 high-battery[2]; s8 low-battery[2]; u8 half threshold} of 64 bytes each.
constexpr u32 HEE_BBB_TUNE_TXAGC = 60;
constexpr u32 HEE_BBB_TUNE_BBT = 124;
constexpr u32 HEE_BBB_TUNE_VREF = 188;
constexpr u32 HEE_BBB_TUNING_BYTES = 64;
// The ramp part, from HEE_BBB_RAMP: six GMSK shapes u16[16] (up high, up low, down high,
// down low, mid up, mid down), then the fields below.
constexpr u32 HEE_BBB_RAMP = 256;
constexpr u32 HEE_BBR_QC_THRESH = 192;      // u8 level from which the low-level shapes apply
constexpr u32 HEE_BBR_PCL_OFFSET = 193;     // u8
constexpr u32 HEE_BBR_PCL_BOUND = 195;      // u8 highest level that takes the battery term
constexpr u32 HEE_BBR_REF_VALUES = 196;     // 16 x {u16 peak, ramp1, ramp30, min; s8 dTRU, dTRD, dTRM; pad}
constexpr u32 HEE_BBR_REF_BYTES = 12;
constexpr u32 HEE_BBR_TEMP = 388;           // u8 thresholds ramp1, peak, TRU; s8[3] x 6 adjustments
constexpr u32 HEE_BBR_FREQ_CHAN_BOUND = 410; // u16[4]
constexpr u32 HEE_BBR_FREQ_PEAK_ADJUST = 418; // s8[3][5] by battery range, frequency range
constexpr u32 HEE_BBR_SQUARE = 434;         // seven 8PSK shapes u16[16]
constexpr u32 HEE_BBR_SQUARE_THRESH = 658;  // u8
constexpr u32 HEE_BBR_DAC3 = 660;           // u16 start, mid, stop times
// The burst control's part, after the ramp part:
constexpr u32 HEE_BBB_FOI_STEP = 928;       // u16 AFC step per unit of frequency offset (x 65536)
extern u8 s_hee_EepromBaseBand[HEE_BASEBAND_BYTES];
const u8* hee_DefaultEepromBaseBand();

// ---- calls -----------------------------------------------------------------------------------
// The block's table entry (offset and length), or null when the identifier names no block.
const t_hee_BlockName* pmg_BlockEntry(t_hee_BlockNameId id);
// The block's address inside the RAM image (block 0: the section, header included), or
// null when the section is not held in RAM or the identifier names no block. Nothing is
// copied or locked: copy the block's length at once.
u8* hfd2_30ReadBlockNameInRamImage(t_hee_BlockNameId id);
// Copies the block's length of bytes from `data` into the RAM image (block 0: the whole
// section, header included), recomputes the section's checksum and hands the change to
// the parameter manager (which rewrites the section's files 55 ticks after the last
// change; defined with it, storage/pmg.h). Returns the block's address in RAM; null
// (nothing written) for a section not held in RAM or an identifier that names no block.
u8* hfd2_31SaveBlockNameInRamImage(t_hee_BlockNameId id, const u8* data);

u8* pmg06_09ReadBlockname(t_hee_BlockNameId id);
// The RAM part of a block write: 1 when written, 0 when the section is not in RAM (or
// there is no such block).
u32 pmg03_02WriteBlocknameInRam(t_hee_BlockNameId id, const u8* data);
u32 pmg03_03WriteSectionInRam(u8 section, const u8* image);
// Puts a RAM section's defaults in its record (default image, or the built-in defaults of
// sections 5 and 6); a RAM section without either is a fatal report 0xBC030100 + section.
void pmg03_00SetDefaultValueInRam(u8 section);
void pmg03_04GetSectionDefaultValue(u8 section, u8* destination);

u8 pmg05_00ComputeChecksum(const u8* bytes, u16 count);
// Status of a section image against what its section must be (the codes of the start-up
// check): 0 valid, 1 checksum wrong, 2 size differs, 3 version differs, 4 signature differs.
enum t_pmg_SectionStatus : u8 {
  PMG_SECTION_VALID = 0,
  PMG_SECTION_BAD_CHECKSUM = 1,
  PMG_SECTION_BAD_SIZE = 2,
  PMG_SECTION_BAD_VERSION = 3,
  PMG_SECTION_BAD_SIGNATURE = 4,
};
t_pmg_SectionStatus pmg05_01CheckSectionImage(u8 section, const u8* image);
void pmg05_03SetDefaultChecksum(u8* image);       // checksum byte := 0xFF
void pmg05_04SetChecksum(u8* image, u8 checksum);

// Copies TAC (3 bytes), FAC (1) and SNR (3) of section 1's RAM record.
void hee2_01ImeiReturn(u8* imei7);

// Fatal codes of this module.
constexpr u32 PMG_FATAL_NO_DEFAULTS = 0xBC030100;  // + section number
