// Fuzz entry of the resource-file and saved-wallpaper parsers: any bytes, as a container
// (members located by index and read), as a member's virtual name, and as a wallpaper
// animation (frames located and their pixels read). The bytes sit in an allocation of
// exactly their size and the byte source copies without a check of its own, so a parser
// that let a read run past the file is caught by AddressSanitizer; every answer is also
// checked to lie inside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mmi_core/lk_resfile.h"
#include "mmi_draw/lk_graphic.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

int read_at(void* ctx, u32 offset, u8* dst, u32 len) {
  std::memcpy(dst, static_cast<const u8*>(ctx) + offset, len);  // unchecked on purpose
  return int(len);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<u8> bytes(data, data + size);
  u8* file = bytes.empty() ? nullptr : bytes.data();
  const t_lkresReader reader{file, u32(size), read_at};
  if (file == nullptr) return 0;

  // Containers: a few member indices, the last ones taken from the data.
  static u8 member[4096];
  u32 indices[4] = {0, 1, 0, 0xFFFFFFFF};
  if (size >= 2) indices[2] = data[0] | (u32(data[1]) << 8);
  for (u32 index : indices) {
    u32 offset = 0, length = 0;
    if (lkres_ConcatLocate(&reader, index, sizeof member, &offset, &length) == LKRES_OK) {
      check(offset <= size && length <= size - offset && length <= sizeof member);
      if (length > 0) read_at(file, offset, member, length);
    }
  }

  // Member names.
  std::vector<char> name(bytes.begin(), bytes.end());
  name.push_back('\0');
  char container[64];
  u32 index = 0;
  bool no_end = false;
  if (lkres_SplitMemberPath(name.data(), container, sizeof container, &index, &no_end) == LKRES_OK)
    check(std::strlen(container) < sizeof container && index <= 99999999u);

  // Wallpaper frames.
  for (u16 frame = 0; frame < 4; ++frame) {
    FboxImage_t h{};
    u32 pixels = 0;
    if (lk_WallpaperLocateFrame(&reader, frame, &h, &pixels) != LK_WP_OK) continue;
    check(pixels <= size && h.size <= size - pixels && h.size <= LK_GRAPHIC_BUFFER_SIZE);
    check(u32(h.w) * h.h * 2 <= h.size && h.w > 0 && h.h > 0);
    if (h.size > 0) read_at(file, pixels, ga_GraphicBuffer, h.size);
  }
  return 0;
}

// The one buffer the fuzzer reads frames into (the image keeps it with the resource files).
u8 ga_GraphicBuffer[LK_GRAPHIC_BUFFER_SIZE];
