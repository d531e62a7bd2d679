// The start-up code's initialiser of DSL, run by task 28's entry before its process loop:
// DSL is initialised unless the phone started in the factory-test or serial-link-test
// mode (start-up status bits 28 and 29), where the tool owns UART 0.
#include "init/din_status.h"
#include "serial/dsl.h"

void din5_8InitDSL() {
  if ((s_din_InitStatus & (DIN_STATUS_TAT_MODE | DIN_STATUS_SSITT_MODE)) != 0) return;
  dsl1_0Init();
}
