// The supervisor's file table and the calls the SIM access process and the SIM memory
// manager make on it (see supervisor/upv.h).
//
// File indexes: 0 MF, 1..5 the directories 7F10 (TELECOM), 7F20 (GSM), 7F43, 7F40,
// 7F21 (DCS1800); 6..8 elementary files under the MF, 9..23 under DF TELECOM, 24..63
// under DF GSM, 64..68 under 7F43, 69 under 7F40; 70..81 hold 0000 and 82..105 FFFF until
// filled (86..105 are reached through their paths).
#include <cstring>

#include "supervisor/upv.h"

s_upv_FileStatus a_upv_StatusOfFile[UPV_NB_FILES];
t_upv_FilePath a_upv_FilePaths[UPV_NB_PATH_FILES];
u8 v_upv_CardVoltage = 255;
u8 v_upv_CardClockStop = 255;

namespace {

constexpr u16 kFileIds[UPV_NB_FILES] = {
    // 0..5: MF and the directories
    0x3F00, 0x7F10, 0x7F20, 0x7F43, 0x7F40, 0x7F21,
    // 6..8: under the MF
    0x2FE2, 0x2F05, 0x2F00,
    // 9..23: under DF TELECOM
    0x6F3C, 0x6F3B, 0x6F3A, 0x6F3D, 0x6F4F, 0x6F40, 0x6F47, 0x6F42, 0x6F44, 0x6F49, 0x6F4A, 0x6F4B, 0x6F4C,
    0x6F4D, 0x6F43,
    // 24..63: under DF GSM
    0x6F05, 0x6F07, 0x6F20, 0x6F30, 0x6F31, 0x6F37, 0x6F38, 0x6F39, 0x6F3E, 0x6F3F, 0x6F45, 0x6F46, 0x6F74,
    0x6F78, 0x6F52, 0x6F53, 0x6F7B, 0x6F7E, 0x6FAD, 0x6F41, 0x6F48, 0x6FB7, 0x6F50, 0x6F51, 0x6F54, 0x6F60,
    0x6F11, 0x6F13, 0x6F14, 0x6F15, 0x6F61, 0x6F62, 0x6F63, 0x6F64, 0x6FC5, 0x6FC6, 0x6FC7, 0x6FCA, 0x6FAE,
    0x6FCB,
    // 64..68: under 7F43; 69: under 7F40
    0x6F01, 0x6F02, 0x6F03, 0x6F04, 0x6F05, 0x6F00,
    // 70..81: not filled
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 82..105: not filled
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
};
static_assert(sizeof kFileIds / sizeof kFileIds[0] == UPV_NB_FILES);

}  // namespace

void upv_InitData() {
  for (u32 i = 0; i < UPV_NB_FILES; ++i) {
    a_upv_StatusOfFile[i] = s_upv_FileStatus{};
    a_upv_StatusOfFile[i].v_FileId = kFileIds[i];
    a_upv_StatusOfFile[i].v_Activation = 1;
  }
  std::memset(a_upv_FilePaths, 0, sizeof a_upv_FilePaths);
  v_upv_CardVoltage = 255;
  v_upv_CardClockStop = 255;
}

void upv1_20FileStatusUpdate(const u8* answer, u32 length, u8 index) {
  if (index >= UPV_NB_FILES || length < 12) return;
  s_upv_FileStatus& f = a_upv_StatusOfFile[index];
  f.v_Known = 1;
  if (answer[6] == 4) {  // an elementary file: access conditions and status
    f.v_AccessRead = static_cast<u16>(answer[8] >> 4);
    f.v_AccessWrite = static_cast<u16>(answer[8] & 0x0F);
    f.v_Activation = static_cast<u16>(answer[11] & 0x01);
    f.v_Invalidation = static_cast<u16>((answer[11] >> 2) & 0x01);
  }
}

u16 upv1_13TestAllAccessFiles(u16 index_and_kind) {
  const u8 index = static_cast<u8>(index_and_kind & 0xFF);
  const bool write = (index_and_kind & 0x8000) != 0;
  if (index >= UPV_NB_FILES) return 0;
  const s_upv_FileStatus& f = a_upv_StatusOfFile[index];
  if (f.v_Known == 0) return 2;
  const u16 ac = write ? f.v_AccessWrite : f.v_AccessRead;
  return ac == 1 || ac == 2 ? 2 : 1;
}

u8 upv3_65BearerIsR97(const u8* record) { return record[0] <= 9 ? 1 : 0; }

u8 upv3_64CompareAndCloneBearers(u8* older, u8* newer) {
  const u32 n = older[0] <= 9 ? older[0] + 1u : 10u;
  if (std::memcmp(older, newer, n) == 0) return 1;
  std::memcpy(newer, older, n);
  return 0;
}
