// Address decoder driver (see drivers/pdcu.h).
#include "drivers/pdcu.h"
#include "platform/bus.h"

namespace {

constexpr u32 kAreaStatus = ADEC_BASE + 0xD0, kBusStatus = ADEC_BASE + 0xD4, kAddress = ADEC_BASE + 0xD8;

u32 window_base(u32 w) { return ADEC_BASE + 0x10 + 16 * w; }

void write_window(u32 w, u32 cfg, u32 start, u32 stop) {
  hw_write32(window_base(w) + 0, cfg);
  hw_write32(window_base(w) + 4, start);
  hw_write32(window_base(w) + 8, stop);
}

}  // namespace

t_kidError ADEC2_00Init(t_kidDevType, t_kidDevInst window, const void* init_data) {
  if (window >= ADEC_WINDOWS) return KID_ERR_BAD_FUNCTION;
  const auto* d = static_cast<const t_ADECInitData*>(init_data);
  if (window == 0) {
    for (u32 w = 1; w < ADEC_WINDOWS; ++w) write_window(w, 0, 0, 0);
    hw_read32(kAreaStatus);  // reading clears the abort report
  }
  write_window(window, d != nullptr ? d->cfg : 0, d != nullptr ? d->start : 0, d != nullptr ? d->stop : 0);
  return KID_OK;
}

t_kidError ADEC2_01Reset(t_kidDevType, t_kidDevInst window, t_kidResetLevel, t_kidCancelAttrib) {
  if (window >= ADEC_WINDOWS) return KID_ERR_BAD_FUNCTION;
  write_window(window, 0, 0, 0);
  if (window == 0) hw_read32(kAreaStatus);
  return KID_OK;
}

t_kidIoctlResult ADEC2_04Ioctl(t_kidDevType, t_kidDevInst, t_kidFuncCode code, t_kidArg arg) {
  auto* word = reinterpret_cast<u32*>(arg);
  if (word == nullptr && code >= 1 && code <= 3) return KID_ERR_BAD_FUNCTION;
  switch (code) {
    case 1: *word = hw_read32(kAreaStatus) & 0xFFFF; return KID_OK;
    case 2: *word = hw_read32(kBusStatus); return KID_OK;
    case 3: *word = hw_read32(kAddress); return KID_OK;
    default: return KID_ERR_BAD_FUNCTION;
  }
}
