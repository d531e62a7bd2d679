// The indicator line: the 23-pixel strip at the top of the screen with the status icons.
//
// Any part of the phone sets an indicator's state (off, on, flashing) and image step by its
// index. Four icons stand at fixed places (signal, packet data or secure page, profile,
// battery); the event icons share the room between the packet-data icon and the profile
// icon: the view zone shows at most one icon of each priority, right-aligned against the
// profile icon with the newest leftmost, and what does not fit waits in a queue sorted by
// priority. Flashing icons step once a second on the look timer TIMER_INDICATOR_FLASH.
//
// The line is drawn when the running context shows the main indicator line or when its
// title carries it (the second indicator); each context installs the functions that draw
// the line's background, its signal area and its time area.
//
// Users: the screen scripts, the title, the idle screen and every application that shows a
// status. User-interface task only.
#pragma once

#include "base/types.h"
#include "mmi_draw/lk_prim.h"

enum SoftIcon_t : u8 {
  LK_IND_RSSI, LK_IND_OFFHOOK, LK_IND_NOCALL, LK_IND_ALARM, LK_IND_SOS, LK_IND_SMS_FULL, LK_IND_MMS_FULL,
  LK_IND_EMAIL_FULL, LK_IND_MMS_ING, LK_IND_EMAIL_ING, LK_IND_SMS, LK_IND_MMS, LK_IND_EMAIL, LK_IND_EMN,
  LK_IND_VVM_ING, LK_IND_VVM, LK_IND_VVM_FULL, LK_IND_VOICEMAIL, LK_IND_DIVERT, LK_IND_SYNCML, LK_IND_BLUETOOTH,
  LK_IND_IRDA, LK_IND_GPRS, LK_IND_SECUREPAGE, LK_IND_ZONE, LK_IND_T_FLASH, LK_IND_MUSIC, LK_IND_DB_REBUILD,
  LK_IND_FM_RADIO, LK_IND_BATTERY, LK_IND_ROAM, LK_IND_PHONE_PROFILES, LK_IND_PUSH, LK_IND_PUSH_FULL, LK_IND_OTA,
  LK_IND_OTA_FULL, LK_IND_ANSWERING_MACHINE, LK_IND_JAVA_BACKGROUND,
  NB_INDICATOR  // 38
};
constexpr u8 LK_IND_STATE_OFF = 0, LK_IND_STATE_ON = 1, LK_IND_STATE_FLASH = 2;
constexpr u32 LK_FATAL_INDICATOR_INDEX = 0x8608010b;  // a state or step query past the last indicator
constexpr s16 LK_INDICATOR_HEIGHT = 23;

// One image step: w x 23 RGB565 pixels (little-endian, 0xF81F transparent), or null.
struct t_Lkwdg_IndicatorInfo {
  u8 b_IsFixed;       // exactly 1: a fixed place
  u8 v_Priority;
  u8 v_SubPriority;
  s8 v_Dummy8;
  s16 v_VerticalX;    // x on the portrait screen
  s16 v_HorizontalX;  // x on the rotated screen
  s16 v_Width;
  s16 v_Dummy16;
  const u8* const* pp_Image;  // one per step
  u32 v_NbImage;
};
extern const t_Lkwdg_IndicatorInfo gs_Lkwdg_IndicatorInfoTbl[NB_INDICATOR];

struct t_Indicator_Element {
  u8 v_State;     // 0 off, 1 on, 2 flashing
  u8 v_NbStep;
  u8 v_CurStep;   // the image shown
  u8 v_FlashStep; // the steps a flashing indicator cycles through
};
extern t_Indicator_Element gs_Lkwdg_IndicatorTbl[NB_INDICATOR];

struct t_Lkwdg_MovableIndicatorInfo {
  s16 v_ViewZoneFreeWidth;
  u8 v_ViewZoneNumberOfIndicators;
  u8 v_QueueZoneNumberOfIndicators;
  u8 s_ViewZone[NB_INDICATOR];   // shown, in insertion order
  u8 s_QueueZone[NB_INDICATOR];  // waiting, by priority
};
extern t_Lkwdg_MovableIndicatorInfo gs_Lkwdg_MovableIndicator;
extern bool gb_Lkwdg_DisplayingIndicator;

enum t_IndicatorFuncType : u8 {
  LK_INDICATOR_FUNC_BACKGROUND = 0, LK_INDICATOR_FUNC_RSSI_AREA = 1, LK_INDICATOR_FUNC_TIME_AREA = 2,
};

// ---- states ----------------------------------------------------------------------------------------------
void lk_SetIndicator(u8 v_IndicatorId, u8 v_State, u8 v_CurStep, u8 v_FlashStep);
void lkwdg08_SetIndicator(u8 v_IndicatorId, u8 v_State, u8 v_CurStep, u8 v_FlashStep);
// An index of 38 or more is a fatal report (0x8608010b); the answer is then 0.
u8 lk_GetIndicatorState(u8 v_IndicatorId);
u8 lk_GetIndicatorStep(u8 v_IndicatorId);
bool lkwdg08_CheckFlashIndicatorExistence();
s16 lkwdg08_GetViewZoneWidth();

// ---- flags of a context (null: the running one) ----------------------------------------------------------
struct t_me;
void lk_SetIndicatorFlag(t_me* p_me, u8 v_MainFlag, u8 v_SubFlag);  // 255 leaves a flag unchanged
void lk_Set2ndIndicatorFlag(t_me* p_me, u8 v_Flag, u8 v_Type);
u8 lk_Get2ndIndicatorType(u8 v_TitleType);
void lkwdg08_SetIndicatorFunc(u8 v_FuncType, void* p_Func);

// ---- drawing ---------------------------------------------------------------------------------------------
void lk_DisplayIndicator(u8 v_DisplayMain, u8 v_DisplaySub);
void lkwdg08_DisplayIndicator(bool b_IsWithAdjustment, bool b_IsInvalid, u8 v_DisplayMain, u8 v_DisplaySub);
void lk_PreviewDisplayIndicator();
void lk_Display2ndIndicator();
// One flash tick (the expiry of TIMER_INDICATOR_FLASH).
void lk_FlashIndicator();
void lk_Flash2ndIndicator();
void lkwdg08_FlashIndicator();

// Area functions a context installs.
void lkwdg08_DisplayIndicatorBackgroundNormal(const Position_t* p_Pos);
void lkwdg08_DisplayIndicatorBackgroundIdleNormal(const Position_t* p_Pos);
void lkwdg08_DisplayIndicatorBackgroundIdlePreview(const Position_t* p_Pos);
void lkwdg08_DisplayIndicatorTimeNormal(const Position_t* p_Pos);
void lkwdg08_DisplayIndicatorTimeIdle(const Position_t* p_Pos);

// The states at power-on: every indicator off but the signal, the running context's flags
// cleared (the look's initialiser).
void lk_InitIndicator();
