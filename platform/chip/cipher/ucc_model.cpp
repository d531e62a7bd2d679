// Universal ciphering coprocessor model (base 0x50306000): KASUMI's keystream generator
// and integrity function behind the registers of chip/cipher.h.
//
// Keystream mode (integrity bit clear): a start takes the key (key3:key2:key1:key0, key3
// most significant) and the 64-bit initial value dataIn1:dataIn0, and runs the keystream
// generator of 3GPP TS 55.216 (KGCORE): A = KASUMI(IV) under the key XOR 0x55..55, then
// block n = KASUMI(A XOR n XOR block n-1). The caller puts the algorithm's constants into
// the initial value: f8 has COUNT in dataIn1 and BEARER << 27 | DIRECTION << 26 in
// dataIn0; GEA3 INPUT and DIRECTION << 26 | 0xFF << 16; A5/3 the 22-bit frame count and
// 0x0F << 16 (GSM) or 0xF0 << 16 (EDGE). Each block takes UCC_NS_PER_BLOCK; when it is
// ready, status bit 0 is set and dataOut1:dataOut0 hold it (the first keystream bit is the
// most significant bit of dataOut1). Reading dataOut0 takes the block: the next one is
// computed, up to the configured number of blocks; after the last the start bit clears.
//
// Integrity mode (3GPP TS 35.201 f9): a start absorbs dataIn1:dataIn0 (COUNT, FRESH) as
// the first block; every later block is written as dataIn1 then dataIn0, and status bit
// 0 is set while the unit absorbs it. After the configured number of blocks (the caller
// has padded the message with DIRECTION, a 1 and zeros) the unit computes the final
// KASUMI under the key XOR 0xAA..AA, puts the 64-bit result into dataOut1:dataOut0 (the
// MAC is dataOut1) and clears the start bit.
//
// What drivers rely on: the self-clearing reset, the ready and busy bit their busy waits
// test, the start bit that clears at the end of an integrity computation.
//
// Left out: the unit's bus interface and any interrupt (the drivers poll).
#include <array>

#include "chip/cipher.h"
#include "chip/cipher_backend.h"
#include "chip/model_util.h"
#include "kasumi.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

struct Ucc {
  u32 control = 0, config = 0, status = 0;
  std::array<u32, 4> key{};
  u32 in0 = 0, in1 = 0, out0 = 0, out1 = 0;
  // the running computation
  KasumiKey schedule{};
  u64 a = 0;          // keystream: the whitened initial value; integrity: the chaining value
  u64 b = 0;          // integrity: the sum of the chaining values
  u64 previous = 0;   // keystream: the previous block
  u32 next_block = 0; // blocks done
  u32 blocks = 0;     // blocks of the computation
  bool integrity = false;
  u8 key_bytes[16] = {};
  VtimeEventId event = 0;
  u32 computed = 0;
};

Ucc g_ucc;

void cancel() {
  if (g_ucc.event != 0) vtime_cancel(g_ucc.event);
  g_ucc.event = 0;
}

void keystream_block(void*) {
  Ucc& u = g_ucc;
  u.event = 0;
  const u64 block = kasumi_encrypt(u.schedule, u.a ^ u.next_block ^ u.previous);
  u.previous = block;
  ++u.next_block;
  ++u.computed;
  u.out1 = static_cast<u32>(block >> 32);
  u.out0 = static_cast<u32>(block);
  u.status |= UCC_STATUS_READY;
}

void integrity_absorbed(void*) {
  Ucc& u = g_ucc;
  u.event = 0;
  u.a = kasumi_encrypt(u.schedule, u.a ^ ((static_cast<u64>(u.in1) << 32) | u.in0));
  u.b ^= u.a;
  ++u.next_block;
  ++u.computed;
  u.status &= ~UCC_STATUS_READY;
  if (u.next_block >= u.blocks) {
    const u64 mac = kasumi_encrypt(kasumi_modified_key(u.key_bytes, 0xAA), u.b);
    u.out1 = static_cast<u32>(mac >> 32);
    u.out0 = static_cast<u32>(mac);
    u.control &= ~UCC_CONTROL_START;
  }
}

void start() {
  Ucc& u = g_ucc;
  cancel();
  for (u32 w = 0; w < 4; ++w) {
    const u32 word = u.key[3 - w];
    for (u32 i = 0; i < 4; ++i) u.key_bytes[4 * w + i] = static_cast<u8>(word >> (24 - 8 * i));
  }
  u.schedule = kasumi_key_schedule(u.key_bytes);
  u.blocks = u.config & UCC_CONFIG_BLOCKS;
  u.integrity = (u.config & UCC_CONFIG_INTEGRITY) != 0;
  u.next_block = 0;
  u.previous = 0;
  u.status = 0;
  u.control |= UCC_CONTROL_START;
  const u64 iv = (static_cast<u64>(u.in1) << 32) | u.in0;
  if (u.blocks == 0) {
    u.control &= ~UCC_CONTROL_START;
    return;
  }
  if (u.integrity) {
    u.a = 0;
    u.b = 0;
    u.status |= UCC_STATUS_READY;  // busy with the first block
    u.event = vtime_schedule_in(UCC_NS_PER_BLOCK, integrity_absorbed, nullptr, "ucc");
    return;
  }
  u.a = kasumi_encrypt(kasumi_modified_key(u.key_bytes, 0x55), iv);
  u.event = vtime_schedule_in(UCC_NS_PER_BLOCK, keystream_block, nullptr, "ucc");
}

void reset_unit() {
  cancel();
  const u32 computed = g_ucc.computed;
  g_ucc = Ucc{};
  g_ucc.computed = computed;
}

u32 ucc_read(void*, u32 offset, u32 width) {
  Ucc& u = g_ucc;
  if (width != 4) chip_bad_access("ucc", "read", offset, width);
  switch (offset) {
    case UCC_REG_CONTROL: return u.control;
    case UCC_REG_CONFIG: return u.config;
    case UCC_REG_STATUS: return u.status;
    case UCC_REG_KEY0: return u.key[0];
    case UCC_REG_KEY1: return u.key[1];
    case UCC_REG_KEY2: return u.key[2];
    case UCC_REG_KEY3: return u.key[3];
    case UCC_REG_DATA_IN0: return u.in0;
    case UCC_REG_DATA_IN1: return u.in1;
    case UCC_REG_DATA_OUT1: return u.out1;
    case UCC_REG_DATA_OUT0: {
      const u32 v = u.out0;
      if (!u.integrity && (u.control & UCC_CONTROL_START) != 0 && (u.status & UCC_STATUS_READY) != 0) {
        u.status &= ~UCC_STATUS_READY;
        if (u.next_block < u.blocks) {
          u.event = vtime_schedule_in(UCC_NS_PER_BLOCK, keystream_block, nullptr, "ucc");
        } else {
          u.control &= ~UCC_CONTROL_START;
        }
      }
      return v;
    }
    default: chip_bad_access("ucc", "read", offset, width);
  }
}

void ucc_write(void*, u32 offset, u32 value, u32 width) {
  Ucc& u = g_ucc;
  if (width != 4) chip_bad_access("ucc", "write", offset, width);
  switch (offset) {
    case UCC_REG_CONTROL:
      if ((value & UCC_CONTROL_RESET) != 0) {
        reset_unit();  // the reset bit reads 0 again at once
        break;
      }
      if ((value & UCC_CONTROL_START) != 0 && (u.control & UCC_CONTROL_START) == 0) start();
      break;
    case UCC_REG_CONFIG: u.config = value & (UCC_CONFIG_BLOCKS | UCC_CONFIG_INTEGRITY); break;
    case UCC_REG_KEY0: u.key[0] = value; break;
    case UCC_REG_KEY1: u.key[1] = value; break;
    case UCC_REG_KEY2: u.key[2] = value; break;
    case UCC_REG_KEY3: u.key[3] = value; break;
    case UCC_REG_DATA_IN1: u.in1 = value; break;
    case UCC_REG_DATA_IN0:
      u.in0 = value;
      if (u.integrity && (u.control & UCC_CONTROL_START) != 0) {
        if ((u.status & UCC_STATUS_READY) != 0 || u.next_block >= u.blocks) {
          machine_log("ucc", "integrity block written while the unit is busy or done: ignored");
          break;
        }
        u.status |= UCC_STATUS_READY;
        u.event = vtime_schedule_in(UCC_NS_PER_BLOCK, integrity_absorbed, nullptr, "ucc");
      }
      break;
    default: chip_bad_access("ucc", "write", offset, width);
  }
}

const BusDeviceOps kUccOps = {ucc_read, ucc_write};

void ucc_power_reset(void*) {
  g_ucc = Ucc{};  // the event queue was emptied
}

}  // namespace

void ucc_model_install() {
  bus_map(UCC_MODEL_BASE, 0x1000, &kUccOps, nullptr, "ucc");
  machine_add_reset_hook(ucc_power_reset, nullptr);
}

u32 ucc_model_blocks_computed() { return g_ucc.computed; }
