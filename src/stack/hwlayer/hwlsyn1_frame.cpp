// The burst and block control's start-up and frame bookkeeping: the FINT0 frame tasks, the
// FINT1 latch of the DSP's results, the deep-channel table and the AFC DAC's first word
// (see hwlayer/hwlsyn.h).
#include <cstring>

#include "hwl_internal.h"
#include "hwlayer/hwladm.h"
#include "hwlayer/hwlaud.h"
#include "hwlayer/hwlgpm.h"
#include "hwlayer/hwlpa.h"
#include "hwlayer/hwlrf.h"
#include "hwlayer/hwlsyn.h"
#include "hwlsyn_state.h"
#include "kernel/rtk.h"
#include "platform/bus.h"
#include "platform/cpu.h"

u8 v_hwlsyn_LatchDone = 0;
u16 v_hwlsyn_FruDsp3Saved = 0;
u16 v_hwlsyn_FruDsp3OnPIO = 0;
u16 v_hwlsyn_FruDsp2Saved = 0;
s16 a_hwlsyn_DpramSavedPower[8];
s16 a_hwlsyn_DpramSavedNb[30];
t_hwlgpm_RadioInputData s_hwlsyn_RampData;
u8 a_hwlsyn_TxAlloc[4];
u8 a_hwlsyn_TxAllocGprs[4];
u8 v_hwlsyn_TxAllocWaitUsfResults = 0;
u8 a_hwlsyn_TxAllocTableGmsk[8][4];
u8 a_hwlsyn_TxAllocTableAb[8][4];
u8 a_hwlsyn_TxAllocTable8Psk[8][4];
u8 v_hwlsyn_RampAction = 0;
u8 v_hwlsyn_MultiTxProgrammed = 0;
u8 v_hwlsyn_TxAbProgrammed = 0;
u16 v_hwlsyn_CtrlId = 0;
u8 v_hwlsyn_CchBurstRequestNumber = 0;
u8 v_hwlsyn_CchBlockRequestNumber = 0;
u8 v_hwlsyn_CchBlockResultsNumber = 0;
u8 v_hwlsyn_PwrRequestNumber = 0;
u8 v_hwlsyn_RxBurstCounter = 0;
u8 v_hwlsyn_TxBlockCounter = 0;
u8 a_hwlsyn_RxBurstIndex[8];
u8 a_hwlsyn_RxBurstNewIndex[8];
u8 v_hwlsyn_RxBurstNewIndexFlag = 0;
u32 v_hwlsyn_FramesCountSinceRedStart = 0;
u8 v_hwlsyn_gprs_auto_dis_req = 0;
u8 v_hwlsyn_AudioSyncCounter = 0;
u8 v_hwlsyn_T2 = 0;
u16 v_hwlsyn_Dac2 = 0;
u16 hwlsyn_deep_channel_table[HWLSYN_DEEP_ROWS][HWLSYN_DEEP_ENTRIES];

namespace {

constexpr u32 kErrNotAcknowledged = 0xEA01008A;
constexpr u32 kErrPortBusy = 0xEA01008B;
constexpr u32 kIrWords = 10112;
constexpr u32 kThresholds = 11;

u32* a_hwlsyn_IrMemory = nullptr;               // incremental redundancy (shared memory)
u16* a_hwlsyn_ChannelCodecThresholds = nullptr; // handed to the DSP at start-up
t_kidIORB s_hwlsyn_Dac2Request;

void clear_frame_counters() {
  v_hwlsyn_CchBurstRequestNumber = 0;
  v_hwlsyn_CchBlockRequestNumber = 0;
  v_hwlsyn_CchBlockResultsNumber = 0;
  v_hwlsyn_PwrRequestNumber = 0;
}

// The transmit types decided by the USF the DSP decoded (the last table that applies wins).
void take_usf_allocation(u16 state) {
  const u32 r = (state >> 1) & 7u;
  for (u32 s = 0; s < 4; ++s) {
    u8 type = 0;
    if (a_hwlsyn_TxAllocTableGmsk[r][s] != 0) type = 1;
    if (a_hwlsyn_TxAllocTableAb[r][s] != 0) type = 3;
    if (a_hwlsyn_TxAllocTable8Psk[r][s] != 0) type = 2;
    a_hwlsyn_TxAllocGprs[s] = type;
    if (type != 0) a_hwlsyn_TxAlloc[s] = type;
  }
  v_hwlsyn_TxAllocWaitUsfResults = 0;
  v_hwlsyn_RampAction = 0;
}

void clear_bits(u32 offset, u16 bits) { hwl_DpramWrite(offset, static_cast<u16>(hwl_DpramPeek(offset) & ~bits)); }

}  // namespace

// ---- FINT0 ----------------------------------------------------------------------------------------
void hwlsyn1_2Fint0Tasks() {
  const u16 state = hwl_DpramPeek(0x56);
  hwl_Trace({0x882B, state});
  if (v_hwlsyn_TxAllocWaitUsfResults == 1) take_usf_allocation(state);
  if ((hwl_DpramPeek(0x1A) & 1u) != 0 && v_hwlsyn_MultiTxProgrammed == 0 && v_hwlsyn_TxAbProgrammed == 0) {
    std::memset(a_hwlsyn_TxAlloc, 0, sizeof a_hwlsyn_TxAlloc);
  }
  std::memcpy(s_hwlsyn_RampData.a_Type, a_hwlsyn_TxAlloc, sizeof a_hwlsyn_TxAlloc);
  s_hwlsyn_RampData.v_MultiTxRequested = v_hwlsyn_MultiTxProgrammed;
  hwlrf1_2Fint0Task(&s_hwlsyn_RampData);
  hwlpa1_1Fint0Task(v_hwlsyn_RampAction, &s_hwlsyn_RampData);
  bool transmits = false;
  for (u8 t : a_hwlsyn_TxAlloc) transmits = transmits || t != 0;
  if (transmits) v_hwlsyn_RampAction = 1;
  const u32 mode_class = v_hwlsyn_CtrlId >> 12;
  const u8 t2 = v_hwlsyn_T2;
  if ((mode_class == 2 || mode_class == 3) &&
      (t2 == 0 || t2 == 4 || t2 == 8 || t2 == 13 || t2 == 17 || t2 == 21 || (state & 1u) != 0)) {
    for (u8& t : s_hwlsyn_RampData.a_Type) {
      if (t != 3) t = 0;
    }
  }
  hwladm5_0ReceiveFrameAllocation(s_hwlsyn_RampData.a_Type, s_hwlsyn_RampData.a_Pcl);

  std::memset(a_hwlsyn_TxAlloc, 0, sizeof a_hwlsyn_TxAlloc);
  v_hwlsyn_MultiTxProgrammed = 0;
  v_hwlsyn_TxAbProgrammed = 0;
  clear_frame_counters();
  if (v_hwlsyn_FramesCountSinceRedStart != 0) ++v_hwlsyn_FramesCountSinceRedStart;
  if (v_hwlsyn_RxBurstNewIndexFlag != 0) {
    std::memcpy(a_hwlsyn_RxBurstIndex, a_hwlsyn_RxBurstNewIndex, sizeof a_hwlsyn_RxBurstIndex);
    v_hwlsyn_RxBurstNewIndexFlag = 0;
  }
  v_hwlsyn_RxBurstCounter = 0;
  v_hwlsyn_TxBlockCounter = 0;

  // The command bits of the frame.
  const u32 w2c = hwl_DpramPeek(0x2C) | static_cast<u32>(hwl_DpramPeek(0x2E)) << 16;
  hwl_DpramWrite32(0x2C, w2c & ~0x1Eu);
  clear_bits(0x18, 0x0001);
  clear_bits(0x14, 0x1800);
  clear_bits(0x16, 0x1800);
  clear_bits(0xDA, 0x0011);
  for (u32 o = 0x1C; o <= 0x2A; o += 2) hwl_DpramWrite(o, 0);

  if (v_hwlsyn_gprs_auto_dis_req != 0) {
    hwlrf2_2SetReducePaging(0);
    clear_bits(0x1A, 0x0001);
    v_hwlsyn_gprs_auto_dis_req = 0;
  }
  // A timing correction two frames ago: the audio device resynchronises.
  if (v_hwlsyn_AudioSyncCounter != 0 && --v_hwlsyn_AudioSyncCounter == 0) hwlaud3_0Ioctl(0, 0, HWLAUD_AUDIO_RESYNC, nullptr);
}

// ---- FINT1 ----------------------------------------------------------------------------------------
void hwlsyn1_1DpramLatch() {
  const u16 bits = static_cast<u16>(hw_read32(hwl_FruDsp(3)) & 0xFF);
  hwl_Trace({0x1703, 0x00FF, bits, hwl_Qbc()});
  v_hwlsyn_FruDsp3Saved = static_cast<u16>(v_hwlsyn_FruDsp3Saved | bits);
  if (bits != 0) {
    hw_write32(hwl_FruDsp(3), static_cast<u16>(~bits));
    hwl_Trace({0x1783, bits, hwl_Qbc()});
  }
  v_hwlsyn_FruDsp3OnPIO = 0;
  v_hwlsyn_LatchDone = 1;
  for (u32 i = 0; i < 8; ++i) a_hwlsyn_DpramSavedPower[i] = static_cast<s16>(hwl_DpramPeek(0xDC + 2 * i));
  for (u32 i = 0; i < 30; ++i) a_hwlsyn_DpramSavedNb[i] = static_cast<s16>(hwl_DpramPeek(0xFC + 2 * i));
}

// ---- the deep channels ------------------------------------------------------------------------------
namespace {
struct t_BandRange {
  u32 low;
  u32 high;
  u32 channel0;
};
// Downlink frequencies in 10 kHz.
constexpr t_BandRange kBands[HWLSYN_DEEP_ROWS] = {
    {93500, 95980, 93500},     // GSM 900
    {92120, 93480, 73020},     // extended GSM 900
    {180520, 187980, 170280},  // DCS 1800
    {193020, 198980, 182780},  // PCS 1900
    {86920, 89380, 84360},     // GSM 850
};
}  // namespace

void hwlsyn5_10InitDeepChannelLookUpTable() {
  const u32 sc = hw_read32(HWL_CGU_SCCON);
  u32 f = 1300 / (((sc >> 10) & 3u) + 1);
  f = f * (((sc >> 3) & 0x7Fu) + 1) / ((sc & 7u) + 1);
  f = f / (((sc >> 12) & 0xFu) + 1);
  for (auto& row : hwlsyn_deep_channel_table) {
    for (u16& e : row) e = 0xFFFF;
  }
  if (f == 0) return;
  for (u32 r = 0; r < HWLSYN_DEEP_ROWS; ++r) {
    const t_BandRange& b = kBands[r];
    u32 n = 0;
    // A row holds five channels: harmonics past the fifth are not recorded.
    auto record = [&](u32 channel) {
      if (n < HWLSYN_DEEP_ENTRIES) hwlsyn_deep_channel_table[r][n++] = static_cast<u16>(channel);
    };
    for (u32 m = (b.low / f + 1) * f; m <= b.high; m += f) {
      const u32 q = (m - b.channel0) / 20;
      const u32 rem = (m - b.channel0) % 20;
      if (rem <= 10) record(q);
      if (rem >= 10) record(q + 1);
    }
  }
}

// ---- start-up ------------------------------------------------------------------------------------------
namespace {
t_kidError hwlsyn5_4Dac2WhenDone(t_kidIORB* block) {
  block->pfnWhenDone = nullptr;
  return KID_OK;
}
}  // namespace

void hwlsyn1_0Init() {
  if (!hwl_WaitFlag(2, 0x0001)) {
    hwl_Fatal(kErrNotAcknowledged);
    return;
  }
  if (p_hwlgpm_EndPioCommandFunction != nullptr) {
    hwl_DpramWrite(0x04, static_cast<u16>(hwl_DpramPeek(0x04) & ~1u));
    const t_EndPioCommandFunction f = p_hwlgpm_EndPioCommandFunction;
    p_hwlgpm_EndPioCommandFunction = nullptr;
    f();
  }
  if (a_hwlsyn_ChannelCodecThresholds == nullptr) {
    a_hwlsyn_ChannelCodecThresholds = static_cast<u16*>(arena_alloc(ARENA_EXT_RAM, kThresholds * sizeof(u16), 8));
    a_hwlsyn_IrMemory = static_cast<u32*>(arena_alloc(ARENA_EXT_RAM, kIrWords * sizeof(u32), 8));
  }
  hwl_DspTransferBlock(2, kThresholds, 0x0500, bus_addr(a_hwlsyn_ChannelCodecThresholds));
  if (!hwl_DspCommandReady(kErrNotAcknowledged, kErrPortBusy)) return;
  if (!hwl_PioWrite(0x4001, 0xE701008D)) return;
  hwlsyn5_10InitDeepChannelLookUpTable();
  hwl_DpramWrite(0x4A, 0x80);
  hwl_DpramWrite32(0x4C, bus_addr(a_hwlsyn_IrMemory));
  hwl_DpramWrite32(0x6C, bus_addr(a_hwlsyn_IrMemory));
  v_hwlsyn_CtrlId = 0;
  clear_frame_counters();
  v_hwlsyn_RxBurstCounter = 0;
  v_hwlsyn_TxBlockCounter = 0;
  std::memset(a_hwlsyn_RxBurstIndex, 0, sizeof a_hwlsyn_RxBurstIndex);
  std::memset(a_hwlsyn_TxAlloc, 0, sizeof a_hwlsyn_TxAlloc);
  v_hwlsyn_MultiTxProgrammed = 0;
  v_hwlsyn_Dac2 = static_cast<u16>(hwl_CalDcxoTune() & 0x3FFF);
  std::memset(static_cast<void*>(&s_hwlsyn_Dac2Request), 0, sizeof s_hwlsyn_Dac2Request);
  s_hwlsyn_Dac2Request.pucDataStart = reinterpret_cast<u8*>(&v_hwlsyn_Dac2);
  s_hwlsyn_Dac2Request.pfnWhenDone = hwlsyn5_4Dac2WhenDone;
  (void)hwladm2_1Write(0, 7, &s_hwlsyn_Dac2Request);
  if (!hwl_WaitFlag(2, 0x0001)) hwl_Fatal(kErrNotAcknowledged);
}

void hwlsyn_InitData() {
  v_hwlsyn_LatchDone = 0;
  v_hwlsyn_FruDsp3Saved = 0;
  v_hwlsyn_FruDsp3OnPIO = 0;
  v_hwlsyn_FruDsp2Saved = 0;
  std::memset(&s_hwlsyn_RampData, 0, sizeof s_hwlsyn_RampData);
  std::memset(a_hwlsyn_TxAlloc, 0, sizeof a_hwlsyn_TxAlloc);
  std::memset(a_hwlsyn_TxAllocTableGmsk, 0, sizeof a_hwlsyn_TxAllocTableGmsk);
  std::memset(a_hwlsyn_TxAllocTableAb, 0, sizeof a_hwlsyn_TxAllocTableAb);
  std::memset(a_hwlsyn_TxAllocTable8Psk, 0, sizeof a_hwlsyn_TxAllocTable8Psk);
  v_hwlsyn_TxAllocWaitUsfResults = 0;
  v_hwlsyn_RampAction = 0;
  v_hwlsyn_MultiTxProgrammed = 0;
  v_hwlsyn_TxAbProgrammed = 0;
  v_hwlsyn_CtrlId = 0;
  v_hwlsyn_FramesCountSinceRedStart = 0;
  v_hwlsyn_gprs_auto_dis_req = 0;
  v_hwlsyn_AudioSyncCounter = 0;
  v_hwlsyn_T2 = 0;
  v_hwlsyn_RxBurstNewIndexFlag = 0;
  a_hwlsyn_IrMemory = nullptr;
  a_hwlsyn_ChannelCodecThresholds = nullptr;
  hwlsyn_InitCtrlData();
  hwlaud_InitData();
}
