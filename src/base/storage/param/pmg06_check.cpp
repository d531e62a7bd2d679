// The parameter manager's start-up check of a section, its deferred write-back, and the
// senders of the other tasks (see storage/pmg.h).
//
// The check, in order: pairing (a missing file of the pair is made from the other, or both
// from the RAM image or the defaults), the main file's check, the backup's check when the
// main file is bad, then repair: the backup copied over the main file, or both recreated
// and the defaults put in RAM. The RAM image ends with the content of the first good file.
#include <cstring>

#include "hee_internal.h"
#include "init/defense.h"
#include "init/din_status.h"
#include "pmg_internal.h"
#include "trace/trace.h"

namespace {

bool is_ram_section(u8 section) {
  return ((v_hee_RamImageSections >> section) & 1u) != 0 && p_hee_RamRecord[section] != nullptr;
}

void close_if(t_gfl_File* f) {
  if (f != nullptr) gfl02_01Fclose(f);
}

// Step 5: both files recreated, the main one with sequence word 1, the backup with 0, and
// the content: the defaults (a RAM section's too when its RAM image holds nothing) or a
// copy of the RAM image. A missing file is created; an open one is overwritten. True when
// both files are there with their sequence words and content (a full volume can refuse a
// file or cut a write short).
bool recreate_both(u8 section, t_gfl_File** main_file, t_gfl_File** backup) {
  pmg06_RecordStatus(section, PMG_SECTION_BAD_SIZE);
  bool defaults = true;
  if (is_ram_section(section)) {
    if (p_hee_RamRecord[section][0] == HEE_CHECKSUM_INVALID) {
      pmg03_00SetDefaultValueInRam(section);
    } else {
      defaults = false;
    }
  }
  t_gfl_File** files[2] = {main_file, backup};
  bool written = true;
  for (u8 which = 0; which < 2; ++which) {
    t_gfl_File*& f = *files[which];
    if (f == nullptr) f = pmg02_05CreateSectionFile(section, which);
    if (f == nullptr) {
      written = false;
      continue;
    }
    if (!pmg02_WriteSequence(f, which == 0 ? 1 : 0)) written = false;
    const s32 content = defaults ? pmg02_07SetDefaultValueInFile(section, f)
                                 : pmg02_08WriteSectionInFile(section, f, p_hee_RamRecord[section]);
    if (content != 0) written = false;
  }
  return written;
}

// The trace of a recreation says what the flash really holds afterwards.
const char* recreated(bool written) { return written ? "recreated" : "recreation failed (volume full or write refused)"; }

// Only the RAM part of step 5, for a section that has no file.
void ram_part_only(u8 section) {
  pmg06_RecordStatus(section, PMG_SECTION_BAD_SIZE);
  if (is_ram_section(section) && p_hee_RamRecord[section][0] == HEE_CHECKSUM_INVALID) {
    pmg03_00SetDefaultValueInRam(section);
  }
}

void open_pair(u8 section, t_gfl_File** main_file, t_gfl_File** backup) {
  char main_name[PMG_PATH_MAX], backup_name[PMG_PATH_MAX];
  *main_file = *backup = nullptr;
  if (!pmg02_FileNames(section, main_name, backup_name)) return;
  *main_file = gfl02_02Fopen(main_name, "r+");
  *backup = gfl02_02Fopen(backup_name, "r+");
}

}  // namespace

u32 v_pmg_FlashUpdateSection;

bool pmg_TatMode() { return (s_din_InitStatus & DIN_STATUS_TAT_MODE) != 0; }

void pmg06_00CheckSectionValidity(u8 section) {
  if (section >= HEE_NB_SECTIONS) {
    din3_0GeneralDefense(DIN_FATAL, PMG_FATAL_STATUS_SECTION, 0, 0);
    return;
  }
  // 1. Pairing.
  t_gfl_File* main_file = nullptr;
  t_gfl_File* backup = nullptr;
  open_pair(section, &main_file, &backup);
  char main_name[PMG_PATH_MAX], backup_name[PMG_PATH_MAX];
  const bool named = pmg02_FileNames(section, main_name, backup_name);
  if (named && main_file == nullptr && backup == nullptr) {
    if (recreate_both(section, &main_file, &backup)) {
      tra1_3trace(PMG_PROCESS, "section %u: no files, %s and its backup created", unsigned(section), main_name);
    } else {
      tra1_3trace(PMG_PROCESS, "section %u: no files, %s and its backup could not be written", unsigned(section),
                  main_name);
    }
  } else if (main_file != nullptr && backup == nullptr) {
    backup = pmg02_05CreateSectionFile(section, 1);
    if (backup != nullptr) pmg06_98CopyFile(main_file, backup);
  } else if (main_file == nullptr && backup != nullptr) {
    main_file = pmg02_05CreateSectionFile(section, 0);
    if (main_file != nullptr) pmg06_98CopyFile(backup, main_file);
  }
  close_if(main_file);
  close_if(backup);

  // 2. The main file.
  u8 out = PMG_OPEN_MAIN;
  t_gfl_File* f = pmg02_00OpenSectionFile(section, PMG_PREFER_MAIN, &out);
  if (f == nullptr) {
    if (out == PMG_OPEN_NO_NAME) {
      ram_part_only(section);
      return;
    }
    main_file = backup = nullptr;
    const bool written = recreate_both(section, &main_file, &backup);
    close_if(main_file);
    close_if(backup);
    tra1_3trace(PMG_PROCESS, "section %u: files unusable, %s", unsigned(section), recreated(written));
    return;
  }
  // 3. Its check.
  const u32 main_sequence = v_pmg_MainSequence;
  const u32 backup_sequence = v_pmg_BackupSequence;
  const u8 status = pmg02_01GetSectionStatus(section, f);
  pmg06_RecordStatus(section, status);
  if (status == PMG_SECTION_VALID) {
    tra1_3trace(PMG_PROCESS, "section %u: loaded from %s (sequence words %u and %u)", unsigned(section),
                out == PMG_OPEN_MAIN ? "the main file" : "the backup", unsigned(main_sequence),
                unsigned(backup_sequence));
    gfl02_01Fclose(f);
    return;
  }
  gfl02_01Fclose(f);

  // 4. The backup.
  t_gfl_File* b = pmg02_00OpenSectionFile(section, 0, &out);
  if (b == nullptr || out != PMG_OPEN_BACKUP) {
    // No backup to try (only the main file just found bad is there).
    close_if(b);
    main_file = backup = nullptr;
    open_pair(section, &main_file, &backup);
    const bool written = recreate_both(section, &main_file, &backup);
    close_if(main_file);
    close_if(backup);
    din3_0GeneralDefense(DIN_NON_FATAL, PMG_ERR_BACKUP_MISSING, 0, 0);
    tra1_3trace(PMG_PROCESS, "section %u: main file bad (%u), no backup: %s", unsigned(section), unsigned(status),
                recreated(written));
    return;
  }
  const u8 backup_status = pmg02_01GetSectionStatus(section, b);
  pmg06_RecordStatus(section, backup_status);
  if (backup_status == PMG_SECTION_VALID) {
    t_gfl_File* m = gfl02_02Fopen(main_name, "r+");
    if (m == nullptr) m = pmg02_05CreateSectionFile(section, 0);
    if (m != nullptr) {
      pmg06_98CopyFile(b, m);
      gfl03_041Sync(gfl02_05Ffileno(m));
      gfl02_01Fclose(m);
    }
    gfl02_01Fclose(b);
    tra1_3trace(PMG_PROCESS, "section %u: main file bad (%u), loaded from the backup and repaired", unsigned(section),
                unsigned(status));
    return;
  }
  gfl02_01Fclose(b);
  main_file = backup = nullptr;
  open_pair(section, &main_file, &backup);
  recreate_both(section, &main_file, &backup);
  pmg03_00SetDefaultValueInRam(section);
  if (v_hee_SectionInformation[section].v_RAMDefaultOnlyIfCorrupted == 0 && main_file != nullptr) {
    pmg02_07SetDefaultValueInFile(section, main_file);
    // The backup holds the defaults too: left with the damaged image under a fresh
    // checksum, it would pass a later check as good content.
    if (backup != nullptr) {
      gfl03_041Sync(gfl02_05Ffileno(main_file));
      pmg06_98CopyFile(main_file, backup);
    }
  }
  close_if(main_file);
  close_if(backup);
  tra1_3trace(PMG_PROCESS, "section %u: both files bad (%u, %u): defaults", unsigned(section), unsigned(status),
              unsigned(backup_status));
}

// ---- status recording ------------------------------------------------------------------------------------------------
void pmg06_RecordStatus(u8 section, u8 status) {
  if (section >= HEE_NB_SECTIONS) {
    din3_0GeneralDefense(DIN_FATAL, PMG_FATAL_STATUS_SECTION, 0, 0);
    return;
  }
  const u32 v = status & 3u;
  v_hee_SectionInformation_More[section].v_InitStatus = static_cast<u8>(v & 3u);
  t_hee_InitStatus& a = s_hee_InitStatus;
  t_hee_InitStatusBis& b = s_hee_InitStatusBis;
  switch (section) {
    case 0: a.AddrSection = v; break;
    case 2: a.RadioSection = v; break;
    case 3: a.BatParametersSection = v; break;
    case 4: a.AudioParametersSection = v; break;
    case 5: a.OandMSection = v; break;
    case 6: a.SavParametersSection = v; break;
    case 7: a.SetupParametersSection = v; break;
    case 9: a.HotKeyParametersSection = v; break;
    case 10: a.MelodyParametersSection = v; break;
    case 11: a.CBParametersSection = v; break;
    case 12: a.CallListParametersSection = v; break;
    case 13: a.TraceSection = v; break;
    case 14: b.DebugSection = v; break;
    case 15: a.SettingParametersSection = v; break;
    case 16: a.KbdParametersSection = v; break;
    case 17: b.DataSection = v; break;
    case 18: b.AdcParametersSection = v; break;
    case 19: b.WapDataSection = v; break;
    case 20: b.WapEncryptedDataSection = v; break;
    case 21: b.GprsAppliSection = v; break;
    case 22: b.GprsStackSection = v; break;
    case 23: b.ProdSection = v; break;
    case 24: b.RRSection = v; break;
    case 25: b.VirginSection = v; break;
    case 26: a.OrganizerParametersSection_1 = v; break;
    case 27: a.OrganizerParametersSection_2 = v; break;
    case 28: a.MsgSettingParametersSection = v; break;
    case 29: a.ClientDataParametersSection = v; break;
    case 30: a.MediaParametersSection = v; break;
    case 31: a.CallRecordParametersSection = v; break;
    default: break;  // sections 1 and 8 have no field
  }
}

// ---- writing a section and its copy ----------------------------------------------------------------------------------
void pmg06_SyncAndCopyOver(u8 section, t_gfl_File* f, u8 opened) {
  gfl03_041Sync(gfl02_05Ffileno(f));
  t_gfl_File* other = pmg02_OpenOther(section, opened);
  if (other != nullptr) {
    pmg06_98CopyFile(f, other);
    gfl02_01Fclose(other);
  }
}

s32 pmg06_WriteSectionAndCopy(u8 section, t_gfl_File* f, u8 opened) {
  const u8* image = pmg06_09ReadBlockname(HEE_BLOCK_NAME(section, 0));
  if (image == nullptr) return -1;
  pmg02_08WriteSectionInFile(section, f, image);
  pmg06_SyncAndCopyOver(section, f, opened);
  return 0;
}

void pmg06_13AsyncFlashUpdateOfSection() {
  RtkStopTimer(PMG_FLUSH_TIMER_ID);
  for (u8 section = 0; section < HEE_NB_SECTIONS; ++section) {
    if ((v_pmg_FlashUpdateSection & (1u << section)) == 0) continue;
    u8 out = PMG_OPEN_MAIN;
    t_gfl_File* f = pmg02_00OpenSectionFile(section, PMG_PREFER_MAIN, &out);
    if (f == nullptr) {
      din3_0GeneralDefense(DIN_NON_FATAL, PMG_ERR_FLUSH_NO_FILE, 0, 0);
      continue;
    }
    const u8* image = pmg06_09ReadBlockname(HEE_BLOCK_NAME(section, 0));
    if (image != nullptr) pmg02_08WriteSectionInFile(section, f, image);
    v_pmg_FlashUpdateSection &= ~(1u << section);
    pmg06_SyncAndCopyOver(section, f, out);
    gfl02_01Fclose(f);
    tra1_3trace(PMG_PROCESS, "section %u written back", unsigned(section));
  }
}

// ---- senders (any task) -----------------------------------------------------------------------------------------------
u8* hfd2_31SaveBlockNameInRamImage(t_hee_BlockNameId id, const u8* data) {
  if (pmg03_02WriteBlocknameInRam(id, data) == 0) return nullptr;
  pmg06_10WriteBlockname(id, data);
  return pmg06_09ReadBlockname(id);
}

void pmg06_10WriteBlockname(t_hee_BlockNameId id, const u8* data) {
  const u8 section = HEE_SECTION(id);
  if (pmg_TatMode()) {
    u8 out = PMG_OPEN_MAIN;
    t_gfl_File* f = pmg02_00OpenSectionFile(section, PMG_PREFER_MAIN, &out);
    if (f == nullptr) return;
    const u8* image = pmg06_09ReadBlockname(HEE_BLOCK_NAME(section, 0));
    if (image != nullptr) pmg02_08WriteSectionInFile(section, f, image);
    gfl02_01Fclose(f);
    return;
  }
  const t_hee_BlockName* entry = pmg_BlockEntry(id);
  if (entry == nullptr) return;
  auto* m = static_cast<t_pmg_WriteBlockNameRamReq*>(RtkGetMemory(sizeof(t_pmg_WriteBlockNameRamReq)));
  m->v_BlockName = id;
  m->p_DataToWrite = static_cast<u8*>(RtkGetMemory(entry->v_BlockLength));
  std::memcpy(m->p_DataToWrite, data, entry->v_BlockLength);
  Rtk05_2SendMsgToProcess(PMG_PROCESS, PMG_PROCESS, MOBI_PMG_WRITE_BLOCKNAME_RAM_REQ, m);
}

u8* hfd2_33SaveBlockNameInRamImageSemaphore(t_hee_BlockNameId id, const u8* data) {
  const t_hee_BlockName* entry = pmg_BlockEntry(id);
  if (entry == nullptr || entry->v_BlockLength > PMG_MESSAGE_DATA) return nullptr;
  auto* m = static_cast<t_pmg_WriteBlockNameReq*>(RtkGetMemory(sizeof(t_pmg_WriteBlockNameReq)));
  m->v_BlockName = id;
  m->v_Reply = 0;
  m->v_WriteMode = 1;
  std::memcpy(m->a_DataToWrite, data, entry->v_BlockLength);
  RtkSemConsume(PMG_SEM_SYNC_WRITERS);
  Rtk05_2SendMsgToProcess(PMG_PROCESS, PMG_PROCESS, MOBI_PMG_WRITE_BLOCKNAME_SEM_REQ, m);
  RtkSemConsume(PMG_SEM_SYNC_DONE);
  RtkSemProduce(PMG_SEM_SYNC_WRITERS);
  return pmg06_09ReadBlockname(id);
}
