// The RF sequencer's frame timing (see hwlayer/hwlrf.h).
#include "hwl_internal.h"
#include "hwlayer/hwlrf.h"

t_hwlrf_LastResource s_hwlrf_LastResource = {0, 0, HWLRF_NO_RESOURCE};
s16 v_hwlrf_ShiftWidth = HWLRF_NORMAL_SHIFT;
s16 v_hwlrf_DeltaShift_stored = 0;
u8 v_hwlrf_DescrCount = 0;
u8 v_hwlrf_DspFreq = 1;

namespace {

struct t_hwlrf_EventListDescription {
  s16 v_ReferenceDelay;
  u8 v_ListOffset;  // words into the template
  u8 v_ListLength;  // events
};

constexpr t_hwlrf_EventListDescription a_hwlrf_ListDescription[15] = {
    {-304, 18, 5}, {-18, 28, 3}, {-340, 0, 5}, {-1, 10, 3}, {-304, 18, 5}, {-18, 28, 3}, {-304, 36, 6}, {-18, 48, 2},
    {-23, 54, 4},  {-23, 54, 4}, {3, 62, 3},    {-17, 68, 1}, {-340, 0, 5}, {-1, 10, 3}, {0, 70, 1},
};

// DSP work after a burst of each resource kind, at low and high DSP clock.
constexpr u16 a_hwlrf_Task[22][2] = {
    {0, 0},     {0, 0},     {533, 191}, {73, 40}, {430, 234}, {0, 0}, {300, 143}, {0, 0},
    {533, 191}, {940, 513}, {0, 0},     {0, 0},   {0, 0},     {0, 0}, {0, 0},     {73, 40},
    {533, 191}, {533, 191}, {188, 102}, {0, 0},   {0, 0},     {0, 0},
};

constexpr u16 a_hwlrf_StartLimit[6][2] = {{3320, 3676}, {4228, 4275}, {4161, 4332},
                                          {3401, 3611}, {4943, 5299}, {3995, 3995}};
constexpr u16 a_hwlrf_DspFint1Treatmt[2] = {160, 146};

constexpr u32 kMaskLow = 0x658;
constexpr u32 kDescriptors = 0x65C;

u32 clock() { return v_hwlrf_DspFreq != 0 ? 1 : 0; }

}  // namespace

void hwlrf2_4BuildDescriptor(u32 list, u32 area, s16 date, u16 dtx, u16 usf_mask, s16 previous_end) {
  const t_hwlrf_EventListDescription& d = a_hwlrf_ListDescription[list % 15];
  const s16 start = static_cast<s16>(date + d.v_ReferenceDelay);
  if (start < previous_end) {
    hwl_Trace({0x28ED, static_cast<u16>(date), 0x28F5, static_cast<u16>(d.v_ReferenceDelay), 0x28FD,
               static_cast<u16>(previous_end)});
    hwl_Fatal(HWLRF_ERR_EARLY_LIST);
    return;
  }
  // The sixteen descriptors end where the register words of area 0 begin: a seventeenth is
  // refused before it is written.
  if (v_hwlrf_DescrCount >= HWLRF_DESCRIPTORS) {
    hwl_Trace({0x2958, static_cast<u16>(v_hwlrf_DescrCount + 1)});
    hwl_Fatal(HWLRF_ERR_DESCRIPTORS);
    return;
  }
  const u32 at = kDescriptors + 6u * v_hwlrf_DescrCount;
  hwl_DpramWrite(at, static_cast<u16>((area << 13) | (static_cast<u32>(d.v_ListLength) << 8) | d.v_ListOffset));
  hwl_DpramWrite(at + 2, static_cast<u16>(dtx | static_cast<u16>(start)));
  hwl_DpramWrite(at + 4, static_cast<u16>(usf_mask & 0xFF));
  ++v_hwlrf_DescrCount;
  const u32 mask = (hwl_DpramPeek(kMaskLow) | static_cast<u32>(hwl_DpramPeek(kMaskLow + 2)) << 16) * 2 + 1;
  hwl_DpramWrite(kMaskLow, static_cast<u16>(mask));
  hwl_DpramWrite(kMaskLow + 2, 0);
}

void hwlrf1_1TimingManagement() {
  const u32 c = clock();
  s32 e = 0;
  bool task = false;
  if (s_hwlrf_LastResource.v_Type != HWLRF_NO_RESOURCE && s_hwlrf_LastResource.v_Type < 22) {
    const u16 work = a_hwlrf_Task[s_hwlrf_LastResource.v_Type][c];
    e = (work > s_hwlrf_LastResource.v_EndDate ? work : s_hwlrf_LastResource.v_EndDate) + s_hwlrf_LastResource.v_RefDate;
    task = work != 0;
  }
  e += v_hwlrf_ShiftWidth;
  if (task) e += a_hwlrf_DspFint1Treatmt[c];
  const s16 shift = e < 4622 ? HWLRF_NORMAL_SHIFT : static_cast<s16>(e - 4998);
  const s16 d = static_cast<s16>(shift - v_hwlrf_ShiftWidth);
  v_hwlrf_ShiftWidth = shift;
  hw_write16(HWL_TBU_FLR, static_cast<u16>(5000 + d));
  hw_write16(HWL_TBU_F1DSP, static_cast<u16>(5000 + d - a_hwlrf_DspFint1Treatmt[c]));
  hwl_Trace({0x2805, static_cast<u16>(shift)});
  s_hwlrf_LastResource = {0, 0, HWLRF_NO_RESOURCE};
  v_hwlrf_DescrCount = 0;
  v_hwlrf_DeltaShift_stored = d;
}

void hwlrf2_3AdjustToi(s16 offset) {
  const u16 con = static_cast<u16>(hw_read16(HWL_TBU_CON) | TBU_con_fInt0sc | TBU_con_fInt1sc);
  if (offset == -1) {
    hw_write16(HWL_TBU_CON, static_cast<u16>(con | 0x10));
  } else if (offset == 1) {
    hw_write16(HWL_TBU_CON, static_cast<u16>(con | 0x08));
  } else {
    v_hwlrf_ShiftWidth = static_cast<s16>(v_hwlrf_ShiftWidth - offset);
    hwl_Trace({0x2805, static_cast<u16>(v_hwlrf_ShiftWidth)});
  }
}

void hwlrf6_0ToggleFreqUp() {
  hwl_Trace({0x2990, v_hwlrf_DspFreq, 1});
  v_hwlrf_DspFreq = 1;
}

void hwlrf6_1ToggleFreqDwn() {
  hwl_Trace({0x2990, v_hwlrf_DspFreq, 0});
  v_hwlrf_DspFreq = 0;
}

u16 hwlrf6_2GetStartLimit(u32 type) {
  const u16 limit = a_hwlrf_StartLimit[type < 6 ? type : 5][clock()];
  hwl_Trace({0x2999, limit});
  return limit;
}

void hwlrf6_3UpdateDspFint1() {
  const u16 f1 = static_cast<u16>(v_hwlrf_DeltaShift_stored - a_hwlrf_DspFint1Treatmt[clock()] + 5000);
  hw_write16(HWL_TBU_F1DSP, f1);
  hwl_Trace({0x29A1, f1});
}

void hwlrf_InitTiming() {
  v_hwlrf_ShiftWidth = HWLRF_NORMAL_SHIFT;
  s_hwlrf_LastResource = {0, 0, HWLRF_NO_RESOURCE};
  v_hwlrf_DescrCount = 0;
  v_hwlrf_DspFreq = 1;
  v_hwlrf_DeltaShift_stored = 0;
}
