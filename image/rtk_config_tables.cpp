// The handset's kernel configuration: every table Rtk00Go and the task entries work from,
// in one place, and the constant task descriptors and process table generated from them.
//
// To add a process when its subsystem is built: give its row below its kind (FSM with its
// context and initial state, FUNCTION, or TASK_ITSELF for an own-entry task), define its
// context here when it is a state machine, and fill in its initialiser's function (or the
// owner's entry of its task). The checks at the end of the file hold the tables together.
#include "rtk_config_tables.h"

#include "accessory/hacd.h"
#include "adc/ha2d.h"
#include "aio/aio.h"
#include "apps_wap/wap.h"
#include "at/atp.h"
#include "battery/hbat.h"
#include "display/hsc.h"
#include "env/env.h"
#include "bluetooth/bths.h"
#include "clock/hclk.h"
#include "env/env.h"
#include "factory/tat.h"
#include "gprs/mac.h"
#include "keypad/hkbd.h"
#include "media_player/vps.h"
#include "media_recorder/recorder.h"
#include "mmi_editor/edp.h"
#include "hwlayer/mel.h"
#include "hwlayer/hau.h"
#include "fm/hfm.h"
#include "i2c/hi2c.h"
#include "hrt/hrt.h"
#include "klib/version.h"
#include "layer1/l1a.h"
#include "layer1/l1s.h"
#include "mm/mm.h"
#include "mm/mmm.h"
#include "mmi_core/lk.h"
#include "pmu/heci.h"
#include "rema/rema.h"
#include "rr/rr.h"
#include "serial/dsl.h"
#include "serial/mis.h"
#include "serial/mux.h"
#include "serial/sl3.h"
#include "sim/sap.h"
#include "sim/smcp.h"
#include "sim/smm.h"
#include "at/stk.h"
#include "supervisor/upv.h"
#include "supervisor/spe.h"
#include "supervisor/spm.h"
#include "supervisor/spc.h"
#include "spg/spg.h"
#include "audio/gaudio_session.h"
#include "supervisor/spp.h"
#include "sps/sps.h"
#include "spd/spd.h"
#include "supervisor/spb.h"
#include "supervisor/spn_process.h"
#include "startup/startup.h"
#include "storage/bgc.h"
#include "storage/fmm.h"
#include "storage/hdlfc.h"
#include "storage/mea.h"
#include "storage/spa.h"
#include "storage/pmg.h"
#include "storage/qwrite.h"
#include "storage/volman.h"
#include "trace/trace_process.h"
#include "usb/usb.h"

// ---- memory pools -------------------------------------------------------------------------------------
// Pools 0-5 are reserved (taken by number); 6-26 serve requests by size, smallest first.
constexpr t_cfg_PoolRow a_cfg_Pools[CFG_NB_POOLS] = {
    {16, 30, 0},     {60, 30, 0},    {60, 80, 0},    {83, 800, 0},   {420, 3, 0},    {512, 3, 0},
    {12, 480, 1},    {20, 383, 1},   {36, 535, 1},   {52, 1106, 1},  {96, 1584, 1},  {180, 200, 1},
    {288, 1056, 1},  {512, 38, 1},   {576, 3, 1},    {750, 2, 1},    {780, 1, 1},    {800, 56, 1},
    {1331, 6, 1},    {1568, 30, 1},  {2028, 1, 1},   {2048, 4, 1},   {4000, 16, 1},  {9000, 30, 1},
    {12000, 10, 1},  {20000, 5, 1},  {63000, 2, 1},
};

// Pool 0 is the default; requests of at most 512 bytes to it go to pool 1.
constexpr t_cfg_DynPoolRow a_cfg_DynPools[CFG_NB_DYN_POOLS] = {
    {13250000, 24, 1}, {2000000, 21, 1}, {100000, 17, 0}, {160000, 18, 0}, {180000, 18, 0},
};

// ---- semaphores: {first, last, initial value, maximum value} --------------------------------------------
// Initial 1 and maximum 1: a lock; initial 0: a signal. The owner of each is its component.
constexpr t_cfg_SemaphoreRange a_cfg_Semaphores[] = {
    {0, 1, 1, 1}, {2, 2, 0, 1}, {3, 3, 1, 1}, {4, 4, 0, 1}, {5, 9, 1, 1}, {10, 10, 0, 1}, {11, 12, 1, 1},
    {13, 13, 0, 1}, {14, 17, 1, 1}, {18, 40, 0, 1}, {41, 47, 1, 1}, {48, 49, 0, 1}, {50, 50, 1, 1},
    {51, 51, 0, 1}, {52, 68, 1, 1}, {69, 70, 0, 1}, {71, 71, 0, 255}, {72, 73, 0, 1}, {74, 74, 1, 1},
    {75, 77, 0, 1}, {78, 85, 1, 1}, {86, 87, 0, 1}, {88, 88, 1, 1}, {89, 178, 0, 128}, {179, 179, 0, 1},
    {180, 299, 1, 1}, {300, 306, 0, 1}, {307, 308, 0, 2}, {309, 314, 0, 1}, {315, 315, 1, 1}, {316, 317, 0, 1},
    {318, 342, 1, 1}, {343, 343, 0, 1}, {344, 350, 0, 10}, {351, 351, 0, 1}, {352, 352, 1, 1},
    {353, 354, 0, 10}, {355, 371, 0, 2}, {372, 380, 1, 1}, {381, 384, 0, 1}, {385, 385, 1, 10},
    {386, 387, 0, 1}, {388, 388, 0, 10}, {389, 390, 0, 1}, {391, 391, 1, 1}, {392, 394, 0, 10},
    {395, 398, 0, 1}, {399, 399, 1, 1}, {400, 400, 0, 2}, {401, 423, 1, 1}, {424, 424, 0, 1},
    {425, 434, 0, 255}, {435, 444, 1, 255}, {445, 446, 1, 1}, {447, 447, 0, 1}, {448, 448, 1, 1},
    {449, 449, 0, 1}, {450, 450, 1, 1}, {451, 451, 0, 20}, {452, 452, 1, 1}, {453, 454, 0, 1},
    {455, 455, 1, 1}, {456, 461, 0, 1}, {462, 462, 1, 1}, {463, 463, 0, 1}, {464, 465, 1, 1}, {466, 467, 0, 1},
    {468, 468, 1, 1}, {469, 469, 0, 1}, {470, 470, 1, 1}, {471, 471, 0, 1}, {472, 474, 1, 1}, {475, 480, 0, 1},
    {481, 485, 1, 1}, {486, 486, 0, 1},
};
constexpr u32 v_cfg_NbSemaphoreRanges = sizeof a_cfg_Semaphores / sizeof a_cfg_Semaphores[0];
// Runs initialised from their highest number down (the rest in ascending order).
constexpr t_cfg_SemaphoreRun a_cfg_SemaphoresHighestFirst[] = {{52, 68}, {320, 341}};
constexpr u32 v_cfg_NbSemaphoresHighestFirst = 2;

// ---- tasks: {number, priority, stack bytes, entry kind, entry name, own entry, processes} ----------------
constexpr t_cfg_TaskRow a_cfg_Tasks[RTK_NB_TASKS] = {
    {0, 0, 1000, CFG_BACKGROUND, "Task0", nullptr, P()},
    {1, 240, 1000, CFG_OWN_ENTRY, "RtkTask1", RtkTask1, P(0)},
    {2, 230, 552, CFG_PROCESS_LOOP, "RtkTask2", nullptr, P(1)},
    {3, 220, 3000, CFG_PROCESS_LOOP, "RtkTask3", nullptr, P(2, 3, 4, 5)},
    {4, 210, 3000, CFG_PROCESS_LOOP, "RtkTask4", nullptr, P(6, 7, 8)},
    {5, 200, 7112, CFG_PROCESS_LOOP, "RtkTask5", nullptr, P(9, 10, 11)},
    {6, 190, 3000, CFG_PROCESS_LOOP, "RtkTask6", nullptr, P(12, 13)},
    {7, 180, 2000, CFG_PROCESS_LOOP, "RtkTask7", nullptr, P(14, 15, 16)},
    {8, 170, 8752, CFG_PROCESS_LOOP, "RtkTask8", nullptr, P(17, 18, 19, 20, 21, 22, 23, 24)},
    {9, 166, 3072, CFG_PROCESS_LOOP, "RtkTask9", nullptr, P(25, 26, 27, 28, 29, 30)},
    {10, 165, 4000, CFG_PROCESS_LOOP, "RtkTask10", nullptr, P(31, 32)},
    {11, 159, 21280, CFG_PROCESS_LOOP, "RtkTask11", nullptr, P(33, 34, 35, 36, 37)},
    {12, 150, 8096, CFG_PROCESS_LOOP, "RtkTask12", nullptr, P(38, 39, 40)},
    {13, 144, 2048, CFG_OWN_ENTRY, "din5_6InitIPstack", nullptr, P(41)},
    {14, 121, 13000, CFG_PROCESS_LOOP, "RtkTask14", nullptr, P(42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53)},
    {15, 100, 38624, CFG_PROCESS_LOOP, "RtkTask15", nullptr, P(54, 55, 56, 57, 58, 59, 60)},
    {16, 117, 22240, CFG_PROCESS_LOOP, "RtkTask16", nullptr, P(61, 62, 63)},
    {17, 80, 7096, CFG_PROCESS_LOOP, "RtkTask17", nullptr, P(64, 65, 66, 67, 68, 69, 70, 71)},
    {18, 157, 1024, CFG_PROCESS_LOOP, "RtkTask18", nullptr, P(72)},
    {19, 169, 30720, CFG_PROCESS_LOOP, "RtkTask19", nullptr, P(73)},
    {20, 228, 1000, CFG_PROCESS_LOOP, "RtkTask20", nullptr, P(74)},
    {21, 225, 1000, CFG_PROCESS_LOOP, "RtkTask21", nullptr, P(75)},
    {22, 132, 8192, CFG_PROCESS_LOOP, "RtkTask22", nullptr, P(76, 77)},
    {23, 135, 2048, CFG_OWN_ENTRY, "RtkTask23", nullptr, P(78)},
    {24, 128, 4096, CFG_PROCESS_LOOP, "RtkTask26", nullptr, P(79)},
    {25, 124, 4096, CFG_PROCESS_LOOP, "RtkTask27", nullptr, P(80)},
    {26, 112, 9360, CFG_PROCESS_LOOP, "RtkTask28", nullptr, P(81)},
    {27, 147, 512, CFG_PROCESS_LOOP, "RtkTask29", nullptr, P(82)},
    {28, 175, 40960, CFG_PROCESS_LOOP, "RtkTask31", nullptr, P(83, 84, 85)},
    {29, 146, 8192, CFG_PROCESS_LOOP, "RtkTask32", nullptr, P(86)},
    {30, 145, 9216, CFG_PROCESS_LOOP, "RtkTask33", nullptr, P(87)},
    {31, 91, 10536, CFG_PROCESS_LOOP, "RtkTask34", nullptr, P(88)},
    {32, 118, 40960, CFG_PROCESS_LOOP, "RtkTask35", nullptr, P(89, 90, 91)},
    {33, 102, 20480, CFG_PROCESS_LOOP, "RtkTask36", nullptr, P(92, 93)},
    {34, 111, 10384, CFG_PROCESS_LOOP, "RtkTask37", nullptr, P(94)},
    {35, 85, 10384, CFG_PROCESS_LOOP, "RtkTask38", nullptr, P(95)},
    {36, 95, 37888, CFG_PROCESS_LOOP, "RtkTask39", nullptr, P(96)},
    {37, 75, 40960, CFG_OWN_ENTRY, "RtkTask40", nullptr, P(97)},
    {38, 108, 4096, CFG_OWN_ENTRY, "RtkTask41", RtkTask41, P(98)},
    {39, 176, 6144, CFG_PROCESS_LOOP, "RtkTask42", nullptr, P(99, 100)},
    {40, 72, 20480, CFG_PROCESS_LOOP, "RtkTask43", nullptr, P(101)},
    {41, 195, 2880, CFG_PROCESS_LOOP, "RtkTask44", nullptr, P(102)},
    {42, 114, 10336, CFG_PROCESS_LOOP, "RtkTask45", nullptr, P(103)},
    {43, 129, 1024, CFG_PROCESS_LOOP, "RtkTask46", nullptr, P(104)},
    {44, 153, 3000, CFG_OWN_ENTRY, "HDLFCTask", HDLFCTask, P(105)},
    {45, 123, 4096, CFG_PROCESS_LOOP, "RtkTask48", nullptr, P(106)},
    {46, 90, 12000, CFG_PROCESS_LOOP, "RtkTask49", nullptr, P(107)},
    {47, 119, 2048, CFG_PROCESS_LOOP, "RtkTask50", nullptr, P(108)},
    {48, 126, 4096, CFG_PROCESS_LOOP, "RtkTask51", nullptr, P(109, 110, 111)},
    {49, 138, 11024, CFG_PROCESS_LOOP, "RtkTask53", nullptr, P(112)},
    {50, 122, 7000, CFG_PROCESS_LOOP, "RtkTask54", nullptr, P(113)},
    {51, 143, 2048, CFG_PROCESS_LOOP, "RtkTaskQWrite", nullptr, P(114)},
    {52, 105, 10536, CFG_PROCESS_LOOP, "RtkTask55", nullptr, P(115)},
    {53, 104, 10536, CFG_PROCESS_LOOP, "RtkTask56", nullptr, P(116, 117)},
    {54, 120, 10536, CFG_PROCESS_LOOP, "RtkTask57", nullptr, P(118, 119, 120)},
    {55, 173, 2048, CFG_OWN_ENTRY, "RtkTaskRply", nullptr, P(121)},
    {56, 99, 40960, CFG_PROCESS_LOOP, "RtkTask61", nullptr, P(122)},
    {57, 106, 40960, CFG_PROCESS_LOOP, "RtkTask65", nullptr, P(123)},
    {58, 101, 10000, CFG_PROCESS_LOOP, "RtkTask69", nullptr, P(124)},
    {59, 183, 1024, CFG_OWN_ENTRY, "gisosalTask00TimerManager", nullptr, P(125)},
    {60, 193, 8192, CFG_OWN_ENTRY, "gisosalTask01Start", nullptr, P()},
    {61, 192, 8192, CFG_OWN_ENTRY, "gisosalTask02Start", nullptr, P()},
    {62, 191, 8192, CFG_OWN_ENTRY, "gisosalTask03Start", nullptr, P()},
    {63, 189, 8192, CFG_OWN_ENTRY, "gisosalTask04Start", nullptr, P()},
    {64, 188, 8192, CFG_OWN_ENTRY, "gisosalTask05Start", nullptr, P()},
    {65, 187, 8192, CFG_OWN_ENTRY, "gisosalTask06Start", nullptr, P()},
    {66, 186, 8192, CFG_OWN_ENTRY, "gisosalTask07Start", nullptr, P()},
    {67, 185, 8192, CFG_OWN_ENTRY, "gisosalTask08Start", nullptr, P()},
    {68, 184, 8192, CFG_OWN_ENTRY, "gisosalTask09Start", nullptr, P()},
    {69, 182, 8192, CFG_OWN_ENTRY, "gisosalTask10Start", nullptr, P()},
    {70, 113, 40960, CFG_PROCESS_LOOP, "RtkTaskImgkit", nullptr, P(126)},
    {71, 88, 5000, CFG_PROCESS_LOOP, "RtkTask64", nullptr, P(127)},
    {72, 177, 4096, CFG_PROCESS_LOOP, "RtkTask906", nullptr, P(128)},
    {73, 115, 22288, CFG_PROCESS_LOOP, "RtkTask67", nullptr, P(129)},
    {74, 172, 8192, CFG_PROCESS_LOOP, "RtkTask902", nullptr, P(130)},
    {75, 174, 8192, CFG_PROCESS_LOOP, "RtkTaskDDRV", nullptr, P(131, 132)},
    {76, 171, 8192, CFG_PROCESS_LOOP, "RtkTask905", nullptr, P(133)},
    {77, 168, 4096, CFG_PROCESS_LOOP, "RtkTask907", nullptr, P(134)},
    {78, 35, 60000, CFG_OWN_ENTRY, "RtkTaskOswMTP", nullptr, P(135)},
    {79, 22, 512, CFG_OWN_ENTRY, "RtkTaskLvth", RtkTaskLvth, P(136)},
    {80, 15, 10240, CFG_OWN_ENTRY, "RtkTaskLvt", RtkTaskLvt, P(137)},
    {81, 29, 10240, CFG_OWN_ENTRY, "RtkTaskOswMTPImp", nullptr, P(138)},
    {82, 56, 8192, CFG_PROCESS_LOOP, "RtkTask62", nullptr, P(139)},
    {83, 92, 10536, CFG_OWN_ENTRY, "RtkTaskKestroVESFileWriter", nullptr, P(140)},
    {84, 36, 60000, CFG_OWN_ENTRY, "RtkTaskKestroPictbridge", nullptr, P(141)},
    {85, 107, 60000, CFG_PROCESS_LOOP, "RtkTaskKestroPictBrPrintsInMsgTest", nullptr, P(142)},
    {86, 37, 60000, CFG_PROCESS_LOOP, "RtkTaskKestroPictBridgeTestTask", nullptr, P(143)},
    {87, 116, 40960, CFG_PROCESS_LOOP, "RtkTaskSmile", nullptr, P(144)},
};

// ---- initialisers run by the task entries, in order: {task, name, function or null} -------------------
constexpr t_cfg_Initialiser a_cfg_Initialisers[] = {
    {2, "l2m11_05InitTask", l2m11_05InitTask},
    {3, "mac00_00Init", mac00_00Init},
    {3, "din5_4InitFAX", nullptr},
    {3, "din5_3InitRLP", nullptr},
    {4, "rlu00_00Init", nullptr},
    {4, "rld00_00InitRLCDown", nullptr},
    {4, "ha2d1_0Init", ha2d1_0Init},
    {5, "hacd1_00Init", hacd1_00Init},
    {5, "hmel1_22InstanceMelody", hmel1_22InstanceMelody},
    {6, "ll00_01InitProcess", nullptr},
    {6, "llm00_01InitProcess", nullptr},
    {7, "mmm00_PowerOnInit", mmm00_PowerOnInit},
    {7, "cmm44_00PowerOnInit", cmm44_00PowerOnInit},
    {8, "smcp0_00Init", smcp0_00Init},
    {8, "bt_bths0000Init", nullptr},
    {8, "sap0_0Initialisation", sap0_0Initialisation},
    {8, "mis6_0MisModuleInit", mis6_0MisModuleInit},
    {8, "obx0_01InitInstance", nullptr},
    {8, "imc1_10CreateInstance", nullptr},
    {8, "fbr0_00InitProcess", nullptr},
    {9, "din5_5InitCMR", din5_5InitCMR},
    {9, "cc_InitTask", cc_InitTask},
    {9, "ss03_1InitTask", ss03_1InitTask},
    {9, "sms_InitTask", sms_InitTask},
    {9, "smr0_01InitProcess", nullptr},
    {9, "sm0_01InitProcess", nullptr},
    {10, "sn0_01Init", nullptr},
    {11, "dsm0_01Init", nullptr},
    {11, "hkbd0_1Initialization", hkbd0_1Initialization},
    {11, "acc1_100InitInstance", acc1_100InitInstance},
    {14, "spe1_100InitInstance", spe1_100InitInstance},
    {14, "spm0_0InitProcess", spm0_0InitProcess},
    {14, "spb0_0InitProcess", spb0_0InitProcess},
    {14, "spp0_0InitProcess", spp0_0InitProcess},
    {14, "spd0_0InitInstance", spd0_0InitInstance},
    {14, "sps1_0InitProcess", sps1_0InitProcess},
    {14, "spn0_0Init", spn0_0Init},
    {14, "spc0_0Init", spc0_0Init},
    {14, "smm1_0InitProcess", smm1_0InitProcess},
    {14, "dcm0_0InitProcess", nullptr},
    {14, "spg0_01InitInstance", spg0_01InitInstance},
    {14, "dnr0_0Init", nullptr},
    {15, "lk0_0InitLook", lk0_0InitLook},
    {15, "atp1_100InitInstance", nullptr},
    {15, "atpctm1_0InitInstance", atpctm1_0InitInstance},
    {15, "stk0_0InitProcess", stk0_0InitProcess},
    {15, "edp0_0Init", edp0_0Init},
    {16, "wcr3_4FctCreateAndInitWCTR", wcr3_4FctCreateAndInitWCTR},
    {16, "wnt3_6FctCreateAndInitWNET", wnt3_6FctCreateAndInitWNET},
    {17, "tra12_1TraceInstanceInit", tra12_1TraceInstanceInit},
    {18, "ppp0_0PppInit", nullptr},
    {20, "hi2c0_0InitProcess", hi2c0_0InitProcess},
    {22, "spa0_0InitInstance", spa0_0InitInstance},
    {22, "mea0_0InitInstance", mea0_0InitInstance},
    {24, "codpcm1_0InitProcess", nullptr},
    {26, "ap0_0Init", nullptr},
    {28, "din5_8InitDSL", din5_8InitDSL},
    {28, "sl300_00InitSl3Process", sl300_00InitSl3Process},
    {29, "cmanager_0InitInstance", nullptr},
    {30, "thread_0InitInstance", nullptr},
    {31, "ves_0InitInstance", ves_0InitInstance},
    {32, "Hcam0_0Init", Hcam0_0Init},
    {32, "Hccd0_0Init", Hccd0_0Init},
    {32, "hrfm1_0InitInstance", nullptr},
    {33, "mmsctr0_0Init", nullptr},
    {33, "mmspci0_0Init", nullptr},
    {34, "mmsmedia0_0Init", nullptr},
    {35, "mmssm_0InitInstance", nullptr},
    {36, "emctr0_0Init", nullptr},
    {39, "urtk0_0InitTask", nullptr},
    {39, "utr1_03InstanceInit", nullptr},
    {40, "wscust0_01InitInstance", nullptr},
    {41, "hau0_0InitProcess", hau0_0InitProcess},
    {42, "mmsnet0_0Init", nullptr},
    {46, "vman0_0InitProcess", vman0_0InitProcess},
    {47, "rema0_06createInstance", rema0_06createInstance},
    {49, "sslctr0_0InitProcess", nullptr},
    {52, "vps_0InitInstanceRgTone", nullptr},
    {53, "vps_3_0InitInstance", nullptr},
    {53, "vps_4_0InitInstance", nullptr},
    {54, "vps_0InitInstance", vps_0InitInstance},
    {54, "vps_1_0InitInstance", nullptr},
    {54, "vps_2_0InitInstance", nullptr},
    {70, "Imgkit0_0Init", nullptr},
    {71, "dizoz0_0Init", nullptr},
    {73, "riziz0_0Init", nullptr},
    {82, "mmgrctr0_InitInstance", nullptr},
    {85, "KestroPictBrigdeInitFSM", nullptr},
    {86, "KestroPictBridgeTestTaskInitFSM", nullptr},
    {87, "Smile2_00Init", nullptr},
};
constexpr u32 v_cfg_NbInitialisers = sizeof a_cfg_Initialisers / sizeof a_cfg_Initialisers[0];

// ---- processes ----------------------------------------------------------------------------------------------
// The contexts of the state-machine processes.
t_FsmCtx s_PROCESS_ENV;
t_FsmCtx s_PROCESS_MIS;
t_FsmCtx s_PROCESS_TD_SC;
t_FsmCtx s_PROCESS_HRT;
t_FsmCtx s_PROCESS_DSL;
t_FsmCtx s_PROCESS_SL3;
t_FsmCtx s_PROCESS_TAT;
t_FsmCtx s_PROCESS_ATPCTM;
t_FsmCtx s_PROCESS_L2M;
t_FsmCtx s_PROCESS_MAC;
t_FsmCtx s_PROCESS_RR;
t_FsmCtx s_PROCESS_MEL;
t_FsmCtx s_PROCESS_HAU;
t_FsmCtx s_PROCESS_CMM;
t_FsmCtx s_PROCESS_GMM;
t_FsmCtx s_PROCESS_MMM;
t_FsmCtx s_PROCESS_SAP;
t_FsmCtx s_PROCESS_SMCPROC;
t_FsmCtx s_PROCESS_ACC;
t_FsmCtx s_PROCESS_SMM;
t_FsmCtx s_PROCESS_STK;
t_FsmCtx s_PROCESS_CMR;
t_FsmCtx s_PROCESS_CC;
t_FsmCtx s_PROCESS_SS;
t_FsmCtx s_PROCESS_SMS;
t_FsmCtx s_PROCESS_MMI;
t_FsmCtx s_PROCESS_BTHS;
t_FsmCtx s_PROCESS_HKBD;
t_FsmCtx s_PROCESS_HSC;
t_FsmCtx s_PROCESS_EDP;
t_FsmCtx s_PROCESS_HBAT;
t_FsmCtx s_PROCESS_WCTR;
t_FsmCtx s_PROCESS_WNET;
t_FsmCtx s_PROCESS_VES;
t_FsmCtx s_PROCESS_HCAM;
t_FsmCtx s_PROCESS_HCCD;
t_FsmCtx s_PROCESS_VPS;
t_FsmCtx s_PROCESS_FMM;
t_FsmCtx s_PROCESS_QWRT;
t_FsmCtx s_PROCESS_HA2D;
t_FsmCtx s_PROCESS_HACD;
t_FsmCtx s_PROCESS_HI2C;
t_FsmCtx s_PROCESS_HECI;
t_FsmCtx s_PROCESS_HFM;
t_FsmCtx s_PROCESS_CLK;
t_FsmCtx s_PROCESS_REMA;
t_FsmCtx s_PROCESS_CYC;
t_FsmCtx s_PROCESS_BGC;
t_FsmCtx s_PROCESS_MEA;
t_FsmCtx s_PROCESS_SPA;
t_FsmCtx s_PROCESS_VOLMAN;
t_FsmCtx s_PROCESS_PMG;
t_FsmCtx s_PROCESS_SPP;
t_FsmCtx s_PROCESS_SPM;
t_FsmCtx s_PROCESS_SPC;
t_FsmCtx s_PROCESS_SPG;
t_FsmCtx s_PROCESS_SN;
t_FsmCtx s_PROCESS_GAUDIO;
t_FsmCtx s_PROCESS_SPE;
t_FsmCtx s_PROCESS_SPD;
t_FsmCtx s_PROCESS_SPB;
t_FsmCtx s_PROCESS_SPN;
t_FsmCtx s_PROCESS_SPS;
t_FsmCtx s_PROCESS_HBACK;

constexpr t_cfg_ProcessRow a_cfg_Processes[RTK_NB_PROCESSES_IN_SYS] = {
    TASK_ITSELF(0, "L1", &s_NAMES_L1),
    FSM(1, "L2M", &s_PROCESS_L2M, s_l2m_NULL, &s_NAMES_L2M),
    FSM(2, "MAC", &s_PROCESS_MAC, s_mac_Idle, &s_NAMES_MAC),
    FSM(3, "RR", &s_PROCESS_RR, s_rrm_Null, &s_NAMES_RR),
    NOT_BUILT(4, "RLP"),
    NOT_BUILT(5, "FAX"),
    NOT_BUILT(6, "RLU"),
    NOT_BUILT(7, "RLD"),
    FSM(8, "HA2D", &s_PROCESS_HA2D, s_ha2d_Idle, &s_NAMES_HA2D),
    FSM(9, "ENV", &s_PROCESS_ENV, s_env_Init, &s_NAMES_ENV),
    FSM(10, "HACD", &s_PROCESS_HACD, s_hacd_NotInitialised, &s_NAMES_HACD),
    FSM(11, "MEL", &s_PROCESS_MEL, s_mel_INIT, &s_NAMES_MEL),
    NOT_BUILT(12, "LL"),
    NOT_BUILT(13, "LLM"),
    FSM(14, "CMM", &s_PROCESS_CMM, s_cmm_Null, &s_NAMES_CMM),
    FSM(15, "GMM", &s_PROCESS_GMM, s_gmm_Idle, &s_NAMES_GMM),
    FSM(16, "MMM", &s_PROCESS_MMM, s_mmm_Null, &s_NAMES_MMM),
    FSM(17, "SMCPROC", &s_PROCESS_SMCPROC, s_smcp_Off, &s_NAMES_SMCPROC),
    NOT_BUILT(18, "BCSP"),
    FSM(19, "MIS", &s_PROCESS_MIS, s_mis_Init, &s_NAMES_MIS),
    FSM(20, "SAP", &s_PROCESS_SAP, s_sap_CardOff, &s_NAMES_SAP),
    FSM(21, "HRT", &s_PROCESS_HRT, s_hrt_INIT, &s_NAMES_HRT),
    NOT_BUILT(22, "OBEX"),
    NOT_BUILT(23, "IRMC"),
    NOT_BUILT(24, "FBR"),
    FSM(25, "CMR", &s_PROCESS_CMR, s_cmr_Idle, &s_NAMES_CMR),
    FSM(26, "CC", &s_PROCESS_CC, s_cc_Null, &s_NAMES_CC),
    FSM(27, "SS", &s_PROCESS_SS, s_ss_Idle, &s_NAMES_SS),
    FSM(28, "SMS", &s_PROCESS_SMS, s_sms_idle, &s_NAMES_SMS),
    NOT_BUILT(29, "SMR"),
    NOT_BUILT(30, "SM"),
    FSM(31, "CYC", &s_PROCESS_CYC, s_env_CycProc, &s_NAMES_CYC),
    FSM(32, "SN", &s_PROCESS_SN, s_sn_Idle, &s_NAMES_SN),
    NOT_BUILT(33, "DSM"),
    FSM(34, "HKBD", &s_PROCESS_HKBD, a_hkbd_Init, &s_NAMES_HKBD),
    FSM(35, "HSC", &s_PROCESS_HSC, s_lcd_IDLE, &s_NAMES_HSC),
    FSM(36, "CLK", &s_PROCESS_CLK, s_clk_INIT_CLK, &s_NAMES_CLK),
    FSM(37, "ACC", &s_PROCESS_ACC, ar_acc_FirstState, &s_NAMES_ACC),
    FSM(38, "FMM", &s_PROCESS_FMM, s_FMM_Init, &s_NAMES_FMM),
    NOT_BUILT(39, "HNT"),
    NOT_BUILT(40, "fVmi05_02FssFvmInterfaceProcess"),
    NOT_BUILT(41, ""),
    FSM(42, "SPE", &s_PROCESS_SPE, ar_spe_Init, &s_NAMES_SPE),
    FSM(43, "SPM", &s_PROCESS_SPM, a_spm_InitWithoutSmsPpMt, &s_NAMES_SPM),
    FSM(44, "SPB", &s_PROCESS_SPB, a_spb_InitIdle, &s_NAMES_SPB),
    FSM(45, "SPP", &s_PROCESS_SPP, a_spp_Init, &s_NAMES_SPP),
    FSM(46, "SPD", &s_PROCESS_SPD, s_spd_InitProcess, &s_NAMES_SPD),
    FSM(47, "SPS", &s_PROCESS_SPS, ar_sps_Idle, &s_NAMES_SPS),
    FSM(48, "SPN", &s_PROCESS_SPN, a_spn_Init, &s_NAMES_SPN),
    FSM(49, "SPC", &s_PROCESS_SPC, a_spc_Init, &s_NAMES_SPC),
    FSM(50, "SMM", &s_PROCESS_SMM, ar_smm_Init, &s_NAMES_SMM),
    FSM(51, "SPG", &s_PROCESS_SPG, a_spg_Idle, &s_NAMES_SPG),
    NOT_BUILT(52, "DCM"),
    NOT_BUILT(53, "dnr0_1TreatEvent"),
    FSM(54, "MMI", &s_PROCESS_MMI, a_lk_StandbyLook, &s_NAMES_MMI),
    NOT_BUILT(55, "ATP_PS"),
    FSM(56, "ATPCTM", &s_PROCESS_ATPCTM, s_atpctm_Idle, &s_NAMES_ATPCTM),
    FSM(57, "STK", &s_PROCESS_STK, s_stk_Idle, &s_NAMES_STK),
    FSM(58, "EDP", &s_PROCESS_EDP, s_edp_Idle, &s_NAMES_EDP),
    NOT_BUILT(59, "TST"),
    NOT_BUILT(60, "BTFSM"),
    FSM(61, "WCTR", &s_PROCESS_WCTR, s_wctr_Idle, &s_NAMES_WCTR),
    FSM(62, "WNET", &s_PROCESS_WNET, s_wnet_Idle, &s_NAMES_WNET),
    FSM(63, "BGC", &s_PROCESS_BGC, a_bgc_Idle, &s_NAMES_BGC),
    NOT_BUILT(64, "SR"),
    FSM(65, "HBAT", &s_PROCESS_HBAT, s_hbat_INIT, &s_NAMES_HBAT),
    FSM(66, "TD_SC", &s_PROCESS_TD_SC, s_tra_INIT, &s_NAMES_TD_SC),
    FSM(67, "HBACK", &s_PROCESS_HBACK, s_hback_INIT, &s_NAMES_HBACK),
    FSM(68, "TAT", &s_PROCESS_TAT, s_tat_Idle, &s_NAMES_TAT),
    NOT_BUILT(69, "MAT"),
    NOT_BUILT(70, "KDT"),
    FUNCTION(71, "x15g_1MsgTmpBuffer", x15g_1MsgTmpBuffer),
    NOT_BUILT(72, "PPPS"),
    FSM(73, "BTHS", &s_PROCESS_BTHS, s_bths_Idle, &s_NAMES_BTHS),
    FSM(74, "HI2C", &s_PROCESS_HI2C, s_hi2c_Idle, &s_NAMES_HI2C),
    FSM(75, "HECI", &s_PROCESS_HECI, s_heci_Idle, &s_NAMES_HECI),
    FSM(76, "SPA", &s_PROCESS_SPA, a_spa_Ready, &s_NAMES_SPA),
    FSM(77, "MEA", &s_PROCESS_MEA, a_mea_Idle, &s_NAMES_MEA),
    NOT_BUILT(78, ""),
    NOT_BUILT(79, "CODPCM"),
    FSM(80, "GAUDIO", &s_PROCESS_GAUDIO, a_gaudio_Idle, &s_NAMES_GAUDIO),
    NOT_BUILT(81, "GPLAYER"),
    NOT_BUILT(82, "DFRG"),
    FSM(83, "DSL", &s_PROCESS_DSL, s_dsl_Idle, &s_NAMES_DSL),
    FSM(84, "SL3", &s_PROCESS_SL3, s_sl3_IDLE, &s_NAMES_SL3),
    FUNCTION(85, "MUX", mux0_Process),
    NOT_BUILT(86, "VPSCMANAGER"),
    NOT_BUILT(87, "VPSTHREAD"),
    FSM(88, "VES", &s_PROCESS_VES, s_ves_Idle, &s_NAMES_VES),
    FSM(89, "HCAM", &s_PROCESS_HCAM, s_hcam_Idle, &s_NAMES_HCAM),
    FSM(90, "HCCD", &s_PROCESS_HCCD, s_hccd_Idle, &s_NAMES_HCCD),
    NOT_BUILT(91, "HRFM"),
    NOT_BUILT(92, "MMS"),
    NOT_BUILT(93, "MMSPCI"),
    NOT_BUILT(94, "MMSMEDIA"),
    NOT_BUILT(95, "MMSSM"),
    NOT_BUILT(96, "EMAIL"),
    TASK_ITSELF(97, "KVM"),
    TASK_ITSELF(98, "", &s_NAMES_AIO),
    FUNCTION(99, "USB", usb0_Process),
    FUNCTION(100, "UTRACE", utr0_Process),
    NOT_BUILT(101, "WSCUST"),
    FSM(102, "HAU", &s_PROCESS_HAU, s_hau_Init, &s_NAMES_HAU),
    NOT_BUILT(103, "MMSNET"),
    NOT_BUILT(104, "CODAMR"),
    TASK_ITSELF(105, "HDLFC", &s_NAMES_HDLFC),
    NOT_BUILT(106, "COMIDI"),
    FSM(107, "VOLMAN", &s_PROCESS_VOLMAN, s_volman_init, &s_NAMES_VOLMAN),
    FSM(108, "REMA", &s_PROCESS_REMA, s_rema_ResourceManaging, &s_NAMES_REMA),
    NOT_BUILT(109, "COBT"),
    NOT_BUILT(110, "COMMP"),
    NOT_BUILT(111, "COSC"),
    NOT_BUILT(112, "SSL"),
    FSM(113, "PMG", &s_PROCESS_PMG, s_pmg_Init, &s_NAMES_PMG),
    FSM(114, "QWRT", &s_PROCESS_QWRT, s_qwrite_init, &s_NAMES_QWRT),
    NOT_BUILT(115, "VPS_RGTONE"),
    NOT_BUILT(116, "VPS_INSTANCE3"),
    NOT_BUILT(117, "VPS_INSTANCE4"),
    FSM(118, "VPS", &s_PROCESS_VPS, s_vps_Idle, &s_NAMES_VPS),
    NOT_BUILT(119, "VPS_INSTANCE1"),
    NOT_BUILT(120, "VPS_INSTANCE2"),
    NOT_BUILT(121, ""),
    NOT_BUILT(122, "Hmdb_MessageHandler"),
    NOT_BUILT(123, "Hbgm_MessageHandler"),
    FSM(124, "HFM", &s_PROCESS_HFM, s_hfm_Idle, &s_NAMES_HFM),
    NOT_BUILT(125, ""),
    NOT_BUILT(126, "IMGKIT"),
    NOT_BUILT(127, "DIZOZ"),
    NOT_BUILT(128, "GIMisa3_01Task"),
    NOT_BUILT(129, "RIZIZ"),
    NOT_BUILT(130, "GiAcqDrvi3_01Task"),
    NOT_BUILT(131, ""),
    NOT_BUILT(132, ""),
    NOT_BUILT(133, "tmllRenderer_Task_00Main"),
    NOT_BUILT(134, "GiCEJpegCam4_01Task"),
    NOT_BUILT(135, ""),
    NOT_BUILT(136, ""),
    NOT_BUILT(137, ""),
    NOT_BUILT(138, ""),
    NOT_BUILT(139, "MMGRCTR"),
    NOT_BUILT(140, ""),
    NOT_BUILT(141, ""),
    NOT_BUILT(142, "KESTROPICTBRIDGEFSMTEST"),
    NOT_BUILT(143, "KESTROPICTBRIDGETHREADTEST"),
    NOT_BUILT(144, "SMILE"),
};

// State-machine processes whose instance 0 Rtk00Go creates (the others create theirs in
// their initialisers).
constexpr t_ProcessName a_cfg_InitialInstances[] = {3,  9,  14, 15, 16, 21, 31, 35, 36,  38,  39,  59,  60,
                                                    63, 64, 65, 67, 68, 69, 70, 73, 75, 82, 113, 114, 124};
constexpr u32 v_cfg_NbInitialInstances = sizeof a_cfg_InitialInstances / sizeof a_cfg_InitialInstances[0];

// ---- generated: task descriptors and the constant process table ------------------------------------------
namespace {

// A process whose subsystem is not built keeps its place in its task (its number in the task
// selects its user events) with a descriptor of no known type: an event for it is the
// process loop's report of an unknown descriptor.
constexpr u8 kNoDescriptor = 0xFF;

constexpr t_ProcessDescriptor descriptor_of(const t_cfg_ProcessRow& row) {
  t_ProcessDescriptor d{};
  d.v_ProcessName = row.number;
  d.v_ProcessType = kNoDescriptor;
  if (row.build == CFG_FSM) {
    d.u_PtrProcess.p_FsmPointer = row.fsm;
    d.v_InitialState = row.initial;
    d.v_ProcessType = RTK_PROCESS_FSM;
    d.p_Names = row.names;
  } else if (row.build == CFG_FUNCTION) {
    d.u_PtrProcess.p_CFunction = row.function;
    d.v_ProcessType = RTK_PROCESS_FUNCTION;
  } else if (row.build == CFG_TASK_ITSELF) {
    d.p_Names = row.names;  // the trace shows the task's process by its name
  }
  return d;
}

using TaskProcesses = std::array<std::array<t_ProcessDescriptor, CFG_MAX_PROCESSES_IN_TASK>, RTK_NB_TASKS>;

constexpr TaskProcesses make_task_processes() {
  TaskProcesses all{};
  for (const t_cfg_TaskRow& t : a_cfg_Tasks) {
    const bool itself = t.kind == CFG_OWN_ENTRY && t.processes.count == 1 &&
                        a_cfg_Processes[t.processes.names[0]].build == CFG_TASK_ITSELF;
    if (t.kind != CFG_PROCESS_LOOP && !itself) continue;
    for (u8 i = 0; i < t.processes.count; ++i) all[t.number][i] = descriptor_of(a_cfg_Processes[t.processes.names[i]]);
  }
  return all;
}
constexpr TaskProcesses kTaskProcesses = make_task_processes();

constexpr std::array<t_TaskDescriptor, RTK_NB_TASKS> make_task_descriptors() {
  std::array<t_TaskDescriptor, RTK_NB_TASKS> all{};
  for (const t_cfg_TaskRow& t : a_cfg_Tasks) {
    // An own-entry task's process is its identity only: the loop dispatches nothing to it.
    // A built one has a descriptor of no type (never dispatched) that carries its names.
    const bool itself = t.kind == CFG_OWN_ENTRY && t.processes.count == 1 &&
                        a_cfg_Processes[t.processes.names[0]].build == CFG_TASK_ITSELF;
    const u8 dispatched = t.kind == CFG_PROCESS_LOOP || itself ? t.processes.count : 0;
    all[t.number] = t_TaskDescriptor{&kTaskProcesses[t.number][0], t.number, t.number, dispatched};
  }
  return all;
}

}  // namespace

constexpr std::array<t_TaskDescriptor, RTK_NB_TASKS> a_TaskDesc = make_task_descriptors();

namespace {

constexpr std::array<t_ProcessTaskSpecification, RTK_NB_PROCESS_ENTRIES> make_process_table() {
  std::array<t_ProcessTaskSpecification, RTK_NB_PROCESS_ENTRIES> table{};
  for (const t_cfg_TaskRow& t : a_cfg_Tasks) {
    for (u8 i = 0; i < t.processes.count; ++i) {
      const t_cfg_ProcessRow& p = a_cfg_Processes[t.processes.names[i]];
      if (p.build != CFG_NOT_BUILT) table[p.number] = t_ProcessTaskSpecification{&a_TaskDesc[t.number], i};
    }
  }
  return table;
}

}  // namespace

constexpr std::array<t_ProcessTaskSpecification, RTK_NB_PROCESS_ENTRIES> s_ProcessImplementationTable_const =
    make_process_table();

// ---- checks that hold the tables together ---------------------------------------------------------------
namespace {

constexpr bool tasks_in_order_with_unique_priorities() {
  for (u32 i = 0; i < RTK_NB_TASKS; ++i) {
    if (a_cfg_Tasks[i].number != i) return false;
    for (u32 j = 0; j < i; ++j) {
      if (a_cfg_Tasks[j].priority == a_cfg_Tasks[i].priority) return false;
    }
  }
  return a_cfg_Tasks[0].kind == CFG_BACKGROUND && a_cfg_Tasks[0].priority == 0;
}
static_assert(tasks_in_order_with_unique_priorities(), "task rows: numbered 0..87 in order, priorities unique");

constexpr bool every_process_in_exactly_one_task() {
  std::array<u8, RTK_NB_PROCESSES_IN_SYS> seen{};
  for (const t_cfg_TaskRow& t : a_cfg_Tasks) {
    if (t.processes.count > CFG_MAX_PROCESSES_IN_TASK) return false;
    for (u8 i = 0; i < t.processes.count; ++i) {
      if (t.processes.names[i] >= RTK_NB_PROCESSES_IN_SYS) return false;
      ++seen[t.processes.names[i]];
    }
  }
  for (u8 n : seen) {
    if (n != 1) return false;
  }
  return true;
}
static_assert(every_process_in_exactly_one_task(), "processes 0..144: each hosted by exactly one task");

constexpr bool process_rows_fit_their_tasks() {
  for (u32 i = 0; i < RTK_NB_PROCESSES_IN_SYS; ++i) {
    if (a_cfg_Processes[i].number != i) return false;
  }
  for (const t_cfg_TaskRow& t : a_cfg_Tasks) {
    for (u8 i = 0; i < t.processes.count; ++i) {
      const t_cfg_ProcessRow& p = a_cfg_Processes[t.processes.names[i]];
      const bool dispatched = p.build == CFG_FSM || p.build == CFG_FUNCTION;
      if (dispatched && t.kind != CFG_PROCESS_LOOP) return false;
      if (p.build == CFG_TASK_ITSELF && t.kind != CFG_OWN_ENTRY) return false;
    }
  }
  return true;
}
static_assert(process_rows_fit_their_tasks(),
              "process rows numbered in order; state machines and functions in process-loop tasks, "
              "task identities in own-entry tasks");

constexpr bool initialisers_belong_to_loop_tasks() {
  for (const t_cfg_Initialiser& i : a_cfg_Initialisers) {
    if (i.task >= RTK_NB_TASKS || a_cfg_Tasks[i.task].kind != CFG_PROCESS_LOOP) return false;
  }
  return true;
}
static_assert(initialisers_belong_to_loop_tasks(), "initialisers run only in process-loop tasks");

constexpr bool initial_instances_are_state_machines() {
  for (const t_ProcessName p : a_cfg_InitialInstances) {
    if (a_cfg_Processes[p].build != CFG_FSM && a_cfg_Processes[p].build != CFG_NOT_BUILT) return false;
  }
  return true;
}
static_assert(initial_instances_are_state_machines(), "the configuration creates instances of state machines only");

constexpr bool semaphores_cover_all_numbers_once() {
  u32 next = 0;
  for (const t_cfg_SemaphoreRange& r : a_cfg_Semaphores) {
    if (r.first != next || r.last < r.first || r.initial > r.maximum) return false;
    next = r.last + 1u;
  }
  return next == RTK_NB_SEMAPHORES;
}
static_assert(semaphores_cover_all_numbers_once(), "semaphore ranges: 0..486, in order, no gap");

}  // namespace
