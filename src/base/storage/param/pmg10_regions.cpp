// The reset regions of the parameter store (see storage/pmg_reset.h).
#include "storage/pmg_reset.h"

namespace {
constexpr t_hee_BlockNameId S(u8 section) { return HEE_BLOCK_NAME(section, 0); }
}  // namespace

const t_hee_BlockNameId CustomResetRegion[] = {S(9),  S(11), S(15), S(17), S(26), S(27),
                                               S(28), S(29), S(30), S(31), S(24), 0};
const t_hee_BlockNameId WapResetRegion[] = {S(19), S(20), S(21), S(22), 0};
const t_hee_BlockNameId MVTResetRegion[MVT_RESET_REGION_SIZE] = {
    S(4), S(7), S(9), S(24), S(11), S(15), S(17), S(26), S(27), S(28), S(29), S(30), S(31), S(19), S(20), S(21), S(22)};
const t_hee_BlockNameId FullResetRegion[] = {S(9),  S(11), S(15), S(17), S(26), S(27), S(28), S(29), S(30),
                                             S(31), S(4),  S(19), S(20), S(21), S(22), S(16), S(24), 0};
const t_hee_BlockNameId FullsectionResetRegion[] = {S(2),  S(16), S(13), S(4),  S(3),  S(7),  S(1),  S(10), S(23),
                                                    S(24), S(9),  S(11), S(15), S(17), S(26), S(27), S(28), S(29),
                                                    S(30), S(31), S(19), S(20), S(21), S(22), S(24), 0};
