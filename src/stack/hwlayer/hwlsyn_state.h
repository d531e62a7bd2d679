// The burst and block control's state shared by its files (hwlsyn2 bursts, hwlsyn3 blocks,
// hwlsyn4 modes, hwlsyn5 adjustments, hwlsyn8 early results), set up by hwlsyn_InitCtrlData
// at every start.
#pragma once

#include "base/types.h"
#include "hwlayer/hwlsyn_ctrl.h"

// ---- modes ----------------------------------------------------------------------------------------
extern u8 v_hwlsyn_ChannelCodecMode;     // 0 or 1
extern u8 v_hwlsyn_ChannelType;          // 16 GPRS, 24 EGPRS transfer; traffic types
extern u8 v_hwlsyn_HrSubChannel;
extern const u8* p_hwlsyn_WindowNumberTable;
extern u8 v_hwlsyn_AudioSessionStatus;   // 1 while a speech session of the audio device is open
extern u16 v_hwlsyn_Dtx;                 // 0x1000 with DTX, else 0
extern u16 v_hwlsyn_TestMode;
extern u8 v_hwlsyn_EdgeTransfer_OnGoing;
// Reduced paging: blocks still to watch, bursts of the watched block, the DSP's command.
extern u8 v_hwlsyn_PagingEnable;
extern u8 v_hwlsyn_PagingCounter;
extern u16 v_hwlsyn_PagingRequestSaved;
extern u8 v_hwlsyn_CchDelay;
extern u8 v_hwlsyn_CchDelay_to_initialize;
// The layer's set-up parameters: bit 9 enables the DSP's signalling-only handling.
extern u16 v_hwlsyn_SetupParameters;

// ---- bursts ---------------------------------------------------------------------------------------
extern u16 a_hwlsyn_CCHBurstStart[8];    // window start of the last normal burst per window
extern u8 v_hwlsyn_SchImmediate;
extern u8 v_hwlsyn_SecondSbProcessing;

// ---- packet allocation ----------------------------------------------------------------------------
extern u8 a_hwlsyn_UsfValues[3];
extern u8 v_hwlsyn_NumberOfUsfs;
extern u8 v_hwlsyn_FirstRx;
extern u8 v_hwlsyn_LastRx;
extern u8 a_hwlsyn_RxAllocTable[8][4];
extern u8 a_hwlsyn_TsMaskRx[4];
extern u8 a_hwlsyn_TsMaskTxGmsk[4];
extern u8 a_hwlsyn_TsMaskTxAb[4];
extern u8 a_hwlsyn_TsMaskTx8Psk[4];
extern u16 a_hwlsyn_GprsTxMod[8];
extern u8 a_hwlsyn_TxType[4];
extern u8 a_hwlsyn_RxAllocSaved[4];
extern u8 v_hwlsyn_IrAllocToUpdate;
extern u8 v_hwlsyn_RxBlockCounter;
extern u8 v_hwlsyn_IrMemUsed;

// ---- adjustments and early results ----------------------------------------------------------------
extern u32 v_hwlsyn_FrameNumber;
extern t_DspSPIFResFunction p_hwlsyn_DspSPIFResFunction;

// Data at their power-on values.
void hwlsyn_InitCtrlData();
// The receive and transmit tables of every USF outcome and the slot masks cleared.
void hwlsyn_ClearAllocation();
// The control identifier advanced (bits 12..15 kept, bits 0..9 counted modulo 1024).
u16 hwlsyn_NextCtrlId();
// The PIO interrupt's early-result treatments.
void hwlsyn8_2DspResOnSPIFBurstTreatment();
void hwlsyn8_3DspResOnSPIFBlockTreatment();
