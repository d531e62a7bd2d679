// Guard pages below stacks: an overflow stops at its first byte past the stack.
//
// The kernel lays its task stacks and the interrupt stack next to each other in the host
// arena and keeps a guard byte at each one's lowest address, which it checks at every
// switch: by then an overflow may have corrupted a neighbour. Below each such stack the
// kernel reserves one host page and hands it here: the page is made inaccessible, and the
// first access to it raises SIGSEGV. The handler runs on an alternate signal stack (the
// overflowing stack has no room left), recognises a guard page, and makes a fatal report
// that names the running context ("stack overflow in task 5"), then aborts. Any other
// fault goes on to the handler that was installed before (AddressSanitizer's, or the
// default action).
//
// Memory goes back to its owner with its guards lifted: the arenas lift every guard inside
// them when they are cleared (cold start) or released to be laid out again (restart), so
// a page that was a guard in one layout is ordinary memory in the next.
//
// Caveat: a single frame larger than the guard page may step over it; the kernel's guard
// byte still reports that at the next switch.
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/cpu.h"
#include "platform/machine.h"

namespace {

constexpr size_t kAltStackBytes = 256 * 1024;  // room for the report, sanitizers included

struct Guard {
  uintptr_t lo;
  size_t size;
};

std::vector<Guard> g_guards;
struct sigaction g_previous {};
bool g_installed = false;

u32 page_bytes() {
  static const u32 bytes = static_cast<u32>(sysconf(_SC_PAGESIZE));
  return bytes;
}

const Guard* find_guard(uintptr_t address) {
  for (const Guard& g : g_guards) {
    if (address - g.lo < g.size) return &g;
  }
  return nullptr;
}

void on_segv(int sig, siginfo_t* info, void* context) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
  const Guard* g = find_guard(address);
  if (g != nullptr) {
    const CpuContext* running = cpu_current_context();
    const char* name = running != nullptr && running->name != nullptr ? running->name : "?";
    if (running != nullptr && reinterpret_cast<uintptr_t>(running->stack_lo) == g->lo + g->size) {
      machine_fatal("stack overflow in %s (its stack is 0x%08lX..0x%08lX, the guard page 0x%08lX)", name,
                    static_cast<unsigned long>(g->lo + g->size),
                    static_cast<unsigned long>(g->lo + g->size + running->stack_size),
                    static_cast<unsigned long>(g->lo));
    }
    machine_fatal("%s touched the guard page below another stack at 0x%08lX", name,
                  static_cast<unsigned long>(address));
  }
  // Not ours: the handler installed before takes it, or the default action on return.
  if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction != nullptr) {
    g_previous.sa_sigaction(sig, info, context);
  } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    g_previous.sa_handler(sig);
  } else {
    sigaction(SIGSEGV, &g_previous, nullptr);  // the access faults again, unhandled
  }
}

void install_handler() {
  if (g_installed) return;
  stack_t current{};
  if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) != 0 ||
      current.ss_size < kAltStackBytes) {
    void* mem = mmap(nullptr, kAltStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) machine_fatal("cpu: no alternate signal stack: %s", std::strerror(errno));
    stack_t alt{};
    alt.ss_sp = mem;
    alt.ss_size = kAltStackBytes;
    if (sigaltstack(&alt, nullptr) != 0) machine_fatal("cpu: sigaltstack failed: %s", std::strerror(errno));
  }
  struct sigaction action {};
  action.sa_sigaction = on_segv;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGSEGV, &action, &g_previous) != 0) {
    machine_fatal("cpu: cannot handle SIGSEGV: %s", std::strerror(errno));
  }
  g_installed = true;
}

void protect(uintptr_t lo, size_t size, int prot) {
  if (mprotect(reinterpret_cast<void*>(lo), size, prot) != 0) {
    machine_fatal("cpu: mprotect of the guard page 0x%08lX failed: %s", static_cast<unsigned long>(lo),
                  std::strerror(errno));
  }
}

}  // namespace

u32 cpu_stack_guard_bytes() { return page_bytes(); }

void cpu_guard_stack(void* guard_lo, u32 size) {
  const uintptr_t lo = reinterpret_cast<uintptr_t>(guard_lo);
  if (size == 0 || lo % page_bytes() != 0 || size % page_bytes() != 0) {
    machine_fatal("cpu: a stack guard must be whole pages (0x%08lX, %u bytes)", static_cast<unsigned long>(lo), size);
  }
  for (const Guard& g : g_guards) {
    if (lo < g.lo + g.size && g.lo < lo + size) machine_fatal("cpu: stack guards overlap at 0x%08lX", static_cast<unsigned long>(lo));
  }
  install_handler();
  protect(lo, size, PROT_NONE);
  g_guards.push_back(Guard{lo, size});
}

void cpu_unguard_range(void* lo, u64 size) {
  const uintptr_t from = reinterpret_cast<uintptr_t>(lo);
  for (auto it = g_guards.begin(); it != g_guards.end();) {
    if (it->lo >= from && it->lo - from < size) {
      protect(it->lo, it->size, PROT_READ | PROT_WRITE);
      it = g_guards.erase(it);
    } else {
      ++it;
    }
  }
}

bool cpu_is_stack_guard(const void* address) { return find_guard(reinterpret_cast<uintptr_t>(address)) != nullptr; }
