// The smart-card process SMCPROC (process 17, task 8): the SIM card's electrical interface
// for the rest of the system.
//
// It powers the external SIM supply of the power-management chip, runs cold and warm
// resets with retries, sends single T=0 commands for one user process at a time (the
// requester of the last reset), stops and restarts the card clock, watches the card for a
// block and the supply for undervoltage, extraction and insertion, and reports everything
// with messages of interface 0x11. Its one client is the SIM access process SAP.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName SMCP_PROCESS = 17;
constexpr t_SemaphoreId SMCP_HECI_SEMAPHORE = 29;  // its semaphore for the power chip's registers

enum t_smcp_Operation : t_OperationType {
  TDA_INIT_REQ = 0x1100,
  TDA_CARD_PRESENCE_ACTIVE_IND = 0x110B,
  TDA_CARD_PRESENCE_PASSIVE_IND = 0x1113,
  TDA_RESET_CARD_REQ = 0x1118,
  TDA_RESET_CARD_CNF = 0x1119,
  TDA_DISCONNECT_CARD_REQ = 0x1120,
  TDA_DISCONNECT_CARD_CNF = 0x1121,
  TDA_REQ_DATA_FROM_CARD_REQ = 0x1128,
  TDA_SEND_DATA_TO_CARD_REQ = 0x1130,
  TDA_ANSWER_FROM_CARD_CNF = 0x1139,
  TDA_ERROR_IND = 0x1143,
  TDA_SET_CARD_CLOCK_REQ = 0x1148,
  TDA_SET_CARD_CLOCK_CNF = 0x1149,
  MOBI_SIM_CARD_UNPLUG_IND = 0x1153,
  MOBI_SIM_CARD_PLUG_IND = 0x115B,
  TDA_SET_CARD_SLEEP_MODE_REQ = 0x1160,
  TDA_SET_CARD_SLEEP_MODE_CNF = 0x1161,
  TDA_SET_CARD_POWER_DOWN_REQ = 0x1168,
  TDA_SET_CARD_POWER_DOWN_CNF = 0x1169,
  SMCP_WHEN_DONE_IND = 0x1173,
  SMCP_ON_ERROR_IND = 0x117B,
  SMCP_ON_ERROR_INTERFACE_IND = 0x1183,
  SMCP_SIM_READY_TIMER_OP = 0x1106,
  SMCP_BLOCK_TIMER_OP = 0x110E,
  SMCP_USER_EVENT_OP = 0xFFF0,
};
constexpr t_TimerID SMCP_SIM_READY_TIMER = 0x00111106;
constexpr t_TimerID SMCP_BLOCK_TIMER = 0x0011110E;
constexpr u32 SMCP_BLOCK_TIMER_TICKS = 3792;

// Reset request: bits 0-1 supply level (1 class B 3 V, 2 class C 1.8 V), bit 2 warm reset,
// bit 4 cold reset with the default PPS.
struct t_smcp_TdaResetCardReq {
  t_MsgHeader s_Header;
  u8 v_TypeOfReset;
};
struct t_smcp_TdaResetCardCnf {
  t_MsgHeader s_Header;
  u8 v_VoltageValue;
  u8 a_AnswerToReset[33];
};
struct t_smcp_TdaReqDataFromCardReq {
  t_MsgHeader s_Header;
  u8 v_Class, v_Instruction, v_P1, v_P2, v_P3;  // P3: expected length, 0 = 256
};
struct t_smcp_TdaSendDataToCardReq {
  t_MsgHeader s_Header;
  u8 v_Class, v_Instruction, v_P1, v_P2, v_P3;  // P3: data length
  u8 a_Spare[3];
  u8 a_CData[256];
};
// For a data request the received bytes, SW1, SW2; for a send SW1, SW2. The message is
// the received length + 10 bytes long.
struct t_smcp_TdaAnswerFromCardCnf {
  t_MsgHeader s_Header;
  u8 a_RData[258];
};
constexpr u32 SMCP_ANSWER_OFFSET = sizeof(t_MsgHeader);
struct t_smcp_TdaErrorInd {
  t_MsgHeader s_Header;
  u8 v_TypeOfError;
  u8 v_TypeOfSpeed;  // 0: the error came at enhanced speed
};
struct t_smcp_TdaSetCardClockReq {
  t_MsgHeader s_Header;
  u8 v_ClockStatus;
};
struct t_smcp_TdaSetCardPowerDownReq {
  t_MsgHeader s_Header;
  u8 v_PowerDownState;  // 0 forbidden, other allowed
};
struct t_smcp_WhenDoneMsgInd {
  t_MsgHeader s_Header;
  u8 v_WhenDoneStatus;
};
struct t_smcp_OnErrorMsgInd {
  t_MsgHeader s_Header;
  u8 v_InternalError;
};

// Error codes of 0x1143.
enum t_smcp_ErrorType : u8 {
  SMCP_ERR_UNEXPECTED = 0,
  SMCP_ERR_ATR = 1,
  SMCP_ERR_PROTOCOL = 2,
  SMCP_ERR_PROCEDURE_BYTE = 3,
  SMCP_ERR_TIMEOUT = 4,
  SMCP_ERR_NO_ATR = 5,
  SMCP_ERR_EARLY_ATR = 6,
  SMCP_ERR_UNDERVOLTAGE = 7,
  SMCP_ERR_PARITY = 11,
  SMCP_ERR_NO_INTERFACE = 13,
  SMCP_ERR_UNKNOWN_INS = 14,
  SMCP_ERR_CLASS = 15,
  SMCP_ERR_FRAME = 16,
  SMCP_ERR_OVERRUN = 17,
  SMCP_ERR_REMOVED = 18,
  SMCP_ERR_UNDERVOLTAGE_LOW_BATTERY = 19,
  SMCP_ERR_BLOCKED = 20,
  SMCP_ERR_INTERFACE = 136,
};

// Sleep-veto bit of the card in use (no deep sleep while set).
constexpr u32 SMCP_SLEEP_BIT = 0x400;

extern const t_OperationDescriptor s_smcp_Off[];
extern const t_OperationDescriptor s_smcp_Start[];
extern const t_OperationDescriptor s_smcp_Ready[];
extern const t_OperationDescriptor s_smcp_Busy[];
extern const t_ProcessNames s_NAMES_SMCPROC;
extern const t_NameRow a_smcp_OperationNames[23];

// SMCPROC's initialiser (task 8): its data, the card layer's data and its instance.
void smcp0_00Init();

// Process state the tests and the dumps read.
extern u8 v_smcp_CurrentPhase;
extern u8 v_smcp_CurrentVoltage;
extern u8 v_smcp_SpeedEnhancement;
extern u16 v_smcp_guardtimer;
extern t_ProcessIdentity v_smcp_CurrentUser;
// The battery voltage (microvolts) below which a SIM undervoltage means a low battery
// (the battery handler's parameter; its section is not laid out yet).
extern s32 v_hee_VbatSIMUVSwitchOff;
