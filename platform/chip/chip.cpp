// The baseband chip: maps every device model once and registers its reset hook.
#include "chip/chip.h"

#include "chip/adec.h"
#include "chip/cgu.h"
#include "chip/cgu_backend.h"
#include "chip/cipher.h"
#include "chip/cp15.h"
#include "chip/csl.h"
#include "chip/dma.h"
#include "chip/dsp.h"
#include "chip/extint.h"
#include "chip/fci.h"
#include "chip/gpio.h"
#include "chip/iic.h"
#include "chip/iis.h"
#include "chip/intc.h"
#include "chip/iss.h"
#include "chip/iss2int.h"
#include "chip/jdu.h"
#include "chip/kbs.h"
#include "chip/pdcu.h"
#include "chip/pio.h"
#include "chip/scon.h"
#include "chip/sctu.h"
#include "chip/spi.h"
#include "chip/timebase.h"
#include "chip/uart.h"
#include "chip/vde.h"
#include "chip/usim.h"
#include "chip/watchdog.h"
#include "platform/bus.h"

namespace {
bool g_chip_ready = false;
}

void chip_init() {
  if (g_chip_ready) return;
  g_chip_ready = true;
  arena_init();
  intc_model_init();  // first: the other models' reset hooks drive its lines
  cgu_model_init();
  scon_model_init();
  gpio_model_init();
  extint_model_init();
  sctu_model_init();
  timebase_model_init();
  watchdog_model_init();
  pdcu_model_init();
  dma_model_init();
  cp15_model_init();
  // The serial blocks: interrupt requests to their controller sources, the UARTs' and
  // SPIs' DMA requests to the DMA unit, their baud clock from the clock unit.
  uart_models_install();
  uart_models_connect(intc_model_set_source, dma_model_peripheral_request, cgu_model_peripheral_hz);
  spi_models_install();
  spi_models_connect(intc_model_set_source, dma_model_peripheral_request);
  // The keypad scanner; the imaging block's interrupt combiner with the display engine,
  // whose request is the combiner's unit 2.
  kbs_model_init();
  iss2int_model_init();
  vde_model_init();
  // The I2C controllers, the flash-card interface, the control serial link and the sound
  // serial interface (its DMA request to the DMA unit).
  iic_models_install();
  iic_models_connect(intc_model_set_source);
  fci_model_install();
  fci_model_connect(intc_model_set_source);
  fci_model_connect_dma(dma_model_peripheral_request);
  csl_model_install();
  csl_model_connect(intc_model_set_source);
  iis_model_install();
  iis_model_connect(intc_model_set_source, dma_model_peripheral_request);
  // The parallel port with its companion, the address decoder.
  pio_model_init();
  adec_model_init();
  // The SIM interface: its interrupt, its DMA request (the T=0 engine), its clock.
  usim_model_install();
  usim_model_connect(intc_model_set_source, dma_model_peripheral_request, cgu_model_peripheral_hz);
  // The DSP: behind the parallel port, on the reset unit's DSP line and the time base's
  // DSP frame interrupts.
  dsp_model_init();
  // The ciphering coprocessors (polled: no interrupt, no DMA).
  ucc_model_install();
  geac_model_install();
  // The imaging block's support units and the JPEG decoder unit (their requests into the
  // combiner).
  iss_models_install();
  jdu_model_install();
}
