// System information of the serving cell and of a cell being examined: the stored blocks,
// what was received and is still needed, the parameters taken from them, the BA list, the
// SI2quater instances, the set kept for a return to the old cell; and the idle criteria
// (C1, C2, the cell-change decision, access) that read them.
//
// Every block is the 23 octets layer 1 delivers: octet 0 the L2 pseudo length, octet 1
// the protocol discriminator 6, octet 2 the message type. Rest octets are read with the
// truncating readers only: a bit beyond the part given reads as padding (L).
#pragma once

#include "base/types.h"
#include "rrm_cells.h"
#include "rrm_freqlist.h"

constexpr u8 RRM_SI_BLOCK = 23;
constexpr u8 RRM_SI_ROWS = 7;        // SI1, SI2, SI3, SI4, SI2bis, SI2ter, SI13
constexpr u8 RRM_SI2Q_INSTANCES = 8;
constexpr u8 RRM_SI2Q_OCTETS = 20;

// Message types.
enum : u8 {
  RRM_SI1 = 0x19, RRM_SI2 = 0x1A, RRM_SI2BIS = 0x02, RRM_SI2TER = 0x03, RRM_SI2QUATER = 0x07, RRM_SI3 = 0x1B,
  RRM_SI4 = 0x1C, RRM_SI5 = 0x1D, RRM_SI6 = 0x1E, RRM_SI7 = 0x1F, RRM_SI8 = 0x18, RRM_SI13 = 0x00,
  RRM_PAGING_1 = 0x21, RRM_PAGING_2 = 0x22, RRM_PAGING_3 = 0x24,
};
// Rows of a/the stores.
enum : u8 { RRM_ROW_SI1, RRM_ROW_SI2, RRM_ROW_SI3, RRM_ROW_SI4, RRM_ROW_SI2BIS, RRM_ROW_SI2TER, RRM_ROW_SI13 };

// Change codes of the per-type updates.
enum : u8 {
  RRM_SI_SAME = 0,
  RRM_SI_CHANGED = 1,
  RRM_SI_PACKET_READ = 2,  // a new SI13 or packet system information reading is needed
  RRM_SI_REREAD = 3,       // the BCCH must be read again
  RRM_SI_BA_EXT = 4,       // BA list complete and its EXT-IND changed
};

typedef struct {
  u8 SI1Received : 1, SI1Required : 1, SI2Received : 1, SI2Required : 1, SI3Received : 1, SI3Required : 1,
      SI4Received : 1, SI4Required : 1;
  u8 SI2BisReceived : 1, SI2BisRequired : 1, SI2TerReceived : 1, SI2TerRequired : 1, SI7Received : 1,
      SI7Required : 1, SI8Received : 1, SI8Required : 1;
  u8 SI9Recevied : 1, SI9Required : 1, SI2QuaterRequired : 1, v_AllSi2QInstReceived : 1, v_Si2QuaterValid : 1,
      v_SI2QuaterMpChM : 1, SI13Received : 1, spare : 1;
  u16 v_SI2QuaterBitmap;   // one bit per instance held
  u8 v_SI2QuaterNumRcv : 4, v_SI2QuaterCount : 4;
  u8 a_UnknownSiType[6];
} t_rrm_SIRcvFlags;

typedef struct {
  u8 a_OldSysinfo[RRM_SI_ROWS][RRM_SI_BLOCK];
  t_rrm_SIRcvFlags s_SiFlags;
} t_rrm_OldCellSysInfo;

// State of a BA list beside its carriers (s_rrm_UnfilteredIdleBaCells): valid, its BA-IND,
// and whether SI2 and its companions arrived (0 awaited, 1 received, 2 not broadcast).
typedef struct {
  u8 v_Validity : 1, ba_ind : 1, v_StateSI : 1, v_StateSIBis : 2, v_StateSITer : 2, v_NotUsed : 1;
} T_rrm_BaState;

extern u8 a_rrm_CampedSysinfo[RRM_SI_ROWS][RRM_SI_BLOCK];
extern t_rrm_SIRcvFlags v_rrm_ReceivedSysinfoFlags;
extern u8 a_rrm_CampedSI2Quater[RRM_SI2Q_INSTANCES][RRM_SI2Q_OCTETS];
extern t_rrm_OldCellSysInfo s_rrm_OldSysinfo;
extern u8 a_rrm_TargetSysinfo[RRM_SI_ROWS][RRM_SI_BLOCK];
extern t_rrm_SIRcvFlags v_rrm_TargetSysinfoFlags;
extern u8 a_rrm_TargetSI2Quater[RRM_SI2Q_INSTANCES][RRM_SI2Q_OCTETS];
extern T_radio_freq_no s_rrm_UnfilteredIdleBaCells[33];
extern T_rrm_BaState s_rrm_IdleBaState;
extern T_radio_freq_no s_rrm_BaCells[34];  // the idle list with unsupported carriers removed
extern u8 v_rrm_BaLength, v_rrm_UnfilteredBaLength;

// The UTRAN FDD neighbours of the SI2quater set, in the order of its instances.
constexpr u8 RRM_3G_FREQUENCIES = 16;
typedef struct {
  u8 n;
  struct {
    u16 uarfcn;
    u8 cells;  // NR_OF_FDD_CELLS
  } entries[RRM_3G_FREQUENCIES];
} T_rrm_Si2q3gList;
extern T_rrm_Si2q3gList s_rrm_Si2q3gFdd;

extern u16 v_rrm_CellIdentity;
extern u8 v_rrm_Attach, v_rrm_T3212Value, v_rrm_PowerControl, v_rrm_Dtx, v_rrm_RadioLinkTimeOut, v_rrm_Neci,
    v_rrm_PlmnsPermitted;
extern u8 v_rrm_LaParamChanged, v_rrm_PagingParamChanged, v_rrm_CcchConfChanged;
extern u8 v_rrm_CellReselectHysteresisField;  // CELL_RESELECT_HYSTERESIS of the stored SI3 (field)
extern u16 v_rrm_AccessControlClass;          // barred classes of the camped cell (bit n: class n)

// ---- reception (rrm57_sysinfo.cpp) ---------------------------------------------------------
// A BCCH block of the serving cell (serving 1) or of a cell being examined; the indication's
// carrier names the cell. The result is the change code of the per-type update.
u8 rrm57_09StoreSysinfo(u8 serving, u8 chanType, u8 scn, const u8* block, T_radio_freq_no arfcn);
u8 rrm57_11Sysinfo1Changed(const u8* block);
u8 rrm57_12Sysinfo2Changed(const u8* block);
u8 rrm57_13Sysinfo3Changed(const u8* block, T_cell_info* cell);
u8 rrm57_14Sysinfo4Changed(const u8* block, T_cell_info* cell);
u8 rrm57_56Sysinfo2QuaterChanged(const u8* block);
// The complete set of SI2quater instances of the serving store decoded into one 3G
// neighbour list; 0 when an instance cannot be read (the set is then forgotten).
u8 rrm57_55StoreSysinfo2Quater();
// SI2quater instance of the serving (1) or target (2) store.
void rrm57_57HandleSI2QuaterInstReception(const u8* block, u8 store);
u8 rrm57_33ProcessBaListInfo(u8 type);
// Rest octets of SI3, SI4, SI7 or SI8 (type), count octets from `first`: 1 when selection
// parameters were present, 0 when absent.
u8 rrm57_32DecodeSiRestOctets(const u8* first, T_cell_info* cell, u8 type, u8 count);
void rrm57_64ResetSysinfoFlags(t_rrm_SIRcvFlags* flags);
void rrm57_67SetSiFlagsForIdle();
u8 rrm57_17SysinfoCompleted();
u8 rrm57_01CheckBcchData();
u8 rrm57_03IdleReqParamChanged(u8 withPaging);
// The cell's barring and access class 15 from the RACH control of a block of a cell.
void rrm57_TakeRachControl(const u8* block, T_cell_info* cell);
// The RACH control octets of a block of type `type` (null for another type).
const u8* rrm57_RachControl(const u8* block);
// The PLMN of a search met in an SI3/SI4 into the PLMN list (list search): 1 when added.
u8 rrm57_06PlmnFound(const u8* block, T_cell_info* cell);
void rrm57_SaveOldSysinfo();
void rrm57_62RestoreOldSI();
void rrm57_InitSysinfo();

// The PLMN list of a search and of a reject: PLMN, level, carrier, cell indication, LAC.
typedef struct {
  u8 plmn[3];
  u8 Rxlevel;
  T_radio_freq_no arfcn;
  u8 info;  // 1: a cell outside the forbidden areas
  u16 lac;
} T_rrm_PlmnEntry;
constexpr u8 RRM_PLMN_LIST = 10;
extern T_rrm_PlmnEntry s_rrm_PlmnList[RRM_PLMN_LIST];
extern u8 v_rrm_PlmnListCount;

// ---- criteria (rrm58_criteria.cpp) -------------------------------------------------------
s16 rrm51_24PowerLevelToNominalPower(u8 level, u8 band);
s16 rrm51_25MaxOutputRFPower(u8 band);
void rrm81_25C1Calculation(T_cell_info* cell);
void rrm58_07CalculateC1(T_cell_info* cell);
void rrm58_36OverwriteC1ByC2(T_cell_info* cell);
u8 rrm64_05GetIntroducedHysteresis();
// 1 when the serving cell must be left; *reason then holds the reason.
u8 rrm58_18CellChangeNeeded(u8* reason);
void rrm58_44UpdateLaChangeCounter(u8 reason);
u8 rrm58_09CrAcceptableCell(T_cell_info* cell);
u8 rrm58_01AccessAllowed();
u8 rrm58_10EmergencyCallAllowed();
u8 rrm60_31SelectedPlmn(const u8* lai);
u8 rrm58_34CellLowPriority(const T_cell_info* cell);
u8 rrm58_12AcceptableCellFound(u8 selectedOnly);

extern u8 v_rrm_LaChangeCounter;
extern u8 v_rrm_C1BelowThresholdCounter;
extern u8 v_rrm_CellReselectReason;
extern u8 v_rrm_DbgCellSelectionHysteresisLevel;
extern T_radio_freq_no v_rrm_LastCampedArfcn;
extern s16 v_rrm_LastCampedC1;
extern u8 v_rrm_LastCampedLai[5];
extern u16 v_rrm_OwnMsAccessControlClass;
extern u8 v_rrm_PenaltySecondsPerMeasure;  // seconds between two idle measurement indications
