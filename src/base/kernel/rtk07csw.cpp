// The kernel's port onto the virtual processor: interrupt masking, the context switch with
// its stack guards, the interrupt entry and exit, and the first switch to the background
// task.
//
// How it maps the handset's processor:
//   * a task's saved registers are the virtual processor's context of the task's fiber
//     (cpu_context_switch saves and restores the status word with it, so a task keeps its
//     own interrupt masks across a switch);
//   * the IRQ vector runs on the interrupt stack in IRQ mode. The kernel's entry counts the
//     interrupt as a region, so a wake-up inside the handler only asks for the switch;
//   * after the vector returns the processor runs the interrupt-return hook in the
//     interrupted context: that is the kernel's interrupt exit, which makes the switch
//     asked for by the handler when no region holds the scheduler. The interrupted task
//     stays saved in its own context and resumes in the hook later.
// Left out: the variant with fast interrupts masked during the exit (the kernel masks IRQ
// only, v_RtkSrIntDisableMask = 0x80), the register save layout and the banked stacks.
#include "platform/bus.h"
#include "platform/machine.h"
#include "rtk_internal.h"

const u8 v_RtkSrIntDisableMask = CPU_SR_IRQ_MASK;
// 15,000 bytes on the handset; interrupt handlers are host code here and need more.
const u32 v_InterruptStackSize = 128 * 1024;
u8* InterruptStack = nullptr;
u8* p_Rtk_InterruptStackTop = nullptr;
void (*p_Rtk_IRQ_SwitchAddress)() = nullptr;
u8 v_Rtk_IRQ_Index = 0;
u32 v_Rtk_Sniffer = 0;
u32 v_Rtk_SnifferProcesses = 0;
u32 Rtk_ImageInt = 0;
t_RtkIrqDispatcher p_Rtk_InterruptHandler_IRQ = nullptr;

// ---- interrupt masking -----------------------------------------------------------------------

namespace {

u32 save_and_set(u32 bits) {
  const u32 old = cpu_get_status();
  if ((old & bits) != bits) cpu_set_status(old | bits);
  return old;
}

// Puts back only `bits` from the saved word; clearing a mask is a safe point.
void restore_bits(u32 saved, u32 bits) {
  const u32 now = cpu_get_status();
  const u32 want = (now & ~bits) | (saved & bits);
  if (want != now) cpu_set_status(want);
}

void clear_bits(u32 bits) {
  const u32 now = cpu_get_status();
  if ((now & bits) != 0) cpu_set_status(now & ~bits);
}

constexpr u32 kAllMasks = CPU_SR_IRQ_MASK | CPU_SR_FIQ_MASK;

}  // namespace

u32 mc_rtk_save_disable_int() { return save_and_set(v_RtkSrIntDisableMask); }
void mc_rtk_restore_int(u32 saved) { restore_bits(saved, v_RtkSrIntDisableMask); }
void mc_rtk_enable_int() { clear_bits(v_RtkSrIntDisableMask); }
u32 mc_rtk_save_disable_all_int() { return save_and_set(kAllMasks); }
void mc_rtk_restore_all_int(u32 saved) { restore_bits(saved, kAllMasks); }
u32 mc_rtk_save_disable_irq() { return save_and_set(CPU_SR_IRQ_MASK); }
void mc_rtk_restore_irq(u32 saved) { restore_bits(saved, CPU_SR_IRQ_MASK); }
void mc_rtk_enable_irq() { clear_bits(CPU_SR_IRQ_MASK); }
u32 mc_rtk_save_disable_fiq() { return save_and_set(CPU_SR_FIQ_MASK); }
void mc_rtk_restore_fiq(u32 saved) { restore_bits(saved, CPU_SR_FIQ_MASK); }
void mc_rtk_enable_fiq() { clear_bits(CPU_SR_FIQ_MASK); }
void mc_rtk_init_image_int() { Rtk_ImageInt = cpu_get_status() & ~kAllMasks; }

// ---- where the processor is ---------------------------------------------------------------

bool Rtk07_InInterruptMode() {
  const u32 mode = cpu_mode();
  return mode == CPU_MODE_IRQ || mode == CPU_MODE_FIQ || cpu_on_interrupt_stack();
}

u8 Rtk07_Determine_Source() {
  if (Rtk07_InInterruptMode()) return 255;
  return p_Rtk_PtrCurrentTask != nullptr ? p_Rtk_PtrCurrentTask->v_Id : 0;
}

void Rtk31_Sniffer() {
  if (v_Rtk_IRQ_Index != 0) return;
  const t_RtkTaskDesc* t = p_Rtk_PtrCurrentTask;
  v_Rtk_Sniffer = t->v_Id;
  v_Rtk_SnifferProcesses = (static_cast<u32>(t->s_CurrentProcess.v_ProcessName) << 16) | t->v_Id;
}

namespace {

bool interrupt_stack_intact() { return InterruptStack == nullptr || InterruptStack[0] == RTK_STACK_GUARD; }

}  // namespace

// ---- the context switch --------------------------------------------------------------------

void Rtk07_ActivateTask() {
  if (Rtk07_InInterruptMode()) {
    Rtk91_Report(RTK_FILE_SWITCH, RTK_FN_ACTIVATE_TASK, RTK_ERR_SWITCH_IN_IRQ);
    return;
  }
  t_RtkTaskDesc* from = p_Rtk_PtrCurrentTask;
  t_RtkTaskDesc* to = p_Rtk_PtrNextTask;
  if (to == nullptr || to == from) return;
  if (from->s_Reg.p_TopOfStack != nullptr && from->s_Reg.p_TopOfStack[0] != RTK_STACK_GUARD) {
    Rtk91_Report(RTK_FILE_SWITCH, RTK_FN_ACTIVATE_TASK, RTK_ERR_TASK_STACK);
  }
  if (!interrupt_stack_intact()) Rtk91_Report(RTK_FILE_SWITCH, RTK_FN_ACTIVATE_TASK, RTK_ERR_IRQ_STACK);
  p_Rtk_PtrCurrentTask = to;
  Rtk31_Sniffer();
  cpu_context_switch(&from->s_Reg.s_Context, &to->s_Reg.s_Context);
  // Back in `from`: another task made it current again.
}

namespace {

// Every task's fiber starts here. Task entries never return; one that does is parked for
// good (no longer created, so never ready again) instead of running off its stack.
void task_start(void* arg) {
  t_RtkTaskDesc* self = static_cast<t_RtkTaskDesc*>(arg);
  self->p_Entry();
  mc_rtk_save_disable_int();
  self->v_Task_State &= static_cast<u8>(~RTK_TASK_CREATED);
  for (;;) {
    p_Rtk_PtrNextTask = Rtk30_FirstReady(p_Rtk_PtrHighPrio);
    Rtk07_ActivateTask();
  }
}

}  // namespace

void Rtk90_InitContext(t_RtkTaskDesc* task, u32 status) {
  cpu_context_init(&task->s_Reg.s_Context, task->s_Reg.p_TopOfStack, task->s_Reg.v_StackSize, task_start, task,
                   status, task->a_Name);
}

void Rtk07_ActivateTask0(u8* stack_top, void (*entry)()) {
  t_RtkTaskDesc* t0 = &a_Rtk_TaskDesc[0];
  if (stack_top != nullptr && t0->s_Reg.p_TopOfStack != nullptr && stack_top > t0->s_Reg.p_TopOfStack) {
    t0->s_Reg.v_StackSize = static_cast<u32>(stack_top - t0->s_Reg.p_TopOfStack);
  }
  t0->p_Entry = entry;
  Rtk90_InitContext(t0, CPU_MODE_SYS | CPU_SR_IRQ_MASK);
  p_Rtk_PtrCurrentTask = t0;
  Rtk31_Sniffer();
  // The reset context is left for good.
  cpu_context_switch(cpu_current_context(), &t0->s_Reg.s_Context);
  machine_fatal("kernel: the reset context was resumed after the switch to the background task");
}

// ---- interrupt entry and exit ------------------------------------------------------------------

namespace {

void IntStackOverflow(u8 fn) { Rtk91_Report(RTK_FILE_SWITCH, fn, RTK_ERR_IRQ_STACK); }
void CounterOverflow(u8 fn) { Rtk91_Report(RTK_FILE_SWITCH, fn, RTK_ERR_REGION_OVERFLOW); }
void CounterUnderflow(u8 fn) { Rtk91_Report(RTK_FILE_SWITCH, fn, RTK_ERR_REGION_UNDERFLOW); }

}  // namespace

void Rtk07_SetInterruptHandler_IRQ(t_RtkIrqDispatcher dispatcher) {
  const u32 s = mc_rtk_save_disable_int();
  p_Rtk_InterruptHandler_IRQ = dispatcher;
  mc_rtk_restore_int(s);
}

// The IRQ vector: entered in IRQ mode with IRQ masked, on the interrupt stack.
void RawIntHandler_IRQ() {
  const bool nested = (cpu_saved_status() & CPU_SR_MODE_MASK) == CPU_MODE_IRQ;
  const u8 fn = nested ? RTK_FN_IRQ_NESTED : RTK_FN_IRQ_FROM_TASK;
  ++v_Rtk_IRQ_Index;
  bool counted = true;
  if (v_Rtk_RegionCount == 255) {  // would wrap to 0 and let a handler switch tasks
    CounterOverflow(fn);
    counted = false;
  } else {
    ++v_Rtk_RegionCount;
  }
  if (!interrupt_stack_intact()) IntStackOverflow(fn);
  if (p_Rtk_InterruptHandler_IRQ != nullptr) p_Rtk_InterruptHandler_IRQ();
  if (!interrupt_stack_intact()) IntStackOverflow(fn);
  if (counted) {
    if (v_Rtk_RegionCount == 0) {
      CounterUnderflow(fn);
    } else {
      --v_Rtk_RegionCount;
    }
  }
  --v_Rtk_IRQ_Index;
}

// Runs in the interrupted context after every interrupt return, status already restored.
void exit_irq_fiq_not_masqued() {
  if (Rtk07_InInterruptMode()) return;  // a nested interrupt returned into a handler
  const u32 s = mc_rtk_save_disable_int();
  if (v_Rtk_RegionCount == 0 && Rtk30_PreemptionAsked() != 0) Rtk07_ActivateTask();
  mc_rtk_restore_int(s);
}

void Rtk07_TargetSpecificInit() {
  InterruptStack = RtkNewStack(v_InterruptStackSize);
  p_Rtk_InterruptStackTop = InterruptStack + v_InterruptStackSize;
  cpu_set_interrupt_stack(InterruptStack, v_InterruptStackSize);
  p_Rtk_IRQ_SwitchAddress = exit_irq_fiq_not_masqued;
  v_Rtk_IRQ_Index = 0;
  cpu_set_vector(CPU_VEC_IRQ, RawIntHandler_IRQ);
  cpu_set_interrupt_return_hook(p_Rtk_IRQ_SwitchAddress);
}
