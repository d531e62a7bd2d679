// Texts and languages on the kernel: look-ups run in a task of the kit (as the look's task
// runs them) so that the error handler's reports land in the message history. The same
// source is built against the shipped and the factory start-up: only the factory image
// lets the test gate trace menu texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "init/din_status.h"
#include "mmi_core/lk_text.h"
#include "platform/machine.h"
#include "process_kit.h"

namespace {

constexpr t_ProcessName kUser = 58;   // a double in whose task the look-ups run
std::vector<std::string> g_menu_traces;

void boot() {
  KitOptions o;
  o.tasks = {{15, 100, lktext_Init, {}, {kUser}}};
  o.frames = false;
  kit_Boot(o);
  kit_Run(5 * VTIME_NS_PER_MS);
  kit_ClearDefenses();
  g_menu_traces.clear();
  machine_set_trace_sink([](const char*, const char* text) {
    if (std::strstr(text, "MENUTEXT") != nullptr) g_menu_traces.emplace_back(text);
  });
}

void in_task(std::function<void()> fn) { ASSERT_TRUE(kit_Call(kUser, std::move(fn))); }

class Texts : public ::testing::Test {
 protected:
  void SetUp() override { boot(); }
  void TearDown() override { machine_set_trace_sink(nullptr); }
};

// Every identifier and soft key resolves in every language; a slot with an English text
// has a text in every language (its translation or the English fallback).
TEST_F(Texts, EveryIdentifierAndSoftKeyResolvesInTheFiveLanguages) {
  in_task([] {
    u32 english_texts = 0;
    for (u8 lang = 0; lang < LK_NB_TEXT_LANG; ++lang) {
      gv_TextLanguage = lang;
      for (u32 id = 0; id < LK_TEXT_COUNT - 1; ++id) {
        const char* t = lk_get_text(u16(id));
        ASSERT_NE(t, nullptr) << "lang " << int(lang) << " id " << id;
        const bool has_english = std::strlen(lk_Text[0][id]) > 0;
        if (has_english) {
          EXPECT_GT(std::strlen(t), 0u) << "lang " << int(lang) << " id " << id;
        }
        if (lang == 0 && has_english) ++english_texts;
      }
      for (u32 sk = 0; sk < LK_SOFTKEY_COUNT - 2; ++sk) {
        const char* t = lk_get_sofk(u16(sk));
        ASSERT_NE(t, nullptr) << "lang " << int(lang) << " softkey " << sk;
        if (std::strlen(lk_SoftKey[0][sk]) > 0) {
          EXPECT_GT(std::strlen(t), 0u) << "lang " << int(lang) << " sk " << sk;
        }
      }
    }
    EXPECT_GT(english_texts, 0u);
  });
  EXPECT_TRUE(kit_Defenses().empty());
}

struct TextCase {
  u8 lang;      // gv_TextLanguage
  u16 label;
  const char* want;
};

TEST_F(Texts, IdentifiersResolveInTheCurrentLanguage) {
  const TextCase cases[] = {
      {LK_LANG_ENGLISH, 6, "Back"},      {LK_LANG_FRENCH, 6, "Retour"},  {LK_LANG_ARABIC, 6, "رجوع"},
      {LK_LANG_FARSI, 6, "بازگشت"},      {LK_LANG_URDU, 6, "واپس"},      {LK_LANG_FRENCH, 73, "Choisir"},
      {LK_LANG_FRENCH, 0x1985, "Dernier texte"},                         {LK_LANG_ENGLISH, 0x1986, "*ERROR*"},
      {LK_LANG_ARABIC, 0xEFFF, "*ERROR*"},                               {LK_LANG_ENGLISH, 100, ""},
  };
  in_task([&] {
    for (const TextCase& c : cases) {
      gv_TextLanguage = c.lang;
      EXPECT_STREQ(lk_get_text(c.label), c.want) << "lang " << int(c.lang) << " label " << c.label;
    }
  });
}

TEST_F(Texts, ForcedLanguageChoiceAndOtherLanguageReads) {
  struct Forced { u8 lang; const char* want; };
  const Forced cases[] = {{0, "Back"}, {1, "Back"}, {2, "رجوع"}, {3, "بازگشت"}, {4, "واپس"}, {5, "Retour"}, {6, "Back"}, {7, "Back"}};
  in_task([&] {
    gv_TextLanguage = LK_LANG_FRENCH;
    for (const Forced& c : cases) EXPECT_STREQ(lk_get_text_by_language(6, 1, c.lang), c.want) << int(c.lang);
    EXPECT_STREQ(lktext_GetTextData(LK_LANG_URDU, 6), "واپس");
    EXPECT_STREQ(lktext_GetTextData(LK_LANG_ENGLISH, 73), "Select");
  });
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST_F(Texts, ReservedIdentifiersGiveTheToolkitBuffersWithoutTrace) {
  gv_GateEnabled = true;
  in_task([] {
    std::strcpy(ga_StPromptLabel, "prompt");
    ga_StDispText[0] = 0;
    std::strcpy(ga_StDispText + 1, "hidden");
    EXPECT_EQ(lk_get_text(LK_TEXT_ST_PROMPT_LABEL), ga_StPromptLabel);
    EXPECT_EQ(lk_get_text(LK_TEXT_ST_SUBPROMPT_LABEL), ga_StSubPromptLabel);
    EXPECT_EQ(lk_get_text(LK_TEXT_ST_DISP_TEXT), ga_StDispText);
    EXPECT_EQ(lk_get_text(LK_TEXT_ST_PROMPT_TEXT), ga_StPromptText);
    EXPECT_EQ(lk_get_text(LK_TEXT_ST_POPUP_TEXT), ga_StpopupText);
  });
  EXPECT_TRUE(g_menu_traces.empty());
}

// The gate traces one record per look-up, "*ERROR*" included, but only in a factory image.
TEST_F(Texts, TestGateTracesMenuTextsOnlyInAFactoryImage) {
  in_task([] {
    gv_GateEnabled = true;
    lk_get_text(6);
    lk_get_text(0x1986);
    gv_GateEnabled = false;
    lk_get_text(6);
  });
  if (v_din_FactoryAccessBuild == 1) {
    ASSERT_EQ(g_menu_traces.size(), 2u);
    EXPECT_NE(g_menu_traces[0].find("<SATS-M>MENUTEXT:Back</SATS-M>"), std::string::npos) << g_menu_traces[0];
    EXPECT_NE(g_menu_traces[1].find("MENUTEXT:*ERROR*"), std::string::npos) << g_menu_traces[1];
  } else {
    EXPECT_TRUE(g_menu_traces.empty());
  }
}

TEST_F(Texts, SoftKeysInRangeAndOut) {
  in_task([] {
    gv_TextLanguage = LK_LANG_FRENCH;
    EXPECT_STREQ(lk_get_sofk(0), "Accepter");
    EXPECT_STREQ(lk_get_sofk(229), "Favoris");
    EXPECT_EQ(lk_get_sofk(230), nullptr);
    gv_TextLanguage = LK_LANG_ENGLISH;
    EXPECT_STREQ(lk_get_sofk(229), "Bookmarks");
  });
}

// A damaged language index (7) gives English texts and soft keys and a non-fatal report;
// the phone runs on.
TEST_F(Texts, DamagedLanguageIndexGivesEnglishAndAReport) {
  in_task([] {
    gv_TextLanguage = 7;
    EXPECT_STREQ(lk_get_text(6), "Back");
    EXPECT_STREQ(lk_get_sofk(3), "Cancel");
    EXPECT_EQ(lk_GetTextLangIndex(), KT_EN);
    EXPECT_EQ(lktext_GetTextData(7, 6), nullptr);
  });
  EXPECT_TRUE(kit_Reported(LK_ERR_TEXT_LANGUAGE));
  EXPECT_TRUE(kit_Reported(LK_ERR_SOFTKEY_LANGUAGE));
  EXPECT_TRUE(kit_Reported(LK_ERR_LANG_INDEX));
  EXPECT_TRUE(kit_Reported(LK_ERR_TEXT_DATA_LANGUAGE));
  EXPECT_EQ(kit_FatalCode(), 0u);
  EXPECT_EQ(kit_Run(5 * VTIME_NS_PER_MS), MACHINE_STOP_TIME);
}

TEST_F(Texts, LanguageNames) {
  in_task([] {
    char buf[100];
    std::memset(buf, 0, sizeof buf);
    EXPECT_STREQ(lk_GetTextLangName(4, buf), "Français");
    EXPECT_STREQ(buf, "Français");
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(lk_GetTextLangName(5, buf), nullptr);
    EXPECT_EQ(buf[0], 'x');
    EXPECT_STREQ(lk_GetTextLangName(1, nullptr), "العربية");
    EXPECT_STREQ(lk_GetCBLangName(2, nullptr), "فارسی");
    EXPECT_EQ(lk_GetCBLangName(5, nullptr), nullptr);
    gv_TextLanguage = LK_LANG_URDU;
    EXPECT_EQ(lk_GetTextLangIndex(), KT_UR);
    EXPECT_EQ(lk_GetNbTextLang(), 5);
  });
}

}  // namespace
