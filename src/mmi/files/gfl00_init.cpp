// Initialisation of the application file layer, and the volume calls of its first slice.
#include "gfl_internal.h"
#include "storage/ffs.h"
#include "storage/tffsal.h"

s32 v_gfl_Errno = 0;

namespace {
constexpr s8 kNbDevices = 2;  // phone memory, memory card
u8 a_gfs_DbEnabled[kNbDevices];
}  // namespace

void gfl00_01Initialisations() {
  v_gfl_Errno = 0;
  gfl02_00InitStreams();
  gfl04_00InitDirs();
  for (u8& e : a_gfs_DbEnabled) e = 1;
}

s32 gfl11_01Errno() { return v_gfl_Errno; }

s32 gfl06_05Vclean(const char* volume) {
  if (volume == nullptr || tffs::vclean(volume) < 0) {
    v_gfl_Errno = volume == nullptr ? tffs::FS_EINVAL : tffs::GetErrno();
    return -1;
  }
  return 0;
}

s32 gfs32_DB_1SetDbStatusDisable(s8 device) {
  if (device < 0 || device >= kNbDevices) return -1;
  a_gfs_DbEnabled[device] = 0;
  return 0;
}

u8 gfs32_DbEnabled(s8 device) { return device >= 0 && device < kNbDevices ? a_gfs_DbEnabled[device] : 0; }
