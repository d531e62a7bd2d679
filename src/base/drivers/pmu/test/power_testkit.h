// Test kit of the power-management chip's handlers: a small image on the virtual machine
// with the I2C handler HI2C (task 20), HECI (task 21), the ADC handler HA2D (task 4) and the
// accessory detection HACD (task 5) in their tasks, over the board's I2C bus 0 with the
// power-management chip and the other devices, the control serial link with the companion
// device's converter, and doubles of the processes around them.
//
// It boots from the board and the image's own start-up: the start-up's cold-start region
// initialiser and the chip's units (sk_StartUpUnits), the kernel with the handset's pools,
// the frame interrupt with the hardware layer's frame treatment (sk_StartFrames); the
// initialisers of HI2C, HA2D and HACD run in their tasks.
//
// Task 15 hosts doubles of the environment process (9), the user interface (54), the
// battery handler (65), the smart-card process (17), radio resources (3) and the clock
// handler (36). Every message a double receives is logged. pk_Call runs a function in
// task 15 as one of the doubles (its blocking calls wait there), which is how tests call
// the register services, the PMU driver and the charger driver from a client's task.
#pragma once

#include <functional>
#include <vector>

#include "base/types.h"
#include "kernel/rtk.h"
#include "platform/machine.h"
#include "platform/vtime.h"

struct PkMessage {
  t_ProcessIdentity from;
  t_ProcessIdentity to;
  t_OperationType op;
  std::vector<u8> bytes;
  u32 word(u32 offset) const {
    u32 v = 0;
    for (u32 i = 0; i < 4 && offset + i < bytes.size(); ++i) v |= static_cast<u32>(bytes[offset + i]) << (8 * i);
    return v;
  }
};

struct PkOptions {
  bool init_heci = true;  // run heci0_0InitReq as ENV at boot
};

void pk_Boot(const PkOptions& options = PkOptions{});
MachineStop pk_Run(u64 span_ns);
bool pk_RunUntil(const std::function<bool()>& cond, u64 max_ns = 2 * VTIME_NS_PER_S);

// Runs fn in task 15 as process `as` (one of the doubles); returns when it has returned.
// False when it did not finish within max_ns.
bool pk_Call(t_ProcessName as, std::function<void()> fn, u64 max_ns = 2 * VTIME_NS_PER_S);
// Sends a message of `size` bytes (body cleared, then `fill`) from interrupt context.
void pk_Send(t_ProcessIdentity from, t_ProcessIdentity to, t_OperationType op, u32 size,
             std::function<void(u8* msg)> fill = nullptr);

extern std::vector<PkMessage> g_pk_log;
std::vector<PkMessage> pk_Received(t_ProcessName to, t_OperationType op);
void pk_ClearLog();
std::vector<u32> pk_Defenses();
u32 pk_DefenseCount(u32 code);
void pk_ClearDefenses();
// The error handler's fatal report, if any (0 none).
u32 pk_FatalCode();
