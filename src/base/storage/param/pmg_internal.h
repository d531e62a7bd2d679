// Private to the parameter manager: the section-file calls and the process's bookkeeping.
#pragma once

#include "mmi_files/gfl.h"
#include "storage/pmg.h"

// pmg02_00OpenSectionFile's modes and out-byte.
constexpr u8 PMG_PREFER_MAIN = 1;  // any other mode prefers the backup
constexpr u8 PMG_OPEN_MAIN = 0;
constexpr u8 PMG_OPEN_BACKUP = 1;
constexpr u8 PMG_OPEN_NO_NAME = 2;

// The sequence words read when both files of a section were opened last.
extern u32 v_pmg_MainSequence;
extern u32 v_pmg_BackupSequence;

// Bit n set: section n was changed in RAM and its files are not rewritten yet.
extern u32 v_pmg_FlashUpdateSection;

// Hands a block change to the parameter manager for the section files: in the factory-test
// mode the main file is written at once, otherwise PMG gets the change (7130).
void pmg06_10WriteBlockname(t_hee_BlockNameId id, const u8* data);

t_gfl_File* pmg02_00OpenSectionFile(u8 section, u8 mode, u8* out);
t_gfl_File* pmg02_12OpenSectionFileBackup(u8 section, u8* out);
// The other file of the pair than the one opened (out-byte of the open), opened "r+".
t_gfl_File* pmg02_OpenOther(u8 section, u8 opened);
t_gfl_File* pmg02_05CreateSectionFile(u8 section, u8 which);  // 0 main, 1 backup
u32 pmg02_ReadSequence(t_gfl_File* f);
bool pmg02_WriteSequence(t_gfl_File* f, u32 sequence);
u8 pmg02_01GetSectionStatus(u8 section, t_gfl_File* f);
s32 pmg02_03ReadBlocknameInFile(t_hee_BlockNameId id, t_gfl_File* f, u8* out);
s32 pmg02_04ReadSectionInFile(u8 section, t_gfl_File* f, u8* out);
s32 pmg02_07SetDefaultValueInFile(u8 section, t_gfl_File* f);
s32 pmg02_08WriteSectionInFile(u8 section, t_gfl_File* f, const u8* image);
s32 pmg02_09WriteBlocknameInFile(t_hee_BlockNameId id, t_gfl_File* f, const u8* bytes);
s32 pmg06_98CopyFile(t_gfl_File* from, t_gfl_File* to);

// Flushes the file that was opened (out-byte of the open) to flash and copies it over the
// other file of the pair, when that one opens.
void pmg06_SyncAndCopyOver(u8 section, t_gfl_File* f, u8 opened);
// Writes the whole section from RAM into the file that was opened, flushes it to flash and
// copies it over the other file of the pair. 0, or -1 when nothing could be written.
s32 pmg06_WriteSectionAndCopy(u8 section, t_gfl_File* f, u8 opened);
// The deferred write-back of every changed section (the flush timer).
void pmg06_13AsyncFlashUpdateOfSection();
// Records a section's start-up status (its 2-bit field).
void pmg06_RecordStatus(u8 section, u8 status);
// 1 while the factory-test mode runs (files are written at once).
bool pmg_TatMode();
