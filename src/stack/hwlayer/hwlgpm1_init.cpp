// The hardware layer's start-up, the DSP's boot and the frame function (see hwlayer/hwlgpm.h).
#include "hwlayer/hwlgpm.h"

#include <cstring>

#include "drivers/pdcu.h"
#include "hwl_internal.h"
#include "hwlayer/hwladm.h"
#include "hwlayer/hwlcsl.h"
#include "hwlayer/hwlrf.h"
#include "hwlayer/hwltra.h"
#include "init/defense.h"
#include "kernel/rtk.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "startup/din_int.h"
#include "startup/din_services.h"
#include "startup/startup.h"
#include "storage/param.h"

t_Fint0Function p_hwlgpm_CurrentFint0Function = din0_5NullProcedure;
t_Fint0Function p_hwlgpm_OldFint0Function = nullptr;
t_EndPioCommandFunction p_hwlgpm_EndPioCommandFunction = nullptr;
u8 v_hwlgpm_HwlInitDone = 0;
u8 v_hwlgpm_Fint0CheckDisabled = 0;
u32 v_hwlgpm_DPRAM_BaseAddress = 0;
u16 v_hwlgpm_DPRAM_Size = 0;
u32 a_hwlgpm_InitBai[8];
t_hwlgpm_Audio_Dwl_Storage* p_hwlgpm_Cust_Audio_Dwl_Storage = nullptr;

namespace {

constexpr u32 kErrSecondSave = 0xE7010101;
constexpr u32 kErrNothingSaved = 0xE7010201;
constexpr u32 kErrPioWrite = 0xE701008D;
constexpr u32 kErrPioRead = 0xE701008E;
constexpr u16 kBootVersion = 0x0307;
constexpr u16 kQuery = 11;
constexpr u32 kFirmwareVersion = 0x9001240D;
constexpr u32 kProgramWords = 0x6000;
constexpr u32 kDataAddress = 0x5600;
constexpr u32 kDataWords = 0x2A00;
constexpr u32 kInterfaceEntries = 63;
constexpr u32 kHwlLines = DIN_MASK_PIO | DIN_MASK_FRAME | DIN_MASK_FINT1;  // 0x380000
constexpr u16 kFint1Position = 4840;

t_hwlcsl_IORB s_hwlgpm_IORB_InitBai;
u16* p_scratch = nullptr;  // 16 words the DSP writes at start-up

// ---- the DSP code ----------------------------------------------------------------------------------
// The DSP program is data delivered with the DSP: an image of 0x6000 program words (word 0
// the image mark 0xD59A, words 1 and 2 the firmware version, the last word closing the
// 16-bit sum to 0) and 0x2A00 data words (also summing to 0), and the 63-entry interface
// table the audio side reads. Built here from a fixed sequence, the same at every start.
constexpr u16 kImageMark = 0xD59A;
u16 g_program[kProgramWords];
u16 g_data[kDataWords];
u32 g_interface[kInterfaceEntries];

void fill(u16* words, u32 count, u32 from, u16 seed) {
  u16 x = seed;
  u16 sum = 0;
  for (u32 i = 0; i < from; ++i) sum = static_cast<u16>(sum + words[i]);
  for (u32 i = from; i + 1 < count; ++i) {
    x = static_cast<u16>(x * 31421u + 6927u);
    words[i] = x;
    sum = static_cast<u16>(sum + x);
  }
  words[count - 1] = static_cast<u16>(0u - sum);
}

void build_dsp_code() {
  g_program[0] = kImageMark;
  g_program[1] = static_cast<u16>(kFirmwareVersion);
  g_program[2] = static_cast<u16>(kFirmwareVersion >> 16);
  fill(g_program, kProgramWords, 3, 0x1F2B);
  fill(g_data, kDataWords, 0, 0x2C4D);
  for (u32 i = 0; i < kInterfaceEntries; ++i) g_interface[i] = 0x00010000u + i;
}

// ---- the start-up's checks ---------------------------------------------------------------------------
// A failed step: the unexpected value traced, the fatal report; start-up stops.
bool refuse(u32 code, u16 value) {
  hwl_Trace({0x2959, value});
  hwl_Fatal(code);
  return false;
}

bool query(u32 code) {
  u16 answer = 0;
  if (!hwl_PioWrite(kQuery, kErrPioWrite) || !hwl_PioRead(&answer, kErrPioRead)) return false;
  return answer == kBootVersion || refuse(code, answer);
}

bool send_words(const u16* words, u32 count) {
  for (u32 i = 0; i < count; ++i) {
    if (!hwl_PioWrite(words[i], kErrPioWrite)) return false;
  }
  return true;
}

bool command(u16 kind, u16 address, u16 count) {
  const u16 words[3] = {kind, address, count};
  return send_words(words, 3);
}

// Reads memory back and compares it with what was written.
bool read_back(u16 kind, u16 address, const u16* expected, u32 count, u32 mismatch) {
  if (!command(kind, address, static_cast<u16>(count))) return false;
  for (u32 i = 0; i < count; ++i) {
    u16 w = 0;
    if (!hwl_PioRead(&w, kErrPioRead)) return false;
    if (w != expected[i]) {
      hwl_Trace({0x2959, w, 0x295A, static_cast<u16>(i >> 16), static_cast<u16>(i)});
      hwl_Fatal(mismatch);
      return false;
    }
  }
  return true;
}

// Step 3: the download, read back and start, all interrupts off.
bool download() {
  if (!query(0xE7010081)) return false;
  if (!command(1, 0, kProgramWords) || !send_words(g_program, kProgramWords)) return false;
  if (!query(0xE7010082)) return false;
  din2_29StartWDTimer();
  if (!command(2, kDataAddress, kDataWords) || !send_words(g_data, kDataWords)) return false;
  if (!query(0xE7010083)) return false;
  din2_29StartWDTimer();
  if (!read_back(5, 0, g_program, kProgramWords, 0xE7010084)) return false;
  if (!query(0xE7010085)) return false;
  din2_29StartWDTimer();
  if (!read_back(6, kDataAddress, g_data, kDataWords, 0xE7010086)) return false;
  if (!query(0xE7010085)) return false;
  din2_29StartWDTimer();
  const u16 start[2] = {3, 0};
  return send_words(start, 2);
}


void* shared(u32 bytes) { return arena_alloc(ARENA_EXT_RAM, bytes, 8); }

// Step 7: the default base-band calibration over a working copy that did not load.
void check_calibration() {
  if ((s_hee_InitStatus.RadioSection & 3u) != 0) {
    std::memcpy(s_hee_EepromBaseBand, hee_DefaultEepromBaseBand(), HEE_BASEBAND_BYTES);
  }
}

bool start_dsp() {
  // 2. The DSP reset and the frame interrupts' positions.
  hwl_DspResetPulse();
  for (u32 k = 0; k < 4; ++k) hw_write32(hwl_FruDsp(k), 0);
  hw_write32(HWL_PIO_POS, hw_read32(HWL_PIO_POS) | HWL_PIO_READ_INT);
  hw_write16(HWL_TBU_CON, static_cast<u16>(hw_read16(HWL_TBU_CON) | TBU_con_fInt0scEn | TBU_con_fInt1sc));
  hw_write16(HWL_TBU_CON, static_cast<u16>(hw_read16(HWL_TBU_CON) | TBU_con_fInt1scEn | TBU_con_fInt1sc));
  hw_write16(HWL_TBU_F1DSP, kFint1Position & 0x3FFF);
  // The processor's FINT1 follows the DSP's, late in the frame, after the frame's
  // programming and the DSP's results (at 0 it would come together with FINT0).
  hw_write16(HWL_TBU_F1SC, kFint1Position);
  // A FINT0 request pending now is the running frame's own (the time base's flag is no
  // latched stale edge): it stays, and is served when the line is enabled again, so that
  // no frame goes missing from the kernel's tick and layer 1's frame count.

  // 3. The download.
  const u32 sr = mc_rtk_save_disable_all_int();
  const bool loaded = download();
  if (!loaded) {
    mc_rtk_restore_all_int(sr);
    return false;
  }
  // 4. The program runs.
  const bool running = hwl_WaitFlag(0, 0x0001);
  if (running) hw_write32(hwl_FruDsp(0), 0xFFFE);
  mc_rtk_restore_all_int(sr);
  if (!running) {
    hwl_Fatal(0xE7010089);
    return false;
  }

  // 5. The interface table, the audio area, the firmware version.
  if (p_hwlgpm_Cust_Audio_Dwl_Storage == nullptr) {
    p_hwlgpm_Cust_Audio_Dwl_Storage = static_cast<t_hwlgpm_Audio_Dwl_Storage*>(shared(sizeof(t_hwlgpm_Audio_Dwl_Storage)));
  }
  std::memcpy(p_hwlgpm_Cust_Audio_Dwl_Storage->a_Inst_IF_Ctrl, g_interface, sizeof g_interface);
  hwl_DpramWrite32(0x904, bus_addr(p_hwlgpm_Cust_Audio_Dwl_Storage));
  u32 version = 0;
  hwlgpm5_1ReadFwVersion(&version);
  if (version != kFirmwareVersion) return refuse(0xE7010088, static_cast<u16>(version));

  // 6. The DSP's first transfer, its frame check on.
  if (p_scratch == nullptr) p_scratch = static_cast<u16*>(shared(16 * sizeof(u16)));
  hwl_DpramWrite(0x08, 3);
  hwl_DpramWrite(0x0A, 1);
  hwl_DpramWrite(0x0C, 0);
  hwl_DpramWrite(0x0E, 16);
  hwl_DpramWrite32(0x10, bus_addr(p_scratch));
  hwl_DpramWrite(0x888, 0xFFFF);
  hwl_DpramWrite(0x88A, 0xFFFF);
  if (!hwl_PioWrite(0x4001, kErrPioWrite)) return false;
  if (!hwl_WaitFlag(2, 0x0001)) {
    hwl_Fatal(0xE701008A);
    return false;
  }
  hwl_DpramWrite(0xB2, 1);
  hw_write32(hwl_FruSc(0), 0x40);
  return true;
}

}  // namespace

// ---- calibration -----------------------------------------------------------------------------------
namespace {
u16 calibration(u32 offset) { return static_cast<u16>(s_hee_EepromBaseBand[offset] | s_hee_EepromBaseBand[offset + 1] << 8); }
}  // namespace
u16 hwl_CalDcxoTune() { return calibration(HEE_BB_ZR_DCXO_TUNE); }
u16 hwl_CalAdc1aDelay() { return calibration(HEE_BB_ADC1A_DELAY); }

// ---- PIO, DPRAM and flags ---------------------------------------------------------------------------
bool hwl_PioWrite(u16 word, u32 timeout_code) {
  const u32 sr = mc_rtk_save_disable_int();
  u32 polls = 0;
  while ((hw_read32(HWL_PIO_POS) & 1u) == 0) {
    if (++polls >= HWL_PIO_POLLS) {
      mc_rtk_restore_int(sr);
      if (timeout_code != 0) hwl_Fatal(timeout_code);
      return false;
    }
    cpu_delay_ns(1000);
  }
  hwl_DpramPoke(0x654, word);
  hw_write32(HWL_PIO_SPO, word);
  mc_rtk_restore_int(sr);
  return true;
}

bool hwl_PioRead(u16* word, u32 timeout_code) {
  const u32 sr = mc_rtk_save_disable_int();
  u32 polls = 0;
  while ((hw_read32(HWL_PIO_POS) & 2u) == 0) {
    if (++polls >= HWL_PIO_POLLS) {
      mc_rtk_restore_int(sr);
      if (timeout_code != 0) hwl_Fatal(timeout_code);
      return false;
    }
    cpu_delay_ns(1000);
  }
  *word = static_cast<u16>(hw_read32(HWL_PIO_SPI));
  mc_rtk_restore_int(sr);
  return true;
}

bool hwl_WaitFlag(u32 reg, u16 bit) {
  for (u32 polls = 0; polls < HWL_PIO_POLLS; ++polls) {
    if ((hw_read32(hwl_FruDsp(reg)) & bit) != 0) return true;
    cpu_delay_ns(1000);
  }
  return false;
}

u16 hwl_DpramRead(u32 offset) {
  const u16 v = hwl_DpramPeek(offset);
  hwl_Trace({static_cast<u16>(0x8800 + offset / 2), v});
  return v;
}

void hwl_DpramWrite(u32 offset, u16 value) {
  hwl_DpramPoke(offset, value);
  hwl_Trace({static_cast<u16>(0xC800 + offset / 2), value});
}

void hwl_DpramWrite32(u32 offset, u32 value) {
  hwl_DpramPoke(offset, static_cast<u16>(value));
  hwl_DpramPoke(offset + 2, static_cast<u16>(value >> 16));
  hwl_Trace({static_cast<u16>(0xD000 + offset / 2), static_cast<u16>(value), static_cast<u16>(value >> 16)});
}

// ---- start-up ----------------------------------------------------------------------------------------
void hwlgpm1_0Init() {
  // 1. The layer's lines off; the trace.
  din2_03DisableInterrupt(kHwlLines);
  hw_write16(HWL_TBU_CON, static_cast<u16>(hw_read16(HWL_TBU_CON) | TBU_con_fInt0sc | TBU_con_fInt1sc));
  v_hwlgpm_DPRAM_BaseAddress = HWL_DPRAM;
  v_hwlgpm_DPRAM_Size = 2048;
  hwltra_Start(3);
  build_dsp_code();
  p_hwlgpm_EndPioCommandFunction = nullptr;
  v_hwlgpm_Fint0CheckDisabled = 0;
  hwlgpm_InitInterruptData();

  if (!start_dsp()) return;

  // 7, 8. The calibration; the modules.
  check_calibration();
  hwlcsl1_0Init();
  hwladm1_1InitFifos();
  hwlsyn1_0Init();
  hwlrf1_0Init();
  hw_write32(hwl_FruSc(0), 1);
  hwl_DpramWrite(0x04, 0x5020);
  hwl_DpramWrite(0x06, 0x0500);

  // 9. Into step with the frame: a frame has begun and is not yet near FINT1.
  for (u32 polls = 0; polls < 2 * HWL_PIO_POLLS && (hw_read32(HWL_INTC_RAW) & DIN_MASK_FRAME) == 0; ++polls) {
    cpu_delay_ns(1000);
  }
  for (u32 polls = 0; polls < 2 * HWL_PIO_POLLS && hwl_Qbc() > 4u * (hwlgpm4_8DspFint1Position() - 200); ++polls) {
    cpu_delay_ns(1000);
  }
  hw_write16(HWL_TBU_CON, static_cast<u16>(hw_read16(HWL_TBU_CON) | TBU_con_fInt0DspEn | TBU_con_fInt1DspEn | TBU_con_fInt0sc | TBU_con_fInt1sc));

  // 10. The companion chip's start values.
  const u32 values[8][2] = {
      {1, v_hwlrf_BaiPowReg1 | 0x212u}, {4, v_hwlrf_BaiBbrSel}, {5, v_hwlrf_BaiBbtSel}, {22, v_hwlrf_BaiBien0},
      {6, 2}, {33, hwl_CalDcxoTune() & 0x3FFFu}, {9, 0x140}, {50, 0},
  };
  for (u32 i = 0; i < 8; ++i) a_hwlgpm_InitBai[i] = hwlcsl_Word(values[i][0], values[i][1]);
  s_hwlgpm_IORB_InitBai = t_hwlcsl_IORB{nullptr, a_hwlgpm_InitBai, 0, 8, HWLCSL_WRITE, 0};
  hwlcsl2_0Write(&s_hwlgpm_IORB_InitBai);
  hwladm1_0Init();

  // 11. The three treatments. The FINT0 request of the frame the start waited for stays
  // pending and is served as soon as the line is enabled, early in that frame: clearing it
  // would drop the frame from the kernel's tick and from layer 1's frame count.
  v_hwlgpm_HwlInitDone = 1;
  while ((hw_read32(HWL_PIO_POS) & 2u) != 0) (void)hw_read32(HWL_PIO_SPI);
  din2_8ResetFrameIntTo(hwlgpm2_0Fint0Treatment);
  din2_109ResetFint1to(hwlgpm2_4Fint1Treatment);
  din2_71ResetPioIntTo(hwlgpm2_3SpiTreatment);
  din2_02EnableInterrupt(kHwlLines);
}

void hwlgpm1_1SetFint0Vector(t_Fint0Function function) {
  const u32 sr = mc_rtk_save_disable_all_int();
  if (p_hwlgpm_OldFint0Function != nullptr) {
    mc_rtk_restore_all_int(sr);
    hwl_Fatal(kErrSecondSave);
    return;
  }
  hwl_Trace({0x0E0F, hwl_Qbc()});
  p_hwlgpm_OldFint0Function = p_hwlgpm_CurrentFint0Function;
  p_hwlgpm_CurrentFint0Function = function;
  hwl_Trace({0x120F, hwl_Qbc()});
  mc_rtk_restore_all_int(sr);
}

void hwlgpm1_2RestoreFint0Vector() {
  const u32 sr = mc_rtk_save_disable_all_int();
  if (p_hwlgpm_OldFint0Function == nullptr) {
    mc_rtk_restore_all_int(sr);
    hwl_Fatal(kErrNothingSaved);
    return;
  }
  hwl_Trace({0x0E0F, hwl_Qbc()});
  p_hwlgpm_CurrentFint0Function = p_hwlgpm_OldFint0Function;
  p_hwlgpm_OldFint0Function = nullptr;
  hwl_Trace({0x120F, hwl_Qbc()});
  mc_rtk_restore_all_int(sr);
}

void hwlgpm5_0DisableFint0Check() {
  const u16 w = hwl_DpramRead(0xB2);
  if ((w & 1u) == 0) return;
  hwl_DpramWrite(0xB2, static_cast<u16>(w & ~1u));
  v_hwlgpm_Fint0CheckDisabled = 1;
}

void hwlgpm5_1ReadFwVersion(u32* version) {
  *version = static_cast<u32>(hwl_DpramPeek(0x02)) << 16 | hwl_DpramPeek(0x00);
}

void hwlgpm_InitData() {
  p_hwlgpm_CurrentFint0Function = din0_5NullProcedure;
  p_hwlgpm_OldFint0Function = nullptr;
  p_hwlgpm_EndPioCommandFunction = nullptr;
  v_hwlgpm_HwlInitDone = 0;
  v_hwlgpm_Fint0CheckDisabled = 0;
  p_hwlgpm_Cust_Audio_Dwl_Storage = nullptr;
  p_scratch = nullptr;
}

// ---- the power manager's services -----------------------------------------------------------------
u16 v_hwlrf_BaiPowReg1 = 0;
u16 v_hwlrf_BaiBbrSel = 0;
u16 v_hwlrf_BaiBbtSel = 0;
u16 v_hwlrf_BaiBien0 = 0;

namespace {

constexpr u32 kDspPolls = 10000;
constexpr u16 kCmdSleep = 0x4002;
constexpr u16 kCmdWakeUp = 0x4003;
constexpr u32 kPioStatus = PIO_BASE + 0x00;

// The DSP command hand-shake, between a start record and an end record each written with
// all interrupts off: with the maskable interrupts off, the DSP's ready flag (FRU_dsp2 bit
// 0) awaited and cleared, the port checked, FRU_sc0 = 0x10, one count of the time base
// awaited, then the command word through the port.
void dsp_command(u16 command, u16 start_code, u16 end_code, u32 err_timeout, u32 err_port) {
  u32 all = mc_rtk_save_disable_all_int();
  hwl_Trace({start_code, hwl_Qbc()});
  mc_rtk_restore_all_int(all);
  const u32 sr = mc_rtk_save_disable_int();
  if (!hwl_WaitFlag(2, 0x0001)) {
    mc_rtk_restore_int(sr);
    hwl_Fatal(err_timeout);
    return;
  }
  hwl_Trace({0x1742, 1, hwl_Qbc()});
  hw_write32(hwl_FruDsp(2), 0xFFFE);
  if ((hw_read32(kPioStatus) & 1u) == 0) {
    mc_rtk_restore_int(sr);
    hwl_Fatal(err_port);
    return;
  }
  hw_write32(hwl_FruSc(0), 0x10);
  hwl_Trace({0x16C0, 0x10, hwl_Qbc()});
  const u16 qbc = hwl_Qbc();
  for (u32 polls = 0; polls < kDspPolls && hwl_Qbc() == qbc; ++polls) cpu_delay_ns(250);
  (void)hwl_PioWrite(command, 0);
  hwl_Trace({0xCB2A, command});
  hwl_Trace({0x1A01, command, hwl_Qbc()});
  mc_rtk_restore_int(sr);
  all = mc_rtk_save_disable_all_int();
  hwl_Trace({end_code, hwl_Qbc()});
  mc_rtk_restore_all_int(all);
}

}  // namespace

u8 hwlgpm3_5DspReady() { return (hw_read32(kPioStatus) & 1u) != 0 ? 1 : 0; }
void hwlgpm3_0DspSleep() { dsp_command(kCmdSleep, 0x0E11, 0x1211, 0xE703008A, 0xE703008B); }
void hwlgpm3_1DspWakeUp() { dsp_command(kCmdWakeUp, 0x0E12, 0x1212, 0xE703018A, 0xE703018B); }
void hwlgpm3_3Reg07BeforeSleepMode() { hwlrf2_13WriteReg07BeforeSleep(); }
void hwlgpm3_3Reg07AfterSleepMode() { hwlrf2_14WriteReg07AfterSleep(); }
void hwlgpm4_6ToggleFreqUp() { hwlrf6_0ToggleFreqUp(); }
void hwlgpm4_7ToggleFreqDwn() { hwlrf6_1ToggleFreqDwn(); }
void hwlgpm4_9DspFint1Update() { hwlrf6_3UpdateDspFint1(); }
u16 hwlgpm4_8DspFint1Position() { return kFint1Position; }

u8 hwlvf6_15PcmSamplesState() { return 0; }
