// The burst and block control's state (hwlsyn_state.h) and its set-up at every start; kept
// apart from the controls, which only layer 1's frame function pulls in.
#include <cstring>

#include "hwlayer/hwlgpm.h"
#include "hwlayer/hwlsyn.h"
#include "hwlsyn_state.h"

const u8 a_hwlsyn_WindowNumberTable[16] = {1, 1, 0, 1, 0, 0, 0, 0, 7, 6, 5, 4, 3, 2, 1, 0};
u16 a_hwlsyn_CCHBurstStart[8];
u8 v_hwlsyn_SchImmediate = 0;
u8 v_hwlsyn_SecondSbProcessing = 0;

u8 a_hwlsyn_UsfValues[3];
u8 v_hwlsyn_NumberOfUsfs = 0;
u8 v_hwlsyn_FirstRx = 0;
u8 v_hwlsyn_LastRx = 0;
u8 a_hwlsyn_RxAllocTable[8][4];
u8 a_hwlsyn_TsMaskRx[4];
u8 a_hwlsyn_TsMaskTxGmsk[4];
u8 a_hwlsyn_TsMaskTxAb[4];
u8 a_hwlsyn_TsMaskTx8Psk[4];
u16 a_hwlsyn_GprsTxMod[8];
u8 a_hwlsyn_TxType[4];
u8 a_hwlsyn_RxAllocSaved[4];
u8 v_hwlsyn_IrAllocToUpdate = 0;
u8 v_hwlsyn_RxBlockCounter = 0;
u8 v_hwlsyn_IrMemUsed = 0;

u8 v_hwlsyn_ChannelCodecMode = 0;
u8 v_hwlsyn_ChannelType = 0;
u8 v_hwlsyn_HrSubChannel = 0;
const u8* p_hwlsyn_WindowNumberTable = a_hwlsyn_WindowNumberTable;
u8 v_hwlsyn_AudioSessionStatus = 0;
u16 v_hwlsyn_Dtx = 0;
u16 v_hwlsyn_TestMode = 0;
u8 v_hwlsyn_EdgeTransfer_OnGoing = 0;
u8 v_hwlsyn_PagingEnable = 0;
u8 v_hwlsyn_PagingCounter = 0;
u16 v_hwlsyn_PagingRequestSaved = 0;
u8 v_hwlsyn_CchDelay = 0;
u8 v_hwlsyn_CchDelay_to_initialize = 0;
u16 v_hwlsyn_SetupParameters = 0;

u32 v_hwlsyn_FrameNumber = 0;
t_DspSPIFResFunction p_hwlsyn_DspSPIFResFunction = nullptr;

u16 hwlsyn_NextCtrlId() {
  v_hwlsyn_CtrlId = static_cast<u16>((v_hwlsyn_CtrlId & 0xF000u) | ((v_hwlsyn_CtrlId + 1u) & 0x3FFu));
  return v_hwlsyn_CtrlId;
}

void hwlsyn_ClearAllocation() {
  std::memset(a_hwlsyn_RxAllocTable, 0, sizeof a_hwlsyn_RxAllocTable);
  std::memset(a_hwlsyn_TxAllocTableGmsk, 0, sizeof a_hwlsyn_TxAllocTableGmsk);
  std::memset(a_hwlsyn_TxAllocTableAb, 0, sizeof a_hwlsyn_TxAllocTableAb);
  std::memset(a_hwlsyn_TxAllocTable8Psk, 0, sizeof a_hwlsyn_TxAllocTable8Psk);
  std::memset(a_hwlsyn_TsMaskRx, 0, sizeof a_hwlsyn_TsMaskRx);
  std::memset(a_hwlsyn_TsMaskTxGmsk, 0, sizeof a_hwlsyn_TsMaskTxGmsk);
  std::memset(a_hwlsyn_TsMaskTxAb, 0, sizeof a_hwlsyn_TsMaskTxAb);
  std::memset(a_hwlsyn_TsMaskTx8Psk, 0, sizeof a_hwlsyn_TsMaskTx8Psk);
}

u8 hwlsyn6_4EdgeState() { return v_hwlsyn_EdgeTransfer_OnGoing; }

void hwlsyn_InitCtrlData() {
  v_hwlsyn_ChannelCodecMode = 0;
  v_hwlsyn_ChannelType = 0;
  v_hwlsyn_HrSubChannel = 0;
  p_hwlsyn_WindowNumberTable = a_hwlsyn_WindowNumberTable;
  v_hwlsyn_AudioSessionStatus = 0;
  v_hwlsyn_Dtx = 0;
  v_hwlsyn_TestMode = 0;
  v_hwlsyn_EdgeTransfer_OnGoing = 0;
  v_hwlsyn_PagingEnable = 0;
  v_hwlsyn_PagingCounter = 0;
  v_hwlsyn_PagingRequestSaved = 0;
  v_hwlsyn_CchDelay = 0;
  v_hwlsyn_CchDelay_to_initialize = 0;
  v_hwlsyn_SetupParameters = 0;
  std::memset(a_hwlsyn_CCHBurstStart, 0, sizeof a_hwlsyn_CCHBurstStart);
  v_hwlsyn_SchImmediate = 0;
  v_hwlsyn_SecondSbProcessing = 0;
  std::memset(a_hwlsyn_UsfValues, 0xFF, sizeof a_hwlsyn_UsfValues);
  v_hwlsyn_NumberOfUsfs = 0;
  v_hwlsyn_FirstRx = 0;
  v_hwlsyn_LastRx = 0;
  hwlsyn_ClearAllocation();
  std::memset(a_hwlsyn_GprsTxMod, 0, sizeof a_hwlsyn_GprsTxMod);
  std::memset(a_hwlsyn_TxType, 0, sizeof a_hwlsyn_TxType);
  std::memset(a_hwlsyn_RxAllocSaved, 0, sizeof a_hwlsyn_RxAllocSaved);
  v_hwlsyn_IrAllocToUpdate = 0;
  v_hwlsyn_RxBlockCounter = 0;
  v_hwlsyn_IrMemUsed = 0;
  v_hwlsyn_FrameNumber = 0;
  p_hwlsyn_DspSPIFResFunction = nullptr;
}
