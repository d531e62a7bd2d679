// Misuse reports and the names of the kernel's results.
//
// Every refused kernel call reports before it returns. The report code carries the fatal
// flag in bit 0 and, one byte each from high to low in bits 1-24, the kernel file, the
// function within the file and the error number. The registered handler receives the flag
// and the word (source << 24) | (file << 16) | (function << 8) | error, where the source is
// the running task's number, or 255 in interrupt mode. Whether a fatal report halts the
// handset is the handler's decision.
#include "platform/machine.h"
#include "rtk_internal.h"

t_RtkExceptionHandler ExcptHandler = nullptr;

void Rtk91_1IndirectExcptHandler(u32 code) {
  const u8 fatal = static_cast<u8>(code & 1);
  const u32 file = (code >> 17) & 0xFF;
  const u32 function = (code >> 9) & 0xFF;
  const u32 error = (code >> 1) & 0xFF;
  const u32 word = (static_cast<u32>(Rtk07_Determine_Source()) << 24) | (file << 16) | (function << 8) | error;
  if (ExcptHandler == nullptr) {
    machine_fatal("kernel: misuse report 0x%08X (%s) before a handler was registered", word,
                  RtkResultName(error));
  }
  ExcptHandler(fatal, word);
}

void Rtk91_Report(u8 file, u8 function, u8 error) {
  const u32 fatal = error == RTK_ERR_PRECISION ? 0 : 1;
  Rtk91_1IndirectExcptHandler((static_cast<u32>(file) << 17) | (static_cast<u32>(function) << 9) |
                              (static_cast<u32>(error) << 1) | fatal);
}

namespace {

constexpr t_NameRow kResultNames[] = {
    {RTK_ERR_NOT_PROCESS, "RTK_ERR_NOT_PROCESS"},
    {RTK_ERR_NO_INSTANCE, "RTK_ERR_NO_INSTANCE"},
    {RTK_ERR_INSTANCES_FULL, "RTK_ERR_INSTANCES_FULL"},
    {RTK_ERR_OBJECT_KIND, "RTK_ERR_OBJECT_KIND"},
    {RTK_ERR_LOOP_RETURNED, "RTK_ERR_LOOP_RETURNED"},
    {RTK_OK, "RTK_OK"},
    {RTK_ERR_TASK_STACK, "RTK_ERR_TASK_STACK"},
    {RTK_ERR_IRQ_STACK, "RTK_ERR_IRQ_STACK"},
    {RTK_ERR_SWITCH_IN_IRQ, "RTK_ERR_SWITCH_IN_IRQ"},
    {RTK_ERR_WAIT_IN_REGION, "RTK_ERR_WAIT_IN_REGION"},
    {RTK_ERR_EVENT_NUMBER, "RTK_ERR_EVENT_NUMBER"},
    {RTK_ERR_REGION_OVERFLOW, "RTK_ERR_REGION_OVERFLOW"},
    {RTK_ERR_REGION_UNDERFLOW, "RTK_ERR_REGION_UNDERFLOW"},
    {RTK_SEM_TAKEN_NONE, "RTK_SEM_TAKEN_NONE"},
    {RTK_ERR_SEM_NUMBER, "RTK_ERR_SEM_NUMBER"},
    {RTK_ERR_SEM_AT_MAX, "RTK_ERR_SEM_AT_MAX"},
    {RTK_ERR_SEM_WAITERS, "RTK_ERR_SEM_WAITERS"},
    {RTK_ERR_SEM_INIT_WAITERS, "RTK_ERR_SEM_INIT_WAITERS"},
    {RTK_ERR_SEM_MAX_BELOW_INIT, "RTK_ERR_SEM_MAX_BELOW_INIT"},
    {RTK_ERR_SEM_NO_ENVELOPE, "RTK_ERR_SEM_NO_ENVELOPE"},
    {RTK_SEM_NO_WAITER, "RTK_SEM_NO_WAITER"},
    {RTK_ERR_POOL_NUMBER, "RTK_ERR_POOL_NUMBER"},
    {RTK_ERR_POOL_EMPTY, "RTK_ERR_POOL_EMPTY"},
    {RTK_ERR_NOT_BLOCK, "RTK_ERR_NOT_BLOCK"},
    {RTK_ERR_NULL_BLOCK, "RTK_ERR_NULL_BLOCK"},
    {RTK_ERR_SIZE, "RTK_ERR_SIZE"},
    {RTK_ERR_BLOCK_QUEUED, "RTK_ERR_BLOCK_QUEUED"},
    {RTK_ERR_DYN_OUTSIDE, "RTK_ERR_DYN_OUTSIDE"},
    {RTK_ERR_NO_ENVELOPE, "RTK_ERR_NO_ENVELOPE"},
    {RTK_MAILBOX_EMPTY, "RTK_MAILBOX_EMPTY"},
    {RTK_ERR_ALREADY_QUEUED, "RTK_ERR_ALREADY_QUEUED"},
    {RTK_TIMER_NOT_FOUND, "RTK_TIMER_NOT_FOUND"},
    {RTK_ERR_NO_TIMER, "RTK_ERR_NO_TIMER"},
    {RTK_ERR_TIMER_MAILBOX, "RTK_ERR_TIMER_MAILBOX"},
    {RTK_ERR_EXPIRED_NOT_FOUND, "RTK_ERR_EXPIRED_NOT_FOUND"},
    {RTK_ERR_EXPIRED_NOT_QUEUED, "RTK_ERR_EXPIRED_NOT_QUEUED"},
    {RTK_ERR_PRECISION, "RTK_ERR_PRECISION"},
    {RTK_ERR_TASK_NUMBER, "RTK_ERR_TASK_NUMBER"},
    {RTK_ERR_SAME_PRIORITY, "RTK_ERR_SAME_PRIORITY"},
    {RTK_ERR_DEBUG_LEVEL, "RTK_ERR_DEBUG_LEVEL"},
    {RTK_ERR_CANNOT_BLOCK, "RTK_ERR_CANNOT_BLOCK"},
    {RTK_ERR_MAILBOX_NUMBER, "RTK_ERR_MAILBOX_NUMBER"},
    {RTK_ERR_DYN_HEADER, "RTK_ERR_DYN_HEADER"},
};

}  // namespace

const char* RtkResultName(u32 result) { return NameOf(kResultNames, result); }
