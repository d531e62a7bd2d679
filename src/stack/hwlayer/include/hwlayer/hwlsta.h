// Static radio control for the factory's test tools: in factory test, layer 1 does not run;
// the factory-test process's frame function describes each frame's bursts (up to eight
// slots) and this module turns them into the burst controls, writes transmit test
// patterns, reports every programmed reception to the test module's call-back, and reaches
// registers of the transceiver and the companion chip.
//
// Only the factory-test process calls it, and that process enters its test mode only in a
// factory image (HANDSET_FACTORY_ACCESS): these controls transmit at a PC's command.
// Errors are fatal reports (module 0xF1).
#pragma once

#include "base/types.h"
#include "hwlayer/hwlsyn_ctrl.h"

struct t_hwlsta_RxParam {
  u16 v_Start;
  u16 v_Arfcn;
  s16 v_Agc;
  u16 v_FixedAttenuation;
  u8 v_FreqBand;
  u8 v_Mean1;
  u8 v_Reg1;
  u8 v_Mean2;
  u8 v_Reg2;
};
struct t_hwlsta_TxParam {
  u16 v_Start;
  u16 v_Arfcn;
  u8 v_FreqBand;
  u8 v_TxDataType;         // 0 zeros, 1 alternating, 2 fixed words, 3 pseudo-random
  u8 v_MultiTxModulation;  // 1 GMSK, 2 8PSK
  u8 v_TimingAdvance;
};
union u_hwlsta_RadioResource {
  t_hwlsta_RxParam s_Rx;
  t_hwlsta_TxParam s_Tx;
};
// One slot of a frame; a frame is eight of them.
struct t_hwlsta_TypeRadioResource {
  u16 v_TypeResource;  // 0 none, 1..17 (see hwlsta2_16RadioResource)
  u16 v_ReturnId;
  u_hwlsta_RadioResource s_hwlsta_RadioResource;
};
constexpr u32 HWLSTA_SLOTS = 8;

struct t_hwlsta_TATExpect {
  t_hwlsyn_CtrlHeaderOutput s_Header;
  u16 v_ReturnId;
};
typedef void (*t_hwlsta_TatExpectFunction)(const t_hwlsta_TATExpect* expect);

struct t_hwlsta_TxRadioResource {
  u16 v_TxTypeRadioResource;
  u8 v_PwrLevel;
  u8 v_FreqBand;
};

// Installs the test window table (start-up).
void hwlsta1_0Init();
// The test module's result call-back; a second installation is fatal 0xF1050001.
void hwlsta5_0SetTATExpect(t_hwlsta_TatExpectFunction function);
// Programs one frame from eight slot records. Types: 0 none; 1, 2 normal-burst reception
// with DC-offset measurement, single and multislot; 3, 4 the same with fixed gain; 5 power
// measurement; 6 with fixed gain; 7 and 9 normal-burst reception, single and multislot;
// 8, 10 the same with fixed gain; 11, 12 transmission with training sequence, single and
// multislot; 13, 14 without; 15, 16 access burst, single and multislot-channel; 17
// interference measurement (all consecutive type-17 slots). Types above 17 are fatal
// (0xF1020705 from the slot allocation).
void hwlsta2_16RadioResource(const t_hwlsta_TypeRadioResource* frame);
// The DSP's DC-offset measurement on (with the slot's mean and register flags) and off.
void hwlsta2_18SetDcOffsetMode(const t_hwlsta_RxParam* rx);
void hwlsta2_19ResetDcOffsetMode();
// Continuous modes: on with type 0 receive synthesiser, 1 transmit synthesiser, 2 FCH
// search, 3 continuous transmission; off stops them (fatal 0xF1030002 / 0xF1030001 for
// another type).
void hwlsta3_0ContinuousRadioResource(u8 on, u8 type, u16 arfcn, s16 agc, u8 band);
// Transmit power levels of four slot records (fatal 0xF1020F01 for another type).
void hwlsta2_15CtrlTxPowerLevel(const t_hwlsta_TxRadioResource* levels);
// A transmit pattern of `type` written for slot `slot` (GMSK 8 words, 8PSK 29 words).
void hwlsta2_11WriteTxTscData(u32 slot, u8 type, bool psk8);
// Companion-chip register access over the serial link; the completions get the value read
// or are called when the write is done.
typedef void (*t_hwlsta_RegisterDone)(u16 value);
void hwlsta4_6ReadBbiRegister(u8 reg, t_hwlsta_RegisterDone done);
// Targets: 1 the transceiver, 2 the companion chip (fatal 0xF1040501 for another).
void hwlsta4_5WriteIcRegister(u8 target, u8 reg, u16 value, t_hwlsta_RegisterDone done);
// The audio path of the factory's speech tests.
void hwlsta4_7StartSpeechEncoder(void (*done)());
void hwlsta4_8StopSpeechEncoder();

// The pseudo-random pattern states (one per modulation, kept across frames).
extern u16 v_hwlsta_TxRandom_Gmsk;
extern u16 v_hwlsta_TxRandom_8psk;
