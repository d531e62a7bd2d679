// The widget registry and the drawing lock.
//
// Every running context of the look (t_me) carries ten widget slots. A widget registers its
// type, a copy of its display record and up to four callbacks; the context store asks the
// widgets of a context to suspend, resume (redraw) or clear themselves as the context is
// stored, restored or discarded. The registry belongs to the user-interface task and is not
// locked.
//
// The drawing lock is kernel semaphore 483 (a lock, configured by the image): every draw
// through the shared display item takes it once; a caller holding it must not draw.
#pragma once

#include "base/types.h"

constexpr u8 LKWDG_NB_WIDGETS = 10;
constexpr u8 LKWDG_MAIN_SLOT = 9;        // the screen's main, full-area widget
constexpr u8 LKWDG_NO_SLOT = 255;
constexpr u16 LKWDG_DATA_SIZE = 536;     // bytes of a slot's display record
constexpr u16 LKWDG_LOCK_SEMAPHORE = 483;
constexpr u32 LKWDG_FATAL_REGISTRY_FULL = 0x86000002;

enum t_WidgetType : u16 {
  LKWDG_TYPE_NONE = 0,
  RESTORE_NONE = 0,
  COMMON_RESTORE_TYPE = 0x1000,
  RESTORE_IMAGE = 0x1000,
  RESTORE_DSPTEXT = 0x1001,
  RESTORE_WHEELTEXT = 0x1002,
  RESTORE_USERTEXT = 0x1003,
  RESTORE_TITLETEXT = 0x1004,
  USER_DEFINED_RESTORE_TYPE = 0x8000,
  RESTORE_TITLE = 0x8001,
  RESTORE_SOFTKEY = 0x8002,
  RESTORE_EDIT = 0x8003,
  RESTORE_QUILLBOX = 0x8004,
  RESTORE_TIMEOUT = 0x8005,
  RESTORE_MENU = 0x8006,
  RESTORE_IM = 0x8007,
  RESTORE_FOCUS = 0x8008,
  RESTORE_USER = 0x8009,
  RESTORE_STRUCT = 0x800A,
  LKWDG_TYPE_TITLE = 0x800B,
  NB_RESTORE_TYPE = 0x800C,
};

// A slot's display record. The widgets' own records (image, text, title, soft keys, editor,
// menu, focus form, user area, structure) are defined with the widgets; until they are, the
// record is the union's bytes. Records hold pointers: the union is aligned for them.
union alignas(alignof(void*)) t_WidgetData {
  u8 a_Bytes[LKWDG_DATA_SIZE];
  u32 a_Words[LKWDG_DATA_SIZE / 4];
};

// The context events a widget's parser sees (t_Opcode_Evt): the internal pause and resume
// indication, the minute tick and the change of the screen direction.
enum t_Opcode_Evt : u8 { EVT_INTERNAL = 9, EVT_CLK_UPDATE = 10, EVT_UI_DIRECTION_CHANGE = 12 };

typedef void (*t_WidgetSuspendFunc)(void* p_WidgetData);
typedef void (*t_WidgetResumeFunc)(void* p_WidgetData);
// v_Flag: 1 when the slot is cleared or re-registered, 0 when the registry is initialised;
// v_ContextType: the kind passed to the clear, 3 for a re-registration or initialisation.
typedef void (*t_WidgetDestroyFunc)(void* p_WidgetData, u8 v_Flag, u8 v_ContextType);
// The widget's parser of context events: the opcode and the message; non-zero consumed.
typedef u16 (*t_WidgetParserFunc)(void* p_WidgetData, u8 v_Opcode, const void* p_Mes);

struct t_Widget {
  u16 v_WidgetType;  // t_WidgetType; 0 marks a free slot
  bool v_KeepFlag;   // the next clear only resets the flag
  t_WidgetData s_WidgetData;
  t_WidgetSuspendFunc p_SuspendFunc;
  t_WidgetResumeFunc p_ResumeFunc;
  t_WidgetDestroyFunc p_DestroyFunc;
  t_WidgetParserFunc p_ParserFunc;
};

// Set at the end of a widget display: the display then refreshes the whole screen (only
// while no screen transition shows).
extern u8 gv_LcdInvalidate;

// The drawing lock (waits while another task draws).
void lkwdg0_LockWidget();
void lkwdg0_UnlockWidget();

// All functions take the registry as the first of its ten slots (p_Widget[0..9]).
// The slot a widget of the type takes, or 255 (null registry, no slot).
u8 lkwdg0_GetEmptyWidgetIndex(const t_Widget* p_Widget, u16 v_WidgetType);
// Bytes copied from the caller's record at registration.
u16 lkwdg0_GetWidgetDataSize(u16 v_WidgetType);
// Registers and answers the slot; a full registry is a fatal report (0x86000002), answer 0.
// p_WidgetData, when given, must hold lkwdg0_GetWidgetDataSize(type) bytes.
u8 lkwdg0_RegisterWidget(t_Widget* p_Widget, u16 v_WidgetType, const void* p_WidgetData,
                         t_WidgetSuspendFunc p_SuspendFunc, t_WidgetResumeFunc p_ResumeFunc,
                         t_WidgetParserFunc p_ParserFunc, t_WidgetDestroyFunc p_DestroyFunc);
int lkwdg0_InitWidget(t_Widget* p_Widget);
int lkwdg0_ClearWidget(t_Widget* p_Widget, u8 v_ContextType);
int lkwdg0_ClearWidgetType(t_Widget* p_Widget, u8 v_ContextType, u16 v_WidgetType);
void lkwdg0_SetWidgetKeepFlag(t_Widget* p_Widget, u16 v_WidgetType, bool v_KeepFlag);
int lkwdg0_SuspendWidget(t_Widget* p_Widget);
// Slot 9 first when it holds a menu, focus form or user area, then 0..8; else 0..9.
int lkwdg0_ResumeWidget(t_Widget* p_Widget);

// The generic entry points serve the title (LKWDG_TYPE_TITLE, mmi_draw/lk_title.h): every
// other type answers null or does nothing.
void* lkwdg00_CreateWidget(u16 v_WidgetType);
void lkwdg00_SetWidget(u32 v_WidgetType, void* p_WidgetCtx, u16 v_Id, u16 v_Idx, void* p_Data);
void lkwdg00_DisplayWidget(u32 v_WidgetType, void* p_WidgetCtx, bool v_IsInvalid);
