// Colour themes: a change of theme recolours every element and widget colour; the
// brightness, element colour, opacity and widget lookups as tables of hand-worked values;
// the main-menu icon colours and the special colour sets.
#include <gtest/gtest.h>

#include <cstring>

#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_theme.h"
#include "mmi_draw/lkwdg.h"
#include "process_kit.h"

namespace {

constexpr t_ProcessName kDrawer = 58;  // the user interface's task

// A user-created scheme (index 3) whose every element is the same colour, level and opacity.
t_UcsControlItems uniform_user_scheme(t_ColorMain c, u8 level, u8 opacity) {
  t_UcsControlItems s = *lk_GetPresetTheme(THEME1);
  s.v_SkinIndex = 3;
  // Every colour and font member, by name (the lookups' own view of the record is under test).
  t_UcsColor* colours[] = {
      &s.s_BgOverlay, &s.s_ListFocus, &s.s_ListFocusEffect, &s.s_Pattern, &s.s_IndicatorBg, &s.s_IndicatorBgEffect,
      &s.s_TitleBg, &s.s_TitleBgEffect, &s.s_SoftkeyBg, &s.s_SoftkeyBgEffect, &s.s_ListLineTitle, &s.s_PopupBg,
      &s.s_UnfocusMainMenuIcon, &s.s_FocusMainMenuIcon, &s.s_IndicatorIcon, &s.s_ListIcon, &s.s_FocusedListIcon,
      &s.s_SoftkeyIcon, &s.s_Animation, &s.s_AnimationEffect, &s.s_AnimationShadow, &s.s_PopupFocus,
      &s.s_PopupTitleFont, &s.s_PopupListIcon, &s.s_PopupFocusedListIcon, &s.s_PopupAnimation,
      &s.s_PopupAnimationEffect, &s.s_PopupAnimationShadow, &s.s_PopupListLine, &s.s_DialingFont, &s.s_DialingFontBg,
      &s.s_ScrollBar, &s.s_PopupScrollBar, &s.s_PopupSoftkeyIcon, &s.s_PopupTitleBg, &s.s_PopupTitleBgEffect,
      &s.s_PopupSoftBg, &s.s_PopupSoftBgEffect, &s.s_ListLineCenter};
  for (t_UcsColor* p : colours) *p = {c, level, opacity};
  t_UcsFont* fonts[] = {&s.s_TitleFont, &s.s_ListFont, &s.s_FocusedListFont, &s.s_SoftkeyFont,
                        &s.s_PopupListFont, &s.s_PopupFocusedListFont, &s.s_PopupSoftkeyFont};
  for (t_UcsFont* p : fonts) *p = {c, level, opacity, UCS_FONTSTYLE_NORMAL};
  return s;
}

class Theme : public ::testing::Test {
 protected:
  void SetUp() override { lk_InitThemeData(); }
};

TEST_F(Theme, AChangeOfThemeRecoloursEveryElementAndWidgetColour) {
  t_ColorMain element[LK_NB_PRESET_THEMES][NB_UCS3_COLORCODE];
  t_ColorMain widget[LK_NB_PRESET_THEMES][NB_LKWDG_COLOR];
  for (u16 t = 0; t < LK_NB_PRESET_THEMES; ++t) {
    lkwdg3_30CopyUcsStruct(lk_GetPresetTheme(t));
    EXPECT_EQ(lkwdg3_48GetCurThemeIndex(), t);
    EXPECT_EQ(gv_IdleClockIndex, t) << "the idle clock follows the theme";
    for (u16 e = UCS3_BGOVERLAY; e < NB_UCS3_COLORCODE; ++e) element[t][e] = lk25_2GetColorSkin(e);
    for (u8 w = 0; w < NB_LKWDG_COLOR; ++w) widget[t][w] = lkwdg3_53GetWidgetColor(w);
  }
  for (u16 t = 1; t < LK_NB_PRESET_THEMES; ++t) {
    for (u16 e = UCS3_BGOVERLAY; e < NB_UCS3_COLORCODE; ++e)
      EXPECT_NE(element[0][e], element[t][e]) << "element " << e << " theme " << t;
    for (u8 w = 0; w < NB_LKWDG_COLOR; ++w)
      EXPECT_NE(widget[0][w], widget[t][w]) << "widget colour " << int(w) << " theme " << t;
  }
}

TEST_F(Theme, BrightnessLevels) {
  struct Case { t_ColorMain c; u8 level; t_ColorMain expected; };
  const Case cases[] = {
      {0x1234, 20, 0x1234},  // as stored
      {0xFFFF, 0, 0x0000},   // black
      {0x1234, 40, 0xFFFF},  // (248, 252, 248) packs to white; a blend of weight 255 would stop short
      {0x1234, 39, 0xEF9E},  // weight 242
      {0x0000, 30, 0x7BEF},  // weight (30 x 1275 - 25500) / 100 = 127 towards white
      {0xFFFF, 10, 0x7BEF},  // factor 127: 248 x 127 >> 8 = 123, 252 x 127 >> 8 = 125
      {0xF800, 19, 0xE800},  // red 248 x 242 >> 8 = 234 -> 232
  };
  for (const Case& c : cases)
    EXPECT_EQ(lk25_45GetTargetColor(c.c, c.level), c.expected) << std::hex << c.c << " level " << std::dec << int(c.level);
}

TEST_F(Theme, ElementColoursInPresetAndUserThemes) {
  struct Case {
    t_ColorMain stored; u8 level; u16 skin; u16 adjust; int overlay; bool reverse; t_ColorMain expected;
    const char* what;
  };
  const Case cases[] = {
      // preset theme (index 0): the level is not applied, the adjustment moves towards white (level >= 20)
      {0x0000, 20, 0, 0, 0, false, 0x0000, "preset, no adjustment"},
      {0x0000, 20, 0, 50, 0, false, 0x7BEF, "preset, 50 % towards white"},
      {0xFFFF, 20, 0, 50, 0, true, 0x7BEF, "preset, reversed: towards black"},
      {0xFFFF, 10, 0, 50, 0, false, 0x7BEF, "preset, level below 20: towards black"},
      {0x0000, 5, 0, 0, 0, false, 0x0000, "preset, stored level ignored"},
      {0x0000, 20, 0, 0, -50, false, 0x0000, "preset, negative overlay on black"},
      {0xFFFF, 20, 0, 0, -50, false, 0x7BEF, "preset, overlay darkens"},
      // user-created theme (index 3): the colour is first shown at its level
      {0xFFFF, 20, 3, 30, 0, false, 0xFFFF, "user, white stays white"},
      {0xFFFF, 20, 3, 50, 0, true, 0x7BEF, "user, white reversed fades to black"},
      {0x0000, 20, 3, 50, 0, true, 0x7BEF, "user, black reversed lightens"},
      {0x0000, 30, 3, 0, 0, false, 0x7BEF, "user, no adjustment: the level's colour"},
      {0x0000, 30, 3, 50, 0, false, 0xD6DA, "user, d 50: n = 75 towards white"},
      {0x0000, 30, 3, 50, 0, true, 0x5AEB, "user reversed, n = 75 > d: 25 towards black"},
      {0x0000, 30, 3, 40, 0, true, 0x6B6D, "user reversed, n = 60 > d 50: 10 towards black"},
  };
  for (const Case& c : cases) {
    t_UcsControlItems s = uniform_user_scheme(c.stored, c.level, 0);
    s.v_SkinIndex = c.skin;
    lkwdg3_30CopyUcsStruct(&s);
    EXPECT_EQ(lk25_8GetUCSColorReverse(UCS3_LISTFONT, c.adjust, c.overlay, c.reverse), c.expected) << c.what;
  }
  // The older skin items: 1 (pattern) is black whatever the scheme holds; 0 reads the overlay.
  t_UcsControlItems s = uniform_user_scheme(0xFFFF, 20, 4);
  s.v_SkinIndex = 0;
  lkwdg3_30CopyUcsStruct(&s);
  EXPECT_EQ(lk25_5GetUCSColor(UCS_PATTERN, 0, 0), 0x0000);
  EXPECT_EQ(lk25_5GetUCSColor(UCS_BG, 0, 0), 0xFFFF);
  EXPECT_EQ(lk25_5GetUCSColor(NB_UCS3_COLORCODE, 0, 0), 0x0000) << "out of range";
}

TEST_F(Theme, OpacitiesScaleByTheStoredLevel) {
  struct Case { u8 level; u16 index; u16 opacity; u16 expected; };
  const Case cases[] = {
      {20, UCS3_LISTFONT, 100, 0},    // transparent
      {0, UCS3_LISTFONT, 100, 100},   // opaque
      {10, UCS3_LISTFONT, 80, 40},
      {7, UCS3_TITLEBG, 50, 32},      // 50 x 65 / 100
      {10, UCS_PATTERN, 100, 100},    // index 1 has level 0
      {10, UCS_SOFT_FONT, 100, 50},   // translated to the soft-key font
      {10, 54, 100, 0},               // out of range
  };
  for (const Case& c : cases) {
    const t_UcsControlItems s = uniform_user_scheme(0x1234, 20, c.level);
    lkwdg3_30CopyUcsStruct(&s);
    EXPECT_EQ(lk25_7GetUCSOpacity(c.index, c.opacity), c.expected) << "index " << c.index << " level " << int(c.level);
  }
  lk25_6SetUCSColorOpacity(UCS3_LISTFONT, 0, 0, 77);
  EXPECT_EQ(gs_TransColor, 0x1234);
  EXPECT_EQ(gv_Opacity, 77);
}

TEST_F(Theme, WidgetColoursFollowTheirRows) {
  // Level 10 opacity everywhere: "element" opacity reads 50, fixed ones their percentage.
  struct Case { u16 skin; u8 widget; t_ColorMain colour; u8 opacity; };
  t_UcsControlItems s = uniform_user_scheme(0x0000, 20, 10);
  s.s_TitleBg = {0xF800, 20, 10};
  const Case cases[] = {
      {0, LKWDG_INDICATOR_BG, 0x0000, 50},      // preset: the element's opacity
      {3, LKWDG_INDICATOR_BG, 0x0000, 0},       // user-created: 0 %
      {0, LKWDG_TITLE_BG, 0xF800, 50},
      {0, LKWDG_MAINMENU_LIST_TEXT, 0x3186, 100},  // 20 % towards white
      {0, LKWDG_INPUTBOX_TEXT, 0x0000, 90},     // 90 % reversed: a level-20 colour goes towards black
      {3, LKWDG_POPUP_LIST_TEXT, 0xEF7D, 100},  // user: list font, 95 % reversed from black: towards white
      {0, LKWDG_IDLE_POPUP_CENTER_LINE, 0x0000, 40},
  };
  for (const Case& c : cases) {
    s.v_SkinIndex = c.skin;
    lkwdg3_30CopyUcsStruct(&s);
    EXPECT_EQ(lkwdg3_53GetWidgetColor(c.widget), c.colour) << "widget " << int(c.widget) << " theme " << c.skin;
    EXPECT_EQ(lkwdg3_56GetWidgetOpacity(c.widget), c.opacity) << "widget " << int(c.widget) << " theme " << c.skin;
  }
  lkwdg3_59SetWidgetOpacity(LKWDG_TITLE_BG);
  EXPECT_EQ(gs_TransColor, 0xF800) << "the last case's preset theme";
  EXPECT_EQ(gv_Opacity, 50);
}

TEST_F(Theme, FixedSkinColoursAndTextOutlines) {
  lkwdg3_30CopyUcsStruct(lk_GetPresetTheme(THEME1));
  struct Case { u16 index; t_ColorMain expected; };
  const Case cases[] = {{54, 0x0000}, {55, 0xFFFF}, {56, 0x0000}, {68, 0xFFFF}, {84, 0x0000}, {500, 0x0000},
                        {MENU_NUMBER_BG_FOCUS_COLOR, lk25_5GetUCSColor(UCS_FOCUS_FONT, 0, 0)},
                        {TITLE_LINE_COLOR, lk25_5GetUCSColor(UCS_FOCUS_BG, 20, 0)},
                        {WHEEL_MENU_BG_COLOR, lk25_5GetUCSColor(UCS_FOCUS_BG, 40, 0)}};
  for (const Case& c : cases) EXPECT_EQ(lk25_2GetColorSkin(c.index), c.expected) << c.index;

  t_UcsControlItems s = *lk_GetPresetTheme(THEME1);
  s.s_TitleFont.v_FontStyle = UCS_FONTSTYLE_OUTLINE_WHITE;
  s.s_ListFont.v_FontStyle = UCS_FONTSTYLE_OUTLINE_BLACK;
  s.s_SoftkeyFont.v_FontStyle = UCS_FONTSTYLE_NORMAL;
  lkwdg3_30CopyUcsStruct(&s);
  struct Style { u16 index; u16 style; u16 outline; };
  const Style styles[] = {{UCS_TITLE_FONT, 0x21, 0xFFFF}, {UCS3_LISTFONT, 0x20, 0x0000}, {UCS_UNFOCUS_FONT, 0x20, 0x0000},
                          {UCS_SOFT_FONT, 0x00, 0x1111}, {UCS3_TITLEBG, 0x00, 0x1111}, {54, 0x00, 0x1111}};
  for (const Style& st : styles) {
    u16 style = st.index == UCS_TITLE_FONT ? 1 : 0;
    gv_OutlineColor = 0x1111;
    lk25_9GetUCSTextStyle(st.index, &style);
    EXPECT_EQ(style, st.style) << st.index;
    EXPECT_EQ(gv_OutlineColor, st.outline) << st.index;
  }
  EXPECT_EQ(lk25_43GetUCS3FontType(UCS3_TITLEFONT), UCS_FONTSTYLE_OUTLINE_WHITE);
  EXPECT_EQ(lk25_41GetUCS3Brightness(UCS3_TITLEFONT), UCS_BRIGHTNESS_ORIGINAL);
  EXPECT_EQ(lk25_40GetUCS3Color(7), 0);
}

TEST_F(Theme, MainMenuIconColours) {
  t_UcsControlItems s = uniform_user_scheme(0x0000, 20, 0);
  s.v_SkinIndex = 0;
  s.s_FocusMainMenuIcon = {0x001F, 33, 4};
  s.v_MainMenuIconType = static_cast<u8>(MAIN_ICON_TYPE2 | (MAIN_ICON_TYPE1 << 4));
  lkwdg3_30CopyUcsStruct(&s);
  t_ColorMain colour = 0;
  u8 opacity = 0, level = 0;
  EXPECT_EQ(lkwdg3_60GetMainMenuIconColor(0, true, &colour, &opacity, &level), 80);
  EXPECT_EQ(colour, 0x001F);
  EXPECT_EQ(level, 33);
  lkwdg3_58GetMainMenuIconLightColor(0, true, &colour, &opacity);
  EXPECT_EQ(opacity, 50) << "type 2, level 33";
  EXPECT_EQ(colour, 0xAD7F) << "70 % towards white";
  lkwdg3_59GetMainMenuIconShadowColor(0, true, &colour, &opacity);
  EXPECT_EQ(colour, 0x0000);
  EXPECT_EQ(opacity, 50);
  // The unfocused style (type 1) at level 20, dark colour: lighten 90, opacity 95.
  lkwdg3_58GetMainMenuIconLightColor(0, false, &colour, &opacity);
  EXPECT_EQ(opacity, 95);
  EXPECT_EQ(colour, 0xDF1B);
  EXPECT_EQ(lkwdg3_52GetMainMenuIconType(true), MAIN_ICON_TYPE2);
  EXPECT_EQ(lkwdg3_52GetMainMenuIconType(false), MAIN_ICON_TYPE1);
}

TEST_F(Theme, ASpecialColourSetRecoloursAnApplicationAndKeepsTheBackground) {
  t_UcsControlItems s = *lk_GetPresetTheme(THEME2);
  s.v_ThemeType = 1;
  s.v_SkinIndex = 5;
  std::strcpy(s.s_BgImage.a_FileName, "mine.ifg");
  lkwdg3_30CopyUcsStruct(&s);
  t_UcsSpecialColorSet set{};
  set.a_ListFocus[4] = {0x07E0, 20, 3};
  set.a_Mainmenu[4] = {0x001F, 30, 2};
  set.a_TitleFontColor[4] = {0xF800, 20, 0, UCS_FONTSTYLE_OUTLINE_BLACK};
  lkwdg3_31CopyApplicationColorStruct(&set);
  EXPECT_TRUE(lkwdg3_65IsSpecialColorSetTheme());
  EXPECT_EQ(lkwdg3_66GetSpecialColorSetColor(4, UCS3_LISTFOCUS), 0x07E0);
  EXPECT_EQ(lkwdg3_66GetSpecialColorSetColor(4, UCS3_FOCUSMAINMENUICON), lk25_45GetTargetColor(0x001F, 30));
  t_ColorMain colour = 0;
  u8 opacity = 0;
  lkwdg3_60GetMainMenuIconColor(4, true, &colour, &opacity, nullptr);
  EXPECT_EQ(colour, lk25_45GetTargetColor(0x001F, 30));
  EXPECT_EQ(opacity, 90);

  lkwdg3_52SetSpecialColorSetTheme(4);
  EXPECT_EQ(lk25_40GetUCS3Color(UCS3_LISTFOCUS), 0x07E0);
  EXPECT_EQ(lk25_40GetUCS3Color(UCS3_TITLEFONT), 0xF800);
  EXPECT_EQ(lk25_43GetUCS3FontType(UCS3_TITLEFONT), UCS_FONTSTYLE_OUTLINE_BLACK);
  EXPECT_EQ(lkwdg3_48GetCurThemeIndex(), 5);
  EXPECT_STREQ(gs_UcsControlItems.s_BgImage.a_FileName, "mine.ifg");
  EXPECT_EQ(lk25_40GetUCS3Color(UCS3_POPUPBG), s.s_PopupBg.v_Color) << "other elements untouched";

  // An ordinary theme ignores the call.
  lkwdg3_30CopyUcsStruct(lk_GetPresetTheme(THEME1));
  lkwdg3_52SetSpecialColorSetTheme(4);
  EXPECT_EQ(lk25_40GetUCS3Color(UCS3_LISTFOCUS), lk_GetPresetTheme(THEME1)->s_ListFocus.v_Color);
  t_UcsControlItems out{};
  lkwdg3_40GetUcsStruct(&out);
  EXPECT_EQ(std::memcmp(&out, lk_GetPresetTheme(THEME1), sizeof out), 0);
  lkwdg3_40GetUcsStruct(nullptr);
}

TEST_F(Theme, TheSkinBackgroundOverlaysTheThemePicture) {
  KitOptions o;
  o.tasks = {{15, 100, nullptr, {}, {kDrawer}}};
  o.frames = false;
  o.before_tasks = [] { RtkInitSem(LKWDG_LOCK_SEMAPHORE, 1, 1); };  // the drawing lock, as the image sets it
  kit_Boot(o);
  kit_Run(5 * VTIME_NS_PER_MS);
  ASSERT_TRUE(kit_Call(kDrawer, [] {
  t_UcsControlItems s = *lk_GetPresetTheme(THEME1);
  s.s_BgOverlay = {0x0000, 20, 10};  // 50 % black over the picture
  lkwdg3_30CopyUcsStruct(&s);
  for (auto& p : vScreenMem[LCD_SCREEN6]) p = 0xFFFF;
  lkwdg03_01MakeSkinBackground(0, LCD_SCREEN2);
  const t_ColorMain corner = vScreenMem[LCD_SCREEN2][0];
  const t_ColorMain last = vScreenMem[LCD_SCREEN2][LK_SCREEN_PIXELS - 1];
  EXPECT_NE(corner, 0xFFFF);
  EXPECT_NE(corner, 0x0000);
  EXPECT_EQ(last, corner);
  s.s_BgImage.v_BgImageType = 1;  // the user's own picture: copied, never overlaid
  lkwdg3_30CopyUcsStruct(&s);
  lkwdg03_01MakeSkinBackground(0, LCD_SCREEN2);
  EXPECT_EQ(vScreenMem[LCD_SCREEN2][0], 0xFFFF);
  lkwdg03_01MakeSkinBackground(0, 9);  // no such buffer: nothing
  }));
}

}  // namespace
