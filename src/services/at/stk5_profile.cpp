// The SIM toolkit's download switches, read from its terminal profile block.
#include "at/stk.h"
#include "storage/param.h"

namespace {
constexpr t_hee_BlockNameId kToolkitBlock = 0x0703;

u8 profile_bit(u8 mask) {
  const u8* block = hfd2_30ReadBlockNameInRamImage(kToolkitBlock);
  return block != nullptr && (block[0] & mask) != 0 ? 1 : 0;
}
}  // namespace

// Bit 6 from the top is the profile's "SMS-PP data download", bit 5 "cell-broadcast data
// download".
u8 stk5_23ReadPPDownload() { return profile_bit(0x02); }
u8 stk5_24ReadCBDownload() { return profile_bit(0x04); }
