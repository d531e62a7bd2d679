// The bridge to the phone database: while a SIM list of types 0..4 or 6 is being read
// (gv_SPDInitIsUnderProgress), every used record copied into RAM is mirrored into the
// database's SIM tables; the mailbox number kept by the phone is inserted in a
// transaction of its own.
#include <cstring>

#include "db/riziz.h"
#include "spd/spd_storage.h"
#include "spd_internal.h"
#include "strings/str.h"

u8 gv_SPDInitIsUnderProgress;

namespace {

constexpr u8 ar_spd_ListTypeToRiziz[SPD_NB_LIST] = {
    RIZIZ_SIM_ADN, RIZIZ_SIM_FDN, RIZIZ_SIM_MSISDN, RIZIZ_SIM_MBOXN, RIZIZ_SIM_SDN, RIZIZ_SIM_NONE, RIZIZ_SIM_BDN,
    RIZIZ_SIM_NONE, 13, 14, RIZIZ_SIM_NONE, 15, 16, 17, RIZIZ_SIM_NONE,
};

// UCS-2 characters to zero-terminated UTF-8 (cut at whole characters).
void to_utf8(const u16* chars, u32 n, char* out, u32 max) {
  u8 ucs2[2 + 2 * SPD_NAME_MAX] = {u8(n >> 8), u8(n)};
  for (u32 i = 0; i < n; ++i) {
    ucs2[2 + 2 * i] = u8(chars[i] >> 8);
    ucs2[3 + 2 * i] = u8(chars[i]);
  }
  u32 len = 0;
  if (n == 0 || strC9_CnvFromUcs2WithLenToUcs2EncUtf8(ucs2, reinterpret_cast<u8*>(out), &len, max - 1) > STR_OUTPUT_FULL)
    len = 0;
  out[len] = 0;
}

void copy_text(char* out, u32 max, const char* in) {
  u32 n = 0;
  for (; in != nullptr && in[n] != 0 && n + 1 < max; ++n) out[n] = in[n];
  out[n] = 0;
}

}  // namespace

u8 spd4_ListTypeConvertSPDToRIZIZ(u8 list) { return list < SPD_NB_LIST ? ar_spd_ListTypeToRiziz[list] : u8(RIZIZ_SIM_NONE); }

void spd4_BridgeRecord(u8 list, u8 record) {
  const u8* rec = spd4_RecordAddress(list, record);
  if (rec == nullptr) return;
  t_riziz_SimMain m{};
  t_riziz_SimLine l{};
  m.v_SIMId = l.v_SIMId = record;
  m.v_SIMRecordType = l.v_SIMRecordType = spd4_ListTypeConvertSPDToRIZIZ(list);
  u16 chars[SPD_NAME_MAX];
  const u32 n = spd_NameToUcs2(rec + SPD_OFF_NAME, a_spd_ListConfig[list].v_NameLength, chars, SPD_NAME_MAX);
  to_utf8(chars, n, m.a_SIMDspName, sizeof m.a_SIMDspName);
  char buf[1 + SPD_MAX_DIGITS];
  const std::string_view number = spd_FullNumber(rec, buf);
  std::memcpy(m.a_SIMPrefNum, number.data(), number.size());
  std::memcpy(l.a_SIMTelNum, number.data(), number.size());
  m.v_SIMNumCount = number.empty() ? 0 : 1;
  m.v_Flags = n == 0 ? 0x20 : 0;
  l.v_SIMLineId = 1;
  l.v_SIMAlphaId = rec[SPD_OFF_NAME] >= 0x80 && rec[SPD_OFF_NAME] <= 0x82 ? 2 : 4;
  RIZIZ_bulkinsertForSIM(&m, &l);
}

u8 spd4_InsertMailbox(const char* number, const char* name) {
  const bool no_number = number == nullptr || number[0] == 0;
  const bool no_name = name == nullptr || name[0] == 0;
  if (no_number && no_name) return 0;
  if (RIZIZ_TRANS(RIZIZ_TRANS_PREPARE, "PB_SIM_INSERT_INIT") != 0 || RIZIZ_TRANS(RIZIZ_TRANS_BEGIN, "PB_SIM_INSERT_INIT") != 0)
    return 1;
  t_riziz_SimMain m{};
  t_riziz_SimLine l{};
  m.v_SIMId = l.v_SIMId = 1;
  m.v_SIMRecordType = l.v_SIMRecordType = RIZIZ_SIM_MBOXN;
  copy_text(m.a_SIMDspName, sizeof m.a_SIMDspName, name);
  copy_text(m.a_SIMPrefNum, sizeof m.a_SIMPrefNum, number);
  copy_text(l.a_SIMTelNum, sizeof l.a_SIMTelNum, number);
  m.v_SIMNumCount = no_number ? 0 : 1;
  m.v_Flags = no_name ? 0x20 : 0;
  l.v_SIMLineId = 1;
  l.v_SIMAlphaId = 4;
  const bool ok = RIZIZ_InsertRecord(RIZIZ_TABLE_SIM_MAIN, &m) == 0 && RIZIZ_InsertRecord(RIZIZ_TABLE_SIM_LINE, &l) == 0;
  RIZIZ_TRANS(ok ? RIZIZ_TRANS_COMMIT : RIZIZ_TRANS_ROLLBACK, "PB_SIM_INSERT_INIT");
  RIZIZ_TRANS(RIZIZ_TRANS_END, "PB_SIM_INSERT_INIT");
  return ok ? 0 : 1;
}
