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
constexpr u32 HEE_BB_FOI_STEP = 16;        // u16[4] AFC step per unit of frequency offset: GSM 900, DCS 1800, PCS 1900, GSM 850
extern u8 s_hee_EepromBaseBand[HEE_BASEBAND_BYTES];
const u8* hee_DefaultEepromBaseBand();

// ---- calls -----------------------------------------------------------------------------------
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
