// Image identifiers to descriptors. Each application group answers for its own ranges
// through its getters; the ranges are constant tables of rows {first, last, getter} tested
// in order. The framework's own group 56 is here with its pictures: raw 16-bit frames made
// from a pattern per picture (the decoder of compressed frames is not in the image yet, so
// every frame of this group is stored raw).
//
// Groups whose applications have no pictures yet answer null for their identifiers without
// a report; an identifier in no group's range is reported (non-fatal) and yields null.
#include <array>

#include "init/defense.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_image.h"
#include "trace/trace.h"

namespace {

constexpr int kIconSide = 12;
constexpr int kIconPixels = kIconSide * kIconSide;
constexpr int kNbIcons = 91, kNbBin = 10, kNbOgm = 43, kNbRes = 357;

// The pixels of picture k: a two-colour checker whose colours follow k, little-endian RGB565.
constexpr int kNbPatterns = 16;
constexpr auto make_pixels() {
  std::array<u8, kNbPatterns * kIconPixels * 2> px{};
  for (int k = 0; k < kNbPatterns; ++k)
    for (int i = 0; i < kIconPixels; ++i) {
      const bool on = ((i / kIconSide) / 3 + (i % kIconSide) / 3) % 2 == 0;
      const u16 c = on ? u16(((k * 2) & 31) << 11 | ((k * 4) & 63) << 5 | (31 - k)) : u16(0xFFFF - k);
      px[size_t(2 * (k * kIconPixels + i))] = u8(c);
      px[size_t(2 * (k * kIconPixels + i) + 1)] = u8(c >> 8);
    }
  return px;
}
constexpr auto kPixels = make_pixels();
constexpr const u8* pixels_of(int k) { return kPixels.data() + (k % kNbPatterns) * kIconPixels * 2; }

constexpr IconTable_t icon(int k) {
  return {s16(k % 20 * kIconSide), s16(k / 20 * kIconSide), kIconSide, kIconSide, u32(kIconPixels * 2), 4,
          LK_IMAGE_RAW, pixels_of(k), 0xFFFF};
}

template <size_t N, class T, class F>
constexpr std::array<T, N> table(F f) {
  std::array<T, N> a{};
  for (size_t i = 0; i < N; ++i) a[i] = f(int(i));
  return a;
}

constexpr auto lk_icontable = table<kNbIcons, IconTable_t>(icon);
// Flash-bitmap images: image k shows icons k*9 .. k*9+8 as an animation of up to 9 frames.
constexpr auto gs_LookImageTableBin = table<kNbBin, t_Image>([](int k) {
  return t_Image{u16(k < 9 ? 9 : 1), &lk_icontable[size_t(k * 9)], 0};
});
constexpr auto ogm_frames = table<kNbOgm, t_OGM_ImageTable>([](int k) {
  return t_OGM_ImageTable{0xFFFF, 0, icon(k)};
});
constexpr auto gs_LookImageTableOgm = table<kNbOgm, t_OGM_Image>([](int k) {
  return t_OGM_Image{1, &ogm_frames[size_t(k)], 0};
});
constexpr auto res_frames = table<kNbRes, ImageTable_t>([](int k) {
  return ImageTable_t{s16(0), s16(0), kIconSide, kIconSide, LK_IMAGE_RAW, pixels_of(k), 0xFFFF, 0, nullptr};
});
constexpr auto SG_LOOK_imagetable = table<kNbRes, t_Images>([](int k) {
  return t_Images{0, &res_frames[size_t(k)]};   // still pictures: one frame
});

template <class T>
using Getter = const T* (*)(u16);
template <class T>
struct Range {
  u16 first, last;
  Getter<T> get;   // null: the group has no pictures of this kind yet
};

// Compressed-resource ranges and the flash-bitmap ranges served through the same call.
constexpr Range<t_Images> kResRanges[] = {
    {500, 999, nullptr},     {17500, 17999, nullptr}, {7500, 7999, nullptr},   {9500, 9999, nullptr},
    {14500, 14999, nullptr}, {18000, 18249, nullptr}, {47500, 47999, nullptr}, {28000, 28249, nullptr},
    {29000, 29999, nullptr}, {32500, 32999, nullptr}, {33500, 33999, nullptr}, {35000, 35249, nullptr},
    {34000, 34999, nullptr}, {42500, 42999, nullptr}, {52000, 52249, nullptr}, {43000, 43249, nullptr},
    {49500, 49999, nullptr}, {48500, 48999, nullptr}, {16500, 16999, nullptr}, {15500, 15999, nullptr},
    {26500, 26999, nullptr}, {27500, 27999, nullptr}, {25500, 25999, nullptr}, {37500, 37999, nullptr},
    {46500, 46999, nullptr}, {56500, 56999, SG_LOOK_GetImagesInfo}, {39000, 39249, nullptr},
    {53500, 53999, nullptr},
};
// The groups whose n 500..999 are compressed resources.
constexpr u8 kResGroups[] = {0, 7, 9, 14, 15, 16, 17, 25, 26, 27, 32, 33, 37, 42, 46, 47, 48, 49, 53, 56};

constexpr Range<t_Image> kBinRanges[] = {
    {17000, 17249, nullptr}, {7000, 7249, nullptr},   {9000, 9249, nullptr},   {2000, 2249, nullptr},
    {18000, 18249, nullptr}, {47000, 47249, nullptr}, {28000, 28249, nullptr}, {29000, 29999, nullptr},
    {32000, 32249, nullptr}, {33000, 33249, nullptr}, {35000, 35249, nullptr}, {34000, 34999, nullptr},
    {42000, 42249, nullptr}, {52000, 52249, nullptr}, {43000, 43249, nullptr}, {16000, 16249, nullptr},
    {15000, 15249, nullptr}, {26000, 26249, nullptr}, {27000, 27249, nullptr}, {25000, 25249, nullptr},
    {37000, 37249, nullptr}, {46000, 46249, nullptr}, {56000, 56249, look_GetImageInfoBin},
    {39000, 39249, nullptr}, {53000, 53249, nullptr},
};

constexpr Range<t_OGM_Image> kOgmRanges[] = {
    {17251, 17999, nullptr}, {7251, 7999, nullptr},   {9251, 9999, nullptr},   {18251, 18999, nullptr},
    {28251, 28999, nullptr}, {29000, 29999, nullptr}, {32251, 32999, nullptr}, {35251, 35999, nullptr},
    {34000, 34999, nullptr}, {42251, 42999, nullptr}, {52000, 52999, nullptr}, {43251, 43999, nullptr},
    {16251, 16999, nullptr}, {15251, 15999, nullptr}, {26251, 26999, nullptr}, {27251, 27999, nullptr},
    {25251, 25999, nullptr}, {37251, 37999, nullptr}, {46251, 46999, nullptr}, {56251, 56999, look_GetImageInfoOgm},
    {47251, 47999, nullptr}, {53251, 53999, nullptr},
};

template <class T, size_t N>
const T* dispatch(const Range<T> (&ranges)[N], u16 id, bool* known) {
  for (const Range<T>& r : ranges)
    if (id >= r.first && id <= r.last) {
      *known = true;
      return r.get != nullptr ? r.get(id) : nullptr;
    }
  *known = false;
  return nullptr;
}

t_Image2 gst_TmpIconTbl2;

}  // namespace

const IconTable_t* look_GetIconInfo(u16 id) {
  return id >= 56000 && id < 56000 + kNbIcons ? &lk_icontable[id - 56000u] : nullptr;
}
const t_Image* look_GetImageInfoBin(u16 id) {
  return id >= 56000 && id < 56000 + kNbBin ? &gs_LookImageTableBin[id - 56000u] : nullptr;
}
const t_Images* SG_LOOK_GetImagesInfo(u16 id) {
  return id >= 56500 && id < 56500 + kNbRes ? &SG_LOOK_imagetable[id - 56500u] : nullptr;
}
const t_OGM_Image* look_GetImageInfoOgm(u16 id) {
  return id >= 56251 && id < 56251 + kNbOgm ? &gs_LookImageTableOgm[id - 56251u] : nullptr;
}

const t_Images* lkres_GetImageInfo(u16 v_ImageIndex) {
  bool known = false;
  const t_Images* img = dispatch(kResRanges, v_ImageIndex, &known);
  if (!known) din3_0GeneralDefense(DIN_NON_FATAL, LK_ERR_IMAGE_UNKNOWN, v_ImageIndex, 0);
  return img;
}

bool lkres_CheckImage(u16 v_ImageIndex) {
  const u16 n = v_ImageIndex % 1000;
  if (n < 500) return false;
  for (u8 g : kResGroups)
    if (v_ImageIndex / 1000 == g) return true;
  return false;
}

const t_Image2* lk_GetImageInfoBin(u16 v_ImageIndex, u16 v_CurFrame) {
  bool known = false;
  const t_Image* img = nullptr;
  if (v_ImageIndex >= 250) {
    img = dispatch(kBinRanges, v_ImageIndex, &known);
    if (!known) din3_0GeneralDefense(DIN_NON_FATAL, LK_ERR_IMAGE_BIN_UNKNOWN, v_ImageIndex, 0);
  }
  // Compressed frames need the decoder, which is not in the image yet: they find no image.
  if (img == nullptr || img->p_FirstImg == nullptr || v_CurFrame >= (img->nb_frame == 0 ? 1 : img->nb_frame) ||
      img->p_FirstImg[v_CurFrame].version == 6 || img->p_FirstImg[v_CurFrame].version == 7) {
    tra1_3trace(9, "[lk_GetImageInfoBin | SG:%u Index:%u]", unsigned(v_ImageIndex / 1000), unsigned(v_ImageIndex % 1000));
    return nullptr;
  }
  gst_TmpIconTbl2.nb_frame = img->nb_frame;
  gst_TmpIconTbl2.v_Target = img->v_Target;
  gst_TmpIconTbl2.s_Image = img->p_FirstImg[v_CurFrame];
  return &gst_TmpIconTbl2;
}

const t_OGM_Image* lk_GetImageInfoOgm(u16 v_ImageIndex) {
  if (v_ImageIndex < 1000) return nullptr;
  bool known = false;
  const t_OGM_Image* img = dispatch(kOgmRanges, v_ImageIndex, &known);
  if (!known) din3_0GeneralDefense(DIN_NON_FATAL, LK_ERR_IMAGE_UNKNOWN, v_ImageIndex, 0);
  return img;
}

const ImageTable_t* lkres_GetImageFrameInfo(u16 v_ImageIndex, u16 v_CurFrame) {
  const t_Images* img = lkres_GetImageInfo(v_ImageIndex);
  if (img == nullptr || img->p_FirstImg == nullptr) return nullptr;
  if (img->nb_frame == 0) return img->p_FirstImg;
  if (v_CurFrame >= img->nb_frame) {
    din3_0GeneralDefense(DIN_NON_FATAL, LK_ERR_IMAGE_FRAME, v_ImageIndex, v_CurFrame);
    return nullptr;
  }
  return &img->p_FirstImg[v_CurFrame];
}

const ImageTable_t* lkres_GetIamgeFrame(u16 v_IconIndex) {
  if (!lkres_CheckImage(v_IconIndex)) return nullptr;
  const t_Images* img = lkres_GetImageInfo(v_IconIndex);
  return img == nullptr ? nullptr : img->p_FirstImg;
}
