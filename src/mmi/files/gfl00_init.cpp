// Initialisation of the application file layer, and the volume calls of its first slice.
#include "gfl_internal.h"
#include "storage/ffs.h"
#include "storage/tffsal.h"

s32 v_gfl_Errno = 0;

namespace {
constexpr s8 kNbDevices = 2;  // phone memory, memory card
u8 a_gfs_DbEnabled[kNbDevices];
u8 v_gfs_DbgInfo = 0;
}  // namespace

u8 gv_db_status = 0;

void gfl00_01Initialisations() {
  v_gfl_Errno = 0;
  gfl02_00InitStreams();
  gfl04_00InitDirs();
  for (u8& e : a_gfs_DbEnabled) e = 1;
  gv_db_status = 0;
  v_gfs_DbgInfo = 0;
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

void gfs32_DB_13ChgDbgInfo(bool b_I_IsSet, u8 v_I_DbgInfo) {
  if (b_I_IsSet) v_gfs_DbgInfo |= v_I_DbgInfo;
  else v_gfs_DbgInfo &= static_cast<u8>(~v_I_DbgInfo);
}

u8 gfs32_DB_GetDbgInfo() { return v_gfs_DbgInfo; }
