// The section files of the parameter manager: names, opening by preference, whole-section
// and block writes, reads, the file check, defaults and copies.
//
// A section file is a 4-byte little-endian sequence word, then the section image (header
// and blocks, exactly the section's size): docs/formats/section-files.md. Every write
// leaves the file self-consistent: the checksum at offset 4 is computed from the bytes
// written, whatever the image's own checksum byte held. The sequence word counts writes
// (+2 each); it is read when a file is opened and never decides which file is used.
//
// Users: PMG's task only. Load: a section file is read whole at power-on and written whole
// (up to 18,736 bytes) at each write-back.
#include <cstring>

#include "hee_internal.h"
#include "init/defense.h"
#include "mmi_files/gfl.h"
#include "pmg_internal.h"
#include "trace/trace.h"

namespace {

constexpr u32 kPiece = 512;  // pieces of reads, copies and computed checksums

u16 section_size(u8 section) {
  const t_hee_SectionTable& t = a_hee_BlockNameSectionsTables[section];
  return t.p_Blocks == nullptr ? 0 : t.p_Blocks[0].v_BlockLength;
}

bool seek(t_gfl_File* f, u32 offset) { return gfl02_035Fseek(f, static_cast<s32>(offset), GFL_SEEK_SET) == 0; }

bool write_at(t_gfl_File* f, u32 offset, const u8* bytes, u32 n) {
  return seek(f, offset) && (n == 0 || gfl02_04Fwrite(bytes, 1, n, f) == static_cast<s32>(n));
}

bool read_at(t_gfl_File* f, u32 offset, u8* bytes, u32 n) {
  return seek(f, offset) && (n == 0 || gfl02_03Fread(bytes, 1, n, f) == static_cast<s32>(n));
}

void put_le32(u8* b, u32 v) {
  for (u32 i = 0; i < 4; ++i) b[i] = static_cast<u8>(v >> (8 * i));
}

u32 get_le32(const u8* b) { return u32(b[0]) | (u32(b[1]) << 8) | (u32(b[2]) << 16) | (u32(b[3]) << 24); }

// The sum of the section image's bytes 1..size-1 as the file holds them (at offset 4).
bool file_checksum(u8 section, t_gfl_File* f, u8* sum) {
  const u32 size = section_size(section);
  u8 piece[kPiece];
  u8 s = 0;
  for (u32 at = 1; at < size;) {
    const u32 n = size - at < kPiece ? size - at : kPiece;
    if (!read_at(f, 4 + at, piece, n)) return false;
    s = static_cast<u8>(s + pmg05_00ComputeChecksum(piece, static_cast<u16>(n)));
    at += n;
  }
  *sum = s;
  return true;
}

void lower_ascii(char* s) {
  for (; *s != '\0'; ++s) {
    if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s - 'A' + 'a');
  }
}

}  // namespace

u32 v_pmg_MainSequence;    // the sequence words read when both files were opened last
u32 v_pmg_BackupSequence;

// ---- names and opening ----------------------------------------------------------------------------------
bool pmg02_FileNames(u8 section, char* main_name, char* backup_name) {
  main_name[0] = backup_name[0] = '\0';
  if (section >= HEE_NB_SECTIONS) return false;
  const t_hee_SectionInformation& info = v_hee_SectionInformation[section];
  if (info.a_SectionFileName[0] == '\0') return false;
  std::strcpy(main_name, info.a_VolumeName);
  if (info.a_SectionFileName[0] != '/') std::strcat(main_name, "/");
  std::strcat(main_name, info.a_SectionFileName);
  lower_ascii(main_name);
  std::strcpy(backup_name, main_name);
  backup_name[std::strlen(backup_name) - 1] = '0';
  return true;
}

u32 pmg02_ReadSequence(t_gfl_File* f) {
  u8 b[4];
  return read_at(f, 0, b, 4) ? get_le32(b) : 0;
}

bool pmg02_WriteSequence(t_gfl_File* f, u32 sequence) {
  u8 b[4];
  put_le32(b, sequence);
  return write_at(f, 0, b, 4);
}

t_gfl_File* pmg02_00OpenSectionFile(u8 section, u8 mode, u8* out) {
  char main_name[PMG_PATH_MAX], backup_name[PMG_PATH_MAX];
  if (!pmg02_FileNames(section, main_name, backup_name)) {
    *out = PMG_OPEN_NO_NAME;
    return nullptr;
  }
  t_gfl_File* main_file = gfl02_02Fopen(main_name, "r+");
  t_gfl_File* backup = gfl02_02Fopen(backup_name, "r+");
  if (main_file == nullptr && backup == nullptr) return nullptr;
  if (backup == nullptr) {
    *out = PMG_OPEN_MAIN;
    return main_file;
  }
  if (main_file == nullptr) {
    *out = PMG_OPEN_BACKUP;
    return backup;
  }
  v_pmg_MainSequence = pmg02_ReadSequence(main_file);
  v_pmg_BackupSequence = pmg02_ReadSequence(backup);
  if (mode == PMG_PREFER_MAIN) {
    gfl02_01Fclose(backup);
    *out = PMG_OPEN_MAIN;
    return main_file;
  }
  gfl02_01Fclose(main_file);
  *out = PMG_OPEN_BACKUP;
  return backup;
}

t_gfl_File* pmg02_12OpenSectionFileBackup(u8 section, u8* out) { return pmg02_00OpenSectionFile(section, 0, out); }

t_gfl_File* pmg02_OpenOther(u8 section, u8 opened) {
  char main_name[PMG_PATH_MAX], backup_name[PMG_PATH_MAX];
  if (!pmg02_FileNames(section, main_name, backup_name)) return nullptr;
  return gfl02_02Fopen(opened == PMG_OPEN_MAIN ? backup_name : main_name, "r+");
}

t_gfl_File* pmg02_05CreateSectionFile(u8 section, u8 which) {
  char main_name[PMG_PATH_MAX], backup_name[PMG_PATH_MAX];
  if (!pmg02_FileNames(section, main_name, backup_name)) return nullptr;
  const char* name = which == 0 ? main_name : backup_name;
  t_gfl_File* f = gfl02_02Fopen(name, "w");
  if (f == nullptr) return nullptr;
  gfl02_01Fclose(f);
  return gfl02_02Fopen(name, "r+");
}

// ---- writing ----------------------------------------------------------------------------------------------
s32 pmg02_08WriteSectionInFile(u8 section, t_gfl_File* f, const u8* image) {
  const u16 size = section_size(section);
  const u32 sequence = pmg02_ReadSequence(f) + 2;
  const u8 checksum = pmg05_00ComputeChecksum(image + 1, static_cast<u16>(size - 1));
  const bool ok = write_at(f, 4, image, size) && write_at(f, 4, &checksum, 1) && pmg02_WriteSequence(f, sequence);
  return ok ? 0 : -1;
}

s32 pmg02_09WriteBlocknameInFile(t_hee_BlockNameId id, t_gfl_File* f, const u8* bytes) {
  const u8 section = HEE_SECTION(id);
  if (HEE_BLOCK(id) == 0) return pmg02_08WriteSectionInFile(section, f, bytes);
  const t_hee_BlockName* entry = pmg_BlockEntry(id);
  if (entry == nullptr) return -1;
  const u32 sequence = pmg02_ReadSequence(f) + 2;
  u8 checksum = 0;
  const bool ok = write_at(f, 4 + entry->v_BlockOffset, bytes, entry->v_BlockLength) &&
                  file_checksum(section, f, &checksum) && write_at(f, 4, &checksum, 1) &&
                  pmg02_WriteSequence(f, sequence);
  return ok ? 0 : -1;
}

// ---- reading ------------------------------------------------------------------------------------------------
s32 pmg02_03ReadBlocknameInFile(t_hee_BlockNameId id, t_gfl_File* f, u8* out) {
  const t_hee_BlockName* entry = pmg_BlockEntry(id);
  if (entry == nullptr) return -1;
  return read_at(f, 4 + entry->v_BlockOffset, out, entry->v_BlockLength) ? 0 : -1;
}

s32 pmg02_04ReadSectionInFile(u8 section, t_gfl_File* f, u8* out) {
  return read_at(f, 4, out, section_size(section)) ? 0 : -1;
}

// ---- the file check -------------------------------------------------------------------------------------------
u8 pmg02_01GetSectionStatus(u8 section, t_gfl_File* f) {
  u8 bytes[HEE_HEADER_SIZE];
  if (!read_at(f, 4, bytes, HEE_HEADER_SIZE)) return PMG_SECTION_BAD_SIZE;
  t_hee_SectionHeader h;
  hee_DecodeSectionHeader(bytes, &h);
  if (h.v_hee_Signature != HEE_SIGNATURE) return PMG_SECTION_BAD_SIGNATURE;
  if (h.v_hee_Version != v_hee_SectionInformation_More[section].v_SectionVersion) return PMG_SECTION_BAD_VERSION;
  const u16 size = section_size(section);
  if (h.v_hee_SectionSize != size) return PMG_SECTION_BAD_SIZE;
  u8 sum = 0;
  if (v_hee_SectionInformation[section].v_SpecialChecksum != 0 || p_hee_RamRecord[section] == nullptr) {
    if (!file_checksum(section, f, &sum)) return PMG_SECTION_BAD_CHECKSUM;
  } else {
    // The file's image goes straight into the RAM record, good or bad.
    u8* record = p_hee_RamRecord[section];
    if (pmg02_04ReadSectionInFile(section, f, record) != 0) return PMG_SECTION_BAD_CHECKSUM;
    sum = pmg05_00ComputeChecksum(record + 1, static_cast<u16>(size - 1));
  }
  return sum == h.v_hee_CheckSum ? PMG_SECTION_VALID : PMG_SECTION_BAD_CHECKSUM;
}

// ---- defaults ------------------------------------------------------------------------------------------------------
namespace {

// The built-in file defaults of the file-only sections: 12 (1,328 bytes of 0xFF after the
// header) and 14 (180 bytes of 0xFF, bytes 8 to 11 zero).
bool builtin_file_defaults(u8 section, t_gfl_File* f) {
  const u16 size = section_size(section);
  const u32 sequence = pmg02_ReadSequence(f) + 2;
  u8 piece[kPiece];
  std::memset(piece, 0xFF, sizeof piece);
  if (section == 14) std::memset(piece, 0, 4);  // bytes 8..11
  bool ok = true;
  for (u32 at = HEE_HEADER_SIZE; at < size && ok;) {
    const u32 n = size - at < kPiece ? size - at : kPiece;
    ok = write_at(f, 4 + at, piece, n);
    if (at == HEE_HEADER_SIZE && section == 14) std::memset(piece, 0xFF, 4);
    at += n;
  }
  u8 header[HEE_HEADER_SIZE];
  const t_hee_SectionHeader h{0, v_hee_SectionInformation_More[section].v_SectionVersion, size, HEE_SIGNATURE};
  hee_EncodeSectionHeader(&h, header);
  u8 sum = 0;
  ok = ok && write_at(f, 4, header, HEE_HEADER_SIZE) && file_checksum(section, f, &sum);
  ok = ok && write_at(f, 4, &sum, 1) && pmg02_WriteSequence(f, sequence);
  return ok;
}

}  // namespace

s32 pmg02_07SetDefaultValueInFile(u8 section, t_gfl_File* f) {
  const t_hee_SectionInformation& info = v_hee_SectionInformation[section];
  if (info.p_DefaultSectionAddress != nullptr) return pmg02_08WriteSectionInFile(section, f, info.p_DefaultSectionAddress);
  if (info.v_SpecialWriteInEEPROM != 0) return builtin_file_defaults(section, f) ? 0 : -1;
  if (section == 5 || section == 6) {
    // Written at offset 4; the sequence word is rewritten unchanged.
    static u8 image[320];
    pmg03_04GetSectionDefaultValue(section, image);
    const u32 sequence = pmg02_ReadSequence(f);
    return write_at(f, 4, image, section_size(section)) && pmg02_WriteSequence(f, sequence) ? 0 : -1;
  }
  din3_0GeneralDefense(DIN_NON_FATAL, PMG_ERR_NO_DEFAULTS, 0, 0);
  return -1;
}

// ---- copying -------------------------------------------------------------------------------------------------------
s32 pmg06_98CopyFile(t_gfl_File* from, t_gfl_File* to) {
  if (!seek(from, 0) || !seek(to, 0)) return -1;
  u8 piece[kPiece];
  for (;;) {
    const s32 n = gfl02_03Fread(piece, 1, kPiece, from);
    if (n <= 0) return 0;
    if (gfl02_04Fwrite(piece, 1, static_cast<u32>(n), to) != n) return -1;
  }
}
