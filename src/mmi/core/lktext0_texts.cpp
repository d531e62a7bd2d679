// Texts and languages: identifier to string in the current language, soft-key labels,
// language names. A pure look-up over the generated constant tables; the only state is
// the current language, the test gate and the SIM-toolkit screens' text buffers.
//
// A language index of 5 or more can only come from a damaged settings block. It gives the
// English text and a non-fatal report, so that the phone still boots and shows its menus
// (a fatal report here would restart the phone at every boot).
#include <cstring>

#include "init/defense.h"
#include "init/din_status.h"
#include "lktext_tables.h"
#include "trace/trace.h"

const char NULL_STR[] = "*ERROR*";

const char* const* const lk_Text[LK_NB_TEXT_LANG] = {English_Texts, Arabic_Texts, Farsi_Texts, Urdu_Texts,
                                                     French_Texts};
const char* const* const lk_SoftKey[LK_NB_TEXT_LANG] = {EnglishSoftKeys, ArabicSoftKeys, FarsiSoftKeys,
                                                        UrduSoftKeys, FrenchSoftKeys};

u8 ga_Lkres_TextLang[50][40] = {
    "Deutsch", "English", "Italiano", "Français", "Español", "Nederlands", "Svenska", "Dansk", "Português",
    "Suomi", "Norsk", "Ελληνικά", "Türkçe", "Magyar", "Polski", "Česky", "Русский", "Eesti", "Latviešu",
    "Lietuvių", "Български", "Slovenščina", "Slovenčina", "Română", "Hrvatski", "Українська", "Vietnamese",
    "Indonesia", "Malay", "Tagalog (Philippines)", "العربية", "Hebrew", "Hindi", "Thai", "Chinese (Mainland)",
    "Chinese (Kwangdong)", "Srpski", "Македонски", "Georgian", "Azerbaijani(Latin)", "Català", "Galego",
    "Euskara", "Irish", "فارسی", "اردو"};

const u8 kit_text_LangIndex[LK_NB_TEXT_LANG] = {KT_EN, KT_AR, KT_FA, KT_UR, KT_FR};
const u8 kit_cb_language_index[LK_NB_TEXT_LANG] = {KT_EN, KT_AR, KT_FA, KT_UR, KT_FR};

u8 gv_TextLanguage;
bool gv_GateEnabled;
char ga_StPromptLabel[289];
char ga_StSubPromptLabel[289];
char ga_StDispText[826];
char ga_StPromptText[826];
char ga_StpopupText[826];

namespace {
constexpr u8 kMenuTextTrace = 37;   // the test gate's trace identifier

// The current language, or English after a report when the index is damaged.
u8 current_language(u32 code) {
  if (gv_TextLanguage < LK_NB_TEXT_LANG) return gv_TextLanguage;
  din3_0GeneralDefense(DIN_NON_FATAL, code, gv_TextLanguage, 0);
  return LK_LANG_ENGLISH;
}

const char* reserved_text(u16 label) {
  switch (label) {
    case LK_TEXT_ST_PROMPT_LABEL: return ga_StPromptLabel;
    case LK_TEXT_ST_SUBPROMPT_LABEL: return ga_StSubPromptLabel;
    case LK_TEXT_ST_DISP_TEXT: return ga_StDispText;
    case LK_TEXT_ST_PROMPT_TEXT: return ga_StPromptText;
    case LK_TEXT_ST_POPUP_TEXT: return ga_StpopupText;
    default: return nullptr;
  }
}

const char* lang_name(u8 index, char* pStr, const u8* codes) {
  if (index >= LK_NB_TEXT_LANG) return nullptr;
  const char* name = reinterpret_cast<const char*>(ga_Lkres_TextLang[codes[index]]);
  if (pStr != nullptr) std::memcpy(pStr, name, std::strlen(name));
  return name;
}
}  // namespace

void lktext_Init() {
  gv_TextLanguage = LK_LANG_ENGLISH;
  gv_GateEnabled = false;
  ga_StPromptLabel[0] = ga_StSubPromptLabel[0] = 0;
  ga_StDispText[0] = ga_StPromptText[0] = ga_StpopupText[0] = 0;
}

const char* lk_get_text(u16 Label) { return lk_get_text_by_language(Label, 0, gv_TextLanguage); }

const char* lk_get_text_by_language(u16 Label, u8 force, u8 lang) {
  if (const char* reserved = reserved_text(Label)) return reserved;
  const char* text;
  if (Label >= LK_TEXT_COUNT - 1) {
    text = NULL_STR;
  } else if (force == 1) {
    // Choice codes: 2 Arabic, 3 Farsi, 4 Urdu, 5 French; every other value English.
    const u8 index = lang >= 2 && lang <= 5 ? u8(lang - 1) : u8(LK_LANG_ENGLISH);
    text = lk_Text[index][Label];
  } else {
    text = lk_Text[current_language(LK_ERR_TEXT_LANGUAGE)][Label];
  }
  // Only a factory image lets the automatic-test gate publish what the screens show.
  if (gv_GateEnabled && v_din_FactoryAccessBuild == 1) tra1_3trace(kMenuTextTrace, "<SATS-M>MENUTEXT:%s</SATS-M>\n", text);
  return text;
}

const char* lk_get_sofk(u16 Label) {
  const u8 lang = current_language(LK_ERR_SOFTKEY_LANGUAGE);
  if (Label >= LK_SOFTKEY_COUNT - 2) return nullptr;
  return lk_SoftKey[lang][Label];
}

const char* lktext_GetTextData(u16 v_LanguageIndex, u16 v_TextLabel) {
  if (v_LanguageIndex >= LK_NB_TEXT_LANG) {
    din3_0GeneralDefense(DIN_NON_FATAL, LK_ERR_TEXT_DATA_LANGUAGE, v_LanguageIndex, 0);
    return nullptr;
  }
  // Callers pass identifiers below 6534; one beyond the table reads as "*ERROR*".
  if (v_TextLabel >= LK_TEXT_COUNT) return NULL_STR;
  return lk_Text[v_LanguageIndex][v_TextLabel];
}

u8 lk_GetNbTextLang() { return LK_NB_TEXT_LANG; }

u8 lk_GetTextLangIndex() { return kit_text_LangIndex[current_language(LK_ERR_LANG_INDEX)]; }

const char* lk_GetTextLangName(u8 index, char* pStr) {
  if (index >= lk_GetNbTextLang()) return nullptr;
  return lang_name(index, pStr, kit_text_LangIndex);
}

const char* lk_GetCBLangName(u8 index, char* pStr) { return lang_name(index, pStr, kit_cb_language_index); }
