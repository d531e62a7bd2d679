// GPIO driver: five banks; a pin is usable when its multiplexer selects the bank's GPIO
// function. Every read-modify-write of outputs and directions runs with IRQ and FIQ
// masked.
#include "drivers/cgu.h"
#include "drivers/pins.h"
#include "platform/bus.h"

namespace {

constexpr u32 kRegInput = 0x00;
constexpr u32 kRegOutput = 0x04;
constexpr u32 kRegDirection = 0x08;

bool valid_bank(u32 bank) { return bank < GPIO_BANKS; }

u32 field_of(u32 mux_addr, u32 field) { return (hw_read32(mux_addr) >> (2 * field)) & 3u; }

void modify(u32 bank, u32 reg, u32 set, u32 clear, u32 toggle) {
  const u32 addr = atGPIO_TableOfInstances[bank].ulBase + reg;
  const u32 saved = SC1_11SuspendInterrupts();
  hw_write32(addr, ((hw_read32(addr) | set) & ~clear) ^ toggle);
  SC1_12ResumeInterrupts(saved);
}

// Codes 1..10: a pin or mask outside the usable pins is refused with 83.
t_kidError pin_action(u32 bank, t_kidFuncCode code, u32 arg) {
  const u32 usable = atGPIO_TableOfInstances[bank].ulUsableMask;
  const bool by_pin = code <= 5;
  if (by_pin && arg > 31) return GPIO_NOT_USABLE;
  const u32 mask = by_pin ? 1u << arg : arg;
  if ((mask & ~usable) != 0) return GPIO_NOT_USABLE;
  switch (code) {
    case 1: case 6: modify(bank, kRegDirection, mask, 0, 0); break;
    case 2: case 7: modify(bank, kRegDirection, 0, mask, 0); break;
    case 3:
      modify(bank, kRegOutput, mask, 0, 0);
      modify(bank, kRegDirection, mask, 0, 0);
      break;
    case 4:
      modify(bank, kRegOutput, 0, mask, 0);
      modify(bank, kRegDirection, mask, 0, 0);
      break;
    case 5: return GPIO2_09GpioGetValue(bank, arg);
    case 8: modify(bank, kRegOutput, mask, 0, 0); break;
    case 9: modify(bank, kRegOutput, 0, mask, 0); break;
    case 10: modify(bank, kRegOutput, 0, 0, mask); break;
    default: return KID_ERR_BAD_FUNCTION;
  }
  return KID_OK;
}

}  // namespace

t_GPIOInstance atGPIO_TableOfInstances[GPIO_BANKS] = {
    {0x50304000, 0, 0, 16, 16}, {0x50305000, 0, 1, 16, 1}, {0x5030D000, 0, 1, 16, 16},
    {0x5030E000, 0, 1, 12, 0},  {0x5030F000, 0, 1, 16, 11},
};

void GPIO1_00Init() {
  for (u32 bank = 0; bank < GPIO_BANKS; ++bank) {
    t_GPIOInstance& g = atGPIO_TableOfInstances[bank];
    u32 usable = 0;
    for (u32 half = 0; half < 2; ++half) {
      const t_SYSMUXADDR& reg = kapSYSMUX[2 * bank + half];
      if (reg.pMuxAddr == 0) continue;
      for (u32 f = 0; f < reg.ucWidth; ++f) {
        if (field_of(reg.pMuxAddr, f) == g.ucGpioFunction) usable |= 1u << (16 * half + f);
      }
    }
    g.ulUsableMask = usable;
  }
}

void GPIO1_04ChangeMux(u32 bank, u32 pin, u32 value) {
  if (!valid_bank(bank) || pin > 31) return;
  t_GPIOInstance& g = atGPIO_TableOfInstances[bank];
  if ((value & 3u) == g.ucGpioFunction) {
    g.ulUsableMask |= 1u << pin;
  } else {
    g.ulUsableMask &= ~(1u << pin);
  }
}

void GPIO2_05GpioOutDirection(u32 bank, u32 pin) { modify(bank, kRegDirection, 1u << pin, 0, 0); }
void GPIO2_06GpioInDirection(u32 bank, u32 pin) { modify(bank, kRegDirection, 0, 1u << pin, 0); }
void GPIO2_07GpioOutOne(u32 bank, u32 pin) { modify(bank, kRegOutput, 1u << pin, 0, 0); }
void GPIO2_08GpioOutZero(u32 bank, u32 pin) { modify(bank, kRegOutput, 0, 1u << pin, 0); }

t_kidError GPIO2_09GpioGetValue(u32 bank, u32 pin) {
  const u32 in = hw_read32(atGPIO_TableOfInstances[bank].ulBase + kRegInput);
  return ((in >> pin) & 1u) != 0 ? GPIO_HIGH : GPIO_LOW;
}

void GPIO0_OutputOne(u32 base, u32 mask) {
  const u32 saved = SC1_11SuspendInterrupts();
  hw_write32(base + kRegOutput, hw_read32(base + kRegOutput) | mask);
  SC1_12ResumeInterrupts(saved);
}

void GPIO0_OutputZero(u32 base, u32 mask) {
  const u32 saved = SC1_11SuspendInterrupts();
  hw_write32(base + kRegOutput, hw_read32(base + kRegOutput) & ~mask);
  SC1_12ResumeInterrupts(saved);
}

void GPIO0_OutputToggle(u32 base, u32 mask) {
  const u32 saved = SC1_11SuspendInterrupts();
  hw_write32(base + kRegOutput, hw_read32(base + kRegOutput) ^ mask);
  SC1_12ResumeInterrupts(saved);
}

t_kidError GPIO2_00Init(t_kidDevType, t_kidDevInst bank, const void* init_data) {
  if (!valid_bank(bank)) return KID_ERR_BAD_FUNCTION;
  CGU1_34DeviceClockEnable(CGU_DOMAIN_SC, CGU_SC_GPIO);
  GPIO1_00Init();
  const t_GPIOInitData none{0, 0};
  const t_GPIOInitData& init = init_data != nullptr ? *static_cast<const t_GPIOInitData*>(init_data) : none;
  const t_GPIOInstance& g = atGPIO_TableOfInstances[bank];
  const u32 saved = SC1_11SuspendInterrupts();
  hw_write32(g.ulBase + kRegOutput, g.ulUsableMask & init.or_);
  hw_write32(g.ulBase + kRegDirection, g.ulUsableMask & init.dr);
  SC1_12ResumeInterrupts(saved);
  return (init.dr & ~g.ulUsableMask) != 0 ? GPIO_NOT_USABLE : KID_OK;
}

t_kidError GPIO2_01Reset(t_kidDevType, t_kidDevInst, t_kidResetLevel, t_kidCancelAttrib) {
  const u32 saved = SC1_11SuspendInterrupts();
  for (t_GPIOInstance& g : atGPIO_TableOfInstances) {
    g.ulUsableMask = 0;
    hw_write32(g.ulBase + kRegDirection, 0);
    hw_write32(g.ulBase + kRegOutput, 0);
  }
  SC1_12ResumeInterrupts(saved);
  CGU1_35DeviceClockDisable(CGU_DOMAIN_SC, CGU_SC_GPIO);
  return KID_OK;
}

t_kidIoctlResult GPIO2_04Ioctl(t_kidDevType, t_kidDevInst bank, t_kidFuncCode code, t_kidArg arg) {
  if (!valid_bank(bank)) return KID_ERR_BAD_FUNCTION;
  switch (code) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
      return pin_action(bank, code, static_cast<u32>(arg));
    case 11: *reinterpret_cast<u32*>(arg) = hw_read32(atGPIO_TableOfInstances[bank].ulBase + kRegInput); return KID_OK;
    case 12: {
      const auto* m = reinterpret_cast<const t_GPIOInitMuxData*>(arg);
      SCON1_04ChangeMux(bank, m->ulPin, m->ulMuxValue);
      return KID_OK;
    }
    case 13: GPIO1_00Init(); return KID_OK;
    default: return KID_ERR_BAD_FUNCTION;
  }
}
