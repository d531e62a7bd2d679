// The number check of fixed-dialling mode: whether a dialled number, a supplementary-
// service string, a USSD string or an SMS's two addresses are allowed by the FDN list.
#include <cstring>
#include <string_view>

#include "spd/spd_storage.h"
#include "spd_internal.h"

namespace {

// The shortest FDN number that the text begins with, '?' matching any character on
// either side; 0 when none.
u8 fdn_match(std::string_view text) {
  const t_spd_ListConfig& c = a_spd_ListConfig[SPD_FDN];
  u8 best = 0;
  for (u8 rec = 1; rec <= c.v_VisibleSize; ++rec) {
    const u8* r = spd4_RecordAddress(SPD_FDN, rec);
    if (r == nullptr || r[SPD_OFF_NAME_INFO] == 0xFF) continue;
    char buf[1 + SPD_MAX_DIGITS];
    const std::string_view number = spd_FullNumber(r, buf);
    if (number.empty() || number.size() > text.size()) continue;
    bool equal = true;
    for (size_t i = 0; i < number.size() && equal; ++i)
      equal = number[i] == text[i] || number[i] == '?' || text[i] == '?';
    if (equal && (best == 0 || number.size() < best)) best = u8(number.size());
  }
  return best;
}

}  // namespace

u8 spd4_CheckPhoneNumber(bool fdn_on, u8 type, u8 ussd_type, const char* first, const char* second, u8* match_len) {
  *match_len = 0;
  if (!fdn_on || (type == SPD_CHECK_USSD && ussd_type == 1)) return 0;
  if (a_spd_ListConfig[SPD_FDN].v_InitFlag != SPD_FLAG_READY) return SPD_CAUSE_FDN_NOT_READY;
  const std::string_view a = first != nullptr ? std::string_view(first) : std::string_view();
  const u8 m = fdn_match(a);
  if (m == 0) return SPD_CAUSE_NOT_IN_FDN;
  if (type == SPD_CHECK_SMS) {
    // The service centre passed; the destination must pass too.
    const std::string_view b = second != nullptr ? std::string_view(second) : std::string_view();
    const u8 m2 = fdn_match(b);
    if (m2 == 0) return SPD_CAUSE_NOT_IN_FDN;
    *match_len = m2;
    return 0;
  }
  *match_len = m;
  return 0;
}
