// Layer 1's process (process 0, in task 1) as radio resource management and LAPDm see it:
// the primitives of its idle half (power scan, synchronisation, BCCH and CCCH, idle mode,
// random access, measurement contexts), of its dedicated half (dedicated channels,
// ciphering, measurement reports, handover and its return, the LAPDm data path) and the
// engineering locks RR reads.
//
// A primitive is a kernel message: the 8-octet header, then the body below. The operation
// is the primitive's number in layer 1's primitive list. The bodies stay inside the handset
// and are laid out as plain structures; RR reads some fields by their octet offsets in the
// whole message, which the static_asserts at the end hold fixed.
#pragma once

#include "base/names.h"
#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName L1_PROCESS = 0;
constexpr u8 L1_TASK = 1;

// ---- primitives -------------------------------------------------------------------------------
enum : t_OperationType {
  PH_POWER_IND = 0x02,
  PH_IDLE_MEASURE_IND = 0x03,
  PH_DEDI_MEASURE_IND = 0x04,
  PH_DATA_IND = 0x05,
  PH_CCCH_IND = 0x06,
  PH_BSIC_IND = 0x07,
  PH_ALOHA_IND = 0x08,
  PH_ERROR_IND = 0x09,
  PH_SYNC_ERROR_IND = 0x0A,
  PH_SMSCB_DATA_IND = 0x0B,
  PH_IDLE_CNF = 0x0F,
  PH_FULL_CCCH_CNF = 0x10,
  PH_DEDICATED_CNF = 0x11,
  PH_REESTAB_CNF = 0x13,
  PH_MOD_ALLOC_CNF = 0x16,
  PH_STOP_RACH_CNF = 0x18,
  PH_TEST_MODE_CNF = 0x1B,
  PH_SYS_DECODE_REQ = 0x1D,
  PH_POWER_REQ = 0x1E,
  PH_INIT_REQ = 0x1F,
  PH_IS_BCCH_REQ = 0x20,
  PH_IDLE_REQ = 0x21,
  PH_FULL_CCCH_REQ = 0x22,
  PH_DEDICATED_REQ = 0x23,
  PH_HO_END_REQ = 0x24,
  PH_REESTAB_REQ = 0x25,
  PH_MOD_SYSINFO_REQ = 0x26,
  PH_MOD_CHANNEL_REQ = 0x27,
  PH_MOD_ALLOC_REQ = 0x28,
  PH_MULTI_CTX_REQ = 0x29,
  PH_DATA_REQ = 0x2A,
  PH_CIPHERING_REQ = 0x2B,
  PH_SMSCB_READ_REQ = 0x2C,
  PH_SMSCB_STOP_REQ = 0x2E,
  PH_SMSCB_SKIP_REQ = 0x30,
  PH_TEST_MODE_REQ = 0x32,
  PH_STOP_RACH_REQ = 0x33,
  PH_PAGE_MODE_IND = 0x34,
  PH_ENHANCED_MEAS_REQ = 0x35,
  PH_ENHANCED_MEAS_IND = 0x36,
};
extern const t_NameRow a_l1a_PrimitiveNames[40];

// Bands as PH_POWER_REQ's FreqBand names them (bits).
constexpr u8 L1_BAND_PGSM = 0x01;
constexpr u8 L1_BAND_EGSM = 0x02;
constexpr u8 L1_BAND_DCS = 0x04;
constexpr u8 L1_BAND_PCS = 0x08;
constexpr u8 L1_BAND_850 = 0x10;

constexpr u32 L1_BA_MAX = 33;       // carriers of a BA list
constexpr u32 L1_POWER_MAX = 374;   // carriers of the widest band scanned (DCS 1800)
constexpr u32 L1_NEAR_MAX = 6;
constexpr u32 L1_CTX_MAX = L1_NEAR_MAX + L1_BA_MAX;

// PH_POWER_REQ: a power scan of a band, or of the listed carriers when NbPwrMeas is not 0.
struct Ph_PowerReq_t {
  u8 KeepSynchro;          // 0 a fresh campaign; else the serving cell's timing is kept
  u8 FreqBand;             // one band bit
  u8 NbPwrMeas;            // 0: the whole band; else the first NbPwrMeas of BaArfcn
  u8 Spare;
  u16 BaArfcn[L1_BA_MAX];
};
// PH_IS_BCCH_REQ: synchronise to a carrier and read its BCCH.
struct Ph_IsBcchReq_t {
  u16 Arfcn;
};
// The system information to decode, by kind: 0 SI1, 1 SI2, 2 SI2bis, 3 SI2ter, 4 SI2quater,
// 5 SI3, 6 SI4, 7 SI7, 8 SI8, 9 SI9, 10 SI13.
constexpr u32 L1_SI_KINDS = 11;
struct t_si_to_decode {
  u8 Decode;       // 0 not wanted, 1 one block of it, 2 each of its instances once
  u8 Position;     // 0 BCCH normal, 1 BCCH extended
  u8 TcParam[4];   // further TC parameters (unused by the idle half)
  u8 Spare[2];
};
struct t_l1a_SI_Decoding {
  t_si_to_decode Sysinfo_ToDecode[L1_SI_KINDS];
  u8 SI_DecodingMode;  // bit 0: needed immediately
};
typedef t_l1a_SI_Decoding Ph_SysDecodeReq_t;
// PH_IDLE_REQ: camp on a carrier. NoMulti51Pch and IdxBlocPch name the paging block (0xFF:
// no paging, 0xFE: no CCCH at all).
struct Ph_IdleReq_t {
  u16 Arfcn;
  u8 PageMode;      // 0 normal, 1 extended, 2 reorganisation
  u8 NoMulti51Pch;  // the multiframe of the paging group, 0 .. BS_PA_MFRMS - 1
  u8 IdxBlocPch;    // the paging block in that multiframe
  u8 BsAgBlkRes;    // CCCH blocks reserved for access grants
  u8 CchCnfGrp;     // CCCH_CONF << 5 | CCCH_GROUP (the group's CCCH on timeslot 2 x CCCH_GROUP)
  u8 BsPaMfrms;     // as coded in SI3: 0 .. 7 for 2 .. 9 multiframes
  t_l1a_SI_Decoding SiDecoding;
};
// PH_FULL_CCCH_REQ: listen to every CCCH block and, with SendRach, send access bursts.
struct Ph_FullCcchReq_t {
  u8 CchCnfGrp;
  u8 BsAgBlkRes;
  u8 RachParam;        // max retrans << 6 | Tx-integer << 2; 0xFF none
  u8 RandSize;         // random bits at the low end of the burst's content
  u16 AccessBurstData; // the content (establishment cause) the random bits complete
  u8 SendRach;         // 1: send access bursts
  u8 AccessBurstType;  // 0 8-bit content, 3 11-bit (EGPRS)
  u8 RachPw;           // power level of the bursts (MS_TXPWR_MAX_CCH)
};
// PH_MULTI_CTX_REQ: changes of the measurement contexts.
enum : u8 {
  L1_CTX_START_NEAR = 1,
  L1_CTX_START_FAR = 2,
  L1_CTX_FAR_TO_NEAR = 3,
  L1_CTX_NEAR_TO_FAR = 4,
  L1_CTX_REMOVE = 5,
};
struct CtxInfo_t {
  u16 Arfcn;
  u8 CtxParam;  // the action above (packet and search actions are the other half's)
  u8 Seq;
};
struct Ph_MultiCtxReq_t {
  u8 NbCtx;
  u8 Spare;
  CtxInfo_t Ctx[L1_CTX_MAX];
};

// ---- indications and confirms -----------------------------------------------------------------
struct Measure_t {
  u16 Arfcn;
  u8 RxLev;  // 0 .. 63 (dBm + 110)
  u8 Spare;
};
struct Ph_PowerInd_t {
  u16 NbMeas;
  u8 FreqBand;
  u8 Spare;
  Measure_t Meas[L1_POWER_MAX];
};
struct Ph_IdleMeasureInd_t {
  u16 Arfcn;    // the serving carrier
  u8 RxLev;     // its level; 0xFF none
  u8 Spare;
  u8 NbMeas;
  u8 Spare2[3];
  Measure_t Meas[L1_CTX_MAX];
};
constexpr u8 L1_CHAN_CCCH = 1;
constexpr u8 L1_CHAN_BCCH_NORM = 2;
constexpr u8 L1_CHAN_BCCH_EXT = 3;
struct Ph_CcchInd_t {
  u8 ChanType;   // L1_CHAN_*
  u8 Scn;        // BCCH: the block's TC (0 is SI1's); CCCH: the block in the multiframe
  u8 Data[23];   // pseudo-length first
  u8 Bfi;        // 1: the block was not decoded
  u16 Arfcn;
};
struct Ph_BsicInd_t {
  u16 Arfcn;
  u8 Bsic;
  u8 Bfi;        // 1: no synchronisation
};
struct Ph_AlohaInd_t {
  u32 FrameNumber;  // the frame the access burst went out in
  u16 AlohaRef;     // its content
};
struct Ph_ErrorInd_t {
  u8 ErrorType;
};
struct Ph_SyncErrorInd_t {
  u16 Arfcn;
};
struct Ph_PageModeInd_t {
  u8 PageMode;
};

// ---- the dedicated half ------------------------------------------------------------------------
constexpr u32 L1_MA_MAX = 64;  // carriers of a mobile allocation

// A channel's frequencies: one carrier (NbFreq 1, Ma[0] the carrier, Maio and Hsn unused)
// or a hopping set (Ma the mobile allocation in ascending order, ARFCN 0 first when there).
struct Ph_FreqDesc_t {
  u8 Maio;
  u8 Hsn;
  u8 NbFreq;
  u8 FreqBand;       // band bits as for PH_POWER_REQ
  u16 Ma[L1_MA_MAX];
};

// ActMode bits of PH_DEDICATED_REQ and PH_MOD_SYSINFO_REQ.
constexpr u8 L1_ACT_DTX = 0x80;
constexpr u8 L1_ACT_POWER_CONTROL = 0x40;
constexpr u8 L1_ACT_SYNC_MASK = 0x03;  // 0 non-synchronised, 1 synchronised, 2 pre-, 3 pseudo-synchronised
// MapConf bits: a traffic channel, half rate; the channel mode from bit 2 (0 signalling only,
// 1 speech full rate).
constexpr u8 L1_MAP_TRAFFIC = 0x01;
constexpr u8 L1_MAP_HALF = 0x02;

// PH_DEDICATED_REQ: go to a dedicated channel (immediate assignment, assignment, handover).
// SDCCH/4 on timeslot 0 of a combined carrier, SDCCH/8 on any other timeslot, TCH/F or TCH/H
// by MapConf; each with its SACCH.
struct Ph_DedicatedReq_t {
  u16 Arfcn;          // the cell's BCCH carrier (the handover's target cell)
  u16 StartTime;      // 0xFFFF none, else the starting time's FN mod 42432
  u8 GPRS_Access;
  u8 TimeSlot;
  u8 MapConf;
  u8 Scn;             // subchannel: SDCCH/4 0..3, SDCCH/8 0..7, TCH/H 0..1
  u8 TimAdv;          // 0..63; 0xFF not known (a handover not pre-synchronised)
  u8 TxPower;         // power control level 0..31
  u8 ActMode;         // L1_ACT_*; handover: not ATC << 5 | NCI << 3 as well
  u8 HandoRef;        // handover reference of the access bursts
  u8 Rlt;             // RADIO-LINK-TIMEOUT field: 4 (Rlt + 1) SACCH blocks
  u8 Tsc;
  u8 CiphMode;        // 0 off, 1 on, 2 no change
  u8 CiphAlgo;
  u8 CiphKey[8];
  u8 AMRConf[6];
  u8 RealTimeDiff;
  u8 Spare;
  Ph_FreqDesc_t Freq;
  Ph_FreqDesc_t FreqBefore;  // with StartTime: the frequencies until then; Maio 0xFF: none
};
// PH_DEDICATED_CNF: Result 0 the channel runs; else a failure (1 no access on the new
// channel, 2 the new cell not found, 3 the radio link lost before it ran, 4 refused) and the
// cause RR reports (L1_CAUSE_*).
struct Ph_DedicatedCnf_t {
  u8 Result;
  u8 C_Value;
  u8 RxQual;
  u8 SignVar;
  u16 MobileTimeDiff;
  u8 Cause;
  u8 Spare;
};
constexpr u8 L1_CAUSE_HANDOVER_FAILURE = 8;
constexpr u8 L1_CAUSE_REFUSED = 3;
// PH_HO_END_REQ: the timing advance the network gave after the handover.
struct Ph_HoEndReq_t {
  u8 TimAdv;
};
// PH_REESTAB_CNF, PH_MOD_ALLOC_CNF, PH_TEST_MODE_CNF: 0 done (PH_MOD_ALLOC_CNF: 4 refused).
struct Ph_ResultCnf_t {
  u8 Result;
};
struct Ph_ModSysinfoReq_t {
  u8 ActMode;
  u8 Rlt;             // 0xFF no change
};
// PH_MOD_CHANNEL_REQ: the channel's mode (MapConf's bits from 2), TSC (0xFF: kept) and, on
// a hopping channel, MAIO and HSN, from the next frame.
struct Ph_ModChannelReq_t {
  u8 Tsc;
  u8 Maio;
  u8 Hsn;
  u8 MapConf;
  u8 AMRConf[6];
};
// PH_MOD_ALLOC_REQ: new frequencies for the channel (and its TSC, unless 0xFF) from the
// starting time (0xFFFF: at once). PH_MOD_ALLOC_CNF once they are in use; 4 when refused (no dedicated
// channel, or a description that names no channel).
struct Ph_ModAllocReq_t {
  u16 StartTime;
  u8 Tsc;
  u8 Spare;
  Ph_FreqDesc_t Freq;  // Maio 0xFF: keep the allocation
};
struct Ph_CipheringReq_t {
  u8 CiphMode;  // 0 stop, 1 start
  u8 CiphAlgo;  // A5/1 .. A5/7 as 0 .. 6
  u8 CiphKey[8];
};
// PH_TEST_MODE_REQ: the DSP's test-loop word. 0 opens the loop; the others close a loop of
// the traffic channel's frames (TS 44.014: 3 loop A, 1 loop B, 0x40 loop C, 5, 9, 0x11 the
// half-rate loops, 0x100 the AMR loop) or of the digital audio interface (0x200, 0x201
// speech coder and decoder, 0x8000 acoustic devices). PH_TEST_MODE_CNF: 0 done, 1 refused
// (no traffic channel runs).
struct Ph_TestModeReq_t {
  u16 Mode;
};
struct Ph_EnhancedMeasReq_t {
  u8 StartEnhancedMeas;  // 1 start, 0 stop
  u8 Pwrc;
};
// The measurement results of a 104-frame period (480 ms).
struct Ph_DediMeasInd_t {
  u16 Arfcn;
  u8 RxLevFull;
  u8 RxLevSub;
  u8 RxQualFull;
  u8 RxQualSub;
  u8 DtxUsed;
  u8 NbMeasNear;
  u8 NbMeasFar;
  u8 Spare[3];
  Measure_t MeasNear[L1_NEAR_MAX];  // with the BSIC in Spare
  Measure_t MeasFar[L1_BA_MAX];
};
struct Ph_EnhancedMeasInd_t {
  u16 Arfcn;
  u8 RxQualFull;
  u8 RxLevVal;
  u8 MeanBep;
  u8 CvBep;
  u8 NbrRcvdBlocks;
  u8 DtxUsed;      // 255 not valid
  u8 NbMeasNear;
  u8 NbMeasFar;
  u8 Spare[2];
  Measure_t MeasNear[L1_NEAR_MAX];
  Measure_t MeasFar[L1_BA_MAX];
};
// PH_SMSCB_READ_REQ: the CBCH and the slots of its 8-multiframe cycle to read.
struct Ph_SmscbReadReq_t {
  u8 NbSlots;          // 255 every slot
  u8 Slots[8];
  u8 FirstSlot;
  u8 ChanType;         // 0 SDCCH/4, 1 SDCCH/8
  u8 Scn;
  u8 TimeSlot;
  u8 Tsc;
  Ph_FreqDesc_t Freq;
};
struct Ph_SmscbDataInd_t {
  u8 BlockType;
  u8 Data[22];
  u8 Spare;
  u16 Arfcn;
  u8 Slot;
};

// ---- LAPDm's data path ----------------------------------------------------------------------------
// Channel types of PH_DATA_IND and PH_DATA_REQ.
constexpr u8 L1_DATA_SACCH = 1;
constexpr u8 L1_DATA_SDCCH = 2;
constexpr u8 L1_DATA_FACCH_F = 3;
constexpr u8 L1_DATA_FACCH_H = 4;
struct Ph_DataInd_t {
  u8 DataChanType;
  u8 Spare;
  u8 Data[23];  // SACCH: the layer-1 header (power level, timing advance), then the frame
  u8 Bfi;
};
// A frame LAPDm hands layer 1 (the body of a PH_DATA_REQ block kept in a queue).
struct Ph_DataReq_t {
  u8 DataChanType;
  u8 Spare;
  u16 T200Ref;   // instance << 8 | T200 slot 0xF0..0xF3; low octet 0xFF: none
  u16 T200Val;   // TDMA frames; 0xABCD none
  u8 Data[23];   // SACCH: the frame from Data + 2
};
// The transmit queues: kernel queues of PH_DATA_REQ blocks (message header, then the body
// above). LAPDm queues and empties them; layer 1 takes their heads at each block
// opportunity, with interrupts masked, and releases what it sent. A pointer of none while
// LAPDm empties a queue: layer 1 sends a fill frame.
extern t_RtkQueue* l1_MainSapi0Queue;
extern t_RtkQueue* l1_Sapi3Queue;
// The SACCH's one-frame buffer of UI frames: replaced by LAPDm, taken by layer 1.
extern t_MsgHeader* l1_AssocSapi0Buffer;
// The LAPDm instance of a received frame (0 SAPI 0, 1 SAPI 3, 255 drop it).
typedef u8 (*t_l1s_CalcInstance)(const Ph_DataInd_t* frame);
extern t_l1s_CalcInstance p_l1s_CalcInstance;
void l1s9_45SetCalcInstance(t_l1s_CalcInstance fn);
// Called in the frame interrupt with each frame as it goes out (T200 starts then).
typedef void (*t_l1s_StartTimer)(const Ph_DataReq_t* sent);
extern t_l1s_StartTimer p_l1s_StartTimer;
constexpr t_ProcessName L1_LAPDM_PROCESS = 1;

// ---- engineering locks ------------------------------------------------------------------------
// When not 0 only this carrier is reported in power scans and measurements.
extern u16 v_l1a_LockedCell;
// When not 0, RR lets no cell of level 1 pass.
extern u8 v_l1a_LockedRxlev;

// ---- the process ------------------------------------------------------------------------------
extern const t_ProcessNames s_NAMES_L1;

// Where RR's octet offsets fall in whole messages.
static_assert(sizeof(t_MsgHeader) == 8);
static_assert(8 + offsetof(Ph_CcchInd_t, Bfi) == 33 && 8 + offsetof(Ph_CcchInd_t, Arfcn) == 34);
static_assert(8 + offsetof(Ph_BsicInd_t, Bfi) == 11);
static_assert(8 + offsetof(Ph_IdleMeasureInd_t, RxLev) == 10 && 8 + offsetof(Ph_IdleMeasureInd_t, NbMeas) == 12 &&
              8 + offsetof(Ph_IdleMeasureInd_t, Meas) == 16);
static_assert(sizeof(t_si_to_decode) == 8);
