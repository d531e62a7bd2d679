// RR connection establishment: the access data that the random access keeps (cause,
// request references), the assignment store the immediate assignment fills, RR's use of
// LAPDm's DL service, and the handlers of the access state s_rrm_Wac and of s_rrm_Wl0.
//
// The random access (3GPP TS 44.018 3.3.1.1): MM's first RR_DATA_REQ (or a paging for the
// handset) gives the establishment cause; layer 1 sends the CHANNEL REQUEST bursts and
// reports each (PH_ALOHA_IND) with its frame; the last three request references are kept.
// An IMMEDIATE ASSIGNMENT (EXTENDED) naming one of them moves RR to s_rrm_Wl0 with layer 1
// ordered onto the channel; a REJECT naming one starts T3122 and waits T3126. On the
// channel the SABM carries MM's initial message or RR's PAGING RESPONSE; the UA that
// echoes it ends the contention resolution (s_rrm_Es0).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "rrm_freqlist.h"

// ---- access data (s_rrm_Access) ------------------------------------------------------------------
typedef struct {
  u16 establish_reason;          // the leading bits of the random-access octet
  u8 random_size;                // random bits that complete the octet: 2, 4 or 5
  u8 ra_retrans_counter;         // channel requests sent so far
  u8 request_reference[3][3];    // ring by request count mod 3: RA, T1' << 3 | T3 >> 3, T3 << 5 | T2
} T_access_data;
extern T_access_data s_rrm_Access;
extern u8 v_rrm_CmServiceType;     // 20 emergency, 21 originating call, 22 other CM, 255 anything else
extern u8 v_rrm_MaxRetrans;        // MAX_RETRANS field 0..3
extern u8 v_rrm_TxInteger;         // Tx-integer field 0..15
extern u8 v_rrm_MaxRetransLevel;   // 255 once an assignment for the handset was found
extern u8 v_rrm_SendStateModulo;   // 1: the MSC is release 99 or later
extern u8 v_rrm_LastEstabChannelType;
extern u8 v_rrm_EncryptKeySequence;
extern u8 v_rrm_CellChInProgress;
extern const u8 a_rrm_ConvMaxRetrans[4];

// Establishment patterns of an answer to paging.
constexpr u16 RRM_EST_PAGING_ANY = 0x80;
constexpr u16 RRM_EST_PAGING_SDCCH = 0x10;
constexpr u16 RRM_EST_PAGING_TCHF = 0x20;
constexpr u16 RRM_EST_PAGING_DUAL = 0x30;
constexpr u16 RRM_EST_EMERGENCY = 0xA0;

// ---- the assignment store (s_rrm_Assign) -------------------------------------------------------
// RR channel types.
constexpr u8 RRM_CH_TCHF = 1, RRM_CH_TCHH = 2, RRM_CH_SDCCH4 = 3, RRM_CH_SDCCH8 = 4;

typedef struct {
  u8 hopping_chan;   // 1: MAIO and HSN, else a single ARFCN
  T_radio_freq_no arfcn;
  u8 maio, hsn;
  u8 channel_type;   // RRM_CH_*
  u8 subchannel;
  u8 timeslot_no;
  u8 tsc;
} T_channel_desc;
typedef struct {
  u8 start_time_present;
  u8 n32, n51, n26;  // T1', T3, T2
} T_starting_time;
typedef struct {
  u8 rf_chan_cnt;
  T_radio_freq_no rf_chan_no[64];
  u8 frequency_band;
} T_mobile_alloc;
typedef struct {
  T_channel_desc channel_description;
  T_channel_desc before_channel_desc;
  u8 channel_mode, txpwr, timing_advance, ho_access, sync_ind, ciph_algo;
  u8 ciph_mode : 2, before_channel_present : 1, nci : 1, atc : 1, rot : 1;
  u8 time_difference;
  T_starting_time starting_time;
  T_mobile_alloc ma, before_ma;
  u8 amr_configuration[6];
} T_assign_data;
extern T_assign_data s_rrm_Assign;

// ---- establishment (rrm56_access.cpp) -----------------------------------------------------------
// MM's first RR_DATA_REQ (the whole message): cause, random size and CM service type.
void rrm56_56SaveEstablishReasonFromMM(const u8* dataReq, u16 length);
// The three octets of the RACH Control Parameters of the serving cell.
void rrm59_11RachData(const u8* rach);
// 1 when a 3-octet request reference is one of the last requests sent.
u8 rrm59_02CompareReqReference(const u8* reference);
// Stores a channel request: its RA and frame number.
void rrm59_StoreRequest(u8 ra, u32 fn);
// A CCCH block (23 octets): 1 when it assigns a channel to the handset or rejects it.
u8 rrm56_28ImmediateAssignForUs(const u8* block);
// Decodes the channel description at `desc` (3 octets), the timing advance and the mobile
// allocation of an immediate assignment into s_rrm_Assign; 1 when decoded.
u8 rrm56_55SaveImmAssCmdMessage(const u8* block, const u8* desc, u8 ta, u8 maAt, u8 blockLength);
// The channel description of 44.018 10.5.2.5 (3 octets) into `d`; false for a channel type
// RR does not know.
bool rrm56_15ConvChannelDesc(const u8* p, T_channel_desc* d);
// A mobile allocation (a bit map over the cell allocation, its last bit the lowest carrier)
// into `ma`: over the 16-octet cell channel description given, else over SI1's.
void rrm56_17ConvMobileAllocation(const u8* value, u8 length, const u8* cellChannelDesc, T_mobile_alloc* ma);
// 1 when the stored assignment can be taken (carrier in the handset's bands).
u8 rrm59_01CheckComplete();
u8 rrm56_61ArfcnIsAllowed(T_radio_freq_no arfcn);
u8 rrm59_07PagingPerformed();
void rrm56_24CrePagingResponseMsg();
// The LAPDm channel type of an RR channel type (SDCCH 2, FACCH/F 3, FACCH/H 4 with half
// rate supported).
u8 rrm53_ChannelTypeOf(u8 rrChannelType);

// ---- RR's DL requests (rrm53_dl.cpp) ------------------------------------------------------------------
extern u8 v_rrm_RrCause;
extern u32 v_rrm_MobileTimeDiff;
// The MSC release of the serving cell (MSCR of SI3's control channel description).
u8 rrm53_MscRelease();
// DL_ESTABLISH_REQ on SAPI 0 for the assigned channel with `msg` as the SABM's information.
void rrm53_EstablishWith(const u8* msg, u8 length);
// SAPI 0: MM's kept initial message; another SAPI: SAPI 3 without information.
void rrm53_01CreDlEstablishReq(u8 sapi);
void rrm53_02CreDlReconnectReq(u8 messageType, u8 cause);
void rrm53_03CreDlReleaseReq(u8 mode, u8 sapi);
void rrm53_04CreDlResumeReq(u8 messageType);
void rrm53_05CreDlSuspendReq();
void rrm53_07CreStoredDlDataReq();
// The RR_DATA_REQ being handled to LAPDm: SAPI 3 for SMS, SAPI 0 for CC, MM and SS; any
// other protocol is reported and dropped. Its PDU is freed.
void rrm53_12SendDlDataReq();
void rrm53_16ConvMobTimeDiff(u8* out3);
u8 rrm53_08DataLinkRelNecessary();
u8 rrm53_09ErrorForSapi0();
u8 rrm53_10EstCnfForSapi0();
u8 rrm53_11EstIndForSapi3();
u8 rrm53_13RelIndForSapi0();
u8 rrm53_14RelIndForSapi3();
u8 rrm53_17ContentionError();

// ---- messages to MM ----------------------------------------------------------------------------
// RR_RELEASE_IND with its reason, CN domain and wait-for-activation flag.
void rrm54_10CreRrRelInd(u8 reason, u8 cnDomain, u8 waitActInd);

// PH_DEDICATED_REQ for the channel of s_rrm_Assign; ciphering 0 off, 1 on (the algorithm
// of the assignment, the key MM gave), 2 unchanged; with `handover` in the target cell
// v_rrm_HandoverArfcn with the handover reference and synchronisation of the assignment.
void rrm52_30CreDedicatedReq(u8 ciphMode, u8 handover);
extern T_radio_freq_no v_rrm_HandoverArfcn;
// Layer 1's channel mode (MapConf from bit 2) of a channel mode of 44.018: 1 for speech.
u8 rrm52_31L1ChannelMode(u8 mode);

// ---- handlers (rr34_access.cpp) ----------------------------------------------------------------
const t_OperationDescriptor* rr15_03Idl_RR_DATA_REQ(t_FsmObject* obj);
const t_OperationDescriptor* rr10_04Emi_RR_DATA_REQ(t_FsmObject* obj);
// A paging for the handset in normal idle: the random access as its answer (s_rrm_Wac),
// or null when access is not allowed.
const t_OperationDescriptor* rrm64_07AccessNetworkForPaging(u8 channelNeeded);
const t_OperationDescriptor* rr34_01Wac_MPH_ALOHA_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr34_02Wac_T3126_EXPIRED(t_FsmObject* obj);
const t_OperationDescriptor* rr34_03Wac_MPH_CCCH_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr34_04Wac_RR_ABORT_REQ(t_FsmObject* obj);
const t_OperationDescriptor* rr34_11Wac_MPH_ERROR_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr34_12Wac_RR_DEACT_REQ(t_FsmObject* obj);
const t_OperationDescriptor* rr34_08Wac_RAM_START_MAC_PROCEDURE_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr35_01Wl0_PH_DEDICATED_CNF(t_FsmObject* obj);
const t_OperationDescriptor* rr35_02Wl0_DL_ESTABLISH_CNF(t_FsmObject* obj);
const t_OperationDescriptor* rr35_03Wl0_MDL_ERROR_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr35_04Wl0_DL_RELEASE_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr35_05Wl0_PH_ERROR_IND(t_FsmObject* obj);
