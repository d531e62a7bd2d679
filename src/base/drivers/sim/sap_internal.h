// SAP's internals (not its interface): the card session (sap0_session.cpp), the file
// requests (sap1_files.cpp) and the toolkit (sap3_toolkit.cpp) share these.
#pragma once

#include "sim/sap.h"
#include "sim/smcp.h"

// v_sap_Flags bits.
constexpr u32 SAP_F_CLOCK_STOP_CARD = 1u << 0;    // the card allows its clock to stop
constexpr u32 SAP_F_CLOCK_STOP_USABLE = 1u << 1;  // clock stop or power-down usable
constexpr u32 SAP_F_ENQUIRY = 1u << 2;
constexpr u32 SAP_F_COPY_DATA = 1u << 3;
constexpr u32 SAP_F_SEEK = 1u << 4;
constexpr u32 SAP_F_SESSION = 1u << 5;
constexpr u32 SAP_F_PRESENCE = 1u << 7;
constexpr u32 SAP_F_PRESENCE_STATUS = 1u << 8;
constexpr u32 SAP_F_LOW_VOLTAGE = 1u << 9;        // class C attempt
constexpr u32 SAP_F_FIRST_ATTEMPT = 1u << 10;
constexpr u32 SAP_F_PHASE_CHECK = 1u << 11;
constexpr u32 SAP_F_SLEEP_DONE = 1u << 12;
constexpr u32 SAP_F_ACTIVATION_ASKED = 1u << 13;
constexpr u32 SAP_F_INVALIDATE = 1u << 15;
constexpr u32 SAP_F_REHABILITATE = 1u << 16;
constexpr u32 SAP_F_NO_DF_GSM = 1u << 18;
constexpr u32 SAP_F_POLLING = 1u << 19;
constexpr u32 SAP_F_TIMER_RUNNING = 1u << 21;
constexpr u32 SAP_F_AVAILABILITY = 1u << 24;
constexpr u32 SAP_F_LARGE = 1u << 25;

// The command a request ends in, sent once its file is selected.
struct t_sap_Command {
  bool send;        // data to the card (0x1130), else a request for data (0x1128)
  u8 cla, ins, p1, p2, p3;
  u8 data[256];
};

struct t_sap_Data {
  // the request in progress and its confirm
  t_MsgHeader* request = nullptr;     // the client's request (kept while it runs)
  t_MsgHeader* confirm = nullptr;     // the confirm being built
  t_OperationType request_op = 0;
  t_ProcessIdentity requester = 0;
  t_sap_Command main_cmd{};           // p_sap_MainCdeSL
  u16 select2_id = 0;                 // the prepared final SELECT (p_sap_Select2Sim)
  bool get_response = false;          // the last command sent was a GET RESPONSE
  bool answer_is_select = false;      // the answer awaited is a SELECT's
  // selection (the file requests)
  u8 path[8] = {};                    // a_sap_PathToMF: MF first, target last
  u8 depth = 0;                       // v_sap_FileDepth: selections after MF
  u8 select_at = 0;                   // index in path of the SELECT running
  u8 target = SAP_NO_FILE;
  u8 file_saved = SAP_NO_FILE, dir_saved = SAP_NO_FILE;
  u8 ef_type = 0;                     // v_sap_CurrentEFType
  u16 length_data = 0;                // record length or transparent size
  u16 total_records = 0;
  u8 length_status = 0x16;            // v_sap_LengthStatus
  u8 phase = 255;
  u16 file_offset = 0;
  u16 chunks_left = 0;                // v_sap_NbrOfSimRequests
  u16 chunk_length = 0;
  u16 large_total = 0;
  u8 seek_kind = 0;                   // v_sap_TypeSeekPhase0
  u8 seek_previous = 0;
  u8 seek_count = 0;                  // v_sap_TotalNum
  u8 pattern[17] = {};                // length then pattern
  bool remote_exchange = false;       // v_sap_ApduCmdInProgress
  // session
  u8 level = 2;                       // supply level of the running activation
  u8 voltage_value = 0;               // v_sap_SIMVoltage
  u8 sim_class = 255;                 // v_sap_SimClass
  t_ProcessIdentity remote_client = 37;  // v_sap_ProcessTransmitter
  u8 error_saved = 0, error_history = 0;
  u8 sim_ok = 0;
  u8 clock_status = 0;
  u8 atr_length = 0;
  u8 atr[33] = {};
  u8 answers_since_reset = 0;
  u8 hard_failure = 0;
  u8 term_profile_sent = 0;
  u8 undervoltage_count = 0;
  u8 toolkit_sw1 = 0, toolkit_sw2 = 0;
  u8 envelope_sw1 = 0;                // 0x9E or 0x9F when the envelope's data came by GET RESPONSE
  t_OperationType prepared_op = 0;    // the indication or confirm prepared for the activation
  t_ProcessIdentity prepared_to = 0;
  t_RtkQueue queue{};                 // s_sap_PrivQueue
  // a large transfer put aside for a RUN GSM ALGORITHM: its request (back at the head of
  // the private queue), its partial confirm and where it stood
  t_MsgHeader* saved_request = nullptr;  // p_sap_SaveCapiReceipt
  t_MsgHeader* saved_confirm = nullptr;  // p_sap_SaveCapiReturn
  t_sap_Command saved_cmd{};             // the next chunk's command
  u16 saved_offset = 0, saved_chunks = 0, saved_total = 0;
  bool resuming = false;                 // the request running is the one put aside
};
extern t_sap_Data g_sap;

// ---- helpers shared by the sources -------------------------------------------------------------------------
const t_MsgHeader* sap_msg(t_FsmObject* obj);
void sap_send(t_ProcessIdentity to, t_OperationType op, void* m);
void* sap_alloc(u32 size);
void sap0_5SendCdeTDA(const t_sap_Command& c);
void sap_SendSelect(u16 file_id);
void sap_SendGetResponse(u8 length);
void sap_SendStatus();
void sap0_17SimErrorInd(u8 cause, u8 sw1, u8 sw2);
void sap0_21Deallocation();
void sap_SendConfirm();
const t_OperationDescriptor* sap0_46IddleMode();
void sap0_2InitVarRequest();
void sap_DefenceTrace(u32 point);
// The request has started: kept, with its confirm of `confirm_size` bytes (0: none).
void sap_BeginRequest(t_FsmObject* obj, u32 confirm_size);

// Session calls the files use.
const t_OperationDescriptor* sap_PresenceStatusAnswer(const u8* data, u32 length);
void sap_CardOut(u8 error_type);
const t_OperationDescriptor* sap_ResetCard(u8 level);

// Files.
const t_OperationDescriptor* sap0_40TreatWay(u8 index);
void sap0_41SaveVarNewFile(const u8* answer, u32 length, u8 index);
const t_OperationDescriptor* sap_SelectAnswer(t_FsmObject* obj);
const t_OperationDescriptor* sap0_82SemWaitAnswerFromCardCnf(t_FsmObject* obj);
const t_OperationDescriptor* sap_SeekAnswer(t_FsmObject* obj);
const t_OperationDescriptor* sap_LargeAnswer(t_FsmObject* obj);
u8 sap_FileOfRequest(const t_MsgHeader* m);
// Forgets a large transfer put aside (its request, queued, is answered as any other).
void sap_DropPutAside();
extern const t_OperationDescriptor s_sap_ReadyFiles[];

// Toolkit.
void sap3_10SendFetchCommand();
void sap3_11ArmTimerPollingSTK();
const t_OperationDescriptor* sap3_FillToolkitConfirm(const u8* data, u32 length, u8 sw1, u8 sw2);
extern const t_OperationDescriptor s_sap_ReadyToolkit[];
