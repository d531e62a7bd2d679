// The refresh request of the user interface: a rectangle of screen buffer 0 to the display
// handler (MOBI_LCD_INVALID_REQ, 20 bytes), which copies the buffer and has the rectangle
// drawn on the panel.
//
// The invalidate level holds requests back: until the first full-screen request (level 0)
// a partial one would show a panel that was never drawn whole, so it is dropped; while the
// refresh is paused (level 2) nothing is sent.
#include <cstring>

#include "display/hsc.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_events.h"
#include "mmi_core/lk_oem.h"
#include "trace/trace.h"

u8 gs_LCDInvalidateSync = LKOEM_LCD_WAIT_FULL;

u8 lkoem31_CheckIsFullScreen(u16 x, u16 y, u16 w, u16 h) {
  if (x != 0 || y != 0) return 0;
  return (w == 240 && h == 320) || (w == 320 && h == 240) ? 1 : 0;
}

void lkoem31_SetLcdInvalidateLevel(u8 level) { gs_LCDInvalidateSync = level; }
u8 lkoem31_GetLcdInvalidateLevel() { return gs_LCDInvalidateSync; }

void lkoem31_LcdInvalidate(u16 x, u16 y, u16 w, u16 h, u8 value, u8 type) {
  if (type == 0) {
    lkdbg_SetLcdInvalidateHistory(static_cast<s16>(w), static_cast<s16>(h), 0, gs_LCDInvalidateSync);
  }
  if (gs_LCDInvalidateSync == LKOEM_LCD_PAUSED) {
    tra1_3trace(LK_PROCESS, "Pause invalidate LCD");
    return;
  }
  if (gs_LCDInvalidateSync == LKOEM_LCD_WAIT_FULL) {
    if (lkoem31_CheckIsFullScreen(x, y, w, h) == 0) {
      tra1_3trace(LK_PROCESS, "ignore partial screen invalidate before full screen invalidate");
      return;
    }
    gs_LCDInvalidateSync = LKOEM_LCD_NORMAL;
  }
  auto* req = static_cast<t_hsc_InvalidateReq*>(RtkGetMemory(sizeof(t_hsc_InvalidateReq)));
  std::memset(reinterpret_cast<u8*>(req) + sizeof(t_MsgHeader), 0, sizeof(t_hsc_InvalidateReq) - sizeof(t_MsgHeader));
  req->v_X = x;
  req->v_Y = y;
  req->v_Width = w;
  req->v_Height = h;
  req->v_Unused = value;
  req->v_ScreenIndex = type;
  Rtk05_2SendMsgToProcess(LK_PROCESS, HSC_PROCESS, HSC_INVALIDATE_REQ, req);
}

void lkoem31_InitLcd() {
  gs_LCDInvalidateSync = LKOEM_LCD_WAIT_FULL;
}
