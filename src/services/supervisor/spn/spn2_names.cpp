// The network supervisor's names, network time and home zones: the service-provider name
// and the operator names of the SIM, the network's own names and time (decoded from the
// 0x102B and 0x1033 primitives), and the home zones of a home-zone SIM with the cell
// caches that the cell-broadcast coordinates keep up to date.
//
// Everything here comes from the SIM or the network: every decode is bounded by its
// target (names 26 bytes, network names 60, labels 13) and every read by the length the
// data says it has.
#include <cstring>

#include "sim/sap.h"
#include "spn_internal.h"
#include "supervisor/appi_ops.h"
#include "trace/trace.h"

t_spn_SpnInfo s_spn_SpnInfo;
t_spn_OnsfInfo s_spn_OnsfInfo;
u8 v_spn_Line1ZonalIndicator = 0xFF;  // unknown until the supervisor starts

namespace {

constexpr u8 kIdxSpn = 35;
constexpr u8 kIdxOnsShort = 46;
constexpr u8 kIdxOns = 48;
constexpr u8 kIdxHomeZone = 64;
constexpr u8 kIdxFirstCache = 65;  // 65..68: the caches of zones 0..3
constexpr u8 kInitSpn = 36;
constexpr u8 kInitOnsf = 37;
constexpr u8 kInitHomeZone = 39;
constexpr u8 kZones = 4;
constexpr u8 kCacheRecords = 21;
constexpr u8 kDynamic = 5;
constexpr u8 kKindHome = 2;
constexpr u8 kKindCity = 3;
constexpr u32 SPN_ERR_NITZ_CODING = 0x6A020100;
constexpr u32 SPN_ERR_NITZ_CUT = 0x6A020200;
constexpr u32 SPN_ERR_ODD_UCS2 = 0x6A020300;
constexpr u32 SPN_ERR_OTHER_PAGE = 0x6A020400;
constexpr u32 SPN_ERR_BAD_COORDINATES = 0x6A020500;
constexpr u32 SPN_ERR_SHORT_ZONE_FILE = 0x6A020600;

u8 a_SpnFieldTest[100];

// The operator names that a SIM may still hold under an operator's former name, with the
// name to show instead: the first row for a name equal to the old one, the second for a
// name that begins with its seven characters.
struct t_spn_NameReplacement {
  const char* p_Old;
  const char* p_New;
};
constexpr t_spn_NameReplacement a_spn_NameReplacement[2] = {
    {"Placeholder Old", "Placeholder New"},
    {"Sample ", "Sample Network"},
};

struct t_spn_SimHomeZoneCoordinates {
  u32 v_Xcoordinate;
  u32 v_Ycoordinate;
  u32 v_RaduisSquare;
};
struct t_spn_LineZonalLabel {
  char a_Line1ZonalLabel[13];
  u8 v_Line1Alphabet;
  char a_Line2ZonalLabel[13];
  u8 v_Line2Alphabet;
};
struct t_spn_LacCellId {
  u8 a_LacCellId[4];
};
struct t_spn_CachexSimInfos {
  t_spn_LacCellId s_RecordData[kCacheRecords];
  u8 v_NumberOfRecord;
  u8 v_LengthOfRecord;
};
struct t_spn_DynamicCache {
  u16 v_LacIdentity;
  u16 v_CellIdentity;
  u8 v_ZoneNb;
};

t_spn_SimHomeZoneCoordinates s_spn_SimHomeZoneCoordinates[kZones];
t_spn_LineZonalLabel s_spn_LineZonalLabel[kZones];
u8 a_spn_ActivatedHomeZonesList[kZones];
u8 a_spn_TempActivatedHomeZonesList[kZones];
u32 v_spn_Xcoordinate;
u32 v_spn_Ycoordinate;
u8 v_spn_Line2ZonalIndicator;
t_spn_CachexSimInfos s_spn_CachexSimInfos[kZones];
t_spn_DynamicCache a_spn_DynamicCache[kDynamic];
u8 v_spn_ZoneToRead;      // the activated-list position whose cache is being read
u8 v_spn_RecordNbToRead;  // the next record of that cache
u8 v_spn_WorkPosition;    // the work list's position being updated
u8 v_spn_PendingZone;
u8 v_spn_PendingRecord;
u8 v_spn_PendingData[4];
bool v_spn_StartWantsCnf;

constexpr u8 sr_spn_HomeZoneSmscbMsgHeader[6] = {0x00, 0x10, 0x00, 0xDD, 0x00, 0x11};

// ---- names -------------------------------------------------------------------------------------------
// A SIM alpha name of `length` bytes into a field of 26 bytes; its coding.
u8 decode_name(const u8* data, u32 length, char* out) {
  std::memset(out, 0, 26);
  if (length == 0) return 0xFF;
  u8 tmp[27] = {};
  u8 coding = upv0_7DecodGsmCoding(data);
  if (coding == UPV_CODING_UCS2) {
    u32 n = length;
    if (data[0] == 0x80 && ((n - 1) & 1) != 0) {  // half a character at the end
      spn_ReportNonFatal(SPN_ERR_ODD_UCS2 | n);
      n -= 1;
    }
    if (n > 26) n = 26;
    std::memcpy(out, data, n);
    return UPV_CODING_UCS2;
  }
  coding = upv0_8DecodGsmFormat(data, u16(length > 0xFFFF ? 0xFFFF : length), tmp, 25);
  tmp[25] = 0;
  std::memcpy(out, tmp, 26);
  return coding;
}

void replace_name(char* name) {
  if (std::strncmp(name, a_spn_NameReplacement[0].p_Old, 26) == 0) {
    std::strncpy(name, a_spn_NameReplacement[0].p_New, 25);
  } else if (std::strncmp(name, a_spn_NameReplacement[1].p_Old, 7) == 0) {
    std::strncpy(name, a_spn_NameReplacement[1].p_New, 25);
  }
  name[25] = 0;
}

void empty_spn() {
  std::memset(s_spn_SpnInfo.a_SpName, 0, sizeof s_spn_SpnInfo.a_SpName);
  s_spn_SpnInfo.v_Coding = 0xFF;
  s_spn_SpnInfo.v_DispCondition = 0xFF;
}
void empty_ons() {
  std::memset(s_spn_OnsfInfo.a_OnsfName, 0, sizeof s_spn_OnsfInfo.a_OnsfName);
  s_spn_OnsfInfo.v_Alphabet = 0xFF;
}

bool readable(u8 index) {
  t_ProcessName rx = SAP_PROCESS;
  return upv_AccessMayBeMade(upv1_9TestSimAccessFile(index, &rx));
}

const t_sap_BinaryReadCnf* read_cnf(const t_FsmObject* obj) {
  return reinterpret_cast<const t_sap_BinaryReadCnf*>(obj->u_ReceivedObj.p_MessageAddress);
}
u32 read_length(const t_sap_BinaryReadCnf* cnf) {
  return cnf->v_LengthData > sizeof cnf->a_BinaryData ? sizeof cnf->a_BinaryData : cnf->v_LengthData;
}

void keep_start(const t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spn_CurrCtxt);
  const u8* p = reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress) + sizeof(t_upv_SpvMsgHeader);
  v_spn_StartWantsCnf = p[1] == 0xFF;
}

void spn_done() {
  if (v_spn_StartWantsCnf) spn_StartCnf(kInitSpn);
  if (s_spn_Status.v_SpnInitPassed != 0) spn_SendRegistrationInd();
  s_spn_Status.v_SpnInitPassed = 1;
}

void ons_done(bool error) {
  spn_SendServicesInd();
  if (error) {
    spn_StartErr(SPN_CAUSE_SELECT, 0, kInitOnsf);
  } else if (v_spn_StartWantsCnf) {
    spn_StartCnf(kInitOnsf);
  }
  if (s_spn_Status.v_OnsfInitPassed != 0) spn_SendRegistrationInd();
  s_spn_Status.v_OnsfInitPassed = 1;
}

// An operator-name file's contents into the name; true when a name was found.
bool take_ons(const t_sap_BinaryReadCnf* cnf) {
  const u32 length = read_length(cnf) > 26 ? 26 : read_length(cnf);
  bool zero = true;
  for (u32 i = 0; i < length; ++i) zero = zero && cnf->a_BinaryData[i] == 0;
  if (length == 0 || zero || cnf->a_BinaryData[0] == 0xFF) {
    empty_ons();
    return false;
  }
  s_spn_OnsfInfo.v_Alphabet = decode_name(cnf->a_BinaryData, length, s_spn_OnsfInfo.a_OnsfName);
  if (s_spn_OnsfInfo.v_Alphabet != UPV_CODING_UCS2) replace_name(s_spn_OnsfInfo.a_OnsfName);
  return true;
}

// ---- network names and time -------------------------------------------------------------------------
u8 swapped_bcd(u8 o) { return u8((o & 0x0F) * 10 + (o >> 4)); }

const u8* parameter(const t_guf_DecodeTable& t, u8 index, u8 at_least) {
  const u8* p = guf3_3CapiGetParameter(index, &t);
  if (p == nullptr || p[0] == 255 || p[0] < at_least) return nullptr;
  return p;
}

// ---- home zones -------------------------------------------------------------------------------------------
bool home_zone_sim() {
  u16 mcc = 0, mnc = 0;
  spn1_112GetDefaultPlmn(&mcc, &mnc);
  return mcc == 0x62F2 && mnc == 0x0070;
}

u8 activated_count() {
  u8 n = 0;
  while (n < kZones && a_spn_ActivatedHomeZonesList[n] != 0xFF) ++n;
  return n;
}

bool any_kind(u8 kind) {
  for (u8 i = 0; i < activated_count(); ++i) {
    if ((a_spn_ActivatedHomeZonesList[i] & 0x0F) == kind) return true;
  }
  return false;
}

void cell_bytes(u8* out) {
  out[0] = u8(v_spn_LacIdentity >> 8);
  out[1] = u8(v_spn_LacIdentity);
  out[2] = u8(v_spn_CellIdentity >> 8);
  out[3] = u8(v_spn_CellIdentity);
}

// 1-based position of the current cell in a zone's cache, 0 when not there.
u8 cache_position(u8 zone) {
  u8 cell[4];
  cell_bytes(cell);
  const t_spn_CachexSimInfos& c = s_spn_CachexSimInfos[zone];
  const u8 n = c.v_NumberOfRecord < kCacheRecords ? c.v_NumberOfRecord : kCacheRecords;
  for (u8 r = 0; r < n; ++r) {
    if (std::memcmp(c.s_RecordData[r].a_LacCellId, cell, 4) == 0) return u8(r + 1);
  }
  return 0;
}

int dynamic_entry(u8 zone) {
  for (int i = 0; i < kDynamic; ++i) {
    const t_spn_DynamicCache& d = a_spn_DynamicCache[i];
    if (d.v_LacIdentity == v_spn_LacIdentity && d.v_CellIdentity == v_spn_CellIdentity && d.v_ZoneNb == zone) return i;
  }
  return -1;
}

// The zone of the current cell: a home zone whose cache holds it, else a city zone the
// dynamic cache holds it for, else 0.
u8 spn1_121GetLine1ZonalIndicator() {
  for (u8 i = 0; i < activated_count(); ++i) {
    const u8 e = a_spn_ActivatedHomeZonesList[i];
    if ((e & 0x0F) == kKindHome && cache_position(e >> 4) != 0) return e;
  }
  for (u8 i = 0; i < activated_count(); ++i) {
    const u8 e = a_spn_ActivatedHomeZonesList[i];
    if ((e & 0x0F) == kKindCity && dynamic_entry(e >> 4) >= 0) return e;
  }
  return 0;
}

void listen_request() {
  auto* m = upv0_3NewMessage<t_acc_SpvNetListenFilterReq>();
  std::memcpy(m->a_SmscbMsgHeader, sr_spn_HomeZoneSmscbMsgHeader, 6);
  Rtk05_2SendMsgToProcess(SPN_PROCESS, ACC_PROCESS, SPV_NET_LISTEN_FILTER_REQ, m);
}

void reset_zonal() {
  v_spn_Line1ZonalIndicator = v_spn_Line2ZonalIndicator = 0xFF;
  for (auto& l : s_spn_LineZonalLabel) {
    l = t_spn_LineZonalLabel{};
    l.v_Line1Alphabet = l.v_Line2Alphabet = 0xFF;
  }
}

const t_OperationDescriptor* home_zone_done() {
  const bool passed = s_spn_Status.v_HomeZoneInitPassed != 0;
  const bool registered = spn_Registered();
  if (any_kind(kKindHome)) {
    v_spn_Line1ZonalIndicator =
        (s_spn_Status.v_RoamingValue != 0 || !registered) ? 0 : spn1_121GetLine1ZonalIndicator();
    if (passed || registered) {
      spn_SendRegistrationInd();
      if (s_spn_Status.v_RoamingValue == 0) listen_request();
    }
  } else {
    if (activated_count() == 0) {
      v_spn_Line1ZonalIndicator = 0;
    } else {
      v_spn_Line1ZonalIndicator =
          (registered && s_spn_Status.v_RoamingValue == 0) ? spn1_121GetLine1ZonalIndicator() : 0;
      listen_request();
    }
    if (passed || registered) spn_SendRegistrationInd();
  }
  s_spn_Status.v_HomeZoneInitPassed = 1;
  return a_spn_Idle;
}

// Reads the next cache record of the activated home zones; the state to wait in.
const t_OperationDescriptor* read_next_cache_record() {
  while (v_spn_ZoneToRead < activated_count()) {
    const u8 e = a_spn_ActivatedHomeZonesList[v_spn_ZoneToRead];
    const u8 zone = e >> 4;
    const u8 n = s_spn_CachexSimInfos[zone].v_NumberOfRecord;
    if ((e & 0x0F) == kKindHome && v_spn_RecordNbToRead <= n && v_spn_RecordNbToRead <= kCacheRecords) {
      if (upv1_17SimAllowedRecordReadReq(SPN_PROCESS, u16(kIdxFirstCache + zone), v_spn_RecordNbToRead, 0) != 0) {
        return a_spn_WaitInitHomeZone;
      }
      s_spn_CachexSimInfos[zone].v_NumberOfRecord = 0;  // not readable: the cache stays empty
    }
    ++v_spn_ZoneToRead;
    v_spn_RecordNbToRead = 1;
  }
  return home_zone_done();
}

// The cache update over the work list, from position v_spn_WorkPosition on.
const t_OperationDescriptor* update_caches() {
  while (v_spn_WorkPosition < kZones && a_spn_TempActivatedHomeZonesList[v_spn_WorkPosition] != 0xFF) {
    const u8 e = a_spn_TempActivatedHomeZonesList[v_spn_WorkPosition++];
    const u8 zone = e >> 4;
    const t_spn_SimHomeZoneCoordinates& z = s_spn_SimHomeZoneCoordinates[zone];
    const bool inside = s_spn_Status.v_OutOfAllHomeZone == 0 &&
                        spn1_117MobileInHomeZone(v_spn_Xcoordinate, v_spn_Ycoordinate, z.v_Xcoordinate,
                                                 z.v_Ycoordinate, z.v_RaduisSquare);
    if (inside && (v_spn_Line1ZonalIndicator & 0x0F) != kKindHome) v_spn_Line1ZonalIndicator = e;
    if ((e & 0x0F) == kKindCity) {
      const int at = dynamic_entry(zone);
      if (!inside && at >= 0) {
        a_spn_DynamicCache[at] = t_spn_DynamicCache{0xFFFF, 0xFFFF, 0xFF};
      } else if (inside && at < 0) {
        int free_entry = 0;
        for (int i = kDynamic - 1; i >= 0; --i) {
          if (a_spn_DynamicCache[i].v_ZoneNb == 0xFF) free_entry = i;
        }
        a_spn_DynamicCache[free_entry] = t_spn_DynamicCache{v_spn_LacIdentity, v_spn_CellIdentity, zone};
      }
      continue;
    }
    t_spn_CachexSimInfos& c = s_spn_CachexSimInfos[zone];
    const u8 p = cache_position(zone);
    u8 record = 0;
    if (!inside && p != 0) {
      record = p;
      std::memset(v_spn_PendingData, 0xFF, 4);
    } else if (inside && p == 0) {
      record = 1;
      const u8 n = c.v_NumberOfRecord < kCacheRecords ? c.v_NumberOfRecord : kCacheRecords;
      for (u8 r = n; r > 0; --r) {
        const u8* d = c.s_RecordData[r - 1].a_LacCellId;
        if (d[0] == 0xFF && d[1] == 0xFF && d[2] == 0xFF && d[3] == 0xFF) record = r;
      }
      cell_bytes(v_spn_PendingData);
    }
    if (record == 0 || c.v_NumberOfRecord == 0) continue;
    u8 data[255];
    const u8 length = c.v_LengthOfRecord < 4 ? 4 : c.v_LengthOfRecord;
    std::memset(data, 0xFF, sizeof data);
    std::memcpy(data, v_spn_PendingData, 4);
    v_spn_PendingZone = zone;
    v_spn_PendingRecord = record;
    if (upv1_18SimAllowedRecordUpdReq(SPN_PROCESS, u16(kIdxFirstCache + zone), record, length, data, length, 0) != 0) {
      return a_spn_UpdateCacheSimFile;
    }
  }
  if (spn_Registered()) spn_SendRegistrationInd();
  return a_spn_Idle;
}

}  // namespace

// ---- pure decodings -------------------------------------------------------------------------------------
u8 spn1_151DecodeNitzNetworkName(const u8* parameter, t_spn_NitzNetworkName* out) {
  std::memset(out->a_Text, 0, sizeof out->a_Text);
  out->v_NitzAlphabet = UPV_CODING_UNPACKED;
  out->v_AddCountryInitials = 0;
  if (parameter == nullptr || parameter[0] <= 1 || parameter[0] == 255) return 0;
  const u8 first = parameter[1];
  const u8* text = parameter + 2;
  const u32 n = parameter[0] - 1u;
  out->v_AddCountryInitials = (first >> 3) & 1;
  switch ((first >> 4) & 7) {
    case 0: {
      u32 chars = n + n / 7;
      if (chars % 8 == 0 && (first & 7) == 7) chars -= 1;
      if (chars > SPN_NITZ_TEXT - 1) {
        spn_ReportNonFatal(SPN_ERR_NITZ_CUT | chars);
        chars = SPN_NITZ_TEXT - 1;
      }
      u8 tmp[SPN_NITZ_TEXT] = {};
      upv0_16Coding7BitsToAscii(text, u16(n), tmp, u16(chars));
      std::memcpy(out->a_Text, tmp, chars);
      return 0;
    }
    case 1: {
      // The applications' form of a UCS-2 string: 0x80, the character count, the characters.
      out->v_NitzAlphabet = UPV_CODING_UCS2;
      u32 chars = n / 2;
      if (chars > (SPN_NITZ_TEXT - 2) / 2) {
        spn_ReportNonFatal(SPN_ERR_NITZ_CUT | chars);
        chars = (SPN_NITZ_TEXT - 2) / 2;
      }
      out->a_Text[0] = char(0x80);
      out->a_Text[1] = char(chars);
      std::memcpy(out->a_Text + 2, text, 2 * chars);
      return 0;
    }
    default:
      spn_ReportNonFatal(SPN_ERR_NITZ_CODING | first);
      return 1;
  }
}

s8 spn1_TimeZone(u8 octet) {
  const int value = (octet & 7) * 10 + (octet >> 4);
  return s8((octet & 0x08) != 0 ? -value : value);
}

bool spn1_117MobileInHomeZone(u32 x, u32 y, u32 xz, u32 yz, u32 r2) {
  const s64 dx = s64(x) - s64(xz);
  const s64 dy = s64(y) - s64(yz);
  if (dx > 10000 || dx < -10000 || dy > 10000 || dy < -10000) return false;
  return dx * dx + dy * dy <= s64(r2);
}

// Stands in for the font's measure until the drawing library offers it: every character
// of the 16-pixel font counted 10 pixels wide.
bool spn_FitsOneLine(const char* name) {
  u32 n = 0;
  while (n < 26 && name[n] != 0) ++n;
  return n * 10 <= 240;
}

// ---- service-provider name ----------------------------------------------------------------------------------
const t_OperationDescriptor* spn2_StartSpn(t_FsmObject* obj) {
  keep_start(obj);
  if (upv1_15SimAllowedBinaryReadReq(SPN_PROCESS, kIdxSpn, 0) != 0) return a_spn_InitSpn;
  empty_spn();
  spn_done();
  return a_spn_Idle;
}

const t_OperationDescriptor* spn2_SpnRead(t_FsmObject* obj) {
  const auto* cnf = read_cnf(obj);
  const u32 length = read_length(cnf);
  std::memset(a_SpnFieldTest, 0xFF, sizeof a_SpnFieldTest);
  std::memcpy(a_SpnFieldTest, cnf->a_BinaryData, length < sizeof a_SpnFieldTest ? length : sizeof a_SpnFieldTest);
  if (length > 1 && cnf->a_BinaryData[1] != 0xFF) {
    s_spn_SpnInfo.v_Coding = decode_name(cnf->a_BinaryData + 1, length - 1, s_spn_SpnInfo.a_SpName);
    s_spn_SpnInfo.v_DispCondition = cnf->a_BinaryData[0] & 3;
  } else {
    empty_spn();
  }
  spn_done();
  return a_spn_Idle;
}

const t_OperationDescriptor* spn2_SpnReadErr(t_FsmObject* obj) {
  const auto* err = reinterpret_cast<const t_sap_MobiErr*>(obj->u_ReceivedObj.p_MessageAddress);
  empty_spn();
  spn_StartErr(err->v_CauseSelect, upv0_90DecodeSimErrorCause(err), kInitSpn);
  s_spn_Status.v_SpnInitPassed = 1;
  return a_spn_Idle;
}

// ---- operator name --------------------------------------------------------------------------------------
const t_OperationDescriptor* spn2_StartOnsf(t_FsmObject* obj) {
  keep_start(obj);
  if (s_spn_Status.v_PlmnMode != 3) {
    if (readable(kIdxOns) && upv1_15SimAllowedBinaryReadReq(SPN_PROCESS, kIdxOns, 0) != 0) return a_spn_WaitReadOpName;
    if (readable(kIdxOnsShort) && upv1_15SimAllowedBinaryReadReq(SPN_PROCESS, kIdxOnsShort, 0) != 0) {
      return a_spn_WaitReadOpNameShort;
    }
  }
  empty_ons();
  ons_done(false);
  return a_spn_Idle;
}

const t_OperationDescriptor* spn2_OnsRead(t_FsmObject* obj) {
  const auto* cnf = read_cnf(obj);
  const bool found = take_ons(cnf);
  const bool eight_bit = s_spn_OnsfInfo.v_Alphabet != UPV_CODING_UCS2;
  const bool want_short = read_length(cnf) == 0 || (eight_bit && s_spn_OnsfInfo.a_OnsfName[0] == 0) ||
                          (found && eight_bit && !spn_FitsOneLine(s_spn_OnsfInfo.a_OnsfName));
  if (want_short && readable(kIdxOnsShort) && upv1_15SimAllowedBinaryReadReq(SPN_PROCESS, kIdxOnsShort, 0) != 0) {
    return a_spn_WaitReadOpNameShort;
  }
  ons_done(false);
  return a_spn_Idle;
}

const t_OperationDescriptor* spn2_OnsReadErr(t_FsmObject* obj) {
  acc2_101ForwSimError(SPN_PROCESS, reinterpret_cast<const t_MsgHeader*>(obj->u_ReceivedObj.p_MessageAddress));
  if (upv1_15SimAllowedBinaryReadReq(SPN_PROCESS, kIdxOnsShort, 0) != 0) return a_spn_WaitReadOpNameShort;
  empty_ons();
  ons_done(true);
  return a_spn_Idle;
}

const t_OperationDescriptor* spn2_OnsShortRead(t_FsmObject* obj) {
  take_ons(read_cnf(obj));
  ons_done(false);
  return a_spn_Idle;
}

const t_OperationDescriptor* spn2_OnsShortReadErr(t_FsmObject*) {
  empty_ons();
  ons_done(true);
  return a_spn_Idle;
}

// ---- network names and time -----------------------------------------------------------------------------
const t_OperationDescriptor* spn2_NitzInd(t_FsmObject* obj) {
  t_guf_DecodeTable t{};
  const auto* msg = reinterpret_cast<const t_MsgHeader*>(obj->u_ReceivedObj.p_MessageAddress);
  if (!guf3_1CapiDecodeMsg(CAPI_REG_NETWORK_NAME_IND, msg, &t)) {
    spn_ReportNonFatal(SPN_ERR_NITZ_CODING | msg->v_OperationType);
    return nullptr;
  }
  t_spn_NitzNetworkName full{}, short_name{};
  spn1_151DecodeNitzNetworkName(parameter(t, 0, 0), &full);
  spn1_151DecodeNitzNetworkName(parameter(t, 1, 0), &short_name);
  if (full.a_Text[0] != 0 || short_name.a_Text[0] != 0) {
    auto* m = upv0_3NewMessage<t_spn_AppiNitzNetworkNameInd>();
    m->s_FullName = full;
    m->s_ShortName = short_name;
    spn_ToMmi(APPI_NET_NITZ_NETWORK_NAME_IND, m);
  }
  const u8* zone = parameter(t, 2, 1);
  const u8* time = parameter(t, 3, 7);
  const u8* dst = parameter(t, 5, 1);
  if (zone == nullptr && time == nullptr && dst == nullptr) return nullptr;
  auto* m = upv0_3NewMessage<t_spn_AppiNitzDateTimeInd>();
  m->v_TimeZone = zone != nullptr ? spn1_TimeZone(zone[1]) : 127;
  t_spn_NitzUniversalTimeAndTimeZone& u = m->s_UniversalTimeAndTimeZone;
  if (time != nullptr) {
    u.v_Year = u16(2000 + swapped_bcd(time[1]));
    u.v_Month = swapped_bcd(time[2]);
    u.v_Day = swapped_bcd(time[3]);
    u.v_Hour = swapped_bcd(time[4]);
    u.v_Minute = swapped_bcd(time[5]);
    u.v_Second = swapped_bcd(time[6]);
    u.v_TimeZone = spn1_TimeZone(time[7]);
  } else {
    u.v_Year = 0xFFFF;
    u.v_Month = u.v_Day = u.v_Hour = u.v_Minute = u.v_Second = 0xFF;
    u.v_TimeZone = 127;
  }
  m->v_DaylightSavingTime = dst != nullptr ? dst[1] : 0xFF;
  spn_ToMmi(APPI_NET_NITZ_DATE_TIME_IND, m);
  return nullptr;
}

// ---- home zones ------------------------------------------------------------------------------------------
void spn_FillZonal(t_spn_AppiRegistrationCnf* m) {
  m->v_Line1ZonalIndicator = 0xFF;
  m->v_AlphabetLine1 = 0xFF;
  m->v_Line2ZonalIndicator = 0xFF;
  m->v_AlphabetLine2 = 0xFF;
  std::memset(m->a_Line1ZonalLabel, 0, sizeof m->a_Line1ZonalLabel);
  std::memset(m->a_Line2ZonalLabel, 0, sizeof m->a_Line2ZonalLabel);
  if (s_spn_Status.v_RoamingValue != 0 || !spn_Registered()) return;
  const u8 z = v_spn_Line1ZonalIndicator;
  m->v_Line1ZonalIndicator = z == 0xFF ? 0xFF : u8(z & 0x0F);
  if (z != 0 && z != 0xFF) {
    const t_spn_LineZonalLabel& l = s_spn_LineZonalLabel[(z >> 4) & 3];
    std::memcpy(m->a_Line1ZonalLabel, l.a_Line1ZonalLabel, sizeof m->a_Line1ZonalLabel);
    m->v_AlphabetLine1 = l.v_Line1Alphabet;
  }
}

void spn_ZoneAfterPrimitive() {
  v_spn_Line1ZonalIndicator = v_spn_Line2ZonalIndicator = 0xFF;
  if (spn_Registered() && s_spn_Status.v_RoamingValue == 0 && v_spn_CellIdentity != 0 && home_zone_sim() &&
      activated_count() != 0) {
    v_spn_Line1ZonalIndicator = spn1_121GetLine1ZonalIndicator();
    listen_request();
  }
}

const t_OperationDescriptor* spn2_StartHomeZone(t_FsmObject* obj) {
  keep_start(obj);
  reset_zonal();
  std::memset(a_spn_ActivatedHomeZonesList, 0xFF, sizeof a_spn_ActivatedHomeZonesList);
  if (home_zone_sim() && upv1_15SimAllowedBinaryReadReq(SPN_PROCESS, kIdxHomeZone, 0) != 0) {
    return a_spn_WaitInitHomeZone;
  }
  if (s_spn_Status.v_HomeZoneInitPassed != 0 || spn_Registered()) spn_SendRegistrationInd();
  s_spn_Status.v_HomeZoneInitPassed = 1;
  if (v_spn_StartWantsCnf) spn_StartCnf(kInitHomeZone);
  return a_spn_Idle;
}

const t_OperationDescriptor* spn2_HomeZoneRead(t_FsmObject* obj) {
  const auto* cnf = read_cnf(obj);
  const u32 length = read_length(cnf);
  u8 slot = 0;
  for (u8 zone = 0; zone < kZones; ++zone) {
    const u32 at = 17u + 26u * zone;
    if (at + 26 > length) {  // the file ends before this zone's record
      spn_ReportNonFatal(SPN_ERR_SHORT_ZONE_FILE | length);
      break;
    }
    const u8* r = cnf->a_BinaryData + at;
    const u8 kind = r[13];
    if (kind != 1 && kind != 3) continue;
    a_spn_ActivatedHomeZonesList[slot++] = u8(zone << 4 | (kind == 1 ? kKindHome : kKindCity));
    auto be32 = [](const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; };
    s_spn_SimHomeZoneCoordinates[zone] = {be32(r + 1), be32(r + 5), be32(r + 9)};
    t_spn_LineZonalLabel& l = s_spn_LineZonalLabel[zone];
    u8 tmp[14] = {};
    const u8 coding = upv0_7DecodGsmCoding(r + 14);
    if (coding == UPV_CODING_UCS2) {
      std::memcpy(tmp, r + 14, 12);
    } else {
      upv0_8DecodGsmFormat(r + 14, 12, tmp, 12);
    }
    std::memcpy(l.a_Line1ZonalLabel, tmp, 13);
    l.a_Line1ZonalLabel[12] = 0;
    l.v_Line1Alphabet = coding;
  }
  if (v_spn_StartWantsCnf) spn_StartCnf(kInitHomeZone);
  v_spn_ZoneToRead = 0;
  v_spn_RecordNbToRead = 1;
  return read_next_cache_record();
}

const t_OperationDescriptor* spn2_HomeZoneReadErr(t_FsmObject* obj) {
  const auto* err = reinterpret_cast<const t_sap_MobiErr*>(obj->u_ReceivedObj.p_MessageAddress);
  spn_StartErr(err->v_CauseSelect, upv0_90DecodeSimErrorCause(err), kInitHomeZone);
  if (s_spn_Status.v_HomeZoneInitPassed != 0 || spn_Registered()) spn_SendRegistrationInd();
  s_spn_Status.v_HomeZoneInitPassed = 1;
  return a_spn_Idle;
}

const t_OperationDescriptor* spn2_CacheRecord(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_sap_RecordReadCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  const u8 zone = a_spn_ActivatedHomeZonesList[v_spn_ZoneToRead] >> 4;
  t_spn_LacCellId& d = s_spn_CachexSimInfos[zone].s_RecordData[v_spn_RecordNbToRead - 1];
  std::memset(d.a_LacCellId, 0xFF, 4);
  std::memcpy(d.a_LacCellId, cnf->a_RecordData, cnf->v_LengthOfRecord < 4 ? cnf->v_LengthOfRecord : 4);
  ++v_spn_RecordNbToRead;
  return read_next_cache_record();
}

const t_OperationDescriptor* spn2_CacheRecordErr(t_FsmObject*) {
  s_spn_CachexSimInfos[a_spn_ActivatedHomeZonesList[v_spn_ZoneToRead] >> 4].v_NumberOfRecord = 0;
  ++v_spn_ZoneToRead;
  v_spn_RecordNbToRead = 1;
  return read_next_cache_record();
}

const t_OperationDescriptor* spn2_CacheUpdated(t_FsmObject*) {
  std::memcpy(s_spn_CachexSimInfos[v_spn_PendingZone].s_RecordData[v_spn_PendingRecord - 1].a_LacCellId,
              v_spn_PendingData, 4);
  return update_caches();
}

const t_OperationDescriptor* spn2_CacheUpdateErr(t_FsmObject* obj) {
  acc2_101ForwSimError(SPN_PROCESS, reinterpret_cast<const t_MsgHeader*>(obj->u_ReceivedObj.p_MessageAddress));
  return update_caches();
}

const t_OperationDescriptor* spn2_ListInfo(t_FsmObject* obj) {
  const auto* msg = reinterpret_cast<const t_MsgHeader*>(obj->u_ReceivedObj.p_MessageAddress);
  const u8* p = reinterpret_cast<const u8*>(msg) + sizeof(t_upv_SpvMsgHeader);
  const u32 room = msg->v_Length > sizeof(t_upv_SpvMsgHeader) + 1 ? (msg->v_Length - sizeof(t_upv_SpvMsgHeader) - 1) / 3 : 0;
  const u32 count = p[0] < room ? p[0] : room;
  for (u32 i = 0; i < count && i < 13; ++i) {
    const u8* e = p + 1 + 3 * i;
    if (e[0] < kIdxFirstCache || e[0] >= kIdxFirstCache + kZones) continue;
    s_spn_CachexSimInfos[e[0] - kIdxFirstCache].v_NumberOfRecord = e[1] < kCacheRecords ? e[1] : kCacheRecords;
    s_spn_CachexSimInfos[e[0] - kIdxFirstCache].v_LengthOfRecord = e[2];
  }
  return nullptr;
}

const t_OperationDescriptor* spn2_SmscbData(t_FsmObject* obj) {
  const auto* d = reinterpret_cast<const t_acc_SpvNetSmscbDataInd*>(obj->u_ReceivedObj.p_MessageAddress);
  if (std::memcmp(d->a_SmscbMsgHeader + 2, sr_spn_HomeZoneSmscbMsgHeader + 2, 4) != 0) {
    v_spn_Line1ZonalIndicator = 0;
    if (spn_Registered()) spn_SendRegistrationInd();
    spn_ReportNonFatal(SPN_ERR_OTHER_PAGE | d->a_SmscbMsgHeader[3]);
    return a_spn_Idle;
  }
  s_spn_Status.v_OutOfAllHomeZone = 0;
  std::memcpy(a_spn_TempActivatedHomeZonesList, a_spn_ActivatedHomeZonesList, kZones);
  u32 n = 0;
  while (n < sizeof d->a_Data && d->a_Data[n] != 0) ++n;
  bool digits = n == 12;
  for (u32 i = 0; i < n && digits; ++i) digits = d->a_Data[i] >= '0' && d->a_Data[i] <= '9';
  if (n == 12 && !digits) spn_ReportNonFatal(SPN_ERR_BAD_COORDINATES);
  if (!digits || activated_count() == 0) {
    s_spn_Status.v_OutOfAllHomeZone = 1;
  } else {
    v_spn_Xcoordinate = v_spn_Ycoordinate = 0;
    for (u32 i = 0; i < 6; ++i) {
      v_spn_Xcoordinate = v_spn_Xcoordinate * 10 + u32(d->a_Data[i] - '0');
      v_spn_Ycoordinate = v_spn_Ycoordinate * 10 + u32(d->a_Data[6 + i] - '0');
    }
  }
  v_spn_Line1ZonalIndicator = 0;
  v_spn_WorkPosition = 0;
  return update_caches();
}

void spn_InitNames() {
  empty_spn();
  empty_ons();
  std::memset(a_SpnFieldTest, 0xFF, sizeof a_SpnFieldTest);
  reset_zonal();
  std::memset(a_spn_ActivatedHomeZonesList, 0xFF, sizeof a_spn_ActivatedHomeZonesList);
  std::memset(a_spn_TempActivatedHomeZonesList, 0xFF, sizeof a_spn_TempActivatedHomeZonesList);
  for (auto& d : a_spn_DynamicCache) d = t_spn_DynamicCache{0xFFFF, 0xFFFF, 0xFF};
  for (auto& c : s_spn_CachexSimInfos) c = t_spn_CachexSimInfos{};
  for (auto& z : s_spn_SimHomeZoneCoordinates) z = t_spn_SimHomeZoneCoordinates{};
  v_spn_Xcoordinate = v_spn_Ycoordinate = 0;
  v_spn_ZoneToRead = v_spn_RecordNbToRead = v_spn_WorkPosition = 0;
  v_spn_PendingZone = v_spn_PendingRecord = 0;
  std::memset(v_spn_PendingData, 0xFF, 4);
  v_spn_StartWantsCnf = false;
}
