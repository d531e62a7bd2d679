// The ADC/DAC manager (see hwlayer/hwladm.h).
//
// The queues link the callers' blocks through their chain field (the blocks never reach a
// driver). Channel slot 5 is the during-transmission measurement of channel 0, slot 7 the
// DAC. Queue changes and scans run with the scheduler locked (from a task) at interrupt
// priority level 9, so that the serial link's completions do not cut into them.
#include <cstring>

#include "drivers/dpw.h"
#include "hwl_internal.h"
#include "hwlayer/hwladm.h"
#include "hwlayer/hwlcsl.h"
#include "kernel/rtk.h"
#include "startup/din_int.h"

namespace {

constexpr u32 kSlots = 8;
constexpr u32 kDuringTx = 5;
constexpr u32 kSleepBit = 1u << 4;   // a conversion is pending: no deep sleep
constexpr u32 kErrUnexpected = 0xED030200;
constexpr u32 kErrSlotType = 0xED050000;
constexpr u32 kNoTxFrame = 0x7000000;

struct t_Fifo {
  t_kidIORB* head;
  t_kidIORB* tail;
};

struct t_hwladm_GPADCParam {
  u32 v_StopMeasurement;
  u32 v_StartMeasurement;
};

t_Fifo s_hwladm_NoConstraintFifo;
t_Fifo s_hwladm_FarFromTXFifo;
t_Fifo s_hwladm_DuringTXFifo;
t_kidIORB* a_hwladm_PendingRequest[kSlots];   // the caller's block in flight per slot
u8 a_hwladm_EndOfTreatmentFlag[kSlots];       // conversion started, result to read
t_hwlcsl_IORB a_hwladm_hwlcslSaved_IORB[kSlots];
t_hwlcsl_IORB a_hwladm_Command_IORB[kSlots];  // the command write per slot
u32 a_hwladm_SavedWord[kSlots];
u32 a_hwladm_BAICommand[kSlots][2];
constexpr t_hwladm_GPADCParam a_hwladm_GPADCCommand = {hwlcsl_Word(HWLADM_REG_COMMAND, 0x80),
                                                       hwlcsl_Word(HWLADM_REG_COMMAND, 0xA0)};
constexpr u8 a_hwladm_BAIRegisterAddress[kSlots] = {59, 60, 61, 62, 0, HWLADM_REG_TX_RESULT, 0, 0};
u8 v_hwladm_ReadRequestOnGoing = 0;
u8 v_hwladm_ReadCSLRequested = 0;
u8 v_hwladm_GpadcReadyFlag = 0;
u8 v_hwladm_TXinFrame = 0;
u8 v_hwladm_save_pwr = 0;
u8 v_hwladm_burst_pwr = 0;
u8 v_hwladm_Trig = 0;
u32 v_hwladm_FrameCount = 0;
u32 v_hwladm_FrameCountTx = kNoTxFrame;
u8 v_hwladm_ADC1ADelayResetToDo = 0;
u32 v_hwladm_ADC1ADelayResetValue = 0;
t_hwlcsl_IORB s_hwladm_IORB_ReadGpadcReadyFlag;
u32 v_hwladm_StatusWord = 0;
t_hwlcsl_IORB s_hwladm_IORB_ADC1ADelayReset;
t_hwlcsl_IORB s_hwladm_IORB_Init;
u32 v_hwladm_InitWord = 0;

// ---- regions ----------------------------------------------------------------------------------------
bool in_interrupt() { return hw_read8(HWL_INTC_LEVEL) != 7; }

struct Region {
  bool region;
  u32 level;
  Region() : region(!in_interrupt()), level(0) {
    if (region) RtkEnterRegion();
    level = din2_112ChangePriorityInterrupt(HWL_SRC_CSL);
  }
  ~Region() {
    din2_113RestorePriorityBeforeInterrupt(level);
    if (region) RtkLeaveRegion();
  }
};

void push(t_Fifo& q, t_kidIORB* b) {
  b->ptIORBChain = nullptr;
  if (q.tail == nullptr) {
    q.head = b;
  } else {
    q.tail->ptIORBChain = b;
  }
  q.tail = b;
}

void unlink(t_Fifo& q, t_kidIORB* prev, t_kidIORB* b) {
  if (prev == nullptr) {
    q.head = b->ptIORBChain;
  } else {
    prev->ptIORBChain = b->ptIORBChain;
  }
  if (q.tail == b) q.tail = prev;
  b->ptIORBChain = nullptr;
}

u32 slot_of(const t_Fifo& q, const t_kidIORB* b) {
  return &q == &s_hwladm_DuringTXFifo && b->ucParam1 == 0 ? kDuringTx : b->ucParam1;
}

// ---- completions --------------------------------------------------------------------------------------
void hwladm4_2GenericCallback(t_hwlcsl_IORB*) {}

void intermediate_done(t_hwlcsl_IORB* r) { a_hwladm_EndOfTreatmentFlag[r->v_param] = 1; }

void adc_done(t_hwlcsl_IORB* r) {
  const u32 slot = r->v_param;
  t_kidIORB* b = a_hwladm_PendingRequest[slot];
  const u16 value = static_cast<u16>((a_hwladm_SavedWord[slot] >> 6) & 0xFFF);
  hwl_Trace({0x2898, static_cast<u16>(slot), value});
  hwl_Trace({0x292A, value});
  a_hwladm_PendingRequest[slot] = nullptr;
  if (b != nullptr) {
    std::memcpy(b->pucDataStart, &value, sizeof value);
    if (slot == kDuringTx) {
      b->ucSpare = v_hwladm_burst_pwr;
      v_hwladm_ADC1ADelayResetValue = hwlcsl_Word(HWLADM_REG_ADC_DELAY, 0xFFF);
      v_hwladm_ADC1ADelayResetToDo = 1;
    }
    if (b->pfnWhenDone != nullptr) b->pfnWhenDone(b);
  }
  v_hwladm_ReadRequestOnGoing = 0;
  if (slot != kDuringTx) dpw_ClearSleepBits(kSleepBit);
}

void dac_done(t_hwlcsl_IORB*) {
  t_kidIORB* b = a_hwladm_PendingRequest[HWLADM_DAC];
  hwl_Trace({0x2898, static_cast<u16>(HWLADM_DAC), 0});
  a_hwladm_PendingRequest[HWLADM_DAC] = nullptr;
  if (b != nullptr && b->pfnWhenDone != nullptr) b->pfnWhenDone(b);
}

void ready_done(t_hwlcsl_IORB*) {
  v_hwladm_GpadcReadyFlag = (v_hwladm_StatusWord & (1u << 12)) != 0 ? 1 : 0;
  hwl_Trace({0x29AA, v_hwladm_GpadcReadyFlag});
}

// ---- preparation and sending ------------------------------------------------------------------------------
void hwladm3_1PrepareHWLCSL_IORB(u32 slot, t_kidIORB* b) {
  t_hwlcsl_IORB& w = a_hwladm_Command_IORB[slot];
  t_hwlcsl_IORB& r = a_hwladm_hwlcslSaved_IORB[slot];
  if (slot == kDuringTx) {
    a_hwladm_BAICommand[slot][0] = hwlcsl_Word(HWLADM_REG_ADC_DELAY, hwl_CalAdc1aDelay());
    w = t_hwlcsl_IORB{intermediate_done, a_hwladm_BAICommand[slot], kDuringTx, 1, HWLCSL_WRITE, 0};
    a_hwladm_SavedWord[slot] = HWLADM_REG_TX_RESULT;
    r = t_hwlcsl_IORB{adc_done, &a_hwladm_SavedWord[slot], kDuringTx, 1, HWLCSL_READ, 0};
  } else if (slot < HWLADM_CHANNELS) {
    a_hwladm_BAICommand[slot][0] = a_hwladm_GPADCCommand.v_StopMeasurement;
    a_hwladm_BAICommand[slot][1] = a_hwladm_GPADCCommand.v_StartMeasurement;
    w = t_hwlcsl_IORB{intermediate_done, a_hwladm_BAICommand[slot], slot, 2, HWLCSL_WRITE, 0};
    a_hwladm_SavedWord[slot] = a_hwladm_BAIRegisterAddress[slot];
    r = t_hwlcsl_IORB{adc_done, &a_hwladm_SavedWord[slot], slot, 1, HWLCSL_READ, 0};
  } else {
    u16 value = 0;
    std::memcpy(&value, b->pucDataStart, sizeof value);
    a_hwladm_BAICommand[slot][0] = hwlcsl_Word(HWLADM_REG_DAC, value);
    w = t_hwlcsl_IORB{dac_done, a_hwladm_BAICommand[slot], slot, 1, HWLCSL_WRITE, 0};
  }
}

void hwladm3_2SendIORB(u32 slot) {
  t_hwlcsl_IORB& w = a_hwladm_Command_IORB[slot];
  if (w.v_direction != HWLCSL_WRITE) {
    hwl_Trace({0x2958, w.v_direction});
    hwl_Fatal(kErrUnexpected);
    return;
  }
  if (slot == kDuringTx) {
    v_hwladm_FrameCount = 0;
    v_hwladm_Trig = 1;
    v_hwladm_FrameCountTx = kNoTxFrame;
    v_hwladm_save_pwr = 1;
  } else if (slot < HWLADM_CHANNELS) {
    dpw_SetSleepBits(kSleepBit);
  }
  hwlcsl2_0Write(&w);
}

void hwladm5_1ScanFifo(t_Fifo& q) {
  Region region;
  for (;;) {
    t_kidIORB* prev = nullptr;
    t_kidIORB* b = q.head;
    while (b != nullptr && a_hwladm_PendingRequest[slot_of(q, b)] != nullptr) {
      prev = b;
      b = b->ptIORBChain;
    }
    if (b == nullptr) return;
    const u32 slot = slot_of(q, b);
    unlink(q, prev, b);
    a_hwladm_PendingRequest[slot] = b;
    hwladm3_1PrepareHWLCSL_IORB(slot, b);
    hwladm3_2SendIORB(slot);
  }
}

}  // namespace

// ---- entries --------------------------------------------------------------------------------------------
void hwladm1_1InitFifos() {
  s_hwladm_NoConstraintFifo = {};
  s_hwladm_FarFromTXFifo = {};
  s_hwladm_DuringTXFifo = {};
}

void hwladm1_0Init() {
  v_hwladm_InitWord = a_hwladm_GPADCCommand.v_StopMeasurement;
  s_hwladm_IORB_Init = t_hwlcsl_IORB{hwladm4_2GenericCallback, &v_hwladm_InitWord, 0, 1, HWLCSL_WRITE, 0};
  hwlcsl2_0Write(&s_hwladm_IORB_Init);
  v_hwladm_ReadRequestOnGoing = 0;
}

u32 hwladm2_0Read(u32, u32 channel, t_kidIORB* request) {
  if (channel >= HWLADM_CHANNELS || request == nullptr) return 1;
  const u16 constraint = request->usParam0;
  request->ucParam1 = static_cast<u8>(channel);
  hwl_Trace({0x0E0B, static_cast<u16>(channel), constraint});
  hwl_Log(0x10B, 0);
  if (channel == 0) {
    if (constraint == HWLADM_NEXT_SLOT) {
      Region region;
      push(s_hwladm_FarFromTXFifo, request);
      return 0;
    }
    if (constraint == HWLADM_BURST) {
      {
        Region region;
        push(s_hwladm_DuringTXFifo, request);
      }
      hwladm5_1ScanFifo(s_hwladm_DuringTXFifo);
      return 0;
    }
    return 3;
  }
  if (constraint != HWLADM_AT_ONCE) return 3;
  {
    Region region;
    push(s_hwladm_NoConstraintFifo, request);
  }
  if (v_hwladm_ReadRequestOnGoing == 0) hwladm5_1ScanFifo(s_hwladm_NoConstraintFifo);
  hwl_Trace({0x2981, static_cast<u16>(channel)});
  return 0;
}

u32 hwladm2_1Write(u32, u32 channel, t_kidIORB* request) {
  if (channel != HWLADM_DAC || request == nullptr) return 2;
  request->ucParam1 = static_cast<u8>(channel);
  hwl_Trace({0x2890, static_cast<u16>(channel)});
  hwl_Log(0x10C, 0);
  {
    Region region;
    push(s_hwladm_NoConstraintFifo, request);
  }
  if (v_hwladm_ReadRequestOnGoing == 0) hwladm5_1ScanFifo(s_hwladm_NoConstraintFifo);
  return 0;
}

void hwladm3_3Frame0Treatment() {
  ++v_hwladm_FrameCount;
  if (v_hwladm_TXinFrame != 0 && a_hwladm_EndOfTreatmentFlag[kDuringTx] != 0 && v_hwladm_Trig != 0) {
    v_hwladm_FrameCountTx = v_hwladm_FrameCount;
    v_hwladm_Trig = 0;
  }
  if (v_hwladm_ReadRequestOnGoing == 0) {
    hwladm5_1ScanFifo(s_hwladm_NoConstraintFifo);
    if (v_hwladm_TXinFrame == 0) hwladm5_1ScanFifo(s_hwladm_FarFromTXFifo);
  }
  if (a_hwladm_EndOfTreatmentFlag[kDuringTx] != 0 && v_hwladm_FrameCount == v_hwladm_FrameCountTx + 1) {
    a_hwladm_EndOfTreatmentFlag[kDuringTx] = 0;
    hwlcsl2_1Read(&a_hwladm_hwlcslSaved_IORB[kDuringTx]);
  }
}

void hwladm5_0ReceiveFrameAllocation(const u8 types[4], const u8 levels[4]) {
  v_hwladm_TXinFrame = 0;
  s32 first = -1;
  for (u32 s = 0; s < 4; ++s) {
    if (types[s] > 3) {
      hwl_Trace({0x2958, types[s]});
      hwl_Fatal(kErrSlotType);
      return;
    }
    if (types[s] != 0) {
      v_hwladm_TXinFrame = 1;
      if (first < 0) first = static_cast<s32>(s);
    }
  }
  if (v_hwladm_save_pwr != 0 && first >= 0) {
    v_hwladm_burst_pwr = levels[first];
    v_hwladm_save_pwr = 0;
  }
}

void hwladm5_3EndOfRead() {
  u8 started = 0;
  for (u32 c = 0; c < HWLADM_CHANNELS; ++c) started = static_cast<u8>(started + (a_hwladm_EndOfTreatmentFlag[c] != 0 ? 1 : 0));
  v_hwladm_ReadCSLRequested = started;
  if (started != 0) {
    v_hwladm_ReadRequestOnGoing = 1;
    if (v_hwladm_GpadcReadyFlag != 0) {
      v_hwladm_GpadcReadyFlag = 0;
      for (u32 c = 0; c < HWLADM_CHANNELS; ++c) {
        if (a_hwladm_EndOfTreatmentFlag[c] == 0) continue;
        a_hwladm_EndOfTreatmentFlag[c] = 0;
        hwlcsl2_1Read(&a_hwladm_hwlcslSaved_IORB[c]);
      }
      v_hwladm_ReadCSLRequested = 0;
    } else {
      v_hwladm_StatusWord = HWLADM_REG_STATUS;
      s_hwladm_IORB_ReadGpadcReadyFlag = t_hwlcsl_IORB{ready_done, &v_hwladm_StatusWord, 0, 1, HWLCSL_READ, 0};
      hwlcsl2_1Read(&s_hwladm_IORB_ReadGpadcReadyFlag);
    }
  }
  if (v_hwladm_ADC1ADelayResetToDo != 0) {
    s_hwladm_IORB_ADC1ADelayReset = t_hwlcsl_IORB{hwladm4_2GenericCallback, &v_hwladm_ADC1ADelayResetValue, 0, 1, HWLCSL_WRITE, 0};
    hwlcsl2_0Write(&s_hwladm_IORB_ADC1ADelayReset);
    v_hwladm_ADC1ADelayResetToDo = 0;
  }
}

void hwladm_InitData() {
  hwladm1_1InitFifos();
  std::memset(a_hwladm_PendingRequest, 0, sizeof a_hwladm_PendingRequest);
  std::memset(a_hwladm_EndOfTreatmentFlag, 0, sizeof a_hwladm_EndOfTreatmentFlag);
  v_hwladm_ReadRequestOnGoing = 0;
  v_hwladm_ReadCSLRequested = 0;
  v_hwladm_GpadcReadyFlag = 0;
  v_hwladm_TXinFrame = 0;
  v_hwladm_save_pwr = 0;
  v_hwladm_burst_pwr = 0;
  v_hwladm_Trig = 0;
  v_hwladm_FrameCount = 0;
  v_hwladm_FrameCountTx = kNoTxFrame;
  v_hwladm_ADC1ADelayResetToDo = 0;
}
