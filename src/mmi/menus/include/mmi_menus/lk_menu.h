// The menu widget: every list screen of the user interface is one menu record, t_DspMenu,
// that an application fills with items and that the library lays out in one of nineteen
// menu types, draws into screen 0, moves through on keys and hands to the context's menu
// stack when the user goes deeper.
//
// There is one live menu, gs_DspMenu; every other menu lives as a menu-stack entry
// (t_Menu_Stack, mmi_core/lk_mcc.h) or inside a stored context. All calls run in the
// user-interface process; nothing is locked.
//
// Per-type work goes through the constant table ga_MenuFuncTable, one row per type with its
// name for the trace. A type whose layout is not part of the image yet has a row without
// entries and answers as an unknown type does: nothing happens, get answers null and the
// hide state 0. Built layouts: the one-line list (LK_MENUTYPE_NORMAL_1LINE), the popups
// (LK_MENUTYPE_POPUP_1, _2, _AUTOFILL) and the child menu (LK_MENUTYPE_CHILD).
//
// Results, not exceptions: a null menu, an index out of range or a kind a type does not
// handle does nothing and answers 0, 0xFFFF or null.
#pragma once

#include "base/types.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_res.h"
#include "mmi_draw/lk_bgbuf.h"
#include "mmi_draw/lk_prim.h"

// ---- types and modes ------------------------------------------------------------------------------
typedef u16 t_MenuType;
enum : u16 {
  LK_MENUTYPE_NONE = 0, LK_MENUTYPE_MAINMENU, LK_MENUTYPE_NORMAL_1LINE, LK_MENUTYPE_NORMAL_2LINE,
  LK_MENUTYPE_WHEEL_1LINE, LK_MENUTYPE_WHEEL_2LINE, LK_MENUTYPE_POPUP_1, LK_MENUTYPE_POPUP_2,
  LK_MENUTYPE_POPUP_AUTOFILL, LK_MENUTYPE_MATRIX, LK_MENUTYPE_IDLE, LK_MENUTYPE_CHILD, LK_MENUTYPE_VAR_POPUP,
  LK_MENUTYPE_OSD_POPUP_1, LK_MENUTYPE_OSD_POPUP_2, LK_MENUTYPE_ALIGN_POPUP, LK_MENUTYPE_SETUPWIZARD,
  LK_MENUTYPE_MULTI_LINE, LK_MENUTYPE_FREE, NB_LK_MENUTYPE
};
constexpr u16 LK_MENUTYPE_MASK = 0x00FF, LK_MENUMODE_MASK = 0x0F00;
constexpr u16 LK_MENUMODE_LONGMENU = 0x0100, LK_MENUMODE_MULTI_LINES = 0x0200, LK_MENUMODE_ZOOMED_LIST_MENU = 0x0400;
constexpr u16 LK_SETUPWIZARD_LANGUAGE_MENU = 0x0100, LK_SETUPWIZARD_NORMAL_MENU = 0x0200, LK_SETUPWIZARD_MASK = 0x0F00;

// Index kind (high nibble of v_IndexOrDisplayType) and display type (low nibble).
constexpr u8 LK_MENU_INDEX_MASK = 0xF0, LK_MENU_DISPLAY_MASK = 0x0F;
constexpr u8 LK_MENUINDEX_NONE = 0x00, LK_MENUINDEX_NUMBER = 0x10, LK_MENUINDEX_RADIO = 0x20,
             LK_MENUINDEX_CHECK = 0x30, LK_MENUINDEX_USER_IMAGE = 0x40, LK_MENUINDEX_SELECT = 0x50;

constexpr u8 LK_MENU_WILD_NONE = 0, LK_MENU_WILD_BUTTON = 1, LK_MENU_WILD_OUTLINE = 2, LK_MENU_WILD_USER_DEFINE = 3;
constexpr u8 LK_SAVE_CTX_NONE = 0, LK_SAVE_CTX_MOVE = 1, LK_SAVE_CTX_SELECT = 2, LK_SAVE_CTX_EVENT = 3,
             LK_SAVE_CTX_CHECK = 4, LK_SAVE_CTX_CHILD = 5;

// Child display of a one-line list.
constexpr u8 LK_CHILD_DISP_NONE = 0, LK_CHILD_DISP_STEP_START = 1, LK_CHILD_DISP_STEP_1 = 1, LK_CHILD_DISP_STEP_2 = 2,
             LK_CHILD_DISP_STEP_3 = 3, LK_CHILD_DISP_STEP_LAST = 4, LK_CHILD_DISP_STEP_CHILD = 5,
             LK_CHILD_DISP_STEP_PARENT = 6;
constexpr u8 LK_CHILD_FOCUS_PARENT = 0, LK_CHILD_FOCUS_CHILD = 1, LK_CHILD_FOCUS_RETURN = 2;
constexpr u8 LK_CHILDDIR_NONE = 0, LK_CHILDDIR_DOWN = 1, LK_CHILDDIR_UP = 2;
constexpr u8 LK_CHILDTYPE_NONE = 0, LK_CHILDTYPE_MENU = 1;

// Move results, the protocol between a type's move and the menu key state.
constexpr u8 LK_MOVE_NONE = 0, LK_MOVE_CHANGED = 1, LK_MOVE_BACK = 2, LK_MOVE_NEXT_POPUP = 3, LK_MOVE_LEAVE_POPUP = 4,
             LK_MOVE_CONSUMED = 5, LK_MOVE_OPEN_CHILD = 6, LK_MOVE_CLOSE_CHILD = 7, LK_MOVE_CHILD_MOVE = 8;

// Timers of the menu key state (user-interface process).
constexpr t_TimerID LK_TIMER_MENU_CHILD_DISPLAY = 0x00363657;
constexpr t_TimerID LK_TIMER_MENU_ANIMATION = 0x00363658;

// ---- items ---------------------------------------------------------------------------------------
enum : u8 { LK_MENUDATA_1LINE = 0, LK_MENUDATA_2LINE, LK_MENUDATA_POPUP, LK_MENUDATA_MATRIX, LK_MENUDATA_PUBLIC };
typedef u16 t_MenuItemType;
enum : u16 {
  LK_MITEM_NORMAL1_MAIN_TEXT = 0, LK_MITEM_NORMAL1_MAIN_ICON, LK_MITEM_NORMAL1_ADDED_ICON1,
  LK_MITEM_NORMAL1_ADDED_ICON2, LK_MITEM_NORMAL1_ADDED_TEXT1, LK_MITEM_NORMAL1_USER_INTEGER,
  LK_MITEM_NORMAL1_VALUE_TEXT, LK_MITEM_NORMAL1_VALUE_ICON,
  LK_MITEM_COM_DISPLAY_BG_FUNC = 117, LK_MITEM_COM_DISPLAY_FOCUS_BG_FUNC, LK_MITEM_COM_DISPLAY_ITEM_FUNC,
  LK_MITEM_COM_MOVE_FUNC, LK_MITEM_COM_SCROLLBAR_FUNC, LK_MITEM_COM_DISPLAY_LIST_LINE_FUNC,
  NB_LK_MENUITEM
};
constexpr u16 LK_ITEM_BITMAP = 0xFFFF;  // item value of an icon given as a Bitmap_t
// Item kinds of the popups (types 6 to 8) and of the child menu (type 11).
constexpr u16 LK_MITEM_POPUP_MAIN_TEXT = 68, LK_MITEM_POPUP_MAIN_ICON = 69, LK_MITEM_POPUP_DRAW_LINE = 70,
              LK_MITEM_POPUP_NEXT_STATE = 71, LK_MITEM_POPUP_NEXT_MCC = 72;
constexpr u16 LK_MITEM_CHILD_MAIN_TEXT = 85, LK_MITEM_CHILD_MAIN_ICON = 86, LK_MITEM_CHILD_PARENT_MCC = 87;

// Check byte: the high nibble is the check type, the low nibble the state.
constexpr u8 LK_CHECKTYPE_NORMAL = 0x00, LK_CHECKTYPE_NONE = 0x10, LK_CHECKTYPE_2ND = 0x20,
             LK_CHECKTYPE_2ND_END = 0x30, LK_CHECKTYPE_HIDE = 0x40, LK_CHECKTYPE_REMOVED = 0x50;
constexpr u8 LK_CHECKTYPE_MASK = 0xF0, LK_CHECKSTATE_MASK = 0x0F;

struct t_IconDisplayExtInfo {
  u8 v_Rop;
  t_ColorMain v_IconColor;
};
constexpr t_IconDisplayExtInfo LK_ICON_EXTINFO_DEFAULT = {37, 0xF81F};

struct t_DspChild {
  u8 v_ChildType;  // LK_CHILDTYPE_*
  const t_mcc* p_ChildMenuMcc;
};
struct t_Menu1LineData {
  u8 v_HideState;  // 1: shown dimmed and not selectable
  char* p_MainText;
  u16 v_MainIconIndex;
  Bitmap_t* p_MainIconBitmap;
  u16 v_Icon1Index;
  Bitmap_t* p_Icon1Bitmap;
  u16 v_Icon2Index;
  Bitmap_t* p_Icon2Bitmap;
  char* p_Text1;
  u16 v_Integer;
  char* p_ValueText;
  u16 v_ValueIconIndex;
  Bitmap_t* p_ValueIconBitmap;
  t_DspChild s_Child;
  t_IconDisplayExtInfo s_IconDispExtInfo;
};

// One item of a popup, an on-screen popup, the aligned popup, the child menu or the idle menu.
struct t_MenuPopupData {
  u8 v_HideState;  // 1: dimmed (opacity 65) and never opens its next popup
  char* p_MainText;
  u16 v_MainIconIndex;
  Bitmap_t* p_MainIconBitmap;
  u8 v_LineFlag;    // non-zero: a one-pixel separator above the row
  u8 v_NextPopup;   // 1: the item opens a further popup (popup 1 only)
  const t_mcc* p_NextPopup;
  t_IconDisplayExtInfo s_IconDispExtInfo;
};

struct t_MenuSearch {
  u8 v_EditorId;  // 155: no search editor
  Position_t s_EditorPos;
  char* p_String;
};
constexpr u8 LK_NO_SEARCH_EDITOR = 155;
constexpr u8 LK_PB_SEARCH_EDITOR = 60;

// ---- the scroll bar ------------------------------------------------------------------------------
enum : u16 {
  KDX_SCROLLBAR_NONE = 0, KDX_SCROLLBAR_BAR, KDX_SCROLLBAR_ICON_LR, KDX_SCROLLBAR_ICON_UD, KDX_SCROLLBAR_BAR_LR,
  KDX_SCROLL_ARROW_UD
};
enum : u16 {
  KDX_SCROLLDISP_NORMAL = 0, KDX_SCROLLDISP_CHILD, KDX_SCROLLDISP_OPTION, KDX_SCROLLDISP_OPTION2,
  KDX_SCROLLDISP_OSDPOPUP, KDX_SCROLLDISP_SMS
};
struct kdxScrollbar_t {
  u16 Type, Total, nbDsp, Cur, FirstDsp, DispMode;
};

// ---- the menu record ------------------------------------------------------------------------------
struct t_DspMenu;
// The per-type display state: every list type starts with its item array and its own copy
// of the first shown and focused index.
struct t_DspNormalMenu1Line {
  t_Menu1LineData* p_MenuData;
  u16 v_FirstDspMenuIndex, v_CurMenuIndex;
};
struct t_DspMatrixMenu {
  void* p_MenuData;
  u16 v_FirstDspMenuIndex, v_CurMenuIndex;
  u8 v_NbRow, v_NbColumn;
};
struct t_DspPopupMenu {
  t_MenuPopupData* p_MenuData;  // null for a long menu
  u16 v_FirstDspMenuIndex, v_CurMenuIndex;
  bool v_FoggyDisplay;              // the next display is the first after a make: fog and slide in
  t_BackgroundBuffer s_Background;  // the drawn frame, captured once and put back on later displays
};
constexpr u8 CHILD_MENU_PARENT_1LINE_MENU = 0, CHILD_MENU_PARENT_INPUTBOX = 1;
struct t_DspChildMenu {
  t_MenuPopupData* p_MenuData;  // null for a long menu
  u16 v_FirstDspMenuIndex, v_CurMenuIndex;  // 0xFFFF: no focus
  u16 v_StartY;                              // top of the box, computed by the make
  const t_mcc* p_ParentMenu;
  u8 v_ParentType;  // CHILD_MENU_PARENT_*
};
union t_MenuData {
  t_DspNormalMenu1Line s_Normal1Line;
  t_DspPopupMenu s_Popup;
  t_DspChildMenu s_Child;
  t_DspMatrixMenu s_Matrix;
};
struct t_WheelDspIndex {
  u16 v_FirstDspMenuIndex, v_CurMenuIndex;
};

typedef void (*t_GetMenuDataFunc)(void* p_Item, u16 v_Index);
typedef void (*t_MenuFunc)(t_DspMenu* p_Menu);
typedef void (*t_MoveMenuFunc)(t_DspMenu* p_Menu, u16 v_Key, u8* p_Result);
typedef void (*t_SelectMenuFunc)(t_DspMenu* p_Menu, u16 v_Key);
typedef u8 (*t_UserMenuFunc)(t_DspMenu* p_Menu, u16 v_Key);
typedef void (*t_EventMenuFunc)(const t_mes* p_Mes);
typedef void (*t_SaveMenuFunc)(t_DspMenu* p_Menu, const t_mes* p_Saved);
typedef const t_mcc* (*t_UserSelectOptFunc)(t_DspMenu* p_Menu, u16 v_Index);
typedef void (*t_DisplayPosFunc)(const Position_t* p_Pos);
typedef u16 (*t_DisplayItemFunc)(const Position_t* p_Pos, u16 v_Index, bool v_Active, bool v_Draw, u8* p_Hidden);
typedef u8 (*t_FreeMoveFunc)(t_DspMenu* p_Menu, u16 v_Key, u16 v_Digit);

struct t_DspMenu {
  t_MenuType v_MenuType;
  u8 v_IndexOrDisplayType;
  u16 v_NbMenuList;
  u8 v_SG;
  u16 v_MenuID;
  t_MenuData s_MenuData;
  t_GetMenuDataFunc p_GetMenuDataFunc;
  u8* p_CheckState;
  char* p_EmptyText;
  t_MenuFunc p_CheckMenuFunc;
  const t_mcc* p_CheckMenuMcc;
  u16 v_RadioOnIndex;
  u8 v_WildType;
  u16 v_WildIndex;
  Position_t s_TotalPos, s_MenuPos, s_ScrollbarPos;
  kdxScrollbar_t s_Scrollbar;
  u8 v_FrameType;
  u8 v_ScrollbarType;
  u16 v_MenuListHeight;
  u16 v_NbDspMenuList;
  u16 v_FirstDspMenuIndex;
  u16 v_CurMenuIndex;
  bool v_MenuSelect;
  bool v_ReturnMenu;
  const t_mcc* p_ReturnMcc;
  u8 v_SaveContextCause;
  t_MenuFunc p_PreMenuFunc;
  u32 v_MoveKeyFilter;
  t_MoveMenuFunc p_MoveMenuFunc;
  const t_mcc* p_MoveMenuMcc;
  u32 v_SelectKeyFilter;
  t_SelectMenuFunc p_SelectMenuFunc;
  u32 v_UserKeyFilter;
  u32 v_MuteKeyFilter;
  t_UserMenuFunc p_UserMenuFunc;
  t_EventMenuFunc p_EventMenuFunc;
  t_mes s_SaveEvent;
  t_SaveMenuFunc p_SaveMenuFunc;
  t_SaveMenuFunc p_RestoreMenuFunc;
  const t_mcc* p_RestoreMenuMcc;
  u16 v_NbWheelMenuList, v_CurWheelMenuIndex;
  bool v_WheelNoRelease, v_WheelFixedPrevIndex;
  t_WheelDspIndex a_WheelDspIndex[10];
  t_MenuPath s_MenuPath;
  t_MenuSearch s_MenuSearch;
  t_MenuDestroyFunc p_DestroyMenuFunc;
  const t_mcc* p_DestroyMenuMcc;
  u8 v_ChildDisplay;
  u8 v_ChildFocus;
  u8 v_ChildDirection;
  u16 v_ChildStartY;
  bool v_TransitionStop;
  bool v_DisplayFlag;
  Position_t s_OsdPopup1Pos;
  u16 v_OsdPopup2StartY;
  u16 v_SetupWizardMenuMode;
  u16 v_OldCurMenuIndex, v_NewCurMenuIndex;
  Position_t s_FocusPos;
  Position_t s_MovePos;
  t_TransItem s_TransItem;
  t_UserSelectOptFunc p_UserSelectOptFunc;
  t_DisplayPosFunc p_DisplayBGFunc, p_DisplayFocusBGFunc, p_DisplayListLineFunc;
  t_DisplayItemFunc p_DisplayItemFunc;
  t_FreeMoveFunc p_MoveFunc;
  t_MenuFunc p_DisplayScrollbarFunc;
};

// The per-type dispatch table.
struct t_MenuFuncTable {
  u16 v_MenuType;
  const char* p_Name;  // for the trace
  void (*p_CreateMenuFunc)(t_DspMenu*, u16 v_Count);
  void (*p_DestroyMenuFunc)(t_DspMenu*);
  void (*p_AddMenuFunc)(t_DspMenu*, u16 v_Index, u16 v_Kind, const void* p_Item, u16 v_Value);
  const void* (*p_GetMenuFunc)(t_DspMenu*, u16 v_Index, u16 v_Kind, u16* p_Value);
  u8 (*p_MakeMenuFunc)(t_DspMenu*, u16 v_IndexOrDisplayType);
  void (*p_DisplayMenuFunc)(t_DspMenu*);
  u8 (*p_GetHideStateFunc)(t_DspMenu*, u16 v_Index);
};
extern const t_MenuFuncTable ga_MenuFuncTable[NB_LK_MENUTYPE];

extern t_DspMenu gs_DspMenu;

// ---- the model (menu model and interface) ------------------------------------------------------
void lk_CreateMenu(t_DspMenu* p_Menu, t_MenuType v_Type, u16 v_Count);
void lk_AddMenu(t_DspMenu* p_Menu, u16 v_Index, u16 v_Kind, const void* p_Item, u16 v_Value);
const void* lk_GetMenu(t_DspMenu* p_Menu, u16 v_Index, u16 v_Kind, u16* p_Value);
void lk_PutMenuExtInfo(t_DspMenu* p_Menu, const Position_t* p_TotalPos, u8 v_FrameType, u8 v_ScrollbarType,
                       u16 v_MenuListHeight);
void lk_MakeMenu(t_DspMenu* p_Menu, u16 v_IndexOrDisplayType);
void lk_DisplayMenu(t_DspMenu* p_Menu);
u8 lk_MoveMenu(t_DspMenu* p_Menu, u16 v_Key, u16 v_Digit);
void lk_RefreshMenu(t_DspMenu* p_Menu, u16 v_NewCount);
void lk_DestroyMenu(t_DspMenu* p_Menu);
u16 lk_GetNbMenuList(const t_DspMenu* p_Menu);
u16 lk_GetCurMenuIndex(const t_DspMenu* p_Menu);
u16 lk_GetFirstDspMenuIndex(const t_DspMenu* p_Menu);
void lk_SetCurMenuIndex(t_DspMenu* p_Menu, u16 v_Index);
void lk_SetFirstDspMenuIndex(t_DspMenu* p_Menu, u16 v_Index);
void lk_SetMenuIndexOrDisplayType(t_DspMenu* p_Menu, u8 v_Value);
void lk_SetMenuEmptyText(t_DspMenu* p_Menu, const char* p_Text);
void lk_SetWildMenu(t_DspMenu* p_Menu, u8 v_WildType, u16 v_Index);
void lk_SetCurRadioOn(t_DspMenu* p_Menu, u16 v_Index);
void lk_SetCurSelect(t_DspMenu* p_Menu, u16 v_Index);
bool lk_IsReturnMenu(const t_DspMenu* p_Menu);
bool lk_IsLargeFocusMenu(const t_DspMenu* p_Menu);
u8 lk_GetNbDspMenuList(u16 v_TotalHeight, u16 v_RowHeight);
void lk_MakeIndexNumber(u16 v_Count, char* p_Buffer, int v_Size, u16 v_Index);
void lk_MakeNbDspMenuList(t_DspMenu* p_Menu);
// Releases a kernel pool block and nulls the pointer; a pointer that is not a pool block
// is only nulled.
void lk_FreeMemory(void* p_PointerToPointer);
// The live menu as the current context's menu widget (RESTORE_MENU) and its callbacks.
void lkwdg20_RegisterMenu();
void lkwdg20_SuspendMenu(void* p_Storage);
void lkwdg20_ResumeMenu(void* p_Storage);
void lkwdg20_DestroyMenu(void* p_Storage, u8 v_Mode, u8 v_ContextType);

// ---- items, long menus, check and hide states, search and path -----------------------------------
void lk_SetCheckMenuState(t_DspMenu* p_Menu, u16 v_Index, u8 v_Byte);
u8 lk_GetCheckMenuState(const t_DspMenu* p_Menu, u16 v_Index);
void lk_UpdateCheckMenuState(t_DspMenu* p_Menu, u16 v_NewCount);
void lk_AddCheckMenuState(t_DspMenu* p_Menu, t_Menu_Stack* p_Stack, u16 v_Index, u8 v_Byte);
void lk_RemoveCheckMenuState(t_DspMenu* p_Menu, t_Menu_Stack* p_Stack, u16 v_Index);
u8 lk_GetMenuHideState(t_DspMenu* p_Menu, u16 v_Index);
void lk_SetMenuHideState(t_DspMenu* p_Menu, u16 v_Index, u8 v_Hide);
void lk_SetMenuHide(t_DspMenu* p_Menu, u16 v_Index);
void lk_SetSearchMenu(t_DspMenu* p_Menu, u8 v_EditorId, const Position_t* p_Pos, const char* p_String);
void lk_ChangeSearchMenuString(t_DspMenu* p_Menu, const char* p_String);
void lk_SetMenuPath(t_DspMenu* p_Menu, const t_MenuPath* p_Path);
t_MenuPath* lk_GetMenuPath(t_DspMenu* p_Menu);
char* lk_AddText(const char* p_Text);
void lk_AddItemText(char** p_Field, const char* p_Text);
Bitmap_t* lk_AddImage(const Bitmap_t* p_Bitmap);
void lk_AddItemImage(u16* p_Index, Bitmap_t** p_Bitmap, t_IconDisplayExtInfo* p_ExtInfo, const void* p_Item,
                     u16 v_Value);
void lk_AddIconExtInfo(t_IconDisplayExtInfo* p_ExtInfo, const void* p_Item);
void* lk_CreateMenuDataOne(u8 v_Kind);
void lk_InitMenuDataOne(u8 v_Kind, void* p_Record);
void lk_DestroyMenuDataOne(u8 v_Kind, void* p_Record);
void lk_DestroyLongMenuData(t_DspMenu* p_Menu);
// The phonebook's search string, fed by a phonebook search list.
extern char ga_PBSearchString[21];

// The application-drawn user screen that a user stack entry keeps.
struct t_DspUser {
  const t_mcc* p_ReturnMcc;
  t_mes s_SaveEvent;
  void (*p_StoreUserFunc)(const t_mes*);
  void (*p_RestoreUserFunc)(const t_mes*);
  const t_mcc* p_RestoreUserMcc;
  t_MenuPath s_MenuPath;
  bool v_ReturnMenu;
  t_MenuDestroyFunc p_DestroyStackFunc;
  t_UserSelectOptFunc p_UserSelectOptFunc;
  const t_mcc* p_DestroyStackMcc;
};
extern t_DspUser gs_DspUser;
void lk_SetMenuPathUser(t_DspUser* p_User, const t_MenuPath* p_Path);
t_MenuPath* lk_GetMenuPathUser(t_DspUser* p_User);

// ---- the menu stack ------------------------------------------------------------------------------
// A null context means the current one (the saved one for lookups inside the routing step).
void lk_AddMenuStack(t_me* p_me, u8 v_StackType, void* p_Record);
void lk_ReduceMenuStack(t_me* p_me, u8 v_Levels);
void lk_RemoveMenuStack(t_me* p_me, u8 v_Type, u8 v_SG, u16 v_MenuID);
void lk_RemoveMenuStackByCount(t_me* p_me, u8 v_Type, u8 v_SG, u16 v_MenuID, u8 v_Count);
void lk_RemoveMenuStackSG(t_me* p_me, u8 v_SG);
u8 lk_FindMenuInMenuStack(t_me* p_me, u8 v_Type, u8 v_SG, u16 v_MenuID);
u8 lk_FindMenuInMenuStackByCount(t_me* p_me, u8 v_Type, u8 v_SG, u16 v_MenuID, u8 v_Count);
u8 lk_FindSGInMenuStack(t_me* p_me, u8 v_Type, u8 v_SG);
bool lk_FindWapmenuInMenuStack();
u8 lk_CountMenuInMenuStack(t_me* p_me, u8 v_Type, u8 v_SG, u16 v_MenuID);
u8 lk_GetNbMenuStack(t_me* p_me);
t_Menu_Stack* lk_GetMenuStackPtr(u8 v_Type, u8 v_SG, u16 v_MenuID);
t_Menu_Stack* lk_GetMenuStackPtrInContext(t_me* p_me, u8 v_Type, u8 v_SG, u16 v_MenuID);
t_Menu_Stack* lk_GetMenuStackPtrByIndex(t_me* p_me, u8 v_Index);
u16 lk_GetCurMenuIndexInMenuStack(u8 v_SG, u16 v_MenuID);
u16 lk_GetFirstDspMenuIndexInMenuStack(u8 v_SG, u16 v_MenuID);
void lk_SetCurMenuIndexInMenuStack(u8 v_SG, u16 v_MenuID, u16 v_Index);
void lk_SetFirstDspMenuIndexInMenuStack(u8 v_SG, u16 v_MenuID, u16 v_Index);
void lk_ChangeCurMenuInMenuStack(t_me* p_me, u16 v_EntryIndex, u16 v_Index);
u16 lk_GetNbMenuListInMenuStack(u8 v_SG, u16 v_MenuID);
void lk_SetNbMenuListInMenuStack(u8 v_SG, u16 v_MenuID, u16 v_Count);
void lk_MoveMenuInMenuStack(u8 v_Type, u8 v_SG, u16 v_MenuID, u16 v_Key);
t_MenuPath* lk_GetMenuPathInMenuStack(u8 v_Type, u8 v_SG, u16 v_MenuID);
u8 lk_GetCheckMenuStateInMenuStack(u8 v_SG, u16 v_MenuID, u16 v_Index);
bool lk_MenuCheck(u8 v_SG, u16 v_MenuID, u8 v_CheckType);
// The screen is stacked or shown in the current context or in a stored one.
bool lk_IsMenuInMenuStack(u8 v_Type, u8 v_SG, u16 v_MenuID);
void lk_AddDestroyMcc(t_Menu_Stack* p_Entry);
// Return to entry count - levels of the current stack as the script's return instruction
// does: the live menu takes the entry's position, check bytes and path, the stack is popped
// down to and including it; the entry's start script is returned (null: nothing to return
// to, the context exits).
const t_mcc* lk_ReturnMenuStack(u8 v_Levels);
// Remembered positions.
constexpr u16 LK_NB_REMEMBER_MENU_INDEX = 147;
struct t_RememberMenuIndex {
  u8 v_SG;
  u16 v_MenuID;
  u16 v_FirstDspMenuIndex;
  u16 v_CurMenuIndex;
};
extern t_RememberMenuIndex ga_RememberMenuIndex[LK_NB_REMEMBER_MENU_INDEX];
extern u16 gv_MaxRememberMenuIndex;
extern u16 gv_RememberMenuIndex_saved;
void lk_InitRememberMenuIndex();
bool lk_CheckRememberMenuIndex(u8 v_SG, u16 v_MenuID);
void lk_GetRememberMenuIndex(u8 v_SG, u16 v_MenuID, u16* p_Cur, u16* p_First);
void lk_SetRememberMenuIndex(u8 v_SG, u16 v_MenuID, u16 v_Cur, u16 v_First);

// ---- common drawing ---------------------------------------------------------------------------------
void lk_MenuFontColor(bool v_Active, u8 v_Hide);
void lk_DisplayMenuItemText(const Position_t* p_Pos, const char* p_Text, bool v_Active, bool v_Sliding, bool v_Hide);
void lk_DisplayMenuText(const Position_t* p_Pos, const char* p_Text, bool v_Active);
void lk_DisplayMenuIcon(bool v_Active, bool v_Hide);
void lk_DisplayMenuItemIcon(const Position_t* p_Pos, u16 v_Image, bool v_Active);
void lk_DisplayIndex(const t_DspMenu* p_Menu, const Position_t* p_Pos, u16 v_Index, bool v_Active, bool v_Hide);
void lk_DisplayMenuFocusBG(const t_DspMenu* p_Menu, const Position_t* p_Pos);
void lk_DisplayFocusBG(const Position_t* p_Pos);
void lk_DisplayFocusBGOutline(const Position_t* p_Pos);
void lk_DisplayMenuFocusEffectBG(const t_DspMenu* p_Menu, const Position_t* p_Pos);
void lk_DrawFocusEffect(const Position_t* p_Pos, u8 v_Type);
void lk_DisplayUnfocusBG(const Position_t* p_Pos);
void lk_DisplayMenuUnfocusBG(const t_DspMenu* p_Menu, const Position_t* p_Pos);
void lk_DisplayListLine(const Position_t* p_Pos);
void lk_DisplayMenuValueBackground(const Position_t* p_Pos);
void lkwdg20_SetMenuBackground(u8 v_Custom, u16 x, u16 y, u16 w, u16 h);
void lk_DrawOptionTopBG(u16 x, u16 y, u16 w, u16 h, u8 v_Screen);
void lk_DrawOption2TopBG(u16 x, u16 y, u16 w, u16 h, u8 v_Screen);
void lk_DrawOption2BottomBG(u16 x, u16 y, u16 w, u16 h, u8 v_Screen);
void lk_DrawOption2BodyBG(u16 x, u16 y, u16 w, u16 h, u8 v_Screen);
void lk_DrawOptionBodyBG(u16 x, u16 y, u16 w, u16 h, u8 v_Screen);
void lk_DrawOptionBottomBG(u16 x, u16 y, u16 w, u16 h, u8 v_Screen);
void lk_DisplayMenuEmpty(t_DspMenu* p_Menu, const Position_t* p_Pos);
void lk_DisplayScrollBar(const Position_t* p_Pos, kdxScrollbar_t* p_Bar, u8 v_LcdId);
void DisplayScrollbar(const Position_t* p_Pos, kdxScrollbar_t* p_Bar);
// Fixed images of the index column.
constexpr u16 LK_IMG_CHECK_ON = 56561, LK_IMG_CHECK_OFF = 56562, LK_IMG_RADIO_ON = 56563, LK_IMG_RADIO_OFF = 56564;
constexpr u16 LK_TEXT_EMPTY_MENU = 659;
constexpr u16 LK_ICON_CHECK_CENTRE = 0xDCEE;   // the centre soft key of a check list
constexpr u16 LK_ICON_CHECK_SELECT = 56558;   // the centre soft key on a checkable row

// ---- keys, filters and callbacks --------------------------------------------------------------------
constexpr u8 KEY_FILTER_NONE = 0, KEY_FILTER_SELECT = 1, KEY_FILTER_MOVE = 2, KEY_FILTER_USER = 3, KEY_FILTER_MUTE = 4;
constexpr u32 LK_KEYBIT_UP = 0x10, LK_KEYBIT_DOWN = 0x20, LK_KEYBIT_LEFT = 0x40, LK_KEYBIT_RIGHT = 0x80,
              LK_KEYBIT_SOFTKEY1 = 0x100, LK_KEYBIT_SOFTKEY2 = 0x200, LK_KEYBIT_VOLUP = 0x400,
              LK_KEYBIT_VOLDOWN = 0x800, LK_KEYBIT_OK = 0x10000, LK_KEYBIT_NO_TONE = 0x80000000u;
constexpr u8 MMI_KEYTONE_MENU_MOVE = 0, MMI_KEYTONE_MENU_UP_DOWN = 1, MMI_KEYTONE_MENU_LEFT_RIGHT = 2,
             MMI_KEYTONE_MENU_OPEN_CLOSE = 3, MMI_KEYTONE_MENU_SELECT = 4;
void lk_SetMenuKeyFilter(t_DspMenu* p_Menu, u8 v_FilterType, u32 v_Filter);
void lk_RegMenuFuncPre(t_DspMenu* p_Menu, t_MenuFunc f);
void lk_RegMenuFuncMove(t_DspMenu* p_Menu, t_MoveMenuFunc f);
void lk_RegMenuMccMove(t_DspMenu* p_Menu, const t_mcc* m);
void lk_RegMenuFuncSelect(t_DspMenu* p_Menu, t_SelectMenuFunc f);
void lk_RegMenuFuncUser(t_DspMenu* p_Menu, t_UserMenuFunc f);
void lk_RegMenuFuncEvent(t_DspMenu* p_Menu, t_EventMenuFunc f);
void lk_RegMenuFuncCheck(t_DspMenu* p_Menu, t_MenuFunc f);
void lk_RegMenuMccCheck(t_DspMenu* p_Menu, const t_mcc* m);
void lk_RegMenuFuncSave(t_DspMenu* p_Menu, t_SaveMenuFunc f);
void lk_RegMenuFuncRestore(t_DspMenu* p_Menu, t_SaveMenuFunc f);
void lk_RegMenuMccRestore(t_DspMenu* p_Menu, const t_mcc* m);
void lk_RegMenuFuncDestroy(t_DspMenu* p_Menu, t_MenuDestroyFunc f);
void lk_RegMenuMccDestroy(t_DspMenu* p_Menu, const t_mcc* m);
void lk_RegMenuFuncGetMenuData(t_DspMenu* p_Menu, t_GetMenuDataFunc f);
void lk_RegMenuUserOptFunc(t_DspMenu* p_Menu, t_UserSelectOptFunc f);
// The keypad configuration of the menu's type, applied; answers it (0: left unchanged).
u8 lk_SetMenuKeyBoard(t_DspMenu* p_Menu);
u8 lk_ChangeCheckMenu(t_DspMenu* p_Menu, u16 v_Key);
void lk_CheckAllMenu(t_DspMenu* p_Menu);
void lk_MoveUp(u16* p_First, u16* p_Cur, u16 v_Count, u16 v_NbDsp);
void lk_MoveDown(u16* p_First, u16* p_Cur, u16 v_Count, u16 v_NbDsp);
void lk_MovePageUp(u16* p_First, u16* p_Cur, u16 v_Count, u16 v_NbDsp);
void lk_MovePageDown(u16* p_First, u16* p_Cur, u16 v_Count, u16 v_NbDsp);
void lk_MoveMenuTest(const t_DspMenu* p_Menu);
// The test line "<SATS-M>MENUTEXT:%s</SATS-M>\n" on trace channel 37: only in a factory
// image, and only while the test gate (gv_GateEnabled) is open.
void lk_MenuTestLine(const char* p_Text);
constexpr u8 LK_TRACE_MENU_TEST = 37;

// ---- the one-line list --------------------------------------------------------------------------------
void lk_CreateMenuNormal1Line(t_DspMenu* p_Menu, u16 v_Count);
void lk_DestroyMenuNormal1Line(t_DspMenu* p_Menu);
void lk_AddMenuNormal1Line(t_DspMenu* p_Menu, u16 v_Index, u16 v_Kind, const void* p_Item, u16 v_Value);
const void* lk_GetMenuNormal1Line(t_DspMenu* p_Menu, u16 v_Index, u16 v_Kind, u16* p_Value);
u8 lk_MakeMenuNormal1Line(t_DspMenu* p_Menu, u16 v_IndexOrDisplayType);
void lk_DisplayMenuNormal1Line(t_DspMenu* p_Menu);
u8 lk_GetMenuHideStateNormal1Line(t_DspMenu* p_Menu, u16 v_Index);
u8 lk_MoveNormalMenu1Line(t_DspMenu* p_Menu, u16 v_Key, u16 v_Digit);
u8 lk_MoveNormalMenu1LineUpDown(t_DspMenu* p_Menu, u16 v_Key, u16 v_Digit);
u8 lk_MoveNormalMenu1LineLeftRight(t_DspMenu* p_Menu, u16 v_Key);
void lk_DisplayMenu1LIneListItem(t_DspMenu* p_Menu, u8 v_IndexKind, const Position_t* p_Row, const t_Menu1LineData* p_Item,
                                 bool v_Active, u16 v_Index);
void lk_DisplayMenu1LIneListItemWildButton(t_DspMenu* p_Menu, const Position_t* p_Row, const t_Menu1LineData* p_Item,
                                           bool v_Active);
void lk_DisplayMenu1LIneValueItem(t_DspMenu* p_Menu, const t_Menu1LineData* p_Item, const Position_t* p_Pos);
void lk_DisplayMenu1LIneChildItem(t_DspMenu* p_Menu, const t_Menu1LineData* p_Item);

// ---- the popups (option popup 1, second-level popup 2, the browser's autofill list) -------------------
// Transition kinds the popups and the child menu start (the transition engine draws them).
constexpr u8 LK_TRANS_TYPE_MOVE_MENU_RIGHT = 16, LK_TRANS_TYPE_MOVE_MENU_UP = 17, LK_TRANS_TYPE_MOVE_MENU_DOWN = 18,
             LK_TRANS_TYPE_MOVE_POPUP1 = 38;
void lk_CreateMenuPopup(t_DspMenu* p_Menu, u16 v_Count);
void lk_DestroyMenuPopup(t_DspMenu* p_Menu);
void lk_AddMenuPopup(t_DspMenu* p_Menu, u16 v_Index, u16 v_Kind, const void* p_Item, u16 v_Value);
const void* lk_GetMenuPopup(t_DspMenu* p_Menu, u16 v_Index, u16 v_Kind, u16* p_Value);
u8 lk_MakeMenuPopup1(t_DspMenu* p_Menu, u16 v_IndexOrDisplayType);
u8 lk_MakeMenuPopup2(t_DspMenu* p_Menu, u16 v_IndexOrDisplayType);
u8 lk_MakeMenuPopupAutofill(t_DspMenu* p_Menu, u16 v_IndexOrDisplayType);
void lk_DisplayMenuPopup(t_DspMenu* p_Menu);
u8 lk_GetMenuHideStatePopup(t_DspMenu* p_Menu, u16 v_Index);
u8 lk_MovePopupMenu(t_DspMenu* p_Menu, u16 v_Key, u16 v_Digit);
bool lk_MovePopupMenuUpDown(t_DspMenu* p_Menu, u16 v_Key, u16 v_Digit);
u8 lk_MovePopupMenuLeftRight(t_DspMenu* p_Menu, u16 v_Key);
bool lk_CheckPopupMenuNextMcc(t_DspMenu* p_Menu, u16 v_Index);
void lk_DisplayMenuPopup1Background(t_DspMenu* p_Menu, const Position_t* p_Pos);
void lk_DisplayMenuPopupBackground(t_DspMenu* p_Menu, const Position_t* p_Pos, u8 v_Screen);
void lk_DisplayMenuPopup1ListItem(t_DspMenu* p_Menu, u8 v_IndexKind, const Position_t* p_Row, const t_MenuPopupData* p_Item,
                                  bool v_Active, u16 v_Index);
void lk_DisplayMenuPopup2ListItem(t_DspMenu* p_Menu, u8 v_IndexKind, const Position_t* p_Row, const t_MenuPopupData* p_Item,
                                  bool v_Active, u16 v_Index);

// ---- the child menu ----------------------------------------------------------------------------------------
void lk_CreateMenuChild(t_DspMenu* p_Menu, u16 v_Count);
void lk_DestroyMenuChild(t_DspMenu* p_Menu);
void lk_AddMenuChild(t_DspMenu* p_Menu, u16 v_Index, u16 v_Kind, const void* p_Item, u16 v_Value);
const void* lk_GetMenuChild(t_DspMenu* p_Menu, u16 v_Index, u16 v_Kind, u16* p_Value);
u8 lk_MakeMenuChild(t_DspMenu* p_Menu, u16 v_IndexOrDisplayType);
void lk_DisplayMenuChild(t_DspMenu* p_Menu);
u8 lk_MoveChildMenu(t_DspMenu* p_Menu, u16 v_Key, u16 v_Digit);
bool lk_MoveChildMenuUpDown(t_DspMenu* p_Menu, u16 v_Key, u16 v_Digit);
u8 lk_MoveChildMenuLeftRight(t_DspMenu* p_Menu, u16 v_Key);
void lk_DisplayChild(t_DspMenu* p_Menu);
t_Menu1LineData* lk_GetChildData(t_DspMenu* p_Menu);
void lk_SetChildMenuFocusMode(t_DspMenu* p_Menu, u8 v_Mode);
u8 lk_GetChildMenuFocusMode(const t_DspMenu* p_Menu);
void lk_DisplayMenuChildBackground(const Position_t* p_Pos, u8 v_Screen);
void lk_DisplayMenuChildListItem(t_DspMenu* p_Menu, u8 v_IndexKind, const Position_t* p_Row, const t_MenuPopupData* p_Item,
                                 bool v_Active, u16 v_Index);

// The widget's state at power-on (the look's initialiser).
void lkwdg20_InitMenu();
