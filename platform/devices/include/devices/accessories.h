// The phone's analogue world, scriptable: the battery, the chargers on the two supply
// inputs, the factory jig and a wired headset. It feeds the companion device's converter
// (channels 0 battery voltage, 1 battery identification / charge current, 2 battery
// temperature, 3 accessory jack), the power-management chip's comparator registers 6 and
// 7 and its interrupts:
//   main input (charger):  plug 22, unplug 23;  register 6 bit 0x20 present
//   second input (USB):    plug 31, unplug 30;  register 7 bit 0x08 present
//   jig:                   plug 9, unplug 8;    register 6 bit 0x02 clear while present
//   jack (headset):        plug 10, unplug 11;  register 6 bit 0x04 clear while plugged
// Raw values are 12-bit converter codes.
#pragma once

#include "base/types.h"

enum AccSupply : u32 { ACC_MAIN_INPUT = 0, ACC_SECOND_INPUT = 1 };

void acc_model_plug_supply(AccSupply input);
void acc_model_unplug_supply(AccSupply input);
void acc_model_plug_jig();
void acc_model_unplug_jig();
// A headset whose jack measures `raw` on channel 3.
void acc_model_plug_headset(u16 raw);
void acc_model_unplug_headset();
void acc_model_set_adc(u32 channel, u16 raw);
u16 acc_model_adc(u32 channel);
