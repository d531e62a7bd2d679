// Type-to-select: while a list is shown, a typed label focuses the entry of the shown page
// whose main text is exactly that label. Only the one-line list layout is in the image; the
// two-line layouts find nothing until they are built.
#include <cstring>

#include "kernel/rtk.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_draw/lk_editor.h"
#include "mmi_draw/lk_str.h"
#include "mmi_menus/lk_menu.h"
#include "trace/trace.h"

namespace {

constexpr u16 LK_RESTORE_MENU_ANIMATION = 4097, LK_RESTORE_MENU_TIMER = 4096;

// The entry's main text, decoded, equals the typed text over its whole length.
bool lk_EditorSearchStringInNormal1LineMenu(const t_Menu1LineData* p_Item, u16, const u16* p_Typed, u16 v_Length) {
  if (p_Item == nullptr || p_Item->p_MainText == nullptr) return false;
  static u16 s_Main[LK_UTF8_DECODE_MAX + 1];
  const int n = UTF8Decode(p_Item->p_MainText, s_Main, int(std::strlen(p_Item->p_MainText)));
  const bool match = n == v_Length && std::memcmp(s_Main, p_Typed, size_t(v_Length) * 2) == 0;
  tra1_3trace(LK_PROCESS, "lk_EditorSearchStringInNormal1LineMenu : p_MainText:%s b_MatchCase:%c", p_Item->p_MainText,
              match ? 'T' : 'F');
  return match;
}

}  // namespace

u8 lk_EditorSearchStringInMenuData(const char* p_InputString, u16 v_MaxSearchLen) {
  if (p_InputString == nullptr || p_InputString[0] == 0) return 0;
  t_DspMenu& menu = gs_DspMenu;
  tra1_3trace(LK_PROCESS, "lk_EditorSearchStringInMenuData : v_MenuType:%x", unsigned(menu.v_MenuType));
  u32 bytes = u32(std::strlen(p_InputString));
  if (bytes > v_MaxSearchLen) bytes = v_MaxSearchLen;
  auto* typed = static_cast<u16*>(RtkGetMemory((bytes + 1) * 2));
  const u16 length = u16(UTF8Decode(p_InputString, typed, int(bytes)));
  const u16 type = u16(menu.v_MenuType & LK_MENUTYPE_MASK);
  const bool dynamic = (menu.v_MenuType & LK_MENUMODE_LONGMENU) != 0;
  u8 found = 0;
  if (type == LK_MENUTYPE_NORMAL_1LINE || type == LK_MENUTYPE_WHEEL_1LINE) {
    const u16 first = menu.v_FirstDspMenuIndex;
    for (u16 i = first; i < first + menu.v_NbDspMenuList && i < menu.v_NbMenuList && found == 0; ++i) {
      if (menu.v_WildType != 0 && i == menu.v_WildIndex) continue;
      bool match = false;
      if (dynamic) {
        auto* item = static_cast<t_Menu1LineData*>(lk_CreateMenuDataOne(LK_MENUDATA_1LINE));
        if (item != nullptr && menu.p_GetMenuDataFunc != nullptr) menu.p_GetMenuDataFunc(item, i);
        match = lk_EditorSearchStringInNormal1LineMenu(item, i, typed, length);
        lk_DestroyMenuDataOne(LK_MENUDATA_1LINE, item);
      } else if (menu.s_MenuData.s_Normal1Line.p_MenuData != nullptr) {
        match = lk_EditorSearchStringInNormal1LineMenu(&menu.s_MenuData.s_Normal1Line.p_MenuData[i], i, typed, length);
      }
      if (!match) continue;
      menu.v_CurMenuIndex = i;
      // The first shown entry keeps the focus on the page and the page full.
      if (menu.v_FirstDspMenuIndex > i) menu.v_FirstDspMenuIndex = i;
      const u16 last_first = menu.v_NbMenuList > menu.v_NbDspMenuList ? u16(menu.v_NbMenuList - menu.v_NbDspMenuList) : 0;
      if (menu.v_FirstDspMenuIndex > last_first) menu.v_FirstDspMenuIndex = last_first;
      menu.s_MenuData.s_Normal1Line.v_CurMenuIndex = menu.v_CurMenuIndex;
      menu.s_MenuData.s_Normal1Line.v_FirstDspMenuIndex = menu.v_FirstDspMenuIndex;
      lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, LK_RESTORE_MENU_ANIMATION);
      lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, LK_RESTORE_MENU_TIMER);
      lk_DisplayMenu(&menu);
      found = 1;
    }
  }
  RtkReleaseMemory(typed);
  return found;
}
