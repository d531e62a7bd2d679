// The frame interrupts and the DSP's event interrupt (see hwlayer/hwlgpm.h).
//
// FINT0: its start (IRQ return log, call log reset, side traces moved in, frame record,
// the frame tasks of the burst and block control, the converter's frame step), the frame
// function, its end (frame lengths, the converter's reads, the overrun check, the system
// clock while a deep channel is received, FRU_sc0 = 0x40). FINT1: the frame length in use
// and the latch of the DSP's results. PIO: the DSP's flags in a fixed order.
#include <cstring>

#include "hwl_internal.h"
#include "hwlayer/hwladm.h"
#include "hwlayer/hwlaud.h"
#include "hwlayer/hwlvf.h"
#include "hwlayer/hwlgpm.h"
#include "hwlayer/hwlrf.h"
#include "hwlayer/hwltra.h"
#include "hwlayer/hwlsyn.h"
#include "hwlsyn_state.h"
#include "kernel/rtk.h"
#include "platform/cpu.h"
#include "startup/din_services.h"

t_hwlgpm_FrameLength s_hwlgpm_FrameLen = {5000, 5000};
u16 v_hwl_gpm_CurrentFrameLength = 5000;
u16 v_hwlgpm_CurrentRxArfcn = 0xFFFF;
u16 v_hwlgpm_OldRxArfcn = 0xFFFF;
u16 v_hwlgpm_ScClockSwitch = 0;
u32 inter_log[200][3];
s32 inter_inx = 0;
t_dbg_LrInIrq v_dbg_LR_InIRQ[DBG_LR_IN_IRQ];
u32 v_dbg_LR_InIRQ_Idx = 0;

namespace {

constexpr u32 kErrOverrun = 0xE7020201;
constexpr u32 kErrPioRead = 0xE702038E;
constexpr u32 kErrDsp = 0xE7020300;
constexpr u16 kNone = 0xFFFF;
constexpr u16 kDeepMarker = 5;

struct t_TraceInterrupt {
  u16 code;
  u16 enabled;
};

// Per interrupt line: lines 0..22 trace with the codes 0x26..0x3C, the others are not in use.
constexpr t_TraceInterrupt entry_of(u32 line) {
  return line < 23 ? t_TraceInterrupt{static_cast<u16>(0x26 + line), 1} : t_TraceInterrupt{0x00FF, 0x00FF};
}

constexpr auto make_table() {
  struct Table {
    t_TraceInterrupt rows[32];
  } t{};
  for (u32 i = 0; i < 32; ++i) t.rows[i] = entry_of(i);
  return t;
}
constexpr auto a_hwlgpm_TraceInterruptTable = make_table();

void shift_frame_lengths() {
  s_hwlgpm_FrameLen.v_Current = s_hwlgpm_FrameLen.v_Next;
  s_hwlgpm_FrameLen.v_Next = hw_read16(HWL_TBU_FLR);
}

void hwlgpm2_1Fint0TreatmentStart() {
  {
    const u32 sr = mc_rtk_save_disable_all_int();
    t_dbg_LrInIrq& r = v_dbg_LR_InIRQ[v_dbg_LR_InIRQ_Idx % DBG_LR_IN_IRQ];
    r.v_Task = RtkCurrentTask();
    r.v_Tick = static_cast<u16>(Rtk80_14GetTickCounterValue());
    r.v_Context = cpu_saved_status();
    v_dbg_LR_InIRQ_Idx = (v_dbg_LR_InIRQ_Idx + 1) % DBG_LR_IN_IRQ;
    mc_rtk_restore_all_int(sr);
  }
  hwltra_Fint0Start();
  v_hwlgpm_CurrentRxArfcn = kNone;
  hwlsyn1_2Fint0Tasks();
  hwladm3_3Frame0Treatment();
}

// The system clock is lowered while a deep channel is received, and held one frame more.
void clock_switch() {
  const u16 old = v_hwlgpm_OldRxArfcn;
  const u16 current = v_hwlgpm_CurrentRxArfcn;
  if (old == kNone && current == kDeepMarker) {
    if (v_hwlgpm_ScClockSwitch == 0) {
      hwl_Trace({0x0815});
      din2_128ScSwitchClock();
      hwl_Trace({0x0816});
    } else {
      v_hwlgpm_ScClockSwitch = 0;
    }
    v_hwlgpm_OldRxArfcn = current;
  } else if (old == kDeepMarker && current == kNone && v_hwlgpm_ScClockSwitch == 0) {
    v_hwlgpm_ScClockSwitch = 1;
    v_hwlgpm_OldRxArfcn = current;
  } else if (old == kNone && current == kNone) {
    if (v_hwlgpm_ScClockSwitch != 0) {
      hwl_Trace({0x0817});
      const u32 sr = mc_rtk_save_disable_all_int();
      din2_129ScRestoreClock();
      mc_rtk_restore_all_int(sr);
      hwl_Trace({0x0818});
      v_hwlgpm_ScClockSwitch = 0;
    }
    v_hwlgpm_OldRxArfcn = current;
  }
}

void hwlgpm2_2Fint0TreatmentEnd() {
  hwlrf1_1TimingManagement();
  shift_frame_lengths();
  hwladm5_3EndOfRead();
  hwl_Trace({0x0808, hwl_Qbc()});
  v_hwlsyn_LatchDone = 0;
  const u16 con = hw_read16(HWL_TBU_CON);
  if ((con & TBU_con_fInt0sc) != 0 || 4u * hw_read16(HWL_TBU_F1DSP) < hwl_Qbc()) {
    hwl_Trace({0x295A, con, 0});
    hwl_Error(v_hwlgpm_Fint0CheckDisabled != 0 ? 2 : 1, kErrOverrun);
  }
  clock_switch();
  hw_write32(hwl_FruSc(0), 0x40);
}

// A DSP-to-processor flag: whether set; cleared when it is.
bool take_flag(u32 reg, u16 bit) {
  if ((hw_read32(hwl_FruDsp(reg)) & bit) == 0) return false;
  hw_write32(hwl_FruDsp(reg), static_cast<u16>(~bit));
  return true;
}

}  // namespace

void hwlgpm2_0Fint0Treatment() {
  hwlgpm2_1Fint0TreatmentStart();
  p_hwlgpm_CurrentFint0Function();
  hwlgpm2_2Fint0TreatmentEnd();
}

void hwlgpm2_4Fint1Treatment() {
  v_hwl_gpm_CurrentFrameLength = s_hwlgpm_FrameLen.v_Next;
  hwltra_Fint1Output(true);
  const u32 context = cpu_saved_status();
  hwl_Trace({0x0813, hwl_Qbc(), 0x297A, static_cast<u16>(context >> 16), static_cast<u16>(context)});
  hwlsyn1_1DpramLatch();
  hwl_Trace({0x0814, hwl_Qbc()});
  hwltra_Fint1Output(false);
}

void hwlgpm2_3SpiTreatment() {
  hwl_Trace({0x080F, hwl_Qbc()});
  u16 word = 0;
  if (!hwl_PioRead(&word, kErrPioRead)) return;
  hwl_Trace({0x1A00, word});
  // The DSP's error.
  if (take_flag(2, 0x1000)) {
    const u16 code = hwl_DpramPeek(0x7FC);
    hwl_Trace({0x8BFE, code});
    hwl_Fatal(kErrDsp | (code & 0xFFu));
    return;
  }
  // The end of a PIO command.
  if ((hw_read32(hwl_FruDsp(2)) & 0x0001u) != 0 && p_hwlgpm_EndPioCommandFunction != nullptr) {
    hwl_DpramWrite(0x04, static_cast<u16>(hwl_DpramPeek(0x04) & ~1u));
    const t_EndPioCommandFunction f = p_hwlgpm_EndPioCommandFunction;
    p_hwlgpm_EndPioCommandFunction = nullptr;
    f();
  }
  // The speech encoder side (uplink frames), the decoder side (the tone generator's notes,
  // then downlink frames), then the end of the audio frame for the audio device.
  if (take_flag(2, 0x0010)) hwlvf7_0HandleSpeInterrupt();
  if (take_flag(2, 0x0020)) {
    hwlvf8_3MelodyManagement();
    hwlvf7_1HandleSpdInterrupt();
  }
  if (take_flag(2, 0x0400)) hwlaud5_9EndAudioRxTxPath();
  (void)take_flag(3, 0x0400);
  (void)take_flag(3, 0x0100);
  (void)take_flag(2, 0x4000);
  // Results on the serial interface, noted for the result reads.
  const u32 mask = static_cast<u32>(hwl_DpramPeek(0x06)) << 16 | hwl_DpramPeek(0x04);
  if ((mask & 0x00FF2000u) != 0) {
    const u32 sr = mc_rtk_save_disable_all_int();
    const u16 bursts = static_cast<u16>(hw_read32(hwl_FruDsp(3)) & 0xFF);
    v_hwlsyn_FruDsp3OnPIO = static_cast<u16>(v_hwlsyn_FruDsp3OnPIO | bursts);
    hwl_Trace({0x1703, 0x00FF, bursts, hwl_Qbc()});
    // The early results go to layer 1's call-back from here.
    if (v_hwlsyn_FruDsp3OnPIO != 0) hwlsyn8_2DspResOnSPIFBurstTreatment();
    const u16 block = static_cast<u16>(hw_read32(hwl_FruDsp(2)) & 0x2000);
    v_hwlsyn_FruDsp2Saved = static_cast<u16>(v_hwlsyn_FruDsp2Saved | block);
    hwl_Trace({0x1702, 0x2000, block, hwl_Qbc()});
    if (v_hwlsyn_FruDsp2Saved != 0) hwlsyn8_3DspResOnSPIFBlockTreatment();
    mc_rtk_restore_all_int(sr);
  }
  hwl_Trace({0x0810, hwl_Qbc()});
}

void hwlgpm4_3InterruptQbc(u32 number, u32 entering) {
  const u32 sr = mc_rtk_save_disable_all_int();
  const u16 qbc = hwl_Qbc();
  if (number != HWL_SRC_FINT0) {
    const u32 i = static_cast<u32>(inter_inx) % 200;
    inter_log[i][0] = number;
    inter_log[i][1] = entering;
    inter_log[i][2] = qbc;
    inter_inx = static_cast<s32>((i + 1) % 200);
  } else if (entering == 0) {
    inter_inx = 0;
  }
  mc_rtk_restore_all_int(sr);
  if (v_hwlgpm_HwlInitDone == 0 || number >= 32) return;
  if (number == HWL_SRC_CSL || number == HWL_SRC_PIO || number == HWL_SRC_FINT0 || number == HWL_SRC_FINT1) return;
  const t_TraceInterrupt& e = a_hwlgpm_TraceInterruptTable.rows[number];
  if (e.enabled != 1) return;
  hwltra_IntRecord(static_cast<u16>(e.code | (entering != 0 ? 0x1200 : 0x0E00)), qbc);
}

void hwlgpm4_4InsertDelay(u32 units) {
  const u32 sr = mc_rtk_save_disable_all_int();
  s64 target = static_cast<s64>(hwl_Qbc()) + 4 * static_cast<s64>(units);
  u16 previous = hwl_Qbc();
  for (u32 guard = 0; guard < 1000000; ++guard) {
    const u16 now = hwl_Qbc();
    if (now < previous) {
      const u16 old_current = s_hwlgpm_FrameLen.v_Current;
      shift_frame_lengths();
      target -= 4 * static_cast<s64>(old_current);
    }
    previous = now;
    if (now >= target) break;
    cpu_delay_ns(1000);
  }
  mc_rtk_restore_all_int(sr);
}

void hwlgpm_InitInterruptData() {
  s_hwlgpm_FrameLen = {hw_read16(HWL_TBU_FLR), hw_read16(HWL_TBU_FLR)};
  v_hwl_gpm_CurrentFrameLength = s_hwlgpm_FrameLen.v_Next;
  v_hwlgpm_CurrentRxArfcn = kNone;
  v_hwlgpm_OldRxArfcn = kNone;
  v_hwlgpm_ScClockSwitch = 0;
  inter_inx = 0;
  std::memset(inter_log, 0, sizeof inter_log);
}
