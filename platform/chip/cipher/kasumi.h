// KASUMI, the 64-bit block cipher of the 3GPP confidentiality and integrity algorithms,
// for the universal ciphering coprocessor's model. Blocks and keys are big-endian: the
// first key byte is the most significant byte of K1, the first data bit the most
// significant bit of the 64-bit block.
#pragma once

#include "base/types.h"

struct KasumiKey {
  u16 kl1[8], kl2[8], ko1[8], ko2[8], ko3[8], ki1[8], ki2[8], ki3[8];  // round subkeys
};

KasumiKey kasumi_key_schedule(const u8 key[16]);
// The schedule of the key with every byte XORed with `modifier` (0x55 for the keystream
// generator's first step, 0xAA for the integrity function's last).
KasumiKey kasumi_modified_key(const u8 key[16], u8 modifier);
u64 kasumi_encrypt(const KasumiKey& key, u64 block);
