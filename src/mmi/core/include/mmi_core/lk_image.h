// Image identifiers of the user interface: group x 1000 + n names a picture; n 0..249 are
// flash bitmaps, 251..999 file images, 500..999 compressed resources (the last two
// overlap). These calls turn an identifier into its descriptor: frames, their position,
// size and storage, and timing.
#pragma once

#include "base/types.h"

struct IconTable_t {
  s16 x, y, width, height;
  u32 size;          // bytes of pixel data
  u8 bit_size;       // pixel depth code (4: 16-bit pixels)
  u8 version;        // storage: 5 raw 16-bit pixels, 6 compressed, 7 compressed in a file, 8 with alpha
  const u8* bitmap;
  u16 duration;      // frame time, 0xFFFF a still
};
struct ImageTable_t {
  s16 x, y, width, height;
  u8 version;
  const u8* bitmap;
  u16 duration;
  u16 v_NextFrame;
  const char* p_DOD4Path;
};
struct t_Image {
  u16 nb_frame;
  const IconTable_t* p_FirstImg;
  u8 v_Target;
};
struct t_Image2 {
  u16 nb_frame;
  IconTable_t s_Image;
  u8 v_Target;
};
struct t_Images {
  u16 nb_frame;
  const ImageTable_t* p_FirstImg;
};
struct t_OGM_ImageTable {
  u16 v_OGM_ImageIndex;
  u16 v_NextFrame;
  IconTable_t s_ImageTable;
};
struct t_OGM_Image {
  u16 nb_frame;
  const t_OGM_ImageTable* p_FirstImg;
  u8 v_Target;
};

constexpr u8 LK_IMAGE_RAW = 5;
constexpr u32 LK_ERR_IMAGE_UNKNOWN = 0x860a0106;
constexpr u32 LK_ERR_IMAGE_BIN_UNKNOWN = 0x860a0006;
constexpr u32 LK_ERR_IMAGE_FRAME = 0x860a0103;

const t_Images* lkres_GetImageInfo(u16 v_ImageIndex);
bool lkres_CheckImage(u16 v_ImageIndex);
const t_Image2* lk_GetImageInfoBin(u16 v_ImageIndex, u16 v_CurFrame);
const t_OGM_Image* lk_GetImageInfoOgm(u16 v_ImageIndex);
const ImageTable_t* lkres_GetImageFrameInfo(u16 v_ImageIndex, u16 v_CurFrame);
const ImageTable_t* lkres_GetIamgeFrame(u16 v_IconIndex);

// The framework's own group 56.
const IconTable_t* look_GetIconInfo(u16 id);
const t_Image* look_GetImageInfoBin(u16 id);
const t_Images* SG_LOOK_GetImagesInfo(u16 id);
const t_OGM_Image* look_GetImageInfoOgm(u16 id);
