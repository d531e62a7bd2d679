// The hardware-abstraction layer above the on-chip drivers for devices that several
// clients share: the session manager (tmHadSmm_), the global services (tmHadGlobal_), the
// general-purpose-pin HAD (tmDrvGpio_) and the I2C HAD (tmDrvIic_).
//
// A HAD keeps one descriptor per instance and a list of client sessions, newest first,
// in strictly descending sequence numbers. A client opens a session and passes its
// identifier {HAD id << 16 | instance << 8 | sequence 1..254, or 255 for an exclusive
// session} to every call; completions and errors come back through the session's callbacks
// with the client's own identifier and local data.
//
// Descriptor states: 1 not initialised, 2 busy (inside init, deinit or control), 3 ready
// without sessions, 4 opened by type-2 sessions, 5 by a type-3 session, 6 by an exclusive
// (type-4) session.
#pragma once

#include "base/types.h"
#include "drivers/kid.h"

typedef u32 tmErrorCode_t;
typedef u16 tmHadGlobal_HadID_t;
typedef u8 tmHadGlobal_HadState_t;
typedef u8 tmHadGlobal_HadType_t;
typedef u8 tmHadGlobal_NumberOfDrivers_t;
typedef u16 tmHadGlobal_NumberOfSessions_t;
typedef u32 tmHadSmm_SessionID_t;
typedef u8 tmHadSmm_SessionType_t;
typedef u8 tmHadSmm_SessionState_t;

// ---- result codes ------------------------------------------------------------------------------
constexpr tmErrorCode_t TM_OK = 0;
constexpr tmErrorCode_t TM_ERR_BAD_ARGUMENT = 0x88104800;
constexpr tmErrorCode_t TM_ERR_DRIVER_REFUSED = 0x88104801;
constexpr tmErrorCode_t TM_ERR_NOT_READY = 0x88104802;
constexpr tmErrorCode_t TM_ERR_GPIO_NOT_USABLE = 0x88103800;
constexpr tmErrorCode_t TM_ERR_STATE_REFUSES_TYPE = 0x88105800;
constexpr tmErrorCode_t TM_ERR_NO_SEQUENCE = 0x88105801;
constexpr tmErrorCode_t TM_ERR_SESSION_NOT_FOUND = 0x88105802;
constexpr tmErrorCode_t TM_ERR_SESSION_NOT_OPEN = 0x88105803;
constexpr tmErrorCode_t TM_ERR_SESSION_REMOVED = 0x88105805;
constexpr tmErrorCode_t TM_ERR_TRANSFER_PENDING = 0x88105806;
constexpr tmErrorCode_t TM_ERR_NOT_INITIALISED = 0x88105807;
constexpr tmErrorCode_t TM_ERR_ALREADY_INITIALISED = 0x88105808;
const char* tmHad_ErrorName(tmErrorCode_t code);

constexpr tmHadGlobal_HadState_t HAD_NOT_INITIALISED = 1;
constexpr tmHadGlobal_HadState_t HAD_BUSY = 2;
constexpr tmHadGlobal_HadState_t HAD_READY = 3;
constexpr tmHadGlobal_HadState_t HAD_OPEN_SHARED = 4;
constexpr tmHadGlobal_HadState_t HAD_OPEN_SINGLE = 5;
constexpr tmHadGlobal_HadState_t HAD_OPEN_EXCLUSIVE = 6;
constexpr tmHadGlobal_HadType_t HAD_TYPE_TELL_REMOVED = 4;
constexpr tmHadSmm_SessionType_t HAD_SESSION_SHARED = 2;
constexpr tmHadSmm_SessionType_t HAD_SESSION_SINGLE = 3;
constexpr tmHadSmm_SessionType_t HAD_SESSION_EXCLUSIVE = 4;
constexpr tmHadSmm_SessionState_t HAD_SESSION_OPEN = 1;
constexpr tmHadSmm_SessionState_t HAD_SESSION_SUSPENDED = 3;

typedef void (*tmHadSmm_WhenDone_t)(tmHadSmm_SessionID_t parent, t_kidIORB* block, void* local);
typedef tmErrorCode_t (*tmHadSmm_OnError_t)(tmHadSmm_SessionID_t parent, tmErrorCode_t error, void* local);
// The HAD's open callback: (instance, new session id, out child id).
typedef tmErrorCode_t (*tmHadSmm_OpenCallback_t)(u32 instance, tmHadSmm_SessionID_t id, u32* child);

struct tmHadSmm_SessionInfo_t {
  tmHadSmm_WhenDone_t pfnWhenDone;
  tmHadSmm_OnError_t pfnOnError;
  tmHadSmm_SessionID_t tParentSessionID;
  tmHadSmm_SessionType_t tSessionType;
  void* ptSessionData;
};

struct tmHadSmm_SessionDescriptor_t {
  tmHadSmm_SessionID_t tSessionID;
  u32* atChildSessionID;  // tNumberOfDrivers entries
  tmHadSmm_SessionID_t tParentSessionID;
  tmHadSmm_SessionState_t tSessionState;
  t_kidIORB* ptLastReadIorb;
  t_kidIORB* ptLastWriteIorb;
  tmHadSmm_WhenDone_t pfnWhenDone;
  tmHadSmm_OnError_t pfnOnError;
  void* ptLocalData;
  tmHadSmm_SessionDescriptor_t* ptPrevSession;  // older (lower sequence number)
  tmHadSmm_SessionDescriptor_t* ptNextSession;  // newer
};

struct tmHadGlobal_HadDescriptor_t {
  tmHadGlobal_HadID_t tHadID;
  tmHadGlobal_HadState_t tHadState;
  tmHadGlobal_HadType_t tHadType;
  tmHadSmm_SessionDescriptor_t* tLastSessionDesc;
  tmHadGlobal_NumberOfDrivers_t tNumberOfDrivers;
  tmHadGlobal_NumberOfSessions_t tNumberOfSessions;
};

// ---- global services --------------------------------------------------------------------------
void tmHadGlobal_SetState(u32 instance, tmHadGlobal_HadDescriptor_t* descriptors, tmHadGlobal_HadState_t state);
t_kidIORB* tmHadGlobal_SetIorb(t_kidIORB* first, u8 mode, t_KID2WDPROC completion, tmHadSmm_SessionID_t session);

// ---- session manager --------------------------------------------------------------------------
tmErrorCode_t tmHadSmm_CreateSession(u32 instance, tmHadGlobal_HadDescriptor_t* descriptors,
                                     const tmHadSmm_SessionInfo_t* info, tmHadSmm_SessionDescriptor_t** out,
                                     tmHadSmm_OpenCallback_t open);
tmErrorCode_t tmHadSmm_GetSessionDesc(tmHadSmm_SessionID_t id, tmHadGlobal_HadDescriptor_t* descriptors,
                                      tmHadSmm_SessionDescriptor_t** out);
tmErrorCode_t tmHadSmm_RemoveSession(tmHadSmm_SessionID_t id, tmHadGlobal_HadDescriptor_t* descriptors);
void tmHadSmm_RemoveSessionChain(u32 instance, tmHadGlobal_HadDescriptor_t* descriptors);
void tmHadSmm_SetSessionChainState(u32 instance, tmHadGlobal_HadDescriptor_t* descriptors,
                                   tmHadSmm_SessionState_t state);
// 2 when a read or write chain is in progress, else 1.
u32 tmHadSmm_03CheckForPendingTransfers(const tmHadSmm_SessionDescriptor_t* session);
constexpr u32 tmHadSmm_Instance(tmHadSmm_SessionID_t id) { return (id >> 8) & 0xFF; }

// ---- general-purpose-pin HAD (5 instances, one per bank) ---------------------------------------
constexpr u32 DRV_GPIO_INSTANCES = 5;
extern tmHadGlobal_HadDescriptor_t gtmDrvGpio_Descriptor[DRV_GPIO_INSTANCES];
struct t_SysMuxParam {
  u32 Gpio;  // pin 0..159
  u8 SysMuxState;
};
void tmDrvGpio_InitData();
tmErrorCode_t tmDrvGpio_Init(u32 instance, u32 configuration);
tmErrorCode_t tmDrvGpio_Ioctl(tmHadSmm_SessionID_t session, u32 code, t_kidArg arg);
tmErrorCode_t tmDrvGpio_ChangeGpioSysMux(const t_SysMuxParam* param);

// ---- I2C HAD (2 instances) ----------------------------------------------------------------------
constexpr u32 DRV_IIC_INSTANCES = 2;
extern tmHadGlobal_HadDescriptor_t gtmDrvIic_Descriptor[DRV_IIC_INSTANCES];
// Chains handed to the bus driver and not completed or failed yet (both instances); at 0
// bit 9 of the power manager's sleep-veto word is cleared.
extern volatile u32 I2CWriteReadCounter;
void tmDrvIic_InitData();
tmErrorCode_t tmDrvIic_Init(u32 instance, u32 configuration);
tmErrorCode_t tmDrvIic_Deinit(u32 instance);
tmErrorCode_t tmDrvIic_Open(u32 instance, const tmHadSmm_SessionInfo_t* info, tmHadSmm_SessionID_t* out);
tmErrorCode_t tmDrvIic_Close(tmHadSmm_SessionID_t session);
tmErrorCode_t tmDrvIic_Read(tmHadSmm_SessionID_t session, t_kidIORB* first);
tmErrorCode_t tmDrvIic_Write(tmHadSmm_SessionID_t session, t_kidIORB* first);
// Codes: 1 100 kbit/s, 2 400 kbit/s, 3 a speed configuration (t_kidIICSpeedCfg), 4 the
// interrupt routing (argument: two words, the priority level and the interrupt routine).
tmErrorCode_t tmDrvIic_Ioctl(tmHadSmm_SessionID_t session, u32 code, t_kidArg arg);
t_kidError tmDrvIic_WhenDone(t_kidIORB* block);
t_kidError tmDrvIic_OnError(t_kidDevType type, t_kidDevInst instance, t_kidError error);
// Decrements the request counter with interrupts masked and clears the sleep-veto bit at 0.
void tmDrvIic_CountDone();
struct t_tmDrvIicRouting {
  uintptr_t level;
  t_KID1IST routine;
};
