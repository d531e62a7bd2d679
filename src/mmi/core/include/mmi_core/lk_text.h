// Texts and languages of the user interface. Every text the screens show is named by a
// 16-bit text identifier; these calls turn it into the UTF-8 string of the current text
// language (English, Arabic, Farsi, Urdu or French), give the soft-key labels their own
// smaller table, and name the languages for the settings and cell-broadcast screens.
//
// The tables are constant and generated at build time from one translation source per
// language (texts/*.po): a slot a language leaves untranslated holds the English text.
// Strings are shared and constant; callers never change or free them.
#pragma once

#include "base/types.h"

constexpr u16 LK_TEXT_COUNT = 6535;     // identifiers per language; 6534 is never returned
constexpr u16 LK_SOFTKEY_COUNT = 232;   // labels per language; 230 and 231 are never returned
constexpr u8 LK_NB_TEXT_LANG = 5;

// Text language indexes (positions in lk_Text and lk_SoftKey).
enum : u8 { LK_LANG_ENGLISH = 0, LK_LANG_ARABIC = 1, LK_LANG_FARSI = 2, LK_LANG_URDU = 3, LK_LANG_FRENCH = 4 };

// The catalogue of languages the product line knows.
enum kit_text_Lang_t : u8 {
  KT_DE, KT_EN, KT_IT, KT_FR, KT_ES, KT_NL, KT_SE, KT_DK, KT_PO, KT_FI, KT_NO, KT_GR, KT_TU, KT_HU,
  KT_PL, KT_CZ, KT_RU, KT_ET, KT_LV, KT_LT, KT_BU, KT_SL, KT_SK, KT_RO, KT_HR, KT_UK, KT_VI, KT_ID,
  KT_MS, KT_PH, KT_AR, KT_HE, KT_HI, KT_TH, KT_CH, KT_KW, KT_SR, KT_MK, KT_GE, KT_AZ, KT_CA, KT_GA,
  KT_BA, KT_IR, KT_FA, KT_UR, KT_XX
};

// Reserved identifiers of the SIM-toolkit screens' RAM buffers.
constexpr u16 LK_TEXT_ST_PROMPT_LABEL = 0xF000;
constexpr u16 LK_TEXT_ST_SUBPROMPT_LABEL = 0xF001;
constexpr u16 LK_TEXT_ST_DISP_TEXT = 0xF002;
constexpr u16 LK_TEXT_ST_PROMPT_TEXT = 0xF003;
constexpr u16 LK_TEXT_ST_POPUP_TEXT = 0xF004;
extern char ga_StPromptLabel[289];
extern char ga_StSubPromptLabel[289];
extern char ga_StDispText[826];
extern char ga_StPromptText[826];
extern char ga_StpopupText[826];

// Error codes (reported non-fatal: a damaged language index gives English, not a restart).
constexpr u32 LK_ERR_TEXT_LANGUAGE = 0x8614010a;      // lk_get_text(_by_language)
constexpr u32 LK_ERR_SOFTKEY_LANGUAGE = 0x8614020a;   // lk_get_sofk
constexpr u32 LK_ERR_LANG_INDEX = 0x8614040a;         // lk_GetTextLangIndex
constexpr u32 LK_ERR_TEXT_DATA_LANGUAGE = 0x8614080a; // lktext_GetTextData

extern const char NULL_STR[];   // "*ERROR*": the text of an identifier out of range
extern const char* const* const lk_Text[LK_NB_TEXT_LANG];
extern const char* const* const lk_SoftKey[LK_NB_TEXT_LANG];
extern u8 ga_Lkres_TextLang[50][40];   // language names in their own script, by kit_text_Lang_t
extern const u8 kit_text_LangIndex[LK_NB_TEXT_LANG];
extern const u8 kit_cb_language_index[LK_NB_TEXT_LANG];

// The current text language index (0..4); written by the settings.
extern u8 gv_TextLanguage;
// The automatic-test gate (the AT server's key command): while on, a factory image traces
// every resolved menu text.
extern bool gv_GateEnabled;

// Sets the current language to English, the gate off, the toolkit buffers empty.
void lktext_Init();

// The text of `Label` in the current language. Identifiers from 6534 give "*ERROR*".
const char* lk_get_text(u16 Label);
// With force 1, `lang` chooses: 2 Arabic, 3 Farsi, 4 Urdu, 5 French, anything else English.
const char* lk_get_text_by_language(u16 Label, u8 force, u8 lang);
// Soft-key label 0..229 in the current language, or null.
const char* lk_get_sofk(u16 Label);
// Text `v_TextLabel` (below 6534) in language index `v_LanguageIndex`, or null.
const char* lktext_GetTextData(u16 v_LanguageIndex, u16 v_TextLabel);
u8 lk_GetNbTextLang();
// The catalogue code of the current text language.
u8 lk_GetTextLangIndex();
// The name of text language `index` (or cell-broadcast language `index`), or null for an
// index of 5 or more; with `pStr` its bytes (no terminator) are copied there too.
const char* lk_GetTextLangName(u8 index, char* pStr);
const char* lk_GetCBLangName(u8 index, char* pStr);
