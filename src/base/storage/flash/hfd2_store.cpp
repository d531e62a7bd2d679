// The flash manager's earlier parameter store (see storage/fmm.h): parameter sections kept
// as appended chains of records in reserved flash sectors named by the flash map.
//
// A sector starts with a 4-byte header (two little-endian half-words: 0x00 | sector
// number once accepted, 0xFF00 | version); then one record per section of the sector's
// list, and later copies behind them. A record is a section image (its size from the
// image's own size field) followed by a 32-bit link: 0xFFFFFFFF for the newest copy,
// 0x7FFFFFFF while a newer copy is being written, else the address of the next copy.
//
// The shipped flash map assigns no sector. The start-up scan then accepts no sector, every
// section's status is 3 (no record) and every RAM section is filled with 0xFF, so that the
// parameter manager loads it from its section files. Requests that would write the store
// (update, clean-up) find no sector for their section and write nothing; the rewrite of an
// assigned sector into its spare is left out with the map that never assigns one.
//
// Load: one scan per start; one request per section update while the parameter manager
// hands its writes here.
#include <cstring>

#include "email/emcommon.h"
#include "fat/dod4.h"
#include "fmm_internal.h"
#include "init/defense.h"
#include "kernel/rtk.h"
#include "mmi_files/gfl.h"
#include "platform/bus.h"
#include "startup/din_services.h"
#include "storage/dfd.h"
#include "storage/param.h"
#include "storage/pmg_reset.h"
#include "trace/trace.h"

// ---- the flash map and the sectors ------------------------------------------------------------------------
const t_fmm_AddressSector a_AddressSector[FMM_NB_SLOTS] = {};

t_fmm_DefineSector a_DefineSector[FMM_NB_SECTORS];
u8 a_fmm_StatusVersionSector[FMM_NB_SECTORS];

namespace {

constexpr u32 kNoSector = 0xFFFFFFFF;
constexpr u32 kLinkNewest = 0xFFFFFFFF;
constexpr u32 kLinkUnderWay = 0x7FFFFFFF;
constexpr u8 kNoSectorNumber = 0xFF;
constexpr u8 kNbTypes = 2;

// Sectors 0 to 30 are of type 0 (64 KiB), 31 to 40 of type 1 (16 KiB).
u8 a_SectorType(u8 sector) { return sector <= 30 ? 0 : 1; }
u32 hfd3_11SizeOfSector(u8 type) { return type == 0 ? 0x10000 : 0x4000; }
// Of the 16 KiB sectors, 37 and 39 carry version 5, the others 1.
u8 a_SectorVersion(u8 sector) { return sector == 37 || sector == 39 ? 5 : 1; }

// The sector of each section (0xFF: none).
constexpr u8 a_SectionToSector[HEE_NB_SECTIONS] = {
    0xFF, 34, 34, 34, 34, 34, 34, 34, 0xFF, 37, 39, 33, 35, 37, 37, 37,
    34,   37, 37, 39, 39, 39, 39, 34, 37,   39, 36, 38, 40, 31, 32, 35,
};
// The sections of each 16 KiB sector in storage order, ended by 0xFF (the 64 KiB sectors
// hold none).
constexpr u8 a_SectorClientData[] = {29, 0xFF};
constexpr u8 a_SectorMedia[] = {30, 0xFF};
constexpr u8 s_SectorCB[] = {11, 0xFF};
constexpr u8 a_SectorProdConfig[] = {1, 2, 3, 4, 5, 6, 7, 16, 23, 0xFF};
constexpr u8 a_SectorCallList[] = {12, 31, 0xFF};
constexpr u8 a_SectorOrganizer_1[] = {26, 0xFF};
constexpr u8 a_SectorUser[] = {9, 13, 14, 15, 17, 18, 24, 0xFF};
constexpr u8 a_SectorOrganizer_2[] = {27, 0xFF};
constexpr u8 a_SectorUser_2[] = {20, 19, 21, 22, 10, 25, 0xFF};
constexpr u8 a_SectorMsgSetting[] = {28, 0xFF};
constexpr u8 a_SectorNone[] = {0xFF};
const u8* a_SectionInSector(u8 sector) {
  static const u8* const k16[] = {a_SectorClientData, a_SectorMedia,       s_SectorCB,
                                  a_SectorProdConfig, a_SectorCallList,    a_SectorOrganizer_1,
                                  a_SectorUser,       a_SectorOrganizer_2, a_SectorUser_2,
                                  a_SectorMsgSetting};
  return sector >= 31 && sector <= 40 ? k16[sector - 31] : a_SectorNone;
}

u32 a_AddressValidSection[HEE_NB_SECTIONS];  // newest record of each section (0: none)
u32 a_EraseSector[kNbTypes];                 // the spare of each type (0: none)

// The second RAM copy of each section, laid out in one area at the start scan.
constexpr u32 kBisBytes = 128 * 1024;
alignas(4) u8 a_fmm_BisArea[kBisBytes];
u8* a_ConvertRamFmmTable[HEE_NB_SECTIONS];
u8 a_FlashUpdateTable[HEE_NB_SECTIONS];

// The request being served.
struct t_FMM_Global {
  u16 v_BlockName;
  t_OperationType v_OperationTypeOrigine;
  t_ProcessIdentity v_Trans;
  u8 v_Reply;
  u8 v_SectorNumber;
  u8 v_SectionToUpdateNumber;
};
t_FMM_Global s_FMM_Global;

u16 section_size(u8 section) {
  const t_hee_SectionTable& t = a_hee_BlockNameSectionsTables[section];
  return t.p_Blocks == nullptr ? 0 : t.p_Blocks[0].v_BlockLength;
}
u8* ram_record(u8 section) { return hfd2_30ReadBlockNameInRamImage(HEE_BLOCK_NAME(section, 0)); }

u16 flash16(u32 address) { return hw_read16(address); }
u32 flash32(u32 address) { return u32(hw_read16(address)) | (u32(hw_read16(address + 2)) << 16); }

void hee0_16SetSectionStatus(u8 section, u8 status) {
  v_hee_SectionInformation_More[section].v_InitStatus = status & 3;
}

// The version a stored section must carry.
u8 hee0_05VerifyVersion(u8 section) {
  if (section >= HEE_NB_SECTIONS) {
    din3_0GeneralDefense(DIN_FATAL, FMM_FATAL_VERSION_SECTION, 0, 0);
    return 0;
  }
  return v_hee_SectionInformation_More[section].v_SectionVersion;
}

void lay_out_bis_copies() {
  u32 used = 0;
  for (u8 s = 0; s < HEE_NB_SECTIONS; s++) {
    const u32 size = (section_size(s) + 3u) & ~3u;
    if (size == 0 || used + size > kBisBytes) {
      a_ConvertRamFmmTable[s] = nullptr;
      continue;
    }
    a_ConvertRamFmmTable[s] = a_fmm_BisArea + used;
    used += size;
  }
  std::memset(a_FlashUpdateTable, 0, sizeof a_FlashUpdateTable);
}

// Follows the chain of records from `cursor` inside the sector [start, end); returns the
// newest record and raises *next_free to the end of the last link read.
u32 newest_record(u32 cursor, u32 end, u32* next_free) {
  u32 current = cursor;
  const u16 size = flash16(cursor + 2);
  if ((cursor & 3) != 0 || (size & 3) != 0) return current;
  u32 link_at = cursor + size;
  u32 link = link_at + 4 <= end ? flash32(link_at) : kLinkNewest;
  if (link_at + 4 > *next_free && link_at + 4 <= end) *next_free = link_at + 4;
  while (link != kLinkNewest && link != kLinkUnderWay) {
    const u32 target = link;
    if (target < cursor || target + 8 > end || (target & 3) != 0 || flash32(target + 4) != HEE_SIGNATURE) break;
    const u16 tsize = flash16(target + 2);
    current = target;
    if ((tsize & 3) != 0 || target + tsize + 4 > end) break;
    link_at = target + tsize;
    link = flash32(link_at);
    if (link_at + 4 > *next_free) *next_free = link_at + 4;
  }
  return current;
}

// Puts a section's defaults in RAM and in its second copy (hfd2_8SetDefaultRAMValues).
void hfd2_8SetDefaultRAMValues(u8 section) {
  u8* record = ram_record(section);
  if (record == nullptr) return;
  const bool has_defaults =
      v_hee_SectionInformation[section].p_DefaultSectionAddress != nullptr || section == 5 || section == 6;
  if (!has_defaults) {
    din3_0GeneralDefense(DIN_FATAL, FMM_FATAL_NO_DEFAULTS | section, 0, 0);
    return;
  }
  pmg03_04GetSectionDefaultValue(section, record);  // the image with its checksum
  if (a_ConvertRamFmmTable[section] != nullptr) std::memcpy(a_ConvertRamFmmTable[section], record, section_size(section));
}

// Defaults in RAM and as a new record of the store (hfd2_7SetDefaultValues). The section's
// sector is not assigned in this configuration: there is no record to write.
void hfd2_7SetDefaultValues(u8 section) {
  hfd2_8SetDefaultRAMValues(section);
  const u8 sector = a_SectionToSector[section];
  if (sector == kNoSectorNumber || a_DefineSector[sector].v_StartAddress == kNoSector) {
    tra1_3trace(FMM_PROCESS, "section %u: defaults in RAM, no store sector", unsigned(section));
  }
}

// Status 0 or the section's "no action" flag: only the size field of the RAM header is
// written again (hfd2_20CopyDefaultHeaderSection).
void hfd2_20CopyDefaultHeaderSection(u8 section) {
  u8* record = ram_record(section);
  if (record == nullptr) return;
  const u16 size = section_size(section);
  record[2] = u8(size);
  record[3] = u8(size >> 8);
}

t_ProcessIdentity requester(t_FsmObject* obj) { return obj->u_ReceivedObj.p_MessageAddress->s_Transmitter; }

template <class T>
const T* message(t_FsmObject* obj) {
  return reinterpret_cast<const T*>(obj->u_ReceivedObj.p_MessageAddress);
}

}  // namespace

// ---- section status -------------------------------------------------------------------------------------------
u8 hfd2_1GetSectionStatus(u8 section) {
  u8 status = 3;
  const u8 sector = section < HEE_NB_SECTIONS ? a_SectionToSector[section] : kNoSectorNumber;
  const u32 record = section < HEE_NB_SECTIONS ? a_AddressValidSection[section] : 0;
  if (sector != kNoSectorNumber && a_DefineSector[sector].v_StartAddress != kNoSector && record != 0 &&
      flash32(record + 4) == HEE_SIGNATURE) {
    const u16 size = flash16(record + 2);
    if (u8(flash16(record) >> 8) != hee0_05VerifyVersion(section)) {
      status = 2;
    } else if (size != section_size(section)) {
      din3_0GeneralDefense(DIN_NON_FATAL, FMM_ERR_SECTION_SIZE | section, 0, 0);
      status = 2;
    } else {
      u8 sum = 0;
      for (u32 i = 1; i < size; i++) sum = u8(sum + hw_read8(record + i));
      status = sum == hw_read8(record) ? 0 : 1;
    }
  }
  if (section < HEE_NB_SECTIONS) hee0_16SetSectionStatus(section, status);
  return status;
}

// ---- the start-up scan ----------------------------------------------------------------------------------------
void hfd3_0ScanStore() {
  // 1. No sector found yet; the second copies and the update table laid out anew.
  for (t_fmm_DefineSector& d : a_DefineSector) d = t_fmm_DefineSector{kNoSector, 0, 0};
  std::memset(a_fmm_StatusVersionSector, 0, sizeof a_fmm_StatusVersionSector);
  std::memset(a_AddressValidSection, 0, sizeof a_AddressValidSection);
  std::memset(a_EraseSector, 0, sizeof a_EraseSector);
  s_FMM_Global = t_FMM_Global{};
  lay_out_bis_copies();
  // 2. Each slot's header: an accepted sector, an erased one, or nothing.
  bool erased[FMM_NB_SLOTS] = {};
  for (u32 slot = 0; slot < FMM_NB_SLOTS; slot++) {
    const t_fmm_AddressSector& m = a_AddressSector[slot];
    if (m.v_Address == 0) continue;
    const u16 word0 = flash16(m.v_Address);
    const u16 word1 = flash16(m.v_Address + 2);
    if (word0 == 0xFFFF) {
      erased[slot] = true;
      continue;
    }
    const u8 sector = u8(word0);
    if ((word0 >> 8) == 0 && sector < FMM_NB_SECTORS && u8(word1) == a_SectorVersion(sector) &&
        a_DefineSector[sector].v_StartAddress == kNoSector) {
      a_DefineSector[sector] = t_fmm_DefineSector{m.v_Address, m.v_Address + 4, 0};
      a_fmm_StatusVersionSector[sector] = 1;
    }
  }
  // 3. Each erased slot becomes the spare of its type (the last one wins).
  for (u32 slot = 0; slot < FMM_NB_SLOTS; slot++) {
    if (erased[slot]) a_EraseSector[a_AddressSector[slot].v_Type & 1] = a_AddressSector[slot].v_Address;
  }
  // 4. and 5. The newest record of each section of each accepted sector, the free space.
  for (u8 sector = 0; sector < FMM_NB_SECTORS; sector++) {
    if (a_fmm_StatusVersionSector[sector] != 1) continue;
    t_fmm_DefineSector& d = a_DefineSector[sector];
    const u32 end = d.v_StartAddress + hfd3_11SizeOfSector(a_SectorType(sector));
    u32 cursor = d.v_StartAddress + 4;
    for (const u8* s = a_SectionInSector(sector); *s != 0xFF && cursor + 8 <= end; s++) {
      a_AddressValidSection[*s] = newest_record(cursor, end, &d.v_NextFree);
      const u16 size = flash16(cursor + 2);
      cursor += ((size & 3) == 0 ? size : section_size(*s)) + 4u;
    }
    d.v_FreeBytes = d.v_NextFree <= end ? end - d.v_NextFree : 0;
  }
  // 6. A RAM section the store cannot supply holds nothing: all 0xFF.
  for (u8 s = 0; s < HEE_NB_SECTIONS; s++) {
    u8* record = ram_record(s);
    if (record != nullptr && hfd2_1GetSectionStatus(s) != 0) std::memset(record, 0xFF, section_size(s));
  }
  u32 accepted = 0;
  for (u8 a : a_fmm_StatusVersionSector) accepted += a;
  tra1_3trace(FMM_PROCESS, "store scan: %u sectors accepted", accepted);
}

// ---- requests ---------------------------------------------------------------------------------------------------
const t_OperationDescriptor* hfd1_1InitParamReq(t_FsmObject* obj) {
  const u32 table = message<t_fmm_InitParam>(obj)->v_SectionTable;
  for (u8 s = 0; s < HEE_NB_SECTIONS; s++) {
    if (((table >> s) & 1) == 0) continue;
    din2_29StartWDTimer();
    const t_hee_SectionInformation& info = v_hee_SectionInformation[s];
    if (hfd2_1GetSectionStatus(s) == 0 || info.v_NoActionIfCorrupted) {
      hfd2_20CopyDefaultHeaderSection(s);
    } else if (info.v_RAMDefaultOnlyIfCorrupted) {
      hfd2_8SetDefaultRAMValues(s);
    } else {
      hfd2_7SetDefaultValues(s);
    }
  }
  // The second copies: RAM sections from the RAM image (12 and 14 have no record here).
  for (u8 s = 0; s < HEE_NB_SECTIONS; s++) {
    const u8* record = ram_record(s);
    if (record != nullptr && a_ConvertRamFmmTable[s] != nullptr) std::memcpy(a_ConvertRamFmmTable[s], record, section_size(s));
  }
  auto* cnf = static_cast<t_fmm_InitParam*>(RtkGetMemory(sizeof(t_fmm_InitParam)));
  cnf->v_SectionTable = table;
  Rtk05_2SendMsgToProcess(FMM_PROCESS, FMM_ENV_PROCESS, MOBI_FMM_INIT_PARAM_CNF, cnf);
  return nullptr;
}

const t_OperationDescriptor* hfd1_2CleanSectorReq(t_FsmObject* obj) {
  const t_fmm_SectorReq* req = message<t_fmm_SectorReq>(obj);
  s_FMM_Global.v_SectorNumber = req->v_SectorNumber;
  s_FMM_Global.v_Reply = req->v_Reply;
  tra1_3trace(FMM_PROCESS, "clean sector %u: not assigned, nothing to rewrite", unsigned(req->v_SectorNumber));
  if (req->v_Reply == 1) {
    auto* cnf = static_cast<t_fmm_SectorReq*>(RtkGetMemory(sizeof(t_fmm_SectorReq)));
    cnf->v_SectorNumber = req->v_SectorNumber;
    cnf->v_Reply = 0;
    Rtk05_2SendMsgToProcess(FMM_PROCESS, requester(obj), MOBI_FMM_CLEAN_SECTOR_CNF, cnf);
  }
  return nullptr;
}

const t_OperationDescriptor* hfd1_3FreeSpaceReq(t_FsmObject* obj) {
  const u8 sector = message<t_fmm_SectorReq>(obj)->v_SectorNumber;
  auto* cnf = static_cast<t_fmm_FreeSpaceCnf*>(RtkGetMemory(sizeof(t_fmm_FreeSpaceCnf)));
  cnf->v_FreeSpace = sector < FMM_NB_SECTORS && a_DefineSector[sector].v_StartAddress != kNoSector
                         ? a_DefineSector[sector].v_FreeBytes / 2
                         : 0;
  cnf->v_SectorNumber = sector;
  Rtk05_2SendMsgToProcess(FMM_PROCESS, requester(obj), MOBI_FMM_FREE_SPACE_CNF, cnf);
  return nullptr;
}

const t_OperationDescriptor* hfd1_4UpdateSectionReq(t_FsmObject* obj) {
  const t_fmm_UpdateSectionReq* req = message<t_fmm_UpdateSectionReq>(obj);
  const u8 section = HEE_SECTION(req->v_BlockName);
  s_FMM_Global.v_Trans = requester(obj);
  s_FMM_Global.v_Reply = req->v_Reply;
  s_FMM_Global.v_OperationTypeOrigine = MOBI_FMM_UPDATE_SECTION_REQ;
  s_FMM_Global.v_BlockName = req->v_BlockName;
  s_FMM_Global.v_SectionToUpdateNumber = section;
  s_FMM_Global.v_SectorNumber = section < HEE_NB_SECTIONS ? a_SectionToSector[section] : kNoSectorNumber;
  // The RAM section's checksum, in byte 0 of its record.
  u8* record = section < HEE_NB_SECTIONS ? ram_record(section) : nullptr;
  if (record != nullptr) record[0] = pmg05_00ComputeChecksum(record + 1, u16(section_size(section) - 1));
  tra1_3trace(FMM_PROCESS, "update of section %u: no store sector, the RAM image stays the content", unsigned(section));
  if (req->v_Reply == 1) {
    auto* cnf = static_cast<t_fmm_UpdateSectionReq*>(RtkGetMemory(sizeof(t_fmm_UpdateSectionReq)));
    cnf->v_BlockName = req->v_BlockName;
    cnf->v_Reply = 0;
    Rtk05_2SendMsgToProcess(FMM_PROCESS, s_FMM_Global.v_Trans, MOBI_FMM_UPDATE_SECTION_CNF, cnf);
  }
  return nullptr;
}

namespace {

void defaults_of_region(const t_hee_BlockNameId* region, u32 max) {
  for (u32 i = 0; i < max && region[i] != 0; i++) hfd2_7SetDefaultValues(HEE_SECTION(region[i]));
}

// Every assigned sector of the first 32 slots, erased with all interrupts masked.
void erase_store_sectors() {
  const u32 saved = mc_rtk_save_disable_all_int();
  for (u32 slot = 0; slot < 32; slot++) {
    if (a_AddressSector[slot].v_Address != 0) dfd0_4StartAndCheckEraseBlock(a_AddressSector[slot].v_Address);
  }
  mc_rtk_restore_all_int(saved);
}

// The fatal code that ends each reset type (index = type).
constexpr u32 kResetFatal[11] = {0,          0xF30249A9, 0xF30249AE, 0xF30249AF, 0xF30249B0, 0xF30249B1,
                                 0xF30249B2, 0xF30249B3, 0xF30249B4, 0xF30249BF, 0xF30249B5};

}  // namespace

const t_OperationDescriptor* hfd1_5ResetReq(t_FsmObject* obj) {
  const u8 type = message<t_fmm_ResetReq>(obj)->v_ResetType;
  if (type == 0 || type > 10) return nullptr;
  tra1_3trace(FMM_PROCESS, "section reset type %u", unsigned(type));
  switch (type) {
    case 2: defaults_of_region(CustomResetRegion, 0xFFFF); break;
    case 3: defaults_of_region(WapResetRegion, 0xFFFF); break;
    case 4: defaults_of_region(MVTResetRegion, MVT_RESET_REGION_SIZE); break;
    case 5:
      gfs32_DB_1SetDbStatusDisable(0);
      Dod4DeleteCameraFiles();
      break;
    case 6:
      gfs32_DB_1SetDbStatusDisable(0);
      Dod4DeleteCamcorderFiles();
      break;
    case 7: Dod4DeleteVoiceFiles(); break;
    case 8:
      gfs32_DB_1SetDbStatusDisable(0);
      Dod4DeleteMulmiFiles();
      break;
    case 1:
    case 9:
      defaults_of_region(FullResetRegion, 0xFFFF);
      Dod4DeleteFilesInDir("/b/sms/");
      Dod4DeleteMMSFiles();
      emcommon6_120FileSyetemReset();
      if (type == 1) Dod4DeleteMultimediaFiles();
      break;
    default: break;
  }
  if (type == 1 || type == 2 || type == 9) erase_store_sectors();
  // Every reset ends in a fatal report that restarts the handset.
  din3_0GeneralDefense(DIN_FATAL, kResetFatal[type], 0, 0);
  return nullptr;
}
