// The edit popup's sizing (a popup that hosts an editor and ends above the editor's own
// box) and the dotted IPv4 texts of the IP-address editors.
#include <cstdio>
#include <cstring>

#include "init/defense.h"
#include "kernel/rtk.h"
#include "mmi_core/lk.h"
#include "mmi_draw/lk_str.h"
#include "mmi_draw/lk_editor.h"
#include "trace/trace.h"

t_EditPopup gs_EditPopup{};

namespace {
constexpr s16 LK_POPUP_BOTTOM = 282, LK_POPUP_MAX_H = 259, LK_POPUP_TITLE_H = 39;
constexpr u32 LK_IP_TEXT_MAX = 15;
}  // namespace

namespace {
char* copy_text(const char* p) {
  if (p == nullptr) return nullptr;
  const u32 n = u32(std::strlen(p));
  auto* c = static_cast<char*>(RtkGetMemory(n + 1));
  std::memcpy(c, p, n + 1);
  return c;
}
void release(char*& p) {
  if (p != nullptr) RtkReleaseMemory(p);
  p = nullptr;
}
}  // namespace

u8 lkwdg09_41EditPopupDestoyTitleSoft(t_EditPopup* p) {
  if (p == nullptr) return 0;
  release(p->p_title);
  release(p->s_SoftkeyInfo.p_LeftText);
  release(p->s_SoftkeyInfo.p_RightText);
  release(p->s_SoftkeyInfo.p_CenterText);
  p->s_SoftkeyInfo.v_LeftIcon = p->s_SoftkeyInfo.v_RightIcon = p->s_SoftkeyInfo.v_CenterIcon = 0;
  return 1;
}

void lkwdg09_52EditPopupBodyTextDestroy(t_EditPopup* p) {
  if (p != nullptr) release(p->s_TextInfo.p_BodyText);
}

u8 lkwdg09_41EditPopupDestoy(t_EditPopup* p) {
  if (p == nullptr) return 0;
  *p = t_EditPopup{};
  return 1;
}

void lkwdg09_47EditPopupCreate() {
  lkwdg09_41EditPopupDestoyTitleSoft(&gs_EditPopup);
  lkwdg09_52EditPopupBodyTextDestroy(&gs_EditPopup);
  gs_EditPopup = t_EditPopup{};
}

void lkwdg09_48EditPopupSetTitle(const char* p_Title) {
  release(gs_EditPopup.p_title);
  gs_EditPopup.p_title = copy_text(p_Title);
}

void lkwdg09_49EditPopupSetSoftKey(const t_FocusDspSoftkeyData* p_Softkey) {
  if (p_Softkey == nullptr) return;
  t_FocusDspSoftkeyData& s = gs_EditPopup.s_SoftkeyInfo;
  if (p_Softkey->p_LeftText != nullptr) {
    release(s.p_LeftText);
    s.p_LeftText = copy_text(p_Softkey->p_LeftText);
  }
  if (p_Softkey->p_RightText != nullptr) {
    release(s.p_RightText);
    s.p_RightText = copy_text(p_Softkey->p_RightText);
  }
  if (p_Softkey->p_CenterText != nullptr) {
    release(s.p_CenterText);
    s.p_CenterText = copy_text(p_Softkey->p_CenterText);
  }
  s.v_LeftIcon = p_Softkey->v_LeftIcon;
  s.v_RightIcon = p_Softkey->v_RightIcon;
  s.v_CenterIcon = p_Softkey->v_CenterIcon;
}

void lkwdg09_50EditPopupBodyImage(const t_DisplayImageUI* p_Image) {
  if (p_Image != nullptr) gs_EditPopup.s_ImageInfo = *p_Image;
}

u8 lkwdg09_51EditPopupBodyText(const t_DisplayTextUI* p_Text) {
  if (p_Text == nullptr || p_Text->p_BodyText == nullptr) return 0;
  release(gs_EditPopup.s_TextInfo.p_BodyText);
  gs_EditPopup.s_TextInfo = *p_Text;
  // The copy is cut to the body's width less 3 pixels.
  const u32 n = u32(std::strlen(p_Text->p_BodyText));
  auto* c = static_cast<char*>(RtkGetMemory(n + 5));
  std::memcpy(c, p_Text->p_BodyText, n + 1);
  StringAbbreviation(c, p_Text->v_font, u16(p_Text->s_Pos.w - 3), u16(p_Text->s_Pos.h));
  gs_EditPopup.s_TextInfo.p_BodyText = c;
  return 1;
}

u8 lkwdg09_43EditPopupGetEditExtTableInfo(u16 v_EditorType, t_editor_ext_info* p_Info) {
  if (p_Info == nullptr || v_EditorType >= NB_ED_SPEC_INDEX) return 0;
  *p_Info = *ga_EditorInfoTable[v_EditorType].p_ExtInfo;
  return 1;
}

s16 lkwdg09_53EditPopupGetMinY(const t_EditPopup* p, const t_editor_ext_info* info) {
  s16 y = info->TotalPos.y;
  if (p->s_ImageInfo.s_ImagePos.y != 0 && p->s_ImageInfo.s_ImagePos.y < y) y = p->s_ImageInfo.s_ImagePos.y;
  if (p->s_TextInfo.s_Pos.y != 0 && p->s_TextInfo.s_Pos.y < y) y = p->s_TextInfo.s_Pos.y;
  return y;
}

bool_t lkwdg09_42EditPopupGetDefaultDrawing(t_EditPopup* p) {
  t_editor_ext_info info{};
  if (lkwdg09_43EditPopupGetEditExtTableInfo(p->v_EditorType, &info) == 0) return 1;
  const s16 min_y = lkwdg09_53EditPopupGetMinY(p, &info);
  if (LK_POPUP_BOTTOM - min_y < LK_POPUP_MAX_H) {
    p->s_TotalPos = {0, s16(min_y - LK_POPUP_TITLE_H), 240, s16(321 - min_y)};
    return 1;
  }
  // A popup that does not fit above its editor is a programming error.
  tra1_3trace(LK_PROCESS, "/** Over Size Popup **/");
  din3_0GeneralDefense(DIN_FATAL, LK_FATAL_EDIT_POPUP_SIZE, 0, 0);
  return 0;
}

bool_t lk_CheckIPAddress(const char* p_IPAddress, u8* p_T1, u8* p_T2, u8* p_T3, u8* p_T4) {
  if (p_IPAddress == nullptr) return 0;
  char text[LK_IP_TEXT_MAX + 1];
  u32 n = 0;
  while (n < LK_IP_TEXT_MAX && p_IPAddress[n] != 0) {
    text[n] = p_IPAddress[n];
    ++n;
  }
  text[n] = 0;
  int parts[4] = {0, 0, 0, 0};
  bool valid = true;
  const char* p = text;
  for (int i = 0; i < 4 && *p != 0; ++i) {
    const char* dot = std::strchr(p, '.');
    char field[LK_IP_TEXT_MAX + 1];
    const u32 len = dot != nullptr ? u32(dot - p) : u32(std::strlen(p));
    std::memcpy(field, p, len);
    field[len] = 0;
    int v = 0;
    if (std::sscanf(field, "%d", &v) != 1) v = 0;
    if (v < 0 || v > 255) {
      v = 0;
      valid = false;
    }
    parts[i] = v;
    if (dot == nullptr) break;
    p = dot + 1;
  }
  u8* out[4] = {p_T1, p_T2, p_T3, p_T4};
  for (int i = 0; i < 4; ++i)
    if (out[i] != nullptr) *out[i] = u8(parts[i]);
  return valid ? 1 : 0;
}

u16 lk_MakeIPAddress(u8 v_T1, u8 v_T2, u8 v_T3, u8 v_T4, char* p_IPAddress) {
  std::snprintf(p_IPAddress, LK_IP_TEXT_MAX + 1, "%d.%d.%d.%d", v_T1, v_T2, v_T3, v_T4);
  if (v_T1 == 0) return 0;
  for (u16 i = 1; p_IPAddress[i] != 0; ++i)
    if (p_IPAddress[i] == '0' && p_IPAddress[i - 1] == '.') return i;
  return 0;
}
