// The active colour scheme and its lookups. A scheme element (index 8..53) is one member
// of t_UcsControlItems: a colour, a brightness level, an opacity level and, for the fonts,
// an outline style. Indices 0..7 are the older skin items and are translated first. The
// arithmetic works on 8-bit channels (R = (c >> 8) & 0xF8, G = (c >> 3) & 0xFC,
// B = (c & 0x1F) << 3) through the drawing's blend (lk_Blend), white being (248, 252, 248).
//
// A preset theme (index 0..2) keeps its colours as stored and only moves them by the
// caller's adjustment; a user-created theme (index 3 and above) first shows each colour at
// its stored brightness level.
#include <cstdlib>
#include <cstring>

#include "init/defense.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_theme.h"

t_UcsControlItems gs_UcsControlItems;
t_UcsSpecialColorSet gs_UcsApplicationColorSet;
u8 gv_IdleClockIndex;

namespace {

constexpr t_ColorMain kWhite = 0xFFFF;
constexpr t_ColorMain kBlack = 0x0000;

// One element as the lookups read it.
struct t_Element {
  t_ColorMain v_Color;
  u8 v_Brightness;
  u8 v_Opacity;
  u8 v_FontStyle;
};

// Where each element 8..53 lives in the scheme: a colour member or a font member.
struct t_ElementRow {
  t_UcsColor t_UcsControlItems::*p_Color;
  t_UcsFont t_UcsControlItems::*p_Font;
};
#define C(m) {&t_UcsControlItems::m, nullptr}
#define F(m) {nullptr, &t_UcsControlItems::m}
constexpr t_ElementRow ka_Elements[NB_UCS3_COLORCODE - UCS3_BGOVERLAY] = {
    C(s_BgOverlay), C(s_ListFocus), C(s_Pattern), C(s_IndicatorBg), C(s_TitleBg), C(s_SoftkeyBg),
    C(s_ListLineTitle), C(s_PopupBg), C(s_UnfocusMainMenuIcon), C(s_FocusMainMenuIcon), C(s_IndicatorIcon),
    F(s_TitleFont), C(s_ListIcon), C(s_FocusedListIcon), F(s_ListFont), F(s_FocusedListFont), C(s_SoftkeyIcon),
    F(s_SoftkeyFont), C(s_Animation), C(s_PopupFocus), F(s_PopupListFont), F(s_PopupFocusedListFont),
    C(s_PopupListIcon), C(s_PopupFocusedListIcon), C(s_PopupAnimation), F(s_PopupSoftkeyFont), C(s_PopupListLine),
    C(s_PopupTitleBg), C(s_PopupSoftBg), C(s_ListLineCenter), C(s_PopupTitleFont), C(s_DialingFont),
    C(s_DialingFontBg), C(s_ScrollBar), C(s_PopupScrollBar), C(s_PopupSoftkeyIcon), C(s_ListFocusEffect),
    C(s_IndicatorBgEffect), C(s_TitleBgEffect), C(s_SoftkeyBgEffect), C(s_AnimationEffect), C(s_AnimationShadow),
    C(s_PopupAnimationEffect), C(s_PopupAnimationShadow), C(s_PopupTitleBgEffect), C(s_PopupSoftBgEffect),
};
#undef C
#undef F

// The older skin items 0..7 as elements (0: none, black at level 0).
constexpr u16 ka_SkinToElement[UCS_START_INDEX + 1] = {
    UCS3_BGOVERLAY, 0, UCS3_LISTFOCUS, UCS3_FOCUSEDLISTFONT, UCS3_FOCUSEDLISTFONT, UCS3_TITLEFONT, UCS3_LISTFONT,
    UCS3_SOFTKEYFONT,
};

// The raw element 8..53 of the active scheme; anything else reads black at level 0.
t_Element lk_ReadElement(u16 index) {
  if (index < UCS3_BGOVERLAY || index >= NB_UCS3_COLORCODE) return {kBlack, 0, 0, UCS_FONTSTYLE_NORMAL};
  const t_ElementRow& row = ka_Elements[index - UCS3_BGOVERLAY];
  if (row.p_Font != nullptr) {
    const t_UcsFont& f = gs_UcsControlItems.*row.p_Font;
    return {f.v_Color, f.v_Brightness, f.v_Opacity, f.v_FontStyle};
  }
  const t_UcsColor& c = gs_UcsControlItems.*row.p_Color;
  return {c.v_Color, c.v_Brightness, c.v_Opacity, UCS_FONTSTYLE_NORMAL};
}

// An element after the translation of the skin items 0..7.
t_Element lk_ReadTranslated(u16 index) {
  if (index <= UCS_START_INDEX) index = ka_SkinToElement[index];
  return lk_ReadElement(index);
}

int lk_Weight(int percent) { return percent * 255 / 100; }
t_ColorMain lk_Towards(t_ColorMain c, t_ColorMain target, int percent) { return lk_Blend(c, target, lk_Weight(percent)); }

int lk_ChannelSum(t_ColorMain c) { return ((c >> 8) & 0xF8) + ((c >> 3) & 0xFC) + ((c & 0x1F) << 3); }

}  // namespace

void lk_InitThemeData() {
  lkwdg3_30CopyUcsStruct(lk_GetPresetTheme(THEME1));
  std::memset(&gs_UcsApplicationColorSet, 0, sizeof gs_UcsApplicationColorSet);
}

// ---- scheme record ------------------------------------------------------------------------------------
u16 lkwdg3_48GetCurThemeIndex() { return gs_UcsControlItems.v_SkinIndex; }
void lkwdg3_49SetCurThemeIndex(u16 v_SkinIndex) { gs_UcsControlItems.v_SkinIndex = v_SkinIndex; }
bool lkwdg3_54IsUserCreatedTheme() { return gs_UcsControlItems.v_SkinIndex >= LK_NB_PRESET_THEMES; }
bool lkwdg3_65IsSpecialColorSetTheme() { return gs_UcsControlItems.v_ThemeType == 1; }

void lkwdg3_30CopyUcsStruct(const t_UcsControlItems* p) {
  if (p == nullptr) return;
  gs_UcsControlItems = *p;
  gv_IdleClockIndex = static_cast<u8>(p->v_SkinIndex & 0xFF);
}
void lkwdg3_40GetUcsStruct(t_UcsControlItems* p) {
  if (p != nullptr) *p = gs_UcsControlItems;
}
void lkwdg3_31CopyApplicationColorStruct(const t_UcsSpecialColorSet* p) {
  if (p != nullptr) gs_UcsApplicationColorSet = *p;
}
u8 lkwdg3_50GetAnimationIconType() { return gs_UcsControlItems.v_AnimationType; }
u8 lkwdg3_61GetListFocusType() { return gs_UcsControlItems.v_ListFocusType; }
u8 lkwdg3_52GetMainMenuIconType(bool v_Active) {
  const u8 type = gs_UcsControlItems.v_MainMenuIconType;
  return v_Active ? type & 0x0F : type >> 4;
}

// ---- element colours and opacities ----------------------------------------------------------------------
t_ColorMain lk25_45GetTargetColor(t_ColorMain c, u8 level) {
  if (level == UCS_BRIGHTNESS_ORIGINAL) return c;
  // The blend by weight 255 stops one step short of white in every channel, so the top
  // level is white by definition (a user colour at 100 % light must read as white).
  if (level >= UCS_BRIGHTNESS_LIGHT_100) return kWhite;
  if (level > UCS_BRIGHTNESS_ORIGINAL) return lk_Blend(c, kWhite, (level * 1275 - 25500) / 100);
  const int factor = level * 1275 / 100;
  const int r = (((c >> 8) & 0xF8) * factor) >> 8;
  const int g = (((c >> 3) & 0xFC) * factor) >> 8;
  const int b = (((c & 0x1F) << 3) * factor) >> 8;
  return static_cast<t_ColorMain>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | ((b & 0xFF) >> 3));
}

t_ColorMain lk25_8GetUCSColorReverse(u16 index, u16 p, int overlay, bool reverse) {
  if (index >= NB_UCS3_COLORCODE) return kBlack;
  const t_Element e = lk_ReadTranslated(index);
  const int b = e.v_Brightness;
  t_ColorMain result = e.v_Color;
  if (!lkwdg3_54IsUserCreatedTheme()) {
    if (p != 0) {
      const bool light = b >= UCS_BRIGHTNESS_ORIGINAL;
      result = lk_Towards(e.v_Color, (light != reverse) ? kWhite : kBlack, p);
    }
  } else {
    const t_ColorMain shown = lk25_45GetTargetColor(e.v_Color, e.v_Brightness);
    if (shown == kWhite) {
      result = reverse ? lk_Towards(kWhite, kBlack, p) : kWhite;
    } else if (shown == kBlack) {
      result = reverse ? lk_Towards(kBlack, kWhite, p) : kBlack;
    } else if (p == 0) {
      result = shown;
    } else {
      const int d = std::abs(b - UCS_BRIGHTNESS_ORIGINAL) * 5;  // how far the level has moved it, percent
      const bool light = b >= UCS_BRIGHTNESS_ORIGINAL;
      if (!reverse) {
        const int n = d + (100 - d) * p / 100;
        result = lk_Towards(shown, light ? kWhite : kBlack, n);
      } else {
        const int n = (d + 100) * p / 100;
        const t_ColorMain target = light ? kBlack : kWhite;
        result = n > d ? lk_Towards(shown, target, n - d) : n < d ? lk_Towards(shown, target, n) : shown;
      }
    }
  }
  if (overlay != 0) result = lk_Towards(result, overlay > 0 ? kWhite : kBlack, std::abs(overlay));
  return result;
}

t_ColorMain lk25_5GetUCSColor(u16 index, u16 brightness, int overlay) {
  return lk25_8GetUCSColorReverse(index, brightness, overlay, false);
}

void lk25_6SetUCSColorOpacity(u16 index, u16 brightness, int overlay, u16 opacity) {
  gs_TransColor = lk25_5GetUCSColor(index, brightness, overlay);
  gv_Opacity = opacity;
}

u16 lk25_7GetUCSOpacity(u16 index, u16 opacity) {
  if (index >= NB_UCS3_COLORCODE) return 0;
  const int level = lk_ReadTranslated(index).v_Opacity;
  return static_cast<u16>(opacity * (100 - level * 5) / 100);
}

void lk25_9GetUCSTextStyle(u16 index, u16* p_TextStyle) {
  if (p_TextStyle == nullptr || index >= NB_UCS3_COLORCODE) return;
  if (index == UCS_TITLE_FONT) index = UCS3_TITLEFONT;
  else if (index == UCS_UNFOCUS_FONT) index = UCS3_LISTFONT;
  else if (index == UCS_SOFT_FONT) index = UCS3_SOFTKEYFONT;
  switch (lk_ReadElement(index).v_FontStyle) {
    case UCS_FONTSTYLE_OUTLINE_BLACK:
      *p_TextStyle |= LK_TEXTSTYLE_OUTLINE;
      gv_OutlineColor = kBlack;
      break;
    case UCS_FONTSTYLE_OUTLINE_WHITE:
      *p_TextStyle |= LK_TEXTSTYLE_OUTLINE;
      gv_OutlineColor = kWhite;
      break;
    default:
      break;
  }
}

t_ColorMain lk25_40GetUCS3Color(u8 i) { return lk_ReadElement(i).v_Color; }
u8 lk25_41GetUCS3Brightness(u8 i) { return lk_ReadElement(i).v_Brightness; }
u8 lk25_42GetUCS3Opacity(u8 i) { return lk_ReadElement(i).v_Opacity; }
u8 lk25_43GetUCS3FontType(u8 i) { return lk_ReadElement(i).v_FontStyle; }

t_ColorMain lk25_2GetColorSkin(u16 index) {
  if (index < NB_UCS3_COLORCODE) return lk25_5GetUCSColor(index, 0, 0);
  switch (index) {
    case SPIN_ARROW_UNFOCUS_COLOR:
    case SPINBOX_FOCUSED_LINE_COLOR:
    case SPINBOX_UNFOCUSED_LINE_COLOR:
    case SPINBOX_UNFOCUSED_BG_COLOR:
    case CHECKBOX_ICON_FOCUSED_COLOR:
    case CHECKBOX_ICON_UNFOCUSED_COLOR:
    case TEXTBOX_FOCUSED_BG_COLOR:
    case TEXTBOX_UNFOCUSED_BG_COLOR:
    case WHEEL_MENU_BG_COLOR:
      return lk25_5GetUCSColor(UCS_FOCUS_BG, 40, 0);
    case TITLE_LINE_COLOR:
      return lk25_5GetUCSColor(UCS_FOCUS_BG, 20, 0);
    case POPUP_LIST_ICON_COLOR:
    case CHILD_SCROLL_BG_COLOR:
      return lk25_5GetUCSColor(UCS_CHILD_BG, 0, 0);
    case CHILD_SCROLL_BAR_COLOR:
    case MENU_NUMBER_BG_UNFOCUS_COLOR:
      return lk25_5GetUCSColor(UCS_FOCUS_BG, 0, 0);
    case MENU_NUMBER_BG_FOCUS_COLOR:
      return lk25_5GetUCSColor(UCS_FOCUS_FONT, 0, 0);
    case ABSOLUTE_FOCUS_COLOR:
      return kBlack;
    default:
      return index > NB_UCS3_COLORCODE && index < NB_SKIN_COLOR_ETC ? kWhite : kBlack;
  }
}

// ---- widget colours ----------------------------------------------------------------------------------
namespace {
const t_WidgetColor& lk_WidgetRow(u8 index) {
  return lkwdg3_54IsUserCreatedTheme() ? ga_WidgetColorUserTheme[index] : ga_WidgetColorDefaultTheme[index];
}
}  // namespace

t_ColorMain lkwdg3_53GetWidgetColor(u8 index) {
  if (index >= NB_LKWDG_COLOR) return kBlack;
  const t_WidgetColor& row = lk_WidgetRow(index);
  if (row.v_ColorType == 1) return lk25_8GetUCSColorReverse(row.v_WidgetColor, row.v_WidgetBrightness, 0, row.v_Reverse);
  if (row.v_ColorType == 0) return row.v_WidgetColor;
  return kBlack;
}

u8 lkwdg3_56GetWidgetOpacity(u8 index) {
  if (index >= NB_LKWDG_COLOR) return 0;
  const t_WidgetColor& row = lk_WidgetRow(index);
  if (row.v_OpacityType == 1) return static_cast<u8>(lk25_7GetUCSOpacity(row.v_WidgetOpacity, 100) & 0xFF);
  if (row.v_OpacityType == 0) return row.v_WidgetOpacity;
  return 0;
}

void lkwdg3_59SetWidgetOpacity(u8 index) {
  gs_TransColor = lkwdg3_53GetWidgetColor(index);
  gv_Opacity = lkwdg3_56GetWidgetOpacity(index);
}

// ---- main-menu icons -------------------------------------------------------------------------------------
u8 lkwdg3_60GetMainMenuIconColor(u8 menu, bool active, t_ColorMain* p_Color, u8* p_Opacity, u8* p_Brightness) {
  t_ColorMain colour;
  u8 opacity, brightness;
  if (!lkwdg3_65IsSpecialColorSetTheme() || menu >= LK_NB_MAINMENU_APPS) {
    const u16 element = active ? UCS3_FOCUSMAINMENUICON : UCS3_UNFOCUSMAINMENUICON;
    colour = lk25_5GetUCSColor(element, 0, 0);
    brightness = lk_ReadElement(element).v_Brightness;
    opacity = static_cast<u8>(lk25_7GetUCSOpacity(element, 100));
  } else {
    const t_UcsColor& c = active ? gs_UcsApplicationColorSet.a_Mainmenu[menu] : gs_UcsApplicationColorSet.a_UnfocusedMainmenu[menu];
    colour = lk25_45GetTargetColor(c.v_Color, c.v_Brightness);
    opacity = static_cast<u8>(100 - c.v_Opacity * 5);
    brightness = c.v_Brightness;
  }
  if (p_Color != nullptr) *p_Color = colour;
  if (p_Opacity != nullptr) *p_Opacity = opacity;
  if (p_Brightness != nullptr) *p_Brightness = brightness;
  return opacity;
}

void lkwdg3_58GetMainMenuIconLightColor(u8 menu, bool active, t_ColorMain* p_Color, u8* p_Opacity) {
  t_ColorMain colour = 0;
  u8 level = 0;
  lkwdg3_60GetMainMenuIconColor(menu, active, &colour, nullptr, &level);
  int lighten, opacity;
  switch (lkwdg3_52GetMainMenuIconType(active)) {
    case MAIN_ICON_TYPE1:
      lighten = lk_ChannelSum(colour) >= 384 ? 95 : 90;
      opacity = level < 6 ? 50 : level < 20 ? 80 : level < 30 ? 95 : 100;
      break;
    case MAIN_ICON_TYPE2:
      if (level < 10) lighten = 90, opacity = 20;
      else if (level < 20) lighten = 80, opacity = 30;
      else if (level < 34) lighten = 70, opacity = 50;
      else lighten = 90, opacity = 90;
      break;
    default:
      return;
  }
  if (p_Color != nullptr) *p_Color = lk_Towards(colour, kWhite, lighten);
  if (p_Opacity != nullptr) *p_Opacity = static_cast<u8>(opacity);
}

void lkwdg3_59GetMainMenuIconShadowColor(u8 menu, bool active, t_ColorMain* p_Color, u8* p_Opacity) {
  u8 level = 0;
  lkwdg3_60GetMainMenuIconColor(menu, active, nullptr, nullptr, &level);
  if (p_Color != nullptr) *p_Color = kBlack;
  if (p_Opacity != nullptr) *p_Opacity = level < 6 ? 25 : level < 20 ? 20 : level < 30 ? 30 : 50;
}

// ---- special colour sets -------------------------------------------------------------------------------
t_ColorMain lkwdg3_66GetSpecialColorSetColor(u8 app, u16 element) {
  if (app >= LK_NB_MAINMENU_APPS) {
    din3_0GeneralDefense(DIN_FATAL, LK_ERR_SPECIAL_COLOR, element, 0);
    return kBlack;
  }
  const t_UcsSpecialColorSet& s = gs_UcsApplicationColorSet;
  t_ColorMain c;
  u8 b;
  switch (element) {
    case UCS3_LISTFOCUS: c = s.a_ListFocus[app].v_Color, b = s.a_ListFocus[app].v_Brightness; break;
    case UCS3_PATTERN: c = s.a_PatternColor[app].v_Color, b = s.a_PatternColor[app].v_Brightness; break;
    case UCS3_UNFOCUSMAINMENUICON: c = s.a_UnfocusedMainmenu[app].v_Color, b = s.a_UnfocusedMainmenu[app].v_Brightness; break;
    case UCS3_FOCUSMAINMENUICON: c = s.a_Mainmenu[app].v_Color, b = s.a_Mainmenu[app].v_Brightness; break;
    case UCS3_TITLEFONT: c = s.a_TitleFontColor[app].v_Color, b = s.a_TitleFontColor[app].v_Brightness; break;
    case UCS3_LISTFONT: c = s.a_ListFont[app].v_Color, b = s.a_ListFont[app].v_Brightness; break;
    case UCS3_FOCUSEDLISTFONT: c = s.a_FocusedListFont[app].v_Color, b = s.a_FocusedListFont[app].v_Brightness; break;
    case UCS3_LISTLINECENTER: c = s.a_ListLine[app].v_Color, b = s.a_ListLine[app].v_Brightness; break;
    case UCS3_LISTFOCUS_EFFECT: c = s.a_EffectListFocus[app].v_Color, b = s.a_EffectListFocus[app].v_Brightness; break;
    default:
      din3_0GeneralDefense(DIN_FATAL, LK_ERR_SPECIAL_COLOR, element, 0);
      return kBlack;
  }
  return lk25_45GetTargetColor(c, b);
}

void lkwdg3_52SetSpecialColorSetTheme(u8 menu) {
  if (gs_UcsControlItems.v_ThemeType == 0 || menu >= LK_NB_MAINMENU_APPS) return;
  t_UcsControlItems copy = gs_UcsControlItems;
  const t_UcsBg kept_bg = copy.s_BgImage;
  const u16 kept_index = copy.v_SkinIndex;
  const t_UcsSpecialColorSet& s = gs_UcsApplicationColorSet;
  copy.s_Pattern = s.a_PatternColor[menu];
  copy.s_ListFocus = s.a_ListFocus[menu];
  copy.s_ListFocusEffect = s.a_EffectListFocus[menu];
  copy.s_UnfocusMainMenuIcon = s.a_UnfocusedMainmenu[menu];
  copy.s_FocusMainMenuIcon = s.a_Mainmenu[menu];
  copy.s_TitleFont = s.a_TitleFontColor[menu];
  copy.s_ListFont = s.a_ListFont[menu];
  copy.s_FocusedListFont = s.a_FocusedListFont[menu];
  copy.s_ListLineCenter = s.a_ListLine[menu];
  lkwdg3_30CopyUcsStruct(&copy);
  gs_UcsControlItems.s_BgImage = kept_bg;
  gs_UcsControlItems.v_SkinIndex = kept_index;
}

// ---- theme background ------------------------------------------------------------------------------------
void lkwdg03_01MakeSkinBackground(u16 v_ThemeIndex, u8 v_ScreenID) {
  (void)v_ThemeIndex;  // the settings have loaded this theme's picture into screen 5
  if (v_ScreenID >= LK_NB_SCREENS) return;
  if (v_ScreenID != LCD_SCREEN6)
    std::memcpy(vScreenMem[v_ScreenID], vScreenMem[LCD_SCREEN6], sizeof vScreenMem[LCD_SCREEN6]);
  const t_UcsControlItems& s = gs_UcsControlItems;
  if (s.s_BgImage.v_BgImageType == 1) return;
  const bool horizontal = lk_GetUIDirection(&gs_UIDirection) == LK_UI_LANDSCAPE;
  const Position_t full = horizontal ? Position_t{0, 0, 320, 240} : Position_t{0, 0, 240, 320};
  const t_ColorMain overlay = lk25_45GetTargetColor(s.s_BgOverlay.v_Color, s.s_BgOverlay.v_Brightness);
  lk_MakeTransparentScreenColor(&full, 0, FOGGYTYPE_TRANSPARENT, static_cast<u16>(100 - s.s_BgOverlay.v_Opacity * 5),
                                v_ScreenID, overlay);
}
