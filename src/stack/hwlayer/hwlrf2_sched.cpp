// The RF sequencer's scheduling: for each burst of the next frame, which event lists the DSP
// runs, in which USF outcomes and at which dates (see hwlayer/hwlrf.h).
#include <cstring>

#include "hwl_internal.h"
#include "hwlayer/hwlpa.h"
#include "hwlayer/hwlrf.h"
#include "storage/param.h"

u8 v_hwlrf_DtxModeSet = 0;
u8 v_hwlrf_ReducePagingModeSet = 0;
u16 a_hwlrf_Bien1[4];
t_hwlrf_TsMask a_hwlrf_TsMask[6];

namespace {

// ---- the checks of a slot boundary: previous.X and next.Y ----------------------------------
typedef u16 (*t_hwlrf_Check)(const t_hwlrf_TsMask& previous, const t_hwlrf_TsMask& next);
template <u16 t_hwlrf_TsMask::*X, u16 t_hwlrf_TsMask::*Y>
u16 check(const t_hwlrf_TsMask& previous, const t_hwlrf_TsMask& next) {
  return static_cast<u16>(previous.*X & next.*Y);
}
using M = t_hwlrf_TsMask;
constexpr t_hwlrf_Check a_hwlrf_CheckFunc[26] = {
    nullptr,
    check<&M::v_Free, &M::v_Rx>,     check<&M::v_Rx, &M::v_Free>,     check<&M::v_Rx, &M::v_Dummy>,
    check<&M::v_Dummy, &M::v_Rx>,    check<&M::v_Free, &M::v_AB>,     check<&M::v_Free, &M::v_GMSK>,
    check<&M::v_Free, &M::v_8PSK>,   check<&M::v_AB, &M::v_Free>,     check<&M::v_GMSK, &M::v_Free>,
    check<&M::v_8PSK, &M::v_Free>,   check<&M::v_Dummy, &M::v_AB>,    check<&M::v_Dummy, &M::v_GMSK>,
    check<&M::v_Dummy, &M::v_8PSK>,  check<&M::v_AB, &M::v_Dummy>,    check<&M::v_GMSK, &M::v_Dummy>,
    check<&M::v_8PSK, &M::v_Dummy>,  check<&M::v_AB, &M::v_AB>,       check<&M::v_AB, &M::v_GMSK>,
    check<&M::v_AB, &M::v_8PSK>,     check<&M::v_GMSK, &M::v_AB>,     check<&M::v_GMSK, &M::v_GMSK>,
    check<&M::v_GMSK, &M::v_8PSK>,   check<&M::v_8PSK, &M::v_AB>,     check<&M::v_8PSK, &M::v_GMSK>,
    check<&M::v_8PSK, &M::v_8PSK>,
};
// The checks of the lists with transitions, pointed to by the list rows below.
constexpr u8 a_hwlrf_TransitionDescription[16] = {0, 6, 5, 9, 8, 7, 10, 13, 22, 19, 16, 23, 24, 25, 1, 2};

struct t_hwlrf_ListTransitions {
  u8 v_First;  // into a_hwlrf_TransitionDescription
  u8 v_TransNb;
  u8 v_ListType;  // the time reference 0, 1 or 2
};
constexpr t_hwlrf_ListTransitions a_hwlrf_ListTransitions[15] = {
    {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, {1, 2, 0},  {3, 2, 1},  {5, 1, 0},  {6, 1, 1},
    {7, 2, 2}, {9, 1, 2}, {10, 3, 2}, {13, 1, 2}, {14, 1, 0}, {15, 1, 1}, {0, 0, 1},
};

struct t_hwlrf_ResourceDescription {
  t_hwlrf_Fill p_FillFunction;
  u8 v_FirstList;
  u8 v_ListNb;
  s16 v_ListDelay;  // the end delay
};
constexpr t_hwlrf_ResourceDescription a_hwlrf_ResourceDescription[HWLRF_KINDS] = {
    {hwlrf4_21FillTxNormal, 0, 2, -6},        {hwlrf4_21FillTxNormal, 0, 2, -6},
    {hwlrf4_11FillRxNormal, 2, 2, 8},         {hwlrf4_11FillRxNormal, 2, 2, 8},
    {hwlrf4_11FillRxNormal, 2, 2, 8},         {hwlrf4_11FillRxNormal, 2, 1, -66},
    {nullptr, 3, 1, 8},                       {hwlrf4_22FillMultiTx, 4, 8, -6},
    {hwlrf4_12FillMultiRxGPRS, 12, 2, 8},     {hwlrf4_17FillMultiRxEGPRS, 12, 2, 8},
    {hwlrf4_24FillTxSynth, 14, 1, 8},         {hwlrf4_14FillRxSynth, 14, 1, 8},
    {hwlrf4_23FillTxCont, 0, 1, 30},          {hwlrf4_11FillRxNormal, 2, 1, -66},
    {nullptr, 1, 1, -6},                      {hwlrf4_15FillRxFixedAgc, 2, 2, 8},
    {hwlrf4_15FillRxFixedAgc, 2, 2, 8},       {hwlrf4_16FillMultiRxFixedAgc, 12, 2, 8},
    {hwlrf4_12FillMultiRxGPRS, 12, 2, 8},     {nullptr, 0, 0, 0},
    {nullptr, 0, 0, 0},                       {hwlrf4_11FillRxNormal, 2, 2, 8},
};

// The time references of each kind by list type.
constexpr s16 a_hwlrf_TimingRef[HWLRF_KINDS][3] = {
    {-36, 624, 0}, {-36, 384, 0}, {-12, 608, 0}, {0, 160, 0}, {-34, 630, 0}, {-34, 0, 0},
    {0, 0, 0},     {-36, 0, 0},   {-12, -16, 0}, {-12, -16, 0}, {0, 0, 0},   {0, 0, 0},
    {0, 0, 0},     {0, 0, 0},     {0, 0, 0},     {0, 160, 0}, {-12, 608, 0}, {-12, -16, 0},
    {-12, -16, 0}, {0, 0, 0},     {0, 4000, 0},  {-34, 630, 0},
};

bool transmit_kind(u32 k) { return k == 0 || k == 1 || k == 7 || k == 10 || k == 12; }
bool windowed_kind(u32 k) {
  return (k >= 2 && k <= 6) || k == 8 || k == 9 || k == 11 || k == 13 || (k >= 15 && k <= 18) || k == 21;
}
bool multislot_kind(u32 k) { return k == 7 || k == 8 || k == 9 || k == 17 || k == 18; }

u8 mask_of(const u8* masks, u32 slot) { return masks != nullptr ? masks[slot] : 0; }

// Scheduling step 4: the six positions of a multislot burst.
void build_positions(u32 kind, const t_hwlrf_FmwParam& p) {
  u16 a[6] = {};
  for (u32 pos = 1; pos <= 4; ++pos) {
    t_hwlrf_TsMask& m = a_hwlrf_TsMask[pos];
    if (kind == HWLRF_TX_MULTI) {
      m.v_GMSK = mask_of(p.p_TsMaskTxGMSK, pos - 1);
      m.v_AB = mask_of(p.p_TsMaskTxAB, pos - 1);
      m.v_8PSK = mask_of(p.p_TsMaskTx8PSK, pos - 1);
      a[pos] = static_cast<u16>(m.v_GMSK | m.v_8PSK | m.v_AB);
    } else {
      m.v_Rx = mask_of(p.p_TsMaskRx, pos - 1);
      a[pos] = m.v_Rx;
    }
  }
  a_hwlrf_TsMask[0].v_Free = 0xFF;
  a_hwlrf_TsMask[5].v_Free = 0xFF;
  a_hwlrf_TsMask[2].v_Dummy = static_cast<u16>(a[1] & (a[3] | a[4]) & ~a[2]);
  a_hwlrf_TsMask[3].v_Dummy = static_cast<u16>(a[4] & (a[1] | a[2]) & ~a[3]);
  for (u32 pos = 1; pos <= 4; ++pos) {
    a_hwlrf_TsMask[pos].v_Free = static_cast<u16>(~(a[pos] | a_hwlrf_TsMask[pos].v_Dummy) & 0xFF);
  }
}

void trace_words(u32 area, const u16* words) {
  u16 record[2 + HWLRF_WORDS];
  record[0] = static_cast<u16>(0xC000 + (0x6BC + 40 * area) / 2);
  record[1] = HWLRF_WORDS;
  std::memcpy(record + 2, words, sizeof(u16) * HWLRF_WORDS);
  hwl_TraceBlock(record, 2 + HWLRF_WORDS);
}

void write_area(u32 area, const u16* words) {
  for (u32 i = 0; i < HWLRF_WORDS; ++i) hwl_DpramPoke(0x6BC + 40 * area + 2 * i, words[i]);
  trace_words(area, words);
}

void set_last(u32 kind, s16 date) {
  s_hwlrf_LastResource.v_Type = static_cast<u8>(kind);
  s_hwlrf_LastResource.v_RefDate = date;
  s_hwlrf_LastResource.v_EndDate = a_hwlrf_ResourceDescription[kind].v_ListDelay;
}

}  // namespace

void hwlrf2_0PutResource(u32 kind, t_hwlsyn_CtrlRfRx* rx, t_hwlsyn_CtrlRfTx* tx, const t_hwlrf_FmwParam* param,
                         s16* gain_ref) {
  if (kind >= HWLRF_KINDS) return;
  static const t_hwlrf_FmwParam kNone = {};
  const t_hwlrf_FmwParam& p = param != nullptr ? *param : kNone;
  const t_hwlrf_ResourceDescription& r = a_hwlrf_ResourceDescription[kind];

  // 1, 2. Positions cleared, register area, band.
  std::memset(a_hwlrf_TsMask, 0, sizeof a_hwlrf_TsMask);
  u32 area = 2;
  if (windowed_kind(kind)) area = p.v_RxWinNumber & 7u;
  u32 band = 1;
  if (windowed_kind(kind) && rx != nullptr) band = rx->v_FreqBand;
  if (transmit_kind(kind) && tx != nullptr) band = tx->v_FreqBand;
  u32 block = 0;
  s16 radio_delay = 0;
  if (!hwl_CalBand(band, &block)) (void)hwl_CalBand(1, &block);
  radio_delay = hwl_CalS16(block + HEE_BBB_RADIO_DELAY);

  // 3. The start date.
  s16 s = static_cast<s16>(-v_hwlrf_ShiftWidth);
  if (kind == HWLRF_TX_MULTI) {
    u32 highest = 0;
    for (u32 slot = 0; slot < 4; ++slot) {
      if ((mask_of(p.p_TsMaskTxGMSK, slot) | mask_of(p.p_TsMaskTxAB, slot) | mask_of(p.p_TsMaskTx8PSK, slot)) != 0) {
        highest = slot;
      }
    }
    s = static_cast<s16>(radio_delay - v_hwlrf_ShiftWidth - 4 * p.v_TimingAdvance + 1875);
    s = static_cast<s16>(s + highest);
  } else if (kind == HWLRF_RX_MULTI_GPRS || kind == HWLRF_RX_MULTI_EGPRS || kind == HWLRF_RX_MULTI_FIXED) {
    if (mask_of(p.p_TsMaskRx, 2) == 1 || mask_of(p.p_TsMaskRx, 3) == 1) s = static_cast<s16>(s + 2);
  } else if (windowed_kind(kind)) {
    s = static_cast<s16>((rx != nullptr ? rx->v_Start : 0) - v_hwlrf_ShiftWidth);
  } else if (transmit_kind(kind)) {
    s = static_cast<s16>((tx != nullptr ? tx->v_Start : 0) + radio_delay - v_hwlrf_ShiftWidth);
  }
  if (transmit_kind(kind)) hwlpa1_4TxStartUpdate(static_cast<s16>(a_hwlrf_TimingRef[kind][0] + s));

  // 4. The positions of a multislot burst.
  if (multislot_kind(kind)) build_positions(kind, p);

  // 5. The register words.
  if (rx != nullptr) rx->v_Arfcn = static_cast<u16>(rx->v_Arfcn & 0x7FFF);
  if (tx != nullptr) tx->v_Arfcn = static_cast<u16>(tx->v_Arfcn & 0x7FFF);
  if (r.p_FillFunction != nullptr) {
    u16 words[4 * HWLRF_WORDS] = {};
    r.p_FillFunction(words, rx, tx, &p, gain_ref);
    if (kind == HWLRF_TX_MULTI) {
      for (u32 slot = 0; slot < 4; ++slot) {
        const t_hwlrf_TsMask& before = a_hwlrf_TsMask[slot];
        if (a_hwlrf_TsMask[slot + 1].v_Free != 0xFF || (before.v_GMSK | before.v_8PSK) != 0) {
          write_area(2 + slot, words + HWLRF_WORDS * slot);
        }
      }
    } else {
      write_area(area, words);
    }
  }

  // 6. A receive window 0 or 1 with a resource.
  if (windowed_kind(kind) && area <= 1) {
    const u32 at = area == 0 ? 0x14 : 0x16;
    hwl_DpramWrite(at, static_cast<u16>(hwl_DpramPeek(at) & ~0x80u));
  }

  // 7. Burst enables.
  if (kind == HWLRF_TX_NB) a_hwlrf_Bien1[0] = hwl_CalU16(HEE_BB_BIEN1_NB);
  if (kind == HWLRF_TX_AB) a_hwlrf_Bien1[0] = hwl_CalU16(HEE_BB_BIEN1_AB);
  if (kind == HWLRF_TX_MULTI) {
    for (u32 i = 0; i < 4; ++i) a_hwlrf_Bien1[i] = static_cast<u16>(hwl_CalU16(HEE_BB_BIEN1_NB) + 624 * i);
    const u16 da = hwl_DpramPeek(0xDA);
    hwl_DpramWrite(0xDA, static_cast<u16>((da & ~0x7E00u) | ((p.v_TimingAdvance & 0x3Fu) << 9)));
  }

  // 8. The end of the previous list.
  s16 previous_end = 3;
  if (s_hwlrf_LastResource.v_Type != HWLRF_NO_RESOURCE) {
    const u8 last = s_hwlrf_LastResource.v_Type;
    if (last == HWLRF_RX_MULTI_GPRS || (last == HWLRF_RX_MULTI_EGPRS && kind == HWLRF_TX_MULTI)) {
      previous_end = 0;
    } else {
      previous_end = static_cast<s16>(s_hwlrf_LastResource.v_RefDate + s_hwlrf_LastResource.v_EndDate);
    }
  }

  // 9. Flags.
  const u16 dtx = kind == HWLRF_TX_NB && v_hwlrf_DtxModeSet != 0 ? 0x8000 : 0;
  const u16 usf = kind == HWLRF_RX_NB && v_hwlrf_ReducePagingModeSet != 0 ? 2 : 0;

  // 10. The lists.
  for (u32 list = r.v_FirstList; list < static_cast<u32>(r.v_FirstList + r.v_ListNb); ++list) {
    const t_hwlrf_ListTransitions& lt = a_hwlrf_ListTransitions[list];
    if (lt.v_TransNb == 0) {
      const s16 date = static_cast<s16>(a_hwlrf_TimingRef[kind][lt.v_ListType] + s);
      hwlrf2_4BuildDescriptor(list, area, date, dtx, usf, previous_end);
      set_last(kind, date);
      continue;
    }
    for (u32 i = 0; i <= 4; ++i) {
      u16 bits = 0;
      for (u32 t = 0; t < lt.v_TransNb; ++t) {
        bits = static_cast<u16>(bits | a_hwlrf_CheckFunc[a_hwlrf_TransitionDescription[lt.v_First + t]](
                                           a_hwlrf_TsMask[i], a_hwlrf_TsMask[i + 1]));
      }
      if (bits == 0) continue;
      const s16 date = static_cast<s16>(a_hwlrf_TimingRef[kind][lt.v_ListType] + s + 624 * i);
      hwlrf2_4BuildDescriptor(list, kind == HWLRF_TX_MULTI ? 2 + i : area, date, dtx, static_cast<u16>(~bits),
                              previous_end);
      if (date > s_hwlrf_LastResource.v_RefDate) set_last(kind, date);
    }
  }
}

void hwlrf2_1SetDtx(u8 on) { v_hwlrf_DtxModeSet = on; }
void hwlrf2_2SetReducePaging(u8 on) { v_hwlrf_ReducePagingModeSet = on; }
