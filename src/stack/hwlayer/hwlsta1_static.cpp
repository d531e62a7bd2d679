// Static radio control for the factory's test tools (see hwlayer/hwlsta.h).
//
// A frame is walked from slot 0; each kind's handler returns the index of the next slot it
// did not take (a multislot kind takes all its slots). Receptions report their control
// header with the slot's return identifier to the test module, once per slot. Receptions
// of the DC-offset kinds (1 to 4) put the DSP into its DC-offset measurement first; every
// other reception takes it out again. The fixed-gain kinds (3, 4, 6, 8, 10) are the burst
// controls with the window of entry 6 of the test window table and the fixed-gain
// resources, whose gain comes from the slot's fixed attenuation.
#include <cstring>

#include "hwl_internal.h"
#include "hwlayer/hwlaud.h"
#include "hwlayer/hwlcsl.h"
#include "hwlayer/hwlrf.h"
#include "hwlayer/hwlsta.h"
#include "hwlsyn_state.h"

u16 v_hwlsta_TxRandom_Gmsk = 0;
u16 v_hwlsta_TxRandom_8psk = 0;

namespace {

constexpr u32 kErrType = 0xF1021001;
constexpr u32 kErrRxSlot = 0xF1020701;
constexpr u32 kErrTxSlotSingle = 0xF1020702;
constexpr u32 kErrTxSlotMulti = 0xF1020703;
constexpr u32 kErrAllocType = 0xF1020705;
constexpr u32 kErrPattern = 0xF1020B01;
constexpr u32 kErrTscAlloc = 0xF1020D01;
constexpr u32 kErrTscFirst = 0xF1020D02;
constexpr u32 kErrNoTscAlloc = 0xF1020E01;
constexpr u32 kErrNoTscFirst = 0xF1020E02;
constexpr u32 kErrPowerType = 0xF1020F01;
constexpr u32 kErrContinuousOff = 0xF1030001;
constexpr u32 kErrContinuousOn = 0xF1030002;
constexpr u32 kErrBbiDirection = 0xF1040201;
constexpr u32 kErrIcTarget = 0xF1040501;
constexpr u32 kErrExpectTwice = 0xF1050001;

// The test window table (entry 6 the window of the single and fixed-gain receptions).
// Sixteen entries, as the burst control indexes its table modulo 16.
constexpr u8 a_hwlsta_WindowNumberTableMode51[16] = {1, 1, 0, 1, 0, 0, 0, 0, 7, 6, 5, 4, 3, 2, 1, 0};

t_hwlsta_TatExpectFunction p_hwlsta_CurrentMcTatExpect = nullptr;
t_hwlsta_TatExpectFunction p_hwlsta_OldMcTatExpect = nullptr;
t_hwlsta_RegisterDone p_hwlsta_ReadBbiRegisterWhenDone = nullptr;
t_hwlsta_RegisterDone p_hwlsta_WriteIcRegisterWhenDone = nullptr;
t_hwlsyn_CtrlTsAllocation s_hwlsta_CtrlTsAllocation{};
u8 v_hwlsta_GprsMode = 0;
u8 v_hwlsta_SetGprsMode = 0;
u8 v_hwlsta_TxRandom_Nb = 0;
t_hwlcsl_IORB s_hwlsta_IORB{};
u32 v_hwlsta_CslWord = 0;
u8 v_hwlsta_RxRadioDebugMode = 0;  // the DSP's DC-offset measurement is on

// DPRAM byte offset of a slot's uplink pattern area (30 words).
u32 pattern_area(u32 slot) { return 0x408 + 82 * slot; }

void report(const t_hwlsyn_CtrlHeaderOutput& header, u16 id) {
  if (p_hwlsta_CurrentMcTatExpect == nullptr) return;
  const t_hwlsta_TATExpect e{header, id};
  p_hwlsta_CurrentMcTatExpect(&e);
}

t_hwlsyn_CtrlRfRx rf_rx(const t_hwlsta_RxParam& p) { return t_hwlsyn_CtrlRfRx{p.v_Start, p.v_Arfcn, p.v_Agc, p.v_FreqBand, 0}; }

void gprs_mode(bool on) {
  if (on) {
    v_hwlsyn_ChannelType = 24;
    hwl_DpramWrite(0x30, static_cast<u16>((hwl_DpramPeek(0x30) & 0xFF00u) | 0x18u));
    hwl_DpramWrite(0x1A, 1);
    v_hwlsta_SetGprsMode = 1;
  } else {
    hwl_DpramWrite(0x1A, static_cast<u16>(hwl_DpramPeek(0x1A) & ~1u));
    v_hwlsta_SetGprsMode = 0;
  }
}

bool is_rx_multi(u16 t) { return t == 2 || t == 4 || t == 9 || t == 10; }
bool is_tx_single(u16 t) { return t == 11 || t == 13 || t == 15; }
bool is_tx_multi(u16 t) { return t == 12 || t == 14 || t == 16; }

// The packet allocation of the frame's slots.
bool update_allocation(const t_hwlsta_TypeRadioResource* frame) {
  t_hwlsyn_CtrlTsAllocation a{};
  t_hwlsyn_CtrlSetTxType types{};
  v_hwlsta_GprsMode = 0;
  bool any_tx = false;
  for (u32 i = 0; i < HWLSTA_SLOTS; ++i) {
    const u16 t = frame[i].v_TypeResource;
    if (is_rx_multi(t)) {
      if (i > 3) {
        hwl_Fatal(kErrRxSlot);
        return false;
      }
      a.a_RxAlloc[i] = 1;
      v_hwlsta_GprsMode = 1;
    } else if (is_tx_single(t) || is_tx_multi(t)) {
      if (i < 3) {
        hwl_Fatal(is_tx_single(t) ? kErrTxSlotSingle : kErrTxSlotMulti);
        return false;
      }
      const u32 slot = i - 3;
      if (slot > 3) continue;
      const bool access = t == 15 || t == 16;
      a.a_TxAlloc[slot] = access ? 0x11 : 1;
      types.s_Input.a_TxType[slot] = access ? 3 : frame[i].s_hwlsta_RadioResource.s_Tx.v_MultiTxModulation == 2 ? 2 : 1;
      any_tx = true;
    } else if (t > 17) {
      hwl_Fatal(kErrAllocType);
      return false;
    }
  }
  if (any_tx) hwlsyn5_5CtrlSetTxType(&types);
  s_hwlsta_CtrlTsAllocation = a;
  hwlsyn3_11CtrlTsAllocation(&s_hwlsta_CtrlTsAllocation);
  t_hwlsyn_ReadTsAllocation read{};
  hwlsyn3_12ReadTsAllocation(&read);
  return true;
}

u32 rx_single(const t_hwlsta_TypeRadioResource* f, u32 i) {
  if (v_hwlsta_SetGprsMode != 0) gprs_mode(false);
  t_hwlsyn_CtrlRxNormalBurst c{};
  c.s_RfRx = rf_rx(f[i].s_hwlsta_RadioResource.s_Rx);
  c.v_NormalBurstType = 4;
  hwlsyn2_11CtrlRxNormalBurst(&c);
  report(c.s_Header, f[i].v_ReturnId);
  return i + 1;
}

u32 rx_multi(const t_hwlsta_TypeRadioResource* f, u32 i) {
  if (v_hwlsta_SetGprsMode == 0) gprs_mode(true);
  t_hwlsyn_CtrlMultiRx c{};
  c.s_RfRx = rf_rx(f[i].s_hwlsta_RadioResource.s_Rx);
  hwlsyn2_12CtrlMultiRx(&c);
  u32 j = i;
  while (j < 4 && f[j].v_TypeResource == f[i].v_TypeResource) report(c.s_Header, f[j++].v_ReturnId);
  return j;
}

u32 power(const t_hwlsta_TypeRadioResource* f, u32 i) {
  t_hwlsyn_CtrlPowerMeasure c{};
  c.s_RfRx = rf_rx(f[i].s_hwlsta_RadioResource.s_Rx);
  hwlsyn2_0CtrlPowerMeasure(&c);
  report(c.s_Header, f[i].v_ReturnId);
  return i + 1;
}

u32 interference(const t_hwlsta_TypeRadioResource* f, u32 i) {
  u32 j = i;
  while (j < HWLSTA_SLOTS && f[j].v_TypeResource == 17) ++j;
  t_hwlsyn_CtrlInterferenceMeasure c{};
  c.s_RfRx = rf_rx(f[i].s_hwlsta_RadioResource.s_Rx);
  c.v_NbSlots = static_cast<u8>(j - i);
  hwlsyn2_2CtrlInterferenceMeasure(&c);
  report(c.s_Header, f[i].v_ReturnId);
  return j;
}

// ---- fixed gain --------------------------------------------------------------------------------
// A fixed-gain reception: as the burst control of the same kind (its trace numbers, control
// identifier and header), in the window of entry 6 of the test window table, with the
// receive command word of a single burst ((old and 0xF0F0) or 3) or of a multislot one
// ((old and 0xF7F0) or 7), bit 11 on channel 5, and the fixed-gain resource.
void fixed_gain(t_hwlsyn_CtrlHeaderOutput* h, const t_hwlsta_RxParam& p, u32 control, u32 kind, bool multi) {
  const u16 id = hwlsyn_NextCtrlId();
  hwl_Trace({static_cast<u16>(0x0F00 + control), id});
  const u8 window = static_cast<u8>(p_hwlsyn_WindowNumberTable[6] & 7u);
  if (window < 2) {
    const u16 cmd = hwl_DpramPeek(0x14 + 2u * window);
    u16 value = multi ? static_cast<u16>((cmd & 0xF7F0u) | 7u) : static_cast<u16>((cmd & 0xF0F0u) | 3u);
    if (p.v_Arfcn == 5) value = static_cast<u16>(value | 0x800u);
    hwl_DpramWrite(0x14 + 2u * window, value);
  }
  t_hwlsyn_CtrlRfRx rf = rf_rx(p);
  const t_hwlrf_FmwParam param{multi ? a_hwlsyn_TsMaskRx : nullptr, nullptr, nullptr, nullptr, nullptr, 0, window,
                               static_cast<u8>(p.v_FixedAttenuation)};
  s16 gain = 0;
  hwlrf2_0PutResource(kind, &rf, nullptr, &param, &gain);
  *h = t_hwlsyn_CtrlHeaderOutput{id, gain, window, 2};
  hwl_Log(0x100 + control, 1);
  hwl_Trace({static_cast<u16>(0x1100 + control)});
}

// The sequencer's fixed-gain kinds: a power measurement's, a normal burst's.
constexpr u32 kRxFixedPower = HWLRF_RX_FIXED;
constexpr u32 kRxFixedNormal = HWLRF_RX_FIXED + 1;

void hwlsta2_0CtrlNormalBurstFixedAgc(t_hwlsyn_CtrlHeaderOutput* h, const t_hwlsta_RxParam& p) {
  fixed_gain(h, p, 11, kRxFixedNormal, false);
}
void hwlsta2_1CtrlMultiRxFixedAgc(t_hwlsyn_CtrlHeaderOutput* h, const t_hwlsta_RxParam& p) {
  fixed_gain(h, p, 12, HWLRF_RX_MULTI_FIXED, true);
}
void hwlsta2_5CtrlPowerMeasureFixedAgc(t_hwlsyn_CtrlHeaderOutput* h, const t_hwlsta_RxParam& p) {
  fixed_gain(h, p, 0, kRxFixedPower, false);
}

u32 rx_single_fixed(const t_hwlsta_TypeRadioResource* f, u32 i) {
  if (v_hwlsta_SetGprsMode != 0) gprs_mode(false);
  t_hwlsyn_CtrlHeaderOutput h{};
  hwlsta2_0CtrlNormalBurstFixedAgc(&h, f[i].s_hwlsta_RadioResource.s_Rx);
  report(h, f[i].v_ReturnId);
  return i + 1;
}

u32 rx_multi_fixed(const t_hwlsta_TypeRadioResource* f, u32 i) {
  if (v_hwlsta_SetGprsMode == 0) gprs_mode(true);
  t_hwlsyn_CtrlHeaderOutput h{};
  hwlsta2_1CtrlMultiRxFixedAgc(&h, f[i].s_hwlsta_RadioResource.s_Rx);
  u32 j = i;
  while (j < 4 && f[j].v_TypeResource == f[i].v_TypeResource) report(h, f[j++].v_ReturnId);
  return j;
}

u32 power_fixed(const t_hwlsta_TypeRadioResource* f, u32 i) {
  t_hwlsyn_CtrlHeaderOutput h{};
  hwlsta2_5CtrlPowerMeasureFixedAgc(&h, f[i].s_hwlsta_RadioResource.s_Rx);
  report(h, f[i].v_ReturnId);
  return i + 1;
}

// The receive kinds of a frame: whether the DSP measures its DC offset for them, and the
// handler.
struct t_hwlsta_RxKind {
  u16 v_Type;
  u8 v_DcOffset;
  u32 (*p_Handler)(const t_hwlsta_TypeRadioResource* f, u32 i);
};
constexpr t_hwlsta_RxKind a_hwlsta_RxKinds[] = {
    {1, 1, rx_single},       {2, 1, rx_multi}, {3, 1, rx_single_fixed}, {4, 1, rx_multi_fixed},
    {5, 0, power},           {6, 0, power_fixed}, {7, 0, rx_single},    {8, 0, rx_single_fixed},
    {9, 0, rx_multi},        {10, 0, rx_multi_fixed}, {17, 0, interference},
};

u32 receive(const t_hwlsta_TypeRadioResource* f, u32 i, const t_hwlsta_RxKind& k) {
  if (k.v_DcOffset != 0) {
    hwlsta2_18SetDcOffsetMode(&f[i].s_hwlsta_RadioResource.s_Rx);
  } else {
    hwlsta2_19ResetDcOffsetMode();
  }
  return k.p_Handler(f, i);
}

void write_area(u32 slot, const u16* words, u32 count) {
  for (u32 k = 0; k < 30; ++k) hwl_DpramPoke(pattern_area(slot) + 2 * k, k < count ? words[k] : 0);
}

void access_pattern(u32 slot) {
  const u16 c = v_hwlsta_TxRandom_Nb;
  v_hwlsta_TxRandom_Nb = static_cast<u8>(c + 1);
  u16 w[8] = {static_cast<u16>((255 - c) << 8 | c), static_cast<u16>(c << 8 | (255 - c)), static_cast<u16>(~c & 0xF), 0, 0, 0, 0, 32};
  write_area(slot, w, 8);
}

// Transmission: the patterns of the allocated slots, then the single or multislot burst.
u32 transmit(const t_hwlsta_TypeRadioResource* f, u32 i, bool tsc) {
  const u16 t = f[i].v_TypeResource;
  const bool expected = tsc ? (t == 11 || t == 12 || t == 15 || t == 16) : (t == 13 || t == 14);
  if (!expected) {
    hwl_Fatal(tsc ? kErrTscFirst : kErrNoTscFirst);
    return HWLSTA_SLOTS;
  }
  hwl_DpramWrite(0xDA, static_cast<u16>(hwl_DpramPeek(0xDA) | (tsc ? 0x10u : 0x01u)));
  u16 access_slots = 0, pattern_slots = 0;
  for (u32 s = 0; s < 4; ++s) {
    const u8 a = s_hwlsta_CtrlTsAllocation.a_TxAlloc[s];
    if (a != 0 && a != 1 && a != 0x11) {
      hwl_Fatal(tsc ? kErrTscAlloc : kErrNoTscAlloc);
      return HWLSTA_SLOTS;
    }
    if (a == 0) continue;
    const t_hwlsta_TxParam& p = f[3 + s].s_hwlsta_RadioResource.s_Tx;
    if (a == 0x11) {
      access_pattern(s);
      access_slots = static_cast<u16>(access_slots | 1u << s);
    } else {
      hwlsta2_11WriteTxTscData(s, p.v_TxDataType, p.v_MultiTxModulation == 2);
      pattern_slots = static_cast<u16>(pattern_slots | 1u << s);
    }
  }
  const t_hwlsta_TxParam& p = f[i].s_hwlsta_RadioResource.s_Tx;
  t_hwlsyn_CtrlRfTx rf{static_cast<u16>(p.v_Start - 4u * p.v_TimingAdvance), p.v_Arfcn, p.v_FreqBand};
  if (t == 11 || t == 13) {
    if (v_hwlsta_SetGprsMode != 0) gprs_mode(false);
    t_hwlsyn_CtrlTxNormalBurst c{rf};
    hwlsyn2_14CtrlTxNormalBurst(&c);
  } else if (t == 15) {
    if (v_hwlsta_SetGprsMode != 0) gprs_mode(false);
    t_hwlsyn_CtrlTxAccessBurst c{rf, 0, 0, 0, 0};
    hwlsyn2_15CtrlTxAccessBurst(&c);
  } else {
    if (v_hwlsta_SetGprsMode == 0) gprs_mode(true);
    if (tsc) hwl_DpramWrite(0x400, 228);
    hwl_DpramWrite(0x18, static_cast<u16>((hwl_DpramPeek(0x18) & 0xFF01u) | access_slots << 1 | pattern_slots << 5 | 1u));
    t_hwlsyn_CtrlMultiTx c{{p.v_Start, p.v_Arfcn, p.v_FreqBand}, p.v_TimingAdvance};
    hwlsyn2_16CtrlMultiTx(&c);
  }
  u32 j = i + 1;
  while (j < HWLSTA_SLOTS && f[j].v_TypeResource == t) ++j;
  return j;
}

void bbi_done(t_hwlcsl_IORB* r) {
  if (r->v_direction == HWLCSL_READ) {
    if (p_hwlsta_ReadBbiRegisterWhenDone != nullptr) p_hwlsta_ReadBbiRegisterWhenDone(static_cast<u16>(v_hwlsta_CslWord >> 6));
  } else if (r->v_direction == HWLCSL_WRITE) {
    if (p_hwlsta_WriteIcRegisterWhenDone != nullptr) p_hwlsta_WriteIcRegisterWhenDone(0);
  } else {
    hwl_Fatal(kErrBbiDirection);
  }
}

}  // namespace

void hwlsta1_0Init() {
  p_hwlsyn_WindowNumberTable = a_hwlsta_WindowNumberTableMode51;
  p_hwlsta_CurrentMcTatExpect = p_hwlsta_OldMcTatExpect = nullptr;
  p_hwlsta_ReadBbiRegisterWhenDone = p_hwlsta_WriteIcRegisterWhenDone = nullptr;
  s_hwlsta_CtrlTsAllocation = t_hwlsyn_CtrlTsAllocation{};
  v_hwlsta_GprsMode = v_hwlsta_SetGprsMode = 0;
  v_hwlsta_TxRandom_Gmsk = v_hwlsta_TxRandom_8psk = 0;
  v_hwlsta_TxRandom_Nb = 0;
  v_hwlsta_RxRadioDebugMode = 0;
}

void hwlsta2_18SetDcOffsetMode(const t_hwlsta_RxParam* p) {
  if (v_hwlsta_RxRadioDebugMode == 0) {
    hwl_DpramWrite(0xD8, static_cast<u16>(hwl_DpramPeek(0xD8) | 0x40u));
    v_hwlsta_RxRadioDebugMode = 1;
  }
  const u16 d8 = hwl_DpramRead(0xD8);
  const u16 rx = hwl_DpramRead(0x14);
  u16 mode = static_cast<u16>(0x80C0u | static_cast<u32>(p->v_Mean1) << 4 | static_cast<u32>(p->v_Reg1) << 5 |
                              static_cast<u32>(p->v_Mean2) << 9 | static_cast<u32>(p->v_Reg2) << 10);
  if ((d8 & 0x4000u) != 0) mode = static_cast<u16>(mode | 0x2000u);
  if ((rx & 0x80u) != 0) mode = static_cast<u16>(mode | 0x100u);
  hwl_DpramWrite(0x7F8, mode);
  u16 length = (d8 & 0x20u) != 0 ? 26 : 24;
  if ((d8 & 0x8000u) != 0) length = static_cast<u16>(length | 4u);
  hwl_DpramWrite(0x7FA, length);
}

void hwlsta2_19ResetDcOffsetMode() {
  if (v_hwlsta_RxRadioDebugMode == 0) return;
  hwl_DpramWrite(0xD8, static_cast<u16>(hwl_DpramPeek(0xD8) & ~0x40u));
  v_hwlsta_RxRadioDebugMode = 0;
}

void hwlsta5_0SetTATExpect(t_hwlsta_TatExpectFunction function) {
  if (p_hwlsta_CurrentMcTatExpect != nullptr) {
    hwl_Fatal(kErrExpectTwice);
    return;
  }
  p_hwlsta_OldMcTatExpect = p_hwlsta_CurrentMcTatExpect;
  p_hwlsta_CurrentMcTatExpect = function;
}

void hwlsta2_11WriteTxTscData(u32 slot, u8 type, bool psk8) {
  u16 w[30] = {};
  const u32 n = psk8 ? 29 : 8;
  switch (type) {
    case 0:
      for (u32 k = 0; k < n; ++k) w[k] = psk8 ? 0x1111 : 0;
      break;
    case 1:
      for (u32 k = 0; k < n; ++k) w[k] = psk8 ? 0x1F1F : 0xAAAA;
      if (!psk8) w[7] = 2;
      break;
    case 2:
      if (psk8) {
        constexpr u16 kNine[9] = {0x1357, 0x9BDF, 0xF135, 0x79BD, 0xF357, 0x9BDF, 0x579B, 0xDF79, 0xBDF1};
        for (u32 k = 0; k < 27; ++k) w[k] = kNine[k % 9];
        w[27] = 0x1357;
        w[28] = 0x9BDF;
      } else {
        constexpr u16 kSeven[7] = {0x1234, 0x5678, 0x9012, 0x3456, 0x7890, 0x1234, 0x5678};
        std::memcpy(w, kSeven, sizeof kSeven);
        w[7] = 2;
      }
      break;
    case 3: {
      u16& state = psk8 ? v_hwlsta_TxRandom_8psk : v_hwlsta_TxRandom_Gmsk;
      for (u32 k = 0; k < n; ++k) {
        const u32 x = (static_cast<u32>(state) * 1255u + 6173u) % 29282u;
        state = static_cast<u16>(x);
        w[k] = psk8 ? static_cast<u16>(((x * 0xFFFFu) / 29282u) | 0x1111u) : static_cast<u16>((x << 16) / 29282u);
      }
      break;
    }
    default: hwl_Fatal(kErrPattern); return;
  }
  write_area(slot, w, 30);
}

void hwlsta2_16RadioResource(const t_hwlsta_TypeRadioResource* frame) {
  if (!update_allocation(frame)) return;
  u32 i = 0;
  while (i < HWLSTA_SLOTS) {
    const u16 t = frame[i].v_TypeResource;
    const t_hwlsta_RxKind* rx = nullptr;
    for (const t_hwlsta_RxKind& k : a_hwlsta_RxKinds) {
      if (k.v_Type == t) rx = &k;
    }
    if (rx != nullptr) {
      i = receive(frame, i, *rx);
      continue;
    }
    switch (t) {
      case 0: ++i; break;
      case 11:
      case 12:
      case 15:
      case 16: i = transmit(frame, i, true); break;
      case 13:
      case 14: i = transmit(frame, i, false); break;
      default: hwl_Fatal(kErrType); return;
    }
  }
}

void hwlsta3_0ContinuousRadioResource(u8 on, u8 type, u16 arfcn, s16 agc, u8 band) {
  t_hwlsyn_CtrlRfRx rx{0, arfcn, agc, band, 0};
  t_hwlsyn_CtrlRfTx tx{0, arfcn, band};
  if (on != 0) {
    switch (type) {
      case 0: hwlrf2_0PutResource(HWLRF_RX_SYNTH, &rx, nullptr, nullptr, nullptr); return;
      case 1: hwlrf2_0PutResource(HWLRF_TX_SYNTH, nullptr, &tx, nullptr, nullptr); return;
      case 2: {
        t_hwlsyn_CtrlStartSearchFch c{};
        c.s_RfRx = rx;
        hwlsyn2_4CtrlStartSearchFch(&c);
        return;
      }
      case 3: hwlrf2_0PutResource(HWLRF_TX_CONT, nullptr, &tx, nullptr, nullptr); return;
      default: hwl_Fatal(kErrContinuousOn); return;
    }
  }
  switch (type) {
    case 0:
    case 1:
    case 3: hwlrf2_0PutResource(HWLRF_TX_CONT_STOP, nullptr, &tx, nullptr, nullptr); return;
    case 2: {
      t_hwlsyn_CtrlStopSearchFch c{};
      hwlsyn2_5CtrlStopSearchFch(&c);
      return;
    }
    default: hwl_Fatal(kErrContinuousOff); return;
  }
}

void hwlsta2_15CtrlTxPowerLevel(const t_hwlsta_TxRadioResource* levels) {
  t_hwlsyn_CtrlSetTxPower p{};
  for (u32 s = 0; s < 4; ++s) {
    const u16 t = levels[s].v_TxTypeRadioResource;
    if (t == 0) {
      p.s_Input.a_TxLevel[s] = 0;
    } else if (is_tx_single(t)) {
      p = t_hwlsyn_CtrlSetTxPower{};
      p.s_Input.a_TxLevel[0] = levels[s].v_PwrLevel;
      p.s_Input.v_FreqBand = levels[s].v_FreqBand;
      break;
    } else if (is_tx_multi(t)) {
      p.s_Input.a_TxLevel[s] = levels[s].v_PwrLevel;
      p.s_Input.v_FreqBand = levels[s].v_FreqBand;
    } else {
      hwl_Fatal(kErrPowerType);
      return;
    }
  }
  hwlsyn5_0CtrlSetTxPower(&p);
}

void hwlsta4_6ReadBbiRegister(u8 reg, t_hwlsta_RegisterDone done) {
  p_hwlsta_ReadBbiRegisterWhenDone = done;
  v_hwlsta_CslWord = reg & 0x3Fu;
  s_hwlsta_IORB = t_hwlcsl_IORB{bbi_done, &v_hwlsta_CslWord, 0, 1, HWLCSL_READ, 2};
  hwlcsl2_1Read(&s_hwlsta_IORB);
}

void hwlsta4_5WriteIcRegister(u8 target, u8 reg, u16 value, t_hwlsta_RegisterDone done) {
  p_hwlsta_WriteIcRegisterWhenDone = done;
  if (target == 1) {
    (void)hwlrf3_0WriteRegister(static_cast<u32>(reg) << 12, value);
    if (done != nullptr) done(0);
    return;
  }
  if (target != 2) {
    hwl_Fatal(kErrIcTarget);
    return;
  }
  v_hwlsta_CslWord = hwlcsl_Word(reg, value);
  s_hwlsta_IORB = t_hwlcsl_IORB{bbi_done, &v_hwlsta_CslWord, 0, 1, HWLCSL_WRITE, 2};
  hwlcsl2_0Write(&s_hwlsta_IORB);
}

void hwlsta4_7StartSpeechEncoder(void (*done)()) {
  t_hwlaud_StartAudio r{0, 0, 0x618, 0x618, 7, 7, done, 1, 1};
  hwlaud3_0Ioctl(0, 0, HWLAUD_START_AUDIO, &r);
}

void hwlsta4_8StopSpeechEncoder() {
  t_hwlaud_StopAudio r{0, 0, 0x618, 0x618, nullptr};
  hwlaud3_0Ioctl(0, 0, HWLAUD_STOP_AUDIO, &r);
}
