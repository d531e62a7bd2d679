// The RF sequencer's start-up and the direct register writes to the transceiver through
// the DSP: the DSP's RF interface set-up, the transceiver's start sequence, the event-list
// template handed to DSP data memory.
#include <cstring>

#include "hwl_internal.h"
#include "hwlayer/hwlgpm.h"
#include "hwlayer/hwlpa.h"
#include "hwlayer/hwlrf.h"
#include "init/din_status.h"
#include "kernel/rtk.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "startup/din_services.h"
#include "storage/param.h"

t_hwlrf_EventList* p_hwlrf_EventList = nullptr;

namespace {

constexpr u16 kCmdRfSetUp = 0x1001;
constexpr u16 kCmdRfWrite = 0x1002;
constexpr u16 kCmdTransfer = 0x4001;
constexpr u16 kDirectWrite = 0xC8D7;
constexpr u32 kTemplateAddress = 0x400;  // in DSP data memory

// ---- the event-list template --------------------------------------------------------------------
// An event is {kind << 12 | argument, delay in quarter bits after the list's date}; a
// four-word event carries its own register word after those two (split as in the areas).
// Kinds: 1 FINT control, 2 the area's register event `argument` (words 2k, 2k + 1),
// 3 an enable line on, 4 an enable line off, 5 a register word of its own.
// Lines: 1 receive enable, 2 transmit enable, 3 power-amplifier enable, 4 front-end switch,
// 5 receiver, 6 8PSK modulator.
constexpr u16 ev(u16 kind, u16 argument) { return static_cast<u16>(kind << 12 | argument); }

constexpr t_hwlrf_EventList kTemplate = {
    // s_StartRx: FINT control, register 0x39 (AFC), 0x00 (gain), 0x01 (synthesiser), receive enable on
    {ev(1, 0), 0, ev(2, 2), 4, ev(2, 0), 8, ev(2, 1), 12, ev(3, 1), 300},
    // s_StopRx: receive enable off, receiver off, register 0x00 back to rest
    {ev(4, 1), 0, ev(4, 5), 2, ev(5, 0), 4, 0x0000, 0x0000},
    // s_StartTx_GMSK: register 0x00 (mode), 0x01 (synthesiser), transmit enable, PA enable, front-end switch
    {ev(2, 0), 0, ev(2, 1), 4, ev(3, 2), 200, ev(3, 3), 260, ev(3, 4), 280},
    // s_StopTx_GMSK: PA enable off, transmit enable off, register 0x00 back to rest
    {ev(4, 3), 0, ev(4, 2), 8, ev(5, 0), 12, 0x0000, 0x0000},
    // s_StartTx_8PSK: mode, synthesiser, 8PSK gain word, modulator, transmit enable, PA enable
    {ev(2, 0), 0, ev(2, 1), 4, ev(2, 6), 8, ev(3, 6), 100, ev(3, 2), 200, ev(3, 3), 260},
    // s_StopTx_8PSK: PA and transmit enables off, modulator off with register 0x00 at rest
    {ev(4, 3), 0, ev(5, 0), 8, 0x0000, 0x0000},
    // s_InterTx_GMSK_8PSK: mode, 8PSK gain word, modulator on, register 0x1D
    {ev(2, 0), 0, ev(2, 6), 4, ev(3, 6), 8, ev(2, 4), 12},
    // s_InterTx_8PSK_GMSK: modulator off, mode, register 0x1D
    {ev(4, 6), 0, ev(2, 0), 4, ev(2, 4), 8},
    // s_InterTx_8PSK: the 8PSK gain word
    {ev(2, 6), 0},
    // s_Start_TST: the synthesiser
    {ev(2, 1), 0},
};
static_assert(sizeof(t_hwlrf_EventList) == 144, "the template is 72 words");

// The hand-shake before a command to the DSP, traced.
bool handshake(u32 no_ack, u32 port_busy) {
  if (!hwl_DspCommandReady(no_ack, port_busy)) return false;
  hwl_Trace({0x16C0, 0x10, hwl_Qbc()});  // flag register 0 written
  return true;
}

// The transceiver's start sequence: {register, 0: the calibration's value, else this value}.
struct t_hwlrf_InitRow {
  u8 v_Register;
  u16 v_Value;
};
constexpr u16 kFromCalibration = 0;
constexpr t_hwlrf_InitRow a_hwlrf_InitSequence[] = {
    {0x04, 0}, {0x07, 0}, {0x08, 0}, {0x0A, 0x4C00}, {0x0B, 0x4956}, {0x0D, 0x4A52}, {0x10, 0}, {0x14, 0},
    {0x15, 0}, {0x17, 0}, {0x18, 0}, {0x1E, 0x0030}, {0x20, 0x8601}, {0x21, 0x3F04}, {0x29, 0x7C1F}, {0x2A, 0},
    {0x31, 0}, {0x32, 0}, {0x33, 0}, {0x34, 0}, {0x35, 0}, {0x36, 0}, {0x38, 0}, {0x39, 0},
    {0x3A, 0}, {0x40, 0}, {0x41, 0}, {0x42, 0}, {0x43, 0}, {0x44, 0}, {0x45, 0}, {0x46, 0},
    {0x47, 0}, {0x48, 0x0031}, {0x4A, 0}, {0x4B, 0}, {0x51, 0xFC00}, {0x54, 0}, {0x55, 0},
};

}  // namespace

// ---- commands to the running DSP --------------------------------------------------------------------
bool hwl_DspCommandReady(u32 no_ack, u32 port_busy) {
  if (!hwl_WaitFlag(2, 0x0001)) {
    hwl_Fatal(no_ack);
    return false;
  }
  hw_write32(hwl_FruDsp(2), 0xFFFE);
  if ((hw_read32(HWL_PIO_POS) & 1u) == 0) {
    hwl_Fatal(port_busy);
    return false;
  }
  hw_write32(hwl_FruSc(0), 0x10);
  const u16 qbc = hwl_Qbc();
  for (u32 polls = 0; polls < HWL_PIO_POLLS && hwl_Qbc() == qbc; ++polls) cpu_delay_ns(250);
  return true;
}

void hwl_DspTransferBlock(u16 kind, u16 count, u16 dsp_address, u32 address) {
  hwl_DpramWrite(0x08, kind);
  hwl_DpramWrite(0x0A, count);
  hwl_DpramWrite(0x0C, 0);
  hwl_DpramWrite(0x0E, dsp_address);
  hwl_DpramWrite32(0x10, address);
}

// ---- direct register writes --------------------------------------------------------------------
namespace {
// A direct write with the fatal codes of its caller: `no_ack` when the DSP does not
// acknowledge, `port_busy` when its port is not ready.
bool direct_write(u32 word, u32 no_ack, u32 port_busy) {
  hwl_DpramWrite(0x6BC, kDirectWrite);
  hwl_DpramWrite(0x6BE, static_cast<u16>(word << 8));
  hwl_DpramWrite(0x6C0, static_cast<u16>(word >> 8));
  const u32 sr = mc_rtk_save_disable_int();
  const bool sent = handshake(no_ack, port_busy) && hwl_PioWrite(kCmdRfWrite, port_busy);
  bool done = false;
  if (sent) done = hwl_WaitFlag(2, 0x0001);
  mc_rtk_restore_int(sr);
  if (sent && !done) hwl_Fatal(no_ack);
  return done;
}
}  // namespace

bool hwlrf3_1WriteDataRegister(u32 word) { return direct_write(word, 0xE903018A, 0xE903018B); }

bool hwlrf3_0WriteRegister(u32 a, u32 b) { return direct_write(b | a << 4, 0xE903008A, 0xE903008B); }

void hwlrf2_13WriteReg07BeforeSleep() { hwlrf3_1WriteDataRegister(0x07u << 16 | 0x0000u); }

void hwlrf2_14WriteReg07AfterSleep() { hwlrf3_1WriteDataRegister(0x07u << 16 | 0x0300u); }

void hwlrf1_4ResetAfc() {
  v_hwlrf_AfcReg = static_cast<u16>(hwl_CalDcxoTune() & 0x3FFF);
  if ((s_din_InitStatus & DIN_STATUS_TAT_MODE) != 0) (void)hwlrf3_1WriteDataRegister(0x39u << 16 | v_hwlrf_AfcReg);
}

void hwlrf2_5UpdateCDAC() {
  (void)hwlrf3_1WriteDataRegister(0x3Au << 16 | (hwl_CalU16(HEE_BB_ZR_DCXO_COARSE) & 0x3Eu));
}

void hwlrf2_12WriteRegisterAfterSleep() {
  for (const t_hwlrf_InitRow& row : a_hwlrf_InitSequence) {
    u32 value = row.v_Value;
    if (row.v_Register == 0x39) {
      value = hwl_CalU16(HEE_BB_ZR_DCXO_TUNE) & 0x3FFFu;
    } else if (row.v_Register == 0x3A) {
      value = hwl_CalU16(HEE_BB_ZR_DCXO_COARSE) & 0x3Eu;
    } else if (value == kFromCalibration) {
      value = hwl_CalU16(HEE_BB_ZR_INIT + 2 * (row.v_Register - 4u));
    }
    if (!hwlrf3_1WriteDataRegister(static_cast<u32>(row.v_Register) << 16 | value)) return;
  }
}

void hwlrf4_0WriteRfInitState() {
  hwlrf1_4ResetAfc();
  hwlrf2_12WriteRegisterAfterSleep();
}

void hwlrf_InitData() { p_hwlrf_EventList = nullptr; }

// ---- start-up ---------------------------------------------------------------------------------------
void hwlrf1_0Init() {
  hwlrf_InitTiming();
  hwlrf_InitResources();
  hwlpa1_0Init();
  // The DSP's RF interface, then the transceiver's start.
  if (!handshake(0xE901008A, 0xE901008B) || !hwl_PioWrite(kCmdRfSetUp, 0xE901008B)) return;
  hwlrf4_0WriteRfInitState();
  if (p_hwlgpm_EndPioCommandFunction != nullptr) {
    hwl_DpramWrite(0x04, static_cast<u16>(hwl_DpramPeek(0x04) & ~1u));
    const t_EndPioCommandFunction f = p_hwlgpm_EndPioCommandFunction;
    p_hwlgpm_EndPioCommandFunction = nullptr;
    f();
  }
  // The event-list template into DSP data memory.
  if (p_hwlrf_EventList == nullptr) {
    p_hwlrf_EventList = static_cast<t_hwlrf_EventList*>(arena_alloc(ARENA_EXT_RAM, sizeof(t_hwlrf_EventList), 8));
  }
  std::memcpy(static_cast<void*>(p_hwlrf_EventList), &kTemplate, sizeof kTemplate);
  hwl_DspTransferBlock(2, sizeof(t_hwlrf_EventList) / 2, kTemplateAddress, bus_addr(p_hwlrf_EventList));
  if (!handshake(0xE901008A, 0xE901008B)) return;
  (void)hwl_PioWrite(kCmdTransfer, 0xE901008B);
}
