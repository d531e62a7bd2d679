// The session manager and the global services of the hardware-abstraction drivers (see
// had/had.h). List changes run in kernel regions; state changes and the pending-transfer
// test with interrupts masked. Open callbacks run outside the region, so that they may use
// kernel services.
#include "had/had.h"

#include "base/names.h"
#include "kernel/rtk.h"

namespace {

constexpr t_NameRow kErrorNames[] = {
    {TM_OK, "TM_OK"},
    {TM_ERR_BAD_ARGUMENT, "TM_ERR_BAD_ARGUMENT"},
    {TM_ERR_DRIVER_REFUSED, "TM_ERR_DRIVER_REFUSED"},
    {TM_ERR_NOT_READY, "TM_ERR_NOT_READY"},
    {TM_ERR_GPIO_NOT_USABLE, "TM_ERR_GPIO_NOT_USABLE"},
    {TM_ERR_STATE_REFUSES_TYPE, "TM_ERR_STATE_REFUSES_TYPE"},
    {TM_ERR_NO_SEQUENCE, "TM_ERR_NO_SEQUENCE"},
    {TM_ERR_SESSION_NOT_FOUND, "TM_ERR_SESSION_NOT_FOUND"},
    {TM_ERR_SESSION_NOT_OPEN, "TM_ERR_SESSION_NOT_OPEN"},
    {TM_ERR_SESSION_REMOVED, "TM_ERR_SESSION_REMOVED"},
    {TM_ERR_TRANSFER_PENDING, "TM_ERR_TRANSFER_PENDING"},
    {TM_ERR_NOT_INITIALISED, "TM_ERR_NOT_INITIALISED"},
    {TM_ERR_ALREADY_INITIALISED, "TM_ERR_ALREADY_INITIALISED"},
};

constexpr u32 kExclusiveSequence = 255;
constexpr u32 kLastSequence = 254;

u32 seq_of(const tmHadSmm_SessionDescriptor_t* s) { return s->tSessionID & 0xFF; }

// A descriptor with its child array, from the kernel pools.
tmHadSmm_SessionDescriptor_t* tmHadSmm_01CreateSessionDesc(const tmHadGlobal_HadDescriptor_t& had,
                                                            const tmHadSmm_SessionInfo_t* info,
                                                            tmHadSmm_SessionID_t id) {
  auto* s = static_cast<tmHadSmm_SessionDescriptor_t*>(RtkGetMemory(sizeof(tmHadSmm_SessionDescriptor_t)));
  const u32 slots = had.tNumberOfDrivers != 0 ? had.tNumberOfDrivers : 1;
  auto* children = static_cast<u32*>(RtkGetMemory(slots * sizeof(u32)));
  for (u32 i = 0; i < slots; ++i) children[i] = 0;
  *s = tmHadSmm_SessionDescriptor_t{id,      children, info->tParentSessionID, HAD_SESSION_OPEN, nullptr, nullptr,
                                    info->pfnWhenDone, info->pfnOnError, info->ptSessionData, nullptr, nullptr};
  return s;
}

// Links a new descriptor with sequence number `seq` into the list in descending order.
void link(tmHadGlobal_HadDescriptor_t& had, tmHadSmm_SessionDescriptor_t* s) {
  tmHadSmm_SessionDescriptor_t* newer = nullptr;
  tmHadSmm_SessionDescriptor_t* older = had.tLastSessionDesc;
  while (older != nullptr && seq_of(older) > seq_of(s)) {
    newer = older;
    older = older->ptPrevSession;
  }
  s->ptPrevSession = older;
  s->ptNextSession = newer;
  if (older != nullptr) older->ptNextSession = s;
  if (newer != nullptr) {
    newer->ptPrevSession = s;
  } else {
    had.tLastSessionDesc = s;
  }
  ++had.tNumberOfSessions;
}

void unlink(tmHadGlobal_HadDescriptor_t& had, tmHadSmm_SessionDescriptor_t* s) {
  if (s->ptPrevSession != nullptr) s->ptPrevSession->ptNextSession = s->ptNextSession;
  if (s->ptNextSession != nullptr) {
    s->ptNextSession->ptPrevSession = s->ptPrevSession;
  } else {
    had.tLastSessionDesc = s->ptPrevSession;
  }
  if (had.tNumberOfSessions > 0) --had.tNumberOfSessions;
  RtkReleaseMemory(s->atChildSessionID);
  RtkReleaseMemory(s);
}

// The sequence number of a new session; 0 when none is free.
u32 tmHadSmm_02GenerateSessionID(const tmHadGlobal_HadDescriptor_t& had) {
  const tmHadSmm_SessionDescriptor_t* head = had.tLastSessionDesc;
  if (head == nullptr) return 1;
  if (seq_of(head) < kLastSequence) return seq_of(head) + 1;
  for (const tmHadSmm_SessionDescriptor_t* s = head; s->ptPrevSession != nullptr; s = s->ptPrevSession) {
    if (seq_of(s) - seq_of(s->ptPrevSession) >= 2) return seq_of(s->ptPrevSession) + 1;
  }
  const tmHadSmm_SessionDescriptor_t* tail = head;
  while (tail->ptPrevSession != nullptr) tail = tail->ptPrevSession;
  return seq_of(tail) > 1 ? seq_of(tail) - 1 : 0;
}

}  // namespace

const char* tmHad_ErrorName(tmErrorCode_t code) { return NameOf(kErrorNames, code); }

void tmHadGlobal_SetState(u32 instance, tmHadGlobal_HadDescriptor_t* descriptors, tmHadGlobal_HadState_t state) {
  const u32 saved = SC1_11SuspendInterrupts();
  descriptors[instance].tHadState = state;
  SC1_12ResumeInterrupts(saved);
}

t_kidIORB* tmHadGlobal_SetIorb(t_kidIORB* first, u8 mode, t_KID2WDPROC completion, tmHadSmm_SessionID_t session) {
  t_kidIORB* last = first;
  t_kidIORB* b = first;
  do {
    b->ucMode = mode;
    b->pfnWhenDone = nullptr;
    b->ulUsrPrivate = session;
    last = b;
    b = b->ptIORBChain;
  } while (b != nullptr && b != first);
  last->pfnWhenDone = completion;
  return last;
}

tmErrorCode_t tmHadSmm_CreateSession(u32 instance, tmHadGlobal_HadDescriptor_t* descriptors,
                                     const tmHadSmm_SessionInfo_t* info, tmHadSmm_SessionDescriptor_t** out,
                                     tmHadSmm_OpenCallback_t open) {
  tmHadGlobal_HadDescriptor_t& had = descriptors[instance];
  if (out != nullptr) *out = nullptr;
  RtkEnterRegion();
  const tmHadGlobal_HadState_t state = had.tHadState;
  const tmHadSmm_SessionType_t type = info->tSessionType;
  if (state == HAD_NOT_INITIALISED) {
    RtkLeaveRegion();
    return TM_ERR_NOT_INITIALISED;
  }
  const bool known = type == HAD_SESSION_SHARED || type == HAD_SESSION_SINGLE || type == HAD_SESSION_EXCLUSIVE;
  const bool allowed = known && (state == HAD_READY || (state == HAD_OPEN_SHARED && type != HAD_SESSION_SINGLE) ||
                                 (state == HAD_OPEN_SINGLE && type == HAD_SESSION_EXCLUSIVE));
  if (!allowed) {
    RtkLeaveRegion();
    return TM_ERR_STATE_REFUSES_TYPE;
  }
  const tmHadSmm_SessionID_t base = (static_cast<u32>(had.tHadID) << 16) | (instance << 8);
  if (type == HAD_SESSION_EXCLUSIVE) {
    tmHadGlobal_SetState(instance, descriptors, HAD_OPEN_EXCLUSIVE);
    tmHadSmm_SetSessionChainState(instance, descriptors, HAD_SESSION_SUSPENDED);
    const tmHadSmm_SessionID_t id = base | kExclusiveSequence;
    RtkLeaveRegion();
    u32 child = 0;
    if (open != nullptr) open(instance, id, &child);
    RtkEnterRegion();
    if (had.tLastSessionDesc != nullptr) tmHadSmm_RemoveSessionChain(instance, descriptors);
    tmHadSmm_SessionDescriptor_t* s = tmHadSmm_01CreateSessionDesc(had, info, id);
    s->atChildSessionID[0] = child;
    link(had, s);
    RtkLeaveRegion();
    if (out != nullptr) *out = s;
    return TM_OK;
  }
  const u32 seq = tmHadSmm_02GenerateSessionID(had);
  if (seq == 0) {
    RtkLeaveRegion();
    return TM_ERR_NO_SEQUENCE;
  }
  tmHadGlobal_SetState(instance, descriptors, type == HAD_SESSION_SHARED ? HAD_OPEN_SHARED : HAD_OPEN_SINGLE);
  const tmHadSmm_SessionID_t id = base | seq;
  tmHadSmm_SessionDescriptor_t* s = tmHadSmm_01CreateSessionDesc(had, info, id);
  link(had, s);
  RtkLeaveRegion();
  if (had.tHadType != HAD_TYPE_TELL_REMOVED) {
    u32 child = 0;
    if (open != nullptr) open(instance, id, &child);
    tmHadSmm_SessionDescriptor_t* again = nullptr;
    if (tmHadSmm_GetSessionDesc(id, descriptors, &again) != TM_OK) return TM_ERR_STATE_REFUSES_TYPE;
    again->atChildSessionID[0] = child;
  }
  if (out != nullptr) *out = s;
  return TM_OK;
}

tmErrorCode_t tmHadSmm_GetSessionDesc(tmHadSmm_SessionID_t id, tmHadGlobal_HadDescriptor_t* descriptors,
                                      tmHadSmm_SessionDescriptor_t** out) {
  // Interrupts masked rather than a kernel region: completion and error routines look
  // sessions up in interrupt context.
  const u32 saved = SC1_11SuspendInterrupts();
  tmHadSmm_SessionDescriptor_t* s = descriptors[tmHadSmm_Instance(id)].tLastSessionDesc;
  while (s != nullptr && s->tSessionID != id) s = s->ptPrevSession;
  SC1_12ResumeInterrupts(saved);
  if (out != nullptr) *out = s;
  return s != nullptr ? TM_OK : TM_ERR_SESSION_NOT_FOUND;
}

u32 tmHadSmm_03CheckForPendingTransfers(const tmHadSmm_SessionDescriptor_t* session) {
  const u32 saved = SC1_11SuspendInterrupts();
  const bool pending = session->ptLastReadIorb != nullptr || session->ptLastWriteIorb != nullptr;
  SC1_12ResumeInterrupts(saved);
  return pending ? 2 : 1;
}

tmErrorCode_t tmHadSmm_RemoveSession(tmHadSmm_SessionID_t id, tmHadGlobal_HadDescriptor_t* descriptors) {
  const u32 instance = tmHadSmm_Instance(id);
  tmHadGlobal_HadDescriptor_t& had = descriptors[instance];
  RtkEnterRegion();
  tmHadSmm_SessionDescriptor_t* s = had.tLastSessionDesc;
  while (s != nullptr && s->tSessionID != id) s = s->ptPrevSession;
  if (s == nullptr) {
    RtkLeaveRegion();
    return TM_ERR_SESSION_NOT_FOUND;
  }
  if (tmHadSmm_03CheckForPendingTransfers(s) == 2) {
    RtkLeaveRegion();
    return TM_ERR_TRANSFER_PENDING;
  }
  unlink(had, s);
  if (had.tLastSessionDesc == nullptr) tmHadGlobal_SetState(instance, descriptors, HAD_READY);
  RtkLeaveRegion();
  return TM_OK;
}

void tmHadSmm_RemoveSessionChain(u32 instance, tmHadGlobal_HadDescriptor_t* descriptors) {
  tmHadGlobal_HadDescriptor_t& had = descriptors[instance];
  RtkEnterRegion();
  while (had.tLastSessionDesc != nullptr) {
    tmHadSmm_SessionDescriptor_t* s = had.tLastSessionDesc;
    if (had.tHadType == HAD_TYPE_TELL_REMOVED && s->pfnOnError != nullptr) {
      s->pfnOnError(s->tParentSessionID, TM_ERR_SESSION_REMOVED, s->ptLocalData);
    }
    unlink(had, s);
  }
  had.tNumberOfSessions = 0;
  RtkLeaveRegion();
}

void tmHadSmm_SetSessionChainState(u32 instance, tmHadGlobal_HadDescriptor_t* descriptors,
                                   tmHadSmm_SessionState_t state) {
  RtkEnterRegion();
  for (tmHadSmm_SessionDescriptor_t* s = descriptors[instance].tLastSessionDesc; s != nullptr; s = s->ptPrevSession) {
    s->tSessionState = state;
  }
  RtkLeaveRegion();
}
