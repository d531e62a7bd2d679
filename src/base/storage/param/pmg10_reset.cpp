// Section resets and the factory tool's section requests (see storage/pmg_reset.h).
//
// Three ways in: an application asks with pmg10_02CE2pSectionResetInFlash (the reset is
// prepared, then PMG sends itself the reset indication once its condition holds); the AT
// command server and the PC tool ask by message and get a reply; MOBI_PMG_RESET_SECTION_REQ
// resets every section. A reset that changes sections ends in a fatal report: the handset
// restarts and every process starts again from the defaults.
//
// Everything runs in PMG's task.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fat/dod4.h"
#include "hee_internal.h"
#include "init/defense.h"
#include "mmi_files/gfl.h"
#include "platform/bus.h"
#include "pmg_internal.h"
#include "storage/dfd.h"
#include "storage/nvmgr.h"
#include "storage/pmg_reset.h"
#include "trace/trace.h"

u8 v_pmg_ResetType = 0;

void pmg10_InitData() { v_pmg_ResetType = 0; }

namespace {

constexpr u16 kNvCamera = 12;
constexpr u16 kNvCamcorder = 11;
constexpr u16 kNvVoice = 134;
constexpr t_hee_BlockNameId kCamcorderBlock = 0x1E04;
constexpr t_hee_BlockNameId kVoiceBlock = 0x1E05;
constexpr t_hee_BlockNameId kMediaBlock7 = 0x1E07;
constexpr t_hee_BlockNameId kMediaBlockB = 0x1E0B;
constexpr t_hee_BlockNameId kSettingsBlock = 0x0F89;
constexpr u8 kMediaSection = 0x1E;
constexpr u32 kCamcorderDefaultAt = 1076;
constexpr u32 kVoiceDefaultAt = 1100;
constexpr u32 kMedia7DefaultAt = 1128;
constexpr u32 kMediaBDefaultAt = 1584;
constexpr u32 kShortTicks = 56;
constexpr u32 kLongTicks = 224;
constexpr u32 kCrashCountWord = 0x21F40000;  // the watchdog crash records held
constexpr u8 kNoFileStatus = 7;

template <typename T>
T* message(t_FsmObject* obj) {
  return reinterpret_cast<T*>(obj->u_ReceivedObj.p_MessageAddress);
}

// Bytes of the media section's default image.
bool media_default(u32 offset, u8* out, u32 n) {
  const u16 size = a_hee_BlockNameSectionsTables[kMediaSection].p_Blocks[0].v_BlockLength;
  if (offset + n > size) return false;
  static u8 image[8192];
  if (size > sizeof image) return false;
  pmg03_04GetSectionDefaultValue(kMediaSection, image);
  std::memcpy(out, image + offset, n);
  return true;
}

bool block_equals_default(t_hee_BlockNameId id, u32 offset, u32 n) {
  const u8* block = hfd2_30ReadBlockNameInRamImage(id);
  u8 d[64];
  if (block == nullptr || n > sizeof d || !media_default(offset, d, n)) return false;
  return std::memcmp(block, d, n) == 0;
}

void start_check(u32 ticks) {
  RtkStopTimer(PMG_RESET_TIMER_ID);
  RtkStartTimer(PMG_RESET_TIMER_ID, Rtk06_3DetermineTaskNumber(PMG_PROCESS), ticks, 0, 0);
}

void send_reset_ind(u8 type) {
  auto* ind = static_cast<t_pmg_E2pSectionResetInd*>(RtkGetMemory(sizeof(t_pmg_E2pSectionResetInd)));
  ind->v_ResetType = type;
  Rtk05_2SendMsgToProcess(PMG_PROCESS, PMG_PROCESS, MOBI_PMG_E2P_SECTION_RESET_IN_FLASH_IND, ind);
}

// One section back to its defaults: the main file, then the RAM record.
void reset_section(u8 section, u32 no_file_code) {
  u8 out = PMG_OPEN_MAIN;
  t_gfl_File* f = pmg02_00OpenSectionFile(section, PMG_PREFER_MAIN, &out);
  if (f == nullptr) {
    din3_0GeneralDefense(DIN_NON_FATAL, no_file_code, 0, 0);
  } else {
    pmg02_07SetDefaultValueInFile(section, f);
    gfl02_01Fclose(f);
  }
  if (p_hee_RamRecord[section] != nullptr && ((v_hee_RamImageSections >> section) & 1u) != 0) {
    pmg03_00SetDefaultValueInRam(section);
  }
}

void reset_region(const t_hee_BlockNameId* region, u32 n, u32 no_file_code) {
  for (u32 i = 0; i < n && region[i] != 0; ++i) reset_section(HEE_SECTION(region[i]), no_file_code);
}

void reset_region(const t_hee_BlockNameId* region, u32 no_file_code) { reset_region(region, 0xFFFFFFFF, no_file_code); }

void pmg10_ResetRegionSec(const t_hee_BlockNameId* region) { reset_region(region, PMG_ERR_RESET_SEC_NO_FILE); }

// The handset address of a record, or 0 for one that lies outside the handset's memory (on
// the host the constant tables and records are the program's own data).
u32 address_of(const void* p) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(p);
  return p != nullptr && v <= 0xFFFFFFFFu && bus_is_memory(static_cast<u32>(v)) ? static_cast<u32>(v) : 0;
}

void zero_crash_count() {
  const u8 zero[4] = {0, 0, 0, 0};
  dfd0_1WriteDataFlash(kCrashCountWord, zero, 2);
}

}  // namespace

void pmg10_00ResetSectionSec(u8 section) {
  if (section < HEE_NB_SECTIONS) reset_section(section, PMG_ERR_RESET_SEC_NO_FILE);
}

// ---- the applications' request ---------------------------------------------------------------------
void pmg10_02CE2pSectionResetInFlash(u8 type) {
  v_pmg_ResetType = type;
  switch (type) {
    case 1:
    case 2:
    case 9:
      start_check(kShortTicks);
      break;
    case 5:
      Nvmgr0_ResetBlock(kNvCamera);
      start_check(kShortTicks);
      break;
    case 6:
      Nvmgr0_ResetBlock(kNvCamcorder);
      start_check(kShortTicks);
      break;
    case 7:
      Nvmgr0_ResetBlock(kNvVoice);
      start_check(kShortTicks);
      break;
    case 8:
      Nvmgr0_ResetBlock(kNvCamera);
      Nvmgr0_ResetBlock(kNvCamcorder);
      Nvmgr0_ResetBlock(kNvVoice);
      start_check(kShortTicks);
      break;
    case 10: {
      const u8* b = hfd2_30ReadBlockNameInRamImage(kSettingsBlock);
      if (b != nullptr) {
        u8 copy[12];
        std::memcpy(copy, b, sizeof copy);
        copy[10] = 2;
        hfd2_31SaveBlockNameInRamImage(kSettingsBlock, copy);
      }
      start_check(kLongTicks);
      break;
    }
    case 11: {
      u8 d[512];
      const u16 len7 = pmg_BlockEntry(kMediaBlock7) != nullptr ? pmg_BlockEntry(kMediaBlock7)->v_BlockLength : 0;
      const u16 lenB = pmg_BlockEntry(kMediaBlockB) != nullptr ? pmg_BlockEntry(kMediaBlockB)->v_BlockLength : 0;
      if (len7 <= sizeof d && media_default(kMedia7DefaultAt, d, len7)) hfd2_31SaveBlockNameInRamImage(kMediaBlock7, d);
      if (lenB <= sizeof d && media_default(kMediaBDefaultAt, d, lenB)) hfd2_31SaveBlockNameInRamImage(kMediaBlockB, d);
      start_check(kLongTicks);
      break;
    }
    default:
      send_reset_ind(type);
      break;
  }
}

u8 pmg_IsDefaultCameraSetting() { return Nvmgr0_IsNvBlockDefaultNv(kNvCamera) != 0 ? 1 : 0; }
u8 pmg_IsDefaultCamcorderSetting() { return block_equals_default(kCamcorderBlock, kCamcorderDefaultAt, 24) ? 1 : 0; }
u8 pmg_IsDefaultVoiceSetting() { return block_equals_default(kVoiceBlock, kVoiceDefaultAt, 20) ? 1 : 0; }
u8 pmg_IsDefaultMulmiSetting() {
  return pmg_IsDefaultCameraSetting() != 0 && pmg_IsDefaultCamcorderSetting() != 0 && pmg_IsDefaultVoiceSetting() != 0
             ? 1
             : 0;
}

// The completion check on the timer: the indication once the reset's condition holds.
const t_OperationDescriptor* pmg10_04MCE2pSectionCustomResetInFlash(t_FsmObject*) {
  bool done = true;
  u32 wait = kShortTicks;
  switch (v_pmg_ResetType) {
    case 5: done = pmg_IsDefaultCameraSetting() != 0; break;
    case 6: done = pmg_IsDefaultCamcorderSetting() != 0; break;
    case 7: done = pmg_IsDefaultVoiceSetting() != 0; break;
    case 8: done = pmg_IsDefaultMulmiSetting() != 0; break;
    case 10: {
      const u8* b = hfd2_30ReadBlockNameInRamImage(kSettingsBlock);
      done = b != nullptr && b[10] == 2;
      wait = kLongTicks;
      break;
    }
    case 11: {
      const u8* b = hfd2_30ReadBlockNameInRamImage(kMediaBlock7);
      done = b != nullptr && b[8] != 0;
      wait = kLongTicks;
      break;
    }
    default: break;
  }
  if (done) {
    send_reset_ind(v_pmg_ResetType);
  } else {
    start_check(wait);
  }
  return nullptr;
}

// ---- the reset indication ------------------------------------------------------------------------------
// What each type resets before its fatal end.
namespace {

void files_off() { gfs32_DB_1SetDbStatusDisable(0); }

struct t_pmg_ResetEnd {
  u8 type;
  void (*work)();
  u32 fatal;
};

const t_pmg_ResetEnd k_pmg_ResetEnds[] = {
    {2, [] { reset_region(CustomResetRegion, PMG_ERR_RESET_REGION_NO_FILE); }, PMG_FATAL_RESET_CUSTOM},
    {3, [] { reset_region(WapResetRegion, PMG_ERR_RESET_REGION_NO_FILE); }, PMG_FATAL_RESET_WAP},
    {4, [] { reset_region(MVTResetRegion, MVT_RESET_REGION_SIZE, PMG_ERR_RESET_REGION_NO_FILE); }, PMG_FATAL_RESET_MVT},
    {5, [] { files_off(); Dod4DeleteCameraFiles(); }, PMG_FATAL_RESET_CAMERA},
    {6, [] { files_off(); Dod4DeleteCamcorderFiles(); }, PMG_FATAL_RESET_CAMCORDER},
    {7, [] { Dod4DeleteVoiceFiles(); }, PMG_FATAL_RESET_VOICE},
    {8, [] { files_off(); Dod4DeleteMulmiFiles(); }, PMG_FATAL_RESET_MULMI},
    {10, nullptr, PMG_FATAL_RESET_10},
    {11, nullptr, PMG_FATAL_RESET_11},
};

}  // namespace

const t_OperationDescriptor* pmg10_01E2pSectionsResetInFlash(t_FsmObject* obj) {
  const u8 type = message<t_pmg_E2pSectionResetInd>(obj)->v_ResetType;
  for (const t_pmg_ResetEnd& end : k_pmg_ResetEnds) {
    if (end.type != type) continue;
    tra1_3trace(PMG_PROCESS, "section reset of type %u", unsigned(type));
    if (end.work != nullptr) end.work();
    din3_0GeneralDefense(DIN_FATAL, end.fatal, 0, 0);
    return nullptr;
  }
  return nullptr;  // 0, 12 and above: nothing
}

// Every section (7128).
const t_OperationDescriptor* pmg01_05MobiResetSectionReq(t_FsmObject*) {
  for (u8 section = 0; section < HEE_NB_SECTIONS; ++section) reset_section(section, PMG_ERR_RESET_ALL_NO_FILE);
  din3_0GeneralDefense(DIN_FATAL, PMG_FATAL_RESET_ALL, 0, 0);
  return nullptr;
}

// ---- the AT command server's and the PC tool's reset ---------------------------------------------------
const t_OperationDescriptor* pmg09_4ResetSection_ImeiProgram(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  const u8 type = m->v_Length > sizeof(t_MsgHeader) ? message<t_pmg_ToolResetReq>(obj)->v_ResetType : 0xFF;
  u16 result = 0;
  switch (type) {
    case 1: pmg10_ResetRegionSec(FullsectionResetRegion); break;
    case 3: pmg10_ResetRegionSec(CustomResetRegion); break;
    case 8: pmg10_ResetRegionSec(WapResetRegion); break;
    case 9: pmg10_ResetRegionSec(FullResetRegion); break;
    case 5:
    case 4:
    case 6:
      pmg10_ResetRegionSec(FullResetRegion);
      if (type != 5) zero_crash_count();
      if (Dod4DeleteFilesInDir("/b/sms/") != 0) {
        result = PMG_TOOL_RESET_SMS_FAILED;
        break;
      }
      if (Dod4DeleteMMSFiles() != 0) {
        result = PMG_TOOL_RESET_MMS_FAILED;
        break;
      }
      if (type == 5) break;
      Dod4DeleteMultimediaFiles();
      zero_crash_count();
      Nvmgr0_ResetFull();
      break;
    case 10: result = static_cast<u16>(Dod4DeleteMMSFiles()); break;
    case 11: result = static_cast<u16>(Dod4DeleteVoiceFiles()); break;
    case 12: result = static_cast<u16>(Dod4DeleteCameraFiles()); break;
    case 13: result = static_cast<u16>(Dod4DeleteCamcorderFiles()); break;
    case 14: Dod4DeleteMultimediaFiles(); break;
    case 15: pmg10_02CE2pSectionResetInFlash(1); break;
    case 7: result = PMG_TOOL_RESET_NOT_AVAILABLE; break;  // the switch-off is not part of this image
    default: break;  // 0, 2 and 16 or above: nothing
  }
  auto* reply = static_cast<t_pmg_ToolResetReply*>(RtkGetMemory(sizeof(t_pmg_ToolResetReply)));
  reply->v_ResetType = type;
  reply->v_Result = result;
  Rtk05_2SendMsgToProcess(PMG_PROCESS, PMG_MIS_PROCESS,
                          result == 0 ? MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_CNF
                                      : MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_ERR,
                          reply);
  return nullptr;
}

// ---- the test tool's status request ---------------------------------------------------------------------
const t_OperationDescriptor* pmg10_TatStatusSectionReq(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  const t_ProcessIdentity to = m->s_Transmitter;
  const u8 number = m->v_Length > sizeof(t_MsgHeader) ? message<t_pmg_TatStatusSectionReq>(obj)->v_SectionNumber : 0;
  auto* cnf = static_cast<t_pmg_TatStatusSectionCnf*>(RtkGetMemory(sizeof(t_pmg_TatStatusSectionCnf)));
  std::memset(reinterpret_cast<u8*>(cnf) + sizeof(t_MsgHeader), 0, sizeof *cnf - sizeof(t_MsgHeader));
  cnf->v_SectionNumber = number;
  cnf->v_SectionStatus = kNoFileStatus;
  if (number >= 1 && number <= HEE_NB_SECTIONS) {
    const u8 section = static_cast<u8>(number - 1);
    u8 out = PMG_OPEN_NO_NAME;
    t_gfl_File* f = pmg02_00OpenSectionFile(section, PMG_PREFER_MAIN, &out);
    if (f != nullptr) {
      cnf->v_SectionStatus = pmg02_01GetSectionStatus(section, f);
      gfl02_01Fclose(f);
      char main_name[PMG_PATH_MAX], backup_name[PMG_PATH_MAX];
      if (pmg02_FileNames(section, main_name, backup_name)) {
        const char* name = out == PMG_OPEN_BACKUP ? backup_name : main_name;
        // A name longer than the field is cut; the field always ends with its terminator.
        const size_t n = std::min(std::strlen(name), sizeof cnf->a_SectionFileName - 1);
        std::memcpy(cnf->a_SectionFileName, name, n);
        cnf->a_SectionFileName[n] = '\0';
      }
    }
    const u8* ram = p_hee_RamRecord[section];
    cnf->v_RamImageSectionAddress = address_of(ram);
    cnf->v_DefaultSectionAddress = address_of(v_hee_SectionInformation[section].p_DefaultSectionAddress);
    if (ram != nullptr) std::memcpy(cnf->s_SectionHeader, ram, sizeof cnf->s_SectionHeader);
  }
  Rtk05_2SendMsgToProcess(PMG_PROCESS, to, MOBI_PMG_TAT_STATUS_SECTION_CNF, cnf);
  return nullptr;
}

// ---- the test tool's whole-section requests ----------------------------------------------------------------
namespace {

// The section a tool's number names (number - 1), or HEE_NB_SECTIONS when it names none
// with blocks (0, past the last, the reserved section) or the request is too short.
u8 tool_section(t_FsmObject* obj, u32 needed) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  if (m->v_Length < needed) return HEE_NB_SECTIONS;
  const u8 number = reinterpret_cast<const u8*>(m)[sizeof(t_MsgHeader)];
  if (number < 1 || number > HEE_NB_SECTIONS) return HEE_NB_SECTIONS;
  const u8 section = static_cast<u8>(number - 1);
  return a_hee_BlockNameSectionsTables[section].p_Blocks == nullptr ? HEE_NB_SECTIONS : section;
}

u16 section_bytes(u8 section) { return a_hee_BlockNameSectionsTables[section].p_Blocks[0].v_BlockLength; }

bool has_defaults(u8 section) {
  return v_hee_SectionInformation[section].p_DefaultSectionAddress != nullptr || section == 5 || section == 6;
}

bool in_ram(u8 section) { return pmg06_09ReadBlockname(HEE_BLOCK_NAME(section, 0)) != nullptr; }

// Writes an image into one file of the section (the backup when both exist), flushes it
// and, with `copy`, copies it over the other file. False when no file opened.
bool write_one_file(u8 section, const u8* image, bool copy) {
  u8 out = PMG_OPEN_MAIN;
  t_gfl_File* f = pmg02_00OpenSectionFile(section, 3, &out);
  if (f == nullptr) return false;
  pmg02_08WriteSectionInFile(section, f, image);
  if (copy) pmg06_SyncAndCopyOver(section, f, out);
  gfl02_01Fclose(f);
  return true;
}

}  // namespace

const t_OperationDescriptor* pmg10_TatReadSectionReq(t_FsmObject* obj) {
  const t_ProcessIdentity to = obj->u_ReceivedObj.p_MessageAddress->s_Transmitter;
  const u8 section = tool_section(obj, sizeof(t_MsgHeader) + 2);
  const u8 mode = section < HEE_NB_SECTIONS ? message<t_pmg_TatReadSectionReq>(obj)->v_ReadMode : 0xFF;
  u8* copy = nullptr;
  if (section < HEE_NB_SECTIONS && mode <= 2) {
    const u16 size = section_bytes(section);
    copy = static_cast<u8*>(RtkGetMemory(size));
    bool read = false;
    if (mode == 0) {
      const u8* ram = pmg06_09ReadBlockname(HEE_BLOCK_NAME(section, 0));
      if (ram != nullptr) std::memcpy(copy, ram, size);
      read = ram != nullptr;
    } else if (mode == 1) {
      u8 out = PMG_OPEN_MAIN;
      t_gfl_File* f = pmg02_00OpenSectionFile(section, PMG_PREFER_MAIN, &out);
      if (f != nullptr) {
        read = pmg02_04ReadSectionInFile(section, f, copy) >= 0;
        gfl02_01Fclose(f);
      }
    } else if (has_defaults(section)) {
      pmg03_04GetSectionDefaultValue(section, copy);
      read = true;
    }
    if (!read) {
      RtkReleaseMemory(copy);
      copy = nullptr;
    }
  }
  if (copy == nullptr) {
    auto* err = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
    Rtk05_2SendMsgToProcess(PMG_PROCESS, to, MOBI_PMG_TAT_READ_SECTION_ERR, err);
    return nullptr;
  }
  auto* cnf = static_cast<t_pmg_TatReadSectionCnf*>(RtkGetMemory(sizeof(t_pmg_TatReadSectionCnf)));
  cnf->v_SectionNumber = 0;
  cnf->a_Data = copy;
  Rtk05_2SendMsgToProcess(PMG_PROCESS, to, MOBI_PMG_TAT_READ_SECTION_CNF, cnf);
  return nullptr;
}

const t_OperationDescriptor* pmg10_TatWriteSectionReq(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  const t_ProcessIdentity to = m->s_Transmitter;
  const bool whole = m->v_Length >= sizeof(t_pmg_TatWriteSectionReq);
  const auto* r = message<t_pmg_TatWriteSectionReq>(obj);
  const u8 section = whole ? tool_section(obj, sizeof(t_pmg_TatWriteSectionReq)) : HEE_NB_SECTIONS;
  const u8 mode = whole ? r->v_WriteMode : 0;
  const u8* image = whole ? r->a_Data : nullptr;
  bool done = false;
  if (section < HEE_NB_SECTIONS && mode > 4) {
    din3_0GeneralDefense(DIN_NON_FATAL, PMG_ERR_TAT_WRITE_MODE, 0, 0);
    done = true;
  } else if (section < HEE_NB_SECTIONS) {
    switch (mode) {
      case 0: done = image != nullptr && pmg03_03WriteSectionInRam(section, image) != 0; break;
      case 3: {
        const u8* ram = pmg06_09ReadBlockname(HEE_BLOCK_NAME(section, 0));
        done = ram != nullptr && write_one_file(section, ram, false);
        break;
      }
      case 4: done = image != nullptr && write_one_file(section, image, false); break;
      default: {  // 1, 2
        if (image == nullptr) break;
        const bool ram = pmg03_03WriteSectionInRam(section, image) != 0;
        const bool file = write_one_file(section, image, true);
        done = ram || file;
        break;
      }
    }
  }
  if (image != nullptr) RtkReleaseMemory(const_cast<u8*>(image));
  auto* answer = static_cast<t_pmg_TatWriteSectionAnswer*>(RtkGetMemory(sizeof(t_pmg_TatWriteSectionAnswer)));
  answer->v_SectionNumber = whole ? r->v_SectionNumber : 0;
  answer->v_WriteMode = mode;
  Rtk05_2SendMsgToProcess(PMG_PROCESS, to, done ? MOBI_PMG_TAT_WRITE_SECTION_CNF : MOBI_PMG_TAT_WRITE_SECTION_ERR,
                          answer);
  return nullptr;
}

const t_OperationDescriptor* pmg10_TatUpdateSectionReq(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  const t_ProcessIdentity to = m->s_Transmitter;
  const u8 section = tool_section(obj, sizeof(t_MsgHeader) + 2);
  const auto* r = message<t_pmg_TatUpdateSectionReq>(obj);
  const u8 number = m->v_Length > sizeof(t_MsgHeader) ? r->v_SectionNumber : 0;
  bool done = false;
  if (section < HEE_NB_SECTIONS) {
    const u8 mode = r->v_UpdateMode;
    u8 out = PMG_OPEN_MAIN;
    switch (mode) {
      case 0: {
        t_gfl_File* f = pmg02_00OpenSectionFile(section, PMG_PREFER_MAIN, &out);
        if (f != nullptr) {
          done = pmg06_WriteSectionAndCopy(section, f, out) == 0;
          gfl02_01Fclose(f);
        }
        break;
      }
      case 1: {
        t_gfl_File* f = pmg02_00OpenSectionFile(section, PMG_PREFER_MAIN, &out);
        if (f != nullptr) {
          const u16 size = section_bytes(section);
          auto* image = static_cast<u8*>(RtkGetMemory(size));
          done = pmg02_04ReadSectionInFile(section, f, image) >= 0 && pmg03_03WriteSectionInRam(section, image) != 0;
          RtkReleaseMemory(image);
          gfl02_01Fclose(f);
        }
        break;
      }
      case 2:
        done = in_ram(section) && has_defaults(section);
        if (done) pmg03_00SetDefaultValueInRam(section);
        break;
      case 3: {
        t_gfl_File* f = pmg02_00OpenSectionFile(section, PMG_PREFER_MAIN, &out);
        if (f != nullptr) {
          pmg02_07SetDefaultValueInFile(section, f);
          pmg06_SyncAndCopyOver(section, f, out);
          gfl02_01Fclose(f);
          if (in_ram(section) && has_defaults(section)) pmg03_00SetDefaultValueInRam(section);
          done = true;
        }
        break;
      }
      default:
        din3_0GeneralDefense(DIN_NON_FATAL, PMG_ERR_TAT_UPDATE_MODE, 0, 0);
        done = true;
        break;
    }
  }
  auto* answer = static_cast<t_pmg_TatUpdateSectionAnswer*>(RtkGetMemory(sizeof(t_pmg_TatUpdateSectionAnswer)));
  answer->v_SectionNumber = number;
  Rtk05_2SendMsgToProcess(PMG_PROCESS, to, done ? MOBI_PMG_TAT_UPDATE_SECTION_CNF : MOBI_PMG_TAT_UPDATE_SECTION_ERR,
                          answer);
  return nullptr;
}
