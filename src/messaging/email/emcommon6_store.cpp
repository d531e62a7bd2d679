// The mail store's reset (see email/emcommon.h): no store exists yet, nothing to remove.
#include "email/emcommon.h"

void emcommon6_120FileSyetemReset() {}
