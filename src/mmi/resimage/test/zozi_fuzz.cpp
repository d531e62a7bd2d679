// Fuzz entry of the image decoders, one program per generation (ZOZI_FUZZ_KIND 0: block,
// 1: first V, 2: latest V). The fuzzer's bytes become an image whose magic and version are
// right and whose size is small, so that decoding reaches deep into the streams; the
// offset fields are taken modulo the image's length half of the time. The image and the
// output sit in allocations of exactly their size, so a decoder that reads or writes past
// them is caught by AddressSanitizer, and memory kept after a call by LeakSanitizer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mmi_resimage/zozi.h"

void* Didever_Malloc(int size) { return size > 0 ? std::malloc(size_t(size)) : nullptr; }
void Didever_Free(void* p) { std::free(p); }
void* Didever_Memcpy(void* d, const void* s, int n) { return n > 0 ? std::memcpy(d, s, size_t(n)) : d; }
void* Latest_Didever_Malloc(int size) { return Didever_Malloc(size); }
void Latest_Didever_Free(void* p) { std::free(p); }
void* Latest_Didever_Memcpy(void* d, const void* s, int n) { return Didever_Memcpy(d, s, n); }
void* Latest_Didever_Memset(void* d, int v, int n) { return n > 0 ? std::memset(d, v, size_t(n)) : d; }
void* ZOZI_Malloc(int size) { return Didever_Malloc(size); }
void ZOZI_Free(void* p) { std::free(p); }
void* ZOZI_Memcpy(void* d, const void* s, int n) { return Didever_Memcpy(d, s, n); }

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Rewrites the u32 at i to a position inside the image, when the selector bit says so.
void fit32(std::vector<uint8_t>& b, size_t i, bool fit) {
  if (!fit || i + 4 > b.size()) return;
  const uint32_t v = (b[i] | b[i + 1] << 8 | uint32_t(b[i + 2]) << 16) % uint32_t(b.size());
  for (int k = 0; k < 4; ++k) b[i + size_t(k)] = uint8_t(v >> (8 * k));
}

int decode(const std::vector<uint8_t>& img, int w, int h, int out_bytes, Latest_DideverVDecoder_AniInfo* rec) {
  uint8_t* data = static_cast<uint8_t*>(std::malloc(img.size()));
  std::memcpy(data, img.data(), img.size());
  uint8_t* out = static_cast<uint8_t*>(std::malloc(size_t(out_bytes)));
  std::memset(out, 0x5A, size_t(out_bytes));
  int rc = 0;
  if (ZOZI_FUZZ_KIND == 0) rc = ZOZIDecodeFrame(data, int(img.size()), out, out_bytes);
  else if (ZOZI_FUZZ_KIND == 1) rc = DideverVDecoder_DecodeFrame(data, int(img.size()), out, out_bytes, rec);
  else if (img[6] & 0x80) rc = Latest_DideverVDecoder_DecodeAniFrame(data, int(img.size()), out, out_bytes, rec);
  else rc = Latest_DideverVDecoder_DecodeFrame(data, int(img.size()), out, out_bytes);
  // A result counts the padding behind the used words (2 bytes per plane), which an image cut
  // right after its last word lacks; it never reaches further.
  check(rc <= int(img.size()) + 4);
  (void)w, (void)h;
  std::free(out);
  std::free(data);
  return rc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
  if (size < 40 || size > 8192) return 0;
  std::vector<uint8_t> b(in + 1, in + size);
  const uint8_t sel = in[0];
  const bool fit = (sel & 1) != 0;
  const int w = 1 + b[4] % 40, h = 1 + b[6] % 40;
  if (ZOZI_FUZZ_KIND == 0) {
    std::memcpy(b.data(), "ZOZI", 4);
    b[4] = uint8_t(w), b[5] = 0, b[6] = uint8_t(h), b[7] = 0, b[11] = 101;
    if (sel & 2) b[9] = 0;
    fit32(b, 12, fit);
    decode(b, w, h, 2 * w * h, nullptr);
  } else if (ZOZI_FUZZ_KIND == 1) {
    Latest_DideverVDecoder_AniInfo* rec = Latest_DideverVDecoder_CreateAniInfo(w, h);
    if (sel & 2) {  // the short form
      b[0] = 'I', b[1] = 'T', b[2] = uint8_t(w), b[3] = uint8_t(h), b[5] = 21;
      if (fit) {
        b[8] = uint8_t(12 + b[8] % 64), b[9] = 0, b[10] = uint8_t(12 + b[10] % 64), b[11] = 0;
      }
      decode(b, w, h, 4 * w * h, rec);
    } else {
      std::memcpy(b.data(), "ZOZI", 4);
      b[4] = uint8_t(w), b[5] = 0, b[6] = uint8_t(h), b[7] = 0, b[11] = 21;
      b[12] = uint8_t(1 + b[12] % 3), b[13] = 0, b[14] = uint8_t(1 + b[14] % 3), b[15] = 0;
      for (size_t i : {17, 21, 25, 29}) fit32(b, i, fit);
      decode(b, w, h, 4 * w * h, rec);
    }
    Latest_DideverVDecoder_DestroyAniInfo(rec);
  } else {
    Latest_DideverVDecoder_AniInfo* rec = Latest_DideverVDecoder_CreateAniInfo(w, h);
    b[0] = 'I', b[1] = 'M', b[2] = uint8_t(w), b[3] = 0, b[4] = uint8_t(h), b[5] = 0, b[7] = 93;
    if (b[6] & 0x80) b[10] = uint8_t(2 + b[10] % 3), b[11] = 0, b[12] = uint8_t(1 + b[12] % 2), b[13] = 0;
    for (size_t i : {9, 13, 17, 21, 25}) fit32(b, i, fit);
    decode(b, w, h, 4 * w * h, rec);
    Latest_DideverVDecoder_DestroyAniInfo(rec);
  }
  return 0;
}
