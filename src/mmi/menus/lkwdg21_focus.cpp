// The focus form model: the form on screen (gs_DspFocus), the per-kind dispatch table, the
// building calls, the column layout and the window around the current item, the drawing of
// the whole form with its backgrounds, the check of changed values, and removal and
// destruction of items.
//
// Users: every application's form builder and the form instructions of the scripts. Load:
// a make per screen and per change of the items; drawing walks only the window.
//
// Column arithmetic: each item has a start (v_FocusStartY) in the whole column; removed
// items take no room, and of two items sharing a row the left one adds no height (its right
// partner carries the row). The window is v_NbDspFocus item slots from v_FirstDspFocusIndex;
// its first item may be cut at its top by v_FocusOffsetY pixels.
#include <cstring>

#include "apps_settings/arabic.h"
#include "menu_internal.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_oem.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_popup.h"
#include "mmi_draw/lk_softkey.h"
#include "mmi_draw/lk_theme.h"
#include "mmi_draw/lk_title.h"
#include "mmi_draw/lkwdg.h"
#include "mmi_menus/lk_focus.h"
#include "trace/trace.h"

t_DspFocus gs_DspFocus = {};

#define FOCUS_NONE(kind, name) {kind, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}

// One row per kind in kind order. The kinds' own work is not part of the image yet: their
// rows have no entries and the items answer as unknown ones (nothing drawn, no change).
const t_FocusFuncTable ga_FocusFuncTable[NB_LK_FOCUS_TYPE + 1] = {
    FOCUS_NONE(LK_FOCUS_TYPE_NONE, "NONE"),
    FOCUS_NONE(LK_FOCUS_TYPE_INPUT_BOX, "INPUT_BOX"),
    FOCUS_NONE(LK_FOCUS_TYPE_SPIN_BOX, "SPIN_BOX"),
    FOCUS_NONE(LK_FOCUS_TYPE_CHECK_BOX, "CHECK_BOX"),
    FOCUS_NONE(LK_FOCUS_TYPE_TEXT_BOX, "TEXT_BOX"),
    FOCUS_NONE(LK_FOCUS_TYPE_IMAGE_BOX, "IMAGE_BOX"),
    FOCUS_NONE(LK_FOCUS_TYPE_USER_BOX, "USER_BOX"),
    FOCUS_NONE(LK_FOCUS_TYPE_SCROLL_BOX, "SCROLL_BOX"),
    FOCUS_NONE(LK_FOCUS_TYPE_MENU_BOX, "MENU_BOX"),
    FOCUS_NONE(LK_FOCUS_TYPE_COMPOSER_BOX, "COMPOSER_BOX"),
};

namespace {
constexpr u16 kNoGroup = 0xFFFF;
constexpr u8 kNoRow = 0xFF;
constexpr u8 kSgSettings44 = 44;
constexpr u16 kFormPlainFocus = 40;
constexpr u16 kFormNoMirror = 27;

s16 s(s32 v) { return static_cast<s16>(v); }
bool landscape() { return lk_GetUIDirection(&gs_UIDirection) == LK_UI_LANDSCAPE; }
bool same(const Position_t& a, s16 x, s16 y, s16 w, s16 h) { return a.x == x && a.y == y && a.w == w && a.h == h; }
const t_FocusFuncTable* row_of(const t_FocusData& item) {
  return item.v_FocusType <= NB_LK_FOCUS_TYPE ? &ga_FocusFuncTable[item.v_FocusType] : nullptr;
}
bool has(const t_DspFocus* f, u16 i) { return f != nullptr && f->p_FocusData != nullptr && i < f->v_NbFocus; }
t_FocusData& item(t_DspFocus* f, u16 i) { return f->p_FocusData[i]; }
bool removed(const t_FocusData& it) { return it.v_HideState == LK_FOCUS_HIDE_REMOVED; }
bool wizard(const t_DspFocus* f) { return (f->v_FocusMode & LK_FOCUSMODE_MASK) != LK_FOCUSMODE_NORMAL; }

void common_defaults(t_FocusData& it) {
  it.p_GetFocusDataFunc = nullptr;
  it.v_LineOff = 0;
  it.v_FocusGroupID = kNoGroup;
  it.v_MultiFocusID = kNoRow;
  it.v_FocusBGState = true;
}
void destroy_item(t_FocusData& it) {
  const t_FocusFuncTable* r = row_of(it);
  if (r != nullptr && r->p_DestroyFunc != nullptr) r->p_DestroyFunc(&it);
  it.v_FocusType = LK_FOCUS_TYPE_NONE;
  it.v_FocusStartY = it.v_FocusOffsetY = it.v_FocusHeight = 0;
  it.v_HideState = LK_FOCUS_HIDE_NONE;
  std::memset(&it.s_FocusItem, 0, sizeof it.s_FocusItem);
  common_defaults(it);
}
void free_texts(t_FocusDspSoftkeyData& k) {
  lk_FreeMemory(&k.p_LeftText);
  lk_FreeMemory(&k.p_RightText);
  lk_FreeMemory(&k.p_CenterText);
}

// The item's height as the column counts it forwards (a left item of a row adds none) and
// backwards (a right item adds none).
u16 forward_height(const t_DspFocus* f, u16 i) {
  const t_FocusData& it = f->p_FocusData[i];
  return removed(it) || lk_IsLeftItemOfMultiFocus(f, i) ? 0 : it.v_FocusHeight;
}
u16 backward_height(const t_DspFocus* f, u16 i) {
  const t_FocusData& it = f->p_FocusData[i];
  return removed(it) || lk_IsRightItemOfMultiFocus(f, i) ? 0 : it.v_FocusHeight;
}
}  // namespace

// ---- building ---------------------------------------------------------------------------------------------------
void lk_CreateFocus(t_DspFocus* p_Focus, Position_t* p_TotalPos, u16 v_Count) {
  if (p_Focus == nullptr || p_TotalPos == nullptr || p_Focus->v_FocusReturn) return;
  lk_DestroyFocus(p_Focus);
  if (landscape()) {
    if (same(*p_TotalPos, 0, 66, 240, 216)) *p_TotalPos = {0, 64, 286, 176};
  } else if (same(*p_TotalPos, 0, 64, 286, 176)) {
    *p_TotalPos = {0, 66, 240, 216};
  }
  p_Focus->s_TotalPos = *p_TotalPos;
  if (v_Count != 0) {
    p_Focus->p_FocusData = static_cast<t_FocusData*>(lkwdg20_Alloc(static_cast<u32>(sizeof(t_FocusData)) * v_Count));
    if (p_Focus->p_FocusData == nullptr) {
      tra1_3trace(LK_PROCESS, "lk_CreateFocus: no memory for %u items", v_Count);
    } else {
      p_Focus->v_NbFocus = v_Count;
      for (u16 i = 0; i < v_Count; ++i) common_defaults(p_Focus->p_FocusData[i]);
    }
  }
  p_Focus->v_FocusMode = LK_FOCUSMODE_NORMAL;
  std::memset(&p_Focus->s_SoftkeyData, 0, sizeof p_Focus->s_SoftkeyData);
}

void lk_InitFocus(t_FocusData* p_Item, u16 v_NbSub, u16 v_Index) {
  if (p_Item == nullptr) return;
  std::memset(&p_Item->s_FocusItem, 0, sizeof p_Item->s_FocusItem);
  const t_FocusFuncTable* r = row_of(*p_Item);
  if (r != nullptr && r->p_InitFunc != nullptr) r->p_InitFunc(p_Item, v_NbSub, v_Index);
  p_Item->v_FocusStartY = p_Item->v_FocusOffsetY = 0;
  p_Item->v_HideState = LK_FOCUS_HIDE_NONE;
  common_defaults(*p_Item);
}

void lk_AddFocus(t_DspFocus* p_Focus, u16 v_Index, u16 v_Kind, u16 v_Height, u16 v_NbSub) {
  if (p_Focus == nullptr || p_Focus->v_FocusReturn) return;
  if (landscape()) {
    if (v_Height == 36) v_Height = 44;
    else if (v_Height == 72) v_Height = 88;
  } else if (v_Height == 44) {
    v_Height = 36;
  } else if (v_Height == 88) {
    v_Height = 72;
  }
  if (p_Focus->v_NbFocus == 0) {
    tra1_3trace(LK_PROCESS, "lk_AddFocus: the form has no items");
    return;
  }
  if (!has(p_Focus, v_Index)) return;
  t_FocusData& it = item(p_Focus, v_Index);
  if (it.v_FocusType != LK_FOCUS_TYPE_NONE) destroy_item(it);
  if (v_Kind >= 1 && v_Kind <= NB_LK_FOCUS_TYPE) it.v_FocusType = v_Kind;
  if (v_Height <= p_Focus->s_TotalPos.h) it.v_FocusHeight = v_Height;
  lk_InitFocus(&it, v_NbSub, v_Index);
}

void lk_AddFocusItem(t_DspFocus* p_Focus, u16 v_Index, u16 v_SubIndex, u16 v_Field, const void* p_Data, u16 v_Value) {
  if (p_Focus == nullptr || p_Focus->v_FocusReturn) return;
  if (p_Focus->v_NbFocus == 0) {
    tra1_3trace(LK_PROCESS, "lk_AddFocusItem: the form has no items");
    return;
  }
  if (!has(p_Focus, v_Index) || v_Field >= NB_LK_FITEM) return;
  t_FocusData& it = item(p_Focus, v_Index);
  const t_FocusFuncTable* r = row_of(it);
  if (r != nullptr && r->p_AddFunc != nullptr) r->p_AddFunc(p_Focus, &it, v_SubIndex, v_Field, p_Data, v_Value);
}

// ---- rows and groups ------------------------------------------------------------------------------------------
bool lk_IsLeftItemOfMultiFocus(const t_DspFocus* p_Focus, u16 v_Index) {
  if (!has(const_cast<t_DspFocus*>(p_Focus), v_Index) || v_Index + 1 >= p_Focus->v_NbFocus) return false;
  const u8 a = p_Focus->p_FocusData[v_Index].v_MultiFocusID, b = p_Focus->p_FocusData[v_Index + 1].v_MultiFocusID;
  return a != kNoRow && b != kNoRow && a == b;
}
bool lk_IsRightItemOfMultiFocus(const t_DspFocus* p_Focus, u16 v_Index) {
  if (!has(const_cast<t_DspFocus*>(p_Focus), v_Index) || v_Index == 0) return false;
  const u8 a = p_Focus->p_FocusData[v_Index].v_MultiFocusID;
  return a != kNoRow && a == p_Focus->p_FocusData[v_Index - 1].v_MultiFocusID;
}

void lk_GetFocusGroupPosition(const t_DspFocus* p_Focus, Position_t* p_Pos) {
  if (p_Focus == nullptr || p_Pos == nullptr || !has(const_cast<t_DspFocus*>(p_Focus), p_Focus->v_CurFocusIndex)) return;
  const u16 c = p_Focus->v_CurFocusIndex;
  const u16 group = p_Focus->p_FocusData[c].v_FocusGroupID;
  if (group == kNoGroup) return;
  s32 h = p_Focus->p_FocusData[c].v_FocusHeight;
  for (s32 i = c - 1; i >= 0 && p_Focus->p_FocusData[i].v_FocusGroupID == group; --i) {
    const u16 ih = p_Focus->p_FocusData[i].v_FocusHeight;
    h += ih;
    if (p_Pos->y >= ih) p_Pos->y = s(p_Pos->y - ih);
  }
  for (u16 i = static_cast<u16>(c + 1); i < p_Focus->v_NbFocus && p_Focus->p_FocusData[i].v_FocusGroupID == group; ++i)
    h += p_Focus->p_FocusData[i].v_FocusHeight;
  p_Pos->h = s(h);
}

// ---- the window ---------------------------------------------------------------------------------------------------
void lk_GetFocusOffsetY(t_DspFocus* p_Focus) {
  if (p_Focus == nullptr || p_Focus->v_NbFocus == 0 || p_Focus->p_FocusData == nullptr) return;
  t_DspFocus& f = *p_Focus;
  const u16 n = f.v_NbFocus, c = f.v_CurFocusIndex, old_first = f.v_FirstDspFocusIndex;
  const s32 H = f.s_FocusPos.h;
  if (c >= n) return;
  // The current item's block: its group, else its row, else the item alone.
  const t_FocusData& cur = f.p_FocusData[c];
  auto in_block = [&](u16 i) {
    if (cur.v_FocusGroupID != kNoGroup) return f.p_FocusData[i].v_FocusGroupID == cur.v_FocusGroupID;
    if (cur.v_MultiFocusID != kNoRow) return f.p_FocusData[i].v_MultiFocusID == cur.v_MultiFocusID;
    return i == c;
  };
  u16 A = 0, B = 0;
  for (u16 i = static_cast<u16>(c + 1); i < n && in_block(i); ++i) ++A;
  for (s32 i = c - 1; i >= 0 && in_block(static_cast<u16>(i)); --i) ++B;
  auto same_group = [&](s32 i) { return i >= 0 && i < n && f.p_FocusData[i].v_FocusGroupID == cur.v_FocusGroupID; };

  // Walks forward from `from` while below `limit`, zeroing offsets, until H is reached.
  auto fill_forward = [&](u16 from, u16 limit, bool keep_count_when_short) {
    s32 sum = 0;
    u16 walked = 0;
    for (u16 i = from; i < limit; ++i) {
      f.p_FocusData[i].v_FocusOffsetY = 0;
      sum += forward_height(&f, i);
      ++walked;
      if (sum >= H) {
        f.v_NbDspFocus = walked;
        return;
      }
    }
    if (!keep_count_when_short) f.v_NbDspFocus = walked;
  };
  // Walks backward from `from` while not below `floor`, until H is reached; the first item
  // is cut at its top by the excess.
  auto fill_backward = [&](u16 from, u16 floor) {
    s32 sum = 0;
    u16 k = 0;
    for (s32 i = from; i >= floor; --i) {
      f.p_FocusData[i].v_FocusOffsetY = 0;
      sum += backward_height(&f, static_cast<u16>(i));
      ++k;
      if (sum >= H) {
        f.v_NbDspFocus = k;
        f.v_FirstDspFocusIndex = static_cast<u16>(from - k + 1);
        f.p_FocusData[f.v_FirstDspFocusIndex].v_FocusOffsetY = static_cast<u16>(sum - H);
        return;
      }
    }
  };

  if (c == 0) {  // TOP
    f.v_FirstDspFocusIndex = 0;
    fill_forward(0, n, true);
    return;
  }
  if (c == n - 1) {  // BOTTOM
    fill_backward(static_cast<u16>(n - 1), 0);
    return;
  }
  const u16 t = static_cast<u16>(c - B);
  const s32 last = old_first + f.v_NbDspFocus - 1;
  if (old_first < t || (old_first < c && same_group(c + 1))) {
    const u16 b = static_cast<u16>(c + A);
    if (b < last || (c < last && same_group(c - 1))) return;  // MIDDLE: the window stays
    fill_backward(b, old_first);                               // MIDDLE-BOTTOM
    return;
  }
  // MIDDLE-TOP
  f.v_FirstDspFocusIndex = t;
  const u32 limit = static_cast<u32>(old_first) + f.v_NbDspFocus;
  fill_forward(t, static_cast<u16>(limit < n ? limit : n), false);
  f.v_FirstDspFocusIndex = t;
}

u16 lk_CalculateNbDspFocus(t_DspFocus* p_Focus, u16 v_Start, u16 v_Direction) {
  if (p_Focus == nullptr || p_Focus->p_FocusData == nullptr) return 0;
  t_DspFocus& f = *p_Focus;
  const u16 n = f.v_NbFocus;
  const s32 H = f.s_FocusPos.h;
  if (v_Start >= n || (v_Direction != LK_FOCUS_BACKWARD && v_Direction != LK_FOCUS_FORWARD)) return 0;
  const bool first_removed = removed(f.p_FocusData[0]);
  u16 count = 0;
  s32 sum = 0;
  if (v_Direction == LK_FOCUS_BACKWARD) {
    if (!first_removed && lk_IsLeftItemOfMultiFocus(&f, v_Start) && v_Start + 1 < n) ++v_Start;
    for (s32 i = v_Start; i >= 0; --i) {
      ++count;
      sum += backward_height(&f, static_cast<u16>(i));
      if (sum >= H) return count;
    }
    if (count >= n) return count;
    f.v_FirstDspFocusIndex = 0;
    count = 0;
    sum = 0;
    for (u16 i = 0; i < n; ++i) {
      ++count;
      sum += forward_height(&f, i);
      if (sum >= H) return count;
    }
    return n;
  }
  if (!first_removed && lk_IsRightItemOfMultiFocus(&f, v_Start)) --v_Start;
  for (u16 i = v_Start; i < n; ++i) {
    ++count;
    sum += forward_height(&f, i);
    if (sum >= H) return count;
  }
  if (count >= n) return count;
  count = 0;
  sum = 0;
  for (u16 i = static_cast<u16>(n - 1); i >= 1; --i) {
    ++count;
    sum += backward_height(&f, i);
    if (sum >= H) {
      f.v_FirstDspFocusIndex = static_cast<u16>(n - count);
      return count;
    }
  }
  return static_cast<u16>(n - 1);
}

// ---- make ---------------------------------------------------------------------------------------------------------
void lk_MakeFocus(t_DspFocus* p_Focus) {
  if (p_Focus == nullptr) return;
  t_DspFocus& f = *p_Focus;
  u8 sg = 0;
  u16 form = 0;
  lk_GetCurFocusSGID(&sg, &form);
  const auto* sk = static_cast<const t_DspSoftkey*>(lk6_GetRestoreData(RESTORE_SOFTKEY, 0xFF));
  if (sk != nullptr)
    lk_SetFocusSoftKey(&f, sk->p_LeftText, sk->v_LeftIcon, sk->p_RightText, sk->v_RightIcon, sk->p_CenterText,
                       sk->v_CenterIcon);
  if (f.v_FocusReturn) return;
  if (wizard(&f)) {
    // The setup wizard's layout is not part of the image: such a form is not laid out.
    tra1_3trace(LK_PROCESS, "lk_MakeFocus: setup-wizard mode %u not laid out", f.v_FocusMode);
    return;
  }
  f.s_FocusPos.h = f.s_TotalPos.h;
  const s32 H = f.s_FocusPos.h;
  s16 W = 0;
  s32 T = 0;
  const u16 n = f.v_NbFocus;
  // The current index is set without a range check: one beyond the items is taken as the
  // last item rather than read past the array.
  if (n != 0 && f.v_CurFocusIndex >= n) f.v_CurFocusIndex = static_cast<u16>(n - 1);
  if (n != 0 && f.p_FocusData != nullptr) {
    for (u16 i = 0; i < n; ++i) {
      t_FocusData& it = f.p_FocusData[i];
      it.v_FocusStartY = static_cast<u16>(T);
      if (!removed(it) && !lk_IsLeftItemOfMultiFocus(&f, i)) T += it.v_FocusHeight;
      it.v_FocusOffsetY = 0;
      if (f.v_CurFocusIndex < n && f.p_FocusData[f.v_CurFocusIndex].v_HideState == LK_FOCUS_HIDE_DIMMED &&
          f.v_CurFocusIndex != n - 1)
        ++f.v_CurFocusIndex;
    }
  }
  f.v_FirstDspFocusIndex = 0;
  if (T > H) {
    W = 4;
    f.s_Scrollbar.Type = KDX_SCROLLBAR_BAR;
    if (f.v_CurFocusIndex == 0) {
      u16 k = 0;
      while (k < n && (removed(f.p_FocusData[k]) || lk_IsLeftItemOfMultiFocus(&f, k) || f.p_FocusData[k].v_FocusStartY < H)) ++k;
      f.v_NbDspFocus = k;
    } else {
      u16 k = 0;
      s32 sum = 0;
      while (k < n && sum < H) {
        sum += forward_height(&f, k);
        ++k;
      }
      f.v_NbDspFocus = k;
      if (k <= f.v_CurFocusIndex) {
        // The scan stopped before the current item: fitted backwards from it.
        sum = 0;
        u16 count = 0;
        s32 i = f.v_CurFocusIndex;
        for (; i >= 0; --i) {
          ++count;
          sum += backward_height(&f, static_cast<u16>(i));
          if (sum >= H || i == 0) break;
        }
        f.v_FirstDspFocusIndex = static_cast<u16>(i < 0 ? 0 : i);
        f.v_NbDspFocus = count;
      }
    }
  } else {
    if (f.v_DisplayScrollbar) {
      W = 4;
      f.s_Scrollbar.Type = KDX_SCROLLBAR_BAR;
    } else {
      f.s_Scrollbar.Type = KDX_SCROLLBAR_NONE;
    }
    f.v_NbDspFocus = n;
  }
  for (u16 i = 0; i < n && f.p_FocusData != nullptr; ++i) {
    t_FocusData& it = f.p_FocusData[i];
    const t_FocusFuncTable* r = row_of(it);
    if (r != nullptr && r->p_MakeFunc != nullptr) r->p_MakeFunc(&f, &it, static_cast<u16>(W));
  }
  const bool mirror = GetTextLanguageZone() == 2 && form != kFormNoMirror;
  f.s_FocusPos.x = mirror ? W : f.s_TotalPos.x;
  f.s_FocusPos.y = f.s_TotalPos.y;
  f.s_FocusPos.w = s(f.s_TotalPos.w - W);
  if (W != 0) {
    f.s_ScrollbarPos = {mirror ? s16{0} : s(f.s_FocusPos.x + f.s_FocusPos.w), f.s_FocusPos.y, W, f.s_FocusPos.h};
  } else {
    f.s_ScrollbarPos = {0, 0, 0, 0};
  }
  if (f.v_CurFocusIndex < f.v_FirstDspFocusIndex) {
    f.v_FirstDspFocusIndex = f.v_CurFocusIndex;
  } else if (f.v_CurFocusIndex >= f.v_FirstDspFocusIndex + f.v_NbDspFocus) {
    f.v_FirstDspFocusIndex = static_cast<u16>(f.v_CurFocusIndex + 1 - f.v_NbDspFocus);
  }
  lk_GetFocusOffsetY(&f);
  if (W != 0 && f.p_FocusData != nullptr && f.v_CurFocusIndex < n && f.v_FirstDspFocusIndex < n) {
    f.s_Scrollbar.Total = static_cast<u16>(T);
    f.s_Scrollbar.Cur = f.p_FocusData[f.v_CurFocusIndex].v_FocusStartY;
    f.s_Scrollbar.FirstDsp = static_cast<u16>(f.p_FocusData[f.v_FirstDspFocusIndex].v_FocusStartY +
                                              f.p_FocusData[f.v_FirstDspFocusIndex].v_FocusOffsetY);
    f.s_Scrollbar.nbDsp = static_cast<u16>(f.s_FocusPos.h);
  }
}

// ---- positions ------------------------------------------------------------------------------------------------------
void lk_GetActivePos(t_DspFocus* p_Focus, Position_t* p_Pos) {
  if (p_Focus == nullptr || p_Pos == nullptr || p_Focus->p_FocusData == nullptr || wizard(p_Focus)) return;
  t_DspFocus& f = *p_Focus;
  Position_t r = f.s_FocusPos;
  for (u32 i = f.v_FirstDspFocusIndex; i < static_cast<u32>(f.v_FirstDspFocusIndex) + f.v_NbDspFocus && i < f.v_NbFocus; ++i) {
    const t_FocusData& it = f.p_FocusData[i];
    const s16 visible = f.v_NbFocus > 1 ? s(it.v_FocusHeight - it.v_FocusOffsetY) : f.s_FocusPos.h;
    if (i == f.v_CurFocusIndex) {
      *p_Pos = {r.x, r.y, r.w, visible};
      return;
    }
    if (!removed(it) && !lk_IsLeftItemOfMultiFocus(&f, static_cast<u16>(i))) r.y = s(r.y + visible);
  }
}

u8 lk_GetUnfocusDisplayType(const t_FocusData* p_Item, const Position_t* p_Drawn) {
  if (p_Item == nullptr || p_Drawn == nullptr) return 0;
  if (p_Drawn->h >= p_Item->v_FocusHeight) return 0;
  return p_Item->v_FocusOffsetY != 0 ? 1 : 2;
}

u8 lk_IsHiedPos(const t_FocusData* p_Item, const Position_t* p_Element, const Position_t* p_Drawn, bool v_Active) {
  if (p_Item == nullptr || p_Element == nullptr || p_Drawn == nullptr || v_Active) return 0;
  const s32 offset = p_Item->v_FocusOffsetY;
  if (offset == 0) {
    if (p_Element->y >= p_Drawn->h) return 3;
    if (p_Element->y + p_Element->h > p_Drawn->h) return 2;
    return 0;
  }
  // Cut at its top: wholly above the visible part is hidden, straddling the cut is cut.
  if (p_Element->y + p_Element->h <= offset) return 3;
  if (p_Element->y < offset) return 1;
  return 0;
}

u8 lk_GetFontStyle(const kdxTextStyle_t* p_Style) {
  if (p_Style == nullptr || p_Style->fontsize >= 26 || p_Style->fontstyle >= 4) return 18;
  const u16 size = p_Style->fontsize, style = p_Style->fontstyle;
  if (size <= 7) return static_cast<u8>(style == 3 ? 3 * size + 2 : 3 * size + style);
  if (size <= 20) return static_cast<u8>(size + 16);
  if (size == 21) return style == 1 ? 38 : 37;
  return static_cast<u8>(size + 17);
}

// ---- display ----------------------------------------------------------------------------------------------------------
void lk_DisplayFocusItemEffectBG(t_DspFocus*, t_FocusData*, const Position_t* p_Pos, bool, u16) {
  if (p_Pos == nullptr) return;
  const u8 type = lkwdg3_61GetListFocusType();
  if (type == 0xFF || landscape()) return;
  Position_t copy = *p_Pos;
  lk_DrawFocusEffect(&copy, type);
}

namespace {
void item_background(t_DspFocus* f, t_FocusData* it, const Position_t& drawn, bool active, u16 index) {
  if (!active || !it->v_FocusBGState) return;
  // Rows of two items take the value element's background; the kinds' elements are not
  // part of the image, so the drawn rectangle stands.
  const Position_t& r = drawn;
  const t_ColorMain role2 = lk25_5GetUCSColor(UCS_FOCUS_BG, UCS_BRIGHTNESS_ORIGINAL, 0);
  if (gs_DspFocus.v_SG == kSgSettings44 && gs_DspFocus.v_FocusID == kFormPlainFocus) {
    t_ColorMain c = role2;
    if (lk25_5GetUCSColor(8, UCS_BRIGHTNESS_ORIGINAL, 0) == lk25_5GetUCSColor(9, UCS_BRIGHTNESS_ORIGINAL, 0) &&
        lk25_5GetUCSColor(44, UCS_BRIGHTNESS_ORIGINAL, 0) != lk25_5GetUCSColor(23, UCS_BRIGHTNESS_ORIGINAL, 0))
      c = lk25_8GetUCSColorReverse(44, UCS_BRIGHTNESS_ORIGINAL, 0, true);
    DrawHLine(static_cast<u16>(r.x), static_cast<u16>(r.y), static_cast<u16>(r.w), static_cast<u16>(r.h), c, 0);
    return;
  }
  lk_MakeTransparentScreenColor(&r, 0, 3, lk25_7GetUCSOpacity(UCS_FOCUS_BG, 100), 0, role2);
  lk_DisplayFocusItemEffectBG(f, it, &drawn, active, index);
}
}  // namespace

void lk_DisplayFocusItem(t_DspFocus* p_Focus, t_FocusData* p_Item, const Position_t* p_Pos, bool v_Active, u16 v_Index) {
  if (p_Focus == nullptr || p_Item == nullptr || p_Pos == nullptr) return;
  if (!p_Focus->v_DisplaySkip) item_background(p_Focus, p_Item, *p_Pos, v_Active, v_Index);
  const t_FocusFuncTable* r = row_of(*p_Item);
  if (r != nullptr && r->p_DisplayFunc != nullptr) r->p_DisplayFunc(p_Focus, p_Item, p_Pos, v_Active, v_Index);
}

void lk_DisplayFocus(t_DspFocus* p_Focus) {
  if (p_Focus == nullptr) return;
  t_DspFocus& f = *p_Focus;
  if (wizard(&f)) {
    tra1_3trace(LK_PROCESS, "lk_DisplayFocus: setup-wizard mode %u not drawn", f.v_FocusMode);
    return;
  }
  const s16 W = f.s_Scrollbar.Type != KDX_SCROLLBAR_NONE ? f.s_ScrollbarPos.w : s16{0};
  Position_t R = f.s_FocusPos;
  const auto* title = static_cast<const t_DspTitle*>(lk6_GetRestoreData(RESTORE_TITLE, 0xFF));
  if (title != nullptr && title->v_Type == TITLE_POPUP) {
    lk_DrawPopupBodyBG(0, s(280 - f.s_FocusPos.h), 240, f.s_FocusPos.h, 0);
  } else if (!f.v_DisplaySkip) {
    if (f.s_TapMenuData.v_DisplayType == 0 && f.s_TotalPos.y == 66)
      lk_DisplayMenuBackground(f.s_TotalPos.x, 65, s(f.s_TotalPos.w + W), s(f.s_TotalPos.h + 2));
    else
      lk_DisplayMenuBackground(f.s_TotalPos.x, f.s_TotalPos.y, s(f.s_TotalPos.w + W), s(f.s_TotalPos.h + 1));
  }
  if (f.p_FocusData == nullptr || f.v_NbFocus == 0) {
    tra1_3trace(LK_PROCESS, "lk_DisplayFocus: the form has no items");
    return;
  }
  const s32 bottom = f.s_FocusPos.y + f.s_FocusPos.h;
  // Rectangles of the window's items: the current one is drawn last, over its neighbours.
  bool found = false;
  Position_t current{};
  const u32 end = static_cast<u32>(f.v_FirstDspFocusIndex) + f.v_NbDspFocus;
  for (u32 i = f.v_FirstDspFocusIndex; i < end && i < f.v_NbFocus; ++i) {
    t_FocusData& it = f.p_FocusData[i];
    s32 h = it.v_FocusHeight - it.v_FocusOffsetY;
    if (R.y + h > bottom) h = bottom - R.y;
    if (h < 0) h = 0;
    const Position_t drawn{R.x, R.y, R.w, s(h)};
    if (i == f.v_CurFocusIndex) {
      found = true;
      current = drawn;
    } else if (!removed(it)) {
      lk_DisplayFocusItem(&f, &it, &drawn, false, static_cast<u16>(i));
    }
    if (!removed(it) && !lk_IsLeftItemOfMultiFocus(&f, static_cast<u16>(i))) R.y = s(R.y + h);
  }
  if (found && f.p_FocusData[f.v_CurFocusIndex].v_FocusGroupID != kNoGroup) {
    Position_t group = current;
    lk_GetFocusGroupPosition(&f, &group);
    if (group.y < f.s_FocusPos.y) {
      group.h = s(group.h - (f.s_FocusPos.y - group.y));
      group.y = f.s_FocusPos.y;
    }
    if (group.y + group.h > bottom) group.h = s(bottom - group.y);
    const t_ColorMain c = lk25_5GetUCSColor(UCS_FOCUS_BG, UCS_BRIGHTNESS_ORIGINAL, 0);
    const u16 o = lk25_7GetUCSOpacity(UCS_FOCUS_BG, 100);
    lk_MakeTransparentScreenColor(&group, 0, 3, static_cast<u16>(o / 2), 0, c);
    lk_MakeTransparentScreenBox(&group, 3, 3, o, 0, c, 1, 1, 1, 1);
  }
  if (f.s_ScrollbarPos.w != 0 && f.v_CurFocusIndex < f.v_NbFocus && f.v_FirstDspFocusIndex < f.v_NbFocus) {
    f.s_Scrollbar.Cur = f.p_FocusData[f.v_CurFocusIndex].v_FocusStartY;
    f.s_Scrollbar.FirstDsp = static_cast<u16>(f.p_FocusData[f.v_FirstDspFocusIndex].v_FocusStartY +
                                              f.p_FocusData[f.v_FirstDspFocusIndex].v_FocusOffsetY);
    DisplayScrollbar(&f.s_ScrollbarPos, &f.s_Scrollbar);
  }
  if (lk6_GetRestoreData(RESTORE_SOFTKEY, 0xFF) != nullptr && f.v_CurFocusIndex < f.v_NbFocus) {
    const t_FocusData& cur = f.p_FocusData[f.v_CurFocusIndex];
    const t_FocusDspSoftkeyData& k = f.s_SoftkeyData;
    if (cur.v_HideState == LK_FOCUS_HIDE_READONLY && cur.v_FocusType != LK_FOCUS_TYPE_TEXT_BOX) {
      Reg_Draw_Softkey(nullptr, 0, k.p_RightText, k.v_RightIcon, k.p_CenterText, k.v_CenterIcon, 0);
    } else if (!f.v_DisplaySkip && cur.v_FocusType != LK_FOCUS_TYPE_INPUT_BOX && cur.v_FocusType != LK_FOCUS_TYPE_CHECK_BOX &&
               cur.v_FocusType != LK_FOCUS_TYPE_TEXT_BOX) {
      Reg_Draw_Softkey(k.p_LeftText, k.v_LeftIcon, k.p_RightText, k.v_RightIcon, k.p_CenterText, k.v_CenterIcon, 0);
    }
  }
  if (found) lk_DisplayFocusItem(&f, &f.p_FocusData[f.v_CurFocusIndex], &current, true, f.v_CurFocusIndex);
  // The tap-menu strip is the menu box's drawing, not part of the image.
  if (gs_MMITransitionEffect.v_TransStatus == LK_TRANS_STATUS_IDLE)
    lkoem31_LcdInvalidate(0, 0, LK_SCREEN_WIDTH, LK_SCREEN_HEIGHT, 0, 0);
}

// ---- changes, removal, destruction ------------------------------------------------------------------------------------
bool lk_CheckFocus(t_DspFocus* p_Focus) {
  if (p_Focus == nullptr) return false;
  if (p_Focus->v_FocusChange) return true;
  for (u16 i = 0; i < p_Focus->v_NbFocus && p_Focus->p_FocusData != nullptr; ++i) {
    t_FocusData& it = p_Focus->p_FocusData[i];
    const t_FocusFuncTable* r = row_of(it);
    if (r != nullptr && r->p_CheckFunc != nullptr && r->p_CheckFunc(p_Focus, &it)) return true;
  }
  return false;
}

void lk_MakeFocusOriginData(t_DspFocus* p_Focus) {
  if (p_Focus == nullptr || p_Focus->v_FocusReturn || p_Focus->v_NbFocus == 0 || p_Focus->p_FocusData == nullptr) return;
  for (u16 i = 0; i < p_Focus->v_NbFocus; ++i) {
    t_FocusData& it = p_Focus->p_FocusData[i];
    const t_FocusFuncTable* r = row_of(it);
    if (r != nullptr && r->p_OriginFunc != nullptr) r->p_OriginFunc(p_Focus, &it);
  }
}

void lk_RemoveFocus(t_DspFocus* p_Focus, u16 v_Index) {
  if (p_Focus == nullptr || v_Index >= p_Focus->v_NbFocus || p_Focus->p_FocusData == nullptr) return;
  t_DspFocus& f = *p_Focus;
  const u16 left = static_cast<u16>(f.v_NbFocus - 1);
  t_FocusData* array = nullptr;
  if (left != 0) {
    array = static_cast<t_FocusData*>(lkwdg20_Alloc(static_cast<u32>(sizeof(t_FocusData)) * left));
    if (array == nullptr) {
      // Without a new array the form stays as it is rather than lose its items.
      tra1_3trace(LK_PROCESS, "lk_RemoveFocus: no memory, item %u kept", v_Index);
      return;
    }
    for (u16 i = 0, j = 0; i < f.v_NbFocus; ++i)
      if (i != v_Index) array[j++] = f.p_FocusData[i];
  }
  destroy_item(f.p_FocusData[v_Index]);
  lk_FreeMemory(&f.p_FocusData);
  f.p_FocusData = array;
  f.v_NbFocus = left;
  if (left == 0) {
    lk_DestroyFocus(&f);
    return;
  }
  if (f.v_CurFocusIndex > left - 1) f.v_CurFocusIndex = static_cast<u16>(left - 1);
  lk_MakeFocus(&f);
}

void lk_DestroyFocus(t_DspFocus* p_Focus) {
  if (p_Focus == nullptr || p_Focus->v_FocusReturn) return;
  t_DspFocus& f = *p_Focus;
  if (f.v_NbFocus == 0 || f.p_FocusData == nullptr) {
    tra1_3trace(LK_PROCESS, "lk_DestroyFocus: the form has no items");
  } else {
    for (u16 i = 0; i < f.v_NbFocus; ++i) destroy_item(f.p_FocusData[i]);
  }
  lk_FreeMemory(&f.p_FocusData);
  f.v_NbFocus = 0;
  f.s_TotalPos = f.s_FocusPos = f.s_ScrollbarPos = Position_t{0, 0, 0, 0};
  std::memset(&f.s_Scrollbar, 0, sizeof f.s_Scrollbar);
  f.v_ScrollbarType = 0;
  f.v_FocusSelect = false;
  f.v_FocusChange = false;
  f.v_SaveContextCause = LK_SAVE_CTX_NONE;
  f.p_PreFocusFunc = nullptr;
  f.p_MoveFocusFunc = nullptr;
  f.p_MoveFocusMcc = nullptr;
  f.p_SelectFocusFunc = nullptr;
  f.v_MuteKeyFilter = 0;
  f.p_UserFocusFunc = nullptr;
  f.p_EventFocusFunc = nullptr;
  f.p_SaveFocusFunc = nullptr;
  f.p_RestoreFocusFunc = nullptr;
  f.p_RestoreFocusMcc = nullptr;
  f.p_DestroyFocusFunc = nullptr;
  f.v_FocusMode = LK_FOCUSMODE_NORMAL;
  lk_FreeMemory(&f.s_TapMenuData.p_LeftText);
  lk_FreeMemory(&f.s_TapMenuData.p_RightText);
  std::memset(&f.s_TapMenuData, 0, sizeof f.s_TapMenuData);
  free_texts(f.s_SoftkeyData);
  std::memset(&f.s_SoftkeyData, 0, sizeof f.s_SoftkeyData);
  f.v_DisplaySkip = false;
  f.v_DisplayScrollbar = false;
  f.p_UserSelectOptFunc = nullptr;
  f.v_FirstDspFocusIndex = 0;
  f.v_CurFocusIndex = 0;
}

// ---- item state -------------------------------------------------------------------------------------------------------
namespace {
bool settable(const t_DspFocus* f, u16 i) { return has(const_cast<t_DspFocus*>(f), i) && !f->v_FocusReturn; }
}  // namespace

void lk_SetCurFocusIndex(t_DspFocus* p_Focus, u16 v_Index) {
  if (p_Focus != nullptr && !p_Focus->v_FocusReturn) p_Focus->v_CurFocusIndex = v_Index;
}
void lk_SetFocusHide(t_DspFocus* p_Focus, u16 v_Index, u8 v_State) {
  if (settable(p_Focus, v_Index)) p_Focus->p_FocusData[v_Index].v_HideState = v_State;
}
void lk_SetFocusGroupID(t_DspFocus* p_Focus, u16 v_Index, u16 v_Group) {
  if (settable(p_Focus, v_Index)) p_Focus->p_FocusData[v_Index].v_FocusGroupID = v_Group;
}
void lk_SetFocusLineOff(t_DspFocus* p_Focus, u16 v_Index, u8 v_Value) {
  if (settable(p_Focus, v_Index)) p_Focus->p_FocusData[v_Index].v_LineOff = v_Value;
}
void lk_SetFocusBGState(t_DspFocus* p_Focus, u16 v_Index, bool v_State) {
  if (settable(p_Focus, v_Index)) p_Focus->p_FocusData[v_Index].v_FocusBGState = v_State;
}
void lk_SetMultiFocusID(t_DspFocus* p_Focus, u16 v_Index, u8 v_Id) {
  if (settable(p_Focus, v_Index)) p_Focus->p_FocusData[v_Index].v_MultiFocusID = v_Id;
}
void lk_SetFocusMode(t_DspFocus* p_Focus, t_FocusTypeMode v_Mode) {
  if (p_Focus != nullptr) p_Focus->v_FocusMode = v_Mode;
}
void lk_SetFocusChange(t_DspFocus* p_Focus, bool v_Change) {
  if (p_Focus != nullptr) p_Focus->v_FocusChange = v_Change;
}
// The spin box is not part of the image: no item has a spin index.
void lk_SetFocusItemIndex(t_DspFocus*, u16, u16) {}
u16 lk_GetFocusItemIndex(const t_DspFocus*, u16) { return 0xFFFF; }
u16 lk_GetCurFocusIndex(const t_DspFocus* p_Focus) { return p_Focus != nullptr ? p_Focus->v_CurFocusIndex : 0; }
u8 lk_GetFocusHideState(const t_DspFocus* p_Focus, u16 v_Index) {
  return has(const_cast<t_DspFocus*>(p_Focus), v_Index) ? p_Focus->p_FocusData[v_Index].v_HideState : 0;
}
