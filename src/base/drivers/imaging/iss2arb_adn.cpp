// The imaging block's bus arbiter ISS2ARB and abort detection units ISS2ADN (see
// imaging/iss.h).
#include "drivers/cgu.h"
#include "drivers/intc.h"
#include "imaging/iss.h"
#include "iss_clock.h"
#include "platform/bus.h"

namespace {

constexpr u32 kCfg = 0x00, kStart = 0x04, kStop = 0x08, kAbortStatus = 0x0C;

void clock_in() { iss_ClockIn(0); }
void clock_out() { iss_ClockOut(0); }

u32 prio_reg(t_kidDevInst inst) { return ISS2ARB_BASE + 4 * inst; }

u32 adn_base(t_kidDevInst inst) { return katISS2ADN_TableOfInstances[inst].ulBase; }

void adn_zero(t_kidDevInst inst) {
  hw_write32(adn_base(inst) + kCfg, 0);
  hw_write32(adn_base(inst) + kStart, 0);
  hw_write32(adn_base(inst) + kStop, 0);
}

}  // namespace

// ---- arbiter -------------------------------------------------------------------------------------------
t_kidError ISS2ARB2_00Init(t_kidDevType, t_kidDevInst inst, const void* init_data) {
  if (inst >= ISS2ARB_INSTANCES) return KID_ERR_BAD_FUNCTION;
  const auto* d = static_cast<const t_ISS2ARBInitData*>(init_data);
  clock_in();
  const u32 saved = SC1_11SuspendInterrupts();
  hw_write32(prio_reg(inst), d != nullptr ? (d->usPrio & 7u) : 0);
  SC1_12ResumeInterrupts(saved);
  clock_out();
  return KID_OK;
}

t_kidError ISS2ARB2_01Reset(t_kidDevType, t_kidDevInst inst, t_kidResetLevel, t_kidCancelAttrib) {
  if (inst >= ISS2ARB_INSTANCES) return KID_ERR_BAD_FUNCTION;
  clock_in();
  hw_write32(prio_reg(inst), 0);
  clock_out();
  return KID_OK;
}

t_kidIoctlResult ISS2ARB2_04Ioctl(t_kidDevType, t_kidDevInst inst, t_kidFuncCode code, t_kidArg arg) {
  if (inst >= ISS2ARB_INSTANCES) return KID_ERR_BAD_FUNCTION;
  t_kidIoctlResult r = KID_OK;
  clock_in();
  switch (code) {
    case 1: {
      const u32 saved = SC1_11SuspendInterrupts();
      hw_write32(prio_reg(inst), (hw_read32(prio_reg(inst)) & ~7u) | (static_cast<u32>(arg) & 7u));
      SC1_12ResumeInterrupts(saved);
      break;
    }
    case 2:
      if (arg == 0) r = KID_ERR_BAD_FUNCTION;
      else *reinterpret_cast<u32*>(arg) = hw_read32(prio_reg(inst)) & 7u;
      break;
    default: r = KID_ERR_BAD_FUNCTION; break;
  }
  clock_out();
  return r;
}

// ---- abort detectors ------------------------------------------------------------------------------------
const t_ISS2ADNInstance katISS2ADN_TableOfInstances[ISS2ADN_INSTANCES] = {
    {0x50240000, 36}, {0x50250000, 37}, {0x50260000, 38}, {0x50270000, 39}};
t_kidIOServTblElm atIOServTbl_ISS2ADN[ISS2ADN_INSTANCES];

// The detection is acknowledged by writing the status back with its bit 0 inverted.
void ISS2ADN1_Acknowledge(t_kidDevInst inst) {
  const u32 s = hw_read32(adn_base(inst) + kAbortStatus);
  hw_write32(adn_base(inst) + kAbortStatus, s ^ 1u);
}

t_kidError ISS2ADN2_00Init(t_kidDevType, t_kidDevInst inst, const void* init_data) {
  if (inst >= ISS2ADN_INSTANCES) return KID_ERR_BAD_FUNCTION;
  const auto* d = static_cast<const t_ISS2ADNInitData*>(init_data);
  clock_in();
  if (d != nullptr) {
    hw_write32(adn_base(inst) + kCfg, d->cfg);
    hw_write32(adn_base(inst) + kStart, d->start);
    hw_write32(adn_base(inst) + kStop, d->stop);
    ISS2ADN1_Acknowledge(inst);
  } else {
    ISS2ADN1_Acknowledge(inst);
    adn_zero(inst);
  }
  clock_out();
  return KID_OK;
}

t_kidError ISS2ADN2_01Reset(t_kidDevType type, t_kidDevInst inst, t_kidResetLevel, t_kidCancelAttrib) {
  if (inst >= ISS2ADN_INSTANCES) return KID_ERR_BAD_FUNCTION;
  ISS2ADN2_04Ioctl(type, inst, 2, 0);
  return ISS2ADN2_00Init(type, inst, nullptr);
}

t_kidIoctlResult ISS2ADN2_04Ioctl(t_kidDevType, t_kidDevInst inst, t_kidFuncCode code, t_kidArg arg) {
  if (inst >= ISS2ADN_INSTANCES) return KID_ERR_BAD_FUNCTION;
  t_kidIOServTblElm* elm = &atIOServTbl_ISS2ADN[inst];
  const u32 source = katISS2ADN_TableOfInstances[inst].ulSource;
  t_kidIoctlResult r = KID_OK;
  clock_in();
  switch (code) {
    case 1: {
      const auto* routing = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
      if (routing == nullptr) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      RTB1_12ClearIOServTbl(elm, adn_base(inst));
      RTB1_02ACGServiceElm(elm, static_cast<u8>(inst), 0);
      elm->pfnOnError = routing->pfnOnError;
      elm->pfnProgress = nullptr;
      ISS2ADN1_Acknowledge(inst);
      INTC1_17RegisterIST(source, routing->pfnIST);
      break;
    }
    case 2:
      INTC1_18DeRegisterIST(source);
      ISS2ADN1_Acknowledge(inst);
      RTB1_12ClearIOServTbl(elm, adn_base(inst));
      break;
    case 3: elm->pfnOnError = reinterpret_cast<t_KID1ERR>(arg); break;
    default: r = KID_ERR_BAD_FUNCTION; break;
  }
  clock_out();
  return r;
}
