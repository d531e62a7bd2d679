// L2M's own data and the frame engine its state tables call: the two instance records, the
// frame parser, the uplink frame builders and the transmit queues, the T200 slots, the
// layer-3 queue with its segmentation and the reassembly of received segments.
//
// Everything works on the current instance (v_l2m_BasedInstDataPtr), set at the start of
// every handler. Frames sent by the handset carry C/R 0 in commands and 1 in responses;
// frames received carry C/R 1 in commands and 0 in responses.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "layer1/l1a.h"
#include "rr/l2m_sap.h"

constexpr u8 L2M_L3_QUEUE_MAX = 20;
constexpr u8 L2M_SLOT_FIRST = 0xF0;  // T200 slots 0xF0..0xF3 (operations 0x01F0..0x01F3)
constexpr u8 L2M_NO_SLOT = 0xFF;
constexpr u16 L2M_NO_T200 = 0xABCD;

struct T_l3_queue {
  u8 read_index;
  u8 write_index;
  u8 num_of_entries;
  t_MsgHeader* l3_msg_ptr[L2M_L3_QUEUE_MAX];  // kept DL_DATA_REQ blocks (one extra reference)
};

struct t_l2m_based_data {
  u8 l2m_sapi;
  u8 l2m_fifo_id;  // 0 main SAPI 0 queue, 2 SAPI 3 queue (1: the SACCH UI buffer)
  bool l2m_rr_piggy;
  T_channel_type channel_type;
  u8 l2m_n201;
  u8 l2m_length;  // kept SABM information (contention resolution); 0 none
  u8 l2m_info[23];
  u8 l2m_m_bit;
  u8 l2m_p_bit;
  u8 l2m_f_bit;
  u8 l2m_va, l2m_vr, l2m_vs;
  bool l3_msg_size_overflow_flag;
  t_MsgHeader* LastAllocMsgPtr;
  u8 l2m_retranscount[4];
  bool l2m_reject_cond;
  bool l2m_timer_recovery[4];
  u8 l2m_timer_count;       // next slot, 240..243
  u8 l2m_last_timer_count;  // slot of the last transmission that started T200
  bool l2m_t200_started;
  bool l2m_channel_just_suspended;
  bool l2m_iframe_res_rec_just_sent;
  bool l2m_suspended_channel;
  bool l2m_msg_buff_alloc_flag;
  T_l3_queue l3_queue;
  u8 l3_segment_index;
  t_MsgHeader* l2m_l3_msg_ptr;     // reassembly buffer (a DL_DATA_IND being built)
  t_l3_message* l2m_l3_info_ptr;   // its body
  u8* v_l2m_RetrIfPtr;             // copy of the last I frame sent (23 octets)
  bool l2m_resume_pending;         // l2m_info is the message to send after the UA of a resumption
  u8 instance;                     // the kernel instance (0 or 1)
};

extern t_l2m_based_data v_l2m_based_data[2];
extern t_l2m_based_data* v_l2m_BasedInstDataPtr;
extern t_MsgHeader* v_l2m_FsmMsgPtr;
extern u8 v_l2m_sapi;
extern u8 v_l2m_error_cause;
extern u8 v_l2m_timer_count_occured;
extern u16 v_l2m_MemResRecReq;
extern bool vl_l2m_RejSentFb0;
extern t_RtkQueue l2_fifo_sapi0;
extern t_RtkQueue l2_fifo_sapi3;

// Frame types (t_l2_frame_type): parser results and kinds of transmission (3..6 repeat).
enum : u8 {
  L2_SABM = 0, L2_DISC = 1, L2_DISC_REL = 2, L2_SABM_EXP = 3, L2_DISC_EXP = 4, L2_I_COMMAND_EXP = 5,
  L2_SABM_OR_DISC_EXP = 6, L2_UA = 7, L2_DM = 8, L2_RR_C = 9, L2_RR_R = 10, L2_REJ_C = 11, L2_REJ_R = 12,
  L2_I_COMMAND = 13, L2_UI = 14, L2_UI_S_L2_HEAD = 15, L2_FRAME_ERROR = 16, L2_IGNORE = 17,
};
// Parser causes (v_l2m_error_cause).
enum : u8 {
  L2E_WRONG_CR_BIT = 0, L2E_EA_BIT_EQ_0 = 1, L2E_CONTROL_FIELD_ERROR = 2, L2E_EL_BIT_EQ_0 = 3,
  L2E_I_FRAME_LENGTH = 4, L2E_INCORRECT_M_BIT = 5, L2E_S_FRAME_ERROR = 6, L2E_U_FRAME_ERROR = 7,
  L2E_NO_ERROR_CODE_MATCH = 8,
};
// T200 selectors.
enum : u8 { L2M_ALL_T200 = 0, L2M_LAST_T200 = 1, L2M_NEXT_T200 = 2 };
// I-frame entry results.
enum : u8 { L2M_SEND_I_FRAME = 0, L2M_SEND_NO_I_FRAME = 1, L2M_RESEND_I_FRAME = 2, L2M_NS_EQ_VR = 3,
            L2M_NS_NE_VR = 4, L2M_REP_FACCH_R = 5 };

// ---- the received frame -------------------------------------------------------------------------
// The frame inside the PH_DATA_IND being handled (past the 2 layer-1 octets on SACCH).
const u8* l2m_Frame(const t_MsgHeader* ph_data_ind);
u8 l2m_IndChannel(const t_MsgHeader* ph_data_ind);
// The type of the frame; sets v_l2m_sapi and, for FRAME_ERROR, v_l2m_error_cause.
u8 l2m09_12FrameType(const Ph_DataInd_t* ind);
// Layer 1's callbacks: the instance of a received frame (255: drop it), the T200 start.
u8 l2m09_15CalcInstance(const Ph_DataInd_t* ind);
u8 l2m09_17CalcInstanceForl1S(const Ph_DataInd_t* ind);
void l2m08_31StartT200(const Ph_DataReq_t* sent);

// ---- to RR ---------------------------------------------------------------------------------------
void l2m_ToRr(t_OperationType op, const void* body, u16 length);
void l2m_ToRrSapi(t_OperationType op);                 // {sapi}
void l2m_MdlError(u8 cause);
// The parser's cause as MDL_ERROR_IND (none for NO_ERROR_CODE_MATCH).
void l2m12_01CheckFrameError();
void l2m_UnitDataInd(const u8* frame);                 // DL_UNIT_DATA_IND of a UI frame

// ---- uplink frames ---------------------------------------------------------------------------------
void l2m_SendU(u8 kind, u8 pf, u8 chan);               // SABM (kept information), DISC, UA, DM
void l2m_SendS(u8 kind, u8 chan);                      // RR_C, RR_R, REJ_R
void l2m_SendUi(const u8* data, u8 length);
void l2m_SendShortHeader(const u8* frame, u8 length);
void l2m08_27SendIframe();
void l2m08_29ResendIframe();
bool l2m_CanSendIframe();
void l2m10_31SubstituteIframeForAck(u8 nr);
// Empties the instance's transmit queue (and the SACCH UI buffer for SAPI 0).
void l2m10_02ClearQueueAndTransBuffer();

// ---- timers and counters ---------------------------------------------------------------------------
u16 l2m10_19ReturnT200Val();
void l2m08_08StopT200(u8 which);
bool l2m_InRecovery();
void l2m_ClearRecovery(u8 which);   // flag and counter of the last or next slot, or all
bool l2m08_05LastRetransCounterLTN200();
bool l2m08_06RetrCtrEstRelLTN200();

// ---- sequence, queue, reassembly --------------------------------------------------------------------
bool l2m10_10VaLeNrLeVs(u8 nr);
void l2m08_21CndToSetVAorAndDeallocBuff(u8 nr);
void l2m_QueueL3(t_MsgHeader* dl_data_req);
void l2m_DiscardL3Queue();
void l2m_ReleaseReassembly();
// Appends the I frame's segment; at M = 0 the message goes to RR.
void l2m08_17RstRejCndCctMsgPmbDlDtInd(const u8* frame);
u8 l2m10_30IframeCmdEntryCheck(const u8* frame, u8 chan);
// Every instance and queue at its power-on values (at task start: nothing of a run before).
void l2m_InitData();
// Sets up the current instance as at power-on of the link.
void l2m08_03Init();

// ---- the states ------------------------------------------------------------------------------------
extern const t_OperationDescriptor s_l2m_NULL[];
extern const t_OperationDescriptor s_l2m_IDLE[];
extern const t_OperationDescriptor s_l2m_EIP[];
extern const t_OperationDescriptor s_l2m_MFES[];
extern const t_OperationDescriptor s_l2m_SUSPEND[];
extern const t_OperationDescriptor s_l2m_RESUME[];
extern const t_OperationDescriptor s_l2m_RELEASE[];
