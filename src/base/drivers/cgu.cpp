// Clock generation unit driver.
//
// Gating state per domain (tKidScAcg): a gated device's clock is on exactly while it is
// busy with a transfer or its registers are being accessed. The busy callback is called
// when busy bits it watches are set and the busy set changed; the idle callback when
// the busy set changed and none of the bits it watches is still busy. Both run after
// interrupts are restored. In domain 1, bit 4 is the imaging block's common clock: on
// with any device of the domain, off when none of 0xE000002F is on.
#include "drivers/cgu.h"

#include "kid_internal.h"
#include "platform/bus.h"
#include "platform/cpu.h"

namespace {

constexpr u32 kRegDspCon = CGU_BASE + 0x00;
constexpr u32 kRegScCon = CGU_BASE + 0x04;
constexpr u32 kRegGateSc = CGU_BASE + 0x08;
constexpr u32 kRegSleepSc = CGU_BASE + 0x0C;
constexpr u32 kRegFdiv = CGU_BASE + 0x10;
constexpr u32 kRegIssCon = CGU_BASE + 0x14;
constexpr u32 kRegCamCon = CGU_BASE + 0x1C;
constexpr u32 kRegGateIss = CGU_BASE + 0x20;
constexpr u32 kRegCounter = 0x50508000;

constexpr u32 kScBypass = 1u << 16;
constexpr u32 kScSecondRow = 1u << 17;
constexpr u32 kScBypassActive = 1u << 29;
constexpr u32 kScLocked = 1u << 30;
constexpr u32 kDspBypass = 1u << 13;
constexpr u32 kDspLocked = 1u << 16;
constexpr u32 kCamBypass = 1u << 6;
constexpr u32 kIssLocked = 1u << 16;
constexpr u32 kIssChanged = 1u << 15;
constexpr u32 kCounterRun = 0x80000000u;

constexpr u32 kMaxArmKhz = 182000;
constexpr u32 kMaxBusKhz = 91000;

constexpr t_CGUInitData kResetValues = {45183, 0x0F05005B, 0x0677FFFF, 0, 0x2AAAAAAA, 45177, 0, 0};

u32 ff_of(u32 con) { return con & 7u; }
u32 fb_of(u32 con) { return (con >> 3) & 0x7Fu; }
u32 pre_of(u32 con) { return (con >> 10) & 3u; }
u32 with_dividers(u32 con, const t_CGUSetDividers& d) {
  return (con & ~0xFFFu) | (d.usFeedforwardDividerVal & 7u) | ((d.usFeedbackDividerVal & 0x7Fu) << 3) |
         ((d.usPreDividerVal & 3u) << 10);
}

void wait_for(u32 addr, u32 bits, bool set) {
  while (((hw_read32(addr) & bits) != 0) != set) cpu_delay_ns(KID_POLL_STEP_NS);
}

bool valid_domain(u32 domain) { return domain <= CGU_DOMAIN_ISS; }
u32 gate_reg(u32 domain) { return domain == CGU_DOMAIN_SC ? kRegGateSc : kRegGateIss; }

void clock_on(u32 domain, u32 mask) {
  if (mask == 0) return;
  u32 v = hw_read32(gate_reg(domain)) | mask;
  if (domain == CGU_DOMAIN_ISS) v |= CGU_ISS_COMMON_CLOCK;
  hw_write32(gate_reg(domain), v);
}

void clock_off(u32 domain, u32 mask) {
  if (mask == 0) return;
  u32 v = hw_read32(gate_reg(domain)) & ~mask;
  if (domain == CGU_DOMAIN_ISS && (v & CGU_ISS_COMMON_USERS) == 0) v &= ~CGU_ISS_COMMON_CLOCK;
  hw_write32(gate_reg(domain), v);
}

// Gated devices of `mask` that are neither busy nor accessed.
u32 idle_gated(const t_CGUAutoClockGating& g, u32 mask) {
  return mask & g.ulACGEnabled & ~g.ulBusyInfo & ~g.ulResumeInfo;
}

// Clears busy bits; the idle callback when the busy set changed and its devices are idle.
void clear_busy(u32 domain, u32 mask) {
  t_CGUAutoClockGating& g = tKidScAcg[domain];
  const u32 saved = SC1_11SuspendInterrupts();
  const u32 before = g.ulBusyInfo;
  g.ulBusyInfo &= ~mask;
  const bool call = before != g.ulBusyInfo && (g.ulBusyInfo & g.tScRegisterActivity[0].ulDeviceClock) == 0 &&
                    g.tScRegisterActivity[0].pfnUser != nullptr;
  const t_kidRegisterActivity idle = g.tScRegisterActivity[0];
  SC1_12ResumeInterrupts(saved);
  if (call) idle.pfnUser(0);
}

u32 khz(u64 hz) { return static_cast<u32>((hz + 499) / 1000); }

void set_pll_sc(const t_CGUSetDividers& d) {
  const u32 sc = hw_read32(kRegScCon);
  if (d.usFeedbackDividerVal == fb_of(sc) && d.usPreDividerVal == pre_of(sc)) {
    u32 v = (sc & ~7u) | (d.usFeedforwardDividerVal & 7u);
    v = (v & ~0xF000u) | ((d.usMahb & 0xFu) << 12);
    hw_write32(kRegScCon, v);
    return;
  }
  const u32 previous = CGU1_12SuspendPLL_SC();
  hw_write32(kRegScCon, with_dividers(hw_read32(kRegScCon), d));
  hw_write32(kRegScCon, (hw_read32(kRegScCon) & ~0xF000u) | ((d.usMahb & 0xFu) << 12));
  CGU1_13ResumePLL_SC(previous);
}

void set_pll_dsp(const t_CGUSetDividers& d) {
  const u32 dsp = hw_read32(kRegDspCon);
  if (d.usFeedbackDividerVal == fb_of(dsp) && d.usPreDividerVal == pre_of(dsp)) {
    hw_write32(kRegDspCon, (dsp & ~7u) | (d.usFeedforwardDividerVal & 7u));
    return;
  }
  const u32 previous = CGU1_22SuspendPLL_DSP();
  hw_write32(kRegDspCon, with_dividers(hw_read32(kRegDspCon), d));
  CGU1_23ResumePLL_DSP(previous);
}

void set_pll_iss(const t_CGUSetDividers& d) {
  const u32 previous = CGU1_32SuspendPLL_ISS();
  hw_write32(kRegCamCon, (hw_read32(kRegCamCon) & ~0x3Fu) | (d.usFeedforwardDividerVal & 0x3Fu));
  u32 iss = hw_read32(kRegIssCon) & ~(0x7Fu << 3) & ~(3u << 10);
  iss |= ((d.usFeedbackDividerVal & 0x7Fu) << 3) | ((d.usPreDividerVal & 3u) << 10) | kIssChanged;
  hw_write32(kRegIssCon, iss);
  CGU1_33ResumePLL_ISS(previous);
}

void read_all(t_CGUInitData* out) {
  out->dspCon = hw_read32(kRegDspCon);
  out->scCon = hw_read32(kRegScCon);
  out->gateSc = hw_read32(kRegGateSc);
  out->sleepSc = hw_read32(kRegSleepSc);
  out->fdiv = hw_read32(kRegFdiv);
  out->issCon = hw_read32(kRegIssCon);
  out->camCon = hw_read32(kRegCamCon);
  out->gateIss = hw_read32(kRegGateIss);
}

u32* word(t_kidArg arg) { return reinterpret_cast<u32*>(arg); }

}  // namespace

t_CGUAutoClockGating tKidScAcg[2];

const t_CGUClockRow katKscMsc[6] = {
    {11, 23, {13000000, 6500000, 4333333, 3250000, 2600000, 2166666}},
    {24, 48, {6500000, 3250000, 2166666, 1625000, 1300000, 1083333}},
    {35, 72, {4333333, 2166666, 1444444, 1083333, 866666, 722222}},
    {47, 97, {3250000, 1625000, 1083333, 812500, 650000, 541666}},
    {0, 0, {156000000, 78000000, 52000000, 39000000, 31200000, 26000000}},
    {0, 0, {312000000, 156000000, 104000000, 78000000, 62400000, 52000000}},
};

// ---- gating ------------------------------------------------------------------------------------

void CGU1_30InitACG(u32 domain, u32 mask) {
  if (!valid_domain(domain)) return;
  const u32 saved = SC1_11SuspendInterrupts();
  t_CGUAutoClockGating& g = tKidScAcg[domain];
  g.ulACGDeviceMask = domain == CGU_DOMAIN_ISS ? mask & ~CGU_ISS_COMMON_CLOCK : mask;
  g.ulACGEnabled = 0;
  g.ulBusyInfo = 0;
  g.ulResumeInfo = 0;
  g.ptThisCGURegister = gate_reg(domain);
  SC1_12ResumeInterrupts(saved);
}

void CGU1_31SetACGEnabled(u32 domain, u32 mask) {
  if (!valid_domain(domain)) return;
  const u32 saved = SC1_11SuspendInterrupts();
  t_CGUAutoClockGating& g = tKidScAcg[domain];
  g.ulACGEnabled |= mask & g.ulACGDeviceMask;
  clock_off(domain, idle_gated(g, mask));
  SC1_12ResumeInterrupts(saved);
}

void CGU1_32SetACGDisabled(u32 domain, u32 mask) {
  if (!valid_domain(domain)) return;
  const u32 saved = SC1_11SuspendInterrupts();
  tKidScAcg[domain].ulACGEnabled &= ~mask;
  SC1_12ResumeInterrupts(saved);
}

u32 CGU1_33IsACGEnabled(u32 domain, u32 mask) {
  if (!valid_domain(domain)) return 0;
  const t_CGUAutoClockGating& g = tKidScAcg[domain];
  if (domain == CGU_DOMAIN_ISS && mask == 0) return g.ulACGEnabled;
  return g.ulACGEnabled & mask;
}

void CGU1_34DeviceClockEnable(u32 domain, u32 mask) {
  if (!valid_domain(domain)) return;
  const u32 saved = SC1_11SuspendInterrupts();
  clock_on(domain, mask);
  SC1_12ResumeInterrupts(saved);
}

void CGU1_35DeviceClockDisable(u32 domain, u32 mask) {
  if (!valid_domain(domain)) return;
  const u32 saved = SC1_11SuspendInterrupts();
  t_CGUAutoClockGating& g = tKidScAcg[domain];
  g.ulBusyInfo &= ~mask;
  g.ulResumeInfo &= ~mask;
  clock_off(domain, mask);
  SC1_12ResumeInterrupts(saved);
}

u32 CGU1_36IsDeviceBusy(u32 domain, u32 mask) { return valid_domain(domain) ? tKidScAcg[domain].ulBusyInfo & mask : 0; }

void CGU1_37SetDeviceBusy(u32 domain, u32 mask) {
  if (!valid_domain(domain)) return;
  t_CGUAutoClockGating& g = tKidScAcg[domain];
  const u32 saved = SC1_11SuspendInterrupts();
  const u32 before = g.ulBusyInfo;
  g.ulBusyInfo |= mask & g.ulACGEnabled;
  const t_kidRegisterActivity busy = g.tScRegisterActivity[1];
  const u32 concerned = g.ulBusyInfo & busy.ulDeviceClock;
  const bool call = before != g.ulBusyInfo && concerned != 0 && busy.pfnUser != nullptr;
  SC1_12ResumeInterrupts(saved);
  if (call) busy.pfnUser(concerned);
}

void CGU1_38ResetDeviceBusy(u32 domain, u32 mask) {
  if (!valid_domain(domain)) return;
  clear_busy(domain, mask & tKidScAcg[domain].ulACGEnabled);
}

void CGU1_45ResetDeviceBusyFlag(u32 domain, u32 mask) {
  if (!valid_domain(domain)) return;
  clear_busy(domain, mask);
}

void CGU1_39ResumeDeviceClock(u32 domain, u32 mask) {
  if (!valid_domain(domain)) return;
  const u32 saved = SC1_11SuspendInterrupts();
  tKidScAcg[domain].ulResumeInfo |= mask;
  clock_on(domain, mask);
  SC1_12ResumeInterrupts(saved);
}

void CGU1_40SuspendDeviceClock(u32 domain, u32 mask) {
  if (!valid_domain(domain)) return;
  const u32 saved = SC1_11SuspendInterrupts();
  tKidScAcg[domain].ulResumeInfo &= ~mask;
  SC1_12ResumeInterrupts(saved);
}

void CGU1_41CondDisableDeviceClock(u32 domain, u32 mask) {
  if (!valid_domain(domain)) return;
  const u32 saved = SC1_11SuspendInterrupts();
  clock_off(domain, idle_gated(tKidScAcg[domain], mask));
  SC1_12ResumeInterrupts(saved);
}

void CGU1_42RegisterIdleFct(u32 domain, const t_kidRegisterActivity* activity) {
  if (!valid_domain(domain)) return;
  const u32 saved = SC1_11SuspendInterrupts();
  tKidScAcg[domain].tScRegisterActivity[0] = *activity;
  SC1_12ResumeInterrupts(saved);
}

void CGU1_43RegisterBusyFct(u32 domain, const t_kidRegisterActivity* activity) {
  if (!valid_domain(domain)) return;
  const u32 saved = SC1_11SuspendInterrupts();
  tKidScAcg[domain].tScRegisterActivity[1] = *activity;
  SC1_12ResumeInterrupts(saved);
}

void CGU1_44SetDeviceBusyEnabled(u32 domain, u32 mask) {
  CGU1_34DeviceClockEnable(domain, mask);
  CGU1_37SetDeviceBusy(domain, mask);
}

// ---- PLLs -----------------------------------------------------------------------------------------

u32 CGU1_12SuspendPLL_SC() {
  const u32 sc = hw_read32(kRegScCon);
  hw_write32(kRegScCon, sc | kScBypass);
  wait_for(kRegScCon, kScBypassActive, true);
  return sc & kScBypass;
}

void CGU1_13ResumePLL_SC(u32 previous) {
  if ((previous & kScBypass) != 0) return;
  hw_write32(kRegScCon, hw_read32(kRegScCon) & ~kScBypass);
  CGU1_14WaitPLL_SC();
}

void CGU1_14WaitPLL_SC() { wait_for(kRegScCon, kScLocked, true); }

u32 CGU1_22SuspendPLL_DSP() {
  const u32 dsp = hw_read32(kRegDspCon);
  hw_write32(kRegDspCon, dsp | kDspBypass);
  return dsp & kDspBypass;
}

void CGU1_23ResumePLL_DSP(u32 previous) {
  if ((previous & kDspBypass) != 0) return;
  hw_write32(kRegDspCon, hw_read32(kRegDspCon) & ~kDspBypass);
  CGU1_24WaitPLL_DSP();
}

void CGU1_24WaitPLL_DSP() { wait_for(kRegDspCon, kDspLocked, true); }

u32 CGU1_32SuspendPLL_ISS() {
  const u32 cam = hw_read32(kRegCamCon);
  hw_write32(kRegCamCon, cam | kCamBypass);
  return cam & kCamBypass;
}

void CGU1_33ResumePLL_ISS(u32 previous) {
  if ((previous & kCamBypass) != 0) return;
  hw_write32(kRegCamCon, hw_read32(kRegCamCon) & ~kCamBypass);
  CGU1_34WaitPLL_ISS();
}

void CGU1_34WaitPLL_ISS() { wait_for(kRegIssCon, kIssLocked, true); }

void CGU1_00Init(const t_CGUInitData* init) {
  const u32 saved = SC1_11SuspendInterrupts();
  if ((hw_read32(kRegScCon) & kScBypassActive) == 0) {
    hw_write32(kRegScCon, hw_read32(kRegScCon) | kScBypass);
    wait_for(kRegScCon, kScBypassActive, true);
  }
  hw_write32(kRegDspCon, init->dspCon);
  hw_write32(kRegScCon, init->scCon | kScBypass);
  hw_write32(kRegGateSc, init->gateSc);
  hw_write32(kRegSleepSc, init->sleepSc);
  hw_write32(kRegFdiv, init->fdiv);
  hw_write32(kRegIssCon, init->issCon);
  hw_write32(kRegCamCon, init->camCon);
  hw_write32(kRegGateIss, init->gateIss);
  if ((init->scCon & kScBypass) == 0) {
    hw_write32(kRegScCon, init->scCon);
    wait_for(kRegScCon, kScLocked, true);
  }
  SC1_12ResumeInterrupts(saved);
}

// ---- clock values ----------------------------------------------------------------------------------

u32 CGU1_02GetARMClockValue() {
  const u32 sc = hw_read32(kRegScCon);
  const u32 ff = ff_of(sc);
  if (ff > 5) return 0;
  u64 hz;
  if ((sc & kScBypass) != 0) {
    hz = katKscMsc[(sc & kScSecondRow) != 0 ? 5 : 4].aulHz[ff];
  } else {
    const t_CGUClockRow& row = katKscMsc[pre_of(sc)];
    const u32 fb = fb_of(sc);
    if (fb < row.usMinFeedback || fb > row.usMaxFeedback) return 0;
    hz = static_cast<u64>(row.aulHz[ff]) * (fb + 1);
  }
  const u32 k = khz(hz);
  return k > kMaxArmKhz ? 0 : k;
}

u32 CGU1_03GetAHBClockValue() {
  const u32 bus_div = (hw_read32(kRegScCon) >> 12) & 0xFu;
  if (bus_div > 11) return 0;
  const u32 k = CGU1_02GetARMClockValue() / (bus_div + 1);
  return k > kMaxBusKhz ? 0 : k;
}

u32 CGU1_11GetPeripheralClockValue() {
  const u32 bus = CGU1_03GetAHBClockValue();
  return bus >= 26000 || bus == 13000 ? bus : 0;
}

// ---- cycle counter ---------------------------------------------------------------------------------

void CGUSCC1_01StartCounter() { hw_write32(kRegCounter, (hw_read32(kRegCounter) & ~kCounterRun) | kCounterRun); }
void CGUSCC1_02StopCounter() { hw_write32(kRegCounter, hw_read32(kRegCounter) & ~kCounterRun); }
u32 CGUSCC1_03ReadCounter() { return hw_read32(kRegCounter) & ~kCounterRun; }

// ---- driver entries ---------------------------------------------------------------------------------

t_kidError CGU2_00Init(t_kidDevType, t_kidDevInst, const void* init_data) {
  tKidScAcg[0] = t_CGUAutoClockGating{};
  tKidScAcg[1] = t_CGUAutoClockGating{};
  CGU1_30InitACG(CGU_DOMAIN_SC, 0);
  CGU1_30InitACG(CGU_DOMAIN_ISS, 0);
  if (init_data != nullptr) CGU1_00Init(static_cast<const t_CGUInitData*>(init_data));
  return KID_OK;
}

t_kidError CGU2_01Reset(t_kidDevType, t_kidDevInst, t_kidResetLevel, t_kidCancelAttrib) {
  CGU1_00Init(&kResetValues);
  return KID_OK;
}

t_kidIoctlResult CGU2_04Ioctl(t_kidDevType, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg) {
  // Odd codes 7..23 act on the domain given as instance, even codes 8..24 on domain 1.
  const u32 domain = (code >= 7 && code <= 24 && code % 2 == 0) ? CGU_DOMAIN_ISS : instance;
  const u32 mask = static_cast<u32>(arg);
  switch (code) {
    case 1: set_pll_sc(*reinterpret_cast<const t_CGUSetDividers*>(arg)); return KID_OK;
    case 2: set_pll_dsp(*reinterpret_cast<const t_CGUSetDividers*>(arg)); return KID_OK;
    case 3: set_pll_iss(*reinterpret_cast<const t_CGUSetDividers*>(arg)); return KID_OK;
    case 4: {
      const u32 dsp = hw_read32(kRegDspCon);
      *word(arg) = 13 * ((fb_of(dsp) + 1) * 1000 / (ff_of(dsp) + 1)) / (pre_of(dsp) + 1);
      return KID_OK;
    }
    case 5: *word(arg) = CGU1_02GetARMClockValue(); return KID_OK;
    case 6: *word(arg) = CGU1_03GetAHBClockValue(); return KID_OK;
    case 7: case 8: CGU1_30InitACG(domain, mask); return KID_OK;
    case 9: case 10: CGU1_31SetACGEnabled(domain, mask); return KID_OK;
    case 11: case 12: CGU1_32SetACGDisabled(domain, mask); return KID_OK;
    case 13: case 14: *word(arg) = CGU1_33IsACGEnabled(domain, *word(arg)); return KID_OK;
    case 15: case 16: CGU1_34DeviceClockEnable(domain, mask); return KID_OK;
    case 17: case 18: CGU1_35DeviceClockDisable(domain, mask); return KID_OK;
    case 19: case 20: return CGU1_36IsDeviceBusy(domain, mask) != 0 ? KID_ST_ACTIVE : KID_ST_READY;
    case 21: case 22: CGU1_42RegisterIdleFct(domain, reinterpret_cast<const t_kidRegisterActivity*>(arg)); return KID_OK;
    case 23: case 24: CGU1_43RegisterBusyFct(domain, reinterpret_cast<const t_kidRegisterActivity*>(arg)); return KID_OK;
    case 29: {
      const auto* cam = reinterpret_cast<const t_CGUSetCamClock*>(arg);
      u32 v = hw_read32(kRegCamCon) & ~(0x3Fu | kCamBypass);
      v |= (cam->usCamDiv & 0x3Fu) | ((cam->usCamBy & 1u) != 0 ? kCamBypass : 0);
      hw_write32(kRegCamCon, v);
      return KID_OK;
    }
    case 30: {
      auto* cam = reinterpret_cast<t_CGUSetCamClock*>(arg);
      const u32 v = hw_read32(kRegCamCon);
      cam->usCamDiv = static_cast<u16>(v & 0x3Fu);
      cam->usCamBy = (v & kCamBypass) != 0 ? 1 : 0;
      return KID_OK;
    }
    case 31: CGU1_00Init(reinterpret_cast<const t_CGUInitData*>(arg)); return KID_OK;
    case 32: read_all(reinterpret_cast<t_CGUInitData*>(arg)); return KID_OK;
    case 33: CGUSCC1_01StartCounter(); return KID_OK;
    case 34: CGUSCC1_02StopCounter(); return KID_OK;
    case 35: *word(arg) = CGUSCC1_03ReadCounter(); return KID_OK;
    default: return KID_ERR_BAD_FUNCTION;
  }
}
