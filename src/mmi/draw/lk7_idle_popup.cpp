// The idle popups (see mmi_draw/lk_idle.h): the events the user has not looked at yet,
// kept by recency (priority 1 the newest), shown as a row of at most six icons with the
// highlighted one's details in the body below, moved and closed by keys.
//
// The band: title {0, 166, 240, 37} with the icons, body {0, 203, 240, 79}; both are drawn
// in buffer 3 as darkened boxes over the wallpaper, the texts in buffer 6.
#include <cstdio>
#include <cstring>

#include "apps_settings/arabic.h"
#include "apps_settings/datesystem.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_idle_core.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_menu_mcc.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_date.h"
#include "mmi_draw/lk_idle.h"
#include "mmi_draw/lk_softkey.h"
#include "mmi_draw/lk_str.h"
#include "mmi_draw/lk_theme.h"
#include "bars_internal.h"
#include "lk7_idle_internal.h"
#include "trace/trace.h"

t_IdlePopup gs_IdlePopup{};
u8 gv_CurrentReceiveMsgForIdlePopup = 0;

namespace {
constexpr u16 TEXT_MISSED_CALL = 36, TEXT_NEW_MESSAGE = 37, TEXT_MISSED_CALLS = 48, TEXT_NEW_MESSAGES = 49,
              TEXT_VOICE_MAIL = 50, TEXT_NEW_EMAIL = 51, TEXT_NEW_EMAILS = 52, TEXT_PUSH_MESSAGE = 53,
              TEXT_PUSH_MESSAGES = 54, TEXT_MISSED_EVENT = 55, TEXT_MISSED_EVENTS = 56, TEXT_SMS_FULL = 57,
              TEXT_SIM_FULL = 58, TEXT_MMS_FULL = 59, TEXT_NO_MEMORY = 60;
constexpr u16 SOFTKEY_VIEW = 37, SOFTKEY_EXIT = 16, SOFTKEY_DELETE = 11, SOFTKEY_CONNECT = 38;
constexpr Position_t kTitle = {0, 166, 240, 37}, kBody = {0, 203, 240, 79}, kBand = {0, 166, 240, 116};
constexpr Position_t kBodyText = {7, 203, 226, 80};
constexpr u16 ICON_SET_0 = 56524, ICON_SET_1 = 56532, ICON_SET_2 = 56540, ICON_LEFT = 56643, ICON_RIGHT = 56644;
constexpr u8 LK_TONE_KEY = 0x4C;

t_IdlePopupBody gs_IdlePopupBody{};

u8 count_stored(const t_IdlePopup* p) {
  u8 n = 0;
  for (const t_IdlePopupElement& e : p->a_IdlePopupElement)
    if (e.v_Priority != 0) ++n;
  return n;
}
u8 min6(u8 n) { return n < LK_IDLE_POPUP_MAX_SHOWN ? n : LK_IDLE_POPUP_MAX_SHOWN; }

void clear_restore_proc() { lk6_ClearOneRestoreProc(3, 0, RESTORE_DSPTEXT); }

// "N text": the count, a space and the text.
void count_text(char* out, size_t size, u16 count, u16 one, u16 many, bool singular_below_two) {
  const bool single = singular_below_two ? count < 2 : count == 1;
  std::snprintf(out, size, "%u %s", count, lk_get_text(single ? one : many));
}

// The event line: date and time, the date first in the Arabic-script zone.
void event_line(char* out, size_t size, const t_IdlePopupCommonData& d) {
  char date[40] = {}, time[24] = {};
  lk_GetDateStringByDateSystem(date, &d.s_Date, LK_FORMAT_SETTING, D_TYPE_MD_IDLE, DATE_SYSTEM_GREGORIAN,
                               GetCurrentDateSystem());
  lk_GetTimeString(time, &d.s_Time, 2, 4);
  if (GetTextLanguageZone() == 2) std::snprintf(out, size, "%s %s", date, time);
  else std::snprintf(out, size, "%s %s", time, date);
}

void soft_keys(u16 left, u16 right) {
  if (gs_KeyLockInfo.v_KeyLockState != 0) return;
  DrawSoftkey(left != 0 ? lk_get_sofk(left) : nullptr, 0, lk_get_sofk(right), 0, nullptr, 0, SOFTKEY_NORMAL, 0);
}

void body_counted(const Position_t* pos, const t_IdlePopupData* data, u16 one, u16 many, bool below_two, u16 left) {
  if (pos == nullptr || data == nullptr) return;
  const t_IdlePopupCommonData& d = data->s_CommonData;
  char t1[64], t2[64];
  count_text(t1, sizeof t1, d.v_Count, one, many, below_two);
  event_line(t2, sizeof t2, d);
  lk_DisplayIdlePopupCommon(pos, t1, t2, nullptr);
  soft_keys(left, SOFTKEY_EXIT);
}

void body_voice(const Position_t* pos, const t_IdlePopupData* data) {
  if (pos == nullptr || data == nullptr) return;
  const t_IdlePopupCommonData& d = data->s_CommonData;
  char t1[64], t2[64];
  if (d.v_Count == 0) std::snprintf(t1, sizeof t1, "%s", lk_get_text(TEXT_VOICE_MAIL));
  else std::snprintf(t1, sizeof t1, "%u %s", d.v_Count, lk_get_text(TEXT_VOICE_MAIL));
  event_line(t2, sizeof t2, d);
  lk_DisplayIdlePopupCommon(pos, t1, t2, nullptr);
  soft_keys(SOFTKEY_CONNECT, SOFTKEY_EXIT);
}
void body_email(const Position_t* pos, const t_IdlePopupData* data) {
  body_counted(pos, data, TEXT_NEW_EMAIL, TEXT_NEW_EMAILS, false, SOFTKEY_VIEW);
}
void body_push(const Position_t* pos, const t_IdlePopupData* data) {
  body_counted(pos, data, TEXT_PUSH_MESSAGE, TEXT_PUSH_MESSAGES, false, SOFTKEY_VIEW);
}
void body_schedule(const Position_t* pos, const t_IdlePopupData* data) {
  body_counted(pos, data, TEXT_MISSED_EVENT, TEXT_MISSED_EVENTS, true, SOFTKEY_VIEW);
}

u16 icon_base() {
  switch (lkwdg3_50GetAnimationIconType()) {
    case 0: return ICON_SET_0;
    case 1: return ICON_SET_1;
    default: return ICON_SET_2;
  }
}

void dark_box(const Position_t& r, u8 alpha) {
  DrawFillBoxTempScreen(LK_IDLE_COMP_BUF, r, 0x0000, 0);
  lk_SetMMIAlphaPosition(&r, alpha);
}
}  // namespace

const t_IdlePopupFuncTable ga_IdlePopupFuncTable[NB_MAX_IDLE_POPUP_ID] = {
    {lk_DisplayIdlePopupMissCall, mcc_lk_dir_mcl_consult},
    {body_voice, mcc_lk_sms_voice_mail_waiting},
    {lk_DisplayIdlePopupMessages, mcc_lk_messages_new_consult},
    {body_email, mcc_lk_email_new_consult},
    {body_push, nullptr},
    {body_schedule, nullptr},
    {nullptr, nullptr},
    {nullptr, mcc_lk_email_vvm_new_consult},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
};

void lk_InitIdlePopup(t_IdlePopup* p) {
  if (p != nullptr) *p = t_IdlePopup{};
}

void lk_SetIdlePopup(t_IdlePopup* p, u8 id, const t_IdlePopupData* data) {
  if (p == nullptr || data == nullptr || id >= NB_MAX_IDLE_POPUP_ID) return;
  t_IdlePopupElement* e = p->a_IdlePopupElement;
  const u8 old = e[id].v_Priority;
  if (old != 0) {
    for (u8 i = 0; i < NB_MAX_IDLE_POPUP_ID; ++i)
      if (e[i].v_Priority > old) --e[i].v_Priority;
  }
  for (u8 i = 0; i < NB_MAX_IDLE_POPUP_ID; ++i)
    if (e[i].v_Priority != 0 && i != id) ++e[i].v_Priority;
  e[id].s_Data = *data;
  e[id].v_Priority = 1;
  p->v_NbPopup = count_stored(p);
  p->v_DisplayFlag = 1;
  p->v_CurPopup = 0;
  p->v_FirstDspPopup = 0;
  p->v_NbDspPopup = min6(p->v_NbPopup);
}

void lk_UpdateIdlePopup(t_IdlePopup* p, u8 id, const t_IdlePopupData* data) {
  if (p == nullptr || data == nullptr || id >= NB_MAX_IDLE_POPUP_ID) return;
  p->a_IdlePopupElement[id].s_Data = *data;
}

void lk_CloseIdlePopup(t_IdlePopup* p, u8 id) {
  if (p == nullptr || id >= NB_MAX_IDLE_POPUP_ID || p->a_IdlePopupElement[id].v_Priority == 0) return;
  t_IdlePopupElement* e = p->a_IdlePopupElement;
  const u8 gone = e[id].v_Priority;
  for (u8 i = 0; i < NB_MAX_IDLE_POPUP_ID; ++i)
    if (e[i].v_Priority > gone) --e[i].v_Priority;
  e[id] = t_IdlePopupElement{};
  p->v_NbPopup = count_stored(p);
  p->v_NbDspPopup = min6(p->v_NbPopup);
  if (p->v_NbPopup != 0) {
    p->v_DisplayFlag = 1;
    if (p->v_CurPopup > p->v_NbPopup - 1) p->v_CurPopup = u8(p->v_NbPopup - 1);
    if (p->v_FirstDspPopup > p->v_NbPopup - 1) p->v_FirstDspPopup = u8(p->v_NbPopup - 1);
  } else {
    p->v_DisplayFlag = p->v_CurPopup = p->v_FirstDspPopup = 0;
  }
}

void lk_ExitIdlePopup(t_IdlePopup* p) {
  if (p != nullptr) p->v_DisplayFlag = 0;
}

u8 lk_GetCurPopupID(const t_IdlePopup* p, u8 position) {
  if (p == nullptr || position >= p->v_NbPopup) return 255;
  for (u8 i = 0; i < NB_MAX_IDLE_POPUP_ID; ++i)
    if (p->a_IdlePopupElement[i].v_Priority == position + 1) return i;
  return 255;
}

u8 lk_MoveIdlePopup(t_IdlePopup* p, u8 key) {
  if (p == nullptr) return LK_POPUP_NONE;
  switch (key) {
    case HKBD_KEY_CLEAR:
    case HKBD_KEY_SOFTKEY2: {
      clear_restore_proc();
      lk_CloseIdlePopup(p, lk_GetCurPopupID(p, p->v_CurPopup));
      if (p->v_NbPopup == 0) {
        lk_ExitIdlePopup(p);
        return LK_POPUP_CLOSED;
      }
      return LK_POPUP_REMOVED;
    }
    case HKBD_KEY_LEFT:
      clear_restore_proc();
      if (p->v_CurPopup != p->v_FirstDspPopup) {
        --p->v_CurPopup;
      } else if (p->v_CurPopup != 0) {
        --p->v_CurPopup;
        --p->v_FirstDspPopup;
      } else if (p->v_NbPopup != 0) {
        p->v_CurPopup = u8(p->v_NbPopup - 1);
        p->v_FirstDspPopup = u8(p->v_NbPopup - p->v_NbDspPopup);
      }
      return LK_POPUP_MOVED;
    case HKBD_KEY_RIGHT:
      clear_restore_proc();
      if (p->v_FirstDspPopup + p->v_NbDspPopup != p->v_CurPopup + 1) {
        ++p->v_CurPopup;
      } else if (p->v_CurPopup + 1 >= p->v_NbPopup) {
        p->v_CurPopup = p->v_FirstDspPopup = 0;
      } else {
        ++p->v_CurPopup;
        ++p->v_FirstDspPopup;
      }
      return LK_POPUP_MOVED;
    case HKBD_KEY_END:
      clear_restore_proc();
      lk_ExitIdlePopup(p);
      return LK_POPUP_CLOSED;
    case HKBD_KEY_OK:
    case HKBD_KEY_SOFTKEY1: clear_restore_proc(); return LK_POPUP_SELECT;
    case HKBD_KEY_DIGIT:
    case HKBD_KEY_SEND:
    case HKBD_KEY_STAR:
    case HKBD_KEY_HASH:
    case HKBD_KEY_VOLUP:
    case HKBD_KEY_VOLDOWN:
    case HKBD_KEY_CAMERA:
    case HKBD_KEY_EAR: clear_restore_proc(); return LK_POPUP_LEAVE;
    default: return LK_POPUP_NONE;
  }
}

const mcc_s* lk_TransferIdlePopup(t_IdlePopup* p) {
  if (p == nullptr) return nullptr;
  const u8 id = lk_GetCurPopupID(p, p->v_CurPopup);
  if (id >= NB_MAX_IDLE_POPUP_ID || ga_IdlePopupFuncTable[id].p_Mcc == nullptr) return nullptr;
  const mcc_s* script = ga_IdlePopupFuncTable[id].p_Mcc;
  lk_CloseIdlePopup(p, id);
  return script;
}

void lk_DisplayIdlePopup(t_IdlePopup* p, u8 v_Invalidate) {
  if (p == nullptr) return;
  lk_IdleClearText(kBand);
  if (gs_KeyLockInfo.v_KeyLockState != 0 && gv_SOSMessage_wait_call_status == 0)
    Reg_Draw_Softkey(lk_get_sofk(LK_SOFTKEY_UNLOCK_LABEL), 0, nullptr, 0, nullptr, 0, 0);
  const u16 base = icon_base();
  dark_box(kTitle, 160);
  dark_box(kBody, 128);
  if (p->v_NbDspPopup > 1) {
    lk_BarImage(ICON_LEFT, s16(lk_GetCenterPos(0, 24, 5)), s16(lk_GetCenterPos(166, 37, 9)), LK_IDLE_COMP_BUF, 33);
    lk_BarImage(ICON_RIGHT, s16(lk_GetCenterPos(216, 24, 5)), s16(lk_GetCenterPos(166, 37, 9)), LK_IDLE_COMP_BUF, 33);
  }
  gs_IdlePopupBody = t_IdlePopupBody{};
  for (u8 id = 0; id < NB_MAX_IDLE_POPUP_ID; ++id) {
    const t_IdlePopupElement& e = p->a_IdlePopupElement[id];
    if (e.v_Priority <= p->v_FirstDspPopup || e.v_Priority > p->v_FirstDspPopup + p->v_NbDspPopup) continue;
    const s16 x = s16(24 + 32 * (e.v_Priority - 1 - p->v_FirstDspPopup));
    if (e.v_Priority == p->v_CurPopup + 1) {
      const Position_t focus = {x, 167, 32, 35};
      DrawFillBoxTempScreen(LK_IDLE_COMP_BUF, focus, lkwdg3_53GetWidgetColor(LKWDG_POPUP_LIST_FOCUS_BG), 0);
      lk_SetMMIAlphaPosition(&focus, u8(lkwdg3_56GetWidgetOpacity(LKWDG_POPUP_LIST_FOCUS_BG) * 255 / 100));
      lk_BarImage(u16(base + id), s16(x + 10), 178, LK_IDLE_COMP_BUF, 33);
      if (ga_IdlePopupFuncTable[id].p_DisplayFunc != nullptr) ga_IdlePopupFuncTable[id].p_DisplayFunc(&kBodyText, &e.s_Data);
    } else {
      lk_BarImage(u16(base + id), s16(x + 10), 178, LK_IDLE_COMP_BUF, 33);
    }
  }
  if (v_Invalidate != 0) lk_IdleShowComposition();
}

void lk_DisplayIdlePopupCommon(const Position_t* pos, const char* t1, const char* t2, const char* t3) {
  if (pos == nullptr) return;
  const t_ColorMain colour = lkwdg3_53GetWidgetColor(LKWDG_POPUP_FOCUSED_LIST_TEXT);
  const t_ColorMain shown = colour == 0x0000 ? t_ColorMain(0xFFFF) : colour;  // over the darkened band
  char work[128];
  if (t1 != nullptr) {
    std::snprintf(gs_IdlePopupBody.a_Text[0], sizeof gs_IdlePopupBody.a_Text[0], "%s", t1);
    std::snprintf(work, sizeof work, "%s", t1);
    StringAbbreviation(work, 16, u16(pos->w), 26);
    lk_IdleWrite(work, {pos->x, pos->y, pos->w, 26}, 16, 0x85, shown, LK_IDLE_TEXT_BUF, true);
  }
  const bool has3 = t3 != nullptr && t3[0] != '\0';
  if (t2 != nullptr) {
    std::snprintf(gs_IdlePopupBody.a_Text[1], sizeof gs_IdlePopupBody.a_Text[1], "%s", t2);
    std::snprintf(work, sizeof work, "%s", t2);
    StringAbbreviation(work, 15, u16(pos->w), 24);
    lk_IdleWrite(work, {pos->x, s16(pos->y + 28), pos->w, s16(has3 ? 24 : 48)}, 15, 0x85, shown, LK_IDLE_TEXT_BUF,
                 true);
  }
  if (has3) {
    std::snprintf(gs_IdlePopupBody.a_Text[2], sizeof gs_IdlePopupBody.a_Text[2], "%s", t3);
    std::snprintf(work, sizeof work, "%s", t3);
    StringAbbreviation(work, 15, u16(pos->w), 24);
    const Position_t box = t2 != nullptr ? Position_t{pos->x, s16(pos->y + 52), pos->w, 24}
                                         : Position_t{pos->x, s16(pos->y + 2), pos->w, 48};
    lk_IdleWrite(work, box, 15, 0x85, shown, LK_IDLE_TEXT_BUF, true);
  }
}

void lk_DisplayIdlePopupMissCall(const Position_t* pos, const t_IdlePopupData* data) {
  if (pos == nullptr || data == nullptr) return;
  const t_IdlePopupCommonData& d = data->s_CommonData;
  char t1[64], t2[64];
  count_text(t1, sizeof t1, d.v_Count, TEXT_MISSED_CALL, TEXT_MISSED_CALLS, true);
  event_line(t2, sizeof t2, d);
  lk_DisplayIdlePopupCommon(pos, t1, t2, d.a_Name[0] != '\0' ? d.a_Name : nullptr);
  soft_keys(SOFTKEY_VIEW, SOFTKEY_EXIT);
}

void lk_DisplayIdlePopupMessages(const Position_t* pos, const t_IdlePopupData* data) {
  if (pos == nullptr || data == nullptr) return;
  const t_IdlePopupCommonData& d = data->s_CommonData;
  const bool sms_full = (d.v_Flag & 0x08) != 0, sim_full = (d.v_Flag & 0x04) != 0;
  const u16 mms_condition = (d.v_Flag & 0x80) != 0 ? TEXT_MMS_FULL : (d.v_Flag & 0x50) != 0 ? TEXT_NO_MEMORY : 0;
  // What to show: 0 nothing, 1 the normal form, else a condition's text.
  u16 condition = 1;
  switch (gv_CurrentReceiveMsgForIdlePopup) {
    case 1: condition = sms_full ? TEXT_SMS_FULL : sim_full ? TEXT_SIM_FULL : 1; break;
    case 2:
      condition = mms_condition != 0 ? mms_condition
                  : d.v_Count != 0   ? 1
                  : sms_full         ? TEXT_SMS_FULL
                  : sim_full         ? TEXT_SIM_FULL
                                     : 2;
      break;
    case 0:
      condition = sms_full ? TEXT_SMS_FULL : mms_condition != 0 ? mms_condition : d.v_Count != 0 ? 1 : 0;
      break;
    default: condition = 1; break;
  }
  if (condition == 0) {
    tra1_3trace(LK_PROCESS, "Nothing to display");
    return;
  }
  char t1[96] = {}, t2[64] = {};
  u16 left = SOFTKEY_VIEW;
  if (condition == 1) {
    count_text(t1, sizeof t1, d.v_Count, TEXT_NEW_MESSAGE, TEXT_NEW_MESSAGES, false);
    event_line(t2, sizeof t2, d);
  } else if (condition != 2) {
    std::snprintf(t1, sizeof t1, "%s", lk_get_text(condition));
    if (d.v_Count != 0) count_text(t2, sizeof t2, d.v_Count, TEXT_NEW_MESSAGE, TEXT_NEW_MESSAGES, false);
    else event_line(t2, sizeof t2, d);
    const bool mms_kept = gv_CurrentReceiveMsgForIdlePopup == 2 && mms_condition != 0 && d.v_Count > 0;
    if (!mms_kept) left = SOFTKEY_DELETE;
  }
  lk_DisplayIdlePopupCommon(pos, t1, t2, d.a_Name[0] != '\0' ? d.a_Name : nullptr);
  soft_keys(left, SOFTKEY_EXIT);
}

const t_IdlePopupBody* lk_GetIdlePopupBody() { return &gs_IdlePopupBody; }

void lk_InitIdleData() {
  lk_InitIdlePopup(&gs_IdlePopup);
  gv_CurrentReceiveMsgForIdlePopup = 0;
  gs_IdlePopupBody = t_IdlePopupBody{};
  gs_IdleCalendar = t_IdleCalendar{};
  gv_IdleCalendarOn = 0;
  gv_lkwdgIdleClockAnimationIndex = 0;
  lkwdg11_195ResetIdleClockTime();
  gv_StIdleTextDisplay = 0;
  ga_StIdleText[0] = '\0';
  gv_wallpaper = 0;
  gv_IdleIndex = 0;
  gs_MyMenu = t_MyMenu{false, 0, 0, {LK_MY_MENU_EMPTY, LK_MY_MENU_EMPTY, LK_MY_MENU_EMPTY, LK_MY_MENU_EMPTY, LK_MY_MENU_EMPTY}};
}
