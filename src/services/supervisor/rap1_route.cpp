// Application message routing (see supervisor/rap.h).
#include "supervisor/rap.h"

namespace {
t_ProcessIdentity identity(u8 process, u8 instance) {
  return static_cast<t_ProcessIdentity>((static_cast<u16>(instance & 0x0F) << 8) | process);
}
}  // namespace

void rap1_01SendAppiMessage(u8 tx_process, u8 tx_instance, u8 rx_process, u8 rx_instance, u16 operation,
                            void* message) {
  // No subscription table lists an operation yet: the receiver gets the message.
  if (Rtk05_2SendMsgToProcess(identity(tx_process, tx_instance), identity(rx_process, rx_instance), operation,
                              message) != RTK_OK) {
    RtkReleaseMemory(message);
  }
}
