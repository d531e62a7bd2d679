// The router's builders of outgoing CC messages: SETUP and EMERGENCY SETUP from the
// supervisor's request, the speech bearer capability from the configured codecs, and the
// other call control messages of a transaction.
#include <cstring>

#include "cmr_internal.h"
#include "storage/param.h"

namespace {

constexpr u8 a_cmr_Codec_Mapping_Table[6] = {0, 1, 2, 0xFF, 4, 5};

struct Writer {
  u8* p;
  u16 room, n = 0;
  bool over = false;
  void byte(u8 b) {
    if (n < room) {
      p[n++] = b;
    } else {
      over = true;
    }
  }
  void bytes(const u8* b, u16 len) {
    for (u16 i = 0; i < len; ++i) byte(b[i]);
  }
  // A type-length-value element from a CAPI parameter (its length byte first).
  void tlv(u8 iei, const u8* param) {
    if (param == nullptr || param[0] == 0) return;
    byte(iei);
    bytes(param, u16(param[0] + 1));
  }
};

u32 codec_word() {
  const u8* block = hfd2_30ReadBlockNameInRamImage(0x0704);
  if (block == nullptr) return 0x99999;
  return u32(block[0]) | u32(block[1]) << 8 | u32(block[2]) << 16;
}

// The bearer capability list parameter {length, repeat, length1, octets1, length2, octets2}
// as elements: two of them behind the repeat indicator.
void bearer_list(Writer& w, const u8* list, bool line2, bool ctm) {
  if (list == nullptr || list[0] < 2 || list[2] == 0) {
    u8 bc[8];
    const u8 n = cmr09_FillBearerIE(bc, true, line2, ctm);
    w.byte(0x04);
    w.byte(n);
    w.bytes(bc, n);
    return;
  }
  const u8 repeat = list[1];
  const u8* first = list + 2;
  const u8* second = first + 1 + first[0];
  const bool two = repeat != 0 && second < list + 1 + list[0] && second[0] != 0;
  if (two) w.byte(u8(0xD0 | (repeat & 0x0F)));
  for (const u8* bc : {first, two ? second : nullptr}) {
    if (bc == nullptr) continue;
    w.byte(0x04);
    w.byte(bc[0]);
    for (u8 i = 0; i < bc[0]; ++i) {
      u8 b = bc[1 + i];
      if (i == 0 && (b & 0x07) <= 0x06 && ((b & 0x07) == 0 || (b & 0x07) == 6)) b = u8((b & 0xF8) | (line2 ? 6 : 0));
      if (i == 1 && ctm && (bc[1] & 0x80) == 0) b = u8(b | 0x20);
      w.byte(b);
    }
  }
}

// A list parameter of compatibilities (low or high layer) {length, repeat, l1, c1, l2, c2}.
void compat_list(Writer& w, u8 iei, const u8* list) {
  if (list == nullptr || list[0] < 2 || list[2] == 0) return;
  const u8 repeat = list[1];
  const u8* first = list + 2;
  const u8* second = first + 1 + first[0];
  const bool two = repeat != 0 && second < list + 1 + list[0] && second[0] != 0;
  if (two) w.byte(u8(0xD0 | (repeat & 0x0F)));
  w.tlv(iei, first);
  if (two) w.tlv(iei, second);
}

}  // namespace

u8 cmr09_FillBearerIE(u8* out, bool mobile_originated, bool line2, bool ctm) {
  const u32 word = codec_word();
  u8 versions[5];
  u8 count = 0;
  for (u8 i = 0; i < 5; ++i) {
    const u8 v = u8((word >> (4 * i)) & 0x0F);
    if (v == 9) break;
    u8 sv = v < sizeof a_cmr_Codec_Mapping_Table ? a_cmr_Codec_Mapping_Table[v] : 0xFF;
    if (sv == 0xFF || sv == 3) {
      cmr_Report(0x08091101);
      sv = 0;
    }
    versions[count++] = sv;
  }
  int hr = -1, fr = -1;
  for (u8 i = 0; i < count; ++i) {
    if (versions[i] == 1 && hr < 0) hr = i;
    if (versions[i] == 0 && fr < 0) fr = i;
  }
  u8 rcr = 0x20;
  if (hr >= 0 && fr >= 0) rcr = hr < fr ? 0x40 : 0x60;
  out[0] = u8((count == 0 ? 0x80 : 0) | rcr | (line2 ? 6 : 0));
  for (u8 i = 0; i < count; ++i) {
    u8 b = versions[i] & 0x0F;
    if (i == 0 && mobile_originated && ctm) b |= 0x20;
    if (i + 1 == count) b |= 0x80;
    out[1 + i] = b;
  }
  return u8(count + 1);
}

u16 cmr09_buildSetupReq(u8 ti, const t_guf_DecodeTable& t, u8* out, u16 room) {
  Writer w{out, room};
  w.byte(u8(ti << 4 | 3));
  w.byte(0x05);
  const u8* line = guf3_3CapiGetParameter(12, &t);
  const u8* ctm = guf3_3CapiGetParameter(11, &t);
  bearer_list(w, guf3_3CapiGetParameter(0, &t), line != nullptr && line[0] >= 1 && line[1] == 2,
              ctm != nullptr && ctm[0] == 1);
  const u8* cug = guf3_3CapiGetParameter(1, &t);
  bool facility = false;
  if (cug != nullptr && cug[0] >= 1) {
    // The forward CUG information invoke: {suppress flags, index high, index low}.
    u8 arg[12];
    u8 n = 0;
    if (cug[0] >= 3) {
      arg[n++] = 0x80;
      arg[n++] = 2;
      arg[n++] = cug[2];
      arg[n++] = cug[3];
    }
    if ((cug[1] & 1) != 0) {
      arg[n++] = 0x81;
      arg[n++] = 0;
    }
    if ((cug[1] & 2) != 0) {
      arg[n++] = 0x82;
      arg[n++] = 0;
    }
    const u8 comp_len = u8(3 + 3 + 2 + n);
    w.byte(0x1C);
    w.byte(u8(comp_len + 2));
    w.byte(0xA1);
    w.byte(comp_len);
    w.bytes(reinterpret_cast<const u8*>("\x02\x01\x01\x02\x01\x78"), 6);
    w.byte(0x30);
    w.byte(n);
    w.bytes(arg, n);
    facility = true;
  }
  w.tlv(0x5D, guf3_3CapiGetParameter(2, &t));
  w.tlv(0x5E, guf3_3CapiGetParameter(3, &t));
  w.tlv(0x6D, guf3_3CapiGetParameter(4, &t));
  compat_list(w, 0x7C, guf3_3CapiGetParameter(5, &t));
  compat_list(w, 0x7D, guf3_3CapiGetParameter(6, &t));
  if (facility) w.bytes(reinterpret_cast<const u8*>("\x7f\x01\x00"), 3);
  const u8* clir = guf3_3CapiGetParameter(9, &t);
  if (clir != nullptr && clir[0] >= 1 && (clir[1] == 0xA1 || clir[1] == 0xA2)) w.byte(clir[1]);
  // CC capabilities: DTMF supported, no multiple bearers.
  w.bytes(reinterpret_cast<const u8*>("\x15\x02\x01\x00"), 4);
  const u8* stream = guf3_3CapiGetParameter(10, &t);
  if (stream != nullptr && stream[0] >= 1) {
    w.byte(0x2D);
    w.byte(1);
    w.byte(stream[1]);
  }
  return w.over ? 0 : w.n;
}

u16 cmr09_buildSetupEmergencyReq(u8 ti, u8* out, u16 room) {
  Writer w{out, room};
  w.byte(u8(ti << 4 | 3));
  w.byte(0x0E);
  u8 bc[8];
  const u8 n = cmr09_FillBearerIE(bc, true, false, false);
  w.byte(0x04);
  w.byte(n);
  w.bytes(bc, n);
  return w.over ? 0 : w.n;
}

void cmr10_10CreateEntireMsg(u8 inst, u8 type, const T_cc_MsgExtra& x) {
  u8 buf[260];
  Writer w{buf, sizeof buf};
  if (type == 0x05 || type == 0x0E) {
    w.bytes(x.p_Raw, x.v_RawLength);
  } else {
    w.byte(u8(a_cm_process_trans_id[inst] << 4 | 3));
    w.byte(type);
    switch (type) {
      case 0x08:  // CALL CONFIRMED
        if (x.p_Bearer != nullptr && x.v_BearerLength != 0) {
          w.byte(0x04);
          w.byte(x.v_BearerLength);
          w.bytes(x.p_Bearer, x.v_BearerLength);
        }
        if (x.v_UserBusy) {
          w.bytes(reinterpret_cast<const u8*>("\x08\x02\xE0\x91"), 4);
        }
        w.bytes(reinterpret_cast<const u8*>("\x15\x02\x01\x00"), 4);
        break;
      case 0x25:  // DISCONNECT
      case 0x3D:  // STATUS
      case 0x13:  // MODIFY REJECT
        if (type == 0x13) {
          w.byte(x.v_BearerLength);
          w.bytes(x.p_Bearer, x.v_BearerLength);
        }
        w.byte(2);
        w.byte(0xE0);
        w.byte(u8(0x80 | x.v_Cause));
        if (type == 0x25 && x.p_Facility != nullptr) {
          w.byte(0x1C);
          w.byte(x.v_FacilityLength);
          w.bytes(x.p_Facility, x.v_FacilityLength);
          w.bytes(reinterpret_cast<const u8*>("\x7f\x01\x00"), 3);
        }
        if (type == 0x3D) {
          w.byte(u8(0xC0 | (x.v_CallState & 0x3F)));  // the call state, coded as GSM
          const u8 hold = s_cm_inst_list.a_Hold[inst], mpty = s_cm_inst_list.a_Mpty[inst];
          if (x.v_CallState == 10 && (hold != 0 || mpty != 0)) {
            w.byte(0x24);
            w.byte(1);
            w.byte(u8(0x80 | hold << 2 | mpty));
          }
        }
        break;
      case 0x2D:  // RELEASE
      case 0x2A:  // RELEASE COMPLETE
        w.byte(0x08);
        w.byte(2);
        w.byte(0xE0);
        w.byte(u8(0x80 | x.v_Cause));
        break;
      case 0x35:  // START DTMF
        w.byte(0x2C);
        w.byte(x.v_Keypad);
        break;
      case 0x3A:  // FACILITY
        w.byte(x.v_FacilityLength);
        w.bytes(x.p_Facility, x.v_FacilityLength);
        if (x.p_Facility != nullptr && x.p_Facility[0] == 0xA1) w.bytes(reinterpret_cast<const u8*>("\x7f\x01\x00"), 3);
        break;
      case 0x1F:  // MODIFY COMPLETE
        w.byte(x.v_BearerLength);
        w.bytes(x.p_Bearer, x.v_BearerLength);
        break;
      case 0x18:  // HOLD
        s_cm_inst_list.a_Hold[inst] = 1;
        break;
      case 0x1C:  // RETRIEVE
        s_cm_inst_list.a_Hold[inst] = 3;
        break;
      default: break;  // ALERTING, CONNECT, CONNECT ACKNOWLEDGE, STOP DTMF: the header alone
    }
  }
  if (w.over || w.n == 0) {
    cmr_Report(0x080A1001);
    return;
  }
  cmr_MmData(CC_PROCESS, inst, buf, w.n);
}
