// The decoder's entry points: the basic header is read here; the bodies wait for the
// decoders (see mmi_resimage/zozi.h).
#include "mmi_resimage/zozi.h"

namespace {
int s_LastErr;  // the last basic decode's error
}  // namespace

int ZOZIGetVersion(int* p_Version) {
  if (p_Version != nullptr) *p_Version = ZOZI_VERSION;
  return 0;
}

int ZOZIGetImageSize(const u8* p, int* p_Width, int* p_Height) {
  if (p == nullptr || p[0] != 'Z' || p[1] != 'O' || p[2] != 'Z' || p[3] != 'I') return ZOZI_ERR_NOT_ZOZI;
  if (p_Width != nullptr) *p_Width = p[4] | (p[5] << 8);
  if (p_Height != nullptr) *p_Height = p[6] | (p[7] << 8);
  return 0;
}

int ZOZIDecodeFrame(const u8*, u8*) {
  s_LastErr = ZOZI_ERR_NO_DECODER;
  return ZOZI_ERR_NO_DECODER;
}
int ZOZIGetLastErr() { return s_LastErr; }

int DideverVDecoder_VersionCheck(const u8*) { return 0; }
int DideverVDecoder_ParseHeader(const u8*, DideverVDecoder_Header*) { return 0; }
int DideverVDecoder_DecodeFrame(const u8*, u8*) { return ZOZI_ERR_NO_DECODER; }

int Latest_DideverVDecoder_VersionCheck(const u8*) { return 0; }
int Latest_DideverVDecoder_ParseHeader(const u8*, Latest_DideverVDecoder_Header*) { return 0; }
int Latest_DideverVDecoder_DecodeFrame(const u8*, u8*) { return ZOZI_ERR_NO_DECODER; }
Latest_DideverVDecoder_AniInfo* Latest_DideverVDecoder_CreateAniInfo(int, int) { return nullptr; }
void Latest_DideverVDecoder_DestroyAniInfo(Latest_DideverVDecoder_AniInfo*) {}
int Latest_DideverVDecoder_DecodeAniFrame(const u8*, u8*, Latest_DideverVDecoder_AniInfo*) { return ZOZI_ERR_NO_DECODER; }
