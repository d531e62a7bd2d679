// The indicator line (see mmi_draw/lk_indicator.h): the states, the view zone and queue of
// the event icons, the flash tick and the drawing of the line.
//
// The icons' pictures are small constant descriptions (a design, a colour and a level)
// that the line decodes into its work buffer before drawing them, as it would decode a
// compressed resource picture: one decode per icon per drawing.
#include <array>
#include <cstring>

#include "apps_general/pap.h"
#include "bars_internal.h"
#include "init/defense.h"
#include "kernel/rtk.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_rout.h"
#include "mmi_draw/lk_date.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_graphic.h"
#include "mmi_draw/lk_indicator.h"
#include "mmi_draw/lk_timeout.h"
#include "mmi_draw/lk_prim.h"
#include "mmi_draw/lk_theme.h"
#include "mmi_draw/lk_title.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/kre_font.h"
#include "trace/trace.h"

t_Indicator_Element gs_Lkwdg_IndicatorTbl[NB_INDICATOR];
t_Lkwdg_MovableIndicatorInfo gs_Lkwdg_MovableIndicator;
bool gb_Lkwdg_DisplayingIndicator = false;

namespace {

// The look timers of the line (numbers of the look's timer table).
constexpr u8 TIMER_INDICATOR_FLASH = 51;
constexpr u8 TIMER_INDICATOR_POSTPONE = 64;
constexpr u32 LK_FLASH_MS = 1000, LK_POSTPONE_MS = 500;
constexpr u32 LK_INDICATOR_WORK_BYTES = 16560;  // the decode buffer: 360 x 23 pixels
constexpr s16 LK_DELIMITER = 0;

// ---- the icons' pictures ---------------------------------------------------------------------------------
// A picture description: design, colour (RGB565, high byte first) and level. Step k of an
// icon shows level k; two-step event icons have no picture in step 0.
enum : u8 { PIC_SIGNAL = 1, PIC_BATTERY, PIC_BADGE };
constexpr u8 kMaxSteps = 7;

struct Row {
  u8 fixed, prio, sub;
  s16 x, xrot, width;
  u8 design;
  u16 colour;
  u8 steps;
  bool empty_first;
};
constexpr u16 kMemFull = 0xF800, kMsg = 0x041F, kMail = 0x8010, kVoice = 0x07E0, kLink = 0x001F;
constexpr Row mv(u8 prio, u8 sub, u16 colour, u8 steps, bool every = false, s16 width = 20) {
  return Row{0, prio, sub, 0, 0, width, PIC_BADGE, colour, steps, !every};
}
constexpr Row kRows[NB_INDICATOR] = {
    {1, 15, 15, 1, 1, 29, PIC_SIGNAL, 0xFFFF, 7, false},
    mv(11, 15, 0x2444, 2),           // off-hook
    mv(11, 13, 0xE8E4, 2),           // missed call
    mv(2, 15, 0xFD20, 2),            // alarm
    mv(11, 12, 0xF800, 3),           // SOS
    mv(7, 15, kMemFull, 2, true),    // SMS memory full
    mv(7, 15, kMemFull, 2, true),    // MMS memory full
    mv(7, 15, kMemFull, 2, true),    // e-mail memory full
    mv(5, 15, kMsg, 2, true),        // MMS in transfer
    mv(5, 15, kMail, 2, true),       // e-mail session
    mv(5, 14, 0xFFE0, 2, true),      // SMS
    mv(5, 14, kMsg, 2, true),        // MMS
    mv(5, 14, kMail, 2, true),       // e-mail
    mv(5, 14, 0xA145, 2, true),      // e-mail notification
    mv(5, 15, kVoice, 2, true),      // visual voice mail session
    mv(5, 14, kVoice, 2, true),      // visual voice mail
    mv(7, 15, kMemFull, 2, true),    // visual voice mail full
    mv(5, 14, 0x05FF, 5, true),      // voice mail
    mv(8, 15, 0x7BEF, 5),            // divert
    mv(10, 15, 0x4A69, 2),           // synchronisation
    mv(10, 15, kLink, 4),            // Bluetooth
    mv(10, 15, 0x8A22, 3),           // infrared
    {1, 13, 14, 30, 30, 20, PIC_BADGE, 0x03E0, 5, true},     // packet data
    {1, 13, 15, 30, 30, 20, PIC_BADGE, 0xFEA0, 2, true},     // secure page
    mv(1, 15, 0x2C8A, 3),            // home zone
    mv(3, 15, 0x6B4D, 2),            // memory card
    mv(4, 15, 0xF81E, 3),            // music
    mv(3, 15, 0x5AEB, 2, true),      // database rebuild
    mv(4, 15, 0xFB56, 3),            // FM radio
    {1, 14, 15, 150, 230, 34, PIC_BATTERY, 0x07E0, 7, false},
    mv(1, 15, 0x0210, 2),            // roaming
    {1, 12, 15, 130, 210, 20, PIC_BADGE, 0xC618, 7, false},  // profile
    mv(5, 14, 0x9CD3, 2),            // push
    mv(7, 15, kMemFull, 2, true),    // push memory full
    mv(5, 14, 0x3186, 2),            // over-the-air
    mv(7, 15, kMemFull, 2, true),    // over-the-air memory full
    // The last two rows hold their own index in the fixed flag, which is not 1: movable.
    {36, 0, 5, 0, 0, 20, PIC_BADGE, 0x8C51, 2, true},
    {37, 0, 4, 0, 0, 18, PIC_BADGE, 0xEC1D, 2, true},
};

struct Pictures {
  u8 bytes[NB_INDICATOR][kMaxSteps][4];
  const u8* steps[NB_INDICATOR][kMaxSteps];
};
constexpr Pictures make_pictures() {
  Pictures p{};
  for (size_t i = 0; i < NB_INDICATOR; ++i)
    for (u8 k = 0; k < kMaxSteps; ++k) {
      p.bytes[i][k][0] = kRows[i].design;
      p.bytes[i][k][1] = u8(kRows[i].colour >> 8);
      p.bytes[i][k][2] = u8(kRows[i].colour);
      p.bytes[i][k][3] = k;
    }
  return p;
}
constexpr Pictures kPicturesBytes = make_pictures();
struct PictureTable {
  const u8* steps[NB_INDICATOR][kMaxSteps];
};
constexpr PictureTable make_table() {
  PictureTable t{};
  for (size_t i = 0; i < NB_INDICATOR; ++i)
    for (u8 k = 0; k < kRows[i].steps; ++k)
      t.steps[i][k] = kRows[i].empty_first && k == 0 ? nullptr : kPicturesBytes.bytes[i][k];
  return t;
}
constexpr PictureTable kPictures = make_table();

constexpr t_Lkwdg_IndicatorInfo info(size_t i) {
  const Row& r = kRows[i];
  return {r.fixed, r.prio, r.sub, 0, r.x, r.xrot, r.width, 0, kPictures.steps[i], r.steps};
}

}  // namespace

const t_Lkwdg_IndicatorInfo gs_Lkwdg_IndicatorInfoTbl[NB_INDICATOR] = {
#define R(i) info(i)
    R(0),  R(1),  R(2),  R(3),  R(4),  R(5),  R(6),  R(7),  R(8),  R(9),  R(10), R(11), R(12),
    R(13), R(14), R(15), R(16), R(17), R(18), R(19), R(20), R(21), R(22), R(23), R(24), R(25),
    R(26), R(27), R(28), R(29), R(30), R(31), R(32), R(33), R(34), R(35), R(36), R(37),
#undef R
};

namespace {

// ---- decoding a picture into the work buffer -------------------------------------------------------------
void put(u8* buf, s16 w, int x, int y, u16 c) {
  if (x < 0 || y < 0 || x >= w || y >= LK_INDICATOR_HEIGHT) return;
  const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 2;
  buf[i] = u8(c);
  buf[i + 1] = u8(c >> 8);
}
void box(u8* buf, s16 w, int x0, int y0, int bw, int bh, u16 c) {
  for (int y = y0; y < y0 + bh; ++y)
    for (int x = x0; x < x0 + bw; ++x) put(buf, w, x, y, c);
}

// Renders the description `pic` into `buf` (w x 23, little-endian RGB565, transparent
// background); answers the bytes written, 0 for a description it does not know.
u32 lk_DecodeIndicatorPicture(const u8* pic, s16 w, u8* buf) {
  const u32 bytes = u32(w) * LK_INDICATOR_HEIGHT * 2;
  if (pic == nullptr || w <= 0 || bytes > LK_INDICATOR_WORK_BYTES) return 0;
  for (u32 i = 0; i < bytes; i += 2) {
    buf[i] = u8(LK_TRANSPARENT_KEY);
    buf[i + 1] = u8(LK_TRANSPARENT_KEY >> 8);
  }
  const u16 colour = u16(pic[1] << 8 | pic[2]);
  const u8 level = pic[3];
  switch (pic[0]) {
    case PIC_SIGNAL:  // a mast and up to six rising bars
      box(buf, w, 3, 4, 1, 16, colour);
      for (int k = 0; k < 3; ++k) box(buf, w, 1 + k, 4 + k, 1, 1, colour), box(buf, w, 5 - k, 4 + k, 1, 1, colour);
      for (int b = 0; b < 6; ++b) {
        const int h = 3 + 2 * b;
        if (b < level) box(buf, w, 7 + 3 * b, 20 - h, 2, h, colour);
        else box(buf, w, 7 + 3 * b, 19, 2, 1, 0x7BEF);
      }
      return bytes;
    case PIC_BATTERY:  // a cell with six segments and its terminal
      box(buf, w, 2, 6, w - 7, 1, 0xFFFF), box(buf, w, 2, 17, w - 7, 1, 0xFFFF);
      box(buf, w, 2, 6, 1, 12, 0xFFFF), box(buf, w, w - 6, 6, 1, 12, 0xFFFF);
      box(buf, w, w - 5, 9, 2, 6, 0xFFFF);
      for (int s = 0; s < 6 && s < level; ++s) box(buf, w, 4 + 4 * s, 8, 3, 8, level <= 1 ? 0xF800 : colour);
      return bytes;
    case PIC_BADGE: {  // a coloured badge with the step's mark in white
      box(buf, w, 2, 4, w - 4, 15, colour);
      box(buf, w, 3, 3, w - 6, 1, colour), box(buf, w, 3, 19, w - 6, 1, colour);
      for (int b = 0; b < 3; ++b)
        if ((level >> b) & 1) box(buf, w, 4 + 4 * b, 9, 3, 5, 0xFFFF);
      if (level == 0) box(buf, w, 6, 11, w - 12, 1, 0xFFFF);
      return bytes;
    }
    default: return 0;
  }
}

// ---- the context and the timers ----------------------------------------------------------------------
t_me& lk_CurrentContext() { return lk_BarContext(); }

bool lk_LineShown(const t_me& me) { return me.v_IndicatorMainDisplay == 1 || me.v_Indicator2ndDisplay == 1; }

// The look's timer start (nothing flashes while the display sleeps).
void lk_StartLineTimer(u8 timer, u32 ms) { lk_StartTimer(lk_TimerId(timer), ms); }

bool lk_Rotated() { return lk_BarRotated(); }
Position_t lk_LineRect() { return {0, 0, s16(lk_Rotated() ? 320 : 240), LK_INDICATOR_HEIGHT}; }

// ---- the view zone and the queue ---------------------------------------------------------------------
t_Lkwdg_MovableIndicatorInfo& Z() { return gs_Lkwdg_MovableIndicator; }
u8 prio(u8 id) { return gs_Lkwdg_IndicatorInfoTbl[id].v_Priority; }
u8 sub(u8 id) { return gs_Lkwdg_IndicatorInfoTbl[id].v_SubPriority; }
s16 width(u8 id) { return s16(gs_Lkwdg_IndicatorInfoTbl[id].v_Width + LK_DELIMITER); }
bool fixed(u8 id) { return gs_Lkwdg_IndicatorInfoTbl[id].b_IsFixed == 1; }

int find(const u8* zone, u8 n, u8 id) {
  for (u8 i = 0; i < n; ++i)
    if (zone[i] == id) return i;
  return -1;
}
int find_prio(const u8* zone, u8 n, u8 p) {
  for (u8 i = 0; i < n; ++i)
    if (prio(zone[i]) == p) return i;
  return -1;
}
void remove_at(u8* zone, u8& n, int at) {
  for (int i = at; i + 1 < n; ++i) zone[i] = zone[i + 1];
  --n;
}
s16 used_width() {
  s16 used = 0;
  for (u8 i = 0; i < Z().v_ViewZoneNumberOfIndicators; ++i) used = s16(used + width(Z().s_ViewZone[i]));
  return used;
}
void view_append(u8 id) { Z().s_ViewZone[Z().v_ViewZoneNumberOfIndicators++] = id; }
// Sorted by priority; among equals after the higher sub-priorities.
void queue_insert(u8 id) {
  u8& n = Z().v_QueueZoneNumberOfIndicators;
  int at = n;
  for (int i = 0; i < n; ++i) {
    const u8 q = Z().s_QueueZone[i];
    if (prio(q) < prio(id) || (prio(q) == prio(id) && sub(q) <= sub(id))) {
      at = i;
      break;
    }
  }
  for (int i = n; i > at; --i) Z().s_QueueZone[i] = Z().s_QueueZone[i - 1];
  Z().s_QueueZone[at] = id;
  ++n;
}
int lowest_in_view() {
  const u8 n = Z().v_ViewZoneNumberOfIndicators;
  if (n < 2) return 0;
  int low = 0;
  for (int i = 1; i < n; ++i)
    if (prio(Z().s_ViewZone[i]) <= prio(Z().s_ViewZone[low])) low = i;
  return low;
}
void view_to_queue(int at) {
  const u8 id = Z().s_ViewZone[at];
  remove_at(Z().s_ViewZone, Z().v_ViewZoneNumberOfIndicators, at);
  queue_insert(id);
}

// Refits the view zone after an insertion (`inserted`, or 255 for none).
void lkwdg08_AdjustMovableIndicatorZone(u8 inserted) {
  const s16 zone = lkwdg08_GetViewZoneWidth();
  if (inserted != 255 && used_width() > zone && Z().v_ViewZoneNumberOfIndicators > 0) {
    const int low = lowest_in_view();
    const u8 low_id = Z().s_ViewZone[low];
    if (prio(inserted) != prio(low_id)) {
      const int at = find(Z().s_ViewZone, Z().v_ViewZoneNumberOfIndicators, inserted);
      if (at >= 0) {
        remove_at(Z().s_ViewZone, Z().v_ViewZoneNumberOfIndicators, at);
        const int low_at = find(Z().s_ViewZone, Z().v_ViewZoneNumberOfIndicators, low_id);
        Z().s_ViewZone[low_at] = inserted;
        queue_insert(low_id);
      }
    }
  }
  while (used_width() > zone && Z().v_ViewZoneNumberOfIndicators > 0) view_to_queue(lowest_in_view());
  if (used_width() < zone) {
    for (int i = 0; i < Z().v_QueueZoneNumberOfIndicators;) {
      const u8 q = Z().s_QueueZone[i];
      if (find_prio(Z().s_ViewZone, Z().v_ViewZoneNumberOfIndicators, prio(q)) < 0 &&
          used_width() + width(q) <= zone) {
        remove_at(Z().s_QueueZone, Z().v_QueueZoneNumberOfIndicators, i);
        view_append(q);
      } else {
        ++i;
      }
    }
  }
  Z().v_ViewZoneFreeWidth = s16(zone - used_width());
}

// True when the change shows.
bool lkwdg08_SetMovableIndicatorOnFlash(u8 id) {
  const u8 c = prio(id);
  const int shown = find_prio(Z().s_ViewZone, Z().v_ViewZoneNumberOfIndicators, c);
  const int queued = find(Z().s_QueueZone, Z().v_QueueZoneNumberOfIndicators, id);
  if (shown >= 0) {
    const u8 e = Z().s_ViewZone[shown];
    if (e == id) return true;
    if (sub(id) < sub(e)) {
      if (queued < 0) queue_insert(id);
      return false;
    }
    if (queued >= 0) remove_at(Z().s_QueueZone, Z().v_QueueZoneNumberOfIndicators, queued);
    Z().s_ViewZone[shown] = id;
    queue_insert(e);
    lkwdg08_AdjustMovableIndicatorZone(id);
    return true;
  }
  if (find_prio(Z().s_QueueZone, Z().v_QueueZoneNumberOfIndicators, c) >= 0) {
    if (queued < 0) queue_insert(id);
    return false;
  }
  view_append(id);
  lkwdg08_AdjustMovableIndicatorZone(id);
  return true;
}

bool lkwdg08_SetMovableIndicatorOff(u8 id) {
  const int shown = find(Z().s_ViewZone, Z().v_ViewZoneNumberOfIndicators, id);
  if (shown >= 0) {
    remove_at(Z().s_ViewZone, Z().v_ViewZoneNumberOfIndicators, shown);
    for (int i = 0; i < Z().v_QueueZoneNumberOfIndicators; ++i) {
      const u8 q = Z().s_QueueZone[i];
      if (find_prio(Z().s_ViewZone, Z().v_ViewZoneNumberOfIndicators, prio(q)) < 0) {
        remove_at(Z().s_QueueZone, Z().v_QueueZoneNumberOfIndicators, i);
        view_append(q);
        lkwdg08_AdjustMovableIndicatorZone(q);
        return true;
      }
    }
    lkwdg08_AdjustMovableIndicatorZone(255);
    return true;
  }
  const int queued = find(Z().s_QueueZone, Z().v_QueueZoneNumberOfIndicators, id);
  if (queued >= 0) remove_at(Z().s_QueueZone, Z().v_QueueZoneNumberOfIndicators, queued);
  return false;
}

void lk_DrawIndicatorIcon(u8 id, s16 x, u8 area, u8* work) {
  const t_Indicator_Element& e = gs_Lkwdg_IndicatorTbl[id];
  const t_Lkwdg_IndicatorInfo& info = gs_Lkwdg_IndicatorInfoTbl[id];
  if (e.v_CurStep >= info.v_NbImage) return;
  const s16 w = info.v_Width;
  const u32 size = lk_DecodeIndicatorPicture(info.pp_Image[e.v_CurStep], w, work);
  if (size == 0) return;
  lk4_8GraphicWindow(area, x, 0, w, LK_INDICATOR_HEIGHT, size, 4, 5, work, 33, 0);
}

}  // namespace

s16 lkwdg08_GetViewZoneWidth() {
  const bool rot = lk_Rotated();
  const t_Lkwdg_IndicatorInfo& gprs = gs_Lkwdg_IndicatorInfoTbl[LK_IND_GPRS];
  const t_Lkwdg_IndicatorInfo& profile = gs_Lkwdg_IndicatorInfoTbl[LK_IND_PHONE_PROFILES];
  const s16 start = s16((rot ? gprs.v_HorizontalX : gprs.v_VerticalX) + gprs.v_Width);
  return s16((rot ? profile.v_HorizontalX : profile.v_VerticalX) - start);
}

bool lkwdg08_CheckFlashIndicatorExistence() {
  for (u8 i = 0; i < NB_INDICATOR; ++i) {
    const t_Indicator_Element& e = gs_Lkwdg_IndicatorTbl[i];
    if (e.v_State != LK_IND_STATE_FLASH || e.v_FlashStep == 0) continue;
    if (fixed(i) || find(Z().s_ViewZone, Z().v_ViewZoneNumberOfIndicators, i) >= 0) return true;
  }
  return false;
}

void lk_SetIndicator(u8 id, u8 state, u8 step, u8 flash) { lkwdg08_SetIndicator(id, state, step, flash); }

void lkwdg08_SetIndicator(u8 id, u8 state, u8 step, u8 flash) {
  if (id >= NB_INDICATOR) {
    tra1_3trace(LK_PROCESS, "lkwdg08_SetIndicator: no indicator %u", id);
    return;
  }
  t_Indicator_Element& e = gs_Lkwdg_IndicatorTbl[id];
  e.v_State = state;
  if (gs_look.v_State == MMI_STATE_JAVA) gs_look.s_me.v_IndicatorMainDisplay = 0;
  if (state == LK_IND_STATE_OFF) {
    e.v_CurStep = 0;
    e.v_FlashStep = 0;
  } else {
    e.v_CurStep = step < e.v_NbStep ? step : u8(e.v_NbStep - 1);
    e.v_FlashStep = state == LK_IND_STATE_ON ? 0 : (flash < e.v_NbStep ? flash : e.v_NbStep);
  }
  const bool shown = lk_LineShown(gs_look.s_me);
  if (fixed(id)) {
    if (shown) lkwdg08_DisplayIndicator(false, true, 1, 0);
    if (lkwdg08_CheckFlashIndicatorExistence() && state != LK_IND_STATE_ON)
      lk_StartLineTimer(TIMER_INDICATOR_FLASH, LK_FLASH_MS);
    return;
  }
  const bool visible =
      state == LK_IND_STATE_OFF ? lkwdg08_SetMovableIndicatorOff(id) : lkwdg08_SetMovableIndicatorOnFlash(id);
  if (!visible) return;
  if (shown) lkwdg08_DisplayIndicator(false, true, 1, 0);
  if (lkwdg08_CheckFlashIndicatorExistence() && (state == LK_IND_STATE_OFF || state == LK_IND_STATE_FLASH))
    lk_StartLineTimer(TIMER_INDICATOR_FLASH, LK_FLASH_MS);
}

u8 lk_GetIndicatorState(u8 id) {
  if (id >= NB_INDICATOR) {
    din3_0GeneralDefense(DIN_FATAL, LK_FATAL_INDICATOR_INDEX, 0, 0);
    return 0;
  }
  return gs_Lkwdg_IndicatorTbl[id].v_State;
}
u8 lk_GetIndicatorStep(u8 id) {
  if (id >= NB_INDICATOR) {
    din3_0GeneralDefense(DIN_FATAL, LK_FATAL_INDICATOR_INDEX, 0, 0);
    return 0;
  }
  return gs_Lkwdg_IndicatorTbl[id].v_CurStep;
}

// ---- flags and area functions of a context ---------------------------------------------------------------
void lk_SetIndicatorFlag(t_me* p_me, u8 main_flag, u8 sub_flag) {
  t_me& me = p_me != nullptr ? *p_me : gs_look.s_me;
  if (main_flag != 255) {
    me.v_IndicatorMainDisplay = main_flag;
    if (main_flag == 1) {
      const bool idle = me.v_Indicator2ndType == 1;
      me.s_IndicatorControl.p_BackgroundDisplayFunc =
          idle ? lkwdg08_DisplayIndicatorBackgroundIdleNormal : lkwdg08_DisplayIndicatorBackgroundNormal;
      me.s_IndicatorControl.p_TimeAreaDisplayFunc =
          idle ? lkwdg08_DisplayIndicatorTimeIdle : lkwdg08_DisplayIndicatorTimeNormal;
      if (lk_LineShown(me)) lkwdg08_DisplayIndicator(false, false, 1, 0);
    }
  }
  if (sub_flag != 255) me.v_IndicatorSubDisplay = sub_flag;
}

void lk_Set2ndIndicatorFlag(t_me* p_me, u8 flag, u8 type) {
  t_me& me = p_me != nullptr ? *p_me : gs_look.s_me;
  if (flag != 1) {
    me.v_Indicator2ndDisplay = 0;
    me.v_Indicator2ndType = 0;
    return;
  }
  me.v_Indicator2ndDisplay = 1;
  me.v_Indicator2ndType = type;
  me.s_IndicatorControl.p_BackgroundDisplayFunc = type == 1   ? lkwdg08_DisplayIndicatorBackgroundIdleNormal
                                                  : type == 9 ? nullptr
                                                              : lkwdg08_DisplayIndicatorBackgroundNormal;
  me.s_IndicatorControl.p_TimeAreaDisplayFunc =
      type == 1 ? lkwdg08_DisplayIndicatorTimeIdle : lkwdg08_DisplayIndicatorTimeNormal;
  if (lk_LineShown(me)) lkwdg08_DisplayIndicator(false, false, 1, 0);
}

u8 lk_Get2ndIndicatorType(u8 title) {
  switch (title) {
    case TITLE_FILLBOX1:
    case TITLE_MAIN: return 4;
    case TITLE_MAINMENU_BLOCK:
    case TITLE_JUST_2ND_INDICATOR: return 8;
    case TITLE_ARROW_LR:
    case TITLE_ARROW:
    case TITLE_ARROW_STAR_HASH:
    case TITLE_USER_AREA: return 5;
    case TITLE_NOBG: return 9;
    default: return 0;
  }
}

void lkwdg08_SetIndicatorFunc(u8 type, void* func) {
  t_me& me = lk_CurrentContext();
  switch (type) {
    case LK_INDICATOR_FUNC_BACKGROUND:
      me.s_IndicatorControl.p_BackgroundDisplayFunc = reinterpret_cast<void (*)(const Position_t*)>(func);
      break;
    case LK_INDICATOR_FUNC_RSSI_AREA:
      me.s_IndicatorControl.p_RssiAreaDisplayFunc = reinterpret_cast<void (*)(t_DspTitle*, const Position_t*)>(func);
      break;
    case LK_INDICATOR_FUNC_TIME_AREA:
      me.s_IndicatorControl.p_TimeAreaDisplayFunc = reinterpret_cast<void (*)(const Position_t*)>(func);
      break;
    default: break;
  }
}

// ---- drawing -------------------------------------------------------------------------------------------
void lk_DisplayIndicator(u8, u8) {
  if (lk_LineShown(gs_look.s_me)) lkwdg08_DisplayIndicator(true, false, 1, 0);
}

void lkwdg08_DisplayIndicator(bool adjust, bool invalid, u8 display_main, u8) {
  if (gb_Lkwdg_DisplayingIndicator) {
    lk_StartLineTimer(TIMER_INDICATOR_POSTPONE, LK_POSTPONE_MS);
    return;
  }
  gb_Lkwdg_DisplayingIndicator = true;
  t_me& me = lk_CurrentContext();
  const Position_t line = lk_LineRect();
  const bool rot = lk_Rotated();
  if (display_main == 1) {
    if (me.s_IndicatorControl.p_BackgroundDisplayFunc != nullptr) {
      me.s_IndicatorControl.p_BackgroundDisplayFunc(&line);
    } else if (me.v_Indicator2ndType == 9) {
      auto* title = static_cast<t_DspTitle*>(lk6_GetRestoreDataInContext(&me, RESTORE_TITLE, 255));
      if (title != nullptr) lk_DisplayBackgroundBuffer(&title->s_Background);
    }
  }
  const u8 area = me.v_Indicator2ndType == 1 ? LCD_SCREEN4 : LCD_SCREEN1;
  auto* work = static_cast<u8*>(Rtk50_11GetDynMemory(0 | RTK_DYN_NO_REPORT, LK_INDICATOR_WORK_BYTES));
  if (work != nullptr) {
    for (u8 i = 0; i < NB_INDICATOR; ++i) {
      const t_Indicator_Element& e = gs_Lkwdg_IndicatorTbl[i];
      if (!fixed(i) || e.v_State == LK_IND_STATE_OFF) continue;
      if (i == LK_IND_RSSI && me.s_IndicatorControl.p_RssiAreaDisplayFunc != nullptr) {
        const Position_t rssi = {1, 0, 29, LK_INDICATOR_HEIGHT};
        me.s_IndicatorControl.p_RssiAreaDisplayFunc(
            gs_look.v_InRout != 0 ? nullptr
                                  : static_cast<t_DspTitle*>(lk6_GetRestoreDataInContext(&me, RESTORE_TITLE, 255)),
            &rssi);
        continue;
      }
      if (i == LK_IND_GPRS && gs_Lkwdg_IndicatorTbl[LK_IND_SECUREPAGE].v_State != LK_IND_STATE_OFF) continue;
      const t_Lkwdg_IndicatorInfo& info = gs_Lkwdg_IndicatorInfoTbl[i];
      lk_DrawIndicatorIcon(i, rot ? info.v_HorizontalX : info.v_VerticalX, area, work);
    }
    if (Z().v_ViewZoneNumberOfIndicators > 0) {
      if (adjust) lkwdg08_AdjustMovableIndicatorZone(255);
      const t_Lkwdg_IndicatorInfo& gprs = gs_Lkwdg_IndicatorInfoTbl[LK_IND_GPRS];
      s16 x = s16((rot ? gprs.v_HorizontalX : gprs.v_VerticalX) + gprs.v_Width + Z().v_ViewZoneFreeWidth);
      for (int k = Z().v_ViewZoneNumberOfIndicators - 1; k >= 0; --k) {
        const u8 id = Z().s_ViewZone[k];
        lk_DrawIndicatorIcon(id, x, area, work);
        x = s16(x + width(id));
      }
    }
    RtkReleaseMemory(work);
  }
  lcd_SetWorkingScreen(LCD_SCREEN1);
  if (me.s_IndicatorControl.p_TimeAreaDisplayFunc != nullptr) {
    const Position_t time = {s16(rot ? 265 : 185), 2, 53, 19};
    me.s_IndicatorControl.p_TimeAreaDisplayFunc(&time);
  }
  if (me.v_Indicator2ndType == 1)
    lk4_CopyScreenBitmapCopy(LCD_SCREEN1, line.x, line.y, line.w, line.h, LCD_SCREEN4, line.x, line.y, line.w, line.h);
  lk4_CopyScreenBitmapCopy(LCD_SCREEN5, line.x, line.y, line.w, line.h, LCD_SCREEN1, line.x, line.y, line.w, line.h);
  if (invalid) lkoem31_LcdInvalidate(u16(line.x), u16(line.y), u16(line.w), u16(line.h), 0, 0);
  gb_Lkwdg_DisplayingIndicator = false;
}

void lk_PreviewDisplayIndicator() {
  t_me& me = lk_CurrentContext();
  me.s_IndicatorControl.p_BackgroundDisplayFunc = lkwdg08_DisplayIndicatorBackgroundIdlePreview;
  me.s_IndicatorControl.p_TimeAreaDisplayFunc = lkwdg08_DisplayIndicatorTimeNormal;
  lkwdg08_DisplayIndicator(true, false, 1, 0);
}

void lk_Display2ndIndicator() {}

void lk_FlashIndicator() { lkwdg08_FlashIndicator(); }
void lk_Flash2ndIndicator() { lkwdg08_FlashIndicator(); }

namespace {
bool gv_ChargeToggle = false;  // the charging battery shows its level, then the minimum
}

void lkwdg08_FlashIndicator() {
  bool changed = false;
  for (u8 i = 0; i < NB_INDICATOR; ++i) {
    t_Indicator_Element& e = gs_Lkwdg_IndicatorTbl[i];
    if (!fixed(i) || e.v_State != LK_IND_STATE_FLASH || e.v_FlashStep == 0) continue;
    e.v_CurStep = u8((e.v_CurStep + 1) % e.v_FlashStep);
    if (i == LK_IND_BATTERY && e.v_FlashStep > 2) {
      if (gv_InCharge == 2) {
        gv_ChargeToggle = !gv_ChargeToggle;
        const u8 level = u8(gv_BatLevel / 5 + 1 < 6 ? gv_BatLevel / 5 + 1 : 6);
        e.v_CurStep = gv_ChargeToggle ? level : u8(gv_BatLevel / 5 == 0 ? 0 : 1);
      } else if (e.v_CurStep == 0) {
        const u8 b = gv_BatLevel;
        e.v_CurStep = b < 10 ? 1 : b < 15 ? 2 : b < 20 ? 3 : b < 25 ? 4 : b < 30 ? 5 : 1;
      }
    }
    changed = true;
  }
  for (u8 k = 0; k < Z().v_ViewZoneNumberOfIndicators; ++k) {
    const u8 i = Z().s_ViewZone[k];
    t_Indicator_Element& e = gs_Lkwdg_IndicatorTbl[i];
    if (e.v_State != LK_IND_STATE_FLASH || e.v_FlashStep == 0) continue;
    e.v_CurStep = u8((e.v_CurStep + 1) % e.v_FlashStep);
    if ((i == LK_IND_BLUETOOTH || i == LK_IND_IRDA) && e.v_FlashStep > 2 && e.v_CurStep == 0) e.v_CurStep = 1;
    changed = true;
  }
  if (!changed) return;
  if (lk_LineShown(gs_look.s_me)) lkwdg08_DisplayIndicator(true, true, 1, 0);
  lk_StartLineTimer(TIMER_INDICATOR_FLASH, LK_FLASH_MS);
}

// ---- area functions ------------------------------------------------------------------------------------
void lkwdg08_DisplayIndicatorBackgroundNormal(const Position_t* p) {
  if (p == nullptr) return;
  lk_DisplayMenuBackground(p->x, p->y, p->w, p->h);
  lk_MakeTransparentScreenColor(p, 0, FOGGYTYPE_TRANSPARENT, lkwdg3_56GetWidgetOpacity(LKWDG_INDICATOR_BG),
                                LCD_SCREEN1, lkwdg3_53GetWidgetColor(LKWDG_INDICATOR_BG));
}

namespace {
void lk_IndicatorBackgroundIdle(const Position_t* p, bool preview) {
  if (p == nullptr) return;
  lk_SetMMIAlphaPosition(p, 0);
  if (!preview) dsc0_FillBox(u16(p->x), u16(p->y), u16(p->w), u16(p->h), 0, 0, LCD_SCREEN7);
}
// The time goes into `screen`, which the text drawing names by the target code `target`.
void lk_IndicatorTime(const Position_t* p, u8 screen, u8 target) {
  if (p == nullptr) return;
  dsc0_FillBox(u16(p->x), u16(p->y), u16(p->w), u16(p->h), 0x0000, 0, screen);
  char text[16] = {};
  lk_GetTimeString(text, nullptr, 2, 4);
  kdxTextStyle_t style{};
  style.fontsize = KRE_FONTSIZE_IND_TIME;
  style.align = KDX_ALIGN_CENTER;
  const u16 h = 16;
  const kdxArea_t area = {p->x, s16(p->y + (p->h + 1 - h) / 2), p->w, s16(h)};
  kdx_DisplayString(&area, &style, text, 0, 0, target, 0xFF20, 0);
}
}  // namespace

void lkwdg08_DisplayIndicatorBackgroundIdleNormal(const Position_t* p) { lk_IndicatorBackgroundIdle(p, false); }
void lkwdg08_DisplayIndicatorBackgroundIdlePreview(const Position_t* p) { lk_IndicatorBackgroundIdle(p, true); }
void lkwdg08_DisplayIndicatorTimeNormal(const Position_t* p) { lk_IndicatorTime(p, LCD_SCREEN1, KDX_TARGET_MAIN); }
void lkwdg08_DisplayIndicatorTimeIdle(const Position_t* p) { lk_IndicatorTime(p, LCD_SCREEN4, KDX_TARGET_TEXT_LAYER); }

void lk_InitIndicator() {
  gs_Lkwdg_MovableIndicator = {};
  gb_Lkwdg_DisplayingIndicator = false;
  gv_ChargeToggle = false;
  for (u8 i = 0; i < NB_INDICATOR; ++i)
    gs_Lkwdg_IndicatorTbl[i] = {0, u8(gs_Lkwdg_IndicatorInfoTbl[i].v_NbImage), 0, 0};
  lk_SetIndicatorFlag(nullptr, 0, 0);
  lkwdg08_SetIndicator(LK_IND_RSSI, LK_IND_STATE_ON, 0, 0);
}
