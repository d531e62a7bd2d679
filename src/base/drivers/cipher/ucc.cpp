// Universal ciphering coprocessor driver (see cipher/cipher.h).
//
// Ciphering (UCC1_10CryptFrame): reset the unit, load the key and the initial value of
// the cipher type, start it for the type's number of 64-bit blocks and read the keystream
// block by block (dataOut1 then dataOut0, the first bit the most significant of dataOut1):
// XORed into the frame for f8 and GEA3, split into the two burst blocks for A5/3. The unit
// computes one block more than the data needs; the driver reads only what it needs.
// Integrity (UCC1_11AuthFrame): the unit absorbs COUNT and FRESH at its start; the driver
// feeds the message 64 bits at a time, the last block completed with DIRECTION, a 1 bit
// and zeros, and reads the MAC when the start bit clears.
#include "cipher/cipher.h"
#include "drivers/cgu.h"
#include "platform/bus.h"
#include "platform/cpu.h"

namespace {

constexpr u64 kPollNs = 50;  // a busy wait's step: a few of the unit's clocks

constexpr u32 kControl = 0x00, kConfig = 0x04, kStatus = 0x08, kKey0 = 0x0C, kIn0 = 0x1C, kIn1 = 0x20;
constexpr u32 kOut0 = 0x24, kOut1 = 0x28;
constexpr u32 kReset = 1u << 0, kStart = 1u << 1, kIntegrity = 1u << 10, kReady = 1u << 0;
constexpr u32 kClockMask = 1u << UCC_CLOCK_BIT;

u32 base(t_kidDevInst inst) { return katUCC_TableOfInstances[inst].ptThisInstance; }
u32 rd(t_kidDevInst inst, u32 reg) { return hw_read32(base(inst) + reg); }
void wr(t_kidDevInst inst, u32 reg, u32 v) { hw_write32(base(inst) + reg, v); }

void clock_in() { CGU1_39ResumeDeviceClock(CGU_DOMAIN_SC, kClockMask); }
void clock_out() {
  CGU1_40SuspendDeviceClock(CGU_DOMAIN_SC, kClockMask);
  CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, kClockMask);
}

void ResetUCC(t_kidDevInst inst) {
  wr(inst, kControl, kReset);
  while ((rd(inst, kControl) & kReset) != 0) cpu_delay_ns(kPollNs);
}

void load_key(t_kidDevInst inst, const t_UCCKeyInitData* k) {
  for (u32 i = 0; i < 4; ++i) wr(inst, kKey0 + 4 * (3 - i), k->ulKey[i]);
}

u8 reverse_bits(u8 b) {
  b = static_cast<u8>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<u8>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<u8>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// The next keystream block as eight bytes in order (each output word byte-reversed).
void read_block(t_kidDevInst inst, u8 out[8], bool reverse) {
  while ((rd(inst, kStatus) & kReady) == 0) cpu_delay_ns(kPollNs);
  const u32 hi = rd(inst, kOut1);
  const u32 lo = rd(inst, kOut0);
  for (u32 i = 0; i < 4; ++i) {
    out[i] = static_cast<u8>(hi >> (24 - 8 * i));
    out[4 + i] = static_cast<u8>(lo >> (24 - 8 * i));
  }
  if (reverse) {
    for (u32 i = 0; i < 8; ++i) out[i] = reverse_bits(out[i]);
  }
}

// UCC1_20ReadXORFrame: the keystream XORed into `bits` bits of the frame; the unused low
// bits of a last partial byte are left as they are.
void UCC1_20ReadXORFrame(t_kidDevInst inst, u8* frame, u32 bits, bool reverse) {
  const u32 bytes = (bits + 7) / 8;
  u8 block[8];
  for (u32 done = 0; done < bytes; done += 8) {  // UCC20_Loop
    read_block(inst, block, reverse);
    for (u32 i = 0; i < 8 && done + i < bytes; ++i) {  // UCC20_DoneWords
      u8 ks = block[i];
      if (done + i == bytes - 1 && bits % 8 != 0) ks = static_cast<u8>(ks & (0xFF << (8 - bits % 8)));  // UCC20_Enough
      frame[done + i] ^= ks;
    }
  }
}

// UCC1_21ReadSplitFrame: two blocks of `block_bits` keystream bits, most significant
// first, into two buffers; the unused bits of each buffer's last byte are 0.
void UCC1_21ReadSplitFrame(t_kidDevInst inst, u8* first, u8* second, u32 block_bits) {
  const u32 bytes = (block_bits + 7) / 8;
  for (u32 i = 0; i < bytes; ++i) first[i] = second[i] = 0;
  u8 block[8];
  u32 have = 0;  // bits of `block` not taken yet
  u32 at = 0;    // index of the next bit in `block`
  for (u32 n = 0; n < 2 * block_bits; ++n) {  // UCC21_Loop
    if (have == 0) {
      read_block(inst, block, false);
      have = 64;
      at = 0;
    }
    const u32 bit = (block[at / 8] >> (7 - at % 8)) & 1u;
    ++at;
    --have;
    u8* dst = n < block_bits ? first : second;  // UCC21_NextBuffer
    const u32 k = n < block_bits ? n : n - block_bits;
    dst[k / 8] = static_cast<u8>(dst[k / 8] | (bit << (7 - k % 8)));
  }
}

// UCC1_22WriteFrame: the message (`bits` bits) followed by DIRECTION and a 1 bit, zero
// padded, fed as `blocks` 64-bit blocks.
void UCC1_22WriteFrame(t_kidDevInst inst, const u8* frame, u32 bits, u32 direction, u32 blocks) {
  for (u32 b = 0; b < blocks; ++b) {  // UCC22_Loop
    u64 word = 0;
    for (u32 i = 0; i < 64; ++i) {
      const u32 pos = 64 * b + i;
      u32 bit = 0;
      if (pos < bits) bit = (frame[pos / 8] >> (7 - pos % 8)) & 1u;
      else if (pos == bits) bit = direction & 1u;
      else if (pos == bits + 1) bit = 1;
      word = (word << 1) | bit;
    }
    while ((rd(inst, kStatus) & kReady) != 0) cpu_delay_ns(kPollNs);  // UCC22_SkipLoad
    wr(inst, kIn1, static_cast<u32>(word >> 32));
    wr(inst, kIn0, static_cast<u32>(word));
  }
}

bool valid(t_kidDevInst inst) { return inst < 1; }

bool codec_ok(const t_UCCCodecInfo* info) {
  return info != nullptr && info->ptKeyInitData != nullptr && (info->pucFrame != nullptr || info->ulFrameLength == 0);
}

t_kidError process_chain(t_kidDevInst inst, t_kidIORB* first) {
  if (!valid(inst) || first == nullptr) return KID_ERR_BAD_FUNCTION;
  t_kidIOServTblElm* elm = &atIOServTbl_UCC;
  const u32 accepted = RTB1_05AcceptIORB(first, elm);
  if (accepted == KID_ALL_ONES) return first->tErrorStatus;
  if (accepted == 0) return KID_ST_ACTIVE;  // queued behind another chain
  clock_in();
  CGU1_44SetDeviceBusyEnabled(CGU_DOMAIN_SC, kClockMask);
  for (t_kidIORB* b = elm->ptIORBRoot; b != nullptr;) {
    auto* info = reinterpret_cast<t_UCCCodecInfo*>(b->pucDataStart);
    if (!codec_ok(info)) {
      b->tErrorStatus = KID_ERR_BAD_FUNCTION;
    } else if (b->ucDirection == UCC_DIR_CIPHER && b->ucParam1 <= UCC_TYPE_GEA3) {
      UCC1_10CryptFrame(inst, info, b->ucParam1);
    } else if (b->ucDirection == UCC_DIR_INTEGRITY) {
      UCC1_11AuthFrame(inst, info);
    } else {
      b->tErrorStatus = KID_ERR_BAD_FUNCTION;
    }
    b = RTB1_03WhenDoneProcessing(b, elm);
  }
  const u32 saved = SC1_11SuspendInterrupts();
  CGU1_38ResetDeviceBusy(CGU_DOMAIN_SC, kClockMask);
  SC1_12ResumeInterrupts(saved);
  clock_out();
  return KID_OK;
}

}  // namespace

t_ThisUCC katUCC_TableOfInstances[1];
t_kidIOServTblElm atIOServTbl_UCC;

t_kidError UCC2_00Init(t_kidDevType, t_kidDevInst inst, const void*) {
  if (!valid(inst)) return KID_ERR_BAD_FUNCTION;
  katUCC_TableOfInstances[0] = t_ThisUCC{UCC_BASE, UCC_CLOCK_BIT, 0, 0};
  RTB1_12ClearIOServTbl(&atIOServTbl_UCC, UCC_BASE);
  RTB1_02ACGServiceElm(&atIOServTbl_UCC, 0, UCC_CLOCK_BIT);
  clock_in();
  ResetUCC(inst);
  clock_out();
  return KID_OK;
}

t_kidError UCC2_01Reset(t_kidDevType, t_kidDevInst inst, t_kidResetLevel, t_kidCancelAttrib) {
  if (!valid(inst)) return KID_ERR_BAD_FUNCTION;
  clock_in();
  ResetUCC(inst);
  clock_out();
  return KID_OK;
}

t_kidError UCC2_02Read(t_kidDevType, t_kidDevInst inst, t_kidIORB* first) { return process_chain(inst, first); }
t_kidError UCC2_03Write(t_kidDevType, t_kidDevInst inst, t_kidIORB* first) { return process_chain(inst, first); }

t_kidIoctlResult UCC2_04Ioctl(t_kidDevType, t_kidDevInst inst, t_kidFuncCode code, t_kidArg arg) {
  if (!valid(inst)) return KID_ERR_BAD_FUNCTION;
  auto* info = reinterpret_cast<t_UCCCodecInfo*>(arg);
  t_kidIoctlResult r = KID_OK;
  clock_in();
  switch (code) {
    case UCC_CTRL_ABORT:
      if (atIOServTbl_UCC.ptIORBRoot != nullptr) RTB1_18AbortService(&atIOServTbl_UCC);
      break;
    case 2:
    case 3:
    case 4:
    case 5:
      if (!codec_ok(info)) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      CGU1_44SetDeviceBusyEnabled(CGU_DOMAIN_SC, kClockMask);
      UCC1_10CryptFrame(inst, info, static_cast<u8>(code - UCC_CTRL_CIPHER_F8));
      CGU1_38ResetDeviceBusy(CGU_DOMAIN_SC, kClockMask);
      break;
    case UCC_CTRL_INTEGRITY:
      if (!codec_ok(info)) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      CGU1_44SetDeviceBusyEnabled(CGU_DOMAIN_SC, kClockMask);
      r = UCC1_11AuthFrame(inst, info);
      CGU1_38ResetDeviceBusy(CGU_DOMAIN_SC, kClockMask);
      break;
    case UCC_CTRL_SET_BITREVERSE:
    case UCC_CTRL_CLEAR_BITREVERSE: {
      const u8 v = code == UCC_CTRL_SET_BITREVERSE ? 1 : 0;
      if (arg == 3) katUCC_TableOfInstances[inst].ucGEA3BitReverseFlag = v;
      else if (arg == 0) katUCC_TableOfInstances[inst].ucF8BitReverseFlag = v;
      else r = KID_ERR_BAD_FUNCTION;
      break;
    }
    default: r = KID_ERR_BAD_FUNCTION; break;
  }
  clock_out();
  return r;
}

void UCC1_10CryptFrame(t_kidDevInst inst, t_UCCCodecInfo* info, u8 type) {
  const t_UCCKeyInitData* k = info->ptKeyInitData;
  ResetUCC(inst);
  load_key(inst, k);
  wr(inst, kIn1, k->ulCount);
  u32 in0 = 0;
  u32 bits = 0;
  switch (type) {
    case UCC_TYPE_F8:
      in0 = (info->ulParam1 << 27) | ((k->ulDirection & 1u) << 26);
      bits = info->ulFrameLength + 64;
      break;
    case UCC_TYPE_GSM_BURST:
      in0 = 0x000F0000;
      bits = 260;
      break;
    case UCC_TYPE_EDGE_BURST:
      in0 = 0x00F00000;
      bits = 728;
      break;
    default:
      in0 = ((k->ulDirection & 1u) << 26) | 0x00FF0000;
      bits = info->ulFrameLength * 8 + 64;
      break;
  }
  wr(inst, kIn0, in0);
  wr(inst, kConfig, ((bits + 63) / 64) & 0x3FF);
  wr(inst, kControl, kStart);
  const t_ThisUCC& me = katUCC_TableOfInstances[inst];
  switch (type) {
    case UCC_TYPE_F8: UCC1_20ReadXORFrame(inst, info->pucFrame, info->ulFrameLength, me.ucF8BitReverseFlag != 0); break;
    case UCC_TYPE_GEA3:
      UCC1_20ReadXORFrame(inst, info->pucFrame, info->ulFrameLength * 8, me.ucGEA3BitReverseFlag != 0);
      break;
    default:
      UCC1_21ReadSplitFrame(inst, info->pucFrame, static_cast<u8*>(bus_ptr(info->ulParam1)),
                            type == UCC_TYPE_GSM_BURST ? UCC_GSM_BLOCK_BITS : UCC_EDGE_BLOCK_BITS);
      break;
  }
}

u32 UCC1_11AuthFrame(t_kidDevInst inst, t_UCCCodecInfo* info) {
  const t_UCCKeyInitData* k = info->ptKeyInitData;
  ResetUCC(inst);
  load_key(inst, k);
  wr(inst, kIn1, k->ulCount);
  wr(inst, kIn0, k->ulParam1);
  const u32 blocks = (info->ulFrameLength + 65) / 64 + 1;
  wr(inst, kConfig, (blocks & 0x3FF) | kIntegrity);
  wr(inst, kControl, kStart);
  UCC1_22WriteFrame(inst, info->pucFrame, info->ulFrameLength, k->ulDirection, blocks - 1);
  while ((rd(inst, kControl) & kStart) != 0) cpu_delay_ns(kPollNs);  // UCC22_Done
  info->ulParam1 = rd(inst, kOut1);
  return info->ulParam1;
}
