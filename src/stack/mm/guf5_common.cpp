// The shared layer-3 routines (see mm/guf_common.h): PLMN comparison, equivalent PLMNs,
// IMEI and IMEISV, bands and codecs from the parameter store, the random source. Called by
// MM, GMM, RR and the supervisor in their own tasks; the only data kept are the home PLMN
// and the band bit set, written once at start and read afterwards.
#include "mm/guf_common.h"

#include <cstring>

#include "init/defense.h"
#include "klib/version.h"
#include "kernel/rtk.h"
#include "mm/lint_cap.h"
#include "mmi_core/lk_oem.h"
#include "storage/param.h"

u8 s_guf_HomePlmn[3] = {0xFF, 0xFF, 0xFF};
u8 v_guf_FreqBandSupported;

namespace {

constexpr u32 kFatalCodec = 0x2C051101;
constexpr u16 kOptionNoUsBands = 18;  // customer option: the 850 and 1900 bands are not offered

u16 mcc_of(const u8* p) { return u16((p[0] & 0x0F) * 100 + (p[0] >> 4) * 10 + (p[1] & 0x0F)); }

u32 word_at(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

}  // namespace

// ---- PLMNs -------------------------------------------------------------------------------------
bool guf5_20IsSamePlmn(const u8* a, const u8* b) {
  if (a[0] != b[0] || (a[1] & 0x0F) != (b[1] & 0x0F) || a[2] != b[2]) return false;
  const u8 a3 = a[1] >> 4;
  const u8 b3 = b[1] >> 4;
  if (a3 != 0x0F) return a3 == b3;
  const u16 mcc = mcc_of(a);
  // North American two-digit MNCs are the three-digit ones ending in 0.
  if (mcc >= 310 && mcc <= 316) return b3 == 0 || b3 == 0x0F;
  return true;
}

bool guf5_13CmpPlmn(const u8* a, const u8* b) {
  if (std::memcmp(a, b, 3) == 0) return true;
  return std::memcmp(a, s_guf_HomePlmn, 3) == 0 && guf5_20IsSamePlmn(a, b);
}

bool guf5_4IsHomePlmn(const u8* plmn) { return guf5_20IsSamePlmn(plmn, s_guf_HomePlmn); }

void guf5_5StHomePlmn(const u8* imsiDigits, u8* plmn) {
  const u8* d = imsiDigits;
  plmn[0] = u8((d[1] & 0x0F) << 4 | (d[0] & 0x0F));
  plmn[1] = u8(0xF0 | (d[2] & 0x0F));
  plmn[2] = u8((d[4] & 0x0F) << 4 | (d[3] & 0x0F));
  std::memcpy(s_guf_HomePlmn, plmn, 3);
}

bool guf5_14IsEquivalentPlmn(const t_EquivalentPLMN* list, const u8* plmn) {
  const u8 n = list->v_ListLength < GUF_EQUIVALENT_PLMNS ? list->v_ListLength : GUF_EQUIVALENT_PLMNS;
  for (u8 i = n; i > 0; --i) {
    if (guf5_13CmpPlmn(list->a_Plmn[i - 1], plmn)) return true;
  }
  return false;
}

// ---- identities --------------------------------------------------------------------------------
// The IMEI record holds TAC (3 octets), FAC (1) and SNR (3): 14 BCD digits, the first of
// each octet in its high half.
u8 guf5_1ReadImei(u8* buffer, u8 type) {
  u8 imei7[7];
  hee2_01ImeiReturn(imei7);
  u8 digits[16];
  for (u8 i = 0; i < 7; ++i) {
    digits[2 * i] = u8(imei7[i] >> 4);
    digits[2 * i + 1] = u8(imei7[i] & 0x0F);
  }
  if (type == GUF_IDENTITY_IMEI) {
    digits[14] = 0;  // the check digit is sent as 0
    buffer[0] = 8;
    buffer[1] = u8(digits[0] << 4 | 0x08 | GUF_IDENTITY_IMEI);
    for (u8 i = 0; i < 7; ++i) buffer[2 + i] = u8(digits[2 + 2 * i] << 4 | digits[1 + 2 * i]);
    return 9;
  }
  if (type == GUF_IDENTITY_IMEISV) {
    // The software version number: the low octet of the build's low version word, in BCD.
    const u8 svn = u8(GetLowSoftwareVersion() & 0xFF);
    digits[14] = u8((svn >> 4) % 10);
    digits[15] = u8((svn & 0x0F) % 10);
    buffer[0] = 9;
    buffer[1] = u8(digits[0] << 4 | GUF_IDENTITY_IMEISV);
    for (u8 i = 0; i < 7; ++i) buffer[2 + i] = u8(digits[2 + 2 * i] << 4 | digits[1 + 2 * i]);
    buffer[9] = u8(0xF0 | digits[15]);
    return 10;
  }
  return 0;
}

// ---- codecs and bands -----------------------------------------------------------------------
bool guf5_17IsCodecSupported(u8 flags) {
  const u8* block = hfd2_30ReadBlockNameInRamImage(0x0704);
  if (block == nullptr) return false;
  const u32 list = word_at(block);
  bool found = false;
  for (u8 i = 0; i < 5; ++i) {
    const u8 v = u8((list >> (4 * i)) & 0x0F);
    if (v == 9) {
      if (i == 0) din3_0GeneralDefense(DIN_NON_FATAL, kFatalCodec, 0, 0);
      break;
    }
    u8 bit = 0;
    switch (v) {
      case 0: bit = GUF_CODEC_FR1; break;
      case 1: bit = GUF_CODEC_HR1; break;
      case 2: bit = GUF_CODEC_EFR; break;
      case 4: bit = GUF_CODEC_AMR_FR; break;
      case 5: bit = GUF_CODEC_AMR_HR; break;
      default: din3_0GeneralDefense(DIN_FATAL, kFatalCodec, 0, 0); continue;
    }
    if ((flags & bit) != 0) found = true;
  }
  return found;
}

u8 guf5_7ReadBandCapability() {
  const u8* section = hfd2_30ReadBlockNameInRamImage(0x0F00);
  u32 w = section != nullptr ? word_at(section + 4 * 40) : 0;
  if (lkoem26_CommonBinaryCheckOption(kOptionNoUsBands) != 0) w &= ~(u32(1) << 19 | u32(1) << 20);
  u8 bands = 0;
  if ((w & (u32(1) << 16)) != 0) bands |= 0x01;
  if ((w & (u32(1) << 18)) != 0) bands |= 0x02;
  if ((w & (u32(1) << 17)) != 0) bands |= 0x04;
  if ((w & (u32(1) << 20)) != 0) bands |= 0x08;
  if ((w & (u32(1) << 19)) != 0) bands |= 0x10;
  v_guf_FreqBandSupported = bands;
  return bands;
}

u8 guf5_10GetCurrentFreqBand() {
  switch (v_lint_FreqBandInUse) {
    case LINT_BAND_EGSM: return 1;
    case LINT_BAND_DCS: return 2;
    case LINT_BAND_PCS: return 3;
    default: return 0;
  }
}

u8 guf5_11GetPlmnSlowDisplay() {
  const u8* section = hfd2_30ReadBlockNameInRamImage(0x0700);
  if (section == nullptr) return 0;
  return u8((word_at(section + 16) >> 18) & 1);
}

// ---- random numbers ---------------------------------------------------------------------------
u32 guf5_18ReadRandomValue() { return Rtk80_14GetTickCounterValue(); }

namespace {
u32 one_draw(u32 maximum) {
  const u32 x = (guf5_18ReadRandomValue() * 1255u + 6173u) % 29282u;
  return u32(u64(x) * (u64(maximum) + 1) / 29282u);
}
}  // namespace

u32 guf5_16GenerateRandomNumber(u32 maximum) {
  if (maximum < 0xFFFF) return one_draw(maximum);
  const u32 low = one_draw(0xFFFF);
  const u32 high = one_draw(maximum >> 16);
  return (high << 16 | low) > maximum ? maximum : (high << 16 | low);
}
