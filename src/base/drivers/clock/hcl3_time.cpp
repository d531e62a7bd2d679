// The clock's estimate of the counter without the chip (see clock/hclk.h): kept apart from
// the process, for the file layer's time of day needs nothing else of the clock.
#include "clock/hclk.h"
#include "klib/ost.h"

t_counter v_clk_RTCCount = 0;
u64 v_clk_OSSystemCount = 0;

t_counter hcl_64Time() {
  const u64 elapsed_ms = ost0_1GetSysTime() - v_clk_OSSystemCount;
  return v_clk_RTCCount + static_cast<t_counter>(elapsed_ms / 1000);
}
