// Layer 1's process (process 0, in task 1) as radio resource management sees it: the
// primitives of its idle half (power scan, synchronisation, BCCH and CCCH, idle mode,
// random access, measurement contexts) and the engineering locks RR reads.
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
  PH_CCCH_IND = 0x06,
  PH_BSIC_IND = 0x07,
  PH_ALOHA_IND = 0x08,
  PH_ERROR_IND = 0x09,
  PH_SYNC_ERROR_IND = 0x0A,
  PH_IDLE_CNF = 0x0F,
  PH_FULL_CCCH_CNF = 0x10,
  PH_STOP_RACH_CNF = 0x18,
  PH_SYS_DECODE_REQ = 0x1D,
  PH_POWER_REQ = 0x1E,
  PH_INIT_REQ = 0x1F,
  PH_IS_BCCH_REQ = 0x20,
  PH_IDLE_REQ = 0x21,
  PH_FULL_CCCH_REQ = 0x22,
  PH_MULTI_CTX_REQ = 0x29,
  PH_STOP_RACH_REQ = 0x33,
  PH_PAGE_MODE_IND = 0x34,
};
extern const t_NameRow a_l1a_PrimitiveNames[19];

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
  u8 Decode;       // 0 not wanted, 1 read once, 2 read every instance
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
  u8 CchCnfGrp;     // CCCH_CONF << 5 | CCCH_GROUP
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
