// Capture/compare timer driver: two instances, a reload register, four compare channels
// and a callback per event. Values written into reload, compare and prescaler registers
// are the two's complement of the counts asked for (the counter counts up to overflow).
#include "drivers/cgu.h"
#include "drivers/intc.h"
#include "drivers/timers.h"
#include "platform/bus.h"

namespace {

constexpr u32 kCr = 0x00, kRr = 0x04, kWr = 0x08, kC0 = 0x0C, kSr = 0x1C, kPr = 0x20;
constexpr u16 kCrRun = 0x1;
constexpr u16 kCrReload = 0x2;
constexpr u8 kPrescaler1us = 243;  // complement of 13: 1 us counts from 13 MHz

u16 complement16(u32 count) { return static_cast<u16>(0x10000u - (count & 0xFFFFu)); }
u8 complement8(u32 count) { return static_cast<u8>(0x100u - (count & 0xFFu)); }
u32 base_of(u32 instance) { return katSCTU_TableOfInstances[instance].ulBase; }

void modify_cr(u32 instance, u16 set, u16 clear) {
  const u32 addr = base_of(instance) + kCr;
  const u32 saved = SC1_11SuspendInterrupts();
  hw_write16(addr, static_cast<u16>((hw_read16(addr) | set) & ~clear));
  SC1_12ResumeInterrupts(saved);
}

u16 channel_bits(u32 channel) { return static_cast<u16>(3u << (2 + 2 * channel)); }

void arm(u32 instance, u32 channel, u32 count) {
  const u32 base = base_of(instance);
  modify_cr(instance, 0, channel_bits(channel));
  hw_write8(base + kSr, static_cast<u8>(1u << (1 + channel)));
  hw_write16(base + kC0 + 4 * channel, complement16(count));
  modify_cr(instance, channel_bits(channel), 0);
}

void disarm(u32 instance, u32 channel) {
  const u32 base = base_of(instance);
  hw_write8(base + kSr, static_cast<u8>(1u << (1 + channel)));
  modify_cr(instance, 0, channel_bits(channel));
  hw_write16(base + kC0 + 4 * channel, 0);
}

void register_source(u32 instance, const t_kidSetRoutingServ* r) {
  const u32 src = katSCTU_TableOfInstances[instance].ulSource;
  INTC1_17RegisterIST(src, r->pfnIST);
  INTC1_01SetPriorityLevel(src, r->usIMode, r->usILevel);
  INTC1_04EnableIID(src);
  hw_write8(base_of(instance) + kSr, 0xFF);
}

void unregister_source(u32 instance) {
  const u32 src = katSCTU_TableOfInstances[instance].ulSource;
  INTC1_03DisableIID(src);
  INTC1_18DeRegisterIST(src);
  hw_write8(base_of(instance) + kSr, 0xFF);
}

}  // namespace

const t_SCTUInstance katSCTU_TableOfInstances[SCTU_INSTANCES] = {
    {0x50409000, 18, CGU_SC_SCTU},
    {0x5040A000, 17, CGU_SC_SCTU},
};
t_KID1USER atSCTURoutingTbl[SCTU_INSTANCES][SCTU_EVENTS];
u8 atSCTUReloadMode[SCTU_INSTANCES];

void SCTU1_00InitRoutingTbl(u32 instance) {
  for (t_KID1USER& f : atSCTURoutingTbl[instance]) f = nullptr;
}

t_kidError SCTU1_01StartTimer(const t_SCTUStart* start, u32 instance) {
  const u32 base = base_of(instance);
  if ((hw_read16(base + kCr) & kCrRun) != 0 && start->ucMode != 1) return KID_ST_ACTIVE;
  modify_cr(instance, 0, kCrRun | kCrReload);
  if (start->usReload != 0) {
    hw_write16(base + kRr, complement16(start->usReload));
    hw_write8(base + kPr, kPrescaler1us);
  }
  modify_cr(instance, kCrReload, 0);
  modify_cr(instance, kCrRun, 0);
  atSCTUReloadMode[instance] = start->ucReloadMode;
  return KID_OK;
}

// Serves the events in order: overflow (a timer not in reload mode 1 stops first, then
// its callback), then the compare channels whose interrupt bit is set.
void SCTU1_00IST(t_kidDevAddrTblElm* source) {
  const u32 instance = source->ktDevInst;
  if (instance >= SCTU_INSTANCES) return;
  const u32 base = base_of(instance);
  const u8 status = hw_read8(base + kSr);
  hw_write8(base + kSr, status);
  for (u32 ev = 0; ev < SCTU_EVENTS; ++ev) {
    if ((status & (1u << ev)) == 0) continue;
    if (ev == 0) {
      if (atSCTUReloadMode[instance] != 1) modify_cr(instance, 0, kCrRun | kCrReload);
    } else if ((hw_read16(base + kCr) & (1u << (2 * (ev - 1) + 3))) == 0) {
      continue;
    }
    if (atSCTURoutingTbl[instance][ev] != nullptr) atSCTURoutingTbl[instance][ev]();
  }
}

t_kidError SCTU2_00Init(t_kidDevType, t_kidDevInst instance, const void* init_data) {
  if (instance >= SCTU_INSTANCES) return KID_ERR_BAD_FUNCTION;
  SCTU1_00InitRoutingTbl(instance);
  CGU1_34DeviceClockEnable(CGU_DOMAIN_SC, katSCTU_TableOfInstances[instance].ulClockMask);
  const u32 base = base_of(instance);
  hw_write8(base + kSr, 0xFF);
  const t_SCTUInitData zero{};
  const t_SCTUInitData& init = init_data != nullptr ? *static_cast<const t_SCTUInitData*>(init_data) : zero;
  hw_write16(base + kCr, init.cr);
  hw_write16(base + kRr, init.rr);
  const u16 c[4] = {init.c0, init.c1, init.c2, init.c3};
  for (u32 n = 0; n < 4; ++n) hw_write16(base + kC0 + 4 * n, c[n]);
  hw_write8(base + kPr, init.pr);
  return KID_OK;
}

t_kidError SCTU2_01Reset(t_kidDevType, t_kidDevInst instance, t_kidResetLevel, t_kidCancelAttrib) {
  if (instance >= SCTU_INSTANCES) return KID_ERR_BAD_FUNCTION;
  unregister_source(instance);
  SCTU1_00InitRoutingTbl(instance);
  const u32 base = base_of(instance);
  hw_write16(base + kCr, 0);
  hw_write8(base + kSr, 0xFF);
  hw_write16(base + kRr, 0);
  hw_write16(base + kWr, 0);
  for (u32 n = 0; n < 4; ++n) hw_write16(base + kC0 + 4 * n, 0);
  hw_write8(base + kPr, 0);
  CGU1_35DeviceClockDisable(CGU_DOMAIN_SC, katSCTU_TableOfInstances[instance].ulClockMask);
  return KID_OK;
}

t_kidIoctlResult SCTU2_04Ioctl(t_kidDevType, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg) {
  if (instance >= SCTU_INSTANCES) return KID_ERR_BAD_FUNCTION;
  const u32 base = base_of(instance);
  const u32 value = static_cast<u32>(arg);
  switch (code) {
    case 1: return SCTU1_01StartTimer(reinterpret_cast<const t_SCTUStart*>(arg), instance);
    case 2: modify_cr(instance, 0, kCrRun | kCrReload); return KID_OK;
    case 3: register_source(instance, reinterpret_cast<const t_kidSetRoutingServ*>(arg)); return KID_OK;
    case 4: unregister_source(instance); return KID_OK;
    case 5: {
      const auto* cb = reinterpret_cast<const t_SCTUCallback*>(arg);
      if (cb->ulEvent >= SCTU_EVENTS) return KID_ERR_BAD_FUNCTION;
      atSCTURoutingTbl[instance][cb->ulEvent] = cb->pfnUser;
      return KID_OK;
    }
    case 6: case 8: case 10: case 12: arm(instance, (code - 6) / 2, value); return KID_OK;
    case 7: case 9: case 11: case 13: disarm(instance, (code - 7) / 2); return KID_OK;
    case 14: case 15: case 16: case 17: hw_write16(base + kC0 + 4 * (code - 14), complement16(value)); return KID_OK;
    case 18: hw_write16(base + kRr, complement16(value)); return KID_OK;
    case 19: hw_write8(base + kPr, complement8(value)); return KID_OK;
    case 20: hw_write16(base + kCr, static_cast<u16>(value)); return KID_OK;
    case 21: hw_write8(base + kSr, static_cast<u8>(value)); return KID_OK;
    case 22: *reinterpret_cast<u32*>(arg) = hw_read8(base + kSr); return KID_OK;
    case 23: *reinterpret_cast<u32*>(arg) = hw_read16(base + kWr); return KID_OK;
    default: return KID_ERR_BAD_FUNCTION;
  }
}
