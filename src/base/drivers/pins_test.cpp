// Pin drivers: the chip identification, GPIO pins and their multiplexers, and external
// interrupt lines delivered through their group's interrupt source.
#include <gtest/gtest.h>

#include <vector>

#include "chip/extint_backend.h"
#include "chip/gpio_backend.h"
#include "chip/scon_backend.h"
#include "drivers/cgu.h"
#include "drivers/intc.h"
#include "drivers/pins.h"
#include "board/test_machine.h"

using namespace chip_test;

namespace {

void boot_pins() {
  kid3apiInit();
  kid3apiSetup(INTC, INTC2_00Init, INTC2_01Reset, nullptr, nullptr, INTC2_04Ioctl);
  kid3apiSetup(CGU, CGU2_00Init, CGU2_01Reset, nullptr, nullptr, CGU2_04Ioctl);
  kid3apiSetup(SCON, SCON2_00Init, SCON2_01Reset, nullptr, nullptr, SCON2_04Ioctl);
  kid3apiSetup(GPIO, GPIO2_00Init, GPIO2_01Reset, nullptr, nullptr, GPIO2_04Ioctl);
  kid3apiSetup(EXTINT, EXTINT2_00Init, EXTINT2_01Reset, nullptr, nullptr, EXTINT2_04Ioctl);
  kid3_00Init(INTC, 0, nullptr);
  kid3_00Init(CGU, 0, nullptr);
  kid3_01Reset(SCON, 0, LEVEL_UNMODIFIED, CANCEL_NONE);
}

TEST(Pins, IdentificationWordAnswersTheChipVariant) {
  u32 id = 0;
  run_on_core([&] {
    boot_pins();
    kid3_04Ioctl(SCON, 0, 1, reinterpret_cast<t_kidArg>(&id));
  });
  EXPECT_EQ((id >> 8) & 0xFu, 11u);
}

TEST(Pins, OnlyPinsMultiplexedToGpioCanBeDriven) {
  t_kidIoctlResult refused = 0, driven = 1;
  u32 out_refused = 1;
  bool high = false;
  run_on_core([&] {
    boot_pins();
    kid3_00Init(GPIO, 2, nullptr);
    // Bank 2, pin 10: the reset multiplexer selects function 0, not GPIO (1).
    refused = kid3_04Ioctl(GPIO, 2, 3, 10);
    out_refused = gpio_model_output(2);
    const t_CHANGE_MUX to_gpio{2, 10, 1, 0};
    kid3_04Ioctl(SCON, 0, 8, reinterpret_cast<t_kidArg>(&to_gpio));  // usable without recomputing
    driven = kid3_04Ioctl(GPIO, 2, 3, 10);
    high = gpio_model_pin(2, 10);
  });
  EXPECT_EQ(refused, GPIO_NOT_USABLE);
  EXPECT_EQ(out_refused, 0u);
  EXPECT_EQ(driven, KID_OK);
  EXPECT_TRUE(high);
}

TEST(Pins, MultiplexerChangeBeyondTheRegisterWidthIsIgnored) {
  u32 before = 0, after = 1;
  run_on_core([&] {
    boot_pins();
    before = scon_model_reg(0x20);
    SCON1_04ChangeMux(3, 12, 1);  // bank 3 has 12 pins in its register
    after = scon_model_reg(0x20);
  });
  EXPECT_EQ(before, after);
}

std::vector<u32> g_lines;
// Line 3 carries the power-management chip's interrupt on the board: line 4 is free.
void line4() { g_lines.push_back(4); }
void line5() { g_lines.push_back(5); }

TEST(Pins, LinesOfAGroupRunTheirFunctionsInAscendingOrder) {
  g_lines.clear();
  u32 enabled_after = 0;
  run_on_core([&] {
    boot_pins();
    kid3_00Init(EXTINT, 0, nullptr);
    const t_kidSetRoutingServ r{EXTINT1_00IST, 5, 0, nullptr, nullptr};
    kid3_04Ioctl(EXTINT, 1, 1, reinterpret_cast<t_kidArg>(&r));  // group 1 on source 1
    const t_EXTINTCFGInitData rising{0, 0, 1, 0};
    kid3_04Ioctl(EXTINT, 4, 4, reinterpret_cast<t_kidArg>(&rising));
    kid3_04Ioctl(EXTINT, 5, 4, reinterpret_cast<t_kidArg>(&rising));
    const t_kidRegisterFunc f5{5, line5}, f4{4, line4};
    kid3_04Ioctl(EXTINT, 1, 3, reinterpret_cast<t_kidArg>(&f5));
    kid3_04Ioctl(EXTINT, 1, 3, reinterpret_cast<t_kidArg>(&f4));
    cpu_set_vector(CPU_VEC_IRQ, INTC1_ISR_irq);
    extint_model_set_line(5, true);  // both pending before the core looks
    extint_model_set_line(4, true);
    cpu_set_status(CPU_MODE_SYS);
    cpu_delay_ns(1000);
    // Disabling the group's last lines disables its source.
    kid3_04Ioctl(EXTINT, 4, 5, 1);
    kid3_04Ioctl(EXTINT, 5, 5, 1);
    enabled_after = INTC1_08GetInterruptMask();
  });
  EXPECT_EQ(g_lines, (std::vector<u32>{4, 5}));
  EXPECT_EQ(enabled_after & (1u << 1), 0u);
}

}  // namespace
