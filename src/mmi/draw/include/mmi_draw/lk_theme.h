// Colour themes: the one active user colour scheme and every lookup the widgets make into
// it just before they draw (an element's colour, brightness, opacity and font outline, the
// widget colours by index, the fixed skin colours, the main-menu icon colours and the
// per-application colour sets of a special colour-set theme), and the theme background
// built into a screen buffer.
//
// Users: every widget of the drawing, the menus and the settings' theme editor, which
// copies a whole scheme in when the user picks a theme. Load: a handful of lookups per
// drawn item; no state besides the records below, no messages.
#pragma once

#include "base/types.h"
#include "mmi_draw/lk_prim.h"

// ---- levels and styles -------------------------------------------------------------------------
typedef u8 T_Brightness;  // 0 black .. 20 as stored .. 40 white, steps of 5 %
constexpr T_Brightness UCS_BRIGHTNESS_DARK_100 = 0;
constexpr T_Brightness UCS_BRIGHTNESS_DARK_05 = 19;
constexpr T_Brightness UCS_BRIGHTNESS_ORIGINAL = 20;
constexpr T_Brightness UCS_BRIGHTNESS_LIGHT_05 = 21;
constexpr T_Brightness UCS_BRIGHTNESS_LIGHT_100 = 40;
typedef u8 T_Opacity;  // 0 opaque .. 20 transparent, steps of 5 %
constexpr T_Opacity UCS_OPACITY_100 = 0;
constexpr T_Opacity UCS_OPACITY_00 = 20;
enum t_UCSFontStyle : u8 { UCS_FONTSTYLE_NORMAL = 0, UCS_FONTSTYLE_OUTLINE_BLACK = 1, UCS_FONTSTYLE_OUTLINE_WHITE = 2 };
enum t_ThemeIndex : u16 { THEME1 = 0, THEME2 = 1, THEME3 = 2, LK_NB_PRESET_THEMES = 3 };
enum t_MainIconType : u8 {
  MAIN_ICON_TYPE1 = 0, MAIN_ICON_TYPE2, MAIN_ICON_TYPE3, MAIN_ICON_TYPE4, MAIN_ICON_TYPE5, MAIN_ICON_TYPE6,
  MAIN_ICON_TYPE7, MAIN_ICON_TYPE8,
};

// ---- records -------------------------------------------------------------------------------------
struct t_UcsColor {
  t_ColorMain v_Color;
  u8 v_Brightness;  // T_Brightness
  u8 v_Opacity;     // T_Opacity
};
struct t_UcsFont {
  t_ColorMain v_Color;
  u8 v_Brightness;
  u8 v_Opacity;
  u8 v_FontStyle;  // t_UCSFontStyle
};
constexpr u32 LK_THEME_NAME_SIZE = 53;
struct t_UcsBg {
  char a_FileName[LK_THEME_NAME_SIZE];
  u16 v_DirectoryIndex;
  u8 v_BgImageType;  // 1: the user's own image, rebuilt by the settings, never overlaid
};
struct t_UcsControlItems {
  t_UcsBg s_BgImage;
  t_UcsColor s_BgOverlay, s_ListFocus, s_ListFocusEffect, s_Pattern, s_IndicatorBg, s_IndicatorBgEffect, s_TitleBg,
      s_TitleBgEffect, s_SoftkeyBg, s_SoftkeyBgEffect, s_ListLineTitle, s_PopupBg, s_UnfocusMainMenuIcon,
      s_FocusMainMenuIcon, s_IndicatorIcon;
  t_UcsFont s_TitleFont;
  t_UcsColor s_ListIcon, s_FocusedListIcon;
  t_UcsFont s_ListFont, s_FocusedListFont;
  t_UcsColor s_SoftkeyIcon;
  t_UcsFont s_SoftkeyFont;
  t_UcsColor s_Animation, s_AnimationEffect, s_AnimationShadow, s_PopupFocus, s_PopupTitleFont;
  t_UcsFont s_PopupListFont, s_PopupFocusedListFont;
  t_UcsColor s_PopupListIcon, s_PopupFocusedListIcon, s_PopupAnimation, s_PopupAnimationEffect, s_PopupAnimationShadow;
  t_UcsFont s_PopupSoftkeyFont;
  t_UcsColor s_PopupListLine, s_DialingFont, s_DialingFontBg, s_ScrollBar, s_PopupScrollBar, s_PopupSoftkeyIcon,
      s_PopupTitleBg, s_PopupTitleBgEffect, s_PopupSoftBg, s_PopupSoftBgEffect;
  u8 v_FontType, v_MainMenuIconType, v_MainMenuLayoutType, v_ListMenuIconType, v_ListFocusType, v_AnimationType,
      v_MusicPlayerLayoutType, v_IndicatorBgType, v_TitleBgType, v_SoftkeyBgType;
  t_UcsColor s_ListLineCenter;
  u8 v_PopupTitleBgType, v_PopupSoftkeyBgType;
  u16 v_SkinIndex;  // the theme index of this scheme
  char a_ThemeName[LK_THEME_NAME_SIZE];
  u8 v_ThemeType;  // 1: special colour-set theme
};
constexpr u32 LK_NB_MAINMENU_APPS = 12;
struct t_UcsSpecialColorSet {
  t_UcsColor a_PatternColor[LK_NB_MAINMENU_APPS], a_ListFocus[LK_NB_MAINMENU_APPS],
      a_EffectListFocus[LK_NB_MAINMENU_APPS], a_UnfocusedMainmenu[LK_NB_MAINMENU_APPS],
      a_Mainmenu[LK_NB_MAINMENU_APPS];
  t_UcsFont a_TitleFontColor[LK_NB_MAINMENU_APPS], a_ListFont[LK_NB_MAINMENU_APPS],
      a_FocusedListFont[LK_NB_MAINMENU_APPS];
  t_UcsColor a_ListLine[LK_NB_MAINMENU_APPS];
  u8 v_UsingFlag;
};
struct t_WidgetColor {
  u8 v_ColorType;            // 1 a scheme element, 0 a fixed colour, else black
  t_ColorMain v_WidgetColor; // the element index for type 1
  u8 v_WidgetBrightness;     // percent adjustment
  u8 v_OpacityType;          // 1 the element's own, 0 fixed percent, else 0
  u8 v_WidgetOpacity;
  bool v_Reverse;
};

// ---- element indices ------------------------------------------------------------------------------
enum T_SkinColor : u16 {
  UCS_BG = 0, UCS_PATTERN, UCS_FOCUS_BG, UCS_FOCUS_FONT, UCS_CHILD_BG, UCS_TITLE_FONT, UCS_UNFOCUS_FONT, UCS_SOFT_FONT,
};
constexpr u16 UCS_START_INDEX = 7;
enum t_UCS3ColorIndex : u16 {
  UCS3_BGOVERLAY = 8, UCS3_LISTFOCUS, UCS3_PATTERN, UCS3_INDICATORBG, UCS3_TITLEBG, UCS3_SOFTKEYBG, UCS3_LISTLINETITLE,
  UCS3_POPUPBG, UCS3_UNFOCUSMAINMENUICON, UCS3_FOCUSMAINMENUICON, UCS3_INDICATORICON, UCS3_TITLEFONT, UCS3_LISTICON,
  UCS3_FOCUSEDLISTICON, UCS3_LISTFONT, UCS3_FOCUSEDLISTFONT, UCS3_SOFTKEYICON, UCS3_SOFTKEYFONT, UCS3_ANIMATION,
  UCS3_POPUPFOCUS, UCS3_POPUPLISTFONT, UCS3_POPUPFOCUSEDLISTFONT, UCS3_POPUPLISTICON, UCS3_POPUPFOCUSEDLISTICON,
  UCS3_POPUPANIMATION, UCS3_POPUPSOFTKEYFONT, UCS3_POPUPLISTLINE, UCS3_POPUPTITLEBG, UCS3_POPUPSOFTBG,
  UCS3_LISTLINECENTER, UCS3_POPUPTITLEFONT, UCS3_DIALINGFONT, UCS3_DIALINGFONTBG, UCS3_SCROLLBAR,
  UCS3_POPUPSCROLLBAR, UCS3_POPUPSOFTKEYICON, UCS3_LISTFOCUS_EFFECT, UCS3_INDICATORBG_EFFECT, UCS3_TITLEBG_EFFECT,
  UCS3_SOFTKEYBG_EFFECT, UCS3_ANIMATION_EFFECT, UCS3_ANIMATION_SHADOW, UCS3_POPUPANIMATION_EFFECT,
  UCS3_POPUPANIMATION_SHADOW, UCS3_POPUPTITLEBG_EFFECT, UCS3_POPUPSOFTBG_EFFECT, NB_UCS3_COLORCODE,
};
enum T_SkinColorEtc : u16 {
  ABSOLUTE_UNFOCUS_COLOR = 55, ABSOLUTE_FOCUS_COLOR, MENU_DIM_TEXT_COLOR, DIM_BOX_TEXT_COLOR, SPIN_ARROW_FOCUS_COLOR,
  SPIN_ARROW_UNFOCUS_COLOR, MULTI_INPUT_FOCUS_TEXT_COLOR, MULTI_INPUT_UNFOCUS_TEXT_COLOR, MULTI_INPUT_DIM_TEXT_COLOR,
  CALLBOX_BG_HOLD_COLOR, CALLBOX_BG_COLOR, SEARCH_CALL_FOCUS_COLOR, IDLE_POPUP_SCROLL_COLOR, POPUP_LIST_TEXT_COLOR,
  POPUP_LIST_ICON_COLOR, MENU_LINE_COLOR, CHILD_SCROLL_BG_COLOR, CHILD_SCROLL_BAR_COLOR, MENU_NUMBER_BG_FOCUS_COLOR,
  MENU_NUMBER_BG_UNFOCUS_COLOR, SPINBOX_FOCUSED_LINE_COLOR, SPINBOX_UNFOCUSED_LINE_COLOR, SPINBOX_UNFOCUSED_BG_COLOR,
  CHECKBOX_ICON_FOCUSED_COLOR, CHECKBOX_ICON_UNFOCUSED_COLOR, TEXTBOX_FOCUSED_BG_COLOR, TEXTBOX_UNFOCUSED_BG_COLOR,
  WHEEL_MENU_BG_COLOR, TITLE_LINE_COLOR, NB_SKIN_COLOR_ETC,
};

// ---- widget colours --------------------------------------------------------------------------------
enum t_LkwdgColor : u8 {
  LKWDG_INDICATOR = 0, LKWDG_INDICATOR_BG, LKWDG_FOCUSED_MAINMENU_ICON, LKWDG_UNFOCUSED_MAINMENU_ICON,
  LKWDG_MAINMENU_LIST_TEXT, LKWDG_SOFTKEY_LINE, LKWDG_SOFTKEY_TEXT, LKWDG_SOFTKEY_ICON, LKWDG_SOFTKEY_BG,
  LKWDG_TITLE_TEXT, LKWDG_TITLE_ICON, LKWDG_TITLE_LINE, LKWDG_TITLE_BG, LKWDG_LIST_FOCUS_BG, LKWDG_LIST_INDEX_NUMBER,
  LKWDG_FOCUSED_LIST_INDEX_NUMBER, LKWDG_DIMMED_LIST_INDEX_NUMBER, LKWDG_DIMMED_FOCUSED_LIST_NUMBER,
  LKWDG_LIST_MAIN_ICON, LKWDG_FOCUSED_LIST_MAIN_ICON, LKWDG_DIMMED_LIST_MAIN_ICON, LKWDG_LIST_TEXT,
  LKWDG_FOCUSED_LIST_TEXT, LKWDG_DIMMED_LIST_TEXT, LKWDG_DIMMED_FOCUSED_LIST_TEXT, LKWDG_LIST_LINE, LKWDG_SCROLL_BAR,
  LKWDG_LIST_ICON, LKWDG_FOCUSED_LIST_ICON, LKWDG_DIMMED_LIST_ICON, LKWDG_MATRIX_LIST_LINE,
  LKWDG_MATRIX_FOCUSED_LIST_LINE, LKWDG_INPUTBOX_AREA, LKWDG_INPUTBOX_TEXT, LKWDG_FOCUSED_INPUTBOX_AREA,
  LKWDG_FOCUSED_INPUTBOX_TEXT, LKWDG_DIMMED_INPUTBOX_AREA, LKWDG_DIMMED_INPUTBOX_TEXT, LKWDG_NORMAL_FOCUS_AREA,
  LKWDG_NORMAL_FOCUS_TEXT, LKWDG_NORMAL_FOCUS_OUTLINE, LKWDG_FOCUSED_NORMAL_FOCUS_AREA,
  LKWDG_FOCUSED_NORMAL_FOCUS_TEXT, LKWDG_FOCUSED_NORMAL_FOCUS_OUTLINE, LKWDG_DIMMED_NORMAL_FOCUS_AREA,
  LKWDG_DIMMED_NORMAL_FOCUS_TEXT, LKWDG_DIMMED_NORMAL_FOCUS_OUTLINE, LKWDG_POPUP_LIST_FOCUS_BG, LKWDG_POPUP_LIST_TEXT,
  LKWDG_POPUP_FOCUSED_LIST_TEXT, LKWDG_POPUP_DIMMED_LIST_TEXT, LKWDG_POPUP_LIST_INDEX_NUMBER,
  LKWDG_POPUP_FOCUSED_LIST_INDEX_NUMBER, LKWDG_POPUP_DIMMED_LIST_INDEX_NUMBER, LKWDG_POPUP_BACKGROUND,
  LKWDG_POPUP_SCROLL_BAR, LKWDG_POPUP_ANIMATION, LKWDG_POPUP_TITLE_BG, LKWDG_POPUP_TITLE_TEXT,
  LKWDG_POPUP_SOFTKEY_LINE, LKWDG_POPUP_SOFTKEY_TEXT, LKWDG_POPUP_SOFTKEY_BG, LKWDG_POPUP_SOFTKEY_ICON,
  LKWDG_IDLE_POPUP_ICON, LKWDG_IDLE_POPUP_FOCUSED_ICON, LKWDG_IDLE_POPUP_ARROW, LKWDG_IDLE_POPUP_CENTER_LINE,
  NB_LKWDG_COLOR,
};
extern const t_WidgetColor ga_WidgetColorDefaultTheme[NB_LKWDG_COLOR];
extern const t_WidgetColor ga_WidgetColorUserTheme[NB_LKWDG_COLOR];

// ---- global state ------------------------------------------------------------------------------------
extern t_UcsControlItems gs_UcsControlItems;
extern t_UcsSpecialColorSet gs_UcsApplicationColorSet;
extern u8 gv_IdleClockIndex;
extern u16 gv_OutlineColor;  // the outline colour of outlined text (the text drawing's)
// Bit of a 16-bit text style that asks for an outline.
constexpr u16 LK_TEXTSTYLE_OUTLINE = 0x20;
// Reported when an application's colour is asked for outside the twelve applications or
// for an element the colour sets do not hold.
constexpr u32 LK_ERR_SPECIAL_COLOR = 0x8603520D;

// The theme data at power-on: the first preset scheme active, no special colour set.
void lk_InitThemeData();
// The three preset schemes the settings copy in (THEME1..THEME3); null for other indices.
const t_UcsControlItems* lk_GetPresetTheme(u16 v_ThemeIndex);

// ---- scheme record ------------------------------------------------------------------------------------
u16 lkwdg3_48GetCurThemeIndex();
void lkwdg3_49SetCurThemeIndex(u16 v_SkinIndex);
bool lkwdg3_54IsUserCreatedTheme();
bool lkwdg3_65IsSpecialColorSetTheme();
void lkwdg3_30CopyUcsStruct(const t_UcsControlItems* p_UcsControlItems);
void lkwdg3_40GetUcsStruct(t_UcsControlItems* p_UcsControlItems);
void lkwdg3_31CopyApplicationColorStruct(const t_UcsSpecialColorSet* p_UcsSpecialColorSet);
u8 lkwdg3_50GetAnimationIconType();
u8 lkwdg3_61GetListFocusType();
u8 lkwdg3_52GetMainMenuIconType(bool v_Active);

// ---- element colours and opacities ----------------------------------------------------------------------
t_ColorMain lk25_8GetUCSColorReverse(u16 v_UCSIndex, u16 v_Brightness, int v_Overlay, bool v_Reverse);
t_ColorMain lk25_5GetUCSColor(u16 v_UCSIndex, u16 v_Brightness, int v_Overlay);
void lk25_6SetUCSColorOpacity(u16 v_UCSIndex, u16 v_Brightness, int v_Overlay, u16 v_Opacity);
u16 lk25_7GetUCSOpacity(u16 v_UCSIndex, u16 v_Opacity);
void lk25_9GetUCSTextStyle(u16 v_UCSIndex, u16* p_TextStyle);
t_ColorMain lk25_40GetUCS3Color(u8 v_UCSIndex);
u8 lk25_41GetUCS3Brightness(u8 v_UCSIndex);
u8 lk25_42GetUCS3Opacity(u8 v_UCSIndex);
u8 lk25_43GetUCS3FontType(u8 v_UCSIndex);
t_ColorMain lk25_45GetTargetColor(t_ColorMain v_OriginColor, u8 v_Brightness);
t_ColorMain lk25_2GetColorSkin(u16 v_SkinColorIndex);

// ---- widget colours ----------------------------------------------------------------------------------
t_ColorMain lkwdg3_53GetWidgetColor(u8 v_WidgetIndex);
u8 lkwdg3_56GetWidgetOpacity(u8 v_WidgetIndex);
void lkwdg3_59SetWidgetOpacity(u8 v_WidgetIndex);

// ---- main-menu icons -------------------------------------------------------------------------------------
u8 lkwdg3_60GetMainMenuIconColor(u8 v_MenuIndex, bool v_Active, t_ColorMain* v_Color, u8* v_Opacity,
                                 u8* v_Brightness);
void lkwdg3_58GetMainMenuIconLightColor(u8 v_MenuIndex, bool v_Active, t_ColorMain* v_Color, u8* v_Opacity);
void lkwdg3_59GetMainMenuIconShadowColor(u8 v_MenuIndex, bool v_Active, t_ColorMain* v_Color, u8* v_Opacity);

// ---- special colour sets -------------------------------------------------------------------------------
t_ColorMain lkwdg3_66GetSpecialColorSetColor(u8 v_AppIndex, u16 v_UcsColorIndex);
void lkwdg3_52SetSpecialColorSetTheme(u8 v_MenuIndex);

// ---- theme background ------------------------------------------------------------------------------------
// Screen buffer 5 (LCD_SCREEN6) holds the theme's background picture, which the settings
// load; this copies it into v_ScreenID and lays the scheme's overlay colour over it.
void lkwdg03_01MakeSkinBackground(u16 v_ThemeIndex, u8 v_ScreenID);
