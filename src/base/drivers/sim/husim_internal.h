// What the card layer's two halves share (husim_atr.cpp, husim_t0.cpp).
#pragma once

#include "sim/husim.h"
#include "sim/usim.h"

// The buffers and request blocks the DMA unit reads: laid out in external RAM at the first
// initialisation of each start.
struct t_husim_Nc {
  u8 atr[USIM_NC_ATR_BUFFER];
  u8 rx[USIM_NC_RX_BUFFER];
  alignas(8) u8 tx[sizeof(t_USIM_Command) + USIM_NC_TX_DATA];
  t_kidIORB write;
  t_kidIORB read;
};
extern t_husim_Nc* p_husim_Nc;

struct t_husim_Callbacks {
  t_hUSIM_ErrorCallback command_error;
  t_hUSIM_DoneCallback done;
  t_hUSIM_ErrorCallback interface_error;
};
extern t_husim_Callbacks pfnCallback;

constexpr u8 HUSIM_TRACE = 17;
extern u8 ucCmdCount;  // commands since the last answer to reset, up to 4  // the card layer traces under the smart-card process

inline t_kidIoctlResult usim_ctl(u32 code, t_kidArg arg = 0) { return kid3_04Ioctl(USIM, 0, code, arg); }
void husim_report_command_error(u8 error);
void husim_report_done(u8 status, t_hUSIM_Next next);
void husim_report_interface_error(u8 error);
void husim_route_interrupts();
void husim_route_dma();
void husim_stop_timers();
