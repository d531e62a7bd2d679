// Bearer capabilities of the Release 97 and Release 99 forms (see supervisor/upv_numbers.h).
//
// The octets of a bearer capability are named as in 3GPP TS 24.008: 3, 3a, 3b, ...; an
// octet with bit 7 set ends its group, and the next octet starts the next number (4, 5,
// 6, 6a, ...). The Release 99 form adds octets 3d to 3f (speech versions 4 and 5), 6g, and
// user rates and rate adaptions the older form has not.
#include <cstring>

#include "supervisor/upv.h"
#include "upv_internal.h"

namespace {

constexpr u8 kMaxOctets = 15;
constexpr u8 kExtension = 0x80;

struct t_upv_OctetName {
  u8 v_Number;  // 3, 4, 5, ...
  u8 v_Letter;  // 0 none, 1 'a', 2 'b', ...
};

bool empty(const t_upv_Bc* b) { return b->v_Length == 0 || b->v_Length == 0xFF; }

u32 names_of(const t_upv_Bc* b, t_upv_OctetName* names) {
  if (empty(b)) return 0;
  const u32 n = b->v_Length < kMaxOctets ? b->v_Length : kMaxOctets;
  u8 number = 3, letter = 0;
  for (u32 i = 0; i < n; ++i) {
    names[i] = t_upv_OctetName{number, letter};
    if ((b->a_Contents[i] & kExtension) != 0) {
      ++number;
      letter = 0;
    } else {
      ++letter;
    }
  }
  return n;
}

bool is(const t_upv_OctetName& name, u8 number, u8 letter) { return name.v_Number == number && name.v_Letter == letter; }

// A bearer of more than 15 octets keeps 15, the last ending its group.
void cut(t_upv_Bc* b) {
  if (!empty(b) && b->v_Length > kMaxOctets) {
    b->v_Length = kMaxOctets;
    b->a_Contents[kMaxOctets - 1] = static_cast<u8>(b->a_Contents[kMaxOctets - 1] | kExtension);
  }
}

// An older octet as the newer form codes it, and the bits in which the two forms may
// differ (the newer keeps its own there).
struct t_upv_Converted {
  u8 v_Value;
  u8 v_Mask;
};
t_upv_Converted to_r99(const t_upv_OctetName& name, u8 v) {
  if (is(name, 5, 0)) {
    const u8 rate = v & 0x07;
    return {static_cast<u8>(rate >= 2 && rate <= 5 ? (v & ~0x07) | 1 : v), 0x07};
  }
  if (is(name, 6, 1)) return {static_cast<u8>((v & 0x0F) == 7 ? (v & ~0x0F) | 2 : v), 0x0F};
  if (is(name, 6, 3)) return {static_cast<u8>((v & 0x1F) == 4 ? (v & ~0x1F) | 3 : v), 0x1F};
  if (is(name, 6, 6)) return {v, kExtension};
  return {v, 0};
}

void set(t_upv_Bc* b, const u8* octets, u32 n) {
  upv3_72ResetBearer(b);
  b->v_Length = static_cast<u8>(n);
  std::memcpy(b->a_Contents, octets, n);
}

void create_r97(t_upv_Bc* r97, const t_upv_Bc* r99) {
  t_upv_OctetName names[kMaxOctets];
  const u32 n = names_of(r99, names);
  u8 out[kMaxOctets];
  u32 k = 0;
  for (u32 i = 0; i < n; ++i) {
    const t_upv_OctetName& name = names[i];
    if ((name.v_Number == 3 && name.v_Letter >= 4) || is(name, 6, 7)) continue;  // 3d..3f, 6g
    u8 v = r99->a_Contents[i];
    if (name.v_Number == 3 && name.v_Letter >= 1 && name.v_Letter <= 3) {
      const u8 speech = v & 0x0F;
      if (speech == 4) v = static_cast<u8>((v & ~0x0F) | 2);
      if (speech == 5) v = static_cast<u8>((v & ~0x0F) | 1);
      if (name.v_Letter == 3) v |= kExtension;
    }
    if (is(name, 5, 1)) v = static_cast<u8>(v & ~0x18);
    if (is(name, 6, 4)) {
      const u8 rate = v & 0x1F;
      if (rate >= 9 && rate <= 11) v = static_cast<u8>((v & ~0x1F) | 4);
    }
    if (is(name, 6, 6)) v |= kExtension;
    out[k++] = v;
  }
  set(r97, out, k);
}

void create_r99(const t_upv_Bc* r97, t_upv_Bc* r99) {
  t_upv_OctetName names[kMaxOctets];
  const u32 n = names_of(r97, names);
  u8 out[kMaxOctets];
  for (u32 i = 0; i < n; ++i) out[i] = to_r99(names[i], r97->a_Contents[i]).v_Value;
  set(r99, out, n);
}

// The newer bearer follows the older: each older octet, converted, replaces the newer's
// octet of the same name outside the bits where the forms may differ; an older octet the
// newer lacks is added, a newer octet of no older name is dropped, except the octets after
// 6f (6g on), which stay with 6f's extension bit cleared. True when nothing differed.
bool compare_and_adjust(const t_upv_Bc* r97, t_upv_Bc* r99) {
  t_upv_OctetName old_names[kMaxOctets], new_names[kMaxOctets];
  const u32 n97 = names_of(r97, old_names);
  const u32 n99 = names_of(r99, new_names);
  u8 out[kMaxOctets];
  u32 k = 0;
  bool coherent = true;
  bool used[kMaxOctets] = {};
  for (u32 i = 0; i < n97 && k < kMaxOctets; ++i) {
    const t_upv_Converted c = to_r99(old_names[i], r97->a_Contents[i]);
    u8 v = c.v_Value;
    s32 match = -1;
    for (u32 j = 0; j < n99; ++j) {
      if (new_names[j].v_Number == old_names[i].v_Number && new_names[j].v_Letter == old_names[i].v_Letter) match = static_cast<s32>(j);
    }
    if (match < 0) {
      coherent = false;
    } else {
      used[match] = true;
      const u8 mine = r99->a_Contents[match];
      if ((mine & ~c.v_Mask) != (v & ~c.v_Mask)) coherent = false;
      v = static_cast<u8>((v & ~c.v_Mask) | (mine & c.v_Mask));
    }
    out[k++] = v;
    if (is(old_names[i], 6, 6) && match >= 0) {
      // The newer octets after 6f stay, and 6f says more follow.
      u32 extra = 0;
      for (u32 j = static_cast<u32>(match) + 1; j < n99 && new_names[j].v_Number == 6 && k < kMaxOctets; ++j) {
        out[k++] = r99->a_Contents[j];
        used[j] = true;
        ++extra;
      }
      if (extra != 0) out[k - 1 - extra] = static_cast<u8>(out[k - 1 - extra] & ~kExtension);
    }
  }
  for (u32 j = 0; j < n99; ++j) {
    if (!used[j]) coherent = false;
  }
  set(r99, out, k);
  return coherent;
}

}  // namespace

u8 upv3_60GetTransInfoElement(const t_upv_Bc* bearer) {
  if (bearer == nullptr || empty(bearer)) return 0;
  return bearer->a_Contents[0] & 0x07;
}

u8 upv3_62GetBcListType(const t_upv_BcList* list) {
  const u8 both = static_cast<u8>(upv3_60GetTransInfoElement(&list->s_BcList1) | upv3_60GetTransInfoElement(&list->s_BcList2));
  if (list->v_RepeatIndicator == 0) return both;
  if (both == 1 || both == 2) return 0x81;
  if (both == 3) return 0x83;
  return 0xFF;
}

u8 upv3_63GetUserRate(const t_upv_Bc* bearer) {
  if (bearer == nullptr || empty(bearer)) return 0xFF;
  t_upv_OctetName names[kMaxOctets];
  const u32 n = names_of(bearer, names);
  for (u32 i = 0; i < n; ++i) {
    if (is(names[i], 6, 1)) {
      const u8 rate = bearer->a_Contents[i] & 0x07;
      return rate != 0 ? rate : 0xFF;
    }
  }
  return 0xFF;
}

u8 upv3_65BearerIsR97(t_upv_Bc* bearer) {
  if (empty(bearer)) return 1;
  cut(bearer);
  if (bearer->v_Length < 10) return 1;
  t_upv_OctetName names[kMaxOctets];
  const u32 n = names_of(bearer, names);
  for (u32 i = 0; i < n; ++i) {
    const t_upv_OctetName& name = names[i];
    const u8 v = bearer->a_Contents[i];
    if (name.v_Number == 3 && name.v_Letter >= 1 && name.v_Letter <= 3 && ((v & 0x0F) == 4 || (v & 0x0F) == 5)) return 0;
    if (is(name, 5, 1) && (v & 0x18) != 0) return 0;
    if (is(name, 6, 4) && (v & 0x1F) >= 9 && (v & 0x1F) <= 11) return 0;
    if (is(name, 6, 6) && (v & kExtension) == 0) return 0;
  }
  return 1;
}

u8 upv3_64CompareAndCloneBearers(t_upv_Bc* r97, t_upv_Bc* r99, u8 mission) {
  cut(r97);
  cut(r99);
  const bool old_empty = empty(r97);
  const bool new_empty = empty(r99);
  if (old_empty && new_empty) return 1;
  if (old_empty || (!new_empty && mission == UPV_BEARER_CREATE_R97)) {
    create_r97(r97, r99);
    return 0;
  }
  if (new_empty || mission == UPV_BEARER_CREATE_R99) {
    create_r99(r97, r99);
    return 0;
  }
  return compare_and_adjust(r97, r99) ? 1 : 0;
}
