// MMI drawing's first slice (see mmi_draw/lk_draw.h).
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_idle.h"

#include <cstring>

#include "mmi_core/lk.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/lk_prim.h"
#include "mmi_draw/lk_dsptext.h"
#include "mmi_draw/lk_graphic.h"
#include "mmi_draw/lk_popup.h"
#include "mmi_draw/lk_theme.h"
#include "mmi_draw/lk_title.h"

u16 vScreenMem[LK_NB_SCREENS][LK_SCREEN_WIDTH * LK_SCREEN_HEIGHT];
u8 CurWorkingScreen = 0;
t_UIDirection gs_UIDirection = {LK_UI_PORTRAIT};

void lk_InitDrawData() {
  std::memset(vScreenMem, 0, sizeof vScreenMem);
  CurWorkingScreen = 0;
  gs_UIDirection = t_UIDirection{LK_UI_PORTRAIT};
  lk_InitPrimData();
  lk_InitTextData();
  lk_InitThemeData();
  GetMenuColor();
  lk_InitGraphicData();
  lk_InitTitleData();
  lk_InitPopupData();
  lk_InitIdleData();
}

// The switch-off phase and the automatic power-on join with the environment process's
// switch-off and start causes: until then neither holds.
u8 lk_GetUIDirection(const t_UIDirection* direction) {
  if (direction == nullptr) return 0;
  const u8 look = GetLookState();
  if (look == 2 || look == 6 || look == 1) return 0;
  return direction->v_Direction == LK_UI_LANDSCAPE ? 1 : 0;
}

void lk_SetUIDirection(t_UIDirection* direction, t_UIDirectionType type) {
  if (direction == nullptr || type > LK_UI_LANDSCAPE) return;  // no record, no such direction
  direction->v_Direction = type;
}

u8 lk_IsHorizontalUI() { return gs_UIDirection.v_Direction == LK_UI_LANDSCAPE ? 1 : 0; }
