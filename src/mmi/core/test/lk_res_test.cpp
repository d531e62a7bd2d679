// The user interface's resources on the storage kit (the NOR flash file system with "/a"):
// the font start-up from "/a/font" with a truncated and a foreign file beside the fonts,
// the character-width cache, the text styles, the engine's view of the screen buffers and
// the transition items' phases.
#include "storage/ffs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fat/dod4.h"
#include "kernel/rtk.h"
#include "mmi_core/lk_image.h"
#include "mmi_core/lk_res.h"
#include "storage_kit.h"

namespace {

std::vector<u8> host_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(f), {});
}

void put(const char* path, const std::vector<u8>& bytes) {
  const int fd = dod4_open(path, tffs::FS_O_CREAT | tffs::FS_O_WRONLY | tffs::FS_O_TRUNC);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(dod4_write(fd, bytes.data(), u32(bytes.size())), int(bytes.size())) << path;
  dod4_close(fd);
}

VkOptions volumes_only() {
  VkOptions o;
  o.sections = 0;
  return o;
}

int traces_with(const std::string& part) {
  int n = 0;
  for (const VkTrace& t : g_vk_traces) n += t.text.find(part) != std::string::npos;
  return n;
}

// The fonts of "/a/font" install once however often the start-up asks; a truncated font
// and a file that is no font are skipped with a trace and the others install.
TEST(Resources, FontInitInstallsTheFontsOnceAndSkipsBadFiles) {
  const std::vector<u8> latin = host_file(HANDSET_FONT_DIR "/latin.ttf");
  const std::vector<u8> arabic = host_file(HANDSET_FONT_DIR "/arabic.ttf");
  ASSERT_FALSE(latin.empty());
  ASSERT_FALSE(arabic.empty());
  int first = 0, second = 0;
  std::string name0, name1;
  int width_euro = 0, width_cached = 0, width_bold = 0;
  vk_Run(volumes_only(), [&] {
    vk_WaitPowerOn();
    RtkInitSem(LK_SEM_FONT_ENGINE, 1, 1);   // the engine's lock, free as the image configures it
    lkres_Init();
    dod4_mkdir("/a");
    dod4_mkdir("/a/font");
    put("/a/font/arabic.ttf", arabic);
    put("/a/font/latin.ttf", latin);
    put("/a/font/cut.ttf", std::vector<u8>(latin.begin(), latin.begin() + 3000));
    put("/a/font/notes.txt", std::vector<u8>{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
    lk_FontInit();
    PQFont* list = nullptr;
    first = qt_GetFontList(&list);
    lk_FontInit();
    second = qt_GetFontList(&list);
    if (first == 2) {
      name0 = list[0]->face_name;
      name1 = list[1]->face_name;
    }
    // Character widths: cached for the current size, a style always measured.
    lk_FontMenuSave(u16(name0 == "DejaVu Sans" ? 0 : 1));
    width_euro = lkres_GetFontWidth("\xE2\x82\xAC", 3, 0x20AC, 16, 0);
    width_cached = lkres_GetFontWidth("\xE2\x82\xAC", 3, 0x20AC, 16, 0);
    width_bold = lkres_GetFontWidth("\xE2\x82\xAC", 3, 0x20AC, 16, 1);
    qt_TermFontEngine();
  }, nullptr, 5 * VTIME_NS_PER_S);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 2);
  EXPECT_TRUE((name0 == "DejaVu Sans" && name1 == "Noto Sans Arabic") || (name1 == "DejaVu Sans" && name0 == "Noto Sans Arabic"))
      << name0 << ", " << name1;
  EXPECT_EQ(traces_with("refused"), 2);
  EXPECT_EQ(traces_with("/a/font/cut.ttf"), 1);
  EXPECT_EQ(traces_with("/a/font/notes.txt"), 1);
  EXPECT_GT(width_euro, 0);
  EXPECT_EQ(width_cached, width_euro);
  EXPECT_GE(width_bold, width_euro);
  EXPECT_EQ(lkres_GetVectorFontWidth(0x20AC), width_euro);
}

TEST(Resources, WidthTableSearch) {
  struct Case { u16 code; int row; };   // row -1: none
  const Case cases[] = {{0x20AC, 9}, {0x0200, 3}, {0x0020, 0}, {0x007F, 0}, {0x0080, -1}, {0x0370, 4},
                        {0x04FF, 6}, {0x1EFF, 8}, {0x4E00, -1}, {0x20AB, -1}};
  for (const Case& c : cases) {
    const t_VectorFontWidthTable* row = lkres_SearchVectorFontWidthTable(c.code);
    EXPECT_EQ(row == nullptr ? -1 : int(row - ga_VectorFontWidthTable), c.row) << std::hex << c.code;
  }
  lkres_Init();
  lkres_SetVectorFontSizeUseWidthTable(16);
  lkres_SetVectorFontWidth(0x0041, 9);
  lkres_SetVectorFontWidth(0x4E00, 9);   // outside every range: ignored
  EXPECT_FALSE(lkres_SetVectorFontSizeUseWidthTable(16));
  EXPECT_EQ(lkres_GetVectorFontWidth(0x0041), 9);
  EXPECT_EQ(lkres_GetVectorFontWidth(0x4E00), 0);
  EXPECT_TRUE(lkres_SetVectorFontSizeUseWidthTable(18));
  EXPECT_EQ(lkres_GetVectorFontWidth(0x0041), 0) << "a new size clears the arrays";
}

TEST(Resources, TextStylesAndFontIdentifiers) {
  struct Style { u8 style, mode; int bits; };
  const Style styles[] = {{KRE_FONTSTYLE_NORMAL, 0, 0}, {KRE_FONTSTYLE_BOLD, 0, 1}, {KRE_FONTSTYLE_ITALIC, 1, 0x1002},
                          {KRE_FONTSTYLE_BOLDITALIC, 2, 0x2003}, {KRE_FONTSTYLE_BOLD, 3, 0x1001}};
  for (const Style& s : styles) {
    const kdxTextStyle_t ts = {s.style, s.mode};
    EXPECT_EQ(lk_GetFontAttribute(&ts), s.bits) << int(s.style) << "/" << int(s.mode);
  }
  struct Id { u16 id; int bits; };
  const Id ids[] = {{0x2009, 2}, {10, 1}, {1, 0}, {0x1000, 1}, {0x3005, 3}, {23, 2}, {42, 0}};
  for (const Id& i : ids) EXPECT_EQ(lk_GetFontAttributeID(i.id), i.bits) << std::hex << i.id;
  struct System { u16 font; bool system; };
  const System fonts[] = {{27, true}, {32, true}, {33, false}, {36, true}, {37, false}, {0x0120, false}, {0x1022, true}};
  for (const System& f : fonts) EXPECT_EQ(lk_VFIsSystemFont(f.font), f.system) << std::hex << f.font;
}

TEST(Resources, ScreenBufferTargets) {
  VIDEO_TARGET t;
  struct Case { u8 id; int rc; u8 type; };
  const Case cases[] = {{0, 0, 1}, {1, 0, 23}, {6, 0, 23}, {8, 0, 1}, {9, -1, 0}, {254, -1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(lk_VFGetScreenBuffer(c.id, &t), c.rc) << int(c.id);
    if (c.rc != 0) continue;
    EXPECT_EQ(t.pixelType, c.type);
    EXPECT_EQ(t.width, 240);
    EXPECT_EQ(t.pitch, 480);
    EXPECT_EQ(t.right, 240);
    EXPECT_EQ(t.bottom, 320);
  }
}

TEST(Resources, TransitionItems) {
  std::vector<t_TransItem> slots(2);
  t_TransitionEffect effect = {LK_TRANS_STATUS_READY, 2, slots.data(), 0, 0};
  t_TransItem zero{}, timed{};
  timed.v_DurationMs = 1000;
  u32 now = 0;
  u8 add_rc[3] = {}, start_rc = 0, timed_rc = 0, stop_rc[2] = {};
  vk_Run(volumes_only(), [&] {
    vk_Sleep(7);
    add_rc[0] = lk24_2MMITransitionEffectAdd(&effect, &zero, 1);
    add_rc[1] = lk24_2MMITransitionEffectAdd(&effect, &zero, 2);
    add_rc[2] = lk24_2MMITransitionEffectAdd(nullptr, &zero, 0);
    now = Rtk80_14GetTickCounterValue();
    start_rc = lk24_61MMITransitionEffectStartItem(&effect, &zero);
    timed_rc = lk24_61MMITransitionEffectStartItem(&effect, &timed);
    stop_rc[0] = lk24_4MMITransitionEffectStop(&effect);
    stop_rc[1] = lk24_4MMITransitionEffectStop(&effect);
  }, nullptr, VTIME_NS_PER_S);
  EXPECT_EQ(add_rc[0], LK_TRANS_ERR_NONE);
  EXPECT_EQ(add_rc[1], LK_TRANS_ERR_WRONG_TRANS_ITEM_INDEX);
  EXPECT_EQ(add_rc[2], LK_TRANS_ERR_NULL_PTR);
  EXPECT_EQ(start_rc, LK_TRANS_ERR_NONE);
  EXPECT_GT(now, 0u);
  for (const t_DurationTick& phase : zero.a_DurationTick) {
    EXPECT_EQ(phase.v_StartTick, now);
    EXPECT_EQ(phase.v_EndTick, now);
  }
  // 1000 ms is 108 ticks of 9.23 ms; D = 109: 54 ticks of start, 32 of end.
  EXPECT_EQ(timed_rc, LK_TRANS_ERR_NONE);
  EXPECT_EQ(timed.a_DurationTick[0].v_StartTick, now);
  EXPECT_EQ(timed.a_DurationTick[0].v_EndTick, now + 54);
  EXPECT_EQ(timed.a_DurationTick[1].v_EndTick, now + 109 - 32);
  EXPECT_EQ(timed.a_DurationTick[2].v_EndTick, now + 109);
  EXPECT_EQ(stop_rc[0], LK_TRANS_ERR_NONE);
  EXPECT_EQ(stop_rc[1], LK_TRANS_ERR_WRONG_STATUS);
  EXPECT_EQ(effect.v_TransStatus, LK_TRANS_STATUS_IDLE);
  // Clipping: a clip reaching past the screen's right edge is cut, the source trimmed alike.
  const t_LkRect screen = {0, 0, 240, 320}, clip = {200, -10, 100, 50};
  t_LkRect src = {0, 0, 100, 50}, dst{};
  EXPECT_EQ(lk24_9MMITransitionEffectGetSrcDstPos(&screen, &clip, &src, &dst), LK_TRANS_ERR_NONE);
  EXPECT_EQ(dst.x, 200);
  EXPECT_EQ(dst.w, 40);
  EXPECT_EQ(src.w, 40);
  EXPECT_EQ(dst.y, 0);
  EXPECT_EQ(dst.h, 40);
  EXPECT_EQ(src.y, 10);
  EXPECT_EQ(lk24_9MMITransitionEffectGetSrcDstPos(nullptr, &clip, &src, &dst), LK_TRANS_ERR_NULL_PTR);
}

// Identifiers resolve to their frames; an identifier in no group's range is reported and
// yields null.
TEST(Resources, ImageIdentifiers) {
  struct Case { u16 id; bool found; };
  std::vector<Case> cases = {{56500, true}, {56856, true}, {56857, false}, {9600, false}, {1234, false}, {60000, false}};
  std::vector<u8> found(cases.size());
  const IconTable_t* last_icon = nullptr;
  const IconTable_t* past_icon = nullptr;
  const t_Image2* bin = nullptr;
  t_Image2 bin_copy{};
  const t_OGM_Image* ogm = nullptr;
  const ImageTable_t* still = nullptr;
  std::vector<u32> reports;
  vk_Run(volumes_only(), [&] {
    for (size_t i = 0; i < cases.size(); ++i) found[i] = lkres_GetImageInfo(cases[i].id) != nullptr;
    last_icon = look_GetIconInfo(56090);
    past_icon = look_GetIconInfo(56091);
    bin = lk_GetImageInfoBin(56003, 2);
    if (bin != nullptr) bin_copy = *bin;
    ogm = lk_GetImageInfoOgm(56293);
    still = lkres_GetImageFrameInfo(56600, 5);   // a still: its one frame whatever is asked
    lk_GetImageInfoBin(999, 0);                  // in no group: reported
    reports = vk_NonFatalReports();
  }, nullptr, VTIME_NS_PER_S);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(bool(found[i]), cases[i].found) << cases[i].id;
  u32 unknown = 0, bin_unknown = 0;
  for (u32 r : reports) {
    unknown += r == LK_ERR_IMAGE_UNKNOWN;
    bin_unknown += r == LK_ERR_IMAGE_BIN_UNKNOWN;
  }
  EXPECT_EQ(unknown, 2u) << "1234 and 60000";
  EXPECT_EQ(bin_unknown, 1u) << "999";
  ASSERT_NE(last_icon, nullptr);
  EXPECT_EQ(last_icon->version, LK_IMAGE_RAW);
  EXPECT_EQ(last_icon->size, u32(last_icon->width * last_icon->height * 2));
  EXPECT_EQ(past_icon, nullptr);
  ASSERT_NE(bin, nullptr);
  EXPECT_EQ(bin_copy.nb_frame, 9);
  EXPECT_EQ(bin_copy.s_Image.bitmap, look_GetIconInfo(56000 + 3 * 9 + 2)->bitmap);
  ASSERT_NE(ogm, nullptr);
  EXPECT_EQ(ogm->nb_frame, 1);
  EXPECT_NE(still, nullptr);
  EXPECT_TRUE(lkres_CheckImage(9600));
  EXPECT_FALSE(lkres_CheckImage(18100));
  EXPECT_FALSE(lkres_CheckImage(56400));
  EXPECT_TRUE(lkres_CheckImage(56999));
}

}  // namespace
