// The generated text and soft-key tables of the five languages (lktext_tables.cpp is made
// by texts/gen_texts.py from texts/*.po).
#pragma once

#include "mmi_core/lk_text.h"

extern const char* const English_Texts[LK_TEXT_COUNT];
extern const char* const Arabic_Texts[LK_TEXT_COUNT];
extern const char* const Farsi_Texts[LK_TEXT_COUNT];
extern const char* const Urdu_Texts[LK_TEXT_COUNT];
extern const char* const French_Texts[LK_TEXT_COUNT];
extern const char* const EnglishSoftKeys[LK_SOFTKEY_COUNT];
extern const char* const ArabicSoftKeys[LK_SOFTKEY_COUNT];
extern const char* const FarsiSoftKeys[LK_SOFTKEY_COUNT];
extern const char* const UrduSoftKeys[LK_SOFTKEY_COUNT];
extern const char* const FrenchSoftKeys[LK_SOFTKEY_COUNT];
