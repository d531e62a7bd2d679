// Whole-file calls of the file services over the application file layer's streams (see
// mmi_files/gfl.h): the size of a file, its existence, reading, creating and deleting it
// in one call.
#include "mmi_files/gfl.h"

s32 gfs00_2GetStat(const char* path, u8, u32* p_Size) {
  if (path == nullptr || p_Size == nullptr) return GFS_ERR_BAD_ARGUMENT;
  t_gfl_Stat s{};
  if (gfl05_06Stat(path, &s) != 0 || s.v_IsDir != 0) return GFS_ERR_NOT_FOUND;
  *p_Size = s.v_Size;
  return 0;
}

s32 gfs00_5ChkExistence(const char* path, u8) {
  t_gfl_Stat s{};
  return path != nullptr && gfl05_06Stat(path, &s) == 0 ? 1 : 0;
}

s32 gfs10_0ReadFile(const char* path, u32 size, u8, void* buffer) {
  if (path == nullptr || (buffer == nullptr && size != 0)) return GFS_ERR_BAD_ARGUMENT;
  t_gfl_File* f = gfl02_02Fopen(path, "rb");
  if (f == nullptr) return GFS_ERR_NOT_FOUND;
  const s32 got = size == 0 ? 0 : gfl02_03Fread(buffer, 1, size, f);
  gfl02_01Fclose(f);
  return got == static_cast<s32>(size) ? 0 : GFS_ERR_IO;
}

s32 gfs10_1CrtFile(const char* path, const void* data, u32 size, u8, u8) {
  if (path == nullptr || (data == nullptr && size != 0)) return GFS_ERR_BAD_ARGUMENT;
  t_gfl_File* f = gfl02_02Fopen(path, "wb");
  if (f == nullptr) return GFS_ERR_IO;
  const s32 put = size == 0 ? 0 : gfl02_04Fwrite(data, 1, size, f);
  const s32 closed = gfl02_01Fclose(f);
  return put == static_cast<s32>(size) && closed == 0 ? 0 : GFS_ERR_IO;
}

s32 gfs10_2DelFile(const char* path, u8) {
  if (path == nullptr) return GFS_ERR_BAD_ARGUMENT;
  return gfl05_04Remove(path) == 0 ? 0 : GFS_ERR_NOT_FOUND;
}
