// The burst and block control as layer 1 calls it from its frame function: one "control"
// call per burst or block of the next frame (DSP command words in the DPRAM, the radio
// resource reserved in the RF sequencer, a header naming the result) and, frames later, the
// matching "read" call that checks the DSP delivered the result and converts it. Also the
// mode starts and stops with ciphering, DTX, test loops and reduced paging, the packet
// timeslot allocation for every USF outcome, the radio adjustments (timing, frequency,
// power, GSM time) and the early results through the PIO interrupt.
//
// Every operation takes a pointer to its record; the records' layouts are this interface.
// All errors are fatal reports (module 0xEA) after their trace records, unless noted.
#pragma once

#include "base/types.h"
#include "hwlayer/hwlrf.h"

// ---- bursts ---------------------------------------------------------------------------------------
struct t_hwlsyn_CtrlHeaderOutput {
  u16 v_CtrlId;       // the control identifier after the call
  s16 v_AgcRef;       // gain reference of the result; 0xFFFF (-1) when none
  u8 v_RxWinNumber;   // DSP receive window 0..7 holding the result
  u8 v_ResultDelay;   // frames until the result can be read
};
// The RF records t_hwlsyn_CtrlRfRx and t_hwlsyn_CtrlRfTx are the RF sequencer's
// (hwlayer/hwlrf.h; bit 15 of the channel ignored).

struct t_hwlsyn_CtrlPowerMeasure {
  t_hwlsyn_CtrlHeaderOutput s_Header;
  t_hwlsyn_CtrlRfRx s_RfRx;
};
struct t_hwlsyn_ReadPowerMeasure {
  u16 v_CtrlId;
  s16 v_AgcRef;
  u8 v_RxWinNumber;
  s16 v_Power;
};
struct t_hwlsyn_CtrlInterferenceMeasure {
  t_hwlsyn_CtrlHeaderOutput s_Header;
  t_hwlsyn_CtrlRfRx s_RfRx;
  u8 v_NbSlots;
};
struct t_hwlsyn_ReadInterferenceMeasure {
  u16 v_CtrlId;
  s16 v_AgcRef;
  u8 v_RxWinNumber;
  u8 v_NbSlots;
  s16 a_PowerInterference[4];
};
struct t_hwlsyn_CtrlStartSearchFch {
  t_hwlsyn_CtrlHeaderOutput s_Header;
  t_hwlsyn_CtrlRfRx s_RfRx;
  u8 v_SearchWideBand;
  u8 v_SchImmediate;
};
struct t_hwlsyn_CtrlStopSearchFch {
  t_hwlsyn_CtrlHeaderOutput s_Header;
  t_hwlsyn_CtrlRfRx s_RfRx;
};
struct t_hwlsyn_ReadFchSearch {
  u16 v_CtrlId;
  u8 v_RxWinNumber;
  u16 v_FbToi;
  s16 v_Foi;
  u16 v_FbQuality;
  bool v_FbFound;
};
struct t_hwlsyn_CtrlRxSch {
  t_hwlsyn_CtrlHeaderOutput s_Header;
  t_hwlsyn_CtrlRfRx s_RfRx;
  bool v_SecondSbProcessing;
};
struct t_hwlsyn_ReadRxSch {
  u16 v_CtrlId;
  u8 v_RxWinNumber;
  u16 v_Snr;
  s16 v_Toi;
  s16 v_Foi;
  bool v_ErrorFlag;
  u8 v_Bsic;
  u16 v_T1;
  u8 v_T2;
  u8 v_T3P;
};
struct t_hwlsyn_ReadFchStop {
  u16 v_CtrlId;
  u8 v_RxWinNumber;
  u16 v_FbToi;
  s16 v_Foi;
  u16 v_FbQuality;
  bool v_FbFound;
  u16 v_Snr;
  s16 v_Toi;
  u8 v_ErrorFlag;  // 2: the synchronisation burst did not arrive
  u8 v_Bsic;
  u16 v_T1;
  u8 v_T2;
  u8 v_T3P;
};
struct t_hwlsyn_CtrlRxNormalBurst {
  t_hwlsyn_CtrlHeaderOutput s_Header;
  t_hwlsyn_CtrlRfRx s_RfRx;
  u8 v_NormalBurstType;  // 1 control channel, others: window by type
};
struct t_hwlsyn_CtrlMultiRx {
  t_hwlsyn_CtrlHeaderOutput s_Header;
  t_hwlsyn_CtrlRfRx s_RfRx;
};
struct t_hwlsyn_ReadRxNormalBurst {
  u16 v_CtrlId;
  s16 v_AgcRef;
  u8 v_RxWinNumber;
  s16 v_Power;
  u16 v_Snr;
  s16 v_Toi;
  s16 v_Foi;
  s16 v_FoiRe;
  s16 v_FoiIm;
};
struct t_hwlsyn_CtrlTxNormalBurst {
  t_hwlsyn_CtrlRfTx s_RfTx;
};
struct t_hwlsyn_CtrlTxAccessBurst {
  t_hwlsyn_CtrlRfTx s_RfTx;
  u16 v_RachData;
  u8 v_Bsic;
  u8 v_Tsc;
  u8 v_AccessType;
};
struct t_hwlsyn_CtrlMultiTx {
  t_hwlsyn_CtrlRfTx s_RfTx;
  u8 v_TimingAdvance;
};

// Window of each burst: 8..15 the successive power measurements of a frame (windows 7 down
// to 0), 3 + n the n-th control-channel burst, 2 + t a normal burst of type t.
extern const u8 a_hwlsyn_WindowNumberTable[16];

void hwlsyn2_0CtrlPowerMeasure(t_hwlsyn_CtrlPowerMeasure* p);
void hwlsyn2_1ReadPowerMeasure(t_hwlsyn_ReadPowerMeasure* p);
void hwlsyn2_2CtrlInterferenceMeasure(t_hwlsyn_CtrlInterferenceMeasure* p);
void hwlsyn2_3ReadInterferenceMeasure(t_hwlsyn_ReadInterferenceMeasure* p);
void hwlsyn2_4CtrlStartSearchFch(t_hwlsyn_CtrlStartSearchFch* p);
void hwlsyn2_5CtrlStopSearchFch(t_hwlsyn_CtrlStopSearchFch* p);
void hwlsyn2_6ReadFchSearch(t_hwlsyn_ReadFchSearch* p);
void hwlsyn2_7CtrlRxSch(t_hwlsyn_CtrlRxSch* p);
void hwlsyn2_8ReadRxSch(t_hwlsyn_ReadRxSch* p);
void hwlsyn2_10ReadFchStop(t_hwlsyn_ReadFchStop* p);
void hwlsyn2_11CtrlRxNormalBurst(t_hwlsyn_CtrlRxNormalBurst* p);
void hwlsyn2_12CtrlMultiRx(t_hwlsyn_CtrlMultiRx* p);
void hwlsyn2_13ReadRxNormalBurst(t_hwlsyn_ReadRxNormalBurst* p);
void hwlsyn2_14CtrlTxNormalBurst(t_hwlsyn_CtrlTxNormalBurst* p);
// The previous access burst must have been taken by the DSP (fatal 0xEA020F01).
void hwlsyn2_15CtrlTxAccessBurst(t_hwlsyn_CtrlTxAccessBurst* p);
void hwlsyn2_16CtrlMultiTx(t_hwlsyn_CtrlMultiTx* p);

// ---- blocks ---------------------------------------------------------------------------------------
struct t_hwlsyn_CtrlRxStartCchBlock {
  u8 v_Tsc;
  u8 v_NormalBurstType;
};
struct t_hwlsyn_CtrlRxStartPcchBlock {
  u8 v_Tsc;
  u8 v_NormalBurstType;
  u8 v_T2;
};
struct t_hwlsyn_CtrlRxBlockResults {
  t_hwlsyn_CtrlHeaderOutput s_Header;
  u8 v_NormalBurstType;  // 0, 1 control; 3, 4, 131 traffic; 68; 132 packet traffic
};
struct t_hwlsyn_ReadRxCchBlock {
  u8* p_DataBlock;  // 24 octets
  u16 v_CtrlId;
  u8 v_RxWinNumber;
  u16 v_RxQual;
  u16 v_MeanBep;
  u16 v_CvBep;
  bool v_ErrorFlag;
};
struct t_hwlsyn_ReadRxTchBlock {
  u8* p_DataBlock;  // 24 octets (FACCH), 28 (data)
  u16 v_CtrlId;
  u8 v_RxWinNumber;
  u16 v_RxQual;
  u16 v_MeanBep;
  u16 v_CvBep;
  u8 v_ErrorFlag;  // 0xFF on AMR channels
  bool v_FacchFlag;
  u8 v_RxType;
  u8 v_RxRate;
  bool v_RatscchFlag;
};
struct t_hwlsyn_ReadRxPdchBlock {
  u8* p_PdchBlock1;  // 54 octets
  u16 v_CtrlId;
  u8 v_RxWinNumber;
  u16 v_RxQual;
  u16 v_MeanBep;
  u16 v_CvBep;
  bool v_ErrorFlag;
  u8 v_PdchBlockType;  // coding scheme 0..3 (CS-1..CS-4)
};
struct t_hwlsyn_ReadRxEpdchBlock {
  u8* p_PdchBlock1;  // header and first data block: 6 + 74 octets
  u8* p_PdchBlock2;  // second data block (MCS-7..9): 1 + 74 octets; set to null when none
  u16 v_CtrlId;
  u8 v_RxWinNumber;
  u16 v_RxQual;
  u16 v_MeanBep;
  u16 v_CvBep;
  u8 v_ErrorFlagEpdtch;
  u8 v_EpdchBlockType;  // kind in bits 0..2, MCS index (0 MCS-1 .. 8 MCS-9) from bit 3
  u16 v_Vq;
  u16 v_Vr;
  u8 v_IrMemoryUsed;
};
struct t_hwlsyn_CtrlTxStartCchBlock {
  u8 v_Tsc;
};
struct t_hwlsyn_CtrlTxSendBlock {
  const u8* p_DataBlock;
  u8 v_TxBlockType;  // 0 control (23 octets), 1 FACCH (23), 2 data (28)
};
struct t_hwlsyn_CtrlTxTchBlock {
  t_hwlsyn_CtrlHeaderOutput s_Header;
};
struct t_hwlsyn_ReadTxTchBlock {
  u16 v_CtrlId;
  bool v_DtxUsed;
  u8 v_TxType;
  u8 v_TxRate;
};
struct t_hwlsyn_CtrlTsAllocation {
  t_hwlsyn_CtrlHeaderOutput s_Header;
  u8 a_RxAlloc[4];  // 0 none, 1 or 3 receive, 2 receive unless extended dynamic transmits earlier
  u8 a_TxAlloc[4];  // flags: 1 always, 2 on the slot's USF, 4 extended dynamic, 8 shared block index, 0x10 access burst
};
struct t_hwlsyn_ReadTsAllocation {
  u16 v_CtrlId;
  u8 a_RetRxAlloc[4];
  u8 a_RetTxAlloc[4];
};
struct t_hwlsyn_CtrlTxSendPdchBlock {
  const u8* p_PdchBlock1;
  u16 v_PdchBlockType;  // CS-1..CS-4 as 0..3
};
struct t_hwlsyn_CtrlTxSendEpdchBlock {
  const u8* p_PdchBlock1;
  const u8* p_PdchBlock2;
  const u8* p_PdchBlock3;
  u16 v_EpdchBlockType;
};
struct t_hwlsyn_CtrlTxSendAbPacchBlock {
  u16 v_RachData;
  u8 v_Bsic;
  u8 v_Tsc;
  u8 v_AccessType;
};

// Octets by coding scheme CS-1..CS-4, and per data block by MCS-1..MCS-9.
extern const u8 a_hwlsyn_PdchBlockSize[4];
extern const u8 a_hwlsyn_EpdchBlockSize[9];
// The slot pattern code of a 4-bit slot mask.
extern const u8 a_hwlsyn_AllocDoll[16];

void hwlsyn3_0CtrlRxStartCchBlock(t_hwlsyn_CtrlRxStartCchBlock* p);
void hwlsyn3_1CtrlRxStartPcchBlock(t_hwlsyn_CtrlRxStartPcchBlock* p);
void hwlsyn3_2CtrlRxBlockResults(t_hwlsyn_CtrlRxBlockResults* p);
void hwlsyn3_3ReadRxCchBlock(t_hwlsyn_ReadRxCchBlock* p);
void hwlsyn3_4ReadRxTchBlock(t_hwlsyn_ReadRxTchBlock* p);
void hwlsyn3_5ReadRxPdchBlock(t_hwlsyn_ReadRxPdchBlock* p);
void hwlsyn3_6ReadRxEpdchBlock(t_hwlsyn_ReadRxEpdchBlock* p);
void hwlsyn3_7CtrlTxStartCchBlock(t_hwlsyn_CtrlTxStartCchBlock* p);
// An uplink buffer is rewritten only after the DSP took the previous one: fatal 0xEA030801
// (control), 0xEA030802 (FACCH), 0xEA030803 (data); 0xEA030804 an unknown type.
void hwlsyn3_8CtrlTxSendBlock(t_hwlsyn_CtrlTxSendBlock* p);
void hwlsyn3_9CtrlTxTchBlock(t_hwlsyn_CtrlTxTchBlock* p);
void hwlsyn3_10ReadTxTchBlock(t_hwlsyn_ReadTxTchBlock* p);
void hwlsyn3_11CtrlTsAllocation(t_hwlsyn_CtrlTsAllocation* p);
void hwlsyn3_12ReadTsAllocation(t_hwlsyn_ReadTsAllocation* p);
void hwlsyn3_13CtrlTxSendPdchBlock(t_hwlsyn_CtrlTxSendPdchBlock* p);
void hwlsyn3_14CtrlTxSendEpdchBlock(t_hwlsyn_CtrlTxSendEpdchBlock* p);
void hwlsyn3_15CtrlTxSendAbPacchBlock(t_hwlsyn_CtrlTxSendAbPacchBlock* p);
// Whether this frame carries the codec-mode phase of an AMR channel (downlink 1, uplink 0).
bool hwlsyn6_1AMRInformation(u8 phase, u8 downlink);

// ---- modes ----------------------------------------------------------------------------------------
struct t_hwlsyn_CtrlStartIdleInput {
  const u8* p_WindowNumberTable;
  u8 v_IdleMode;
};
struct t_hwlsyn_CtrlInitCipheringInput {
  u8 a_CipherKey[8];
  u8 v_CipheringMode;
  u8 v_CipheringAlgo;
};
struct t_hwlsyn_CtrlStartSdcchInput {
  const u8* p_WindowNumberTable;
  u16 v_T1;
  u8 v_T2;
  u8 v_T3;
};
struct t_hwlsyn_CtrlStartTchInput {
  const u8* p_WindowNumberTable;
  u8 v_Tsc;
  u8 v_ChannelType;  // 2, 3, 130 speech; 6, 7 AMR; 8, 10, 12 data
  u16 v_T1;
  u8 v_T2;
  u8 v_T3;
  u8 v_Tmn;
  u8 v_SacchStartingFrame;
  u8 v_HrSubChannel;
  u8 v_AmrConfigType;
  u8 a_AmrConfigParam[6];
  u8 v_DataFormat;
  u8 v_SigOnly;
};
struct t_hwlsyn_CtrlStartPdtchInput {
  const u8* p_WindowNumberTable;
  u8 a_UsfValues[3];  // 0xFF unused
  u8 v_Tsc;
  u8 v_T2;
  u8 v_Tmn;
};
struct t_hwlsyn_CtrlStartEpdtchInput {
  const u8* p_WindowNumberTable;
  u8 a_UsfValues[3];
  u8 v_Tsc;
  u8 v_T2;
  u8 v_Tmn;
  u8 v_IrControl;  // bit 0 reset the IR memory, bit 1 IR on
  u8 v_Tfi;
  u8 v_WindowSize;
};
struct t_hwlsyn_CtrlTestLoopInput {
  u16 v_TestMode;
};
struct t_hwlsyn_CtrlUseDtxInput {
  u8 v_UseDtx;
};
struct t_hwlsyn_CtrlHandleReducePagingInput {
  u16 v_PagingCmd;  // 256 stops
};
struct t_hwlsyn_CtrlStartIdle { t_hwlsyn_CtrlStartIdleInput s_Input; };
struct t_hwlsyn_CtrlInitCiphering { t_hwlsyn_CtrlInitCipheringInput s_Input; };
struct t_hwlsyn_CtrlStartSdcch { t_hwlsyn_CtrlStartSdcchInput s_Input; };
struct t_hwlsyn_CtrlStartTch { t_hwlsyn_CtrlStartTchInput s_Input; };
struct t_hwlsyn_CtrlStartPdtch { t_hwlsyn_CtrlStartPdtchInput s_Input; };
struct t_hwlsyn_CtrlStartEpdtch { t_hwlsyn_CtrlStartEpdtchInput s_Input; };
struct t_hwlsyn_CtrlTestLoop { t_hwlsyn_CtrlTestLoopInput s_Input; };
struct t_hwlsyn_CtrlUseDtx { t_hwlsyn_CtrlUseDtxInput s_Input; };
struct t_hwlsyn_CtrlHandleReducePaging { t_hwlsyn_CtrlHandleReducePagingInput s_Input; };

void hwlsyn4_0CtrlStartIdle(t_hwlsyn_CtrlStartIdle* p);
void hwlsyn4_1CtrlInitCiphering(t_hwlsyn_CtrlInitCiphering* p);
void hwlsyn4_2CtrlStartSdcch(t_hwlsyn_CtrlStartSdcch* p);
void hwlsyn4_3CtrlStartTch(t_hwlsyn_CtrlStartTch* p);
void hwlsyn4_4CtrlStopTch();
void hwlsyn4_5CtrlStartPdtch(t_hwlsyn_CtrlStartPdtch* p);
void hwlsyn4_6CtrlStopPdtch();
void hwlsyn4_7CtrlStartEpdtch(t_hwlsyn_CtrlStartEpdtch* p);
void hwlsyn4_8CtrlStopEpdtch();
void hwlsyn4_9CtrlTestLoop(t_hwlsyn_CtrlTestLoop* p);
void hwlsyn4_10CtrlUseDtx(t_hwlsyn_CtrlUseDtx* p);
void hwlsyn4_11CtrlHandleReducePaging(t_hwlsyn_CtrlHandleReducePaging* p);

// ---- radio adjustments ----------------------------------------------------------------------------
struct t_hwlsyn_CtrlSetTxPowerInput {
  u8 a_TxLevel[4];
  u8 v_FreqBand;
};
struct t_hwlsyn_CtrlSetTxTypeInput {
  u8 a_TxType[4];  // 1 GMSK, 2 8PSK, 3 access burst
};
struct t_hwlsyn_CtrlAdjustToiInput {
  s16 v_TimingOffset;
};
struct t_hwlsyn_CtrlAdjustFoiInput {
  s16 v_FrequencyOffset;
  u8 v_FreqBand;
};
struct t_hwlsyn_CtrlGsmTimeInput {
  u16 v_FnDiv51;
  u8 v_FnMod51;
};
struct t_hwlsyn_CtrlGetStartLimitInput {
  u8 v_ResourceType;
};
struct t_hwlsyn_CtrlGetStartLimitOutput {
  u16 v_ResourceLimit;
};
struct t_hwlsyn_CtrlSetTxPower { t_hwlsyn_CtrlSetTxPowerInput s_Input; };
struct t_hwlsyn_CtrlSetTxType { t_hwlsyn_CtrlSetTxTypeInput s_Input; };
struct t_hwlsyn_CtrlAdjustToi { t_hwlsyn_CtrlAdjustToiInput s_Input; };
struct t_hwlsyn_CtrlAdjustFoi { t_hwlsyn_CtrlAdjustFoiInput s_Input; };
struct t_hwlsyn_CtrlGsmTime { t_hwlsyn_CtrlGsmTimeInput s_Input; };
struct t_hwlsyn_CtrlGetStartLimit {
  t_hwlsyn_CtrlGetStartLimitInput s_Input;
  t_hwlsyn_CtrlGetStartLimitOutput s_Output;
};

void hwlsyn5_0CtrlSetTxPower(t_hwlsyn_CtrlSetTxPower* p);
void hwlsyn5_5CtrlSetTxType(t_hwlsyn_CtrlSetTxType* p);
// Offsets below -1 or of 5,000 and more are fatal 0xEA050101 (the offset is still passed on).
void hwlsyn5_1CtrlAdjustToi(t_hwlsyn_CtrlAdjustToi* p);
void hwlsyn5_7CtrlAdjustFoi(t_hwlsyn_CtrlAdjustFoi* p);
void hwlsyn5_8CtrlResetAfc();
void hwlsyn6_0CtrlGsmTime(t_hwlsyn_CtrlGsmTime* p);
void hwlsyn7_0CtrlGetStartLimit(t_hwlsyn_CtrlGetStartLimit* p);

// ---- early results --------------------------------------------------------------------------------
// Layer 1's call-back from the PIO interrupt: 1 burst results ready, 2 block results ready.
typedef void (*t_DspSPIFResFunction)(u8 kind);
struct t_hwlsyn_CtrlInitDspSPIFResInput {
  t_DspSPIFResFunction p_DspSPIFResFunction;
};
struct t_hwlsyn_CtrlSetDspSPIFResInput {
  u8 v_DspSPIFResMode;  // 1 on, 0 off
};
struct t_hwlsyn_CtrlResetFruOnSPIFInput {
  u16 v_ResetFruOnSpif;
};
struct t_hwlsyn_CtrlInitDspSPIFRes { t_hwlsyn_CtrlInitDspSPIFResInput s_Input; };
struct t_hwlsyn_CtrlSetDspSPIFRes { t_hwlsyn_CtrlSetDspSPIFResInput s_Input; };
struct t_hwlsyn_CtrlResetFruOnSPIF { t_hwlsyn_CtrlResetFruOnSPIFInput s_Input; };

void hwlsyn8_0CtrlInitDspResOnSPIF(t_hwlsyn_CtrlInitDspSPIFRes* p);
// Mode 1 without a call-back is fatal 0xEA080101.
void hwlsyn8_1CtrlSetDspResOnSPIF(t_hwlsyn_CtrlSetDspSPIFRes* p);
void hwlsyn8_4CtrlResetFruOnSPIF(t_hwlsyn_CtrlResetFruOnSPIF* p);
