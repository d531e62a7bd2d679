// The ADC/DAC manager on the process kit, over the serial link and the companion chip's
// converter: refusals, the wait through transmitting frames, the measurement during a
// transmit burst with that burst's power level, the AFC DAC's start value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "chip/csl_backend.h"
#include "devices/accessories.h"
#include "drivers/dpw.h"
#include "hwl_internal.h"
#include "hwl_testkit.h"
#include "hwlayer/hwladm.h"
#include "hwlayer/hwlcsl.h"
#include "hwlayer/hwlgpm.h"
#include "hwlayer/hwlsyn.h"
#include "hwlayer/hwltra.h"
#include "startup/startup.h"
#include "storage/param.h"

namespace {

t_kidIORB g_block;
u16 g_value = 0;
s32 g_done_frame = -1;
u8 g_power = 0;
u32 g_frame = 0;
std::vector<bool> g_started;  // per frame: a conversion was sent (sleep bit 4)

u16 g_tx_frame = 0;  // the trace's counter of the transmitting frame

t_kidError done(t_kidIORB* b) {
  g_done_frame = static_cast<s32>(v_hwltra_LocalFrameCounter);
  g_power = b->ucSpare;
  return KID_OK;
}

void prepare(u16 constraint) {
  std::memset(static_cast<void*>(&g_block), 0, sizeof g_block);
  g_block.pucDataStart = reinterpret_cast<u8*>(&g_value);
  g_block.slLen = 1;
  g_block.usParam0 = constraint;
  g_block.pfnWhenDone = done;
  g_value = 0;
  g_done_frame = -1;
  g_power = 0;
  g_frame = 0;
  g_started.clear();
}

void start(t_Fint0Function f) {
  hwlk_Boot();
  ASSERT_EQ(kit_Run(12 * VTIME_NS_PER_MS), MACHINE_STOP_TIME);
  p_hwlgpm_CurrentFint0Function = f;
}

u32 words(u32 word) {
  const std::vector<u32>& w = csl_model_control_words();
  return static_cast<u32>(std::count(w.begin(), w.end(), word));
}

}  // namespace

TEST(HwlAdc, RequestsTheChannelDoesNotTakeAreRefused) {
  struct Case {
    u32 channel;
    u16 constraint;
    bool write;
    u32 result;
  };
  const Case cases[] = {
      {2, HWLADM_NEXT_SLOT, false, 3}, {1, HWLADM_BURST, false, 3}, {0, HWLADM_AT_ONCE, false, 3},
      {4, HWLADM_AT_ONCE, false, 1},   {3, HWLADM_AT_ONCE, true, 2},
  };
  start(din0_5NullProcedure);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    static Case s_case;
    static u32 s_result;
    s_case = c;
    prepare(c.constraint);
    kit_Call(9, [] { s_result = s_case.write ? hwladm2_1Write(0, s_case.channel, &g_block) : hwladm2_0Read(0, s_case.channel, &g_block); });
    EXPECT_EQ(s_result, c.result);
  }
}

TEST(HwlAdc, AFarFromTransmissionRequestWaitsOutTheTransmittingFrames) {
  acc_model_set_adc(0, 1500);
  prepare(HWLADM_NEXT_SLOT);
  start([] {
    // Frames 1..3 transmit (the allocation of frame k is taken at the start of frame k+1).
    if (g_frame == 0) (void)hwladm2_0Read(0, 0, &g_block);
    if (g_frame <= 2) a_hwlsyn_TxAlloc[0] = 1;
    s_hwlsyn_RampData.v_FreqBand = 1;  // GSM 900, as the transmit control sets it
    g_started.push_back((v_dpw_SleepBitField & (1u << 4)) != 0);
    ++g_frame;
  });
  ASSERT_EQ(kit_Run(9 * 4615 * VTIME_NS_PER_US), MACHINE_STOP_TIME);
  ASSERT_GE(g_started.size(), 6u);
  EXPECT_EQ(std::vector<bool>(g_started.begin(), g_started.begin() + 5), (std::vector<bool>{false, false, false, false, true}))
      << "started in frame 4, the first without transmission";
  EXPECT_EQ(g_value, 1500);
  EXPECT_EQ(v_dpw_SleepBitField & (1u << 4), 0u) << "deep sleep allowed again";
  EXPECT_EQ(words(hwlcsl_Word(HWLADM_REG_COMMAND, 0xA0)), 1u);
}

TEST(HwlAdc, ADuringTransmissionReadingCarriesItsBurstsPowerLevel) {
  acc_model_set_adc(0, 1321);
  prepare(HWLADM_BURST);
  start([] {
    if (g_frame == 0) (void)hwladm2_0Read(0, 0, &g_block);
    if (g_frame == 2) g_tx_frame = v_hwltra_LocalFrameCounter;
    if (g_frame == 1) {
      a_hwlsyn_TxAlloc[1] = 1;  // frame 2 transmits in slot 1
      s_hwlsyn_RampData.v_FreqBand = 1;
      s_hwlsyn_RampData.a_Pcl[0] = 5;
      s_hwlsyn_RampData.a_Pcl[1] = 9;
    }
    ++g_frame;
  });
  ASSERT_EQ(kit_Run(6 * 4615 * VTIME_NS_PER_US), MACHINE_STOP_TIME);
  EXPECT_EQ(g_value, 1321);
  EXPECT_EQ(g_power, 9) << "the level of the first transmitting slot";
  EXPECT_EQ(g_done_frame, g_tx_frame + 1) << "read in the frame after the transmitting frame";
  const u16 delay = static_cast<u16>(s_hee_EepromBaseBand[HEE_BB_ADC1A_DELAY] | s_hee_EepromBaseBand[HEE_BB_ADC1A_DELAY + 1] << 8);
  EXPECT_EQ(words(hwlcsl_Word(HWLADM_REG_ADC_DELAY, delay)), 1u);
  EXPECT_EQ(words(0x3FFE8), 1u) << "the delay reset after the reading";
}

TEST(HwlAdc, TheStartWritesTheCrystalTuningWordToTheAfcDacAndTheCompanionStartValues) {
  start(din0_5NullProcedure);
  EXPECT_EQ(v_hwlsyn_Dac2, 0x0800);
  EXPECT_EQ(words(hwlcsl_Word(HWLADM_REG_DAC, 0x0800)), 2u) << "the start values and the DAC write";
  EXPECT_EQ(csl_model_companion_reg(HWLADM_REG_DAC), 0x0800);
  EXPECT_EQ(csl_model_companion_reg(6), 2);
  EXPECT_EQ(csl_model_companion_reg(9), 0x140);
  EXPECT_EQ(csl_model_companion_reg(1), 0x212);
  EXPECT_EQ(words(hwlcsl_Word(HWLADM_REG_COMMAND, 0x80)), 1u) << "the converter stopped at start-up";
}
