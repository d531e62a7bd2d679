// Application message routing (the supervisor's routing module): the one call through
// which the device handlers and the supervisor processes send application messages, which
// the routing hands to the receiver and to the processes subscribed to the operation.
//
// First slice: the subscription tables are not filled yet (their subscribers join with
// the supervisor processes), so every operation stands in neither table and goes to the
// receiver.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

// The header of every application message of the supervisor's services.
struct t_upv_AppiMsgHeader {
  t_MsgHeader s_FsmHeader;
  u8 v_Broadcasting;
  u8 v_rfu;
};

// Routes `message` (a kernel message buffer that begins with the message header) and
// takes ownership of it: the caller never touches it again. A message nobody received is
// released. The kind of the operation is its low three bits.
void rap1_01SendAppiMessage(u8 tx_process, u8 tx_instance, u8 rx_process, u8 rx_instance, u16 operation,
                            void* message);
