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

// ---- the user interface's blocks 0 to 8: the customer options and the language set ----------------
// One byte per option (0 off, 1 on, or a small number), by set. The project's own build
// switches every operator and market feature off; an operator's build changes these bytes.
//                                      byte: 0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15
//                                           16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31
constexpr u8 kDravoOptionSet1[32] = {     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // options 1-6
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr u8 kTangorOptionSet1[32] = {    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // options 9-15
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr u8 kCarrowelOptionSet1[32] = {  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // options 18-32
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr u8 kSolletOptionSet1[32] = {    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // options 35-48
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr u8 kPrivateOpenSet1[32] = {     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // options 51-81
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr u8 kPrivateOpenSet2[32] = {     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // options 84-104
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr u8 kFunctionOpenSet1[32] = {    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // options 107-138
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr u8 kFunctionOpenSet2[32] = {    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // options 141-168
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr u8 kLangSet[1] = {0};  // the language set of the build

// ---- block 9: the operator data (no operator wallpapers or ringtones, default frame times) -------
// ---- block 10: the default wallpaper indices ----------------------------------------------------------
constexpr u8 kDefaultWallpaperIndex[2] = {0, 1};

constexpr t_nvmgr_FactoryRow kFactoryRows[] = {
    {0, 0, kDravoOptionSet1, 32},  {1, 0, kTangorOptionSet1, 32}, {2, 0, kCarrowelOptionSet1, 32},
    {3, 0, kSolletOptionSet1, 32}, {4, 0, kPrivateOpenSet1, 32},  {5, 0, kPrivateOpenSet2, 32},
    {6, 0, kFunctionOpenSet1, 32}, {7, 0, kFunctionOpenSet2, 32}, {8, 0, kLangSet, 1},
    {10, 0, kDefaultWallpaperIndex, 2},
};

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
