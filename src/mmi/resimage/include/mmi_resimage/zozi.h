// The resource image decoders as the user interface's resource reader calls them. Three
// generations of one image family (docs/formats/zozi-images.md):
//
//   block image     "ZOZI", byte 11 = 101   ZOZI... calls          kind 1 of the resource layer
//   first V image   "ZOZI" byte 11 = 21, or the short "IT" form    kind 2
//   latest V image  "IM", byte 7 = 93                               kind 3
//
// Classification order: the latest check, then the first-generation check, else the block
// decoder. Every call is told how many bytes the image (or frame) holds and reads no byte
// outside them; the decode calls are also told the size of their output buffer and refuse
// an image whose output would not fit. The coded streams are input: a stream that runs
// past the data, names a position outside the planes or the tables, or lies about its
// offsets fails the call with the decoder's failure result and DideverVDecErr_CORRUPT,
// writes nothing to the output and keeps no memory.
//
// Memory is taken only through the hooks at the end, which the resource layer and the
// drawing library define. The decoders are not reentrant (one image at a time, under the
// drawing library's widget lock); animation state lives in the caller's record.
#pragma once

#include "base/types.h"

// ---- result codes --------------------------------------------------------------------------
typedef int DideverVDecoder_ErrCode;
typedef DideverVDecoder_ErrCode ZoziErrCode;
enum : int {
  DideverVDecErr_SUCC = 0,
  DideverVDecErr_FAIL = -1,                 // no memory; a block image call on data that is not "ZOZI"
  DideverVDecErr_INCORRECT_FILE = -2,       // unknown magic (or too few bytes for the header)
  DideverVDecErr_INCORRECT_VERSION = -3,    // wrong version byte
  DideverVDecErr_INCORRECT_ANIMATION = -4,  // a frame call that does not fit the image or its record
  DideverVDecErr_CORRUPT = -5,              // the coded data leave their bounds, or the output is too small
  DideverVDecErr_SHORT_MODE = -100,         // a short-form image whose mode bit is clear
};
const char* zozi_ErrName(int v_Err);

// ---- the block generation -------------------------------------------------------------------
constexpr int ZOZI_VERSION = 101;     // the block decoder's version and type byte
constexpr int ZOZI_HEADER_SIZE = 8;   // "ZOZI", width, height: what the size call reads
constexpr int ZOZI_ERR_NOT_ZOZI = -1; // ZOZIGetImageSize: the data do not start with "ZOZI"

// 0, storing ZOZI_VERSION.
int ZOZIGetVersion(int* p_Version);
// 0 with the size when the v_Size bytes begin with "ZOZI" and a size, else -1 (nothing written).
int ZOZIGetImageSize(const u8* p_Data, int v_Size, int* p_Width, int* p_Height);
// Decodes Width x Height little-endian RGB565 words into p_Output (2 x W x H bytes); the
// number of image bytes read, or -1 with the cause for ZOZIGetLastErr.
int ZOZIDecodeFrame(const u8* p_Data, int v_Size, u8* p_Output, int v_OutSize);
int ZOZIGetLastErr();

// ---- the first V generation ---------------------------------------------------------------
struct DideverVDecoder_Header {
  int Width, Height;
  int output_bpp;  // 16, 18, 24 or 32
  int version;     // 21
  int qp;
  int mode;
  int totalFrameNumber, currentFrameNumber;
  int chromakey_flag;  // 0 or 1
  int alphaFlag;       // nonzero: an alpha part follows the colour data
};

// The previous-frame record of a running animation, owned by the caller: both V generations
// decode later frames against it. Made for one Width x Height; planes start black and clear.
struct Latest_DideverVDecoder_AniInfo {
  u16* preImage16;     // the previous frame's colour plane, Width x Height words
  u16* preAlphaImage;  // its alpha plane, (Width + 1) / 2 x Height units of two alpha bytes
  int Width, Height;
};
typedef Latest_DideverVDecoder_AniInfo Latest_VdecAniInfo;

int DideverVDecoder_GetLastErr();
int DideverVDecoder_GetVersion(int* p_Version);  // 0x02001115, result 1
// 1 when the image is a first-generation one ("ZOZI" or "IT" with version 21); else 0 with
// the cause kept (-2, -3).
int DideverVDecoder_VersionCheck(const u8* p_Data, int v_Size);
// 1 with the record filled; 0 as the version check fails.
int DideverVDecoder_ParseHeader(const u8* p_Data, int v_Size, DideverVDecoder_Header* p_Header);
// Decodes a still image or one animation frame. Output: 2 bytes per pixel (RGB565), 4 for
// colour code 3 (blue, green, red, 255), 3 with an alpha part (RGB565 low, high, alpha).
// Animation frames need the caller's record (made for the image's size); a still image
// takes none. Result: above 0 on success (a frame's advance to the next frame), else 0.
int DideverVDecoder_DecodeFrame(const u8* p_Data, int v_Size, u8* p_Output, int v_OutSize,
                                Latest_DideverVDecoder_AniInfo* p_AniInfo);

// ---- the latest V generation ----------------------------------------------------------------
struct Latest_DideverVDecoder_Header {
  int Width, Height;
  int output_bpp;  // 16, 24 or 32
  int version;
  int qp;
  int mode;  // 1: animated
  int totalFrameNumber, currentFrameNumber;
  int Animation_delaytime, Animation_NoRepeat;
  int chromakey_flag, alphaFlag, rgba_order;
};

int Latest_DideverVDecoder_GetLastErr();
int Latest_DideverVDecoder_GetVersion(int* p_Version);  // 0x0301125D, result 1
int Latest_DideverVDecoder_VersionCheck(const u8* p_Data, int v_Size);
// Fields the image does not carry keep what the caller put there.
int Latest_DideverVDecoder_ParseHeader(const u8* p_Data, int v_Size, Latest_DideverVDecoder_Header* p_Header);
// Bytes of output one frame of the image needs (by output_bpp, alpha and the size), or 0.
int Latest_DideverVDecoder_OutputSize(const Latest_DideverVDecoder_Header* p_Header);
// A still image into its output layout: the bytes the image occupies, or 0.
int Latest_DideverVDecoder_DecodeFrame(const u8* p_Data, int v_Size, u8* p_Output, int v_OutSize);
// Null when memory lacks; then nothing is kept.
Latest_DideverVDecoder_AniInfo* Latest_DideverVDecoder_CreateAniInfo(int v_Width, int v_Height);
void Latest_DideverVDecoder_DestroyAniInfo(Latest_DideverVDecoder_AniInfo* p_AniInfo);
// One frame of an animation at p_Data (the image + the caller's position): the bytes the
// frame occupies, or 0 (the record and the output untouched).
int Latest_DideverVDecoder_DecodeAniFrame(const u8* p_Data, int v_Size, u8* p_Output, int v_OutSize,
                                          Latest_DideverVDecoder_AniInfo* p_AniInfo);

// ---- memory hooks (defined by the resource layer and the drawing library) -------------------
void* Didever_Malloc(int size);  // null for a size of 0 or less, or when memory lacks
void Didever_Free(void* p);      // nothing for null
void* Didever_Memcpy(void* dst, const void* src, int size);
void* Latest_Didever_Malloc(int size);
void Latest_Didever_Free(void* p);
void* Latest_Didever_Memcpy(void* dst, const void* src, int size);
void* Latest_Didever_Memset(void* dst, int value, int size);
void* ZOZI_Malloc(int size);
void ZOZI_Free(void* pMem);
void* ZOZI_Memcpy(void* dest, const void* src, int count);
