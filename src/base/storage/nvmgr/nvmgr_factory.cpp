// The factory values of the NV blocks, in one place: the rows below give the bytes of the
// blocks whose owners have values; every other byte is zero.
#include <cstring>

#include "storage/nvmgr.h"

namespace {

struct t_nvmgr_FactoryRow {
  u16 block;
  u16 offset;
  const u8* bytes;
  u16 length;
};

// No owner has given a factory value yet.
constexpr t_nvmgr_FactoryRow kFactoryRows[] = {{0xFFFF, 0, nullptr, 0}};

}  // namespace

void nvmgr_FactoryValue(u16 block, u8* out) {
  if (block >= NVMGR_NB_BLOCKS) return;
  std::memset(out, 0, ga_NvmgrNvSizeTable[block]);
  for (const t_nvmgr_FactoryRow& r : kFactoryRows) {
    if (r.block == block && u32(r.offset) + r.length <= ga_NvmgrNvSizeTable[block]) {
      std::memcpy(out + r.offset, r.bytes, r.length);
    }
  }
}
