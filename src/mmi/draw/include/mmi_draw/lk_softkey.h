// The soft-key bar: the strip at the bottom of every screen that names what the left,
// centre and right soft keys do.
//
// A screen registers the three labels (each a text, or an icon when the text is empty) in
// the soft-key widget of the current context and the bar is drawn at once; the widget keeps
// the labels so that the bar comes back when the context resumes, when the screen turns and
// when the key lock changes. Looks: the themed bar, the popup bar, the setup-wizard bar, the
// idle bar (over the wallpaper, in the idle screen's layer) and a bar without background
// that restores what lay below it. Rotated by a quarter turn, the bar is a column of icons
// along the right edge.
//
// A label shows at most 60 bytes; a text that is null, empty or (for the script calls)
// begins with a blank is no text. User-interface task only.
#pragma once

#include "base/types.h"
#include "mmi_draw/lk_bgbuf.h"
#include "mmi_draw/lk_prim.h"

enum SoftkeyType_t : u8 {
  SOFTKEY_NORMAL, SOFTKEY_SETUP_WIZARD, SOFTKEY_NO_BG, SOFTKEY_CHANGE_DIRECTION, SOFTKEY_POPUP, SOFTKEY_PLAYER,
  SOFTKEY_TEXTONLY, NB_SOFTKEY_TYPE
};
enum t_SoftkeyBG : u8 { SOFTKEY_BG_NORMAL, SOFTKEY_BG_IDLE, SOFTKEY_BG_SETUP_WIZRD, SOFTKEY_BG_TEXTONLY };

struct t_DspSoftkey {
  char* p_LeftText;    // owned blocks; null: no text
  char* p_RightText;
  char* p_CenterText;
  u16 v_LeftIcon, v_RightIcon, v_CenterIcon;  // images used when the text is empty; 0 none
  t_BackgroundBuffer s_Background;            // the pixels under a bar without background
  u8 v_Type;                                  // SoftkeyType_t
};

constexpr u16 ICON_EXIT_SOFT = 56015;  // as the right icon: the back label
constexpr u16 LK_SOFTKEY_BACK_LABEL = 6, LK_SOFTKEY_UNLOCK_LABEL = 84;
constexpr u16 ICON_SET_SETUP_WIZARD_SOFTKEY_BG = 9094;
constexpr u8 LK_SOFTKEY_LABEL_MAX = 60;  // bytes of a label shown

void Reg_Draw_Softkey(const char* p_Skl, u16 v_Skl, const char* p_Skr, u16 v_Skr, const char* p_Sketc, u16 v_Sketc,
                      u8 v_Invalid);
void Reg_Draw_Popup_Softkey(const char* p_Skl, u16 v_Skl, const char* p_Skr, u16 v_Skr, const char* p_Sketc,
                            u16 v_Sketc, u8 v_Invalid);
void Reg_Draw_Softkey_Setupwizard(const char* p_Skl, u16 v_Skl, const char* p_Skr, u16 v_Skr, const char* p_Sketc,
                                  u16 v_Sketc, u8 v_Invalid);
void Reg_Draw_Softkey_User(t_DspSoftkey* ps_DspSoftkey, u8 v_Invalid);
void lk_InitSoftkey(t_DspSoftkey* ps_DspSoftkey);
void lkwdg07_RegisterSoftkey(const char* p_Skl, u16 v_Skl, const char* p_Skr, u16 v_Skr, const char* p_Sketc,
                             u16 v_Sketc, u8 v_Type);
void lkwdg07_RegisterSotfkeyUser(const t_DspSoftkey* ps_DspSoftkey);
void DrawSoftkey(const char* p_Skl, u16 v_Skl, const char* p_Skr, u16 v_Skr, const char* p_Sketc, u16 v_Sketc,
                 u8 v_Type, u8 v_Invalid);
void DrawSoftkeyUser(t_DspSoftkey* ps_DspSoftkey, u8 v_Invalid);
void DrawSoftkeyVertical(u16 v_Skl, u16 v_Skr, u16 v_Sketc, u8 v_Invalid);
void DrawSoftkeyVerticalUser(t_DspSoftkey* ps_DspSoftkey, u8 v_Invalid);
void lk_DisplaySoftkeyBG(u16 v_SoftkeyType);
void lk_DisplayPopupSoftkeyBG(u8 v_SoftkeyBG);
void lk_SetSoftkeyBgType(u8 v_SoftkeyBG);
u8 lk_GetSoftkeyBgType();
// Redraws the bar of the current context after the key lock was switched (status: the new
// lock state).
void lk4_displayKeylockSoftkey(u8 status);
