// SMCPROC's internals (not its interface): the process data, the external SIM
// interface of the power chip (smcp3_extif.cpp) and the debug log (smcp5_debug.cpp).
#pragma once

#include "sim/husim.h"
#include "sim/smcp.h"

struct t_smcp_Data {
  u8 own_task = 0;
  u8 clk_stop_mode = 0;          // v_smcp_ClkStopMode: 0 none, 1 low, 2 high
  u8 sleep_mode_state = 0;
  u8 default_reset_mode = 0;     // USIM_RESET_COLD or USIM_RESET_COLD_PPS
  u8 reset_control = 0;          // level of the next reset
  u8 resets_left = 0;            // v_smcp_NumberOfReset
  u8 type_of_reset = 0;
  u8 error_saved = 0;
  u8 current_cmd = 0;            // 1 data request, 0 send
  u16 length_to_receive = 0;
  u8 block_retries = 0;
  u32 block_calls = 0;
  u16 sw_saved = 0;
  u8 power_down_authorized = 1;
  u32 interface_event_cause = 0;
  u16 bat_request_id = 0;
  u8 bat_request_errors = 0;
  bool waiting_ready_counts_anew = false;  // the SIM-ready event starts a new count of resets
  t_hUSIM_Next next_function = nullptr;
  u8* tx_buffer = nullptr;
  u8* rx_buffer = nullptr;
  u8* atr_buffer = nullptr;
};
extern t_smcp_Data g_smcp;

// The card layer's callbacks (post to SMCPROC) and the deactivation.
void smcp2_10OnErrorCmd(u8 error);
void smcp2_01WhenDoneCmd(u8 status, t_hUSIM_Next next);
void smcp2_11OnErrorInterface(u8 error);
void smcp2_14DeactivateCard();

// The external SIM interface (power chip registers 44, 45 and its four interrupts).
enum t_smcp_InterfaceState : u8 { SMCP_IF_ABSENT, SMCP_IF_UP, SMCP_IF_RAMPING };
t_smcp_InterfaceState smcp3_PowerInterface(u8 voltage);
void smcp3_InterfaceOff();
void smcp3_LowPowerOff();
void smcp3_DisableUndervoltage();
void smcp3_RequestBatteryVoltage();

// The debug log and dumps (RAM records read from RAM images).
void smcp5_0InitDebug();
void smcp5_1Debug(u8 level, u8 kind, const char* format, ...) __attribute__((format(printf, 3, 4)));
void smcp5_2DumpSimRegister();
void smcp5_3DumpVariables();

// The messages whose bodies the trace and the fatal dump do not show (secret codes).
void smcp_RegisterHiddenBodies();
