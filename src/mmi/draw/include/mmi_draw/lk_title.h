// The title bar: the strip under the indicator line that names the current screen.
//
// A screen shows its title with one call, Reg_Draw_Title (text, type, per-type value): the
// title becomes the context's title widget, is drawn at once, is redrawn when the context
// comes back or the screen turns, and goes with the context. Eighteen types give eighteen
// layouts, each in a portrait and a landscape variant; a type of 18 or more draws nothing.
// The types named in the type table that carry the indicator line switch the second
// indicator on (mmi_draw/lk_indicator.h).
//
// User-interface task only.
#pragma once

#include "base/types.h"
#include "mmi_draw/lk_bgbuf.h"
#include "mmi_draw/lk_prim.h"

enum TitleType_t : u8 {
  TITLE_FILLBOX1, TITLE_FILLBOX1_WITHOUT_2ND_INDICATOR, TITLE_SIMPLE, TITLE_POPUP, TITLE_FILLBOX_ARROW,
  TITLE_MAINMENU, TITLE_MAINMENU_BLOCK, TITLE_MAIN, TITLE_ARROW_LR, TITLE_JAVA_DOWNLOAD, TITLE_ARROW, TITLE_VIDEO,
  TITLE_ARROW_STAR_HASH, TITLE_ADD_WORD, TITLE_SETUP_WIZARD, TITLE_USER_AREA, TITLE_JUST_2ND_INDICATOR, TITLE_NOBG,
  NB_TITLETYPE  // 18
};

struct t_DspTitle;
typedef void (*t_UserTitleFunc)(t_DspTitle* p_Title, const Position_t* p_Pos);

struct t_DspTitle {
  char* p_Title;                     // owned copy (length + 4 bytes, zero-filled)
  u16 v_SlidingCount;                // the sliding position while suspended
  u16 v_Integer;                     // the per-type value
  u8 v_Type;                         // TitleType_t
  t_UserTitleFunc p_UserTitleFunc;   // draws the user area; null none
  u8 v_Inputmode;                    // 1: the title of an input screen
  t_BackgroundBuffer s_Background;   // the pixels under a simple or background-less title
  u16 v_ArrowMask;
};

extern t_DspTitle* gp_TitleCtx;
extern s16 fx_pos, fy_pos, f_width, f_height;  // the text box of the title last drawn
extern u16 f_font;
extern u16 gv_PopupTitleStartY;
extern u16 Title_SwingCount;

constexpr u16 LK_TITLE_ATTR_TEXT = 0, LK_TITLE_ATTR_INTEGER = 1, LK_TITLE_ATTR_TYPE = 2, LK_TITLE_ATTR_USERFUNC = 3;

void Reg_Draw_Title(const char* p_Text, u8 v_Type, u16 v_Integer, u8 v_Unused);
t_DspTitle* lkwdg06_CreateTitle();
void lkwdg06_SetTitle(t_DspTitle* p_Title, u16 v_Attribute, const void* p_Value);
void lkwdg06_DisplayTitle(t_DspTitle* p_Title, bool v_Ignored);
void lk_DrawTitle(t_DspTitle* p_Title);
void lk_DrawTitleTextBG(const t_DspTitle* p_Title);
void lk_DisplayTitleUserArea(t_DspTitle* p_Title);
void lk_GetTitleUserPos(const t_DspTitle* p_Title, Position_t* p_Pos);
u16 lk_GetTitleFontHeight(u8 v_Type);
t_ColorMain lk_GetMainMenuTitleColor();
const char* lk_GetTitleText(const t_DspTitle* p_Title);
void lk_RegUserTitleFunc(t_UserTitleFunc p_Func);
void lk_DrawTitleTime(const t_DspTitle* p_Title);
u16 lk_GetTitleNormalLeftSpace();
// Shows only the indicator line, through a title of type TITLE_JUST_2ND_INDICATOR.
void lk_Display2IndicatorOnTopScreen();

// The title's data at power-on (the drawing's initialiser).
void lk_InitTitleData();
