// State of one UART model, shared by the register face (uart_model.cpp) and the host
// backends (uart_host.cpp). Nothing outside platform/uart includes this.
#pragma once

#include <deque>
#include <string>

#include "base/types.h"
#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "platform/vtime.h"

enum UartBackendKind : u32 {
  UART_BACKEND_NONE = 0,
  UART_BACKEND_PIPE = 1,
  UART_BACKEND_PTY = 2,
  UART_BACKEND_SOCKET = 3,
};

struct UartRxSlot {
  u8 byte;
  u8 errors;  // UART_LSR_PARITY / _FRAMING / _BREAK that came with the byte
};

struct UartModel {
  // ---- identity ----
  u32 index;
  u32 base;
  u32 irq_source;
  u32 dma_tx_peripheral;
  u32 dma_rx_peripheral;
  char name[8];  // "uart0", for the platform log

  // ---- programmer-visible registers ----
  u8 ier;
  u8 lcr;
  u8 mcr;
  u8 acr;
  u8 irda;
  u8 dll;
  u8 dlm;
  u8 fdiv_ctrl;
  u16 fdiv_m;
  u16 fdiv_n;
  bool fifo_on;     // FCR bit 0
  u8 trigger_code;  // FCR bits 6-7

  // ---- receiver ----
  UartRxSlot rx[UART_FIFO_SIZE];
  u32 rx_head;
  u32 rx_count;
  u8 lsr_errors;  // overrun, parity, framing, break: cleared by reading the line status
  bool rx_timeout;  // character time-out: bytes in the FIFO, nothing moved for 4 characters
  VtimeEventId rx_timeout_event;
  u32 overruns;

  // ---- the line from the remote ----
  std::deque<UartRxSlot> line_in;
  VtimeEventId line_event;  // the character now on the wire
  u8 next_fault;            // errors for the next byte the remote sends
  bool remote_flow;         // the remote stops while our RTS is off
  u32 remote_lines;         // UART_LINE_DTR / _RTS / _RI driven by the remote
  u8 msr_delta;             // MSR bits 0-3, cleared by reading MSR

  // ---- transmitter ----
  u8 tx[UART_FIFO_SIZE];
  u32 tx_head;
  u32 tx_count;
  bool shifting;  // a character is leaving through the shift register
  u8 shift_byte;
  VtimeEventId tx_event;
  bool thre_pending;  // transmitter-empty interrupt not yet acknowledged

  // ---- receive time-out timer ----
  u16 timer_count;
  u8 timer_ctrl;
  bool timer_expired;
  VtimeEventId timer_event;

  // ---- outputs ----
  bool irq_level;
  bool dma_tx_level;
  bool dma_rx_level;

  // ---- host backend ----
  UartBackendKind kind;
  int fd;             // pty master or socket; -1 when none
  bool peer_present;  // pty: a program holds the terminal side; socket: not closed yet
  int open_watch;     // pty: inotify descriptor that wakes when a program opens the terminal side; -1 none
  std::string pty_path;
  std::deque<u8> out;  // pipe: bytes transmitted, waiting for the host to read them
  bool out_full_logged;
};

// Register-face helpers the backends call.
void uart_line_push(UartModel* u, const u8* data, u32 len);   // the remote sends bytes
void uart_set_remote_lines(UartModel* u, u32 lines);
// Backend side, called by the register face.
void uart_host_emit(UartModel* u, u8 byte);                    // a character left the UART
void uart_host_after_reset(UartModel* u);                      // the event queue was emptied
