// System controller driver: pin multiplexers, pads and global control words.
#include "drivers/pins.h"
#include "platform/bus.h"

namespace {

constexpr u32 kRegId = SCON_BASE + 0x00;
constexpr u32 kRegSysCon0 = SCON_BASE + 0x04;
constexpr u32 kRegSysProt = SCON_BASE + 0x14;
constexpr u32 kRegSysCon1 = SCON_BASE + 0x2C;
constexpr u32 kSysCon1Readable = 0xC00;
constexpr u32 kSysCon1Writable = 0x400;
// Multiplexer words 0..9 in register order; word 7 has no register.
constexpr u32 kMuxRegs[10] = {0x08, 0x0C, 0x10, 0x40, 0x18, 0x1C, 0x20, 0, 0x24, 0x28};
constexpr u32 kPadRegs[4] = {0x30, 0x34, 0x38, 0x3C};
const char kCallText[] = "call SCON1_11";

void write_field(u32 addr, u32 pin, u32 value) {
  const u32 shift = 2 * pin;
  hw_write32(addr, (hw_read32(addr) & ~(3u << shift)) | ((value & 3u) << shift));
}

}  // namespace

const t_SYSMUXADDR kapSYSMUX[10] = {
    {0x50504008, 16}, {0x5050400C, 16},  // bank 0
    {0x50504010, 16}, {0x50504040, 1},   // bank 1
    {0x50504018, 16}, {0x5050401C, 16},  // bank 2
    {0x50504020, 12}, {0, 0},            // bank 3
    {0x50504024, 16}, {0x50504028, 11},  // bank 4
};

void SCON1_00Init(const t_SCONInitData* init) {
  const u32 saved = SC1_11SuspendInterrupts();
  hw_write32(kRegSysCon0, init->sysCon0);
  hw_write32(kRegSysCon1, init->sysCon1);
  hw_write32(kRegSysProt, init->sysProt);
  for (u32 i = 0; i < 10; ++i) {
    if (kMuxRegs[i] != 0) hw_write32(SCON_BASE + kMuxRegs[i], init->atSCONMUXInitData[i]);
  }
  for (u32 i = 0; i < 4; ++i) hw_write32(SCON_BASE + kPadRegs[i], init->atSCONPADInitData[i]);
  SC1_12ResumeInterrupts(saved);
}

void SCON1_02GetInitValues(t_SCONInitData* out) {
  out->sysCon0 = hw_read32(kRegSysCon0);
  out->sysCon1 = hw_read32(kRegSysCon1);
  out->sysProt = hw_read32(kRegSysProt);
  for (u32 i = 0; i < 10; ++i) out->atSCONMUXInitData[i] = kMuxRegs[i] != 0 ? hw_read32(SCON_BASE + kMuxRegs[i]) : 0;
  for (u32 i = 0; i < 4; ++i) out->atSCONPADInitData[i] = hw_read32(SCON_BASE + kPadRegs[i]);
}

void SCON1_04ChangeMux(u32 bank, u32 pin, u32 value) {
  if (bank >= GPIO_BANKS) return;
  const t_SYSMUXADDR& reg = kapSYSMUX[2 * bank + (pin < 16 ? 0 : 1)];
  const u32 field = pin < 16 ? pin : pin - 16;
  if (reg.pMuxAddr == 0 || field >= reg.ucWidth) return;
  const u32 saved = SC1_11SuspendInterrupts();
  write_field(reg.pMuxAddr, field, value);
  SC1_12ResumeInterrupts(saved);
  GPIO1_04ChangeMux(bank, pin, value);
}

void SCON1_05ChangePad(u32 pad_set, u32 pin, u32 value) {
  if (pad_set > 1 || pin > 31) return;
  const u32 addr = SCON_BASE + kPadRegs[2 * pad_set + (pin < 16 ? 0 : 1)];
  const u32 saved = SC1_11SuspendInterrupts();
  write_field(addr, pin % 16, value);
  SC1_12ResumeInterrupts(saved);
}

t_kidError SCON2_00Init(t_kidDevType, t_kidDevInst, const void* init_data) {
  if (init_data != nullptr) SCON1_00Init(static_cast<const t_SCONInitData*>(init_data));
  return KID_OK;
}

// Reset values; the multiplexer at 0x08 is left as it is.
t_kidError SCON2_01Reset(t_kidDevType, t_kidDevInst, t_kidResetLevel, t_kidCancelAttrib) {
  struct RegValue {
    u32 offset;
    u32 value;
  };
  constexpr RegValue kResetValues[] = {
      {0x04, 0x80000001}, {0x2C, 256},        {0x0C, 0},          {0x10, 0x0555041C}, {0x40, 0},
      {0x18, 0},          {0x1C, 16},         {0x20, 0},          {0x24, 0},          {0x28, 0},
      {0x30, 0x5554D755}, {0x34, 0x55555555}, {0x38, 0xAAA626BA}, {0x3C, 2},          {0x14, 0},
  };
  const u32 saved = SC1_11SuspendInterrupts();
  for (const RegValue& r : kResetValues) hw_write32(SCON_BASE + r.offset, r.value);
  SC1_12ResumeInterrupts(saved);
  return KID_OK;
}

t_kidIoctlResult SCON2_04Ioctl(t_kidDevType, t_kidDevInst, t_kidFuncCode code, t_kidArg arg) {
  switch (code) {
    case 1: *reinterpret_cast<u32*>(arg) = hw_read32(kRegId); return KID_OK;
    case 2: *reinterpret_cast<const char**>(arg) = kCallText; return KID_OK;
    case 3: SCON1_02GetInitValues(reinterpret_cast<t_SCONInitData*>(arg)); return KID_OK;
    case 4: SCON1_00Init(reinterpret_cast<const t_SCONInitData*>(arg)); return KID_OK;
    case 5: *reinterpret_cast<u32*>(arg) = hw_read32(kRegSysCon1) & kSysCon1Readable; return KID_OK;
    case 6: {
      const u32 saved = SC1_11SuspendInterrupts();
      const u32 v = hw_read32(kRegSysCon1);
      hw_write32(kRegSysCon1, (v & ~kSysCon1Writable) | (static_cast<u32>(arg) & kSysCon1Writable));
      SC1_12ResumeInterrupts(saved);
      return KID_OK;
    }
    case 7: {
      const auto* p = reinterpret_cast<const t_SCONChangePad*>(arg);
      SCON1_05ChangePad(p->ulPadSet, p->ulPin, p->ulValue);
      return KID_OK;
    }
    case 8: {
      const auto* m = reinterpret_cast<const t_CHANGE_MUX*>(arg);
      SCON1_04ChangeMux(m->ulBank, m->ulPin, m->ulMuxValue);
      return KID_OK;
    }
    default: return KID_ERR_BAD_FUNCTION;
  }
}
