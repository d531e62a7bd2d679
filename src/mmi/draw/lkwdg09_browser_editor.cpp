// The browser's text editor record (see lk_browser_editor.h).
#include "mmi_draw/lk_browser_editor.h"

t_BrowserEditor gs_BrowserEditor = {};
