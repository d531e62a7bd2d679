// GEA coprocessor driver (see cipher/cipher.h): the unit is fed the key words and clocked
// through its initialisation phases, then its output is XORed into the LLC frame.
#include "cipher/cipher.h"
#include "drivers/cgu.h"
#include "platform/bus.h"
#include "platform/cpu.h"

namespace {

constexpr u64 kPollNs = 50;  // a busy wait's step: a few of the unit's clocks

constexpr u32 kDatIn = 0x0, kDatOut = 0x4, kStat = 0x8, kCon = 0xC;
constexpr u32 kReady = 1u << 0;
constexpr u32 kClockMask = 1u << GEAC_CLOCK_BIT;

u32 base() { return katGEAC_TableOfInstances[0].ptThisInstance; }
void con(u32 v) { hw_write16(base() + kCon, static_cast<u16>(v)); }
// Every input waits until the unit is ready for it.
void feed(u16 v) {
  while ((hw_read16(base() + kStat) & kReady) == 0) cpu_delay_ns(kPollNs);
  hw_write16(base() + kDatIn, v);
}
void feed_word(u32 w) {
  feed(static_cast<u16>(w));
  feed(static_cast<u16>(w >> 16));
}
void clocks(u32 n) {
  for (u32 i = 0; i < n; ++i) feed(0);
}
u8 out8() { return hw_read8(base() + kDatOut); }
u16 out16() { return hw_read16(base() + kDatOut); }

void clock_in() { CGU1_39ResumeDeviceClock(CGU_DOMAIN_SC, kClockMask); }
void clock_out() {
  CGU1_40SuspendDeviceClock(CGU_DOMAIN_SC, kClockMask);
  CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, kClockMask);
}

}  // namespace

const t_ThisGEAC katGEAC_TableOfInstances[1] = {{GEAC_BASE, GEAC_CLOCK_BIT}};
t_kidIOServTblElm atIOServTbl_GEAC;

t_kidError GEAC2_00Init(t_kidDevType, t_kidDevInst, const void* init_data) {
  RTB1_12ClearIOServTbl(&atIOServTbl_GEAC, GEAC_BASE);
  RTB1_02ACGServiceElm(&atIOServTbl_GEAC, 0, GEAC_CLOCK_BIT);
  clock_in();
  con(init_data != nullptr ? *static_cast<const u8*>(init_data) : 0);
  clock_out();
  return KID_OK;
}

t_kidIoctlResult GEAC2_04Ioctl(t_kidDevType, t_kidDevInst, t_kidFuncCode code, t_kidArg arg) {
  t_kidIoctlResult r = KID_OK;
  clock_in();
  switch (code) {
    case GEAC_CTRL_CODEC: {
      const auto* info = reinterpret_cast<const t_GEACCodecInfo*>(arg);
      if (info == nullptr || info->pulKeyInitData == nullptr ||
          (info->pucLlcFrame == nullptr && info->ulLlcFrameLength != 0)) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      CGU1_44SetDeviceBusyEnabled(CGU_DOMAIN_SC, kClockMask);
      GEAC1_10CodecLlcFrame(info);
      CGU1_38ResetDeviceBusy(CGU_DOMAIN_SC, kClockMask);
      break;
    }
    case GEAC_CTRL_ABORT:
      if (atIOServTbl_GEAC.ptIORBRoot != nullptr) RTB1_18AbortService(&atIOServTbl_GEAC);
      break;
    default: r = KID_ERR_BAD_FUNCTION; break;
  }
  clock_out();
  return r;
}

// The unit's feeding sequence, then the keystream: leading bytes up to a word boundary,
// whole words (two output halfwords each, the low half first), a remaining halfword and
// a last byte.
void GEAC1_10CodecLlcFrame(const t_GEACCodecInfo* info) {
  const u32* key = info->pulKeyInitData;
  const u32 v = (key[4] & 1u) << 4;
  con(0);
  con(v + 1);
  feed_word(key[0]);
  con(v + 3);
  feed(static_cast<u16>(key[1]));
  con(v + 1);
  feed_word(key[2]);
  feed_word(key[3]);
  clocks(8);  // Wait128clocks
  if (v != 0) {
    clocks(4);  // Wait64clocks1
    con(v + 3);
    clocks(2);
  }
  con(v + 5);  // NotGea2_1
  clocks(4);   // Wait64clocks2
  if (v != 0) {
    clocks(2);
    con(v + 15);
    clocks(1);
  }
  con(v + 7);  // NotGea2_2
  clocks(1);
  u8* p = info->pucLlcFrame;
  u32 left = info->ulLlcFrameLength;
  if ((reinterpret_cast<uintptr_t>(p) & 3u) != 0 && left > 0) {
    con(v + 9);
    while ((reinterpret_cast<uintptr_t>(p) & 3u) != 0 && left > 0) {  // TwoBytes, OneByte
      *p++ ^= out8();
      --left;
    }
  }
  con(v + 11);  // SetupWordAligned
  for (; left >= 4; left -= 4, p += 4) {  // WordAligned, CodecHalfWords
    const u16 lo = out16();
    const u16 hi = out16();
    p[0] ^= static_cast<u8>(lo);
    p[1] ^= static_cast<u8>(lo >> 8);
    p[2] ^= static_cast<u8>(hi);
    p[3] ^= static_cast<u8>(hi >> 8);
  }
  if (left >= 2) {  // RemainingHalfWord
    const u16 h = out16();
    p[0] ^= static_cast<u8>(h);
    p[1] ^= static_cast<u8>(h >> 8);
    p += 2;
    left -= 2;
  }
  if (left == 1) *p ^= out8();  // RemainingByte
  con(0);                       // ReturnToCaller
}
