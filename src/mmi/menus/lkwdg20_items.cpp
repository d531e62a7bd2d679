// Menu items and what a menu owns: the owned copies of texts and bitmap headers, the item
// records, long menus whose rows come from the application, the check bytes of check lists,
// hide states, the search editor and the path a list shows.
//
// Every copy is a kernel pool block released through lk_FreeMemory; the caller's texts,
// records and pixels stay the caller's.
#include <cstring>

#include "kernel/rtk.h"
#include "menu_internal.h"
#include "mmi_core/lk_mcc.h"

char ga_PBSearchString[21] = {};

// ---- copies -------------------------------------------------------------------------------------------
char* lk_AddText(const char* p_Text) {
  if (p_Text == nullptr) return nullptr;
  const u32 len = static_cast<u32>(std::strlen(p_Text));
  auto* copy = static_cast<char*>(lkwdg20_Alloc(2 * len + 4));
  if (copy != nullptr) std::memcpy(copy, p_Text, len);
  return copy;
}

void lk_AddItemText(char** p_Field, const char* p_Text) {
  if (p_Field == nullptr) return;
  lk_FreeMemory(p_Field);
  *p_Field = lk_AddText(p_Text);
}

Bitmap_t* lk_AddImage(const Bitmap_t* p_Bitmap) {
  if (p_Bitmap == nullptr) return nullptr;
  auto* copy = static_cast<Bitmap_t*>(lkwdg20_Alloc(sizeof(Bitmap_t)));
  if (copy != nullptr) *copy = *p_Bitmap;  // the header; the pixels stay the caller's
  return copy;
}

void lk_AddIconExtInfo(t_IconDisplayExtInfo* p_ExtInfo, const void* p_Item) {
  if (p_ExtInfo == nullptr || p_Item == nullptr) return;
  *p_ExtInfo = *static_cast<const t_IconDisplayExtInfo*>(p_Item);
}

void lk_AddItemImage(u16* p_Index, Bitmap_t** p_Bitmap, t_IconDisplayExtInfo* p_ExtInfo, const void* p_Item,
                     u16 v_Value) {
  if (v_Value != LK_ITEM_BITMAP) {
    *p_Index = v_Value;
    lk_AddIconExtInfo(p_ExtInfo, p_Item);
    return;
  }
  if (p_Item == nullptr) return;  // a bitmap kind without a bitmap leaves the item as it is
  lk_FreeMemory(p_Bitmap);
  *p_Bitmap = lk_AddImage(static_cast<const Bitmap_t*>(p_Item));
}

// ---- item records -------------------------------------------------------------------------------------
void lk_InitMenuDataOne(u8 v_Kind, void* p_Record) {
  if (p_Record == nullptr) return;
  if (v_Kind == LK_MENUDATA_1LINE) {
    auto* r = static_cast<t_Menu1LineData*>(p_Record);
    std::memset(r, 0, sizeof *r);
    r->s_IconDispExtInfo = LK_ICON_EXTINFO_DEFAULT;
  } else if (v_Kind == LK_MENUDATA_POPUP) {
    auto* r = static_cast<t_MenuPopupData*>(p_Record);
    std::memset(r, 0, sizeof *r);
    r->s_IconDispExtInfo = LK_ICON_EXTINFO_DEFAULT;
  }
}

void* lk_CreateMenuDataOne(u8 v_Kind) {
  // The one-line and popup records are the kinds of the layouts in the image.
  u32 size = 0;
  if (v_Kind == LK_MENUDATA_1LINE) size = sizeof(t_Menu1LineData);
  else if (v_Kind == LK_MENUDATA_POPUP) size = sizeof(t_MenuPopupData);
  else return nullptr;
  void* r = lkwdg20_Alloc(size);
  lk_InitMenuDataOne(v_Kind, r);
  return r;
}

void lk_DestroyMenuDataOne(u8 v_Kind, void* p_Record) {
  if (p_Record == nullptr) return;
  if (v_Kind == LK_MENUDATA_POPUP) {
    auto* r = static_cast<t_MenuPopupData*>(p_Record);
    lk_FreeMemory(&r->p_MainText);
    lk_FreeMemory(&r->p_MainIconBitmap);
    r->v_MainIconIndex = 0;
    r->s_IconDispExtInfo = t_IconDisplayExtInfo{0, 0};
    return;
  }
  if (v_Kind != LK_MENUDATA_1LINE) return;
  auto* r = static_cast<t_Menu1LineData*>(p_Record);
  lk_FreeMemory(&r->p_MainText);
  lk_FreeMemory(&r->p_Text1);
  lk_FreeMemory(&r->p_ValueText);
  lk_FreeMemory(&r->p_MainIconBitmap);
  lk_FreeMemory(&r->p_Icon1Bitmap);
  lk_FreeMemory(&r->p_Icon2Bitmap);
  lk_FreeMemory(&r->p_ValueIconBitmap);
  r->v_MainIconIndex = r->v_Icon1Index = r->v_Icon2Index = r->v_ValueIconIndex = 0;
  r->s_IconDispExtInfo = t_IconDisplayExtInfo{0, 0};
}

// Long one-line lists hold no window: there is nothing to release for them.
void lk_DestroyLongMenuData(t_DspMenu*) {}

// ---- check bytes ----------------------------------------------------------------------------------------
void lk_SetCheckMenuState(t_DspMenu* p_Menu, u16 v_Index, u8 v_Byte) {
  if (p_Menu == nullptr || p_Menu->v_ReturnMenu || p_Menu->p_CheckState == nullptr) return;
  if (v_Index < p_Menu->v_NbMenuList) p_Menu->p_CheckState[v_Index] = v_Byte;
}

u8 lk_GetCheckMenuState(const t_DspMenu* p_Menu, u16 v_Index) {
  if (p_Menu == nullptr || p_Menu->p_CheckState == nullptr || v_Index >= p_Menu->v_NbMenuList) return 0;
  return p_Menu->p_CheckState[v_Index];
}

void lk_UpdateCheckMenuState(t_DspMenu* p_Menu, u16 v_NewCount) {
  if (p_Menu == nullptr || v_NewCount == p_Menu->v_NbMenuList) return;
  if (v_NewCount == 0) {
    lk_FreeMemory(&p_Menu->p_CheckState);
    return;
  }
  auto* fresh = static_cast<u8*>(lkwdg20_Alloc(v_NewCount));
  if (fresh == nullptr) return;  // the old bytes stay rather than be lost
  const u8* old = p_Menu->p_CheckState;
  if (old != nullptr) {
    if (v_NewCount > p_Menu->v_NbMenuList) {
      std::memcpy(fresh, old, p_Menu->v_NbMenuList);
    } else {
      u16 k = 0;
      for (u16 i = 0; i < p_Menu->v_NbMenuList && k < v_NewCount; ++i)
        if ((old[i] & LK_CHECKTYPE_MASK) != LK_CHECKTYPE_REMOVED) fresh[k++] = old[i];
    }
  }
  lk_FreeMemory(&p_Menu->p_CheckState);
  p_Menu->p_CheckState = fresh;
}

namespace {
// The three fields an insert or a removal works on, in the live menu or a stack entry.
struct CheckTarget {
  u16 type;
  u16* count;
  u8** bytes;
};
bool target(t_DspMenu* m, t_Menu_Stack* s, CheckTarget* t) {
  if (m != nullptr) {
    *t = {m->v_MenuType, &m->v_NbMenuList, &m->p_CheckState};
  } else if (s != nullptr) {
    *t = {s->v_MenuType, &s->v_NbMenuList, &s->p_CheckState};
  } else {
    return false;
  }
  return (t->type & LK_MENUMODE_LONGMENU) != 0;
}
}  // namespace

void lk_AddCheckMenuState(t_DspMenu* p_Menu, t_Menu_Stack* p_Stack, u16 v_Index, u8 v_Byte) {
  CheckTarget t{};
  if (!target(p_Menu, p_Stack, &t)) return;
  const u16 n = *t.count;
  if (v_Index > n) return;
  auto* fresh = static_cast<u8*>(lkwdg20_Alloc(static_cast<u32>(n) + 1));
  if (fresh == nullptr) return;
  const u8* old = *t.bytes;
  if (old != nullptr) {
    std::memcpy(fresh, old, v_Index);
    std::memcpy(fresh + v_Index + 1, old + v_Index, static_cast<size_t>(n - v_Index));
  }
  fresh[v_Index] = v_Byte;
  lk_FreeMemory(t.bytes);
  *t.bytes = fresh;
  *t.count = static_cast<u16>(n + 1);
}

void lk_RemoveCheckMenuState(t_DspMenu* p_Menu, t_Menu_Stack* p_Stack, u16 v_Index) {
  CheckTarget t{};
  if (!target(p_Menu, p_Stack, &t)) return;
  const u16 n = *t.count;
  if (n == 0 || v_Index >= n) return;
  const u16 left = static_cast<u16>(n - 1);
  if (left == 0) {
    lk_FreeMemory(t.bytes);
  } else {
    auto* fresh = static_cast<u8*>(lkwdg20_Alloc(left));
    if (fresh == nullptr) return;
    const u8* old = *t.bytes;
    if (old != nullptr) {
      std::memcpy(fresh, old, v_Index);
      std::memcpy(fresh + v_Index, old + v_Index + 1, static_cast<size_t>(left - v_Index));
    }
    lk_FreeMemory(t.bytes);
    *t.bytes = fresh;
  }
  *t.count = left;
}

// ---- hide states ----------------------------------------------------------------------------------------
u8 lk_GetMenuHideState(t_DspMenu* p_Menu, u16 v_Index) {
  if (p_Menu == nullptr || p_Menu->v_NbMenuList == 0 || v_Index >= p_Menu->v_NbMenuList) return 0;
  const t_MenuFuncTable* row = lkwdg20_Row(p_Menu);
  if (row == nullptr || row->p_GetHideStateFunc == nullptr) return 0;
  return row->p_GetHideStateFunc(p_Menu, v_Index);
}

void lk_SetMenuHideState(t_DspMenu* p_Menu, u16 v_Index, u8 v_Hide) {
  if (p_Menu == nullptr || lkwdg20_IsLong(p_Menu) || v_Index >= p_Menu->v_NbMenuList) return;
  switch (p_Menu->v_MenuType & LK_MENUTYPE_MASK) {
    case LK_MENUTYPE_NORMAL_1LINE: {
      t_Menu1LineData* items = p_Menu->s_MenuData.s_Normal1Line.p_MenuData;
      if (items != nullptr) items[v_Index].v_HideState = v_Hide;
      break;
    }
    case LK_MENUTYPE_POPUP_1: case LK_MENUTYPE_POPUP_2: case LK_MENUTYPE_POPUP_AUTOFILL: {
      t_MenuPopupData* items = p_Menu->s_MenuData.s_Popup.p_MenuData;
      if (items != nullptr) items[v_Index].v_HideState = v_Hide;
      break;
    }
    case LK_MENUTYPE_CHILD: {
      t_MenuPopupData* items = p_Menu->s_MenuData.s_Child.p_MenuData;
      if (items != nullptr) items[v_Index].v_HideState = v_Hide;
      break;
    }
    default: break;  // the other lists are not part of the image
  }
}

void lk_SetMenuHide(t_DspMenu* p_Menu, u16 v_Index) { lk_SetMenuHideState(p_Menu, v_Index, 1); }

// ---- search editor and path ----------------------------------------------------------------------------------
void lk_SetSearchMenu(t_DspMenu* p_Menu, u8 v_EditorId, const Position_t* p_Pos, const char* p_String) {
  if (p_Menu == nullptr || v_EditorId >= LK_NO_SEARCH_EDITOR) return;
  t_MenuSearch& s = p_Menu->s_MenuSearch;
  s.v_EditorId = v_EditorId;
  // Without an area the editor's own area would come from the editor table, which is not
  // part of the image: the area is left empty then.
  s.s_EditorPos = p_Pos != nullptr ? *p_Pos : Position_t{0, 0, 0, 0};
  lk_AddItemText(&s.p_String, p_String);
}

void lk_ChangeSearchMenuString(t_DspMenu* p_Menu, const char* p_String) {
  if (p_Menu == nullptr || p_Menu->s_MenuSearch.v_EditorId == LK_NO_SEARCH_EDITOR) return;
  lk_AddItemText(&p_Menu->s_MenuSearch.p_String, p_String);
  if (p_Menu->s_MenuSearch.v_EditorId == LK_PB_SEARCH_EDITOR && CheckInCallState() == 0) {
    std::memset(ga_PBSearchString, 0, sizeof ga_PBSearchString);
    if (p_String != nullptr) {
      // At most 20 characters (UTF-8 sequences are kept whole).
      size_t bytes = 0;
      int chars = 0;
      const size_t len = std::strlen(p_String);
      while (bytes < len && chars < 20) {
        size_t step = 1;
        const u8 c = static_cast<u8>(p_String[bytes]);
        if (c >= 0xF0) step = 4;
        else if (c >= 0xE0) step = 3;
        else if (c >= 0xC0) step = 2;
        if (bytes + step > sizeof ga_PBSearchString - 1 || bytes + step > len) break;
        bytes += step;
        ++chars;
      }
      std::memcpy(ga_PBSearchString, p_String, bytes);
    }
  }
}

namespace {
// The path's text is an owned copy; the media library's navigation block is adopted. A
// menu's path also carries the list scan and the file-only switch, a user screen's does not.
void copy_path(t_MenuPath& path, const t_MenuPath* p_Path, bool with_list_info) {
  if (p_Path->p_Path != nullptr) {
    lk_FreeMemory(&path.p_Path);
    const u32 len = static_cast<u32>(std::strlen(p_Path->p_Path));
    path.p_Path = static_cast<char*>(lkwdg20_Alloc(len + 1));
    if (path.p_Path != nullptr) std::memcpy(path.p_Path, p_Path->p_Path, len);
  }
  path.v_Category = p_Path->v_Category;
  path.v_SelectedMedia = p_Path->v_SelectedMedia;
  path.v_MediaIndex = p_Path->v_MediaIndex;
  path.v_SelectedApp = p_Path->v_SelectedApp;
  if (with_list_info) {
    path.v_ListScanInfo = p_Path->v_ListScanInfo;
    path.f_FileOnlyList = p_Path->f_FileOnlyList;
  }
  if (p_Path->p_MplibNaviInfo != nullptr && p_Path->p_MplibNaviInfo != path.p_MplibNaviInfo) {
    lk_FreeMemory(&path.p_MplibNaviInfo);
    path.p_MplibNaviInfo = p_Path->p_MplibNaviInfo;  // adopted, not copied
  }
}
}  // namespace

void lk_SetMenuPath(t_DspMenu* p_Menu, const t_MenuPath* p_Path) {
  if (p_Menu == nullptr || p_Path == nullptr) return;
  copy_path(p_Menu->s_MenuPath, p_Path, true);
}

t_MenuPath* lk_GetMenuPath(t_DspMenu* p_Menu) { return p_Menu != nullptr ? &p_Menu->s_MenuPath : nullptr; }

void lk_SetMenuPathUser(t_DspUser* p_User, const t_MenuPath* p_Path) {
  if (p_User == nullptr || p_Path == nullptr) return;
  copy_path(p_User->s_MenuPath, p_Path, false);
  p_User->v_ReturnMenu = false;
}

t_MenuPath* lk_GetMenuPathUser(t_DspUser* p_User) { return p_User != nullptr ? &p_User->s_MenuPath : nullptr; }
