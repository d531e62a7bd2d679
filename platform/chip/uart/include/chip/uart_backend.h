// The UARTs' host side: what is on the other end of each serial line.
//
// Each UART has at most one backend at a time:
// * an in-memory pipe (tests): the host sends bytes with uart_backend_send() and reads
//   what the UART transmitted with uart_backend_receive(); the remote's modem lines are
//   set with uart_backend_set_remote_lines();
// * a host pty: the other end is a terminal program opened on the returned path. The pty
//   carries no modem lines, so the remote's DTR follows the usual terminal conventions:
//   it is on while a program holds the terminal open with a non-zero speed, and off when
//   the program closes it or sets the speed to 0 (B0, "hang up"); the remote's RTS
//   follows DTR;
// * a connected stream socket: bytes both ways; the remote's DTR and RTS are on until the
//   peer closes the connection.
//
// Bytes on the line take virtual time: ten bits per character at the rate the UART is
// programmed for. Bytes from the host wait in the line until the receiver takes them, one
// per character time. In real-time mode the pty and socket descriptors are watched by
// the machine (machine_watch_fd); while no program holds the pty open it is looked at
// every 10 ms of virtual time.
#pragma once

#include "base/types.h"

struct UartModel;

// The models of UART 0 and UART 1 (uart_models_install() maps them).
UartModel* uart_model(u32 index);

// ---- attaching -----------------------------------------------------------------------
// Each call replaces the previous backend of the UART.
void uart_backend_attach_pipe(UartModel* u);
// Opens a pty in raw mode; returns the path of the terminal side, or null when the host
// has none. Prints nothing.
const char* uart_backend_attach_pty(UartModel* u);
// Takes ownership of a connected stream socket (closed on detach or when the peer closes).
void uart_backend_attach_socket(UartModel* u, int fd);
void uart_backend_detach(UartModel* u);
// Host side, before the machine runs: waits up to timeout_ms of wall time for a program to
// open the pty's terminal side (a tool connected before the phone is switched on).
bool uart_backend_wait_terminal(UartModel* u, int timeout_ms);

// ---- bytes -----------------------------------------------------------------------------
// The remote sends bytes (every backend; the pipe's only input).
void uart_backend_send(UartModel* u, const u8* data, u32 len);
// Bytes the UART has transmitted, held by the pipe backend: copies at most cap of them
// out and returns the count.
u32 uart_backend_receive(UartModel* u, u8* buf, u32 cap);
// Bytes from the remote still waiting in the line.
u32 uart_backend_line_pending(UartModel* u);

// ---- modem lines -----------------------------------------------------------------------
constexpr u32 UART_LINE_DTR = 0x01;    // the remote's DTR: this UART's DSR and DCD inputs
constexpr u32 UART_LINE_RTS = 0x02;    // the remote's RTS: this UART's CTS input
constexpr u32 UART_LINE_RI = 0x04;     // ring indicator
constexpr u32 UART_LINE_BREAK = 0x08;  // local_lines only: the UART sends a break
// The remote drives its lines (every backend; a pty or socket also changes them itself).
void uart_backend_set_remote_lines(UartModel* u, u32 lines);
u32 uart_backend_remote_lines(UartModel* u);
// What the UART drives towards the remote: its DTR and RTS outputs (RTS as automatic flow
// control makes it) and the break condition.
u32 uart_backend_local_lines(UartModel* u);
// When set, the remote stops sending while this UART's RTS output is off (hardware flow
// control at the remote end). Off by default.
void uart_backend_set_remote_flow_control(UartModel* u, bool on);

// ---- line errors -------------------------------------------------------------------------
enum UartLineFault : u32 {
  UART_FAULT_PARITY = 1,   // the next byte from the remote arrives with a parity error
  UART_FAULT_FRAMING = 2,  // the next byte from the remote arrives with a framing error
  UART_FAULT_BREAK = 3,    // a break arrives (after the bytes already in the line)
};
void uart_backend_inject(UartModel* u, UartLineFault fault);

// ---- inspection --------------------------------------------------------------------------
// The rate the UART is programmed for, in bits per second (0: no baud clock), and the
// virtual time of one character.
u32 uart_backend_baud(UartModel* u);
u64 uart_backend_char_ns(UartModel* u);
// Bytes the UART lost to a full receive FIFO since the last reset.
u32 uart_backend_overruns(UartModel* u);
