// The backlight chip on its two-wire line (see pmu/dpc.h): GPIO 12 of port 0 the clock,
// GPIO 13 the data line, most significant bit first, an acknowledge clock after each
// byte with the data line released; START is the data line falling while the clock is
// high, END the clock high then the data line rising. Every transaction starts with the
// chip's address 0x64. Each byte group runs with IRQ masked, in the caller's task.
#include "drivers/kid.h"
#include "drivers/pins.h"
#include "pmu/dpc.h"

u8 v_dpc_CurrentMainLcdBacklightLevel = 255;
u8 a_dpc_Backlight_Status[3] = {255, 255, 255};
u8 v_dpc_MainLcdBacklightOn = 0;
u8 v_dpc_BacklightOn = 0;
u8 v_dpc_MainLcd_StandByModeStatus = 0;

namespace {

constexpr u32 kPort = 0;
constexpr u32 kClock = 12;
constexpr u32 kData = 13;
constexpr u32 kFlashGpio = 23;
constexpr u8 kAddress = 0x64;
constexpr u8 kBacklightTab[6] = {2, 4, 7, 9, 12, 14};

void pin(u32 line, bool high) { kid3_04Ioctl(GPIO, kPort, high ? 3 : 4, line); }
void release_data() { kid3_04Ioctl(GPIO, kPort, 2, kData); }
bool data_level() { return kid3_04Ioctl(GPIO, kPort, 5, kData) == GPIO_HIGH; }

void start() {
  pin(kData, true);
  pin(kClock, true);
  pin(kData, false);
  pin(kClock, false);
}

void end() {
  pin(kData, false);
  pin(kClock, true);
  pin(kData, true);
}

// Clocks one byte out; true when the chip acknowledged it.
bool clock_byte(u8 byte) {
  for (u32 bit = 0; bit < 8; ++bit) {
    pin(kData, (byte & (0x80 >> bit)) != 0);
    pin(kClock, true);
    pin(kClock, false);
  }
  release_data();
  pin(kClock, true);
  const bool ack = !data_level();
  pin(kClock, false);
  return ack;
}

void transaction(const u8* bytes, u32 n) {
  const u32 saved = SC1_11SuspendInterrupts();
  start();
  SC1_12ResumeInterrupts(saved);
  dpc_80Set_RN5T652(kAddress);
  for (u32 i = 0; i < n; ++i) dpc_80Set_RN5T652(bytes[i]);
  const u32 saved2 = SC1_11SuspendInterrupts();
  end();
  SC1_12ResumeInterrupts(saved2);
}

void remember(u8 level) {
  a_dpc_Backlight_Status[2] = a_dpc_Backlight_Status[1];
  a_dpc_Backlight_Status[1] = a_dpc_Backlight_Status[0];
  a_dpc_Backlight_Status[0] = level;
  v_dpc_CurrentMainLcdBacklightLevel = level;
}

}  // namespace

u8 dpc_80Set_RN5T652(u8 byte) {
  const u32 saved = SC1_11SuspendInterrupts();
  bool ack = clock_byte(byte);
  if (!ack) ack = clock_byte(byte);
  SC1_12ResumeInterrupts(saved);
  return ack ? 0 : 1;
}

void dpc_BacklightOn_RN5T652(u8 index) {
  if (index >= sizeof kBacklightTab) return;
  transaction(&kBacklightTab[index], 1);
  remember(index);
}

void dpc_32MainLcdBacklightOnTest(u8 index) {
  if (index > 15) return;
  const u8 value = static_cast<u8>(index + 1);
  transaction(&value, 1);
}

void dpc_BacklightOff_RN5T652() {
  constexpr u8 kOff[2] = {0x00, 0x20};
  transaction(kOff, 2);
  remember(255);
}

void dpc_Backlight_SwitchOn() {
  constexpr u8 kOn = 0xFC;
  transaction(&kOn, 1);
  v_dpc_BacklightOn = 1;
}

void dpc_VddCam_Control(u8 on) {
  const u8 value = on != 0 ? 0xFF : 0xFC;
  transaction(&value, 1);
}

void dpc_VddCamCore_Control(u8 on) {
  if (on == 0) return;
  constexpr u8 kCore[2] = {0xA5, 0x81};
  transaction(kCore, 2);
}

void dpc_Flash_Light_Control(u8 mode) {
  const u8 value = mode == 0 ? 0x5D : mode == 1 ? 0x45 : 0x40;
  transaction(&value, 1);
  pin(kFlashGpio, mode <= 1);
}

void dpc_32MainLcdBacklightOn(t_ProcessName, t_SemaphoreId, u8 level) {
  if (level == v_dpc_CurrentMainLcdBacklightLevel) return;
  dpc_BacklightOn_RN5T652(level);
  v_dpc_MainLcdBacklightOn = 1;
}

void dpc_33MainLcdBacklightOff(t_ProcessName, t_SemaphoreId) {
  dpc_BacklightOff_RN5T652();
  v_dpc_MainLcdBacklightOn = 0;
}
