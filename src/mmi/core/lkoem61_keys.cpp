// The keys of the look: the key filter (one bit per key, in the filter of short presses and
// in that of long presses; the digit key has three bits: star, hash and the other digits,
// which star and hash also pass when their own bits are clear), the keypad configurations
// and the key lock.
#include <cstring>

#include "env/env.h"
#include "keypad/hkbd.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_oem.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_softkey.h"
#include "mmi_editor/edp.h"
#include "trace/trace.h"

namespace {
struct t_lk_KeyBit {
  u8 v_Key;
  u32 v_Bit;
};
constexpr t_lk_KeyBit ga_lk_KeyBits[] = {
    {HKBD_KEY_SEND, 0x00001},     {HKBD_KEY_END, 0x00002},      {HKBD_KEY_CLEAR, 0x00004},
    {HKBD_KEY_CANCEL, 0x00008},   {HKBD_KEY_UP, 0x00010},       {HKBD_KEY_DOWN, 0x00020},
    {HKBD_KEY_LEFT, 0x00040},     {HKBD_KEY_RIGHT, 0x00080},    {HKBD_KEY_SOFTKEY1, 0x00100},
    {HKBD_KEY_SOFTKEY2, 0x00200}, {HKBD_KEY_VOLUP, 0x00400},    {HKBD_KEY_VOLDOWN, 0x00800},
    {HKBD_KEY_STAR, 0x01000},     {HKBD_KEY_HASH, 0x02000},     {HKBD_KEY_DIGIT, 0x04000},
    {HKBD_KEY_EAR, 0x08000},      {HKBD_KEY_OK, 0x10000},       {HKBD_KEY_CAMERA, 0x20000},
};
constexpr u32 LK_FILTER_STAR = 0x1000, LK_FILTER_HASH = 0x2000, LK_FILTER_DIGITS = 0x4000;
}  // namespace

u32 lkoem61_GetKeyFilter(u8 key) {
  for (const t_lk_KeyBit& row : ga_lk_KeyBits)
    if (row.v_Key == key) return row.v_Bit;
  return 0;
}

u8 lkoem61_IsKeyInFilter(u8 key, u8 digit, u32 filter, u32 long_filter, u8 long_press) {
  if (key == HKBD_KEY_DIGIT) {
    u32 own = LK_FILTER_DIGITS;
    if (digit == EDP_DIGIT_STAR) own = LK_FILTER_STAR;
    if (digit == EDP_DIGIT_HASH) own = LK_FILTER_HASH;
    const bool short_ok = (filter & (own | LK_FILTER_DIGITS)) != 0;
    if (own == LK_FILTER_DIGITS && (filter & LK_FILTER_DIGITS) == 0) return 0;
    if (!short_ok) return 0;
    if (long_press != 0 && (long_filter & own) == 0) return 0;
    return 1;
  }
  const u32 bit = lkoem61_GetKeyFilter(key);
  if (bit == 0) return 0;
  return ((long_press != 0 ? long_filter : filter) & bit) != 0 ? 1 : 0;
}

// ---- keypad configurations ---------------------------------------------------------------------------------
// Every screen chooses a keypad configuration; the look turns it into key modes for the keys
// concerned and sends them to the editor process, which hands them to the keypad handler.
// The key lock overrides the configuration.

t_KeyLockInfo gs_KeyLockInfo{};
u8 gv_KbdConfig = KBD_NONE;
u8 gv_LkoemLongKeyInfo = 0;

namespace {
constexpr u8 N = HKBD_NORMAL_MODE, D = HKBD_DTMF_MODE, Rp = HKBD_REPEAT_MODE, Rl = HKBD_RELEASE_MODE,
             M3 = HKBD_MULTIMEDIA3_MODE, M4 = HKBD_MULTIMEDIA4_MODE, FM = HKBD_FMRADIO_MODE;
// Placeholders of a row, resolved when it is sent: the browser's up/down (u), the
// orientation's (h, v, w) and the theme's (t).
constexpr u8 LK_MODE_U = 0xF0, LK_MODE_H = 0xF1, LK_MODE_T = 0xF2, LK_MODE_V = 0xF3, LK_MODE_W = 0xF4;
constexpr u8 K0 = 0;  // HKBD_NO_KEY

struct t_lkoem_KeyPair {
  u8 v_Key, v_Mode;
};
struct t_lkoem_KbdRow {
  u8 v_Config;
  u8 v_Count;
  t_lkoem_KeyPair a_Pairs[LKOEM_MAX_KEY_PAIRS];
};

// The key modes of each configuration, in the order they are sent.
constexpr t_lkoem_KbdRow ga_lkoem_KbdRows[] = {
    {KBD_NORMAL, 20,
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_OK, N}, {HKBD_KEY_LEFT, N}, {HKBD_KEY_RIGHT, N},
      {HKBD_KEY_UP, LK_MODE_U}, {HKBD_KEY_DOWN, LK_MODE_U}, {HKBD_KEY_VOLUP, N}, {HKBD_KEY_VOLDOWN, N},
      {HKBD_KEY_DIGIT, N}, {HKBD_KEY_STAR, N}, {HKBD_KEY_HASH, N}, {HKBD_KEY_CAMERA, Rl}, {HKBD_KEY_OK, N},
      {K0, N}, {K0, N}, {K0, N}, {K0, N}, {K0, N}, {K0, Rl}}},
    {KBD_NORMAL_MENU, 12,
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_LEFT, LK_MODE_H}, {HKBD_KEY_RIGHT, LK_MODE_H},
      {HKBD_KEY_DIGIT, N}, {HKBD_KEY_STAR, N}, {HKBD_KEY_HASH, N}, {HKBD_KEY_CLEAR, Rl}, {HKBD_KEY_VOLUP, Rp},
      {HKBD_KEY_VOLDOWN, Rp}, {HKBD_KEY_UP, Rp}, {HKBD_KEY_DOWN, Rp}}},
    {KBD_MAIN_MENU, 12,
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_DIGIT, N}, {HKBD_KEY_STAR, N}, {HKBD_KEY_HASH, N},
      {HKBD_KEY_CLEAR, Rl}, {HKBD_KEY_UP, LK_MODE_T}, {HKBD_KEY_DOWN, LK_MODE_T}, {HKBD_KEY_LEFT, LK_MODE_T},
      {HKBD_KEY_RIGHT, LK_MODE_T}, {HKBD_KEY_VOLUP, Rp}, {HKBD_KEY_VOLDOWN, Rp}}},
    {KBD_GETKEY_INCALL, 7,
     {{HKBD_KEY_DIGIT, D}, {HKBD_KEY_STAR, D}, {HKBD_KEY_HASH, D}, {HKBD_KEY_VOLUP, N}, {HKBD_KEY_VOLDOWN, N},
      {HKBD_KEY_LEFT, Rl}, {HKBD_KEY_RIGHT, Rl}}},
    {KBD_GETKEY_ACCEPT_REJECT, 7,
     {{HKBD_KEY_DIGIT, D}, {HKBD_KEY_STAR, D}, {HKBD_KEY_HASH, D}, {HKBD_KEY_VOLUP, Rl}, {HKBD_KEY_VOLDOWN, Rl},
      {HKBD_KEY_UP, N}, {HKBD_KEY_DOWN, N}}},
    {KBD_INPUT, 4, {{HKBD_KEY_VOLUP, N}, {HKBD_KEY_VOLDOWN, N}, {HKBD_KEY_UP, Rp}, {HKBD_KEY_DOWN, Rp}}},
    {KBD_INPUT_FOCUS, 4, {{HKBD_KEY_UP, Rp}, {HKBD_KEY_VOLUP, Rp}, {HKBD_KEY_DOWN, Rp}, {HKBD_KEY_VOLDOWN, Rp}}},
    {KBD_PB_SEARCH, 2, {{HKBD_KEY_UP, Rp}, {HKBD_KEY_DOWN, Rp}}},
    {KBD_PB_CONTACT, 2, {{HKBD_KEY_UP, Rp}, {HKBD_KEY_DOWN, Rp}}},
    {KBD_PB_CG_SEARCH, 4, {{HKBD_KEY_UP, Rp}, {HKBD_KEY_DOWN, Rp}, {HKBD_KEY_RIGHT, Rp}, {HKBD_KEY_LEFT, Rp}}},
    {KBD_QB7_VIEW, 12,
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_LEFT, N}, {HKBD_KEY_RIGHT, N}, {HKBD_KEY_DIGIT, N},
      {HKBD_KEY_STAR, N}, {HKBD_KEY_HASH, N}, {HKBD_KEY_CLEAR, Rl}, {HKBD_KEY_UP, Rp}, {HKBD_KEY_DOWN, Rp},
      {HKBD_KEY_VOLUP, Rp}, {HKBD_KEY_VOLDOWN, Rp}}},
    {KBD_LR_REPEAT, 10,
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_UP, N}, {HKBD_KEY_DOWN, N}, {HKBD_KEY_DIGIT, N},
      {HKBD_KEY_STAR, N}, {HKBD_KEY_HASH, N}, {HKBD_KEY_LEFT, Rp}, {HKBD_KEY_RIGHT, Rp}, {HKBD_KEY_CLEAR, Rl}}},
    {KBD_VOICE_PLAYER_KEY, 10,
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_UP, N}, {HKBD_KEY_DOWN, N}, {HKBD_KEY_DIGIT, N},
      {HKBD_KEY_STAR, N}, {HKBD_KEY_HASH, N}, {HKBD_KEY_LEFT, Rp}, {HKBD_KEY_RIGHT, Rp}, {HKBD_KEY_CLEAR, Rl}}},
    {KBD_UD_REPEAT, 12,
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_LEFT, N}, {HKBD_KEY_RIGHT, N}, {HKBD_KEY_DIGIT, N},
      {HKBD_KEY_STAR, N}, {HKBD_KEY_HASH, N}, {HKBD_KEY_VOLUP, N}, {HKBD_KEY_VOLDOWN, N}, {HKBD_KEY_UP, Rp},
      {HKBD_KEY_DOWN, Rp}, {HKBD_KEY_CLEAR, Rl}}},
    {KBD_CALENDAR, 10,
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_DIGIT, N}, {HKBD_KEY_STAR, N}, {HKBD_KEY_HASH, N},
      {HKBD_KEY_UP, Rl}, {HKBD_KEY_DOWN, Rl}, {HKBD_KEY_LEFT, Rl}, {HKBD_KEY_RIGHT, Rl}, {HKBD_KEY_CLEAR, Rl}}},
    {KBD_CAMERA_MENU, 13,
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_DIGIT, N}, {HKBD_KEY_STAR, N}, {HKBD_KEY_HASH, N},
      {HKBD_KEY_CAMERA, N}, {HKBD_KEY_UP, Rp}, {HKBD_KEY_DOWN, Rp}, {HKBD_KEY_LEFT, Rp}, {HKBD_KEY_RIGHT, Rp},
      {HKBD_KEY_VOLUP, Rp}, {HKBD_KEY_VOLDOWN, Rp}, {HKBD_KEY_CLEAR, Rl}}},
    {KBD_CAM_PREVIEW, 20,
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_DIGIT, N}, {HKBD_KEY_STAR, N}, {HKBD_KEY_HASH, N},
      {HKBD_KEY_OK, D}, {HKBD_KEY_CAMERA, D}, {HKBD_KEY_UP, Rp}, {HKBD_KEY_DOWN, Rp}, {HKBD_KEY_LEFT, Rp},
      {HKBD_KEY_RIGHT, Rp}, {HKBD_KEY_VOLUP, D}, {HKBD_KEY_VOLDOWN, D}, {HKBD_KEY_CLEAR, Rl}, {K0, D}, {K0, N},
      {K0, N}, {K0, N}, {K0, D}, {K0, D}}},
    {KBD_FM_MAIN_TUNING, 12,
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_VOLUP, N}, {HKBD_KEY_VOLDOWN, N}, {HKBD_KEY_UP, FM},
      {HKBD_KEY_DOWN, FM}, {HKBD_KEY_DIGIT, N}, {HKBD_KEY_STAR, N}, {HKBD_KEY_HASH, N}, {HKBD_KEY_LEFT, Rl},
      {HKBD_KEY_RIGHT, Rl}, {HKBD_KEY_CLEAR, Rl}}},
    {KBD_STREAMING_KEY, 12,
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_DIGIT, N}, {HKBD_KEY_STAR, N}, {HKBD_KEY_HASH, N},
      {HKBD_KEY_UP, N}, {HKBD_KEY_DOWN, N}, {HKBD_KEY_VOLUP, N}, {HKBD_KEY_VOLDOWN, N}, {HKBD_KEY_LEFT, M4},
      {HKBD_KEY_RIGHT, M4}, {HKBD_KEY_CLEAR, Rl}}},
    {KBD_MUSIC_KEY, 21,
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_DIGIT, N}, {HKBD_KEY_STAR, N}, {HKBD_KEY_HASH, N},
      {HKBD_KEY_VOLUP, N}, {HKBD_KEY_VOLDOWN, N}, {HKBD_KEY_CAMERA, Rl}, {HKBD_KEY_CLEAR, Rl}, {HKBD_KEY_LEFT, M3},
      {HKBD_KEY_RIGHT, M3}, {HKBD_KEY_UP, N}, {HKBD_KEY_DOWN, N}, {K0, N}, {K0, M3}, {K0, M3}, {K0, N}, {K0, N},
      {K0, M3}, {K0, N}, {K0, N}}},
    {KBD_VIDEO_KEY, 18,
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_DIGIT, N}, {HKBD_KEY_STAR, N}, {HKBD_KEY_HASH, N},
      {HKBD_KEY_VOLUP, N}, {HKBD_KEY_VOLDOWN, N}, {HKBD_KEY_CAMERA, Rl}, {HKBD_KEY_CLEAR, Rl},
      {HKBD_KEY_UP, LK_MODE_V}, {HKBD_KEY_DOWN, LK_MODE_V}, {HKBD_KEY_LEFT, LK_MODE_W}, {HKBD_KEY_RIGHT, LK_MODE_W},
      {K0, N}, {K0, M3}, {K0, M3}, {K0, M3}, {K0, M3}}},
    {KBD_WAP, 7,
     {{HKBD_KEY_LEFT, Rp}, {HKBD_KEY_RIGHT, Rp}, {HKBD_KEY_UP, Rp}, {HKBD_KEY_DOWN, Rp}, {HKBD_KEY_DIGIT, Rl},
      {HKBD_KEY_VOLUP, Rp}, {HKBD_KEY_VOLDOWN, Rp}}},
    {KBD_JAVA, 12,
     {{HKBD_KEY_CLEAR, D}, {HKBD_KEY_END, D}, {HKBD_KEY_DIGIT, D}, {HKBD_KEY_STAR, D}, {HKBD_KEY_HASH, D},
      {HKBD_KEY_LEFT, D}, {HKBD_KEY_RIGHT, D}, {HKBD_KEY_UP, D}, {HKBD_KEY_DOWN, D}, {HKBD_KEY_OK, D},
      {HKBD_KEY_SOFTKEY1, D}, {HKBD_KEY_SOFTKEY2, D}}},
    {KBD_JAVA_INPUT, 14,
     {{HKBD_KEY_STAR, Rl}, {HKBD_KEY_HASH, Rl}, {HKBD_KEY_VOLUP, Rl}, {HKBD_KEY_VOLDOWN, Rl}, {HKBD_KEY_DIGIT, Rl},
      {HKBD_KEY_SOFTKEY1, D}, {HKBD_KEY_SOFTKEY2, D}, {HKBD_KEY_LEFT, D}, {HKBD_KEY_RIGHT, D}, {HKBD_KEY_CLEAR, D},
      {HKBD_KEY_END, D}, {HKBD_KEY_OK, D}, {HKBD_KEY_UP, Rp}, {HKBD_KEY_DOWN, Rp}}},
    {KBD_CALCULATOR, 9,
     {{HKBD_KEY_OK, D}, {HKBD_KEY_LEFT, D}, {HKBD_KEY_RIGHT, D}, {HKBD_KEY_UP, D}, {HKBD_KEY_DOWN, D},
      {HKBD_KEY_VOLUP, D}, {HKBD_KEY_VOLDOWN, D}, {HKBD_KEY_STAR, D}, {HKBD_KEY_HASH, D}}},
};

// Colour themes are not in the build: the main menu runs under the default theme 0.
constexpr u8 LKOEM_THEME = 0;

u8 lkoem_ResolveMode(u8 mode) {
  const bool landscape = lk_IsHorizontalUI() != 0;
  switch (mode) {
    // The browser front end is not in the build: its state fields are never both 2.
    case LK_MODE_U: return N;
    case LK_MODE_H: return landscape ? Rp : N;
    case LK_MODE_T: return LKOEM_THEME <= 1 ? M4 : Rp;
    case LK_MODE_V: return landscape ? M3 : N;
    case LK_MODE_W: return landscape ? N : M3;
    default: return mode;
  }
}

const t_lkoem_KbdRow* lkoem_FindKbdRow(u8 config) {
  for (const t_lkoem_KbdRow& r : ga_lkoem_KbdRows)
    if (r.v_Config == config) return &r;
  return nullptr;
}

void lkoem_SendRow(const t_lkoem_KbdRow& row) {
  u8 pairs[2 * LKOEM_MAX_KEY_PAIRS];
  for (u8 i = 0; i < row.v_Count; ++i) {
    pairs[2 * i] = row.a_Pairs[i].v_Key;
    pairs[2 * i + 1] = lkoem_ResolveMode(row.a_Pairs[i].v_Mode);
  }
  lkoem61_SetKeyMode(row.v_Count, pairs);
}
}  // namespace

u8 lkoem61_SetKeyMode(u8 n, const u8* pairs) {
  if (n > LKOEM_MAX_KEY_PAIRS) n = LKOEM_MAX_KEY_PAIRS;
  const u32 size = sizeof(t_MsgHeader) + 2 + 2u * n;
  auto* msg = static_cast<u8*>(RtkGetMemory(size));
  u8* body = msg + sizeof(t_MsgHeader);
  body[0] = HKBD_USER_KEY_MODE;
  body[1] = n;
  for (u32 i = 0; i < 2u * n; ++i) body[2 + i] = pairs[i];
  Rtk05_2SendMsgToProcess(LK_PROCESS, EDP_PROCESS, APPI_EDP_CHANGE_KBD_CONFIG_REQ, msg);
  return 1;
}

u8 lkoem61_GetKeyMode(u8 key) { return key < HKBD_NB_KEYS ? a_hkbd_KeyMode[key] : 0; }

void lkoem61_SetKeyBoard(u8 config) {
  if (config == gv_KbdConfig && config != KBD_GETKEY_INCALL) return;
  if (config == KBD_NORMAL && gv_KbdConfig == KBD_GETKEY_INCALL && CheckInCallState() != 0) return;
  if (gs_KeyLockInfo.v_KeyLockState != 0) {
    const u8 pairs[] = {HKBD_KEY_VOLUP, N, HKBD_KEY_VOLDOWN, N, HKBD_KEY_UP, N, HKBD_KEY_DOWN, N};
    lkoem61_SetKeyMode(4, pairs);
    const bool locks = (config >= 1 && config <= 10) || (config >= 12 && config <= 27);
    gv_KbdConfig = locks ? KBD_KEY_LOCK : KBD_NORMAL;
  } else {
    const t_lkoem_KbdRow* row = lkoem_FindKbdRow(config);
    if (row == nullptr || config == KBD_DSP_TEXT || config == KBD_KEY_LOCK) row = lkoem_FindKbdRow(KBD_NORMAL);
    gv_KbdConfig = row->v_Config;
    lkoem_SendRow(*row);
  }
  gs_look.s_me.v_KbdConfig = gv_KbdConfig;
  tra1_3trace(LK_PROCESS, "lkoem61_SetKeyBoard(%d)", int(gv_KbdConfig));
}

void lkoem61_KeylockInd(u8 on) {
  auto* ind = static_cast<t_cyc_ValueInd*>(RtkGetMemory(sizeof(t_MsgHeader) + 4));
  std::memset(reinterpret_cast<u8*>(ind) + sizeof(t_MsgHeader), 0, 4);
  ind->v_Value = on != 0 ? 1 : 0;
  Rtk05_2SendMsgToProcess(LK_PROCESS, CYC_PROCESS, MOBI_CYC_KEYLOCK_IND, ind);
  // The volume keys and the star key as the lock or the configuration in force wants them.
  const u8 c = gv_KbdConfig;
  u8 vol = 0xFF;  // 0xFF: the volume keys are left as they are
  u8 star = N;
  if (on != 0) {
    vol = Rl;
    star = Rl;
  } else if (c == KBD_NORMAL_MENU || c == KBD_MAIN_MENU) {
    vol = Rp;
  } else if (c == KBD_GETKEY_ACCEPT_REJECT) {
    vol = Rl;
  } else if (c == KBD_CAM_PREVIEW) {
    vol = D;
  } else if (c == KBD_MUSIC_KEY) {
    vol = N;
  } else if (c == KBD_GETKEY_INCALL || c == KBD_INPUT || c == KBD_JAVA) {
    star = D;
  }
  if (vol == 0xFF) {
    const u8 pairs[] = {HKBD_KEY_STAR, star};
    lkoem61_SetKeyMode(1, pairs);
  } else {
    const u8 pairs[] = {HKBD_KEY_VOLUP, vol, HKBD_KEY_VOLDOWN, vol, HKBD_KEY_STAR, star};
    lkoem61_SetKeyMode(3, pairs);
  }
}

void lkoem61_SetKeyLock(u8 state) {
  gs_KeyLockInfo.v_KeyLockState = state != 0 ? 1 : 0;
  lkoem61_KeylockInd(gs_KeyLockInfo.v_KeyLockState);
  lk4_displayKeylockSoftkey(gs_KeyLockInfo.v_KeyLockState);  // the bar shows the unlock label or its own again
}

u8 lkoem61_CheckKeyLockState() { return gs_KeyLockInfo.v_KeyLockState != 0 ? 1 : 0; }
void lkoem61_SetLongKeyType(u8 type) { gv_LkoemLongKeyInfo = type; }
u8 lkoem61_GetLongKeyType() { return gv_LkoemLongKeyInfo; }

void lkoem61_InitKeys() {
  gs_KeyLockInfo = {};
  gv_KbdConfig = KBD_NONE;
  gv_LkoemLongKeyInfo = 0;
}
