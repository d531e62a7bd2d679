// The browser's text editor as the look's widgets read it: the extended information of the
// edit field on the page that the editor serves. The editor fills it when a page's input
// field takes the focus; the autofill popup places its suggestion list against TotalPos.
#pragma once

#include "mmi_draw/lk_prim.h"

struct t_BrowserEditorExtInfo {
  Position_t ClearPos;  // the text area inside the field
  Position_t TotalPos;  // the whole edit field on the page
};
struct t_BrowserEditor {
  t_BrowserEditorExtInfo v_ExtInfo;
};
extern t_BrowserEditor gs_BrowserEditor;
