// The idle screen: what the phone shows when nothing else runs, composed in three screen
// buffers and shown on screen 0.
//
//   buffer 1  the wallpaper (the idle animation draws its frame there)
//   buffer 3  the composition over the wallpaper, by the alpha plane: indicators, the clock
//             band, the calendar grid, the popup band and the panels
//   buffer 6  the idle texts: network lines, soft keys, date and time, calendar numbers;
//             a pixel of 0 is empty and shows what lies below
//
// IdleDisplay writes the text lines and soft keys, lk_DisplayIdleBG the clock band, the
// dates and the calendar; lk_IdleShowComposition lays buffer 3 over the wallpaper and the
// texts over both onto screen 0 and asks for the refresh. The idle popups (missed events
// by recency), the month calendar, the clocks in their styles and themes and the power-on
// greeting are here too.
//
// User-interface task only.
#pragma once

#include "apps_settings/datesystem.h"
#include "base/types.h"
#include "mmi_draw/lk_date.h"
#include "mmi_core/lk_menu_mcc.h"  // the shortcut bar gs_MyMenu
#include "mmi_draw/lk_prim.h"

// ---- composition and text lines -----------------------------------------------------------------
constexpr u16 LK_IDLE_LINE_PITCH = 20;
constexpr u8 LK_IDLE_MAX_LINES = 5;
// The line flags, in their order of drawing.
constexpr u32 LK_IDLE_LINE_SPN = 0x1, LK_IDLE_LINE_PLMN = 0x2, LK_IDLE_LINE_CREDIT = 0x4, LK_IDLE_LINE_CB = 0x8,
              LK_IDLE_LINE_STK = 0x10000;
// The look flags the idle screen reads.
constexpr u32 LK_FLAG_CB_ACTIVE = 0x20, LK_FLAG_CB_SHOW = 0x100000, LK_FLAG2_STK_IDLE_TEXT = 0x10000;

extern u8 gv_StIdleTextDisplay;   // set while the SIM-toolkit idle text takes a line
extern char ga_StIdleText[128];   // the SIM-toolkit idle text (UTF-8), empty for none
extern char ga_DateString[40], ga_DateString2[40];
extern char ga_TimeString[21];

void IdleDisplay();
void IdleDisplayOneLine(s16 yPos, u16 textStyle, const char* textString, u8 textFont, u32 textColor, u8 displayflag);
void lkwdg11__100DisplayPlmnIdle(const Position_t* p_Pos, u16 v_text_style, u8 v_Font);
void idle_SK_part();
void lk_DisplayIdleBG();
// Whether look state `v_State` (the running script's state) counts as the idle screen.
bool lk_IsIdleState(u8 v_State);
bool lkwdg11_CheckIdleActiveAPP(u16* v_ValidHeight);
bool lk_TangorHS();
// The drawing of the idle animation instruction: the wallpaper frame into buffer 1 (when
// `redraw`), the text lines, the clock band, the first panel that applies, then the whole
// composition shown.
void lk_IdleCompose(bool redraw);
// Buffer 3 over the wallpaper of buffer 1 and the texts of buffer 6 over both, onto screen 0,
// and the refresh of the whole screen.
void lk_IdleShowComposition();
// The lines the last IdleDisplay collected and drew (for the tests): flags and y positions.
struct t_IdleLines {
  u8 v_Count;
  u32 a_Flag[LK_IDLE_MAX_LINES];
  s16 a_Y[LK_IDLE_MAX_LINES];
  s16 v_Top, v_Bottom;
};
const t_IdleLines* lk_GetIdleLines();
// Writes a text into its box as the text window does: format 0x04 centres, 0x100 aligns
// right (mirrored in a right-to-left language), 0x20 outlines; vertically centred. Font
// 0xF00 | n is the vector font of n pixels. With digits, ASCII digits become Arabic-Indic
// where the language shows them so. Screen 6 takes black as 0x0020 (0 is empty there).
void lk_IdleWrite(const char* text, const Position_t& box, u16 font, u16 format, t_ColorMain colour, u8 screen,
                  bool digits);


// ---- the default wallpapers ---------------------------------------------------------------------
constexpr u8 LK_NB_DEFAULT_WALLPAPERS = 3;
constexpr u8 LK_WALLPAPER_RANDOM = 21;
extern u8 gv_wallpaper;      // 0..2 a default wallpaper, 21 a random one, 22 the saved one, 26 none
extern u8 gv_IdleIndex;      // the default wallpaper the random choice shows
// Draws wallpaper `index` into buffer 1 (a default one, the saved animation's current frame,
// or black for none).
void lk_DrawWallpaper(u8 index);

// ---- clocks -----------------------------------------------------------------------------------------
struct t_IdleThemeClock {
  u8 v_TextScreenLCD, v_IconScreenLCD, v_IconAnimateLCD, v_Direction, v_Visable, v_Idle;
};
constexpr u8 MAINMENU_CUSTOM_SET = 255;
extern u8 gv_lkwdgIdleClockAnimationIndex;
extern Time_t gs_IdleTime;
extern u8 gv_IdleClockRefresh;
void IdleDisplayDateTime(u16 textStyle, const char* textString, const char* textString2, u8 textFont, u16 v_StartY,
                         u8 v_DateScreenID, u8 v_TimeScreenID);
void lkwdg_198DisplayCustomClockTheme();
void lkwdg_197DisplayDualClockTheme();
void lkwdg11_199DisplayIdleClockFuncAsSEG(u16 v_Index, bool v_Visable);
void lkwdg11_200DispalyIdleClockTheme(u16 v_Index, t_IdleThemeClock* p_IdleThemeClock);
void lkwdg11_IdleClockStyle(t_IdleThemeClock* p_IdleThemeClock);
void lkwdg11_IdleClockChangeable(t_IdleThemeClock* p_IdleThemeClock);
void lkwdg11_IdleClockStyleTime(u8 v_TextLcd);
void lkwdg11_IdleClockStyleTimeClear(Position_t s_PosDate, Position_t s_PosTime, u8 v_TextLcd);
void lkwdg11_IdleClockStyleFont(const char* p_String, const Position_t* p_Pos, u16 v_FontSize, u16 v_FontStyle,
                                t_ColorMain v_Color, u8 v_TextLcd);
void lkwdg11_ClearIdleClockTextLCD(const t_IdleThemeClock* p_IdleThemeClock);
void lkwdg11_195ResetIdleClockTime();
// The two texts of a theme clock (date and time) as IdleClockStyleTime builds them.
void lkwdg11_IdleClockStyleTexts(char* p_Date, u16 v_DateSize, char* p_Time, u16 v_TimeSize);

// ---- idle popups --------------------------------------------------------------------------------------
constexpr u8 NB_MAX_IDLE_POPUP_ID = 11, NB_IDLE_POPUP_ID = 8, LK_IDLE_POPUP_MAX_SHOWN = 6;
enum t_IdlePopupElementIdex : u8 {
  IDLE_POPUP_CALL = 0, IDLE_POPUP_VOICE, IDLE_POPUP_MESSAGES, IDLE_POPUP_EMAIL, IDLE_POPUP_PUSH,
  IDLE_POPUP_SCHEDULE, IDLE_POPUP_VVM = 7,
};
struct t_IdlePopupCommonData {
  u16 v_Count;
  u16 v_Flag;
  Date_t s_Date;
  Time_t s_Time;
  char a_Name[101];
};
union t_IdlePopupData {
  t_IdlePopupCommonData s_CommonData;
};
struct t_IdlePopupElement {
  u8 v_Priority;  // 0 not stored, else the list position plus one (1 the most recent)
  t_IdlePopupData s_Data;
};
struct t_IdlePopup {
  u8 v_DisplayFlag, v_NbPopup, v_CurPopup, v_FirstDspPopup, v_NbDspPopup;
  t_IdlePopupElement a_IdlePopupElement[NB_MAX_IDLE_POPUP_ID];
};
extern t_IdlePopup gs_IdlePopup;
struct mcc_s;
typedef void (*t_IdlePopupDisplayFunc)(const Position_t* p_Pos, const t_IdlePopupData* p_Data);
struct t_IdlePopupFuncTable {
  t_IdlePopupDisplayFunc p_DisplayFunc;
  const mcc_s* p_Mcc;
};
extern const t_IdlePopupFuncTable ga_IdlePopupFuncTable[NB_MAX_IDLE_POPUP_ID];
// Results of lk_MoveIdlePopup.
constexpr u8 LK_POPUP_NONE = 0, LK_POPUP_MOVED = 1, LK_POPUP_SELECT = 2, LK_POPUP_REMOVED = 3, LK_POPUP_CLOSED = 4,
             LK_POPUP_LEAVE = 5;
void lk_InitIdlePopup(t_IdlePopup* p);
void lk_SetIdlePopup(t_IdlePopup* p, u8 v_PopupID, const t_IdlePopupData* p_Data);
void lk_UpdateIdlePopup(t_IdlePopup* p, u8 v_PopupID, const t_IdlePopupData* p_Data);
void lk_CloseIdlePopup(t_IdlePopup* p, u8 v_PopupID);
void lk_ExitIdlePopup(t_IdlePopup* p);
u8 lk_GetCurPopupID(const t_IdlePopup* p, u8 v_Position);
u8 lk_MoveIdlePopup(t_IdlePopup* p, u8 key);
const mcc_s* lk_TransferIdlePopup(t_IdlePopup* p);
void lk_DisplayIdlePopup(t_IdlePopup* p, u8 v_Invalidate);
void lk_DisplayIdlePopupCommon(const Position_t* p_Pos, const char* p_Text1, const char* p_Text2, const char* p_Text3);
void lk_DisplayIdlePopupMissCall(const Position_t* p_Pos, const t_IdlePopupData* p_Data);
void lk_DisplayIdlePopupMessages(const Position_t* p_Pos, const t_IdlePopupData* p_Data);
// What the last body drew (for the tests): its three texts.
struct t_IdlePopupBody {
  char a_Text[3][128];
};
const t_IdlePopupBody* lk_GetIdlePopupBody();
extern u8 gv_CurrentReceiveMsgForIdlePopup;  // 1 a short message arrived last, 2 a multimedia one

// ---- idle calendar --------------------------------------------------------------------------------------
enum e_IdleCalendarStatus : u8 {
  IDLE_CALENDAR_STATUS_UNABLE = 0, IDLE_CALENDAR_STATUS_INITIALIZING, IDLE_CALENDAR_STATUS_MAKING,
  IDLE_CALENDAR_STATUS_READY,
};
struct t_IdleCalendar {
  u8 v_Status;
  Date_t s_CurDate;
  u8 a_Events[32];
  u8 v_DaysOfCurMonthByDateSystem;
  u8 v_StartWeekdayByDateSystem;
  Date_t s_CurDateByDateSystem;
};
extern t_IdleCalendar gs_IdleCalendar;
extern u8 gv_IdleCalendarOn;
bool lk_IsIdleCalendarOn();
void lk_DisplayIdleCalendar(t_IdleCalendar* p_IdleCalendar);
void lk_DisplayIdleCalendarHolic(t_IdleCalendar* p_IdleCalendar);
void lk_DisplayIdleCalendarPreview(t_IdleCalendar* p_IdleCalendar);
// The month the vertical grid shows (for the tests and the preview): days, the column of
// day 1, the first and last week numbers, the rows and today's day in the date system.
struct t_IdleMonth {
  u16 v_Year;
  u8 v_Month, v_Days, v_FirstColumn, v_Rows, v_Today;
  u16 v_FirstWeek, v_LastWeek;
};
t_IdleMonth lk_IdleCalendarMonth(t_IdleCalendar* p_IdleCalendar);
// The week-number column's height for a number of rows, and the number written on row r.
s16 lk_IdleCalendarWeekColumnHeight(u8 v_Rows, bool v_Compact);
u16 lk_IdleCalendarWeekOfRow(u16 v_First, u16 v_Last, u8 v_Rows, u8 v_Row);

// The idle screen's data at power-on (the drawing's initialiser runs it).
void lk_InitIdleData();

// ---- power-on texts ------------------------------------------------------------------------------------
void Init_popup_draw(const char* disp_msg);
void SPN_Display();
void ONS_Display();
void GreetingDisplay(bool MainLCD, bool SubLCD);
bool chk_oneline_plmn_display(const char* ons_string);
