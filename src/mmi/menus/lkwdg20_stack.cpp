// The menu stack of a context: push, pop, removal and lookups of the screens a context
// passed through, the queue of destroy scripts and the remembered positions of menus.
//
// Ownership moves with an entry: check bytes, the path string and the navigation block
// belong to the screen while it shows, to the entry while it is stacked, and come back to
// the screen on a return. Load: one push per select, one pop per back key; lookups from the
// applications now and then. Every search goes from the top entry down.
#include <array>
#include <cstring>
#include <initializer_list>

#include "apps_browser/wpi.h"
#include "apps_java/jam.h"
#include "menu_internal.h"
#include "mmi_menus/lk_focus.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "trace/trace.h"

namespace {
constexpr u8 kNotFound = 255;

const t_mcc* current_instruction() { return gs_look.s_me.p_mcc; }

void free_path(t_MenuPath& p) {
  lk_FreeMemory(&p.p_Path);
  p.v_Category = p.v_SelectedMedia = p.v_MediaIndex = p.v_SelectedApp = 0;
  p.v_ListScanInfo = 0;
  lk_FreeMemory(&p.p_MplibNaviInfo);
}

u8 count_below(const t_me* me, u8 type, u8 sg, u16 id) {
  u8 n = 0;
  for (u16 i = 0; i < me->v_NbMenuStack; ++i) {
    const t_Menu_Stack& e = me->a_MenuStack[i];
    if (e.v_StackType == type && e.v_SG == sg && e.v_MenuID == id) ++n;
  }
  return n;
}

// A form kept in an entry is destroyed with its items.
void free_form(t_Menu_Stack& e) {
  if (e.p_DspFocus == nullptr) return;
  e.p_DspFocus->v_FocusReturn = false;
  lk_DestroyFocus(e.p_DspFocus);
  lk_FreeMemory(&e.p_DspFocus);
}

// Drops what an entry holds: its destroy function runs, its destroy script is queued.
void drop_entry(t_me* me, t_Menu_Stack& e) {
  if (e.p_DestroyFunc != nullptr) {
    const t_MenuDestroyFunc f = e.p_DestroyFunc;
    e.p_DestroyFunc = nullptr;
    f(e.v_StackType, e.v_SG, e.v_MenuID);
  }
  lk_AddDestroyMcc(&e);
  free_form(e);
  lk_FreeMemory(&e.p_CheckState);
  free_path(e.s_MenuPath);
  if (e.v_StackType == LK_STACK_USER) me->p_StackMcc = nullptr;
  e.p_MenuStartMcc = nullptr;
  e.v_CurMenuIndex = e.v_FirstDspMenuIndex = e.v_RadioOnIndex = 0;
  e.v_SG = 0;
  e.v_MenuID = 0;
  e.v_Count = 0;
}

void remove_at(t_me* me, u8 at) {
  t_Menu_Stack& e = me->a_MenuStack[at];
  drop_entry(me, e);
  e.v_MenuType = 0;
  for (u16 i = at; i + 1 < me->v_NbMenuStack; ++i) me->a_MenuStack[i] = me->a_MenuStack[i + 1];
  std::memset(&me->a_MenuStack[me->v_NbMenuStack - 1], 0, sizeof(t_Menu_Stack));
  --me->v_NbMenuStack;
}

void set_popup_bg(t_me* me) {
  me->p_MccPopupBG = me->v_NbMenuStack != 0 ? me->a_MenuStack[me->v_NbMenuStack - 1].p_MenuStartMcc : nullptr;
}

t_Menu_Stack* top_match(t_me* me, u8 type, u8 sg, u16 id) {
  const u8 i = lk_FindMenuInMenuStack(me, type, sg, id);
  return i == kNotFound ? nullptr : &me->a_MenuStack[i];
}
}  // namespace

t_DspUser gs_DspUser = {};

// ---- push and pop --------------------------------------------------------------------------------------
void lk_AddMenuStack(t_me* p_me, u8 v_StackType, void* p_Record) {
  t_me* me = lkwdg20_ChangeContext(p_me);
  if (me->v_NbMenuStack >= MAX_MENU_STACK || p_Record == nullptr) return;
  t_Menu_Stack& e = me->a_MenuStack[me->v_NbMenuStack];
  if (v_StackType == LK_STACK_MENU) {
    auto* m = static_cast<t_DspMenu*>(p_Record);
    lkwdg20_FinishAnimation(m);
    m->v_OldCurMenuIndex = m->v_CurMenuIndex;
    free_form(e);
    lk_FreeMemory(&e.p_CheckState);
    free_path(e.s_MenuPath);
    e.p_MenuStartMcc = m->p_ReturnMcc;
    e.v_NbMenuList = m->v_NbMenuList;
    e.v_NbDspMenuList = m->v_NbDspMenuList;
    e.v_CurMenuIndex = m->v_CurMenuIndex;
    e.v_FirstDspMenuIndex = m->v_FirstDspMenuIndex;
    e.v_RadioOnIndex = m->v_RadioOnIndex;
    e.v_MenuType = m->v_MenuType;
    e.p_CheckState = m->p_CheckState;
    m->p_CheckState = nullptr;
    e.s_MenuPath = m->s_MenuPath;
    std::memset(&m->s_MenuPath, 0, sizeof m->s_MenuPath);
    e.v_SG = m->v_SG;
    e.v_MenuID = m->v_MenuID;
    e.v_Count = count_below(me, LK_STACK_MENU, m->v_SG, m->v_MenuID);
    e.p_DestroyFunc = m->p_DestroyMenuFunc;
    e.p_DestroyMcc = m->p_DestroyMenuMcc;
    m->p_DestroyMenuFunc = nullptr;
    m->p_DestroyMenuMcc = nullptr;
  } else if (v_StackType == LK_STACK_USER) {
    const t_mcc* user = me->p_StackMcc;
    free_form(e);
    lk_FreeMemory(&e.p_CheckState);
    free_path(e.s_MenuPath);
    e.p_MenuStartMcc = user;
    e.v_NbMenuList = e.v_NbDspMenuList = e.v_CurMenuIndex = e.v_FirstDspMenuIndex = e.v_RadioOnIndex = 0;
    e.v_MenuType = 0;
    auto* u = static_cast<t_DspUser*>(p_Record);
    e.s_MenuPath = u->s_MenuPath;
    std::memset(&u->s_MenuPath, 0, sizeof u->s_MenuPath);
    e.v_SG = user != nullptr ? static_cast<u8>(user->v_attrib2 & 0xFF) : 0;
    e.v_MenuID = user != nullptr ? user->v_attrib3 : 0;
    e.v_Count = count_below(me, LK_STACK_USER, e.v_SG, e.v_MenuID);
    e.p_DestroyFunc = u->p_DestroyStackFunc;
    e.p_DestroyMcc = u->p_DestroyStackMcc;
    u->p_DestroyStackFunc = nullptr;
    u->p_DestroyStackMcc = nullptr;
  } else if (v_StackType == LK_STACK_FOCUS) {
    // The entry takes the whole form: its items and texts now belong to the copy. The form
    // on screen keeps its identity, current item and flags (the select rows read them) but
    // owns nothing any more.
    auto* f = static_cast<t_DspFocus*>(p_Record);
    auto* copy = static_cast<t_DspFocus*>(lkwdg20_Alloc(sizeof(t_DspFocus)));
    if (copy == nullptr) {
      tra1_3trace(LK_PROCESS, "lk_AddMenuStack: no memory for form %u/%u", f->v_SG, f->v_FocusID);
      return;
    }
    free_form(e);
    lk_FreeMemory(&e.p_CheckState);
    free_path(e.s_MenuPath);
    std::memcpy(copy, f, sizeof(t_DspFocus));
    f->p_FocusData = nullptr;
    f->v_NbFocus = 0;
    std::memset(&f->s_SoftkeyData, 0, sizeof f->s_SoftkeyData);
    std::memset(&f->s_TapMenuData, 0, sizeof f->s_TapMenuData);
    e.p_DspFocus = copy;
    e.p_MenuStartMcc = copy->p_ReturnMcc;
    e.v_NbMenuList = copy->v_NbFocus;
    e.v_NbDspMenuList = copy->v_NbDspFocus;
    e.v_CurMenuIndex = copy->v_CurFocusIndex;
    e.v_FirstDspMenuIndex = copy->v_FirstDspFocusIndex;
    e.v_RadioOnIndex = 0;
    e.v_MenuType = 0;
    e.v_SG = copy->v_SG;
    e.v_MenuID = copy->v_FocusID;
    e.v_Count = count_below(me, LK_STACK_FOCUS, copy->v_SG, copy->v_FocusID);
    e.p_DestroyFunc = copy->p_DestroyFocusFunc;
    e.p_DestroyMcc = copy->p_DestroyFocusMcc;
    copy->p_DestroyFocusFunc = nullptr;
    copy->p_DestroyFocusMcc = nullptr;
  } else {
    tra1_3trace(LK_PROCESS, "lk_AddMenuStack: stack type %u refused", v_StackType);
    return;
  }
  e.v_StackType = v_StackType;
  e.v_CallStackIndex = me->v_CallStackIndex;
  ++me->v_NbMenuStack;
  const t_mcc* in = current_instruction();
  if (in != nullptr && in->v_attrib1 < LK_NB_SLOTS) me->a_AppSg[in->v_attrib1] = LK_APP_STATE_IN_STACK;
  set_popup_bg(me);
}

void lk_ReduceMenuStack(t_me* p_me, u8 v_Levels) {
  t_me* me = lkwdg20_ChangeContext(p_me);
  u16 levels = v_Levels;
  const u16 count = me->v_NbMenuStack;
  if ((wpi_GetState() & 0x0F) != WPI_STATE_LEAVING && lk6_3IsContextStored(LK_CTX_BY_CALL_STATE) == 0) {
    if (gv_IsWapMenuAlreadyReset == 1) {
      levels = 0;
    } else {
      const u8 i = lk_FindMenuInMenuStack(me, LK_STACK_USER, WPI_SG, WPI_USER_SCREEN_ID);
      if (i != kNotFound && count - levels < i) {
        gv_IsWapMenuAlreadyReset = 1;
        levels = static_cast<u16>(count - i);
      }
    }
  }
  if (Java_MenuStack_IsWork()) levels = Java_MenuStack_GetNumberOfReduce();
  if (levels > me->v_NbMenuStack) return;
  for (u16 k = 0; k < levels; ++k) {
    --me->v_NbMenuStack;
    t_Menu_Stack& e = me->a_MenuStack[me->v_NbMenuStack];
    const u8 sg = e.v_SG;
    drop_entry(me, e);
    // The application stays "in stack" while another of its screens is stacked.
    bool still = false;
    for (u16 i = 0; i < me->v_NbMenuStack; ++i) still = still || me->a_MenuStack[i].v_SG == sg;
    if (sg < LK_NB_SLOTS && !still) lk6_SetApplicationStateByMenuStack(me, sg, LK_APP_STATE_INACTIVE);
  }
  set_popup_bg(me);
}

// ---- removal -------------------------------------------------------------------------------------------
void lk_RemoveMenuStackByCount(t_me* p_me, u8 v_Type, u8 v_SG, u16 v_MenuID, u8 v_Count) {
  t_me* me = lkwdg20_ChangeContext(p_me);
  for (;;) {
    const u8 i = v_Count == 255 ? lk_FindMenuInMenuStack(me, v_Type, v_SG, v_MenuID)
                                : lk_FindMenuInMenuStackByCount(me, v_Type, v_SG, v_MenuID, v_Count);
    if (i == kNotFound) break;
    remove_at(me, i);
    if (v_Count != 255) break;
  }
  set_popup_bg(me);
}
void lk_RemoveMenuStack(t_me* p_me, u8 v_Type, u8 v_SG, u16 v_MenuID) {
  lk_RemoveMenuStackByCount(p_me, v_Type, v_SG, v_MenuID, 255);
}
void lk_RemoveMenuStackSG(t_me* p_me, u8 v_SG) {
  t_me* me = lkwdg20_ChangeContext(p_me);
  for (s32 i = static_cast<s32>(me->v_NbMenuStack) - 1; i >= 0; --i) {
    if (i >= me->v_NbMenuStack) continue;
    const t_Menu_Stack e = me->a_MenuStack[i];
    if (e.v_SG == v_SG) lk_RemoveMenuStack(me, e.v_StackType, e.v_SG, e.v_MenuID);
  }
}

// ---- lookups ---------------------------------------------------------------------------------------------
u8 lk_FindMenuInMenuStack(t_me* p_me, u8 v_Type, u8 v_SG, u16 v_MenuID) {
  const t_me* me = lkwdg20_LookupContext(p_me);
  for (s32 i = static_cast<s32>(me->v_NbMenuStack) - 1; i >= 0; --i) {
    const t_Menu_Stack& e = me->a_MenuStack[i];
    if (e.v_StackType == v_Type && e.v_SG == v_SG && e.v_MenuID == v_MenuID) return static_cast<u8>(i);
  }
  return kNotFound;
}
u8 lk_FindMenuInMenuStackByCount(t_me* p_me, u8 v_Type, u8 v_SG, u16 v_MenuID, u8 v_Count) {
  const t_me* me = lkwdg20_LookupContext(p_me);
  if (v_Count > MAX_MENU_STACK) return kNotFound;
  for (s32 i = static_cast<s32>(me->v_NbMenuStack) - 1; i >= 0; --i) {
    const t_Menu_Stack& e = me->a_MenuStack[i];
    if (e.v_StackType == v_Type && e.v_SG == v_SG && e.v_MenuID == v_MenuID && e.v_Count == v_Count)
      return static_cast<u8>(i);
  }
  return kNotFound;
}
u8 lk_FindSGInMenuStack(t_me* p_me, u8 v_Type, u8 v_SG) {
  const t_me* me = lkwdg20_LookupContext(p_me);
  for (s32 i = static_cast<s32>(me->v_NbMenuStack) - 1; i >= 0; --i)
    if (me->a_MenuStack[i].v_StackType == v_Type && me->a_MenuStack[i].v_SG == v_SG) return static_cast<u8>(i);
  return kNotFound;
}
bool lk_FindWapmenuInMenuStack() {
  return lk_FindMenuInMenuStack(nullptr, LK_STACK_USER, WPI_SG, WPI_USER_SCREEN_ID) != kNotFound;
}
u8 lk_CountMenuInMenuStack(t_me* p_me, u8 v_Type, u8 v_SG, u16 v_MenuID) {
  return count_below(lkwdg20_LookupContext(p_me), v_Type, v_SG, v_MenuID);
}
u8 lk_GetNbMenuStack(t_me* p_me) { return static_cast<u8>(lkwdg20_LookupContext(p_me)->v_NbMenuStack); }
t_Menu_Stack* lk_GetMenuStackPtr(u8 v_Type, u8 v_SG, u16 v_MenuID) {
  return top_match(lkwdg20_LookupContext(nullptr), v_Type, v_SG, v_MenuID);
}
t_Menu_Stack* lk_GetMenuStackPtrInContext(t_me* p_me, u8 v_Type, u8 v_SG, u16 v_MenuID) {
  return top_match(lkwdg20_LookupContext(p_me), v_Type, v_SG, v_MenuID);
}
t_Menu_Stack* lk_GetMenuStackPtrByIndex(t_me* p_me, u8 v_Index) {
  if (v_Index >= MAX_MENU_STACK) return nullptr;
  return &lkwdg20_LookupContext(p_me)->a_MenuStack[v_Index];
}

// ---- positions of stacked menus -------------------------------------------------------------------------
namespace {
u16 stacked_or_live(u8 sg, u16 id, bool cur) {
  const t_Menu_Stack* e = lk_GetMenuStackPtr(LK_STACK_MENU, sg, id);
  if (e != nullptr) return cur ? e->v_CurMenuIndex : e->v_FirstDspMenuIndex;
  if (gs_DspMenu.v_SG == sg && gs_DspMenu.v_MenuID == id)
    return cur ? gs_DspMenu.v_CurMenuIndex : gs_DspMenu.v_FirstDspMenuIndex;
  return 255;
}
void remember(u8 sg, u16 id, u16 cur, u16 first) {
  if (lk_CheckRememberMenuIndex(sg, id)) lk_SetRememberMenuIndex(sg, id, cur, first);
}
}  // namespace

u16 lk_GetCurMenuIndexInMenuStack(u8 v_SG, u16 v_MenuID) { return stacked_or_live(v_SG, v_MenuID, true); }
u16 lk_GetFirstDspMenuIndexInMenuStack(u8 v_SG, u16 v_MenuID) { return stacked_or_live(v_SG, v_MenuID, false); }
void lk_SetCurMenuIndexInMenuStack(u8 v_SG, u16 v_MenuID, u16 v_Index) {
  t_Menu_Stack* e = lk_GetMenuStackPtr(LK_STACK_MENU, v_SG, v_MenuID);
  if (e == nullptr || v_Index >= e->v_NbMenuList) return;
  e->v_CurMenuIndex = v_Index;
  remember(v_SG, v_MenuID, v_Index, 0xFFFF);
}
void lk_SetFirstDspMenuIndexInMenuStack(u8 v_SG, u16 v_MenuID, u16 v_Index) {
  t_Menu_Stack* e = lk_GetMenuStackPtr(LK_STACK_MENU, v_SG, v_MenuID);
  if (e == nullptr || v_Index >= e->v_NbMenuList) return;
  e->v_FirstDspMenuIndex = v_Index;
  remember(v_SG, v_MenuID, 0xFFFF, v_Index);
}
void lk_ChangeCurMenuInMenuStack(t_me* p_me, u16 v_EntryIndex, u16 v_Index) {
  t_me* me = lkwdg20_LookupContext(p_me);
  if (me->v_NbMenuStack == 0 || v_EntryIndex >= me->v_NbMenuStack) return;
  t_Menu_Stack& e = me->a_MenuStack[v_EntryIndex];
  e.v_CurMenuIndex = v_Index;
  remember(e.v_SG, e.v_MenuID, v_Index, 0xFFFF);
}
u16 lk_GetNbMenuListInMenuStack(u8 v_SG, u16 v_MenuID) {
  const t_Menu_Stack* e = lk_GetMenuStackPtr(LK_STACK_MENU, v_SG, v_MenuID);
  return e != nullptr ? e->v_NbMenuList : 0;
}
void lk_SetNbMenuListInMenuStack(u8 v_SG, u16 v_MenuID, u16 v_Count) {
  t_Menu_Stack* e = lk_GetMenuStackPtr(LK_STACK_MENU, v_SG, v_MenuID);
  if (e != nullptr) e->v_NbMenuList = v_Count;
}
void lk_MoveMenuInMenuStack(u8 v_Type, u8 v_SG, u16 v_MenuID, u16 v_Key) {
  t_Menu_Stack* e = lk_GetMenuStackPtr(v_Type, v_SG, v_MenuID);
  if (e == nullptr) return;
  if (v_Key == HKBD_KEY_UP || v_Key == HKBD_KEY_LEFT)
    lk_MoveUp(&e->v_FirstDspMenuIndex, &e->v_CurMenuIndex, e->v_NbMenuList, e->v_NbDspMenuList);
  else if (v_Key == HKBD_KEY_DOWN || v_Key == HKBD_KEY_RIGHT)
    lk_MoveDown(&e->v_FirstDspMenuIndex, &e->v_CurMenuIndex, e->v_NbMenuList, e->v_NbDspMenuList);
}
t_MenuPath* lk_GetMenuPathInMenuStack(u8 v_Type, u8 v_SG, u16 v_MenuID) {
  t_Menu_Stack* e = lk_GetMenuStackPtr(v_Type, v_SG, v_MenuID);
  return e != nullptr ? &e->s_MenuPath : nullptr;
}
u8 lk_GetCheckMenuStateInMenuStack(u8 v_SG, u16 v_MenuID, u16 v_Index) {
  const t_Menu_Stack* e = lk_GetMenuStackPtr(LK_STACK_MENU, v_SG, v_MenuID);
  if (e == nullptr || e->p_CheckState == nullptr || v_Index >= e->v_NbMenuList) return 0;
  return e->p_CheckState[v_Index];
}
bool lk_MenuCheck(u8 v_SG, u16 v_MenuID, u8 v_CheckType) {
  const t_Menu_Stack* e = lk_GetMenuStackPtr(LK_STACK_MENU, v_SG, v_MenuID);
  if (e == nullptr) return false;
  if (v_CheckType == 1) {
    if (e->p_CheckState == nullptr || e->v_NbMenuList == 0) return false;
    for (u16 i = 0; i < e->v_NbMenuList; ++i)
      if ((e->p_CheckState[i] & LK_CHECKSTATE_MASK) == 1) return false;
    return true;
  }
  if (v_CheckType == 2) return e->v_RadioOnIndex == e->v_CurMenuIndex;
  return false;
}

bool lk_IsMenuInMenuStack(u8 v_Type, u8 v_SG, u16 v_MenuID) {
  auto shown_menu = [&](t_me* me, const t_DspMenu* live) {
    if (lk_FindMenuInMenuStack(me, v_Type, v_SG, v_MenuID) != kNotFound) return true;
    return v_Type == LK_STACK_MENU && live != nullptr && live->v_SG == v_SG && live->v_MenuID == v_MenuID &&
           lk6_GetRestoreDataInContext(me, RESTORE_MENU, 0xFF) != nullptr;
  };
  if (shown_menu(lkwdg20_LookupContext(nullptr), &gs_DspMenu)) return true;
  for (u8 kind : {LK_CTX_NOCALL, LK_CTX_INCALL}) {
    const u8 n = kind == LK_CTX_NOCALL ? gv_IndexContextNoCall : gv_IndexContextInCall;
    for (u8 i = 0; i < n && i < LK_NB_CONTEXTS; ++i) {
      t_me* me = kind == LK_CTX_NOCALL ? &ga_ContextNoCall[i] : &ga_ContextInCall[i];
      const auto* stored = static_cast<t_DspMenu* const*>(lk6_GetRestoreDataInContext(me, RESTORE_MENU, 0xFF));
      if (shown_menu(me, stored != nullptr ? *stored : nullptr)) return true;
    }
  }
  return false;
}

void lk_AddDestroyMcc(t_Menu_Stack* p_Entry) {
  if (p_Entry == nullptr || p_Entry->p_DestroyMcc == nullptr || gv_DestroyMccIndex >= LK_NB_DESTROY_MCC) return;
  for (u8 i = 0; i < gv_DestroyMccIndex; ++i)
    if (ga_DestroyMcc[i] == p_Entry->p_DestroyMcc) return;
  ga_DestroyMcc[gv_DestroyMccIndex++] = p_Entry->p_DestroyMcc;
  p_Entry->p_DestroyMcc = nullptr;
}

// ---- return ----------------------------------------------------------------------------------------------
const t_mcc* lk_ReturnMenuStack(u8 v_Levels) {
  t_me* me = &gs_look.s_me;
  if (me->v_NbMenuStack < v_Levels || me->v_NbMenuStack == 0) return nullptr;
  u16 at = static_cast<u16>(me->v_NbMenuStack - v_Levels);
  if (v_Levels == 0) {
    const u8 wap = lk_FindMenuInMenuStack(me, LK_STACK_USER, WPI_SG, WPI_USER_SCREEN_ID);
    if (wap == kNotFound) return nullptr;
    at = wap;
  }
  if (at >= me->v_NbMenuStack) return nullptr;
  t_Menu_Stack& e = me->a_MenuStack[at];
  if (e.v_StackType == LK_STACK_MENU) {
    gs_DspMenu.v_ReturnMenu = false;
    lk_DestroyMenu(&gs_DspMenu);
    gs_DspMenu.v_NbMenuList = e.v_NbMenuList;
    gs_DspMenu.v_CurMenuIndex = e.v_CurMenuIndex;
    gs_DspMenu.v_FirstDspMenuIndex = e.v_FirstDspMenuIndex;
    gs_DspMenu.v_RadioOnIndex = e.v_RadioOnIndex;
    gs_DspMenu.p_CheckState = e.p_CheckState;
    e.p_CheckState = nullptr;
    gs_DspMenu.s_MenuPath = e.s_MenuPath;
    std::memset(&e.s_MenuPath, 0, sizeof e.s_MenuPath);
    e.p_DestroyFunc = nullptr;
    e.p_DestroyMcc = nullptr;
    gs_DspMenu.v_ReturnMenu = true;
  } else if (e.v_StackType == LK_STACK_FOCUS && e.p_DspFocus != nullptr) {
    // The form comes back whole; its builder's calls change nothing while it returns.
    gs_DspFocus.v_FocusReturn = false;
    lk_DestroyFocus(&gs_DspFocus);
    std::memcpy(&gs_DspFocus, e.p_DspFocus, sizeof(t_DspFocus));
    lk_FreeMemory(&e.p_DspFocus);
    e.p_DestroyFunc = nullptr;
    e.p_DestroyMcc = nullptr;
    gs_DspFocus.v_FocusReturn = true;
  }
  const t_mcc* start = e.p_MenuStartMcc;
  lk_ReduceMenuStack(me, static_cast<u8>(me->v_NbMenuStack - at));
  return start;
}

// ---- remembered positions ----------------------------------------------------------------------------------
namespace {
struct KeyRun {
  u8 sg;
  std::initializer_list<u16> ids;
};
constexpr u16 kFirstRange = 40, kLastRange = 58;
std::array<t_RememberMenuIndex, LK_NB_REMEMBER_MENU_INDEX> make_table() {
  std::array<t_RememberMenuIndex, LK_NB_REMEMBER_MENU_INDEX> t{};
  size_t k = 0;
  auto add = [&](u8 sg, u16 id) {
    if (k < t.size()) t[k++] = {sg, id, 0, static_cast<u16>(sg == 56 && id == 0 ? 4 : 0)};
  };
  const KeyRun runs[] = {
      {1, {0}},
      {2, {0, 1}},
      {3, {0, 2, 3, 4, 15, 16, 17, 18, 21, 22, 23}},
      {6, {0, 2, 3}},
      {7, {0, 1, 2, 3, 4, 14, 15, 16, 22, 23, 24, 25, 34, 48, 49, 54, 61, 62, 65, 66, 68}},
      {9, {1, 1006, 2001, 3001, 4001, 4003, 4004, 4006, 5001, 5015, 5016}},
      {10, {0, 1, 2, 3, 4}},
      {14, {2, 4, 12, 24, 57, 70}},
      {15, {1, 3, 4, 5, 7, 8}},
      {17, {0, 29}},
      {18, {0}},
  };
  for (const KeyRun& r : runs)
    for (u16 id : r.ids) add(r.sg, id);
  for (u16 id : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 39}) add(19, id);
  for (u16 id = kFirstRange; id <= kLastRange; ++id) add(19, id);
  add(19, 60);
  const KeyRun rest[] = {
      {20, {0}}, {22, {7}}, {25, {0, 2, 49, 55, 61}}, {26, {0}}, {27, {62, 81}}, {28, {0}}, {31, {1}},
      {37, {0, 11}}, {39, {0}}, {40, {0}}, {42, {0, 1, 6, 13, 18, 33}},
      {44, {0, 7, 10, 12, 13, 14, 25, 26, 37, 38, 39}}, {47, {22}}, {50, {8}}, {56, {0}},
  };
  for (const KeyRun& r : rest)
    for (u16 id : r.ids) add(r.sg, id);
  return t;
}
}  // namespace

t_RememberMenuIndex ga_RememberMenuIndex[LK_NB_REMEMBER_MENU_INDEX];
u16 gv_MaxRememberMenuIndex = LK_NB_REMEMBER_MENU_INDEX;
u16 gv_RememberMenuIndex_saved = 0xFFFF;

namespace {
// The table's initial rows, laid down before main.
const bool g_table_ready = [] {
  const auto t = make_table();
  std::memcpy(ga_RememberMenuIndex, t.data(), sizeof ga_RememberMenuIndex);
  return true;
}();
}  // namespace

void lk_InitRememberMenuIndex() {
  gv_MaxRememberMenuIndex = LK_NB_REMEMBER_MENU_INDEX;
  gv_RememberMenuIndex_saved = 0xFFFF;
}

bool lk_CheckRememberMenuIndex(u8 v_SG, u16 v_MenuID) {
  if (v_SG >= LK_NB_SLOTS) return false;
  const u16 n = gv_MaxRememberMenuIndex < LK_NB_REMEMBER_MENU_INDEX ? gv_MaxRememberMenuIndex : LK_NB_REMEMBER_MENU_INDEX;
  for (u16 i = 0; i < n; ++i) {
    if (ga_RememberMenuIndex[i].v_SG == v_SG && ga_RememberMenuIndex[i].v_MenuID == v_MenuID) {
      gv_RememberMenuIndex_saved = i;
      return true;
    }
  }
  return false;
}

void lk_GetRememberMenuIndex(u8, u16, u16* p_Cur, u16* p_First) {
  if (gv_RememberMenuIndex_saved >= LK_NB_REMEMBER_MENU_INDEX) return;
  const t_RememberMenuIndex& r = ga_RememberMenuIndex[gv_RememberMenuIndex_saved];
  if (p_Cur != nullptr) *p_Cur = r.v_CurMenuIndex;
  if (p_First != nullptr) *p_First = r.v_FirstDspMenuIndex;
  gv_RememberMenuIndex_saved = 0xFFFF;
}

void lk_SetRememberMenuIndex(u8, u16, u16 v_Cur, u16 v_First) {
  if (gv_RememberMenuIndex_saved >= LK_NB_REMEMBER_MENU_INDEX) return;
  t_RememberMenuIndex& r = ga_RememberMenuIndex[gv_RememberMenuIndex_saved];
  if (v_Cur != 0xFFFF) r.v_CurMenuIndex = v_Cur;
  if (v_First != 0xFFFF) r.v_FirstDspMenuIndex = v_First;
  gv_RememberMenuIndex_saved = 0xFFFF;
}
