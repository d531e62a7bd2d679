// Start-up services that the rest of the system calls by name: the hardware watchdog,
// GPIO lines, busy waits, single bytes on the UARTs by polling, the one-time set-up of
// on-chip units, whether a PC tool is attached, and the system clock's step down and up.
//
// Each is a thin layer over the driver table (drivers/kid.h) or over one register. The
// polled UART services are for the times when nothing else drives the UARTs: before the
// kernel runs, on the fatal path, or while the trace has handed a UART over. All waits
// are busy waits: on the host each poll passes a safe point of the virtual processor.
#pragma once

#include "base/types.h"

// ---- watchdog ----------------------------------------------------------------------------------
constexpr u16 DIN_WD_RELOAD = 0x3FFF;       // a kick: about 16.4 s until expiry
constexpr u16 DIN_WD_RELOAD_OTP = 0x66;     // about 102 ms: the restart after the OTP lock
constexpr u16 DIN_WD_RELOAD_FATAL = 1;      // about 1 ms: the fatal path's restart
// Initialises the watchdog (counting, and resetting the chip at expiry when `enable` is 1)
// and kicks it once; 1 when both succeeded.
u32 din2_28InitWDRUnit(u8 enable);
// A kick. Outside the fatal path and a watchdog restart it also clears the per-task hit
// counters, so that after a watchdog reset they show which tasks ran since the last kick.
u32 din2_29StartWDTimer();
u32 din2_90StartWDTimerForOTPLock();
// The fatal path's restart when the RAM-dump switch is off: loads the watchdog with a
// short count and waits for it to reset the chip. Returns only when the watchdog cannot
// do it (not set up yet, or its reset is not enabled), for the caller's own restart.
void din2_WatchdogRestartForFatal();

// ---- GPIO and waits --------------------------------------------------------------------------------
constexpr u8 DIN_GPIO_LOW = 0;
constexpr u8 DIN_GPIO_HIGH = 1;
constexpr u8 DIN_GPIO_READ = 2;
// Line = port * 32 + bit. Drive (result 1 when the driver accepted) or read (1 high, 0 low).
u32 din2_36Gpio(u32 line, u8 action);
u32 din2_04PassiveWait(u32 milliseconds);
u32 din2_105GpioAutonomie();

// ---- polled serial bytes (UART 0 or 1) -------------------------------------------------------------
extern u8 v_din_FrameChecksum;  // running sum of the bytes sent with checksum management
u32 din2_50SendByteOnUart(u8 byte, u8 uart);
u32 din2_51SendByteToPC_ChecksumManagement(u8 byte, u8 uart);
u32 din2_48SendU16ToPC_ChecksumManagement(u16 value, u8 uart);  // least significant byte first
u32 din2_49SendU32ToPC_ChecksumManagement(u32 value, u8 uart);
// A byte waiting in the receiver goes to v_din_InitStatusUart0/1; 1 when there was one.
u32 din2_52InitStatusReceivedByte(u8 uart);
// 1 when a factory or serial-link test mode is active or a PC tracer answered.
u32 din2_96CheckToolConnected();

// ---- unit set-up -----------------------------------------------------------------------------------
u32 din2_21InitAdecUnit();   // the address decoder's twelve windows
u32 din2_22InitGpioUnit();
u32 din2_23InitPDCUnit();    // the power-down unit; its source to state 2
u32 din2_40InitISS2ARB();    // the imaging block's arbiter, instances 0..5; 0 on success
u32 din2_27InitSCTUnit(u8 timer);
u32 din2_30InitDMAUnit();
constexpr u8 DIN_UART_DMA = 0;
constexpr u8 DIN_UART_INTERRUPT = 1;
constexpr u8 DIN_UART_POLLED = 2;
u32 din2_31InitUart(u8 uart, u8 kind);
u32 din2_07DisableDma();
// Calls the kernel configuration Rtk00Go; does not return.
[[noreturn]] void din2_01InitRtk();

// ---- clock steps -----------------------------------------------------------------------------------
extern u8 v_dinScClockStatus;  // 0 normal, 1 lowered by one step, 2 lowering refused (deep channel)
extern u8 v_dinDeepChannel;
void din2_128ScSwitchClock();
// Returns with IRQ and FIQ still masked (its caller's return from interrupt restores them).
void din2_129ScRestoreClock();

// Error codes of the services.
constexpr u32 DIN_ERR_SEND_UART = 0x3D023201;     // polled send on an unknown UART
constexpr u32 DIN_ERR_RECEIVE_UART = 0x3D023401;  // polled receive on an unknown UART
