// The refresh request of the user interface: a rectangle of a screen buffer to the display
// handler, which copies the buffer and has the rectangle drawn on the panel.
#include <cstring>

#include "display/hsc.h"
#include "mmi_core/lk.h"

void lkoem31_LcdInvalidate(u16 x, u16 y, u16 w, u16 h, u8 v_ScreenIndex, u8) {
  auto* req = static_cast<t_hsc_InvalidateReq*>(RtkGetMemory(sizeof(t_hsc_InvalidateReq)));
  std::memset(reinterpret_cast<u8*>(req) + sizeof(t_MsgHeader), 0, sizeof(t_hsc_InvalidateReq) - sizeof(t_MsgHeader));
  req->v_X = x;
  req->v_Y = y;
  req->v_Width = w;
  req->v_Height = h;
  req->v_ScreenIndex = v_ScreenIndex;
  Rtk05_2SendMsgToProcess(LK_PROCESS, HSC_PROCESS, HSC_INVALIDATE_REQ, req);
}
