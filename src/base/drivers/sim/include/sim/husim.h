// The card layer: ISO/IEC 7816-3 above the SIM interface driver (sim/usim.h).
//
// Cold and warm reset, reading and parsing the answer to reset (ATR), the checks of what
// the phone accepts, protocol and parameter selection (PPS), the etu and waiting times,
// clock stop and restart, and the T=0 command exchange. Only T=0 runs. The layer works
// asynchronously: every operation starts in the smart-card process's task and ends in one
// of the three callbacks that process gave to hUSIM_Init; the callbacks run in interrupt or
// completion context and only post messages.
#pragma once

#include "base/types.h"
#include "drivers/kid.h"

// ---- results and errors (t_USIMError) ---------------------------------------------------------
enum t_USIMError : u8 {
  USIMERR_OK = 0,
  USIMERR_CHAIN_ABORT = 1,
  USIMERR_UNEXPECTED_BLOCK = 2,
  USIMERR_SYNCHRO_LOSS = 3,
  USIMERR_DATA_LENGTH = 4,
  USIMERR_IMP_INIT = 5,
  USIMERR_PROCBYTE = 6,
  USIMERR_LENGTH_WARNING = 7,
  USIMERR_UNKNOWN_INS = 8,
  USIMERR_INCOMPATIBLE_CLA = 9,
  USIMERR_RESPONSE = 10,
  USIMERR_WRITE_FAILED = 11,
  USIMERR_READ_FAILED = 12,
  USIMERR_SEND_CMD = 13,
  USIMERR_SLEEP_FAILED = 14,
  USIMERR_BITFRAME = 16,
  USIMERR_OVERRUN = 17,
  USIMERR_PARITY = 18,
  USIMERR_CARD_REMOVED = 19,
  USIMERR_TIMEOUT = 20,
  USIMERR_NO_ATR = 21,
  USIMERR_EARLY_ATR = 22,
  USIMERR_ATR_CHECK = 32,
  USIMERR_ATR_DATA = 33,
  USIMERR_NO_ATR_RECEPTION = 34,
  USIMERR_UNSUPPORTED_PROTOCOL = 35,
  USIMERR_PPS = 36,
  USIMERR_TIMEOUT_PPS = 37,
  USIMERR_OK_UICC_T0_T1 = 48,
  USIMERR_OK_2GCARD = 49,
  USIMERR_OK_UICC_T0 = 50,
  USIMERR_OK_UICC_T1 = 51,
  USIMERR_OK_ONLY_T0 = 52,
  USIMERR_OK_ONLY_OFFER_T0 = 53,
  USIMERR_OK_START_T1 = 54,
  USIMERR_OK_ATR = 55,
  USIMERR_OK_SPEED_ENHANCED = 56,
  USIMERR_INIT_FAILED = 57,
};

enum t_USIMResetLevel : u8 {
  USIM_RESET_COLD = 0,
  USIM_RESET_WARM = 1,
  USIM_RESET_TERMINATE = 2,
  USIM_RESET_DISCONNECT = 3,
  USIM_RESET_COLD_PPS = 4,
};

typedef void (*t_hUSIM_Next)();
typedef void (*t_hUSIM_ErrorCallback)(u8 error);
typedef void (*t_hUSIM_DoneCallback)(u8 status, t_hUSIM_Next next);

// The answer to reset as parsed (tATR_Data).
struct t_USIM_ATR_Data {
  u8 protocol;        // bit 0 T=0 offered, bit 1 T=1, bit 2 T=15 global bytes
  u8 Fi, Di;          // indexes from TA1
  u8 PI1;             // TB1 bits 1-5
  u8 extraGuardtime;  // TC1, 255 when absent
  u8 specProtocol;    // TA2 bits 1-4, 255 without TA2
  u8 implicitMode;    // TA2 bit 5
  u8 clockStop;       // TA for T=15, bits 7-8
  u8 voltageClass;    // TA for T=15, bits 1-2
  u8 WWT;             // work waiting integer
  u8 IFSC, BWI, CWI;
  u8 checkMode;       // TC for T=1, bit 1
  u8 K;               // historical bytes
  u8 historicalBytes[15];
};

// A T=0 command, kept at the start of the transmit buffer with its outgoing data behind it.
constexpr u8 USIM_MODE_TO_CARD = 0;     // P3 = data_length
constexpr u8 USIM_MODE_FROM_CARD = 1;   // P3 = response_length
constexpr u8 USIM_MODE_GET_LATER = 2;   // data to the card, the answer by GET RESPONSE
constexpr u8 USIM_MODE_NO_DATA = 3;     // P3 = 0
struct t_USIM_Command {
  u8* transmit_data;
  u8* receive_data;
  u8 procBytes[5];    // CLA INS P1 P2 P3
  u8 sw[2];
  u8 data_length;     // bytes to send
  u8 response_length; // bytes expected, 0 = 256
  u8 mode;
  u8 spare[2];
};

// Buffers (uncached RAM on the handset; here external RAM the DMA unit reaches).
constexpr u32 USIM_NC_ATR_BUFFER = 36;
constexpr u32 USIM_NC_RX_BUFFER = 260;
constexpr u32 USIM_NC_TX_DATA = 256;  // data behind the command record

// ---- calls -----------------------------------------------------------------------------------------
u8 hUSIM_Init(t_hUSIM_ErrorCallback on_command_error, t_hUSIM_DoneCallback on_done,
              t_hUSIM_ErrorCallback on_interface_error);
void hUSIM_Reset(u8 level);
void hUSIM_receiveATR(u8 level);
void hUSIM_BeginProtocol();
void hUSIM_SleepCard(u8 mode);
void hUSIM_WakeupCard();
u8 hUSIM_IsCardWorking();
void hUSIM_TimeDelay(u32 ms);
u32 hUSIM_GetNumTransBytes();
void hUSIM_SetWaitingTime();
t_kidError hUSIM_OnError(t_kidDevType type, t_kidDevInst instance, t_kidError code);
// 0 transmit, 1 receive, 2 ATR buffer.
u8* hUSIM_GetBufferAddress(u8 which);
void hUSIM_CmdExec(t_USIM_Command* command);
void hUSIM_T0CmdExec(t_USIM_Command* command);

// ---- layer state (read by the smart-card process and its dumps) -----------------------------------
extern t_USIM_ATR_Data tATR_Data;
extern u8 tErrorStatus;           // last T=0 error; 19 (card removed) sticks until the next ATR
extern u8 tInterfaceErrorStatus;  // last driver error as a t_USIMError
extern u8 ucCurrentProtocol;
extern u8 ucCardType;
extern u8 ucTA1;
extern u8 ucDefaultPPS;
extern u8 ucMode;                 // 4: commands by the T=0 engine and DMA; other: by interrupt
extern t_kidIORB* p_husim_IorbWrite;
extern t_kidIORB* p_husim_IorbRead;

// The layer's data back to its power-on values (the smart-card process's initialisation).
void husim_InitData();
