// The keypad handler's keys: the table lookups in the keypad parameter block, the key
// modes, the watched mailboxes and the messages to the editor and the AT side.
#include <cstring>

#include "apps_media/mp.h"
#include "at/atp.h"
#include "keypad/hkbd.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_editor/edp.h"
#include "storage/param.h"
#include "trace/trace.h"

u8 a_hkbd_KeyMode[HKBD_NB_KEYS];
const u8 a_hkbd_ProcessToScan[3] = {35, 58, 65};
const u16 a_hkbd_MaxMailbox[3] = {40, 10, 10};
u8 v_hkb_Mailbox[3];
u16 a_hkd_MsgInMailBox[3];
u8 v_hkbd_TooManyKeyMessages = 0;
const t_keytbl* vp_SaveKey = nullptr;
u16 v_hkbd_Scancode_bufferized = 0;
u8 v_hdkb_u8Flags = 0;
u8 gv_IsKeyTraceOK = 0;
u8 gv_IsKeyTraceOnOff = 0;
u8 gv_IsEarKeyPressed = 0;
u8 gv_EdKeyPressed = 0;
u32 v_hkbd_ShortLong_Timeout = 103;
u32 v_hkbd_Repeat_Timeout = 22;
const u8 a_hkbd_phy_to_edp_tab1[26] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 4, 5, 6, 7, 13, 8, 9, 10, 11, 12, 14, 15, 16, 17, 0, 0};

namespace {

constexpr t_hee_BlockNameId kKbdSection = HEE_BLOCK_NAME(FMM_SECTION_KBD_INDEX, 0);
constexpr t_hee_BlockNameId kAutoAnswerBlock = 3855;
constexpr u8 kAutoAnswerKey = 8;
constexpr t_ProcessName kAtProcess = 56;     // ATPCTM
constexpr t_ProcessName kCopyProcess = 3;    // receives a copy of each press while input is off
// One decoded table: the RAM image holds little-endian words after the section header.
t_keytbl g_table[HKBD_NB_KEYS];

u16 le16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

// The key table as the RAM image has it now.
const t_keytbl* table() {
  const u8* section = hfd2_30ReadBlockNameInRamImage(kKbdSection);
  for (u32 i = 0; i < HKBD_NB_KEYS; ++i) {
    const u8* e = section != nullptr ? section + HEE_HEADER_SIZE + 8 * i : nullptr;
    g_table[i] = e != nullptr ? t_keytbl{le16(e), le16(e + 2), le16(e + 4), le16(e + 6)} : t_keytbl{};
  }
  return g_table;
}

// Landscape turns the four direction keys a quarter turn for the editor.
u8 turned(u8 key) {
  if (lk_IsHorizontalUI() != 1 || mp_isCamcorderPlayer() != 0) return key;
  switch (key) {
    case 4: return 6;
    case 5: return 7;
    case 6: return 5;
    case 7: return 4;
    default: return key;
  }
}

}  // namespace

const t_keytbl* hkbd1_9CheckScanCode(u16 scancode) {
  if (scancode == 0) return nullptr;
  for (const t_keytbl* e = table(); e < g_table + HKBD_NB_KEYS && e->scancode != 0; ++e) {
    if (e->scancode == scancode) return e;
  }
  return nullptr;
}

const t_keytbl* hkbd1_12GiveKeyInfo(u8 key_info, u8 value) {
  if (gv_atp_TestForteEnable != 0 && value == 0) {
    const u8 k = key_info;
    key_info = value;
    value = k;
  }
  for (const t_keytbl* e = table(); e < g_table + HKBD_NB_KEYS && e->scancode != 0; ++e) {
    if (e->key_info == key_info && (e->short_digit == value || e->long_digit == value)) return e;
  }
  return nullptr;
}

u8 hkbd1_22GetCurrentKeyboardMode() {
  const t_keytbl* k = vp_SaveKey;
  if (k == nullptr) return HKBD_NO_MODE;
  if (k->key_info == HKBD_CLASS_DIGIT) return a_hkbd_KeyMode[HKBD_CLASS_DIGIT];
  if (k->key_info == HKBD_CLASS_OTHER && k->short_digit < HKBD_NB_KEYS) return a_hkbd_KeyMode[k->short_digit];
  return HKBD_NO_MODE;
}

void hkbd1_8SendMsgToApplication(t_OperationType operation, u8 key_info, u8 value, u8 kind) {
  auto* m = static_cast<t_hkbd_Msg*>(RtkGetMemory(sizeof(t_hkbd_Msg)));
  u8 key = key_info != 0 ? key_info : value;
  const u8 with_info = key_info != 0 ? value : 0;
  const bool to_editor = operation != HKBD_KEY_TRACE_IND;
  if (to_editor) key = turned(key);
  std::memset(m->a_Body, 0, sizeof m->a_Body);
  m->a_Body[0] = key;
  switch (operation) {
    case HKBD_KEY_INFO_IND:
      m->a_Body[1] = kind;
      m->a_Body[2] = with_info;
      tra1_3trace(HKBD_PROCESS, "key %u %s", key, kind == 0 ? "short" : kind == 1 ? "long" : "repeat");
      if (gv_atp_TestForteEnable != 0) atp17_105KeyPressOutToPCByFunctionCall(kind, m->a_Body[0], m->a_Body[2]);
      break;
    case HKBD_KEY_TRACE_IND:
      m->a_Body[1] = with_info;
      m->a_Body[2] = kind;
      break;
    default:
      m->a_Body[1] = with_info;
      break;
  }
  if (operation == HKBD_KEY_PRESSED_IND && v_hdkb_u8Flags != 0) {
    auto* copy = static_cast<t_hkbd_Msg*>(RtkGetMemory(sizeof(t_hkbd_Msg)));
    std::memcpy(copy->a_Body, m->a_Body, sizeof m->a_Body);
    Rtk05_2SendMsgToProcess(HKBD_PROCESS, kCopyProcess, operation, copy);
  }
  Rtk05_2SendMsgToProcess(HKBD_PROCESS, to_editor ? EDP_PROCESS : kAtProcess, operation, m);
}

void hkbd1_23SendAutoAnswer() {
  const u8* block = hfd2_30ReadBlockNameInRamImage(kAutoAnswerBlock);
  if (block == nullptr || (block[3] >> 5) != 1) return;
  hkbd1_8SendMsgToApplication(HKBD_KEY_PRESSED_IND, 0, kAutoAnswerKey, 0);
  hkbd1_8SendMsgToApplication(HKBD_KEY_INFO_IND, 0, kAutoAnswerKey, 0);
}
