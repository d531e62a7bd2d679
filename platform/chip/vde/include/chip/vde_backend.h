// Video display engine model: the parallel display bus, for the display controllers on
// the board, and what the engine did, for tests and benchmarks.
#pragma once

#include "base/types.h"

// One display controller on the engine's bus (display 0 or 1). Each call is one bus
// cycle: a command cycle (data/command line low), a data write (8 bits for command
// parameters, 16 bits for a pixel) or a data read (8 bits).
struct VdeDisplayPort {
  void (*command)(void* ctx, u8 command);
  void (*write)(void* ctx, u16 value, bool pixel);
  u8 (*read)(void* ctx);
  void* ctx;
};
// Attaches (or, with null, detaches) the controller of a display. Kept over resets: the
// board's wiring.
void vde_model_attach_display(u32 display, const VdeDisplayPort* port);

struct VdeModelStats {
  u32 lists;        // descriptor lists started
  u32 descriptors;  // descriptors carried out
  u64 pixels;       // pixel cycles
  u64 bytes;        // parameter and read cycles
  u32 errors;       // lists ended by a bus or descriptor error
};
const VdeModelStats* vde_model_stats();  // since the last reset
bool vde_model_busy();
