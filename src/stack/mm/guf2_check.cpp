// The checker of received layer-3 messages (see mm/guf_check.h): the message definitions,
// the element definitions, the position lookup tables, the element check routines and the
// walk that checks a message in place.
#include <cstring>

#include "init/defense.h"
#include "kernel/rtk.h"
#include "mm/guf_check.h"

namespace {

// ---- element definitions -------------------------------------------------------------------------
// Formats (bits 0-2) and presence (bits 3-4).
constexpr u8 V = 1, LV = 3, T = 4, TV = 5, TLV = 7;
constexpr u8 M = 0, C = 8, O = 16;
constexpr u8 kFormatMask = 7, kPresenceMask = 24;

// Check routine indices.
enum : u8 {
  F_NO_CHECK, F_CC_BC, F_CC_CAUSE, F_CC_CSTATE, F_CC_CDNBR, F_CC_CGNBR, F_CC_SUBADD, F_CC_LLC, F_CC_KEYFAC,
  F_CC_HLC, F_CC_NOTIF, F_CC_PROGR, F_CC_SIGNAL, F_CC_UUS, F_CC_REPIND, F_CC_CONLEV, F_MM_MIDENT, F_MM_ITYPE,
  F_MM_CKSN, F_CC_CAUSE_OF_NO_CLI,
};

struct t_guf_IeDef {
  u8 v_Iei;
  u8 v_Flags;
  u8 v_Length;  // half octets (V: value; TV: whole element); 0 variable
  u8 v_Check;
};

// Identifiers of the mandatory V elements that have none of their own.
constexpr u8 kMmCause = 0xF0, kMmCksn = 0xF1, kMmSpare = 0xF2, kMmRand = 0xF3, kMmIdType = 0xF4;
constexpr u8 kGmmResult = 0xFF, kGmmStandby = 0xFA, kGmmTimer = 0xFB, kGmmPriority = 0xFC, kGmmSpare = 0xFD,
             kGmmRai = 0xFE, kGmmCause = 0xF9, kGmmIdType = 0xF8, kGmmCipher = 0xF5, kGmmImeisv = 0xF6,
             kGmmAcRef = 0xF7, kGmmDetachType = 0xF4;
constexpr u8 kCcNotif = 0x27, kCcCallState = 0x14, kCcCongestion = 0x0B;

constexpr t_guf_IeDef a_guf_MessageContent[] = {
    // 0 CC SETUP (0..22)
    {0x0D, TV | O, 2, F_CC_REPIND}, {0x04, TLV | C, 0, F_CC_BC}, {0x04, TLV | C, 0, F_CC_BC},
    {0x1C, TLV | C, 0, F_NO_CHECK}, {0x1E, TLV | C, 0, F_CC_PROGR}, {0x34, TV | C, 4, F_CC_SIGNAL},
    {0x5C, TLV | C, 0, F_CC_CGNBR}, {0x5D, TLV | C, 0, F_CC_SUBADD}, {0x5E, TLV | C, 0, F_CC_CDNBR},
    {0x6D, TLV | C, 0, F_CC_SUBADD}, {0x74, TLV | C, 0, F_CC_CDNBR}, {0x75, TLV | C, 0, F_CC_SUBADD},
    {0x0D, TV | O, 2, F_CC_REPIND}, {0x7C, TLV | C, 0, F_CC_LLC}, {0x7C, TLV | C, 0, F_CC_LLC},
    {0x0D, TV | O, 2, F_CC_REPIND}, {0x7D, TLV | C, 0, F_CC_HLC}, {0x7D, TLV | C, 0, F_CC_HLC},
    {0x7E, TLV | C, 0, F_CC_UUS}, {0x08, TV | C, 2, F_NO_CHECK}, {0x19, TLV | C, 0, F_NO_CHECK},
    {0x2F, TLV | C, 0, F_NO_CHECK}, {0x3A, TLV | C, 0, F_CC_CAUSE_OF_NO_CLI},
    // 1 CONNECT (23..27)
    {0x1C, TLV | C, 0, F_NO_CHECK}, {0x1E, TLV | C, 0, F_CC_PROGR}, {0x4C, TLV | C, 0, F_CC_CGNBR},
    {0x4D, TLV | C, 0, F_CC_SUBADD}, {0x7E, TLV | C, 0, F_CC_UUS},
    // 3 CALL PROCEEDING (28..34)
    {0x0D, TV | O, 2, F_CC_REPIND}, {0x04, TLV | C, 0, F_CC_BC}, {0x04, TLV | C, 0, F_CC_BC},
    {0x1C, TLV | C, 0, F_NO_CHECK}, {0x1E, TLV | C, 0, F_CC_PROGR}, {0x08, TV | C, 2, F_NO_CHECK},
    {0x2F, TLV | C, 0, F_NO_CHECK},
    // 4 PROGRESS (35..36)
    {0x1E, LV | M, 0, F_CC_PROGR}, {0x7E, TLV | C, 0, F_CC_UUS},
    // 5 ALERTING (37..39)
    {0x1C, TLV | C, 0, F_NO_CHECK}, {0x1E, TLV | C, 0, F_CC_PROGR}, {0x7E, TLV | C, 0, F_CC_UUS},
    // 6 NOTIFY (40)
    {kCcNotif, V | M, 2, F_CC_NOTIF},
    // 7 DISCONNECT (41..44)
    {0x08, LV | M, 0, F_CC_CAUSE}, {0x1C, TLV | C, 0, F_NO_CHECK}, {0x1E, TLV | C, 0, F_CC_PROGR},
    {0x7E, TLV | C, 0, F_CC_UUS},
    // 8 RELEASE (45..48)
    {0x08, TLV | C, 0, F_CC_CAUSE}, {0x08, TLV | C, 0, F_CC_CAUSE}, {0x1C, TLV | C, 0, F_NO_CHECK},
    {0x7E, TLV | C, 0, F_CC_UUS},
    // 9 RELEASE COMPLETE (49..51)
    {0x08, TLV | C, 0, F_CC_CAUSE}, {0x1C, TLV | C, 0, F_NO_CHECK}, {0x7E, TLV | C, 0, F_CC_UUS},
    // 10 FACILITY (52)
    {0x1C, LV | M, 0, F_NO_CHECK},
    // 11 START DTMF ACKNOWLEDGE (53)
    {0x2C, TV | C, 4, F_CC_KEYFAC},
    // 12 START DTMF REJECT (54)
    {0x08, LV | M, 0, F_CC_CAUSE},
    // 14 MODIFY, 15 MODIFY COMPLETE (55..58)
    {0x04, LV | M, 0, F_CC_BC}, {0x7C, TLV | C, 0, F_CC_LLC}, {0x7D, TLV | C, 0, F_CC_HLC},
    {0xA3, T | C, 2, F_NO_CHECK},
    // 16 MODIFY REJECT (59..62)
    {0x04, LV | M, 0, F_CC_BC}, {0x08, LV | M, 0, F_CC_CAUSE}, {0x7C, TLV | C, 0, F_CC_LLC},
    {0x7D, TLV | C, 0, F_CC_HLC},
    // 18 HOLD REJECT, 20 RETRIEVE REJECT (63)
    {0x08, LV | M, 0, F_CC_CAUSE},
    // 21 STATUS (64..66)
    {0x08, LV | M, 0, F_CC_CAUSE}, {kCcCallState, V | M, 2, F_CC_CSTATE}, {0x24, TLV | C, 0, F_NO_CHECK},
    // 23 CONGESTION CONTROL (67..68)
    {kCcCongestion, TV | M, 2, F_CC_CONLEV}, {0x08, TLV | C, 0, F_CC_CAUSE},
    // 24 SS REGISTER (69)
    {0x1C, TLV | C, 0, F_NO_CHECK},
    // 25 SS FACILITY (70)
    {0x1C, LV | M, 0, F_NO_CHECK},
    // 26 SS RELEASE COMPLETE (71..73)
    {0x08, TLV | C, 0, F_NO_CHECK}, {0x1C, TLV | C, 0, F_NO_CHECK}, {0x7E, TLV | C, 0, F_NO_CHECK},
    // 27 LOCATION UPDATING ACCEPT (74..78)
    {0x13, V | M, 10, F_NO_CHECK}, {0x17, TLV | C, 0, F_MM_MIDENT}, {0xA1, T | C, 2, F_NO_CHECK},
    {0xA2, T | C, 2, F_NO_CHECK}, {0x4A, TLV | C, 0, F_NO_CHECK},
    // 28 LOCATION UPDATING REJECT, 34 CM SERVICE REJECT, 35 MM STATUS, 36 ABORT (79)
    {kMmCause, V | M, 2, F_NO_CHECK},
    // 29 AUTHENTICATION REQUEST (80..83)
    {kMmCksn, V | M, 1, F_MM_CKSN}, {kMmSpare, V | M, 1, F_NO_CHECK}, {kMmRand, V | M, 32, F_NO_CHECK},
    {0x20, TLV | C, 0, F_NO_CHECK},
    // 31 IDENTITY REQUEST (84..85)
    {kMmIdType, V | M, 1, F_MM_ITYPE}, {kMmSpare, V | M, 1, F_NO_CHECK},
    // 32 TMSI REALLOCATION COMMAND (86..87)
    {0x13, V | M, 10, F_NO_CHECK}, {0x17, LV | M, 0, F_MM_MIDENT},
    // 37 MM INFORMATION, 48 GMM INFORMATION (88..93)
    {0x43, TLV | C, 0, F_NO_CHECK}, {0x45, TLV | C, 0, F_NO_CHECK}, {0x46, TV | C, 4, F_NO_CHECK},
    {0x47, TV | C, 16, F_NO_CHECK}, {0x48, TLV | C, 0, F_NO_CHECK}, {0x49, TLV | C, 0, F_NO_CHECK},
    // 38 ATTACH ACCEPT (94..107)
    {kGmmResult, V | M, 1, F_NO_CHECK}, {kGmmStandby, V | M, 1, F_NO_CHECK}, {kGmmTimer, V | M, 2, F_NO_CHECK},
    {kGmmPriority, V | M, 1, F_NO_CHECK}, {kGmmSpare, V | M, 1, F_NO_CHECK}, {kGmmRai, V | M, 12, F_NO_CHECK},
    {0x19, TV | C, 8, F_NO_CHECK}, {0x17, TV | C, 4, F_NO_CHECK}, {0x18, TLV | C, 0, F_NO_CHECK},
    {0x23, TLV | C, 0, F_MM_MIDENT}, {0x25, TV | C, 4, F_NO_CHECK}, {0x2A, TLV | C, 0, F_NO_CHECK},
    {0x8C, T | C, 2, F_NO_CHECK}, {0x4A, TLV | C, 0, F_NO_CHECK},
    // 39 ATTACH REJECT (108..109)
    {kGmmCause, V | M, 2, F_NO_CHECK}, {0x2A, TLV | C, 0, F_NO_CHECK},
    // 40 GMM STATUS (110)
    {kGmmCause, V | M, 2, F_NO_CHECK},
    // 41 ROUTING AREA UPDATE ACCEPT (111..124)
    {kGmmStandby, V | M, 1, F_NO_CHECK}, {kGmmResult, V | M, 1, F_NO_CHECK}, {kGmmTimer, V | M, 2, F_NO_CHECK},
    {kGmmRai, V | M, 12, F_NO_CHECK}, {0x19, TV | C, 8, F_NO_CHECK}, {0x18, TLV | C, 0, F_NO_CHECK},
    {0x23, TLV | C, 0, F_MM_MIDENT}, {0x26, TLV | C, 0, F_NO_CHECK}, {0x17, TV | C, 4, F_NO_CHECK},
    {0x25, TV | C, 4, F_NO_CHECK}, {0x2A, TLV | C, 0, F_NO_CHECK}, {0x8C, T | C, 2, F_NO_CHECK},
    {0x4A, TLV | C, 0, F_NO_CHECK}, {0x4A, TLV | C, 0, F_NO_CHECK},
    // 42 ROUTING AREA UPDATE REJECT (125..128)
    {kGmmCause, V | M, 2, F_NO_CHECK}, {kGmmStandby, V | M, 1, F_NO_CHECK}, {kGmmSpare, V | M, 1, F_NO_CHECK},
    {0x2A, TLV | C, 0, F_NO_CHECK},
    // 43 GMM IDENTITY REQUEST (129..130)
    {kGmmIdType, V | M, 1, F_MM_ITYPE}, {kGmmStandby, V | M, 1, F_NO_CHECK},
    // 44 AUTHENTICATION AND CIPHERING REQUEST (131..136)
    {kGmmCipher, V | M, 1, F_NO_CHECK}, {kGmmImeisv, V | M, 1, F_NO_CHECK}, {kGmmStandby, V | M, 1, F_NO_CHECK},
    {kGmmAcRef, V | M, 1, F_NO_CHECK}, {0x21, TV | C, 34, F_NO_CHECK}, {0x08, TV | C, 2, F_MM_CKSN},
    // 45 DETACH ACCEPT (137..138)
    {kGmmStandby, V | M, 1, F_NO_CHECK}, {kGmmSpare, V | M, 1, F_NO_CHECK},
    // 46 DETACH REQUEST (139..141)
    {kGmmDetachType, V | M, 1, F_NO_CHECK}, {kGmmStandby, V | M, 1, F_NO_CHECK}, {0x25, TV | C, 4, F_NO_CHECK},
    // 47 P-TMSI REALLOCATION COMMAND (142..146)
    {0x18, LV | M, 0, F_NO_CHECK}, {kGmmRai, V | M, 12, F_NO_CHECK}, {kGmmStandby, V | M, 1, F_NO_CHECK},
    {kGmmSpare, V | M, 1, F_NO_CHECK}, {0x19, TV | C, 8, F_NO_CHECK},
};

// {message type, first element, last element, spare}; 255: no element.
struct t_guf_MsgDef {
  u8 v_Type, v_First, v_Last, v_Spare;
};
constexpr u8 kNone = 255;
constexpr t_guf_MsgDef a_guf_MessageType[] = {
    {0x05, 0, 22, 0},       {0x07, 23, 27, 0},      {0x0F, kNone, kNone, 0}, {0x02, 28, 34, 0},
    {0x03, 35, 36, 0},      {0x01, 37, 39, 0},      {0x3E, 40, 40, 0},       {0x25, 41, 44, 0},
    {0x2D, 45, 48, 0},      {0x2A, 49, 51, 0},      {0x3A, 52, 52, 0},       {0x36, 53, 53, 0},
    {0x37, 54, 54, 0},      {0x32, kNone, kNone, 0}, {0x17, 55, 58, 0},      {0x1F, 55, 58, 0},
    {0x13, 59, 62, 0},      {0x19, kNone, kNone, 0}, {0x1A, 63, 63, 0},      {0x1D, kNone, kNone, 0},
    {0x1E, 63, 63, 0},      {0x3D, 64, 66, 0},      {0x34, kNone, kNone, 0}, {0x39, 67, 68, 0},
    // SS
    {0x3B, 69, 69, 0},      {0x3A, 70, 70, 0},      {0x2A, 71, 73, 0},
    // MM
    {0x02, 74, 78, 0},      {0x04, 79, 79, 0},      {0x12, 80, 83, 0},       {0x11, kNone, kNone, 0},
    {0x18, 84, 85, 0},      {0x1A, 86, 87, 0},      {0x21, kNone, kNone, 0}, {0x22, 79, 79, 0},
    {0x31, 79, 79, 0},      {0x29, 79, 79, 0},      {0x32, 88, 93, 0},
    // GMM
    {0x02, 94, 107, 0},     {0x04, 108, 109, 0},    {0x20, 110, 110, 0},     {0x09, 111, 124, 0},
    {0x0B, 125, 128, 0},    {0x15, 129, 130, 0},    {0x12, 131, 136, 0},     {0x06, 137, 138, 0},
    {0x05, 139, 141, 0},    {0x10, 142, 146, 0},    {0x21, 88, 93, 0},
};
static_assert(sizeof a_guf_MessageType / sizeof a_guf_MessageType[0] == 49, "49 message definitions");

constexpr u8 a_guf_cm_MMCC_IEI_loc_lookup_table[] = {0x04, 0x14, 0x1C, 0x5D, 0x5E, 0x6D, 0x7C, 0x7D, 0x7E,
                                                      0x1E, 0x34, 0x5C, 0x08, 0x27, 0x2C, 0x4C, 0x4D, 0x0B,
                                                      0xA3, 0x74, 0x75, 0x08, 0x19, 0x2F, 0x3A};
constexpr u8 a_guf_mma_MM_IEI_loc_lookup_table[] = {0x17, 0xA1, 0x13, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xA2,
                                                     0x20, 0x4A, 0x43, 0x45, 0x46, 0x47, 0x48, 0x49};
constexpr u8 a_guf_gmm_MM_IEI_loc_lookup_table[] = {0xFF, 0x23, 0x4A, 0x17, 0x18, 0x19, 0x2A, 0x25, 0x8C, 0xFA,
                                                     0xFB, 0xFC, 0xFD, 0xFE, 0xF9, 0x26, 0xF8, 0xF5, 0xF6, 0xF7,
                                                     0x21, 0x08, 0xF4, 0x43, 0x45, 0x46, 0x47, 0x48, 0x49};
constexpr u8 a_guf_sse_MMSS_IEI_loc_lookup_table[] = {0x08, 0x1C, 0x7E};

struct t_guf_Protocol {
  u8 v_Pd, v_First, v_Last;
  const u8* p_Lookup;
  u8 v_LookupLength;
};
constexpr t_guf_Protocol kProtocols[] = {
    {3, 0, 23, a_guf_cm_MMCC_IEI_loc_lookup_table, sizeof a_guf_cm_MMCC_IEI_loc_lookup_table},
    {5, 27, 37, a_guf_mma_MM_IEI_loc_lookup_table, sizeof a_guf_mma_MM_IEI_loc_lookup_table},
    {8, 38, 48, a_guf_gmm_MM_IEI_loc_lookup_table, sizeof a_guf_gmm_MM_IEI_loc_lookup_table},
    {11, 24, 26, a_guf_sse_MMSS_IEI_loc_lookup_table, sizeof a_guf_sse_MMSS_IEI_loc_lookup_table},
};

// ---- element check routines: the value of a V or TV element (a half-octet value in the
// low half), the length octet of an LV or TLV one; 1 when the content is wrong --------------
t_guf_CheckState a_guf_States[3];

t_guf_CheckState& st() { return *guf2_State(); }

u8 ext_missing(const u8* v, u8 n, u8 from) {
  // From octet `from`, octets follow while bit 8 is clear; the last must have it set.
  u8 i = from;
  while (i < n && (v[i] & 0x80) == 0) ++i;
  return i >= n ? 1 : 0;
}

u8 guf2_40Eval(const u8*) { return 0; }

u8 data_part_wrong(const u8* v, u8 n, u8 i) {
  // Octets 4 to 7 of a bearer capability or low layer compatibility, from index i.
  if (i < n) {  // octet 4
    const u8 o = v[i];
    if ((o & 0x01) != 0 || (o & 0x04) != 0) return 1;
    const u8 structure = u8((o >> 4) & 7);
    if (structure != 0 && structure != 3 && structure != 4) return 1;
    ++i;
  }
  if (i < n) {  // octet 5
    const u8 o = v[i];
    if (((o >> 3) & 3) > 2) return 1;
    const u8 protocol = u8(o & 7);
    if (protocol == 0 || protocol > 6) return 1;
    ++i;
  }
  if (i < n) {  // octet 6
    const u8 o = v[i];
    if ((o & 0x1E) != 0 && (o & 0x1E) != 0x02) return 1;
    const bool more = (o & 0x80) == 0;
    ++i;
    if (more && i < n) {  // 6a
      if ((v[i] & 0x20) != 0 || (v[i] & 0x0F) == 0) return 1;
      const bool more_b = (v[i] & 0x80) == 0;
      ++i;
      if (more_b && i < n) {  // 6b
        const u8 rate = u8((v[i] >> 5) & 3);
        if (rate == 1) return 1;
        const bool more_c = (v[i] & 0x80) == 0;
        ++i;
        if (more_c && i < n) {  // 6c
          const u8 modem = u8(v[i] & 0x1F);
          if (modem > 8) return 1;
          ++i;
        }
      }
    }
  }
  if (i < n) {  // octet 7
    const u8 l2 = u8(v[i] & 0x1F);
    if (l2 != 6 && (l2 < 8 || l2 > 12)) return 1;
  }
  return 0;
}

u8 cc24_02EvalBearerCapab(const u8* p) {
  const u8 n = p[0];
  const u8* v = p + 1;
  if (n == 0) return 1;
  const u8 itc = u8(v[0] & 7);
  if (itc == 4 || itc == 5 || itc == 7) return 1;
  if ((v[0] & 0x08) != 0) return 1;
  if (ext_missing(v, n, 0) != 0) return 1;
  if (itc == 0 || itc == 6) {  // speech, auxiliary speech
    if ((v[0] & 0x80) == 0 && n > 1) {
      const u8 version = u8(v[1] & 0x1F);
      if (version != 6 && (version < 8 || version > 12) && version != 0 && version != 1 && version != 2 &&
          version != 4 && version != 5)
        return 1;
    }
    return 0;
  }
  u8 i = 1;
  while (i < n && (v[i - 1] & 0x80) == 0) ++i;  // past octet 3's extensions
  return data_part_wrong(v, n, i);
}

u8 cc24_03EvalCause(const u8* p) {
  const u8 n = p[0];
  const u8* v = p + 1;
  if (n < 2) return 1;
  const u8 location = u8(v[0] & 0x0F);
  if (location == 6 || location == 8 || location == 9 || location > 10) return 1;
  u8 i = 1;
  if ((v[0] & 0x80) == 0) {  // octet 3a
    const u8 recommendation = u8(v[1] & 0x7F);
    if (recommendation != 0 && recommendation != 1 && recommendation != 3 && recommendation != 4) return 1;
    if ((v[1] & 0x80) == 0) return 1;
    i = 2;
  }
  if (i >= n || (v[i] & 0x80) == 0) return 1;
  st().v_guf_CurrentCause = u8(v[i] & 0x7F);
  return 0;
}

u8 cc24_04EvalCallState(const u8* p) {
  const u8 s = u8(p[0] & 0x3F);
  return s == 5 || (s >= 13 && s <= 18) || (s >= 20 && s <= 25) || s > 27 ? 1 : 0;
}

u8 number_wrong(const u8* p) {
  if (p[0] == 0) return 1;
  const u8 type = u8((p[1] >> 4) & 7);
  const u8 plan = u8(p[1] & 0x0F);
  return type > 4 || plan == 2 || plan == 5 || plan == 6 || plan == 7 || plan > 9 ? 1 : 0;
}
u8 cc24_05EvalCdPtyBcdNbr(const u8* p) { return number_wrong(p); }
u8 cc24_06EvalCgPtyBcdNbr(const u8* p) {
  if (number_wrong(p) != 0) return 1;
  if ((p[1] & 0x80) == 0 && p[0] >= 2 && ((p[2] >> 5) & 3) > 2) return 1;
  return 0;
}
u8 cc24_07EvalPtySubadd(const u8* p) {
  if (p[0] == 0) return 1;
  const u8 type = u8((p[1] >> 4) & 7);
  return type != 0 && type != 2 ? 1 : 0;
}
u8 cc24_09EvalLowLayerComp(const u8* p) {
  const u8 n = p[0];
  const u8* v = p + 1;
  if (n == 0) return 1;
  u8 i = 1;
  while (i < n && (v[i - 1] & 0x80) == 0) ++i;
  return data_part_wrong(v, n, i);
}
u8 cc24_10EvalKeypadFacility(const u8* p) {
  const u8 c = u8(p[0] & 0x7F);
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') || c == '*' || c == '#' ? 0 : 1;
}
u8 cc24_11EvalHighLayerComp(const u8* p) {
  if (p[0] < 2) return 1;
  if ((p[1] & 0x60) != 0) return 1;            // CCITT coding
  return (p[1] & 0x1F) != 0x11 ? 1 : 0;        // first high layer characteristics identification
}
u8 cc24_12EvalNotifIndicat(const u8* p) { return (p[0] & 0x7F) > 2 ? 1 : 0; }
u8 cc24_13EvalProgIndicat(const u8* p) {
  if (p[0] < 2) return 1;
  if (((p[1] >> 5) & 3) != 3) return 1;
  const u8 location = u8(p[1] & 0x0F);
  if (location == 3 || (location >= 6 && location <= 9) || location > 10) return 1;
  if ((p[1] & 0x80) == 0 || (p[2] & 0x80) == 0) return 1;
  st().v_guf_ProgressLocation = location;
  st().v_guf_ProgressDescription = u8(p[2] & 0x7F);
  return 0;
}
u8 cc24_14EvalSignal(const u8* p) { return p[0] <= 8 || p[0] == 0x3F || p[0] == 0x4F ? 0 : 1; }
u8 cc24_15EvalUserUser(const u8* p) {
  if (p[0] == 0) return 1;
  const u8 pd = p[1];
  return pd == 5 || pd == 6 || (pd >= 9 && pd <= 15) || pd == 255 ? 1 : 0;
}
u8 cc24_08EvalRepeatInd(const u8* p) { return (p[0] & 0x0F) != 1 && (p[0] & 0x0F) != 2 ? 1 : 0; }
u8 cc24_62EvalCongestionLevel(const u8* p) { return (p[0] & 0x0F) != 0 && (p[0] & 0x0F) != 15 ? 1 : 0; }
u8 cmm44_10EvalMobileIdentity(const u8* p) {
  if (p[0] == 0) return 1;
  const u8 type = u8(p[1] & 7);
  if (type >= 5) return 1;
  const bool odd = (p[1] & 0x08) != 0;
  if (type == 4) return (p[1] & 0xF0) != 0xF0 ? 1 : 0;
  if ((type == 1 || type == 2 || type == 3) && !odd) return 1;
  return 0;
}
u8 cmm44_11EvalIdentityType(const u8* p) {
  const u8 t = u8(p[0] & 7);
  return t == 0 || t >= 5 ? 1 : 0;
}
u8 cmm44_12EvalCiphKeySequenceNb(const u8* p) { return (p[0] & 7) == 7 ? 1 : 0; }
u8 cc24_17EvalCauseOfNoCli(const u8* p) { return p[0] == 0 || p[1] > 3 ? 1 : 0; }

using t_guf_CheckIe = u8 (*)(const u8*);
constexpr t_guf_CheckIe a_guf_CheckIeFunc[] = {
    guf2_40Eval,           cc24_02EvalBearerCapab,  cc24_03EvalCause,         cc24_04EvalCallState,
    cc24_05EvalCdPtyBcdNbr, cc24_06EvalCgPtyBcdNbr, cc24_07EvalPtySubadd,     cc24_09EvalLowLayerComp,
    cc24_10EvalKeypadFacility, cc24_11EvalHighLayerComp, cc24_12EvalNotifIndicat, cc24_13EvalProgIndicat,
    cc24_14EvalSignal,     cc24_15EvalUserUser,     cc24_08EvalRepeatInd,     cc24_62EvalCongestionLevel,
    cmm44_10EvalMobileIdentity, cmm44_11EvalIdentityType, cmm44_12EvalCiphKeySequenceNb, cc24_17EvalCauseOfNoCli,
};
static_assert(sizeof a_guf_CheckIeFunc / sizeof a_guf_CheckIeFunc[0] == F_CC_CAUSE_OF_NO_CLI + 1);

// ---- the walk --------------------------------------------------------------------------------------
struct Walk {
  u8* msg;
  const t_guf_Protocol* protocol;
  u8 row;
};

void guf6_01CreDiagnosticField(u8 identifier) {
  t_guf_CheckState& s = st();
  if (s.v_guf_DiagnosticLength < GUF_DIAGNOSTICS) s.a_guf_Diagnostic[s.v_guf_DiagnosticLength++] = identifier;
}

bool half_octet_iei(const t_guf_IeDef& d) { return (d.v_Flags & kFormatMask) == TV && d.v_Length == 2; }

u8 slot_of(const Walk& w, const t_guf_IeDef& d) {
  // A half-octet identifier's slot is the last entry with its value (the CC priority after
  // the cause); others the first.
  const u8* t = w.protocol->p_Lookup;
  const u8 n = w.protocol->v_LookupLength;
  if (half_octet_iei(d)) {
    for (u8 i = n; i > 0; --i) {
      if (t[i - 1] == d.v_Iei) return u8(i - 1);
    }
    return GUF_NOT_FOUND;
  }
  return guf2_03SearchLookup(d.v_Iei, t, n);
}

// Removes octets [from, to) and keeps the length.
void guf6_02ExcludeIncorrectIe(u8* msg, u16 to, u16 from) {
  t_guf_CheckState& s = st();
  if (to > s.v_guf_MsgLength) to = s.v_guf_MsgLength;
  if (from >= to) return;
  std::memmove(msg + from, msg + to, s.v_guf_MsgLength - to);
  s.v_guf_MsgLength = u16(s.v_guf_MsgLength - (to - from));
  // Positions inside the removed octets are gone; those after them move down with them.
  for (auto& row : s.a_guf_IEI_offset_table) {
    for (u8 k = 0; k < 3; ++k) {
      if (row[k] == GUF_NOT_FOUND || row[k] < from) continue;
      row[k] = row[k] < to ? GUF_NOT_FOUND : u8(row[k] - (to - from));
    }
  }
}

// Whether the octet matches definition d.
bool matches(u8 octet, const t_guf_IeDef& d) {
  if (half_octet_iei(d)) return (octet >> 4) == (d.v_Iei & 0x0F);
  return octet == d.v_Iei;
}

// Whether the octet's identifier is defined after definition `index` in the row.
bool defined_later(const Walk& w, u8 index, u8 octet) {
  const t_guf_MsgDef& row = a_guf_MessageType[w.row];
  for (u8 i = u8(index + 1); i <= row.v_Last; ++i) {
    const t_guf_IeDef& d = a_guf_MessageContent[i];
    const u8 f = d.v_Flags & kFormatMask;
    if ((f == T || f == TV || f == TLV) && matches(octet, d)) return true;
  }
  return false;
}

void unrecognised(u8 identifier) {
  t_guf_CheckState& s = st();
  s.v_guf_IeUnrecognised = 1;
  guf6_01CreDiagnosticField(identifier);
  if (identifier < 16) s.v_guf_ComprehensionRequired = 1;
}

// Skips CC shift elements at `p`; false when a locking shift ends the walk.
bool guf6_03TestForShift(const Walk& w, u16& p) {
  t_guf_CheckState& s = st();
  while (w.protocol->v_Pd == 3 && p < s.v_guf_MsgLength && (w.msg[p] & 0xF0) == 0x90) {
    if ((w.msg[p] & 0x08) == 0) return false;  // locking shift
    const bool codeset0 = (w.msg[p] & 0x07) == 0;
    ++p;
    if (codeset0 || p >= s.v_guf_MsgLength) continue;
    if ((w.msg[p] & 0x80) != 0) {
      ++p;
    } else {
      p = p + 1 < s.v_guf_MsgLength ? u16(p + 2 + w.msg[p + 1]) : s.v_guf_MsgLength;
    }
  }
  return true;
}

// Runs the check of definition d on the element at octet `at` (its identifier for the
// tagged formats); true when the content is wrong.
bool content_wrong(const Walk& w, const t_guf_IeDef& d, u16 at, u8 nibble) {
  const u8 f = d.v_Flags & kFormatMask;
  u8 value[2] = {nibble, 0};
  const u8* p = w.msg + at;
  if (f == V && d.v_Length == 1) {
    p = value;
  } else if (f == TV && d.v_Length == 2) {
    value[0] = u8(w.msg[at] & 0x0F);
    p = value;
  } else if (f == TV) {
    p = w.msg + at + 1;
  } else if (f == TLV) {
    p = w.msg + at + 1;
  }
  return a_guf_CheckIeFunc[d.v_Check < sizeof a_guf_CheckIeFunc / sizeof a_guf_CheckIeFunc[0] ? d.v_Check : 0](p) != 0;
}

// Looks for definition `index`; returns its position (octet) or 255 when absent.
u8 guf6_15CheckIE(const Walk& w, u8 index) {
  t_guf_CheckState& s = st();
  const t_guf_IeDef& d = a_guf_MessageContent[index];
  const u8 f = d.v_Flags & kFormatMask;
  const u8 presence = d.v_Flags & kPresenceMask;
  const u16 end_half = u16(s.v_guf_MsgLength * 2);
  if (f == V) {
    const u16 h = s.v_guf_ie_start;
    if (u32(h) + d.v_Length > end_half) {
      s.v_guf_IeUnrecognised = 1;
      guf6_01CreDiagnosticField(d.v_Iei);
      s.v_guf_ie_start = end_half;
      return GUF_NOT_FOUND;
    }
    const u16 at = u16(h / 2);
    const u8 nibble = (h & 1) == 0 ? u8(w.msg[at] & 0x0F) : u8(w.msg[at] >> 4);
    if (content_wrong(w, d, at, nibble)) {
      s.v_guf_IeError = 1;
      guf6_01CreDiagnosticField(d.v_Iei);
    }
    s.v_guf_ie_start = u16(h + d.v_Length);
    return u8(at > 0 ? at - 1 : 0);
  }
  u16 p = u16((s.v_guf_ie_start + 1) / 2);
  if (f == LV) {
    if (p >= s.v_guf_MsgLength || p + 1u + w.msg[p] > s.v_guf_MsgLength) {
      s.v_guf_IeUnrecognised = 1;
      guf6_01CreDiagnosticField(d.v_Iei);
      s.v_guf_ie_start = end_half;
      return GUF_NOT_FOUND;
    }
    if (content_wrong(w, d, p, 0)) {
      s.v_guf_IeError = 1;
      guf6_01CreDiagnosticField(d.v_Iei);
    }
    s.v_guf_ie_start = u16((p + 1 + w.msg[p]) * 2);
    return u8(p - 1);
  }
  // Tagged formats: scan.
  for (;;) {
    if (!guf6_03TestForShift(w, p)) {
      s.v_guf_ie_start = u16(s.v_guf_MsgLength * 2);
      return GUF_NOT_FOUND;
    }
    if (p >= s.v_guf_MsgLength) break;
    const u8 octet = w.msg[p];
    if (matches(octet, d)) {
      u16 next;
      if (f == TLV) {
        const u16 room = u16(s.v_guf_MsgLength - p);
        u16 length = p + 1 < s.v_guf_MsgLength ? w.msg[p + 1] : 0;
        if (room < 2) {
          length = 0;
        } else if (length > room - 2) {
          length = u16(room - 2);
          w.msg[p + 1] = u8(length);
        }
        next = u16(p + 2 + length);
        if (length == 0) {
          s.v_guf_ie_start = u16(next * 2 > end_half ? end_half : next * 2);
          return u8(p);
        }
      } else {
        next = u16(p + d.v_Length / 2);
        if (next > s.v_guf_MsgLength) {
          // Cut short: not usable.
          s.v_guf_IeError = 1;
          guf6_01CreDiagnosticField(d.v_Iei);
          guf6_02ExcludeIncorrectIe(w.msg, s.v_guf_MsgLength, p);
          s.v_guf_ie_start = u16(p * 2);
          return GUF_NOT_FOUND;
        }
      }
      if (content_wrong(w, d, p, 0)) {
        s.v_guf_IeError = 1;
        guf6_01CreDiagnosticField(d.v_Iei);
        guf6_02ExcludeIncorrectIe(w.msg, next, p);
        s.v_guf_ie_start = u16(p * 2);
        return GUF_NOT_FOUND;
      }
      s.v_guf_ie_start = u16(next * 2);
      return u8(p);
    }
    const bool single = (octet & 0x80) != 0;
    const bool later = defined_later(w, index, octet);
    if (presence == O || later || single) {
      if (single && !later && presence != O) {
        unrecognised(octet);
        guf6_02ExcludeIncorrectIe(w.msg, u16(p + 1), p);
        continue;
      }
      s.v_guf_ie_start = u16(p * 2);
      return GUF_NOT_FOUND;
    }
    // An element this message does not define here.
    const u16 skip = p + 1 < s.v_guf_MsgLength ? u16(2 + w.msg[p + 1]) : u16(s.v_guf_MsgLength - p);
    unrecognised(octet);
    guf6_02ExcludeIncorrectIe(w.msg, u16(p + skip), p);
  }
  s.v_guf_ie_start = u16(p * 2);
  if (presence == M) {
    s.v_guf_IeUnrecognised = 1;
    guf6_01CreDiagnosticField(d.v_Iei);
  }
  return GUF_NOT_FOUND;
}

// Octets after the last definition.
void guf2_26TestMessageEnd(const Walk& w, u16 from) {
  t_guf_CheckState& s = st();
  u16 p = from;
  while (p < s.v_guf_MsgLength) {
    const u8 octet = w.msg[p];
    if ((octet & 0x80) != 0) {
      ++p;
      continue;
    }
    if (octet < 16) {
      guf6_01CreDiagnosticField(octet);
      s.v_guf_CheckMsgResult = GUF_MSG_UNUSABLE;
      return;
    }
    if (p + 1 >= s.v_guf_MsgLength || p + 2u + w.msg[p + 1] > s.v_guf_MsgLength) {
      din3_0GeneralDefense(DIN_NON_FATAL, 0x2C021A9F, 0, 0);
      din3_0GeneralDefense(DIN_NON_FATAL, 0x2C021A00u | octet, 0, 0);
      return;
    }
    p = u16(p + 2 + w.msg[p + 1]);
  }
}

}  // namespace

t_guf_CheckState* guf2_State() {
  const u8 task = RtkCurrentTask();
  return &a_guf_States[task == 7 ? 0 : task == 9 ? 1 : 2];
}

u8 guf2_04SearchMsgType(u8 type, u8 firstRow, u8 lastRow) {
  for (u16 r = firstRow; r <= lastRow && r < sizeof a_guf_MessageType / sizeof a_guf_MessageType[0]; ++r) {
    if (a_guf_MessageType[r].v_Type == type) return u8(r);
  }
  return GUF_NOT_FOUND;
}

u8 guf2_03SearchLookup(u8 identifier, const u8* table, u8 length) {
  for (u8 i = 0; i < length; ++i) {
    if (table[i] == identifier) return i;
  }
  return GUF_NOT_FOUND;
}

void guf2_15ResetTheIETable() { std::memset(st().a_guf_IEI_offset_table, 0xFF, sizeof st().a_guf_IEI_offset_table); }

bool guf2_20InTheIETable(const u8* message, u8 a, u8 b, u8 firstRow, u8 lastRow) {
  const u8 row = guf2_04SearchMsgType(message[1], firstRow, lastRow);
  if (row == GUF_NOT_FOUND || a_guf_MessageType[row].v_First == kNone) return false;
  bool seen_a = false;
  for (u8 i = a_guf_MessageType[row].v_First; i <= a_guf_MessageType[row].v_Last; ++i) {
    if (seen_a && a_guf_MessageContent[i].v_Iei == b) return true;
    if (a_guf_MessageContent[i].v_Iei == a) seen_a = true;
  }
  return false;
}

u16 guf2_30DecodeL3Msg(u8* message, u16 length) {
  t_guf_CheckState& s = st();
  s.v_guf_CheckMsgResult = GUF_MSG_CORRECT;
  s.v_guf_IeFound = s.v_guf_IeError = s.v_guf_IeUnrecognised = s.v_guf_ComprehensionRequired = 0;
  s.v_guf_DiagnosticLength = 0;
  s.v_guf_MsgLength = length;
  guf2_15ResetTheIETable();
  if (message == nullptr || length < 2) return length;
  s.v_guf_Pd = u8(message[0] & 0x0F);
  const t_guf_Protocol* protocol = nullptr;
  for (const t_guf_Protocol& p : kProtocols) {
    if (p.v_Pd == s.v_guf_Pd) protocol = &p;
  }
  if (protocol == nullptr) return length;
  s.v_guf_FirstRow = protocol->v_First;
  s.v_guf_LastRow = protocol->v_Last;
  // The type octet: the send sequence number bits of MM and CC are not part of it.
  const u8 type = protocol->v_Pd == 3 || protocol->v_Pd == 5 || protocol->v_Pd == 11 ? u8(message[1] & 0x3F)
                                                                                       : message[1];
  const u8 row = guf2_04SearchMsgType(type, protocol->v_First, protocol->v_Last);
  if (row == GUF_NOT_FOUND) return length;
  const Walk w{message, protocol, row};
  const t_guf_MsgDef& def = a_guf_MessageType[row];
  if (def.v_First == kNone) {
    guf2_26TestMessageEnd(w, 2);
    return s.v_guf_MsgLength;
  }
  if (length == 2) {
    for (u8 i = def.v_First; i <= def.v_Last; ++i) {
      if ((a_guf_MessageContent[i].v_Flags & kPresenceMask) == M) {
        guf6_01CreDiagnosticField(a_guf_MessageContent[i].v_Iei);
        s.v_guf_IeUnrecognised = 1;
        s.v_guf_CheckMsgResult = GUF_MSG_UNUSABLE;
      }
    }
    return length;
  }
  s.v_guf_ie_start = 4;
  u8 previous_slot = GUF_NOT_FOUND;
  u8 previous_iei = 0;
  bool had_repeat_def = false;
  for (u8 i = def.v_First; i <= def.v_Last; ++i) {
    s.v_guf_CurrentIe = i;
    const t_guf_IeDef& d = a_guf_MessageContent[i];
    const u8 slot = d.v_Iei == 0x0D && protocol->v_Pd == 3 ? GUF_NOT_FOUND : slot_of(w, d);
    s.v_guf_IeError = s.v_guf_IeUnrecognised = s.v_guf_ComprehensionRequired = 0;
    const u8 at = guf6_15CheckIE(w, i);
    s.v_guf_IeFound = at != GUF_NOT_FOUND ? 1 : 0;
    if (s.v_guf_IeError != 0 || s.v_guf_IeUnrecognised != 0) {
      if ((d.v_Flags & kPresenceMask) == M || s.v_guf_ComprehensionRequired != 0) {
        s.v_guf_CheckMsgResult = GUF_MSG_UNUSABLE;
        return s.v_guf_MsgLength;
      }
      s.v_guf_CheckMsgResult = GUF_MSG_OPTIONAL_DROPPED;
      if (slot != GUF_NOT_FOUND && s.a_guf_IEI_offset_table[slot][0] != GUF_NOT_FOUND) {
        const u16 from = s.a_guf_IEI_offset_table[slot][0];
        guf6_02ExcludeIncorrectIe(message, u16((s.v_guf_ie_start + 1) / 2), from);
        s.a_guf_IEI_offset_table[slot][0] = GUF_NOT_FOUND;
        s.v_guf_CheckMsgResult = GUF_MSG_CUT_AT_REPEAT;
        return s.v_guf_MsgLength;
      }
    } else if (previous_slot != GUF_NOT_FOUND && previous_slot != slot &&
               s.a_guf_IEI_offset_table[previous_slot][0] != GUF_NOT_FOUND &&
               (s.a_guf_IEI_offset_table[previous_slot][1] == GUF_NOT_FOUND ||
                s.a_guf_IEI_offset_table[previous_slot][2] == GUF_NOT_FOUND)) {
      // A repeat indicator must be followed by both occurrences.
      guf6_01CreDiagnosticField(0x0D);
      (void)previous_iei;
      s.a_guf_IEI_offset_table[previous_slot][0] = GUF_NOT_FOUND;
      s.v_guf_CheckMsgResult = GUF_MSG_CUT_AT_REPEAT;
      return s.v_guf_MsgLength;
    }
    if (s.v_guf_IeFound != 0 && s.v_guf_IeError == 0) {
      if (d.v_Iei == 0x0D && protocol->v_Pd == 3) {
        had_repeat_def = true;
        if (i + 1 <= def.v_Last) {
          const u8 next = slot_of(w, a_guf_MessageContent[i + 1]);
          if (next != GUF_NOT_FOUND) s.a_guf_IEI_offset_table[next][0] = at;
        }
      } else if (slot != GUF_NOT_FOUND) {
        u8* row_of = s.a_guf_IEI_offset_table[slot];
        if (row_of[1] == GUF_NOT_FOUND) {
          row_of[1] = at;
        } else if (row_of[2] == GUF_NOT_FOUND) {
          if (protocol->v_Pd == 3 && had_repeat_def && row_of[0] == GUF_NOT_FOUND) {
            // A second occurrence without its repeat indicator is dropped.
            const u16 end = u16((s.v_guf_ie_start + 1) / 2);
            guf6_02ExcludeIncorrectIe(message, end, at);
            s.v_guf_ie_start = u16(at * 2);
          } else {
            row_of[2] = at;
          }
        }
      }
    }
    if (d.v_Iei != 0x0D || protocol->v_Pd != 3) {
      previous_slot = slot;
      previous_iei = d.v_Iei;
    }
  }
  if (s.v_guf_CheckMsgResult <= GUF_MSG_OPTIONAL_DROPPED) guf2_26TestMessageEnd(w, u16((s.v_guf_ie_start + 1) / 2));
  return s.v_guf_MsgLength;
}

bool guf2_6IEPosition(u8 slot) {
  t_guf_CheckState& s = st();
  if (slot >= GUF_FOUND_ROWS || s.a_guf_IEI_offset_table[slot][1] == GUF_NOT_FOUND) return false;
  s.sdl_base_offset = s.a_guf_IEI_offset_table[slot][1];
  return true;
}
bool guf2_9RepeatIEPosition(u8 slot) {
  t_guf_CheckState& s = st();
  if (slot >= GUF_FOUND_ROWS || s.a_guf_IEI_offset_table[slot][2] == GUF_NOT_FOUND) return false;
  s.sdl_base_offset = s.a_guf_IEI_offset_table[slot][2];
  return true;
}
bool guf2_8RepeatIndPosition(u8 slot) {
  t_guf_CheckState& s = st();
  if (slot >= GUF_FOUND_ROWS || s.a_guf_IEI_offset_table[slot][0] == GUF_NOT_FOUND) return false;
  s.sdl_base_offset = s.a_guf_IEI_offset_table[slot][0];
  return true;
}
