// The coder of SS components (Invoke, Return Result, Return Error, Reject) carried in
// Facility elements: builders filled from the end of a buffer so that every length is
// known before its tag, and a scanner that checks the BER structure and classifies the
// component for the transaction.
#include <cstring>

#include "cmr_internal.h"

namespace {

// Writes backwards from the end of buf.
struct Back {
  u8* buf;
  u16 room;
  u16 n = 0;
  bool over = false;
  void byte(u8 b) {
    if (n >= room) {
      over = true;
      return;
    }
    buf[room - 1 - n] = b;
    ++n;
  }
  void bytes(const u8* b, u16 len) {
    for (u16 i = len; i > 0; --i) byte(b[i - 1]);
  }
  // Closes a constructed or primitive element whose contents were written since `mark`.
  void close(u8 tag, u16 mark) {
    const u16 len = u16(n - mark);
    if (len > 127) {
      byte(u8(len));
      byte(0x81);
    } else {
      byte(u8(len));
    }
    byte(tag);
  }
  u16 copy_to(u8* out, u16 out_room) const {
    if (over || n > out_room) return 0;
    std::memcpy(out, buf + room - n, n);
    return n;
  }
};

constexpr u16 kRoom = 248;

void ussd_arg(Back& b, u8 dcs, const u8* s, u8 len) {
  const u16 seq = b.n;
  const u16 str = b.n;
  b.bytes(s, len);
  b.close(0x04, str);
  const u16 d = b.n;
  b.byte(dcs);
  b.close(0x04, d);
  b.close(0x30, seq);
}

// ---- scanning ----
struct Tlv {
  u8 tag;
  u16 length;
  const u8* value;
  bool constructed;
};

// One element at p (end at e); 0 when badly structured. Indefinite lengths of constructed
// elements are taken to their end-of-contents octets.
u16 parse_tlv(const u8* p, const u8* e, Tlv* t, u8 depth);

u16 indefinite_length(const u8* v, const u8* e, u8 depth) {
  const u8* at = v;
  while (at + 2 <= e) {
    if (at[0] == 0 && at[1] == 0) return u16(at - v);
    Tlv inner{};
    const u16 used = parse_tlv(at, e, &inner, u8(depth + 1));
    if (used == 0) return 0xFFFF;
    at += used;
  }
  return 0xFFFF;
}

u16 parse_tlv(const u8* p, const u8* e, Tlv* t, u8 depth) {
  if (depth >= 9 || p + 2 > e) return 0;
  t->tag = p[0];
  t->constructed = (p[0] & 0x20) != 0;
  const u8* at = p + 2;
  u16 len = p[1];
  bool indefinite = false;
  if (p[1] == 0x81) {
    if (p + 3 > e) return 0;
    len = p[2];
    at = p + 3;
  } else if (p[1] == 0x80) {
    if (!t->constructed) return 0;
    indefinite = true;
    len = indefinite_length(at, e, depth);
    if (len == 0xFFFF) return 0;
  } else if (p[1] > 0x80) {
    return 0;
  }
  if (at + len + (indefinite ? 2 : 0) > e) return 0;
  // Every element inside a constructed one must be well formed itself.
  if (t->constructed && !indefinite) {
    const u8* c = at;
    while (c < at + len) {
      Tlv inner{};
      const u16 used = parse_tlv(c, at + len, &inner, u8(depth + 1));
      if (used == 0) return 0;
      c += used;
    }
  }
  t->length = len;
  t->value = at;
  return u16(at - p + len + (indefinite ? 2 : 0));
}

bool integer(const Tlv& t, u8* v) {
  if (t.tag != 0x02 || t.length != 1) return false;
  *v = t.value[0];
  return true;
}

// The operation codes the coder knows, by component.
bool known_invoke(u8 op) {
  constexpr u8 k[] = {16, 18, 38, 125, 60, 61, 120, 118, 116};
  for (u8 x : k) {
    if (x == op) return true;
  }
  return false;
}
bool known_result(u8 op) {
  constexpr u8 k[] = {10, 11, 12, 13, 14, 17, 19, 59, 119, 77, 115, 117};
  for (u8 x : k) {
    if (x == op) return true;
  }
  return false;
}
bool known_error(u8 code) {
  constexpr u8 k[] = {13, 17, 20, 34, 37, 9, 12, 21, 27, 30, 35, 36, 38, 43, 71, 72,
                      121, 122, 123, 124, 125, 126, 127, 1, 10, 11, 16, 18, 19, 29, 54};
  for (u8 x : k) {
    if (x == code) return true;
  }
  return false;
}

void take_ussd(const Tlv& arg, t_cmr_Component* out) {
  if (arg.tag != 0x30) return;
  const u8* p = arg.value;
  const u8* e = arg.value + arg.length;
  Tlv dcs{}, str{};
  u16 used = parse_tlv(p, e, &dcs, 1);
  if (used == 0 || dcs.tag != 0x04 || dcs.length != 1) return;
  p += used;
  used = parse_tlv(p, e, &str, 1);
  if (used == 0 || str.tag != 0x04 || str.length > sizeof out->a_Ussd) return;
  out->v_HasUssd = 1;
  out->v_Dcs = dcs.value[0];
  out->v_UssdLength = u8(str.length);
  std::memcpy(out->a_Ussd, str.value, str.length);
}

}  // namespace

u16 cmr08_17FillFacGsm(u8 operation, u8 dcs, const u8* string, u8 string_length, u8* out, u16 room) {
  u8 buf[kRoom];
  Back b{buf, kRoom};
  const u16 comp = b.n;
  if (operation == 59 || operation == 60) {
    ussd_arg(b, dcs, string, string_length);
  } else if (operation == 19) {
    const u16 s = b.n;
    b.bytes(string, string_length);
    b.close(0x16, s);
  }
  const u16 op = b.n;
  b.byte(operation);
  b.close(0x02, op);
  const u16 id = b.n;
  b.byte(1);
  b.close(0x02, id);
  b.close(0xA1, comp);
  return b.copy_to(out, room);
}

u16 cmr08_18FillFacRsp(u8 invoke_id, u8 operation, u8 dcs, const u8* string, u8 string_length, u8* out, u16 room) {
  u8 buf[kRoom];
  Back b{buf, kRoom};
  const u16 comp = b.n;
  const u16 seq = b.n;
  if (operation == 60 || operation == 61) ussd_arg(b, dcs, string, string_length);
  const u16 op = b.n;
  b.byte(operation);
  b.close(0x02, op);
  b.close(0x30, seq);
  const u16 id = b.n;
  b.byte(invoke_id);
  b.close(0x02, id);
  b.close(0xA2, comp);
  return b.copy_to(out, room);
}

u16 cmr08_19FillFacEnd(u8 classification, u8 invoke_id, u8 error_code, u8* out, u16 room) {
  struct Row {
    u8 classification, tag, problem_tag, code;
  };
  constexpr Row rows[] = {
      {153, 0xA3, 0, 72},     {154, 0xA4, 0x82, 1}, {155, 0xA4, 0x83, 1}, {156, 0xA4, 0x80, 1},
      {157, 0xA4, 0x81, 1},   {159, 0xA4, 0x80, 2}, {172, 0xA3, 0, 0},    {183, 0xA4, 0x82, 0},
      {184, 0xA4, 0x83, 0},
  };
  const Row* r = nullptr;
  for (const Row& x : rows) {
    if (x.classification == classification) r = &x;
  }
  if (r == nullptr) {
    cmr_Report(0x08081301);
    return 0;
  }
  u8 buf[32];
  Back b{buf, sizeof buf};
  const u16 comp = b.n;
  const u16 v = b.n;
  b.byte(r->tag == 0xA3 && classification == 172 ? error_code : r->code);
  b.close(r->tag == 0xA3 ? 0x02 : r->problem_tag, v);
  if (classification == 159 || invoke_id == 255) {
    b.byte(0);
    b.byte(0x05);
  } else {
    const u16 id = b.n;
    b.byte(invoke_id);
    b.close(0x02, id);
  }
  b.close(r->tag, comp);
  return b.copy_to(out, room);
}

u8 guf1_6Asn1ScanFacilityComponent(const u8* component, u16 length, u8 carrier, t_cmr_Component* out) {
  *out = t_cmr_Component{};
  out->v_InvokeId = 255;
  out->v_Classification = 159;
  Tlv c{};
  const u16 used = parse_tlv(component, component + length, &c, 0);
  if (used == 0 || used != length || c.tag < 0xA1 || c.tag > 0xA4) return out->v_Classification;
  out->v_Type = c.tag;
  const u8* p = c.value;
  const u8* e = c.value + c.length;
  Tlv t{};
  auto next = [&]() -> bool {
    if (p >= e) return false;
    const u16 n = parse_tlv(p, e, &t, 1);
    if (n == 0) return false;
    p += n;
    return true;
  };
  if (c.tag == 0xA4) {
    if (!next()) return out->v_Classification;
    if (t.tag == 0x02 && t.length == 1) {
      out->v_InvokeId = t.value[0];
    } else if (t.tag != 0x05 || t.length != 0) {
      return out->v_Classification;
    }
    if (!next() || t.tag < 0x80 || t.tag > 0x83 || t.length != 1 || p != e) return out->v_Classification;
    out->v_ProblemTag = t.tag;
    out->v_Code = t.value[0];
    out->v_Classification = carrier == 0 && false ? 158 : 158;
    return out->v_Classification;
  }
  if (!next() || !integer(t, &out->v_InvokeId)) return out->v_Classification;
  if (c.tag == 0xA1) {
    if (!next()) return out->v_Classification;
    if (t.tag == 0x80) {  // the linked identity, read over
      if (!next()) return out->v_Classification;
    }
    if (!integer(t, &out->v_Code)) return out->v_Classification;
    if (next()) take_ussd(t, out);
    if (p != e) return out->v_Classification = 159;
    if (!known_invoke(out->v_Code)) return out->v_Classification = 157;
    if (out->v_Code == 60 || out->v_Code == 61) return out->v_Classification = 16;
    if (out->v_Code == 18) return out->v_Classification = carrier == 1 ? 157 : 165;
    if (out->v_Code == 38) return out->v_Classification = carrier == 1 ? 162 : 157;
    return out->v_Classification = 162;
  }
  if (c.tag == 0xA2) {
    if (carrier == 1) return out->v_Classification = 154;
    if (p == e) return out->v_Classification = 152;  // a result without parameters
    if (!next() || t.tag != 0x30) return out->v_Classification;
    const u8* sp = t.value;
    const u8* se = t.value + t.length;
    Tlv op{};
    const u16 n = parse_tlv(sp, se, &op, 2);
    if (n == 0 || !integer(op, &out->v_Code)) return out->v_Classification;
    sp += n;
    if (sp < se) {
      Tlv arg{};
      if (parse_tlv(sp, se, &arg, 2) == 0) return out->v_Classification;
      if (out->v_Code == 59 || out->v_Code == 60 || out->v_Code == 61) take_ussd(arg, out);
    }
    if (!known_result(out->v_Code)) return out->v_Classification = 154;
    return out->v_Classification = 152;
  }
  // Return Error
  if (carrier == 1) return out->v_Classification = 155;
  if (!next() || !integer(t, &out->v_Code)) return out->v_Classification;
  if (!known_error(out->v_Code)) return out->v_Classification = 155;
  return out->v_Classification = 158;
}
