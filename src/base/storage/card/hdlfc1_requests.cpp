// The memory-card handler's requests: the client calls, which run in the caller's task and
// travel to the card task as messages, and their handlers in the card task (see
// storage/hdlfc.h).
//
// A synchronous call holds semaphore 342 (one client request at a time), sends its message
// and waits on semaphore 343, which the card task produces when the request has ended and
// its result is written. An asynchronous transfer holds 342 only while it sends; its
// callback runs in the card task.
#include <cstring>

#include "drivers/dpw.h"
#include "drivers/fci.h"
#include "drivers/kid.h"
#include "drivers/pins.h"
#include "drivers/timers.h"
#include "hdlfc_internal.h"
#include "startup/din_int.h"
#include "trace/trace.h"

void hdlfc_SetTerminator(hdlfcTerminator_t* t, s32* result, t_HDLFCCallback callback, void* context);

t_cid_data gstCIDDataFci;
t_csd_data gstCSDDataFci;

namespace {

constexpr u32 kDetectLine = 14;
constexpr u32 kDetectGroup = 1;    // the external-interrupt group of the detect line
constexpr u32 kHwTimerEvent = 3;   // compare channel 2 of timer unit 0
constexpr u32 kMultiClasses = (1u << 2) | (1u << 4);  // block read or block write commands

template <typename T>
T* new_message() {
  return static_cast<T*>(RtkGetMemory(sizeof(T)));
}

void send(t_OperationType operation, void* message) {
  Rtk05_2SendMsgToProcess(HDLFC_PROCESS, HDLFC_PROCESS, operation, message);
}

// Sends and waits for the card task's answer (semaphore 342 held by the caller).
void send_and_wait(t_OperationType operation, void* message) {
  send(operation, message);
  RtkSemConsume(HDLFC_SEM_DONE);
}

void answer(s32* result, s32 value) {
  if (result != nullptr) *result = value;
  RtkSemProduce(HDLFC_SEM_DONE);
}

s32 transfer(t_OperationType operation, s32 session, u8* buffer, u32 start, u32 count, t_HDLFCCallback callback,
             void* context, s32* result) {
  auto* m = new_message<t_HDLFCData>();
  m->cSessionId = session;
  m->cpBuffer = buffer;
  m->cStartSector = start;
  m->cNumSectors = count;
  m->cpResult = result;
  m->cpCallback = callback;
  m->cpContext = context;
  if (callback != nullptr) {
    send(operation, m);
  } else {
    send_and_wait(operation, m);
  }
  return 0;
}

}  // namespace

// ---- client calls ---------------------------------------------------------------------------------------------
s32 hdlfc_init() {
  if (ghdlfc_initialised != 0) return hdlfcECOK;
  RtkSemConsume(HDLFC_SEM_CLIENTS);
  s32 result = hdlfcECOK;
  auto* m = new_message<t_HDLFCInit>();
  m->cpResult = &result;
  send_and_wait(HDLFC_INIT_REQ, m);
  RtkSemProduce(HDLFC_SEM_CLIENTS);
  return result;
}

s32 hdlfc_open(u32 device) {
  if (ghdlfc_initialised == 0) return hdlfcECINVMINOR;
  RtkSemConsume(HDLFC_SEM_CLIENTS);
  s32 session = hdlfcECHW;
  auto* m = new_message<t_HDLFCOpen>();
  m->cDeviceId = device;
  m->cpSessionId = &session;
  send_and_wait(HDLFC_OPEN_REQ, m);
  RtkSemProduce(HDLFC_SEM_CLIENTS);
  if (session >= 0) {
    dpw_SetSleepBits(HDLFC_SLEEP_BIT);
  } else {
    dpw_ClearSleepBits(HDLFC_SLEEP_BIT);
  }
  return session;
}

s32 hdlfc_close(s32 session) {
  RtkSemConsume(HDLFC_SEM_CLIENTS);
  s32 result = hdlfcECHW;
  auto* m = new_message<t_HDLFCClose>();
  m->cSessionId = session;
  m->cpResult = &result;
  send_and_wait(HDLFC_CLOSE_REQ, m);
  RtkSemProduce(HDLFC_SEM_CLIENTS);
  return result;
}

s32 hdlfc_read(s32 session, u8* buffer, u32 start, u32 count) {
  RtkSemConsume(HDLFC_SEM_CLIENTS);
  s32 result = hdlfcECHW;
  transfer(HDLFC_READ_REQ, session, buffer, start, count, nullptr, nullptr, &result);
  RtkSemProduce(HDLFC_SEM_CLIENTS);
  return result;
}

s32 hdlfc_write(s32 session, const u8* buffer, u32 start, u32 count) {
  RtkSemConsume(HDLFC_SEM_CLIENTS);
  s32 result = hdlfcECHW;
  // The card task only reads a write's buffer.
  transfer(HDLFC_WRITE_REQ, session, const_cast<u8*>(buffer), start, count, nullptr, nullptr, &result);
  RtkSemProduce(HDLFC_SEM_CLIENTS);
  return result;
}

s32 hdlfc_readas(s32 session, u8* buffer, u32 start, u32 count, t_HDLFCCallback callback, void* context) {
  if (callback == nullptr) return hdlfcECINVPARAM;
  RtkSemConsume(HDLFC_SEM_CLIENTS);
  transfer(HDLFC_READ_REQ, session, buffer, start, count, callback, context, nullptr);
  RtkSemProduce(HDLFC_SEM_CLIENTS);
  return hdlfcECOK;
}

s32 hdlfc_writeas(s32 session, const u8* buffer, u32 start, u32 count, t_HDLFCCallback callback, void* context) {
  if (callback == nullptr) return hdlfcECINVPARAM;
  RtkSemConsume(HDLFC_SEM_CLIENTS);
  transfer(HDLFC_WRITE_REQ, session, const_cast<u8*>(buffer), start, count, callback, context, nullptr);
  RtkSemProduce(HDLFC_SEM_CLIENTS);
  return hdlfcECOK;
}

s32 hdlfc_ioctl(s32 session, s32 ioctl, void* buffer) {
  RtkSemConsume(HDLFC_SEM_CLIENTS);
  s32 result = hdlfcECHW;
  auto* m = new_message<t_HDLFCIoctl>();
  m->cSessionId = session;
  m->cIoctl = ioctl;
  m->cpBuffer = buffer;
  m->cpResult = &result;
  send_and_wait(HDLFC_IOCTL_REQ, m);
  RtkSemProduce(HDLFC_SEM_CLIENTS);
  return result;
}

s32 hdlfc_ioctl_dbg(s32 ioctl, u32 control) {
  RtkSemConsume(HDLFC_SEM_CLIENTS);
  s32 result = hdlfcECHW;
  auto* m = new_message<t_HDLFCIoctl>();
  m->cSessionId = 0;
  m->cIoctl = ioctl;
  m->cpBuffer = reinterpret_cast<void*>(static_cast<uintptr_t>(control));
  m->cpResult = &result;
  send_and_wait(HDLFC_IOCTL_DBG_REQ, m);
  RtkSemProduce(HDLFC_SEM_CLIENTS);
  return result;
}

s32 hdlfc_register(t_HDLFCNotify callback, void* context) {
  RtkSemConsume(HDLFC_SEM_CLIENTS);
  s32 result = hdlfcETOMANY;
  auto* m = new_message<t_HDLFCRegister>();
  m->cpCallback = callback;
  m->cpContext = context;
  m->cProcessId = RtkCurrentTask();
  m->cpResult = &result;
  send_and_wait(HDLFC_REGISTER_REQ, m);
  RtkSemProduce(HDLFC_SEM_CLIENTS);
  return result;
}

const t_cid_data* GetCID() { return &gstCIDDataFci; }
const t_csd_data* GetCSD() { return &gstCSDDataFci; }

// ---- handlers (card task) -------------------------------------------------------------------------------------
void hdlfc1_1Init(const t_HDLFCInit* m) {
  // The hardware timer's compare channel: through the timer driver's routing, and, as the
  // start-up code serves timer unit 0's interrupt itself, through its channel hook.
  const t_SCTUCallback timer{kHwTimerEvent, hdlfcHwTimerWhenDone};
  kid3_04Ioctl(SCTU, 0, 5, reinterpret_cast<t_kidArg>(&timer));
  p_din_Tim0Chan2Int = hdlfcHwTimerWhenDone;
  const t_kidRegisterFunc line{kDetectLine, hdlfcDetection};
  kid3_04Ioctl(EXTINT, kDetectGroup, 3, reinterpret_cast<t_kidArg>(&line));
  ghdlfc_initialised = 1;
  tra1_3trace(HDLFC_PROCESS, "initialised, card-detect line %s", hdlfc_LinePresent() ? "high" : "low");
  if (hdlfc_LinePresent()) hdlfcDetection();
  answer(m->cpResult, hdlfcECOK);
}

namespace {
// -6 another device, -7 another session number.
s32 hdlfc_CheckDevice(s32 session) {
  if (((session >> 4) & 0xF) != 0) return hdlfcENODEVICE;
  if ((session & 0xF) != 0) return hdlfcECINVMINOR;
  return hdlfcECOK;
}
}  // namespace

s32 hdlfc_CheckSession(s32 session, bool check_cid) {
  if (session < 0 || session > 0xFF) return hdlfcEINVSESSION;
  const s32 r = hdlfc_CheckDevice(session);
  if (r != hdlfcECOK) return r;
  if (ghdlfc_cSession.cSessionId != session) return hdlfcEINVSESSION;
  if (check_cid && std::memcmp(ghdlfc_cSession.cCID, ghdlfc_cCardProperty.cCID, sizeof ghdlfc_cSession.cCID) != 0) {
    return hdlfcECARDCHANGED;
  }
  return hdlfcECOK;
}

// A card whose initialisation failed is no usable card: it is refused as no card, before
// its size (unknown or wrong) is looked at.
void hdlfc1_2Open(const t_HDLFCOpen* m) {
  s32 r = hdlfcECOK;
  if (ghdlfc_initialised == 0) {
    r = hdlfcENOINIT;
  } else if (((m->cDeviceId >> 4) & 0xF) != 0 || m->cDeviceId > 0xFF) {
    r = hdlfcENODEVICE;
  } else if ((m->cDeviceId & 0xF) != 0) {
    r = hdlfcECINVMINOR;
  } else if (ghdlfc_cSession.cSessionId != HDLFC_SESSION_CLOSED) {
    r = hdlfcENOAVAIL;
  } else if (ghdlfc_cSession.cpCard == nullptr || ghdlfc_cCard.cType == hdlfcNoCard ||
             ghdlfc_cCard.cType == hdlfcDefectCard) {
    r = hdlfcECNOCARD;
  } else if (ghdlfc_cCardProperty.NumberOfBlocks == 0) {
    r = hdlfcEINVCARD;
  } else {
    ghdlfc_cSession.cSessionId = 0;
    std::memcpy(ghdlfc_cSession.cCID, ghdlfc_cCardProperty.cCID, sizeof ghdlfc_cSession.cCID);
  }
  answer(m->cpSessionId, r);
}

namespace {

// Starts a transfer: the sequence by the count, the card's command classes and whether
// multi-block transfers are allowed.
void start_transfer(const t_HDLFCData* m, bool write) {
  hdlfcTerminator_t* t = &ghdlfc_cTerminator;
  hdlfc_SetTerminator(t, m->cpResult, m->cpCallback, m->cpContext);
  const s32 check = hdlfc_CheckSession(m->cSessionId, true);
  if (check != hdlfcECOK) {
    hdlfc_terminate(t, check);
    return;
  }
  hdlfcCard_t& card = ghdlfc_cCard;
  const bool allowed = (write ? ghdlfc_allow_write_mbt : ghdlfc_allow_read_mbt) != 0;
  const bool classes = (ghdlfc_cCardProperty.cCmdClasses & kMultiClasses) != 0;
  const seqEntry_t* single = write ? card.cpSBTWriteSequence : card.cpSBTReadSequence;
  const seqEntry_t* multi = write ? card.cpMBTWriteSequence : card.cpMBTReadSequence;
  const seqEntry_t* sequence = single;
  const char* name = write ? "SBTWrite" : "SBTRead";
  u32 chunk = 1;
  if (m->cNumSectors > 1 && allowed && classes) {
    sequence = multi != nullptr ? multi : single;
    name = write ? "WriteMulti" : "ReadMulti";
    chunk = m->cNumSectors < HDLFC_MAX_CHUNK ? m->cNumSectors : HDLFC_MAX_CHUNK;
  } else if (m->cNumSectors > 1 && allowed) {
    name = write ? "SBTWriteMulti" : "SBTReadMulti";
  }
  if (sequence == nullptr) {
    hdlfc_terminate(t, hdlfcECHW);
    return;
  }
  sequence_t* seq = ghdlfc_cStateMachines[0].cSequence;
  seq->cpBuffer = m->cpBuffer;
  seq->cStartSector = m->cStartSector;
  seq->cSectorCount = m->cNumSectors;
  seq->cSectorsMTrf = sequence == multi ? HDLFC_MAX_CHUNK : 1;
  seq->cSectorsTTrf = chunk;
  seq->cWriting = write;
  hdlfc_SMsetState(&ghdlfc_cStateMachines[0], hdlfc_sm_transfering, name, sequence, 0, t);
}

}  // namespace

void hdlfc1_3Read(const t_HDLFCData* m) { start_transfer(m, false); }
void hdlfc1_4Write(const t_HDLFCData* m) { start_transfer(m, true); }

void hdlfc1_5Ioctl(const t_HDLFCIoctl* m) {
  s32 r = hdlfc_CheckSession(m->cSessionId, true);
  if (r == hdlfcECOK) {
    if (m->cIoctl == HDLFC_IOCTL_GET_NUMSECTORS) {
      *static_cast<u32*>(m->cpBuffer) = ghdlfc_cCardProperty.NumberOfBlocks;
    } else if (m->cIoctl == HDLFC_IOCTL_GET_PROPERTY) {
      std::memcpy(m->cpBuffer, &ghdlfc_cCardProperty, sizeof ghdlfc_cCardProperty);
    } else {
      r = hdlfcEINVREQ;
    }
  }
  answer(m->cpResult, r);
}

void hdlfc1_6Close(const t_HDLFCClose* m) {
  const s32 r = hdlfc_CheckSession(m->cSessionId, false);
  if (r == hdlfcECOK) ghdlfc_cSession.cSessionId = HDLFC_SESSION_CLOSED;
  answer(m->cpResult, r);
}

void hdlfc1_8Register(const t_HDLFCRegister* m) {
  hdlfc_Subscriber_t* slot = nullptr;
  for (hdlfc_Subscriber_t& s : ghdlfc_aRegister) {
    if (s.cpCallback == nullptr) {
      slot = &s;
      break;
    }
  }
  if (slot == nullptr) {
    answer(m->cpResult, hdlfcETOMANY);
    return;
  }
  *slot = hdlfc_Subscriber_t{m->cpCallback, m->cpContext, m->cProcessId};
  if (ghdlfc_initialised != 0) {
    const bool working = ghdlfc_cCardProperty.cCardPresent != 0 && ghdlfc_cCard.cType != hdlfcNoCard &&
                         ghdlfc_cCard.cType != hdlfcDefectCard;
    m->cpCallback(m->cpContext, working ? 1 : 0);
  }
  answer(m->cpResult, hdlfcECOK);
}

void hdlfc1_10Ioctl_dbg(const t_HDLFCIoctl* m) {
  s32 r = hdlfcEINVREQ;
  if (m->cIoctl == HDLFC_IOCTL_SET_FCI_CLOCKSPEED) {
    kid3_04Ioctl(FCI, 0, 7, reinterpret_cast<t_kidArg>(m->cpBuffer));
    r = hdlfcECOK;
  }
  answer(m->cpResult, r);
}
