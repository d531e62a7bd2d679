// The user interface's parameter blocks, options and operator data over the real NV manager
// on the parameter volume (the storage kit): blocks by index that survive a power-on of the
// image, the options answered from the sets read at start-up, the operator's wallpapers and
// ringtones, and the bad inputs that touch nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mmi_core/lk_oem.h"
#include "storage/nvmgr.h"
#include "storage_kit.h"

namespace {

constexpr char kDataFile[] = "/sysv/a/customer/nvmgr/NvData.dat";
constexpr u64 kSpan = 3 * VTIME_NS_PER_S;

VkOptions volumes_only(bool wipe) {
  VkOptions o;
  o.sections = 0;
  o.wipe_flash = wipe;
  return o;
}

bool traced(const std::string& part) {
  for (const VkTrace& t : g_vk_traces)
    if (t.text.find(part) != std::string::npos) return true;
  return false;
}

TEST(LookBlocks, TheTableNamesTheManagersBlocksWithTheirSizes) {
  for (u16 i = 0; i < LKOEM_NB_NV_BLOCKS; ++i) {
    EXPECT_EQ(ga_LkoemNvInfoTable[i].v_NvmgrIndex, i);
    EXPECT_EQ(ga_LkoemNvInfoTable[i].v_BlockSize, ga_NvmgrNvSizeTable[i]) << i;
  }
}

TEST(LookBlocks, BlocksWrittenByIndexSurviveAPowerOn) {
  std::vector<u8> back(38), init(38, 0xEE);
  vk_Run(volumes_only(true), [&] {
    vk_WaitPowerOn();
    lkoem_Init();
    std::vector<u8> v(38);
    for (u32 i = 0; i < v.size(); ++i) v[i] = u8(0x40 + i);
    lkoem21_WriteNvBlock(12, v.data());
  }, nullptr, kSpan);
  vk_Run(volumes_only(false), [&] {
    vk_WaitPowerOn();
    lkoem_Init();
    EXPECT_EQ(lkoem21_ReadNvBlock(12, back.data(), 0), 0);
    EXPECT_EQ(lkoem21_ReadNvBlock(12, init.data(), 1), 0) << "the initialisation file";
  }, nullptr, kSpan);
  EXPECT_EQ(back[0], 0x40);
  EXPECT_EQ(back[37], 0x40 + 37);
  EXPECT_EQ(init, std::vector<u8>(38, 0)) << "the factory value stays in the initialisation file";
  // A reset puts the factory value back.
  vk_Run(volumes_only(false), [&] {
    vk_WaitPowerOn();
    EXPECT_EQ(lkoem21_ResetNvBlock(12), 0);
    lkoem21_ReadNvBlock(12, back.data(), 0);
  }, nullptr, kSpan);
  EXPECT_EQ(back, std::vector<u8>(38, 0));
}

TEST(LookBlocks, IndicesBeyondTheTableTouchNothing) {
  std::vector<u8> buffer(64, 0x5A);
  s32 read = 0, reset = 0;
  u16 log_before = 0, log_after = 1;
  vk_Run(volumes_only(true), [&] {
    vk_WaitPowerOn();
    log_before = gs_NvmgrErrorLog.LogPos;
    read = lkoem21_ReadNvBlock(153, buffer.data(), 0);
    reset = lkoem21_ResetNvBlock(200);
    lkoem21_WriteNvBlock(153, buffer.data());
    log_after = gs_NvmgrErrorLog.LogPos;
  }, nullptr, kSpan);
  EXPECT_EQ(read, 153);
  EXPECT_EQ(reset, 200);
  EXPECT_EQ(buffer, std::vector<u8>(64, 0x5A));
  EXPECT_EQ(log_after, log_before) << "the manager was not asked";
}

// The option blocks are read-only for the user interface: a write of one is refused with a
// trace, the handset goes on (the manager would restart it) and the block keeps its bytes.
TEST(LookBlocks, AWriteOfAnOptionBlockIsRefusedAndChangesNothing) {
  for (u16 block : {0, 7}) {
    SCOPED_TRACE(block);
    std::vector<u8> after(32, 0xFF);
    u16 log_before = 0, log_after = 1;
    const MachineStop stop = vk_Run(volumes_only(true), [&] {
      vk_WaitPowerOn();
      lkoem21_ReadNvBlock(block, after.data(), 0);  // the manager lays its files out
      log_before = gs_NvmgrErrorLog.LogPos;
      u8 v[32];
      for (u8& x : v) x = 0x11;
      lkoem21_WriteNvBlock(block, v);
      log_after = gs_NvmgrErrorLog.LogPos;
      std::fill(after.begin(), after.end(), 0xFF);
      lkoem21_ReadNvBlock(block, after.data(), 0);
    }, nullptr, kSpan);
    EXPECT_EQ(stop, MACHINE_STOP_TIME);
    EXPECT_EQ(log_after, log_before) << "the manager was not asked";
    EXPECT_EQ(after, std::vector<u8>(32, 0));
    EXPECT_TRUE(traced("[ERR] lkoem21_WriteNvBlock : block [" + std::to_string(block) + "] is read-only"));
  }
}

// Block b's byte i holds 0x20 * b + i + 1 (below 256).
std::vector<u8> option_block(u16 block) {
  std::vector<u8> v(32);
  for (u32 i = 0; i < 32; ++i) v[i] = u8(0x20 * block + i + 1);
  return v;
}

TEST(LookOptions, OptionsAnswerFromTheirSetsAndGapsReadZero) {
  vk_Run(volumes_only(true), [] {
    vk_WaitPowerOn();
    u8 lay_out[32];
    lkoem21_ReadNvBlock(0, lay_out, 0);  // the manager lays its files out
  }, nullptr, kSpan);
  struct Case {
    u16 option;
    u8 value;
  };
  const Case cases[] = {
      {1, 0x01},   {6, 0x06},   {9, 0x21},   {15, 0x27},  {18, 0x41},  {32, 0x4F},  {35, 0x61},  {48, 0x6E},
      {51, 0x81},  {81, 0x9F},  {84, 0xA1},  {104, 0xB5}, {107, 0xC1}, {138, 0xE0}, {141, 0xE1}, {168, 0xFC},
      {7, 0},      {8, 0},      {16, 0},     {17, 0},     {33, 0},     {34, 0},     {49, 0},     {50, 0},
      {82, 0},     {83, 0},     {105, 0},    {106, 0},    {139, 0},    {140, 0},    {169, 0},    {0, 0},
  };
  std::vector<u8> got;
  u8 lang = 0;
  vk_Run(volumes_only(false), [&] {
    vk_WaitPowerOn();
    lkoem_Init();
    for (u16 b = 0; b < 8; ++b) ASSERT_TRUE(vk_WriteAt(kDataFile, Nvmgr0_GetNvBlockPos(b), option_block(b)));
    ASSERT_TRUE(vk_WriteAt(kDataFile, Nvmgr0_GetNvBlockPos(8), {3}));
    for (const Case& c : cases) got.push_back(lkoem26_CommonBinaryCheckOption(c.option));
    EXPECT_EQ(lkoem26_CommonBinaryCheckOption(51), 0) << "nothing is read before the start-up's call";
    lkoem26_CommonBinaryGetOption();
    got.clear();
    for (const Case& c : cases) got.push_back(lkoem26_CommonBinaryCheckOption(c.option));
    lang = lkoem26_CommonBinaryCheckLangSet();
  }, nullptr, kSpan);
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].value) << "option " << cases[i].option;
  EXPECT_EQ(lang, 3);
  EXPECT_TRUE(traced("ERR : lkoem26_CommonBinaryCheckOption - v_InputOpt [169]"));
  EXPECT_TRUE(traced("lkoem26_CommonBinaryGetOption"));
}

// Block 9 as an operator stores it: 3 wallpapers, 2 ringtones (a MIDI and an MP3).
std::vector<u8> operator_block() {
  std::vector<u8> b(LKOEM_OPERATOR_DATA_SIZE, 0);
  b[0] = 3;
  for (u32 i = 0; i < 3; ++i) {
    b[1 + 21 * i] = u8(i + 2);
    const std::string title = "Paper " + std::to_string(i);
    std::copy(title.begin(), title.end(), b.begin() + 2 + 21 * i);
  }
  b[421] = 2;
  b[422] = 1;
  const std::string t0 = "Operator tune A";
  std::copy(t0.begin(), t0.end(), b.begin() + 423);
  b[443] = 2;
  const std::string t1 = "Twenty-byte-title-XY";  // fills its field: no terminator stored
  std::copy(t1.begin(), t1.end(), b.begin() + 444);
  b[1052] = 0x2C;
  b[1053] = 0x01;  // 300
  b[1056] = 1;
  return b;
}

TEST(LookOptions, TheOperatorDataBuildsTheWallpaperAndRingtoneTables) {
  vk_Run(volumes_only(true), [] {
    vk_WaitPowerOn();
    u8 lay_out[32];
    lkoem21_ReadNvBlock(0, lay_out, 0);
  }, nullptr, kSpan);
  vk_Run(volumes_only(false), [] {
    vk_WaitPowerOn();
    lkoem_Init();
    ASSERT_TRUE(vk_WriteAt(kDataFile, Nvmgr0_GetNvBlockPos(9), operator_block()));
    lkoem26_CommonBinaryGetOption();
    EXPECT_EQ(gs_NvOperatorData.v_OpNvPwrImgDuTimeOn, 300);
    EXPECT_EQ(gs_NvOperatorData.b_OpNvPwrLastImgUseFlag, 1);
    // Wallpapers: the operator's three, then the six defaults at 3 to 8.
    EXPECT_EQ(gv_NBWallpaperOperator, 3);
    EXPECT_EQ(gv_NBWallpaper, 9);
    EXPECT_EQ(gs_WallpaperInfo[1].v_NumOfFrame, 3);
    EXPECT_STREQ(gs_WallpaperInfo[1].p_TitleLabel, "Paper 1");
    for (u8 i = 3; i < 9; ++i) EXPECT_EQ(gs_WallpaperInfo[i].v_NumOfFrame, 1) << int(i);
    EXPECT_EQ(gs_WallpaperInfo[9].v_NumOfFrame, 0);
    // Ringtones: the operator's two first, named by position, then the defaults.
    EXPECT_EQ(gv_NBRingtoneOperator, 2);
    EXPECT_EQ(gv_NBRingtone, 22);
    EXPECT_STREQ(gs_RingtoneInfo[0].p_RealFilename, "Ringtone01.mid");
    EXPECT_STREQ(gs_RingtoneInfo[0].p_Label, "Operator tune A");
    EXPECT_STREQ(gs_RingtoneInfo[1].p_RealFilename, "Ringtone02.mp3");
    EXPECT_STREQ(gs_RingtoneInfo[1].p_Label, "Twenty-byte-title-XY");
    EXPECT_EQ(gs_RingtoneInfo[2].v_Extension, 2);
    EXPECT_NE(gs_RingtoneInfo[2].p_RealFilename, nullptr);
    EXPECT_EQ(gv_DefaultMP3RingtoneSupport, 1);
    EXPECT_EQ(lkoem26_CommonBinaryWallpaperGetDefaultIndexInfo(1), 1);
    EXPECT_EQ(lkoem26_CommonBinaryWallpaperGetDefaultIndexInfo(2), 0);
  }, nullptr, kSpan);
}

TEST(LookOptions, ThePowerAnimationsTakeTheOperatorsFramesAndTimes) {
  struct Case {
    const char* what;
    u16 on_time;
    u8 use, change, last;
    u16 first_op_frame;  // 20: none
    u16 frame_time;
  };
  const Case cases[] = {
      {"the defaults", 0, 0, 0, 0, 20, 40},
      {"the operator's last frames from 15", 25, 1, 1, 15, 15, 25},
      {"one flag alone changes nothing", 0, 1, 0, 15, 20, 40},
  };
  vk_Run(volumes_only(true), [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      lkoem_Init();
      u8 stored[LKOEM_OPERATOR_DATA_SIZE] = {};
      stored[1052] = u8(c.on_time);
      stored[1056] = c.use;
      stored[1057] = c.change;
      stored[1058] = c.last;
      lkoem26_DecodeOperatorData(stored, &gs_NvOperatorData);
      lkoem26_CommonBinaryPowerImgGetInfo();
      for (u16 i = 0; i < LKOEM_NB_POWER_FRAMES; ++i) {
        const bool op = i >= c.first_op_frame;
        EXPECT_EQ(s_Ani_OGM_Power_On[i].v_OGM_ImageIndex, (op ? 499 : 459) + i) << i;
        EXPECT_EQ(s_Ani_OGM_Power_Off[i].v_OGM_ImageIndex, (op ? 519 : 479) + i) << i;
        EXPECT_EQ(s_Ani_OGM_Power_On[i].v_NextFrame, i == 19 ? 19 : i + 1);
        EXPECT_EQ(s_Ani_OGM_Power_On[i].s_ImageTable.duration, i == 19 ? 0xFFFF : c.frame_time);
        EXPECT_EQ(s_Ani_OGM_Power_Off[i].s_ImageTable.duration, i == 19 ? 0xFFFF : 10);
        EXPECT_EQ(s_Ani_OGM_Power_On[i].s_ImageTable.size, 307200u);
      }
    }
  }, nullptr, kSpan);
}

// Counts beyond the tables are cut to them.
TEST(LookOptions, OperatorCountsBeyondTheTablesAreCut) {
  vk_Run(volumes_only(true), [] {
    u8 stored[LKOEM_OPERATOR_DATA_SIZE] = {};
    stored[0] = 250;
    stored[421] = 200;
    lkoem_Init();
    lkoem26_DecodeOperatorData(stored, &gs_NvOperatorData);
    EXPECT_EQ(lkoem26_CommonBinaryWallpaperGetInfo(), 20);
    EXPECT_EQ(gv_NBWallpaperOperator, 14);
    lkoem26_CommonBinaryRingtoneGetInfo();
    EXPECT_EQ(gv_NBRingtoneOperator, 30);
    EXPECT_EQ(gv_NBRingtone, 30);
    EXPECT_EQ(gs_RingtoneInfo[29].p_RealFilename, nullptr) << "extension 0 names no file";
  }, nullptr, kSpan);
}

}  // namespace
