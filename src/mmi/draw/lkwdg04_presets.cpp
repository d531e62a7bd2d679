// The display-text presets, the global colours they name and the default palette (see
// mmi_draw/lk_dsptext.h). The presets are written one a line: box (x, y, w, h), target,
// text and background colour (G(n) a global colour, T(n) a theme colour, else RGB565),
// frame, scroll type, size code (VECTOR(n): a vector font of n pixels), style, mode, align
// and wrap.
#include <array>

#include "mmi_draw/kcp_text.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_dsptext.h"
#include "mmi_draw/lk_theme.h"

u8 gv_StEditorLineNum;

namespace {

constexpr u32 G(u16 n) { return LK_COLOR_GLOBAL_MASK | n; }
constexpr u32 T(u16 n) { return LK_COLOR_THEME_MASK | n; }
constexpr u16 VECTOR(u16 px) { return LK_FONTSIZE_VECTOR | px; }
constexpr u8 NORMAL = KRE_FONTSTYLE_NORMAL, BOLD = KRE_FONTSTYLE_BOLD;
constexpr u32 SHADOW = KRE_FONTMODE_SHADOW, OUTLINE = KRE_FONTMODE_OUTLINE;

constexpr t_DspTextExtInfo P(s16 x, s16 y, s16 w, s16 h, u8 target, u32 text, u32 bg, u8 frame, u8 scroll, u16 size,
                             u8 style, u32 mode, int align, int wrap) {
  t_DspTextExtInfo p{};
  p.TotalPos = {x, y, w, h};
  p.DspTarget = target;
  p.TXT_Color = text;
  p.BG_Color = bg;
  p.FrameStyle = frame;
  p.ScrollType = scroll;
  p.TextStyle.fontstyle = style;
  p.TextStyle.fontmode = mode;
  p.TextStyle.fontsize = size;
  p.TextStyle.align = u16(align);
  p.TextStyle.wrap = u16(wrap);
  return p;
}

constexpr t_DspTextExtInfo ka_Presets[NB_DSPTEXT_EXTINFO_INDEX] = {
    /* NORMAL                                           */ P(0, 66, 240, 216, 0, G(6), G(19), 0, 1, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* CLASS0                                           */ P(0, 40, 240, 242, 0, G(6), G(19), 1, 1, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* USSD                                             */ P(0, 66, 240, 216, 0, G(6), G(19), 0, 1, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* USSD_NOTIFY                                      */ P(0, 66, 240, 216, 0, G(6), G(19), 0, 1, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* CBMSG                                            */ P(0, 66, 240, 216, 0, G(6), G(19), 0, 1, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* CBMSG_WITH_TWO_LINE_TITLE                        */ P(0, 34, 240, 106, 0, 0x0000, G(5), 1, 1, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* SAT_DISP_TXT                                     */ P(0, 0, 240, 282, 0, G(6), G(19), 1, 1, 7, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* SAT_INPUT_TXT                                    */ P(0, 66, 240, 216, 0, G(6), G(19), 1, 1, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* SAT_NOTIF_TXT                                    */ P(0, 0, 240, 320, 0, G(6), G(19), 1, 1, 6, NORMAL, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_WORDWRAP),
    /* EMAIL                                            */ P(0, 66, 240, 216, 0, G(6), G(19), 0, 1, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* PBNAME_SEARCH                                    */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* PBSELECT_NUMBER                                  */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* PBSELECT_NAME                                    */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* ALERT                                            */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* GROUP_VIEW                                       */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* PB_ME_TYPE1                                      */ P(23, 22, 96, 16, 0, 0x0000, G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* PB_ME_TYPE2                                      */ P(23, 42, 96, 16, 0, 0x0000, G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* PB_ME_TYPE3                                      */ P(23, 62, 96, 16, 0, 0x0000, G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* PB_ME_TYPE4                                      */ P(23, 82, 96, 16, 0, 0x0000, G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* PB_ME_TYPE5                                      */ P(23, 102, 96, 16, 0, 0x0000, G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* TYPE_PAGE_VIEW                                   */ P(0, 66, 240, 216, 0, G(6), G(19), 0, 1, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* ORG_MEMO_SLIDING                                 */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* ORG_MEMO                                         */ P(0, 66, 240, 216, 0, G(6), G(19), 0, 1, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* MIDDLE_CENTER                                    */ P(0, 66, 240, 216, 0, G(1), G(3), 0, 0, 3, NORMAL, SHADOW, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_WORDWRAP),
    /* MBOX_SLIDING                                     */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* POPUP_SCROLL                                     */ P(0, 0, 0, 0, 0, G(4), G(68), 0, 1, VECTOR(21), NORMAL, 0, KDX_ALIGN_MIDDLE, KDX_TEXTWRAP_WORDWRAP),
    /* VAR_POPUP_SCROLL                                 */ P(0, 0, 0, 0, 0, G(4), G(68), 0, 1, VECTOR(21), NORMAL, 0, KDX_ALIGN_MIDDLE, KDX_TEXTWRAP_WORDWRAP),
    /* MENU_TEXT_MAIN                                   */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* MENU_TEXT_VALUE                                  */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* MENU_TEXT_WHEEL                                  */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* MENU_MMID_SLIDING_TEXT_VALUE                     */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* MENU_TEXT_MAIN_N2LINE_B                          */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* MENU_TEXT_POPUP                                  */ P(0, 0, 0, 0, 0, G(4), 0xF81F, 0, 0, VECTOR(21), NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* MENU_TEXT_OPTION_POPUP                           */ P(0, 0, 0, 0, 0, G(4), 0xF81F, 0, 0, VECTOR(21), NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* MENU_TEXT_OPTION_POPUP2                          */ P(0, 0, 0, 0, 0, G(4), 0xF81F, 0, 0, VECTOR(21), NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* MENU_TEXT_TODOLIST                               */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* SPIN_BOX                                         */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* FOCUS_TEXTBOX                                    */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* SHORTCUT_TEXTBOX                                 */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_1LINEPHONENUM_SHIFT_FOR_BLACK            */ P(10, 222, 230, 24, 0, G(11), 0xFFFF, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_1LINEPHONENUM_SHIFT_FOR_WHITE            */ P(10, 222, 230, 24, 0, 0x0000, 0xFFFF, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_2LINENAME_SHIFT_FOR_BLACK                */ P(0, 234, 240, 24, 0, 0xFFFF, 0x0000, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_2LINENAME_SHIFT_FOR_WHITE                */ P(0, 234, 240, 24, 0, 0x0000, 0xFFFF, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_2LINEPHONENUM_SHIFT_FOR_BLACK            */ P(0, 258, 240, 24, 0, 0xFFFF, 0x0000, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_2LINEPHONENUM_SHIFT_FOR_WHITE            */ P(0, 258, 240, 24, 0, 0x0000, 0xFFFF, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MT_1LINEPHONENUM_SHIFT_FOR_BLACK            */ P(0, 249, 240, 28, 0, 0xFFFF, 0x0000, 0, 0, 7, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MT_1LINEPHONENUM_SHIFT_FOR_WHITE            */ P(0, 249, 240, 28, 0, 0x0000, 0xFFFF, 0, 0, 7, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MT_2LINENAME_SHIFT_FOR_BLACK                */ P(0, 234, 240, 24, 0, 0xFFFF, 0x0000, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MT_2LINENAME_SHIFT_FOR_WHITE                */ P(0, 234, 240, 24, 0, 0x0000, 0xFFFF, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MT_2LINEPHONENUM_SHIFT_FOR_BLACK            */ P(0, 262, 240, 24, 0, 0xFFFF, 0x0000, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MT_2LINEPHONENUM_SHIFT_FOR_WHITE            */ P(0, 262, 240, 24, 0, 0x0000, 0xFFFF, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_1LINEPHONENUM_SHIFT_FOR_WHITE_2          */ P(10, 222, 230, 24, 0, 0x0000, 0xF81F, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_2LINENAME_SHIFT_FOR_WHITE_2              */ P(0, 234, 240, 24, 0, 0x0000, 0xF81F, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_2LINEPHONENUM_SHIFT_FOR_WHITE_2          */ P(0, 258, 240, 24, 0, 0x0000, 0xF81F, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MT_1LINEPHONENUM_SHIFT_FOR_WHITE_2          */ P(0, 249, 240, 28, 0, 0x0000, 0xF81F, 0, 0, 7, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MT_2LINENAME_SHIFT_FOR_WHITE_2              */ P(0, 234, 240, 24, 0, 0x0000, 0xF81F, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MT_2LINEPHONENUM_SHIFT_FOR_WHITE_2          */ P(0, 262, 240, 24, 0, 0x0000, 0xF81F, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_REDIALLING_MODE                             */ P(0, 0, 0, 0, 0, 0xFFFF, 0xF81F, 0, 0, 6, NORMAL, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* AOC_CALL_COST_BLACK                              */ P(0, 0, 0, 0, 0, 0xFFFF, 0xF81F, 0, 0, 6, NORMAL, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* FM_1LINE_SLIDE                                   */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 5, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* FM_1LINE_SLIDE_FOR_IDLE                          */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 5, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* SONG_TITLE_SHIFT_MAIN                            */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* ARTIST_SHIFT_MAIN                                */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* ALBUM_TITLE_SHIFT_MAIN                           */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* MPA_TITLE_SHIFT_MAIN                             */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CHARGING                                         */ P(5, 205, 230, 72, 0, 0x0000, 0xF81F, 0, 0, 6, NORMAL, OUTLINE, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_WORDWRAP),
    /* CHARGING_TOP                                     */ P(5, 205, 230, 72, 0, 0x0000, 0xF81F, 0, 0, 6, NORMAL, OUTLINE, KDX_ALIGN_TOP | KDX_ALIGN_CENTER, KDX_TEXTWRAP_WORDWRAP),
    /* CHARGING_BOTTOM                                  */ P(5, 205, 230, 72, 0, 0x0000, 0xF81F, 0, 0, 6, NORMAL, OUTLINE, KDX_ALIGN_BOTTOM | KDX_ALIGN_CENTER, KDX_TEXTWRAP_WORDWRAP),
    /* SCROLLBOX_SLIDING_LEFT                           */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* SCROLLBOX_SLIDING_CENTER                         */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* SCROLLBOX_SLIDING_RIGHT                          */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* SCROLLBOX_SCROLL_TOP                             */ P(0, 0, 0, 0, 0, G(6), G(19), 0, 1, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* SCROLLBOX_SCROLL_MIDDLE                          */ P(0, 0, 0, 0, 0, G(6), G(19), 0, 1, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* SLIDING_CALL_LOG_NAME                            */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* SLIDING_CALL_LOG_NUM                             */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* SMART_MESSAGE                                    */ P(0, 66, 240, 216, 0, G(6), G(19), 0, 1, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* SMS_OTHER_MESSAGE                                */ P(0, 66, 240, 216, 0, G(6), G(19), 0, 1, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* IDLE_POPUP_SLIDING                               */ P(0, 0, 0, 0, 5, G(8), 0x0000, 0, 0, 5, BOLD, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* IDLE_POPUP_SCROLL                                */ P(0, 0, 0, 0, 5, G(8), 0xF81F, 0, 1, VECTOR(21), NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* IDLE_SCROLL_TEXT                                 */ P(0, 0, 238, 100, 2, 0x0000, 0xF81F, 0, 1, 5, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_CENTER, KDX_TEXTWRAP_WORDWRAP),
    /* IDLE_SHIFT_TEXT_BLACK                            */ P(0, 0, 0, 20, 5, 0x0000, 0xF81F, 0, 0, 5, NORMAL, OUTLINE, KDX_ALIGN_TOP | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WORDWRAP),
    /* IDLE_SHIFT_TEXT_WHITE                            */ P(0, 0, 0, 20, 5, 0xFFFF, 0xF81F, 0, 0, 5, NORMAL, OUTLINE, KDX_ALIGN_TOP | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WORDWRAP),
    /* PB_NUM_DISPLAY_ACTIVE                            */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* PB_NUM_DISPLAY_INACTIVE                          */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* MENU_TEXT_MAIN_2DEPTH                            */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* MENU_WILD_BUTTON_FOCUS                           */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* OSD_POPUP_TITLE                                  */ P(0, 0, 0, 0, 3, 0xFFFF, 0x0000, 0, 0, 6, NORMAL, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* OSD_POPUP_MENU                                   */ P(0, 0, 0, 0, 3, G(4), 0xF81F, 0, 0, VECTOR(21), NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* CAM_TITLE_BLACK                                  */ P(0, 0, 0, 0, 3, 0x0000, 0xF81F, 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* CAM_TITLE_WHITE                                  */ P(0, 0, 0, 0, 3, 0xFFFF, 0xF81F, 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* CAM_TITLE_SKIN                                   */ P(0, 0, 0, 0, 3, T(19), 0xF81F, 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* SCROLLBOX_SCROLL_TOP_SMALL_FONT                  */ P(0, 0, 0, 0, 0, G(6), G(19), 0, 1, 2, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* ALIGN_POPUP_TITLE                                */ P(0, 0, 0, 0, 0, G(4), 0xF81F, 0, 0, VECTOR(21), NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* SETUPWIZARD_LANGUAGE                             */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* SETUPWIZARD_MENU                                 */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* SETUPWIZARD_FOCUS_ITEM                           */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* SETUPWIZARD_MENU_MSG                             */ P(20, 90, 200, 140, 0, 0xFFFF, 0xF81F, 0, 5, 5, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* MUSIC_STUDIO_SHIFT                               */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* MUSIC_STUDIO_SLIDING                             */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_1LINEPHONENUM_SHIFT_FOR_BLACK_ALS        */ P(30, 222, 210, 24, 0, G(11), 0xFFFF, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_1LINEPHONENUM_SHIFT_FOR_WHITE_ALS        */ P(30, 222, 210, 24, 0, 0x0000, 0xFFFF, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MT_1LINEPHONENUM_SHIFT_FOR_BLACK_ALS        */ P(30, 249, 210, 28, 0, 0xFFFF, 0x0000, 0, 0, 7, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MT_1LINEPHONENUM_SHIFT_FOR_WHITE_ALS        */ P(30, 249, 210, 28, 0, 0x0000, 0xFFFF, 0, 0, 7, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_2LINEPHONENUM_SHIFT_FOR_BLACK_ALS        */ P(60, 258, 180, 24, 0, 0xFFFF, 0x0000, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_2LINEPHONENUM_SHIFT_FOR_WHITE_ALS        */ P(60, 258, 180, 24, 0, 0x0000, 0xFFFF, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MT_2LINEPHONENUM_SHIFT_FOR_BLACK_ALS        */ P(60, 262, 180, 24, 0, 0xFFFF, 0x0000, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MT_2LINEPHONENUM_SHIFT_FOR_WHITE_ALS        */ P(60, 262, 180, 24, 0, 0x0000, 0xFFFF, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_1LINEPHONENUM_SHIFT_FOR_WHITE_ALS2       */ P(30, 222, 210, 24, 0, 0x0000, 0xF81F, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MT_1LINEPHONENUM_SHIFT_FOR_WHITE_ALS2       */ P(30, 249, 210, 28, 0, 0x0000, 0xF81F, 0, 0, 7, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_2LINEPHONENUM_SHIFT_FOR_WHITE_ALS2       */ P(60, 258, 180, 24, 0, 0x0000, 0xF81F, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MT_2LINEPHONENUM_SHIFT_FOR_WHITE_ALS2       */ P(60, 262, 180, 24, 0, 0x0000, 0xF81F, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_2LINENAME_SHIFT_FOR_WHITE_ALS2           */ P(60, 234, 180, 24, 0, 0x0000, 0xF81F, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MT_2LINENAME_SHIFT_FOR_WHITE_ALS2           */ P(60, 234, 180, 24, 0, 0x0000, 0xF81F, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* MATRIX_MENU_TEXT                                 */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* UCS_MAIN_THEME_TEXT                              */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* NORMAL_HORIZONTAL                                */ P(0, 64, 286, 176, 0, G(6), G(19), 0, 1, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* FBOX_FILENAME_SLIDING                            */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* FBOX_FILENAME_CENTER_SLIDING                     */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* MPV_CCD_TITLE                                    */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* MENU_TEXT_MULTI_LINE                             */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* MENU_TEXT_TAB                                    */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 4, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* MESSAGE_EDIT                                     */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_WORDWRAP),
    /* CALL_STATUS_TEXT                                 */ P(0, 0, 0, 0, 0, 0xFFFF, 0xF81F, 0, 0, 6, NORMAL, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* CALL_STATUS_TEXT_RIGHT                           */ P(0, 0, 0, 0, 0, 0xFFFF, 0xF81F, 0, 0, 6, NORMAL, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* SCROLLBOX_SCROLL_TOP_RIGHT_02                    */ P(0, 0, 0, 0, 0, G(6), G(19), 0, 1, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_WORDWRAP),
    /* PBSELECT_NUMBER_RIGHT                            */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* PBSELECT_NAME_RIGHT                              */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* MENU_TEXT_MAIN_RIGHT                             */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* SLIDING_CALL_LOG_NAME_RIGHT                      */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* ARABIC_PBNAME_SEARCH                             */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* PB_ME_TYPE1_RIGHT                                */ P(23, 22, 96, 16, 0, 0x0000, G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* PB_ME_TYPE2_RIGHT                                */ P(23, 42, 96, 16, 0, 0x0000, G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* PB_ME_TYPE3_RIGHT                                */ P(23, 62, 96, 16, 0, 0x0000, G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* PB_ME_TYPE4_RIGHT                                */ P(23, 82, 96, 16, 0, 0x0000, G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* PB_ME_TYPE5_RIGHT                                */ P(23, 102, 96, 16, 0, 0x0000, G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* MENU_TEXT_POPUP_RIGHT                            */ P(0, 0, 0, 0, 0, G(4), 0xF81F, 0, 0, VECTOR(21), NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* MENU_TEXT_MAIN_N2LINE_B_RIGHT                    */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* SCROLLBOX_SCROLL_TOP_RIGHT                       */ P(0, 0, 0, 0, 0, G(6), G(19), 0, 1, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_WORDWRAP),
    /* MENU_TEXT_MAIN_2DEPTH_RIGHT                      */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* MENU_TEXT_OPTION_POPUP_RIGHT                     */ P(0, 0, 0, 0, 0, G(4), 0xF81F, 0, 0, VECTOR(21), NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* MENU_TEXT_OPTION_POPUP2_RIGHT                    */ P(0, 0, 0, 0, 0, G(4), 0xF81F, 0, 0, VECTOR(21), NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* PB_NUM_DISPLAY_INACTIVE_RIGHT                    */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* FOCUS_LEFT_SORT                                  */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* FOCUS_RIGHT_SORT                                 */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* OSD_POPUP_MENU_RIGHT                             */ P(0, 0, 0, 0, 3, G(4), 0xF81F, 0, 0, VECTOR(21), NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* OSD_POPUP_MENU_RIGHT_1                           */ P(0, 0, 0, 0, 3, G(4), 0xF81F, 0, 0, VECTOR(21), NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* FBOX_FILENAME_SLIDING_RIGHT                      */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* SETUPWIZARD_MENU_RIGHT                           */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_WORDWRAP),
    /* MESSAGE_EDIT_RIGHT                               */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_WORDWRAP),
    /* MENU_WILD_BUTTON_FOCUS_RIGHT                     */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_TOP | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
    /* CALL_MT_1LINEPHONENUM_SHIFT_FOR_WHITE_RIGHT      */ P(0, 249, 240, 28, 0, 0x0000, 0xFFFF, 0, 0, 7, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_1LINEPHONENUM_SHIFT_FOR_BLACK_RIGHT      */ P(10, 222, 230, 24, 0, G(11), 0xFFFF, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_1LINEPHONENUM_SHIFT_FOR_WHITE_RIGHT      */ P(10, 222, 230, 24, 0, 0x0000, 0xFFFF, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_2LINEPHONENUM_SHIFT_FOR_BLACK_RIGHT      */ P(0, 258, 240, 24, 0, 0xFFFF, 0x0000, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* CALL_MO_2LINEPHONENUM_SHIFT_FOR_WHITE_RIGHT      */ P(0, 258, 240, 24, 0, 0x0000, 0xFFFF, 0, 0, 6, BOLD, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_RIGHT, KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP),
    /* MYTHEME_FOR_CENTER_ALIGN                         */ P(0, 0, 0, 0, 0, T(3), G(1), 0, 0, 6, NORMAL, 0, KDX_ALIGN_MIDDLE | KDX_ALIGN_CENTER, KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP),
};

// USSD notifications share the USSD preset.
constexpr std::array<const t_DspTextExtInfo*, NB_DSPTEXT_EXTINFO_INDEX> make_table() {
  std::array<const t_DspTextExtInfo*, NB_DSPTEXT_EXTINFO_INDEX> t{};
  for (size_t i = 0; i < t.size(); ++i) t[i] = &ka_Presets[i];
  t[DT_EXTINFO_USSD_NOTIFY] = &ka_Presets[DT_EXTINFO_USSD];
  return t;
}
constexpr auto ka_Table = make_table();

u32 lk_ResolveColor(u32 c) {
  if ((c & LK_COLOR_GLOBAL_MASK) != 0) return lk_GetGlobalColor(u16(c & 0xFFFF));
  if ((c & LK_COLOR_THEME_MASK) != 0) return lk25_2GetColorSkin(u16(c & 0xFFFF));
  return c;
}

}  // namespace

const t_DspTextExtInfo* const ga_DspTextExtInfoTable[NB_DSPTEXT_EXTINFO_INDEX] = {
#define R(i) ka_Table[i]
    R(0), R(1), R(2), R(3), R(4), R(5), R(6), R(7), R(8), R(9), R(10), R(11),
    R(12), R(13), R(14), R(15), R(16), R(17), R(18), R(19), R(20), R(21), R(22), R(23),
    R(24), R(25), R(26), R(27), R(28), R(29), R(30), R(31), R(32), R(33), R(34), R(35),
    R(36), R(37), R(38), R(39), R(40), R(41), R(42), R(43), R(44), R(45), R(46), R(47),
    R(48), R(49), R(50), R(51), R(52), R(53), R(54), R(55), R(56), R(57), R(58), R(59),
    R(60), R(61), R(62), R(63), R(64), R(65), R(66), R(67), R(68), R(69), R(70), R(71),
    R(72), R(73), R(74), R(75), R(76), R(77), R(78), R(79), R(80), R(81), R(82), R(83),
    R(84), R(85), R(86), R(87), R(88), R(89), R(90), R(91), R(92), R(93), R(94), R(95),
    R(96), R(97), R(98), R(99), R(100), R(101), R(102), R(103), R(104), R(105), R(106), R(107),
    R(108), R(109), R(110), R(111), R(112), R(113), R(114), R(115), R(116), R(117), R(118), R(119),
    R(120), R(121), R(122), R(123), R(124), R(125), R(126), R(127), R(128), R(129), R(130), R(131),
    R(132), R(133), R(134), R(135), R(136), R(137), R(138), R(139), R(140), R(141), R(142), R(143),
    R(144), R(145), R(146), R(147), R(148), R(149), R(150), R(151), R(152), R(153), R(154), R(155),
#undef R
};

void lk_GetDspTextExtInfo(t_DspTextExtInfo* p, u8 index) {
  if (p == nullptr) return;
  if (index < NB_DSPTEXT_EXTINFO_INDEX) {
    *p = *ga_DspTextExtInfoTable[index];
    if (index == DT_EXTINFO_SAT_INPUT_TXT) p->TotalPos.h = s16(216 - gv_StEditorLineNum);
  }
  p->BG_Color = lk_ResolveColor(p->BG_Color);
  p->TXT_Color = lk_ResolveColor(p->TXT_Color);
}

u32 lk_GetGlobalColor(u16 i) {
  switch (i) {
    case 0: return gv_ColorMenuUnfocusBG;
    case 1: case 21: return gv_ColorMenuFocusBG;
    case 2: return lk25_5GetUCSColor(UCS_FOCUS_FONT, 0, 0);
    case 3: return gv_ColorValueBG;
    case 4: return lkwdg3_53GetWidgetColor(LKWDG_POPUP_LIST_TEXT);
    case 5: return PB_MainBackColor;
    case 6: return SmsMessageTextColor;
    case 7: return lk25_8GetUCSColorReverse(UCS3_POPUPBG, 95, 0, true);
    case 8: case 9: return lkwdg3_53GetWidgetColor(LKWDG_POPUP_FOCUSED_LIST_TEXT);
    case 10: return lkwdg3_53GetWidgetColor(LKWDG_FOCUSED_NORMAL_FOCUS_TEXT);
    case 11:
      return lkwdg3_54IsUserCreatedTheme() ? lkwdg3_53GetWidgetColor(LKWDG_POPUP_LIST_TEXT)
                                           : lk25_5GetUCSColor(UCS3_POPUPLISTFONT, 0, 0);
    case 12: return lkwdg3_53GetWidgetColor(LKWDG_NORMAL_FOCUS_OUTLINE);
    case 13: return 0xFFFF;
    case 14: return lk25_5GetUCSColor(UCS_UNFOCUS_FONT, 0, 0);
    case 15: return lk25_8GetUCSColorReverse(UCS3_FOCUSEDLISTFONT, 90, 0, true);
    case 16: return lk25_8GetUCSColorReverse(UCS3_POPUPFOCUS, 95, 0, true);
    case 17: return lk25_5GetUCSColor(UCS3_LISTFONT, 0, 0);
    case 18: case 19: return ga_SkinColor[1];
    case 60: case 61: return ga_SkinColor[44];
    case 62: return ga_SkinColor[45];
    case 63: case 64: return ga_SkinColor[47];
    default: break;
  }
  if (i == 20 || (i >= 22 && i <= 59) || (i >= 65 && i <= 117)) return ga_SkinColor[i - 17];
  if ((i >= 118 && i <= 167) || (i >= 178 && i <= 338)) return ga_SkinColor[i - 7];
  return ListNormalColor;
}
