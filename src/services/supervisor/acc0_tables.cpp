// The SIM-access supervisor's constant tables: the preference lists of files whose status
// each supervisor needs, the init positions in their order, the service tables' files and
// the files of a SIM initialisation.
#include "acc_internal.h"

namespace {
constexpr u8 N = ACC_END;
constexpr u8 T = ACC_TRANSPARENT;
constexpr u8 L = ACC_LINEAR;
constexpr u8 C = ACC_CYCLIC;
constexpr t_ProcessName kAcc = 37;
constexpr t_ProcessName kNone = 255;
}  // namespace

// clang-format off
const t_acc_InvPrefList ar_acc_InvPrefList[ACC_NB_LISTS] = {
    /* 0 */ {ACC_SPC, 0, N, {{42, T, 1}, {N, 0, N}}},
    /* 1 */ {ACC_SPP, 0, N, {{8, T, 3}, {52, T, 3}, {N, 0, N}}},
    /* 2 */ {kAcc, 0, N, {{62, T, 23}, {N, 0, N}}},
    /* 3 */ {kAcc, 0, N, {{61, T, N}, {N, 0, N}}},
    /* 4 */ {kAcc, 0, N, {{56, T, N}, {N, 0, N}}},
    /* 5 */ {kAcc, 0, N, {{43, T, N}, {N, 0, N}}},
    /* 6 */ {kAcc, 0, N, {{53, T, N}, {60, T, N}, {57, T, N}, {54, T, N}, {55, T, N}, {63, T, N}, {N, 0, N}}},
    /* 7 */ {ACC_SPD, 0, N, {{9, L, 30}, {10, L, 31}, {N, 0, N}}},
    /* 8 */ {ACC_SPP, 0, N, {{44, T, 5}, {N, 0, N}}},
    /* 9 */ {ACC_SPG, 0, 3, {{38, T, N}, {39, T, N}, {N, 0, N}}},
    /* 10 */ {ACC_SPN, 0, N, {{35, T, 6}, {48, T, 7}, {46, T, 7}, {N, 0, N}}},
    /* 11 */ {ACC_SPN, 0, 6, {{25, T, 18}, {59, T, 18}, {26, T, 18}, {27, T, 18}, {28, T, 18}, {64, T, 8},
                              {65, L, 8}, {66, L, 8}, {67, L, 8}, {68, L, 8}, {N, 0, N}}},
    /* 12 */ {ACC_SPE, 0, 5, {{31, T, N}, {32, T, N}, {58, T, N}, {30, T, N}, {7, T, N}, {48, T, N},
                              {70, T, 4}, {N, 0, N}}},
    /* 13 */ {kAcc, 0, N, {{N, 0, N}}},
    /* 14 */ {ACC_SPM, 0, 1, {{11, L, 14}, {22, L, 16}, {23, T, 13}, {15, L, 15}, {51, T, 22}, {N, 0, N}}},
    /* 15 */ {ACC_SPS, 0, 7, {{50, T, 17}, {N, 0, N}}},
    /* 16 */ {ACC_SPB, 0, 8, {{34, T, 20}, {36, T, 21}, {N, 0, N}}},
    /* 17 */ {ACC_SPC, 0, 2, {{41, C, 11}, {40, T, 11}, {N, 0, N}}},
    /* 18 */ {ACC_SPD, 0, N, {{13, L, N}, {12, L, 24}, {17, L, 25}, {18, L, 26}, {19, L, 27}, {21, L, 28},
                              {N, 0, N}}},
    /* 19 */ {ACC_SPD, 0, N, {{85, L, 36}, {84, L, 37}, {N, 0, N}}},
    /* 20 */ {ACC_SPD, 0, 0, {{16, L, 32}, {47, L, 33}, {20, L, 34}, {14, L, 29}, {49, L, 35}, {N, 0, N}}},
    /* 21 */ {ACC_SPP, 0, 4, {{33, T, 19}, {N, 0, N}}},
};

// Positions 0 to 22 number their start requests 0x9600 + 8 n unless the receiver's
// interface names its own; the network, cell-broadcast, SMS and supplementary-services
// supervisors number theirs by their own init ids (0x9600 + 8 n below 23, 0x9700 + 8 (n - 23)
// from 23 on) and answer with them; the directory supervisor answers with its list type.
const t_acc_SpvInit ar_acc_SpvInitList[ACC_NB_POSITIONS] = {
    /* 0 */ {ACC_SPN, 0, 35, 0x9760},   /* 1 */ {ACC_SPC, 0, 1, 0x9680},   /* 2 */ {ACC_SPP, 0, 2, 0x9610},
    /* 3 */ {ACC_SPP, 0, 3, 0x9618},   /* 4 */ {ACC_SPE, 0, 4, 0x9620},   /* 5 */ {ACC_SPP, 0, 5, 0x9628},
    /* 6 */ {ACC_SPN, 0, 36, 0x9768},   /* 7 */ {ACC_SPN, 0, 37, 0x9770},   /* 8 */ {ACC_SPN, 0, 39, 0x9780},
    /* 9 */ {kNone, 0, 9, 0},          /* 10 */ {kNone, 0, 10, 0},        /* 11 */ {ACC_SPC, 0, 11, 0x9688},
    /* 12 */ {ACC_SPG, 0, 12, 0x9788}, /* 13 */ {ACC_SPM, 0, 24, 0x9708}, /* 14 */ {ACC_SPM, 0, 23, 0x9700},
    /* 15 */ {ACC_SPM, 0, 26, 0x9718}, /* 16 */ {ACC_SPM, 0, 25, 0x9710}, /* 17 */ {ACC_SPS, 0, 30, 0x9738},
    /* 18 */ {ACC_SPN, 0, 34, 0x9758}, /* 19 */ {ACC_SPP, 0, 19, 0x9698}, /* 20 */ {ACC_SPB, 0, 28, 0x9728},
    /* 21 */ {ACC_SPB, 0, 29, 0x9730}, /* 22 */ {ACC_SPM, 0, 27, 0x9720}, /* 23 */ {ACC_STK, 0, 23, 0x9650},
    // The directory's lists: CCP, EXT1 to EXT4, MSISDN, ADN, FDN, SDN, INFNB, BDN, MBOXN,
    // CCPE, EXTE and the call lists.
    /* 24 */ {ACC_SPD, 0, 8, 0x9640},  /* 25 */ {ACC_SPD, 0, 10, 0x9650}, /* 26 */ {ACC_SPD, 0, 11, 0x9658},
    /* 27 */ {ACC_SPD, 0, 12, 0x9660}, /* 28 */ {ACC_SPD, 0, 13, 0x9668}, /* 29 */ {ACC_SPD, 0, 2, 0x9610},
    /* 30 */ {ACC_SPD, 0, 0, 0x9600},  /* 31 */ {ACC_SPD, 0, 1, 0x9608},  /* 32 */ {ACC_SPD, 0, 4, 0x9620},
    /* 33 */ {ACC_SPD, 0, 5, 0x9628},  /* 34 */ {ACC_SPD, 0, 6, 0x9630},  /* 35 */ {ACC_SPD, 0, 3, 0x9618},
    /* 36 */ {ACC_SPD, 0, 7, 0x9638},  /* 37 */ {ACC_SPD, 0, 9, 0x9648},  /* 38 */ {ACC_SPD, 0, 14, 0x9670},
};

const t_acc_SstFileInfo ar_acc_SstFileInfo[3] = {
    {4, 56, {9, 10, 11, 23, 41, 40, 33, 12, 25, 14, 26, 27, 28, 17, 18, 19, 21, 22, 34, 31, 32, 35, 16, 47, 36, 20,
             24, 30, 15, 70, N}},
    {5, 43, {44, 46, 48, 51, 50, N}},
    {N, N, {N}},
};
// clang-format on

// No operator's files are configured in this build.
const t_acc_OperatorFile ar_acc_OperatorFiles[1] = {{7, 0xFFFF, 0xFFFF}};

const u8 arl_InitSimFiles[13] = {62, 61, 53, 58, 55, 25, 60, 57, 59, 36, 43, 39, 56};

bool acc0_ForcesInit(u8 index) {
  return index == 62 || index == 61 || index == 53 || index == 60 || index == 39;
}
