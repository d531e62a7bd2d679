// The browser input method's suggestion list: the area it covers on the screen, written by
// the user interface's autofill popup when it lays the list out.
#pragma once

#include "mmi_draw/lk_prim.h"

extern Position_t gp_IME_AutofillArea;
