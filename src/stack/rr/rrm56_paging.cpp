// Paging requests of the CCCH matched against the handset's identities: the IMSI and the
// TMSI RR was given. Types 1 (two identities of any kind), 2 (two TMSIs and one identity)
// and 3 (four TMSIs). Every identity is read inside the 23-octet block: a length that
// would pass its end makes the identity not ours.
#include <cstring>

#include "rrm_l1req.h"
#include "rrm_states.h"
#include "rrm_sysinfo.h"

u8 v_rrm_PagedIdentityType;

namespace {
bool imsi_matches(const u8* value, u8 length) {
  const T_ms_identity& id = v_rrm_MsIdentity;
  return id.imsi_length != 0 && length == id.imsi_length && std::memcmp(value, id.imsi, length) == 0;
}
bool tmsi_matches(const u8* value) {
  const u32 t = u32(value[0]) << 24 | u32(value[1]) << 16 | u32(value[2]) << 8 | value[3];
  return v_rrm_MsIdentity.tmsi != 0xFFFFFFFFu && t == v_rrm_MsIdentity.tmsi;
}
// A mobile identity element's value (`length` octets at `value`, inside the block).
bool identity_matches(const u8* value, u8 length) {
  if (length == 0) return false;
  switch (value[0] & 7) {
    case 1:
      v_rrm_PagedIdentityType = 1;
      return imsi_matches(value, length);
    case 4:
      v_rrm_PagedIdentityType = 4;
      return length == 5 && tmsi_matches(value + 1);
    default: return false;
  }
}
}  // namespace

u8 rrm56_30OurPaging(const u8* b) {
  if (b[1] != 0x06) return 0;
  const u8 end = RRM_SI_BLOCK;
  switch (b[2]) {
    case RRM_PAGING_1: {
      u8 at = 4;
      if (at >= end) return 0;
      u8 len = b[at];
      if (at + 1 + len > end) return 0;
      if (identity_matches(b + at + 1, len)) return 1;
      at = u8(at + 1 + len);
      if (at + 2 <= end && b[at] == 0x17) {
        len = b[at + 1];
        if (at + 2 + len <= end && identity_matches(b + at + 2, len)) return 1;
      }
      return 0;
    }
    case RRM_PAGING_2:
      v_rrm_PagedIdentityType = 4;
      if (tmsi_matches(b + 4) || tmsi_matches(b + 8)) return 1;
      if (b[12] == 0x17 && b[13] <= end - 14 && identity_matches(b + 14, b[13])) return 1;
      return 0;
    case RRM_PAGING_3:
      v_rrm_PagedIdentityType = 4;
      return tmsi_matches(b + 4) || tmsi_matches(b + 8) || tmsi_matches(b + 12) || tmsi_matches(b + 16) ? 1 : 0;
    default:
      return 0;
  }
}

