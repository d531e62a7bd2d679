// The JPEG decoder unit's driver (see imaging/jdu.h).
#include <cstring>
#include <initializer_list>

#include "drivers/cgu.h"
#include "drivers/intc.h"
#include "imaging/jdu.h"
#include "iss_clock.h"
#include "platform/bus.h"

namespace {

constexpr u32 kMetaFilterIf = 0x000, kMetaFilterCore = 0x004, kMetaCounterIf = 0x008;
constexpr u32 kGatedClock = 0x400, kReset = 0x404, kInterrupt = 0x408, kStatus = 0x40C;
constexpr u32 kQMode = 0x410, kHMode = 0x414, kSFormatCore = 0x418, kRun = 0x420;
constexpr u32 kPixelIf = 0x800, kPixelIfWords = 10;
constexpr u32 kSbAddress = 0xC00, kSbAddressMask = 0xC04, kSbBaseAddress = 0xC08, kStartBitLocation = 0xC18;
constexpr u32 kStreamPosWords = 6;
constexpr u32 kHTableBuffer = 0x1000, kMinCodeBuffer = 0x1570, kValPtrBuffer = 0x1670, kQTableBuffer = 0x1800;
constexpr u32 kScaler = 0x2000, kScalerWords = 4, kPreScaler = 0x2010, kIpId = 0x3000;
constexpr u32 kEnable = 1u << 0, kAcknowledge = 1u << 8, kAllResets = 7;
constexpr u8 kClockBit = 0;
constexpr u32 kClockMask = 1u << kClockBit;

u32 base() { return atJDU_TableOfInstances[0].ulBase; }
u32 rd(u32 reg) { return hw_read32(base() + reg); }
void wr(u32 reg, u32 v) { hw_write32(base() + reg, v); }
u32 source() { return atJDU_TableOfInstances[0].ulSource; }
t_kidIOServTblElm* elm() { return &atIOServTbl_JDU; }
void clock_in() { iss_ClockIn(kClockMask); }
void clock_out() { iss_ClockOut(kClockMask); }

void read_words(u32 reg, u32 count, t_kidArg arg) {
  auto* w = reinterpret_cast<u32*>(arg);
  for (u32 k = 0; k < count; ++k) w[k] = rd(reg + 4 * k);
}
void write_words(u32 reg, u32 count, const u32* w) {
  for (u32 k = 0; k < count; ++k) wr(reg + 4 * k, w[k]);
}

}  // namespace

const t_JDUInstance atJDU_TableOfInstances[1] = {{0x50200000, 33, kClockBit}};
t_kidIOServTblElm atIOServTbl_JDU;

void JDU1_00Init(u32 unit) {
  hw_write32(unit + kInterrupt, hw_read32(unit + kInterrupt) & ~(kEnable | kAcknowledge));
  for (u32 r : {kMetaFilterIf, kMetaFilterCore, kMetaCounterIf, kGatedClock}) hw_write32(unit + r, 0);
  hw_write32(unit + kStatus, 0xFFFFFFFF);
  hw_write32(unit + kReset, kAllResets);
  hw_write32(unit + kReset, 0);
}

void JDU1_01Reset(u32 unit) { JDU1_00Init(unit); }

t_kidError JDU2_00Init(t_kidDevType, t_kidDevInst, const void*) {
  RTB1_12ClearIOServTbl(elm(), base());
  RTB1_02ACGServiceElm(elm(), 0, kClockBit);
  clock_in();
  JDU1_00Init(base());
  clock_out();
  return KID_OK;
}

t_kidError JDU2_01Reset(t_kidDevType type, t_kidDevInst inst, t_kidResetLevel, t_kidCancelAttrib) {
  JDU2_04Ioctl(type, inst, 2, 0);
  clock_in();
  JDU1_01Reset(base());
  clock_out();
  return KID_OK;
}

t_kidIoctlResult JDU2_04Ioctl(t_kidDevType, t_kidDevInst, t_kidFuncCode code, t_kidArg arg) {
  t_kidIoctlResult r = KID_OK;
  clock_in();
  switch (code) {
    case 1: {
      const auto* routing = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
      if (routing == nullptr) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      elm()->pfnOnError = routing->pfnOnError;
      INTC1_17RegisterIST(source(), routing->pfnIST);
      JDU1_01Reset(base());
      break;
    }
    case 2:
      INTC1_03DisableIID(source());
      INTC1_18DeRegisterIST(source());
      RTB1_12ClearIOServTbl(elm(), base());
      RTB1_02ACGServiceElm(elm(), 0, kClockBit);
      JDU1_01Reset(base());
      break;
    case 3:
      elm()->pfnOnError = reinterpret_cast<t_KID1ERR>(arg);
      break;
    case 4:
      CGU1_44SetDeviceBusyEnabled(CGU_DOMAIN_ISS, kClockMask);
      wr(kInterrupt, rd(kInterrupt) | kEnable);
      INTC1_04EnableIID(source());
      wr(kRun, static_cast<u32>(arg) | JDU_RUN | JDU_RUN_MBO);
      break;
    case 5:
      INTC1_03DisableIID(source());
      wr(kRun, rd(kRun) & ~JDU_RUN);
      JDU1_01Reset(base());
      CGU1_38ResetDeviceBusy(CGU_DOMAIN_ISS, kClockMask);
      break;
    case 6: r = rd(kStatus); break;
    case 7: r = rd(kIpId); break;
    case 8: {
      if (arg == 0) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      auto* w = reinterpret_cast<u32*>(arg);
      const u32 v[6] = {rd(kIpId), rd(kStatus), rd(kRun), 0, 0, 0};
      std::memcpy(w, v, sizeof v);
      break;
    }
    case 9: {
      const auto* w = reinterpret_cast<const u32*>(arg);
      if (w == nullptr) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      wr(kStatus, w[1]);
      wr(kQMode, w[2]);
      wr(kHMode, w[3]);
      wr(kSFormatCore, w[4]);
      wr(kRun, w[5] & ~JDU_RUN);
      break;
    }
    case 10:
    case 12:
    case 16: {
      if (arg == 0) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      if (code == 10) read_words(kPixelIf, kPixelIfWords, arg);
      if (code == 16) read_words(kScaler, kScalerWords, arg);
      if (code == 12) {
        auto* w = reinterpret_cast<u32*>(arg);
        w[0] = rd(kSbAddress);
        w[1] = rd(kSbAddressMask);
        w[2] = rd(kSbBaseAddress);
        read_words(kStartBitLocation, kStreamPosWords, reinterpret_cast<t_kidArg>(w + 3));
      }
      break;
    }
    case 11:
    case 13:
    case 17: {
      const auto* w = reinterpret_cast<const u32*>(arg);
      if (w == nullptr) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      if (code == 11) write_words(kPixelIf, kPixelIfWords, w);
      if (code == 17) write_words(kScaler, kScalerWords, w);
      if (code == 13) {
        wr(kSbAddress, w[0]);
        wr(kSbAddressMask, w[1]);
        wr(kSbBaseAddress, w[2]);
        write_words(kStartBitLocation, kStreamPosWords, w + 3);
      }
      break;
    }
    case 14: {
      const auto* t = reinterpret_cast<const t_JDUEntropyTables*>(arg);
      if (t == nullptr) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      write_words(kHTableBuffer, t->ulCodeCount, t->pulCodes);
      write_words(kMinCodeBuffer, t->ulMinCodeCount, t->pulMinCodes);
      write_words(kValPtrBuffer + 4 * t->ulValPtrFirst, t->ulValPtrCount, t->pulValPtrs);
      break;
    }
    case 15: {
      const auto* t = reinterpret_cast<const t_JDUQuantTables*>(arg);
      if (t == nullptr) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      write_words(kQTableBuffer + 4 * t->ulFirst, t->ulCount, t->pulWords);
      break;
    }
    case 18: {
      if (arg == 0) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      auto* b = reinterpret_cast<u8*>(arg);
      const u32 v = rd(kPreScaler);
      b[0] = static_cast<u8>((v >> 8) & 0xF);
      b[1] = static_cast<u8>((v >> 12) & 0xF);
      for (u32 k = 0; k < 6; ++k) b[2 + k] = static_cast<u8>((v >> (16 + 2 * k)) & 3);
      break;
    }
    case 19: {
      const auto* b = reinterpret_cast<const u8*>(arg);
      u32 v = 1;
      if (b != nullptr) {
        v |= (b[0] & 0xFu) << 8 | (b[1] & 0xFu) << 12;
        for (u32 k = 0; k < 6; ++k) v |= (b[2 + k] & 3u) << (16 + 2 * k);
      }
      wr(kPreScaler, v);
      break;
    }
    default: r = KID_ERR_BAD_FUNCTION; break;
  }
  clock_out();
  return r;
}

void JDU1_00IST(t_kidDevAddrTblElm*) {
  wr(kInterrupt, rd(kInterrupt) & ~kAcknowledge);
  const u32 status = rd(kStatus);
  if (elm()->pfnOnError != nullptr) elm()->pfnOnError(JDU, 0, static_cast<t_kidError>(status));
}
