// The focus form's keys and its life in a screen script: cursor moves with wrap and volume
// paging, the next stop of UP and DOWN, the key filters, callbacks and scripts an
// application registers, the form's own soft keys, the lookup of a form by service group and
// identifier, and the form as the context's restore procedure (stored whole when another
// screen interrupts it, given back afterwards).
//
// Load: one move per key; the window is placed again only when the cursor moved.
#include <cstring>

#include "menu_internal.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_rout.h"
#include "mmi_draw/lk_softkey.h"
#include "mmi_draw/lk_title.h"
#include "mmi_draw/lkwdg.h"
#include "mmi_menus/lk_focus.h"
#include "trace/trace.h"

namespace {
bool skippable(const t_DspFocus& f, u16 i) {
  const u8 h = f.p_FocusData[i].v_HideState;
  return h == LK_FOCUS_HIDE_DIMMED || h == LK_FOCUS_HIDE_UNFOCUSABLE || h == LK_FOCUS_HIDE_REMOVED;
}
u16 prev(u16 i, u16 n) { return i == 0 ? static_cast<u16>(n - 1) : static_cast<u16>(i - 1); }
u16 next(u16 i, u16 n) { return i + 1 >= n ? 0 : static_cast<u16>(i + 1); }
bool wizard(const t_DspFocus* f) { return (f->v_FocusMode & LK_FOCUSMODE_MASK) != LK_FOCUSMODE_NORMAL; }
bool is_editor_kind(u16 kind) { return kind == LK_FOCUS_TYPE_INPUT_BOX || kind == LK_FOCUS_TYPE_COMPOSER_BOX; }

// After the cursor moved up (or paged up): the window placed once more and its first index
// fitted to the current item.
void settle_up(t_DspFocus& f) {
  lk_GetFocusOffsetY(&f);
  const u16 n = f.v_NbFocus;
  if (f.v_CurFocusIndex == n - 1) f.v_FirstDspFocusIndex = static_cast<u16>(n - f.v_NbDspFocus);
  else if (f.v_CurFocusIndex < f.v_FirstDspFocusIndex) f.v_FirstDspFocusIndex = f.v_CurFocusIndex;
}
void settle_down(t_DspFocus& f) {
  lk_GetFocusOffsetY(&f);
  if (f.v_CurFocusIndex == 0) f.v_FirstDspFocusIndex = 0;
  else if (f.v_CurFocusIndex + 1 >= f.v_FirstDspFocusIndex + f.v_NbDspFocus)
    f.v_FirstDspFocusIndex = static_cast<u16>(f.v_CurFocusIndex - f.v_NbDspFocus + 1);
}
// Passes skippable items backwards (forwards), placing the window at each step; at most n
// steps, and the starting item counts as skippable when `skip_start` (the page keys).
bool pass_back(t_DspFocus& f, u16 c0, bool skip_start) {
  const u16 n = f.v_NbFocus;
  for (u16 step = 0; step < n; ++step) {
    const u16 c = f.v_CurFocusIndex;
    const bool stop = skip_start ? !(skippable(f, c) || c == c0) : (c == c0 || !skippable(f, c));
    if (stop) return true;
    lk_GetFocusOffsetY(&f);
    f.v_CurFocusIndex = prev(c, n);
  }
  return !skip_start;
}
bool pass_forward(t_DspFocus& f, u16 c0, bool skip_start) {
  const u16 n = f.v_NbFocus;
  for (u16 step = 0; step < n; ++step) {
    const u16 c = f.v_CurFocusIndex;
    const bool stop = skip_start ? !(skippable(f, c) || c == c0) : (c == c0 || !skippable(f, c));
    if (stop) return true;
    lk_GetFocusOffsetY(&f);
    f.v_CurFocusIndex = next(c, n);
  }
  return !skip_start;
}
void wrap_to_last_page(t_DspFocus& f) {
  const u16 n = f.v_NbFocus;
  f.v_NbDspFocus = lk_CalculateNbDspFocus(&f, static_cast<u16>(n - 1), LK_FOCUS_BACKWARD);
  f.v_FirstDspFocusIndex = static_cast<u16>(n - f.v_NbDspFocus);
  f.v_CurFocusIndex = static_cast<u16>(n - 1);
}
}  // namespace

// ---- moves ----------------------------------------------------------------------------------------------------
u16 lk_GetNextCurFocusIndex(const t_DspFocus* p_Focus, u16 v_Key) {
  if (p_Focus == nullptr) {
    tra1_3trace(LK_PROCESS, "lk_GetNextCurFocusIndex: no form");
    return 0;
  }
  const t_DspFocus& f = *p_Focus;
  const u16 n = f.v_NbFocus, c = f.v_CurFocusIndex;
  if (n <= 1 || f.p_FocusData == nullptr || c >= n) return c;
  if (v_Key == HKBD_KEY_UP) {
    u16 i = prev(c, n);
    while (i != c && skippable(f, i)) i = prev(i, n);
    return i;
  }
  if (v_Key == HKBD_KEY_DOWN) {
    u16 i = next(c, n);
    while (i != c && skippable(f, i)) i = next(i, n);
    return i;
  }
  return c;
}

u8 lk_MoveFocus(t_DspFocus* p_Focus, u16 v_Key) {
  if (p_Focus == nullptr || p_Focus->p_FocusData == nullptr || p_Focus->v_NbFocus == 0) return LK_FOCUS_MOVE_NONE;
  t_DspFocus& f = *p_Focus;
  if (wizard(&f)) {
    tra1_3trace(LK_PROCESS, "lk_MoveFocus: setup-wizard mode %u does not move", f.v_FocusMode);
    return LK_FOCUS_MOVE_NONE;
  }
  const u16 n = f.v_NbFocus, c0 = f.v_CurFocusIndex, f0 = f.v_FirstDspFocusIndex, d0 = f.v_NbDspFocus;
  if (c0 >= n) return LK_FOCUS_MOVE_NONE;
  const bool first_of_window = c0 == f0;
  const bool last_of_window = c0 + 1 == f0 + d0;
  u8 result = LK_FOCUS_MOVE_NONE;
  switch (v_Key) {
    case HKBD_KEY_UP: {
      if (lk_GetNextCurFocusIndex(&f, v_Key) == c0) return LK_FOCUS_MOVE_NONE;
      if (first_of_window) {
        if (c0 != 0) {
          f.v_NbDspFocus = lk_CalculateNbDspFocus(&f, static_cast<u16>(f0 - 1), LK_FOCUS_FORWARD);
          f.v_CurFocusIndex = f.v_FirstDspFocusIndex = static_cast<u16>(c0 - 1);
        } else {
          wrap_to_last_page(f);
        }
        if (lk_IsRightItemOfMultiFocus(&f, f.v_FirstDspFocusIndex) && f.v_FirstDspFocusIndex == f.v_CurFocusIndex)
          --f.v_FirstDspFocusIndex;
      } else {
        f.v_CurFocusIndex = prev(c0, n);
      }
      pass_back(f, c0, false);
      if (f.v_CurFocusIndex != c0) settle_up(f);
      break;
    }
    case HKBD_KEY_DOWN: {
      if (lk_GetNextCurFocusIndex(&f, v_Key) == c0) return LK_FOCUS_MOVE_NONE;
      if (last_of_window) {
        if (c0 == n - 1) {
          f.v_CurFocusIndex = 0;
          f.v_FirstDspFocusIndex = 0;
        } else {
          f.v_CurFocusIndex = static_cast<u16>(c0 + 1);
          f.v_NbDspFocus = lk_CalculateNbDspFocus(&f, f.v_CurFocusIndex, LK_FOCUS_BACKWARD);
          if (f.v_CurFocusIndex >= f.v_NbDspFocus) f.v_FirstDspFocusIndex = static_cast<u16>(f.v_CurFocusIndex - f.v_NbDspFocus + 1);
          const u16 first = f.v_FirstDspFocusIndex;
          if ((lk_IsLeftItemOfMultiFocus(&f, first) && first == f.v_CurFocusIndex) ||
              (lk_IsRightItemOfMultiFocus(&f, first) && f.v_CurFocusIndex + 1 == first + f.v_NbDspFocus))
            ++f.v_FirstDspFocusIndex;
        }
      } else {
        f.v_CurFocusIndex = next(c0, n);
      }
      pass_forward(f, c0, false);
      if (f.v_CurFocusIndex != c0) settle_down(f);
      break;
    }
    case HKBD_KEY_VOLUP: {
      if ((f.v_MoveKeyFilter & LK_KEYBIT_VOLUP) != 0) break;
      if (first_of_window) {
        if (c0 != 0) {
          const u16 count = lk_CalculateNbDspFocus(&f, static_cast<u16>(f0 - 1), LK_FOCUS_BACKWARD);
          f.v_NbDspFocus = count;
          f.v_FirstDspFocusIndex = count < f0 ? static_cast<u16>(f0 - count) : 0;
          f.v_CurFocusIndex = f.v_FirstDspFocusIndex;
        } else {
          wrap_to_last_page(f);
        }
        if (lk_IsRightItemOfMultiFocus(&f, f.v_FirstDspFocusIndex) && f.v_FirstDspFocusIndex == f.v_CurFocusIndex)
          --f.v_FirstDspFocusIndex;
      } else {
        f.v_CurFocusIndex = f0;
      }
      if (!pass_back(f, c0, true)) {
        f.v_CurFocusIndex = c0;
        f.v_FirstDspFocusIndex = f0;
      }
      if (f.v_CurFocusIndex != c0) settle_up(f);
      break;
    }
    case HKBD_KEY_VOLDOWN: {
      if ((f.v_MoveKeyFilter & LK_KEYBIT_VOLDOWN) != 0) break;
      const u16 w = static_cast<u16>(f0 + d0);
      if (last_of_window) {
        if (c0 == n - 1) {
          f.v_CurFocusIndex = 0;
          f.v_FirstDspFocusIndex = 0;
        } else {
          f.v_FirstDspFocusIndex = w;
          const u16 count = lk_CalculateNbDspFocus(&f, w, LK_FOCUS_FORWARD);
          f.v_NbDspFocus = count;
          f.v_CurFocusIndex = static_cast<u16>(f.v_FirstDspFocusIndex + count - 1);
          if (f.v_CurFocusIndex > n - 1) {
            f.v_CurFocusIndex = static_cast<u16>(n - 1);
            f.v_FirstDspFocusIndex = static_cast<u16>(n - count);
          }
          if (lk_IsLeftItemOfMultiFocus(&f, f.v_FirstDspFocusIndex) && f.v_FirstDspFocusIndex == f.v_CurFocusIndex)
            ++f.v_FirstDspFocusIndex;
        }
      } else {
        f.v_CurFocusIndex = static_cast<u16>(w - 1);
      }
      if (!pass_forward(f, c0, true)) {
        f.v_CurFocusIndex = c0;
        f.v_FirstDspFocusIndex = f0;
      }
      if (f.v_CurFocusIndex != c0) settle_down(f);
      break;
    }
    case HKBD_KEY_LEFT:
    case HKBD_KEY_RIGHT:
      if (f.s_TapMenuData.p_TapMcc != nullptr && f.p_ReturnMcc != nullptr &&
          f.p_FocusData[c0].v_FocusType != LK_FOCUS_TYPE_INPUT_BOX && !(f.v_SG == 20 && f.v_FocusID == 0))
        result = LK_FOCUS_MOVE_TAP;
      break;
    default: break;
  }
  if (f.v_CurFocusIndex == c0) {
    f.v_FirstDspFocusIndex = f0;
    f.v_NbDspFocus = d0;
    return result;
  }
  lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_DSPTEXT);
  const u16 left_kind = f.p_FocusData[c0].v_FocusType, new_kind = f.p_FocusData[f.v_CurFocusIndex].v_FocusType;
  auto* title = static_cast<t_DspTitle*>(lk6_GetRestoreData(RESTORE_TITLE, 0xFF));
  if (is_editor_kind(left_kind)) {
    lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_EDIT);
    if (title != nullptr) title->v_Inputmode = is_editor_kind(new_kind) ? 1 : 0;
  }
  return LK_FOCUS_MOVE_CHANGED;
}

// ---- filters, soft keys, registrations ----------------------------------------------------------------------
void lk_SetFocusKeyFilter(t_DspFocus* p_Focus, u8 v_FilterType, u32 v_Filter) {
  if (p_Focus == nullptr) {
    tra1_3trace(LK_PROCESS, "lk_SetFocusKeyFilter: no form");
    return;
  }
  switch (v_FilterType) {
    case KEY_FILTER_SELECT: p_Focus->v_SelectKeyFilter = v_Filter; break;
    case KEY_FILTER_MOVE: p_Focus->v_MoveKeyFilter = v_Filter; break;
    case KEY_FILTER_USER: p_Focus->v_UserKeyFilter = v_Filter; break;
    case KEY_FILTER_MUTE: p_Focus->v_MuteKeyFilter = v_Filter; break;
    default: tra1_3trace(LK_PROCESS, "lk_SetFocusKeyFilter: filter kind %u unknown", v_FilterType); break;
  }
}

void lk_SetFocusSoftKey(t_DspFocus* p_Focus, const char* p_Left, u16 v_LeftIcon, const char* p_Right, u16 v_RightIcon,
                        const char* p_Center, u16 v_CenterIcon) {
  if (p_Focus == nullptr) return;
  t_FocusDspSoftkeyData& k = p_Focus->s_SoftkeyData;
  // Copies first: the texts handed in may be the form's own.
  char* left = lk_AddText(p_Left);
  char* right = lk_AddText(p_Right);
  char* centre = lk_AddText(p_Center);
  lk_FreeMemory(&k.p_LeftText);
  lk_FreeMemory(&k.p_RightText);
  lk_FreeMemory(&k.p_CenterText);
  k = {left, v_LeftIcon, right, v_RightIcon, centre, v_CenterIcon};
}

void lk_ChangeFocusSoftKey(t_DspFocus* p_Focus, const char* p_Left, u16 v_LeftIcon, const char* p_Right, u16 v_RightIcon,
                           const char* p_Center, u16 v_CenterIcon, u8 v_Invalid) {
  Reg_Draw_Softkey(p_Left, v_LeftIcon, p_Right, v_RightIcon, p_Center, v_CenterIcon, v_Invalid);
  lk_SetFocusSoftKey(p_Focus, p_Left, v_LeftIcon, p_Right, v_RightIcon, p_Center, v_CenterIcon);
}

namespace {
template <typename T>
void reg(t_DspFocus* f, T t_DspFocus::*field, T value, bool ignored_while_returning) {
  if (f == nullptr || (ignored_while_returning && f->v_FocusReturn)) return;
  f->*field = value;
}
}  // namespace
void lk_RegFocusFuncPre(t_DspFocus* p, t_FocusFunc f) { reg(p, &t_DspFocus::p_PreFocusFunc, f, true); }
void lk_RegFocusFuncMove(t_DspFocus* p, t_MoveFocusFunc f) { reg(p, &t_DspFocus::p_MoveFocusFunc, f, true); }
void lk_RegFocusMccMove(t_DspFocus* p, const t_mcc* m) { reg(p, &t_DspFocus::p_MoveFocusMcc, m, true); }
void lk_RegFocusFuncSelect(t_DspFocus* p, t_SelectFocusFunc f) { reg(p, &t_DspFocus::p_SelectFocusFunc, f, true); }
void lk_RegFocusFuncUser(t_DspFocus* p, t_UserFocusFunc f) { reg(p, &t_DspFocus::p_UserFocusFunc, f, true); }
void lk_RegFocusFuncEvent(t_DspFocus* p, t_EventFocusFunc f) { reg(p, &t_DspFocus::p_EventFocusFunc, f, true); }
void lk_RegFocusUserOptFunc(t_DspFocus* p, t_UserSelectOptFocusFunc f) {
  reg(p, &t_DspFocus::p_UserSelectOptFunc, f, true);
}
void lk_RegFocusFuncSave(t_DspFocus* p, t_SaveFocusFunc f) { reg(p, &t_DspFocus::p_SaveFocusFunc, f, false); }
void lk_RegFocusFuncRestore(t_DspFocus* p, t_SaveFocusFunc f) { reg(p, &t_DspFocus::p_RestoreFocusFunc, f, false); }
void lk_RegFocusMccRestore(t_DspFocus* p, const t_mcc* m) { reg(p, &t_DspFocus::p_RestoreFocusMcc, m, false); }
void lk_RegFocusMccDestroy(t_DspFocus* p, const t_mcc* m) { reg(p, &t_DspFocus::p_DestroyFocusMcc, m, false); }
void lk_RegFocusFuncGetFocusData(t_DspFocus* p, u16 v_Index, t_GetFocusDataFunc f) {
  if (p == nullptr || p->p_FocusData == nullptr || v_Index >= p->v_NbFocus) return;
  p->p_FocusData[v_Index].p_GetFocusDataFunc = f;
}

// ---- the running form instruction, the item state ------------------------------------------------------------
void lk_GetCurFocusSGID(u8* p_SG, u16* p_FocusID) {
  const t_mcc* in = gs_look.s_me.p_mcc;
  if (in == nullptr || in->v_ctrl_code != MCC_DISPLAY_FOCUS) return;
  if (p_SG != nullptr) *p_SG = static_cast<u8>(in->v_attrib1 & 0xFF);
  if (p_FocusID != nullptr) *p_FocusID = in->v_attrib2;
}

u8 lk_GetFocusNextMccState(const t_DspFocus* p_Focus) {
  if (p_Focus == nullptr || p_Focus->p_FocusData == nullptr || p_Focus->v_CurFocusIndex >= p_Focus->v_NbFocus) return MCC_EXIT;
  switch (p_Focus->p_FocusData[p_Focus->v_CurFocusIndex].v_FocusType) {
    case LK_FOCUS_TYPE_INPUT_BOX: return MCC_DISPLAY_FOCUS_INPUTBOX;
    case LK_FOCUS_TYPE_SPIN_BOX: return MCC_DISPLAY_FOCUS_SPINBOX;
    case LK_FOCUS_TYPE_CHECK_BOX: return MCC_DISPLAY_FOCUS_CHECKBOX;
    case LK_FOCUS_TYPE_TEXT_BOX: case LK_FOCUS_TYPE_IMAGE_BOX: case LK_FOCUS_TYPE_USER_BOX: case LK_FOCUS_TYPE_SCROLL_BOX:
      return MCC_DISPLAY_FOCUS_USERBOX;
    case LK_FOCUS_TYPE_MENU_BOX: return MCC_DISPLAY_FOCUS_MENUBOX;
    case LK_FOCUS_TYPE_COMPOSER_BOX: return MCC_DISPLAY_FOCUS_COMPOSERBOX;
    default: return MCC_EXIT;
  }
}

// ---- finding a form ---------------------------------------------------------------------------------------------
namespace {
t_DspFocus* in_stack(t_me* me, u8 sg, u16 id) {
  if (me == nullptr) return nullptr;
  const u8 at = lk_FindMenuInMenuStack(me, LK_STACK_FOCUS, sg, id);
  if (at >= MAX_MENU_STACK) return nullptr;
  return me->a_MenuStack[at].p_DspFocus;
}
struct t_FocusStore;
t_DspFocus* stored_form(void* store);
t_DspFocus* in_stored_contexts(u8 kind, u8 count, u8 sg, u16 id) {
  for (u8 i = 0; i < count && i < 5; ++i) {
    t_me* ctx = lk6_GetContextPtr(kind, i);
    if (ctx == nullptr) continue;
    if (t_DspFocus* f = in_stack(ctx, sg, id); f != nullptr) return f;
    if (void* st = lk6_GetRestoreDataInContext(ctx, RESTORE_FOCUS, 0xFF); st != nullptr) {
      if (t_DspFocus* f = stored_form(st); f != nullptr) return f;
    }
  }
  return nullptr;
}
}  // namespace

t_DspFocus* lk_GetFocusPtr(u8 v_SG, u16 v_FocusID) {
  if (t_DspFocus* f = in_stack(lkwdg20_LookupContext(nullptr), v_SG, v_FocusID); f != nullptr) return f;
  if (gs_DspFocus.v_SG == v_SG && gs_DspFocus.v_FocusID == v_FocusID) return &gs_DspFocus;
  if (t_DspFocus* f = in_stored_contexts(LK_CTX_INCALL, lk6_GetIndexContextInCall(), v_SG, v_FocusID); f != nullptr) return f;
  if (t_DspFocus* f = in_stored_contexts(LK_CTX_NOCALL, lk6_GetIndexContextNoCall(), v_SG, v_FocusID); f != nullptr) return f;
  tra1_3trace(LK_PROCESS, "lk_GetFocusPtr(%u, %u): no form", v_SG, v_FocusID);
  return nullptr;
}

// ---- the restore procedure ----------------------------------------------------------------------------------------
// The widget slot is smaller than the form record on the host (its pointers are wider): it
// holds a pool block with the copy, which restore and destroy release.
namespace {
struct t_FocusStore {
  t_DspFocus* p_Saved;
};
static_assert(sizeof(t_FocusStore) <= LKWDG_DATA_SIZE, "the store fits the widget slot");
t_DspFocus* stored_form(void* store) { return static_cast<t_FocusStore*>(store)->p_Saved; }
}  // namespace

void lk6_look_focus_register() {
  const t_WidgetData zero{};
  lk6_RegisterRestoreProc(RESTORE_FOCUS, &zero, lk6_look_focus_store, lk6_look_focus_restore, lk6_look_focus_destroy);
}

void lk6_look_focus_store(void* p_Store) {
  if (p_Store == nullptr) return;
  auto* st = static_cast<t_FocusStore*>(p_Store);
  const t_mes* cur = lkcore_GetCurrentMessage();
  if (cur != nullptr) gs_DspFocus.s_SaveEvent = *cur;
  if (gs_DspFocus.p_SaveFocusFunc != nullptr) gs_DspFocus.p_SaveFocusFunc(&gs_DspFocus, &gs_DspFocus.s_SaveEvent);
  lk_FreeMemory(&st->p_Saved);
  st->p_Saved = static_cast<t_DspFocus*>(lkwdg20_Alloc(sizeof(t_DspFocus)));
  if (st->p_Saved == nullptr) {
    // Without a block the form cannot be kept: it ends here rather than leave its memory
    // owned by two records.
    tra1_3trace(LK_PROCESS, "lk6_look_focus_store: no memory, form %u/%u dropped", gs_DspFocus.v_SG, gs_DspFocus.v_FocusID);
    gs_DspFocus.v_FocusReturn = false;
    lk_DestroyFocus(&gs_DspFocus);
  } else {
    std::memcpy(st->p_Saved, &gs_DspFocus, sizeof(t_DspFocus));
  }
  std::memset(&gs_DspFocus, 0, sizeof gs_DspFocus);
}

void lk6_look_focus_restore(void* p_Store) {
  if (p_Store == nullptr) return;
  auto* st = static_cast<t_FocusStore*>(p_Store);
  if (st->p_Saved == nullptr) return;
  std::memcpy(&gs_DspFocus, st->p_Saved, sizeof(t_DspFocus));
  lk_FreeMemory(&st->p_Saved);
  if (gs_DspFocus.p_RestoreFocusFunc != nullptr) gs_DspFocus.p_RestoreFocusFunc(&gs_DspFocus, &gs_DspFocus.s_SaveEvent);
  if (gs_DspFocus.v_SaveContextCause == LK_SAVE_CTX_MOVE) {
    gs_look.s_me.v_State = MCC_DISPLAY_FOCUS_S;
  }
  gs_DspFocus.v_SaveContextCause = LK_SAVE_CTX_NONE;
  if (gs_DspFocus.p_RestoreFocusMcc != nullptr) {
    lk6_ClearRestoreProc(&gs_look.s_me, 2);
    gs_look.s_me.p_RestoreMcc = gs_DspFocus.p_RestoreFocusMcc;
  }
}

void lk6_look_focus_destroy(void* p_Store, u8 v_Mode, u8 v_ContextType) {
  constexpr u8 kDestroyDelete = 1;
  if (v_Mode != kDestroyDelete) return;
  if (v_ContextType == LK_CTX_CURRENT) {
    gs_DspFocus.v_FocusReturn = false;
    lk_DestroyFocus(&gs_DspFocus);
    return;
  }
  auto* st = static_cast<t_FocusStore*>(p_Store);
  if (st == nullptr || st->p_Saved == nullptr) return;
  st->p_Saved->v_FocusReturn = false;
  lk_DestroyFocus(st->p_Saved);
  lk_FreeMemory(&st->p_Saved);
}
