// The user interface's parameter blocks by index over the NV manager, the customer options
// read from blocks 0 to 8, and the operator data of block 9 with the wallpaper and ringtone
// tables built from it at start-up.
//
// Users: every application that keeps settings in a block, and some 300 places that ask an
// option. Options are asked far more often than they change: they are read once at start-up
// (and again when the parameter manager has rewritten its identity section) into the eight
// sets, and answered from RAM.
//
// Bytes read from the blocks are input: counts in the operator data are bounded by their
// tables, texts are cut to their fields.
#include <cstring>
#include <initializer_list>

#include "mmi_core/lk.h"
#include "mmi_core/lk_oem.h"
#include "storage/nvmgr.h"
#include "trace/trace.h"

namespace {

// ---- the block table --------------------------------------------------------------------------------
struct t_lkoem_SizeRange {
  u16 v_First, v_Last;
  u32 v_Size;
};
// The blocks' sizes, as the NV manager lays them out.
constexpr t_lkoem_SizeRange ga_lkoem_Sizes[] = {
    {0, 7, 32},     {8, 8, 1},      {9, 9, 1060},   {10, 10, 2},    {11, 11, 36},   {12, 12, 38},   {13, 13, 2},
    {14, 15, 20},   {16, 26, 302},  {27, 27, 3},    {28, 28, 124},  {29, 29, 9},    {30, 30, 4},    {31, 31, 7},
    {32, 32, 5},    {33, 33, 1},    {34, 34, 2},    {35, 35, 5},    {36, 36, 1},    {37, 37, 68},   {38, 38, 3},
    {39, 39, 132},  {40, 40, 88},   {41, 41, 10},   {42, 42, 1},    {43, 43, 3},    {44, 44, 2},    {45, 45, 1},
    {46, 46, 3},    {47, 51, 1},    {52, 52, 3},    {53, 53, 1},    {54, 63, 132},  {64, 64, 6},    {65, 65, 4},
    {66, 66, 64},   {67, 86, 136},  {87, 87, 40},   {88, 88, 3},    {89, 89, 36},   {90, 90, 12},   {91, 91, 2},
    {92, 92, 1},    {93, 93, 204},  {94, 94, 129},  {95, 95, 768},  {96, 96, 520},  {97, 97, 23},   {98, 98, 4},
    {99, 99, 6},    {100, 109, 44}, {110, 111, 1},  {112, 116, 528}, {117, 121, 432}, {122, 122, 1}, {123, 127, 378},
    {128, 132, 432}, {133, 133, 4}, {134, 134, 20}, {135, 136, 1},  {137, 137, 168}, {138, 139, 96}, {140, 140, 4},
    {141, 150, 482}, {151, 151, 4}, {152, 152, 1},
};

struct t_lkoem_NvTable {
  t_LkoemNvInfo v[LKOEM_NB_NV_BLOCKS];
};
constexpr t_lkoem_NvTable lkoem_MakeNvTable() {
  t_lkoem_NvTable t{};
  for (const t_lkoem_SizeRange& r : ga_lkoem_Sizes)
    for (u16 b = r.v_First; b <= r.v_Last; ++b) t.v[b] = {b, r.v_Size};
  return t;
}
constexpr t_lkoem_NvTable kNvTable = lkoem_MakeNvTable();
static_assert(kNvTable.v[152].v_BlockSize == 1 && kNvTable.v[152].v_NvmgrIndex == 152, "every row is filled");

constexpr u16 LKOEM_LAST_BLOCK = LKOEM_NB_NV_BLOCKS - 1;
constexpr u16 LKOEM_LAST_OPTION_BLOCK = 7;
constexpr u16 LKOEM_BLOCK_LANG_SET = 8;
constexpr u16 LKOEM_BLOCK_OPERATOR = 9;
constexpr u16 LKOEM_BLOCK_WALLPAPER_INDEX = 10;

// ---- the option sets ----------------------------------------------------------------------------------
// An option number selects a set and a byte by fixed ranges, with gaps between them.
struct t_lkoem_OptionRange {
  u16 v_First, v_Last;
  t_NvFunctionNvStruct* p_Set;
  u16 v_Block;
};
const t_lkoem_OptionRange ga_lkoem_OptionRanges[] = {
    {1, 6, &gv_NvDravoOptionSet1, 0},      {9, 15, &gv_NvTangorOptionSet1, 1},
    {18, 32, &gv_NvCarrowelOptionSet1, 2}, {35, 48, &gv_NvSolletOptionSet1, 3},
    {51, 81, &gv_NvPrivateOpenSet1, 4},    {84, 104, &gv_NvPrivateOpenSet2, 5},
    {107, 138, &gv_NvFunctionOpenSet1, 6}, {141, 168, &gv_NvFunctionOpenSet2, 7},
};

// ---- the default ringtones ------------------------------------------------------------------------------
struct t_lkoem_DefaultRingtone {
  u8 v_Extension;  // 0 ends the list
  const char* p_Label;
  const char* p_Filename;
};
// The handset's own ringtones, after the operator's: 20 of the 30 places are used.
constexpr t_lkoem_DefaultRingtone gs_DefaultRingtone[LKOEM_NB_RINGTONES] = {
    {2, "Morning", "Morning.mp3"},   {2, "Harbour", "Harbour.mp3"}, {2, "Lantern", "Lantern.mp3"},
    {2, "Meadow", "Meadow.mp3"},     {2, "Ripple", "Ripple.mp3"},   {2, "Glass", "Glass.mp3"},
    {2, "Comet", "Comet.mp3"},       {2, "Breeze", "Breeze.mp3"},   {2, "Marble", "Marble.mp3"},
    {2, "Orbit", "Orbit.mp3"},       {2, "Tide", "Tide.mp3"},       {2, "Ember", "Ember.mp3"},
    {2, "Canyon", "Canyon.mp3"},     {2, "Willow", "Willow.mp3"},   {2, "Pulse", "Pulse.mp3"},
    {2, "Summit", "Summit.mp3"},     {2, "Drift", "Drift.mp3"},     {2, "Prism", "Prism.mp3"},
    {2, "Cascade", "Cascade.mp3"},   {2, "Beacon", "Beacon.mp3"},
};

// The file names of ringtone position p: "Ringtone" p + 1 in two digits, ".mid" and ".mp3".
struct t_lkoem_RingtoneName {
  char a_Mid[16];
  char a_Mp3[16];
};
struct t_lkoem_RingtoneNames {
  t_lkoem_RingtoneName v[LKOEM_NB_RINGTONES];
};
constexpr t_lkoem_RingtoneNames lkoem_MakeRingtoneNames() {
  t_lkoem_RingtoneNames t{};
  for (u32 p = 0; p < LKOEM_NB_RINGTONES; ++p) {
    constexpr char kStem[] = "Ringtone";
    for (t_lkoem_RingtoneName* n = &t.v[p]; char* s : {n->a_Mid, n->a_Mp3}) {
      u32 i = 0;
      for (; kStem[i] != '\0'; ++i) s[i] = kStem[i];
      s[i++] = static_cast<char>('0' + (p + 1) / 10);
      s[i++] = static_cast<char>('0' + (p + 1) % 10);
      const char* ext = s == n->a_Mid ? ".mid" : ".mp3";
      for (u32 j = 0; ext[j] != '\0'; ++j) s[i++] = ext[j];
    }
  }
  return t;
}
constexpr t_lkoem_RingtoneNames gs_RingtoneOperatorName = lkoem_MakeRingtoneNames();

// The operator's texts, kept with a terminator (the stored fields may fill all 20 bytes).
char ga_lkoem_WallpaperTitles[LKOEM_NB_OP_WALLPAPERS][21];
char ga_lkoem_RingtoneTitles[LKOEM_NB_RINGTONES][21];

u16 lkoem_Word(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

}  // namespace

const t_LkoemNvInfo (&ga_LkoemNvInfoTable)[LKOEM_NB_NV_BLOCKS] = kNvTable.v;
t_NvFunctionNvStruct gv_NvDravoOptionSet1, gv_NvTangorOptionSet1, gv_NvCarrowelOptionSet1, gv_NvSolletOptionSet1,
    gv_NvPrivateOpenSet1, gv_NvPrivateOpenSet2, gv_NvFunctionOpenSet1, gv_NvFunctionOpenSet2;
u8 gv_NvLangSet = 0;
t_NvOperatorInfo gs_NvOperatorData{};
t_DefaultWallpaparInfo gs_WallpaperInfo[LKOEM_NB_OP_WALLPAPERS]{};
u8 gv_NBWallpaperOperator = 0;
u8 gv_NBWallpaper = 0;
t_DefaultRingtoneInfo gs_RingtoneInfo[LKOEM_NB_RINGTONES]{};
u8 gv_NBRingtoneOperator = 0;
u8 gv_NBRingtone = 0;
u8 gv_DefaultMP3RingtoneSupport = 0;
t_OGM_ImageTable s_Ani_OGM_Power_On[LKOEM_NB_POWER_FRAMES]{};
t_OGM_ImageTable s_Ani_OGM_Power_Off[LKOEM_NB_POWER_FRAMES]{};

// ---- blocks -----------------------------------------------------------------------------------------------
s32 lkoem21_ReadNvBlock(u16 index, void* buffer, u8 flag) {
  if (index > LKOEM_LAST_BLOCK) return index;
  return Nvmgr0_AccessNvBlock(ga_LkoemNvInfoTable[index].v_NvmgrIndex, buffer, NVMGR_MODE_READ, flag != 0 ? 1 : 0);
}

void lkoem21_WriteNvBlock(u16 block, void* data) {
  if (block > LKOEM_LAST_BLOCK) return;
  // The option blocks are read-only for the user interface. The manager would take such a
  // write for a fatal misuse and restart the handset; the look refuses it here and goes on.
  if (block <= LKOEM_LAST_OPTION_BLOCK) {
    tra1_3trace(LK_PROCESS, "[ERR] lkoem21_WriteNvBlock : block [%d] is read-only", int(block));
    return;
  }
  // The manager's answer is its own to report; the look goes on either way.
  (void)Nvmgr0_AccessNvBlock(ga_LkoemNvInfoTable[block].v_NvmgrIndex, data, NVMGR_MODE_WRITE, 0);
}

s32 lkoem21_ResetNvBlock(u16 index) {
  if (index > LKOEM_LAST_BLOCK) return index;
  return Nvmgr0_ResetBlock(ga_LkoemNvInfoTable[index].v_NvmgrIndex);
}

// ---- options ----------------------------------------------------------------------------------------------
u8 lkoem26_CommonBinaryCheckOption(u16 option) {
  for (const t_lkoem_OptionRange& r : ga_lkoem_OptionRanges)
    if (option >= r.v_First && option <= r.v_Last) return r.p_Set->v_FunctionNvBitField[option - r.v_First];
  tra1_3trace(LK_PROCESS, "ERR : lkoem26_CommonBinaryCheckOption - v_InputOpt [%d]", int(option));
  return 0;
}

void lkoem26_CommonBinaryGetOption() {
  tra1_3trace(LK_PROCESS, "lkoem26_CommonBinaryGetOption");
  lkoem26_CommonBinaryGetOperatorInfo();
  for (const t_lkoem_OptionRange& r : ga_lkoem_OptionRanges) lkoem21_ReadNvBlock(r.v_Block, r.p_Set, 0);
  lkoem21_ReadNvBlock(LKOEM_BLOCK_LANG_SET, &gv_NvLangSet, 0);
}

u8 lkoem26_CommonBinaryCheckLangSet() {
  tra1_3trace(LK_PROCESS, "lkoem26_CommonBinaryCheckLangSet:gv_NvLangSet [%d]", int(gv_NvLangSet));
  return gv_NvLangSet;
}

// ---- operator data ----------------------------------------------------------------------------------------
void lkoem26_DecodeOperatorData(const u8 (&b)[LKOEM_OPERATOR_DATA_SIZE], t_NvOperatorInfo* out) {
  *out = {};
  out->v_OpNvWallpaperNBOperator = b[0];
  for (u32 i = 0; i < LKOEM_NB_OP_WALLPAPERS; ++i) {
    const u8* e = b + 1 + 21 * i;
    out->s_OpNvWallpaperInfo[i].v_OpNvWallpaperNBFrame = e[0];
    std::memcpy(out->s_OpNvWallpaperInfo[i].a_OpNvWallpaperTitleName, e + 1, 20);
  }
  out->v_OpNvRingtoneNBOperator = b[421];
  for (u32 i = 0; i < LKOEM_NB_RINGTONES; ++i) {
    const u8* e = b + 422 + 21 * i;
    out->s_OpNvRingtoneInfo[i].v_OpNvRingtoneExtension = e[0];
    std::memcpy(out->s_OpNvRingtoneInfo[i].a_OpNvRingtoneTitleName, e + 1, 20);
  }
  out->v_OpNvPwrImgDuTimeOn = lkoem_Word(b + 1052);
  out->v_OpNvPwrImgDuTimeOff = lkoem_Word(b + 1054);
  out->b_OpNvPwrLastImgUseFlag = b[1056];
  out->b_OpNvPwrLastImgChageFlag = b[1057];
  out->v_OpNvPwrLastImgIndex = b[1058];
}

void lkoem26_CommonBinaryGetOperatorInfo() {
  static u8 stored[LKOEM_OPERATOR_DATA_SIZE];
  std::memset(stored, 0, sizeof stored);
  lkoem21_ReadNvBlock(LKOEM_BLOCK_OPERATOR, stored, 0);
  lkoem26_DecodeOperatorData(stored, &gs_NvOperatorData);
  lkoem26_CommonBinaryWallpaperGetInfo();
  lkoem26_CommonBinaryRingtoneGetInfo();
  lkoem26_CommonBinaryPowerImgGetInfo();
}

// ---- power animations --------------------------------------------------------------------------------------
u16 lkoem26_CommonBinaryPowerImgSetInfo(u16 default_time, u8 which) {
  const u16 t = which == 0 ? gs_NvOperatorData.v_OpNvPwrImgDuTimeOn : gs_NvOperatorData.v_OpNvPwrImgDuTimeOff;
  return t != 0 ? t : default_time;
}

void lkoem26_CommonBinaryPowerImgGetInfo() {
  constexpr u16 kDefaultOn = 40, kDefaultOff = 10, kEnd = 0xFFFF;
  const u16 on_time = lkoem26_CommonBinaryPowerImgSetInfo(kDefaultOn, 0);
  const u16 off_time = lkoem26_CommonBinaryPowerImgSetInfo(kDefaultOff, 1);
  const bool operator_frames = gs_NvOperatorData.b_OpNvPwrLastImgUseFlag == 1 && gs_NvOperatorData.b_OpNvPwrLastImgChageFlag == 1;
  for (u16 i = 0; i < LKOEM_NB_POWER_FRAMES; ++i) {
    const bool last = i == LKOEM_NB_POWER_FRAMES - 1;
    const bool own = operator_frames && i >= gs_NvOperatorData.v_OpNvPwrLastImgIndex;
    const IconTable_t frame{0, 0, 240, 320, 307200, 4, 6, nullptr, 0};
    t_OGM_ImageTable& on = s_Ani_OGM_Power_On[i];
    t_OGM_ImageTable& off = s_Ani_OGM_Power_Off[i];
    on = {static_cast<u16>((own ? FM_FN_IMAGES_PWRON_OP_01 : FM_FN_IMAGES_PWRON_01) + i),
          static_cast<u16>(last ? i : i + 1), frame};
    off = {static_cast<u16>((own ? FM_FN_IMAGES_PWROFF_OP_01 : FM_FN_IMAGES_PWROFF_01) + i),
           static_cast<u16>(last ? i : i + 1), frame};
    on.s_ImageTable.duration = last ? kEnd : on_time;
    off.s_ImageTable.duration = last ? kEnd : off_time;
    tra1_3trace(LK_PROCESS, "[%d] ON.v_OGM_ImageIndex=[%d]", int(i), int(on.v_OGM_ImageIndex));
    tra1_3trace(LK_PROCESS, "[%d] OFF.v_OGM_ImageIndex=[%d]", int(i), int(off.v_OGM_ImageIndex));
  }
}

u8 lkoem26_CommonBinaryWallpaperGetInfo() {
  const u8 operators = gs_NvOperatorData.v_OpNvWallpaperNBOperator;
  // The table holds 20: the operator's may take what the six defaults leave.
  const u8 kept = operators < LKOEM_NB_OP_WALLPAPERS - LKOEM_NB_DEFAULT_WALLPAPERS
                      ? operators
                      : static_cast<u8>(LKOEM_NB_OP_WALLPAPERS - LKOEM_NB_DEFAULT_WALLPAPERS);
  if (kept != operators) tra1_3trace(LK_PROCESS, "operator wallpapers %u cut to %u", operators, kept);
  for (t_DefaultWallpaparInfo& w : gs_WallpaperInfo) w = {};
  gv_NBWallpaperOperator = kept;
  for (u8 i = 0; i < kept; ++i) {
    const t_NvOpEachWallpaperInfo& op = gs_NvOperatorData.s_OpNvWallpaperInfo[i];
    std::memcpy(ga_lkoem_WallpaperTitles[i], op.a_OpNvWallpaperTitleName, 20);
    ga_lkoem_WallpaperTitles[i][20] = '\0';
    gs_WallpaperInfo[i] = {op.v_OpNvWallpaperNBFrame, ga_lkoem_WallpaperTitles[i]};
  }
  for (u8 i = 0; i < LKOEM_NB_DEFAULT_WALLPAPERS; ++i) gs_WallpaperInfo[kept + i] = {1, ""};
  gv_NBWallpaper = static_cast<u8>(LKOEM_NB_DEFAULT_WALLPAPERS + kept);
  return gv_NBWallpaper;
}

u8 lkoem26_CommonBinaryWallpaperGetDefaultIndexInfo(u8 which) {
  u8 indices[2] = {};
  lkoem21_ReadNvBlock(LKOEM_BLOCK_WALLPAPER_INDEX, indices, 0);
  return which <= 1 ? indices[which] : 0;
}

void lkoem26_CommonBinaryRingtoneSetInfo(u8 kind, u8 index, u8 extension, const char* title) {
  if (kind == 0) {
    if (index >= LKOEM_NB_RINGTONES) return;
    t_DefaultRingtoneInfo& e = gs_RingtoneInfo[index];
    e.v_Extension = extension;
    e.p_Label = title;
    if (extension == 1) e.p_RealFilename = gs_RingtoneOperatorName.v[index].a_Mid;
    if (extension == 2) e.p_RealFilename = gs_RingtoneOperatorName.v[index].a_Mp3;
    tra1_3trace(LK_PROCESS, "[%d] p_RealFilename = [%s]", int(index),
                e.p_RealFilename != nullptr ? e.p_RealFilename : "");
    return;
  }
  const u32 p = u32(gv_NBRingtoneOperator) + index;
  if (index >= LKOEM_NB_RINGTONES || p >= LKOEM_NB_RINGTONES) return;
  const t_lkoem_DefaultRingtone& d = gs_DefaultRingtone[index];
  gs_RingtoneInfo[p] = {d.v_Extension, d.p_Label,
                        d.v_Extension == 1 ? gs_RingtoneOperatorName.v[p].a_Mid : d.p_Filename};
}

void lkoem26_CommonBinaryRingtoneGetInfo() {
  for (t_DefaultRingtoneInfo& r : gs_RingtoneInfo) r = {};
  u8 defaults = 0;
  while (defaults < LKOEM_NB_RINGTONES && gs_DefaultRingtone[defaults].v_Extension != 0) ++defaults;
  const u8 operators = gs_NvOperatorData.v_OpNvRingtoneNBOperator;
  gv_NBRingtoneOperator = operators < LKOEM_NB_RINGTONES ? operators : LKOEM_NB_RINGTONES;
  for (u8 i = 0; i < gv_NBRingtoneOperator; ++i) {
    const t_NvOpEachRingtoneInfo& op = gs_NvOperatorData.s_OpNvRingtoneInfo[i];
    std::memcpy(ga_lkoem_RingtoneTitles[i], op.a_OpNvRingtoneTitleName, 20);
    ga_lkoem_RingtoneTitles[i][20] = '\0';
    lkoem26_CommonBinaryRingtoneSetInfo(0, i, op.v_OpNvRingtoneExtension, ga_lkoem_RingtoneTitles[i]);
  }
  // The defaults that still fit after the operator's.
  const u8 room = static_cast<u8>(LKOEM_NB_RINGTONES - gv_NBRingtoneOperator);
  const u8 kept = defaults < room ? defaults : room;
  gv_DefaultMP3RingtoneSupport = 0;
  for (u8 i = 0; i < kept; ++i) {
    lkoem26_CommonBinaryRingtoneSetInfo(1, i, 0, nullptr);
    if (gs_DefaultRingtone[i].v_Extension == 2) gv_DefaultMP3RingtoneSupport = 1;
  }
  gv_NBRingtone = static_cast<u8>(gv_NBRingtoneOperator + kept);
}

void lkoem2_InitNv() {
  for (const t_lkoem_OptionRange& r : ga_lkoem_OptionRanges) *r.p_Set = {};
  gv_NvLangSet = 0;
  gs_NvOperatorData = {};
  for (t_DefaultWallpaparInfo& w : gs_WallpaperInfo) w = {};
  for (t_DefaultRingtoneInfo& r : gs_RingtoneInfo) r = {};
  gv_NBWallpaperOperator = gv_NBWallpaper = 0;
  gv_NBRingtoneOperator = gv_NBRingtone = gv_DefaultMP3RingtoneSupport = 0;
  for (t_OGM_ImageTable& f : s_Ani_OGM_Power_On) f = {};
  for (t_OGM_ImageTable& f : s_Ani_OGM_Power_Off) f = {};
  std::memset(ga_lkoem_WallpaperTitles, 0, sizeof ga_lkoem_WallpaperTitles);
  std::memset(ga_lkoem_RingtoneTitles, 0, sizeof ga_lkoem_RingtoneTitles);
}

// ---- the services' power-on values -------------------------------------------------------------------------
void lkoem31_InitLcd();
void lkoem61_InitKeys();
void lkoem11_InitSound();
void lkoem51_InitLight();

void lkoem_Init() {
  lkoem2_InitNv();
  lkoem31_InitLcd();
  lkoem61_InitKeys();
  lkoem11_InitSound();
  lkoem51_InitLight();
}
