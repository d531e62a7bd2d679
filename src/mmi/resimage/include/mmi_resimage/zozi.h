// The resource image decoder as the user interface's resource reader calls it: the basic
// decoder (a picture that starts "ZOZI" with its 16-bit little-endian width at byte 4 and
// height at byte 6), the second-generation decoder and the newest one with its animation
// state.
//
// The decoders themselves are not built yet: the basic header is read, the signature
// checks of the two newer decoders recognise nothing, and every frame decode answers
// ZOZI_ERR_NO_DECODER. Callers pass only data whose length they have checked to hold a
// header (8 bytes for the basic one).
#pragma once

#include "base/types.h"

constexpr int ZOZI_VERSION = 101;          // the basic decoder's version
constexpr int ZOZI_HEADER_SIZE = 8;        // "ZOZI", width, height
constexpr int ZOZI_ERR_NOT_ZOZI = -1;      // the data do not start with "ZOZI"
constexpr int ZOZI_ERR_NO_DECODER = -100;  // no decoder for the picture's body

// 0, storing ZOZI_VERSION.
int ZOZIGetVersion(int* p_Version);
// 0 with the size when the data begin with "ZOZI", else ZOZI_ERR_NOT_ZOZI.
int ZOZIGetImageSize(const u8* p_Data, int* p_Width, int* p_Height);
// 0 or above on success, negative on failure (kept for ZOZIGetLastErr).
int ZOZIDecodeFrame(const u8* p_Data, u8* p_Output);
int ZOZIGetLastErr();

struct DideverVDecoder_Header {
  int Width, Height;
  int totalFrameNumber;
  int alphaFlag;  // 1: an alpha plane follows the pixels
};
struct Latest_DideverVDecoder_Header {
  int Width, Height;
  int totalFrameNumber;
  int alphaFlag;
};
struct Latest_DideverVDecoder_AniInfo;  // the newest decoder's animation state (opaque)

// 1 when the data carry the decoder's signature.
int DideverVDecoder_VersionCheck(const u8* p_Data);
// 1 on success with the header filled.
int DideverVDecoder_ParseHeader(const u8* p_Data, DideverVDecoder_Header* p_Header);
// Above 0 on success (for an animation, the bytes consumed).
int DideverVDecoder_DecodeFrame(const u8* p_Data, u8* p_Output);

int Latest_DideverVDecoder_VersionCheck(const u8* p_Data);
int Latest_DideverVDecoder_ParseHeader(const u8* p_Data, Latest_DideverVDecoder_Header* p_Header);
int Latest_DideverVDecoder_DecodeFrame(const u8* p_Data, u8* p_Output);
Latest_DideverVDecoder_AniInfo* Latest_DideverVDecoder_CreateAniInfo(int v_Width, int v_Height);
void Latest_DideverVDecoder_DestroyAniInfo(Latest_DideverVDecoder_AniInfo* p_AniInfo);
int Latest_DideverVDecoder_DecodeAniFrame(const u8* p_Data, u8* p_Output, Latest_DideverVDecoder_AniInfo* p_AniInfo);
