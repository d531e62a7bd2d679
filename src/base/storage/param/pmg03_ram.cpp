// Reading and writing parameter blocks in the RAM image.
//
// Users: every subsystem (hundreds of read sites, a couple of hundred write sites) and the
// parameter manager. A read is one table lookup returning a pointer; a write copies the
// block and recomputes the checksum over the whole section (up to 18,736 bytes for the
// audio section) in the caller's task, and leaves the file work to the parameter manager.
//
// Invariants:
// * a RAM section that any write has touched carries the checksum of its bytes 1..size-1,
//   so that the RAM image is always a valid section image;
// * only RAM sections are written here; identifiers that name no block (section 8, 32 and
//   above, a block number past the section's table) are refused, never used as an index.
//
// Concurrency: no lock. Readers and writers in different tasks may see a block half
// written; the last writer wins.
#include <cstring>

#include "hee_internal.h"
#include "init/defense.h"

// ---- header coding ------------------------------------------------------------------------
void hee_DecodeSectionHeader(const u8* b, t_hee_SectionHeader* h) {
  h->v_hee_CheckSum = b[0];
  h->v_hee_Version = b[1];
  h->v_hee_SectionSize = u16(b[2] | (b[3] << 8));
  h->v_hee_Signature = u32(b[4]) | (u32(b[5]) << 8) | (u32(b[6]) << 16) | (u32(b[7]) << 24);
}

void hee_EncodeSectionHeader(const t_hee_SectionHeader* h, u8* b) {
  b[0] = h->v_hee_CheckSum;
  b[1] = h->v_hee_Version;
  b[2] = u8(h->v_hee_SectionSize & 0xFF);
  b[3] = u8(h->v_hee_SectionSize >> 8);
  for (u32 i = 0; i < 4; i++) b[4 + i] = u8(h->v_hee_Signature >> (8 * i));
}

// ---- checksum ------------------------------------------------------------------------------------
u8 pmg05_00ComputeChecksum(const u8* bytes, u16 count) {
  u8 sum = 0;
  for (u32 i = 0; i < count; i++) sum = u8(sum + bytes[i]);
  return sum;
}

void pmg05_03SetDefaultChecksum(u8* image) { image[0] = HEE_CHECKSUM_INVALID; }

void pmg05_04SetChecksum(u8* image, u8 checksum) { image[0] = checksum; }

static u16 section_size(u8 section) {
  return a_hee_BlockNameSectionsTables[section].p_Blocks[0].v_BlockLength;
}

static void recompute_checksum(u8 section, u8* image) {
  pmg05_04SetChecksum(image, pmg05_00ComputeChecksum(image + 1, u16(section_size(section) - 1)));
}

t_pmg_SectionStatus pmg05_01CheckSectionImage(u8 section, const u8* image) {
  if (section >= HEE_NB_SECTIONS || a_hee_BlockNameSectionsTables[section].p_Blocks == nullptr) {
    return PMG_SECTION_BAD_SIZE;
  }
  t_hee_SectionHeader h;
  hee_DecodeSectionHeader(image, &h);
  if (h.v_hee_Signature != HEE_SIGNATURE) return PMG_SECTION_BAD_SIGNATURE;
  if (h.v_hee_Version != v_hee_SectionInformation_More[section].v_SectionVersion) {
    return PMG_SECTION_BAD_VERSION;
  }
  const u16 size = section_size(section);
  if (h.v_hee_SectionSize != size) return PMG_SECTION_BAD_SIZE;
  // 0xFF marks "no valid content", even when it happens to be the true sum.
  if (h.v_hee_CheckSum == HEE_CHECKSUM_INVALID ||
      h.v_hee_CheckSum != pmg05_00ComputeChecksum(image + 1, u16(size - 1))) {
    return PMG_SECTION_BAD_CHECKSUM;
  }
  return PMG_SECTION_VALID;
}

// ---- locating a block --------------------------------------------------------------------------
static bool is_ram_section(u8 section) {
  return section < HEE_NB_SECTIONS && ((v_hee_RamImageSections >> section) & 1u) != 0 &&
         p_hee_RamRecord[section] != nullptr;
}

// The table entry of a block, or null when the identifier names no block.
const t_hee_BlockName* pmg_BlockEntry(t_hee_BlockNameId id) {
  const u8 section = HEE_SECTION(id);
  if (section >= HEE_NB_SECTIONS) return nullptr;
  const t_hee_SectionTable& t = a_hee_BlockNameSectionsTables[section];
  if (t.p_Blocks == nullptr || HEE_BLOCK(id) >= t.v_NbBlocks) return nullptr;
  return &t.p_Blocks[HEE_BLOCK(id)];
}

u8* pmg06_09ReadBlockname(t_hee_BlockNameId id) {
  const t_hee_BlockName* entry = pmg_BlockEntry(id);
  if (entry == nullptr || !is_ram_section(HEE_SECTION(id))) return nullptr;
  return p_hee_RamRecord[HEE_SECTION(id)] + entry->v_BlockOffset;
}

u8* hfd2_30ReadBlockNameInRamImage(t_hee_BlockNameId id) { return pmg06_09ReadBlockname(id); }

// ---- writing -----------------------------------------------------------------------------------
u32 pmg03_03WriteSectionInRam(u8 section, const u8* image) {
  if (!is_ram_section(section)) return 0;
  u8* record = p_hee_RamRecord[section];
  std::memmove(record, image, section_size(section));
  recompute_checksum(section, record);
  return 1;
}

u32 pmg03_02WriteBlocknameInRam(t_hee_BlockNameId id, const u8* data) {
  const t_hee_BlockName* entry = pmg_BlockEntry(id);
  const u8 section = HEE_SECTION(id);
  if (entry == nullptr || !is_ram_section(section)) return 0;
  if (HEE_BLOCK(id) == 0) return pmg03_03WriteSectionInRam(section, data);
  u8* record = p_hee_RamRecord[section];
  std::memmove(record + entry->v_BlockOffset, data, entry->v_BlockLength);
  recompute_checksum(section, record);
  return 1;
}


// ---- defaults -------------------------------------------------------------------------------------
// Sections 5 and 6 have built-in defaults instead of a default image.
static bool has_defaults(u8 section) {
  return v_hee_SectionInformation[section].p_DefaultSectionAddress != nullptr || section == 5 ||
         section == 6;
}

void pmg03_04GetSectionDefaultValue(u8 section, u8* destination) {
  if (section >= HEE_NB_SECTIONS || !has_defaults(section)) return;
  const u16 size = section_size(section);
  const u8* image = v_hee_SectionInformation[section].p_DefaultSectionAddress;
  if (image != nullptr) {
    std::memcpy(destination, image, size);
  } else {
    // operation and maintenance: all zero; SAV: all 0xFF
    std::memset(destination, section == 5 ? 0x00 : 0xFF, size);
    const t_hee_SectionHeader h{0, v_hee_SectionInformation_More[section].v_SectionVersion, size,
                                HEE_SIGNATURE};
    hee_EncodeSectionHeader(&h, destination);
  }
  recompute_checksum(section, destination);
}

void pmg03_00SetDefaultValueInRam(u8 section) {
  if (!is_ram_section(section)) return;
  if (!has_defaults(section)) {
    din3_0GeneralDefense(DIN_FATAL, PMG_FATAL_NO_DEFAULTS + section, 0, 0);
    return;
  }
  pmg03_04GetSectionDefaultValue(section, p_hee_RamRecord[section]);
}

// ---- identity -------------------------------------------------------------------------------------
void hee2_01ImeiReturn(u8* imei7) {
  // header, then TAC (3 bytes), FAC (1) and SNR (3)
  std::memcpy(imei7, p_hee_RamRecord[1] + HEE_HEADER_SIZE, 7);
}
