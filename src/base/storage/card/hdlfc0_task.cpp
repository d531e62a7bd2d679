// The memory-card handler's task: its loop over events, messages and timers, the state
// machine that runs one sequence at a time, the terminators, card detection and the
// hardware callbacks (see storage/hdlfc.h).
//
// Load: one pass per event of a running sequence (a command or a data phase, two or three
// per sector chunk), one per request.
//
//   hdlfc_sm_idle --detection, card present--> hdlfc_sm_detecting --sequence ends--> idlewithcard
//   idlewithcard --read or write--> hdlfc_sm_transfering --sequence ends--> idlewithcard
//   any --detection--> the running sequence is cancelled (-3); detecting again or idle
//
// Invariants: a terminator is pending exactly while a sequence runs (states 2 and 3);
// messages that arrive then wait in the task's save queue and come back when the machine
// is idle; bit 16 of the sleep-veto word is set while the machine is busy.
#include <cstring>

#include "drivers/dpw.h"
#include "drivers/fci.h"
#include "drivers/kid.h"
#include "drivers/pins.h"
#include "hdlfc_internal.h"
#include "kernel/rtk.h"
#include "startup/din_services.h"
#include "trace/trace.h"

hdlfc_SM_t ghdlfc_cStateMachines[1];
hdlfc_Session_t ghdlfc_cSession;
hdlfcCard_t ghdlfc_cCard;
hdlfcCardProperty_t ghdlfc_cCardProperty;
hdlfcTerminator_t ghdlfc_cTerminator;
hdlfcTerminator_t ghdlfc_Terminator;
hdlfc_Subscriber_t ghdlfc_aRegister[HDLFC_NB_SUBSCRIBERS];
u8 ghdlfc_initialised;
u8 ghdlfc_detection_once;
volatile u32 ghdlfc_HWError;
u8 ghdlfc_postpone_sleep;
u8 ghdlfc_write_seq_active;
u8 ghdlfc_allow_read_mbt = 1;
u8 ghdlfc_allow_write_mbt = 1;
u32 ghdlfc_current_sector;
u32 ghdlfc_trfsize;

namespace {

constexpr u32 kDetectLine = 14;
constexpr u32 kDetectGpio = 20;
constexpr u32 kPollsPerSequence = 500;

// What the DMA unit must reach: the transfer buffer and the sequence with its request blocks.
struct t_hdlfc_DmaArea {
  u8 buffer[HDLFC_MAX_CHUNK * HDLFC_SECTOR_SIZE];
  sequence_t sequence;
};
t_hdlfc_DmaArea* p_hdlfc_Dma = nullptr;

// Session closed, properties zeroed, the card record linked to them, no subscriber.
void hdlfc_local_init() {
  // Taken anew at each start: the pools are built anew with the kernel.
  p_hdlfc_Dma = static_cast<t_hdlfc_DmaArea*>(Rtk50_11GetDynMemory(0, sizeof(t_hdlfc_DmaArea)));
  std::memset(p_hdlfc_Dma, 0, sizeof *p_hdlfc_Dma);
  ghdlfc_cSession = hdlfc_Session_t{HDLFC_SESSION_CLOSED, &ghdlfc_cCard, {}};
  ghdlfc_cCardProperty = hdlfcCardProperty_t{};
  ghdlfc_cCard = hdlfcCard_t{};
  ghdlfc_cCard.cpBuffer = p_hdlfc_Dma->buffer;
  ghdlfc_cCard.cpProperty = &ghdlfc_cCardProperty;
  ghdlfc_cCard.cpInitSequence = gvInitSequencer;
  ghdlfc_cStateMachines[0] = hdlfc_SM_t{hdlfc_sm_idle, 0, &p_hdlfc_Dma->sequence, nullptr};
  ghdlfc_cTerminator = hdlfcTerminator_t{};
  ghdlfc_Terminator = hdlfcTerminator_t{};
  for (hdlfc_Subscriber_t& s : ghdlfc_aRegister) s = hdlfc_Subscriber_t{};
  ghdlfc_initialised = 0;
  ghdlfc_detection_once = 0;
  ghdlfc_HWError = 0;
  ghdlfc_allow_read_mbt = 1;
  ghdlfc_allow_write_mbt = 1;
  gstCIDDataFci = t_cid_data{};
  gstCSDDataFci = t_csd_data{};
}

void dispatch(const t_MsgHeader* m) {
  switch (m->v_OperationType) {
    case HDLFC_INIT_REQ: hdlfc1_1Init(reinterpret_cast<const t_HDLFCInit*>(m)); break;
    case HDLFC_OPEN_REQ: hdlfc1_2Open(reinterpret_cast<const t_HDLFCOpen*>(m)); break;
    case HDLFC_READ_REQ: hdlfc1_3Read(reinterpret_cast<const t_HDLFCData*>(m)); break;
    case HDLFC_WRITE_REQ:
      hdlfc1_4Write(reinterpret_cast<const t_HDLFCData*>(m));
      ghdlfc_write_seq_active = 1;
      break;
    case HDLFC_IOCTL_REQ: hdlfc1_5Ioctl(reinterpret_cast<const t_HDLFCIoctl*>(m)); break;
    case HDLFC_CLOSE_REQ:
      hdlfc1_6Close(reinterpret_cast<const t_HDLFCClose*>(m));
      dpw_ClearSleepBits(HDLFC_SLEEP_BIT);
      break;
    case HDLFC_REGISTER_REQ: hdlfc1_8Register(reinterpret_cast<const t_HDLFCRegister*>(m)); break;
    case HDLFC_IOCTL_DBG_REQ: hdlfc1_10Ioctl_dbg(reinterpret_cast<const t_HDLFCIoctl*>(m)); break;
    default: tra1_3trace(HDLFC_PROCESS, "operation 0x%04X ignored", m->v_OperationType); break;
  }
}

void startPostponeTimer() {
  RtkStopTimer(HDLFC_POSTPONE_TIMER);
  RtkStartTimer(HDLFC_POSTPONE_TIMER, HDLFC_TASK, HDLFC_POSTPONE_TICKS, 0, 0);
  ghdlfc_postpone_sleep = 1;
}

// After an event or a timer: an idle machine lets the processor sleep again (28 ticks
// after a write) and takes the messages that waited.
void after_work() {
  if (hdlfc_SMisAnyBusy() != 0) return;
  if (ghdlfc_write_seq_active != 0) {
    ghdlfc_write_seq_active = 0;
    startPostponeTimer();
  }
  if (ghdlfc_postpone_sleep == 0) dpw_ClearSleepBits(HDLFC_SLEEP_BIT);
  RtkRestoreMsgQueue(HDLFC_PROCESS, 0);
}

void on_events(u32 set) {
  if (hdlfc_SMisAnyBusy() == 0) dpw_SetSleepBits(HDLFC_SLEEP_BIT);
  RtkClearEvents(set);
  for (u8 e = 0; e < 16; ++e) {
    if ((set & (1u << e)) != 0) hdlfc_SMhandleEvent(&ghdlfc_cStateMachines[0], e);
  }
  after_work();
}

void on_timer(t_TimerID id) {
  const u8 event = static_cast<u8>(id & 0xFF);
  if (event == eEventPostpone) {
    ghdlfc_postpone_sleep = 0;
  } else {
    if (hdlfc_SMisAnyBusy() == 0) dpw_SetSleepBits(HDLFC_SLEEP_BIT);
    hdlfc_SMhandleEvent(&ghdlfc_cStateMachines[0], event);
  }
  after_work();
}

void on_message(t_MsgHeader* m) {
  din2_29StartWDTimer();
  if (hdlfc_SMisAnyBusy() != 0) {
    RtkSaveMessage(m);
    return;
  }
  dispatch(m);
  RtkReleaseMemory(m);
}

void hdlfc_terminateAsynch(hdlfcTerminator_t* t, s32 result) { t->cpCallback(t->cpContext, result); }

void hdlfc_terminateSynch(hdlfcTerminator_t* t, s32 result) {
  if (t->cpResult != nullptr) *t->cpResult = result;
  RtkSemProduce(HDLFC_SEM_DONE);
}

// The end of the initialisation that detection started.
void hdlfc_NotifyTerm(hdlfcTerminator_t* t, s32 result) {
  auto* present = static_cast<s32*>(t->cpContext);
  *present = kid3_04Ioctl(GPIO, 0, 5, kDetectGpio) == GPIO_HIGH ? 1 : 0;
  tra1_3trace(HDLFC_PROCESS, "card initialisation %s: type %u, %u blocks", result == 0 ? "done" : "failed",
              unsigned(ghdlfc_cCard.cType), unsigned(ghdlfc_cCardProperty.NumberOfBlocks));
  if (result == 0 && *present != 0) {
    hdlfc1_9Notify(1);
  } else if (*present == 0) {
    hdlfc1_9Notify(0);
  }
}

}  // namespace

// ---- the state machine ------------------------------------------------------------------------------------
u8 hdlfc_SMisBusy(const hdlfc_SM_t* sm) { return sm == nullptr ? u8(hdlfc_sm_error) : u8(sm->cMajorState); }

u8 hdlfc_SMisAnyBusy() {
  const u8 s = hdlfc_SMisBusy(&ghdlfc_cStateMachines[0]);
  return s == hdlfc_sm_transfering || s == hdlfc_sm_detecting ? 1 : 0;
}

s32 hdlfc_SMsetState(hdlfc_SM_t* sm, hdlfc_state_t state, const char* name, const seqEntry_t* sequence, u8 device,
                     hdlfcTerminator_t* terminator) {
  sm->cMajorState = state;
  sequence_t* seq = sm->cSequence;
  std::strncpy(seq->cName, name, sizeof seq->cName - 1);
  seq->cName[sizeof seq->cName - 1] = '\0';
  seq->cpList = sequence;
  seq->cpCurEntry = &sequence[0];
  seq->cPollCount = kPollsPerSequence;
  seq->cResult = seqEntry1;
  seq->cDevice = device;
  if (sm->cpTerminator != nullptr) tra1_3trace(HDLFC_PROCESS, "BIG TROUBLE, unused terminator overwritten");
  sm->cpTerminator = terminator;
  sm->cDeviceNumber = device;
  seq->cpCard = &ghdlfc_cCard;
  // A running sequence keeps the processor awake (the events of a transfer all come while
  // the machine is busy, so the event path alone would never forbid sleep for it).
  dpw_SetSleepBits(HDLFC_SLEEP_BIT);
  hdlfc_RaiseEvent(eEventInit);
  return seqContinue;
}

void hdlfc_SMhandleEvent(hdlfc_SM_t* sm, u8 event) {
  if (event == eEventDetection) {
    hdlfc_card_detection();
    return;
  }
  if (event == eEventNothing || hdlfc_SMisAnyBusy() == 0) return;
  const hdlfc_state_t was = sm->cMajorState;
  sequence_t* seq = sm->cSequence;
  const seq_res_t r = seqSequencer(seq, event);
  if (r == seqEntry1 || r == seqEntry2 || r == seqEntry3 || r == seqContinue) return;
  if (r != seqFinished) {
    seq->cHWError = static_cast<s32>(ghdlfc_HWError);
    kid3_04Ioctl(FCI, 0, 17, FCI_CLOCK_ENABLE | FCI_CLOCK_PWRSAVE);
    if (was == hdlfc_sm_detecting) {
      ghdlfc_cCard.cType = hdlfcDefectCard;
      ghdlfc_cCardProperty.cCardType = hdlfcDefectCard;
    }
    tra1_3trace(HDLFC_PROCESS, "%s failed at row %d (status 0x%X)", seq->cName, int(seq->cCurSequenceNumber),
                unsigned(seq->cHWError));
  }
  sm->cMajorState = hdlfc_sm_idlewithcard;
  hdlfcTerminator_t* t = sm->cpTerminator;
  sm->cpTerminator = nullptr;
  if (t != nullptr) hdlfc_terminate(t, r == seqFinished ? hdlfcECOK : hdlfcECHW);
}

void hdlfc_terminate(hdlfcTerminator_t* t, s32 result) { t->terminate(t, result); }

void hdlfc1_9Notify(s32 value) {
  for (const hdlfc_Subscriber_t& s : ghdlfc_aRegister) {
    if (s.cpCallback != nullptr) s.cpCallback(s.cpContext, value);
  }
}

bool hdlfc_LinePresent() { return kid3_04Ioctl(EXTINT, kDetectLine, 7, 0) == GPIO_HIGH; }

void hdlfc_card_detection() {
  hdlfc_SM_t* sm = &ghdlfc_cStateMachines[0];
  if (hdlfc_SMisAnyBusy() != 0) {
    // The card went or came back in the middle of a sequence: it is cancelled, and nothing
    // of it (a timer, a data phase) may reach the next one.
    RtkStopTimer(HDLFC_START_TIMER);
    RtkStopTimer(HDLFC_POLL_TIMER);
    kid3_04Ioctl(FCI, 0, 21, 0);
    sm->cSequence->cpCurEntry = nullptr;
    sm->cMajorState = hdlfc_sm_idlewithcard;
    hdlfcTerminator_t* t = sm->cpTerminator;
    sm->cpTerminator = nullptr;
    tra1_3trace(HDLFC_PROCESS, "%s cancelled by the card-detect line", sm->cSequence->cName);
    if (t != nullptr) hdlfc_terminate(t, hdlfcECHW);
  }
  if (ghdlfc_cCard.cType != hdlfcNoCard) {
    // The card is forgotten with its identity: a session opened on it stays open for its
    // owner to close, and every request on it is refused as made for another card (-13).
    ghdlfc_cCard.cType = hdlfcNoCard;
    ghdlfc_cCardProperty.cCardType = hdlfcNoCard;
    ghdlfc_cCardProperty.cCardPresent = 0;
    ghdlfc_cCardProperty.NumberOfBlocks = 0;
    std::memset(ghdlfc_cCardProperty.cCID, 0, sizeof ghdlfc_cCardProperty.cCID);
  }
  if (hdlfc_LinePresent()) {
    tra1_3trace(HDLFC_PROCESS, "card detected");
    ghdlfc_Terminator = hdlfcTerminator_t{hdlfc_NotifyTerm, nullptr, nullptr, &ghdlfc_cCardProperty.cCardPresent};
    hdlfc_SMsetState(sm, hdlfc_sm_detecting, "InitSequence", ghdlfc_cCard.cpInitSequence, 0, &ghdlfc_Terminator);
  } else {
    tra1_3trace(HDLFC_PROCESS, "no card");
    hdlfc1_9Notify(0);
  }
}

// ---- terminators of the requests -------------------------------------------------------------------------------
void hdlfc_SetTerminator(hdlfcTerminator_t* t, s32* result, t_HDLFCCallback callback, void* context) {
  *t = hdlfcTerminator_t{callback != nullptr ? hdlfc_terminateAsynch : hdlfc_terminateSynch, result, callback,
                         context};
}

// ---- hardware callbacks (interrupt context) ------------------------------------------------------------------
void hdlfc_RaiseEvent(u8 event) { RtkSetEvent(HDLFC_TASK, event); }

t_kidError hdlfcOnEvent(t_kidDevType, t_kidDevInst, t_kidError status) {
  ghdlfc_HWError = status;
  if ((status & 0x5) != 0) {
    hdlfc_RaiseEvent((status & 0x1) != 0 ? eEventCmdCRCError : eEventCmdError);
  } else {
    hdlfc_RaiseEvent(eEventCmdOk);
  }
  return KID_OK;
}

t_kidError hdlfcWhenDone(t_kidIORB* block) {
  const u16 status = block->tErrorStatus;
  if ((status & 0x8000) == 0) {
    hdlfc_RaiseEvent(status == 0 ? eEventDataOk : eEventDataError);
  } else {
    ghdlfc_HWError = status & 0x7FF;
    hdlfc_RaiseEvent((status & 0x23A) == 0 ? eEventDataOk : eEventDataError);
  }
  return KID_OK;
}

// The compare channel of the hardware timer: acknowledged by disarming it.
void hdlfcHwTimerWhenDone() {
  kid3_04Ioctl(SCTU, 0, 11, 0);
  hdlfc_RaiseEvent(eEventHWTimer);
}

void hdlfcDetection() {
  const u8 present = hdlfc_LinePresent() ? 1 : 0;
  if (present == ghdlfc_detection_once) return;
  if (present == 0) dpw_SetSleepBits(HDLFC_SLEEP_BIT);
  ghdlfc_detection_once = present;
  hdlfc_RaiseEvent(eEventDetection);
}

// ---- the task -------------------------------------------------------------------------------------------------------
void HDLFCTask() {
  ghdlfc_postpone_sleep = 0;
  ghdlfc_write_seq_active = 0;
  hdlfc_local_init();
  tra1_3trace(HDLFC_PROCESS, "card handler ready");
  for (;;) {
    const u32 set = RtkWaitEvents(HDLFC_EVENT_MASK | RTK_EVENT_MAILBOX);
    if ((set & HDLFC_EVENT_MASK) != 0) {
      on_events(set & HDLFC_EVENT_MASK);
      continue;
    }
    t_RtkObject obj{};
    if (RtkTestReceive(HDLFC_TASK, &obj) != RTK_OK) continue;
    if (obj.v_TypeOfObj == RTK_OBJ_TIMER) {
      on_timer(obj.u_ReceivedObj.v_TimerID);
    } else {
      on_message(obj.u_ReceivedObj.p_MessageAddress);
    }
  }
}

// ---- names ---------------------------------------------------------------------------------------------------------
namespace {
constexpr t_NameRow a_hdlfc_OperationNames[] = {
    {HDLFC_INIT_REQ, "HDLFC_INIT_REQ"},   {HDLFC_OPEN_REQ, "HDLFC_OPEN_REQ"},
    {HDLFC_READ_REQ, "HDLFC_READ_REQ"},   {HDLFC_WRITE_REQ, "HDLFC_WRITE_REQ"},
    {HDLFC_IOCTL_REQ, "HDLFC_IOCTL_REQ"}, {HDLFC_CLOSE_REQ, "HDLFC_CLOSE_REQ"},
    {HDLFC_REGISTER_REQ, "HDLFC_REGISTER_REQ"}, {HDLFC_IOCTL_DBG_REQ, "HDLFC_IOCTL_DBG_REQ"},
};
}  // namespace

const t_ProcessNames s_NAMES_HDLFC = {"HDLFC", {}, a_hdlfc_OperationNames, {}};

const char* hdlfc_OperationName(t_OperationType operation) { return NameOf(a_hdlfc_OperationNames, operation); }
