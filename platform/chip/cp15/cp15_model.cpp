// System control coprocessor model: the register file of the core's caches, protection
// unit and tightly coupled memories.
//
// Registers implemented: see Cp15Reg. Identification 0x41059461, cache type 0x0F112112
// (8 KiB four-way data and instruction caches, 32-byte lines: 2 KiB per segment), TCM
// sizes 16 KiB data and 16 KiB instruction. Every writable register reads back what was
// written. Reset: control 0x78, regions, cacheable, bufferable, permissions and lock-down
// 0; data TCM region at the data TCM arena (0x50700000, 16 KiB); instruction TCM at 0.
//
// Effects that matter on a host:
//   * wait for interrupt: the core idles (cpu_idle) until an interrupt line is asserted;
//   * the data TCM is the ARENA_DTCM memory at 0x50700000: its region register cannot
//     move it, and a base written elsewhere is a fatal report;
//   * the instruction TCM's contents are kept here (cp15_itcm_ptr).
// Cache maintenance changes nothing on a host (memory is coherent); each operation is
// counted, and its last address kept, for tests.
//
// Left out: access permission checks, protection faults, caching itself.
#include <array>

#include "chip/cp15.h"
#include "chip/cp15_backend.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"

namespace {

constexpr u32 kIdCode = 0x41059461;
constexpr u32 kCacheType = 0x0F112112;
constexpr u32 kTcmSizeCode = 5;  // 16 KiB
constexpr u32 kTcmSize = (kTcmSizeCode << 18) | (kTcmSizeCode << 6);
constexpr u32 kItcmBytes = 16 * 1024;
constexpr u32 kRegionBaseMask = 0xFFFFF000;

struct Cp15 {
  std::array<u32, CP15_REG_COUNT> reg{};
  std::array<u32, CP15_OP_COUNT> ops{};
  std::array<u32, CP15_OP_COUNT> last_address{};
};

Cp15 g_cp15;
std::array<u8, kItcmBytes> g_itcm{};

u32 dtcm_base() { return arena_info(ARENA_DTCM)->base; }

void cp15_reset(void*) {
  g_cp15 = Cp15{};
  g_cp15.reg[CP15_CONTROL] = 0x78;
  g_cp15.reg[CP15_DTCM_REGION] = dtcm_base() | (kTcmSizeCode << 1);
  g_cp15.reg[CP15_ITCM_REGION] = kTcmSizeCode << 1;
}

}  // namespace

u32 cp15_read(Cp15Reg reg) {
  switch (reg) {
    case CP15_ID: return kIdCode;
    case CP15_CACHE_TYPE: return kCacheType;
    case CP15_TCM_SIZE: return kTcmSize;
    default:
      if (reg >= CP15_REG_COUNT) machine_fatal("cp15: no register %u", reg);
      return g_cp15.reg[reg];
  }
}

void cp15_write(Cp15Reg reg, u32 value) {
  switch (reg) {
    case CP15_ID:
    case CP15_CACHE_TYPE:
    case CP15_TCM_SIZE: return;  // read only
    case CP15_DTCM_REGION:
      if ((value & kRegionBaseMask) != dtcm_base()) {
        machine_fatal("cp15: the data TCM cannot move to 0x%08X on the host (it lies at 0x%08X)",
                      value & kRegionBaseMask, dtcm_base());
      }
      g_cp15.reg[reg] = value;
      return;
    default:
      if (reg >= CP15_REG_COUNT) machine_fatal("cp15: no register %u", reg);
      g_cp15.reg[reg] = value;
  }
}

void cp15_operation(Cp15Op op, u32 address) {
  if (op >= CP15_OP_COUNT) machine_fatal("cp15: no operation %u", op);
  ++g_cp15.ops[op];
  g_cp15.last_address[op] = address;
  if (op == CP15_OP_WAIT_FOR_INTERRUPT) cpu_idle();
}

u8* cp15_itcm_ptr(u32 address, u32 size) {
  const u32 base = g_cp15.reg[CP15_ITCM_REGION] & kRegionBaseMask;
  if (address < base || size > kItcmBytes || address - base > kItcmBytes - size) return nullptr;
  return g_itcm.data() + (address - base);
}

void cp15_model_init() {
  machine_add_reset_hook(cp15_reset, nullptr);
  cp15_reset(nullptr);
}

u32 cp15_model_operations(Cp15Op op) { return op < CP15_OP_COUNT ? g_cp15.ops[op] : 0; }
u32 cp15_model_last_address(Cp15Op op) { return op < CP15_OP_COUNT ? g_cp15.last_address[op] : 0; }
