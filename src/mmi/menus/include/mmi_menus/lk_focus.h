// The focus forms: a screen of stacked items (input, spin, check, text, image, user, scroll,
// menu and composer boxes) that an application describes while its display-form instruction
// runs. The library lays the items out in one column inside the form's rectangle, keeps a
// window of them around the current item, draws them, moves the cursor on keys and keeps or
// gives back the whole form when another screen interrupts it.
//
// The form on screen is the one record gs_DspFocus; a form the user left lives on as a whole
// copy in a menu-stack entry or in a stored context. All calls run in the user-interface
// process; nothing is locked.
//
// Per-kind work goes through the constant table ga_FocusFuncTable, one row per kind with its
// name for the trace. A kind whose entries are not part of the image has a row without
// entries and answers as an unknown kind does: nothing is drawn, made or kept, and its check
// reports no change.
//
// Results, not exceptions: a null form, an index not below v_NbFocus or an item of another
// kind makes an operation do nothing.
#pragma once

#include "base/types.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_draw/lk_prim.h"
#include "mmi_menus/lk_menu.h"

// ---- kinds, hide states, modes ----------------------------------------------------------------------
typedef u16 t_FocusType;
enum : u16 {
  LK_FOCUS_TYPE_NONE = 0, LK_FOCUS_TYPE_INPUT_BOX, LK_FOCUS_TYPE_SPIN_BOX, LK_FOCUS_TYPE_CHECK_BOX,
  LK_FOCUS_TYPE_TEXT_BOX, LK_FOCUS_TYPE_IMAGE_BOX, LK_FOCUS_TYPE_USER_BOX, LK_FOCUS_TYPE_SCROLL_BOX,
  LK_FOCUS_TYPE_MENU_BOX, LK_FOCUS_TYPE_COMPOSER_BOX, NB_LK_FOCUS_TYPE = 9
};
constexpr u8 LK_FOCUS_HIDE_NONE = 0, LK_FOCUS_HIDE_DIMMED = 1, LK_FOCUS_HIDE_READONLY = 2, LK_FOCUS_HIDE_UNFOCUSABLE = 3,
             LK_FOCUS_HIDE_REMOVED = 4;
typedef u8 t_FocusTypeMode;
constexpr u8 LK_FOCUSMODE_NORMAL = 0, LK_FOCUSMODE_SETUPWIZARD = 1, LK_FOCUSMODE_SETUPWIZARD_WORLDTIME = 2,
             LK_FOCUSMODE_MASK = 15;
// Directions of lk_CalculateNbDspFocus (the volume keys' codes).
constexpr u16 LK_FOCUS_BACKWARD = 18, LK_FOCUS_FORWARD = 19;
constexpr u16 NB_LK_FITEM = 66;
// The form moves of lk_MoveFocus.
constexpr u8 LK_FOCUS_MOVE_NONE = 0, LK_FOCUS_MOVE_CHANGED = 1, LK_FOCUS_MOVE_TAP = 2, LK_FOCUS_MOVE_CONSUMED = 5;

// ---- records -----------------------------------------------------------------------------------------
// The kinds' own records; each kind adds its member as it joins the image.
union t_FocusItem {
  u8 v_None;
};

struct t_FocusData;
typedef void (*t_GetFocusDataFunc)(void* p_Item, u16 v_Index);

struct t_FocusData {
  u16 v_FocusType;     // LK_FOCUS_TYPE_*
  u16 v_FocusStartY;   // top of the item in the whole column, pixels (computed)
  u16 v_FocusOffsetY;  // pixels hidden above the window when it is the first, cut item (computed)
  u16 v_FocusHeight;
  u8 v_HideState;      // LK_FOCUS_HIDE_*
  t_FocusItem s_FocusItem;
  t_GetFocusDataFunc p_GetFocusDataFunc;
  u8 v_LineOff;
  u16 v_FocusGroupID;  // items drawn on one background; 0xFFFF none
  u8 v_MultiFocusID;   // two adjacent items with one id share a row; 0xFF none
  bool v_FocusBGState; // the focus background behind the current item
};

struct t_FocusDspSoftkeyData {
  char* p_LeftText;
  u16 v_LeftIcon;
  char* p_RightText;
  u16 v_RightIcon;
  char* p_CenterText;
  u16 v_CenterIcon;
};
// The two-tab header strip (drawn by the menu box's work; kept and freed by the form).
struct t_FocusDspTapMenuData {
  u8 v_DisplayType;
  char* p_LeftText;
  char* p_RightText;
  const t_mcc* p_TapMcc;
};

struct t_DspFocus;
typedef void (*t_FocusFunc)(t_DspFocus* p_Focus);
typedef void (*t_MoveFocusFunc)(t_DspFocus* p_Focus, u16 v_Key, u8* p_Result);
typedef void (*t_SelectFocusFunc)(t_DspFocus* p_Focus, u16 v_Key);
typedef u8 (*t_UserFocusFunc)(t_DspFocus* p_Focus, u16 v_Key);
typedef void (*t_EventFocusFunc)(t_DspFocus* p_Focus);
typedef void (*t_SaveFocusFunc)(t_DspFocus* p_Focus, const t_mes* p_Saved);
typedef const t_mcc* (*t_UserSelectOptFocusFunc)(t_DspFocus* p_Focus, u16 v_Index);

struct t_DspFocus {
  u16 v_NbFocus;
  u8 v_SG;
  u16 v_FocusID;
  t_FocusData* p_FocusData;  // owned, v_NbFocus records
  Position_t s_TotalPos;
  Position_t s_FocusPos;      // the item column (make)
  Position_t s_ScrollbarPos;  // (make)
  kdxScrollbar_t s_Scrollbar; // counts in pixels
  u8 v_ScrollbarType;
  u16 v_NbDspFocus;           // item slots of the window from v_FirstDspFocusIndex
  u16 v_FirstDspFocusIndex;
  u16 v_CurFocusIndex;
  bool v_FocusSelect;
  bool v_FocusReturn;         // restored by a return: building calls change nothing
  bool v_FocusChange;         // the check of changes reports a change without asking the items
  const t_mcc* p_ReturnMcc;
  u8 v_SaveContextCause;      // LK_SAVE_CTX_*
  t_FocusFunc p_PreFocusFunc;
  u32 v_MoveKeyFilter;
  t_MoveFocusFunc p_MoveFocusFunc;
  const t_mcc* p_MoveFocusMcc;
  u32 v_SelectKeyFilter;
  t_SelectFocusFunc p_SelectFocusFunc;
  u32 v_BackKeyFilter;
  u32 v_ExitKeyFilter;
  u32 v_UserKeyFilter;
  u32 v_MuteKeyFilter;
  t_UserFocusFunc p_UserFocusFunc;
  t_EventFocusFunc p_EventFocusFunc;
  t_mes s_SaveEvent;
  t_SaveFocusFunc p_SaveFocusFunc;
  t_SaveFocusFunc p_RestoreFocusFunc;
  const t_mcc* p_RestoreFocusMcc;
  t_MenuDestroyFunc p_DestroyFocusFunc;
  const t_mcc* p_DestroyFocusMcc;
  t_FocusTypeMode v_FocusMode;
  t_FocusDspTapMenuData s_TapMenuData;
  t_FocusDspSoftkeyData s_SoftkeyData;
  bool v_DisplaySkip;
  bool v_DisplayScrollbar;
  t_UserSelectOptFocusFunc p_UserSelectOptFunc;
};

extern t_DspFocus gs_DspFocus;

// The per-kind dispatch table: one row per kind in kind order.
struct t_FocusFuncTable {
  u16 v_FocusType;
  const char* p_Name;  // for the trace
  void (*p_AddFunc)(t_DspFocus*, t_FocusData*, u16 v_SubIndex, u16 v_Field, const void* p_Data, u16 v_Value);
  void (*p_InitFunc)(t_FocusData*, u16 v_NbSub, u16 v_Index);
  void (*p_MakeFunc)(t_DspFocus*, t_FocusData*, u16 v_ScrollbarWidth);
  void (*p_DisplayFunc)(t_DspFocus*, t_FocusData*, const Position_t* p_Pos, bool v_Active, u16 v_Index);
  bool (*p_CheckFunc)(t_DspFocus*, t_FocusData*);
  void (*p_OriginFunc)(t_DspFocus*, t_FocusData*);
  void (*p_DestroyFunc)(t_FocusData*);
};
extern const t_FocusFuncTable ga_FocusFuncTable[NB_LK_FOCUS_TYPE + 1];

// ---- building, layout, drawing ------------------------------------------------------------------------
void lk_CreateFocus(t_DspFocus* p_Focus, Position_t* p_TotalPos, u16 v_Count);
void lk_AddFocus(t_DspFocus* p_Focus, u16 v_Index, u16 v_Kind, u16 v_Height, u16 v_NbSub);
void lk_AddFocusItem(t_DspFocus* p_Focus, u16 v_Index, u16 v_SubIndex, u16 v_Field, const void* p_Data, u16 v_Value);
void lk_InitFocus(t_FocusData* p_Item, u16 v_NbSub, u16 v_Index);
void lk_MakeFocus(t_DspFocus* p_Focus);
void lk_DisplayFocus(t_DspFocus* p_Focus);
void lk_DisplayFocusItem(t_DspFocus* p_Focus, t_FocusData* p_Item, const Position_t* p_Pos, bool v_Active, u16 v_Index);
void lk_DisplayFocusItemEffectBG(t_DspFocus* p_Focus, t_FocusData* p_Item, const Position_t* p_Pos, bool v_Active,
                                 u16 v_Index);
bool lk_CheckFocus(t_DspFocus* p_Focus);
void lk_MakeFocusOriginData(t_DspFocus* p_Focus);
void lk_RemoveFocus(t_DspFocus* p_Focus, u16 v_Index);
void lk_DestroyFocus(t_DspFocus* p_Focus);
void lk_GetActivePos(t_DspFocus* p_Focus, Position_t* p_Pos);
void lk_GetFocusOffsetY(t_DspFocus* p_Focus);
u16 lk_CalculateNbDspFocus(t_DspFocus* p_Focus, u16 v_Start, u16 v_Direction);
u8 lk_IsHiedPos(const t_FocusData* p_Item, const Position_t* p_Element, const Position_t* p_Drawn, bool v_Active);
u8 lk_GetUnfocusDisplayType(const t_FocusData* p_Item, const Position_t* p_Drawn);
u8 lk_GetFontStyle(const kdxTextStyle_t* p_Style);

// ---- item state ---------------------------------------------------------------------------------------
void lk_SetCurFocusIndex(t_DspFocus* p_Focus, u16 v_Index);
void lk_SetFocusHide(t_DspFocus* p_Focus, u16 v_Index, u8 v_State);
void lk_SetFocusGroupID(t_DspFocus* p_Focus, u16 v_Index, u16 v_Group);
void lk_SetFocusLineOff(t_DspFocus* p_Focus, u16 v_Index, u8 v_Value);
void lk_SetFocusBGState(t_DspFocus* p_Focus, u16 v_Index, bool v_State);
void lk_SetMultiFocusID(t_DspFocus* p_Focus, u16 v_Index, u8 v_Id);
void lk_SetFocusMode(t_DspFocus* p_Focus, t_FocusTypeMode v_Mode);
void lk_SetFocusChange(t_DspFocus* p_Focus, bool v_Change);
void lk_SetFocusItemIndex(t_DspFocus* p_Focus, u16 v_Index, u16 v_Value);
u16 lk_GetCurFocusIndex(const t_DspFocus* p_Focus);
u8 lk_GetFocusHideState(const t_DspFocus* p_Focus, u16 v_Index);
bool lk_IsLeftItemOfMultiFocus(const t_DspFocus* p_Focus, u16 v_Index);
bool lk_IsRightItemOfMultiFocus(const t_DspFocus* p_Focus, u16 v_Index);
u16 lk_GetFocusItemIndex(const t_DspFocus* p_Focus, u16 v_Index);
void lk_GetFocusGroupPosition(const t_DspFocus* p_Focus, Position_t* p_Pos);

// ---- keys, callbacks, soft keys, storage ---------------------------------------------------------------
u8 lk_MoveFocus(t_DspFocus* p_Focus, u16 v_Key);
u16 lk_GetNextCurFocusIndex(const t_DspFocus* p_Focus, u16 v_Key);
void lk_SetFocusKeyFilter(t_DspFocus* p_Focus, u8 v_FilterType, u32 v_Filter);
void lk_SetFocusSoftKey(t_DspFocus* p_Focus, const char* p_Left, u16 v_LeftIcon, const char* p_Right, u16 v_RightIcon,
                        const char* p_Center, u16 v_CenterIcon);
void lk_ChangeFocusSoftKey(t_DspFocus* p_Focus, const char* p_Left, u16 v_LeftIcon, const char* p_Right, u16 v_RightIcon,
                           const char* p_Center, u16 v_CenterIcon, u8 v_Invalid);
t_DspFocus* lk_GetFocusPtr(u8 v_SG, u16 v_FocusID);
void lk_GetCurFocusSGID(u8* p_SG, u16* p_FocusID);
u8 lk_GetFocusNextMccState(const t_DspFocus* p_Focus);
void lk_RegFocusFuncPre(t_DspFocus* p_Focus, t_FocusFunc f);
void lk_RegFocusFuncMove(t_DspFocus* p_Focus, t_MoveFocusFunc f);
void lk_RegFocusMccMove(t_DspFocus* p_Focus, const t_mcc* m);
void lk_RegFocusFuncSelect(t_DspFocus* p_Focus, t_SelectFocusFunc f);
void lk_RegFocusFuncUser(t_DspFocus* p_Focus, t_UserFocusFunc f);
void lk_RegFocusFuncEvent(t_DspFocus* p_Focus, t_EventFocusFunc f);
void lk_RegFocusUserOptFunc(t_DspFocus* p_Focus, t_UserSelectOptFocusFunc f);
void lk_RegFocusFuncSave(t_DspFocus* p_Focus, t_SaveFocusFunc f);
void lk_RegFocusFuncRestore(t_DspFocus* p_Focus, t_SaveFocusFunc f);
void lk_RegFocusMccRestore(t_DspFocus* p_Focus, const t_mcc* m);
void lk_RegFocusMccDestroy(t_DspFocus* p_Focus, const t_mcc* m);
void lk_RegFocusFuncGetFocusData(t_DspFocus* p_Focus, u16 v_Index, t_GetFocusDataFunc f);
// The displayed form as the context's restore procedure RESTORE_FOCUS.
void lk6_look_focus_register();
void lk6_look_focus_store(void* p_Store);
void lk6_look_focus_restore(void* p_Store);
void lk6_look_focus_destroy(void* p_Store, u8 v_Mode, u8 v_ContextType);
