// The hardware layer's wrapper of the control serial link to the companion chip (its ramp
// memory, transmit power and timing registers, AFC DAC and converter).
//
// A request names its words and a completion; the wrapper takes one of four driver blocks,
// starts the driver and, when the driver is done, calls the completion with the request
// (interrupt context; the trace goes to the serial link's side buffer meanwhile).
#pragma once

#include "base/types.h"

struct t_hwlcsl_IORB;
typedef void (*t_hwlcsl_WhenDone)(t_hwlcsl_IORB* request);

constexpr u8 HWLCSL_READ = 1;
constexpr u8 HWLCSL_WRITE = 2;

struct t_hwlcsl_IORB {
  t_hwlcsl_WhenDone WhenDone;  // may be null
  // Writes: each word is the value shifted left 6 or-ed with the register number. Reads:
  // the register numbers, replaced by the replies {value bits 6..17, register bits 0..5}.
  u32* Data_ptr;
  u32 v_param;     // the requester's own
  u16 v_length;    // words (1..7 for a read)
  u8 v_direction;  // HWLCSL_READ or HWLCSL_WRITE
  u8 v_requester_id;
};

// A companion register word: value << 6 | register.
constexpr u32 hwlcsl_Word(u32 reg, u32 value) { return value << 6 | reg; }

// Starts a write (direction 2) or a read (direction 1); a wrong direction, no free block or
// the driver's refusal is fatal (0xEB020001..3 writes, 0xEB020101..3 reads).
void hwlcsl2_0Write(t_hwlcsl_IORB* request);
void hwlcsl2_1Read(t_hwlcsl_IORB* request);
// A write of `request->v_length` 10-bit values into the companion's ramp memory (the
// request's own data pointer is not used); failures as for hwlcsl2_0Write.
void hwlcsl2_2WriteRamp(t_hwlcsl_IORB* request, const u16* values);
// Driver blocks in use (for tests and the power manager).
u32 hwlcsl_BusyBlocks();
// Data at their power-on values (the start-up's data initialisation).
void hwlcsl_InitData();
