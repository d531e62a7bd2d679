// The supervisor's SIM file indexes, and what the SIM initialisation derives from the SIM
// service table and the CPHS information: every index, service and dependency in one
// place. Change a file here and in nothing else (the named indexes of
// supervisor/upv_files.h are checked against this table below).
#include "supervisor/upv.h"
#include "upv_table.h"

// One row per file index, in index order: the file id (0000 a SIM service, FFFF a file of
// the memory manager or a free dynamic index), whether the file is mandatory, its name.
constexpr t_upv_FileRow a_upv_FileTable[UPV_NB_FILES] = {
    // 0..5: the MF and the directories
    {0x3F00, 0, "MF"}, {0x7F10, 0, "DF TELECOM"}, {0x7F20, 0, "DF GSM"}, {0x7F43, 0, "DF 7F43"},
    {0x7F40, 0, "DF 7F40"}, {0x7F21, 0, "DF DCS1800"},
    // 6..8: under the MF
    {0x2FE2, 1, "ICCID"}, {0x2FE6, 1, "EF 2FE6"}, {0x2F05, 1, "ELP"},
    // 9..23: under DF TELECOM
    {0x6F3A, 0, "ADN"}, {0x6F3B, 0, "FDN"}, {0x6F3C, 0, "SMS"}, {0x6F3D, 0, "CCP"}, {0x6F4F, 0, "ECCP"},
    {0x6F40, 0, "MSISDN"}, {0x6F47, 0, "SMSR"}, {0x6F49, 0, "SDN"}, {0x6F4A, 0, "EXT1"}, {0x6F4B, 0, "EXT2"},
    {0x6F4C, 0, "EXT3"}, {0x6F4D, 0, "BDN"}, {0x6F4E, 0, "EXT4"}, {0x6F42, 0, "SMSP"}, {0x6F43, 0, "SMSS"},
    // 24..63: under DF GSM
    {0x6F2C, 0, "EF 6F2C"}, {0x6F30, 0, "PLMNsel"}, {0x6F60, 0, "PLMNwAcT"}, {0x6F61, 0, "OPLMNwAcT"},
    {0x6F62, 0, "HPLMNwAcT"}, {0x6F65, 0, "EF 6F65"}, {0x6F32, 0, "CNL"}, {0x6F3E, 0, "GID1"}, {0x6F3F, 0, "GID2"},
    {0x6F41, 0, "PUCT"}, {0x6F45, 0, "CBMI"}, {0x6F46, 0, "SPN"}, {0x6F48, 0, "CBMID"}, {0x6F51, 0, "NIA"},
    {0x6F52, 0, "KcGPRS"}, {0x6F53, 0, "LOCIGPRS"}, {0x6F37, 0, "ACMmax"}, {0x6F39, 0, "ACM"}, {0x6FB7, 1, "ECC"},
    {0x6F16, 0, "CPHS information"}, {0x6F15, 0, "CPHS CSP"}, {0x6F12, 0, "CPHS 6F12"}, {0x6F18, 0, "CPHS 6F18"},
    {0x6F19, 0, "CPHS 6F19"}, {0x6F14, 0, "CPHS 6F14"}, {0x6F17, 0, "CPHS 6F17"}, {0x6F13, 0, "CPHS CFF"},
    {0x6F11, 0, "CPHS VMWF"}, {0x6F05, 1, "LP"}, {0x6F07, 1, "IMSI"}, {0x6F20, 1, "Kc"}, {0x6F31, 1, "HPPLMN"},
    {0x6F38, 1, "SST"}, {0x6F74, 1, "BCCH"}, {0x6F78, 1, "ACC"}, {0x6F7B, 1, "FPLMN"}, {0x6F7E, 1, "LOCI"},
    {0x6FAD, 1, "AD"}, {0x6FAE, 1, "Phase"}, {0x6F63, 0, "EF 6F63"},
    // 64..68: under DF 7F43; 69: under DF 7F40
    {0x6F60, 1, "EF 7F43/6F60"}, {0x6F61, 1, "EF 7F43/6F61"}, {0x6F62, 1, "EF 7F43/6F62"},
    {0x6F63, 1, "EF 7F43/6F63"}, {0x6F64, 1, "EF 7F43/6F64"}, {0x6F9B, 1, "EF 7F40/6F9B"},
    // 70..81: the SIM services
    {0x0000, 0, "CHV1 disabling"}, {0x0000, 0, "proactive SIM"}, {0x0000, 0, "data download by SMS"},
    {0x0000, 0, "menu selection"}, {0x0000, 0, "data download by cell broadcast"}, {0x0000, 0, "call control"},
    {0x0000, 0, "USSD in call control"}, {0x0000, 0, "MO-SMS control"}, {0x0000, 0, "RUN AT COMMAND"},
    {0x0000, 0, "GPRS"}, {0x0000, 0, "SoLSA"}, {0x0000, 0, "advice of charge"},
    // 82..85: files of the memory manager
    {0xFFFF, 0, "SMM 82"}, {0xFFFF, 0, "SMM 83"}, {0xFFFF, 0, "SMM 84"}, {0xFFFF, 0, "SMM 85"},
    // 86..105: dynamic indexes given to files found at run time
    {0xFFFF, 0, "dynamic"}, {0xFFFF, 0, "dynamic"}, {0xFFFF, 0, "dynamic"}, {0xFFFF, 0, "dynamic"},
    {0xFFFF, 0, "dynamic"}, {0xFFFF, 0, "dynamic"}, {0xFFFF, 0, "dynamic"}, {0xFFFF, 0, "dynamic"},
    {0xFFFF, 0, "dynamic"}, {0xFFFF, 0, "dynamic"}, {0xFFFF, 0, "dynamic"}, {0xFFFF, 0, "dynamic"},
    {0xFFFF, 0, "dynamic"}, {0xFFFF, 0, "dynamic"}, {0xFFFF, 0, "dynamic"}, {0xFFFF, 0, "dynamic"},
    {0xFFFF, 0, "dynamic"}, {0xFFFF, 0, "dynamic"}, {0xFFFF, 0, "dynamic"}, {0xFFFF, 0, "dynamic"},
};

// The files whose activation follows a directory or table (upv1_7ServicesInit): the
// entries first .. first + count - 1; owners 2 and 5 cover nothing.
const t_upv_Dependency a_upv_Dependencies[] = {
    {UPV_IDX_DF_TELECOM, 9, 15},  {UPV_IDX_DF_GSM, 0, 0},   {UPV_IDX_DF_7F43, 64, 5}, {UPV_IDX_DF_7F40, 69, 1},
    {UPV_IDX_DF_DCS1800, 0, 0},   {UPV_IDX_CPHS_INFO, 44, 6}, {UPV_IDX_SST, 70, 12}, {UPV_IDX_SST, 9, 33},
    {UPV_IDX_SMM_ALL, 0, 82},
};
const u32 v_upv_NbDependencies = sizeof a_upv_Dependencies / sizeof a_upv_Dependencies[0];

// The SIM service table: service n (its "allocated" and "activated" bits 2n-2 and 2n-1)
// makes these entries available. From service 9 on the SIM must be of phase 2 or later.
const t_upv_ServiceRow a_upv_Services[] = {
    {1, UPV_IDX_SRV_CHV1_DISABLING, UPV_IF_ANY},
    {2, UPV_IDX_ADN, UPV_IF_ANY},
    {3, UPV_IDX_FDN, UPV_IF_PHASE2},
    {4, UPV_IDX_SMS, UPV_IF_ANY},
    {4, UPV_IDX_SMSS, UPV_IF_PHASE2},
    {5, UPV_IDX_SRV_AOC, UPV_IF_ANY},
    {5, 40, UPV_IF_ANY},  // ACMmax
    {5, UPV_IDX_ACM, UPV_IF_ANY},
    {5, 33, UPV_IF_PHASE2},  // PUCT
    {6, UPV_IDX_CCP, UPV_IF_ANY},
    {7, 25, UPV_IF_ANY},  // PLMN selector
    {9, 14, UPV_IF_PHASE2},  // MSISDN
    {10, 17, UPV_IF_PHASE2},  // EXT1
    {11, 18, UPV_IF_PHASE2},  // EXT2
    {12, UPV_IDX_SMSP, UPV_IF_PHASE2},
    {14, 34, UPV_IF_PHASE2},  // CBMI
    {15, 31, UPV_IF_PHASE2},  // GID1
    {16, 32, UPV_IF_PHASE2},  // GID2
    {17, 35, UPV_IF_PHASE2},  // SPN
    {18, 16, UPV_IF_PHASE2},  // SDN
    {19, 19, UPV_IF_PHASE2},  // EXT3
    {25, 74, UPV_IF_PHASE2},  // data download by cell broadcast
    {25, 36, UPV_IF_PHASE2},  // CBMID
    {26, 72, UPV_IF_PHASE2},  // data download by SMS
    {27, 73, UPV_IF_PHASE2},  // menu selection
    {28, UPV_IDX_SRV_CALL_CONTROL, UPV_IF_PHASE2},
    {29, 71, UPV_IF_PHASE2},  // proactive SIM
    {31, UPV_IDX_BDN, UPV_IF_CALL_CONTROL},
    {32, 21, UPV_IF_PHASE2},  // EXT4
    {33, 24, UPV_IF_PHASE2},
    {34, 30, UPV_IF_PHASE2},  // CNL
    {35, UPV_IDX_SMSR, UPV_IF_PHASE2},
    {36, 37, UPV_IF_PHASE2},  // NIA
    {37, 77, UPV_IF_PHASE2},  // MO-SMS control
    {38, 79, UPV_IF_PHASE2},  // GPRS
    {38, 38, UPV_IF_PHASE2},  // KcGPRS
    {38, 39, UPV_IF_PHASE2},  // LOCIGPRS
    {40, 80, UPV_IF_PHASE2},  // SoLSA
    {41, 76, UPV_IF_PHASE2},  // USSD in call control
    {42, 78, UPV_IF_PHASE2},  // RUN AT COMMAND
    {43, 26, UPV_IF_PHASE2},  // PLMNwAcT
    {44, 27, UPV_IF_PHASE2},  // OPLMNwAcT
    {45, 28, UPV_IF_PHASE2},  // HPLMNwAcT
    {46, 63, UPV_IF_PHASE2},
    {48, UPV_IDX_ECCP, UPV_IF_PHASE2},
    {50, 29, UPV_IF_PHASE2},
};
const u32 v_upv_NbServices = sizeof a_upv_Services / sizeof a_upv_Services[0];

// The CPHS services of the information file: {byte, first bit of the pair, entry, from
// which CPHS phase}.
const t_upv_CphsRow a_upv_CphsServices[] = {
    {1, 0, 44, 1}, {1, 2, 45, 1}, {1, 4, 49, 1}, {1, 6, 46, 2}, {2, 0, 47, 2},
};
const u32 v_upv_NbCphsServices = sizeof a_upv_CphsServices / sizeof a_upv_CphsServices[0];

// The named indexes of supervisor/upv_files.h name the files this table says.
constexpr bool upv_Named(u8 index, u16 id) { return a_upv_FileTable[index].v_FileId == id; }
static_assert(upv_Named(UPV_IDX_ADN, 0x6F3A) && upv_Named(UPV_IDX_FDN, 0x6F3B) && upv_Named(UPV_IDX_SMS, 0x6F3C) &&
              upv_Named(UPV_IDX_CCP, 0x6F3D) && upv_Named(UPV_IDX_ECCP, 0x6F4F) && upv_Named(UPV_IDX_SMSR, 0x6F47) &&
              upv_Named(UPV_IDX_BDN, 0x6F4D) && upv_Named(UPV_IDX_SMSP, 0x6F42) && upv_Named(UPV_IDX_SMSS, 0x6F43) &&
              upv_Named(UPV_IDX_ACM, 0x6F39) && upv_Named(UPV_IDX_CPHS_INFO, 0x6F16) &&
              upv_Named(UPV_IDX_IMSI, 0x6F07) && upv_Named(UPV_IDX_SST, 0x6F38) && upv_Named(UPV_IDX_ACC, 0x6F78) &&
              upv_Named(UPV_IDX_AD, 0x6FAD) && upv_Named(UPV_IDX_PHASE, 0x6FAE) && upv_Named(UPV_IDX_DF_GSM, 0x7F20) &&
              upv_Named(UPV_IDX_DF_DCS1800, 0x7F21) && upv_Named(UPV_IDX_FIRST_SERVICE, 0x0000) &&
              upv_Named(UPV_IDX_FIRST_SMM, 0xFFFF) && upv_Named(UPV_IDX_FIRST_DYNAMIC, 0xFFFF),
              "the named indexes follow the table");
