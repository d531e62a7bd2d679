// The widget registry of a context and the drawing lock (see mmi_draw/lkwdg.h).
#include <cstring>

#include "init/defense.h"
#include "kernel/rtk.h"
#include "mmi_draw/lk_title.h"
#include "mmi_draw/lkwdg.h"

u8 gv_LcdInvalidate = 1;

namespace {

bool lk_IsMainType(u16 type) { return type == RESTORE_MENU || type == RESTORE_FOCUS || type == RESTORE_USER; }
bool lk_IsSingleType(u16 type) { return type == RESTORE_TITLE || type == RESTORE_SOFTKEY || type == RESTORE_TIMEOUT; }

// Empties a slot: type, data and every callback.
void lk_EmptySlot(t_Widget& w) {
  w.v_WidgetType = LKWDG_TYPE_NONE;
  std::memset(&w.s_WidgetData, 0, sizeof w.s_WidgetData);
  w.p_SuspendFunc = nullptr;
  w.p_ResumeFunc = nullptr;
  w.p_DestroyFunc = nullptr;
  w.p_ParserFunc = nullptr;
}

// Removes one registered slot for a clear: a kept slot only loses its flag.
void lk_ClearSlot(t_Widget& w, u8 kind) {
  if (w.v_KeepFlag) {
    w.v_KeepFlag = false;
    return;
  }
  const t_WidgetDestroyFunc destroy = w.p_DestroyFunc;
  w.v_WidgetType = LKWDG_TYPE_NONE;
  w.p_DestroyFunc = nullptr;
  if (destroy != nullptr) destroy(&w.s_WidgetData, 1, kind);
  lk_EmptySlot(w);
}

}  // namespace

void lkwdg0_LockWidget() { RtkSemConsume(LKWDG_LOCK_SEMAPHORE); }
void lkwdg0_UnlockWidget() { RtkSemProduce(LKWDG_LOCK_SEMAPHORE); }

u8 lkwdg0_GetEmptyWidgetIndex(const t_Widget* p_Widget, u16 v_WidgetType) {
  if (p_Widget == nullptr) return LKWDG_NO_SLOT;
  if (lk_IsSingleType(v_WidgetType)) {
    for (u8 i = 0; i < LKWDG_NB_WIDGETS; ++i)
      if (p_Widget[i].v_WidgetType == v_WidgetType) return i;
  }
  u8 first_free = LKWDG_NO_SLOT;
  for (u8 i = 0; i < LKWDG_NB_WIDGETS && first_free == LKWDG_NO_SLOT; ++i)
    if (p_Widget[i].v_WidgetType == LKWDG_TYPE_NONE) first_free = i;
  if (lk_IsMainType(v_WidgetType)) return first_free == LKWDG_NO_SLOT ? LKWDG_NO_SLOT : LKWDG_MAIN_SLOT;
  return first_free;
}

u16 lkwdg0_GetWidgetDataSize(u16 v_WidgetType) {
  switch (v_WidgetType) {
    case LKWDG_TYPE_NONE:
    case RESTORE_QUILLBOX:
    case RESTORE_IM: return 0;
    default: return LKWDG_DATA_SIZE;
  }
}

u8 lkwdg0_RegisterWidget(t_Widget* p_Widget, u16 v_WidgetType, const void* p_WidgetData,
                         t_WidgetSuspendFunc p_SuspendFunc, t_WidgetResumeFunc p_ResumeFunc,
                         t_WidgetParserFunc p_ParserFunc, t_WidgetDestroyFunc p_DestroyFunc) {
  if (p_Widget == nullptr) return 0;
  const u8 slot = lkwdg0_GetEmptyWidgetIndex(p_Widget, v_WidgetType);
  if (slot >= LKWDG_NB_WIDGETS) {
    din3_0GeneralDefense(DIN_FATAL, LKWDG_FATAL_REGISTRY_FULL, 0, 0);
    return 0;
  }
  t_Widget& w = p_Widget[slot];
  if (w.v_WidgetType == v_WidgetType) {
    // The previous instance of the type goes first.
    if (w.p_DestroyFunc != nullptr) {
      const t_WidgetDestroyFunc destroy = w.p_DestroyFunc;
      w.p_DestroyFunc = nullptr;
      destroy(&w.s_WidgetData, 1, 3);
    } else {
      std::memset(&w.s_WidgetData, 0, sizeof w.s_WidgetData);
    }
  }
  // A main slot held by another main type is overwritten without its destroy callback.
  w.v_WidgetType = v_WidgetType;
  w.p_SuspendFunc = p_SuspendFunc;
  w.p_ResumeFunc = p_ResumeFunc;
  w.p_ParserFunc = p_ParserFunc;
  w.p_DestroyFunc = p_DestroyFunc;
  if (p_WidgetData != nullptr) std::memcpy(&w.s_WidgetData, p_WidgetData, lkwdg0_GetWidgetDataSize(v_WidgetType));
  return slot;
}

int lkwdg0_InitWidget(t_Widget* p_Widget) {
  if (p_Widget == nullptr) return 0;
  for (u8 i = 0; i < LKWDG_NB_WIDGETS; ++i) {
    t_Widget& w = p_Widget[i];
    if (w.v_WidgetType != LKWDG_TYPE_NONE) {
      const t_WidgetDestroyFunc destroy = w.p_DestroyFunc;
      w.v_WidgetType = LKWDG_TYPE_NONE;
      if (destroy != nullptr) destroy(&w.s_WidgetData, 0, 3);
    }
    lk_EmptySlot(w);
  }
  return 0;
}

int lkwdg0_ClearWidget(t_Widget* p_Widget, u8 v_ContextType) {
  if (p_Widget == nullptr) return 0;
  for (u8 i = 0; i < LKWDG_NB_WIDGETS; ++i)
    if (p_Widget[i].v_WidgetType != LKWDG_TYPE_NONE) lk_ClearSlot(p_Widget[i], v_ContextType);
  return 0;
}

int lkwdg0_ClearWidgetType(t_Widget* p_Widget, u8 v_ContextType, u16 v_WidgetType) {
  if (p_Widget == nullptr || v_WidgetType == LKWDG_TYPE_NONE) return 0;
  for (u8 i = 0; i < LKWDG_NB_WIDGETS; ++i)
    if (p_Widget[i].v_WidgetType == v_WidgetType) lk_ClearSlot(p_Widget[i], v_ContextType);
  return 0;
}

void lkwdg0_SetWidgetKeepFlag(t_Widget* p_Widget, u16 v_WidgetType, bool v_KeepFlag) {
  if (p_Widget == nullptr) return;
  for (u8 i = 0; i < LKWDG_NB_WIDGETS; ++i)
    if (p_Widget[i].v_WidgetType == v_WidgetType) p_Widget[i].v_KeepFlag = v_KeepFlag;
}

int lkwdg0_SuspendWidget(t_Widget* p_Widget) {
  if (p_Widget == nullptr) return 0;
  for (u8 i = 0; i < LKWDG_NB_WIDGETS; ++i) {
    t_Widget& w = p_Widget[i];
    if (w.v_WidgetType != LKWDG_TYPE_NONE && w.p_SuspendFunc != nullptr) w.p_SuspendFunc(&w.s_WidgetData);
  }
  return 0;
}

int lkwdg0_ResumeWidget(t_Widget* p_Widget) {
  if (p_Widget == nullptr) return 0;
  const bool main_first = lk_IsMainType(p_Widget[LKWDG_MAIN_SLOT].v_WidgetType);
  auto resume = [](t_Widget& w) {
    if (w.v_WidgetType != LKWDG_TYPE_NONE && w.p_ResumeFunc != nullptr) w.p_ResumeFunc(&w.s_WidgetData);
  };
  if (main_first) resume(p_Widget[LKWDG_MAIN_SLOT]);
  const u8 last = main_first ? LKWDG_MAIN_SLOT : LKWDG_NB_WIDGETS;
  for (u8 i = 0; i < last; ++i) resume(p_Widget[i]);
  return 0;
}

void* lkwdg00_CreateWidget(u16 v_WidgetType) {
  return v_WidgetType == LKWDG_TYPE_TITLE ? lkwdg06_CreateTitle() : nullptr;
}
void lkwdg00_SetWidget(u32 v_WidgetType, void* p_WidgetCtx, u16 v_Id, u16, void* p_Data) {
  if (v_WidgetType == LKWDG_TYPE_TITLE) lkwdg06_SetTitle(static_cast<t_DspTitle*>(p_WidgetCtx), v_Id, p_Data);
}
void lkwdg00_DisplayWidget(u32 v_WidgetType, void* p_WidgetCtx, bool v_IsInvalid) {
  if (v_WidgetType == LKWDG_TYPE_TITLE) lkwdg06_DisplayTitle(static_cast<t_DspTitle*>(p_WidgetCtx), v_IsInvalid);
}
