// The I2C HAD: two instances over the I2C bus driver (see had/had.h).
//
// Each read or write marks its chain (mode 2, completion tmDrvIic_WhenDone at the last
// block, the session in every block), checks the session, remembers the chain's last
// block and counts the chain in I2CWriteReadCounter, which holds the sleep-veto bit 9 of
// the power manager while it is not 0.
#include "drivers/dpw.h"
#include "drivers/iic.h"
#include "had/had.h"
#include "init/defense.h"
#include "kernel/rtk.h"

namespace {

constexpr tmHadGlobal_HadID_t kIicHadId = 0x0011;
constexpr u8 kMode = 2;
constexpr u32 kErrDoneNoSession = 0x23000102;
constexpr u32 kErrErrorNoSession = 0x23000002;

bool valid(u32 instance) { return instance < DRV_IIC_INSTANCES; }

void count_up() {
  const u32 saved = SC1_11SuspendInterrupts();
  I2CWriteReadCounter = I2CWriteReadCounter + 1;
  v_dpw_SleepBitField = v_dpw_SleepBitField | DPW_SLEEP_BIT_I2C;
  SC1_12ResumeInterrupts(saved);
}

tmErrorCode_t tmDrvIic_01OpenCallback(u32 instance, tmHadSmm_SessionID_t, u32*) {
  kid3_04Ioctl(IIC, instance, IIC_CTRL_ABORT, 0);
  return TM_OK;
}

void clear_last(tmHadSmm_SessionDescriptor_t* s, const t_kidIORB* block) {
  if (s->ptLastReadIorb == block) s->ptLastReadIorb = nullptr;
  if (s->ptLastWriteIorb == block) s->ptLastWriteIorb = nullptr;
}

tmErrorCode_t submit(tmHadSmm_SessionID_t session, t_kidIORB* first, bool read) {
  const u32 instance = tmHadSmm_Instance(session);
  if (!valid(instance) || first == nullptr) return TM_ERR_BAD_ARGUMENT;
  t_kidIORB* last = tmHadGlobal_SetIorb(first, kMode, tmDrvIic_WhenDone, session);
  RtkEnterRegion();
  tmHadSmm_SessionDescriptor_t* s = nullptr;
  if (tmHadSmm_GetSessionDesc(session, gtmDrvIic_Descriptor, &s) != TM_OK) {
    RtkLeaveRegion();
    return TM_ERR_SESSION_NOT_FOUND;
  }
  if (s->tSessionState != HAD_SESSION_OPEN) {
    RtkLeaveRegion();
    return TM_ERR_SESSION_NOT_OPEN;
  }
  if (read) {
    s->ptLastReadIorb = last;
  } else {
    s->ptLastWriteIorb = last;
  }
  RtkLeaveRegion();
  count_up();
  const t_kidError r = read ? kid3_02Read(IIC, instance, first) : kid3_03Write(IIC, instance, first);
  if (r != KID_OK) {
    clear_last(s, last);
    tmDrvIic_CountDone();
    return TM_ERR_DRIVER_REFUSED;
  }
  return TM_OK;
}

}  // namespace

tmHadGlobal_HadDescriptor_t gtmDrvIic_Descriptor[DRV_IIC_INSTANCES];
volatile u32 I2CWriteReadCounter = 0;

// Type 4: a shared session is opened without the open callback, whose abort of what the
// bus driver has queued would take the transfer of another client (HECI's, while the FM
// driver opens its session) and leave that client waiting for good. Sessions removed by
// force are told.
void tmDrvIic_InitData() {
  for (tmHadGlobal_HadDescriptor_t& d : gtmDrvIic_Descriptor) {
    d = tmHadGlobal_HadDescriptor_t{kIicHadId, HAD_NOT_INITIALISED, HAD_TYPE_TELL_REMOVED, nullptr, 1, 0};
  }
  I2CWriteReadCounter = 0;
}

void tmDrvIic_CountDone() {
  const u32 saved = SC1_11SuspendInterrupts();
  if (I2CWriteReadCounter > 0) I2CWriteReadCounter = I2CWriteReadCounter - 1;
  if (I2CWriteReadCounter == 0) v_dpw_SleepBitField = v_dpw_SleepBitField & ~DPW_SLEEP_BIT_I2C;
  SC1_12ResumeInterrupts(saved);
}

tmErrorCode_t tmDrvIic_Init(u32 instance, u32 configuration) {
  if (!valid(instance) || configuration > 2) return TM_ERR_BAD_ARGUMENT;
  if (gtmDrvIic_Descriptor[instance].tHadState != HAD_NOT_INITIALISED) return TM_ERR_ALREADY_INITIALISED;
  tmHadGlobal_SetState(instance, gtmDrvIic_Descriptor, HAD_BUSY);
  kid3_00Init(IIC, instance, nullptr);
  gtmDrvIic_Descriptor[instance].tLastSessionDesc = nullptr;
  gtmDrvIic_Descriptor[instance].tNumberOfSessions = 0;
  tmHadGlobal_SetState(instance, gtmDrvIic_Descriptor, HAD_READY);
  return TM_OK;
}

tmErrorCode_t tmDrvIic_Deinit(u32 instance) {
  if (!valid(instance)) return TM_ERR_BAD_ARGUMENT;
  tmHadGlobal_SetState(instance, gtmDrvIic_Descriptor, HAD_BUSY);
  tmHadSmm_RemoveSessionChain(instance, gtmDrvIic_Descriptor);
  kid3_01Reset(IIC, instance, LEVEL_IO_CANCEL, CANCEL_BOTH);
  tmHadGlobal_SetState(instance, gtmDrvIic_Descriptor, HAD_NOT_INITIALISED);
  return TM_OK;
}

tmErrorCode_t tmDrvIic_Open(u32 instance, const tmHadSmm_SessionInfo_t* info, tmHadSmm_SessionID_t* out) {
  if (!valid(instance) || info == nullptr) return TM_ERR_BAD_ARGUMENT;
  tmHadSmm_SessionDescriptor_t* s = nullptr;
  const tmErrorCode_t r = tmHadSmm_CreateSession(instance, gtmDrvIic_Descriptor, info, &s, tmDrvIic_01OpenCallback);
  if (out != nullptr) *out = r == TM_OK && s != nullptr ? s->tSessionID : 0;
  return r;
}

tmErrorCode_t tmDrvIic_Close(tmHadSmm_SessionID_t session) {
  if (!valid(tmHadSmm_Instance(session))) return TM_ERR_BAD_ARGUMENT;
  return tmHadSmm_RemoveSession(session, gtmDrvIic_Descriptor);
}

tmErrorCode_t tmDrvIic_Read(tmHadSmm_SessionID_t session, t_kidIORB* first) { return submit(session, first, true); }
tmErrorCode_t tmDrvIic_Write(tmHadSmm_SessionID_t session, t_kidIORB* first) { return submit(session, first, false); }

tmErrorCode_t tmDrvIic_Ioctl(tmHadSmm_SessionID_t session, u32 code, t_kidArg arg) {
  const u32 instance = tmHadSmm_Instance(session);
  if (!valid(instance)) return TM_ERR_BAD_ARGUMENT;
  const tmHadGlobal_HadState_t state = gtmDrvIic_Descriptor[instance].tHadState;
  if (state < HAD_READY || state > HAD_OPEN_EXCLUSIVE) return TM_ERR_NOT_READY;
  if (code < 1 || code > 4) return TM_ERR_BAD_ARGUMENT;
  tmHadGlobal_SetState(instance, gtmDrvIic_Descriptor, HAD_BUSY);
  tmErrorCode_t result = TM_OK;
  switch (code) {
    case 1: kid3_04Ioctl(IIC, instance, IIC_CTRL_SET_SPEED, 100); break;
    case 2: kid3_04Ioctl(IIC, instance, IIC_CTRL_SET_SPEED, 400); break;
    case 3: kid3_04Ioctl(IIC, instance, IIC_CTRL_SPEED_CONFIG, arg); break;
    default: {
      const auto* r = reinterpret_cast<const t_tmDrvIicRouting*>(arg);
      if (r == nullptr) {
        result = TM_ERR_BAD_ARGUMENT;
        break;
      }
      t_kidSetRoutingServ routing{r->routine, static_cast<u16>(r->level), 0, tmDrvIic_OnError, IIC1_05INTProgress};
      if (kid3_04Ioctl(IIC, instance, IIC_CTRL_ROUTE, reinterpret_cast<t_kidArg>(&routing)) != KID_OK) {
        result = TM_ERR_DRIVER_REFUSED;
      }
      break;
    }
  }
  tmHadGlobal_SetState(instance, gtmDrvIic_Descriptor, state);
  return result;
}

t_kidError tmDrvIic_WhenDone(t_kidIORB* block) {
  tmHadSmm_SessionDescriptor_t* s = nullptr;
  if (tmHadSmm_GetSessionDesc(block->ulUsrPrivate, gtmDrvIic_Descriptor, &s) != TM_OK) {
    din3_0GeneralDefense(DIN_NON_FATAL, kErrDoneNoSession, 0, 0);
    return KID_OK;
  }
  if (block->tErrorStatus != KID_ST_ABORTED && s->pfnWhenDone != nullptr) {
    s->pfnWhenDone(s->tParentSessionID, block, s->ptLocalData);
  }
  clear_last(s, block);
  return KID_OK;
}

t_kidError tmDrvIic_OnError(t_kidDevType, t_kidDevInst instance, t_kidError error) {
  if (!valid(instance)) return KID_ST_ABORTED;
  const t_kidIORB* root = atIOServTbl_IIC[instance].ptIORBRoot;
  if (root != nullptr) {
    tmHadSmm_SessionDescriptor_t* s = nullptr;
    if (tmHadSmm_GetSessionDesc(root->ulUsrPrivate, gtmDrvIic_Descriptor, &s) != TM_OK) {
      din3_0GeneralDefense(DIN_NON_FATAL, kErrErrorNoSession, 0, 0);
      return KID_ST_ABORTED;
    }
    if (s->pfnOnError != nullptr) s->pfnOnError(s->tParentSessionID, error, s->ptLocalData);
    s->ptLastReadIorb = nullptr;
    s->ptLastWriteIorb = nullptr;
    return KID_ST_ABORTED;
  }
  for (tmHadSmm_SessionDescriptor_t* s = gtmDrvIic_Descriptor[instance].tLastSessionDesc; s != nullptr;
       s = s->ptPrevSession) {
    if (s->pfnOnError != nullptr) s->pfnOnError(s->tParentSessionID, error, s->ptLocalData);
    s->ptLastReadIorb = nullptr;
    s->ptLastWriteIorb = nullptr;
  }
  return KID_ST_ABORTED;
}
