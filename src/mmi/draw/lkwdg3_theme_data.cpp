// The theme data the drawing ships: the two widget-colour tables (which scheme element,
// adjustment and opacity each widget colour takes, for the preset and for user-created
// themes) and the three preset schemes, each written as a small palette of roles that the
// elements take their colours from.
#include <cstdio>

#include "mmi_draw/lk_theme.h"

const t_WidgetColor ga_WidgetColorDefaultTheme[NB_LKWDG_COLOR] = {
    /* LKWDG_INDICATOR                        */ {1, UCS3_INDICATORICON, 0, 1, UCS3_INDICATORICON, false},
    /* LKWDG_INDICATOR_BG                     */ {1, UCS3_INDICATORBG, 0, 1, UCS3_INDICATORBG, false},
    /* LKWDG_FOCUSED_MAINMENU_ICON            */ {1, UCS3_FOCUSMAINMENUICON, 0, 1, UCS3_FOCUSMAINMENUICON, false},
    /* LKWDG_UNFOCUSED_MAINMENU_ICON          */ {1, UCS3_UNFOCUSMAINMENUICON, 0, 1, UCS3_UNFOCUSMAINMENUICON, false},
    /* LKWDG_MAINMENU_LIST_TEXT               */ {1, UCS3_FOCUSMAINMENUICON, 20, 0, 100, false},
    /* LKWDG_SOFTKEY_LINE                     */ {1, UCS3_LISTLINETITLE, 0, 1, UCS3_LISTLINETITLE, false},
    /* LKWDG_SOFTKEY_TEXT                     */ {1, UCS3_SOFTKEYFONT, 0, 1, UCS3_SOFTKEYFONT, false},
    /* LKWDG_SOFTKEY_ICON                     */ {1, UCS3_SOFTKEYICON, 0, 1, UCS3_SOFTKEYICON, false},
    /* LKWDG_SOFTKEY_BG                       */ {1, UCS3_SOFTKEYBG, 0, 1, UCS3_SOFTKEYBG, false},
    /* LKWDG_TITLE_TEXT                       */ {1, UCS3_TITLEFONT, 0, 1, UCS3_TITLEFONT, false},
    /* LKWDG_TITLE_ICON                       */ {1, UCS3_TITLEFONT, 0, 0, 100, false},
    /* LKWDG_TITLE_LINE                       */ {1, UCS3_LISTLINETITLE, 0, 1, UCS3_LISTLINETITLE, false},
    /* LKWDG_TITLE_BG                         */ {1, UCS3_TITLEBG, 0, 1, UCS3_TITLEBG, false},
    /* LKWDG_LIST_FOCUS_BG                    */ {1, UCS3_LISTFOCUS, 0, 1, UCS3_LISTFOCUS, false},
    /* LKWDG_LIST_INDEX_NUMBER                */ {1, UCS3_LISTICON, 0, 1, UCS3_LISTICON, false},
    /* LKWDG_FOCUSED_LIST_INDEX_NUMBER        */ {1, UCS3_FOCUSEDLISTICON, 0, 1, UCS3_FOCUSEDLISTICON, false},
    /* LKWDG_DIMMED_LIST_INDEX_NUMBER         */ {1, UCS3_LISTICON, 0, 0, 65, false},
    /* LKWDG_DIMMED_FOCUSED_LIST_NUMBER       */ {1, UCS3_LISTFONT, 0, 0, 65, false},
    /* LKWDG_LIST_MAIN_ICON                   */ {1, UCS3_LISTICON, 0, 1, UCS3_LISTICON, false},
    /* LKWDG_FOCUSED_LIST_MAIN_ICON           */ {1, UCS3_FOCUSEDLISTICON, 0, 1, UCS3_FOCUSEDLISTICON, false},
    /* LKWDG_DIMMED_LIST_MAIN_ICON            */ {1, UCS3_LISTICON, 0, 0, 65, false},
    /* LKWDG_LIST_TEXT                        */ {1, UCS3_LISTFONT, 0, 1, UCS3_LISTFONT, false},
    /* LKWDG_FOCUSED_LIST_TEXT                */ {1, UCS3_FOCUSEDLISTFONT, 0, 1, UCS3_FOCUSEDLISTFONT, false},
    /* LKWDG_DIMMED_LIST_TEXT                 */ {1, UCS3_LISTFONT, 0, 0, 65, false},
    /* LKWDG_DIMMED_FOCUSED_LIST_TEXT         */ {1, UCS3_FOCUSEDLISTFONT, 0, 0, 65, false},
    /* LKWDG_LIST_LINE                        */ {1, UCS3_LISTLINECENTER, 0, 1, UCS3_LISTLINECENTER, false},
    /* LKWDG_SCROLL_BAR                       */ {1, UCS3_LISTFONT, 0, 0, 70, false},
    /* LKWDG_LIST_ICON                        */ {1, UCS3_LISTFONT, 0, 0, 100, false},
    /* LKWDG_FOCUSED_LIST_ICON                */ {1, UCS3_FOCUSEDLISTFONT, 0, 0, 100, false},
    /* LKWDG_DIMMED_LIST_ICON                 */ {1, UCS3_LISTICON, 0, 0, 65, false},
    /* LKWDG_MATRIX_LIST_LINE                 */ {1, UCS3_LISTFONT, 0, 0, 50, false},
    /* LKWDG_MATRIX_FOCUSED_LIST_LINE         */ {1, UCS3_LISTFOCUS, 10, 0, 100, false},
    /* LKWDG_INPUTBOX_AREA                    */ {1, UCS3_LISTFONT, 0, 0, 80, false},
    /* LKWDG_INPUTBOX_TEXT                    */ {1, UCS3_LISTFONT, 90, 0, 90, true},
    /* LKWDG_FOCUSED_INPUTBOX_AREA            */ {1, UCS3_FOCUSEDLISTFONT, 90, 0, 100, false},
    /* LKWDG_FOCUSED_INPUTBOX_TEXT            */ {1, UCS3_FOCUSEDLISTFONT, 90, 0, 100, true},
    /* LKWDG_DIMMED_INPUTBOX_AREA             */ {1, UCS3_LISTFONT, 0, 0, 50, false},
    /* LKWDG_DIMMED_INPUTBOX_TEXT             */ {1, UCS3_LISTFONT, 90, 0, 60, true},
    /* LKWDG_NORMAL_FOCUS_AREA                */ {1, UCS3_LISTFONT, 0, 0, 75, false},
    /* LKWDG_NORMAL_FOCUS_TEXT                */ {1, UCS3_LISTFONT, 90, 0, 90, true},
    /* LKWDG_NORMAL_FOCUS_OUTLINE             */ {1, UCS3_LISTFONT, 0, 0, 100, false},
    /* LKWDG_FOCUSED_NORMAL_FOCUS_AREA        */ {1, UCS3_FOCUSEDLISTFONT, 0, 0, 100, false},
    /* LKWDG_FOCUSED_NORMAL_FOCUS_TEXT        */ {1, UCS3_FOCUSEDLISTFONT, 90, 0, 100, true},
    /* LKWDG_FOCUSED_NORMAL_FOCUS_OUTLINE     */ {1, UCS3_LISTFONT, 0, 0, 50, false},
    /* LKWDG_DIMMED_NORMAL_FOCUS_AREA         */ {1, UCS3_LISTFONT, 0, 0, 50, false},
    /* LKWDG_DIMMED_NORMAL_FOCUS_TEXT         */ {1, UCS3_LISTFONT, 90, 0, 60, true},
    /* LKWDG_DIMMED_NORMAL_FOCUS_OUTLINE      */ {1, UCS3_LISTFONT, 0, 0, 65, false},
    /* LKWDG_POPUP_LIST_FOCUS_BG              */ {1, UCS3_POPUPFOCUS, 0, 1, UCS3_POPUPFOCUS, false},
    /* LKWDG_POPUP_LIST_TEXT                  */ {1, UCS3_POPUPLISTFONT, 0, 1, UCS3_POPUPLISTFONT, false},
    /* LKWDG_POPUP_FOCUSED_LIST_TEXT          */ {1, UCS3_POPUPFOCUSEDLISTFONT, 0, 1, UCS3_POPUPFOCUSEDLISTFONT, false},
    /* LKWDG_POPUP_DIMMED_LIST_TEXT           */ {1, UCS3_POPUPLISTFONT, 0, 0, 65, false},
    /* LKWDG_POPUP_LIST_INDEX_NUMBER          */ {1, UCS3_POPUPLISTICON, 0, 1, UCS3_POPUPLISTICON, false},
    /* LKWDG_POPUP_FOCUSED_LIST_INDEX_NUMBER  */ {1, UCS3_POPUPFOCUSEDLISTICON, 0, 1, UCS3_POPUPFOCUSEDLISTICON, false},
    /* LKWDG_POPUP_DIMMED_LIST_INDEX_NUMBER   */ {1, UCS3_POPUPLISTICON, 0, 0, 65, false},
    /* LKWDG_POPUP_BACKGROUND                 */ {1, UCS3_POPUPBG, 0, 1, UCS3_POPUPBG, false},
    /* LKWDG_POPUP_SCROLL_BAR                 */ {1, UCS3_POPUPLISTFONT, 0, 0, 50, false},
    /* LKWDG_POPUP_ANIMATION                  */ {1, UCS3_POPUPANIMATION, 0, 1, UCS3_POPUPANIMATION, false},
    /* LKWDG_POPUP_TITLE_BG                   */ {1, UCS3_POPUPTITLEBG, 0, 1, UCS3_POPUPTITLEBG, false},
    /* LKWDG_POPUP_TITLE_TEXT                 */ {1, UCS3_POPUPLISTFONT, 0, 0, 100, false},
    /* LKWDG_POPUP_SOFTKEY_LINE               */ {1, UCS3_POPUPLISTLINE, 0, 1, UCS3_POPUPLISTLINE, false},
    /* LKWDG_POPUP_SOFTKEY_TEXT               */ {1, UCS3_POPUPSOFTKEYFONT, 0, 1, UCS3_POPUPSOFTKEYFONT, false},
    /* LKWDG_POPUP_SOFTKEY_BG                 */ {1, UCS3_POPUPSOFTBG, 0, 1, UCS3_POPUPSOFTBG, false},
    /* LKWDG_POPUP_SOFTKEY_ICON               */ {1, UCS3_POPUPSOFTKEYFONT, 0, 0, 100, false},
    /* LKWDG_IDLE_POPUP_ICON                  */ {1, UCS3_POPUPLISTFONT, 0, 0, 100, false},
    /* LKWDG_IDLE_POPUP_FOCUSED_ICON          */ {1, UCS3_POPUPFOCUSEDLISTICON, 0, 0, 100, false},
    /* LKWDG_IDLE_POPUP_ARROW                 */ {1, UCS3_POPUPLISTFONT, 0, 0, 100, false},
    /* LKWDG_IDLE_POPUP_CENTER_LINE           */ {1, UCS3_POPUPBG, 0, 0, 40, false},
};

const t_WidgetColor ga_WidgetColorUserTheme[NB_LKWDG_COLOR] = {
    /* LKWDG_INDICATOR                        */ {1, UCS3_INDICATORICON, 0, 1, UCS3_INDICATORICON, false},
    /* LKWDG_INDICATOR_BG                     */ {1, UCS3_INDICATORBG, 0, 0, 0, false},
    /* LKWDG_FOCUSED_MAINMENU_ICON            */ {1, UCS3_FOCUSMAINMENUICON, 0, 1, UCS3_FOCUSMAINMENUICON, false},
    /* LKWDG_UNFOCUSED_MAINMENU_ICON          */ {1, UCS3_UNFOCUSMAINMENUICON, 0, 1, UCS3_UNFOCUSMAINMENUICON, false},
    /* LKWDG_MAINMENU_LIST_TEXT               */ {1, UCS3_FOCUSMAINMENUICON, 0, 0, 100, false},
    /* LKWDG_SOFTKEY_LINE                     */ {1, UCS3_LISTFONT, 0, 0, 80, false},
    /* LKWDG_SOFTKEY_TEXT                     */ {1, UCS3_SOFTKEYFONT, 0, 1, UCS3_SOFTKEYFONT, false},
    /* LKWDG_SOFTKEY_ICON                     */ {1, UCS3_SOFTKEYFONT, 0, 0, 100, false},
    /* LKWDG_SOFTKEY_BG                       */ {1, UCS3_SOFTKEYBG, 0, 0, 0, false},
    /* LKWDG_TITLE_TEXT                       */ {1, UCS3_TITLEFONT, 0, 1, UCS3_TITLEFONT, false},
    /* LKWDG_TITLE_ICON                       */ {1, UCS3_TITLEFONT, 0, 0, 100, false},
    /* LKWDG_TITLE_LINE                       */ {1, UCS3_LISTFONT, 0, 0, 80, false},
    /* LKWDG_TITLE_BG                         */ {1, UCS3_TITLEBG, 0, 0, 0, false},
    /* LKWDG_LIST_FOCUS_BG                    */ {1, UCS3_LISTFOCUS, 0, 1, UCS3_LISTFOCUS, false},
    /* LKWDG_LIST_INDEX_NUMBER                */ {1, UCS3_LISTFONT, 0, 0, 100, false},
    /* LKWDG_FOCUSED_LIST_INDEX_NUMBER        */ {1, UCS3_FOCUSEDLISTFONT, 0, 0, 100, false},
    /* LKWDG_DIMMED_LIST_INDEX_NUMBER         */ {1, UCS3_LISTFONT, 0, 0, 65, false},
    /* LKWDG_DIMMED_FOCUSED_LIST_NUMBER       */ {1, UCS3_LISTFONT, 0, 0, 65, false},
    /* LKWDG_LIST_MAIN_ICON                   */ {1, UCS3_LISTFONT, 0, 0, 100, false},
    /* LKWDG_FOCUSED_LIST_MAIN_ICON           */ {1, UCS3_FOCUSEDLISTFONT, 0, 0, 100, false},
    /* LKWDG_DIMMED_LIST_MAIN_ICON            */ {1, UCS3_LISTFONT, 0, 0, 65, false},
    /* LKWDG_LIST_TEXT                        */ {1, UCS3_LISTFONT, 0, 1, UCS3_LISTFONT, false},
    /* LKWDG_FOCUSED_LIST_TEXT                */ {1, UCS3_FOCUSEDLISTFONT, 0, 1, UCS3_FOCUSEDLISTFONT, false},
    /* LKWDG_DIMMED_LIST_TEXT                 */ {1, UCS3_LISTFONT, 0, 0, 65, false},
    /* LKWDG_DIMMED_FOCUSED_LIST_TEXT         */ {1, UCS3_FOCUSEDLISTFONT, 0, 0, 65, false},
    /* LKWDG_LIST_LINE                        */ {1, UCS3_LISTLINECENTER, 0, 1, UCS3_LISTLINECENTER, false},
    /* LKWDG_SCROLL_BAR                       */ {1, UCS3_LISTFONT, 0, 0, 70, false},
    /* LKWDG_LIST_ICON                        */ {1, UCS3_LISTFONT, 0, 0, 100, false},
    /* LKWDG_FOCUSED_LIST_ICON                */ {1, UCS3_FOCUSEDLISTFONT, 0, 0, 100, false},
    /* LKWDG_DIMMED_LIST_ICON                 */ {1, UCS3_FOCUSEDLISTFONT, 0, 0, 65, false},
    /* LKWDG_MATRIX_LIST_LINE                 */ {1, UCS3_LISTFONT, 0, 0, 50, false},
    /* LKWDG_MATRIX_FOCUSED_LIST_LINE         */ {1, UCS3_LISTFONT, 10, 0, 100, false},
    /* LKWDG_INPUTBOX_AREA                    */ {1, UCS3_LISTFONT, 0, 0, 80, false},
    /* LKWDG_INPUTBOX_TEXT                    */ {1, UCS3_LISTFONT, 90, 0, 90, true},
    /* LKWDG_FOCUSED_INPUTBOX_AREA            */ {1, UCS3_FOCUSEDLISTFONT, 90, 0, 100, false},
    /* LKWDG_FOCUSED_INPUTBOX_TEXT            */ {1, UCS3_FOCUSEDLISTFONT, 90, 0, 100, true},
    /* LKWDG_DIMMED_INPUTBOX_AREA             */ {1, UCS3_LISTFONT, 0, 0, 50, false},
    /* LKWDG_DIMMED_INPUTBOX_TEXT             */ {1, UCS3_LISTFONT, 90, 0, 60, true},
    /* LKWDG_NORMAL_FOCUS_AREA                */ {1, UCS3_LISTFONT, 0, 0, 75, false},
    /* LKWDG_NORMAL_FOCUS_TEXT                */ {1, UCS3_LISTFONT, 90, 0, 90, true},
    /* LKWDG_NORMAL_FOCUS_OUTLINE             */ {1, UCS3_LISTFONT, 0, 0, 100, false},
    /* LKWDG_FOCUSED_NORMAL_FOCUS_AREA        */ {1, UCS3_FOCUSEDLISTFONT, 90, 0, 100, false},
    /* LKWDG_FOCUSED_NORMAL_FOCUS_TEXT        */ {1, UCS3_FOCUSEDLISTFONT, 90, 0, 100, true},
    /* LKWDG_FOCUSED_NORMAL_FOCUS_OUTLINE     */ {1, UCS3_LISTFONT, 0, 0, 50, false},
    /* LKWDG_DIMMED_NORMAL_FOCUS_AREA         */ {1, UCS3_LISTFONT, 0, 0, 50, false},
    /* LKWDG_DIMMED_NORMAL_FOCUS_TEXT         */ {1, UCS3_LISTFONT, 90, 0, 60, true},
    /* LKWDG_DIMMED_NORMAL_FOCUS_OUTLINE      */ {1, UCS3_LISTFONT, 0, 0, 65, false},
    /* LKWDG_POPUP_LIST_FOCUS_BG              */ {1, UCS3_LISTFONT, 80, 0, 100, true},
    /* LKWDG_POPUP_LIST_TEXT                  */ {1, UCS3_LISTFONT, 95, 0, 100, true},
    /* LKWDG_POPUP_FOCUSED_LIST_TEXT          */ {1, UCS3_LISTFONT, 90, 0, 100, false},
    /* LKWDG_POPUP_DIMMED_LIST_TEXT           */ {1, UCS3_LISTFONT, 95, 0, 65, true},
    /* LKWDG_POPUP_LIST_INDEX_NUMBER          */ {1, UCS3_LISTFONT, 95, 0, 100, true},
    /* LKWDG_POPUP_FOCUSED_LIST_INDEX_NUMBER  */ {1, UCS3_LISTFONT, 90, 0, 100, false},
    /* LKWDG_POPUP_DIMMED_LIST_INDEX_NUMBER   */ {1, UCS3_LISTFONT, 95, 0, 65, true},
    /* LKWDG_POPUP_BACKGROUND                 */ {1, UCS3_LISTFONT, 80, 0, 100, false},
    /* LKWDG_POPUP_SCROLL_BAR                 */ {1, UCS3_LISTFONT, 95, 0, 50, true},
    /* LKWDG_POPUP_ANIMATION                  */ {1, UCS3_LISTFONT, 80, 0, 100, true},
    /* LKWDG_POPUP_TITLE_BG                   */ {1, UCS3_TITLEFONT, 70, 0, 80, true},
    /* LKWDG_POPUP_TITLE_TEXT                 */ {1, UCS3_TITLEFONT, 0, 0, 100, false},
    /* LKWDG_POPUP_SOFTKEY_LINE               */ {1, UCS3_LISTFONT, 95, 0, 70, true},
    /* LKWDG_POPUP_SOFTKEY_TEXT               */ {1, UCS3_LISTFONT, 95, 0, 100, true},
    /* LKWDG_POPUP_SOFTKEY_BG                 */ {1, UCS3_LISTFONT, 80, 0, 100, false},
    /* LKWDG_POPUP_SOFTKEY_ICON               */ {1, UCS3_LISTFONT, 95, 0, 100, true},
    /* LKWDG_IDLE_POPUP_ICON                  */ {1, UCS3_LISTFONT, 95, 0, 100, true},
    /* LKWDG_IDLE_POPUP_FOCUSED_ICON          */ {1, UCS3_LISTFONT, 95, 0, 100, false},
    /* LKWDG_IDLE_POPUP_ARROW                 */ {1, UCS3_LISTFONT, 95, 0, 100, true},
    /* LKWDG_IDLE_POPUP_CENTER_LINE           */ {1, UCS3_POPUPFOCUSEDLISTICON, 0, 0, 40, false},
};

namespace {

// The colour roles of a preset scheme.
enum t_ThemeRole : u8 {
  ROLE_BACKGROUND,    // screen overlay, list background
  ROLE_FOCUS,         // list focus bar, pop-up focus
  ROLE_BAR,           // indicator, title and soft-key bars
  ROLE_TEXT,          // list text and icons
  ROLE_FOCUSED_TEXT,  // text and icons on the focus bar
  ROLE_BAR_TEXT,      // title and soft-key text and icons
  ROLE_POPUP,         // pop-up background and bars
  ROLE_POPUP_TEXT,    // pop-up text and icons
  ROLE_LINE,          // separating lines, scroll bars
  ROLE_ACCENT,        // main-menu icons, animations, effects
  ROLE_SHADOW,        // shadows
  NB_ROLES,
};

struct t_PresetTheme {
  const char* p_Name;
  t_ColorMain a_Palette[NB_ROLES];
  u8 v_FontStyle;  // the outline of title and soft-key text
};

//                      background  focus   bar     text    focused bar-text popup   p-text  line    accent  shadow
constexpr t_PresetTheme ka_PresetThemes[LK_NB_PRESET_THEMES] = {
    {"Midnight", {0x0000, 0x041F, 0x18E3, 0xFFFF, 0xFFFF, 0xFFFF, 0x2945, 0xFFFF, 0x4A69, 0x05FF, 0x0000}, UCS_FONTSTYLE_OUTLINE_BLACK},
    {"Daylight", {0xFFFF, 0xFD20, 0xDEFB, 0x0000, 0x0000, 0x0000, 0xEF7D, 0x0000, 0xB596, 0xFB00, 0x4208}, UCS_FONTSTYLE_NORMAL},
    {"Forest",   {0x0320, 0x87E0, 0x01C0, 0xE7FC, 0x0000, 0xFFE0, 0x0240, 0xCFF9, 0x4C09, 0xAFE5, 0x0100}, UCS_FONTSTYLE_OUTLINE_WHITE},
};

// Each element's role and stored opacity level (0 opaque .. 20 transparent).
struct t_ElementLook {
  u16 v_Element;
  t_ThemeRole v_Role;
  u8 v_Opacity;
};
constexpr t_ElementLook ka_ElementLooks[] = {
    {UCS3_BGOVERLAY, ROLE_BACKGROUND, 10},         {UCS3_LISTFOCUS, ROLE_FOCUS, 0},
    {UCS3_PATTERN, ROLE_ACCENT, 16},               {UCS3_INDICATORBG, ROLE_BAR, 4},
    {UCS3_TITLEBG, ROLE_BAR, 2},                   {UCS3_SOFTKEYBG, ROLE_BAR, 2},
    {UCS3_LISTLINETITLE, ROLE_LINE, 0},            {UCS3_POPUPBG, ROLE_POPUP, 0},
    {UCS3_UNFOCUSMAINMENUICON, ROLE_TEXT, 6},      {UCS3_FOCUSMAINMENUICON, ROLE_ACCENT, 0},
    {UCS3_INDICATORICON, ROLE_BAR_TEXT, 0},        {UCS3_TITLEFONT, ROLE_BAR_TEXT, 0},
    {UCS3_LISTICON, ROLE_TEXT, 0},                 {UCS3_FOCUSEDLISTICON, ROLE_FOCUSED_TEXT, 0},
    {UCS3_LISTFONT, ROLE_TEXT, 0},                 {UCS3_FOCUSEDLISTFONT, ROLE_FOCUSED_TEXT, 0},
    {UCS3_SOFTKEYICON, ROLE_BAR_TEXT, 0},          {UCS3_SOFTKEYFONT, ROLE_BAR_TEXT, 0},
    {UCS3_ANIMATION, ROLE_ACCENT, 0},              {UCS3_POPUPFOCUS, ROLE_FOCUS, 0},
    {UCS3_POPUPLISTFONT, ROLE_POPUP_TEXT, 0},      {UCS3_POPUPFOCUSEDLISTFONT, ROLE_FOCUSED_TEXT, 0},
    {UCS3_POPUPLISTICON, ROLE_POPUP_TEXT, 0},      {UCS3_POPUPFOCUSEDLISTICON, ROLE_FOCUSED_TEXT, 0},
    {UCS3_POPUPANIMATION, ROLE_ACCENT, 0},         {UCS3_POPUPSOFTKEYFONT, ROLE_POPUP_TEXT, 0},
    {UCS3_POPUPLISTLINE, ROLE_LINE, 0},            {UCS3_POPUPTITLEBG, ROLE_POPUP, 0},
    {UCS3_POPUPSOFTBG, ROLE_POPUP, 0},             {UCS3_LISTLINECENTER, ROLE_LINE, 8},
    {UCS3_POPUPTITLEFONT, ROLE_POPUP_TEXT, 0},     {UCS3_DIALINGFONT, ROLE_TEXT, 0},
    {UCS3_DIALINGFONTBG, ROLE_BACKGROUND, 4},      {UCS3_SCROLLBAR, ROLE_LINE, 0},
    {UCS3_POPUPSCROLLBAR, ROLE_LINE, 0},           {UCS3_POPUPSOFTKEYICON, ROLE_POPUP_TEXT, 0},
    {UCS3_LISTFOCUS_EFFECT, ROLE_ACCENT, 12},      {UCS3_INDICATORBG_EFFECT, ROLE_ACCENT, 14},
    {UCS3_TITLEBG_EFFECT, ROLE_ACCENT, 14},        {UCS3_SOFTKEYBG_EFFECT, ROLE_ACCENT, 14},
    {UCS3_ANIMATION_EFFECT, ROLE_ACCENT, 10},      {UCS3_ANIMATION_SHADOW, ROLE_SHADOW, 10},
    {UCS3_POPUPANIMATION_EFFECT, ROLE_ACCENT, 10}, {UCS3_POPUPANIMATION_SHADOW, ROLE_SHADOW, 10},
    {UCS3_POPUPTITLEBG_EFFECT, ROLE_ACCENT, 14},   {UCS3_POPUPSOFTBG_EFFECT, ROLE_ACCENT, 14},
};
static_assert(sizeof ka_ElementLooks / sizeof ka_ElementLooks[0] == NB_UCS3_COLORCODE - UCS3_BGOVERLAY);

// The scheme member of an element, as colour or font; the other is null.
void lk_ElementMember(t_UcsControlItems& s, u16 element, t_UcsColor** pp_Color, t_UcsFont** pp_Font) {
  *pp_Color = nullptr;
  *pp_Font = nullptr;
  switch (element) {
    case UCS3_TITLEFONT: *pp_Font = &s.s_TitleFont; return;
    case UCS3_LISTFONT: *pp_Font = &s.s_ListFont; return;
    case UCS3_FOCUSEDLISTFONT: *pp_Font = &s.s_FocusedListFont; return;
    case UCS3_SOFTKEYFONT: *pp_Font = &s.s_SoftkeyFont; return;
    case UCS3_POPUPLISTFONT: *pp_Font = &s.s_PopupListFont; return;
    case UCS3_POPUPFOCUSEDLISTFONT: *pp_Font = &s.s_PopupFocusedListFont; return;
    case UCS3_POPUPSOFTKEYFONT: *pp_Font = &s.s_PopupSoftkeyFont; return;
    default: break;
  }
  t_UcsColor* const members[] = {
      &s.s_BgOverlay, &s.s_ListFocus, &s.s_Pattern, &s.s_IndicatorBg, &s.s_TitleBg, &s.s_SoftkeyBg,
      &s.s_ListLineTitle, &s.s_PopupBg, &s.s_UnfocusMainMenuIcon, &s.s_FocusMainMenuIcon, &s.s_IndicatorIcon,
      nullptr, &s.s_ListIcon, &s.s_FocusedListIcon, nullptr, nullptr, &s.s_SoftkeyIcon, nullptr, &s.s_Animation,
      &s.s_PopupFocus, nullptr, nullptr, &s.s_PopupListIcon, &s.s_PopupFocusedListIcon, &s.s_PopupAnimation,
      nullptr, &s.s_PopupListLine, &s.s_PopupTitleBg, &s.s_PopupSoftBg, &s.s_ListLineCenter, &s.s_PopupTitleFont,
      &s.s_DialingFont, &s.s_DialingFontBg, &s.s_ScrollBar, &s.s_PopupScrollBar, &s.s_PopupSoftkeyIcon,
      &s.s_ListFocusEffect, &s.s_IndicatorBgEffect, &s.s_TitleBgEffect, &s.s_SoftkeyBgEffect, &s.s_AnimationEffect,
      &s.s_AnimationShadow, &s.s_PopupAnimationEffect, &s.s_PopupAnimationShadow, &s.s_PopupTitleBgEffect,
      &s.s_PopupSoftBgEffect,
  };
  *pp_Color = members[element - UCS3_BGOVERLAY];
}

t_UcsControlItems lk_BuildPreset(u16 index) {
  const t_PresetTheme& theme = ka_PresetThemes[index];
  t_UcsControlItems s{};
  std::snprintf(s.s_BgImage.a_FileName, sizeof s.s_BgImage.a_FileName, "skin_%02u.ifg", unsigned(index + 1));
  for (const t_ElementLook& look : ka_ElementLooks) {
    t_UcsColor* colour;
    t_UcsFont* font;
    lk_ElementMember(s, look.v_Element, &colour, &font);
    const t_ColorMain c = theme.a_Palette[look.v_Role];
    if (font != nullptr) {
      const bool bar = look.v_Element == UCS3_TITLEFONT || look.v_Element == UCS3_SOFTKEYFONT;
      *font = {c, UCS_BRIGHTNESS_ORIGINAL, look.v_Opacity, bar ? theme.v_FontStyle : u8(UCS_FONTSTYLE_NORMAL)};
    } else {
      *colour = {c, UCS_BRIGHTNESS_ORIGINAL, look.v_Opacity};
    }
  }
  s.v_MainMenuIconType = static_cast<u8>(MAIN_ICON_TYPE1 | (MAIN_ICON_TYPE2 << 4));
  s.v_SkinIndex = index;
  std::snprintf(s.a_ThemeName, sizeof s.a_ThemeName, "%s", theme.p_Name);
  return s;
}

const t_UcsControlItems ka_PresetSchemes[LK_NB_PRESET_THEMES] = {lk_BuildPreset(THEME1), lk_BuildPreset(THEME2),
                                                                 lk_BuildPreset(THEME3)};

}  // namespace

const t_UcsControlItems* lk_GetPresetTheme(u16 v_ThemeIndex) {
  return v_ThemeIndex < LK_NB_PRESET_THEMES ? &ka_PresetSchemes[v_ThemeIndex] : nullptr;
}
