// Test kit of the power-management chip's handlers: the process kit (process_kit.h) with
// the I2C handler HI2C (task 20), HECI (task 21), the ADC handler HA2D (task 4) and the
// accessory detection HACD (task 5) in their tasks, over the board's I2C bus 0 with the
// power-management chip and the other devices, the control serial link with the companion
// device's converter, and doubles of the processes around them.
//
// The initialisers of HI2C, HA2D and HACD run in their tasks.
//
// Task 15 hosts doubles of the environment process (9), the user interface (54), the
// battery handler (65), the smart-card process (17), radio resources (3) and the clock
// handler (36), unless the test runs one of them for real (PkProcess). kit_Call runs a function in task 15 as one of the doubles (its blocking
// calls wait there), which is how tests call the register services, the PMU driver and the
// charger driver from a client's task.
#pragma once

#include <functional>
#include <vector>

#include "base/types.h"
#include "kernel/rtk.h"
#include "platform/machine.h"
#include "platform/vtime.h"
#include "process_kit.h"

// A real state-machine process of the code under test, in a task of its own, in place of
// its double (the clock handler in task 11, for instance).
struct PkProcess {
  t_ProcessName name;
  u8 task;
  u8 priority;
  const t_OperationDescriptor* initial;
  const t_ProcessNames* names;
};

struct PkOptions {
  bool init_heci = true;  // run heci0_0InitReq as ENV at boot
};

// Boots, lets HECI start (as ENV would) and runs past the initial open/close report, with
// `processes` in their own tasks in place of their doubles. The rest (running, calls, what
// the doubles saw) is the process kit's kit_* calls.
void pk_Boot(const PkOptions& options = PkOptions{}, const std::vector<PkProcess>& processes = {});
// The background task's work for the next boot: `init` once, then `pass` for ever after a
// watchdog kick, as the image's Task0 does (by default it only waits for interrupts).
void pk_SetBackground(void (*init)(), void (*pass)());
