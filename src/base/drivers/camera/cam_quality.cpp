// Loading the encoder's tables for a quality set (camera/cam_driver.h).
#include "camera/cam.h"
#include "camera/cam_driver.h"
#include "camera/cam_jpeg.h"

namespace {

constexpr u32 kResetJpeg = 32;

// The encoder takes its coefficients column by column.
bool load_qtable(u8 id, const tmDrvCam_QTable_t& natural) {
  u16 encoder[64];
  for (u32 k = 0; k < 64; ++k) encoder[k] = natural[(k % 8) * 8 + k / 8];
  t_CAMJpeQTable q{id, encoder};
  return kid3_04Ioctl(CAM, 0, 46, reinterpret_cast<t_kidArg>(&q)) == KID_OK;
}

bool load_htable(u8 id, const u8* table, u32 length) {
  t_CAMJpeHuffTable h{id, length, table};
  return kid3_04Ioctl(CAM, 0, 47, reinterpret_cast<t_kidArg>(&h)) == KID_OK;
}

}  // namespace

u32 tmDrvCam_29SetJPEGHighQuality(bool high) {
  if (kid3_04Ioctl(CAM, 0, 9, kResetJpeg) != KID_OK) return TMDRVCAM_ERR_INTERFACE;
  const tmDrvCam_QualitySet_t& low_pair = gtmDrvCam_QualitySets[high ? 2 : 0];
  const tmDrvCam_QualitySet_t& high_pair = gtmDrvCam_QualitySets[high ? 3 : 1];
  bool ok = load_qtable(0, *low_pair.ptLuma) && load_qtable(1, *low_pair.ptChroma);
  ok = ok && load_qtable(2, *high_pair.ptLuma) && load_qtable(3, *high_pair.ptChroma);
  ok = ok && load_htable(5, gtACLumaTableAnnexK.data(), gtACLumaTableAnnexK.size());
  ok = ok && load_htable(7, gtACChromaTableAnnexK.data(), gtACChromaTableAnnexK.size());
  return ok ? TMDRVCAM_OK : TMDRVCAM_ERR_INTERFACE;
}

t_CAMJpeSelectTables tmDrvCam_TablesForQuality(u32 quality) {
  // Qualities 0 and 2 (25 and 75 %) use tables 0 and 1; 1 and 3 (55 and 95 %) tables 2 and 3.
  const u8 first = (quality & 1) != 0 ? 2 : 0;
  return {first, static_cast<u8>(first + 1), static_cast<u8>(first + 1), 0x6, 0x6};
}
