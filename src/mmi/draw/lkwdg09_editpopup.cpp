// The edit popup's sizing (a popup that hosts an editor and ends above the editor's own
// box) and the dotted IPv4 texts of the IP-address editors.
#include <cstdio>
#include <cstring>

#include "init/defense.h"
#include "mmi_core/lk.h"
#include "mmi_draw/lk_editor.h"
#include "trace/trace.h"

t_EditPopup gs_EditPopup{};

namespace {
constexpr s16 LK_POPUP_BOTTOM = 282, LK_POPUP_MAX_H = 259, LK_POPUP_TITLE_H = 39;
constexpr u32 LK_IP_TEXT_MAX = 15;
}  // namespace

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
