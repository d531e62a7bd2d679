// Private to the memory-card handler: its messages, state machine, card record and the
// command sequencer's types.
#pragma once

#include "drivers/kid.h"
#include "storage/hdlfc.h"

// ---- messages (all from process 105 to process 105) ----------------------------------------------
struct t_HDLFCInit {
  t_MsgHeader header;
  s32* cpResult;
};
struct t_HDLFCOpen {
  t_MsgHeader header;
  u32 cDeviceId;
  s32* cpSessionId;
};
struct t_HDLFCData {
  t_MsgHeader header;
  s32 cSessionId;
  u8* cpBuffer;
  u32 cStartSector;
  u32 cNumSectors;
  s32* cpResult;               // null when asynchronous
  t_HDLFCCallback cpCallback;  // null when synchronous
  void* cpContext;
};
struct t_HDLFCIoctl {
  t_MsgHeader header;
  s32 cSessionId;
  s32 cIoctl;
  void* cpBuffer;
  s32* cpResult;
};
struct t_HDLFCClose {
  t_MsgHeader header;
  s32 cSessionId;
  s32* cpResult;
};
struct t_HDLFCRegister {
  t_MsgHeader header;
  t_HDLFCNotify cpCallback;
  void* cpContext;
  s32 cProcessId;  // the caller's task
  s32* cpResult;
};

// ---- task events (bit numbers) and timers -----------------------------------------------------------
enum t_hdlfc_Event : u8 {
  eEventInit = 1,
  eEventCmdOk = 2,
  eEventCmdError = 3,
  eEventCmdCRCError = 4,
  eEventDataOk = 5,
  eEventDataError = 6,
  eEventPostpone = 9,
  eEventStartTimer = 10,
  eEventPollTimer = 11,
  eEventHWTimer = 12,
  eEventDetection = 13,
  eEventNothing = 14,
};
constexpr u32 HDLFC_EVENT_MASK = (1u << eEventInit) | (1u << eEventCmdOk) | (1u << eEventCmdError) |
                                 (1u << eEventCmdCRCError) | (1u << eEventDataOk) | (1u << eEventDataError) |
                                 (1u << eEventStartTimer) | (1u << eEventPollTimer) | (1u << eEventHWTimer) |
                                 (1u << eEventDetection) | (1u << eEventNothing);
constexpr t_TimerID HDLFC_START_TIMER = 0x0169000A;     // 22 ticks after power-up
constexpr t_TimerID HDLFC_POLL_TIMER = 0x0169000B;      // 3 ticks between busy polls
constexpr t_TimerID HDLFC_POSTPONE_TIMER = 0x02690009;  // 28 ticks of wakefulness after a write
constexpr u32 HDLFC_START_TICKS = 22;
constexpr u32 HDLFC_POLL_TICKS = 3;
constexpr u32 HDLFC_POSTPONE_TICKS = 28;

// ---- the command sequencer ------------------------------------------------------------------------------
enum seq_res_t : s32 {
  seqEntry1 = 1,
  seqEntry2 = 2,
  seqEntry3 = 3,
  seqContinue = 8,
  seqFinished = 9,
  seqFailure = 10,
  seqIgnore = 20,
};

struct sequence_t;
typedef seq_res_t (*seqClassifier_t)(sequence_t* seq, s32 event);
typedef seq_res_t (*seqAction_t)(sequence_t* seq);

struct seqActionEntry_t {
  seqAction_t cpAction;
  s32 cNextSequence;
};

struct seqEntry_t {
  s32 cpSequenceNum;  // the row's own number (its index)
  seqClassifier_t cpClassifier;
  seqActionEntry_t cpAction1;
  seqActionEntry_t cpAction2;
  seqActionEntry_t cpAction3;
};

// The seven sequences (the rows of hdlfc2_seq.cpp).
extern const seqEntry_t gvInitSequencer[];
extern const seqEntry_t gvWOSReadSequencer[];
extern const seqEntry_t gvWOSSDReadMultiSequencer[];
extern const seqEntry_t gvWOSMMCReadMultiSequencer[];
extern const seqEntry_t gvWOSWriteSequencer[];
extern const seqEntry_t gvWOSSDWriteMultiSequencer[];
extern const seqEntry_t gvWOSMMCWriteMultiSequencer[];

// The card record (one device).
struct hdlfcCard_t {
  const seqEntry_t* cpSBTWriteSequence;
  const seqEntry_t* cpMBTWriteSequence;
  const seqEntry_t* cpSBTReadSequence;
  const seqEntry_t* cpMBTReadSequence;
  const seqEntry_t* cpInitSequence;
  u32 rca;                   // relative card address in the upper half of a command argument
  u8* cpBuffer;              // the transfer buffer: HDLFC_MAX_CHUNK sectors the DMA unit reaches
  hdlfcCardProperty_t* cpProperty;
  u8 cType;                  // hdlfc_CardType_t
  u8 cDevice;
  u8 cFailure;
};

// The running sequence. It lives with the transfer buffer in memory the DMA unit reaches:
// its request blocks carry the DMA link items.
struct sequence_t {
  s32 cHWError;       // interface status saved at a failure
  s32 cRetryCount;
  s32 cPollCount;
  const seqEntry_t* cpList;
  const seqEntry_t* cpCurEntry;  // null: none
  t_kidIORB readIORB;
  t_kidIORB writeIORB;
  hdlfcCard_t* cpCard;
  u8* cpBuffer;       // the caller's buffer, advanced per chunk
  u32 cStartSector;
  u32 cSectorCount;   // remaining
  u32 cSectorsMTrf;   // the largest chunk
  u32 cSectorsTTrf;   // the current chunk
  u32 cWriteTimerID;
  s32 cTimerValidFlag;
  s32 cDevice;
  u32 cResponse[4];   // the last command response
  s32 cSequenceNumber;
  s32 cCurSequenceNumber;
  seq_res_t cResult;
  char cName[16];
  bool cWriting;      // the sequence writes to the card
};

// Advances the sequence for one event: 8 running, 9 finished, 10 failed.
seq_res_t seqSequencer(sequence_t* seq, s32 event);
// Fills the property record from the CSD (the card record's type decides the layout);
// false for a card type that has no sequences.
bool updateProperties(hdlfcCard_t* card, const u32* csd);
void updatePropertySD(hdlfcCardProperty_t* property);
void updatePropertyMMC(hdlfcCardProperty_t* property);
// Decodes the CID into the file system's record and the property record.
void hdlfc_DecodeCID(hdlfcCardProperty_t* property, const u32* cid);

// ---- the handler's state --------------------------------------------------------------------------------
enum hdlfc_state_t : u8 {
  hdlfc_sm_idle = 0,
  hdlfc_sm_idlewithcard = 1,
  hdlfc_sm_transfering = 2,
  hdlfc_sm_detecting = 3,
  hdlfc_sm_error = 255,
};

struct hdlfcTerminator_t {
  void (*terminate)(hdlfcTerminator_t* self, s32 result);
  s32* cpResult;
  t_HDLFCCallback cpCallback;
  void* cpContext;
};

struct hdlfc_SM_t {
  hdlfc_state_t cMajorState;
  u8 cDeviceNumber;
  sequence_t* cSequence;
  hdlfcTerminator_t* cpTerminator;  // null: none pending
};

struct hdlfc_Session_t {
  u8 cSessionId;  // 255: closed
  hdlfcCard_t* cpCard;
  u32 cCID[4];
};

struct hdlfc_Subscriber_t {
  t_HDLFCNotify cpCallback;  // null: free
  void* cpContext;
  s32 cProcessId;
};

constexpr u8 HDLFC_SESSION_CLOSED = 255;

extern hdlfc_SM_t ghdlfc_cStateMachines[1];
extern hdlfc_Session_t ghdlfc_cSession;
extern hdlfcCard_t ghdlfc_cCard;
extern hdlfcCardProperty_t ghdlfc_cCardProperty;
extern hdlfcTerminator_t ghdlfc_cTerminator;
extern hdlfcTerminator_t ghdlfc_Terminator;
extern hdlfc_Subscriber_t ghdlfc_aRegister[HDLFC_NB_SUBSCRIBERS];
extern u8 ghdlfc_initialised;
extern u8 ghdlfc_detection_once;
extern volatile u32 ghdlfc_HWError;
extern u8 ghdlfc_postpone_sleep;
extern u8 ghdlfc_write_seq_active;
extern u8 ghdlfc_allow_read_mbt;
extern u8 ghdlfc_allow_write_mbt;
extern u32 ghdlfc_current_sector;
extern u32 ghdlfc_trfsize;
extern t_cid_data gstCIDDataFci;
extern t_csd_data gstCSDDataFci;

// The machine's state (255 for no machine); 1 while transferring or detecting.
u8 hdlfc_SMisBusy(const hdlfc_SM_t* sm);
u8 hdlfc_SMisAnyBusy();
// Starts a sequence: state, name, first row, poll count 500, terminator; raises eEventInit.
s32 hdlfc_SMsetState(hdlfc_SM_t* sm, hdlfc_state_t state, const char* name, const seqEntry_t* sequence, u8 device,
                     hdlfcTerminator_t* terminator);
void hdlfc_SMhandleEvent(hdlfc_SM_t* sm, u8 event);
void hdlfc_terminate(hdlfcTerminator_t* terminator, s32 result);
void hdlfc1_9Notify(s32 value);
void hdlfc_card_detection();

// Hardware callbacks (interrupt context): they only raise events.
t_kidError hdlfcOnEvent(t_kidDevType type, t_kidDevInst instance, t_kidError status);
t_kidError hdlfcWhenDone(t_kidIORB* block);
void hdlfcHwTimerWhenDone();
void hdlfcDetection();
void hdlfc_RaiseEvent(u8 event);

// The request handlers (in the card task).
void hdlfc1_1Init(const t_HDLFCInit* m);
void hdlfc1_2Open(const t_HDLFCOpen* m);
void hdlfc1_3Read(const t_HDLFCData* m);
void hdlfc1_4Write(const t_HDLFCData* m);
void hdlfc1_5Ioctl(const t_HDLFCIoctl* m);
void hdlfc1_6Close(const t_HDLFCClose* m);
void hdlfc1_8Register(const t_HDLFCRegister* m);
void hdlfc1_10Ioctl_dbg(const t_HDLFCIoctl* m);
// Session, device and card checks of a request: 0 or the negative result.
s32 hdlfc_CheckSession(s32 session, bool check_cid);
// Present (the detect line high) as the external-interrupt line reads it.
bool hdlfc_LinePresent();
