// The menu model: the live menu, the per-type dispatch table and the public operations that
// applications and the screen-script handlers call (create, add, get, layout parameters,
// make, display, move, refresh, destroy) and the registration of the live menu as the
// context's menu widget.
//
// Users: every application's build-menu callback and the menu instructions of the scripts.
// Load: a create and a make per screen, a move and a display per key.
#include <cstdio>
#include <cstring>

#include "kernel/rtk.h"
#include "menu_internal.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_rout.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_softkey.h"
#include "mmi_draw/lk_title.h"
#include "mmi_draw/lk_timeout.h"
#include "mmi_draw/lkwdg.h"
#include "apps_settings/arabic.h"
#include "trace/trace.h"

t_DspMenu gs_DspMenu = {};

#define MENU_ROW(type, name, create, destroy, add, get, make, display, hide) \
  {type, name, create, destroy, add, get, make, display, hide}
#define MENU_NONE(type, name) {type, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}

// One row per type in type order. Layouts that are not part of the image have no entries:
// they answer as an unknown type does.
const t_MenuFuncTable ga_MenuFuncTable[NB_LK_MENUTYPE] = {
    MENU_NONE(LK_MENUTYPE_NONE, "NONE"),
    MENU_NONE(LK_MENUTYPE_MAINMENU, "MAINMENU"),
    MENU_ROW(LK_MENUTYPE_NORMAL_1LINE, "NORMAL_1LINE", lk_CreateMenuNormal1Line, lk_DestroyMenuNormal1Line,
             lk_AddMenuNormal1Line, lk_GetMenuNormal1Line, lk_MakeMenuNormal1Line, lk_DisplayMenuNormal1Line,
             lk_GetMenuHideStateNormal1Line),
    MENU_NONE(LK_MENUTYPE_NORMAL_2LINE, "NORMAL_2LINE"),
    MENU_NONE(LK_MENUTYPE_WHEEL_1LINE, "WHEEL_1LINE"),
    MENU_NONE(LK_MENUTYPE_WHEEL_2LINE, "WHEEL_2LINE"),
    MENU_ROW(LK_MENUTYPE_POPUP_1, "POPUP_1", lk_CreateMenuPopup, lk_DestroyMenuPopup, lk_AddMenuPopup, lk_GetMenuPopup,
             lk_MakeMenuPopup1, lk_DisplayMenuPopup, lk_GetMenuHideStatePopup),
    MENU_ROW(LK_MENUTYPE_POPUP_2, "POPUP_2", lk_CreateMenuPopup, lk_DestroyMenuPopup, lk_AddMenuPopup, lk_GetMenuPopup,
             lk_MakeMenuPopup2, lk_DisplayMenuPopup, lk_GetMenuHideStatePopup),
    MENU_ROW(LK_MENUTYPE_POPUP_AUTOFILL, "POPUP_AUTOFILL", lk_CreateMenuPopup, lk_DestroyMenuPopup, lk_AddMenuPopup,
             lk_GetMenuPopup, lk_MakeMenuPopupAutofill, lk_DisplayMenuPopup, lk_GetMenuHideStatePopup),
    MENU_NONE(LK_MENUTYPE_MATRIX, "MATRIX"),
    MENU_NONE(LK_MENUTYPE_IDLE, "IDLE"),
    MENU_ROW(LK_MENUTYPE_CHILD, "CHILD", lk_CreateMenuChild, lk_DestroyMenuChild, lk_AddMenuChild, lk_GetMenuChild,
             lk_MakeMenuChild, lk_DisplayMenuChild, lk_GetMenuHideStatePopup),
    MENU_NONE(LK_MENUTYPE_VAR_POPUP, "VAR_POPUP"),
    MENU_NONE(LK_MENUTYPE_OSD_POPUP_1, "OSD_POPUP_1"),
    MENU_NONE(LK_MENUTYPE_OSD_POPUP_2, "OSD_POPUP_2"),
    MENU_NONE(LK_MENUTYPE_ALIGN_POPUP, "ALIGN_POPUP"),
    MENU_NONE(LK_MENUTYPE_SETUPWIZARD, "SETUPWIZARD"),
    MENU_NONE(LK_MENUTYPE_MULTI_LINE, "MULTI_LINE"),
    MENU_NONE(LK_MENUTYPE_FREE, "FREE"),
};

namespace {
u8 type_of(const t_DspMenu* m) { return static_cast<u8>(m->v_MenuType & LK_MENUTYPE_MASK); }
const char* name_of(const t_DspMenu* m) {
  const t_MenuFuncTable* row = lkwdg20_Row(m);
  return row != nullptr ? row->p_Name : "UNKNOWN";
}
bool same(const Position_t& a, s16 x, s16 y, s16 w, s16 h) { return a.x == x && a.y == y && a.w == w && a.h == h; }
void clear_wheel(t_DspMenu* m) {
  m->v_NbWheelMenuList = 0;
  m->v_CurWheelMenuIndex = 0;
  m->v_WheelNoRelease = false;
  m->v_WheelFixedPrevIndex = false;
  std::memset(m->a_WheelDspIndex, 0, sizeof m->a_WheelDspIndex);
}
bool is_popup_type(u8 t) { return t == LK_MENUTYPE_POPUP_1 || t == LK_MENUTYPE_POPUP_2 || t == LK_MENUTYPE_VAR_POPUP; }
}  // namespace

// ---- shared helpers -----------------------------------------------------------------------------------------
t_me* lkwdg20_ChangeContext(t_me* p_me) { return p_me != nullptr ? p_me : &gs_look.s_me; }
t_me* lkwdg20_LookupContext(t_me* p_me) {
  if (p_me != nullptr) return p_me;
  return gs_look.v_InRout == 1 ? &s_me_save : &gs_look.s_me;
}
void* lkwdg20_Alloc(u32 v_Size) {
  if (v_Size == 0) return nullptr;
  void* p = RtkGetMemoryNoTrap(v_Size);
  if (p != nullptr) std::memset(p, 0, v_Size);
  return p;
}
const t_MenuFuncTable* lkwdg20_Row(const t_DspMenu* p_Menu) {
  const u8 t = type_of(p_Menu);
  return t < NB_LK_MENUTYPE ? &ga_MenuFuncTable[t] : nullptr;
}
bool lkwdg20_IsLong(const t_DspMenu* p_Menu) { return (p_Menu->v_MenuType & LK_MENUMODE_LONGMENU) != 0; }
bool lkwdg20_RightToLeft() { return GetTextLanguageZone() == 2; }

void lk_FreeMemory(void* p_PointerToPointer) {
  if (p_PointerToPointer == nullptr) return;
  void** pp = static_cast<void**>(p_PointerToPointer);
  if (*pp != nullptr && RtkIsMemory(*pp) != 0) RtkReleaseMemory(*pp);
  *pp = nullptr;
}

// ---- create, add, get -------------------------------------------------------------------------------------
void lk_CreateMenu(t_DspMenu* p_Menu, t_MenuType v_Type, u16 v_Count) {
  if (p_Menu == nullptr) return;
  lk_DestroyMenu(p_Menu);
  p_Menu->v_MenuType = v_Type;
  const t_MenuFuncTable* row = lkwdg20_Row(p_Menu);
  tra1_3trace(LK_PROCESS, "lk_CreateMenu(%s, mode %04x, %u)", name_of(p_Menu), v_Type & LK_MENUMODE_MASK, v_Count);
  if (row != nullptr && row->p_CreateMenuFunc != nullptr) row->p_CreateMenuFunc(p_Menu, v_Count);
  p_Menu->v_NbMenuList = v_Count;
  const u8 t = type_of(p_Menu);
  if (t != LK_MENUTYPE_WHEEL_1LINE && t != LK_MENUTYPE_WHEEL_2LINE) clear_wheel(p_Menu);
  if (v_Count != 0 && !p_Menu->v_ReturnMenu) {
    lk_FreeMemory(&p_Menu->p_CheckState);
    p_Menu->p_CheckState = static_cast<u8*>(lkwdg20_Alloc(v_Count));
  }
}

void lk_AddMenu(t_DspMenu* p_Menu, u16 v_Index, u16 v_Kind, const void* p_Item, u16 v_Value) {
  if (p_Menu == nullptr) return;
  const t_MenuFuncTable* row = lkwdg20_Row(p_Menu);
  if (row != nullptr && row->p_AddMenuFunc != nullptr) row->p_AddMenuFunc(p_Menu, v_Index, v_Kind, p_Item, v_Value);
  // The common kinds carry the free menu's painters, whatever the type.
  switch (v_Kind) {
    case LK_MITEM_COM_DISPLAY_BG_FUNC: p_Menu->p_DisplayBGFunc = reinterpret_cast<t_DisplayPosFunc>(const_cast<void*>(p_Item)); break;
    case LK_MITEM_COM_DISPLAY_FOCUS_BG_FUNC:
      p_Menu->p_DisplayFocusBGFunc = reinterpret_cast<t_DisplayPosFunc>(const_cast<void*>(p_Item));
      break;
    case LK_MITEM_COM_DISPLAY_ITEM_FUNC:
      p_Menu->p_DisplayItemFunc = reinterpret_cast<t_DisplayItemFunc>(const_cast<void*>(p_Item));
      break;
    case LK_MITEM_COM_MOVE_FUNC: p_Menu->p_MoveFunc = reinterpret_cast<t_FreeMoveFunc>(const_cast<void*>(p_Item)); break;
    case LK_MITEM_COM_SCROLLBAR_FUNC:
      p_Menu->p_DisplayScrollbarFunc = reinterpret_cast<t_MenuFunc>(const_cast<void*>(p_Item));
      break;
    case LK_MITEM_COM_DISPLAY_LIST_LINE_FUNC:
      p_Menu->p_DisplayListLineFunc = reinterpret_cast<t_DisplayPosFunc>(const_cast<void*>(p_Item));
      break;
    default: break;
  }
}

const void* lk_GetMenu(t_DspMenu* p_Menu, u16 v_Index, u16 v_Kind, u16* p_Value) {
  if (p_Menu == nullptr) return nullptr;
  const t_MenuFuncTable* row = lkwdg20_Row(p_Menu);
  if (row == nullptr || row->p_GetMenuFunc == nullptr) return nullptr;
  return row->p_GetMenuFunc(p_Menu, v_Index, v_Kind, p_Value);
}

// ---- layout parameters ---------------------------------------------------------------------------------
void lk_PutMenuExtInfo(t_DspMenu* p_Menu, const Position_t* p_TotalPos, u8 v_FrameType, u8 v_ScrollbarType,
                       u16 v_MenuListHeight) {
  if (p_Menu == nullptr || p_TotalPos == nullptr) return;
  const u8 t = type_of(p_Menu);
  Position_t pos = *p_TotalPos;
  const bool landscape = lk_GetUIDirection(&gs_UIDirection) == LK_UI_LANDSCAPE;
  if (is_popup_type(t)) {
    const auto* sk = static_cast<const t_DspSoftkey*>(lk6_GetRestoreData(RESTORE_SOFTKEY, 0xFF));
    if (sk != nullptr)
      Reg_Draw_Popup_Softkey(sk->p_LeftText, sk->v_LeftIcon, sk->p_RightText, sk->v_RightIcon, sk->p_CenterText,
                             sk->v_CenterIcon, 0);
    const auto* title = static_cast<const t_DspTitle*>(lk6_GetRestoreData(RESTORE_TITLE, 0xFF));
    if (title != nullptr && same(pos, 0, 0, 240, 282)) {
      if (title->v_Type == TITLE_VIDEO) {
        pos = landscape ? Position_t{0, 40, 320, 200} : Position_t{0, 43, 240, 239};
      } else if (title->v_Type == TITLE_JUST_2ND_INDICATOR || title->v_Type == TITLE_NOBG ||
                 lk6_GetRestoreData(RESTORE_TITLETEXT, 0xFF) == nullptr) {
        pos = landscape ? Position_t{0, 24, 286, 216} : Position_t{0, 23, 240, 259};
      } else {
        pos = landscape ? Position_t{0, 64, 286, 176} : Position_t{0, 66, 240, 216};
      }
    }
  }
  u16 height = v_MenuListHeight;
  if (landscape) {
    if (same(pos, 0, 66, 240, 216)) pos = {0, 64, 286, 176};
    else if (same(pos, 0, 0, 240, 282)) pos = {0, 0, 320, 206};
    if (height == 36) height = 44;
    else if (height == 72) height = 88;
    if (pos.h == 176 || pos.h == 206) pos.h = static_cast<s16>(pos.h + 34);
  } else {
    if (same(pos, 0, 64, 286, 176)) pos = {0, 66, 240, 216};
    else if (same(pos, 0, 0, 320, 206)) pos = {0, 0, 240, 282};
    if (height == 44) height = 36;
    else if (height == 88) height = 72;
  }
  if (t == LK_MENUTYPE_NONE || t == LK_MENUTYPE_MAINMENU || t >= NB_LK_MENUTYPE) return;
  p_Menu->s_TotalPos = pos;
  p_Menu->v_FrameType = v_FrameType;
  p_Menu->v_ScrollbarType = v_ScrollbarType;
  if (t == LK_MENUTYPE_POPUP_1) {
    p_Menu->v_MenuListHeight = height == 28 ? 32 : height;
  } else if (t == LK_MENUTYPE_MATRIX) {
    t_DspMatrixMenu& mx = p_Menu->s_MenuData.s_Matrix;
    mx.v_NbRow = static_cast<u8>(v_MenuListHeight & 0xFF);
    mx.v_NbColumn = static_cast<u8>(v_MenuListHeight >> 8);
    if (mx.v_NbRow != 0) p_Menu->v_MenuListHeight = static_cast<u16>(pos.h / mx.v_NbRow);
  } else {
    p_Menu->v_MenuListHeight = height;
  }
}

// ---- make, display ----------------------------------------------------------------------------------------
void lk_MakeMenu(t_DspMenu* p_Menu, u16 v_IndexOrDisplayType) {
  if (p_Menu == nullptr) return;
  const t_MenuFuncTable* row = lkwdg20_Row(p_Menu);
  if (row != nullptr && row->p_MakeMenuFunc != nullptr) {
    row->p_MakeMenuFunc(p_Menu, v_IndexOrDisplayType);
    if (lkwdg20_IsLong(p_Menu)) {
      const t_mcc* at = gs_look.s_me.p_mcc;
      tra1_3trace(LK_PROCESS, "lk_MakeMenu long %s at script %p", row->p_Name, static_cast<const void*>(at));
    }
  }
  if ((v_IndexOrDisplayType & LK_MENU_INDEX_MASK) == LK_MENUINDEX_CHECK && p_Menu->v_NbMenuList != 0) {
    const auto* sk = static_cast<const t_DspSoftkey*>(lk6_GetRestoreData(RESTORE_SOFTKEY, 0xFF));
    if (sk != nullptr) {
      if (sk->v_Type == 1)
        Reg_Draw_Softkey_Setupwizard(sk->p_LeftText, sk->v_LeftIcon, sk->p_RightText, sk->v_RightIcon,
                                     sk->p_CenterText, LK_ICON_CHECK_CENTRE, 0);
      else
        Reg_Draw_Softkey(sk->p_LeftText, sk->v_LeftIcon, sk->p_RightText, sk->v_RightIcon, sk->p_CenterText,
                         LK_ICON_CHECK_CENTRE, 0);
    }
  } else {
    lk_FreeMemory(&p_Menu->p_CheckState);  // only check lists keep their check bytes
  }
  p_Menu->v_OldCurMenuIndex = p_Menu->v_CurMenuIndex;
  p_Menu->v_NewCurMenuIndex = p_Menu->v_CurMenuIndex;
}

void lk_DisplayMenu(t_DspMenu* p_Menu) {
  if (p_Menu == nullptr) return;
  const t_MenuFuncTable* row = lkwdg20_Row(p_Menu);
  if (row != nullptr && row->p_DisplayMenuFunc != nullptr) row->p_DisplayMenuFunc(p_Menu);
}

// ---- move -----------------------------------------------------------------------------------------------
u8 lk_MoveMenu(t_DspMenu* p_Menu, u16 v_Key, u16 v_Digit) {
  if (p_Menu == nullptr) return LK_MOVE_NONE;
  switch (v_Key) {
    case HKBD_KEY_UP: lk_MenuTestLine("UP"); break;
    case HKBD_KEY_DOWN: lk_MenuTestLine("DOWN"); break;
    case HKBD_KEY_LEFT: lk_MenuTestLine("LEFT"); break;
    case HKBD_KEY_RIGHT: lk_MenuTestLine("RIGHT"); break;
    default: break;
  }
  lkwdg20_FinishAnimation(p_Menu);
  p_Menu->v_OldCurMenuIndex = p_Menu->v_CurMenuIndex;
  const u16 old_row = static_cast<u16>(p_Menu->v_CurMenuIndex - p_Menu->v_FirstDspMenuIndex);
  u8 result = LK_MOVE_NONE;
  switch (type_of(p_Menu)) {
    case LK_MENUTYPE_NORMAL_1LINE:
      if (p_Menu->v_NbMenuList != 0) result = lk_MoveNormalMenu1Line(p_Menu, v_Key, v_Digit);
      break;
    case LK_MENUTYPE_POPUP_1:
    case LK_MENUTYPE_POPUP_2:
    case LK_MENUTYPE_POPUP_AUTOFILL:
      if (p_Menu->v_NbMenuList != 0) result = lk_MovePopupMenu(p_Menu, v_Key, v_Digit);
      break;
    case LK_MENUTYPE_CHILD:
      // The closing keys close a child without items too.
      if (p_Menu->v_NbMenuList != 0 || v_Key == HKBD_KEY_LEFT || v_Key == HKBD_KEY_RIGHT || v_Key == HKBD_KEY_SOFTKEY2)
        result = lk_MoveChildMenu(p_Menu, v_Key, v_Digit);
      break;
    case LK_MENUTYPE_FREE:
      if (p_Menu->p_MoveFunc != nullptr) result = p_Menu->p_MoveFunc(p_Menu, v_Key, v_Digit);
      break;
    default:
      // The other layouts are not part of the image: their keys are not used.
      break;
  }
  if (result == LK_MOVE_CHANGED) lkwdg20_PrepareAnimation(p_Menu, v_Key, old_row);
  return result;
}

// ---- refresh, destroy ---------------------------------------------------------------------------------------
void lk_RefreshMenu(t_DspMenu* p_Menu, u16 v_NewCount) {
  if (p_Menu == nullptr) return;
  std::memset(&p_Menu->s_TransItem, 0, sizeof p_Menu->s_TransItem);
  if (lkwdg20_IsLong(p_Menu)) {
    if (v_NewCount != p_Menu->v_NbMenuList) {
      if (p_Menu->p_CheckState != nullptr && (p_Menu->v_IndexOrDisplayType & LK_MENU_INDEX_MASK) == LK_MENUINDEX_CHECK)
        lk_UpdateCheckMenuState(p_Menu, v_NewCount);
      lk_DestroyLongMenuData(p_Menu);
      p_Menu->v_NbMenuList = v_NewCount;
    } else {
      lk_DestroyLongMenuData(p_Menu);
    }
    lk_MakeMenu(&gs_DspMenu, gs_DspMenu.v_IndexOrDisplayType);
  }
  lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_WHEELTEXT);
  lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_DSPTEXT);
  lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_IMAGE);
  lk_DisplayMenu(p_Menu);
}

void lk_DestroyMenu(t_DspMenu* p_Menu) {
  if (p_Menu == nullptr) return;
  const t_MenuFuncTable* row = lkwdg20_Row(p_Menu);
  if (row != nullptr && row->p_DestroyMenuFunc != nullptr) row->p_DestroyMenuFunc(p_Menu);
  if (p_Menu->p_DestroyMenuFunc != nullptr) {
    const t_MenuDestroyFunc f = p_Menu->p_DestroyMenuFunc;
    p_Menu->p_DestroyMenuFunc = nullptr;
    f(0, p_Menu->v_SG, p_Menu->v_MenuID);
  }
  p_Menu->v_MenuType = LK_MENUTYPE_NONE;
  p_Menu->v_IndexOrDisplayType = 0;
  p_Menu->v_NbMenuList = 0;
  p_Menu->v_RadioOnIndex = 0xFFFF;
  p_Menu->v_WildIndex = 0xFFFF;
  p_Menu->v_WildType = LK_MENU_WILD_NONE;
  p_Menu->s_TotalPos = p_Menu->s_MenuPos = p_Menu->s_ScrollbarPos = Position_t{0, 0, 0, 0};
  std::memset(&p_Menu->s_MenuData, 0, sizeof p_Menu->s_MenuData);
  std::memset(&p_Menu->s_Scrollbar, 0, sizeof p_Menu->s_Scrollbar);
  p_Menu->v_FrameType = 0;
  p_Menu->v_ScrollbarType = 0;
  p_Menu->v_MenuListHeight = 0;
  p_Menu->v_NbDspMenuList = 0;
  p_Menu->v_MenuSelect = false;
  p_Menu->v_SaveContextCause = LK_SAVE_CTX_NONE;
  p_Menu->v_MuteKeyFilter = 0;
  p_Menu->p_GetMenuDataFunc = nullptr;
  p_Menu->p_CheckMenuFunc = nullptr;
  p_Menu->p_CheckMenuMcc = nullptr;
  p_Menu->p_PreMenuFunc = nullptr;
  p_Menu->p_MoveMenuFunc = nullptr;
  p_Menu->p_MoveMenuMcc = nullptr;
  p_Menu->p_SelectMenuFunc = nullptr;
  p_Menu->p_UserMenuFunc = nullptr;
  p_Menu->p_EventMenuFunc = nullptr;
  p_Menu->p_SaveMenuFunc = nullptr;
  p_Menu->p_RestoreMenuFunc = nullptr;
  p_Menu->p_RestoreMenuMcc = nullptr;
  p_Menu->p_DisplayBGFunc = nullptr;
  p_Menu->p_DisplayFocusBGFunc = nullptr;
  p_Menu->p_DisplayListLineFunc = nullptr;
  p_Menu->p_DisplayItemFunc = nullptr;
  p_Menu->p_MoveFunc = nullptr;
  if (!p_Menu->v_ReturnMenu) {
    lk_FreeMemory(&p_Menu->p_CheckState);
    p_Menu->v_FirstDspMenuIndex = 0;
  }
  lk_FreeMemory(&p_Menu->p_EmptyText);
  t_MenuPath& path = p_Menu->s_MenuPath;
  lk_FreeMemory(&path.p_Path);
  path.v_Category = path.v_SelectedMedia = path.v_MediaIndex = path.v_SelectedApp = 0;
  path.v_ListScanInfo = 0;
  lk_FreeMemory(&path.p_MplibNaviInfo);
  lk6_look_timeout_stop(LK_TIMER_MENU_CHILD_DISPLAY);
  p_Menu->s_MenuSearch.v_EditorId = LK_NO_SEARCH_EDITOR;
  p_Menu->s_MenuSearch.s_EditorPos = Position_t{0, 0, 0, 0};
  lk_FreeMemory(&p_Menu->s_MenuSearch.p_String);
  std::memset(&p_Menu->s_TransItem, 0, sizeof p_Menu->s_TransItem);
}

// ---- getters and setters ------------------------------------------------------------------------------------
u16 lk_GetNbMenuList(const t_DspMenu* p_Menu) { return p_Menu != nullptr ? p_Menu->v_NbMenuList : 0; }
u16 lk_GetCurMenuIndex(const t_DspMenu* p_Menu) { return p_Menu != nullptr ? p_Menu->v_CurMenuIndex : 0; }
u16 lk_GetFirstDspMenuIndex(const t_DspMenu* p_Menu) { return p_Menu != nullptr ? p_Menu->v_FirstDspMenuIndex : 0; }
void lk_SetCurMenuIndex(t_DspMenu* p_Menu, u16 v_Index) {
  if (p_Menu != nullptr) p_Menu->v_CurMenuIndex = v_Index;
}
void lk_SetFirstDspMenuIndex(t_DspMenu* p_Menu, u16 v_Index) {
  if (p_Menu != nullptr) p_Menu->v_FirstDspMenuIndex = v_Index;
}
void lk_SetMenuIndexOrDisplayType(t_DspMenu* p_Menu, u8 v_Value) {
  if (p_Menu != nullptr) p_Menu->v_IndexOrDisplayType = v_Value;
}
void lk_SetMenuEmptyText(t_DspMenu* p_Menu, const char* p_Text) {
  if (p_Menu == nullptr || p_Text == nullptr) return;
  lk_AddItemText(&p_Menu->p_EmptyText, p_Text);
}
void lk_SetWildMenu(t_DspMenu* p_Menu, u8 v_WildType, u16 v_Index) {
  if (p_Menu == nullptr || v_Index >= p_Menu->v_NbMenuList) return;
  p_Menu->v_WildType = v_WildType;
  p_Menu->v_WildIndex = v_Index;
}
void lk_SetCurRadioOn(t_DspMenu* p_Menu, u16 v_Index) {
  if (p_Menu != nullptr && v_Index < p_Menu->v_NbMenuList) p_Menu->v_RadioOnIndex = v_Index;
}
void lk_SetCurSelect(t_DspMenu* p_Menu, u16 v_Index) { lk_SetCurRadioOn(p_Menu, v_Index); }
bool lk_IsReturnMenu(const t_DspMenu* p_Menu) { return p_Menu != nullptr && p_Menu->v_ReturnMenu; }
bool lk_IsLargeFocusMenu(const t_DspMenu* p_Menu) {
  if (p_Menu == nullptr) return false;
  const u8 t = type_of(p_Menu);
  return (t == LK_MENUTYPE_NORMAL_1LINE || t == LK_MENUTYPE_WHEEL_1LINE) &&
         (p_Menu->v_IndexOrDisplayType & LK_MENU_INDEX_MASK) == LK_MENUINDEX_NUMBER;
}
u8 lk_GetNbDspMenuList(u16 v_TotalHeight, u16 v_RowHeight) {
  return v_RowHeight == 0 ? 0 : static_cast<u8>(v_TotalHeight / v_RowHeight);
}
void lk_MakeIndexNumber(u16, char* p_Buffer, int v_Size, u16 v_Index) {
  if (p_Buffer == nullptr || v_Size <= 0) return;
  std::memset(p_Buffer, 0, static_cast<size_t>(v_Size));
  std::snprintf(p_Buffer, static_cast<size_t>(v_Size), "%d", v_Index + 1);
}

// Free menus: how many items of varying height fit from the first shown one.
void lk_MakeNbDspMenuList(t_DspMenu* p_Menu) {
  if (p_Menu == nullptr) return;
  t_DspMenu& m = *p_Menu;
  const s32 total = m.s_TotalPos.h;
  auto height = [&](u16 i) -> u16 {
    if (m.p_DisplayItemFunc == nullptr) return 0;
    u8 hidden = 0;
    return m.p_DisplayItemFunc(&m.s_MenuPos, i, i == m.v_CurMenuIndex, false, &hidden);
  };
  m.v_NbDspMenuList = 0;
  s32 run = 0;
  bool focus_below = false, spare = false;
  for (u16 i = m.v_FirstDspMenuIndex; i < m.v_NbMenuList; ++i) {
    if (m.p_DisplayItemFunc == nullptr) break;
    run += height(i);
    ++m.v_NbDspMenuList;
    if (run >= total) {
      if (m.v_CurMenuIndex >= i && m.v_CurMenuIndex != i) {
        focus_below = true;
      } else if (run > total && m.v_NbDspMenuList != 0) {
        --m.v_NbDspMenuList;
      }
      break;
    }
    if (i + 1 == m.v_NbMenuList && m.v_FirstDspMenuIndex != 0) spare = true;
  }
  if (focus_below) {
    m.v_NbDspMenuList = 0;
    run = 0;
    for (s32 i = m.v_CurMenuIndex; i >= 0; --i) {
      run += height(static_cast<u16>(i));
      ++m.v_NbDspMenuList;
      if (run >= total) {
        if (i == m.v_CurMenuIndex) {
          m.v_FirstDspMenuIndex = m.v_CurMenuIndex;
        } else {
          if (run > total && m.v_NbDspMenuList != 0) --m.v_NbDspMenuList;
          m.v_FirstDspMenuIndex = static_cast<u16>(m.v_CurMenuIndex - (m.v_NbDspMenuList - 1));
        }
        break;
      }
    }
  } else if (spare) {
    m.v_NbDspMenuList = 0;
    run = 0;
    for (s32 i = m.v_NbMenuList - 1; i >= 0; --i) {
      run += height(static_cast<u16>(i));
      ++m.v_NbDspMenuList;
      if (run >= total) {
        if (run > total && m.v_NbDspMenuList != 0) --m.v_NbDspMenuList;
        break;
      }
    }
    m.v_FirstDspMenuIndex = static_cast<u16>(m.v_NbMenuList - m.v_NbDspMenuList);
  }
  if (m.v_NbDspMenuList > m.v_NbMenuList) {
    m.v_NbDspMenuList = m.v_NbMenuList;
    m.v_FirstDspMenuIndex = 0;
  }
}

// ---- the menu widget of a context ----------------------------------------------------------------------------
// The widget storage is smaller than the menu record on the host (its pointers are wider):
// it holds a pool block with the copy, which resume and destroy release.
namespace {
struct t_MenuStorage {
  t_DspMenu* p_Saved;
};
static_assert(sizeof(t_MenuStorage) <= LKWDG_DATA_SIZE, "the storage fits the widget slot");

void redraw_child(t_DspMenu* m) {
  const u16 cur = m->v_CurMenuIndex;
  if (type_of(m) != LK_MENUTYPE_NORMAL_1LINE || lkwdg20_IsLong(m)) return;
  t_Menu1LineData* items = m->s_MenuData.s_Normal1Line.p_MenuData;
  if (items != nullptr && cur < m->v_NbMenuList) lk_DisplayMenu1LIneChildItem(m, &items[cur]);
}
}  // namespace

void lkwdg20_RegisterMenu() {
  const t_WidgetData zero{};  // the slot's whole record: no saved copy yet
  lk6_RegisterRestoreProc(RESTORE_MENU, &zero, lkwdg20_SuspendMenu, lkwdg20_ResumeMenu, lkwdg20_DestroyMenu);
}

void lkwdg20_SuspendMenu(void* p_Storage) {
  if (p_Storage == nullptr) return;
  auto* st = static_cast<t_MenuStorage*>(p_Storage);
  const t_mes* cur = lkcore_GetCurrentMessage();
  if (cur != nullptr) gs_DspMenu.s_SaveEvent = *cur;
  if (gs_DspMenu.p_SaveMenuFunc != nullptr) gs_DspMenu.p_SaveMenuFunc(&gs_DspMenu, &gs_DspMenu.s_SaveEvent);
  lk_FreeMemory(&st->p_Saved);
  st->p_Saved = static_cast<t_DspMenu*>(lkwdg20_Alloc(sizeof(t_DspMenu)));
  if (st->p_Saved == nullptr) {
    // Without a block the menu cannot be kept: it ends here rather than leave its memory
    // owned by two records.
    tra1_3trace(LK_PROCESS, "lkwdg20_SuspendMenu: no memory, menu %u/%u dropped", gs_DspMenu.v_SG, gs_DspMenu.v_MenuID);
    lk_DestroyMenu(&gs_DspMenu);
  } else {
    std::memcpy(st->p_Saved, &gs_DspMenu, sizeof(t_DspMenu));
  }
  std::memset(&gs_DspMenu, 0, sizeof gs_DspMenu);
}

void lkwdg20_ResumeMenu(void* p_Storage) {
  if (p_Storage == nullptr) return;
  auto* st = static_cast<t_MenuStorage*>(p_Storage);
  if (st->p_Saved == nullptr) return;
  std::memcpy(&gs_DspMenu, st->p_Saved, sizeof(t_DspMenu));
  lk_FreeMemory(&st->p_Saved);
  if (gs_DspMenu.p_RestoreMenuFunc != nullptr) gs_DspMenu.p_RestoreMenuFunc(&gs_DspMenu, &gs_DspMenu.s_SaveEvent);
  if (gs_DspMenu.v_SaveContextCause == LK_SAVE_CTX_MOVE) {
    lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_DSPTEXT);
    lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_IMAGE);
    lk_DisplayMenu(&gs_DspMenu);
    lk_MoveMenuTest(&gs_DspMenu);
    if (gs_DspMenu.v_ChildDisplay == LK_CHILD_DISP_STEP_LAST) redraw_child(&gs_DspMenu);
  } else if (gs_DspMenu.v_SaveContextCause == LK_SAVE_CTX_CHILD) {
    gs_look.s_me.s_RestoreScrMemProc.v_FlagUse = 1;
  }
  gs_DspMenu.v_SaveContextCause = LK_SAVE_CTX_NONE;
  if (gs_DspMenu.p_RestoreMenuMcc != nullptr) {
    lk6_ClearRestoreProc(&gs_look.s_me, 2);
    gs_look.s_me.p_mcc = gs_DspMenu.p_RestoreMenuMcc;
    gs_look.s_me.v_State = gs_DspMenu.p_RestoreMenuMcc->v_ctrl_code;
  }
  if (gs_DspMenu.s_TransItem.v_TransItemStatus == LK_TRANS_STATUS_BUSY)
    RtkStartTimer(LK_TIMER_MENU_ANIMATION, Rtk06_3DetermineTaskNumber(LK_PROCESS), 2, 0, 0);
}

void lkwdg20_DestroyMenu(void* p_Storage, u8 v_Mode, u8 v_ContextType) {
  constexpr u8 kDestroyDelete = 1;
  if (v_Mode != kDestroyDelete) return;
  auto* st = static_cast<t_MenuStorage*>(p_Storage);
  if (v_ContextType == LK_CTX_CURRENT) {
    lk_DestroyMenu(&gs_DspMenu);
  } else if (st != nullptr && st->p_Saved != nullptr) {
    st->p_Saved->v_ReturnMenu = false;
    lk_DestroyMenu(st->p_Saved);
    lk_FreeMemory(&st->p_Saved);
  }
}

void lkwdg20_InitMenu() {
  std::memset(&gs_DspMenu, 0, sizeof gs_DspMenu);
  gs_DspMenu.v_RadioOnIndex = 0xFFFF;
  gs_DspMenu.v_WildIndex = 0xFFFF;
  gs_DspMenu.s_MenuSearch.v_EditorId = LK_NO_SEARCH_EDITOR;
  lk_InitRememberMenuIndex();
}
