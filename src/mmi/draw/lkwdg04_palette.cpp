// The default palette: the named colour variables the screens draw with and the theme's
// skin colours, at their defaults, and the colours and title image identities derived
// from the current theme (see mmi_draw/lk_dsptext.h).
#include "mmi_draw/lk_dsptext.h"
#include "mmi_draw/lk_theme.h"

t_ColorMain ga_SkinColor[LK_NB_SKIN_COLORS];
t_ColorMain MainBackgroundColor, SoftColor, ListNormalColor, ListActiveColor, ListOneLineColor, ValueLineColor,
    ValueMainColor, ValueShadowColor, ScrollBackBoxColor, ScrollBackMainColor, ScrollBackShadowColor, ScrollBarBoxColor,
    ScrollBarMainColor, ScrollBarShadowColor, ReportColor, ReportTitleColor, OrgMemoMainColor, OrgMemoLineColor,
    OrgMemoMlineColor, PB_MainBackColor, PB_Shadow1Color, PB_Shadow2Color, PB_HighlightColor, PB_NumDispColor,
    SmsInboxTitleColor, SmsInboxMainColor, SmsMessageTextColor, GreetingMsgIcon;
t_ColorMain gv_ColorSotfkeyBG, gv_ColorBlockMenuLine, gv_ColorMenuUnfocusBG, gv_ColorMenuUnfocusLine,
    gv_ColorMenuUnfocusLine2, gv_ColorMenuFocusBG, gv_ColorMenuFocusLine, gv_ColorMenuFocusShadow,
    gv_ColorMenuFocusShadow2, gv_ColorMenuFocusLine2, gv_ColorMenuFocusLine3, gv_ColorMenuNumberBGUnfocus,
    gv_ColorMenuNumberBGFocus, gv_ColorValueLineUp01, gv_ColorValueLineUp02, gv_ColorValueBG, gv_ColorValueLineDown01,
    gv_ColorValueLineDown02, gv_ColorPopupLineLeft01, gv_ColorPopupLineLeft02, gv_ColorPopupBG,
    gv_ColorPopupLineRight01, gv_ColorPopupLineRight02, gv_ColorPopupLineRight03, gv_ColorPopupLineRight04,
    gv_ColorPopupLineTitle01, gv_ColorPopupLineTitle02, gv_ColorEditorBox, gv_ColorEditorBoxMargin;
u16 gv_ImageTitleIconStart, gv_ImageMainTitleTextArea, gv_ImageMainTitleIndicatorArea, gv_ImageMainTitleTimeArea,
    gv_ImageTitleTextArea, gv_ImageTitleIndicatorArea, gv_ImageTitleUserArea, gv_ImageWheelBG, gv_ImageQb7NbChar,
    gv_ImageQb7NbPage, gv_ImageQb7ChStyle;

namespace {

struct t_ColorDefault {
  t_ColorMain* p_Var;
  t_ColorMain v_Default;
};
const t_ColorDefault ka_NamedDefaults[] = {
    {&MainBackgroundColor, 0xFFFF}, {&SoftColor, 0x0000},           {&ListNormalColor, 0xFFFF},
    {&ListActiveColor, 0xF425},     {&ListOneLineColor, 0xCE59},    {&ValueLineColor, 0x3186},
    {&ValueMainColor, 0xFFFF},      {&ValueShadowColor, 0x3186},    {&ScrollBackBoxColor, 0x0109},
    {&ScrollBackMainColor, 0xBF1E}, {&ScrollBackShadowColor, 0x7D57}, {&ScrollBarBoxColor, 0x0109},
    {&ScrollBarMainColor, 0x0379},  {&ScrollBarShadowColor, 0x963F}, {&ReportColor, 0x528A},
    {&ReportTitleColor, 0x528A},    {&OrgMemoMainColor, 0xB71D},    {&OrgMemoLineColor, 0xE7BF},
    {&OrgMemoMlineColor, 0x0109},   {&PB_MainBackColor, 0xEF94},    {&PB_Shadow1Color, 0xC6AE},
    {&PB_Shadow2Color, 0x6B05},     {&PB_HighlightColor, 0x9447},   {&PB_NumDispColor, 0xA685},
    {&SmsInboxTitleColor, 0x0000},  {&SmsInboxMainColor, 0xC618},   {&SmsMessageTextColor, 0x0000},
    {&GreetingMsgIcon, 0x2424},
};
// The skin colours that do not default to black (the theme in use replaces them).
struct t_SkinDefault {
  u16 v_Index;
  t_ColorMain v_Default;
};
constexpr t_SkinDefault ka_SkinDefaults[] = {{1, 0xFFFF}, {3, 0xAD55}, {9, 0xF425}, {15, 0x840C}};

}  // namespace

void GetMenuColor() {
  for (const t_ColorDefault& d : ka_NamedDefaults) *d.p_Var = d.v_Default;
  for (t_ColorMain& c : ga_SkinColor) c = 0x0000;
  for (const t_SkinDefault& d : ka_SkinDefaults) ga_SkinColor[d.v_Index] = d.v_Default;
  lk_SetGlobalColorAndImageIndex();
}

void lk_SetGlobalColorAndImageIndex() {
  gv_ColorSotfkeyBG = 0x0000;
  gv_ColorBlockMenuLine = 0x028D;
  gv_ColorMenuUnfocusBG = 0xFFFF;
  gv_ColorMenuUnfocusLine = 0xCE59;
  gv_ColorMenuUnfocusLine2 = 0xB5B6;
  gv_ColorMenuFocusBG = gv_ColorMenuFocusLine = lk_Blend(lk25_2GetColorSkin(0), lk25_2GetColorSkin(2), 255);
  gv_ColorMenuFocusShadow = gv_ColorMenuFocusShadow2 = 0x0000;
  gv_ColorMenuFocusLine2 = gv_ColorMenuFocusLine3 = 0xAD55;
  gv_ColorMenuNumberBGUnfocus = gv_ColorMenuNumberBGFocus = 0x0000;
  gv_ColorValueLineUp01 = gv_ColorValueLineUp02 = 0x3186;
  gv_ColorValueBG = 0xFFFF;
  gv_ColorValueLineDown01 = gv_ColorValueLineDown02 = gv_ColorPopupLineLeft01 = 0x3186;
  gv_ColorPopupLineLeft02 = 0x0000;
  gv_ColorPopupBG = 0x528A;
  gv_ColorPopupLineRight01 = 0x0000;
  gv_ColorPopupLineRight02 = 0x3186;
  gv_ColorPopupLineRight03 = 0xB2A3;
  gv_ColorPopupLineRight04 = 0x528A;
  gv_ColorPopupLineTitle01 = 0x0000;
  gv_ColorPopupLineTitle02 = 0xF425;
  gv_ColorEditorBox = 0xEA60;
  gv_ColorEditorBoxMargin = 0xF441;
  gv_ImageTitleIconStart = 0;
  gv_ImageMainTitleTextArea = 56255;
  gv_ImageMainTitleIndicatorArea = 56256;
  gv_ImageMainTitleTimeArea = 56257;
  gv_ImageTitleTextArea = 56258;
  gv_ImageTitleIndicatorArea = 56259;
  gv_ImageTitleUserArea = 56261;
  gv_ImageWheelBG = 56010;
  gv_ImageQb7NbChar = 7022;
  gv_ImageQb7NbPage = 7023;
  gv_ImageQb7ChStyle = 7024;
}
