// The area of the browser input method's suggestion list (the autofill popup's frame).
#include "apps_wap/autofill.h"

Position_t gp_IME_AutofillArea = {0, 0, 0, 0};
