// The e-mail application's activity (see apps_email/email_net.h): its first slice, with
// no engine session.
#include "apps_email/email_net.h"

u8 email4_2EmailModeActive() { return 0; }
