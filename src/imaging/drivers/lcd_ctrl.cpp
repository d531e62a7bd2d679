// The LCD controller drivers' first slice (see imaging/lcd_ctrl.h).
//
// Two request slots, each with its descriptors and parameter bytes in the imaging
// drivers' uncached area: the refresh (one at a time: the render service serialises) and
// the power commands (the caller waits for them).
#include "imaging/lcd_ctrl.h"

#include <cstring>

#include "display/lcd.h"
#include "drivers/kid.h"
#include "drivers/vde.h"
#include "kernel/rtk.h"
#include "platform/bus.h"
#include "startup/din_int.h"
#include "startup/din_ram.h"
#include "trace/trace.h"

namespace {

constexpr u32 kDescriptors = 8;
constexpr u32 kParamBytes = 64;

struct Slot {
  t_VDEDESC d[kDescriptors];
  u8 params[kParamBytes];
};
static_assert(2 * sizeof(Slot) <= DIN_UNCACHED_IMAGING_SIZE, "both slots fit the imaging drivers' area");

Slot* slot(u32 index) { return static_cast<Slot*>(bus_ptr(DIN_UNCACHED_IMAGING)) + index; }

// The list being built in a slot.
struct List {
  Slot* s;
  u32 n = 0;
  u32 used = 0;
  u8* bytes(u32 count) {
    u8* p = s->params + used;
    used += count;
    return p;
  }
  void command(u8 c, const u8* data, u32 count) {
    u8* p = bytes(count);
    if (count != 0) std::memcpy(p, data, count);
    VDE1_20SetCommand(&s->d[n], c, bus_addr(p), static_cast<u16>(count));
    link();
  }
  void reg16(u8 r, u16 v) {
    const u8 b[2] = {static_cast<u8>(v), static_cast<u8>(v >> 8)};
    command(r, b, 2);
  }
  void pixels(u8 c, const u16* data, u16 w, u16 h, u16 stride) {
    VDE1_21SetPixels(&s->d[n], c, bus_addr(data), w, h, stride);
    link();
  }
  void link() {
    if (n > 0) VDE1_24SetNext(&s->d[n - 1], &s->d[n]);
    VDE1_23SetLast(&s->d[n]);
    ++n;
  }
};

t_kidIORB g_refresh_block;
t_kidIORB g_command_block;
volatile bool g_refreshing = false;
t_DDrvLcd_DoneFn g_done = nullptr;
u32 g_context = 0;
volatile bool g_command_ok = false;

t_kidError refresh_done(t_kidIORB* block) {
  const bool ok = block->tErrorStatus == KID_OK;
  g_refreshing = false;
  if (g_done != nullptr) g_done(g_context, ok);
  return KID_OK;
}

t_kidError command_done(t_kidIORB* block) {
  g_command_ok = block->tErrorStatus == KID_OK;
  RtkSemProduce(DDRVLCD_SEMAPHORE);
  return KID_OK;
}

// The engine's errors end the block (the chain is aborted): its owner still hears of it.
t_kidError on_engine_error(t_kidDevType, t_kidDevInst, t_kidError error) {
  tra1_3trace(TRA_INDEX_STARTUP, "display engine error %u", error);
  if (g_refreshing && g_refresh_block.tErrorStatus == KID_ST_ACTIVE) {
    g_refresh_block.tErrorStatus = static_cast<u16>(error);
    refresh_done(&g_refresh_block);
  } else if (g_command_block.tErrorStatus == KID_ST_ACTIVE) {
    g_command_block.tErrorStatus = static_cast<u16>(error);
    command_done(&g_command_block);
  }
  return KID_ST_ABORTED;
}

void prepare(t_kidIORB* b, Slot* s, t_KID2WDPROC when_done) {
  *b = t_kidIORB{};
  b->pucDataStart = reinterpret_cast<u8*>(&s->d[0]);
  b->slLen = 16;
  b->ucMode = 0x02;
  b->ucAddr = 0;  // display 0
  b->pfnWhenDone = when_done;
  b->ucDmaCfgIdx = KID_NONE;
  b->ucDmaChannelID = KID_NONE;
}

void window(List& l, u16 x0, u16 y0, u16 x1, u16 y1) {
  if (gvUseLcdDriver == LDR6A) {
    const u8 columns[4] = {static_cast<u8>(x0 >> 8), static_cast<u8>(x0), static_cast<u8>(x1 >> 8), static_cast<u8>(x1)};
    const u8 rows[4] = {static_cast<u8>(y0 >> 8), static_cast<u8>(y0), static_cast<u8>(y1 >> 8), static_cast<u8>(y1)};
    l.command(0x2A, columns, 4);
    l.command(0x2B, rows, 4);
  } else {
    l.reg16(0x44, static_cast<u16>((x0 & 0xFF) | (x1 << 8)));
    l.reg16(0x45, y1);
    l.reg16(0x46, y0);
    l.reg16(0x20, x0);
    l.reg16(0x21, y0);
  }
}

// Sends the command list of the slot and waits for it.
u32 send_commands(List& l) {
  prepare(&g_command_block, l.s, command_done);
  g_command_ok = false;
  if (kid3_03Write(VDE, 0, &g_command_block) != KID_OK) return 1;
  RtkSemConsume(DDRVLCD_SEMAPHORE);
  return g_command_ok ? 0 : 1;
}

}  // namespace

void tmDDrvLcd_0_Init() {
  g_refreshing = false;
  g_done = nullptr;
  g_context = 0;
  t_kidSetRoutingServ routing{};
  routing.pfnIST = VDE1_00IST;
  routing.usILevel = 6;
  routing.usIMode = 0;
  routing.pfnOnError = on_engine_error;
  routing.pfnProgress = VDE1_05INTProgress;
  kid3_04Ioctl(VDE, 0, 1, reinterpret_cast<t_kidArg>(&routing));
}

bool tmDDrvLcd_RefreshRunning() { return g_refreshing; }

u32 tmDDrvLcd_1_Refresh(const u16* first, u16 stride, u16 x, u16 y, u16 width, u16 height, t_DDrvLcd_DoneFn done,
                        u32 context) {
  if (width == 0 || height == 0 || x + width > LCD_WIDTH_PIXELS || y + height > LCD_HEIGHT_PIXELS) return 2;
  const u32 saved = mc_rtk_save_disable_int();
  if (g_refreshing) {
    mc_rtk_restore_int(saved);
    return 1;
  }
  g_refreshing = true;
  mc_rtk_restore_int(saved);
  g_done = done;
  g_context = context;
  List l{slot(0)};
  window(l, x, y, static_cast<u16>(x + width - 1), static_cast<u16>(y + height - 1));
  l.pixels(gvMain_Gram_Write, first, width, height, stride);
  prepare(&g_refresh_block, l.s, refresh_done);
  if (kid3_03Write(VDE, 0, &g_refresh_block) != KID_OK) {
    g_refreshing = false;
    return 1;
  }
  return 0;
}

u32 tmDDrvLcd_2_SetPowerMode(u8 mode) {
  List l{slot(1)};
  const bool on = mode == 0;
  if (gvUseLcdDriver == LDR6A) {
    if (on) {
      l.command(0x11, nullptr, 0);
      if (send_commands(l) != 0) return 1;
      LCD_SCTU_Timer(10);  // out of sleep before the next command
      List again{slot(1)};
      again.command(0x29, nullptr, 0);
      return send_commands(again);
    }
    l.command(0x28, nullptr, 0);
    l.command(0x10, nullptr, 0);
    return send_commands(l);
  }
  if (on) {
    l.reg16(0x10, 0x7D00);
    l.reg16(0x07, 0x0013);
  } else {
    l.reg16(0x07, 0x0000);
    l.reg16(0x10, 0x7D01);
  }
  return send_commands(l);
}
