// Single bursts: power and interference measurements, the frequency-correction search, the
// synchronisation burst, normal bursts on one or several slots, and the transmission of
// normal, access and multislot bursts (see hwlayer/hwlsyn_ctrl.h).
//
// A receive control advances the control identifier, writes the window's command words,
// reserves the radio resource and answers a header; its read, two or three frames later,
// finds the result either in the copies FINT1 latched (after FINT1 in the reading frame)
// or directly in the DPRAM (when only the PIO interrupt has signalled it), and converts it.
// Controls run in the frame function (FINT0); the direct read runs with interrupts off from
// the latch check to its end, as the PIO interrupt updates the ready bits.
#include <cstring>

#include "hwl_internal.h"
#include "hwlayer/hwlgpm.h"
#include "hwlayer/hwlrf.h"
#include "hwlayer/hwlsyn.h"
#include "hwlsyn_state.h"
#include "kernel/rtk.h"


namespace {

constexpr s16 kNoGain = -1;  // 0xFFFF
constexpr u16 kSchLateStart = 3521;

u16 window_entry(u32 index) { return p_hwlsyn_WindowNumberTable[index % 16]; }

// ---- common frames ---------------------------------------------------------------------------------
u16 begin_control(u32 n) {
  const u16 id = hwlsyn_NextCtrlId();
  hwl_Trace({static_cast<u16>(0x0F00 + n), id});
  return id;
}

void end_operation(u32 n) {
  hwl_Log(0x100 + n, 1);
  hwl_Trace({static_cast<u16>(0x1100 + n)});
}

// The burst's resource in the RF sequencer: its lists and register words in the next frame;
// the gain reference of a reception.
s16 reserve(u32 kind, t_hwlsyn_CtrlRfRx* rx, u8 window, const u8* rx_mask = nullptr) {
  const t_hwlrf_FmwParam param{rx_mask, nullptr, nullptr, nullptr, nullptr, 0, window, 0};
  s16 gain = 0;
  hwlrf2_0PutResource(kind, rx, nullptr, &param, &gain);
  return gain;
}
void reserve(u32 kind, t_hwlsyn_CtrlRfTx* tx) {
  const t_hwlrf_FmwParam param{nullptr, nullptr, nullptr, nullptr, nullptr, 0, 2, 0};
  hwlrf2_0PutResource(kind, nullptr, tx, &param, nullptr);
}

void header(t_hwlsyn_CtrlHeaderOutput* h, u16 id, s16 gain, u8 window, u8 delay) {
  h->v_CtrlId = id;
  h->v_AgcRef = gain;
  h->v_RxWinNumber = window;
  h->v_ResultDelay = delay;
}

// A read's check of its window: where the result is, or false after the error report.
struct ReadFrame {
  bool latched;
  u32 saved_status;  // interrupts to restore at the end of a direct read
};

bool wrong_window(u16 bits, u8 window, u32 code) {
  hwl_Trace({0x2959, bits});
  hwl_Trace({0x2958, window});
  hwl_Fatal(code);
  return false;
}

bool begin_read(u32 n, u16 id, u8 window, bool check, u32 latched_code, u32 direct_code, ReadFrame* f) {
  hwl_Trace({static_cast<u16>(0x0F00 + n), id});
  f->saved_status = mc_rtk_save_disable_all_int();
  hwl_Trace({0x29A8, v_hwlsyn_LatchDone});
  const u16 bit = static_cast<u16>(1u << (window & 7));
  if (v_hwlsyn_LatchDone != 0) {
    f->latched = true;
    mc_rtk_restore_all_int(f->saved_status);
    if (!check) return true;
    if ((v_hwlsyn_FruDsp3Saved & bit) == 0) return wrong_window(v_hwlsyn_FruDsp3Saved, window, latched_code);
    v_hwlsyn_FruDsp3Saved = static_cast<u16>(v_hwlsyn_FruDsp3Saved & ~bit);
    return true;
  }
  f->latched = false;
  if (!check) return true;
  if ((v_hwlsyn_FruDsp3OnPIO & bit) == 0) {
    mc_rtk_restore_all_int(f->saved_status);
    return wrong_window(v_hwlsyn_FruDsp3OnPIO, window, direct_code);
  }
  v_hwlsyn_FruDsp3OnPIO = static_cast<u16>(v_hwlsyn_FruDsp3OnPIO & ~bit);
  hw_write32(hwl_FruDsp(3), static_cast<u16>(~bit));
  hwl_Trace({0x1783, bit, hwl_Qbc()});
  return true;
}

void end_read(u32 n, const ReadFrame& f) {
  if (!f.latched) mc_rtk_restore_all_int(f.saved_status);
  end_operation(n);
}

s16 power_of(s16 reference, s16 raw) {
  const s16 power = static_cast<s16>(reference + raw / 4);
  hwl_Trace({0x2925, static_cast<u16>(power / 2)});
  return power;
}

// ---- channel classification ------------------------------------------------------------------------
struct Harmonics {
  u8 band;
  u8 count;
  u16 channels[6];
};
constexpr Harmonics kHarmonics[] = {
    {1, 3, {5, 70, 92}},
    {2, 1, {964}},
    {4, 6, {521, 586, 651, 716, 781, 846}},
    {8, 5, {546, 611, 676, 741, 806}},
    {16, 2, {137, 202}},
};
constexpr u8 kDeepRowOfBand[] = {1, 2, 4, 8, 16};

struct Class {
  bool known;
  bool harmonic;
  bool deep;
  bool channel92;
};

Class classify(u8 band, u16 arfcn, u32 error_code) {
  Class c{};
  if (band == 2 && arfcn <= 124) band = 1;
  if (band == 8) arfcn = static_cast<u16>(arfcn & 0x7FFF);
  u32 row = HWLSYN_DEEP_ROWS;
  for (u32 r = 0; r < HWLSYN_DEEP_ROWS; ++r) {
    if (kDeepRowOfBand[r] == band) row = r;
  }
  if (row == HWLSYN_DEEP_ROWS) {
    hwl_Trace({0x2958, band});
    hwl_Fatal(error_code);
    return c;
  }
  c.known = true;
  const Harmonics& h = kHarmonics[row];
  for (u32 i = 0; i < h.count; ++i) c.harmonic = c.harmonic || h.channels[i] == arfcn;
  c.channel92 = band == 1 && arfcn == 92;
  for (u32 i = 0; i < HWLSYN_DEEP_ENTRIES && hwlsyn_deep_channel_table[row][i] != 0xFFFF; ++i) {
    c.deep = c.deep || hwlsyn_deep_channel_table[row][i] == arfcn;
  }
  return c;
}

// ---- the synchronisation burst's words -------------------------------------------------------------
template <typename Out>
void read_sch(Out* p) {
  v_hwlsyn_SecondSbProcessing = 0;
  const u16 s = hwl_DpramRead(0x138);
  const u16 d0 = hwl_DpramRead(0x13A);
  const u16 d1 = hwl_DpramRead(0x13C);
  p->v_Toi = static_cast<s16>(static_cast<s16>(hwl_DpramRead(0xF6)) - 46);
  p->v_Foi = static_cast<s16>(hwl_DpramRead(0xF8));
  p->v_Snr = hwl_DpramRead(0xFA);
  if ((s & 1u) != 0) {
    p->v_ErrorFlag = 1;
    p->v_Bsic = 0xFF;
    p->v_T1 = 0xFFFF;
    p->v_T2 = 0xFF;
    p->v_T3P = 0xFF;
  } else {
    p->v_ErrorFlag = 0;
    p->v_Bsic = static_cast<u8>((d0 >> 2) & 0x3F);
    p->v_T1 = static_cast<u16>((d0 & 3u) << 9 | ((d0 >> 8) & 0xFFu) << 1 | ((d1 >> 7) & 1u));
    p->v_T2 = static_cast<u8>((d1 >> 2) & 0x1F);
    p->v_T3P = static_cast<u8>((d1 & 3u) << 1 | ((d1 >> 8) & 1u));
  }
  hw_write32(hwl_FruDsp(1), static_cast<u16>(~1u));
  hwl_Trace({0x1781, 0x0001, hwl_Qbc()});
}

bool sch_ready() { return (hw_read32(hwl_FruDsp(1)) & 1u) != 0; }

// The frequency-correction result: false when the DSP has not found one yet.
template <typename Out>
void read_fch(Out* p, u8 window) {
  const u16 flag = static_cast<u16>(hw_read32(hwl_FruDsp(2)) & 0x0002);
  hwl_Trace({0x1702, 0x0002, flag, hwl_Qbc()});
  p->v_FbFound = false;
  p->v_FbToi = 0xFFFF;
  p->v_Foi = -1;
  p->v_FbQuality = 0xFFFF;
  if (flag == 0) return;
  const u16 t = hwl_DpramRead(0xEE);
  const s16 f = static_cast<s16>(hwl_DpramRead(0xF0));
  const u16 q = hwl_DpramRead(0xF2);
  if (q != 0) {
    p->v_FbFound = true;
    p->v_FbToi = static_cast<u16>(t >= 34 ? t - 34 : 0);
    p->v_Foi = f;
    p->v_FbQuality = q;
  }
  hw_write32(hwl_FruDsp(2), static_cast<u16>(~0x0002u));
  hwl_Trace({0x1782, 0x0002, hwl_Qbc()});
  if (v_hwlsyn_SchImmediate == 0) v_hwlsyn_FruDsp3Saved = static_cast<u16>(v_hwlsyn_FruDsp3Saved & ~(1u << window));
}

void rx_command(u8 window, u16 value) {
  if (window < 2) hwl_DpramWrite(0x14 + 2u * window, value);
}

}  // namespace

// ---- power and interference ------------------------------------------------------------------------
void hwlsyn2_0CtrlPowerMeasure(t_hwlsyn_CtrlPowerMeasure* p) {
  const u16 id = begin_control(0);
  // At most eight per frame, windows 7 down to 0.
  const u8 window = static_cast<u8>(window_entry(8 + (v_hwlsyn_PwrRequestNumber & 7u)));
  ++v_hwlsyn_PwrRequestNumber;
  if (window < 2) rx_command(window, static_cast<u16>(hwl_DpramPeek(0x14 + 2u * window) & ~0xFu));
  const s16 gain = reserve(HWLRF_RX_PWR, &p->s_RfRx, window);
  header(&p->s_Header, id, gain, window, 2);
  end_operation(0);
}

void hwlsyn2_1ReadPowerMeasure(t_hwlsyn_ReadPowerMeasure* p) {
  ReadFrame f{};
  const u8 w = static_cast<u8>(p->v_RxWinNumber & 7);
  if (!begin_read(1, p->v_CtrlId, w, true, 0xEA020101, 0xEA020101, &f)) return;
  const s16 raw = f.latched ? a_hwlsyn_DpramSavedPower[w] : static_cast<s16>(hwl_DpramRead(0xDC + 2u * w));
  p->v_Power = power_of(p->v_AgcRef, raw);
  end_read(1, f);
}

void hwlsyn2_2CtrlInterferenceMeasure(t_hwlsyn_CtrlInterferenceMeasure* p) {
  const u16 id = begin_control(2);
  rx_command(0, static_cast<u16>((hwl_DpramPeek(0x14) & ~0xFu) | 4u));
  u8 mask[4];
  for (u32 i = 0; i < 4; ++i) mask[i] = i < p->v_NbSlots ? 0xFF : 0;
  const s16 gain = reserve(HWLRF_RX_INTERF, &p->s_RfRx, 0, mask);
  header(&p->s_Header, id, gain, 0, 2);
  end_operation(2);
}

void hwlsyn2_3ReadInterferenceMeasure(t_hwlsyn_ReadInterferenceMeasure* p) {
  ReadFrame f{};
  if (!begin_read(3, p->v_CtrlId, 0, true, 0xEA020301, 0xEA020301, &f)) return;
  for (s16& v : p->a_PowerInterference) v = -1;
  for (u32 i = 0; i < p->v_NbSlots && i < 4; ++i) p->a_PowerInterference[i] = power_of(p->v_AgcRef, a_hwlsyn_DpramSavedPower[i]);
  end_read(3, f);
}

// ---- frequency correction and synchronisation ------------------------------------------------------
void hwlsyn2_4CtrlStartSearchFch(t_hwlsyn_CtrlStartSearchFch* p) {
  const u16 id = begin_control(4);
  v_hwlsyn_SchImmediate = p->v_SchImmediate;
  hwl_DpramWrite(0x16, static_cast<u16>((hwl_DpramPeek(0x16) & ~0xFu) | (p->v_SchImmediate != 0 ? 5u : 1u)));
  if (p->v_SearchWideBand == 0) {
    hwl_DpramWrite(0xD8, static_cast<u16>(hwl_DpramPeek(0xD8) & ~0x400u));
  } else if (p->v_SearchWideBand == 1) {
    hwl_DpramWrite(0xD8, static_cast<u16>(hwl_DpramPeek(0xD8) | 0x400u));
  } else {
    hwl_Trace({0x2958, p->v_SearchWideBand});
    hwl_Fatal(0xEA020401);
    return;
  }
  (void)reserve(HWLRF_FCH_START, &p->s_RfRx, 1);
  header(&p->s_Header, id, kNoGain, 1, 2);
  end_operation(4);
}

void hwlsyn2_5CtrlStopSearchFch(t_hwlsyn_CtrlStopSearchFch* p) {
  const u16 id = begin_control(5);
  (void)reserve(HWLRF_FCH_STOP, &p->s_RfRx, 1);
  header(&p->s_Header, id, kNoGain, 1, 2);
  end_operation(5);
}

void hwlsyn2_6ReadFchSearch(t_hwlsyn_ReadFchSearch* p) {
  ReadFrame f{};
  if (!begin_read(6, p->v_CtrlId, p->v_RxWinNumber, false, 0, 0, &f)) return;
  read_fch(p, static_cast<u8>(p->v_RxWinNumber & 7));
  end_read(6, f);
}

void hwlsyn2_7CtrlRxSch(t_hwlsyn_CtrlRxSch* p) {
  const u16 id = begin_control(7);
  const bool late = p->s_RfRx.v_Start > kSchLateStart;
  u16 command = 2;
  if (p->v_SecondSbProcessing) {
    command = 6;
    v_hwlsyn_SecondSbProcessing = 1;
  }
  hwl_DpramWrite(0x16, static_cast<u16>((hwl_DpramPeek(0x16) & ~0xFu) | command));
  (void)reserve(late && v_hwlsyn_ChannelCodecMode == 1 ? HWLRF_RX_SCH_LATE : HWLRF_RX_SCH, &p->s_RfRx, 1);
  header(&p->s_Header, id, kNoGain, 1, late && v_hwlsyn_ChannelCodecMode != 0 ? 3 : 2);
  end_operation(7);
}

void hwlsyn2_8ReadRxSch(t_hwlsyn_ReadRxSch* p) {
  ReadFrame f{};
  const u8 w = static_cast<u8>(p->v_RxWinNumber & 7);
  if (!begin_read(8, p->v_CtrlId, w, true, 0xEA020801, 0xEA020803, &f)) return;
  if (sch_ready()) {
    read_sch(p);
  } else if (v_hwlsyn_SecondSbProcessing != 0) {
    if (!f.latched) mc_rtk_restore_all_int(f.saved_status);
    hwl_Fatal(f.latched ? 0xEA020802 : 0xEA020804);
    return;
  }
  end_read(8, f);
}

void hwlsyn2_10ReadFchStop(t_hwlsyn_ReadFchStop* p) {
  ReadFrame f{};
  const u8 w = static_cast<u8>(p->v_RxWinNumber & 7);
  if (!begin_read(10, p->v_CtrlId, w, true, 0xEA020A01, 0xEA020A01, &f)) return;
  read_fch(p, w);
  if (v_hwlsyn_SchImmediate != 0) {
    if (sch_ready()) {
      read_sch(p);
    } else {
      p->v_ErrorFlag = 2;
      p->v_Bsic = 0xFF;
      p->v_T1 = 0xFFFF;
      p->v_T2 = 0xFF;
      p->v_T3P = 0xFF;
      p->v_Snr = 0xFFFF;
      p->v_Toi = -1;
    }
  }
  end_read(10, f);
}

// ---- normal bursts ------------------------------------------------------------------------------------
void hwlsyn2_11CtrlRxNormalBurst(t_hwlsyn_CtrlRxNormalBurst* p) {
  const u16 id = begin_control(11);
  u8 window = 0;
  if (p->v_NormalBurstType == 1) {
    window = static_cast<u8>(window_entry(3u + v_hwlsyn_CchBurstRequestNumber));
    ++v_hwlsyn_CchBurstRequestNumber;
  } else {
    window = static_cast<u8>(window_entry(2u + (p->v_NormalBurstType & 0x3Fu)));
  }
  window &= 7;
  a_hwlsyn_CCHBurstStart[window] = p->s_RfRx.v_Start;
  const Class c = classify(p->s_RfRx.v_FreqBand, p->s_RfRx.v_Arfcn, 0xEA020B01);
  if (p->v_NormalBurstType == 4) v_hwlgpm_CurrentRxArfcn = c.deep ? 5 : 0xFFFF;
  if (window < 2) {
    const u16 cmd = hwl_DpramPeek(0x14 + 2u * window);
    u16 value = static_cast<u16>((cmd & 0xF0F0u) + 3);
    if (c.channel92) {
      value = static_cast<u16>((cmd & 0xF8F0u) | 0x1803u);
    } else if (c.harmonic) {
      value = static_cast<u16>((cmd & 0xE8F0u) | 0x0803u);
    }
    rx_command(window, value);
  }
  const s16 gain = reserve(HWLRF_RX_NB, &p->s_RfRx, window);
  if (window < 2) hwl_DpramWrite(0xD4 + 2u * window, static_cast<u16>(gain));
  header(&p->s_Header, id, gain, window, 2);
  end_operation(11);
}

void hwlsyn2_12CtrlMultiRx(t_hwlsyn_CtrlMultiRx* p) {
  const u16 id = begin_control(12);
  const bool egprs = v_hwlsyn_ChannelType == 24;
  const u16 k = egprs ? 7 : 3;
  const Class c = classify(p->s_RfRx.v_FreqBand, p->s_RfRx.v_Arfcn, 0xEA020C01);
  v_hwlgpm_CurrentRxArfcn = c.deep ? 5 : 0xFFFF;
  const u16 cmd = hwl_DpramPeek(0x14);
  u16 value = static_cast<u16>((cmd & 0xF7F0u) | k);
  if (c.channel92) {
    value = static_cast<u16>((cmd & 0xFFF0u) | k | 0x1800u);
  } else if (c.harmonic) {
    value = static_cast<u16>((((cmd & 0xFFF0u) | k) & 0xE7FFu) + 0x0800u);
  }
  rx_command(0, value);
  const s16 gain = reserve(egprs ? HWLRF_RX_MULTI_EGPRS : HWLRF_RX_MULTI_GPRS, &p->s_RfRx, 0, a_hwlsyn_TsMaskRx);
  hwl_DpramWrite(0xD4, static_cast<u16>(gain));
  header(&p->s_Header, id, gain, 0, 2);
  end_operation(12);
}

void hwlsyn2_13ReadRxNormalBurst(t_hwlsyn_ReadRxNormalBurst* p) {
  ReadFrame f{};
  const u8 w = p->v_RxWinNumber != 0 ? 1 : 0;
  // Several bursts of a multislot reception share window 0's ready bit: the first read of
  // the frame takes it.
  const bool check = w != 0 || v_hwlsyn_RxBurstCounter == 0;
  if (!begin_read(13, p->v_CtrlId, w, check, 0xEA020D01, 0xEA020D01, &f)) return;
  s16 words[6];
  if (f.latched) {
    // Window 1's result is the group at DPRAM 0x12C, the fifth latched group.
    u32 group = 4;
    if (w == 0) {
      group = a_hwlsyn_RxBurstIndex[v_hwlsyn_RxBurstCounter % 8] & 3u;
      if (v_hwlsyn_RxBurstCounter < 8) ++v_hwlsyn_RxBurstCounter;
    }
    std::memcpy(words, &a_hwlsyn_DpramSavedNb[6 * group], sizeof words);
  } else {
    const u32 base = w != 0 ? 0x12C : 0xFC;
    for (u32 i = 0; i < 6; ++i) words[i] = static_cast<s16>(hwl_DpramRead(base + 2 * i));
  }
  p->v_Power = power_of(p->v_AgcRef, words[0]);
  p->v_Toi = static_cast<s16>(words[1] - 12);
  p->v_Foi = words[2];
  p->v_Snr = static_cast<u16>(words[3]);
  p->v_FoiRe = words[4];
  p->v_FoiIm = words[5];
  end_read(13, f);
}

// ---- transmission -------------------------------------------------------------------------------------
void hwlsyn2_14CtrlTxNormalBurst(t_hwlsyn_CtrlTxNormalBurst* p) {
  hwl_Trace({0x0D0C});
  hwl_DpramWrite(0x18, static_cast<u16>((hwl_DpramPeek(0x18) & 0xFF01u) | 1u));
  reserve(HWLRF_TX_NB, &p->s_RfTx);
  a_hwlsyn_TxAlloc[0] = 1;
  s_hwlsyn_RampData.v_Arfcn = p->s_RfTx.v_Arfcn;
  end_operation(12);
}

void hwlsyn2_15CtrlTxAccessBurst(t_hwlsyn_CtrlTxAccessBurst* p) {
  hwl_Trace({0x0D0D});
  if ((hwl_DpramPeek(0xDA) & 0x10u) == 0) {
    const u16 sc2 = static_cast<u16>(hw_read32(hwl_FruSc(2)));
    hwl_Trace({0x1602, 0x0001, static_cast<u16>(sc2 & 1u), hwl_Qbc()});
    if ((sc2 & 1u) != 0) {
      // The DSP has not taken the previous access burst: its words stay as they are.
      hwl_Trace({0x2958, sc2});
      hwl_Fatal(0xEA020F01);
      return;
    }
  }
  hwl_DpramWrite(0x18, static_cast<u16>((hwl_DpramPeek(0x18) & 0xFF00u) | 31u));
  hwl_DpramWrite(0x404, p->v_RachData);
  hwl_DpramWrite(0x402, static_cast<u16>((p->v_Bsic & 0x3Fu) | p->v_AccessType | static_cast<u32>(p->v_Tsc) << 7));
  reserve(HWLRF_TX_AB, &p->s_RfTx);
  hw_write32(hwl_FruSc(2), 1);
  hwl_Trace({0x16C2, 0x0001, hwl_Qbc()});
  a_hwlsyn_TxAlloc[0] = 3;
  v_hwlsyn_TxAbProgrammed = 1;
  s_hwlsyn_RampData.v_Arfcn = p->s_RfTx.v_Arfcn;
  end_operation(13);
}

void hwlsyn2_16CtrlMultiTx(t_hwlsyn_CtrlMultiTx* p) {
  hwl_Trace({0x0D0E});
  v_hwlsyn_MultiTxProgrammed = 1;
  if (v_hwlsyn_TxAllocWaitUsfResults == 0) std::memcpy(a_hwlsyn_TxAlloc, a_hwlsyn_TxAllocGprs, sizeof a_hwlsyn_TxAlloc);
  for (u32 i = 0; i < 8; ++i) hwl_DpramWrite(0x1C + 2 * i, a_hwlsyn_GprsTxMod[i]);
  const t_hwlrf_FmwParam param{nullptr,         a_hwlsyn_TsMaskTxGmsk, a_hwlsyn_TsMaskTxAb, a_hwlsyn_TsMaskTx8Psk,
                               s_hwlsyn_RampData.a_Pcl, p->v_TimingAdvance, 2, 0};
  hwlrf2_0PutResource(HWLRF_TX_MULTI, nullptr, &p->s_RfTx, &param, nullptr);
  s_hwlsyn_RampData.v_Arfcn = p->s_RfTx.v_Arfcn;
  s_hwlsyn_RampData.v_TimingAdvance = p->v_TimingAdvance;
  end_operation(14);
}
