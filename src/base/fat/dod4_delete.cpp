// Deletions of user files by kind (see fat/dod4.h).
//
// Until the FAT volumes join the image no volume holds a user file: the deletions by kind
// succeed with nothing to do, and a directory to empty does not exist.
#include "fat/dod4.h"

s32 Dod4DeleteCameraFiles() { return 0; }
s32 Dod4DeleteCamcorderFiles() { return 0; }
s32 Dod4DeleteVoiceFiles() { return 0; }
s32 Dod4DeleteMulmiFiles() { return 0; }
s32 Dod4DeleteMMSFiles() { return 0; }
s32 Dod4DeleteFMRadioRecFiles() { return 0; }
s32 Dod4DeleteMultimediaFiles() { return 0; }

s32 Dod4DeleteFilesInDir(const char* directory) { return directory == nullptr ? -1 : DOD4_ENOENT; }
