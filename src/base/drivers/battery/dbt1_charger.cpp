// The charger driver (see battery/dbt.h).
#include "battery/dbt.h"

#include "drivers/kid.h"
#include "init/defense.h"
#include "init/din_status.h"
#include "pmu/heci.h"
#include "storage/param.h"
#include "trace/trace.h"

u8 v_dbat_ChargerConnected = DBT_NO_CHARGER;
u8 v_IPreVChag = 2, v_IPreVBus = 4, v_IFastVChag = 1, v_IFastVBus = 8, v_ITopOff = 16;
u8 v_dbat_USBChargeNotAllowedDueToSuspend = 0;
u8 v_dbat_ChargeResumed = 0;
u8 v_hbat_USBCurrentAllowed = 2;

namespace {

constexpr t_SemaphoreId kSem = 25;
constexpr t_ProcessName kRequester = 65;
constexpr t_hee_BlockNameId kBatSection = HEE_BLOCK_NAME(3, 0);
constexpr u8 kDefaultVpSelect = 12, kDefaultMainRateLow = 215, kDefaultUsbRateLow = 200;
constexpr u32 kFactoryModes = (1u << 24) | (1u << 28) | (1u << 30);
constexpr u32 kGpioBank = 2;
constexpr u32 kGpioPin = 15;

u8 rd(u8 reg) {
  u8 v = 0;
  heci1_5ReadRegister(kSem, kRequester, reg, &v, 1);
  return v;
}
void wr(u8 reg, u8 v) { heci1_6WriteRegister(kSem, kRequester, reg, &v, 1); }
void set_bits(u8 reg, u8 mask) { heci1_9ModifyBitRegister(kSem, kRequester, reg, mask, 1); }
void clear_bits(u8 reg, u8 mask) { heci1_9ModifyBitRegister(kSem, kRequester, reg, mask, 0); }

// A battery parameter, or its default while the section holds none (0).
u8 bat_param(u32 offset, u8 fallback) {
  const u8* s = hfd2_30ReadBlockNameInRamImage(kBatSection);
  return s != nullptr && s[offset] != 0 ? s[offset] : fallback;
}
u8 vp_select() { return bat_param(HEE_BAT_VPSELECT_OFFSET, kDefaultVpSelect); }
u8 main_rate_low() { return bat_param(HEE_BAT_CMAIN_RATE_LOW_OFFSET, kDefaultMainRateLow); }
u8 usb_rate_low() { return bat_param(HEE_BAT_CUSB_RATE_LOW_OFFSET, kDefaultUsbRateLow); }

void gpio_pin(bool high) { kid3_04Ioctl(GPIO, kGpioBank, high ? 3 : 4, kGpioPin); }

bool high_field(u8 charger, u8 config) { return charger == DBT_USB && config == 1; }

void dbt3_28SetFASTCURRRegister(u8 code, u8 charger, u8 config) {
  // The codes are the register's bits in their field (v_IFastVBus 8 is 1 in bits 3 and 4).
  const u8 field = high_field(charger, config) ? 0x18 : 0x07;
  const u8 v = static_cast<u8>((rd(64) & ~field) | (code & field));
  wr(64, v);
  set_bits(46, 0x01);
}

void dbt3_27SetPRECURRRegister(u8 code, u8 charger, u8 config) {
  const u8 field = high_field(charger, config) ? 0x0C : 0x03;
  const u8 v = static_cast<u8>((rd(65) & ~field) | (code & field));
  wr(65, v);
  set_bits(46, 0x01);
}

void dbt3_12SetTrickleCurrentRate() { set_bits(65, v_ITopOff); }

void dbt3_01SetChargeModeCCCVMain() {
  dbt3_27SetPRECURRRegister(v_IPreVChag, DBT_TRAVEL_CHARGER, 0);
  wr(46, 1);
  clear_bits(46, 0x38);
  wr(47, static_cast<u8>(vp_select() * 8));
  dbt3_14RegisterCCCVInterrupt();
  wr(50, 0xE0);
  dbt3_12SetTrickleCurrentRate();
}

void set_mode_usb(u8 config) {
  dbt3_27SetPRECURRRegister(v_IPreVBus, DBT_USB, config);
  wr(50, 0xE0);
  dbt3_12SetTrickleCurrentRate();
  wr(46, config == 0 ? 1 : 3);
  wr(47, static_cast<u8>(vp_select() * 8));
  dbt3_14RegisterCCCVInterrupt();
}
void dbt3_02SetChargeModeCCCVUSBSingle() { set_mode_usb(0); }
void dbt3_03SetChargeModeCCCVUSBDual() { set_mode_usb(1); }

void rate_register(u8 reg, u8 rate) {
  const u8 limit = static_cast<u8>(rate / 8 - 1);
  const u8 r50 = rd(50);
  if ((r50 & 0x1F) > limit) wr(50, static_cast<u8>((r50 & ~0x1F) | limit));
  wr(reg, rate);
}

void usb_input_bits(u8 config, bool set) {
  const u8 mask = config == 0 ? 0x01 : 0x03;
  if (set) set_bits(46, mask);
  else clear_bits(46, mask);
}

bool refused(u32 r1, u32 r2) { return r1 != 0 || r2 != 0; }

}  // namespace

void dbt_InitData() {
  v_dbat_ChargerConnected = DBT_NO_CHARGER;
  v_IPreVChag = 2;
  v_IPreVBus = 4;
  v_IFastVChag = 1;
  v_IFastVBus = 8;
  v_ITopOff = 16;
  v_dbat_USBChargeNotAllowedDueToSuspend = 0;
  v_dbat_ChargeResumed = 0;
  v_hbat_USBCurrentAllowed = 2;
}

void dbt1_01SetChargeMode(u8 charger, u32 r1, u32 r2, u8 config) {
  if (refused(r1, r2)) return;
  v_dbat_ChargeResumed = 0;
  if (charger == DBT_TRAVEL_CHARGER) {
    dbt3_01SetChargeModeCCCVMain();
  } else if (charger == DBT_USB) {
    if (config == 0) dbt3_02SetChargeModeCCCVUSBSingle();
    else dbt3_03SetChargeModeCCCVUSBDual();
  } else {
    din3_0GeneralDefense(DIN_FATAL, 0x71010100, 0, 0);
  }
}

void dbt1_03SetChargeLowCurrent(u8 charger, u32 r1, u32 r2, u8 config) {
  if (refused(r1, r2)) return;
  if (charger == DBT_TRAVEL_CHARGER) {
    dbt3_27SetPRECURRRegister(v_IPreVChag, DBT_TRAVEL_CHARGER, 0);
  } else if (charger == DBT_USB) {
    if (v_dbat_USBChargeNotAllowedDueToSuspend != 0) return;
    dbt3_27SetPRECURRRegister(v_IPreVBus, DBT_USB, config);
    usb_input_bits(config, true);
  } else {
    din3_0GeneralDefense(DIN_FATAL, 0x71010300, 0, 0);
  }
}

void dbt1_02SetChargeHighCurrent(u8 charger, u32 r1, u32 r2, u8 config) {
  if (refused(r1, r2)) return;
  if (charger == DBT_TRAVEL_CHARGER) {
    dbt3_28SetFASTCURRRegister(v_IFastVChag, DBT_TRAVEL_CHARGER, 0);
  } else if (charger == DBT_USB) {
    if (v_dbat_USBChargeNotAllowedDueToSuspend != 0) return;
    if (v_hbat_USBCurrentAllowed == 1) {
      dbt1_03SetChargeLowCurrent(charger, 0, 0, config);
    } else if (v_hbat_USBCurrentAllowed == 2) {
      dbt3_28SetFASTCURRRegister(v_IFastVBus, DBT_USB, config);
      usb_input_bits(config, true);
    } else {
      din3_0GeneralDefense(DIN_FATAL, 0x71010200 + v_hbat_USBCurrentAllowed, 0, 0);
    }
  } else {
    din3_0GeneralDefense(DIN_FATAL, 0x71010200, 0, 0);
  }
}

void dbt1_04StopChargeInCharge(u8 charger, u32 r1, u32 r2, u8 config) {
  if (refused(r1, r2)) return;
  if (charger == DBT_TRAVEL_CHARGER) {
    clear_bits(46, 0x01);
  } else if (charger == DBT_USB) {
    usb_input_bits(config, false);
  } else {
    din3_0GeneralDefense(DIN_FATAL, 0x71010400, 0, 0);
  }
}

void dbt1_05StopChargeInDischarge(u8 charger, u32 r1, u32 r2, u8 config) {
  if (refused(r1, r2)) return;
  if (charger == DBT_TRAVEL_CHARGER) {
    dbt3_09DisableCCCVInterrupt();
    set_bits(46, 0x01);
    if (config == 0) {
      dbt3_04SetCURRAT1Register(usb_rate_low());
    } else {
      gpio_pin(true);
      dbt3_04SetCURRAT1Register(main_rate_low());
    }
  } else if (charger == DBT_USB) {
    dbt3_09DisableCCCVInterrupt();
    wr(50, 0xE0);
    if (config == 0) {
      gpio_pin(true);
      dbt3_04SetCURRAT1Register(usb_rate_low());
    } else {
      dbt3_05SetCURRAT2Register(usb_rate_low());
    }
    gpio_pin(false);
  } else {
    din3_0GeneralDefense(DIN_FATAL, 0x71010500, 0, 0);
  }
}

u8 dbt1_10ReadBVMCRegister() { return rd(36) & 0x0E; }
void dbt1_11SetBVMCRegister(u8 value) { wr(36, static_cast<u8>((rd(36) & ~0x0E) | (value & 0x0E))); }

void dbt3_04SetCURRAT1Register(u8 rate) {
  rate_register(48, rate);
  set_bits(46, 0x01);
}
void dbt3_05SetCURRAT2Register(u8 rate) { rate_register(49, rate); }

void dbt3_09DisableCCCVInterrupt() {
  for (u32 n : {14u, 24u, 26u, 25u, 27u}) heci0_2DisableInterrupt(kSem, kRequester, 1u << n);
}
void dbt3_10DisableVMAXInterrupt() { heci0_2DisableInterrupt(kSem, kRequester, 1u << 14); }
u8 dbt3_11CheckThermalLimit() { return rd(52) & 0x02; }

void dbt3_14RegisterCCCVInterrupt() {
  if ((s_din_InitStatus & kFactoryModes) != 0) return;
  const struct {
    u32 n;
    t_heci_Treatment routine;
  } rows[] = {{14, hbt4_20VMAXInterruprTreatment},
              {26, hbt4_22THLIMOFFInterruprTreatment},
              {25, hbt4_23THLIMONInterruprTreatment},
              {27, hbt4_24BATFULInterruprTreatment}};
  for (const auto& r : rows) {
    heci0_30SetInterruptFunction(kSem, kRequester, 1u << r.n, r.routine);
    heci0_1EnableInterrupt(kSem, kRequester, 1u << r.n);
  }
  const u8 status = rd(52);
  if ((status & 0x01) != 0) hbt4_20VMAXInterruprTreatment();
  if ((status & 0x02) != 0) hbt4_23THLIMONInterruprTreatment();
}

void dbt3_16SetCurrentMonitoring() {
  dbt3_12SetTrickleCurrentRate();
  heci0_30SetInterruptFunction(kSem, kRequester, 1u << 27, hbt4_24BATFULInterruprTreatment);
  heci0_1EnableInterrupt(kSem, kRequester, 1u << 27);
  if ((rd(52) & 0x01) != 0) hbt4_24BATFULInterruprTreatment();
}

void dbt3_26ChargeSoftResumed() {
  clear_bits(46, 0x08);
  set_bits(46, 0x08);
}

// The charging interrupts, in HECI's task: each becomes an operation of the battery handler.
namespace {
void to_hbat(t_OperationType op) { Rtk05_2SendMsgToProcess(kRequester, kRequester, op, RtkGetMemory(sizeof(t_MsgHeader))); }
}  // namespace
void hbt4_20VMAXInterruprTreatment() { to_hbat(0x4143); }   // regulation voltage reached
void hbt4_22THLIMOFFInterruprTreatment() { to_hbat(0x4153); }
void hbt4_23THLIMONInterruprTreatment() { to_hbat(0x414B); }
// Battery full: with the chip's regulation voltage as set, the end of charge follows in
// 49 ticks; otherwise the chip lost its settings (reported; they come back with the next
// charge start).
void hbt4_24BATFULInterruprTreatment() {
  u8 r47 = 0;
  if (heci1_2ReadAccess(47, &r47, 1) && (r47 >> 3) == vp_select()) {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x70041803u, 0, 0);
    RtkStartTimer((u32{kRequester} << 16) | 0x413E, Rtk06_3DetermineTaskNumber(kRequester), 49, 0, 0);
  } else {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x70041800u | r47, 0, 0);
  }
}
