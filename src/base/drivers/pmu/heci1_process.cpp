// HECI (see pmu/heci.h).
//
//   s_heci_Idle (the only state):
//     0x4B00 heci1_0WriteAndProduceSem      0x4B08 heci1_1ReadAndProduceSem
//     0x4B10 heci1_7EnableAndProduceSem     0x4B18 heci1_8DisableAndProduceSem
//     0x4B20 heci1_10ModifyBitAndProduceSem event heci1_4InterruptIndication
//     0x4B36 heci0_35SendPhoneOpenCloseDetectionMessage
//     0x4B2B heci0_34PhoneOpenCloseTreatment
//     0x4B4E heci0_36SendPhoneOpenCloseInitStatusMessage
//     anything else heci1_99ErrorMngt (non-fatal 0x2E016300)
#include <cstring>

#include "apps_media/mp.h"
#include "audio/gaudio.h"
#include "drivers/kid.h"
#include "drivers/pins.h"
#include "i2c/hi2c.h"
#include "init/defense.h"
#include "init/din_status.h"
#include "keypad/hkbd.h"
#include "mmi_core/lk.h"
#include "pmu/heci.h"
#include "startup/din_int.h"
#include "trace/trace.h"

u8 v_heci_InterruptMaskRegisterCopy[4];
t_heci_Treatment v_heci_InterruptTreatmentFunction[32];
u8 v_heci_OpenCloseLastSent = 255;
u8 v_heci_TestJigMode = 0;

// Debug records, read from RAM images.
u32 tReadPMUInterrupt[1024][2];
u32 Next_ReadPMUInterrupt_Position = 0;
u32 tPMUFunc[1024][3];
u32 v_heci_tPMUFuncIndex = 0;
u32 gv2ndInterruptStatusRegister = 0;
u32 gv2ndInterruptCnt = 0;
u32 gv2ndInterruptCntTime[100];
u32 v_heci_dbg_PMU_IT_Buffer[256];
u32 v_heci_dbg_PMU_IT_Buffer_count = 0;
u32 v_heci_PMUhappenInterruptCount = 0;

namespace {
struct Target {
  u8 address;
  bool has_register;
  u8 reg;
};
Target target_of(u8 reg);
constexpr u32 kAttempts = 2;
}  // namespace

bool heci1_2ReadAccess(u8 reg, u8* destination, u8 length) {
  const Target t = target_of(reg);
  u8 r = t.reg;
  u8* p = &r;
  for (u32 attempt = 0; attempt < kAttempts; ++attempt) {
    u8 result = 1;
    if (t.has_register) hi2c3_1SendWriteReq(HECI_I2C_SEMAPHORE, HECI_PROCESS, t.address, 1, &p, &result);
    if (result != 1) continue;
    hi2c3_0SendReadReq(HECI_I2C_SEMAPHORE, HECI_PROCESS, t.address, length, destination, &result);
    if (result == 1) return true;
  }
  return false;
}


namespace {

constexpr u32 kOpenCloseLine = 8;
constexpr u32 kChipLine = 3;
constexpr u32 kExtintGroup = 1;
constexpr s32 kDeviceOpen = 4;
constexpr s32 kDeviceClosed = -5;

u8 v_heci_TaskNumber = 0;
u8 v_heci_OpenCloseStatus = 0;

// ---- bus access ------------------------------------------------------------------------------------
Target target_of(u8 reg) {
  if (reg >= 8 && reg <= 11) return {HECI_CLOCK_CHIP_ADDRESS, true, static_cast<u8>(reg - 8)};
  if (reg >= 12 && reg <= 15) return {HECI_CLOCK_CHIP_ADDRESS, true, static_cast<u8>(reg - 4)};
  if (reg == HECI_RAW_DEVICE) return {HECI_RAW_DEVICE, false, 0};
  return {HECI_PMU_ADDRESS, true, reg};
}

bool heci1_3WriteAccess(u8 reg, const u8* data, u8 length) {
  const Target t = target_of(reg);
  u8 bytes[258];
  u32 n = 0;
  if (t.has_register) bytes[n++] = t.reg;
  std::memcpy(bytes + n, data, length);
  n += length;
  u8* p = bytes;
  for (u32 attempt = 0; attempt < kAttempts; ++attempt) {
    u8 result = 0;
    hi2c3_1SendWriteReq(HECI_I2C_SEMAPHORE, HECI_PROCESS, t.address, n, &p, &result);
    if (result == 1) return true;
  }
  return false;
}

void produce(t_SemaphoreId sem) { RtkSemProduce(sem); }

u32 word_of(const u8 b[4]) { return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<u32>(b[3]) << 24); }

bool write_masks() { return heci1_3WriteAccess(HECI_REG_MASK, v_heci_InterruptMaskRegisterCopy, 4); }

// ---- treatments ----------------------------------------------------------------------------------
void heci0_7CallInterruptTreatmentFunction(u32 status) {
  u8 b3 = static_cast<u8>(status >> 24);
  u8 b2 = static_cast<u8>(status >> 16);
  if (b3 >= 0xC0) b3 &= 0x3F;
  if ((b2 & 0x21) == 0x21) b2 &= static_cast<u8>(~0x20);
  status = (status & 0x0000FFFF) | (static_cast<u32>(b2) << 16) | (static_cast<u32>(b3) << 24);
  for (u32 n = 0; n < 32; ++n) {
    if ((status & (1u << n)) == 0) continue;
    const u32 i = v_heci_tPMUFuncIndex++ % 1024;
    tPMUFunc[i][0] = Rtk80_14GetTickCounterValue();
    tPMUFunc[i][1] = n;
    if (v_heci_InterruptTreatmentFunction[n] != nullptr) v_heci_InterruptTreatmentFunction[n]();
    tPMUFunc[i][2] = Rtk80_14GetTickCounterValue();
  }
  v_heci_dbg_PMU_IT_Buffer[v_heci_dbg_PMU_IT_Buffer_count++ % 256] = status;
}

u32 enabled_bits(u32 status) { return status & ~word_of(v_heci_InterruptMaskRegisterCopy); }

// ---- handlers -----------------------------------------------------------------------------------------
const t_OperationDescriptor* heci1_0WriteAndProduceSem(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_heci_RegisterReq*>(obj->u_ReceivedObj.p_MessageAddress);
  if (!heci1_3WriteAccess(m->v_FirstRegister, m->p_Data, m->v_Length)) {
    din3_0GeneralDefense(DIN_NON_FATAL, HECI_ERR_WRITE, 0, 0);
  }
  produce(m->v_Semaphore);
  return nullptr;
}

const t_OperationDescriptor* heci1_1ReadAndProduceSem(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_heci_RegisterReq*>(obj->u_ReceivedObj.p_MessageAddress);
  u8 buffer[256];
  if (heci1_2ReadAccess(m->v_FirstRegister, buffer, m->v_Length)) {
    std::memcpy(m->p_Data, buffer, m->v_Length);
  } else {
    din3_0GeneralDefense(DIN_NON_FATAL, HECI_ERR_READ, 0, 0);
  }
  produce(m->v_Semaphore);
  return nullptr;
}

const t_OperationDescriptor* heci1_10ModifyBitAndProduceSem(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_heci_ModifyReq*>(obj->u_ReceivedObj.p_MessageAddress);
  u8 value = 0;
  if (!heci1_2ReadAccess(m->v_Register, &value, 1)) {
    din3_0GeneralDefense(DIN_NON_FATAL, HECI_ERR_MODIFY_READ, 0, 0);
  } else {
    value = m->v_Set != 0 ? static_cast<u8>(value | m->v_Mask) : static_cast<u8>(value & ~m->v_Mask);
    if (!heci1_3WriteAccess(m->v_Register, &value, 1)) din3_0GeneralDefense(DIN_NON_FATAL, HECI_ERR_MODIFY_WRITE, 0, 0);
  }
  produce(m->v_Semaphore);
  return nullptr;
}

const t_OperationDescriptor* heci1_8DisableAndProduceSem(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_heci_InterruptReq*>(obj->u_ReceivedObj.p_MessageAddress);
  for (u32 k = 0; k < 4; ++k) v_heci_InterruptMaskRegisterCopy[k] |= static_cast<u8>(m->v_Mask >> (8 * k));
  if (!write_masks()) din3_0GeneralDefense(DIN_NON_FATAL, HECI_ERR_DISABLE_WRITE, 0, 0);
  produce(m->v_Semaphore);
  return nullptr;
}

const t_OperationDescriptor* heci1_7EnableAndProduceSem(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_heci_InterruptReq*>(obj->u_ReceivedObj.p_MessageAddress);
  u8 status[4] = {0, 0, 0, 0};
  if (!heci1_2ReadAccess(HECI_REG_STATUS, status, 4)) din3_0GeneralDefense(DIN_NON_FATAL, HECI_ERR_ENABLE_READ, 0, 0);
  for (u32 k = 0; k < 4; ++k) v_heci_InterruptMaskRegisterCopy[k] &= static_cast<u8>(~(m->v_Mask >> (8 * k)));
  if (!write_masks()) din3_0GeneralDefense(DIN_NON_FATAL, HECI_ERR_ENABLE_WRITE, 0, 0);
  const t_SemaphoreId sem = m->v_Semaphore;
  // Interrupts that were pending are served now: reading the status cleared them.
  const u32 pending = enabled_bits(word_of(status));
  if (pending != 0) heci0_7CallInterruptTreatmentFunction(pending);
  produce(sem);
  return nullptr;
}

const t_OperationDescriptor* heci1_4InterruptIndication(t_FsmObject* obj) {
  if (obj->v_TypeOfObj != RTK_OBJ_EVENT) {
    din3_0GeneralDefense(DIN_NON_FATAL, HECI_ERR_EVENT_KIND, 0, 0);
    return nullptr;
  }
  RtkClearEvents(1u << 0);
  u8 first[4] = {0, 0, 0, 0};
  u8 second[4] = {0, 0, 0, 0};
  if (!heci1_2ReadAccess(HECI_REG_STATUS, first, 4) || !heci1_2ReadAccess(HECI_REG_STATUS, second, 4)) {
    din3_0GeneralDefense(DIN_NON_FATAL, HECI_ERR_EVENT_READ, 0, 0);
  }
  u32 status = word_of(first);
  const u32 again = word_of(second);
  if (again != 0) {
    if (gv2ndInterruptCnt >= 100) gv2ndInterruptCnt = 0;
    gv2ndInterruptCntTime[gv2ndInterruptCnt++] = Rtk80_14GetTickCounterValue();
    gv2ndInterruptStatusRegister = again;
    status |= again;
  }
  const u32 i = Next_ReadPMUInterrupt_Position++ % 1024;
  tReadPMUInterrupt[i][0] = Rtk80_14GetTickCounterValue();
  tReadPMUInterrupt[i][1] = status;
  status = enabled_bits(status);
  if (status != 0) heci0_7CallInterruptTreatmentFunction(status);
  return nullptr;
}

// ---- phone open and closed ----------------------------------------------------------------------
u8 slide_level() { return kid3_04Ioctl(EXTINT, kOpenCloseLine, 7, 0) == GPIO_HIGH ? 1 : 0; }

void send_indication(t_OperationType op) {
  Rtk05_2SendMsgToProcess(HECI_PROCESS, HECI_MMI_PROCESS, op, RtkGetMemory(sizeof(t_MsgHeader)));
  if (op == HECI_PHONE_OPENED_IND && (v_hdkb_u8Flags & 1) != 0) {
    Rtk05_2SendMsgToProcess(HECI_PROCESS, HECI_RR_PROCESS, op, RtkGetMemory(sizeof(t_MsgHeader)));
  }
}

const t_OperationDescriptor* heci0_36SendPhoneOpenCloseInitStatusMessage(t_FsmObject*) {
  v_heci_OpenCloseStatus = slide_level();
  v_heci_OpenCloseLastSent = v_heci_OpenCloseStatus;
  send_indication(v_heci_OpenCloseStatus != 0 ? HECI_PHONE_OPENED_IND : HECI_PHONE_CLOSED_IND);
  gaudio5_4UpdateDeviceState(v_heci_OpenCloseStatus != 0 ? kDeviceOpen : kDeviceClosed);
  return nullptr;
}

u32 ms_to_ticks(u32 ms) { return (ms * 1000 / 4615) / 2 + 1; }

const t_OperationDescriptor* heci0_34PhoneOpenCloseTreatment(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_heci_OpenCloseInd*>(obj->u_ReceivedObj.p_MessageAddress);
  if (slide_level() != v_heci_OpenCloseStatus) {
    v_heci_OpenCloseStatus = v_heci_OpenCloseLastSent;
    return nullptr;
  }
  u32 ms = 100;
  if (m->v_Open == 0 && (mp_isMusicPlayer() != 0 || mp3_isBGMPlaying() != 0) && mp_isPlaying() != 0) {
    ms = mp3_isAVHeadSet() != 0 ? 400 : 250;
  }
  RtkStopTimer(HECI_DEBOUNCE_TIMER);
  RtkStartTimer(HECI_DEBOUNCE_TIMER, v_heci_TaskNumber, ms_to_ticks(ms), 0, 0);
  return nullptr;
}

const t_OperationDescriptor* heci0_35SendPhoneOpenCloseDetectionMessage(t_FsmObject*) {
  const u8 level = slide_level();
  if (level != v_heci_OpenCloseStatus) {
    v_heci_OpenCloseStatus = v_heci_OpenCloseLastSent;
    return nullptr;
  }
  if (level != 0 && v_heci_OpenCloseLastSent != 1) {
    v_heci_OpenCloseLastSent = 1;
    send_indication(HECI_PHONE_OPENED_IND);
    gaudio5_4UpdateDeviceState(kDeviceOpen);
  } else if (level == 0 && v_heci_OpenCloseLastSent != 0) {
    v_heci_OpenCloseLastSent = 0;
    send_indication(HECI_PHONE_CLOSED_IND);
    gaudio5_4UpdateDeviceState(kDeviceClosed);
    lkoem11_SoundStop();
    // Leaving the battery debug screen joins with the engineering screens.
  } else if ((s_din_InitStatus & DIN_STATUS_TAT_MODE) == 0) {
    din3_0GeneralDefense(DIN_NON_FATAL, level != 0 ? HECI_ERR_OPEN_UNCHANGED : HECI_ERR_CLOSED_UNCHANGED, 0, 0);
  }
  return nullptr;
}

const t_OperationDescriptor* heci1_99ErrorMngt(t_FsmObject* obj) {
  tra1_3trace(HECI_PROCESS, "unexpected operation 0x%04X", RtkObjectOperation(obj));
  din3_0GeneralDefense(DIN_NON_FATAL, HECI_ERR_UNEXPECTED, 0, 0);
  return nullptr;
}

// ---- interrupt routines (external-interrupt lines) ------------------------------------------------
void heci0_29InterruptFct() {
  ++v_heci_PMUhappenInterruptCount;
  RtkSetEvent(v_heci_TaskNumber, 0);
}

void heci0_33PhoneOpenCloseDetectionInterruptFct() {
  v_heci_OpenCloseStatus = slide_level();
  // The AT server's report of the slide to the PC joins with the AT server's test mode.
  if (v_heci_TestJigMode != 0) return;
  auto* m = static_cast<t_heci_OpenCloseInd*>(RtkGetMemory(sizeof(t_heci_OpenCloseInd)));
  m->v_Open = v_heci_OpenCloseStatus;
  Rtk05_2SendMsgToProcess(HECI_PROCESS, HECI_PROCESS, HECI_OPEN_CLOSE_IND, m);
}

// ---- requests from the callers' tasks -------------------------------------------------------------------
template <class T>
T* new_request() {
  auto* m = static_cast<T*>(RtkGetMemory(sizeof(T)));
  std::memset(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), 0, sizeof(T) - sizeof(t_MsgHeader));
  return m;
}

void send_and_wait(t_ProcessName requester, t_OperationType op, void* m, t_SemaphoreId sem) {
  Rtk05_2SendMsgToProcess(requester, HECI_PROCESS, op, m);
  RtkSemConsume(sem);
}

}  // namespace

const t_OperationDescriptor s_heci_Idle[] = {
    RTK_FSM_ROW(heci1_0WriteAndProduceSem, nullptr, HECI_WRITE_REQ),
    RTK_FSM_ROW(heci1_1ReadAndProduceSem, nullptr, HECI_READ_REQ),
    RTK_FSM_ROW(heci1_7EnableAndProduceSem, nullptr, HECI_ENABLE_REQ),
    RTK_FSM_ROW(heci1_8DisableAndProduceSem, nullptr, HECI_DISABLE_REQ),
    RTK_FSM_ROW(heci1_10ModifyBitAndProduceSem, nullptr, HECI_MODIFY_REQ),
    RTK_FSM_ROW(heci1_4InterruptIndication, nullptr, HECI_EVENT_OP),
    RTK_FSM_ROW(heci0_35SendPhoneOpenCloseDetectionMessage, nullptr, HECI_DEBOUNCE_TIMER_OP),
    RTK_FSM_ROW(heci0_34PhoneOpenCloseTreatment, nullptr, HECI_OPEN_CLOSE_IND),
    RTK_FSM_ROW(heci0_36SendPhoneOpenCloseInitStatusMessage, nullptr, HECI_INIT_REPORT_TIMER_OP),
    RTK_FSM_ROW(heci1_99ErrorMngt, nullptr, RTK_OP_DEFAULT),
};

namespace {
constexpr t_NameRow a_heci_OperationNames[] = {
    {HECI_WRITE_REQ, "HECI_WRITE_REQ"},
    {HECI_READ_REQ, "HECI_READ_REQ"},
    {HECI_ENABLE_REQ, "HECI_ENABLE_REQ"},
    {HECI_DISABLE_REQ, "HECI_DISABLE_REQ"},
    {HECI_MODIFY_REQ, "HECI_MODIFY_REQ"},
    {HECI_OPEN_CLOSE_IND, "HECI_OPEN_CLOSE_IND"},
    {HECI_DEBOUNCE_TIMER_OP, "HECI_DEBOUNCE_TIMER"},
    {HECI_PHONE_OPENED_IND, "HECI_PHONE_OPENED_IND"},
    {HECI_PHONE_CLOSED_IND, "HECI_PHONE_CLOSED_IND"},
    {HECI_INIT_REPORT_TIMER_OP, "HECI_INIT_REPORT_TIMER"},
    {HECI_EVENT_OP, "HECI_CHIP_EVENT"},
};
constexpr t_StateName a_heci_StateNames[] = {{s_heci_Idle, "s_heci_Idle"}};
}  // namespace
const t_ProcessNames s_NAMES_HECI = {"HECI", a_heci_StateNames, a_heci_OperationNames, {}};

void heci_InitData() {
  for (u8& b : v_heci_InterruptMaskRegisterCopy) b = 0xFF;
  for (t_heci_Treatment& t : v_heci_InterruptTreatmentFunction) t = nullptr;
  v_heci_OpenCloseLastSent = 255;
  v_heci_OpenCloseStatus = 0;
  v_heci_TaskNumber = 0;
  v_heci_TestJigMode = 0;
  Next_ReadPMUInterrupt_Position = 0;
  v_heci_tPMUFuncIndex = 0;
  gv2ndInterruptCnt = 0;
  gv2ndInterruptStatusRegister = 0;
  v_heci_dbg_PMU_IT_Buffer_count = 0;
  v_heci_PMUhappenInterruptCount = 0;
}

void heci1_6WriteRegister(t_SemaphoreId sem, t_ProcessName requester, u8 first, const u8* data, u8 length) {
  auto* m = new_request<t_heci_RegisterReq>();
  m->p_Data = const_cast<u8*>(data);
  m->v_Semaphore = sem;
  m->v_FirstRegister = first;
  m->v_Length = length;
  send_and_wait(requester, HECI_WRITE_REQ, m, sem);
}

void heci1_5ReadRegister(t_SemaphoreId sem, t_ProcessName requester, u8 first, u8* destination, u8 length) {
  auto* m = new_request<t_heci_RegisterReq>();
  m->p_Data = destination;
  m->v_Semaphore = sem;
  m->v_FirstRegister = first;
  m->v_Length = length;
  send_and_wait(requester, HECI_READ_REQ, m, sem);
}

void heci1_9ModifyBitRegister(t_SemaphoreId sem, t_ProcessName requester, u8 reg, u8 mask, u8 set) {
  auto* m = new_request<t_heci_ModifyReq>();
  m->v_Semaphore = sem;
  m->v_Register = reg;
  m->v_Mask = mask;
  m->v_Set = set;
  send_and_wait(requester, HECI_MODIFY_REQ, m, sem);
}

void heci0_1EnableInterrupt(t_SemaphoreId sem, t_ProcessName requester, u32 mask) {
  auto* m = new_request<t_heci_InterruptReq>();
  m->v_Mask = mask;
  m->v_Semaphore = sem;
  send_and_wait(requester, HECI_ENABLE_REQ, m, sem);
}

void heci0_2DisableInterrupt(t_SemaphoreId sem, t_ProcessName requester, u32 mask) {
  auto* m = new_request<t_heci_InterruptReq>();
  m->v_Mask = mask;
  m->v_Semaphore = sem;
  send_and_wait(requester, HECI_DISABLE_REQ, m, sem);
}

u32 heci0_3GetInterruptStatus(u32 mask) { return mask & ~word_of(v_heci_InterruptMaskRegisterCopy); }

void heci0_30SetInterruptFunction(t_SemaphoreId sem, t_ProcessName requester, u32 mask, t_heci_Treatment routine) {
  if (mask == 0 || (mask & (mask - 1)) != 0) return;
  const bool was_enabled = heci0_3GetInterruptStatus(mask) != 0;
  if (was_enabled) heci0_2DisableInterrupt(sem, requester, mask);
  v_heci_InterruptTreatmentFunction[__builtin_ctz(mask)] = routine;
  if (was_enabled) heci0_1EnableInterrupt(sem, requester, mask);
}

void heci1_98NullProc() {}

void heci0_0InitReq(t_SemaphoreId sem, t_ProcessName requester) {
  v_heci_TaskNumber = Rtk06_3DetermineTaskNumber(HECI_PROCESS);
  u8 masks[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  u8 alarm[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  u8 counter[4] = {0, 0, 0, 0};
  heci1_5ReadRegister(sem, requester, HECI_REG_MASK, masks, 4);
  heci1_5ReadRegister(sem, requester, 12, alarm, 4);
  heci1_5ReadRegister(sem, requester, 8, counter, 4);
  const u32 a = word_of(alarm);
  const bool alarm_set = a != 0xFFFFFFFF && a > word_of(counter);
  masks[0] = alarm_set ? static_cast<u8>(0xFF & ~0x08) : 0xFF;
  masks[1] = masks[2] = masks[3] = 0xFF;
  std::memcpy(v_heci_InterruptMaskRegisterCopy, masks, 4);
  heci1_6WriteRegister(sem, requester, HECI_REG_MASK, v_heci_InterruptMaskRegisterCopy, 4);
  if (a_din1_AddrPtrInt[1].ulState == DIN_INT_UNIT_INIT) {
    din2_05SetInterruptFunction(DIN_MASK_EXTINT1, EXTINT1_00IST, a_din1_AddrPtrInt[1].usLevel, DIN_INT_MODE_TABLE, 0);
  }
  din2_57EnaIntEXTINT1();
  // The slide's line reports both edges (opening and closing).
  const t_EXTINTCFGInitData both_edges{2, 0, 1, 0};
  kid3_04Ioctl(EXTINT, kOpenCloseLine, 4, reinterpret_cast<t_kidArg>(&both_edges));
  const t_kidRegisterFunc chip{kChipLine, heci0_29InterruptFct};
  const t_kidRegisterFunc slide{kOpenCloseLine, heci0_33PhoneOpenCloseDetectionInterruptFct};
  kid3_04Ioctl(EXTINT, kExtintGroup, 3, reinterpret_cast<t_kidArg>(&chip));
  kid3_04Ioctl(EXTINT, kExtintGroup, 3, reinterpret_cast<t_kidArg>(&slide));
  RtkStartTimer(HECI_INIT_REPORT_TIMER, v_heci_TaskNumber, HECI_INIT_REPORT_TICKS, 0, 0);
  tra1_3trace(HECI_PROCESS, "initialised, masks %02X %02X %02X %02X", masks[0], masks[1], masks[2], masks[3]);
}
