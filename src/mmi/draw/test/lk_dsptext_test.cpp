// Display-text presets: the layouts the screens name (box, target, colours, frame, scroll
// bar, text style) as tables; the colour references resolved through the global colours and
// the theme, which a change of theme recolours; the global colour indices and the palette.
#include <gtest/gtest.h>

#include "mmi_draw/kcp_text.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_dsptext.h"
#include "mmi_draw/lk_theme.h"

namespace {

class Presets : public ::testing::Test {
 protected:
  void SetUp() override {
    lk_InitThemeData();
    GetMenuColor();
    gv_StEditorLineNum = 0;
  }
};

TEST_F(Presets, LayoutsAsTheScreensNameThem) {
  struct Case {
    u8 index;
    Position_t box;
    u8 target, frame, scroll;
    u16 size;
    u8 style;
    u32 mode;
    u16 align, wrap;
  };
  const Case cases[] = {
      {DT_EXTINFO_NORMAL, {0, 66, 240, 216}, 0, 0, 1, 6, 0, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP},
      {DT_EXTINFO_CLASS0, {0, 40, 240, 242}, 0, 1, 1, 6, 0, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP},
      {DT_EXTINFO_SAT_DISP_TXT, {0, 0, 240, 282}, 0, 1, 1, 7, 0, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP},
      {DT_EXTINFO_SAT_NOTIF_TXT, {0, 0, 240, 320}, 0, 1, 1, 6, 0, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_WORDWRAP},
      {DT_EXTINFO_PB_ME_TYPE3, {23, 62, 96, 16}, 0, 0, 0, 6, 0, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP},
      {DT_EXTINFO_MIDDLE_CENTER, {0, 66, 240, 216}, 0, 0, 0, 3, 0, KRE_FONTMODE_SHADOW, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER,
       KDX_TEXTWRAP_WORDWRAP},
      {DT_EXTINFO_POPUP_SCROLL, {0, 0, 0, 0}, 0, 0, 1, 0xFF15, 0, 0, KDX_ALIGN_MIDDLE, KDX_TEXTWRAP_WORDWRAP},
      {DT_EXTINFO_MENU_TEXT_MAIN, {0, 0, 0, 0}, 0, 0, 0, 6, 0, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP},
      {DT_EXTINFO_CALL_MT_1LINEPHONENUM_SHIFT_FOR_BLACK, {0, 249, 240, 28}, 0, 0, 0, 7, KRE_FONTSTYLE_BOLD, 0,
       KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP},
      {DT_EXTINFO_CHARGING_BOTTOM, {5, 205, 230, 72}, 0, 0, 0, 6, 0, KRE_FONTMODE_OUTLINE,
       KDX_ALIGN_BOTTOM | KDX_ALIGN_CENTER, KDX_TEXTWRAP_WORDWRAP},
      {DT_EXTINFO_IDLE_POPUP_SLIDING, {0, 0, 0, 0}, 5, 0, 0, 5, KRE_FONTSTYLE_BOLD, 0, KDX_ALIGN_TOP,
       KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP},
      {DT_EXTINFO_IDLE_SCROLL_TEXT, {0, 0, 238, 100}, 2, 0, 1, 5, 0, 0, KDX_ALIGN_TOP | KDX_ALIGN_CENTER, KDX_TEXTWRAP_WORDWRAP},
      {DT_EXTINFO_OSD_POPUP_TITLE, {0, 0, 0, 0}, 3, 0, 0, 6, 0, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER,
       KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP},
      {DT_EXTINFO_SETUPWIZARD_MENU_MSG, {20, 90, 200, 140}, 0, 0, 5, 5, 0, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP},
      {DT_EXTINFO_NORMAL_HORIZONTAL, {0, 64, 286, 176}, 0, 0, 1, 6, 0, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP},
  };
  for (const Case& c : cases) {
    t_DspTextExtInfo p{};
    lk_GetDspTextExtInfo(&p, c.index);
    SCOPED_TRACE(int(c.index));
    EXPECT_EQ(p.TotalPos.x, c.box.x);
    EXPECT_EQ(p.TotalPos.y, c.box.y);
    EXPECT_EQ(p.TotalPos.w, c.box.w);
    EXPECT_EQ(p.TotalPos.h, c.box.h);
    EXPECT_EQ(p.DspTarget, c.target);
    EXPECT_EQ(p.FrameStyle, c.frame);
    EXPECT_EQ(p.ScrollType, c.scroll);
    EXPECT_EQ(p.TextStyle.fontsize, c.size);
    EXPECT_EQ(p.TextStyle.fontstyle, c.style);
    EXPECT_EQ(p.TextStyle.fontmode, c.mode);
    EXPECT_EQ(p.TextStyle.align, c.align);
    EXPECT_EQ(p.TextStyle.wrap, c.wrap);
  }
}

TEST_F(Presets, TheSetAsAWhole) {
  int none = 0, bar = 0, other = 0, vector21 = 0;
  for (u8 i = 0; i < NB_DSPTEXT_EXTINFO_INDEX; ++i) {
    const t_DspTextExtInfo& p = *ga_DspTextExtInfoTable[i];
    (p.ScrollType == 1 ? bar : p.ScrollType == 0 ? none : other)++;
    if (p.TextStyle.fontsize == 0xFF15) ++vector21;
    else EXPECT_TRUE(p.TextStyle.fontsize >= 2 && p.TextStyle.fontsize <= 7) << int(i);
  }
  EXPECT_EQ(none, 131);
  EXPECT_EQ(bar, 24);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(vector21, 13);
  EXPECT_EQ(ga_DspTextExtInfoTable[DT_EXTINFO_USSD], ga_DspTextExtInfoTable[DT_EXTINFO_USSD_NOTIFY]);
  // Right-hand variants: the same box, aligned right.
  const u8 pairs[][2] = {{DT_EXTINFO_MENU_TEXT_MAIN, DT_EXTINFO_MENU_TEXT_MAIN_RIGHT},
                         {DT_EXTINFO_PB_ME_TYPE5, DT_EXTINFO_PB_ME_TYPE5_RIGHT},
                         {DT_EXTINFO_PBSELECT_NAME, DT_EXTINFO_PBSELECT_NAME_RIGHT},
                         {DT_EXTINFO_MESSAGE_EDIT, DT_EXTINFO_MESSAGE_EDIT_RIGHT}};
  for (const auto& pr : pairs) {
    const t_DspTextExtInfo& l = *ga_DspTextExtInfoTable[pr[0]];
    const t_DspTextExtInfo& r = *ga_DspTextExtInfoTable[pr[1]];
    EXPECT_EQ(l.TotalPos.y, r.TotalPos.y) << int(pr[1]);
    EXPECT_EQ(l.TotalPos.w, r.TotalPos.w) << int(pr[1]);
    EXPECT_NE(r.TextStyle.align & KDX_ALIGN_RIGHT, 0) << int(pr[1]);
  }
  // The ALS call presets start further right; the _2 ones have no background.
  EXPECT_EQ(ga_DspTextExtInfoTable[DT_EXTINFO_CALL_MO_1LINEPHONENUM_SHIFT_FOR_BLACK_ALS]->TotalPos.x, 30);
  EXPECT_EQ(ga_DspTextExtInfoTable[DT_EXTINFO_CALL_MO_2LINEPHONENUM_SHIFT_FOR_BLACK_ALS]->TotalPos.x, 60);
  EXPECT_EQ(ga_DspTextExtInfoTable[DT_EXTINFO_CALL_MT_2LINENAME_SHIFT_FOR_WHITE_2]->BG_Color, 0xF81Fu);
}

TEST_F(Presets, ColoursResolveThroughTheGlobalColoursAndTheTheme) {
  t_DspTextExtInfo p{};
  lk_GetDspTextExtInfo(&p, DT_EXTINFO_NORMAL);  // g 6 / g 19
  EXPECT_EQ(p.TXT_Color, SmsMessageTextColor);
  EXPECT_EQ(p.BG_Color, ga_SkinColor[1]);
  lk_GetDspTextExtInfo(&p, DT_EXTINFO_CHARGING_TOP);
  EXPECT_EQ(p.BG_Color, 0xF81Fu) << "transparent stays";
  EXPECT_EQ(p.TXT_Color, 0x0000u);

  // The caller's own layout: untouched but for its colours.
  t_DspTextExtInfo own{};
  own.TotalPos = {1, 2, 3, 4};
  own.TXT_Color = 0x00FF0013;   // bits 16..19 set, low 19: global 19 = SKIN_COLOR_01
  own.BG_Color = 0x00F00003;    // theme colour 3
  lk_GetDspTextExtInfo(&own, DT_EXTINFO_USERSETTING);
  EXPECT_EQ(own.TotalPos.w, 3);
  EXPECT_EQ(own.TXT_Color, ga_SkinColor[1]);
  EXPECT_EQ(own.BG_Color, lk25_2GetColorSkin(3));

  // A change of theme recolours a preset that names a theme colour.
  lk_GetDspTextExtInfo(&p, DT_EXTINFO_MENU_TEXT_MAIN);  // t 3 / g 1
  const u32 first = p.TXT_Color;
  lkwdg3_30CopyUcsStruct(lk_GetPresetTheme(THEME2));
  lk_SetGlobalColorAndImageIndex();
  lk_GetDspTextExtInfo(&p, DT_EXTINFO_MENU_TEXT_MAIN);
  EXPECT_NE(p.TXT_Color, first);
  EXPECT_EQ(p.TXT_Color, lk25_5GetUCSColor(UCS_FOCUS_FONT, 0, 0));
  EXPECT_EQ(p.BG_Color, gv_ColorMenuFocusBG);

  gv_StEditorLineNum = 40;
  lk_GetDspTextExtInfo(&p, DT_EXTINFO_SAT_INPUT_TXT);
  EXPECT_EQ(p.TotalPos.h, 176) << "216 less the toolkit editor's lines";
}

TEST_F(Presets, GlobalColourIndices) {
  for (u16 i = 1; i < LK_NB_SKIN_COLORS; ++i) ga_SkinColor[i] = static_cast<t_ColorMain>(0x1000 + i);
  ListNormalColor = 0xBEEF;
  struct Case { u16 index; u32 expected; };
  const Case cases[] = {
      {0, 0xFFFF}, {3, 0xFFFF}, {13, 0xFFFF}, {18, 0x1001}, {19, 0x1001}, {20, 0x1003}, {22, 0x1005}, {59, 0x102A},
      {60, 0x102C}, {61, 0x102C}, {62, 0x102D}, {63, 0x102F}, {64, 0x102F}, {65, 0x1030}, {117, 0x1064},
      {118, 0x106F}, {167, 0x10A0}, {168, 0xBEEF}, {177, 0xBEEF}, {178, 0x10AB}, {338, 0x114B}, {339, 0xBEEF},
      {0xFFFF, 0xBEEF},
  };
  for (const Case& c : cases) EXPECT_EQ(lk_GetGlobalColor(c.index), c.expected) << c.index;
  EXPECT_EQ(lk_GetGlobalColor(2), lk25_5GetUCSColor(UCS_FOCUS_FONT, 0, 0));
  EXPECT_EQ(lk_GetGlobalColor(4), lkwdg3_53GetWidgetColor(LKWDG_POPUP_LIST_TEXT));
  EXPECT_EQ(lk_GetGlobalColor(7), lk25_8GetUCSColorReverse(UCS3_POPUPBG, 95, 0, true));
}

TEST_F(Presets, ThePaletteDefaults) {
  EXPECT_EQ(ListActiveColor, 0xF425);
  EXPECT_EQ(PB_MainBackColor, 0xEF94);
  EXPECT_EQ(GreetingMsgIcon, 0x2424);
  EXPECT_EQ(ga_SkinColor[1], 0xFFFF);
  EXPECT_EQ(ga_SkinColor[3], 0xAD55);
  EXPECT_EQ(ga_SkinColor[15], 0x840C);
  EXPECT_EQ(gv_ColorEditorBoxMargin, 0xF441);
  EXPECT_EQ(gv_ImageTitleUserArea, 56261);
  EXPECT_EQ(gv_ColorMenuFocusBG, lk_Blend(lk25_2GetColorSkin(0), lk25_2GetColorSkin(2), 255));
}

}  // namespace
