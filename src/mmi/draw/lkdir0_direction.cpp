// The user interface's direction: the test menu's toggle switch and the request that turns
// the interface around (see mmi_draw/lk_draw.h).
#include <cstring>

#include "kernel/rtk.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_draw/lk_draw.h"

void lk_SetUIDirectionToggleOn(t_UIDirection* direction, bool on) {
  if (direction != nullptr) direction->v_ToggleOn = on ? 1 : 0;
}

bool lk_GetUIDirectionToggleOn(const t_UIDirection* direction) {
  return direction != nullptr && direction->v_ToggleOn != 0;
}

void lk_SendChangeUIDirectionInd(const t_UIDirection*) {
  auto* ind = static_cast<t_ChangeUIDirectionInd*>(RtkGetMemoryNoTrap(sizeof(t_ChangeUIDirectionInd)));
  if (ind == nullptr) return;
  std::memset(reinterpret_cast<u8*>(ind) + sizeof(t_MsgHeader), 0, sizeof(t_ChangeUIDirectionInd) - sizeof(t_MsgHeader));
  ind->v_UIDirection = lk_GetUIDirection(&gs_UIDirection) == LK_UI_PORTRAIT ? LK_UI_LANDSCAPE : LK_UI_PORTRAIT;
  Rtk05_2SendMsgToProcess(LK_PROCESS, LK_PROCESS, APPI_MMI_CHANGE_UI_DIRECTION, ind);
}
