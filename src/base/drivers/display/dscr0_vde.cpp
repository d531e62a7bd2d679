// The panel driver's own access to the display engine: one descriptor at a time, started
// and polled to its end (see display/lcd.h). It runs only while the engine's request
// service is idle, with the engine's interrupts disabled, so no interrupt follows.
#include <cstring>

#include "drivers/cgu.h"
#include "dscr_internal.h"
#include "klib/assert.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "startup/din_ram.h"

namespace {

constexpr u32 kDescOffset = 0x000;
constexpr u32 kCmdDataOffset = 0x010;
constexpr u32 kData1Offset = 0x014;
constexpr u32 kStagingOffset = 0x020;
constexpr u32 kPictureOffset = 0x100;
static_assert(kPictureOffset + LCD_SCREEN_BYTES <= DIN_UNCACHED_LCD_DRIVER_SIZE, "the driver's buffers fit its area");
constexpr u64 kPollNs = 5000;

u32 reg(u32 offset) { return VDE_BASE + offset; }
u32 clock_mask() { return 1u << katVDE_TableOfInstances[0].ucClockBit; }

s32 send_bytes(u8 command, const u8* data, u32 count) {
  CLIB_ASSERT(count <= DSCR_STAGING_BYTES);
  if (count > DSCR_STAGING_BYTES) count = DSCR_STAGING_BYTES;
  u8* staging = dscr_Staging();
  if (count != 0) std::memcpy(staging, data, count);
  t_VDEDESC* d = dscr_Descriptor();
  VDE1_20SetCommand(d, command, bus_addr(staging), static_cast<u16>(count));
  return vde_send_and_wait(d);
}

}  // namespace

u8 v_vde_initialized = 0;

t_VDEDESC* dscr_Descriptor() { return static_cast<t_VDEDESC*>(bus_ptr(DIN_UNCACHED_LCD_DRIVER + kDescOffset)); }
u8* dscr_CmdData() { return static_cast<u8*>(bus_ptr(DIN_UNCACHED_LCD_DRIVER + kCmdDataOffset)); }
u8* dscr_Data1() { return static_cast<u8*>(bus_ptr(DIN_UNCACHED_LCD_DRIVER + kData1Offset)); }
u8* dscr_Staging() { return static_cast<u8*>(bus_ptr(DIN_UNCACHED_LCD_DRIVER + kStagingOffset)); }
u16* dscr_Picture() { return static_cast<u16*>(bus_ptr(DIN_UNCACHED_LCD_DRIVER + kPictureOffset)); }

void vde_initialize(u8 display, u8 cd, u8 ch, u8 cs, u8 rh, u8 rs, u8 rc, u8 wh, u8 ws, u8 wc) {
  CGU1_39ResumeDeviceClock(CGU_DOMAIN_ISS, clock_mask());
  if (v_vde_initialized == 0) {
    hw_write32(reg(VDE_CONTROL), 0);
    hw_write32(reg(VDE_DESC_START), 0);
    hw_write32(reg(VDE_CONTROL), VDE_CTRL_RESET);
    while ((hw_read32(reg(VDE_CONTROL)) & VDE_CTRL_RESET) != 0) cpu_delay_ns(kPollNs);
    hw_write32(reg(VDE_CONFIG), (hw_read32(reg(VDE_CONFIG)) & ~(3u << 2)) | ((cd & 3u) << 2));
    v_vde_initialized = 1;
  }
  const u32 word = ((rh & 7u) << 5) | ((rc & 7u) << 8) | ((rs & 3u) << 11) | ((wh & 7u) << 13) | ((wc & 7u) << 16) |
                   ((ws & 3u) << 19) | ((ch & 1u) << 21) | ((cs & 1u) << 22);
  hw_write32(reg(display == 0 ? VDE_CFG_DPLY1 : VDE_CFG_DPLY2), word);
  CGU1_40SuspendDeviceClock(CGU_DOMAIN_ISS, clock_mask());
  CGU1_41CondDisableDeviceClock(CGU_DOMAIN_ISS, clock_mask());
}

s32 vde_send_and_wait(const t_VDEDESC* d) {
  constexpr u32 kEnd = VDE_INT_EOP | VDE_INT_AHB_ERROR | VDE_INT_DESC_ERROR;
  CGU1_39ResumeDeviceClock(CGU_DOMAIN_ISS, clock_mask());
  hw_write32(reg(VDE_ICR), kEnd);
  hw_write32(reg(VDE_DESC_START), bus_addr(d));
  const u32 control = hw_read32(reg(VDE_CONTROL));
  hw_write32(reg(VDE_CONTROL), control & ~VDE_CTRL_ENABLE);
  hw_write32(reg(VDE_CONTROL), control | VDE_CTRL_ENABLE);
  u32 status = 0;
  while (((status = hw_read32(reg(VDE_INT_STATUS))) & kEnd) == 0) cpu_delay_ns(kPollNs);
  CGU1_40SuspendDeviceClock(CGU_DOMAIN_ISS, clock_mask());
  CGU1_41CondDisableDeviceClock(CGU_DOMAIN_ISS, clock_mask());
  return (status & (VDE_INT_AHB_ERROR | VDE_INT_DESC_ERROR)) != 0 ? -1 : 0;
}

s32 vde_send_command(u8 command, const u8* data, u32 count) { return send_bytes(command, data, count); }
s32 vde_send_command_with_8bit_data(u8 command, const u8* data, u32 count) { return send_bytes(command, data, count); }

s32 vde_send_16BitsCommandData(u8 reg_index, u16 value) {
  u8* b = dscr_CmdData();
  b[0] = static_cast<u8>(value);
  b[1] = static_cast<u8>(value >> 8);
  t_VDEDESC* d = dscr_Descriptor();
  VDE1_20SetCommand(d, reg_index, bus_addr(b), 2);
  return vde_send_and_wait(d);
}

s32 vde_send_8BitCommand32bitsData(u8 command, u32 value) {
  u8* b = dscr_Data1();
  for (u32 i = 0; i < 4; ++i) b[i] = static_cast<u8>(value >> (8 * i));
  t_VDEDESC* d = dscr_Descriptor();
  VDE1_20SetCommand(d, command, bus_addr(b), 4);
  return vde_send_and_wait(d);
}

s32 vde_transfer_data(u8 display, u8 command, const u16* pixels, u16 width, u16 height, u16 stride) {
  vde_set_display(display);
  t_VDEDESC* d = dscr_Descriptor();
  VDE1_21SetPixels(d, command, bus_addr(pixels), width, height, stride);
  return vde_send_and_wait(d);
}

void vde_set_display(u8 display) {
  CGU1_39ResumeDeviceClock(CGU_DOMAIN_ISS, clock_mask());
  hw_write32(reg(VDE_CONFIG), (hw_read32(reg(VDE_CONFIG)) & ~VDE_CFG_DISPLAY) | (display & 1u));
  CGU1_40SuspendDeviceClock(CGU_DOMAIN_ISS, clock_mask());
  CGU1_41CondDisableDeviceClock(CGU_DOMAIN_ISS, clock_mask());
}

void vde_reset_isr_EOP() { hw_write32(reg(VDE_ICR), VDE_INT_EOP); }
