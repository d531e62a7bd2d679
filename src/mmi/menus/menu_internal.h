// What the menu widget's files share and nobody else sees.
#pragma once

#include "mmi_menus/lk_menu.h"

// The context whose stack a change acts on (null: the current one) and the one a lookup
// reads (null: the current one, or the saved one inside the routing step).
t_me* lkwdg20_ChangeContext(t_me* p_me);
t_me* lkwdg20_LookupContext(t_me* p_me);
// A zero-filled kernel pool block, or null.
void* lkwdg20_Alloc(u32 v_Size);
// The type's row, or null for a type of 19 and above.
const t_MenuFuncTable* lkwdg20_Row(const t_DspMenu* p_Menu);
bool lkwdg20_IsLong(const t_DspMenu* p_Menu);
// The focus-bar animation around a move (prepared by lk_MoveMenu, finished before a push).
void lkwdg20_FinishAnimation(t_DspMenu* p_Menu);
void lkwdg20_PrepareAnimation(t_DspMenu* p_Menu, u16 v_Key, u16 v_OldRow);
// Writes a text in a window with the list writer: font code, colour and the alignment
// flags (bit 0x100 right to left).
void lkwdg20_WriteText(const Position_t* p_Pos, const char* p_Text, u16 v_Font, t_ColorMain v_Color, u16 v_Format);
// Draws a resource icon centred in the rectangle (nothing when the image is unknown).
void lkwdg20_DrawIconCentred(const Position_t* p_Pos, u16 v_Image, bool v_Active, bool v_Hide);
bool lkwdg20_IconSize(u16 v_Image, s16* p_W, s16* p_H);
bool lkwdg20_RightToLeft();
