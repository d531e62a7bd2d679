// Fuzz entry of the layer-3 checker: any bytes as a received message of each protocol
// discriminator the checker knows. The bytes are copied into an allocation of exactly
// their size, so a read or write past them is caught by AddressSanitizer; the checked
// message never grows, its verdict is one of the four, and every recorded position lies
// inside what is left of the message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "init/defense.h"
#include "kernel/rtk.h"
#include "mm/guf_check.h"

// The checker's only links to the kernel: the calling task and the error handler.
u8 RtkCurrentTask() { return 7; }
void din3_0GeneralDefense(u8, u32, u32, u32) {}

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 251) return 0;
  constexpr u8 kPds[] = {0x03, 0x05, 0x08, 0x0B, 0x83, 0x13};
  // The first input octet picks the discriminator; the rest is the message after it.
  std::vector<u8> m(size);
  std::memcpy(m.data(), data, size);
  m[0] = kPds[data[0] % sizeof kPds];
  u8* heap = static_cast<u8*>(std::malloc(size));
  std::memcpy(heap, m.data(), size);
  const u16 n = guf2_30DecodeL3Msg(heap, u16(size));
  const t_guf_CheckState* s = guf2_State();
  check(n <= size);
  check(s->v_guf_CheckMsgResult <= GUF_MSG_CUT_AT_REPEAT);
  for (const auto& row : s->a_guf_IEI_offset_table) {
    for (int k = 0; k < 3; ++k) check(row[k] == GUF_NOT_FOUND || row[k] < n || n < 2);
  }
  std::free(heap);
  return 0;
}
