// The FAT file system and NAND translation: the file interface of the applications over
// the FAT volumes of the NAND share and the memory card.
//
// First slice: the deletions of user files by kind that the section resets call. No FAT
// volume is part of the image yet, so there are no such files: each deletion finds nothing
// to delete. The file interface and the volumes grow here.
#pragma once

#include "base/types.h"

// Negative error numbers of the file interface.
constexpr s32 DOD4_ENOENT = -15;

// Delete the user files of that kind; 0 on success.
s32 Dod4DeleteCameraFiles();
s32 Dod4DeleteCamcorderFiles();
s32 Dod4DeleteVoiceFiles();
s32 Dod4DeleteMulmiFiles();
s32 Dod4DeleteMMSFiles();
s32 Dod4DeleteFMRadioRecFiles();
s32 Dod4DeleteMultimediaFiles();
// Deletes every file of a directory (path ending with "/"; sub-directories stay): 0, or a
// negative error number (DOD4_ENOENT when the directory does not exist).
s32 Dod4DeleteFilesInDir(const char* directory);
