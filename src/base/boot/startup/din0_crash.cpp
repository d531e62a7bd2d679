// The watchdog crash record: at the start after a watchdog reset, before RAM is set up
// again, the evidence that RAM still holds goes to the crash-record block in flash
// (docs/formats/crash-records.md): the fatal code, the date, the stack at reset, the
// interrupt stack, the mode stacks and the last 1,024 entries of the message history.
//
// The block keeps the last two records. Its count word tells where the new one goes: 0 or
// anything above 2 (an erased block reads 0xFFFFFFFF) starts again with slot 1; 1 fills
// slot 2; 2 moves slot 2 to slot 1 and puts the new record in slot 2.
//
// Runs once per start on the reset context with interrupts masked, before the kernel.
#include <cstring>

#include "env/env.h"
#include "init/din_status.h"
#include "init/msg_history.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "startup/din_crash.h"
#include "startup/startup.h"
#include "storage/dfd.h"

u16 dbgYear = 0;
u8 dbgMonth = 0;
u8 dbgDay = 0;
u8 dbgHour = 0;
u8 dbgMinute = 0;
u32 v_din_StackAtReset = 0;

namespace {

u8 s_din0_CrashBlock[DIN_CRASH_BLOCK_SIZE];  // the block's working copy

void put32(u8* p, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

u32 get32(const u8* p) {
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}

bool din0_Readable(u32 address, u32 size) { return bus_is_memory(address) && bus_is_memory(address + size - 1); }

void din0_BuildRecord(u8* record) {
  std::memset(record, 0, DIN_CRASH_SLOT_SIZE);
  put32(record + DIN_REC_CODE, v_din_ErrorByMacro == 1 ? v_din_ErrorCode : 0xFFFFFFFF);
  put32(record + DIN_REC_DATE, (static_cast<u32>(dbgYear) << 16) | (static_cast<u32>(dbgMonth) << 8) | dbgDay);

  u8* stack_lo = nullptr;
  u32 stack_size = 0;
  cpu_interrupt_stack(&stack_lo, &stack_size);
  u32 flag = 0;
  // The stack pointer at reset counts when it points into RAM (on the host the interrupt
  // stack has no handset address to compare it with).
  if (din0_Readable(v_din_StackAtReset, 4 * DIN_REC_STACK_WORDS)) {
    std::memcpy(record + DIN_REC_STACK, bus_ptr(v_din_StackAtReset), 4 * DIN_REC_STACK_WORDS);
  } else {
    // The current task's stack: on the host its saved pointer belongs to the host
    // thread, not to the arenas, so only the flag tells where the words would come from.
    flag = DIN_REC_TIME_TASK_STACK;
  }
  put32(record + DIN_REC_TIME, (static_cast<u32>(dbgHour) << 24) | (static_cast<u32>(dbgMinute) << 16) | flag);
  put32(record + DIN_REC_ENTRIES, DIN_REC_HISTORY_ENTRIES);
  if (stack_lo != nullptr) {
    const u32 n = stack_size < DIN_REC_INT_STACK_SIZE ? stack_size : DIN_REC_INT_STACK_SIZE;
    std::memcpy(record + DIN_REC_INT_STACK, stack_lo, n);
  }
  if (din0_Readable(DIN_MODE_STACK_AREA, DIN_REC_MODE_STACKS_SIZE)) {
    std::memcpy(record + DIN_REC_MODE_STACKS, bus_ptr(DIN_MODE_STACK_AREA), DIN_REC_MODE_STACKS_SIZE);
  }
  // The history after the interrupt stack's copy: it overwrites that copy's end.
  const u32* const arrays[6] = {v_dbg_MsgHistoryRtkTick, v_dbg_MsgHistoryFrame,  v_dbg_MsgHistoryTx,
                                v_dbg_MsgHistoryRx,      v_dbg_MsgHistoryTypeLen, v_dbg_MsgHistoryMsgPtr};
  const u32 first = (v_dbg_MsgHistoryIdx + DBG_MSG_HISTORY_SIZE - DIN_REC_HISTORY_ENTRIES) % DBG_MSG_HISTORY_SIZE;
  for (u32 a = 0; a < 6; ++a) {
    u8* out = record + DIN_REC_HISTORY + 4 * DIN_REC_HISTORY_ENTRIES * a;
    for (u32 i = 0; i < DIN_REC_HISTORY_ENTRIES; ++i) {
      put32(out + 4 * i, arrays[a][(first + i) % DBG_MSG_HISTORY_SIZE]);
    }
  }
}

bool din0_WriteBlock() {
  if (dfd0_4StartAndCheckEraseBlock(DIN_CRASH_BLOCK) != DFD_DONE) return false;
  return dfd0_1WriteDataFlash(DIN_CRASH_BLOCK, s_din0_CrashBlock, DIN_CRASH_BLOCK_SIZE / 2) == DFD_DONE;
}

}  // namespace

u32 din0_50TreatmentRamdumpByTarvik() {
  if (din2_Protected()->v_din2_WatchdogExpired != 1 || v_din_ErrorByMacro == 2) return 0;
  for (u32 i = 0; i < DIN_CRASH_BLOCK_SIZE; i += 2) {
    const u16 half = hw_read16(DIN_CRASH_BLOCK + i);
    s_din0_CrashBlock[i] = static_cast<u8>(half);
    s_din0_CrashBlock[i + 1] = static_cast<u8>(half >> 8);
  }
  u8* const slot1 = s_din0_CrashBlock + DIN_CRASH_SLOT1;
  u8* const slot2 = s_din0_CrashBlock + DIN_CRASH_SLOT2;
  const u32 count = get32(s_din0_CrashBlock);
  u8* slot = slot1;
  u32 next = 1;
  if (count == 1) {
    slot = slot2;
    next = 2;
  } else if (count == 2) {
    std::memmove(slot1, slot2, DIN_CRASH_SLOT_SIZE);
    slot = slot2;
    next = 2;
  }
  din0_BuildRecord(slot);
  put32(s_din0_CrashBlock, next);
  if (!din0_WriteBlock()) din0_WriteBlock();  // retried once
  if (v_din_ErrorByMacro == 1) return v_din_ErrorByMacro;
  if (v_hen_RamdumpOn != 0) {
    din0_9HardwareInit();
    din3_10WatchdogRamDump();
  }
  return v_din_ErrorByMacro;
}
