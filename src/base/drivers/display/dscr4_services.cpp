// The panel driver's services: the pins it drives directly, its two busy waits, the
// millisecond timer of the imaging drivers' panel code, and the safety lock that holds
// the drawing tasks while the panel changes mode.
#include "drivers/intc.h"
#include "drivers/timers.h"
#include "dscr_internal.h"
#include "kernel/rtk.h"
#include "platform/bus.h"
#include "startup/din_int.h"

const u8 LockProcessListForLCD[LCD_LOCK_PROCESSES] = {54, 89, 90, 88, 118, 97, 61, 62};
u8 LockTaskListForLCD[LCD_LOCK_TASKS_MAX];
u8 LockTaskList_Max = 0;
u16 exceedCounter = 0;

namespace {

constexpr u32 kGpioBanks[5] = {0x50304000, 0x50305000, 0x5030D000, 0x5030E000, 0x5030F000};
constexpr u32 kGpioOutput = 0x04;
constexpr u32 kGpioDirection = 0x08;

// Compare channel 1 of timer unit 0: compare register, its enable and interrupt-enable
// bits in the control register, its status bit.
constexpr u32 kSctu0 = 0x50409000;
constexpr u32 kSctuCr = kSctu0 + 0x00;
constexpr u32 kSctuCounter = kSctu0 + 0x08;
constexpr u32 kSctuC1 = kSctu0 + 0x10;
constexpr u32 kSctuSr = kSctu0 + 0x1C;
constexpr u16 kChannel1Bits = 0x30;  // compare enabled (bit 4), interrupt enabled (bit 5)
constexpr u8 kChannel1Status = 0x04;
constexpr u32 kCountsPerMs = 1000;   // the unit counts microseconds
constexpr u32 kWrapCounts = 65535;

void modify_cr(u16 set, u16 clear) {
  const u32 saved = SC1_11SuspendInterrupts();
  hw_write16(kSctuCr, static_cast<u16>((hw_read16(kSctuCr) | set) & ~clear));
  SC1_12ResumeInterrupts(saved);
}

}  // namespace

u32 lcd_set_gpio(u32 pin, u8 level) {
  if (pin >= 160) return KID_ERR_BAD_FUNCTION;
  const u32 base = kGpioBanks[pin / 32];
  const u32 bit = 1u << (pin % 32);
  const u32 saved = SC1_11SuspendInterrupts();
  hw_write32(base + kGpioDirection, hw_read32(base + kGpioDirection) | bit);
  const u32 out = hw_read32(base + kGpioOutput);
  hw_write32(base + kGpioOutput, level != 0 ? out | bit : out & ~bit);
  SC1_12ResumeInterrupts(saved);
  return 1;
}

// n / 10,000 ms on the frame timer's quarter-bit counter, the time base's busy wait.
void busy_loop(u32 n) { TBU1_01ActiveWaitLoop(n / 10000); }

// ---- the millisecond timer ------------------------------------------------------------------------------
void LCD_SCTU_Start(u32 counts) {
  exceedCounter = static_cast<u16>(counts / kWrapCounts);
  const u16 compare = static_cast<u16>(hw_read16(kSctuCounter) + (counts & 0xFFFFu) + exceedCounter);
  p_din_Tim0Chan1Int = LCD_SCTU_ISR;
  hw_write8(kSctuSr, kChannel1Status);
  hw_write16(kSctuC1, compare);
  modify_cr(kChannel1Bits, 0);
}

void LCD_SCTU_Stop() {
  modify_cr(0, kChannel1Bits);
  hw_write8(kSctuSr, kChannel1Status);
}

// Called by timer unit 0's treatment, which has already disabled the channel's interrupt
// and acknowledged it: one more wrap of the counter, or the end of the delay.
void LCD_SCTU_ISR() {
  if (exceedCounter != 0) {
    --exceedCounter;
    modify_cr(kChannel1Bits, 0);
    return;
  }
  LCD_SCTU_Stop();
  RtkSemProduce(LCD_SCTU_SEMAPHORE);
}

void LCD_SCTU_Timer(u32 milliseconds) {
  if (milliseconds == 0) return;
  LCD_SCTU_Start(milliseconds * kCountsPerMs);
  RtkSemConsume(LCD_SCTU_SEMAPHORE);
}

// ---- the safety lock --------------------------------------------------------------------------------------
void lcd_InitSafetyLockList() {
  LockTaskList_Max = 0;
  for (const u8 process : LockProcessListForLCD) {
    const u8 task = Rtk06_3DetermineTaskNumber(process);
    if (lcd_SafetyLock_FindTask(task) == 0 && LockTaskList_Max < LCD_LOCK_TASKS_MAX) {
      LockTaskListForLCD[LockTaskList_Max++] = task;
    }
  }
}

u8 lcd_SafetyLock_FindTask(u8 task) {
  for (u32 i = 0; i < LockTaskList_Max; ++i) {
    if (LockTaskListForLCD[i] == task) return 1;
  }
  return 0;
}

// The calling task is never suspended by its own lock.
void lcd_SafetyLock(u8 action) {
  const u8 self = RtkCurrentTask();
  for (u32 i = 0; i < LockTaskList_Max; ++i) {
    const u8 task = LockTaskListForLCD[i];
    if (task == self) continue;
    if (action == LCD_SAFETY_LOCK) {
      RtkSuspendTask(task);
    } else {
      RtkResumeTask(task);
    }
  }
}
