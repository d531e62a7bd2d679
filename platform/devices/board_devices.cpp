// The devices on the board around the chip (see devices/pmu.h and devices/accessories.h).
#include "devices/fm_radio.h"
#include "devices/pmu.h"
#include "devices_internal.h"

void board_devices_install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  board_i2c_devices_install();
  board_accessories_install();
  board_backlight_install();
  fm_model_install();
}
