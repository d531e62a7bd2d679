// The I2C handler HI2C and its request calls (see i2c/hi2c.h).
//
//   s_hi2c_Idle: 0x4A06 (guard timer) -> IIC1_2TimeOut; anything else ->
//     tmWrapperIIC_1FSMError (non-fatal 0x3F020100).
#include "i2c/hi2c.h"

#include <cstring>

#include "drivers/iic.h"
#include "had/had.h"
#include "init/defense.h"
#include "startup/din_int.h"
#include "trace/trace.h"

namespace {

// The speed configurations loaded into both controllers at start: {clock MHz, speed,
// high, low, hold}.
constexpr t_kidIICSpeedCfg kSpeedCfg[] = {
    {13, 100, 61, 61, 8},     {26, 100, 130, 122, 16},  {39, 100, 199, 183, 24}, {52, 100, 268, 244, 33},
    {65, 100, 340, 305, 42},  {68, 100, 356, 319, 44},  {78, 100, 408, 366, 38}, {104, 100, 476, 427, 38},
    {117, 100, 544, 488, 38}, {13, 400, 5, 21, 6},      {26, 400, 17, 42, 11},   {39, 400, 28, 63, 16},
    {52, 400, 40, 84, 21},    {65, 400, 52, 103, 26},   {68, 400, 53, 110, 27},  {78, 400, 65, 126, 20},
    {104, 400, 76, 147, 20},  {117, 400, 87, 168, 20},
};
constexpr u16 kRoutingLevel = 5;

// The status record of one attempt.
struct t_hi2c_Status {
  t_SemaphoreId usSem;
  u8 ucResult;  // 1 success, 0 failure
};

void tmWrapperIIC1_0WhenDone(tmHadSmm_SessionID_t, t_kidIORB*, void* local) {
  auto* status = static_cast<t_hi2c_Status*>(local);
  status->ucResult = 1;
  tmDrvIic_CountDone();
  RtkSemProduce(status->usSem);
}

tmErrorCode_t tmWrapperIIC1_1OnError(tmHadSmm_SessionID_t, tmErrorCode_t error, void* local) {
  auto* status = static_cast<t_hi2c_Status*>(local);
  status->ucResult = 0;
  din3_0GeneralDefense(DIN_NON_FATAL, HI2C_ERR_TRANSFER, 0, 0);
  tmDrvIic_CountDone();
  RtkSemProduce(status->usSem);
  return error;
}

t_kidIORB* new_block(u8 address, u8 direction, u8* data, u32 length) {
  auto* b = static_cast<t_kidIORB*>(RtkGetMemory(sizeof(t_kidIORB)));
  std::memset(static_cast<void*>(b), 0, sizeof(t_kidIORB));
  b->ucDmaCfgIdx = KID_NONE;
  b->ucDmaChannelID = KID_NONE;
  b->ucMode = 2;
  b->ucAddr = address;
  b->ucDirection = direction;
  b->pucDataStart = data;
  b->slLen = static_cast<s32>(length);
  return b;
}

// One request in up to three attempts.
u8 request(t_SemaphoreId sem, u8 address, u8 first_direction, u8* first_data, u32 first_length, u8* read_data,
           u32 read_length, bool guarded) {
  for (u32 attempt = 0; attempt < HI2C_ATTEMPTS; ++attempt) {
    t_kidIORB* first = new_block(address, first_direction, first_data, first_length);
    t_kidIORB* second = nullptr;
    if (read_data != nullptr) {
      second = new_block(address, IIC_DIR_READ, read_data, read_length);
      first->ptIORBChain = second;
    }
    auto* status = static_cast<t_hi2c_Status*>(RtkGetMemory(sizeof(t_hi2c_Status)));
    status->usSem = sem;
    status->ucResult = 0;
    const tmHadSmm_SessionInfo_t info{tmWrapperIIC1_0WhenDone, tmWrapperIIC1_1OnError, 0, HAD_SESSION_SHARED, status};
    tmHadSmm_SessionID_t session = 0;
    u8 ok = 0;
    if (tmDrvIic_Open(0, &info, &session) == TM_OK) {
      if (guarded) RtkStartTimer(HI2C_GUARD_TIMER, Rtk06_3DetermineTaskNumber(HI2C_PROCESS), HI2C_GUARD_TICKS, 0, 0);
      const bool read = first_direction == IIC_DIR_READ || second != nullptr;
      const tmErrorCode_t r = read ? tmDrvIic_Read(session, first) : tmDrvIic_Write(session, first);
      if (r == TM_OK) {
        RtkSemConsume(sem);
        if (guarded) RtkStopTimer(HI2C_GUARD_TIMER);
        ok = status->ucResult;
      } else if (guarded) {
        RtkStopTimer(HI2C_GUARD_TIMER);
      }
      tmDrvIic_Close(session);
    }
    if (second != nullptr) RtkReleaseMemory(second);
    RtkReleaseMemory(first);
    RtkReleaseMemory(status);
    if (ok == 1) return 1;
  }
  return 0;
}

const t_OperationDescriptor* IIC1_2TimeOut(t_FsmObject*) {
  IIC1_99_Release_IIC();
  din3_0GeneralDefense(DIN_FATAL, HI2C_ERR_HUNG, 0, 0);
  return nullptr;
}

const t_OperationDescriptor* tmWrapperIIC_1FSMError(t_FsmObject* obj) {
  tra1_3trace(HI2C_PROCESS, "unexpected operation 0x%04X", RtkObjectOperation(obj));
  din3_0GeneralDefense(DIN_NON_FATAL, HI2C_ERR_UNEXPECTED, 0, 0);
  return nullptr;
}

}  // namespace

const t_OperationDescriptor s_hi2c_Idle[] = {
    RTK_FSM_ROW(IIC1_2TimeOut, nullptr, HI2C_GUARD_TIMER_OP),
    RTK_FSM_ROW(tmWrapperIIC_1FSMError, nullptr, RTK_OP_DEFAULT),
};

namespace {
constexpr t_NameRow a_hi2c_OperationNames[] = {{HI2C_GUARD_TIMER_OP, "HI2C_GUARD_TIMER"}};
constexpr t_StateName a_hi2c_StateNames[] = {{s_hi2c_Idle, "s_hi2c_Idle"}};
}  // namespace
const t_ProcessNames s_NAMES_HI2C = {"HI2C", a_hi2c_StateNames, a_hi2c_OperationNames, {}};

void hi2c0_0InitProcess() {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(HI2C_PROCESS, &instance);
  for (u32 inst = 0; inst < DRV_IIC_INSTANCES; ++inst) {
    tmDrvIic_Init(inst, 0);
    const tmHadSmm_SessionID_t any = inst << 8;
    for (const t_kidIICSpeedCfg& cfg : kSpeedCfg) tmDrvIic_Ioctl(any, 3, reinterpret_cast<t_kidArg>(&cfg));
    tmDrvIic_Ioctl(any, 2, 0);
    const t_tmDrvIicRouting routing{kRoutingLevel, InterruptHandler_IRQ};
    tmDrvIic_Ioctl(any, 4, reinterpret_cast<t_kidArg>(&routing));
  }
  tra1_3trace(HI2C_PROCESS, "both I2C controllers at 400 kbit/s");
}

void hi2c3_0SendReadReq(t_SemaphoreId sem, t_ProcessName, u8 address, u32 length, u8* buffer, u8* result) {
  *result = 0;
  *result = request(sem, address, IIC_DIR_READ, buffer, length, nullptr, 0, true);
}

void hi2c3_1SendWriteReq(t_SemaphoreId sem, t_ProcessName, u8 address, u32 length, void* data, u8* result) {
  *result = 0;
  u8* bytes = *static_cast<u8**>(data);
  *result = request(sem, address, IIC_DIR_WRITE, bytes, length, nullptr, 0, true);
}

void hi2c3_4SendReadReqRepeatedStart(t_SemaphoreId sem, t_ProcessName, u8 address, const u8* write_data,
                                     u32 write_length, u32 read_length, u8* read_buffer, u8* result) {
  *result = 0;
  *result = request(sem, address, IIC_DIR_WRITE_NO_STOP, const_cast<u8*>(write_data), write_length, read_buffer,
                    read_length, false);
}

void hi2c2_4DisableI2CClock() {}
