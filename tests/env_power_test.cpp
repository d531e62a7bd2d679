// The whole image's power-on and switch-off by the environment process: the order of its
// requests and confirms up to the start indication, the start causes the power chip gives,
// the long on-key press that switches off (and what the next start finds of it), the power
// chip switched off after too many fatal errors, chargers plugged and removed.
//
// The image is the shipped one on the board's models; the handset's trace is collected
// line by line ("SOURCE text").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battery/hbat.h"
#include "board/board.h"
#include "cell/test_cell.h"
#include "devices/accessories.h"
#include "devices/fm_radio.h"
#include "devices/pmu.h"
#include "env/env.h"
#include "init/defense.h"
#include "init/din_status.h"
#include "kernel/rtk.h"
#include "platform/machine.h"
#include "platform/nor_flash_backend.h"
#include "platform/vtime.h"
#include "power/dpw_pm.h"
#include "radio/radio_port.h"
#include "simcard/sim_card.h"
#include "startup/startup.h"
#include "startup_internal.h"
#include "startup_test_support.h"
#include "storage/param.h"

namespace {

constexpr u64 kMs = VTIME_NS_PER_MS;
constexpr u64 kS = VTIME_NS_PER_S;

std::vector<std::string> g_traces;

void trace_sink(const char* source, const char* text) { g_traces.push_back(std::string(source) + " " + text); }

size_t traces_with(const std::string& part) {
  size_t n = 0;
  for (const std::string& t : g_traces) n += t.find(part) != std::string::npos ? 1 : 0;
  return n;
}

std::string joined() {
  std::string all;
  for (const std::string& t : g_traces) all += t + "\n";
  return all;
}

// The index of the first trace at or after `from` that holds `part`, or -1.
long find_from(const std::string& part, long from) {
  for (long i = from < 0 ? 0 : from; i < static_cast<long>(g_traces.size()); ++i) {
    if (g_traces[static_cast<size_t>(i)].find(part) != std::string::npos) return i;
  }
  return -1;
}

// Every part appears, each after the one before.
void expect_in_order(const std::vector<std::string>& parts) {
  long at = 0;
  for (const std::string& p : parts) {
    const long i = find_from(p, at);
    ASSERT_GE(i, 0) << "\"" << p << "\" after line " << at << "\n" << joined();
    at = i + 1;
  }
}

// A cold power-on of the shipped image, the flash prepared once per process; the start
// cause and the accessories as the test sets them.
void power_on(PmuStart start) {
  startup_test::prepare_flash(SetStackPointers);
  startup_test::set_up_chip();
  pmu_model_set_start(start);
  g_traces.clear();
  machine_set_trace_sink(trace_sink);
  MachineConfig cfg{};
  machine_power_on(&cfg, SetStackPointers);
}

// Runs, restarting the image as the watchdog or the fatal path asks, until the span is
// over or the machine halted.
MachineStop run(u64 span) {
  const u64 until = vtime_now_ns() + span;
  for (;;) {
    const MachineStop why = machine_run_until(until);
    if (why != MACHINE_STOP_RESTART) return why;
    machine_reset(din0_RestartEntry(machine_restart_cause()));
  }
}

std::vector<u8> block(t_hee_BlockNameId id, u32 length) {
  const u8* b = hfd2_30ReadBlockNameInRamImage(id);
  if (b == nullptr) return {};
  return std::vector<u8>(b, b + length);
}

// A long press of the on-key: held 1.5 s, then let go; the machine runs until it stops.
MachineStop long_onkey_press() {
  pmu_model_press_onkey();
  EXPECT_EQ(run(1500 * kMs), MACHINE_STOP_TIME);
  pmu_model_release_onkey();
  return run(20 * kS);
}

TEST(EnvPowerOn, AColdStartByTheOnKeyRunsTheRequestsInTheirOrderUpToTheStartIndication) {
  power_on(PMU_START_ONKEY);
  ASSERT_EQ(run(4 * kS), MACHINE_STOP_TIME);
  expect_in_order({
      "ENV start message 0x0910 HARI_ENV_INIT_ON_REQ",
      "HECI PMU initialised",
      "ENV init type 1, handset state 0x01",
      "FMM start mode 0",
      "ENV volumes initialised",
      "ENV volume category 1 mounted",
      "ENV parameter sections 0x00008000 loaded",
      "BTHS start asked by the environment process",
      "CYC power amplifier identity",
      "ENV serial line configured",
      "ENV trace link ready",
      "HFM interrupt register 0x0000 (read 0)",
      "ENV battery handler ready: start type 0",
      "ENV ENV s_env_Init -> s_env_OnUnplugged on MOBI_HBAT_INIT_CNF",
      "HACD initialised",
      "MEL start asked by 0x0009",
      "MEL start asked by 0x0009",
      "ENV volume category 2 mounted",
      "ENV start announced: start type 0",
      "ACC ACC: MOBI_ENV_START_IND from 0x0009",
  });
  for (const char* own : {"ENV ENV{", "HBAT HBAT{", "SPP SPP{", "ACC ACC{", "MEL MEL{", "BTHS BTHS{", "CYC CYC{", "USB USB "}) {
    EXPECT_EQ(traces_with(std::string(own)), 0u) << own << " got a message it did not expect\n" << joined();
  }
  EXPECT_EQ(pmu_model_reg(18) & 0x71, 0) << "the on-key and low-battery interrupts are enabled";
  EXPECT_FALSE(fm_model_commands().empty()) << "the FM radio handler set its chip up";
  EXPECT_FALSE(fm_model_powered()) << "and left it powered down";
}

struct StartCase {
  const char* name;
  PmuStart start;
  bool charger;
  const char* state;
  u8 start_type;
  bool low_battery_interrupt;
};

TEST(EnvPowerOn, TheStartCauseChoosesTheStateAndTheStartType) {
  const StartCase cases[] = {
      {"on-key", PMU_START_ONKEY, false, "-> s_env_OnUnplugged", 0, true},
      {"on-key with a charger", PMU_START_ONKEY, true, "-> s_env_OnUnplugged", 32, true},
      {"charger while off", PMU_START_OTHER, true, "-> s_env_OffPlugged", 66, false},
      {"alarm", PMU_START_ALARM, false, "-> s_env_Wake_Up", 65, true},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.charger) acc_model_plug_supply(ACC_MAIN_INPUT);
    power_on(c.start);
    EXPECT_EQ(run(3 * kS), MACHINE_STOP_TIME);
    EXPECT_EQ(traces_with(std::string("ENV ENV s_env_Init ") + c.state), 1u) << joined();
    EXPECT_EQ(v_env_AccessStartType, c.start_type);
    EXPECT_EQ((pmu_model_reg(18) & 0x01) == 0, c.low_battery_interrupt) << "the low-battery interrupt";
    acc_model_unplug_supply(ACC_MAIN_INPUT);
  }
}

TEST(EnvPowerOn, NoValidCauseSwitchesTheChipOffAtOnce) {
  power_on(PMU_START_OTHER);
  pmu_model_set_start(PMU_START_ONKEY);
  EXPECT_EQ(run(3 * kS), MACHINE_STOP_HALT);
  EXPECT_TRUE(machine_powered_off());
  EXPECT_EQ(v_PowerOffCause, ENV_CAUSE_NO_VALID_START);
  EXPECT_EQ(traces_with("ENV no valid power-on cause: switching off"), 1u) << joined();
}

// ---- switch-off ------------------------------------------------------------------------------------------
TEST(EnvSwitchOff, ALongOnKeyPressSwitchesOffAndTheNextStartFindsTheCause) {
  power_on(PMU_START_ONKEY);
  ASSERT_EQ(run(3 * kS), MACHINE_STOP_TIME);
  const u8 first = block(HEE_BLOCK_NAME(13, 6), 1).at(0);
  g_traces.clear();
  ASSERT_EQ(long_onkey_press(), MACHINE_STOP_HALT);
  EXPECT_TRUE(machine_powered_off());
  expect_in_order({
      "ENV on-key pressed",
      "ENV power-off cause 33",
      "ENV switch-off asked (type 0)",
      "SPP switch-off indication (type 0): confirmed",
      "ENV switch-off confirmed: unmounting every volume",
      "ENV ENV s_env_OnUnplugged -> s_env_Switch_Off on MOBI_ENV_SWITCHOFF_REQ",
      "VOLMAN sysv unmounted",
      "ENV power-off cause 31",
      "FMM FMM s_FMM_Idle -> s_FMM_SwitchOff on MOBI_FMM_SWITCH_OFF_REQ",
      "ENV switching the supply off",
  });

  // The next start finds the cause in the ring, after what was there: the on-key's, which
  // was written before the volumes went (the completion's stays in RAM).
  power_on(PMU_START_ONKEY);
  ASSERT_EQ(run(3 * kS), MACHINE_STOP_TIME);
  const std::vector<u8> causes = block(HEE_BLOCK_NAME(13, 4), 8);
  ASSERT_EQ(causes.size(), 8u);
  EXPECT_EQ(causes[first % 8], ENV_CAUSE_ONKEY);
  EXPECT_EQ(block(HEE_BLOCK_NAME(13, 6), 1).at(0), (first + 1) % 8) << "the next entry";
  const std::vector<u8> times = block(HEE_BLOCK_NAME(13, 3), 96);
  EXPECT_EQ(times[48 + 2 * (first % 8)] | (times[48 + 2 * (first % 8) + 1] << 8), 2009) << "the clock's year";
}

TEST(EnvSwitchOff, TheNinthCauseOverwritesTheOldestAndMovesTheOldestIndex) {
  power_on(PMU_START_ONKEY);
  ASSERT_EQ(run(3 * kS), MACHINE_STOP_TIME);
  u8 next = block(HEE_BLOCK_NAME(13, 6), 1).at(0);
  u8 oldest = block(HEE_BLOCK_NAME(13, 5), 1).at(0);
  for (int cycle = 0; cycle < 9; ++cycle) {
    ASSERT_EQ(long_onkey_press(), MACHINE_STOP_HALT) << "cycle " << cycle;
    power_on(PMU_START_ONKEY);
    ASSERT_EQ(run(3 * kS), MACHINE_STOP_TIME);
    // The model of the ring: once it is full, each new cause pushes the oldest index on.
    if ((next + 1) % 8 == oldest) oldest = static_cast<u8>((oldest + 1) % 8);
    next = static_cast<u8>((next + 1) % 8);
    EXPECT_EQ(block(HEE_BLOCK_NAME(13, 6), 1).at(0), next) << "cycle " << cycle;
    EXPECT_EQ(block(HEE_BLOCK_NAME(13, 5), 1).at(0), oldest) << "cycle " << cycle;
  }
  EXPECT_EQ(block(HEE_BLOCK_NAME(13, 4), 8).at((next + 7) % 8), ENV_CAUSE_ONKEY) << "the ninth, where the oldest was";
  EXPECT_NE(oldest, 0) << "the oldest index moved";
}

// ---- too many fatal errors -------------------------------------------------------------------------------
u32 g_fatal_left = 0;
const t_OperationDescriptor* g_fatal_state = nullptr;
// The background pass of the image with a fatal error once ENV is in the state the test
// names, while some are left.
void fatal_in_state() {
  const t_OperationDescriptor* state = nullptr;
  Rtk05_9GetActiveProcessState(ENV_PROCESS, &state);
  if (g_fatal_left > 0 && state == g_fatal_state && v_env_StartMsg != 0) {
    --g_fatal_left;
    din3_0GeneralDefense(1, 0x0BAD0001, 0, 0);
  }
  dpw0_0BackgroundLoop();
}

struct FatalCase {
  const char* name;
  u32 fatal_errors;
  const t_OperationDescriptor* when;  // ENV's state when each strikes
  u8 cause;
  const char* trace;
};

TEST(EnvFatal, TooManyFatalErrorsWithoutAQuietMinutePowerTheHandsetOff) {
  const FatalCase cases[] = {
      // The fifth start counts four: off at once, before anything else starts.
      {"four, each early in a start", 4, s_env_Init, ENV_CAUSE_TOO_MANY_ERRORS_NORMAL + 1,
       "ENV 4 fatal errors since the last quiet minute: switching off"},
      // The fourth start counts three: it ends its power-on in the switch-off.
      {"three, each once up", 3, s_env_OnUnplugged, ENV_CAUSE_SWITCH_OFF_DONE, "ENV immediate power-off"},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.name);
    power_on(PMU_START_ONKEY);
    g_fatal_left = c.fatal_errors;
    g_fatal_state = c.when;
    // Every start sets the background pass up again: the test puts its own back each time.
    MachineStop stop = MACHINE_STOP_TIME;
    for (int starts = 0; starts < 8; ++starts) {
      stop = machine_run_for(20 * kMs);
      if (stop == MACHINE_STOP_TIME) {
        p_din_BackgroundPass = fatal_in_state;
        stop = machine_run_for(10 * kS);
      }
      if (stop != MACHINE_STOP_RESTART) break;
      machine_reset(din0_RestartEntry(machine_restart_cause()));
    }
    EXPECT_EQ(stop, MACHINE_STOP_HALT);
    EXPECT_TRUE(machine_powered_off());
    EXPECT_EQ(g_fatal_left, 0u);
    EXPECT_EQ(v_PowerOffCause, c.cause);
    EXPECT_EQ(traces_with(c.trace), 1u) << joined();
    EXPECT_EQ(traces_with("ENV start announced"), 0u) << "no start after the errors is announced";
  }
}

// ---- chargers ----------------------------------------------------------------------------------------------
TEST(EnvChargers, PluggingAndRemovingChargersMovesBetweenTheStates) {
  power_on(PMU_START_ONKEY);
  ASSERT_EQ(run(3 * kS), MACHINE_STOP_TIME);
  g_traces.clear();
  acc_model_plug_supply(ACC_MAIN_INPUT);
  ASSERT_EQ(run(2 * kS), MACHINE_STOP_TIME);
  EXPECT_EQ(traces_with("ENV ENV s_env_OnUnplugged -> s_env_OnPlugged on HACD_PLUG_IN_IND"), 1u) << joined();
  EXPECT_EQ(traces_with("SPP accessory 0x1 plugged"), 1u);
  EXPECT_EQ(v_hen_AccessoryPlugged, ENV_ACC_TRAVEL_CHARGER);
  acc_model_plug_supply(ACC_SECOND_INPUT);
  ASSERT_EQ(run(2 * kS), MACHINE_STOP_TIME);
  EXPECT_EQ(v_hen_AccessoryPlugged, ENV_ACC_TRAVEL_CHARGER | ENV_ACC_USB_CHARGER);
  EXPECT_EQ(traces_with("-> s_env_OnUnplugged"), 0u) << "a second charger keeps s_env_OnPlugged";
  acc_model_unplug_supply(ACC_MAIN_INPUT);
  ASSERT_EQ(run(2 * kS), MACHINE_STOP_TIME);
  EXPECT_EQ(v_hen_AccessoryPlugged, ENV_ACC_USB_CHARGER);
  EXPECT_EQ(traces_with("-> s_env_OnUnplugged"), 0u) << "one charger remains";
  acc_model_unplug_supply(ACC_SECOND_INPUT);
  ASSERT_EQ(run(2 * kS), MACHINE_STOP_TIME);
  EXPECT_EQ(traces_with("ENV ENV s_env_OnPlugged -> s_env_OnUnplugged on HACD_PLUG_OUT_IND"), 1u) << joined();
  EXPECT_EQ(v_hen_AccessoryPlugged, 0u);
}

TEST(EnvChargers, RemovingTheOnlyChargerWhileChargingSwitchedOffSwitchesOff) {
  acc_model_plug_supply(ACC_MAIN_INPUT);
  power_on(PMU_START_OTHER);
  ASSERT_EQ(run(3 * kS), MACHINE_STOP_TIME);
  ASSERT_EQ(traces_with("-> s_env_OffPlugged"), 1u) << joined();
  acc_model_unplug_supply(ACC_MAIN_INPUT);
  EXPECT_EQ(run(5 * kS), MACHINE_STOP_HALT);
  EXPECT_TRUE(machine_powered_off());
  expect_in_order({"ENV charger removed", "ENV power-off cause 21", "ENV switching the supply off"});
}

// ---- registration on the test cell ----------------------------------------------------------------

// The board's test SIM without its PIN (nothing asks for the code yet): its Ki is the one
// the cell computes the SRES with.
std::string sim_without_pin() {
  std::string text = sim_card_default_contents();
  const std::string on = "enabled=yes";
  const size_t chv1 = text.find("chv1 ");
  const size_t at = text.find(on, chv1);
  if (chv1 != std::string::npos && at != std::string::npos && at < text.find('\n', chv1)) text.replace(at, on.size(), "enabled=no");
  return text;
}

// A cold start with the given card, the test cell in lockstep with the radio port playing
// the network of a registration that allocates the TMSI 0BADF00D.
Cell* power_on_beside_the_cell(const std::string& card) {
  radio_port_close();
  cell_net_close();
  startup_test::prepare_flash(SetStackPointers);
  startup_test::set_up_chip();
  pmu_model_set_start(PMU_START_ONKEY);
  std::string error;
  EXPECT_TRUE(sim_card_load_text(card, &error)) << error;
  radio_port_open({.lockstep = true});
  cell_net_open_on_radio_port();
  CellConfig config;  // PLMN 001-01, the SIM's home network, LAC 1
  Cell* cell = cell_net_add(config);
  CellRegistration r;
  for (u8 i = 0; i < 16; ++i) r.ki.push_back(i);
  for (u8 i = 0; i < 16; ++i) r.rand.push_back(static_cast<u8>(0xA0 + i));
  r.tmsi = 0x0BADF00D;
  cell_register(cell, r);
  g_traces.clear();
  machine_set_trace_sink(trace_sink);
  MachineConfig cfg{};
  machine_power_on(&cfg, SetStackPointers);
  return cell;
}

// Runs until the cell released the channel after a registration (or the span is over).
void run_until_released(Cell* cell, u64 span) {
  const u64 until = vtime_now_ns() + span;
  while (!cell_registration_log(cell).released && vtime_now_ns() < until) {
    ASSERT_EQ(run(kS), MACHINE_STOP_TIME) << joined();
  }
  ASSERT_EQ(run(kS), MACHINE_STOP_TIME);  // the release and the SIM writes settle
}

// The mobile identity of a LOCATION UPDATING REQUEST (after PD, type, key and type, LAI,
// classmark 1): its length octet and contents.
std::vector<u8> lu_identity(const std::vector<u8>& l3) {
  if (l3.size() < 10 || l3[0] != 0x05 || (l3[1] & 0x3F) != 0x08 || 10u + l3[9] > l3.size()) return {};
  return std::vector<u8>(l3.begin() + 9, l3.begin() + 10 + l3[9]);
}

// Power-on ends registered: LOCATION UPDATING REQUEST with the IMSI, the SRES of the SIM's
// key, ACCEPT with a TMSI answered by TMSI REALLOCATION COMPLETE, TMSI and LAI in EF LOCI,
// CHANNEL RELEASE back to idle. The next power-on updates with that TMSI.
TEST(Registration, PowerOnRegistersOnTheTestCellAndTheNextPowerOnUsesTheTmsi) {
  Cell* cell = power_on_beside_the_cell(sim_without_pin());
  run_until_released(cell, 40 * kS);
  const CellRegistrationLog& log = cell_registration_log(cell);
  ASSERT_TRUE(log.released) << joined();
  ASSERT_GE(log.uplink.size(), 3u);
  const std::vector<u8> imsi = sim_card_file("3F00/7F20/6F07");
  ASSERT_EQ(imsi.size(), 9u);
  EXPECT_EQ(lu_identity(log.uplink[0]), imsi) << "the IMSI as EF IMSI holds it";
  EXPECT_EQ(log.uplink[0][2], 0x70) << "no key yet, normal updating (the SIM's LAI is not this one)";
  EXPECT_TRUE(log.sres_checked);
  EXPECT_TRUE(log.sres_ok) << "the SRES of COMP128 with the SIM's Ki";
  EXPECT_EQ(log.uplink.back(), (std::vector<u8>{0x05, 0x1B})) << "TMSI REALLOCATION COMPLETE";
  const std::vector<u8> loci = sim_card_file("3F00/7F20/6F7E");
  EXPECT_EQ(loci, (std::vector<u8>{0x0B, 0xAD, 0xF0, 0x0D, 0x00, 0xF1, 0x10, 0x00, 0x01, 0x01, 0x00}))
      << "TMSI, LAI 001-01 LAC 1, updated";
  ASSERT_GE(find_from("RR connection released: back to idle", 0), 0) << joined();
  ASSERT_GE(find_from("MMM s_mmm_CsWorkingSig -> s_mmm_Idle", 0), 0) << joined();

  // The same card (what the first run wrote) in the next power-on.
  const std::string card = sim_card_contents_text();
  cell = power_on_beside_the_cell(card);
  run_until_released(cell, 40 * kS);
  const CellRegistrationLog& again = cell_registration_log(cell);
  ASSERT_FALSE(again.uplink.empty()) << joined();
  EXPECT_EQ(lu_identity(again.uplink[0]), (std::vector<u8>{0x05, 0xF4, 0x0B, 0xAD, 0xF0, 0x0D})) << "the TMSI";
  EXPECT_TRUE(again.released);
  radio_port_close();
  cell_net_close();
}

}  // namespace
