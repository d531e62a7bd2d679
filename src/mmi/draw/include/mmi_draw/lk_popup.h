// Popups: the boxes a screen opens over itself to confirm, ask, report or notify, the
// popup frame they are drawn in, the pieces of that frame, the date and time input
// screen, and the tone, vibration, key-lock and backlight preparation of a report.
//
// Geometry (portrait / landscape): every popup is 240 wide at x 0 / 244 wide at x 38; its
// text box starts at x 7 / 53 and is 226 / 214 wide; text lines are 21 pixels high; the
// portrait soft-key band at the bottom of the screen is 38 high. A text of more lines than
// 7 / 6 is shown as its first 7 / 6 lines and the call answers 1 (it needs scrolling).
//
// The fog state and the rectangle of the last popup belong to the running context (the
// routing stage's saved one while the look is inside the routing stage). User-interface
// task only.
#pragma once

#include "base/types.h"
#include "mmi_draw/lk_prim.h"

enum ReportType_t : u8 {
  REPORTTYPE_NONE = 0, REPORTTYPE_INFO = 1, REPORTTYPE_SAVE = 2, REPORTTYPE_DELETE = 3, REPORTTYPE_CONFIRM = 4,
  REPORTTYPE_WARNING = 5, REPORTTYPE_ERROR = 6, REPORTTYPE_SS = 7, REPORTTYPE_SS_STATUS = 8, REPORTTYPE_PROCESS = 9,
  REPORTTYPE_LOW_BATTERY = 10, REPORTTYPE_LOCKED = 11, REPORTTYPE_UNLOCKED = 12, REPORTTYPE_KEYLOCK_TYPE1 = 13,
  REPORTTYPE_KEYLOCK_TYPE2 = 14, REPORTTYPE_KEYLOCK = 15, REPORTTYPE_KEYUNLOCK = 16, REPORTTYPE_CHANGE = 17,
  REPORTTYPE_TIME_OUT = 18, REPORTTYPE_ALARM = 19, REPORTTYPE_QUESTION = 20, REPORTTYPE_NOICON = 21,
  REPORTTYPE_SETUPWIZARD = 22, REPORTTYPE_ALARM_SNOOZE = 23, REPORTTYPE_FULLY_CHARGED = 24,
};
constexpr u8 REPORTTYPE_MASK = 63;
enum t_PopupFoggy : u8 { POPUP_FOGGY_NONE = 0, POPUP_FOGGY_WITHOUT_SOFTKEY = 1, POPUP_FOGGY_ALL = 2 };

extern u8 v_CurrentReportType;  // the type of the last report prepared

// ---- the context's popup state -------------------------------------------------------------------------
u8 lk_GetPopupFoggy();
void lk_SetPopupFoggy(u8 v_State);
void lk_GetPopupPosition(Position_t* p_Pos);
void lk_SetPopupPosition(const Position_t* p_Pos);

// ---- the frame and its pieces ----------------------------------------------------------------------------
// Dims what lies behind by the fog state, keeps the rectangle, draws the title band (or the
// plain top band for an empty title), the body and the bottom band. Labels are cut to 60
// characters.
void lk_DrawPopup(const Position_t* p_PopupPos, const char* p_Title, const char* pskl, u16 Icon_skl,
                  const char* pskr, u16 Icon_skr, bool_t FoggyDsp);
void lk_DrawPopupTitleBG(s16 x, s16 y, s16 w, s16 h, u8 v_ScreenId);
void lk_DrawPopupTopBG(s16 x, s16 y, s16 w, s16 h, u8 v_ScreenId);
void lk_DrawPopupBodyBG(s16 x, s16 y, s16 w, s16 h, u8 v_ScreenId);
void lk_DrawPopupBottomBG(s16 x, s16 y, s16 w, s16 h, u8 v_ScreenId);
// The image background of a built-in theme's popup over the rectangle (the body's painter).
void lk_DrawImagePopupBG(s16 x, s16 y, s16 w, s16 h, u8 v_ScreenId);

// ---- popups -------------------------------------------------------------------------------------------------
// The icon a report type shows, by the theme's animated-icon type; 0 for REPORTTYPE_NOICON.
u16 lkwdg_GetPopupIconIndex(u8 v_Type);
u8 lkwdg_CheckKeylockReportType(u8 v_Type);  // 1 for the key-lock types 13 to 16
// The confirm and question popup: 1 when the text needs scrolling.
u8 Reg_Draw_Confirm(u8 v_Type, const char* p_Title, const char* pskl, u16 Icon_skl, const char* pskr, u16 Icon_skr,
                    const char* p_Text, u8 v_Refresh);
// The report popup: 1 when the text needs scrolling. A null text has no lines.
u8 DisplayReport(u8 v_Type, const char* p_Text);
// The same, playing the report's tone first when v_WithTone is 1.
u8 lk_DisplayReport(u8 v_Type, const char* p_Text, u8 v_Ignored1, u8 v_Ignored2, u8 v_WithTone);
// Up to three texts joined by line feeds into one report.
constexpr u32 LK_REPORT_JOIN_SIZE = 2056;
constexpr u32 LK_REPORT_JOIN_CUT = 684;  // a first text longer than 683 characters is cut here
void lk_JoinReportText(char (&out)[LK_REPORT_JOIN_SIZE], const char* p_Text1, const char* p_Text2, const char* p_Text3);
u8 DisplayReportMore(u8 v_Type, const char* p_Text1, const char* p_Text2, const char* p_Text3);
// A notice: a report with the caller's soft keys, its text not limited in lines.
void lk_DisplayNotice(u16 v_Image, const char* p_Text, const char* pskl, u16 Icon_skl, const char* pskr,
                      u16 Icon_skr);
// The tone, vibration, key-lock and backlight preparation of a report (before it is drawn).
void lkwdg_PresetPopup(u8 v_Type);

// ---- the date and time input screen -------------------------------------------------------------------------
extern u8 DateTimeInputTitle;  // 0 the timer title, 1 the go-to-date title, else none
// type 0 date, 1 time, 2 date digits; DspMode 0 draws the popup and its frame first.
void DisplayDateTimeInput(const char* InputStr, u8 v_Type, u8 DspMode);

// The popups' data at their power-on values (the drawing's initialiser).
void lk_InitPopupData();
