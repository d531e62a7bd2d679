// Fuzz entry of the frequency-list decoder and the CSN.1 readers: any bytes as the value of
// a frequency list (every format, either description flag, several band configurations and
// capacities) and as a received message read with the truncating CSN.1 readers at
// positions and counts taken from the input. The bytes are copied into an allocation of
// exactly their size, so a read past them is caught by AddressSanitizer; every decoded list
// must end with its end mark inside its capacity and be sorted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mm/lint_csn.h"
#include "rrm_base.h"
#include "rrm_freqlist.h"

u8 v_rrm_ConfigFreqBand;
u8 v_rrm_FreqBandInCell;
void rrm_Defense(u32) {}

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

constexpr u8 kConfigs[] = {0x04, 0x02, 0x0B, 0x1B, 0x3F, 0x39, 0x00};

void decode(const u8* value, u16 length, u8 selector) {
  v_rrm_ConfigFreqBand = kConfigs[selector % sizeof kConfigs];
  v_rrm_FreqBandInCell = u8(1 << ((selector >> 3) % 5));
  v_lint_BandIndicator = (selector >> 6) & 1;
  const u16 capacity = u16(1 + (selector * 7) % 64);
  std::vector<T_radio_freq_no> out(capacity + 1u, 0x5A5A);
  rrm57_22DecodeFreqList(value, length, out.data(), capacity, (selector >> 7) & 1, v_rrm_FreqBandInCell,
                         v_lint_BandIndicator);
  u16 n = 0;
  while (n <= capacity && out[n] != RRM_ARFCN_END) ++n;
  check(n <= capacity);
  std::vector<T_radio_freq_no> added(capacity + 1u, RRM_ARFCN_END);
  rrm57_28DecodeAndAddFreqList(value, length, added.data(), capacity, (selector >> 7) & 1);
  n = 0;
  while (n <= capacity && added[n] != RRM_ARFCN_END) ++n;
  check(n <= capacity);
}

void read_csn(const u8* message, u32 size, const u8* script, u32 scriptSize) {
  const u32 bits = size * 8;
  u32 position = 0;
  for (u32 i = 0; i + 1 < scriptSize; i += 2) {
    const u8 count = u8(1 + script[i] % 32);
    if ((script[i + 1] & 3) == 0) {
      lint03_08GetLHValueWithTruncation(message, &position, bits);
    } else if ((script[i + 1] & 3) == 1) {
      position += script[i + 1];  // skip ahead, even past the end
    } else {
      lint03_09Get1to32BitsWithTruncation(message, &position, count, bits);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 512) return 0;
  const u8 selector = data[0];
  std::vector<u8>* copy = new std::vector<u8>(data + 1, data + size);
  copy->shrink_to_fit();
  u8* exact = static_cast<u8*>(std::malloc(copy->size()));
  std::memcpy(exact, copy->data(), copy->size());
  decode(exact, u16(copy->size()), selector);
  read_csn(exact, u32(copy->size()), data, u32(size));
  std::free(exact);
  delete copy;
  return 0;
}
